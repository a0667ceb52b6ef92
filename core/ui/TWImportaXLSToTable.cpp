/*
 * Lets the user edit the rules by which a sheet is imported into a table, then runs the import.
 * The first showing opens the file and derives one rule per grid row; a saved configuration may
 * then replace them. The grid, check box and key box are only a view of configurazione_:
 * mostraRegole fills them from it, and ApplicaCampiFasulli must copy them back before it is saved
 * or run. Tabella and NomeFile have to be set before the dialog is shown.
 */
#include "core/ui/TWImportaXLSToTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "platform/Interazione.h"

namespace orv {

TWImportaXLSToTable::TWImportaXLSToTable(TDM_RK& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setWindowTitle(QStringLiteral("Importazione guidata da tabella XLS"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(this);
  auto* opzioni = new QHBoxLayout;
  azzera_ = new QCheckBox(QStringLiteral("Azzera tabella originale"), this);
  chiavi_ = new QLineEdit(this);
  chiavi_->setObjectName(QStringLiteral("EdCampiChiave"));
  importa_ = new QPushButton(QStringLiteral("  Importa"), this);
  opzioni->addWidget(azzera_);
  opzioni->addWidget(new QLabel(QStringLiteral("CAMPI CHIAVE:"), this));
  opzioni->addWidget(chiavi_);
  opzioni->addWidget(importa_);
  l->addLayout(opzioni);
  griglia_ = new QTableWidget(0, 4, this);
  griglia_->setHorizontalHeaderLabels({QStringLiteral("Nome del campo"), QStringLiteral("Tipo"),
                                       QStringLiteral("ASSOCIAZIONI/REGOLE"),
                                       QStringLiteral("Valori di default")});
  griglia_->setToolTip(QStringLiteral("CLICCA CON IL TASTO DESTRO PER INSERIRE/MODIFICARE/CANCELLARE"));
  l->addWidget(griglia_);
  connect(importa_, &QPushButton::clicked, this, [this] { Importa(); });
  // itemChanged also fires when the code fills the grid; caricamento_ keeps that from counting as
  // a user's change.
  connect(griglia_, &QTableWidget::itemChanged, this, [this] {
    if (!caricamento_) Configurazione_Modificata = true;
  });
  if (dm.skin()) dm.skin()->SettaGrafica(this, 0, true);
  resize(800, 600);
}

// Grid row r shows rule r, and leggiRegole relies on that same order when it reads the rows back.
void TWImportaXLSToTable::mostraRegole() {
  caricamento_ = true;
  griglia_->setRowCount(int(configurazione_.regole.size()));
  for (int r = 0; r < configurazione_.regole.size(); ++r) {
    const RegolaFoglio& g = configurazione_.regole[r];
    const QStringList valori{g.NOMECAMPO, g.TIPO2, g.REGOLA, g.VALDEF};
    for (int c = 0; c < 4; ++c) {
      auto* i = new QTableWidgetItem(valori[c]);
      // Field name and type come from the table, so only columns 2 and 3, the rule and the default
      // value, can be edited.
      if (c < 2) i->setFlags(i->flags() & ~Qt::ItemIsEditable);
      griglia_->setItem(r, c, i);
    }
  }
  azzera_->setChecked(configurazione_.azzera);
  chiavi_->setText(configurazione_.campiChiave);
  caricamento_ = false;
}

// Copies back just the two editable columns. A cell without an item reads as empty text, and the
// double bound covers a grid with fewer rows than rules.
void TWImportaXLSToTable::leggiRegole() {
  for (int r = 0; r < configurazione_.regole.size() && r < griglia_->rowCount(); ++r) {
    RegolaFoglio& g = configurazione_.regole[r];
    g.REGOLA = griglia_->item(r, 2) ? griglia_->item(r, 2)->text() : QString();
    g.VALDEF = griglia_->item(r, 3) ? griglia_->item(r, 3)->text() : QString();
    // Called once both texts are in place, so that it works on the new rule and default.
    g.AggiornaOk();
  }
}

// Brings configurazione_ up to date with the widgets; both saving and importing start with it.
void TWImportaXLSToTable::ApplicaCampiFasulli() {
  leggiRegole();
  configurazione_.azzera = azzera_->isChecked();
  configurazione_.campiChiave = chiavi_->text();
}

bool TWImportaXLSToTable::CaricaDati() {
  if (NomeFile.isEmpty() || !foglio_.apri(NomeFile)) return false;
  // No result means that no rules could be made for the table; the current configuration then
  // stays as it is.
  const std::optional<QList<RegolaFoglio>> r = RegoleDaTabella(dm_.Connessione, Tabella, foglio_);
  if (!r) return false;
  configurazione_.regole = *r;
  mostraRegole();
  return true;
}

void TWImportaXLSToTable::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Show events can come again, for example on restoring a minimised window; loading again would
  // overwrite the user's edits.
  if (mostrata_) return;
  mostrata_ = true;
  if (!CaricaDati()) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgTabellaNonImpostata), TMErrore, QStringLiteral("Ok"));
    importa_->setEnabled(false);
    return;
  }
  const QString predefinita =
      FileConfigurazioneFoglio(dm_.Cartella_Temporanea_Locale, NomeConfigurazionePredefinita(Tabella));
  // The default file is offered only when no configuration is in use yet. The question is asked
  // after CaricaDati, because the loaded settings replace the rules just derived.
  if (FileConfigurazione.isEmpty() && QFileInfo::exists(predefinita) &&
      dm_.interazione().Messaggio(QStringLiteral("Trovato un file di configurazione relativo alla "
                                                 "tabella in uso.\rSi desidera caricare le impostazioni?"),
                                  TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
    CaricaConfigurazione(predefinita);
}

void TWImportaXLSToTable::SalvaConfigurazione(const QString& nf) {
  ApplicaCampiFasulli();
  if (SalvaConfigurazioneFoglio(nf, configurazione_)) {
    FileConfigurazione = nf;
    Configurazione_Modificata = false;
  }
}

bool TWImportaXLSToTable::CaricaConfigurazione(const QString& nf) {
  // Read into a separate object, so that an unreadable file cannot leave configurazione_ half
  // replaced.
  ConfigurazioneFoglio letta;
  switch (CaricaConfigurazioneFoglio(nf, letta)) {
    // An empty configuration counts as success but changes nothing, not even FileConfigurazione.
    case EsitoCaricamento::Vuota: return true;
    case EsitoCaricamento::Illeggibile: return false;  // the rules stay as they are
    case EsitoCaricamento::Caricata: break;
  }
  configurazione_ = letta;
  mostraRegole();
  FileConfigurazione = nf;
  Configurazione_Modificata = false;
  return true;
}

EsitoImportazioneFoglio TWImportaXLSToTable::Importa() {
  ApplicaCampiFasulli();
  EsitoImportazioneFoglio e;
  // Without an open sheet the default outcome goes back and no message is shown.
  if (!foglio_.aperta()) return e;
  ImportazioneFoglio run(dm_.Connessione, dm_.interazione());
  e = run.Importa(Tabella, *foglio_.foglioAttivo(), configurazione_);
  if (!e.ok) dm_.interazione().Messaggio(e.errore, TMErrore, QStringLiteral("Ok"));
  return e;
}

void TWImportaXLSToTable::closeEvent(QCloseEvent* e) {
  // The question needs a known file to save to; changes made without one are dropped silently. Any
  // answer but the first button closes without saving.
  if (!FileConfigurazione.isEmpty() && Configurazione_Modificata &&
      dm_.interazione().Messaggio(QStringLiteral("Si desidera salvare le modifiche apportate alla "
                                                 "configurazione?"),
                                  TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
    SalvaConfigurazione(FileConfigurazione);
  foglio_.chiudi();
  QDialog::closeEvent(e);
}

}  // namespace orv
