#pragma once
// How every program of the suite reaches a Firebird database: the parameters of a connection
// section, the rule that picks the embedded engine or a server, and the opening of a QIBASE
// connection. Each program only supplies its own section defaults.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "platform/FbClient.h"

namespace orv {

// Keys of a connection section of CFGDB.txt, in every program.
namespace chiavidb {
inline constexpr char UserName[] = "User_Name";
inline constexpr char Password[] = "Password";
inline constexpr char Protocol[] = "Protocol";
inline constexpr char Server[] = "Server";
inline constexpr char InstanceName[] = "InstanceName";
inline constexpr char DriverID[] = "DriverID";
inline constexpr char Database[] = "Database";
// Seconds a server has to answer a new connection (AttesaConnessionePredefinita when missing).
inline constexpr char AttesaConnessione[] = "AttesaConnessione";
// Not written in the file: asks the opening to create a missing database.
inline constexpr char CreateDatabase[] = "CreateDatabase";
}  // namespace chiavidb

inline constexpr int AttesaConnessionePredefinita = 15;
// How long a creation refused on a server waits for another desk's creation of the same file.
inline constexpr int AttesaCreazioneAltruiMs = 30000;

// Connection parameters as "key=value" lines in the order given; keys compared without regard
// to case, as in the configuration file.
class ParametriDb {
 public:
  ParametriDb() = default;
  explicit ParametriDb(const QStringList& righe);

  // -1 when missing.
  int posizione(const QString& chiave) const;
  bool contiene(const QString& chiave) const { return posizione(chiave) >= 0; }
  QString valore(const QString& chiave) const;
  // Replaces the value in place, or appends the key.
  void imposta(const QString& chiave, const QString& valore);
  void rimuovi(const QString& chiave);
  // A line without "=" becomes a key with an empty value.
  void aggiungiRiga(const QString& riga);
  void svuota() { righe_.clear(); }
  const QStringList& righe() const { return righe_; }

 private:
  QStringList righe_;
};

// Where and as whom a connection goes, worked out from its parameters.
struct DestinazioneDb {
  bool embedded = true;   // the file is opened in-process by its plain path
  QString host;           // server only
  int porta = -1;         // server only; -1 the server's default port
  QString percorso;       // database file, on the server's file system for a server
  QString utente;
  QString password;
  bool creaDatabase = false;
  int attesaConnessioneS = AttesaConnessionePredefinita;  // server only

  // The server as the Firebird client names it: "host" or "host/port"; empty when embedded.
  QString server() const;
  // The name the Firebird client understands: "path", "host:path" or "host/port:path".
  QString nomeCompleto() const;
};

// Effective Protocol empty or "Local" (any case): embedded. Anything else: the server named by
// Server ("host" or "host/port"); with no Server at all the plain path is opened locally. The
// position of the Protocol line plays no part.
bool ProtocolloEmbedded(const QString& protocollo);
DestinazioneDb DestinazioneDa(const ParametriDb& parametri);
// What a QIBASE connection already carries (host, port, file, user, password).
DestinazioneDb DestinazioneDa(const QSqlDatabase& connessione);

// Creates the destination's database with character set UTF8. An embedded file is made under a
// temporary name in its own folder and renamed into place only once it opens with its character
// set, never over an existing file: a creation cut short leaves nothing that looks like the
// database (its leftover goes at a later creation), and of two creations at once the later one
// answers FileEsistente and the caller opens the other's file. A server's database is created
// under its own name; a creation refused there while another desk's runs waits for that one
// (up to AttesaCreazioneAltruiMs) and answers FileEsistente.
FbEsito CreaDatabase(const DestinazioneDb& destinazione, int dimensionePagina = 16384);

// Sets up a closed QIBASE connection for the destination: UTF8 connection character set.
void ImpostaConnessione(QSqlDatabase& connessione, const DestinazioneDb& destinazione);
// Creates the file first (CreaDatabase) when the destination asks for it and it is not there yet
// (an existing file is never recreated, one made meanwhile by another program is opened), then
// opens. A server is asked once, within the destination's waiting time, before the opening: a
// refused login or an unreachable server is not tried again. The failure, classified through
// the client library, with the engine's own words, when it does not open; ok when it does.
FbEsito ApriConnessione(QSqlDatabase& connessione, const DestinazioneDb& destinazione);

}  // namespace orv
