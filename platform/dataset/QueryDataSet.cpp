/*
 * Runs a statement and copies its rows into memory, so that moving and reading values work by
 * position in that copy, without the database. Open settles the columns first, from the shared
 * structures when those are still current, then fetches the rows in one forward pass. CaricaRiga
 * copies a row into the buffer, while ValoreRiga reads one and leaves the buffer alone. A
 * parameter set while the dataset is open takes effect at the next run, through Refresh or Close
 * and Open.
 */
#include "platform/dataset/QueryDataSet.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include "platform/CambiStruttura.h"
#include "platform/SorveglianzaConnessione.h"
#include "platform/dataset/StruttureLetture.h"
#include "platform/dataset/ValoriLetti.h"

namespace orv {

QueryDataSet::QueryDataSet(const QSqlDatabase& db, QObject* parent) : DataSet(parent), db_(db) {}

void QueryDataSet::SetParametro(const QString& nome, const QVariant& valore) {
  for (auto& p : parametri_) {
    if (p.first.compare(nome, Qt::CaseInsensitive) == 0) {
      p.second = valore;
      return;
    }
  }
  parametri_.push_back({nome, valore});
}

TipoDato QueryDataSet::TipoDaRecord(const QSqlField& campo) {
  switch (campo.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
      return TipoDato::Intero;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // Unsigned 32-bit values can exceed 2147483647, so they need the 64-bit type; UShort above
    // fits the plain integer.
    case QMetaType::UInt:
      return TipoDato::Intero64;
    case QMetaType::Double:
    case QMetaType::Float:
      // NUMERIC and DECIMAL columns arrive as doubles with a set precision.
      return campo.precision() > 0 ? TipoDato::Decimale : TipoDato::Reale;
    case QMetaType::QString:
      return campo.length() > 32765 ? TipoDato::Memo : TipoDato::Testo;
    case QMetaType::QDate:
      return TipoDato::Data;
    case QMetaType::QDateTime:
      return TipoDato::DataOra;
    case QMetaType::QTime:
      return TipoDato::Ora;
    case QMetaType::Bool:
      return TipoDato::Booleano;
    case QMetaType::QByteArray:
      return TipoDato::Blob;
    default:
      return TipoDato::Altro;
  }
}

bool QueryDataSet::Open() {
  if (Active()) return true;
  if (BeforeOpen && !BeforeOpen(*this)) return false;
  errore_.clear();
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  bool ok = false;
  if (parametri_.isEmpty()) {
    ok = q.exec(sql_);
  } else {
    ok = q.prepare(sql_);
    for (const auto& p : parametri_) {
      if (ok) q.bindValue(':' + p.first, p.second);
    }
    ok = ok && q.exec();
  }
  if (!ok) {
    errore_ = q.lastError().text();
    SegnalaErroreDb(q.driver());
    return false;
  }
  // Parameter values stay out of the key: they change the rows, not the columns. The line breaks
  // keep the three parts apart.
  const QString chiave =
      strutture_ ? db_.connectionName() + u'\n' + db_.databaseName() + u'\n' + sql_ : QString();
  const quint64 cambi = CambiStruttura(db_);
  const StruttureLetture::Struttura* nota = strutture_ ? strutture_->Trova(chiave) : nullptr;
  // Columns noted under another count of structure changes are ignored and read again below, and
  // Metti then replaces the old entry.
  if (nota && nota->cambi != cambi) nota = nullptr;
  StruttureLetture::Struttura letta;
  letta.cambi = cambi;
  if (!nota) {
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
      CampoDataSet c;
      c.Nome = rec.fieldName(i);
      c.Tipo = ColonnaBlobTesto(rec, i, db_) ? TipoDato::Memo : TipoDaRecord(rec.field(i));
      c.Dimensione = rec.field(i).length();
      c.Decimali = qMax(0, rec.field(i).precision());
      letta.campi.push_back(c);
    }
    letta.charFisse = ColonneCharFisse(rec, db_);
    // `letta` lives outside the block because `nota` points to it when no structures are shared.
    nota = strutture_ ? &strutture_->Metti(chiave, std::move(letta)) : &letta;
  }
  campi_ = nota->campi;
  CampiCambiati();
  righe_.clear();
  const int n = static_cast<int>(campi_.size());
  const QVector<bool> charFisse = nota->charFisse;
  QVector<bool> memo(n, false);
  for (int i = 0; i < n; ++i) memo[i] = campi_[i].Tipo == TipoDato::Memo;
  // The limit is tested before next(), so with MaxRows 2 the loop ends after two fetches and no
  // third row is asked for.
  while ((MaxRows <= 0 || righe_.size() < MaxRows) && q.next()) {
    QVector<QVariant> riga;
    riga.reserve(n);
    for (int i = 0; i < n; ++i) {
      const QVariant v = ValoreLetto(q, i, charFisse[i]);
      // Text BLOBs arrive as UTF-8 bytes: the memo field holds text.
      riga << (memo[i] && v.metaType().id() == QMetaType::QByteArray
                   ? QVariant(QString::fromUtf8(v.toByteArray()))
                   : v);
    }
    righe_.push_back(std::move(riga));
  }
  // next() returns false both at the end of the rows and on a failure, and only the error tells
  // them apart. Rows already read are dropped, so a partial result is not shown as a whole one.
  if (q.lastError().isValid()) {
    errore_ = q.lastError().text();
    righe_.clear();
    SegnalaErroreDb(q.driver());
    return false;
  }
  ConcludiApertura();
  return true;
}

void QueryDataSet::Close() {
  if (!Active()) return;
  stato_ = StatoDataSet::Inattivo;
  righe_.clear();
  posizione_ = -1;
  eof_ = bof_ = true;
  buffer_.fill(QVariant(), campi_.size());
  NotificaRighe();
}

void QueryDataSet::Refresh() {
  if (!Active()) return;
  // Close sets the position to -1, so it is saved first. It is a position, not a record: from
  // position 9, if only 5 rows come back, the cursor goes to position 4.
  const int prima = posizione_;
  Close();
  if (Open() && prima > 0) MoveTo(qMin(prima, RecordCount() - 1));
}

bool QueryDataSet::CaricaRiga(int posizione) {
  if (posizione < 0 || posizione >= righe_.size()) {
    // Outside the rows the buffer still gets one null per field, so its size keeps matching the
    // fields.
    buffer_.fill(QVariant(), campi_.size());
    return false;
  }
  buffer_ = righe_[posizione];
  return true;
}

QVariant QueryDataSet::ValoreRiga(int riga, int campo) const {
  if (riga < 0 || riga >= righe_.size()) return {};
  return righe_[riga].value(campo);
}

}  // namespace orv
