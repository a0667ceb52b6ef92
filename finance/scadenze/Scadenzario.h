#pragma once
// The deadlines list's engine (window code 42, the subject card, the document card): its
// filters and query over SCADENZE, the reload that stays on the same deadline, the totals of
// the rows shown, the selection, and the commands on the chosen deadlines: deletion, fixing and
// the payment modes, inclusion in a RiBa batch and its collection, cumulative payments, unpaid
// effects, marking paid, rounding, reminders, the cash-flow table and its chart workbook, and
// the print buffers. Payments are written only through the payments engine; values and codes
// are bound; questions go through the data module's interaction, the values the dialogs ask
// through DomandeScadenze.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "finance/scadenze/DistinteRiba.h"
#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

// The columns of a deadline as SCADENZE holds them, added to `t` in their order: the list and
// the deadline card keep the same row.
void AggiungiCampiScadenza(MemTable& t);

// Messages of the deadline commands.
inline constexpr char MsgInsolutiNonRegistrati[] =
    "Non è stato possibile registrare tutti gli insoluti relativi alle scadenze selezionate.";
inline constexpr char MsgNessunaScadenzaSelezionata[] =
    "Nessuna scadenza selezionata.\rPer selezionare una scadenza spuntare il checkbox sulla sinistra.";
inline constexpr char MsgIntervalloNonValido[] = "Selezionare un intervallo temporale valido.";

// The values the commands' dialogs ask (date, description, own account, amount, charges). No
// value: the dialog was cancelled and the command stops before writing anything.
class DomandeScadenze {
 public:
  virtual ~DomandeScadenze() = default;
  virtual std::optional<QDate> Data(const QString& capt, const QDate& proposta) = 0;
  virtual std::optional<QString> Descrizione(const QString& capt, const QString& proposta) = 0;
  // One of the own accounts (codes, with their bank names shown), `proposto` preselected.
  virtual std::optional<QString> Conto(const QString& capt, const QStringList& codici,
                                       const QStringList& nomi, const QString& proposto) = 0;
  virtual std::optional<double> Importo(const QString& capt, double proposto) = 0;
  virtual std::optional<double> Spese(const QString& capt, double proposto) = 0;
};

struct FiltriScadenze {
  bool attive = true, passive = true;
  bool perData = true;
  QDate dal, al;
  // As typed in "IMPORTO DA/A": empty or no number counts as 0.
  QString importoDa, importoA;
};

struct TotaliScadenze {
  double TOTATTIVE = 0, TOTPASSIVE = 0, TOTPAGA = 0, TOTPAGP = 0, TOTRA = 0, TOTRP = 0;
  double SALDOA = 0, SALDOP = 0, SALDOFIN = 0;
  int SEGNOFIN = 1;
};

// The amount range of the two boxes: (0, 0) when both read 0 (no filter), else ascending.
std::optional<QPair<double, double>> IntervalloImporti(const QString& da, const QString& a);

class Scadenzario {
 public:
  explicit Scadenzario(TDM_RK& dm);
  TDM_RK& dm() const { return dm_; }

  // InitFrame's state: 0 = every subject / no document.
  qint64 Soggetto = 0;
  QString RS_Soggetto;
  qint64 Documento = 0;
  FiltriScadenze filtri;
  // The day the defaults count from (today; tests fix it).
  QDate oggi = QDate::currentDate();

  MemTable TScad;        // the list's rows
  MemTable TStampaScad;  // the rows to print, with IBAN and ADDINSOLUTO
  MemTable TMemTotali;   // one row of totals, the print's head
  MemTable TMemSollecito;
  MemTable TGrafico;
  DistinteRiba riba;

  // The filters of a host: date filter on the current month (off in the document card, where
  // the range is 2000-2100).
  void Inizializza(qint64 soggetto, const QString& rs, qint64 documento, bool filtroDate);

  // The statement the filters give, its values bound by name; false with the reason when the
  // user's filter FILTRO_SCA is refused.
  bool Istruzione(QString& sql, QList<QPair<QString, QVariant>>& valori,
                  QString* errore = nullptr) const;
  // Reloads TScad from the filters, or from the statement given (run unchanged), staying on the
  // same deadline (else the next, else the previous) while fewer than 1000 rows; then the
  // totals. False with the reason.
  bool PreparaQuery(QString* errore = nullptr);
  bool PreparaQuery(const QString& sql, const QList<QPair<QString, QVariant>>& valori,
                    QString* errore = nullptr);
  // "Visualizza scadenze associate": the deadlines of a batch.
  bool VisualizzaDistinta(const QString& codice, QString* errore = nullptr);

  // The totals of the rows given (positions in TScad; null: every row), also into TMemTotali.
  TotaliScadenze CalcolaTotali(const QList<int>* righe = nullptr);

  // 0 select all, 1 deselect all, 2 invert.
  void Seleziona(int tag);
  void Seleziona(const QList<qint64>& ids);
  bool PosizionaSu(qint64 id);
  qint64 Corrente() const;
  QList<qint64> Selezionati() const;
  // The selected ids, or the current one when none is selected.
  QList<qint64> SelezionatiOCorrente() const;
  // "Registra pagamento/riscossione accorpata" is offered: more than one selected, one
  // (PIVA, CFISC) pair among them.
  bool AccorpatoOfferto() const;

  // --- commands ------------------------------------------------------------------------------
  // "Cancella" on the current deadline, after the data module's check and the question.
  bool Cancella();
  // The five deadline commands: 0 fix, 1 into the current batch, 2 ready for RiBa, 3 direct
  // remittance, 4 bank transfer; after the question, every row in one transaction. Tag 1
  // refuses, naming them, passive, paid or already batched deadlines.
  bool Fissa(int tag);
  // Collects every deadline of the batch that has no payment on `conto`; the deadlines skipped
  // are listed in the message and in `saltate`.
  bool IncassaRiba(const QString& codriba, const QString& conto, QList<qint64>* saltate = nullptr);
  // "Imposta pagate tutte le scadenze collegate" on the current batch: the account check and
  // the question, then IncassaRiba.
  bool IncassaDistintaCorrente(QList<qint64>* saltate = nullptr);
  // The cumulative payment of the selected rows, shares taken in `ordine` (ids in the grid's
  // order; empty: TScad's order); one transaction for the group.
  bool Accorpato(DomandeScadenze& d, const QList<qint64>& ordine = {});
  // Unpaid effects on the selected (or current) deadlines; one transaction per deadline.
  bool Insoluto(DomandeScadenze& d);
  // "Imposta come pagate" and "Registra arrotondamenti"; one transaction per deadline.
  bool Pagate(DomandeScadenze& d);
  bool Arrotondamenti(DomandeScadenze& d);
  // Reminder k (1-3) on the selected deadlines into `cartella` (empty: the desktop's free
  // temporary names); 0 resets their counter. The counter rises only for the letters written;
  // the deadlines without one are listed.
  struct EsitoSolleciti {
    QStringList lettere;
    QList<qint64> senzaLettera;
  };
  bool Sollecito(int k, const QString& cartella, EsitoSolleciti* esito = nullptr);
  // The cash-flow table from d1 to d2, with the opening balances of the movements before d1
  // (carica_saldo) or a zero one per own account.
  bool QueryGrafico(bool carica_saldo, const QDate& d2, const QDate& d1, QString* errore = nullptr);
  // The chart button: the date filter required; TGrafico written with its chart to `file`
  // (.xlsx). False with the reason.
  bool Grafico(bool carica_saldo, const QString& file, QString* errore = nullptr);
  // "Stampa scadenze a video": TStampaScad from the rows in `ordine` (empty: TScad's order).
  bool PreparaStampa(const QList<qint64>& ordine = {}, QString* errore = nullptr);
  // "Esporta su xls": every row to a workbook.
  bool Esporta(const QString& file, QString* errore = nullptr);

 private:
  bool Carica(const QString& sql, const QList<QPair<QString, QVariant>>& valori, QString* errore);
  bool AggiornaLocale(const QString& sql, const QVariantList& parametri);
  // The rows `ids` of TScad given `valori` in `colonne`, as the database now holds them.
  bool AggiornaRighe(const QStringList& colonne, const QVariantList& valori, const QList<qint64>& ids);
  // A payment through the payments engine on the deadline `id` of TScad: its insert defaults,
  // then `imposta`, then the post (joining the caller's transaction). False with the reason.
  bool Paga(qint64 id, const std::function<void(DataSet& riga)>& imposta, QString* errore);
  bool Chiedi(const QString& testo);
  void Avvisa(const QString& testo, int tipo = 0);

  TDM_RK& dm_;
};

}  // namespace orv
