// The plumbing-trade update library as the price-list library sees it: a request to update
// (with the host's window, its skin and the kind "FULL") and a close before unloading. The
// library keeps its state between calls, so the host loads it once and keeps it.
//
// Results of EseguiAggiornamentoAngaisa: 2 the update was taken in hand, 3 the argument is not
// the three-element array it expects. ChiudiAggiornamentoAngaisa answers how many updates were
// taken in hand since loading, and forgets them.
#include <QVariant>
#include <QVariantList>

#define ANGAISA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Stato {
  int richieste = 0;
  qint64 finestra = 0;
  int skin = 0;
};

Stato& stato() {
  static Stato s;
  return s;
}

}  // namespace

ANGAISA_EXPORT int EseguiAggiornamentoAngaisa(const QVariant* argomento) {
  if (!argomento) return 3;
  const QVariantList a = argomento->toList();
  if (a.size() != 3 || a.at(2).toString() != QLatin1String("FULL")) return 3;
  bool ok1 = false, ok2 = false;
  const qint64 finestra = a.at(0).toLongLong(&ok1);
  const int skin = a.at(1).toInt(&ok2);
  if (!ok1 || !ok2) return 3;
  Stato& s = stato();
  s.finestra = finestra;
  s.skin = skin;
  ++s.richieste;
  return 2;
}

ANGAISA_EXPORT int ChiudiAggiornamentoAngaisa(const QVariant* argomento) {
  Q_UNUSED(argomento);
  Stato& s = stato();
  const int fatte = s.richieste;
  s = Stato{};
  return fatte;
}
