/*
 * Wholesalers' documents pass through two memory tables of the data module, TListaDocDM for the
 * documents and TDettDocDM for their rows. SelezionaDocumentiDaImportare empties them and fills
 * them from the import window, so it has to run before CreaDocumentoImportato, which turns the
 * current list row into a document. Each row becomes an item row or a free row, depending on
 * whether ArticoloDaCodiceListino finds a linked item. The wholesaler's amounts are then written
 * over the calculated ones through Riscrivi. A failure before the save frees the new window, while
 * a refused save leaves it open.
 */
#include "documents/services/DocumentiGrossisti.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/TestiListe.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString();
}
// A value that is empty or not a number counts as 0, so a missing discount takes nothing off and a
// missing TOTRIGA reads as no total given.
double Numero(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toDouble();
}

// A date asked with the choice dialog; the one given when the question is not confirmed.
QDate ChiediData(TDM_RK& dm, const QString& domanda, const QDate& data) {
  QVariant risposta;
  if (dm.DoDialogs(static_cast<int>(TipoDialogs::Data), domanda, {}, {}, data, risposta, true) != 1)
    return data;
  // The answer may come back as a date, a date with time or text. Text that leggiData cannot read
  // falls back to the proposed date.
  if (risposta.typeId() == QMetaType::QDate && risposta.toDate().isValid()) return risposta.toDate();
  if (risposta.typeId() == QMetaType::QDateTime) return risposta.toDateTime().date();
  return leggiData(risposta.toString()).value_or(data);
}

// The row as the import leaves it: values the row's pricing would recompute are written with
// the row events off.
bool Riscrivi(MemTable& righe, const QList<QPair<const char*, QVariant>>& valori) {
  // The previous Tag is kept and put back on the single way out, failure included; otherwise the
  // rows edited later would also go without their events.
  const int tag = righe.Tag;
  righe.Tag = TDMDocumento_RK::TagMassivo;
  bool ok = righe.Edit();
  // The first refused value stops the writes after it and the Post as well, so a row is never
  // posted with only some of the values.
  for (const auto& [campo, valore] : valori) ok = ok && righe.SetValue(QLatin1String(campo), valore);
  ok = ok && righe.Post();
  // Leaves the row as it was last posted, and the table out of edit state.
  if (!ok && righe.State() != StatoDataSet::Consultazione) righe.Cancel();
  righe.Tag = tag;
  return ok;
}

}  // namespace

QString GetLicenzeImportaDoc(TDM_RK& dm) {
  if (!dm.ConnessioneDocGrossisti.isOpen()) return {};
  QSqlQuery q(dm.ConnessioneDocGrossisti);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("Select * from AUTORIZZAZIONI order by KEYGEST"))) return {};
  // Read into local lists first, so that a failure halfway leaves the data module's three lists as
  // they were.
  QStringList voci, icone, codifiche;
  while (q.next()) {
    voci << q.value("VOCEMENU").toString();
    icone << q.value("ICONA").toString();
    codifiche << q.value("CODIFICA").toString();
  }
  // next() returns false both at the end of the rows and on a read error; only lastError tells
  // them apart.
  if (q.lastError().isValid()) return {};
  for (QStringList* l : {&dm.ListaGrossisti, &dm.ListaIconeGrossisti, &dm.CodificaGrossistiImpoDoc})
    l->clear();
  // Joined and split again as the menu has always read them: duplicates kept, an empty last
  // piece dropped.
  DividiStringa(voci.join(';'), QStringLiteral(";"), dm.ListaGrossisti, true, false);
  DividiStringa(icone.join(';'), QStringLiteral(";"), dm.ListaIconeGrossisti, true, false);
  DividiStringa(codifiche.join(';'), QStringLiteral(";"), dm.CodificaGrossistiImpoDoc, true,
                false);
  return QStringLiteral("OK");
}

qint64 ArticoloDaCodiceListino(TDM_RK& dm, const QString& listino, const QString& codice,
                               const QString& codice2) {
  // The second code is looked up only when the first is blank or has no linked item.
  for (const QString& c : {codice.trimmed(), codice2.trimmed()}) {
    if (c.isEmpty()) continue;
    QSqlQuery q(dm.Connessione);
    q.setForwardOnly(true);
    // The join leaves out links whose item is no longer in ARTICOLI. With several links for one
    // code, the lowest ID wins.
    q.prepare(QStringLiteral(
        "select first 1 C.PROGRESSIVOART from CONNESSIONI C join ARTICOLI A on "
        "A.PROGRESSIVO = C.PROGRESSIVOART where C.LISTINO = ? and C.CODICELIS = ? order by C.ID"));
    q.addBindValue(listino);
    q.addBindValue(c);
    // A failed query must not look like "no item": with 0 the caller would write a free row for an
    // article that may well be linked.
    if (!q.exec())
      throw ErroreDati(QStringLiteral("Impossibile cercare l'articolo del codice \"") + c +
                       "\": " + TestoErrore(q.lastError()));
    if (q.next() && q.value(0).toLongLong() > 0) return q.value(0).toLongLong();
  }
  return 0;
}

DocumentiGrossisti::DocumentiGrossisti(TDM_RK& dm) : dm_(dm) {}

DocumentiGrossisti::~DocumentiGrossisti() = default;

// The orv:: is needed: inside the class the bare name finds this member and not the free function.
QString DocumentiGrossisti::GetLicenzeImportaDoc() { return orv::GetLicenzeImportaDoc(dm_); }

QString DocumentiGrossisti::SetDocumentoImportato(const QString& _grossista, const QDate& _data,
                                                  const QString& _chiave, qint64 _destinazione) {
  return orv::SetDocumentoImportato(dm_, _grossista, _data, _chiave, _destinazione);
}

QString DocumentiGrossisti::SelezionaDocumentiDaImportare(const QString& _codifica_grossista) {
  MemTable& lista = *dm_.TListaDocDM;
  MemTable& righe = *dm_.TDettDocDM;
  // Emptied before anything can return, so an earlier choice cannot be imported again after a
  // cancelled or unavailable window.
  for (MemTable* t : {&righe, &lista}) {
    t->Close();
    t->Open();
  }
  const FabbricaImportaDoc& fabbrica = dm_.fabbricaImportaDoc();
  if (!fabbrica) return {};
  std::unique_ptr<IFinestraImportaDoc> finestra = fabbrica(dm_);
  if (!finestra) return {};
  finestra->InitGrossista(_codifica_grossista);
  // The member keeps the window alive after this method returns. Asking for this coding again
  // replaces the window held before, which is destroyed.
  if (_codifica_grossista == QLatin1String("100")) {
    // The feed of received e-invoices works beside the program: the window stays open.
    nonModale_ = std::move(finestra);
    nonModale_->MostraNonModale();
    return {};
  }
  if (finestra->EseguiModale() != 6) return {};
  // Copied while the window still exists, since it is destroyed on return. The list then stands on
  // its first document, the one CreaDocumentoImportato would take.
  CopiaDataSet(lista, finestra->TListaDoc(), QString(), false);
  CopiaDataSet(righe, finestra->TDettDoc(), QString(), false);
  lista.First();
  return QStringLiteral("OK");
}

// Handles one document, the current row of TListaDocDM, and does not move to the next: the caller
// does that. The outcome is readable only through esito, as the returned string is empty on
// success and failure alike.
QString DocumentiGrossisti::CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                                   const QString& cliente, int /*id_grossista*/,
                                                   EsitoImportazione* esito) {
  EsitoImportazione e;
  // Copies the outcome as it stands at that moment, so e must be filled in before each call.
  const auto fine = [&] {
    if (esito) *esito = e;
    return QString();
  };
  auto* servizi = dynamic_cast<ServiziCicloDocumento*>(dm_.serviziDocumenti());
  if (!servizi) {
    e.errore = QStringLiteral("Servizi dei documenti non disponibili.");
    return fine();
  }
  ServiziCicloDocumento& finestre = *servizi;
  MemTable& lista = *dm_.TListaDocDM;
  if (!lista.Active() || lista.IsEmpty() || lista.Eof()) {
    e.errore = QStringLiteral("Nessun documento del grossista da importare.");
    return fine();
  }
  // The wholesaler's document as it is now: the rows follow the list's current row.
  const QString codifica = Testo(lista, "CODIFICA");
  const QString chiave = Testo(lista, "CODUNIVOCO");
  const QString listino = Testo(lista, "LISTINO");
  const QString numerazione = Testo(lista, "NUMERAZIONE");
  const QDate dataDoc = lista.Value("DATAEMISS").toDate().isValid()
                            ? lista.Value("DATAEMISS").toDate()
                            : QDate::currentDate();

  // 1. Dates.
  QDate emissione = dataDoc, seconda = dataDoc;
  // The first date goes to DATAEMISS and the second to DATACREAZ. Types starting with R ask for
  // issue and receipt, VER for registration and job date; the others ask once and use the answer
  // for both.
  if (tipo.startsWith('R')) {
    emissione = ChiediData(dm_, QStringLiteral("Imposta data emissione:"), dataDoc);
    seconda = ChiediData(dm_, QStringLiteral("Imposta data ricevimento:"), dataDoc);
  } else if (tipo == QLatin1String("VER")) {
    emissione = ChiediData(dm_, QStringLiteral("Imposta data registrazione:"), dataDoc);
    seconda = ChiediData(dm_, QStringLiteral("Imposta data intervento:"), dataDoc);
  } else {
    emissione = seconda = ChiediData(dm_, QStringLiteral("Imposta data emissione:"), dataDoc);
  }

  // 2-3. The new document's window, with the credit warning of a new document.
  const QString nome = finestre.NomeNuovoDocumento();
  bool trovata = false;
  IFinestraDocumento& finestra = finestre.AllocaFinestraDocumento(nome, 0, trovata);
  TDMDocumento_RK& doc = finestra.DBDoc();
  Interazione& io = doc.interazione();
  CicloDocumento ciclo(dm_);
  // The window is freed here, so the references taken from it (doc, testa, righe, io) must not be
  // used afterwards: callers return at once.
  const auto abbandona = [&](const QString& motivo) {
    // Nothing was written: the window goes with its rows.
    e.errore = motivo;
    e.documento = 0;
    finestre.LiberaFinestra(nome);
    return fine();
  };
  if (!ciclo.NuovoDocumento(doc, tipo, QString(), causale, cliente, QString(), QString(),
                            QString(), QString()))
    return abbandona(QStringLiteral("Tipo di documento non indicato."));
  MemTable& testa = *doc.TMemTesta();
  MemTable& righe = *doc.TMemDett();
  QString erroreFido;
  // Checked before the window is shown, so a document stopped here never appears on screen.
  finestre.SegnalaFuoriFido(finestra, &erroreFido);
  if (!erroreFido.isEmpty()) return abbandona(erroreFido);
  finestra.Mostra();

  // 4. The wholesaler's document in the head.
  finestra.ImportaDoc1 = codifica;
  finestra.ImportaDoc2 = chiave;
  testa.SetValue("DATAEMISS", emissione);
  testa.SetValue("DATACREAZ", seconda);
  testa.SetValue("CODICE", numerazione);
  testa.SetValue("NUMERAZIONE", numerazione);
  // Purchase or not is decided by the head's document family, not by the tipo received. In a
  // purchase the wholesaler's amounts are also the row's costs.
  const QString famiglia = Testo(testa, "TIPODOC_FLAG").trimmed();
  const bool acquisto = famiglia == QLatin1String("ACQ") || famiglia == QLatin1String("RAC");

  // 5-6. The rows.
  MemTable& voci = *dm_.TDettDocDM;
  RichiestaAvanzamento richiesta;
  richiesta.titolo = QStringLiteral("Importazione voci...");
  richiesta.massimo = qMax(0, voci.RecordCount() - 1);
  const std::unique_ptr<Avanzamento> barra = io.ApriAvanzamento(richiesta);
  int passo = 0;
  try {
    for (bool c = voci.First(); c && !voci.Eof(); c = voci.Next()) {
      const double qta = Numero(voci, "QTA");
      const double importo = Numero(voci, "IMPORTO");
      const double sc1 = Numero(voci, "SC1"), sc2 = Numero(voci, "SC2"), sc3 = Numero(voci, "SC3");
      const double totriga = Numero(voci, "TOTRIGA");
      // One percentage equal to the discounts applied one after the other: 10 and 5 make 14.5, not
      // 15, so a price of 100 becomes 85.5.
      const double composto = ScontoComposto(sc1, sc2, sc3, 0, 0, 0);
      const QString codice = Testo(voci, "CODICE");
      const qint64 articolo =
          ArticoloDaCodiceListino(dm_, listino, codice, Testo(voci, "CODICE2"));
      if (articolo < 1) {
        // A free row at the wholesaler's net price: the three discounts in cascade, the third
        // kept on the row, the wholesaler's row total when it gives one. It takes the next
        // number, so that the rows keep the wholesaler's order.
        QString descrizione = Testo(voci, "DESCRIZIONE");
        // Only rows that carry a code count as not found; a purely descriptive row has nothing to
        // look up.
        if (!codice.trimmed().isEmpty()) {
          descrizione = '(' + codice.trimmed() + ") " + descrizione;
          ++finestra.conta_not_found;
        }
        const double netto = importo * (100 - composto) / 100;
        doc.InserisciRigaManuale(testa, righe,
                                 QVariantList{0, "G", descrizione, qta, Testo(voci, "UM"),
                                              importo, sc1, sc2, netto, QString(), 0, 0, 0, 0,
                                              QString(), QString(), QString(), QString(), "N"},
                                 false);
        // SCONTO3 is not among the values passed above, so it is set on the row while it is still
        // open, before the Post.
        righe.SetValue("SCONTO3", sc3);
        if (!righe.Post())
          throw ErroreDati(doc.UltimoErrore().isEmpty() ? righe.UltimoErrore() : doc.UltimoErrore());
        // A zero total means the wholesaler gave none, and the row keeps the total it already has.
        // Otherwise the commission follows the new total: PROVV 5 on 171 gives 8.55.
        if (totriga != 0) {
          double provvigione = Numero(righe, "PROVV") * totriga / 100;
          RoundMio(provvigione, 2, QStringLiteral("V"));
          QList<QPair<const char*, QVariant>> valori{{"TOTPARZ", totriga},
                                                     {"IMPORTOPROVV", provvigione}};
          if (acquisto) valori << QPair<const char*, QVariant>{"TOTCOSTO", totriga};
          if (!Riscrivi(righe, valori)) throw ErroreDati(righe.UltimoErrore());
        }
      } else {
        // The call's outcome is read from the table: an inserted article leaves the row open for
        // editing, and any other state means it was not added.
        dm_.InseArticoloPerCodice(articolo, testa, righe, qta, false, true, false, false);
        if (!righe.Active() || (righe.State() != StatoDataSet::Inserimento &&
                                righe.State() != StatoDataSet::Modifica))
          throw ErroreDati(QStringLiteral("Articolo ") + QString::number(articolo) +
                           QStringLiteral(" non inserito nel documento."));
        // IMPORTO may be the price of MOLT units: 250 with MOLT 100 is 2.5 each, and discounts of
        // 10 and 5 bring the net to 2.1375. A missing, zero or negative MOLT leaves the amount as
        // the unit price.
        const double molt = Numero(voci, "MOLT");
        const double prezzo = molt > 0 ? importo / molt : importo;
        const double netto = prezzo * (100 - composto) / 100;
        const double totparz =
            totriga != 0 ? totriga : CalcolaImporto(qta, netto, 5, QStringLiteral("V"));
        // Without a unit from the wholesaler, the row keeps the one it got when the article was
        // inserted.
        if (!Testo(voci, "UM").isEmpty()) righe.SetValue("UM", Testo(voci, "UM"));
        righe.SetValue("PREZZO", prezzo);
        righe.SetValue("SCONTO1", sc1);
        righe.SetValue("SCONTO2", sc2);
        righe.SetValue("SCONTO3", sc3);
        righe.SetValue("PRZFISSO", "S");
        if (!righe.Post())
          throw ErroreDati(doc.UltimoErrore().isEmpty() ? righe.UltimoErrore() : doc.UltimoErrore());
        // The wholesaler's net and total stand as they are, not as the row's pricing rounds them.
        double provvigione = Numero(righe, "PROVV") * totparz / 100;
        RoundMio(provvigione, 2, QStringLiteral("V"));
        // Written after the Post because Riscrivi opens the row again by itself. The commission is
        // worked out on this same total, so the two agree.
        QList<QPair<const char*, QVariant>> valori{
            {"PREZZONETTO", netto}, {"TOTPARZ", totparz}, {"IMPORTOPROVV", provvigione}};
        if (acquisto)
          valori << QPair<const char*, QVariant>{"COSTONETTOUNIT", netto}
                 << QPair<const char*, QVariant>{"TOTCOSTO", totparz};
        if (!Riscrivi(righe, valori)) throw ErroreDati(righe.UltimoErrore());
      }
      if (barra) barra->ImpostaPosizione(++passo);
    }
  } catch (const ErroreDati& x) {
    // Reached from a failed item lookup as well as from a refused row. The open row is cancelled
    // before its window is freed.
    if (barra) barra->Chiudi();
    if (righe.State() == StatoDataSet::Inserimento || righe.State() == StatoDataSet::Modifica)
      righe.Cancel();
    return abbandona(QStringLiteral("Importazione del documento \"") + numerazione +
                     QStringLiteral("\" non riuscita: ") + x.testo());
  }
  if (barra) barra->Chiudi();
  // Set only once all the rows are in, so an outcome without a window name means that no window
  // was left open.
  e.non_trovate = finestra.conta_not_found;
  e.finestra = nome;

  // 7. The window's own save, which records the import.
  if (!finestra.Salva()) {
    // The window told why.
    e.errore = QStringLiteral("Il documento \"") + numerazione +
               QStringLiteral("\" del grossista non è stato salvato.");
    // The window stays open with its rows, so the work is not lost: the outcome has its name and
    // the error, with documento still 0.
    return fine();
  }
  e.documento = finestra.Progressivo();
  return fine();
}

}  // namespace orv
