#pragma once
// What the two layout windows share: the preview's three edits, the TRACCIATO group with a
// setting and a default edit per field, typing into them as the layout's rules say (the warning,
// the quotes), the colours after every post and "OK - IMPORTA". The rules are
// TracciatoImportazione's; this only shows them.
#include <QDialog>
#include <QHash>
#include <optional>

#include "importer/TracciatoImportazione.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TDMMolvrade;

class FinestraTracciato : public QDialog {
  Q_OBJECT
 public:
  FinestraTracciato(TDMMolvrade& dm, QString nomeFile, TipoTracciato tipo, QWidget* parent);

  const TracciatoImportazione& Tracciato() const { return tracciato_; }
  // Where the layout came from ("salvato", "intestazioni", "predefinito").
  const QString& Origine() const { return origine_; }
  // The edit of a field (setting, "_V" default or one of the preview's).
  QLineEdit* Edit(const QString& campo) const { return edit_.value(campo); }
  QLabel* Etichetta(const QString& impostazione) const { return etichette_.value(impostazione); }

  // The windows are designed at 96 pixels per inch and drawn at their screen's; a set value
  // replaces the screen's (the window is redrawn at once).
  qreal PixelPerPollice() const;
  void ImpostaPixelPerPollice(qreal ppi);
  // A design measure in pixels at the window's scale, to the nearest pixel.
  int Scala(int pixel) const { return ScalaPixel(pixel, PixelPerPollice()); }
  static int ScalaPixel(int pixel, qreal ppi) { return qRound(pixel * ppi / 96.0); }

  QLineEdit *EdFormato = nullptr, *EdGruppo = nullptr, *EdRs = nullptr;
  QPushButton* BImporta = nullptr;
  QString NomeFile;

 protected:
  // The group box of the rows; `formati` adds a third column for the reading formats.
  QGroupBox* CreaTracciato(bool formati);
  QGroupBox* CreaAnteprima();
  // The layout replaced (loaded, reset), shown and posted.
  void Carica(TracciatoImportazione tracciato);
  // A value given to a field by the window (a drop, the markers): shown and posted.
  void ImpostaCampo(const QString& campo, const QString& valore);
  // After every post: the colours and the import button.
  virtual void DopoRegistrazione();
  // The design size, then what each window draws in pixels, at the window's scale.
  void ImpostaDimensioniProgetto(QSize progetto);
  virtual void AdattaAllaScala();
  bool event(QEvent* evento) override;
  // The row widgets of a layout row, for a window adding its own.
  QGridLayout* righe_ = nullptr;
  int rigaDi(const QString& impostazione) const { return riga_.value(impostazione); }
  int colonnaDi(const QString& impostazione) const { return colonna_.value(impostazione); }

  TDMMolvrade& dm_;
  TracciatoImportazione tracciato_;
  QString origine_;
  QStringList avvisi_;

 private:
  // Leaving an edit: what the rules make of the typed text.
  void esci(const QString& campo);
  void mostra();
  QHash<QString, QLineEdit*> edit_;
  QHash<QString, QLabel*> etichette_;
  QHash<QString, int> riga_, colonna_;
  std::optional<qreal> ppi_;
  QSize progetto_;
};

// The caption of a field's row.
QString EtichettaCampo(const QString& impostazione, TipoTracciato tipo);

}  // namespace orv
