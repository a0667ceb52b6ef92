/*
 * Totals the rows of job documents in two forms, each posted into an in-memory table that the
 * caller has given its structure beforehand. Dettaglio lists single document rows, negating
 * returns; Confronto merges grouped sums into one row per job, article and unit, with offered,
 * work, delivery and invoice figures side by side. Both copy the query's rows out first, then post
 * them through a temporary BeforePost hook that fills the derived columns. Job data comes from
 * CANTIERI through a cache shared by both. SQL conditions append their values as they are built,
 * so they must be built in placeholder order.
 */
#include "jobs/TotaliCommessa.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/ServiziDM.h"
#include "core/util/DatePeriodi.h"
#include "jobs/QueryDati.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// Null becomes an empty text and padding is dropped, so comparisons with the short codes below
// hold.
QString Testo(const QVariant& v) { return v.toString().trimmed(); }

// The job's own rows, and with sub-jobs also those below it.
QString CondizioneCommessa(const FiltroTotali& f, QVariantList& valori) {
  if (f.commessa.isEmpty()) return {};
  valori << f.commessa;
  if (!f.sottocommesse) return QStringLiteral(" and T.COMMESSA = ?");
  // The added dot keeps neighbours out: job "12" takes in "12.3" but not "123".
  valori << f.commessa + u'.';
  return QStringLiteral(" and (T.COMMESSA = ? or T.COMMESSA starting with ?)");
}

QString CondizioneTipi(const FiltroTotali& f, QVariantList& valori) {
  QStringList segni;
  for (const QString& t : f.tipi) {
    if (t.trimmed().isEmpty()) continue;
    segni << QStringLiteral("?");
    valori << t.trimmed();
  }
  // With no usable type there is no condition, so every type passes; an empty "in ()" would not be
  // valid SQL.
  if (segni.isEmpty()) return {};
  return QStringLiteral(" and T.TIPODOC in (") + segni.join(QStringLiteral(", ")) + u')';
}

// The "."-separated levels of a goods group: the first, and the second when there are two.
void LivelliGruppo(DataSet& t) {
  const QString g = Testo(t.Value(QStringLiteral("GRUPPOMERC")));
  if (g.isEmpty()) {
    for (const char* c : {"GRUPPOMERC", "GRUPPOMERC1", "GRUPPOMERC2"})
      t.SetValue(QLatin1String(c), QStringLiteral("N.A."));
    return;
  }
  const QStringList parti = g.split(u'.');
  t.SetValue(QStringLiteral("GRUPPOMERC1"), parti.value(0));
  // "A.B" gives A and B. A single level "A" gives A and A, and three levels "A.B.C" also repeat
  // the first one.
  t.SetValue(QStringLiteral("GRUPPOMERC2"), parti.size() == 2 ? parti[1] : parti.value(0));
}

// Sign of a row's contribution to the comparison; 0: not counted.
int Segno(const QString& categoria, const QString& flag, const QString& movmag,
          const QString& causale) {
  if (categoria == QLatin1String("PREVENTIVAZIONE") || categoria == QLatin1String("LAVORO"))
    return 1;
  // Invoices flagged RVE are subtracted from the invoiced total.
  if (categoria == QLatin1String("FATTURAZIONE")) return flag == QLatin1String("RVE") ? -1 : 1;
  if (categoria != QLatin1String("BOLLETTAZIONE")) return 0;
  const QString m = movmag.toUpper();
  if (flag == QLatin1String("VEN")) {
    // For VEN delivery notes the stock movement decides first and the causal only when it is
    // neither SCARICO nor CARICO. So SCARICO counts 1 whatever the causal, while NESSUNO with a
    // causal such as "RMC" counts -1.
    if (m == QLatin1String("SCARICO")) return 1;
    if (m == QLatin1String("CARICO")) return -1;
    return QStringList{"ICA", "VEN", "VER"}.contains(causale) ? 1 : -1;
  }
  // Of the ACQ notes only those without stock movement count; the remaining flags and movements
  // give 0 and add nothing.
  if (flag == QLatin1String("ACQ") && m == QLatin1String("NESSUNO")) return 1;
  return 0;
}

// The suffix completes the column names TOTALEQTA_, TOTALEVALORE_ and TOTCOSTO_. An empty one
// means the category has no columns in the comparison.
QString Suffisso(const QString& categoria) {
  if (categoria == QLatin1String("PREVENTIVAZIONE")) return QStringLiteral("OFF");
  if (categoria == QLatin1String("LAVORO")) return QStringLiteral("VER");
  if (categoria == QLatin1String("BOLLETTAZIONE")) return QStringLiteral("DDT");
  if (categoria == QLatin1String("FATTURAZIONE")) return QStringLiteral("FAT");
  return {};
}

// Must list the same suffixes as Suffisso: StrutturaConfronto creates the columns from this list,
// and Confronto writes to the names made from the other.
const QStringList& Gruppi() {
  static const QStringList g = {"OFF", "VER", "DDT", "FAT"};
  return g;
}

}  // namespace

void DateTotali(const FiltroTotali& f, QDate& d1, QDate& d2) {
  DatePeriodo(f.periodo, f.anno, d1, d2);
  // Only the start moves, so the totals run from the beginning up to the end of the chosen period.
  if (f.finoAl) d1 = QDate(1899, 1, 1);
}

// Combines the code in SEGUEF with the types of the linked documents in DOCDEST; which of the two
// prevails depends on the category. An empty result means there is no state to show.
QString EtichettaStatoDocumento(const QString& categoria, const QString& seguef,
                                const QString& docdest) {
  const bool derivati = !docdest.trimmed().isEmpty();
  // These are substring tests, so "RFA" sets `fa` as well.
  const bool fa = docdest.contains(QLatin1String("FA"));
  const bool dt = docdest.contains(QLatin1String("DT"));
  bool numero = false;
  // A text that isn't a number leaves `numero` false, which the cases below treat differently from
  // a number they don't know.
  const int n = seguef.trimmed().toInt(&numero);
  if (categoria == QLatin1String("BOLLETTAZIONE")) {
    if (seguef == QLatin1String("S")) {
      if (!derivati) return QStringLiteral("SEGUE FATTURA");
      return fa ? QStringLiteral("FATTURATO") : QStringLiteral("DOC. COLLEGATO/I");
    }
    if (seguef == QLatin1String("V")) {
      if (!derivati) return QStringLiteral("IN VISIONE/PROVA");
      if (fa || docdest.contains(QLatin1String("RFA"))) return QStringLiteral("FATTURATO");
      if (dt) return QStringLiteral("RIENTRATO");
      return QStringLiteral("RIENTRATO/FATTURATO");
    }
    if (seguef.trimmed() == QLatin1String("31")) return QStringLiteral("FATTURATO (FORZATO)");
  } else if (categoria == QLatin1String("LAVORO")) {
    // For work reports a non-zero number prevails over the linked documents: "22" gives "APPROVATO
    // DA UFFICIO" even when an invoice is linked. Only without one do the links decide.
    if (!numero || n == 0) {
      if (dt && fa) return QStringLiteral("BOLLETTATO E FATTURATO");
      if (dt) return QStringLiteral("BOLLETTATO");
      if (fa) return QStringLiteral("FATTURATO");
      if (derivati) return QStringLiteral("DOC. COLLEGATO/I");
      return {};
    }
    switch (n) {
      case 20: return QStringLiteral("INSERITO DA TECNICO");
      case 21: return QStringLiteral("APPROVATO DA TECNICO");
      case 22: return QStringLiteral("APPROVATO DA UFFICIO");
      case 31: return QStringLiteral("FATTURATO (FORZATO)");
      default: return {};
    }
  } else if (categoria == QLatin1String("PREVENTIVAZIONE")) {
    // An offer without a numeric code counts as 29, taken in charge; an unknown number such as 5
    // gives no label.
    switch (numero ? n : 29) {
      case 27: return QStringLiteral("OFFERTA RIFIUTATA");
      case 28: return QStringLiteral("OFFERTA APPROVATA");
      case 29: return QStringLiteral("OFFERTA PRESA IN CARICO");
      case 30: return QStringLiteral("OFFERTA CON VALUTAZ. IN CORSO");
      default: return {};
    }
  } else if (categoria == QLatin1String("ORDINE")) {
    // For orders the links come first, the reverse of work reports. Without links, a missing code
    // counts as 42, "INEVASO".
    if (derivati) return QStringLiteral("DOC. COLLEGATO/I");
    switch (numero ? n : 42) {
      case 41: return QStringLiteral("EVASO");
      case 42: return QStringLiteral("INEVASO");
      case 43: return QStringLiteral("PARZ.EVASO");
      default: return {};
    }
  }
  // Reached by other categories and by delivery notes whose SEGUEF matched none of the cases
  // above.
  return derivati ? QStringLiteral("DOC. COLLEGATO/I") : QString();
}

// The position of each caption is the `scelta` that PassaFiltroConfronto switches on, so the two
// must keep the same order.
QStringList FiltriConfronto() {
  return {"Visualizza tutto",
          "Visualizza solo se Preventivato>Installato",
          "Visualizza solo se Preventivato>Consegnato",
          "Visualizza solo se Installato>Consegnato",
          "Visualizza solo se Consegnato>Installato",
          "Visualizza solo se Fatturato<Preventivato"};
}

// The comparisons are strict, so rows with equal quantities are hidden by choices 1 to 5. Choice 0
// and unknown numbers let every row through.
bool PassaFiltroConfronto(int scelta, double off, double ver, double ddt, double fat) {
  switch (scelta) {
    case 1: return off > ver;
    case 2: return off > ddt;
    case 3: return ver > ddt;
    case 4: return ddt > ver;
    // What the caption says.
    case 5: return fat < off;
    default: return true;
  }
}

// Compares the quantity columns of the current row, not the values; a null column reads as 0.
bool PassaFiltroConfronto(int scelta, const DataSet& t2) {
  const auto q = [&](const char* g) {
    return t2.Value(QStringLiteral("TOTALEQTA_") + QLatin1String(g)).toDouble();
  };
  return PassaFiltroConfronto(scelta, q("OFF"), q("VER"), q("DDT"), q("FAT"));
}

TotaliCommessa::TotaliCommessa(const QSqlDatabase& db, const QString& campiPersonalizzati)
    : db_(db) {
  // Blank pieces are dropped: "note.. citta" gives NOTE and CITTA.
  for (const QString& c : campiPersonalizzati.split(u'.', Qt::SkipEmptyParts))
    if (!c.trimmed().isEmpty()) campi_ << c.trimmed().toUpper();
}

// The fields are added while the table is closed. Dettaglio and TBeforePost reach them by name, so
// a column renamed here has to be renamed there too.
void TotaliCommessa::StrutturaDettaglio(MemTable& t) {
  t.Close();
  const auto testo = [&t](std::initializer_list<const char*> nomi, int n) {
    for (const char* c : nomi) t.AggiungiCampo(QLatin1String(c), TipoDato::Testo, n);
  };
  testo({"TIPODOC"}, 60);
  testo({"TIPODOC2", "CODTIPODOC"}, 50);
  testo({"CODCAUSALE"}, 60);
  testo({"CAUSALE"}, 35);
  t.AggiungiCampo(QStringLiteral("DATA"), TipoDato::Data);
  testo({"ANNO", "TRIMESTRE", "MESE"}, 25);
  testo({"NRDOC"}, 50);
  t.AggiungiCampo(QStringLiteral("NRIGA"), TipoDato::Intero);
  testo({"GRUPPOMERC"}, 250);
  t.AggiungiCampo(QStringLiteral("ARTICOLO"), TipoDato::Intero64);
  testo({"CODICEARTICOLO", "CODICEPARTE1", "CODICEPARTE2", "CODICEPARTE3"}, 60);
  t.AggiungiCampo(QStringLiteral("DESCRIZIONE"), TipoDato::Memo);
  for (const char* c : {"QTA", "PREZZOUNIT", "TOTPREZZORIGA", "COSTOUNIT", "TOTCOSTORIGA"})
    t.AggiungiCampo(QLatin1String(c), TipoDato::Reale);
  testo({"COMMESSA"}, 250);
  testo({"STAMPALO", "CALCOLALO"}, 1);
  testo({"RAGSOC1", "RAGSOC2", "INDIRIZZO2", "CITTA2"}, 250);
  testo({"CAP2", "PROV2"}, 10);
  testo({"TIPOLAVORO"}, 100);
  t.AggiungiCampo(QStringLiteral("NOTEGENERALILAVORO"), TipoDato::Memo);
  testo({"CODICE"}, 50);
  testo({"DESCR3_SU_ARTICOLI"}, 100);
  testo({"SEGUEF", "CATEGORIADOC"}, 50);
  testo({"DOCDEST"}, 250);
  t.AggiungiCampo(QStringLiteral("ID_AGENTE"), TipoDato::Intero64);
  testo({"RS_AGENTE"}, 250);
  // GIORNO, the group and job levels, ICONA and the job data from here on don't come from the
  // query: TBeforePost and Derivati fill them as each row is posted.
  testo({"GIORNO"}, 10);
  testo({"GRUPPOMERC1", "GRUPPOMERC2", "ICONA"}, 100);
  testo({"COMMESSA2", "COMMESSA_LIV0", "COMMESSA_LIV1", "COMMESSA_LIV2", "COMMESSA_LIV3",
         "COMMESSA_LIV4"},
        250);
  testo({"STATOCOMMESSA"}, 5);
  testo({"LIS_COMMESSA"}, 3);
  testo({"PERSONALIZZATO", "DOCUMENTO"}, 250);
  testo({"STATOFATT"}, 200);
  t.Open();
}

void TotaliCommessa::StrutturaConfronto(MemTable& t2) {
  t2.Close();
  const auto testo = [&t2](std::initializer_list<const char*> nomi, int n) {
    for (const char* c : nomi) t2.AggiungiCampo(QLatin1String(c), TipoDato::Testo, n);
  };
  t2.AggiungiCampo(QStringLiteral("ARTICOLO"), TipoDato::Intero64);
  testo({"UM", "TIPODOC"}, 5);
  t2.AggiungiCampo(QStringLiteral("TOTALEQTA"), TipoDato::Reale);
  t2.AggiungiCampo(QStringLiteral("TOTALEVALORE"), TipoDato::Reale);
  testo({"DESCRTIPODOC"}, 50);
  testo({"COMMESSA", "COMMESSA2", "COMMESSA_LIV0", "COMMESSA_LIV1", "COMMESSA_LIV2",
         "COMMESSA_LIV3", "COMMESSA_LIV4"},
        250);
  testo({"STATOCOMMESSA"}, 5);
  testo({"LIS_COMMESSA"}, 3);
  testo({"CODICEARTICOLO", "CODICEPARTE1", "CODICEPARTE2", "CODICEPARTE3"}, 60);
  testo({"GRUPPOMERC"}, 50);
  testo({"GRUPPOMERC1", "GRUPPOMERC2"}, 100);
  testo({"DESCRARTICOLO"}, 250);
  // Three measures by four suffixes make twelve columns, from TOTALEQTA_OFF to TOTCOSTO_FAT.
  for (const char* k : {"TOTALEQTA_", "TOTALEVALORE_", "TOTCOSTO_"})
    for (const QString& g : Gruppi())
      t2.AggiungiCampo(QLatin1String(k) + g, TipoDato::Reale);
  t2.AggiungiCampo(QStringLiteral("_QTASEL"), TipoDato::Reale);
  testo({"SELEZIONATO"}, 1);
  testo({"EXTRA"}, 2);
  // These are the two key lists with which Confronto looks for a row to merge into.
  t2.AggiungiIndice(QStringLiteral("COMMESSA;ARTICOLO;UM"));
  t2.AggiungiIndice(QStringLiteral("COMMESSA;CODICEARTICOLO;UM"));
  t2.Open();
}

// Looks a job up once and keeps the answer, a job that wasn't found included, so repeated rows of
// one job cost a single query. The reference points into the cache; Derivati finishes with it
// before another lookup can add an entry.
const TotaliCommessa::Commessa& TotaliCommessa::DaCommessa(const QString& chiave) {
  static const Commessa nessuna;
  bool ok = false;
  // The id is the last "."-separated piece of the key: "12.57" looks for job 57. Keys that don't
  // end in a positive number get the shared empty entry without a query.
  const qint64 id = chiave.section(u'.', -1).toLongLong(&ok);
  if (!ok || id <= 0) return nessuna;
  auto it = commesse_.find(id);
  if (it != commesse_.end()) return *it;
  Commessa c;
  QueryDati q(db_, "select * from CANTIERI where ID = ?", {id});
  if (q.next()) {
    c.trovata = true;
    c.codice = Testo(q.value(QStringLiteral("CODICECOMPLETO")));
    c.stato = Testo(q.value(QStringLiteral("STATO")));
    c.listino = Testo(q.value(QStringLiteral("LISTINO")));
    c.livelli = c.codice.split(u'.');
    const QSqlRecord r = q.query().record();
    QStringList valori;
    // Configured fields that CANTIERI doesn't have are passed over instead of failing.
    for (const QString& campo : campi_)
      if (r.indexOf(campo) >= 0) valori << Testo(q.value(campo));
    c.personalizzato = valori.join(QStringLiteral(" - "));
  }
  return *commesse_.insert(id, c);
}

void TotaliCommessa::Derivati(DataSet& t, bool personalizzato) {
  LivelliGruppo(t);
  const QString chiave = Testo(t.Value(QStringLiteral("COMMESSA")));
  // The defaults come first, so a row whose job is empty or not found shows its raw key in
  // COMMESSA2 and blank levels, and a row posted again keeps nothing from its previous state.
  t.SetValue(QStringLiteral("STATOCOMMESSA"), QString());
  t.SetValue(QStringLiteral("COMMESSA2"), chiave);
  for (int i = 0; i < 5; ++i) t.SetValue(QStringLiteral("COMMESSA_LIV%1").arg(i), QString());
  if (chiave.isEmpty()) return;
  const Commessa& c = DaCommessa(chiave);
  if (!c.trovata) return;
  t.SetValue(QStringLiteral("COMMESSA2"), c.codice);
  t.SetValue(QStringLiteral("STATOCOMMESSA"), c.stato);
  // Levels beyond the end of the code come out empty: "A.B" fills levels 0 and 1 and leaves 2 to 4
  // blank. A sixth level would not be shown.
  for (int i = 0; i < 5; ++i) t.SetValue(QStringLiteral("COMMESSA_LIV%1").arg(i), c.livelli.value(i));
  t.SetValue(QStringLiteral("LIS_COMMESSA"), c.listino);
  // Only the detail table has this column, which is why T2BeforePost passes false.
  if (personalizzato) t.SetValue(QStringLiteral("PERSONALIZZATO"), c.personalizzato);
}

void TotaliCommessa::TBeforePost(DataSet& t) {
  const QDate data = t.Value(QStringLiteral("DATA")).toDate();
  t.SetValue(QStringLiteral("GIORNO"), data.isValid() ? GiornoENomeBreve(data) : QStringLiteral("???"));
  t.SetValue(QStringLiteral("ICONA"),
             EtichettaStatoDocumento(Testo(t.Value(QStringLiteral("CATEGORIADOC"))),
                                     Testo(t.Value(QStringLiteral("SEGUEF"))),
                                     Testo(t.Value(QStringLiteral("DOCDEST")))));
  Derivati(t, true);
  t.SetValue(QStringLiteral("DOCUMENTO"),
             Testo(t.Value(QStringLiteral("TIPODOC"))) + QStringLiteral(" NR. ") +
                 Testo(t.Value(QStringLiteral("NRDOC"))) + QStringLiteral(" DEL ") +
                 data.toString(QStringLiteral("dd/MM/yyyy")));
  // Work reports and delivery notes of a causal other than issue, sale or report turn their
  // sign, but never the technicians' and vehicles' rows. The test is on the type's code.
  const QString tipo = Testo(t.Value(QStringLiteral("CODTIPODOC"))).left(5).toUpper();
  const QString causale = Testo(t.Value(QStringLiteral("CODCAUSALE")));
  const QString articolo = Testo(t.Value(QStringLiteral("CODICEARTICOLO")));
  // The figures are turned in place, so posting the same row a second time would turn them back.
  // Dettaglio therefore attaches this handler only while it fills the table.
  if (QStringList{"BUO", "VER", "DDT"}.contains(tipo) &&
      !QStringList{"ICA", "VEN", "VER"}.contains(causale) &&
      !articolo.startsWith(QLatin1String("TEC.")) && !articolo.startsWith(QLatin1String("AUT.")))
    for (const char* c : {"QTA", "TOTPREZZORIGA", "TOTCOSTORIGA"})
      t.SetValue(QLatin1String(c), -t.Value(QLatin1String(c)).toDouble());
}

// A comparison row is posted again for each group merged into it, so everything here is recomputed
// from the sums reached so far and can be repeated without harm.
void TotaliCommessa::T2BeforePost(DataSet& t2) {
  LivelliGruppo(t2);
  Derivati(t2, false);
  // Nulls become 0 here, so columns that no document type has reached still show a number.
  for (const char* k : {"TOTALEQTA_", "TOTALEVALORE_", "TOTCOSTO_"})
    for (const QString& g : Gruppi())
      if (t2.IsNull(QLatin1String(k) + g)) t2.SetValue(QLatin1String(k) + g, 0.0);
  if (t2.IsNull(QStringLiteral("_QTASEL"))) t2.SetValue(QStringLiteral("_QTASEL"), 0.0);
  const auto v = [&](const char* c) { return t2.Value(QLatin1String(c)).toDouble(); };
  t2.SetValue(QStringLiteral("SELEZIONATO"), v("_QTASEL") > 0 ? QStringLiteral("S") : QStringLiteral("N"));
  // EXTRA marks work beyond the offer, in quantity or in value: offered 10 and installed 12 gives
  // "S". A job with work and no offer at all is also marked.
  t2.SetValue(QStringLiteral("EXTRA"), v("TOTALEQTA_VER") > v("TOTALEQTA_OFF") ||
                                               v("TOTALEVALORE_VER") > v("TOTALEVALORE_OFF")
                                           ? QStringLiteral("S")
                                           : QStringLiteral("N"));
}

// Returns the number of rows posted. A cancel isn't an error: the rows posted so far stay in the
// table and are counted. A failed query or post throws.
int TotaliCommessa::Dettaglio(const FiltroTotali& f, MemTable& t, Interazione& io) {
  QDate d1, d2;
  DateTotali(f, d1, d2);
  // The filtered base; its values are repeated for each of the four variants.
  QVariantList base{d1, d2};
  // The conditions are built in the order of their placeholders: the dates are already in `base`,
  // then come the types, then the job.
  QString filtro = CondizioneTipi(f, base);
  filtro += CondizioneCommessa(f, base);
  // A null STAMPALO counts as printed because of the coalesce. With calcolateComunque, a row not
  // to be printed still stays when it is marked as calculated.
  if (f.escludiNonStampate)
    filtro += f.calcolateComunque
                  ? QStringLiteral(" and (coalesce(D.STAMPALO, '') <> 'N' or D.CALCOLALO = 'S')")
                  : QStringLiteral(" and coalesce(D.STAMPALO, '') <> 'N'");
  if (f.escludiNonCalcolate) filtro += QStringLiteral(" and coalesce(D.CALCOLALO, '') <> 'N'");
  // Movement names are compared trimmed and in upper case, with null as an empty text.
  const QString mov = QStringLiteral("upper(trim(coalesce(D.MOVMAG, '')))");
  const QString uscita = QStringLiteral("(D.QTA > 0 and (%1 = 'SCARICO' or (%1 = 'NESSUNO' and "
                                        "T.CAUSALE in ('VER', 'ICA', 'LAV'))))")
                             .arg(mov);
  const QString rientro = QStringLiteral("(D.QTA > 0 and (%1 = 'CARICO' or (%1 = 'NESSUNO' and "
                                         "T.CAUSALE = 'RMC')))")
                              .arg(mov);
  // `segno` goes in front of quantity, total and total cost, while unit price and unit cost keep
  // their sign. The filter is appended after arg(), so only the select's own markers are replaced.
  const auto variante = [&](const QString& segno, const QString& condizione) {
    return QStringLiteral(
               "select TD.DESCRIZIONE as DESCRIZIONETIPODOC, T.TIPODOC as CODTIPODOC, "
               "C.DESCR as DESCRIZIONECAUSALE, T.CAUSALE as CODCAUSALE, T.DATAEMISS, T.ANNO, "
               "T.TRIMESTRE, T.MESE, T.NUMERAZIONE, D.NRIGA, A.GRUPPOMERC, D.ARTICOLO, "
               "D.CODCOMPOSTO, A.FAMART, A.CATART, A.CODART, D.DESCRIZIONE, %1 D.QTA as QTA, "
               "D.PREZZONETTO, %1 D.TOTPARZ as TOTPARZ, D.COSTONETTOUNIT, %1 D.TOTCOSTO as "
               "TOTCOSTO, T.COMMESSA, D.STAMPALO, D.CALCOLALO, T.RAGSOC1, T.RAGSOC2, "
               "T.INDIRIZZO2, T.CAP2, T.CITTA2, T.PROV2, T.ALLEGATI as TIPOLAVORO, T.NOTE as "
               "NOTEGENERALILAVORO, T.CODICE, A.DESCR3 as DESCR3_SU_ARTICOLI, T.SEGUEF, "
               "TD.TIPOSUCOMMESSA as CATEGORIADOC, DT.DESTINAZIONE_T as DOCDEST, T.AGE as "
               "ID_AGENTE, AG.RAGSOC as RS_AGENTE, D.PROGRESSIVO as RIGA "
               "from DOCD D left join DOCT T on T.PROGRESSIVO = D.RIFTESTA "
               "left join SOGGETTI AG on AG.PROGRESSIVO = T.AGE "
               "left join ARTICOLI A on A.PROGRESSIVO = D.ARTICOLO "
               "left join CAUSDOCEM C on C.CODICE = T.CAUSALE "
               "left join TIPODOCEM TD on TD.CODICE = T.TIPODOC "
               "left join DEST_TESTA DT on DT.ORIGINE_T = T.PROGRESSIVO "
               "where (T.DATAEMISS >= ? and T.DATAEMISS <= ?) and D.TIPORIGA <> 'S' ")
               .arg(segno) +
           filtro + QStringLiteral(" and ") + condizione;
  };
  // The three variants exclude each other by movement, causal or sign, so "union all" lists no row
  // under two of them. A CARICO of 5 comes out as -5, whereas a row already negative is taken as
  // it stands.
  QStringList parti = {variante(QString(), uscita), variante(QStringLiteral("-"), rientro),
                       variante(QString(), QStringLiteral("D.QTA < 0"))};
  // A row that is both unvalued and of the first three is listed once.
  if (!f.escludiCommenti)
    parti << variante(QString(), QStringLiteral("(D.QTA = 0 or D.TOTPARZ = 0) and not (%1 or %2 "
                                                "or D.QTA < 0)")
                                     .arg(uscita, rientro));
  QVariantList valori;
  // Each variant has its own copy of the placeholders: two dates, one type and one job make 4
  // values, hence 16 for four variants.
  for (int i = 0; i < parti.size(); ++i) valori += base;
  // A union is sorted by column position: job, date, document number, row number and finally the
  // row id. Adding a column to the select before these shifts the numbers.
  const QString sql = parti.join(QStringLiteral(" union all ")) +
                      QStringLiteral(" order by 23, 5, 9, 10, 41");
  struct Riga {
    QVariantList v;
  };
  QList<Riga> righe;
  {
    // The rows are copied so that the query is finished before the posting loop lets window events
    // run, and so that the progress bar knows its maximum.
    QueryDati q(db_, sql, valori);
    const int colonne = q.query().record().count();
    while (q.next()) {
      Riga r;
      for (int i = 0; i < colonne; ++i) r.v << q.value(i);
      righe << r;
    }
  }
  t.DisableControls();
  t.EmptyTable();
  RichiestaAvanzamento a;
  a.titolo = QStringLiteral("Estrazione dati...");
  a.massimo = static_cast<int>(righe.size());
  a.annullabile = true;
  std::unique_ptr<Avanzamento> barra = io.ApriAvanzamento(a);
  // Paired by position with the select's columns, so both lists must change together. The 41st
  // column, the row id, serves only for sorting and has no name here.
  static const char* const campi[] = {
      "TIPODOC", "CODTIPODOC", "CAUSALE", "CODCAUSALE", "DATA", "ANNO", "TRIMESTRE", "MESE",
      "NRDOC", "NRIGA", "GRUPPOMERC", "ARTICOLO", "CODICEARTICOLO", "CODICEPARTE1",
      "CODICEPARTE2", "CODICEPARTE3", "DESCRIZIONE", "QTA", "PREZZOUNIT", "TOTPREZZORIGA",
      "COSTOUNIT", "TOTCOSTORIGA", "COMMESSA", "STAMPALO", "CALCOLALO", "RAGSOC1", "RAGSOC2",
      "INDIRIZZO2", "CAP2", "CITTA2", "PROV2", "TIPOLAVORO", "NOTEGENERALILAVORO", "CODICE",
      "DESCR3_SU_ARTICOLI", "SEGUEF", "CATEGORIADOC", "DOCDEST", "ID_AGENTE", "RS_AGENTE"};
  int fatte = 0;
  // The table's own handler is set aside and put back both on a failed post and at the end; the
  // temporary one captures `this` and must not outlive the call.
  const auto primaDelPost = t.BeforePost;
  t.BeforePost = [this](DataSet& d) {
    TBeforePost(d);
    return true;
  };
  for (const Riga& r : righe) {
    if (barra && barra->Annullato()) break;
    t.Append();
    for (int i = 0; i < int(std::size(campi)); ++i) {
      QVariant v = r.v.value(i);
      // Only texts are trimmed; numbers, dates and other types pass unchanged.
      if (v.typeId() == QMetaType::QString) v = Testo(v);
      t.SetValue(QLatin1String(campi[i]), v);
    }
    t.SetValue(QStringLiteral("TIPODOC2"), t.Value(QStringLiteral("TIPODOC")));
    if (!t.Post()) {
      t.BeforePost = primaDelPost;
      t.EnableControls();
      throw ErroreDati(t.UltimoErrore());
    }
    ++fatte;
    if (barra) barra->Avanza();
    // Lets the window repaint and a click on cancel come through while the loop runs.
    if (fatte % 201 == 0) QCoreApplication::processEvents();
  }
  t.BeforePost = primaDelPost;
  if (barra) barra->Chiudi();
  t.EnableControls();
  t.First();
  return fatte;
}

// Returns the number of merged rows, not of the groups read. Of the filter it uses only the dates
// and the job: document types and the print options play no part. Offers are taken whatever their
// date, while work, delivery notes and invoices must fall within the period.
int TotaliCommessa::Confronto(const FiltroTotali& f, MemTable& t2, Interazione& io) {
  QDate d1, d2;
  DateTotali(f, d1, d2);
  QVariantList valori{d1, d2};
  const QString commessa = CondizioneCommessa(f, valori);
  // Used for both the select and the group by, so the two can't drift apart. Its 18 columns become
  // r[0] to r[17] below and the three sums r[18] to r[20]; inserting a column shifts those
  // indexes.
  const QString gruppo = QStringLiteral(
      "D.TIPORIGA, D.ARTICOLO, D.UM, D.CODLIS, D.MOVMAG, T.TIPODOC, T.COMMESSA, T.CAUSALE, "
      "D.CODCOMPOSTO, A.FAMART, A.CATART, A.CODART, A.GRUPPOMERC, A.DESCRIZIONE, "
      "TD.DESCRIZIONE, TD.TIPOSUCOMMESSA, TD.FLAG_SYS, TD.DACOMMESSA");
  const QString sql =
      QStringLiteral("select ") + gruppo +
      QStringLiteral(", sum(D.QTA), sum(D.TOTPARZ), sum(D.TOTCOSTO) from DOCD D "
                     "left join DOCT T on T.PROGRESSIVO = D.RIFTESTA "
                     "left join ARTICOLI A on A.PROGRESSIVO = D.ARTICOLO "
                     "left join TIPODOCEM TD on TD.CODICE = T.TIPODOC "
                     "where TD.DACOMMESSA = 'S' and D.TIPORIGA <> 'S' and D.TOTPARZ > 0 and "
                     "D.CALCOLALO = 'S' and coalesce(T.COMMESSA, '') <> '' and "
                     "(TD.TIPOSUCOMMESSA = 'PREVENTIVAZIONE' or (TD.TIPOSUCOMMESSA in "
                     "('LAVORO', 'BOLLETTAZIONE', 'FATTURAZIONE') and T.DATAEMISS between ? and "
                     "?))") +
      commessa + QStringLiteral(" group by ") + gruppo +
      QStringLiteral(" order by 7, 2, 3, 1");
  // The groups are finer than the rows of t2, since they also split by document type, causal and
  // movement; the loop further down merges them.
  QList<QVariantList> righe;
  {
    QueryDati q(db_, sql, valori);
    while (q.next()) {
      QVariantList r;
      for (int i = 0; i < 21; ++i) r << q.value(i);
      righe << r;
    }
  }
  t2.DisableControls();
  t2.EmptyTable();
  RichiestaAvanzamento a;
  a.titolo = QStringLiteral("Estrazione dati...");
  a.massimo = static_cast<int>(righe.size());
  a.annullabile = true;
  std::unique_ptr<Avanzamento> barra = io.ApriAvanzamento(a);
  const auto primaDelPost = t2.BeforePost;
  t2.BeforePost = [this](DataSet& d) {
    T2BeforePost(d);
    return true;
  };
  int letti = 0;
  for (const QVariantList& r : righe) {
    if (barra && barra->Annullato()) break;
    const QString tipoRiga = Testo(r[0]);
    const qint64 articolo = r[1].toLongLong();
    const QString um = Testo(r[2]), codlis = Testo(r[3]), movmag = Testo(r[4]);
    const QString commessaRiga = Testo(r[6]), causale = Testo(r[7]);
    const QString categoria = Testo(r[15]), flag = Testo(r[16]);
    const QStringList lis = codlis.split(u'|');
    // A price-list article is found again by the code its line stores, so that its rows
    // merge; other rows by item id.
    const bool daListino = articolo < 1 && !codlis.isEmpty();
    // For CODLIS "X|AB|123" the code is "AB123". Missing pieces count as empty.
    const QString codiceListino = lis.value(1) + lis.value(2);
    const bool trovata =
        daListino ? t2.Locate(QStringLiteral("COMMESSA;CODICEARTICOLO;UM"),
                              QVariantList{commessaRiga, codiceListino, um})
                  : t2.Locate(QStringLiteral("COMMESSA;ARTICOLO;UM"),
                              QVariantList{commessaRiga, articolo, um});
    if (trovata)
      t2.Edit();
    else
      t2.Append();
    t2.SetValue(QStringLiteral("ARTICOLO"), articolo);
    t2.SetValue(QStringLiteral("UM"), um);
    // These plain columns are overwritten, not added to, so a merged row shows the figures and
    // document type of the last group read. The sums are in the suffixed columns.
    t2.SetValue(QStringLiteral("TOTALEQTA"), r[18].toDouble());
    t2.SetValue(QStringLiteral("TOTALEVALORE"), r[19].toDouble());
    t2.SetValue(QStringLiteral("TIPODOC"), Testo(r[5]));
    t2.SetValue(QStringLiteral("DESCRTIPODOC"), Testo(r[14]));
    t2.SetValue(QStringLiteral("COMMESSA"), commessaRiga);
    t2.SetValue(QStringLiteral("CODICEARTICOLO"), Testo(r[8]));
    t2.SetValue(QStringLiteral("CODICEPARTE1"), Testo(r[9]));
    t2.SetValue(QStringLiteral("CODICEPARTE2"), Testo(r[10]));
    t2.SetValue(QStringLiteral("CODICEPARTE3"), Testo(r[11]));
    t2.SetValue(QStringLiteral("DESCRARTICOLO"), Testo(r[13]));
    // A row found again keeps the group it already has.
    if (!trovata || Testo(t2.Value(QStringLiteral("GRUPPOMERC"))).isEmpty())
      t2.SetValue(QStringLiteral("GRUPPOMERC"), Testo(r[12]));
    const QString g = Suffisso(categoria);
    const int segno = Segno(categoria, flag, movmag, causale);
    // A group with sign 0 or without a suffix still makes or updates its row, but adds nothing to
    // the sums.
    if (!g.isEmpty() && segno != 0) {
      const auto somma = [&](const QString& campo, double valore) {
        // A null column reads as 0, so the first group starts the sum. A VEN SCARICO of 10
        // followed by a CARICO of 3 leaves 7 in TOTALEQTA_DDT.
        t2.SetValue(campo, t2.Value(campo).toDouble() + segno * valore);
      };
      somma(QStringLiteral("TOTALEQTA_") + g, r[18].toDouble());
      somma(QStringLiteral("TOTALEVALORE_") + g, r[19].toDouble());
      somma(QStringLiteral("TOTCOSTO_") + g, r[20].toDouble());
    }
    // The pieces are used only when at least three are there, which keeps the direct indexes below
    // within the list.
    const bool parti = lis.size() >= 3;
    if (tipoRiga == QLatin1String("L")) {
      // The codes the line is found by again, whichever of its rows came first.
      t2.SetValue(QStringLiteral("CODICEPARTE1"), QStringLiteral("LIS"));
      t2.SetValue(QStringLiteral("CODICEPARTE2"), parti ? lis[1] : QString());
      t2.SetValue(QStringLiteral("CODICEPARTE3"), parti ? lis[1] + lis[2] : QString());
      t2.SetValue(QStringLiteral("CODICEARTICOLO"), parti ? lis[1] + lis[2] : QString());
    }
    const QString gruppoAttuale = Testo(t2.Value(QStringLiteral("GRUPPOMERC")));
    // "N.A." is what LivelliGruppo writes for an empty group, so it counts as missing here. The
    // row type then supplies a general name, and a price-list row with CODLIS "X|AB|123" gets
    // "ARTICOLI DA X".
    if (gruppoAttuale.isEmpty() || gruppoAttuale == QLatin1String("N.A.")) {
      QString gm = QStringLiteral("NON DISP.");
      if (tipoRiga == QLatin1String("A")) gm = QStringLiteral("ARTICOLI");
      else if (tipoRiga == QLatin1String("O")) gm = QStringLiteral("MANODOPERA");
      else if (tipoRiga == QLatin1String("U")) gm = QStringLiteral("AUTOMEZZI/ATTREZZATURE");
      else if (tipoRiga == QLatin1String("P")) gm = QStringLiteral("RIMBORSI SPESE");
      else if (tipoRiga == QLatin1String("G")) gm = QStringLiteral("GENERICHE");
      else if (tipoRiga == QLatin1String("L"))
        gm = parti ? QStringLiteral("ARTICOLI DA ") + lis[0] : QStringLiteral("ARTICOLI DA LISTINI");
      t2.SetValue(QStringLiteral("GRUPPOMERC"), gm);
    }
    // The hook and the controls are restored before throwing, so the caller gets back a usable
    // table.
    if (!t2.Post()) {
      t2.BeforePost = primaDelPost;
      t2.EnableControls();
      throw ErroreDati(t2.UltimoErrore());
    }
    ++letti;
    if (barra) barra->Avanza();
    if (letti % 201 == 0) QCoreApplication::processEvents();
  }
  t2.BeforePost = primaDelPost;
  if (barra) barra->Chiudi();
  t2.EnableControls();
  t2.First();
  return t2.RecordCount();
}

// The job's code is itself the title unless custom fields are configured and exactly one job has
// that code.
QString TotaliCommessa::GetTitoloStampe(const QString& commessa) {
  if (commessa.isEmpty()) return {};
  if (campi_.isEmpty()) return commessa;
  QueryDati q(db_, "select * from CANTIERI where CODICECOMPLETO2 = ?", {commessa});
  if (!q.next()) return commessa;
  const QSqlRecord r = q.query().record();
  // The values are gathered before the second next(), which leaves the row they come from.
  QStringList valori;
  for (const QString& c : campi_)
    if (r.indexOf(c) >= 0) valori << Testo(q.value(c));
  if (q.next()) return commessa;  // not exactly one
  return valori.join(QStringLiteral(" - "));
}

}  // namespace orv
