// The importer's window offscreen, driven through its widgets: the preview of each code, the
// logo, the three states, a drop on the logo and the import started by "OK - IMPORTA".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "importer/ImportaElettroVeneta.h"
#include "importer/ImportazioneMolvrade.h"
#include "importer/LoghiGrossisti.h"
#include "importer/UDMMolvrade.h"
#include "importer/ui/TWMolvrade.h"
#include "importer/ui/TWtxt.h"
#include "platform/Interazione.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/CopioneModale.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

// One record of the ElettroVeneta layout, written by the importer's own layout so that the file is
// recognised as such. If the layout refuses the fields the result is empty, and the tests then
// fail on identification.
QByteArray rigaEV(const QString& codice) {
  return orv::ImportaElettroVeneta::Tracciato()
      .scrivi({{"CODICE", codice}, {"SIGLA", "ABB"}, {"PRZPUBBLICO", "10,000"}, {"NPEZZI", "1"}})
      .value_or(QByteArray());
}

// A drag entering the logo, then the drop, as the platform delivers them.
void lascia(orv::TWMolvrade& w, QMimeData& dati) {
  // sendEvent delivers at once and does not take ownership, so the events can live on the stack
  // and their effects are complete when this function returns. The drag must be accepted first,
  // since a real drop does not reach a widget that refused it.
  QDragEnterEvent entra(QPoint(10, 10), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Immagine1, &entra);
  EXPECT_TRUE(entra.isAccepted());
  QDropEvent caduta(QPointF(10, 10), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.Immagine1, &caduta);
}

// Brings the picture to the same pixel format as the expected logo, so that the comparison is
// about the colours and not the way they are stored.
QImage immagine(const QLabel* l) {
  return l->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// Supplies a data module with no database connected, enough for previews and identification.
// Message boxes go to interazione and the progress messages to messaggi, where the tests can count
// them.
class FinestraMolvrade : public ::testing::Test {
 protected:
  void SetUp() override {
    dm.CartellaTemporanea = dir.filePath("LIS");
    QDir().mkpath(dm.CartellaTemporanea);
  }
  QString scrivi(const QString& nome, const QByteArray& dati) {
    const QString p = dir.filePath(nome);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
    return p;
  }
  // The caller must keep the returned object alive longer than the window, which is built on a
  // reference to it. The fixed day is what appears as 05/03/2024 in the previews.
  std::unique_ptr<orv::ImportazioneMolvrade> importazione(const QStringList& argomenti) {
    auto imp = std::make_unique<orv::ImportazioneMolvrade>(dm, orv::ArgomentiMolvrade::Da(argomenti));
    imp->oggi = QDate(2024, 3, 5);
    imp->inviaAvvio = [this] { messaggi << "avvio"; };
    imp->inviaAvanzamento = [this](const QString& t) { messaggi << t; };
    return imp;
  }
  // Same order as the texts in CasoAnteprima: format, group, brand, company name, date.
  QStringList testi(const orv::TWMolvrade& w) {
    return {w.EdFormato->text(), w.EdGruppo->text(), w.EdSigla->text(), w.EdRs->text(), w.EdData->text()};
  }

  QTemporaryDir dir;
  // Built from dir, so it must stay declared after it; likewise conRegistrata below needs
  // interazione to exist first and to be destroyed last.
  orv::TDMMolvrade dm{dir.path()};
  orv::InterazioneRegistrata interazione;
  orv::InterazioneTemporanea conRegistrata{interazione};
  QStringList messaggi;
};

struct CasoAnteprima {
  const char* nome;
  int codice;
  QStringList testi;  // FORMATO, GRUPPO, SIGLA, RAGIONE SOCIALE, DECORRENZA
  int logo;
};
void PrintTo(const CasoAnteprima& c, std::ostream* os) { *os << c.nome; }

class AnteprimaFinestra : public FinestraMolvrade, public ::testing::WithParamInterface<CasoAnteprima> {};

// Forces the preview of a given code on a window whose file stays the same, so the code alone
// decides the texts, apart from Angaisa, which also reads the file.
TEST_P(AnteprimaFinestra, TestiELogoDelCodice) {
  const CasoAnteprima& c = GetParam();
  // The Angaisa preview reads its first line: a generated .AN6 with the brand, the name and
  // the date at their places.
  QByteArray an6(120, ' ');
  // The offsets count from 0 and each text is as long as the stretch it replaces, 4, 18 and 8
  // bytes, so the line stays 120 long and the date remains at offset 105.
  an6.replace(1, 4, "term");
  an6.replace(13, 18, "termoidraulica spa");
  an6.replace(105, 8, "20240315");
  const auto imp = importazione({scrivi("LISTA.AN6", an6 + "\r\n")});
  orv::TWMolvrade w(*imp);
  imp->NomeFile = dir.filePath("LISTA.AN6");
  w.Anteprima(c.codice);
  EXPECT_EQ(testi(w), c.testi);
  // State 2 is the preview: its box and the import button are shown, the cancel button is hidden.
  EXPECT_EQ(w.Stato(), 2);
  EXPECT_FALSE(w.GAnteprima->isHidden());
  EXPECT_FALSE(w.BImporta->isHidden());
  EXPECT_TRUE(w.BAnnulla->isHidden());
  EXPECT_EQ(immagine(w.Immagine1), orv::LogoGrossista(c.logo, true).convertToFormat(QImage::Format_RGB32));
}

// The logo's number is not the format's code: Finpolo is code 2 with logo 0, Sonepar code 11 with
// logo 12. Angaisa alone takes brand, name and date from the file, in capitals and with 20240315
// shown as 15/03/2024; the others show fixed texts and the day set in importazione.
INSTANTIATE_TEST_SUITE_P(
    Codici, AnteprimaFinestra,
    ::testing::Values(
        CasoAnteprima{"Finpolo", 2, {"FINPOLO", "FINPOLO", "FIN", "FINPOLO", "05/03/2024"}, 0},
        CasoAnteprima{"ElettroVeneta", 3, {"ELETTROVENETA", "ELETTROVENETA", "ELV", "ELETTROVENETA", "05/03/2024"}, 2},
        CasoAnteprima{"Mef", 4, {"MAMG0", "MEF", "MEF", "MEF SRL", "05/03/2024"}, 3},
        CasoAnteprima{"Dravoni", 5, {"TESSI", "DRAVONI", "DRAVONI", "DRAVONI SPA", "05/03/2024"}, 4},
        CasoAnteprima{"Elfos", 6, {"ELFOS", "ELFOS", "ELFOS", "ELETTROFORNITURE SENESI SPA", "05/03/2024"}, 5},
        CasoAnteprima{"Sonepar", 11, {"SONEPAR", "SONEPAR", "SONEPAR", "SONEPAR", "05/03/2024"}, 12},
        CasoAnteprima{"Marchiol", 14, {"MARCHIOL", "MARCHIOL", "MARCHIOL", "MARCHIOL", "05/03/2024"}, 13},
        CasoAnteprima{"Elfi", 15, {"ELFI", "ELFI", "ELFI", "ELFI", "05/03/2024"}, 15},
        CasoAnteprima{"Fabbi", 16, {"FABBI", "FABBI", "FABBI", "FABBI", "05/03/2024"}, 16},
        CasoAnteprima{"Comet", 17, {"COMET", "COMET", "COMET", "COMET", "05/03/2024"}, 1},
        CasoAnteprima{"Lelettrica", 18, {"LELETTRICA", "LELETTRICA", "LELETTRICA", "LELETTRICA", "05/03/2024"}, 17},
        CasoAnteprima{"Angaisa", 100, {"ANGAISA", "SULVANE_XQ5", "TERM", "TERMOIDRAULICA SPA", "15/03/2024"}, 9},
        CasoAnteprima{"Cambielli", 500, {"CAMBIELLI", "CAMBIELLI", "CAMB", "CAMBIELLI EDILFRIULI SPA", "05/03/2024"}, 11}),
    [](const auto& info) { return std::string(info.param.nome); });

// A recognised file brings the window straight to state 2 and leaves the closing timer off.
// NO_GAUGE as the sixth argument reaches the data module as a flag. State 1 then hides both the
// preview and the progress panel and shrinks the window to a height of 145.
TEST_F(FinestraMolvrade, PrimaMostraAnteprimaEStatoIniziale) {
  const QString f = scrivi("LISTINO.TXT", rigaEV("X1") + "\r\n");
  const auto imp = importazione({f, "NON_III", "", "", "", "NO_GAUGE"});
  orv::TWMolvrade w(*imp);
  w.show();
  EXPECT_EQ(w.Stato(), 2);
  EXPECT_EQ(w.EdFormato->text(), "ELETTROVENETA");
  EXPECT_TRUE(dm.NO_Gauge);
  EXPECT_FALSE(w.Timer1.isActive());
  w.VisualizzaElementi(1);
  EXPECT_TRUE(w.GAnteprima->isHidden());
  EXPECT_TRUE(w.PAvanzamento->isHidden());
  EXPECT_EQ(w.height(), 145);
  // Typed texts show in capitals.
  w.VisualizzaElementi(2);
  w.EdSigla->clear();
  QTest::keyClicks(w.EdSigla, "abc");
  EXPECT_EQ(w.EdSigla->text(), "ABC");
}

// qWaitFor runs the event loop, without which the timer would never fire; three seconds leave room
// for a slow machine. No message may have been sent, since no import started.
TEST_F(FinestraMolvrade, NonIdentificataSiChiudeDopoUnSecondo) {
  const auto imp = importazione({scrivi("IGNOTO.DAT", "niente\r\n")});
  orv::TWMolvrade w(*imp);
  w.show();
  EXPECT_TRUE(w.Timer1.isActive());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 3000));
  EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(FinestraMolvrade, TreFileLasciatiSulLogoContaIlPrimo) {
  const auto imp = importazione({scrivi("IGNOTO.DAT", "niente\r\n")});
  orv::TWMolvrade w(*imp);
  w.show();  // nothing identified: the window would close in a second
  // Without this the timer could close the window during the drops that follow.
  w.Timer1.stop();
  // P_ARTI.TXT has a name the importer knows as well, so the format shown tells that the first
  // file of the drop was chosen.
  const QString ev = scrivi("EV.TXT", rigaEV("X1") + "\r\n");
  const QString p = scrivi("P_ARTI.TXT", "x\r\n");
  const QString l = scrivi("LISELE.TXT", "x\r\n");
  QMimeData dati;
  dati.setUrls({QUrl::fromLocalFile(ev), QUrl::fromLocalFile(p), QUrl::fromLocalFile(l)});
  lascia(w, dati);
  EXPECT_EQ(imp->NomeFile, ev);
  EXPECT_EQ(w.EdFormato->text(), "ELETTROVENETA");
  EXPECT_EQ(w.Stato(), 2);

  // One that nothing recognises: the box, the fields cleared.
  QMimeData ignoto;
  // The window showed a valid preview a moment ago; an unrecognised drop must clear it, or the
  // import button would still offer the previous list.
  ignoto.setUrls({QUrl::fromLocalFile(dir.filePath("IGNOTO.DAT"))});
  lascia(w, ignoto);
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi.first().testo, "Non riconosciuto.");
  EXPECT_EQ(w.EdFormato->text(), "");
  EXPECT_TRUE(w.GAnteprima->isHidden());
}

// The argument is a folder here. Its two files are empty, so they are recognised by name, and
// Dravoni is previewed. Pressing the import button then changes nothing: the window stays open in
// state 2 and no start message is sent.
TEST_F(FinestraMolvrade, CodiceSenzaLettoreLasciaLAnteprima) {
  // The folder must exist first, because opening a file for writing does not create it.
  QDir().mkpath(dir.filePath("DRA"));
  scrivi("DRA/ANAGA001.DAT", "");
  scrivi("DRA/SCONT001.DAT", "");
  const auto imp = importazione({dir.filePath("DRA")});
  orv::TWMolvrade w(*imp);
  w.show();
  ASSERT_EQ(w.EdGruppo->text(), "DRAVONI");
  QTest::mouseClick(w.BImporta, Qt::LeftButton);
  EXPECT_EQ(w.Stato(), 2);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(messaggi.isEmpty());
}

// Needs a connected price-list database, which FinestraMolvrade lacks, hence its own suite. Two
// records go through the window's button into the tables, and the messages, the outcome and the
// closing are checked.
TEST(FinestraMolvradeImporta, OkImportaCaricaEChiude) {
  orv::test::CartellaListini cartella;
  orv::TDMMolvrade dm(cartella.cartella());
  ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
  QTemporaryDir dir;
  dm.CartellaTemporanea = dir.filePath("LIS");
  const QString f = dir.filePath("LISTINO.TXT");
  {
    // The block closes the file at its end, so both records are on disk before the import reads
    // them.
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rigaEV("X1") + "\r\n" + rigaEV("X2") + "\r\n");
  }
  orv::ImportazioneMolvrade imp(dm, orv::ArgomentiMolvrade::Da({f, "NON_III", "", "", "", "NO_GAUGE"}));
  QStringList messaggi;
  imp.inviaAvvio = [&] { messaggi << "avvio"; };
  imp.inviaAvanzamento = [&](const QString& t) { messaggi << t; };
  orv::TWMolvrade w(imp);
  orv::InterazioneRegistrata detto;
  const orv::InterazioneTemporanea conDetto(detto);
  w.show();
  ASSERT_EQ(w.Stato(), 2);
  // The group typed in the window replaces the ELETTROVENETA proposed, so the rows must end in the
  // table EV2_A.
  w.EdGruppo->setText("EV2");
  QTest::mouseClick(w.BImporta, Qt::LeftButton);
  // The outcome is told before the window goes.
  ASSERT_EQ(detto.testi().size(), 1);
  EXPECT_EQ(detto.testi()[0],
            "Importazione terminata.\rRighe scritte: 2\rRighe scartate: 0\rRighe saltate: 0");
  EXPECT_EQ(w.Stato(), 3);
  EXPECT_EQ(w.size(), QSize(1, 1));  // NO_GAUGE: the library's window shows the progress
  EXPECT_FALSE(w.isVisible());       // closed when the reader returned
  EXPECT_EQ(w.CodiceUscita(), 0);
  ASSERT_TRUE(w.UltimoEsito().ok) << w.UltimoEsito().messaggio.toStdString();
  EXPECT_EQ(orv::test::ValoreSql(dm.Connessione(), "select count(*) from EV2_A").toInt(), 2);
  // Stops here if there are too few messages, because the second one is read by index below.
  ASSERT_GE(messaggi.size(), 2);
  EXPECT_EQ(messaggi.first(), "avvio");
  // Group, current row, total and the text to show, joined by plus signs: row 1 of 2 gives
  // EV2+1+2+1 di 2. The same form with -1 in the numbers closes the series.
  EXPECT_EQ(messaggi[1], "EV2+1+2+1 di 2");
  EXPECT_EQ(messaggi.last(), "EV2+-1+-1+-1 di -1");
}

// A text list that no wholesaler's format recognises reaches the text layout window however it
// comes: named at the start, dropped on the logo, or as the one entry of a dropped zip (the
// window gets the unpacked entry). "OK - IMPORTA" there loads it with the default layout.
struct CasoTestoGenerico {
  const char* nome;
  bool zip;        // the text inside a zip of one entry
  bool lasciato;   // dropped on the logo of a window started on something unidentified
};
void PrintTo(const CasoTestoGenerico& c, std::ostream* os) { *os << c.nome; }

// Built on LettoriGrossisti and not on FinestraMolvrade, because the rows are really loaded and
// then read back from the database.
class TestoGenericoFinestra : public orv::test::LettoriGrossisti,
                              public ::testing::WithParamInterface<CasoTestoGenerico> {
 protected:
  // A line of the default text layout: brand 1-3, code 4-16, description 33-43, price 109-11
  // with two decimals, pieces 120-6, unit 129-3, date 134-8.
  static QByteArray riga(const QByteArray& codice, const QByteArray& prezzo) {
    // The layout's positions count from 1 and these offsets from 0, so the price at 109 goes to
    // 108. The line is 141 long because the date ends there: 133 + 8. The texts must fill their
    // stretch exactly, the price with 11 digits, or the fields after them would shift.
    QByteArray r(141, ' ');
    r.replace(0, 3, "ABC");
    r.replace(3, codice.size(), codice);
    r.replace(32, 11, "PRESA 16A  ");
    r.replace(108, 11, prezzo);
    r.replace(119, 6, "000001");
    r.replace(128, 2, "PZ");
    r.replace(133, 8, "20240105");
    return r;
  }
};

TEST_P(TestoGenericoFinestra, ApreLaFinestraDelTestoECarica) {
  const CasoTestoGenerico& c = GetParam();
  const QByteArray dati = riga("K1", "00000001050") + "\r\n" + riga("K2", "00000002000") + "\r\n";
  const QString listino = c.zip ? zip({{"OFFERTA.TXT", dati}}, "OFFERTA.ZIP") : file({dati.chopped(2)}, "OFFERTA.TXT");
  // For a drop the window starts on a file nobody recognises; otherwise it starts on the list
  // itself.
  const QString avvio = c.lasciato ? file({"niente"}, "IGNOTO.DAT") : listino;
  orv::ImportazioneMolvrade imp(dm, orv::ArgomentiMolvrade::Da({avvio, "NON_III", "", "", "", "NO_GAUGE"}));
  imp.oggi = QDate(2024, 3, 5);
  imp.inviaAvvio = {};
  imp.inviaAvanzamento = {};
  orv::InterazioneRegistrata detto;
  const orv::InterazioneTemporanea conDetto(detto);
  orv::TWMolvrade w(imp);
  QString aperto, origine;
  QStringList anteprima;
  // The text window is modal and holds up the code that opens it, so its script is prepared before
  // the main window is shown. It copies what it needs into the outer variables, since the window
  // is gone when the checks below run, and then presses the import button.
  orv::test::CopioneModale copione({{"WTxt", [&](QWidget* m) {
                                       auto* t = qobject_cast<orv::TWtxt*>(m);
                                       ASSERT_NE(t, nullptr);
                                       aperto = t->NomeFile;
                                       origine = t->Origine();
                                       anteprima = {t->EdFormato->text(), t->EdGruppo->text(), t->Edit("CODICE")->text()};
                                       orv::test::PremiIn(m, "BImporta");
                                     }}});
  w.show();
  if (c.lasciato) {
    ASSERT_TRUE(w.Timer1.isActive());  // nothing identified: it would close in a second
    w.Timer1.stop();
    QMimeData dati;
    dati.setUrls({QUrl::fromLocalFile(listino)});
    lascia(w, dati);
  }
  // Both conditions are needed: the script has been played and the main window has closed after
  // the load. Ten seconds is only the upper limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return copione.finito() && !w.isVisible(); }, 10000));
  EXPECT_TRUE(copione.bloccati.isEmpty()) << copione.bloccati.join(" / ").toStdString();
  // The window reads a text file: the zip's entry, unpacked, never the archive.
  EXPECT_EQ(QFileInfo(aperto).fileName(), "OFFERTA.TXT");
  // For a zip the path is that of the unpacked copy, so just the file's name is checked above; a
  // plain text must be opened where it lies.
  if (!c.zip) {
    EXPECT_EQ(aperto, listino);
  }
  EXPECT_EQ(origine, "predefinito");
  EXPECT_EQ(anteprima, (QStringList{"TXT", "LISTINI_TXT", "4-16"}));
  ASSERT_TRUE(w.UltimoEsito().ok) << w.UltimoEsito().messaggio.toStdString();
  EXPECT_EQ(w.UltimoEsito().codice, orv::formato::TestoGenerico);
  // The group is taken from the outcome, so the rows are looked for where the loader says it put
  // them.
  const QString gruppo = w.UltimoEsito().gruppo;
  EXPECT_EQ(tutte(gruppo), 2);
  // The last two of the 11 digits are decimals: 00000001050 is 10.50.
  EXPECT_DOUBLE_EQ(valore(gruppo, "ABCK1", "PRZPUBBLICO").toDouble(), 10.5);
  EXPECT_EQ(valore(gruppo, "ABCK2", "UM").toString().trimmed(), "PZ");
}

INSTANTIATE_TEST_SUITE_P(Vie, TestoGenericoFinestra,
                         ::testing::Values(CasoTestoGenerico{"AllAvvio", false, false},
                                           CasoTestoGenerico{"LasciatoSulLogo", false, true},
                                           CasoTestoGenerico{"ZipLasciatoSulLogo", true, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// A plain text is a generic list only when there is something to read: its first line not blank.
TEST(IdentificaDaImportare, TestoSconosciutoEGenerico) {
  QTemporaryDir dir;
  // The file closes when the lambda returns, so its content is complete before identification
  // reads it.
  auto scrivi = [&](const QString& nome, const QByteArray& dati) {
    QFile f(dir.filePath(nome));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dati);
    return dir.filePath(nome);
  };
  const QString lis = dir.filePath("LIS");
  // The small .txt extension is accepted. VUOTO.TXT has no first line, and PRIMARIGABIANCA.TXT has
  // only blanks in it, so the data on its second line does not count. P_ARTI.TXT keeps its own
  // code although it is a readable text, and ALTRO.DAT stays unidentified because of its
  // extension.
  const struct {
    const char* nome;
    QByteArray dati;
    int atteso;
  } casi[] = {{"qualsiasi.txt", "qualcosa\r\n", orv::formato::TestoGenerico},
              {"VUOTO.TXT", "", orv::formato::NonIdentificato},
              {"PRIMARIGABIANCA.TXT", "   \r\nABC123\r\n", orv::formato::NonIdentificato},
              {"P_ARTI.TXT", "x\r\n", orv::formato::CometParti},
              {"ALTRO.DAT", "qualcosa\r\n", orv::formato::NonIdentificato}};
  for (const auto& c : casi) {
    const QString p = scrivi(QString::fromLatin1(c.nome), c.dati);
    EXPECT_EQ(orv::IdentificaDaImportare(p, lis), c.atteso) << c.nome;
    // Identification itself is unchanged: the generic code is the importer's own choice.
    if (c.atteso == orv::formato::TestoGenerico) {
      // The same file asked of Identifica directly must give no format, so the generic code comes
      // from IdentificaDaImportare alone.
      EXPECT_EQ(orv::Identifica(p, lis), orv::formato::NonIdentificato);
    }
  }
}

}  // namespace
