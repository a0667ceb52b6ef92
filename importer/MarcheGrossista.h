#pragma once
// The brand names of the reader that is running: a brand code's maker, from a wholesaler's brand
// file downloaded from the brand-file service or from the Metel brand table.
#include <QString>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDMMolvrade;

class MarcheGrossista {
 public:
  explicit MarcheGrossista(TDMMolvrade& dm);

  // SIGLA (5), DENOMINAZIONE (70); closed until loaded.
  MemTable TMemSigle;

  // The brand file of wholesaler `quale` (2 Finpolo, 3 ElettroVeneta, 4 Metel, 12 Sonepar,
  // 15 Elfi) downloaded, unpacked and read into TMemSigle, emptied first. False, with the table
  // left empty, when the download, the archive or its workbook fails.
  bool ImportaMarcheGrossista(int quale);
  // The maker's name of a brand code; the table is loaded from AZIENDEMETEL first when closed.
  // Empty when unknown or on any failure.
  QString PosizionaMarcheGrossista(const QString& marca);

 private:
  void svuota();
  TDMMolvrade& dm_;
};

}  // namespace orv
