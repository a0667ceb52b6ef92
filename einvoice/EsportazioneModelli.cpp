/*
 * Turns the datasets found under a component into a filled Excel file and shows it. LanciaGenerico
 * gets the template, gathers the datasets by name and passes both to EsportaModelloGenerico, whose
 * empty result means failure with the reason in errore. The datasets are only borrowed and must
 * outlive the call.
 */
#include "einvoice/EsportazioneModelli.h"

#include <QFileInfo>
#include <QObject>

#include "platform/Interazione.h"
#include "platform/ModelloExcel.h"
#include "platform/dataset/DataSet.h"

namespace orv {

QHash<QString, DataSet*> DatasetDelComponente(QObject* componente) {
  QHash<QString, DataSet*> dataset;
  if (!componente) return dataset;
  if (auto* d = qobject_cast<DataSet*>(componente); d && !d->objectName().isEmpty())
    dataset.insert(d->objectName(), d);
  // The search goes down through all levels of children. Of two datasets with the same name the
  // one inserted later replaces the other.
  for (DataSet* d : componente->findChildren<DataSet*>())
    if (!d->objectName().isEmpty()) dataset.insert(d->objectName(), d);
  return dataset;
}

QString EsportaModelloGenerico(TDM_RK& dm, const QString& modello,
                               const QHash<QString, DataSet*>& dataset, QString* errore) {
  const QString file =
      dm.CalcolaNomeFileTemporaneo(QStringLiteral("export_xls"), QStringLiteral(".xlsx"),
                                   QStringLiteral("DESKTOP"));
  // A name already in use is refused too, so an existing file is not overwritten.
  if (file.isEmpty() || QFileInfo::exists(file)) {
    if (errore) *errore = QStringLiteral("Nessun nome libero per il file di esportazione.");
    return {};
  }
  DatiModelloExcel dati;
  dati.dataset = dataset;
  if (!RiempiModelloExcel(modello, dati, file, errore)) return {};
  return file;
}

void EsportazioneModelli::LanciaGenerico(const QString& nome_template, QObject* componente) {
  const QString modello = dm_.ScaricaTemplate(nome_template, true);
  if (modello.isEmpty() || !QFileInfo::exists(modello)) return;
  QString errore;
  const QString file = EsportaModelloGenerico(dm_, modello, DatasetDelComponente(componente), &errore);
  if (file.isEmpty()) {
    dm_.interazione().Messaggio(QStringLiteral("Esportazione Excel non riuscita: ") + errore,
                                TMErrore, QStringLiteral("Ok"));
    return;
  }
  dm_.interazione().MostraFile(file);
}

}  // namespace orv
