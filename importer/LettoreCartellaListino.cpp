/*
 * Opens the workbook and reads cells of its active sheet as text, number or date for the readers
 * derived from it. ApriCartella must succeed first, since the cell methods use xls_ and the data
 * module unchecked. The derived reader sets totale_ and moves riga_, which decides the row all
 * three read.
 */
#include "importer/LettoreCartellaListino.h"

#include <QDateTime>
#include <QFileInfo>

#include "importer/UDMMolvrade.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {
enum TipoUscita { Testo = 1, Reale = 3, Data = 4 };
}

bool LettoreCartellaListino::ApriCartella() {
  const QString& nf = contesto_.nomeFile;
  // Checked before any table is touched: without a list there is nothing to load.
  if (!QFileInfo(nf).isFile()) return Fallisci(QStringLiteral("File del listino non trovato."));
  // Without a data module the failure is reported the same way, only with no reason after the file
  // name.
  if (!contesto_.dm || !contesto_.dm->ApriXLS(nf, xls_)) {
    const QString motivo = contesto_.dm ? contesto_.dm->UltimoErrore() : QString();
    return Fallisci(QStringLiteral("Impossibile leggere la cartella Excel %1%2")
                        .arg(QFileInfo(nf).fileName(), motivo.isEmpty() ? QStringLiteral(".")
                                                                        : QStringLiteral(": ") + motivo));
  }
  xls_->SelezionaFoglio(1);
  return true;
}

QString LettoreCartellaListino::Testo(int colonna, int lunghezza) const {
  // Never null: an empty text is stored as such.
  if (colonna < 1) return QLatin1String("");
  const QString t =
      contesto_.dm->GetValoreCella(xls_.get(), riga_, colonna, QString(), TipoUscita::Testo, lunghezza)
          .toString();
  return t.isNull() ? QString(QLatin1String("")) : t;
}

std::optional<double> LettoreCartellaListino::Numero(int colonna, int decimali) const {
  if (colonna < 1) return std::nullopt;
  // The module gives 0 for a text that is no number: that is no value here.
  const CellaLetta* c = xls_->Cella(riga_, colonna);
  // A text such as "n.d." yields no value, so the caller's default applies, while a cell that
  // really holds 0 remains 0.
  if (!c || (c->tipo == CellaLetta::Tipo::Testo && !leggiNumeroRegionale(c->valore.toString().trimmed())))
    return std::nullopt;
  const QVariant v =
      contesto_.dm->GetValoreCella(xls_.get(), riga_, colonna, QVariant(), TipoUscita::Reale, decimali);
  if (!v.isValid()) return std::nullopt;
  return v.toDouble();
}

std::optional<QDate> LettoreCartellaListino::Data(int colonna) const {
  if (colonna < 1) return std::nullopt;
  const QVariant v = contesto_.dm->GetValoreCella(xls_.get(), riga_, colonna, QVariant(), TipoUscita::Data, 0);
  // The second test rejects a value that does not convert to a date; any time of day is dropped
  // below.
  if (!v.isValid() || !v.toDateTime().isValid()) return std::nullopt;
  return v.toDateTime().date();
}

}  // namespace orv
