// Article exports: the layouts are declared once as tables of columns, every text file goes
// through one writer (Windows-1252, CR LF, kept only when complete).
#include "pricelist/data/EsportaListini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSqlRecord>
#include <cmath>
#include <functional>

#include "core/util/Arrotondamenti.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/Codifica.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

namespace esporta {

// Turns price-list articles into text files and Excel workbooks, one batch per chosen row of a
// list table. Esporta picks the format from its tag, while Pubblica fills a freshly emptied folder
// with one workbook per row plus an index. On the text path apriArticoli opens the query,
// RigaExport hands out the values of the current row through accessors resolved once, and
// FileTesto encodes and writes the lines. The two EsportaInBaseA strings on the data module decide
// between sheet values and plain ones, so they must be set before a RigaExport is built. Failures
// leave their reason in errore_.
QString Virgolettato(const QString& valore) {
  QString v = valore;
  // Quotes inside the value are doubled before the outer pair is added, so 12" tubo becomes "12""
  // tubo" and a reader can still find where the cell ends.
  return '"' + v.replace('"', QStringLiteral("\"\"")) + '"';
}

// Prints a number as bare digits with an implied decimal point: 12.5 with 5 decimals gives
// 12.50000, then 1250000. The reader must know the decimals, since nothing in the text marks them.
// With decimals fixed, the last digits always have the same weight.
QString SoloCifre(double valore, int decimali) {
  QString t = QString::number(std::abs(valore), 'f', decimali);
  t.remove('.');
  // A value that rounds to zero carries no sign.
  const bool negativo = valore < 0 && t.contains(QRegularExpression(QStringLiteral("[1-9]")));
  // The sign goes in front of the unpadded digits; callers pad with blanks afterwards, so it stays
  // next to the number.
  return negativo ? '-' + t : t;
}

// Gives a price in hundredths, zero-padded to 11 characters including any sign: 12.34 becomes
// 00000001234 and -12.34 becomes -0000001234. A larger amount is not cut and would widen the
// field.
QString Centesimi(double prezzo) {
  double p = prezzo;
  RoundMioListini(p, 2, QStringLiteral("v"));
  // Rounding to an integer here, after the two-decimal rounding above, removes the binary residue
  // of the product, as when 1.15 * 100 comes out slightly below 115.
  const qint64 c = std::llround(p * 100);
  const QString cifre = QString::number(std::llabs(c));
  // The minus takes one of the 11 places, hence 10 digits for a negative amount.
  return c < 0 ? '-' + cifre.rightJustified(10, '0') : cifre.rightJustified(11, '0');
}

}  // namespace esporta

namespace {

using esporta::SoloCifre;
using esporta::Virgolettato;

// A text file for the peer: each line ends in CR LF, the bytes are Windows-1252, and the file
// replaces an old one only once complete.
class FileTesto {
 public:
  explicit FileTesto(const QString& nome) : file_(nome) {}
  // Must succeed before the first riga. A folder of the same name is refused here; QSaveFile then
  // writes to a temporary file, so an existing target is untouched until chiudi.
  bool apri() {
    if (QFileInfo(file_.fileName()).isDir()) return false;
    return file_.open(QIODevice::WriteOnly);
  }
  // After the first failed write ok_ stays false and later lines are skipped, so callers need not
  // check each line: the failure surfaces in chiudi.
  void riga(const QString& testo) {
    if (!ok_) return;
    QByteArray b = codificaWindows1252(testo);
    // The line end is added as bytes after the encoding, and the file is opened without text mode,
    // so CR LF is written exactly once on any platform.
    b += "\r\n";
    ok_ = file_.write(b) == b.size();
  }
  // With a failed write commit is not called, and a QSaveFile destroyed without commit drops its
  // temporary file. An early return in a caller therefore discards the output in the same way.
  bool chiudi() { return ok_ && file_.commit(); }
  QString errore() const { return file_.errorString(); }

 private:
  QSaveFile file_;
  bool ok_ = true;
};

// An invalid or null date gives an empty string rather than a placeholder.
QString dataBreve(const QVariant& v) {
  const QDate d = v.toDate();
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Gives an empty string for an invalid date; callers that need a filled field must supply it
// themselves, as EsportaFormatoMetel does with eight zeros.
QString aaaammgg(const QVariant& v) {
  QDate d = v.toDate();
  if (!d.isValid()) return QString();
  // A date stored with a two-digit year is moved into this century: year 14 becomes 2014, giving
  // for instance 20140305.
  if (d.year() < 2000) d = d.addYears(2000);
  return d.toString(QStringLiteral("yyyyMMdd"));
}

// Decimal comma, no thousands separator: 1234.5 with 5 decimals gives 1234,50000.
QString italiano(double v, int decimali) {
  return QString::number(v, 'f', decimali).replace('.', ',');
}

// Selects how a value is converted, padded and quoted. A new kind needs a branch in
// intestazioneLista, in cellaLista and in the switch of EsportaListinoGrossista.
enum class Genere { Testo, Numero, Data, Intero, Memo };

struct TipoCampo {
  Genere genere = Genere::Testo;
  // Filled for text only; the other kinds keep 0 and get their widths from the fixed-form code.
  int dimensione = 0;
};

// The kind and width of an export column: the partition's domain, or the export's own fields.
TipoCampo tipoCampo(const QString& nome) {
  // Built once, on the first call, from the column declarations of the partition, so a column
  // added there gets its type here without further work.
  static const QHash<QString, TipoCampo> tipi = [] {
    QHash<QString, TipoCampo> h;
    for (const listino::Colonna& c : listino::Colonne()) {
      const QString d = QString::fromLatin1(c.dominio);
      TipoCampo t;
      // Text domains also give the width: STRINGA35 yields 35 from the characters after the
      // seventh. A domain that matches no branch stays text with width 0, which cellaLista cuts to
      // an empty cell, so a new domain needs a branch here.
      if (d == QLatin1String("SOLDI") || d == QLatin1String("PERC")) t.genere = Genere::Numero;
      else if (d == QLatin1String("INTERO_STD")) t.genere = Genere::Intero;
      else if (d == QLatin1String("DATAD_STD")) t.genere = Genere::Data;
      else if (d.startsWith(QLatin1String("STRINGA"))) t.dimensione = d.mid(7).toInt();
      else if (d == QLatin1String("CODICE18")) t.dimensione = 18;
      else if (d == QLatin1String("DESCR70")) t.dimensione = 70;
      else if (d == QLatin1String("SIGLA3")) t.dimensione = 3;
      else if (d == QLatin1String("SI_NO_STR")) t.dimensione = 1;
      h.insert(QString::fromLatin1(c.nome), t);
    }
    // Inserted after the loop, so these entries win over a partition column of the same name.
    h.insert(QStringLiteral("SCHEDA"), {Genere::Testo, 25});
    h.insert(QStringLiteral("SUBST_BASE"), {Genere::Testo, 1});
    h.insert(QStringLiteral("SUBST_EXTRA"), {Genere::Testo, 1});
    return h;
  }();
  // Names outside the table are taken as numbers. That suits the computed discounts, markups and
  // sale price, which are doubles in CampiExport; a new computed text field must be inserted above
  // instead.
  return tipi.value(nome, TipoCampo{Genere::Numero, 0});
}

// One article row as the export query gives it: the partition's columns, then the computed
// fields of the sheet (or their plain values without one).
class RigaExport {
 public:
  // Needs a query already opened, because the column positions come from its record. It keeps
  // references to the query and the data module, so both must outlive it. Names are stored in
  // upper case, and lookups must use upper case too.
  RigaExport(TDMPexoral& dm, QSqlQuery& q) : dm_(dm), q_(q), record_(q.record()) {
    for (int i = 0; i < record_.count(); ++i) posizioni_.insert(record_.fieldName(i).toUpper(), i);
    // Decided once for the whole query; changing the two strings later has no effect on this
    // object. With either one empty the plain values are used.
    conScheda_ = !dm.EsportaInBaseAScheda.isEmpty() && !dm.EsportaInBaseAListino.isEmpty();
  }
  // Moves to the next article and refreshes e_ before returning true. The accessors read e_ and
  // the query, so they are meaningful only after a successful call.
  bool next() {
    if (!q_.next()) return false;
    if (conScheda_) {
      // QExportCalcFields works on a record, so the current row is copied into record_ first;
      // field layout and order stay those of the query.
      for (int i = 0; i < record_.count(); ++i) record_.setValue(i, q_.value(i));
      e_ = dm_.QExportCalcFields(record_);
    } else {
      // Starts from a fresh structure so that nothing of the previous article remains in fields
      // not assigned below.
      e_ = CampiExport{};
      // The names read here must exist in the query: a missing key makes the hash return 0, which
      // is the position of the first column.
      auto n = [this](const char* c) { return q_.value(posizioni_.value(QLatin1String(c))).toDouble(); };
      // SC1 to SC5 fill the base discounts and SCE1 to SCE5 the extra ones; the names count from
      // 1, the arrays from 0.
      for (int i = 0; i < 5; ++i) {
        e_.S_BASELIS[i] = q_.value(posizioni_.value(QStringLiteral("SC%1").arg(i + 1))).toDouble();
        e_.S_EXTRALIS[i] = q_.value(posizioni_.value(QStringLiteral("SCE%1").arg(i + 1))).toDouble();
      }
      e_.S_BASELISACC = n("SCACC");
      e_.S_EXTRALISACC = n("SCEACC");
      e_.PRZPUBBLICO = n("PRZPUBBLICO");
      e_.PRZNETTOBASE = n("PRZNETTOBASE");
      e_.PRZNETTISSIMO = n("PRZNETTISSIMO");
      // Without a sheet there is no markup to apply, so the sale price equals the public price.
      e_.PREZZOVENDITA = e_.PRZPUBBLICO;
    }
    return true;
  }
  bool ha(const QString& nome) const {
    // Usable before the first next(), because calcolato tells a known name by returning a valid
    // value, whatever number it holds. Callers use this to drop columns that this query cannot
    // supply.
    return posizioni_.contains(nome) || calcolato(nome).isValid() || nome == QLatin1String("SCHEDA") ||
           nome.startsWith(QLatin1String("SUBST_"));
  }
  // Reads a value by a resolved accessor: a column position or a computed field.
  std::function<QVariant()> accesso(const QString& nome) const {
    // The three prices are tested before the query columns because the partition has columns of
    // the same names. Reading e_ gives the price worked out with the sheet when there is one;
    // moving these lines below the position test would export the stored price instead.
    if (nome == QLatin1String("PRZPUBBLICO")) return [this] { return QVariant(e_.PRZPUBBLICO); };
    if (nome == QLatin1String("PRZNETTOBASE")) return [this] { return QVariant(e_.PRZNETTOBASE); };
    if (nome == QLatin1String("PRZNETTISSIMO")) return [this] { return QVariant(e_.PRZNETTISSIMO); };
    if (posizioni_.contains(nome)) {
      // The position is looked up once and captured, so reading a cell costs no name search. The
      // closures also capture this object, which must neither move nor be destroyed while they are
      // in use.
      const int p = posizioni_.value(nome);
      return [this, p] { return q_.value(p); };
    }
    if (nome == QLatin1String("SCHEDA")) return [this] { return QVariant(e_.SCHEDA); };
    if (nome == QLatin1String("SUBST_BASE")) return [this] { return QVariant(e_.SUBST_BASE); };
    if (nome == QLatin1String("SUBST_EXTRA")) return [this] { return QVariant(e_.SUBST_EXTRA); };
    // The remaining names are resolved at each call. An unknown one gives an invalid QVariant,
    // which later prints as empty text or as zero.
    return [this, nome] { return calcolato(nome); };
  }

 private:
  // Looks up a computed field by name: first the numbered families, then the single fields.
  // Returns an invalid QVariant when the name is not among them.
  QVariant calcolato(const QString& n) const {
    // Accepts the prefix followed by exactly one digit from 1 to 5 and returns the array index:
    // S_SC3 gives 2, S_SC6 gives -1. The length test keeps the families apart, so S_SCE1 is not
    // taken for S_SC and RIC_ACC is not taken for RIC_.
    auto indice = [&n](const char* prefisso) {
      const QString p = QString::fromLatin1(prefisso);
      if (!n.startsWith(p) || n.size() != p.size() + 1) return -1;
      const int i = n.at(p.size()).digitValue();
      return i >= 1 && i <= 5 ? i - 1 : -1;
    };
    if (int i = indice("S_BASELIS"); i >= 0) return e_.S_BASELIS[size_t(i)];
    if (int i = indice("S_EXTRALIS"); i >= 0) return e_.S_EXTRALIS[size_t(i)];
    if (int i = indice("S_SCE"); i >= 0) return e_.S_SCE[size_t(i)];
    if (int i = indice("S_SC"); i >= 0) return e_.S_SC[size_t(i)];
    if (int i = indice("RIC_"); i >= 0) return e_.RIC[size_t(i)];
    // Pointers to members belong to the type and not to an object, so one static table serves all
    // instances and is applied to e_ of this one.
    static const QHash<QString, double CampiExport::*> semplici{
        {"S_BASELISACC", &CampiExport::S_BASELISACC}, {"S_BASEACC", &CampiExport::S_BASEACC},
        {"S_EXTRALISACC", &CampiExport::S_EXTRALISACC}, {"S_EXTRAACC", &CampiExport::S_EXTRAACC},
        {"RIC_ACC", &CampiExport::RIC_ACC}, {"PREZZOVENDITA", &CampiExport::PREZZOVENDITA},
        {"RICARICO", &CampiExport::RICARICO}};
    if (auto it = semplici.constFind(n); it != semplici.cend()) return e_.*(it.value());
    return {};
  }
  TDMPexoral& dm_;
  QSqlQuery& q_;
  // Supplies the field names at construction; its values follow the current row only when a sheet
  // is in use.
  QSqlRecord record_;
  QHash<QString, int> posizioni_;
  bool conScheda_ = false;
  // Computed values of the current row, overwritten by each successful next().
  CampiExport e_;
};

// The articles of a SIGLA: the prefix search on SIGLACODICE in the SIGLA's partition.
bool apriArticoli(TDMPexoral& dm, QSqlQuery& q, const QString& gruppo, const QString& sigla,
                  int* conteggio, QString* errore) {
  // An empty normalized group means refusal. Table names cannot be bound as parameters, so the one
  // placed in the SQL text comes from GetNomeTabella, while the sigla is always bound.
  const QString g = listino::NormalizzaGruppo(gruppo, errore);
  const QString tabella = g.isEmpty() ? QString() : GetNomeTabella(g, sigla.trimmed());
  if (tabella.isEmpty()) return false;
  // The count needs its own statement because the main query is read forward only and cannot be
  // run through twice. Callers that show progress per sigla pass nullptr and save that query.
  if (conteggio) {
    QVariant n;
    if (!PrimoValore(dm.Connessione(),
                     QStringLiteral("Select count(*) from %1 where SIGLACODICE starting with ?").arg(tabella),
                     {sigla.trimmed()}, &n, errore))
      return false;
    *conteggio = n.toInt();
  }
  // Has to be set before the query is executed. Rows are then read one by one without being
  // cached, which suits a whole partition.
  q.setForwardOnly(true);
  return ApriControllato(
      q, QStringLiteral("Select * from %1 where SIGLACODICE starting with ? order by SIGLACODICE").arg(tabella),
      {sigla.trimmed()}, errore);
}

// Column order of the list export when su is false. It has three columns more than secondaLista:
// S_BASELISACC, S_EXTRALISACC and RIC_ACC.
const QStringList& primaLista() {
  static const QStringList l{"SIGLA", "CODICE", "EAN", "EANCONFEZIONE", "DESCRIZIONE", "UM", "NPEZZI",
                             "PRZPUBBLICO", "S_BASELISACC", "S_BASEACC", "PRZNETTOBASE",
                             "S_EXTRALISACC", "S_EXTRAACC", "PRZNETTISSIMO", "RIC_ACC",
                             "PREZZOVENDITA", "RAEE", "QTARAEE", "PRODUTTORE", "PESORAME", "VALRAME",
                             "COD_FAMSCO", "COD_FAMSTAT", "FAMSCO", "FAMSTAT", "STATO", "SCHEDA",
                             "RICARICO", "ULTAGGIORNAMENTO"};
  return l;
}

// Column order when su is true, the form Esporta asks for with tag 2. Names that RigaExport::ha
// refuses are dropped by the caller, so the file may have fewer columns.
const QStringList& secondaLista() {
  static const QStringList l{"SIGLA", "CODICE", "EAN", "EANCONFEZIONE", "DESCRIZIONE", "UM", "NPEZZI",
                             "PRZPUBBLICO", "S_BASEACC", "PRZNETTOBASE", "S_EXTRAACC",
                             "PRZNETTISSIMO", "RAEE", "QTARAEE", "ULTAGGIORNAMENTO", "COD_FAMSCO",
                             "FAMSCO", "COD_FAMSTAT", "FAMSTAT", "PRODUTTORE", "PESORAME", "VALRAME",
                             "STATO", "SCHEDA", "RICARICO", "PREZZOVENDITA"};
  return l;
}

// Same order as secondaLista, but with the partition's own SCACC and SCEACC in place of S_BASEACC
// and S_EXTRAACC. It is used without a filter, so a name the query lacks still takes up a cell and
// the rows keep step with the header.
const QStringList& listaGrossista() {
  static const QStringList l{"SIGLA", "CODICE", "EAN", "EANCONFEZIONE", "DESCRIZIONE", "UM", "NPEZZI",
                             "PRZPUBBLICO", "SCACC", "PRZNETTOBASE", "SCEACC", "PRZNETTISSIMO",
                             "RAEE", "QTARAEE", "ULTAGGIORNAMENTO", "COD_FAMSCO", "FAMSCO",
                             "COD_FAMSTAT", "FAMSTAT", "PRODUTTORE", "PESORAME", "VALRAME", "STATO",
                             "SCHEDA", "RICARICO", "PREZZOVENDITA"};
  return l;
}

// Used by ElaboraFile, which writes no header: the order here is the only description of its
// columns.
const QStringList& listaElabora() {
  static const QStringList l{"SIGLACODICE", "SIGLA", "CODICE", "EAN", "DESCRIZIONE", "UM", "NPEZZI",
                             "PRZPUBBLICO", "SCACC", "PRZNETTOBASE", "SCEACC", "PRZNETTISSIMO",
                             "RAEE", "QTARAEE", "ULTAGGIORNAMENTO", "COD_FAMSCO", "FAMSCO",
                             "COD_FAMSTAT", "FAMSTAT", "PRODUTTORE"};
  return l;
}

// A column of the 2014 layout: header, source, width, right-aligned, decimals (-1 text, -2 date,
// 0 integer).
struct Colonna2014 {
  // The printed name may be shortened to fit the width, so it can differ from the source field, as
  // with ULTAGGIORN for ULTAGGIORNAMENTO.
  const char* intestazione;
  const char* campo;
  int larghezza;
  bool destra;
  // Above zero, the number is printed by SoloCifre with that many implied decimals.
  int decimali;
};

// Negative, so they cannot be confused with a real count of decimals.
constexpr int kTesto = -1, kData = -2;
// The order and widths are the record layout: each column starts where the widths before it end,
// so DESCRIZIONE follows 5+16+1+35+1+35 = 93 characters. Changing one width shifts everything
// after it. The widths add up to 602.
constexpr Colonna2014 kTracciato2014[] = {
    {"SIGLA", "SIGLA", 5, false, kTesto},
    {"CODICE", "CODICE", 16, false, kTesto},
    {"Q", "QUALIFBARCODE", 1, false, kTesto},
    {"EAN", "EAN", 35, false, kTesto},
    {"Q", "QUALIFBARCODECONF", 1, false, kTesto},
    {"EANCONFEZIONE", "EANCONFEZIONE", 35, false, kTesto},
    {"DESCRIZIONE", "DESCRIZIONE", 50, false, kTesto},
    {"UM", "UM", 3, false, kTesto},
    {"NPEZZI", "NPEZZI", 6, true, 0},
    {"PRZPUBBLICO", "PRZPUBBLICO", 20, true, 5},
    {"S_BASEACC", "S_BASEACC", 10, true, 2},
    {"PRZNETTOBASE", "PRZNETTOBASE", 20, true, 5},
    {"S_EXTRAACC", "S_EXTRAACC", 10, true, 2},
    {"PRZNETTISSIMO", "PRZNETTISSIMO", 20, true, 5},
    {"RAEE", "RAEE", 10, true, 2},
    {"QTARAEE", "QTARAEE", 10, true, 2},
    {"ULTAGGIORN", "ULTAGGIORNAMENTO", 10, true, kData},
    {"COD_FAMSCO", "COD_FAMSCO", 18, false, kTesto},
    {"FAMSCO", "FAMSCO", 70, false, kTesto},
    {"COD_FAMSTAT", "COD_FAMSTAT", 18, false, kTesto},
    {"FAMSTAT", "FAMSTAT", 70, false, kTesto},
    {"PRODUTTORE", "PRODUTTORE", 70, false, kTesto},
    {"PESORAME", "PESORAME", 10, true, 2},
    {"KIT", "KIT", 3, false, kTesto},
    {"STATO", "STATO", 25, false, kTesto},
    {"NLIS", "NLISTINO", 6, false, kTesto},
    {"DESCLIS", "DESCLISTINO", 30, false, kTesto},
    {"DATALISTIN", "DATAVAR", 10, true, kData},
    {"DATADECORR", "DATADECOR", 10, true, kData},
};

// Returns exactly larghezza characters. The cut keeps the left part even for right-aligned values,
// so a number must fit its column: 1234567 in a width of 6 would become 123456.
QString adatta(const QString& v, int larghezza, bool destra) {
  const QString t = v.left(larghezza);
  return destra ? t.rightJustified(larghezza, ' ') : t.leftJustified(larghezza, ' ');
}

// A cell of the delimited or fixed forms (tipo "TXT") of the column lists.
struct CellaLista {
  QString nome;
  TipoCampo tipo;
  // Returns the value of the row the RigaExport stands on at the time of the call, so one list of
  // cells serves the whole query.
  std::function<QVariant()> valore;
};

// In the fixed form each name is cut to the width its column has in cellaLista: text up to 70,
// numbers 15, dates 10, integers 8. Those widths are repeated in the two functions and must change
// together. In the delimited form only text names are quoted.
QString intestazioneLista(const CellaLista& c, bool fisso) {
  const int w = std::min(c.tipo.dimensione, 70);
  switch (c.tipo.genere) {
    case Genere::Testo:
      return fisso ? c.nome.left(w).leftJustified(w, ' ') : Virgolettato(c.nome) + ';';
    case Genere::Numero: return fisso ? c.nome.left(15).rightJustified(15, ' ') : c.nome + ';';
    case Genere::Data:
    case Genere::Memo: return fisso ? c.nome.left(10).leftJustified(10, ' ') : c.nome + ';';
    case Genere::Intero: return fisso ? c.nome.left(8).rightJustified(8, ' ') : c.nome + ';';
  }
  return {};
}

// Formats one value of the current row. In the delimited form each cell brings its own semicolon,
// so lines end with one; the rows can be built by plain concatenation.
QString cellaLista(const CellaLista& c, bool fisso) {
  const QVariant v = c.valore();
  const int w = std::min(c.tipo.dimensione, 70);
  switch (c.tipo.genere) {
    case Genere::Testo: {
      // Trimmed before the cut, so leading blanks do not use up the width. The limit applies to
      // the delimited form as well.
      const QString t = v.toString().trimmed().left(w);
      return fisso ? t.leftJustified(w, ' ') : Virgolettato(t) + ';';
    }
    case Genere::Numero:
      // The two forms show a price differently: 12.5 is 1250000 after eight blanks in the fixed
      // form, and 12,50000 in the delimited one.
      return fisso ? SoloCifre(v.toDouble(), 5).rightJustified(15, ' ') : italiano(v.toDouble(), 5) + ';';
    case Genere::Data: return fisso ? dataBreve(v) : dataBreve(v) + ';';
    case Genere::Intero: {
      const QString n = QString::number(v.toLongLong());
      return fisso ? n.rightJustified(8, ' ') : n + ';';
    }
    // The content of a memo is not exported; the cell only holds its place.
    case Genere::Memo: return fisso ? QStringLiteral(" ") : QStringLiteral("\"\";");
  }
  return {};
}

// The file name as the exports give it, the folder made absolute.
QString inCartella(const QString& cartella, const QString& nome) { return QDir(cartella).filePath(nome); }

// Cuts and pads on the right, so the result always has the given width and the fields after it
// keep their positions.
QString testoMetel(const QString& v, int larghezza) { return v.left(larghezza).leftJustified(larghezza, ' '); }

}  // namespace

// Writes one heading record and then one record per article of the rows marked S, in a single
// file. Returns OK or ERRORE, with the reason in errore_.
QString EsportaListini::EsportaFormatoMetel(MemTable& TLis, const QString& nomefile) {
  errore_.clear();
  FileTesto file(nomefile);
  if (!file.apri()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  const QString oggi = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  const QString progetto = dm_.Progetto;
  // The pieces add up to 177 characters (20+3+11+6+8+8+30+39+3+8+41), the same length as the
  // article records below. Any change to one piece must be balanced in the filler.
  file.riga(testoMetel(QStringLiteral("LISTINO ") + progetto, 20).left(20) + testoMetel(progetto.left(3), 3) +
            QString(11, '0') + QString(6, '0') + oggi + oggi +
            testoMetel(QStringLiteral("LISTINO ") + progetto + QStringLiteral(" FORMATO SIMIL-MET"), 30) +
            QString(39, ' ') + QStringLiteral("020") + oggi + QString(41, ' '));
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Esportazione listini selezionati");
  r.annullabile = true;
  const int cSel = TLis.FindField("SELEZIONATO"), cSigla = TLis.FindField("SIGLA"),
            cGruppo = TLis.FindField("GRUPPO");
  // The chosen rows are collected first because the progress text and the bar need their total in
  // advance.
  QList<int> scelte;
  for (int i = 0; i < TLis.RecordCount(); ++i)
    if (TLis.ValoreRiga(i, cSel).toString() == QLatin1String("S")) scelte << i;
  // Keeps the bar's range at one or more when nothing is selected; the file then holds only the
  // heading record.
  r.massimo = std::max<int>(1, int(scelte.size()));
  const std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(r);
  for (int k = 0; k < scelte.size(); ++k) {
    // Cancelling ends the loops but not the method: the lines written so far are still committed
    // and the result is OK.
    if (barra && barra->Annullato()) break;
    if (barra) barra->ImpostaTesto(QStringLiteral("Esportazione listini selezionati (%1/%2)").arg(k + 1).arg(scelte.size()));
    const QString sigla = TLis.ValoreRiga(scelte[k], cSigla).toString().trimmed();
    QSqlQuery q(dm_.Connessione());
    // Returning here leaves the file uncommitted, so the lines of earlier rows are dropped and an
    // existing file stays as it was.
    if (!apriArticoli(dm_, q, TLis.ValoreRiga(scelte[k], cGruppo).toString(), sigla, nullptr, &errore_))
      return QStringLiteral("ERRORE");
    // Positions are resolved again for each query, since each row may lead to another partition
    // table. Doing it outside the inner loop avoids a name search per article.
    const QSqlRecord campi = q.record();
    auto p = [&campi](const char* c) { return campi.indexOf(QLatin1String(c)); };
    const int pSigla = p("SIGLA"), pCodice = p("CODICE"), pEan = p("EAN"), pDescr = p("DESCRIZIONE"),
              pQta = p("QTARAEE"), pPrezzo = p("PRZPUBBLICO"), pNetto = p("PRZNETTOBASE"),
              pPezzi = p("NPEZZI"), pUm = p("UM"), pData = p("ULTAGGIORNAMENTO"), pFam = p("COD_FAMSCO");
    while (q.next()) {
      if (barra && barra->Annullato()) break;
      QString ean = q.value(pEan).toString().trimmed();
      // Short codes get leading zeros, longer ones keep their first 13 characters: 8012345 becomes
      // 0000008012345.
      ean = ean.rightJustified(13, '0').left(13);
      const qint64 qta = std::llrint(q.value(pQta).toDouble());
      const QDate data = q.value(pData).toDate();
      // The fields add up to 177 characters: 3+16+13+43+10+5+6+1+11+11+6+3+3+1+1+8+36. The price,
      // piece count, unit and family fields are padded but not cut, so the total holds only while
      // those values fit.
      file.riga(testoMetel(q.value(pSigla).toString().left(3), 3) + testoMetel(q.value(pCodice).toString(), 16) +
                ean + testoMetel(q.value(pDescr).toString(), 43) + QString(10, '0') +
                QString::number(qta).left(5).rightJustified(5, '0') + QString(6, '9') + 'Z' +
                esporta::Centesimi(q.value(pPrezzo).toDouble()) +
                esporta::Centesimi(q.value(pNetto).toDouble()) +
                QString::number(q.value(pPezzi).toLongLong()).rightJustified(6, '0') + QStringLiteral("EUR") +
                q.value(pUm).toString().leftJustified(3, ' ') + '0' + ' ' +
                (data.isValid() ? aaaammgg(data) : QString(8, '0')) +
                q.value(pFam).toString().leftJustified(36, ' '));
    }
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
  if (!file.chiudi()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  return QStringLiteral("OK");
}

// Writes the rows marked S to one semicolon file in which each cell is quoted, numbers included.
// Like the other exports here it returns OK or ERRORE.
QString EsportaListini::EsportaListinoGrossista(MemTable& TLis, const QString& nomefile) {
  errore_.clear();
  FileTesto file(nomefile);
  if (!file.apri()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  QStringList intestazione;
  for (const QString& c : listaGrossista()) intestazione << Virgolettato(c);
  // Joined with separators between the cells, so these lines do not end in a semicolon, unlike
  // those made with cellaLista.
  file.riga(intestazione.join(';'));
  // With no sheet name RigaExport takes the plain values of the list, even if an earlier operation
  // had left a sheet set.
  dm_.EsportaInBaseAScheda.clear();
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Esportazione listino...");
  r.annullabile = true;
  r.massimo = std::max(1, TLis.RecordCount());
  const std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(r);
  const int cSel = TLis.FindField("SELEZIONATO"), cSigla = TLis.FindField("SIGLA"),
            cGruppo = TLis.FindField("GRUPPO");
  for (int i = 0; i < TLis.RecordCount(); ++i) {
    // Advances for unselected rows too, matching a maximum that counts the whole table.
    if (barra) barra->Avanza();
    if (TLis.ValoreRiga(i, cSel).toString() != QLatin1String("S")) continue;
    // After a cancel the remaining rows are only stepped over, so the bar still runs to its end
    // and the file is then committed with what it holds.
    if (barra && barra->Annullato()) continue;
    dm_.EsportaInBaseAListino = TLis.ValoreRiga(i, cGruppo).toString();
    QSqlQuery q(dm_.Connessione());
    if (!apriArticoli(dm_, q, TLis.ValoreRiga(i, cGruppo).toString(),
                      TLis.ValoreRiga(i, cSigla).toString(), nullptr, &errore_)) {
      // The list name was set for this row and must not outlive the export, so it is cleared on
      // this exit as well as after the loop.
      dm_.EsportaInBaseAListino.clear();
      return QStringLiteral("ERRORE");
    }
    RigaExport riga(dm_, q);
    QList<std::pair<TipoCampo, std::function<QVariant()>>> celle;
    // Rebuilt for each query because the accessors point into this riga and its column positions.
    for (const QString& c : listaGrossista()) celle << std::pair{tipoCampo(c), riga.accesso(c)};
    while (!(barra && barra->Annullato()) && riga.next()) {
      QStringList valori;
      for (const auto& [tipo, valore] : celle) {
        const QVariant v = valore();
        switch (tipo.genere) {
          case Genere::Testo: valori << Virgolettato(v.toString().trimmed()); break;
          // Five implied decimals and no separator: 12.5 is written as "1250000".
          case Genere::Numero: valori << Virgolettato(SoloCifre(v.toDouble(), 5)); break;
          case Genere::Data: valori << Virgolettato(dataBreve(v)); break;
          case Genere::Intero: valori << Virgolettato(QString::number(v.toLongLong())); break;
          case Genere::Memo: valori << Virgolettato(QString()); break;
        }
      }
      file.riga(valori.join(';'));
    }
  }
  dm_.EsportaInBaseAListino.clear();
  if (barra) barra->Chiudi();
  if (!file.chiudi()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  return QStringLiteral("OK");
}

// Exports the articles whose SIGLACODICE starts with codice, priced through a sheet when scheda is
// given. is_2014 selects the fixed table layout and makes su and tipo irrelevant; otherwise su
// picks the column list and tipo the form.
QString EsportaListini::EstraiConScheda(const QString& listino, const QString& codice, bool is_2014,
                                        bool su, const QString& scheda, const QString& nomefile,
                                        const QString& tipo) {
  errore_.clear();
  // Both strings must be in place before the RigaExport below is constructed, as it reads them
  // only then.
  dm_.EsportaInBaseAScheda = scheda;
  dm_.EsportaInBaseAListino = listino;
  // Clears the two strings on each way out, including the error returns, so the next export does
  // not inherit this sheet.
  struct Pulisci {
    TDMPexoral& dm;
    ~Pulisci() {
      dm.EsportaInBaseAScheda.clear();
      dm.EsportaInBaseAListino.clear();
    }
  } pulisci{dm_};
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Esportazione %1 %2").arg(codice, scheda);
  r.annullabile = true;
  QSqlQuery q(dm_.Connessione());
  int conteggio = 0;
  if (!apriArticoli(dm_, q, listino, codice, &conteggio, &errore_)) return QStringLiteral("ERRORE");
  // No articles counts as success, but the file is not even opened. That is why Esporta checks
  // that a file exists before listing it.
  if (conteggio == 0) return QStringLiteral("OK");
  r.massimo = conteggio;
  const std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(r);
  FileTesto file(nomefile);
  if (!file.apri()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  RigaExport riga(dm_, q);
  if (is_2014) {
    QString testa;
    QList<std::function<QVariant()>> valori;
    for (const Colonna2014& c : kTracciato2014) {
      const QString h = QString::fromLatin1(c.intestazione);
      // Date headings are left-aligned although their values are right-aligned. The current three
      // names fill their width of 10, so this shows only with a shorter name.
      const bool destra = c.destra && c.decimali != kData;
      testa += adatta(h, c.larghezza, destra);
      // No column is dropped here: a field the query lacks still prints as blanks or zeros in its
      // full width, which keeps the record layout fixed.
      valori << riga.accesso(QString::fromLatin1(c.campo));
    }
    file.riga(testa);
    while (!(barra && barra->Annullato()) && riga.next()) {
      QString linea;
      // Sum of the widths in kTracciato2014; it only avoids reallocations.
      linea.reserve(602);
      for (size_t i = 0; i < std::size(kTracciato2014); ++i) {
        const Colonna2014& c = kTracciato2014[i];
        // The accessors were appended in table order, so the same index serves both.
        const QVariant v = valori[int(i)]();
        QString t;
        if (c.decimali == kTesto) t = v.toString().trimmed();
        else if (c.decimali == kData) t = aaaammgg(v);
        else if (c.decimali == 0) t = QString::number(v.toLongLong());
        else t = SoloCifre(v.toDouble(), c.decimali);
        linea += adatta(t, c.larghezza, c.destra);
      }
      file.riga(linea);
      if (barra) barra->Avanza();
    }
  } else {
    // Any tipo other than TXT gives the semicolon form.
    const bool fisso = tipo == QLatin1String("TXT");
    // Header and rows are built from this one list, so a column refused by ha disappears from both
    // and they stay aligned.
    QList<CellaLista> celle;
    for (const QString& c : su ? secondaLista() : primaLista())
      if (riga.ha(c)) celle << CellaLista{c, tipoCampo(c), riga.accesso(c)};
    QString testa;
    for (const CellaLista& c : celle) testa += intestazioneLista(c, fisso);
    file.riga(testa);
    // The cancel test comes first, so no further article is fetched or computed once the user has
    // stopped.
    while (!(barra && barra->Annullato()) && riga.next()) {
      QString linea;
      for (const CellaLista& c : celle) linea += cellaLista(c, fisso);
      file.riga(linea);
      if (barra) barra->Avanza();
    }
  }
  if (barra) barra->Chiudi();
  if (!file.chiudi()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  return QStringLiteral("OK");
}

// Writes the distinct code and description pairs of one sigla in fixed columns. FSC takes the
// COD_FAMSCO columns; any other suffix takes the COD_FAMSTAT ones.
bool EsportaListini::EstraiFSTFSC(const QString& nf, const QString& listino, const QString& suff,
                                  const QString& sigla) {
  errore_.clear();
  if (listino.trimmed().isEmpty() || sigla.trimmed().isEmpty()) return false;
  const QString g = listino::NormalizzaGruppo(listino, &errore_);
  const QString tabella = g.isEmpty() ? QString() : GetNomeTabella(g, sigla.trimmed());
  if (tabella.isEmpty()) return false;
  const bool sconto = suff == QLatin1String("FSC");
  const QString cod = sconto ? QStringLiteral("COD_FAMSCO") : QStringLiteral("COD_FAMSTAT");
  const QString des = sconto ? QStringLiteral("FAMSCO") : QStringLiteral("FAMSTAT");
  QSqlQuery q(dm_.Connessione());
  // SIGLA is matched exactly here, not by prefix as in apriArticoli. The ordering refers to select
  // positions, so it follows whichever code and description were chosen.
  if (!ApriControllato(q,
                       QStringLiteral("Select distinct SIGLA, %2, %3 from %1 where SIGLA=? order by 2, 3")
                           .arg(tabella, cod, des),
                       {sigla.trimmed()}, &errore_))
    return false;
  QStringList righe;
  while (q.next()) {
    // Sigla in 5 characters, code up to column 33, description up to column 103, which leaves 28
    // and 70 for the last two. Padding does not cut, so a longer value pushes the rest to the
    // right.
    QString linea = q.value(0).toString().leftJustified(5, ' ');
    linea += q.value(1).toString().trimmed();
    linea = linea.leftJustified(33, ' ');
    linea += q.value(2).toString().trimmed();
    righe << linea.leftJustified(103, ' ');
  }
  // Rows are gathered before the file is opened so that an empty result can remove a file left by
  // an earlier run instead of replacing it with an empty one. It still counts as success.
  if (righe.isEmpty()) {
    QFile::remove(nf);
    return true;
  }
  FileTesto file(nf);
  if (!file.apri()) {
    errore_ = file.errore();
    return false;
  }
  for (const QString& l : righe) file.riga(l);
  if (!file.chiudi()) {
    errore_ = file.errore();
    return false;
  }
  return true;
}

// Treats each line of the source file as a code prefix and writes the matching articles as
// semicolon lines, without a header.
QString EsportaListini::ElaboraFile(const QString& sorgente, const QString& destinazione) {
  errore_.clear();
  QFile in(sorgente);
  if (!QFileInfo(sorgente).isFile() || !in.open(QIODevice::ReadOnly))
    return QStringLiteral("ERRORE - SORGENTE NON ESISTENTE");
  const QStringList linee = decodificaTesto(in.readAll()).split('\n');
  FileTesto file(destinazione);
  if (!file.apri()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  // Lines are handled one at a time and independently: an article matched by two lines is written
  // twice, and a line without matches writes nothing.
  for (QString linea : linee) {
    if (linea.endsWith('\r')) linea.chop(1);
    // An empty line has no first character to read below, and as a prefix it would match the whole
    // partition.
    if (linea.isEmpty()) continue;
    const QChar c = linea.at(0).toUpper();
    // A first character that is neither a digit nor a letter: the codes of partition "0".
    const QString parte = c >= 'A' && c <= 'Z' ? QString(c) : QStringLiteral("0");
    // The first letter names the table: abc12 is searched as ABC12 in MET_A, while 7XY goes to
    // MET_0.
    QSqlQuery q(dm_.Connessione());
    if (!ApriControllato(q,
                         QStringLiteral("Select * from MET_%1 where SIGLACODICE starting with ? order by SIGLACODICE")
                             .arg(parte),
                         {linea.toUpper()}, &errore_))
      return QStringLiteral("ERRORE");
    RigaExport riga(dm_, q);
    QList<CellaLista> celle;
    for (const QString& n : listaElabora())
      if (riga.ha(n)) celle << CellaLista{n, tipoCampo(n), riga.accesso(n)};
    while (riga.next()) {
      QString l;
      for (const CellaLista& cella : celle) l += cellaLista(cella, false);
      file.riga(l);
    }
  }
  if (!file.chiudi()) {
    errore_ = file.errore();
    return QStringLiteral("ERRORE");
  }
  return QStringLiteral("OK");
}

// Exports the rows marked S into an existing folder. Tags 10 and 11 give one ART.txt; 1 gives
// workbooks, 2 a fixed-width list and 3 the 2014 layout with its two family files, each per sigla.
// The written paths are appended to file when it is not null.
bool EsportaListini::Esporta(MemTable& TLis, int tag, const QString& cartella, QStringList* file) {
  errore_.clear();
  const int cSel = TLis.FindField("SELEZIONATO"), cSigla = TLis.FindField("SIGLA"),
            cGruppo = TLis.FindField("GRUPPO");
  QList<int> scelte;
  // A closed table is treated as having no rows, which leads to the message below.
  for (int i = 0; TLis.Active() && i < TLis.RecordCount(); ++i)
    if (TLis.ValoreRiga(i, cSel).toString() == QLatin1String("S")) scelte << i;
  if (scelte.isEmpty()) {
    errore_ = QStringLiteral("Nessuna sigla selezionata");
    dm_.interazione().Messaggio(errore_, TMInformazione, QStringLiteral("OK"));
    return false;
  }
  if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) {
    errore_ = QStringLiteral("Cartella di destinazione non valida.");
    return false;
  }
  // Tests the disk rather than the result, since an export can succeed without leaving a file.
  auto scritto = [file](const QString& f) {
    if (file && QFileInfo::exists(f)) *file << f;
  };
  // These two go through the selection and show progress by themselves, so they must return before
  // the loop and its bar.
  if (tag == 10 || tag == 11) {
    const QString art = inCartella(cartella, QStringLiteral("ART.txt"));
    const QString esito = tag == 10 ? EsportaListinoGrossista(TLis, art) : EsportaFormatoMetel(TLis, art);
    if (esito != QLatin1String("OK")) return false;
    scritto(art);
    return true;
  }
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Esportazione listini selezionati");
  r.annullabile = true;
  r.massimo = int(scelte.size());
  const std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(r);
  for (int k = 0; k < scelte.size(); ++k) {
    if (barra && barra->Annullato()) break;
    if (barra) barra->ImpostaTesto(QStringLiteral("Esportazione listini selezionati (%1/%2)").arg(k + 1).arg(scelte.size()));
    const QString sigla = TLis.ValoreRiga(scelte[k], cSigla).toString().trimmed();
    const QString gruppo = TLis.ValoreRiga(scelte[k], cGruppo).toString();
    if (tag == 1) {
      MemTable articoli;
      OpzioniCopia o;
      o.trasfStruttura = true;
      o.senzaAvanzamento = true;
      // Fills the :P0 placeholder of the query below.
      o.parametri = {sigla};
      const QString g = listino::NormalizzaGruppo(gruppo, &errore_);
      if (g.isEmpty() ||
          !QueryToMemTable(QStringLiteral("Select * from %1 where SIGLACODICE starting with :P0 order by SIGLACODICE")
                               .arg(GetNomeTabella(g, sigla)),
                           dm_.Connessione(), articoli, o, &dm_.interazione()))
        return false;
      QString dir = cartella, nome = sigla;
      dm_.TableToXLS(articoli, dir, nome, false, 1, sigla);
      // Collects sigla_1.XLS, sigla_2.XLS and so on, stopping at the first number not found. Each
      // name passes through NomeFileExcelScritto, so the test is made on the name it returns.
      for (int n = 1; QFileInfo::exists(NomeFileExcelScritto(inCartella(cartella, QStringLiteral("%1_%2.XLS").arg(sigla).arg(n)))); ++n)
        scritto(NomeFileExcelScritto(inCartella(cartella, QStringLiteral("%1_%2.XLS").arg(sigla).arg(n))));
    } else if (tag == 2) {
      const QString f = inCartella(cartella, sigla + QStringLiteral(".txt"));
      // The empty sheet name selects plain list values; true and TXT select secondaLista in fixed
      // widths.
      if (EstraiConScheda(gruppo, sigla, false, true, QString(), f, QStringLiteral("TXT")) != QLatin1String("OK"))
        return false;
      scritto(f);
    } else if (tag == 3) {
      const QString f = inCartella(cartella, sigla + QStringLiteral("_LSP.txt"));
      if (EstraiConScheda(gruppo, sigla, true, true, QString(), f, QStringLiteral("TXT")) != QLatin1String("OK"))
        return false;
      scritto(f);
      for (const char* suff : {"FSC", "FST"}) {
        const QString ff = inCartella(cartella, QStringLiteral("%1_%2.txt").arg(sigla, QLatin1String(suff)));
        // A failure ends the whole export, but files completed earlier stay in the folder and in
        // the list.
        if (!EstraiFSTFSC(ff, gruppo, QLatin1String(suff), sigla)) return false;
        scritto(ff);
      }
    } else {
      // An unknown tag is noticed only here, once a selection and a folder have been accepted.
      errore_ = QStringLiteral("Formato non previsto.");
      return false;
    }
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
  return true;
}

// Maps tags 1 to 4 to a subfolder, tag 3 for instance to ESPORTATI/PUBBLICAZIONI/LXQ5. Another tag
// gives an empty string, on which Pubblica stops before deleting anything.
QString EsportaListini::CartellaPubblicazione(const QString& temporanea, int tag) {
  static const char* const sotto[] = {"METSMALL_1Y", "METFULL_1Y", "LXQ5", "IDRO"};
  if (tag < 1 || tag > 4) return {};
  return QDir(temporanea).filePath(QStringLiteral("ESPORTATI/PUBBLICAZIONI/") + QLatin1String(sotto[tag - 1]));
}

// Publishes the whole table, without looking at the selection, and returns the folder, or an empty
// string when nothing could be started.
QString EsportaListini::Pubblica(MemTable& TLis, int tag, QStringList* file) {
  errore_.clear();
  if (!TLis.Active() || TLis.IsEmpty() || TLis.Value("GRUPPO").toString().isEmpty() ||
      TLis.Value("SIGLA").toString().isEmpty())
    return {};
  const QString cartella = CartellaPubblicazione(dm_.CartellaTemporanea, tag);
  if (cartella.isEmpty()) return {};
  CancellaCartella(cartella);
  QDir().mkpath(cartella);
  // The folder must exist and be empty, because the final list takes whatever files it contains; a
  // leftover would be published with the new ones.
  if (!QFileInfo(cartella).isDir() || !QDir(cartella).isEmpty()) {
    errore_ = QStringLiteral("Impossibile generare cartella delle pubblicazioni.");
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("OK"));
    return {};
  }
  // Indexed by tag - 1, like the subfolders; the range was already checked through
  // CartellaPubblicazione.
  static const char* const prefissi[] = {"_MET_", "_MET_", "_ZQ5_", "_JQ5_"};
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Generazione files...");
  r.annullabile = true;
  r.massimo = TLis.RecordCount();
  const std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(r);
  const int cSigla = TLis.FindField("SIGLA"), cGruppo = TLis.FindField("GRUPPO");
  for (int i = 0; i < TLis.RecordCount(); ++i) {
    if (barra && barra->Annullato()) break;
    const QString sigla = TLis.ValoreRiga(i, cSigla).toString().trimmed();
    const QString g = listino::NormalizzaGruppo(TLis.ValoreRiga(i, cGruppo).toString());
    const QString tabella = g.isEmpty() ? QString() : GetNomeTabella(g, sigla);
    MemTable articoli;
    OpzioniCopia o;
    o.trasfStruttura = true;
    o.senzaAvanzamento = true;
    o.parametri = {sigla};
    // A row whose table or query fails is passed over without stopping the publication.
    if (!tabella.isEmpty() &&
        QueryToMemTable(QStringLiteral("Select * from %1 where SIGLACODICE starting with :P0 order by SIGLACODICE")
                            .arg(tabella),
                        dm_.Connessione(), articoli, o, &dm_.interazione())) {
      QString dir = cartella;
      QString nome = QLatin1String(prefissi[tag - 1]) +
                     FiltraCaratteri(sigla, QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_")) +
                     QStringLiteral(".XLS");
      dm_.TableToXLS(articoli, dir, nome, true, tag, sigla);
    }
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
  TLis.First();
  MemTable elenco;
  OpzioniCopia o;
  o.trasfStruttura = true;
  o.senzaAvanzamento = true;
  bool letto = false;
  // For tags 1 and 2 the index comes from AZIENDEMETEL, tag 1 keeping only rows with FLGSMF other
  // than zero; for 3 and 4 it is copied from the table on screen.
  if (tag <= 2) {
    letto = QueryToMemTable(tag == 1 ? QStringLiteral("Select SIGLA,RAGSOC,ULTAGG,FLGSMF from AZIENDEMETEL where FLGSMF<>0")
                                     : QStringLiteral("Select SIGLA,RAGSOC,ULTAGG,FLGSMF from AZIENDEMETEL"),
                            dm_.Connessione(), elenco, o, &dm_.interazione());
  } else {
    // The panel's rows without their logo: a picture has no cell.
    for (const CampoDataSet& c : TLis.Fields())
      if (c.Tipo != TipoDato::Blob && !c.Calcolato) elenco.AggiungiCampo(c.Nome, c.Tipo, c.Dimensione, c.Decimali);
    elenco.Open();
    DataSetToMemTable(elenco, TLis, false, false);
    letto = true;
  }
  // If the index query fails the workbooks remain and the folder is still returned, only without
  // ELENCO.XLS.
  if (letto) {
    QString dir = cartella, nome = QStringLiteral("ELENCO.XLS");
    dm_.TableToXLS(elenco, dir, nome, true, 0, QString());
  }
  // Read from the disk after the last write and sorted by name, so the list shows what was really
  // produced, index included.
  if (file)
    for (const QFileInfo& f : QDir(cartella).entryInfoList(QDir::Files, QDir::Name)) *file << f.absoluteFilePath();
  return cartella;
}

}  // namespace orv
