// The single document's print window with the e-invoice services registered, driven as a user
// does: "Genera file XML (senza inviare al SDI)" writes the invoice the schema accepts into the
// folder chosen, "Invia al SDI" sends it through the bridge.
// ORV_SCHERMATE=<folder> keeps a picture of the window before and after the send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/ui/TWAnteprimaStampaSingola_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "tests/einvoice/SupportoFatturaPA.h"
#include "tests/support/ServerHttpLocale.h"

namespace orv::test {
namespace {

void Schermata(QWidget& w, const char* nome) {
  const QString cartella = qEnvironmentVariable("ORV_SCHERMATE");
  if (!cartella.isEmpty()) w.grab().save(QDir(cartella).filePath(QString::fromLatin1(nome)));
}

TEST(AnteprimaFatturaElettronica, GeneraIlFileEInviaAlSDI) {
  Archivio a(true);
  a.Fattura();
  ASSERT_TRUE(QFile::link(QStringLiteral(ORV_BIN_DIR "/libUFEOV.so"),
                          QDir(a.p.cartella()).filePath("libUFEOV.so")));
  ServerHttpLocale servizio;
  servizio.pubblica("/fatture", "51\n");
  a.sql("update PARAMETRI set FPA_URL=?, FPA_UTENTE='utente', FPA_PWD='segreto'",
        {servizio.url(QString())});
  TDMDocumento_RK doc(a.p.dm());
  ASSERT_TRUE(doc.CaricaDocumento(100));
  TWAnteprimaStampaSingola_RK w(a.p.dm(), doc);
  QTemporaryDir uscita;
  w.scegliCartella = [&uscita] { return uscita.path(); };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QPushButton* invia = w.pulsante(5);
  ASSERT_TRUE(invia);
  EXPECT_EQ(invia->text().toStdString(), "Invia al SDI");
  EXPECT_TRUE(invia->isEnabled());
  Schermata(w, "anteprima_prima.png");

  QMenu* menu = w.menuPulsante(5);
  ASSERT_TRUE(menu);
  QAction* genera = nullptr;
  for (QAction* azione : menu->actions())
    if (azione->text() == QLatin1String("Genera file XML (senza inviare al SDI)")) genera = azione;
  ASSERT_TRUE(genera);
  genera->trigger();
  QFile file(QDir(uscita.path()).filePath("IT01234567890_00008.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << QDir(uscita.path()).entryList().join(",").toStdString();
  EXPECT_EQ(XmlLint(file.readAll()).toStdString(), "");

  QTest::mouseClick(invia, Qt::LeftButton);
  EXPECT_EQ(a.p.valore("select FEL_ULTSTATO from DOCT where PROGRESSIVO=100").toString().trimmed().toStdString(),
            "INVIATA");
  EXPECT_EQ(a.p.valore("select FEL_SERIALE from DOCT where PROGRESSIVO=100").toInt(), 51);
  EXPECT_EQ(servizio.ricevute().size(), 1);
  Schermata(w, "anteprima_dopo.png");
}

}  // namespace
}  // namespace orv::test
