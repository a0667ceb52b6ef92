#pragma once
// "Impostazioni di stampa (singolo documento)": the document's date and number, its delivery
// and payment data and its type's print settings, bound to the head and the settings row; the
// tool bar saves the document and previews, e-mails, prints, numbers or sends it. The rules are
// AnteprimaStampaSingola's. Modeless; it frees itself when closed, and the document data module
// only when it was handed over to it.
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/stampa/AnteprimaStampaSingola.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace orv {

class CampiLegati;
class IDocumentoDM;
class TDM_RK;

class TWAnteprimaStampaSingola_RK : public QWidget {
  Q_OBJECT
 public:
  // `proprio`: the module when the window owns it (it is then `DBDoc`).
  TWAnteprimaStampaSingola_RK(TDM_RK& dm, IDocumentoDM& DBDoc,
                              std::unique_ptr<IDocumentoDM> proprio = nullptr,
                              QWidget* parent = nullptr);
  ~TWAnteprimaStampaSingola_RK() override;

  AnteprimaStampaSingola& regole() { return *regole_; }
  IDocumentoDM& DBDoc() { return regole_->DBDoc; }

  // The tool bar's button of that number (0 to 5) and its right-click menu (2, 3, 5).
  QPushButton* pulsante(int numero) const;
  QMenu* menuPulsante(int numero) const;
  QComboBox* ListaTemplate() const { return template_; }
  QComboBox* ListaStampanti() const { return stampanti_; }
  QLineEdit* campo(const QString& nome) const;
  QButtonGroup* gruppo(const QString& nome) const;
  QCheckBox* casella(const QString& nome) const;

  // What a click on the button does; a folder picker for the XML (replaceable in tests).
  void Premi(int numero);
  std::function<QString()> scegliCartella;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void costruisci();
  void aggiorna();

  TDM_RK& dm_;
  std::unique_ptr<IDocumentoDM> proprio_;
  std::unique_ptr<AnteprimaStampaSingola> regole_;
  CampiLegati* legami_ = nullptr;
  QWidget* barra_ = nullptr;
  QList<QPushButton*> pulsanti_;     // by number
  QList<QPushButton*> ordineBarra_;  // left to right
  QHash<int, QMenu*> menu_;
  QHash<QString, QLineEdit*> campi_;
  QHash<QString, QButtonGroup*> gruppi_;
  QHash<QString, QCheckBox*> caselle_;
  QComboBox* template_ = nullptr;
  QComboBox* stampanti_ = nullptr;
  QComboBox* ivaTrasporto_ = nullptr;
};

}  // namespace orv
