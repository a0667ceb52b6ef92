/*
 * Loads the commission groups of a period into two in-memory tables and carries assignments back
 * to the database. DoQuery builds one select for sales and one for returns, joins them and sends
 * each record to T_A when it has both agent and percentage, otherwise to T_NA; the BeforePost
 * handler set by Definisci completes the derived columns. The commands share one path: Selezionati
 * collects the ticked groups, the database is updated in one transaction, and the tables change
 * after the confirmation. In DOCD a group is found again by the document, agent and percentage
 * read earlier.
 */
#include "finance/provvigioni/LiqProvv.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "core/util/DatePeriodi.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {
namespace {

// One list serves both the select and the group by of DoQuery: a document column that is selected
// without an aggregate must also be grouped, so a name added here reaches both places. To arrive
// in the tables it also needs a field in Definisci.
const QStringList& ColonneDocumento() {
  static const QStringList c = {
      "PROGRESSIVO", "TIPODOC", "CAUSALE", "NUMERAZIONE", "DATAEMISS", "FILIDESTDOC",
      "FILIDESTMERCE", "RAGSOC1", "CAP1", "PROV1", "RAGSOC2", "INDIRIZZO2", "CAP2", "CITTA2",
      "PROV2", "ANNO", "MESE", "TRIMESTRE", "GRUPPO", "RITACC", "TOTIMPONIBILE", "TOTIVA",
      "NUMERO", "TOTALEANETTORITENUTA", "LIQUIDATA", "TOTPROVVIGIONE", "TOTPROVVIGIONELIQUIDATA"};
  return c;
}

// The rows of a group: its agent (below 1 also an empty one) and its percentage (not above 0
// also an empty or zero one).
QString CondizioneGruppo() {
  // The five placeholders are document, agent twice, percentage twice, in that order. Selezionati
  // reads a null as 0, and AGE=0 would miss rows where AGE is null, hence the second half of each
  // pair: a group with agent 0 and percentage 0 matches both zeros and nulls.
  return QStringLiteral(
      " where RIFTESTA=? and CALCOLALO='S' and TOTPARZ>0 and TOTPARZ is not null and "
      "((AGE=?) or (? < 1 and (AGE is null or AGE < 1))) and "
      "((PROVV=?) or (? <= 0 and (PROVV is null or PROVV <= 0)))");
}

}  // namespace

LiqProvv::LiqProvv(TDM_RK& dm) : dm_(dm) {
  Definisci(T_NA, idNA_);
  Definisci(T_A, idA_);
}

// Gives both tables the same columns in the same order, which Sposta relies on. The counter is a
// member of this object held by reference in the handler, so DoQuery can restart the numbering
// just by setting it to 0.
void LiqProvv::Definisci(MemTable& t, int& contatore) {
  const TipoDato I = TipoDato::Intero64, T = TipoDato::Testo, D = TipoDato::Data,
                 N = TipoDato::Decimale, R = TipoDato::Reale;
  // The third value is the length of a text field or the number of decimals of a decimal one; it
  // is 0 and unused for the other types.
  const QList<std::tuple<const char*, TipoDato, int>> def = {
      {"PROGRESSIVO", I, 0}, {"TIPODOC", T, 3}, {"CAUSALE", T, 3}, {"NUMERAZIONE", T, 50},
      {"DATAEMISS", D, 0}, {"FILIDESTDOC", I, 0}, {"FILIDESTMERCE", I, 0}, {"RAGSOC1", T, 100},
      {"CAP1", T, 5}, {"PROV1", T, 5}, {"RAGSOC2", T, 100}, {"INDIRIZZO2", T, 100},
      {"CAP2", T, 5}, {"CITTA2", T, 100}, {"PROV2", T, 5}, {"RAGSOCAGENTE", T, 100},
      {"ANNO", I, 0}, {"MESE", T, 5}, {"TRIMESTRE", T, 15}, {"GRUPPO", T, 25},
      {"RITACC", N, 2}, {"TOTIMPONIBILE", N, 2}, {"TOTIVA", N, 2}, {"NUMERO", I, 0},
      {"TOTALEANETTORITENUTA", N, 2}, {"LIQUIDATA", T, 15}, {"AGE", I, 0}, {"PROVV", N, 2},
      {"TOTALERIGA", N, 2}, {"TOTPROVVRIGA", N, 2}, {"SELEZIONATO", T, 1},
      {"STATOPAGAMENTI", T, 2}, {"PROVVASSEGNATE", T, 2}, {"ID", I, 0}, {"NON_PAGATO", R, 0},
      {"NON_ASSEGNATE", I, 0}, {"TOTPROVVIGIONE", R, 0}, {"TOTPROVVIGIONELIQUIDATA", R, 0},
      {"LIQUIDATA2", T, 1}};
  for (const auto& [nome, tipo, dim] : def)
    t.AggiungiCampo(QString::fromLatin1(nome), tipo, tipo == TipoDato::Testo ? dim : 0,
                    tipo == TipoDato::Decimale ? dim : 0);
  t.Open();
  t.BeforePost = [this, &contatore](DataSet& d) {
    const double p = d.Value("TOTPROVVIGIONE").toDouble();
    // Rounded to cents so that binary remainders do not keep a fully settled document from
    // comparing equal to 0. With a commission of 100, 100 settled gives difference 0 and "T", 40
    // settled gives 60 and "P", nothing settled gives 100, which is not below 100, and "N".
    const double diff = qRound64((p - d.Value("TOTPROVVIGIONELIQUIDATA").toDouble()) * 100) / 100.0;
    d.SetValue("LIQUIDATA2", diff == 0 ? "T" : (diff > 0 && diff < p ? "P" : "N"));
    if (d.Value("SELEZIONATO").toString().isEmpty()) d.SetValue("SELEZIONATO", "N");
    // Numbers start from 1 in each table and are given only to rows without one, so an edited row
    // keeps its ID.
    if (d.Value("ID").isNull() || d.Value("ID").toLongLong() == 0) d.SetValue("ID", ++contatore);
    // Never null, so that the groups without agent are one group.
    if (d.Value("RAGSOCAGENTE").toString().isEmpty())
      d.SetValue("RAGSOCAGENTE", d.Value("AGE").toLongLong() > 0
                                     ? NomeAgente(d.Value("AGE").toLongLong())
                                     : QStringLiteral(""));
    // A settlement label other than "N" makes both states "OK" whatever the amounts say. Without
    // one they follow the open deadlines and the count of unassigned rows; a document with no
    // deadlines has a null NON_PAGATO, read as 0, and so counts as paid. Being recalculated at
    // each post, the states follow a label changed later.
    const QString liq = d.Value("LIQUIDATA").toString().trimmed();
    if (!liq.isEmpty() && liq != QLatin1String("N")) {
      d.SetValue("STATOPAGAMENTI", "OK");
      d.SetValue("PROVVASSEGNATE", "OK");
    } else {
      d.SetValue("STATOPAGAMENTI", d.Value("NON_PAGATO").toDouble() > 0 ? "NO" : "OK");
      d.SetValue("PROVVASSEGNATE", d.Value("NON_ASSEGNATE").toLongLong() != 0 ? "NO" : "OK");
    }
    return true;
  };
}

// The two lists are parallel, so a position in one is valid in the other. An unknown id gives a
// null text.
QString LiqProvv::NomeAgente(qint64 agente) const {
  const int i = static_cast<int>(idAgenti.indexOf(agente));
  return i >= 0 ? nomiAgenti.at(i) : QString();
}

bool LiqProvv::CaricaAgenti(QString* errore) {
  // Emptied before the query, so after a failure the list stays empty and the next DoQuery tries
  // to load it again.
  idAgenti.clear();
  nomiAgenti.clear();
  QSqlQuery q(dm_.Connessione);
  if (!ApriControllato(q, QStringLiteral("Select PROGRESSIVO, RAGSOC from SOGGETTI where "
                                         "TIPOSOGG='A' order by RAGSOC"),
                       {}, errore))
    return false;
  while (q.next()) {
    idAgenti << q.value(0).toLongLong();
    nomiAgenti << q.value(1).toString().trimmed();
  }
  return true;
}

bool LiqProvv::DoQuery(const FiltriLiqProvv& f, QString* errore) {
  // This text becomes part of the SQL further down, so it is checked before anything is read or
  // emptied.
  const QString filtroUtente = dm_.QUtente.value(QStringLiteral("FILTRO_PROVV")).toString();
  if (!FiltroUtenteValido(filtroUtente, QStringLiteral("FILTRO_PROVV"), errore)) return false;
  // The names must be there before the rows are posted: the query returns only the agent's id and
  // BeforePost looks the name up.
  if (idAgenti.isEmpty() && !CaricaAgenti(errore)) return false;
  QDate d1, d2;
  DatePeriodo(f.periodo, f.anno, d1, d2);
  QList<QPair<QString, QVariant>> valori;
  // Records a value under a named placeholder and returns the placeholder for the SQL text. Since
  // binding goes by name, the order in which the pieces of the statement are evaluated does not
  // matter, but each name must be unique.
  auto lega = [&valori](const QString& nome, const QVariant& v) {
    valori << qMakePair(QLatin1Char(':') + nome, v);
    return QLatin1Char(':') + nome;
  };
  QStringList tipi;
  // Empty, or starting with "TUTT" or "NESS", means no condition on the kind; otherwise the text
  // is a list separated by semicolons.
  const QString t = f.tipi.trimmed();
  if (!t.isEmpty() && !t.startsWith(QLatin1String("TUTT")) && !t.startsWith(QLatin1String("NESS")))
    tipi = t.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // Builds one half of the union. The suffix s keeps the placeholders of the halves apart, as in
  // :AV and :AR for the first day. With reso the taxable amount, the VAT and the two row sums
  // change sign, so returns count as negative.
  auto meta = [&](const QString& flag, bool reso, const QString& s) {
    QStringList c;
    for (const QString& n : ColonneDocumento()) {
      const bool negato = reso && (n == "TOTIMPONIBILE" || n == "TOTIVA");
      c << (negato ? QStringLiteral("-T.%1 as %1").arg(n) : QStringLiteral("T.") + n);
    }
    const QString segno = reso ? QStringLiteral("-") : QString();
    QString sql =
        QStringLiteral("select ") + c.join(", ") +
        QStringLiteral(", D.AGE, D.PROVV, %1SUM(D.TOTPARZ) as TOTALERIGA, %1SUM(D.IMPORTOPROVV) as "
                       "TOTPROVVRIGA, (Select sum(S.IMPORTO-S.TOTPAGATO) from SCADENZE S where "
                       "S.RIFDOC=T.PROGRESSIVO) as NON_PAGATO, (Select count(PROGRESSIVO) from DOCD "
                       "where RIFTESTA=T.PROGRESSIVO and TOTPARZ>0 and CALCOLALO='S' and ((AGE=0) "
                       "or (AGE is null) or (PROVV is null) or (PROVV=0))) as NON_ASSEGNATE "
                       "from DOCT T left join DOCD D on (T.PROGRESSIVO=D.RIFTESTA) where "
                       "(T.TIPODOC_FLAG='%2') and (T.DATAEMISS>=")
            .arg(segno, flag) +
        lega("A" + s, d1) + QStringLiteral(") and (T.DATAEMISS<=") + lega("B" + s, d2) +
        QStringLiteral(") and (T.PROGRESSIVO=D.RIFTESTA) and (D.CALCOLALO='S') and (D.TOTPARZ>0) "
                       "and (D.TOTPARZ is not null) and ((T.NUMERO>0) or (T.NUMERO is not null)) ");
    // The groups still lacking an agent or a percentage stay in the result beside those of the
    // chosen agent, so that they can be assigned from the upper grid.
    if (f.agente > 0)
      sql += QStringLiteral(" and ((D.AGE=0) or (D.AGE is null) or (D.PROVV=0) or (D.PROVV is null) "
                            "or (D.AGE=") +
             lega("G" + s, f.agente) + QStringLiteral(")) ");
    if (f.soloNonLiquidati)
      sql += QStringLiteral("   and ((T.LIQUIDATA='N') or (T.LIQUIDATA is null)) ");
    sql += CondizioneFiltroUtente(filtroUtente);
    if (!tipi.isEmpty()) {
      QStringList termini;
      for (int i = 0; i < tipi.size(); ++i)
        termini << QStringLiteral("(T.TIPODOC=") + lega(QStringLiteral("T%1%2").arg(s).arg(i), tipi.at(i).trimmed()) + ")";
      sql += QStringLiteral(" and (") + termini.join(" or ") + ")";
    }
    QStringList gruppo;
    for (const QString& n : ColonneDocumento()) gruppo << QStringLiteral("T.") + n;
    return sql + QStringLiteral(" group by ") + gruppo.join(", ") + QStringLiteral(", D.AGE, D.PROVV ");
  };
  // The outer select lets one order by cover both halves, mixing sales and returns by kind and
  // number.
  const QString sql = QStringLiteral("Select * from (") + meta("VEN", false, "V") +
                      QStringLiteral("union ") + meta("RVE", true, "R") +
                      QStringLiteral(") ELENCO order by TIPODOC, NUMERO ");
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!ApriControllato(q, sql, ValoriSql::PerNome(valori), errore)) return false;
  // Reached only once the query has opened, so a refused filter or a failed query leaves the
  // previous rows in place.
  for (MemTable* m : {&T_NA, &T_A}) {
    m->SetFiltered(false);
    m->EmptyTable();
    m->Tag = 1;
  }
  idNA_ = idA_ = 0;
  FiltroAttivo_Su_NA = 0;
  const QSqlRecord rec = q.record();
  std::unique_ptr<Avanzamento> barra;
  if (dm_.interazione().ConSchermo())
    barra = dm_.interazione().ApriAvanzamento(
        {QStringLiteral("Estrazione records..."), 0, true, RichiestaAvanzamento::Finestra});
  while (q.next()) {
    // Nulls read as 0, so a group with only one of the two values goes to the upper table.
    const bool assegnato = q.value("AGE").toLongLong() != 0 && q.value("PROVV").toDouble() != 0;
    MemTable& m = assegnato ? T_A : T_NA;
    m.Append();
    for (int c = 0; c < rec.count(); ++c)
      if (m.HasField(rec.fieldName(c))) m.SetValue(rec.fieldName(c), q.value(c));
    m.Post();
    if (barra) {
      barra->Avanza();
      // Cancelling stops the reading but keeps the groups already loaded, and DoQuery still
      // returns true.
      if (barra->Annullato()) break;
    }
  }
  if (barra) barra->Chiudi();
  for (MemTable* m : {&T_NA, &T_A}) {
    m->Tag = 0;
    m->First();
  }
  return true;
}

QString LiqProvv::TestoSelezionati(const MemTable& t) {
  QSqlQuery q(t.Connessione());
  int n = 0;
  if (q.exec(QStringLiteral("select count(PROGRESSIVO) as TS from DATASET where SELEZIONATO='S'")) &&
      q.next())
    n = q.value(0).toInt();
  return n == 0 ? QStringLiteral(" Selezionati: nessuno") : QStringLiteral(" Selezionati: %1").arg(n);
}

void LiqProvv::Seleziona(MemTable& t, const QList<qint64>& id) {
  for (bool r = t.First(); r; r = t.Next()) {
    const QString v = id.contains(t.Value("ID").toLongLong()) ? "S" : "N";
    // Rows already in the wanted state are skipped, which spares a post and its BeforePost work.
    if (t.Value("SELEZIONATO").toString() == v) continue;
    t.Edit();
    t.SetValue("SELEZIONATO", v);
    t.Post();
  }
  t.First();
}

// Copies the keys out before anything changes, because the commands move or edit the same rows
// while they go through this list. An empty result has already been reported to the user, so
// callers just stop.
QList<LiqProvv::Gruppo> LiqProvv::Selezionati(MemTable& t, QString* errore) {
  QList<Gruppo> g;
  QSqlQuery q(t.Connessione());
  if (q.exec(QStringLiteral("Select ID, PROGRESSIVO, AGE, PROVV from DATASET where SELEZIONATO='S' "
                            "order by ID")))
    while (q.next())
      g << Gruppo{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                  q.value(3).toDouble()};
  if (g.isEmpty()) {
    dm_.interazione().Messaggio(QString::fromUtf8(NessunaRiga), TMInformazione, QStringLiteral("Ok"));
    if (errore) *errore = QString::fromUtf8(NessunaRiga);
  }
  return g;
}

// The placeholders of assegnazioni come first in the statement, so valori must match them in
// number and order; the group's five keys follow. A refused update returns before conferma.
bool LiqProvv::ScriviRighe(const QList<Gruppo>& gruppi, const QString& assegnazioni,
                           const QVariantList& valori, QString* errore) {
  TransazioneFb tr(dm_.Connessione);
  if (!tr.aperta()) {
    if (errore) *errore = tr.errore();
    return false;
  }
  for (const Gruppo& g : gruppi) {
    QVariantList v = valori;
    v << g.documento << g.age << g.age << g.provv << g.provv;
    QString e;
    if (!EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update DOCD set ") + assegnazioni + CondizioneGruppo(), v,
                           &e)) {
      if (errore)
        *errore = QStringLiteral("Operazione non eseguita: documento %1 rifiutato.\r%2")
                      .arg(g.documento)
                      .arg(e);
      return false;
    }
  }
  return tr.conferma(errore);
}

// Reads the whole row before appending to the other table. ID is cleared so that the target's
// BeforePost numbers it from its own counter, since the two tables count separately and could
// clash. The new values are set last to override the copied ones, and the source row is deleted
// once its copy is posted.
void LiqProvv::Sposta(MemTable& da, MemTable& a, qint64 id,
                      const QList<QPair<QString, QVariant>>& valori) {
  if (!da.Locate(QStringLiteral("ID"), id)) return;
  QVector<QVariant> riga;
  for (int c = 0; c < da.FieldCount(); ++c) riga << da.Value(c);
  a.Append();
  for (int c = 0; c < da.FieldCount(); ++c) a.SetValue(da.Field(c).Nome, riga.at(c));
  a.SetValue("ID", QVariant());
  a.SetValue("SELEZIONATO", "N");
  for (const auto& [campo, v] : valori) a.SetValue(campo, v);
  a.Post();
  da.Delete();
}

bool LiqProvv::AssegnaAgente(qint64 agente, QString* errore) {
  if (!idAgenti.contains(agente)) {
    if (errore) *errore = QStringLiteral("Agente %1 inesistente.").arg(agente);
    return false;
  }
  const QList<Gruppo> g = Selezionati(T_NA, errore);
  // The database goes first: if it refuses, the grids stay as they were.
  if (g.isEmpty() || !ScriviRighe(g, QStringLiteral("AGE=?"), {agente}, errore)) return false;
  for (const Gruppo& x : g)
    Sposta(T_NA, T_A, x.id, {{"AGE", agente}, {"RAGSOCAGENTE", NomeAgente(agente)}});
  return true;
}

bool LiqProvv::AssegnaProvvigione(double provv, QString* errore) {
  const QList<Gruppo> g = Selezionati(T_NA, errore);
  if (g.isEmpty() || !ScriviRighe(g, QStringLiteral("PROVV=?"), {provv}, errore)) return false;
  for (const Gruppo& x : g) Sposta(T_NA, T_A, x.id, {{"PROVV", provv}});
  return true;
}

bool LiqProvv::RiassegnaAgente(qint64 agente, QString* errore) {
  if (agente != 0 && !idAgenti.contains(agente)) {
    if (errore) *errore = QStringLiteral("Agente %1 inesistente.").arg(agente);
    return false;
  }
  const QList<Gruppo> g = Selezionati(T_A, errore);
  if (g.isEmpty()) return false;
  if (agente == 0) {
    // Here the commission amount of the rows is cleared too, as without agent and percentage
    // nothing is due.
    if (!ScriviRighe(g, QStringLiteral("AGE=0, PROVV=0, IMPORTOPROVV=0"), {}, errore)) return false;
    for (const Gruppo& x : g)
      Sposta(T_A, T_NA, x.id,
             {{"AGE", 0}, {"RAGSOCAGENTE", QString()}, {"PROVV", 0}, {"TOTPROVVRIGA", 0}});
    return true;
  }
  if (!ScriviRighe(g, QStringLiteral("AGE=?"), {agente}, errore)) return false;
  for (const Gruppo& x : g)
    if (T_A.Locate(QStringLiteral("ID"), x.id)) {
      T_A.Edit();
      T_A.SetValue("AGE", agente);
      // Set explicitly because BeforePost fills the name only when it is empty and would keep the
      // previous agent's.
      T_A.SetValue("RAGSOCAGENTE", NomeAgente(agente));
      T_A.Post();
    }
  return true;
}

bool LiqProvv::RiassegnaProvvigione(double provv, QString* errore) {
  // The groups carry the old percentage, which ScriviRighe needs to find their rows; the new one
  // reaches the grid only after the confirmation.
  const QList<Gruppo> g = Selezionati(T_A, errore);
  if (g.isEmpty() || !ScriviRighe(g, QStringLiteral("PROVV=?"), {provv}, errore)) return false;
  for (const Gruppo& x : g)
    if (T_A.Locate(QStringLiteral("ID"), x.id)) {
      T_A.Edit();
      T_A.SetValue("PROVV", provv);
      T_A.Post();
    }
  return true;
}

bool LiqProvv::ImpostaLiquidazione(const QString& etichetta, QString* errore) {
  // Cut to the 15 characters of the LIQUIDATA field. A blank label ends the command without a
  // message or an error text.
  const QString e = etichetta.trimmed().left(15);
  if (e.isEmpty()) return false;
  const QList<Gruppo> g = Selezionati(T_A, errore);
  if (g.isEmpty()) return false;
  TransazioneFb tr(dm_.Connessione);
  for (const Gruppo& x : g) {
    QString m;
    if (!EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update DOCT set LIQUIDATA=? where PROGRESSIVO=?"),
                           {e, x.documento}, &m)) {
      if (errore)
        *errore = QStringLiteral("Operazione non eseguita: documento %1 rifiutato.\r%2")
                      .arg(x.documento)
                      .arg(m);
      return false;
    }
  }
  if (!tr.conferma(errore)) return false;
  for (const Gruppo& x : g)
    if (T_A.Locate(QStringLiteral("ID"), x.id)) {
      // The post runs BeforePost, which brings the payment and assignment states into line with
      // the new label.
      T_A.Edit();
      T_A.SetValue("LIQUIDATA", e);
      T_A.Post();
    }
  return true;
}

void LiqProvv::FiltraSuperiore(qint64 documento) {
  FiltroAttivo_Su_NA = documento;
  // Zero or a negative number removes the filter. DoQuery resets it as well, so a reload shows the
  // groups of all the documents found.
  if (documento > 0) {
    T_NA.SetFilter(QStringLiteral("PROGRESSIVO=%1").arg(documento));
    T_NA.SetFiltered(true);
  } else {
    T_NA.SetFiltered(false);
  }
  T_NA.First();
}

}  // namespace orv
