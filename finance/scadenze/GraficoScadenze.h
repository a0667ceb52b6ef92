#pragma once
// The cash-flow workbook of the deadlines list ("GraficoScadenze"): the movements of the table
// as they are, and per label (the opening balance, then each month) the money in, the money out
// and the running balance, with a chart of the three.
#include <QString>

namespace orv {

class DataSet;

// `TGrafico` in its order (ETICHETTA, DATA) to `file` (.xlsx, replaced only once whole).
bool ScriviGraficoScadenze(const DataSet& TGrafico, const QString& file, QString* errore = nullptr);

}  // namespace orv
