#pragma once
// Rows of one prepared statement sent in batches inside the caller's transaction. Each batch runs
// under a savepoint; when a row of it is refused, the batch goes back to the savepoint and its
// rows are sent again one by one, the refused ones skipped and counted. So a bad row costs only
// itself, and a batch without one costs a single savepoint.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace orv {

class ScritturaLotti {
 public:
  // `punto`: the savepoint's name (an identifier of ours).
  ScritturaLotti(const QSqlDatabase& db, int lotto, QString punto = QStringLiteral("LOTTO"));
  ScritturaLotti(const ScritturaLotti&) = delete;
  ScritturaLotti& operator=(const ScritturaLotti&) = delete;

  bool prepara(const QString& sql);
  // Buffers one row of values (in the statement's parameter order); a full batch is sent. False
  // when the batch could not be sent at all (a savepoint refused: the transaction is then the
  // caller's to roll back).
  bool aggiungi(QVariantList valori);
  // Sends the rows still waiting.
  bool svuota();

  int inAttesa() const { return int(attesa_.size()); }
  int scritte() const { return scritte_; }
  int scartate() const { return scartate_; }
  QString errore() const { return errore_; }

 private:
  bool esegui(const QVariantList& valori);
  bool comando(const QString& sql);

  QSqlDatabase db_;
  int lotto_;
  QString punto_;
  QSqlQuery query_;
  QVector<QVariantList> attesa_;
  int scritte_ = 0, scartate_ = 0;
  QString errore_;
};

}  // namespace orv
