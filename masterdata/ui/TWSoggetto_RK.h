#pragma once
// The subject card on screen: its panels of bound boxes, the lookup drop-downs (F9 the tables
// window, F2 reload, Esc clear), the address page with its toolbar, and the pages added from
// the "Info aggiuntive" menu, whose frames are made the first time they are entered (the
// special conditions here, the others through RegistroPagineArticolo). The rules are
// SchedaSoggetto's.
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "masterdata/subjects/SchedaSoggetto.h"
#include "masterdata/ui/TFrameCondizioniParticolariCliente_RK.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace orv {

class ColonneDataSet;
class TFrameCondizioniParticolariCliente_RK;

class TWSoggetto_RK : public QWidget {
  Q_OBJECT
 public:
  // The page menu's entries by Tag (1 to 13; 2 is never listed).
  static const QStringList CaptionPagine;

  TWSoggetto_RK(TDM_RK& dm, qint64 soggetto, const QString& tipo, QWidget* parent = nullptr);
  ~TWSoggetto_RK() override;

  SchedaSoggetto& scheda() { return scheda_; }
  QLineEdit* Editor(const QString& campo) const { return editori_.value(campo.toUpper()); }
  QLineEdit* EditorIndirizzo(const QString& campo) const { return editoriIndirizzo_.value(campo.toUpper()); }
  QComboBox* Elenco(const QString& campo) const { return elenchi_.value(campo.toUpper()); }
  QCheckBox* Casella(const QString& campo) const { return caselle_.value(campo.toUpper()); }
  QGroupBox* Pannello(const QString& caption) const;
  QPushButton* BSalva() const { return bSalva_; }
  QPushButton* BAnnulla() const { return bAnnulla_; }
  QPushButton* BloccaSblocca() const { return bBlocca_; }
  QPushButton* BPagine() const { return bPagine_; }
  QPushButton* BIndirizzo(int tag) const { return bIndirizzi_.value(tag); }
  QPushButton* BMastrino(int pulsante) const { return bMastrino_.value(pulsante); }
  // The default discount sheet's buttons: 0 chooses, 1 clears.
  QPushButton* BSchedaSconto(int pulsante) const { return bSchedaSconto_.value(pulsante); }
  QPushButton* BAzzeraIva() const { return bAzzeraIva_; }
  QCheckBox* CBCancellati() const { return cbCancellati_; }
  QTableView* GridIndirizzi() const { return gIndirizzi_; }
  QListWidget* ListaFido() const { return fido_; }
  QTabWidget* RaccoglitorePagine() const { return pagine_; }
  QMenu* MenuPagine() const { return menuPagine_; }

  // A page menu entry, as choosing it does.
  void SceltaPaginaClick(int tag);
  QWidget* Pagina(int tag) const { return perTag_.value(tag); }
  TFrameCondizioniParticolariCliente_RK* FCondizioni() const { return fCondizioni_; }
  QWidget* Frame(int tag) const { return frame_.value(tag); }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // F9, F2 and Esc on the lookup drop-downs.
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QWidget* PaginaPrincipale();
  QWidget* PaginaIndirizzi();
  QGroupBox* NuovoPannello(const QString& caption, bool aperto, QWidget* parent);
  QLineEdit* Campo(QWidget* pannello, const QString& caption, const QString& campo, bool soloLettura = false);
  QComboBox* Tendina(QWidget* pannello, const QString& caption, const QString& campo, int tabella);
  QCheckBox* Spunta(QWidget* pannello, const QString& caption, const QString& campo);
  void Aggiorna();
  void Lascia(const QString& campo);
  void PaginaCambiata(int indice);
  void CostruisciFrame(int tag, QWidget* pagina);
  void RiempiTendina(QComboBox* c, int tabella);

  TDM_RK& dm_;
  SchedaSoggetto scheda_;
  bool mostrata_ = false;
  bool aggiornando_ = false;
  int paginaCorrente_ = 0;
  QHash<QString, QLineEdit*> editori_;
  QHash<QString, QLineEdit*> editoriIndirizzo_;
  QHash<QString, QComboBox*> elenchi_;
  QHash<QString, int> tabelle_;  // the drop-downs' lookup tables
  QHash<QString, QCheckBox*> caselle_;
  QHash<QString, QString> mostrati_;
  QList<QGroupBox*> pannelli_;
  QPlainTextEdit* note_ = nullptr;
  QListWidget* fido_ = nullptr;
  QPushButton* bSalva_ = nullptr;
  QPushButton* bAnnulla_ = nullptr;
  QPushButton* bBlocca_ = nullptr;
  QPushButton* bPagine_ = nullptr;
  QPushButton* bAzzeraIva_ = nullptr;
  QList<QPushButton*> bIndirizzi_;
  QList<QPushButton*> bMastrino_;
  QList<QPushButton*> bSchedaSconto_;
  QCheckBox* cbCancellati_ = nullptr;
  QTableView* gIndirizzi_ = nullptr;
  ColonneDataSet* mIndirizzi_ = nullptr;
  QTabWidget* pagine_ = nullptr;
  QMenu* menuPagine_ = nullptr;
  QHash<int, QWidget*> perTag_;
  QHash<int, QPointer<QWidget>> frame_;
  QPointer<TFrameCondizioniParticolariCliente_RK> fCondizioni_;
  // The application's focus signal reaches into the members: cut before they go, as a card
  // deleted while shown changes the focus from inside QWidget's destructor.
  QList<QMetaObject::Connection> fuoco_;
};

}  // namespace orv
