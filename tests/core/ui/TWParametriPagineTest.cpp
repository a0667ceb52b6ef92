// The parameters window as a user reads and fills it: the company page's labels and groups,
// the tax regime chosen from its code table, the register's check boxes storing their codes,
// and the mail page; a value typed and saved with the bar's button reaches PARAMETRI.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "core/datamodule/TabelleFPA.h"
#include "core/config/Configurazione.h"
#include "core/ui/TFConfigDB.h"
#include "core/ui/TWParametri.h"
#include "platform/ConnessioneFb.h"
#include "tests/support/core/SupportoConnessioni.h"
#include "platform/Excel.h"
#include "tests/core/ui/TabelleFPADiProva.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;

QStringList etichette(QWidget* pagina) {
  QStringList t;
  for (QFormLayout* f : pagina->findChildren<QFormLayout*>())
    for (int r = 0; r < f->rowCount(); ++r)
      if (auto* i = f->itemAt(r, QFormLayout::LabelRole))
        if (auto* l = qobject_cast<QLabel*>(i->widget())) t << l->text();
  return t;
}

QStringList gruppi(QWidget* pagina) {
  QStringList t;
  for (QGroupBox* g : pagina->findChildren<QGroupBox*>()) t << g->title();
  return t;
}

// A click on the check box's square, where a user clicks.
void spunta(QWidget* w) {
  auto* b = qobject_cast<QCheckBox*>(w);
  ASSERT_NE(b, nullptr);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

QWidget* pagina(TWParametri& w, int i) {
  return static_cast<QScrollArea*>(w.pagine()->widget(i))->widget();
}

// The tax regimes the window offers; the other code tables one entry each.
void tabelleFPA(test::ProgrammaDM& p) {
  ScriviTabelleFPA(p.dm(), [](int foglio) {
    if (foglio == 1)
      return QList<CodiceDescrizione>{{"RF01", "Ordinario"}, {"RF19", "Regime forfettario"}};
    return QList<CodiceDescrizione>{{QStringLiteral("X%1").arg(foglio), "Voce"}};
  });
}

TEST(TWParametriPagine, EtichetteEGruppiDellaPaginaAzienda) {
  test::ProgrammaDM p;
  auto* w = new TWParametri(p.dm());
  w->show();
  const QStringList l = etichette(pagina(*w, TWParametri::Azienda));
  for (const char* atteso :
       {"CODICE AZIENDA", "RAGIONE SOCIALE", "TITOLO/NOME/COGNOME", "INDIRIZZO", "CAP/CITTA'/PROV.",
        "SIGLA NAZ./PART.IVA/C.FISC.", "TEL./FAX/E-MAIL", "CODICE IVA (SE FISSO)",
        "COD. SIA (x RI.BA)", "PEC", "DENOMINAZIONE", "NR. ISCR.", "DATA ISCR. (AAAA-MM-GG)",
        "PROV.", "UFFICIO", "NUMERO REA", "CAP. SOC.", "PROGR. INVIO", "Codice UNIVOCO",
        "URL INTERMEDIARIO", "UTENTE", "PASSWORD", "REGIME FISCALE"})
    EXPECT_TRUE(l.contains(atteso)) << atteso;
  // No raw column name as a label, and FPA_FORMATO is not shown at all.
  for (const char* grezzo : {"CODDITTA", "RAGSOC", "PIVA", "ALBO_REGFISC", "FPA_FORMATO"})
    EXPECT_FALSE(l.contains(grezzo)) << grezzo;
  EXPECT_EQ(w->findChild<QWidget*>("EdFPA_FORMATO"), nullptr);
  EXPECT_EQ(gruppi(pagina(*w, TWParametri::Azienda)).size(), 3);
  // The three name parts share one row.
  auto* f = qobject_cast<QFormLayout*>(w->controllo("TITOLO")->parentWidget()->layout());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(w->controllo("PIVA")->parentWidget(), w->controllo("NAZIONE")->parentWidget());
  EXPECT_EQ(qobject_cast<QLineEdit*>(w->controllo("FPA_PWD"))->echoMode(), QLineEdit::Password);

  const QStringList posta = etichette(pagina(*w, TWParametri::Posta));
  EXPECT_EQ(posta, (QStringList{"CASELLA DI POSTA", "NOME DEL SERVER", "PORTA SMTP",
                                "SICUREZZA CONNESSIONE", "METODO DI AUT.", "NOME UTENTE",
                                "PASSWORD", "MESSAGGIO"}));
  auto* sicurezza = qobject_cast<QComboBox*>(w->controllo("SICUREZZASMTP"));
  ASSERT_NE(sicurezza, nullptr);
  EXPECT_EQ(sicurezza->count(), 3);
  EXPECT_EQ(sicurezza->itemText(2), "SSL/TLS");
  delete w;
}

// The invoices' progressive number is an integer: letters are refused with the field and the
// text, and nothing is saved; a number goes in as typed.
TEST(TWParametriPagine, ProgressivoNonNumericoRifiutatoNumeroSalvato) {
  test::ProgrammaDM p;
  tabelleFPA(p);
  const QVariant prima = p.valore("select FPA_PROGR from PARAMETRI");
  auto* w = new TWParametri(p.dm());
  w->show();
  QTest::keyClicks(w->controllo("RAGSOC"), "Impianti Rossi");
  auto* progressivo = qobject_cast<QLineEdit*>(w->controllo("FPA_PROGR"));
  ASSERT_NE(progressivo, nullptr);
  progressivo->selectAll();
  QTest::keyClicks(progressivo, "abc");
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  EXPECT_EQ(p.interazione.testi().value(p.interazione.testi().size() - 1),
            "Valore non valido per il campo PROGR. INVIO: abc");
  EXPECT_TRUE(w->BSalva()->isVisible()) << "still in edit, to be mended";
  EXPECT_EQ(p.valore("select FPA_PROGR from PARAMETRI"), prima);
  EXPECT_NE(p.valore("select RAGSOC from PARAMETRI").toString().trimmed(), "Impianti Rossi");
  progressivo->selectAll();
  QTest::keyClicks(progressivo, "1234");
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  EXPECT_TRUE(w->BSalva()->isHidden());
  EXPECT_EQ(p.valore("select FPA_PROGR from PARAMETRI").toInt(), 1234);
  EXPECT_EQ(p.valore("select RAGSOC from PARAMETRI").toString().trimmed(), "Impianti Rossi");
  delete w;
}

TEST(TWParametriPagine, RegimeFiscaleDaTabellaESpunteReaSalvati) {
  test::ProgrammaDM p;
  tabelleFPA(p);
  auto* w = new TWParametri(p.dm());
  w->show();
  auto* regime = qobject_cast<QComboBox*>(w->controllo("ALBO_REGFISC"));
  ASSERT_NE(regime, nullptr);
  ASSERT_EQ(regime->count(), 3);  // a blank entry, then the table's rows
  EXPECT_EQ(regime->itemText(2), "RF19  Regime forfettario");
  EXPECT_TRUE(w->BSalva()->isHidden());
  // The user opens the list and picks the second regime with the keyboard.
  regime->setFocus();
  QTest::keyClick(regime, Qt::Key_Down);
  QTest::keyClick(regime, Qt::Key_Down);
  EXPECT_EQ(regime->currentData().toString(), "RF19");
  spunta(w->controllo("REA_SU"));
  EXPECT_TRUE(qobject_cast<QCheckBox*>(w->controllo("REA_SU"))->isChecked());
  QTest::keyClicks(w->controllo("RAGSOC"), "Impianti Rossi");
  auto* messaggio = w->controllo("MSGINVIO");
  QTest::keyClicks(messaggio, "Cordiali saluti");
  ASSERT_TRUE(w->BSalva()->isVisible());
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  EXPECT_TRUE(w->BSalva()->isHidden());
  EXPECT_EQ(p.valore("select ALBO_REGFISC from PARAMETRI").toString().trimmed(), "RF19");
  EXPECT_EQ(p.valore("select REA_SU from PARAMETRI").toString().trimmed(), "SU");
  EXPECT_EQ(p.valore("select RAGSOC from PARAMETRI").toString().trimmed(), "Impianti Rossi");
  EXPECT_EQ(p.valore("select MSGINVIO from PARAMETRI").toString().trimmed(), "Cordiali saluti");
  // Unticked it stores the other code.
  spunta(w->controllo("REA_SU"));
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  EXPECT_EQ(p.valore("select REA_SU from PARAMETRI").toString().trimmed(), "SM");
  delete w;
}

}  // namespace

namespace {

using namespace orv;

// "Test" on the archives page of a one-desk install: the embedded file is opened and the success
// message shown; saving keeps the section embedded.
TEST(TWParametriPagine, TestArchivioEmbeddedRiesce) {
  test::ProgrammaDM p;
  auto* w = new TWParametri(p.dm());
  w->show();
  w->pagine()->setCurrentIndex(TWParametri::Archivi);
  auto* principale = w->findChild<TFConfigDB*>("WConf1");
  ASSERT_NE(principale, nullptr);
  EXPECT_TRUE(principale->BtnSalva()->isEnabled());  // the silent test at showing worked
  test::RaccoltaMessaggi messaggi;
  QTest::mouseClick(principale->BtnTest(), Qt::LeftButton);
  EXPECT_EQ(messaggi.testi, QStringList{"Connessione stabilita con successo."});
  EXPECT_TRUE(principale->BtnBackup()->isEnabled());
  QTest::mouseClick(principale->BtnSalva(), Qt::LeftButton);
  const QString protocollo =
      IniLeggiValore(p.dm().FILE_CONFIGURAZIONE, "Archivio", "Protocol", QString());
  EXPECT_TRUE(ProtocolloEmbedded(protocollo)) << protocollo.toStdString();
  delete w;
}

}  // namespace
