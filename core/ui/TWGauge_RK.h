#pragma once
// Progress window of long operations. The caller drives it step by step from the GUI thread and
// polls Annullato() between steps; each step lets pending events run, so the window repaints
// and "ANNULLA" can be pressed.
#include <QDialog>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <functional>

class QPushButton;

namespace orv {

class TWGauge_RK : public QDialog {
  Q_OBJECT
 public:
  explicit TWGauge_RK(QWidget* owner = nullptr);

  QProgressBar* Gauge1() const { return gauge1_; }
  QPushButton* BAnnulla() const { return bAnnulla_; }

  bool AnnullaVisible() const { return annullaVisible_; }
  void setAnnullaVisible(bool visibile);
  // Set once "ANNULLA" is pressed; it stays set for the window's life.
  // The press also sets the bar's "Tag" property to 1.
  bool Annullato() const { return annullato_; }
  // When set, download progress goes to this bar instead of Gauge1.
  QProgressBar* PB() const { return pb_; }
  void setPB(QProgressBar* barra) { pb_ = barra; }

  // Whether the computer can reach the Internet; InternetConnesso unless replaced (tests
  // against a local server do).
  void setVerificaConnessione(std::function<bool()> verifica) {
    verificaConnessione_ = std::move(verifica);
  }
  // Downloads `url` into `destinazione`, showing its progress. False at once, caption left as it
  // was, without a connection; false also when the download fails (the file then left as it
  // was). True when it ran to its end.
  bool DoDownload(const QString& url, const QString& destinazione, const QString& caption);

 signals:
  void annullato();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QProgressBar* gauge1_;
  QPushButton* bAnnulla_;
  QPointer<QProgressBar> pb_;
  bool annullaVisible_ = false;
  bool annullato_ = false;
  std::function<bool()> verificaConnessione_;
};

// Creates and shows (not modally) the window owned by `owner`, with the bar's maximum at least
// 1. Never throws: the answer is then whatever was created, possibly null.
QPointer<TWGauge_RK> CreaGauge(QWidget* owner, int massimo, bool annullaVisibile,
                               const QString& caption);
// One step forward (never past the maximum), then pending events run. A window already gone
// only lets the events run.
void AvanzaGauge(const QPointer<TWGauge_RK>& finestra);
// Closes the window (the bar full first); it frees itself. Nothing happens when it is gone.
void ChiudiGauge(const QPointer<TWGauge_RK>& finestra);

}  // namespace orv
