/*
 * Builds the printed text of a VAT register for a month or a quarter, and the annual summary by
 * book. Both prints read a book's invoice registrations with their VAT lines in one joined query,
 * turn the line amounts into the book's currency, apply the sign of the causal and add them up by
 * VAT code. The register also numbers its rows and closes a month with that month's summary, so
 * its state (month, full-page flag, summary) depends on rows arriving in date order. Numbers given
 * to rows not yet stamped are collected for the caller rather than stored here.
 */
#include "accounting/books/vat/RegistriIva.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <bit>
#include <cmath>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

using Util::PadDestra;
using Util::PadSinistra;
using Util::Spazi;

namespace {

// The width of a register line: the columns and separators of rigaFattura, of rigaIva and of their
// two headings add up to 131, so a changed column must be balanced in all of them.
const QString kRiga = QString(131, '-');

// Null and blank both become an empty text. Trimming also lets a code read from FATT match the
// same code read from IVA when only the padding differs.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString importo(double v, int decimali) {
  // Most non-deductible columns are zero: their text is made once.
  static const QString zero[] = {formatoNumero(0.0, 0, true), formatoNumero(0.0, 2, true)};
  // Halving the decimals picks the entry: 0 gives index 0, 2 gives index 1. Other counts of
  // decimals go to the general call.
  if (v == 0 && (decimali == 0 || decimali == 2)) return zero[decimali / 2];
  // A negative sign times a zero amount gives -0.0, which compares equal to 0; it is replaced by a
  // plain zero so that no minus sign can reach the print.
  return formatoNumero(v == 0 ? 0.0 : v, decimali, true);
}

// Scales to cents, rounds to a whole number and scales back: 0.125 becomes 12.5, then 13, then
// 0.13.
double alCentesimo(double v) { return static_cast<double>(Util::ArrotondaIntero(v * 100)) / 100; }

// A VAT line of a register row.
struct RigaFatt {
  // `valuta` is the line's own currency, not the book's. `esig` comes from the line and
  // `esigCodice` from the VAT code table; both are upper case, and either one can mark split VAT.
  QString codice, descrizione, valuta, esig, esigCodice;
  // While `codiceNoto` is false the code was not found in the table, and the description,
  // `accorpa` and `esigCodice` keep their empty defaults.
  bool codiceNoto = false, accorpa = false;
  double aliquota = 0, imponibile = 0, iva = 0, nonded = 0;
};

// A register row (one invoice registration) with its VAT lines.
struct RigaRegistro {
  qint64 nreg = 0;
  QDate data, dfatt;
  int causale = 0;
  // Kept as a variant because null and 0 both mean that the row has no register number yet.
  QVariant ivareg;
  QString nprot, nfatt, ragsoc, valuta;
  // In the currency of the registration, `valuta`; it is printed without conversion.
  double tfatt = 0;
  QList<RigaFatt> righe;
};

// The register rows of a book for da..a with their VAT lines, read in one query; the VAT codes
// facts come from `codici`.
QList<RigaRegistro> leggiRegistro(TDM& dm, int libro, const QDate& da, const QDate& a,
                                  const QString& ordine, const CodiciIvaStampa& codici) {
  // FATT is joined on the year of `da` alone, so the range must stay within one year. The bound
  // values follow the order of the question marks: year, book, from, to. `ordine` is pasted into
  // the SQL and must be a fixed column list, not input. The plan names its indexes, so dropping or
  // renaming one makes the query fail.
  QSqlQuery q = ApriContabile(
      dm.Conn(),
      "SELECT R.MASTER_ID, R.NREG, R.DATA, R.CAUSALE, R.IVAREG, R.NPROT, R.NFATT, R.DFATT, "
      "R.RAGSOC, R.VALUTA, R.TFATT, F.NREG, F.CODIVA, F.IVA_PERC, F.VALUTA, F.IMPONIBILE, F.IVA, "
      "F.NONDED_PERC, F.ESIG FROM REGISTRAZIONI R "
      "LEFT JOIN FATT F ON F.NREG = R.NREG AND F.ANNOREG = ? "
      "WHERE R.LIBROIVA = ? AND R.DATA >= ? AND R.DATA <= ? AND R.FATTURA = 'S' "
      "AND (R.TFATT <> 0 OR R.FORCE_TFATT = 'S') "
      // Indexes made on an empty database keep a selectivity of 0 until someone recomputes it,
      // and the optimizer then takes the date index, reading every book's rows of the period.
      "PLAN SORT (JOIN (R INDEX (REGISTRAZIONI_LIBRO), F INDEX (FATT_NREG))) ORDER BY " +
          ordine + ", R.MASTER_ID, F.MASTER_ID",
      {Periodo::EstraiAnno(da), libro, da, a});
  QList<RigaRegistro> righe;
  // The join repeats a registration for each of its VAT lines. Since R.MASTER_ID closes the
  // registration part of the ordering, those repeats are adjacent, and a change of id is enough to
  // start a new row.
  qint64 ultimo = -1;
  while (q.next()) {
    const qint64 id = q.value(0).toLongLong();
    if (id != ultimo) {
      ultimo = id;
      RigaRegistro r;
      r.nreg = q.value(1).toLongLong();
      r.data = q.value(2).toDate();
      r.causale = q.value(3).toInt();
      r.ivareg = q.value(4);
      r.nprot = testo(q.value(5));
      r.nfatt = testo(q.value(6));
      r.dfatt = q.value(7).toDate();
      r.ragsoc = testo(q.value(8));
      r.valuta = testo(q.value(9));
      r.tfatt = q.value(10).toDouble();
      righe << r;
    }
    // The left join returns a null F.NREG for an invoice without VAT lines. The registration stays
    // in the list with no lines, which is how anomalie finds it.
    if (q.value(11).isNull()) continue;
    RigaFatt f;
    f.codice = testo(q.value(12));
    f.aliquota = q.value(13).toDouble();
    f.valuta = testo(q.value(14));
    f.imponibile = q.value(15).toDouble();
    f.iva = q.value(16).toDouble();
    f.nonded = q.value(17).toDouble();
    f.esig = testo(q.value(18)).toUpper();
    // Facts of the code are copied into the line, so the rows no longer need `codici` once they
    // are read.
    const auto codice = codici.constFind(f.codice);
    f.codiceNoto = codice != codici.cend();
    if (f.codiceNoto) {
      f.descrizione = codice->descrizione;
      f.accorpa = codice->accorpa;
      f.esigCodice = codice->esig;
    }
    righe.last().righe << f;
  }
  return righe;
}

// The causal facts a print needs, read once per causal.
class FattiCausali {
 public:
  explicit FattiCausali(TDM& dm) : dm_(dm) {}
  int Segno(int causale) { return fatti(causale).first; }
  bool Sospesa(int causale) { return fatti(causale).second; }

 private:
  // Sign and suspended flag are fetched together at the first request for a causal, whichever of
  // the two is asked; later rows with the same causal do not go back to TDM.
  std::pair<int, bool> fatti(int causale) {
    auto it = cache_.constFind(causale);
    if (it == cache_.cend())
      it = cache_.insert(causale, {dm_.GetSegno(causale), dm_.GetIVASospesa(causale)});
    return *it;
  }
  TDM& dm_;
  QHash<int, std::pair<int, bool>> cache_;
};

// One mark is enough: a line counts as split when either it or its VAT code carries "S".
bool split(const RigaFatt& f) { return f.esig == QLatin1String("S") || f.esigCodice == QLatin1String("S"); }

// Lire are printed without decimals, any other currency with two.
int decimaliValuta(const QString& valuta) { return valuta == QLatin1String("LIT") ? 0 : 2; }

// A register line built in one buffer, the columns as PadDestra and PadSinistra make them: a
// year's registers are hundreds of thousands of lines, and the chains of padded temporaries
// cost more than reading them.
class Riga {
 public:
  // Room for a whole 131-character line, so the buffer need not grow while the columns are added.
  Riga() { t_.reserve(160); }
  // Cut or blanks after.
  Riga& destra(QStringView v, int n) {
    // A text that fills or exceeds the column keeps its first n characters, so the columns after
    // it stay in place.
    if (v.size() >= n) {
      t_ += v.left(n);
    } else {
      t_ += v;
      t_.resize(t_.size() + n - v.size(), u' ');
    }
    return *this;
  }
  // Cut or blanks before.
  Riga& sinistra(QStringView v, int n) {
    if (v.size() >= n) {
      t_ += v.left(n);
    } else {
      // The blanks go in before the text: "58" in a column of 10 becomes eight blanks and then 58.
      t_.resize(t_.size() + n - v.size(), u' ');
      t_ += v;
    }
    return *this;
  }
  Riga& spazi(int n) {
    t_.resize(t_.size() + n, u' ');
    return *this;
  }
  Riga& operator<<(QChar c) {
    t_ += c;
    return *this;
  }
  const QString& testo() const { return t_; }

 private:
  QString t_;
};

}  // namespace

// Keys are trimmed like the codes of the VAT lines, and ESIG is made upper case so that "s" and
// "S" mark split alike. ACCORPA counts only as a capital "S".
CodiciIvaStampa LeggiCodiciIva(TDM& dm) {
  CodiciIvaStampa codici;
  QSqlQuery q = ApriContabile(dm.Conn(), "SELECT CODICEIVA, DESCRIZION, ACCORPA, ESIG FROM IVA");
  while (q.next())
    codici.insert(testo(q.value(0)), {testo(q.value(1)), testo(q.value(2)) == QLatin1String("S"),
                                      testo(q.value(3)).toUpper()});
  return codici;
}

// The choice rests on the end of the accounting year, not on the date of a row, so a year's
// registers keep one currency and one number of decimals.
ValutaLibro ValutaDelLibro(const PeriodoScelto& p) {
  if (TDM::IfEuro(QDate(Periodo::AnnoEuro, 1, 1), Periodo::CalcolaFineAnno(p)))
    return {QStringLiteral("EUR"), QStringLiteral("V"), 2};
  return {QStringLiteral("LIT"), QStringLiteral("E"), 0};
}

// Adds one signed VAT line to the row of its code, or opens that row. Suspended and split tax are
// also part of Imposta: they are "of which" figures, not to be added to it again.
void RiepilogoIva::AccumulaRiepilogoIVA(QString Codice, QString Descrizione, bool Accorpa,
                                        double Aliquota, double Imponibile, double Imposta,
                                        double NonDeducibile, bool Sospesa, bool Split) {
  // Both conditions are needed: a code marked for merging but with a rate above zero keeps its own
  // row.
  if (Aliquota == 0 && Accorpa) {
    Codice = QStringLiteral("FCI");
    Descrizione = QStringLiteral("NS %");
  }
  // Rounding comes before the sum, so the totals add up the rounded lines: two lines of 0.125 give
  // 0.13 + 0.13 = 0.26, not 0.25.
  Imponibile = alCentesimo(Imponibile);
  Imposta = alCentesimo(Imposta);
  NonDeducibile = alCentesimo(NonDeducibile);
  // The key is the first four characters. Codes that share them add up in one row, which keeps the
  // description and rate of the first one seen.
  Codice = Codice.left(4);
  for (RigaRiepilogoIva& r : righe_) {
    if (r.Codice != Codice) continue;
    r.Imponibile += Imponibile;
    r.Imposta += Imposta;
    r.NonDeducibile += NonDeducibile;
    if (Sospesa) r.Sospesa += Imposta;
    if (Split) r.Split += Imposta;
    return;
  }
  RigaRiepilogoIva r;
  r.Codice = Codice;
  r.Descrizione = Descrizione.left(40);
  r.Aliquota = Aliquota;
  r.Imponibile = Imponibile;
  r.Imposta = Imposta;
  r.NonDeducibile = NonDeducibile;
  r.Sospesa = Sospesa ? Imposta : 0;
  r.Split = Split ? Imposta : 0;
  righe_ << r;
}

// `nonded` is a percentage. With 200 taxable, 44 VAT, 40% non-deductible and no change of
// currency, the deductible parts are 120 and 26.40, so TN is 80 and VN is 17.60. The sign of the
// causal is not applied here; the callers multiply by it.
ImportiRigaIva ImportiRiga(TDM& dm, const ValutaLibro& libro, const QString& valutaRiga,
                           double imponibile, double iva, double nonded) {
  ImportiRigaIva r;
  // The non-deductible share is whole minus deductible, both already in the book's currency:
  // taking a converted amount from one still in the line's currency mixed the two, and left
  // a cent of rounding on a fully deductible line.
  r.T = InValutaLibro(dm, valutaRiga, libro, imponibile, libro.modo);
  const double dt = InValutaLibro(dm, valutaRiga, libro, imponibile * (100 - nonded) / 100, libro.modo);
  r.TN = r.T - dt;
  r.V = InValutaLibro(dm, valutaRiga, libro, iva, libro.modo);
  const double dv = InValutaLibro(dm, valutaRiga, libro, iva * (100 - nonded) / 100, libro.modo);
  r.VN = r.V - dv;
  return r;
}

// First and last day, both included. Quarter 2 gives months 4 to 6, so 1 April to 30 June; month 2
// of a leap year ends on the 29th. The range test comes first because the month numbers are
// derived from Intervallo.
std::pair<QDate, QDate> PeriodoIntervallo(int anno, const QString& TipoInt, int Intervallo) {
  const bool trimestre = TipoInt == QLatin1String("T");
  if (Intervallo < 1 || Intervallo > (trimestre ? 4 : 12))
    throw RifiutoStampa(QStringLiteral("Tipo intervallo non valido."));
  const int primo = trimestre ? 3 * Intervallo - 2 : Intervallo;
  const int ultimo = trimestre ? 3 * Intervallo : Intervallo;
  const QDate da(anno, primo, 1);
  const QDate a(anno, ultimo, QDate(anno, ultimo, 1).daysInMonth());
  if (!da.isValid() || !a.isValid()) throw RifiutoStampa(QStringLiteral("Tipo intervallo non valido."));
  return {da, a};
}

// A null description gives an empty text, which then leaves the name blank in the page title.
QString DescrizioneLibro(TDM& dm, int libro) {
  return testo(ValoreContabile(dm.Conn(), "SELECT DESCR FROM LIBRIIVA WHERE ID = ?", {libro}));
}

void IntestazioneLibroIVA(StampaTesto& s, const QString& libro, int mese, int anno) {
  s.StampaIntestazioni();
  QString t = Spazi(20) + "Registro " + libro + " del mese di " + Periodo::NomiMesi().value(mese) +
              " Anno " + QString::number(anno);
  // Both forms end at column 131: 116 + 10 for the word Pagina with its blanks + 5 digits, or 111
  // + 10 + 5 + 5 for the slash and a four-digit year.
  const int fino = s.StampaP9 ? 111 : 116;
  // Padding only a shorter title keeps a long book name whole; the page number then moves to the
  // right.
  if (t.size() < fino) t = PadDestra(t, fino);
  t += "   Pagina " + PadSinistra(QString::number(s.NumeroPagina), 5);
  if (s.StampaP9) t += '/' + QString::number(anno);
  s.Writeln(t);
}

namespace {

class Registro {
 public:
  // Currency and year are taken from the period of `dm` once, at construction, and hold for the
  // whole print.
  Registro(TDM& dm, StampaTesto& s, const RichiestaLibroIva& r)
      : dm_(dm), s_(s), r_(r), fatti_(dm), valuta_(ValutaDelLibro(dm.Periodo)),
        anno_(Periodo::Anno(dm.Periodo)) {}

  // Runs the print from start to end: consent, protocol check, starting number, reading, then the
  // rows month by month, and last the settlement. A refused consent returns before the database is
  // read or a page is started.
  EsitoLibroIva Crea() {
    EsitoLibroIva esito;
    if (r_.Effettiva && r_.ChiediConsenso && !ConsensoBollato()) return esito;
    riepilogo_.Azzera();
    const auto [da, a] = PeriodoIntervallo(anno_, r_.TipoInt, r_.Intervallo);
    const QSqlDatabase db = dm_.Conn();
    // Every read of the register in one transaction: one consistent view, and one commit.
    TransazioneFb lettura(db);
    const bool automatico =
        dm_.ReadStringIniFile("Conti", "Protocollo_Automatico", QString()).trimmed() == QLatin1String("S");
    // With automatic protocol numbers the printed number comes from NPROT, so one blank NPROT
    // stops the print before any page is made. The check does not look at the total: an invoice of
    // zero, which the register would leave out, stops it too.
    if (automatico &&
        ValoreContabile(db,
                        "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE LIBROIVA = ? AND DATA >= ? AND "
                        "DATA <= ? AND FATTURA = 'S' AND (NPROT IS NULL OR TRIM(NPROT) = '')",
                        {r_.libro, da, a})
            .isValid())
      throw RifiutoStampa(
          QStringLiteral("Protollazione errata. Impossibile proseguire. Chiamare l'assistenza."));
    descr_ = DescrizioneLibro(dm_, r_.libro);
    const QString tipo =
        testo(ValoreContabile(db, "SELECT TIPO FROM LIBRIIVA WHERE ID = ?", {r_.libro}));
    s_.NuovaStampa();
    // Without automatic protocol, numbering goes on from the book's highest number of the year: if
    // the earlier prints ended at 57, the first unstamped row gets 58. With nothing stamped it
    // starts from 0, so the first number is 1.
    int contatore = 0;
    if (!automatico)
      contatore = ValoreContabile(db,
                                  // By the book's stamped rows: the year's other rows are not read.
                                  "SELECT COALESCE(MAX(IVAREG), 0) FROM REGISTRAZIONI WHERE "
                                  "LIBROIVA = ? AND IVAREG > 0 AND EXTRACT(YEAR FROM DATA) = ? AND "
                                  "FATTURA = 'S' AND (TFATT <> 0 OR FORCE_TFATT = 'S')",
                                  {r_.libro, anno_})
                      .toInt();
    // The order also decides which unstamped row gets which number. The date must stay first,
    // because the month change in the loop below relies on it.
    const QString ordine = automatico               ? "R.DATA, R.NPROT"
                           : tipo == QLatin1String("C") ? "R.DATA, R.IVAREG"
                                                        : "R.DATA, R.NFATTTEMP, R.IVAREG";
    const QList<RigaRegistro> righe = leggiRegistro(dm_, r_.libro, da, a, ordine, LeggiCodiciIva(dm_));
    anomalie(righe);
    if (!righe.isEmpty()) {
      mese_ = righe.first().data.month();
      intestazioneColonne();
      std::unique_ptr<Avanzamento> barra = InterazioneAttiva().ApriAvanzamento(
          {QStringLiteral("Creazione registro IVA"), static_cast<int>(righe.size())});
      if (barra) barra->ImpostaTesto(QStringLiteral("Elaborazione ..."));
      for (int i = 0; i < righe.size(); ++i) {
        const RigaRegistro& riga = righe[i];
        const int segno = fatti_.Segno(riga.causale);
        const bool bollata = !riga.ivareg.isNull() && riga.ivareg.toInt() != 0;
        // A stamped row keeps its number and does not move the counter: starting from 57, an
        // unstamped row, one stamped 12 and another unstamped row print as 58, 12 and 59. With
        // automatic protocol the counter is simply the row's own protocol number.
        if (automatico)
          contatore = riga.nprot.toInt();
        else if (!bollata)
          ++contatore;
        const int numero = bollata ? riga.ivareg.toInt() : contatore;
        // Only a final print collects marks, and only for rows without a number; here `contatore`
        // equals the number about to be printed.
        if (!bollata && r_.Effettiva) esito.bollatura.iva << BolloIva{riga.nreg, riga.data, contatore};
        rigaFattura(riga, numero, segno);
        fineRiga();
        for (const RigaFatt& f : riga.righe) {
          // A line whose code is not in the table is neither printed nor summed, so the printed
          // lines and the month's summary cover the same set.
          if (!f.codiceNoto) continue;
          const ImportiRigaIva im = ImportiRiga(dm_, valuta_, f.valuta, f.imponibile, f.iva, f.nonded);
          // The summary takes the non-deductible part of the tax (VN), not that of the taxable
          // amount (TN), which appears only on the register line.
          riepilogo_.AccumulaRiepilogoIVA(f.codice, f.descrizione, f.accorpa, f.aliquota,
                                          segno * im.T, segno * im.V, segno * im.VN,
                                          fatti_.Sospesa(riga.causale), split(f));
          rigaIva(f, im, segno);
          fineRiga();
        }
        if (barra) barra->Avanza();
        // Looking at the next row closes the month as soon as its last row is printed. A quarter
        // with rows in January and March gives two registers with a summary each, and no page for
        // February.
        if (i + 1 < righe.size() && righe[i + 1].data.month() != mese_) {
          chiudiMese();
          riepilogo_.Azzera();
          mese_ = righe[i + 1].data.month();
          intestazioneColonne();
        }
      }
      // The last month has no following row to close it, so it is closed after the loop.
      chiudiMese();
      if (barra) barra->Chiudi();
    }
    // The settlement does not depend on the rows: it is printed even when the register is empty.
    if (r_.Liquidazione)
      StampaLiquidazione(dm_, s_, ChiusuraIVA(dm_, dm_.Periodo, r_.TipoInt, r_.Intervallo, r_.Credito),
                         descr_);
    if (r_.Effettiva) {
      esito.bollatura.chiavePagina = "Pagina_LibroIVA_" + QString::number(r_.libro);
      // Read after the settlement, so that its pages are counted too; moving it up would make the
      // next register repeat page numbers.
      esito.bollatura.paginaSuccessiva = s_.NumeroPagina;
    }
    esito.prodotto = true;
    lettura.conferma();
    return esito;
  }

 private:
  // Invoices with a total and no VAT line: listed, the register produced all the same.
  void anomalie(const QList<RigaRegistro>& righe) {
    QString elenco;
    QSet<QString> viste;
    for (const RigaRegistro& r : righe) {
      // A zero total gets this far only when it was forced, and such a registration may have no
      // VAT lines.
      if (!r.righe.isEmpty() || r.tfatt == 0) continue;
      const QString riga = "Data reg. " + formatoData(r.data) + " - Fattura intestata a " + r.ragsoc + " del " +
                           formatoData(r.dfatt) + " n. " + r.nfatt + '\r';
      // Registrations that give the same text are listed once.
      if (!viste.contains(riga)) elenco += riga;
      viste.insert(riga);
    }
    if (!elenco.isEmpty())
      InterazioneAttiva().Messaggio("Elenco scritture con anomalia:\r" + elenco, TMAvviso, QStringLiteral("OK"));
  }

  // A full page turns only when another line of the register follows: a month ending on the
  // page's last line goes on to its summary, not to a page of headers and asterisks.
  void fineRiga() { piena_ = s_.ControlloFinePagina(); }
  // Called before a line is written, not after. The flag is cleared first, and the new page gets
  // the column headings again.
  void giraSePiena() {
    if (!piena_) return;
    piena_ = false;
    s_.StampaMargineInferiore();
    intestazioneColonne();
  }
  void chiudiMese() {
    // The page is closed here, so a pending turn must be dropped; otherwise the first line of the
    // next month would turn a page that has just been started.
    piena_ = false;
    s_.ChiudiPaginaAsterisco();
    StampaRiepilogoIVA();
  }

  // The title shows `mese_`, so the month must be set before this call. The first heading line
  // describes rigaFattura, the second rigaIva.
  void intestazioneColonne() {
    IntestazioneLibroIVA(s_, descr_, mese_, anno_);
    s_.Writeln(kRiga);
    s_.Writeln(PadDestra("N.prot.", 10) + " " + PadDestra("Data reg.", 10) + " " +
               PadDestra("Data doc.", 10) + " " + PadDestra("Numero documento", 25) + " " +
               PadDestra("Ragione sociale", 50) + " " + PadSinistra("Tot. operazione", 21));
    s_.Writeln(Spazi(12) + PadDestra("Descrizione IVA", 40) + " " + PadSinistra("Valuta", 6) + " " +
               PadSinistra("Imp. ded.", 14) + " " + PadSinistra("Al.", 5) + " " +
               PadSinistra("Importo IVA", 14) + " " + PadSinistra("Imp. non ded.", 14) + " " +
               PadSinistra("Al.ND", 5) + " " + PadSinistra("IVA ND", 14));
    s_.Writeln(kRiga);
  }

  void rigaFattura(const RigaRegistro& r, int numero, int segno) {
    giraSePiena();
    Riga l;
    l.sinistra(QString::number(numero), 10) << ' ';
    l.destra(formatoData(r.data), 10) << ' ';
    // A missing document date still takes its ten columns, or the rest of the line would shift
    // left.
    if (r.dfatt.isValid())
      l.destra(formatoData(r.dfatt), 10);
    else
      l.spazi(10);
    l << ' ';
    l.destra(r.nfatt, 25) << ' ';
    l.destra(r.ragsoc, 50) << ' ';
    l.sinistra(importo(segno * r.tfatt, decimaliValuta(r.valuta)), 21);
    s_.Writeln(l.testo());
  }

  void rigaIva(const RigaFatt& f, const ImportiRigaIva& im, int segno) {
    giraSePiena();
    const int d = decimaliValuta(f.valuta);
    Riga l;
    l.spazi(12).destra(f.descrizione, 40) << ' ';
    l.sinistra(f.valuta, 6) << ' ';
    l.sinistra(importo(segno * im.T, d), 14) << ' ';
    // At a rate of zero the code is shown instead, since it tells one kind of zero-rate line from
    // another.
    l.sinistra(f.aliquota == 0 ? f.codice : percentuale(f.aliquota), 5) << ' ';
    l.sinistra(importo(segno * im.V, d), 14) << ' ';
    l.sinistra(importo(segno * im.TN, d), 14) << ' ';
    l.sinistra(percentuale(f.nonded), 5) << ' ';
    l.sinistra(importo(segno * im.VN, d), 14);
    s_.Writeln(l.testo());
  }

  // A rate as text, written once per value: a register holds few of them.
  const QString& percentuale(double v) {
    // By the bits: -0 and 0 write differently.
    const quint64 chiave = std::bit_cast<quint64>(v);
    // The result refers to text inside the hash, and a later insertion may move it; callers copy
    // it into their line at once.
    auto it = percentuali_.constFind(chiave);
    if (it == percentuali_.cend()) it = percentuali_.insert(chiave, Util::NumeroToStr(v, true));
    return *it;
  }

  // Prints the summary of the month in `mese_` on a page of its own, so it must run before the
  // summary is cleared and the month moves on.
  void StampaRiepilogoIVA() {
    const int d = valuta_.decimali;
    IntestazioneLibroIVA(s_, descr_, mese_, anno_);
    s_.Writeln(kRiga);
    s_.Writeln(PadSinistra("Aliquote", 30) + " " + PadSinistra("Valuta", 10) + " " +
               PadSinistra("Imponibile", 20) + " " + PadSinistra("Imposta IVA", 20));
    double imponibile = 0, imposta = 0, nonded = 0;
    for (const RigaRiepilogoIva& r : riepilogo_.Righe()) {
      QString l = PadSinistra(r.Descrizione, 30) + " " + PadSinistra(valuta_.valuta, 10) + " " +
                  PadSinistra(importo(r.Imponibile, d), 20) + " " +
                  (r.Descrizione == QLatin1String("NS %") ? PadDestra("Non soggetto", 30)
                                                          : PadSinistra(importo(r.Imposta, d), 20));
      // The "of which" parts are added only when they are not zero; the total line below repeats
      // only the non-deductible one.
      if (r.NonDeducibile != 0) l += " di cui non deducibile " + PadSinistra(importo(r.NonDeducibile, d), 20);
      if (r.Sospesa != 0) l += " di cui sospesa " + PadSinistra(importo(r.Sospesa, d), 20);
      if (r.Split != 0) l += " di cui split " + PadSinistra(importo(r.Split, d), 20);
      s_.Writeln(l);
      imponibile += r.Imponibile;
      imposta += r.Imposta;
      nonded += r.NonDeducibile;
    }
    s_.Writeln(kRiga);
    QString t = PadSinistra("TOTALI RIEPILOGO", 30) + " " + PadSinistra(valuta_.valuta, 10) + " " +
                PadSinistra(importo(imponibile, d), 20) + " " + PadSinistra(importo(imposta, d), 20);
    if (nonded != 0) t += " di cui non deducibile " + PadSinistra(importo(nonded, d), 20);
    s_.Writeln(t);
    s_.Writeln(kRiga);
    s_.ChiudiPaginaAsterisco();
  }

  TDM& dm_;
  StampaTesto& s_;
  // A reference to the caller's request, which must outlive this object; CreaLibroIVA uses the
  // object within a single expression.
  const RichiestaLibroIva& r_;
  FattiCausali fatti_;
  ValutaLibro valuta_;
  int anno_;
  // Month of the page being printed, taken from the rows; the initial value is replaced before the
  // first heading.
  int mese_ = 1;
  bool piena_ = false;  // the last register line filled its page
  QString descr_;
  RiepilogoIva riepilogo_;
  QHash<quint64, QString> percentuali_;
};

}  // namespace

EsitoLibroIva CreaLibroIVA(TDM& dm, StampaTesto& s, const RichiestaLibroIva& r) {
  return Registro(dm, s, r).Crea();
}

// Prints one section per book and a grand total, from 1 January to 31 December. One cache of
// causals and one reading of the VAT codes serve all the books, inside a single transaction.
void ResocontoIVAAnnuale(TDM& dm, StampaTesto& s) {
  const ValutaLibro valuta = ValutaDelLibro(dm.Periodo);
  const int d = valuta.decimali;
  const int anno = Periodo::Anno(dm.Periodo);
  const QDate da(anno, 1, 1), a(anno, 12, 31);
  TransazioneFb lettura(dm.Conn());
  FattiCausali fatti(dm);
  const CodiciIvaStampa codici = LeggiCodiciIva(dm);
  s.NuovaStampa();
  s.StampaIntestazioni();
  QString titolo = "Denuncia annuale IVA dell'anno " + QString::number(anno);
  const int fino = s.StampaP9 ? 111 : 116;
  if (titolo.size() < fino) titolo = PadDestra(titolo, fino);
  titolo += "   Pagina " + PadSinistra(QString::number(s.NumeroPagina), 5);
  if (s.StampaP9) titolo += '/' + QString::number(anno);
  s.Writeln(titolo);
  double totImponibile = 0, totImposta = 0, totNonded = 0;
  RiepilogoIva riepilogo;
  // A book without registrations still gets its section, with totals of zero. The summary is
  // cleared for each book, so a code used in two books has a row in both sections.
  for (const LibroIva& libro : dm.LibriIva()) {
    riepilogo.Azzera();
    const QList<RigaRegistro> righe = leggiRegistro(dm, libro.id, da, a, "R.DATA, R.IVAREG", codici);
    if (!righe.isEmpty()) {
      std::unique_ptr<Avanzamento> barra = InterazioneAttiva().ApriAvanzamento(
          {"Registro " + libro.descrizione, static_cast<int>(righe.size())});
      if (barra) barra->ImpostaTesto(QStringLiteral("Elaborazione ..."));
      // The same steps as in the register, conversion, sign, then summary, but without row numbers
      // or month breaks.
      for (const RigaRegistro& r : righe) {
        const int segno = fatti.Segno(r.causale);
        for (const RigaFatt& f : r.righe) {
          const ImportiRigaIva im = ImportiRiga(dm, valuta, f.valuta, f.imponibile, f.iva, f.nonded);
          riepilogo.AccumulaRiepilogoIVA(f.codice, f.descrizione, f.accorpa, f.aliquota, segno * im.T,
                                         segno * im.V, segno * im.VN, fatti.Sospesa(r.causale), split(f));
        }
        if (barra) barra->Avanza();
      }
      if (barra) barra->Chiudi();
    }
    // The book's section.
    s.Writeln(kRiga);
    s.Writeln(PadDestra("Tipo registro", 15) + " " + PadSinistra("Aliquote", 30) + " " +
              PadSinistra("Valuta", 7) + " " + PadSinistra("Imponibile", 17) + " " +
              PadSinistra("Imposta IVA", 17));
    double imponibile = 0, imposta = 0, nonded = 0;
    // The book's name goes on the first row of its section only; the following rows carry blanks
    // of the same width.
    bool primo = true;
    for (const RigaRiepilogoIva& r : riepilogo.Righe()) {
      QString l = (primo ? PadDestra(libro.descrizione.toUpper(), 15) : Spazi(15)) + " " +
                  PadSinistra(r.Descrizione, 30) + " " + PadSinistra(valuta.valuta, 7) + " " +
                  PadSinistra(importo(r.Imponibile, d), 17) + " " +
                  (r.Descrizione == QLatin1String("NS %") ? PadSinistra("Non soggetto", 17)
                                                          : PadSinistra(importo(r.Imposta, d), 17));
      if (r.NonDeducibile != 0) l += " di cui non deducibile " + PadSinistra(importo(r.NonDeducibile, d), 17);
      if (r.Sospesa != 0) l += " di cui sospesa " + PadSinistra(importo(r.Sospesa, d), 20);
      if (r.Split != 0) l += " di cui split   " + PadSinistra(importo(r.Split, d), 20);
      s.Writeln(l);
      primo = false;
      imponibile += r.Imponibile;
      imposta += r.Imposta;
      nonded += r.NonDeducibile;
    }
    s.Writeln(kRiga);
    QString t = PadSinistra("TOTALI REGISTRO", 45) + " " + PadSinistra(valuta.valuta, 7) + " " +
                PadSinistra(importo(imponibile, d), 17) + " " + PadSinistra(importo(imposta, d), 17);
    if (nonded != 0) t += " di cui non deducibile " + PadSinistra(importo(nonded, d), 17);
    s.Writeln(t);
    // The grand total adds the sums already made from rounded lines, so it matches the printed
    // book totals with no further rounding.
    totImponibile += imponibile;
    totImposta += imposta;
    totNonded += nonded;
    s.Writeln(kRiga);
    s.Writeln();
  }
  // The grand total is a sum of the books' amounts, so it carries their currency.
  QString g = PadSinistra("TOTALI GENERALI", 45) + " " + PadSinistra(valuta.valuta, 7) + " " +
              PadSinistra(importo(totImponibile, d), 17) + " " + PadSinistra(importo(totImposta, d), 17);
  if (totNonded != 0) g += " di cui non deducibile " + PadSinistra(importo(totNonded, d), 17);
  s.Writeln(g);
  s.ChiudiPaginaAsterisco();
  lettura.conferma();
}

}  // namespace orv::contabilita
