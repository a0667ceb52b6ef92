#pragma once
// Downloads over HTTP(S) with libcurl: always fetched anew, redirects followed, the file
// replaced only by a complete copy. Only http and https are spoken, certificates verified.
#include <QString>

namespace orv {

class Avanzamento;

// Time limits of a download, in seconds; 0 leaves libcurl's own (none for the transfer).
struct LimitiScaricamento {
  int connessione = 0;  // name lookup and connection
  int totale = 0;       // the whole transfer
  int stallo = 0;       // a transfer receiving nothing for so long ends
};

// Downloads `url` into `destinazione`. The progress, when given, shows the bytes received (in
// kilobytes past 2 GB) and its cancel stops the transfer; its Annullato() is asked on every
// step of the transfer. False when the transfer or the write fails or is cancelled, or the
// final reply is 300 or more: the file is then left as it was.
bool ScaricaFile(const QString& url, const QString& destinazione,
                 Avanzamento* avanzamento = nullptr, const LimitiScaricamento& limiti = {});

// HTTPS, or plain HTTP to this computer only (127.0.0.0/8, ::1, localhost).
bool IndirizzoScaricamentoSicuro(const QString& url);
// As ScaricaFile, for what must come from a trusted server: refuses an address that is not
// IndirizzoScaricamentoSicuro and follows redirects to HTTPS only.
bool ScaricaFileSicuro(const QString& url, const QString& destinazione,
                       Avanzamento* avanzamento = nullptr);
// The HTTP status code the address answers with (redirects not followed: a 302 is answered as
// such); 0 when no answer came (no server, refused certificate, not http or https).
int StatoHttp(const QString& url);

}  // namespace orv
