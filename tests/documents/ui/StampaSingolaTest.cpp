// The single-document print window opened on a card's document, with the lookup editors the
// program registers: the customer's bank through the shared lookup, texts typed in capitals.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "core/ui/TWAnteprimaStampaSingola_RK.h"
#include "documents/card/SchedaDocumento.h"
#include "masterdata/ui/EditorTabelle.h"
#include "masterdata/ui/TDBButtonEdit.h"
#include "tests/documents/card/SupportoScheda.h"

namespace {

using namespace orv;
using namespace orv::test;

// Each test starts from an invoice already saved through its card, with the print window open on
// that same in-memory document.
class StampaSingola : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    PreparaScheda(a);
    RegistraEditorTabelle(a.dm());
    scheda = CreaSchedaDocumento(a.dm(), "NuovoDocumento_1", 0);
    ASSERT_TRUE(CicloDocumento(a.dm()).NuovoDocumento(scheda->DBDoc(), "FAT", "", "", "70", "",
                                                      "", "", ""));
    scheda->Mostra();
    MemTable& t = *scheda->DBDoc().TMemTesta();
    t.SetValue("REGPN", "N");
    // Set before the save, so that the print window opens with a bank to show.
    t.SetValue("BANCA", "B01");
    RigaProva(scheda->DBDoc());
    ASSERT_TRUE(scheda->Salva()) << a.interazione().testi().join('|').toStdString();
    finestra = std::make_unique<TWAnteprimaStampaSingola_RK>(a.dm(), scheda->DBDoc());
    // The unique_ptr owns the window; if closing it also deleted it, the reset in TearDown would
    // delete it twice.
    finestra->setAttribute(Qt::WA_DeleteOnClose, false);
    finestra->show();
  }
  void TearDown() override {
    // The print window was built on the card's DBDoc(), so it goes before the card closes.
    finestra.reset();
    scheda->Chiudi();
  }
  std::unique_ptr<SchedaDocumento> scheda;
  std::unique_ptr<TWAnteprimaStampaSingola_RK> finestra;
};

// Button 1 of the bank editor empties the field. The change is seen in the card's header table,
// because the window edits that document and not a copy.
TEST_F(StampaSingola, LaBancaDelClienteHaIPulsantiDellaRicercaCondivisa) {
  auto* banca = finestra->findChild<TDBButtonEdit*>("BANCA");
  ASSERT_NE(banca, nullptr);
  EXPECT_EQ(banca->Tag, 1);
  EXPECT_EQ(banca->editor()->text().trimmed(), "B01");
  QTest::mouseClick(banca->pulsante(1), Qt::LeftButton);
  EXPECT_TRUE(scheda->DBDoc().TMemTesta()->Value("BANCA").toString().trimmed().isEmpty());
}

// The capitals appear while typing; Return is pressed before the header table is read. The value
// is trimmed because the field may come back padded.
TEST_F(StampaSingola, ITestiDellaTestataSiScrivonoInMaiuscolo) {
  QLineEdit* suffisso = finestra->campo("SUFFISSO");
  ASSERT_NE(suffisso, nullptr);
  suffisso->setFocus();
  QTest::keyClicks(suffisso, "bis");
  EXPECT_EQ(suffisso->text(), "BIS");
  QTest::keyClick(suffisso, Qt::Key_Return);
  EXPECT_EQ(scheda->DBDoc().TMemTesta()->Value("SUFFISSO").toString().trimmed(), "BIS");
}

}  // namespace
