#include "tests/accounting/SupportoContabile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "accounting/core/StrutturaLudrafin.h"
#include "tests/support/TestSupport.h"

namespace orv::test {

CartellaLudrafin::CartellaLudrafin(bool crea) {
  QFile f(fileConf());
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Generale]\r\nProtocol=Local\r\n[Ludrafin]\r\nDatabase=" + database().toUtf8() +
          "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\n");
  f.close();
  if (crea) {
    QString errore;
    EXPECT_TRUE(contabilita::StrutturaLudrafin::CreaDatabase(database(), "SYSDBA", "masterkey", &errore))
        << errore.toStdString();
    scrittureAsincrone(database());
  }
}

QString CartellaLudrafin::database() const { return QDir(dir_.path()).filePath("LUDRAFIN.FDB"); }
QString CartellaLudrafin::fileConf() const { return QDir(dir_.path()).filePath("CFGDB.txt"); }

std::unique_ptr<contabilita::TDM> CartellaLudrafin::apriTDM() {
  auto dm = std::make_unique<contabilita::TDM>(cartella());
  dm->AfterCreate();
  return dm;
}

QSqlDatabase altraConnessione(const QString& percorso, const QString& nome) {
  return apriDatabase(percorso, nome);
}

}  // namespace orv::test
