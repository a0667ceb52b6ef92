#pragma once
// How the accounting program reaches its database: the parameters built from CFGDB.txt
// (section Generale first, then section Ludrafin) and the connection test behind the
// configuration window; the engine they choose and the opening are the suite's.
#include <QSqlDatabase>
#include <QString>

#include "platform/ConnessioneFb.h"

namespace orv {
class Interazione;
}

namespace orv::contabilita {

inline constexpr char SezioneLudrafin[] = "Ludrafin";

// The parameters of ConnettiDB from a CFGDB.txt: every line of Generale, then the keys of
// section Ludrafin; false when the file does not exist.
bool LeggiParametriLudrafin(const QString& fileConf, ParametriDb* parametri);

// Where the parameters lead, with the administrator as user when they name none.
DestinazioneDb DestinazioneLudrafin(const ParametriDb& parametri);

// Opens `db` (a QIBASE connection) with the parameters, UTF8; never creates the file (the
// structure routines do). The failure with the engine's words when it does not open.
FbEsito ApriConnessioneLudrafin(QSqlDatabase& db, const ParametriDb& parametri);

// The fields of the configuration window and its test, without the window.
class ConfigDB {
 public:
  // `fileConf`: the CFGDB.txt of the program's folder, existing or not.
  ConfigDB(QString cartellaProgramma, QString fileConf);

  QString Database, Utente, Password, Server, NomeIstanza;
  // The effective Protocol of the connection (Generale's, or the section's with its server).
  QString Protocollo;
  // The engine's words of the last failed test.
  QString Motivo;
  // Started from a network share: a local server cannot serve other desks.
  bool ProgrammaInRete = false;
  int TestOk = -1;

  // Fields from Ludrafin, else Generale, else the constants.
  void CaricaPredefiniti();
  // 0 connected; -2 login refused; -3 password expired; -4 no server; -5 other error;
  // -6 aborted; -7 client run with a local server. Messages only with `gui`, but the
  // installation question is asked in any case.
  int GoTest(bool gui, Interazione& interazione);
  // A one-desk install whose database file is not there yet: the program creates it.
  bool EmbeddedSenzaFile() const;
  // Writes section Ludrafin after a passed test; false when the file cannot be written.
  bool SalvaImpostazioni() const;

  const QString& cartellaProgramma() const { return cartella_; }
  const QString& fileConf() const { return fileConf_; }

 private:
  QString cartella_;
  QString fileConf_;
};

// Whether the folder lives on a network file system.
bool CartellaInRete(const QString& cartella);

}  // namespace orv::contabilita
