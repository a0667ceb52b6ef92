#pragma once
// The update of the outside party's lists (its special list, the small and full yearly Metel
// packages): the catalogue workbook ELENCO_1.XLS of the kind's download folder, and one list's
// archive of workbooks loaded into its 27 partition tables in one transaction, the prefix's
// trigger and indexes (the word index with them) off during the load and on again in every path.
// The window TWListiniDaAggiornare2 and `orv_listini_db aggiorna-xq5` drive it. The download
// area is the setting [Listini] Sito_XQ5; none is built in.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include "pricelist/data/AggiornaListini.h"

namespace orv {

class FoglioExcel;
class TDMPexoral;

// One row of the catalogue as the window shows it.
struct ListinoXQ5 {
  QString gruppo, sigla, denominazione;
  QDate dataDisponibile, ultimoAggiornamento;
  bool attivato = false;
};

class AggiornaXQ5 {
 public:
  // `tipo` 1 the special list, 10 the small Metel package, 20 the full one.
  AggiornaXQ5(TDMPexoral& dm, int tipo);
  static bool TipoValido(int tipo) { return tipo == 1 || tipo == 10 || tipo == 20; }

  int Tipo() const { return tipo_; }
  QString Titolo() const;
  // The catalogue group of the loaded lists and the prefix of their tables.
  QString Gruppo() const;
  QString Prefisso() const;
  // The kind's folder of the download area, "/" ended; empty without the setting.
  QString Area() const;
  // The work folder of today's downloads.
  QString CartellaLavoro() const;

  // Downloads ELENCO.zip and reads its workbook; false (the list left empty) when it could not
  // be downloaded or read.
  bool LeggiElenco(QList<ListinoXQ5>& elenco);
  // Tells the outside party's program that an update starts; nobody listening is no error.
  void NotificaInizio();
  // Downloads and loads one list; its catalogue row is written only when every row went in.
  EsitoListino AggiornaSiglaCorrente(const ListinoXQ5& listino);
  // Loads the workbooks of a folder (its own transaction).
  EsitoListino ImportaListinoInternet(const QString& cartella, const ListinoXQ5& listino);

  // The partition of a SIGLA: its upper-cased first letter, "0" for a digit or anything else.
  static QString Partizione(const QString& sigla);
  // The 52 values of a sheet row (columns 1 to 52), the columns not read stored as 0 or empty.
  static QVariantList Articolo(const FoglioExcel& foglio, int riga);

  ControlloCorsa controllo;
  int lotto = 1000;

 private:
  TDMPexoral& dm_;
  int tipo_;
  QString sito_;
};

}  // namespace orv
