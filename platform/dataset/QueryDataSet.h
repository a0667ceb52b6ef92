#pragma once
// Read-only dataset over the rows of a query (Firebird, or the in-memory database of a
// MemTable). Open runs the statement and keeps up to MaxRows rows in memory.
#include <QSqlDatabase>
#include <QSqlRecord>

#include "platform/dataset/DataSet.h"

namespace orv {

class StruttureLetture;

class QueryDataSet : public DataSet {
  Q_OBJECT
 public:
  explicit QueryDataSet(const QSqlDatabase& db, QObject* parent = nullptr);

  void SetSQL(const QString& testo) { sql_ = testo; }
  QString SQL() const { return sql_; }
  // Bound by name (":P0" in the text is the parameter "P0") when the statement runs.
  void SetParametro(const QString& nome, const QVariant& valore);
  void PulisciParametri() { parametri_.clear(); }
  // 0 or less: every row.
  int MaxRows = 0;
  // The columns of each statement taken from (and kept in) `strutture` instead of the driver;
  // null: read each time.
  void UsaStrutture(StruttureLetture* strutture) { strutture_ = strutture; }

  bool Open() override;
  void Close() override;
  bool Append() override { return false; }
  bool Insert() override { return false; }
  bool Edit() override { return false; }
  bool Post() override { return false; }
  void Cancel() override {}
  bool Delete() override { return false; }
  bool Editabile() const override { return false; }

  int RecordCount() const override { return static_cast<int>(righe_.size()); }
  Bookmark GetBookmark() const override { return posizione_; }
  bool GotoBookmark(Bookmark segno) override { return MoveTo(static_cast<int>(segno)); }
  void Refresh() override;
  QVariant ValoreRiga(int riga, int campo) const override;

 protected:
  bool CaricaRiga(int posizione) override;

 private:
  static TipoDato TipoDaRecord(const QSqlField& campo);

  QSqlDatabase db_;
  QString sql_;
  QVector<QPair<QString, QVariant>> parametri_;
  QVector<QVector<QVariant>> righe_;
  StruttureLetture* strutture_ = nullptr;
};

}  // namespace orv
