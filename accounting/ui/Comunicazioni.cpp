/*
 * Builds the windows for the quarterly VAT communication and the invoice-data lists, and hooks
 * them and three VAT check prints to the main menu. A menu action copies the main window's period
 * into the data module; the two communications then ask for an interval and open their window on
 * it. The quarterly window edits a model owned by its caller and redraws itself from it after most
 * entries. The invoice window owns its list and shows it through a chain of models that must be
 * detached before the list goes.
 */
#include "accounting/ui/Comunicazioni.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/tax/TestoXML.h"
#include "accounting/books/vat/ControlliIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "accounting/ui/StampeLibri.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TFPDC.h"
#include "accounting/ui/TWAnte.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv::contabilita {

namespace {

void informa(const QString& t, int tipo = TMInformazione) {
  InterazioneAttiva().Messaggio(t, tipo, QStringLiteral("OK"));
}

// Read-only fields show on light yellow.
void solaLettura(QLineEdit* e, bool si) {
  e->setReadOnly(si);
  QPalette p = e->palette();
  // The white is set explicitly because the same field can switch back to editable at a later
  // refresh.
  p.setColor(QPalette::Base, si ? QColor(0xF3, 0xFF, 0x80) : QColor(Qt::white));
  e->setPalette(p);
}

// An empty optional shows as the half-checked state, so "not answered" stays distinct from "no".
// treStati is the exact inverse, and the two must change together.
Qt::CheckState stato(const std::optional<bool>& v) {
  return !v ? Qt::PartiallyChecked : *v ? Qt::Checked : Qt::Unchecked;
}
std::optional<bool> treStati(Qt::CheckState s) {
  if (s == Qt::PartiallyChecked) return std::nullopt;
  return s == Qt::Checked;
}

// Starts half-checked, which treStati reads as no answer.
QCheckBox* treStatiBox(const QString& testo, QWidget* padre) {
  auto* c = new QCheckBox(testo, padre);
  c->setTristate(true);
  c->setCheckState(Qt::PartiallyChecked);
  return c;
}

// One line of the VP grid. A null name means that the line has no field in that column; a name
// given becomes both the field's object name after "edt" and its key in `Importi`.
struct RigaVP {
  const char* linea;
  const char* testo;
  const char* sinistra;  // DEBITI
  const char* destra;    // CREDITI
};
// The order is the order of the grid's rows. The names are also the keys the window uses to read
// amounts and read-only marks from the model, so renaming one here alone disconnects its field.
constexpr RigaVP kRighe[] = {
    {"VP2", "Totale operazioni attive (al netto dell'IVA)", "TotaleOperazioniAttive", nullptr},
    {"VP3", "Totale operazioni passive (al netto dell'IVA)", nullptr, "TotaleOperazioniPassive"},
    {"VP4", "IVA esigibile", "IvaEsigibile", nullptr},
    {"VP5", "IVA detratta", nullptr, "IvaDetratta"},
    {"VP6", "IVA dovuta o a credito", "IvaDovuta", "IvaCredito"},
    {"VP7", "Debito periodo precedente non sup. € 25,82", "DebitoPrecedente", nullptr},
    {"VP8", "Credito periodo precedente", nullptr, "CreditoPeriodoPrecedente"},
    {"VP9", "Credito anno precedente", nullptr, "CreditoAnnoPrecedente"},
    {"VP10", "Versamenti auto UE", nullptr, "VersamentiAutoUE"},
    {"VP11", "Crediti d'imposta", nullptr, "CreditiImposta"},
    {"VP12", "Interessi dovuti per liquidazioni trimestrali", "InteressiDovuti", nullptr},
    {"VP13", "Acconto dovuto", nullptr, "Acconto"},
    {"VP14", "IVA da versare o a credito", "ImportoDaVersare", "ImportoACredito"},
};

}  // namespace

// ---- TFrameLiquidazionePeriodicaTrimestrale ----

TFrameLiquidazionePeriodicaTrimestrale::TFrameLiquidazionePeriodicaTrimestrale(QWidget* parent) : QWidget(parent) {
  // The frame only creates its widgets and holds no rules: the window that owns it connects them
  // and fills them from the model.
  auto* periodo = new QGroupBox(QStringLiteral("PERIODO DI RIFERIMENTO"), this);
  lblPeriodo = new QLabel(periodo);
  QFont grassetto = lblPeriodo->font();
  grassetto.setBold(true);
  lblPeriodo->setFont(grassetto);
  edtSubfornitura = treStatiBox(QStringLiteral("Subfornitura"), periodo);
  edtSubfornitura->setObjectName("edtSubfornitura");
  edtEventiEccezionali = new QComboBox(periodo);
  edtEventiEccezionali->setObjectName("edtEventiEccezionali");
  // The blank entry stands for no event. The box is not editable, so only these entries can be
  // chosen.
  edtEventiEccezionali->addItems({"", "1", "9"});
  edtOperazioniStraordinarie = treStatiBox(QStringLiteral("Op. straordinarie"), periodo);
  edtOperazioniStraordinarie->setObjectName("edtOperazioniStraordinarie");
  auto* lp = new QHBoxLayout(periodo);
  lp->addWidget(new QLabel(QStringLiteral("VP1"), periodo));
  lp->addWidget(lblPeriodo);
  lp->addStretch();
  lp->addWidget(edtSubfornitura);
  lp->addWidget(new QLabel(QStringLiteral("Eventi eccezionali"), periodo));
  lp->addWidget(edtEventiEccezionali);
  lp->addWidget(edtOperazioniStraordinarie);

  auto* liquidazione = new QGroupBox(QStringLiteral("LIQUIDAZIONE DELL'IMPOSTA"), this);
  auto* g = new QGridLayout(liquidazione);
  g->addWidget(new QLabel(QStringLiteral("DEBITI"), liquidazione), 0, 2, Qt::AlignCenter);
  g->addWidget(new QLabel(QStringLiteral("CREDITI"), liquidazione), 0, 3, Qt::AlignCenter);
  // Accepts an optional minus, digits and up to two decimals after a comma: "-12,5" passes,
  // "1.234,50" does not. While the text is incomplete, such as "12,", Qt does not send
  // editingFinished, so the model never receives it.
  static const QRegularExpression maschera(R"(\-?\d+(\,\d{1,2})?)");
  // Creates an amount field and records it in `Importi`; the window finds the fields to connect
  // and refresh through that map alone, so a field made another way would stay out of both.
  auto campo = [&](const char* nome) {
    auto* e = new QLineEdit(QStringLiteral("0,00"), liquidazione);
    e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignRight);
    e->setValidator(new QRegularExpressionValidator(maschera, e));
    Importi.insert(QString::fromLatin1(nome), e);
    return e;
  };
  int riga = 1;
  for (const RigaVP& r : kRighe) {
    g->addWidget(new QLabel(QString::fromLatin1(r.linea), liquidazione), riga, 0);
    g->addWidget(new QLabel(QString::fromUtf8(r.testo), liquidazione), riga, 1);
    // VP13 has no debit amount, so its free cell in that column takes the list of methods. Giving
    // the line a left-hand name would put two widgets in one cell.
    if (QString(r.linea) == QLatin1String("VP13")) {
      edtMetodo = new QComboBox(liquidazione);
      edtMetodo->setObjectName("edtMetodo");
      edtMetodo->addItem(QString());
      edtMetodo->addItems(LiquidazioneTrimestrale::MetodiAcconto());
      edtMetodo->setMaximumWidth(200);
      g->addWidget(edtMetodo, riga, 2);
    }
    if (r.sinistra) g->addWidget(campo(r.sinistra), riga, 2);
    if (r.destra) g->addWidget(campo(r.destra), riga, 3);
    ++riga;
  }
  auto* l = new QVBoxLayout(this);
  l->addWidget(periodo);
  l->addWidget(liquidazione);
  l->addStretch();
}

// ---- TFLiquidazionePeriodicaTrimestrale ----

TFLiquidazionePeriodicaTrimestrale::TFLiquidazionePeriodicaTrimestrale(TDM& dm, LiquidazioneTrimestrale& modello,
                                                                       QWidget* parent)
    : QDialog(parent), dm_(dm), l_(modello) {
  // The order matters: widgets are built, the first page is filled from the model, and only then
  // are the signals connected. Filling after connecting would send the model's own values back to
  // it as if the user had typed them.
  setObjectName("FLiquidazionePeriodicaTrimestrale");
  setWindowTitle(QStringLiteral("Liquidazione periodica trimestrale"));
  Pagine = new QTabWidget(this);
  auto* prima = new QWidget(Pagine);
  auto testo = [prima](const char* nome) {
    auto* e = new QLineEdit(prima);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
  };
  edtAnnoImposta = testo("edtAnnoImposta");
  edtCodiceFiscale = testo("edtCodiceFiscale");
  edtPartitaIVA = testo("edtPartitaIVA");
  // These three are for display only, and leggiFrontespizio does not read them back.
  for (QLineEdit* e : {edtAnnoImposta, edtCodiceFiscale, edtPartitaIVA}) solaLettura(e, true);
  edtPIVAControllante = testo("edtPIVAControllante");
  edtUltimoMese = testo("edtUltimoMese");
  edtLiquidazioneGruppo = treStatiBox(QStringLiteral("Liquidazione del gruppo"), prima);
  edtLiquidazioneGruppo->setObjectName("edtLiquidazioneGruppo");
  edtCFDichiarante = testo("edtCFDichiarante");
  edtCodiceCaricaDichiarante = new QComboBox(prima);
  edtCodiceCaricaDichiarante->setObjectName("edtCodiceCaricaDichiarante");
  // The blank first entry lets the user leave the charge out. It is also where the selection falls
  // when the model's text is not in the list.
  edtCodiceCaricaDichiarante->addItem(QString());
  edtCodiceCaricaDichiarante->addItems(LiquidazioneTrimestrale::CaricheDichiarante());
  edtCodiceCaricaDichiarante->setMaximumWidth(420);
  edtCodiceFiscaleSocieta = testo("edtCodiceFiscaleSocieta");
  edtFirmaDichiarazione = new QCheckBox(QStringLiteral("Firmato"), prima);
  edtFirma1 = testo("edtFirma1");
  edtCFIntermediario = testo("edtCFIntermediario");
  edtDataImpegno = new QDateEdit(prima);
  edtDataImpegno->setObjectName("edtDataImpegno");
  edtDataImpegno->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edtDataImpegno->setCalendarPopup(true);
  edtFirmaIntermediario = new QCheckBox(QStringLiteral("Firmato"), prima);
  edtFirma2 = testo("edtFirma2");
  edtImpegnoPresentazione1 = new QRadioButton(QStringLiteral("Comunicazione predisposta dal contribuente"), prima);
  edtImpegnoPresentazione2 = new QRadioButton(QStringLiteral("Comunicazione predisposta da chi effettua l'invio"), prima);

  auto* contribuente = new QGroupBox(QStringLiteral("- CONTRIBUENTE -"), prima);
  auto* fc = new QFormLayout(contribuente);
  fc->addRow(QStringLiteral("Codice fiscale :"), edtCodiceFiscale);
  fc->addRow(QStringLiteral("Partita IVA :"), edtPartitaIVA);
  fc->addRow(QStringLiteral("Partita IVA della controllante (liquidazione IVA di gruppo)"), edtPIVAControllante);
  fc->addRow(QStringLiteral("Ultimo mese"), edtUltimoMese);
  fc->addRow(edtLiquidazioneGruppo);
  auto* dichiarante = new QGroupBox(QStringLiteral("- DICHIARANTE (COMPILARE SE DIVERSO DAL CONTRIBUENTE) -"), prima);
  auto* fd = new QFormLayout(dichiarante);
  fd->addRow(QStringLiteral("Codice fiscale :"), edtCFDichiarante);
  fd->addRow(QStringLiteral("Codice carica"), edtCodiceCaricaDichiarante);
  fd->addRow(QStringLiteral("Codice fiscale società dichiarante"), edtCodiceFiscaleSocieta);
  auto* firma = new QGroupBox(QStringLiteral("FIRMA"), prima);
  auto* ff = new QHBoxLayout(firma);
  ff->addWidget(new QLabel(QStringLiteral("Firma in stampa del dichiarante (facoltativo)"), firma));
  ff->addWidget(edtFirmaDichiarazione);
  ff->addWidget(edtFirma1);
  auto* impegno = new QGroupBox(QStringLiteral("IMPEGNO DELLA PRESENTAZIONE TELEMATICA"), prima);
  auto* fi = new QFormLayout(impegno);
  fi->addRow(QStringLiteral("Codice fiscale dell'intermediario"), edtCFIntermediario);
  fi->addRow(edtImpegnoPresentazione1);
  fi->addRow(edtImpegnoPresentazione2);
  fi->addRow(QStringLiteral("Data dell'impegno"), edtDataImpegno);
  auto* firma2 = new QHBoxLayout;
  firma2->addWidget(new QLabel(QStringLiteral("Firma in stampa dell'intermediario (facoltativo)"), impegno));
  firma2->addWidget(edtFirmaIntermediario);
  firma2->addWidget(edtFirma2);
  fi->addRow(firma2);
  auto* lp = new QVBoxLayout(prima);
  auto* anno = new QFormLayout;
  anno->addRow(QStringLiteral("Anno di imposta :"), edtAnnoImposta);
  lp->addLayout(anno);
  lp->addWidget(contribuente);
  lp->addWidget(dichiarante);
  lp->addWidget(firma);
  lp->addWidget(impegno);
  Pagine->addTab(prima, QStringLiteral("Dati generali e anagrafici dichiarazione"));
  // All three modules get a frame even when fewer are in use, so the loops over `Frame` need no
  // null test; unused ones are hidden further down.
  for (int m = 0; m < 3; ++m) {
    Frame[m] = new TFrameLiquidazionePeriodicaTrimestrale(Pagine);
    Frame[m]->setObjectName(QStringLiteral("FrameLiquidazionePeriodicaTrimestrale%1").arg(m + 1));
    Pagine->addTab(Frame[m], QStringLiteral("Quadro VP - Mod. N. %1").arg(m + 1));
  }
  // Enter confirms the field being typed, never the whole window: no default button.
  OK = new QPushButton(QStringLiteral("OK"), this);
  Annulla = new QPushButton(QStringLiteral("Cancel"), this);
  auto* pulsanti = new QHBoxLayout;
  pulsanti->addStretch();
  for (QPushButton* b : {OK, Annulla}) {
    b->setAutoDefault(false);
    pulsanti->addWidget(b);
  }
  auto* l = new QVBoxLayout(this);
  l->addWidget(Pagine);
  l->addLayout(pulsanti);
  connect(OK, &QPushButton::clicked, this, &TFLiquidazionePeriodicaTrimestrale::BitBtn1Click);
  connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);

  // The first page as the model opened it.
  const FrontespizioIvp& f = l_.F;
  edtAnnoImposta->setText(f.AnnoImposta);
  edtCodiceFiscale->setText(f.CodiceFiscale);
  edtPartitaIVA->setText(f.PartitaIVA);
  edtPIVAControllante->setText(f.PIVAControllante);
  // Set once from the model: rinfresca does not touch this field, so a later change of the flag
  // would not show.
  solaLettura(edtPIVAControllante, f.PIVAControllanteSolaLettura);
  edtLiquidazioneGruppo->setEnabled(f.LiquidazioneGruppoAbilitata);
  edtCFDichiarante->setText(f.CFDichiarante);
  // findText gives -1 for an unknown text; the lower bound turns that into the blank entry.
  edtCodiceCaricaDichiarante->setCurrentIndex(std::max(0, edtCodiceCaricaDichiarante->findText(f.CodiceCaricaDichiarante)));
  edtCodiceFiscaleSocieta->setText(f.CodiceFiscaleSocieta);
  edtFirmaDichiarazione->setChecked(f.FirmaDichiarazione);
  edtFirma1->setText(f.Firma1);
  edtCFIntermediario->setText(f.CFIntermediario);
  edtDataImpegno->setDate(f.DataImpegno);
  edtFirmaIntermediario->setChecked(f.FirmaIntermediario);
  edtFirma2->setText(f.Firma2);
  (f.ImpegnoPresentazione1 ? edtImpegnoPresentazione1 : edtImpegnoPresentazione2)->setChecked(true);
  // Tab 0 is the general page, so module m sits on tab m + 1. The first module is always shown.
  Pagine->setTabVisible(2, l_.M[1].Visibile);
  Pagine->setTabVisible(3, l_.M[2].Visibile);

  // Every entry goes through the model's rules, then the modules show what they became.
  connect(edtLiquidazioneGruppo, &QCheckBox::stateChanged, this, [this](int s) {
    // rinfresca sets this box too, which fires the same signal. Without the test the refresh would
    // write to the model and start another refresh from inside itself.
    if (rinfrescando_) return;
    l_.ImpostaLiquidazioneGruppo(treStati(static_cast<Qt::CheckState>(s)));
    rinfresca();
  });
  for (int m = 0; m < 3; ++m) {
    TFrameLiquidazionePeriodicaTrimestrale* fr = Frame[m];
    for (auto it = fr->Importi.begin(); it != fr->Importi.end(); ++it) {
      // The key and the widget are copied into locals because the lambda runs long after the
      // loop's iterator is gone.
      const QString campo = it.key();
      QLineEdit* e = it.value();
      // The value counts once the field is left; one the field refuses (VP7 above 25,82) goes
      // back to the one it held.
      connect(e, &QLineEdit::editingFinished, this, [this, m, campo, e] {
        // No guard is needed here, since setText does not fire editingFinished. The refresh covers
        // all three modules, so an effect of this entry on another module shows at once.
        if (!l_.Imposta(m, campo, e->text())) e->setText(l_.M[m].Importi.value(campo));
        rinfresca();
      });
    }
    // The two boxes share one handler and differ only in the name passed to the model, the same
    // name that rinfresca looks up among the read-only ones.
    for (QCheckBox* c : {fr->edtSubfornitura, fr->edtOperazioniStraordinarie}) {
      const QString campo = c == fr->edtSubfornitura ? QStringLiteral("Subfornitura")
                                                     : QStringLiteral("OperazioniStraordinarie");
      connect(c, &QCheckBox::stateChanged, this, [this, m, campo](int s) {
        if (rinfrescando_) return;
        l_.ImpostaScelta(m, campo, treStati(static_cast<Qt::CheckState>(s)));
        rinfresca();
      });
    }
    // The two lists write to the model without a refresh after it; the other fields keep what they
    // show until the next one.
    connect(fr->edtEventiEccezionali, &QComboBox::currentTextChanged, this, [this, m](const QString& t) {
      if (!rinfrescando_) l_.Imposta(m, QStringLiteral("EventiEccezionali"), t);
    });
    connect(fr->edtMetodo, &QComboBox::currentTextChanged, this, [this, m](const QString& t) {
      if (!rinfrescando_) l_.Imposta(m, QStringLiteral("Metodo"), t);
    });
  }
  // The amounts, the module boxes and the period labels get their first values here, not in the
  // filling above.
  rinfresca();
  resize(820, 640);
}

// Copies the model into the widgets, never the reverse. The flag stays up for the whole pass
// because setting boxes and lists fires their change signals; a new handler on such a signal must
// test it too.
void TFLiquidazionePeriodicaTrimestrale::rinfresca() {
  rinfrescando_ = true;
  edtLiquidazioneGruppo->setCheckState(stato(l_.F.LiquidazioneGruppo));
  for (int m = 0; m < 3; ++m) {
    const ModuloVP& modulo = l_.M[m];
    TFrameLiquidazionePeriodicaTrimestrale* fr = Frame[m];
    fr->lblPeriodo->setText(modulo.Periodo);
    for (auto it = fr->Importi.begin(); it != fr->Importi.end(); ++it) {
      const QString v = modulo.Importi.value(it.key());
      // Text that has not changed is left alone, because setText would move the cursor and clear
      // the field's undo history.
      if (it.value()->text() != v) it.value()->setText(v);
      // Set again at every pass, since an entry may change which fields the model keeps locked.
      solaLettura(it.value(), modulo.SolaLettura.contains(it.key()));
    }
    fr->edtSubfornitura->setCheckState(stato(modulo.Subfornitura));
    // A check box has no read-only state, so a locked one is disabled instead.
    fr->edtSubfornitura->setEnabled(!modulo.SolaLettura.contains("Subfornitura"));
    fr->edtOperazioniStraordinarie->setCheckState(stato(modulo.OperazioniStraordinarie));
    fr->edtOperazioniStraordinarie->setEnabled(!modulo.SolaLettura.contains("OperazioniStraordinarie"));
    // On a list that is not editable, setCurrentText does nothing when the text is not among the
    // entries, and the earlier choice stays.
    fr->edtEventiEccezionali->setCurrentText(modulo.EventiEccezionali);
    fr->edtEventiEccezionali->setEnabled(!modulo.SolaLettura.contains("EventiEccezionali"));
    fr->edtMetodo->setCurrentText(modulo.Metodo);
  }
  rinfrescando_ = false;
}

// The general page is read only here, when OK is pressed, while the modules write to the model as
// they are edited. The group settlement box is absent because its own handler has already passed
// it on.
void TFLiquidazionePeriodicaTrimestrale::leggiFrontespizio() {
  FrontespizioIvp& f = l_.F;
  f.PIVAControllante = edtPIVAControllante->text();
  f.UltimoMese = edtUltimoMese->text();
  f.CFDichiarante = edtCFDichiarante->text();
  f.CodiceCaricaDichiarante = edtCodiceCaricaDichiarante->currentText();
  f.CodiceFiscaleSocieta = edtCodiceFiscaleSocieta->text();
  f.FirmaDichiarazione = edtFirmaDichiarazione->isChecked();
  f.Firma1 = edtFirma1->text();
  f.CFIntermediario = edtCFIntermediario->text();
  f.DataImpegno = edtDataImpegno->date();
  f.FirmaIntermediario = edtFirmaIntermediario->isChecked();
  f.Firma2 = edtFirma2->text();
  f.ImpegnoPresentazione1 = edtImpegnoPresentazione1->isChecked();
}

// Runs in a fixed order: read the page, build the XML, ask about printing, save the settings,
// write the file, print. A failure up to the writing leaves the window open for another attempt;
// after it the window closes whatever the print does.
void TFLiquidazionePeriodicaTrimestrale::BitBtn1Click() {
  leggiFrontespizio();
  QString errore;
  const QByteArray xml = l_.XML(&errore);
  // An empty result means the model refused the data and put the reason in `errore`. Nothing has
  // been saved at this point.
  if (xml.isEmpty()) {
    informa(errore, TMErrore);
    return;
  }
  // Asked before anything is written, but the answer is used only once the file exists.
  const bool stampa = InterazioneAttiva().Messaggio(QStringLiteral("Vuoi stampare la dichiarazione?"), TMDomanda,
                                                    QStringLiteral("Sì;No")) == PrimoPulsante;
  try {
    // The settings go first: if saving them fails, no file is written. If the file fails
    // afterwards, they remain saved.
    l_.SalvaImpostazioni(dm_);
  } catch (const std::exception& e) {
    informa(QString::fromUtf8(e.what()), TMErrore);
    return;
  }
  const QString file = l_.NomeFile(Util::GetCartellaSpeciale(5));
  if (!ScriviComunicazione(file, xml, &errore)) {
    informa(errore, TMErrore);
    return;
  }
  // Set only after a successful write, so it never names a file that was not produced.
  fileScritto_ = file;
  if (stampa) {
    const Attesa attesa;
    const QString pdf = l_.StampaModulo(Util::GetCartellaSpeciale(5), CartellaDatiUtente(), &errore);
    // An empty path means the print failed. The communication itself is already on disk, so the
    // message reports both facts and the window is still accepted.
    if (pdf.isEmpty()) {
      informa("Comunicazione scritta nel file " + file + ".\rModulo non stampato: " + errore, TMErrore);
      accept();
      return;
    }
    // Any non-empty value of this variable keeps the PDF from being opened; the file is produced
    // all the same.
    if (qEnvironmentVariableIsEmpty("LUDRAFIN_NO_OPEN")) InterazioneAttiva().MostraFile(pdf);
    informa("Comunicazione scritta nel file " + file + ".\rModulo stampato nel file " + pdf + ".");
  } else {
    informa("Comunicazione scritta nel file " + file + ".");
  }
  accept();
}

// ---- Interval dialog ----

TFIntSpesometro2017::TFIntSpesometro2017(Comunicazione c, const QString& anno, const QDate& oggi, QWidget* parent)
    : QDialog(parent) {
  // One class serves both communications; only the object name and the entries offered depend on
  // which one it is.
  setObjectName(c == Comunicazione::Esterometro ? "FIntEsterometro2020" : "FIntSpesometro2017");
  setWindowTitle(QStringLiteral("Scelta intervallo"));
  setWindowFlag(Qt::Tool);
  auto* gruppo = new QGroupBox(QStringLiteral(" Intervallo "), this);
  ComboBox1 = new QComboBox(gruppo);
  ComboBox1->setObjectName("ComboBox1");
  // The user may type an interval that is not in the list, so the caller has to check the text
  // after the window is accepted.
  ComboBox1->setEditable(true);
  QString scelta;
  // The call also fills `scelta` with the entry to propose, so it must come before the current
  // text is set.
  ComboBox1->addItems(VociIntervallo(c, anno, oggi, &scelta));
  ComboBox1->setCurrentText(scelta);
  (new QVBoxLayout(gruppo))->addWidget(ComboBox1);
  auto* pulsanti = new QDialogButtonBox(this);
  OK = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  OK->setDefault(true);
  Annulla = pulsanti->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  auto* l = new QVBoxLayout(this);
  l->addWidget(gruppo);
  l->addWidget(pulsanti);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- TFSpesometro2017 ----

// The list's captions, the check's image in "Problemi" and the codes kept before " - ".
class TFSpesometro2017::Vista : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Captions by column number. A column not listed here keeps the header of the model underneath.
  QHash<int, QString> titoli;
  int problemi = -1;
  QIcon completa, conProblemi;
  QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
    if (o == Qt::Horizontal && (ruolo == Qt::DisplayRole || ruolo == Qt::UserRole) && titoli.contains(s)) return titoli[s];
    return QIdentityProxyModel::headerData(s, o, ruolo);
  }
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (i.column() == problemi) {
      // The number is read through the edit role and shown only as an image: RigaConProblemi gives
      // the warning icon, any other value the check mark. The display role returns nothing, so no
      // digit appears beside it. Roles not handled here fall through to the normal path.
      const int p = QIdentityProxyModel::data(i, Qt::EditRole).toInt();
      if (ruolo == Qt::DecorationRole) return p == RigaConProblemi ? conProblemi : completa;
      if (ruolo == Qt::DisplayRole) return QVariant();
      if (ruolo == Qt::ToolTipRole) return p == RigaConProblemi ? QStringLiteral("Dati incompleti") : QString();
    }
    const QVariant v = QIdentityProxyModel::data(i, ruolo);
    // Only the displayed text is formatted; the other roles still return the real date.
    if (ruolo == Qt::DisplayRole && v.metaType().id() == QMetaType::QDate) return formatoData(v.toDate());
    return v;
  }
  bool setData(const QModelIndex& i, const QVariant& v, int ruolo) override {
    QVariant valore = v;
    if (v.metaType().id() == QMetaType::QString) {
      // The test goes by the text and not by the column: choosing "AB - Something" in a cell
      // stores "AB". Values that are not text pass through unchanged.
      const QString t = v.toString();
      // The fixed lists keep the code before " - ".
      if (t.contains(QLatin1String(" - "))) valore = t.section(QStringLiteral(" - "), 0, 0);
    }
    return QIdentityProxyModel::setData(i, valore, ruolo);
  }
};

// The data go from the list to DataSetModel, then through Vista, then to the grid. The list is
// created here but loaded only when the window is first shown. `c` sets the names and the caption
// and is handed on to the list, which does the rest of the work.
TFSpesometro2017::TFSpesometro2017(TDM& dm, Comunicazione c, const PeriodoScelto& p, int Intervallo, QWidget* parent)
    : QDialog(parent), dm_(dm), dati_(std::make_unique<ElencoDatiFattura>(dm, c, p, Intervallo)) {
  const bool estero = c == Comunicazione::Esterometro;
  setObjectName(estero ? "FEsterometro2020" : "FSpesometro2017");
  setWindowTitle(estero ? QStringLiteral("Esterometro 2020") : QStringLiteral("Spesometro 2017"));
  Griglia = new GrigliaOrv(this);
  Griglia->setObjectName("cxGrid1");
  modello_ = std::make_unique<DataSetModel>(&dati_->Elenco());
  vista_ = new Vista(this);
  vista_->setSourceModel(modello_.get());
  vista_->completa = style()->standardIcon(QStyle::SP_DialogApplyButton);
  vista_->conProblemi = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  const MemTable& e = dati_->Elenco();
  // This list does three jobs: it gives the captions, decides which columns are visible and fixes
  // their order. Adding a field here is enough to show it.
  const QList<std::pair<const char*, const char*>> titoli{
      {"Problemi", ""}, {"TIPO", "Tipo"}, {"CONTOSOTTOCONTO", "Conto-Sottoconto"}, {"DENOMINAZIONE", "Descrizione"},
      {"TIPODOCPA", "Tipo doc."}, {"NREG", "N. registrazione"}, {"DATA", "Data registrazione"},
      {"DFATT", "Data Fattura"}, {"NFATT", "N. Fattura"}, {"IMPONIBILE", "Imponibile"}, {"IVA", "IVA"},
      {"CODIVA", "Cod. iva"}, {"IVA_PERC", "% IVA"}, {"NATURAPA", "Natura IVA"},
      {"NONDED_PERC", "% deducibilità"}, {"ESIG", "Esigibilità IVA"}};
  for (const auto& [campo, titolo] : titoli) vista_->titoli.insert(e.FindField(campo), QString::fromUtf8(titolo));
  // Must be set for the image column to work; until then no real column matches.
  vista_->problemi = e.FindField("Problemi");
  Griglia->setModel(vista_);
  // Only the grid's columns; the counterpart's other fields stay in the list.
  for (int i = 0; i < e.FieldCount(); ++i) Griglia->setColonnaVisibile(i, vista_->titoli.contains(i));
  int posizione = 0;
  for (const auto& [campo, titolo] : titoli) Griglia->setPosizioneColonna(e.FindField(campo), posizione++);
  // Rows are grouped by kind and then by account. The two columns are hidden only after the loop
  // above, which would otherwise make them visible again since they have captions.
  Griglia->setRaggruppamento({e.FindField("TIPO"), e.FindField("CONTOSOTTOCONTO")});
  // The group rows name the kind and the account: their columns are hidden.
  for (const char* campo : {"TIPO", "CONTOSOTTOCONTO"}) Griglia->setColonnaVisibile(e.FindField(campo), false);
  Griglia->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Griglia->vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Modifica partitario"), this, &TFSpesometro2017::Modificapartitario1Click);
    menu.addAction(QStringLiteral("Scegli conto...  (F12)"), this, &TFSpesometro2017::ScegliConto);
    // The point arrives in the coordinates of the viewport, not of the whole view with its header,
    // so the viewport has to convert it.
    menu.exec(Griglia->vista()->viewport()->mapToGlobal(p));
  });
  // The action belongs to the window, so F12 works without the menu, whose entry merely mentions
  // the key.
  auto* f12 = new QAction(this);
  f12->setShortcut(Qt::Key_F12);
  connect(f12, &QAction::triggered, this, &TFSpesometro2017::ScegliConto);
  addAction(f12);

  auto pulsante = [this](const QString& t, const char* nome) {
    auto* b = new QPushButton(t, this);
    b->setObjectName(QString::fromLatin1(nome));
    // Push buttons in a dialog are otherwise automatic defaults, and Enter pressed in the grid
    // could click one of them.
    b->setAutoDefault(false);
    return b;
  };
  BtnImporta = pulsante(QStringLiteral("Importa dalla contabilità"), "BtnImporta");
  BtnCancella = pulsante(QStringLiteral("Cancella riga registrazione"), "BtnCancella");
  // No insert button is made in this window, so the pointer must be tested before use.
  BtnInserisci = nullptr;
  BtnEspandi = pulsante(QStringLiteral("Espandi"), "cxButton3");
  BtnCollassa = pulsante(QStringLiteral("Collassa"), "cxButton4");
  BtnSalva = pulsante(QStringLiteral("Salva"), "cxButton1");
  BtnApri = pulsante(QStringLiteral("Apri"), "cxButton2");
  BtnXML = pulsante(QStringLiteral("XML"), "BitBtn1");
  BtnCancel = pulsante(QStringLiteral("Cancel"), "BitBtn2");
  auto* testa = new QHBoxLayout;
  testa->addWidget(new QLabel(QStringLiteral("  Elenco FATTURE"), this));
  testa->addStretch();
  testa->addWidget(BtnImporta);
  testa->addWidget(BtnCancella);
  auto* piede = new QHBoxLayout;
  for (QPushButton* b : {BtnEspandi, BtnCollassa, BtnSalva, BtnApri}) piede->addWidget(b);
  piede->addStretch();
  piede->addWidget(BtnXML);
  piede->addWidget(BtnCancel);
  auto* l = new QVBoxLayout(this);
  l->addLayout(testa);
  l->addWidget(Griglia, 1);
  l->addLayout(piede);
  connect(BtnImporta, &QPushButton::clicked, this, &TFSpesometro2017::Importa);
  connect(BtnCancella, &QPushButton::clicked, this, &TFSpesometro2017::CancellaRiga);
  connect(BtnEspandi, &QPushButton::clicked, Griglia, &GrigliaOrv::espandiTutto);
  connect(BtnCollassa, &QPushButton::clicked, Griglia, &GrigliaOrv::comprimiTutto);
  connect(BtnSalva, &QPushButton::clicked, this, &TFSpesometro2017::cxButton1Click);
  connect(BtnApri, &QPushButton::clicked, this, &TFSpesometro2017::cxButton2Click);
  connect(BtnXML, &QPushButton::clicked, this, &TFSpesometro2017::BitBtn1Click);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(1100, 600);
}

// The members that own the list and its model are destroyed before the base class deletes the
// grid. Detaching the grid first keeps it from reaching a model that no longer exists.
TFSpesometro2017::~TFSpesometro2017() { Griglia->setModel(nullptr); }

void TFSpesometro2017::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The event comes back each time the window is shown again. The flag is raised before the
  // loading starts, so a second event during it does not load twice, and a failed load is not
  // repeated.
  if (aperta_) return;
  aperta_ = true;
  try {
    const Attesa attesa;
    QString avviso;
    dati_->Apri(&avviso);
    // A notice does not mean failure: the list has been opened and the user is only told something
    // about it.
    if (!avviso.isEmpty()) informa(avviso, TMAvviso);
  } catch (const RifiutoStampa& r) {
    informa(r.testo(), TMErrore);
  } catch (const ErroreDatabase& r) {
    informa(r.testo(), TMErrore);
  }
  // Also runs after an error, so the window stays open on whatever the list contains and the user
  // can import or open a saved one.
  mostra();
}

void TFSpesometro2017::mostra() {
  // Expanding comes before measuring, because the tree does not count collapsed rows when it fits
  // a column to its contents.
  Griglia->espandiTutto();
  for (int c = 0; c < Griglia->numeroColonne(); ++c) Griglia->vista()->resizeColumnToContents(c);
}

int TFSpesometro2017::RigaCorrente() const {
  // The grid groups its rows, so its own row numbers are not the list's. The index is mapped back
  // to the source, and -1 says that no record stands behind the current position.
  const QModelIndex s = Griglia->indiceSorgente(Griglia->vista()->currentIndex());
  return s.isValid() ? s.row() : -1;
}

// Builds the list anew from the accounts. A refusal or a database error is shown, and the grid is
// laid out again in either case.
void TFSpesometro2017::Importa() {
  try {
    const Attesa attesa;
    dati_->ElaboraNuovoElenco();
  } catch (const RifiutoStampa& r) {
    informa(r.testo(), TMErrore);
  } catch (const ErroreDatabase& r) {
    informa(r.testo(), TMErrore);
  }
  mostra();
}

void TFSpesometro2017::CancellaRiga() {
  const int riga = RigaCorrente();
  // The list must be moved to the record first, since Delete acts on the current one. Only the row
  // of this list is deleted here.
  if (riga < 0 || !dati_->Elenco().MoveTo(riga)) return;
  dati_->Elenco().Delete();
  mostra();
}

// Opens the chart of accounts, with the row's present code as the search text, and puts the chosen
// code in the row. Cancelling, or accepting without a code, changes nothing.
void TFSpesometro2017::ScegliConto() {
  const int riga = RigaCorrente();
  MemTable& e = dati_->Elenco();
  if (riga < 0 || !e.MoveTo(riga)) return;
  TFPDC scelta(dm_, {}, this);
  scelta.Modal = true;
  scelta.Ricerca = e.Value("CONTOSOTTOCONTO").toString();
  if (scelta.exec() != QDialog::Accepted || scelta.CSP.isEmpty()) return;
  // A failure while storing the picked code is ignored.
  if (e.State() == StatoDataSet::Consultazione && e.Edit()) {
    e.SetValue("CONTOSOTTOCONTO", scelta.CSP);
    // A refused Post is cancelled so that the row does not stay in edit mode.
    if (!e.Post()) e.Cancel();
  } else {
    // Reached when the row is already being edited, or when Edit refuses. The value is set without
    // a Post, which is left to whoever began the edit.
    e.SetValue("CONTOSOTTOCONTO", scelta.CSP);
  }
}

void TFSpesometro2017::Modificapartitario1Click() {
  const int riga = RigaCorrente();
  MemTable& e = dati_->Elenco();
  if (riga < 0 || !e.MoveTo(riga)) return;
  const auto conto = dati_->LocPDC().constFind(e.Value("CONTOSOTTOCONTO").toString().trimmed());
  // A code that is not in the loaded chart has no detail to open, and the command ends without a
  // message.
  if (conto == dati_->LocPDC().cend()) return;
  TADettPartitario d(dm_, this);
  d.Conto = conto->value("CONTO").toString().trimmed();
  d.SottoConto = conto->value("SOTTOCONTO").toString().trimmed();
  d.Partitario = conto->value("PARTITARIO").toString().trimmed();
  d.CEPP = conto->value("CEPP").toString().trimmed();
  if (d.exec() != QDialog::Accepted) return;
  // The chart is reloaded before the refresh, so that the list is redrawn against the details just
  // changed.
  dati_->CaricaPDC();
  e.Refresh();
}

void TFSpesometro2017::cxButton1Click() {
  QString errore;
  if (dati_->Salva(&errore))
    informa("Elenco salvato nel file " + dati_->GetNameFile() + ".");
  else
    informa(errore, TMErrore);
}

void TFSpesometro2017::cxButton2Click() {
  QString errore;
  // A false result with an empty `errore` calls for no message, and the grid is left as it was.
  if (dati_->CaricaSalvato(&errore))
    mostra();
  else if (!errore.isEmpty())
    informa(errore, TMErrore);
}

void TFSpesometro2017::BitBtn1Click() {
  ElencoDatiFattura::Esito e;
  {
    const Attesa attesa;
    // Notices raised during the writing are shown at once through the callback, while the final
    // error or the list of files waits until the block, and `Attesa` with it, has ended.
    e = dati_->ScriviXML(Util::GetCartellaSpeciale(5), [](const QString& m) { informa(m, TMAvviso); });
  }
  if (!e.errore.isEmpty()) {
    informa(e.errore, TMErrore);
    return;
  }
  QStringList scritti;
  // Either name can be empty when its file was not produced, so only real files are listed. The
  // window stays open afterwards.
  for (const QString& f : {e.fileE, e.fileR})
    if (!f.isEmpty()) scritti << f;
  informa(scritti.isEmpty() ? QStringLiteral("Nessun file scritto.") : "File scritti:\n" + scritti.join('\n'));
}

// ---- Main menu ----

namespace {

// Stops at the first of the three accounts that is missing or blank, so the user sees one message
// however many are lacking.
bool contiConfigurati(TDM& dm) {
  for (const char* conto : {"Erario_IVA", "Iva_Vendite", "Iva_Acquisti"})
    if (dm.ReadStringIniFile("Conti", conto, QString()).trimmed().isEmpty()) {
      informa(QStringLiteral("Eseguire la configurazione conti prima."));
      return false;
    }
  return true;
}

void liquidazioneTrimestrale(TFLudrafin& f) {
  TDM& dm = f.DM();
  if (!contiConfigurati(dm)) return;
  // The period must be copied before the interval window is built, because that window receives
  // only the data module.
  dm.Periodo = f.Periodo();
  TFIntLiqPerIVA intervallo(dm, &f);
  if (intervallo.exec() != QDialog::Accepted) return;
  const QString testo = intervallo.ComboBox1->currentText();
  if (testo.trimmed().isEmpty()) {
    informa(QStringLiteral("Scegliere l'intervallo prima."));
    return;
  }
  // The model lives in this function and the window keeps a reference to it, so it must be
  // declared before the window and outlast it.
  LiquidazioneTrimestrale l;
  try {
    const Attesa attesa;
    // A typed text that is not in the list gives -1 and is passed on as position 0, together with
    // the text itself.
    const int posizione = std::max(0, intervallo.ComboBox1->findText(testo));
    l.Prepara(dm, dm.Periodo, testo, posizione, intervallo.Mensile->isChecked(), intervallo.Credito);
  } catch (const RifiutoStampa& e) {
    // A refusal already shown to the user is not shown a second time; either way no window opens.
    if (!e.detto()) informa(e.testo(), TMErrore);
    return;
  } catch (const ErroreDatabase& e) {
    informa(e.testo(), TMErrore);
    return;
  }
  TFLiquidazionePeriodicaTrimestrale finestra(dm, l, &f);
  finestra.exec();
}

void datiFattura(TFLudrafin& f, Comunicazione c) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  TFIntSpesometro2017 intervallo(c, dm.Periodo.EAnno, QDate::currentDate(), &f);
  if (intervallo.exec() != QDialog::Accepted) return;
  const int n = IntervalloDaTesto(intervallo.ComboBox1->currentText());
  // The interval box accepts free text, so the number is tried against the year before the window
  // opens. Text that yields no period ends here with a message.
  if (!PeriodoDi(c, Periodo::Anno(dm.Periodo), n)) {
    informa(QStringLiteral("Tipo intervallo non valido."), TMErrore);
    return;
  }
  TFSpesometro2017 finestra(dm, c, dm.Periodo, n, &f);
  finestra.exec();
}

// The three checks differ only in the title and in the function that writes the text; period and
// preview are prepared the same way for each.
void controllo(TFLudrafin& f, const QString& titolo, void (*stampa)(TDM&, StampaTesto&)) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  MostraInAnteprima(ApriAnteprima(dm, f.cartellaImpostazioni(), &f), titolo, [&](StampaTesto& s) {
    stampa(dm, s);
    return true;
  });
}

}  // namespace

// The actions keep a reference to the main window, so they must not outlive it. The lambda for the
// year is tied to the same window and is disconnected when it is destroyed.
void RegistraComunicazioni(TFLudrafin& f) {
  f.RegistraAzione("actLiquidazionePeriodicaTrimestrale", [&f] { liquidazioneTrimestrale(f); });
  f.RegistraAzione("actSpesometro2017", [&f] { datiFattura(f, Comunicazione::Spesometro); });
  f.RegistraAzione("actEsterometro2018", [&f] { datiFattura(f, Comunicazione::Esterometro); });
  f.RegistraAzione("actControlloConguitaIVA", [&f] {
    controllo(f, QStringLiteral("Stampa CONTROLLO CONGUITA' LIBRI IVA"), ControlloCongruitaIVA);
  });
  f.RegistraAzione("actControlloRegistrazioniDoppie", [&f] {
    controllo(f, QStringLiteral("Stampa CONTROLLO REGISTRAZIONI IVA DOPPIE"), ControlloRegistrazioniDoppie);
  });
  f.RegistraAzione("actControlloRegistrazioniNonChiuse", [&f] {
    controllo(f, QStringLiteral("Stampa CONTROLLO REGISTRAZIONI IVA NON CHIUSE"), ControlloRegistrazioniNonChiuse);
  });
  // The communications exist from a year on, compared as text as the year field holds it.
  const auto abilita = [&f] {
    const QString anno = f.EAnno->cleanText();
    // The threshold year itself is excluded: "2017" is the first to enable the first two actions
    // and "2019" the first for the third. Comparing as text works while years have four digits. An
    // action that does not exist is skipped.
    for (const auto& [nome, soglia] : {std::pair{"actLiquidazionePeriodicaTrimestrale", "2016"},
                                      std::pair{"actSpesometro2017", "2016"}, std::pair{"actEsterometro2018", "2018"}})
      if (QAction* a = f.azione(QString::fromLatin1(nome))) a->setEnabled(anno > QString::fromLatin1(soglia));
  };
  QObject::connect(f.EAnno, &QSpinBox::valueChanged, &f, abilita);
  // The signal fires only on a change, so the year already in the field needs this first call.
  abilita();
}

}  // namespace orv::contabilita
