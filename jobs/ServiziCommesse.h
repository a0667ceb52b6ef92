#pragma once
// The main data module's services that live with jobs and maintenance: print templates and
// attachments, payments and first note, document services, small services, and the jobs' own
// (jobs made on the fly, the batch labour queue).
#include <QString>
#include <functional>
#include <memory>

#include "core/datamodule/RegistroServizi.h"

namespace orv {

class CodaManodopera;
class TDM_RK;

// TDM_RK.CreaCommessaAlVolo and TDM_RK.InserisciManodoperaBatch.
class ICommesseDM {
 public:
  virtual ~ICommesseDM() = default;
  // Throws ErroreDati.
  virtual qint64 CreaCommessaAlVolo(qint64 c_padre, qint64 cli, const QString& cod,
                                    const QString& d1, const QString& d2) = 0;
  // Shows the queue's window (brought forward when open) and queues one hour of the labour
  // item on the job; false when the row could not be completed.
  virtual bool InserisciManodoperaBatch(qint64 idtecnico, qint64 idcommessa) = 0;
  // The queue of the window "WManodoperaBatch"; it lives as long as the window.
  virtual CodaManodopera& CodaManodoperaBatch() = 0;
  virtual void ChiudiManodoperaBatch() = 0;
  // The windows register how the queue's window is shown; without it the queue is headless.
  virtual void setMostraManodopera(std::function<void()> mostra) = 0;
};
template <>
struct Servizio<ICommesseDM> : Obbligatorio {
  static constexpr char nome[] = "ICommesseDM";
};

// Registers them on the data module (Orvilant_RK and the headless tools call it at start).
void RegistraServiziCommesse(TDM_RK& dm);

}  // namespace orv
