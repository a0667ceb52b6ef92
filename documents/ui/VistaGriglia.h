#pragma once
// The shared grid seen by SelezionaRighe: its own filter, the data rows it shows and their
// values by column name, the field a column shows.
#include "documents/services/ServiziRighe.h"

namespace orv {

class GrigliaOrv;

class VistaGriglia : public VistaRighe {
 public:
  explicit VistaGriglia(const GrigliaOrv& griglia) : griglia_(griglia) {}
  Tipo tipo() const override { return Tipo::Griglia; }
  bool filtrata() const override;
  int righeMostrate() const override;
  QVariant valore(int riga, const QString& colonna) const override;
  QString campo(const QString& colonna) const override;

 private:
  const GrigliaOrv& griglia_;
};

}  // namespace orv
