// A new document started on a job: the job's customer and key in the head, and for a
// delivery-note kind the job's notes offered as a first row of kind "G".
#include <gtest/gtest.h>

#include "core/datamodule/TDM_RK.h"
#include "documents/RegistraDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "jobs/DocumentiSuCommessa.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/MemTable.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// The memo dialog answered with `testo` (empty: cancelled); the other windows are not used.
class DialogoNote : public IFinestreDM {
 public:
  explicit DialogoNote(QString testo) : testo_(std::move(testo)) {}
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  // Returns 1 with the text in risultato, or 2 for cancel, leaving risultato untouched. The
  // request is recorded before the answer, so a cancelled dialog still counts as asked.
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    chiesti << QStringLiteral("%1 %2 %3").arg(r.tipo).arg(r.capt, r.valore_default.toList().value(0).toString());
    if (testo_.isEmpty()) return 2;
    risultato = testo_;
    return 1;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
  QStringList chiesti;

 private:
  QString testo_;
};

// One case: the document kind, the dialog's answer, how many dialogs are expected and the detail
// rows left in the document.
struct CasoDocumento {
  const char* tipo;
  const char* risposta;
  int domande;
  QStringList righe;
};
class DocumentoSuCommessa : public ::testing::TestWithParam<CasoDocumento> {};
// Starts a document of the given kind on job 5 and checks head, dialogs and rows. Both kinds are
// inserted with the same settings, so the different behaviour of DDT and OFF depends on the code
// alone.
TEST_P(DocumentoSuCommessa, NoteSullaPrimaRiga) {
  ProgrammaDM p;
  RegistraServiziAnagrafiche(p.dm());
  RegistraServiziDocumenti(p.dm());
  auto dialogo = std::make_unique<DialogoNote>(GetParam().risposta);
  // Taken before the move: the data module owns the dialog from then on, and this pointer lets the
  // test read what was asked.
  DialogoNote* visto = dialogo.get();
  p.dm().registra<IFinestreDM>(std::move(dialogo));
  InserisciSoggetto(p, 1, "Rossi");
  InserisciCommessa(p, Commessa{5, 0, "5", 1, "A", QDate(2024, 3, 1), "Villa", "Portare la scala"});
  for (const char* tipo : {"DDT", "OFF"})
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, DACOMMESSA) values (?, ?, 'S')", {tipo, tipo});
  IFinestraDocumento* f = NuovoDocumentoSuCommessa(p.dm(), GetParam().tipo, "5", "Portare la scala");
  ASSERT_TRUE(f);
  // The key is still 0: the document is open but has none yet.
  EXPECT_EQ(f->Progressivo(), 0);
  MemTable& testa = *f->DBDoc().TMemTesta();
  EXPECT_EQ(testa.Value("COMMESSA").toString(), "5");
  // Customer 1 is not passed to the call; it is found through the job.
  EXPECT_EQ(testa.Value("FILIDESTDOC").toLongLong(), 1);
  EXPECT_EQ(visto->chiesti.size(), GetParam().domande);
  if (GetParam().domande) {
    // The job's notes are offered as the default text, after the dialog kind and its caption.
    EXPECT_EQ(visto->chiesti[0], "13 Inserisci su prima riga: Portare la scala");
  }
  QStringList righe;
  MemTable& dett = *f->DBDoc().TMemDett();
  // On an empty table First returns false, so the cancelled case ends with no rows.
  for (bool ok = dett.First(); ok; ok = dett.Next())
    righe << dett.Value("TIPORIGA").toString().trimmed() + " " + dett.Value("DESCRIZIONE").toString() +
                 " " + dett.Value("UM").toString().trimmed();
  EXPECT_EQ(righe, GetParam().righe);
}
// The text confirmed in the dialog replaces the notes offered. Cancelling drops only the row: the
// document still opens with its head filled in.
INSTANTIATE_TEST_SUITE_P(
    Casi, DocumentoSuCommessa,
    ::testing::Values(CasoDocumento{"DDT", "Portare la scala grande", 1, {"G Portare la scala grande NR"}},
                      CasoDocumento{"DDT", "", 1, {}},
                      // Not a delivery-note kind: nothing asked.
                      CasoDocumento{"OFF", "Testo", 0, {}}));

// DDT, DDVE and FADD all contain "DD" but have different icons, so a match on those two letters
// must not settle the result.
TEST(IconaDocumento, UltimaCheValeVince) {
  EXPECT_EQ(IconaTipoDocumento("OFF"), 14);
  EXPECT_EQ(IconaTipoDocumento("DDT"), 94);
  EXPECT_EQ(IconaTipoDocumento("DDVE"), 68);
  EXPECT_EQ(IconaTipoDocumento("FADD"), 95);
}

}  // namespace
