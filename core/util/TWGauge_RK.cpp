/*
 * Shows a small progress window that stays on top, moved either by the caller or by its own
 * download. CreaGauge opens it with a maximum, AvanzaGauge moves the bar by one and ChiudiGauge
 * closes it, while DoDownload lets libcurl's callback move the bar. Both ways work on the calling
 * thread and pump events with processEvents(), so the window can go away in the middle of the
 * work. For that reason it is held through QPointer, which turns null by itself, and tested again
 * after events have run.
 */
#include "core/util/TWGauge_RK.h"

#include <curl/curl.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include "core/util/FileCsvExcel.h"

namespace orv {

namespace {

// Lives on DoDownload's stack for one transfer. The window is a QPointer because the events run by
// the progress callback may destroy it.
struct Scaricamento {
  QPointer<TWGauge_RK> finestra;
  QSaveFile* file = nullptr;
  bool erroreScrittura = false;
};

size_t scriviDati(char* dati, size_t dimensione, size_t quanti, void* utente) {
  auto* s = static_cast<Scaricamento*>(utente);
  const qint64 n = static_cast<qint64>(dimensione * quanti);
  // Returning 0 for bytes received makes libcurl stop with a write error.
  if (s->file->write(dati, n) != n) {
    s->erroreScrittura = true;
    return 0;
  }
  return static_cast<size_t>(n);
}

int avanzamento(void* utente, curl_off_t totale, curl_off_t ricevuti, curl_off_t, curl_off_t) {
  auto* s = static_cast<Scaricamento*>(utente);
  if (!s->finestra) return 1;  // the window went away: stop the transfer
  // The bar given by PB() has precedence; without one the window's own bar is used.
  QProgressBar* barra = s->finestra->PB() ? s->finestra->PB() : s->finestra->Gauge1();
  if (totale > 0) {
    // QProgressBar counts in int: scale large files down to kilobytes.
    const int scala = totale > 0x7fffffff ? 1024 : 1;
    barra->setMaximum(static_cast<int>(totale / scala));
    barra->setValue(static_cast<int>(ricevuti / scala));
  }
  // Keeps the window painted and answering, since curl_easy_perform blocks this thread.
  QCoreApplication::processEvents();
  return s->finestra ? 0 : 1;
}

}  // namespace

TWGauge_RK::TWGauge_RK(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      verificaConnessione_(InternetConnesso) {
  setObjectName(QStringLiteral("WGauge_RK"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Calcoli in corso..."));
  setFixedSize(312, 58);

  gauge1_ = new QProgressBar(this);
  gauge1_->setObjectName(QStringLiteral("Gauge1"));
  gauge1_->setFixedSize(295, 14);
  gauge1_->setTextVisible(true);
  // Minimum and maximum both 0 make QProgressBar show a busy bar until a real maximum is set.
  gauge1_->setRange(0, 0);
  gauge1_->setValue(0);

  bAnnulla_ = new QPushButton(QStringLiteral("ANNULLA"), this);
  bAnnulla_->setObjectName(QStringLiteral("BAnnulla"));
  bAnnulla_->setVisible(false);
  connect(bAnnulla_, &QPushButton::clicked, this, [this] {
    annullato_ = true;
    gauge1_->setProperty("Tag", 1);
    emit annullato();
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(2);
  layout->addWidget(gauge1_, 0, Qt::AlignHCenter);
  layout->addWidget(bAnnulla_, 0, Qt::AlignHCenter);
}

// Only remembers the choice while the window is hidden; showEvent then shows the button and makes
// room for it.
void TWGauge_RK::setAnnullaVisible(bool visibile) {
  annullaVisible_ = visibile;
  if (isVisible()) bAnnulla_->setVisible(visibile);
}

void TWGauge_RK::showEvent(QShowEvent* event) {
  gauge1_->setValue(0);
  bAnnulla_->setVisible(annullaVisible_);
  // The button needs room below the bar.
  setFixedSize(312, annullaVisible_ ? 58 + bAnnulla_->sizeHint().height() : 58);
  // Comes after setFixedSize, as the centre depends on the final height. On a free area of 1920 by
  // 1040 a window of 312 by 58 goes to 959 - 155 = 804 and 519 - 28 = 491.
  if (const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen())
    move(schermo->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void TWGauge_RK::closeEvent(QCloseEvent* event) {
  gauge1_->setValue(gauge1_->maximum());
  QDialog::closeEvent(event);
}

bool TWGauge_RK::DoDownload(const QString& url, const QString& destinazione,
                            const QString& caption) {
  if (verificaConnessione_ && !verificaConnessione_()) return false;
  setWindowTitle(caption);
  setAnnullaVisible(false);

  QSaveFile file(destinazione);
  if (!file.open(QIODevice::WriteOnly)) return false;
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  Scaricamento stato{this, &file};
  const QByteArray indirizzo = url.toUtf8();
  // Always fetched anew, never from a cache on the way.
  curl_slist* intestazioni = curl_slist_append(nullptr, "Cache-Control: no-cache");
  intestazioni = curl_slist_append(intestazioni, "Pragma: no-cache");
  curl_easy_setopt(curl, CURLOPT_URL, indirizzo.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, intestazioni);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, scriviDati);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &stato);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, avanzamento);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stato);
  // The window may be gone when this returns, so what follows uses locals and no member.
  const CURLcode esito = curl_easy_perform(curl);
  curl_slist_free_all(intestazioni);
  curl_easy_cleanup(curl);
  // A half-received file never replaces the one already there.
  if (esito != CURLE_OK || stato.erroreScrittura) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QPointer<TWGauge_RK> CreaGauge(QWidget* owner, int massimo, bool annullaVisibile,
                               const QString& caption) {
  QPointer<TWGauge_RK> finestra = new TWGauge_RK(owner);
  finestra->setWindowTitle(caption);
  // At least 1, because a maximum of 0 would turn the bar into a busy one that AvanzaGauge could
  // not move.
  finestra->Gauge1()->setMaximum(massimo < 1 ? 1 : massimo);
  finestra->setAnnullaVisible(annullaVisibile);
  finestra->show();
  return finestra;
}

void AvanzaGauge(const QPointer<TWGauge_RK>& finestra) {
  if (finestra) {
    QProgressBar* barra = finestra->Gauge1();
    // Stops at the maximum, so more steps than announced do no harm.
    if (barra->value() < barra->maximum()) barra->setValue(barra->value() + 1);
  }
  // Runs even without a window, so a long loop calling this keeps the application responsive; a
  // click on the cancel button is also delivered here.
  QCoreApplication::processEvents();
}

void ChiudiGauge(const QPointer<TWGauge_RK>& finestra) {
  // A window already destroyed or hidden is left alone, so a second call does nothing.
  if (finestra && finestra->isVisible()) finestra->close();
}

}  // namespace orv
