// Journal services of the data module: the cached registration and its checks, causal facts,
// currency conversion, split payment and the code routines.
#include <QMap>
#include <QSqlError>
#include <cmath>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/ListaTabella.h"
#include "accounting/core/ScriptCausali.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Totali.h"
#include "accounting/core/Util.h"
#include "core/util/Query.h"
#include "platform/FbClient.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::contabilita {

namespace {

// Holds one journal registration and its VAT lines in memory while they are edited, then writes
// both in a single transaction. The datasets, the read-only reader and the lookup caches share one
// StatoRegistrazione, which stato() builds on first use. CopiaALocale loads it, the BeforePost
// handlers number, check and convert each row, and CopiaDaLocale checks the balance, applies the
// changes and closes the datasets. Other methods answer questions about causals, accounts and
// later registrations straight from the connection, and InValuta does the conversion and rounding
// for rows, VAT and split payment alike.
constexpr char kSqlGiornale[] =
    "select REGISTRAZIONI.*,PDC.DESCR AS LookConto  from REGISTRAZIONI\n"
    "left join PDC on REGISTRAZIONI.CONTOSOTTOCONTO=PDC.CSP\n"
    "where DATA>=:DaData\n"
    "AND DATA<=:AData\n"
    "order by DATA,NREG,NRIGA";

void informa(const QString& testo) {
  InterazioneAttiva().Messaggio(testo, TMInformazione, QStringLiteral("OK"));
}

// Null and blank both become an empty string, and the padding of fixed-length columns goes, so
// callers can compare flags directly.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Tells whether a key still has to be drawn. Text that is not a number converts to 0 and therefore
// counts as missing too.
bool nulloOZero(const QVariant& v) { return v.isNull() || v.toLongLong() == 0; }

QString annoReg(const QDate& d) { return Periodo::EstraiAnno(d); }

// The default value stands for a causal that does not exist: its flags are empty strings, whereas
// an existing causal with a null flag has N.
struct FattiCausale {
  bool esiste = false;
  QVariant libro, segno;
  QString descr, iva, sospesa, semplificata, reverse, tipoLibro;
};

// fattiCausale reads these eight columns by position, so a change here must be made there as well.
// The left join keeps causals that have no VAT book.
constexpr char kSqlCausale[] =
    "SELECT C.LIBROIVA, C.SEGNO, C.DESCR, C.IVA, C.SOSPESA, C.SEMPLIFICATA, C.REVERSE, L.TIPO "
    "FROM TUTTECAUSALI C LEFT JOIN LIBRIIVA L ON L.ID = C.LIBROIVA WHERE C.CAUSALE = ?";

// Shared by the cached and the direct reading of a causal. A list shorter than eight values means
// that no row came back.
FattiCausale fattiCausale(const QVariantList& r) {
  FattiCausale f;
  if (r.size() < 8) return f;
  f.esiste = true;
  f.libro = r[0];
  f.segno = r[1];
  f.descr = r[2].isNull() ? QStringLiteral("Nessuna") : r[2].toString();
  // A null flag becomes N, so later comparisons with S need no check for null.
  auto flag = [&](int i) { return r[i].isNull() ? QStringLiteral("N") : testo(r[i]); };
  f.iva = flag(3);
  f.sospesa = flag(4);
  f.semplificata = flag(5);
  f.reverse = flag(6);
  f.tipoLibro = testo(r[7]);
  return f;
}

// Reads the table on every call, unlike StatoRegistrazione::Causale, which remembers the answer
// for the registration.
FattiCausale leggiCausale(const QSqlDatabase& db, int causale) {
  QSqlQuery q = ApriContabile(db, kSqlCausale, {causale});
  QVariantList r;
  if (q.next())
    for (int i = 0; i < 8; ++i) r << q.value(i);
  return fattiCausale(r);
}

// What counts is that a value came back, not what it is; the statements passed here select a
// constant 1.
bool esiste(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  return ValoreContabile(db, sql, valori).isValid();
}

// The first row through the registration's reader, empty when none; throws ErroreDatabase.
QVariantList primaRiga(LettoreFb& lettore, const QString& sql, const QVariantList& valori = {}) {
  QVariantList riga;
  QString errore;
  if (!lettore.primaRiga(sql, valori, &riga, &errore)) throw ErroreDatabase(errore);
  return riga;
}

// An account of the chart as a journal row needs it; trovato false when CSP is not in the chart.
struct FattiConto {
  bool trovato = false;
  QVariant conto, sottoconto, partitario, descr;
  // True until the chart says otherwise, so an account that could not be read is not taken for a
  // leaf.
  bool haFigli = true;
};

// RDB$DATABASE has exactly one row, so the left join returns a row even for an unknown account,
// with P.CSP null. The dash added to the prefix limits the search to sub-accounts: for 10-20 it
// finds 10-20-5 but not 10-205.
FattiConto leggiConto(LettoreFb& lettore, const QString& csp) {
  const QVariantList r = primaRiga(
      lettore,
      "SELECT P.CSP, P.CONTO, P.SOTTOCONTO, P.PARTITARIO, P.DESCR, "
      "(SELECT FIRST 1 1 FROM PDC F WHERE F.CSP STARTING WITH ?) "
      "FROM RDB$DATABASE LEFT JOIN PDC P ON P.CSP = ?",
      {csp + '-', csp});
  FattiConto f;
  if (r.size() < 6) return f;
  f.trovato = !r[0].isNull();
  f.conto = r[1];
  f.sottoconto = r[2];
  f.partitario = r[3];
  f.descr = r[4];
  f.haFigli = !r[5].isNull();
  return f;
}

// Returns the first output value of the procedure, or an invalid variant when no row comes back.
// The name goes into the statement text as it is, so callers pass fixed names.
QVariant numeroDa(LettoreFb& lettore, const char* procedura) {
  const QVariantList r = primaRiga(lettore, QStringLiteral("EXECUTE PROCEDURE %1").arg(procedura));
  return r.isEmpty() ? QVariant() : r[0];
}

}  // namespace

// The journal's datasets and what the registration being entered reads: its checks go through
// the read-only transaction of LettoreFb instead of one transaction per statement, their
// statements prepared once for the registration, and what its rows show beside them is read once
// for the registration (NuovaRegistrazione starts afresh).
class StatoRegistrazione {
 public:
  explicit StatoRegistrazione(const QSqlDatabase& db)
      : TRegistrazioni(db), TUnaReg(db), LocFatt(db), Lettore(db) {}
  QueryDataSet TRegistrazioni;
  DataSetInCache TUnaReg;
  DataSetInCache LocFatt;
  LettoreFb Lettore;
  QHash<int, FattiCausale> Causali;
  // Shown beside the rows (descriptions, VAT rates): the checks read the chart afresh.
  QHash<QString, FattiConto> Conti;
  QHash<QString, QVariantList> Iva;

  // Must run whenever another registration begins, or its rows would show descriptions, rates and
  // causal flags kept from the previous one.
  void NuovaRegistrazione() {
    Lettore.rilasciaIstruzioni();
    Causali.clear();
    Conti.clear();
    Iva.clear();
  }
  // An unknown causal is remembered too, with esiste false, so it is asked for once. If the read
  // throws, nothing is inserted and the next call tries again. The reference points into the hash:
  // use it before another lookup or a clear.
  const FattiCausale& Causale(int causale) {
    auto it = Causali.find(causale);
    if (it == Causali.end())
      it = Causali.insert(causale, fattiCausale(primaRiga(Lettore, kSqlCausale, {causale})));
    return *it;
  }
  const FattiConto& Conto(const QString& csp) {
    auto it = Conti.find(csp);
    if (it == Conti.end()) it = Conti.insert(csp, leggiConto(Lettore, csp));
    return *it;
  }
  // DESCRIZION, IVA, DEDUZIONE of the VAT code; empty when it is not there.
  const QVariantList& CodiceIva(const QString& codice) {
    // An empty list is cached as well, so an unknown code costs one query per registration.
    auto it = Iva.find(codice);
    if (it == Iva.end())
      it = Iva.insert(codice, primaRiga(Lettore,
                                        "SELECT DESCRIZION, IVA, DEDUZIONE FROM IVA WHERE CODICEIVA = ?",
                                        {codice}));
    return *it;
  }
};

// Returns the message for an unbalanced registration, or an empty string when there is nothing to
// report. Rows are grouped by number and date together, since the dataset may hold more than one
// registration.
QString SbilancioRegistrazioni(const DataSet& righe) {
  const int iNreg = righe.FindField("NREG"), iData = righe.FindField("DATA"),
            iDare = righe.FindField("DARE"), iAvere = righe.FindField("AVERE");
  if (iNreg < 0 || iData < 0 || iDare < 0 || iAvere < 0) return {};
  struct Somme {
    qint64 dare = 0, avere = 0;
  };
  // The map is sorted by key, so with several unbalanced registrations the one with the lowest
  // number, then the earliest date, is reported.
  QMap<QPair<qint64, QDate>, Somme> somme;
  for (int r = 0; r < righe.RecordCount(); ++r) {
    Somme& t = somme[{righe.ValoreRiga(r, iNreg).toLongLong(), righe.ValoreRiga(r, iData).toDate()}];
    // Sums are kept in whole cents because doubles would not compare equal: 0.10 + 0.20 differs
    // from 0.30, while 10 + 20 cents is exactly 30.
    t.dare += Util::InCentesimi(righe.ValoreRiga(r, iDare).toDouble());
    t.avere += Util::InCentesimi(righe.ValoreRiga(r, iAvere).toDouble());
  }
  for (auto it = somme.cbegin(); it != somme.cend(); ++it) {
    if (it->dare == it->avere) continue;
    return QStringLiteral("Registrazione %1 del %2 non a pareggio: dare %3, avere %4.")
        .arg(it.key().first)
        .arg(it.key().second.toString("dd/MM/yyyy"),
             formatoNumero(it->dare / 100.0, 2, true), formatoNumero(it->avere / 100.0, 2, true));
  }
  return {};
}

// Built on the first call, so a data module that never touches the journal opens none of this. The
// handlers capture this and reach the state through stato_ or stato(), so they depend on the
// module staying alive.
StatoRegistrazione& TDM::stato() {
  if (!stato_) {
    stato_ = std::make_shared<StatoRegistrazione>(Conn());
    StatoRegistrazione& s = *stato_;
    s.TRegistrazioni.SetSQL(kSqlGiornale);
    s.TUnaReg.Tabella = "REGISTRAZIONI";
    s.TUnaReg.Chiave = "MASTER_ID";
    s.TUnaReg.SetSQL("select * from REGISTRAZIONI\nwhere NReg = :nreg\nand Data = :data\n"
                     "order by nriga");
    // Calculated fields are filled by OnCalcFields for display; ClonaFatt skips them when it
    // copies rows.
    s.TUnaReg.AggiungiCampoCalcolato("LookConto", TipoDato::Testo, 100);
    s.TUnaReg.BeforePost = [this](DataSet& d) { return TUnaRegBeforePost(d); };
    s.TUnaReg.OnCalcFields = [this](DataSet& d) {
      QVariant v;
      // A failed read leaves the description empty; an error in a display field must not interrupt
      // the work on the row.
      try {
        const FattiConto& c = stato_->Conto(testo(d.Value("CONTOSOTTOCONTO")));
        if (c.trovato) v = c.descr;
      } catch (const ErroreDatabase&) {
      }
      d.SetValue("LookConto", v.isValid() ? v : QVariant());
    };
    s.LocFatt.Tabella = "FATT";
    s.LocFatt.Chiave = "MASTER_ID";
    s.LocFatt.SetSQL("select * from FATT where NREG = :nreg and ANNOREG = :annoreg "
                     "order by MASTER_ID");
    s.LocFatt.AggiungiCampoCalcolato("Operazione", TipoDato::Testo, 40);
    s.LocFatt.AggiungiCampoCalcolato("LookIVA", TipoDato::Reale);
    s.LocFatt.AggiungiCampoCalcolato("LookIVAND", TipoDato::Reale);
    s.LocFatt.BeforePost = [this](DataSet& d) { return LocFattBeforePost(d); };
    s.LocFatt.BeforeDelete = [this](DataSet& d) { return LocFattBeforeDelete(d); };
    s.LocFatt.OnCalcFields = [this](DataSet& d) {
      QVariantList r;
      try {
        r = stato_->CodiceIva(testo(d.Value("CODIVA")));
      } catch (const ErroreDatabase&) {
      }
      // Three values mean the VAT code was found. An unknown code and a failed read both leave the
      // list empty and blank the three fields.
      const bool trovato = r.size() == 3;
      d.SetValue("Operazione", trovato ? r[0] : QVariant());
      d.SetValue("LookIVA", trovato ? r[1] : QVariant());
      d.SetValue("LookIVAND", trovato ? r[2] : QVariant());
    };
  }
  return *stato_;
}

// Drops the script first, then the datasets, caches and reader. The next call to stato() builds
// new ones, so datasets must be fetched again through the accessors.
void TDM::RilasciaGiornale() {
  script_.reset();
  stato_.reset();
}

// Does not create the state just to close it. The prepared statements are released before the
// reader closes, while the datasets and their rows stay as they are.
void TDM::ChiudiLetture() {
  if (!stato_) return;
  stato_->NuovaRegistrazione();
  stato_->Lettore.chiudi();
}

QueryDataSet& TDM::TRegistrazioni() { return stato().TRegistrazioni; }
DataSetInCache& TDM::TUnaReg() { return stato().TUnaReg; }
DataSetInCache& TDM::LocFatt() { return stato().LocFatt; }

// Both bounds are inclusive. The dataset is closed first so that the new parameters apply to the
// next opening; DaData and AData keep the requested period even when opening fails.
bool TDM::ApriGiornale(const QDate& da, const QDate& a, QString* errore) {
  QueryDataSet& q = TRegistrazioni();
  q.Close();
  DaData = da;
  AData = a;
  q.SetParametro("DaData", da);
  q.SetParametro("AData", a);
  if (q.Open()) return true;
  if (errore) *errore = q.UltimoErrore();
  return false;
}

QList<LibroIva> TDM::LibriIva() const {
  QList<LibroIva> libri;
  QSqlQuery q = ApriContabile(Conn(), "SELECT ID, DESCR FROM LIBRIIVA");
  while (q.next()) libri.append({q.value(0).toInt(), q.value(1).toString()});
  return libri;
}

// Takes the row with the highest NRIGA, so the result identifies the last row of the registration.
QVariant TDM::IdRegistrazione(qint64 NReg, const QDate& data) const {
  return ValoreContabile(Conn(),
                         "SELECT FIRST 1 MASTER_ID FROM REGISTRAZIONI WHERE DATA = ? AND NREG = ? "
                         "ORDER BY NRIGA DESC",
                         {data, NReg});
}

// Returns -1 when the year does not have four digits or no number could be obtained.
qint64 TDM::GetUltimaReg(int anno) {
  if (anno < 1000 || anno > 9999) return -1;
  const QString testoAnno = QString::number(anno);
  QVariant v;
  QVariantList riga;
  // Drawn within the registration's reads; a year's first number creates the year's generator,
  // which a read-only transaction cannot: then it runs in a transaction of its own.
  if (stato().Lettore.primaRiga("EXECUTE PROCEDURE GETULTIMAREG(?)", {testoAnno}, &riga) &&
      !riga.isEmpty())
    v = riga[0];
  else
    v = ValoreContabile(Conn(), "EXECUTE PROCEDURE GETULTIMAREG(?)", {testoAnno});
  return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
}

// NReg 0 prepares an empty registration; any other number loads its rows and VAT lines. A load
// failure throws ErroreDatabase instead of returning a result.
void TDM::CopiaALocale(qint64 NReg, const QDate& DataReg) {
  StatoRegistrazione& s = stato();
  s.TUnaReg.SetParametro("nreg", NReg);
  s.TUnaReg.SetParametro("data", DataReg);
  s.LocFatt.SetParametro("nreg", NReg);
  // VAT lines are keyed by number and year, not by full date. Without a valid date the current
  // year is used.
  s.LocFatt.SetParametro("annoreg", annoReg(DataReg.isValid() ? DataReg : QDate::currentDate()));
  // Emptied before loading, so the calculated fields of the new rows cannot pick up earlier
  // lookups.
  s.NuovaRegistrazione();
  // A new registration has no rows to read: only the fields, read once.
  for (DataSetInCache* d : {&s.TUnaReg, &s.LocFatt})
    if (!(NReg == 0 ? d->CaricaVuota() : d->Carica())) throw ErroreDatabase(d->UltimoErrore());
}

// Writes what the cache holds; the number and date passed in are not used. Every refusal returns
// false before the datasets are closed, so the entered rows remain available.
bool TDM::CopiaDaLocale(qint64, const QDate&, QString* errore) {
  StatoRegistrazione& s = stato();
  // A row still being edited goes through its checks first: refused, nothing is written.
  for (DataSetInCache* d : {&s.TUnaReg, &s.LocFatt}) {
    if ((d->State() == StatoDataSet::Modifica || d->State() == StatoDataSet::Inserimento) &&
        !d->Post()) {
      if (errore) *errore = d->UltimoErrore();
      return false;
    }
  }
  // Double entry holds for every registration that leaves the cache, whatever route filled it
  // (windows, scripts, headless switches): an unbalanced one is never written.
  if (s.TUnaReg.Active()) {
    const QString sbilancio = SbilancioRegistrazioni(s.TUnaReg);
    if (!sbilancio.isEmpty()) {
      if (errore) *errore = sbilancio;
      return false;
    }
  }
  TransazioneFb transazione(Conn());
  if (!transazione.aperta()) {
    if (errore) *errore = transazione.errore();
    return false;
  }
  // Rolls back before reporting, and returns false so that each failing step can leave with a
  // single return.
  auto rifiuta = [&](const QString& testoErrore) {
    transazione.annulla();
    if (errore) *errore = testoErrore;
    return false;
  };
  QString testoErrore;
  try {
    // Runs inside the open transaction, so the FATT row it writes is committed or rolled back
    // together with the registration.
    if (s.TUnaReg.Active()) CompletaContabilitaSemplificata(s.TUnaReg);
  } catch (const ErroreDatabase& e) {
    return rifiuta(e.testo());
  }
  if (s.TUnaReg.Active() && !s.TUnaReg.ApplicaModifiche(&testoErrore)) return rifiuta(testoErrore);
  if (s.LocFatt.Active() && !s.LocFatt.ApplicaModifiche(&testoErrore)) return rifiuta(testoErrore);
  if (!transazione.conferma(&testoErrore)) return rifiuta(testoErrore);
  // Reached after a successful commit. Marking the rows earlier would make a rolled back write
  // look stored.
  s.TUnaReg.SegnaScritte();
  s.LocFatt.SegnaScritte();
  s.TUnaReg.Close();
  s.LocFatt.Close();
  s.NuovaRegistrazione();
  return true;
}

// Gives a registration with a simplified causal its FATT row. Matching on number and year makes a
// second save update that row instead of adding another.
void TDM::CompletaContabilitaSemplificata(DataSet& righe) {
  if (!righe.Active()) return;
  bool trovata = false;
  // The loop stops with the cursor on the first row marked as invoice, and the values below are
  // read from that current row.
  for (bool ok = righe.First(); ok && !righe.Eof(); ok = righe.Next()) {
    if (testo(righe.Value("FATTURA")) == QLatin1String("S")) {
      trovata = true;
      break;
    }
  }
  if (trovata && stato().Causale(righe.Value("CAUSALE").toInt()).semplificata == QLatin1String("S")) {
    EseguiContabile(Conn(),
                    "UPDATE OR INSERT INTO FATT (NREG, ANNOREG, CODIVA, VALUTA, IVA_PERC, "
                    "IMPONIBILE, IVA, NONDED_PERC) VALUES (?, ?, 'FCI', 'EUR', 0, ?, 0, 0) "
                    "MATCHING (NREG, ANNOREG)",
                    {righe.Value("NREG"), annoReg(righe.Value("DATA").toDate()),
                     righe.Value("TFATT").isNull() ? QVariant(0.0) : righe.Value("TFATT")});
  }
  // The cursor goes to the first row whether or not an invoice row was found; the caller's
  // position is not kept.
  righe.First();
}

// Returning false refuses the row. The steps run in order: draw missing numbers, align the account
// parts, convert to euro, set TFATT, and finally check that the account can take postings.
bool TDM::TUnaRegBeforePost(DataSet& r) {
  StatoRegistrazione& s = stato();
  auto numero = [&](const char* procedura, const char* campo, const QString& messaggio) {
    // A number already present is kept, so editing a stored row does not change its identity.
    if (!nulloOZero(r.Value(campo))) return true;
    QVariant v;
    try {
      v = numeroDa(s.Lettore, procedura);
    } catch (const ErroreDatabase&) {
    }
    // A failed read, a missing value and a zero end the same way, with the message and no post.
    if (!v.isValid() || nulloOZero(v)) {
      informa(messaggio);
      return false;
    }
    r.SetValue(campo, v);
    return true;
  };
  // Without its numbers the row could never be stored: the post stops here.
  if (!numero("GET_MASTER_ID", "MASTER_ID",
              "Impossibile assegnare numerazione univoca alla riga di registrazione."))
    return false;
  if (!numero("GET_REGISTRAZIONI_CODICE", "CODICE",
              "Impossibile assegnare numerazione annuale univoca alla riga di registrazione."))
    return false;

  // An account without PARTITARIO gives a trailing dash: 10, 20 and empty join to 10-20-, which
  // differs from 10-20, so the parts are simply copied again from the chart.
  const QString unito = testo(r.Value("CONTO")) + '-' + testo(r.Value("SOTTOCONTO")) + '-' +
                        testo(r.Value("PARTITARIO"));
  const QString csp = testo(r.Value("CONTOSOTTOCONTO"));
  // The chart as it is now: read afresh for every row, and kept for the row's description.
  std::optional<FattiConto> conto;
  try {
    conto = leggiConto(s.Lettore, csp);
    s.Conti.insert(csp, *conto);
  } catch (const ErroreDatabase&) {
  }
  if (unito.compare(csp, Qt::CaseInsensitive) != 0) {
    if (!conto || !conto->trovato) {
      // A row under an account that is not in the chart would be lost to every total.
      informa(QStringLiteral("Conto non trovato."));
      r.SetValue("CONTOSOTTOCONTO", unito);
      return false;
    }
    // When the code and its parts disagree, the code decides and the chart supplies the parts.
    r.SetValue("CONTO", conto->conto);
    r.SetValue("SOTTOCONTO", conto->sottoconto);
    r.SetValue("PARTITARIO", conto->partitario);
  }

  // Lire are converted once, when the row is first stored: from then on it is a euro row.
  QString valuta = testo(r.Value("VALUTA")).toUpper();
  if (valuta.isEmpty()) valuta = QStringLiteral("EUR");
  for (const char* campo : {"DARE", "AVERE"}) {
    const QVariant v = r.Value(campo);
    if (v.isNull()) continue;
    // Euro rows pass through here too, for the rounding, so the currency table needs a EUR to EUR
    // entry; without a rate the post is refused.
    const std::optional<double> euro = InValuta(valuta, "EUR", v.toDouble(), "V", 1);
    if (!euro) return false;
    r.SetValue(campo, *euro);
  }
  // Changed together with the amounts: if a later check refuses the row, posting it again finds
  // euro and does not apply the rate twice.
  r.SetValue("VALUTA", QStringLiteral("EUR"));

  // Placed after the conversion so that TFATT is in euro. DARE 0 and AVERE 122 give 122; the sign
  // is dropped.
  if (testo(r.Value("FATTURA")) == QLatin1String("S")) {
    const FattiCausale& c = s.Causale(r.Value("CAUSALE").toInt());
    if (c.esiste && c.semplificata == QLatin1String("S"))
      r.SetValue("TFATT", std::fabs(r.Value("DARE").toDouble() - r.Value("AVERE").toDouble()));
  }

  // An unreadable chart refuses the row as an account with sub-accounts would.
  if (!conto || conto->haFigli) {
    // Rows go on accounts without sub-accounts: if the chart holds 10-20-5, a row on 10-20 stops
    // here.
    informa(QStringLiteral("Impossibile utilizzare questo conto."));
    return false;
  }
  return true;
}

// A VAT line that another one points to through MASTER_ID_REF cannot be deleted, and neither can
// one whose references could not be read.
bool TDM::LocFattBeforeDelete(DataSet& riga) {
  try {
    return !HasFattRef(riga.Value("MASTER_ID").toLongLong());
  } catch (const ErroreDatabase&) {
    return false;
  }
}

// A line needs a VAT code. A null or zero MASTER_ID gets a new number here, which is what
// ClonaFatt relies on for its copies.
bool TDM::LocFattBeforePost(DataSet& riga) {
  if (testo(riga.Value("CODIVA")).isEmpty()) return false;
  if (nulloOZero(riga.Value("MASTER_ID"))) {
    QVariant v;
    try {
      v = numeroDa(stato().Lettore, "GET_MASTER_ID");
    } catch (const ErroreDatabase&) {
    }
    if (!v.isValid() || nulloOZero(v)) {
      informa(QStringLiteral("Impossibile assegnare numerazione univoca alla riga di registrazione."));
      return false;
    }
    riga.SetValue("MASTER_ID", v);
  }
  return true;
}

// Copies the rates of the chosen code into the line, then recomputes the tax. An unknown code or a
// failed read clears both rates, and the tax becomes 0.
void TDM::LocFattCODIVAChange() {
  DataSet& f = LocFatt();
  if (f.State() != StatoDataSet::Modifica && f.State() != StatoDataSet::Inserimento) return;
  QVariant perc, nonDed;
  try {
    const QVariantList r = primaRiga(stato().Lettore, "SELECT IVA, DEDUZIONE FROM IVA WHERE CODICEIVA = ?",
                                     {testo(f.Value("CODIVA"))});
    if (r.size() == 2) {
      perc = r[0];
      nonDed = r[1];
    }
  } catch (const ErroreDatabase&) {
  }
  f.SetValue("IVA_PERC", perc);
  f.SetValue("NONDED_PERC", nonDed);
  LocFattIMPONIBILEChange();
}

void TDM::LocFattIMPONIBILEChange() {
  DataSet& f = LocFatt();
  if (f.State() != StatoDataSet::Modifica && f.State() != StatoDataSet::Inserimento) return;
  const QString modo = testo(f.Value("VALUTA")).toUpper() == QLatin1String("LIT") ? "E" : "V";
  const double lordo = f.Value("IVA_PERC").toDouble() * f.Value("IMPONIBILE").toDouble() / 100.0;
  // Converting from EUR to EUR serves to round the product with the precision of the currency
  // table; without that entry the tax is set to 0.
  const std::optional<double> iva = InValuta("EUR", "EUR", lordo, modo, 1);
  f.SetValue("IVA", iva.value_or(0.0));
}

// Sets a field and brings the dependent ones up to date, as the single way to do both. A value the
// dataset refuses triggers no recalculation.
bool TDM::ImpostaCampoLocFatt(const QString& campo, const QVariant& valore) {
  DataSet& f = LocFatt();
  if (!f.SetValue(campo, valore)) return false;
  if (campo.compare("CODIVA", Qt::CaseInsensitive) == 0) LocFattCODIVAChange();
  if (campo.compare("IMPONIBILE", Qt::CaseInsensitive) == 0 ||
      campo.compare("IVA_PERC", Qt::CaseInsensitive) == 0)
    LocFattIMPONIBILEChange();
  return true;
}

// Looks for later registrations that entering one on this date would precede. 0 means none, 1 a
// later IVAREG in the same book, 3 a later protocol there, and 2 a later NREGBOL in any book.
// Registrations of the same day do not count.
int TDM::RegIsPossible(const QDate& d, int Causale) {
  const QSqlDatabase db = Conn();
  const QDate fine = Util::FineAnno(d);
  int esito = 0;
  const int libro = GetLibroIva(Causale);
  if (libro > 0) {
    if (esiste(db,
               "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE LIBROIVA = ? AND DATA > ? AND DATA <= ? "
               "AND IVAREG IS NOT NULL",
               {libro, d, fine}))
      esito = 1;
    // Checked after IVAREG so that 3 replaces 1. It applies when the Protocollo_Automatico setting
    // is S.
    if (ReadStringIniFile("Conti", "Protocollo_Automatico", "N") == QLatin1String("S") &&
        esiste(db,
               "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE LIBROIVA = ? AND DATA > ? AND DATA <= ? "
               "AND NPROT IS NOT NULL",
               {libro, d, fine}))
      esito = 3;
  }
  // Not tied to a VAT book, so it also runs for causals without one, and its answer overrides the
  // other two.
  if (esiste(db,
             "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE DATA > ? AND DATA <= ? AND NREGBOL IS NOT "
             "NULL",
             {d, fine}))
    return 2;
  return esito;
}

// 0 stands for both an unknown causal and one without a VAT book; RegIsPossible skips its book
// checks on it.
int TDM::GetLibroIva(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste && !f.libro.isNull() ? f.libro.toInt() : 0;
}

QString TDM::GetTipoLibro(int Causale) { return leggiCausale(Conn(), Causale).tipoLibro; }

// The sign counts for causals tied to a VAT book; otherwise, or when it is null, the answer is 1.
int TDM::GetSegno(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  if (!f.esiste || f.libro.isNull() || f.libro.toInt() == 0 || f.segno.isNull()) return 1;
  return f.segno.toInt();
}

// An empty string means the causal does not exist, while N also covers a flag left null.
QString TDM::GetSemplificata(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste ? f.semplificata : QString();
}

QString TDM::GetReverse(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste ? f.reverse : QString();
}

QString TDM::GetDescrCausale(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste ? f.descr : QString();
}

bool TDM::GetIVASospesa(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste && f.iva == QLatin1String("S") && f.sospesa == QLatin1String("S");
}

// The counterpart of GetIVASospesa: both need SOSPESA at S, but this one wants IVA to be other
// than S, so they are never both true for the same causal.
bool TDM::GetIVASospesaStorno(int Causale) {
  const FattiCausale f = leggiCausale(Conn(), Causale);
  return f.esiste && f.iva != QLatin1String("S") && f.sospesa == QLatin1String("S");
}

// Looks in CAUSALE, whereas the causal facts above come from TUTTECAUSALI, so a causal can exist
// there and still give false here.
bool TDM::GetWizard(int Causale) {
  return esiste(Conn(), "SELECT FIRST 1 1 FROM CAUSALE WHERE CAUSALE = ?", {Causale});
}

bool TDM::HasFattRef(qint64 MasterId) {
  return esiste(Conn(), "SELECT FIRST 1 1 FROM FATT WHERE MASTER_ID_REF = ?", {MasterId});
}

// A number of zero or less cannot be referred to, so it is answered without a query.
bool TDM::HasRegRef(qint64 NReg, const QDate& Data) {
  if (NReg <= 0) return false;
  return esiste(Conn(), "SELECT FIRST 1 1 FROM REGISTRAZIONI WHERE NREG_REF = ? AND DATA_REF = ?",
                {NReg, Data});
}

// Uses the first rate whose two currencies match in this direction; the reverse pair is not tried.
// When there is none, the user is told and the result is empty, which callers must handle.
std::optional<double> TDM::InValuta(const QString& DaValuta, const QString& AValuta, double Number,
                                    const QString& Arrot, double Prec) {
  // Trimmed once: the registers convert every amount of every VAT line.
  const QString da = DaValuta.trimmed(), a = AValuta.trimmed();
  for (const Valuta& v : Valute()) {
    if (v.DAVALUTA.compare(da, Qt::CaseInsensitive) != 0 || v.AVALUTA.compare(a, Qt::CaseInsensitive) != 0)
      continue;
    // Amounts hold five decimals: what lies below the millionth is the noise of the binary
    // product, which must not push an upward rounding to the next cent.
    const double x = std::round(Number * v.CAMBIOM / v.CAMBIOD * 1e6) / 1e6;
    // Prec counts units of the last decimal: with PRECISIONE 2, Prec 1 rounds to 0.01 and Prec 5
    // to 0.05.
    return Util::Arrotonda(x, v.PRECISIONE, Arrot, Prec * std::pow(10.0, -v.PRECISIONE));
  }
  informa(QStringLiteral("Tasso di conversione non trovato."));
  return std::nullopt;
}

// Gives the converted amount as text with the decimals of the currency pair, or a plain 0 when
// there is no rate.
QString TDM::InValutaP(const QString& DaValuta, const QString& AValuta, double Number,
                       const QString& Arrot, double Prec) {
  const std::optional<double> v = InValuta(DaValuta, AValuta, Number, Arrot, Prec);
  if (!v) return QStringLiteral("0");
  int decimali = 2;
  for (const Valuta& r : Valute())
    if (r.DAVALUTA.compare(DaValuta.trimmed(), Qt::CaseInsensitive) == 0 &&
        r.AVALUTA.compare(AValuta.trimmed(), Qt::CaseInsensitive) == 0)
      decimali = r.PRECISIONE;
  return formatoNumero(*v, decimali, true);
}

// Adds up, in euro, the tax of the stored VAT lines under split payment; ImportoSplitPayLocale
// does the same for the lines still in the cache.
double TDM::ImportoSplitPay(qint64 NReg, const QDate& DataReg) {
  QSqlQuery q = ApriContabile(Conn(),
                              "SELECT F.IVA, F.VALUTA, F.ESIG, I.ESIG FROM FATT F "
                              "LEFT JOIN IVA I ON I.CODICEIVA = F.CODIVA "
                              "WHERE F.NREG = ? AND F.ANNOREG = ?",
                              {NReg, annoReg(DataReg)});
  double totale = 0;
  while (q.next()) {
    // An S on the line or on its VAT code is enough; a line is skipped when both lack it.
    if (testo(q.value(2)).toUpper() != QLatin1String("S") &&
        testo(q.value(3)).toUpper() != QLatin1String("S"))
      continue;
    const QString valuta = testo(q.value(1)).isEmpty() ? QStringLiteral("EUR") : testo(q.value(1));
    // Each line is rounded before it is added, so the total matches the sum of the single
    // converted amounts. A line without a rate adds 0.
    totale += InValuta(valuta, "EUR", q.value(0).toDouble(), "V", 1).value_or(0.0);
  }
  return totale;
}

double TDM::ImportoSplitPayLocale() {
  DataSetInCache& f = LocFatt();
  if (!f.Active()) return 0;
  // The bookmark puts the cursor back at the end, so asking for the total does not move the user
  // off the current line.
  const auto segno = f.GetBookmark();
  double totale = 0;
  for (int r = 0; r < f.RecordCount(); ++r) {
    const int iCod = f.FindField("CODIVA"), iEsig = f.FindField("ESIG"), iIva = f.FindField("IVA"),
              iVal = f.FindField("VALUTA");
    bool split = testo(f.ValoreRiga(r, iEsig)).toUpper() == QLatin1String("S");
    // The VAT code is looked up when the line's own flag does not already settle the matter.
    if (!split) {
      const QVariant e = ValoreContabile(Conn(), "SELECT ESIG FROM IVA WHERE CODICEIVA = ?",
                                         {testo(f.ValoreRiga(r, iCod))});
      split = testo(e).toUpper() == QLatin1String("S");
    }
    if (!split) continue;
    const QString valuta = testo(f.ValoreRiga(r, iVal)).isEmpty() ? QStringLiteral("EUR")
                                                                  : testo(f.ValoreRiga(r, iVal));
    totale += InValuta(valuta, "EUR", f.ValoreRiga(r, iIva).toDouble(), "V", 1).value_or(0.0);
  }
  f.GotoBookmark(segno);
  return totale;
}

// Duplicates the cached VAT lines under another registration number and year, each copy linked to
// its source.
void TDM::ClonaFatt(qint64 NReg, int AnnoReg) {
  DataSetInCache& f = LocFatt();
  if (!f.Active()) return;
  // Copied out first because Append adds to the same dataset; looping over it directly would meet
  // the copies as well.
  QVector<QVector<QVariant>> sorgenti;
  for (int r = 0; r < f.RecordCount(); ++r) {
    QVector<QVariant> riga;
    for (int c = 0; c < f.FieldCount(); ++c) riga << f.ValoreRiga(r, c);
    sorgenti << riga;
  }
  for (const auto& riga : sorgenti) {
    if (!f.Append()) return;
    for (int c = 0; c < f.FieldCount(); ++c)
      if (!f.Field(c).Calcolato) f.SetValue(c, riga[c]);
    // The link to the source line is what HasFattRef searches for, so once the copy is stored the
    // source can no longer be deleted.
    f.SetValue("MASTER_ID_REF", riga[f.FindField("MASTER_ID")]);
    f.SetValue("COEFF_REF", 1);
    // Zero makes LocFattBeforePost draw a new key; keeping the old one would give two lines the
    // same identity.
    f.SetValue("MASTER_ID", 0);
    f.SetValue("NREG", NReg);
    f.SetValue("ANNOREG", Util::ZeriSinistra(QString::number(AnnoReg), 4));
    // A refused copy is cancelled and ends the work; copies already posted stay in the cache.
    if (!f.Post()) {
      f.Cancel();
      return;
    }
  }
}

// The output may be null when just the existence matters. If the account is not found, it is
// overwritten with empty fields rather than left as it was.
bool TDM::EstraiContoSottoConto(const QString& _ContoSottoConto, ContoEstratto* conto) {
  ContoEstratto c;
  QSqlQuery q = ApriContabile(Conn(),
                              "SELECT CONTO, SOTTOCONTO, PARTITARIO, DESCR, PARTITAIVA, "
                              "CODICEFISCALE FROM PDC WHERE CSP = ?",
                              {_ContoSottoConto.trimmed()});
  const bool trovato = q.next();
  if (trovato) {
    c.Conto = testo(q.value(0));
    c.SottoConto = testo(q.value(1));
    c.Partitario = testo(q.value(2));
    c.RagSoc = testo(q.value(3));
    c.PIVA = testo(q.value(4));
    c.CF = testo(q.value(5));
  }
  if (conto) *conto = c;
  return trovato;
}

bool TDM::IsPartitario(const QString& CSP) {
  const QString csp = CSP.trimmed();
  // A code with two dashes, such as 10-20-5, is already at the third level, so no query is needed.
  if (csp.count('-') >= 2) return false;
  return esiste(Conn(),
                "SELECT FIRST 1 1 FROM PDC WHERE CSP STARTING WITH ? AND CSP <> ? "
                "AND COALESCE(TRIM(PARTITARIO), '') <> ''",
                {csp, csp});
}

// Decided on the CONTO part alone, so every sub-account gets the same answer as its main account.
bool TDM::IsContoEconomico(const QString& CSP) {
  return esiste(Conn(), "SELECT FIRST 1 1 FROM PDC WHERE CONTO = ? AND CEPP = 'E'",
                {DividiCSP(CSP.trimmed()).conto});
}

QString TDM::QueryProssimoCodice(const QString& Campo, const QString& Tabella,
                                 const QString& Filtro) {
  QString errore;
  // The helper reports errors through a string; it is turned into ErroreDatabase here so that
  // callers handle it like other database failures.
  const QString codice = ProssimoCodice(Conn(), Campo, Tabella, Filtro, &errore);
  if (!errore.isEmpty()) throw ErroreDatabase(errore);
  return codice;
}

}  // namespace orv::contabilita
