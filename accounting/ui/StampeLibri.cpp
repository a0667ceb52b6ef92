/*
 * Provides the dialogs and menu handlers for the VAT books, the journal, the account cards and the
 * clearing of final-print marks. A print handler copies the window's period into the shared TDM,
 * gets a preview from ApriAnteprima, and passes it with a job to MostraInAnteprima. That function
 * runs the job, then either shows the preview or deletes it and tells why. Final prints also write
 * their marks inside the job, so a failure to record them discards the preview.
 */
#include "accounting/ui/StampeLibri.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "accounting/books/accounts/SchedeConto.h"
#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/vat/Giornale.h"
#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/books/vat/RegistriIva.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Totali.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TWAnte.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv::contabilita {

namespace {

// Every message of this file goes through here, with a single OK button; errors pass TMErrore.
void informa(const QString& t, int tipo = TMInformazione) {
  InterazioneAttiva().Messaggio(t, tipo, QStringLiteral("OK"));
}

// The number before the bracket matters: handlers get the interval back from the combo's text
// through NumeroIntervallo.
const QStringList& trimestri() {
  static const QStringList t{"01) I trimestre", "02) II trimestre", "03) III trimestre", "04) IV trimestre"};
  return t;
}

QStringList mesi() {
  QStringList m;
  // Month names are read at indexes 1 to 12, and the number is padded to two digits, so the
  // entries start with "01) " up to "12) ", like the quarters.
  for (int i = 1; i <= 12; ++i) m << QStringLiteral("%1) %2").arg(i, 2, 10, QChar('0')).arg(Periodo::NomiMesi()[i]);
  return m;
}

// "," and "." both type the decimal separator of the Italian format.
bool separatoreDecimale(QObject* o, QEvent* e, QLineEdit* campo) {
  if (o != campo || e->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  if (k->text() != QLatin1String(".")) return false;
  // The typed point is swallowed by returning true, and a comma goes in at the cursor, replacing
  // any selection. A typed comma needs no help and passes through.
  campo->insert(QStringLiteral(","));
  return true;
}

QLineEdit* campoCredito(QWidget* padre) {
  auto* c = new QLineEdit(formatoNumero(0, 2), padre);
  c->setObjectName("RxCredito");
  c->setAlignment(Qt::AlignRight);
  return c;
}

// The radio group " Tipo intervallo IVA ", the combo in " Intervallo " and the credit row.
struct Controlli {
  QRadioButton *trimestrale, *mensile;
  QComboBox* combo;
  QLineEdit* credito;
  QPushButton *proponi, *ok, *annulla;
};

// Builds what the two interval dialogs share. `liquidazione` may be null, and its row is then left
// out. Cancel is connected here, while OK is left to each dialog because each does different work
// on it.
Controlli costruisci(QDialog* d, QCheckBox* liquidazione) {
  Controlli c;
  d->setWindowTitle(QStringLiteral("Scelta intervallo"));
  d->setWindowFlag(Qt::Tool);
  auto* tipo = new QGroupBox(QStringLiteral(" Tipo intervallo IVA "), d);
  c.trimestrale = new QRadioButton(QStringLiteral("Trimestrale"), tipo);
  c.mensile = new QRadioButton(QStringLiteral("Mensile"), tipo);
  c.trimestrale->setChecked(true);
  auto* lt = new QHBoxLayout(tipo);
  lt->addWidget(c.trimestrale);
  lt->addWidget(c.mensile);
  auto* intervallo = new QGroupBox(QStringLiteral(" Intervallo "), d);
  c.combo = new QComboBox(intervallo);
  c.combo->setObjectName("ComboBox1");
  // An editable combo accepts free text, so callers must be ready for NumeroIntervallo to return
  // no value.
  c.combo->setEditable(true);
  c.combo->addItems(trimestri());
  c.combo->setEditText(QStringLiteral("01) I trimestre"));
  (new QVBoxLayout(intervallo))->addWidget(c.combo);
  c.credito = campoCredito(d);
  c.proponi = new QPushButton(QStringLiteral("..."), d);
  c.proponi->setObjectName("RxSpeedButton1");
  c.proponi->setToolTip(QStringLiteral("Proponi il credito"));
  auto* riga = new QHBoxLayout;
  riga->addWidget(new QLabel(QStringLiteral("Credito IVA precedente"), d));
  riga->addWidget(c.credito, 1);
  riga->addWidget(c.proponi);
  auto* pulsanti = new QDialogButtonBox(d);
  c.ok = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  c.ok->setDefault(true);
  c.annulla = pulsanti->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  auto* l = new QVBoxLayout(d);
  l->addWidget(tipo);
  l->addWidget(intervallo);
  if (liquidazione) l->addWidget(liquidazione);
  l->addLayout(riga);
  l->addWidget(pulsanti);
  QObject::connect(c.annulla, &QPushButton::clicked, d, &QDialog::reject);
  return c;
}

// Empty when the text cannot be read as a number; both OK handlers then take the credit as 0.
std::optional<double> credito(const QLineEdit* c) { return leggiNumeroRegionale(c->text()); }

// A proposed value overwrites the field. Without one, the field stays as it is and the reason, if
// given, is shown.
void proponi(TDM& dm, QComboBox* combo, QLineEdit* campo, bool trimestrale, bool taci) {
  QString motivo;
  const std::optional<double> v = PropostaCredito(dm, dm.Periodo, combo->currentText(), trimestrale, taci, &motivo);
  if (v)
    campo->setText(formatoNumero(*v, 2));
  else if (!motivo.isEmpty())
    informa(motivo);
}

}  // namespace

// Returns null, with the preview already deleted, when the print settings are cancelled. Otherwise
// the caller must pass the preview on or delete it. A negative `p5` leaves the preview's own
// StampaP5 unchanged, and `saldi` decides whether the P8 option is visible.
TWAnte* ApriAnteprima(TDM& dm, const QString& cartellaImpostazioni, QWidget* padre, int p5, bool saldi) {
  auto* anteprima = new TWAnte(cartellaImpostazioni, dm.cartellaProgramma(), padre);
  anteprima->Stampa().Intestazione = IntestazioneDitta::Leggi(dm);
  if (p5 >= 0) anteprima->Stampa().StampaP5 = p5;
  // The company heading and StampaP5 are set before this dialog is built on the preview, so they
  // are in place when the user confirms.
  TFImpStampa impostazioni(dm, anteprima, padre);
  impostazioni.P8->setVisible(saldi);
  if (impostazioni.exec() != QDialog::Accepted) {
    delete anteprima;
    return nullptr;
  }
  return anteprima;
}

// A missing entry reads as "0", and text that is not a whole number also gives 0, so callers get a
// usable number in both cases.
int PaginaBollato(const TDM& dm, const QString& chiave) {
  bool ok = false;
  const int p = dm.ReadStringIniFile("Stampe", chiave, "0").trimmed().toInt(&ok);
  return ok ? p : 0;
}

void MostraRifiuto(const RifiutoStampa& e) {
  // A refusal whose detto() is true gets no message here.
  if (!e.detto()) informa(e.testo(), TMErrore);
}

// With `master` it prepares a detail and a heading table; without it, a single open-items table
// and a null second pointer. The structure is set before the preview receives the tables.
TabelleSchede TabelleDi(TWAnte& anteprima, bool master) {
  auto* stampa = new MemTable(&anteprima);
  auto* testa = master ? new MemTable(&anteprima) : nullptr;
  if (master)
    InitStampa(*stampa, *testa);
  else
    InitStampaPartiteAperte(*stampa);
  anteprima.ImpostaTabelle(stampa, testa);
  return {stampa, testa};
}

// ---- TFIntIVA ----

TFIntIVA::TFIntIVA(TDM& dm, QString cartellaImpostazioni, QWidget* parent)
    : QDialog(parent), dm_(dm), cartellaImpostazioni_(std::move(cartellaImpostazioni)) {
  setObjectName("FIntIVA");
  Liquidazione = new QCheckBox(QStringLiteral("Liquidazione IVA"), this);
  const Controlli c = costruisci(this, Liquidazione);
  Trimestrale = c.trimestrale;
  Mensile = c.mensile;
  ComboBox1 = c.combo;
  RxCredito = c.credito;
  RxSpeedButton1 = c.proponi;
  OK = c.ok;
  Annulla = c.annulla;
  // The credit starts disabled and follows the Liquidazione box. OKClick relies on this state: a
  // disabled field counts as 0 even if it still shows a number.
  RxCredito->setEnabled(false);
  RxSpeedButton1->setEnabled(false);
  RxCredito->installEventFilter(this);
  // One connection covers both radio buttons: they exclude each other, so picking either one
  // toggles Trimestrale. It is made after costruisci has checked that button, so the list is not
  // refilled during construction.
  connect(Trimestrale, &QRadioButton::toggled, this, [this](bool on) { riempi(on); });
  connect(Liquidazione, &QCheckBox::toggled, this, [this](bool on) {
    RxCredito->setEnabled(on);
    RxSpeedButton1->setEnabled(on);
  });
  connect(RxSpeedButton1, &QPushButton::clicked, this, &TFIntIVA::RxSpeedButton1Click);
  connect(OK, &QPushButton::clicked, this, &TFIntIVA::OKClick);
}

bool TFIntIVA::mensile() const { return Mensile->isChecked(); }

void TFIntIVA::riempi(bool trimestri_) {
  // The text shown stays until the user picks an item.
  const QString testo = ComboBox1->currentText();
  // clear() empties the edit text and adding items to an empty combo selects the first one, which
  // is why the text is saved before and put back after.
  ComboBox1->clear();
  ComboBox1->addItems(trimestri_ ? trimestri() : mesi());
  ComboBox1->setEditText(testo);
}

bool TFIntIVA::eventFilter(QObject* o, QEvent* e) {
  return separatoreDecimale(o, e, RxCredito) || QDialog::eventFilter(o, e);
}

void TFIntIVA::RxSpeedButton1Click() { proponi(dm_, ComboBox1, RxCredito, !mensile(), false); }

void TFIntIVA::OKClick() {
  Credito = RxCredito->isEnabled() ? credito(RxCredito).value_or(0) : 0;
  // The preview is opened while this dialog is still up, and cancelling its settings rejects the
  // dialog too. An accepted dialog therefore has a non-null WAnte, which the callers take over. A
  // last page of 12 passes 11; 0 stays 0 instead of becoming -1, which would mean no setting.
  WAnte = ApriAnteprima(dm_, cartellaImpostazioni_, parentWidget(), std::max(0, UltimaPaginaBollato - 1));
  if (WAnte)
    accept();
  else
    reject();
}

// ---- TFIntLiqPerIVA ----

TFIntLiqPerIVA::TFIntLiqPerIVA(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FIntLiqPerIVA");
  const Controlli c = costruisci(this, nullptr);
  Trimestrale = c.trimestrale;
  Mensile = c.mensile;
  ComboBox1 = c.combo;
  RxCredito = c.credito;
  RxSpeedButton1 = c.proponi;
  OK = c.ok;
  Annulla = c.annulla;
  RxCredito->installEventFilter(this);
  connect(RxSpeedButton1, &QPushButton::clicked, this, &TFIntLiqPerIVA::RxSpeedButton1Click);
  connect(OK, &QPushButton::clicked, this, [this] {
    Credito = credito(RxCredito).value_or(0);
    accept();
  });
}

bool TFIntLiqPerIVA::eventFilter(QObject* o, QEvent* e) {
  return separatoreDecimale(o, e, RxCredito) || QDialog::eventFilter(o, e);
}

void TFIntLiqPerIVA::RxSpeedButton1Click() { proponi(dm_, ComboBox1, RxCredito, true, true); }

// ---- Clearing dialogs ----

TADeleteBollato::TADeleteBollato(TDM& dm, bool iva, QWidget* parent) : QDialog(parent), dm_(dm), iva_(iva) {
  setObjectName(iva ? "ADeleteBollatoIVA" : "ADeleteBollatoGiornale");
  setWindowTitle(iva ? QStringLiteral("Eliminazione bollato registri IVA")
                     : QStringLiteral("Eliminazione bollato GIORNALE"));
  setWindowFlag(Qt::Tool);
  DateEdit1 = new QLineEdit(this);
  DateEdit1->setObjectName("DateEdit1");
  DateEdit2 = new QLineEdit(this);
  DateEdit2->setObjectName("DateEdit2");
  RxSpinEdit1 = new QSpinBox(this);
  RxSpinEdit1->setObjectName("RxSpinEdit1");
  RxSpinEdit1->setRange(0, 999999);
  auto* f = new QFormLayout;
  auto etichetta = [this](const QString& t) {
    auto* l = new QLabel(t, this);
    QFont b = l->font();
    b.setBold(true);
    l->setFont(b);
    return l;
  };
  f->addRow(etichetta(QStringLiteral("Data inizio")), DateEdit1);
  f->addRow(etichetta(QStringLiteral("Data fine")), DateEdit2);
  f->addRow(etichetta(QStringLiteral("Dalla registrazione")), RxSpinEdit1);
  if (iva) {
    cxCheckBox1 = new QCheckBox(QStringLiteral("Cancellazione dei protocolli"), this);
    QFont b = cxCheckBox1->font();
    b.setBold(true);
    cxCheckBox1->setFont(b);
    f->addRow(cxCheckBox1);
  }
  auto* pulsanti = new QDialogButtonBox(this);
  OK = pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  OK->setDefault(true);
  Annulla = pulsanti->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  auto* l = new QVBoxLayout(this);
  l->addLayout(f);
  l->addWidget(pulsanti);
  connect(OK, &QPushButton::clicked, this, &TADeleteBollato::OKClick);
  connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TADeleteBollato::OKClick() {
  // Cleared first, so a value is present only after a deletion that succeeded. cancellaBollato
  // uses it to decide on the refresh.
  Cancellate.reset();
  if (InterazioneAttiva().Messaggio(QStringLiteral("La procedura di cancellazione del bollato è irreversibile.\r"
                                                   "Sei sicuro di voler continuare?"),
                                    TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante) {
    // Answering no closes the dialog, whereas a bad date or a database error leaves it open for
    // correction.
    reject();
    return;
  }
  const std::optional<QDate> da = leggiData(DateEdit1->text().trimmed());
  const std::optional<QDate> a = leggiData(DateEdit2->text().trimmed());
  if (!da || !a) {
    // If both dates are unreadable, only the first is named.
    informa("Data non valida: " + (!da ? DateEdit1->text() : DateEdit2->text()), TMErrore);
    return;
  }
  try {
    // cxCheckBox1 is read only in the VAT branch, the one case where it exists.
    Cancellate = iva_ ? CancellaBollatoIva(dm_, *da, *a, RxSpinEdit1->value(), cxCheckBox1->isChecked())
                      : CancellaBollatoGiornale(dm_, *da, *a, RxSpinEdit1->value());
  } catch (const ErroreDatabase& e) {
    informa(e.testo(), TMErrore);
    return;
  }
  informa(QStringLiteral("Righe aggiornate: %1").arg(*Cancellate));
  accept();
}

// ---- Main menu handlers ----

namespace {

// A final print's marks; false with the reason told.
bool bolla(TDM& dm, const Bollatura& b) {
  QString errore;
  if (b.Scrivi(dm, &errore)) return true;
  informa("La stampa bollata non è stata registrata: " + errore, TMErrore);
  return false;
}

// Prints VAT book `id`, as a plain preview or, with `bollato`, as a final print. The last page is
// kept per book, so book 3 uses the key "Pagina_LibroIVA_3".
void libroIva(TFLudrafin& f, int id, bool bollato) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  TFIntIVA finestra(dm, f.cartellaImpostazioni(), &f);
  finestra.UltimaPaginaBollato = PaginaBollato(dm, "Pagina_LibroIVA_" + QString::number(id));
  if (finestra.exec() != QDialog::Accepted) return;
  TWAnte* anteprima = finestra.WAnte;
  const std::optional<int> n = NumeroIntervallo(finestra.ComboBox1->currentText());
  if (!n) {
    // The preview already exists at this point, so leaving early has to delete it.
    delete anteprima;
    informa(QStringLiteral("Tipo intervallo non valido."), TMErrore);
    return;
  }
  RichiestaLibroIva r;
  r.libro = id;
  r.TipoInt = finestra.mensile() ? QStringLiteral("M") : QStringLiteral("T");
  r.Intervallo = *n;
  r.Liquidazione = finestra.Liquidazione->isChecked();
  r.Effettiva = bollato;
  r.Credito = finestra.Credito;
  MostraInAnteprima(anteprima, QStringLiteral("Libro IVA"), [&](StampaTesto& s) {
    const EsitoLibroIva e = CreaLibroIVA(dm, s, r);
    // The marks are written only for a final print that was really produced. If either step fails,
    // the job returns false and the preview is deleted unshown.
    return e.prodotto && (!bollato || bolla(dm, e.bollatura));
  });
  if (bollato) f.actAggiornaPD();
}

// A cancelled settings dialog gives a null preview, which MostraInAnteprima ignores, so the
// journal engine does not run. As in libroIva, the stored last page less one, but not below 0, is
// passed on.
void giornale(TFLudrafin& f, bool anteprimaSola) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  const int p = PaginaBollato(dm, QStringLiteral("Pagina_Giornale"));
  MostraInAnteprima(ApriAnteprima(dm, f.cartellaImpostazioni(), &f, std::max(0, p - 1)), QStringLiteral("Giornale"),
              [&](StampaTesto& s) {
                const EsitoGiornale e = StampaGiornale(dm, s, anteprimaSola);
                return e.prodotto && (anteprimaSola || bolla(dm, e.bollatura));
              });
  if (!anteprimaSola) f.actAggiornaPD();
}

void cancellaBollato(TFLudrafin& f, bool iva) {
  if (!Consenso()) return;
  TDM& dm = f.DM();
  std::unique_ptr<TADeleteBollato> w;
  if (iva)
    w = std::make_unique<TADeleteBollatoIVA>(dm, &f);
  else
    w = std::make_unique<TADeleteBollatoGiornale>(dm, &f);
  // The range is proposed from the window's own month limits, and the user can edit both dates
  // before confirming.
  w->DateEdit1->setText(formatoData(f.CalcolaInizioMese(0).value_or(QDate())));
  w->DateEdit2->setText(formatoData(f.CalcolaFineMese(0).value_or(QDate())));
  w->exec();
  // This tests that a count is present, not its value, so a deletion that touched 0 rows still
  // refreshes.
  if (w->Cancellate) f.actAggiornaPD();
}

// Prints the cards of all accounts that ContiConSottoconto returns. `movimentati` is passed to the
// series and also turns on the progress bar.
void mastri(TFLudrafin& f, bool movimentati) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  TWAnte* anteprima = ApriAnteprima(dm, f.cartellaImpostazioni(), &f, -1, true);
  if (!anteprima) return;
  const TabelleSchede t = TabelleDi(*anteprima);
  MostraInAnteprima(anteprima, QStringLiteral("Stampa MASTRI"), [&](StampaTesto& s) {
    const QDate da = f.CalcolaInizioMese(0).value_or(QDate()), a = f.CalcolaFineMese(0).value_or(QDate());
    s.NuovaStampa();
    s.StampaIntestazioni();
    const QList<ContoScheda> conti = ContiConSottoconto(dm);
    std::unique_ptr<Avanzamento> barra;
    if (movimentati) {
      barra = InterazioneAttiva().ApriAvanzamento(
          {QStringLiteral("Elaborazione piano dei conti"), static_cast<int>(conti.size())});
      // ApriAvanzamento may give no bar, and without `movimentati` none is opened, so Serie can
      // receive a null pointer.
      if (barra) barra->ImpostaTesto(QStringLiteral("Stampa conti movimentati"));
    }
    SchedeConto(dm, s, t.stampa, t.master).Serie(conti, da, a, s.StampaP8, movimentati, {}, barra.get());
    s.ChiudiPaginaVuoto();
    return true;
  });
}

void partitaRegistrazione(TFLudrafin& f) {
  TDM& dm = f.DM();
  dm.Periodo = f.Periodo();
  const int riga = f.rigaCorrente();
  // The account is read from the grid before the settings dialog opens, so the print concerns the
  // row that was current when the action started.
  const ContoScheda c{f.testoCella(riga, "CONTO").trimmed(), f.testoCella(riga, "SOTTOCONTO").trimmed(),
                      f.testoCella(riga, "PARTITARIO").trimmed(), f.testoCella(riga, "LOOKCONTO").trimmed()};
  TWAnte* anteprima = ApriAnteprima(dm, f.cartellaImpostazioni(), &f, -1, true);
  if (!anteprima) return;
  const TabelleSchede t = TabelleDi(*anteprima);
  anteprima->Stampa().Template = QString::fromLatin1(kTemplateMastrino);
  anteprima->Stampa().IfMaster = true;
  anteprima->Stampa().MasterField = QStringLiteral("ID");
  const QString titolo = !c.partitario.isEmpty()   ? QStringLiteral("Stampa PARTITARIO")
                         : !c.sottoconto.isEmpty() ? QStringLiteral("Stampa SOTTOCONTO")
                                                   : QStringLiteral("Anteprima di stampa");
  MostraInAnteprima(anteprima, titolo, [&](StampaTesto& s) {
    const QDate da = f.CalcolaInizioMese(0).value_or(QDate()), a = f.CalcolaFineMese(0).value_or(QDate());
    s.NuovaStampa();
    SchedeConto schede(dm, s, t.stampa, t.master);
    double dare = 0, avere = 0;
    // The most specific code decides: a partitario wins over a sottoconto, in the same order as
    // the title above. With both empty, no card is printed.
    if (!c.partitario.isEmpty())
      schede.StampaPartitario(c, da, a, dare, avere, s.StampaP8);
    else if (!c.sottoconto.isEmpty())
      schede.StampaSottoConto(c, da, a, dare, avere, s.StampaP8);
    s.ChiudiPaginaVuoto();
    return true;
  });
}

}  // namespace

// Takes charge of the preview: on true it is filled and still alive, on false it has been deleted
// or was null, and the caller must not touch it again. A job that returns false gets no message
// here, so it has to give its own, as bolla does.
bool CompilaAnteprima(TWAnte* anteprima, const std::function<bool(StampaTesto&)>& lavoro) {
  if (!anteprima) return false;
  try {
    // Declared inside the try block, so the Attesa has ended before a handler shows its message.
    const Attesa attesa;
    if (lavoro(anteprima->Stampa())) return true;
    delete anteprima;
  } catch (const RifiutoStampa& e) {
    delete anteprima;
    MostraRifiuto(e);
  } catch (const ErroreDatabase& e) {
    delete anteprima;
    informa(e.testo(), TMErrore);
  }
  return false;
}

// The job has finished by the time this returns and is not kept, so callers may capture their
// locals by reference.
void MostraInAnteprima(TWAnte* anteprima, const QString& titolo, const std::function<bool(StampaTesto&)>& lavoro) {
  if (!CompilaAnteprima(anteprima, lavoro)) return;
  anteprima->setWindowTitle(titolo);
  anteprima->Mostra();
}

// The handlers hold references to `f` and to its TDM, so both must outlive the registered actions.
void RegistraStampeLibri(TFLudrafin& f) {
  TDM& dm = f.DM();
  f.RegistraStampaLibroIva([&f](int id, bool bollato) { libroIva(f, id, bollato); });
  f.RegistraAzione("actResocontoAnnuale", [&f, &dm] {
    dm.Periodo = f.Periodo();
    MostraInAnteprima(ApriAnteprima(dm, f.cartellaImpostazioni(), &f), QStringLiteral("DENUNCIA ANNUALE IVA"),
                [&](StampaTesto& s) {
                  ResocontoIVAAnnuale(dm, s);
                  return true;
                });
  });
  f.RegistraAzione("actLiquidazionePeriodicaIVA", [&f, &dm] {
    // The run needs all three VAT accounts configured; the first blank one stops it before any
    // dialog opens.
    for (const char* conto : {"Erario_IVA", "Iva_Vendite", "Iva_Acquisti"})
      if (dm.ReadStringIniFile("Conti", conto, QString()).trimmed().isEmpty()) {
        informa(QStringLiteral("Eseguire la configurazione conti prima."));
        return;
      }
    dm.Periodo = f.Periodo();
    TFIntIVA finestra(dm, f.cartellaImpostazioni(), &f);
    if (finestra.exec() != QDialog::Accepted) return;
    delete finestra.WAnte;  // this entry prints nothing
    if (finestra.ComboBox1->currentText().trimmed().isEmpty()) {
      informa(QStringLiteral("Scegliere l'intervallo prima."));
      return;
    }
    const std::optional<int> n = NumeroIntervallo(finestra.ComboBox1->currentText());
    const int anno = Periodo::Anno(dm.Periodo);
    QDate fine;
    try {
      // Thrown inside the try so that an unreadable interval is reported by the same handler as
      // the engine's refusals. It also guards the *n that follows.
      if (!n) throw RifiutoStampa(QStringLiteral("Tipo intervallo non valido."));
      fine = PeriodoIntervallo(anno, finestra.mensile() ? "M" : "T", *n).second;
      const Attesa attesa;
      // Totals run from 1 January of the period's year to the end of the chosen interval, not just
      // over the interval itself.
      dm._Totalizza(0, QDate(anno, 1, 1), fine);
    } catch (const RifiutoStampa& e) {
      MostraRifiuto(e);
      return;
    } catch (const ErroreDatabase& e) {
      informa(e.testo(), TMErrore);
      return;
    }
    informa("Totali dei conti ricalcolati fino al " + formatoData(fine) + ".");
  });
  f.RegistraAzione("actGiornaleAnteprima", [&f] { giornale(f, true); });
  f.RegistraAzione("actGiornaleEffettiva", [&f] { giornale(f, false); });
  f.RegistraAzione("actEliminazioneBollatoIVA", [&f] { cancellaBollato(f, true); });
  f.RegistraAzione("actEliminazioneBollatoGIORNALE", [&f] { cancellaBollato(f, false); });
  f.RegistraAzione("actMastri", [&f] { mastri(f, false); });
  f.RegistraAzione("actMastriMovimentati", [&f] { mastri(f, true); });
  f.RegistraAzione("actPartitaContoRegistrazioneSelezionata", [&f] { partitaRegistrazione(f); });
  // The navigator's journal preview.
  if (auto* barra = f.findChild<QToolBar*>(QStringLiteral("Navigatore"))) {
    QAction* a = barra->addAction(QStringLiteral("Stampa giornale"));
    a->setObjectName("actImpostaStampaGiornale");
    QObject::connect(a, &QAction::triggered, &f, [&f] { giornale(f, true); });
  }
}

}  // namespace orv::contabilita
