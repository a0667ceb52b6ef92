#pragma once
// The queue of technicians' hours on jobs and the labour-only documents made from it, one per
// job, customer, date and voucher number with one row per queued entry. The window
// "Creazione documenti di sola mandopera" shows the queue and calls these.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace orv {

class MemTable;
class TDM_RK;

struct DocumentoManodopera {
  QString finestra;
  qint64 progressivo = 0;  // 0 when its save was refused
};

struct EsitoManodopera {
  QList<DocumentoManodopera> documenti;
  QString motivo;  // the refusal, empty when every document was saved
};

class CodaManodopera {
 public:
  explicit CodaManodopera(TDM_RK& dm);
  ~CodaManodopera();

  // TMemManoBatch, open.
  MemTable& Coda() { return *coda_; }
  // The labour document types (TIPOSUCOMMESSA "LAVORO") by description: (code, description).
  // Throws ErroreDati.
  QList<QPair<QString, QString>> TipiDocumento() const;
  // QUICKORE (default "VER") when it is among those types, else empty.
  QString TipoPredefinito() const;

  // One hour of the labour item on the job, dated as the current row (today when none or
  // unreadable); false when the row could not be completed (the reason in UltimoErrore).
  bool Aggiungi(qint64 idtecnico, qint64 idcommessa);
  // The hours panel closed on the current row: negative values count as 0; the same values
  // as before change nothing.
  bool ImpostaOre(int ore, int minuti);
  // The row's hour text split as the panel shows it.
  static void OreMinuti(const QString& orestring, int& ore, int& minuti);
  void Rimuovi();
  void RimuoviTutto();
  QString UltimoErrore() const { return errore_; }

  // "CREA DOCUMENTI" with the chosen type: nothing without a type ("Selezionare il tipo di
  // documento di destinazione." shown) or with an empty queue. Each document is saved through
  // its window; a refused save is reported and the queue keeps its rows.
  EsitoManodopera CreaDocumenti(const QString& tipo);

 private:
  bool Completa();

  TDM_RK& dm_;
  std::unique_ptr<MemTable> coda_;
  bool daServizio_ = false;
  QString errore_;
};

inline constexpr char MsgScegliTipo[] = "Selezionare il tipo di documento di destinazione.";

}  // namespace orv
