#include "platform/TabellaDbf.h"

#include <shapefil.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <charconv>

#include "platform/Codifica.h"

namespace orv {
namespace {

DBFHandle h(void* p) { return static_cast<DBFHandle>(p); }

constexpr int kRecordPerBlocco = 256;

bool cifra(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional sign and decimals after a point ("-12.50"): the value. Anything else
// (none when it is not that plain) is left to the general reading, which knows the library's
// empty values and Qt's other forms.
std::optional<double> numeroSemplice(QByteArrayView v) {
  qsizetype i = !v.isEmpty() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
  const qsizetype inizio = i;
  while (i < v.size() && cifra(v[i])) ++i;
  if (i == inizio) return std::nullopt;
  if (i < v.size()) {
    if (v[i] != '.' || i + 1 == v.size()) return std::nullopt;
    for (++i; i < v.size(); ++i)
      if (!cifra(v[i])) return std::nullopt;
  }
  // from_chars takes no plus sign; it rounds as Qt does, to the nearest double.
  const char* da = v.data() + (v[0] == '+' ? 1 : 0);
  double n = 0;
  const auto [fine, errore] = std::from_chars(da, v.data() + v.size(), n);
  if (errore != std::errc() || fine != v.data() + v.size()) return std::nullopt;
  return n;
}

// The first bytes of a dBase table (dBase III to 7, FoxPro, Visual FoxPro), checked before the
// library reads it: the version byte, and a header and records that fit in the file.
bool intestazioneValida(const QString& percorso, QString* motivo) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) {
    *motivo = f.errorString();
    return false;
  }
  const QByteArray t = f.read(32);
  if (t.size() < 32) {
    *motivo = QStringLiteral("intestazione incompleta");
    return false;
  }
  static const QByteArray versioni("\x02\x03\x04\x05\x30\x31\x32\x43\x63\x7B\x83\x8B\x8E\xCB\xF5\xFB", 16);
  const auto* b = reinterpret_cast<const uchar*>(t.constData());
  const quint32 record = qFromLittleEndian<quint32>(b + 4);
  const quint16 intestazione = qFromLittleEndian<quint16>(b + 8);
  const quint16 lunghezza = qFromLittleEndian<quint16>(b + 10);
  const int mese = b[2], giorno = b[3];
  if (!versioni.contains(t[0]) || mese > 12 || giorno > 31 || intestazione < 33 || lunghezza < 1) {
    *motivo = QStringLiteral("non è una tabella dBase");
    return false;
  }
  if (quint64(intestazione) + quint64(record) * lunghezza > quint64(f.size())) {
    *motivo = QStringLiteral("l'intestazione dichiara %1 record, il file ne contiene meno").arg(record);
    return false;
  }
  return true;
}

}  // namespace

TabellaDbf::~TabellaDbf() { Chiudi(); }

bool TabellaDbf::Apri(const QString& percorso, QString* errore) {
  Chiudi();
  const QString nome = QFileInfo(percorso).fileName();
  QString motivo;
  if (!QFileInfo(percorso).isFile()) motivo = QStringLiteral("file non trovato");
  else if (intestazioneValida(percorso, &motivo))
    if (!(dbf_ = DBFOpen(QFile::encodeName(percorso).constData(), "rb"))) motivo = QStringLiteral("non leggibile");
  if (dbf_) {
    // The record starts with its deletion mark; the fields follow in order.
    int inizio = 1;
    for (int i = 0; i < NumeroCampi(); ++i) {
      int larghezza = 0;
      DBFGetFieldInfo(h(dbf_), i, nullptr, &larghezza, nullptr);
      inizio_ << inizio;
      larghezza_ << larghezza;
      inizio += larghezza;
    }
    intestazione_ = h(dbf_)->nHeaderLength;
    lunghezza_ = h(dbf_)->nRecordLength;
    file_.setFileName(percorso);
    if (!file_.open(QIODevice::ReadOnly)) lunghezza_ = 0;  // the library reads each record then
    return true;
  }
  if (errore) *errore = QStringLiteral("Impossibile leggere la tabella dBase %1: %2.").arg(nome, motivo);
  return false;
}

void TabellaDbf::Chiudi() {
  if (dbf_) DBFClose(h(dbf_));
  dbf_ = nullptr;
  record_ = -1;
  inizio_.clear();
  larghezza_.clear();
  file_.close();
  blocco_.clear();
  primoDelBlocco_ = nelBlocco_ = 0;
}

int TabellaDbf::NumeroRecord() const { return dbf_ ? DBFGetRecordCount(h(dbf_)) : 0; }
int TabellaDbf::NumeroCampi() const { return dbf_ ? DBFGetFieldCount(h(dbf_)) : 0; }

QString TabellaDbf::NomeCampo(int campo) const {
  if (!dbf_ || campo < 0 || campo >= NumeroCampi()) return {};
  char nome[XBASE_FLDNAME_LEN_READ + 1] = {};
  DBFGetFieldInfo(h(dbf_), campo, nome, nullptr, nullptr);
  return QString::fromLatin1(nome);
}

char TabellaDbf::TipoCampo(int campo) const {
  return dbf_ && campo >= 0 && campo < NumeroCampi() ? DBFGetNativeFieldType(h(dbf_), campo) : '\0';
}

int TabellaDbf::IndiceCampo(const QString& nome) const {
  for (int i = 0; i < NumeroCampi(); ++i)
    if (NomeCampo(i).compare(nome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool TabellaDbf::Prossimo() {
  if (!dbf_) return false;
  const int n = NumeroRecord();
  while (++record_ < n) {
    if (lunghezza_ > 0 && (record_ < primoDelBlocco_ || record_ >= primoDelBlocco_ + nelBlocco_)) {
      const int quanti = std::min(kRecordPerBlocco, n - record_);
      primoDelBlocco_ = record_;
      nelBlocco_ = 0;
      if (file_.seek(intestazione_ + qint64(record_) * lunghezza_)) {
        blocco_ = file_.read(qint64(quanti) * lunghezza_);
        nelBlocco_ = int(blocco_.size() / lunghezza_);
      }
    }
    const char* t = tupla();
    if (!t || *t != '*') return true;
  }
  record_ = n;
  return false;
}

const char* TabellaDbf::tupla() const {
  if (record_ >= primoDelBlocco_ && record_ < primoDelBlocco_ + nelBlocco_)
    return blocco_.constData() + qsizetype(record_ - primoDelBlocco_) * lunghezza_;
  // A record the block did not hold (the file shrank while read): the library's own reading.
  return DBFReadTuple(h(dbf_), record_);
}

QByteArrayView TabellaDbf::senzaBianchi(int campo) const {
  const char* t = tupla();
  if (!t) return {};
  QByteArrayView b(t + inizio_[campo], larghezza_[campo]);
  while (!b.isEmpty() && b.front() == ' ') b = b.sliced(1);
  while (!b.isEmpty() && b.back() == ' ') b.chop(1);
  return b;
}

bool TabellaDbf::Vuoto(int campo) const {
  return !valido(campo) || record_ >= NumeroRecord() || DBFIsAttributeNULL(h(dbf_), record_, campo);
}

QString TabellaDbf::Testo(int campo) const {
  if (!valido(campo) || record_ >= NumeroRecord()) return {};
  // The record's own bytes: the library's reading would trim the leading blanks too.
  const char* t = tupla();
  if (!t) return {};
  QByteArrayView b(t + inizio_[campo], larghezza_[campo]);
  // Padded on the right to the field's width.
  while (!b.isEmpty() && (b.back() == ' ' || b.back() == '\0')) b.chop(1);
  // ASCII, the common case, reads alike in both encodings.
  if (!b.isEmpty() && std::all_of(b.begin(), b.end(), [](char c) { return uchar(c) < 0x80; }))
    return QString::fromLatin1(b);
  return decodificaTesto(b.toByteArray());
}

std::optional<double> TabellaDbf::Numero(int campo) const {
  if (!valido(campo) || record_ >= NumeroRecord()) return std::nullopt;
  const char tipo = TipoCampo(campo);
  if (tipo != 'N' && tipo != 'F') return std::nullopt;
  // A plain number is never one of the library's empty values.
  if (const auto n = numeroSemplice(senzaBianchi(campo))) return n;
  if (Vuoto(campo)) return std::nullopt;
  bool ok = false;
  const double v = Testo(campo).trimmed().toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QDate> TabellaDbf::Data(int campo) const {
  if (!valido(campo) || record_ >= NumeroRecord() || TipoCampo(campo) != 'D') return std::nullopt;
  // Eight digits, the common case, read by hand (all zeros, the library's empty date, is no
  // date either way).
  if (const QByteArrayView b = senzaBianchi(campo);
      b.size() == 8 && std::all_of(b.begin(), b.end(), cifra)) {
    const auto parte = [&b](int da, int n) {
      int v = 0;
      for (int i = da; i < da + n; ++i) v = v * 10 + (b[i] - '0');
      return v;
    };
    const QDate d(parte(0, 4), parte(4, 2), parte(6, 2));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
  }
  if (Vuoto(campo)) return std::nullopt;
  const QDate d = QDate::fromString(Testo(campo).trimmed(), QStringLiteral("yyyyMMdd"));
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<bool> TabellaDbf::Logico(int campo) const {
  if (Vuoto(campo) || TipoCampo(campo) != 'L') return std::nullopt;
  const QString t = Testo(campo).trimmed().toUpper();
  if (t == u"T" || t == u"Y") return true;
  if (t == u"F" || t == u"N") return false;
  return std::nullopt;
}

}  // namespace orv
