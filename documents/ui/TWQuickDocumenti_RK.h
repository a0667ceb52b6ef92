#pragma once
// "Creazione rapida di documenti derivati": the modal options dialog for deriving documents
// ("CREA") and for merging a document's rows ("ACCO"). It only shows OpzioniDerivati: the
// caller sets its operation and types, shows the dialog, and on "Procedi" (result 1) reads the
// choices from opzioni(); "Esci" gives 2. The choices are stored when the dialog closes.
#include <QDialog>
#include <array>

#include "documents/card/OpzioniDerivati.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QTabWidget;

namespace orv {

class TWQuickDocumenti_RK : public QDialog {
  Q_OBJECT
 public:
  explicit TWQuickDocumenti_RK(TDM_RK& dm, QWidget* parent = nullptr);

  OpzioniDerivati& opzioni() { return opzioni_; }
  // The caller's fields, as the dialog's own.
  QString& operazione() { return opzioni_.operazione; }
  QString& doc_orig() { return opzioni_.doc_orig; }
  QString& doc_dest() { return opzioni_.doc_dest; }
  QString& causale_dest() { return opzioni_.causale_dest; }
  bool SetTipoDocCausaleDoc(const QString& tipodoc, const QString& causale);

  void done(int risultato) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Mostra();
  void Leggi();
  void Pagine();

  OpzioniDerivati opzioni_;
  QTabWidget* pagine_ = nullptr;
  QComboBox* cxTipoDoc = nullptr;
  QComboBox* cxCausale = nullptr;
  QButtonGroup* RGMovimento = nullptr;
  QDateEdit* DataDocs = nullptr;
  QCheckBox *CBMantieniCausale = nullptr, *CBImpostaData = nullptr, *CBImpostaData2 = nullptr,
            *CBImpostaData3 = nullptr, *CBAccorpaPerCliente = nullptr, *CBSoloRiepilogo = nullptr,
            *CBAccorpaVoci = nullptr, *CBIncludi = nullptr, *CBAccorpaCommesseDiverse = nullptr,
            *CBAccorpaCondizioniDiverse = nullptr, *CBAccorpaDestinazioniDiverse = nullptr;
  std::array<std::array<QButtonGroup*, 4>, 4> gruppi_{};
  bool mostrato_ = false;
};

}  // namespace orv
