/*
 * Two entry dialogs built alike: widgets hold text, a rules object decides, and confirming closes
 * the window only if that object accepts. In TFFattura the header travels as a TestaDocumento
 * between the boxes and doc_, which completes it when certain boxes lose focus; OK copies the grid
 * into dm_.LocFatt() and then asks doc_ to confirm. In TFWizard, Prepara must run first to build
 * the lines in scrittura_; mostra draws them, and each edited cell goes back through ImpostaCella.
 * Both keep references to the caller's TDM and TestaRegistrazione, which must outlive the dialog.
 */
#include "accounting/ui/TFFattura.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFPDC.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"

namespace orv::contabilita {

namespace {

void avvisa(const QString& t) { InterazioneAttiva().Messaggio(t, TMAvviso, QStringLiteral("OK")); }

// Blank and zero differ here: an untouched cell has no item at all, and both that and a cell of
// spaces give nullopt, while a typed 0 goes through leggiNumero.
std::optional<double> numero(const QTableWidget* g, int r, int c) {
  const QTableWidgetItem* i = g->item(r, c);
  if (!i || i->text().trimmed().isEmpty()) return std::nullopt;
  return leggiNumero(i->text());
}

}  // namespace

// ---- VAT document ----

TFFattura::TFFattura(TDM& dm, TestaRegistrazione& testa, QWidget* parent)
    : QDialog(parent), dm_(dm), t_(testa), doc_(dm, testa) {
  setObjectName("FFattura");
  setWindowTitle(QStringLiteral("Inserimento / Modifica DOCUMENTO IVA"));
  Intestazione = new QLabel(QStringLiteral("Fattura"), this);
  QFont grassetto = Intestazione->font();
  grassetto.setBold(true);
  Intestazione->setFont(grassetto);
  EPartitaIva = Util::CampoMaiuscolo(this, 16);
  ECodiceFiscale = Util::CampoMaiuscolo(this, 16);
  ERagioneSociale = Util::CampoMaiuscolo(this, 50);
  EConto = Util::CampoMaiuscolo(this, 25);
  EDataDoc = new QLineEdit(this);
  EDataDoc->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
  ENumDoc = Util::CampoMaiuscolo(this, 20);
  ENumProt = Util::CampoMaiuscolo(this, 5);
  // These three boxes report to eventFilter, which completes the header when focus leaves them and
  // opens the account picker on F12 in EConto.
  for (QLineEdit* e : {EPartitaIva, ECodiceFiscale, EConto}) e->installEventFilter(this);
  auto* bConto = new QPushButton(QStringLiteral("..."), this);
  bConto->setFixedWidth(28);
  connect(bConto, &QPushButton::clicked, this, &TFFattura::Edit2PropertiesButtonClick);
  auto* conto = new QHBoxLayout;
  conto->addWidget(EConto);
  conto->addWidget(bConto);
  auto* f = new QFormLayout;
  f->addRow(QStringLiteral("Partita IVA"), EPartitaIva);
  f->addRow(QStringLiteral("Cod. fisc."), ECodiceFiscale);
  f->addRow(QStringLiteral("Cliente / Forn."), ERagioneSociale);
  f->addRow(QStringLiteral("Conto"), conto);
  f->addRow(QStringLiteral("Data doc."), EDataDoc);
  f->addRow(QStringLiteral("N. doc."), ENumDoc);
  f->addRow(QStringLiteral("N. Prot."), ENumProt);
  Righe = new QTableWidget(0, 5, this);
  Righe->setHorizontalHeaderLabels({"Imponibile", "Operazione IVA", "% IVA", "IVA", "% Non ded."});
  Righe->horizontalHeader()->setStretchLastSection(true);
  NuovaRiga = new QPushButton(QStringLiteral("Nuova riga IVA"), this);
  CancellaRiga = new QPushButton(QStringLiteral("Cancella riga IVA"), this);
  connect(NuovaRiga, &QPushButton::clicked, this, &TFFattura::AggiungiRigaIva);
  // With no current cell currentRow() is -1 and nothing is removed.
  connect(CancellaRiga, &QPushButton::clicked, this, [this] {
    if (Righe->currentRow() >= 0) Righe->removeRow(Righe->currentRow());
  });
  auto* righe = new QHBoxLayout;
  righe->addWidget(NuovaRiga);
  righe->addWidget(CancellaRiga);
  righe->addStretch();
  auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK is wired to BitBtn1Click rather than to accept, so a refused document keeps the window
  // open.
  connect(pulsanti, &QDialogButtonBox::accepted, this, &TFFattura::BitBtn1Click);
  connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Intestazione);
  v->addLayout(f);
  v->addWidget(Righe);
  v->addLayout(righe);
  v->addWidget(pulsanti);
  resize(720, 520);
}

void TFFattura::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  Intestazione->setText(dm_.GetDescrCausale(t_.Causale));
  if (!doc_.ApriNuovo()) InterazioneAttiva().Messaggio(QStringLiteral("Errore nell'apertura della registrazione!"),
                                                      TMErrore, QStringLiteral("OK"));
  setWindowTitle(doc_.Titolo());
  // The proposal starts from what the boxes hold and is shown only when ProponiCorrispettivi
  // returns true. mostraTesta leaves date, number and protocol alone, so these three are filled
  // from t_ just below.
  TestaDocumento proposta = testaDocumento();
  if (doc_.ProponiCorrispettivi(proposta, true)) mostraTesta(proposta);
  EDataDoc->setText(t_.DataDoc.isValid() ? t_.DataDoc.toString("dd/MM/yyyy") : QString());
  ENumDoc->setText(t_.NDoc);
  ENumProt->setText(t_.NProt);
  // A registration others derive from takes no new VAT line.
  NuovaRiga->setEnabled(!dm_.HasRegRef(t_.Registrazione, t_.Dataregistrazione));
  EPartitaIva->setFocus();
}

// The operation is a combo box laid over column 1, with the description as visible text and
// CODICEIVA as item data; BitBtn1Click reads the code from there, not from a table item. The blank
// first entry stands for no operation chosen. When the read fails the row is still added with an
// empty list, which also yields an empty code.
void TFFattura::AggiungiRigaIva() {
  const int r = Righe->rowCount();
  Righe->insertRow(r);
  auto* codici = new QComboBox(Righe);
  try {
    QSqlQuery q = ApriContabile(dm_.Conn(), "SELECT CODICEIVA, DESCRIZION FROM IVA ORDER BY DESCRIZION");
    codici->addItem(QString(), QString());
    while (q.next()) codici->addItem(q.value(1).toString().trimmed(), q.value(0).toString().trimmed());
  } catch (const ErroreDatabase&) {
  }
  Righe->setCellWidget(r, 1, codici);
  Righe->setCurrentCell(r, 0);
}

// Values go to TestaDocumento by position, so this list must follow the order of its fields. The
// date must fit dd/MM/yyyy: 03/04/2024 is 3 April, while an empty box gives an invalid QDate.
TestaDocumento TFFattura::testaDocumento() const {
  return {EConto->text().trimmed(),
          EPartitaIva->text().trimmed(),
          ECodiceFiscale->text().trimmed(),
          ERagioneSociale->text().trimmed(),
          QDate::fromString(EDataDoc->text().trimmed(), "dd/MM/yyyy"),
          ENumDoc->text().trimmed(),
          ENumProt->text().trimmed()};
}

// Writes back only the four identification boxes. Date, document number and protocol stay as
// typed, so a lookup made halfway through the entry does not disturb them.
void TFFattura::mostraTesta(const TestaDocumento& d) {
  EConto->setText(d.conto);
  EPartitaIva->setText(d.partitaIva);
  ECodiceFiscale->setText(d.codiceFiscale);
  ERagioneSociale->setText(d.ragioneSociale);
}

// doc_ completes a copy of the header in place and the copy goes back to the boxes. A database
// error ends the lookup without a message, and the boxes get the copy as it stands at that point.
void TFFattura::Edit1Exit() {
  TestaDocumento d = testaDocumento();
  try {
    doc_.CompletaDaPartitaIva(d);
  } catch (const ErroreDatabase&) {
  }
  mostraTesta(d);
}

// The same round trip as Edit1Exit, with the account as the key.
void TFFattura::Edit2Exit() {
  TestaDocumento d = testaDocumento();
  try {
    doc_.CompletaDaConto(d);
  } catch (const ErroreDatabase&) {
  }
  mostraTesta(d);
}

// Reached from the "..." button and from F12. With no picker installed in ScegliConto, or when it
// returns nullopt, the boxes keep their content.
void TFFattura::Edit2PropertiesButtonClick() {
  if (!ScegliConto) return;
  const std::optional<QString> csp = ScegliConto(EConto->text());
  if (!csp) return;
  // The picked account's data replace what the boxes held.
  PianoDeiConti pdc(dm_);
  EConto->setText(*csp);
  EPartitaIva->setText(pdc.ExtractData(*csp, "PARTITAIVA"));
  ECodiceFiscale->setText(pdc.ExtractData(*csp, "CODICEFISCALE"));
  ERagioneSociale->setText(pdc.ExtractData(*csp, "DESCR"));
}

// Focus events are only observed: they go on to the base class, so the line edit still handles
// them. F12 in EConto is consumed by returning true. Qt also sends FocusOut when the whole window
// loses activation, so a lookup can run again on unchanged text.
bool TFFattura::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    if (o == EPartitaIva || o == ECodiceFiscale) Edit1Exit();
    if (o == EConto) Edit2Exit();
  }
  if (o == EConto && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12) {
    Edit2PropertiesButtonClick();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// Refills LocFatt, has doc_ confirm the document, and only then passes the header on and closes. A
// refusal at either of the first two steps returns early with the typed data still in place.
void TFFattura::BitBtn1Click() {
  // The lines go into LocFatt afresh at each OK, so a refused OK never leaves them twice.
  DataSetInCache& f = dm_.LocFatt();
  // A record still being inserted or edited is dropped first, so the loop below starts from a
  // dataset with no pending edit.
  if (f.State() == StatoDataSet::Inserimento || f.State() == StatoDataSet::Modifica) f.Cancel();
  // Deletes from the end until the set is empty; a failed Last or Delete also ends the loop, so it
  // cannot run forever.
  while (f.RecordCount() > 0 && f.Last() && f.Delete()) {
  }
  for (int r = 0; r < Righe->rowCount(); ++r) {
    const auto* codice = qobject_cast<QComboBox*>(Righe->cellWidget(r, 1));
    // Only the taxable amount falls back to 0. The other three stay optional, so AggiungiRiga can
    // tell a blank cell from a typed zero: a row holding just 1000 passes 1000 and three times
    // nullopt.
    RigaIva riga{codice ? codice->currentData().toString() : QString(), numero(Righe, r, 0).value_or(0.0),
                 numero(Righe, r, 2), numero(Righe, r, 3), numero(Righe, r, 4)};
    QString errore;
    // The first refused row stops the loop and becomes the current one, with the cursor on its
    // operation.
    if (!doc_.AggiungiRiga(riga, &errore)) {
      avvisa(errore);
      Righe->setCurrentCell(r, 1);
      return;
    }
  }
  const TestaDocumento d = testaDocumento();
  // An empty result means accepted. Otherwise campo names the input concerned and focus moves to
  // the matching widget; a name not listed here leaves focus where it is.
  if (const std::optional<Rifiuto> rifiuto = doc_.Conferma(d)) {
    avvisa(rifiuto->messaggio);
    if (rifiuto->campo == QLatin1String("DFatt")) EDataDoc->setFocus();
    if (rifiuto->campo == QLatin1String("NFatt")) ENumDoc->setFocus();
    if (rifiuto->campo == QLatin1String("Conto")) EConto->setFocus();
    if (rifiuto->campo == QLatin1String("LocFatt")) Righe->setFocus();
    return;
  }
  // Copied only after Conferma has accepted, so these assignments do not happen on a refused OK or
  // on Cancel.
  t_.DataDoc = d.dataDoc;
  t_.NDoc = d.numeroDoc;
  t_.NProt = d.numeroProt;
  accept();
}

// ---- Guided entry ----

TFWizard::TFWizard(TDM& dm, TestaRegistrazione& testa, QWidget* parent)
    : QDialog(parent), dm_(dm), t_(testa), scrittura_(dm, testa) {
  setObjectName("FWizard");
  setWindowTitle(QStringLiteral("Scrittura con CAUSALE"));
  // Default picker; Scegli is public, so it can be replaced before Prepara uses it. Each Selettore
  // value needs its own branch, because f is used right after the tests. TFSelPart must also
  // receive the base account and its description before exec; the other two windows make no use of
  // base. The chosen account is copied out before f is destroyed.
  Scegli = [this](Selettore s, const QString& base) -> std::optional<QString> {
    std::unique_ptr<TFSelConto> f;
    if (s == Selettore::Patrimoniale) f = std::make_unique<TFSelContoPatrimoniale>(dm_, this);
    if (s == Selettore::Economico) f = std::make_unique<TFSelContoEconomico>(dm_, this);
    if (s == Selettore::Partitario) {
      f = std::make_unique<TFSelPart>(dm_, this);
      f->CSP = base;
      f->Descr = PianoDeiConti(dm_).ExtractData(base, "DESCR");
    }
    if (f->exec() != QDialog::Accepted) return std::nullopt;
    return f->CSP;
  };
  pagine_ = new QStackedWidget(this);
  auto* passo1 = new QWidget(this);
  auto* v1 = new QVBoxLayout(passo1);
  v1->addWidget(new QLabel(QStringLiteral("  Scrittura contabile : Passo 1"), passo1));
  v1->addWidget(new QLabel(QStringLiteral(" Descrizione operazione "), passo1));
  Descrizione = new QLineEdit(passo1);
  Descrizione->setMaxLength(100);
  v1->addWidget(Descrizione);
  Griglia = new QTableWidget(0, 3, passo1);
  Griglia->setHorizontalHeaderLabels({"Conto", "Dare", "Avere"});
  Griglia->setAlternatingRowColors(true);
  Griglia->horizontalHeader()->setStretchLastSection(true);
  v1->addWidget(Griglia);
  v1->addWidget(new QLabel(QStringLiteral("- Riempiere i campi evidenziati di rosso"), passo1));
  auto* passo2 = new QWidget(this);
  auto* v2 = new QVBoxLayout(passo2);
  v2->addWidget(new QLabel(QStringLiteral("  Scrittura contabile : Passo 2"), passo2));
  v2->addWidget(new QLabel(QStringLiteral("Conclusa la scrittura contabile."), passo2));
  v2->addWidget(new QLabel(QStringLiteral("Premere FINE per rendere effettiva la scrittura contabile."), passo2));
  v2->addStretch();
  pagine_->addWidget(passo1);
  pagine_->addWidget(passo2);
  Annulla = new QPushButton(QStringLiteral("Annulla"), this);
  Indietro = new QPushButton(QStringLiteral("< Indietro"), this);
  Avanti = new QPushButton(QStringLiteral("Avanti >"), this);
  Fine = new QPushButton(QStringLiteral("Fine"), this);
  connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
  // Pagina stays within 1 and 2; the two navigation buttons only change the number, and
  // SettaBottoni applies it to the window.
  connect(Indietro, &QPushButton::clicked, this, [this] {
    if (Pagina > 1) --Pagina;
    SettaBottoni();
  });
  connect(Avanti, &QPushButton::clicked, this, [this] {
    if (Pagina < 2) ++Pagina;
    SettaBottoni();
  });
  connect(Fine, &QPushButton::clicked, this, &TFWizard::FineClick);
  for (auto [w, nome] : {std::pair<QWidget*, const char*>{Descrizione, "Descrizione"}, {Griglia, "Griglia"},
                         {Annulla, "Annulla"}, {Indietro, "Indietro"}, {Avanti, "Avanti"}, {Fine, "Fine"}})
    w->setObjectName(QLatin1String(nome));
  // setItem also emits cellChanged, so without riempiendo_ a redraw would feed its own cells back
  // into ImpostaCella, which redraws again. The text is passed as a copy because that redraw
  // deletes the edited item.
  connect(Griglia, &QTableWidget::cellChanged, this, [this](int r, int c) {
    if (!riempiendo_) ImpostaCella(r, c, Griglia->item(r, c)->text());
  });
  auto* pulsanti = new QHBoxLayout;
  pulsanti->addStretch();
  for (QPushButton* b : {Annulla, Indietro, Avanti, Fine}) pulsanti->addWidget(b);
  auto* v = new QVBoxLayout(this);
  v->addWidget(pagine_);
  v->addLayout(pulsanti);
  SettaBottoni();
  resize(640, 420);
}

// The constructor leaves the grid empty; lines appear only after this call. A database error is
// shown and counts as false. mostra runs in either case, so the grid reflects whatever lines
// scrittura_ holds.
bool TFWizard::Prepara() {
  bool ok = false;
  try {
    ok = scrittura_.Prepara(Scegli, [](const QString& m) { avvisa(m); });
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
  }
  mostra();
  Descrizione->setFocus();
  return ok;
}

// Pagina counts from 1 and the stacked widget from 0, so page 2 is index 1. Fine is enabled only
// there, so the user has to go through Avanti before committing.
void TFWizard::SettaBottoni() {
  pagine_->setCurrentIndex(Pagina - 1);
  Indietro->setEnabled(Pagina == 2);
  Fine->setEnabled(Pagina == 2);
  Avanti->setEnabled(Pagina == 1);
}

// Rebuilds the whole grid from scrittura_, which holds the real amounts; the cells are only their
// display. setItem takes ownership and deletes the previous item, so no item pointer may be kept
// across a call.
void TFWizard::mostra() {
  riempiendo_ = true;
  const auto& righe = scrittura_.Righe();
  // With LIT, in upper or lower case, amounts show no decimals; with another currency they show
  // two.
  const int decimali = t_.Valuta.compare("LIT", Qt::CaseInsensitive) == 0 ? 0 : 2;
  Griglia->setRowCount(static_cast<int>(righe.size()));
  for (int r = 0; r < righe.size(); ++r) {
    const RigaGuidata& g = righe[r];
    auto* conto = new QTableWidgetItem(g.Descr.isEmpty() ? g.CSP : g.Descr);
    conto->setFlags(conto->flags() & ~Qt::ItemIsEditable);
    Griglia->setItem(r, 0, conto);
    // A null amount leaves the cell blank and uncoloured, while a zero is not null and so is shown
    // in red. Whether the cell can be edited is a separate matter, decided by DareRO and AvereRO.
    for (auto [c, v, ro] : {std::tuple{1, g.Dare, g.DareRO}, std::tuple{2, g.Avere, g.AvereRO}}) {
      auto* i = new QTableWidgetItem(v.isNull() ? QString() : formatoNumero(v.toDouble(), decimali));
      if (ro) i->setFlags(i->flags() & ~Qt::ItemIsEditable);
      // The cells to fill are red.
      if (!v.isNull()) {
        i->setBackground(Qt::red);
        i->setForeground(Qt::white);
      }
      Griglia->setItem(r, c, i);
    }
  }
  riempiendo_ = false;
}

// Column 1 is Dare, column 2 is Avere, and the account in column 0 takes no input. Clearing a cell
// stores 0: an emptied Avere in row 3 becomes ImpostaImporto(3, false, 0.0). When leggiNumero
// gives no value nothing is stored, and the redraw puts the kept amount back in the cell.
void TFWizard::ImpostaCella(int riga, int colonna, const QString& testo) {
  if (colonna < 1) return;
  const std::optional<double> v = testo.trimmed().isEmpty() ? std::optional<double>(0.0) : leggiNumero(testo);
  if (v) scrittura_.ImpostaImporto(riga, colonna == 1, *v);
  mostra();
}

// Only a true result from scrittura_ closes the window. After a failure it stays open with the
// lines and the description as they were.
void TFWizard::FineClick() {
  if (!scrittura_.Fine(Descrizione->text())) {
    InterazioneAttiva().Messaggio(QStringLiteral("La registrazione non è stata memorizzata correttamente."), TMErrore,
                                  QStringLiteral("OK"));
    return;
  }
  accept();
}

}  // namespace orv::contabilita
