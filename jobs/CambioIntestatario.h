#pragma once
// The change of a root job's customer (kind 1) or final customer (kind 2): the warning, the
// generic confirmation credentials, the job tree moved to the new address row and its subject
// in one transaction, then, when asked, the documents of the tree addressed to the old subject
// moved in another (invoices never). An error rolls its block back and is shown.
#include <QList>
#include <QString>
#include <functional>

namespace orv {

class TDM_RK;

struct EsitoCambioIntestatario {
  bool eseguito = false;      // the jobs were changed
  QString motivo;             // why nothing changed
  QList<qint64> commesse, documenti;
};

// Whether the entries "Cambia committente" and "Cambia cliente finale/destinazione lavori" are
// offered: a saved root job.
bool CambioIntestatarioPossibile(qint64 id, int livello);

// `conferma` shows the login dialog in confirmation mode and answers whether it accepted;
// `scegli` the customer chooser, answering the chosen address row N (0: none). Questions go to
// the data module's interaction.
EsitoCambioIntestatario CambiaIntestatarioCommessa(TDM_RK& dm, qint64 commessa, int tipo,
                                                  const std::function<bool()>& conferma,
                                                  const std::function<qint64()>& scegli);

}  // namespace orv
