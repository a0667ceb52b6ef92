#pragma once
// Notices a database connection that no longer works: while the program is idle, on a timer,
// and at once when a statement on it fails (see SegnalaErroreDb). A server stopped or
// unreachable would otherwise leave the program up and silent on a dead attachment, or each
// caller telling its own error.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QSqlDriver;

namespace orv {

// The default of the idle check's interval, in seconds (setting cfg::ControlloConnessione).
inline constexpr int IntervalloControlloConnessionePredefinito = 30;

// The longest wait for a server's answer to the idle check; a shorter interval waits as long as
// the interval (never less than 5 s).
inline constexpr int AttesaRispostaControlloMassimaMs = 30000;

class SorveglianzaConnessione : public QObject {
  Q_OBJECT
 public:
  // `connessioni`: names of QSqlDatabase connections; a closed one is skipped.
  // The connections' drivers point back here while this lives, so that a failed statement
  // reaches it; a connection added later is found at the next check.
  SorveglianzaConnessione(QStringList connessioni, int intervalloMs, QObject* parent = nullptr);
  ~SorveglianzaConnessione() override;

  // The timer's checks run on a thread of their own, so that a server that never answers (a
  // hung or stopped process, a cut network) cannot hold the window: without an answer within
  // attesaRispostaMs() the connection counts as lost.
  void avvia();
  void ferma();
  // One check now, waiting for its answer (at most attesaRispostaMs()); true while every open
  // connection answers.
  bool controlla();
  int attesaRispostaMs() const { return attesaMs_; }
  // After a failed statement on the connection of `driver`: true when its server is gone (a
  // network or shutdown error of the engine), which is then told as a lost connection.
  bool controllaDopoErrore(const QSqlDriver* driver);

 signals:
  // Once: the engine's words for the first connection found lost. The timer stops.
  void connessionePersa(const QString& motivo);

 private:
  struct Verifica;
  void collegaDriver();
  void perdi(const QString& motivo);
  // Starts a check on its own thread; nullptr when no connection is open.
  std::shared_ptr<Verifica> avviaVerifica();
  // The timer's step: a check started, or the one under way looked at.
  void controllaInDisparte();
  void raccogli();
  QString motivoSenzaRisposta() const;

  QStringList connessioni_;
  QTimer timer_;
  QTimer attesa_;  // looks at the check under way
  QElapsedTimer inCorsoDa_;
  std::shared_ptr<Verifica> inCorso_;
  int attesaMs_ = AttesaRispostaControlloMassimaMs;
  bool persa_ = false;
};

// After a lost connection the program ends; closing an attachment whose server never answers
// would wait for ever, so the process is ended after `ms` if it is still there.
void TerminaEntro(int ms, int codice);

// Called by the statement layer (IstruzioniFb, QueryDataSet, ...) when a statement on the
// connection of `driver` failed: when a SorveglianzaConnessione looks after that connection and
// its server is gone, the loss is told now, not at the next idle check. True in that case.
bool SegnalaErroreDb(const QSqlDriver* driver);

// The message shown for a lost connection: the program's line, then the engine's reason.
QString MessaggioConnessionePersa(const QString& motivo);

}  // namespace orv
