#pragma once
// Downloads over HTTP(S) with libcurl: always fetched anew, redirects followed, the file
// replaced only by a complete copy. Only http and https are spoken, certificates verified.
#include <QString>

namespace orv {

class Avanzamento;

// Downloads `url` into `destinazione`. The progress, when given, shows the bytes received (in
// kilobytes past 2 GB) and its cancel stops the transfer. False when the transfer or the write
// fails or is cancelled: the file is then left as it was.
bool ScaricaFile(const QString& url, const QString& destinazione,
                 Avanzamento* avanzamento = nullptr);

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
