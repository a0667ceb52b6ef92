/*
 * Turns three wholesalers' fixed-width lists into rows through one shared Leggi. For each accepted
 * line it asks the format for the date, lets Compila fill the text columns and hand back two
 * prices, and then derives the joined code, the discount and the price columns itself. A format
 * therefore supplies its layout, the end of its last price and its way of reading numbers. Apri
 * must come before the first Leggi, since it opens the list and, for Sonepar, also loads the
 * makers' names.
 */
#include "importer/ImportaGrossistiTesto.h"

#include "importer/CaricatoreListino.h"
#include "importer/MarcheGrossista.h"
#include "importer/UDMMolvrade.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto D = TipoCampoFisso::Decimale;
constexpr auto R = AllineamentoCampo::Destra;

// A list date of this day counts as not yet known: ImportaLelettrica::DataListino keeps looking at
// later lines while it holds it.
const QDate kSenzaData(2000, 1, 1);

// Text that is no whole number counts as one piece; a written 0 stays 0.
int pezzi(QStringView v) { return campo::Intero(v).value_or(1); }

// Hundredths as a 32-bit signed whole number: 0 when it is not one or lies outside the range.
double centesimi(QStringView v) {
  const auto n = campo::Intero(v);
  return n ? *n / 100.0 : 0.0;
}

// A price written with a decimal point: read as the Italian number it becomes with a comma.
double conPunto(QStringView v) {
  // "1234.50" becomes "1234,50" and is read as 1234.5. Text without a point already suits
  // campo::Decimale and goes to it unchanged.
  if (!v.contains(u'.')) return campo::Decimale(v);
  QString t = v.toString();
  t.replace(u'.', u',');
  return campo::Decimale(t);
}

}  // namespace

bool LettoreGrossistaTesto::Apri() { return ApriListino(contesto_.gruppo); }

LettoreListino::Esito LettoreGrossistaTesto::Leggi(RigaListino& r) {
  QString& linea = linea_;
  if (const Esito e = Prossima(linea, Layout(), FineUltimoPrezzo()); e != Esito::Riga) return e;
  Predefinite(r);
  // The date is asked for once per accepted line and in file order, which matters because a format
  // may remember what it found on an earlier line.
  const QDate data = DataListino(linea);
  double listino = 0, netto = 0;
  Compila(linea, r, listino, netto);
  // Only the list price is completed: 0 and 8.40 become 8.40 and 8.40, while a net price of 0 is
  // kept as read.
  if (listino == 0) listino = netto;
  // Subtracting from 0 turns the sign round and still gives plain 0 for equal prices, where a
  // unary minus would give -0.
  const double sconto = 0 - Scostamento(listino, netto);
  // Brand and code are read back from the row, so Compila must already have written both.
  r[col::SIGLACODICE] = r[col::SIGLA].toString() + r[col::CODICE].toString();
  r[col::PRZPUBBLICO] = listino;
  r[col::SC1] = sconto;
  r[col::SCACC] = sconto;
  r[col::PRZNETTOBASE] = netto;
  r[col::PRZNETTISSIMO] = netto;
  r[col::ULTAGGIORNAMENTO] = data;
  return Esito::Riga;
}

// --- Sonepar --------------------------------------------------------------------------------

namespace {
// Positions in the layout below: a field added or moved there must be added or moved here too, or
// Compila reads the wrong columns.
enum CampoSonepar { SDescrizione, SListino, SNetto, SUm, SPezzi, SFamstat, SFamsco, SEan, SSigla, SCodice };
}

const TracciatoFisso& ImportaMazzi::Tracciato() {
  static const TracciatoFisso tracciato(
      {{"DESCRIZIONE", 16, 35, T},  {"PRZPUBBLICO", 51, 12, N, R}, {"NETTO", 64, 12, N, R},
       {"UM", 76, 2, T},            {"NPEZZI", 78, 6, N, R},       {"COD_FAMSTAT", 84, 18, T},
       {"COD_FAMSCO", 102, 18, T},  {"EAN", 120, 18, T},           {"SIGLA", 138, 3, T},
       {"CODICE", 141, 16, T}},
      156);
  return tracciato;
}

bool ImportaMazzi::Apri() {
  // The makers' names: none when the brand file cannot be had, and the load goes on.
  if (contesto_.dm && !contesto_.dm->File_Internet_Con_Marche_Grossisti.isEmpty()) {
    MarcheGrossista marche(*contesto_.dm);
    if (marche.ImportaMarcheGrossista(12)) {
      MemTable& t = marche.TMemSigle;
      for (t.First(); !t.Eof(); t.Next())
        produttori_.insert(t.Value(QStringLiteral("SIGLA")).toString().trimmed(),
                           t.Value(QStringLiteral("DENOMINAZIONE")).toString());
    }
  }
  // The notice depends on the hash being empty, so it covers a missing data module, a failed
  // download and a file without brands alike.
  if (produttori_.isEmpty()) Avvisa(QStringLiteral("Marche Sonepar non scaricate: produttori non indicati."));
  return LettoreGrossistaTesto::Apri();
}

void ImportaMazzi::Compila(QStringView linea, RigaListino& r, double& listino, double& netto) {
  const TracciatoFisso& t = Tracciato();
  const QString sigla = campo::Testo(t.valore(linea, SSigla));
  r[col::SIGLA] = sigla;
  r[col::CODICE] = campo::Testo(t.valore(linea, SCodice));
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, SDescrizione));
  r[col::UM] = campo::Testo(t.valore(linea, SUm));
  r[col::NPEZZI] = pezzi(t.valore(linea, SPezzi));
  r[col::COD_FAMSTAT] = campo::Testo(t.valore(linea, SFamstat));
  r[col::COD_FAMSCO] = campo::Testo(t.valore(linea, SFamsco));
  r[col::EAN] = campo::Testo(t.valore(linea, SEan));
  // The brand is looked up as cut from the line; one that the brand file does not list leaves the
  // maker empty.
  r[col::PRODUTTORE] = produttori_.value(sigla, QLatin1String(""));
  // Both prices are whole hundredths: 1250 is 12.50.
  listino = centesimi(t.valore(linea, SListino));
  netto = centesimi(t.valore(linea, SNetto));
}

// --- Fabbi ----------------------------------------------------------------------------------

namespace {
enum CampoFabbi { FSigla, FCodice, FDescrizione, FFamiglia, FUm, FPezzi, FListino, FNetto };
}

const TracciatoFisso& ImportaFabbi::Tracciato() {
  static const TracciatoFisso tracciato(
      {{"SIGLA", 1, 3, T},         {"CODICE", 4, 20, T},       {"DESCRIZIONE", 25, 50, T},
       {"FAMIGLIA", 77, 12, T},    {"UM", 90, 3, T},           {"NPEZZI", 96, 4, N, R},
       {"PRZPUBBLICO", 101, 14, D, R}, {"NETTO", 116, 14, D, R}},
      129);
  return tracciato;
}

// This format has no separate second code and only one family: CODICE2 is brand and code joined,
// and the family fills both the discount and the statistical column. Its prices go straight
// through campo::Decimale, without the division by 100 used for Sonepar.
void ImportaFabbi::Compila(QStringView linea, RigaListino& r, double& listino, double& netto) {
  const TracciatoFisso& t = Tracciato();
  const QString sigla = campo::Testo(t.valore(linea, FSigla));
  const QString codice = campo::Testo(t.valore(linea, FCodice));
  const QString famiglia = campo::Testo(t.valore(linea, FFamiglia));
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = sigla + codice;
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, FDescrizione));
  r[col::COD_FAMSCO] = famiglia;
  r[col::COD_FAMSTAT] = famiglia;
  r[col::UM] = campo::Testo(t.valore(linea, FUm));
  r[col::NPEZZI] = pezzi(t.valore(linea, FPezzi));
  listino = campo::Decimale(t.valore(linea, FListino));
  netto = campo::Decimale(t.valore(linea, FNetto));
}

// --- L'Elettrica ----------------------------------------------------------------------------

namespace {
enum CampoLelettrica { LCodice2, LDescrizione, LCodice, LSigla, LFamsco, LFamstat, LEan, LUm, LListino, LNetto, LData };
}

const TracciatoFisso& ImportaLelettrica::Tracciato() {
  // The two prices are declared as text, not as numbers, and are converted by conPunto because
  // they may carry a decimal point.
  static const TracciatoFisso tracciato(
      {{"CODICE2", 1, 23, T},       {"DESCRIZIONE", 24, 50, T}, {"CODICE", 77, 20, T},
       {"SIGLA", 97, 3, T},         {"COD_FAMSCO", 100, 10, T}, {"COD_FAMSTAT", 110, 10, T},
       {"EAN", 120, 13, T},         {"UM", 133, 2, T},          {"PRZPUBBLICO", 135, 14, T, R},
       {"NETTO", 197, 14, T, R},    {"DATA", 219, 8, T}},
      226);
  return tracciato;
}

QDate ImportaLelettrica::DataListino(QStringView linea) {
  // Once a real date is known it serves all later lines. Lines dated 20000101, 20240301 and
  // 20240401 give rows of 1 January 2000, 1 March 2024 and again 1 March 2024.
  if (data_.isValid() && data_ != kSenzaData) return data_;
  const QDate d = CalcolaDataAAAMMGG(campo::Testo(Tracciato().valore(linea, LData)));
  // The DECORRENZA used for an unreadable date is remembered like a date that was read, so it too
  // serves the following lines.
  data_ = d.isValid() ? d : contesto_.decorrenza;
  return data_;
}

void ImportaLelettrica::Compila(QStringView linea, RigaListino& r, double& listino, double& netto) {
  const TracciatoFisso& t = Tracciato();
  const QString sigla = campo::Testo(t.valore(linea, LSigla));
  r[col::SIGLA] = sigla;
  // No brand table is loaded for this format, so the brand code itself stands as the maker.
  r[col::PRODUTTORE] = sigla;
  r[col::CODICE] = campo::Testo(t.valore(linea, LCodice));
  r[col::CODICE2] = campo::Testo(t.valore(linea, LCodice2));
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, LDescrizione));
  r[col::COD_FAMSCO] = campo::Testo(t.valore(linea, LFamsco));
  r[col::COD_FAMSTAT] = campo::Testo(t.valore(linea, LFamstat));
  r[col::EAN] = campo::Testo(t.valore(linea, LEan));
  r[col::UM] = campo::Testo(t.valore(linea, LUm));
  listino = conPunto(t.valore(linea, LListino));
  netto = conPunto(t.valore(linea, LNetto));
}

}  // namespace orv
