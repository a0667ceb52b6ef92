// The print settings windows as the data module opens them: one document of a list gets the
// single window on a module of its own, more documents the modal multiple window; the single
// window of a document already open is shown again rather than doubled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "core/ui/FinestreStampa.h"
#include "core/ui/TWAnteprimaStampaMultipla_RK.h"
#include "core/ui/TWAnteprimaStampaSingola_RK.h"
#include "platform/dataset/MemTable.h"
#include "tests/core/stampa/SupportoStampa.h"

namespace {

using namespace orv;
using namespace orv::test;

QList<TWAnteprimaStampaSingola_RK*> FinestreSingole() {
  QList<TWAnteprimaStampaSingola_RK*> l;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TWAnteprimaStampaSingola_RK*>(w)) l << f;
  return l;
}

class LancioStampa : public ::testing::Test {
 protected:
  void SetUp() override {
    a.Tipo("FAT", "FATTURA", "FAT.RTM");
    a.Cliente(40, "cliente@esempio.it");
    a.Documento(1, "FAT", 40, QDate(2024, 3, 1));
    a.Documento(2, "FAT", 40, QDate(2024, 3, 2));
  }
  void TearDown() override { qDeleteAll(FinestreSingole()); }

  AmbienteStampa a;
  FinestreStampa finestre{a.dm()};
};

TEST_F(LancioStampa, UnSoloDocumentoValidoApreLaFinestraSingola) {
  // Texts that are not a document's number do not count.
  finestre.LanciaStampaDocumenti({"x", "0", " 2 "});
  const QList<TWAnteprimaStampaSingola_RK*> aperte = FinestreSingole();
  ASSERT_EQ(aperte.size(), 1);
  EXPECT_EQ(aperte[0]->objectName(), "WAnte_2");
  EXPECT_TRUE(aperte[0]->isVisible());
  EXPECT_EQ(aperte[0]->DBDoc().TMemTesta()->Value("PROGRESSIVO").toLongLong(), 2);
}

TEST_F(LancioStampa, LaFinestraDiUnDocumentoApertoSiMostraDiNuovo) {
  std::unique_ptr<IDocumentoDM> doc = a.Carica(1);
  finestre.LanciaStampaDocumentoSingolo(*doc);
  finestre.LanciaStampaDocumentoSingolo(*doc);
  ASSERT_EQ(FinestreSingole().size(), 1);
  EXPECT_EQ(FinestreSingole()[0]->objectName(), "WAnte_1");
  // The window goes with the module it does not own.
  doc.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(FinestreSingole().isEmpty());
}

TEST_F(LancioStampa, PiuDocumentiApronoLaFinestraMultiplaModale) {
  QStringList lista;
  bool modale = false;
  // Polled until the dialog runs its own loop; given up after a while so a failure cannot hang.
  QTimer attesa;
  int giri = 0;
  QObject::connect(&attesa, &QTimer::timeout, [&] {
    auto* w = qobject_cast<TWAnteprimaStampaMultipla_RK*>(QApplication::activeModalWidget());
    if (!w) {
      if (++giri > 500)
        for (QWidget* t : QApplication::topLevelWidgets())
          if (auto* d = qobject_cast<QDialog*>(t)) d->reject();
      return;
    }
    attesa.stop();
    modale = true;
    lista = w->regole().Lista_A;
    w->Premi(AnteprimaStampaMultipla::Esci);
  });
  attesa.start(10);
  finestre.LanciaStampaDocumenti({"1", "2"});
  EXPECT_TRUE(modale);
  EXPECT_EQ(lista, (QStringList{"1", "2"}));
  EXPECT_TRUE(FinestreSingole().isEmpty());
  EXPECT_TRUE(a.stampa->stampe.isEmpty());
}

}  // namespace
