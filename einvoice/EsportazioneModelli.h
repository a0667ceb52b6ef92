#pragma once
// The export of datasets through an Excel template: the template found by name (the program's
// folder first, then the stored templates), filled with every dataset of a component, written
// under the next free export name of the desktop's TEMP folder and opened.
#include <QHash>
#include <QString>

#include "core/datamodule/TDM_RK.h"

class QObject;

namespace orv {

class DataSet;

// The datasets among the children of `componente` (and the component itself when it is one),
// by object name; unnamed ones are left out.
QHash<QString, DataSet*> DatasetDelComponente(QObject* componente);

// Fills the template file with the datasets (each repeated over its records) into a new export
// name; the file written, empty when none was (no free name, or the template unreadable: the
// reason in `errore`).
QString EsportaModelloGenerico(TDM_RK& dm, const QString& modello,
                               const QHash<QString, DataSet*>& dataset, QString* errore = nullptr);

class EsportazioneModelli : public IEsportazioneModelli {
 public:
  explicit EsportazioneModelli(TDM_RK& dm) : dm_(dm) {}
  // A template that cannot be found writes nothing and says nothing.
  void LanciaGenerico(const QString& nome_template, QObject* componente) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
