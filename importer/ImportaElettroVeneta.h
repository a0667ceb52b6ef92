#pragma once
// The ElettroVeneta price list: a text file of 247-character lines, one article each with its
// list price, up to four discounts and its net price, loaded into the preview's group in place
// of its old rows.
#include "core/util/PercorsiProcessi.h"
#include "importer/LettoreListino.h"
#include "platform/RecordFissi.h"

#include <memory>

namespace orv {

class ImportaElettroVeneta : public LettoreListino {
 public:
  explicit ImportaElettroVeneta(ContestoLettore contesto);

  // The line layout, declared once.
  static const TracciatoFisso& Tracciato();
  // A line shorter than this without its CR LF was cut before its last price.
  static constexpr int FineUltimoPrezzo = 156;

  bool Sostituisce() const override { return true; }
  int Lotto() const override { return 1500; }
  int Logo() const override { return 2; }
  bool Apri() override;
  int Totale() const override { return totale_; }
  Esito Leggi(RigaListino& riga) override;
  int RigaFile() const override { return riga_; }

  // The list file found in the working folder once Apri ran.
  QString FileListino() const { return file_; }

 private:
  QString file_, nome_;
  std::unique_ptr<TTextStream> testo_;
  int totale_ = 0;
  int riga_ = 0;
  bool finito_ = false;
  const RigaListino* costanti_ = nullptr;  // the row whose constant columns are written
};

}  // namespace orv
