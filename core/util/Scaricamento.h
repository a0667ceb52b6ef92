#pragma once
// Downloads over HTTP(S) with libcurl: always fetched anew, redirects followed, the file
// replaced only by a complete copy.
#include <QString>

namespace orv {

class Avanzamento;

// Downloads `url` into `destinazione`. The progress, when given, shows the bytes received (in
// kilobytes past 2 GB) and its cancel stops the transfer; its Annullato() is asked on every
// step of the transfer. False when the transfer or the write fails or is cancelled, or the
// final reply is 300 or more: the file is then left as it was.
bool ScaricaFile(const QString& url, const QString& destinazione,
                 Avanzamento* avanzamento = nullptr);

// The status of the server's reply to a GET of `url` (redirects not followed, body not read);
// 0 when no reply came.
int StatoHttp(const QString& url, const QString& agente = QString());

// HTTPS, or plain HTTP to this computer only (127.0.0.0/8, ::1, localhost).
bool IndirizzoScaricamentoSicuro(const QString& url);
// As ScaricaFile, for what must come from a trusted server: refuses an address that is not
// IndirizzoScaricamentoSicuro and follows redirects to HTTPS only.
bool ScaricaFileSicuro(const QString& url, const QString& destinazione,
                       Avanzamento* avanzamento = nullptr);

}  // namespace orv
