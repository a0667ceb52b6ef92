#include "core/datamodule/TabelleFPA.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Excel.h"
#include "platform/Percorsi.h"
#include "platform/Zip.h"

namespace orv {
namespace {

// The workbook under its own name, or the same base name as .xlsx; looked up case-blind.
QString trovaFoglio(const QString& cartella) {
  for (const char* nome : {TabelleFPA::NomeFoglio, "TabelleFPA.xlsx"}) {
    const QString p = trovaFile(cartella, QString::fromLatin1(nome));
    if (QFileInfo(p).isFile()) return p;
  }
  return QString();
}

}  // namespace

TabelleFPA::TabelleFPA(QString cartellaUtente, QString indirizzo, Scaricatore scarica)
    : cartellaUtente_(std::move(cartellaUtente)),
      indirizzo_(std::move(indirizzo)),
      scarica_(std::move(scarica)) {}

QString TabelleFPA::cartella() const { return QDir(cartellaUtente_).filePath("FPA"); }

// Downloads and unpacks beside the current folder and swaps only a complete new copy in, so
// a failed download never costs the workbook already there.
bool TabelleFPA::scaricaESostituisci() {
  const QString nuova = cartella() + ".nuova";
  const QString zip = QDir(cartellaUtente_).filePath("TabFPA.zip");
  QDir(nuova).removeRecursively();
  QFile::remove(zip);
  const bool ok = scarica_ && scarica_(indirizzo_, zip) && estraiZip(zip, nuova) &&
                  !trovaFoglio(nuova).isEmpty();
  QFile::remove(zip);
  if (!ok) {
    QDir(nuova).removeRecursively();
    return false;
  }
  QDir vecchia(cartella());
  if (vecchia.exists() && !vecchia.removeRecursively()) {
    QDir(nuova).removeRecursively();
    return false;
  }
  return QDir().rename(nuova, cartella());
}

int TabelleFPA::caricaFogli(const QString& foglio) {
  for (auto& t : tabelle_) t.clear();
  CartellaExcel cartellaExcel;
  if (!cartellaExcel.apri(foglio)) return -11;
  for (int i = 0; i < NumeroTabelle; ++i) {
    if (i + 1 > cartellaExcel.numeroFogli()) return -(i + 1) * 10 - 1;
    const FoglioExcel& f = cartellaExcel.foglio(i + 1);
    QList<CodiceDescrizione> righe;
    for (int r = 2; r <= f.ultimaRiga(); ++r) {
      const QVariant c = f.cella(r, 1);
      if (!c.isValid()) continue;
      QString codice = c.toString();
      // Numeric codes come back as doubles: keep them as their integer text.
      if (c.typeId() == QMetaType::Double && c.toDouble() == static_cast<qint64>(c.toDouble()))
        codice = QString::number(static_cast<qint64>(c.toDouble()));
      righe.append({codice.trimmed(), f.cella(r, 2).toString().trimmed()});
    }
    tabelle_[i] = std::move(righe);
  }
  return 0;
}

int TabelleFPA::AggiornaTabelleFPA(bool forzaDownload) {
  if (!forzaDownload && !tabelle_[TRegimeFiscale].isEmpty()) return 0;
  int risultato = 0;
  if (forzaDownload || trovaFoglio(cartella()).isEmpty()) {
    assicuraCartella(cartellaUtente_);
    risultato = scaricaESostituisci() ? 0 : 155;
  }
  const QString foglio = trovaFoglio(cartella());
  if (foglio.isEmpty()) return -201;
  const int esito = caricaFogli(foglio);
  return esito != 0 ? esito : risultato;
}

}  // namespace orv
