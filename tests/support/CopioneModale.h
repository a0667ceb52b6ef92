#pragma once
// Modal windows answered as a user answers them, in order: each step names the modal window it
// expects (its object name or its class's name) and what the user does in it. The steps run queued, so that a
// window a step opens is answered by the next one. The texts of the message dialogs answered
// are kept; a modal window left a few seconds with no step for it is named and closed, so that a
// wrong script fails instead of hanging.
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

namespace orv::test {

class CopioneModale : public QObject {
 public:
  struct Passo {
    QString finestra;
    std::function<void(QWidget*)> azione;
  };
  explicit CopioneModale(QList<Passo> passi);

  QStringList detti;     // what the message dialogs answered said
  QStringList bloccati;  // the windows closed because no step answered them
  bool finito() const { return passi_.isEmpty(); }

 private:
  void guarda();
  QList<Passo> passi_;
  QPointer<QWidget> ultima_;
  QTimer timer_;
  int attese_ = 0;
};

// What a user does in a window: types into a line edit (its text replaced), clicks a button.
void ScriviIn(QWidget* finestra, const QString& casella, const QString& testo);
void PremiIn(QWidget* finestra, const QString& pulsante);
// The step that presses button `indice` (0 the first) of the next message dialog.
CopioneModale::Passo RispostaMessaggio(int indice);
// Runs `azione` on the modal window on top once the event loop shows it (a single window; a
// sequence of them is a `CopioneModale`).
void SulModale(std::function<void(QWidget*)> azione);

}  // namespace orv::test
