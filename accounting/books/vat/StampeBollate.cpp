// The official books as named prints of "LudrafinRK --stampa": the switch is the consent of a
// final print, whose marks the caller writes once the output is ready.
#include <cmath>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/books/vat/Giornale.h"
#include "accounting/books/vat/RegistriIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "platform/FormatoItaliano.h"

namespace orv::contabilita {

namespace {

// Case does not matter. Blank or other text gives nullopt, which the callers refuse instead of
// reading it as N.
std::optional<bool> sN(const QString& v) {
  if (v.compare("S", Qt::CaseInsensitive) == 0) return true;
  if (v.compare("N", Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

// A final print starts after the page stored for the book, unless StampaP5 was given.
void primaPagina(StampaTesto& s, const ContestoStampa& c, const QString& chiave) {
  if (c.parametri.contains("StampaP5")) return;
  bool ok = false;
  const int p = c.dm->ReadStringIniFile("Stampe", chiave, "0").trimmed().toInt(&ok);
  // A stored 13 gives 12; a stored 1 or 0, or text that is not a whole number, gives 0, so the
  // value is never negative.
  s.StampaP5 = ok && p - 1 > 0 ? p - 1 : 0;
}

}  // namespace

// The parameters are checked before the database is read, so a wrong call ends early with a
// message in `errore`, which may be null. `tipo` must be a capital T or M, while the S/N switches
// accept either case.
bool StampaRegistroIva(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  const auto effettiva = sN(c.parametri.value("effettiva", "N"));
  const auto liquidazione = sN(c.parametri.value("liquidazione", "N"));
  bool libroOk = false;
  const int libro = c.parametri.value("libro").toInt(&libroOk);
  const QString tipo = c.parametri.value("tipo", "T");
  bool nOk = false;
  const int n = c.parametri.value("intervallo").toInt(&nOk);
  if (!effettiva || !liquidazione || !libroOk || (tipo != QLatin1String("T") && tipo != QLatin1String("M"))) {
    if (errore) *errore = QStringLiteral("Uso: registro-iva libro=<ID> tipo=T|M intervallo=<n> "
                                         "[liquidazione=S|N] [credito=<importo>] [effettiva=S|N]");
    return false;
  }
  // Tested apart from the usage check so that a missing or non-numeric interval gets its own
  // message; its range is not checked here.
  if (!nOk) {
    if (errore) *errore = QStringLiteral("Tipo intervallo non valido.");
    return false;
  }
  double credito = 0;
  if (c.parametri.contains("credito")) {
    // An absent credit counts as 0, but one that cannot be read stops the print even when
    // liquidazione is N.
    const std::optional<double> v = leggiNumero(c.parametri.value("credito"));
    if (!v) {
      if (errore) *errore = "Valore non valido per credito: " + c.parametri.value("credito");
      return false;
    }
    credito = *v;
  }
  return StampaORifiuto(errore, [&] {
    // The book must exist before its stored page is looked up, because the key of that page is
    // built from its number.
    if (!ValoreContabile(c.dm->Conn(), "SELECT 1 FROM LIBRIIVA WHERE ID = ?", {libro}).isValid())
      throw RifiutoStampa("Registro IVA " + QString::number(libro) + " inesistente.");
    primaPagina(s, c, "Pagina_LibroIVA_" + QString::number(libro));
    RichiestaLibroIva r;
    r.libro = libro;
    r.TipoInt = tipo;
    r.Intervallo = n;
    r.Liquidazione = *liquidazione;
    r.Effettiva = *effettiva;
    // A credit given without liquidazione=S is dropped here, not refused.
    r.Credito = *liquidazione ? credito : 0;
    r.ChiediConsenso = false;
    EsitoLibroIva e = CreaLibroIVA(*c.dm, s, r);
    // The caller may pass no pointer for the marks; the print itself does not depend on it.
    if (c.bollatura) *c.bollatura = e.bollatura;
    return e.prodotto;
  });
}

bool StampaGiornaleBollato(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  const auto effettiva = sN(c.parametri.value("effettiva", "N"));
  if (!effettiva) {
    if (errore) *errore = QStringLiteral("Uso: giornale [effettiva=S|N]");
    return false;
  }
  return StampaORifiuto(errore, [&] {
    primaPagina(s, c, QStringLiteral("Pagina_Giornale"));
    // The third argument is the opposite of the switch: effettiva=N, which is also the default,
    // passes true.
    EsitoGiornale e = StampaGiornale(*c.dm, s, !*effettiva, false);
    if (c.bollatura) *c.bollatura = e.bollatura;
    return e.prodotto;
  });
}

// Takes no parameters, applies no stored page and leaves c.bollatura alone; true means that the
// print ended without an exception.
bool StampaResocontoIva(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  return StampaORifiuto(errore, [&] {
    ResocontoIVAAnnuale(*c.dm, s);
    return true;
  });
}

}  // namespace orv::contabilita
