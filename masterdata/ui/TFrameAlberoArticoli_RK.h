#pragma once
// One of the two classification trees of the items, loaded a level at a time, with the menu of
// its node edits for users who may change items. Hosted by the goods-group picker (and later by
// the item list). The rules are AlberoArticoli's.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "masterdata/items/AlberoArticoli.h"

class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv {

class TFrameAlberoArticoli_RK : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameAlberoArticoli_RK(TDM_RK& dm, QWidget* parent = nullptr);

  // (Re)builds the tree of that kind: 0 goods groups, any other the code parts.
  void InitAlbero(int tipo);
  QTreeWidgetItem* FindNodo(qint64 id) const;
  QTreeWidgetItem* PosizionaNodo(qint64 id);
  // The node under the last right-click or double-click.
  QTreeWidgetItem* NodoPopup = nullptr;
  // Receives the chosen node's full code, when given.
  QPointer<QLineEdit> SpazioEdit;
  int Tipo_Albero = 0;

  QTreeWidget* Albero() const { return albero_; }
  QMenu* Menu() const { return menu_; }
  // The node selected, or none.
  QTreeWidgetItem* Selezionato() const;
  static qint64 Id(const QTreeWidgetItem* n);
  static QString CodiceCompleto(const QTreeWidgetItem* n);
  // A menu command by its caption on NodoPopup.
  void Comando(const QString& caption);

 private:
  QTreeWidgetItem* AddNodo(const NodoAlbero& n, QTreeWidgetItem* padre);
  void Espandi(QTreeWidgetItem* n);
  void Comprimi(QTreeWidgetItem* n);
  void Modifica(bool nuovo, int come);
  void PreparaMenu();

  TDM_RK& dm_;
  std::unique_ptr<AlberoArticoli> regole_;
  QTreeWidget* albero_ = nullptr;
  QMenu* menu_ = nullptr;
  bool caricando_ = false;
};

}  // namespace orv
