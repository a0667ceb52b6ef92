/*
 * Stores grid layouts and window positions as small text files in one folder and offers the
 * layouts as a strip of buttons. A layout's name lives in its file name, behind a prefix made from
 * the grid's name, so listing the folder is enough to rebuild the strip. Grids read and write
 * their own format; other tree and table views go through their header's order, widths and
 * visibility. In the strip, a button's Tag leads to its file, a click restores it, and a
 * successful save or a removal rebuilds the buttons, then clicks the one to show.
 */
#include "core/ui/LayoutGriglie.h"

#include <QCursor>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include "core/ui/TWDialogs_RK.h"
#include "core/util/FileCsvExcel.h"
#include "core/ui/MostraMessaggio.h"
#include "platform/Codifica.h"
#include "platform/IniFile.h"
#include "platform/Percorsi.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/griglia/ModelloRaggruppato.h"

namespace orv {

namespace {

const QString kPredefinita = QStringLiteral("PREDEFINITA");
const QString kPosizione = QStringLiteral("POSIZIONE");

// Files of one grid share this start: for ORDINI it is "_IMPO_ORDINI_", and the default layout
// becomes "_IMPO_ORDINI_PREDEFINITA.txt".
QString prefisso(const QString& nomeGriglia) { return "_IMPO_" + nomeGriglia + "_"; }

// False covers both a file that is not there and one that could not be removed.
bool cancellaSeEsiste(const QString& percorso) {
  return QFileInfo::exists(percorso) && QFile::remove(percorso);
}

// Walks the group tree depth first and stops at the first collapsed group. A level without rows,
// or one that holds data rows, counts as expanded.
bool visitaGruppi(const QTreeView* vista, const ModelloRaggruppato* m, const QModelIndex& padre) {
  for (int r = 0; r < m->rowCount(padre); ++r) {
    const QModelIndex i = m->index(r, 0, padre);
    if (!m->isGruppo(i)) return true;  // data rows do not count, and share no level with groups
    if (!vista->isExpanded(i)) return false;
    if (!visitaGruppi(vista, m, i)) return false;
  }
  return true;
}

}  // namespace

// Upper-cases first, then drops whatever is not a plain letter, digit or underscore: "Vista
// clienti 1" becomes "VISTACLIENTI1". The result can be empty, which callers treat as no name.
QString NomeImpostazioneValido(const QString& nome) {
  QString r;
  for (const QChar ch : nome.toUpper())
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == '_') r += ch;
  return r;
}

LayoutGriglie::LayoutGriglie(QString cartellaGriglie) : cartella_(std::move(cartellaGriglie)) {}

QString LayoutGriglie::FileImpostazione(const QString& nomeGriglia, const QString& nome) const {
  return QDir(cartella_).filePath(prefisso(nomeGriglia) + nome + ".txt");
}

// Cuts the name out between prefix and extension. For ORDINI and "_IMPO_ORDINI_ESTATE.txt" the
// prefix has 13 characters and the file name 23, so 23 - 13 - 4 = 6 are taken from position 13:
// "ESTATE". The size test refuses a file with nothing between the two; an empty result means the
// file is not a layout of this grid.
QString LayoutGriglie::NomeDaFile(const QString& nomeGriglia, const QString& nomeFile) {
  const QString p = prefisso(nomeGriglia);
  if (!nomeFile.startsWith(p, Qt::CaseInsensitive) ||
      !nomeFile.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
      nomeFile.size() <= p.size() + 4)
    return {};
  return NomeImpostazioneValido(nomeFile.mid(p.size(), nomeFile.size() - p.size() - 4));
}

// Reads the view's name from the section header on the fourth line: "[ORDINI: TcxDBTreeList]" has
// its colon at 7, so six characters from position 1 give "ORDINI". A header without a colon gives
// all the text between the brackets. An unreadable file, fewer than four lines or a fourth line
// that is no header give an empty string.
QString LayoutGriglie::SezioneVista(const QString& percorso) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QStringList righe = decodificaTesto(f.readAll()).split('\n');
  if (righe.size() < 4) return {};
  const QString r = righe.at(3).trimmed();
  if (!r.startsWith('[') || !r.endsWith(']')) return {};
  const int dueP = r.indexOf(':');
  return (dueP > 0 ? r.mid(1, dueP - 1) : r.mid(1, r.size() - 2)).trimmed();
}

QStringList LayoutGriglie::ElencoImpostazioni(const QString& nomeGriglia) const {
  QStringList tutti;
  ElencoFile(QDir(cartella_).filePath(prefisso(nomeGriglia) + "*"), tutti);
  QStringList elenco;
  for (const QString& f : tutti) {
    if (NomeDaFile(nomeGriglia, f).isEmpty()) continue;
    // The mask also matches the layouts of a grid named e.g. grid + "_RIGHE": our files carry
    // their grid's name as view section, which tells them apart.
    const QString vista = SezioneVista(QDir(cartella_).filePath(f));
    // Only a view name that is present and different excludes a file; one without a recognisable
    // header stays in the list.
    if (!vista.isEmpty() && vista.compare(nomeGriglia, Qt::CaseInsensitive) != 0) continue;
    elenco << f;
  }
  return elenco;
}

QString LayoutGriglie::percorso(const QString& file) const {
  // Joining an empty name to the folder would give the folder itself, so empty stays empty and
  // callers can test for it.
  if (file.isEmpty()) return {};
  const QFileInfo fi(file);
  if (fi.isAbsolute()) return fi.filePath();
  return QDir(cartella_).filePath(file);
}

namespace {

constexpr const char* kClasseAlbero = "TcxDBTreeList";
constexpr const char* kClasseColonnaAlbero = "TcxDBTreeListColumn";

// Save and restore both build the section name here, for example "ORDINI/Colonna0:
// TcxDBTreeListColumn". The number is the logical column, which stays the same when the user drags
// columns around.
QString SezioneColonnaAlbero(const QString& nomeGriglia, int colonna) {
  return nomeGriglia + QStringLiteral("/Colonna%1: ").arg(colonna) + kClasseColonnaAlbero;
}

// The column header of a tree list or of a plain table view; null for anything else.
QHeaderView* Intestazione(QWidget* griglia) {
  if (auto* albero = qobject_cast<QTreeView*>(griglia)) return albero->header();
  if (auto* tabella = qobject_cast<QTableView*>(griglia)) return tabella->horizontalHeader();
  return nullptr;
}

// A tree list's (or a table view's) columns: their order, widths and visibility, with the
// view's header as the file's fourth line as a grid writes it.
void SalvaAlbero(const QHeaderView* h, IniFile& ini, const QString& nomeGriglia) {
  ini.impostaSezione(QStringLiteral("Albero"),
                     {QStringLiteral("Versione=1"), QStringLiteral("Colonne=%1").arg(h->count())});
  // SezioneVista looks for this header on the fourth line, after the "Albero" header and its two
  // values. Another value in that first section would push it down and the layout would no longer
  // be matched to its grid.
  ini.impostaSezione(nomeGriglia + ": " + kClasseAlbero, {});
  for (int c = 0; c < h->count(); ++c)
    ini.impostaSezione(SezioneColonnaAlbero(nomeGriglia, c),
                       {QStringLiteral("Posizione=%1").arg(h->visualIndex(c)),
                        QStringLiteral("Larghezza=%1").arg(h->sectionSize(c)),
                        QStringLiteral("Visibile=%1").arg(h->isSectionHidden(c) ? 0 : 1)});
}

bool RipristinaAlbero(QHeaderView* h, const IniFile& ini) {
  QString vista;
  const QString suffisso = QStringLiteral(": ") + kClasseAlbero;
  // The view name comes from the file, not from the caller. Column sections end in
  // "TcxDBTreeListColumn", so the suffix test does not pick them up.
  for (const QString& s : ini.sezioni())
    if (s.endsWith(suffisso, Qt::CaseInsensitive)) vista = s.left(s.size() - suffisso.size());
  if (vista.isEmpty()) return false;
  QList<QPair<int, int>> posizioni;  // (position, column)
  for (int c = 0; c < h->count(); ++c) {
    const QString sezione = SezioneColonnaAlbero(vista, c);
    bool ok = false;
    const int larghezza = ini.valore(sezione, "Larghezza", "").toInt(&ok);
    // QHeaderView reports a hidden section as 0 wide, so a column saved while hidden has no useful
    // width and keeps the one it has now.
    if (ok && larghezza > 0) h->resizeSection(c, larghezza);
    const QString visibile = ini.valore(sezione, "Visibile", "");
    if (!visibile.isEmpty()) h->setSectionHidden(c, visibile == QLatin1String("0"));
    const int posizione = ini.valore(sezione, "Posizione", "").toInt(&ok);
    if (ok) posizioni << qMakePair(posizione, c);
  }
  // Columns are placed from the leftmost position onwards, so a later move does not disturb those
  // already set. With stored positions 2, 0, 1 for columns 0, 1, 2, column 1 goes to place 0,
  // column 2 to place 1 and column 0 ends at place 2. Moving them in column order could shift a
  // column that was already in place.
  std::sort(posizioni.begin(), posizioni.end());
  // A position beyond the present columns, as in a layout saved when the view had more of them, is
  // skipped.
  for (const auto& [posizione, c] : posizioni)
    if (posizione >= 0 && posizione < h->count()) h->moveSection(h->visualIndex(c), posizione);
  return true;
}

}  // namespace

// Writes a layout under a name that must already be valid, since it goes into the file name
// unchanged. A GrigliaOrv is tried first because it writes its own format; its header is used only
// for other views, and any other widget is refused before the disk is touched.
bool LayoutGriglie::salva(QWidget* griglia, const QString& nomeGriglia, const QString& nome) const {
  if (!griglia || nome.isEmpty()) return false;
  auto* vista = qobject_cast<GrigliaOrv*>(griglia);
  QHeaderView* albero = vista ? nullptr : Intestazione(griglia);
  if (!vista && !albero) return false;
  if (!assicuraCartella(cartella_)) return false;
  IniFile ini(FileImpostazione(nomeGriglia, nome));  // not loaded: the file is written anew
  if (vista)
    vista->salvaLayout(ini, nomeGriglia);
  else
    SalvaAlbero(albero, ini, nomeGriglia);
  return ini.salva();
}

// The file is loaded before the view is touched, so a missing or unreadable one leaves the view as
// it was.
bool LayoutGriglie::ripristina(QWidget* griglia, const QString& p) const {
  if (!griglia || p.isEmpty() || !QFileInfo(p).isFile()) return false;
  IniFile ini(p);
  if (!ini.carica()) return false;
  if (auto* vista = qobject_cast<GrigliaOrv*>(griglia)) return vista->ripristinaLayout(ini);
  if (QHeaderView* albero = Intestazione(griglia)) return RipristinaAlbero(albero, ini);
  return false;
}

// Runs one layout operation. `nome` goes in as the current name and comes out as the one saved or
// chosen, while `file` is a path for restoring and deleting but a plain name for SalvaNominata.
// False means failure, nothing to do or a cancelled dialog alike.
bool LayoutGriglie::SalvaRipristinaGriglia(QWidget* griglia, const QString& nomeGriglia,
                                           QString& nome, const QString& file, int operazione,
                                           QWidget* proprietario) {
  switch (operazione) {
    case SalvaPredefinita:
      nome = kPredefinita;
      return salva(griglia, nomeGriglia, nome);
    case CancellaPredefinita:
      return cancellaSeEsiste(FileImpostazione(nomeGriglia, kPredefinita));
    case SalvaConNome: {
      if (!griglia) return false;
      TWDialogs_RK d(proprietario);
      d.valore_default = QVariantList{nome};
      d.SetTipo(TWDialogs_RK::Testo);
      d.SetCaption(QStringLiteral("Nome configurazione"));
      if (d.Esegui() != QDialog::Accepted) return false;
      const QString scelto = NomeImpostazioneValido(d.risultato.toList().value(0).toString());
      // A name with no valid character would write "_IMPO_<grid>_.txt", a layout no one can name.
      if (scelto.isEmpty()) return false;
      // Set before writing, so a false result with a changed name tells the caller that the write
      // failed and was not a cancel.
      nome = scelto;
      return salva(griglia, nomeGriglia, nome);
    }
    case Scegli: {
      if (!griglia) return false;
      const QStringList files = ElencoImpostazioni(nomeGriglia);
      if (files.isEmpty()) return false;
      // `nomi` runs parallel to `files`, so the index answered by the dialog serves both. Without
      // a match for the current name the first entry is preselected.
      QVariantList nomi;
      int corrente = 0;
      for (int i = 0; i < files.size(); ++i) {
        const QString n = NomeDaFile(nomeGriglia, files.at(i));
        if (n == nome) corrente = i;
        nomi << n;
      }
      TWDialogs_RK d(proprietario);
      d.lista_input = nomi;
      d.valore_default = QVariantList{corrente};
      d.SetTipo(TWDialogs_RK::Opzioni);
      d.SetCaption(QStringLiteral("Scelta impostazione"));
      if (d.Esegui() != QDialog::Accepted) return false;
      const int scelta = d.risultato.toList().value(0, -1).toInt();
      if (scelta < 0 || scelta >= files.size()) return false;
      if (!ripristina(griglia, QDir(cartella_).filePath(files.at(scelta)))) return false;
      // The caller's name changes only once the layout has really been applied.
      nome = nomi.at(scelta).toString();
      return true;
    }
    case Ripristina: {
      // An empty name or a file that no longer exists falls back to the grid's default layout; if
      // that is missing too, the result is false.
      const QString p = percorso(file);
      if (!p.isEmpty() && QFileInfo(p).isFile()) return ripristina(griglia, p);
      return ripristina(griglia, FileImpostazione(nomeGriglia, kPredefinita));
    }
    case Cancella:
      return cancellaSeEsiste(percorso(file));
    case SalvaNominata: {
      // `file` is the layout's name here; it is filtered again because it becomes part of a file
      // name.
      const QString valido = NomeImpostazioneValido(file);
      if (valido.isEmpty()) return false;
      nome = valido;
      return salva(griglia, nomeGriglia, nome);
    }
    default:
      return false;
  }
}

// Stores, reads or deletes one window's position file. When writing, a given window overwrites the
// four values with its own; without a window the caller's values are stored. When reading, the
// values are filled even if no file is found, with Mancante for whatever is absent or not a
// number.
bool LayoutGriglie::SalvaRipristinaPosizione(QWidget* finestra, const QString& nomeFinestra,
                                             int& altezza, int& larghezza, int& sinistra, int& alto,
                                             int modo, QWidget* proprietario) {
  if (!assicuraCartella(cartella_)) {
    MostraMessaggio(QStringLiteral("Impossibile creare cartella: \r") + cartella_, TMAvviso,
                    QStringLiteral("Ok"), proprietario);
    return false;
  }
  const QString p = QDir(cartella_).filePath("_POS_" + nomeFinestra + ".txt");
  switch (modo) {
    case ScriviAltoSinistra:
    case ScriviTutto: {
      if (finestra) {
        // Qt counts the frame in x() and y() but not in width() and height(). The reading side
        // uses move() and resize(), which follow the same rule, so a window does not drift over
        // repeated saves.
        alto = finestra->y();
        sinistra = finestra->x();
        altezza = finestra->height();
        larghezza = finestra->width();
      }
      IniFile ini(p);
      ini.carica();  // mode 1 keeps a stored size
      ini.impostaValore(kPosizione, "T", QString::number(alto));
      ini.impostaValore(kPosizione, "L", QString::number(sinistra));
      if (modo == ScriviTutto) {
        ini.impostaValore(kPosizione, "H", QString::number(altezza));
        ini.impostaValore(kPosizione, "W", QString::number(larghezza));
      }
      return ini.salva();
    }
    case Leggi: {
      IniFile ini(p);
      const bool trovato = ini.carica();
      const auto leggi = [&](const char* chiave) {
        bool ok = false;
        const int v = ini.valore(kPosizione, chiave, "").trimmed().toInt(&ok);
        return ok ? v : Mancante;
      };
      alto = leggi("T");
      sinistra = leggi("L");
      altezza = leggi("H");
      larghezza = leggi("W");
      if (finestra && trovato) {
        // Each missing value keeps the window's present one. Negative coordinates are raised to 0,
        // so a stored T of -20 puts the window at the top edge.
        QPoint pos = finestra->pos();
        if (alto != Mancante) pos.setY(qMax(0, alto));
        if (sinistra != Mancante) pos.setX(qMax(0, sinistra));
        finestra->move(pos);
        // A size of zero or less would leave the window unusable.
        QSize dim = finestra->size();
        if (altezza != Mancante && altezza > 0) dim.setHeight(altezza);
        if (larghezza != Mancante && larghezza > 0) dim.setWidth(larghezza);
        finestra->resize(dim);
      }
      return trovato;
    }
    case CancellaPosizione:
      return cancellaSeEsiste(p);
    default:
      return false;
  }
}

// ---- the strip of layout buttons ----------------------------------------------------------

TFrameImpostazioniGriglia::TFrameImpostazioniGriglia(const QString& cartellaGriglie, QWidget* parent)
    : QWidget(parent), servizio_(cartellaGriglie) {
  setObjectName("FrameImpostazioniGriglia");
  setMinimumHeight(30);
  BSalvaImpostazioni = new QPushButton(QStringLiteral("Salva"), this);
  BSalvaImpostazioni->setObjectName("BSalvaImpostazioni");
  BSalvaImpostazioni->setToolTip(QStringLiteral("Salva impostazioni di visualizzazione"));
  BScrollLeft = new QPushButton(QStringLiteral("<"), this);
  BScrollLeft->setObjectName("BScrollLeft");
  BScrollLeft->setProperty("Tag", 0);
  BScrollRight = new QPushButton(QStringLiteral(">"), this);
  BScrollRight->setObjectName("BScrollRight");
  BScrollRight->setProperty("Tag", 1);
  PPP = new QWidget(this);
  PPP->setObjectName("PPP");
  PPP->move(SinistraPPP, 2);
  BInizializza = new QPushButton(QStringLiteral("INIZIALIZZA"), PPP);
  BInizializza->setObjectName("BInizializza");
  BInizializza->hide();

  PopRimuovi = new QMenu(this);
  PopRimuovi->setObjectName("PopRimuovi");
  connect(PopRimuovi->addAction(QStringLiteral("Rimuovi impostazione")), &QAction::triggered, this,
          &TFrameImpostazioniGriglia::rimuoviImpostazione);
  PopSalva = new QMenu(this);
  PopSalva->setObjectName("PopSalva");
  // The number kept in the action's data is how voceSalva finds an entry again and how eseguiSalva
  // knows what to do; the three places must agree.
  const auto voce = [this](const QString& testo, int tag) {
    QAction* a = PopSalva->addAction(testo);
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] { eseguiSalva(tag); });
  };
  voce(QStringLiteral("Salva impostazione come predefinita"), 1);
  voce(QStringLiteral("Salva impostazione con nome..."), 2);
  PopSalva->addSeparator();
  voce(QStringLiteral("Sovrascrivi impostazione"), 3);
  PopSalva->addSeparator();
  voce(QStringLiteral("Rimuovi impostazione..."), 4);

  connect(BInizializza, &QPushButton::clicked, this, &TFrameImpostazioniGriglia::Inizializza);
  // Captions and enabled state depend on the pressed button, so they are refreshed right before
  // the menu opens.
  connect(BSalvaImpostazioni, &QPushButton::clicked, this, [this] {
    preparaMenuSalva();
    PopSalva->popup(QCursor::pos());
  });
  connect(BScrollLeft, &QPushButton::clicked, this, [this] { scorri(0); });
  connect(BScrollRight, &QPushButton::clicked, this, [this] { scorri(1); });
  resize(600, 30);
  // A widget not yet shown gets its resize event only on showing, so the first layout is done by
  // hand.
  disponi();
}

// Places the fixed buttons and then the layout buttons in the order of `ordine_`. The 110 is the
// save button's 50 plus 30 for each scroll button: a strip 600 wide leaves 490, and PPP grows past
// that when its buttons need more room.
void TFrameImpostazioniGriglia::disponi() {
  const int alto = height();
  BSalvaImpostazioni->setGeometry(0, 0, 50, alto);
  BScrollLeft->setGeometry(50, 0, 30, alto);
  BScrollRight->setGeometry(width() - 30, 0, 30, alto);
  // PPP can reach beyond the visible area, and the right scroll button must stay above it to
  // remain clickable.
  BScrollRight->raise();
  PPP->resize(qMax(ContaBottoni * PassoBottone, width() - 110), qMax(0, alto - 4));
  for (int i = 0; i < ordine_.size(); ++i)
    ordine_.at(i)->setGeometry(3 + i * PassoBottone, 0, LarghezzaBottone, PPP->height());
}

void TFrameImpostazioniGriglia::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  disponi();
}

void TFrameImpostazioniGriglia::Inizializza() {
  PPP->resize(PPP->width(), qMax(0, height() - 4));
  CaricaBottoniImpostazioni(QString());
}

QList<QPushButton*> TFrameImpostazioniGriglia::bottoni() const { return ordine_; }

QAction* TFrameImpostazioniGriglia::voceSalva(int tag) const {
  for (QAction* a : PopSalva->actions())
    if (!a->isSeparator() && a->data().toInt() == tag) return a;
  return nullptr;
}

// Drops the "BT_" in front of the name. The caption cannot serve for this, as its underscores have
// been turned into spaces.
QString TFrameImpostazioniGriglia::nomeBottone(const QPushButton* b) const {
  return b ? b->objectName().mid(3) : QString();
}

// Rebuilds the strip from the folder and clicks the button of `impostazione`, which applies that
// layout to the grid. With an empty name it takes the default layout, or the first file when there
// is no default; a name without a button loads nothing.
void TFrameImpostazioniGriglia::CaricaBottoniImpostazioni(const QString& impostazione) {
  ElencoImpostazioniTotali.clear();
  for (QPushButton* b : ordine_) {
    // Out of the lookups now, freed once the current signal (maybe its own) is over.
    b->hide();
    b->setParent(nullptr);
    b->deleteLater();
  }
  // These pointers refer to the buttons just released, so they are cleared before anything can use
  // them.
  ordine_.clear();
  BottoneCliccato = nullptr;
  BottonePopup = nullptr;

  const QStringList files = servizio_.ElencoImpostazioni(NomeGriglia);
  ContaBottoni = static_cast<int>(files.size());
  PPP->resize(qMax(ContaBottoni * PassoBottone, BScrollRight->x() - BScrollLeft->x() - 30), PPP->height());
  int predefinita = -1;
  for (int i = 0; i < files.size(); ++i) {
    const QString nome = LayoutGriglie::NomeDaFile(NomeGriglia, files.at(i));
    if (nome == kPredefinita) predefinita = i;
    if (ElencoImpostazioniTotali.contains(files.at(i))) continue;
    ElencoImpostazioniTotali << files.at(i);
    auto* b = new QPushButton(QString(nome).replace('_', ' '), PPP);
    b->setObjectName("BT_" + nome);
    b->setToolTip(b->text());
    b->setCheckable(true);
    b->setFlat(false);
    // The Tag is the file's index plus 100, so the third file, i = 2, gets 102. It ties the button
    // to its file even after the default layout moves to the front of `ordine_`, so a position in
    // `ordine_` must not be used as a file index.
    b->setProperty("Tag", i + 100);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b, &QPushButton::clicked, this, [this, b] { caricaImpostazione(b); });
    connect(b, &QPushButton::customContextMenuRequested, this, [this, b] {
      BottonePopup = b;
      PopRimuovi->popup(QCursor::pos());
    });
    b->show();
    ordine_ << b;
  }
  if (predefinita >= 0) {
    if (auto* b = PPP->findChild<QPushButton*>("BT_" + kPredefinita)) ordine_.move(ordine_.indexOf(b), 0);
  }
  disponi();

  QString nome = impostazione;
  if (nome.isEmpty())
    nome = predefinita >= 0 ? kPredefinita
                            : (files.isEmpty() ? QStringLiteral("-") : LayoutGriglie::NomeDaFile(NomeGriglia, files.first()));
  // "-" stands for an empty folder, where there is nothing to click.
  if (nome != "-") {
    if (auto* b = PPP->findChild<QPushButton*>("BT_" + nome)) b->click();
  }
}

void TFrameImpostazioniGriglia::caricaImpostazione(QPushButton* b) {
  const int indice = b->property("Tag").toInt() - 100;
  // The file is checked here because the Ripristina operation would answer a vanished one by
  // loading the default layout under the wrong button.
  const bool valido = indice >= 0 && indice < ElencoImpostazioniTotali.size() &&
                      QFileInfo(QDir(servizio_.Cartella_Griglie()).filePath(ElencoImpostazioniTotali.at(indice))).isFile();
  if (!valido) {
    // Qt has already toggled the checkable button when the click arrives, so its former state is
    // put back.
    b->setChecked(b == BottoneCliccato);  // a vanished file: the click does nothing
    return;
  }
  BottoneCliccato = b;
  // Keeps exactly one button pressed, also when the user clicks the pressed one and Qt has just
  // released it. setChecked does not emit clicked, so no other layout gets loaded.
  for (QPushButton* altro : ordine_) altro->setChecked(altro == b);
  QString nome;
  servizio_.SalvaRipristinaGriglia(Griglia, NomeGriglia, nome, ElencoImpostazioniTotali.at(indice),
                                   LayoutGriglie::Ripristina, this);
  VisualizzaTotali(Griglia);
}

void TFrameImpostazioniGriglia::VisualizzaTotali(GrigliaOrv* vista) {
  if (vista) vista->VisualizzaTotali();
}

// Works on BottonePopup, set by the context menu or by eseguiSalva, and does nothing without it.
void TFrameImpostazioniGriglia::rimuoviImpostazione() {
  if (!BottonePopup) return;
  const int indice = BottonePopup->property("Tag").toInt() - 100;
  if (indice < 0 || indice >= ElencoImpostazioniTotali.size()) return;
  QString nome;
  servizio_.SalvaRipristinaGriglia(Griglia, NomeGriglia, nome, ElencoImpostazioniTotali.at(indice),
                                   LayoutGriglie::Cancella, this);
  // Its button is gone after the rebuild, so nothing is loaded.
  CaricaBottoniImpostazioni(BottonePopup->text());
}

// Overwriting and removing need a pressed button; the two entries name it when there is one and
// are greyed out otherwise.
void TFrameImpostazioniGriglia::preparaMenuSalva() {
  const bool premuto = BottoneCliccato && BottoneCliccato->isChecked();
  const QString tra = premuto ? "\"" + BottoneCliccato->text() + "\"" : QString();
  voceSalva(3)->setText(premuto ? "Sovrascrivi impostazione " + tra : QStringLiteral("Sovrascrivi impostazione..."));
  voceSalva(4)->setText(premuto ? "Rimuovi impostazione " + tra : QStringLiteral("Rimuovi impostazione..."));
  voceSalva(3)->setEnabled(premuto);
  voceSalva(4)->setEnabled(premuto);
}

void TFrameImpostazioniGriglia::eseguiSalva(int tag) {
  const bool premuto = BottoneCliccato && BottoneCliccato->isChecked();
  // Taken from the object name, which still has its underscores, and copied now because the
  // rebuild releases the button.
  QString nome = BottoneCliccato ? nomeBottone(BottoneCliccato) : QString();
  bool scritto = false;
  switch (tag) {
    case 1:
      scritto = servizio_.SalvaRipristinaGriglia(Griglia, NomeGriglia, nome, QString(),
                                                 LayoutGriglie::SalvaPredefinita, this);
      break;
    case 2: {
      const QString prima = nome;
      scritto = servizio_.SalvaRipristinaGriglia(Griglia, NomeGriglia, nome, QString(),
                                                 LayoutGriglie::SalvaConNome, this);
      if (!scritto && nome == prima) return;  // cancelled: nothing stored, nothing rebuilt
      break;
    }
    case 3:
      if (!premuto) return;
      scritto = servizio_.SalvaRipristinaGriglia(Griglia, NomeGriglia, nome, nome,
                                                 LayoutGriglie::SalvaNominata, this);
      break;
    case 4:
      if (!premuto) return;
      // Borrows the context menu's path, which rebuilds the strip itself, so the common ending
      // below must be skipped.
      BottonePopup = BottoneCliccato;
      rimuoviImpostazione();
      return;
    default:
      return;
  }
  if (!scritto) {
    // A layout that could not be written is not shown as saved.
    MostraMessaggio(QStringLiteral("Impossibile salvare l'impostazione nella cartella:\r") +
                        servizio_.Cartella_Griglie(),
                    TMErrore, QStringLiteral("OK"), this);
    return;
  }
  // The rebuild clicks the saved layout's button, so the file just written is loaded back into the
  // grid.
  CaricaBottoniImpostazioni(nome);
}

// Moves PPP one step under the scroll buttons. To the left it stops at SinistraPPP. To the right
// its end stops at the right scroll button: with that button at 570 and PPP 900 wide, the left
// edge goes no further than 570 - 900 = -330.
void TFrameImpostazioniGriglia::scorri(int tag) {
  int sinistra = PPP->x();
  if (tag == 0) {
    sinistra = qMin(SinistraPPP, sinistra + PassoScorrimento);
  } else {
    sinistra -= PassoScorrimento;
    if (sinistra < SinistraPPP && sinistra + PPP->width() < BScrollRight->x())
      sinistra = BScrollRight->x() - PPP->width();
  }
  PPP->move(sinistra, PPP->y());
}

// Starts from the invisible root. No grid at all, or a grid without groups, counts as expanded.
bool GrigliaIsEspansa(const GrigliaOrv* GrigliaView) {
  if (!GrigliaView) return true;
  return visitaGruppi(GrigliaView->vista(), GrigliaView->modelloGruppi(), {});
}

}  // namespace orv
