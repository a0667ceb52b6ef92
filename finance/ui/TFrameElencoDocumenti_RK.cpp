/*
 * Shows documents in a grid with a filter bar, a toolbar and popup menus, and turns clicks and
 * drops into calls on elenco_, which holds the TDoc dataset. The constructor builds widgets and
 * menus once. InitFrameDocumenti then loads parameters, rights and layout, and ends with
 * BQueryClick, which copies the filter bar into elenco_.filtri and runs the query. Many commands
 * act on TDoc's current row, so the cursor moves to the clicked row before the menu is prepared or
 * a document opened. Menu entries are found again by caption or object name, which makes those
 * strings part of the logic.
 */
#include "finance/ui/TFrameElencoDocumenti_RK.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/util/DatePeriodi.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/lifecycle/CollegamentiDocumenti.h"
#include "finance/elenco/FatturaElettronicaElenco.h"
#include "core/ui/Icone1616.h"
#include "documents/ui/TWQuickDocumenti_RK.h"
#include "finance/derivati/RilascioElenco.h"
#include "finance/movimenti/MovimentiMagazzino.h"
#include "finance/ui/ModelloTitoli.h"
#include "finance/ui/TFrameEvasioneOrdini_RK.h"
#include "finance/ui/TFrameMovMag_RK.h"
#include "finance/ui/TWLiqProvv.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {

// Gives the number to pass to Icona1616, or -1 for no icon. ICONA and STATO_FE are looked up by
// their text; the CONTIENE... columns are numbers whose icon depends on being above zero.
int IconaStato(const QString& campo, const QVariant& v) {
  // The lookup is on the exact text, without trimming or case folding: "INVIATA" gives 241, while
  // a text not listed here gives -1 and so an empty cell.
  static const QHash<QString, int> fe = {
      {"DA INVIARE CON URGENZA", 239}, {"INVIATA", 241}, {"INVIATA (DA RICONTROLLARE)", 235},
      {"CONSEGNATA", 243}, {"ACCETTATA PER DECORRENZA TERMINI", 243},
      {"CONSEGNATA IN ATTESA ACCETTAZIONE", 236}, {"INVIATA NON RECAPITATA", 238},
      {"SCARTATA", 234}, {"RIFIUTATA", 238}, {"ACCETTATA", 243}, {"XML", 245}};
  if (campo == QLatin1String("ICONA")) return IconaStatoMovimento(v.toString());
  if (campo == QLatin1String("STATO_FE")) return fe.value(v.toString(), -1);
  // The text columns have returned by now. A null or non-numeric value converts to 0 and ends here
  // without an icon.
  if (v.toLongLong() <= 0) return -1;
  if (campo == QLatin1String("CONTIENEMANODOPERA")) return 93;
  if (campo == QLatin1String("CONTIENEARTICOLI")) return 55;
  if (campo == QLatin1String("CONTIENEALTRO")) return 130;
  return -1;
}

// The grid's model: captions, state icons with their text hidden, the selection as a check box.
class ModelloElenco : public ModelloTitoli {
 public:
  using ModelloTitoli::ModelloTitoli;
  // Takes a column of the dataset, not a column position in the view, which the user may have
  // moved or grouped.
  QString campo(int colonna) const { return dataset()->Field(colonna).Nome; }
  // Handles the check box and icon columns first and leaves the other columns and roles to the
  // base class, so a role such as tooltip still gets the base answer even in an icon column.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    const QString c = campo(i.column());
    if (c == QLatin1String("SELEZIONATO")) {
      // Anything other than exactly "S", a null included, shows as unchecked.
      if (ruolo == Qt::CheckStateRole)
        return dataset()->ValoreRiga(i.row(), i.column()).toString() == QLatin1String("S")
                   ? Qt::Checked
                   : Qt::Unchecked;
      // Without this the stored "S" or "N" would be written beside the check box.
      if (ruolo == Qt::DisplayRole) return QVariant();
    }
    static const QStringList conIcona = {"ICONA", "STATO_FE", "CONTIENEMANODOPERA",
                                         "CONTIENEARTICOLI", "CONTIENEALTRO"};
    // Both roles go through the same lookup, so a cell cannot show its icon and its text together.
    if (conIcona.contains(c) && (ruolo == Qt::DecorationRole || ruolo == Qt::DisplayRole)) {
      const QVariant v = dataset()->ValoreRiga(i.row(), i.column());
      const int n = IconaStato(c, v);
      if (ruolo == Qt::DecorationRole) return n >= 0 ? QVariant(Icona1616(n)) : QVariant();
      // "Stato" keeps its label as text when it has no icon; the others show no text.
      if (n >= 0 || c != QLatin1String("ICONA")) return QVariant();
    }
    return ModelloTitoli::data(i, ruolo);
  }
  // Builds the flags from scratch, without the base class and without ItemIsEditable: the one
  // change a user can make in a cell is to tick SELEZIONATO.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.isValid() && campo(i.column()) == QLatin1String("SELEZIONATO")) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  // Writes the tick through the dataset, which moves its cursor to the ticked row. The Post also
  // fires the AfterPost handler set by the frame, and that is what refreshes the counter of
  // selected rows.
  bool setData(const QModelIndex& i, const QVariant& v, int ruolo) override {
    if (ruolo != Qt::CheckStateRole || campo(i.column()) != QLatin1String("SELEZIONATO")) return false;
    DataSet& d = *dataset();
    // Edit works on the current row, so a failed move has to stop here or the tick would land on
    // another document.
    if (!d.MoveTo(i.row())) return false;
    d.Edit();
    d.SetValue("SELEZIONATO", v.toInt() == Qt::Checked ? "S" : "N");
    return d.Post();
  }
};

namespace {

// Keys must be in upper case, because headerData upper-cases the field name before looking it up.
// A field missing here shows its own name as header.
const QHash<QString, QString>& Titoli() {
  static const QHash<QString, QString> t = {
      {"SELEZIONATO", " "}, {"STATO_FE", "Stato inoltro"}, {"ICONA", "Stato"}, {"DESCR", "Causale"},
      {"PROGRESSIVO", "Progr."}, {"NUMERAZIONE", "Numerazione"}, {"NUMERO", "Numero"},
      {"CODICE", "Riferim. esterno"}, {"DATAEMISS", "Data emiss."},
      {"DATACREAZ", "Data creaz./ricev."}, {"FILIDESTDOC", "Cod. cliente"},
      {"FILIDESTMERCE", "Cod. dest."}, {"RAGSOC1", "Cliente/Fornitore"}, {"CAP1", "CAP cliente"},
      {"PROV1", "Prov. cliente"}, {"RAGSOC2", "Rag soc. destinatario"},
      {"INDIRIZZO2", "Indirizzo dest."}, {"CAP2", "CAP dest."}, {"CITTA2", "Città dest."},
      {"PROV2", "Prov. dest."}, {"RAGSOCAGENTE", "Agente"}, {"COMMESSA2", "Commessa"},
      {"RAGSOCLIQ", "Liquidatore"}, {"GRUPPO", "Gruppo doc."}, {"RITACC", "Ritenuta d'acconto"},
      {"TOTIMPONIBILE", "Totale Imponibile"}, {"TOTIVA", "Totale IVA"},
      {"TOTALEANETTORITENUTA", "Totale"}, {"ZONA", "Zona"}, {"ID_CLI", "Ident. intest."},
      {"ID_CLI2", "Ident. destin."}, {"PROTOCOLLO", "Prot."}, {"ALLEGATI", "All."},
      {"NOTE", "Note"}, {"CONTIENEMANODOPERA", "Manod."}, {"CONTIENEARTICOLI", "Articoli"},
      {"CONTIENEALTRO", "Altro"}, {"TOTCOSTI", "Costi"}, {"TOTPROVVIGIONE", "Provv."},
      {"TOTPROVVMATURATA", "Provv. maturata"}, {"TOTPROVVIGIONELIQUIDATA", "Provv. liq."},
      {"LIQUIDAZIONE_PROVVIGIONE", "Stato liquidazione"}, {"DCOMMESSA", "Descr. commessa"},
      {"RICARICO", "% ric."}, {"DESCRIZIONE", "Tipo documento"}};
  return t;
}

// The columns shown at start, in their order; the others can be shown by the user. The type
// goes first: the grid writes the group captions in its first column.
const QStringList& Visibili() {
  // The place in this list is also the column position that ImpostaColonne assigns, so inserting a
  // name shifts those after it.
  static const QStringList v = {
      "DESCRIZIONE", "SELEZIONATO", "STATO_FE", "ICONA", "DESCR", "PROGRESSIVO", "NUMERAZIONE",
      "DATAEMISS", "DATACREAZ", "RAGSOC1", "RAGSOC2", "INDIRIZZO2", "RAGSOCAGENTE",
      "TOTIMPONIBILE", "TOTIVA", "PROTOCOLLO"};
  return v;
}

// Takes the first value of a dialog result that may be a list or a single value. An empty list
// gives an invalid QVariant, which later converts to 0 or an empty string.
QVariant Primo(const QVariant& v) {
  return v.typeId() == QMetaType::QVariantList ? v.toList().value(0) : v;
}

}  // namespace

// The order of the steps matters: the model needs elenco_.TDoc, ImpostaColonne needs the grid to
// have its model, and CostruisciMenu needs the two tool buttons it attaches menus to.
TFrameElencoDocumenti_RK::TFrameElencoDocumenti_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), elenco_(dm) {
  setObjectName(QStringLiteral("FrameElencoDocumenti"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  // Filter bar.
  filtri_ = new QGroupBox(QStringLiteral("FILTRI SU DOCUMENTI"), this);
  filtri_->setObjectName(QStringLiteral("PFiltri"));
  auto* lf = new QHBoxLayout(filtri_);
  lf->addWidget(new QLabel(QStringLiteral("Filtri:"), filtri_));
  tipi_ = new QToolButton(filtri_);
  tipi_->setObjectName(QStringLiteral("cxTipiDocs"));
  tipi_->setPopupMode(QToolButton::InstantPopup);
  tipi_->setMinimumWidth(160);
  menuTipi_ = new QMenu(tipi_);
  tipi_->setMenu(menuTipi_);
  lf->addWidget(tipi_);
  lf->addWidget(new QLabel(QStringLiteral("Periodo:"), filtri_));
  periodo_ = new QComboBox(filtri_);
  periodo_->setObjectName(QStringLiteral("CBPeriodo"));
  anno_ = new QComboBox(filtri_);
  anno_->setObjectName(QStringLiteral("CBAnno"));
  lf->addWidget(periodo_);
  lf->addWidget(anno_);
  // The null entry leaves the third box without a label, because it is the upper end of the number
  // range whose label stands before the second box.
  const char* etichette[] = {"Progressivo", "Numeraz. (dal/al)", nullptr, "Codice"};
  for (int i = 0; i < 4; ++i) {
    if (etichette[i]) lf->addWidget(new QLabel(QString::fromUtf8(etichette[i]), filtri_));
    cerca_[i] = new QLineEdit(filtri_);
    // The names run EdCerca, EdCerca2, EdCerca3, EdCerca4: the first has no digit and the others
    // are the index plus one.
    cerca_[i]->setObjectName(i == 0 ? QStringLiteral("EdCerca") : QStringLiteral("EdCerca%1").arg(i + 1));
    cerca_[i]->setMaximumWidth(i == 3 ? 140 : 70);
    lf->addWidget(cerca_[i]);
    // Enter in any of the four boxes does the same as the "Cerca" button.
    connect(cerca_[i], &QLineEdit::returnPressed, this, &TFrameElencoDocumenti_RK::BQueryClick);
  }
  bQuery_ = new QPushButton(QStringLiteral("Cerca"), filtri_);
  bQuery_->setObjectName(QStringLiteral("BQuery"));
  lf->addWidget(bQuery_);
  immagineCommessa_ = new QLabel(filtri_);
  immagineCommessa_->setObjectName(QStringLiteral("ImageLinkDocumenti"));
  immagineCommessa_->setPixmap(Icona1616(150).pixmap(32, 32));
  immagineCommessa_->setToolTip(QStringLiteral("TRASCINA QUI UN DOCUMENTO PER ASSOCIARLO ALLA COMMESSA"));
  immagineCommessa_->setAcceptDrops(true);
  // Drops on the picture arrive through eventFilter, which tells them from drops on the grid by
  // comparing the object.
  immagineCommessa_->installEventFilter(this);
  immagineCommessa_->hide();
  lf->addWidget(immagineCommessa_);
  lf->addStretch();
  l->addWidget(filtri_);
  connect(bQuery_, &QPushButton::clicked, this, &TFrameElencoDocumenti_RK::BQueryClick);
  // Toolbar.
  pMenu_ = new QWidget(this);
  pMenu_->setObjectName(QStringLiteral("PMenu"));
  auto* lm = new QHBoxLayout(pMenu_);
  lm->setContentsMargins(0, 0, 0, 0);
  const char* nomi[] = {"Nuovo", "Visualizza/Modifica", "Cancella"};
  for (int i = 0; i < 3; ++i) {
    b_[i] = new QPushButton(QString::fromUtf8(nomi[i]), pMenu_);
    b_[i]->setObjectName(QStringLiteral("B%1").arg(i));
    lm->addWidget(b_[i]);
    // The index is captured by value and becomes the tag that Toolbar switches on: 0 new, 1 open,
    // 2 delete.
    connect(b_[i], &QPushButton::clicked, this, [this, i] { Toolbar(i); });
  }
  lm->addStretch();
  bAvanzati_ = new QToolButton(pMenu_);
  bAvanzati_->setObjectName(QStringLiteral("B3"));
  bAvanzati_->setText(QStringLiteral("Comandi avanzati"));
  bAvanzati_->setPopupMode(QToolButton::InstantPopup);
  bStampe_ = new QToolButton(pMenu_);
  bStampe_->setObjectName(QStringLiteral("B4"));
  bStampe_->setText(QStringLiteral("Stampe"));
  bStampe_->setPopupMode(QToolButton::InstantPopup);
  for (QToolButton* b : {bAvanzati_, bStampe_}) {
    b->setMinimumWidth(135);
    lm->addWidget(b);
  }
  l->addWidget(pMenu_);
  // Grid.
  griglia_ = new GrigliaOrv(this);
  griglia_->setObjectName(QStringLiteral("GrigliaDocumenti"));
  // The model keeps a pointer to a dataset that is a member of this frame, which is why the
  // destructor has to detach things in a fixed order.
  modello_ = new ModelloElenco(&elenco_.TDoc, Titoli(), this);
  griglia_->setModel(modello_);
  l->addWidget(griglia_, 1);
  status_ = new QLabel(QStringLiteral(" Selezionati: nessuno"), this);
  status_->setObjectName(QStringLiteral("StatusBarra"));
  l->addWidget(status_);
  // Has to follow setModel, since it asks the grid how many columns there are.
  ImpostaColonne();

  // Posts made while Tag is 1 do not recount the selection. The menu's selection commands call
  // AggiornaContatore themselves once Seleziona has returned.
  elenco_.TDoc.AfterPost = [this](DataSet& d) {
    if (d.Tag != 1) AggiornaContatore();
  };
  // Mouse and drop events of a Qt item view reach its viewport, not the view itself, so the filter
  // and the drop flag go there.
  griglia_->vista()->viewport()->installEventFilter(this);
  griglia_->vista()->viewport()->setAcceptDrops(true);
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->indexAt(p));
    // PreparaMenu reads the document's type and flags from the current row, so the cursor must be
    // on the clicked row first.
    if (s.isValid()) elenco_.TDoc.MoveTo(s.row());
    PreparaMenu(s.isValid() ? ColonnaPremuta(s.row(), s.column()) : QString());
    // PreparaMenu may hide everything, for example on a click outside the rows. Separators are not
    // counted, so a menu made of nothing but lines is not opened.
    bool qualcuna = false;
    for (QAction* a : popup_->actions()) qualcuna = qualcuna || (a->isVisible() && !a->isSeparator());
    if (qualcuna) popup_->popup(griglia_->vista()->viewport()->mapToGlobal(p));
  });
  // Kept as a replaceable function so that the start of a drag can be separated from the blocking
  // exec call. QDrag takes ownership of the mime data; a replacement receives that pointer and has
  // to look after it.
  avviaTrascinamento = [this](QMimeData* dati) {
    auto* drag = new QDrag(this);
    drag->setMimeData(dati);
    drag->exec(Qt::CopyAction);
  };
  CostruisciMenu();
}

// Members are destroyed before QWidget deletes its children, so grid and model would outlive
// elenco_ for a moment. Detaching the model and the callback here keeps them from reaching a
// dataset that is gone.
TFrameElencoDocumenti_RK::~TFrameElencoDocumenti_RK() {
  elenco_.TDoc.AfterPost = nullptr;
  griglia_->setModel(nullptr);
}

// Sets the starting look of the grid: which columns show, their order and widths, the grouping and
// the sums. A layout restored in InitFrameDocumenti is applied on top of it.
void TFrameElencoDocumenti_RK::ImpostaColonne() {
  // Goes through the columns of the dataset, so one added there later starts hidden until its name
  // is put in Visibili.
  for (int c = 0; c < griglia_->numeroColonne(); ++c)
    griglia_->setColonnaVisibile(c, Visibili().contains(elenco_.TDoc.Field(c).Nome));
  // Positions are given from left to right, so each move leaves the columns already placed where
  // they are: DESCRIZIONE goes to 0, SELEZIONATO to 1, and so on.
  for (int i = 0; i < Visibili().size(); ++i)
    griglia_->setPosizioneColonna(elenco_.TDoc.FindField(Visibili().at(i)), i);
  for (const auto& [c, w] : QList<QPair<const char*, int>>{
           {"DESCRIZIONE", 250}, {"SELEZIONATO", 28}, {"STATO_FE", 80}, {"ICONA", 150},
           {"RAGSOC1", 200}})
    griglia_->setLarghezzaColonna(elenco_.TDoc.FindField(QString::fromLatin1(c)), w);
  const int tipo = elenco_.TDoc.FindField(QStringLiteral("DESCRIZIONE"));
  // Groups by document type, which is why the loops over the view below must allow for lines that
  // are not documents.
  if (tipo >= 0) griglia_->setRaggruppamento({tipo});
  for (const char* s : {"TOTIMPONIBILE", "TOTIVA", "TOTALEANETTORITENUTA", "TOTCOSTI",
                        "TOTPROVVIGIONE", "TOTPROVVIGIONELIQUIDATA", "TOTPROVVMATURATA"}) {
    const int c = elenco_.TDoc.FindField(QString::fromLatin1(s));
    // Amounts missing from the dataset are skipped, so the same list serves even if a field is not
    // there.
    if (c >= 0) griglia_->setRiepilogo(c, Riepilogo::Somma);
  }
}

// Returns null for a tag outside 0 to 2; the two menu buttons, named B3 and B4, are not reachable
// this way.
QPushButton* TFrameElencoDocumenti_RK::bottone(int tag) const { return tag >= 0 && tag < 3 ? b_[tag] : nullptr; }

// Looks through the actions of all nested menus for an exact caption and returns the first match,
// or null. Submenus are found too, since a QMenu owns the action that carries its title. Rewording
// a caption means changing the lists in InitFrameDocumenti as well.
QAction* TFrameElencoDocumenti_RK::voce(const QString& caption) const {
  const QList<QAction*> tutte = findChildren<QAction*>();
  for (QAction* a : tutte)
    if (a->text() == caption) return a;
  return nullptr;
}

void TFrameElencoDocumenti_RK::Mostra(const QString& testo, int tipo) {
  dm_.interazione().Messaggio(testo, tipo, QStringLiteral("Ok"));
}

// Reports a batch in one message: a heading with the count, then one line per document with its id
// and reason. Two failures of a cost recalculation start with "Ricalcolo costi: non riuscito su 2
// documenti." An empty list shows nothing, so callers can pass the result straight in.
void TFrameElencoDocumenti_RK::Falliti(const QList<QPair<qint64, QString>>& f, const QString& cosa) {
  if (f.isEmpty()) return;
  QStringList r;
  for (const auto& [id, m] : f) r << QStringLiteral("%1: %2").arg(id).arg(m.trimmed());
  Mostra(QStringLiteral("%1: non riuscito su %2 documenti.\r").arg(cosa).arg(f.size()) + r.join("\r"),
         TMErrore);
}

qint64 TFrameElencoDocumenti_RK::Corrente() const { return elenco_.Corrente(); }

// Moves the cursor to the row behind a view cell. It returns false, without moving, when the cell
// has no source row, as on a group line or empty space.
bool TFrameElencoDocumenti_RK::VaiA(const QModelIndex& cellaVista) {
  const QModelIndex s = griglia_->indiceSorgente(cellaVista);
  return s.isValid() && elenco_.TDoc.MoveTo(s.row());
}

// --- menus ------------------------------------------------------------------------------------

void TFrameElencoDocumenti_RK::CostruisciMenu() {
  // The entries are created once. PreparaMenu later shows, hides and refills them for the clicked
  // row, and finds the top-level ones by the captions written here.
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupGrigliaEleDoc"));
  // Returns the new action so that a caller can still name it, make it checkable or keep it in a
  // list.
  auto azione = [this](QMenu* m, const QString& testo, std::function<void()> f) {
    QAction* a = m->addAction(testo);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
  };
  const QStringList selezione = {"Seleziona/Deseleziona", "Seleziona tutto", "Deseleziona tutto",
                                 "Inverti selezione"};
  // Each command works out the complete new selection and hands it to Seleziona, an empty list
  // clearing it. One separator follows each entry except "Seleziona tutto", which stays next to
  // "Deseleziona tutto".
  for (int tag = 0; tag < 4; ++tag) {
    azione(popup_, selezione.at(tag), [this, tag] {
      QList<qint64> ids = elenco_.Selezionati();
      const qint64 c = Corrente();
      // Toggles the current document within the existing selection and leaves the other ids as
      // they are.
      if (tag == 0) {
        if (ids.contains(c)) ids.removeAll(c);
        else ids << c;
      }
      if (tag == 1) ids = elenco_.DocumentiAVideo();
      if (tag == 2) ids.clear();
      // Starts from the documents on screen, so a selected one that is not on screen drops out.
      // With 5, 6 and 7 on screen and 6 selected, the result is 5 and 7.
      if (tag == 3) {
        QList<qint64> inversi;
        for (qint64 id : elenco_.DocumentiAVideo())
          if (!ids.contains(id)) inversi << id;
        ids = inversi;
      }
      elenco_.Seleziona(ids);
      AggiornaContatore();
    });
    if (tag != 1) popup_->addSeparator();
  }
  // E-invoice: the legend, the state commands, sending and the XML files.
  QMenu* fe = popup_->addMenu(QStringLiteral("Fatturazione elettronica"));
  QMenu* legenda = fe->addMenu(QStringLiteral("Legenda simboli"));
  // The icon numbers repeat those of IconaStato, so a change there has to be made here too or the
  // legend will no longer match the grid. A -1 adds the entry without an icon.
  const QList<QPair<QString, int>> voci = {
      {"NON INVIATA", -1}, {"DA INVIARE CON URGENZA", 239}, {"INVIATA", 241},
      {"INVIATA (DA RICONTROLLARE LO STATO)", 235}, {"CONSEGNATA", 243},
      {"ACCETTATA PER DECORRENZA TERMINI (solo PA)", 243},
      {"CONSEGNATA IN ATTESA ACCETTAZIONE (solo PA)", 236}, {"SCARTATA", 234},
      {"RIFIUTATA (solo PA)", 238}, {"ACCETTATA (solo PA)", 243}};
  for (const auto& [t, i] : voci) legenda->addAction(i >= 0 ? Icona1616(i) : QIcon(), t);
  QMenu* stato = fe->addMenu(QStringLiteral("Stato del documento"));
  // An empty text means success and shows nothing. The text FENonDisponibile is compared as a
  // whole, so that a missing service appears as a notice and not as an error.
  auto esitoFE = [this](const QString& errori) {
    if (!errori.trimmed().isEmpty())
      Mostra(errori, errori == QString::fromUtf8(FENonDisponibile) ? TMAvviso : TMErrore);
  };
  azione(stato, QStringLiteral("Aggiorna stato"), [this, esitoFE] { esitoFE(elenco_.AggiornaStatoFE()); });
  QMenu* forza = stato->addMenu(QStringLiteral("Forza stato"));
  const QStringList forzati = {"RESET DELLO STATO", "CONSEGNATA", "RIFIUTATA (solo PA)",
                               "ACCETTATA (solo PA)"};
  // The position in the list is the tag passed to ForzaStato, so the captions cannot be reordered
  // on their own.
  for (int tag = 0; tag < 4; ++tag)
    azione(forza, forzati.at(tag), [this, tag] {
      // The confirmation login: the dialog hands back what the user typed.
      const auto credenziali = [this](QString& utente, QString& password) {
        IFinestreDM* f = dm_.finestreDM();
        // Gives false when no window service is present, and otherwise whatever Login returns; the
        // typed values come back through the two references.
        return f && f->Login(QStringLiteral("Inserisci utente e password per confermare"),
                             [&](const QString& u, const QString& p) {
                               utente = u;
                               password = p;
                               return true;
                             });
      };
      QString errore;
      // A false result with an empty message stays silent, the pattern used by most commands here.
      if (!elenco_.ForzaStato(tag, credenziali, &errore) && !errore.isEmpty()) Mostra(errore, TMErrore);
    });
  azione(fe, QStringLiteral("Invia"), [this, esitoFE] { esitoFE(elenco_.InviaFE()); });
  // The XML folder: the setting, or one asked (and stored when the user wants).
  auto cartellaXml = [this]() -> QString {
    QString c = elenco_.CartellaXmlFE();
    const bool daImpostazione = !c.isEmpty();
    if (!daImpostazione) c = SelezionaCartella(this, QString());
    // A cancelled choice and a folder that no longer exists both give an empty string, which the
    // callers take as the sign to stop.
    if (c.isEmpty() || !QDir(c).exists()) return {};
    // Asked after the existence check, and just for a folder chosen now, so an unusable path is
    // never stored and a configured one raises no question.
    if (!daImpostazione &&
        dm_.interazione().Messaggio(QStringLiteral("Memorizzare la cartella scelta come predefinita?"),
                                    TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
      elenco_.MemorizzaCartellaXmlFE(c);
    return c;
  };
  QMenu* xml = fe->addMenu(QStringLiteral("Crea XML"));
  azione(xml, QStringLiteral("...solo il documento attivo"), [this, esitoFE, cartellaXml] {
    // Checked before the folder is asked for, so the user does not choose one for a command that
    // cannot run.
    if (!dm_.registrato<IFatturaElettronicaElenco>()) return esitoFE(QString::fromUtf8(FENonDisponibile));
    const QString c = cartellaXml();
    if (!c.isEmpty()) esitoFE(elenco_.CreaXmlFE({Corrente()}, c));
  });
  azione(xml, QStringLiteral("...tutti i documenti a video"), [this, esitoFE, cartellaXml] {
    if (!dm_.registrato<IFatturaElettronicaElenco>()) return esitoFE(QString::fromUtf8(FENonDisponibile));
    // With no visible rows there is nothing to export, so the folder is not asked for either.
    if (griglia_->righeVisibili() == 0) return;
    const QString c = cartellaXml();
    if (c.isEmpty()) return;
    // Every group is opened first, so collapsed ones count too.
    griglia_->espandiTutto();
    QList<qint64> ids;
    QTreeView* v = griglia_->vista();
    // indexBelow follows the lines as the view shows them, in the user's order and with the
    // filters applied. Group lines have no source row and are skipped.
    for (QModelIndex i = v->model()->index(0, 0); i.isValid(); i = v->indexBelow(i)) {
      const QModelIndex s = griglia_->indiceSorgente(i);
      if (s.isValid())
        ids << elenco_.TDoc.ValoreRiga(s.row(), elenco_.TDoc.FindField("PROGRESSIVO")).toLongLong();
    }
    // The total is the number of ids, and the callback advances the bar by one per outcome. The
    // bar can be null, hence the test before Avanza.
    std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(
        {QStringLiteral("Attendere..."), static_cast<int>(ids.size()), false, RichiestaAvanzamento::Finestra});
    // Each document's outcome as soon as its work is durable.
    elenco_.CreaXmlFE(ids, c, [&](const QString& esito) {
      esitoFE(esito);
      if (barra) barra->Avanza();
    });
  });
  popup_->addSeparator();
  // These two submenus stay empty here: their entries depend on the row, and PreparaMenu fills
  // them each time.
  apriCollegato_ = popup_->addMenu(QStringLiteral("Apri documento collegato"));
  scollega_ = popup_->addMenu(QStringLiteral("Scollega da"));
  QMenu* flag = popup_->addMenu(QStringLiteral("Flag di Fatturazione"));
  for (const char* dove : {"su documento attivo", "sui documenti selezionati"}) {
    QMenu* m = flag->addMenu(QString::fromUtf8(dove));
    // One loop builds both submenus, and the caption decides whether FlagFatturazione gets the
    // active document or the selected ones.
    const bool selezionati = QString::fromUtf8(dove) != QLatin1String("su documento attivo");
    const QList<QPair<const char*, const char*>> voci = {
        {"Segue fattura = \"Sì\"", "S"}, {"Segue fattura = \"No\"", "N"},
        {"Imponi flag di fatturazione avvenuta (forzata)", "31"}};
    for (const auto& [t, valore] : voci)
      azione(m, QString::fromUtf8(t), [this, selezionati, valore = QString::fromLatin1(valore)] {
        derivati_.FlagFatturazione(valore, selezionati);
      });
  }
  popup_->addSeparator();
  azione(popup_, QStringLiteral("Visualizza PDF (se disponibile)"), [this] {
    // Three separate cases leave nothing to show: a dataset not open, one without rows, and a
    // current row without an id.
    if (!elenco_.TDoc.Active() || elenco_.TDoc.IsEmpty() || Corrente() == 0) return;
    if (!dm_.VisualizzaDocumentoPDF(elenco_.TDoc, QStringLiteral("Documenti"), Corrente()))
      Mostra(QStringLiteral("Nessun PDF associato al documento."), TMAvviso);
  });
  sepOfferta_ = popup_->addSeparator();
  // The order of these four is repeated as the tag list in PreparaMenu, which sets the ticks by
  // position; both must change together.
  const QList<QPair<QString, int>> offerte = {
      {"In carico", 29}, {"Valutazione in corso", 30}, {"Approvata", 28}, {"Rifiutata", 27}};
  for (const auto& [t, tag] : offerte) {
    QAction* a = azione(popup_, t, [this, t = t, tag = tag] {
      QString errore;
      if (!elenco_.StatoOfferta(tag, t, &errore) && !errore.isEmpty()) Mostra(errore, TMErrore);
    });
    // Qt flips the tick on the click itself, whether or not the change succeeds. PreparaMenu sets
    // it again from the row the next time the menu opens.
    a->setCheckable(true);
    offerta_ << a;
  }
  sepRapportino_ = popup_->addSeparator();
  // These entries carry no command; their ticks are set in PreparaMenu from the row's SEGUEF.
  for (const char* t : {"Inserita da tecnico", "Approvata da tecnico", "Approvata da ufficio"}) {
    QAction* a = popup_->addAction(QString::fromUtf8(t));
    a->setCheckable(true);
    rapportino_ << a;
  }
  popup_->addSeparator();
  // Joins the list as its fourth item, so it appears and disappears with the three states, while
  // PreparaMenu sets ticks for indexes 0 to 2 alone.
  rapportino_ << azione(popup_, QStringLiteral("Trasforma in verbale di intervento"), [this] { derivati_.Verbale(); });
  azione(popup_, QStringLiteral("Trasforma i documenti selezionati"), [this] {
    const QList<qint64> ids = elenco_.Selezionati();
    QVariant r;
    // The empty selection is tested first, so the dialog does not open for nothing. "FAT" is the
    // value handed to it as a start, and a result other than 1 ends the command.
    if (ids.isEmpty() || dm_.DoDialogs(4, QStringLiteral("Tipo documento di destinazione"), {}, {},
                                       QVariantList{QStringLiteral("FAT")}, r, true) != 1)
      return;
    QStringList rifiutati;
    QString errore;
    derivati_.Trasforma(ids, Primo(r).toString().trimmed(), &rifiutati, &errore);
    // The general error joins the refused documents so that the user sees one message instead of
    // two.
    if (!errore.isEmpty()) rifiutati << errore;
    if (!rifiutati.isEmpty()) Mostra(QStringLiteral("Documenti non trasformati:\r") + rifiutati.join(u'\r'), TMAvviso);
  });
  popup_->addSeparator();
  QMenu* costi = popup_->addMenu(QStringLiteral("Ricalcolo costi di acquisto (su documenti selezionati)"));
  // The tag tells RicalcolaCosti where to take the cost from: 0 is the article record, 1 the last
  // purchase.
  for (int tag = 0; tag < 2; ++tag)
    azione(costi, tag == 0 ? QStringLiteral("da anagrafica articoli") : QStringLiteral("da ultimo acquisto"),
           [this, tag] { Falliti(elenco_.RicalcolaCosti(tag), QStringLiteral("Ricalcolo costi")); });
  sepStatoOrdine_ = popup_->addSeparator();
  azione(popup_, QStringLiteral("Ricalcola stato ordine"), [this] {
    QString errore;
    // An empty result alone is not reported; it takes an error text as well.
    if (elenco_.StatoOrdine(&errore).isEmpty() && !errore.isEmpty()) Mostra(errore, TMErrore);
  });
  QMenu* provv = popup_->addMenu(QStringLiteral("Provvigioni"));
  riassegna_ = provv->addMenu(QStringLiteral("Riassegna agente"));
  // Gives a document an agent and a commission, then spreads it again with SpalmaProvvigioni.
  // Agent 0 means removal: no dialog opens and the commission stays at -1. For another agent the
  // user confirms a value, starting from that agent's PROVVBASE.
  auto assegna = [this](qint64 documento, qint64 agente) {
    double provv = -1;
    if (agente != 0) {
      QVariant base;
      PrimoValore(dm_.Connessione, QStringLiteral("Select PROVVBASE from SOGGETTI where PROGRESSIVO=?"),
                  {agente}, &base);
      QVariant r;
      if (dm_.DoDialogs(6, QStringLiteral("Assegnazione provvigione"), QVariantList{2}, QVariant(),
                        QVariantList{base.toDouble()}, r, true) != 1) {
        // Cancelling the dialog leaves the agent unassigned but still recalculates the document's
        // commissions.
        Falliti(elenco_.SpalmaProvvigioni({documento}), QStringLiteral("Ricalcolo provvigioni"));
        return;
      }
      provv = Primo(r).toDouble();
    }
    QString errore;
    if (!elenco_.AssegnaProvvigione(documento, agente, provv, &errore) && !errore.isEmpty())
      Mostra(errore, TMErrore);
    // Runs after a failed assignment too, so the user may get two messages.
    Falliti(elenco_.SpalmaProvvigioni({documento}), QStringLiteral("Ricalcolo provvigioni"));
  };
  azione(provv, QStringLiteral("Riassegna provvigione (generale)"), [this, assegna] {
    // Passes the agent already on the row, so what changes is the commission. PreparaMenu enables
    // this entry when AGE is above zero, which keeps agent 0, the removal case, out of this path.
    assegna(Corrente(), elenco_.TDoc.Value("AGE").toLongLong());
  })->setObjectName(QStringLiteral("Riassegnaprovvigionegenerale1"));
  // Connected to the submenu, not to its entries, because PreparaMenu deletes and recreates those.
  // The agent's id travels in the action's data, with 0 for "Rimuovi agente".
  connect(riassegna_, &QMenu::triggered, this, [this, assegna](QAction* a) {
    assegna(Corrente(), a->data().toLongLong());
  });
  azione(provv, QStringLiteral("Visualizza pagamenti collegati"), [this] {
    const QString d = elenco_.TDoc.Value("DESCRIZIONE").toString() + " nr. " +
                      elenco_.TDoc.Value("NUMERAZIONE").toString() + " del " +
                      formatoData(elenco_.TDoc.Value("DATAEMISS").toDate());
    dm_.OperazioneSuFinestra(171, QVariantList{QString::number(Corrente()), d});
  });
  QMenu* ricalcola = provv->addMenu(QStringLiteral("Ricalcola/Riallinea provvigioni..."));
  azione(ricalcola, QStringLiteral("singolo"), [this] {
    Falliti(elenco_.SpalmaProvvigioni({Corrente()}), QStringLiteral("Ricalcolo provvigioni"));
  });
  azione(ricalcola, QStringLiteral("su tutti i documenti a video"), [this] {
    // The documents on screen: rows in collapsed groups are not.
    QList<qint64> ids;
    QTreeView* v = griglia_->vista();
    // Unlike the XML command, this does not expand the groups first. With two groups of three rows
    // and the first one open, the walk passes five lines and collects three ids.
    for (QModelIndex i = v->model()->index(0, 0); i.isValid(); i = v->indexBelow(i)) {
      const QModelIndex s = griglia_->indiceSorgente(i);
      if (s.isValid())
        ids << elenco_.TDoc.ValoreRiga(s.row(), elenco_.TDoc.FindField("PROGRESSIVO")).toLongLong();
    }
    Falliti(elenco_.SpalmaProvvigioni(ids), QStringLiteral("Ricalcolo provvigioni"));
  });
  // The date lives in the caption: DataLiquidazioniDaCaption reads it back as the dialog's
  // starting value, and the text is refreshed after each run. The action is kept because
  // BQueryClick refreshes it too.
  ricalcolaAllaData_ = azione(provv, elenco_.CaptionLiquidazioniAl, [this] {
    QVariant r;
    if (dm_.DoDialogs(5, QStringLiteral("Data: "), QVariant(), QVariant(),
                      DataLiquidazioniDaCaption(elenco_.CaptionLiquidazioniAl), r, true) != 1)
      return;
    elenco_.LiquidazioniAl(Primo(r).toDate());
    ricalcolaAllaData_->setText(elenco_.CaptionLiquidazioniAl);
  });
  ricalcolaAllaData_->setObjectName(QStringLiteral("Ricalcolaalladata1"));
  popup_->addSeparator();
  QMenu* aspetto = popup_->addMenu(QStringLiteral("Aspetto griglia"));
  const QStringList layout = {"Imposta come visualizzazione predefinita",
                              "Reset visualizzazione predefinita", "Salva impostazione delle colonne",
                              "Carica impostazione delle colonne"};
  // The position is the operation code given to SalvaRipristinaGriglia, so these captions must
  // keep their order. InitFrameDocumenti calls the same function with code 4.
  for (int tag = 0; tag < 4; ++tag)
    azione(aspetto, layout.at(tag), [this, tag] {
      dm_.SalvaRipristinaGriglia(griglia_, elenco_.parametri.NomeLayout(), tag, QString());
    });

  // Print menu.
  stampe_ = new QMenu(this);
  azione(stampe_, QStringLiteral("Stampa il documento attivo"), [this] {
    // A current id of 0 means there is no document, so nothing is printed.
    if (Corrente() != 0) dm_.VisualizzaDocumento(Corrente());
  });
  azione(stampe_, QStringLiteral("Stampa i documenti selezionati"), [this] {
    QStringList ids;
    for (qint64 id : elenco_.Selezionati()) ids << QString::number(id);
    if (!ids.isEmpty()) dm_.LanciaStampaDocumenti(ids);
  });
  stampe_->addSeparator();
  // The mode chooses the envelopes: 2 for the active document, 3 for the selected ones whose
  // address differs, 4 for all the selected ones. With none to print it ends before a file is
  // written.
  auto buste = [this](int modo) {
    if (elenco_.Buste(modo).isEmpty()) return;
    const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("Buste_%1.pdf").arg(SecondiDelGiorno()));
    QString errore;
    if (!elenco_.StampaBustePdf(file, &errore))
      Mostra(errore, TMErrore);
    else
      dm_.interazione().MostraFile(file);
  };
  azione(stampe_, QStringLiteral("Stampa busta del documento attivo"), [buste] { buste(2); });
  QMenu* busteSel = stampe_->addMenu(QStringLiteral("Stampa buste dei documenti selezionati"));
  azione(busteSel, QStringLiteral("stampa solo se l'indirizzo è diverso"), [buste] { buste(3); });
  azione(busteSel, QStringLiteral("stampale tutte"), [buste] { buste(4); });
  stampe_->addSeparator();
  azione(stampe_, QStringLiteral("Esporta elenco documenti su Excel"), [this] {
    const QString nome = ScegliFileDestinazione(
        QStringLiteral("~TempExportFromOV").toUpper(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QStringLiteral(".xls"),
        QStringLiteral("Cartella MS Excel"), true, true, QString(), this);
    // An empty name means that no destination was chosen, so the export ends quietly.
    if (nome.isEmpty()) return;
    QString errore;
    if (!elenco_.Esporta(nome, &errore)) return Mostra(errore, TMErrore);
    dm_.interazione().MostraFile(nome);
  });
  bStampe_->setMenu(stampe_);

  // Advanced menu.
  avanzati_ = new QMenu(this);
  // InitFrameDocumenti finds this submenu by its object name in order to fill it, so the name must
  // not change.
  avanzati_->addMenu(QStringLiteral("Crea documenti derivati"))->setObjectName(QStringLiteral("Creadocumentiderivati1"));
  grossisti_ = avanzati_->addMenu(QStringLiteral("Importazione di \"Documenti esterni\""));
  grossisti_->setObjectName(QStringLiteral("Importazionedocumentiesterni1"));
  azione(avanzati_, QStringLiteral("Controllo numerazione progressiva"), [this] {
    QStringList righe;
    QString errore;
    if (!elenco_.ControllaNumerazione(righe, &errore) || righe.isEmpty()) return;
    QVariant r;
    dm_.DoDialogs(8, QStringLiteral("Probabili errori di numerazione riscontrati:"), righe,
                  QVariant(), 0, r, false);
  });
  bAvanzati_->setMenu(avanzati_);
}

// Fits the popup to the clicked column and the current row, which the caller must have set
// beforehand. The special cases come first and return early: modal use, no column, e-invoice
// state, agent. The ordinary menu is what remains.
void TFrameElencoDocumenti_RK::PreparaMenu(const QString& colonna) {
  colonnaPremuta_ = colonna;
  // Just the top-level entries; what is inside a submenu keeps its own visibility.
  const QList<QAction*> alto = popup_->actions();
  auto mostra = [&](bool si) {
    for (QAction* a : alto) a->setVisible(si);
  };
  // Changes the entries with exactly this caption and leaves the others alone, so it is used after
  // mostra has set a common state.
  auto vedi = [&](const QString& caption, bool si) {
    for (QAction* a : alto)
      if (a->text() == caption) a->setVisible(si);
  };
  if (modale_) {
    mostra(false);
    vedi(QStringLiteral("Visualizza PDF (se disponibile)"), true);
    return;
  }
  // Hiding everything is how the caller learns that no menu should open.
  if (colonna.isEmpty()) return mostra(false);
  if (colonna == QLatin1String("MENU_PA")) {
    mostra(false);
    return vedi(QStringLiteral("Fatturazione elettronica"), true);
  }
  const QString tipo = elenco_.TDoc.Value("TIPODOC").toString();
  const QString flag = elenco_.TDoc.Value("FLAG_SYS").toString();
  const QString seguef = elenco_.TDoc.Value("SEGUEF").toString().trimmed();
  // Matches part of the name, so RAGSOCAGENTE and any other column with AGENTE in its name open
  // the commission menu.
  if (colonna.contains(QLatin1String("AGENTE"))) {
    mostra(false);
    vedi(QStringLiteral("Provvigioni"), true);
    // Read again on each opening, so the agents are those in the table at that moment. If the
    // query fails, "Rimuovi agente" is the one entry left.
    riassegna_->clear();
    QAction* r = riassegna_->addAction(Icona1616(8), QStringLiteral("Rimuovi agente"));
    r->setData(0);
    QSqlQuery q(dm_.Connessione);
    if (ApriControllato(q, QStringLiteral("Select PROGRESSIVO, RAGSOC from SOGGETTI where "
                                          "TIPOSOGG='A' order by RAGSOC")))
      while (q.next())
        riassegna_->addAction(Icona1616(83), q.value(1).toString().trimmed().left(50))
            ->setData(q.value(0).toLongLong());
    if (QAction* g = findChild<QAction*>(QStringLiteral("Riassegnaprovvigionegenerale1")))
      g->setEnabled(elenco_.TDoc.Value("AGE").toLongLong() > 0);
    return;
  }
  // Everything is made visible before the exceptions below, because the last opening may have
  // hidden most of it.
  mostra(true);
  vedi(QStringLiteral("Fatturazione elettronica"), false);
  vedi(QStringLiteral("Provvigioni"), false);
  // Linked documents, rebuilt for this row.
  apriCollegato_->clear();
  scollega_->clear();
  const QString link = elenco_.TDoc.Value("DOCDEST").toString();
  const bool conLink = !link.trimmed().isEmpty();
  apriCollegato_->menuAction()->setEnabled(conLink);
  // The property "diritti" is true for a user without edit rights, so it blocks the command. While
  // it is unset it converts to false and the link decides alone.
  scollega_->menuAction()->setEnabled(conLink && scollega_->property("diritti").toBool() == false);
  if (conLink) {
    QStringList ids, righe;
    // Fills two parallel lists, ids and captions. A caption missing at some position becomes an
    // empty text instead of an out-of-range read.
    EstraiDestinazione(dm_.Connessione, link, ids, &righe);
    for (int i = 0; i < ids.size(); ++i) {
      const qint64 id = ids.at(i).toLongLong();
      const QString caption = righe.value(i);
      QAction* a = apriCollegato_->addAction(Icona1616(150), caption);
      a->setObjectName(QStringLiteral("SSSSS_%1").arg(id));
      // The id is copied into the handler, so the entry keeps pointing to its document even if the
      // dataset's cursor moves.
      connect(a, &QAction::triggered, this, [this, id] {
        if (id > 0) dm_.VisualizzaDocumento(id);
      });
      QAction* k = scollega_->addAction(Icona1616(155), caption);
      k->setObjectName(QStringLiteral("KKKKK_%1").arg(id));
      connect(k, &QAction::triggered, this, [this, id, caption] {
        QString errore;
        if (!elenco_.Scollega(id, caption, &errore) && !errore.isEmpty()) Mostra(errore, TMErrore);
      });
    }
  }
  const bool offerta = tipo == QLatin1String("OFF");
  sepOfferta_->setVisible(offerta);
  bool ok = false;
  // SEGUEF can hold a letter such as "S" or a number, and ok tells the two apart. "30" gives ok
  // with s = 30; "S" gives ok false, and the defaults below apply.
  int s = seguef.toInt(&ok);
  for (QAction* a : offerta_) {
    a->setVisible(offerta);
    a->setChecked(false);
  }
  if (offerta) {
    // An offer whose SEGUEF is not a number counts as 29, so "In carico" is ticked. With "28" the
    // third entry, "Approvata", is ticked instead.
    const int stato = ok ? s : 29;
    const QList<int> tag = {29, 30, 28, 27};
    for (int i = 0; i < 4; ++i) offerta_[i]->setChecked(tag[i] == stato);
  }
  const bool buo = flag == QLatin1String("BUO");
  sepRapportino_->setVisible(buo);
  for (int i = 0; i < rapportino_.size(); ++i) {
    rapportino_[i]->setVisible(buo);
    // The first three entries stand for 20, 21 and 22, so a SEGUEF of "21" ticks "Approvata da
    // tecnico". A value that is not a number counts as 0 and ticks none.
    if (i < 3) rapportino_[i]->setChecked(buo && (ok ? s : 0) == 20 + i);
  }
  // BUO is accepted either as the document type or as the system flag, hence the extra test.
  vedi(QStringLiteral("Flag di Fatturazione"),
       QStringList{"BUO", "VER", "DDT", "RDT"}.contains(tipo) || buo);
  const bool ordine = tipo == QLatin1String("ODC") || tipo == QLatin1String("OAF");
  vedi(QStringLiteral("Ricalcola stato ordine"), ordine);
  sepStatoOrdine_->setVisible(ordine);
}

// Names the clicked column for PreparaMenu. It reads the row by number and does not move the
// cursor, so eventFilter can call it on a mouse press without disturbing the view.
QString TFrameElencoDocumenti_RK::ColonnaPremuta(int riga, int colonna) {
  if (riga < 0 || colonna < 0) return {};
  const QString campo = elenco_.TDoc.Field(colonna).Nome.toUpper();
  if (campo == QLatin1String("STATO_FE")) {
    const int fPA = elenco_.TDoc.FindField("TIPODOCPA"), fFlag = elenco_.TDoc.FindField("FLAG_SYS");
    const QString pa = elenco_.TDoc.ValoreRiga(riga, fPA).toString();
    const QString flag = elenco_.TDoc.ValoreRiga(riga, fFlag).toString();
    // The e-invoice menu needs both a filled TIPODOCPA and one of these three flags. Otherwise the
    // plain field name is returned and the ordinary menu appears.
    if (!pa.trimmed().isEmpty() && QStringList{"VEN", "RVE", "COR"}.contains(flag))
      return QStringLiteral("MENU_PA");
  }
  return campo;
}

// The text is made by elenco_, so eventFilter moves the cursor to the pressed row before asking
// for it.
QString TFrameElencoDocumenti_RK::TestoTrascinamento() { return elenco_.TestoTrascinamento(); }

// Handles drops on the grid and on the job picture, the start of a drag, and the double click.
// Returning true keeps an event from the view; presses and releases are just noted and passed on,
// so that selection goes on working.
bool TFrameElencoDocumenti_RK::eventFilter(QObject* o, QEvent* e) {
  // The job picture is made before the grid.
  if (!griglia_) return QWidget::eventFilter(o, e);
  if ((o == griglia_->vista()->viewport() || o == immagineCommessa_) &&
      (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
    auto* d = static_cast<QDropEvent*>(e);
    // Drags carrying no text are not accepted, but the event is still consumed, so the view's own
    // drag handling does not step in.
    if (d->mimeData()->hasText()) d->acceptProposedAction();
    return true;
  }
  if (e->type() == QEvent::Drop && (o == griglia_->vista()->viewport() || o == immagineCommessa_)) {
    auto* d = static_cast<QDropEvent*>(e);
    const QString testo = d->mimeData()->text();
    if (o == immagineCommessa_) RilasciaSuImmagine(testo);
    else Rilascia(testo, d->position().toPoint());
    d->acceptProposedAction();
    return true;
  }
  if (o == griglia_->vista()->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) {
      auto* m = static_cast<QMouseEvent*>(e);
      const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->indexAt(m->position().toPoint()));
      colonnaPremuta_ = s.isValid() ? ColonnaPremuta(s.row(), s.column()) : QString();
      // A left press on a row prepares a drag, except on the check box column, where a small
      // movement during the click would otherwise start one.
      premuto_ = s.isValid() && m->button() == Qt::LeftButton &&
                 colonnaPremuta_ != QLatin1String("SELEZIONATO");
      inizioPressione_ = m->position().toPoint();
      rigaPremuta_ = s.isValid() ? s.row() : -1;
    } else if (e->type() == QEvent::MouseMove && premuto_) {
      auto* m = static_cast<QMouseEvent*>(e);
      // Movement is the sum of the horizontal and vertical distance. With a start distance of 10,
      // a move of 6 and 3 is still a click, while 6 and 4 starts the drag.
      if ((m->position().toPoint() - inizioPressione_).manhattanLength() >=
          QApplication::startDragDistance()) {
        // Cleared before the drag starts, because exec runs its own event loop and the button
        // release may not come back here.
        premuto_ = false;
        // The cursor moves only now: moving it on the press would reset the view's click.
        if (rigaPremuta_ >= 0) elenco_.TDoc.MoveTo(rigaPremuta_);
        auto* dati = new QMimeData;
        dati->setText(TestoTrascinamento());
        if (avviaTrascinamento) avviaTrascinamento(dati);
        return true;
      }
    } else if (e->type() == QEvent::MouseButtonRelease) {
      premuto_ = false;
    } else if (e->type() == QEvent::MouseButtonDblClick) {
      // Read here rather than from the view's signal, which a first click's move of the
      // cursor can swallow.
      premuto_ = false;
      auto* m = static_cast<QMouseEvent*>(e);
      // VaiA puts the cursor on the clicked row before Apri reads it, and it fails on a group
      // line, which is then left to the view.
      if (m->button() == Qt::LeftButton && VaiA(griglia_->vista()->indexAt(m->position().toPoint()))) {
        Apri();
        return true;
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

// --- filters and query ----------------------------------------------------------------------

void TFrameElencoDocumenti_RK::RiempiTipi() {
  // Rebuilds the type menu from elenco_.tipi, which holds the real state; the ticks are a copy of
  // it. Each action stores its index in Voci(), counting the headings too.
  menuTipi_->clear();
  const QList<VoceTipo>& voci = elenco_.tipi.Voci();
  for (int i = 0; i < voci.size(); ++i) {
    const VoceTipo& v = voci.at(i);
    if (v.intestazione) {
      menuTipi_->addSection(v.descrizione);
      continue;
    }
    QAction* a = menuTipi_->addAction(v.descrizione);
    a->setCheckable(true);
    a->setChecked(elenco_.tipi.Spuntata(i));
    a->setData(i);
    // One click may change other entries as well, so all the ticks are read back from tipi, the
    // clicked one included, since Qt has already flipped it.
    connect(a, &QAction::triggered, this, [this, i] {
      elenco_.tipi.Clicca(i);
      for (QAction* x : menuTipi_->actions())
        if (x->isCheckable()) x->setChecked(elenco_.tipi.Spuntata(x->data().toInt()));
      tipi_->setText(elenco_.tipi.Testo());
    });
  }
  tipi_->setText(elenco_.tipi.Testo());
}

// Prepares the frame for a set of parameters and runs the first query. It may be called again,
// which is why the menus filled here are cleared first. It also ends modal use, so SetModale(true)
// has to come after it.
void TFrameElencoDocumenti_RK::InitFrameDocumenti(const QVariant& parametri) {
  modale_ = false;
  QString errore;
  // A failure is shown, but the setup goes on so that the frame remains usable.
  if (!elenco_.Inizializza(parametri, &errore)) Mostra(errore, TMErrore);
  RiempiTipi();
  tipi_->setEnabled(elenco_.parametri.tipiAbilitati);
  filtri_->setTitle(elenco_.CaptionFiltri());
  immagineCommessa_->setVisible(elenco_.parametri.modoCommessa);
  QDir().mkpath(QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("Configurazioni")));
  periodo_->clear();
  periodo_->addItems(VociPeriodo());
  CaricaComboPeriodo(periodo_, anno_, QStringLiteral("2"));
  // Set after the combos are filled: on a list that cannot be edited, a text that is not among the
  // items changes nothing.
  periodo_->setCurrentText(elenco_.filtri.periodo);
  // Wholesaler importers.
  grossisti_->clear();
  grossisti_->menuAction()->setEnabled(dm_.ConnessioneDocGrossisti.isOpen());
  if (dm_.ConnessioneDocGrossisti.isOpen()) {
    dm_.GetLicenzeImportaDoc();
    for (int i = 0; i < dm_.ListaGrossisti.size(); ++i) {
      QAction* a = grossisti_->addAction(dm_.ListaGrossisti.at(i));
      a->setObjectName(QStringLiteral("MMMMM_DOC_GRO_%1").arg(i));
      bool ok = false;
      const int codifica = dm_.CodificaGrossistiImpoDoc.value(i).toInt(&ok);
      // A missing or non-numeric code becomes -1, so it cannot be taken for the special code 100
      // tested below.
      a->setData(ok ? codifica : -1);
      connect(a, &QAction::triggered, this, [this, a] {
        QVariant tipo, causale;
        // Without an import factory, codes other than 100 go straight to DocumentiEsterni with no
        // type or reason. Code 100, or a registered factory, needs both dialogs first.
        if (a->data().toInt() != 100 && !dm_.fabbricaImportaDoc()) {
          elenco_.DocumentiEsterni(a->data().toInt(), QString(), QString());
          return;
        }
        if (dm_.DoDialogs(4, QStringLiteral("Nuovo documento"), {}, {}, QVariant(), tipo, true) != 1)
          return;
        // The two lists grow together, because the dialog shows the descriptions and returns a
        // position, which then picks the code. A position out of range gives an empty code.
        QStringList codici, descrizioni;
        QSqlQuery q(dm_.Connessione);
        if (ApriControllato(q, QStringLiteral("Select * from CAUSDOCEM  where ((CANCELLATO<>'S') or "
                                              "(CANCELLATO is null)) order by DESCR")))
          while (q.next()) {
            codici << q.value("CODICE").toString().trimmed();
            descrizioni << q.value("DESCR").toString().trimmed();
          }
        if (dm_.DoDialogs(9, QStringLiteral("Scelta della causale"), descrizioni, QVariant(), 0,
                          causale, true) != 1)
          return;
        QString errore;
        if (!elenco_.DocumentiEsterni(a->data().toInt(), Primo(tipo).toString(),
                                      codici.value(Primo(causale).toInt()), nullptr, &errore) &&
            !errore.isEmpty())
          Mostra(errore, TMErrore);
      });
    }
  }
  // Derived documents: one entry per type (their creation comes with the derived documents).
  if (QMenu* derivati = avanzati_->findChild<QMenu*>(QStringLiteral("Creadocumentiderivati1"))) {
    derivati->clear();
    for (const VoceTipo& v : elenco_.tipi.Voci())
      if (!v.intestazione && !v.flagSys.isEmpty()) {
        QAction* a = derivati->addAction(v.descrizione);
        a->setObjectName(QStringLiteral("MMMMM_") + v.codice);
        // The type is recovered from the object name: mid(6, 10) skips the six characters of
        // "MMMMM_", so "MMMMM_DDT" gives "DDT". A code longer than ten characters would be cut.
        connect(a, &QAction::triggered, this, [this, a] { CreaDerivati(a->objectName().mid(6, 10).trimmed()); });
      }
  }
  // Rights.
  const QString insemod = dm_.QUtente.value(QStringLiteral("INSEMOD_DOC")).toString();
  // An empty right counts as full access; a filled value other than "S" makes the list read-only.
  const bool sola = !insemod.isEmpty() && insemod != QLatin1String("S");
  for (QPushButton* b : b_) b->setEnabled(!sola);
  bAvanzati_->setEnabled(!sola);
  for (const char* t : {"Flag di Fatturazione", "In carico", "Valutazione in corso", "Approvata",
                        "Rifiutata"})
    if (QAction* a = voce(QString::fromUtf8(t))) a->setEnabled(!sola);
  // Kept as a property and not applied directly, because PreparaMenu enables or disables this
  // submenu for each row.
  scollega_->setProperty("diritti", sola);
  // Here the default is the other way round from a filled list of rights: printing is refused on
  // "N" alone.
  const bool stampa = dm_.QUtente.value(QStringLiteral("STAMPA_DOC")).toString() != QLatin1String("N");
  for (const char* t : {"Stampa il documento attivo", "Stampa busta del documento attivo",
                        "Stampa buste dei documenti selezionati"})
    if (QAction* a = voce(QString::fromUtf8(t))) a->setEnabled(stampa);
  // Has to come before the query, which asks for the optional columns according to what is visible
  // in the grid.
  dm_.SalvaRipristinaGriglia(griglia_, elenco_.parametri.NomeLayout(), 4, QString());
  // Hidden again whatever the restored layout says, so the first query does not request them. The
  // user can still show them and search again.
  for (const char* c : {"CONTIENEARTICOLI", "CONTIENEMANODOPERA", "CONTIENEALTRO"}) {
    const int i = elenco_.TDoc.FindField(QString::fromLatin1(c));
    if (i >= 0) griglia_->setColonnaVisibile(i, false);
  }
  BQueryClick();
}

// Copies the filter bar into elenco_.filtri, runs the query and brings counter, captions and
// groups up to date. InitFrameDocumenti, the button and Enter in the search boxes all come through
// here.
void TFrameElencoDocumenti_RK::BQueryClick() {
  // Fewer visible rows than records is taken as the sign of a filter on the grid. Answering "No"
  // keeps the filters and runs the query all the same.
  if (griglia_->righeVisibili() != elenco_.TDoc.RecordCount() &&
      dm_.interazione().Messaggio(
          QStringLiteral("Rilevati filtri sulla griglia.\rSi desidera azzerarli prima di eseguire la "
                         "query?"),
          TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
    griglia_->rimuoviFiltri();
  elenco_.filtri.tipi = elenco_.tipi.Testo();
  elenco_.filtri.periodo = periodo_->currentText();
  elenco_.filtri.anno = anno_->currentText();
  elenco_.filtri.progressivo = cerca_[0]->text();
  elenco_.filtri.numeroDal = cerca_[1]->text();
  elenco_.filtri.numeroAl = cerca_[2]->text();
  elenco_.filtri.codice = cerca_[3]->text();
  // Names the optional columns the query has to fill. The list is rebuilt each time from the
  // visible ones, so a column shown by the user gets in at the next search.
  elenco_.filtri.colonne.clear();
  for (const char* c : {"ALLEGATI", "NOTE", "CONTIENEARTICOLI", "CONTIENEMANODOPERA",
                        "CONTIENEALTRO", "TOTCOSTI", "RICARICO", "TOTPROVVMATURATA"}) {
    const int i = elenco_.TDoc.FindField(QString::fromLatin1(c));
    if (i >= 0 && griglia_->colonnaVisibile(i)) elenco_.filtri.colonne << QString::fromLatin1(c);
  }
  // Keeps the user from starting another command from the frame while the query runs. It is
  // enabled again before any message, on failure as well.
  setEnabled(false);
  QString errore;
  const bool ok = elenco_.Query(&errore);
  setEnabled(true);
  if (ricalcolaAllaData_) ricalcolaAllaData_->setText(elenco_.CaptionLiquidazioniAl);
  griglia_->comprimiTutto();
  AggiornaContatore();
  if (!ok) Mostra(errore, TMErrore);
}

void TFrameElencoDocumenti_RK::AggiornaContatore() {
  const int n = static_cast<int>(elenco_.Selezionati().size());
  status_->setText(n == 0 ? QStringLiteral(" Selezionati: nessuno") : QStringLiteral(" Selezionati: %1").arg(n));
}

// Modal use hides the toolbar, cuts the popup down to the PDF entry and makes Apri return the row
// instead of opening it.
void TFrameElencoDocumenti_RK::SetModale(bool modale) {
  modale_ = modale;
  pMenu_->setVisible(!modale);
}

void TFrameElencoDocumenti_RK::Apri() {
  if (modale_) {
    // The row has to be stored before the window closes, since the caller reads RisultatoModale
    // afterwards.
    dm_.RisultatoModale = dm_.FromTabellaToXML(elenco_.TDoc, QStringLiteral("DOCUMENTI"), 1);
    if (QWidget* host = window()) host->close();
    return;
  }
  if (Corrente() > 0) dm_.VisualizzaDocumento(Corrente());
}

// Opening and deleting need a current document and do nothing without one. "Nuovo" goes on to the
// code at the end.
void TFrameElencoDocumenti_RK::Toolbar(int tag) {
  const qint64 id = tag == 0 ? 0 : Corrente();
  if (tag == 1) {
    if (id != 0) dm_.VisualizzaDocumento(id);
    return;
  }
  if (tag == 2) {
    if (id == 0) return;
    // The row stays in the list until the next query.
    QString errore;
    if (!CicloDocumento(dm_).CancellaDocumento(id, true, &errore) && !errore.isEmpty())
      Mostra(errore, TMErrore);
    return;
  }
  // "Nuovo": in job mode the type is the list's filter, otherwise the type dialog.
  QString tipo;
  // Needs both job mode and a job code; if either is missing, the type is asked for, starting from
  // the one on the current row.
  if (elenco_.parametri.modoCommessa && !elenco_.parametri.commessaCompleta.isEmpty()) {
    tipo = elenco_.parametri.filtroTipi;
  } else {
    QVariant r;
    if (dm_.DoDialogs(4, QStringLiteral("Nuovo documento"), {}, {},
                      QVariantList{elenco_.TDoc.Value("TIPODOC")}, r, true) != 1)
      return;
    tipo = Primo(r).toString();
  }
  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm_);
  // Without a type or without the document services, no window is allocated.
  if (tipo.isEmpty() || !servizi) return;
  bool trovata = false;
  IFinestraDocumento& f = servizi->AllocaFinestraDocumento(servizi->NomeNuovoDocumento(), 0, trovata);
  // Fills the new document with type, party and job before Mostra, so the window appears with its
  // data in place.
  CicloDocumento(dm_).NuovoDocumento(f.DBDoc(), tipo, tipo, QString(),
                                     QString::number(elenco_.parametri.soggetto), QString(),
                                     QString(), QString(), elenco_.parametri.commessaCompleta);
  f.Mostra();
}

void TFrameElencoDocumenti_RK::CreaDerivati(const QString& tipo) {
  TWQuickDocumenti_RK dialogo(dm_, this);
  // A reference into the dialog: what Prepara writes is what the dialog shows, and what the user
  // changes is what Crea receives.
  OpzioniDerivati& o = dialogo.opzioni();
  // No movement chosen unless the user's last choice for these types says otherwise.
  o.movimento = -1;
  // May refuse the operation, in which case the dialog does not open.
  if (!derivati_.Prepara(tipo, o)) return;
  if (dialogo.exec() != 1) return;
  const EsitoDerivati e = derivati_.Crea(tipo, o);
  if (!e.Riepilogo().isEmpty()) Mostra(e.Riepilogo(), TMAvviso);
}

// Passes a drop on to RilasciaSuElenco with the column and row under the pointer. Outside the rows
// these are an empty name and -1, so the drop still gets through. The result tells whether
// something was done.
bool TFrameElencoDocumenti_RK::Rilascia(const QString& testo, const QPoint& punto) {
  const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->indexAt(punto));
  const QString colonna = s.isValid() ? elenco_.TDoc.Field(s.column()).Nome : QString();
  QString errore;
  const EsitoRilascio e = RilasciaSuElenco(elenco_, testo, colonna, s.isValid() ? s.row() : -1, &errore);
  if (!errore.isEmpty()) Mostra(errore, TMErrore);
  return e.fatto;
}

// The target here is the job in DatasourceCommessa, so no grid position is needed.
bool TFrameElencoDocumenti_RK::RilasciaSuImmagine(const QString& testo) {
  QString errore;
  const EsitoRilascio e = RilasciaSuCommessa(elenco_, testo, DatasourceCommessa, &errore);
  if (!errore.isEmpty()) Mostra(errore, TMErrore);
  return e.fatto;
}

// Registers the windows of this area with dm. The factories keep a reference to dm and run later,
// when a window is opened, so dm has to outlive the registrations.
void RegistraFinestreElenco(TDM_RK& dm) {
  auto crea = [&dm](TWRicarichi_RK& host, int, const QVariant& parametri) -> QWidget* {
    // The host is the frame's Qt parent and deletes it with itself.
    auto* f = new TFrameElencoDocumenti_RK(dm, &host);
    f->InitFrameDocumenti(parametri);
    return f;
  };
  // The three codes share one factory, which ignores the code it receives; what sets the lists
  // apart comes from the parameters.
  for (int codice : {50, 51, 130}) RegistroFrame::di(dm).registra(codice, crea);
  RegistraFinestreEvasione(dm);
  RegistraFinestreMovimenti(dm);
  VoceFinestra v;
  // Created without a parent, unlike the frames above, as it is registered with ApriFinestre as a
  // window of its own.
  v.crea = [&dm](int, const QVariant&) -> QWidget* { return new TWLiqProvv(dm); };
  v.nome = [](int, const QVariant&) { return QStringLiteral("LiquidazioneProvvigioni"); };
  ApriFinestre::di(dm).registra(90, v);
}

}  // namespace orv
