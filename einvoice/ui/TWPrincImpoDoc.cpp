/*
 * Builds and drives the window that lists importable documents, with the rows of the current one
 * below. The engine motore_ owns both tables; the grids show them through models that format
 * values and pass ticks back to the engine, which answers through SelezioneCambiata to refresh the
 * import button. Control runs from InitGrossista, which sets the source, to the first show, which
 * fills the period boxes, then to the read, the filter and the import. A wholesaler's documents
 * are left in the tables for the caller after closing with Si, while received invoices are
 * imported here with the window still open. An adapter at the end offers the window to the data
 * module through a factory.
 */
#include "einvoice/ui/TWPrincImpoDoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/Icone1616.h"
#include "core/ui/TDMSkin.h"
#include "core/util/FileCsvExcel.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "finance/ui/ModelloTitoli.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {
namespace {

// Column titles keyed by field name, so they hold whatever the order of the fields. The two icon
// columns have an empty title on purpose: without text the narrow columns show just the tick and
// the icon.
const QHash<QString, QString>& TitoliDocumenti() {
  static const QHash<QString, QString> t = {
      {"_SELEZIONATO", ""},           {"STATO", ""},
      {"TIPO", "Tipo documento"},     {"NUMERAZIONE", "Numerazione"},
      {"DATAEMISS", "Data emiss."},   {"CAUSALE", "Causale"},
      {"IMPORTONETTO", "Importo netto"}, {"IVA", "IVA"},
      {"IMPORTOIVATO", "Importo totale"}, {"RIFORDINE", "Riferimento"}};
  return t;
}

const QHash<QString, QString>& TitoliRighe() {
  static const QHash<QString, QString> t = {
      {"CODICE", "Codice"},      {"CODICE2", "Codice2"},       {"DESCRIZIONE", "Descrizione"},
      {"UM", "UM"},              {"QTA", "Q.tà"},              {"_QTASEL", "Q.tà selezionata"},
      {"MOLT", "Molt."},         {"IMPORTO", "Prezzo un."},    {"SC1", "sc. 1"},
      {"SC2", "sc. 2"},          {"SC3", "sc. 3"},             {"TOTRIGA", "Totale"},
      {"IVA", "IVA"}};
  return t;
}

// Real values as "#,##0.00".
QVariant Mostrato(const DataSet& d, const QModelIndex& i, int ruolo, const QVariant& valore) {
  // The format follows the type of the dataset field, not the value, so a new real column is
  // formatted without being named here. A null real shows as an empty cell rather than as 0,00,
  // and roles other than text and alignment pass through unchanged.
  const TipoDato tipo = d.Field(i.column()).Tipo;
  if (ruolo == Qt::DisplayRole && (tipo == TipoDato::Reale || tipo == TipoDato::Decimale))
    return valore.isNull() ? QVariant() : QVariant(formatoNumero(valore.toDouble(), 2));
  if (ruolo == Qt::TextAlignmentRole && (tipo == TipoDato::Reale || tipo == TipoDato::Decimale))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return valore;
}

// The rows, their reals shown as the documents'.
class ModelloRighe : public ModelloTitoli {
 public:
  using ModelloTitoli::ModelloTitoli;
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    return Mostrato(*dataset(), i, ruolo, ModelloTitoli::data(i, ruolo));
  }
};

// The documents: the tick as a check box, the state as the imported or to-import icon.
class ModelloDocumenti : public ModelloTitoli {
 public:
  ModelloDocumenti(ImportazioneDocumenti& motore, QHash<QString, QString> titoli, QObject* parent)
      : ModelloTitoli(&motore.TListaDoc(), std::move(titoli), parent), motore_(motore) {}
  // Keyed by field name and looked up before the general titles. ModoFatture fills it when the
  // same fields carry other contents; while it is empty the titles given to the constructor apply.
  QHash<QString, QString> didascalie;  // the coding's own captions

  QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
    if (o == Qt::Horizontal && ruolo == Qt::DisplayRole) {
      const QString nome = dataset()->Field(s).Nome;
      if (didascalie.contains(nome)) return didascalie.value(nome);
    }
    return ModelloTitoli::headerData(s, o, ruolo);
  }
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    const QString c = dataset()->Field(i.column()).Nome;
    const QVariant v = dataset()->ValoreRiga(i.row(), i.column());
    // "S" is ticked and any other value, null included, is unticked. The display role returns
    // nothing so that the stored letter does not appear beside the box.
    if (c == QLatin1String("_SELEZIONATO")) {
      if (ruolo == Qt::CheckStateRole)
        return v.toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
      if (ruolo == Qt::DisplayRole) return {};
    }
    // The state is text read as a number: "3" gives the imported icon and "Già importato (3)",
    // while "0", an empty value or text that is not a number counts as still to import.
    if (c == QLatin1String("STATO")) {
      if (ruolo == Qt::DecorationRole) return Icona1616(v.toString().toInt() > 0 ? 40 : 41);
      if (ruolo == Qt::ToolTipRole)
        return v.toString().toInt() > 0 ? QStringLiteral("Già importato (%1)").arg(v.toString())
                                        : QStringLiteral("Da importare");
      if (ruolo == Qt::DisplayRole) return {};
    }
    return Mostrato(*dataset(), i, ruolo, ModelloTitoli::data(i, ruolo));
  }
  // The check box can be clicked in the tick column alone; the other cells are selectable but not
  // editable.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.isValid() && dataset()->Field(i.column()).Nome == QLatin1String("_SELEZIONATO"))
      f |= Qt::ItemIsUserCheckable;
    return f;
  }
  bool setData(const QModelIndex& i, const QVariant& v, int ruolo) override {
    // Seleziona takes the new state but no row, so the dataset has to stand on the clicked record
    // first. If the move fails nothing is ticked. The engine's answer is returned as the outcome
    // of the edit.
    if (ruolo != Qt::CheckStateRole || !dataset()->MoveTo(i.row())) return false;
    return motore_.Seleziona(v.toInt() == Qt::Checked);
  }

 private:
  ImportazioneDocumenti& motore_;
};

// The rows of the current document only; the rows table itself stays whole for the caller.
class RigheDelDocumento : public QSortFilterProxyModel {
 public:
  // The key column is looked up once, so the rows table must already have its fields when this
  // filter is built, and their order must not change afterwards.
  RigheDelDocumento(DataSet& righe, QObject* parent)
      : QSortFilterProxyModel(parent), righe_(righe),
        colonna_(righe.FindField(QStringLiteral("CODUNIVOCO2"))) {}
  // A null key means no current document and hides all the rows. An empty key that is not null is
  // a real value and would match rows whose CODUNIVOCO2 is empty, so the two must not be confused.
  void Mostra(const QString& chiave) {
    chiave_ = chiave;
    invalidateFilter();
  }

 protected:
  // The source row is used directly as the record number of righe_, which holds because the source
  // model is built on that same table. Putting a sorting model between them would break the match.
  bool filterAcceptsRow(int riga, const QModelIndex&) const override {
    return !chiave_.isNull() && righe_.ValoreRiga(riga, colonna_).toString() == chiave_;
  }

 private:
  DataSet& righe_;
  int colonna_;
  QString chiave_;
};

// Names that the dataset does not have are skipped, so one list can serve tables with differing
// fields.
void NascondiColonne(GrigliaOrv* g, const DataSet& d, const QStringList& nomi) {
  for (const QString& n : nomi) {
    const int c = d.FindField(n);
    if (c >= 0) g->setColonnaVisibile(c, false);
  }
}

}  // namespace

// Builds the controls and their connections but reads no documents. The order matters in places:
// several slots use widgets created further down, so initial values are set where no slot can run
// too early.
TWPrincImpoDoc::TWPrincImpoDoc(TDM_RK& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), motore_(dm) {
  setObjectName(QStringLiteral("TWPrincImpoDoc"));
  setWindowTitle(motore_.Didascalia);
  resize(1100, 720);
  auto* l = new QVBoxLayout(this);

  auto* filtri = new QGroupBox(QStringLiteral("FILTRI SU DOCUMENTI"), this);
  // Two lines: what is read (kind, period, the read button), then what is shown of it.
  auto* colonna = new QVBoxLayout(filtri);
  auto* lf = new QHBoxLayout;
  auto* lf2 = new QHBoxLayout;
  colonna->addLayout(lf);
  colonna->addLayout(lf2);
  lf->addWidget(new QLabel(QStringLiteral("Tipo doc.:"), filtri));
  CBTipoDoc = new QComboBox(filtri);
  CBTipoDoc->setObjectName(QStringLiteral("CBTipoDoc"));
  CBTipoDoc->setMinimumWidth(220);
  lf->addWidget(CBTipoDoc);
  lf->addWidget(new QLabel(QStringLiteral("Periodo:"), filtri));
  CBPeriodo = new QComboBox(filtri);
  CBPeriodo->setObjectName(QStringLiteral("CBPeriodo"));
  CBPeriodo->setMinimumWidth(140);
  CBAnno = new QComboBox(filtri);
  CBAnno->setObjectName(QStringLiteral("CBAnno"));
  lf->addWidget(CBPeriodo);
  lf->addWidget(CBAnno);
  CKImportati = new QCheckBox(QStringLiteral("DOC. GIA' IMPORTATI"), filtri);
  CKImportati->setObjectName(QStringLiteral("CKImportati"));
  CKDaImportare = new QCheckBox(QStringLiteral("DOC. DA IMPORTARE"), filtri);
  CKDaImportare->setObjectName(QStringLiteral("CKDaImportare"));
  // The boxes are ticked before they are connected. The other way round, toggled would run
  // ApplicaFiltro at once, while EdNumero and the grids are still null pointers.
  for (QCheckBox* c : {CKImportati, CKDaImportare}) {
    c->setChecked(true);
    lf2->addWidget(c);
    connect(c, &QCheckBox::toggled, this, &TWPrincImpoDoc::ApplicaFiltro);
  }
  lf2->addWidget(new QLabel(QStringLiteral("Numero like"), filtri));
  EdNumero = new QLineEdit(filtri);
  EdNumero->setObjectName(QStringLiteral("EdNumero"));
  EdNumero->setPlaceholderText(QStringLiteral("%xyz%"));
  EdNumero->setMinimumWidth(160);
  lf2->addWidget(EdNumero);
  auto* cercaNumero = new QPushButton(QStringLiteral("Cerca"), filtri);
  cercaNumero->setObjectName(QStringLiteral("BCercaNumero"));
  auto* pulisciNumero = new QPushButton(QStringLiteral("Pulisci"), filtri);
  pulisciNumero->setObjectName(QStringLiteral("BPulisciNumero"));
  lf2->addWidget(cercaNumero);
  lf2->addWidget(pulisciNumero);
  lf2->addStretch();
  connect(cercaNumero, &QPushButton::clicked, this, &TWPrincImpoDoc::ApplicaFiltro);
  connect(EdNumero, &QLineEdit::returnPressed, this, &TWPrincImpoDoc::ApplicaFiltro);
  // Clearing the text does not filter by itself, because typing in EdNumero is not connected to
  // the filter: it is applied on Cerca, on Enter or here.
  connect(pulisciNumero, &QPushButton::clicked, this, [this] {
    EdNumero->clear();
    ApplicaFiltro();
  });
  BQuery = new QPushButton(QStringLiteral("Leggi documenti"), filtri);
  BQuery->setObjectName(QStringLiteral("BQuery"));
  lf->addWidget(BQuery);
  lf->addStretch();
  connect(BQuery, &QPushButton::clicked, this, &TWPrincImpoDoc::BQueryClick);
  l->addWidget(filtri);

  opzioni_ = new QGroupBox(QStringLiteral("OPZIONI IMPORTAZIONE"), this);
  auto* lo = new QHBoxLayout(opzioni_);
  lo->addWidget(new QLabel(QStringLiteral("Preleva dati dalla cartella"), opzioni_));
  EdCartella = new QLineEdit(opzioni_);
  EdCartella->setObjectName(QStringLiteral("EdCartella"));
  lo->addWidget(EdCartella, 1);
  auto* cartella = new QPushButton(QStringLiteral("..."), opzioni_);
  cartella->setObjectName(QStringLiteral("BCartella"));
  lo->addWidget(cartella);
  connect(cartella, &QPushButton::clicked, this, &TWPrincImpoDoc::SceltaCartella);
  // Keeps the engine's folder equal to the text at each change, whether typed, chosen or set by
  // InitGrossista.
  connect(EdCartella, &QLineEdit::textChanged, this,
          [this](const QString& t) { motore_.Cartella = t; });
  auto* lTestate = new QLabel(QStringLiteral("File testate"), opzioni_);
  EdTestate = new QLineEdit(opzioni_);
  EdTestate->setObjectName(QStringLiteral("EdTestate"));
  auto* lDettagli = new QLabel(QStringLiteral("File dettagli"), opzioni_);
  EdDettagli = new QLineEdit(opzioni_);
  EdDettagli->setObjectName(QStringLiteral("EdDettagli"));
  for (QWidget* w : {static_cast<QWidget*>(lTestate), static_cast<QWidget*>(EdTestate),
                     static_cast<QWidget*>(lDettagli), static_cast<QWidget*>(EdDettagli)}) {
    lo->addWidget(w);
    w->hide();
  }
  l->addWidget(opzioni_);

  auto* divisore = new QSplitter(Qt::Vertical, this);
  documenti_ = new GrigliaOrv(divisore);
  documenti_->setObjectName(QStringLiteral("GDocumenti"));
  auto* modello = new ModelloDocumenti(motore_, TitoliDocumenti(), this);
  documenti_->setModel(modello);
  MemTable& lista = motore_.TListaDoc();
  const QStringList ordine = {"_SELEZIONATO", "STATO",        "TIPO", "NUMERAZIONE",
                              "DATAEMISS",    "CAUSALE",      "IMPORTONETTO", "IVA",
                              "IMPORTOIVATO", "RIFORDINE"};
  // Model columns are numbered like the dataset's fields, so this changes just the place on
  // screen. Field indexes stay valid for the widths and the hidden columns set below.
  for (int i = 0; i < ordine.size(); ++i)
    documenti_->setPosizioneColonna(lista.FindField(ordine.at(i)), i);
  documenti_->setLarghezzaColonna(lista.FindField("_SELEZIONATO"), 30);
  documenti_->setLarghezzaColonna(lista.FindField("STATO"), 30);
  documenti_->setLarghezzaColonna(lista.FindField("CAUSALE"), 200);
  NascondiColonne(documenti_, lista,
                  {"CODUNIVOCO", "KEYGEST", "LISTINO", "CODIFICA", "DataSDI", "IDENTSDI",
                   "NOMEFILESDI"});
  righe_ = new GrigliaOrv(divisore);
  righe_->setObjectName(QStringLiteral("GRighe"));
  MemTable& dett = motore_.TDettDoc();
  // Rows pass from the table to ModelloRighe, which formats them, then through the filter to the
  // grid. The filter drops rows but no columns, so field indexes of dett are also the grid's
  // column numbers.
  righeDocumento_ = new RigheDelDocumento(dett, this);
  righeDocumento_->setSourceModel(new ModelloRighe(&dett, TitoliRighe(), this));
  righe_->setModel(righeDocumento_);
  const QStringList ordineRighe = {"CODICE", "CODICE2", "DESCRIZIONE", "UM",  "QTA", "_QTASEL",
                                   "MOLT",   "IMPORTO", "SC1",         "SC2", "SC3", "TOTRIGA",
                                   "IVA"};
  for (int i = 0; i < ordineRighe.size(); ++i)
    righe_->setPosizioneColonna(dett.FindField(ordineRighe.at(i)), i);
  righe_->setLarghezzaColonna(dett.FindField("CODICE"), 150);
  righe_->setLarghezzaColonna(dett.FindField("DESCRIZIONE"), 320);
  NascondiColonne(righe_, dett,
                  {"CODICE2", "SC1", "SC2", "SC3", "CODUNIVOCO2", "ID", "_SELEZIONATO", "NRIGA"});
  divisore->setStretchFactor(0, 3);
  divisore->setStretchFactor(1, 2);
  l->addWidget(divisore, 1);
  // A Qt view gets a new selection model each time a model is set, so this connection must come
  // after setModel; made earlier, it would listen to an object no longer in use.
  connect(documenti_->vista()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { AggiornaRighe(); });

  opzioniFatture_ = new QGroupBox(QStringLiteral("OPZIONI IMPORTAZIONE"), this);
  opzioniFatture_->setObjectName(QStringLiteral("OpzioniFatture"));
  auto* lof = new QHBoxLayout(opzioniFatture_);
  CKUsaDataEmiss = new QCheckBox(QStringLiteral("USA DATA EMISSIONE (NON DATA RICEZIONE)"),
                                 opzioniFatture_);
  CKUsaDataEmiss->setObjectName(QStringLiteral("CKUsaDataEmiss"));
  CKNoDettagli = new QCheckBox(QStringLiteral("NON IMPORTARE DETTAGLI"), opzioniFatture_);
  CKNoDettagli->setObjectName(QStringLiteral("CKNoDettagli"));
  // Hidden on its own account, so it stays hidden when ModoFatture shows the group around it. Its
  // value still counts: it is loaded from the engine, passed to the import and saved on closing.
  CKNoDettagli->hide();
  lof->addWidget(CKUsaDataEmiss);
  lof->addWidget(CKNoDettagli);
  lof->addStretch();
  for (QCheckBox* c : {CKUsaDataEmiss, CKNoDettagli})
    connect(c, &QCheckBox::toggled, this, &TWPrincImpoDoc::ApplicaFiltro);
  opzioniFatture_->hide();
  l->addWidget(opzioniFatture_);

  auto* bottoni = new QHBoxLayout;
  bottoni->addStretch();
  BImporta = new QPushButton(QStringLiteral("Importa documenti selezionati"), this);
  BImporta->setObjectName(QStringLiteral("BImporta"));
  // Nothing is ticked yet; AggiornaBottone enables it once the engine counts at least one selected
  // document.
  BImporta->setEnabled(false);
  BImporta->setMinimumWidth(260);
  BEsci = new QPushButton(QStringLiteral("Esci"), this);
  BEsci->setObjectName(QStringLiteral("BEsci"));
  bottoni->addWidget(BImporta);
  bottoni->addWidget(BEsci);
  l->addLayout(bottoni);
  connect(BImporta, &QPushButton::clicked, this, &TWPrincImpoDoc::BImportaClick);
  // Goes through the overridden done, so the invoice options are saved on this way out too. No is
  // 7, not zero: a caller must compare the result with Si and not test it as true or false.
  connect(BEsci, &QPushButton::clicked, this, [this] { done(No); });

  menu_ = new QMenu(this);
  QAction* forza = menu_->addAction(QStringLiteral("Forza \"IMPORTATO\""));
  forza->setObjectName(QStringLiteral("ForzaIMPORTATO"));
  QAction* rimuovi = menu_->addAction(QStringLiteral("Rimuovi flag \"IMPORTATO\""));
  rimuovi->setObjectName(QStringLiteral("RimuoviIMPORTATO"));
  menu_->addSeparator();
  QAction* esporta = menu_->addAction(QStringLiteral("Esporta elenco su Excel"));
  esporta->setObjectName(QStringLiteral("EsportaExcel"));
  connect(forza, &QAction::triggered, this, [this] { Importato(true); });
  connect(rimuovi, &QAction::triggered, this, [this] { Importato(false); });
  connect(esporta, &QAction::triggered, this, &TWPrincImpoDoc::Esporta);
  QTreeView* vista = documenti_->vista();
  vista->setContextMenuPolicy(Qt::CustomContextMenu);
  // Qt gives the point relative to the viewport of a scroll area, not to the whole view; mapping
  // from the view itself would shift the menu by the height of the header.
  connect(vista, &QWidget::customContextMenuRequested, this, [this, vista](const QPoint& p) {
    menu_->popup(vista->viewport()->mapToGlobal(p));
  });

  // The engine calls back into this window, so the destructor has to take the function away again.
  motore_.SelezioneCambiata = [this] { AggiornaBottone(); };
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
}

// The engine is a member and is destroyed after this body, when the derived part of the window is
// already going. Without the reset, a selection change at that point would call AggiornaBottone on
// a window being destroyed.
TWPrincImpoDoc::~TWPrincImpoDoc() { motore_.SelezioneCambiata = nullptr; }

// To be called before the first show: DoFormShow runs once and decides from the source set here
// whether to switch to the received invoices. Setting the folder's text also fires textChanged,
// which writes the same value back to the engine. The returned text is the engine's own, passed on
// without being shown.
QString TWPrincImpoDoc::InitGrossista(const QString& codifica) {
  opzioniFatture_->hide();
  const QString r = motore_.InitGrossista(codifica);
  setWindowTitle(motore_.Didascalia);
  EdCartella->setText(motore_.Cartella);
  EdTestate->setText(motore_.Testate);
  EdDettagli->setText(motore_.Dettagli);
  return r;
}

void TWPrincImpoDoc::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt sends a show event each time the window is shown again; the flag keeps the combo boxes from
  // being filled twice and the user's choices from being reset.
  if (!FattoFormShow) DoFormShow();
}

void TWPrincImpoDoc::DoFormShow() {
  FattoFormShow = true;
  CBPeriodo->addItems(VociPeriodo());
  CaricaComboPeriodo(CBPeriodo, CBAnno, QStringLiteral("0"));
  CBTipoDoc->addItems({QStringLiteral("DOCUMENTI DI TRASPORTO"), QStringLiteral("FATTURE"),
                       QStringLiteral("NOTE DI CREDITO")});
  CBTipoDoc->setCurrentIndex(0);
  CBTipoDoc->setEnabled(false);
  if (motore_.Provenienza == ImportazioneDocumenti::FattureRicevute) ModoFatture();
}

// Turns the window into the list of received invoices: no folder, no rows grid, and two columns
// that get the captions of what they hold for this source.
void TWPrincImpoDoc::ModoFatture() {
  opzioni_->hide();
  righe_->hide();
  // The cast is valid because the constructor gives this grid a ModelloDocumenti and no other
  // model is set on it here.
  auto* modello = static_cast<ModelloDocumenti*>(documenti_->model());
  modello->didascalie = {{"CAUSALE", "Mittente"}, {"RIFORDINE", "Data ricev. SDI"}};
  NascondiColonne(documenti_, motore_.TListaDoc(), {"IMPORTONETTO", "IVA"});
  opzioniFatture_->show();
  // If the saved option differs from the box, toggled fires and ApplicaFiltro runs, so the engine
  // has to accept a filter before any documents have been read.
  CKUsaDataEmiss->setChecked(motore_.UsaDataEmissione());
  CKNoDettagli->setChecked(motore_.NonImportareDettagli());
}

void TWPrincImpoDoc::BQueryClick() {
  // Import goes off before the list is read again, so that ticks of the previous list cannot leave
  // it enabled. It comes back through SelezioneCambiata.
  BImporta->setEnabled(false);
  motore_.Cartella = EdCartella->text();
  motore_.Leggi(CBPeriodo->currentText(), CBAnno->currentText());
  ApplicaFiltro();
  AggiornaRighe();
}

// For a wholesaler's files nothing is imported here: closing with Si tells the caller to take the
// ticked documents from the two tables. Received invoices are imported at once and the window
// stays open; the message counts the documents the engine returned, so three entries give
// "Documenti importati: 3".
void TWPrincImpoDoc::BImportaClick() {
  if (motore_.Provenienza != ImportazioneDocumenti::FattureRicevute) {
    done(Si);
    return;
  }
  const QList<qint64> fatti =
      motore_.ImportaFattureSelezionate(CKUsaDataEmiss->isChecked(), CKNoDettagli->isChecked());
  dm_.interazione().Messaggio(
      fatti.isEmpty() ? QStringLiteral("Nessun documento importato.")
                      : QStringLiteral("Documenti importati: %1").arg(fatti.size()),
      TMInformazione, QStringLiteral("Ok"));
}

// The options are saved whatever the result code, leaving without importing included. This happens
// before the base class hides the window and ends exec.
void TWPrincImpoDoc::done(int r) {
  // Closed by the window's own close too: the dialog's close comes here.
  if (motore_.Provenienza == ImportazioneDocumenti::FattureRicevute)
    motore_.SalvaOpzioniFatture(CKUsaDataEmiss->isChecked(), CKNoDettagli->isChecked());
  QDialog::done(r);
}

// Run by the engine when the selection changes. The caption comes from the engine too, so text and
// count agree.
void TWPrincImpoDoc::AggiornaBottone() {
  const int n = motore_.Selezionati();
  BImporta->setEnabled(n > 0);
  BImporta->setText(motore_.DidascaliaImporta());
}

// Besides filtering the rows, this moves the cursor of TListaDoc to the grid's current document,
// and Importato relies on that. The index is first mapped back to the source, as the row on screen
// may differ from the record number when the grid is sorted. Without a current document the key
// stays null and the rows grid is empty.
void TWPrincImpoDoc::AggiornaRighe() {
  const QModelIndex corrente = documenti_->indiceSorgente(documenti_->vista()->currentIndex());
  MemTable& lista = motore_.TListaDoc();
  QString chiave;
  if (corrente.isValid() && lista.MoveTo(corrente.row()))
    chiave = lista.Value("CODUNIVOCO").toString();
  static_cast<RigheDelDocumento*>(righeDocumento_)->Mostra(chiave);
}

// The rows are refreshed after the filter because the document that was current may no longer be
// listed.
void TWPrincImpoDoc::ApplicaFiltro() {
  motore_.Filtra(CKImportati->isChecked(), CKDaImportare->isChecked(), EdNumero->text());
  AggiornaRighe();
}

void TWPrincImpoDoc::SceltaCartella() {
  // A folder that does not exist is not offered as the starting point; the dialog then gets an
  // empty path.
  const QString iniziale = QDir(EdCartella->text()).exists() ? EdCartella->text() : QString();
  const QString scelta = SelezionaCartella(this, iniziale);
  // An empty choice means the user cancelled, and the previous folder stays both in the box and in
  // the engine.
  if (scelta.isEmpty()) return;
  EdCartella->setText(scelta);
  motore_.ImpostaCartella(scelta);
}

// Serves both menu entries: true marks the document as imported, false removes the mark.
// ImpostaImportato takes no document, so the list's cursor must be placed first; when it returns
// false the list is left as it is.
void TWPrincImpoDoc::Importato(bool forza) {
  AggiornaRighe();  // the document under the cursor
  if (!motore_.ImpostaImportato(forza)) return;
  // The mark shows at once: the document is posted again and counted.
  MemTable& lista = motore_.TListaDoc();
  if (lista.Edit()) lista.Post();
}

void TWPrincImpoDoc::Esporta() {
  const QString file = ScegliFileDestinazione(
      QStringLiteral("~TempExportFromOV").toUpper(), cartellaDesktop(), QStringLiteral(".xls"),
      QStringLiteral("Cartella MS Excel"), true, true, QString(), this);
  if (file.isEmpty()) return;
  QString errore;
  // The name actually written can differ from the chosen one, so the same result is used both for
  // the export and for opening the file.
  const QString scritto = NomeFileExcelScritto(file);
  if (!motore_.EsportaElenco(scritto, &errore)) {
    dm_.interazione().Messaggio(
        QStringLiteral("Esportazione non riuscita: ") + errore, TMErrore, QStringLiteral("Ok"));
    return;
  }
  dm_.interazione().MostraFile(scritto);
}

namespace {

// The window as the documents' service sees it.
class FinestraImportaDoc : public IFinestraImportaDoc {
 public:
  // The adapter owns the window, which has no parent. It must therefore live as long as a window
  // shown without exec, and destroying it closes the window.
  explicit FinestraImportaDoc(TDM_RK& dm) : w_(std::make_unique<TWPrincImpoDoc>(dm)) {}
  void InitGrossista(const QString& codifica) override { w_->InitGrossista(codifica); }
  void MostraNonModale() override {
    w_->show();
    w_->raise();
  }
  // Returns Si (6) after the import button, No (7) after Esci, and Qt's zero when the window is
  // simply closed.
  int EseguiModale() override { return w_->exec(); }
  // References into the engine inside the window: they are still readable after exec has returned,
  // since closing just hides the window, but not once the adapter is destroyed.
  MemTable& TListaDoc() override { return w_->motore().TListaDoc(); }
  MemTable& TDettDoc() override { return w_->motore().TDettDoc(); }

 private:
  std::unique_ptr<TWPrincImpoDoc> w_;
};

}  // namespace

// Each call of the factory makes a new window with its own engine and tables, so two import
// windows do not share ticks or filters.
void RegistraFinestraImportaDoc(TDM_RK& dm) {
  dm.setFabbricaImportaDoc([](TDM_RK& d) -> std::unique_ptr<IFinestraImportaDoc> {
    return std::make_unique<FinestraImportaDoc>(d);
  });
}

}  // namespace orv
