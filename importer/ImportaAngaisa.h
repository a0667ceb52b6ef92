#pragma once
// The plumbing trade's ANGAISA lists: fixed-width records told apart by their first letter, "T"
// the header (list date, currency) and "R" an article; ".AN6" (format 100) and ".AN7"/".AN7B"
// (format 101). A group collects many makers' lists: each import adds or updates one maker's
// articles on SIGLACODICE, keeps every other row, and writes only that maker's catalogue row.
// A zip or a file with its companions: every file of the working folder is read, the header's
// date carried across them.
#include <QStringList>

#include "importer/LettoreTestoListino.h"

namespace orv {

class LettoreAngaisa : public LettoreListino {
 public:
  using LettoreListino::LettoreListino;
  ~LettoreAngaisa() override;

  bool Sostituisce() const override { return false; }
  int Lotto() const override { return 500; }
  int Logo() const override { return 9; }
  bool SvuotaCatalogo() const override { return false; }
  bool RicostruisceCatalogo() const override { return false; }
  // The preview's SIGLA with the maker's name and the last header's date; none when no article
  // was read.
  std::optional<VoceCatalogo> Catalogo() const override;

  bool Apri() override;
  int Totale() const override { return totale_; }
  Esito Leggi(RigaListino& riga) override;
  int RigaFile() const override { return riga_; }

  // The two record layouts, declared once.
  virtual const TracciatoFisso& Testata() const = 0;
  virtual const TracciatoFisso& Articolo() const = 0;

 protected:
  virtual int FineUltimoPrezzo() const = 0;
  // One "R" record into `riga`: Riga, Saltata, or Errore (ErroreRiga) for a figure that is not one.
  virtual Esito Compila(QStringView linea, RigaListino& riga) = 0;
  // A price field of four implied decimals; none when it is not a number.
  static std::optional<double> Prezzo(QStringView v);
  // "Riga N del file X: motivo" for the line read last.
  Esito Guasto(const QString& motivo);
  Esito NonNumero(const QString& campo, QStringView valore);

  QDate dataTesta_{2000, 1, 1};
  QString valuta_;
  QString fornitore_;  // the catalogue row's name

 private:
  bool apriProssimo();
  void testata(QStringView linea);

  QString lavoro_;
  QStringList file_;
  qsizetype prossimo_ = 0;
  QString nome_;
  std::unique_ptr<LineeTesto> testo_;
  QString linea_;  // the line read last, its room kept for the next
  int totale_ = 0, riga_ = 0;
  bool articoli_ = false;
};

class ImportaAngaisa : public LettoreAngaisa {
 public:
  using LettoreAngaisa::LettoreAngaisa;
  static const TracciatoFisso& TracciatoTestata();
  static const TracciatoFisso& Tracciato();
  const TracciatoFisso& Testata() const override { return TracciatoTestata(); }
  const TracciatoFisso& Articolo() const override { return Tracciato(); }

 protected:
  int FineUltimoPrezzo() const override { return 239; }
  Esito Compila(QStringView linea, RigaListino& riga) override;
};

class ImportaAngaisaAN7 : public LettoreAngaisa {
 public:
  using LettoreAngaisa::LettoreAngaisa;
  static const TracciatoFisso& TracciatoTestata();
  static const TracciatoFisso& Tracciato();
  const TracciatoFisso& Testata() const override { return TracciatoTestata(); }
  const TracciatoFisso& Articolo() const override { return Tracciato(); }

 protected:
  int FineUltimoPrezzo() const override { return 840; }
  Esito Compila(QStringView linea, RigaListino& riga) override;

 private:
  QString produttore_;  // the preview's RAGIONE SOCIALE, upper case
};

}  // namespace orv
