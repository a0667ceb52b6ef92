#pragma once
// The payments engine of one deadline: its PAGRISC rows in the memory table T, and the rules
// that run when a row is inserted and posted (the proposal from the deadline, the withholding
// share and its deadline, the account's payment mode, the write, the deadline's totals and the
// rebuild of the first-note row). The window shows it; the deadlines' bulk commands drive it
// without one: TScadenzaLocal, Popola, T.Append, set fields, Posta.
//
// A post writes everything it touches in one transaction of the main connection (the caller's,
// when it holds one open): a failure leaves the database as it was, T reloaded from it, and the
// reason told through the data module's interaction.
#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

class DataSet;
class TDM_RK;

// The error shown when the withholding deadline could not be written.
inline constexpr char MsgErroreScadenzaRitenuta[] =
    "Si è verificato un errore nella registrazione della scadenza collegata \r"
    "(Versam. rit. acc. al 16 del mese successivo il pagamento)";

class InsePagRisc : public QObject {
  Q_OBJECT
 public:
  // One own account of the account editor (BAPP, INTERNO 'S', not deleted).
  struct Conto {
    QString codice, banca;
    bool cassa = false;
  };

  explicit InsePagRisc(TDM_RK& dm, QObject* parent = nullptr);
  ~InsePagRisc() override;

  // The caller's record of the deadline (not owned); its TOTPAGATO and STATOPAG are rewritten.
  DataSet* TScadenzaLocal = nullptr;
  MemTable T;      // the deadline's payments
  MemTable Testa;  // the deadline head with its document's figures

  void Popola();
  void PreparaQuery();
  // Creates or rewrites the withholding deadline of T's current row: its id, or -1.
  qint64 RegistraScadenzaRitenuta();
  // T.Post with the transaction closed whatever happened: true when the row reached the
  // database with everything it touches.
  bool Posta();

  // What the window shows.
  QString Caption() const { return caption_; }
  // The operations the deadline allows: (value, caption).
  QList<QPair<QString, QString>> Operazioni() const { return operazioni_; }
  bool TestaVisibile() const { return testaVisibile_; }
  const QList<Conto>& Conti() const { return conti_; }
  // The last post's failure, empty after a success.
  QString UltimoErrore() const { return ultimoErrore_; }

  // The operation switch of a customer deadline's row (PRP 'A' or 'R'): the description
  // follows, as the radio group does while the row is edited.
  void CambiaOperazione(const QString& prp);

  // What the user typed in an amount editor: with a point, the points are thousands separators
  // and only digits, commas and a leading minus stay.
  static QString FiltraImporto(const QString& testo);
  // The 16th of the month after the payment.
  static QDate ScadenzaVersamento(const QDate& pagamento);

  // The first-note row of T's current payment and its accounting reference ("" when none).
  struct LegamePN {
    qint64 id_pn = 0;
    QString rifcontabilita;
    int tipo = -1;
  };
  LegamePN PrimaNotaCollegata();
  // "Modifica"/"Cancella" of the pop-up: true when the row may be changed (no posted first
  // note, or the user said "Sì" to the question); the other answers open the first note or the
  // accounting program on it and answer false.
  bool ConfermaModifica();
  // "Cancella": asks, then deletes the current row through the data module; true when deleted.
  bool Cancella();

 private:
  void DopoInserimento(DataSet& t);
  bool PrimaDelPost(DataSet& t);
  void DopoIlPost(DataSet& t);
  void ApriTransazione();
  void ChiudiTransazione(bool conferma);
  void Fallito(const QString& motivo);
  QVariant Scadenza(const QString& campo) const;

  TDM_RK& dm_;
  QString caption_;
  QList<QPair<QString, QString>> operazioni_;
  bool testaVisibile_ = false;
  QList<Conto> conti_;
  QString ultimoErrore_;
  // From the row's before-post to its after-post step; inside a caller's transaction it joins it.
  std::optional<TransazioneFb> transazione_;
  bool postRiuscito_ = false;
};

}  // namespace orv
