// An installer's working day through every program of the suite, on a fresh program folder
// made as the run command makes it (embedded databases): first start, company parameters, a
// wholesaler's list imported and searched, customer, supplier and item, a quote derived into an
// order, a delivery note and an invoice, its e-invoice sent and delivered, its RiBa batch and
// collection, the postings, the VAT settlement, a received invoice, a job with its plant and
// maintenance contract. Each step is a function that checks what the user would see; the first
// step that fails names itself, and the later ones, which build on it, do not run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QMimeData>
#include <QRadioButton>
#include <QDropEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

#include "core/bindings/LibreriaListini.h"
#include "core/ui/TWParametri.h"
#include "documents/attachments/DocSuDB.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "importer/ImportaElettroVeneta.h"
#include "masterdata/ui/TWArticoli_RK.h"
#include "masterdata/ui/TWArticolo_RK.h"
#include "masterdata/ui/TWSoggetto_RK.h"
#include "platform/TarvessaAbi.h"
#include "tests/core/ui/TabelleFPADiProva.h"
#include "tests/scenari/Installazione.h"
#include "tests/support/CopioneModale.h"

// Texts printed as texts in a failure.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace orv;
using orv::test::Esecuzione;
using orv::test::PrimoValore;

// The company of the day and its customer.
constexpr char kAzienda[] = "IMPIANTI ROSSI SRL";
constexpr char kPivaAzienda[] = "01234567897";
constexpr char kSia[] = "A1B2C";

// The wholesaler's list, in the fixed-width layout of its reader: a price of three decimals.
// The installer's discount is 40% on every article.
struct VoceListino {
  const char *sigla, *codice, *descrizione, *prezzo;
};
const VoceListino kListino[] = {
    {"ABB", "2CDS251001R0164", "INTERRUTTORE MAGNETOTERMICO 1P+N C16 4,5KA", "24,375"},
    {"ABB", "2CDS252001R0104", "INTERRUTTORE MAGNETOTERMICO 2P C10 6KA", "41,200"},
    {"BTI", "N4411", "PRESA BIPASSO 10/16A LIVINGLIGHT", "3,915"},
};
constexpr char kArticolo[] = "ABB2CDS251001R0164";
// Its list price 24.375 less 40% is 14.625; a 30% markup on it gives 19.0125 (prices keep five
// decimals).
constexpr double kPrezzoArticolo = 19.0125;

// The customer and the supplier of the day.
constexpr char kCliente[] = "ELETTRO BIANCHI SNC";
constexpr char kPivaCliente[] = "04567890126";
constexpr char kFornitore[] = "GROSSISTA ELETTRICO SPA";
constexpr char kPivaFornitore[] = "09876543217";

QWidget* Finestra(const char* nome) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(nome)) return w;
  return nullptr;
}

// A drop of that text on the widget, as a drag from another window ends.
void Rilascia(QWidget* bersaglio, const QString& testo) {
  QMimeData dati;
  dati.setText(testo);
  const QPoint p = bersaglio->rect().center();
  QDragEnterEvent entra(p, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bersaglio, &entra);
  QDropEvent cade(QPointF(p), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bersaglio, &cade);
}

// A line edit filled as a user does: focus, the old text selected and typed over.
void Digita(QWidget* w, const QString& testo) {
  auto* e = qobject_cast<QLineEdit*>(w);
  ASSERT_NE(e, nullptr) << (w ? w->objectName().toStdString() : std::string("(nessun controllo)"));
  e->setFocus();
  QApplication::processEvents();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, testo);
  emit e->editingFinished();
}

class GiornataInstallatore {
 public:
  void PrimoAvvio();
  void ListinoDelGrossista();
  void AnagraficheEArticolo();
  void DalPreventivoAllaFattura();

  // The catalogue closed as the data module's end closes it.
  void Chiudi() {
    if (inst.dmAperto() && inst.dm()._Handle_Listini) Listini("DESTROYLISTINI");
  }

  test::Installazione inst;
  QString gruppoListino;
  qint64 cliente = 0, fornitore = 0, articolo = 0, manodopera = 0;
  qint64 preventivo = 0, ordine = 0, ddt = 0, fattura = 0;

 private:
  QVariant Listini(const QString& quale, const QVariant& par = QVariantList{true}) {
    TDM_RK& dm = inst.dm();
    return dm.Lancia_DLL_Listini(QString(), quale, par, dm._Handle_Listini);
  }
  // The text of the PDF kept as the document's attachment, as pdftotext reads it.
  QString TestoPdfAllegato(qint64 documento) {
    QString errore;
    const QVariant compresso = PrimoValore(
        inst.dm().ConneDocExt,
        "select first 1 D.DOCUMENTO from DOCUMENTI A join DOCS D on D.HASH_PK = A.HASH_FK "
        "where A.PROPRIETARIO = ? and A.ESTENSIONE = 'PDF' order by A.ID desc",
        {documento}, &errore);
    EXPECT_TRUE(compresso.isValid()) << "nessun PDF tra gli allegati: " << errore.toStdString();
    const QString pdf = inst.file(QStringLiteral("letto_%1.pdf").arg(documento));
    if (!DecomprimiInFile(compresso.toByteArray(), pdf)) return {};
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QVariant valore(const QString& sql, const QVariantList& v = {}) {
    QString errore;
    const QVariant r = PrimoValore(inst.dm().Connessione, sql, v, &errore);
    EXPECT_TRUE(r.isValid()) << sql.toStdString() << ": " << errore.toStdString();
    return r;
  }
};

// 1. The program's first start creates the archives; the accounting program brings its own to
// the current structure; the company is entered in the parameters window and its bank account
// in the accounts table.
void GiornataInstallatore::PrimoAvvio() {
  auto programma = inst.avvia("Orvilant_RK", {});
  QByteArray errori;
  const bool avviato = QTest::qWaitFor(
      [&] {
        programma->waitForReadyRead(20);
        errori += programma->readAllStandardError();
        return errori.contains("Orvilant_RK avviato") || programma->state() == QProcess::NotRunning;
      },
      60000);
  programma->terminate();
  programma->waitForFinished(15000);
  ASSERT_TRUE(avviato && errori.contains("Orvilant_RK avviato")) << errori.toStdString();
  for (const char* f : {"Archivio/OVRK.FDB", "Archivio/DOCEXT.FDB"})
    ASSERT_TRUE(QFile::exists(inst.file(f))) << "manca " << f << " dopo il primo avvio";

  const Esecuzione contabilita = inst.esegui("LudrafinRK", {"--crea-aggiorna", inst.cartella()});
  ASSERT_EQ(contabilita.codice, 0) << contabilita.descrizione();
  ASSERT_TRUE((contabilita.uscita + contabilita.errori).contains("Database aggiornato alla versione"))
      << contabilita.descrizione();
  ASSERT_TRUE(QFile::exists(inst.ludrafin())) << "LudrafinRK non ha usato il database del programma";

  TDM_RK& dm = inst.dm();
  ASSERT_TRUE(dm.Connessione.isOpen());
  ASSERT_TRUE(dm.ConnessioneLudrafin.isOpen()) << inst.interazione.testi().join('\n').toStdString();
  // The e-invoice code tables, as the first start's download leaves them (no network here).
  ScriviTabelleFPA(dm, [](int foglio) {
    if (foglio == 1)
      return QList<CodiceDescrizione>{{"RF01", "Ordinario"}, {"RF19", "Regime forfettario"}};
    return QList<CodiceDescrizione>{};
  });
  {
    TWParametri w(dm);
    w.show();
    Digita(w.controllo("RAGSOC"), kAzienda);
    Digita(w.controllo("INDIRIZZO"), "VIA ROMA 1");
    Digita(w.controllo("CAP"), "35100");
    Digita(w.controllo("CITTA"), "PADOVA");
    Digita(w.controllo("PROV"), "PD");
    Digita(w.controllo("NAZIONE"), "IT");
    Digita(w.controllo("PIVA"), kPivaAzienda);
    Digita(w.controllo("CFISC"), kPivaAzienda);
    Digita(w.controllo("CODSIA"), kSia);
    auto* regime = qobject_cast<QComboBox*>(w.controllo("ALBO_REGFISC"));
    ASSERT_NE(regime, nullptr);
    regime->setFocus();
    QTest::keyClick(regime, Qt::Key_Down);
    ASSERT_EQ(regime->currentData().toString(), "RF01");
    ASSERT_TRUE(w.BSalva()->isVisible());
    QTest::mouseClick(w.BSalva(), Qt::LeftButton);
    EXPECT_TRUE(w.BSalva()->isHidden()) << inst.interazione.testi().join('\n').toStdString();
  }
  for (const auto& [campo, atteso] :
       {std::pair{"RAGSOC", kAzienda}, std::pair{"PIVA", kPivaAzienda}, std::pair{"CODSIA", kSia},
        std::pair{"ALBO_REGFISC", "RF01"}, std::pair{"CITTA", "PADOVA"}})
    EXPECT_EQ(valore(QStringLiteral("select %1 from PARAMETRI").arg(campo)).toString().trimmed(), atteso)
        << "PARAMETRI." << campo << " dopo il salvataggio della finestra";

  const Esecuzione banca = inst.esegui(
      "orv_amministrazione",
      {"tabella", "--archivio", inst.archivio(), "--pagina", "0", "--riga",
       R"({"CODICE":"BPD","BANCA":"BANCA DI PADOVA","AGENZIA":"SEDE","ABI":"05034","CAB":"12100",)"
       R"("IBAN":"IT60X0503412100000000123456"})"});
  ASSERT_EQ(banca.codice, 0) << banca.descrizione();
  EXPECT_EQ(valore("select ABI from BAPP where CODICE = 'BPD' and INTERNO = 'S'").toString().trimmed(),
            "05034");
}

// 2. The wholesaler's list, a fixed-width file, is imported by the real importer started with
// the library's arguments; the library's catalogue window finds an article by two words of its
// description and another by its code.
void GiornataInstallatore::ListinoDelGrossista() {
  const QString percorso = inst.file("LISTINO.TXT");
  {
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const VoceListino& v : kListino) {
      const auto riga = ImportaElettroVeneta::Tracciato().scrivi(
          {{"DESCRIZIONE", v.descrizione}, {"CODICE", v.codice}, {"SIGLA", v.sigla}, {"UM", "PZ"},
           {"PRZPUBBLICO", v.prezzo}, {"SC1", "40"}, {"PRODUTTORE", v.sigla}, {"NPEZZI", "1"}});
      ASSERT_TRUE(riga.has_value()) << v.codice;
      f.write(*riga + "\r\n");
    }
  }
  // The catalogue opened first: its database is made at the library's first start, and its
  // window listens for the importer's progress.
  ASSERT_FALSE(CodiceErroreListini(Listini("HideShow"))) << inst.interazione.testi().join('\n').toStdString();
  auto* catalogo = Finestra("TWMainListini");
  ASSERT_NE(catalogo, nullptr) << "la finestra del catalogo non si è aperta";
  EXPECT_EQ(catalogo->windowTitle(), "Gestore listini");

  // The library's argument list (file, pictures switch, three empty, no gauge), headless.
  const Esecuzione imp = inst.esegui(
      "Molvrade", {"--senza-finestra", percorso, "NON_III", "", "", "", "NO_GAUGE"}, 180000);
  ASSERT_EQ(imp.codice, 0) << imp.descrizione();
  const QJsonObject esito = imp.json();
  EXPECT_EQ(esito.value("esito").toString(), "ok") << imp.descrizione();
  EXPECT_EQ(esito.value("righe_scritte").toInt(), 3) << imp.descrizione();
  gruppoListino = esito.value("gruppo").toString();
  ASSERT_FALSE(gruppoListino.isEmpty()) << imp.descrizione();

  Listini("INTERROGA", QVariantList{gruppoListino, "ABB"});
  QWidget* frame = catalogo->findChild<QWidget*>("FRAME_" + gruppoListino);
  ASSERT_NE(frame, nullptr) << "nessuna pagina per il listino " << gruppoListino.toStdString();
  auto* codice = frame->findChild<QComboBox*>("EdCodice");
  auto* filtro = frame->findChild<QLineEdit*>("EdFiltro");
  auto* griglia = frame->findChild<QTableView*>("GrigliaListino");
  ASSERT_TRUE(codice && filtro && griglia);
  // The code box and the description filter typed, then Enter in the box the user typed last.
  auto cerca = [&](const QString& testoCodice, const QString& testoFiltro) {
    codice->setEditText(QString());
    filtro->clear();
    QWidget* ultimo = codice->lineEdit();
    if (!testoCodice.isEmpty()) QTest::keyClicks(codice->lineEdit(), testoCodice);
    if (!testoFiltro.isEmpty()) {
      QTest::keyClicks(filtro, testoFiltro);
      ultimo = filtro;
    }
    QTest::keyClick(ultimo, Qt::Key_Return);
    QStringList trovati;
    for (int r = 0; r < griglia->model()->rowCount(); ++r)
      trovati << griglia->model()->index(r, 0).data().toString();
    return trovati.join(' ').toStdString();
  };
  EXPECT_EQ(cerca("", "MAGNETOTERMICO+C16"), "ABB2CDS251001R0164") << "ricerca per due parole";
  EXPECT_EQ(cerca("BTIN4411", ""), "BTIN4411") << "ricerca per codice";
  EXPECT_EQ(frame->findChild<QLabel*>("StatusBarra")->text(),
            "<FONT  size=\"1\" face=\"Arial\">Articoli <B>1</B> di <B>1</B> rispondenti al "
            "criterio di ricerca</FONT>");
}

// 3. The subject card enters the customer (a mistyped VAT number is pointed out, then
// mended) and the supplier; the article picked from the catalogue is dropped on the items list
// and the item card gives it a 30% markup on its net cost.
void GiornataInstallatore::AnagraficheEArticolo() {
  TDM_RK& dm = inst.dm();
  const auto nuovo = [&](const QString& tipo, const QStringList& campi) -> qint64 {
    TWSoggetto_RK w(dm, 0, tipo);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Nuovo " + tipo);
    for (int i = 0; i + 1 < campi.size(); i += 2) {
      Digita(w.Editor(campi[i]), campi[i + 1]);
      if (::testing::Test::HasFatalFailure()) return 0;
    }
    QTest::mouseClick(w.BSalva(), Qt::LeftButton);
    EXPECT_FALSE(w.BSalva()->isVisible()) << tipo.toStdString() << " non salvato: "
                                          << inst.interazione.testi().join('\n').toStdString();
    return w.scheda().Soggetto();
  };
  const QStringList indirizzo{"INDIRIZZO", "VIA DANTE 5", "CAP", "35010", "CITTA", "VIGONZA",
                              "PROV", "PD"};
  inst.interazione.messaggi.clear();
  // One digit wrong: saved, with the warning a user reads.
  cliente = nuovo("CLIENTE", QStringList{"RAGSOC", kCliente, "PIVA", "04567890127", "CFISC",
                                         "04567890127"} + indirizzo);
  ASSERT_GT(cliente, 0);
  EXPECT_TRUE(inst.interazione.testi().contains("Possibile incongruenza nell'inserimento della PARTITA IVA."))
      << "partita IVA errata non segnalata: " << inst.interazione.testi().join('\n').toStdString();
  {
    TWSoggetto_RK w(dm, cliente, "CLIENTE");
    w.show();
    QTest::mouseClick(w.BloccaSblocca(), Qt::LeftButton);
    Digita(w.Editor("PIVA"), kPivaCliente);
    Digita(w.Editor("CFISC"), kPivaCliente);
    inst.interazione.messaggi.clear();
    QTest::mouseClick(w.BSalva(), Qt::LeftButton);
    EXPECT_FALSE(w.BSalva()->isVisible());
    EXPECT_EQ(inst.interazione.testi().join('\n'), "") << "partita IVA corretta segnalata";
  }
  EXPECT_EQ(valore("select PIVA from SOGGETTI where PROGRESSIVO = ?", {cliente}).toString().trimmed(),
            kPivaCliente);
  fornitore = nuovo("FORNITORE", QStringList{"RAGSOC", kFornitore, "PIVA", kPivaFornitore} + indirizzo);
  ASSERT_GT(fornitore, 0);
  EXPECT_EQ(valore("select TIPOSOGG from SOGGETTI where PROGRESSIVO = ?", {fornitore}).toString().trimmed(), "F");

  // The article as the library hands it over, dropped on the items list.
  const QVariant xml = RispostaListini(
      Listini("ESTRAIARTICOLO", QVariantList{gruppoListino, QString(), kArticolo, "CODICE", QString()}));
  ASSERT_TRUE(xml.toString().contains(kArticolo)) << xml.toString().toStdString();
  {
    TWArticoli_RK elenco(dm, false);
    elenco.show();
    auto* griglia = elenco.findChild<QTableView*>("GView");
    ASSERT_NE(griglia, nullptr);
    Rilascia(griglia->viewport(), xml.toString());
  }
  articolo = valore("select first 1 PROGRESSIVO from ARTICOLI where CODCOMPOSTO containing ?",
                    {"2CDS251001R0164"}).toLongLong();
  ASSERT_GT(articolo, 0) << "l'articolo lasciato sull'elenco non è diventato un articolo";
  EXPECT_DOUBLE_EQ(valore("select COSTOLORDO from ARTICOLI where PROGRESSIVO = ?", {articolo}).toDouble(), 24.375);
  EXPECT_DOUBLE_EQ(valore("select COSTONETTO from ARTICOLI where PROGRESSIVO = ?", {articolo}).toDouble(), 14.625);
  {
    TWArticolo_RK w(dm, articolo, 0);
    w.show();
    QTest::mouseClick(w.BloccaSblocca(), Qt::LeftButton);
    QRadioButton* base = nullptr;
    for (QRadioButton* r : w.findChildren<QRadioButton*>())
      if (r->text() == "RICARICA PARTENDO DAL NETTO BASE") base = r;
    ASSERT_NE(base, nullptr);
    // Its own markups, not the price policy's table.
    auto* proprio = w.Casella("SCOLLEGA");
    ASSERT_NE(proprio, nullptr);
    QTest::mouseClick(proprio, Qt::LeftButton, {}, QPoint(6, proprio->height() / 2));
    QTest::mouseClick(base, Qt::LeftButton, {}, QPoint(6, base->height() / 2));
    Digita(w.Editor("RICARICO1"), "30");
    QTest::mouseClick(w.BCalcolaPrezzi(), Qt::LeftButton);
    EXPECT_EQ(w.Editor("PV1")->text(), "19,0125") << "prezzo mostrato dalla scheda";
    QTest::mouseClick(w.BSalva(), Qt::LeftButton);
    EXPECT_FALSE(w.BSalva()->isVisible()) << inst.interazione.testi().join('\n').toStdString();
  }
  EXPECT_DOUBLE_EQ(valore("select PV1 from ARTICOLI where PROGRESSIVO = ?", {articolo}).toDouble(),
                   kPrezzoArticolo)
      << "prezzo di vendita dell'articolo dopo il ricarico";
}

// 4. The document card makes a quote of three rows: the catalogue's article dropped on the
// rows, a free row typed in the row detail, an hour of labour from the rows' menu; saved,
// printed to PDF and read back; the list turns it into an order, the order into a delivery
// note, the delivery note into an invoice, each keeping rows, prices and links.
void GiornataInstallatore::DalPreventivoAllaFattura() {
  TDM_RK& dm = inst.dm();
  {  // The labour item, from a new item card.
    TWArticolo_RK w(dm, 0, 0);
    w.show();
    Digita(w.Editor("FAMART"), "TEC");
    Digita(w.Editor("CATART"), "STD");
    Digita(w.Editor("CODART"), "INST");
    auto* descrizione = w.findChild<QPlainTextEdit*>("DESCRIZIONE");
    ASSERT_NE(descrizione, nullptr);
    descrizione->setFocus();
    QTest::keyClicks(descrizione, "MANODOPERA INSTALLATORE");
    Digita(w.Editor("UM"), "H");
    Digita(w.Editor("PV1"), "32,50");
    Digita(w.Editor("CATIVA"), "022");
    QTest::mouseClick(w.BSalva(), Qt::LeftButton);
    ASSERT_FALSE(w.BSalva()->isVisible()) << inst.interazione.testi().join('\n').toStdString();
    manodopera = w.scheda().Record().Value("PROGRESSIVO").toLongLong();
  }
  ASSERT_GT(manodopera, 0);

  // A new quote for the customer, as the subject card's command opens it.
  auto* servizi = ServiziCicloDocumento::di(dm);
  ASSERT_NE(servizi, nullptr);
  const QString nome = servizi->NomeNuovoDocumento();
  bool trovata = false;
  IFinestraDocumento& f = servizi->AllocaFinestraDocumento(nome, 0, trovata);
  ASSERT_TRUE(CicloDocumento(dm).NuovoDocumento(f.DBDoc(), "OFF", "", "", QString::number(cliente),
                                                "", "", "", ""));
  f.Mostra();
  QWidget* scheda = Finestra(nome.toLatin1().constData());
  ASSERT_NE(scheda, nullptr) << "la scheda del preventivo non si è aperta";
  auto* griglia = scheda->findChild<QTableView*>("GrigliaDocumento");
  ASSERT_NE(griglia, nullptr);
  MemTable& righe = *f.DBDoc().TMemDett();

  // Row 1: the catalogue's article, as its drag hands it over.
  const QVariant xml = RispostaListini(
      Listini("ESTRAIARTICOLO", QVariantList{gruppoListino, QString(), kArticolo, "CODICE", QString()}));
  Rilascia(griglia->viewport(), xml.toString());
  ASSERT_EQ(righe.RecordCount(), 1) << inst.interazione.testi().join('\n').toStdString();
  EXPECT_EQ(valore("select count(*) from ARTICOLI where CODCOMPOSTO containing ?", {"2CDS251001R0164"}).toInt(), 1)
      << "l'articolo del listino è stato creato una seconda volta";

  // Row 2: a free row typed in the detail that "Nuova riga" opens.
  {
    test::CopioneModale copione({{"orv::TWDettDocumento_RK", [](QWidget* d) {
      auto* testo = d->findChild<QPlainTextEdit*>("EdDescrizione");
      ASSERT_NE(testo, nullptr);
      testo->setFocus();
      QTest::keyClicks(testo, "CANALINA 40X40 POSATA");
      test::ScriviIn(d, "EdQta", "12");
      test::ScriviIn(d, "EdPrezzo", "3,35");
      test::ScriviIn(d, "EdIva", "022");
      test::PremiIn(d, "BSalva2");
    }}});
    auto* menu = scheda->findChild<QMenu*>("PopDettaglio");
    if (!menu) {
      emit griglia->customContextMenuRequested(QPoint(5, 5));
      menu = scheda->findChild<QMenu*>("PopDettaglio");
    }
    ASSERT_NE(menu, nullptr);
    menu->hide();
    QAction* nuova = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == "Nuova riga") nuova = a;
    ASSERT_NE(nuova, nullptr);
    nuova->trigger();
    EXPECT_TRUE(copione.finito()) << copione.bloccati.join(' ').toStdString();
  }
  ASSERT_EQ(righe.RecordCount(), 2) << inst.interazione.testi().join('\n').toStdString();

  // Row 3: an hour of standard labour from the rows' menu.
  {
    auto* menu = scheda->findChild<QMenu*>("Manodopera_0");
    ASSERT_NE(menu, nullptr) << "nessuna manodopera nel menu delle righe";
    QAction* ora = nullptr;
    for (QAction* a : menu->actions())
      if (a->data().toLongLong() == manodopera) ora = a;
    ASSERT_NE(ora, nullptr);
    ora->trigger();
  }
  ASSERT_EQ(righe.RecordCount(), 3) << inst.interazione.testi().join('\n').toStdString();

  auto* salva = scheda->findChild<QPushButton*>("BSalva");
  ASSERT_NE(salva, nullptr);
  QTest::mouseClick(salva, Qt::LeftButton);
  preventivo = f.Progressivo();
  ASSERT_GT(preventivo, 0) << inst.interazione.testi().join('\n').toStdString();
  struct RigaAttesa {
    const char* descrizione;
    double qta, prezzo, totale;
  };
  // 19.0125 x 1, 3.35 x 12, 32.50 x 1: 19.01 + 40.20 + 32.50 = 91.71 taxable, 20.18 VAT.
  const RigaAttesa attese[] = {{"INTERRUTTORE MAGNETOTERMICO 1P+N C16 4,5KA", 1, 19.0125, 19.01},
                               {"CANALINA 40X40 POSATA", 12, 3.35, 40.20},
                               {"MANODOPERA INSTALLATORE", 1, 32.50, 32.50}};
  const auto controllaRighe = [&](qint64 doc, const char* cosa) {
    QSqlQuery q(dm.Connessione);
    ASSERT_TRUE(q.exec(QStringLiteral("select DESCRIZIONE, QTA, PREZZO, TOTPARZ from DOCD where RIFTESTA = %1 "
                                      "and QTA <> 0 order by NRIGA").arg(doc)));
    int i = 0;
    for (; q.next() && i < 3; ++i) {
      SCOPED_TRACE(std::string(cosa) + ", riga " + std::to_string(i + 1));
      EXPECT_EQ(q.value(0).toString().trimmed(), attese[i].descrizione);
      EXPECT_DOUBLE_EQ(q.value(1).toDouble(), attese[i].qta);
      EXPECT_NEAR(q.value(2).toDouble(), attese[i].prezzo, 1e-9);
      EXPECT_NEAR(q.value(3).toDouble(), attese[i].totale, 1e-9);
    }
    EXPECT_EQ(i, 3) << cosa << ": righe salvate";
    EXPECT_FALSE(q.next()) << cosa << ": una riga in più, " << q.value(0).toString().toStdString();
  };
  controllaRighe(preventivo, "preventivo");
  const auto controllaTotali = [&](qint64 doc, const char* cosa) {
    SCOPED_TRACE(cosa);
    EXPECT_NEAR(valore("select TOTIMPONIBILE from DOCT where PROGRESSIVO = ?", {doc}).toDouble(), 91.71, 1e-9);
    EXPECT_NEAR(valore("select IVA1 from DOCT where PROGRESSIVO = ?", {doc}).toDouble(), 20.18, 1e-9);
    EXPECT_NEAR(valore("select TOTALEIVATO from DOCT where PROGRESSIVO = ?", {doc}).toDouble(), 111.89, 1e-9);
  };
  controllaTotali(preventivo, "preventivo");
  // Printed from the card: the print settings window numbers the quote and prints it; the PDF
  // is kept as its attachment.
  QTest::mouseClick(scheda->findChild<QPushButton*>("BStampa"), Qt::LeftButton);
  QWidget* impostazioni = Finestra(("WAnte_" + QString::number(preventivo)).toLatin1().constData());
  ASSERT_NE(impostazioni, nullptr) << "la finestra di stampa non si è aperta";
  auto* stampante = impostazioni->findChild<QComboBox*>("STAMPANTE");
  ASSERT_NE(stampante, nullptr);
  stampante->lineEdit()->selectAll();
  QTest::keyClicks(stampante->lineEdit(), "PDF");
  inst.interazione.messaggi.clear();
  QTest::mouseClick(impostazioni->findChild<QPushButton*>("B3"), Qt::LeftButton);
  // The printer typed is this print's only (the question whether to keep it answered No).
  EXPECT_EQ(inst.interazione.testi().join('\n'),
            "Impostazioni di stampa modificate per questo tipo di documento.\rRenderle definitive?");
  EXPECT_EQ(valore("select NUMERAZIONE from DOCT where PROGRESSIVO = ?", {preventivo}).toString().trimmed(), "1")
      << "il preventivo stampato non è numerato";
  const QString testo = TestoPdfAllegato(preventivo);
  for (const char* atteso : {kCliente, "VIA DANTE 5", "INTERRUTTORE MAGNETOTERMICO 1P+N C16 4,5KA",
                             "CANALINA 40X40 POSATA", "MANODOPERA INSTALLATORE", "19,01", "40,20",
                             "32,50", "91,71", "20,18", "111,89"})
    EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso)))
        << "il PDF del preventivo non riporta \"" << atteso << "\":\n" << testo.toStdString();
  scheda->close();
  QApplication::processEvents();

  // The list derives each document from the one before; the stock moves once, at the note.
  const auto giacenza = [&] {
    return valore("select GIAC from ARTICOLI where PROGRESSIVO = ?", {articolo}).toDouble();
  };
  const double giacenzaIniziale = giacenza();
  const auto deriva = [&](qint64 da, const char* tipo) -> qint64 {
    const Esecuzione e = inst.esegui(
        "orv_documento",
        {"--cartella-programma", inst.cartella(), inst.archivio(), "elenco",
         QStringLiteral(R"({"anno": "", "seleziona": [%1], "comando": {"nome": "deriva", "tipo": "%2", )"
                        R"("opzioni": {"CBAccorpaVoci": false}}})")
             .arg(da)
             .arg(QLatin1String(tipo))});
    EXPECT_EQ(e.codice, 0) << tipo << ": " << e.descrizione();
    const QJsonArray documenti = e.json().value("esito").toObject().value("documenti").toArray();
    EXPECT_EQ(documenti.size(), 1) << tipo << ": " << e.descrizione();
    const qint64 id = documenti.isEmpty() ? 0 : documenti[0].toInteger();
    if (id > 0) {
      controllaRighe(id, tipo);
      controllaTotali(id, tipo);
      EXPECT_EQ(valore("select TIPODOC from DOCT where PROGRESSIVO = ?", {id}).toString().trimmed(), tipo);
      EXPECT_EQ(valore("select FILIDESTDOC from DOCT where PROGRESSIVO = ?", {id}).toLongLong(), cliente)
          << tipo << ": intestatario";
      EXPECT_EQ(valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T = ?", {da}).toString(),
                QStringLiteral("%1_%2|").arg(QLatin1String(tipo)).arg(id))
          << tipo << ": collegamento al documento d'origine";
      const QString origine = valore("select T.DESCRIZIONE from DOCT D join TIPODOCEM T on T.CODICE = D.TIPODOC "
                                     "where D.PROGRESSIVO = ?", {da}).toString().trimmed();
      EXPECT_EQ(valore("select count(*) from DOCD where RIFTESTA = ? and DESCRIZIONE starting with ?",
                       {id, "Rif.to " + origine + " nr. "}).toInt(), 1)
          << tipo << ": riga di riferimento a " << origine.toStdString();
    }
    return id;
  };
  ordine = deriva(preventivo, "ODC");
  ASSERT_GT(ordine, 0);
  EXPECT_DOUBLE_EQ(giacenza(), giacenzaIniziale) << "l'ordine ha mosso il magazzino";
  ddt = deriva(ordine, "DDT");
  ASSERT_GT(ddt, 0);
  EXPECT_DOUBLE_EQ(giacenza(), giacenzaIniziale - 1) << "il DDT non ha scaricato l'articolo";
  fattura = deriva(ddt, "FAT");
  ASSERT_GT(fattura, 0);
  EXPECT_DOUBLE_EQ(giacenza(), giacenzaIniziale - 1) << "la fattura ha scaricato di nuovo l'articolo";
}

TEST(Scenario, GiornataInstallatore) {
  GiornataInstallatore g;
  const std::pair<const char*, void (GiornataInstallatore::*)()> passi[] = {
      {"passo 1, primo avvio e parametri dell'azienda", &GiornataInstallatore::PrimoAvvio},
      {"passo 2, listino del grossista e catalogo", &GiornataInstallatore::ListinoDelGrossista},
      {"passo 3, cliente, fornitore e articolo dal listino", &GiornataInstallatore::AnagraficheEArticolo},
      {"passo 4, dal preventivo alla fattura", &GiornataInstallatore::DalPreventivoAllaFattura},
  };
  for (const auto& [nome, passo] : passi) {
    SCOPED_TRACE(nome);
    (g.*passo)();
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "la giornata si ferma al " << nome;
      break;
    }
  }
  g.Chiudi();
}

}  // namespace
