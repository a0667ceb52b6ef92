#pragma once
// The windows the main data module opens (login, choice dialog, connection settings), styled by
// the look and registered on the module by the program at start-up.
#include <QString>

#include "core/datamodule/TDM_RK.h"

namespace orv {

class FinestreDM_RK : public IFinestreDM {
 public:
  // The look and the program folder are the module's.
  explicit FinestreDM_RK(TDM_RK& dm);

  bool Login(const QString& titolo,
             const std::function<bool(const QString&, const QString&)>& verifica) override;
  int Dialogs(const RichiestaDialogs& richiesta, QVariant& risultato) override;
  void ImpostazioniConnessione(const QString& fileConfigurazione, const QString& sezione,
                               const QString& fileDefault) override;
  void OperazioneSuFinestra(int quale, const QVariant& parametri) override;
  QString ScegliFileOrigine(const QString& cartella, const QString& file, const QString& titolo,
                            const QString& estensione, const QString& descrizione) override;
  void SalvaRipristinaPosizione(QObject* Finestra, const QString& NomeFinestra, int operazione,
                                int& _top, int& _left, int& _width, int& _height) override;
  QString SalvaRipristinaGriglia(QObject* Griglia, const QString& NomeGriglia, int operazione,
                                 const QString& ForzataSeEsiste) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
