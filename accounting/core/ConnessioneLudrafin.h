#pragma once
// How the accounting program reaches its database: the parameters built from CFGDB.txt
// (section Generale first, then section Ludrafin), the engine they choose, and the connection
// test behind the configuration window.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace orv {
class Interazione;
}

namespace orv::contabilita {

inline constexpr char SezioneLudrafin[] = "Ludrafin";

struct ParametroConnessione {
  QString chiave;
  QString valore;
};

// Connection parameters in file order; names are compared without regard to case.
class ParametriLudrafin {
 public:
  void aggiungi(const QString& chiave, const QString& valore);
  // Replaces the value of an existing name, or appends it.
  void imposta(const QString& chiave, const QString& valore);
  bool contiene(const QString& chiave) const;
  QString valore(const QString& chiave) const;
  const QList<ParametroConnessione>& righe() const { return righe_; }

  // Protocol empty or "Local" (any case): the embedded engine opens the file by its path.
  bool motoreIncorporato() const;
  // Plain path for the embedded engine, "server:path" otherwise.
  QString nomeDatabase() const;

 private:
  QList<ParametroConnessione> righe_;
  int indice(const QString& chiave) const;
};

// The parameters of ConnettiDB from a CFGDB.txt; false when the file does not exist.
bool LeggiParametriLudrafin(const QString& fileConf, ParametriLudrafin* parametri);

// Opens `db` (a QIBASE connection) with the parameters, UTF8; the error text in `errore`.
bool ApriConnessioneLudrafin(QSqlDatabase& db, const ParametriLudrafin& parametri,
                             QString* errore = nullptr);

// The fields of the configuration window and its test, without the window.
class ConfigDB {
 public:
  // `fileConf`: the CFGDB.txt of the program's folder, existing or not.
  ConfigDB(QString cartellaProgramma, QString fileConf);

  QString Database, Utente, Password, Server, NomeIstanza;
  // Started from a network share: a local server cannot serve other desks.
  bool ProgrammaInRete = false;
  int TestOk = -1;

  // Fields from Ludrafin, else Generale, else the constants.
  void CaricaPredefiniti();
  // 0 connected; -2 login refused; -3 password expired; -4 no server; -5 other error;
  // -6 aborted; -7 client run with a local server. Messages only with `gui`, but the
  // installation question is asked in any case.
  int GoTest(bool gui, Interazione& interazione);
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
