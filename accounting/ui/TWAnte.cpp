/*
 * Previews a fixed-width text print and sends it to a printer, a text file or an Excel template.
 * The caller fills the StampaTesto held by TWAnte, hands over the datasets if an export is wanted
 * and then calls Mostra, which puts the rows on screen. Printing goes back to that StampaTesto for
 * its rows, not to the text shown. Window position and zoom are read from an ini file at
 * construction and saved on closing. TFImpStampa edits the margins and options of the same
 * StampaTesto and has them stored through the TDM.
 */
#include "accounting/ui/TWAnte.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include "accounting/books/print/EsportaExcel.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/Interazione.h"
#include "platform/IniFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/StampaFissa.h"

namespace orv::contabilita {

TWAnte::TWAnte(QString cartellaImpostazioni, QString cartellaProgramma, QWidget* parent)
    : QWidget(parent, Qt::Window),
      cartellaImpostazioni_(std::move(cartellaImpostazioni)),
      cartellaProgramma_(std::move(cartellaProgramma)),
      testo_(new QTextEdit(this)),
      zoom_(new QSpinBox(this)),
      excel_(new QPushButton(QStringLiteral("Esporta in Excel"), this)) {
  setObjectName("WAnte");
  setWindowTitle(QStringLiteral("Anteprima di stampa"));
  // The window deletes itself once closed, so it must be created with new, and a plain pointer to
  // it is no longer valid after that.
  setAttribute(Qt::WA_DeleteOnClose);
  testo_->setReadOnly(true);
  testo_->setLineWrapMode(QTextEdit::NoWrap);
  zoom_->setRange(1, 72);
  zoom_->setValue(7);
  auto* aghi = new QPushButton(QStringLiteral("Stampante AD aghi"), this);
  auto* driver = new QPushButton(QStringLiteral("Altre stampanti"), this);
  auto* chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
  auto* barra = new QHBoxLayout;
  barra->addWidget(aghi);
  barra->addWidget(driver);
  barra->addWidget(excel_);
  barra->addWidget(new QLabel(QStringLiteral("Zoom"), this));
  barra->addWidget(zoom_);
  barra->addStretch();
  barra->addWidget(chiudi);
  auto* l = new QVBoxLayout(this);
  l->addLayout(barra);
  l->addWidget(testo_);
  resize(900, 700);
  connect(zoom_, &QSpinBox::valueChanged, this, [this](int v) { ImpostaZoom(v); });
  connect(aghi, &QPushButton::clicked, this, [this] { dialogoStampa(true); });
  connect(driver, &QPushButton::clicked, this, [this] { dialogoStampa(false); });
  connect(excel_, &QPushButton::clicked, this, &TWAnte::ExcelTemplate);
  connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
  // Comes last, after the layout, default size and connections: the size on screen is the fallback
  // for missing settings, and the zoom read from the file reaches the text through valueChanged.
  leggiPosizione();
}

TWAnte::~TWAnte() = default;

QString TWAnte::fileImpostazioni() const {
  return QDir(cartellaImpostazioni_).filePath(QStringLiteral("Ludrafin_Griglia.ini"));
}

void TWAnte::leggiPosizione() {
  IniFile ini(fileImpostazioni());
  ini.carica();
  // A key that is missing or is not an integer leaves that side of the window as it is now.
  auto intero = [&ini](const char* chiave, int predefinito) {
    bool ok = false;
    const int v = ini.valore("Anteprima", chiave, QString()).toInt(&ok);
    return ok ? v : predefinito;
  };
  QRect r(intero("Left", x()), intero("Top", y()), intero("Width", width()),
          intero("Height", height()));
  // A window that would pass the right edge goes to the left one and takes the full screen width;
  // the same is done for the height, against the area free of taskbars. On a screen 1920 wide,
  // Left 1500 with Width 900 ends at 2400, so it becomes Left 0 and Width 1920.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect schermo = s->geometry(), lavoro = s->availableGeometry();
    if (r.left() + r.width() > schermo.width()) r.setRect(0, r.top(), schermo.width(), r.height());
    if (r.top() + r.height() > lavoro.height()) r.setRect(r.left(), 0, r.width(), lavoro.height());
  }
  move(r.topLeft());
  resize(r.size());
  bool ok = false;
  const int z = ini.valore("Anteprima", "Zoom", "7").toInt(&ok);
  // Text that is no number, 0 and negative values all fall back to 7 points.
  zoom_->setValue(ok && z > 0 ? z : 7);
}

void TWAnte::scriviPosizione() const {
  IniFile ini(fileImpostazioni());
  // The file is loaded before being changed, so that saving keeps the keys this window does not
  // write.
  ini.carica();
  ini.impostaValore("Anteprima", "Left", QString::number(x()));
  ini.impostaValore("Anteprima", "Height", QString::number(height()));
  ini.impostaValore("Anteprima", "Top", QString::number(y()));
  ini.impostaValore("Anteprima", "Width", QString::number(width()));
  ini.impostaValore("Anteprima", "Zoom", QString::number(zoom_->value()));
  ini.salva();
}

// Call it before Mostra, which decides from the rows whether the Excel button is enabled. The
// master dataset is used only when the print has IfMaster set.
void TWAnte::ImpostaTabelle(DataSet* righe, DataSet* testa) {
  righe_ = righe;
  testa_ = testa;
}

void TWAnte::ImpostaZoom(int punti) {
  // Keeps the box in step when the zoom is set from code. setValue comes back here through
  // valueChanged, but by then the values are equal, so it goes no deeper.
  if (zoom_->value() != punti) zoom_->setValue(punti);
  QFont f = FontFisso(punti > 0 ? punti : 7);
  testo_->document()->setDefaultFont(f);
  testo_->setFont(f);
}

int TWAnte::Zoom() const { return zoom_->value(); }

void TWAnte::Mostra() {
  testo_->setPlainText(stampa_.Righe().join('\n'));
  // Applied again at each showing, so the new text gets the font of the current zoom.
  ImpostaZoom(zoom_->value());
  const QString modello = PercorsoTemplate(stampa_.Template, cartellaProgramma_);
  // The export needs both an existing template file and the rows dataset; lacking either, the
  // button stays disabled.
  excel_->setEnabled(!modello.isEmpty() && QFileInfo(modello).isFile() && righe_);
  show();
  Util::AdattaAltezzaForm(this);
}

QStringList TWAnte::RigheScelte(const QPrinter& stampante) const {
  // Only an explicit page range narrows the rows; with any other choice in the print dialog the
  // whole print goes out.
  if (stampante.printRange() != QPrinter::PageRange) return stampa_.Righe();
  return stampa_.RighePagine(stampante.fromPage(), stampante.toPage());
}

bool TWAnte::StampaAghi(const QPrinter& stampante, QString* errore) {
  // The bytes go to the printer by name without QPainter, so the number of copies has to be worked
  // into them by BytesAghi.
  return InviaStampaRaw(stampante.printerName(),
                        stampa_.BytesAghi(RigheScelte(stampante), stampante.copyCount()), errore);
}

bool TWAnte::StampaDriver(QPrinter& stampante) {
  stampante.setDocName(QStringLiteral("Stampa documento"));
  return stampa_.Dipingi(stampante, RigheScelte(stampante), stampante.copyCount());
}

void TWAnte::dialogoStampa(bool aghi) {
  QPrinter stampante;
  QPrintDialog dialogo(&stampante, this);
  dialogo.setOption(QAbstractPrintDialog::PrintToFile);
  dialogo.setOption(QAbstractPrintDialog::PrintPageRange);
  // The last page is never let fall below the first, which keeps the range valid: first page 5
  // with last page 4 gives 5 to 5. The same limits are then preselected as the range to print.
  dialogo.setMinMax(stampa_.PrimaPagina(), std::max(stampa_.PrimaPagina(), stampa_.UltimaPagina()));
  stampante.setFromTo(stampa_.PrimaPagina(), std::max(stampa_.PrimaPagina(), stampa_.UltimaPagina()));
  if (dialogo.exec() != QDialog::Accepted) return;
  QString errore;
  bool ok = true;
  // For dot-matrix printing, an output file name only tells that "print to file" was chosen. The
  // name itself is not used: a second dialog asks where to write the plain text, and cancelling it
  // ends the operation without a message.
  if (aghi && !stampante.outputFileName().isEmpty()) {
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Esporta stampa in formato testo sul file"),
        QStringLiteral("Esportato.txt"), QStringLiteral("testo (*.txt)"));
    if (file.isEmpty()) return;
    // The extension is added only when there is none: "elenco" becomes "elenco.txt", while
    // "elenco.prn" stays as it is.
    ok = ScriviFileIntero(QFileInfo(file).suffix().isEmpty() ? file + ".txt" : file,
                          stampa_.BytesTesto(), &errore);
  } else if (aghi) {
    ok = StampaAghi(stampante, &errore);
  } else {
    ok = StampaDriver(stampante);
  }
  // StampaDriver returns no error text, so its failures show the first sentence alone; the other
  // two paths can add their detail.
  if (!ok)
    InterazioneAttiva().Messaggio(
        QStringLiteral("Stampa non riuscita.") + (errore.isEmpty() ? QString() : "\r" + errore),
        TMErrore, QStringLiteral("OK"));
}

void TWAnte::ExcelTemplate() {
  // The slot can also be called directly, without the button's enabled state, and the dataset is
  // dereferenced below.
  if (!righe_) return;
  const EsitoEsportazione e =
      EsportaTemplateExcel(PercorsoTemplate(stampa_.Template, cartellaProgramma_), *righe_,
                           stampa_.IfMaster ? testa_.data() : nullptr, stampa_.MasterField);
  if (!e.ok) InterazioneAttiva().Messaggio(e.errore, TMErrore, QStringLiteral("OK"));
}

void TWAnte::closeEvent(QCloseEvent* e) {
  // The geometry is saved while the window still exists. The "&Chiudi" button calls close(), so it
  // passes here as well.
  scriviPosizione();
  QWidget::closeEvent(e);
}

// ---- Print settings ----

TFImpStampa::TFImpStampa(TDM& dm, TWAnte* wAnte, QWidget* parent)
    : QDialog(parent), WAnte(wAnte), dm_(dm) {
  setObjectName("FImpStampa");
  setWindowTitle(QStringLiteral("Impostazioni di STAMPA"));
  // Sets the limits explicitly because a QSpinBox otherwise stops at 99. Only the top margin, P1,
  // may be negative, and the rows per page, P3, start from 1.
  auto numero = [this](int minimo) {
    auto* s = new QSpinBox(this);
    s->setRange(minimo, 100000);
    return s;
  };
  P1 = numero(-1000);
  P1->setPrefix(QStringLiteral("N° "));
  P2 = numero(0);
  P3 = numero(1);
  P4 = numero(0);
  P5 = numero(0);
  P6 = new QCheckBox(QStringLiteral("Stampa compressa"), this);
  P7 = new QCheckBox(QStringLiteral("Stampa intestazione ditta"), this);
  P8 = new QCheckBox(QStringLiteral("Stampa saldi mastrini"), this);
  P9 = new QCheckBox(QStringLiteral("Stampa anno accanto al numero pagina"), this);
  Subtotali = new QCheckBox(QStringLiteral("Stampa subtotali"), this);
  ContoSottoConto = new QCheckBox(QStringLiteral("Stampa Conto - SottoConto - Partitario"), this);
  P6->setChecked(true);
  P7->setChecked(true);
  // These three start hidden. P8 is still loaded and stored while out of sight, whereas Subtotali
  // and ContoSottoConto are neither read nor saved by this dialog.
  P8->hide();
  Subtotali->hide();
  ContoSottoConto->hide();
  auto* f = new QFormLayout;
  f->addRow(QStringLiteral("Margine superiore ( 1° foglio )"), P1);
  f->addRow(QStringLiteral("Righe vuote per intestazioni e bolli"), P2);
  f->addRow(QStringLiteral("N° righe"), P3);
  f->addRow(QStringLiteral("Margine inferiore (tutte le pagine)"), P4);
  f->addRow(QStringLiteral("N° ultima pagina precedente stampa"), P5);
  auto* pulsanti = new QDialogButtonBox(this);
  pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  pulsanti->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  auto* l = new QVBoxLayout(this);
  l->addLayout(f);
  for (QWidget* w : {static_cast<QWidget*>(P6), static_cast<QWidget*>(P7),
                     static_cast<QWidget*>(P8), static_cast<QWidget*>(P9),
                     static_cast<QWidget*>(Subtotali), static_cast<QWidget*>(ContoSottoConto)})
    l->addWidget(w);
  l->addWidget(pulsanti);
  connect(pulsanti, &QDialogButtonBox::accepted, this, [this] {
    Conferma();
    accept();
  });
  connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The blank rows left for a letterhead apply only when the company header is not printed, so
  // ticking P7 disables P2.
  auto intestazione = [this](bool spuntata) { P2->setEnabled(!spuntata); };
  connect(P7, &QCheckBox::toggled, this, intestazione);
  connect(Subtotali, &QCheckBox::toggled, ContoSottoConto, &QWidget::setEnabled);
  // toggled reports changes only, and P7 was ticked before the connection, so both dependent
  // states are set once by hand.
  intestazione(P7->isChecked());
  ContoSottoConto->setEnabled(Subtotali->isChecked());
}

void TFImpStampa::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  if (!WAnte) return;
  // The stored settings are read into a copy, so opening the dialog and cancelling it leaves the
  // preview's own values untouched.
  StampaTesto letta = WAnte->Stampa();
  letta.LeggiImpostazioni(dm_);
  P1->setValue(letta.StampaP1);
  P2->setValue(letta.StampaP2);
  P3->setValue(letta.StampaP3);
  P4->setValue(letta.StampaP4);
  P5->setValue(letta.StampaP5);
  P6->setChecked(letta.StampaP6);
  P7->setChecked(letta.StampaP7);
  P8->setChecked(letta.StampaP8);
  P9->setChecked(letta.StampaP9);
}

void TFImpStampa::Conferma() {
  // Without a preview there is nothing to write to, and OK just closes the dialog.
  if (!WAnte) return;
  // A reference this time: the values go into the preview's own StampaTesto and are then stored.
  // Mostra is not called from here, so the text on screen stays as it was.
  StampaTesto& s = WAnte->Stampa();
  s.StampaP1 = P1->value();
  s.StampaP2 = P2->value();
  s.StampaP3 = P3->value();
  s.StampaP4 = P4->value();
  s.StampaP5 = P5->value();
  s.StampaP6 = P6->isChecked();
  s.StampaP7 = P7->isChecked();
  s.StampaP8 = P8->isChecked();
  s.StampaP9 = P9->isChecked();
  s.ScriviImpostazioni(dm_);
}

}  // namespace orv::contabilita
