/*
 * Works out the look of one grid cell from its column name and the fields of its row, read through
 * a callback. ColoriCellaRiga passes its rules through Applica from the general to the specific,
 * so moving a rule changes which one wins. IconaCellaRiga is independent of the colours but shares
 * the same reading helpers and defaults.
 */
#include "documents/card/ColoriRighe.h"

namespace orv {

namespace {

// The default stands in only for a missing or null field. An empty string comes back empty, so a
// row with an empty STAMPALO is drawn grey like one set to "N".
QString Testo(const ValoreRiga& r, const char* campo, const char* predefinito) {
  const QVariant v = r(QLatin1String(campo));
  return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString::fromLatin1(predefinito);
}
double Numero(const ValoreRiga& r, const char* campo) { return r(QLatin1String(campo)).toDouble(); }

bool PrezziNascosti(const ValoreRiga& r) {
  // A row left out of the calculation counts as having hidden prices too. The colours and the icon
  // both ask here, so they agree.
  return Testo(r, "NASCONDIPREZZI", "N") == "S" || Testo(r, "CALCOLALO", "S") == "N";
}

// Invariato keeps what an earlier rule chose. A child row with hidden prices first gets yellow on
// silver, then silver text alone: silver on silver, which makes the price unreadable.
void Applica(ColoriCella& c, ColoreRiga testo, ColoreRiga sfondo) {
  if (testo != ColoreRiga::Invariato) c.testo = testo;
  if (sfondo != ColoreRiga::Invariato) c.sfondo = sfondo;
}

}  // namespace

ColoriCella ColoriCellaRiga(const QString& colonna, const ValoreRiga& r, const QString& tipodoc) {
  using C = ColoreRiga;
  ColoriCella c;
  if (Testo(r, "STAMPALO", "S") != "S") Applica(c, C::Grigio, C::Invariato);
  if (Numero(r, "RIGAPADRE") > 0) Applica(c, C::Giallo, C::Argento);
  if (PrezziNascosti(r) &&
      (colonna == "PREZZO" || colonna == "PREZZONETTO" || colonna == "TOTPARZ"))
    Applica(c, C::Argento, C::Invariato);
  if (colonna == "QTAEVASA") {
    const double qta = Numero(r, "QTA"), evasa = Numero(r, "QTAEVASA");
    // With QTA 10, an evasa of 0 gives 2 (red), 4 gives 3 (yellow) and 10 gives 4 (green).
    // FIXEVASA "S" forces green whatever the figures, and a quantity of zero or less leaves the
    // colours alone.
    const int stato = Testo(r, "FIXEVASA", "N") == "S" ? 1
                      : qta > 0                         ? (evasa == 0 ? 2 : evasa < qta ? 3 : 4)
                                                        : 0;
    if (stato == 1 || stato == 4) Applica(c, C::Giallo, C::Verde);
    if (stato == 2) Applica(c, C::Giallo, C::Rosso);
    if (stato == 3) Applica(c, C::Nero, C::Giallo);
  }
  if (colonna == "CODCOMPOSTO" && Testo(r, "DESCRIZIONE", "").startsWith("*** "))
    Applica(c, C::Giallo, C::Rosso);
  for (const char* margine : {"_MARGINE", "_MARGINEEURO"})
    if (colonna == QLatin1String(margine) && Numero(r, margine) != 0)
      Applica(c, C::Giallo, Numero(r, margine) > 0 ? C::Verde : C::Rosso);
  if (Testo(r, "CANCELLATO", "N") == "S") Applica(c, C::Giallo, C::Rosso);
  const double qta = Numero(r, "QTA");
  // A quantity of 5 against a minimum lot of 10 turns red. A missing _LOTTOMIN reads as 0, so it
  // raises no warning.
  if (tipodoc == "OAF" && colonna == "QTA" && qta > 0 && qta < Numero(r, "_LOTTOMIN"))
    Applica(c, C::Giallo, C::Rosso);
  return c;
}

int IconaCellaRiga(const QString& colonna, const ValoreRiga& r) {
  if (colonna == "TIPORIGA") {
    const QString t = Testo(r, "TIPORIGA", "");
    return t == "A" ? 55 : t == "O" ? 93 : t == "U" ? 94 : t == "P" ? 95 : t == "G" ? 15
           : t == "L" ? 45 : t == "S" ? 114 : 0;
  }
  if (colonna == "MOVMAG") {
    const QString m = Testo(r, "MOVMAG", "nessuno");
    return m == "carico" ? 78 : m == "scarico" ? 77 : m == "nessuno" ? 79 : 0;
  }
  if (colonna == "FORZATA") return Testo(r, "FORZATA", "N") == "S" ? 38 : 0;
  if (colonna == "CALCOLALO") return Testo(r, "CALCOLALO", "S") == "S" ? 54 : 0;
  if (colonna == "STAMPALO") return Testo(r, "STAMPALO", "S") == "S" ? 81 : 0;
  if (colonna == "NASCONDIPREZZI") return PrezziNascosti(r) ? 60 : 0;
  if (colonna == "PRZFISSO") return Testo(r, "PRZFISSO", "N") == "S" ? 23 : 0;
  if (colonna == "NOTA") return Testo(r, "NOTA", "").isEmpty() ? 0 : 201;
  // Columns without a rule here keep their text, unlike flag columns, which return 0 when unset.
  return -1;
}

}  // namespace orv
