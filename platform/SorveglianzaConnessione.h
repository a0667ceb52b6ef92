#pragma once
// Notices a database connection that no longer works while the program is idle: a server
// stopped or unreachable would otherwise leave the program up and silent on a dead attachment.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace orv {

// The default of the idle check's interval, in seconds (setting cfg::ControlloConnessione).
inline constexpr int IntervalloControlloConnessionePredefinito = 30;

class SorveglianzaConnessione : public QObject {
  Q_OBJECT
 public:
  // `connessioni`: names of QSqlDatabase connections; a closed one is skipped.
  SorveglianzaConnessione(QStringList connessioni, int intervalloMs, QObject* parent = nullptr);

  void avvia();
  void ferma();
  // One check now; true while every open connection answers.
  bool controlla();

 signals:
  // Once: the engine's words for the first connection found lost. The timer stops.
  void connessionePersa(const QString& motivo);

 private:
  QStringList connessioni_;
  QTimer timer_;
};

// The message shown for a lost connection: the program's line, then the engine's reason.
QString MessaggioConnessionePersa(const QString& motivo);

}  // namespace orv
