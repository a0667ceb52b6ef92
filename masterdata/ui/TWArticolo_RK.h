#pragma once
// The item card on screen: it shows the state of its rules (SchedaArticolo) and hands them what
// the user types and clicks; the further pages build their frames the first time they are
// shown, those of later subsystems through RegistroPagineArticolo.
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "masterdata/items/SchedaArticolo.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace orv {

class TFrameAlternativi_RK;
class TFrameConnessioni_RK;
class TFrameDistinta_RK;

class TWArticolo_RK : public QWidget {
  Q_OBJECT
 public:
  // The captions of the pages by number (1 to 7), as the page menu lists them.
  static const QStringList CaptionPagine;

  TWArticolo_RK(TDM_RK& dm, qint64 articolo, qint64 clone_di, QWidget* parent = nullptr);
  ~TWArticolo_RK() override;

  SchedaArticolo& scheda() { return scheda_; }
  // The editor of a field of the item or of its location (null when the card has none).
  QLineEdit* Editor(const QString& campo) const { return editori_.value(campo.toUpper()); }
  QCheckBox* Casella(const QString& campo) const { return caselle_.value(campo.toUpper()); }
  QPushButton* BSalva() const { return bSalva_; }
  QPushButton* BAnnulla() const { return bAnnulla_; }
  QPushButton* BloccaSblocca() const { return bBlocca_; }
  QPushButton* BManodopera() const { return bManodopera_; }
  QPushButton* BCalcolaPrezzi() const { return bPrezzi_; }
  QPushButton* BTraduzioni() const { return bTraduzioni_; }
  QPushButton* BPagine() const { return bPagine_; }
  QTabWidget* RaccoglitorePagine() const { return pagine_; }
  QMenu* MenuPagine() const { return menuPagine_; }
  QMenu* MenuTraduzioni() const { return menuTraduzioni_; }

  // A page menu entry (1 to 7), as choosing it does.
  void SceltaPaginaClick(int numero);
  // The page of that number, null while it does not exist.
  QWidget* Pagina(int numero) const;
  TFrameDistinta_RK* FDistinta() const;
  TFrameAlternativi_RK* FAlternativi() const;
  TFrameConnessioni_RK* FConnessioni() const;
  QWidget* FDocExt() const { return fDocExt_; }
  QWidget* FMovMag() const { return fMovMag_; }
  QWidget* FOrdini() const { return fOrdini_; }

  // Rebuilds the translation menu (false when the card cannot offer it).
  bool PreparaMenuTraduzioni();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // F9 on the VAT code opens the VAT table to choose from, F2 reads the codes again.
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QWidget* PaginaDettagli();
  QLineEdit* NuovoEditore(const QString& campo, QWidget* parent, bool soloLettura = false);
  QLineEdit* Campo(QGridLayout* g, int riga, int colonna, const QString& caption,
                   const QString& campo, bool soloLettura = false);
  QComboBox* Elenco(QGridLayout* g, int riga, int colonna, const QString& caption,
                    const QString& campo);
  QCheckBox* Spunta(const QString& caption, const QString& campo, QWidget* parent);
  QPushButton* Pulsante(const QString& testo, const QString& suggerimento, QWidget* parent);
  void Aggiorna();
  void Lascia(const QString& campo);
  void PaginaCambiata(int indice);
  void CostruisciFrame(int numero, QWidget* pagina);
  bool PuoModificare();
  void Fornitore();
  void Mastrino(const QString& campo, int pulsante);
  void GruppoMerc(int pulsante);

  TDM_RK& dm_;
  SchedaArticolo scheda_;
  bool mostrata_ = false;
  bool aggiornando_ = false;
  int paginaCorrente_ = 0;
  QHash<QString, QLineEdit*> editori_;
  QHash<QString, QComboBox*> elenchi_;
  QHash<QString, QCheckBox*> caselle_;
  QHash<QString, QButtonGroup*> gruppi_;
  QHash<QString, QString> mostrati_;  // the text each editor was last given
  QLabel* lIva_ = nullptr;
  QLabel* lFornitore_ = nullptr;
  QLabel* lDispo_ = nullptr;
  QPlainTextEdit* descrizione_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QPushButton* bSalva_ = nullptr;
  QPushButton* bAnnulla_ = nullptr;
  QPushButton* bBlocca_ = nullptr;
  QPushButton* bManodopera_ = nullptr;
  QPushButton* bPrezzi_ = nullptr;
  QPushButton* bTraduzioni_ = nullptr;
  QPushButton* bPagine_ = nullptr;
  QTabWidget* pagine_ = nullptr;
  QMenu* menuPagine_ = nullptr;
  QMenu* menuTraduzioni_ = nullptr;
  QPointer<TFrameDistinta_RK> fDistinta_;
  QPointer<TFrameAlternativi_RK> fAlternativi_;
  QPointer<TFrameConnessioni_RK> fConnessioni_;
  QPointer<QWidget> fDocExt_, fMovMag_, fOrdini_;
  QHash<int, QWidget*> perNumero_;
  // The application's focus signal reaches into the members: cut before they go, as a card
  // deleted while shown changes the focus from inside QWidget's destructor.
  QList<QMetaObject::Connection> fuoco_;
};

// The item card as the opener of the data module's item cards (VisualizzaSchedaArticolo).
void RegistraSchedeArticoli(TDM_RK& dm);

}  // namespace orv
