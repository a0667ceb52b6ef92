#pragma once
// Any other workbook (format 1000) through the layout the user drew: every row of the first
// sheet from the second on, each field from its column, constant or default, merged into the
// layout's group (articles of the group that the sheet does not list stay); the layout is kept
// in the group's catalogue rows under the workbook's name, where the window finds it again.
#include <memory>

#include "importer/LettoreCartellaListino.h"
#include "importer/TracciatoImportazione.h"

namespace orv {

class ImportaXLS : public LettoreCartellaListino {
 public:
  using LettoreCartellaListino::LettoreCartellaListino;

  bool Sostituisce() const override { return false; }
  int Lotto() const override { return 1500; }
  int Logo() const override { return 7; }
  bool SvuotaCatalogo() const override { return false; }
  QString GruppoDelFile() const override;
  std::optional<QByteArray> Configurazione() const override;
  QString NomeFileCatalogo() const override { return contesto_.nomeFile; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

 private:
  QString testo(const QString& campo, int lunghezza) const;
  double numero(const QString& campo, double predefinito) const;
  qint64 intero(const QString& campo, qint64 predefinito) const;
  QDate data(const QString& campo) const;
  std::shared_ptr<const TracciatoImportazione> t_;
};

}  // namespace orv
