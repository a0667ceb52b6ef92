/*
 * Builds the hooks with which a run over a document's rows starts a new document and then saves or
 * totals it, and deletes a stored document directly. Comune supplies the accepted keys, the
 * handler for questions and the creation step; the save and total commands add only their closing
 * step. The hooks keep references to the data module and to the recorder of answers, so both must
 * outlive them. When a step ends through Rifiutato, the messages recorded so far are printed to
 * stdout.
 */
#include "apps/tools/documento/Ciclo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <memory>

#include "apps/tools/documento/Codici.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::strumenti {

namespace {

// Compared as a whole with the buttons of a message, so it must match the reminder's text exactly,
// separator included.
const QString kPromemoria = QStringLiteral("Chiudi e riproponi;Non mostrare mai più");

// The tool's answers, except that a reminder nobody scripted is closed to come again: the
// last button would end the condition for good.
class InterazioneStrumento : public Interazione {
 public:
  explicit InterazioneStrumento(InterazioneRegistrata& base) : base_(base) {}
  bool ConSchermo() const override { return false; }
  int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                const QString& titolo) override {
    // Scripted answers come first: the default is queued only when none is left, and the base then
    // handles the message as usual. PrimoPulsante picks "Chiudi e riproponi".
    if (base_.risposte.isEmpty() && pulsanti == kPromemoria) base_.risposte << PrimoPulsante;
    return base_.Messaggio(testo, tipo, pulsanti, titolo);
  }
  std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& r) override {
    return base_.ApriAvanzamento(r);
  }
  bool ChiediValore(const DomandaValore& d, QVariant& risultato) override {
    return base_.ChiediValore(d, risultato);
  }

 private:
  InterazioneRegistrata& base_;
};

QJsonArray Messaggi(const InterazioneRegistrata& i) {
  QJsonArray m;
  for (const QString& t : i.testi()) m << t;
  return m;
}

// A refusal still tells what the user was told.
EsitoComando Rifiutato(const InterazioneRegistrata& i, const QString& motivo) {
  // Printed here because the returned result carries only the exit code and the reason.
  const QJsonObject o{{"messaggi", Messaggi(i)}};
  std::fputs(QJsonDocument(o).toJson(QJsonDocument::Indented).constData(), stdout);
  return {1, motivo};
}

const QStringList kChiaviNuovo = {"tipo",    "causale",      "cliente", "id_cli",
                                  "destinatario", "id_cli2", "commessa"};

// As a string: the new document takes its codes as texts; numbers are accepted for ids.
QString Testo(const QJsonObject& r, const char* chiave) {
  const QJsonValue v = r.value(QLatin1String(chiave));
  // The fraction is cut off, so 12.7 becomes "12"; a missing key gives an empty string through the
  // line below.
  if (v.isDouble()) return QString::number(static_cast<qint64>(v.toDouble()));
  return v.toString();
}

EstensioneRighe Comune(TDM_RK& dm, InterazioneRegistrata& interazione) {
  EstensioneRighe e;
  e.chiavi = kChiaviNuovo;
  auto tramite = std::make_shared<InterazioneStrumento>(interazione);
  // The document gets a bare pointer; the shared pointer captured here keeps the handler alive, so
  // this hook must last as long as the document may ask questions.
  e.prepara = [tramite](TDMDocumento_RK& doc) { doc.setInterazione(tramite.get()); };
  e.nuovo = [&dm, &interazione](TDMDocumento_RK& doc, const QJsonObject& r) -> EsitoComando {
    for (const QString& k : kChiaviNuovo) {
      // A missing key is fine, but an explicit null is refused with code 2, being neither text nor
      // number.
      const QJsonValue v = r.value(k);
      if (!v.isUndefined() && !v.isString() && !v.isDouble())
        return {2, "\"" + k + "\" vuole un testo."};
    }
    const QString tipo = Testo(r, "tipo"), causale = Testo(r, "causale");
    const QString cliente = Testo(r, "cliente"), destinatario = Testo(r, "destinatario");
    using documento::CodiceAssente;
    // An empty code skips the lookup and goes on to NuovoDocumento as it is; one that is given
    // must be in its table before a document is started.
    if (!tipo.isEmpty())
      if (const QString m = CodiceAssente(dm, QStringLiteral("select 1 from TIPODOCEM where CODICE=:P0"),
                                          tipo, "Tipo di documento sconosciuto: " + tipo);
          !m.isEmpty())
        return {1, m};
    if (!causale.isEmpty())
      if (const QString m = CodiceAssente(dm, QStringLiteral("select 1 from CAUSDOCEM where CODICE=:P0"),
                                          causale, "Causale sconosciuta: " + causale);
          !m.isEmpty())
        return {1, m};
    // An empty text and "0" both pass without a lookup, "abc" is refused at once, and any other
    // number must be a stored subject.
    for (const QString& s : {cliente, destinatario}) {
      bool numero = false;
      const qint64 id = s.toLongLong(&numero);
      if (s.isEmpty()) continue;
      if (!numero) return {1, "Soggetto sconosciuto: " + s};
      if (id == 0) continue;
      if (const QString m = CodiceAssente(dm, QStringLiteral("select 1 from SOGGETTI where PROGRESSIVO=:P0"),
                                          id, "Soggetto sconosciuto: " + s);
          !m.isEmpty())
        return {1, m};
    }
    CicloDocumento ciclo(dm);
    if (!ciclo.NuovoDocumento(doc, tipo, QString(), causale, cliente, Testo(r, "id_cli"),
                              destinatario, Testo(r, "id_cli2"), Testo(r, "commessa")))
      return Rifiutato(interazione, QStringLiteral("Tipo di documento non scelto."));
    return {};
  };
  return e;
}

}  // namespace

EstensioneRighe ComandoSalva(TDM_RK& dm, InterazioneRegistrata& interazione) {
  EstensioneRighe e = Comune(dm, interazione);
  e.dopo = [&dm, &interazione](TDMDocumento_RK& doc, const QJsonObject& r) -> EsitoComando {
    OpzioniSalvataggio o;
    const QJsonObject numera = r.value("numera").toObject();
    // The presence of the key is what asks for numbering: "numera":{} numbers with an invalid date
    // and without the coherence check.
    o.numera = r.contains("numera");
    o.data = QDate::fromString(numera.value("data").toString(), Qt::ISODate);
    o.controlla_coerenza = numera.value("controlla_coerenza").toBool(false);
    QString errore;
    // A result of zero or less means the document was not saved.
    if (CicloDocumento(dm).SalvaDaFinestra(doc, o, &errore) <= 0)
      return Rifiutato(interazione, errore);
    return {};
  };
  return e;
}

EstensioneRighe ComandoTotali(TDM_RK& dm, InterazioneRegistrata& interazione) {
  EstensioneRighe e = Comune(dm, interazione);
  e.dopo = [&dm, &interazione](TDMDocumento_RK& doc, const QJsonObject&) -> EsitoComando {
    QString errore;
    MemTable& testa = *doc.TMemTesta();
    if (!CicloDocumento(dm).CalcolaTotaleDocumento(doc, false, &errore))
      return Rifiutato(interazione, errore);
    // The head's post would total it again, silently: the figures stay the same.
    testa.Tag = 1;
    const bool ok = testa.Post();
    // Put back before the outcome is looked at, so a failed post does not leave the flag set.
    testa.Tag = 0;
    if (!ok) return Rifiutato(interazione, "Testata non registrata: " + doc.UltimoErrore());
    return {};
  };
  return e;
}

EsitoComando ComandoCancella(TDM_RK& dm, InterazioneRegistrata& interazione,
                             const QString& argomento, QJsonObject& uscita) {
  bool numero = false;
  const qint64 id = argomento.toLongLong(&numero);
  // Zero, negative numbers and texts such as "12a" are wrong arguments, code 2, and do not reach
  // the database.
  if (!numero || id <= 0) return {2, "Progressivo non valido: " + argomento};
  QString errore;
  if (!CicloDocumento(dm).CancellaDocumento(id, false, &errore))
    return Rifiutato(interazione, errore);
  // Filled only after a successful delete; a refusal prints its own object through Rifiutato.
  uscita.insert("cancellato", true);
  uscita.insert("messaggi", Messaggi(interazione));
  return {};
}

}  // namespace orv::strumenti
