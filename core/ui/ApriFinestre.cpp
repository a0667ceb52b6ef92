#include "core/ui/ApriFinestre.h"

#include "core/datamodule/TDM_RK.h"

namespace orv {
namespace {

constexpr char kNomeOpener[] = "ApriFinestre";

}  // namespace

ApriFinestre& ApriFinestre::di(TDM_RK& dm) {
  if (auto* a = dm.findChild<ApriFinestre*>(kNomeOpener, Qt::FindDirectChildrenOnly)) return *a;
  auto* a = new ApriFinestre();  // owned by the data module, which closes it before its members go
  a->setObjectName(kNomeOpener);
  a->setParent(&dm);
  return *a;
}

ApriFinestre::~ApriFinestre() {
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
      if (w->isMinimized()) w->showNormal();
      w->show();
      w->raise();
      w->activateWindow();
      return w;
    }
  }
  if (v.prima && !v.prima(quale, parametri)) return nullptr;
  QWidget* w = v.crea ? v.crea(quale, parametri) : nullptr;
  if (!w) return nullptr;
  w->setObjectName(nome);
  aperte_.insert(nome, w);
  if (v.modale) {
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
