/*
 * Loads the rows of a query into a memory table, lets them be edited there, and writes the
 * differences back on request. Carica copies the query's fields and rows, then SegnaScritte files
 * a snapshot of them in letti_ by key text. differenze compares the current rows with that
 * snapshot, and both Modificato and ApplicaModifiche rest on its result. The snapshot moves
 * forward only through SegnaScritte, which the caller runs once its writes are committed.
 */
#include "platform/dataset/DataSetInCache.h"

#include <QSet>

#include "platform/IstruzioniFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

QString testoChiave(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Values read back from memory compare equal when the stored value would not change.
bool uguali(const QVariant& a, const QVariant& b) {
  // Two nulls are equal whatever their types, while a null and a 0 differ, so clearing a field
  // counts as a change.
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a == b;
}

}  // namespace

DataSetInCache::DataSetInCache(QSqlDatabase db, QObject* parent)
    : MemTable(parent), db_(std::move(db)) {}

// A name already present, in whatever case, has its value replaced, so a parameter is never listed
// twice. The new value takes effect at the next Carica.
void DataSetInCache::SetParametro(const QString& nome, const QVariant& valore) {
  for (auto& p : parametri_) {
    if (p.first.compare(nome, Qt::CaseInsensitive) == 0) {
      p.second = valore;
      return;
    }
  }
  parametri_.push_back({nome, valore});
}

// Kept in a list of its own because Carica rebuilds the fields from the query each time and then
// adds these again. A field added after a Carica shows up only at the next one.
void DataSetInCache::AggiungiCampoCalcolato(const QString& nome, TipoDato tipo, int dimensione) {
  CampoDataSet c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Dimensione = dimensione;
  c.Calcolato = true;
  calcolati_ << c;
}

bool DataSetInCache::Carica() {
  Close();
  letti_.clear();
  QueryDataSet q(db_);
  q.SetSQL(sql_);
  for (const auto& p : parametri_) q.SetParametro(p.first, p.second);
  if (!q.Open()) {
    errore_ = q.UltimoErrore();
    return false;
  }
  PulisciCampi();
  for (const CampoDataSet& c : q.Fields())
    AggiungiCampo(c.Nome, c.Tipo, c.Dimensione, c.Decimali, false);
  // Calculated fields go after the query's columns, so that column c of the query is field c here
  // and the copied rows line up with the fields.
  for (const CampoDataSet& c : calcolati_)
    AggiungiCampo(c.Nome, c.Tipo, c.Dimensione, 0, true);
  const int nDati = q.FieldCount();
  QVector<QVector<QVariant>> righe;
  righe.reserve(q.RecordCount());
  for (int r = 0; r < q.RecordCount(); ++r) {
    QVector<QVariant> riga(nDati);
    for (int c = 0; c < nDati; ++c) riga[c] = q.ValoreRiga(r, c);
    righe << riga;
  }
  q.Close();
  // Rows go in without events: they are the database's, not new ones.
  if (!MemTable::Open() || !AggiungiRighe(righe)) return false;
  // The snapshot is read back from the memory table rather than taken from the query. Both sides
  // of a later comparison have then passed through the same storage, and a conversion made on the
  // way in does not look like an edit.
  SegnaScritte();
  First();
  errore_.clear();
  return true;
}

bool DataSetInCache::CaricaVuota() {
  if (FieldCount() == 0) {
    if (!Carica()) return false;
  } else {
    Close();
    if (!MemTable::Open()) return false;
  }
  if (RecordCount() > 0 && !EmptyTable()) return false;
  // Makes the snapshot empty too. Otherwise the rows just dropped would count as deleted, and
  // ApplicaModifiche would delete them from the database.
  SegnaScritte();
  First();
  errore_.clear();
  return true;
}

int DataSetInCache::indiceChiave() const { return FindField(Chiave); }

// Positions in this list are the column positions in the rows of righeCorrenti and in
// Diff::cambiate. They have to go through it to become field indexes, as Field(dati[c]) does.
QVector<int> DataSetInCache::campiDati() const {
  QVector<int> dati;
  for (int i = 0; i < FieldCount(); ++i)
    if (!Field(i).Calcolato) dati << i;
  return dati;
}

QVector<QVector<QVariant>> DataSetInCache::righeCorrenti() const {
  const QVector<int> dati = campiDati();
  QVector<QVector<QVariant>> righe;
  righe.reserve(RecordCount());
  for (int r = 0; r < RecordCount(); ++r) {
    QVector<QVariant> riga;
    riga.reserve(dati.size());
    for (int c : dati) riga << ValoreRiga(r, c);
    righe << riga;
  }
  return righe;
}

// Without a key among the data fields nothing is remembered. Keys must be unique: a second row
// with the same key text replaces the first in the snapshot.
void DataSetInCache::SegnaScritte() {
  letti_.clear();
  const int k = campiDati().indexOf(indiceChiave());
  if (k < 0) return;
  for (const auto& riga : righeCorrenti()) letti_.insert(testoChiave(riga[k]), riga);
}

// With keys 1, 2, 3 as read and 1, 2, 4 in memory, where 2 has an edited column, the result is 3
// deleted, 2 changed in that column and 4 new. A changed key is therefore a deletion of the old
// key plus a new row.
DataSetInCache::Diff DataSetInCache::differenze() const {
  Diff d;
  const QVector<int> dati = campiDati();
  const int k = dati.indexOf(indiceChiave());
  if (k < 0) return d;
  QSet<QString> presenti;
  const auto righe = righeCorrenti();
  for (int r = 0; r < righe.size(); ++r) {
    const QString chiave = testoChiave(righe[r][k]);
    presenti.insert(chiave);
    const auto letta = letti_.constFind(chiave);
    // A null key gives an empty text, and such a row is always new, for instance when a trigger is
    // to assign the key.
    if (chiave.isEmpty() || letta == letti_.cend()) {
      d.nuove << r;
      continue;
    }
    QVector<int> cambiati;
    for (int c = 0; c < dati.size(); ++c)
      if (!uguali(letta.value().value(c), righe[r][c])) cambiati << c;
    if (!cambiati.isEmpty()) d.cambiate << qMakePair(righe[r][k], cambiati);
  }
  for (auto it = letti_.cbegin(); it != letti_.cend(); ++it)
    if (!presenti.contains(it.key())) d.eliminate << it.value().value(k);
  return d;
}

bool DataSetInCache::Modificato() const {
  if (!Active()) return false;
  const Diff d = differenze();
  return !d.eliminate.isEmpty() || !d.cambiate.isEmpty() || !d.nuove.isEmpty();
}

bool DataSetInCache::ApplicaModifiche(QString* errore) {
  auto fallito = [&](const QString& testo) {
    if (errore) *errore = testo;
    errore_ = testo;
    return false;
  };
  if (!Active()) return true;
  // Posted first, so that the record still being edited takes part in the differences.
  if (State() == StatoDataSet::Modifica || State() == StatoDataSet::Inserimento) {
    if (!Post()) return fallito(UltimoErrore().isEmpty() ? QStringLiteral("Riga non registrabile.")
                                                         : UltimoErrore());
  }
  const QVector<int> dati = campiDati();
  const int k = dati.indexOf(indiceChiave());
  if (k < 0 || Tabella.isEmpty()) return fallito(QStringLiteral("Tabella o chiave non indicate."));
  // Names come from the table's own columns, never from the user: quoted as identifiers.
  auto nome = [](const QString& n) { return '"' + QString(n).replace('"', "\"\"") + '"'; };
  // Quoted names are case sensitive in Firebird, so Tabella must be spelled as the database stores
  // it, in capitals for a table created without quotes.
  const QString tabella = nome(Tabella);
  const QString chiave = nome(Field(dati[k]).Nome);
  const Diff d = differenze();
  const auto righe = righeCorrenti();
  QString testo;
  // Deletions go first, so that unique values held by removed rows are free again before the
  // updates and insertions need them.
  for (const QVariant& v : d.eliminate) {
    if (!EseguiControllato(db_, "DELETE FROM " + tabella + " WHERE " + chiave + " = ?", {v}, &testo))
      return fallito(testo);
  }
  for (const auto& [valoreChiave, cambiati] : d.cambiate) {
    QStringList assegna;
    QVariantList valori;
    int r = -1;
    // The row is always found, since differenze took this key from the same rows; r cannot stay
    // -1.
    for (int i = 0; i < righe.size(); ++i)
      if (testoChiave(righe[i][k]) == testoChiave(valoreChiave)) r = i;
    for (int c : cambiati) {
      assegna << nome(Field(dati[c]).Nome) + " = ?";
      valori << righe[r][c];
    }
    // Placeholders are bound by position, so the key goes last, for the WHERE that follows the
    // assignments.
    valori << valoreChiave;
    if (!EseguiControllato(db_, "UPDATE " + tabella + " SET " + assegna.join(", ") + " WHERE " +
                                    chiave + " = ?",
                           valori, &testo))
      return fallito(testo);
  }
  for (int r : d.nuove) {
    QStringList colonne, segni;
    QVariantList valori;
    for (int c = 0; c < dati.size(); ++c) {
      if (righe[r][c].isNull()) continue;  // the column's default and the triggers fill it
      colonne << nome(Field(dati[c]).Nome);
      segni << "?";
      valori << righe[r][c];
    }
    if (!EseguiControllato(db_, "INSERT INTO " + tabella + " (" + colonne.join(", ") +
                                    ") VALUES (" + segni.join(", ") + ")",
                           valori, &testo))
      return fallito(testo);
  }
  // letti_ is left alone, so after a rollback the same differences can be written again; without
  // SegnaScritte after a commit they would be written twice.
  errore_.clear();
  return true;
}

}  // namespace orv
