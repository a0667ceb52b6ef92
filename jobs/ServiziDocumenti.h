#pragma once
// Document services of the main data module: the letter-of-intent check, the fulfilment state
// of an order, a document type's release flag and the display text of prices.
#include <QString>
#include <QVariant>

#include "core/datamodule/ServiziDM.h"

namespace orv {

class TDM_RK;

// A price in the Italian format with 2 to 5 decimals: as many as its 3rd to 5th decimal digits
// need; 2 for a value not above 0 or not a number. Thousands separators only for display.
QString TestoCampoFloat(const QVariant& valore, bool display = true);

class ServiziDocumenti : public IServiziDocumentiDM {
 public:
  explicit ServiziDocumenti(TDM_RK& dm);

  bool FuoriPlafond(qint64 cli) override;
  QString GetStatoOrdine(qint64 id) override;
  QString GetFlagDisimpegna(const QString& tipodoc) override;
  void CampoFloatGetText(const QVariant& valore, QString& Text, bool DisplayText) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
