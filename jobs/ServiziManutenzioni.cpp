/*
 * Offers the maintenance services as one object on the data module. Deadline work is handed to a
 * single ScadenzeManutenzione built on the main connection. Opening a visit card turns the request
 * into visit ids, a planner key and a window key, and passes them to the registered callback.
 */
#include "jobs/ServiziManutenzioni.h"

#include "core/datamodule/TDM_RK.h"
#include "jobs/QueryDati.h"

namespace orv {

namespace {

// The window key: 0-9, A-Z and "_" only.
QString ChiaveFinestra(const QString& testo) {
  QString k;
  // Other characters are dropped, not converted: "12+34" gives "1234", and a lower-case letter
  // disappears.
  for (const QChar c : testo)
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_') k += c;
  return k;
}

class ManutenzioniDM : public IManutenzioniDM {
 public:
  explicit ManutenzioniDM(TDM_RK& dm) : dm_(dm), scadenze_(dm.Connessione) {}
  void GeneraScadenzeFatturazioneContratti(DataSet* record, qint64 contratto) override {
    scadenze_.GeneraScadenzeFatturazioneContratti(record, contratto);
  }
  void GeneraScadenzeRinnovoContratti(qint64 contratto) override {
    scadenze_.GeneraScadenzeRinnovoContratti(contratto);
  }
  void GeneraScadenzeImpianto(qint64 contratto, qint64 impianto, int da_anno, int a_anno,
                              int only_periodo) override {
    scadenze_.GeneraScadenzeImpianto(contratto, impianto, da_anno, a_anno, only_periodo);
  }
  void GeneraScadenzeContratto(DataSet* record, qint64 contratto) override {
    scadenze_.GeneraScadenzeContratto(record, contratto);
  }
  int CalcolaScadenzeManutenzione(qint64 contratto, qint64 cliente, qint64 impianto) override {
    return scadenze_.CalcolaScadenzeManutenzione(contratto, cliente, impianto, dm_.interazione());
  }
  void ApriScadManut(const QString& elenco) override {
    if (!apri_) return;
    // A new request passes no ids, but its window key still comes from the word itself:
    // "SMNUOVOTICKET". The list "12+34" gives "SM1234".
    apri_(elenco == QLatin1String("NUOVOTICKET") ? QString() : elenco, QString(),
          QStringLiteral("SM") + ChiaveFinestra(elenco));
  }
  void ApriPlannerItem(const QString& dbkey) override {
    if (!apri_) return;
    // The visits are looked up only when a callback is there to use them. This key has no "SM"
    // prefix, unlike the one made from a list of ids.
    apri_(VisiteDellAppuntamento(dm_.Connessione, dbkey), dbkey, ChiaveFinestra(dbkey));
  }
  void setApriScheda(ApriScheda apri) override { apri_ = std::move(apri); }

 private:
  TDM_RK& dm_;
  ScadenzeManutenzione scadenze_;
  ApriScheda apri_;
};

}  // namespace

QString VisiteDellAppuntamento(const QSqlDatabase& db, const QString& dbkey) {
  QStringList ids;
  // The order by ID gives the same text for the same set of visits.
  QueryDati q(db, "select ID from SCADMANUT where ID_INCARICO = ? order by ID", {dbkey});
  while (q.next()) ids << QString::number(q.value(0).toLongLong());
  return ids.join(u'+');
}

void RegistraServiziManutenzioni(TDM_RK& dm) {
  dm.registra<IManutenzioniDM>(std::make_unique<ManutenzioniDM>(dm));
}

}  // namespace orv
