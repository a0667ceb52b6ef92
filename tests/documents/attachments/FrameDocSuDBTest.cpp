// The attachment frame's engine on a real DOCEXT database: the first set-up of an owner kind,
// the former folders, drops, scans, the menu's commands and the file-kind icons.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "core/util/Query.h"
#include "documents/attachments/DocSuDB.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/DatabaseVuotoTest.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::DocSuDB;

struct CasoIcona {
  const char* estensione;
  int icona;
};
// GoogleTest finds this function by the type's namespace, so it must stay beside CasoIcona. A
// failing case is then shown by its extension instead of its raw bytes.
void PrintTo(const CasoIcona& c, std::ostream* os) { *os << c.estensione; }

class IconeEstensioni : public ::testing::TestWithParam<CasoIcona> {};

// Upper and lower case give the same icon, and an unknown or empty extension gives 0. ZIP and 7Z
// have different numbers, so archives are not one group.
TEST_P(IconeEstensioni, PerEstensione) {
  EXPECT_EQ(orv::IconaEstensione(QString::fromLatin1(GetParam().estensione)), GetParam().icona);
}

INSTANTIATE_TEST_SUITE_P(Casi, IconeEstensioni,
                         ::testing::Values(CasoIcona{"doc", 1}, CasoIcona{"XLSX", 2},
                                           CasoIcona{"MDB", 3}, CasoIcona{"ODP", 4},
                                           CasoIcona{"TXT", 5}, CasoIcona{"PSD", 6},
                                           CasoIcona{"JPEG", 7}, CasoIcona{"ZIP", 8},
                                           CasoIcona{"7Z", 9}, CasoIcona{"PDF", 10},
                                           CasoIcona{"HTM", 11}, CasoIcona{"DXF", 12},
                                           CasoIcona{"MOV", 13}, CasoIcona{"WAV", 14},
                                           CasoIcona{"EXE", 0}, CasoIcona{"", 0}));

// A bare name is joined to the documents folder with the separator that folder already uses, a
// backslash after C:\Doc. A full path is returned unchanged.
TEST(CartellaVecchia, UnNomeSoloVaSottoLaCartellaDeiDocumenti) {
  EXPECT_EQ(orv::CartellaVecchiaDocumenti("Articoli", "/srv/doc"), "/srv/doc/Articoli");
  EXPECT_EQ(orv::CartellaVecchiaDocumenti("Articoli", "C:\\Doc"), "C:\\Doc\\Articoli");
  EXPECT_EQ(orv::CartellaVecchiaDocumenti("/altrove/Articoli", "/srv/doc"), "/altrove/Articoli");
}

// Here frame() runs the whole set-up of the attachment frame, which also takes in the files of the
// owner's former folder. A test about those files must therefore create them before it calls
// frame().
class FrameDocSuDB : public orv::test::DatabaseVuotoTest {
 protected:
  FrameDocSuDB() : DatabaseVuotoTest(QStringLiteral("DOCEXT.FDB")) {}
  QString file(const QString& percorso, const QByteArray& contenuto) {
    const QString p = QDir(dir_.path()).filePath(percorso);
    // The path may hold subfolders, and opening a file for writing does not create them. A folder
    // that already exists is no error for mkpath.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    return p;
  }
  QVariant valore(const QString& sql, const QVariantList& par = {}) {
    QSqlQuery q(db_);
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (const QVariant& v : par) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  // Rows are read by index in the list's order, so the comparisons in the tests check the order of
  // the names as well.
  QStringList nomiListati(DocSuDB& s) {
    QStringList n;
    orv::MemTable& m = s.TMem();
    for (int r = 0; r < m.RecordCount(); ++r)
      n << m.ValoreRiga(r, m.FindField("NOME_ORIGINALE")).toString();
    return n;
  }
  std::unique_ptr<DocSuDB> frame(const QString& tabella, qint64 id, const QString& vecchia) {
    auto s = std::make_unique<DocSuDB>(db_, tabella, dir_.filePath("utente"));
    // The four labels are indexed without a check, so the function must return at least four for
    // each table name used here.
    const QStringList eti = orv::EtichetteStampaDocSuDB(tabella);
    EXPECT_TRUE(s->InitFrameDocSuDB({dir_.filePath("CFGDB.txt"), "DocExtOV", tabella, id, vecchia,
                                     eti[0], eti[1], eti[2], eti[3]},
                                    dir_.filePath("documenti")));
    return s;
  }

  // Takes the user's place in the menu commands: messages are recorded in messaggi and replies
  // come from risposte.
  orv::InterazioneRegistrata interazione;
};

TEST_F(FrameDocSuDB, IlPrimoFramePerArticoliPreparaTabellaETrigger) {
  auto s = frame("ARTICOLI", 7, "Articoli");
  // The 13 columns are counted in the system tables, so a column added to the attachment table
  // means changing this number too.
  EXPECT_EQ(valore("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'ARTICOLI'")
                .toInt(),
            13);
  EXPECT_EQ(valore("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'DOCS'")
                .toInt(),
            2);
  for (const char* trigger : {"ARTICOLI_AD0", "ARTICOLI_BI"})
    EXPECT_EQ(valore("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?",
                     {QString::fromLatin1(trigger)})
                  .toInt(),
              1)
        << trigger;
  for (const char* sp : {"CONTA_HASH", "CLONA_DOC_ARTICOLI", "SP_GEN_ARTICOLI_ID"})
    EXPECT_EQ(valore("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?",
                     {QString::fromLatin1(sp)})
                  .toInt(),
              1)
        << sp;
  EXPECT_EQ(s->TMem().RecordCount(), 0);
}

TEST_F(FrameDocSuDB, ClonaDocCopiaGliAllegatiAdUnAltroProprietario) {
  auto s = frame("CANTIERI", 3, "Cantieri");
  ASSERT_TRUE(s->InserisciDocumento(file("pianta.dwg", "disegno"), {}));
  // The first argument is the owner copied from, the second the one copied to. The clone carries
  // the digest and not the bytes: two owner rows result, still with one content row.
  ASSERT_TRUE(orv::EseguiScriptSQL({"EXECUTE PROCEDURE CLONA_DOC_CANTIERI(3, 4)"}, db_));
  EXPECT_EQ(valore("select count(*) from CANTIERI where PROPRIETARIO = 4").toInt(), 1);
  EXPECT_EQ(valore("select count(*) from CANTIERI").toInt(), 2);
  EXPECT_EQ(valore("select count(*) from DOCS").toInt(), 1);
}

TEST_F(FrameDocSuDB, ICartellaVecchiaEntraNellArchivioUnaVolta) {
  file("documenti/Soggetti/_5_contratto.pdf", "contratto");
  file("documenti/Soggetti/_5_l'offerta.pdf", "offerta");
  file("documenti/Soggetti/_6_altro.pdf", "altro");
  auto s = frame("SOGGETTI", 5, "Soggetti");
  // Only names that begin with the owner's number between underscores are taken, so _6_altro.pdf
  // stays where it is. A file that enters the store is removed from the folder.
  EXPECT_EQ(nomiListati(*s), (QStringList{"_5_contratto.pdf", "_5_l'offerta.pdf"}));
  EXPECT_FALSE(QFile::exists(dir_.filePath("documenti/Soggetti/_5_contratto.pdf")));
  EXPECT_TRUE(QFile::exists(dir_.filePath("documenti/Soggetti/_6_altro.pdf")));
  // The same name found again later is left in its folder.
  file("documenti/Soggetti/_5_CONTRATTO.PDF", "di nuovo");
  // The name differs from the stored one only in case and still counts as already listed, so
  // nothing is imported and the file is not deleted.
  EXPECT_EQ(s->InserisciDocumentiDaFileEsterni(), 0);
  EXPECT_TRUE(QFile::exists(dir_.filePath("documenti/Soggetti/_5_CONTRATTO.PDF")));
}

TEST_F(FrameDocSuDB, UnFileTrascinatoConUnNomeElencatoSiIgnora) {
  auto s = frame("DOCUMENTI", 9, "Documenti");
  const QString primo = file("a/foto.jpg", "uno");
  ASSERT_EQ(s->InserisciFileTrascinati({primo}), 1);
  const QString omonimo = file("b/foto.jpg", "due");
  const QString nuovo = file("b/misure.xlsx", "tre");
  // Names are compared without their folder or content: b/foto.jpg holds other bytes but is
  // dropped because foto.jpg is listed. A path that does not exist is dropped as well.
  EXPECT_EQ(s->FileDaTrascinare({omonimo, nuovo, dir_.filePath("manca.txt")}), QStringList{nuovo});
  EXPECT_EQ(s->InserisciFileTrascinati({omonimo, nuovo}), 1);
  EXPECT_EQ(nomiListati(*s), (QStringList{"foto.jpg", "misure.xlsx"}));
  // The menu's command instead stores the same name as its next version.
  s->ScegliFile = [omonimo] { return omonimo; };
  s->Refresh1Click(orv::CmdCollegaCopia, interazione);
  // VER is text and max compares it as such, which is right for 1.0 and 2.0 but would put 10.0
  // below 9.0.
  EXPECT_EQ(valore("select max(VER) from DOCUMENTI where NOME_ORIGINALE = 'foto.jpg'").toString(),
            "2.0");
}

TEST_F(FrameDocSuDB, SenzaProprietarioNessunTrascinamento) {
  // Owner 0 means there is no record to attach to. The drop is refused beforehand, and the insert
  // also stores nothing when it is called anyway with a good file.
  auto s = frame("DOCUMENTI", 0, "Documenti");
  EXPECT_FALSE(s->AccettaTrascinamento());
  EXPECT_EQ(s->InserisciFileTrascinati({file("x.txt", "x")}), 0);
}

TEST_F(FrameDocSuDB, LeCopertineNonSonoElencate) {
  auto s = frame("ARTICOLI", 2, "Articoli");
  DocSuDB::Inserimento copertina;
  copertina.copertina = true;
  copertina.descrizione = copertina.nomeOriginale = "COPERTINA";
  ASSERT_TRUE(s->InserisciDocumento(file("foto.png", "png"), copertina));
  ASSERT_TRUE(s->InserisciDocumento(file("scheda.pdf", "pdf"), {}));
  ASSERT_TRUE(s->Carica(0));
  EXPECT_EQ(nomiListati(*s), QStringList{"scheda.pdf"});
}

TEST_F(FrameDocSuDB, LaScansioneSenzaScannerNonDaNulla) {
  auto s = frame("OPERAZIONI", 4, "OPERAZIONI");
  // With no SorgenteScansione set the result is an empty path, and the scan command must take that
  // as nothing to store.
  EXPECT_TRUE(s->Scannerizza().isEmpty());
  s->Refresh1Click(orv::CmdScan, interazione);
  EXPECT_EQ(s->TMem().RecordCount(), 0);
  const QString acquisita = file("acquisita.pdf", "%PDF scansione");
  s->SorgenteScansione = [acquisita] { return acquisita; };
  s->Refresh1Click(orv::CmdScan, interazione);
  ASSERT_EQ(s->TMem().RecordCount(), 1);
  // The name comes from the command and not from the acquired file: every scan is stored as
  // appo_scan with the extension, and the day appears only in the description.
  EXPECT_EQ(s->TMem().Value("NOME_ORIGINALE").toString(), "appo_scan.PDF");
  EXPECT_EQ(s->TMem().Value("DESCRIZIONE_DOC").toString(),
            "scan_" + QDate::currentDate().toString("yyyyMMdd") + ".PDF");
}

TEST_F(FrameDocSuDB, UnAllegatoChiestoCheFallisceDiceIlPerche) {
  auto s = frame("DOCUMENTI", 9, "Documenti");
  QSqlQuery q(db_);
  // The constraint can only be added after frame(), which creates DOCS. No digest equals x, so
  // each new content is refused from here on.
  ASSERT_TRUE(q.exec("alter table DOCS add constraint CHK_NESSUNO check (HASH_PK = 'x')"));
  s->ScegliFile = [this] { return file("fattura.pdf", "contenuto"); };
  s->Refresh1Click(orv::CmdCollegaCopia, interazione);
  ASSERT_EQ(interazione.messaggi.size(), 1);
  // The fixed sentence is followed by a line break and then the reason, so only the start of the
  // text is compared.
  EXPECT_TRUE(interazione.messaggi.first().testo.startsWith("Impossibile allegare il file.\r"));
  EXPECT_EQ(interazione.messaggi.first().tipo, orv::TMErrore);
  EXPECT_EQ(valore("select count(*) from DOCUMENTI").toInt(), 0);
}

TEST_F(FrameDocSuDB, EliminaESalvaUnaCopiaDalMenu) {
  auto s = frame("DOCUMENTI", 9, "Documenti");
  ASSERT_TRUE(s->InserisciDocumento(file("l'elenco.txt", "righe"), {}));
  // Refresh1Click receives no row number, so the commands below work on the current row of the
  // list, which has to be loaded first.
  ASSERT_TRUE(s->Carica(0));
  const QString destinazione = dir_.filePath("copia");
  QDir().mkpath(destinazione);
  s->ScegliCartella = [destinazione] { return destinazione; };
  interazione.risposte = {102};
  s->Refresh1Click(orv::CmdTrasferisciInLocale, interazione);
  EXPECT_TRUE(QFile::exists(QDir(destinazione).filePath("l'elenco.txt")));
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi.first().titolo, "Salvataggio file in locale");
  s->Refresh1Click(orv::CmdElimina, interazione);
  EXPECT_EQ(s->TMem().RecordCount(), 0);
  // The deleted row was the only one with this digest, so its content has to disappear too.
  EXPECT_EQ(valore("select count(*) from DOCS").toInt(), 0);
}

}  // namespace
