// Wholesaler documents from the document list, on the real main database and a real
// IMPORTATI.FDB: the import window stands in with fixed picked rows, and every picked document
// becomes a saved document of the type and causal chosen.
#include <gtest/gtest.h>

#include <QUuid>

#include "documents/RegistraDocumenti.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "schema/StrutturaDatabase.h"
#include "tests/finance/SupportoElenco.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

// Three picked documents and one left out, one row each.
class FinestraGrossistaFinta : public IFinestraImportaDoc {
 public:
  explicit FinestraGrossistaFinta(TDM_RK& dm) {
    lista_.CopiaStruttura(*dm.TListaDocDM);
    dett_.CopiaStruttura(*dm.TDettDocDM);
    lista_.Open();
    dett_.Open();
    int n = 0;
    for (const char* d : {"D1", "D2", "D3", "D4"}) {
      lista_.Append();
      lista_.SetValue("CODUNIVOCO", d);
      lista_.SetValue("NUMERAZIONE", QString("B/") + d);
      lista_.SetValue("DATAEMISS", QDate(2024, 5, 2));
      lista_.SetValue("CODIFICA", "G1");
      lista_.SetValue("KEYGEST", "77");
      lista_.SetValue("_SELEZIONATO", QString(d) == "D4" ? "N" : "S");
      lista_.Post();
      dett_.Append();
      dett_.SetValue("CODUNIVOCO2", d);
      dett_.SetValue("DESCRIZIONE", "Trasporto");
      dett_.SetValue("QTA", 1);
      dett_.SetValue("IMPORTO", 5);
      dett_.SetValue("TOTRIGA", 5);
      dett_.SetValue("ID", ++n);
      dett_.Post();
    }
  }
  void InitGrossista(const QString&) override {}
  void MostraNonModale() override {}
  int EseguiModale() override { return 6; }
  MemTable& TListaDoc() override { return lista_; }
  MemTable& TDettDoc() override { return dett_; }

 private:
  MemTable lista_, dett_;
};

class ElencoGrossisti : public orv::test::SupportoElenco {
 protected:
  void SetUp() override {
    RegistraServiziDocumenti(p.dm());
    QSqlDatabase& importati = p.dm().ConnessioneDocGrossisti;
    importati = orv::test::apriDatabase(orv::test::creaDatabaseVuoto(p.cartella(), "IMPORTATI.FDB"),
                                        "importati_" + QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(importati.isOpen());
    StrutturaDatabase struttura(p.cartella());
    struttura.tracciati().TitoloApplicazione = TitoloProgrammaPrincipale;
    ASSERT_TRUE(struttura.ControlloTracciatiIMPODOC(importati));
    soggetto(77, "ROSSI SRL");
    tipo("ZFA", "VEN", "FATTURAZIONE");
    p.sql("insert into CAUSDOCEM (CODICE, DESCR, CANCELLATO) values ('ZVE', 'Vendita', 'N')");
  }
  void TearDown() override {
    const QString nome = p.dm().ConnessioneDocGrossisti.connectionName();
    p.dm().ConnessioneDocGrossisti.close();
    p.dm().ConnessioneDocGrossisti = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome);
  }
};

TEST_F(ElencoGrossisti, TreSceltiTreDocumenti) {
  ElencoDocumenti e(p.dm());
  QString errore;
  // Until the import window is registered the command is not available.
  EXPECT_FALSE(e.DocumentiEsterni(3, "ZFA", "ZVE", nullptr, &errore));
  EXPECT_TRUE(errore.contains("non disponibile"));
  p.dm().setFabbricaImportaDoc(
      [](TDM_RK& dm) { return std::make_unique<FinestraGrossistaFinta>(dm); });
  const int prima = p.valore("select count(*) from DOCT").toInt();
  // A type that does not exist: nothing is made.
  EXPECT_FALSE(e.DocumentiEsterni(3, "ZZZ", "ZVE", nullptr, &errore));
  EXPECT_EQ(p.valore("select count(*) from DOCT").toInt(), prima);
  QList<qint64> creati;
  ASSERT_TRUE(e.DocumentiEsterni(3, "ZFA", "ZVE", &creati, &errore)) << errore.toStdString();
  EXPECT_EQ(creati.size(), 3);
  EXPECT_EQ(p.valore("select count(*) from DOCT").toInt(), prima + 3);
  EXPECT_EQ(p.valore("select count(*) from DOCT where TIPODOC='ZFA' and CAUSALE='ZVE' and "
                     "FILIDESTDOC=77").toInt(),
            3);
}

}  // namespace
