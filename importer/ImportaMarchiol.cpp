/*
 * Reads one article per fixed-width line and brings its two prices to the same package size before
 * measuring the discount between them. Apri copies the brand names from the AZIENDEMETEL table
 * into a hash and then opens the list; Leggi finds the maker there through the first three
 * characters of the second code. Dates, quantities and prices that cannot be read take default
 * values, so such a field does not reject the line.
 */
#include "importer/ImportaMarchiol.h"

#include "importer/UDMMolvrade.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

enum Campo {
  Articolo, P1str, Descrizione, Codice, Giorno, Mese, Anno, Listino, PezziListino, Um, StatoCodice,
  Sigla, Netto, PezziNetto, Ean, Metel, Ordinabile
};
constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto R = AllineamentoCampo::Destra;
constexpr int kLunghezzaEan = 13;
constexpr int kLunghezzaMetel = 3;

// Whole numbers as the wholesaler writes them: blanks before the digits, none after.
std::optional<int> intero(QStringView grezzo) {
  // This needs the raw field, since a trimmed one would hide the trailing blank: " 5" is 5, while
  // "5 " is no number and lets the caller use its default.
  if (grezzo.isEmpty() || grezzo.back().isSpace()) return std::nullopt;
  return campo::Intero(grezzo);
}

// Five implied decimals; 0 when not a number.
double prezzo(QStringView v) { return campo::Decimale(v) / 100000.0; }

double arrotonda5(double v) {
  RoundMioListini(v, 5, QStringLiteral("v"));
  return v;
}

}  // namespace

const TracciatoFisso& ImportaMarchiol::Tracciato() {
  // In the order of the Campo names above.
  static const TracciatoFisso tracciato(
      {{"ARTICOLO", 1, 16, T},       {"P1STR", 18, 8, T},           {"DESCRIZIONE", 34, 43, T},
       {"CODICE", 81, 23, T},        {"GIORNO", 105, 2, N, R},      {"MESE", 107, 2, N, R},
       {"ANNO", 109, 2, N, R},       {"PRZPUBBLICO", 112, 14, N, R}, {"PEZZI", 127, 6, N, R},
       {"UM", 134, 2, T},            {"STATO", 138, 2, T},          {"SIGLA", 141, 3, T},
       {"NETTO", 145, 14, N, R},     {"PEZZI_NETTO", 160, 6, N, R}, {"EAN", 173, 21, T},
       {"METEL", 195, 4, T},         {"ORDINABILE", 200, 1, T}},
      200);
  return tracciato;
}

QString ImportaMarchiol::Stato(const QString& codice, const QString& ordinabile) {
  static const QHash<QString, QString> stati{{QStringLiteral("Z1"), QStringLiteral("OBSOLETO (Z1)")},
                                             {QStringLiteral("Z2"), QStringLiteral("OBSOLETO (Z2)")},
                                             {QStringLiteral("Z3"), QStringLiteral("ESAURIM. (Z3)")},
                                             {QStringLiteral("Z4"), QStringLiteral("ESAURIM. (Z4)")}};
  // The state code comes first, and a code outside the table is shown as it is written. The
  // orderable flag counts only when there is no code.
  if (!codice.isEmpty()) return stati.value(codice, codice);
  return ordinabile == QLatin1String("N") ? QStringLiteral("ORDINABILE") : QStringLiteral("GESTITO");
}

bool ImportaMarchiol::Apri() {
  if (TDMMolvrade* dm = contesto_.dm) {
    MemTable& t = dm->TMemSigleMetel;
    // The table is a member of the data module, not of this reader, so it is closed before being
    // filled again.
    t.Close();
    // Without a data module or with a failed query the hash stays empty and the load goes on; the
    // makers then appear as brand codes.
    if (dm->QueryToMemTable(QStringLiteral("Select SIGLA,RAGSOC from AZIENDEMETEL"), dm->Connessione(),
                            t, true, false, true, false, false))
      for (t.First(); !t.Eof(); t.Next())
        metel_.insert(t.Value(QStringLiteral("SIGLA")).toString(), t.Value(QStringLiteral("RAGSOC")).toString());
  }
  return ApriListino(QStringLiteral("MARCHIOL"));
}

LettoreListino::Esito ImportaMarchiol::Leggi(RigaListino& r) {
  QString& linea = linea_;
  const TracciatoFisso& t = Tracciato();
  if (const Esito e = Prossima(linea, t, FineUltimoPrezzo); e != Esito::Riga) return e;
  Predefinite(r);

  const QString sigla = campo::Testo(t.valore(linea, Sigla));
  QString metel = campo::Testo(t.valore(linea, Metel));
  // Only a code of exactly three characters is accepted as the brand; otherwise the wholesaler's
  // own brand takes its place in the second code.
  if (metel.size() != kLunghezzaMetel) metel = sigla;
  QString ean = campo::Testo(t.valore(linea, Ean));
  // The field is 21 wide, but a code of more than 13 characters is dropped whole, since a
  // shortened one would be a different code.
  if (ean.size() > kLunghezzaEan) ean.clear();

  const QDate oggi = contesto_.oggi;
  // Day, month and year default to today's one by one, so a line may mix its own parts with
  // today's. A combination that is no real date, such as 31 February, is replaced by today further
  // down.
  const int giorno = intero(campo::Grezzo(t, linea, Giorno)).value_or(oggi.day());
  const int mese = intero(campo::Grezzo(t, linea, Mese)).value_or(oggi.month());
  int anno = intero(campo::Grezzo(t, linea, Anno)).value_or(oggi.year());
  // The field has two digits: 24 becomes 2024. The default year is already complete and passes
  // unchanged.
  if (anno < 2000) anno += 2000;
  const QDate data(anno, mese, giorno);

  double p1 = prezzo(t.valore(linea, Listino)), p2 = prezzo(t.valore(linea, Netto));
  // A package of none would divide by zero: it holds one piece.
  int k = std::max(1, intero(campo::Grezzo(t, linea, PezziListino)).value_or(1));
  // A missing net quantity is taken as equal to the list quantity, which leaves both prices
  // unscaled.
  int j = std::max(1, intero(campo::Grezzo(t, linea, PezziNetto)).value_or(k));
  if (p1 == 0) p1 = p2;
  if (p2 == 0) p2 = p1;
  int pezzi = k;
  if (k > j) {
    // The price of the smaller package is raised to the larger one. A net price of 0.50 for 1
    // piece beside a list price for 100 becomes 0.50 / 1 * 100 = 50, and the row keeps 100 pieces.
    p2 = arrotonda5(p2 / j * k);
  } else if (k < j) {
    pezzi = j;
    // The opposite case: a list price of 2 for 1 piece beside a net price for 10 becomes 20, and
    // the row holds 10 pieces.
    p1 = arrotonda5(p1 / k * j);
  }
  // Signed as every other reader's: a net price above the list price stays above it.
  const double sconto = p1 != p2 ? 0 - Scostamento(p1, p2) : 0.0;

  const QString codice = campo::Testo(t.valore(linea, Codice));
  const QString codice2 = metel + campo::Testo(t.valore(linea, Articolo));
  const QString marca = codice2.left(kLunghezzaMetel);
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = codice2;
  r[col::EAN] = ean;
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, Descrizione));
  r[col::UM] = campo::Testo(t.valore(linea, Um));
  r[col::P1STR] = campo::Testo(t.valore(linea, P1str));
  r[col::STATO] = Stato(campo::Testo(t.valore(linea, StatoCodice)), campo::Testo(t.valore(linea, Ordinabile)));
  r[col::NPEZZI] = pezzi;
  r[col::PRZPUBBLICO] = p1;
  r[col::SC1] = sconto;
  r[col::SCACC] = sconto;
  r[col::PRZNETTOBASE] = p2;
  r[col::PRZNETTISSIMO] = p2;
  r[col::ULTAGGIORNAMENTO] = data.isValid() ? data : oggi;
  // A brand missing from the table is shown by its code.
  r[col::PRODUTTORE] = metel_.value(marca, marca);
  return Esito::Riga;
}

}  // namespace orv
