#pragma once
// The three purchase costs of an item kept consistent with its two cascades of discounts: list
// cost, five base discounts, net cost, five extra discounts, net-net cost. Which figures move
// depends on the one the user left, by its position on the card (0 list cost, 1-5 base
// discounts, 6 net cost, 7-11 extra discounts, 12 net-net cost).
#include <array>

namespace orv {

struct CostiArticolo {
  double listino = 0;     // COSTOLORDO
  double netto = 0;       // COSTONETTO
  double nettissimo = 0;  // COSTONETTISSIMO
  std::array<double, 5> base{};   // SCONTOF1..5
  std::array<double, 5> extra{};  // SCONTOE1..5
};

// The figures after leaving the control at `posizione`; any other position changes nothing.
CostiArticolo CatenaCosti(CostiArticolo c, int posizione);

// The single discount of a cascade of five.
double ScontoCascata(const std::array<double, 5>& s);
// The discount that takes a to b: 100 - b * 100 / a, the ratio rounded to 2 decimals; 0 when a
// is not positive.
double ScontoDa(double a, double b);
// A cost after a cascade (the cost itself when the cascade is 0).
double Scontato(double costo, const std::array<double, 5>& s);

}  // namespace orv
