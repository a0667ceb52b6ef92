/*
 * Reads the Cambielli text list, one row for each usable line. Apri leaves the finding and opening
 * of the text to the base class, and Leggi asks Prossima for a line, passing on any answer that is
 * not a line to decode. The brand is derived from the maker's name, the prices are joined from
 * their two halves, and the discount is worked out from the prices, since the layout has no field
 * for it.
 */
#include "importer/ImportaCambielli.h"

#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

enum Campo {
  CodFamsco, Famsco, Codice, Um, NettoUnita, NettoCentesimi, Produttore, Descrizione,
  PrezzoUnita, PrezzoCentesimi, Categorie, CodFamstat, Famstat, Stato, Codice2
};
constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto R = AllineamentoCampo::Destra;
constexpr int kLunghezzaSigla = 5;

// Whole units and hundredths, each 0 when it is not a whole number.
double prezzo(const TracciatoFisso& t, QStringView linea, int unita, int centesimi) {
  // The two halves are read apart, so an unreadable one does not lose the other: 12 and 50 give
  // 12.5, and 12 with unreadable hundredths gives 12. The units need 64 bits because a field of 17
  // digits can exceed an int.
  const qint64 u = campo::Intero64(t.valore(linea, unita)).value_or(0);
  const int c = campo::Intero(t.valore(linea, centesimi)).value_or(0);
  return double(u) + c / 100.0;
}

}  // namespace

// Between units and hundredths one column belongs to no field: the list price fills 317 to 333,
// then 335 and 336. The last of these is FineUltimoPrezzo, to be changed along with the layout.
const TracciatoFisso& ImportaCambielli::Tracciato() {
  // In the order of the Campo names above.
  static const TracciatoFisso tracciato(
      {{"COD_FAMSCO", 1, 2, T},         {"FAMSCO", 3, 40, T},
       {"CODICE", 43, 15, T},           {"UM", 176, 2, T},
       {"NETTO", 178, 17, N, R},        {"NETTO_CENTESIMI", 196, 2, N, R},
       {"PRODUTTORE", 242, 35, T},      {"DESCRIZIONE", 277, 40, T},
       {"PRZPUBBLICO", 317, 17, N, R},  {"PRZPUBBLICO_CENTESIMI", 335, 2, N, R},
       {"CATEGORIE_MERC", 340, 40, T},  {"COD_FAMSTAT", 380, 3, T},
       {"FAMSTAT", 383, 40, T},         {"STATO", 424, 1, T},
       {"CODICE2", 425, 7, T}},
      431);
  return tracciato;
}

bool ImportaCambielli::Apri() {
  return ApriListino(QStringLiteral("CAMBIE"), QStringLiteral("LISTINO"), QStringLiteral(".TXT"));
}

LettoreListino::Esito ImportaCambielli::Leggi(RigaListino& r) {
  QString& linea = linea_;
  const TracciatoFisso& t = Tracciato();
  if (const Esito e = Prossima(linea, t, FineUltimoPrezzo); e != Esito::Riga) return e;

  static const QString lettereECifre =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  // The cut to five characters comes before the filter, so a character filtered out is not
  // replaced by the sixth and the brand may be shorter than five.
  const QString sigla = campo::Caso(
      FiltraCaratteri(campo::Grezzo(t, linea, Produttore).left(kLunghezzaSigla).trimmed().toString(),
                      lettereECifre));
  // Without a brand the key would rest on the code alone. An empty code, on the other hand, is let
  // through, and the key is then just the brand.
  if (sigla.isEmpty()) return Esito::Saltata;

  double listino = prezzo(t, linea, PrezzoUnita, PrezzoCentesimi);
  double netto = prezzo(t, linea, NettoUnita, NettoCentesimi);
  // A missing price takes the value of the other: list 0 and net 8.50 give 8.50 for both. After
  // these two lines either both are 0 or neither is, and a line with both at 0 is still stored.
  if (listino == 0) listino = netto;
  if (netto == 0) netto = listino;
  // Subtracting from 0 turns the sign without ever giving a negative zero, which a plain minus
  // would do when the prices are equal.
  double sconto = 0 - Scostamento(listino, netto);
  RoundMioListini(sconto, 2, QStringLiteral("v"));

  // These values do not depend on the line, so they are set only when Predefinite answers true;
  // the columns below are assigned anew for each line.
  if (Predefinite(r)) {
    r[col::KIT] = QStringLiteral("N");
    r[col::ULTAGGIORNAMENTO] = contesto_.oggi;
  }
  const QString codice = campo::Caso(t.valore(linea, Codice));
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = campo::Caso(t.valore(linea, Codice2));
  r[col::DESCRIZIONE] = campo::Caso(t.valore(linea, Descrizione));
  r[col::UM] = campo::Caso(t.valore(linea, Um));
  r[col::PRZPUBBLICO] = listino;
  r[col::SC1] = sconto;
  r[col::SCACC] = sconto;
  r[col::PRZNETTOBASE] = netto;
  r[col::PRZNETTISSIMO] = netto;
  r[col::COD_FAMSCO] = campo::Caso(t.valore(linea, CodFamsco));
  r[col::FAMSCO] = campo::Caso(t.valore(linea, Famsco));
  r[col::COD_FAMSTAT] = campo::Caso(t.valore(linea, CodFamstat));
  r[col::FAMSTAT] = campo::Caso(t.valore(linea, Famstat));
  r[col::PRODUTTORE] = campo::Caso(t.valore(linea, Produttore));
  r[col::CATEGORIE_MERC] = campo::Caso(t.valore(linea, Categorie));
  r[col::STATO] = campo::Caso(t.valore(linea, Stato));
  return Esito::Riga;
}

}  // namespace orv
