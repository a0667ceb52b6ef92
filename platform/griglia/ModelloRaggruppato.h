#pragma once
// Tree stage of the grid: over a flat (already filtered and sorted) model, builds group rows by
// one or more columns, each holding its rows' count and the columns' summaries; data rows are
// the leaves, in the order of the model below. Without grouping it is a flat pass-through.
// Any structural change below rebuilds the tree (one reset): the widget restores expansion.
#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/griglia/Riepilogo.h"

namespace orv {

class ModelloRaggruppato : public QAbstractItemModel {
  Q_OBJECT
 public:
  // True on group rows (any column).
  static constexpr int RuoloGruppo = Qt::UserRole + 500;
  // On group rows: the group's row count, its value, and the summary value of the column.
  static constexpr int RuoloConteggio = Qt::UserRole + 501;
  static constexpr int RuoloValoreGruppo = Qt::UserRole + 502;
  static constexpr int RuoloRiepilogo = Qt::UserRole + 503;

  explicit ModelloRaggruppato(QObject* parent = nullptr);
  ~ModelloRaggruppato() override;

  void setSourceModel(QAbstractItemModel* sorgente);
  QAbstractItemModel* sourceModel() const { return sorgente_; }

  // Columns of the model below, outermost group first; columns out of range are ignored.
  void setColonneGruppo(const QList<int>& colonne);
  const QList<int>& colonneGruppo() const { return colonneGruppo_; }
  // One summary kind per column (missing entries: none).
  void setRiepiloghi(const QList<Riepilogo>& riepiloghi);
  Riepilogo riepilogo(int colonna) const { return riepiloghi_.value(colonna, Riepilogo::Nessuno); }
  // Column of the group rows that carries their caption ("Titolo: valore (n)").
  void setColonnaDidascalia(int colonna);
  // When grouped by the sort column, groups follow its direction.
  void setOrdineGruppi(int colonna, Qt::SortOrder ordine);

  bool isGruppo(const QModelIndex& i) const;
  // The cell of the model below for a data row; invalid for group rows.
  QModelIndex mapToSource(const QModelIndex& i) const;
  QModelIndex mapFromSource(const QModelIndex& s) const;
  // Path of group values from the outermost: stable across rebuilds, to remember expansion.
  QString chiaveGruppo(const QModelIndex& gruppo) const;
  // Summary over every row (the footer).
  QVariant riepilogoTotale(int colonna) const;
  QVariant riepilogoGruppo(const QModelIndex& gruppo, int colonna) const;
  // Whether the column's values are integers (from its first non-null value).
  bool colonnaIntera(int colonna) const;

  QModelIndex index(int riga, int colonna, const QModelIndex& padre = {}) const override;
  QModelIndex parent(const QModelIndex& figlio) const override;
  int rowCount(const QModelIndex& padre = {}) const override;
  int columnCount(const QModelIndex& padre = {}) const override;
  QVariant data(const QModelIndex& i, int ruolo = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& i, const QVariant& valore, int ruolo = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;
  QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& padre = {}) const override;
  void sort(int colonna, Qt::SortOrder ordine = Qt::AscendingOrder) override;

 private:
  struct Nodo;
  Nodo* nodo(const QModelIndex& i) const;  // group node of a group index, root for invalid
  void ricostruisci();
  void costruisci();
  void datiCambiati(const QModelIndex& da, const QModelIndex& a, const QList<int>& ruoli);

  QPointer<QAbstractItemModel> sorgente_;
  QList<QMetaObject::Connection> connessioni_;
  QList<int> colonneGruppo_;
  QList<Riepilogo> riepiloghi_;
  int didascalia_ = 0;
  bool inReset_ = false;
  int ordineColonna_ = -1;
  Qt::SortOrder ordine_ = Qt::AscendingOrder;
  std::unique_ptr<Nodo> radice_;
  // For each row below: the leaf group holding it and its place there.
  std::vector<std::pair<Nodo*, int>> posizione_;
  mutable QList<int> intera_;  // per column: -1 unknown, 0 no, 1 yes
};

}  // namespace orv
