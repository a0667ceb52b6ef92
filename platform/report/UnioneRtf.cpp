/*
 * Fills an RTF template from a header data set and an optional detail data set. The template is
 * split into bands: the header band comes out once, the detail band once per record and the footer
 * band once, with each value converted to RTF text as it is placed. The file version wraps the
 * same merge between a read and a write.
 */
#include "platform/report/UnioneRtf.h"

#include <QFile>
#include <QSaveFile>

#include "platform/report/ModelloReport.h"

namespace orv {
namespace {

// Braces typed in a word processor's text reach the file escaped: back to the plain marks.
QString segnapostiPiani(QString testo) {
  testo.replace(QLatin1String("\\{\\{"), QLatin1String("{{"));
  testo.replace(QLatin1String("\\}\\}"), QLatin1String("}}"));
  return testo;
}

// A negative `riga` reads the data set's current record, otherwise the given row. A closed or
// empty set, or an unknown field, gives empty text, so the placeholder vanishes.
QString valoreRtf(const DataSet* ds, int riga, const QString& nome) {
  if (!ds || !ds->Active() || ds->IsEmpty()) return {};
  const int c = ds->FindField(nome);
  if (c < 0) return {};
  const QVariant v = riga < 0 ? ds->Value(c) : ds->ValoreRiga(riga, c);
  return TestoRtf(TestoValoreReport(v, ds->Field(c).Tipo, ds->Field(c).Decimali));
}

}  // namespace

QString TestoRtf(const QString& testo) {
  QString out;
  out.reserve(testo.size());
  for (const QChar ch : testo) {
    const char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += QLatin1Char('\\');
      out += ch;
    } else if (u == '\n') {
      // The trailing space ends the control word; without it, following letters would be read as
      // part of its name.
      out += QLatin1String("\\line ");
    } else if (u == '\r') {
      continue;
    } else if (u < 0x80) {
      out += ch;
    } else {
      // \uN takes a signed 16-bit number; '?' is what readers without Unicode show.
      out += QStringLiteral("\\u%1?").arg(static_cast<int>(static_cast<qint16>(u)));
    }
  }
  return out;
}

QString UnisciRtf(const QString& modello, const DataSet* testa, const DataSet* dettaglio) {
  const ModelloReport m = ModelloReport::DaTesto(segnapostiPiani(modello));
  const auto perTesta = [testa](const QString& nome) { return valoreRtf(testa, -1, nome); };
  QString out = SostituisciSegnaposti(m.BandaTesta, perTesta);
  if (m.ConDettaglio && dettaglio && dettaglio->Active()) {
    for (int r = 0; r < dettaglio->RecordCount(); ++r)
      out += SostituisciSegnaposti(m.BandaDettaglio, [&](const QString& nome) {
        // A name the detail set lacks is looked up in the header, so detail lines can repeat
        // header fields.
        return dettaglio->HasField(nome) ? valoreRtf(dettaglio, r, nome) : perTesta(nome);
      });
  }
  out += SostituisciSegnaposti(m.BandaPiede, perTesta);
  return out;
}

bool UnisciRtfSuFile(const QString& fileModello, const QString& destinazione,
                     const DataSet* testa, const DataSet* dettaglio, QString* errore) {
  QFile in(fileModello);
  if (!in.open(QIODevice::ReadOnly)) {
    if (errore) *errore = in.errorString();
    return false;
  }
  // RTF is 7-bit by its own rules; older files in the Windows code page keep their bytes.
  const QByteArray grezzo = in.readAll();
  // Latin-1 maps each byte to one character and back, so template bytes survive the round trip
  // unchanged.
  const QString testo = QString::fromLatin1(grezzo);
  QSaveFile out(destinazione);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(UnisciRtf(testo, testa, dettaglio).toLatin1()) < 0 || !out.commit()) {
    if (errore) *errore = out.errorString();
    return false;
  }
  return true;
}

}  // namespace orv
