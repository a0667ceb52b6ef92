/*
 * Searches payments and collections into the in-memory table TmemPagRisc and lists them in a grid
 * whose menu acts on one row or on all the rows found. A right click stores the row's ids in the
 * progressivo_ fields, and the single-row commands work from those. Commands for many rows collect
 * their ids from the table, pass them to EseguiMassivo() and then repeat the search, so the grid
 * shows the data as stored afterwards. sq_base must be set before InitFramePagRisc(), which
 * derives from it the documento_ used by each search.
 */
#include "finance/ui/TFramePagRisc.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/util/DatePeriodi.h"
#include "core/util/FileCsvExcel.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "finance/ui/TFramePN_RK.h"
#include "finance/ui/TFrameScadenze_RK.h"
#include "finance/ui/TWInsePagRisc.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "finance/ui/ModelloTitoli.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {

TFramePagRisc::TFramePagRisc(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FramePagamentiRiscossioni"));
  auto* l = new QVBoxLayout(this);
  auto* filtri = new QHBoxLayout;
  perData_ = new QCheckBox(this);
  perData_->setChecked(true);
  gruppoDate_ = new QGroupBox(QStringLiteral("     DATA PAGAMENTO/RISCOSSIONE"), this);
  auto* ld = new QHBoxLayout(gruppoDate_);
  dal_ = new QDateEdit(gruppoDate_);
  al_ = new QDateEdit(gruppoDate_);
  for (QDateEdit* d : {dal_, al_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ld->addWidget(d);
  }
  gruppoImporti_ = new QGroupBox(QStringLiteral("IMPORTO DA/A"), this);
  auto* li = new QHBoxLayout(gruppoImporti_);
  importoDa_ = new QLineEdit(gruppoImporti_);
  importoA_ = new QLineEdit(gruppoImporti_);
  li->addWidget(importoDa_);
  li->addWidget(importoA_);
  cerca_ = new QPushButton(QStringLiteral("Cerca"), this);
  cerca_->setObjectName(QStringLiteral("BQueryMovMag"));
  esporta_ = new QPushButton(QStringLiteral("Esporta"), this);
  esporta_->setObjectName(QStringLiteral("BGrafico"));
  filtri->addWidget(perData_);
  filtri->addWidget(gruppoDate_);
  filtri->addWidget(gruppoImporti_);
  filtri->addWidget(cerca_);
  filtri->addStretch();
  filtri->addWidget(esporta_);
  l->addLayout(filtri);
  griglia_ = new GrigliaOrv(this);
  griglia_->setObjectName(QStringLiteral("GView"));
  l->addWidget(griglia_, 1);
  connect(cerca_, &QPushButton::clicked, this, [this] { BQueryMovMagClick(); });
  connect(esporta_, &QPushButton::clicked, this, [this] { Esporta(); });

  menu_ = new QMenu(this);
  agenti_ = menu_->addMenu(QStringLiteral("Riassegna agente"));
  QMenu* riallinea = menu_->addMenu(QStringLiteral("Ricalcola/Riallinea..."));
  connect(riallinea->addAction(QStringLiteral("singolo")), &QAction::triggered, this,
          &TFramePagRisc::RiallineaSingolo);
  connect(riallinea->addAction(QStringLiteral("su tutti i pagamenti a video")), &QAction::triggered,
          this, &TFramePagRisc::RiallineaTutti);
  connect(menu_->addAction(QStringLiteral("Apri documento collegato")), &QAction::triggered, this,
          &TFramePagRisc::ApriDocumentoCollegato);
  connect(menu_->addAction(QStringLiteral("Apri scadenza/pagamenti collegati")),
          &QAction::triggered, this, [this] { ApriScadenzaPagamenti(); });
  QMenu* etichetta = menu_->addMenu(QStringLiteral("Imposta flag di liquidazione..."));
  connect(etichetta->addAction(QStringLiteral("singolo")), &QAction::triggered, this,
          [this] { ImpostaFlagLiquidazione(false); });
  connect(etichetta->addAction(QStringLiteral("su tutti i pagamenti a video")),
          &QAction::triggered, this, [this] { ImpostaFlagLiquidazione(true); });
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  // LeggiRiga() has to run before the menu opens, since the commands take their ids from the
  // fields it fills. A click on empty space, or on a row without a positive payment id, opens no
  // menu.
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->indexAt(p));
    if (!s.isValid()) return;
    LeggiRiga(s.row());
    if (progressivo_pagrisc > 0) menu_->popup(griglia_->vista()->viewport()->mapToGlobal(p));
  });
}

void TFramePagRisc::InitFramePagRisc() {
  const QDate oggi = QDate::currentDate();
  perData_->setChecked(true);
  dal_->setDate(QDate(oggi.year(), oggi.month(), 1));
  // The proposed range is the whole current month: on 10 February 2024 it runs from 01/02/2024 to
  // 29/02/2024.
  al_->setDate(QDate(oggi.year(), oggi.month(), oggi.daysInMonth()));
  // The agents' submenu.
  agenti_->clear();
  auto voce = [this](const QString& testo, qint64 id) {
    QAction* a = agenti_->addAction(testo);
    a->setObjectName(QStringLiteral("MMAGE_SOG_%1").arg(id));
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] {
      QVariant risultato;
      const QVariantList scelte = {QStringLiteral("Voce singola"),
                                   QStringLiteral("Tutte le voci a video"),
                                   QStringLiteral("Solo voci a video con agente NON impostato")};
      if (dm_.DoDialogs(9, QStringLiteral("Imposta agente su"), scelte, QVariant(), 0, risultato,
                        true) != 1)
        return;
      // The dialog's answer counts from 0 and ImpostaAgente() from 1: the third choice, rows
      // without an agent, comes back as 2 and is passed as 3. The order of the texts in scelte
      // therefore fixes the meaning of the numbers.
      ImpostaAgente(id, risultato.toInt() + 1);
    });
  };
  voce(QStringLiteral("Nessun agente"), 0);
  agenti_->addSeparator();
  QSqlQuery q(dm_.Connessione);
  if (ApriControllato(q, "Select PROGRESSIVO, RAGSOC from SOGGETTI where TIPOSOGG='A' order by "
                         "RAGSOC"))
    while (q.next()) voce(q.value(1).toString(), q.value(0).toLongLong());
  // Set before the search below, which reads documento_. With a base the filters are hidden and
  // the search starts at once; without one the grid stays empty until the user asks for a search.
  documento_ = DocumentoDaBase(sq_base);
  if (!sq_base.trimmed().isEmpty()) {
    gruppoDate_->hide();
    gruppoImporti_->hide();
    perData_->hide();
    BQueryMovMagClick();
    griglia_->espandiTutto();
  }
}

bool TFramePagRisc::BQueryMovMagClick() {
  FiltriPagRisc f;
  f.perData = perData_->isChecked();
  f.dal = dal_->date();
  f.al = al_->date();
  f.importoDa = importoDa_->text();
  f.importoA = importoA_->text();
  QString errore;
  // The grid releases the model and the model is deleted before the search refills TmemPagRisc, so
  // nothing reads the table while its rows change. A new model is attached even after a failed
  // search, and the error is shown after that.
  griglia_->setModel(nullptr);
  delete modello_;
  modello_ = nullptr;
  const bool ok = CercaPagRisc(dm_.Connessione, documento_, f, TmemPagRisc, &errore);
  static const QHash<QString, QString> titoli = {
      {"PROGRESSIVO", "ID pag."}, {"RIFSCADENZE", "ID scad."}, {"NRIGA", "Nr. pag."},
      {"PRP", "Pag./Risc."}, {"DATAPAGRISC", "Data pag./risc."}, {"RIFSOGG", "ID sogg."},
      {"DESCR1", "Descr. pagamento 1"}, {"DESCR2", "Descr. pagamento 2"},
      {"DESCR3", "Descr. pagamento 3"}, {"IMPORTO", "Importo"}, {"MODOPAG", "Modo pag."},
      {"SEGNOINPN", "Segno in PN"}, {"CCINTERESSATO", "CC interno"},
      {"CONTABILITA", "Masto contab."}, {"CONTABILITA_DESCR", "Mastro contab. (descr.)"},
      {"RITENUTA", "Rit. acconto"}, {"PAGCONRIBA", "Rif.to RiBa"},
      {"NEWSCADENZARITENUTA", "ID scad. ritenuta"}, {"SPESE", "Spese"},
      {"LIQUIDATA", "Liquidaz. pag."}, {"PROVVDALIQUIDARE", "Provvigione maturata"},
      {"DATA_SCADENZA", "Data scadenza"}, {"RAGSOC", "Cliente/Fornitore"},
      {"STATOPAG", "Stato pag. scad."}, {"NRATA", "Nr. rata"},
      {"IMPORTOSCADENZA", "Importo scadenza"}, {"AGE", "ID agente"}, {"RS_AGE", "Agente"},
      {"PROVVIGIONE", "Provv. su scadenza"},
      {"SPETTANZEMATURATE", "Provv. liquidate su scadenza"},
      {"TIPO_DOCUMENTO", "Tipo documento"}, {"PROGRESSIVODOC", "ID documento"},
      {"TIPODOC", "Tipo doc. (cod.)"}, {"DATAEMISS", "Data emiss. doc."},
      {"NUMERAZIONE", "Nr. doc."}, {"TOTALEANETTORITENUTA", "Totale a cliente (documento)"},
      {"DATAPRES", "Data pres. RiBa"}, {"PARTITARIO", "Mastro cliente/fornitore"},
      {"IMPORTO_PAGAMENTO", "Importo pag./risc."}, {"DESCRIZIONE_PAGAMENTO", "Descr. pagamento"}};
  modello_ = new ModelloTitoli(&TmemPagRisc, titoli, this);
  griglia_->setModel(modello_);
  if (!ok) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  return ok;
}

// All four ids start at -1 and are replaced only by values that convert to a number. A missing
// field or a row out of range thus leaves -1, which the commands testing for an id above 0 treat
// as absent, and nothing remains from the row read before.
void TFramePagRisc::LeggiRiga(int riga) {
  progressivo_pagrisc = progressivo_scadenza = progressivo_documento = progressivo_agente = -1;
  auto leggi = [&](const char* campo, qint64& dove) {
    const int c = TmemPagRisc.FindField(campo);
    if (c < 0 || riga < 0 || riga >= TmemPagRisc.RecordCount()) return;
    bool ok = false;
    const qint64 v = TmemPagRisc.ValoreRiga(riga, c).toLongLong(&ok);
    if (ok) dove = v;
  };
  leggi("PROGRESSIVO", progressivo_pagrisc);
  leggi("RIFSCADENZE", progressivo_scadenza);
  leggi("PROGRESSIVODOC", progressivo_documento);
  leggi("AGE", progressivo_agente);
}

// Gives one entry per table row, in row order, so the lists of two fields can be matched by index.
// A value that is not a number becomes 0 instead of being skipped, which keeps the positions
// aligned; a missing field gives an empty list.
QList<qint64> TFramePagRisc::Valori(const char* campo) const {
  QList<qint64> r;
  const int c = TmemPagRisc.FindField(campo);
  for (int i = 0; c >= 0 && i < TmemPagRisc.RecordCount(); ++i)
    r << TmemPagRisc.ValoreRiga(i, c).toLongLong();
  return r;
}

void TFramePagRisc::Riporta(const EsitoMassivo& esito, const QString& cosa) {
  const QString rapporto = esito.Rapporto(cosa);
  if (!rapporto.isEmpty()) dm_.interazione().Messaggio(rapporto, TMErrore, QStringLiteral("Ok"));
}

// Choice 1 takes the due date of the row last read, 2 those of all rows, 3 those of rows without
// an agent. For RIFSCADENZE 11, 12, 13 and AGE 5, 0, 7, choice 3 yields just 12. The report comes
// after the new search, so the grid is already up to date behind the message.
void TFramePagRisc::ImpostaAgente(qint64 agente, int scelta) {
  QList<qint64> scadenze;
  if (scelta == 1) {
    if (progressivo_scadenza > 0) scadenze << progressivo_scadenza;
  } else {
    const QList<qint64> ids = Valori("RIFSCADENZE");
    const QList<qint64> agenti = Valori("AGE");
    for (int i = 0; i < ids.size(); ++i)
      if (scelta == 2 || agenti.value(i) <= 0) scadenze << ids.at(i);
  }
  const EsitoMassivo esito = EseguiMassivo(scadenze, [&](qint64 s, QString* errore) {
    // The orv:: prefix is needed: inside the class the plain name finds the member function, which
    // hides the free one that writes to the database.
    return orv::ImpostaAgente(dm_.Connessione, s, agente, errore);
  });
  BQueryMovMagClick();
  Riporta(esito, QStringLiteral("Riassegna agente"));
}

void TFramePagRisc::RiallineaSingolo() {
  QString errore;
  if (progressivo_pagrisc > 0 && !Riallinea(dm_.Connessione, progressivo_pagrisc, &errore)) {
    // A single failure is wrapped as a bulk result of one item, so it is reported in the same form
    // as the others.
    EsitoMassivo e;
    e.falliti.append({progressivo_pagrisc, errore});
    Riporta(e, QStringLiteral("Ricalcola/Riallinea"));
  }
  BQueryMovMagClick();
}

void TFramePagRisc::RiallineaTutti() {
  QList<qint64> ids;
  for (qint64 id : Valori("PROGRESSIVO"))
    if (id > 0) ids << id;
  // The temporary returned by ApriCalcolo() lives until this whole statement ends. The raw pointer
  // is therefore valid throughout the run, and the progress window is released before the new
  // search and the report.
  const EsitoMassivo esito = EseguiMassivo(
      ids, [&](qint64 id, QString* errore) { return Riallinea(dm_.Connessione, id, errore); },
      ApriCalcolo(static_cast<int>(ids.size())).get());
  BQueryMovMagClick();
  Riporta(esito, QStringLiteral("Ricalcola/Riallinea"));
}

std::unique_ptr<Avanzamento> TFramePagRisc::ApriCalcolo(int passi) {
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Calcolo in corso...");
  r.massimo = passi;
  r.annullabile = true;
  return dm_.interazione().ApriAvanzamento(r);
}

// The label is inserted last, so a %1 typed inside it is kept as text and not taken for the count.
// With 12 and "Marzo" the question speaks of nr. 12 pagamenti and quotes "Marzo".
QString TFramePagRisc::DomandaEtichetta(int n, const QString& etichetta) {
  return QStringLiteral("Verranno flaggati nr. %1 pagamenti con l'etichetta: \"%2\".\r"
                        "L'operazione è irreversibile.\rSi desidera procedere comunque?")
      .arg(n)
      .arg(etichetta);
}

// Leaving the label dialog ends the command at once, while answering No to the confirmation skips
// the writing but still repeats the search. The ids are gathered before the question because it
// states their number. The label is kept as text, even when it looks like a date.
void TFramePagRisc::ImpostaFlagLiquidazione(bool tutti) {
  QVariant risultato;
  if (dm_.DoDialogs(7, QStringLiteral("Etichetta di liquidazione:"), QVariant(), QVariant(),
                    formatoData(QDate::currentDate()), risultato, true) != 1)
    return;
  const QString etichetta = risultato.toString();
  QList<qint64> ids;
  if (tutti) {
    for (qint64 id : Valori("PROGRESSIVO"))
      if (id > 0) ids << id;
  } else if (progressivo_pagrisc > 0) {
    ids << progressivo_pagrisc;
  }
  if (dm_.interazione().Messaggio(DomandaEtichetta(static_cast<int>(ids.size()), etichetta),
                                  TMAvviso, QStringLiteral("Sì;No")) == PrimoPulsante) {
    const EsitoMassivo esito = EseguiMassivo(
        ids,
        [&](qint64 id, QString* errore) {
          return ImpostaEtichetta(dm_.Connessione, id, etichetta, errore);
        },
        ApriCalcolo(static_cast<int>(ids.size())).get());
    Riporta(esito, QStringLiteral("Imposta flag di liquidazione"));
  }
  BQueryMovMagClick();
}

void TFramePagRisc::ApriDocumentoCollegato() {
  if (progressivo_documento > 0) dm_.VisualizzaDocumento(progressivo_documento);
}

// The due date is copied into a table of its own because the query ends with this method, while
// the window stays open after show(). The copied structure has the same field order, so values are
// set by index. If nothing is found the table is deleted at once and null returned; otherwise the
// window becomes its parent and frees it.
QWidget* TFramePagRisc::ApriScadenzaPagamenti() {
  auto* scadenza = new MemTable(this);
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select * from SCADENZE where PROGRESSIVO=:A"));
  q.SetParametro(QStringLiteral("A"), progressivo_scadenza);
  if (!q.Open() || q.IsEmpty()) {
    delete scadenza;
    return nullptr;
  }
  scadenza->CopiaStruttura(q);
  scadenza->Open();
  scadenza->Append();
  for (int i = 0; i < q.FieldCount(); ++i) scadenza->SetValue(i, q.Value(i));
  scadenza->Post();
  auto* w = new TWInsePagRisc(dm_, this);
  scadenza->setParent(w);
  w->setScadenza(scadenza);
  w->Popola();
  w->ApriTesta();
  w->show();
  finestre_ << w;
  return w;
}

// Returns false only when writing fails: a dialog closed without a name counts as true, since
// there is no error to report. The rows come from TmemPagRisc and not from the grid. With a file
// name given, neither the dialog nor the final display takes place.
bool TFramePagRisc::Esporta(const QString& file) {
  QString nome = file;
  if (nome.isEmpty()) {
    nome = ScegliFileDestinazione(
        QStringLiteral("~TempExportFromOV").toUpper(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QStringLiteral(".xls"),
        QStringLiteral("Cartella MS Excel"), true, true, QString(), this);
    if (nome.isEmpty()) return true;
  }
  nome = NomeFileExcelScritto(nome);
  QString errore;
  if (!EsportaExcelSuFile(TabellaDaDataSet(TmemPagRisc), nome, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  if (file.isEmpty()) dm_.interazione().MostraFile(nome);
  return true;
}

void RegistraFinestreFinanza(TDM_RK& dm) {
  auto crea = [&dm](TWRicarichi_RK& host, int quale, const QVariant& parametri) -> QWidget* {
    auto* f = new TFramePagRisc(dm, &host);
    // For 171 the base is the first element of a list or, when toList() gives nothing, the
    // parameter itself: a plain 4521 becomes "4521". It must be stored before InitFramePagRisc()
    // reads it. For 170 it is left untouched, so both codes can share this factory.
    if (quale == 171) {
      const QVariantList p = parametri.toList();
      f->sq_base = (p.isEmpty() ? parametri : p.value(0)).toString();
    }
    f->InitFramePagRisc();
    return f;
  };
  RegistroFrame::di(dm).registra(170, crea);
  RegistroFrame::di(dm).registra(171, crea);
  RegistraFinestreElenco(dm);
  RegistraFinestreScadenze(dm);
  RegistraFramePN(dm);
}

}  // namespace orv
