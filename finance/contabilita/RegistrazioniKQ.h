#pragma once
// The postings of the main data module to the accounting program: a document issued or
// received, a payment or collection, a cumulative payment, a RiBa batch's presentation and
// collection and the charges of an unpaid effect, each from one first-note row (PN) and each as
// one registration handed to the accounting bridge's "EseguiRegistrazione". Accounts that are
// missing are asked through the interaction and the chart picker ("LanciaPDC"); nothing is
// written to the main database (the caller marks the first-note row with the number).
//
// Every posting text is checked before it goes: each line with an account and one amount, the
// Dare and Avere totals equal at the cent. A text that fails is refused, naming the first-note
// row, and nothing is handed over.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "platform/IstruzioniFb.h"

namespace orv {

class DataSet;
class TDM_RK;
class XMLRegistrazione;

// Results beside the registration number (> 0) and the bridge's own 0 or negative answers.
namespace EsitoKQ {
inline constexpr int NienteDaRegistrare = 0;
// Refused here before the bridge: the text does not balance, or the rows of a cumulative
// payment differ, or it carries a withholding.
inline constexpr int Rifiutata = -4;
}  // namespace EsitoKQ

class RegistrazioniKQ {
 public:
  explicit RegistrazioniKQ(TDM_RK& dm);

  // The chart picker: the account code chosen, empty when none. By default the bridge's
  // "LanciaPDC" with the label.
  std::function<QString(const QString& etichetta)> ScegliConto;
  // The causal choice: the index chosen among the entries, -1 when cancelled. By default the
  // choice dialog (kind 9) captioned "Imposta causale".
  std::function<int(const QStringList& voci, int preselezionata)> ScegliCausale;

  // DE and DR rows: RIFDOC is the document.
  int RegistraDocumento_KQ(const DataSet& D);
  // The causal chosen (all, or VAT causals only), -1 when cancelled or none.
  int ChiediCausale(bool solo_iva);
  bool IsCausaleIVA(const QString& causale);
  // PA and IS rows: RIFDOC is the PAGRISC row.
  int RegistraPagamento_KQ(const DataSet& D);
  // PAC and RAC rows: RIFDOC is the cumulative number.
  int RegistraPagamentoAccorpato_KQ(const DataSet& D);
  // RB and IN rows: RIFDOC is the RiBa batch.
  int RegistraPresentazioneRIBA_KQ(const DataSet& D);
  int RegistraIncassoRiba_KQ(const DataSet& D);
  // IS rows, after the unpaid posting: its bank charges (ALTRIIMPORTI).
  int RegistraInsoluto_KQ(const DataSet& D, int nreg_padre);

  // A field of a ledger account through the bridge's "EstraiMastrini": empty unless exactly one
  // account matches. Read once per account and posting.
  QString LeggiCampoMastrino(const QString& codice, const QString& campo);

  // The last text handed to the bridge, empty when the last posting handed none.
  const QString& UltimoXML() const { return ultimoXML_; }

  // A transfer of rows: its caller refreshes the account roles before each row, and what the
  // bridge answers of accounts and causals is read once for the whole transfer.
  void IniziaTrasferimento();
  void FineTrasferimento();
  bool InTrasferimento() const { return trasferimento_; }

 private:
  void inizia();
  void dimentica();
  // The rows of a query on the main database; a failure ends the posting (the transfer shows
  // it).
  QList<QVariantMap> leggi(const QString& sql, const ValoriSql& valori);
  // A RiBa batch as its presentation and its collection read it: its code, the own account it
  // was presented on and that account's ledger account; nullopt when there is no such batch.
  struct DistintaRiba {
    QString codice, banca, contabilita;
  };
  std::optional<DistintaRiba> leggiDistinta(qint64 progressivo);
  // The role's account asked when missing ("non risulta configurato."), stored in the
  // accounting configuration when chosen; empty when none.
  QString chiediRuolo(const QString& nome, const QString& etichettaPDC);
  // Crediti_Clienti and Debiti_Fornitori present, asked when missing; false when not obtained.
  bool controllaMastri();
  int domanda(const QString& testo);
  void avviso(const QString& testo, int tipo);
  QString conto(const QString& etichetta);
  void rigaConto(XMLRegistrazione& x, int n, const QString& codice, const QDate& dataFattura,
                 const QString* numeroFattura, bool dare, double importo,
                 const QString& descrizione);
  int sottometti(XMLRegistrazione& x, const DataSet& D);
  static void testata(XMLRegistrazione& x, const DataSet& D);
  static QString descrizioneOperazione(const DataSet& D, bool taglia = true);

  TDM_RK& dm_;
  QString ultimoXML_;
  bool trasferimento_ = false;
  QHash<QString, QVariantMap> mastrini_;
  struct Causale {
    int libroIva = 0;
    QString descrizione;
  };
  QHash<int, Causale> causali_;
  // The column names of each statement read, asked of the driver once: for every column its
  // record() runs a query of the catalogue, which would cost more than the row.
  QHash<QString, QStringList> colonne_;
};

}  // namespace orv
