// The data module's side of the causals' scripts: the engine it keeps, the routines run
// around the store of a registration, and the message that announces it.
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/MessaggioRegistrazione.h"
#include "accounting/core/ScriptCausali.h"
#include "accounting/core/TDM.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

// The engine is built on the first call and kept in `script_`, so later calls get the same one. A
// data module that never reaches a script never creates it.
ScriptCausali& TDM::Script() {
  if (!script_) script_ = std::make_shared<ScriptCausali>(*this);
  return *script_;
}

namespace {

// Returns true when the caller may go on. `puoVietare` tells the run before the store, where a
// failure can still stop the registration, from the run after it, where it is only reported.
// Database errors are not caught here: the two callers handle them differently.
bool eseguiRoutine(TDM& dm, const QString& routine, qint64 NReg, const QDate& DataReg, int Causale,
                   bool puoVietare) {
  const QVariant testo =
      ValoreContabile(dm.Conn(), "SELECT COMPLETA FROM TUTTECAUSALI WHERE CAUSALE = ?", {Causale});
  const QString sorgente = testo.isValid() && !testo.isNull() ? testo.toString() : QString();
  // No row for the causal, a null text or a blank one all mean there is no script, which counts as
  // success.
  if (sorgente.trimmed().isEmpty()) return true;
  ScriptCausali& s = dm.Script();
  Interazione& io = InterazioneAttiva();
  auto errore = [&](const ScriptCausali::Esito& e, const QString& dove) {
    return QStringLiteral("Script della causale %1 (%2), riga %3: %4")
        .arg(Causale)
        .arg(dove)
        .arg(e.riga)
        .arg(e.errore);
  };
  // The text is read and loaded again at each call, and this must come before the search for the
  // routine.
  const ScriptCausali::Esito caricato = s.Carica(sorgente);
  if (!caricato.ok) {
    if (!puoVietare) {
      io.Messaggio(errore(caricato, QStringLiteral("non compilato")), TMErrore, "OK");
      return true;
    }
    // The user decides whether the registration goes in without its script.
    return io.Messaggio(errore(caricato, QStringLiteral("non compilato")) +
                            QStringLiteral("\rRegistrare comunque senza lo script?"),
                        TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
  }
  // A script need not define both routines; a missing one is simply passed over.
  if (!s.HaRoutine(routine)) return true;
  // The number goes in as a double, the only plain number type of JavaScript, exact up to 2^53.
  const ScriptCausali::Esito e =
      s.Chiama(routine, {QJSValue(static_cast<double>(NReg)), s.Data(DataReg), QJSValue(Causale)});
  if (!e.ok) {
    io.Messaggio(errore(e, routine), TMErrore, "OK");
    return !puoVietare;
  }
  return true;
}

}  // namespace

bool TDM::CompletaRegistrazione(qint64 NReg, const QDate& DataReg, int Causale) {
  try {
    return eseguiRoutine(*this, QStringLiteral("CompletaRegistrazione"), NReg, DataReg, Causale, true);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, "OK");
    return false;
  }
}

// A database error still gives true here, unlike in CompletaRegistrazione, because the
// registration is already stored.
bool TDM::AfterCompletaRegistrazione(qint64 NReg, const QDate& DataReg, int Causale) {
  try {
    return eseguiRoutine(*this, QStringLiteral("AfterCompletaRegistrazione"), NReg, DataReg, Causale,
                         false);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, "OK");
    return true;
  }
}

bool TDM::ConfermaRegistrazione(qint64 NReg, const QDate& DataReg, int Causale, QString* errore) {
  if (!CompletaRegistrazione(NReg, DataReg, Causale)) {
    if (errore) *errore = QStringLiteral("Registrazione annullata dallo script della causale.");
    return false;
  }
  if (!CopiaDaLocale(NReg, DataReg, errore)) return false;
  // The result is dropped on purpose: the copy has succeeded, so nothing after it may turn the
  // outcome into a failure.
  AfterCompletaRegistrazione(NReg, DataReg, Causale);
  return true;
}

void TDM::InviaMessaggio(qint64 NReg, const QDate& Data, const QString& ObjectName,
                         const QString&) {
  if (NReg < 0) return;
  InviaMessaggioRegistrazione(NReg, Data, ObjectName);
}

}  // namespace orv::contabilita
