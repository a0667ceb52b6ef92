/*
 * Opens the program's windows by numeric code and finds them again by name. registra ties a code
 * to a VoceFinestra; OperazioneSuFinestra then builds the name with NomeComponente and either
 * brings forward the window open under it or creates one. The map aperte_ holds guarded pointers,
 * so a window deleted elsewhere reads as null and can be created again. A code must be registered
 * before it is used, otherwise the result is nullptr.
 */
#include "core/datamodule/ApriFinestre.h"

#include <QDateTime>

#include "core/util/PercorsiProcessi.h"

namespace orv {
namespace {

// Gives an invalid QVariant when the parameters are no list or too short, so a name built from it
// ends in 0 or in nothing instead of failing.
QVariant elemento(const QVariant& v, int i) { return v.toList().value(i); }

// Upper case comes first because the list passed to FiltraCaratteri holds capital letters only.
QString soloAmmessi(const QString& testo, const QString& ammessiExtra) {
  return FiltraCaratteri(testo.toUpper(),
                         QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ") + ammessiExtra);
}

}  // namespace

// A pointer whose window is already gone is null, and deleting null does nothing.
ApriFinestre::~ApriFinestre() {
  for (const QPointer<QWidget>& w : std::as_const(aperte_)) delete w.data();
}

// Registering a code again replaces its earlier entry.
void ApriFinestre::registra(int quale, VoceFinestra voce) { voci_[quale] = std::move(voce); }

void ApriFinestre::registra(std::initializer_list<int> codici, const VoceFinestra& voce) {
  for (int c : codici) voci_[c] = voce;
}

// The name decides whether two requests mean the same window: 20 and 21 share one, while 45 or 101
// add an element of the parameters to keep separate windows apart.
QString ApriFinestre::NomeComponente(int quale, const QVariant& p) {
  if (quale >= 0 && quale <= 10) return QStringLiteral("Tabella_%1").arg(quale);
  switch (quale) {
    case 11: return QStringLiteral("WParametri");
    case 20: case 21: return QStringLiteral("WArticoli_Da_Menu");
    case 30: return QStringLiteral("WSoggetti_Da_Menu");
    case 31: return QStringLiteral("WCantieri_Da_Menu");
    case 41: return QStringLiteral("WRicarichi_Dinamico");
    case 42: return QStringLiteral("WScadenzario_Dinamico");
    case 43: return QStringLiteral("WEvasioneOrdini_Dinamico");
    case 44: return QStringLiteral("WOAFAutomatici_Dinamico");
    case 45: return QStringLiteral("WInventario_Dinamico_%1").arg(elemento(p, 2).toInt());
    case 50: return QStringLiteral("Gestione_Documenti");
    case 51: return QStringLiteral("Gestione_Documenti_Su_Cantieri");
    case 130: return QStringLiteral("Rapporti_di_intervento");
    // The clock in milliseconds makes the name differ from one request to the next, so an earlier
    // document window is not reused.
    case 60: return QStringLiteral("NuovoDocumento_%1").arg(QDateTime::currentMSecsSinceEpoch());
    case 80: return QStringLiteral("PN");
    case 90: return QStringLiteral("LiquidazioneProvvigioni");
    case 100: return QStringLiteral("W_MOVMAG_TUTTI");
    case 101: return QStringLiteral("W_MOVMAG_PROVENIENZA_%1").arg(elemento(p, 5).toInt());
    case 111: return QStringLiteral("Elenco_commesse_sottocommesse");
    case 120: return QStringLiteral("Calcolo_produzione");
    case 140:
      return QStringLiteral("PAGINA_") +
             soloAmmessi(QStringLiteral("ImpiantiTipo") + elemento(p, 1).toString(), "_-");
    case 141: return QStringLiteral("ImpiantiClienti");
    case 150: return QStringLiteral("ContrattiTipo");
    case 151: return QStringLiteral("ContrattiClienti");
    case 152: return QStringLiteral("ContrattiIMPIANTO");
    case 160: return QStringLiteral("CatFamSconti");
    case 161: case 162:
      return QStringLiteral("CatFamSconti") +
             soloAmmessi(elemento(p, 0).toString() + elemento(p, 1).toString(), "_");
    case 170: return QStringLiteral("PagEtRisc");
    case 171: return QStringLiteral("PagEtRisc_") + elemento(p, 0).toString();
    case 180: return QStringLiteral("ScadenzeManutenzioni");
    case 190: return QStringLiteral("WTabelleConversioni");
    default: return QString();
  }
}

QWidget* ApriFinestre::trova(const QString& nome) const {
  const auto it = aperte_.constFind(nome);
  return it == aperte_.constEnd() ? nullptr : it->data();
}

QWidget* ApriFinestre::OperazioneSuFinestra(int quale, const QVariant& parametri) {
  const auto voce = voci_.find(quale);
  if (voce == voci_.end()) return nullptr;
  const VoceFinestra& v = voce->second;
  const QString nome = NomeComponente(quale, parametri);
  if (!v.sempreNuova) {
    if (QWidget* w = trova(nome)) {
      // show() alone would leave a minimized window minimized.
      if (w->isMinimized()) w->showNormal();
      w->show();
      w->raise();
      w->activateWindow();
      return w;
    }
  }
  // Can refuse the opening. It is not asked when an open window is merely brought forward.
  if (v.prima && !v.prima(quale, parametri)) return nullptr;
  QWidget* w = v.crea ? v.crea(quale, parametri) : nullptr;
  if (!w) return nullptr;
  w->setObjectName(nome);
  aperte_.insert(nome, w);
  if (v.modale) {
    // Has to precede show(), since Qt ignores a change of modality on a visible window. show()
    // returns at once, so the caller gets the pointer while the modal window is still open.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
  } else {
    w->show();
    w->raise();
    w->activateWindow();
  }
  return w;
}

}  // namespace orv
