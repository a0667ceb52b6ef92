#include "einvoice/SchemaFatturaPA.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <mutex>

namespace orv {

namespace {

constexpr char kSchema[] = "Schema_del_file_xml_FatturaPA_v1.2.2.xsd";
constexpr char kNamespace[] = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";

void Raccogli(void* contesto, xmlErrorPtr errore) {
  if (!errore) return;
  auto* lista = static_cast<QList<ErroreXML>*>(contesto);
  lista->append({QString::fromUtf8(errore->message ? errore->message : "errore").trimmed(),
                 errore->line});
}

// libxml2's structured error handler of this thread, pointed at a list for a scope: nothing
// reaches the error stream, and the previous handler comes back however the scope ends.
class ErroriInLista {
 public:
  explicit ErroriInLista(QList<ErroreXML>& lista)
      : funzione_(xmlStructuredError), contesto_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(&lista, Raccogli);
  }
  ~ErroriInLista() { xmlSetStructuredErrorFunc(contesto_, funzione_); }
  ErroriInLista(const ErroriInLista&) = delete;
  ErroriInLista& operator=(const ErroriInLista&) = delete;

 private:
  xmlStructuredErrorFunc funzione_;
  void* contesto_;
};

struct SchemaCompilato {
  xmlSchemaPtr schema = nullptr;
  QList<ErroreXML> errori;
  ~SchemaCompilato() {
    if (schema) xmlSchemaFree(schema);
  }
};

const SchemaCompilato& Schema() {
  static SchemaCompilato compilato;
  static std::once_flag una_volta;
  std::call_once(una_volta, [] {
    const QDir cartella(CartellaSchemiFatturaPA());
    const QString file = cartella.filePath(QString::fromLatin1(kSchema));
    if (!QFileInfo::exists(file)) {
      compilato.errori.append({QStringLiteral("Schema FatturaPA non trovato: ") + file, 0});
      return;
    }
    xmlInitParser();
    xmlLoadCatalog(QFile::encodeName(cartella.filePath(QStringLiteral("catalog.xml"))).constData());
    // The catalog answers first; anything it does not map is refused instead of fetched.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    ErroriInLista raccolta(compilato.errori);
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> contesto(
        xmlSchemaNewParserCtxt(QFile::encodeName(file).constData()), xmlSchemaFreeParserCtxt);
    if (contesto) compilato.schema = xmlSchemaParse(contesto.get());
    if (!compilato.schema && compilato.errori.isEmpty())
      compilato.errori.append({QStringLiteral("Schema FatturaPA non leggibile: ") + file, 0});
  });
  return compilato;
}

}  // namespace

QString CartellaSchemiFatturaPA() {
  const QDir programma(QCoreApplication::applicationDirPath());
  const QString accanto = programma.filePath(QStringLiteral("xsd"));
  if (QFileInfo(accanto).isDir()) return accanto;
  return QDir::cleanPath(programma.filePath(QStringLiteral("../bin/xsd")));
}

QList<ErroreXML> ValidaFatturaPA(const QByteArray& xml) {
  const SchemaCompilato& compilato = Schema();
  QList<ErroreXML> errori;
  ErroriInLista raccolta(errori);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> documento(
      xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "fattura.xml", nullptr,
                    XML_PARSE_NONET),
      xmlFreeDoc);
  if (!documento) {
    if (errori.isEmpty()) errori.append({QStringLiteral("documento XML vuoto"), 0});
    return errori.mid(0, 1);
  }
  errori.clear();  // warnings of a document that was read
  const xmlNode* radice = xmlDocGetRootElement(documento.get());
  const bool fattura = radice && radice->ns && radice->ns->href &&
                       qstrcmp(reinterpret_cast<const char*>(radice->name), "FatturaElettronica") == 0 &&
                       qstrcmp(reinterpret_cast<const char*>(radice->ns->href), kNamespace) == 0;
  if (!fattura) {
    errori.append({QStringLiteral("l'elemento radice non è FatturaElettronica del formato 1.2"),
                   radice ? static_cast<int>(radice->line) : 0});
    return errori;
  }
  if (!compilato.schema) return compilato.errori.mid(0, 1);
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validazione(
      xmlSchemaNewValidCtxt(compilato.schema), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(validazione.get(), Raccogli, &errori);
  const int esito = xmlSchemaValidateDoc(validazione.get(), documento.get());
  if (esito != 0 && errori.isEmpty())
    errori.append({QStringLiteral("documento non valido"), 0});
  return errori;
}

QString TestoErroreXML(const ErroreXML& e) {
  return e.riga > 0 ? QStringLiteral("%1 (riga %2)").arg(e.messaggio).arg(e.riga) : e.messaggio;
}

}  // namespace orv
