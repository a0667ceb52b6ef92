// The modal record pickers on small registered picking windows, shown offscreen.
#include "documents/ui/SelettoriRecord.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"

namespace {

using namespace orv;

// What a picking window saw while it was open. secondaChiamata starts at -1, so "never tried"
// differs from 0, the refused call, and from 6, a pick.
struct Visto {
  QString nome, titolo;
  QVariantMap preparazione;
  int secondaChiamata = -1;
};

// A picking window that leaves a drag XML and closes with 6 once it is shown; while it is
// open it tries the same picker again.
SelettoriRecord::Fabbrica Finestra(TDM_RK& dm, SelettoriRecord::Tipo tipo, Visto& visto) {
  // The factory keeps dm and visto by reference, so both must outlive the registration; the tests
  // hold them as locals for their whole length.
  return [&dm, tipo, &visto](const QVariantMap& p) {
    auto* d = new QDialog;
    visto.preparazione = p;
    // The name and title are not set here, so they are read once the dialog's event loop runs,
    // after the picker has had the window back from the factory. Passing d as context drops the
    // call if the dialog is destroyed first.
    QTimer::singleShot(0, d, [&dm, d, tipo, &visto] {
      visto.nome = d->objectName();
      visto.titolo = d->windowTitle();
      SelettoriRecord& s = SelettoriRecord::di(dm);
      visto.secondaChiamata = tipo == SelettoriRecord::Tipo::Soggetto ? s.SelezionaSoggetto({}, "", "", "", "", "", "")
                              : tipo == SelettoriRecord::Tipo::Articolo ? s.SelezionaArticolo({})
                                                                        : s.SelezionaCommessa(0, 0);
      // Written after the nested call, so that call cannot disturb the result. The same subject
      // XML serves the three kinds, since just the subject test reads it back.
      dm.RisultatoModale = QStringLiteral(
          "<SOGGETTI><RIGHE><RIGA><PROGRESSIVO>42</PROGRESSIVO><RAGSOC>Rossi</RAGSOC></RIGA>"
          "</RIGHE></SOGGETTI>");
      // The code given to done() is what the picker returns to its caller, hence the 6 in the
      // tests.
      d->done(6);
    });
    return d;
  };
}

// With nothing registered the pickers return 0 instead of showing a window. The last line makes
// the same check through the data module, where RegistraSelettoriRecord has not been called
// either.
TEST(SelettoriRecord, SenzaFinestraRegistrataNonMostraNulla) {
  TDM_RK dm(nullptr);
  SelettoriRecord& s = SelettoriRecord::di(dm);
  EXPECT_EQ(s.SelezionaCommessa(1, 2), 0);
  EXPECT_EQ(s.SelezionaSoggetto({}, "", "", "", "", "", ""), 0);
  EXPECT_EQ(s.SelezionaArticolo({}), 0);
  EXPECT_EQ(dm.SelezionaSoggetto(QVariantList{true}), 0);
}

TEST(SelettoriRecord, IlSoggettoScelto) {
  TDM_RK dm(nullptr);
  // This connects the data module's own SelezionaSoggetto to the pickers; the test above gets 0
  // from it without this call.
  RegistraSelettoriRecord(dm);
  Visto v;
  SelettoriRecord::di(dm).registra(SelettoriRecord::Tipo::Soggetto,
                                   Finestra(dm, SelettoriRecord::Tipo::Soggetto, v));
  EXPECT_EQ(dm.SelezionaSoggetto(QVariantList{true, false, "x"}, "Ros", "", "", "Treviso"), 6);
  EXPECT_EQ(v.nome, "Tabella_Soggetti_Modale");
  EXPECT_EQ(v.titolo, "Seleziona un soggetto");
  EXPECT_EQ(v.secondaChiamata, 0);
  // The three values given become six flags: the non-empty text "x" reads as true and the missing
  // ones are filled with false.
  EXPECT_EQ(v.preparazione["quali"].toList(), (QVariantList{true, false, true, false, false, false}));
  EXPECT_EQ(v.preparazione["_rs"].toString(), "Ros");
  EXPECT_EQ(v.preparazione["_citta"].toString(), "Treviso");
  EXPECT_EQ(FromXMLSoggettiToID(dm.RisultatoModale), 42);
  QVariant campi;
  dm.GetSoggettoFromXMLSoggetti(campi, dm.RisultatoModale.toString());
  // The fields come back in list order, with the subject's number first and its name second.
  EXPECT_EQ(campi.toList().value(0).toString(), "42");
  EXPECT_EQ(campi.toList().value(1).toString(), "Rossi");
  // Closed, the window is gone: the picker opens again.
  EXPECT_EQ(dm.SelezionaSoggetto(QVariantList{}), 6);
}

TEST(SelettoriRecord, ArticoloECommessa) {
  TDM_RK dm(nullptr);
  Visto a, c;
  SelettoriRecord& s = SelettoriRecord::di(dm);
  s.registra(SelettoriRecord::Tipo::Articolo, Finestra(dm, SelettoriRecord::Tipo::Articolo, a));
  s.registra(SelettoriRecord::Tipo::Commessa, Finestra(dm, SelettoriRecord::Tipo::Commessa, c));
  // An empty first value asks for the expanded list and "OMNI" as second value turns on that
  // search. With the single value "viti" below, both flags are false. The factory overwrites
  // a.preparazione at each call, so the checks must follow their own call.
  EXPECT_EQ(s.SelezionaArticolo(QVariantList{QString(), "OMNI"}), 6);
  EXPECT_EQ(a.nome, "Tabella_Articoli_Modale");
  EXPECT_EQ(a.titolo, "Seleziona un articolo");
  EXPECT_TRUE(a.preparazione["espandi"].toBool());
  EXPECT_TRUE(a.preparazione["Ricerca_Omni"].toBool());
  EXPECT_EQ(s.SelezionaArticolo(QVariantList{"viti"}), 6);
  EXPECT_FALSE(a.preparazione["espandi"].toBool());
  EXPECT_FALSE(a.preparazione["Ricerca_Omni"].toBool());
  EXPECT_EQ(s.SelezionaCommessa(5, 7), 6);
  EXPECT_EQ(c.nome, "Tabella_Commesse_Modale");
  EXPECT_EQ(c.titolo, "Seleziona commessa/sottocommessa");
  EXPECT_EQ(c.secondaChiamata, 0);
  EXPECT_EQ(c.preparazione["codice"].toInt(), 110);
  // The two arguments reach the window in the order they were given.
  EXPECT_EQ(c.preparazione["parametri"].toList(), (QVariantList{5, 7}));
}

}  // namespace
