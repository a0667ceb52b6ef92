/*
 * Lets an administrator choose one of six databases, run a typed SQL statement on it and see the
 * selected rows in a grid. Connecting resets the console, opens the connection through a
 * replaceable connector, lists the tables and puts a ready-made column query in the history. Each
 * new statement that succeeds joins that history, which the two arrow buttons walk by moving a
 * shared position. The grid's model reads through the console's own connection, so it is emptied
 * before that connection closes. A flag refuses closing while a statement runs.
 */
#include "core/ui/TWSQLAdmin.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/config/Connessioni.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/MostraMessaggio.h"

namespace orv {

// The placeholder stays in the returned text, so the query works only after a quoted name in
// capitals takes its place: the comparison is made on Upper(). Views and system tables give no
// rows.
const QString& TWSQLAdmin::StatementColonne() {
  static const QString s =
      QStringLiteral(
          "select f.rdb$relation_name, f.rdb$field_name from rdb$relation_fields f join "
          "rdb$relations r on f.rdb$relation_name = r.rdb$relation_name and r.rdb$view_blr is "
          "null and (r.rdb$system_flag is null or r.rdb$system_flag = 0) and "
          "Upper(f.rdb$relation_name)=") +
      QLatin1String(SegnapostoTabella) + QStringLiteral(" order by 1, f.rdb$field_position");
  return s;
}

// The connection box is filled in this order and its index is used directly on this array, so the
// two must stay in step.
const std::array<TWSQLAdmin::Database, 6>& TWSQLAdmin::Databases() {
  // The contacts database is listed under its old name.
  static const std::array<Database, 6> d{{
      {"OVRK.FDB", "OVRK.FDB", "ARCHIVIO", "ARCHIVIO"},
      {"DOCEXT.FDB", "DOCEXT.FDB", "ARCHIVIO", "DOCEXTOV"},
      {"IMPORTATI.FDB", "IMPORTATI.FDB", "ARCHIVIO", "DOCUMENTI_IMPORTATI"},
      {"GOO.FDB", "GCONTACTS.FDB", "ARCHIVIO", "GCONTACTS"},
      {"LUDRAFIN.FDB", "LUDRAFIN.FDB", "ARCHIVIO", "LUDRAFIN"},
      {"PEXORAL.FDB", "PEXORAL.FDB", "ARCHIVIO", "LISTINI"},
  }};
  return d;
}

TWSQLAdmin::TWSQLAdmin(const QString& fileConfigurazione, const QString& cartellaProgramma,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      fileConfigurazione_(fileConfigurazione),
      cartellaProgramma_(cartellaProgramma) {
  setObjectName(QStringLiteral("WSQLAdmin"));
  setWindowTitle(QString::fromUtf8(Caption));
  // Closing frees the window, so it must be made with new and no pointer to it may be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(900, 650);

  // The object's address keeps the name unique among open consoles; with a shared name addDatabase
  // would replace the connection of another one.
  nomeConnessione_ = QStringLiteral("WSQLAdmin_%1").arg(reinterpret_cast<quintptr>(this));
  connessione_ = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConnessione_);
  // The default way of opening, used until setConnettore puts another in its place.
  connettore_ = [this](QSqlDatabase& conn, const QString& file, bool soloLettura,
                       const QString& nomeFile, const QString& sezioneBase,
                       const QString& sezione) {
    AmbienteConnessione ambiente;
    ambiente.cartellaProgramma = cartellaProgramma_;
    return ConnettiDatabase(conn, file, soloLettura, nomeFile, sezioneBase, sezione, ambiente);
  };

  auto* principale = new QVBoxLayout(this);

  auto* pDb = new QGroupBox(QStringLiteral("SELEZIONE DATABASE"), this);
  auto* lDb = new QHBoxLayout(pDb);
  CBConnessione = new QComboBox(pDb);
  CBConnessione->setObjectName(QStringLiteral("CBConnessione"));
  for (const Database& d : Databases()) CBConnessione->addItem(QString::fromLatin1(d.voce));
  // The box selects its first item by itself when filled, so the choice is taken back: until the
  // user picks a database, Connetti finds index -1 and opens nothing.
  CBConnessione->setCurrentIndex(-1);
  cxComboBox1 = new QComboBox(pDb);
  cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
  cxComboBox1->setMinimumWidth(250);
  BConnessioneADB = new QPushButton(QStringLiteral("Connetti"), pDb);
  BConnessioneADB->setObjectName(QStringLiteral("BConnessioneADB"));
  lDb->addWidget(CBConnessione);
  lDb->addWidget(cxComboBox1);
  lDb->addStretch();
  lDb->addWidget(BConnessioneADB);
  principale->addWidget(pDb);

  auto* pSql = new QGroupBox(QStringLiteral("STATEMENT SQL"), this);
  auto* lSql = new QHBoxLayout(pSql);
  MemoSQL = new QPlainTextEdit(pSql);
  MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
  auto* lBottoni = new QVBoxLayout();
  auto* lStoria = new QHBoxLayout();
  BIndietro = new QPushButton(QStringLiteral("<"), pSql);
  BIndietro->setObjectName(QStringLiteral("BIndietro"));
  BAvanti = new QPushButton(QStringLiteral(">"), pSql);
  BAvanti->setObjectName(QStringLiteral("BAvanti"));
  BEsegui = new QPushButton(QStringLiteral("Esegui"), pSql);
  BEsegui->setObjectName(QStringLiteral("BEsegui"));
  lStoria->addWidget(BIndietro);
  lStoria->addWidget(BAvanti);
  lBottoni->addLayout(lStoria);
  lBottoni->addWidget(BEsegui);
  lBottoni->addStretch();
  lSql->addWidget(MemoSQL, 1);
  lSql->addLayout(lBottoni);
  principale->addWidget(pSql, 1);

  auto* pGriglia = new QGroupBox(QStringLiteral("GRIGLIA DATI"), this);
  auto* lGriglia = new QVBoxLayout(pGriglia);
  GrigliaDati = new QTableView(pGriglia);
  GrigliaDati->setObjectName(QStringLiteral("GrigliaDati"));
  modello_ = new QSqlQueryModel(this);
  GrigliaDati->setModel(modello_);
  GrigliaDati->setContextMenuPolicy(Qt::CustomContextMenu);
  MenuGriglia = new QMenu(this);
  EsportaSuXLS = MenuGriglia->addAction(QStringLiteral("Esporta su XLS"));  // does nothing
  connect(GrigliaDati, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    preparaMenuGriglia();
    MenuGriglia->popup(GrigliaDati->viewport()->mapToGlobal(p));
  });
  lGriglia->addWidget(GrigliaDati);
  principale->addWidget(pGriglia, 2);

  connect(BConnessioneADB, &QPushButton::clicked, this, &TWSQLAdmin::BConnessioneADBClick);
  connect(BEsegui, &QPushButton::clicked, this, &TWSQLAdmin::BEseguiClick);
  connect(BIndietro, &QPushButton::clicked, this, &TWSQLAdmin::BIndietroClick);
  connect(BAvanti, &QPushButton::clicked, this, &TWSQLAdmin::BAvantiClick);

  BIndietro->setEnabled(false);
  BAvanti->setEnabled(false);
  BEsegui->setEnabled(false);
}

TWSQLAdmin::~TWSQLAdmin() {
  // The model is a child of the window and still exists here, since children are deleted after
  // this body.
  chiudiConnessione();
  // A connector may have replaced the console's connection with one of its own name.
  const QString nome = connessione_.connectionName();
  // removeDatabase wants no handle or query still using the connection, so the member is emptied
  // first; its name had to be read before that.
  connessione_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(nomeConnessione_);
  if (!nome.isEmpty() && nome != nomeConnessione_) QSqlDatabase::removeDatabase(nome);
}

// The model goes first because its query holds a result on the connection. A second call finds
// nothing left to do, which matters because closing the window and the destructor both come here.
void TWSQLAdmin::chiudiConnessione() {
  modello_->clear();
  if (connessione_.isOpen()) connessione_.close();
}

// What belonged to the previous database is dropped before the new one is tried, so a failed
// attempt leaves an empty console with Esegui disabled.
void TWSQLAdmin::BConnessioneADBClick() {
  chiudiConnessione();
  CanClose = true;
  MemoSQL->clear();
  ListaComandi.clear();
  // With an empty list, -1 disables both arrows: neither -1 > 0 nor -1 < 0 - 1 holds.
  ContaListaComandi = -1;
  cxComboBox1->clear();
  aggiornaBottoniStoria();

  bool connesso = false;
  const int i = CBConnessione->currentIndex();
  if (i >= 0 && i < static_cast<int>(Databases().size()) && connettore_) {
    const Database& d = Databases()[static_cast<size_t>(i)];
    // The main database is its own base: a missing section then goes to the archive folder
    // instead of a bare file name in the current folder.
    const QString base = qstrcmp(d.sezioneBase, d.sezione) == 0 ? QString()
                                                                 : QString::fromLatin1(d.sezioneBase);
    // An exception from the connector counts as a failed connection, and so does a true answer
    // that leaves the connection closed.
    try {
      connesso = connettore_(connessione_, fileConfigurazione_, false,
                             QString::fromLatin1(d.fileDefault), base,
                             QString::fromLatin1(d.sezione));
    } catch (...) {
      connesso = false;
    }
    connesso = connesso && connessione_.isOpen();
  }
  BEsegui->setEnabled(connesso);
  if (!connesso) return;

  QSqlQuery q(connessione_);
  // The join gives one row per field, hence the distinct; the catalogue pads names with blanks,
  // hence the trim.
  if (q.exec(QStringLiteral(
          "select distinct trim(f.rdb$relation_name) from rdb$relation_fields f join "
          "rdb$relations r on f.rdb$relation_name = r.rdb$relation_name and r.rdb$view_blr is "
          "null and (r.rdb$system_flag is null or r.rdb$system_flag = 0) order by 1"))) {
    while (q.next()) cxComboBox1->addItem(q.value(0).toString().trimmed());
    if (cxComboBox1->count() > 0) cxComboBox1->setCurrentIndex(0);
  }
  if (!ListaComandi.contains(StatementColonne())) ListaComandi << StatementColonne();
  // One past the last entry, because the box is still empty: with 1 entry the position is 1, so
  // only < is enabled, and pressing it moves to 0 and shows the column query.
  ContaListaComandi = static_cast<int>(ListaComandi.size());
  aggiornaBottoniStoria();
}

void TWSQLAdmin::BEseguiClick() {
  const QString testo = MemoSQL->toPlainText();
  CanClose = false;
  bool ok = false;
  // The first six characters decide, in capitals or not: a text opening with "select" fills the
  // grid, one with any other opening runs and leaves it empty.
  const bool selezione = testo.left(6).toUpper() == QLatin1String("SELECT");
  modello_->clear();
  QSqlQuery q(connessione_);
  ok = connessione_.isOpen() && q.exec(testo);
  if (ok && selezione) {
    // The model takes the query over and may load its rows in batches; fetching to the end makes
    // rowCount the full number of rows.
    modello_->setQuery(std::move(q));
    while (modello_->canFetchMore()) modello_->fetchMore();
  }
  CanClose = true;
  if (!ok) {
    // A failing selection only leaves the grid empty.
    if (!selezione)
      MostraMessaggio(QString::fromUtf8(MessaggioFallito), TMErrore, QStringLiteral("OK"), this);
    return;
  }
  // A text already in the history is not added again, and the position stays where it was.
  if (!ListaComandi.contains(testo)) {
    ListaComandi << testo;
    // The position is that of the text just run, still shown in the box, so < goes to the one
    // before: after the first new statement there are 2 entries, the position is 1 and < shows
    // entry 0.
    ContaListaComandi = static_cast<int>(ListaComandi.size()) - 1;
    BIndietro->setEnabled(ListaComandi.size() >= 2);
    BAvanti->setEnabled(false);
  }
}

// A position outside the list, as with an empty history or just after connecting, leaves the box
// as it is.
void TWSQLAdmin::mostraComando() {
  if (ContaListaComandi >= 0 && ContaListaComandi < ListaComandi.size())
    MemoSQL->setPlainText(ListaComandi.at(ContaListaComandi));
}

// With 3 entries, position 2 enables only <, position 0 only > and position 1 both.
void TWSQLAdmin::aggiornaBottoniStoria() {
  BIndietro->setEnabled(ContaListaComandi > 0);
  BAvanti->setEnabled(ContaListaComandi < ListaComandi.size() - 1);
}

void TWSQLAdmin::BIndietroClick() {
  if (ContaListaComandi > 0) --ContaListaComandi;
  mostraComando();
  aggiornaBottoniStoria();
}

void TWSQLAdmin::BAvantiClick() {
  if (ContaListaComandi < ListaComandi.size() - 1) ++ContaListaComandi;
  mostraComando();
  aggiornaBottoniStoria();
}

// Called just before the menu pops up, so the entry follows the current result: it shows only for
// an active query with at least one row.
void TWSQLAdmin::preparaMenuGriglia() {
  EsportaSuXLS->setVisible(modello_->query().isActive() && modello_->rowCount() > 0);
}

// CanClose is false only while BEseguiClick runs its statement. An accepted close releases the
// connection at once, without waiting for the window to be deleted.
void TWSQLAdmin::closeEvent(QCloseEvent* e) {
  if (!CanClose) {
    e->ignore();
    return;
  }
  chiudiConnessione();
  e->accept();
}

TWSQLAdmin* EseguiSQLInterface(TDM_RK& dm, QWidget* proprietario) {
  auto* console = new TWSQLAdmin(dm.FILE_CONFIGURAZIONE, dm.Cartella_Programma, proprietario);
  if (dm.skin()) dm.skin()->SettaGrafica(console, 0, true);
  console->show();
  return console;
}

}  // namespace orv
