// Entry point of the price-list importer.
#include <QApplication>

#include "platform/BloccoVersione.h"
#include "platform/FbClient.h"

ORV_BLOCCO_VERSIONE("Importatore listini", "Molvrade", "Molvrade");

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Molvrade");
  orv::preparaFirebirdEmbedded();
  return 0;
}
