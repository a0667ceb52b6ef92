// The e-invoicing bridge: a client of our e-invoicing service, whose address is element 0 of
// every call (FPA_URL), with basic authentication by elements 1 and 2 (user and password). The
// service:
//
//   POST <url>/fatture                      the invoice's XML; 200: the trimmed body is the
//                                           invoice's serial at the service
//   GET  <url>/fatture/<seriale>/notifiche  one line per notification of the exchange system:
//                                           [<yyyy-mm-ddThh:mm:ss>;]<the notification file in Base64>
//   GET  <url>/ricevute?dal=<yyyy-mm-dd>&al=<yyyy-mm-dd>
//                                           one line per invoice received in the period:
//                                           <seriale>;<identificativo_sdi>;<data_sdi>;<nome_file>
//   GET  <url>/ricevute/<seriale>           the received file (XML or signed .p7m), its name in
//                                           Content-Disposition
//
// Each export answers the risposta XML its callers read (values escaped); a service that cannot
// be reached or answers another status gives <codice>KO</codice> with the status and the body.
// A parameter that is not an array of at least the three first elements raises. Every call is
// recorded.
#include <curl/curl.h>

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <stdexcept>

#include "bridges/RegistroSostituti/RegistroSostituti.h"
#include "einvoice/FirmaP7M.h"
#include "platform/PontiAbi.h"

ORV_REGISTRA_CARICAMENTO("UFEOV")

namespace {

constexpr char kBase[] = "UFEOV";

// Records first and checks afterwards, so a call that raises still leaves its line. The pointer
// must not be null. Only a variant list passes, not a string list, and once it returns, elements 0
// to 2 exist; the later ones are optional.
QVariantList parametri(const char* funzione, const QVariant* p) {
  orv::sostituti::RegistraChiamata(kBase, funzione, orv::sostituti::JsonDa(*p));
  if (p->typeId() != QMetaType::QVariantList || p->toList().size() < 3)
    throw std::invalid_argument("parametri");
  return p->toList();
}

// An element beyond the end reads as empty, which lets the exports take optional parameters
// without checking the length.
QString testo(const QVariantList& l, int i) {
  return i < l.size() ? l.at(i).toString() : QString();
}

// Needed for each outside value put in an answer: a "&" or "<" in a company name would break the
// XML for the caller.
QString x(const QString& s) { return s.toHtmlEscaped(); }

// The answer always on the heap: a literal's text lives in this library, which the host unmaps
// right after the call, before it reads the answer.
void rispondi(QString* risposta, const QString& testo) { *risposta = QStringView(testo).toString(); }

// Has three outcomes: status 200 with the body, another status with the service's own words in the
// body, or status 0 with errore set when the transfer failed.
struct Risposta {
  long stato = 0;
  QByteArray corpo;
  QByteArray intestazioni;
  QString errore;  // libcurl's words when nothing came back
  bool ok() const { return stato == 200; }
};

// libcurl calls this once per piece received, so it appends. It must return the number of bytes it
// was given; any other number makes libcurl abort the transfer. The body and the headers both use
// it, each with its own array.
size_t scrivi(char* dati, size_t dimensione, size_t quanti, void* destinazione) {
  static_cast<QByteArray*>(destinazione)->append(dati, static_cast<qsizetype>(dimensione * quanti));
  return dimensione * quanti;
}

// Makes one request: a POST when invio is given, otherwise a GET. The path must begin with a
// slash, as those at the end of the base are removed: "api//" and "/fatture" give "api/fatture".
// It reports failures in the result and does not raise them.
Risposta chiama(const QVariantList& l, const QString& percorso, const QByteArray* invio = nullptr) {
  Risposta r;
  QString base = testo(l, 0).trimmed();
  while (base.endsWith(u'/')) base.chop(1);
  const QByteArray indirizzo = (base + percorso).toUtf8();
  const QByteArray utente = testo(l, 1).toUtf8(), password = testo(l, 2).toUtf8();
  // The handle is freed on each way out, the early returns included.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    r.errore = QStringLiteral("libcurl non disponibile");
    return r;
  }
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, indirizzo.constData());
  // An address with another scheme, such as file, makes the transfer fail.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  curl_easy_setopt(c, CURLOPT_USERNAME, utente.constData());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  // This limit covers the whole transfer, the connection's 15 seconds included.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole host process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, scrivi);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.corpo);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, scrivi);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.intestazioni);
  // libcurl keeps only a pointer to the header list, so the owner is declared outside the block
  // below and frees the list after the transfer.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> intestazioni(nullptr,
                                                                           curl_slist_free_all);
  if (invio) {
    intestazioni.reset(curl_slist_append(nullptr, "Content-Type: application/xml; charset=utf-8"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, intestazioni.get());
    // libcurl does not copy this body: the caller's array must stay alive and unchanged until the
    // transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, invio->constData());
    // With an explicit size libcurl does not look for a terminating zero to find the end of the
    // body.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(invio->size()));
  }
  const CURLcode esito = curl_easy_perform(c);
  if (esito != CURLE_OK) {
    r.errore = QString::fromUtf8(curl_easy_strerror(esito));
    return r;
  }
  // A status such as 404 is no error for libcurl, so it arrives here with its body; the callers
  // decide through ok().
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.stato);
  return r;
}

// The two tag names are parameters because FTPAREADPASSIVEDOCUMENT answers them with a capital
// letter. The text is libcurl's message when the transfer failed, with stato 0, and otherwise the
// service's body: a 404 with "non trovata" gives stato 404 and that description.
QString ko(const Risposta& r, const char* codice = "codice", const char* descrizione = "descrizione") {
  const QString testo = r.errore.isEmpty() ? QString::fromUtf8(r.corpo).trimmed() : r.errore;
  return QStringLiteral("<risposta><%1>KO</%1><stato>%2</stato><%3>%4</%3></risposta>")
      .arg(QLatin1String(codice))
      .arg(r.stato)
      .arg(QLatin1String(descrizione), x(testo));
}

// --- reading the exchange system's files ------------------------------------------------------

QString locale(const QDomElement& e) {
  // Elements parsed without namespaces have no local name; there the prefix is cut from the tag,
  // so "p:Esito" gives "Esito".
  return e.localName().isEmpty() ? e.tagName().section(u':', -1) : e.localName();
}

// Searches depth first in document order and returns the first match; the starting element itself
// is not compared. A null element has no children and gives a null one, so searches can be chained
// without checks.
QDomElement discendente(const QDomElement& e, const QString& nome) {
  for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
    if (locale(c) == nome) return c;
    const QDomElement d = discendente(c, nome);
    if (!d.isNull()) return d;
  }
  return {};
}

QString valore(const QDomElement& e, const QString& nome) {
  return discendente(e, nome).text().trimmed();
}

// A date and time as written ("yyyy-mm-ddThh:mm:ss", any zone left as it is) in the form the
// program reads: dd/MM/yyyy HH:mm:ss; empty when unreadable.
QString dataOra(const QString& iso) {
  // Nineteen characters drop fractions and zone without converting the time:
  // "2024-05-03T10:20:30.000+02:00" gives "03/05/2024 10:20:30".
  const QDateTime d = QDateTime::fromString(iso.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

// Unlike dataOra, an unreadable date is returned as it was written and not emptied.
QString data(const QString& iso) {
  const QDate d = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

// The state code of a notification by its kind, in either namespace of the exchange system;
// empty for the kinds the program does not follow.
QString codiceStato(const QDomElement& radice) {
  const QString tipo = locale(radice);
  if (tipo == QLatin1String("RicevutaConsegna")) return QStringLiteral("RC");
  if (tipo == QLatin1String("NotificaScarto") || tipo == QLatin1String("RicevutaScarto"))
    return QStringLiteral("NS");
  if (tipo == QLatin1String("NotificaMancataConsegna") ||
      tipo == QLatin1String("RicevutaImpossibilitaRecapito"))
    return QStringLiteral("MC");
  if (tipo == QLatin1String("NotificaDecorrenzaTermini")) return QStringLiteral("DT");
  if (tipo == QLatin1String("AttestazioneTrasmissioneFattura")) return QStringLiteral("AT");
  if (tipo == QLatin1String("NotificaEsito")) {
    // An outcome other than these two falls through to the empty code, and the notification is
    // then skipped.
    const QString esito = valore(radice, QStringLiteral("Esito"));
    if (esito == QLatin1String("EC01")) return QStringLiteral("NE-A");
    if (esito == QLatin1String("EC02")) return QStringLiteral("NE-R");
  }
  return {};
}

QDomElement leggiXML(const QByteArray& contenuto) {
  QByteArray xml = contenuto;
  // Plain XML is parsed as it is; anything else must be a signed envelope from which the content
  // is taken. A null element stands for each failure, and the search functions turn it into empty
  // texts.
  if (!orv::SembraXML(contenuto) && !orv::EstraiDaP7M(contenuto, xml)) return {};
  QDomDocument d;
  // Namespace processing is on, so that names compare without the prefix, which differs between
  // senders.
  if (!d.setContent(xml, true)) return {};
  return d.documentElement();
}

// Takes both header forms, filename="a.xml" and filename*=UTF-8''a.xml. When one line has both,
// the greedy start of the pattern finds the last. An empty result means that no name was given.
QString nomeDaIntestazioni(const QByteArray& intestazioni) {
  static const QRegularExpression disposizione(
      QStringLiteral("content-disposition:[^\\r\\n]*filename\\*?=\"?([^\";\\r\\n]+)\"?"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = disposizione.match(QString::fromUtf8(intestazioni));
  QString nome = m.hasMatch() ? QUrl::fromPercentEncoding(m.captured(1).trimmed().toUtf8()) : QString();
  if (nome.startsWith(QLatin1String("UTF-8''"), Qt::CaseInsensitive)) nome = nome.mid(7);
  // A plain name: never a folder of the caller's.
  nome.replace(QStringLiteral(".."), QStringLiteral("_"));
  // This has to follow the percent decoding, since "%2F" is a slash only after it: "..%2Fa.xml"
  // ends as "__a.xml".
  nome.replace(u'/', u'_').replace(u'\\', u'_');
  return nome.trimmed();
}

// Encoded so that a serial stays one segment of the path: "12/A" becomes "12%2FA".
QString seriale(const QString& s) {
  return QString::fromLatin1(QUrl::toPercentEncoding(s.trimmed()));
}

// Accepts a date value, an ISO text or the form dd/MM/yyyy: "31/12/2024" gives "2024-12-31". When
// none fits the result is empty, and the request goes out with an empty bound.
QString dataParametro(const QVariant& v) {
  QDate d = v.toDate();
  if (!d.isValid()) d = QDate::fromString(v.toString().left(10), Qt::ISODate);
  if (!d.isValid()) d = QDate::fromString(v.toString().left(10), QStringLiteral("dd/MM/yyyy"));
  return d.toString(Qt::ISODate);
}

}  // namespace

ORV_ESPORTA void FTPASENDDOCUMENT(QString* risposta, const QVariant* p) {
  const QVariantList l = parametri("FTPASENDDOCUMENT", p);
  const QByteArray xml = testo(l, 3).toUtf8();
  const Risposta r = chiama(l, QStringLiteral("/fatture"), &xml);
  const QString serie = QString::fromUtf8(r.corpo).trimmed();
  // A 200 without a serial also counts as a failure, because the caller would have nothing to ask
  // the notifications with; the answer is then KO with stato 200.
  if (!r.ok() || serie.isEmpty()) {
    rispondi(risposta, ko(r));
    return;
  }
  rispondi(risposta, QStringLiteral("<risposta><codice>OK</codice><seriale>%1</seriale></risposta>").arg(x(serie)));
}

ORV_ESPORTA void FTPAREADACTIVEDOCUMENT(QString* risposta, const QVariant* p) {
  const QVariantList l = parametri("FTPAREADACTIVEDOCUMENT", p);
  const Risposta r = chiama(l, QStringLiteral("/fatture/%1/notifiche").arg(seriale(testo(l, 3))));
  if (!r.ok()) {
    rispondi(risposta, ko(r));
    return;
  }
  QString stati;
  for (const QString& riga : QString::fromUtf8(r.corpo).split(u'\n', Qt::SkipEmptyParts)) {
    const QString t = riga.trimmed();
    // Base64 has no semicolon, so the first one can only end the time. Without one the index is
    // -1, and the mid below starts at 0 and takes the whole line.
    const int separatore = t.indexOf(u';');
    const QString quando = separatore < 0 ? QString() : t.left(separatore);
    const auto file = QByteArray::fromBase64Encoding(t.mid(separatore + 1).toLatin1());
    if (!file) continue;
    const QDomElement radice = leggiXML(*file);
    const QString codice = codiceStato(radice);
    // Covers an unreadable file as well as a kind that is not followed, since a null root has an
    // empty name. Only this line is skipped; the others are still reported.
    if (codice.isEmpty()) continue;
    // The time inside the notification comes first, delivery before reception; the one the service
    // wrote before the file is the last resort.
    QString istante = valore(radice, QStringLiteral("DataOraConsegna"));
    if (istante.isEmpty()) istante = valore(radice, QStringLiteral("DataOraRicezione"));
    if (istante.isEmpty()) istante = quando;
    stati += QStringLiteral("<stati><data_inserimento>%1</data_inserimento><stato>%2</stato></stati>")
                 .arg(x(dataOra(istante)), codice);
  }
  // No usable notification is not an error: the list is empty, without the KO of a failed request.
  if (stati.isEmpty()) {
    rispondi(risposta, QStringLiteral("<risposta><array_lista></array_lista></risposta>"));
    return;
  }
  rispondi(risposta, QStringLiteral(
                  "<risposta><array_lista><lista><seriale>%1</seriale><se_stato>true</se_stato>"
                  "<se_coda>false</se_coda><array_stati>%2</array_stati></lista></array_lista>"
                  "</risposta>")
                  .arg(x(testo(l, 3).trimmed()), stati));
}

ORV_ESPORTA void FTPAREADLISTPASSIVEDOCUMENTS(QString* risposta, const QVariant* p) {
  const QVariantList l = parametri("FTPAREADLISTPASSIVEDOCUMENTS", p);
  const Risposta r = chiama(l, QStringLiteral("/ricevute?dal=%1&al=%2")
                                   .arg(dataParametro(l.value(3)), dataParametro(l.value(4))));
  if (!r.ok()) {
    rispondi(risposta, ko(r));
    return;
  }
  QString liste;
  for (const QString& riga : QString::fromUtf8(r.corpo).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList c = riga.trimmed().split(u';');
    if (c.size() < 4 || c.at(0).trimmed().isEmpty()) continue;
    // One more request for each invoice listed, one after the other: 50 rows cost 51 requests,
    // each with its own time limit.
    const Risposta f = chiama(l, QStringLiteral("/ricevute/%1").arg(seriale(c.at(0))));
    // When the file cannot be fetched or read the invoice is still listed, with the data of the
    // service's line and empty document fields.
    const QDomElement radice = f.ok() ? leggiXML(f.corpo) : QDomElement();
    // The names are searched below the supplier's element, because the customer's part of an
    // invoice uses the same tags.
    const QDomElement cedente = discendente(radice, QStringLiteral("CedentePrestatore"));
    const QDomElement documento = discendente(radice, QStringLiteral("DatiGeneraliDocumento"));
    // A company has one name; a person has first name and surname, joined here. The trim removes
    // the space left when either is missing.
    QString mittente = valore(cedente, QStringLiteral("Denominazione"));
    if (mittente.isEmpty())
      mittente = (valore(cedente, QStringLiteral("Nome")) + u' ' +
                  valore(cedente, QStringLiteral("Cognome")))
                     .trimmed();
    // Qt reads "%10" as marker ten and not as marker one followed by a zero; the separate arg at
    // the end fills it with the serial.
    liste += QStringLiteral(
                 "<lista><identificativo_sdi>%1</identificativo_sdi><nome_file>%2</nome_file>"
                 "<data_sdi>%3</data_sdi><tipo_documento>%4</tipo_documento>"
                 "<numero_fattura>%5</numero_fattura><data_fattura>%6</data_fattura>"
                 "<totale_documento>%7</totale_documento><pi_mittente>%8</pi_mittente>"
                 "<mittente>%9</mittente><seriale>%10</seriale><data_esito></data_esito></lista>")
                 .arg(x(c.at(1).trimmed()), x(c.at(3).trimmed()), x(data(c.at(2).trimmed())),
                      x(valore(documento, QStringLiteral("TipoDocumento"))),
                      x(valore(documento, QStringLiteral("Numero"))),
                      x(data(valore(documento, QStringLiteral("Data")))),
                      x(valore(documento, QStringLiteral("ImportoTotaleDocumento"))),
                      x(valore(discendente(cedente, QStringLiteral("IdFiscaleIVA")),
                               QStringLiteral("IdCodice"))),
                      x(mittente))
                 .arg(x(c.at(0).trimmed()));
  }
  rispondi(risposta, QStringLiteral("<risposta><array_lista>%1</array_lista></risposta>").arg(liste));
}

ORV_ESPORTA void FTPAREADPASSIVEDOCUMENT(QString* risposta, const QVariant* p) {
  const QVariantList l = parametri("FTPAREADPASSIVEDOCUMENT", p);
  const QString serie = testo(l, 3).trimmed();
  const Risposta r = chiama(l, QStringLiteral("/ricevute/%1").arg(seriale(serie)));
  // An empty body is refused even with status 200, as there would be no file to hand over.
  if (!r.ok() || r.corpo.isEmpty()) {
    rispondi(risposta, ko(r, "Codice", "Descrizione"));
    return;
  }
  // The name in the header is preferred; without one it is made from the serial, so "123" gives
  // "123.xml". The file itself goes out in Base64 just as received, with a signed envelope left
  // unopened.
  QString nome = nomeDaIntestazioni(r.intestazioni);
  if (nome.isEmpty()) nome = serie + QStringLiteral(".xml");
  rispondi(risposta, QStringLiteral(
                  "<risposta><nome_file>%1</nome_file><file>%2</file><pdf_documento></pdf_documento>"
                  "<p7m></p7m><pdf_cortesia></pdf_cortesia></risposta>")
                  .arg(x(nome), QString::fromLatin1(r.corpo.toBase64())));
}
