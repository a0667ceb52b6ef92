/*
 * Runs one blocking libcurl transfer per call and streams the reply into a QSaveFile, which takes
 * the place of the destination only at commit(). ScaricaFile and ScaricaFileSicuro both end in
 * scarica(), the second after checking the address and with redirects narrowed to HTTPS. During
 * curl_easy_perform libcurl calls scriviDati for the bytes and avanzamento for progress and
 * cancel, and both work on the one Stato on scarica()'s stack. StatoHttp makes a separate request
 * and keeps the status code alone.
 */
#include "core/util/Scaricamento.h"

#include <curl/curl.h>

#include <QHostAddress>
#include <QSaveFile>
#include <QUrl>

#include "platform/Interazione.h"

namespace orv {

namespace {

// Shared by the two callbacks for the length of one curl_easy_perform. It owns neither pointer,
// and `avanzamento` may be null.
struct Stato {
  Avanzamento* avanzamento = nullptr;
  QSaveFile* file = nullptr;
  bool erroreScrittura = false;
};

size_t scriviDati(char* dati, size_t dimensione, size_t quanti, void* utente) {
  auto* s = static_cast<Stato*>(utente);
  const qint64 n = static_cast<qint64>(dimensione * quanti);
  // A returned count other than the one received makes libcurl end the transfer, so a full disk
  // stops it at once.
  if (s->file->write(dati, n) != n) {
    s->erroreScrittura = true;
    return 0;
  }
  return static_cast<size_t>(n);
}

int avanzamento(void* utente, curl_off_t totale, curl_off_t ricevuti, curl_off_t, curl_off_t) {
  auto* s = static_cast<Stato*>(utente);
  if (!s->avanzamento) return 0;
  // The total stays 0 while the size is unknown, and the bar is then left alone.
  if (totale > 0) {
    // A progress counts in int: large files are scaled down to kilobytes.
    const int scala = totale > 0x7fffffff ? 1024 : 1;
    // A file of 3000000000 bytes is above 2147483647, so its maximum becomes 2929687 and both
    // values still fit an int.
    s->avanzamento->ImpostaMassimo(static_cast<int>(totale / scala));
    s->avanzamento->ImpostaPosizione(static_cast<int>(ricevuti / scala));
  }
  // Any result but 0 makes libcurl abort, and scarica() then returns false.
  return s->avanzamento->Annullato() ? 1 : 0;
}

// Only the web: an address from a setting must not read local files or reach other services.
void soloWeb(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

size_t scarta(char*, size_t, size_t, void*) { return 0; }

bool scarica(const QString& url, const QString& destinazione, Avanzamento* progresso,
             bool soloSicuro, const LimitiScaricamento& limiti = {}) {
  QSaveFile file(destinazione);
  if (!file.open(QIODevice::WriteOnly)) return false;
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  Stato stato{progresso, &file};
  const QByteArray indirizzo = url.toUtf8();
  // Always fetched anew, never from a cache on the way.
  curl_slist* intestazioni = curl_slist_append(nullptr, "Cache-Control: no-cache");
  intestazioni = curl_slist_append(intestazioni, "Pragma: no-cache");
  curl_easy_setopt(curl, CURLOPT_URL, indirizzo.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, intestazioni);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  soloWeb(curl);
  // Must follow soloWeb(), whose wider redirect list it replaces. The first request may still be
  // plain HTTP, to this computer.
  if (soloSicuro) curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, scriviDati);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &stato);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, avanzamento);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stato);
  if (limiti.connessione > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(limiti.connessione));
  if (limiti.totale > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(limiti.totale));
  if (limiti.stallo > 0) {
    // Below 1 byte per second for `stallo` seconds the transfer ends; a slow one that keeps moving
    // goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(limiti.stallo));
  }
  const CURLcode esito = curl_easy_perform(curl);
  // A final reply of 300 or more (a redirect not followed, "not modified") is no file either,
  // even with a body.
  long codice = 0;
  // Read before curl_easy_cleanup, which frees the handle holding the code.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &codice);
  curl_slist_free_all(intestazioni);
  curl_easy_cleanup(curl);
  // A half-received file never replaces the one already there.
  if (esito != CURLE_OK || stato.erroreScrittura || codice >= 300) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

int StatoHttp(const QString& url) {
  CURL* curl = curl_easy_init();
  if (!curl) return 0;
  const QByteArray indirizzo = url.toUtf8();
  curl_slist* intestazioni = curl_slist_append(nullptr, "Cache-Control: no-cache");
  curl_easy_setopt(curl, CURLOPT_URL, indirizzo.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, intestazioni);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "InetURL:/1.0");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // The body is not wanted: reading stops at its first byte, the status is known by then.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, scarta);
  soloWeb(curl);
  // The result is ignored because scarta turns a reply with a body into a write error; the code
  // read next stays 0 when no reply came.
  curl_easy_perform(curl);
  long stato = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &stato);
  curl_slist_free_all(intestazioni);
  curl_easy_cleanup(curl);
  return int(stato);
}

bool ScaricaFile(const QString& url, const QString& destinazione, Avanzamento* progresso,
                 const LimitiScaricamento& limiti) {
  return scarica(url, destinazione, progresso, false, limiti);
}

bool IndirizzoScaricamentoSicuro(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return false;
  const QString schema = u.scheme().toLower();
  if (schema == QLatin1String("https")) return true;
  if (schema != QLatin1String("http")) return false;
  const QString host = u.host().toLower();
  // QUrl gives an IPv6 host without its brackets, so "::1" parses here; a host name is no address
  // to QHostAddress and so is not loopback.
  return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool ScaricaFileSicuro(const QString& url, const QString& destinazione, Avanzamento* progresso) {
  return IndirizzoScaricamentoSicuro(url) && scarica(url, destinazione, progresso, true);
}

}  // namespace orv
