/*
 * Runs the importer's main window as three states: start, preview and import. The first show asks
 * the importer for its initial step, which either fills the preview at once or leaves a code for a
 * one-second timer; a file dropped on the logo comes in through identification instead. These
 * paths meet in Anteprima, which fills the edits and then starts the import, opens a layout dialog
 * first, or waits for the button. Through its `vista` pointer the importer switches the window to
 * the progress strip and moves the bar.
 */
#include "importer/ui/TWMolvrade.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "importer/AnteprimaListino.h"
#include "importer/LoghiGrossisti.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "importer/ui/TWXLS.h"
#include "importer/ui/TWtxt.h"
#include "platform/Interazione.h"

namespace orv {
namespace {

// Only typing is capitalised: textEdited fires for the user's edits and not for setText, so the
// rewrite inside the handler does not call it again, and texts set by the program stay as given.
QLineEdit* campo(QFormLayout* modulo, const QString& etichetta, const QString& nome, bool grassetto) {
  auto* e = new QLineEdit;
  e->setObjectName(nome);
  if (grassetto) {
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
  }
  // The texts show in capitals, as the tables store them.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    // setText sends the cursor to the end, so its place is kept and put back; without this, typing
    // in the middle of a word would jump.
    const int cursore = e->cursorPosition();
    if (t != t.toUpper()) {
      e->setText(t.toUpper());
      e->setCursorPosition(cursore);
    }
  });
  modulo->addRow(etichetta, e);
  if (auto* l = qobject_cast<QLabel*>(modulo->labelForField(e))) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return e;
}

}  // namespace

TWMolvrade::TWMolvrade(ImportazioneMolvrade& importazione, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      imp_(importazione) {
  setObjectName(QStringLiteral("WMolvrade"));
  setWindowTitle(QStringLiteral("Importatore listini XQ5"));
  // Closing leaves the object alive, so CodiceUscita and UltimoEsito can still be read afterwards.
  setAttribute(Qt::WA_DeleteOnClose, false);

  Immagine1 = new QLabel;
  Immagine1->setObjectName(QStringLiteral("Immagine1"));
  Immagine1->setFixedWidth(120);
  Immagine1->setScaledContents(true);
  Immagine1->setAcceptDrops(true);
  // A plain label handles no drops: the filter has to accept the drag as it enters, or Qt delivers
  // no drop event.
  Immagine1->installEventFilter(this);

  GAnteprima = new QGroupBox(QStringLiteral(" FILE IDENTIFICATO - ANTEPRIMA "));
  GAnteprima->setObjectName(QStringLiteral("GAnteprima"));
  auto* modulo = new QFormLayout(GAnteprima);
  modulo->setContentsMargins(6, 2, 6, 2);
  modulo->setVerticalSpacing(1);
  EdFormato = campo(modulo, QStringLiteral("FORMATO:"), QStringLiteral("EdFormato"), true);
  // Read-only because BImportaClick hands back the other four texts but not this one.
  EdFormato->setReadOnly(true);
  EdGruppo = campo(modulo, QStringLiteral("GRUPPO:"), QStringLiteral("EdGruppo"), true);
  EdSigla = campo(modulo, QStringLiteral("SIGLA:"), QStringLiteral("EdSigla"), false);
  EdRs = campo(modulo, QStringLiteral("RAGIONE SOCIALE:"), QStringLiteral("EdRs"), false);
  EdData = campo(modulo, QStringLiteral("DECORRENZA:"), QStringLiteral("EdData"), false);

  PannelloAnteprima = new QWidget;
  PannelloAnteprima->setObjectName(QStringLiteral("PannelloAnteprima"));
  auto* alto = new QHBoxLayout(PannelloAnteprima);
  alto->setContentsMargins(0, 0, 0, 0);
  alto->addWidget(Immagine1);
  alto->addWidget(GAnteprima, 1);

  PAvanzamento = new QWidget;
  PAvanzamento->setObjectName(QStringLiteral("PAvanzamento"));
  PB = new QProgressBar;
  PB->setObjectName(QStringLiteral("PB"));
  PB->setTextVisible(true);
  BImporta = new QPushButton(QStringLiteral("OK - IMPORTA"));
  BImporta->setObjectName(QStringLiteral("BImporta"));
  BAnnulla = new QPushButton(QStringLiteral("ANNULLA"));
  BAnnulla->setObjectName(QStringLiteral("BAnnulla"));
  auto* basso = new QHBoxLayout(PAvanzamento);
  basso->setContentsMargins(0, 0, 0, 0);
  basso->addWidget(PB, 1);
  basso->addStretch();
  basso->addWidget(BImporta);
  basso->addWidget(BAnnulla);

  auto* tutto = new QVBoxLayout(this);
  tutto->setContentsMargins(2, 2, 2, 2);
  tutto->setSpacing(2);
  tutto->addWidget(PannelloAnteprima, 1);
  tutto->addWidget(PAvanzamento);

  connect(BImporta, &QPushButton::clicked, this, &TWMolvrade::BImportaClick);
  connect(BAnnulla, &QPushButton::clicked, this, &TWMolvrade::BAnnullaClick);
  Timer1.setInterval(1000);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &TWMolvrade::Timer1Timer);

  // The importer holds a bare pointer to this window, which the destructor clears. The importer is
  // held by reference and must outlive the window.
  imp_.vista = this;
  resize(442, 137);
}

TWMolvrade::~TWMolvrade() { imp_.vista = nullptr; }

// The flag is set before FormShow because show events can come again, even nested:
// VisualizzaElementi(3) changes a window flag, which hides the window, and then shows it. Without
// the flag the start sequence would run again.
void TWMolvrade::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (mostrata_) return;
  mostrata_ = true;
  FormShow();
}

// Any step other than Anteprima leaves its code in tagTimer_ for Timer1Timer to act on.
void TWMolvrade::FormShow() {
  VisualizzaElementi(1);
  CloseAnteprima();
  imp_.Avvia();
  if (imp_.PassoIniziale(&tagTimer_) == ImportazioneMolvrade::Passo::Anteprima) {
    Anteprima(imp_.TipoIdentificato);
    return;
  }
  Timer1.start();
}

// Code 0 goes straight to close(). Any other code goes through Anteprima first, with the window
// hidden unless it is Prezziario, and the window closes when that returns.
void TWMolvrade::Timer1Timer() {
  Timer1.stop();
  if (tagTimer_ != 0) {
    if (tagTimer_ != formato::Prezziario) hide();
    Anteprima(tagTimer_);
    tagTimer_ = 0;
  }
  close();
}

void TWMolvrade::VisualizzaElementi(int stato) {
  stato_ = stato;
  if (stato == 3) {
    PannelloAnteprima->hide();
    PAvanzamento->show();
    BImporta->hide();
    BAnnulla->show();
    PB->show();
    // Changing a window flag hides a visible window, hence the show() that ends this branch.
    setWindowFlag(Qt::FramelessWindowHint, true);
    if (imp_.DM().NO_Gauge) {
      // One pixel rather than hidden: the window stays visible to Qt, so Avanzamento does not
      // return at its first test.
      setFixedSize(1, 1);
    } else {
      setFixedHeight(20);
      if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // QRect's right and bottom are the last pixels inside the area, hence the + 1. With
        // right() at 1919 and a width of 442 the window starts at 1478 and ends exactly on 1919.
        move(area.right() - width() + 1, area.bottom() - height() + 1);
      }
    }
    show();
    return;
  }
  PannelloAnteprima->show();
  GAnteprima->setVisible(stato == 2);
  PAvanzamento->setVisible(stato == 2);
  BImporta->setVisible(stato == 2);
  BAnnulla->hide();
  PB->hide();
  setFixedHeight(stato == 2 ? 166 : 145);
  // The logo depends on the texts in the edits, so Anteprima fills them before it asks for state
  // 2. A negative index keeps the current picture.
  const int logo = LogoAnteprima(stato, EdGruppo->text(), EdFormato->text());
  if (logo >= 0) Immagine1->setPixmap(QPixmap::fromImage(LogoGrossista(logo, true)));
}

void TWMolvrade::CloseAnteprima() { GAnteprima->hide(); }

void TWMolvrade::Anteprima(int cosa) {
  imp_.CompilaAnteprima(cosa);
  mostraAnteprima();
  VisualizzaElementi(2);
  // The price schedule starts at once; the generic lists after their layout window, whose
  // cancel ends the program.
  if (cosa == formato::Prezziario) importa(cosa);
  // Other codes stop here and wait for BImportaClick.
  if (cosa != formato::ExcelGenerico && cosa != formato::TestoGenerico) return;
  std::unique_ptr<FinestraTracciato> layout;
  if (cosa == formato::ExcelGenerico) layout = std::make_unique<TWXLS>(imp_.DM(), imp_.NomeFile, this);
  else layout = std::make_unique<TWtxt>(imp_.DM(), imp_.NomeFile, this);
  if (layout->exec() != QDialog::Accepted) {
    close();
    return;
  }
  // The layout is copied out because the dialog is destroyed when this method returns.
  imp_.Tracciato = std::make_shared<TracciatoImportazione>(layout->Tracciato());
  importa(cosa);
}

void TWMolvrade::mostraAnteprima() {
  EdFormato->setText(imp_.Anteprima.formato);
  EdGruppo->setText(imp_.Anteprima.gruppo);
  EdSigla->setText(imp_.Anteprima.sigla);
  EdRs->setText(imp_.Anteprima.ragioneSociale);
  EdData->setText(imp_.Anteprima.decorrenza);
}

// The edits are cleared before identification, so an unrecognised file does not leave the previous
// file's texts behind. A code below 1 means not recognised.
void TWMolvrade::AcceptFiles(const QStringList& nomi) {
  if (nomi.isEmpty()) return;
  CloseAnteprima();
  for (QLineEdit* e : {EdFormato, EdGruppo, EdSigla, EdRs, EdData}) e->clear();
  const int codice = imp_.IdentificaFile(nomi.first());
  if (codice < 1) {
    InterazioneAttiva().Messaggio(QStringLiteral("Non riconosciuto."), TMErrore, QStringLiteral("OK"));
    return;
  }
  Anteprima(codice);
}

// Drops are ignored during an import (state 3). URLs that are not local files are filtered out,
// and a list left empty does nothing in AcceptFiles.
bool TWMolvrade::eventFilter(QObject* oggetto, QEvent* evento) {
  if (oggetto == Immagine1 && stato_ != 3) {
    if (evento->type() == QEvent::DragEnter) {
      auto* e = static_cast<QDragEnterEvent*>(evento);
      if (e->mimeData()->hasUrls()) e->acceptProposedAction();
      return true;
    }
    if (evento->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(evento);
      QStringList nomi;
      for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) nomi << u.toLocalFile();
      e->acceptProposedAction();
      AcceptFiles(nomi);
      return true;
    }
  }
  return QWidget::eventFilter(oggetto, evento);
}

void TWMolvrade::BImportaClick() {
  imp_.Anteprima.gruppo = EdGruppo->text();
  imp_.Anteprima.sigla = EdSigla->text();
  imp_.Anteprima.ragioneSociale = EdRs->text();
  imp_.Anteprima.decorrenza = EdData->text();
  esito_ = imp_.BImportaClick();
  if (!esito_.eseguita) return;  // no reader for this code: the preview stays
  if (!esito_.ok) {
    codiceUscita_ = 1;
    InterazioneAttiva().Messaggio(esito_.messaggio, TMErrore, QStringLiteral("OK"));
  } else {
    for (const QString& a : esito_.avvisi) ScriviSuErrori(a);
    InterazioneAttiva().Messaggio(TestoEsito(esito_), TMInformazione, QStringLiteral("OK"));
  }
  close();
}

QString TWMolvrade::TestoEsito(const EsitoImportazione& e) {
  QString t = QStringLiteral("Importazione terminata.\rRighe scritte: %1\rRighe scartate: %2\r"
                             "Righe saltate: %3")
                  .arg(e.righeScritte)
                  .arg(e.righeScartate)
                  .arg(e.righeSaltate);
  // The warning goes in with the last arg(), so a "%1" inside its text is not taken for a
  // placeholder. With 2 warnings the line reads "Avvisi: 2 (il primo: ...)".
  if (!e.avvisi.isEmpty())
    t += QStringLiteral("\rAvvisi: %1 (il primo: %2)").arg(e.avvisi.size()).arg(e.avvisi.first());
  return t;
}

// The import without the button: it does not read the edits back. As in BImportaClick, a result
// that was not executed leaves the window open without a message.
void TWMolvrade::importa(int cosa) {
  esito_ = imp_.Importa(cosa);
  if (!esito_.eseguita) return;
  if (!esito_.ok) {
    codiceUscita_ = 1;
    InterazioneAttiva().Messaggio(esito_.messaggio, TMErrore, QStringLiteral("OK"));
  } else {
    InterazioneAttiva().Messaggio(TestoEsito(esito_), TMInformazione, QStringLiteral("OK"));
  }
  close();
}

void TWMolvrade::BAnnullaClick() { imp_.BAnnullaClick(); }

void TWMolvrade::Importazione() { VisualizzaElementi(3); }

void TWMolvrade::Avanzamento(int massimo, int posizione, const QString& etichetta) {
  if (!isVisible()) return;
  if (massimo < 0) return;  // the closing message: the bar keeps its last state
  // The maximum is set before the value, which is clamped to it: with the old maximum at 100,
  // position 150 of 200 would stop at 100. A maximum of 0 turns the bar into Qt's busy indicator.
  if (PB->maximum() != massimo) PB->setMaximum(std::max(massimo, 0));
  PB->setValue(std::clamp(posizione, PB->minimum(), PB->maximum()));
  PB->setFormat(etichetta);
}

}  // namespace orv
