#include "platform/BlocchiMotore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv {
namespace {

// The file every engine process keeps open and holds locked while it maps a shared-memory file.
constexpr char FileInizio[] = "fb_init";

// "pid (name[, fermo])" from /proc/<pid>/stat: the name in brackets, then the state.
QString descrizione(const QString& pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  QString nome = QStringLiteral("?");
  bool fermo = false;
  if (f.open(QIODevice::ReadOnly)) {
    const QString stat = QString::fromLocal8Bit(f.readAll());
    const int a = stat.indexOf('('), b = stat.lastIndexOf(')');
    if (a >= 0 && b > a) {
      nome = stat.mid(a + 1, b - a - 1);
      const QString resto = stat.mid(b + 1).trimmed();
      const QChar stato = resto.isEmpty() ? QChar() : resto.at(0);
      fermo = stato == 'T' || stato == 't';
    }
  }
  return QStringLiteral("%1 (%2%3)").arg(pid, nome, fermo ? QStringLiteral(", fermo") : QString());
}

// Whether the process has a file of the folder open or mapped, as far as its files can be read.
bool usaCartella(const QString& pid, const QString& prefisso) {
  const QDir fd(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& v : fd.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    if (QFile::symLinkTarget(fd.filePath(v)).startsWith(prefisso)) return true;
  // A mapping outlives the descriptor it was made from.
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  const QByteArray p = QFile::encodeName(prefisso);
  for (const QByteArray& riga : maps.readAll().split('\n'))
    if (riga.contains(p)) return true;
  return false;
}

// The processes holding a lock on a file of the folder, from the kernel's own list: how the
// engine itself tells whether anybody uses a shared-memory file, whoever the process belongs to.
QSet<QString> conBlocco(const QString& cartella) {
  QSet<QString> file;  // "major:minor:inode" as /proc/locks writes them
  const QDir dir(cartella);
  for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    struct stat st {};
    if (::stat(QFile::encodeName(dir.filePath(nome)).constData(), &st) != 0) continue;
    file.insert(QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                                  static_cast<unsigned long long>(st.st_ino)));
  }
  QSet<QString> pid;
  QFile blocchi(QStringLiteral("/proc/locks"));
  if (!blocchi.open(QIODevice::ReadOnly)) return pid;
  for (const QByteArray& riga : blocchi.readAll().split('\n')) {
    QList<QByteArray> campi = riga.simplified().split(' ');
    if (campi.size() > 1 && campi[1] == "->") campi.removeAt(1);  // a waiter
    if (campi.size() > 5 && file.contains(QString::fromLatin1(campi[5]))) pid.insert(QString::fromLatin1(campi[4]));
  }
  return pid;
}

}  // namespace

QString CartellaBlocchiMotore() {
  const QString env = qEnvironmentVariable("FIREBIRD_LOCK");
  return QDir::cleanPath(env.isEmpty() ? QStringLiteral("/tmp/firebird") : env);
}

QStringList UtilizzatoriCartellaBlocchi(const QString& cartella) {
  const QString prefisso = QFileInfo(cartella).canonicalFilePath() + '/';
  QStringList usano;
  if (prefisso == QLatin1String("/")) return usano;  // no folder: nobody uses it
  const QString proprio = QString::number(getpid());
  const QSet<QString> bloccano = conBlocco(cartella);
  const QStringList processi = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : processi) {
    bool numero = false;
    pid.toLongLong(&numero);
    if (!numero || pid == proprio) continue;
    if (bloccano.contains(pid) || usaCartella(pid, prefisso)) usano << descrizione(pid);
  }
  return usano;
}

QStringList RimuoviBlocchiAbbandonati(const QString& cartella) {
  QStringList tolti;
  const QDir dir(cartella);
  const int fd = ::open(QFile::encodeName(dir.filePath(FileInizio)).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return tolti;
  // A live engine holds this lock only for the moment it maps a file.
  const QDeadlineTimer scadenza(5000);
  bool preso = false;
  while (!(preso = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && !scadenza.hasExpired())
    QThread::msleep(20);
  if (preso && UtilizzatoriCartellaBlocchi(cartella).isEmpty()) {
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      if (nome == QLatin1String(FileInizio)) continue;
      if (QFile::remove(dir.filePath(nome))) tolti << nome;
    }
  }
  ::close(fd);  // releases the lock
  return tolti;
}

}  // namespace orv
