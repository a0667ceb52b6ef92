/*
 * Keeps the markup schemes of one scope, general, customer or job, in a memory table filled from
 * RICARICHI by InitFrame. An edit runs through Inserisci or Modifica, then ImpostaCampi, then
 * Salva, whose Post fires BeforePost, and that handler writes the row to the database. The table's
 * Tag separates the two uses: while it is not 0, as during loading, neither the defaults nor the
 * write take place. Ricalcola reads the current scheme back from the table, picks the items it
 * covers and prices them one by one.
 */
#include "masterdata/prices/SchemiRicarichi.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "platform/Interazione.h"
#include "core/datamodule/ServiziDM.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

const char kDomandaCancella[] =
    "Procedo con la cancellazione della condizione particolare selezionata?";

// Scheme columns and the item columns they select on.
const char* const kClassificazione[][2] = {{"FAMIGLIA", "FAMART"},   {"CATEGORIA", "CATART"},
                                           {"FAMSCO", "FAMSCO"},     {"FAMSTAT", "FAMSTAT"},
                                           {"GRUPPOMERC", "GRUPPOMERC"}};

// The list starts with "*", the choice that sets no limit, and gains the non-empty values of
// `campo`. A statement that can't be prepared or run leaves "*" alone and shows no message, so the
// caller still has a usable list. `valore` is bound only when valid, so a statement without a
// placeholder is called without it.
QStringList ConAsterisco(const QSqlDatabase& db, const QString& sql, const QString& campo,
                         const QVariant& valore = {}) {
  QStringList l{QStringLiteral("*")};
  QSqlQuery q(db);
  if (!q.prepare(sql)) return l;
  if (valore.isValid()) q.addBindValue(valore);
  if (!q.exec()) return l;
  while (q.next())
    if (!q.value(campo).toString().isEmpty()) l << q.value(campo).toString();
  return l;
}

}  // namespace

SchemiRicarichi::SchemiRicarichi(TDM_RK& dm) : dm_(dm), voci_(std::make_unique<MemTable>()) {
  MemTable& t = *voci_;
  for (const char* c : {"ID", "CLIENTE", "CANTIERE"}) t.AggiungiCampo(QLatin1String(c), TipoDato::Intero64);
  t.AggiungiCampo("FAMIGLIA", TipoDato::Testo, 15);
  t.AggiungiCampo("CATEGORIA", TipoDato::Testo, 15);
  t.AggiungiCampo("FAMSCO", TipoDato::Testo, 100);
  t.AggiungiCampo("FAMSTAT", TipoDato::Testo, 100);
  t.AggiungiCampo("GRUPPOMERC", TipoDato::Testo, 250);
  t.AggiungiCampo("PARTIDA", TipoDato::Testo, 1);
  for (int k = 1; k <= 8; ++k) t.AggiungiCampo(QStringLiteral("RIC%1").arg(k), TipoDato::Decimale, 15, 2);
  t.AggiungiCampo("IMPORTODA", TipoDato::Decimale, 15, 5);
  t.AggiungiCampo("IMPORTOA", TipoDato::Decimale, 15, 5);
  t.AggiungiCampo("CANEXCEED", TipoDato::Testo, 1);
  t.AggiungiCampo("RICMIN", TipoDato::Decimale, 15, 2);

  t.OnNewRecord = [this](DataSet& d) {
    // Rows copied by InitFrame arrive with Tag 1 and must keep their stored values, so they take
    // no defaults.
    if (d.Tag != 0) return;
    // ID 0 marks a scheme not yet written: BeforePost gives it a number and Ricalcola refuses it.
    d.SetValue("ID", 0);
    d.SetValue("CLIENTE", Cliente);
    d.SetValue("CANTIERE", Cantiere);
    // "*" in a classification column means no limit on it; Ricalcola adds no condition for such a
    // column.
    for (const auto& c : kClassificazione) d.SetValue(QLatin1String(c[0]), "*");
    d.SetValue("PARTIDA", "L");
    for (int k = 1; k <= 8; ++k) d.SetValue(QStringLiteral("RIC%1").arg(k), 0);
    d.SetValue("IMPORTODA", 0);
    d.SetValue("IMPORTOA", 10000000);
    d.SetValue("CANEXCEED", "S");
    d.SetValue("RICMIN", 0);
  };
  // Written before the post completes: a refused write leaves the scheme being edited.
  t.BeforePost = [this](DataSet& d) {
    // Rows being loaded come from RICARICHI already, so posting them must not write them back.
    if (d.Tag != 0) return true;
    const bool nuovo = d.Value("ID").toLongLong() == 0;
    if (nuovo) {
      const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_RICARICHI_ID"), dm_.Connessione);
      if (id <= 0) {
        dm_.interazione().Messaggio(QStringLiteral("Impossibile ottenere un nuovo identificativo."),
                                    TMErrore, QStringLiteral("Ok"));
        return false;
      }
      // The number has to be in the record before the write, which uses it both as a column and as
      // the key.
      d.SetValue("ID", id);
    }
    QString errore;
    if (!ScriviPerChiave(d, QStringLiteral("RICARICHI"), dm_.Connessione, {QStringLiteral("ID")},
                         {d.Value("ID")}, 0, &errore)) {
      // Back to 0, so that the next attempt still sees a new scheme and takes a number again
      // instead of treating it as one already stored.
      if (nuovo) d.SetValue("ID", 0);
      dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
      return false;
    }
    return true;
  };
}

bool SchemiRicarichi::InScrittura() const {
  return voci_->State() == StatoDataSet::Modifica || voci_->State() == StatoDataSet::Inserimento;
}

// Loads the schemes of one scope. A job goes before a customer: with cliente 12 and cantiere 40
// only the rows of job 40 are read, while a scheme inserted afterwards carries both numbers, since
// OnNewRecord takes them from the members set here. A failed read shows the error and the frame
// has no rows copied.
void SchemiRicarichi::InitFrame(qint64 cliente, qint64 cantiere, int listino) {
  Cliente = cliente;
  Cantiere = cantiere;
  Listino = listino;
  famiglie = ConAsterisco(dm_.Connessione, QStringLiteral("select distinct FAMART from ARTICOLI order by 1"),
                          QStringLiteral("FAMART"));
  famsco = ConAsterisco(dm_.Connessione, QStringLiteral("select distinct FAMSCO from ARTICOLI order by 1"),
                        QStringLiteral("FAMSCO"));
  MemTable& t = *voci_;
  const int tag = t.Tag;
  // Must be set before the first copied row, or each one would get the new-record defaults and be
  // written again by BeforePost.
  t.Tag = 1;
  t.Close();
  t.Open();
  QueryDataSet q(dm_.Connessione);
  if (cantiere > 0) {
    q.SetSQL(QStringLiteral("Select * from RICARICHI where CANTIERE = :P0 order by ID"));
    q.SetParametro("P0", cantiere);
  } else if (cliente > 0) {
    q.SetSQL(QStringLiteral("Select * from RICARICHI where CLIENTE = :P0 order by ID"));
    q.SetParametro("P0", cliente);
  } else {
    // General schemes have both numbers at 0; testing just one would mix in those of customers or
    // jobs.
    q.SetSQL(QStringLiteral("Select * from RICARICHI where CLIENTE=0 and CANTIERE=0 order by ID"));
  }
  if (q.Open()) {
    t.DisableControls();
    for (bool ok = q.First(); ok && !q.Eof(); ok = q.Next()) CopiaRecord(t, q, false, true, 0);
    t.EnableControls();
  } else {
    dm_.interazione().Messaggio(q.UltimoErrore(), TMErrore, QStringLiteral("Ok"));
  }
  // From here on a post is the user's and reaches the database.
  t.Tag = tag;
  t.First();
}

QStringList SchemiRicarichi::Categorie(const QString& famiglia) const {
  if (famiglia.isEmpty()) return {QStringLiteral("*")};
  return ConAsterisco(dm_.Connessione,
                      QStringLiteral("select distinct CATART from ARTICOLI where FAMART = ? order by 1"),
                      QStringLiteral("CATART"), famiglia.toUpper());
}

// The argument is a discount family, compared with FAMSCO, unlike the one of Categorie, which is
// compared with FAMART. It is put in upper case before the comparison; an empty one gives just "*"
// without a query.
QStringList SchemiRicarichi::FamiglieStatistiche(const QString& famiglia) const {
  if (famiglia.isEmpty()) return {QStringLiteral("*")};
  return ConAsterisco(dm_.Connessione,
                      QStringLiteral("select distinct FAMSTAT from ARTICOLI where FAMSCO = ? order by 1"),
                      QStringLiteral("FAMSTAT"), famiglia.toUpper());
}

bool SchemiRicarichi::Inserisci() {
  // A scheme still being edited is posted, and so written, first; if that is refused it stays open
  // and no new row is started.
  if (InScrittura() && !voci_->Post()) return false;
  return voci_->Append();
}

bool SchemiRicarichi::Modifica() {
  // An edit already open is kept as it is, so calling this twice loses nothing.
  if (InScrittura()) return true;
  return voci_->RecordCount() > 0 && voci_->Edit();
}

bool SchemiRicarichi::ImpostaCampi(const QVariantMap& campi) {
  if (!InScrittura()) return false;
  // The names are checked in a pass of their own, so an unknown one is found before the first
  // value is set. A value refused in the second pass leaves those set before it in the open edit,
  // which Annulla can drop.
  for (auto it = campi.begin(); it != campi.end(); ++it)
    if (voci_->FindField(it.key()) < 0) return false;
  for (auto it = campi.begin(); it != campi.end(); ++it)
    if (!voci_->SetValue(it.key(), it.value())) return false;
  return true;
}

bool SchemiRicarichi::Salva() { return InScrittura() && voci_->Post(); }

void SchemiRicarichi::Annulla() {
  if (InScrittura()) voci_->Cancel();
}

// The row leaves RICARICHI first and the table only after that succeeded, so a refused delete
// leaves both as they were. A scheme being edited must be saved or cancelled before.
bool SchemiRicarichi::Cancella() {
  MemTable& t = *voci_;
  if (InScrittura() || t.RecordCount() == 0) return false;
  if (dm_.interazione().Messaggio(QString::fromLatin1(kDomandaCancella), TMDomanda,
                                  QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  QString errore;
  if (!EseguiControllato(dm_.Connessione, QStringLiteral("Delete from RICARICHI where ID = ?"),
                         {t.Value("ID")}, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return t.Delete();
}

int SchemiRicarichi::Ricalcola(bool soloCorrente) {
  MemTable& t = *voci_;
  if (InScrittura() || t.RecordCount() == 0) return 0;
  // Read once: the loop below lets events run, and the current row could change meanwhile.
  const qint64 id = t.Value("ID").toLongLong();
  if (id == 0 || t.Value("CLIENTE").toLongLong() != 0 || t.Value("CANTIERE").toLongLong() != 0) return 0;
  // A price quantity of 0 counts as 1, as in pricing: a division by zero would stop the run.
  QString sql = QStringLiteral("select PROGRESSIVO from ARTICOLI");
  QVariantList valori;
  if (soloCorrente) {
    // The scheme's range is compared with the cost of one unit, both ends included: a cost of 250
    // with PRZQTA 100 counts as 2.5 and falls in a range from 0 to 10.
    sql += QStringLiteral(" where COSTONETTISSIMO / iif(coalesce(PRZQTA, 0) = 0, 1, PRZQTA) between ? and ?");
    valori << t.Value("IMPORTODA") << t.Value("IMPORTOA");
    for (const auto& c : kClassificazione) {
      const QString v = t.Value(QLatin1String(c[0])).toString();
      if (v.isEmpty() || v == QLatin1String("*")) continue;
      // Only column names from the fixed table enter the text; the values are bound. A scheme with
      // FAMIGLIA "X" and "*" elsewhere adds just " and FAMART = ?".
      sql += QStringLiteral(" and %1 = ?").arg(QLatin1String(c[1]));
      valori << v;
    }
  }
  QList<qint64> articoli;
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  bool letto = q.prepare(sql + QStringLiteral(" order by PROGRESSIVO"));
  // Bound by position, so `valori` must keep the order of the question marks: range start, range
  // end, then the classifications.
  for (const QVariant& v : valori) q.addBindValue(v);
  letto = letto && q.exec();
  if (!letto) {
    dm_.interazione().Messaggio(TestoErrore(q.lastError()), TMErrore, QStringLiteral("Ok"));
    return 0;
  }
  while (q.next()) articoli << q.value(0).toLongLong();
  // The ids are all in memory by now, so the select is closed before the items are written in
  // their own transactions.
  q.finish();
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Ricalcolo in corso..."), static_cast<int>(articoli.size()), true});
  int fatti = 0;
  for (qint64 a : articoli) {
    if (barra && barra->Annullato()) break;
    try {
      ArticoloInModifica voce(dm_.Connessione);
      // An item that doesn't load is passed over: the bar moves on but it isn't counted.
      if (voce.Carica(a)) {
        voce.Record().Edit();
        array8prezzi prezzi{};
        // The scheme's id is passed when only its items are run, and 0 when every item is.
        dm_.RiCalcolaPrezzo(voce.Record(), 0, 0, true, false, prezzi, soloCorrente ? id : 0, 0, 5);
        voce.Scrivi();  // each item in a transaction of its own
        ++fatti;
      }
    } catch (const ErroreDati& e) {
      dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
      // The run ends at the first data error; the items written before it stay written and are in
      // the count returned.
      break;
    }
    if (barra) barra->Avanza();
    if (fatti % 50 == 0) QCoreApplication::processEvents();
  }
  return fatti;
}

}  // namespace orv
