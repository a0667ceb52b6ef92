#pragma once
// What the tools that run a card without its screen share: the choice dialogs answered from the
// request in order (each one asked recorded), and the logged user of the request.
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

#include "core/datamodule/TDM_RK.h"

namespace orv::strumento {

class DialoghiDaRichiesta : public IFinestreDM {
 public:
  QList<QPair<int, QVariant>> risposte;
  QJsonArray chiesti;
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  // The next answer [esito, risultato]; none left: cancelled (2).
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override;
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
};

// Reads "dialoghi" ([[esito, risultato], ...]) into `d`; false when one is not of that form.
bool LeggiDialoghi(const QJsonValue& dialoghi, DialoghiDaRichiesta& d);

// The logged user: its CASTRONE row when there is one, else just the name.
void ImpostaUtente(TDM_RK& dm, const QString& nome);

}  // namespace orv::strumento
