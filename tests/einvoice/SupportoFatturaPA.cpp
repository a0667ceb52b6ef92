/*
 * Builds a small company archive for the electronic-invoice tests and turns a stored document into
 * XML that can be checked. The Archivio constructor registers the services and writes the master
 * data, Fattura adds an invoice that refers to those rows, and Scrivi loads a document and runs
 * the writer on it. XmlLint is independent of the archive and takes just the finished text. Choice
 * dialogs are answered from the scelte list, which a test fills before the action that asks.
 */
#include "tests/einvoice/SupportoFatturaPA.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "documents/RegistraDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/output/StampaDocumenti.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "einvoice/SchemaFatturaPA.h"
#include "einvoice/ScritturaFatturaPA.h"
#include "einvoice/ServiziFatturaElettronica.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv::test {

namespace {

// Answers the program's dialogs without a user. Login is refused, and the two window calls do
// nothing.
class DialoghiDaLista : public IFinestreDM {
 public:
  explicit DialoghiDaLista(QList<QVariant>& scelte) : scelte_(scelte) {}
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs&, QVariant& risultato) override {
    // With no answer left the dialog counts as cancelled and risultato is not touched. Otherwise
    // the first answer is removed as it is given, so the next dialog gets the next one.
    if (scelte_.isEmpty()) return 2;
    risultato = scelte_.takeFirst();
    return 1;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}

 private:
  // A reference and not a copy: the tests fill Archivio::scelte after the constructor has already
  // registered this object.
  QList<QVariant>& scelte_;
};

}  // namespace

Archivio::Archivio(bool completo) {
  if (completo) {
    RegistraServiziAnagrafiche(p.dm());
    RegistraServiziDocumenti(p.dm());
    RegistraServiziStampaDocumenti(p.dm());
    RegistraServiziPrezzi(p.dm());
  }
  RegistraServiziFatturaElettronica(p.dm());
  p.dm().registra<IFinestreDM>(std::make_unique<DialoghiDaLista>(scelte));
  // "update or insert ... matching" sets the row whether or not the copied database already has
  // one with that code, so the tests do not depend on the values it came with.
  sql("update or insert into PARAMETRI (CODDITTA, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, NAZIONE, "
      "PIVA, CFISC, ALBO_REGFISC, TELEF, EMAIL, FPA_PROGR) values ('000', 'ALFA IMPIANTI SRL', "
      "'VIA ROMA 1', '38100', 'TRENTO', 'TN', 'IT', '01234567890', '01234567890', 'RF01', "
      "'0461123456', 'info@alfa.it', 7) matching (CODDITTA)");
  // Each entry is a complete SQL value list pasted into the statement, so text carries its own
  // quotes and null stays a bare word.
  const char* aliquote[] = {
      "('022', 'I.V.A. 22%', 22, null, 'I', null)", "('010', 'I.V.A. 10%', 10, null, 'I', null)",
      "('02S', 'I.V.A. 22% SPLIT PAYMENT', 22, null, 'S', null)",
      "('N15', 'Non imponibile art. 8', 0, 'N3.1', null, 'Art. 8 DPR 633/72')"};
  for (const char* a : aliquote)
    sql(QStringLiteral("update or insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, NATURA, "
                       "ESIGIBILITA, RIFNORMA) values %1 matching (CODICE)")
            .arg(QLatin1String(a)));
  const char* tipi[] = {"('FAT', 'FATTURA', 'TD01', 'N', 'VEN')",
                        "('RFA', 'FATTURA FORNITORE', 'TD01', 'N', 'ACQ')",
                        "('NAC', 'NOTA DI CREDITO', 'TD04', 'N', 'VEN')",
                        "('AUF', 'AUTOFATTURA', 'TD17', 'S', 'ACQ')"};
  // The replacement repeats the last value and adds 1, filling three columns from one: "'VEN')"
  // becomes "'VEN', 'VEN', 1)" for FLAG_SYS, NUMERAZIONE and CODICE_IN_STAMPA. FAT and NAC
  // therefore share the numbering VEN, RFA and AUF the numbering ACQ.
  for (const char* t : tipi)
    sql(QStringLiteral("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPODOCPA, "
                       "AUTOFATTURA, FLAG_SYS, NUMERAZIONE, CODICE_IN_STAMPA) values %1 matching (CODICE)")
            .arg(QString::fromLatin1(t).replace(QRegularExpression("'(\\w+)'\\)$"), "'\\1', '\\1', 1)")));
  sql("update or insert into CAUSDOCEM (CODICE, DESCR) values ('VEN', 'VENDITA') matching (CODICE)");
  sql("update or insert into CAUSDOCEM (CODICE, DESCR) values ('GEN', 'NESSUNA CAUSALE') matching (CODICE)");
  sql("update or insert into PAGAMENTI (CODICE, DESCR, MODALITAPA, EMRIBA, NDILAZ) values "
      "('002', 'RIMESSA DIRETTA', 'MP05', 'B', 1) matching (CODICE)");
  sql("insert into BAPP (CODICE, BANCA, IBAN, INTERNO, CASSA) values "
      "('BPM', 'BANCA DI PROVA', 'IT60X0542811101000000123456', 'S', 'N')");
  // The id 5 and the identifier ROSSI_5 are repeated in the invoice of Fattura as FILIDESTDOC and
  // ID_CLI; change them together.
  sql("insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, "
      "CITTA, PROV, NAZIONE, PIVA, EMAILCERT, IDPADRE, CANCELLATO) values (5, 'ROSSI_5', 'C', "
      "'Idraulica Rossi Srl', 'Via Verdi 2', '20100', 'Milano', 'MI', 'IT', '09876543210', "
      "'rossi@pec.it', 0, 'N')");
}

qint64 Archivio::Fattura() {
  // A USER_TRANSACTION context variable lasts as long as its transaction, so the setting and the
  // inserts must share this one. After the commit the triggers work as usual on later changes.
  TransazioneFb t(p.db());
  // The document triggers held off: the figures are exactly these.
  EXPECT_TRUE(EseguiControllato(
      p.db(), "select rdb$set_context('USER_TRANSACTION', 'bulkload', '1') from rdb$database"));
  // The totals are written by hand and must agree with the rows below: 180 + 20 = 200 taxable, 22
  // % of it is 44, together 244, which is also the amount of the deadline.
  EXPECT_TRUE(EseguiControllato(
      p.db(),
      "insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, SUFFISSO, NUMERAZIONE, DATAEMISS, FILIDESTDOC, ID_CLI, PAG, "
      "BANCA_INTERNA, CAUSALE, CODIVA1, ALIVA1, IMPO1, IVA1, TOTIMPONIBILE, TOTIVA, "
      "TOTALEALORDORITENUTA, TOTALEANETTORITENUTA, RAGSOC1, INDIRIZZO1, CAP1, CITTA1, PROV1, "
      "NAZIONE1, PIVA1, TIPODOC_FLAG, SPESEBOLLI, RITACC, TRASPORTO) values (100, 'FAT', 15, '/A', '15/A', "
      "'2024-03-05', 5, 'ROSSI_5', '002', 'BPM', 'VEN', '022', 22, 200, 44, 200, 44, 244, 244, "
      "'Idraulica Rossi Srl', 'Via Verdi 2', '20100', 'Milano', 'MI', 'IT', '09876543210', 'VEN', "
      "0, 0, 0)"));
  // 100 less 10 % is a net price of 90, and 2 x 90 = 180 for the row.
  EXPECT_TRUE(EseguiControllato(
      p.db(),
      "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, CODCOMPOSTO, "
      "DESCRIZIONE, QTA, UM, PREZZO, SCONTO1, SCONTO2, SCONTO3, PREZZONETTO, TOTPARZ, CODIVAART, "
      "CALCOLALO, STAMPALO) values (1001, 100, 10, 'A', 1, 'ART.001', 'Tubo rame 22 mm', 2, "
      "'PZ', 100, 10, 0, 0, 90, 180, '022', 'S', 'S')"));
  EXPECT_TRUE(EseguiControllato(
      p.db(),
      "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, DESCRIZIONE, QTA, UM, "
      "PREZZO, SCONTO1, SCONTO2, SCONTO3, PREZZONETTO, TOTPARZ, CODIVAART, CALCOLALO, STAMPALO) "
      "values (1002, 100, 20, 'G', 0, 'Manodopera', 1, 'H', 20, 0, 0, 0, 20, 20, '022', 'S', 'S')"));
  EXPECT_TRUE(EseguiControllato(p.db(),
                                "insert into SCADENZE (PROGRESSIVO, RIFDOC, DATA, IMPORTO, "
                                "RIFSOGG, TIPOSCAD) values (500, 100, '2024-04-05', 244, 5, 'A')"));
  EXPECT_TRUE(t.conferma());
  return 100;
}

Scritta Archivio::Scrivi(qint64 id, int codifica_art) {
  TDMDocumento_RK doc(p.dm());
  // The writer reads the loaded document, so loading comes first. A failed load is reported but
  // does not stop the function.
  EXPECT_TRUE(doc.CaricaDocumento(id)) << doc.UltimoErrore().toStdString();
  Scritta s;
  ScritturaFatturaPA(p.dm(), doc).CreaXMLPA(codifica_art, s.xml, s.nome, s.progressivo, s.anomalie);
  return s;
}

// Returns an empty string only when xmllint ends with code 0; a file that cannot be written or a
// tool that does not run gives a message of its own, so a test cannot take either for a valid
// invoice.
QString XmlLint(const QByteArray& xml) {
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath("fattura.xml");
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) return "non scritto";
  // Closing flushes the text to disk before the other process reads it.
  f.close();
  const QDir schemi(CartellaSchemiFatturaPA());
  QProcess lint;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The network is barred with --nonet, so the catalog in the schema folder is what can lead
  // external references to local files.
  env.insert("XML_CATALOG_FILES", schemi.filePath("catalog.xml"));
  lint.setProcessEnvironment(env);
  lint.start("xmllint", {"--nonet", "--noout", "--schema",
                         schemi.filePath("Schema_del_file_xml_FatturaPA_v1.2.2.xsd"), file});
  // Also false when xmllint could not be started, not only after 30 seconds.
  if (!lint.waitForFinished(30000)) return "xmllint non eseguito";
  if (lint.exitCode() == 0) return {};
  return QString::fromUtf8(lint.readAllStandardError());
}

}  // namespace orv::test
