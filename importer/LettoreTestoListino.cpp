#include "importer/LettoreTestoListino.h"

#include <QDir>
#include <algorithm>

#include "importer/UIdentificaListini.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

constexpr qint64 kBlocco = 1 << 16;

// The UTF-16 byte order a file begins with, none without its mark.
std::optional<QStringConverter::Encoding> marcaUtf16(QFile& f) {
  char bom[2];
  if (f.peek(bom, 2) != 2) return std::nullopt;
  if (uchar(bom[0]) == 0xFF && uchar(bom[1]) == 0xFE) return QStringConverter::Utf16LE;
  if (uchar(bom[0]) == 0xFE && uchar(bom[1]) == 0xFF) return QStringConverter::Utf16BE;
  return std::nullopt;
}

}  // namespace

LineeTesto::LineeTesto(const QString& file) : file_(file) {
  if (!file_.open(QIODevice::ReadOnly)) {
    errore_ = QStringLiteral("Impossibile leggere il file %1.").arg(QFileInfo(file).fileName());
    return;
  }
  const auto utf16 = marcaUtf16(file_);
  if (!utf16) {
    file_.close();
    testo_ = std::make_unique<TTextStream>(file);
    return;
  }
  // Half a character at the end: the file was cut, and its last line with it.
  if (file_.size() % 2) {
    errore_ = QStringLiteral("Il file %1 è in UTF-16 ma ha un numero dispari di byte: è troncato.")
                  .arg(QFileInfo(file).fileName());
    return;
  }
  decoder_ = QStringDecoder(*utf16);  // the mark is skipped by the decoder
  riempi();
}

void LineeTesto::riempi() {
  buffer_.remove(0, inizio_);
  inizio_ = 0;
  const QByteArray dati = file_.read(kBlocco);
  if (dati.isEmpty()) {
    fine_ = true;
    return;
  }
  buffer_ += decoder_.decode(dati);
}

bool LineeTesto::Eof() const {
  if (testo_) return testo_->Eof();
  return !errore_.isEmpty() || (fine_ && inizio_ >= buffer_.size());
}

void LineeTesto::ReadLn(QString& riga) {
  if (testo_) {
    testo_->ReadLn(riga);
    return;
  }
  chiusa_ = false;
  qsizetype cerca = inizio_;
  for (;;) {
    const qsizetype lf = buffer_.indexOf(u'\n', cerca);
    if (lf >= 0 && lf > inizio_ && buffer_[lf - 1] == u'\r') {
      riga = buffer_.mid(inizio_, lf - 1 - inizio_);
      inizio_ = lf + 1;
      chiusa_ = true;
      break;
    }
    if (lf >= 0) {  // a lone LF belongs to the line
      cerca = lf + 1;
      continue;
    }
    if (fine_) {
      riga = buffer_.mid(inizio_);
      if (riga.endsWith(u'\r')) riga.chop(1);
      inizio_ = buffer_.size();
      break;
    }
    const qsizetype letti = buffer_.size() - inizio_;
    riempi();
    cerca = std::max<qsizetype>(0, letti - 1);
  }
  if (riga.contains(u'\r')) riga.remove(u'\r');
  if (inizio_ >= buffer_.size() && !fine_) riempi();
}

int LineeTesto::Conta(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const auto utf16 = marcaUtf16(f);
  if (!utf16) return GetNRighe(file);
  QStringDecoder d(*utf16);
  qint64 righe = 0;
  QChar ultimo;
  for (QByteArray b; !(b = f.read(kBlocco)).isEmpty();) {
    const QString t = d.decode(b);
    righe += t.count(u'\n');
    if (!t.isEmpty()) ultimo = t.back();
  }
  if (!ultimo.isNull() && ultimo != u'\n') ++righe;
  return int(righe);
}

namespace campo {
namespace {

// Digits with an optional sign, few enough not to overflow `cifreMassime`: the value; anything
// else (none when it is not that simple) is left to Qt's own conversion.
std::optional<qint64> cifreSemplici(QStringView v, int cifreMassime) {
  qsizetype i = !v.isEmpty() && (v[0] == u'-' || v[0] == u'+') ? 1 : 0;
  const qsizetype cifre = v.size() - i;
  if (cifre < 1 || cifre > cifreMassime) return std::nullopt;
  qint64 n = 0;
  for (; i < v.size(); ++i) {
    const char16_t c = v[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + (c - u'0');
  }
  return v[0] == u'-' ? -n : n;
}

}  // namespace

QString Testo(QStringView v) {
  if (v.isEmpty()) return QString(QLatin1String(""));
  // ASCII, the common case, upper-cased by hand; any other text through the full Unicode rules.
  QString s(v.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(s.data());
  for (qsizetype i = 0; i < v.size(); ++i) {
    const char16_t c = v[i].unicode();
    if (c >= 0x80) return v.toString().toUpper();
    d[i] = c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
  }
  return s;
}

QString Caso(QStringView v) {
  QString s = v.toString();
  return s.isNull() ? QString(QLatin1String("")) : s;
}

std::optional<int> Intero(QStringView v) {
  v = v.trimmed();
  if (const auto n = cifreSemplici(v, 9)) return int(*n);
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<qint64> Intero64(QStringView v) {
  v = v.trimmed();
  if (const auto n = cifreSemplici(v, 18)) return n;
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> Numero(QStringView v) {
  // Digits alone, the common case, read by hand: such a whole number is a double exactly (a
  // negative zero is left to Qt, which keeps its sign).
  if (const auto n = cifreSemplici(v, 15); n && !(*n == 0 && v.startsWith(u'-'))) return double(*n);
  bool ok = false;
  const double d = v.toString().toDouble(&ok);
  return ok ? std::optional<double>(d) : std::nullopt;
}

double Decimale(QStringView v) {
  if (v.isEmpty()) return 0.0;
  const auto n = leggiNumeroRegionale(v);
  return n ? *n : 0.0;
}

QStringView Grezzo(const TracciatoFisso& t, QStringView riga, int indice) {
  const CampoFisso& c = t.campi()[indice];
  if (c.inizio > riga.size()) return {};
  return riga.mid(c.inizio - 1, std::min<qsizetype>(c.lunghezza, riga.size() - c.inizio + 1));
}

}  // namespace campo

bool LettoreTestoListino::ApriListino(const QString& cartella, const QString& nome,
                                      const QString& estensione, const QString& senzaFile) {
  QString riga, riga2;
  const QString lavoro =
      PreparaFile(contesto_.cartellaTemporanea, cartella, contesto_.nomeFile, -1, riga, {}, {}, riga2);
  const QStringList file = QDir(lavoro).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  const int scelto = nome.isEmpty() && estensione.isEmpty() ? (file.isEmpty() ? -1 : 0)
                                                            : Presente(file, nome, estensione);
  // Checked before any table is touched: without a list there is nothing to load.
  if (scelto < 0)
    return Fallisci(senzaFile.isEmpty() ? QStringLiteral("File del listino non trovato.") : senzaFile);
  nome_ = file[scelto];
  file_ = QDir(lavoro).filePath(nome_);
  testo_ = std::make_unique<LineeTesto>(file_);
  if (!testo_->isOpen()) return Fallisci(testo_->Errore());
  totale_ = LineeTesto::Conta(file_);
  return true;
}

LettoreListino::Esito LettoreTestoListino::Prossima(QString& linea, const TracciatoFisso& t,
                                                    int fineUltimoPrezzo) {
  if (finito_ || testo_->Eof()) return Esito::Fine;
  testo_->ReadLn(linea);
  ++riga_;
  if (std::all_of(linea.cbegin(), linea.cend(), [](QChar c) { return c.isSpace(); })) {
    // A blank line ends the reading; what follows is not read, and the user is told.
    finito_ = true;
    if (!testo_->Eof())
      Avvisa(QStringLiteral("lettura interrotta alla riga %1 (riga vuota)").arg(riga_));
    return Esito::Saltata;
  }
  if (!testo_->UltimaRigaChiusa() && linea.size() < fineUltimoPrezzo)
    return ErroreRiga(riga_, nome_,
                      QStringLiteral("riga troncata a %1 caratteri, il tracciato ne prevede %2")
                          .arg(linea.size())
                          .arg(t.lunghezzaRecord()));
  return Esito::Riga;
}

}  // namespace orv
