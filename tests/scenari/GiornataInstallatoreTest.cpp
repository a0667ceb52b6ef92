// An installer's working day through every program of the suite, on a fresh program folder
// made as the run command makes it (embedded databases): first start, company parameters, a
// wholesaler's list imported and searched, customer, supplier and item, a quote derived into an
// order, a delivery note and an invoice, its e-invoice sent and delivered, its RiBa batch and
// collection, the postings, the VAT settlement, a received invoice, a job with its plant and
// maintenance contract. Each step is a function that checks what the user would see; the first
// step that fails names itself, and the later ones, which build on it, do not run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QProcess>
#include <QRegularExpression>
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
#include <QDomDocument>
#include <QDropEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "core/bindings/LibreriaListini.h"
#include "core/ui/TWParametri.h"
#include "documents/attachments/DocSuDB.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "finance/ui/TFramePN_RK.h"
#include "importer/ImportaElettroVeneta.h"
#include "masterdata/ui/TWArticoli_RK.h"
#include "masterdata/ui/TWArticolo_RK.h"
#include "masterdata/ui/TWSoggetto_RK.h"
#include "platform/TarvessaAbi.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/core/ui/TabelleFPADiProva.h"
#include "tests/scenari/Installazione.h"
#include "tests/support/CopioneModale.h"
#include "tests/support/Rilascio.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ServerHttpLocale.h"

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
constexpr char kCodiceUnivoco[] = "M5UXCR1";
constexpr char kFornitore[] = "GROSSISTA ELETTRICO SPA";
constexpr char kPivaFornitore[] = "09876543217";

QWidget* Finestra(const char* nome) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(nome)) return w;
  return nullptr;
}

using orv::test::Rilascia;

// The entry of a drop-down list whose code is `codice`, chosen as a click in its list does.
void Scegli(QComboBox* c, const QString& codice) {
  ASSERT_NE(c, nullptr);
  const int i = c->findData(codice);
  ASSERT_GE(i, 0) << c->objectName().toStdString() << " non offre " << codice.toStdString();
  c->setCurrentIndex(i);
  emit c->activated(i);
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

// What libxml2 says of the text against the official FatturaPA schema (empty: valid). The
// reference copy beside the project when it is there, else the project's own copy of it; the
// signature schema it imports is taken from the same folder, offline.
QString ValidaFatturaPA(const QByteArray& xml) {
  QString cartella = QStringLiteral(ORV_SORGENTI "/../shared/refdata/fatturapa/xsd");
  if (!QFileInfo::exists(cartella + "/Schema_del_file_xml_FatturaPA_v1.2.2.xsd"))
    cartella = QStringLiteral(ORV_SORGENTI "/einvoice/xsd");
  QTemporaryDir dir;
  QFile catalogo(dir.filePath("catalog.xml"));
  if (!catalogo.open(QIODevice::WriteOnly)) return "catalogo non scritto";
  catalogo.write(
      "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
      "<system systemId=\"http://www.w3.org/TR/2002/REC-xmldsig-core-20020212/xmldsig-core-schema.xsd\" "
      "uri=\"file://" + QFile::encodeName(cartella) + "/xmldsig-core-schema.xsd\"/>\n</catalog>\n");
  catalogo.close();
  QFile f(dir.filePath("fattura.xml"));
  if (!f.open(QIODevice::WriteOnly)) return "fattura non scritta";
  f.write(xml);
  f.close();
  QProcess lint;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XML_CATALOG_FILES", catalogo.fileName());
  lint.setProcessEnvironment(env);
  lint.start("xmllint", {"--nonet", "--noout", "--schema",
                         cartella + "/Schema_del_file_xml_FatturaPA_v1.2.2.xsd", f.fileName()});
  if (!lint.waitForFinished(30000)) return "xmllint non eseguito";
  return lint.exitCode() == 0 ? QString() : QString::fromUtf8(lint.readAllStandardError());
}

class GiornataInstallatore {
 public:
  void PrimoAvvio();
  void ListinoDelGrossista();
  void AnagraficheEArticolo();
  void DalPreventivoAllaFattura();
  void FatturaElettronica();
  void RibaEIncasso();
  void Contabilita();
  void AcquistiEManutenzione();

  // The catalogue closed as the data module's end closes it.
  void Chiudi() {
    if (inst.dmAperto() && inst.dm()._Handle_Listini) Listini("DESTROYLISTINI");
  }

  test::Installazione inst;
  test::ServerHttpLocale servizio;  // the e-invoicing service, on the loopback
  QString gruppoListino;
  qint64 cliente = 0, fornitore = 0, articolo = 0, manodopera = 0;
  qint64 preventivo = 0, ordine = 0, ddt = 0, fattura = 0;
  QDate scadenza;  // the invoice's one deadline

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
  // The payments tool on the desk's folder and archive.
  Esecuzione Pagamenti(const QStringList& argomenti) {
    return inst.esegui("orv_pagamenti", QStringList{"--cartella-programma", inst.cartella(), inst.archivio()} + argomenti);
  }
  QVariant valore(const QString& sql, const QVariantList& v = {}) {
    QString errore;
    const QVariant r = PrimoValore(inst.dm().Connessione, sql, v, &errore);
    EXPECT_TRUE(r.isValid()) << sql.toStdString() << ": " << errore.toStdString();
    return r;
  }
};

// 1. The program's first start creates the archives; the accounting program brings its own to
// the current structure and gets the company's chart of accounts and its configuration; the
// company is entered in the parameters window, its bank account (with its ledger account) in the
// accounts table, the sales causals' revenue account and the invoice type's accounting causal
// in the code tables.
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
  // The chart: the customers' ledger, the bank, the sales VAT, the settlement and the revenues;
  // the roles of "Configurazione CONTI".
  test::PianoDeiContiVendite(inst.cartella(), {{"1001", "0001", "P", "CREDITI V/CLIENTI"}, {"1101", "0001", "P", "BANCA"}});
  test::ConfiguraContiUfficio(inst.cartella());
  if (::testing::Test::HasFatalFailure()) return;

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
    Digita(w.controllo("FPA_URL"), servizio.url(QString()));
    Digita(w.controllo("FPA_UTENTE"), "rossi");
    Digita(w.controllo("FPA_PWD"), "segreta");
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
       R"("IBAN":"IT60X0503412100000000123456","CONTABILITA":"1101-0001"})"});
  ASSERT_EQ(banca.codice, 0) << banca.descrizione();
  EXPECT_EQ(valore("select ABI from BAPP where CODICE = 'BPD' and INTERNO = 'S'").toString().trimmed(),
            "05034");
  // The customer's bank, in the table of the customers' banks.
  const Esecuzione bancaCliente = inst.esegui(
      "orv_amministrazione",
      {"tabella", "--archivio", inst.archivio(), "--pagina", "1", "--riga",
       R"({"CODICE":"CRV","BANCA":"CASSA RURALE DI VIGONZA","AGENZIA":"VIGONZA","ABI":"08728","CAB":"62830"})"});
  ASSERT_EQ(bancaCliente.codice, 0) << bancaCliente.descrizione();
  // The invoices go out as electronic invoices: their type's e-invoice kind, in the document
  // types' table (a new installation leaves it to the installer).
  const Esecuzione tipo = inst.esegui(
      "orv_amministrazione",
      {"tabella", "--archivio", inst.archivio(), "--pagina", "10", "--riga", R"({"CODICE":"FAT","TIPODOCPA":"TD01"})"});
  ASSERT_EQ(tipo.codice, 0) << tipo.descrizione();
  EXPECT_EQ(valore("select TIPODOCPA from TIPODOCEM where CODICE = 'FAT'").toString().trimmed(), "TD01");
  // Its registrations in the accounting take the sales invoice causal, and the rows of a sale
  // its causal's revenue account.
  const Esecuzione causale = inst.esegui(
      "orv_amministrazione",
      {"tabella", "--archivio", inst.archivio(), "--pagina", "10", "--riga", R"({"CODICE":"FAT","CAUSALECONTABILE":1})"});
  ASSERT_EQ(causale.codice, 0) << causale.descrizione();
  for (const char* codice : {"OFF", "ODC", "VEN"}) {
    const Esecuzione ricavi = inst.esegui(
        "orv_amministrazione", {"tabella", "--archivio", inst.archivio(), "--pagina", "9", "--riga",
                                QStringLiteral(R"({"CODICE":"%1","CONTABILITA":"4001-0001"})").arg(codice)});
    ASSERT_EQ(ricavi.codice, 0) << ricavi.descrizione();
  }
  // And the RiBa payments their e-invoice payment method.
  const Esecuzione riba = inst.esegui(
      "orv_amministrazione",
      {"tabella", "--archivio", inst.archivio(), "--pagina", "7", "--riga", R"({"CODICE":"R03","MODALITAPA":"MP12"})"});
  ASSERT_EQ(riba.codice, 0) << riba.descrizione();
  EXPECT_EQ(valore("select MODALITAPA from PAGAMENTI where CODICE = 'R03'").toString().trimmed(), "MP12");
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
    // The exchange system's address of its invoices, in its panel opened by its caption.
    QGroupBox* fe = w.Pannello("FATTURAZIONE ELETTRONICA");
    ASSERT_NE(fe, nullptr);
    if (!fe->isChecked()) QTest::mouseClick(fe, Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(fe->isChecked());
    Digita(w.Editor("IPA"), kCodiceUnivoco);
    // Paid by RiBa at 30 days, on the customer's bank, collected on the company's account.
    for (const auto& [campo, codice] : {std::pair{"PAG", "R03"}, std::pair{"BANCA", "CRV"},
                                        std::pair{"BANCA_INTERNA", "BPD"}})
      Scegli(w.findChild<QComboBox*>(campo), codice);
    inst.interazione.messaggi.clear();
    QTest::mouseClick(w.BSalva(), Qt::LeftButton);
    EXPECT_FALSE(w.BSalva()->isVisible());
    EXPECT_EQ(inst.interazione.testi().join('\n'), "") << "partita IVA corretta segnalata";
  }
  EXPECT_EQ(valore("select PIVA from SOGGETTI where PROGRESSIVO = ?", {cliente}).toString().trimmed(),
            kPivaCliente);
  EXPECT_EQ(valore("select PAG from SOGGETTI where PROGRESSIVO = ?", {cliente}).toString().trimmed(), "R03");
  EXPECT_EQ(valore("select IPA from SOGGETTI where PROGRESSIVO = ?", {cliente}).toString().trimmed(), kCodiceUnivoco);
  EXPECT_EQ(valore("select BANCA from SOGGETTI where PROGRESSIVO = ?", {cliente}).toString().trimmed(), "CRV");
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

// 5. The invoice is numbered and sent from its print window; what reaches the service is a
// FatturaPA that the official schema accepts and that says what the document says; the
// service's delivery receipt brings it to the delivered state.
void GiornataInstallatore::FatturaElettronica() {
  TDM_RK& dm = inst.dm();
  servizio.pubblica("/fatture", "40817\n");
  ServiziCicloDocumento::di(dm)->VisualizzaDocumento(fattura);
  QWidget* scheda = Finestra(("VisualizzaDocumento_" + QString::number(fattura)).toLatin1().constData());
  ASSERT_NE(scheda, nullptr) << "la scheda della fattura non si è aperta";
  QTest::mouseClick(scheda->findChild<QPushButton*>("BStampa"), Qt::LeftButton);
  QWidget* impostazioni = Finestra(("WAnte_" + QString::number(fattura)).toLatin1().constData());
  ASSERT_NE(impostazioni, nullptr) << "la finestra di stampa della fattura non si è aperta";
  inst.interazione.messaggi.clear();
  QTest::mouseClick(impostazioni->findChild<QPushButton*>("B4"), Qt::LeftButton);  // numbering
  EXPECT_EQ(valore("select NUMERAZIONE from DOCT where PROGRESSIVO = ?", {fattura}).toString().trimmed(), "1")
      << inst.interazione.testi().join('\n').toStdString();
  EXPECT_EQ(valore("select DATAEMISS from DOCT where PROGRESSIVO = ?", {fattura}).toDate(), QDate::currentDate());
  ASSERT_EQ(dm.Doc_Inviabile_A_SDI(fattura, false), "OK") << "la fattura numerata non si può inviare";
  QTest::mouseClick(impostazioni->findChild<QPushButton*>("B5"), Qt::LeftButton);  // to the exchange
  // A refusal is shown as the file of its reasons.
  QString errori;
  for (const QString& mostrato : inst.interazione.fileMostrati) {
    QFile f(mostrato);
    if (f.open(QIODevice::ReadOnly)) errori += QString::fromUtf8(f.readAll());
  }
  ASSERT_EQ(errori, "") << "l'invio della fattura ha dato anomalie";
  EXPECT_EQ(valore("select FEL_SERIALE from DOCT where PROGRESSIVO = ?", {fattura}).toString().trimmed(), "40817")
      << inst.interazione.testi().join('\n').toStdString();
  EXPECT_EQ(valore("select FEL_ULTSTATO from DOCT where PROGRESSIVO = ?", {fattura}).toString().trimmed(), "INVIATA");
  const auto richieste = servizio.ricevute();
  ASSERT_EQ(richieste.size(), 1) << "la fattura non ha raggiunto il servizio";
  const QByteArray xml = richieste[0].corpo;
  EXPECT_EQ(ValidaFatturaPA(xml), "") << xml.toStdString();

  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(xml));
  const auto testo = [&](const QString& percorso, int quale = 0) {
    QDomElement e = doc.documentElement();
    const QStringList passi = percorso.split('/');
    for (int i = 0; i < passi.size() && !e.isNull(); ++i) {
      if (i + 1 < passi.size()) {
        e = e.firstChildElement(passi[i]);
        continue;
      }
      e = e.firstChildElement(passi[i]);
      for (int k = 0; k < quale && !e.isNull(); ++k) e = e.nextSiblingElement(passi[i]);
    }
    return e.isNull() ? QStringLiteral("(manca)") : e.text();
  };
  struct Campo {
    const char* percorso;
    int quale;
    QString atteso;
  };
  const QString oggi = QDate::currentDate().toString(Qt::ISODate);
  const Campo campi[] = {
      {"FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/IdCodice", 0, kPivaAzienda},
      {"FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione", 0, kAzienda},
      {"FatturaElettronicaHeader/CedentePrestatore/DatiAnagrafici/RegimeFiscale", 0, "RF01"},
      {"FatturaElettronicaHeader/DatiTrasmissione/CodiceDestinatario", 0, kCodiceUnivoco},
      {"FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice", 0, kPivaCliente},
      {"FatturaElettronicaHeader/CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione", 0, kCliente},
      {"FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/TipoDocumento", 0, "TD01"},
      {"FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero", 0, "1"},
      {"FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Data", 0, oggi},
      {"FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/ImportoTotaleDocumento", 0, "111.89"},
      {"FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo/AliquotaIVA", 0, "22.00"},
      {"FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo/ImponibileImporto", 0, "91.71"},
      {"FatturaElettronicaBody/DatiBeniServizi/DatiRiepilogo/Imposta", 0, "20.18"},
      {"FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/ModalitaPagamento", 0, "MP12"},
      {"FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/ImportoPagamento", 0, "111.89"},
  };
  for (const Campo& c : campi)
    EXPECT_EQ(testo(QString::fromLatin1(c.percorso), c.quale), c.atteso)
        << "FatturaPA " << c.percorso << " [" << c.quale << "]";
  // The priced lines (the references to the earlier documents are lines of text at zero).
  QStringList linee;
  const QDomElement beni = doc.documentElement().firstChildElement("FatturaElettronicaBody")
                               .firstChildElement("DatiBeniServizi");
  for (QDomElement l = beni.firstChildElement("DettaglioLinee"); !l.isNull();
       l = l.nextSiblingElement("DettaglioLinee"))
    if (l.firstChildElement("PrezzoTotale").text() != "0.00")
      linee << l.firstChildElement("Descrizione").text() + " | " + l.firstChildElement("Quantita").text() +
                   " | " + l.firstChildElement("PrezzoUnitario").text() + " | " +
                   l.firstChildElement("PrezzoTotale").text();
  // The writer keeps only its admitted characters in a text: the plus sign goes.
  EXPECT_EQ(linee.join('\n'),
            "INTERRUTTORE MAGNETOTERMICO 1PN C16 4,5KA | 1.00 | 19.01250 | 19.01\n"
            "CANALINA 40X40 POSATA | 12.00 | 3.35000 | 40.20\n"
            "MANODOPERA INSTALLATORE | 1.00 | 32.50000 | 32.50")
      << "le linee della FatturaPA e le righe della fattura";
  scadenza = valore("select min(DATA) from SCADENZE where RIFDOC = ?", {fattura}).toDate();
  EXPECT_EQ(testo("FatturaElettronicaBody/DatiPagamento/DettaglioPagamento/DataScadenzaPagamento"),
            scadenza.toString(Qt::ISODate))
      << "la scadenza della fattura e quella del suo XML";

  // The delivery receipt, as the service hands the exchange system's notifications back.
  QFile ricevuta(QStringLiteral(ORV_REFDATA "/fatturapa/sdi/official-examples/IT01234567890_11111_RC_001.xml"));
  ASSERT_TRUE(ricevuta.open(QIODevice::ReadOnly));
  servizio.pubblica("/fatture/40817/notifiche", ricevuta.readAll().toBase64() + "\n");
  const Esecuzione stato = inst.esegui(
      "orv_fattura_elettronica", {"--cartella-programma", inst.cartella(), inst.archivio(), "stato", "40817"});
  ASSERT_EQ(stato.codice, 0) << stato.descrizione();
  EXPECT_EQ(valore("select FEL_ULTSTATO from DOCT where PROGRESSIVO = ?", {fattura}).toString().trimmed(), "CONSEGNATA")
      << stato.descrizione();
  scheda->close();
  QApplication::processEvents();
}

// 6. The invoice's deadline goes into a RiBa batch; the bank file is read back field by field
// against the layout of the banks' records; the batch is collected and the deadline is paid.
void GiornataInstallatore::RibaEIncasso() {
  ASSERT_TRUE(scadenza.isValid()) << "la fattura non ha scadenze";
  EXPECT_EQ(valore("select count(*) from SCADENZE where RIFDOC = ?", {fattura}).toInt(), 1);
  EXPECT_NEAR(valore("select IMPORTO from SCADENZE where RIFDOC = ?", {fattura}).toDouble(), 111.89, 1e-9);
  EXPECT_EQ(scadenza, QDate::currentDate().addMonths(1).addDays(1 - QDate::currentDate().addMonths(1).day())
                          .addMonths(1).addDays(-1))
      << "RiBa a 30 giorni fine mese";
  const qint64 idScadenza = valore("select PROGRESSIVO from SCADENZE where RIFDOC = ?", {fattura}).toLongLong();
  const QString oggi = QDate::currentDate().toString(Qt::ISODate);
  Esecuzione e = Pagamenti({"distinta", QStringLiteral(R"({"comando":"nuova","data":"%1","DATAPRES":"%1",)"
                                                       R"("CCINTERESSATO":"BPD","CCINCASSO":"BPD"})").arg(oggi)});
  ASSERT_EQ(e.codice, 0) << e.descrizione();
  const QString distinta = e.json().value("distinta").toObject().value("CODICEUNICO").toString();
  ASSERT_FALSE(distinta.isEmpty()) << e.descrizione();
  e = Pagamenti({"scadenze", QStringLiteral(R"({"seleziona":[%1],"risposte":[100],)"
                                            R"("comando":{"nome":"includi","distinta":"%2"}})").arg(idScadenza).arg(distinta)});
  ASSERT_EQ(e.codice, 0) << e.descrizione();
  EXPECT_EQ(valore("select PAGCONRIBA from SCADENZE where PROGRESSIVO = ?", {idScadenza}).toString().trimmed(), distinta);

  const QString file = inst.file("flusso_riba.txt");
  e = Pagamenti({"flusso", distinta, file});
  ASSERT_EQ(e.codice, 0) << e.descrizione();
  EXPECT_EQ(e.json().value("avvisi").toArray().size(), 0) << e.descrizione();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> righe = f.readAll().split('\n');
  ASSERT_EQ(righe.size(), 10) << "IB, sette record dell'effetto, EF e la fine";
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(righe[i].endsWith('\r')) << "record " << i + 1 << " senza CR LF";
    EXPECT_EQ(righe[i].size(), 121) << "record " << i + 1 << " non di 120 caratteri";
  }
  const qint64 idDistinta = valore("select PROGRESSIVO from RIBAT where CODICEUNICO = ?", {distinta}).toLongLong();
  const QString ddmmyy = QDate::currentDate().toString("ddMMyy");
  const QString supporto = ("InvioRb-" + distinta).leftJustified(20, ' ', true);
  struct CampoRiba {
    int record, da, a;  // the record's line (0 IB ... 8 EF), columns from 1
    QString atteso;
  };
  const CampoRiba campi[] = {
      {0, 1, 3, " IB"}, {0, 4, 8, kSia}, {0, 9, 13, "05034"}, {0, 14, 19, ddmmyy},
      {0, 20, 39, supporto}, {0, 114, 114, "E"}, {0, 116, 120, "12100"},
      {1, 1, 3, " 14"}, {1, 4, 10, "0000001"}, {1, 23, 28, scadenza.toString("ddMMyy")},
      {1, 29, 33, "30000"}, {1, 34, 46, "0000000011189"}, {1, 47, 47, "-"}, {1, 48, 52, "05034"},
      {1, 53, 57, "12100"}, {1, 58, 69, "000000123456"}, {1, 70, 74, "08728"}, {1, 75, 79, "62830"},
      {1, 92, 96, kSia}, {1, 97, 97, "4"},
      {1, 98, 113, QString::number(cliente).leftJustified(16)}, {1, 120, 120, "E"},
      {2, 1, 3, " 20"}, {2, 11, 34, QString(kAzienda).leftJustified(24)},
      {3, 1, 3, " 30"}, {3, 11, 40, QString(kCliente).leftJustified(30)},
      {3, 71, 86, QString(kPivaCliente).leftJustified(16)},
      {4, 1, 3, " 40"}, {4, 11, 40, QString("VIA DANTE 5").leftJustified(30)}, {4, 41, 45, "35010"},
      {4, 46, 70, QString("VIGONZA").leftJustified(22) + " PD"},
      {4, 71, 120, QString("CASSA RURALE DI VIGONZA VIGONZA").leftJustified(50)},
      {5, 1, 3, " 50"}, {5, 101, 116, QString(kPivaAzienda).leftJustified(16)},
      {6, 1, 3, " 51"}, {6, 11, 20, QString::number(idDistinta).rightJustified(10, '0')},
      {6, 21, 40, QString(kAzienda).leftJustified(20)},
      {7, 1, 3, " 70"}, {7, 4, 10, "0000001"}, {7, 11, 120, QString(110, ' ')},
      {8, 1, 3, " EF"}, {8, 4, 8, kSia}, {8, 46, 52, "0000001"}, {8, 53, 67, "000000000011189"},
      {8, 68, 82, QString(15, '0')}, {8, 83, 89, "0000009"}, {8, 114, 114, "E"}, {8, 115, 120, ddmmyy},
  };
  for (const CampoRiba& c : campi) {
    const QString letto = QString::fromLatin1(righe.value(c.record).mid(c.da - 1, c.a - c.da + 1));
    EXPECT_EQ(letto, c.atteso) << "flusso RiBa, record " << righe.value(c.record).left(3).toStdString()
                               << ", colonne " << c.da << "-" << c.a;
  }

  e = Pagamenti({"distinta", QStringLiteral(R"({"comando":"incassa","codice":"%1"})").arg(distinta)});
  ASSERT_EQ(e.codice, 0) << e.descrizione();
  EXPECT_TRUE(e.json().value("incassata").toBool()) << e.descrizione();
  EXPECT_EQ(valore("select STATOPAG from SCADENZE where PROGRESSIVO = ?", {idScadenza}).toString().trimmed(), "T")
      << "la scadenza incassata non risulta pagata";
}

// 7. The office brings the day into the accounting as it does every month: the customer gets
// its own ledger account from its card, then the first note window imports the movements of the
// invoice's month and of the collection's and "Lancia trasferimento automatico" posts the
// invoice, the RiBa presentation and its collection. Each registration balances to the cent on
// the invoice's total, the customer's account is settled, the sales VAT register printed by the
// accounting program shows the invoice, and the month's VAT settlement owes its VAT.
void GiornataInstallatore::Contabilita() {
  TDM_RK& dm = inst.dm();
  const QDate emessa = valore("select DATAEMISS from DOCT where PROGRESSIVO = ?", {fattura}).toDate();
  const QString numero = valore("select NUMERAZIONE from DOCT where PROGRESSIVO = ?", {fattura}).toString().trimmed();
  const double imponibile = valore("select TOTIMPONIBILE from DOCT where PROGRESSIVO = ?", {fattura}).toDouble();
  const double iva = valore("select IVA1 from DOCT where PROGRESSIVO = ?", {fattura}).toDouble();
  const double totale = valore("select TOTALEIVATO from DOCT where PROGRESSIVO = ?", {fattura}).toDouble();
  const double incassato = valore("select sum(IMPORTO) from SCADENZE where RIFDOC = ? and STATOPAG = 'T'", {fattura}).toDouble();
  ASSERT_TRUE(emessa.isValid()) << "la fattura non ha data";
  const auto centesimi = [](double x) { return std::llround(x * 100); };
  ASSERT_EQ(centesimi(incassato), centesimi(totale)) << "incassato " << incassato << " su un totale di " << totale;

  // The customer's own ledger account, made from its card ("Crea" under "CONTABILITA'").
  {
    TWSoggetto_RK w(dm, cliente, "CLIENTE");
    w.show();
    QTest::mouseClick(w.BloccaSblocca(), Qt::LeftButton);
    QGroupBox* pannello = w.Pannello("CONTABILITA'");
    ASSERT_NE(pannello, nullptr);
    if (!pannello->isChecked()) QTest::mouseClick(pannello, Qt::LeftButton, {}, QPoint(8, 8));
    inst.interazione.messaggi.clear();
    QTest::mouseClick(w.BMastrino(0), Qt::LeftButton);
    if (w.BSalva()->isVisible()) QTest::mouseClick(w.BSalva(), Qt::LeftButton);
    EXPECT_FALSE(w.BSalva()->isVisible()) << inst.interazione.testi().join('\n').toStdString();
  }
  const QString contoCliente = valore("select PARTITARIO from SOGGETTI where PROGRESSIVO = ?", {cliente}).toString().trimmed();
  ASSERT_TRUE(contoCliente.startsWith("1001-0001-"))
      << "il cliente non ha un mastrino sotto i crediti v/clienti: \"" << contoCliente.toStdString() << "\" "
      << inst.interazione.testi().join('\n').toStdString();
  EXPECT_EQ(valore("select count(*) from DOCD where RIFTESTA = ? and TOTPARZ <> 0 and CONTABILITA = '4001-0001'", {fattura}).toInt(), 3)
      << "le righe della fattura non portano il conto di ricavo della causale";

  // The first note: each month's movements imported in its window, all ticked and transferred.
  const QDate riscossa = valore("select max(P.DATAPAGRISC) from PAGRISC P join SCADENZE S on S.PROGRESSIVO = P.RIFSCADENZE "
                                "where S.RIFDOC = ?", {fattura}).toDate();
  ASSERT_TRUE(riscossa.isValid()) << "l'incasso della RiBa non ha data";
  dm.OperazioneSuFinestra(80, 1);
  auto* pn = Finestra("PN") ? Finestra("PN")->findChild<TFramePN_RK*>("FramePN") : nullptr;
  ASSERT_NE(pn, nullptr) << "il brogliaccio di prima nota non si e' aperto";
  const auto voce = [&](const QString& testo) -> QAction* {
    QList<QMenu*> menu{pn->PopPN()};
    while (!menu.isEmpty())
      for (QAction* a : menu.takeFirst()->actions()) {
        if (a->text() == testo) return a;
        if (a->menu()) menu << a->menu();
      }
    ADD_FAILURE() << "nessuna voce \"" << testo.toStdString() << "\" nel menu della prima nota";
    return nullptr;
  };
  static const char* const mesi[] = {"GENNAIO", "FEBBRAIO", "MARZO",     "APRILE",  "MAGGIO",   "GIUGNO",
                                     "LUGLIO",  "AGOSTO",   "SETTEMBRE", "OTTOBRE", "NOVEMBRE", "DICEMBRE"};
  struct RigaPN {
    qint64 id = 0;
    double importo = 0;
  };
  QHash<QString, RigaPN> righe;
  // What each posting answered and handed to the accounting, for a failure to show.
  QHash<qint64, QString> esiti;
  pn->motore().DopoContabilizza = [&](qint64 id, int risultato, const QString& xml) {
    esiti.insert(id, QString::number(risultato) + "\n" + xml);
  };
  QList<QDate> periodi{emessa};
  if (riscossa.month() != emessa.month() || riscossa.year() != emessa.year()) periodi << riscossa;
  for (const QDate& giorno : periodi) {
    for (const auto& [combo, testo] : {std::pair{pn->CBPeriodo(), QString::fromLatin1(mesi[giorno.month() - 1])},
                                        std::pair{pn->CBAnno(), QString::number(giorno.year())}}) {
      const int i = combo->findText(testo);
      ASSERT_GE(i, 0) << combo->objectName().toStdString() << " non offre " << testo.toStdString();
      combo->setCurrentIndex(i);
    }
    QTest::mouseClick(pn->BQuery(), Qt::LeftButton);
    inst.interazione.messaggi.clear();
    for (const char* comando : {"Importa/Ricrea registrazioni nel periodo selezionato", "Seleziona tutto",
                                "Lancia trasferimento automatico"}) {
      // The menu opened on the period's first movement, as a user opens it.
      const MemTable& tpn = pn->motore().TPN;
      for (int r = 0; r < tpn.RecordCount(); ++r)
        if (tpn.ValoreRiga(r, tpn.FindField("PROGRESSIVO")).toLongLong() > 0) {
          QTreeView* vista = pn->griglia()->vista();
          const QModelIndex i = pn->griglia()->indiceVista(pn->griglia()->model()->index(r, tpn.FindField("OP1")));
          vista->scrollTo(i);
          QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(i).center());
          break;
        }
      QAction* a = voce(comando);
      ASSERT_NE(a, nullptr);
      EXPECT_TRUE(a->isEnabled()) << "\"" << comando << "\" non attiva";
      a->trigger();
    }
    EXPECT_EQ(inst.interazione.testi().join('\n'), "") << "la prima nota di " << mesi[giorno.month() - 1];
    const MemTable& tpn = pn->motore().TPN;
    for (int r = 0; r < tpn.RecordCount(); ++r) {
      const qint64 id = tpn.ValoreRiga(r, tpn.FindField("PROGRESSIVO")).toLongLong();
      const QString tipo = tpn.ValoreRiga(r, tpn.FindField("TIPODOC")).toString().trimmed();
      if (id > 0)
        righe.insert(tipo, {id, tpn.ValoreRiga(r, tpn.FindField(tipo == QLatin1String("RB") ? "IMPONIBILE" : "PFC")).toDouble()});
    }
  }
  Finestra("PN")->close();
  QApplication::processEvents();
  // What the window listed: the invoice, the batch's presentation and its collection, each for
  // the invoice's total and each posted.
  QStringList tipi = righe.keys();
  tipi.sort();
  EXPECT_EQ(tipi, (QStringList{"DE", "IN", "RB"})) << "le righe della prima nota";
  QHash<QString, int> nreg;
  for (const char* tipo : {"DE", "RB", "IN"}) {
    ASSERT_TRUE(righe.contains(tipo)) << "la prima nota non ha la riga " << tipo;
    EXPECT_EQ(centesimi(righe[tipo].importo), centesimi(totale)) << "importo della riga " << tipo;
    const QString rif = valore("select RIFCONTABILITA from PN where PROGRESSIVO = ?", {righe[tipo].id}).toString().trimmed();
    EXPECT_EQ(valore("select VALIDATO from PN where PROGRESSIVO = ?", {righe[tipo].id}).toString().trimmed(), "S")
        << "la riga " << tipo << " non risulta contabilizzata: "
        << esiti.value(righe[tipo].id, "(nessuna registrazione tentata)").toStdString();
    nreg.insert(tipo, rif.toInt());
    EXPECT_GT(nreg[tipo], 0) << "la riga " << tipo << " non e' stata registrata: \"" << rif.toStdString() << "\"";
  }
  // A registration is its number within its year: the number and the first note's date.
  const auto registrazione = [&](const char* tipo) {
    return std::pair{nreg[tipo], valore("select DATA from PN where PROGRESSIVO = ?", {righe[tipo].id}).toDate()};
  };
  const auto regFattura = registrazione("DE"), regPresentazione = registrazione("RB"), regIncasso = registrazione("IN");
  ASSERT_TRUE(regFattura != regPresentazione && regFattura != regIncasso && regPresentazione != regIncasso)
      << "registrazioni ripetute";

  {
    contabilita::TDM dm(inst.cartella());
    dm.AfterCreate();
    const auto somma = [&](const char* colonna, const QString& dove, const QVariantList& v) {
      return contabilita::ValoreContabile(dm.Conn(), QStringLiteral("select coalesce(sum(%1), 0) from REGISTRAZIONI where %2")
                                            .arg(QLatin1String(colonna), dove), v)
          .toDouble();
    };
    for (const auto& [nome, r] : {std::pair{"fattura", regFattura}, std::pair{"presentazione", regPresentazione},
                                  std::pair{"incasso", regIncasso}})
      for (const char* lato : {"DARE", "AVERE"})
        EXPECT_EQ(centesimi(somma(lato, "NREG = ? and DATA = ?", {r.first, r.second})), centesimi(totale))
            << lato << " della registrazione " << nome;
    const auto saldo = [&](const QString& conto) {
      return centesimi(somma("DARE", "CONTOSOTTOCONTO = ?", {conto}) - somma("AVERE", "CONTOSOTTOCONTO = ?", {conto}));
    };
    EXPECT_EQ(saldo(contoCliente), 0) << "il conto del cliente non e' chiuso dall'incasso";
    EXPECT_EQ(saldo("2001-0001"), -centesimi(iva)) << "IVA vendite";
    EXPECT_EQ(saldo("4001-0001"), -centesimi(imponibile)) << "ricavi";
    EXPECT_EQ(saldo("1101-0001"), centesimi(totale)) << "banca";
  }

  const QString mese = QString::number(emessa.month()), anno = QString::number(emessa.year());
  const QString registro = inst.file("registro_iva_vendite.txt");
  Esecuzione e = inst.esegui("LudrafinRK", {"--stampa", inst.cartella(), "registro-iva", registro, "libro=10", "tipo=M",
                                 "intervallo=" + mese, "--anno", anno});
  ASSERT_EQ(e.codice, 0) << e.descrizione();
  QFile r(registro);
  ASSERT_TRUE(r.open(QIODevice::ReadOnly)) << registro.toStdString();
  const QString testo = QString::fromUtf8(r.readAll());
  const auto euro = [](double x) { return QRegularExpression::escape(QString::number(x, 'f', 2).replace('.', ',')); };
  // The invoice's line (protocol, registration and document dates, number, customer, total) and
  // its VAT line below it (the program's VAT code as the posting made it known, taxable, rate,
  // VAT).
  const QString data = emessa.toString("dd/MM/yyyy");
  const QString codiceIva = valore("select A.DESCALIQUOTA from DOCT D join ALIVA A on A.CODICE = D.CODIVA1 "
                                   "where D.PROGRESSIVO = ?", {fattura}).toString().trimmed();
  const QRegularExpression riga(QStringLiteral(R"(\n +1 %1 %1 %2 +%3 +%4 *\r?\n +%7 +EUR +%5 +22 +%6 )")
                                    .arg(QRegularExpression::escape(data), QRegularExpression::escape(numero),
                                         QRegularExpression::escape(kCliente), euro(totale), euro(imponibile),
                                         euro(iva), QRegularExpression::escape(codiceIva)));
  EXPECT_TRUE(riga.match(testo).hasMatch()) << "il registro IVA vendite non mostra la fattura " << numero.toStdString()
                                            << " (" << imponibile << " + " << iva << "):\n" << testo.toStdString();

  e = inst.esegui("LudrafinRK", {"--liquidazione-iva", inst.cartella(), "M", mese, "--anno", anno});
  ASSERT_EQ(e.codice, 0) << e.descrizione();
  const QJsonObject liquidazione = e.json();
  EXPECT_EQ(centesimi(liquidazione.value("IVAVendite").toDouble()), centesimi(iva)) << e.descrizione();
  EXPECT_EQ(centesimi(liquidazione.value("IVAAcquisti").toDouble()), 0) << e.descrizione();
  EXPECT_EQ(centesimi(liquidazione.value("DaVersare").toDouble()), centesimi(iva)) << e.descrizione();
}

// 8. A supplier's e-invoice received by the office is imported as a purchase document and posted
// from the first note, as the office posts its documents; the customer's job at its building site
// gets a plant there and a maintenance contract on that plant, which plans the year's visits.
void GiornataInstallatore::AcquistiEManutenzione() {
  // The project's own copy of the official sample, there on any clone.
  const QString campione = orv::test::refdata(QStringLiteral("fatturapa/samples/official/IT01234567890_FPR01.xml"));
  ASSERT_TRUE(QFileInfo::exists(campione)) << campione.toStdString();
  // The received invoices' kind on the supplier invoice type and the accounting causal of its
  // postings, as on the sales one in step 1.
  const Esecuzione tipo = inst.esegui(
      "orv_amministrazione", {"tabella", "--archivio", inst.archivio(), "--pagina", "10", "--riga",
                              R"({"CODICE":"RFA","TIPODOCPA":"TD01","CAUSALECONTABILE":3})"});
  ASSERT_EQ(tipo.codice, 0) << tipo.descrizione();
  EXPECT_EQ(valore("select CAUSALECONTABILE from TIPODOCEM where CODICE = 'RFA'").toInt(), 3);
  // A new supplier coded from the invoice; the first of the 22% VAT codes.
  const Esecuzione e = inst.esegui("orv_fattura_elettronica", {"--cartella-programma", inst.cartella(), inst.archivio(),
                                                               "importa", campione, "--risposte", "100,100", "--scelte", "0"});
  ASSERT_EQ(e.codice, 0) << e.descrizione();
  const QJsonArray documenti = e.json().value("documenti").toArray();
  ASSERT_EQ(documenti.size(), 1) << e.descrizione();
  const qint64 acquisto = documenti.first().toVariant().toLongLong();
  ASSERT_GT(acquisto, 0) << e.descrizione();
  EXPECT_EQ(valore("select TIPODOC from DOCT where PROGRESSIVO = ?", {acquisto}).toString().trimmed(), "RFA");
  const qint64 mittente = valore("select FILIDESTDOC from DOCT where PROGRESSIVO = ?", {acquisto}).toLongLong();
  EXPECT_EQ(valore("select PIVA from SOGGETTI where PROGRESSIVO = ?", {mittente}).toString().trimmed(), "01234567890");
  EXPECT_EQ(valore("select TIPOSOGG from SOGGETTI where PROGRESSIVO = ?", {mittente}).toString().trimmed(), "F");
  EXPECT_NE(mittente, fornitore) << "il mittente e' un altro fornitore da quello del passo 3";
  EXPECT_NEAR(valore("select TOTIMPONIBILE from DOCT where PROGRESSIVO = ?", {acquisto}).toDouble(), 5.00, 1e-9);
  EXPECT_NEAR(valore("select IVA1 from DOCT where PROGRESSIVO = ?", {acquisto}).toDouble(), 1.10, 1e-9);
  EXPECT_NEAR(valore("select TOTALEIVATO from DOCT where PROGRESSIVO = ?", {acquisto}).toDouble(), 6.10, 1e-9);
  // The invoice's one line of 5.00 kept as the document's row.
  EXPECT_EQ(valore("select count(*) from DOCD where RIFTESTA = ? and TOTPARZ <> 0", {acquisto}).toInt(), 1);
  EXPECT_NEAR(valore("select sum(TOTPARZ) from DOCD where RIFTESTA = ?", {acquisto}).toDouble(), 5.00, 1e-9);

  // The accounts a purchase posts on, in the accounting program's chart (its configuration's
  // roles from step 1): the purchase VAT, the supplier's and the cost account.
  {
    contabilita::TDM dm(inst.cartella());
    dm.AfterCreate();
    for (const QStringList& c : {QStringList{"2001", "0002", "P", "IVA ACQUISTI"}, QStringList{"3001", "0001", "P", "SOCIETA' ALPHA SRL"},
                                 QStringList{"5001", "0001", "E", "COSTI"}})
      contabilita::EseguiContabile(dm.Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES (?, ?, ?, ?)",
                                   {c[0], c[1], c[2], c[3]});
  }
  // The imported invoice opened on its card: registered today, its row on the cost account (the
  // supplier coded by the import has no purchase counterpart for the rows to take), saved.
  const QDate oggi = QDate::currentDate();
  const int rigaCosto = valore("select NRIGA from DOCD where RIFTESTA = ? and TOTPARZ <> 0", {acquisto}).toInt();
  Esecuzione r = inst.esegui(
      "orv_documento", {"--cartella-programma", inst.cartella(), inst.archivio(), "scheda",
                        QStringLiteral(R"({"carica":%1,"azioni":[{"sblocca":true},{"digita":["DATACREAZ","%2"]},)"
                                       R"({"riga":{"modifica":%3,"CONTABILITA":"5001-0001"}},{"salva":true}]})")
                            .arg(acquisto).arg(oggi.toString("dd/MM/yyyy")).arg(rigaCosto)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  EXPECT_EQ(r.json().value("esiti").toArray(), (QJsonArray{true, true, true, true})) << r.descrizione();
  EXPECT_EQ(valore("select DATACREAZ from DOCT where PROGRESSIVO = ?", {acquisto}).toDate(), oggi);
  EXPECT_EQ(valore("select CONTABILITA from DOCD where RIFTESTA = ? and NRIGA = ?", {acquisto, rigaCosto})
                .toString().trimmed(), "5001-0001");
  // The first note's purchase row, made by the document's save.
  r = Pagamenti({"prima-nota", R"({"periodo":"","anno":"","tipi":"DR"})"});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  qint64 rigaPN = 0;
  for (const QJsonValue& v : r.json().value("righe").toArray())
    if (v.toObject().value("RIFDOC").toInteger() == acquisto) {
      rigaPN = v.toObject().value("PROGRESSIVO").toInteger();
      EXPECT_NEAR(v.toObject().value("PFC").toDouble(), 6.10, 1e-9) << "totale della riga di prima nota";
      EXPECT_EQ(v.toObject().value("DATA").toString(), oggi.toString(Qt::ISODate)) << "data della riga di prima nota";
    }
  ASSERT_GT(rigaPN, 0) << "l'acquisto importato non e' in prima nota: " << r.descrizione();
  // "Lancia trasferimento automatico" on it: the supplier coded by the import has no ledger
  // account yet, so the posting asks for one (Yes) and the chart picker gives the supplier's.
  r = Pagamenti({"contabilizza", QStringLiteral(R"({"righe":[%1],"risposte":[100],"conti":["3001-0001"]})").arg(rigaPN)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  const QJsonArray registrazioni = r.json().value("registrazioni").toArray();
  ASSERT_EQ(registrazioni.size(), 1) << r.descrizione();
  const int nreg = registrazioni.first().toObject().value("risultato").toInt();
  ASSERT_GT(nreg, 0) << "l'acquisto non e' stato contabilizzato: " << r.descrizione();
  EXPECT_EQ(valore("select RIFCONTABILITA from PN where PROGRESSIVO = ?", {rigaPN}).toString().trimmed(),
            QString::number(nreg))
      << "la riga di prima nota non rimanda alla registrazione";
  {
    contabilita::TDM dm(inst.cartella());
    dm.AfterCreate();
    for (const char* lato : {"DARE", "AVERE"})
      EXPECT_NEAR(contabilita::ValoreContabile(dm.Conn(), QStringLiteral("select sum(%1) from REGISTRAZIONI where NREG = ?")
                                                              .arg(QLatin1String(lato)), {nreg}).toDouble(), 6.10, 0.001)
          << lato << " della registrazione d'acquisto";
    for (const auto& [conto, dare, avere] : {std::tuple{"3001-0001", 0.0, 6.10}, std::tuple{"2001-0002", 1.10, 0.0},
                                             std::tuple{"5001-0001", 5.00, 0.0}}) {
      const auto somma = [&](const char* lato) {
        return contabilita::ValoreContabile(dm.Conn(), QStringLiteral("select coalesce(sum(%1), 0) from REGISTRAZIONI "
                                                                      "where NREG = ? and CONTOSOTTOCONTO = ?")
                                                           .arg(QLatin1String(lato)), {nreg, conto}).toDouble();
      };
      EXPECT_NEAR(somma("DARE"), dare, 0.001) << "dare del conto " << conto;
      EXPECT_NEAR(somma("AVERE"), avere, 0.001) << "avere del conto " << conto;
    }
  }
  r = inst.esegui("LudrafinRK", {"--liquidazione-iva", inst.cartella(), "M", QString::number(oggi.month()), "--anno",
                                 QString::number(oggi.year())});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  EXPECT_NEAR(r.json().value("IVAAcquisti").toDouble(), 1.10, 0.001) << r.descrizione();
  EXPECT_NEAR(r.json().value("DaVersare").toDouble(), 20.18 - 1.10, 0.001) << r.descrizione();

  // The customer's building site, a new address on its card.
  r = inst.esegui("orv_anagrafiche",
                  {"--cartella-programma", inst.cartella(), inst.archivio(), "soggetto",
                   QStringLiteral(R"({"carica":%1,"azioni":[{"sblocca":true},{"indirizzo":{"comando":0,"campi":)"
                                  R"({"TIPOINDIRIZZO":"CANTIERE","INDIRIZZO":"VIA PO 3","CAP":"35010","CITTA":"VIGONZA",)"
                                  R"("PROV":"PD"}}},{"salva":true}]})").arg(cliente)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  EXPECT_EQ(r.json().value("esiti").toArray(), (QJsonArray{true, true, true})) << r.descrizione();
  qint64 cantiere = 0;
  for (const QJsonValue& v : r.json().value("indirizzi").toArray())
    if (v.toObject().value("INDIRIZZO").toString() == QLatin1String("VIA PO 3"))
      cantiere = v.toObject().value("PROGRESSIVO").toInteger();
  ASSERT_GT(cantiere, 0) << "l'indirizzo del cantiere non e' sulla scheda del cliente: " << r.descrizione();
  EXPECT_EQ(valore("select IDPADRE from SOGGETTI where PROGRESSIVO = ?", {cantiere}).toLongLong(), cliente);

  // The job at the site, its plant serviced every six months there and the year's maintenance
  // contract on that plant.
  const auto servizi = [&](const QStringList& a) { return inst.esegui("orv_servizi_dm", QStringList{inst.cartella()} + a); };
  const int anno = oggi.year();
  r = servizi({"commessa-nuova", QStringLiteral(R"({"cliente":%1,"DESCRIZIONE":"IMPIANTO ELETTRICO BIANCHI",)"
                                                R"("INDIRIZZOCOMMITTENTE":%2})").arg(cliente).arg(cantiere)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  const qint64 commessa = r.json().value("ID").toInteger();
  ASSERT_GT(commessa, 0) << r.descrizione();
  r = servizi({"impianto-salva", QStringLiteral(R"({"id":0,"cliente":%1,"tipo":"IMPIANTO","DESCRIZIONE":"QUADRO GENERALE",)"
                                                R"("INDIRIZZO":%2,"FREQUENZA":"1-6M","DURATA":2})").arg(cliente).arg(cantiere)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  const qint64 impianto = r.json().value("ID").toInteger();
  ASSERT_GT(impianto, 0) << r.descrizione();
  r = servizi({"contratto-salva", QStringLiteral(R"({"cliente":%1,"INDIRIZZO":%3,"CODICE":"MAN-%2","DATA_INIZIO":"%2-01-01",)"
                                                 R"("DATA_FINE":"%2-12-31","FREQUENZA_FATT":"1-1A"})")
                                      .arg(cliente).arg(anno).arg(cantiere)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  const qint64 contratto = r.json().value("contratto").toObject().value("PROGRESSIVO").toInteger();
  ASSERT_GT(contratto, 0) << r.descrizione();
  r = servizi({"impianto-associa", QString::number(contratto), QString::number(impianto)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  // The plant itself, not a copy: it stands at the contract's customer and site.
  EXPECT_EQ(r.json().value("collegato").toInteger(), impianto) << r.descrizione();

  // Read back as the trees and lists show them: the customer's job at the site, the site's
  // plant under the customer, the contract on the plant and the plant under the contract.
  r = servizi({"commesse", "--soggetto", QString::number(cliente)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  QList<qint64> commesse;
  for (const QJsonValue& v : r.json().value("righe").toArray()) commesse << v.toObject().value("ID").toInteger();
  EXPECT_EQ(commesse, QList<qint64>{commessa}) << "le commesse del cliente: " << r.descrizione();
  EXPECT_EQ(valore("select COMMITTENTE from CANTIERI where ID = ?", {commessa}).toLongLong(), cliente);
  EXPECT_EQ(valore("select INDIRIZZOCOMMITTENTE from CANTIERI where ID = ?", {commessa}).toLongLong(), cantiere)
      << "la commessa non e' al cantiere";
  const auto righe = [&](const QStringList& a, const char* cosa) {
    const Esecuzione x = servizi(a);
    EXPECT_EQ(x.codice, 0) << cosa << ": " << x.descrizione();
    return x.json().value("righe").toArray();
  };
  const QJsonArray impianti = righe({"impianti", "CLIENTE", QString::number(cliente)}, "impianti del cliente");
  ASSERT_EQ(impianti.size(), 1) << "impianti del cliente";
  for (const auto& [campo, atteso] : {std::pair{"ID", impianto}, std::pair{"CLIENTE", cliente}, std::pair{"INDIRIZZO", cantiere},
                                      std::pair{"CONTA_CONTRATTI", qint64(1)}})
    EXPECT_EQ(impianti.first().toObject().value(campo).toInteger(), atteso) << "impianto del cliente, " << campo;
  const QJsonArray contratti = righe({"contratti", "IMPIANTO", QString::number(impianto)}, "contratti dell'impianto");
  ASSERT_EQ(contratti.size(), 1) << "contratti dell'impianto";
  EXPECT_EQ(contratti.first().toObject().value("PROGRESSIVO").toInteger(), contratto);
  EXPECT_EQ(contratti.first().toObject().value("CODICE").toString(), QStringLiteral("MAN-%1").arg(anno));
  EXPECT_EQ(contratti.first().toObject().value("CLIENTE").toInteger(), cliente);
  const QJsonArray sotto = righe({"impianti", "CONTRATTO", QString::number(contratto)}, "impianti del contratto");
  ASSERT_EQ(sotto.size(), 1) << "impianti del contratto";
  EXPECT_EQ(sotto.first().toObject().value("ID").toInteger(), impianto);

  // The year's visits, planned by the contract card's save: one each half year, at the site.
  r = servizi({"scadenze-contratto", QString::number(contratto)});
  ASSERT_EQ(r.codice, 0) << r.descrizione();
  QStringList visite;
  for (const QJsonValue& v : r.json().value("righe").toArray()) {
    const QJsonObject o = v.toObject();
    if (o.value("CATEG_SCAD").toString() != QLatin1String("M")) continue;
    visite << o.value("DATA_PREVISTA").toString() + " " + o.value("DATA_MAX").toString();
    for (const auto& [campo, atteso] : {std::pair{"ID_IMPIANTO", impianto}, std::pair{"ID_CLIENTE", cliente},
                                        std::pair{"ID_INDIRIZZO", cantiere}})
      EXPECT_EQ(o.value(campo).toInteger(), atteso) << "visita del " << o.value("DATA_PREVISTA").toString().toStdString()
                                                    << ", " << campo;
  }
  EXPECT_EQ(visite, QStringList({QStringLiteral("%1-01-01 %1-01-31").arg(anno), QStringLiteral("%1-07-01 %1-07-31").arg(anno)}))
      << r.descrizione();
}

TEST(Scenario, GiornataInstallatore) {
  GiornataInstallatore g;
  const std::pair<const char*, void (GiornataInstallatore::*)()> passi[] = {
      {"passo 1, primo avvio e parametri dell'azienda", &GiornataInstallatore::PrimoAvvio},
      {"passo 2, listino del grossista e catalogo", &GiornataInstallatore::ListinoDelGrossista},
      {"passo 3, cliente, fornitore e articolo dal listino", &GiornataInstallatore::AnagraficheEArticolo},
      {"passo 4, dal preventivo alla fattura", &GiornataInstallatore::DalPreventivoAllaFattura},
      {"passo 5, fattura elettronica inviata e consegnata", &GiornataInstallatore::FatturaElettronica},
      {"passo 6, distinta RiBa, flusso e incasso", &GiornataInstallatore::RibaEIncasso},
      {"passo 7, fattura e incasso in contabilita, registro IVA e liquidazione", &GiornataInstallatore::Contabilita},
      {"passo 8, fattura del fornitore, commessa e contratto di manutenzione", &GiornataInstallatore::AcquistiEManutenzione},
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
