// Version check, upgrade run, marker files, error list and log.
#include <QSqlQuery>
#include <QTextStream>

#include "platform/IstruzioniFb.h"

#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// The archive's version, the program's, and whether the archive counts as up to date against it.
struct CasoVersione {
  const char* archivio;
  const char* programma;
  bool aggiornata;
};
void PrintTo(const CasoVersione& c, std::ostream* os) {
  *os << c.archivio << " vs " << c.programma;
}

class ConfrontoVersioni : public ::testing::TestWithParam<CasoVersione> {};

TEST_P(ConfrontoVersioni, ComeTesti) {
  const CasoVersione& c = GetParam();
  EXPECT_EQ(TDMTracciati::VersioneAggiornata(c.archivio, c.programma), c.aggiornata);
}

// The characters decide, not the numbers: "5.7" passes against "5.64" because '7' sorts after '6',
// while "5.100" does not because '1' sorts before '6'. An empty version sorts before any other.
INSTANTIATE_TEST_SUITE_P(Casi, ConfrontoVersioni,
                         ::testing::Values(CasoVersione{"5.64", "5.64", true},
                                           CasoVersione{"5.7", "5.64", true},
                                           CasoVersione{"6.0", "5.64", true},
                                           CasoVersione{"5.100", "5.64", false},
                                           CasoVersione{"5.10", "5.64", false},
                                           CasoVersione{"0.0", "5.64", false},
                                           CasoVersione{"", "5.64", false}));

// Most tests below start from a copy of this template, so when the build itself fails, this test
// shows the statements behind their failures.
TEST(ModelloStruttura, DatabaseVuotoDiventaCorrenteConUnaRiga) {
  const ModelloStruttura& m = modelloStrutturaCorrente();
  EXPECT_TRUE(m.eseguito);
  EXPECT_TRUE(m.errori.isEmpty()) << m.errori.join('\n').toStdString();
}

// Tests of the upgrade on a database of their own. ControlloTracciati tells whether an upgrade run
// took place, not whether it went well; UltimaEsecuzioneRiuscita and StringListErrori tell that.
class Adeguamento : public DatabaseSchema {
 protected:
  // The upgrade's steps as they are, each run counted in `eseguiti`.
  void contaPassi(int& eseguiti) {
    QList<Passo> passi = PassiAdeguamento();
    for (Passo& p : passi) {
      // The original is copied out before p.esegui is replaced; a wrapper reading p.esegui later
      // would find itself. The counter is held by reference, so it must outlive the run.
      auto originale = p.esegui;
      p.esegui = [&eseguiti, originale](TDMTracciati& t) { ++eseguiti; originale(t); };
    }
    tracciati->setPassi(passi);
  }
};

TEST_F(Adeguamento, UnaSolaRigaDiVersione) {
  apriCorrente();
  EXPECT_EQ(righeTracciati(), 1);
  EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
}

TEST_F(Adeguamento, SecondoAvvioNonEseguePassiNeAggiungeRighe) {
  apriCorrente();
  int eseguiti = 0;
  contaPassi(eseguiti);
  // False means that no upgrade run was needed, as the archive is already at the program's
  // version.
  EXPECT_FALSE(tracciati->ControlloTracciati());
  EXPECT_EQ(eseguiti, 0);
  // What the steps built is what the description says: nothing left to complete.
  EXPECT_EQ(tracciati->UltimeAllargate(), 0);
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty()) << tracciati->StringListErrori.join('\n').toStdString();
  EXPECT_EQ(righeTracciati(), 1);
  // The log file appears only when there is something to report, so a quiet start must leave none.
  EXPECT_FALSE(QFile::exists(tracciati->PercorsoLog()));
}

// A fixed-name index the description gained without a new version reaches a database already at
// the version, its rows kept, without running the steps.
TEST_F(Adeguamento, CorrenteRiceveGliIndiciMancanti) {
  apriCorrente();
  ASSERT_TRUE(EseguiControllato(db, "DROP INDEX IMPIANTI_IDX_CLIENTE"));
  // The row goes in while the index is missing, so the index has to be built over existing data.
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO IMPIANTI (ID, CLIENTE, DESCRIZIONE) VALUES (7, 42, 'CALDAIA')"));
  int eseguiti = 0;
  contaPassi(eseguiti);
  EXPECT_FALSE(tracciati->ControlloTracciati());
  EXPECT_EQ(eseguiti, 0);
  // The dropped index is the one thing missing, and a created index counts as one completion.
  EXPECT_EQ(tracciati->UltimeAllargate(), 1);
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty()) << tracciati->StringListErrori.join('\n').toStdString();
  EXPECT_EQ(valore(db, "SELECT LIST(TRIM(RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS WHERE "
                       "RDB$INDEX_NAME = 'IMPIANTI_IDX_CLIENTE'").toString(),
            "CLIENTE");
  EXPECT_EQ(valore(db, "SELECT DESCRIZIONE FROM IMPIANTI WHERE CLIENTE = 42").toString(), "CALDAIA");
}

// An index of two fields reaches a database already at the version with its fields in order.
TEST_F(Adeguamento, CorrenteRiceveLIndiceDeiDocumentiPerTipoEData) {
  apriCorrente();
  ASSERT_TRUE(EseguiControllato(db, "DROP INDEX DOCT_IDX_TIPODOC_DATAEMISS"));
  EXPECT_FALSE(tracciati->ControlloTracciati());
  EXPECT_EQ(tracciati->UltimeAllargate(), 1);
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty()) << tracciati->StringListErrori.join('\n').toStdString();
  // The inner query sorts the segments by position before LIST joins them with commas, so swapped
  // fields would read "DATAEMISS,TIPODOC" and fail.
  EXPECT_EQ(valore(db, "SELECT LIST(F) FROM (SELECT TRIM(RDB$FIELD_NAME) AS F FROM RDB$INDEX_SEGMENTS "
                       "WHERE RDB$INDEX_NAME = 'DOCT_IDX_TIPODOC_DATAEMISS' ORDER BY RDB$FIELD_POSITION)")
                .toString(),
            "TIPODOC,DATAEMISS");
}

// A creation cut short between the version table and its column: no version, not a damaged
// file, and the next run completes it.
TEST_F(Adeguamento, TabellaDelleVersioniSenzaColonnaVaCompletata) {
  apriVuoto();
  // The table exists but has only an unrelated column, so the version cannot be selected from it.
  ASSERT_TRUE(EseguiControllato(db, "CREATE TABLE TRACCIATI (ALTRO INTEGER)"));
  QString versione, errore;
  // Reading succeeds with "0.0", the same version the tool reports for a new file, and that is
  // what makes the following run go through the whole upgrade.
  EXPECT_TRUE(tracciati->LeggiVersione(&versione, &errore)) << errore.toStdString();
  EXPECT_EQ(versione, "0.0");
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_FALSE(tracciati->ArchivioIlleggibile());
  EXPECT_TRUE(tracciati->UltimaEsecuzioneRiuscita()) << tracciati->StringListErrori.join('\n').toStdString();
  EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
}

// Fields widened or added by the description without a new version reach a database already at
// the version, with its rows, and without running the steps.
TEST_F(Adeguamento, CorrenteRiceveICampiAllargatiSenzaNuovaVersione) {
  apriCorrente();
  // A database of the same version made before the change: a shorter password field holding a
  // value, the e-invoicing one missing.
  for (const char* sql : {"ALTER TABLE PARAMETRI DROP PWDINVIO", "ALTER TABLE PARAMETRI DROP FPA_PWD",
                          "ALTER TABLE PARAMETRI ADD PWDINVIO STR_100"})
    ASSERT_TRUE(EseguiControllato(db, sql)) << sql;
  // The value is written while the field is still STR_100, to show below that widening keeps it.
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO PARAMETRI (CODDITTA, PWDINVIO) VALUES ('000', '$s1$abc')"));
  int eseguiti = 0;
  contaPassi(eseguiti);
  EXPECT_FALSE(tracciati->ControlloTracciati());
  EXPECT_EQ(eseguiti, 0);
  // Two completions: PWDINVIO widened and FPA_PWD added.
  EXPECT_EQ(tracciati->UltimeAllargate(), 2);
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty()) << tracciati->StringListErrori.join('\n').toStdString();
  // RDB$FIELD_SOURCE holds the name of the domain behind the field, so this checks the change from
  // STR_100 to STR_250.
  EXPECT_EQ(valore(db, "SELECT TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS WHERE "
                       "RDB$RELATION_NAME = 'PARAMETRI' AND RDB$FIELD_NAME = 'PWDINVIO'").toString(),
            "STR_250");
  EXPECT_TRUE(campiTabella(db, "PARAMETRI").contains("FPA_PWD"));
  EXPECT_EQ(valore(db, "SELECT PWDINVIO FROM PARAMETRI WHERE CODDITTA = '000'").toString(), "$s1$abc");
  // Writing 250 characters to both fields proves the new length in use, beyond what the system
  // tables say.
  EXPECT_TRUE(eseguiSql(db, "UPDATE PARAMETRI SET PWDINVIO = ?, FPA_PWD = ?",
                        {QString(250, 'x'), QString(250, 'y')}));
  EXPECT_EQ(righeTracciati(), 1);
}

TEST_F(Adeguamento, ForzaRistrutturazioneEseguePassiSenzaRighe) {
  apriCorrente();
  // The archive is already at the program's version, so this marker alone is what makes the steps
  // run.
  creaMarker(FileForzaRistrutturazione);
  QStringList eseguiti;
  QList<Passo> passi = PassiAdeguamento();
  for (Passo& p : passi) {
    auto originale = p.esegui;
    // The name is copied because the wrapper runs after the loop, when the reference p no longer
    // exists.
    const QString nomePasso = p.nome;
    p.esegui = [&eseguiti, originale, nomePasso](TDMTracciati& t) {
      eseguiti << nomePasso;
      originale(t);
    };
  }
  tracciati->setPassi(passi);
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_TRUE(tracciati->UltimaEsecuzioneRiuscita()) << tracciati->StringListErrori.join('\n').toStdString();
  // Without the maintenance marker the two drop steps are left out.
  EXPECT_EQ(eseguiti.size(), 11);
  EXPECT_FALSE(eseguiti.contains("Processa_DROP_TABLE_MANUT"));
  EXPECT_EQ(eseguiti.first(), "CreaStoredProcedureIniziali");
  EXPECT_EQ(eseguiti.last(), "DoQueryDiAdeguamento");
  // The version did not change, so a forced run adds no row to the one already there.
  EXPECT_EQ(righeTracciati(), 1);
  EXPECT_EQ(tracciati->VersionePrecedente(), "5.64");
}

TEST_F(Adeguamento, IstruzioneFallitaScriveLogENonAvanzaVersione) {
  apriCorrente();
  // Raising the program's version above the archive's 5.64 starts the upgrade without a marker.
  tracciati->VERSIONE_ARCHIVI = "5.65";
  QList<Passo> passi = PassiAdeguamento();
  for (Passo& p : passi) {
    // Just this step's work is replaced by a statement that must fail, as its table does not
    // exist; the other steps do their real work.
    if (p.nome != "Processa_From_DOCD_TO_DOCT_TRIGGERS") continue;
    p.esegui = [](TDMTracciati& t) {
      t.EseguiIstruzioni({{{"CREATE OR ALTER TRIGGER DOCT_ROTTO FOR TABELLA_INESISTENTE",
                            "ACTIVE BEFORE INSERT POSITION 9", "AS", "BEGIN", "END"}}});
    };
  }
  tracciati->setPassi(passi);
  // The run took place, so this is true even though a statement failed; the next check gives the
  // outcome.
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_FALSE(tracciati->UltimaEsecuzioneRiuscita());
  // The version stays behind after a failure, and that is what makes the next start try again.
  EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
  EXPECT_EQ(righeTracciati(), 1);

  QFile log(tracciati->PercorsoLog());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << tracciati->PercorsoLog().toStdString();
  const QByteArray testo = log.readAll();
  // The whole log is compared byte by byte: a heading with both versions, then one line per
  // failure, each ended by CR LF. Of the five-line statement only the first line is shown,
  // followed in brackets by the engine's message with its lines joined by " - ".
  EXPECT_EQ(testo,
            "Errori in adeguamento archivi da: \"5.64\" -> \"5.65\"\r\n"
            "Errore: CREATE OR ALTER TRIGGER DOCT_ROTTO FOR TABELLA_INESISTENTE "
            "[unsuccessful metadata update - CREATE OR ALTER TRIGGER DOCT_ROTTO failed - "
            "Dynamic SQL Error - SQL error code = -204 - Table unknown - "
            "TABELLA_INESISTENTE]\r\n");

  // The next start repeats the run, which now succeeds and moves the version on.
  TDMTracciati seconda;
  // A new object has the standard steps, without the broken one set on the first, and stands for a
  // fresh start of the program on the same database.
  configura(seconda);
  seconda.VERSIONE_ARCHIVI = "5.65";
  EXPECT_TRUE(seconda.ControlloTracciati());
  EXPECT_TRUE(seconda.UltimaEsecuzioneRiuscita()) << seconda.StringListErrori.join('\n').toStdString();
  EXPECT_EQ(seconda.VersioneArchivio(), "5.65");
  // The new version is added as a second row beside 5.64, which is kept.
  EXPECT_EQ(righeTracciati(), 2);
}

// The database's own reason reaches the error list and the log, once per failure: the final
// check does not repeat what a refused statement already told.
TEST_F(Adeguamento, IstruzioneRifiutataRiportaIlMessaggioDelMotore) {
  apriCorrente();
  // Without the primary key two rows can share the code '22'; the forced run then tries to put the
  // key back, and the engine must refuse it.
  ASSERT_TRUE(EseguiControllato(db, "ALTER TABLE ALIVA DROP CONSTRAINT PK_ALIVA"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO ALIVA (CODICE, DESCALIQUOTA) VALUES ('22', 'Ordinaria')"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO ALIVA (CODICE, DESCALIQUOTA) VALUES ('22', 'Doppia')"));
  creaMarker(FileForzaRistrutturazione);
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_FALSE(tracciati->UltimaEsecuzioneRiuscita());
  const QStringList righe = tracciati->StringListErrori.filter("PK_ALIVA");
  // A second line naming the key would mean that the final check had reported the same failure
  // again.
  ASSERT_EQ(righe.size(), 1) << tracciati->StringListErrori.join('\n').toStdString();
  const QString riga = righe.first();
  // Only the start, one phrase and the closing bracket are checked, which leaves the rest of the
  // engine's wording open.
  EXPECT_TRUE(riga.startsWith(
      "Errore: ALTER TABLE \"ALIVA\" ADD CONSTRAINT \"PK_ALIVA\" PRIMARY KEY (\"CODICE\") ["))
      << riga.toStdString();
  EXPECT_TRUE(riga.contains("violation of PRIMARY or UNIQUE KEY constraint")) << riga.toStdString();
  EXPECT_TRUE(riga.endsWith(']')) << riga.toStdString();
  QFile log(tracciati->PercorsoLog());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains((riga + "\r\n").toUtf8()));
}

TEST_F(Adeguamento, TitoloDiversoToccaSoloTracciati) {
  apriVuoto();
  // Any title other than the main program's will do; the template is built with
  // TitoloProgrammaPrincipale for this reason.
  tracciati->TitoloApplicazione = "Molvrade";
  EXPECT_FALSE(tracciati->ControlloTracciati());
  // Exactly one user table may exist afterwards, the version table. COALESCE also counts relations
  // whose system flag is null.
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                .toInt(),
            1);
  EXPECT_EQ(campiTabella(db, "TRACCIATI"), (QStringList{"VER", "SYS", "ASC"}));
  // No version is recorded either, so the database still counts as not upgraded.
  EXPECT_EQ(righeTracciati(), 0);
}

TEST_F(Adeguamento, DebugRicreatoVuotoAdOgniEsecuzione) {
  apriCorrente();
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO DEBUG (OPERAZIONE) VALUES ('traccia')"));
  ASSERT_EQ(valore(db, "SELECT COUNT(*) FROM DEBUG").toInt(), 1);
  creaMarker(FileForzaRistrutturazione);
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_TRUE(tracciati->UltimaEsecuzioneRiuscita()) << tracciati->StringListErrori.join('\n').toStdString();
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM DEBUG").toInt(), 0);
  // The generator is kept, so keys go on after the old ones.
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO DEBUG (OPERAZIONE) VALUES ('dopo')"));
  // The first row took key 1, so 2 or more shows that the generator went on; had it been recreated
  // with the table, the new row would have key 1 again.
  EXPECT_GE(valore(db, "SELECT MAX(CHIAVE) FROM DEBUG").toInt(), 2);
}

TEST_F(Adeguamento, CampoMancanteAggiuntoInCoda) {
  apriCorrente();
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO ALIVA (CODICE, DESCALIQUOTA) VALUES ('22', 'Ordinaria')"));
  // Structure changes through the upgrade's own runner: the driver would hide a failed commit.
  ASSERT_TRUE(EseguiControllato(db, "ALTER TABLE ALIVA DROP BOLLOVIRTUALE"));
  // The list is taken after the drop, so it is the order that the upgrade must leave untouched.
  const QStringList prima = campiTabella(db, "ALIVA");
  creaMarker(FileForzaRistrutturazione);
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_TRUE(tracciati->UltimaEsecuzioneRiuscita()) << tracciati->StringListErrori.join('\n').toStdString();
  const QStringList dopo = campiTabella(db, "ALIVA");
  // The old fields keep their places and the restored one comes last, whatever position it had
  // before.
  EXPECT_EQ(dopo.mid(0, prima.size()), prima);
  EXPECT_EQ(dopo.size(), prima.size() + 1);
  EXPECT_EQ(dopo.last(), "BOLLOVIRTUALE");
  // The existing row holds null; a new row takes the domain's default.
  EXPECT_TRUE(valore(db, "SELECT BOLLOVIRTUALE FROM ALIVA WHERE CODICE = '22'").isNull());
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO ALIVA (CODICE) VALUES ('10')"));
  EXPECT_EQ(valore(db, "SELECT BOLLOVIRTUALE FROM ALIVA WHERE CODICE = '10'").toDouble(), 0.0);
  EXPECT_FALSE(valore(db, "SELECT BOLLOVIRTUALE FROM ALIVA WHERE CODICE = '10'").isNull());
}

TEST_F(Adeguamento, ChiusuraImpostaDataObbligatoria) {
  apriCorrente();
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO TIPODOCEM (CODICE, FLAG_SYS, DATAOBBLIGATORIA) VALUES ('B1', 'BUO', NULL)"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO TIPODOCEM (CODICE, FLAG_SYS, DATAOBBLIGATORIA) VALUES ('F1', 'FAT', NULL)"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO TIPODOCEM (CODICE, FLAG_SYS, DATAOBBLIGATORIA) VALUES ('F2', 'BUO', 'N')"));
  // The closing queries are called directly, without a full run. A null becomes 'S' for the BUO
  // type B1 and 'N' for the FAT type F1, while F2 keeps the 'N' it already had although it is BUO.
  tracciati->DoQueryDiAdeguamento();
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty());
  EXPECT_EQ(valore(db, "SELECT DATAOBBLIGATORIA FROM TIPODOCEM WHERE CODICE = 'B1'").toString().trimmed(), "S");
  EXPECT_EQ(valore(db, "SELECT DATAOBBLIGATORIA FROM TIPODOCEM WHERE CODICE = 'F1'").toString().trimmed(), "N");
  EXPECT_EQ(valore(db, "SELECT DATAOBBLIGATORIA FROM TIPODOCEM WHERE CODICE = 'F2'").toString().trimmed(), "N");
}

// The maintenance rebuild wipes plants, contracts and visits: never without a confirmation
// (here: the explicit option) and a backup.
struct CasoRicrea {
  const char* nome;
  // Stands for the confirmation; without it the rebuild is skipped, even when the backup would
  // work.
  bool consenti;
  int backup;  // -1 the real one (gbak), 0 failing, 1 working
  bool ricreate;
};
void PrintTo(const CasoRicrea& c, std::ostream* os) { *os << c.nome; }

class RicreaManutenzioni : public DatabaseSchema, public ::testing::WithParamInterface<CasoRicrea> {};

// Fills two tables that the rebuild wipes and two that it must leave alone, requests the rebuild
// with the marker, then checks which rows are left and whether the run counts as done.
TEST_P(RicreaManutenzioni, SoloConConsensoECopia) {
  const CasoRicrea& c = GetParam();
  apriCorrente();
  // The 0 is replaced by a generated key, so this first plant gets 1; the check on MAX(ID) further
  // down relies on it.
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO IMPIANTI (ID) VALUES (0)"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO CONTRATTI (PROGRESSIVO) VALUES (0)"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO RISORSE (ID) VALUES (0)"));
  ASSERT_TRUE(eseguiSql(db, "INSERT INTO TABCONVERSIONI (ID) VALUES (0)"));
  // A procedure whose name merely contains a maintenance table's name stays.
  ASSERT_TRUE(eseguiSql(db, "CREATE OR ALTER PROCEDURE CONTA_SCADMANUT_APERTE RETURNS (N INTEGER) "
                            "AS BEGIN N = 1; SUSPEND; END"));
  creaMarker(FileRicreaManutenzioni);
  // With a newer program version the run has a version to move to, so a failed backup can be seen
  // holding the archive at 5.64.
  tracciati->VERSIONE_ARCHIVI = "5.65";
  tracciati->ConsentiRicreaManutenzioni = c.consenti;
  int copie = 0;
  if (c.backup >= 0)
    tracciati->CopiaDiSicurezza = [&copie, &c](QString& errore) {
      ++copie;
      if (c.backup == 0) errore = "disco pieno";
      return c.backup == 1;
    };
  // The run takes place in all the cases, because refusing the rebuild does not stop the rest of
  // the upgrade.
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_EQ(tracciati->RicreaManutenzioni(), c.ricreate);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM IMPIANTI").toInt(), c.ricreate ? 0 : 1);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM CONTRATTI").toInt(), c.ricreate ? 0 : 1);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RISORSE").toInt(), 1);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM TABCONVERSIONI").toInt(), 1);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                       "'CONTA_SCADMANUT_APERTE'").toInt(), 1);
  // The backup is made once, and only after consent: without it the count stays 0 although the
  // callback would have worked.
  EXPECT_EQ(copie, c.consenti && c.backup >= 0 ? 1 : 0);
  if (c.backup < 0) {
    // The real copy is written to the test's folder under the database's base name followed by a
    // dash.
    const QStringList copieGbak = QDir(dir.path()).entryList({"OVRK-*.gbak"}, QDir::Files);
    EXPECT_EQ(copieGbak.size(), 1) << tracciati->StringListErrori.join('\n').toStdString();
  }
  if (c.ricreate) {
    EXPECT_TRUE(tracciati->UltimaEsecuzioneRiuscita()) << tracciati->StringListErrori.join('\n').toStdString();
    // Recreated with their key machinery: a new plant gets a key after the old ones.
    ASSERT_TRUE(eseguiSql(db, "INSERT INTO IMPIANTI (ID) VALUES (0)"));
    EXPECT_GE(valore(db, "SELECT MAX(ID) FROM IMPIANTI").toInt(), 2);
  }
  // A failed backup stops the rebuild and keeps the run from counting as done.
  if (c.consenti && c.backup == 0) {
    // Missing consent is not checked here, since only the failed backup is expected to fail the
    // run.
    EXPECT_FALSE(tracciati->UltimaEsecuzioneRiuscita());
    EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
  }
}

// Each refusal has a single cause: SenzaConsenso has a working backup, and CopiaFallita has the
// consent.
INSTANTIATE_TEST_SUITE_P(
    Casi, RicreaManutenzioni,
    ::testing::Values(CasoRicrea{"SenzaConsenso", false, 1, false},
                      CasoRicrea{"CopiaGbak", true, -1, true},
                      CasoRicrea{"CopiaFallita", true, 0, false},
                      CasoRicrea{"ConsensoECopia", true, 1, true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Adeguamento, ArchivioImportazioneDocumenti) {
  apriVuoto();
  // The document import archive has its own check, with the same meaning of the result: true when
  // it had work to do, false on the second call, which must not add another version row.
  EXPECT_TRUE(tracciati->ControlloTracciatiIMPODOC());
  EXPECT_EQ(campiTabella(db, "AUTORIZZAZIONI"),
            (QStringList{"GROSSISTA", "CARTELLA", "TESTA", "DETTAGLIO", "LISTINO", "CODIFICA",
                         "KEYGEST", "ICONA", "VOCEMENU"}));
  EXPECT_EQ(campiTabella(db, "DOCIMPORTATI"),
            (QStringList{"GROSSISTA", "CHIAVE", "DATA", "DESTINAZIONE", "DATASDI"}));
  EXPECT_EQ(righeTracciati(), 1);
  EXPECT_FALSE(tracciati->ControlloTracciatiIMPODOC());
  EXPECT_EQ(righeTracciati(), 1);
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty());
}

TEST_F(Adeguamento, AdeguaIndiceCreaSoloQuandoManca) {
  apriCorrente();
  // An empty index name is derived from table and field, here CANTIERI_STATO.
  tracciati->AdeguaIndice("CANTIERI", "STATO", "");
  tracciati->AdeguaIndice("CANTIERI_DOCS", "CODICECOMPLETO2_CD", "CDCC2");
  // A comma-separated list makes one index over several fields; the space after the comma is
  // accepted, and the two segments are counted below.
  tracciati->AdeguaIndice("DOCD", "RIFTESTA, ARTICOLO", "DOCD_RIF_ART");
  tracciati->AdeguaIndice("CANTIERI", "STATO", "");  // second call: nothing to do
  const QString conta = "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?";
  EXPECT_EQ(valore(db, conta, {"CANTIERI_STATO"}).toInt(), 1);
  EXPECT_EQ(valore(db, conta, {"CDCC2"}).toInt(), 1);
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = "
                       "'DOCD_RIF_ART'").toInt(), 2);
  // Text that is not a name never reaches the statement.
  tracciati->AdeguaIndice("CANTIERI", "STATO); DROP TABLE CANTIERI; --", "X");
  EXPECT_EQ(valore(db, conta, {"X"}).toInt(), 0);
  // If the table were gone, the 0 would still match, because valore returns an invalid value that
  // converts to 0; it is the failure recorded by valore that would make the test fail.
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM CANTIERI").toInt(), 0);
}

}  // namespace
}  // namespace orv::test
