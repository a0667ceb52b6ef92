#pragma once
// The one grid widget of the suite's list frames, over any QAbstractItemModel:
//  - column order, widths and visibility (the header of the inner view);
//  - grouping by one or more columns: group rows with their count, expanded or collapsed;
//  - column summaries (sum, count, min, max, average) in a footer and on every group row;
//  - a filter (per column: allowed values and/or a text to contain; a search text on all);
//  - sorting by one column (header click or ordina());
//  - its layout saved to and restored from a file of sections and keys.
// Rows go model -> FiltroGriglia (filter, sort) -> ModelloRaggruppato (groups) -> QTreeView;
// no widget per cell, so tens of thousands of rows stay responsive. vista() is a plain
// QAbstractItemView, so the look (TDMSkin::SettaGrafica) styles it like any other.
//
// Columns are addressed by their index in the given model; in layout files by their name
// (nomeColonna: the header's Qt::UserRole when set, else its text), so a layout survives
// columns being added or reordered in the query.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/griglia/Riepilogo.h"

class QAbstractItemModel;
class QMenu;
class QModelIndex;
class QTreeView;

namespace orv {

class FiltroGriglia;
class IniFile;
class ModelloRaggruppato;
class PiedeGriglia;

class GrigliaOrv : public QWidget {
  Q_OBJECT
 public:
  // Class part of the section headers in layout files.
  static constexpr const char* ClasseVista = "TcxGridDBTableView";
  static constexpr const char* ClasseColonna = "TcxGridDBColumn";

  explicit GrigliaOrv(QWidget* parent = nullptr);
  ~GrigliaOrv() override;

  // The model is not owned; replacing it forgets grouping, summaries, filters and tags.
  void setModel(QAbstractItemModel* modello);
  QAbstractItemModel* model() const { return modello_; }
  QTreeView* vista() const { return vista_; }
  ModelloRaggruppato* modelloGruppi() const { return gruppi_; }
  FiltroGriglia* filtro() const { return filtro_; }

  // Columns.
  int numeroColonne() const;
  QString nomeColonna(int colonna) const;
  void setNomeColonna(int colonna, const QString& nome);
  int colonna(const QString& nome) const;  // -1 when none, without regard to case
  void setPosizioneColonna(int colonna, int posizione);  // visual place from 0
  int posizioneColonna(int colonna) const;
  void setLarghezzaColonna(int colonna, int larghezza);
  int larghezzaColonna(int colonna) const;
  void setColonnaVisibile(int colonna, bool visibile);
  bool colonnaVisibile(int colonna) const;
  // Columns in their visual order.
  QList<int> ordineColonne() const;

  // Grouping, outermost first. New groups start collapsed.
  void setRaggruppamento(const QList<int>& colonne);
  QList<int> raggruppamento() const;
  void espandiTutto();
  void comprimiTutto();

  // Summaries: one kind per column, shown in the footer and on the group rows.
  void setRiepilogo(int colonna, Riepilogo r);
  Riepilogo riepilogo(int colonna) const;
  QVariant valorePiede(int colonna) const;
  QString testoPiede(int colonna) const;

  // Totals mark of a column (1 shows totals), kept in layout files as the key Tag.
  void setTagColonna(int colonna, int tag);
  int tagColonna(int colonna) const;
  // Summaries rebuilt from the marks: a sum on every marked integer or decimal column,
  // none elsewhere.
  void VisualizzaTotali();

  // Filter and sort.
  void setFiltroValori(int colonna, const QStringList& valori);
  void setFiltroTesto(int colonna, const QString& testo);
  void setTestoRicerca(const QString& testo);
  void rimuoviFiltri();
  void ordina(int colonna, Qt::SortOrder ordine = Qt::AscendingOrder);
  int colonnaOrdinamento() const;
  Qt::SortOrder versoOrdinamento() const;
  int righeVisibili() const;  // data rows passing the filter

  // The row of the given model under a cell of the view; invalid for group rows.
  QModelIndex indiceSorgente(const QModelIndex& cellaVista) const;
  QModelIndex indiceVista(const QModelIndex& cellaSorgente) const;

  // Layout. `vistaNome` names the view's section ("[Vista: TcxGridDBTableView]", the fourth
  // line of the file); empty: the widget's object name, or "Vista".
  void salvaLayout(IniFile& file, const QString& vistaNome = QString()) const;
  // Applies a stored layout: columns found by name, others keep their state and Tag 0.
  // False when the file holds no view section.
  bool ripristinaLayout(const IniFile& file);
  QString nomeVista() const;

  // The header's context menu for a column (group by it, expand or collapse, its summary,
  // hide it, show the others, drop the filters); the right click on the header opens it.
  // The menu belongs to the grid and is freed when closed.
  QMenu* menuIntestazione(int colonna);

 signals:
  void riepiloghiCambiati();

 private:
  void aggiornaRiepiloghi();
  void aggiornaDidascalia();
  void ricordaEspansi();
  void ripristinaEspansi();
  void raccogliEspansi(const QModelIndex& padre);
  void applicaEspansi(const QModelIndex& padre);

  QPointer<QAbstractItemModel> modello_;
  FiltroGriglia* filtro_ = nullptr;
  ModelloRaggruppato* gruppi_ = nullptr;
  QTreeView* vista_ = nullptr;
  PiedeGriglia* piede_ = nullptr;
  QStringList nomi_;            // explicit names, per column ("" = from the header)
  QList<Riepilogo> riepiloghi_;
  QList<int> tag_;
  QHash<int, int> larghezzeNascoste_;
  QSet<QString> espansi_;       // keys of the expanded groups, kept across rebuilds
};

}  // namespace orv
