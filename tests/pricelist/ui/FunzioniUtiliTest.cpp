// The library's utility routines and progress window, one row per edge case: rounding and price
// figures, splitting, the connection from CFGDB.txt, the exports, the task message and the
// progress window (driven on the offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include "core/ui/MostraMessaggio.h"
#include "platform/CanaleProgramma.h"
#include "platform/IniFile.h"
#include "platform/dataset/MemTable.h"
#include "pricelist/data/UFunzioniUtili.h"
#include "pricelist/ui/TWChiediRoba.h"
#include "pricelist/ui/UFunzioniUtiliFinestre.h"
#include "pricelist/ui/UGauge.h"
#include "tests/support/TestSupport.h"
#include "tests/support/CasiCalcolati.h"

namespace {

using orv::test::CasoTesto;

// Fifteen significant digits hide the tail of a binary fraction, so 33.33 comes back as the short
// text the table below holds.
QString numero(double v) { return QString::number(v, 'g', 15); }

// The rows fix what each mode means: "v" goes to the nearest with halves away from zero (2.5 to 3,
// -2.5 to -3), "e" goes up towards plus infinity (2.1 to 3, -2.9 to -2) and "d" goes down towards
// minus infinity (2.9 to 2, -2.1 to -3). A mode the routine does not know, such as a capital "V",
// leaves 2.4 as it is.
QString round(double v, int decimali, const char* modo) {
  // The routine rounds its first argument in place, so v has to be this helper's own copy and is
  // read again afterwards.
  orv::RoundMioListini(v, decimali, QString::fromLatin1(modo));
  return numero(v);
}

// ConnettiDB on an empty database of the folder, CFGDB.txt rewritten by `prepara`: whether it
// opened, and the file it opened relative to the folder.
QString connetti(const std::function<void(orv::IniFile&)>& prepara,
                 const QString& vecchio = QString(), const QString& nuovo = QString()) {
  // The folder is deleted when the function returns, so the connection inside it must be closed
  // and removed before then.
  QTemporaryDir cartella;
  const QString cfg = cartella.filePath("CFGDB.txt");
  orv::IniFile ini(cfg);
  ini.impostaValore("Generale", "Protocol", "Local");
  ini.impostaValore("Listini", "Database", orv::test::creaDatabaseVuoto(cartella.path(), "Pexoral.FDB"));
  // The defaults are written first so that `prepara` can override or remove them; saving comes
  // after it because ConnettiDB gets only the path of the file, not this object.
  prepara(ini);
  ini.salva();
  // A fresh connection name for each call matters because addDatabase with a name already in use
  // replaces the existing connection.
  const QString nome = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString esito;
  {
    // The handle lives in a block of its own: removeDatabase must not run while a QSqlDatabase for
    // that connection still exists, or Qt warns and leaves queries on it unusable.
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", nome);
    const bool ok = orv::ConnettiDB(db, cfg, "Listini", vecchio, nuovo, true, cartella.path());
    // The bool prints as 1 or 0. A failed connection leaves the path empty, which is why the row
    // for a missing protocol expects "0 " with the trailing space; a successful one gives for
    // example "1 Pexoral.FDB", free of the random folder name.
    esito = QStringLiteral("%1 %2").arg(ok).arg(
        ok ? QDir(cartella.path()).relativeFilePath(db.databaseName()) : QString());
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
  return esito;
}

// A memory table with one text and one real column, one row.
std::unique_ptr<orv::MemTable> tabellaDescrizionePrezzo(const QString& descrizione, double prezzo) {
  auto t = std::make_unique<orv::MemTable>();
  // Columns are declared before Open, and the values go in between Append and Post; queryLocale
  // repeats the second half of this order to add its own row.
  t->AggiungiCampo("DESCRIZIONE", orv::TipoDato::Testo, 20);
  t->AggiungiCampo("PREZZO", orv::TipoDato::Reale);
  t->Open();
  t->Append();
  t->SetValue("DESCRIZIONE", descrizione);
  t->SetValue("PREZZO", prezzo);
  t->Post();
  return t;
}

// MemTableToXLS with the desktop moved to a folder of the test: where the file went, relative
// to that desktop, and what was said.
QString esportaSulDesktop(const QString& cartellaData) {
  QTemporaryDir casa;
  // Both variables belong to the whole process, so they are saved here and put back before
  // returning; otherwise later tests would see a home folder that no longer exists.
  const QByteArray primaCasa = qgetenv("HOME");
  const QByteArray primoXdg = qgetenv("XDG_DESKTOP_DIR");
  qputenv("HOME", QFile::encodeName(casa.path()));
  qunsetenv("XDG_DESKTOP_DIR");
  auto t = tabellaDescrizionePrezzo("Vite", 1.5);
  orv::InterazioneRegistrata interazione;
  // A modifiable copy is needed because the export writes back the folder it really used. Given ""
  // or a folder that does not exist, the rows expect it to come back as the desktop.
  QString cartella = cartellaData;
  const bool ok = orv::MemTableToXLS(*t, cartella, false, QString(), &interazione);
  const QString desktop = QDir(casa.path()).filePath("Desktop");
  const QString file = QDir(cartella).filePath("ESPORTATO.XLSX");
  QString r = QStringLiteral("%1 %2 %3 %4")
                  .arg(ok)
                  .arg(QDir(desktop).relativeFilePath(cartella))
                  .arg(QFile::exists(file))
                  .arg(interazione.testi().join('|').replace(file, "<file>"));
  qputenv("HOME", primaCasa);
  if (!primoXdg.isEmpty()) qputenv("XDG_DESKTOP_DIR", primoXdg);
  return r;
}

// A folder where the file cannot be written (a folder of the same name is in the way).
QString esportaSenzaRiuscire() {
  QTemporaryDir dir;
  // A directory in the file's place makes the save fail whatever the user's rights, whereas a
  // read-only folder would not stop a test run as root.
  QDir(dir.path()).mkdir("ESPORTATO.XLSX");
  auto t = tabellaDescrizionePrezzo("Vite", 1.5);
  orv::InterazioneRegistrata interazione;
  QString cartella = dir.path();
  const bool ok = orv::MemTableToXLS(*t, cartella, true, QString(), &interazione);
  // The last figure counts the files shown to the user; the row expects 0, so a failed export must
  // report the failure and show nothing.
  return QStringLiteral("%1 %2 %3").arg(ok).arg(interazione.testi().join('|')).arg(interazione.fileMostrati.size());
}

// The result holds the whole file on one line. For the text Vite "M6" the row expects the
// qualifier around text only, the inner quotes doubled, the price as 1,50000 with a decimal comma,
// and a separator after the last column too.
QString esportaTesto(const QString& descrizione) {
  QTemporaryDir dir;
  const QString file = dir.filePath("lista.csv");
  auto t = tabellaDescrizionePrezzo(descrizione, 1.5);
  if (!orv::EsportaDataSetTesto(*t, file, "CSV", ";", "\"", false)) return "fallito";
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  // Turning each CRLF into "|" keeps the line ends visible in the comparison, including the one
  // that closes the last row.
  return QString::fromLatin1(f.readAll()).replace("\r\n", "|");
}

// Presses the caption's button of the task message once it shows.
QString premi(const QString& pulsanti, const QString& caption) {
  // The timer is queued before the dialog opens because MessaggioTaskDialog returns only with an
  // answer; the click therefore has to come from the events handled while it waits. The caption is
  // captured by value, and a caption that matches no button clicks nothing.
  QTimer::singleShot(0, [caption] {
    if (orv::TWMessaggio* m = orv::MessaggioAperto())
      for (QPushButton* b : m->pulsanti())
        if (b->text() == caption) b->click();
  });
  // The answer is 100 plus the button's position in the semicolon list: with "Sì;No" the first
  // gives 100 and the second 101.
  return QString::number(orv::MessaggioTaskDialog("Confermi?", 3, pulsanti, "Scelta"));
}

// Joining with "|" makes empty tokens visible. " a ;; b ;" gives "a||b": tokens are trimmed, the
// empty one in the middle is kept, and the closing delimiter adds no further token. A leading
// delimiter does count, so ";a" gives "|a".
QString dividi(const QString& testo) {
  QStringList l;
  orv::EstraiStringaCharToStringList(testo, ';', l);
  return l.join('|');
}

// The window after a loop of `passi` steps, the cancel button pressed on the way when asked:
// maximum, position, flag, whether the button showed, and whether it is still open.
QString cicloGauge(int massimo, bool annulla, int passi, bool premere) {
  // A QPointer turns null by itself when the window is destroyed, and the last line uses that to
  // tell "chiusa" from "aperta".
  QPointer<orv::TWGauge> g;
  orv::ApriGauge(g, nullptr, massimo, annulla, "Esportazione...");
  QString r = QStringLiteral("%1 %2").arg(g->windowTitle()).arg(g->Gauge1()->maximum());
  for (int i = 0; i < passi; ++i) {
    orv::AvanzaGauge(g);
    // The button is pressed once, after the first step, and the loop carries on. With 3 steps of 5
    // the row expects position 3 with the flag set, which shows that cancelling stops neither the
    // count nor the window; stopping is up to the caller.
    if (premere && i == 0) g->BAnnulla()->click();
  }
  // The state is read before ChiudiGauge, while the window still exists. A requested maximum of 0
  // is expected to become 1, and three steps then leave the bar at 1 instead of running past its
  // end.
  r += QStringLiteral(" %1 %2 %3 %4")
           .arg(g->Gauge1()->value())
           .arg(g->Annullato())
           .arg(g->BAnnulla()->isVisible())
           .arg(g->isVisible());
  orv::ChiudiGauge(g);
  // Deferred deletions are carried out now rather than at a later turn of the event loop, so a
  // window released through deleteLater is already gone when g is tested.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return r + (g ? " aperta" : " chiusa");
}

// Whether a step lets a queued event run.
QString passoSenzaEventi() {
  QPointer<orv::TWGauge> g;
  orv::ApriGauge(g, nullptr, 10, false, "Calcoli in corso...");
  bool eseguito = false;
  // The event is queued only after the window has opened, so nothing handled during opening can
  // use it up; only the step below could run it early.
  QTimer::singleShot(0, [&eseguito] { eseguito = true; });
  orv::AvanzaGauge(g);
  // The flag is copied before closing, so events handled by ChiudiGauge cannot be mistaken for the
  // step's own.
  const bool durante = eseguito;
  orv::ChiudiGauge(g);
  // Handling the events at last proves that the timer was really pending. The expected "0 1" means
  // not run during the step, run afterwards; without this, a timer that never fires would pass as
  // well.
  QApplication::processEvents();
  return QStringLiteral("%1 %2").arg(durante).arg(eseguito);
}

// Local SQL with its values named by position: the count of rows matching both.
QString queryLocale() {
  // Two rows share the description and differ in price, 1.5 and 0.5. The condition "greater than
  // 1.0" keeps one, so the expected count of 1 shows that both values reached their places:
  // ignoring the price would give 2.
  auto t = tabellaDescrizionePrezzo("Vite", 1.5);
  t->Append();
  t->SetValue("DESCRIZIONE", "Vite");
  t->SetValue("PREZZO", 0.5);
  t->Post();
  // This variable works both ways: it goes in as the list of wanted field names and comes back as
  // the list of their values, here the count under N.
  QVariant campi = QVariantList{"N"};
  const bool ok = orv::EseguiQueryLocale(
      *t, "select count(*) as N from DATASET where DESCRIZIONE = :P0 and PREZZO > :P1",
      QVariantList{"Vite", 1.0}, QVariantList{1, 6}, campi, false);
  return QStringLiteral("%1 %2").arg(ok).arg(campi.toList().value(0).toInt());
}

// The kind and payload a listening window gets, and the answer; the sender waits for the
// acknowledgement, so it runs on a thread of its own.
QString invia(bool ascolta) {
  // A name of each case's own: the cases run side by side, and one listening must not answer
  // the other's "nobody listens".
  const QString classe = ascolta ? QStringLiteral("TWMainListiniProva") : QStringLiteral("TWNessunoAscoltaProva");
  orv::CanaleProgramma ricevente;
  if (ascolta) ricevente.ascolta(classe);
  QString ricevuto;
  QObject::connect(&ricevente, &orv::CanaleProgramma::messaggioRicevuto,
                   [&ricevuto](quint32 tipo, const QByteArray& dati) {
                     // The kind that arrives is the command plus 1024: command 5 is received as
                     // 1029, and the value 42 travels as text.
                     ricevuto = QStringLiteral(" %1 %2").arg(tipo).arg(QString::fromLatin1(dati));
                   });
  // No row expects -1, so a sender that never stored its result would show up in the comparison.
  int esito = -1;
  QThread* t = QThread::create([&esito, classe] { esito = orv::InviaMessaggioInt(classe, 5, 42); });
  t->start();
  while (!t->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Waiting for the thread is what makes it sound to read esito here, since the other thread
  // writes it.
  t->wait();
  delete t;
  // One more round delivers anything still queued for this thread once the sender has finished.
  QCoreApplication::processEvents();
  return QString::number(esito) + ricevuto;
}

// A broadcast reaches every window listening on the desktop (here a runtime folder of the case's
// own, so that the other tests' windows hear nothing), each message once.
QString inviaATutti(quint32 numero) {
  QTemporaryDir runtime;
  // The XDG runtime folder must be accessible to its owner alone, and Qt complains about one with
  // wider rights.
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray prima = qgetenv("XDG_RUNTIME_DIR");
  // The variable has to change before the channels below start listening, so that listeners and
  // sender agree on the folder.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QStringList ricevuti;
  int esito = -1;
  {
    // The accounting program's window among them: kind 0 is a registration for it.
    orv::CanaleProgramma contabilita, altra;
    // Both channels sit in an inner block, so they stop listening before the environment is
    // restored and before the runtime folder is deleted.
    contabilita.ascolta(QLatin1String(orv::ClasseFinestraLudrafin));
    altra.ascolta(QStringLiteral("TFAltraProva"));
    for (orv::CanaleProgramma* c : {&contabilita, &altra})
      QObject::connect(c, &orv::CanaleProgramma::messaggioRicevuto, [&ricevuti](quint32 tipo, const QByteArray& dati) {
        // Each arrival is appended rather than overwriting the last, so a message delivered twice
        // would lengthen the list. For 1500 the row expects "2 1500 1, 1500 1": two windows
        // reached, one message each. For 0 it expects "0" and nothing received.
        ricevuti << QStringLiteral("%1 %2").arg(tipo).arg(QString::fromLatin1(dati));
      });
    QThread* t = QThread::create([&esito, numero] { esito = orv::InviaMessaggioATutti(numero); });
    t->start();
    while (!t->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t->wait();
    delete t;
    QCoreApplication::processEvents();
  }
  // An unset variable is read as a null array and a set but empty one is not, so the variable
  // returns to exactly the state it had.
  if (prima.isNull())
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", prima);
  return QString::number(esito) + (ricevuti.isEmpty() ? QString() : ' ' + ricevuti.join(QStringLiteral(", ")));
}

// The progress an engine asks the library's interaction for: the library's window.
QString avanzamentoDellaLibreria() {
  orv::InterazioneListini interazione;
  // Only the title is filled in; the maximum stays at the request's default, for which the row
  // expects a bar of 1 that a single step fills.
  orv::RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Adeguamento database immagini...");
  auto a = interazione.ApriAvanzamento(r);
  a->Avanza();
  QString visto;
  // The window is looked for among the application's top-level widgets because the interaction
  // hands back only a progress object. The visibility test skips gauges that are already closed
  // but not yet destroyed.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* g = qobject_cast<orv::TWGauge*>(w); g && g->isVisible())
      visto = QStringLiteral("%1 %2 %3 %4").arg(g->objectName(), g->windowTitle())
                  .arg(g->Gauge1()->maximum()).arg(g->Gauge1()->value());
  // Closing comes after the window has been read, since a closed one would no longer pass the
  // visibility test.
  a->Chiudi();
  return visto;
}

class FunzioniUtili : public ::testing::TestWithParam<CasoTesto> {};

// The work of a row runs here, in the test body; the table only stores its lambda. Rows that open
// windows or databases thus do nothing while the tests are being registered.
TEST_P(FunzioniUtili, CasoLimite) { EXPECT_EQ(GetParam().calcola(), GetParam().atteso); }

// Each row is a name, a computation and the exact text expected from it, so a new edge case needs
// only a new row, with a name not used by another.
INSTANTIATE_TEST_SUITE_P(
    Listini, FunzioniUtili,
    ::testing::Values(
        CasoTesto{"RoundV_MetaInSu", [] { return round(2.5, 0, "v"); }, "3"},
        CasoTesto{"RoundV_MetaNegativaLontanoDaZero", [] { return round(-2.5, 0, "v"); }, "-3"},
        CasoTesto{"RoundV_NegativoPiccoloAZero", [] { return round(-0.3, 0, "v"); }, "0"},
        CasoTesto{"RoundV_SottoMeta", [] { return round(2.4, 0, "v"); }, "2"},
        CasoTesto{"RoundE_InSu", [] { return round(2.1, 0, "e"); }, "3"},
        CasoTesto{"RoundE_NegativoVersoZero", [] { return round(-2.9, 0, "e"); }, "-2"},
        CasoTesto{"RoundD_Tronca", [] { return round(2.9, 0, "d"); }, "2"},
        CasoTesto{"RoundD_NegativoVersoMenoInfinito", [] { return round(-2.1, 0, "d"); }, "-3"},
        CasoTesto{"RoundE_FrazioneNellaTolleranza", [] { return round(2 + 1e-8, 0, "e"); }, "2"},
        CasoTesto{"RoundV_DueDecimali", [] { return round(1.2345, 2, "v"); }, "1.23"},
        CasoTesto{"RoundD_DecineConDecimaliNegativi", [] { return round(1234, -1, "d"); }, "1230"},
        CasoTesto{"RoundModoMaiuscoloNonArrotonda", [] { return round(2.4, 0, "V"); }, "2.4"},
        CasoTesto{"RoundScalaRitornoPerMoltiplicazione", [] { return round(1.005, 3, "v"); },
                  numero(1005 * 0.001)},
        CasoTesto{"Percentuale_Quarto", [] { return numero(orv::Percentuale(50, 200)); }, "25"},
        CasoTesto{"Percentuale_Terzo", [] { return numero(orv::Percentuale(1, 3)); }, "33.33"},
        CasoTesto{"Percentuale_SuZero", [] { return numero(orv::Percentuale(5, 0)); }, "100"},
        CasoTesto{"Scostamento_InSu", [] { return numero(orv::Scostamento(100, 110)); }, "10"},
        CasoTesto{"Scostamento_DaOttanta", [] { return numero(orv::Scostamento(80, 100)); }, "25"},
        CasoTesto{"Scostamento_Uguali", [] { return numero(orv::Scostamento(5, 5)); }, "0"},
        CasoTesto{"Scostamento_DaZero", [] { return numero(orv::Scostamento(0, 5)); }, "0"},
        CasoTesto{"CalcSconto_Venti", [] { return numero(orv::CalcSconto(100, 80)); }, "20"},
        CasoTesto{"CalcSconto_DueTerzi", [] { return numero(orv::CalcSconto(3, 1)); }, "66.67"},
        CasoTesto{"CalcSconto_LordoZero", [] { return numero(orv::CalcSconto(0, 10)); }, "0"},
        CasoTesto{"CalcPrezzoVariato_Piu",
                  [] { return numero(orv::CalcPrezzoVariato(100, "+", 10, 2, "v")); }, "110"},
        CasoTesto{"CalcPrezzoVariato_AltroSegnoMeno",
                  [] { return numero(orv::CalcPrezzoVariato(100, "x", 10, 2, "v")); }, "90"},
        CasoTesto{"ConnettiDB_SenzaProtocolloVaAlServer",
                  [] {
                    return connetti([](orv::IniFile& ini) {
                      ini.rimuoviChiave("Generale", "Protocol");
                      // The address names a port where no server is expected to answer, so an
                      // attempt over the network fails, and that failure tells this route from the
                      // embedded one.
                      ini.impostaValore("Generale", "Server", "127.0.0.1/1");
                    });
                  },
                  "0 "},
        CasoTesto{"ConnettiDB_ProtocolloVuotoInGeneraleIncorporato",
                  [] {
                    return connetti([](orv::IniFile& ini) {
                      // The key is present but empty, unlike the row above where it is missing.
                      // The same unreachable server is set, so opening Pexoral.FDB is possible
                      // only if the server is not used.
                      ini.impostaValore("Generale", "Protocol", "");
                      ini.impostaValore("Generale", "Server", "127.0.0.1/1");
                    });
                  },
                  "1 Pexoral.FDB"},
        CasoTesto{"ConnettiDB_SecondoFileAccantoAlPrimo",
                  [] {
                    // The configured file is Pexoral.FDB, which differs from the first name in
                    // case alone, and the result must still be the second file in the same folder.
                    return connetti([](orv::IniFile&) {}, "PEXORAL.FDB",
                                    "PEXORAL_I.FDB");
                  },
                  "1 PEXORAL_I.FDB"},
        CasoTesto{"ComponiData_GiornoZeroEAnnoBreve",
                  [] { return orv::ComponiData(0, 3, 24).toString("dd/MM/yyyy"); }, "01/03/2024"},
        CasoTesto{"ComponiData_MeseZeroDicembre",
                  [] { return orv::ComponiData(15, 0, 2024).toString("dd/MM/yyyy"); }, "15/12/2024"},
        CasoTesto{"ComponiData_GiornoImpossibileNessunaData",
                  [] { return QString::number(orv::ComponiData(30, 2, 2024).isValid()); }, "0"},
        CasoTesto{"DataInFormatoISO", [] { return orv::DataInFormatoISO(QDate(2024, 3, 5)); },
                  "2024-03-05"},
        CasoTesto{"EstraiStringaChar_DueDelimitatoriTokenVuoto",
                  [] { return dividi(" a ;; b ;"); }, "a||b"},
        CasoTesto{"EstraiStringaChar_DelimitatoreInTesta", [] { return dividi(";a"); }, "|a"},
        CasoTesto{"EsportaDataSetTesto_QualificatoreSoloSuTestiERaddoppiato",
                  [] { return esportaTesto("Vite \"M6\""); },
                  "\"DESCRIZIONE\";PREZZO;|\"Vite \"\"M6\"\"\";1,50000;|"},
        CasoTesto{"MemTableToXLS_SenzaCartellaSulDesktop", [] { return esportaSulDesktop(""); },
                  "1 . 1 File creato: <file>"},
        CasoTesto{"MemTableToXLS_CartellaInesistenteSulDesktop",
                  [] { return esportaSulDesktop("/nessuna/cartella/qui"); },
                  "1 . 1 File creato: <file>"},
        CasoTesto{"MemTableToXLS_SalvataggioFallitoLoDice", [] { return esportaSenzaRiuscire(); },
                  "0 Esportazione non riuscita. 0"},
        CasoTesto{"MessaggioTaskDialog_PrimoPulsante", [] { return premi(QString::fromUtf8("Sì;No"), QString::fromUtf8("Sì")); },
                  "100"},
        CasoTesto{"MessaggioTaskDialog_SecondoPulsante", [] { return premi(QString::fromUtf8("Sì;No"), "No"); },
                  "101"},
        CasoTesto{"SoloCaratteriAmmessi_Cifre", [] { return QString::number(orv::SoloCaratteriAmmessi("0123")); }, "1"},
        CasoTesto{"SoloCaratteriAmmessi_Lettera", [] { return QString::number(orv::SoloCaratteriAmmessi("01A3")); }, "0"},
        CasoTesto{"SoloCaratteriAmmessi_Vuoto", [] { return QString::number(orv::SoloCaratteriAmmessi("")); }, "1"},
        CasoTesto{"EseguiQueryLocale_ParametriPerPosizione", [] { return queryLocale(); }, "1 1"},
        CasoTesto{"InviaMessaggioInt_ComandoEValore", [] { return invia(true); }, "0 1029 42"},
        CasoTesto{"InviaMessaggioInt_NessunoAscolta", [] { return invia(false); }, "1"},
        CasoTesto{"InviaMessaggioATutti_OgniFinestraUnaVolta", [] { return inviaATutti(1500); },
                  "2 1500 1, 1500 1"},
        CasoTesto{"InviaMessaggioATutti_ZeroNonArrivaANessuno", [] { return inviaATutti(0); }, "0"},
        CasoTesto{"Gauge_MassimoZeroDiventaUno", [] { return cicloGauge(0, false, 3, false); },
                  "Esportazione... 1 1 0 0 1 chiusa"},
        CasoTesto{"Gauge_SenzaAnnullaMaiAnnullato", [] { return cicloGauge(5, false, 5, false); },
                  "Esportazione... 5 5 0 0 1 chiusa"},
        CasoTesto{"Gauge_AnnullaSoloSegnaLaFinestraResta",
                  [] { return cicloGauge(5, true, 3, true); }, "Esportazione... 5 3 1 1 1 chiusa"},
        CasoTesto{"Gauge_PassoSenzaEventi", [] { return passoSenzaEventi(); }, "0 1"},
        CasoTesto{"Gauge_DietroLInterazioneDellaLibreria", [] { return avanzamentoDellaLibreria(); },
                  "WGauge Adeguamento database immagini... 1 1"}),
    orv::test::nomeTesto);

}  // namespace
