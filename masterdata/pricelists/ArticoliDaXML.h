#pragma once
// Items of the main database made from price-list articles: found by their link or composite
// code, or created with their costs and classification; the goods-group path in the tree and
// the links to the source list and the lists the installation keeps links for.
#include "core/datamodule/ServiziPrezzi.h"

namespace orv {

class TDM_RK;

class ArticoliDaXML : public IArticoliDaXML {
 public:
  explicit ArticoliDaXML(TDM_RK& dm) : dm_(dm) {}
  int InserisciArticoliDaXML(const QString& xml, bool crea_connessione, QStringList& L,
                             double imponi_costo_netto) override;
  QString ElaboraElectrocod(const QString& ec, const QString& gm) override;
  QString GetDescrizioneGruppoMerc(const QString& codicegm) override;

  // The allowed characters of a group word.
  static constexpr const char* CaratteriGruppo = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_- ";

 private:
  // ID and ACCORPAINTO of the goods-group node with that full code; 0 and 0 when none.
  void LeggiNodoPadre(const QString& codice, qint64& id, qint64& accorpainto);
  TDM_RK& dm_;
};

}  // namespace orv
