/*
 * Delivers one document by mail and tells the user when no route worked. InviaEmail drives it: it
 * fills an ImpostazioniPosta from the record or the settings file, prepares the body, then tries
 * InviaMailMAPI if asked and ClientSmtp::Invia after that. The settings keep the password in its
 * stored form; the decrypted one is passed to Invia as a separate argument. Body text may hold
 * mixed line breaks until each route converts them. Invia relies on the helpers at the top to
 * check addresses and encode headers.
 */
#include "core/bindings/InviaEmail.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <memory>

#include "core/config/Configurazione.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Segreti.h"
#include "platform/dataset/DataSet.h"

namespace orv {
namespace {

constexpr char kPosta[] = "Posta";

// A header value never carries a line break (a second header, a second message).
QString senzaRitorni(QString testo) {
  testo.replace(u'\r', u' ');
  testo.replace(u'\n', u' ');
  return testo;
}

bool indirizzoValido(const QString& a) {
  static const QRegularExpression valido(QStringLiteral("^[^\\s<>,;\"()]+@[^\\s<>,;\"()@]+$"));
  return valido.match(a).hasMatch();
}

// Takes a name, an IPv4 address or an IPv6 address in square brackets, such as "[::1]".
// "mail.x.it:465" is refused: the port has its own setting and Invia appends it to the URL.
bool hostValido(const QString& h) {
  static const QRegularExpression valido(QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])$"));
  return valido.match(h).hasMatch();
}

// RFC 2047 words for a header text that is not plain ASCII.
QByteArray testoIntestazione(const QString& testo) {
  const QString t = senzaRitorni(testo);
  bool ascii = true;
  for (QChar c : t) ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
  if (ascii) return t.toLatin1();
  QByteArrayList parole;
  QString pezzo;
  for (QChar c : t) {
    // A word is closed from 36 bytes of UTF-8 on, but not between the halves of a surrogate pair,
    // which would spoil the character. Twelve three-byte characters make 36 bytes, 48 base64
    // characters and a word of 60.
    pezzo += c;
    // Each encoded word stays well below 75 characters.
    if (pezzo.toUtf8().size() >= 36 && !c.isHighSurrogate()) {
      parole << "=?UTF-8?B?" + pezzo.toUtf8().toBase64() + "?=";
      pezzo.clear();
    }
  }
  if (!pezzo.isEmpty()) parole << "=?UTF-8?B?" + pezzo.toUtf8().toBase64() + "?=";
  // A line break followed by a space folds the header: the words stay in one value, and mail
  // readers drop the gap between adjacent encoded words.
  return parole.join("\r\n ");
}

QByteArray indirizzoConNome(const QString& nome, const QString& indirizzo) {
  if (nome.trimmed().isEmpty()) return indirizzo.toLatin1();
  QByteArray n = testoIntestazione(nome.trimmed());
  // Encoded words must stay outside quotes to be decoded, so only plain names are quoted.
  // Backslashes are doubled before quotes are escaped; the other order would double the
  // backslashes just added.
  if (!n.startsWith("=?")) n = '"' + n.replace('\\', "\\\\").replace('"', "\\\"") + '"';
  return n + " <" + indirizzo.toLatin1() + '>';
}

QByteArray dataIntestazione() {
  return QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
}

struct CurlLibero {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MimeLibero {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListaLibera {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

bool ImpostazioniPosta::Complete() const {
  return !indirizzoMittente.trimmed().isEmpty() && !host.trimmed().isEmpty() &&
         !porta.trimmed().isEmpty() && !utente.trimmed().isEmpty() && !password.isEmpty();
}

SicurezzaSmtp SicurezzaDaImpostazioni(const ImpostazioniPosta& i) {
  const QString s = i.sicurezza.trimmed().toUpper();
  // SSL is compared exactly, while SICUREZZASMTP ignores case and outer spaces. SSL "S" wins: with
  // "STARTTLS" beside it the result is still TlsImplicito.
  if (i.ssl == QLatin1String("S") || s == QLatin1String("SSL/TLS"))
    return SicurezzaSmtp::TlsImplicito;
  if (s == QLatin1String("STARTTLS")) return SicurezzaSmtp::StartTlsRichiesto;
  return SicurezzaSmtp::SeOfferta;
}

int PortaSmtp(const QString& porta) {
  bool ok = false;
  const int p = porta.trimmed().toInt(&ok);
  // " 587 " gives 587; "0", "70000" and "abc" give 25.
  return ok && p > 0 && p < 65536 ? p : 25;
}

QString SostituisciDocumento(const QString& corpo, const QString& documento) {
  QString c = corpo;
  return c.replace(QStringLiteral("<DOCUMENTO>"), documento, Qt::CaseSensitive);
}

// Leaves fileCA as the caller set it, since none of these fields supplies it. Body and password
// keep their outer spaces; the other values are trimmed.
void LeggiPostaDaDataSet(const DataSet& p, ImpostazioniPosta& i, bool conCorpo) {
  const auto v = [&p](const char* campo) { return p.Value(QString::fromLatin1(campo)).toString(); };
  if (conCorpo) i.corpo = v("MSGINVIO");
  i.nomeMittente = v("RAGSOC").trimmed();
  i.indirizzoMittente = v("EMAILINVIO").trimmed();
  i.host = v("HOSTSMTP").trimmed();
  i.porta = v("PORTASMTP").trimmed();
  i.utente = v("USERINVIO").trimmed();
  i.password = v("PWDINVIO");
  i.ssl = v("SSL").trimmed();
  i.sicurezza = v("SICUREZZASMTP").trimmed();
}

bool LeggiPostaDaFile(const QString& file, ImpostazioniPosta& i, bool conCorpo) {
  IniFile ini(file);
  if (!ini.carica()) return false;
  i.nomeMittente = ini.valore(kPosta, QStringLiteral("Ragione sociale mittente"), QString());
  i.indirizzoMittente = ini.valore(kPosta, QStringLiteral("FromAddress"), QString());
  i.host = ini.valore(kPosta, QStringLiteral("Host"), QString());
  i.porta = ini.valore(kPosta, QStringLiteral("Port"), QStringLiteral("25"));
  i.utente = ini.valore(kPosta, QStringLiteral("UserName"), QString());
  i.password = ini.valore(kPosta, QStringLiteral("Password"), QString());
  i.ssl = ini.valore(kPosta, QStringLiteral("SSL"), QStringLiteral("N"));
  i.sicurezza = ini.valore(kPosta, QStringLiteral("SicurezzaSMTP"), QString());
  const QString ca = ini.valore(kPosta, QStringLiteral("FileCA"), QString());
  if (!ca.isEmpty()) i.fileCA = ca;
  if (conCorpo) {
    QStringList righe;
    for (const QString& r : ini.righeSezione(QStringLiteral("Posta_Messaggio"))) {
      // Each line counts as key=text and only its first equals sign splits it: "Riga1=Totale=10"
      // gives "Totale=10". A line without one becomes a blank line of the body.
      const qsizetype uguale = r.indexOf(u'=');
      righe << (uguale < 0 ? QString() : r.mid(uguale + 1));
    }
    i.corpo = righe.join(u'\r');
  }
  return true;
}

// The checks come before any libcurl work, because these values go unescaped into the URL, the
// envelope and the headers. The call blocks until the transfer ends, and errore is written only on
// failure.
bool ClientSmtp::Invia(const ImpostazioniPosta& imp, const QString& password,
                       const MessaggioEmail& m, QString& errore) {
  const QString host = imp.host.trimmed();
  if (!hostValido(host) || !indirizzoValido(m.indirizzoMittente) ||
      !indirizzoValido(m.destinatario)) {
    errore = QStringLiteral("Indirizzo del server o di posta non valido.");
    return false;
  }
  const std::unique_ptr<CURL, CurlLibero> curl(curl_easy_init());
  if (!curl) {
    errore = QStringLiteral("Impossibile preparare la connessione di posta.");
    return false;
  }
  CURL* c = curl.get();
  const SicurezzaSmtp sicurezza = SicurezzaDaImpostazioni(imp);
  const QByteArray url = (sicurezza == SicurezzaSmtp::TlsImplicito ? "smtps://" : "smtp://") +
                         host.toLatin1() + ':' + QByteArray::number(PortaSmtp(imp.porta));
  const QByteArray mittente = '<' + m.indirizzoMittente.toLatin1() + '>';
  // libcurl keeps the pointer to a list, not a copy, so this list and the header list must live
  // until curl_easy_perform returns.
  const std::unique_ptr<curl_slist, ListaLibera> destinatari(
      curl_slist_append(nullptr, ('<' + m.destinatario.toLatin1() + '>').constData()));
  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, mittente.constData());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatari.get());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const QByteArray ca = QFile::encodeName(imp.fileCA.trimmed());
  if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
  // curl_easy_setopt is variadic and reads a long here, hence the casts. CURLUSESSL_ALL makes the
  // transfer fail if TLS cannot be had; CURLUSESSL_TRY goes on without it.
  curl_easy_setopt(
      c, CURLOPT_USE_SSL,
      sicurezza == SicurezzaSmtp::SeOfferta ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
  // Credentials only on a connection that must be encrypted: never in clear.
  const QByteArray utente = imp.utente.trimmed().toUtf8();
  const QByteArray segreto = password.toUtf8();
  // In SeOfferta mode no login takes place, even if the server does offer STARTTLS, because the
  // outcome is not known at this point.
  if (sicurezza != SicurezzaSmtp::SeOfferta) {
    curl_easy_setopt(c, CURLOPT_USERNAME, utente.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, segreto.constData());
  }

  // curl_slist_append copies the text and returns the head of the list. Nothing frees `righe`
  // until the unique_ptr below takes it over, so no return may be added in between.
  curl_slist* righe = nullptr;
  const auto intestazione = [&righe](const QByteArray& r) {
    righe = curl_slist_append(righe, r.constData());
  };
  intestazione("Date: " + dataIntestazione());
  intestazione("From: " + indirizzoConNome(m.nomeMittente, m.indirizzoMittente));
  intestazione("To: " + m.destinatario.toLatin1());
  intestazione("Reply-To: " + m.indirizzoMittente.toLatin1());
  intestazione("Disposition-Notification-To: " + m.indirizzoMittente.toLatin1());
  intestazione("Return-Receipt-To: " + m.indirizzoMittente.toLatin1());
  intestazione("Subject: " + testoIntestazione(m.oggetto));
  intestazione("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
               '@' + m.indirizzoMittente.section(u'@', 1).toLatin1() + '>');
  intestazione("MIME-Version: 1.0");
  const std::unique_ptr<curl_slist, ListaLibera> intestazioni(righe);

  const std::unique_ptr<curl_mime, MimeLibero> mime(curl_mime_init(c));
  QString testo = m.corpo;
  // Pairs go first: "a\r\nb\rc" becomes "a\nb\nc" and then gets CRLF throughout. Replacing the
  // carriage returns first would turn each pair into two breaks.
  testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  testo.replace(u'\r', u'\n');
  testo.replace(u'\n', QStringLiteral("\r\n"));
  const QByteArray corpo = testo.toUtf8();
  curl_mimepart* parte = curl_mime_addpart(mime.get());
  curl_mime_data(parte, corpo.constData(), static_cast<size_t>(corpo.size()));
  curl_mime_type(parte, "text/plain; charset=UTF-8");
  curl_mime_encoder(parte, "quoted-printable");
  if (!m.allegato.isEmpty()) {
    const QByteArray file = QFile::encodeName(m.allegato);
    const QByteArray nome = QFileInfo(m.allegato).fileName().toUtf8();
    curl_mimepart* pdf = curl_mime_addpart(mime.get());
    // libcurl reads the file during the transfer, so it must stay in place until then. The name
    // set last is the bare file name, without its folders.
    if (curl_mime_filedata(pdf, file.constData()) != CURLE_OK ||
        curl_mime_type(pdf, "application/pdf") != CURLE_OK ||
        curl_mime_encoder(pdf, "base64") != CURLE_OK ||
        curl_mime_filename(pdf, nome.constData()) != CURLE_OK) {
      errore = QStringLiteral("Impossibile allegare il file: ") + m.allegato;
      return false;
    }
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, intestazioni.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  char buffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
  const CURLcode esito = curl_easy_perform(c);
  if (esito != CURLE_OK) {
    errore = QString::fromLocal8Bit(buffer[0] ? buffer : curl_easy_strerror(esito));
    return false;
  }
  return true;
}

int InviaMailMAPI(const QString& oggetto, const QString& corpo, const QStringList& allegati,
                  const QString& nomeMittente, const QString& indirizzoMittente,
                  const QStringList& destinatari, bool dialogo, bool copiaNascosta) {
  Q_UNUSED(nomeMittente);
  Q_UNUSED(indirizzoMittente);
  Q_UNUSED(dialogo);  // the mail client always shows its compose window
  const QString programma = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (programma.isEmpty()) return -1;
  QString testo = corpo;
  testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  testo.replace(u'\r', u'\n');
  // The arguments reach the program as a list, with no shell between, so quotes and spaces in
  // subject or body need no escaping.
  QStringList argomenti{QStringLiteral("--utf8"), QStringLiteral("--subject"), oggetto,
                        QStringLiteral("--body"), testo};
  for (const QString& a : allegati)
    if (!a.isEmpty() && QFile::exists(a)) argomenti << QStringLiteral("--attach") << a;
  for (const QString& d : destinatari) {
    if (d.trimmed().isEmpty()) continue;
    if (copiaNascosta) argomenti << QStringLiteral("--bcc");
    argomenti << d.trimmed();
  }
  QProcess p;
  p.start(programma, argomenti);
  if (!p.waitForStarted(10000)) return -1;
  // A client that hangs for a minute or crashes gives 3; like any other non-zero result, it makes
  // InviaEmail go on to SMTP.
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
    p.kill();
    p.waitForFinished(1000);
    return 3;
  }
  return p.exitCode();
}

bool InviaEmail(const DataSet* parametri, const QString& fileImpostazioni, ClientSmtp* client,
                const QString& oggetto, const QString& allegato, const QString& destinatario,
                bool anteprima, bool provaMAPIPrima, const QString& corpo,
                const QString& fileConfigurazione, Interazione& interazione) {
  const QStringList allegati{allegato};
  const QStringList destinatari{destinatario};
  ImpostazioniPosta imp;
  // Read first as a default: a settings file with its own FileCA replaces it, the record does not.
  imp.fileCA =
      IniLeggiValore(fileConfigurazione, QString::fromLatin1(kPosta), QStringLiteral("FileCA"));
  QString testo = corpo;
  if (parametri) {
    // A body given by the caller wins; only an empty one is taken from the settings, with the
    // subject put in for the document's name.
    LeggiPostaDaDataSet(*parametri, imp, testo.isEmpty());
    if (testo.isEmpty()) testo = SostituisciDocumento(imp.corpo, oggetto);
  } else if (!fileImpostazioni.isEmpty()) {
    LeggiPostaDaFile(fileImpostazioni, imp, testo.isEmpty());
    if (testo.isEmpty()) testo = SostituisciDocumento(imp.corpo, oggetto);
  }
  // An incomplete record is not patched field by field: the file's sender, server and login
  // replace it as a group, so a missing password also changes the host. The copy carries the CA
  // file over and protects the record's values if the file cannot be loaded.
  if (!imp.Complete() && !fileImpostazioni.isEmpty() && parametri) {
    ImpostazioniPosta daFile = imp;
    if (LeggiPostaDaFile(fileImpostazioni, daFile, testo.isEmpty())) {
      imp = daFile;
      if (testo.isEmpty()) testo = SostituisciDocumento(imp.corpo, oggetto);
    }
  }

  if (provaMAPIPrima && InviaMailMAPI(oggetto, testo, allegati, imp.nomeMittente,
                                      imp.indirizzoMittente, destinatari, anteprima, false) == 0)
    return true;

  if (client && imp.Complete()) {
    const EsitoSegreto password = DecifraSegreto(imp.password, fileConfigurazione);
    if (!password.ok) {
      // The general message at the end follows this one, so the user sees the cause first.
      interazione.Messaggio(password.errore, TMErrore, QStringLiteral("Ok"));
    } else {
      MessaggioEmail m;
      m.indirizzoMittente = imp.indirizzoMittente.trimmed();
      m.nomeMittente = imp.nomeMittente;
      m.destinatario = destinatario.trimmed();
      m.oggetto = oggetto + QStringLiteral(" da ") + imp.nomeMittente;
      m.corpo = testo;
      // A missing attachment sends the mail without it.
      if (!allegato.isEmpty() && QFile::exists(allegato)) m.allegato = allegato;
      QString errore;
      if (client->Invia(imp, password.valore, m, errore)) return true;
      interazione.Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    }
  }
  // Incomplete settings are told as well: the user asked for a mail that did not go.
  interazione.Messaggio(QString::fromLatin1(TestoInvioNonRiuscito), TMErrore, QStringLiteral("Ok"));
  return false;
}

}  // namespace orv
