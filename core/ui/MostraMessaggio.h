#pragma once
// The one message and question dialog of the main program: the window behind the interaction
// seam's messages. Callers compare the answer with fixed numbers (100 for the first button, 101
// for the second...), so the numbering is part of the contract (see platform/Interazione.h).
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Interazione.h"

class QLabel;
class QPushButton;

namespace orv {

inline constexpr int LarghezzaMinimaMessaggio = 500;

// Task-dialog style window: icon, text and one button per caption. It closes only through its
// buttons (Esc and the window's close do nothing), so no caller mistakes a dismissal for an answer.
class TWMessaggio : public QDialog {
  Q_OBJECT
 public:
  TWMessaggio(const QString& testo, int tipo, const QString& pulsanti, QWidget* parent = nullptr,
              const QString& titolo = QString());

  int tipo() const { return tipo_; }
  QString testo() const;
  QList<QPushButton*> pulsanti() const { return pulsanti_; }
  // Whether the kind shows an icon (kinds 0 to 3).
  bool haIcona() const;
  // 100 + index of the pressed button; NessunPulsante until one is pressed.
  int risultato() const { return risultato_; }
  // Presses the button as the user would (click signal and all); false when out of range.
  bool premi(int indice);

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int tipo_;
  int risultato_ = NessunPulsante;
  QLabel* icona_ = nullptr;
  QLabel* testo_ = nullptr;
  QList<QPushButton*> pulsanti_;
};

// The message dialog open right now (the topmost shown), or nullptr. Lets a window's tests
// answer the questions it asks.
TWMessaggio* MessaggioAperto();

// Shows the message modally and answers 100 + the index of the pressed button.
// `owner`: when it is a window (a form), the dialog belongs to it; any other object or none
// gives the application's main window. `titolo` empty keeps the application's title.
int MostraMessaggio(const QString& testo, int tipo, const QString& pulsanti,
                    QObject* owner = nullptr, const QString& titolo = QString());

// The application's main window: the first visible QMainWindow among the top-level widgets,
// else the active window; nullptr when there is none.
QWidget* FinestraPrincipale();

}  // namespace orv
