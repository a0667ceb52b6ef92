/*
 * Opens windows by integer code from a table of registered entries and remembers the lasting ones
 * under their component name. A call runs the entry's gate, converts the parameters, then takes
 * one of three paths: the entry's own steps, a modal run, or finding or making a lasting window.
 * The remembered windows are held through QPointer, so one destroyed elsewhere counts as not open.
 */
#include "core/ui/ApriFinestre.h"

#include <QDialog>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

namespace orv {
namespace {

constexpr char kNomeOpener[] = "ApriFinestre";

}  // namespace

ApriFinestre& ApriFinestre::di(TDM_RK& dm) {
  // The lookup relies on the object name and parent set below; without either, each call would
  // make another opener.
  if (auto* a = dm.findChild<ApriFinestre*>(kNomeOpener, Qt::FindDirectChildrenOnly)) return *a;
  auto* a = new ApriFinestre();  // owned by the data module, which closes it before its members go
  a->setObjectName(kNomeOpener);
  a->setParent(&dm);
  return *a;
}

ApriFinestre::~ApriFinestre() {
  // The pointer of a window already destroyed is null, and deleting null does nothing.
  for (const QPointer<QWidget>& w : std::as_const(aperte_)) delete w.data();
}

void ApriFinestre::registra(int quale, VoceFinestra voce) { voci_[quale] = std::move(voce); }

void ApriFinestre::registra(std::initializer_list<int> codici, const VoceFinestra& voce) {
  for (int c : codici) voci_[c] = voce;
}

QString ApriFinestre::NomeComponente(int quale, const QVariant& parametri) const {
  const auto voce = voci_.find(quale);
  if (voce == voci_.end() || !voce->second.nome) return {};
  return voce->second.nome(quale, parametri);
}

// A remembered name whose window was destroyed also gives nullptr, so OperazioneSuFinestra makes
// the window again and its insert replaces the dead entry.
QWidget* ApriFinestre::trova(const QString& nome) const {
  const auto it = aperte_.constFind(nome);
  return it == aperte_.constEnd() ? nullptr : it->data();
}

QWidget* ApriFinestre::OperazioneSuFinestra(int quale, const QVariant& parametri_init) {
  const auto voce = voci_.find(quale);
  if (voce == voci_.end()) return nullptr;
  const VoceFinestra& v = voce->second;
  // The code's question comes first, also for a window already open.
  if (v.prima && !v.prima(quale, parametri_init)) return nullptr;
  // The gate above gets the caller's raw parameters; the steps, name, creation and action get
  // these converted ones.
  const QVariant parametri = TDM_RK::ParametriFinestra(quale, parametri_init);
  if (v.passi) {
    v.passi(quale, parametri);
    return nullptr;
  }
  const QString nome = NomeComponente(quale, parametri);
  if (v.modale) {
    std::unique_ptr<QWidget> w(v.crea ? v.crea(quale, parametri) : nullptr);
    if (!w) return nullptr;
    w->setObjectName(nome);
    if (v.azione) v.azione(w.get(), quale, parametri);
    if (auto* d = qobject_cast<QDialog*>(w.get())) {
      d->setAttribute(Qt::WA_DeleteOnClose, false);  // the unique_ptr frees it
      d->exec();
    }
    return nullptr;
  }
  QWidget* w = v.sempreNuova ? nullptr : trova(nome);
  if (w) {
    // A window of a class derived from the expected one is accepted too.
    if (v.classe && !w->metaObject()->inherits(v.classe)) {
      InterazioneAttiva().Messaggio(
          QStringLiteral("La finestra \"%1\" già aperta è di tipo %2 e non %3: impossibile "
                         "mostrarla.")
              .arg(nome, QString::fromLatin1(w->metaObject()->className()),
                   QString::fromLatin1(v.classe->className())),
          TMErrore, QStringLiteral("Ok"));
      return nullptr;
    }
    // Found: shown again as it is, its parameters not applied a second time.
  } else {
    w = v.crea ? v.crea(quale, parametri) : nullptr;
    if (!w) return nullptr;
    w->setObjectName(nome);
    aperte_.insert(nome, w);
  }
  if (v.azione) v.azione(w, quale, parametri);
  // The action has already run, so a hidden window is ready for the caller.
  if (v.nascosta) return w;
  if (w->isMinimized()) w->showNormal();
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

}  // namespace orv
