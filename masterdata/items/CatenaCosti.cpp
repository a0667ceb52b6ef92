/*
 * Carries a changed cost or discount down the chain and, from the net cost onwards, lifts a cost
 * further up that has become the lower one.
 */
#include "masterdata/items/CatenaCosti.h"

#include "core/util/Arrotondamenti.h"

namespace orv {

double ScontoCascata(const std::array<double, 5>& s) {
  return ScontoComposto(s[0], s[1], s[2], s[3], s[4], 0);
}

double ScontoDa(double a, double b) {
  if (a <= 0) return 0;
  double r = b * 100 / a;
  RoundMio(r, 2, QStringLiteral("v"));
  return 100 - r;
}

double Scontato(double costo, const std::array<double, 5>& s) {
  const double c = ScontoCascata(s);
  return c != 0 ? costo * (100 - c) / 100 : costo;
}

CostiArticolo CatenaCosti(CostiArticolo c, int posizione) {
  if (posizione < 0 || posizione > 12) return c;
  double& L = c.listino;
  double& N = c.netto;
  double& I = c.nettissimo;
  if (posizione <= 5) {
    N = Scontato(L, c.base);
    I = Scontato(N, c.extra);
  } else if (posizione <= 11) {
    if (N > L) {
      L = N;
      c.base = {};
    }
    I = Scontato(N, c.extra);
  } else {
    // Net goes before list so that a rise travels all the way: net-net 110 over net 90 and list
    // 100 makes both 110 and clears both cascades.
    if (N < I) {
      N = I;
      c.extra = {};
    }
    if (N > L) {
      L = N;
      c.base = {};
    }
    if (ScontoCascata(c.base) != 0) {
      if (L == N) c.base = {};
    } else if (L > N) {
      c.base = {ScontoDa(L, N), 0, 0, 0, 0};
    }
    if (ScontoCascata(c.extra) != 0) {
      if (N == I) c.extra = {};
    } else if (N > I) {
      // With no extra discounts yet, net 80 and net-net 60 give 60 * 100 / 80 = 75, hence a first
      // discount of 25.
      c.extra = {ScontoDa(N, I), 0, 0, 0, 0};
    }
  }
  for (double* v : {&L, &N, &I}) RoundMio(*v, 5, QStringLiteral("v"));
  return c;
}

}  // namespace orv
