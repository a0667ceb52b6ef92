// The e-invoicing bridge: loaded, called and unloaded within each call, so it keeps nothing
// between calls. Every failure is a text beginning "ERRORE:".
#include <QFile>
#include <QLibrary>

#include "core/bindings/LibrerieEsterne.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/PontiAbi.h"

namespace orv {

QVariant TDM_RK::Lancia_DLL_FE(const QString& nomedll, const QString& quale,
                               const QVariant& parametri) {
  const QString file = FileLibreria(nomedll, Cartella_Programma, ufeov::NomeLibreria);
  if (!QFile::exists(file)) return QStringLiteral("ERRORE: DLL non registrata");
  const QString nome = quale.toUpper();
  QLibrary libreria(file);
  if (!libreria.load()) return QStringLiteral("ERRORE: Caricamento DLL non riuscito");
  QString risposta;
  const auto funzione = reinterpret_cast<ufeov::FnFunzione>(libreria.resolve(nome.toLatin1()));
  if (!funzione) {
    risposta = QStringLiteral("ERRORE: Funzione ") + nome + QStringLiteral(" non disponibile");
  } else {
    try {
      funzione(&risposta, &parametri);
    } catch (...) {
      risposta = QStringLiteral("ERRORE: esecuzione ") + nome + QStringLiteral(" fallita");
    }
  }
  libreria.unload();
  return risposta;
}

}  // namespace orv
