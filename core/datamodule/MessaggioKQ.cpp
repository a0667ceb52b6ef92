// The registration message of the main data module to the accounting program's window.
#include "core/datamodule/TDM_RK.h"
#include "core/util/TestiListe.h"
#include "platform/CanaleProgramma.h"
#include "platform/Codifica.h"
#include "platform/FormatoItaliano.h"

namespace orv {

QByteArray TDM_RK::TestoMessaggio_KQ(qint64 NReg, const QDate& Data) {
  QByteArray testo =
      codificaWindows1252(RiempiZeri(QString::number(NReg), 18) + formatoData(Data));
  testo.append('\0');  // the receiver reads up to the terminating zero, which is sent
  return testo;
}

bool TDM_RK::InviaMessaggio_KQ(qint64 NReg, const QDate& Data) {
  if (NReg < 0) return false;
  // No listener is no error: the posting stands and the user is not told.
  return CanaleProgramma::invia(QString::fromLatin1(ClasseFinestraLudrafin),
                                CanaleProgramma::KindRegistrazione, TestoMessaggio_KQ(NReg, Data));
}

}  // namespace orv
