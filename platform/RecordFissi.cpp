/*
 * Builds and reads fixed-width text records from a table of fields. The constructor checks the
 * table and keeps the first fault in `errore_`; writing and leggi refuse to work while it is set.
 * scrivi turns named values into positions and leaves the rest to scriviPerPosizione, which checks
 * each value, pads it through formattaCampoFisso and places it in the record. For many lines,
 * indice finds a field once and valore then cuts its text from each line.
 */
#include "platform/RecordFissi.h"

#include <algorithm>

#include "platform/Codifica.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

bool soloCifre(const QString& v) {
  // A lone '-' and an empty text both fail, so callers must let empty values through beforehand.
  const qsizetype da = v.startsWith(u'-') ? 1 : 0;
  if (da == v.size()) return false;
  for (qsizetype i = da; i < v.size(); ++i)
    if (v[i] < u'0' || v[i] > u'9') return false;
  return true;
}

}  // namespace

std::optional<QString> formattaCampoFisso(const QString& valore, int larghezza,
                                          TipoCampoFisso tipo, AllineamentoCampo allineamento,
                                          bool taglia) {
  if (larghezza < 0) return std::nullopt;
  // Transliteration comes before the width check, which must count the characters actually
  // written.
  QString v = QString::fromLatin1(translitteraAscii(valore.trimmed()));
  if (v.size() > larghezza) {
    if (!taglia) return std::nullopt;
    v.truncate(larghezza);
  }
  // In width 5, "42" aligned right becomes "00042" as Numerico, but three blanks and "42" as
  // Decimale.
  const QChar riempi = tipo == TipoCampoFisso::Numerico ? u'0' : u' ';
  const QString pieno(larghezza - v.size(), riempi);
  return allineamento == AllineamentoCampo::Sinistra ? v + pieno : pieno + v;
}

TracciatoFisso::TracciatoFisso(QList<CampoFisso> campi, int lunghezzaRecord)
    : campi_(std::move(campi)), lunghezza_(lunghezzaRecord) {
  // Only a copy is sorted: campi_ keeps the declared order, on which indice and scriviPerPosizione
  // rely.
  QList<CampoFisso> ordinati = campi_;
  std::sort(ordinati.begin(), ordinati.end(),
            [](const CampoFisso& a, const CampoFisso& b) { return a.inizio < b.inizio; });
  for (qsizetype i = 0; i < ordinati.size() && errore_.isEmpty(); ++i) {
    // Once sorted, checking each field against the one before is enough: after columns 1-10, a
    // start at 10 overlaps and 11 does not.
    const CampoFisso& c = ordinati[i];
    if (c.inizio < 1 || c.lunghezza < 1 || c.fine() > lunghezza_)
      errore_ = QStringLiteral("Il campo %1 (colonne %2-%3) esce dal record di %4 caratteri.")
                    .arg(c.nome).arg(c.inizio).arg(c.fine()).arg(lunghezza_);
    else if (i > 0 && c.inizio <= ordinati[i - 1].fine())
      errore_ = QStringLiteral("I campi %1 e %2 si sovrappongono.")
                    .arg(ordinati[i - 1].nome, c.nome);
    for (qsizetype j = 0; j < i && errore_.isEmpty(); ++j)
      if (ordinati[j].nome.compare(c.nome, Qt::CaseInsensitive) == 0)
        errore_ = QStringLiteral("Il campo %1 è dichiarato due volte.").arg(c.nome);
  }
}

std::optional<QByteArray> TracciatoFisso::scrivi(const QHash<QString, QString>& valori,
                                                 QString* errore) const {
  // An invalid layout skips this search, so scriviPerPosizione reports the layout's own fault
  // rather than an unknown name.
  for (auto it = valori.cbegin(); valido() && it != valori.cend(); ++it)
    if (indice(it.key()) < 0) {
      if (errore) *errore = QStringLiteral("Campo %1 sconosciuto nel tracciato.").arg(it.key());
      return std::nullopt;
    }
  QList<QString> perPosizione;
  perPosizione.reserve(campi_.size());
  for (const CampoFisso& c : campi_) perPosizione << valori.value(c.nome);
  return scriviPerPosizione(perPosizione, errore);
}

std::optional<QByteArray> TracciatoFisso::scriviPerPosizione(const QList<QString>& valori, QString* errore) const {
  auto fallisci = [&](const QString& msg) -> std::optional<QByteArray> {
    if (errore) *errore = msg;
    return std::nullopt;
  };
  if (!valido()) return fallisci(errore_);
  QByteArray record(lunghezza_, ' ');
  for (qsizetype i = 0; i < campi_.size(); ++i) {
    const CampoFisso& c = campi_[i];
    const QString v = valori.value(i).trimmed();
    if (c.tipo == TipoCampoFisso::Numerico && !v.isEmpty() && !soloCifre(v))
      return fallisci(QStringLiteral("Il campo %1 ammette solo cifre: \"%2\".").arg(c.nome, v));
    // The number is only checked here; its text is not reformatted.
    if (c.tipo == TipoCampoFisso::Decimale && !v.isEmpty() && !leggiNumeroRegionale(v))
      return fallisci(QStringLiteral("Il campo %1 ammette solo un numero: \"%2\".").arg(c.nome, v));
    const auto testo = formattaCampoFisso(v, c.lunghezza, c.tipo, c.allineamento);
    if (!testo)
      return fallisci(QStringLiteral("Il valore del campo %1 supera i %2 caratteri: \"%3\".")
                          .arg(c.nome).arg(c.lunghezza).arg(v));
    // Columns count from 1 and bytes from 0: a field at column 11, width 5, fills bytes 10-14. The
    // text is exactly that wide, so the record keeps its length.
    record.replace(c.inizio - 1, c.lunghezza, testo->toLatin1());
  }
  return record;
}

std::optional<QHash<QString, QString>> TracciatoFisso::leggi(const QString& riga,
                                                             QString* errore) const {
  auto fallisci = [&](const QString& msg) -> std::optional<QHash<QString, QString>> {
    if (errore) *errore = msg;
    return std::nullopt;
  };
  if (!valido()) return fallisci(errore_);
  // Line ends are removed first so that they do not count toward the length.
  QString r = riga;
  while (r.endsWith(u'\n') || r.endsWith(u'\r')) r.chop(1);
  if (r.size() > lunghezza_)
    return fallisci(QStringLiteral("Riga di %1 caratteri, il tracciato ne prevede %2.")
                        .arg(r.size()).arg(lunghezza_));
  QHash<QString, QString> out;
  for (const CampoFisso& c : campi_) out.insert(c.nome, r.mid(c.inizio - 1, c.lunghezza).trimmed());
  return out;
}

int TracciatoFisso::indice(const QString& nome) const {
  for (qsizetype i = 0; i < campi_.size(); ++i)
    if (campi_[i].nome == nome) return int(i);
  return -1;
}

// The result points into the text behind `riga`, which must outlive it. On a 12-character line, a
// field on columns 11-15 gives what stands in the last two.
QStringView TracciatoFisso::valore(QStringView riga, int indice) const {
  if (indice < 0 || indice >= campi_.size()) return {};
  const CampoFisso& c = campi_[indice];
  if (c.inizio > riga.size()) return {};
  return riga.mid(c.inizio - 1, c.lunghezza).trimmed();
}

}  // namespace orv
