#pragma once
// "Importazione files di testo": the text in a fixed-pitch preview under a ruler, two markers
// that mark the characters of the selected field, and the layout of the generic text import
// with its reading formats; the layout can be reset, saved to a file and loaded from one.
#include <QWidget>

#include "importer/ui/FinestraTracciato.h"

class QComboBox;
class QMenu;
class QScrollArea;

namespace orv {

// The ruler, the two markers and the text below them, drawn in one fixed-pitch font.
class AnteprimaTesto : public QWidget {
  Q_OBJECT
 public:
  explicit AnteprimaTesto(QWidget* parent = nullptr);
  void ImpostaTesto(const QStringList& righe);
  // The width of one character, measured on "0".
  int dimcarattere() const { return dim_; }
  // The left positions of the two markers, in pixels from the text's left edge.
  int Margine(int quale) const { return margini_[quale]; }
  void ImpostaMargine(int quale, int x);
  // The design measures at 96 pixels per inch; drawn at the scale set, with the font's points
  // at that scale (so the character width follows it).
  static constexpr int AltezzaRighello = 20, AltezzaMargine = 60, LarghezzaMargine = 5, PuntiCarattere = 10;
  void ImpostaScala(qreal ppi);
  int LarghezzaMargineScalata() const { return larghezzaMargine_; }
  QSize sizeHint() const override;

 signals:
  // A marker was let go where the user moved it.
  void margineRilasciato(int quale);

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;

 private:
  QStringList righe_;
  int dim_ = 8, altezzaRiga_ = 16;
  int altezzaRighello_ = AltezzaRighello, altezzaMargine_ = AltezzaMargine, larghezzaMargine_ = LarghezzaMargine;
  int margini_[2] = {0, 0};
  int trascinato_ = -1;
};

class TWtxt : public FinestraTracciato {
  Q_OBJECT
 public:
  TWtxt(TDMMolvrade& dm, const QString& nomeFile, QWidget* parent = nullptr);
  ~TWtxt() override;

  // Lines of the file shown; a longer file shows its first ones only.
  static constexpr int RigheAnteprima = 2000;

  // The field selected by its label (its position in the layout), -1 none.
  int campo_selezionato = -1;
  bool CalcolaCelle = true;
  AnteprimaTesto* Anteprima_TXTFile = nullptr;
  QPushButton* BConfigurazione = nullptr;
  QMenu* MenuConfigurazione = nullptr;
  QComboBox* Formato(const QString& campo) const { return formati_.value(campo); }

  // A click on the label of a layout field.
  void SelezionaCampo(int posizione);
  // The markers on a start and length; read back as start and length.
  void FromCelleToMargini(int dal_car, int lungh);
  void FromMarginiToCelle(int& dal_car, int& lungh) const;
  // Where a marker let go at `x` settles: the nearest character boundary, half a character
  // going back, never below 0.
  static int Aggancia(int x, int dimcarattere);
  // The three entries of the layout menu, their dialogs apart.
  void Azzera1Click();
  bool EsportaSuFile(const QString& percorso);
  bool ImportaDaFile(const QString& percorso);

 protected:
  bool eventFilter(QObject* oggetto, QEvent* evento) override;
  void DopoRegistrazione() override;
  void AdattaAllaScala() override;

 private:
  void FormShow();
  // The markers on the selected field's setting (start 1, length 0 when it is no position).
  void posizionaMargini();
  void assesta(int quale);
  QHash<QString, QComboBox*> formati_;
};

}  // namespace orv
