/*
 * Edits the rows of one registration in the data module's cached set, whose state (browsing,
 * editing, inserting) decides what the window allows. The caller fills Testa before showing it;
 * showEvent then opens the existing rows or starts a first one. Grid, totals and boxes are
 * repainted from the set by mostra, and typed text goes back only through scriviEditor, followed
 * by the rules' check and Post in BSClick. Each way of closing ends in done, which can refuse.
 * Nothing is stored here beyond the cached set.
 */
#include "accounting/ui/TWSingolaReg.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <tuple>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounting/core/TDM.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"

namespace orv::contabilita {

namespace {

// Yields the number of the button pressed; callers compare it with PrimoPulsante, which is "Sì"
// because that label comes first.
int chiedi(const QString& t, int tipo = TMDomanda) {
  return InterazioneAttiva().Messaggio(t, tipo, QStringLiteral("Sì;No"));
}
void di(const QString& t, int tipo) { InterazioneAttiva().Messaggio(t, tipo, QStringLiteral("OK")); }

// Trimming lets comparisons such as == "S" hold for values padded with blanks.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QString testoData(const QVariant& v) { return v.toDate().isValid() ? v.toDate().toString("dd/MM/yyyy") : QString(); }

bool inModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

}  // namespace

TWSingolaReg::TWSingolaReg(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("WSingolaReg");
  setWindowTitle(QStringLiteral("Inserimento/Modifica registrazione"));
  BN = new QPushButton(QStringLiteral("&Nuova riga"), this);
  BM = new QPushButton(QStringLiteral("Modifica riga"), this);
  BC = new QPushButton(QStringLiteral("&Cancella riga"), this);
  BS = new QPushButton(QStringLiteral("Sa&lva reg."), this);
  BA = new QPushButton(QStringLiteral("&Annulla"), this);
  connect(BN, &QPushButton::clicked, this, &TWSingolaReg::BNClick);
  connect(BM, &QPushButton::clicked, this, &TWSingolaReg::BMClick);
  connect(BC, &QPushButton::clicked, this, &TWSingolaReg::BCClick);
  connect(BS, &QPushButton::clicked, this, &TWSingolaReg::BSClick);
  connect(BA, &QPushButton::clicked, this, &TWSingolaReg::BAClick);
  auto* barra = new QHBoxLayout;
  for (QPushButton* b : {BN, BM, BC, BS, BA}) barra->addWidget(b);
  // Named as their members, so that a host holding the window only as a QDialog (the
  // accounting bridge's) can find them too.
  for (auto [b, nome] : {std::pair{BN, "BN"}, {BM, "BM"}, {BC, "BC"}, {BS, "BS"}, {BA, "BA"}})
    b->setObjectName(QLatin1String(nome));
  barra->addStretch();

  ENReg = new QLineEdit(this);
  EData = new QLineEdit(this);
  ERiga = new QLineEdit(this);
  EConto = new QLineEdit(this);
  // The filter catches F12 here, and Tab in EDataFine below, before the box handles the key
  // itself.
  EConto->installEventFilter(this);
  auto* bConto = new QPushButton(QStringLiteral("..."), this);
  bConto->setFixedWidth(28);
  connect(bConto, &QPushButton::clicked, this, &TWSingolaReg::ContoClick);
  EDescrizione = new QLineEdit(this);
  EDescrizione->setMaxLength(100);
  EDare = new QLineEdit(this);
  EAvere = new QLineEdit(this);
  EDataInizio = new QLineEdit(this);
  EDataFine = new QLineEdit(this);
  EDataFine->installEventFilter(this);
  for (auto [e, nome] : {std::pair{ENReg, "ENReg"}, {EData, "EData"}, {ERiga, "ERiga"}, {EConto, "EConto"},
                         {EDescrizione, "EDescrizione"}, {EDare, "EDare"}, {EAvere, "EAvere"},
                         {EDataInizio, "EDataInizio"}, {EDataFine, "EDataFine"}})
    e->setObjectName(QLatin1String(nome));
  auto* righe = new QGridLayout;
  const QList<std::pair<const char*, QWidget*>> campi{
      {"N° reg.", ENReg}, {"Data", EData},   {"Riga", ERiga},   {"Conto", EConto},
      {"Descrizione", EDescrizione},         {"Dare", EDare},   {"Avere", EAvere},
      {"Data Inizio", EDataInizio},          {"Data Fine", EDataFine}};
  // Five fields to a line, labels on even grid rows and boxes just below. "Dare" has index 5, so
  // its label goes to row 2, column 0 and its box to row 3, column 0.
  int c = 0;
  for (const auto& [etichetta, w] : campi) {
    righe->addWidget(new QLabel(QString::fromUtf8(etichetta), this), (c / 5) * 2, c % 5);
    righe->addWidget(w, (c / 5) * 2 + 1, c % 5);
    ++c;
  }
  righe->addWidget(bConto, 1, 5);

  Griglia = new QTableWidget(0, 5, this);
  Griglia->setObjectName("Griglia");
  Griglia->setHorizontalHeaderLabels({"Riga", "Conto", "Descrizione", "Dare", "Avere"});
  Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
  Griglia->horizontalHeader()->setStretchLastSection(true);
  // Grid rows and records share the same zero-based index. While a row is being edited the set
  // stays where it is, so clicking elsewhere does not replace the typed text; r is -1 when the
  // grid has no current cell.
  connect(Griglia, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
    DataSet& u = dm_.TUnaReg();
    if (r >= 0 && !inModifica(u) && r != u.RecNo()) {
      u.MoveTo(r);
      caricaEditor();
    }
  });
  TotDare = new QLabel(this);
  TotDare->setObjectName("TotDare");
  TotAvere = new QLabel(this);
  TotAvere->setObjectName("TotAvere");
  auto* totali = new QHBoxLayout;
  totali->addStretch();
  totali->addWidget(new QLabel(QStringLiteral("Totali"), this));
  totali->addWidget(TotDare);
  totali->addWidget(TotAvere);

  auto* v = new QVBoxLayout(this);
  v->addLayout(barra);
  v->addLayout(righe);
  v->addWidget(Griglia);
  v->addLayout(totali);
  resize(900, 480);
}

// The namespace is needed: unqualified, the name would find this member, which takes no argument,
// and the call would not compile.
TotaliRegistrazione TWSingolaReg::CalcolaTotali() const { return contabilita::CalcolaTotali(dm_.TUnaReg()); }

void TWSingolaReg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  PanelEnter = false;
  SingolaRegistrazione regole(dm_, Testa);
  DataSetInCache& u = dm_.TUnaReg();
  // A registration number without any rows loaded is treated like a new registration. If the first
  // row cannot be started the window still opens, after the message.
  if (Testa.Registrazione != 0 && u.RecordCount() > 0) {
    regole.ApriEsistente();
  } else if (!regole.PrimaRiga()) {
    di(QStringLiteral("Errore nell'apertura della registrazione!"), TMErrore);
  }
  mostra();
  EConto->setFocus();
}

// Call it after anything that changes the rows or the current record: it rebuilds the grid and the
// totals, then reloads the boxes and the buttons through caricaEditor and statoCambiato.
void TWSingolaReg::mostra() {
  DataSetInCache& u = dm_.TUnaReg();
  const int decimali = Testa.Valuta.compare("LIT", Qt::CaseInsensitive) == 0 ? 0 : 2;
  // Resizing the grid and setting its current cell would otherwise fire currentCellChanged, whose
  // handler could move the set halfway through the repaint.
  Griglia->blockSignals(true);
  Griglia->setRowCount(u.RecordCount());
  const char* campi[] = {"NRIGA", "CONTOSOTTOCONTO", "DESCRIZIONE", "DARE", "AVERE"};
  for (int r = 0; r < u.RecordCount(); ++r)
    for (int c = 0; c < 5; ++c) {
      // Columns 3 and 4 are the amounts; a null one counts as 0 here, while its box stays blank.
      // The grid owns the items and deletes those it replaces.
      const QVariant v = u.ValoreRiga(r, u.FindField(campi[c]));
      Griglia->setItem(r, c, new QTableWidgetItem(c >= 3 ? formatoNumero(v.toDouble(), decimali) : testo(v)));
    }
  if (u.RecNo() >= 0 && u.RecNo() < u.RecordCount()) Griglia->setCurrentCell(u.RecNo(), 0);
  Griglia->blockSignals(false);
  const TotaliRegistrazione t = CalcolaTotali();
  TotDare->setText(formatoNumero(t.dare, decimali));
  TotAvere->setText(formatoNumero(t.avere, decimali));
  caricaEditor();
  statoCambiato();
}

void TWSingolaReg::caricaEditor() {
  const DataSet& u = dm_.TUnaReg();
  // A first row being inserted may not be counted yet, so the editing state alone is enough to
  // fill the boxes.
  const bool riga = u.Active() && (u.RecordCount() > 0 || inModifica(u));
  ENReg->setText(riga ? testo(u.Value("NREG")) : QString());
  EData->setText(riga ? testoData(u.Value("DATA")) : QString());
  ERiga->setText(riga ? testo(u.Value("NRIGA")) : QString());
  EConto->setText(riga ? testo(u.Value("CONTOSOTTOCONTO")) : QString());
  EDescrizione->setText(riga ? testo(u.Value("DESCRIZIONE")) : QString());
  // The boxes use two decimals whatever the currency, unlike the grid and the totals.
  auto importo = [&](const char* c) {
    return riga && !u.Value(c).isNull() ? formatoNumero(u.Value(c).toDouble(), 2, false) : QString();
  };
  EDare->setText(importo("DARE"));
  EAvere->setText(importo("AVERE"));
  EDataInizio->setText(riga ? testoData(u.Value("DATAINIZIO")) : QString());
  EDataFine->setText(riga ? testoData(u.Value("DATAFINE")) : QString());
}

std::optional<Rifiuto> TWSingolaReg::scriviEditor() {
  DataSet& u = dm_.TUnaReg();
  // Outside editing there is nothing to write, and this counts as success.
  if (!inModifica(u)) return std::nullopt;
  // Field, the caption the user reads above the box, the box.
  using Casella = std::tuple<const char*, const char*, QLineEdit*>;
  QList<Casella> caselle;
  // An existing row keeps its number and date: their boxes are disabled then, and are not read
  // either.
  if (u.State() == StatoDataSet::Inserimento)
    caselle << Casella{"NREG", "N° reg.", ENReg} << Casella{"DATA", "Data", EData};
  caselle << Casella{"NRIGA", "Riga", ERiga} << Casella{"DARE", "Dare", EDare} << Casella{"AVERE", "Avere", EAvere}
          << Casella{"DATAINIZIO", "Data Inizio", EDataInizio} << Casella{"DATAFINE", "Data Fine", EDataFine};
  // Every typed box read first: a value that is none of its field's type is refused, not
  // written as an empty field or a zero.
  QList<QVariant> valori;
  for (const auto& [campo, etichetta, casella] : caselle) {
    const int i = u.FindField(campo);
    // A field the set does not have is read as text. An invalid QVariant is the sign of a refusal.
    const QVariant v = DataSet::DaTestoDigitato(casella->text(), i < 0 ? TipoDato::Testo : u.Field(i).Tipo);
    if (!v.isValid())
      return Rifiuto{DataSet::ValoreNonValido(QString::fromUtf8(etichetta), casella->text().trimmed()), campo};
    valori << v;
  }
  // Written only once all the boxes have passed, so a wrong Data Fine leaves even Riga and Dare
  // unchanged in the row.
  for (int k = 0; k < caselle.size(); ++k) u.SetValue(std::get<0>(caselle[k]), valori[k]);
  u.SetValue("CONTOSOTTOCONTO", EConto->text().trimmed().toUpper());
  u.SetValue("DESCRIZIONE", EDescrizione->text());
  return std::nullopt;
}

// Must follow every change of the set's state. BS serves two purposes, saving the row while one is
// open and the whole registration otherwise, and its caption is the only sign of which applies.
void TWSingolaReg::statoCambiato() {
  const DataSet& u = dm_.TUnaReg();
  const bool inserimento = u.State() == StatoDataSet::Inserimento;
  const bool modifica = u.State() == StatoDataSet::Modifica;
  for (QPushButton* b : {BN, BM, BC}) b->setEnabled(!inserimento && !modifica);
  BS->setText(inserimento || modifica ? QStringLiteral("&Salva riga") : QStringLiteral("Sa&lva reg."));
  BA->setEnabled(inserimento || modifica);
  for (QLineEdit* e : {ENReg, EData}) e->setEnabled(inserimento);
  for (QLineEdit* e : {ERiga, EConto, EDescrizione, EDare, EAvere, EDataInizio, EDataFine})
    e->setEnabled(inserimento || modifica);
}

void TWSingolaReg::BNClick() {
  SingolaRegistrazione regole(dm_, Testa);
  regole.NuovaRiga();
  mostra();
  EConto->setFocus();
}

void TWSingolaReg::BMClick() {
  DataSet& u = dm_.TUnaReg();
  if (u.RecordCount() == 0) return;
  const bool semplificata = dm_.GetSemplificata(u.Value("CAUSALE").toInt()) == QLatin1String("S");
  const bool documento = testo(u.Value("FATTURA")) == QLatin1String("S") && !semplificata;
  // The refusal needs both a nonzero IVAREG and a row that has FATTURA "S" or a causale marked "S"
  // by GetSemplificata. With IVAREG 12 and neither mark the row can still be edited, though
  // BCClick would refuse to delete it.
  if ((documento || semplificata) && u.Value("IVAREG").toInt() != 0) {
    di(QStringLiteral("Questa scrittura non è modificabile in quanto stampata sul bollato."), TMAvviso);
    return;
  }
  u.Edit();
  statoCambiato();
  EConto->setFocus();
}

void TWSingolaReg::BCClick() {
  DataSet& u = dm_.TUnaReg();
  if (u.RecordCount() == 0) return;
  if (chiedi(QStringLiteral("Confermi cancellazione riga corrente?")) != PrimoPulsante) return;
  if (u.Value("IVAREG").toInt() != 0) {
    di(QStringLiteral("Non posso cancellare questa scrittura in quanto stampata sul bollato."), TMAvviso);
    return;
  }
  u.Delete();
  mostra();
  // With no rows left the window closes itself, still passing through done and its questions.
  if (u.RecordCount() == 0) close();
}

void TWSingolaReg::BSClick() {
  DataSetInCache& u = dm_.TUnaReg();
  // Read before Post, which ends the editing state; it is needed afterwards to tell an edited row
  // from a new one.
  const bool modifica = u.State() == StatoDataSet::Modifica;
  if (inModifica(u)) {
    SingolaRegistrazione regole(dm_, Testa);
    std::optional<Rifiuto> r = scriviEditor();
    // The rules look at the row, not at the boxes, so they run only after scriviEditor has written
    // it.
    if (!r) r = regole.ControllaRiga();
    if (r) {
      di(r->messaggio, TMAvviso);
      const QList<std::pair<const char*, QLineEdit*>> caselle{
          {"NREG", ENReg},     {"DATA", EData},         {"NRIGA", ERiga},
          {"DARE", EDare},     {"AVERE", EAvere},       {"DATAINIZIO", EDataInizio},
          {"DATAFINE", EDataFine}, {"CONTOSOTTOCONTO", EConto}};
      // A refusal about a field not listed here shows its message and leaves the focus alone.
      for (const auto& [campo, casella] : caselle)
        if (r->campo == QLatin1String(campo)) casella->setFocus();
      return;
    }
    // Testa follows the number and date typed in the row, because BNClick builds the rules for the
    // next row from it.
    Testa.Registrazione = u.Value("NREG").toLongLong();
    Testa.Dataregistrazione = u.Value("DATA").toDate();
    if (!u.Post()) {
      di(QStringLiteral("La registrazione non è stata memorizzata correttamente."), TMErrore);
      return;
    }
    mostra();
    // An edited row leaves the window open. A new one goes on: saved with the button it leads
    // straight to accept, saved with Tab it first offers another row.
    if (modifica) return;
  }
  if (PanelEnter && chiedi(QStringLiteral("Vuoi inserire un'altra riga di partita doppia")) == PrimoPulsante) {
    PanelEnter = false;
    BNClick();
    return;
  }
  PanelEnter = false;
  accept();
}

void TWSingolaReg::BAClick() {
  dm_.TUnaReg().Cancel();
  mostra();
}

void TWSingolaReg::Panel16Enter() {
  // Set before the call, since BSClick reads it to decide whether to offer another row.
  PanelEnter = true;
  BSClick();
}

void TWSingolaReg::ContoClick() {
  DataSet& u = dm_.TUnaReg();
  // Calling an empty std::function would throw, so without a picker the button and F12 do nothing.
  if (!inModifica(u) || !ScegliConto) return;
  const std::optional<QString> csp = ScegliConto(EConto->text());
  if (!csp) return;
  EConto->setText(*csp);
  // The row gets the code at once; scriviEditor writes it again from the box on saving.
  u.SetValue("CONTOSOTTOCONTO", *csp);
  // Only a warning: the chosen account stays.
  if (testo(u.Value("FATTURA")) == QLatin1String("S"))
    di(dm_.GetLibroIva(u.Value("CAUSALE").toInt()) > 0
           ? QStringLiteral("Queste operazioni IVA non verranno considerate nei libri IVA.")
           : QStringLiteral("Se vuoi eseguire operazioni IVA hai utilizzato una causale errata."),
       TMAvviso);
  EDescrizione->setFocus();
}

bool TWSingolaReg::eventFilter(QObject* o, QEvent* e) {
  if (o == EConto && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12) {
    ContoClick();
    return true;
  }
  // Tabbing out of the last box of a row saves it.
  if (o == EDataFine && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
    Panel16Enter();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// Both accept and reject come here, so Esc, the close button and saving meet the same checks;
// returning without calling the base keeps the window open. chiudendo_ lets a nested call through
// without asking again.
void TWSingolaReg::done(int r) {
  if (chiudendo_) return QDialog::done(r);
  DataSetInCache& u = dm_.TUnaReg();
  // Asked only when leaving without accepting; LocFatt counts too, as its changes would be
  // abandoned along with the rows.
  if (r != QDialog::Accepted && (u.Modificato() || dm_.LocFatt().Modificato()) &&
      chiedi(QStringLiteral("Vuoi veramente annullare le modifiche.")) != PrimoPulsante)
    return;
  // An open row blocks closing even after the user has agreed to drop the changes: it must be
  // saved or cancelled first.
  if (inModifica(u)) {
    di(QStringLiteral("Impossibile chiudere la finestra finché non si dà conferma/annullamento degli "
                      "inserimenti/modifiche."),
       TMInformazione);
    return;
  }
  // Applies to accepting as well: an unbalanced registration can be kept, but only after an
  // explicit yes.
  if (!CalcolaTotali().pareggio()) {
    di(QStringLiteral("Attenzione. Scritture non a pareggio."), TMAvviso);
    if (chiedi(QStringLiteral("Confermi l'uscita dall'operazione?")) != PrimoPulsante) return;
  }
  chiudendo_ = true;
  QDialog::done(r);
  chiudendo_ = false;
}

}  // namespace orv::contabilita
