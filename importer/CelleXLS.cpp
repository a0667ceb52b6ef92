/*
 * Stores cells read from a workbook in two forms. TCellReader passes the texts of one chosen sheet
 * to a TSparseCellArray, which keeps only filled cells, sorted for binary search; CartellaXLS
 * keeps whole sheets as dense rows and answers for the active one. Sheets, rows and columns of
 * CartellaXLS count from 1.
 */
#include "importer/CelleXLS.h"

#include <algorithm>

namespace orv {

void TSparseCellArray::AddValue(int Row, int Col, const QString& Value) {
  FColCount = std::max(FColCount, Col);
  // lower_bound gives the insertion place when the row is missing: with rows 2 and 5, row 4 goes
  // in before 5. GetValue relies on this order.
  auto riga = std::lower_bound(Data.begin(), Data.end(), Row,
                               [](const TSparseRow& r, int n) { return r.Row < n; });
  if (riga == Data.end() || riga->Row != Row) riga = Data.insert(riga, TSparseRow{Row, {}});
  auto& celle = riga->Data;
  auto cella = std::lower_bound(celle.begin(), celle.end(), Col,
                                [](const TSparseCell& c, int n) { return c.Col < n; });
  if (cella != celle.end() && cella->Col == Col)
    cella->Value = Value;
  else
    celle.insert(cella, TSparseCell{Col, Value});
}

QString TSparseCellArray::GetValue(int Row, int Col) const {
  const auto riga = std::lower_bound(Data.begin(), Data.end(), Row,
                                     [](const TSparseRow& r, int n) { return r.Row < n; });
  if (riga == Data.end() || riga->Row != Row) return {};
  const auto cella = std::lower_bound(riga->Data.begin(), riga->Data.end(), Col,
                                      [](const TSparseCell& c, int n) { return c.Col < n; });
  if (cella == riga->Data.end() || cella->Col != Col) return {};
  return cella->Value;
}

bool TCellReader::OnCellRead(const CellaLetta& cella, const InfoCartellaLetta& info) {
  // With a limit of 50, row 51 is the first one refused.
  if (Only50Rows && cella.riga > RigheLette) return false;
  if (cella.foglio != SheetToRead) return false;
  if (SheetData)
    SheetData->AddValue(cella.riga, cella.colonna,
                        FormatValues ? testoMostrato(cella, info) : cella.valore.toString());
  return true;
}

bool CartellaXLS::SelezionaFoglio(int numero) {
  if (numero < 1 || numero > NumeroFogli()) return false;
  attivo_ = numero;
  return true;
}

int CartellaXLS::RowCount() const {
  if (attivo_ < 1 || attivo_ > fogli_.size()) return 0;
  return int(fogli_[attivo_ - 1].righe.size());
}

int CartellaXLS::ColCount() const {
  if (attivo_ < 1 || attivo_ > fogli_.size()) return 0;
  return fogli_[attivo_ - 1].colonne;
}

// The pointer leads into the sheet's own storage, so a later aggiungi can make it invalid.
const CellaLetta* CartellaXLS::Cella(int riga, int colonna) const {
  if (attivo_ < 1 || attivo_ > fogli_.size() || riga < 1 || colonna < 1) return nullptr;
  const Foglio& f = fogli_[attivo_ - 1];
  if (riga > f.righe.size() || colonna > f.righe[riga - 1].size()) return nullptr;
  const CellaLetta& c = f.righe[riga - 1][colonna - 1];
  return c.valore.isValid() ? &c : nullptr;
}

// Numbers must be at least 1. A first cell at row 3, column 2 creates three rows, two of them
// empty; the gap in column 1 has no valid value, so Cella returns null for it.
void CartellaXLS::aggiungi(const CellaLetta& cella) {
  if (fogli_.size() < cella.foglio) fogli_.resize(cella.foglio);
  Foglio& f = fogli_[cella.foglio - 1];
  if (f.righe.size() < cella.riga) f.righe.resize(cella.riga);
  QVector<CellaLetta>& r = f.righe[cella.riga - 1];
  if (r.size() < cella.colonna) r.resize(cella.colonna);
  r[cella.colonna - 1] = cella;
  f.colonne = std::max(f.colonne, cella.colonna);
}

}  // namespace orv
