// The single-document print settings window driven offscreen on real documents and types: the
// settings of the type and their keeping, the buttons and their destinations, the rights, the
// transport VAT check, the exchange and the XML file.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/stampa/AnteprimaStampaSingola.h"
#include "core/ui/TWAnteprimaStampaSingola_RK.h"
#include "platform/dataset/MemTable.h"
#include "tests/core/stampa/SupportoStampa.h"

namespace {

using namespace orv;
using namespace orv::test;

// Document 1 belongs to a customer with an e-mail address; customer 41 has none and serves the
// test on disabled sending. The window may delete itself on closing, so it is held by a QPointer,
// which turns null at that moment.
class Singola : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type is created without a template name, so its row has none, while FAT.RTM exists as a
    // file. The first test relies on this to see a template proposed rather than read.
    a.Tipo("FAT", "FATTURA");
    a.Cliente(40, "cliente@esempio.it");
    a.Cliente(41, "");
    a.Documento(1, "FAT", 40, QDate(2024, 3, 5));
    a.Template("FAT.RTM", "<p>{{NUMERAZIONE}}</p>");
  }
  // The window on document `id`, shown.
  TWAnteprimaStampaSingola_RK* Apri(qint64 id) {
    // The document is kept in the fixture because the window receives it by reference. A test
    // should open one window only: a second call would replace the document under the first.
    doc_ = a.Carica(id);
    finestra_ = new TWAnteprimaStampaSingola_RK(a.dm(), *doc_);
    finestra_->show();
    return finestra_;
  }
  // Deletes the window while the document and the environment still exist. If it has already
  // closed and been deleted, the pointer is null and the delete does nothing.
  void TearDown() override { delete finestra_.data(); }
  // Types into a field as a user would. setText alone does not emit editingFinished, so the window
  // would not learn of the new value.
  static void Scrivi(QLineEdit* e, const QString& testo) {
    e->setText(testo);
    emit e->editingFinished();
  }
  QVariant Db(const QString& sql) { return a.p.valore(sql); }
  // Closed windows go at the next turn of the event loop.
  bool Chiusa() {
    // The tests do not run an event loop, so pending deleteLater requests are delivered here. Once
    // this returns true, the raw window pointer returned by Apri is dangling, and later checks
    // must use the fixture or the database.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return finestra_.isNull();
  }

  AmbienteStampa a;
  std::unique_ptr<IDocumentoDM> doc_;
  QPointer<TWAnteprimaStampaSingola_RK> finestra_;
};

TEST_F(Singola, UnTipoSenzaImpostazioniProponeIPredefinitiSenzaChiedere) {
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  EXPECT_EQ(w->ListaTemplate()->currentText(), "FAT.RTM");
  EXPECT_GE(w->ListaTemplate()->findText("FAT.RTM"), 0);
  EXPECT_EQ(w->ListaTemplate()->itemText(0), "");
  // Each printer once, the first proposed.
  ASSERT_EQ(w->ListaStampanti()->count(), 2);
  EXPECT_EQ(w->ListaStampanti()->itemText(0), "Ufficio");
  EXPECT_EQ(w->ListaStampanti()->itemText(1), "Magazzino");
  EXPECT_EQ(w->ListaStampanti()->currentText(), "Ufficio");
  EXPECT_EQ(w->campo("COPIE")->text(), "1");
  // The row has no values for these groups, so the checked ids are defaults: 1 for codes, 0 for
  // descriptions and 2 for decimals.
  EXPECT_EQ(w->gruppo("CODICE_IN_STAMPA")->checkedId(), 1);
  EXPECT_EQ(w->gruppo("DESCR_IN_STAMPA")->checkedId(), 0);
  EXPECT_EQ(w->gruppo("NDECIMALIDETT")->checkedId(), 2);
  for (const char* c : {"PREZZIRIGA", "NSERIE", "CREACONFORME"})
    EXPECT_TRUE(w->casella(c)->isChecked()) << c;
  // Filling in defaults must not count as a change by the user, otherwise closing an untouched
  // window would ask whether to keep the settings.
  EXPECT_EQ(w->regole().impostazioni().TMemImpostazioni().Value("_MODIFICATO").toString(), "N");
  EXPECT_TRUE(a.interazione().messaggi.isEmpty());
  // The proposed FAT.RTM is only shown; the type's row stays empty until the user agrees to save.
  EXPECT_TRUE(Db("select MODULOSTAMPA from TIPODOCEM where CODICE='FAT'").isNull());
}

TEST_F(Singola, CambiareLeCopieEStampareChiedeUnaVoltaDiRenderleDefinitive) {
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  Scrivi(w->campo("COPIE"), "3");
  // Answers are queued before the click, because the question is asked and answered inside it.
  a.interazione().risposte = {PrimoPulsante};  // Sì
  w->pulsante(AnteprimaStampaSingola::Stampa)->click();
  ASSERT_EQ(a.interazione().testi(), QStringList{DomandaImpostazioniDefinitive});
  EXPECT_EQ(Db("select COPIE from TIPODOCEM where CODICE='FAT'").toInt(), 3);
  // Agreeing saves the settings as a whole: only the copies were edited, yet the template that was
  // merely proposed is stored too.
  EXPECT_EQ(Db("select MODULOSTAMPA from TIPODOCEM where CODICE='FAT'").toString().trimmed(), "FAT.RTM");
  EXPECT_TRUE(Chiusa());  // "Stampa" closes the window
  ASSERT_EQ(a.stampa->stampe.size(), 1);
  // The window is gone by now, so what it sent to the printer is read from the recorded print.
  const StampaVista& s = a.stampa->stampe[0];
  EXPECT_EQ(s.stampante, "Ufficio");
  EXPECT_EQ(s.copie, 3);
  EXPECT_EQ(s.modello, "FAT.RTM");
  EXPECT_EQ(s.numerazione, "1");
  EXPECT_EQ(s.dataemiss, QDate::currentDate());  // the head had no issue date
  EXPECT_EQ(s.destinatario, "cliente@esempio.it");
  EXPECT_EQ(s.ragsoc, "Impianti Rossi");
  EXPECT_TRUE(s.anteprimaMail);
  EXPECT_TRUE(s.mapi);
  EXPECT_EQ(Db("select NUMERO from DOCT where PROGRESSIVO=1").toInt(), 1);
}

TEST_F(Singola, LeOpzioniDellaFinestraVannoAllaStampaEUnNoLeLasciaAQuestaFinestra) {
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  // The argument of button() is the id within the group, the same number expected later in the
  // print options: 3 for the codes, 4 for the decimals.
  w->gruppo("CODICE_IN_STAMPA")->button(3)->click();
  w->gruppo("NDECIMALIDETT")->button(4)->click();
  w->casella("PREZZIRIGA")->setChecked(false);
  // Refusing keeps the choices for this window alone. The print must still carry 3, 4 and no
  // prices, while the type's row stays null.
  a.interazione().risposte = {PrimoPulsante + 1};  // No
  w->Premi(AnteprimaStampaSingola::Anteprima);
  ASSERT_EQ(a.stampa->stampe.size(), 1);
  const OpzioniStampaDocumento& o = a.stampa->stampe[0].opzioni;
  EXPECT_EQ(o.tipocodici, 3);
  EXPECT_EQ(o.decimalidettaglio, 4);
  EXPECT_FALSE(o.prezzi);
  // Left untouched, so it keeps its default; only the options changed above may differ.
  EXPECT_TRUE(o.nserie);
  EXPECT_FALSE(o.barcode);
  EXPECT_TRUE(Db("select CODICE_IN_STAMPA from TIPODOCEM where CODICE='FAT'").isNull());
  EXPECT_EQ(a.interazione().testi().count(DomandaImpostazioniDefinitive), 1);
}

// What one button is expected to do. anteprimaMail is compared only when destinazione is set,
// since the test returns earlier for buttons that print nothing.
struct CasoPulsante {
  const char* nome;
  int pulsante;
  bool chiude;
  const char* destinazione;  // null: nothing printed
  bool numerato;
  bool anteprimaMail;
};
void PrintTo(const CasoPulsante& c, std::ostream* os) { *os << c.nome; }

class PulsantiSingola : public Singola, public ::testing::WithParamInterface<CasoPulsante> {};

TEST_P(PulsantiSingola, DestinazioneNumerazioneEChiusura) {
  const CasoPulsante& c = GetParam();
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  w->Premi(c.pulsante);
  // This check comes first because it carries out the pending deletion; from here on w must not be
  // used in the cases that close the window.
  EXPECT_EQ(Chiusa(), c.chiude);
  // A null NUMERO converts to 0, so an unnumbered document gives false here without a separate
  // null check.
  EXPECT_EQ(Db("select NUMERO from DOCT where PROGRESSIVO=1").toInt() == 1, c.numerato);
  if (!c.destinazione) {
    EXPECT_TRUE(a.stampa->stampe.isEmpty());
    return;
  }
  ASSERT_EQ(a.stampa->stampe.size(), 1);
  EXPECT_EQ(a.stampa->stampe[0].stampante, c.destinazione);
  EXPECT_EQ(a.stampa->stampe[0].anteprimaMail, c.anteprimaMail);
  // Each press that prints must prepare the print data once, not once for numbering and again for
  // output.
  EXPECT_EQ(a.stampa->preparazioni, 1);
}

// Sending and printing assign a number and close the window. The preview prints without a number
// and stays open, and Numerazione assigns the number without printing. Ufficio is expected for
// Stampa because it is the first printer, proposed when the type names none.
INSTANTIATE_TEST_SUITE_P(
    Casi, PulsantiSingola,
    ::testing::Values(CasoPulsante{"Esci", AnteprimaStampaSingola::Esci, true, nullptr, false, false},
                      CasoPulsante{"Anteprima", AnteprimaStampaSingola::Anteprima, false, "Anteprima",
                                   false, false},
                      CasoPulsante{"EMail", AnteprimaStampaSingola::EMail, true, "EMail", true, true},
                      CasoPulsante{"Stampa", AnteprimaStampaSingola::Stampa, true, "Ufficio", true, true},
                      CasoPulsante{"Numerazione", AnteprimaStampaSingola::Numerazione, false, nullptr,
                                   true, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Singola, SenzaDirittoDiStampaSiCambianoSoloIDatiESiEsce) {
  a.Diritti("N", "S");
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  EXPECT_TRUE(w->pulsante(AnteprimaStampaSingola::Esci)->isEnabled());
  // These are all the buttons but Esci, which must remain usable so that the user can leave.
  for (int b : {1, 2, 3, 4, 5}) EXPECT_FALSE(w->pulsante(b)->isEnabled()) << b;
  // Pressing a disabled button through the code must have no effect either, so the window is still
  // open afterwards.
  w->Premi(AnteprimaStampaSingola::Stampa);
  EXPECT_FALSE(Chiusa());
  // The missing right concerns printing only: the document's data can still be edited, and leaving
  // with Esci writes it to the row.
  Scrivi(w->campo("NCOLLI"), "3");
  w->Premi(AnteprimaStampaSingola::Esci);
  EXPECT_TRUE(Chiusa());
  EXPECT_EQ(Db("select NCOLLI from DOCT where PROGRESSIVO=1").toString().trimmed(), "3");
  EXPECT_TRUE(a.stampa->stampe.isEmpty());
  // With printing denied the exchange is not even asked whether the document can be sent, whereas
  // with full rights the question is put on opening.
  EXPECT_TRUE(a.sdi->verifiche.isEmpty());
}

TEST_F(Singola, UnClienteSenzaEmailLasciaSpentoLInvio) {
  a.Documento(2, "FAT", 41, QDate(2024, 3, 6));
  TWAnteprimaStampaSingola_RK* w = Apri(2);
  // The recipient is empty because customer 41 has no address. Only the e-mail button depends on
  // it; printing stays available.
  EXPECT_TRUE(w->regole().DestMail.isEmpty());
  EXPECT_FALSE(w->pulsante(AnteprimaStampaSingola::EMail)->isEnabled());
  EXPECT_TRUE(w->pulsante(AnteprimaStampaSingola::Stampa)->isEnabled());
}

TEST_F(Singola, SpeseDiTrasportoSenzaIvaNonSalvanoENonStampano) {
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  // An amount is entered with the decimal comma and no VAT code for transport, the combination the
  // window must refuse.
  Scrivi(w->campo("TRASPORTO"), "12,50");
  w->Premi(AnteprimaStampaSingola::Stampa);
  EXPECT_EQ(a.interazione().testi(), QStringList{MsgIvaTrasporto});
  EXPECT_FALSE(Chiusa());
  EXPECT_TRUE(w->regole().mancaIvaTrasporto);
  EXPECT_TRUE(a.stampa->stampe.isEmpty());
  // coalesce makes a null and a zero equal, so the check holds as long as the 12.50 was not
  // stored. The refusal has to come before saving, numbering and printing.
  EXPECT_EQ(Db("select coalesce(TRASPORTO, 0) from DOCT where PROGRESSIVO=1").toDouble(), 0.0);
  EXPECT_TRUE(Db("select NUMERO from DOCT where PROGRESSIVO=1").isNull());
}

TEST_F(Singola, UnTipoConLApiceSiLeggeComeParametro) {
  // The apostrophe would end a quoted SQL literal after the X, so a query with the code pasted
  // into its text would fail or find nothing. Passed as a parameter, the code finds its row and
  // the window shows that type's template and description.
  a.Tipo("X'Y", "STRANO", "STRANO.RTM");
  a.Documento(3, "X'Y", 40, QDate(2024, 4, 1));
  TWAnteprimaStampaSingola_RK* w = Apri(3);
  EXPECT_TRUE(a.interazione().messaggi.isEmpty()) << a.interazione().testi().join("|").toStdString();
  EXPECT_EQ(w->ListaTemplate()->currentText(), "STRANO.RTM");
  EXPECT_EQ(w->regole().impostazioni().TMemImpostazioni().Value("DESCRIZIONE").toString().trimmed(),
            "STRANO");
}

TEST_F(Singola, UnTemplateMancanteFermaLaStampaConIlSuoNome) {
  // The name stored in the type wins even though FAT.RTM exists on disk: the window must not fall
  // back silently on another template.
  a.p.sql("update TIPODOCEM set MODULOSTAMPA='MANCA.RTM' where CODICE='FAT'");
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  w->Premi(AnteprimaStampaSingola::Stampa);
  ASSERT_EQ(a.interazione().messaggi.size(), 1);
  EXPECT_EQ(a.interazione().messaggi[0].testo,
            "Template di stampa non trovato.\rNome del file: \"MANCA.RTM\"");
  EXPECT_EQ(a.interazione().messaggi[0].tipo, TMErrore);
  EXPECT_FALSE(Chiusa());
  EXPECT_TRUE(a.stampa->stampe.isEmpty());
  // The template is checked before numbering, so a print that cannot start does not use up a
  // number.
  EXPECT_TRUE(Db("select NUMERO from DOCT where PROGRESSIVO=1").isNull());
}

TEST_F(Singola, LInvioAlSdiDiUnNonNumeratoERifiutato) {
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  // The button is enabled although the document has no number; the refusal comes only on pressing,
  // with its own message and before anything is sent.
  EXPECT_TRUE(w->pulsante(AnteprimaStampaSingola::SDI)->isEnabled());
  // Opening the window asks the exchange once, for this document.
  EXPECT_EQ(a.sdi->verifiche, QList<qint64>{1});
  w->Premi(AnteprimaStampaSingola::SDI);
  EXPECT_EQ(a.interazione().testi(), QStringList{MsgXmlNonNumerato});
  EXPECT_FALSE(Chiusa());
  EXPECT_EQ(a.sdi->invii, 0);
}

TEST_F(Singola, GliErroriDelSdiSonoSalvatiAllegatiEAperti) {
  a.Documento(5, "FAT", 40, QDate(2024, 3, 5), 7);
  TWAnteprimaStampaSingola_RK* w = Apri(5);
  // Both answers are changed after the window opened, so the check made at opening still saw the
  // earlier one and the button is enabled.
  a.sdi->esito = "Anomalia: partita IVA del cliente mancante";
  a.sdi->inviabile = "ERRORE FATTURA nr. 7:  _DOCUMENTO_ già inviato ";
  w->Premi(AnteprimaStampaSingola::SDI);
  EXPECT_EQ(a.sdi->invii, 1);
  EXPECT_TRUE(Chiusa());
  // The file name carries the document's progressive, 5, and not its number, 7.
  const QString file =
      QDir(a.dm().Cartella_Temporanea_Locale).filePath("Errori_FE/Errori_Generazione_FE_5.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), a.sdi->esito);
  EXPECT_EQ(a.interazione().fileMostrati, QStringList{file});
  // Besides being saved and shown, the error file is attached to the document, so it can be found
  // again after the window has closed.
  EXPECT_TRUE(a.dm().EsisteDocumentoCollegato("DOCUMENTI", 5));
}

TEST_F(Singola, NonInviabileSpegneIlPulsanteSdi) {
  // Set before opening, because that is when the button's state is decided. Any answer other than
  // "OK" is expected to turn it off.
  a.sdi->inviabile = "ERRORE FATTURA nr. :  _TIPODOCPA_ non specificato ";
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  EXPECT_FALSE(w->pulsante(AnteprimaStampaSingola::SDI)->isEnabled());
  // Numbering asks again.
  a.sdi->inviabile = "OK";
  w->Premi(AnteprimaStampaSingola::Numerazione);
  EXPECT_TRUE(w->pulsante(AnteprimaStampaSingola::SDI)->isEnabled());
  // One check at opening and one after numbering; without the second the button would keep the
  // state of the unnumbered document.
  EXPECT_EQ(a.sdi->verifiche.size(), 2);
}

TEST_F(Singola, IlFileXmlOLeSueAnomalieNellaCartellaScelta) {
  QTemporaryDir cartella;
  // Code type 2 differs from the default of 1, so finding it in the XML request shows that the
  // print setting is passed on.
  a.p.sql("update TIPODOCEM set CODICE_IN_STAMPA=2 where CODICE='FAT'");
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  // Replaces the folder choice with a fixed answer, so no dialog waits for a user.
  w->scegliCartella = [&] { return cartella.path(); };
  QMenu* m = w->menuPulsante(AnteprimaStampaSingola::SDI);
  ASSERT_NE(m, nullptr);
  m->actions().first()->trigger();
  EXPECT_EQ(a.stampa->codiciXml, QList<int>{2});
  QFile xml(QDir(cartella.path()).filePath("IT01234567890_00001.xml"));
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
  EXPECT_EQ(xml.readAll(), "<FatturaElettronica/>");

  // With anomalies present the same menu entry writes a text file instead, one anomaly per line,
  // named after progressive 1, and shows it. The XML file written before was not shown, so this is
  // the only entry in the list.
  a.stampa->anomalie = {"Codice fiscale mancante", "Nazione mancante"};
  m->actions().first()->trigger();
  const QString errori = QDir(cartella.path()).filePath("Errori_Generazione_FE_1.txt");
  QFile e(errori);
  ASSERT_TRUE(e.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(e.readAll()), "Codice fiscale mancante\r\nNazione mancante");
  EXPECT_EQ(a.interazione().fileMostrati, QStringList{errori});

  // A file name that leaves the folder is refused, not written.
  a.stampa->anomalie.clear();
  a.stampa->nomeXml = "../fuori.xml";
  m->actions().first()->trigger();
  EXPECT_FALSE(QFile::exists(QDir(cartella.path()).filePath("../fuori.xml")));
  // The count goes from 1 to 2: the refusal is also reported to the user through a file that is
  // shown.
  EXPECT_EQ(a.interazione().fileMostrati.size(), 2);
}

TEST_F(Singola, LaCopiaDiCortesiaNonNumeraELaFinestraResta) {
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  // The first menu entry of the e-mail button sends a copy without assigning a number and leaves
  // the window open, unlike the button itself, which does both.
  w->menuPulsante(AnteprimaStampaSingola::EMail)->actions().first()->trigger();
  EXPECT_FALSE(Chiusa());
  ASSERT_EQ(a.stampa->stampe.size(), 1);
  EXPECT_EQ(a.stampa->stampe[0].stampante, "EMail");
  EXPECT_TRUE(a.stampa->stampe[0].numerazione.isEmpty());
  EXPECT_TRUE(Db("select NUMERO from DOCT where PROGRESSIVO=1").isNull());
  // The first menu entry of the print button produces a spreadsheet instead of a print.
  w->menuPulsante(AnteprimaStampaSingola::Stampa)->actions().first()->trigger();
  EXPECT_EQ(a.stampa->fogliXls, 1);
}

TEST_F(Singola, UnTemplateNonValidoSiCercaAMano) {
  // The stored name has no file behind it, so the edit button must ask before going on instead of
  // opening the designer.
  a.p.sql("update TIPODOCEM set MODULOSTAMPA='MANCA.RTM' where CODICE='FAT'");
  QStringList aperti;
  // Takes the place of the template designer and records which file it was asked to open.
  a.stampa->modifica = [&](const QString& file, QStringList&) {
    aperti << file;
    return QString();
  };
  TWAnteprimaStampaSingola_RK* w = Apri(1);
  int scelte = 0;
  const QString scelto = a.p.file("scelto.rtm", "<p>{{NUMERAZIONE}}</p>");
  // Counts the calls, so the test can tell that the file choice is not offered after a No and is
  // offered once after a Yes.
  w->regole().scegliFileTemplate = [&] {
    ++scelte;
    return scelto;
  };
  QPushButton* modifica = w->findChild<QPushButton*>("BModificaTemplate");
  a.interazione().risposte = {PrimoPulsante + 1};  // No: nothing is looked for
  modifica->click();
  EXPECT_EQ(a.interazione().testi(), QStringList{DomandaTemplateNonValido});
  EXPECT_EQ(scelte, 0);
  EXPECT_TRUE(aperti.isEmpty());

  a.interazione().risposte = {PrimoPulsante};  // Sì: the file picked goes to the designer
  modifica->click();
  EXPECT_EQ(scelte, 1);
  EXPECT_EQ(aperti, QStringList{scelto});
  // Counted over both clicks: the refused attempt must not prepare any print data, only the one
  // that reaches the designer.
  EXPECT_EQ(a.stampa->preparazioni, 1);
  EXPECT_FALSE(Chiusa());
}

}  // namespace
