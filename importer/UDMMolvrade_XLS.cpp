// Workbooks of the importer: opening them whole or as a preview, and one cell as a typed value.
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "importer/UDMMolvrade.h"
#include "platform/FormatiExcel.h"
#include "platform/FormatoItaliano.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

enum TipoUscita { Testo = 1, Intero = 2, Reale = 3, Data = 4 };

// The whole trimmed text must be an integer: " 12 " gives 12, while "12,5" or an empty text gives
// nothing and lets the caller fall back on its default.
std::optional<qint64> interoDa(const QString& testo) {
  bool ok = false;
  const qint64 n = testo.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// A negative ndec leaves the value unrounded; 0 rounds to a whole number.
QVariant arrotondato(double v, int ndec) {
  if (ndec >= 0) RoundMioListini(v, ndec, QStringLiteral("v"));
  return v;
}

// A text as the regional setting reads a date (and a time after it, when there is one).
std::optional<QDateTime> dataDa(const QString& testo) {
  const QString t = testo.trimmed();
  if (const auto d = leggiData(t)) return d->startOfDay();
  // The whole text has already failed as a date, so a date, a space and "8:30" is split at the
  // first space. "8:30" fails the pattern with seconds and passes the shorter one. Both halves
  // must be valid, otherwise there is no date at all.
  const qsizetype spazio = t.indexOf(u' ');
  if (spazio > 0) {
    const auto d = leggiData(t.left(spazio));
    const QString o = t.mid(spazio + 1).trimmed();
    QTime ora = QTime::fromString(o, QStringLiteral("H:mm:ss"));
    if (!ora.isValid()) ora = QTime::fromString(o, QStringLiteral("H:mm"));
    if (d && ora.isValid()) return QDateTime(*d, ora);
  }
  return std::nullopt;
}

// A text cell, or the text a preview kept, as the kind asks.
QVariant daTesto(const QString& t, int tipo, int ndec, const QVariant& predefinito) {
  // The default is converted to the kind asked, so "abc" asked as Intero with the default "7"
  // answers the number 7, and a default that is no number answers 0.
  switch (tipo) {
    case Testo: return t;
    case Intero:
      if (const auto n = interoDa(t)) return *n;
      return predefinito.toLongLong();
    case Reale:
      if (const auto v = leggiNumeroRegionale(t)) return arrotondato(*v, ndec);
      return arrotondato(predefinito.toDouble(), ndec);
    case Data:
      if (const auto d = dataDa(t)) return *d;
      return predefinito.toDateTime();
    default: return predefinito;
  }
}

}  // namespace

bool TDMMolvrade::ApriXLS(const QString& nf, std::unique_ptr<CartellaXLS>& Xls, QStringList* Tabs,
                          bool virtuale) {
  ultimoErrore_.clear();
  const QFileInfo info(nf);
  const QString estensione = info.suffix().toUpper();
  // A refusal here leaves ultimoErrore_ empty, unlike a failed reading, which sets a text.
  if (!info.isFile() || (estensione != u"XLS" && estensione != u"XLSX")) return false;
  // Everything is read into new objects: the caller's workbook and the preview change only
  // once the file has been read.
  auto nuova = std::make_unique<CartellaXLS>();
  nuova->virtuale_ = virtuale;
  std::unique_ptr<TSparseCellArray> celle;
  std::unique_ptr<TCellReader> lettore;
  QString errore;
  bool ok = false;
  if (virtuale) {
    celle = std::make_unique<TSparseCellArray>();
    lettore = std::make_unique<TCellReader>(true, celle.get(), true);
    const int foglio = lettore->OnStartReading();
    ok = leggiCelleExcel(
        nf, foglio,
        [&lettore](const CellaLetta& c, const InfoCartellaLetta& i) { return lettore->OnCellRead(c, i); },
        &nuova->info_, &errore);
  } else {
    CartellaXLS* destinazione = nuova.get();
    ok = leggiCelleExcel(
        nf, 0,
        [destinazione](const CellaLetta& c, const InfoCartellaLetta&) {
          destinazione->aggiungi(c);
          return true;
        },
        &nuova->info_, &errore);
    // A workbook listing three sheets of which one entry was filled gets max(1, 3) = 3 entries, so
    // the empty sheets exist too. The max keeps the list from shrinking and losing cells.
    if (ok) nuova->fogli_.resize(std::max<qsizetype>(nuova->fogli_.size(), nuova->info_.fogli.size()));
  }
  if (!ok || nuova->info_.fogli.isEmpty()) {
    ultimoErrore_ = errore.isEmpty() ? QStringLiteral("La cartella Excel non ha fogli.") : errore;
    return false;
  }
  nuova->attivo_ = 1;
  if (Tabs) *Tabs = nuova->info_.fogli;
  if (virtuale) {
    // The reader was built on the address of these cells, which moving the unique_ptr does not
    // change; the two must therefore be replaced as a pair.
    CellData = std::move(celle);
    CellReader = std::move(lettore);
  }
  Xls = std::move(nuova);
  return true;
}

QVariant TDMMolvrade::GetValoreCella(const CartellaXLS* Xls, int riga, int colonna,
                                     const QVariant& val_default, int tipo_output, int ndec) {
  if (riga < 1 || colonna < 1 || !Xls) return val_default;
  QVariant r;
  if (Xls->Virtuale()) {
    // Only the read sheet was kept: the cells of any other are empty.
    const bool letto = CellData && CellReader && Xls->FoglioAttivo() == CellReader->SheetToRead;
    // Preview cells live in the shared CellData and not in Xls, whose active sheet only decides
    // whether they apply.
    const QString t = letto ? CellData->GetValue(riga, colonna) : QString();
    r = daTesto(t, tipo_output, ndec, val_default);
  } else if (tipo_output == Testo) {
    const CellaLetta* c = Xls->Cella(riga, colonna);
    // As text a missing cell is empty, whereas the other kinds answer val_default for it.
    r = c ? testoMostrato(*c, Xls->Info()) : QString();
  } else {
    const CellaLetta* c = Xls->Cella(riga, colonna);
    if (!c || c->tipo == CellaLetta::Tipo::Errore) return val_default;
    switch (c->tipo) {
      case CellaLetta::Tipo::Numero: {
        const double v = c->valore.toDouble();
        const bool data = Xls->Info().formatoData(c->formato);
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        if (tipo_output == Intero) return qint64(std::nearbyint(v));  // ties to even
        // The cell format decides between number and date: a number formatted as a date is refused
        // as Reale, and one without such a format is refused as Data.
        if (tipo_output == Reale) return data ? val_default : arrotondato(v, ndec);
        if (tipo_output == Data) {
          const QDateTime dt = dataDaSeriale(v, Xls->Info().data1904);
          return data && dt.isValid() ? QVariant(dt) : val_default;
        }
        return val_default;
      }
      case CellaLetta::Tipo::DataOra: return c->valore.toDateTime();
      case CellaLetta::Tipo::Testo: return daTesto(c->valore.toString(), tipo_output, ndec, val_default);
      case CellaLetta::Tipo::Booleano: return QVariant();  // no value of these kinds
      case CellaLetta::Tipo::Errore: break;
    }
    return val_default;
  }
  // For text ndec is a maximum length, not a count of decimals: " ABCDE " with 3 becomes "ABC".
  // With 0 or less the text keeps its blanks and length.
  if (tipo_output == Testo && ndec > 0) r = r.toString().trimmed().left(ndec);
  return r;
}

}  // namespace orv
