#pragma once
// Progress window (label and bar) and busy window (turning segments) of the accounting
// program. One instance of each is created at start-up and reused by every procedure.
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace orv::contabilita {

class TFStatus : public QWidget {
  Q_OBJECT
 public:
  explicit TFStatus(QWidget* parent = nullptr);

  void Mostra(const QString& titolo, const QString& messaggio, int totale);
  void Incrementa(int passo);
  void Nascondi();

  QLabel* etichetta() const { return etichetta_; }
  QProgressBar* barra() const { return barra_; }

 private:
  QLabel* etichetta_;
  QProgressBar* barra_;
  bool cursoreAttesa_ = false;
};

class TFStatus2 : public QWidget {
  Q_OBJECT
 public:
  static constexpr int Lato = 116;
  static constexpr int Segmenti = 12;
  explicit TFStatus2(QWidget* parent = nullptr);

  // The segment drawn brightest; it moves on every 100 ms while the window is shown.
  int passo() const { return passo_; }
  bool animato() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  int passo_ = 0;
};

}  // namespace orv::contabilita
