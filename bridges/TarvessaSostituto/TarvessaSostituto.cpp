// The price-list library as the main program's binding sees it, for its tests: it records each
// call, creates its "window" once (CREATELISTINI answers a handle, or 0 when it already
// exists), holds the groups "ACME;MET;" and answers an article XML. Variants built from this
// file lack an export (ORV_SENZA_*), answer a window of 0 (ORV_FINESTRA_ZERO) or raise in
// HIDESHOW and GETELENCOLIS (ORV_SOLLEVA).
#include <QString>
#include <QVariant>
#include <stdexcept>

#include "bridges/RegistroSostituti/RegistroSostituti.h"
#include "platform/TarvessaAbi.h"

ORV_REGISTRA_CARICAMENTO("Tarvessa")

namespace {

constexpr char kBase[] = "Tarvessa";
constexpr std::uint32_t kFinestra = 0x5A17;

// Shared by the exports and kept from one call to the next. DESTROYLISTINI puts it back to these
// initial values.
struct Stato {
  bool creata = false;
  bool visibile = false;
  QString scheda = QStringLiteral("DEFAULT");
};

Stato& stato() {
  static Stato s;
  return s;
}

// A null pointer is logged as JSON null. The exports call this first, so a call that then answers
// nothing or raises still leaves its line.
void registra(const char* esportazione, const QVariant* parametro) {
  orv::sostituti::RegistraChiamata(kBase, esportazione,
                                   parametro ? orv::sostituti::JsonDa(*parametro) : QJsonValue());
}

// A null pointer, a value that is no list and a list that is too short all give an empty text. The
// index must not be negative.
QString elemento(const QVariant* p, int i) {
  const QVariantList l = p ? p->toList() : QVariantList();
  return i < l.size() ? l.at(i).toString() : QString();
}

}  // namespace

#ifndef ORV_SENZA_GDIPLUS
ORV_ESPORTA void dxInitializeGDIPlus() { registra("dxInitializeGDIPlus", nullptr); }
#endif

ORV_ESPORTA void dxFinalizeGDIPlus() { registra("dxFinalizeGDIPlus", nullptr); }

#ifndef ORV_SENZA_CREATELISTINI
ORV_ESPORTA std::uint32_t CREATELISTINI(std::uint32_t, const QVariant* parametri, void*) {
  registra("CREATELISTINI", parametri);
#ifdef ORV_FINESTRA_ZERO
  return 0;
#else
  // The first call answers 0x5A17 and later ones 0, until DESTROYLISTINI clears the flag.
  if (stato().creata) return 0;
  stato().creata = true;
  return kFinestra;
#endif
}
#endif

#ifndef ORV_SENZA_DESTROYLISTINI
ORV_ESPORTA void DESTROYLISTINI(QVariant*) {
  registra("DESTROYLISTINI", nullptr);
  // Replaces the whole state, so the next CREATELISTINI answers the handle again and the sheet is
  // back to DEFAULT.
  stato() = Stato{};
}
#endif

ORV_ESPORTA void GETELENCOLIS(QVariant* risultato) {
  registra("GETELENCOLIS", nullptr);
#ifdef ORV_SOLLEVA
  throw std::runtime_error("GETELENCOLIS");
#endif
  // Before the window is created the result is left as the caller passed it.
  if (stato().creata) *risultato = QStringLiteral("ACME;MET;");
}

ORV_ESPORTA void HIDESHOW(QVariant*, const QVariant* parametri) {
  registra("HIDESHOW", parametri);
#ifdef ORV_SOLLEVA
  throw std::runtime_error("HIDESHOW");
#endif
  const QVariantList l = parametri->toList();
  // Only a Boolean false in first place hides. An empty list, a number 0 or a text "false" shows,
  // because the type is tested before the value.
  stato().visibile = l.isEmpty() || l.at(0).typeId() != QMetaType::Bool || l.at(0).toBool();
}

ORV_ESPORTA void POSIZIONA(QVariant*, const QVariant* parametri) {
  registra("POSIZIONA", parametri);
}

ORV_ESPORTA void COLLAPSENAVIGATORE(QVariant*, const QVariant* parametri) {
  registra("COLLAPSENAVIGATORE", parametri);
}

ORV_ESPORTA void INTERROGA(QVariant*, const QVariant* parametri) {
  registra("INTERROGA", parametri);
}

ORV_ESPORTA void ESTRAIARTICOLO(QVariant* risultato, const QVariant* parametri) {
  registra("ESTRAIARTICOLO", parametri);
  // An article needs the window and a code in element 2; otherwise the answer is an empty text.
  // Element 0 is the price list, and element 1 is not looked at.
  if (!stato().creata || elemento(parametri, 2).isEmpty()) {
    *risultato = QString();
    return;
  }
  const QString listino = elemento(parametri, 0).toHtmlEscaped();
  // Both values are escaped before they enter the markup. They are then substituted in one pass,
  // so a "%2" inside the price list stays as it is. "ACM" and "123" give the SIGLACODICE "ACM123".
  const QString codice = elemento(parametri, 2).toHtmlEscaped();
  *risultato = QStringLiteral(
                   "<ARTICOLI><RIGHE><RIGA><LISTINO_PROVENIENZA>%1</LISTINO_PROVENIENZA>"
                   "<SIGLA>%1</SIGLA><SIGLACODICE>%1%2</SIGLACODICE><DESCRIZIONE>Articolo %2"
                   "</DESCRIZIONE><PRODUTTORE>ACME</PRODUTTORE><EAN>8001234567890</EAN>"
                   "<PRZNETTISSIMO>12,50</PRZNETTISSIMO></RIGA></RIGHE></ARTICOLI>")
                   .arg(listino, codice);
}

ORV_ESPORTA void GETELENCOSCHEDESCO(QVariant* risultato, const QVariant* parametri) {
  registra("GETELENCOSCHEDESCO", parametri);
  if (stato().creata) *risultato = QStringLiteral("DEFAULT;PROMO;");
}

ORV_ESPORTA void SETSCHEDASCONTO(QVariant* risultato, const QVariant* parametri) {
  registra("SETSCHEDASCONTO", parametri);
  // The sheet is stored without looking at the window, and the answer repeats what was stored; a
  // missing element 0 stores an empty text.
  stato().scheda = elemento(parametri, 0);
  *risultato = stato().scheda;
}
