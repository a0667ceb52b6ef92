/*
 * Reads one wholesaler's list in several forms, three fixed-width text layouts and a DBF table,
 * into the same kind of row. In each form Apri locates and opens the file and must succeed before
 * Leggi is called, which delivers one article per call or reports a skipped line, an error or the
 * end. Format 1 also loads a brand file and treats an unreadable price or quantity as an error;
 * the other forms put defaults in place of unreadable numbers. The helpers at the top hold what
 * the forms share: families, dates and the article's text fields.
 */
#include "importer/ImportaMariniPandolfi.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "importer/CaricatoreListino.h"
#include "importer/UIdentificaListini.h"
#include "platform/FormatoItaliano.h"
#include "platform/Percorsi.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto D = TipoCampoFisso::Decimale;
constexpr auto R = AllineamentoCampo::Destra;
constexpr double kDecimaliImpliciti = 100000.0;

// A file of the working folder whose upper-cased name contains `parte`; empty when none.
QString cercaNelLavoro(const QString& cartella, const QString& parte) {
  const QStringList file = QDir(cartella).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  const int i = Presente(file, parte, QString());
  return i < 0 ? QString() : QDir(cartella).filePath(file[i]);
}

// The discount and the statistical family: each code is its description too.
void famiglie(RigaListino& r, const QString& famsco, const QString& famstat) {
  r[col::COD_FAMSCO] = famsco;
  r[col::FAMSCO] = famsco;
  r[col::COD_FAMSTAT] = famstat;
  r[col::FAMSTAT] = famstat;
}

// Five implied decimals in a 32-bit whole number: 0 when it is not one.
double cinqueDecimali(QStringView v) {
  // 1250000 is 12.5.
  const auto n = campo::Intero(v);
  return n ? *n / kDecimaliImpliciti : 0.0;
}

// Where the article's own fields stand on a line of the upper-case text formats.
struct CampiArticolo {
  // These are positions in a layout, taken from its enum. The readers fill them by order in a
  // braced list, and as all are plain int, two swapped names would compile and exchange two
  // columns.
  int sigla, codice, codice2, descrizione, produttore, um, famsco, famstat;
};

// The line of the upper-case text formats: the fields are cut where the layout puts them and
// only then upper-cased, so a letter that grows (ß to SS) cannot move the fields after it.
struct LineaMaiuscola {
  explicit LineaMaiuscola(const QString& letta) : linea(letta) {}
  // A stored text of the line.
  QString testo(QStringView v) const { return campo::Testo(v); }

  // Only a reference is kept, so the text must outlive this object. The readers pass their linea_
  // member, which stays unchanged until the next line is read.
  const QString& linea;
};

// The article's code (brand and code together), texts and families, as the line writes them.
void articoloDaLinea(RigaListino& r, const TracciatoFisso& t, const LineaMaiuscola& m, const CampiArticolo& c) {
  const QString& linea = m.linea;
  const QString sigla = m.testo(campo::Grezzo(t, linea, c.sigla));
  const QString codice = m.testo(t.valore(linea, c.codice));
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = m.testo(t.valore(linea, c.codice2));
  r[col::DESCRIZIONE] = m.testo(t.valore(linea, c.descrizione));
  r[col::PRODUTTORE] = m.testo(campo::Grezzo(t, linea, c.produttore));
  r[col::UM] = m.testo(t.valore(linea, c.um));
  famiglie(r, m.testo(t.valore(linea, c.famsco)), m.testo(t.valore(linea, c.famstat)));
}

// A date kept as the number yyyymmdd, read as the text it prints: eight digits by hand, the
// other forms through the general reading.
QDate dataNumerica(qint64 n) {
  // 20240315 splits into 20240315 / 10000 = 2024, 202403 % 100 = 3 and 20240315 % 100 = 15. Eight
  // digits that form no real date, such as 20241350, give an invalid QDate, which the caller has
  // to check.
  if (n >= 10000000 && n <= 99999999) return QDate(int(n / 10000), int(n / 100 % 100), int(n % 100));
  return CalcolaDataAAAMMGG(QString::number(n));
}

// One date for the update, the change and the start of validity.
void dateRiga(RigaListino& r, const QDate& data) {
  r[col::ULTAGGIORNAMENTO] = data;
  r[col::DATAVAR] = data;
  r[col::DATADECOR] = data;
}

}  // namespace

// --- format 1 -------------------------------------------------------------------------------

namespace {
// Positions in the layout below, in the same order; Leggi also uses MUm to tell how far a line
// must reach.
enum Campo1 { MSigla, MCodice, MEan, MDescrizione, MLeadtime, MPrezzo, MPezzi, MValuta, MUm,
              MAnno, MMese, MGiorno, MFamsco, MFamstat, MCodice2 };
}

const TracciatoFisso& ImportaListinoMP::Tracciato() {
  static const TracciatoFisso t(
      {{"SIGLA", 1, 3, T},        {"CODICE", 4, 16, T},      {"EAN", 20, 13, T},
       {"DESCRIZIONE", 33, 43, T}, {"LEADTIME", 97, 1, T},   {"PRZPUBBLICO", 109, 11, N, R},
       {"NPEZZI", 120, 6, N, R},  {"VALUTA", 126, 3, T},     {"UM", 129, 3, T},
       {"ANNO", 134, 4, N, R},    {"MESE", 138, 2, N, R},    {"GIORNO", 140, 2, N, R},
       {"FAMSCO", 142, 18, T},    {"FAMSTAT", 160, 18, T},   {"CODICE2", 178, 9, T}},
      186);
  return t;
}

const TracciatoFisso& ImportaListinoMP::TracciatoSigle() {
  static const TracciatoFisso t({{"SIGLA", 1, 5, T}, {"DENOMINAZIONE", 6, 70, T}}, 75);
  return t;
}

bool ImportaListinoMP::Apri() {
  if (!ApriListino(QString::fromLatin1(Cartella), QStringLiteral("LISTINOMP"))) return false;
  // The heading line holds the list's date, not an article.
  if (!testo_->Eof()) {
    testo_->ReadLn(linea_);
    // The heading is counted too, so that the line numbers passed to ErroreRiga match those of the
    // file.
    ++riga_;
  }
  // A starting point far older than a price list's dates, so that the first article's date
  // normally replaces it. The date in the heading itself is not read.
  dataTesta_ = QDate(1899, 12, 30);
  const QString marche = cercaNelLavoro(QFileInfo(file_).absolutePath(), QStringLiteral("FORNITORIMP"));
  // A missing brand file is tolerated with a notice, but one that is found and cannot be opened
  // makes the whole opening fail through importaSigle.
  if (marche.isEmpty()) {
    Avvisa(QStringLiteral("File delle marche (FORNITORIMP) non trovato: produttori non assegnati."));
    return true;
  }
  return importaSigle(marche);
}

bool ImportaListinoMP::importaSigle(const QString& file) {
  LineeTesto testo(file);
  if (!testo.isOpen()) return Fallisci(testo.Errore());
  const TracciatoFisso& t = TracciatoSigle();
  QString linea;
  while (!testo.Eof()) {
    testo.ReadLn(linea);
    // The first blank line ends the brand list.
    if (linea.trimmed().isEmpty()) break;
    // The key is upper-cased and trimmed because the field is five columns wide here and three in
    // the article lines; stored with its padding, a brand would not be found.
    const QString sigla = campo::Grezzo(t, linea, 0).toString().toUpper().trimmed();
    // The remainder of the line, however long.
    const QString nome = linea.size() > 5 ? campo::Testo(QStringView(linea).mid(5).trimmed()) : QString();
    // The first name given for a brand is kept; a plain insert would let a later duplicate replace
    // it.
    if (!sigle_.contains(sigla)) sigle_.insert(sigla, nome);
  }
  return true;
}

LettoreListino::Esito ImportaListinoMP::Leggi(RigaListino& r) {
  QString& linea = linea_;
  const TracciatoFisso& t = Tracciato();
  // The limit is the end of the unit, column 131 (129 + 3 - 1), not that of the price at 119,
  // because the quantity between them is required as well. The date, the families and the second
  // code stand beyond it.
  if (const Esito e = Prossima(linea, t, t.campi()[MUm].fine()); e != Esito::Riga) return e;
  const QString sigla = campo::Caso(campo::Grezzo(t, linea, MSigla));
  const auto letto = campo::Numero(t.valore(linea, MPrezzo));
  // Price and quantity are checked before the row is touched, so a line in error leaves no
  // half-filled row behind.
  if (!letto) return ErroreRiga(riga_, nome_, QStringLiteral("il prezzo di listino non è un numero"));
  const double prezzo = *letto;
  const auto pezzi = campo::Intero(t.valore(linea, MPezzi));
  if (!pezzi) return ErroreRiga(riga_, nome_, QStringLiteral("il numero di pezzi non è un numero intero"));
  const auto parte = [&](int i) { return campo::Intero(t.valore(linea, i)); };
  const auto anno = parte(MAnno), mese = parte(MMese), giorno = parte(MGiorno);
  // The three parts are dereferenced only when all of them were read; one missing part gives an
  // invalid date, and the next line turns that into today.
  QDate data = anno && mese && giorno ? QDate(*anno, *mese, *giorno) : QDate();
  if (!data.isValid()) data = contesto_.oggi;
  // This is the latest date met so far, not the latest of the file. Articles dated 1 March, 1 May
  // and 1 April get 1 March, 1 May and 1 May as change and validity dates, while ULTAGGIORNAMENTO
  // keeps each line's own date.
  if (data > dataTesta_) dataTesta_ = data;

  Predefinite(r);
  const QString codice = campo::Testo(t.valore(linea, MCodice));
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = campo::Testo(t.valore(linea, MCodice2));
  r[col::EAN] = campo::Testo(t.valore(linea, MEan));
  r[col::DESCRIZIONE] = campo::Testo(t.valore(linea, MDescrizione));
  r[col::UM] = campo::Testo(t.valore(linea, MUm));
  // The quantity is written in hundredths: 1200 is 12 pieces, 250 is 2.5 and becomes 2, 350 is 3.5
  // and becomes 4.
  r[col::NPEZZI] = int(std::nearbyint(*pezzi / 100.0));  // halves to the even neighbour
  // This layout carries one price only, so it fills the list, base and final columns alike and no
  // discount is worked out: 1250000 gives 12.5 in all three.
  const double listino = prezzo / kDecimaliImpliciti;
  r[col::PRZPUBBLICO] = listino;
  r[col::PRZNETTOBASE] = listino;
  r[col::PRZNETTISSIMO] = listino;
  r[col::LEADTIME] = campo::Testo(t.valore(linea, MLeadtime));
  r[col::VALUTA] = campo::Testo(t.valore(linea, MValuta));
  r[col::ULTAGGIORNAMENTO] = data;
  r[col::DATAVAR] = dataTesta_;
  r[col::DATADECOR] = dataTesta_;
  famiglie(r, campo::Testo(t.valore(linea, MFamsco)), campo::Testo(t.valore(linea, MFamstat)));
  // A brand without an entry, or a load without the brand file, gives an empty maker.
  r[col::PRODUTTORE] = campo::Caso(sigle_.value(sigla));
  return Esito::Riga;
}

// --- format 13 ------------------------------------------------------------------------------

bool ImportaListinoMP3::Apri() {
  QString riga, riga2;
  const QString lavoro = PreparaFile(contesto_.cartellaTemporanea, QString::fromLatin1(LettoreMariniPandolfi::Cartella),
                                     contesto_.nomeFile, -1, riga, {}, {}, riga2);
  // Checked before any table is touched: without the table there is nothing to load.
  const QString file = trovaFile(lavoro, QStringLiteral("P_ARTI.DBF"));
  // An empty path is no file either, so this one test covers both a search that found nothing and
  // a path that is not a file.
  if (!QFileInfo(file).isFile()) return Fallisci(QStringLiteral("File del listino non trovato."));
  QString errore;
  if (!tabella_.Apri(file, &errore)) return Fallisci(errore);
  // Pairs each table field with the member that receives its position, so the names are resolved
  // once here and Leggi reads each record by number.
  const std::pair<const char*, int*> campi[] = {
      {"a_artfor", &artfor_},  {"a_nomfor", &nomfor_}, {"a_desart", &desart_}, {"LVF0GA", &listino_},
      {"VEB0GA", &netto_},     {"Nettissimo", &nettissimo_}, {"a_moltipv", &pezzi_}, {"DAB0GA", &data_},
      {"MET1GA", &famsco_},    {"MET2GA", &famstat_},  {"a_cod_pand", &codPand_}};
  for (const auto& [nome, indice] : campi) *indice = tabella_.IndiceCampo(QString::fromLatin1(nome));
  // This is the one field the load cannot do without, since brand and code are both cut from it.
  // The positions of the others are not checked here.
  if (artfor_ < 0) return Fallisci(QStringLiteral("La tabella P_ARTI.DBF non ha il campo a_artfor."));
  return true;
}

LettoreListino::Esito ImportaListinoMP3::Leggi(RigaListino& r) {
  if (!tabella_.Prossimo()) return Esito::Fine;
  const QString articolo = tabella_.Testo(artfor_);
  // The article field holds brand and code together: "ABC12345" gives brand ABC and code 12345.
  // The code is limited to 20 characters and trimmed.
  const QString sigla = articolo.left(3);
  // A brand for which GetColonna gives a negative result is left out before any price is read.
  if (GetColonna(sigla) < 0) return Esito::Saltata;
  // A number that cannot be read counts as 0.
  const auto numero = [this](int campo) { return tabella_.Numero(campo).value_or(0); };
  const double listino = numero(listino_), netto = numero(netto_), nettissimo = numero(nettissimo_);
  const int pezzi = int(std::nearbyint(numero(pezzi_)));  // halves to the even neighbour
  // The two discounts form a chain. With prices of 100, 80 and 72, the first is the distance from
  // 100 to 80 and the second that from 80 to 72, not from 100.
  const double sconto = 0 - Scostamento(listino, netto), extra = 0 - Scostamento(netto, nettissimo);
  QDate data = dataNumerica(qint64(numero(data_)));
  if (!data.isValid()) data = contesto_.oggi;

  Predefinite(r);
  const QString codice = articolo.mid(3, 20).trimmed();
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = tabella_.Testo(codPand_).trimmed();
  r[col::DESCRIZIONE] = tabella_.Testo(desart_).trimmed();
  r[col::PRODUTTORE] = tabella_.Testo(nomfor_).trimmed();
  // A row holds at least one piece when the table gives 0 or a fraction that rounds to it.
  r[col::NPEZZI] = pezzi == 0 ? 1 : pezzi;
  r[col::PRZPUBBLICO] = listino;
  r[col::SC1] = sconto;
  r[col::SCACC] = sconto;
  r[col::PRZNETTOBASE] = netto;
  r[col::SCE1] = extra;
  r[col::SCEACC] = extra;
  r[col::PRZNETTISSIMO] = nettissimo;
  r[col::ULTAGGIORNAMENTO] = data;
  r[col::DATAVAR] = data;
  r[col::DATADECOR] = data;
  famiglie(r, tabella_.Testo(famsco_).trimmed(), tabella_.Testo(famstat_).trimmed());
  return Esito::Riga;
}

// --- formats 10 and 12 ----------------------------------------------------------------------

namespace {
// Positions in the layout below, which formats 10 and 12 share; both lists must keep the same
// order.
enum Campo2 { PCodice2, PSigla, PCodice, PDescrizione, PProduttore, PUm, PData, PPezzi, PNettissimo,
              PListino, PNetto, PFamsco, PFamstat };
}

const TracciatoFisso& ImportaListinoMP2::Tracciato() {
  static const TracciatoFisso t(
      {{"CODICE2", 1, 9, T},          {"SIGLA", 10, 3, T},          {"CODICE", 13, 14, T},
       {"DESCRIZIONE", 27, 35, T},    {"PRODUTTORE", 67, 9, T},     {"UM", 182, 3, T},
       {"DATA", 202, 10, T},          {"NPEZZI", 225, 11, N, R},    {"NETTISSIMO", 288, 20, D, R},
       {"PRZPUBBLICO", 323, 20, D, R}, {"NETTO", 343, 20, D, R},    {"FAMSCO", 530, 18, T},
       {"FAMSTAT", 548, 18, T}},
      565);
  return t;
}

// parti_ decides only which name is looked for, P_ARTI.TXT when set and INO.TXT otherwise; layout
// and reading are the same for both.
bool ImportaListinoMP2::Apri() {
  // Format 10 keeps a .SCH file beside its list, which is not read.
  return parti_ ? ApriListino(QString::fromLatin1(Cartella), QStringLiteral("P_ARTI.TXT"))
                : ApriListino(QString::fromLatin1(Cartella), QStringLiteral("INO.TXT"));
}

LettoreListino::Esito ImportaListinoMP2::Leggi(RigaListino& r) {
  const TracciatoFisso& t = Tracciato();
  // The last price, NETTO, ends at column 362 (343 + 20 - 1). The families start at column 530,
  // well past this limit.
  if (const Esito e = Prossima(linea_, t, t.campi()[PNetto].fine()); e != Esito::Riga) return e;
  const LineaMaiuscola maiuscola(linea_);
  const QString& linea = maiuscola.linea;
  // Index 9 is column 10, the first of the brand: a "#" there marks a line to skip. The length is
  // tested first because at() must not be called past the end of the text.
  if (linea.size() >= 10 && linea.at(9) == u'#') return Esito::Saltata;

  double listino = campo::Decimale(t.valore(linea, PListino));
  double netto = campo::Decimale(t.valore(linea, PNetto));
  double nettissimo = campo::Decimale(t.valore(linea, PNettissimo));
  const int pezzi = campo::Intero(t.valore(linea, PPezzi)).value_or(1);
  // The gaps are filled from the list price downwards, and the order matters: a line with only a
  // list price of 10 first gets a net of 10, and from that a final price of 10. Only when both of
  // the upper prices are 0 does the final price fill them, so 0, 0 and 8 become 8, 8 and 8.
  if (listino > 0 && netto == 0) netto = listino;
  if (netto > 0 && nettissimo == 0) nettissimo = netto;
  if (listino == 0 && netto == 0 && nettissimo > 0) listino = netto = nettissimo;
  // The net prices are per piece, the list price per pack.
  if (pezzi > 1) {
    // For a pack of 10 with a list price of 15 and a net price of 1.2 per piece, the net becomes
    // 12 and can be compared with the 15.
    netto *= pezzi;
    nettissimo *= pezzi;
  }
  const double sconto = 0 - Scostamento(listino, netto);
  const double extra = 0 - Scostamento(netto, nettissimo);
  // A date that leggiData cannot read is replaced by today.
  const QDate data = leggiData(t.valore(linea, PData).toString()).value_or(contesto_.oggi);

  // The row is prepared only after the last early return, so a skipped line leaves it as it was.
  Predefinite(r);
  // The order follows the members of CampiArticolo, not that of the layout, where the second code
  // comes first.
  articoloDaLinea(r, t, maiuscola, {PSigla, PCodice, PCodice2, PDescrizione, PProduttore, PUm,
                               PFamsco, PFamstat});
  r[col::NPEZZI] = pezzi;
  r[col::PRZPUBBLICO] = listino;
  r[col::SC1] = sconto;
  r[col::SCACC] = sconto;
  r[col::PRZNETTOBASE] = netto;
  r[col::SCE1] = extra;
  r[col::SCEACC] = extra;
  r[col::PRZNETTISSIMO] = nettissimo;
  dateRiga(r, data);
  return Esito::Riga;
}

// --- format 17 ------------------------------------------------------------------------------

namespace {
enum Campo4 { QCodice2, QSigla, QCodice, QDescrizione, QData, QListino, QNetto, QUm, QProduttore,
              QFamsco, QFamstat };
}

const TracciatoFisso& ImportaListinoMP4::Tracciato() {
  static const TracciatoFisso t(
      {{"CODICE2", 1, 9, T},      {"SIGLA", 10, 3, T},         {"CODICE", 13, 17, T},
       {"DESCRIZIONE", 30, 40, T}, {"DATA", 80, 8, N},         {"PRZPUBBLICO", 88, 11, N, R},
       {"NETTO", 99, 11, N, R},   {"UM", 115, 2, T},          {"PRODUTTORE", 125, 10, T},
       {"FAMSCO", 135, 18, T},    {"FAMSTAT", 153, 18, T}},
      170);
  return t;
}

// Only the folder name is given: unlike formats 10 and 12, this one asks for no particular file
// name.
bool ImportaListinoMP4::Apri() { return ApriListino(QString::fromLatin1(Cartella)); }

LettoreListino::Esito ImportaListinoMP4::Leggi(RigaListino& r) {
  const TracciatoFisso& t = Tracciato();
  // The net price ends at column 109 (99 + 11 - 1); unit, maker and families follow it.
  if (const Esito e = Prossima(linea_, t, t.campi()[QNetto].fine()); e != Esito::Riga) return e;
  const LineaMaiuscola maiuscola(linea_);
  const QString& linea = maiuscola.linea;
  if (linea.size() >= 10 && linea.at(9) == u'#') return Esito::Saltata;

  double listino = cinqueDecimali(t.valore(linea, QListino));
  double netto = cinqueDecimali(t.valore(linea, QNetto));
  // The line has no separate final price, so it starts as the net price. When that is 0 and a list
  // price exists, the next two lines complete both: a list price of 12.5 alone gives 12.5 for all
  // three.
  double nettissimo = netto;
  if (listino > 0 && netto == 0) netto = listino;
  if (netto > 0 && nettissimo == 0) nettissimo = netto;
  const double sconto = 0 - Scostamento(listino, netto);
  // The field is eight characters, year first; one that makes no valid date gives today.
  QDate data = CalcolaDataAAAMMGG(t.valore(linea, QData).toString());
  if (!data.isValid()) data = contesto_.oggi;

  Predefinite(r);
  articoloDaLinea(r, t, maiuscola, {QSigla, QCodice, QCodice2, QDescrizione, QProduttore, QUm,
                               QFamsco, QFamstat});
  // The layout has neither a piece count nor a second discount, so NPEZZI, SCE1 and SCEACC are not
  // written here and keep what Predefinite left in the row.
  r[col::PRZPUBBLICO] = listino;
  r[col::SC1] = sconto;
  r[col::SCACC] = sconto;
  r[col::PRZNETTOBASE] = netto;
  r[col::PRZNETTISSIMO] = nettissimo;
  dateRiga(r, data);
  return Esito::Riga;
}

}  // namespace orv
