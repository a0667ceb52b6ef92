#include "accounting/ui/ProcedureAnnuali.h"

#include "accounting/books/assets/Cespiti.h"
#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFLudrafin.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

namespace {

bool si(const QString& domanda) {
  return InterazioneAttiva().Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
}

// A re-run is done only when the user says so: "No" stands first, as the default.
bool ripeti(const QString& avviso) {
  return InterazioneAttiva().Messaggio(avviso, TMAvviso, QStringLiteral("No;Sì")) == PrimoPulsante + 1;
}

QString riepilogo(int registrazioni, int movimenti = -1) {
  QString t = registrazioni == 0 ? QStringLiteral("Nessuna registrazione scritta.")
                                 : QStringLiteral("Registrazioni scritte: %1.").arg(registrazioni);
  if (movimenti >= 0) t = QStringLiteral("Movimenti scritti: %1.\r").arg(movimenti) + t;
  return t;
}

void mostra(bool ok, const QString& errore, const QStringList& avvisi, const QString& fatto) {
  QStringList righe;
  if (!avvisi.isEmpty()) righe << avvisi;
  righe << (ok ? fatto : errore);
  InterazioneAttiva().Messaggio(righe.join('\r'), ok ? TMInformazione : TMErrore, QStringLiteral("OK"));
}

void procedura(TFLudrafin& f, ProceduraAnnuale p) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  EsitoAnnuale e;
  {
    const Attesa attesa;
    e = EseguiProceduraAnnuale(dm, p, Periodo::Anno(dm.Periodo), {si, si, ripeti});
  }
  if (e.annullata) return;
  f.actAggiornaPD();
  mostra(e.ok, e.errore, e.avvisi, riepilogo(static_cast<int>(e.registrazioni.size())));
}

}  // namespace

void RegistraProcedureAnnuali(TFLudrafin& f) {
  f.RegistraAzione("actChiusuraRiaperturaConti", [&f] { procedura(f, ProceduraAnnuale::Chiusura); });
  f.RegistraAzione("actScrittureEpilogo", [&f] { procedura(f, ProceduraAnnuale::Epilogo); });
  f.RegistraAzione("actRisconti", [&f] { procedura(f, ProceduraAnnuale::Risconti); });
  f.RegistraAzione("actCalcoloAmmortamenti", [&f] {
    TDM& dm = f.DM();
    dm.Periodo = f.Periodo();
    const int anno = Periodo::Anno(dm.Periodo);
    if (!si(QStringLiteral("Vuoi veramente eseguire il calcolo degli ammortamenti dell'anno %1?").arg(anno))) return;
    EsitoCespiti e;
    {
      const Attesa attesa;
      e = CalcoloAmmortamenti(dm, anno);
    }
    f.actAggiornaPD();
    mostra(e.ok, e.errore, {}, riepilogo(static_cast<int>(e.registrazioni.size()), static_cast<int>(e.movimenti.size())));
  });
}

}  // namespace orv::contabilita
