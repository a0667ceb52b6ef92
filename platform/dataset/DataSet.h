#pragma once
// The dataset family: one cursor interface (current record, fields by name, editing states,
// navigation, bookmarks, filter, index order, events), implemented by MemTable (rows in an
// in-memory SQLite table named DATASET) and QueryDataSet (rows of a Firebird query).
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace orv {

enum class StatoDataSet { Inattivo, Consultazione, Modifica, Inserimento, Calcolo };

enum class TipoDato {
  Intero,    // 32-bit integer
  Intero64,  // 64-bit integer
  Decimale,  // fixed-point decimal (NUMERIC/DECIMAL columns)
  Reale,     // floating point
  Testo,     // string up to Dimensione characters
  Memo,      // text blob
  Data,
  DataOra,
  Ora,
  Booleano,
  Blob,      // binary blob
  Altro
};

struct CampoDataSet {
  QString Nome;
  TipoDato Tipo = TipoDato::Testo;
  int Dimensione = 0;
  int Decimali = 0;
  // Calculated and lookup fields are not data fields: they are filled by OnCalcFields and never
  // stored nor copied.
  bool Calcolato = false;
};

class DataSet : public QObject {
  Q_OBJECT
 public:
  using Bookmark = qint64;
  static constexpr Bookmark BookmarkNullo = -1;
  // Handlers of the Before* events answer false to stop the operation (the state stays as it
  // was); the others are notifications.
  using EventoPrima = std::function<bool(DataSet&)>;
  using Evento = std::function<void(DataSet&)>;
  // Change event of one field: the dataset and the field's index.
  using EventoCampo = std::function<void(DataSet&, int campo)>;

  explicit DataSet(QObject* parent = nullptr) : QObject(parent) {}
  // Whether `valore` is null or converts to a field of type `tipo`: a text "abc" is no number,
  // "2024-13-45" no date (the field would silently take a null).
  static bool Convertibile(const QVariant& valore, TipoDato tipo);
  // What a user typed for a field of type `tipo`, read as the windows show values (numbers
  // "1.234,56", dates dd/mm/yyyy): an empty text is a null of the type, a text that is no value
  // of it an invalid QVariant ("abc" for a number, "32/13/2024", "2,5" for an integer).
  static QVariant DaTestoDigitato(const QString& testo, TipoDato tipo);
  // How a value that does not convert is refused, in the windows as in the tools.
  static QString ValoreNonValido(const QString& campo, const QString& valore);
  ~DataSet() override = default;

  // Opening and closing.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  bool Active() const { return stato_ != StatoDataSet::Inattivo; }
  StatoDataSet State() const { return stato_; }
  // Text of the last failure of this dataset (empty after a success).
  QString UltimoErrore() const { return errore_; }

  // Fields. FindField compares names without regard to case and answers -1 when missing.
  int FieldCount() const { return static_cast<int>(campi_.size()); }
  const CampoDataSet& Field(int indice) const { return campi_.at(indice); }
  const QVector<CampoDataSet>& Fields() const { return campi_; }
  int FindField(const QString& nome) const;
  bool HasField(const QString& nome) const { return FindField(nome) >= 0; }
  // Values of the current record (null when the field is missing or there is no record). In
  // edit or insert state a calculated field follows the values written so far.
  QVariant Value(int indice) const;
  QVariant Value(const QString& nome) const { return Value(FindField(nome)); }
  // Writes into the current record; only in edit, insert or calculation state (false otherwise
  // or when the field is missing). Values are converted to the field's type.
  bool SetValue(int indice, const QVariant& valore);
  bool SetValue(const QString& nome, const QVariant& valore) {
    return SetValue(FindField(nome), valore);
  }
  bool IsNull(const QString& nome) const { return Value(nome).isNull(); }

  // Editing. Each answers false on failure (a handler said no, a write failed).
  virtual bool Append() = 0;
  virtual bool Insert() = 0;
  virtual bool Edit() = 0;
  virtual bool Post() = 0;
  virtual void Cancel() = 0;
  virtual bool Delete() = 0;
  virtual bool Editabile() const = 0;

  // Navigation over the visible rows (filter and index order applied).
  virtual int RecordCount() const = 0;
  // Zero-based position of the current record, -1 when there is none.
  int RecNo() const { return posizione_; }
  bool First();
  bool Last();
  bool Next();
  bool Prior();
  bool MoveTo(int posizione);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return RecordCount() == 0; }
  // Moves to the first visible row whose fields (names separated by ';') equal the values (one
  // value, or a QVariantList with one per field); exact comparison.
  virtual bool Locate(const QString& campi, const QVariant& valori);
  virtual Bookmark GetBookmark() const = 0;
  virtual bool GotoBookmark(Bookmark segno) = 0;
  // Re-reads the rows (after local SQL changed them), staying on the same record when it still
  // exists.
  virtual void Refresh() = 0;

  // Filter: an SQL condition over the fields, applied while Filtered is true.
  virtual void SetFilter(const QString& condizione);
  QString Filter() const { return filtro_; }
  virtual void SetFiltered(bool attivo);
  bool Filtered() const { return filtrato_; }
  // Index order: field names separated by ';' (empty: the order of insertion).
  virtual void SetIndexFieldNames(const QString& campi);
  QString IndexFieldNames() const { return indice_; }

  // Controls: while disabled, the grids bound to the dataset are not told of each change.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return controlliSpenti_ > 0; }

  int Tag = 0;

  EventoPrima BeforeOpen;
  Evento AfterOpen;
  Evento OnNewRecord;
  EventoPrima BeforeInsert;
  Evento AfterInsert;
  EventoPrima BeforeEdit;
  Evento AfterEdit;
  EventoPrima BeforePost;
  Evento AfterPost;
  EventoPrima BeforeDelete;
  Evento AfterDelete;
  Evento AfterScroll;
  Evento OnCalcFields;

  // The field's change event: it runs after SetValue stored a value in edit or insert state,
  // whatever the field held before. A handler may detach it (nullptr) while it runs and
  // attach it again. Names compare without regard to case.
  void SetOnChange(const QString& campo, EventoCampo evento);
  EventoCampo OnChange(const QString& campo) const;

  // Reads a visible row without moving the cursor (used by the grid model).
  virtual QVariant ValoreRiga(int riga, int campo) const = 0;

 signals:
  // The rows changed as a whole (open, close, filter, order, refresh, local SQL).
  void righeCambiate();
  // One row changed in place (post of an edit).
  void rigaCambiata(int riga);

 protected:
  // Loads the record at `posizione` into the buffer; implementations fill buffer_.
  virtual bool CaricaRiga(int posizione) = 0;
  // Calculated fields for the record in the buffer.
  void Calcola();
  void ImpostaPosizione(int posizione);
  // The end of every Open, once the rows are in: browse state on the first row, the bound
  // grids told, AfterOpen.
  void ConcludiApertura();
  void NotificaRighe();
  void Scrolla();
  static QVariant Converti(const QVariant& valore, TipoDato tipo);
  // After any change of campi_: FindField's index of the names is made again.
  void CampiCambiati();
  // After a field was appended to campi_.
  void CampoAggiunto();

  QVector<CampoDataSet> campi_;
  QVector<QVariant> buffer_;
  StatoDataSet stato_ = StatoDataSet::Inattivo;
  int posizione_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  QString filtro_;
  bool filtrato_ = false;
  QString indice_;
  int controlliSpenti_ = 0;
  bool righeSporche_ = false;
  QString errore_;
  QHash<QString, EventoCampo> cambioCampo_;  // by field name in capitals
  // A data field of the record in edit or insert state changed since the last calculation.
  bool calcoliScaduti_ = false;

 private:
  // The fields by a hash of their names that equal names without regard to case share; the
  // names compared in full on a hit. The events look fields up by name many times a row.
  mutable QMultiHash<size_t, int> perNome_;
  mutable qsizetype campiIndicizzati_ = -1;
};

}  // namespace orv
