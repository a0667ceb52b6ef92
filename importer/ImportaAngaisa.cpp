/*
 * Turns fixed-width ANGAISA records into price-list rows. Apri prepares a working folder, tries
 * its files one by one and adds up their lines; Leggi then answers once for each line read and
 * moves from file to file by itself. A header record yields no row: it only updates the date and
 * currency kept in the reader, which the articles after it pick up. The shared class owns that
 * loop and the columns common to both formats, while each format's Compila decodes its own article
 * record. Apri has to come before Leggi, and Catalogo has its full answer only once the reading is
 * over.
 */
#include "importer/ImportaAngaisa.h"

#include <QDir>
#include <algorithm>
#include <cmath>

#include "core/util/FileCsvExcel.h"
#include "importer/UIdentificaListini.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto R = AllineamentoCampo::Destra;

// Indexes into the header layout, shared by both formats: each TracciatoTestata must therefore
// begin with year, month, day and currency in this order. Fields added for the preview go after
// them.
enum CampoTestata { Anno, Mese, Giorno, Valuta };

// A quantity made whole: halves go to the even neighbour, and a package holds one piece at least.
int pezziInteri(double quantita) { return std::max(1, int(std::nearbyint(quantita))); }

}  // namespace

// The reader is let go before the folder is deleted, because a file still open can block its own
// removal on Windows.
LettoreAngaisa::~LettoreAngaisa() {
  testo_.reset();
  if (!lavoro_.isEmpty()) CancellaCartella(lavoro_);
}

// The name and date are whatever the reading has left in the fields, so a call made halfway gives
// the last header met so far.
std::optional<VoceCatalogo> LettoreAngaisa::Catalogo() const {
  if (!articoli_) return std::nullopt;
  return VoceCatalogo{contesto_.sigla.trimmed().toUpper(), fornitore_, dataTesta_};
}

bool LettoreAngaisa::Apri() {
  QString riga, riga2;
  lavoro_ = PreparaFile(contesto_.cartellaTemporanea, QStringLiteral("ANGA"), contesto_.nomeFile, -1,
                        riga, {}, {}, riga2);
  // Name order makes the run repeatable and decides which header's date carries into a following
  // file that has no header of its own.
  file_ = QDir(lavoro_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  if (file_.isEmpty()) return Fallisci(QStringLiteral("File del listino non trovato."));
  for (const QString& f : file_) {
    const QString percorso = QDir(lavoro_).filePath(f);
    // Checked before any table is touched: a file that cannot be read stops the whole run.
    LineeTesto prova(percorso);
    if (!prova.isOpen()) return Fallisci(prova.Errore());
    totale_ += LineeTesto::Conta(percorso);
  }
  return apriProssimo();
}

// Answers false with testo_ left null when the files are used up; Leggi takes that null as the
// end, so further calls keep answering Fine.
bool LettoreAngaisa::apriProssimo() {
  testo_.reset();
  if (prossimo_ >= file_.size()) return false;
  nome_ = file_[prossimo_++];
  testo_ = std::make_unique<LineeTesto>(QDir(lavoro_).filePath(nome_));
  riga_ = 0;
  valuta_.clear();  // the header's currency holds for its own file only
  return true;
}

void LettoreAngaisa::testata(QStringView linea) {
  const TracciatoFisso& t = Testata();
  bool a = false, m = false, g = false;
  const QDate d(t.valore(linea, Anno).toInt(&a), t.valore(linea, Mese).toInt(&m),
                t.valore(linea, Giorno).toInt(&g));
  // Three readable numbers are not enough: 2024, 02 and 30 form no date, and the list then takes
  // the context's current day instead of the date of an earlier header.
  dataTesta_ = a && m && g && d.isValid() ? d : contesto_.oggi;
  // Cut to its column once here, shared by every row of the file.
  valuta_ = campo::Testo(t.valore(linea, Valuta)).left(3);
  if (valuta_.isEmpty()) valuta_ = QStringLiteral("EUR");
}

// The division places the implied decimals: a field of 123400 is a price of 12.34. The caller must
// tell an unreadable field from a price of 0, hence the optional.
std::optional<double> LettoreAngaisa::Prezzo(QStringView v) {
  const auto n = leggiNumeroRegionale(v);
  if (!n) return std::nullopt;
  return *n / 10000.0;
}

LettoreListino::Esito LettoreAngaisa::Guasto(const QString& motivo) {
  return ErroreRiga(riga_, nome_, motivo);
}

LettoreListino::Esito LettoreAngaisa::NonNumero(const QString& nomeCampo, QStringView valore) {
  return Guasto(QStringLiteral("%1 \"%2\" non è un numero").arg(nomeCampo, valore.toString()));
}

// The loop repeats only to step over a file's end, so an empty file costs no answer. Each line
// read gives exactly one answer, which keeps the count of answers in step with Totale.
LettoreListino::Esito LettoreAngaisa::Leggi(RigaListino& r) {
  QString& linea = linea_;
  for (;;) {
    if (!testo_) return Esito::Fine;
    if (testo_->Eof()) {
      if (!apriProssimo()) return Esito::Fine;
      continue;
    }
    testo_->ReadLn(linea);
    ++riga_;
    // The record's letter: the line's first character that is not blank.
    const auto primo = std::find_if_not(linea.cbegin(), linea.cend(), [](QChar c) { return c.isSpace(); });
    if (primo == linea.cend()) {
      // A blank line ends its file; the next files are read all the same.
      if (!testo_->Eof())
        Avvisa(QStringLiteral("lettura del file %1 interrotta alla riga %2 (riga vuota)").arg(nome_).arg(riga_));
      // The result can be ignored: with no file left testo_ is null, and the next call answers
      // Fine.
      apriProssimo();
      return Esito::Saltata;
    }
    // Blanks before the letter are forgiven only in telling the record's kind; the fields are
    // still cut at columns counted from the start of the line.
    const QChar tipo = primo->toUpper();
    if (tipo == u'T') {
      testata(linea);
      return Esito::Saltata;
    }
    if (tipo != u'R') return Esito::Saltata;
    // Length alone condemns a line only where the reader reports it as not closed. In the AN6
    // format the price ends at column 239, so such a line of 238 characters is an error and one of
    // 239 goes on to Compila.
    if (!testo_->UltimaRigaChiusa() && linea.size() < FineUltimoPrezzo())
      return ErroreRiga(riga_, nome_,
                        QStringLiteral("riga troncata a %1 caratteri, il tracciato ne prevede %2")
                            .arg(linea.size())
                            .arg(Articolo().lunghezzaRecord()));
    if (Predefinite(r)) r[col::VALUTA] = QLatin1String("");
    const Esito e = Compila(linea, r);
    // Skipped and faulty records leave before articoli_ is set, so a run made only of them
    // produces no catalogue row.
    if (e != Esito::Riga) return e;
    articoli_ = true;
    // Built here from what Compila has just stored, so both formats must fill SIGLA and CODICE
    // before answering Riga.
    r[col::SIGLACODICE] = r[col::SIGLA].toString() + r[col::CODICE].toString();
    // Both formats store one figure as list, base net and final net price, so there is no discount
    // to show.
    r[col::SC1] = 0.0;
    r[col::SCACC] = 0.0;
    r[col::VALUTA] = valuta_;
    r[col::ULTAGGIORNAMENTO] = dataTesta_;
    r[col::DATAVAR] = dataTesta_;
    r[col::DATADECOR] = dataTesta_;
    return Esito::Riga;
  }
}

// --- AN6 ------------------------------------------------------------------------------------

namespace {
// Each name is the position of its field in Tracciato below; the two lists must be changed
// together.
enum Campo6 { A6Sigla, A6Produttore, A6Ean, A6Codice, A6Descrizione, A6Famstat, A6Um, A6Divisore, A6Prezzo, A6Quantita, A6Famsco, A6Base };
}

const TracciatoFisso& ImportaAngaisa::TracciatoTestata() {
  // SIGLA and PRODUTTORE are what the preview shows of the first line.
  static const TracciatoFisso t({{"ANNO", 106, 4, N}, {"MESE", 110, 2, N}, {"GIORNO", 112, 2, N},
                                 {"VALUTA", 164, 9, T}, {"TIPO", 1, 1, T}, {"SIGLA", 2, 4, T},
                                 {"PRODUTTORE", 14, 35, T}},
                                172);
  return t;
}

// Each entry gives name, first column counted from 1, width and kind. PREZZO covers 225 to 239,
// and that last column is the one FineUltimoPrezzo returns: moving the field means changing both.
const TracciatoFisso& ImportaAngaisa::Tracciato() {
  static const TracciatoFisso t(
      {{"SIGLA", 2, 4, T},           {"PRODUTTORE", 14, 35, T},   {"EAN", 61, 13, T},
       {"CODICE", 74, 15, T},        {"DESCRIZIONE", 89, 100, T}, {"FAMSTAT", 189, 18, T},
       {"UM", 209, 3, T},            {"DIVISORE", 215, 10, N, R}, {"PREZZO", 225, 15, N, R},
       {"QUANTITA", 250, 7, N, R},   {"FAMSCO", 300, 12, T},      {"BASE", 322, 1, T},
       {"TIPO", 1, 1, T}},
      323);
  return t;
}

// Answers Saltata or an error before writing any column, so a refused record leaves the row as it
// was.
LettoreListino::Esito ImportaAngaisa::Compila(QStringView linea, RigaListino& r) {
  const TracciatoFisso& t = Tracciato();
  const QString produttore = campo::Testo(t.valore(linea, A6Produttore));
  // Taken from the first article record with a maker's name, even if that record is then skipped;
  // later names do not replace it.
  if (fornitore_.isEmpty()) fornitore_ = produttore;
  const QStringView sigla = campo::Grezzo(t, linea, A6Sigla);
  if (sigla.isEmpty() || sigla.front().isSpace()) return Esito::Saltata;

  const QStringView q = t.valore(linea, A6Quantita);
  const auto qi = campo::Intero(q);
  if (!qi) return NonNumero(QStringLiteral("quantità"), q);
  // The quantity has two implied decimals. A field of 50 means 0.50, less than one piece, so it
  // becomes 50 pieces and the price is multiplied by 0.01: 123.45 turns into 1.2345. A field of
  // 250 means 2.5 and is stored as 2 pieces.
  double quantita = *qi / 100.0, moltiplicatore = 1;
  if (quantita < 1) {
    quantita *= 100;
    moltiplicatore = 0.01;
  }
  const QStringView p = t.valore(linea, A6Prezzo);
  const auto prezzoLetto = Prezzo(p);
  if (!prezzoLetto) return NonNumero(QStringLiteral("prezzo"), p);
  double prezzo = *prezzoLetto * moltiplicatore;
  // The divisor counts only when the base field is filled, so an unreadable one does no harm
  // otherwise. It too has two implied decimals: 10000 means 100, and a price of 250 becomes 2.5.
  // Zero is refused because the price would be divided by it.
  if (!t.valore(linea, A6Base).isEmpty()) {
    const QStringView d = t.valore(linea, A6Divisore);
    const auto di = campo::Intero(d);
    if (!di) return NonNumero(QStringLiteral("divisore del prezzo"), d);
    if (*di == 0) return Guasto(QStringLiteral("divisore del prezzo 0 con la base del prezzo indicata"));
    prezzo /= *di / 100.0;
  }

  const QString s = campo::Caso(sigla);
  const QString codice = campo::Testo(t.valore(linea, A6Codice));
  const QString famstat = campo::Testo(t.valore(linea, A6Famstat));
  const QString famsco = campo::Testo(t.valore(linea, A6Famsco));
  r[col::SIGLA] = s;
  r[col::CODICE] = codice;
  // The same two parts that Leggi joins into SIGLACODICE; the AN7 format puts the record's own
  // maker field in front instead.
  r[col::CODICE2] = s + codice;
  r[col::EAN] = campo::Testo(t.valore(linea, A6Ean));
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, A6Descrizione));
  r[col::UM] = campo::Testo(t.valore(linea, A6Um));
  r[col::NPEZZI] = pezziInteri(quantita);
  r[col::PRZPUBBLICO] = prezzo;
  r[col::PRZNETTOBASE] = prezzo;
  r[col::PRZNETTISSIMO] = prezzo;
  // The record has a single statistical family field, which serves as code, description and
  // category alike.
  r[col::COD_FAMSTAT] = famstat;
  r[col::FAMSTAT] = famstat;
  r[col::CATEGORIE_MERC] = famstat;
  r[col::COD_FAMSCO] = famsco;
  r[col::FAMSCO] = famsco;
  r[col::PRODUTTORE] = produttore;
  return Esito::Riga;
}

// --- AN7 ------------------------------------------------------------------------------------

namespace {
// Positions in the Tracciato of this format, in the same order; they are not interchangeable with
// the Campo6 ones.
enum Campo7 { A7Produttore, A7Sigla, A7Codice, A7Ean, A7CodiceUnita, A7Descrizione, A7Um, A7UmAlt, A7Quantita, A7Prezzo, A7Fattore, A7Famstat, A7Famsco };
constexpr int kCodiceFamstat = 18;  // the code is the first part of its family's field
}

const TracciatoFisso& ImportaAngaisaAN7::TracciatoTestata() {
  // RAGIONE_SOCIALE is what the preview shows of the first line.
  static const TracciatoFisso t({{"ANNO", 90, 4, N}, {"MESE", 94, 2, N}, {"GIORNO", 96, 2, N},
                                 {"VALUTA", 164, 9, T}, {"TIPO", 1, 1, T},
                                 {"RAGIONE_SOCIALE", 34, 35, T}},
                                172);
  return t;
}

// PREZZO covers 826 to 840, and 840 is what FineUltimoPrezzo returns for this format; the two must
// stay in agreement.
const TracciatoFisso& ImportaAngaisaAN7::Tracciato() {
  static const TracciatoFisso t(
      {{"PRODUTTORE", 2, 4, T},      {"SIGLA", 34, 3, T},          {"CODICE", 37, 50, T},
       {"EAN", 87, 13, T},           {"CODICE_UNITA", 450, 50, T}, {"DESCRIZIONE", 500, 100, T},
       {"UM", 800, 3, T},            {"UM_ALTERNATIVA", 803, 3, T}, {"QUANTITA", 806, 10, N, R},
       {"PREZZO", 826, 15, N, R},    {"FATTORE", 850, 7, N, R},    {"FAMSTAT", 1017, 50, T},
       {"FAMSCO", 1083, 18, T},      {"TIPO", 1, 1, T}},
      1100);
  return t;
}

// Decides first whether the record is an article at all, then works out the price, and writes the
// row last. Here the price is the only figure whose misreading is an error; quantity and factor
// fall back to 1.
LettoreListino::Esito ImportaAngaisaAN7::Compila(QStringView linea, RigaListino& r) {
  const TracciatoFisso& t = Tracciato();
  // Views over the line until a field is stored: the records of packages are skipped on these
  // four.
  const QStringView codiceLetto = t.valore(linea, A7Codice);
  const QStringView unita = t.valore(linea, A7CodiceUnita);
  const QStringView umLetta = t.valore(linea, A7Um);
  QStringView umAlt = t.valore(linea, A7UmAlt);
  // A missing alternative unit counts as equal to the main one, so PZ with a blank passes the test
  // below, while PZ with CF is skipped.
  if (umAlt.isEmpty()) umAlt = umLetta;
  // Only the article sold by its own unit: the other records describe its packages.
  if ((!unita.isEmpty() && unita.compare(codiceLetto, Qt::CaseInsensitive) != 0) ||
      umLetta.compare(umAlt, Qt::CaseInsensitive) != 0)
    return Esito::Saltata;
  const QStringView sigla = campo::Grezzo(t, linea, A7Sigla);
  if (sigla.isEmpty() || sigla.front().isSpace()) return Esito::Saltata;
  // The maker comes from the context and not from the record, whose PRODUTTORE field goes only
  // into CODICE2. It is kept so that the text is not prepared again for each row.
  if (produttore_.isNull()) produttore_ = contesto_.ragioneSociale.trimmed().toUpper();
  const QString& produttore = produttore_;
  if (fornitore_.isEmpty()) fornitore_ = produttore;

  double quantita = 1, moltiplicatore = 1;
  if (const auto qi = campo::Intero(t.valore(linea, A7Quantita)); qi && *qi != 0) {
    quantita = *qi / 100.0;
    if (quantita < 1) {
      // Below one piece the price is raised to that of a whole one, where AN6 multiplies the
      // pieces: a field of 50 means 0.5, so the multiplier is 2, the quantity 1, and a price of 10
      // becomes 20.
      moltiplicatore = 1 / quantita;
      quantita = 1;
    }
  }
  // A factor of none would price the article at 0: it counts as no factor at all.
  const auto fi = campo::Intero(t.valore(linea, A7Fattore));
  // Three implied decimals: 500 is a factor of 0.5, which would bring that 20 back to 10.
  const double fattore = fi && *fi != 0 ? *fi / 1000.0 : 1.0;
  const QStringView p = t.valore(linea, A7Prezzo);
  const auto prezzoLetto = Prezzo(p);
  if (!prezzoLetto) return NonNumero(QStringLiteral("prezzo"), p);
  const double prezzo = *prezzoLetto * moltiplicatore * fattore;

  const QString s = campo::Caso(sigla);
  const QString codice = campo::Testo(codiceLetto);
  const QString famstat = campo::Testo(t.valore(linea, A7Famstat));
  const QString famsco = campo::Testo(t.valore(linea, A7Famsco));
  r[col::SIGLA] = s;
  r[col::CODICE] = codice;
  r[col::CODICE2] = campo::Testo(t.valore(linea, A7Produttore)) + codice;
  r[col::EAN] = campo::Testo(t.valore(linea, A7Ean));
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, A7Descrizione));
  r[col::UM] = campo::Testo(umLetta);
  r[col::NPEZZI] = pezziInteri(quantita);
  r[col::PRZPUBBLICO] = prezzo;
  r[col::PRZNETTOBASE] = prezzo;
  r[col::PRZNETTISSIMO] = prezzo;
  // The cut is made on the raw field and the trimming comes after, so that the 18 characters are
  // counted from the field's first column.
  r[col::COD_FAMSTAT] = campo::Testo(campo::Grezzo(t, linea, A7Famstat).left(kCodiceFamstat).trimmed());
  r[col::FAMSTAT] = famstat;
  r[col::CATEGORIE_MERC] = famstat;
  r[col::COD_FAMSCO] = famsco;
  r[col::FAMSCO] = famsco;
  r[col::PRODUTTORE] = produttore;
  return Esito::Riga;
}

}  // namespace orv
