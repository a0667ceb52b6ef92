// The document card on screen, offscreen: what a new purchase shows, the lock taken by the
// toggle button, typing the number, a refused save and a close refused over an unposted row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "documents/ui/TWDocumento_RK.h"
#include "tests/documents/card/SupportoScheda.h"

namespace {

using namespace orv;
using namespace orv::test;

class FinestraScheda : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    PreparaScheda(a);
    RegistraSchedeDocumento(a.dm());
  }
  ServiziCicloDocumento& servizi() { return *ServiziCicloDocumento::di(a.dm()); }
  // The card of a new document of that type, shown.
  SchedaDocumento& Nuova(const QString& tipo, const QString& nome = "NuovoDocumento_1") {
    bool trovata = false;
    auto& s = static_cast<SchedaDocumento&>(servizi().AllocaFinestraDocumento(nome, 0, trovata));
    EXPECT_TRUE(CicloDocumento(a.dm()).NuovoDocumento(s.DBDoc(), tipo, "", "", "70", "", "", "",
                                                      ""));
    s.Mostra();
    return s;
  }
  QWidget* Finestra(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == nome) return w;
    return nullptr;
  }
  template <class T>
  T* Parte(const QString& finestra, const QString& nome) {
    QWidget* w = Finestra(finestra);
    return w ? w->findChild<T*>(nome) : nullptr;
  }
  void Riga(SchedaDocumento& s) { RigaProva(s.DBDoc(), 10); }
};

TEST_F(FinestraScheda, UnNuovoAcquistoMostraMittenteERicevimentoSenzaSuffisso) {
  Nuova("RFA");
  const QString n = "NuovoDocumento_1";
  ASSERT_NE(Finestra(n), nullptr);
  EXPECT_TRUE(Finestra(n)->isVisible());
  EXPECT_EQ(Parte<QGroupBox>(n, "GruppoIntestatario")->title(), "MITTENTE");
  EXPECT_EQ(Parte<QLabel>(n, "LabelDataCreaz")->text(), "DATA RICEVIMENTO");
  EXPECT_FALSE(Parte<QLineEdit>(n, "EdSuffisso")->isVisible());
  EXPECT_EQ(Parte<QLineEdit>(n, "EdNumero")->width(), 175);
  EXPECT_TRUE(Finestra(n)->windowTitle().startsWith("Nuovo documento: "));
}

TEST_F(FinestraScheda, IlNumeroDigitatoVaInCodiceEUnAcquistoSenzaNumeroNonSiSalva) {
  SchedaDocumento& s = Nuova("RFA");
  const QString n = "NuovoDocumento_1";
  Riga(s);
  s.DBDoc().TMemTesta()->SetValue("DATAEMISS", QDate(2026, 1, 5));
  QPushButton* salva = Parte<QPushButton>(n, "BSalva");
  ASSERT_TRUE(salva->isVisible());
  QTest::mouseClick(salva, Qt::LeftButton);
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Data di emissione e/o numerazione documento non inserite.\r"
                        "Impossibile salvare."});
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
  QLineEdit* numero = Parte<QLineEdit>(n, "EdNumero");
  numero->setFocus();
  QTest::keyClicks(numero, "F-12");
  QTest::keyClick(numero, Qt::Key_Return);
  EXPECT_EQ(s.DBDoc().TMemTesta()->Value("CODICE").toString(), "F-12");
  a.interazione().messaggi.clear();
  QTest::mouseClick(salva, Qt::LeftButton);
  EXPECT_EQ(a.Sql("select CODICE from DOCT").toString(), "F-12")
      << a.interazione().testi().join('|').toStdString();
  EXPECT_FALSE(salva->isVisible());
}

TEST_F(FinestraScheda, UnDocumentoSalvatoSiApreInSolaLetturaEIlPulsanteLoSblocca) {
  SchedaDocumento& s = Nuova("FAT");
  s.DBDoc().TMemTesta()->SetValue("REGPN", "N");
  Riga(s);
  ASSERT_TRUE(s.Salva()) << a.interazione().testi().join('|').toStdString();
  const qint64 id = s.Progressivo();
  Finestra("NuovoDocumento_1")->close();
  QApplication::processEvents();
  servizi().VisualizzaDocumento(id);
  const QString n = "VisualizzaDocumento_" + QString::number(id);
  ASSERT_NE(Finestra(n), nullptr);
  QLineEdit* numero = Parte<QLineEdit>(n, "EdNumero");
  EXPECT_TRUE(numero->isReadOnly());
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI").toInt(), 0);
  QTest::mouseClick(Parte<QPushButton>(n, "BloccaSblocca"), Qt::LeftButton);
  EXPECT_FALSE(numero->isReadOnly());
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI where CODICE=?", {QString::number(id)}).toInt(),
            1);

  // A row typed in the grid and not posted keeps the card open.
  QTableView* griglia = Parte<QTableView>(n, "GrigliaDocumento");
  auto* modello = griglia->model();
  int colonna = -1;
  for (int c = 0; c < modello->columnCount(); ++c)
    if (modello->headerData(c, Qt::Horizontal).toString() == "DESCRIZIONE") colonna = c;
  ASSERT_GE(colonna, 0);
  ASSERT_TRUE(modello->setData(modello->index(0, colonna), "cambiata"));
  a.interazione().messaggi.clear();
  Finestra(n)->close();
  EXPECT_TRUE(Finestra(n)->isVisible());
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"E' necessario salvare/annullare le modifiche al documento."});
  QTest::mouseClick(Parte<QPushButton>(n, "BAnnulla"), Qt::LeftButton);
  Finestra(n)->close();
  QApplication::processEvents();
  EXPECT_EQ(Finestra(n), nullptr);
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI").toInt(), 0);
}

TEST_F(FinestraScheda, UnaRigaCancellataEGiallaSuRosso) {
  SchedaDocumento& s = Nuova("FAT");
  Riga(s);
  Riga(s);
  MemTable& r = *s.DBDoc().TMemDett();
  ASSERT_TRUE(r.Locate("NRIGA", 20));
  ASSERT_TRUE(r.Edit());
  r.SetValue("CANCELLATO", "S");
  ASSERT_TRUE(r.Post());
  QTableView* griglia = Parte<QTableView>("NuovoDocumento_1", "GrigliaDocumento");
  auto* m = griglia->model();
  ASSERT_EQ(m->rowCount(), 2);
  for (int riga = 0; riga < 2; ++riga) {
    const bool cancellata = riga == 1;
    EXPECT_EQ(m->data(m->index(riga, 0), Qt::BackgroundRole).value<QColor>(),
              cancellata ? QColor(Qt::red) : QColor());
    EXPECT_EQ(m->data(m->index(riga, 0), Qt::ForegroundRole).value<QColor>(),
              cancellata ? QColor(Qt::yellow) : QColor());
  }
}

}  // namespace
