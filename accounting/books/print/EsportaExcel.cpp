/*
 * Copies a print's memory tables into a new workbook made from an Excel template and shows it to
 * the user. PercorsoTemplate turns the template's name into a path; EsportaTemplateExcel reserves
 * a unique file name, has RiempiModelloExcel write there and returns the path or the error text.
 */
#include "accounting/books/print/EsportaExcel.h"

#include <QDir>
#include <QTemporaryFile>

#include "platform/Interazione.h"
#include "platform/ModelloExcel.h"
#include "platform/Percorsi.h"
#include "platform/dataset/DataSet.h"

namespace orv::contabilita {

QString PercorsoTemplate(const QString& Template, const QString& cartellaProgramma) {
  if (Template.isEmpty()) return {};
  if (Template.contains('/') || Template.contains('\\')) return Template;
  return trovaFile(cartellaProgramma, Template);
}

EsitoEsportazione EsportaTemplateExcel(const QString& modello, DataSet& Table, DataSet* Master,
                                       const QString& MasterField, const QString& cartella) {
  EsitoEsportazione esito;
  // The print's rows repeat; its head fills the head rows, and with link fields each head row
  // is followed by only its own rows.
  DatiModelloExcel dati;
  dati.dataset.insert(QStringLiteral("Table"), &Table);
  dati.dataset.insert(QStringLiteral("Master"), Master);
  dati.teste << QStringLiteral("Master");
  dati.soloPrimoFoglio = true;
  // "ANNO;;CODICE" gives two link fields, since empty parts are dropped; with no field or no
  // Master the rows are not linked.
  const QStringList legami = MasterField.split(';', Qt::SkipEmptyParts);
  if (Master && !legami.isEmpty())
    dati.legame = LegameModelloExcel{QStringLiteral("Master"), QStringLiteral("Table"), legami};
  const QString dove = cartella.isEmpty() ? cartellaTemporanea() : cartella;
  QTemporaryFile nome(QDir(dove).filePath(QStringLiteral("~XXXXXX.xlsx")));
  // The file must outlive this object because the workbook is written under its name; a failed
  // fill therefore has to delete it explicitly.
  nome.setAutoRemove(false);
  if (!nome.open()) {
    esito.errore = nome.errorString();
    return esito;
  }
  esito.file = nome.fileName();
  nome.close();
  if (!RiempiModelloExcel(modello, dati, esito.file, &esito.errore)) {
    QFile::remove(esito.file);
    return esito;
  }
  esito.ok = true;
  if (qEnvironmentVariable("LUDRAFIN_NO_OPEN") != QLatin1String("1"))
    InterazioneAttiva().MostraFile(esito.file);
  return esito;
}

}  // namespace orv::contabilita
