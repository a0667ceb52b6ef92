/*
 * Edits the layout by which a price file is imported, with one edit for each setting and one for
 * its default, all found by field name in edit_. Leaving an edit runs esci, which has tracciato_
 * judge the text and passes the accepted value to ImpostaCampo; Carica replaces the whole layout
 * instead. Both then register the layout, refresh the edits through mostra and let
 * DopoRegistrazione set the colours and the import button. The edits of CreaTracciato must exist
 * before either is called.
 */
#include "importer/ui/FinestraTracciato.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "importer/TracciatiSalvati.h"
#include "platform/Interazione.h"

namespace orv {
namespace {

// Three blocks of nine rows side by side.
constexpr int kRighePerBlocco = 9;

QColor colore(TracciatoImportazione::Colore c) {
  switch (c) {
    case TracciatoImportazione::Colore::Rosso: return QColor(255, 0, 0);
    case TracciatoImportazione::Colore::Giallo: return QColor(255, 255, 0);
    default: return QColor(255, 255, 255);
  }
}

}  // namespace

QString EtichettaCampo(const QString& c, TipoTracciato tipo) {
  static const QHash<QString, QString> etichette = {
      {"SIGLA", "SIGLA:"},           {"CODICE", "CODICE:"},         {"CODICE2", "CODICE 2:"},
      {"EAN13", "BARCODE:"},         {"DESCRIZIONE", "DESCRIZ.:"},  {"UM", "UM:"},
      {"NPEZZI", "N.PEZZI:"},        {"PRZPUBBLICO", "PRZ. PUBBL.:"}, {"NETTISSIMO", "NETTISSIMO:"},
      {"VALUTA", "VALUTA:"},         {"DATAULTAGG", "DATA:"},       {"PRODUTTORE", "PRODUTT.:"},
      {"COD_FAMSCO", "COD. F. SCO:"}, {"DES_FAMSCO", "DES. F. SCO:"}, {"COD_FAMSTAT", "COD. F. ST.:"},
      {"DES_FAMSTAT", "DES. F. ST.:"}};
  if (c == u"NETTOBASE") return tipo == TipoTracciato::TXT ? QStringLiteral("NETTO BASE:") : QStringLiteral("NETTO BASE");
  // The rest of the name becomes the number shown: "BASE1" gives "SC. BASE 1:" and "EXTRA2" gives
  // "EXTRA 2:". A name without a label of its own is shown as it is.
  if (c.startsWith(QLatin1String("BASE"))) return QStringLiteral("SC. BASE %1:").arg(c.mid(4));
  if (c.startsWith(QLatin1String("EXTRA"))) return QStringLiteral("EXTRA %1:").arg(c.mid(5));
  return etichette.value(c, c);
}

FinestraTracciato::FinestraTracciato(TDMMolvrade& dm, QString nomeFile, TipoTracciato tipo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      NomeFile(std::move(nomeFile)), dm_(dm), tracciato_(tipo) {
  BImporta = new QPushButton(QStringLiteral("OK - IMPORTA"));
  BImporta->setObjectName(QStringLiteral("BImporta"));
  connect(BImporta, &QPushButton::clicked, this, [this] {
    // A change still in an edit counts, as on leaving it.
    if (auto* e = qobject_cast<QLineEdit*>(focusWidget()))
      if (const QString c = edit_.key(e); !c.isEmpty()) esci(c);
    // Tested again because the change just taken from the edit may have made the layout unfit for
    // import and disabled the button.
    if (BImporta->isEnabled()) accept();
  });
}

QGroupBox* FinestraTracciato::CreaAnteprima() {
  auto* g = new QGroupBox(QStringLiteral(" FILE IDENTIFICATO - ANTEPRIMA "));
  g->setObjectName(QStringLiteral("GAnteprima"));
  auto* modulo = new QFormLayout(g);
  modulo->setContentsMargins(6, 2, 6, 2);
  // The addresses of the three members let one loop create each edit and store it both in its
  // member and in edit_.
  const std::pair<const char*, QLineEdit**> campi[] = {
      {"FORMATO", &EdFormato}, {"GRUPPO", &EdGruppo}, {"DENOMINAZIONE", &EdRs}};
  const char* etichette[] = {"FORMATO:", "GRUPPO:", "RAGIONE SOCIALE:"};
  for (int i = 0; i < 3; ++i) {
    auto* e = new QLineEdit;
    const QString campo = QString::fromLatin1(campi[i].first);
    e->setObjectName(QStringLiteral("Ed") + campo);
    e->setMaxLength(campo == u"FORMATO" ? 50 : 20);
    *campi[i].second = e;
    edit_.insert(campo, e);
    connect(e, &QLineEdit::editingFinished, this, [this, campo] { esci(campo); });
    modulo->addRow(QString::fromLatin1(etichette[i]), e);
  }
  return g;
}

QGroupBox* FinestraTracciato::CreaTracciato(bool formati) {
  auto* g = new QGroupBox(QStringLiteral(" TRACCIATO"));
  g->setObjectName(QStringLiteral("GTracciato"));
  righe_ = new QGridLayout(g);
  righe_->setContentsMargins(6, 2, 6, 2);
  righe_->setVerticalSpacing(2);
  // Grid columns taken by one block; with formats the second block starts at column 5 and the
  // third at 10, without them at 4 and 8.
  const int larghezza = formati ? 5 : 4;  // label, setting, default, [format], gap
  for (int b = 0; b < 3; ++b) {
    auto* intestazione = new QLabel(formati ? QStringLiteral("IMPOST.   | SE VUOTO | FORMATO")
                                            : QStringLiteral("IMPOST.    | SE VUOTO"));
    righe_->addWidget(intestazione, 0, b * larghezza + 1, 1, formati ? 3 : 2);
  }
  const QStringList& impostazioni = TracciatoImportazione::Impostazioni(tracciato_.Tipo());
  for (int i = 0; i < impostazioni.size(); ++i) {
    const QString& c = impostazioni[i];
    // Settings fill a block downwards before the next one starts, below the headings in row 0.
    // With formats, index 20 goes to row 1 + 20 % 9 = 3 and column 20 / 9 * 5 = 10. The three
    // headings cover 27 settings.
    const int riga = 1 + i % kRighePerBlocco, colonna = (i / kRighePerBlocco) * larghezza;
    riga_.insert(c, riga);
    colonna_.insert(c, colonna);
    auto* l = new QLabel(EtichettaCampo(c, tracciato_.Tipo()));
    l->setObjectName(QStringLiteral("Et") + c);
    etichette_.insert(c, l);
    righe_->addWidget(l, riga, colonna);
    // The setting goes beside its label and its default one column further; with formats the
    // column after that stays free here.
    for (const QString& campo : {c, TracciatoImportazione::Predefinito(c)}) {
      auto* e = new QLineEdit;
      e->setObjectName(QStringLiteral("Ed") + campo);
      e->setMaxLength(50);
      e->setMinimumWidth(52);
      e->setAutoFillBackground(true);
      edit_.insert(campo, e);
      connect(e, &QLineEdit::editingFinished, this, [this, campo] { esci(campo); });
      righe_->addWidget(e, riga, colonna + (campo == c ? 1 : 2));
    }
  }
  return g;
}

void FinestraTracciato::esci(const QString& campo) {
  QLineEdit* e = edit_.value(campo);
  // Leaving an edit without a change does nothing, so the layout is not registered again and no
  // warning is repeated for a value already stored.
  if (!e || e->text() == tracciato_.Valore(campo)) return;
  const TracciatoImportazione::Digitato d = tracciato_.Digita(campo, e->text());
  if (d.avviso) InterazioneAttiva().Messaggio(TracciatoImportazione::Avviso(), TMAvviso, QStringLiteral("OK"));
  // The value stored is the one Digita answers, which need not be the text typed; mostra then
  // writes it back into the edit.
  ImpostaCampo(campo, d.valore);
}

void FinestraTracciato::ImpostaCampo(const QString& campo, const QString& valore) {
  tracciato_.Imposta(campo, valore);
  // Registering comes before mostra and DopoRegistrazione, so that the edits, colours and button
  // show the layout as registered.
  tracciato_.Registra();
  mostra();
  DopoRegistrazione();
}

// The new layout must be of the type the edits were built for: DopoRegistrazione looks up an edit
// for each of its settings and expects to find it.
void FinestraTracciato::Carica(TracciatoImportazione tracciato) {
  tracciato_ = std::move(tracciato);
  tracciato_.Registra();
  mostra();
  DopoRegistrazione();
}

void FinestraTracciato::mostra() {
  // Only edits whose text differs are written, because setText moves the cursor and drops the undo
  // history. It does not emit editingFinished, so this refresh does not lead back into esci.
  for (auto it = edit_.cbegin(); it != edit_.cend(); ++it)
    if (it.value()->text() != tracciato_.Valore(it.key())) it.value()->setText(tracciato_.Valore(it.key()));
}

// A value set through ImpostaPixelPerPollice wins over that of the screen.
qreal FinestraTracciato::PixelPerPollice() const { return ppi_.value_or(qreal(logicalDpiX())); }

void FinestraTracciato::ImpostaPixelPerPollice(qreal ppi) {
  ppi_ = ppi;
  AdattaAllaScala();
}

void FinestraTracciato::ImpostaDimensioniProgetto(QSize progetto) {
  progetto_ = progetto;
  AdattaAllaScala();
}

void FinestraTracciato::AdattaAllaScala() {
  // The size is computed from the design size each time and not from the current one, so repeated
  // changes of scale do not add up rounding. While no valid design size is set nothing is resized,
  // so the two setters can be called in either order.
  if (progetto_.isValid()) resize(Scala(progetto_.width()), Scala(progetto_.height()));
}

bool FinestraTracciato::event(QEvent* evento) {
  // Moved to a screen of other pixels per inch: drawn again for it.
  if (evento->type() == QEvent::ScreenChangeInternal && !ppi_) AdattaAllaScala();
  return QDialog::event(evento);
}

void FinestraTracciato::DopoRegistrazione() {
  for (const QString& c : TracciatoImportazione::Impostazioni(tracciato_.Tipo()))
    for (const QString& campo : {c, TracciatoImportazione::Predefinito(c)}) {
      QLineEdit* e = edit_.value(campo);
      // Starting from the edit's own palette keeps its other colours; only the background is
      // replaced.
      QPalette p = e->palette();
      const QColor sfondo = colore(tracciato_.ColoreDi(campo));
      // The disabled look too: the text window's edits of other rows are off.
      p.setColor(QPalette::Active, QPalette::Base, sfondo);
      p.setColor(QPalette::Inactive, QPalette::Base, sfondo);
      p.setColor(QPalette::Disabled, QPalette::Base, sfondo);
      e->setPalette(p);
    }
  // The button follows the layout after each registration, which the check in its click handler
  // relies on.
  BImporta->setEnabled(tracciato_.ImportaAbilitato());
}

}  // namespace orv
