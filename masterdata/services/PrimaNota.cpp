/*
 * Turns source records into rows of PN, matched again later by document type and source id.
 * QuerySorgente picks the records of a period; for each of them OperazioneSuPN looks for the row
 * already written with Cerca, builds the columns with Compila, then updates or inserts. Cerca and
 * Compila must agree on TIPODOC and RIFDOC for every kind, or a second import would not find the
 * rows of the first. ImportaPNConValori holds the run in one transaction, and a database error
 * leaves it as ErroreDati before the commit.
 */
#include "masterdata/services/PrimaNota.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantHash>

#include "core/datamodule/TDM_RK.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// An empty text that binds as '' and not as NULL: the existing-row queries compare SUBTIPO=''.
const QString kVuoto = QStringLiteral("");

// Payment modes that are no RiBa batch code.
constexpr char kNonRiba[] =
    "(trim(PAGCONRIBA) in ('R', 'B', 'D', 'S', 'N', '') or PAGCONRIBA is null)";

// Runs one statement with its values bound in order to the question marks and returns the open
// query. A failure becomes an exception, so callers need no check of their own and an import stops
// at the first error.
QSqlQuery Esegui(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  QString errore;
  if (!ApriControllato(q, sql, valori, &errore)) throw ErroreDati(errore);
  return q;
}

// Short readers for a field as variant, text and number; through the variant's conversions a NULL
// reads as empty text or 0.
QVariant V(const DataSet& d, const char* campo) { return d.Value(QLatin1String(campo)); }
QString T(const DataSet& d, const char* campo) { return V(d, campo).toString(); }
double N(const DataSet& d, const char* campo) { return V(d, campo).toDouble(); }

// Cash when either the payment mode or the account says so, whatever the case and the outer
// spaces. It decides whether an amount goes to CASSAE and CASSAU or to PFC.
bool Contanti(const DataSet& d) {
  return T(d, "MODOPAG").trimmed().toUpper() == QLatin1String("CASSA") ||
         T(d, "CCINTERESSATO").trimmed().toUpper() == QLatin1String("CASSA");
}

// The outcome of a search in PN: how many rows matched, and the data of the first. bloccata()
// means something only when quante is 1: on a default value VALIDATO is empty, which counts as
// locked, so callers test quante first. Anything but 'N' in VALIDATO locks the row, and so does a
// non-blank RIFCONTABILITA.
struct RigaEsistente {
  int quante = 0;
  qint64 progressivo = 0;
  QString validato, rifcontabilita;
  bool bloccata() const {
    return validato.trimmed() != QLatin1String("N") || !rifcontabilita.trimmed().isEmpty();
  }
};

// Finds the row a source record produced earlier, by the same type and reference that Compila
// writes. Kinds 4 and 6 both refer to a PAGRISC id, and only TIPODOC keeps them apart.
RigaEsistente Cerca(const QSqlDatabase& db, int tipo, const DataSet& D1) {
  QString condizione;
  QVariantList valori;
  const QVariant progressivo = V(D1, "PROGRESSIVO");
  switch (tipo) {
    case 1: condizione = "TIPODOC='DE' and RIFDOC=? and SUBTIPO=''"; valori = {progressivo}; break;
    case 2: condizione = "TIPODOC='DR' and RIFDOC=? and SUBTIPO=''"; valori = {progressivo}; break;
    case 3: condizione = "TIPODOC='RB' and RIFDOC=? and SUBTIPO=''"; valori = {progressivo}; break;
    case 4: condizione = "TIPODOC='PA' and RIFDOC=? and SUBTIPO=''"; valori = {progressivo}; break;
    case 5:
      // The date is part of the key because a batch can be collected on several days, with a row
      // for each.
      condizione = "TIPODOC='IN' and RIFDOC=? and SUBTIPO='' and DATA=?";
      valori = {progressivo, V(D1, "DATAPAGRISC")};
      break;
    case 6: condizione = "TIPODOC='IS' and RIFDOC=?"; valori = {progressivo}; break;
    case 7:
      // Both types are searched because the sign of the balance picks one of them: if new payments
      // turn a RAC into a PAC, the old row is still found and updated. The reference is negative
      // in the source and positive in PN, so -812 is looked up as 812.
      condizione = "(TIPODOC='RAC' or TIPODOC='PAC') and RIFDOC=?";
      valori = {-V(D1, "NEWSCADENZARITENUTA").toLongLong()};
      break;
    default:
      return {};
  }
  QSqlQuery q = Esegui(db, "select PROGRESSIVO, VALIDATO, RIFCONTABILITA from PN where " +
                               condizione, valori);
  RigaEsistente r;
  // Counting goes on past the first row so that the caller can tell a single match from
  // duplicates.
  while (q.next()) {
    if (++r.quante == 1) {
      r.progressivo = q.value(0).toLongLong();
      r.validato = q.value(1).toString();
      r.rifcontabilita = q.value(2).toString();
    }
  }
  return r;
}

// Subject id and name of a deadline or of a subject.
void Soggetto(const QSqlDatabase& db, const QString& sql, const QVariant& id, QVariantHash& riga) {
  QSqlQuery q = Esegui(db, sql, {id});
  // next() has to run before isValid() on the line below, which then tells whether a row was read.
  // With no row the subject is 0 with an empty name.
  riga["RIFSOGG"] = q.next() ? q.value(0) : QVariant(0);
  riga["RAGSOC"] = q.isValid() ? q.value(1) : QVariant(kVuoto);
}

// Sets all seven amounts each time, zeros included, so that a refresh also clears old figures: a
// payment moved from cash to a bank loses its CASSAE or CASSAU.
void Importi(QVariantHash& r, double imponibile, double iva, double altri, double ritacc,
             double cassae, double cassau, double pfc) {
  r["IMPONIBILE"] = imponibile;
  r["TOTIVA"] = iva;
  r["ALTRIIMPORTI"] = altri;
  r["RITACC"] = ritacc;
  r["CASSAE"] = cassae;
  r["CASSAU"] = cassau;
  r["PFC"] = pfc;
}

// Builds the PN row as column name to value; OperazioneSuPN makes its SQL from the keys, so a key
// added here must be a real column. VALIDATO and RIFCONTABILITA are left out on purpose of a
// refresh, which then keeps what the row has.
QVariantHash Compila(const QSqlDatabase& db, int tipo, const DataSet& D1) {
  QVariantHash r;
  r["SUBTIPO"] = kVuoto;
  r["OP3"] = kVuoto;
  r["NUMDOC"] = 0;
  r["CCINTERESSATO"] = V(D1, "CCINTERESSATO");
  r["RIFDOC"] = V(D1, "PROGRESSIVO");
  switch (tipo) {
    case 1:
    case 2: {
      const bool vendita = tipo == 1;
      // The period queries bring DESCRIZIONE from the type table; another dataset may have only
      // _DESCRTIPODOC, or just the type code, so the fields are tried in that order.
      const QString descrizione = D1.HasField("DESCRIZIONE")      ? T(D1, "DESCRIZIONE")
                                  : D1.HasField("_DESCRTIPODOC") ? T(D1, "_DESCRTIPODOC")
                                                                 : T(D1, "TIPODOC");
      const QString data = formatoData(V(D1, "DATAEMISS").toDate());
      // Sales are dated by emission and purchases by creation, the same dates their source queries
      // filter on. The text in OP1 quotes the emission date for both.
      r["DATA"] = V(D1, vendita ? "DATAEMISS" : "DATACREAZ");
      r["OP1"] = (vendita ? QStringLiteral("NS. ") : kVuoto) + descrizione +
                 QStringLiteral(" NR. ") + T(D1, "NUMERAZIONE") + QStringLiteral(" DEL ") + data;
      r["OP2"] = T(D1, "RAGSOC1");
      const double imponibile = N(D1, "TOTIMPONIBILE"), iva = N(D1, "TOTIVA");
      // The withholding goes in its own column and is not taken off PFC: 1000 plus 220 of VAT
      // gives 1220 whatever RITACC is.
      Importi(r, imponibile, iva, 0, N(D1, "RITACC"), 0, 0, imponibile + iva);
      r["TIPODOC"] = vendita ? "DE" : "DR";
      if (vendita) {
        r["NUMDOC"] = V(D1, "NUMERO").toLongLong();
      } else {
        // A supplier's number may hold letters and signs, so only its digits are kept: "12/A-24"
        // becomes 1224. No digits, or too many for 64 bits, gives 0.
        bool ok = false;
        const qint64 n =
            FiltraCaratteri(T(D1, "NUMERAZIONE"), QStringLiteral("0123456789")).toLongLong(&ok);
        r["NUMDOC"] = ok ? n : 0;
      }
      // Replaces the CCINTERESSATO set for all kinds at the top: documents take their bank from
      // BANCA_INTERNA.
      r["CCINTERESSATO"] = V(D1, "BANCA_INTERNA");
      r["RIFSOGG"] = V(D1, "FILIDESTDOC");
      r["RAGSOC"] = T(D1, "RAGSOC1");
      break;
    }
    case 3:
      r["DATA"] = V(D1, "DATAPRES");
      r["OP1"] = "PRESENTAZIONE RI.BA. -" + T(D1, "CODICEUNICO") + "-";
      r["OP2"] = kVuoto;
      Importi(r, N(D1, "TOTRIBA"), 0, 0, 0, 0, 0, 0);
      r["TIPODOC"] = "RB";
      r["RIFSOGG"] = 0;
      r["RAGSOC"] = kVuoto;
      break;
    case 4:
    case 6: {
      r["DATA"] = V(D1, "DATAPAGRISC");
      r["OP1"] = T(D1, "DESCR1");
      r["OP2"] = T(D1, "DESCR2");
      // Expenses are entered as a positive figure and reduce the result, so SPESE 2 becomes
      // ALTRIIMPORTI -2. For kind 6 the source query takes only negative amounts, so PFC is
      // negative without a change of sign.
      const double importo = N(D1, "IMPORTO"), altri = -N(D1, "SPESE");
      if (tipo == 6) {
        Importi(r, 0, 0, altri, 0, 0, 0, importo);
        r["TIPODOC"] = "IS";
      } else {
        // With IMPORTO 100, an "E" gives CASSAE 100 in cash or PFC 100 otherwise; any other sign
        // gives CASSAU 100 or PFC -100.
        const bool entrata = T(D1, "SEGNOINPN").trimmed().toUpper() == QLatin1String("E");
        if (Contanti(D1))
          Importi(r, 0, 0, altri, 0, entrata ? importo : 0, entrata ? 0 : importo, 0);
        else
          Importi(r, 0, 0, altri, 0, 0, 0, entrata ? importo : -importo);
        r["TIPODOC"] = "PA";
      }
      Soggetto(db, "select RIFSOGG, RAGSOC from SCADENZE where PROGRESSIVO=?",
               V(D1, "RIFSCADENZE"), r);
      break;
    }
    case 5:
      r["DATA"] = V(D1, "DATAPAGRISC");
      r["OP1"] = "INCASSO RI.BA. -" + T(D1, "PAGCONRIBA") + "-";
      r["OP2"] = kVuoto;
      Importi(r, 0, 0, 0, 0, 0, 0, N(D1, "RIBARISCOSSE"));
      r["TIPODOC"] = "IN";
      r["RIFSOGG"] = 0;
      r["RAGSOC"] = kVuoto;
      break;
    case 7: {
      r["DATA"] = V(D1, "DATAPAGRISC");
      r["OP1"] = T(D1, "DESCR1");
      r["OP2"] = T(D1, "DESCR2");
      // The net of the group, collected less paid. With 300 collected and 500 paid it is -200:
      // CASSAU 200 in cash, PFC -200 otherwise, and type PAC. A balance of exactly 0 is a PAC too.
      const double d = N(D1, "TOTALERISCOSSO") - N(D1, "TOTALEPAGATO");
      const double altri = -N(D1, "SPESE");
      if (Contanti(D1))
        Importi(r, 0, 0, altri, 0, d > 0 ? d : 0, d > 0 ? 0 : -d, 0);
      else
        Importi(r, 0, 0, altri, 0, 0, 0, d);
      r["TIPODOC"] = d > 0 ? "RAC" : "PAC";
      // Replaces the PROGRESSIVO set at the top, which the grouped query does not select; the
      // change of sign must stay the same as in Cerca.
      r["RIFDOC"] = -V(D1, "NEWSCADENZARITENUTA").toLongLong();
      Soggetto(db, "select PROGRESSIVO, RAGSOC from SOGGETTI where PROGRESSIVO=?",
               V(D1, "RIFSOGG"), r);
      break;
    }
    default:
      break;
  }
  return r;
}

// The source queries of a period (A = :P0, B = :P1), by kind.
QString QuerySorgente(int tipo) {
  // Kinds 4 to 7 share out PAGRISC without overlap: negative amounts go to 6, RiBa batch codes to
  // 5, and the other positive ones to 7 when NEWSCADENZARITENUTA is below 0, else to 4. A change
  // to one condition needs its counterpart changed, or a payment is counted twice or dropped.
  // Amounts of 0 are in none.
  const QString nonRiba = QString::fromLatin1(kNonRiba);
  switch (tipo) {
    case 1:
      return "select D.*, T.DESCRIZIONE as DESCRIZIONE from DOCT D "
             "left join TIPODOCEM T on T.CODICE=D.TIPODOC "
             "where D.TIPODOC_FLAG in ('VEN', 'RVE') and D.REGPN='S' and D.DATAEMISS is not null "
             "and D.DATAEMISS between :P0 and :P1 and D.NUMERAZIONE is not null "
             "and D.NUMERAZIONE<>'' order by D.DATAEMISS, D.PROGRESSIVO";
    case 2:
      return "select D.*, T.DESCRIZIONE as DESCRIZIONE from DOCT D "
             "left join TIPODOCEM T on T.CODICE=D.TIPODOC "
             "where D.TIPODOC_FLAG in ('ACQ', 'RAC') and D.REGPN='S' "
             "and D.DATACREAZ between :P0 and :P1 order by D.DATACREAZ, D.PROGRESSIVO";
    case 3:
      // A deadline belongs to the batch by its own code or by a payment carrying it; the "or
      // exists" adds its amount once even when both hold or several payments match.
      return "select R.PROGRESSIVO, R.CODICEUNICO, R.DATAPRES, R.CCINTERESSATO, "
             "(select coalesce(sum(S.IMPORTO), 0) from SCADENZE S where S.PAGCONRIBA=R.CODICEUNICO "
             "or exists (select 1 from PAGRISC P where P.RIFSCADENZE=S.PROGRESSIVO "
             "and P.PAGCONRIBA=R.CODICEUNICO)) as TOTRIBA "
             "from RIBAT R where R.DATAPRES between :P0 and :P1 order by R.DATAPRES, R.PROGRESSIVO";
    case 4:
      return "select * from PAGRISC where DATAPAGRISC between :P0 and :P1 and IMPORTO>0 and " +
             nonRiba +
             " and (NEWSCADENZARITENUTA>=0 or NEWSCADENZARITENUTA is null) "
             "order by DATAPAGRISC, PROGRESSIVO";
    case 5:
      return "select P.DATAPAGRISC, P.PAGCONRIBA, P.CCINTERESSATO, sum(P.IMPORTO) as RIBARISCOSSE, "
             "R.PROGRESSIVO from PAGRISC P left join RIBAT R on R.CODICEUNICO=P.PAGCONRIBA "
             "where P.DATAPAGRISC between :P0 and :P1 and P.IMPORTO>0 and P.PAGCONRIBA is not null "
             "and trim(P.PAGCONRIBA) not in ('R', 'B', 'D', 'S', 'N', '') "
             "group by P.DATAPAGRISC, P.PAGCONRIBA, P.CCINTERESSATO, R.PROGRESSIVO "
             "order by P.DATAPAGRISC";
    case 6:
      return "select * from PAGRISC where DATAPAGRISC between :P0 and :P1 and IMPORTO<0 "
             "order by DATAPAGRISC, PROGRESSIVO";
    case 7:
      return "select DATAPAGRISC, RIFSOGG, NEWSCADENZARITENUTA, DESCR1, DESCR2, MODOPAG, "
             "CCINTERESSATO, SPESE, sum(case when PRP='P' then IMPORTO else 0 end) as TOTALEPAGATO, "
             "sum(case when PRP='R' then IMPORTO else 0 end) as TOTALERISCOSSO from PAGRISC "
             "where IMPORTO>0 and NEWSCADENZARITENUTA<0 and " +
             nonRiba +
             " and DATAPAGRISC between :P0 and :P1 group by DATAPAGRISC, RIFSOGG, "
             "NEWSCADENZARITENUTA, DESCR1, DESCR2, MODOPAG, CCINTERESSATO, SPESE "
             "order by DATAPAGRISC";
    default:
      return {};
  }
}

// A commit that fails is raised like any other database error, so the caller never takes an
// unsaved import for a finished one.
void Conferma(TransazioneFb& transazione) {
  QString errore;
  if (!transazione.conferma(&errore)) throw ErroreDati(errore);
}

}  // namespace

QString PrimaNota::CaptionPasso(int tipo) {
  switch (tipo) {
    case 1: return QStringLiteral("Importazione documenti di vendita...");
    case 2: return QStringLiteral("Importazione documenti di acquisto...");
    case 3: return QStringLiteral("Importazione presentazioni RiBa...");
    case 4: return QStringLiteral("Importazione pagamenti/riscossioni...");
    case 5: return QStringLiteral("Importazione incasso RiBa...");
    case 6: return QStringLiteral("Importazione insoluti su RiBa...");
    case 7: return QStringLiteral("Importazione pagamenti/riscossioni accorpate...");
    default: return {};
  }
}

// Returns 2 when the matching row is locked, and 0 in the other cases, including when there was
// nothing to do; 0 alone does not prove that a row was written or deleted.
int PrimaNota::OperazioneSuPN(int tipo, const DataSet& D1, int operazione,
                              bool valuta_solo_se_cancellabili, qint64 nreg) {
  if (tipo < 1 || tipo > 7 || !D1.Active() || D1.IsEmpty()) return 0;
  const QSqlDatabase& db = dm_.Connessione;
  // 1.
  const RigaEsistente esistente = Cerca(db, tipo, D1);
  // 2.
  if (operazione == 2) {
    // Deletes only on a single match; with none or several, PN is left alone.
    if (esistente.quante != 1) return 0;
    if (esistente.bloccata()) return 2;
    if (!valuta_solo_se_cancellabili)
      Esegui(db, "delete from PN where PROGRESSIVO=?", {esistente.progressivo});
    return 0;
  }
  // Operations other than 1 and 2 end here, before anything is written.
  if (operazione != 1) return 0;
  // 3.
  if (esistente.quante == 1 && esistente.bloccata()) return 2;
  // 4.
  QVariantHash riga = Compila(db, tipo, D1);
  const bool documento = tipo == 1 || tipo == 2;
  // These two go into an update as well as an insert. From then on bloccata() is true for the row,
  // and a later refresh of the document returns 2.
  if (nreg > 0 && documento) {
    riga["VALIDATO"] = "F";
    riga["RIFCONTABILITA"] = QString::number(nreg);
  }
  // A hash gives its keys in no fixed order; sorting keeps the SQL text the same from run to run,
  // and the values are read through the same list so that each meets its own placeholder.
  QStringList colonne = riga.keys();
  colonne.sort();
  QVariantList valori;
  for (const QString& c : colonne) valori << riga.value(c);
  if (esistente.quante == 1) {
    QStringList assegna;
    for (const QString& c : colonne) assegna << c + "=?";
    // Last in the list, for the question mark of the where clause.
    valori << esistente.progressivo;
    Esegui(db, "update PN set " + assegna.join(", ") + " where PROGRESSIVO=?", valori);
  } else {
    colonne << "PROGRESSIVO";
    valori << 0;
    // A new row needs its starting state, which an update leaves alone: 'N' with an empty
    // reference when there is no registration, so that later refreshes can still change it.
    if (!riga.contains("VALIDATO")) {
      colonne << "VALIDATO" << "RIFCONTABILITA";
      valori << (nreg > 0 ? "F" : "N") << (nreg > 0 ? QString::number(nreg) : kVuoto);
    }
    // The question marks are counted from colonne, so every added column must have had its value
    // added by now.
    Esegui(db,
           "insert into PN (" + colonne.join(", ") + ") values (" +
               QStringList(colonne.size(), "?").join(", ") + ")",
           valori);
  }
  return 0;
}

void PrimaNota::ImportaPN(const QDate& dal, const QDate& al, int cosa_specifico,
                          const QString& sql_specifico, qint64 id_pn_specifico) {
  // Passes no values, so sql_specifico must have no :P0, :P1 to bind.
  ImportaPNConValori(dal, al, cosa_specifico, sql_specifico, id_pn_specifico, {});
}

void PrimaNota::ImportaPNConValori(const QDate& dal, const QDate& al, int cosa_specifico,
                                   const QString& sql_specifico, qint64 id_pn_specifico,
                                   const QVariantList& valori) {
  QSqlDatabase db = dm_.Connessione;
  // Opened before the first read. Copies of a QSqlDatabase share one connection, so the statements
  // OperazioneSuPN runs on dm_.Connessione fall inside it.
  TransazioneFb transazione(db);
  // 1.
  if (!sql_specifico.isEmpty()) {
    QueryDataSet q(db);
    q.SetSQL(sql_specifico);
    for (int k = 0; k < valori.size(); ++k)
      q.SetParametro(QStringLiteral("P%1").arg(k), valori.at(k));
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    if (q.IsEmpty()) {
      // A row validated or already sent to the accounting stays.
      Esegui(db,
             "delete from PN where PROGRESSIVO=? and VALIDATO='N' and "
             "(RIFCONTABILITA is null or trim(RIFCONTABILITA)='')",
             {id_pn_specifico});
    } else {
      // The result is not looked at: a locked row stays as it is and the loop goes on to the next
      // record.
      for (bool r = q.First(); r; r = q.Next()) OperazioneSuPN(cosa_specifico, q, 1, false, 0);
    }
    Conferma(transazione);
    return;
  }
  // 2. A cancel stops this step and the following ones; what was written stays.
  Interazione& interazione = dm_.interazione();
  for (int tipo = 1; tipo <= 7; ++tipo) {
    QueryDataSet q(db);
    q.SetSQL(QuerySorgente(tipo));
    q.SetParametro("P0", dal);
    q.SetParametro("P1", al);
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    RichiestaAvanzamento richiesta;
    richiesta.titolo = CaptionPasso(tipo);
    richiesta.massimo = q.RecordCount();
    richiesta.annullabile = true;
    // The progress may be null, and the import then runs without one and cannot be cancelled.
    std::unique_ptr<Avanzamento> barra = interazione.ApriAvanzamento(richiesta);
    bool annullato = false;
    for (bool r = q.First(); r; r = q.Next()) {
      if (barra && barra->Annullato()) {
        annullato = true;
        break;
      }
      OperazioneSuPN(tipo, q, 1, false, 0);
      if (barra) barra->Avanza();
    }
    if (barra) {
      // Asked again after the loop, since a cancel during the last record, or on a step with no
      // records, would otherwise let the next step start.
      annullato = annullato || barra->Annullato();
      barra->Chiudi();
    }
    if (annullato) break;
  }
  // Reached after a cancel too, which is how the rows already written are kept.
  Conferma(transazione);
}

}  // namespace orv
