/*
 * Keeps the part of a record cursor that does not depend on where the rows live: finding fields by
 * name, converting written values, running calculations, moving, locating and telling the views.
 * Rows are reached through RecordCount, CaricaRiga and ValoreRiga, which subclasses supply. A move
 * goes through ImpostaPosizione, which loads the row into buffer_ and then runs Calcola; Value and
 * SetValue work on that buffer. stato_ decides whether SetValue accepts a write and whether the
 * write fires a change event, so the order in which it is set matters throughout.
 */
#include "platform/dataset/DataSet.h"

#include "platform/FormatoItaliano.h"

#include <QDate>
#include <cmath>
#include <QDateTime>

namespace orv {

namespace {

// Equal for two names that compare equal without regard to case: each unit folded, and a unit
// that does not fold to ASCII counted only as one, so that the compare decides those.
size_t HashNome(QStringView nome) {
  size_t h = size_t(nome.size());
  for (QChar c : nome) {
    const char16_t u = c.unicode();
    const char16_t f = u < 128 ? (u >= 'A' && u <= 'Z' ? u + 32 : u) : c.toCaseFolded().unicode();
    // "CITTÀ" and "Città" get one hash: the first four letters fold to the same ASCII, and both
    // accented letters count as 128. Without the 128 the hash would depend on how each non-ASCII
    // unit folds, and names that compare equal could land under different keys.
    h = h * 31 + (f < 128 ? f : 128);
  }
  return h;
}

}  // namespace

void DataSet::CampiCambiati() {
  perNome_.clear();
  perNome_.reserve(campi_.size());
  for (int i = 0; i < campi_.size(); ++i) perNome_.insert(HashNome(campi_[i].Nome), i);
  campiIndicizzati_ = campi_.size();
}

// Adds one entry when the index covers every field but the last, so appending many fields does not
// rebuild it each time. On a new dataset campiIndicizzati_ is -1, not 0, so the first field takes
// the full rebuild.
void DataSet::CampoAggiunto() {
  if (campiIndicizzati_ != campi_.size() - 1) return CampiCambiati();
  perNome_.insert(HashNome(campi_.back().Nome), int(campi_.size() - 1));
  campiIndicizzati_ = campi_.size();
}

// The hash only narrows the candidates; the names are then compared in full. The index is rebuilt
// here when the number of fields differs from the number indexed, so a change that keeps the
// count, such as a rename, goes unnoticed unless CampiCambiati is called.
int DataSet::FindField(const QString& nome) const {
  if (campiIndicizzati_ != campi_.size()) const_cast<DataSet*>(this)->CampiCambiati();
  // The first of equal names, as a search from the first field finds it.
  int trovato = -1;
  const auto [da, a] = perNome_.equal_range(HashNome(nome));
  for (auto it = da; it != a; ++it)
    if ((trovato < 0 || *it < trovato) &&
        (campi_[*it].Nome == nome || campi_[*it].Nome.compare(nome, Qt::CaseInsensitive) == 0))
      trovato = *it;
  return trovato;
}

QVariant DataSet::Value(int indice) const {
  if (indice < 0 || indice >= buffer_.size()) return {};
  // A record being edited shows its calculated fields for the values it holds now, worked out
  // when one is read rather than at every write.
  if (calcoliScaduti_ && campi_[indice].Calcolato &&
      (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento))
    const_cast<DataSet*>(this)->Calcola();
  return buffer_[indice];
}

// The value is stored converted, and one that does not convert is stored as null while the answer
// is still true; Convertibile tells the two apart beforehand. Writes made in the Calcolo state
// neither mark the calculations stale nor fire change events, so OnCalcFields can fill its fields
// without setting itself off again.
bool DataSet::SetValue(int indice, const QVariant& valore) {
  if (indice < 0 || indice >= campi_.size()) return false;
  if (stato_ != StatoDataSet::Modifica && stato_ != StatoDataSet::Inserimento &&
      stato_ != StatoDataSet::Calcolo)
    return false;
  if (buffer_.size() != campi_.size()) buffer_.resize(campi_.size());
  buffer_[indice] = Converti(valore, campi_[indice].Tipo);
  // Set before the change event runs, so a handler that reads a calculated field already gets it
  // worked out from the new value.
  if (stato_ != StatoDataSet::Calcolo && !campi_[indice].Calcolato) calcoliScaduti_ = true;
  if (!cambioCampo_.isEmpty() && stato_ != StatoDataSet::Calcolo) {
    const auto trovato = cambioCampo_.constFind(campi_[indice].Nome.toUpper());
    if (trovato != cambioCampo_.cend() && *trovato) {
      // A copy: the handler may detach itself while it runs.
      const EventoCampo evento = *trovato;
      evento(*this, indice);
    }
  }
  return true;
}

void DataSet::SetOnChange(const QString& campo, EventoCampo evento) {
  if (evento)
    cambioCampo_.insert(campo.toUpper(), std::move(evento));
  else
    cambioCampo_.remove(campo.toUpper());
}

DataSet::EventoCampo DataSet::OnChange(const QString& campo) const {
  return cambioCampo_.value(campo.toUpper());
}

// Answers an invalid QVariant both for a null and for a value that cannot be read as the type, so
// a caller that must distinguish them has to test the input for null first, as Convertibile does.
QVariant DataSet::Converti(const QVariant& valore, TipoDato tipo) {
  if (valore.isNull() || !valore.isValid()) return {};
  bool ok = true;
  switch (tipo) {
    case TipoDato::Intero: {
      // A 64-bit value keeps its low 32 bits, as assigning it to a 32-bit field does.
      const qint64 v = valore.toLongLong(&ok);
      // A text with decimals is not a whole number to toLongLong, so it is read as a double and
      // cut toward zero: "12.7" gives 12.
      if (!ok) {
        const double d = valore.toDouble(&ok);
        return ok ? QVariant(static_cast<int>(static_cast<qint64>(d))) : QVariant();
      }
      // The unsigned steps drop the high bits: 4294967301, which is 2^32 + 5, becomes 5.
      return QVariant(static_cast<int>(static_cast<quint32>(static_cast<quint64>(v))));
    }
    case TipoDato::Intero64: {
      const qint64 v = valore.toLongLong(&ok);
      if (!ok) {
        const double d = valore.toDouble(&ok);
        return ok ? QVariant(static_cast<qint64>(d)) : QVariant();
      }
      return QVariant(v);
    }
    case TipoDato::Decimale:
    case TipoDato::Reale: {
      const double d = valore.toDouble(&ok);
      return ok ? QVariant(d) : QVariant();
    }
    case TipoDato::Testo:
    case TipoDato::Memo:
      return QVariant(valore.toString());
    case TipoDato::Data: {
      if (valore.metaType().id() == QMetaType::QDate) return valore;
      if (valore.metaType().id() == QMetaType::QDateTime) return QVariant(valore.toDateTime().date());
      const QString t = valore.toString();
      // Only the first ten characters count, so "2024-03-05 10:20:00" gives 2024-03-05.
      QDate d = QDate::fromString(t.left(10), Qt::ISODate);
      return d.isValid() ? QVariant(d) : QVariant();
    }
    case TipoDato::DataOra: {
      if (valore.metaType().id() == QMetaType::QDateTime) return valore;
      if (valore.metaType().id() == QMetaType::QDate)
        return QVariant(valore.toDate().startOfDay());
      QString t = valore.toString();
      if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
      QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
      if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
      // A text whose time cannot be read still keeps its date: "2024-03-05 xx" becomes the start
      // of that day.
      if (!d.isValid()) {
        const QDate g = QDate::fromString(valore.toString().left(10), Qt::ISODate);
        if (g.isValid()) d = g.startOfDay();
      }
      return d.isValid() ? QVariant(d) : QVariant();
    }
    case TipoDato::Ora: {
      if (valore.metaType().id() == QMetaType::QTime) return valore;
      const QTime t = QTime::fromString(valore.toString(), Qt::ISODateWithMs);
      return t.isValid() ? QVariant(t) : QVariant();
    }
    case TipoDato::Booleano:
      return QVariant(valore.toBool());
    case TipoDato::Blob:
      return QVariant(valore.toByteArray());
    case TipoDato::Altro:
      return valore;
  }
  return valore;
}

bool DataSet::Convertibile(const QVariant& valore, TipoDato tipo) {
  return valore.isNull() || !valore.isValid() || Converti(valore, tipo).isValid();
}

QVariant DataSet::DaTestoDigitato(const QString& testo, TipoDato tipo) {
  const QString t = testo.trimmed();
  switch (tipo) {
    case TipoDato::Data: {
      // A typed null is valid but null, which lets the caller tell an emptied field from a text
      // that could not be read, answered as an invalid QVariant.
      if (t.isEmpty()) return QVariant(QMetaType(QMetaType::QDate));
      const std::optional<QDate> d = leggiData(t);
      return d ? QVariant(*d) : QVariant();
    }
    case TipoDato::Intero:
    case TipoDato::Intero64: {
      if (t.isEmpty()) return QVariant(QMetaType(QMetaType::LongLong));
      const std::optional<double> n = leggiNumero(t);
      // "2,5" is refused because 2.5 differs from its truncation 2. The limit stays below 2^53,
      // about 9.007e15, up to which a double holds every whole number exactly, and so the cast
      // cannot overflow.
      if (!n || *n != std::trunc(*n) || std::abs(*n) > 9.0e15) return {};
      return QVariant(static_cast<qint64>(*n));
    }
    case TipoDato::Decimale:
    case TipoDato::Reale: {
      if (t.isEmpty()) return QVariant(QMetaType(QMetaType::Double));
      const std::optional<double> n = leggiNumero(t);
      return n ? QVariant(*n) : QVariant();
    }
    default:
      return testo;
  }
}

QString DataSet::ValoreNonValido(const QString& campo, const QString& valore) {
  return QStringLiteral("Valore non valido per il campo %1: %2").arg(campo, valore);
}

// The stale flag is cleared first, so a dataset without a handler or calculated fields does not
// come back here at every read. The handler runs in the Calcolo state, which lets its SetValue
// calls through, and the earlier state is put back afterwards.
void DataSet::Calcola() {
  calcoliScaduti_ = false;
  if (!OnCalcFields) return;
  bool haCalcolati = false;
  for (const auto& c : campi_) haCalcolati = haCalcolati || c.Calcolato;
  if (!haCalcolati) return;
  const StatoDataSet prima = stato_;
  stato_ = StatoDataSet::Calcolo;
  OnCalcFields(*this);
  stato_ = prima;
}

// Clamps the position into the rows and loads that record; calculations come last because they
// read the loaded buffer. With no rows the position is -1, the buffer holds one null per field and
// both end flags are true. With rows the flags are left to the caller.
void DataSet::ImpostaPosizione(int posizione) {
  const int n = RecordCount();
  if (n == 0) {
    posizione_ = -1;
    buffer_.fill(QVariant(), campi_.size());
    eof_ = bof_ = true;
    return;
  }
  posizione_ = qBound(0, posizione, n - 1);
  CaricaRiga(posizione_);
  Calcola();
}

void DataSet::ConcludiApertura() {
  // Set before the first row is loaded, because Calcola saves the current state and restores it.
  stato_ = StatoDataSet::Consultazione;
  ImpostaPosizione(0);
  bof_ = true;
  eof_ = RecordCount() == 0;
  NotificaRighe();
  if (AfterOpen) AfterOpen(*this);
}

bool DataSet::First() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  ImpostaPosizione(0);
  bof_ = true;
  eof_ = RecordCount() == 0;
  Scrolla();
  return !eof_;
}

bool DataSet::Last() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  ImpostaPosizione(RecordCount() - 1);
  eof_ = true;
  bof_ = RecordCount() == 0;
  Scrolla();
  return RecordCount() > 0;
}

bool DataSet::Next() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  bof_ = false;
  // Eof becomes true only on a step past the last row, and the cursor stays there. With three
  // rows, Next from position 2 finds 3 >= 3 and answers false, so a loop from First until Eof
  // visits row 2 as well.
  if (posizione_ + 1 >= RecordCount()) {
    eof_ = true;
    return false;
  }
  ImpostaPosizione(posizione_ + 1);
  eof_ = false;
  Scrolla();
  return true;
}

bool DataSet::Prior() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  eof_ = false;
  if (posizione_ <= 0) {
    bof_ = true;
    return false;
  }
  ImpostaPosizione(posizione_ - 1);
  bof_ = false;
  Scrolla();
  return true;
}

// Unlike ImpostaPosizione, refuses a position outside the rows instead of clamping it. Both end
// flags are cleared, even on the first or last row.
bool DataSet::MoveTo(int posizione) {
  if (!Active() || posizione < 0 || posizione >= RecordCount()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  ImpostaPosizione(posizione);
  eof_ = bof_ = false;
  Scrolla();
  return true;
}

bool DataSet::Locate(const QString& campi, const QVariant& valori) {
  if (!Active()) return false;
  const QStringList nomi = campi.split(';', Qt::SkipEmptyParts);
  QVariantList attesi = valori.metaType().id() == QMetaType::QVariantList ? valori.toList()
                                                                           : QVariantList{valori};
  if (nomi.isEmpty() || nomi.size() != attesi.size()) return false;
  QVector<int> indici;
  for (const auto& n : nomi) {
    const int i = FindField(n.trimmed());
    if (i < 0) return false;
    indici << i;
    // The expected value takes the field's type once, before the scan, so that a text "12" can
    // match an integer 12.
    attesi[indici.size() - 1] = Converti(attesi[indici.size() - 1], campi_[i].Tipo);
  }
  for (int r = 0; r < RecordCount(); ++r) {
    bool uguale = true;
    for (int k = 0; k < indici.size() && uguale; ++k) {
      uguale = ValoreRiga(r, indici[k]) == attesi[k];
    }
    if (uguale) return MoveTo(r);
  }
  return false;
}

// These setters only store the setting; no row is read again and no view is told here.
void DataSet::SetFilter(const QString& condizione) { filtro_ = condizione; }
void DataSet::SetFiltered(bool attivo) { filtrato_ = attivo; }
void DataSet::SetIndexFieldNames(const QString& campi) { indice_ = campi; }

void DataSet::DisableControls() { ++controlliSpenti_; }

// Calls nest: after two DisableControls the first EnableControls only lowers the count to 1. When
// it reaches 0, all the changes noted by NotificaRighe meanwhile go out as a single signal; a
// surplus call does nothing.
void DataSet::EnableControls() {
  if (controlliSpenti_ == 0) return;
  if (--controlliSpenti_ == 0 && righeSporche_) {
    righeSporche_ = false;
    emit righeCambiate();
  }
}

void DataSet::NotificaRighe() {
  if (controlliSpenti_ > 0) {
    righeSporche_ = true;
    return;
  }
  emit righeCambiate();
}

void DataSet::Scrolla() {
  if (AfterScroll) AfterScroll(*this);
}

}  // namespace orv
