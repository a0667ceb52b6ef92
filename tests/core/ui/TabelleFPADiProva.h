#pragma once
// The e-invoice code tables' workbook written where the main data module reads it, so a test
// has them without a download: sheet n (1 based) holds the rows `righe(n)` gives.
#include <QDir>
#include <QList>
#include <functional>
#include <gtest/gtest.h>

#include "core/datamodule/TDM_RK.h"
#include "core/datamodule/TabelleFPA.h"
#include "platform/Excel.h"

namespace orv {

inline void ScriviTabelleFPA(TDM_RK& dm, const std::function<QList<CodiceDescrizione>(int)>& righe) {
  ASSERT_TRUE(QDir().mkpath(dm.tabelleFPA().cartella()));
  CartellaExcel c;
  c.nuova("RegimeFiscale");
  for (int i = 1; i <= TabelleFPA::NumeroTabelle; ++i) {
    FoglioExcel& f = i == 1 ? c.foglio(1) : c.inserisciFoglio(i);
    f.impostaCella(1, 1, "CODICE");
    f.impostaCella(1, 2, "DESCRIZIONE");
    int r = 2;
    for (const CodiceDescrizione& v : righe(i)) {
      f.impostaCella(r, 1, v.CODICE);
      f.impostaCella(r++, 2, v.DESCRIZIONE);
    }
  }
  ASSERT_TRUE(c.salva(QDir(dm.tabelleFPA().cartella()).filePath("TabelleFPA.xlsx")));
}

}  // namespace orv
