#pragma once
// The about window: the host's version from its version block, the producer's text with a link
// to its site, two memory figures, an optional logo and credits from the host's folder.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace orv {

class TEPInfoExe;

// The type the exports hand to the host.
class TFAbsAbout : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
};

struct MemoriaSistema {
  qint64 totaleByte = 0;
  int caricoPercento = 0;
};
MemoriaSistema LeggiMemoriaSistema();
QString FormatoMemoriaTotale(qint64 byte);   // "#,### KB" in the Italian format
QString FormatoCaricoMemoria(int percento);  // "37 %"
// The text of Credits.rtf (or of a plain file) as the credits box shows it.
QString TestoCredits(const QByteArray& contenuto);

class TFAbout : public TFAbsAbout {
  Q_OBJECT
 public:
  // `eseguibile`: whose version block to read; empty is the running program.
  explicit TFAbout(const QString& eseguibile = QString(), QWidget* parent = nullptr);

  void CambiaStile(const QString& lStile);
  QString Stile;
  // Producer's web address opened by the producer label (a setting; empty opens nothing).
  QString IndirizzoProduttore;

  // Names of the page-control and panel styles the scheme stands for.
  static std::pair<QString, QString> StiliDaNome(const QString& nome);

  QLabel* LabelProduttore() const { return produttore_; }
  QLabel* LabelVersione() const { return versione_; }
  QLabel* LabelMemoriaInUso() const { return memoriaInUso_; }
  QLabel* LabelMemoriaFisica() const { return memoriaFisica_; }
  QLabel* Logo() const { return logo_; }
  QTextEdit* Credits() const { return credits_; }
  QPushButton* BIndietro() const { return indietro_; }
  QPushButton* BAvanti() const { return avanti_; }
  QPushButton* BChiudi() const { return chiudi_; }
  TEPInfoExe* AppVerInfo1() const { return info_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TEPInfoExe* info_;
  QTabWidget* pagine_;
  QLabel* logo_;
  QLabel* produttore_;
  QLabel* versione_;
  QLabel* memoriaInUso_;
  QLabel* memoriaFisica_;
  QTextEdit* credits_;
  QPushButton* indietro_;
  QPushButton* avanti_;
  QPushButton* chiudi_;
};

}  // namespace orv
