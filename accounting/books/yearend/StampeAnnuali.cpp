// The year-end and fixed-asset prints as named prints of "LudrafinRK --stampa".
#include "accounting/books/assets/StampeCespiti.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/yearend/Bilanci.h"
#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"

namespace orv::contabilita {

namespace {

// The default applies only when the parameter is absent. Case is ignored, so "s" is true, while
// "si" or an empty value gives nullopt, which callers must test before dereferencing.
std::optional<bool> sN(const ContestoStampa& c, const char* nome, const char* predefinito) {
  const QString v = c.parametri.value(QString::fromLatin1(nome), QString::fromLatin1(predefinito));
  if (v.compare("S", Qt::CaseInsensitive) == 0) return true;
  if (v.compare("N", Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

// Always false, so a caller can store the usage text and refuse in a single return; `errore` may
// be null.
bool uso(QString* errore, const char* testo) {
  if (errore) *errore = QString::fromUtf8(testo);
  return false;
}

}  // namespace

// The parameter is checked before `s` is touched, so a bad value produces the usage text and no
// output.
bool StampaBilancioVerificaNominata(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  const auto analitico = sN(c, "analitico", "S");
  if (!analitico) return uso(errore, "Uso: bilancio-verifica [analitico=S|N]");
  return StampaORifiuto(errore, [&] {
    StampaBilancioVerifica(*c.dm, s, *analitico);
    return true;
  });
}

bool StampaBilancioNominata(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  OpzioniBilancio o;
  o.EP = c.parametri.value("ep", "P");
  const auto analitico = sN(c, "analitico", "S");
  const auto subtotali = sN(c, "subtotali", "N");
  const auto codici = sN(c, "codici", "N");
  const QString analisi = c.parametri.value("analisi", "0");
  // All options are checked together and share one usage text. Unlike the S/N switches, `ep` is
  // case-sensitive: "p" is refused. Since `analisi` can only be "0" or "-1" past this point, the
  // toInt below cannot fail.
  if ((o.EP != QLatin1String("P") && o.EP != QLatin1String("E")) || !analitico || !subtotali || !codici ||
      (analisi != QLatin1String("0") && analisi != QLatin1String("-1")))
    return uso(errore, "Uso: bilancio [ep=P|E] [analitico=S|N] [analisi=0|-1] [subtotali=S|N] [codici=S|N]");
  o.Analitico = *analitico;
  o.Analisi = analisi.toInt();
  o.Subtotali = *subtotali;
  o.Codici = *codici;
  // The template depends on the validated `ep` and is set before CreaBilancio starts writing to
  // `s`.
  s.Template = TemplateBilancio(o.EP);
  return StampaORifiuto(errore, [&] {
    CreaBilancio(*c.dm, s, o);
    return true;
  });
}

// Without the parameter the rows are printed without account subtotals.
bool StampaRiscontiNominata(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  const auto subtotali = sN(c, "subtotali", "N");
  if (!subtotali) return uso(errore, "Uso: risconti [subtotali=S|N]");
  return StampaORifiuto(errore, [&] {
    StampaRisconti(*c.dm, s, *subtotali);
    return true;
  });
}

// Takes no parameters of its own; whatever is in `c.parametri` is ignored, so there is no usage
// text to return.
bool StampaRegistroCespitiNominata(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  return StampaORifiuto(errore, [&] {
    StampaRegistroCespiti(*c.dm, s);
    return true;
  });
}

bool StampaSchedaCespiteNominata(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  bool ok = false;
  // A missing parameter gives an empty string, which fails the conversion just as "12a" does; zero
  // and negative codes are refused as well.
  const qint64 codice = c.parametri.value("cespite").toLongLong(&ok);
  if (!ok || codice <= 0) return uso(errore, "Uso: scheda-cespite cespite=<CODICE>");
  return StampaORifiuto(errore, [&] {
    const QVariant descr = ValoreContabile(c.dm->Conn(), "SELECT DESCRIZIONE FROM CESPITI WHERE CODICE = ?", {codice});
    // The asset is looked up before NuovaStampa, so an unknown code is refused with its own
    // message and no print is begun. The throw sits inside the lambda so that it passes through
    // StampaORifiuto, which also receives `errore`.
    if (!descr.isValid()) throw RifiutoStampa(QStringLiteral("Cespite %1 inesistente.").arg(codice));
    s.NuovaStampa();
    StampaScheda(*c.dm, s, codice, descr.toString(), true);
    s.ChiudiPaginaVuoto();
    return true;
  });
}

}  // namespace orv::contabilita
