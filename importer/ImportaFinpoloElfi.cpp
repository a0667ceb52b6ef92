/*
 * Joins a fixed-width article file to a discount table held in memory. Apri has to run first: it
 * fills the makers' names, opens the .AGG list and then loads the .SCO discounts found beside it
 * into two hashes, one by machine code and one by brand and family. Leggi then turns each accepted
 * article line into a row, trying the machine code before the family. A missing brand or discount
 * file only raises a notice, while a list that does not open makes Apri return false.
 */
#include "importer/ImportaFinpoloElfi.h"

#include <QDir>

#include "core/util/Arrotondamenti.h"
#include "importer/MarcheGrossista.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto R = AllineamentoCampo::Destra;

// The names are positions in the layouts below, so both must keep the same order. S1 to S4 must
// also stay consecutive, because importaSconti reaches them as S1 + i.
enum CampoSconto { SFamiglia, SSigla, S1, S2, S3, S4, S5, S6, S7, SMacchina };
enum CampoArticolo { AMacchina, ASiglaSconti, ACodice, ASigla, ADescrizione, AUm, ANetto, AListino, AFamiglia, APezzi };

// Hundredths in a 32-bit whole number: 0 when it is not one.
double centesimi(QStringView v) { return campo::Intero(v).value_or(0) / 100.0; }

// The price the line's pair leaves: a price of 0 takes the other one.
void completa(double& listino, double& netto) {
  // Filling one price from the other means the discount is measured between equal prices: 0 and
  // 12.50 become 12.50 and 12.50. Two zeros stay zero.
  if (netto == 0) netto = listino;
  if (listino == 0) listino = netto;
}

double arrotondato(double v, int decimali) {
  // RoundMioListini changes its argument in place, so it works on the by-value copy and the
  // caller's number is untouched.
  RoundMioListini(v, decimali, QStringLiteral("v"));
  return v;
}

}  // namespace

const TracciatoFisso& ImportaFinpoloElfi::TracciatoSconti() {
  static const TracciatoFisso t({{"CODFAM", 4, 8, T},     {"CODSIGLA", 12, 6, T},   {"SC1", 18, 6, N, R},
                                 {"SC2", 24, 6, N, R},    {"SC3", 30, 6, N, R},     {"SC4", 36, 6, N, R},
                                 {"SC5", 42, 6, N, R},    {"SC6", 48, 6, N, R},     {"SC7", 54, 6, N, R},
                                 {"CODMACCHINA", 60, 7, T}},
                                66);
  return t;
}

const TracciatoFisso& ImportaFinpoloElfi::TracciatoArticoli() {
  static const TracciatoFisso t({{"CODMACCHINA", 12, 7, T}, {"CODSIGLA", 19, 6, T},  {"CODICE", 25, 16, T},
                                 {"SIGLA", 44, 3, T},       {"DESCRIZIONE", 47, 40, T}, {"UM", 87, 3, T},
                                 {"NETTO", 90, 15, N, R},   {"PRZPUBBLICO", 105, 15, N, R}, {"FAMIGLIA", 162, 11, T},
                                 {"NPEZZI", 269, 6, N, R}},
                                274);
  return t;
}

bool ImportaFinpoloElfi::Apri() {
  // The makers' names: none when the brand file cannot be had, and the load goes on.
  if (contesto_.dm && !contesto_.dm->File_Internet_Con_Marche_Grossisti.isEmpty()) {
    MarcheGrossista marche(*contesto_.dm);
    if (marche.ImportaMarcheGrossista(codice_)) {
      MemTable& t = marche.TMemSigle;
      for (t.First(); !t.Eof(); t.Next())
        produttori_.insert(t.Value(QStringLiteral("SIGLA")).toString().trimmed(),
                           t.Value(QStringLiteral("DENOMINAZIONE")).toString().left(70).trimmed());
    }
  }
  if (produttori_.isEmpty()) Avvisa(QStringLiteral("Marche del grossista non scaricate: produttori non indicati."));
  // Checked before any table is touched: without the articles there is nothing to load.
  if (!ApriListino(codice_ == 15 ? QStringLiteral("ELFI") : QStringLiteral("FINPO"), QString(), QStringLiteral(".AGG")))
    return false;
  // The discounts are looked for in the folder of the list just opened, so this step has to follow
  // ApriListino.
  const QString cartella = QFileInfo(file_).absolutePath();
  const QStringList file = QDir(cartella).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  if (const int i = Presente(file, QString(), QStringLiteral(".SCO")); i >= 0)
    importaSconti(QDir(cartella).filePath(file[i]));
  else
    Avvisa(QStringLiteral("File degli sconti (.SCO) non trovato: nessuno sconto di famiglia."));
  return true;
}

void ImportaFinpoloElfi::importaSconti(const QString& file) {
  LineeTesto testo(file);
  const TracciatoFisso& t = TracciatoSconti();
  // The net price covers columns 12 to 18, which the main layout splits between the brand code and
  // the start of SC1. The same characters are read both ways, hence a second layout.
  static const TracciatoFisso netto({{"NETTISSIMO", 12, 7, N, R}}, 18);
  QString linea;
  while (testo.isOpen() && !testo.Eof()) {
    testo.ReadLn(linea);
    // The first blank line ends the table; whatever follows it is not read.
    if (linea.trimmed().isEmpty()) break;
    Sconti s;
    for (int i = 0; i < 4; ++i) s.sc[i] = centesimi(t.valore(linea, S1 + i));
    // A row has room for five extra discounts but the file gives seven: the first four keep their
    // own place and the last three are combined into the fifth.
    s.sc[4] = ScontoComposto(centesimi(t.valore(linea, S5)), centesimi(t.valore(linea, S6)),
                             centesimi(t.valore(linea, S7)), 0, 0, 0);
    s.nettissimo = centesimi(netto.valore(linea, 0));
    // The total is combined from the unrounded discounts and kept unrounded for the price
    // calculation in Leggi; the rounded copies only fill the row's discount columns.
    s.totale = ScontoComposto(s.sc[0], s.sc[1], s.sc[2], s.sc[3], s.sc[4], 0);
    s.totaleArrotondato = arrotondato(s.totale, 2);
    for (int i = 0; i < 5; ++i) s.arrotondati[i] = arrotondato(s.sc[i], 2);
    // A later line of the same key replaces the earlier one.
    perFamiglia_.insert(t.valore(linea, SSigla).toString() + t.valore(linea, SFamiglia).toString(), s);
    // A line without a machine code gives no article its price.
    if (const QString macchina = t.valore(linea, SMacchina).toString(); !macchina.isEmpty())
      perMacchina_.insert(macchina, s);
  }
}

// Joins brand and family in the same order as the keys stored by importaSconti; swapping them in
// one place would make the look-ups miss. The result refers to a member that the next call
// overwrites, so use it at once.
const QString& ImportaFinpoloElfi::chiaveFamiglia(QStringView sigla, QStringView famiglia) {
  chiave_.resize(0);
  return chiave_.append(sigla).append(famiglia);
}

LettoreListino::Esito ImportaFinpoloElfi::Leggi(RigaListino& r) {
  const TracciatoFisso& t = TracciatoArticoli();
  // The limit passed is the end of the list price, column 119 (105 + 15 - 1). Family and pieces
  // stand beyond it.
  if (const Esito e = Prossima(linea_, t, t.campi()[AListino].fine()); e != Esito::Riga) return e;
  const QString& linea = linea_;
  // Only the first column of the brand is tested, on the uncut text: a brand that starts with a
  // blank marks a line to skip, even if letters follow.
  const QStringView primo = campo::Grezzo(t, linea, ASigla).left(1);
  if (primo.trimmed().isEmpty()) return Esito::Saltata;
  // The second code takes the 16 columns of CODICE and the three after them, so it overlaps that
  // field and needs its own layout.
  static const TracciatoFisso codice2({{"CODICE2", 25, 19, T}}, 43);

  // These columns are the same for every article and nothing further down writes them, so they are
  // set only when Predefinite returns true.
  if (Predefinite(r)) {
    r[col::KIT] = QStringLiteral("N");
    r[col::ULTAGGIORNAMENTO] = contesto_.oggi;
    for (col::Colonna c : {col::ELECTROCOD, col::QUALIFBARCODE, col::QUALIFBARCODECONF, col::NLISTINO,
                           col::DESCLISTINO, col::DATAVAR, col::DATADECOR, col::FILLER})
      r[c] = QVariant();
  }
  double listino = centesimi(t.valore(linea, AListino)), netto = centesimi(t.valore(linea, ANetto));
  completa(listino, netto);
  double nettissimo = netto;
  double extra[5] = {0, 0, 0, 0, 0}, sceacc = 0;
  const QString macchina = t.valore(linea, AMacchina).toString();
  // A blank machine code looks up no article price (it would take the last blank discount
  // line's): it gets its family's discounts.
  if (const auto m = macchina.isEmpty() ? perMacchina_.cend() : perMacchina_.constFind(macchina);
      m != perMacchina_.cend()) {
    // The list price is read again because completa may have replaced a 0 with the article's own
    // net price. With a list price of 0, a net of 12 and a machine price of 10, both must end at
    // 10, not at 12 and 10.
    listino = centesimi(t.valore(linea, AListino));
    netto = m->nettissimo;
    completa(listino, netto);
    nettissimo = netto;
  } else if (const auto f =
                 perFamiglia_.constFind(chiaveFamiglia(t.valore(linea, ASiglaSconti), t.valore(linea, AFamiglia)));
             f != perFamiglia_.cend()) {
    // The family discounts lower only the final price; netto stays as the base. A net of 50 with a
    // total of 19 gives 50 * 81 / 100 = 40.5.
    nettissimo = arrotondato(netto * (100 - f->totale) / 100, 5);
    for (int i = 0; i < 5; ++i) extra[i] = f->arrotondati[i];
    sceacc = f->totaleArrotondato;
  }
  const double sconto = arrotondato(0 - Scostamento(listino, netto), 2);

  const QString sigla = campo::Caso(t.valore(linea, ASigla));
  const QString codice = campo::Caso(t.valore(linea, ACodice));
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = campo::Caso(codice2.valore(linea, 0));
  r[col::DESCRIZIONE] = campo::Caso(t.valore(linea, ADescrizione));
  r[col::UM] = campo::Caso(t.valore(linea, AUm));
  // A piece count that is blank or not a whole number becomes 1.
  r[col::NPEZZI] = campo::Intero(t.valore(linea, APezzi)).value_or(1);
  r[col::PRZPUBBLICO] = listino;
  r[col::SC1] = sconto;
  r[col::SCACC] = sconto;
  r[col::PRZNETTOBASE] = netto;
  const col::Colonna colonne[] = {col::SCE1, col::SCE2, col::SCE3, col::SCE4, col::SCE5};
  for (int i = 0; i < 5; ++i) r[colonne[i]] = extra[i];
  r[col::SCEACC] = sceacc;
  r[col::PRZNETTISSIMO] = nettissimo;
  const QString famiglia = campo::Caso(t.valore(linea, AFamiglia));
  r[col::COD_FAMSCO] = famiglia;
  r[col::FAMSCO] = famiglia;
  r[col::PRODUTTORE] = produttori_.value(sigla, QString(QLatin1String("")));
  return Esito::Riga;
}

}  // namespace orv
