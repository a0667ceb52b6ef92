// The accounting bridge's own entry windows, opened modally over the host: a registration (new
// at a date, with or without a causal, or a stored one to change) and the guided entry of a
// causal. They are the accounting program's windows on its journal services, so a registration
// entered here is numbered, checked and stored as one entered there. The result is the saved
// registration's number, 0 when the user gave up (or the host has no windows), -1 when the
// accounting database cannot be opened.
#include <QApplication>
#include <QJsonArray>
#include <QSqlQuery>
#include <QSqlRecord>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Periodo.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/NavigatoreGiornale.h"
#include "accounting/ui/TWSingolaReg.h"
#include "bridges/DLL_KQ/StatoKQ.h"
#include "core/ui/InterazioneFinestre.h"
#include "platform/PontiAbi.h"

namespace {

using namespace orv;
using namespace orv::contabilita;

// The host's dates cross as day numbers counted from 30/12/1899.
QDate dataDaGiorni(double giorni) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(giorni)); }

int mostraSingola(TWSingolaReg& w) { return w.exec(); }

// A new registration's head as the accounting program's causal choice fills it.
TestaRegistrazione testaNuova(TDM& dm, const QDate& data, int causale) {
  TestaRegistrazione t;
  t.Dataregistrazione = data;
  t.Anno = Periodo::EstraiAnno(data);
  t.Causale = causale;
  t.CodiceRegistro = dm.GetLibroIva(causale);
  t.Valuta = data < QDate(2002, 1, 1) ? QStringLiteral("LIT") : QStringLiteral("EUR");
  if (causale != 0 && dm.ReadStringIniFile("Conti", "Protocollo_Automatico", "N") == QLatin1String("S"))
    t.NProt = ProtocolloProposto(dm, causale, data.year());
  return t;
}

// Opens the entry along `percorso` for a new registration; its number, 0 when none was saved.
std::int32_t nuova(TDM& dm, const QDate& data, int causale, Percorso percorso) {
  if (causale != 0 && dm.RegIsPossible(data, causale) != 0) {
    InterazioneAttiva().Messaggio(QStringLiteral("Impossibile effettuare la registrazione in questa data."), TMAvviso,
                                  QStringLiteral("OK"));
    return 0;
  }
  const RegistrazioneSalvata r = InserisciRegistrazione(dm, testaNuova(dm, data, causale), percorso,
                                                        FinestreInserimento(dm, nullptr), nullptr, mostraSingola);
  return static_cast<std::int32_t>(r.nreg);
}

// A stored registration, from its first journal line; 0 when there is none at that date.
std::int32_t modifica(TDM& dm, qint64 nreg, const QDate& data) {
  QSqlQuery q = dm.OpenSql(QStringLiteral("SELECT FIRST 1 * FROM REGISTRAZIONI WHERE NREG = ? AND DATA = ? "
                                          "ORDER BY NRIGA"),
                           {nreg, data});
  if (!q.next()) return 0;
  const QSqlRecord riga = q.record();
  q.finish();
  const RegistrazioneSalvata r = ModificaRegistrazione(
      dm, [&riga](const char* nome) { return riga.value(QString::fromLatin1(nome)); }, nullptr, mostraSingola);
  return static_cast<std::int32_t>(r.nreg);
}

// Runs `entrata` with the windows' messages on screen; -1 without the accounting database.
template <typename F>
std::int32_t conFinestre(F entrata) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  TDM* dm = dllkq::DatabaseContabile();
  if (!dm) return -1;
  InterazioneFinestre schermo;
  InterazioneTemporanea ambito(schermo);
  try {
    return entrata(*dm);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return 0;
  }
}

}  // namespace

// registrazione 0: a new one at `data`, with the causal `causale` when not 0 (its route: VAT
// document, guided entry, reversal or the single window); above 0: that stored registration.
ORV_ESPORTA std::int32_t ViewRegistrazione(std::int32_t registrazione, double data, std::int32_t causale) {
  dllkq::Registra("ViewRegistrazione", QJsonArray{registrazione, data, causale});
  const QDate giorno = dataDaGiorni(data);
  return conFinestre([&](TDM& dm) {
    if (registrazione > 0) return modifica(dm, registrazione, giorno);
    const Percorso p = causale != 0 ? PercorsoPerCausale(dm, causale) : Percorso::Singola;
    return nuova(dm, giorno, causale, p);
  });
}

// The guided entry of `causale` at `data`, then the registration window with its rows.
ORV_ESPORTA std::int32_t WizardRegistrazione(std::int32_t causale, double data) {
  dllkq::Registra("WizardRegistrazione", QJsonArray{causale, data});
  const QDate giorno = dataDaGiorni(data);
  return conFinestre([&](TDM& dm) { return nuova(dm, giorno, causale, Percorso::Guidata); });
}
