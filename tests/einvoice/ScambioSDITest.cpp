// The exchange with the e-invoicing service through the real bridge library, against a service
// on the loopback: sending, its refusals, the states of a sent invoice from the exchange
// system's own notification files, the XML written only, and the received invoices listed and
// downloaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTreeView>
#include <tuple>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/Icone1616.h"
#include "core/ui/TWRicarichi_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "einvoice/ImportazioneFatturaPA.h"
#include "einvoice/ScambioSDI.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/dataset/MemTable.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "tests/einvoice/SupportoFatturaPA.h"
#include "tests/support/CellaElenco.h"
#include "tests/support/ServerHttpLocale.h"

namespace orv::test {
namespace {

// The trailing slash matters: tests append a bare file name to this path with a plus sign.
const QString kEsempi = QStringLiteral(ORV_REFDATA "/fatturapa/sdi/official-examples/");

// A file that can't be opened is recorded as a failure with its path, and the caller goes on with
// empty bytes. EXPECT is used because gtest's ASSERT macros can't return from a function that
// yields a value.
QByteArray Leggi(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}

TEST(StatiSDI, TestoDiOgniCodice) {
  // Case counts for the plain codes but not for the outcome suffixes: "rc" gives empty text, while
  // "ne-r" reads as a refusal. SE, a code with no text of its own, also gives empty text; the
  // notification test below relies on that.
  const QList<QPair<QString, QString>> casi = {
      {"RC", "CONSEGNATA"}, {"NS", "SCARTATA"},         {"MC", "INVIATA"},
      {"DT", "ACCETTATA"},  {"AT", "INVIATA NON RECAPITATA"},
      {"NE-A", "ACCETTATA"}, {"ne-r", "RIFIUTATA"},      {"NE-RIFIUTO", "RIFIUTATA"},
      {"rc", ""},           {"SE", ""}};
  for (const auto& [codice, testo] : casi)
    EXPECT_EQ(TestoStatoSDI(codice).toStdString(), testo.toStdString()) << codice.toStdString();
  const QDate giorno(2024, 3, 6);
  // The entry of 10:30 must win over the one of 9:15 by its time. The AT entry has no valid time
  // and must not be taken for the latest, although it stands last in the list.
  const QList<StatoSDI> stati = {{QDateTime(giorno, QTime(10, 30)), "RC"},
                                 {QDateTime(giorno, QTime(9, 15)), "NS"},
                                 {QDateTime(), "AT"}};
  // ASSERT rather than EXPECT, since the next line dereferences the result and an empty one must
  // end the test here.
  ASSERT_TRUE(StatoDecisivo(stati));
  EXPECT_EQ(StatoDecisivo(stati)->stato.toStdString(), "RC");
  // A state dated 1 January 1999 doesn't count, even when it is the sole one: the answer is then
  // no state at all.
  EXPECT_FALSE(StatoDecisivo({{QDateTime(QDate(1999, 1, 1), QTime(0, 0)), "RC"}}));
}

// gtest builds a new fixture for every test, so the archive, the loopback service and its list of
// received requests start afresh and no test depends on another's order.
class Scambio : public ::testing::Test {
 protected:
  void SetUp() override {
    a.Fattura();
    // The bridge library is linked into the archive's own folder under its plain file name.
    // QFile::link fails if that name is already taken, and the ASSERT then stops the test before
    // it runs without the bridge.
    ASSERT_TRUE(QFile::link(QStringLiteral(ORV_BIN_DIR "/libUFEOV.so"),
                            QDir(a.p.cartella()).filePath("libUFEOV.so")));
    // The service's base address is stored without a path; the tests publish paths such as
    // /fatture below it. The address is passed as a bound value because it is known only once the
    // service object exists.
    a.sql("update PARAMETRI set FPA_URL=?, FPA_UTENTE='utente', FPA_PWD='segreto'",
          {servizio.url(QString())});
  }
  // Loads invoice 100 into a new module on every call, so a second call sees the state and serial
  // the first one wrote to the database and not a stale copy in memory.
  QString Invia() {
    TDMDocumento_RK doc(a.p.dm());
    EXPECT_TRUE(doc.CaricaDocumento(100));
    return ScambioSDI(a.p.dm()).Invia_A_SDI_Documento_Singolo(doc);
  }
  // The argument is pasted into the select as text, not bound, so callers can pass a whole
  // expression such as coalesce(FEL_ULTSTATO, '') as well as a column name. Trimming removes the
  // padding of fixed-width columns.
  QString Stato(const char* campo) {
    return a.p.valore(QStringLiteral("select %1 from DOCT where PROGRESSIVO=100").arg(QLatin1String(campo)))
        .toString()
        .trimmed();
  }
  // Counts the attachments of invoice 100 over the separate connection for external documents. A
  // query that fails counts as zero, the same as no attachment.
  int Allegati() {
    QSqlQuery q(a.p.dm().ConneDocExt);
    if (!q.exec("select count(*) from DOCUMENTI where PROPRIETARIO=100") || !q.next()) return 0;
    return q.value(0).toInt();
  }
  // Declared before the service, so it is built first and destroyed last: the archive outlives the
  // service its parameters point to.
  Archivio a{true};
  ServerHttpLocale servizio;
};

TEST_F(Scambio, InviataConIlSerialeDelServizio) {
  // The service answers with the serial followed by a newline; the stored serial must be the bare
  // number.
  servizio.pubblica("/fatture", "40817\n");
  EXPECT_EQ(Invia().toStdString(), "OK");
  EXPECT_EQ(Stato("FEL_SERIALE"), "40817");
  EXPECT_EQ(Stato("FEL_ULTSTATO"), "INVIATA");
  // The first transmission from this archive takes progressive 8. Tests further down build on the
  // same start: the first file is numbered 00008 and the second 00009.
  EXPECT_EQ(Stato("FEL_PROGRINVIO"), "8");
  EXPECT_EQ(Allegati(), 1);
  const auto richieste = servizio.ricevute();
  ASSERT_EQ(richieste.size(), 1);
  EXPECT_EQ(richieste[0].metodo, "POST");
  EXPECT_EQ(richieste[0].percorso, "/fatture");
  EXPECT_TRUE(richieste[0].intestazioni.contains("Authorization: Basic " +
                                                 QByteArray("utente:segreto").toBase64()));
  // The request body is the XML itself from its first byte, not a form field or an encoded copy,
  // so it can be handed to XmlLint as received. An empty answer from XmlLint means it had nothing
  // to report.
  EXPECT_TRUE(richieste[0].corpo.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_EQ(XmlLint(richieste[0].corpo).toStdString(), "");
  // Already sent: refused by the check, nothing more reaches the service.
  EXPECT_TRUE(Invia().contains(" _DOCUMENTO_ già inviato "));
  // The count is still the one from the first sending, which shows the refusal was decided before
  // any request was made.
  EXPECT_EQ(servizio.ricevute().size(), 1);
}

TEST_F(Scambio, RifiutiDelServizioNonCambianoNulla) {
  struct Caso {
    int stato;
    QByteArray corpo;
    const char* atteso;
  };
  // Three ways to fail. A 200 whose body is not a number fails at the conversion of the serial; a
  // 500 and a 401 are reported by their status, the latter with an empty body.
  const Caso casi[] = {{200, "A1", "Errore di conversione \"seriale documento\""},
                       {500, "errore interno", "<codice>KO</codice><stato>500</stato>"},
                       {401, "", "<stato>401</stato>"}};
  // The same invoice is sent in each round. This works because a refusal leaves the state and the
  // serial unset; otherwise the second round would be stopped as already sent and would never
  // reach the service.
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.atteso);
    servizio.pubblicaRisposta("/fatture", c.stato, c.corpo);
    const QString r = Invia();
    EXPECT_TRUE(r.contains(QString::fromUtf8(c.atteso))) << r.toStdString();
    // The coalesce makes a null and an empty state read alike, and the next line does the same for
    // a null and a zero serial: the test asks that nothing was recorded, not how its absence is
    // stored.
    EXPECT_EQ(Stato("coalesce(FEL_ULTSTATO, '')"), "");
    EXPECT_EQ(Stato("coalesce(FEL_SERIALE, 0)"), "0");
    EXPECT_EQ(Allegati(), 0);
  }
}

TEST_F(Scambio, StatoDalleNotificheDelSistemaDiInterscambio) {
  // Puts the invoice in the sent state directly, so that the test depends on the serial and the
  // state but not on a sending that works.
  a.sql("update DOCT set FEL_SERIALE=40817, FEL_ULTSTATO='INVIATA' where PROGRESSIVO=100");
  // Delivered at 12:01 after the refusal of 12:00; the outcome of another kind is skipped.
  servizio.pubblica("/fatture/40817/notifiche",
                    Leggi(kEsempi + "IT01234567890_11111_NS_001.xml").toBase64() + "\n" +
                        Leggi(kEsempi + "IT01234567890_11111_RC_001.xml").toBase64() + "\n" +
                        "2013-06-07T08:00:00;" +
                        Leggi(kEsempi + "IT01234567890_11111_SE_001.xml").toBase64() + "\n");
  // The answer holds one notification per line, either base64 alone or a time, a semicolon and
  // base64. The SE line is stamped 7 June, later than the delivery of 6 June, yet the state stays
  // with the delivery and so does the date checked below.
  ScambioSDI(a.p.dm()).AggiornaStatoDocumento("40817", nullptr);
  EXPECT_EQ(Stato("FEL_ULTSTATO"), "CONSEGNATA");
  EXPECT_EQ(a.p.valore("select FEL_DATAULTSTATO from DOCT where PROGRESSIVO=100").toDate(),
            QDate(2013, 6, 6));
  // A later term notice, with the line's time for want of its own.
  servizio.pubblica("/fatture/40817/notifiche",
                    Leggi(kEsempi + "IT01234567890_11111_RC_001.xml").toBase64() + "\n" +
                        "2013-06-21T08:00:00;" +
                        Leggi(kEsempi + "IT01234567890_11111_DT_001.xml").toBase64() + "\n");
  ScambioSDI(a.p.dm()).AggiornaStatoDocumento("40817", nullptr);
  // The delivery notice is served again together with the term notice. The latter takes 21 June
  // from its line, later than 6 June, and so replaces the state set by the first update.
  EXPECT_EQ(Stato("FEL_ULTSTATO"), "ACCETTATA");
  EXPECT_EQ(a.p.valore("select FEL_DATAULTSTATO from DOCT where PROGRESSIVO=100").toDate(),
            QDate(2013, 6, 21));
  // No notification: nothing changes.
  servizio.pubblica("/fatture/40817/notifiche", "");
  ScambioSDI(a.p.dm()).AggiornaStatoDocumento("40817", nullptr);
  EXPECT_EQ(Stato("FEL_ULTSTATO"), "ACCETTATA");
}

TEST_F(Scambio, SoloIlFileXMLQuandoLoSiPuoSalvare) {
  TDMDocumento_RK doc(a.p.dm());
  ASSERT_TRUE(doc.CaricaDocumento(100));
  // A path below a plain file: no folder can be created there, so the save must fail whatever
  // rights the user running the test has.
  const QString ostacolo = a.p.file("non_una_cartella", "x");
  const QString r = ScambioSDI(a.p.dm()).CreaXml_Documento_Singolo(doc, ostacolo + "/sotto");
  EXPECT_TRUE(r.startsWith("Impossibile salvare il file: ")) << r.toStdString();
  // A failed save leaves neither state nor attachment, so the same loaded module can be used for
  // the second attempt below.
  EXPECT_EQ(Stato("coalesce(FEL_ULTSTATO, '')"), "");
  EXPECT_EQ(Allegati(), 0);
  const QString cartella = QDir(a.p.cartella()).filePath("xml");
  ASSERT_TRUE(QDir().mkpath(cartella));
  EXPECT_EQ(ScambioSDI(a.p.dm()).CreaXml_Documento_Singolo(doc, cartella).toStdString(), "OK");
  EXPECT_EQ(Stato("FEL_ULTSTATO"), "XML");
  // The file is numbered 00009 and not 00008 because the failed attempt above had already used up
  // progressive 8.
  EXPECT_TRUE(QFile::exists(QDir(cartella).filePath("IT01234567890_00009.xml")));
  EXPECT_EQ(Allegati(), 1);
  // The service address is configured in this fixture, so an empty list shows that writing the XML
  // doesn't send it.
  EXPECT_TRUE(servizio.ricevute().isEmpty());
}

TEST_F(Scambio, ListaConVociNonValide) {
  // Without an address the sending falls back to writing and attaching the XML, with a message in
  // place of a request.
  a.sql("update PARAMETRI set FPA_URL=null");
  // The text, the zero and the negative id are passed over silently: the result is empty, and the
  // single message and single attachment come from invoice 100.
  const QString r = ScambioSDI(a.p.dm()).Invia_A_SDI_DocumentiSelezionati({"100", "abc", "0", "-3"});
  EXPECT_EQ(r.toStdString(), "");
  EXPECT_EQ(a.p.interazione.messaggi.size(), 1);
  EXPECT_EQ(a.p.interazione.messaggi.value(0).testo.toStdString(),
            "Servizio di invio non configurato: file XML generato e allegato, non inviato.");
  EXPECT_EQ(Allegati(), 1);
  // A document that does not exist is reported by its id.
  EXPECT_TRUE(ScambioSDI(a.p.dm()).Invia_A_SDI_DocumentiSelezionati({"999"}).contains("Doc.: 999"));
}

TEST_F(Scambio, RicevuteElencateEScaricate) {
  const QByteArray ricevuta = Leggi(QStringLiteral(ORV_TEST_DATA "/ricevuta_completa.xml"));
  // One line per received invoice: serial, exchange system identifier, date and file name, split
  // by semicolons. The period asked for travels in the address as ISO dates.
  servizio.pubblica("/ricevute?dal=2024-01-01&al=2024-12-31",
                    "S1;IDSDI1;2024-05-11;IT05550001234_00042.xml\n");
  // The list line carries no number, total or sender, so the values expected below have to come
  // from the invoice itself, served under its serial. The file name is given a leading step out of
  // the folder on purpose.
  servizio.pubblicaRisposta("/ricevute/S1", 200, ricevuta,
                            "Content-Disposition: attachment; filename=\"../IT05550001234_00042.xml\"\r\n");
  // Here the address and the credentials are passed as the first three arguments of the call,
  // ahead of the ones proper to each function.
  const QVariantList servizioFE{servizio.url(QString()), "utente", "segreto"};
  const QString elenco = a.p.dm()
                             .Lancia_DLL_FE(QString(), "FTPAREADLISTPASSIVEDOCUMENTS",
                                            servizioFE + QVariantList{QDate(2024, 1, 1), QDate(2024, 12, 31)})
                             .toString();
  // Dates come back as day/month/year: 2024-05-11 in the service's line becomes 11/05/2024.
  for (const char* atteso :
       {"<identificativo_sdi>IDSDI1</identificativo_sdi>", "<data_sdi>11/05/2024</data_sdi>",
        "<tipo_documento>TD01</tipo_documento>", "<numero_fattura>77/B</numero_fattura>",
        "<data_fattura>10/05/2024</data_fattura>", "<totale_documento>500.00</totale_documento>",
        "<pi_mittente>05550001234</pi_mittente>", "<mittente>Mario Rossi</mittente>",
        "<seriale>S1</seriale>"})
    EXPECT_TRUE(elenco.contains(QString::fromLatin1(atteso))) << atteso << "\n" << elenco.toStdString();
  const QString file =
      a.p.dm().Lancia_DLL_FE(QString(), "FTPAREADPASSIVEDOCUMENT", servizioFE + QVariantList{"S1", "1", "1", "1"})
          .toString();
  // The step out of the folder doesn't survive: "../IT05550001234_00042.xml" comes back with two
  // underscores in its place, so the name can't lead outside the folder it is saved in.
  EXPECT_TRUE(file.contains("<nome_file>__IT05550001234_00042.xml</nome_file>")) << file.toStdString();
  // The content is returned in base64, which keeps the bytes of the invoice intact inside the XML
  // answer; comparing the encoded text compares every byte.
  EXPECT_TRUE(file.contains("<file>" + QString::fromLatin1(ricevuta.toBase64()) + "</file>"));
  const QString manca =
      a.p.dm().Lancia_DLL_FE(QString(), "FTPAREADPASSIVEDOCUMENT", servizioFE + QVariantList{"S9", "1", "1", "1"})
          .toString();
  EXPECT_TRUE(manca.contains("<Codice>KO"));
}

TEST_F(Scambio, RicevutaScaricataEImportataConIDatiDelloSDI) {
  a.sql("delete from ALIVA where CODICE='02S'");
  servizio.pubblicaRisposta("/ricevute/S1", 200, Leggi(QStringLiteral(ORV_TEST_DATA "/ricevuta_completa.xml")),
                            "Content-Disposition: attachment; filename=\"IT05550001234_00042.xml\"\r\n");
  a.p.interazione.risposte = {100};
  ImportazioneFatturaPA importa(a.p.dm());
  const QString id = importa.ScaricaEImportaDocPassivo("S1", {"IDSDI1", "11/05/2024 10:00:00", "IT05550001234_00042.xml"});
  // On success the returned text is the key of the new document. Text that isn't a number converts
  // to 0 and "-1" stays negative, so both kinds of failure stop here, before the key is used in
  // the queries below.
  ASSERT_GT(id.toLongLong(), 0) << id.toStdString() << a.p.interazione.testi().join("\n").toStdString();
  // The three values passed with the serial end up in the notes in their given order, each under
  // its own label, separated by a carriage return without a line feed.
  EXPECT_EQ(a.p.valore("select NOTE from DOCT where PROGRESSIVO=?", {id}).toString().toStdString(),
            "[IdentificativoSDI=IDSDI1]\r[DataSDI=11/05/2024 10:00:00]\r[NomeFileSDI=IT05550001234_00042.xml]");
  // The creation date is the day of the exchange system's date passed in, 11 May 2024, not the day
  // of the import.
  EXPECT_EQ(a.p.valore("select DATACREAZ from DOCT where PROGRESSIVO=?", {id}).toDate(), QDate(2024, 5, 11));
  // The working folder, named after the file without its extension, must be gone once the import
  // ends.
  EXPECT_FALSE(QFileInfo::exists(QDir(a.p.dm().Cartella_Temporanea_Locale).filePath("DOWNLOADFE/IT05550001234_00042")));
  QSqlQuery q(a.p.dm().ConneDocExt);
  ASSERT_TRUE(q.exec(QStringLiteral("select NOME_ORIGINALE from DOCUMENTI where PROPRIETARIO=%1 order by 1").arg(id)));
  QStringList nomi;
  while (q.next()) nomi << q.value(0).toString();
  EXPECT_TRUE(nomi.contains("IT05550001234_00042.xml")) << nomi.join(",").toStdString();
  // The attachment carries the invoice's own file name; the generic download name must not reach
  // the archive in any letter case.
  EXPECT_FALSE(nomi.contains("scaricato.xml", Qt::CaseInsensitive));
  // A serial the service does not know: the bridge's failure.
  EXPECT_EQ(importa.ScaricaEImportaDocPassivo("S9", {}).toStdString(), "-1");
}


// Invoices 100 and 101 (customer 6) to number, making their deadlines from the payment term,
// their XML written from the list into a folder of the program's.
class ListaXml : public ::testing::Test {
 protected:
  void SetUp() override {
    a.Fattura();
    a.sql("insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, "
          "CITTA, PROV, NAZIONE, PIVA, EMAILCERT, IDPADRE, CANCELLATO) values (6, 'BIANCHI_6', 'C', "
          "'Elettrica Bianchi Snc', 'Via Po 3', '10100', 'Torino', 'TO', 'IT', '01122334455', "
          "'bianchi@pec.it', 0, 'N')");
    // These column lists serve both the insert and the select that feeds it, so the two sides
    // can't get out of step when a column is added.
    const QString testa =
        "TIPODOC, DATAEMISS, PAG, BANCA_INTERNA, CAUSALE, CODIVA1, ALIVA1, IMPO1, IVA1, "
        "TOTIMPONIBILE, TOTIVA, TOTALEALORDORITENUTA, TOTALEANETTORITENUTA, CAP1, PROV1, NAZIONE1, "
        "TIPODOC_FLAG, SPESEBOLLI, RITACC, TRASPORTO";
    const QString righe =
        "NRIGA, TIPORIGA, ARTICOLO, CODCOMPOSTO, DESCRIZIONE, QTA, UM, PREZZO, SCONTO1, SCONTO2, "
        "SCONTO3, PREZZONETTO, TOTPARZ, CODIVAART, CALCOLALO, STAMPALO";
    // Everything up to the commit is one transaction. The context variable set next lives in
    // Firebird's USER_TRANSACTION namespace and ends with the transaction, so it has to be set
    // after this line and before the inserts.
    TransazioneFb t(a.p.db());
    a.sql("select rdb$set_context('USER_TRANSACTION', 'bulkload', '1') from rdb$database");
    a.sql("insert into DOCT (PROGRESSIVO, FILIDESTDOC, ID_CLI, RAGSOC1, INDIRIZZO1, CITTA1, PIVA1, " +
          testa + ") select 101, 6, 'BIANCHI_6', 'Elettrica Bianchi Snc', 'Via Po 3', 'Torino', "
          "'01122334455', " + testa + " from DOCT where PROGRESSIVO=100");
    // The copied rows get their key raised by 1000 to avoid clashing with those of invoice 100,
    // and point to head 101.
    a.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, " + righe + ") select PROGRESSIVO + 1000, 101, " +
          righe + " from DOCD where RIFTESTA=100");
    // No where clause: both invoices lose their number and are set to have their deadlines made.
    a.sql("update DOCT set NUMERO=null, SUFFISSO=null, NUMERAZIONE=null, CREASCAD='S', TIPOSCAD='A'");
    // The deadline of 100 as one made by the program, which a new term may replace.
    a.sql("update SCADENZE set STATOPAG='N', FISSATA='N', PAGCONRIBA='B', TOTPAGATO=0");
    // Committed before the tests start, since some of them look at the data through a second
    // connection, which sees committed work only.
    ASSERT_TRUE(t.conferma());
    ASSERT_TRUE(QDir().mkpath(cartella));
  }
  // Returns the text of the failures, empty when every document went well. The optional callback
  // for the outcomes is left out here.
  QString Lista(const QStringList& ids) {
    return ScambioSDI(a.p.dm()).CreaXml_DocumentiSelezionati(ids, cartella);
  }
  QString Valore(const QString& sql, qint64 id) {
    return a.p.valore(sql, {id}).toString().trimmed();
  }
  Archivio a{true};
  // Initialised from the archive, so it must stay declared after it: members are built in order of
  // declaration.
  const QString cartella = QDir(a.p.cartella()).filePath("xml");
};

TEST_F(ListaXml, OgniDocumentoNumeratoConScadenzeEStato) {
  EXPECT_EQ(Lista({"100", "101"}).toStdString(), "");
  // Numbers follow the order of the list, from 1, and progressives go on from 8. The two are
  // separate counters, and later tests check them apart.
  for (const auto& [id, numero, progressivo] :
       {std::tuple{100, "1", "8"}, std::tuple{101, "2", "9"}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Valore("select NUMERAZIONE from DOCT where PROGRESSIVO=?", id), numero);
    EXPECT_EQ(Valore("select FEL_ULTSTATO from DOCT where PROGRESSIVO=?", id), "XML");
    EXPECT_EQ(Valore("select FEL_PROGRINVIO from DOCT where PROGRESSIVO=?", id), progressivo);
    // Deadline 500 is the one invoice 100 had before the command. Leaving it out counts the newly
    // made ones: one per invoice, for the full 244.00.
    EXPECT_EQ(Valore("select count(*) || ' ' || sum(IMPORTO) from SCADENZE where RIFDOC=? and "
                     "PROGRESSIVO<>500", id),
              "1 244.00");
  }
  // The parameter holds the last progressive used, not the next one free: two files, 8 and 9,
  // leave it at 9.
  EXPECT_EQ(a.p.valore("select FPA_PROGR from PARAMETRI").toInt(), 9);
  // The module the list reuses keeps nothing of the first invoice in the second's text.
  QFile seconda(QDir(cartella).filePath("IT01234567890_00009.xml"));
  ASSERT_TRUE(seconda.open(QIODevice::ReadOnly));
  const QByteArray testo = seconda.readAll();
  EXPECT_TRUE(testo.contains("<Denominazione>ELETTRICA BIANCHI SNC</Denominazione>"));
  EXPECT_FALSE(testo.contains("ROSSI"));
  EXPECT_TRUE(testo.contains("<Numero>2</Numero>"));
  EXPECT_EQ(XmlLint(testo).toStdString(), "");
}

// A document whose deadlines cannot be written leaves nothing of itself: no number, its old
// deadline, no progressive, no file; the next one goes on.
TEST_F(ListaXml, DocumentoFallitoNonLasciaNullaEGliAltriProseguono) {
  // Firebird applies a check to later writes and doesn't test the rows already there, so deadline
  // 500 of invoice 100 can stay while a new one for the same invoice is refused.
  a.sql("alter table SCADENZE add constraint SCADENZE_NON_100 check (RIFDOC <> 100)");
  const QString r = Lista({"100", "101"});
  EXPECT_TRUE(r.startsWith("\rDoc.: 100\r")) << r.toStdString();
  EXPECT_TRUE(r.contains("SCADENZE_NON_100")) << r.toStdString();
  EXPECT_FALSE(r.contains("Doc.: 101")) << r.toStdString();
  EXPECT_EQ(Valore("select coalesce(NUMERAZIONE, '-') from DOCT where PROGRESSIVO=?", 100), "-");
  EXPECT_EQ(Valore("select coalesce(FEL_ULTSTATO, '') from DOCT where PROGRESSIVO=?", 100), "");
  EXPECT_EQ(Valore("select list(PROGRESSIVO) from SCADENZE where RIFDOC=?", 100), "500");
  // Invoice 101 gets number 1 and progressive 8, the values 100 would have had: undoing the failed
  // document gives both back and leaves no gap.
  EXPECT_EQ(Valore("select NUMERAZIONE from DOCT where PROGRESSIVO=?", 101), "1");
  EXPECT_EQ(Valore("select FEL_ULTSTATO from DOCT where PROGRESSIVO=?", 101), "XML");
  EXPECT_EQ(a.p.valore("select FPA_PROGR from PARAMETRI").toInt(), 8);
  EXPECT_EQ(QDir(cartella).entryList({"*.xml"}), QStringList{"IT01234567890_00008.xml"});
  // From a card's module: the head it shows goes back to no number either.
  TDMDocumento_RK doc(a.p.dm());
  ASSERT_TRUE(doc.CaricaDocumento(100));
  EXPECT_TRUE(ScambioSDI(a.p.dm()).CreaXml_Documento_Singolo(doc, cartella).contains("SCADENZE_NON_100"));
  // Checks the head held in memory, not the database: rolling back the transaction doesn't by
  // itself restore the values already placed in the module.
  EXPECT_EQ(doc.TMemTesta()->Value("NUMERAZIONE").toString().toStdString(), "");
  EXPECT_TRUE(doc.TMemTesta()->Value("NUMERO").isNull());
  EXPECT_EQ(Valore("select coalesce(NUMERAZIONE, '-') from DOCT where PROGRESSIVO=?", 100), "-");
}

// An invoice the writer refuses keeps its number, its deadlines and the progressive it used,
// without a file or a state.
TEST_F(ListaXml, RifiutoDelloScrittoreTieneNumeroScadenzeEProgressivo) {
  // The missing address is noticed by the XML writer, after numbering and deadlines are done. That
  // is why this failure keeps them, unlike the database error of the test above.
  a.sql("update DOCT set INDIRIZZO1=null where PROGRESSIVO=100");
  const QString r = Lista({"100"});
  EXPECT_TRUE(r.contains("CessionarioCommittente-->Indirizzo")) << r.toStdString();
  EXPECT_EQ(Valore("select NUMERAZIONE from DOCT where PROGRESSIVO=?", 100), "1");
  EXPECT_EQ(Valore("select coalesce(FEL_ULTSTATO, '') from DOCT where PROGRESSIVO=?", 100), "");
  EXPECT_EQ(Valore("select count(*) from SCADENZE where RIFDOC=? and PROGRESSIVO<>500", 100), "1");
  EXPECT_EQ(a.p.valore("select FPA_PROGR from PARAMETRI").toInt(), 8);
  EXPECT_TRUE(QDir(cartella).entryList({"*.xml"}).isEmpty());
}

// A message a person reads comes after the work done so far is committed: another desk sees the
// number meanwhile. Without a screen the document stays one transaction until its end.
TEST_F(ListaXml, UnMessaggioAllaPersonaArrivaDopoIlLavoroConfermato) {
  struct Persona : InterazioneRegistrata {
    bool schermo = false;
    bool ConSchermo() const override { return schermo; }
  };
  // Without a payment method the command raises the message the test listens for, which gives a
  // point in the middle of the work at which to look from outside.
  a.sql("update DOCT set PAG=null where PROGRESSIVO=100");
  // A connection of its own, hence a transaction of its own: it sees the number of invoice 100
  // once that has been committed, not before.
  QSqlDatabase altra = QSqlDatabase::cloneDatabase(a.p.db(), "AltraScrivaniaXml");
  ASSERT_TRUE(altra.open());
  for (const bool schermo : {true, false}) {
    SCOPED_TRACE(schermo);
    // Clears what the previous round left, so both rounds start from an unnumbered invoice and can
    // expect number 1.
    a.sql("update DOCT set NUMERO=null, SUFFISSO=null, NUMERAZIONE=null, FEL_ULTSTATO=null");
    Persona persona;
    persona.schermo = schermo;
    // A start value unlike any database answer, so that a message that never comes isn't mistaken
    // for an invoice without a number.
    QString visto = "nessun messaggio";
    persona.eco = [&](const QString& t) {
      if (!t.startsWith(QString::fromUtf8("Modalità di pagamento NON impostata."))) return;
      QSqlQuery q(altra);
      q.exec("select coalesce(NUMERAZIONE, '-') from DOCT where PROGRESSIVO=100");
      visto = q.next() ? q.value(0).toString().trimmed() : "errore";
    };
    a.p.dm().setInterazione(&persona);
    Lista({"100"});
    // Put back before the end of the round, because the module holds a pointer to an object that
    // is destroyed there.
    a.p.dm().setInterazione(&a.p.interazione);
    EXPECT_EQ(visto.toStdString(), schermo ? "1" : "-");
    EXPECT_EQ(Valore("select NUMERAZIONE from DOCT where PROGRESSIVO=?", 100), "1");
  }
  altra.close();
}

// A document failing after others of its group were done is undone alone: what the group did
// before it stays and is committed.
TEST_F(ListaXml, UnDocumentoFallitoNelGruppoSiAnnullaDaSolo) {
  a.sql("alter table SCADENZE add constraint SCADENZE_NON_100 check (RIFDOC <> 100)");
  // The order matters: 101 goes first and succeeds, so there is finished work in the group when
  // 100 fails.
  const QString r = Lista({"101", "100"});
  EXPECT_TRUE(r.startsWith("\rDoc.: 100\r")) << r.toStdString();
  EXPECT_FALSE(r.contains("Doc.: 101")) << r.toStdString();
  EXPECT_EQ(Valore("select NUMERAZIONE || ' ' || FEL_ULTSTATO || ' ' || FEL_PROGRINVIO from DOCT "
                   "where PROGRESSIVO=?", 101),
            "1 XML 8");
  // No need to leave out deadline 500 here, as it belongs to invoice 100.
  EXPECT_EQ(Valore("select count(*) from SCADENZE where RIFDOC=?", 101), "1");
  // A dash for the missing number followed by nothing for the missing state: a single dash shows
  // both are unset.
  EXPECT_EQ(Valore("select coalesce(NUMERAZIONE, '-') || coalesce(FEL_ULTSTATO, '') from DOCT "
                   "where PROGRESSIVO=?", 100),
            "-");
  EXPECT_EQ(Valore("select list(PROGRESSIVO) from SCADENZE where RIFDOC=?", 100), "500");
  EXPECT_EQ(a.p.valore("select FPA_PROGR from PARAMETRI").toInt(), 8);
  // Hidden entries are listed too, so a temporary file or folder left beside the finished XML
  // would make this fail.
  EXPECT_EQ(QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"IT01234567890_00008.xml"});
}

// The documents of a list are committed together: while the second is being written the first
// is neither seen by another desk nor has its file; each outcome comes once the document's
// number is committed and its file is in the folder under its name, and nothing is left aside.
TEST_F(ListaXml, FileEdEsitiSoloDopoIlLavoroConfermato) {
  // The missing payment method is on the second invoice, so the message arrives while 101 is in
  // progress and 100 is already done but not yet committed.
  a.sql("update DOCT set PAG=null where PROGRESSIVO=101");
  QSqlDatabase altra = QSqlDatabase::cloneDatabase(a.p.db(), "AltraScrivaniaGruppo");
  ASSERT_TRUE(altra.open());
  const auto numeroVisto = [&altra](qint64 id) {
    QSqlQuery q(altra);
    q.exec(QStringLiteral("select coalesce(NUMERAZIONE, '-') from DOCT where PROGRESSIVO=%1").arg(id));
    const QString n = q.next() ? q.value(0).toString().trimmed() : QStringLiteral("errore");
    altra.commit();  // a fresh snapshot for the next look
    return n;
  };
  const QString primo = QDir(cartella).filePath("IT01234567890_00008.xml");
  QStringList durante;
  a.p.interazione.eco = [&](const QString& t) {
    if (t.startsWith(QString::fromUtf8("Modalità di pagamento NON impostata.")))
      durante << numeroVisto(100) << (QFileInfo::exists(primo) ? "file" : "nessun file");
  };
  QStringList esiti;
  ScambioSDI sdi(a.p.dm());
  // Ten minutes, so that the group isn't closed for lack of time between the two invoices, which
  // would commit the first one early.
  sdi.DurataGruppoMs = 600000;  // one group, however slow the machine
  const QString r = sdi.CreaXml_DocumentiSelezionati(
      {"100", "101"}, cartella, [&](const QString& esito) {
        esiti << esito;
        // The outcome has just been appended, so the size is 1 on the first call. Two more entries
        // follow, and on the second call it is 4: that call belongs to 101.
        const qint64 id = esiti.size() == 1 ? 100 : 101;
        esiti << numeroVisto(id)
              << QString::number(QDir(cartella).entryList({"*.xml"}).size());
      });
  // The echo captures local variables by reference, so it is removed before they go out of scope.
  a.p.interazione.eco = {};
  altra.close();
  EXPECT_EQ(r.toStdString(), "");
  EXPECT_EQ(durante, (QStringList{"-", "nessun file"}));
  // Three entries per document: outcome, number seen from the other connection, files in the
  // folder. The first outcome already finds two files, so both invoices were finished before any
  // outcome was given.
  EXPECT_EQ(esiti, (QStringList{"", "1", "2", "", "2", "2"}));
  EXPECT_EQ(QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"IT01234567890_00008.xml", "IT01234567890_00009.xml"}));
}

// An attachment the store refuses, told to a person: the work so far is committed before the
// message, and the invoice keeps its number and its file, without the XML state.
TEST_F(ListaXml, AllegatoRifiutatoDettoAllaPersonaTieneNumeroEFile) {
  struct Persona : InterazioneRegistrata {
    bool ConSchermo() const override { return true; }
  };
  Persona persona;
  a.p.dm().setInterazione(&persona);
  // The store's table made by a first invoice, then refusing every new content.
  EXPECT_EQ(Lista({"101"}).toStdString(), "");
  ASSERT_TRUE(EseguiControllato(a.p.dm().ConneDocExt,
                                "alter table DOCS add constraint DOCS_NESSUNO check (HASH_PK = '')"));
  const QString r = Lista({"100"});
  a.p.dm().setInterazione(&a.p.interazione);
  EXPECT_TRUE(r.contains("Impossibile salvare il file:")) << r.toStdString();
  EXPECT_TRUE(persona.testi().contains("Impossibile memorizzare il documento allegato."))
      << persona.testi().join("\n").toStdString();
  // The number is there and nothing follows the bar: the state is not set when the attachment
  // can't be stored.
  EXPECT_EQ(Valore("select NUMERAZIONE || '|' || coalesce(FEL_ULTSTATO, '') from DOCT where "
                   "PROGRESSIVO=?", 100),
            "2|");
  EXPECT_EQ(QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"IT01234567890_00008.xml", "IT01234567890_00009.xml"}));
}

// "Crea XML" > "...tutti i documenti a video" in the document list: the grid shows each
// invoice's number and its XML state as soon as the command ends, without a new search.
TEST_F(ListaXml, LaGrigliaDellElencoMostraNumeroEStatoDopoCreaXml) {
  // Must come before the window is asked for by its number on the line below, which needs the list
  // windows to be registered.
  RegistraFinestreElenco(a.p.dm());
  // In the year the list shows when it opens.
  a.sql("update DOCT set DATAEMISS=?", {QDate(QDate::currentDate().year(), 3, 5)});
  auto* host = qobject_cast<TWRicarichi_RK*>(ApriFinestre::di(a.p.dm()).OperazioneSuFinestra(
      50, QVariantList{"0", "", "", "S", "S", "", "", "", ""}));
  ASSERT_TRUE(host);
  auto* frame = qobject_cast<TFrameElencoDocumenti_RK*>(host->frame());
  ASSERT_TRUE(frame);
  // The window is given a size and shown so that the grid has a real layout; the right click
  // further down needs a cell with a position on screen.
  host->resize(1024, 650);
  host->show();
  frame->elenco().MemorizzaCartellaXmlFE(cartella);
  QTreeView* vista = frame->griglia()->vista();
  // What the grid shows for a document and a field.
  const auto cella = [&](qint64 id, const char* campo) { return CellaDocumento(*frame, id, campo); };
  // The cell is looked up again by document id on every call, so no index is kept from before the
  // command, when the rows may have been reloaded.
  const auto testo = [&](qint64 id, const char* campo) {
    return vista->model()->data(cella(id, campo)).toString().trimmed();
  };
  // The e-invoice state is an icon; the XML one is the legend's 245.
  const auto statoXml = [&](qint64 id) {
    const QIcon icona = vista->model()->data(cella(id, "STATO_FE"), Qt::DecorationRole).value<QIcon>();
    // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and compared pixel
    // by pixel.
    return !icona.isNull() &&
           icona.pixmap(16, 16).toImage() == Icona1616(245).pixmap(16, 16).toImage();
  };
  // The starting state has to be checked first: without it, the values expected after the command
  // could have been there all along.
  ASSERT_EQ(testo(100, "NUMERAZIONE"), "");
  ASSERT_FALSE(statoXml(101));
  // The user right-clicks an invoice and picks the command.
  const QModelIndex c = cella(100, "RAGSOC1");
  ASSERT_TRUE(c.isValid());
  const QPoint punto = vista->visualRect(c).center();
  QContextMenuEvent destro(QContextMenuEvent::Mouse, punto, vista->viewport()->mapToGlobal(punto));
  // Sent to the viewport and not to the view, because an item view takes the position of a context
  // menu event in viewport coordinates.
  QApplication::sendEvent(vista->viewport(), &destro);
  QApplication::processEvents();
  QAction* tutti = frame->voce(QString::fromUtf8("...tutti i documenti a video"));
  ASSERT_TRUE(tutti);
  // The menu is closed and the action triggered directly, so the test doesn't depend on where the
  // entry is drawn.
  frame->popup()->hide();
  tutti->trigger();
  QApplication::processEvents();
  // No message is expected; if one appears, its text is printed with the failure.
  EXPECT_TRUE(a.p.interazione.testi().isEmpty()) << a.p.interazione.testi().join("\n").toStdString();
  EXPECT_EQ(QDir(cartella).entryList({"*.xml"}).size(), 2);
  for (const auto& [id, numero] : {std::pair{100, "1"}, std::pair{101, "2"}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(testo(id, "NUMERAZIONE"), numero);
    EXPECT_TRUE(statoXml(id));
  }
  host->close();
  QApplication::processEvents();
}

}  // namespace
}  // namespace orv::test
