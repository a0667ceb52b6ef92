#pragma once
// Login dialog, reused to unlock the administrator functions and to confirm a dangerous
// operation. Each refusal locks the button for a growing time: 1 s, then 2 s more, 3 s more...
#include <QDialog>
#include <QTimer>
#include <functional>

class QLineEdit;
class QPushButton;

namespace orv {

class TWPwd : public QDialog {
  Q_OBJECT
 public:
  using Verifica = std::function<bool(const QString& utente, const QString& password)>;

  static constexpr char CaptionConferma[] = "Inserisci utente e password per confermare";
  static constexpr char CaptionAmministratore[] = "Accedi come amministratore";

  TWPwd(const QString& caption, Verifica verifica, QWidget* parent = nullptr);

  bool logato() const { return logato_; }
  int tentativi() const { return tentativi_; }
  bool bloccato() const { return timer_.isActive(); }
  int intervalloBloccoMs() const { return timer_.interval(); }
  // Length of one lock step (1000 ms; tests shorten it).
  void setUnitaBloccoMs(int ms) { unitaMs_ = ms; }

  QLineEdit* EdUser() const { return edUser_; }
  QLineEdit* EdPwd() const { return edPwd_; }
  QPushButton* Bottone() const { return bottone_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BottoneClick();
  void mostraStato(bool bloccato);

  Verifica verifica_;
  QLineEdit* edUser_;
  QLineEdit* edPwd_;
  QPushButton* bottone_;
  QTimer timer_;
  bool logato_ = false;
  int tentativi_ = 0;
  int unitaMs_ = 1000;
};

}  // namespace orv
