/*
 * Reprices a stored document's rows in memory and prints them. The arguments are checked first,
 * then the document is loaded, its rows are selected and RicalcoloDocumento works on the loaded
 * tables. The output is read back from those same tables, so it shows the values after the
 * recalculation.
 */
#include "apps/tools/documento/Ricalcola.h"

#include <QJsonArray>
#include <QJsonObject>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/services/Ricalcolo.h"
#include "documents/services/ServiziRighe.h"
#include "platform/CatalogoFb.h"
#include "platform/dataset/MemTable.h"

namespace orv::documento {

using strumento::InJson;

strumento::Opzione OpzioneSoloCosti() {
  return {QStringLiteral("solo-costi"), QString(),
          QStringLiteral("ricalcola: only the costs, prices left as they are")};
}

int Ricalcola(TDM_RK& dm, const QStringList& arg, bool solocosti, QJsonDocument& uscita,
              QString& motivo) {
  bool idOk = false, listinoOk = false;
  // value() gives an empty text for a missing argument, which does not convert, so too few
  // arguments end in the usage line as well.
  const qint64 id = arg.value(0).trimmed().toLongLong(&idOk);
  const int listino = arg.value(1).trimmed().toInt(&listinoOk);
  if (!idOk || !listinoOk || listino < 0 || listino > 8) {
    motivo = QStringLiteral("Uso: ricalcola <PROGRESSIVO> <listino 0-8> [--solo-costi]");
    return 2;
  }
  TDMDocumento_RK doc(dm);
  if (!doc.CaricaDocumento(id)) {
    motivo = QStringLiteral("Caricamento non riuscito: ") + doc.UltimoErrore();
    return 1;
  }
  MemTable& testa = *doc.TMemTesta();
  MemTable& righe = *doc.TMemDett();
  // Loading can succeed and still find no head: that is a missing document, not a loading error.
  if (testa.IsEmpty()) {
    motivo = QStringLiteral("Documento %1 non trovato.").arg(id);
    return 1;
  }
  // The column names come from the database table, so fields that exist only in the memory table
  // are not printed.
  const QStringList colonne = CatalogoFb(dm.Connessione).ColonneTabella(QStringLiteral("DOCD"));
  if (colonne.isEmpty()) {
    motivo = QStringLiteral("Tabella DOCD non leggibile.");
    return 1;
  }
  // The selection has to be made before the recalculation that follows.
  ServiziRighe::SelezionaRighe(righe, QString(), 1, nullptr, QString(), QString());
  const EsitoRicalcolo e = RicalcoloDocumento(dm).RicalcolaDocumento(doc, listino, solocosti);
  if (!e.eseguito) {
    motivo = e.errore;
    return 1;
  }
  QJsonArray elenco;
  for (bool r = righe.First(); r; r = righe.Next()) {
    QJsonObject o;
    for (const QString& c : colonne) o.insert(c, InJson(righe.Value(c)));
    elenco << o;
  }
  uscita = QJsonDocument(QJsonObject{{QStringLiteral("messaggio"), e.messaggio},
                                     {QStringLiteral("LISTINO"), InJson(testa.Value("LISTINO"))},
                                     {QStringLiteral("righe"), elenco}});
  return 0;
}

}  // namespace orv::documento
