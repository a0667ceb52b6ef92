#pragma once
// A program folder of the accounting program in a temporary directory: CFGDB.txt for the
// embedded engine and, when asked, LUDRAFIN.FDB created with its base objects (a throwaway
// file: forced writes off).
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "accounting/core/TDM.h"
#include "tests/support/TestSupport.h"

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join("|").toStdString() << ']';
}

namespace orv::test {

class CartellaLudrafin {
 public:
  // `crea`: create the database file with the base objects (not upgraded), forced writes off.
  explicit CartellaLudrafin(bool crea = true);
  // A folder whose database is a copy of one upgraded database made once for every test
  // process of the build (cheap per test).
  static std::unique_ptr<CartellaLudrafin> Aggiornata();
  QString cartella() const { return dir_.path(); }
  QString database() const;
  QString fileConf() const;
  // A data module on the folder, connected and upgraded.
  std::unique_ptr<contabilita::TDM> apriTDM();

 private:
  QTemporaryDir dir_;
};

// LudrafinRK beside the tests' build, and one run of it to its end (exit code and merged output).
QString ProgrammaLudrafin();
FineProcesso EseguiLudrafin(const QStringList& argomenti, int ms = 120000);

// The lines of a text file beside the tests (data/), its last line ended by LF.
QStringList RigheDelModello(const QString& nome);

// A second, independent connection on the same file.
QSqlDatabase altraConnessione(const QString& percorso, const QString& nome);

}  // namespace orv::test
