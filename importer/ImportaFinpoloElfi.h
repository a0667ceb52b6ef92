#pragma once
// The Finpolo (format 2) and Elfi (15) price lists: an article file ".AGG" and a discount file
// ".SCO" of fixed-width lines, delivered as a pair of files or a zip. Each article takes the net
// price the discount file gives for its machine code, else the cascade of discounts of its
// brand and discount family; the makers come from the wholesaler's brand file. It replaces the
// group's rows.
#include <QHash>

#include "importer/LettoreTestoListino.h"

namespace orv {

class ImportaFinpoloElfi : public LettoreTestoListino {
 public:
  ImportaFinpoloElfi(ContestoLettore contesto, int codice)
      : LettoreTestoListino(std::move(contesto)), codice_(codice) {}

  static const TracciatoFisso& TracciatoSconti();
  static const TracciatoFisso& TracciatoArticoli();

  bool Sostituisce() const override { return true; }
  int Lotto() const override { return 1500; }
  int Logo() const override { return codice_ == 15 ? 15 : 0; }
  bool AmmetteCodiceVuoto() const override { return true; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

  struct Sconti {
    double sc[5] = {0, 0, 0, 0, 0};
    double nettissimo = 0;
    // What every article of the family takes, worked out once: the five combined and each
    // rounded to cents.
    double totale = 0, totaleArrotondato = 0;
    double arrotondati[5] = {0, 0, 0, 0, 0};
  };

 private:
  void importaSconti(const QString& file);
  int codice_;
  QHash<QString, Sconti> perFamiglia_;   // brand code of the discount table + family code
  QHash<QString, Sconti> perMacchina_;   // article machine code
  QHash<QString, QString> produttori_;
  // The family look-up's key, its room kept from line to line.
  const QString& chiaveFamiglia(QStringView sigla, QStringView famiglia);
  QString chiave_;
};

}  // namespace orv
