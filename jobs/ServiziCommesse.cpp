/*
 * Puts the job services behind one object and registers it, with the template, payment, document,
 * small, maintenance and plant services, on the data module. Callers reach the labour queue
 * through that object, which owns it. The window side supplies only a callback that shows the
 * queue.
 */
#include "jobs/ServiziCommesse.h"

#include "core/datamodule/TDM_RK.h"
#include "jobs/CopiaCommesse.h"
#include "jobs/ManodoperaBatch.h"
#include "jobs/PagamentiPrimaNota.h"
#include "jobs/ServiziDocumenti.h"
#include "jobs/ServiziImpianti.h"
#include "jobs/ServiziManutenzioni.h"
#include "jobs/ServiziVari.h"
#include "jobs/TemplateDocumenti.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

class CommesseDM : public ICommesseDM {
 public:
  explicit CommesseDM(TDM_RK& dm) : dm_(dm) {}
  qint64 CreaCommessaAlVolo(qint64 c_padre, qint64 cli, const QString& cod, const QString& d1,
                            const QString& d2) override {
    // The orv:: prefix reaches the free function, which this member's own name would otherwise
    // hide.
    return orv::CreaCommessaAlVolo(dm_.Connessione, c_padre, cli, cod, d1, d2);
  }
  bool InserisciManodoperaBatch(qint64 idtecnico, qint64 idcommessa) override {
    // Without a callback the row is still queued.
    if (mostra_) mostra_();
    return CodaManodoperaBatch().Aggiungi(idtecnico, idcommessa);
  }
  CodaManodopera& CodaManodoperaBatch() override {
    // Made on first use, and made anew on the first use after ChiudiManodoperaBatch, which
    // destroys it: a reference kept across that call dangles.
    if (!coda_) coda_ = std::make_unique<CodaManodopera>(dm_);
    return *coda_;
  }
  void ChiudiManodoperaBatch() override { coda_.reset(); }
  void setMostraManodopera(std::function<void()> mostra) override { mostra_ = std::move(mostra); }

 private:
  TDM_RK& dm_;
  std::unique_ptr<CodaManodopera> coda_;
  std::function<void()> mostra_;
};

}  // namespace

void RegistraServiziCommesse(TDM_RK& dm) {
  dm.registra<ITemplateDocumenti>(std::make_unique<TemplateDocumenti>(dm));
  dm.registra<IPagamentiPrimaNota>(std::make_unique<PagamentiPrimaNota>(dm));
  dm.registra<IServiziDocumentiDM>(std::make_unique<ServiziDocumenti>(dm));
  dm.registra<IServiziVariDM>(std::make_unique<ServiziVari>(dm));
  dm.registra<ICommesseDM>(std::make_unique<CommesseDM>(dm));
  RegistraServiziManutenzioni(dm);
  RegistraServiziImpianti(dm);
}

}  // namespace orv
