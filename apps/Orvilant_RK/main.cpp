// Entry point of the main program.
#include <QApplication>
#include <QLabel>

#include "platform/BloccoVersione.h"
#include "platform/FbClient.h"

ORV_BLOCCO_VERSIONE("Gestionale Orvilant", "Orvilant_RK", "Orvilant_RK");

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvilant_RK");
  orv::preparaFirebirdEmbedded();
  QLabel finestra(QStringLiteral("Orvilant_RK"));
  finestra.setWindowTitle(QStringLiteral("Menù principale Orvilant_RK"));
  finestra.show();
  return QApplication::exec();
}
