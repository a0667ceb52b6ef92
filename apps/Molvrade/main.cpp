// Entry point of the price-list importer.
#include <QApplication>

#include "platform/FbClient.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Molvrade");
  orv::preparaFirebirdEmbedded();
  return 0;
}
