#pragma once
// The main data module's maintenance services: the deadline generators the contract card and
// the visit schedule call, and the opening of the visit card (the windows register how).
#include <QDate>
#include <QString>
#include <functional>

#include "core/datamodule/RegistroServizi.h"
#include "jobs/ScadenzeManutenzione.h"

namespace orv {

class DataSet;
class TDM_RK;

class IManutenzioniDM {
 public:
  virtual ~IManutenzioniDM() = default;
  // Throw ErroreDati (see ScadenzeManutenzione).
  virtual void GeneraScadenzeFatturazioneContratti(DataSet* Dataset_Contratto,
                                                   qint64 contratto) = 0;
  virtual void GeneraScadenzeRinnovoContratti(qint64 contratto) = 0;
  virtual void GeneraScadenzeImpianto(qint64 contratto, qint64 impianto, int da_anno, int a_anno,
                                      int only_periodo) = 0;
  virtual void GeneraScadenzeContratto(DataSet* Dataset_Contratto, qint64 contratto) = 0;
  virtual int CalcolaScadenzeManutenzione(qint64 contratto, qint64 cliente, qint64 impianto) = 0;
  void ProssimaDataVisita(const Frequenza& f, const QDate& inizio, PassoVisita& passo) {
    orv::ProssimaDataVisita(f, inizio, passo);
  }

  // The visit card on the ids joined by "+" ("NUOVOTICKET": a new request), and on the
  // visits of a planner appointment. Without a window registered they do nothing.
  virtual void ApriScadManut(const QString& elenco) = 0;
  virtual void ApriPlannerItem(const QString& dbkey) = 0;
  // ids, planner key, window key.
  using ApriScheda = std::function<void(const QString&, const QString&, const QString&)>;
  virtual void setApriScheda(ApriScheda apri) = 0;
};
template <>
struct Servizio<IManutenzioniDM> : Obbligatorio {
  static constexpr char nome[] = "IManutenzioniDM";
};

// The visit ids of the appointment, joined by "+" (empty when none points to it).
QString VisiteDellAppuntamento(const QSqlDatabase& db, const QString& dbkey);

void RegistraServiziManutenzioni(TDM_RK& dm);

}  // namespace orv
