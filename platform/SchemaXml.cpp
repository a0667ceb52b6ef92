/*
 * Validates XML documents against XSD schemas through libxml2. ValidaConSchema takes the compiled
 * schema from a cache shared by the whole process, parses the document, checks its root element
 * and only then runs the validation. Messages from compiling, parsing and validating arrive
 * through Raccogli, which appends them to a list. An empty returned list means the document is
 * valid.
 */
#include "platform/SchemaXml.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <mutex>

namespace orv {

namespace {

// The context is the list to fill. The text is copied because libxml2 owns the error; trimming
// removes its trailing line break.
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
  // The current handler is read in the initialisers, before the body replaces it. The list must
  // outlive this object.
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

// With `schema` null, `errori` says why. The struct owns the schema, so copying is barred to avoid
// freeing it twice.
struct SchemaCompilato {
  xmlSchemaPtr schema = nullptr;
  QList<ErroreXML> errori;
  SchemaCompilato() = default;
  SchemaCompilato(const SchemaCompilato&) = delete;
  SchemaCompilato& operator=(const SchemaCompilato&) = delete;
  ~SchemaCompilato() {
    if (schema) xmlSchemaFree(schema);
  }
};

// The compiled schemas of the process by file; compiled under the lock, read-only afterwards.
const SchemaCompilato& Schema(const QString& file, const QString& catalogo) {
  static std::mutex blocco;
  static std::map<QString, std::unique_ptr<SchemaCompilato>> compilati;
  const std::lock_guard<std::mutex> tenuto(blocco);
  // The key is the file alone: the catalog counts only on the first request. Failures are kept as
  // well, so a schema missing once is not looked for again in this process. Entries are never
  // removed, which keeps returned references valid.
  auto& posto = compilati[file];
  if (posto) return *posto;
  posto = std::make_unique<SchemaCompilato>();
  SchemaCompilato& compilato = *posto;
  if (!QFileInfo::exists(file)) {
    compilato.errori.append({QStringLiteral("Schema non trovato: ") + file, 0});
    return compilato;
  }
  xmlInitParser();
  const QString cat = catalogo.isEmpty() ? QFileInfo(file).dir().filePath(QStringLiteral("catalog.xml")) : catalogo;
  if (QFileInfo::exists(cat)) xmlLoadCatalog(QFile::encodeName(cat).constData());
  // The catalog answers first; anything it does not map is refused instead of fetched.
  xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
  // Installed after the catalog is loaded, so that only compilation messages enter the list.
  ErroriInLista raccolta(compilato.errori);
  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> contesto(
      xmlSchemaNewParserCtxt(QFile::encodeName(file).constData()), xmlSchemaFreeParserCtxt);
  if (contesto) compilato.schema = xmlSchemaParse(contesto.get());
  if (!compilato.schema && compilato.errori.isEmpty())
    compilato.errori.append({QStringLiteral("Schema non leggibile: ") + file, 0});
  return compilato;
}

}  // namespace

QString CartellaSchemi() {
  const QDir programma(QCoreApplication::applicationDirPath());
  const QString accanto = programma.filePath(QStringLiteral("xsd"));
  if (QFileInfo(accanto).isDir()) return accanto;
  // Returned without checking that it exists; a missing schema file is reported by Schema.
  return QDir::cleanPath(programma.filePath(QStringLiteral("../bin/xsd")));
}

QList<ErroreXML> ValidaConSchema(const QString& fileSchema, const QString& catalogo,
                                 const QByteArray& xml, const RadiceAttesa& radice) {
  const SchemaCompilato& compilato = Schema(fileSchema, catalogo);
  QList<ErroreXML> errori;
  ErroriInLista raccolta(errori);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> documento(
      xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "documento.xml", nullptr,
                    XML_PARSE_NONET),
      xmlFreeDoc);
  if (!documento) {
    if (errori.isEmpty()) errori.append({QStringLiteral("documento XML vuoto"), 0});
    return errori.mid(0, 1);
  }
  errori.clear();  // warnings of a document that was read
  const xmlNode* r = xmlDocGetRootElement(documento.get());
  // Checked before the schema is used, so that a different kind of document gets the single
  // message in radice.errore, not a series of validation errors. A root without a namespace fails
  // too.
  const bool giusta = r && r->ns && r->ns->href &&
                      qstrcmp(reinterpret_cast<const char*>(r->name), radice.nome) == 0 &&
                      qstrcmp(reinterpret_cast<const char*>(r->ns->href), radice.spazioNomi) == 0;
  if (!giusta) {
    errori.append({radice.errore, r ? static_cast<int>(r->line) : 0});
    return errori;
  }
  if (!compilato.schema) return compilato.errori.mid(0, 1);
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validazione(
      xmlSchemaNewValidCtxt(compilato.schema), xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(validazione.get(), Raccogli, &errori);
  const int esito = xmlSchemaValidateDoc(validazione.get(), documento.get());
  // A nonzero result that left no message must still add one, since an empty list means success.
  if (esito != 0 && errori.isEmpty()) errori.append({QStringLiteral("documento non valido"), 0});
  return errori;
}

QString TestoErroreXML(const ErroreXML& e) {
  return e.riga > 0 ? QStringLiteral("%1 (riga %2)").arg(e.messaggio).arg(e.riga) : e.messaggio;
}

}  // namespace orv
