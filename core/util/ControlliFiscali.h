#pragma once
// Italian tax identifiers of customer and supplier cards, and the small identifiers the program
// needs: next key from a generator procedure, user name and identifier, IP address, base 36,
// Base64 attachments written to file.
#include <QSqlDatabase>
#include <QString>

namespace orv {

// Both checks leave `messaggio` empty (and answer true) for a valid or empty text, otherwise
// one of the texts below (some end with a blank, as the cards show them).
inline constexpr const char* kErrLunghezza = "ERR: Lunghezza errata.";
inline constexpr const char* kErrCaratteri = "ERR: Caratteri non ammessi.";
inline constexpr const char* kErrControllo = "ERR: Codice di controllo errato. ";
inline constexpr const char* kErrGenerico = "ERR: Errore generico. ";

bool ControllaPartitaIVA(const QString& testo, QString& messaggio);
bool ControllaCodiceFiscale(const QString& testo, QString& messaggio);

// The first column of "Select * from <procedura>" (generator procedures SP_GEN_<table>_ID);
// -1 when the query fails or the name is not a plain identifier.
qint64 GetNuovoID(const QString& nomeProcedura, const QSqlDatabase& db);

// The login name of the process owner; "Unknown" when the system gives none.
QString GetUtenteWindows();
// The user name in capitals keeping digits, A-Z, "_", blank and "-", trimmed; the IP address
// when there is no user name; "SCONOSCIUTO" when that fails too.
QString GetIdUtente();
// First IPv4 address of the computer's host name; "127.0.0.1" when it has none.
QString GetIndirizzoIP();

// Base 36 with digits 0-9 and A-Z, no leading zeros; empty for a negative number.
QString IntToBase36(qint64 n);

// Unchanged without CR or LF; otherwise without every character of code 32 or less.
QString RimuoviCaratteriControllo(const QString& testo);

// Writes the decoded bytes to `nomeFile` (replacing it). False on an empty or malformed text,
// or when the file cannot be replaced; a malformed text leaves no file behind.
bool Base64ToFile(const QString& base64, const QString& nomeFile);

}  // namespace orv
