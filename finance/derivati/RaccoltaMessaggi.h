#pragma once
// The interaction of a bulk run: the warnings of each step (a single "Ok") are kept for one
// summary at the end instead of one box each; questions, progress and values still go to the
// interaction underneath.
#include <QStringList>

#include "platform/Interazione.h"

namespace orv {

class RaccoltaMessaggi : public Interazione {
 public:
  explicit RaccoltaMessaggi(Interazione& base) : base_(base) {}
  QStringList detti;

  bool ConSchermo() const override { return base_.ConSchermo(); }
  int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                const QString& titolo = QString()) override {
    if (PulsantiDaLista(pulsanti).size() > 1) return base_.Messaggio(testo, tipo, pulsanti, titolo);
    detti << testo;
    return PrimoPulsante;
  }
  std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& r) override {
    return base_.ApriAvanzamento(r);
  }
  bool ChiediValore(const DomandaValore& d, QVariant& risultato) override {
    return base_.ChiediValore(d, risultato);
  }
  void MostraFile(const QString& percorso) override { base_.MostraFile(percorso); }
  void IniziaAttesa() override { base_.IniziaAttesa(); }
  void FineAttesa() override { base_.FineAttesa(); }

 private:
  Interazione& base_;
};

}  // namespace orv
