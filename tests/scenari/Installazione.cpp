/*
 * Sets up a self-contained program folder for scenario tests and offers two ways to exercise it:
 * child processes started from that folder, or a data module opened in this process on the same
 * folder and home. The constructor fills the folder and redirects the runtime directory; the
 * destructor closes the data module and then puts the variable back. The free functions prepare
 * the accounting side, with a chart of accounts first and special-account settings that refer to
 * it by number, and build a sales entry as JSON text for that chart.
 */
#include "tests/scenari/Installazione.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <unistd.h>

#include "accounting/books/entry/Causali.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "apps/Orvilant_RK/PagineSoggetto.h"
#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/FinestreImpostazioni.h"
#include "documents/ui/FinestreDocumenti.h"
#include "documents/ui/PagineArticoloDocumenti.h"
#include "documents/ui/SelettoriRecord.h"
#include "einvoice/ui/TWPrincImpoDoc.h"
#include "finance/ui/TFramePagRisc.h"
#include "jobs/ui/TFrameElencoImpianti.h"
#include "jobs/ui/TFrameScadManut.h"
#include "jobs/ui/TFrameTotCantieri_RK.h"
#include "jobs/ui/TWManodoperaBatch.h"
#include "masterdata/ui/EditorTabelle.h"
#include "masterdata/ui/RegistraPoliticaPrezzi.h"
#include "masterdata/ui/SceltaTemplateFinestra.h"
#include "masterdata/ui/TWArticolo_RK.h"
#include "masterdata/ui/TWArticoli_RK.h"
#include "masterdata/ui/TWSoggetti_RK.h"
#include "platform/IstruzioniFb.h"

namespace orv::test {

namespace {

// What a program folder takes from the build: the programs, tools, libraries, print templates
// and schemas. The engine's configuration folders are each program's own.
bool daPortare(const QFileInfo& f) {
  const QString n = f.fileName();
  // Directories are decided before the executable test because a directory with search permission
  // also counts as executable; otherwise every subfolder of the build would be taken.
  if (f.isDir()) return n == QLatin1String("xsd");
  return f.isExecutable() || n.endsWith(QLatin1String(".rtm")) || n.endsWith(QLatin1String(".xlsx"));
}

}  // namespace

// Accepts output that is one JSON object, even spread over several lines, and otherwise parses
// just the last line, so progress text before a one-line reply does no harm. Trimming first
// matters: a trailing newline would make the last piece empty. Output that yields no object gives
// an empty one, not an error.
QJsonObject Esecuzione::json() const {
  const QJsonDocument intero = QJsonDocument::fromJson(uscita);
  if (intero.isObject()) return intero.object();
  const QList<QByteArray> righe = uscita.trimmed().split('\n');
  return QJsonDocument::fromJson(righe.isEmpty() ? QByteArray() : righe.last()).object();
}

std::string Esecuzione::descrizione() const {
  return "uscita " + std::to_string(codice) + "\n" + uscita.toStdString() + "\n" +
         errori.toStdString();
}

Installazione::Installazione(const QByteArray& generale)
    : runtimePrecedente_(qgetenv("XDG_RUNTIME_DIR")) {
  // The windows of this process and the children meet in one private runtime folder (the
  // programs' channels and single-instance locks), apart from any other run on the machine.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
  const QDir bin(QStringLiteral(ORV_BIN_DIR));
  for (const QFileInfo& f : bin.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!daPortare(f)) continue;
    const QString qui = file(f.fileName());
    // A directory cannot be hard linked, so the schemas are reached through a symbolic link and
    // stay the build's own files: a test must not write into them.
    if (f.isDir()) {
      EXPECT_TRUE(QFile::link(f.absoluteFilePath(), qui)) << qui.toStdString();
      continue;
    }
    // A hard link keeps the program's own folder the installation's (a symbolic one would send
    // it back to the build's); a copy where the two are apart.
    if (::link(QFile::encodeName(f.absoluteFilePath()).constData(), QFile::encodeName(qui).constData()) != 0)
      EXPECT_TRUE(QFile::copy(f.absoluteFilePath(), qui)) << qui.toStdString();
  }
  // Written verbatim; the file is flushed and closed when the constructor returns, so programs
  // started afterwards read it whole.
  QFile cfg(file(QStringLiteral("CFGDB.txt")));
  EXPECT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write(generale);
}

// The data module goes first, while the private runtime folder is still the one in force.
Installazione::~Installazione() {
  chiudiDm();
  qputenv("XDG_RUNTIME_DIR", runtimePrecedente_);
}

QString Installazione::file(const QString& nome) const { return QDir(cartella()).filePath(nome); }

// Children need no display and keep their settings out of the user's home. FIREBIRD is dropped
// because it would point the engine at another root folder than the installation's.
QProcessEnvironment Installazione::ambiente() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
  env.insert(QStringLiteral("HOME"), casa_.path());
  env.remove(QStringLiteral("FIREBIRD"));
  return env;
}

// The caller owns the process, and destroying it while it still runs kills the child. A failed
// start is recorded as a test failure, but the pointer returned is still valid.
std::unique_ptr<QProcess> Installazione::avvia(const QString& programma,
                                               const QStringList& argomenti) const {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(ambiente());
  p->setWorkingDirectory(cartella());
  p->start(file(programma), argomenti);
  EXPECT_TRUE(p->waitForStarted(10000)) << programma.toStdString();
  return p;
}

// Runs a program to its end, or for about ms milliseconds. On timeout the child is killed and the
// output gathered so far is returned, with codice not assigned here.
Esecuzione Installazione::esegui(const QString& programma, const QStringList& argomenti, int ms,
                                 const QByteArray& ingresso) const {
  auto p = avvia(programma, argomenti);
  Esecuzione e;
  if (!ingresso.isEmpty()) p->write(ingresso);
  // Closing standard input, even when nothing was written, gives end of file to a child that reads
  // until the end; pending input is still delivered first.
  p->closeWriteChannel();
  // Waiting this way keeps this process's event loop turning between short 20 ms polls, so windows
  // open here can answer the child while it runs.
  const bool finito = QTest::qWaitFor(
      [&] {
        p->waitForFinished(20);
        e.uscita += p->readAllStandardOutput();
        e.errori += p->readAllStandardError();
        return p->state() == QProcess::NotRunning;
      },
      ms);
  if (!finito) {
    p->kill();
    p->waitForFinished(5000);
    return e;
  }
  e.uscita += p->readAllStandardOutput();
  e.errori += p->readAllStandardError();
  // An exit code means something only after a normal exit, so a crash is reported as -1.
  e.codice = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  return e;
}

// Built on first use and kept until chiudiDm(); a later call then builds a fresh one. The
// interaction handler and the registrations are in place before AfterCreate() runs, and the texts
// collected by the handler explain a failure there.
TDM_RK& Installazione::dm() {
  if (dm_) return *dm_;
  dm_ = std::make_unique<TDM_RK>(nullptr, cartella(), casa_.path());
  TDM_RK& dm = *dm_;
  dm.setInterazione(&interazione);
  ImpostaDM_RK(&dm);
  // As the program's start registers them, the windows' registrations included.
  dm.registra<IFinestreDM>(std::make_unique<FinestreDM_RK>(dm));
  RegistraServizi(dm);
  RegistraEditorTabelle(dm);
  RegistraSelettoriRecord(dm);
  RegistraFinestreImpostazioni(dm);
  RegistraFinestreFinanza(dm);
  RegistraFinestreDocumenti(dm);
  RegistraFinestraImportaDoc(dm);
  RegistraFinestreCommesse(dm);
  RegistraFinestreManutenzioni(dm);
  RegistraFinestreImpianti(dm);
  RegistraFinestreTotaliCommesse(dm);
  RegistraSchedeArticoli(dm);
  RegistraElencoArticoli(dm);
  RegistraElencoSoggetti(dm);
  RegistraPoliticaPrezzi(dm);
  RegistraStampeComponenti(dm);
  RegistraPagineArticoloDocumenti(dm);
  RegistraPagineSoggetto(dm);
  EXPECT_TRUE(dm.AfterCreate()) << interazione.testi().join('\n').toStdString();
  dm.AfterCheckRegistrazioni();
  return dm;
}

// Does nothing when no module is open, so a test may call it early and the destructor again.
void Installazione::chiudiDm() {
  if (!dm_) return;
  // The accounting bridge closes its accounting database as the program's end has it do: this
  // desk never logged in, so the data module's own teardown leaves the bridge alone, and an
  // attachment left to the process's exit outlives the engine.
  if (dm_->_Handle_Ludrafin != 0)
    dm_->Lancia_DLL_Ludrafin(QString(), QStringLiteral("Finalizza"), QVariantList{0}, nullptr);
  // The registered pointer is cleared before the object is destroyed, so it never dangles.
  ImpostaDM_RK(nullptr);
  dm_.reset();
}

// Returns the first column of the first row. An invalid value means either a failed query or no
// rows, and errore tells them apart: it holds the query's reason, or "nessuna riga" when there is
// none. On success errore is left untouched.
QVariant PrimoValore(const QSqlDatabase& db, const QString& sql, const QVariantList& valori,
                     QString* errore) {
  QSqlQuery q(db);
  QString motivo;
  if (!ApriControllato(q, sql, valori, &motivo) || !q.next()) {
    if (errore) *errore = motivo.isEmpty() ? QStringLiteral("nessuna riga") : motivo;
    return {};
  }
  return q.value(0);
}

// Each row of conti needs four texts in the order account, subaccount, CEPP, description. The
// three common accounts are added after them, without a check for duplicates, so conti should not
// repeat them.
void PianoDeiContiVendite(const QString& cartella, const QList<QStringList>& conti) {
  contabilita::TDM dm(cartella);
  dm.AfterCreate();
  const QList<QStringList> comuni{{"2001", "0001", "P", "IVA VENDITE"},
                                  {"2001", "0004", "P", "ERARIO C/IVA"},
                                  {"4001", "0001", "E", "RICAVI"}};
  for (const QStringList& c : conti + comuni)
    contabilita::EseguiContabile(dm.Conn(),
                                 "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES (?, ?, ?, ?)",
                                 {c[0], c[1], c[2], c[3]});
  contabilita::EseguiContabile(dm.Conn(), "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA) VALUES ('22', 'Iva 22', 22)");
  // Settings name an account as the two codes joined by a hyphen: "2001-0001" is the row inserted
  // above with CONTO 2001 and SOTTOCONTO 0001.
  dm.WriteStringIniFile("Conti", "Iva_Vendite", "2001-0001");
  dm.WriteStringIniFile("Conti", "Erario_IVA", "2001-0004");
  dm.WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
  dm.SaveIniFile();
}

// Only writes settings and creates no accounts: numbers such as 1001-0001 or 1101-0001 are not
// among the common ones of PianoDeiContiVendite and must come from its conti argument.
void ConfiguraContiUfficio(const QString& cartella) {
  contabilita::TDM dm(cartella);
  dm.AfterCreate();
  const std::pair<const char*, const char*> configurazione[] = {
      {"Crediti V/CLIENTI", "1001-0001"}, {"Debiti V/FORNITORI", "3001-0001"}, {"IVA C/ACQUISTO", "2001-0002"},
      {"CORRISPETTIVI", "4001-0001"},     {"IVA ESIG. DIFF.", "2001-0001"},    {"CASSA", "1101-0001"},
      {"EFFETTI ATTIVI", "1001-0001"},    {"BANCA DEFAULT", "1101-0001"},      {"EFFETTI INSOLUTI", "1001-0001"},
      {"RITENUTA SUBITA", "2001-0004"},   {"RITENUTA DA VERSARE", "2001-0004"}};
  for (const auto& [etichetta, conto] : configurazione) {
    // The section and key are looked up by label in the program's own table, so the test follows
    // it if they change. The label must match exactly, including case.
    const QList<contabilita::ContoSpeciale>& righe = contabilita::ContiSpeciali();
    const auto riga = std::find_if(righe.begin(), righe.end(), [&](const contabilita::ContoSpeciale& c) {
      return QLatin1String(c.etichetta) == QLatin1String(etichetta);
    });
    // A missing label ends the function at once, before SaveIniFile() is reached.
    ASSERT_NE(riga, righe.end()) << "nessuna riga \"" << etichetta << "\" nella configurazione dei conti";
    dm.WriteStringIniFile(QString::fromLatin1(riga->sezione), QString::fromLatin1(riga->chiave), QString::fromLatin1(conto));
  }
  dm.SaveIniFile();
}

// The date serves as both registration and document date. Texts are inserted unescaped, so they
// must hold no quotes, backslashes or percent markers. Code 22 and account 4001-0001 are those
// PianoDeiContiVendite creates. With imponibile 100 the VAT row carries 100 as its base, and no
// tax amount is written.
QString RegistrazioneVendita(const QString& data, const QString& numero, const QString& conto,
                             double imponibile) {
  return QStringLiteral(R"({"data":"%1","causale":1,"data_documento":"%1","numero_documento":"%2",)"
                        R"("controparte":{"conto":"%3"},)"
                        R"("righe_iva":[{"codice_iva":"22","imponibile":%4}],"righe":[{"conto":"4001-0001"}]})")
      .arg(data, numero, conto)
      .arg(imponibile);
}

}  // namespace orv::test
