#include "documents/ui/TWDocumento_RK.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "documents/card/ColoriRighe.h"
#include "documents/output/ImportaXLS.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

QFrame* PannelloRosso(const QString& nome) {
  auto* f = new QFrame;
  f->setObjectName(nome);
  f->setStyleSheet(QStringLiteral("background: #d00000;"));
  f->setMinimumSize(6, 6);
  f->hide();
  return f;
}

QColor Colore(ColoreRiga c) {
  switch (c) {
    case ColoreRiga::Grigio: return Qt::gray;
    case ColoreRiga::Giallo: return Qt::yellow;
    case ColoreRiga::Argento: return QColor(192, 192, 192);
    case ColoreRiga::Nero: return Qt::black;
    case ColoreRiga::Verde: return Qt::green;
    case ColoreRiga::Rosso: return Qt::red;
    default: return {};
  }
}

// The rows as the grid shows them: each cell coloured by the card's colour rule.
class ModelloRighe : public QIdentityProxyModel {
 public:
  ModelloRighe(SchedaDocumento& scheda, QObject* parent)
      : QIdentityProxyModel(parent), scheda_(scheda) {}
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (ruolo != Qt::ForegroundRole && ruolo != Qt::BackgroundRole)
      return QIdentityProxyModel::data(i, ruolo);
    QAbstractItemModel* m = sourceModel();
    const auto campo = [&](int c) { return m->headerData(c, Qt::Horizontal).toString(); };
    const auto valore = [&](const QString& nome) -> QVariant {
      for (int c = 0; c < m->columnCount(); ++c)
        if (campo(c) == nome) return m->data(m->index(i.row(), c), Qt::EditRole);
      return {};
    };
    const ColoriCella c = ColoriCellaRiga(
        campo(i.column()), valore,
        scheda_.DBDoc().TMemTesta()->Value("TIPODOC").toString().trimmed());
    const ColoreRiga scelto = ruolo == Qt::ForegroundRole ? c.testo : c.sfondo;
    if (scelto == ColoreRiga::Invariato) return QIdentityProxyModel::data(i, ruolo);
    return Colore(scelto);
  }

 private:
  SchedaDocumento& scheda_;
};

}  // namespace

TWDocumento_RK::TWDocumento_RK(SchedaDocumento& scheda, QWidget* parent)
    : QWidget(parent), scheda_(scheda) {
  setObjectName(scheda.Nome());
  setAttribute(Qt::WA_DeleteOnClose, false);
  for (int i = 1; i <= 4; ++i) fuoriFido_ << PannelloRosso("PFuoriFido" + QString::number(i));
  fuoriFido_[2]->setLayout(new QHBoxLayout);
  fuoriFido_[2]->layout()->addWidget(new QLabel(QStringLiteral("FUORI FIDO   /   PLAFOND   ")));

  // Head strip.
  auto* testa = new QGridLayout;
  testa->addWidget(new QLabel(QStringLiteral("PROGRESSIVO (INTERNO)")), 0, 0);
  progressivo_ = new QLabel;
  progressivo_->setObjectName("PROGRESSIVO");
  testa->addWidget(progressivo_, 1, 0);
  etichettaNumero_ = new QLabel(QStringLiteral("NUMERAZIONE"));
  testa->addWidget(etichettaNumero_, 0, 1);
  EdNumero = new QLineEdit;
  EdNumero->setObjectName("EdNumero");
  EdSuffisso = new QLineEdit;
  EdSuffisso->setObjectName("EdSuffisso");
  auto* numero = new QHBoxLayout;
  numero->addWidget(EdNumero);
  numero->addWidget(EdSuffisso);
  testa->addLayout(numero, 1, 1);
  etichettaData_ = new QLabel;
  etichettaData_->setObjectName("LabelDataEmiss");
  etichettaSecondaData_ = new QLabel;
  etichettaSecondaData_->setObjectName("LabelDataCreaz");
  testa->addWidget(etichettaData_, 0, 2);
  testa->addWidget(etichettaSecondaData_, 0, 3);
  connect(EdNumero, &QLineEdit::editingFinished, this, [this] {
    if (EdNumero->isModified()) scheda_.Digita(scheda_.CampoNumero(), EdNumero->text());
    EdNumero->setModified(false);
  });
  connect(EdSuffisso, &QLineEdit::editingFinished, this, [this] {
    if (EdSuffisso->isModified()) scheda_.Digita(QStringLiteral("SUFFISSO"), EdSuffisso->text());
    EdSuffisso->setModified(false);
  });

  // Pages.
  Paginatore = new QTabWidget;
  Paginatore->setObjectName("Paginatore");
  auto* paginaTesta = new QWidget;
  intestatario_ = new QGroupBox;
  intestatario_->setObjectName("GruppoIntestatario");
  auto* lt = new QVBoxLayout(paginaTesta);
  lt->addWidget(intestatario_);
  lt->addStretch();
  Paginatore->addTab(paginaTesta, QStringLiteral("TESTATA"));
  auto* paginaRighe = new QWidget;
  auto* lr = new QVBoxLayout(paginaRighe);
  GrigliaDocumento = new QTableView;
  GrigliaDocumento->setObjectName("GrigliaDocumento");
  modelloRighe_ = new DataSetModel(scheda.DBDoc().TMemDett(), this);
  auto* colorate = new ModelloRighe(scheda, this);
  colorate->setSourceModel(modelloRighe_);
  GrigliaDocumento->setModel(colorate);
  LabelSelezionate = new QLabel;
  LabelSelezionate->setObjectName("LabelSelezionate");
  lr->addWidget(GrigliaDocumento);
  lr->addWidget(LabelSelezionate);
  Paginatore->addTab(paginaRighe, QStringLiteral("DETTAGLIO"));
  for (const char* titolo : {"TOTALI  DOCUMENTO", "SCADENZE", "ALLEGATI", "DOCUMENTI ESTERNI"})
    Paginatore->addTab(new QWidget, QString::fromUtf8(titolo));
  connect(Paginatore, &QTabWidget::currentChanged, this, [this](int pagina) {
    // A page the rules refuse is not entered, silently.
    if (pagina != scheda_.Pagina() && !scheda_.CambiaPagina(pagina)) {
      const QSignalBlocker blocco(Paginatore);
      Paginatore->setCurrentIndex(scheda_.Pagina());
    }
    if (pagina == PagDettaglio) GrigliaDocumento->setFocus();
  });

  // Button bar.
  auto* barra = new QHBoxLayout;
  BAnnulla = new QPushButton(QStringLiteral("Annulla"));
  BAnnulla->setObjectName("BAnnulla");
  BSalva = new QPushButton(QStringLiteral("Salva"));
  BSalva->setObjectName("BSalva");
  BloccaSblocca = new QPushButton(QStringLiteral("Blocca/Sblocca scheda"));
  BloccaSblocca->setObjectName("BloccaSblocca");
  BStampa = new QPushButton(QStringLiteral("Stampa"));
  BStampa->setObjectName("BStampa");
  BExportXLS = new QPushButton(QStringLiteral("Esporta XLS"));
  BExportXLS->setObjectName("BExportXLS");
  for (QPushButton* b : {BSalva, BAnnulla, BloccaSblocca, BStampa, BExportXLS}) barra->addWidget(b);
  barra->addStretch();
  connect(BSalva, &QPushButton::clicked, this, [this] { scheda_.BSalva2Click(CmdSalva); });
  connect(BAnnulla, &QPushButton::clicked, this, [this] { scheda_.BSalva2Click(CmdAnnulla); });
  connect(BloccaSblocca, &QPushButton::clicked, this, [this] { scheda_.BloccaSblocca(); });

  auto* centro = new QVBoxLayout;
  centro->addLayout(testa);
  centro->addWidget(Paginatore, 1);
  centro->addLayout(barra);
  auto* griglia = new QGridLayout(this);
  griglia->setContentsMargins(0, 0, 0, 0);
  griglia->addWidget(fuoriFido_[0], 0, 0, 1, 3);
  griglia->addWidget(fuoriFido_[1], 1, 0);
  griglia->addLayout(centro, 1, 1);
  griglia->addWidget(fuoriFido_[3], 1, 2);
  griglia->addWidget(fuoriFido_[2], 2, 0, 1, 3);
  resize(900, 600);
}

TWDocumento_RK::~TWDocumento_RK() = default;

void TWDocumento_RK::Mostra() {
  Aggiorna();
  show();
  raise();
  activateWindow();
  EdNumero->setFocus();
}

void TWDocumento_RK::Aggiorna() {
  MemTable& testa = *scheda_.DBDoc().TMemTesta();
  setWindowTitle(scheda_.Titolo());
  progressivo_->setText(testa.Value("PROGRESSIVO").toString());
  EdNumero->setText(testa.Value(scheda_.CampoNumero()).toString());
  EdNumero->setFixedWidth(scheda_.LarghezzaNumero());
  EdSuffisso->setVisible(scheda_.SuffissoVisibile());
  EdSuffisso->setText(testa.Value("SUFFISSO").toString());
  const bool scrivibile = scheda_.Modificabile() || scheda_.TestaInModifica();
  EdNumero->setReadOnly(!scrivibile);
  EdSuffisso->setReadOnly(!scrivibile);
  GrigliaDocumento->setEditTriggers(scrivibile ? QAbstractItemView::DoubleClicked |
                                                     QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed
                                               : QAbstractItemView::NoEditTriggers);
  etichettaData_->setText(scheda_.TitoloDataEmissione());
  etichettaSecondaData_->setText(scheda_.TitoloSecondaData());
  intestatario_->setTitle(scheda_.TitoloIntestatario());
  LabelSelezionate->setText(scheda_.TestoSelezione());
  LabelSelezionate->setVisible(!scheda_.TestoSelezione().isEmpty());
  BSalva->setVisible(scheda_.SalvaVisibile());
  BAnnulla->setVisible(scheda_.SalvaVisibile());
  BloccaSblocca->setEnabled(scheda_.BloccaAbilitato());
  BStampa->setEnabled(scheda_.StampaAbilitata());
  BExportXLS->setVisible(scheda_.ExcelVisibile());
  BExportXLS->setProperty("Tag", scheda_.TagExcel());
  for (QFrame* f : fuoriFido_) f->setVisible(scheda_.PannelliFuoriFido());
  if (Paginatore->currentIndex() != scheda_.Pagina()) {
    const QSignalBlocker blocco(Paginatore);
    Paginatore->setCurrentIndex(scheda_.Pagina());
  }
  if (QWidget* fuoco = findChild<QWidget*>(scheda_.Fuoco())) fuoco->setFocus();
}

void TWDocumento_RK::Chiudi() {
  chiusuraDaRegole_ = true;
  close();
}

void TWDocumento_RK::closeEvent(QCloseEvent* e) {
  if (!chiusuraDaRegole_ && !scheda_.PuoChiudere()) {
    e->ignore();
    return;
  }
  e->accept();
  scheda_.Chiudi();
  // The services free the card once this event is over (the card owns this window).
  TDM_RK* dm = &scheda_.dm();
  const QString nome = scheda_.Nome();
  QTimer::singleShot(0, qApp, [dm, nome] {
    if (ServiziCicloDocumento* s = ServiziCicloDocumento::di(*dm)) s->LiberaFinestra(nome);
  });
}

void RegistraSchedeDocumento(TDM_RK& dm) {
  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm);
  if (!servizi) return;
  servizi->setFabbricaFinestre([&dm](const QString& nome, qint64 progressivo) {
    std::unique_ptr<SchedaDocumento> s = CreaSchedaDocumento(dm, nome, progressivo);
    s->setImportatoreXLS(&ImportaCorpoXLS);
    s->setVista(std::make_unique<TWDocumento_RK>(*s));
    return std::unique_ptr<IFinestraDocumento>(std::move(s));
  });
}

}  // namespace orv
