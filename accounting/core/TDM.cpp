#include "accounting/core/TDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QStandardPaths>
#include <QUuid>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Restructure.h"
#include "accounting/core/Totali.h"
#include "core/config/Configurazione.h"
#include "platform/Percorsi.h"

namespace orv::contabilita {

namespace {

constexpr char kSqlSalvaIni[] =
    "update or insert into Ini (ID, INI) VALUES (:pID, :pINI) MATCHING (ID)";

bool eConflitto(const QString& testo) {
  return testo.contains("update conflicts", Qt::CaseInsensitive) ||
         testo.contains("deadlock", Qt::CaseInsensitive);
}

// The totals TOTALIZZA left in PDC, read on the transaction that computed them.
std::function<void(const QSqlDatabase&)> leggiTotali(TotaliConti& totali) {
  return [&totali](const QSqlDatabase& db) {
    QSqlQuery q = ApriContabile(db, "SELECT CSP, TOTDARE, TOTAVERE FROM PDC");
    while (q.next())
      totali.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()});
  };
}

}  // namespace

TDM::TDM(const QString& cartellaProgramma, QObject* parent)
    : QObject(parent),
      cartella_(cartellaProgramma.isEmpty() ? orv::cartellaProgramma() : cartellaProgramma),
      nomeConnessione_("ludrafin_" + QUuid::createUuid().toString(QUuid::Id128)) {
  const int anno = QDate::currentDate().year();
  DaData = QDate(anno, 1, 1);
  AData = QDate(anno, 12, 31);
  valute_ = {{"LIT", "LIT", 1, 1, 0},
             {"LIT", "EUR", 1, 1936.27, 2},
             {"EUR", "EUR", 1, 1, 2},
             {"EUR", "LIT", 1936.27, 1, 0}};
  QSqlDatabase::addDatabase("QIBASE", nomeConnessione_);
  Gbak = QStandardPaths::findExecutable("gbak");
  if (Gbak.isEmpty()) Gbak = QStringLiteral("/usr/bin/gbak");
}

TDM::~TDM() {
  RilasciaGiornale();
  {
    QSqlDatabase db = Conn();
    if (db.isOpen()) {
      try {
        SaveIniFile();
      } catch (const ErroreDatabase&) {
        // Nothing more can be done at the end of the run: the settings stay as last saved.
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(nomeConnessione_);
}

QSqlDatabase TDM::Conn() const { return QSqlDatabase::database(nomeConnessione_, false); }

bool TDM::Connesso() const { return Conn().isOpen(); }

QString TDM::FileConfigurazione() const { return trovaFile(cartella_, cfg::FileConfigurazione); }

bool TDM::ConnettiDB(const QString& file_conf) {
  if (!QFileInfo::exists(file_conf)) return false;
  QSqlDatabase db = Conn();
  if (db.isOpen()) db.close();
  if (!LeggiParametriLudrafin(file_conf, &parametri_)) return false;
  return ApriConnessioneLudrafin(db, parametri_) && db.isOpen();
}

void TDM::AfterCreate() {
  if (!ConnettiDB(FileConfigurazione()))
    throw ErroreAvvio("Impossibile aprire il database LUDRAFIN.");
  LoadIniFile();
  Restructure();
}

void TDM::Restructure() {
  contabilita::Restructure r(Conn(), cartella_);
  r.Esegui();
}

void TDM::LoadIniFile() {
  const QVariant v = ValoreContabile(Conn(), "SELECT INI FROM INI WHERE ID = 1");
  ini_.impostaTesto(v.isNull() ? QString() : v.toString());
}

void TDM::SaveIniFile() {
  QSqlQuery q(Conn());
  if (!q.prepare(kSqlSalvaIni)) throw ErroreDatabase(q.lastError().text());
  q.bindValue(":pID", 1);
  q.bindValue(":pINI", ini_.testo());
  if (!q.exec()) throw ErroreDatabase(q.lastError().text());
}

QString TDM::ReadStringIniFile(const QString& sezione, const QString& chiave,
                               const QString& predefinito) const {
  return ini_.leggi(sezione, chiave, predefinito);
}

void TDM::WriteStringIniFile(const QString& sezione, const QString& chiave, const QString& valore) {
  ini_.scrivi(sezione, chiave, valore);
}

void TDM::ExecSql(const QString& sql, const QVariantList& valori) {
  EseguiContabile(Conn(), sql, valori);
}

QSqlQuery TDM::OpenSql(const QString& sql, const QVariantList& valori) {
  return ApriContabile(Conn(), sql, valori);
}

qint64 TDM::GetUltimaReg(int anno) {
  if (anno < 1000 || anno > 9999) return -1;
  const QVariant v =
      ValoreContabile(Conn(), "EXECUTE PROCEDURE GETULTIMAREG(?)", {QString::number(anno)});
  return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

void TDM::TotalizzaELeggi(int tipo, const QString& daData, const QString& aData,
                          const std::function<void(const QSqlDatabase&)>& leggi) {
  QSqlDatabase db = Conn();
  for (int tentativo = 0;; ++tentativo) {
    // QIBASE refuses a second transaction: then the caller's one holds both steps.
    const bool propria = db.transaction();
    try {
      EseguiContabile(db, "EXECUTE PROCEDURE TOTALIZZA(?, ?, ?)", {tipo, daData, aData});
      if (leggi) leggi(db);
      if (propria && !db.commit()) throw ErroreDatabase(db.lastError().text());
      return;
    } catch (const ErroreDatabase& e) {
      if (!propria) throw;
      db.rollback();
      // Another desk totalled at the same moment: once it has finished, ours runs again.
      if (tentativo >= 2 || !eConflitto(e.testo())) throw;
    }
  }
}

TotaliConti TDM::_Totalizza(int Tipo, const QDate& _DaData, const QDate& _AData) {
  TotaliConti totali;
  TotalizzaELeggi(Tipo, TestoDataTotalizza(_DaData), TestoDataTotalizza(_AData),
                  leggiTotali(totali));
  return totali;
}

TotaliConti TDM::Totalizza(const QString& EAnno, const QString& EM1, const QString& EM2) {
  const auto [da, a] = PeriodoTotalizza(EAnno, EM1, EM2);
  TotaliConti totali;
  TotalizzaELeggi(0, da, a, leggiTotali(totali));
  return totali;
}

TotaliConti TDM::Totalizza1(int Anno, const QString& EAnno, const QString& EM1, const QString& EM2) {
  const auto [da, a] = PeriodoTotalizza(Anno == 0 ? EAnno : QString::number(Anno), EM1, EM2);
  TotaliConti totali;
  TotalizzaELeggi(1, da, a, leggiTotali(totali));
  return totali;
}

QString TDM::NomeFileBackup(const QDateTime& quando) const {
  QString db = parametri_.valore(cfg::Database);
  const int sep = std::max(db.lastIndexOf('/'), db.lastIndexOf('\\'));
  const int punto = db.lastIndexOf('.');
  if (punto > sep) db.truncate(punto);
  return db + '-' + quando.toString("yyyyMMddhhmmss") + ".gbak";
}

bool TDM::eseguiGbak(const QStringList& argomenti, QString* errore) const {
  QProcess p;
  // Credentials through the environment, never on the command line where any user could read them.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString utente = parametri_.valore(cfg::UserName);
  env.insert("ISC_USER", utente.isEmpty() ? QString::fromLatin1(cfg::UtenteAmministratore) : utente);
  env.insert("ISC_PASSWORD", parametri_.valore(cfg::Password));
  p.setProcessEnvironment(env);
  QStringList args = argomenti;
  const QString server = DestinazioneDa(parametri_).server();
  if (!server.isEmpty()) args << "-se" << server + ":service_mgr";
  p.start(Gbak, args);
  if (!p.waitForStarted(10000)) {
    if (errore) *errore = p.errorString();
    return false;
  }
  p.waitForFinished(-1);
  const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok && errore) *errore = QString::fromLocal8Bit(p.readAllStandardError());
  return ok;
}

bool TDM::Backup() {
  if (!Connesso()) return false;
  ultimoFileBackup_ = NomeFileBackup(QDateTime::currentDateTime());
  // The name must fit BACKUP.NOME, or the file could never be found again.
  if (ultimoFileBackup_.size() > 100) return false;
  if (!eseguiGbak({"-b", parametri_.valore(cfg::Database), ultimoFileBackup_}, nullptr)) return false;
  // Only a finished backup is recorded, so a restore never picks a broken file.
  try {
    ExecSql("INSERT INTO BACKUP (NOME) VALUES (?)", {ultimoFileBackup_});
  } catch (const ErroreDatabase&) {
    return false;
  }
  return true;
}

QString TDM::UltimoBackup() const {
  if (!Connesso()) return QString();
  const bool locale = DestinazioneDa(parametri_).embedded;
  try {
    QSqlQuery q = ApriContabile(Conn(), "SELECT NOME FROM BACKUP ORDER BY NOME DESC");
    while (q.next()) {
      const QString nome = q.value(0).toString().trimmed();
      if (nome.isEmpty()) continue;
      // A server's files cannot be looked at from here; the restore itself tells.
      if (!locale || QFileInfo(nome).isFile()) return nome;
    }
  } catch (const ErroreDatabase&) {
  }
  return QString();
}

int TDM::altreConnessioni() const {
  try {
    return ValoreContabile(Conn(),
                           "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                           "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")
        .toInt();
  } catch (const ErroreDatabase&) {
    return 0;
  }
}

bool TDM::riapri() {
  QSqlDatabase db = Conn();
  if (!ApriConnessioneLudrafin(db, parametri_)) return false;
  try {
    LoadIniFile();
  } catch (const ErroreDatabase&) {
  }
  return true;
}

bool TDM::Restore(const QString& NameDataBase) {
  if (NameDataBase.trimmed().isEmpty()) return false;
  const QString database = parametri_.valore(cfg::Database);
  const bool locale = DestinazioneDa(parametri_).embedded;
  if (locale && !QFileInfo(NameDataBase).isFile()) return false;
  if (Connesso() && altreConnessioni() > 0) return false;

  if (!locale) {
    Conn().close();
    const bool ok = eseguiGbak({"-c", "-rep", NameDataBase, database}, nullptr);
    riapri();
    return ok;
  }
  // The backup goes to a file of its own first: the database is swapped only for a complete one.
  const QString nuovo = database + ".ripristino";
  const QString precedente = database + ".precedente";
  QFile::remove(nuovo);
  if (!eseguiGbak({"-c", NameDataBase, nuovo}, nullptr)) {
    QFile::remove(nuovo);
    return false;
  }
  if (Connesso() && altreConnessioni() > 0) {
    QFile::remove(nuovo);
    return false;
  }
  Conn().close();
  QFile::remove(precedente);
  const bool spostato = !QFileInfo::exists(database) || QFile::rename(database, precedente);
  if (!spostato || !QFile::rename(nuovo, database)) {
    if (spostato && QFileInfo::exists(precedente)) QFile::rename(precedente, database);
    QFile::remove(nuovo);
    riapri();
    return false;
  }
  if (!riapri()) {
    QFile::remove(database);
    QFile::rename(precedente, database);
    riapri();
    return false;
  }
  QFile::remove(precedente);
  return true;
}

EsitoAzione TDM::SalvataggioArchivi() {
  if (Backup()) return {true, QStringLiteral("Operazione di BACKUP terminata correttamente.")};
  return {false, QStringLiteral("Impossibile eseguire il BACKUP del database.")};
}

EsitoAzione TDM::RipristinoArchivi(const std::function<bool(const QString&)>& conferma) {
  const QString nome = UltimoBackup();
  if (nome.isEmpty())
    return {false, QStringLiteral("Impossibile ripristinare il database. BACKUP non esistente.")};
  if (conferma && !conferma(QStringLiteral("Ripristinare il database dal salvataggio %1?\n"
                                           "I dati attuali saranno sostituiti.")
                                .arg(QFileInfo(nome).fileName())))
    return {false, QString()};
  const bool ok = Restore(nome);
  emit ConnessioneRiaperta();
  if (ok) return {true, QStringLiteral("Operazione di RIPRISTINO terminata correttamente.")};
  return {false, QStringLiteral("Impossibile ripristinare il database. Potrebbe essere in uso.")};
}

}  // namespace orv::contabilita
