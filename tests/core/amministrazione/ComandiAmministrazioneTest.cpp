/*
 * Runs the administration commands against the test program's own database and checks the rows,
 * files and messages they leave behind. A test first inserts its rows, then queues scripted
 * answers in p.interazione (risposte for buttons, valori for typed values), runs one procedure
 * through Esegui or ReimpostaMagazzino, and reads the result back with SQL. Messages pile up in
 * p.interazione.messaggi over a test, so the outcome is looked for in the last one, and counts
 * include earlier runs. Answers have to be queued before the run that consumes them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

#include "core/amministrazione/ComandiAmministrazione.h"
#include "core/config/Configurazione.h"
#include "platform/Interazione.h"
#include "schema/StrutturaDatabase.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;
namespace v = voci_utilita;

// The command object is built on the data module of p, so p has to stay declared before c: members
// are initialised in that order.
struct Comandi {
  test::ProgrammaDM p;
  ComandiAmministrazione c{p.dm()};
  // Today is pinned to 15 June 2024, so dates derived from it stay the same whenever the tests
  // run.
  Comandi() { c.oggi = [] { return QDate(2024, 6, 15); }; }
  // Adds a document as one DOCT header and one DOCD line tied to it by RIFTESTA. Both start with
  // the movement 'scarico', so a test can tell a row the procedure changed from one it left alone.
  void testa(qint64 id, const char* tipo, const char* flag, QDate creazione, QDate emissione) {
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATACREAZ, DATAEMISS, MOVMAG) "
          "values (?, ?, ?, ?, ?, 'scarico')",
          {id, tipo, flag, creazione, emissione});
    p.sql("insert into DOCD (RIFTESTA, MOVMAG, LTIPODOC) values (?, 'scarico', ?)", {id, tipo});
  }
  // Reads the movement back from the header or from the line. The table and column names are
  // pasted into the text because SQL parameters can only stand for values; the id is bound.
  // Trimming drops any padding blanks, so plain words can be compared.
  QString movimento(qint64 id, const char* tabella = "DOCT") {
    return p.valore(QString("select MOVMAG from %1 where %2 = ?")
                        .arg(tabella, QString(tabella) == "DOCT" ? "PROGRESSIVO" : "RIFTESTA"),
                    {id}).toString().trimmed();
  }
};

// The entry works as a switch: the first run writes the signal file, the second takes it away.
TEST(ComandiAmministrazione, FileSegnaleCliccatoDueVolte) {
  Comandi k;
  const QString file = QDir(k.p.cartella()).filePath(cfg::FileForzaRistrutturazione);
  ASSERT_TRUE(k.c.Esegui(v::RicostruzioneArchivi));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().trimmed(), "ZEZAZIZ");
  ASSERT_TRUE(k.c.Esegui(v::RicostruzioneArchivi));
  EXPECT_FALSE(QFile::exists(file));
}

// With today at 15 June 2024 the proposed date is the last day of the year before. The chosen date
// is inclusive, and which date counts depends on the flag: a sale (VEN) goes by its issue date, a
// purchase (ACQ) by its creation date.
TEST(ComandiAmministrazione, MovimentoNessunoPrimaDiUnaData) {
  Comandi k;
  EXPECT_EQ(k.c.DataProposta(), QDate(2023, 12, 31));
  k.testa(1, "FAT", "VEN", QDate(2023, 12, 1), QDate(2023, 12, 31));
  // Created before the limit but issued on 2 January 2024: being a sale, it keeps 'scarico'.
  k.testa(2, "FAT", "VEN", QDate(2023, 12, 1), QDate(2024, 1, 2));
  // The mirror case: issued in February 2024 but created on 30 November 2023, so as a purchase it
  // is reset, header and line alike.
  k.testa(3, "FAF", "ACQ", QDate(2023, 11, 30), QDate(2024, 2, 1));
  // The first button is the yes to the confirmation; the date queued below answers the question
  // that follows it.
  k.p.interazione.risposte = {PrimoPulsante};
  k.p.interazione.valori = {QDate(2023, 12, 31)};
  k.c.ReimpostaMagazzino(1);
  EXPECT_EQ(k.p.interazione.messaggi.last().testo, EsitoOperazioneOk);
  EXPECT_EQ(k.movimento(1), "nessuno");
  EXPECT_EQ(k.movimento(1, "DOCD"), "nessuno");
  EXPECT_EQ(k.movimento(2), "scarico");
  EXPECT_EQ(k.movimento(3), "nessuno");
  EXPECT_EQ(k.movimento(3, "DOCD"), "nessuno");
  // The helper trigger lived only while the procedure ran.
  EXPECT_EQ(k.p.valore("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'DOCT_AU0'").toInt(), 0);
  // "No" stops before anything is asked.
  k.p.interazione.risposte = {PrimoPulsante + 1};
  // The confirmation is itself recorded as a message, so a refused run adds exactly one and no
  // outcome after it.
  const auto detti = k.p.interazione.messaggi.size();
  k.c.ReimpostaMagazzino(1);
  EXPECT_EQ(k.p.interazione.messaggi.size(), detti + 1);
}

// The limit here is a starting date, 1 February 2024. Document 1 is a purchase and is reached
// through its creation date of 1 March, although it was issued on 10 January; document 2 is a sale
// with both dates before the limit.
TEST(ComandiAmministrazione, MovimentiDaTipoDocumentoDaData) {
  Comandi k;
  // The matching clause makes the setup work whether or not the code is already in the table.
  k.p.sql("update or insert into TIPODOCEM (CODICE, MOVMAG, FLAG_SYS) values ('FAF', 'carico', 'ACQ') matching (CODICE)");
  k.p.sql("update or insert into TIPODOCEM (CODICE, MOVMAG, FLAG_SYS) values ('FAT', 'scarico', 'VEN') matching (CODICE)");
  // A purchase created after D but issued before it; a sale issued before D.
  k.testa(1, "FAF", "ACQ", QDate(2024, 3, 1), QDate(2024, 1, 10));
  k.testa(2, "FAT", "VEN", QDate(2024, 1, 1), QDate(2024, 1, 10));
  // A value that neither document type carries, so any rewrite of this sale would show.
  k.p.sql("update DOCT set MOVMAG = 'xx' where PROGRESSIVO = 2");
  k.p.interazione.valori = {QDate(2024, 2, 1)};
  k.c.Esegui(v::MovmagDaData);
  ASSERT_FALSE(k.p.interazione.messaggi.isEmpty());
  EXPECT_EQ(k.p.interazione.messaggi.last().testo, EsitoOperazioneOk);
  EXPECT_EQ(k.movimento(1), "nessuno");
  EXPECT_EQ(k.movimento(1, "DOCD"), "nessuno");
  EXPECT_EQ(k.movimento(2), "xx");
  // No trigger was switched off for everyone.
  EXPECT_EQ(k.p.valore("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'DOCD' "
                       "and RDB$TRIGGER_INACTIVE = 1").toInt(), 0);
}

// An article outside the inventory (INVENT 'N') loses its stock and both ordered quantities. The
// three add up to 10 before the run, and one sum checks them together.
TEST(ComandiAmministrazione, GiacenzeAZeroPerArticoloNonInventariato) {
  Comandi k;
  k.p.sql("insert into ARTICOLI (PROGRESSIVO, INVENT, GIAC, QTAODC, QTAOAF) values (77, 'N', 5, 3, 2)");
  k.p.interazione.risposte = {PrimoPulsante};
  k.c.ReimpostaMagazzino(4);
  EXPECT_EQ(k.p.interazione.messaggi.last().testo, EsitoOperazioneOk);
  EXPECT_EQ(k.p.valore("select GIAC + QTAODC + QTAOAF from ARTICOLI where PROGRESSIVO = 77").toDouble(), 0.0);
}

// Documents 10 and 12 both point to 11, so each should list "FAT_11|" among its destinations.
// Running the entry twice proves that a destination already listed is not appended again.
TEST(ComandiAmministrazione, DocDestinazioneSenzaDoppioniEConDestinazionePiena) {
  Comandi k;
  k.testa(10, "DDT", "VEN", QDate(2024, 1, 1), QDate(2024, 1, 1));
  k.testa(11, "FAT", "VEN", QDate(2024, 1, 2), QDate(2024, 1, 2));
  k.testa(12, "FAT", "VEN", QDate(2024, 1, 2), QDate(2024, 1, 2));
  k.p.sql("update DOCT set DOCDESTINAZIONE = 11 where PROGRESSIVO = 10");
  k.p.sql("update DOCT set DOCDESTINAZIONE = 11 where PROGRESSIVO = 12");
  // 97 characters leave no room for the seven of "FAT_11|", which brings document 12 to the case
  // of a full column.
  k.p.sql("insert into DEST_TESTA (ORIGINE_T, DESTINAZIONE_T) values (12, ?)", {QString(97, 'X')});
  k.c.Esegui(v::DocDestinazione);
  k.c.Esegui(v::DocDestinazione);
  EXPECT_EQ(k.p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T = 10").toString(), "FAT_11|");
  // The full one is kept as it was, and said.
  EXPECT_EQ(k.p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T = 12").toString(), QString(97, 'X'));
  // The warning naming the full document comes just before the closing outcome, hence the last
  // message but one.
  ASSERT_GE(k.p.interazione.messaggi.size(), 2);
  EXPECT_TRUE(k.p.interazione.messaggi[k.p.interazione.messaggi.size() - 2].testo.contains("12 (FAT_11)"));
  EXPECT_EQ(k.p.interazione.messaggi.last().testo, EsitoOperazioneOk);
}

// Without a documents folder the procedure stops at its first check: one message, with no outcome
// after it.
TEST(ComandiAmministrazione, DocumentiEsterniSenzaCartella) {
  Comandi k;
  k.p.dm().Cartella_Documenti.clear();
  k.c.Esegui(v::DocumentiEsterni);
  ASSERT_EQ(k.p.interazione.messaggi.size(), 1);
  EXPECT_EQ(k.p.interazione.messaggi[0].testo, "Cartella_Documenti non impostata. Impossibile procedere.");
}

// Files are matched to stored templates by upper-case name. Answering no replaces FATTURA.RTM,
// adds DDT.RTM and keeps ALTRO.RTM, which makes 3 rows; answering yes leaves just the 2 from the
// folder.
TEST(ComandiAmministrazione, TemplateRispondendoNoTieneGliAltri) {
  Comandi k;
  QTemporaryDir dir;
  for (const char* n : {"fattura.rtm", "ddt.rtm"}) {
    QFile f(dir.filePath(n));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("nuovo ") + n);
  }
  k.p.sql("insert into MODSTTABELLE (TABELLA, MODULOSTAMPA, TEMPLATE_BLOB) values ('2', 'FATTURA.RTM', 'vecchio')");
  k.p.sql("insert into MODSTTABELLE (TABELLA, MODULOSTAMPA, TEMPLATE_BLOB) values ('4', 'ALTRO.RTM', 'altro')");
  // Stands in for the folder dialog. It holds a reference to dir, so it may be called only while
  // dir is alive.
  k.c.scegliCartella = [&dir] { return dir.path(); };
  k.p.interazione.risposte = {PrimoPulsante + 1};
  k.c.Esegui(v::TemplateStampa);
  EXPECT_EQ(k.p.valore("select count(*) from MODSTTABELLE").toInt(), 3);
  EXPECT_EQ(k.p.valore("select TEMPLATE_BLOB from MODSTTABELLE where MODULOSTAMPA = 'FATTURA.RTM'").toByteArray(),
            "nuovo fattura.rtm");
  EXPECT_EQ(k.p.valore("select TEMPLATE_BLOB from MODSTTABELLE where MODULOSTAMPA = 'ALTRO.RTM'").toByteArray(), "altro");
  // Sì empties the table first.
  k.p.interazione.risposte = {PrimoPulsante};
  k.c.Esegui(v::TemplateStampa);
  EXPECT_EQ(k.p.valore("select count(*) from MODSTTABELLE").toInt(), 2);
}

// Procedures that end without a word: their writes are committed as they end, nothing stays
// open on the connection.
struct CasoSenzaEsito {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* nome;
  const char* voce;
  // Setup statements, run in order before the entry.
  std::vector<const char*> dati;
  // Query whose first value, trimmed, is compared as text with atteso.
  const char* lettura;
  const char* atteso;
};
// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const CasoSenzaEsito& c, std::ostream* os) { *os << c.nome; }

class SenzaEsito : public ::testing::TestWithParam<CasoSenzaEsito> {};

// After the entry has run, a new transaction must open on the same connection, which shows that
// none was left pending. It is rolled back at once, and the value read afterwards is what the
// procedure committed.
TEST_P(SenzaEsito, ScrittureConfermateAllaFine) {
  const CasoSenzaEsito& c = GetParam();
  Comandi k;
  for (const char* sql : c.dati) k.p.sql(sql);
  k.c.Esegui(c.voce);
  QSqlDatabase db = k.p.dm().Connessione;
  ASSERT_TRUE(db.transaction());
  db.rollback();
  EXPECT_EQ(k.p.valore(c.lettura).toString().trimmed(), c.atteso);
}

// In the first case subject 5 names a parent 9 that was not inserted and is itself the parent of
// 6; its own link must end at 0. In the second, document 40 leads to customer 20, whose agent 21
// gives the name copied onto the document. In the third, subject 31 receives the name of its
// liquidator 30.
INSTANTIATE_TEST_SUITE_P(
    ComandiAmministrazione, SenzaEsito,
    ::testing::Values(
        CasoSenzaEsito{"IndirizziFigli", v::IndirizziFigli,
                       {"insert into SOGGETTI (PROGRESSIVO, RAGSOC, IDPADRE) values (5, 'Padre', 9)",
                        "insert into SOGGETTI (PROGRESSIVO, RAGSOC, IDPADRE) values (6, 'Figlio', 5)"},
                       "select IDPADRE from SOGGETTI where PROGRESSIVO = 5", "0"},
        CasoSenzaEsito{"AgenteSuDocumenti", v::AgenteSuDocumenti,
                       {"insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (21, 'Agente')",
                        "insert into SOGGETTI (PROGRESSIVO, RAGSOC, AGENTE) values (20, 'Cliente', 21)",
                        "insert into DOCT (PROGRESSIVO, TIPODOC, FILIDESTDOC) values (40, 'FAT', 20)"},
                       "select RAGSOCAGENTE from DOCT where PROGRESSIVO = 40", "Agente"},
        CasoSenzaEsito{"Liquidatori", v::Liquidatori,
                       {"insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (30, 'Liquidatore', 'L')",
                        "insert into SOGGETTI (PROGRESSIVO, RAGSOC, IDLIQUIDATORE) values (31, 'Ente', 30)"},
                       "select RAGSOC_DV from SOGGETTI where PROGRESSIVO = 31", "Liquidatore"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Pins the number of entries, so adding or removing one means updating the 18 here.
TEST(ComandiAmministrazione, OgniVoceSiRiconosce) {
  Comandi k;
  EXPECT_EQ(ComandiAmministrazione::Voci().size(), 18);
  EXPECT_FALSE(k.c.Esegui("Voce che non esiste"));
  k.c.Esegui(v::ProvvigioneMaturata);
  EXPECT_EQ(k.p.interazione.messaggi.size(), 1);  // no structure to take the body from
  // The structure service is registered after the command object was built, and the next run finds
  // it: it is looked up when the entry runs, not at construction.
  k.p.dm().registra<IStrutturaDatabase>(std::make_unique<StrutturaDatabase>(k.p.cartella()));
  k.c.Esegui(v::ProvvigioneMaturata);
  ASSERT_EQ(k.p.interazione.messaggi.size(), 2);
  EXPECT_EQ(k.p.interazione.messaggi.last().testo, EsitoOperazioneOk);
}

// The procedures that used to end silently say how they went, each as its last message.
TEST(ComandiAmministrazione, OgniProceduraTerminaConLEsito) {
  for (const char* voce : {v::IndirizziFigli, v::AgenteSuDocumenti, v::Liquidatori,
                           v::CodificaArticoli, v::DocDestinazione}) {
    // A fresh program for each entry, so the last message can only come from that entry.
    Comandi k;
    k.c.Esegui(voce);
    ASSERT_FALSE(k.p.interazione.messaggi.isEmpty()) << voce;
    EXPECT_EQ(k.p.interazione.messaggi.last().testo, EsitoOperazioneOk) << voce;
  }
  // A cancelled date runs nothing and says nothing more.
  Comandi k;
  k.testa(1, "FAT", "VEN", QDate(2023, 12, 1), QDate(2023, 12, 31));
  // No value was queued, which counts as cancelling the date. The question is still recorded in
  // domande, while messaggi stays empty and the document keeps its movement.
  k.c.Esegui(v::MovmagDaData);
  EXPECT_TRUE(k.p.interazione.messaggi.isEmpty());
  ASSERT_EQ(k.p.interazione.domande.size(), 1);
  EXPECT_EQ(k.p.interazione.domande[0].tipo, DomandaValore::Data);
  EXPECT_EQ(k.movimento(1), "scarico");
}

// A folder holding the program itself: only the template kinds are imported, and the end says
// how many were imported and skipped (the files with an extension: a bare name is not listed).
TEST(ComandiAmministrazione, TemplateSoloDeiTipiPrevistiConIConteggi) {
  Comandi k;
  QTemporaryDir dir;
  // Of these seven files three are templates, whatever the case of their extension, and three
  // others are counted as skipped: the .so, the .txt and the .FDB. Orvilant_RK has no extension
  // and enters neither count.
  for (const char* n : {"fattura.rtm", "Lettera.RTF", "listino.xlsx", "libTarvessa.so", "CFGDB.txt",
                        "Orvilant_RK", "OVRK.FDB"}) {
    QFile f(dir.filePath(n));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("contenuto ") + n);
  }
  k.c.scegliCartella = [&dir] { return dir.path(); };
  k.p.interazione.risposte = {PrimoPulsante + 1};
  k.c.Esegui(v::TemplateStampa);
  EXPECT_EQ(k.p.valore("select count(*) from MODSTTABELLE").toInt(), 3);
  EXPECT_EQ(k.p.valore("select count(*) from MODSTTABELLE where MODULOSTAMPA in ('FATTURA.RTM', "
                       "'LETTERA.RTF', 'LISTINO.XLSX')").toInt(), 3);
  ASSERT_FALSE(k.p.interazione.messaggi.isEmpty());
  EXPECT_EQ(k.p.interazione.messaggi.last().testo.toStdString(),
            "Importazione dei template terminata.\rTemplate importati: 3\rFile saltati: 3");
}

}  // namespace
