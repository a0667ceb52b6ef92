// A download from a server that takes the connection and never answers ends within its stall
// limit, leaving the file as it was.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "core/util/Scaricamento.h"

namespace orv {
namespace {

TEST(Scaricamento, UnServerMutoFinisceEntroLoStallo) {
  QTcpServer muto;
  ASSERT_TRUE(muto.listen(QHostAddress::LocalHost, 0));
  QTemporaryDir cartella;
  const QString file = cartella.filePath("tabelle.zip");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("prima");
  }
  LimitiScaricamento limiti;
  limiti.connessione = 1;
  limiti.totale = 60;
  limiti.stallo = 1;
  QElapsedTimer tempo;
  tempo.start();
  EXPECT_FALSE(ScaricaFile(QStringLiteral("http://127.0.0.1:%1/tabelle.zip").arg(muto.serverPort()),
                           file, nullptr, limiti));
  EXPECT_LT(tempo.elapsed(), 5000);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "prima");
}

}  // namespace
}  // namespace orv
