// Entry point of the accounting program.
#include <QApplication>

#include "platform/FbClient.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("LudrafinRK");
  orv::preparaFirebirdEmbedded();
  return 0;
}
