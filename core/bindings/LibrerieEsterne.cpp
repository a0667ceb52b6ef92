/*
 * Keeps loaded libraries behind non-zero handles and converts the parameters and dates that
 * bindings pass to exports. `carica` fills a Modulo, and `funzione` resolves names in it until
 * `scarica` empties it.
 */
#include "core/bindings/LibrerieEsterne.h"

#include <QDateTime>
#include <QDir>

namespace orv {

quint32 LibrerieEsterne::carica(Modulo& m, const QString& percorso) {
  auto libreria = std::make_unique<QLibrary>(percorso);
  if (!libreria->load()) return 0;
  // Reached only after a successful load, so a failed one leaves the library and handle already in
  // `m` as they were.
  m.libreria = std::move(libreria);
  // Never 0: 0 means "not loaded" to every caller.
  if (++ultimoHandle_ == 0) ++ultimoHandle_;
  m.handle = ultimoHandle_;
  return m.handle;
}

void LibrerieEsterne::scarica(Modulo& m) {
  if (m.libreria) m.libreria->unload();
  m.libreria.reset();
  m.handle = 0;
}

QFunctionPointer LibrerieEsterne::funzione(const Modulo& m, const char* nome) {
  return m.libreria && m.libreria->isLoaded() ? m.libreria->resolve(nome) : nullptr;
}

QString FileLibreria(const QString& nomedll, const QString& cartella, const char* nomePredefinito) {
  return nomedll.isEmpty() ? QDir(cartella).absoluteFilePath(QString::fromLatin1(nomePredefinito))
                           : nomedll;
}

QVariant ElementoParametri(const QVariant& par, int i) {
  if (par.typeId() != QMetaType::QVariantList && par.typeId() != QMetaType::QStringList) return {};
  const QVariantList l = par.toList();
  return i >= 0 && i < l.size() ? l.at(i) : QVariant();
}

double DataComeReale(const QVariant& valore) {
  static const QDateTime origine(QDate(1899, 12, 30), QTime(0, 0));
  switch (valore.typeId()) {
    case QMetaType::QDate:
      return static_cast<double>(origine.date().daysTo(valore.toDate()));
    case QMetaType::QDateTime: {
      const QDateTime d = valore.toDateTime();
      // Whole days plus the elapsed part of the day: 1 January 1900 at 12:00 gives 2 + 43200000 /
      // 86400000 = 2.5.
      return origine.date().daysTo(d.date()) + d.time().msecsSinceStartOfDay() / 86400000.0;
    }
    default:
      // An empty value, or a text that is no number, becomes 0.
      return valore.toDouble();
  }
}

}  // namespace orv
