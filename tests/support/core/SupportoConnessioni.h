#pragma once
// Helpers of the connection tests: the private server (tests/support/ServerFirebird.h) and a
// catcher of message dialogs.
#include <QStringList>
#include <QTimer>

#include "tests/support/ServerFirebird.h"

namespace orv::test {

// Presses the first button of every message dialog that opens while it lives, noting texts and
// titles in order.
class RaccoltaMessaggi {
 public:
  RaccoltaMessaggi();
  QStringList testi;
  QStringList titoli;

 private:
  QTimer timer_;
};

}  // namespace orv::test
