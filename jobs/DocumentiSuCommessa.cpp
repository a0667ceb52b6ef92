/*
 * Starts a document on a job inside a freshly allocated window, and returns that window shown or
 * null with nothing left allocated. The window comes first because the new document is built in
 * its data module. The icon number doubles as the test for the kinds whose first row may come from
 * the notes.
 */
#include "jobs/DocumentiSuCommessa.h"

#include <QDate>

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

int IconaTipoDocumento(const QString& tipo) {
  int icona = 14;
  if (tipo.contains(QLatin1String("DD"))) icona = 94;
  if (tipo.contains(QLatin1String("VE"))) icona = 68;
  if (tipo.contains(QLatin1String("FA"))) icona = 95;
  return icona;
}

IFinestraDocumento* NuovoDocumentoSuCommessa(TDM_RK& dm, const QString& tipo,
                                             const QString& codice2, const QString& note) {
  ServiziCicloDocumento* finestre = ServiziCicloDocumento::di(dm);
  if (!finestre || tipo.isEmpty()) return nullptr;
  bool trovata = false;
  IFinestraDocumento& f = finestre->AllocaFinestraDocumento(finestre->NomeNuovoDocumento(), 0, trovata);
  TDMDocumento_RK& doc = f.DBDoc();
  if (!CicloDocumento(dm).NuovoDocumento(doc, tipo, QString(), QString(), QString(), QString(),
                                         QString(), QString(), codice2)) {
    // The window was allocated before the document could be tried, so it is released here, or an
    // unused one would stay behind.
    finestre->LiberaFinestra(f.Nome());
    return nullptr;
  }
  finestre->SegnalaFuoriFido(f);
  // A code with both "DD" and "VE" has icon 68, so its notes are not offered.
  if (IconaTipoDocumento(tipo) == 94 && !note.trimmed().isEmpty()) {
    QVariant testo;
    if (dm.DoDialogs(13, QStringLiteral("Inserisci su prima riga:"), {}, {}, QVariantList{note},
                     testo, true) == 1 &&
        !testo.toString().isEmpty()) {
      try {
        doc.InserisciRigaManuale(
            *doc.TMemTesta(), *doc.TMemDett(),
            QVariantList{0, "G", testo.toString(), 1, "NR", 0, 0, 0, 0, QString(), 0, 0,
                         QString(), QString(), QString(), QString(), QString(), QString(), "N"},
            true);
      } catch (const ErroreDati& e) {
        // A refused row only shows its message: the document stays and its window still opens.
        dm.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
      }
    }
  }
  f.Mostra();
  return &f;
}

}  // namespace orv
