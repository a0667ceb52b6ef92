#pragma once
// The registration message between programs: the number left-padded with zeros to 18
// characters, the date in the short Italian format, a zero byte; the message kind carries the
// sender's dwData, which must be 0.
#include <QByteArray>
#include <QDate>
#include <QString>

#include "platform/CanaleProgramma.h"

namespace orv::contabilita {

inline constexpr char TitoloLudrafin[] = "Ludrafin RK";

QByteArray CodificaMessaggioRegistrazione(qint64 NReg, const QDate& Data);

struct MessaggioRegistrazione {
  bool numeroValido = false;  // characters 1 to 18 are a whole number
  qint64 NReg = 0;
  QDate Data;                 // today when characters 19 onward are no date
};
MessaggioRegistrazione DecodificaMessaggioRegistrazione(const QByteArray& dati);

// Sends the message to the window of that class (blank: the first window listening) and waits
// for it to be handled; false when no window took it.
bool InviaMessaggioRegistrazione(qint64 NReg, const QDate& Data, const QString& classe);

}  // namespace orv::contabilita
