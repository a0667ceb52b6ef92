#pragma once
// The inventory at a date: each item's stock from the document rows that move the warehouse,
// starting from the last consolidated year, valued at the weighted average cost of the loads;
// its consolidation into INV_CONSOLIDATO; and the inventory frame's commands on its memory
// table (load from stock, drops, removals, the workbook export and import).
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;
class Avanzamento;

// The columns of an inventory row (unique on ARTICOLO).
void StrutturaInventario(MemTable& t);

// Fills `TabInve` with the inventory at `d` and answers whether it can be consolidated (a
// year-end not yet stored) or deconsolidated (a stored one, loaded unchanged).
void CalcolaInventario(TDM_RK& dm, MemTable& TabInve, const QDate& d, bool& consolidabile,
                       bool& deconsolidabile, quint16& anno);

// Any dataset to a workbook at `file_dest` (written as .xlsx): row 1 the field names in
// capitals, one row per record; 32-bit integers, texts and reals filled, other kinds left empty.
// `only_fkdata`: data fields only. False, with the reason, when it could not be written.
bool DataSetToXLS(DataSet& D, const QString& file_dest, bool only_fkdata, Avanzamento* Barra,
                  QString* errore = nullptr);

class Inventario {
 public:
  explicit Inventario(TDM_RK& dm);
  MemTable& TInventario() { return *tabella_; }

  bool consolidabile = false;
  bool deconsolidabile = false;
  int anno = 0;
  QDate data;

  // Computes at the date into the table and keeps what the computation answered.
  void Calcola(const QDate& d);
  // [consolidabile, deconsolidabile, anno, data].
  void InitFrame(const QVariantList& parametri);
  // The host window's title.
  QString Titolo() const;

  // "Consolida inventario per l'anno": after the question, rows in stock stored for the year
  // and their locations, together; on failure nothing is stored and the table is as it was.
  bool ConsolidaClick();
  // "Elimina consolidato": after the question; then recomputes at 31 December when the user
  // says so. `chiudi` is set when the window should close instead.
  bool DeconsolidaClick(bool& chiudi);
  // "Azzera tutto e carica articoli con relativa giacenza anagrafica".
  bool CaricaGiacenze();
  // "nulle", "negative", "gruppo" (of the current row), "tutto": after the question.
  bool Elimina(const QString& quali);
  // Items dragged from the item list ("ARTICOLI_OV"): the rows added.
  int AccettatoreDrag(const QString& testo);
  bool Esporta(const QString& file, QString* errore = nullptr);
  // A workbook of inventory rows; nothing changes when it cannot be read.
  bool Importa(const QString& file);
  // The column (from 1) whose header is `campo` in capitals, the last of equal ones; -1.
  static int GetColonna(const QStringList& intestazioni, const QString& campo);

 private:
  void Consolidato(int annoConsolidato);
  TDM_RK& dm_;
  std::unique_ptr<MemTable> tabella_;
};

}  // namespace orv
