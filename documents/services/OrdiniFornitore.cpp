/*
 * Builds a supplier order through a document window instead of writing to the database itself.
 * NuovoOrdine must succeed first: it keeps the window that the row, save and query methods then
 * work on, and without it they return false or 0. A later NuovoOrdine replaces that window.
 */
#include "documents/services/OrdiniFornitore.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/Interazione.h"

namespace orv {

bool OrdiniFornitore::NuovoOrdine(qint64 fornitore, qint64 destinazione, const QVariantMap& testa) {
  // Cleared first, so a failed start cannot leave later rows going into the previous order.
  finestra_ = nullptr;
  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm_);
  if (!servizi) return false;
  bool trovata = false;
  IFinestraDocumento& f = servizi->AllocaFinestraDocumento(servizi->NomeNuovoDocumento(), 0, trovata);
  TDMDocumento_RK& doc = f.DBDoc();
  if (!CicloDocumento(dm_).NuovoDocumento(doc, QStringLiteral("OAF"), QString(), QStringLiteral("OAF"),
                                          QString::number(fornitore), QString(),
                                          QString::number(destinazione), QString(), QString())) {
    // The window was allocated before the document was created, so a failure has to release it.
    servizi->LiberaFinestra(f.Nome());
    return false;
  }
  MemTable& t = *doc.TMemTesta();
  if (t.State() != StatoDataSet::Modifica && t.State() != StatoDataSet::Inserimento) t.Edit();
  for (auto it = testa.begin(); it != testa.end(); ++it) t.SetValue(it.key(), it.value());
  t.Post();
  f.Mostra();
  finestra_ = &f;
  return true;
}

bool OrdiniFornitore::AggiungiRiga(qint64 articolo, double qta, const QDate& consegna) {
  if (!finestra_) return false;
  TDMDocumento_RK& doc = finestra_->DBDoc();
  MemTable& righe = *doc.TMemDett();
  try {
    dm_.InseArticoloPerCodice(articolo, *doc.TMemTesta(), righe, qta, false, true, false, false);
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // The insertion may have posted the row already; the delivery date needs it in edit again.
  if (righe.State() == StatoDataSet::Consultazione) righe.Edit();
  // An invalid date is stored as null.
  righe.SetValue("DATACONSEGNA", consegna.isValid() ? QVariant(consegna) : QVariant());
  if (!righe.Post()) {
    righe.Cancel();
    return false;
  }
  return true;
}

bool OrdiniFornitore::SalvaOrdine() { return finestra_ && finestra_->Salva(); }

qint64 OrdiniFornitore::Progressivo() const { return finestra_ ? finestra_->Progressivo() : 0; }

int OrdiniFornitore::Righe() const { return finestra_ ? finestra_->DBDoc().TMemDett()->RecordCount() : 0; }

}  // namespace orv
