/*
 * Loads a stored document by its id, has its print buffers filled and answers them as "testa" and
 * "righe". Without "uscita" it stops there; with it, a template is chosen, the document is printed
 * to PDF, and the file and its attachment are added to the answer. The buffers go into the answer
 * before printing starts, so they remain there when a later step fails.
 */
#include "apps/tools/documento/Stampa.h"

#include <QJsonArray>

#include "core/datamodule/TDM_RK.h"
#include "core/stampa/RegoleStampa.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/output/BufferStampa.h"
#include "documents/output/StampaDocumenti.h"
#include "apps/tools/strumento/Strumento.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::documento {
namespace {

// Every field of the current record but F (the signature's bytes), as the texts they are.
QJsonObject Record(const orv::DataSet& d, int riga) {
  // Values are read by row index, so the caller's loop need not move the current record. A null
  // field becomes an empty text.
  QJsonObject o;
  for (int c = 0; c < d.FieldCount(); ++c) {
    const QString nome = d.Field(c).Nome;
    if (nome == QLatin1String("F")) continue;
    o.insert(nome, d.ValoreRiga(riga, c).toString());
  }
  return o;
}

}  // namespace

int Stampa(orv::TDM_RK& dm, const strumento::Strumento& strumento, const QJsonObject& r,
           QJsonObject& uscita, QString& motivo) {
  static const QStringList chiavi = {"carica", "opzioni", "uscita", "template", "docext"};
  // Checked before the document is loaded, so a misspelt key stops the run. This covers the top
  // level alone, not the names inside "opzioni".
  for (auto k = r.begin(); k != r.end(); ++k)
    if (!chiavi.contains(k.key())) {
      motivo = "Chiave sconosciuta: " + k.key();
      return 2;
    }
  // The id must be a JSON number: 12 is accepted, "12" is refused.
  if (!r.value("carica").isDouble()) {
    motivo = "\"carica\" (id del documento) è obbligatorio.";
    return 2;
  }
  const qint64 id = static_cast<qint64>(r.value("carica").toDouble());
  orv::OpzioniStampaDocumento o;
  // A missing option, or one of the wrong JSON type, takes the default given here: {"prezzi":"no"}
  // still prints prices, because a text is not a boolean.
  const QJsonObject op = r.value("opzioni").toObject();
  o.prezzi = op.value("prezzi").toBool(true);
  o.nserie = op.value("nserie").toBool(false);
  o.barcode = op.value("barcode").toBool(false);
  o.tipocodici = op.value("tipocodici").toInt(1);
  o.decimalidettaglio = op.value("decimalidettaglio").toInt(2);
  o.tipodescr = op.value("tipodescr").toInt(0);
  o.spese_a_piede = op.value("spese_a_piede").toBool(false);

  orv::TDMDocumento_RK doc(dm);
  if (!doc.CaricaDocumento(id)) {
    motivo = "Documento non caricato: " + doc.UltimoErrore();
    return 1;
  }
  orv::MemTable& testa = *doc.TMemTesta();
  // Loading can succeed and still find nothing; an empty head is how an unknown id shows.
  if (!testa.Active() || testa.IsEmpty()) {
    motivo = "Documento inesistente: " + QString::number(id);
    return 1;
  }
  orv::PreparaStampaDocumento(doc, dm.Connessione, o);
  orv::MemTable& t = *doc.Tabella("TStampaT");
  orv::MemTable& d = *doc.Tabella("TStampaD");
  // A closed or empty buffer gives {} here and [] for the rows, not a failure.
  uscita.insert("testa", t.Active() && !t.IsEmpty() ? Record(t, t.RecNo()) : QJsonObject());
  QJsonArray righe;
  for (int i = 0; d.Active() && i < d.RecordCount(); ++i) righe.append(Record(d, i));
  uscita.insert("righe", righe);

  if (!r.contains("uscita")) return 0;
  const QString destinazione = r.value("uscita").toString();
  if (destinazione != QLatin1String(orv::DestinazionePDF)) {
    motivo = "\"uscita\" ammette soltanto \"PDF\".";
    return 2;
  }
  const QString docext = r.value("docext").toString();
  if (!docext.isEmpty()) {
    // The external archive is opened only when the request names one; otherwise ConneDocExt stays
    // as the data module has it.
    const orv::FbEsito aperto = strumento.Apri(dm.ConneDocExt, docext, true);
    if (!aperto.ok) {
      motivo = "Archivio dei documenti esterni non aperto: " + aperto.messaggio;
      return 1;
    }
  }
  QString modello = r.value("template").toString();
  // The request's template wins; without one it is chosen from the TIPODOC of the loaded head.
  if (modello.isEmpty()) modello = orv::TemplateDocumento(dm, testa.Value("TIPODOC").toString());
  orv::RichiestaStampaDocumento richiesta;
  // richiesta.D_Conf borrows this data set, so parametri must stay alive until
  // EseguiStampaDocumento has returned.
  std::unique_ptr<orv::QueryDataSet> parametri = orv::ApriParametri(dm.Connessione);
  richiesta.D_Conf = parametri.get();
  richiesta.stampante = destinazione;
  richiesta.template_stampa = modello;
  const orv::EsitoStampaDocumento esito = orv::EseguiStampaDocumento(dm, doc, richiesta);
  uscita.insert("pdf", esito.pdf);
  QJsonObject allegato;
  if (esito.memorizzato) {
    allegato.insert("ID", esito.allegato.ID);
    allegato.insert("NOME_ORIGINALE", esito.allegato.NOME_ORIGINALE);
    allegato.insert("VER", esito.allegato.VER);
    allegato.insert("HASH_FK", esito.allegato.HASH_FK);
    allegato.insert("ESTENSIONE", esito.allegato.ESTENSIONE);
    allegato.insert("PROPRIETARIO", id);
  }
  // null, not {}, tells the reader that nothing was stored.
  uscita.insert("allegato", esito.memorizzato ? QJsonValue(allegato) : QJsonValue());
  // Success needs both the PDF and its attachment. A PDF written but not stored returns 1 with
  // "pdf" still filled, so the caller can find the file.
  if (esito.pdf.isEmpty() || !esito.memorizzato) {
    motivo = esito.pdf.isEmpty() ? "PDF non scritto: " + esito.errore
                                 : "PDF non memorizzato negli allegati: " + esito.errore;
    return 1;
  }
  return 0;
}

}  // namespace orv::documento
