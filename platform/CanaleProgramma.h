#pragma once
// Messages between the suite's programs on one desktop, in place of window messages sent to a
// window found by its class: each receiving window listens on a local socket named after its
// class and the user (in the user's runtime folder, mode 0700). A message is a kind and the
// payload bytes; the receiver acknowledges it, so the sender waits as it did.
#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace orv {

// The accounting program's main window listens under this class.
inline constexpr char ClasseFinestraLudrafin[] = "TFLudrafin";

class CanaleProgramma : public QObject {
  Q_OBJECT
 public:
  // Kind reserved for "bring your window forward" (a second copy asking the first).
  static constexpr quint32 KindAttiva = 0xA771;
  // Kind of the registration message that moves the accounting program's journal to a
  // registration (the sender's dwData, always 0): the main program sends it, LudrafinRK's main
  // window takes it.
  static constexpr quint32 KindRegistrazione = 0;

  explicit CanaleProgramma(QObject* parent = nullptr);
  ~CanaleProgramma() override;

  // Starts listening as the window of class `classeFinestra`; false when it cannot.
  bool ascolta(const QString& classeFinestra);
  bool inAscolto() const { return server_.isListening(); }

  // Sends one message to the window of class `classeFinestra` and waits for its
  // acknowledgement; false when no such window listens or it does not answer in time.
  static bool invia(const QString& classeFinestra, quint32 tipo, const QByteArray& dati,
                    int attesaMs = 3000);

  static QString nomeSocket(const QString& classeFinestra);
  // The classes of the windows listening on this desktop now (their sockets in the runtime
  // folder).
  static QStringList classiInAscolto();

 signals:
  void messaggioRicevuto(quint32 tipo, const QByteArray& dati);
  void attivazioneRichiesta();

 private:
  void nuovaConnessione();
  QLocalServer server_;
};

// One copy of a program per desktop: a lock file in the user's runtime folder. The lock is
// released when the process ends, even when it crashes (stale locks are taken over).
class IstanzaUnica {
 public:
  explicit IstanzaUnica(const QString& nome);
  ~IstanzaUnica();
  IstanzaUnica(const IstanzaUnica&) = delete;
  IstanzaUnica& operator=(const IstanzaUnica&) = delete;

  // True when this is the only copy; false when another one holds the lock.
  bool acquisisci();
  // Whether a running copy holds the lock, asked without taking it: a probe that took the lock,
  // even for an instant, would make a copy starting at that moment refuse to run.
  bool inUso() const;

 private:
  std::unique_ptr<QLockFile> lock_;
};

// Asks the running copy's window of that class to come forward; false when none answers.
bool AttivaIstanzaPrecedente(const QString& classeFinestra);

}  // namespace orv
