#pragma once
// The end of a program asked by SIGTERM, SIGINT or SIGHUP. The signal handler only notes the
// signal and writes it to a pipe: the loop hears it through a QSocketNotifier (arrestoRichiesto),
// long jobs ask Richiesto() between their steps, and the program then closes its databases and
// returns. A second signal ends the process at once; one still running `attesaMassimaMs` after
// the first is ended by a watchdog thread, with a message. The Firebird client, which on these
// signals would close every attachment under the program's feet, is told to leave them alone.
//
// A signal is a fact about the whole process: the handler and what it noted are the process's,
// installed by the first instance (made in main(), once the Firebird client is prepared and
// before the first connection) and kept until the process ends.
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace orv {

class ArrestoSuSegnale : public QObject {
  Q_OBJECT
 public:
  // `programma` names the process in the watchdog's message.
  explicit ArrestoSuSegnale(QString programma, int attesaMassimaMs = 4500,
                            QObject* parent = nullptr);
  ~ArrestoSuSegnale() override;
  ArrestoSuSegnale(const ArrestoSuSegnale&) = delete;
  ArrestoSuSegnale& operator=(const ArrestoSuSegnale&) = delete;

  // Whether a signal asked the process to end.
  static bool Richiesto();
  // The first signal received; 0 when none.
  static int Segnale();
  // 128 + the signal, as a shell reports a process ended by it.
  static int CodiceUscita();
  // The exit code of a run that ends with `codice`: CodiceUscita() when a signal cut it short.
  static int CodiceFine(int codice);
  // "interrotto dal segnale SIGTERM", for the messages of the programs.
  static QString Descrizione();

  // While one lives, the watchdog waits: for work that goes on outside the process whatever it
  // does (a server's restore), which the program must see to its end to tell what it left.
  // A second signal still ends the process at once.
  class Rinvio {
   public:
    Rinvio();
    ~Rinvio();
    Rinvio(const Rinvio&) = delete;
    Rinvio& operator=(const Rinvio&) = delete;
  };

 signals:
  // Once, on the loop's thread, when the first signal has arrived.
  void arrestoRichiesto(int segnale);

 private:
  void leggi();

  std::unique_ptr<QSocketNotifier> notifica_;
  bool annunciato_ = false;
};

}  // namespace orv
