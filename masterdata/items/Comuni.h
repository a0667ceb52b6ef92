#pragma once
// Small rules the item card and its pages share.
#include <QVariant>
#include <QVariantList>

#include "core/datamodule/TDM_RK.h"

namespace orv {

// The logged user may not change items (INSEMOD_ART "N"): the card never unlocks and the
// pages take no drops and offer no popup menu.
inline bool ArticoliSolaLettura(const TDM_RK& dm) {
  return dm.QUtente.value(QStringLiteral("INSEMOD_ART")).toString().trimmed() == QLatin1String("N");
}

// The first element of a choice dialog's answer (the answer itself when it is no list).
inline QVariant PrimoDellaRisposta(const QVariant& r) {
  if (r.typeId() != QMetaType::QVariantList) return r;
  const QVariantList l = r.toList();
  return l.isEmpty() ? QVariant() : l.first();
}

}  // namespace orv
