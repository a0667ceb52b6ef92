// Customers' and suppliers' ledger accounts on a real main database and a real accounting
// database reached through the accounting bridge's stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include "core/bindings/RuoliConti.h"
#include "platform/PontiAbi.h"
#include "platform/dataset/MemTable.h"
#include "tests/bridges/SupportoPonti.h"

namespace orv::test {
namespace {

// Picks `csp` in the bridge's modal list of accounts as soon as it shows (empty: cancels).
void ScegliNelPianoDeiConti(const QString& csp) {
  // To be called before the action that opens the dialog: that call blocks in its own event loop,
  // and the timer fires inside it. The application is the parent, so the timer survives the return
  // of this function.
  auto* timer = new QTimer(qApp);
  auto tentativi = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, csp, tentativi] {
    auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // At one attempt every 10 ms, the 500th gives up after about five seconds, and the timer does
    // not stay behind to answer the dialog of a later test.
    if (!dialogo && ++*tentativi < 500) return;
    // Deferred because this code runs inside the timer's own signal, where deleting the sender
    // directly is not allowed.
    timer->deleteLater();
    if (!dialogo) return;
    // Rows are matched by the account code kept in the item's data, not by the visible text. If
    // none matches, the dialog is still accepted with whatever row was current.
    if (auto* lista = dialogo->findChild<QListWidget*>(QStringLiteral("ListaConti")))
      for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->data(Qt::UserRole).toString() == csp) lista->setCurrentRow(i);
    csp.isEmpty() ? dialogo->reject() : dialogo->accept();
  });
  timer->start(10);
}

class ContiClientiFornitori : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella.collegaBridge(dllkq::NomeLibreria);
    cartella.creaContabilita();
    QList<std::tuple<QString, QString, QString>> ruoli;
    // Every role gets a filler account, because a role without one makes the code stop and ask the
    // user, as the test on the missing account shows.
    for (const RuoliConti::Ruolo& r : RuoliConti::Ruoli())
      ruoli << std::tuple{QStringLiteral("Conti"), QString::fromLatin1(r.elemento),
                          QStringLiteral("9999-0001")};
    // Customers and suppliers come after the filler, with accounts of their own, so that the tests
    // can tell 0401 from 0501.
    ruoli << std::tuple{QStringLiteral("Conti"), QStringLiteral("Crediti_Clienti"),
                        QStringLiteral("0401-0001")};
    ruoli << std::tuple{QStringLiteral("Conti"), QStringLiteral("Debiti_Fornitori"),
                        QStringLiteral("0501-0001")};
    cartella.impostaContabilita(ruoli);
    nome = "archivio_" + QUuid::createUuid().toString(QUuid::Id128);
    db = ArchivioConTabelle(cartella.file("OVRK.FDB"), {"SOGGETTI", "ALIVA"}, nome);
    dm = NuovoDM(cartella, interazione);
    dm->Connessione.setDatabaseName(cartella.file("OVRK.FDB"));
    dm->Connessione.setUserName("SYSDBA");
    dm->Connessione.setPassword("masterkey");
    dm->Connessione.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    ASSERT_TRUE(dm->Connessione.open());
    // The dataset has the SOGGETTI columns that the tests fill. PROGRESSIVO is a 64-bit integer,
    // the others are text, and the fields must be defined before Open.
    for (const char* c : {"PROGRESSIVO", "TIPOSOGG", "RAGSOC", "PIVA", "CFISC", "INDIRIZZO", "CAP",
                          "CITTA", "PROV", "NAZIONE", "PARTITARIO"})
      clifor.AggiungiCampo(
          QString::fromLatin1(c),
          QLatin1String(c) == QLatin1String("PROGRESSIVO") ? TipoDato::Intero64 : TipoDato::Testo,
          100);
    ASSERT_TRUE(clifor.Open());
  }
  void TearDown() override {
    if (dm) dm->Logato = true;
    // The module goes before the test's own connection is removed, so that its connection to the
    // same file is gone too.
    dm.reset();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome);
  }
  // The subject in SOGGETTI and as the current row of CLIFOR.
  void soggetto(qint64 progressivo, const QString& tipo, const QString& piva, const QString& cf,
                const QString& partitario = QString(),
                const QString& nazione = QStringLiteral("IT")) {
    // The same values go into the table and into the dataset, since an assignment has to update
    // both and the tests read both. The name has an ampersand and an accented letter to exercise
    // the cleaning of the description.
    Esegui(db,
           "INSERT INTO SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, PIVA, CFISC, INDIRIZZO, CAP, "
           "CITTA, PROV, NAZIONE, PARTITARIO) VALUES (?, ?, ?, ?, ?, 'Via Roma 1', '20100', "
           "'Milano', 'MI', ?, ?)",
           {progressivo, tipo, QStringLiteral("Rossi & Figli S.r.l. è"), piva, cf, nazione,
            partitario});
    // Append makes the new row the current one, which is the row the module works on.
    ASSERT_TRUE(clifor.Append());
    clifor.SetValue("PROGRESSIVO", progressivo);
    clifor.SetValue("TIPOSOGG", tipo);
    clifor.SetValue("RAGSOC", QStringLiteral("Rossi & Figli S.r.l. è"));
    clifor.SetValue("PIVA", piva);
    clifor.SetValue("CFISC", cf);
    clifor.SetValue("INDIRIZZO", QStringLiteral("Via Roma 1"));
    clifor.SetValue("CAP", QStringLiteral("20100"));
    clifor.SetValue("CITTA", QStringLiteral("Milano"));
    clifor.SetValue("PROV", QStringLiteral("MI"));
    clifor.SetValue("NAZIONE", nazione);
    clifor.SetValue("PARTITARIO", partitario);
    ASSERT_TRUE(clifor.Post());
  }
  void conto(const QString& conto, const QString& sotto, const QString& partitario,
             const QString& piva = QString(), const QString& paese = QString()) {
    // An empty partitario is stored as NULL, which gives an account of two levels such as
    // 0401-0002.
    Esegui(cartella.contabilita(),
           "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR, PARTITAIVA, IDPAESE) VALUES (?, "
           "?, ?, "
           "'Conto', ?, ?)",
           {conto, sotto, partitario.isEmpty() ? QVariant() : QVariant(partitario), piva, paese});
  }
  // Returns the account assigned, or an empty string when there is none; the reasons are added to
  // messaggi.
  QString mastrino(QStringList& messaggi) {
    QString newcsp;
    dm->DoMastrinoCliFor(&messaggi, clifor, newcsp, true, true);
    return newcsp;
  }

  CartellaProgramma cartella;
  InterazioneRegistrata interazione;
  std::unique_ptr<TDM_RK> dm;
  QString nome;
  QSqlDatabase db;
  MemTable clifor;
};

TEST_F(ContiClientiFornitori, UnAgenteVieneRifiutatoSenzaChiamareIlPonte) {
  soggetto(7, "A", "01234567890", "");
  QStringList messaggi;
  EXPECT_TRUE(mastrino(messaggi).isEmpty());
  EXPECT_EQ(messaggi,
            QStringList{"ERR: E' possibile impostare un mastrino esclusivamente su CLIENTI o "
                        "FORNITORI - ID: 7"});
  // The refusal comes before any work: the bridge's log is empty.
  EXPECT_TRUE(cartella.registro("DLL_KQ").isEmpty());
  // The same row becomes a customer with neither VAT number nor tax code, to reach the next check.
  // This method tells the user in a message, whereas the other one fills the list.
  clifor.Edit();
  clifor.SetValue("TIPOSOGG", QStringLiteral("C"));
  clifor.SetValue("PIVA", QString());
  clifor.Post();
  dm->SelezionaMastrinoCLIFOR(clifor, false, false);
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi[0].testo,
            QStringLiteral("E' possibile impostare un mastrino esclusivamente se sono impostati "
                           "PARTITA IVA e/o CODICE FISCALE."));
  EXPECT_EQ(interazione.messaggi[0].tipo, TMInformazione);
}

struct CasoNumero {
  qint64 progressivo;
  const char* atteso;
};

// Reuses the whole fixture and adds the parameter, so the plain tests of the base class are not
// repeated for each number.
class CandidatoDalNumero : public ContiClientiFornitori,
                           public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(CandidatoDalNumero, CreaIlContoESalvaIlPartitario) {
  soggetto(GetParam().progressivo, "C", "01234567890", "RSSMRA80A01F205X");
  QStringList messaggi;
  // The number is padded to four digits, so 123 gives 0123, but a longer one such as 54321 is kept
  // whole and not cut.
  EXPECT_EQ(mastrino(messaggi), QString::fromLatin1(GetParam().atteso))
      << messaggi.join('\n').toStdString();
  const QSqlDatabase c = cartella.contabilita();
  // The name goes over in upper case without the ampersand and the accented letter. The two spaces
  // in the middle are those that stood on either side of the ampersand.
  EXPECT_EQ(Valore(c, "SELECT TRIM(DESCR) FROM PDC WHERE CSP = ?", {GetParam().atteso}).toString(),
            QStringLiteral("ROSSI  FIGLI S.R.L."));
  EXPECT_EQ(
      Valore(c, "SELECT TRIM(SEDE_COMUNE) FROM PDC WHERE CSP = ?", {GetParam().atteso}).toString(),
      QStringLiteral("Milano"));
  EXPECT_EQ(
      Valore(db, "SELECT PARTITARIO FROM SOGGETTI WHERE PROGRESSIVO = ?", {GetParam().progressivo})
          .toString(),
      QString::fromLatin1(GetParam().atteso));
  // Moves back to the first row, the one added by the test, before reading the value from the
  // dataset as well.
  clifor.First();
  EXPECT_EQ(clifor.Value("PARTITARIO").toString(), QString::fromLatin1(GetParam().atteso));
}

INSTANTIATE_TEST_SUITE_P(Casi, CandidatoDalNumero,
                         ::testing::Values(CasoNumero{123, "0401-0001-0123"},
                                           CasoNumero{54321, "0401-0001-54321"}));

TEST_F(ContiClientiFornitori, SeIlNumeroEOccupatoProvaPartitaIvaPoiCodiceFiscale) {
  soggetto(123, "C", "01234567890", "RSSMRA80A01F205X");
  // The candidates are tried in order: the number 0123, then the first ten characters of the VAT
  // number, 0123456789, then the first ten of the tax code, RSSMRA80A0. With the first two taken,
  // the third is used.
  conto("0401", "0001", "0123");
  conto("0401", "0001", "0123456789");
  QStringList messaggi;
  EXPECT_EQ(mastrino(messaggi), QStringLiteral("0401-0001-RSSMRA80A0"));
}

TEST_F(ContiClientiFornitori, ConTuttiECandidatiOccupatiNessunPartitario) {
  soggetto(123, "C", "01234567890", "RSSMRA80A01F205X");
  for (const char* p : {"0123", "0123456789", "RSSMRA80A0"})
    conto("0401", "0001", QString::fromLatin1(p));
  QStringList messaggi;
  EXPECT_TRUE(mastrino(messaggi).isEmpty());
  EXPECT_EQ(messaggi, QStringList{"ERR: Impossibile assegnare partitario - ID: 123"});
  // With no free candidate the bridge is not asked to create anything, so no existing account is
  // overwritten.
  EXPECT_TRUE(cartella.registro("DLL_KQ CreaMastrinoEsteso").isEmpty());
}

TEST_F(ContiClientiFornitori, UnaPartitaIvaErrataNonSostituisceQuellaDelConto) {
  // The subject already has an account, but its VAT number is malformed and its tax code is empty.
  soggetto(5, "C", "123", "", "0401-0001-0005");
  conto("0401", "0001", "0005", "01234567890");
  QStringList messaggi;
  EXPECT_TRUE(mastrino(messaggi).isEmpty());
  // "123" is treated like a missing number, hence the text about both being null. The subject
  // keeps the account it had.
  EXPECT_EQ(messaggi, QStringList{"5: PART. IVA e COD. FISCALE sono entrambi nulli"});
  EXPECT_EQ(Valore(db, "SELECT PARTITARIO FROM SOGGETTI WHERE PROGRESSIVO = 5").toString(),
            QStringLiteral("0401-0001-0005"));
}

TEST_F(ContiClientiFornitori, IlPaeseDelContoRestaQuandoCE) {
  soggetto(8, "F", "01234567890", "", "0501-0001-0008", QStringLiteral("IT"));
  conto("0501", "0001", "0008", "01234567890", "DE");
  QStringList messaggi;
  EXPECT_EQ(mastrino(messaggi), QStringLiteral("0501-0001-0008"));
  const QStringList crea = cartella.registro("DLL_KQ CreaMastrinoEsteso");
  ASSERT_EQ(crea.size(), 1);
  // The country sent is the account's DE, not the subject's IT: a country already on the account
  // wins. It sits between the province and the address in the call.
  EXPECT_TRUE(crea[0].contains(QStringLiteral("\"MI\",\"DE\",\"Via Roma 1\"")))
      << crea[0].toStdString();
  EXPECT_EQ(
      Valore(cartella.contabilita(), "SELECT TRIM(IDPAESE) FROM PDC WHERE CSP = '0501-0001-0008'")
          .toString(),
      QStringLiteral("DE"));
}

TEST_F(ContiClientiFornitori, LaSceltaDiUnContoDiUnAltroMastroVieneRifiutata) {
  soggetto(3, "C", "01234567890", "");
  conto("0401", "0001", "0007");
  // This code contains 0401-0001, but not at its start. It catches a check that looks for the
  // parent account anywhere in the text instead of at the beginning.
  conto("5401", "0401", "0001");
  ScegliNelPianoDeiConti(QStringLiteral("5401-0401-0001"));
  EXPECT_TRUE(dm->SelezionaMastrinoCLIFOR(clifor, true, true).isEmpty());
  ASSERT_FALSE(interazione.messaggi.isEmpty());
  EXPECT_EQ(
      interazione.messaggi.last().testo,
      QStringLiteral("Non è stato selezionato un mastro di livello 0401-0001-xxxx.\rImpossibile "
                     "proseguire."));
  // Each helper call answers one dialog, so it is repeated before the second selection.
  ScegliNelPianoDeiConti(QStringLiteral("0401-0001-0007"));
  EXPECT_EQ(dm->SelezionaMastrinoCLIFOR(clifor, true, true), QStringLiteral("0401-0001-0007"));
  EXPECT_EQ(clifor.Value("PARTITARIO").toString(), QStringLiteral("0401-0001-0007"));
  EXPECT_EQ(Valore(db, "SELECT PARTITARIO FROM SOGGETTI WHERE PROGRESSIVO = 3").toString(),
            QStringLiteral("0401-0001-0007"));
}

TEST_F(ContiClientiFornitori, IlMastroMancanteSiSceglieESiMemorizza) {
  // Blanks the customers' account set by the fixture, which makes the code ask for one.
  cartella.impostaContabilita(
      {{QStringLiteral("Conti"), QStringLiteral("Crediti_Clienti"), QString()}});
  conto("0401", "0002", QString());
  soggetto(9, "C", "01234567890", "");
  // The Yes must be queued before the call; the list of accounts opens after it and is answered by
  // the timer.
  interazione.risposte = {PrimoPulsante};
  ScegliNelPianoDeiConti(QStringLiteral("0401-0002"));
  QStringList messaggi;
  // The chosen parent is used at once: 0401-0002 with number 9 padded to 0009.
  EXPECT_EQ(mastrino(messaggi), QStringLiteral("0401-0002-0009"))
      << messaggi.join('\n').toStdString();
  ASSERT_FALSE(interazione.messaggi.isEmpty());
  EXPECT_EQ(interazione.messaggi[0].testo,
            QStringLiteral(
                "Configurazione conti NON impostata.\rSelezionare adesso un mastro (di livello "
                "xxxx-xxxx) per: CREDITI V/CLIENTI?"));
  // The choice is also written to the accounting settings through the bridge, so it is not lost
  // with this call.
  EXPECT_TRUE(cartella.registro("DLL_KQ").contains(
      "DLL_KQ IniWriteString [\"Conti\",\"Crediti_Clienti\",\"0401-0002\"]"));
}

TEST_F(ContiClientiFornitori, ContoECausaleLetti) {
  conto("0401", "0001", "0007");
  EXPECT_EQ(dm->GetMastrino(QStringLiteral("0401-0001-0007"), QStringLiteral("DESCR")),
            QStringLiteral("Conto"));
  EXPECT_TRUE(dm->GetMastrino(QStringLiteral("0401-0001-9999"), QStringLiteral("DESCR")).isEmpty());
  // The quotes have to be taken as part of the code. Pasted into the SQL text, they would make the
  // condition true and return the description of an account.
  EXPECT_TRUE(dm->GetMastrino(QStringLiteral("x' OR '1'='1"), QStringLiteral("DESCR")).isEmpty());
  // An update-or-insert, so the test works whether or not reason 77 is already in the accounting
  // database.
  Esegui(cartella.contabilita(),
         "UPDATE OR INSERT INTO TUTTECAUSALI (CAUSALE, DESCR) VALUES (77, 'Prova') "
         "MATCHING (CAUSALE)");
  EXPECT_TRUE(dm->GetRecordTUTTECAUSALI(77));
  EXPECT_FALSE(dm->GetRecordTUTTECAUSALI(999));
}

TEST_F(ContiClientiFornitori, AliquoteInviateTranneLeCancellate) {
  Esegui(
      db,
      "INSERT INTO ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, DEDUCIBILITA, ACCORPA, NATURA, "
      "ESIGIBILITA, CANCELLATO) VALUES ('22', 'Aliquota ordinaria ventidue per cento del valore', "
      "22, 100, 'N', '', 'I', 'N')");
  // CANCELLATO is NULL here and this rate must still be sent. A plain SQL comparison with 'S'
  // would lose it, because comparing with NULL is never true.
  Esegui(db,
         "INSERT INTO ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, DEDUCIBILITA, ACCORPA, NATURA, "
         "ESIGIBILITA, CANCELLATO) VALUES ('N4', 'Esente', 0, 40, 'S', 'N4', 'I', NULL)");
  Esegui(db,
         "INSERT INTO ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, CANCELLATO) VALUES ('X', 'Vecchia', "
         "4, 'S')");
  dm->AlIVA2Ludrafin();
  // The description is cut to 40 characters and its short form to 10, so the first rate ends in
  // "de" and "Aliquota o". The number after the rate is what is left of DEDUCIBILITA up to 100:
  // 100 gives 0 and 40 gives 60. The rate marked 'S' as cancelled is absent.
  EXPECT_EQ(
      cartella.registro("DLL_KQ RigaIva"),
      (QStringList{
          "DLL_KQ RigaIva [\"22\",\"Aliquota ordinaria ventidue per cento de\",\"Aliquota o\","
          "22,0,\"N\",\"N\",\"\",\"I\"]",
          "DLL_KQ RigaIva [\"N4\",\"Esente\",\"Esente\",0,60,\"S\",\"S\",\"N4\",\"I\"]"}));
  // The log shows the calls; this shows that the rows really reached the accounting database.
  EXPECT_EQ(
      Valore(cartella.contabilita(), "SELECT COUNT(*) FROM IVA WHERE CODICEIVA IN ('22', 'N4')")
          .toInt(),
      2);
}

}  // namespace
}  // namespace orv::test
