#pragma once
// What the importer keeps of a workbook: the whole of it as the file holds it (CartellaXLS), or,
// for previews and probes, only the text the first rows of the first sheet show, in a sparse
// store filled by a cell reader that stops the reading there.
#include <QString>
#include <QVector>
#include <vector>

#include "platform/Excel.h"

namespace orv {

// Rows and cells from 1, each kept sorted and found by binary search.
struct TSparseCell {
  int Col = 0;
  QString Value;
};
struct TSparseRow {
  int Row = 0;
  std::vector<TSparseCell> Data;
};

class TSparseCellArray {
 public:
  // Replaces the cell's value, or inserts the cell (and its row) at its sorted place.
  void AddValue(int Row, int Col, const QString& Value);
  // Empty when the row or the cell is not stored.
  QString GetValue(int Row, int Col) const;
  // The highest row stored; 0 when nothing is.
  int RowCount() const { return Data.empty() ? 0 : Data.back().Row; }
  // The highest column ever stored.
  int ColCount() const { return FColCount; }

 private:
  std::vector<TSparseRow> Data;
  int FColCount = 0;
};

// Stores the cells of one sheet into a sparse store while the workbook is read; answers false
// (stop reading) at the first cell past row 50 when limited, or of another sheet.
class TCellReader {
 public:
  TCellReader(bool aOnly50Rows, TSparseCellArray* aSheetData, bool aFormatValues)
      : Only50Rows(aOnly50Rows), FormatValues(aFormatValues), SheetData(aSheetData) {}
  // The sheet to read: the first.
  int OnStartReading() {
    SheetToRead = 1;
    return SheetToRead;
  }
  // The text the cell shows (with FormatValues) or its raw value as text.
  bool OnCellRead(const CellaLetta& cella, const InfoCartellaLetta& info);

  static constexpr int RigheLette = 50;
  bool Only50Rows = false;
  bool FormatValues = false;
  TSparseCellArray* SheetData = nullptr;
  int SheetToRead = 0;
};

// A workbook opened by ApriXLS. In virtual mode it holds no cells (the module's sparse store
// has the first rows); otherwise every cell of every sheet, with its kind and number format.
class CartellaXLS {
 public:
  bool Virtuale() const { return virtuale_; }
  const InfoCartellaLetta& Info() const { return info_; }
  int NumeroFogli() const { return int(info_.fogli.size()); }
  // From 1; false when there is no such sheet.
  bool SelezionaFoglio(int numero);
  int FoglioAttivo() const { return attivo_; }
  QString NomeFoglio() const { return info_.fogli.value(attivo_ - 1); }
  // The active sheet's last row and column holding a cell (0 in virtual mode).
  int RowCount() const;
  int ColCount() const;
  // The active sheet's cell, or nullptr when it holds none there.
  const CellaLetta* Cella(int riga, int colonna) const;

 private:
  friend class TDMMolvrade;
  struct Foglio {
    QVector<QVector<CellaLetta>> righe;  // an empty cell has an invalid value
    int colonne = 0;
  };
  void aggiungi(const CellaLetta& cella);

  bool virtuale_ = false;
  InfoCartellaLetta info_;
  QVector<Foglio> fogli_;
  int attivo_ = 1;
};

}  // namespace orv
