#include "core/util/PercorsiProcessi.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>
#include <cstring>
#include <optional>

#include "core/util/DatePeriodi.h"
#include "platform/Codifica.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"

namespace orv {

namespace {

// Pieces of a path at `sep`, repeated separators giving empty pieces, a trailing one ignored.
QStringList pezziPercorso(const QString& percorso, QChar sep) {
  QStringList pezzi = percorso.split(sep, Qt::KeepEmptyParts);
  if (pezzi.size() > 1 && pezzi.last().isEmpty()) pezzi.removeLast();
  return pezzi;
}

std::optional<QChar> separatoreDi(const QString& percorso) {
  if (percorso.contains(QLatin1Char('\\'))) return QLatin1Char('\\');
  if (percorso.contains(QLatin1Char('/'))) return QLatin1Char('/');
  return std::nullopt;
}

}  // namespace

QString UltimoElementoPercorso(const QString& percorso) {
  const auto sep = separatoreDi(percorso);
  if (!sep) return {};
  return pezziPercorso(percorso, *sep).last();
}

QString PercorsoPadre(const QString& percorso) {
  const auto sep = separatoreDi(percorso);
  // A bare name has no folder in front of it.
  if (!sep) return {};
  const QString ultimo = UltimoElementoPercorso(percorso);
  // Cut the last element where it stands, not by length from the end: with a trailing
  // separator the element is not the path's tail.
  QString senzaCoda = percorso;
  if (senzaCoda.size() > 1 && senzaCoda.endsWith(*sep)) senzaCoda.chop(1);
  return senzaCoda.left(senzaCoda.size() - ultimo.size());
}

bool CreaCartella(const QString& cartella, bool mostraMessaggio) {
  if (!cartella.isEmpty() && !QFileInfo(cartella).isDir()) assicuraCartella(cartella);
  const bool esiste = !cartella.isEmpty() && QFileInfo(cartella).isDir();
  if (!esiste && mostraMessaggio)
    InterazioneAttiva().Avviso(QStringLiteral("Impossibile creare cartella: \r") + cartella);
  return esiste;
}

QString PercorsoTemporaneoUnivoco(const QString& nomeCartella) {
  // The same data folder that holds the per-user folder OV.
  const QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString base = QDir(QDir(dati).filePath(nomeCartella)).filePath(QStringLiteral("Temp")) +
                       QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                       QLatin1Char('_');
  int secondi = SecondiDelGiorno();
  // Date and seconds alone repeat within a second until the first folder is created.
  const QString unico = QUuid::createUuid().toString(QUuid::Id128).left(8);
  auto percorso = [&] { return base + QString::number(secondi) + QLatin1Char('_') + unico; };
  while (QFileInfo::exists(percorso())) ++secondi;
  return percorso();
}

QVariantList StringListToVarArray(const QStringList& lista) {
  QVariantList array;
  array.reserve(lista.size());
  for (const QString& s : lista) array.append(s);
  return array;
}

QStringList VarArrayToStringList(const QVariantList& array) {
  QStringList lista;
  lista.reserve(array.size());
  for (const QVariant& v : array) lista.append(v.toString());
  return lista;
}

QString FiltraCaratteri(const QString& testo, const QString& ammessi) {
  QString out;
  const QString t = testo.trimmed();
  out.reserve(t.size());
  for (QChar ch : t)
    if (ammessi.contains(ch)) out.append(ch);
  return out;
}

QString GetNomeComputer() { return QSysInfo::machineHostName().left(15); }

bool IsWindows64() { return false; }

int ContaProcessiAttivi(const QString& nomeEseguibile) {
  if (nomeEseguibile.isEmpty()) return 0;
  // Callers name the Windows executables ("Molvrade.exe"); here they carry no suffix.
  QStringList nomi{nomeEseguibile};
  if (nomeEseguibile.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
    nomi << nomeEseguibile.chopped(4);
  auto corrisponde = [&](const QString& percorso) {
    if (percorso.isEmpty()) return false;
    const QString file = QFileInfo(percorso).fileName();
    for (const QString& n : nomi)
      if (n.compare(percorso, Qt::CaseInsensitive) == 0 ||
          n.compare(file, Qt::CaseInsensitive) == 0)
        return true;
    return false;
  };
  int conta = 0;
  const QDir proc(QStringLiteral("/proc"));
  const QStringList voci = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : voci) {
    bool numero = false;
    pid.toLongLong(&numero);
    if (!numero) continue;
    QString eseguibile = QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget();
    if (eseguibile.endsWith(QLatin1String(" (deleted)"))) eseguibile.chop(10);
    if (eseguibile.isEmpty()) {
      // Another user's process: its exe link is not readable, its command line is.
      QFile cmd(proc.filePath(pid + QStringLiteral("/cmdline")));
      if (cmd.open(QIODevice::ReadOnly))
        eseguibile = QString::fromLocal8Bit(cmd.read(4096).split('\0').value(0));
    }
    if (corrisponde(eseguibile)) ++conta;
  }
  return conta;
}

void VerificaOSolleva(bool condizione, const QString& messaggio) {
  if (!condizione) throw ErroreVerifica(messaggio.toStdString());
}

int EseguiProcessoEAttendi(const QString& rigaComando) {
  QStringList parti = QProcess::splitCommand(rigaComando);
  VerificaOSolleva(!parti.isEmpty(), QStringLiteral("Error during CreateProcess"));
  QProcess processo;
  processo.setProcessChannelMode(QProcess::ForwardedChannels);
  const QString programma = parti.takeFirst();
  processo.start(programma, parti);
  VerificaOSolleva(processo.waitForStarted(-1), QStringLiteral("Error during CreateProcess"));
  VerificaOSolleva(processo.waitForFinished(-1), QStringLiteral("Error in WaitForSingleObject"));
  VerificaOSolleva(processo.exitStatus() == QProcess::NormalExit,
                   QStringLiteral("Error in GetExitCodeProcess"));
  return processo.exitCode();
}

bool AvviaProgramma(const QString& programma, const QStringList& argomenti,
                    const QString& cartellaLavoro) {
  if (programma.isEmpty()) return false;
  return QProcess::startDetached(programma, argomenti, cartellaLavoro);
}

bool ApriConProgrammaAssociato(const QString& fileOIndirizzo) {
  if (fileOIndirizzo.isEmpty()) return false;
  const QUrl url = QFileInfo::exists(fileOIndirizzo) ? QUrl::fromLocalFile(fileOIndirizzo)
                                                     : QUrl(fileOIndirizzo);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

// --- text files ---------------------------------------------------------------------------

TTextStream::TTextStream(const QString& file) : file_(file) {
  if (file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) dimensione_ = file_.size();
}

bool TTextStream::riempi() {
  constexpr qint64 kBlocco = 1 << 16;
  blocco_.remove(0, inizio_);
  inizio_ = 0;
  const qsizetype prima = blocco_.size();
  blocco_.resize(prima + kBlocco);
  const qint64 n = file_.isOpen() ? file_.read(blocco_.data() + prima, kBlocco) : -1;
  blocco_.resize(prima + (n > 0 ? n : 0));
  if (n > 0) letti_ += n;
  return n > 0;
}

namespace {

// Whether the bytes are all ASCII (then they read alike as UTF-8, Latin-1 or Windows-1252).
bool soloAscii(const char* p, qsizetype n) {
  quint64 o = 0;
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 w;
    std::memcpy(&w, p + i, 8);
    o |= w;
  }
  for (; i < n; ++i) o |= uchar(p[i]);
  return (o & 0x8080808080808080ULL) == 0;
}

}  // namespace

void TTextStream::ReadLn(QString& riga) {
  // The bytes of the line, lone CRs dropped; CR LF ends it. A line lying whole in the block is
  // decoded where it lies; one spanning blocks is gathered in linea_ first.
  linea_.resize(0);
  chiusa_ = false;
  const char* inizioRiga = nullptr;
  qsizetype lunghezza = 0;
  qsizetype cerca = inizio_;
  for (;;) {
    const char* dati = blocco_.constData();
    const auto* lf = static_cast<const char*>(
        cerca < blocco_.size() ? std::memchr(dati + cerca, '\n', blocco_.size() - cerca) : nullptr);
    if (lf) {
      const qsizetype fine = lf - dati;
      if (fine > inizio_ && dati[fine - 1] == '\r') {
        if (linea_.isEmpty()) {
          inizioRiga = dati + inizio_;
          lunghezza = fine - 1 - inizio_;
        } else {
          linea_.append(dati + inizio_, fine - 1 - inizio_);
        }
        inizio_ = fine + 1;
        chiusa_ = true;
        break;
      }
      // A lone LF belongs to the line.
      cerca = fine + 1;
      continue;
    }
    // No line end in what is held: keep all but a final CR (its LF may be in the next block).
    qsizetype fine = blocco_.size();
    const bool crInSospeso = fine > inizio_ && dati[fine - 1] == '\r';
    if (crInSospeso) --fine;
    linea_.append(dati + inizio_, fine - inizio_);
    inizio_ = fine;
    if (!riempi()) {
      if (crInSospeso) inizio_ = blocco_.size();  // a CR at the very end is dropped
      break;
    }
    cerca = crInSospeso ? 1 : 0;
  }
  if (!inizioRiga) {
    inizioRiga = linea_.constData();
    lunghezza = linea_.size();
  }
  if (std::memchr(inizioRiga, '\r', size_t(lunghezza))) {
    if (inizioRiga != linea_.constData()) linea_ = QByteArray(inizioRiga, lunghezza);
    linea_.replace("\r", "");
    inizioRiga = linea_.constData();
    lunghezza = linea_.size();
  }
  // Most lines are plain ASCII: copied into the caller's string, its room reused.
  if (soloAscii(inizioRiga, lunghezza))
    riga = QLatin1StringView(inizioRiga, lunghezza);
  else
    riga = decodificaTesto(QByteArray(inizioRiga, lunghezza));
}

int TTextStream::GetPos() const {
  if (!file_.isOpen() || dimensione_ <= 0) return 0;
  return static_cast<int>(posizione() * 100 / dimensione_);
}

bool TTextStream::Eof() const {
  if (!file_.isOpen()) return true;
  return posizione() >= dimensione_;
}

QString LeggiRigaFileTesto(const QString& file, int n) {
  if (n < 1) return {};
  TTextStream testo(file);
  if (!testo.isOpen()) return {};
  QString riga;
  for (int i = 0; i < n; ++i) {
    if (testo.Eof()) return {};
    testo.ReadLn(riga);
  }
  return riga;
}

bool ScriviFileAtomico(const QString& nomeFile, const QByteArray& dati) {
  QSaveFile f(nomeFile);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(dati) != dati.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace orv
