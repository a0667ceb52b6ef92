/*
 * Loads the first-note rows of a period from PN into the memory table TPN, adds cash balance rows
 * to them, and lets the user edit, lock, select, print and post them to accounting. Query must run
 * first: it opens TPN, and the other operations do nothing useful on a closed table. Ordinary
 * edits reach PN through TPN's row events, which read TPN.Tag to tell a user's edit (0) from a
 * fill or an in-memory change. Balance rows carry negative ids, so a positive PROGRESSIVO is what
 * marks a row stored in the database. Contabilizza sends one row to the accounting bridge kq_, and
 * segna records the resulting number in PN before copying it into TPN.
 */
#include "finance/primanota/BrogliaccioPN.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/DatePeriodi.h"
#include "core/util/Query.h"
#include "documents/services/ServiziRighe.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {
namespace {

// PN's columns in their order, as the query reads them.
const QStringList& colonnePN() {
  // DATA must stay second: Query takes the date for the registration lookup by position, as
  // q.value(1).
  static const QStringList c{"PROGRESSIVO", "DATA",      "OP1",          "OP2",       "OP3",
                             "IMPONIBILE",  "TOTIVA",    "ALTRIIMPORTI", "RITACC",    "CASSAE",
                             "CASSAU",      "PFC",       "TIPODOC",      "SUBTIPO",   "RIFDOC",
                             "NUMDOC",      "VALIDATO",  "CCINTERESSATO", "RIFCONTABILITA",
                             "RIFSOGG",     "RAGSOC"};
  return c;
}

// Trimmed so that padding blanks do not defeat the comparisons with codes such as "S" or "DE"; a
// null value reads as an empty string.
QString T(const DataSet& d, const char* campo) { return d.Value(QLatin1String(campo)).toString().trimmed(); }

// Tells a real registration number from the other contents of RIFCONTABILITA: "125" gives true and
// 125, while "", "0" and "FORZATA" give false. Callers must test the result and not only n, which
// also receives a negative number when one is parsed.
bool numeroRegistrazione(const QString& rif, qint64* n = nullptr) {
  bool ok = false;
  const qint64 v = rif.trimmed().toLongLong(&ok);
  if (n) *n = ok ? v : 0;
  return ok && v > 0;
}

}  // namespace

// Pairs each filter label with the TIPODOC codes it stands for; one label may cover several codes,
// as payments and collections do with PA, PAC and RAC. The codes of the balance rows (A0, Z1, Z2)
// are left out because those rows are not stored in PN.
const QList<BrogliaccioPN::VoceTipo>& BrogliaccioPN::VociTipo() {
  static const QList<VoceTipo> voci{{"DOCUMENTI EMESSI", {"DE"}},
                                    {"DOCUMENTI RICEVUTI", {"DR"}},
                                    {"RI.BA. PRESENTATE", {"RB"}},
                                    {"INCASSO RI.BA.", {"IN"}},
                                    {"PAGAMENTI E RISCOSSIONI", {"PA", "PAC", "RAC"}},
                                    {"INSOLUTI SU RIBA", {"IS"}},
                                    {"INSERIMENTI MANUALI", {"MA"}}};
  return voci;
}

// A blank state, which the balance rows have, falls through to -1.
int BrogliaccioPN::IconaStato(const QString& validato) {
  const QString v = validato.trimmed();
  if (v == QLatin1String("N")) return 137;
  if (v == QLatin1String("S")) return 51;
  if (v == QLatin1String("F")) return 207;
  if (v == QLatin1String("E")) return 27;
  return -1;
}

// Sets the filter to the whole current year but loads nothing; TPN stays closed until Query.
BrogliaccioPN::BrogliaccioPN(TDM_RK& dm) : dm_(dm), kq_(dm) {
  creaTabelle();
  eventi();
  Periodo = QStringLiteral("TUTTO L'ANNO");
  Anno = QString::number(QDate::currentDate().year());
}

// One loop gives TPN and DettaglioPN the same columns in the same order. A column without a branch
// of its own becomes a real number, so a new text or id column in colonnePN needs one here.
void BrogliaccioPN::creaTabelle() {
  for (const QString& c : colonnePN()) {
    TipoDato tipo = TipoDato::Reale;
    int dim = 0;
    if (c == "PROGRESSIVO" || c == "RIFDOC" || c == "NUMDOC" || c == "RIFSOGG") tipo = TipoDato::Intero64;
    else if (c == "DATA") tipo = TipoDato::Data;
    else if (c.startsWith("OP")) { tipo = TipoDato::Testo; dim = 250; }
    else if (c == "TIPODOC" || c == "SUBTIPO") { tipo = TipoDato::Testo; dim = 3; }
    else if (c == "VALIDATO") { tipo = TipoDato::Testo; dim = 1; }
    else if (c == "CCINTERESSATO") { tipo = TipoDato::Testo; dim = 27; }
    else if (c == "RIFCONTABILITA") { tipo = TipoDato::Testo; dim = 50; }
    else if (c == "RAGSOC") { tipo = TipoDato::Testo; dim = 100; }
    TPN.AggiungiCampo(c, tipo, dim);
    DettaglioPN.AggiungiCampo(c, tipo, c.startsWith("OP") ? 100 : dim);
  }
  // These two are not read from PN: Query works them out for each row, and colonnePN must not list
  // them.
  TPN.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  TPN.AggiungiCampo("MASTER_ID", TipoDato::Intero64);
  DettaglioPN.AggiungiCampo("DESCRIZIONE", TipoDato::Memo);
  TestataPN.AggiungiCampo("Periodo", TipoDato::Testo, 250);
  for (const char* c : {"TotCassaE", "TotCassaU", "SaldoCassaE", "SaldoCassaU"})
    TestataPN.AggiungiCampo(QString::fromLatin1(c), TipoDato::Reale);
  TPN.setObjectName("TPN");
  TestataPN.setObjectName("TestataPN");
  DettaglioPN.setObjectName("DettaglioPN");
}

// The handlers depend on TPN.Tag. With 0 a new row gets defaults and a posted row is written to
// PN; with TagRiempimento rows are checked but not written back; with TagSelezione posts and
// deletes pass straight through. Code that changes the tag has to set it back to 0, or later edits
// would stay in memory.
void BrogliaccioPN::eventi() {
  TPN.AfterInsert = [](DataSet& d) {
    if (d.Tag != 0) return;
    d.SetValue("PROGRESSIVO", 0);
    d.SetValue("DATA", QDate::currentDate());
    for (const char* c : {"OP1", "OP2", "OP3", "CCINTERESSATO", "RIFCONTABILITA", "RAGSOC", "SUBTIPO"})
      d.SetValue(QLatin1String(c), QString());
    for (const char* c : {"IMPONIBILE", "TOTIVA", "ALTRIIMPORTI", "RITACC", "CASSAE", "CASSAU", "PFC"})
      d.SetValue(QLatin1String(c), 0.0);
    d.SetValue("TIPODOC", QStringLiteral("MA"));
    for (const char* c : {"RIFDOC", "NUMDOC", "RIFSOGG", "MASTER_ID"}) d.SetValue(QLatin1String(c), 0);
    d.SetValue("VALIDATO", QStringLiteral("N"));
    d.SetValue("SELEZIONATO", QStringLiteral("N"));
  };
  TPN.BeforePost = [this](DataSet& d) {
    if (d.Tag == TagSelezione) return true;
    if (T(d, "SELEZIONATO") != QLatin1String("S")) d.SetValue("SELEZIONATO", QStringLiteral("N"));
    // A transferred row whose registration is no longer in the accounting database.
    if (dm_.ConnessioneLudrafin.isOpen() && T(d, "VALIDATO") != QLatin1String("N") &&
        numeroRegistrazione(T(d, "RIFCONTABILITA")) && d.Value("MASTER_ID").toLongLong() == 0)
      d.SetValue("VALIDATO", QStringLiteral("E"));
    // The id is drawn only at post, so a new row that is abandoned uses up no number. When the
    // generator gives none the post is refused, since a row without a key could not be written.
    if (d.Tag != TagRiempimento && d.Value("PROGRESSIVO").toLongLong() == 0) {
      const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_PN_ID"), dm_.Connessione);
      if (id <= 0) return false;
      d.SetValue("PROGRESSIVO", id);
    }
    return true;
  };
  TPN.AfterPost = [this](DataSet& d) {
    // Balance rows stop here because their ids are negative, and filled or mirrored rows because
    // their tag is not 0: both kinds must not be written to PN.
    if (d.Tag != 0 || d.Value("PROGRESSIVO").toLongLong() <= 0) return;
    QString errore;
    if (!ScriviPerChiave(d, QStringLiteral("PN"), dm_.Connessione, {QStringLiteral("PROGRESSIVO")},
                         {d.Value("PROGRESSIVO")}, 0, &errore))
      dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  };
  // The row is deleted from PN first; returning false on an error keeps it in TPN, so the table
  // does not lose a row the database still has. Rows with an id of zero or less exist only in
  // memory and need no statement.
  TPN.BeforeDelete = [this](DataSet& d) {
    if (d.Tag == TagSelezione) return true;
    const qint64 id = d.Value("PROGRESSIVO").toLongLong();
    if (id <= 0) return true;
    QString errore;
    if (!EseguiControllato(dm_.Connessione, QStringLiteral("Delete from PN where PROGRESSIVO=?"),
                           {id}, &errore)) {
      dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
      return false;
    }
    return true;
  };
  // Builds the printed description from the non-empty operation lines: OP1 "A", OP2 empty and OP3
  // "C" give "A", a carriage return and "C". OP1 is kept even when empty.
  DettaglioPN.BeforePost = [](DataSet& d) {
    QStringList righe{T(d, "OP1")};
    for (const char* c : {"OP2", "OP3"})
      if (!T(d, c).isEmpty()) righe << T(d, c);
    d.SetValue("DESCRIZIONE", righe.join(u'\r'));
    return true;
  };
}

// Worked out from Periodo and Anno at each call, so it follows the filter at once, while the
// loaded rows change only at the next Query.
QDate BrogliaccioPN::Dal() const {
  QDate dal, al;
  DatePeriodo(Periodo, Anno, dal, al);
  return dal;
}

QDate BrogliaccioPN::Al() const {
  QDate dal, al;
  DatePeriodo(Periodo, Anno, dal, al);
  return al;
}

// Rebuilds TPN and TestataPN from the current filter. There is no early return: after a failure
// the heading is still filled, the tag reset and the controls enabled again, and the result is
// false with the reason in errore. TPN then holds only the rows read before the failure.
bool BrogliaccioPN::Query(QString* errore) {
  QDate dal, al;
  DatePeriodo(Periodo, Anno, dal, al);
  QString sql = QStringLiteral("Select ") + colonnePN().join(", ") +
                QStringLiteral(" from PN where DATA>=? and DATA<=?");
  // The values must be added in the order of the question marks: the two dates, then one value for
  // each kind.
  QVariantList valori{dal, al};
  // The kinds as bound values: the filter's labels never reach the text.
  QStringList segni;
  for (const QString& t : Tipi) {
    segni << QStringLiteral("?");
    valori << t.left(3);
  }
  if (!segni.isEmpty()) sql += QStringLiteral(" and (TIPODOC in (") + segni.join(", ") + "))";
  if (SoloCassa) sql += QStringLiteral(" and ((CASSAE>0) or (CASSAU>0))");

  TPN.DisableControls();
  // Set before the first Append, so that the loaded rows get no defaults and are not written back
  // to PN.
  TPN.Tag = TagRiempimento;
  TPN.Close();
  TPN.SetIndexFieldNames(QString());
  TPN.Open();
  QSqlQuery q(dm_.Connessione);
  QString motivo;
  bool ok = ApriControllato(q, sql, ValoriSql(valori), &motivo);
  // The first journal line of each registration, read on the accounting connection with the
  // number and the date bound; nothing of its settings goes into a statement.
  QSqlQuery master(dm_.ConnessioneLudrafin.isOpen() ? dm_.ConnessioneLudrafin : QSqlDatabase());
  const bool conContabilita =
      dm_.ConnessioneLudrafin.isOpen() &&
      master.prepare(QStringLiteral("select first 1 MASTER_ID from REGISTRAZIONI where NREG=? and "
                                    "DATA=? order by NRIGA"));
  // The statement's columns once: the driver answers each record() and each value by name with
  // catalogue reads of every column, which on a month of rows cost more than the rows.
  const QSqlRecord r = q.record();
  QList<int> testi;
  for (const char* c : {"OP1", "OP2", "OP3", "TIPODOC", "SUBTIPO", "VALIDATO", "CCINTERESSATO",
                        "RIFCONTABILITA", "RAGSOC"})
    testi << r.indexOf(QLatin1String(c));
  while (ok && q.next()) {
    TPN.Append();
    // Copies the raw values first; the next loop overwrites the text columns with their trimmed
    // form.
    for (int i = 0; i < r.count(); ++i) TPN.SetValue(r.fieldName(i), q.value(i));
    for (const int i : testi) TPN.SetValue(r.fieldName(i), q.value(i).toString().trimmed());
    // Stays 0 when no registration is found, and BeforePost relies on that. A row with VALIDATO
    // "S" and RIFCONTABILITA "125" whose registration 125 is missing on that date shows as "E".
    // The change is only in memory, because the fill tag stops AfterPost.
    qint64 id = 0;
    qint64 nreg = 0;
    if (conContabilita && T(TPN, "RIFCONTABILITA") != QLatin1String("FORZATA") &&
        numeroRegistrazione(T(TPN, "RIFCONTABILITA"), &nreg)) {
      master.addBindValue(nreg);
      master.addBindValue(q.value(1).toDate());
      if (master.exec() && master.next()) id = master.value(0).toLongLong();
      // Releases the cursor so the prepared statement can run again for the next row.
      master.finish();
    }
    TPN.SetValue("MASTER_ID", id);
    TPN.SetValue("SELEZIONATO", QStringLiteral("N"));
    if (!TPN.Post()) {
      ok = false;
      motivo = TPN.UltimoErrore();
    }
  }
  if (conContabilita) dm_.ConnessioneLudrafin.commit();
  q.finish();
  TPN.Tag = 0;
  // Must come before aggiungiSaldi, which takes the dates of the first and last rows. The order by
  // DATA and then TIPODOC also places the balance rows: A0 comes before the document kinds on the
  // first date, Z1 and Z2 after them on the last.
  TPN.SetIndexFieldNames(QStringLiteral("DATA;TIPODOC;NUMDOC;RAGSOC"));

  TestataPN.Close();
  TestataPN.Open();
  TestataPN.Append();
  const QString anno = Anno.trimmed();
  TestataPN.SetValue("Periodo", Periodo.trimmed().isEmpty() ? QStringLiteral("Anno ") + anno
                                                            : Periodo.trimmed() + u' ' + anno);
  // Runs while the TestataPN row is still being inserted, because it sets the totals in it; the
  // Post below closes the row. With no rows loaded the four totals stay unset.
  if (ok && TPN.RecordCount() > 0) aggiungiSaldi();
  TestataPN.Post();
  TPN.First();
  TPN.EnableControls();
  if (!ok && errore) *errore = motivo;
  return ok;
}

// Adds the opening balance, the totals and the closing balance, in that order because each step
// uses the one before. With 500 in and 300 out before the first date, the opening row is 200 in.
// If the loaded rows bring 100 in and 250 out, the totals are 300 and 250, opening included, and
// the closing balance is 50 in.
void BrogliaccioPN::aggiungiSaldi() {
  TPN.First();
  // The opening balance starts from the first loaded row's date, not from the start of the period.
  const QDate primo = TPN.Value("DATA").toDate();
  TPN.Last();
  const QDate ultimo = TPN.Value("DATA").toDate();
  auto saldo = [this](qint64 id, const QDate& d, const QString& testo, const QString& tipo,
                      double e, double u, const QString& validato) {
    // The tag is 0 here, so the row events run. The non-zero id keeps BeforePost from drawing a
    // number, and its negative sign keeps AfterPost from writing the row to PN.
    TPN.Append();
    TPN.SetValue("PROGRESSIVO", id);
    TPN.SetValue("DATA", d);
    TPN.SetValue("OP1", testo + d.toString(QStringLiteral("dd/MM/yyyy")));
    for (const char* c : {"OP2", "OP3", "SUBTIPO", "CCINTERESSATO", "RIFCONTABILITA", "RAGSOC"})
      TPN.SetValue(QLatin1String(c), QString());
    for (const char* c : {"IMPONIBILE", "TOTIVA", "ALTRIIMPORTI", "RITACC", "PFC"})
      TPN.SetValue(QLatin1String(c), 0.0);
    TPN.SetValue("CASSAE", e);
    TPN.SetValue("CASSAU", u);
    TPN.SetValue("TIPODOC", tipo);
    for (const char* c : {"RIFDOC", "NUMDOC", "RIFSOGG", "MASTER_ID"}) TPN.SetValue(QLatin1String(c), 0);
    TPN.SetValue("VALIDATO", validato);
    TPN.Post();
  };
  // Leaves the difference on the larger side and zero on the other: 500 and 300 become 200 and 0.
  // A negative amount moves across as a positive one: -50 and 0 become 0 and 50.
  auto netta = [](double& e, double& u) {
    const double m = std::min(e, u);
    e -= m;
    u -= m;
  };
  double ce = 0, cu = 0;
  QVariant v;
  // Sums all of PN before that date, whatever kinds the filter selects. With no earlier rows the
  // sum is null and counts as 0.
  if (PrimoValore(dm_.Connessione,
                  QStringLiteral("Select SUM(CASSAE) from PN where DATA<?"), {primo}, &v))
    ce = v.toDouble();
  if (PrimoValore(dm_.Connessione,
                  QStringLiteral("Select SUM(CASSAU) from PN where DATA<?"), {primo}, &v))
    cu = v.toDouble();
  netta(ce, cu);
  saldo(IdSaldoIniziale, primo, QStringLiteral("SALDO CASSA AL "), QStringLiteral("A0"), ce, cu,
        QString());
  // Holds the column names going in and the sums coming out, in the same positions.
  QVariantList somme{QStringLiteral("CE"), QStringLiteral("CU")};
  EseguiSQLSuDataSet(TPN,
                     QStringLiteral("Select SUM(CASSAE) as CE, SUM(CASSAU) as CU from DATASET "
                                    "where DATA<=:P0"),
                     QVariantList{ultimo}, QVariantList{TipoParametro::Data}, somme, false);
  double te = somme.value(0).toDouble(), tu = somme.value(1).toDouble();
  saldo(IdTotali, ultimo, QStringLiteral("TOTALI DI CASSA AL "), QStringLiteral("Z1"), te, tu,
        QStringLiteral(" "));
  // Stored before netta, which changes te and tu in place.
  TestataPN.SetValue("TotCassaE", te);
  TestataPN.SetValue("TotCassaU", tu);
  netta(te, tu);
  saldo(IdSaldoFinale, ultimo, QStringLiteral("SALDO CASSA AL "), QStringLiteral("Z2"), te, tu,
        QStringLiteral(" "));
  TestataPN.SetValue("SaldoCassaE", te);
  TestataPN.SetValue("SaldoCassaU", tu);
}

// False on the balance rows and on a new row not yet posted, whose id is still 0.
bool BrogliaccioPN::rigaReale() const {
  return TPN.Active() && TPN.RecordCount() > 0 && TPN.Value("PROGRESSIVO").toLongLong() > 0;
}

// Only opens the new row; AfterInsert fills in the defaults, and the id and the write to PN come
// with the Post.
bool BrogliaccioPN::Nuova() {
  if (!TPN.Active()) return false;
  TPN.Tag = 0;
  if (!TPN.Append()) return false;
  return true;
}

bool BrogliaccioPN::Modifica() { return rigaReale() && TPN.Edit(); }

// Asks first when the row is locked or has an accounting reference; any answer but the first
// button keeps it. The PN row is removed by BeforeDelete.
bool BrogliaccioPN::Cancella() {
  if (!rigaReale()) return false;
  if ((T(TPN, "VALIDATO") != QLatin1String("N") || !T(TPN, "RIFCONTABILITA").isEmpty()) &&
      dm_.interazione().Messaggio(QStringLiteral("Scrittura bloccata o già contabilizzata.\rProcedere "
                                                 "comunque con la cancellazione?"),
                                  TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  return TPN.Delete();
}

// Toggles the lock and posts, which writes it to PN. Unlocking a posted row clears only its
// reference; the registration in accounting is not touched. "FORZATA" is not a number, so a row
// locked by hand is neither looked up in accounting nor marked "E".
bool BrogliaccioPN::BloccaSblocca() {
  if (!rigaReale() || !TPN.Edit()) return false;
  if (T(TPN, "VALIDATO") != QLatin1String("N")) {
    TPN.SetValue("VALIDATO", QStringLiteral("N"));
    TPN.SetValue("RIFCONTABILITA", QString());
    TPN.SetValue("MASTER_ID", 0);
  } else {
    TPN.SetValue("VALIDATO", QStringLiteral("S"));
    TPN.SetValue("RIFCONTABILITA", QStringLiteral("FORZATA"));
  }
  return TPN.Post();
}

bool BrogliaccioPN::Ricrea() {
  const QDate dal = Dal(), al = Al();
  // The limit is on the days between the two dates: 1 January to 30 April gives 119, or 120 in a
  // leap year, and passes, while a full year gives 364 or more and is refused.
  if (dal.daysTo(al) >= 127) {
    dm_.interazione().Messaggio(QStringLiteral("Hai selezionato un periodo troppo ampio."),
                                TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  // Remembered because Query empties the table and ends on its first row. A balance row can be
  // found again too, as its id is a constant.
  const qint64 corrente = TPN.Active() && TPN.RecordCount() > 0 ? TPN.Value("PROGRESSIVO").toLongLong() : 0;
  dm_.ImportaPN(dal, al, 0, QString(), 0);
  const bool ok = Query();
  if (corrente != 0) TPN.Locate(QStringLiteral("PROGRESSIVO"), corrente);
  return ok;
}

// A failed read returns an empty map, just as having no accounts does.
QHash<QString, int> BrogliaccioPN::ContiPropri() const {
  QHash<QString, int> conti;
  QSqlQuery q(dm_.Connessione);
  if (!ApriControllato(q, QStringLiteral("Select CODICE, CASSA from BAPP where INTERNO='S' and "
                                         "((CANCELLATO<>'S') or (CANCELLATO is null))")))
    return conti;
  while (q.next())
    conti.insert(q.value(0).toString().trimmed(),
                 q.value(1).toString().trimmed() == QLatin1String("S") ? 95 : 134);
  return conti;
}

// Prints every row of TPN, balances included, so a filter set in the grid would not show on paper;
// that is why it is refused.
bool BrogliaccioPN::Stampa(bool grigliaFiltrata) {
  if (grigliaFiltrata) {
    dm_.interazione().Messaggio(QStringLiteral("Impossibile stampare brogliaccio PN se sono impostati "
                                               "filtri a livello di griglia."),
                                TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  if (!TPN.Active() || TPN.RecordCount() == 0) return false;
  DettaglioPN.Close();
  DettaglioPN.Open();
  const DataSet::Bookmark segno = TPN.GetBookmark();
  for (bool ok = TPN.First(); ok && !TPN.Eof(); ok = TPN.Next()) {
    DettaglioPN.Append();
    // DESCRIZIONE falls in this loop too, but DettaglioPN's BeforePost rebuilds it whatever was
    // copied.
    for (int i = 0; i < DettaglioPN.FieldCount(); ++i) CopiaCampo(DettaglioPN, TPN, i);
    DettaglioPN.Post();
  }
  TPN.GotoBookmark(segno);
  dm_.FinestrinaDiStampa(&TestataPN, &DettaglioPN, QStringLiteral("Brogliaccio Prima Nota"),
                         QStringLiteral("StGiornalePN.rtm"), QStringLiteral("PN"),
                         QStringLiteral("rtm"));
  return true;
}

// With 0 toggles the current row, and ignores a balance row; other values are passed on to
// SelezionaRighe. The tag keeps the selection in memory, with no write to PN.
void BrogliaccioPN::Seleziona(int quale) {
  if (!TPN.Active() || TPN.RecordCount() == 0) return;
  TPN.Tag = TagSelezione;
  if (quale == 0) {
    if (rigaReale()) {
      const QString nuovo = T(TPN, "SELEZIONATO") == QLatin1String("S") ? "N" : "S";
      EseguiSQLSuDataSet(TPN,
                         QStringLiteral("Update DATASET set SELEZIONATO=:P0 where PROGRESSIVO=:P1"),
                         QVariantList{nuovo, TPN.Value("PROGRESSIVO")},
                         QVariantList{TipoParametro::Testo, TipoParametro::Intero}, false);
    }
  } else {
    ServiziRighe::SelezionaRighe(TPN, QString(), quale, nullptr, QStringLiteral("SELEZIONATO"),
                                 QStringLiteral("PROGRESSIVO"));
    // The balance rows are never selected.
    EseguiSQLSuDataSet(TPN, QStringLiteral("Update DATASET set SELEZIONATO='N' where PROGRESSIVO<0"),
                       1, 1, false);
  }
  TPN.Tag = 0;
}

// Editing and deleting need both a state other than "S" or "F" and an empty reference, so an "E"
// row that still has its number must be unlocked first.
BrogliaccioPN::StatoMenu BrogliaccioPN::Menu() const {
  StatoMenu m;
  const bool reale = rigaReale();
  const QString v = reale ? T(TPN, "VALIDATO") : QString();
  const QString rif = reale ? T(TPN, "RIFCONTABILITA") : QString();
  m.modifica = m.cancella = reale && v != QLatin1String("S") && v != QLatin1String("F") && rif.isEmpty();
  m.blocca = reale;
  m.stampa = TPN.Active() && TPN.RecordCount() > 0;
  m.apriScrittura = m.posizionati = reale && !rif.isEmpty();
  m.trasferimento = reale;
  return m;
}

// Posts the selected rows, or the current one when none is selected. Rows in state "S" or "F" are
// skipped even if selected; an "E" row can be posted again.
void BrogliaccioPN::TrasferimentoAutomatico() {
  if (!TPN.Active() || TPN.RecordCount() == 0) return;
  QVariantList conta{QStringLiteral("TOTSEL")};
  if (!EseguiSQLSuDataSet(TPN,
                          QStringLiteral("select count(PROGRESSIVO) as TOTSEL from DATASET where "
                                         "((PROGRESSIVO>0) and (SELEZIONATO='S'))"),
                          1, 1, conta, false))
    conta = {0};
  auto daTrasferire = [this] {
    const QString v = T(TPN, "VALIDATO");
    return v != QLatin1String("S") && v != QLatin1String("F");
  };
  if (conta.value(0).toInt() > 0) {
    dm_.AlIVA2Ludrafin();
    // Tells Contabilizza that the VAT rates have been sent, so a batch sends them once and not for
    // each row.
    aliquoteInviate_ = true;
    kq_.IniziaTrasferimento();
    const DataSet::Bookmark segno = TPN.GetBookmark();
    TPN.DisableControls();
    // The walk is steady because segna changes no field of the sort order (DATA, TIPODOC, NUMDOC,
    // RAGSOC), so a posted row keeps its place.
    for (bool ok = TPN.First(); ok && !TPN.Eof(); ok = TPN.Next())
      if (daTrasferire() && T(TPN, "SELEZIONATO") == QLatin1String("S") && rigaReale())
        Contabilizza(false);
    TPN.GotoBookmark(segno);
    TPN.EnableControls();
    aliquoteInviate_ = false;
    kq_.FineTrasferimento();
  } else if (rigaReale() && daTrasferire()) {
    Contabilizza(true);
  }
}

// Posts TPN's current row by its TIPODOC and returns the registration number, or zero or less when
// nothing was registered. With tutto false, as in a batch, kinds that would need a window are
// skipped.
int BrogliaccioPN::Contabilizza(bool tutto) {
  dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("ConfigurazioneConti"), QVariantList{}, nullptr);
  if (!aliquoteInviate_) dm_.AlIVA2Ludrafin();
  // Only the call that starts the transfer ends it; inside a batch it belongs to
  // TrasferimentoAutomatico.
  const bool proprio = !kq_.InTrasferimento();
  if (proprio) kq_.IniziaTrasferimento();
  // The posting's reads and the row's mark in one transaction of the main database, confirmed
  // once the mark is written.
  TransazioneFb transazione(dm_.Connessione);
  const QString tipo = T(TPN, "TIPODOC");
  const qint64 id = TPN.Value("PROGRESSIVO").toLongLong();
  int n = 0;
  bool tentata = true;
  QString xml;
  if (tipo == QLatin1String("DE") || tipo == QLatin1String("DR")) {
    n = kq_.RegistraDocumento_KQ(TPN);
    xml = kq_.UltimoXML();
  } else if (tipo == QLatin1String("RB")) {
    n = kq_.RegistraPresentazioneRIBA_KQ(TPN);
    xml = kq_.UltimoXML();
  } else if (tipo == QLatin1String("IS")) {
    n = kq_.RegistraPagamento_KQ(TPN);
    xml = kq_.UltimoXML();
    // The charges only after an unpaid posting that went through, and only when there are any.
    if (n > 0 && TPN.Value("ALTRIIMPORTI").toDouble() > 0) kq_.RegistraInsoluto_KQ(TPN, n);
  } else if (tipo == QLatin1String("IN")) {
    n = kq_.RegistraIncassoRiba_KQ(TPN);
    xml = kq_.UltimoXML();
  } else if (tipo == QLatin1String("PA")) {
    n = kq_.RegistraPagamento_KQ(TPN);
    xml = kq_.UltimoXML();
  } else if (tipo == QLatin1String("PAC") || tipo == QLatin1String("RAC")) {
    n = kq_.RegistraPagamentoAccorpato_KQ(TPN);
    xml = kq_.UltimoXML();
  } else if (!tutto) {
    tentata = false;  // a manual row goes only through the bridge's own windows, one at a time
  } else {
    const QDate data = TPN.Value("DATA").toDate();
    try {
      // 0 opens an empty registration, a VAT reason opens it with that reason, and another
      // positive one starts the wizard. A negative answer opens nothing and leaves the result at
      // 0.
      const int causale = kq_.ChiediCausale(false);
      QVariant r = 0;
      if (causale == 0)
        r = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("ViewRegistrazione"),
                                    QVariantList{0, data}, nullptr);
      else if (causale > 0 && kq_.IsCausaleIVA(QString::number(causale)))
        r = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("ViewRegistrazione"),
                                    QVariantList{0, data, causale}, nullptr);
      else if (causale > 0)
        r = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("WizardRegistrazione"),
                                    QVariantList{causale, data}, nullptr);
      n = r.toInt();
      if (n > 0) TDM_RK::InviaMessaggio_KQ(n, data);
    } catch (...) {
      // Caught here so that the transfer is still closed and DopoContabilizza still hears of the
      // failure.
      n = -1;
    }
  }
  if (n > 0) segna(n, transazione);
  if (proprio) kq_.FineTrasferimento();
  // Also called after a failure, with n at zero or less; a manual row skipped in a batch is not
  // reported.
  if (tentata && DopoContabilizza) DopoContabilizza(id, n, xml);
  return n;
}

// By now the registration exists in accounting, so a failure to mark the row cannot be passed
// over: it is logged and shown with both numbers, and TPN is left unmarked like the database.
void BrogliaccioPN::segna(int nreg, TransazioneFb& t) {
  const qint64 id = TPN.Value("PROGRESSIVO").toLongLong();
  const QString numero = QString::number(nreg);
  QString errore;
  bool scritto = false;
  scritto = t.aperta() &&
            EseguiControllato(dm_.Connessione,
                              QStringLiteral("Update PN set VALIDATO='S', RIFCONTABILITA=? where "
                                             "PROGRESSIVO=?"),
                              {numero, id}, &errore) &&
            t.conferma(&errore);
  // When the transaction never opened no statement ran, so the reason has to come from it.
  if (!t.aperta()) errore = t.errore();
  if (!scritto) {
    const QString testo = QStringLiteral("Registrazione contabile n. %1 eseguita, ma la riga di prima "
                                         "nota n. %2 non è stata segnata come contabilizzata:\r%3")
                              .arg(numero)
                              .arg(id)
                              .arg(errore);
    ScriviSuErrori(testo);
    dm_.interazione().Messaggio(testo, TMErrore, QStringLiteral("Ok"));
    return;
  }
  // Mirrored in the frame's table without running the row events again.
  TPN.Tag = TagSelezione;
  if (TPN.Edit()) {
    TPN.SetValue("VALIDATO", QStringLiteral("S"));
    TPN.SetValue("RIFCONTABILITA", numero);
    // Any non-zero value keeps BeforePost from turning the row to "E" at a later edit; the next
    // Query replaces it with the id read from the journal.
    TPN.SetValue("MASTER_ID", nreg);
    TPN.Post();
  }
  TPN.Tag = 0;
}

// Does nothing on a row without a registration number, "FORZATA" included. The number goes with
// the row's date, the same pair Query uses to find the registration.
void BrogliaccioPN::ApriScrittura() {
  qint64 n = 0;
  if (!rigaReale() || !numeroRegistrazione(T(TPN, "RIFCONTABILITA"), &n)) return;
  dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("ViewRegistrazione"),
                          QVariantList{n, TPN.Value("DATA").toDate()}, nullptr);
}

void BrogliaccioPN::Posizionati() {
  qint64 n = 0;
  if (!rigaReale() || !numeroRegistrazione(T(TPN, "RIFCONTABILITA"), &n)) return;
  TDM_RK::InviaMessaggio_KQ(n, TPN.Value("DATA").toDate());
}

}  // namespace orv
