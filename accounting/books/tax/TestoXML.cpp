/*
 * Builds the text of the tax communications line by line, checks it against its schema, writes it
 * to disk and serves the command-line switches that produce it. The two Aggiungi methods append to
 * one string and must be called in document order, since nothing tracks which tags are open.
 */
#include "accounting/books/tax/TestoXML.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

#include "accounting/books/print/StampaTesto.h"
#include "platform/SchemaXml.h"

namespace orv::contabilita {

void TestoXML::AggiungiRigaXML(const QString& Testo, int Rientro) {
  testo_ += QString(Rientro, ' ') + Testo + QStringLiteral("\r\n");
}

void TestoXML::AggiungiElementoXML(const QString& Nome, const QString& Valore, int Rientro) {
  // Trimming only decides between the two forms: a value of spaces gives the empty element, while
  // "0,00" is written out. Nome goes in unescaped, so it must already be a valid element name.
  if (Valore.trimmed().isEmpty())
    AggiungiRigaXML("<" + Nome + "/>", Rientro);
  else
    AggiungiRigaXML("<" + Nome + ">" + Valore.toHtmlEscaped() + "</" + Nome + ">", Rientro);
}

QString ControllaSchema(SchemaComunicazione schema, const QByteArray& xml) {
  const QDir cartella(QDir(CartellaSchemi()).filePath(QStringLiteral("comunicazioni")));
  const bool ivp = schema == SchemaComunicazione::IVP18;
  static const RadiceAttesa fornitura{"Fornitura", "urn:www.agenziaentrate.gov.it:specificheTecniche:sco:ivp",
                                      QStringLiteral("l'elemento radice non è iv:Fornitura")};
  static const RadiceAttesa datiFattura{"DatiFattura",
                                        "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v2.0",
                                        QStringLiteral("l'elemento radice non è DatiFattura")};
  const QList<ErroreXML> errori = ValidaConSchema(
      cartella.filePath(ivp ? QStringLiteral("lipe/ivp/main/fornituraIvp_2018_v1.xsd")
                            : QStringLiteral("datifattura/DatiFatturav2.1.xsd")),
      cartella.filePath(QStringLiteral("catalog.xml")), xml, ivp ? fornitura : datiFattura);
  // Only the first error is reported, even when there are several.
  if (errori.isEmpty()) return {};
  return QStringLiteral("File non conforme allo schema %1: %2")
      .arg(ivp ? QStringLiteral("IVP18") : QStringLiteral("DatiFattura"), TestoErroreXML(errori.first()));
}

bool ScriviComunicazione(const QString& file, const QByteArray& dati, QString* errore) {
  // The result is not checked here; a folder that could not be made shows up as a failed write
  // below.
  QDir().mkpath(QFileInfo(file).absolutePath());
  QString motivo;
  if (ScriviFileIntero(file, dati, &motivo)) return true;
  if (errore) *errore = "Impossibile scrivere " + file + ": " + motivo;
  return false;
}

// Appends to posizionali without clearing it and leaves anno untouched when the switch is absent.
// If the switch is repeated, the last year wins.
bool SeparaAnno(const QStringList& argomenti, QStringList* posizionali, QString* anno) {
  for (int i = 0; i < argomenti.size(); ++i) {
    if (argomenti[i] != QLatin1String("--anno")) {
      *posizionali << argomenti[i];
      continue;
    }
    // "--anno" as the last argument has no value.
    if (i + 1 >= argomenti.size()) return false;
    *anno = argomenti[++i];
  }
  return true;
}

int StampaJson(const QJsonObject& o, int codice) {
  // The compact form holds no line breaks, so the reader gets exactly one line per answer.
  std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
  return codice;
}

}  // namespace orv::contabilita
