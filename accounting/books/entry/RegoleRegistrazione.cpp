/*
 * Applies the accounting rules that turn a causal and what the user enters into rows of the
 * TUnaReg dataset: free rows, a VAT document with its counterpart and VAT rows, guided rows from a
 * template, or a deferred-VAT reversal. PercorsoPerCausale picks the route, and the route's class
 * keeps its state in the shared header t_ and in the cached datasets between calls. A VAT document
 * must be opened before lines are added and confirmed. The protocol helpers and
 * RegistraInTransazione serve the moment of storing, while the journal functions at the end work
 * on stored registrations directly through SQL, after checking for the stamped book.
 */
#include "accounting/books/entry/RegoleRegistrazione.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Periodo.h"
#include "accounting/core/Util.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/DataSetInCache.h"

namespace orv::contabilita {

namespace {

// Null and blank text both come out as an empty string, so callers need a single isEmpty test.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

void avviso(const QString& t) { InterazioneAttiva().Messaggio(t, TMAvviso, QStringLiteral("OK")); }

// "Sì" is the first button, so whatever else the dialog returns counts as a refusal.
bool domanda(const QString& t, int tipo = TMDomanda) {
  return InterazioneAttiva().Messaggio(t, tipo, QStringLiteral("Sì;No")) == PrimoPulsante;
}

// A null amount counts as zero, and the comparison is made in cents so that floating-point residue
// does not make a row look filled.
bool zero(const QVariant& v) { return v.isNull() || Util::InCentesimi(v.toDouble()) == 0; }

bool inModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// An account of the PDC table. The flag trovato tells a missing account from one whose columns are
// merely blank.
struct ContoPdc {
  bool trovato = false;
  QString conto, sottoconto, partitario, csp, descr, partitaIva, codiceFiscale;
};

// A blank code returns at once without a query. An unknown code gives the same result, trovato
// false and empty strings, so callers that need the account must test the flag.
ContoPdc leggiConto(TDM& dm, const QString& csp) {
  ContoPdc c;
  if (csp.trimmed().isEmpty()) return c;
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT CONTO, SOTTOCONTO, PARTITARIO, CSP, DESCR, PARTITAIVA, "
                              "CODICEFISCALE FROM PDC WHERE CSP = ?",
                              {csp.trimmed()});
  if (!q.next()) return c;
  c.trovato = true;
  c.conto = testo(q.value(0));
  c.sottoconto = testo(q.value(1));
  c.partitario = testo(q.value(2));
  c.csp = testo(q.value(3));
  c.descr = testo(q.value(4));
  c.partitaIva = testo(q.value(5));
  c.codiceFiscale = testo(q.value(6));
  return c;
}

// The three parts and the full code must change together, because rows are later matched by
// CONTOSOTTOCONTO alone.
void impostaConto(DataSet& r, const ContoPdc& c) {
  r.SetValue("CONTO", c.conto);
  r.SetValue("SOTTOCONTO", c.sottoconto);
  r.SetValue("PARTITARIO", c.partitario);
  r.SetValue("CONTOSOTTOCONTO", c.csp);
}

// The last row's NRIGA and NREG in the cache (0 when empty).
std::pair<int, qint64> ultimaRiga(const DataSet& r) {
  // Takes the highest NRIGA rather than that of the last position, so rows numbered 1, 3, 2 give 3
  // and the next row becomes 4. NREG comes from the first row that has a nonzero one.
  int nriga = 0;
  qint64 nreg = 0;
  const int iRiga = r.FindField("NRIGA"), iReg = r.FindField("NREG");
  for (int i = 0; i < r.RecordCount(); ++i) {
    nriga = std::max(nriga, r.ValoreRiga(i, iRiga).toInt());
    if (nreg == 0) nreg = r.ValoreRiga(i, iReg).toLongLong();
  }
  return {nriga, nreg};
}

// A database error is turned into -1, so callers test for a number of zero or less and need no
// exception handling of their own.
qint64 numeroNuovo(TDM& dm, const QString& anno) {
  try {
    return dm.GetUltimaReg(anno.toInt());
  } catch (const ErroreDatabase&) {
    return -1;
  }
}

}  // namespace

bool TotaliRegistrazione::pareggio() const {
  // Compared in whole cents: two sums that differ only in the binary tail of a double still
  // balance.
  return Util::InCentesimi(dare) == Util::InCentesimi(avere);
}

double TotaliRegistrazione::differenza() const {
  // Positive when the debit side is larger, negative when the credit side is. NuovaRiga relies on
  // this sign to choose the side to fill.
  return (Util::InCentesimi(dare) - Util::InCentesimi(avere)) / 100.0;
}

// Adds up whole cents and divides only at the end, so rounding errors do not pile up over many
// rows: 0.10 and 0.20 are summed as 10 + 20 = 30 cents. A dataset lacking either column gives the
// totals as they are initialised.
TotaliRegistrazione CalcolaTotali(const DataSet& righe) {
  TotaliRegistrazione t;
  const int iDare = righe.FindField("DARE"), iAvere = righe.FindField("AVERE");
  if (iDare < 0 || iAvere < 0) return t;
  qint64 dare = 0, avere = 0;
  for (int r = 0; r < righe.RecordCount(); ++r) {
    dare += Util::InCentesimi(righe.ValoreRiga(r, iDare).toDouble());
    avere += Util::InCentesimi(righe.ValoreRiga(r, iAvere).toDouble());
  }
  t.dare = dare / 100.0;
  t.avere = avere / 100.0;
  return t;
}

// ---- Single registration ----

void SingolaRegistrazione::intestaRiga(qint64 nreg, int nriga) {
  // Writes the header fields shared by the rows onto the row being inserted, so Append must come
  // first. DFATT is written only for a valid document date.
  DataSet& r = dm_.TUnaReg();
  r.SetValue("CAUSALE", t_.Causale);
  r.SetValue("LIBROIVA", t_.CodiceRegistro);
  r.SetValue("DATA", t_.Dataregistrazione);
  if (t_.DataDoc.isValid()) r.SetValue("DFATT", t_.DataDoc);
  r.SetValue("NFATT", t_.NDoc);
  r.SetValue("NPROT", t_.NProt);
  r.SetValue("VALUTA", t_.Valuta);
  r.SetValue("NREG", nreg);
  r.SetValue("NRIGA", nriga);
  r.SetValue("IVA_MP", t_.IVA_MP ? "S" : "N");
}

bool SingolaRegistrazione::PrimaRiga() {
  DataSet& r = dm_.TUnaReg();
  if (!r.Active() || !r.Append()) return false;
  // The number is asked for after Append, so a failure has to cancel the row just opened or it
  // would stay pending in the dataset.
  const qint64 n = numeroNuovo(dm_, t_.Anno);
  if (n <= 0) {
    r.Cancel();
    return false;
  }
  intestaRiga(n, 1);
  return true;
}

bool SingolaRegistrazione::NuovaRiga() {
  DataSet& r = dm_.TUnaReg();
  if (!r.Active()) return false;
  // A row still being edited is posted first, so its amounts enter the totals below; if it cannot
  // be posted, no new row is opened.
  if (inModifica(r) && !r.Post()) return false;
  const auto [nriga, ultimoReg] = ultimaRiga(r);
  QString descrizione;
  if (r.RecordCount() > 0) {
    r.Last();
    descrizione = testo(r.Value("DESCRIZIONE"));
  }
  // Totals, last row number and description are all read before Append, which moves the cursor to
  // the new blank row.
  const TotaliRegistrazione tot = CalcolaTotali(r);
  if (!r.Append()) return false;
  qint64 nreg = ultimoReg;
  // Only an empty dataset needs a fresh number. A failed lookup becomes 0 here, and ControllaRiga
  // refuses a row whose NREG is 0.
  if (nreg == 0) nreg = std::max<qint64>(numeroNuovo(dm_, t_.Anno), 0);
  intestaRiga(nreg, nriga + 1);
  r.SetValue("DESCRIZIONE", descrizione);
  // The new row proposes the amount that balances the registration: with 100.00 in debit and 60.00
  // in credit the difference is 40.00 and goes to AVERE; with the figures swapped it is -40.00 and
  // DARE gets 40.00.
  const double d = tot.differenza();
  if (d > 0) r.SetValue("AVERE", d);
  if (d < 0) r.SetValue("DARE", -d);
  return true;
}

bool SingolaRegistrazione::ApriEsistente() {
  DataSet& r = dm_.TUnaReg();
  if (!r.Active()) return false;
  // A registration that already balances is opened as it is. One that does not gets a further row
  // carrying the missing amount, so opening can itself leave a row in insertion.
  if (!CalcolaTotali(r).pareggio()) return NuovaRiga();
  return true;
}

// Looks at the current row and stops at the first missing value, so the order of the tests decides
// which message is shown. The second member of the refusal names the field concerned.
std::optional<Rifiuto> SingolaRegistrazione::ControllaRiga() const {
  const DataSet& r = dm_.TUnaReg();
  if (r.Value("NREG").toLongLong() == 0)
    return Rifiuto{"E' necessario inserire il numero di registrazione!", "NREG"};
  if (!r.Value("DATA").toDate().isValid())
    return Rifiuto{"E' necessario inserire la data di registrazione!", "DATA"};
  if (r.Value("NRIGA").toInt() == 0) return Rifiuto{"E' necessario inserire il numero di riga!", "NRIGA"};
  if (testo(r.Value("CONTOSOTTOCONTO")).isEmpty())
    return Rifiuto{"E' necessario inserire conto/sottoconto!", "CONTOSOTTOCONTO"};
  return std::nullopt;
}

// ---- VAT document ----

bool DocumentoIva::ApriNuovo() {
  // Leaves the first row in insertion on purpose: Conferma recognises that state and completes
  // this same row as the counterpart.
  DataSet& r = dm_.TUnaReg();
  nuovo_ = true;
  if (!r.Active() || !r.Append()) return false;
  r.SetValue("CAUSALE", t_.Causale);
  r.SetValue("LIBROIVA", t_.CodiceRegistro);
  r.SetValue("DATA", t_.Dataregistrazione);
  r.SetValue("VALUTA", t_.Valuta);
  const qint64 n = numeroNuovo(dm_, t_.Anno);
  if (n <= 0) {
    r.Cancel();
    return false;
  }
  r.SetValue("NREG", n);
  r.SetValue("NRIGA", 1);
  // Shared through t_: the invoice lines added by AggiungiRiga and the VAT row written by Conferma
  // take their number from here, so this must run before them.
  t_.Registrazione = n;
  return true;
}

bool DocumentoIva::AggiungiRiga(const RigaIva& riga, QString* errore) {
  DataSetInCache& f = dm_.LocFatt();
  if (!f.Active() || !f.Append()) return false;
  f.SetValue("NREG", t_.Registrazione);
  f.SetValue("ANNOREG", t_.Anno);
  f.SetValue("VALUTA", t_.Valuta);
  // The code and the taxable amount go in first and the optional figures after them, with IVA
  // last, so a figure given explicitly by the caller is the one written last.
  dm_.ImpostaCampoLocFatt("CODIVA", riga.codiceIva);
  dm_.ImpostaCampoLocFatt("IMPONIBILE", riga.imponibile);
  if (riga.ivaPerc) dm_.ImpostaCampoLocFatt("IVA_PERC", *riga.ivaPerc);
  if (riga.nondedPerc) f.SetValue("NONDED_PERC", *riga.nondedPerc);
  if (riga.iva) f.SetValue("IVA", *riga.iva);
  if (f.Post()) return true;
  // A line that cannot be posted is dropped, otherwise it would stay pending and Conferma would
  // try to post it again.
  f.Cancel();
  if (errore) *errore = QStringLiteral("Errore nella conferma della riga fattura.");
  return false;
}

std::optional<TestaDocumento> DocumentoIva::ApriEsistente() {
  DataSet& r = dm_.TUnaReg();
  nuovo_ = false;
  if (!r.Active() || r.RecordCount() == 0) return std::nullopt;
  // The counterpart is the row with a nonzero TFATT; with several, the last one read wins. Its
  // account is kept in vecchioConto_ because Conferma must find that row even after the user has
  // chosen another account.
  vecchioConto_.clear();
  for (bool ok = r.First(); ok && !r.Eof(); ok = r.Next())
    if (!zero(r.Value("TFATT"))) vecchioConto_ = testo(r.Value("CONTOSOTTOCONTO"));
  if (vecchioConto_.isEmpty()) {
    // Without a counterpart row the registration cannot be handled as a document; the number is
    // cleared and nothing is returned.
    t_.Registrazione = 0;
    return std::nullopt;
  }
  // The scan has run past the last row, so the cursor must go back before the header values can be
  // read.
  r.First();
  t_.Valuta = testo(r.Value("VALUTA"));
  TestaDocumento d{vecchioConto_,
                   testo(r.Value("PARTITAIVA")),
                   testo(r.Value("CODICEFISCALE")),
                   testo(r.Value("RAGSOC")),
                   r.Value("DFATT").toDate(),
                   testo(r.Value("NFATT")),
                   testo(r.Value("NPROT"))};
  return d;
}

void DocumentoIva::CompletaDaPartitaIva(TestaDocumento& d) {
  // The VAT number is preferred as search key and the tax code is used only when it is blank. The
  // query then looks for that key in both columns.
  const QString chiave = !d.partitaIva.trimmed().isEmpty() ? d.partitaIva.trimmed()
                                                           : d.codiceFiscale.trimmed();
  if (chiave.isEmpty()) return;
  const QString tipo = dm_.GetTipoLibro(t_.Causale);
  QString radice;
  // Restricts the search to customer accounts for type V and supplier accounts for type A, so a
  // party present on both sides resolves to the right account. When several match, the lowest CSP
  // is taken.
  if (tipo == QLatin1String("V")) radice = dm_.ReadStringIniFile("Conti", "Crediti_Clienti", "").trimmed();
  if (tipo == QLatin1String("A")) radice = dm_.ReadStringIniFile("Conti", "Debiti_Fornitori", "").trimmed();
  QSqlQuery q = ApriContabile(dm_.Conn(),
                              "SELECT FIRST 1 DESCR, CSP, CODICEFISCALE, PARTITAIVA FROM PDC "
                              "WHERE (PARTITAIVA = ? OR CODICEFISCALE = ?) AND CSP STARTING WITH ? "
                              "ORDER BY CSP",
                              {chiave, chiave, radice});
  if (!q.next()) return;
  // Fills only the blanks, so what the user has already typed survives.
  if (d.ragioneSociale.trimmed().isEmpty()) d.ragioneSociale = testo(q.value(0));
  if (d.conto.trimmed().isEmpty()) d.conto = testo(q.value(1));
  if (d.codiceFiscale.trimmed().isEmpty()) d.codiceFiscale = testo(q.value(2));
  if (d.partitaIva.trimmed().isEmpty()) d.partitaIva = testo(q.value(3));
}

void DocumentoIva::CompletaDaConto(TestaDocumento& d) {
  // The reverse of CompletaDaPartitaIva: starts from the account code and fills the blank identity
  // fields. An unknown account leaves the document unchanged.
  const ContoPdc c = leggiConto(dm_, d.conto);
  if (!c.trovato) return;
  if (d.ragioneSociale.trimmed().isEmpty()) d.ragioneSociale = c.descr;
  if (d.partitaIva.trimmed().isEmpty()) d.partitaIva = c.partitaIva;
  if (d.codiceFiscale.trimmed().isEmpty()) d.codiceFiscale = c.codiceFiscale;
}

QString DocumentoIva::Titolo() const {
  return QStringLiteral("Inserimento / modifica ") + dm_.GetDescrCausale(t_.Causale).trimmed().toUpper();
}

// Applies to type C causals only and returns false for the others. With sostituisci set the
// account and name are overwritten even if filled in; without it only blanks are completed.
bool DocumentoIva::ProponiCorrispettivi(TestaDocumento& d, bool sostituisci) const {
  if (dm_.GetTipoLibro(t_.Causale) != QLatin1String("C")) return false;
  if (sostituisci || d.conto.trimmed().isEmpty())
    d.conto = dm_.ReadStringIniFile("Conti", "Corrispettivi", "").trimmed();
  if (sostituisci || d.ragioneSociale.trimmed().isEmpty())
    d.ragioneSociale = dm_.GetDescrCausale(t_.Causale).trimmed().toUpper();
  return true;
}

// Confirms the document in a fixed order: post the pending invoice line, validate, total the
// lines, resolve both accounts, look for a duplicate, and only then write the rows. An empty
// result means success; a refusal carries the message and the field to return to.
std::optional<Rifiuto> DocumentoIva::Conferma(const TestaDocumento& d) {
  DataSetInCache& f = dm_.LocFatt();
  DataSetInCache& r = dm_.TUnaReg();
  if (inModifica(f) && !f.Post()) return Rifiuto{"Errore nella conferma della riga fattura.", "LocFatt"};
  if (!d.dataDoc.isValid())
    return Rifiuto{"Il campo data documento deve contenere un campo di data valido.", "DFatt"};
  const QString tipo = dm_.GetTipoLibro(t_.Causale);
  const bool corrispettivi = tipo == QLatin1String("C");
  if (d.numeroDoc.trimmed().isEmpty() && !corrispettivi)
    return Rifiuto{"Il campo numero documento deve contenere un numero valido.", "NFatt"};

  const bool lire = t_.Valuta.compare("LIT", Qt::CaseInsensitive) == 0;
  double T = 0, K = 0;
  const int iImp = f.FindField("IMPONIBILE"), iIva = f.FindField("IVA"),
            iNd = f.FindField("NONDED_PERC");
  for (int i = 0; i < f.RecordCount(); ++i) {
    const double imp = f.ValoreRiga(i, iImp).toDouble(), iva = f.ValoreRiga(i, iIva).toDouble();
    // T is the counterpart amount. A line of 100.00 plus 22.00 VAT adds 122.00, while type C adds
    // only the taxable 100.00 and leaves the VAT to K.
    T += corrispettivi ? imp : imp + iva;
    // K takes the part of the VAT left after the non-deductible percentage: 22.00 at 40 per cent
    // gives 22.00 * 60 / 100 = 13.20. Each line is rounded before it is added, to whole units for
    // LIT and to two decimals otherwise.
    const double parte = iva * (100.0 - f.ValoreRiga(i, iNd).toDouble()) / 100.0;
    K += lire ? Util::Arrotonda(parte, 0, "E") : Util::Arrotonda(parte, 2, "V");
  }
  T_ = T;
  K_ = K;
  // Refused only when both totals are zero. With just one at zero the document goes on, and the
  // row for the zero total is not written.
  if (Util::InCentesimi(T) == 0 && Util::InCentesimi(K) == 0)
    return Rifiuto{"Non è stato inserito il dettaglio del documento.", "LocFatt"};

  const ContoPdc controparte = leggiConto(dm_, d.conto);
  // A deferred-VAT causal takes precedence over the book type; type A then uses the purchases
  // account, and the remaining types share the sales one.
  const QString chiaveIva = dm_.GetIVASospesa(t_.Causale) ? "IVA_Differita"
                            : tipo == QLatin1String("A")  ? "Iva_Acquisti"
                                                          : "Iva_Vendite";
  const ContoPdc contoIva = leggiConto(dm_, dm_.ReadStringIniFile("Conti", chiaveIva, "").trimmed());
  if (!controparte.trovato || !contoIva.trovato) return Rifiuto{"Sottoconto non trovato!!!", "Conto"};

  // The duplicate goes before any row is written, so a refused document leaves the cache as
  // it was and a second OK cannot write its rows twice.
  if (nuovo_) {
    // Run for new documents only, since an existing one would find its own stored rows. COALESCE
    // makes null and blank equal, and the CAST gives Firebird a type for a parameter used inside
    // it.
    const QVariant doppio = ValoreContabile(
        dm_.Conn(),
        "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE CONTOSOTTOCONTO = ? "
        "AND COALESCE(PARTITAIVA, '') = COALESCE(CAST(? AS VARCHAR(16)), '') "
        "AND COALESCE(CODICEFISCALE, '') = COALESCE(CAST(? AS VARCHAR(16)), '') AND DFATT = ? "
        "AND COALESCE(NFATT, '') = COALESCE(CAST(? AS VARCHAR(20)), '')",
        {controparte.csp, d.partitaIva.trimmed(), d.codiceFiscale.trimmed(), d.dataDoc,
         d.numeroDoc.trimmed()});
    if (doppio.isValid()) return Rifiuto{"Documento già esistente!!!", "NFatt"};
  }

  // The sign of the causal flips the sides. Type V with a positive sign puts the counterpart in
  // DARE and the VAT in AVERE; type A with a positive sign does the opposite; a negative sign, as
  // for a credit note, reverses each. For type C both tests give the same answer, so the two rows
  // fall on the same side.
  const bool positivo = dm_.GetSegno(t_.Causale) > 0;
  const bool contropartDare = (tipo == QLatin1String("V")) == positivo;
  const bool ivaDare = (tipo == QLatin1String("A")) == positivo;
  const QString descrizione = dm_.GetDescrCausale(t_.Causale);
  auto comuni = [&](DataSet& riga) {
    if (d.dataDoc.isValid()) riga.SetValue("DFATT", d.dataDoc);
    riga.SetValue("NFATT", d.numeroDoc.trimmed());
    riga.SetValue("NPROT", d.numeroProt.trimmed());
    riga.SetValue("DESCRIZIONE", descrizione);
    riga.SetValue("FATTURA", "S");
    riga.SetValue("VALUTA", t_.Valuta);
  };
  // Used both for the row left in insertion and for an existing row in edit, so it expects the
  // dataset to be in one of those states and ends with the Post.
  auto scriviControparte = [&]() {
    impostaConto(r, controparte);
    r.SetValue("PARTITAIVA", d.partitaIva.trimmed());
    r.SetValue("CODICEFISCALE", d.codiceFiscale.trimmed());
    r.SetValue("RAGSOC", d.ragioneSociale.trimmed());
    // TFATT holds the document total. T already includes the VAT except for type C, where K has to
    // be added: 100.00 and 22.00 give 122.00.
    r.SetValue("TFATT", corrispettivi ? T + K : T);
    r.SetValue(contropartDare ? "DARE" : "AVERE", T);
    // The opposite side is set to null, because an edited row may have held its amount there and
    // would otherwise keep both.
    r.SetValue(contropartDare ? "AVERE" : "DARE", QVariant());
    comuni(r);
    return r.Post();
  };
  auto scriviIva = [&]() {
    impostaConto(r, contoIva);
    r.SetValue(ivaDare ? "DARE" : "AVERE", K);
    r.SetValue(ivaDare ? "AVERE" : "DARE", QVariant());
    comuni(r);
    return r.Post();
  };
  // Opens a new row before filling it in, and reads the last row number before Append. The number
  // of an open document is used when there is one, otherwise that of the rows already present.
  auto appendiIva = [&]() {
    const auto [nriga, nreg] = ultimaRiga(r);
    if (!r.Append()) return false;
    r.SetValue("NREG", t_.Registrazione > 0 ? t_.Registrazione : nreg);
    r.SetValue("NRIGA", nriga + 1);
    r.SetValue("DATA", t_.Dataregistrazione);
    r.SetValue("CAUSALE", t_.Causale);
    r.SetValue("LIBROIVA", t_.CodiceRegistro);
    return scriviIva();
  };
  // Prefers the dataset's own error text and falls back to a general message when there is none,
  // so the user gets a reason in either case.
  auto rifiuto = [&r] {
    return Rifiuto{r.UltimoErrore().isEmpty() ? "La registrazione non è stata memorizzata correttamente."
                                              : r.UltimoErrore(),
                   "Conto"};
  };
  const bool conT = Util::InCentesimi(T) != 0, conK = Util::InCentesimi(K) != 0;
  if (nuovo_) {
    // Completes the row that ApriNuovo left in insertion. If T is zero that row has no purpose and
    // is cancelled, leaving the VAT row to stand alone.
    if (r.State() == StatoDataSet::Inserimento) {
      if (conT) {
        if (!scriviControparte()) return rifiuto();
      } else {
        r.Cancel();
      }
    }
    if (conK && !appendiIva()) {
      r.Cancel();
      return rifiuto();
    }
    return std::nullopt;
  }
  bool trovataIva = false;
  // For an existing document, only the counterpart and VAT rows are rewritten; rows on other
  // accounts keep their content. The step to the next row is inside the body because deleting
  // needs a different one.
  for (bool ok = r.First(); ok && !r.Eof();) {
    const QString csp = testo(r.Value("CONTOSOTTOCONTO"));
    // Rows are matched against the account held before the edit, not the one just chosen: changing
    // the customer must rewrite the old row rather than miss it.
    const bool eControparte = csp == vecchioConto_, eIva = csp == contoIva.csp;
    if ((eControparte && !conT) || (eIva && !conK)) {
      if (!r.Delete()) return rifiuto();
      // No Next after a delete: the dataset is taken to stand already on the row that followed,
      // and a further step would skip it.
      ok = !r.Eof();
      continue;
    }
    if (eControparte || eIva) {
      if (!r.Edit() || !(eControparte ? scriviControparte() : scriviIva())) return rifiuto();
      trovataIva = trovataIva || eIva;
    }
    ok = r.Next();
  }
  // Covers a document that had no VAT row, for instance one whose lines gained VAT during this
  // edit.
  if (!trovataIva && conK && !appendiIva()) return rifiuto();
  return std::nullopt;
}

// ---- Guided entry ----

bool ScritturaGuidata::Prepara(const ScegliConto& scegli,
                               const std::function<void(const QString&)>& avvisa) {
  // Builds the rows to be filled in. A simplified causal of type V or A gets two rows on accounts
  // chosen by the user; the others take their rows from the CAUSALE template, asking for a
  // sub-ledger where an account needs one. False means the caller gave up the choice.
  righe_.clear();
  semplificata_ = dm_.GetSemplificata(t_.Causale) == QLatin1String("S");
  const QString tipo = dm_.GetTipoLibro(t_.Causale);
  if (semplificata_ && (tipo == QLatin1String("V") || tipo == QLatin1String("A"))) {
    // Declared outside the lambda so that they outlive a call: when the second choice is left
    // empty, the account of the first is proposed again.
    QString ultimo, ultimaDescr;
    auto scelto = [&](Selettore s) {
      if (const std::optional<QString> c = scegli(s, QString()); c && !c->isEmpty()) {
        const ContoPdc p = leggiConto(dm_, *c);
        ultimo = p.trovato ? p.csp : c->trimmed();
        ultimaDescr = p.descr;
      }
      return std::pair{ultimo, ultimaDescr};
    };
    // The order of the questions depends on the type: sales ask for the balance-sheet account
    // first and the profit-and-loss one second, purchases the other way round. The second row has
    // flag T, so RicalcolaTotali fills in its amount.
    const bool vendite = tipo == QLatin1String("V");
    const auto [c1, d1] = scelto(vendite ? Selettore::Patrimoniale : Selettore::Economico);
    righe_.append({c1, d1, 0.0, QVariant(), false, true, "+"});
    const auto [c2, d2] = scelto(vendite ? Selettore::Economico : Selettore::Patrimoniale);
    righe_.append({c2, d2, QVariant(), 0.0, !vendite, false, "T"});
  } else {
    // The MASTER_ID order matters beyond display, because a row flagged T totals the rows that
    // come before it.
    QSqlQuery q = ApriContabile(dm_.Conn(),
                                "SELECT DARE, AVERE, FLAG FROM CAUSALE WHERE CAUSALE = ? "
                                "ORDER BY MASTER_ID",
                                {t_.Causale});
    while (q.next()) {
      RigaGuidata g;
      g.FLAG = testo(q.value(2));
      const QString avere = testo(q.value(1));
      // A template row is used on one side only: a filled AVERE column makes it a credit row with
      // debit locked, otherwise it is a debit row with credit locked.
      if (!avere.isEmpty()) {
        g.CSP = avere;
        g.Avere = 0.0;
        g.DareRO = true;
      } else {
        g.CSP = testo(q.value(0));
        g.Dare = 0.0;
        g.AvereRO = true;
      }
      g.Descr = leggiConto(dm_, g.CSP).descr;
      righe_.append(g);
    }
    for (RigaGuidata& g : righe_) {
      // The starting account is kept apart because g.CSP changes during the loop, and each choice
      // must still belong to the account in the template.
      const QString base = g.CSP;
      while (dm_.IsPartitario(g.CSP)) {
        avvisa("Il CONTO " + g.CSP + " è un conto che contiene partitari. Selezionare il partitario.");
        const std::optional<QString> c = scegli(Selettore::Partitario, base);
        // No value means the question was dismissed and is asked again, whereas an empty string
        // ends the whole preparation.
        if (!c) continue;
        if (c->isEmpty()) return false;  // the caller gave up (no screen to ask on)
        const QString scelto = c->trimmed();
        const ContoPdc p = leggiConto(dm_, scelto);
        // A sub-ledger of this account only: its code, or its code followed by "-".
        if (!p.trovato || !(p.csp == base || p.csp.startsWith(base + '-'))) continue;
        g.CSP = p.csp;
        g.Descr = p.descr;
      }
    }
  }
  RicalcolaTotali();
  return true;
}

// Refuses a row out of range or a locked side and leaves the amounts alone. A null value empties
// the cell. An amount typed on the computed side of a T row is replaced by the recalculation.
bool ScritturaGuidata::ImpostaImporto(int riga, bool dare, const QVariant& valore) {
  if (riga < 0 || riga >= righe_.size()) return false;
  RigaGuidata& g = righe_[riga];
  if (dare ? g.DareRO : g.AvereRO) return false;
  (dare ? g.Dare : g.Avere) = valore.isNull() ? QVariant() : QVariant(valore.toDouble());
  RicalcolaTotali();
  return true;
}

void ScritturaGuidata::RicalcolaTotali() {
  double s = 0;
  for (RigaGuidata& g : righe_) {
    // A T row receives the balance of the rows since the previous T, and the sum then restarts:
    // debit 100 and credit 30 give 70. The absolute value is used because the side depends on
    // which column is open, not on the sign.
    if (g.FLAG.compare("T", Qt::CaseInsensitive) == 0) {
      (g.AvereRO ? g.Dare : g.Avere) = std::fabs(s);
      s = 0;
    } else {
      s += g.Dare.toDouble() - g.Avere.toDouble();
    }
  }
}

bool ScritturaGuidata::Fine(const QString& descrizione) {
  DataSet& r = dm_.TUnaReg();
  // The number is taken only now, at the end of the guided entry, so preparing rows and then
  // giving up uses none.
  const qint64 n = numeroNuovo(dm_, t_.Anno);
  if (n <= 0 || !r.Active()) return false;
  t_.Registrazione = n;
  int nriga = 0;
  for (const RigaGuidata& g : righe_) {
    // Rows without an amount are skipped and numbering advances only for those written: of three
    // rows with the middle one empty, the others become 1 and 2.
    if (zero(g.Dare) && zero(g.Avere)) continue;
    const ContoPdc c = leggiConto(dm_, g.CSP);
    if (!r.Append()) return false;
    r.SetValue("NREG", n);
    r.SetValue("NRIGA", ++nriga);
    r.SetValue("DATA", t_.Dataregistrazione);
    r.SetValue("CAUSALE", t_.Causale);
    r.SetValue("LIBROIVA", t_.CodiceRegistro);
    r.SetValue("CONTO", c.conto);
    r.SetValue("SOTTOCONTO", c.sottoconto);
    r.SetValue("PARTITARIO", c.partitario);
    r.SetValue("CONTOSOTTOCONTO", g.CSP);
    // Document date and number have fallbacks, the registration date and "sn", so a guided
    // registration without a document still has both fields filled.
    r.SetValue("DFATT", t_.DataDoc.isValid() ? t_.DataDoc : t_.Dataregistrazione);
    r.SetValue("NFATT", t_.NDoc.trimmed().isEmpty() ? QStringLiteral("sn") : t_.NDoc);
    r.SetValue("NPROT", t_.NProt);
    if (!g.Dare.isNull()) r.SetValue("DARE", g.Dare);
    if (!g.Avere.isNull()) r.SetValue("AVERE", g.Avere);
    r.SetValue("DESCRIZIONE", descrizione);
    r.SetValue("VALUTA", t_.Valuta);
    // Only the profit-and-loss row of a simplified causal is marked as an invoice row and carries
    // name and total. The total is the larger of the two sides, since the unused one is null and
    // reads as 0.
    const bool economico = semplificata_ && dm_.IsContoEconomico(g.CSP);
    r.SetValue("FATTURA", economico ? "S" : "N");
    if (economico) {
      r.SetValue("RAGSOC", c.descr);
      r.SetValue("TFATT", std::max(g.Dare.toDouble(), g.Avere.toDouble()));
    }
    if (!r.Post()) {
      r.Cancel();
      return false;
    }
  }
  return true;
}

// ---- Deferred-VAT reversal ----

bool ScritturaStornoIVASospesa(TDM& dm, double pIVASospesa, const QDate& DataReg,
                               const QDate& DataDoc, const QString& NDoc, const QString& NProt,
                               const QString& Valuta, qint64& Reg) {
  // Writes a two-row reversal after asking for the amount. Missing account settings raise an
  // exception, while a cancelled question, a zero amount or a failed row return false. Both
  // accounts are checked before the question, so the user does not answer for nothing.
  const QString anno = Periodo::EstraiAnno(DataReg);
  const ContoPdc differita = leggiConto(dm, dm.ReadStringIniFile("Conti", "IVA_Differita", "").trimmed());
  if (!differita.trovato) throw ErroreDatabase("Conto IVA a esigibilità differita non configurato.");
  const ContoPdc vendite = leggiConto(dm, dm.ReadStringIniFile("Conti", "Iva_Vendite", "").trimmed());
  if (!vendite.trovato) throw ErroreDatabase("Conto IVA vendite non configurato.");

  double importo = 0;
  QString proposta = Util::NumeroToStr(pIVASospesa, false);
  // Repeats until the text is a number or the user cancels; the proposal stays the original amount
  // at each round.
  for (;;) {
    DomandaValore d;
    d.contenuto = QStringLiteral("IVA Sospesa");
    d.istruzione = QStringLiteral("Importo");
    d.tipo = DomandaValore::Testo;
    d.iniziale = proposta;
    QVariant risposta;
    if (!InterazioneAttiva().ChiediValore(d, risposta) || !risposta.isValid()) return false;
    const QString t = risposta.toString().trimmed();
    // Accepts an optional sign, dots among the digits and one comma, and requires a digit at the
    // end: "1.234,56" passes, "12," and "1,234,56" do not.
    static const QRegularExpression numero(QStringLiteral("^[-+]?[0-9.]*[,.]?[0-9]+$"));
    if (!numero.match(t).hasMatch()) {
      avviso(QStringLiteral("Errore di inserimento."));
      continue;
    }
    importo = Util::StrToNumero(t);
    break;
  }
  if (Util::InCentesimi(importo) == 0) return false;

  DataSet& r = dm.TUnaReg();
  if (!r.Active()) return false;
  // Writes one row and cancels it if it cannot be posted. The side is passed as a column name, so
  // the same amount goes to DARE in one row and AVERE in the other and the registration balances.
  auto riga = [&](int nriga, const ContoPdc& c, const char* lato) {
    if (!r.Append()) return false;
    // Reg works both ways: a negative value asks for a new number, which the caller gets back and
    // the second row reuses; a positive one is kept; zero is refused.
    if (Reg < 0) Reg = numeroNuovo(dm, anno);
    if (Reg <= 0) {
      r.Cancel();
      return false;
    }
    r.SetValue("CAUSALE", 7);
    r.SetValue("LIBROIVA", 0);
    r.SetValue("DATA", DataReg);
    if (DataDoc.isValid()) r.SetValue("DFATT", DataDoc);
    r.SetValue("NFATT", NDoc);
    r.SetValue("NPROT", NProt);
    r.SetValue("VALUTA", Valuta);
    r.SetValue("NREG", Reg);
    r.SetValue("NRIGA", nriga);
    impostaConto(r, c);
    r.SetValue(lato, importo);
    r.SetValue("DESCRIZIONE", QStringLiteral("Storno a IVA ns debito"));
    r.SetValue("FATTURA", "N");
    if (r.Post()) return true;
    r.Cancel();
    return false;
  };
  if (!riga(1, differita, "DARE")) return false;
  // Marks the posted first row, because the attempt at the second moves the cursor and the first
  // must still be found to be removed.
  const auto primo = r.GetBookmark();
  if (!riga(2, vendite, "AVERE")) {
    // Half a reversal must never reach the store.
    if (r.GotoBookmark(primo)) r.Delete();
    return false;
  }
  return true;
}

// ---- Causal choice and routing ----

QString ProtocolloProposto(TDM& dm, int causale, int anno) {
  // A causal without a VAT book has no protocol and gets an empty string. The result is only a
  // proposal: nothing is reserved, so two users may be shown the same one.
  const int libro = dm.GetLibroIva(causale);
  if (libro == 0) return {};
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT DISTINCT NPROT FROM REGISTRAZIONI WHERE LIBROIVA = ? "
                              "AND DATA BETWEEN ? AND ? AND NPROT IS NOT NULL",
                              {libro, QDate(anno, 1, 1), QDate(anno, 12, 31)});
  // NPROT is text, so the maximum is found here on numbers; as text "9" would sort after "10".
  // Values that are not plain numbers are ignored: 00009, 00010 and 12/A give 00011. A year with
  // none starts at 00001.
  qint64 massimo = 0;
  while (q.next()) {
    bool ok = false;
    const qint64 v = testo(q.value(0)).toLongLong(&ok);
    if (ok) massimo = std::max(massimo, v);
  }
  return Util::ZeriSinistra(QString::number(massimo + 1), 5);
}

QString ProtocolloRiservato(TDM& dm, int causale, int anno) {
  const int libro = dm.GetLibroIva(causale);
  if (libro == 0) return {};
  // The book's row stays locked until the posting's commit or rollback.
  EseguiContabile(dm.Conn(), "UPDATE LIBRIIVA SET ID = ID WHERE ID = ?", {libro});
  return ProtocolloProposto(dm, causale, anno);
}

// Runs the posting and commits it only if registra returns true; a false return skips the commit
// and leaves errore untouched. Because registra may be called again, it must be able to start over
// from the beginning, including any number it reserves.
bool RegistraInTransazione(TDM& dm, const std::function<bool()>& registra, QString* errore) {
  for (int tentativo = 0;; ++tentativo) {
    TransazioneFb transazione(dm.Conn());
    if (!transazione.aperta()) {
      if (errore) *errore = transazione.errore();
      return false;
    }
    try {
      return registra() && transazione.conferma(errore);
    } catch (const ErroreDatabase& e) {
      transazione.annulla();
      // Only a conflict is retried, for three attempts in all. A transaction opened by someone
      // else cannot be restarted from here, so the error goes up to its owner.
      if (!transazione.propria() || tentativo >= 2 || !EConflitto(e.testo())) throw;
    }
  }
}

// The order of the tests sets the priority. A VAT book leads to the document form only if the
// causal is neither guided nor simplified; those two win in the other cases, and the reversal is
// reached only by causals without a book.
Percorso PercorsoPerCausale(TDM& dm, int causale) {
  const bool libro = dm.GetLibroIva(causale) > 0;
  const bool guidata = dm.GetWizard(causale);
  const bool semplificata = dm.GetSemplificata(causale) == QLatin1String("S");
  if (libro && !guidata && !semplificata) return Percorso::DocumentoIva;
  if (guidata || semplificata) return Percorso::Guidata;
  if (dm.GetIVASospesaStorno(causale)) return Percorso::Storno;
  return Percorso::Singola;
}

// ---- Journal maintenance ----

namespace {

// A single row with a nonzero NREGBOL is enough to block the whole registration. Number and date
// are both needed to identify it.
bool bollata(TDM& dm, qint64 NReg, const QDate& Data) {
  return ValoreContabile(dm.Conn(),
                         "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE NREG = ? AND DATA = ? "
                         "AND COALESCE(NREGBOL, 0) <> 0",
                         {NReg, Data})
      .isValid();
}

bool esiste(TDM& dm, qint64 NReg, const QDate& Data) {
  return ValoreContabile(dm.Conn(), "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE NREG = ? AND DATA = ?",
                         {NReg, Data})
      .isValid();
}

const QString kNonTrovata = QStringLiteral("Registrazione non trovata.");

}  // namespace

// Checks the stamp only: a registration that does not exist is not refused here. Unlike the two
// functions below, it lets a database error through to the caller.
std::optional<QString> ModificaRifiutata(TDM& dm, qint64 NReg, const QDate& Data) {
  if (bollata(dm, NReg, Data))
    return QStringLiteral("Impossibile modificare la registrazione in quanto stampata sul bollato.");
  return std::nullopt;
}

// A failure with an empty text means that the user answered no, so callers can tell it from an
// error to be shown. Database errors come back as text and do not leave the function.
EsitoAzione CancellaRegistrazioneDaGiornale(TDM& dm, qint64 NReg, const QDate& Data) {
  try {
    if (!esiste(dm, NReg, Data)) return {false, kNonTrovata};
    if (bollata(dm, NReg, Data))
      return {false, "Impossibile cancellare la registrazione in quanto stampata sul bollato."};
    // A derived registration goes with the one it comes from: that one is deleted.
    qint64 numero = NReg;
    QDate data = Data;
    QSqlQuery rif = ApriContabile(dm.Conn(),
                                  "SELECT FIRST 1 NREG_REF, DATA_REF FROM REGISTRAZIONI "
                                  "WHERE NREG = ? AND DATA = ? AND NREG_REF >= 1",
                                  {NReg, Data});
    // The reference is followed only if it also has a valid date. Asked to delete 15, which refers
    // to 12, the function goes on with number 12 and the date of that registration.
    if (rif.next() && rif.value(1).toDate().isValid()) {
      numero = rif.value(0).toLongLong();
      data = rif.value(1).toDate();
    }
    const QString anno = Periodo::EstraiAnno(data);
    QStringList derivate;
    // Derived registrations are looked up by number and year, because numbering is by year and the
    // same number can recur in another one. They are listed in the question so the user sees what
    // is involved.
    QSqlQuery q = ApriContabile(dm.Conn(),
                                "SELECT DISTINCT NREG FROM REGISTRAZIONI WHERE NREG_REF = ? "
                                "AND EXTRACT(YEAR FROM DATA_REF) = ? ORDER BY NREG",
                                {numero, anno.toInt()});
    while (q.next()) derivate << q.value(0).toString();
    QString testoDomanda = QStringLiteral("Vuoi veramente cancellare la registrazione numero %1").arg(numero);
    if (!derivate.isEmpty())
      testoDomanda += QStringLiteral(" e le registrazioni derivate numero %1").arg(derivate.join(", "));
    if (!domanda(testoDomanda + '?', TMAvviso)) return {false, QString()};
    // Here the key is the number within the whole year, not the single date, so rows of that
    // registration are removed whatever day of the year they bear.
    EseguiContabile(dm.Conn(),
                    "DELETE FROM REGISTRAZIONI WHERE NREG = ? AND DATA BETWEEN ? AND ?",
                    {numero, QDate(anno.toInt(), 1, 1), QDate(anno.toInt(), 12, 31)});
    return {true, QString()};
  } catch (const ErroreDatabase& e) {
    return {false, e.testo()};
  }
}

EsitoAzione AzzeraRegistrazione(TDM& dm, qint64 NReg, const QDate& Data) {
  QSqlDatabase db = dm.Conn();
  try {
    if (!esiste(dm, NReg, Data)) return {false, kNonTrovata};
    if (bollata(dm, NReg, Data))
      return {false, "Impossibile azzerare la registrazione in quanto stampata sul bollato."};
  } catch (const ErroreDatabase& e) {
    return {false, e.testo()};
  }
  // The question comes before the transaction is opened, so no lock is held while the user thinks
  // it over.
  if (!domanda(QStringLiteral("Vuoi veramente azzerare la registrazione numero %1?").arg(NReg), TMAvviso))
    return {false, QString()};
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return {false, transazione.errore()};
  try {
    // Invoice lines are identified by number and year, registration rows by number and exact date.
    // The three updates share one transaction, so amounts and document totals are zeroed together
    // or not at all.
    EseguiContabile(db, "UPDATE FATT SET IMPONIBILE = 0, IVA = 0 WHERE NREG = ? AND ANNOREG = ?",
                    {NReg, Periodo::EstraiAnno(Data)});
    EseguiContabile(db,
                    "UPDATE REGISTRAZIONI SET TFATT = 0, FORCE_TFATT = 'S' WHERE NREG = ? AND DATA = ? "
                    "AND TFATT IS NOT NULL",
                    {NReg, Data});
    EseguiContabile(db, "UPDATE REGISTRAZIONI SET DARE = 0, AVERE = 0 WHERE NREG = ? AND DATA = ?",
                    {NReg, Data});
    // A failed commit is turned into an exception, so it takes the same rollback path as a failed
    // update and its reason reaches the caller.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
  } catch (const ErroreDatabase& e) {
    transazione.annulla();
    return {false, e.testo()};
  }
  return {true, QString()};
}

// Finds where the journal starts from a given day: the first row in date, number and row order,
// with both ends of the range included. If the day itself has no rows, the next one that has some
// is used.
QVariant PrimaRigaDalGiorno(TDM& dm, const QDate& giorno, const QDate& fine) {
  return ValoreContabile(dm.Conn(),
                         "SELECT FIRST 1 MASTER_ID FROM REGISTRAZIONI WHERE DATA >= ? AND DATA <= ? "
                         "ORDER BY DATA, NREG, NRIGA",
                         {giorno, fine});
}

bool Consenso() {
  // Both questions need a yes, and the second is asked only after a yes to the first.
  return domanda("La procedura che stiamo effettuando è irreversibile.\rSei sicuro di voler continuare?") &&
         domanda("Essendo una operazione irreversibile si consiglia di eseguire il backup.\rSei veramente "
                 "sicuro di voler continuare?");
}

bool ConsensoBollato() {
  return domanda("Stai eseguendo una procedura che prevede la stampa del bollato.\rSei sicuro di voler "
                 "continuare?");
}

}  // namespace orv::contabilita
