// Window-kind code 60 through the data module's one opener: a new document the user starts,
// its credit warning, a new document given up, and the card's title once the type is chosen
// on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/bindings/LetturaXML.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/TWDialogs_RK.h"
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
  // Both values are fixed at construction: esito is what Dialogs returns and tipo is the type it
  // hands back.
  TipoScelto(int esito, QString tipo) : esito_(esito), tipo_(std::move(tipo)) {}
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  // The requested kind is recorded before answering, so a test can check which dialog was asked
  // for and how many times. The answer does not depend on the request: the result is a list of one
  // element, the fixed type.
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    tipi << r.tipo;
    risultato = QVariantList{tipo_};
    return esito_;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
  QList<int> tipi;

 private:
  // The tests use 1 for a confirmed choice and 2 for one given up.
  int esito_;
  QString tipo_;
};

// The subject picker choosing subject 70.
class SoggettoScelto : public ISelezioneSoggetti {
 public:
  explicit SoggettoScelto(TDM_RK& dm) : dm_(dm) {}
  // Ignores its filters and reads subject 70 from the test database. It leaves the row as XML in
  // RisultatoModale before returning 6, the value for a subject picked, or returns 0 when the
  // query does not open. Tests that get this far insert the subject first.
  int SelezionaSoggetto(const QVariant&, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&) override {
    QueryDataSet s(dm_.Connessione);
    s.SetSQL("select * from SOGGETTI where PROGRESSIVO=70");
    if (!s.Open()) return 0;
    dm_.RisultatoModale = dm_.FromTabellaToXML(s, "SOGGETTI", 1);
    return 6;
  }
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) override {
    // One slot for each field named in Preleva_Campi_Cliente, sized before the call because the
    // function fills the list it is given.
    QVariantList l(dm_.Preleva_Campi_Cliente.size());
    // The orv:: prefix is needed: inside the class the bare name finds this two-argument method,
    // which hides the free function, and the call would not compile.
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
    // The raw pointer is taken before the move, since f is null afterwards. The data module owns
    // the object and the test just reads tipi through it.
    finestre = f.get();
    a.dm().registra<IFinestreDM>(std::move(f));
    a.dm().registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(a.dm()));
    RegistraFinestreDocumenti(a.dm());
  }
  // The window of that name, if the document services hold one.
  bool Esiste(const QString& nome) {
    bool trovata = false;
    // Asking for a name that is not held allocates a window for it, so trovata carries the answer
    // and not the returned reference. The one allocated by the question is released on the next
    // line, which lets the same name be asked again later.
    servizi()->AllocaFinestraDocumento(nome, 0, trovata);
    if (!trovata) servizi()->LiberaFinestra(nome);
    return trovata;
  }
  ServiziCicloDocumento* servizi() { return ServiziCicloDocumento::di(a.dm()); }
  // Not owned, and null until Prepara has run.
  TipoScelto* finestre = nullptr;
  // contains() compares whole messages, so this must match the warning to the letter, the \r
  // included.
  const QString fuoriFido = QStringLiteral(
      "Il cliente è già fuori fido.\rSarà possibile salvare solo innalzando il fido in "
      "anagrafica clienti.");
};

// A customer 400 over the credit limit still gets the new document window, but with the warning
// given and the red-credit panels on.
TEST_F(NuovoDocumento, FuoriFidoAvvisaEApreConIPannelli) {
  // 500 still to collect against a credit of 100 for invoices.
  ASSERT_TRUE(a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, IMPORTOFIDO, STRINGAFIDO) "
                       "values (70, 'Rossi', 100, '|FAT|')"));
  // TOTPAGATO is 0, so the full 500 counts as still to collect.
  ASSERT_TRUE(a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFDOC, DATA, IMPORTO, RIFSOGG, "
                       "TIPOSCAD, TOTPAGATO) values (1, 0, '2024-05-02', 500, 70, 'A', 0)"));
  Prepara(1);
  EXPECT_EQ(ApriFinestre::di(a.dm()).OperazioneSuFinestra(60), nullptr);  // not the opener's
  // The braces build a list holding the number 4, not four elements: one dialog was asked for, of
  // kind 4.
  EXPECT_EQ(finestre->tipi, QList<int>{4});
  // A fatal check, because the allocation below would otherwise make an empty window and the
  // expectations on it would mean nothing.
  ASSERT_TRUE(Esiste("NuovoDocumento_1"));
  bool trovata = false;
  IFinestraDocumento& f = servizi()->AllocaFinestraDocumento("NuovoDocumento_1", 0, trovata);
  EXPECT_TRUE(f.PannelliFuoriFido());
  EXPECT_EQ(f.DBDoc().TMemTesta()->Value("TIPODOC").toString(), "FAT");
  // The 70 has travelled from the picker's XML in RisultatoModale into the new document's header.
  EXPECT_EQ(f.DBDoc().TMemTesta()->Value("FILIDESTDOC").toLongLong(), 70);
  EXPECT_TRUE(a.interazione().testi().contains(fuoriFido));
  // A second new document gets a window of its own.
  ApriFinestre::di(a.dm()).OperazioneSuFinestra(60);
  EXPECT_TRUE(Esiste("NuovoDocumento_2"));
  // f still refers to the first window; opening the second document left its header alone.
  EXPECT_EQ(f.DBDoc().TMemTesta()->Value("FILIDESTDOC").toLongLong(), 70);
}

// The subject has no credit amount and no due dates, so the same path runs with neither panels nor
// message.
TEST_F(NuovoDocumento, NelFidoNessunAvviso) {
  ASSERT_TRUE(a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')"));
  Prepara(1);
  ApriFinestre::di(a.dm()).OperazioneSuFinestra(60);
  bool trovata = false;
  IFinestraDocumento& f = servizi()->AllocaFinestraDocumento("NuovoDocumento_1", 0, trovata);
  // Without this, f could be a window allocated by the line above, whose panels are off for the
  // wrong reason.
  ASSERT_TRUE(trovata);
  EXPECT_FALSE(f.PannelliFuoriFido());
  EXPECT_FALSE(a.interazione().testi().contains(fuoriFido));
}

// Answer 2 stops after the type dialog. No subject is inserted because the picker is not expected
// to be reached, and neither a window nor a message may remain.
TEST_F(NuovoDocumento, TipoNonSceltoNonLasciaNulla) {
  Prepara(2);
  ApriFinestre::di(a.dm()).OperazioneSuFinestra(60);
  EXPECT_EQ(finestre->tipi, QList<int>{4});
  EXPECT_FALSE(Esiste("NuovoDocumento_1"));
  EXPECT_TRUE(a.interazione().testi().isEmpty());
}

// "Nuovo documento" with the type picked in the real choice dialog: the card opens with the
// type's description in its title, before anything is saved.
struct CasoTitolo {
  const char* descrizione;  // the type's row in the dialog
  const char* titolo;
};
class TitoloNuovoDocumento : public NuovoDocumento,
                             public ::testing::WithParamInterface<CasoTitolo> {};
// The type dialog is modal, so its answer must be queued before the command that opens it. The
// timer fires inside the dialog's own event loop, and OperazioneSuFinestra returns once the dialog
// has closed.
TEST_P(TitoloNuovoDocumento, IlTitoloPortaIlTipoScelto) {
  const CasoTitolo& k = GetParam();
  ASSERT_TRUE(a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')"));
  Prepara(1);
  // Registered after Prepara so that the real dialogs answer in place of the fixed ones; the test
  // does not read finestre from here on.
  a.dm().registra<IFinestreDM>(std::make_unique<FinestreDM_RK>(a.dm()));
  QString domanda;
  bool trovato = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TWDialogs_RK*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr) << "no type dialog";
    domanda = d->windowTitle();
    auto* griglia = d->pagina()->findChild<QTreeWidget*>();
    ASSERT_NE(griglia, nullptr);
    // The types can sit below group rows, so the search goes through the whole tree and wants the
    // exact description.
    const QList<QTreeWidgetItem*> voci =
        griglia->findItems(k.descrizione, Qt::MatchExactly | Qt::MatchRecursive);
    // A missing type cancels the dialog, because an open modal window would keep the test waiting
    // forever. The failure is then reported through trovato, after the command returns.
    if (voci.isEmpty()) {
      QTest::mouseClick(d->BAnnulla(), Qt::LeftButton);
      return;
    }
    trovato = true;
    // visualItemRect is relative to the viewport, so a row scrolled out of view has to be brought
    // in before the click can hit it.
    griglia->scrollToItem(voci.first());
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {},
                      griglia->visualItemRect(voci.first()).center());
    QTest::mouseClick(d->BConferma(), Qt::LeftButton);
  });
  ApriFinestre::di(a.dm()).OperazioneSuFinestra(60);
  EXPECT_EQ(domanda, "Nuovo documento");
  ASSERT_TRUE(trovato) << k.descrizione;
  QWidget* scheda = nullptr;
  // The card is looked up among the real top-level windows by its object name, since the title
  // shown on screen is what is being checked.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "NuovoDocumento_1") scheda = w;
  ASSERT_NE(scheda, nullptr);
  EXPECT_TRUE(scheda->isVisible());
  EXPECT_EQ(scheda->windowTitle().toStdString(), std::string(k.titolo));
}
INSTANTIATE_TEST_SUITE_P(
    Casi, TitoloNuovoDocumento,
    ::testing::Values(CasoTitolo{"FATTURA FORNITORE", "Nuovo documento: FATTURA FORNITORE"},
                      CasoTitolo{"OFFERTA/PREVENTIVO", "Nuovo documento: OFFERTA/PREVENTIVO"}));

}  // namespace
