/*
 * Checks the settings, lookup table and print windows by what they leave behind: ini values,
 * database rows, signal files and a PDF. Most tests build a ProgrammaDM, which supplies a data
 * module with its own folders and database, then operate a window or its editing class and read
 * the result back from storage. Window creation goes through ApriFinestre, which maps a numeric
 * code to a window and has to be filled by RegistraFinestreImpostazioni first. Modal windows and
 * the report designer are handled by callbacks installed before the blocking call.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "core/amministrazione/ComandiAmministrazione.h"
#include "core/config/Configurazione.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/FinestreImpostazioni.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWParametri.h"
#include "core/ui/TWPreStampe_RK.h"
#include "core/ui/TWPrincipale_RK.h"
#include "core/ui/TWTabelle_RK.h"
#include "core/datamodule/TabelleFPA.h"
#include "platform/Excel.h"
#include "platform/IniFile.h"
#include "platform/dataset/MemTable.h"
#include "tests/core/ui/TabelleFPADiProva.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;

TEST(TWParametri, SkinVerdeScriveTre) {
  QTemporaryDir programma, utente;
  TDMSkin skin(utente.path());
  TDM_RK dm(&skin, programma.path(), utente.path());
  auto* w = new TWParametri(dm);
  // Looked up by caption, not by position; it stays null if no button matches, and the assertion
  // then stops the test before the click.
  QAbstractButton* verde = nullptr;
  for (QAbstractButton* b : w->GruppoStile()->buttons())
    if (b->text() == "Verde") verde = b;
  ASSERT_NE(verde, nullptr);
  // The click alone stores the choice: the file is read back with no save step in between.
  verde->click();
  IniFile ini(skin.FILE_CONFIGURAZIONE_SKIN);
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("GENERALE", "IDXSKIN", QString()), "3");
  EXPECT_EQ(skin.Idx_Skin, 3);
  delete w;
}

// Puts unusable values in the file, enters the operating page, then leaves it. Entering loads the
// values and leaving writes them back corrected: "X" becomes "F", "abc" becomes "0", a folder that
// does not exist becomes empty, the valid "S" is kept, and the absent QUICKEVASIONE gets "DDT".
TEST(TWParametri, PaginaDiFunzionamentoNormalizzaAllUscita) {
  test::ProgrammaDM p;
  TDMSkin skin(p.utente());
  const QString cfg = p.dm().FILE_CONFIGURAZIONE;
  IniScriviValore(cfg, "Generale", "GRUPPOMERC_ARTICOLI", "X");
  IniScriviValore(cfg, "Generale", "ObsolescenzaPrezzi", "abc");
  IniScriviValore(cfg, "Generale", "VoceMenuRapportini", "S");
  IniScriviValore(cfg, "Generale", "Documenti", "/cartella/che/non/esiste");
  auto* w = new TWParametri(p.dm());
  w->pagine()->setCurrentIndex(TWParametri::Funzionamento);
  EXPECT_TRUE(w->funzionamento().valore("CBRapportini").toBool());
  // Switching to another page is the step that triggers the write.
  w->pagine()->setCurrentIndex(TWParametri::Azienda);
  EXPECT_EQ(IniLeggiValore(cfg, "Generale", "GRUPPOMERC_ARTICOLI"), "F");
  EXPECT_EQ(IniLeggiValore(cfg, "Generale", "ObsolescenzaPrezzi"), "0");
  EXPECT_EQ(IniLeggiValore(cfg, "Generale", "VoceMenuRapportini"), "S");
  EXPECT_EQ(IniLeggiValore(cfg, "Generale", "Documenti"), "");
  EXPECT_EQ(IniLeggiValore(cfg, "Generale", "QUICKEVASIONE"), "DDT");
  // Letters as the days typed: 45.
  w->funzionamento().imposta("EdObsolescenza", "tanti");
  w->funzionamento().SalvaFileIniDiConfigurazione();
  EXPECT_EQ(IniLeggiValore(cfg, "Generale", "ObsolescenzaPrezzi"), "45");
  delete w;
}

TEST(ParametriAzienda, PasswordCifrateEValoriDellaRegola) {
  test::ProgrammaDM p;
  ParametriAzienda a(p.dm());
  ASSERT_TRUE(a.Apri());
  ASSERT_TRUE(a.Modifica());
  a.QParametri().SetValue("RAGSOC", "Rossi");
  const QString pwd = "segreta-123";
  // Both passwords go in by pointer; the other test calls Salva() without them.
  ASSERT_TRUE(a.Salva(&pwd, &pwd)) << a.UltimoErrore().toStdString();
  EXPECT_EQ(p.valore("select count(*) from PARAMETRI").toInt(), 1);
  // Trimmed because a fixed-width column may return its value padded with blanks.
  EXPECT_EQ(p.valore("select CODDITTA from PARAMETRI").toString().trimmed(), "000");
  EXPECT_EQ(p.valore("select FPA_FORMATO from PARAMETRI").toString().trimmed(), "FPA12");
  // Both columns must hold the marked, converted form and must not contain the typed text
  // anywhere.
  for (const char* c : {"PWDINVIO", "FPA_PWD"}) {
    const QString memorizzata = p.valore(QString("select %1 from PARAMETRI").arg(c)).toString();
    EXPECT_TRUE(memorizzata.startsWith("$s1$")) << c;
    EXPECT_FALSE(memorizzata.contains(pwd));
  }
}

TEST(ParametriAzienda, PrimaDiLeggereCaricaLeTabelleFPAEProgressivoNulloAZero) {
  test::ProgrammaDM p;
  // The workbook already on disk: loaded without a download.
  ScriviTabelleFPA(p.dm(), [](int foglio) {
    // One entry per sheet, numbered after it, so a table loaded from the wrong sheet shows up:
    // TEsigibilita must come out with RF06.
    return QList<CodiceDescrizione>{{QStringLiteral("RF0%1").arg(foglio), QStringLiteral("Voce %1").arg(foglio)}};
  });
  // Empty beforehand, which proves that Apri() is what loads the tables.
  ASSERT_TRUE(p.dm().tabelleFPA().tabella(TabelleFPA::TRegimeFiscale).isEmpty());
  ParametriAzienda a(p.dm());
  ASSERT_TRUE(a.Apri());
  ASSERT_EQ(p.dm().tabelleFPA().tabella(TabelleFPA::TRegimeFiscale).size(), 1);
  EXPECT_EQ(p.dm().tabelleFPA().tabella(TabelleFPA::TEsigibilita).at(0).CODICE, "RF06");
  ASSERT_TRUE(a.Modifica());
  // A null progressive number must be stored as 0, hence the separate isNull check: toInt() alone
  // would turn a null into 0 as well.
  a.QParametri().SetValue("FPA_PROGR", QVariant());
  // Differs from the FPA12 default of the previous test, to show that a chosen format is not
  // overwritten.
  a.QParametri().SetValue("FPA_FORMATO", "FPR12");
  ASSERT_TRUE(a.Salva()) << a.UltimoErrore().toStdString();
  EXPECT_EQ(p.valore("select FPA_PROGR from PARAMETRI").toInt(), 0);
  EXPECT_FALSE(p.valore("select FPA_PROGR from PARAMETRI").isNull());
  EXPECT_EQ(p.valore("select FPA_FORMATO from PARAMETRI").toString().trimmed(), "FPR12");
}

TEST(FinestreImpostazioni, CodiciDaZeroAUndiciEVociUtilita) {
  test::ProgrammaDM p;
  RegistraFinestreImpostazioni(p.dm());
  ApriFinestre& a = ApriFinestre::di(p.dm());
  for (int q = 0; q <= 10; ++q) EXPECT_EQ(a.NomeComponente(q, {}), QString("Tabella_%1").arg(q));
  EXPECT_EQ(a.NomeComponente(11, {}), "WParametri");
  // Code 7 opens a table window that stays alive, so a second request returns the same pointer.
  QWidget* w = a.OperazioneSuFinestra(7, 1);
  auto* t = qobject_cast<TWTabelle_RK*>(w);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->windowTitle(), "Tabella delle modalità di pagamento");
  EXPECT_EQ(a.OperazioneSuFinestra(7, 1), w);  // found again, not made twice
  // The parameters window runs modally, made anew each time, and is gone when it closes.
  for (int volta = 0; volta < 2; ++volta) {
    TWParametri* aperta = nullptr;
    // Queued before the call because OperazioneSuFinestra blocks while the window is modal; the
    // callback runs inside that loop and rejects the window so the call can return.
    QTimer::singleShot(0, [&aperta] {
      aperta = qobject_cast<TWParametri*>(QApplication::activeModalWidget());
      if (aperta) aperta->reject();
    });
    // Returns null although a window was shown: it is already destroyed by then, as the scan of
    // top-level widgets confirms.
    EXPECT_EQ(a.OperazioneSuFinestra(11, 1), nullptr);
    EXPECT_NE(aperta, nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_EQ(qobject_cast<TWParametri*>(w), nullptr);
  }

  TDMSkin skin(p.utente());
  TWPrincipale_RK menu(p.dm(), skin);
  menu.TerminaAllaChiusura = false;
  const auto comandi = ImpostaComandiAmministrazione(menu, p.dm());
  for (const QString& v : ComandiAmministrazione::Voci()) EXPECT_NE(menu.voce(v), nullptr) << v.toStdString();
  const QString segnale = QDir(p.cartella()).filePath(cfg::FileRicreaManutenzioni);
  // The entry works as a switch: the first trigger creates the signal file and the second removes
  // it.
  menu.voce(voci_utilita::DropManutenzioni)->trigger();
  EXPECT_TRUE(QFile::exists(segnale));
  menu.voce(voci_utilita::DropManutenzioni)->trigger();
  EXPECT_FALSE(QFile::exists(segnale));
}

TEST(TWPreStampe_RK, StampaSenzaStampanteScriveReportPdf) {
  QTemporaryDir casa;
  // Set before the data module and the window are built, so anything they place under the home
  // folder lands in a temporary one.
  qputenv("HOME", casa.path().toUtf8());
  test::ProgrammaDM p;
  // The part between the DETTAGLIO marks is repeated for each detail row, while RAGSOC outside it
  // comes from the header table.
  const QString modello = p.file("lista.rtm",
                                 "<h2>{{RAGSOC}}</h2><!--DETTAGLIO--><p>{{CODICE}} {{DESCR}}</p><!--/DETTAGLIO-->");
  ASSERT_TRUE(p.dm().RegistraTemplate(QString(), modello, false));
  MemTable testa, dettaglio;
  // Fields are declared before Open(), and a row is filled between Append() and Post().
  testa.AggiungiCampo("RAGSOC", TipoDato::Testo, 50);
  testa.Open();
  testa.Append();
  testa.SetValue("RAGSOC", "Impianti Rossi");
  testa.Post();
  dettaglio.AggiungiCampo("CODICE", TipoDato::Testo, 10);
  dettaglio.AggiungiCampo("DESCR", TipoDato::Testo, 50);
  dettaglio.Open();
  for (int i = 1; i <= 3; ++i) {
    dettaglio.Append();
    dettaglio.SetValue("CODICE", QString("C%1").arg(i));
    dettaglio.SetValue("DESCR", QString("riga numero %1").arg(i));
    dettaglio.Post();
  }
  TWPreStampe_RK w(p.dm(), &testa, &dettaglio, "rtm", "LISTA.RTM", "Stampa");
  // The file was registered as lista.rtm but is listed in capitals.
  EXPECT_GE(w.FE2->findText("LISTA.RTM"), 0);
  w.Stampa();
  ASSERT_FALSE(w.FileStampato.isEmpty());
  EXPECT_TRUE(w.FileStampato.endsWith("Report.pdf"));
  QProcess testo;
  // Needs the pdftotext program on the path; the "-" sends the text to standard output.
  testo.start("pdftotext", {w.FileStampato, "-"});
  ASSERT_TRUE(testo.waitForFinished(30000));
  const QString letto = QString::fromUtf8(testo.readAllStandardOutput());
  EXPECT_TRUE(letto.contains("Impianti Rossi"));
  // Both %1 marks take the same number, so row 2 must read "C2 riga numero 2".
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(letto.contains(QString("C%1 riga numero %1").arg(i)));
}

TEST(TWPreStampe_RK, DesignerSenzaModificheNonRegistra) {
  test::ProgrammaDM p;
  const QString modello = p.file("_template_DOC.RTM", "<p>{{CODICE}}</p>");
  TWPreStampe_RK w(p.dm(), nullptr, nullptr, "RTM", "DOC.RTM", "");
  // Stands in for the external editor: it reports success but leaves the file alone, so no
  // template row may be stored.
  w.designer = [](const QString&) { return true; };
  w.ModificaReport();
  EXPECT_EQ(p.valore("select count(*) from MODSTTABELLE").toInt(), 0);
  // This time the file content really changes, which is what causes the template to be registered.
  w.designer = [](const QString& file) {
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("<p>{{CODICE}} cambiato</p>");
    return true;
  };
  w.FE2->setEditText("DOC.RTM");
  w.ModificaReport();
  // The stored name is the prefixed file name in capitals, not the plain DOC.RTM typed in the box.
  EXPECT_EQ(p.valore("select count(*) from MODSTTABELLE where MODULOSTAMPA = '_TEMPLATE_DOC.RTM'").toInt(), 1);
  (void)modello;
}

}  // namespace
