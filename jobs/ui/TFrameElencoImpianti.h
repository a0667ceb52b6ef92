#pragma once
// The plant tree frame in its five modes: the search, the tree with its columns by mode, the
// menus that open cards, copy, hide, delete, link and unlink, the drag of an item and the drop
// on another tree (the templates page's drag menu), and the detail panel that edits the current
// row on the customer, plant and contract pages. The rules are AlberoImpianti's.
#include <QMap>
#include <QTreeView>
#include <QVariantList>
#include <QVector>
#include <QWidget>
#include <optional>

#include "jobs/AlberoImpianti.h"
#include "jobs/ui/SupportoFinestre.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QMenu;
class QMimeData;
class QStandardItemModel;

namespace orv {

class Avanzamento;
class TDM_RK;
class TFrameElencoImpianti;

// The item being dragged travels with the drag as this type beside the text "Menu".
inline constexpr char TipoImpiantoTrascinato[] = "application/x-orvilant-impianto";

using AlberoImpiantiVista = VistaTrascinabile<QTreeView>;

class TFrameElencoImpianti : public QWidget, public TrascinamentiFrame {
  Q_OBJECT
 public:
  explicit TFrameElencoImpianti(TDM_RK& dm, QWidget* parent = nullptr);

  // [mode word, value]: the sector (TIPICI), the customer, plant or contract id.
  void InitFrameElencoImpianti(const QVariantList& parametri);
  bool BQueryClick();
  void ApplicaFiltro();
  void Posiziona(qint64 id);

  // Card commands by the menu entry's code (3, 140, 4, 5), with the kind and sector of the
  // entry.
  void OperazioneSuImpianto(int codice, const QString& tipo = QString(),
                            const QString& settore = QString());
  void Clona1Click(int comando);
  void Elimina1Click();
  void Visibile1Click(bool visibile);
  void Associa(qint64 impianto);
  void Disassocia1Click();
  void Apricontratto1Click();
  void PreparaMenu();

  // The drag of an item and its drop beside `sotto` (0: empty space); false when ignored.
  QMimeData* DatiTrascinamento(qint64 id) const;
  bool AccettaDrop(const QMimeData& dati, qint64 sotto);
  // The templates page's drag menu, on the item of the last drop.
  void ClonaCopia1Click(ComandoTrascina comando);
  bool AccettaTrascinamenti() const;
  void IniziaTrascinamento(QAbstractItemView& vista) override;
  bool AccettaSopra(const QMimeData& dati) const override;
  bool Rilascia(const QMimeData& dati, const QPoint& punto) override;

  // The detail panel: "Applica modifiche" writes the edited row, "Annulla modifiche" drops the
  // edit. While a row is edited the tree and the search wait for one of the two.
  bool ApplicaModifiche1Click();
  void AnnullaModifiche1Click();
  bool InModifica() const { return modifica_; }

  RigaImpianto Corrente() const;
  const QVector<RigaImpianto>& Righe() const { return righe_; }
  const PaginaAlberoImpianti& pagina() const { return pagina_; }
  AlberoImpiantiVista* Albero() const { return albero_; }
  QStandardItemModel* Modello() const { return modello_; }
  QLineEdit* Cerca() const { return cerca_; }
  QCheckBox* Nascosti() const { return nascosti_; }
  QMenu* Menu() const { return menu_; }
  QMenu* MenuTrascina() const { return menuTrascina_; }
  QMenu* MenuAssocia() const { return menuAssocia_; }
  QGroupBox* Dettaglio() const { return dettaglio_; }
  QWidget* BarraModifiche() const { return barraModifiche_; }
  // The panel's editor of that IMPIANTI column (SETTORE and FREQUENZA are combos).
  QWidget* CampoDettaglio(const QString& campo) const { return campiDettaglio_.value(campo); }

 private:
  void Mostra(Avanzamento* barra = nullptr);
  void Esegui(const std::function<void()>& lavoro);
  void CaricaImpiantiAssociabili();
  void CostruisciMenu();
  void CostruisciDettaglio();
  void RiempiDettaglio();
  void Modificato();
  void AggiornaModifica();

  TDM_RK& dm_;
  AlberoImpianti albero_dati_;
  PaginaAlberoImpianti pagina_;
  QVector<RigaImpianto> righe_;
  qint64 trascinato_ = 0, sotto_ = 0;  // the templates page's last drop
  bool conMenu_ = true;
  QLineEdit* cerca_ = nullptr;
  QCheckBox* nascosti_ = nullptr;
  AlberoImpiantiVista* albero_ = nullptr;
  QStandardItemModel* modello_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* menuNuovo_ = nullptr;
  QMenu* menuSub_ = nullptr;
  QMenu* menuAssocia_ = nullptr;
  QMenu* menuTrascina_ = nullptr;
  QGroupBox* filtro_ = nullptr;
  QGroupBox* dettaglio_ = nullptr;
  QWidget* barraModifiche_ = nullptr;
  QMap<QString, QWidget*> campiDettaglio_;
  QList<ColonnaImpianti> colonne_;  // the page's columns, with the user's choice of the shown

  QLabel* clienteDettaglio_ = nullptr;
  RigaImpianto inModifica_;  // the row as listed when the edit began
  bool modifica_ = false, riempiendo_ = false;
};

// The tree (host codes 140, 141) and the contract list (150-152), and both as the subject
// card's pages "FrameImpianti" and "FrameContratti".
void RegistraFinestreImpianti(TDM_RK& dm);

}  // namespace orv
