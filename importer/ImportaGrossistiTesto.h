#pragma once
// Three wholesalers' lists of fixed-width text lines, one family: Sonepar (format 11), Fabbi (16)
// and L'Elettrica (18). Each line is one article with its list and net prices; the discount is
// the distance between them. Each brand's earlier rows in the group go at its first sight in the
// file; Sonepar's group keeps the brands its file does not list (the loader does not empty it),
// Fabbi's and L'Elettrica's are replaced whole.
#include <QHash>

#include "importer/LettoreTestoListino.h"

namespace orv {

class LettoreGrossistaTesto : public LettoreTestoListino {
 public:
  using LettoreTestoListino::LettoreTestoListino;

  bool Sostituisce() const override { return true; }
  int Lotto() const override { return 1500; }
  bool SostituisceMarche() const override { return true; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

  // The line layout of the format, declared once.
  virtual const TracciatoFisso& Layout() const = 0;

 protected:
  virtual int FineUltimoPrezzo() const = 0;
  // The layout's columns of one line into `riga`, SIGLA and CODICE included, and its two prices.
  virtual void Compila(QStringView linea, RigaListino& riga, double& listino, double& netto) = 0;
  // The list date of the line's row: the preview's DECORRENZA unless the format says otherwise.
  virtual QDate DataListino(QStringView) { return contesto_.decorrenza; }
};

class ImportaMazzi : public LettoreGrossistaTesto {
 public:
  using LettoreGrossistaTesto::LettoreGrossistaTesto;
  static const TracciatoFisso& Tracciato();
  const TracciatoFisso& Layout() const override { return Tracciato(); }
  int Logo() const override { return 12; }
  // The brand file downloaded first (its makers name the rows), then the list.
  bool Apri() override;

 protected:
  int FineUltimoPrezzo() const override { return 75; }
  void Compila(QStringView linea, RigaListino& riga, double& listino, double& netto) override;

 private:
  QHash<QString, QString> produttori_;
};

class ImportaFabbi : public LettoreGrossistaTesto {
 public:
  using LettoreGrossistaTesto::LettoreGrossistaTesto;
  static const TracciatoFisso& Tracciato();
  const TracciatoFisso& Layout() const override { return Tracciato(); }
  int Logo() const override { return 16; }

 protected:
  int FineUltimoPrezzo() const override { return 129; }
  void Compila(QStringView linea, RigaListino& riga, double& listino, double& netto) override;
};

class ImportaLelettrica : public LettoreGrossistaTesto {
 public:
  using LettoreGrossistaTesto::LettoreGrossistaTesto;
  static const TracciatoFisso& Tracciato();
  const TracciatoFisso& Layout() const override { return Tracciato(); }
  int Logo() const override { return 17; }

 protected:
  int FineUltimoPrezzo() const override { return 210; }
  void Compila(QStringView linea, RigaListino& riga, double& listino, double& netto) override;
  // The date of the first line giving one other than 1 January 2000 (the rows before it keep
  // that day); digits that make no date give the DECORRENZA.
  QDate DataListino(QStringView linea) override;

 private:
  QDate data_;
};

}  // namespace orv
