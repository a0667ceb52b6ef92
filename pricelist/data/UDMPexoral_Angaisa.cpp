// The plumbing-trade update library: loaded on demand from the program's folder only, kept
// loaded until the module goes.
#include <QDir>
#include <QVariant>

#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

using FunzioneAngaisa = int (*)(const QVariant*);

QString percorsoLibreria(const QString& cartella) {
  // An absolute path: the library is never looked up along the system's search path.
  return QDir(cartella).absoluteFilePath(QStringLiteral("libDll_Angaisa.so"));
}

}  // namespace

int TDMPexoral::AllocaDllTermoIdraulica(qint64 finestraPrincipale, int idxSkin) {
  const QVariant argomento(QVariantList{finestraPrincipale, idxSkin, QStringLiteral("FULL")});
  if (!dllHandle_TermoIdraulica_) {
    auto libreria = std::make_unique<QLibrary>(percorsoLibreria(PRGDIR));
    if (!libreria->load()) return 1;
    dllHandle_TermoIdraulica_ = std::move(libreria);
  }
  auto funzione = reinterpret_cast<FunzioneAngaisa>(
      dllHandle_TermoIdraulica_->resolve("EseguiAggiornamentoAngaisa"));
  if (!funzione) return 1;
  try {
    return funzione(&argomento);
  } catch (...) {
    return 0;
  }
}

int TDMPexoral::DeallocaDllTermoIdraulica() {
  if (!dllHandle_TermoIdraulica_) return 0;
  int esito = 0;
  auto funzione = reinterpret_cast<FunzioneAngaisa>(
      dllHandle_TermoIdraulica_->resolve("ChiudiAggiornamentoAngaisa"));
  if (funzione) {
    const QVariant zero(0);
    try {
      esito = funzione(&zero);
    } catch (...) {
      esito = 0;
    }
  }
  dllHandle_TermoIdraulica_->unload();
  dllHandle_TermoIdraulica_.reset();
  return esito;
}

}  // namespace orv
