/*
 * Two dialogs for setting up the accounting entries. The first edits the causals in a grid and
 * their debit and credit rows in a second tab; the EditoreCausali object holds the data, and the
 * tables are only a view of it, so each user action changes the editor and then refills the tables
 * from it. Table row numbers therefore double as indices into the editor's lists. Nothing is saved
 * until OK. The second dialog builds one account field per entry of ContiSpeciali, fills them from
 * the settings when shown and writes them back on OK. Both take accounts through the same
 * replaceable picker function.
 */
#include "accounting/ui/TFCausali.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounting/books/vat/CodiciIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFListaTab.h"
#include "accounting/ui/TFPDC.h"
#include "accounting/ui/TFScCodIva.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

namespace {

void informa(const QString& t, int tipo = TMInformazione) {
  InterazioneAttiva().Messaggio(t, tipo, QStringLiteral("OK"));
}

// With `modificabile` false only the editable flag is removed, so the cell can still be selected
// and its row used by the buttons.
QTableWidgetItem* cella(const QString& t, bool modificabile = true) {
  auto* i = new QTableWidgetItem(t);
  if (!modificabile) i->setFlags(i->flags() & ~Qt::ItemIsEditable);
  return i;
}

// The list's columns: number, description, then the flags the user may show.
enum Colonna { cCausale, cDescr, cIva, cLibro, cSegno, cSospesa, cTipoMov, cSemplificata, cReverse, cTipoDocPa, nColonne };

}  // namespace

// The returned function keeps a reference to `dm` and the bare pointer `padre`, so both must
// outlive it; the dialogs here store it in a member and pass themselves as parent. A new chart
// window is built at each call, opened on the search text, and a cancelled window gives nullopt
// rather than an empty code.
SceltaContoPdc PickerPianoDeiConti(TDM& dm, QWidget* padre) {
  return [&dm, padre](const QString& ricerca) -> std::optional<QString> {
    TFPDC f(dm, {}, padre);
    f.Modal = true;
    f.Ricerca = ricerca;
    if (f.exec() != QDialog::Accepted) return std::nullopt;
    return f.CSP;
  };
}

// ---- Causals ----

TFCausali::TFCausali(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm), editore_(dm) {
  setObjectName("FCausali");
  setWindowTitle(QStringLiteral("Causali"));
  ScegliConto = PickerPianoDeiConti(dm, this);
  Pagine = new QTabWidget(this);
  Pagine->setTabPosition(QTabWidget::South);
  auto* pLista = new QWidget(this);
  auto* vLista = new QVBoxLayout(pLista);
  vLista->addWidget(new QLabel(QStringLiteral("  LISTA CAUSALI"), pLista));
  Lista = new QTableWidget(0, nColonne, pLista);
  Lista->setHorizontalHeaderLabels({"Causale", "Descrizione causale", "IVA", "Libro IVA", "Segno", "IVA Sospesa",
                                    "Tipo movimento", "IVA Semplificata", "Reverse Charge", "T. Doc. PA"});
  // The columns from cIva on start hidden but are still filled, because LeggiRiga reads the whole
  // row back: an empty flag cell would turn into "N".
  for (int c = cIva; c < nColonne; ++c) Lista->setColumnHidden(c, true);
  Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  vLista->addWidget(Lista);
  NuovaCausale = new QPushButton(QStringLiteral("Nuova causale"), pLista);
  CancellaCausale = new QPushButton(QStringLiteral("Cancella causale"), pLista);
  auto* hLista = new QHBoxLayout;
  hLista->addWidget(NuovaCausale);
  hLista->addWidget(CancellaCausale);
  hLista->addStretch();
  vLista->addLayout(hLista);
  Pagine->addTab(pLista, QStringLiteral("Lista causali"));

  auto* pDett = new QWidget(this);
  auto* vDett = new QVBoxLayout(pDett);
  vDett->addWidget(new QLabel(QStringLiteral("  DETTAGLIO CAUSALE"), pDett));
  Dettaglio = new QTableWidget(0, 3, pDett);
  Dettaglio->setHorizontalHeaderLabels({"Conti DARE", "Conti AVERE", "Flag"});
  Dettaglio->setSelectionBehavior(QAbstractItemView::SelectRows);
  vDett->addWidget(Dettaglio);
  NuovaRiga = new QPushButton(QStringLiteral("Nuova riga"), pDett);
  CancellaRiga = new QPushButton(QStringLiteral("Cancella riga"), pDett);
  ContoDare = new QPushButton(QStringLiteral("Conto DARE..."), pDett);
  ContoAvere = new QPushButton(QStringLiteral("Conto AVERE..."), pDett);
  auto* hDett = new QHBoxLayout;
  for (QPushButton* b : {NuovaRiga, CancellaRiga, ContoDare, ContoAvere}) hDett->addWidget(b);
  hDett->addStretch();
  vDett->addLayout(hDett);
  Pagine->addTab(pDett, QStringLiteral("Dettaglio causali"));

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setDefault(true);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Pagine);
  v->addWidget(BitBtn1, 0, Qt::AlignRight);

  connect(BitBtn1, &QPushButton::clicked, this, &TFCausali::BitBtn1Click);
  // Filling the table emits cellChanged as well, so riempiendo_ keeps mostraLista from being taken
  // for user edits and calling LeggiRiga again and again.
  connect(Lista, &QTableWidget::cellChanged, this, [this](int r, int) {
    if (!riempiendo_) LeggiRiga(r);
  });
  // Moving between columns of one row leaves the detail alone; only a new row refills it.
  connect(Lista, &QTableWidget::currentCellChanged, this, [this](int r, int, int precedente, int) {
    if (r != precedente) mostraDettaglio();
  });
  connect(NuovaCausale, &QPushButton::clicked, this, [this] {
    // The first free number.
    int numero = 1;
    // With causals 1, 2 and 4 present the search stops at 3. It never goes past 99: when 1 to 98
    // are taken it hands over 99 without testing it, and whatever Aggiungi answers is shown to the
    // user.
    auto usato = [this](int n) {
      return std::any_of(editore_.Causali().begin(), editore_.Causali().end(),
                         [n](const CausaleContabile& c) { return c.causale == n; });
    };
    while (numero < 99 && usato(numero)) ++numero;
    CausaleContabile c;
    c.causale = numero;
    if (const std::optional<QString> r = editore_.Aggiungi(c)) informa(*r);
    mostraLista();
  });
  connect(CancellaCausale, &QPushButton::clicked, this, [this] {
    const int r = Lista->currentRow();
    if (r < 0 || r >= editore_.Causali().size()) return;
    // The cells of a read-only causal are not editable, but its row can still be selected, so the
    // button needs its own check.
    if (editore_.Causali()[r].ro == QLatin1String("S")) {
      informa(QStringLiteral("Causale di sola lettura: non si può modificare né cancellare."));
      return;
    }
    // Only the first button, "Sì", goes on; any other answer leaves the causal in place.
    if (InterazioneAttiva().Messaggio(QStringLiteral("Cancellare la causale?"), TMDomanda,
                                      QStringLiteral("Sì;No")) != PrimoPulsante)
      return;
    if (const std::optional<QString> e = editore_.Cancella(r)) informa(*e);
    mostraLista();
  });
  connect(NuovaRiga, &QPushButton::clicked, this, [this] {
    editore_.AggiungiRiga(causaleCorrente());
    mostraDettaglio();
  });
  connect(CancellaRiga, &QPushButton::clicked, this, [this] {
    // The detail table shows just the rows of the current causal, so its row number is first
    // turned into an index among all the editor's rows. If RigheDi gives 4, 7 and 9, deleting
    // table row 1 deletes editor row 7.
    const QList<int> righe = editore_.RigheDi(causaleCorrente());
    const int r = Dettaglio->currentRow();
    if (r >= 0 && r < righe.size()) editore_.CancellaRiga(righe[r]);
    mostraDettaglio();
  });
  connect(ContoDare, &QPushButton::clicked, this, [this] { ScegliLato(true); });
  connect(ContoAvere, &QPushButton::clicked, this, [this] { ScegliLato(false); });
  resize(720, 480);
}

// Gives the number of the selected causal, not its row, and -1 when no valid row is selected.
int TFCausali::causaleCorrente() const {
  const int r = Lista->currentRow();
  return r >= 0 && r < editore_.Causali().size() ? editore_.Causali()[r].causale : -1;
}

// The editor is loaded when the window is shown, not when it is built. After a database error the
// message appears and the window stays open with whatever the editor holds.
void TFCausali::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  try {
    editore_.Carica();
  } catch (const ErroreDatabase& ex) {
    informa(ex.testo(), TMErrore);
  }
  mostraLista();
}

// Refills the whole list from the editor, in the editor's order, which is what lets the other
// methods use a table row as an index into Causali(). The current row is noted first and put back
// at the end.
void TFCausali::mostraLista() {
  riempiendo_ = true;
  const int corrente = std::max(0, Lista->currentRow());
  const auto& causali = editore_.Causali();
  Lista->setRowCount(static_cast<int>(causali.size()));
  for (int r = 0; r < causali.size(); ++r) {
    const CausaleContabile& c = causali[r];
    const bool ro = c.ro == QLatin1String("S");
    // The number is padded to two digits, so 7 shows as "07"; LeggiRiga's toInt reads it back as
    // 7.
    Lista->setItem(r, cCausale, cella(QString::number(c.causale).rightJustified(2, '0'), !ro));
    Lista->setItem(r, cDescr, cella(c.descr, !ro));
    Lista->setItem(r, cIva, cella(c.iva, !ro));
    // A null book or sign shows as an empty cell, and LeggiRiga turns an empty cell back into
    // null, so "not set" survives an edit elsewhere in the row.
    Lista->setItem(r, cLibro, cella(c.libroIva.isNull() ? QString() : c.libroIva.toString(), !ro));
    Lista->setItem(r, cSegno, cella(c.segno.isNull() ? QString() : c.segno.toString(), !ro));
    Lista->setItem(r, cSospesa, cella(c.sospesa, !ro));
    Lista->setItem(r, cTipoMov, cella(c.tipomov, !ro));
    Lista->setItem(r, cSemplificata, cella(c.semplificata, !ro));
    Lista->setItem(r, cReverse, cella(c.reverse, !ro));
    Lista->setItem(r, cTipoDocPa, cella(c.tipoDocPa, !ro));
  }
  riempiendo_ = false;
  // The old position is cut to the new length: after deleting the last of 5 rows, row 4 becomes
  // row 3.
  if (!causali.isEmpty()) Lista->setCurrentCell(std::min<int>(corrente, static_cast<int>(causali.size()) - 1), 0);
  // Called outright because the selection signal does nothing when the row number is unchanged,
  // though the causal on that row may be another one.
  mostraDettaglio();
}

// Shows the selected causal's rows, or hides the detail tab and empties its table when no causal
// is selected or DettaglioDisponibile says no. Tab 1 is the detail because the constructor adds it
// second.
void TFCausali::mostraDettaglio() {
  const int r = Lista->currentRow();
  const bool disponibile =
      r >= 0 && r < editore_.Causali().size() && EditoreCausali::DettaglioDisponibile(editore_.Causali()[r]);
  Pagine->setTabVisible(1, disponibile);
  const QList<int> righe = disponibile ? editore_.RigheDi(causaleCorrente()) : QList<int>();
  Dettaglio->setRowCount(static_cast<int>(righe.size()));
  for (int i = 0; i < righe.size(); ++i) {
    const RigaCausale& g = editore_.Righe()[righe[i]];
    Dettaglio->setItem(i, 0, cella(editore_.Descrizione(g.dare), false));
    Dettaglio->setItem(i, 1, cella(editore_.Descrizione(g.avere), false));
    auto* flag = new QComboBox(Dettaglio);
    flag->addItems({"+", "T"});
    // Any flag other than "T" shows as "+". The text is set before the signal is connected, so
    // filling the table does not write flags back to the editor.
    flag->setCurrentText(g.flag == QLatin1String("T") ? "T" : "+");
    // Each combo box keeps the editor index of its row, which may be out of date once rows are
    // added or deleted; the handlers that do so call mostraDettaglio, which builds new boxes.
    const int indice = righe[i];
    connect(flag, &QComboBox::currentTextChanged, this, [this, indice](const QString& t) { editore_.ImpostaFlag(indice, t); });
    Dettaglio->setCellWidget(i, 2, flag);
  }
}

// Starts from a copy of the causal, so fields without a column keep their values, then overwrites
// the rest from the cells in normalised form. The final refill shows the user what the editor
// holds after Modifica, accepted or refused.
void TFCausali::LeggiRiga(int riga) {
  if (riga < 0 || riga >= editore_.Causali().size()) return;
  CausaleContabile c = editore_.Causali()[riga];
  auto t = [&](int col) { return Lista->item(riga, col) ? Lista->item(riga, col)->text().trimmed() : QString(); };
  bool ok = false;
  const int numero = t(cCausale).toInt(&ok);
  // Text that is not a whole number, such as "7a", keeps the old number.
  c.causale = ok ? numero : c.causale;
  c.descr = t(cDescr).toUpper();
  // Only "S", in either case, counts as yes; an empty cell or any other text becomes "N".
  auto sn = [&](int col) { return t(col).toUpper() == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"); };
  c.iva = sn(cIva);
  c.sospesa = sn(cSospesa);
  c.semplificata = sn(cSemplificata);
  c.reverse = sn(cReverse);
  const QString mov = t(cTipoMov).toUpper();
  c.tipomov = mov == QLatin1String("A") || mov == QLatin1String("C") ? mov : QStringLiteral("N");
  c.libroIva = t(cLibro).isEmpty() ? QVariant() : QVariant(t(cLibro).toInt());
  // The sign is reduced to -1 or 1: "-3" gives -1, while "5", "0" and text that is not a number
  // give 1.
  c.segno = t(cSegno).isEmpty() ? QVariant() : QVariant(t(cSegno).toInt() < 0 ? -1 : 1);
  // Cut to four characters, so "td011" becomes "TD01".
  c.tipoDocPa = t(cTipoDocPa).left(4).toUpper();
  if (const std::optional<QString> r = editore_.Modifica(riga, c)) informa(*r);
  mostraLista();
}

void TFCausali::ScegliLato(bool dare) {
  const QList<int> righe = editore_.RigheDi(causaleCorrente());
  const int r = Dettaglio->currentRow();
  if (r < 0 || r >= righe.size() || !ScegliConto) return;
  const RigaCausale& g = editore_.Righe()[righe[r]];
  // The picker opens on the side's present account and runs before the editor is called, so `g` is
  // read before the rows change. A cancelled choice reaches the editor as nullopt.
  editore_.ScegliConto(righe[r], dare, ScegliConto(dare ? g.dare : g.avere));
  mostraDettaglio();
  Dettaglio->setCurrentCell(r, dare ? 0 : 1);
}

void TFCausali::BitBtn1Click() {
  if (const std::optional<QString> e = editore_.Salva()) {
    // A refused save says why and keeps every change for the user to mend.
    informa(*e, TMErrore);
    return;
  }
  accept();
}

// ---- Special accounts ----

TFConfigConti::TFConfigConti(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FConfigConti");
  setWindowTitle(QStringLiteral("Configurazione CONTI"));
  ScegliConto = PickerPianoDeiConti(dm, this);
  auto* contenuto = new QWidget(this);
  auto* griglia = new QGridLayout(contenuto);
  QString gruppo;
  // Set by the first entry whose group differs from the empty string; the first entry of
  // ContiSpeciali must therefore name a group, or addRow below would have no form.
  QFormLayout* form = nullptr;
  int n = 0;
  for (const ContoSpeciale& c : ContiSpeciali()) {
    if (gruppo != QLatin1String(c.gruppo)) {
      gruppo = QString::fromUtf8(c.gruppo);
      auto* box = new QGroupBox(gruppo, contenuto);
      form = new QFormLayout(box);
      // Boxes fill two columns from left to right: the third one, with n = 2, goes to row 1,
      // column 0.
      griglia->addWidget(box, n / 2, n % 2);
      ++n;
    }
    auto* campo = new QLineEdit(contenuto);
    auto* scegli = new QPushButton(QStringLiteral("..."), contenuto);
    scegli->setFixedWidth(28);
    connect(scegli, &QPushButton::clicked, this, [this, campo] {
      if (!ScegliConto) return;
      if (const std::optional<QString> csp = ScegliConto(campo->text())) campo->setText(*csp);
    });
    auto* riga = new QHBoxLayout;
    riga->addWidget(campo);
    riga->addWidget(scegli);
    form->addRow(QString::fromUtf8(c.etichetta), riga);
    // The key alone finds the field, without its section, so keys must be unique across the whole
    // of ContiSpeciali: a repeated one would replace the earlier field here.
    Campi.insert(QString::fromLatin1(c.chiave), campo);
  }
  IvaDefault = new QLineEdit(contenuto);
  auto* sceltaIva = new QPushButton(QStringLiteral("..."), contenuto);
  sceltaIva->setFixedWidth(28);
  connect(sceltaIva, &QPushButton::clicked, this, [this] {
    TFListaTab lista(this);
    // Replaces the whole settings part of the window at once, so the single settings below must
    // come after it.
    static_cast<ImpostazioniLista&>(lista) = ListaCodiciIva();
    lista.Titolo = QStringLiteral("Lista Codice IVA");
    lista.IsTabella = false;
    lista.CampiResult = {"CODICEIVA"};
    lista.SearchIndice1 = IvaDefault->text();
    lista.Connection = dm_.Conn();
    // The card opens as a child of the list. Capturing `lista` by reference works because exec()
    // returns before it goes out of scope.
    lista.FormTabella = [&lista](DataSet& riga) {
      TFScCodIva scheda(riga, &lista);
      return scheda.exec();
    };
    if (lista.exec() == QDialog::Accepted && !lista.ValueResult.isEmpty())
      IvaDefault->setText(lista.ValueResult.first().toString().trimmed());
  });
  auto* rigaIva = new QHBoxLayout;
  rigaIva->addWidget(new QLabel(QStringLiteral("IVA default"), contenuto));
  rigaIva->addWidget(IvaDefault);
  rigaIva->addWidget(sceltaIva);
  // The count is rounded up to whole rows, which puts this line below the last box: 5 boxes fill
  // rows 0 to 2 and it goes to row 3; 4 boxes give row 2.
  griglia->addLayout(rigaIva, (n + 1) / 2, 0);
  ProtocolloAutomatico = new QCheckBox(QStringLiteral("Creazione protocollo automatico"), contenuto);
  griglia->addWidget(ProtocolloAutomatico, (n + 1) / 2, 1);
  auto* scorri = new QScrollArea(this);
  scorri->setWidget(contenuto);
  scorri->setWidgetResizable(true);
  auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(pulsanti, &QDialogButtonBox::accepted, this, &TFConfigConti::BitBtn1Click);
  connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* v = new QVBoxLayout(this);
  v->addWidget(scorri);
  v->addWidget(pulsanti);
  resize(820, 640);
}

// Reads the settings again at each showing, so text left over from a cancelled session is
// replaced. The lookup in Campi needs no null test, since the constructor made a field for each
// entry of the same table. The check box is set only by "S", and a missing setting counts as "N".
void TFConfigConti::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  for (const ContoSpeciale& c : ContiSpeciali())
    Campi.value(QString::fromLatin1(c.chiave))->setText(dm_.ReadStringIniFile(c.sezione, c.chiave, QString()));
  IvaDefault->setText(dm_.ReadStringIniFile("Default", "IVA", QString()));
  ProtocolloAutomatico->setChecked(dm_.ReadStringIniFile("Conti", "Protocollo_Automatico", "N") == QLatin1String("S"));
}

// Writes every field as typed, changed or not, and an emptied field is written as empty text.
// Sections and keys must match those read in showEvent. Cancel goes to reject and writes nothing.
void TFConfigConti::BitBtn1Click() {
  for (const ContoSpeciale& c : ContiSpeciali())
    dm_.WriteStringIniFile(c.sezione, c.chiave, Campi.value(QString::fromLatin1(c.chiave))->text());
  dm_.WriteStringIniFile("Default", "IVA", IvaDefault->text());
  dm_.WriteStringIniFile("Conti", "Protocollo_Automatico", ProtocolloAutomatico->isChecked() ? "S" : "N");
  accept();
}

}  // namespace orv::contabilita
