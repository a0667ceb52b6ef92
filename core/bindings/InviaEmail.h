#pragma once
// Sending a document by e-mail: the sender's settings from the company parameters record or a
// settings file, the user's own mail client first when asked (xdg-email), otherwise SMTP with
// a MIME message (libcurl). The outcome is told through the interaction.
//
// Encryption: SSL "S" (capital only) or SICUREZZASMTP "SSL/TLS" encrypt from the first byte;
// SICUREZZASMTP "STARTTLS" requires STARTTLS; otherwise STARTTLS is used whenever the server
// offers it. Certificates are always verified (the CA file is the setting Posta/FileCA). A TLS
// connection asked for never falls back to clear, and credentials travel only over TLS.
#include <QString>
#include <QStringList>

namespace orv {

class DataSet;
class Interazione;

struct ImpostazioniPosta {
  QString corpo;
  QString nomeMittente;
  QString indirizzoMittente;
  QString host;
  QString porta;
  QString utente;
  QString password;  // as stored: "$s1$" values are decrypted only when sending
  QString ssl;
  QString sicurezza;  // SICUREZZASMTP: "nessuna", "STARTTLS", "SSL/TLS" or empty
  QString fileCA;
  // Sender address, host, port, user name and password all given.
  bool Complete() const;
};

enum class SicurezzaSmtp { SeOfferta, StartTlsRichiesto, TlsImplicito };
SicurezzaSmtp SicurezzaDaImpostazioni(const ImpostazioniPosta& i);

// The port as a number; 25 when the text is not one.
int PortaSmtp(const QString& porta);
// Every "<DOCUMENTO>" replaced by the document's name (capitals respected).
QString SostituisciDocumento(const QString& corpo, const QString& documento);
// The seven settings of a PARAMETRI row; its MSGINVIO as body when `conCorpo`.
void LeggiPostaDaDataSet(const DataSet& parametri, ImpostazioniPosta& i, bool conCorpo);
// Section Posta (with the defaults) and the body of section Posta_Messaggio; false, nothing
// changed, when the file does not exist.
bool LeggiPostaDaFile(const QString& file, ImpostazioniPosta& i, bool conCorpo);

struct MessaggioEmail {
  QString indirizzoMittente;
  QString nomeMittente;
  QString destinatario;
  QString oggetto;
  QString corpo;
  QString allegato;  // empty or a PDF file
};

// The SMTP client. The default sends through libcurl; tests may put another in its place.
class ClientSmtp {
 public:
  virtual ~ClientSmtp() = default;
  // Connects, sends and disconnects; false with the error's own text.
  virtual bool Invia(const ImpostazioniPosta& impostazioni, const QString& password,
                     const MessaggioEmail& messaggio, QString& errore);
};

// The mail client's compose window through xdg-email: 0 when the mail was handed over, -1 when
// xdg-email is not installed, its exit code otherwise. The sender stays the mail client's own.
int InviaMailMAPI(const QString& oggetto, const QString& corpo, const QStringList& allegati,
                  const QString& nomeMittente, const QString& indirizzoMittente,
                  const QStringList& destinatari, bool dialogo, bool copiaNascosta);

// The whole sending: true when the mail went. `fileConfigurazione` is the CFGDB.txt holding
// the key of the stored password and the default CA file.
bool InviaEmail(const DataSet* parametri, const QString& fileImpostazioni, ClientSmtp* client,
                const QString& oggetto, const QString& allegato, const QString& destinatario,
                bool anteprima, bool provaMAPIPrima, const QString& corpo,
                const QString& fileConfigurazione, Interazione& interazione);

inline constexpr char TestoInvioNonRiuscito[] =
    "Un errore impedisce il corretto invio del messaggio.";

}  // namespace orv
