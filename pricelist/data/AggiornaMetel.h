#pragma once
// The update of the followed Metel brands: a brand followed (registered in the catalogue with an
// old date, so that it shows as to update), and one brand's current list downloaded, unpacked and
// written into the Metel group's partition in one transaction. The update file <SIGLA>_MET.txt
// is a fixed-width text whose first line is a header; its layout is declared once, in
// Tracciato(). The window TWListiniDaAggiornare and `orv_listini_db aggiorna-metel` drive it.
#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariantList>

#include "pricelist/data/AggiornaListini.h"

namespace orv {

class BersaglioScaricamento;
class TDMPexoral;
class TracciatoFisso;

class AggiornaMetel {
 public:
  explicit AggiornaMetel(TDMPexoral& dm);

  // The columns of <SIGLA>_MET.txt, each named after the column it fills.
  static const TracciatoFisso& Tracciato();
  // The 52 values of the partition's columns, in their order, from one line of the file.
  static QVariantList Articolo(QStringView riga, const QDate& oggi);

  // Makes a brand followed: its catalogue row (updated when there is one) and AZIENDEMETEL's
  // ATTIVATA 1, both dated 01/01/2000. False when a statement was refused.
  bool Gestisci(const QString& sigla, const QString& ragsoc);

  // Downloads <Metel_Ver2><SIGLA>ZIP.zip, unpacks it and loads <SIGLA>_MET.txt. The progress
  // of the transfer goes to the grid cell (record, colonna) of PB, when given.
  EsitoListino AggioListiniMetelNoThread(const QString& sigla, BersaglioScaricamento* PB = nullptr,
                                         int record = 0, int colonna = 0);
  // The load alone, from an unpacked file: every row and the brand's dates in one transaction,
  // kept only when the whole file was read; a refused row is skipped and counted.
  EsitoListino CaricaFile(const QString& sigla, const QString& file);

  // Before a run of several brands: the Metel group's word triggers off, so that the loads do
  // not feed the word index row by row; DopoCorsa (or the destructor) rebuilds it once.
  void InizioCorsa();
  // After a run: the word index rebuilt when InizioCorsa switched it off; when no brand failed
  // and the image database is connected, the image flags of the Metel group recomputed.
  void DopoCorsa(bool fallimenti);
  ~AggiornaMetel();
  AggiornaMetel(const AggiornaMetel&) = delete;
  AggiornaMetel& operator=(const AggiornaMetel&) = delete;

  ControlloCorsa controllo;
  int lotto = 1500;

 private:
  void riaccendiParole();
  TDMPexoral& dm_;
  bool paroleSpente_ = false;
};

}  // namespace orv
