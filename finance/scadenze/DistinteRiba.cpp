/*
 * Keeps the RIBAT batches in a memory table whose events do the work: a user's insert gets its
 * defaults and a code, and a post writes the row to the database before the table accepts it.
 * Loading passes through the same events, so the table's Tag tells the two apart and must be back
 * to 0 when a load ends. One shared condition finds a batch's deadlines, for its total and for its
 * print. A deletion changes the database first and the memory table afterwards.
 */
#include "finance/scadenze/DistinteRiba.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {
namespace {

constexpr int TagCaricamento = 1;
constexpr int RighePerPagina = 9;

QString SenzaSpazi(const QVariant& v) { return v.toString().trimmed(); }

// A deadline belongs to a batch when its own PAGCONRIBA carries the code or when a PAGRISC row
// pointing at it does. The text expects SCADENZE under the alias S. Because membership is tested
// with "in", a deadline with several such PAGRISC rows still comes out once and its amount is
// summed once.
const QString& SelezioneDistinta() {
  static const QString s = QStringLiteral(
      "(S.PAGCONRIBA=:A) or (S.PROGRESSIVO in (Select distinct P.RIFSCADENZE from PAGRISC P "
      "where P.PAGCONRIBA=:A))");
  return s;
}

}  // namespace

// An empty code is reported as taken, so the post of a new batch without a code is refused like a
// duplicate.
bool EsisteRiba(const QSqlDatabase& db, const QString& x) {
  if (x.trimmed().isEmpty()) return true;
  QVariant v;
  // A failed read counts as existing: no code is handed out that might be taken.
  if (!PrimoValore(db, QStringLiteral("Select CODICEUNICO from RIBAT where CODICEUNICO=?"), {x}, &v))
    return true;
  return v.isValid() && !v.isNull();
}

QString NuovoCodiceRiba(const QSqlDatabase& db, const QDate& giorno) {
  const QString base = giorno.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_');
  // For 5 March 2024 the first try is 20240305_001, then 20240305_002; three digits are a minimum,
  // so 999 is followed by 1000. The upper bound ends the loop even if every read fails, since
  // EsisteRiba then keeps answering true. PrimaDelPost checks the code again before writing.
  for (int n = 1;; ++n) {
    const QString c = base + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    if (!EsisteRiba(db, c) || n >= 99999) return c;
  }
}

// Trimming makes a blank value equal to the empty entry. The comparison is case-sensitive: "R" is
// a state, "20240305_001" names a batch.
bool CodiceDiDistinta(const QString& pagconriba) {
  static const QStringList nessuna = {"", "S", "N", "R", "B", "D"};
  return !nessuna.contains(pagconriba.trimmed());
}

DistinteRiba::DistinteRiba(TDM_RK& dm) : dm_(dm) {
  struct Def {
    const char* nome;
    TipoDato tipo;
    int dim;
  };
  static const Def campi[] = {
      {"PROGRESSIVO", TipoDato::Intero64, 0}, {"CODICEUNICO", TipoDato::Testo, 50},
      {"DATACREAZ", TipoDato::Data, 0},       {"DATAPRES", TipoDato::Data, 0},
      {"TIPORIBA", TipoDato::Testo, 3},       {"CCINTERESSATO", TipoDato::Testo, 27},
      {"SPESE", TipoDato::Reale, 0},          {"INSOLUTA", TipoDato::Testo, 1},
      {"CCINCASSO", TipoDato::Testo, 27},     {"TOTALEIMPORTI", TipoDato::Reale, 0},
  };
  for (const Def& d : campi) TRiba.AggiungiCampo(QString::fromLatin1(d.nome), d.tipo, d.dim);
  TRiba.Open();
  const int larghezzeT[] = {10, 30, 30, 20, 20, 4, 12, 12, 12, 15, 15, 15, 15};
  for (int i = 0; i < 13; ++i)
    TStampaT.AggiungiCampo(QStringLiteral("C%1").arg(i), TipoDato::Testo, larghezzeT[i]);
  TStampaT.Open();
  for (int i = 0; i < 20; ++i)
    TStampaD.AggiungiCampo(QStringLiteral("C%1").arg(i), i >= 18 ? TipoDato::Memo : TipoDato::Testo,
                           i == 17 ? 15 : 80);
  TStampaD.Open();

  // PROGRESSIVO 0 marks the row as new until PrimaDelPost gives it a generated id. The day is read
  // from oggi at each insert, so a value set after construction counts.
  TRiba.AfterInsert = [this](DataSet& t) {
    if (t.Tag == TagCaricamento) return;
    t.SetValue("PROGRESSIVO", 0);
    t.SetValue("DATACREAZ", oggi);
    t.SetValue("CODICEUNICO", NuovoCodiceRiba(dm_.Connessione, oggi));
    t.SetValue("INSOLUTA", "N");
  };
  TRiba.BeforePost = [this](DataSet& t) { return PrimaDelPost(t); };
}

// The sum of no rows is NULL and becomes 0, the same result as a failed read, so 0 does not prove
// that the batch is empty.
double DistinteRiba::Totale(const QString& codice) const {
  QVariant v;
  if (!PrimoValore(dm_.Connessione,
                   QStringLiteral("Select SUM(S.IMPORTO) from SCADENZE S where ") + SelezioneDistinta(),
                   ValoriSql::PerNome({{QStringLiteral(":A"), codice}}), &v))
    return 0;
  return v.toDouble();
}

bool DistinteRiba::PrimaDelPost(DataSet& t) {
  const QString codice = SenzaSpazi(t.Value("CODICEUNICO"));
  // Computed before the Tag check because loaded rows need their total too: RIBAT does not store
  // it. Each row loaded therefore costs one more query.
  t.SetValue("TOTALEIMPORTI", Totale(codice));
  const QString ins = SenzaSpazi(t.Value("INSOLUTA"));
  if (ins != QLatin1String("S") && ins != QLatin1String("N")) t.SetValue("INSOLUTA", "N");
  if (t.Tag == TagCaricamento) return true;
  scritto_ = false;
  errore_.clear();
  // Only a new row has its code checked: a stored batch would find its own code in RIBAT and be
  // refused.
  const bool nuova = t.Value("PROGRESSIVO").toLongLong() <= 0;
  if (nuova && EsisteRiba(dm_.Connessione, codice)) {
    errore_ = QString::fromUtf8(MsgCodiceRibaNonValido);
    dm_.interazione().Messaggio(errore_, TMAvviso, QStringLiteral("Ok"));
    return false;
  }
  TransazioneFb tr(dm_.Connessione);
  if (nuova) {
    const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_RIBAT_ID"), dm_.Connessione);
    if (id <= 0) {
      errore_ = QStringLiteral("Nuovo identificativo della distinta non disponibile.");
      dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
      return false;
    }
    t.SetValue("PROGRESSIVO", id);
  }
  // The row reaches the database before the memory table keeps it: a refused write leaves the
  // batch in edit, as it was.
  QString errore;
  if (!ScriviPerChiave(t, QStringLiteral("RIBAT"), dm_.Connessione, {QStringLiteral("PROGRESSIVO")},
                       {t.Value("PROGRESSIVO")}, 0, &errore) ||
      !tr.conferma(&errore)) {
    // Back to 0 so that the next attempt still counts as new, checks the code again and takes
    // another id.
    if (nuova) t.SetValue("PROGRESSIVO", 0);
    errore_ = QStringLiteral("Impossibile salvare la distinta.\r") + errore;
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  scritto_ = true;
  return true;
}

// Reloads the list and returns to the user's place. The codes are noted first because emptying the
// table loses the position: if batch 002 was current and is gone, 003 is tried, then 001. The
// query opens before the table is emptied, so a failed read leaves the old list.
bool DistinteRiba::PreparaQueryRiba(QString* errore) {
  QString corrente, successiva, precedente;
  if (TRiba.RecordCount() > 0 && TRiba.RecNo() >= 0) {
    const int pos = TRiba.RecNo();
    const int c = TRiba.FindField(QStringLiteral("CODICEUNICO"));
    corrente = TRiba.Value(c).toString();
    if (pos + 1 < TRiba.RecordCount()) successiva = TRiba.ValoreRiga(pos + 1, c).toString();
    if (pos > 0) precedente = TRiba.ValoreRiga(pos - 1, c).toString();
  }
  QSqlQuery q(dm_.Connessione);
  if (!ApriControllato(q, QStringLiteral("Select * from RIBAT where DATACREAZ>=? order by DATACREAZ, CODICEUNICO"),
                       {DataDalRiba}, errore))
    return false;
  TRiba.Tag = TagCaricamento;
  TRiba.DisableControls();
  TRiba.EmptyTable();
  const QSqlRecord r = q.record();
  while (q.next()) {
    TRiba.Append();
    for (int i = 0; i < r.count(); ++i) {
      // RIBAT columns that TRiba does not have are skipped. Text is trimmed so that later searches
      // by code are not upset by padding blanks.
      const int f = TRiba.FindField(r.fieldName(i));
      if (f >= 0) TRiba.SetValue(f, q.value(i).typeId() == QMetaType::QString ? QVariant(SenzaSpazi(q.value(i))) : q.value(i));
    }
    TRiba.Post();
  }
  // Needed before the user can insert or post: with the loading Tag still on, a new batch would
  // get no code and would never be written.
  TRiba.Tag = 0;
  TRiba.EnableControls();
  // The chain stops at the first code found, and First runs only when none is. From 10000 rows up
  // no search is made.
  if (TRiba.RecordCount() < 10000 &&
      !(!corrente.isEmpty() && PosizionaSu(corrente)) &&
      !(!successiva.isEmpty() && PosizionaSu(successiva)) &&
      !(!precedente.isEmpty() && PosizionaSu(precedente)))
    TRiba.First();
  return true;
}

QStringList DistinteRiba::ContiPropri() const {
  QStringList l;
  QSqlQuery q(dm_.Connessione);
  if (ApriControllato(q, QStringLiteral("Select CODICE from BAPP where INTERNO='S' and ((CANCELLATO<>'S') "
                                        "or (CANCELLATO is null)) order by CODICE")))
    while (q.next()) l << SenzaSpazi(q.value(0));
  return l;
}

bool DistinteRiba::Nuova() {
  if (TRiba.State() == StatoDataSet::Modifica || TRiba.State() == StatoDataSet::Inserimento)
    return false;
  return TRiba.Append();
}

bool DistinteRiba::Salva() {
  // With nothing pending there is nothing to save, so the answer is true. Otherwise scritto_ is
  // cleared first, so that the outcome of an earlier post cannot pass for this one.
  if (TRiba.State() != StatoDataSet::Modifica && TRiba.State() != StatoDataSet::Inserimento)
    return true;
  scritto_ = false;
  return TRiba.Post() && scritto_;
}

bool DistinteRiba::PosizionaSu(const QString& codice) {
  return TRiba.Locate(QStringLiteral("CODICEUNICO"), codice);
}

QString DistinteRiba::Corrente() const {
  return TRiba.IsEmpty() ? QString() : SenzaSpazi(TRiba.Value("CODICEUNICO"));
}

bool DistinteRiba::Cancella(const std::function<void(const QString&)>& reimposta) {
  if (TRiba.IsEmpty() || TRiba.State() != StatoDataSet::Consultazione) return false;
  const QString codice = Corrente();
  Interazione& io = dm_.interazione();
  if (io.Messaggio(QStringLiteral("La distinta: \"") + codice +
                       QStringLiteral("\" verrà eliminata. \rL'operazione è irreversibile. \r"
                                      "Si è certi di voler procedere? "),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  if (io.Messaggio(QStringLiteral("Si desiderano reimpostare le eventuali scadenze associate con: \r"
                                  "Stato Ri.Ba. = \"R\"?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  QString errore;
  // Both statements are confirmed together; otherwise a failed delete could leave the deadlines
  // back at 'R' while their batch still exists.
  TransazioneFb tr(dm_.Connessione);
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update SCADENZE set PAGCONRIBA='R' where PAGCONRIBA=?"),
                         {codice}, &errore) ||
      !EseguiControllato(dm_.Connessione, QStringLiteral("Delete from RIBAT where CODICEUNICO=?"),
                         {codice}, &errore) ||
      !tr.conferma(&errore)) {
    io.Messaggio(QStringLiteral("Impossibile cancellare la distinta.\r") + errore, TMErrore,
                 QStringLiteral("Ok"));
    return false;
  }
  // Called only after the confirmation, so the caller's copy does not show a reset that the
  // database refused.
  if (reimposta) reimposta(codice);
  TRiba.Tag = TagCaricamento;
  TRiba.Delete();
  TRiba.Tag = 0;
  return true;
}

bool DistinteRiba::PreparaStampa(const QString& codice, QString* errore) {
  TStampaT.EmptyTable();
  TStampaD.EmptyTable();
  QSqlQuery r(dm_.Connessione);
  if (!ApriControllato(r, QStringLiteral("Select * from RIBAT where CODICEUNICO=?"), {codice}, errore))
    return false;
  if (!r.next()) {
    if (errore) *errore = QStringLiteral("La distinta \"%1\" non esiste.").arg(codice);
    return false;
  }
  QSqlQuery b(dm_.Connessione);
  if (!ApriControllato(b, QStringLiteral("Select * from BAPP where CODICE=? and INTERNO='S'"),
                       {SenzaSpazi(r.value("CCINTERESSATO"))}, errore))
    return false;
  const bool banca = b.next();
  const QSqlRecord rb = b.record();
  // When no internal account matches in BAPP, the bank's values come out empty and the print goes
  // on.
  auto bv = [&](const char* c) { return banca ? SenzaSpazi(b.value(rb.indexOf(QLatin1String(c)))) : QString(); };
  TStampaT.Append();
  TStampaT.SetValue("C1", "Spett.le");
  TStampaT.SetValue("C2", bv("BANCA"));
  TStampaT.SetValue("C3", bv("AGENZIA"));
  TStampaT.SetValue("C4", bv("CITTA"));
  TStampaT.SetValue("C5", bv("CAP") + QLatin1Char(' ') + bv("PROV"));
  TStampaT.SetValue("C8", codice);
  TStampaT.SetValue("C7", formatoData(r.value("DATAPRES").toDate()));
  const QString tipo = SenzaSpazi(r.value("TIPORIBA"));
  TStampaT.SetValue(tipo.compare(QLatin1String("ANT"), Qt::CaseInsensitive) == 0 ? "C9" : "C10", "X");

  QSqlQuery d(dm_.Connessione);
  if (!ApriControllato(d,
                       QStringLiteral("Select S.*, B.ABI, B.CAB, B.BANCA, B.AGENZIA from SCADENZE S left "
                                      "join BAPP B on (S.BANCA_CLI=B.CODICE) where ") +
                           SelezioneDistinta() + QStringLiteral(" order by S.DATA, S.PROGRESSIVO"),
                       ValoriSql::PerNome({{QStringLiteral(":A"), codice}}), errore))
    return false;
  double totale = 0;
  int righe = 0;
  // Columns by index: the driver reads the catalogue at every lookup by name.
  const QSqlRecord rd = d.record();
  auto v = [&](const char* c) { return SenzaSpazi(d.value(rd.indexOf(QLatin1String(c)))); };
  while (d.next()) {
    const double importo = d.value(rd.indexOf(QLatin1String("IMPORTO"))).toDouble();
    totale += importo;
    TStampaD.Append();
    TStampaD.SetValue("C1", QStringLiteral("E ") + formatoNumero(importo, 2));
    TStampaD.SetValue("C2", formatoData(d.value(rd.indexOf(QLatin1String("DATA"))).toDate()));
    TStampaD.SetValue("C3", v("PIVA") + QLatin1Char(' ') + v("CFISC"));
    TStampaD.SetValue("C4", v("RAGSOC"));
    TStampaD.SetValue("C8", v("INDIRIZZO"));
    TStampaD.SetValue("C5", v("CAPCITTAPROV"));
    TStampaD.SetValue("C7", QStringList{v("ABI"), v("CAB"), v("BANCA"), v("AGENZIA")}.join(QLatin1Char(' ')));
    TStampaD.SetValue("C9", v("DESC1"));
    TStampaD.Post();
    ++righe;
  }
  // Blank rows complete the last page: 10 deadlines become 18 rows and C11 reads "di 2". With no
  // deadlines nothing is added and C11 reads "di 0".
  while (righe % RighePerPagina != 0) {
    TStampaD.Append();
    TStampaD.Post();
    ++righe;
  }
  TStampaT.SetValue("C11", QStringLiteral("di ") + QString::number(righe / RighePerPagina));
  TStampaT.SetValue("C6", QStringLiteral("E ") + formatoNumero(totale, 2));
  TStampaT.Post();
  return true;
}

}  // namespace orv
