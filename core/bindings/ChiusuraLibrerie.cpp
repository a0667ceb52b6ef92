// What the main data module does with the outside libraries when it goes, and the services of
// later subsystems that the menu bar's import commands reach through it.
#include <QFile>
#include <QVariantList>

#include "core/bindings/LibrerieEsterne.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/PontiAbi.h"
#include "platform/dataset/MemTable.h"

namespace orv {

// Gives each outside library its closing call before the module's own tables and lists are
// dropped. For the first two, both a non-zero handle and a file still present in the program
// folder are required, because the call is given the file's path.
void TDM_RK::ChiudiLibrerie() {
  const QString listini = FileLibreria(QString(), Cartella_Programma, tarvessa::NomeLibreria);
  if (_Handle_Listini != 0 && QFile::exists(listini))
    Lancia_DLL_Listini(listini, QStringLiteral("DESTROYLISTINI"), QVariantList{true},
                       _Handle_Listini);
  const QString ludrafin = FileLibreria(QString(), Cartella_Programma, dllkq::NomeLibreria);
  if (_Handle_Ludrafin != 0 && QFile::exists(ludrafin))
    Lancia_DLL_Ludrafin(ludrafin, QStringLiteral("Finalizza"), QVariantList{0}, nullptr);
  if (Handle_GoogleContacts != 0) {
    // The library may lack this entry point; the call is then left out and the library is still
    // unloaded.
    if (const auto termina = reinterpret_cast<gcontacts::FnFunzione>(
            LibrerieEsterne::funzione(librerie_->contatti, "TERMINATE"))) {
      QVariant risultato;
      const QVariant vuoto = QString();
      try {
        termina(&risultato, &vuoto, &vuoto, &vuoto);
      } catch (...) {
        // The library goes all the same.
      }
    }
    // Unloading comes after the call, since the function pointer is invalid once the library has
    // gone. The zeroed handle makes a second ChiudiLibrerie skip this block.
    LibrerieEsterne::scarica(librerie_->contatti);
    Handle_GoogleContacts = 0;
  }
  TMemEtichetteGoogle.reset();
  TMemContattiGoogle.reset();
  ListaGrossisti.clear();
  ListaIconeGrossisti.clear();
  CodificaGrossistiImpoDoc.clear();
  ListaGrossistiLISTINI.clear();
  ListaGrossistiCODICE2.clear();
}

// This and the methods below only hand the call on to a service interface, so the module itself
// holds none of that work.
void TDM_RK::ChiudiTabelleXQ5() { servizio<IImportazionePreventivi>().ChiudiTabelle(); }

void TDM_RK::CreaArticoliSpeciali() { servizio<IImportazionePreventivi>().CreaArticoliSpeciali(); }

void TDM_RK::PreImportXQ5(const QString& file) {
  servizio<IImportazionePreventivi>().PreImportXQ5(file);
}

void TDM_RK::CreaDocumentiXQ5() { servizio<IImportazionePreventivi>().CreaDocumentiXQ5(); }

void TDM_RK::LanciaGenerico(const QString& nome_template, QObject* componente) {
  servizio<IEsportazioneModelli>().LanciaGenerico(nome_template, componente);
}

void TDM_RK::PassaggioNuoviCodiciMef() {
  servizio<IPassaggioCodiciMef>().PassaggioNuoviCodiciMef();
}

}  // namespace orv
