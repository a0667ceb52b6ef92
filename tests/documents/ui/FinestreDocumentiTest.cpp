// Window-kind code 60 through the data module's one opener: a new document the user starts,
// its credit warning, and a new document given up.
#include <gtest/gtest.h>

#include "core/bindings/LetturaXML.h"
#include "core/ui/ApriFinestre.h"
#include "documents/RegistraDocumenti.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/ui/FinestreDocumenti.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// The type dialog answering with a fixed result and type.
class TipoScelto : public IFinestreDM {
 public:
  TipoScelto(int esito, QString tipo) : esito_(esito), tipo_(std::move(tipo)) {}
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    tipi << r.tipo;
    risultato = QVariantList{tipo_};
    return esito_;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
  QList<int> tipi;

 private:
  int esito_;
  QString tipo_;
};

// The subject picker choosing subject 70.
class SoggettoScelto : public ISelezioneSoggetti {
 public:
  explicit SoggettoScelto(TDM_RK& dm) : dm_(dm) {}
  int SelezionaSoggetto(const QVariant&, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&) override {
    QueryDataSet s(dm_.Connessione);
    s.SetSQL("select * from SOGGETTI where PROGRESSIVO=70");
    if (!s.Open()) return 0;
    dm_.RisultatoModale = dm_.FromTabellaToXML(s, "SOGGETTI", 1);
    return 6;
  }
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) override {
    QVariantList l(dm_.Preleva_Campi_Cliente.size());
    orv::GetSoggettoFromXMLSoggetti(l, dm_.Preleva_Campi_Cliente, xml);
    valori = l;
  }

 private:
  TDM_RK& dm_;
};

class NuovoDocumento : public DocumentoSuDatabase {
 protected:
  void Prepara(int esito) {
    RegistraServiziAnagrafiche(a.dm());
    RegistraServiziDocumenti(a.dm());
    auto f = std::make_unique<TipoScelto>(esito, "FAT");
    finestre = f.get();
    a.dm().registra<IFinestreDM>(std::move(f));
    a.dm().registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(a.dm()));
    RegistraFinestreDocumenti(a.dm());
  }
  // The window of that name, if the document services hold one.
  bool Esiste(const QString& nome) {
    bool trovata = false;
    servizi()->AllocaFinestraDocumento(nome, 0, trovata);
    if (!trovata) servizi()->LiberaFinestra(nome);
    return trovata;
  }
  ServiziCicloDocumento* servizi() { return ServiziCicloDocumento::di(a.dm()); }
  TipoScelto* finestre = nullptr;
  const QString fuoriFido = QStringLiteral(
      "Il cliente è già fuori fido.\rSarà possibile salvare solo innalzando il fido in "
      "anagrafica clienti.");
};

TEST_F(NuovoDocumento, FuoriFidoAvvisaEApreConIPannelli) {
  // 500 still to collect against a credit of 100 for invoices.
  ASSERT_TRUE(a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, IMPORTOFIDO, STRINGAFIDO) "
                       "values (70, 'Rossi', 100, '|FAT|')"));
  ASSERT_TRUE(a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFDOC, DATA, IMPORTO, RIFSOGG, "
                       "TIPOSCAD, TOTPAGATO) values (1, 0, '2024-05-02', 500, 70, 'A', 0)"));
  Prepara(1);
  EXPECT_EQ(ApriFinestre::di(a.dm()).OperazioneSuFinestra(60), nullptr);  // not the opener's
  EXPECT_EQ(finestre->tipi, QList<int>{4});
  ASSERT_TRUE(Esiste("NuovoDocumento_1"));
  bool trovata = false;
  IFinestraDocumento& f = servizi()->AllocaFinestraDocumento("NuovoDocumento_1", 0, trovata);
  EXPECT_TRUE(f.PannelliFuoriFido());
  EXPECT_EQ(f.DBDoc().TMemTesta()->Value("TIPODOC").toString(), "FAT");
  EXPECT_EQ(f.DBDoc().TMemTesta()->Value("FILIDESTDOC").toLongLong(), 70);
  EXPECT_TRUE(a.interazione().testi().contains(fuoriFido));
  // A second new document gets a window of its own.
  ApriFinestre::di(a.dm()).OperazioneSuFinestra(60);
  EXPECT_TRUE(Esiste("NuovoDocumento_2"));
  EXPECT_EQ(f.DBDoc().TMemTesta()->Value("FILIDESTDOC").toLongLong(), 70);
}

TEST_F(NuovoDocumento, NelFidoNessunAvviso) {
  ASSERT_TRUE(a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')"));
  Prepara(1);
  ApriFinestre::di(a.dm()).OperazioneSuFinestra(60);
  bool trovata = false;
  IFinestraDocumento& f = servizi()->AllocaFinestraDocumento("NuovoDocumento_1", 0, trovata);
  ASSERT_TRUE(trovata);
  EXPECT_FALSE(f.PannelliFuoriFido());
  EXPECT_FALSE(a.interazione().testi().contains(fuoriFido));
}

TEST_F(NuovoDocumento, TipoNonSceltoNonLasciaNulla) {
  Prepara(2);
  ApriFinestre::di(a.dm()).OperazioneSuFinestra(60);
  EXPECT_EQ(finestre->tipi, QList<int>{4});
  EXPECT_FALSE(Esiste("NuovoDocumento_1"));
  EXPECT_TRUE(a.interazione().testi().isEmpty());
}

}  // namespace
