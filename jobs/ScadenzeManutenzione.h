#pragma once
// The deadlines a maintenance contract gives rise to in SCADMANUT: the next invoicing, the
// renewal proposal and the ordinary visits of its head plants and of their operations. A
// generated row is found again by its key (contract, plant, head plant, operation, category,
// occurrence and year) and rewritten only while it is as generation left it and nobody
// assigned it; nothing is deleted. Database errors throw ErroreDati.
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace orv {

class DataSet;
class Interazione;

// A FREQUENZE row, as the generators read it.
struct Frequenza {
  QString periodo;       // "MESE", "ANNO", "SETT", "PA", "EI", "PRI", "EST", "AUT", "INV"
  int unaVoltaOgni = 0;  // once every k periods
  int valore = 0;        // 0: no programming
};

// Where one source row's series stands: the current date, the occurrence number, the latest
// date of the occurrence and whether the next step is the first.
struct PassoVisita {
  QDate data;
  int n = 0;
  QDate massima;
  bool primo = true;
};

// The date that ends a series at once.
QDate FineSerieVisite();

// One step of a series from the range start `inizio` (1 January of the first year): the next
// planned date (moved off the weekend within its month), its number and its latest date. A
// frequency without programming, of an unknown unit, or that would not move ends the series.
void ProssimaDataVisita(const Frequenza& f, const QDate& inizio, PassoVisita& passo);

class ScadenzeManutenzione {
 public:
  explicit ScadenzeManutenzione(const QSqlDatabase& db);
  ~ScadenzeManutenzione();

  // The next invoicing of the contract: PROXFATT written into the record (left in edit mode for
  // the caller to post) and the contract's single invoicing row created or moved. Without a
  // record the contract is read by `contratto` and the date reaches only the row.
  void GeneraScadenzeFatturazioneContratti(DataSet* Dataset_Contratto, qint64 contratto);
  // The renewal proposal of a contract not renewed tacitly.
  void GeneraScadenzeRinnovoContratti(qint64 contratto);
  // The ordinary visits of the head plant under the contract over whole calendar years
  // (-1: the contract's years); `only_periodo` -1 writes every occurrence, else that one.
  void GeneraScadenzeImpianto(qint64 contratto, qint64 impianto, int da_anno, int a_anno,
                              int only_periodo);
  // The contract card's regeneration: the three generators in one transaction.
  void GeneraScadenzeContratto(DataSet* Dataset_Contratto, qint64 contratto);
  // The three generators over the active contracts (each argument > 0 restricts), each
  // contract in one transaction, with a progress that can be cancelled between contracts.
  // The number of contracts done.
  int CalcolaScadenzeManutenzione(qint64 contratto, qint64 cliente, qint64 impianto,
                                  Interazione& io);

 private:
  struct Istruzioni;
  // Runs `lavoro` with the statements of the unit of work in progress, or in a transaction of
  // its own with statements prepared for it.
  template <class F>
  void InLavoro(F&& lavoro);
  // By FREQUENZASTR, the rows of `tipo` first.
  const QHash<QString, Frequenza>& Frequenze(int tipo);
  void Fatturazione(Istruzioni& is, DataSet* record, qint64 contratto);
  void Rinnovo(Istruzioni& is, qint64 contratto);
  void Impianto(Istruzioni& is, qint64 contratto, qint64 impianto, int da_anno, int a_anno,
                int only_periodo);
  // The three generators for one contract (its links to `impianto` only, when > 0).
  void Contratto(Istruzioni& is, DataSet* record, qint64 contratto, qint64 impianto);

  QSqlDatabase db_;
  QHash<int, QHash<QString, Frequenza>> frequenze_;
  std::unique_ptr<Istruzioni> istruzioni_;
};

// Texts the generators write.
inline constexpr char CategoriaFatturazione[] = "FATTURAZIONE";
inline constexpr char CategoriaRinnovo[] = "PROPOSTA DI RINNOVO";
inline constexpr char CategoriaOrdinaria[] = "MANUTENZIONE ORDINARIA";

}  // namespace orv
