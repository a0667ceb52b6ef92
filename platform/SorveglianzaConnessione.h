#pragma once
// Notices a database connection that no longer works: while the program is idle, on a timer,
// and at once when a statement on it fails (see SegnalaErroreDb). A server stopped or
// unreachable would otherwise leave the program up and silent on a dead attachment, or each
// caller telling its own error.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSqlDriver;

namespace orv {

// The default of the idle check's interval, in seconds (setting cfg::ControlloConnessione).
inline constexpr int IntervalloControlloConnessionePredefinito = 30;

class SorveglianzaConnessione : public QObject {
  Q_OBJECT
 public:
  // `connessioni`: names of QSqlDatabase connections; a closed one is skipped.
  // The connections' drivers point back here while this lives, so that a failed statement
  // reaches it; a connection added later is found at the next check.
  SorveglianzaConnessione(QStringList connessioni, int intervalloMs, QObject* parent = nullptr);
  ~SorveglianzaConnessione() override;

  void avvia();
  void ferma();
  // One check now; true while every open connection answers.
  bool controlla();
  // After a failed statement on the connection of `driver`: true when its server is gone (a
  // network or shutdown error of the engine), which is then told as a lost connection.
  bool controllaDopoErrore(const QSqlDriver* driver);

 signals:
  // Once: the engine's words for the first connection found lost. The timer stops.
  void connessionePersa(const QString& motivo);

 private:
  void collegaDriver();
  void perdi(const QString& motivo);

  QStringList connessioni_;
  QTimer timer_;
  bool persa_ = false;
};

// Called by the statement layer (IstruzioniFb, QueryDataSet, ...) when a statement on the
// connection of `driver` failed: when a SorveglianzaConnessione looks after that connection and
// its server is gone, the loss is told now, not at the next idle check. True in that case.
bool SegnalaErroreDb(const QSqlDriver* driver);

// The message shown for a lost connection: the program's line, then the engine's reason.
QString MessaggioConnessionePersa(const QString& motivo);

}  // namespace orv
