// Start-up of the price-list data module on real embedded databases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/IniFile.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/platform/AccessiFile.h"
#include "tests/support/pricelist/ListiniSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::AvvioListini;
using orv::IniFile;
using orv::TDMPexoral;
using orv::InterazioneRegistrata;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::FotografiaStruttura;
using orv::test::ValoreSql;

// Two starts on one empty folder: the first builds the files, the second must leave structure and
// configuration as they were. Each module lives in its own block, so the first is destroyed before
// the second opens the same files; `prima` sits outside to carry the structure across.
TEST(AvvioListini, SenzaConfigurazioneCreaFileEDatabaseEPoiNonCambiaNulla) {
  QTemporaryDir dir;
  QString prima;
  {
    QStringList avvisi;
    // Declared before the module and so destroyed after it: the module is given a pointer to
    // `interazione`, whose callback writes into `avvisi` by reference.
    InterazioneRegistrata interazione;
    interazione.eco = [&](const QString& t) { avvisi << t; };
    // Construction comes before the access counter and DataModuleCreate after it, so the counts
    // cover the start alone.
    TDMPexoral dm(AvvioListini{dir.path(), {}, {}});
    dm.setInterazione(&interazione);
    // The new file is written once; the connection reads it once, creating the database where
    // it names it, and the default sheet once more.
    orv::test::AccessiFile accessi(QDir(dir.path()).filePath("CFGDB.txt"));
    ASSERT_TRUE(dm.DataModuleCreate()) << dm.UltimoErrore().toStdString();
    EXPECT_EQ(accessi.scritture(), 1);
    EXPECT_EQ(accessi.letture(), 2);
    EXPECT_TRUE(avvisi.isEmpty());
    EXPECT_EQ(dm.PercorsoDatabase(), QDir(dir.path()).filePath("Pexoral.FDB"));
    EXPECT_TRUE(QFile::exists(dm.PercorsoDatabase()));

    // A fresh IniFile reads back what reached the disk.
    IniFile ini(QDir(dir.path()).filePath("CFGDB.txt"));
    ASSERT_TRUE(ini.carica());
    EXPECT_TRUE(ini.haSezione("Generale"));
    // The form without a default tells a missing key from an empty one: the path belongs under
    // Listini, not here.
    EXPECT_EQ(ini.valore("Generale", "Database"), std::nullopt);
    EXPECT_EQ(ini.valore("Listini", "Database", ""), dm.PercorsoDatabase());
    EXPECT_EQ(ini.valore("Listini", "User_name", ""), "SYSDBA");

    QSqlDatabase& db = dm.Connessione();
    EXPECT_EQ(ValoreSql(db, "select count(*) from TRACCIATO").toInt(), 1);
    EXPECT_EQ(ValoreSql(db, "select VERSIONE_PRG from TRACCIATO").toString(), "4.0.2.0");
    // The expected count is handed over as a variable and set to 52 afresh for each letter, so a
    // value left by one call cannot become the expectation of the next.
    for (const QString& l : orv::listino::Lettere()) {
      int colonne = 52;
      EXPECT_TRUE(dm.EsisteTabella("MET_" + l, colonne)) << l.toStdString();
      EXPECT_EQ(ValoreSql(db, "select count(*) from RDB$RELATION_CONSTRAINTS where "
                              "RDB$CONSTRAINT_NAME = ? and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                          {"PK_MET_" + l})
                    .toInt(),
                1);
    }
    for (const char* t : {"CONFIG_T", "CONFIG_D", "CONFIG_LIS", "MESSAGGI", "ELENCOLIS",
                          "TRACCIATO", "AZIENDEMETEL", "SCHEDESCONTO"}) {
      // No table has -1 columns, yet the call must return true, so -1 asks for existence alone.
      int c = -1;
      EXPECT_TRUE(dm.EsisteTabella(t, c)) << t;
    }
    EXPECT_TRUE(dm.EsisteUniqueOnSchedeSconto());
    EXPECT_EQ(dm.ListaSchedeSconto, QStringList{"DEFAULT"});
    EXPECT_EQ(dm.ListaNomiLogiciSchedeSconto, QStringList{"MenuItem_DEFAULT"});
    EXPECT_EQ(dm.Scheda_Sconto_Attiva, "DEFAULT");
    // The MET_ tables checked above do not make a list present by themselves.
    EXPECT_TRUE(dm.ListiniPresenti.isEmpty());
    prima = FotografiaStruttura(db);
  }
  // Raw bytes, so a rewrite with the same keys but another order or other line endings would show
  // too. The lambda closes the file before the next start.
  const QByteArray cfg = [&] {
    QFile f(QDir(dir.path()).filePath("CFGDB.txt"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  {
    TDMPexoral dm(AvvioListini{dir.path(), {}, {}});
    orv::test::AccessiFile accessi(QDir(dir.path()).filePath("CFGDB.txt"));
    ASSERT_TRUE(dm.DataModuleCreate());
    EXPECT_EQ(accessi.scritture(), 0);
    EXPECT_EQ(accessi.letture(), 2);
    EXPECT_EQ(FotografiaStruttura(dm.Connessione()), prima);
  }
  QFile f(QDir(dir.path()).filePath("CFGDB.txt"));
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), cfg);
}

TEST(AvvioListini, IlDatabaseInArchivioHaLaPrecedenza) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("Archivio");
  const QString archivio = orv::test::creaDatabaseVuoto(QDir(dir.path()).filePath("Archivio"),
                                                        "Pexoral.FDB");
  TDMPexoral dm(AvvioListini{dir.path(), {}, {}});
  ASSERT_TRUE(dm.DataModuleCreate()) << dm.UltimoErrore().toStdString();
  EXPECT_EQ(dm.PercorsoDatabase(), archivio);
  // The empty database got the starting objects and the structure.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select VERSIONE_PRG from TRACCIATO").toString(),
            "4.0.2.0");
}

// One row of the default-path rule: whether Archivio holds a database, the value given as the
// module's third start argument, and the place expected. In these cases Archivio wins when it has
// the database and isDll is not "SI".
struct CasoPercorso {
  const char* nome;
  bool archivioEsiste;
  const char* isDll;
  bool inArchivio;  // expected: the database in Archivio/
};
// GoogleTest finds this overload by itself; failures then show the case's name instead of the
// struct's raw bytes.
void PrintTo(const CasoPercorso& c, std::ostream* os) { *os << c.nome; }
class PercorsoPredefinito : public ::testing::TestWithParam<CasoPercorso> {};

TEST_P(PercorsoPredefinito, ArchivioSoloFuoriDallaLibreriaEQuandoEsiste) {
  const CasoPercorso& c = GetParam();
  QTemporaryDir dir;
  const QString archivio = QDir(dir.path()).filePath("Archivio");
  // When this is skipped not even the folder exists, so ArchivioAssente expects Pexoral.FDB in the
  // program's folder. DentroLaLibreria does create the database here, yet "SI" leads it to that
  // same path.
  if (c.archivioEsiste) {
    QDir().mkpath(archivio);
    orv::test::creaDatabaseVuoto(archivio, "Pexoral.FDB");
  }
  TDMPexoral dm(AvvioListini{dir.path(), {}, c.isDll});
  ASSERT_TRUE(dm.DataModuleCreate()) << dm.UltimoErrore().toStdString();
  EXPECT_EQ(dm.PercorsoDatabase(), QDir(c.inArchivio ? archivio : dir.path()).filePath("Pexoral.FDB"));
}

// The lambda turns nome into the test's suffix, so each nome must be unique and made of ASCII
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Listini, PercorsoPredefinito,
                         ::testing::Values(CasoPercorso{"ArchivioPresente", true, "", true},
                                           CasoPercorso{"ArchivioAssente", false, "", false},
                                           CasoPercorso{"DentroLaLibreria", true, "SI", false}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(AvvioListini, ServerIrraggiungibileAvvisaNonTermina_ELaSezioneResta) {
  QTemporaryDir dir;
  IniFile ini(QDir(dir.path()).filePath("CFGDB.txt"));
  ini.impostaValore("Generale", "Protocol", "TCPIP");
  // Host and port: port 1 of this machine, where no Firebird server is expected, so the attempt
  // fails without depending on a network.
  ini.impostaValore("Listini", "Server", "127.0.0.1/1");
  ini.impostaValore("Listini", "Database", "/dati/PEXORAL.FDB");
  ASSERT_TRUE(ini.salva());
  QStringList avvisi;
  InterazioneRegistrata interazione;
  interazione.eco = [&](const QString& t) { avvisi << t; };
  TDMPexoral dm(AvvioListini{dir.path(), {}, {}});
  dm.setInterazione(&interazione);
  EXPECT_FALSE(dm.DataModuleCreate());
  ASSERT_EQ(avvisi.size(), 1);
  // The Part's message, then the engine's reason on the next line.
  const QString parte = QString::fromUtf8("Impossibile connettersi al DB.\rL'applicazione verrà arrestata.\r");
  EXPECT_TRUE(avvisi[0].startsWith(parte)) << avvisi[0].toStdString();
  EXPECT_FALSE(avvisi[0].mid(parte.size()).trimmed().isEmpty());
  // Read again from the disk: `ini` still holds the values set above and would match even if the
  // file had changed.
  IniFile dopo(QDir(dir.path()).filePath("CFGDB.txt"));
  ASSERT_TRUE(dopo.carica());
  EXPECT_EQ(dopo.valore("Listini", "Database", ""), "/dati/PEXORAL.FDB");
  EXPECT_EQ(dopo.valore("Listini", "Server", ""), "127.0.0.1/1");
}

// A configured database that cannot be opened is reported; nothing is created elsewhere and
// CFGDB.txt keeps every byte (the section, its sheet, the instance name of Generale).
struct CasoImpostazioni {
  const char* nome;
  const char* database;  // inside the program's folder
  // How the database file is prepared: Nessuno leaves it absent, NonDatabase fills it with x
  // bytes, IntestazioneGuasta makes a real database and then overwrites its beginning.
  enum { Nessuno, NonDatabase, IntestazioneGuasta } contenuto;
  const char* detto;     // in the message
};
void PrintTo(const CasoImpostazioni& c, std::ostream* os) { *os << c.nome; }
class ImpostazioniNonToccate : public ::testing::TestWithParam<CasoImpostazioni> {};

// The configuration's bytes and the folder's entries are recorded after the test has prepared its
// files, so its own writes are not taken for changes. The start must then fail with one warning
// and leave both records equal.
TEST_P(ImpostazioniNonToccate, AvvisaENonCambiaNulla) {
  const CasoImpostazioni& c = GetParam();
  QTemporaryDir dir;
  const QString database = QDir(dir.path()).filePath(c.database);
  if (c.contenuto == CasoImpostazioni::NonDatabase) {
    QFile f(database);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
  } else if (c.contenuto == CasoImpostazioni::IntestazioneGuasta) {
    orv::test::creaDatabaseVuoto(dir.path(), c.database);
    QFile f(database);
    // ReadWrite keeps the content, while WriteOnly would truncate it: the first 64 bytes become
    // zero and the rest stays as created.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(64, '\0'));
  }
  const QString cfg = QDir(dir.path()).filePath("CFGDB.txt");
  {
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written as raw bytes and not through IniFile, so the CRLF endings and the key order are
    // fixed by the test. The enclosing block closes the file, and so flushes it, before it is
    // read.
    f.write("[Generale]\r\nProtocol=Local\r\nInstanceName=Ufficio\r\n[Listini]\r\nDatabase=" +
            database.toUtf8() + "\r\nSchedaScontiDefault=CLIENTI A\r\n");
  }
  const QByteArray prima = [&] {
    QFile f(cfg);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // The listing is not recursive, but the folder has no subfolders here, so a new database or a
  // newly made "manca" folder would appear in it.
  const QStringList fileprima = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  QStringList avvisi;
  InterazioneRegistrata interazione;
  interazione.eco = [&](const QString& t) { avvisi << t; };
  TDMPexoral dm(AvvioListini{dir.path(), {}, {}});
  dm.setInterazione(&interazione);
  EXPECT_FALSE(dm.DataModuleCreate());
  ASSERT_EQ(avvisi.size(), 1);
  EXPECT_TRUE(avvisi[0].startsWith(QString::fromUtf8("Impossibile connettersi al DB.\rL'applicazione "
                                                     "verrà arrestata.\rDatabase dei listini: ") +
                                   database));
  EXPECT_TRUE(avvisi[0].contains(c.detto)) << avvisi[0].toStdString();
  EXPECT_TRUE(avvisi[0].contains("non sono state modificate"));
  QFile f(cfg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), prima);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), fileprima);
}

INSTANTIATE_TEST_SUITE_P(
    Listini, ImpostazioniNonToccate,
    ::testing::Values(
        CasoImpostazioni{"CartellaMancante", "manca/PEXORAL.FDB", CasoImpostazioni::Nessuno,
                         "non esiste"},
        CasoImpostazioni{"NonUnDatabase", "ROTTO.FDB", CasoImpostazioni::NonDatabase, "ROTTO.FDB"},
        CasoImpostazioni{"IntestazioneGuasta", "GUASTO.FDB", CasoImpostazioni::IntestazioneGuasta,
                         "GUASTO.FDB"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A database cut short (a copy stopped halfway) opens, but its structure cannot be completed:
// the start says so instead of going on.
TEST(AvvioListini, DatabaseTroncatoNonPassaPerSano) {
  CartellaListini cartella;
  QFile f(cartella.database());
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // The cut takes the tail and keeps the first quarter, header included, unlike the damaged header
  // case above.
  ASSERT_TRUE(f.resize(f.size() / 4));
  f.close();
  // Starts as true, so the false expected below must have been written by avvia.
  bool ok = true;
  auto dm = cartella.avvia(&ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(cartella.avvisi.size(), 1);
  // The damage may show on opening the file or on completing its structure, so either message is
  // accepted.
  EXPECT_TRUE(cartella.avvisi[0].contains("non è utilizzabile") ||
              cartella.avvisi[0].contains("Impossibile connettersi al DB."))
      << cartella.avvisi[0].toStdString();
}

// An old structure version upgrades every installed list; the gauge shows with four or more.
struct CasoAggiornamento {
  const char* nome;
  QStringList gruppi;
  bool gauge;
};
void PrintTo(const CasoAggiornamento& c, std::ostream* os) { *os << c.nome; }

class Aggiornamento : public ::testing::TestWithParam<CasoAggiornamento> {};

// A first module builds the lists, then SQL ages them: columns dropped, sheets removed, version
// lowered. A second module on the same files must repair the lists, leave each group with one
// DEFAULT sheet and write the current version.
TEST_P(Aggiornamento, VersioneVecchiaAdeguaOgniListinoEScriveLaVersione) {
  const CasoAggiornamento& caso = GetParam();
  CartellaListini cartella;
  {
    auto dm = cartella.avvia();
    QSqlDatabase& db = dm->Connessione();
    for (const QString& g : caso.gruppi) {
      EseguiSql(db, "insert into ELENCOLIS (GRUPPO, SIGLA) values (?, 'ABB')", {g});
      const QString prefisso = orv::listino::PrefissoGruppo(g);
      // LISTINI_METEL has the prefix MET, whose tables the first start already made; the other
      // groups need theirs created.
      if (prefisso == "MET") continue;
      ASSERT_TRUE(dm->CreaTabellaListino(prefisso));
    }
    // The first list lacks its last two columns in every partition.
    const QString primo = orv::listino::PrefissoGruppo(caso.gruppi.first());
    // Table names cannot be bound as parameters, hence the text substitution. Each partition goes
    // from 52 columns to 50.
    for (const QString& l : orv::listino::Lettere()) {
      EseguiSql(db, QString("alter table %1_%2 drop FILLER").arg(primo, l));
      EseguiSql(db, QString("alter table %1_%2 drop DATADECOR").arg(primo, l));
    }
    // A group that already had its DEFAULT sheet gets no second one.
    EseguiSql(db, "delete from SCHEDESCONTO");
    // ELET, the last group in both cases, is left with a sheet whose ID is 0. The other groups
    // must gain theirs, and the zero must give way to a positive ID.
    EseguiSql(db, "insert into SCHEDESCONTO (ID, IDSCHEDA, LISTINO, SUBSTBASE, SUBSTEXTRA) values "
                  "(0, 'DEFAULT', ?, 'N', 'N')",
              {caso.gruppi.last()});
    EseguiSql(db, "update TRACCIATO set VERSIONE_PRG = '3.9'");
  }
  InterazioneRegistrata interazione;
  // Built directly rather than through cartella.avvia, so the test's own `interazione` is in place
  // before the start and records its gauges.
  auto dm = std::make_unique<TDMPexoral>(AvvioListini{cartella.cartella(), {}, {}});
  dm->setInterazione(&interazione);
  ASSERT_TRUE(dm->DataModuleCreate()) << dm->UltimoErrore().toStdString();
  QSqlDatabase& db = dm->Connessione();
  EXPECT_EQ(ValoreSql(db, "select VERSIONE_PRG from TRACCIATO").toString(), "4.0.2.0");
  const QString primo = orv::listino::PrefissoGruppo(caso.gruppi.first());
  for (const QString& l : orv::listino::Lettere()) {
    int colonne = 52;
    EXPECT_TRUE(dm->EsisteTabella(primo + "_" + l, colonne)) << colonne;
  }
  // RDB$FIELD_POSITION counts from 0, so 51 is the 52nd column: FILLER must be back in its last
  // place, not merely present. System names are padded with blanks, hence trimmed().
  EXPECT_EQ(ValoreSql(db, "select RDB$FIELD_NAME from RDB$RELATION_FIELDS where "
                          "RDB$RELATION_NAME = ? and RDB$FIELD_POSITION = 51",
                      {primo + "_Q"})
                .toString()
                .trimmed(),
            "FILLER");
  for (const QString& g : caso.gruppi)
    EXPECT_EQ(ValoreSql(db, "select count(*) from SCHEDESCONTO where IDSCHEDA = 'DEFAULT' and "
                            "LISTINO = ?",
                        {g})
                  .toInt(),
              1)
        << g.toStdString();
  // The smallest ID speaks for all the rows: the 0 inserted above must be gone.
  EXPECT_GT(ValoreSql(db, "select min(ID) from SCHEDESCONTO").toLongLong(), 0);
  ASSERT_EQ(interazione.avanzamenti.size(), caso.gauge ? 1 : 0);
  if (caso.gauge) {
    const auto& gauge = *interazione.avanzamenti.first();
    EXPECT_TRUE(gauge.chiuso);
    EXPECT_EQ(gauge.richiesta.titolo, "Adeguamento archivi...");
    EXPECT_FALSE(gauge.richiesta.annullabile);
    // One step for each group, so the case with four ends at 4 of 4.
    EXPECT_EQ(gauge.massimo, caso.gruppi.size());
    EXPECT_EQ(gauge.passi, caso.gruppi.size());
  }
  // LISTINI_METEL, when registered, must lead the list; without it no order is asked here.
  EXPECT_EQ(dm->ListiniPresenti.first(), caso.gruppi.contains("LISTINI_METEL")
                                             ? QString("LISTINI_METEL")
                                             : dm->ListiniPresenti.first());
}

INSTANTIATE_TEST_SUITE_P(
    Listini, Aggiornamento,
    ::testing::Values(CasoAggiornamento{"TreGruppiSenzaGauge", {"EDIL", "IDRO", "ELET"}, false},
                      CasoAggiornamento{"QuattroGruppiConMetelEGauge",
                                        {"LISTINI_METEL", "EDIL", "IDRO", "ELET"}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// One invalid group name is told and left out; the other lists are brought up to date and the
// module works.
TEST(AvvioListini, UnGruppoConNomeNonValidoSiSaltaEGliAltriSiAdeguano) {
  CartellaListini cartella;
  {
    auto dm = cartella.avvia();
    QSqlDatabase& db = dm->Connessione();
    // The semicolon and the blank cannot be part of a plain table name, and a group's name serves
    // as the prefix of its tables.
    EseguiSql(db, "insert into ELENCOLIS (GRUPPO, SIGLA) values ('X; DROP', 'A')");
    EseguiSql(db, "insert into ELENCOLIS (GRUPPO, SIGLA) values ('EDIL', 'A')");
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    for (const QString& l : orv::listino::Lettere())
      EseguiSql(db, QString("alter table EDIL_%1 drop FILLER").arg(l));
    EseguiSql(db, "update TRACCIATO set VERSIONE_PRG = '3.9'");
  }
  bool ok = false;
  auto dm = cartella.avvia(&ok);
  EXPECT_TRUE(ok) << dm->UltimoErrore().toStdString();
  ASSERT_EQ(cartella.avvisi.size(), 1);
  EXPECT_TRUE(cartella.avvisi[0].contains("Nome del listino non valido")) << cartella.avvisi[0].toStdString();
  // The version moves on even though one group was skipped.
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select VERSIONE_PRG from TRACCIATO").toString(), "4.0.2.0");
  int colonne = 52;
  EXPECT_TRUE(dm->EsisteTabella("EDIL_Q", colonne)) << colonne;
  EXPECT_TRUE(dm->ListiniPresenti.contains("EDIL"));
}

TEST(AvvioListini, SchedaPredefinitaDaConfigurazione) {
  CartellaListini cartella;
  IniFile ini(QDir(cartella.cartella()).filePath("CFGDB.txt"));
  // Loading first keeps the file's other keys when it is saved again. The change must precede
  // avvia, since the sheet is read during the start.
  ASSERT_TRUE(ini.carica());
  ini.impostaValore("Listini", "SchedaScontiDefault", "CLIENTI A");
  ASSERT_TRUE(ini.salva());
  auto dm = cartella.avvia();
  EXPECT_EQ(dm->Scheda_Sconto_Attiva, "CLIENTI A");
  // The setting is enough to make the sheet active: this test puts no row named CLIENTI A in
  // SCHEDESCONTO.
  ASSERT_EQ(dm->TMemSchedeAttive.RecordCount(), 1);
  EXPECT_EQ(dm->TMemSchedeAttive.ValoreRiga(0, 0).toString(), "CLIENTI A");
}

TEST(AvvioListini, AfterCreateCreaIlDatabaseImmaginiUnaVoltaSola) {
  CartellaListini cartella;
  auto dm = cartella.avvia();
  dm->AfterCreate();
  ASSERT_TRUE(dm->ImmaginiArticoli);
  const QString immagini = QDir(cartella.cartella()).filePath("PEXORAL_I.FDB");
  EXPECT_TRUE(QFile::exists(immagini));
  QSqlDatabase& db = dm->Connessione_Immagini();
  EXPECT_EQ(db.databaseName(), immagini);
  // Firebird adds a row to RDB$FORMATS when a table's record layout changes, so an equal count
  // after the later start means that no table was created or altered again.
  const QString prima = ValoreSql(db, "select count(*) from RDB$FORMATS").toString();
  // Closed on purpose: a repeated setup would open the connection again, so finding it still
  // closed shows that the second call did no work.
  dm->Connessione_Immagini().close();
  dm->AfterCreate();  // later calls do nothing
  EXPECT_FALSE(dm->Connessione_Immagini().isOpen());
  // A second start of a module on the same files changes nothing.
  auto secondo = cartella.avvia();
  secondo->AfterCreate();
  EXPECT_EQ(ValoreSql(secondo->Connessione_Immagini(), "select count(*) from RDB$FORMATS").toString(),
            prima);
}

}  // namespace
