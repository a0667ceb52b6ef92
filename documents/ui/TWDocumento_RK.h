#pragma once
// The document card on screen: it only shows the state of its rules (SchedaDocumento) and
// hands them the user's clicks and typing.
#include <QWidget>

#include "documents/card/SchedaDocumento.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGridLayout;
class QMenu;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;

namespace orv {

class DataSetModel;
class TFrameDocSuDB;

class TWDocumento_RK : public QWidget, public VistaScheda {
  Q_OBJECT
 public:
  explicit TWDocumento_RK(SchedaDocumento& scheda, QWidget* parent = nullptr);
  ~TWDocumento_RK() override;

  // VistaScheda
  void Mostra() override;
  void Aggiorna() override;
  void Chiudi() override;
  void CreaPaginaScadenze() override;
  void AllegatiCambiati() override;
  void ApriDettaglio(int nriga) override;
  int SelezionaCommessa(int committente, int destinatario) override;
  int TabellaCodici(int tag) override;
  ISceltaTemplate* SceltaTemplate() override;

  // The rows' popup menu as it shows now (PopDettaglioPopup), its items by Tag.
  QMenu* PopDettaglio();
  // "Accorpa": the options dialog, then the merge when "Procedi" asks for it.
  void Accorpa1Click();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* oggetto, QEvent* evento) override;

 private:
  // A head editor of a field: what is typed goes to the card's rules when left.
  QLineEdit* CampoTesta(const char* nome, const char* campo, const QString& titolo,
                        QGridLayout* griglia, int riga, int colonna);
  // Puts the buttons 0.. of a lookup beside its editor.
  void Pulsanti(QGridLayout* griglia, QLineEdit* editor, int quanti,
                const std::function<void(int)>& premuto);
  int NRigaDi(const QModelIndex& i) const;
  QString CampoColonna(int colonna) const;
  // The grid's columns by their table, then the layout saved for the document type.
  void ImpostaColonne();
  QMenu* MenuManodopera();
  // The e-invoice grid's columns of a tab; its navigator's buttons by their caption in capitals.
  void ColonneFPA(int tab);
  void NavigatoreFPAClick(const QString& azione);

  SchedaDocumento& scheda_;
  QList<QPair<QLineEdit*, QString>> campiTesta_;
  QList<QPair<QComboBox*, const ComboTesta*>> combi_;
  QLineEdit* trasporto_ = nullptr;
  QLineEdit* margine_ = nullptr;
  QList<QWidget*> editoriTesta_;
  QButtonGroup* movimento_ = nullptr;
  QWidget* paginaScadenze_ = nullptr;
  QWidget* paginaAllegati_ = nullptr;
  QWidget* frameScadenze_ = nullptr;
  TFrameDocSuDB* allegati_ = nullptr;
  QPushButton* BOrdinativiDoc = nullptr;
  QPushButton* BtnAnnullaIVA = nullptr;
  QMenu* menu_ = nullptr;
  QPoint inizioTrascinamento_;
  QLabel* progressivo_ = nullptr;
  QLabel* etichettaNumero_ = nullptr;
  QLineEdit* EdNumero = nullptr;
  QLineEdit* EdSuffisso = nullptr;
  QLabel* etichettaData_ = nullptr;
  QLabel* etichettaSecondaData_ = nullptr;
  QGroupBox* intestatario_ = nullptr;
  QTabWidget* Paginatore = nullptr;
  QTableView* GrigliaDocumento = nullptr;
  QTabBar* AdvOfficeTabSet1 = nullptr;
  QTableView* GrigliaFPA = nullptr;
  QWidget* NavigatoreFPA = nullptr;
  DataSetModel* modelloRighe_ = nullptr;
  QLabel* LabelSelezionate = nullptr;
  QPushButton* BSalva = nullptr;
  QPushButton* BAnnulla = nullptr;
  QPushButton* BloccaSblocca = nullptr;
  QPushButton* BStampa = nullptr;
  QPushButton* BExportXLS = nullptr;
  QList<QFrame*> fuoriFido_;
  bool chiusuraDaRegole_ = false;
  bool colonneImpostate_ = false;
  std::unique_ptr<ISceltaTemplate> sceltaTemplate_;
};

// The documents' windows for the lifecycle's factory: each card's rules with this window.
void RegistraSchedeDocumento(TDM_RK& dm);

}  // namespace orv
