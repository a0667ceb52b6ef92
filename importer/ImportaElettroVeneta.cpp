/*
 * Reads the Elettro Veneta fixed-width list, one row for each line that has both brand and code.
 * Apri checks the context's date and opens the text through the base class; Leggi takes a line
 * from Prossima, decodes its prices and four discounts, and fills the row. Unlike the Cambielli
 * lists, the discounts are read from the line and only their combined figure is computed.
 */
#include "importer/ImportaElettroVeneta.h"

#include "core/util/Arrotondamenti.h"

namespace orv {
namespace {

enum Campo { Descrizione, Codice, Sigla, Um, Prezzo, Sc1, Sc2, Sc3, Sc4, Netto, Ean, Codice2, Produttore, Pezzi };

constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto D = TipoCampoFisso::Decimale;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto R = AllineamentoCampo::Destra;

}  // namespace

// Price, four discounts and net price follow one another without gaps from column 107 to 156, so
// widening one shifts all those after it. NPEZZI closes the record, from 243 to 247.
const TracciatoFisso& ImportaElettroVeneta::Tracciato() {
  // In the order of the Campo names above.
  static const TracciatoFisso tracciato(
      {{"DESCRIZIONE", 14, 45, T},      {"CODICE", 59, 16, T},  {"SIGLA", 84, 5, T},
       {"UM", 90, 2, T},                {"PRZPUBBLICO", 107, 15, D, R},
       {"SC1", 122, 5, D, R},           {"SC2", 127, 5, D, R},  {"SC3", 132, 5, D, R},
       {"SC4", 137, 5, D, R},           {"NETTO", 142, 15, D, R},
       {"EAN", 157, 13, T},             {"CODICE2", 172, 19, T},
       {"PRODUTTORE", 191, 25, T},      {"NPEZZI", 243, 5, N, R}},
      247);
  return tracciato;
}

bool ImportaElettroVeneta::Apri() {
  // Checked first, so a run without a valid date stops before any file is opened.
  if (!contesto_.decorrenza.isValid()) return Fallisci(QStringLiteral("Data di decorrenza non valida."));
  return ApriListino(QStringLiteral("ELEVEN"), {}, {},
                     QStringLiteral("Nessun file da importare per %1.").arg(contesto_.nomeFile));
}

LettoreListino::Esito ImportaElettroVeneta::Leggi(RigaListino& r) {
  QString& linea = linea_;
  const TracciatoFisso& t = Tracciato();
  if (const Esito e = Prossima(linea, t, FineUltimoPrezzo); e != Esito::Riga) return e;

  const QString sigla = campo::Testo(t.valore(linea, Sigla));
  const QString codice = campo::Testo(t.valore(linea, Codice));
  // The two together form SIGLACODICE, and half a key would not tell one article from another.
  if (sigla.isEmpty() || codice.isEmpty()) return Esito::Saltata;

  Predefinite(r);
  double prezzo = campo::Decimale(t.valore(linea, Prezzo));
  const double netto = campo::Decimale(t.valore(linea, Netto));
  double sc[4] = {campo::Decimale(t.valore(linea, Sc1)), campo::Decimale(t.valore(linea, Sc2)),
                  campo::Decimale(t.valore(linea, Sc3)), campo::Decimale(t.valore(linea, Sc4))};
  // With only a net price, that price becomes the list price too and the discounts are cleared;
  // kept, they would be applied to a figure that is already net. Price 0, net 7.50 and a first
  // discount of 30 give 7.50, 7.50 and no discount.
  if (prezzo == 0 && netto > 0) {
    prezzo = netto;
    for (double& s : sc) s = 0;
  }
  // A piece count that cannot be read becomes 1 and does not stop the row.
  const int pezzi = campo::Intero(t.valore(linea, Pezzi)).value_or(1);

  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = campo::Testo(t.valore(linea, Codice2));
  r[col::EAN] = campo::Testo(t.valore(linea, Ean));
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, Descrizione));
  r[col::UM] = campo::Testo(t.valore(linea, Um));
  r[col::NPEZZI] = pezzi;
  r[col::PRZPUBBLICO] = prezzo;
  r[col::SC1] = sc[0];
  r[col::SC2] = sc[1];
  r[col::SC3] = sc[2];
  r[col::SC4] = sc[3];
  // Computed after the clearing above, so it agrees with the four columns just stored. The
  // function takes six discounts and this list has four, hence the two zeros.
  r[col::SCACC] = ScontoComposto(sc[0], sc[1], sc[2], sc[3], 0, 0);
  r[col::PRZNETTOBASE] = netto;
  r[col::PRZNETTISSIMO] = netto;
  r[col::PRODUTTORE] = campo::Testo(t.valore(linea, Produttore));
  return Esito::Riga;
}

}  // namespace orv
