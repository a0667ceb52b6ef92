/*
 * Converts one amount into the print's currency through TDM, taking a blank source currency as the
 * print's own, and stops the print when no rate is found.
 */
#include "accounting/books/print/ValutaStampa.h"

#include "accounting/core/TDM.h"

namespace orv::contabilita {

double InValutaLibro(TDM& dm, const QString& da, const ValutaLibro& libro, double importo,
                     const QString& modo, double passo) {
  const QString origine = da.trimmed().isEmpty() ? libro.valuta : da.trimmed();
  const std::optional<double> v = dm.InValuta(origine, libro.valuta, importo, modo, passo);
  if (!v) throw RifiutoStampa(QStringLiteral("Tasso di conversione non trovato."), true);
  return *v;
}

}  // namespace orv::contabilita
