/*
 * Wires the yearly prints, the year-end procedures and the depreciation run to the main window's
 * actions. Prints go through scegli, which opens a preview and its settings dialog, then through
 * stampa, which fills the preview with an engine's output and shows it. Procedures run their
 * engine under an Attesa, then refresh the main window and report the outcome in one message.
 * These paths copy the window's period into the shared TDM before an engine runs, because the year
 * is read from there.
 */
#include "accounting/ui/ProcedureAnnuali.h"

#include <QCheckBox>
#include <functional>

#include "accounting/books/assets/Cespiti.h"
#include "accounting/books/assets/StampeCespiti.h"
#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/yearend/Bilanci.h"
#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/StampeLibri.h"
#include "accounting/ui/TFCespiti.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TWAnte.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv::contabilita {

namespace {

// "Sì" is the first button here, so yes is PrimoPulsante; in ripeti the order is reversed and yes
// is PrimoPulsante + 1. Changing a button list means changing its comparison too.
bool si(const QString& domanda) {
  return InterazioneAttiva().Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
}

// A re-run is done only when the user says so: "No" stands first, as the default.
bool ripeti(const QString& avviso) {
  return InterazioneAttiva().Messaggio(avviso, TMAvviso, QStringLiteral("No;Sì")) == PrimoPulsante + 1;
}

// A negative `movimenti` means the caller has no such count and the line is left out; zero is
// still printed. For example riepilogo(3, 12) gives "Movimenti scritti: 12." above "Registrazioni
// scritte: 3.", while riepilogo(0) gives only "Nessuna registrazione scritta."
QString riepilogo(int registrazioni, int movimenti = -1) {
  QString t = registrazioni == 0 ? QStringLiteral("Nessuna registrazione scritta.")
                                 : QStringLiteral("Registrazioni scritte: %1.").arg(registrazioni);
  if (movimenti >= 0) t = QStringLiteral("Movimenti scritti: %1.\r").arg(movimenti) + t;
  return t;
}

// Warnings come first, one per line, and the last line is `fatto` on success or `errore` on
// failure, so warnings are shown in both cases.
void mostra(bool ok, const QString& errore, const QStringList& avvisi, const QString& fatto) {
  QStringList righe;
  if (!avvisi.isEmpty()) righe << avvisi;
  righe << (ok ? fatto : errore);
  InterazioneAttiva().Messaggio(righe.join('\r'), ok ? TMInformazione : TMErrore, QStringLiteral("OK"));
}

// The engine asks its own questions through the three callbacks. A cancelled run ends silently
// with no refresh, whereas a failed one still refreshes the window before its error is shown.
void procedura(TFLudrafin& f, ProceduraAnnuale p) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  EsitoAnnuale e;
  {
    // The inner block ends the Attesa before the refresh and the final message.
    const Attesa attesa;
    e = EseguiProceduraAnnuale(dm, p, Periodo::Anno(dm.Periodo), {si, si, ripeti});
  }
  if (e.annullata) return;
  f.actAggiornaPD();
  mostra(e.ok, e.errore, e.avvisi, riepilogo(static_cast<int>(e.registrazioni.size())));
}

// A new preview after the print settings were confirmed, with the subtotal options shown when
// asked; nullptr when the user cancelled.
struct Scelta {
  TWAnte* anteprima = nullptr;
  bool subtotali = false, codici = false;
};
Scelta scegli(TFLudrafin& f, bool opzioni, bool codici) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  auto* anteprima = new TWAnte(f.cartellaImpostazioni(), dm.cartellaProgramma(), &f);
  anteprima->Stampa().Intestazione = IntestazioneDitta::Leggi(dm);
  TFImpStampa impostazioni(dm, anteprima, &f);
  impostazioni.Subtotali->setVisible(opzioni);
  impostazioni.ContoSottoConto->setVisible(opzioni && codici);
  if (impostazioni.exec() != QDialog::Accepted) {
    delete anteprima;
    return {};
  }
  // A hidden checkbox can still be checked, so each option counts only if it was offered. For
  // scegli(f, true, false), `subtotali` follows its box and `codici` is false whatever the hidden
  // box holds.
  return {anteprima, opzioni && impostazioni.Subtotali->isChecked(),
          opzioni && codici && impostazioni.ContoSottoConto->isChecked()};
}

// Builds the print into the preview and shows it; a refusal or the database's words are told.
void stampa(TWAnte* anteprima, const QString& titolo, const std::function<void(StampaTesto&)>& lavoro) {
  // The engines used here signal a refusal by throwing, which CompilaAnteprima catches. The
  // wrapper therefore returns true, since false would discard the preview.
  MostraInAnteprima(anteprima, titolo, [&lavoro](StampaTesto& s) {
    lavoro(s);
    return true;
  });
}

// The table is attached to the preview before the engine fills it. Capturing locals by reference
// works because the job runs before stampa returns.
void bilancio(TFLudrafin& f, const QString& EP, bool analitico, int analisi) {
  const Scelta c = scegli(f, true, true);
  if (!c.anteprima) return;
  OpzioniBilancio o{EP, analitico, analisi, c.subtotali, c.codici};
  auto* tabella = new MemTable(c.anteprima);
  c.anteprima->ImpostaTabelle(tabella, nullptr);
  c.anteprima->Stampa().Template = TemplateBilancio(EP);
  stampa(c.anteprima, TitoloBilancio(EP), [&](StampaTesto& s) { CreaBilancio(f.DM(), s, o, tabella); });
}

void verifica(TFLudrafin& f, bool analitico) {
  // A cancelled choice needs no test here: the null preview is only passed on, and
  // MostraInAnteprima returns at once for it. Callers that dereference the preview must test it
  // first.
  const Scelta c = scegli(f, false, false);
  stampa(c.anteprima, QStringLiteral("Bilancio di VERIFICA"),
         [&](StampaTesto& s) { StampaBilancioVerifica(f.DM(), s, analitico); });
}

}  // namespace

void RegistraStampeAnnuali(TFLudrafin& f) {
  f.RegistraAzione("actBilancioVerificaAnalitico", [&f] { verifica(f, true); });
  f.RegistraAzione("actBilancioVerificaSintetico", [&f] { verifica(f, false); });
  f.RegistraAzione("actStatoPatrimonialeAnalitico", [&f] { bilancio(f, "P", true, 0); });
  f.RegistraAzione("actStatoPatrimonialeSintetico", [&f] { bilancio(f, "P", false, 0); });
  f.RegistraAzione("actContoEconomicoAnalitico", [&f] { bilancio(f, "E", true, 0); });
  f.RegistraAzione("actContoEconomicoSintetico", [&f] { bilancio(f, "E", false, 0); });
  f.RegistraAzione("actAnalisiStatoPatrimoniale", [&f] { bilancio(f, "P", true, -1); });
  f.RegistraAzione("actAnalisiContoEconomico", [&f] { bilancio(f, "E", true, -1); });
  f.RegistraAzione("actStampaRisconti", [&f] {
    const Scelta c = scegli(f, true, false);
    stampa(c.anteprima, QStringLiteral("Risconti"), [&](StampaTesto& s) { StampaRisconti(f.DM(), s, c.subtotali); });
  });
  f.RegistraAzione("actRegistroCespiti", [&f] {
    const Scelta c = scegli(f, false, false);
    if (!c.anteprima) return;
    auto* righe = new MemTable(c.anteprima);
    auto* testa = new MemTable(c.anteprima);
    // Both tables get their structure before the preview receives them; the template, the master
    // flag and the "ID" link must also be set before the job runs.
    InitStampaCespiti(*righe, *testa);
    c.anteprima->ImpostaTabelle(righe, testa);
    StampaTesto& t = c.anteprima->Stampa();
    t.Template = QString::fromLatin1(kTemplateRegistroCespiti);
    t.IfMaster = true;
    t.MasterField = QStringLiteral("ID");
    stampa(c.anteprima, QStringLiteral("Stampa REGISTRO CESPITI AMMORTIZZABILI"),
           [&](StampaTesto& s) { StampaRegistroCespiti(f.DM(), s, righe, testa); });
  });
}

void RegistraProcedureAnnuali(TFLudrafin& f) {
  RegistraStampeAnnuali(f);
  RegistraFinestreCespiti(f);
  f.RegistraAzione("actChiusuraRiaperturaConti", [&f] { procedura(f, ProceduraAnnuale::Chiusura); });
  f.RegistraAzione("actScrittureEpilogo", [&f] { procedura(f, ProceduraAnnuale::Epilogo); });
  f.RegistraAzione("actRisconti", [&f] { procedura(f, ProceduraAnnuale::Risconti); });
  f.RegistraAzione("actCalcoloAmmortamenti", [&f] {
    TDM& dm = f.DM();
    dm.Periodo = f.Periodo();
    const int anno = Periodo::Anno(dm.Periodo);
    // This engine takes no callbacks, so the only confirmation is asked here, before the Attesa
    // starts.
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
