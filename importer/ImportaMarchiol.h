#pragma once
// The Marchiol price list: text lines of 200 characters with "|" at 17, 77 and 140, one article
// each. The maker is named through the Metel brand table, the wholesaler's state codes become
// readable states, and the list and net prices are brought to the same package size when the
// file gives them for different quantities. Loaded into the group in place of its old rows.
#include <QHash>

#include "importer/LettoreTestoListino.h"

namespace orv {

class ImportaMarchiol : public LettoreTestoListino {
 public:
  using LettoreTestoListino::LettoreTestoListino;

  static const TracciatoFisso& Tracciato();
  static constexpr int FineUltimoPrezzo = 158;

  bool Sostituisce() const override { return true; }
  int Lotto() const override { return 20; }
  int Logo() const override { return 13; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

  // The readable state of the line's state code (positions 138-139) and orderable flag (200).
  static QString Stato(const QString& codice, const QString& ordinabile);

 private:
  QHash<QString, QString> metel_;
};

}  // namespace orv
