#pragma once
// The item prices on a copy of the current main database beside a started price-list database
// (ConneListini opened on it), and a stand-in of the price-list library that answers the
// article text it was given for a list and a code.
#include <QHash>
#include <QSqlError>

#include "core/datamodule/ServiziDM.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "tests/masterdata/SupportoAnagrafiche.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace orv::test {

class FonteArticoli : public IArticoliListino {
 public:
  QHash<QString, QString> testi;  // key: list + "|" + code
  QStringList schede;             // the sheets asked for, in order
  int GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino, const QString&,
                               const QString& valore, const QString&,
                               const QString& scheda_sconto) override {
    schede << scheda_sconto;
    const auto t = testi.constFind(listino + QLatin1Char('|') + valore);
    if (t == testi.constEnd()) return -1;
    xmlres = *t;
    return 0;
  }
};

class SuPrezzi : public SuDatabase {
 protected:
  SuPrezzi() {
    RegistraServiziPrezzi(dm);
    auto f = std::make_unique<FonteArticoli>();
    fonte = f.get();
    dm.registra<IArticoliListino>(std::move(f));
    dm.ConneListini.setDatabaseName(cartella.database());
    dm.ConneListini.setUserName("SYSDBA");
    dm.ConneListini.setPassword("masterkey");
    dm.ConneListini.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    EXPECT_TRUE(dm.ConneListini.open()) << dm.ConneListini.lastError().text().toStdString();
  }
  ~SuPrezzi() override {
    dm.ConneListini.close();
    listini.reset();
  }
  CartellaListini cartella;
  std::unique_ptr<TDMPexoral> listini = cartella.avvia();
  FonteArticoli* fonte = nullptr;
};

}  // namespace orv::test
