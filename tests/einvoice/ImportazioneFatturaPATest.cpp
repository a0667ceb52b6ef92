// Received invoices made into purchase documents on a real main database: the official samples,
// a fixture with what the document can hold, the supplier's choices, and the files refused
// before anything is written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "einvoice/ImportazioneFatturaPA.h"
#include "tests/einvoice/SupportoFatturaPA.h"

namespace orv::test {
namespace {

// Both folders come from macros that must expand to string literals, because they are joined to
// the rest of the path at compile time. The tests therefore read these files where the build found
// them, whatever the working directory is.
const QString kCampioni = QStringLiteral(ORV_REFDATA "/fatturapa/samples/official");
const QString kRicevuta = QStringLiteral(ORV_TEST_DATA "/ricevuta_completa.xml");

// Fills just the fields the discount calculation is tried on and leaves the rest of RigaRicevuta
// at its defaults. The quantity is passed as text so that a missing one ("") can be told from a
// written zero ("0.00").
RigaRicevuta Riga(double prezzo, const QString& qta, double totale,
                  QList<ScontoRicevuto> sconti = {}) {
  RigaRicevuta r;
  r.prezzo = prezzo;
  r.quantita = qta;
  r.totale = totale;
  r.sconti = std::move(sconti);
  return r;
}

TEST(ScontiRigaXML, CasiDelleRighe) {
  struct Caso {
    const char* nome;
    RigaRicevuta riga;
    double netto, sconto1, sconto2, quantita;
  };
  // Each discount is type, percentage, amount. 100 less 10 % is 90, plus 5 % is 94.5, and twice
  // that is the stated 189, so both percentages are kept and the surcharge becomes a negative
  // discount. With 190 the percentages no longer give the total: the net is 190 / 2 = 95 and one
  // discount of 5 replaces them. An amount of 5 on 50 becomes 10 %. A missing quantity, or a zero
  // one with a total, counts as 1, so the net is the total.
  const Caso casi[] = {
      {"sconto e maggiorazione", Riga(100, "2.00", 189, {{"SC", 10, 0}, {"MG", 5, 0}}), 94.5, 10, -5, 2},
      {"totale diverso", Riga(100, "2.00", 190, {{"SC", 10, 0}, {"MG", 5, 0}}), 95, 5, 0, 2},
      {"sconto in importo", Riga(50, "1.00", 45, {{"SC", 0, 5}}), 45, 10, 0, 1},
      {"senza quantita", Riga(12, "", 12), 12, 0, 0, 1},
      {"quantita zero e totale", Riga(0, "0.00", 80), 80, 0, 0, 1},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const ScontiRiga s = CalcolaScontiRigaXML(c.riga);
    EXPECT_DOUBLE_EQ(s.netto, c.netto);
    EXPECT_DOUBLE_EQ(s.sconto1, c.sconto1);
    EXPECT_DOUBLE_EQ(s.sconto2, c.sconto2);
    EXPECT_DOUBLE_EQ(s.quantita, c.quantita);
  }
}

TEST(ScontiRigaXML, EtichetteDelleNoteENomiDiFile) {
  // The tags stand side by side, then after a space, then before free text. The commas in the last
  // value must come back as part of it and not end it.
  const QString note = "[LISTINO=SONEPAR][CODIFICA_LISTINO=SKU] [ALIQUOTE_IVA=022,010] altro";
  EXPECT_EQ(TagNoteSoggetto(note, "LISTINO").toStdString(), "SONEPAR");
  EXPECT_EQ(TagNoteSoggetto(note, "CODIFICA_LISTINO").toStdString(), "SKU");
  EXPECT_EQ(TagNoteSoggetto(note, "ALIQUOTE_IVA").toStdString(), "022,010");
  // A tag whose bracket is never closed gives an empty value, not the rest of the note.
  EXPECT_EQ(TagNoteSoggetto("[LISTINO=APERTO", "LISTINO").toStdString(), "");
  // The name comes from the sender, so it may carry a path. The result must hold neither a
  // separator nor "..", yet still end with the original file name; the test leaves open what may
  // stand before it.
  const QString semplice = NomeFileRicevuto("../../etc/preventivo.txt");
  EXPECT_FALSE(semplice.contains('/'));
  EXPECT_FALSE(semplice.contains(".."));
  EXPECT_TRUE(semplice.endsWith("preventivo.txt"));
}

class Importazione : public ::testing::Test {
 protected:
  // One own code per rate: the split-payment 22 % would make every summary at 22 % a question.
  Importazione() : a(true) { a.sql("delete from ALIVA where CODICE='02S'"); }
  // Puts the answers in place before the import starts, replacing any left from an earlier call,
  // and builds a new importer each time so that nothing carries over except the database. In these
  // tests 100 leads to a new supplier and 101 to a copy of the client found; an empty list means
  // that no answer is ready.
  EsitoImportazione Importa(const QString& file, QList<int> risposte = {100}) {
    a.p.interazione.risposte = std::move(risposte);
    ImportazioneFatturaPA i(a.p.dm());
    return i.Importa(file, QString());
  }
  // A table name cannot be a bound parameter, so it is written into the statement; pass literal
  // names only.
  int Conta(const char* tabella) {
    return a.p.valore(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabella))).toInt();
  }
  Archivio a;
};

TEST_F(Importazione, OgniCampioneUfficialeMaFPR02) {
  // All samples go into the same database, one after the other. If the folder were empty the loop
  // would not run, and only the supplier count at the end would still check something.
  for (const QString& nome : QDir(kCampioni).entryList({"*.xml"})) {
    SCOPED_TRACE(nome.toStdString());
    // Counted again for each file, because the files already imported have left their documents
    // and the supplier behind.
    const int documenti = Conta("DOCT"), soggetti = Conta("SOGGETTI");
    // A new supplier the first time; a summary with deferred VAT matches no code: the first
    // code of the rate is chosen.
    a.scelte = {0};
    const EsitoImportazione e = Importa(QDir(kCampioni).filePath(nome), {100, 100});
    // This sample must be refused with the position of the error in the text, and both counts must
    // stay as they were. The continue skips the checks meant for files that are imported.
    if (nome.contains("FPR02")) {
      EXPECT_TRUE(e.errore.startsWith("File non conforme al formato FatturaPA: ")) << e.errore.toStdString();
      EXPECT_TRUE(e.errore.contains("(riga ")) << e.errore.toStdString();
      EXPECT_EQ(Conta("DOCT"), documenti);
      EXPECT_EQ(Conta("SOGGETTI"), soggetti);
      continue;
    }
    EXPECT_EQ(e.errore.toStdString(), "");
    // One file can hold several invoices, and each becomes its own document. The sender's number
    // in the names, 01234567890, does not contain "03", so just the sample's own number can match.
    const int attesi = nome.contains("03") ? 2 : 1;
    // The messages shown are printed on failure, since an unexpected question is a likely reason
    // for a missing document.
    ASSERT_EQ(e.documenti.size(), attesi) << a.p.interazione.testi().join("\n").toStdString();
    for (qint64 id : e.documenti) {
      // Trimmed because a fixed-width column gives its value back padded with spaces.
      EXPECT_EQ(a.p.valore("select TIPODOC from DOCT where PROGRESSIVO=?", {id}).toString().trimmed(), "RFA");
      EXPECT_GT(a.p.valore("select count(*) from DOCD where RIFTESTA=?", {id}).toInt(), 0);
    }
  }
  // The same sender each time: one supplier, created at the first file.
  EXPECT_EQ(a.p.valore("select count(*) from SOGGETTI where PIVA='01234567890' and TIPOSOGG='F'").toInt(), 1);
}

TEST_F(Importazione, FileTroncatoEFirmaIlleggibileNonScrivonoNulla) {
  QFile f(QDir(kCampioni).filePath("IT01234567890_FPR01.xml"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray testo = f.readAll();
  // Half of a valid invoice leaves its elements unclosed, so it fails as XML before any of its
  // data can be used.
  const QString troncato = a.p.file("troncato.xml", testo.left(testo.size() / 2));
  const QString firmato = a.p.file("rotto.xml.p7m", QByteArray("\x30\x82\x01\x00 non una firma", 20));
  // Subjects are compared with the count before the import, while documents are expected to be
  // exactly zero: the fixture starts without any.
  const int soggetti = Conta("SOGGETTI");
  EsitoImportazione e = Importa(troncato);
  EXPECT_TRUE(e.errore.startsWith("File non conforme al formato FatturaPA: ")) << e.errore.toStdString();
  e = Importa(firmato);
  EXPECT_EQ(e.errore.toStdString(), "Firma del file non leggibile.");
  EXPECT_EQ(Conta("DOCT"), 0);
  EXPECT_EQ(Conta("SOGGETTI"), soggetti);
  // A file that cannot be read is refused before any question, so the answer prepared by Importa
  // stays unused.
  EXPECT_TRUE(a.p.interazione.messaggi.isEmpty());
}

TEST_F(Importazione, FirmaCMSApertaComeIlSuoContenuto) {
  QTemporaryDir dir;
  const QString chiave = dir.filePath("k.pem"), certificato = dir.filePath("c.pem");
  const QString firmato = dir.filePath("fattura.xml.p7m");
  // Gives -1 when the program does not start or does not end within a minute, so neither case can
  // pass for exit code 0. The test needs openssl on the path and fails without it.
  const auto openssl = [](const QStringList& argomenti) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("openssl", argomenti);
    return p.waitForFinished(60000) ? p.exitCode() : -1;
  };
  // The key and certificate are made for this run. The -nodes option leaves the key without a
  // passphrase, otherwise the signing step would wait for one to be typed.
  ASSERT_EQ(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                          chiave, "-out", certificato, "-subj", "/CN=prova", "-days", "1"}),
            0);
  // The -nodetach option puts the invoice inside the signature, so the .p7m alone is enough to
  // import it. With -binary its bytes are signed as they are, without line ends being converted.
  ASSERT_EQ(openssl({"cms", "-sign", "-in", kRicevuta, "-signer", certificato,
                                          "-inkey", chiave, "-outform", "DER", "-nodetach", "-binary",
                                          "-out", firmato}),
            0);
  const EsitoImportazione e = Importa(firmato);
  EXPECT_EQ(e.errore.toStdString(), "");
  EXPECT_EQ(e.documenti.size(), 1);
}

TEST_F(Importazione, QuelloCheIlDocumentoPuoTenere) {
  const EsitoImportazione e = Importa(kRicevuta);
  ASSERT_EQ(e.errore.toStdString(), "");
  ASSERT_EQ(e.documenti.size(), 1) << a.p.interazione.testi().join("\n").toStdString();
  const qint64 id = e.documenti.first();
  // The supplier is a person: Nome and Cognome make the name.
  const qint64 fornitore = a.p.valore("select FILIDESTDOC from DOCT where PROGRESSIVO=?", {id}).toLongLong();
  // The name is stored as first name, space, surname.
  EXPECT_EQ(a.p.valore("select RAGSOC from SOGGETTI where PROGRESSIVO=?", {fornitore}).toString(), "MARIO ROSSI");
  // The identifier ends with the record's own PROGRESSIVO, so the expected text can be built only
  // after the id has been read back.
  EXPECT_EQ(a.p.valore("select IDENTIFICATIVO from SOGGETTI where PROGRESSIVO=?", {fornitore}).toString(),
            QStringLiteral("MARIOROSS_%1").arg(fornitore));
  EXPECT_EQ(a.p.valore("select REGFISC from SOGGETTI where PROGRESSIVO=?", {fornitore}).toString(), "RF19");
  // Head: both withholdings summed, the stamp, number and date.
  EXPECT_DOUBLE_EQ(a.p.valore("select RITACC from DOCT where PROGRESSIVO=?", {id}).toDouble(), 35.5);
  EXPECT_DOUBLE_EQ(a.p.valore("select SPESEBOLLI from DOCT where PROGRESSIVO=?", {id}).toDouble(), 2.0);
  // The supplier's number is kept as text, slash and letter included. The failure message uses
  // coalesce because joining a null flag would make the whole string null.
  EXPECT_EQ(a.p.valore("select NUMERAZIONE from DOCT where PROGRESSIVO=?", {id}).toString().toStdString(), "77/B")
      << a.p.valore("select CODICE || '|' || coalesce(TIPODOC_FLAG, '-') from DOCT where PROGRESSIVO=?", {id}).toString().toStdString();
  EXPECT_EQ(a.p.valore("select DATAEMISS from DOCT where PROGRESSIVO=?", {id}).toDate(), QDate(2024, 5, 10));
  // Rows.
  const auto riga = [&](int nriga, const char* campo) {
    // The column name is written into the statement because it cannot be bound; the document and
    // row numbers are.
    return a.p.valore(QStringLiteral("select %1 from DOCD where RIFTESTA=? and NRIGA=?").arg(QLatin1String(campo)),
                      {id, nriga});
  };
  EXPECT_EQ(riga(1, "UM").toString(), "CONFE");
  // The figures of the first case of CasiDelleRighe, now read from the database: 100 × 0.90 × 1.05
  // = 94.5, and 2 × 94.5 = 189.
  EXPECT_DOUBLE_EQ(riga(1, "PREZZONETTO").toDouble(), 94.5);
  EXPECT_DOUBLE_EQ(riga(1, "SCONTO1").toDouble(), 10);
  EXPECT_DOUBLE_EQ(riga(1, "SCONTO2").toDouble(), -5);
  EXPECT_DOUBLE_EQ(riga(1, "TOTPARZ").toDouble(), 189);
  EXPECT_EQ(riga(1, "CODIVAART").toString().trimmed(), "022");
  // Row 2 is stored with quantity 1 and its total as the net price, while row 3 further down keeps
  // quantity 0.
  EXPECT_DOUBLE_EQ(riga(2, "QTA").toDouble(), 1);
  EXPECT_DOUBLE_EQ(riga(2, "PREZZONETTO").toDouble(), 80);
  EXPECT_DOUBLE_EQ(riga(3, "QTA").toDouble(), 0);
  const QString cassa =
      a.p.valore("select DESCRIZIONE from DOCD where RIFTESTA=? and DESCRIZIONE starting with 'Cassa'", {id})
          .toString();
  // The fund's data become a descriptive row. Its lines are parted by a bare carriage return, so a
  // change to "\n" or "\r\n" would break this comparison.
  EXPECT_EQ(cassa.toStdString(), "Cassa previdenziale tipo: TC22\rImponibile: 1000.00\rAliquota: 4.00");
  // The related documents in the e-invoice rows.
  EXPECT_EQ(a.p.valore("select IDDOCUMENTO from DOCPA where RIFTESTA=? and SEZIONE='2.1.2'", {id}).toString(),
            "ORD-2024-15");
  // SEZIONE holds the block number of the FatturaPA format: 2.1.2 is the purchase order and 2.1.8
  // the delivery note.
  EXPECT_EQ(a.p.valore("select NR_DDT from DOCPA where RIFTESTA=? and SEZIONE='2.1.8'", {id}).toString(), "DDT 9");
  // The file and the invoice's attachment with a plain name, in the store.
  QSqlQuery q(a.p.dm().ConneDocExt);
  // The stored files are read through their own connection, ConneDocExt, and are tied to the
  // invoice by PROPRIETARIO.
  ASSERT_TRUE(q.exec(QStringLiteral("select NOME_ORIGINALE from DOCUMENTI where PROPRIETARIO=%1 order by NOME_ORIGINALE").arg(id)))
      << q.lastError().text().toStdString();
  QStringList nomi;
  while (q.next()) nomi << q.value(0).toString();
  ASSERT_EQ(nomi.size(), 2) << nomi.join(",").toStdString();
  for (const QString& n : nomi) EXPECT_FALSE(n.contains('/')) << n.toStdString();
}

TEST_F(Importazione, FornitoreGiaInAnagraficaSenzaDomande) {
  a.sql("insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, PIVA, IDPADRE, CANCELLATO) "
        "values (40, 'ROSSI_C', 'C', 'Rossi cliente', '05550001234', 0, 'N')");
  a.sql("insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, PIVA, IDPADRE, CANCELLATO) "
        "values (41, 'ROSSI_F', 'F', 'Rossi fornitore', '05550001234', 0, 'N')");
  // Clients 40 and 41 share the VAT number of the invoice. The one with TIPOSOGG 'F' must be
  // taken, with no answer prepared for a supplier question.
  const EsitoImportazione e = Importa(kRicevuta, {});
  ASSERT_EQ(e.documenti.size(), 1);
  // Other questions are allowed here, but the first message must not be the one that starts with
  // "Nessun".
  EXPECT_EQ(a.p.valore("select FILIDESTDOC from DOCT where PROGRESSIVO=?", {e.documenti[0]}).toInt(), 41);
  EXPECT_TRUE(a.p.interazione.messaggi.isEmpty() ||
              !a.p.interazione.messaggi[0].testo.startsWith("Nessun"));
}

TEST_F(Importazione, SoloUnClienteCopiatoComeFornitore) {
  a.sql("insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, PIVA, IDPADRE, CANCELLATO, "
        "CITTA) values (40, 'ROSSI_C', 'C', 'Idraulica Rossi', '05550001234', 0, 'N', 'TRENTO')");
  const EsitoImportazione e = Importa(kRicevuta, {101});
  // Stops here if nothing was asked, since the next lines read the first message.
  ASSERT_FALSE(a.p.interazione.messaggi.isEmpty());
  EXPECT_TRUE(a.p.interazione.messaggi[0].testo.contains("\rCLIENTE\rIdraulica Rossi\r"));
  EXPECT_EQ(a.p.interazione.messaggi[0].pulsanti, QStringList({"1", "2", "3", "4"}));
  ASSERT_EQ(e.documenti.size(), 1);
  const qint64 nuovo = a.p.valore("select FILIDESTDOC from DOCT where PROGRESSIVO=?", {e.documenti[0]}).toLongLong();
  // The client must stay as it is: the document points to a new record of type 'F'. Its city is
  // the one given to client 40 above.
  EXPECT_NE(nuovo, 40);
  EXPECT_EQ(a.p.valore("select TIPOSOGG from SOGGETTI where PROGRESSIVO=?", {nuovo}).toString().trimmed(), "F");
  EXPECT_EQ(a.p.valore("select CITTA from SOGGETTI where PROGRESSIVO=?", {nuovo}).toString(), "TRENTO");
  EXPECT_EQ(a.p.valore("select IDENTIFICATIVO from SOGGETTI where PROGRESSIVO=?", {nuovo}).toString(),
            QStringLiteral("I_%1").arg(nuovo));
}

TEST_F(Importazione, DueCodiciIVAAnnullandoLaSceltaNonSiImportaNulla) {
  // The fixture's constructor removes a code so that each rate has one. This adds a second code at
  // 22 %, which makes the match ambiguous again. MATCHING lets the statement work whether or not
  // '22B' is there.
  a.sql("update or insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) values ('22B', 'I.V.A. 22% bis', 22) "
        "matching (CODICE)");
  // The list a.scelte is not filled, so the choice between the codes gets no answer, which counts
  // as cancelling it.
  const EsitoImportazione e = Importa(kRicevuta, {100, 100});
  EXPECT_TRUE(e.documenti.isEmpty());
  EXPECT_EQ(Conta("DOCT"), 0);
  // The supplier question may come before this one, so all messages are searched and not just the
  // first.
  bool chiesto = false;
  for (const auto& m : a.p.interazione.messaggi)
    chiesto = chiesto || m.testo.contains("Attenzione, codici IVA multipli abbinabili a:");
  EXPECT_TRUE(chiesto);
}

}  // namespace
}  // namespace orv::test
