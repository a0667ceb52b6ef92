// The document card's drops and the rows' popup commands.
#include <QDate>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/Query.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/services/Ricalcolo.h"
#include "documents/services/ServiziRighe.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}

// A number of the drag text, as the sending window wrote it; nothing when it is none.
std::optional<double> NumeroXML(const QString& testo) {
  // The plain form with a decimal point is tried first, so "1.234" is a little over one and not a
  // thousand. "1,5" fails here and goes on to leggiNumero.
  bool ok = false;
  const double v = testo.trimmed().toDouble(&ok);
  if (ok) return v;
  return leggiNumero(testo.trimmed());
}

// A quantity of the drag text: 0 or not a number is one piece.
double Quantita(const QString& testo) {
  // "3" gives 3, while "", "0" and "abc" give 1. The result is never 0, so it can also serve as a
  // divisor.
  const double q = NumeroXML(testo).value_or(0);
  return q == 0 ? 1 : q;
}

qint64 Id(const QString& testo) {
  // Text that is not a whole number becomes 0, which the callers skip as no item or document.
  bool ok = false;
  const qint64 id = testo.trimmed().toLongLong(&ok);
  return ok ? id : 0;
}

// Returns the values of one field, one for each dragged record. The callers read several fields
// and pair them by index, using value(i) for the secondary ones so that a shorter list gives an
// empty text instead of failing.
QStringList Campi(TDM_RK& dm, const QString& tipo, const char* campo, const QString& testo) {
  QStringList valori;
  dm.GetValoreCampiFromXML(tipo, QString::fromLatin1(campo), valori, testo);
  return valori;
}

// Accepts an answer given as a list or as a plain value. Anything that is not a number reads as 0,
// the first choice, so the dialog's own result must be tested before this.
int Scelta(const QVariant& v) { return v.toList().value(0, v).toInt(); }

// The flag Tags of the popup: the column and the value they set on the selected rows.
struct FlagRighe {
  int tag;
  const char* campo;
  const char* valore;
};
// Both ComandoNoto and the last branch of VocePopupClick search this table, so a new flag needs
// only an entry here, with a Tag that no earlier branch takes.
constexpr FlagRighe kFlag[] = {
    {4, "STAMPALO", "S"},       {5, "STAMPALO", "N"},         {6, "CALCOLALO", "S"},
    {7, "CALCOLALO", "N"},      {9, "NASCONDIPREZZI", "N"},   {8, "NASCONDIPREZZI", "S"},
    {2, "PRZFISSO", "S"},       {3, "PRZFISSO", "N"},         {2000, "MOVMAG", "carico"},
    {2001, "MOVMAG", "scarico"}, {2002, "MOVMAG", "nessuno"},
};

// Recalculation Tags: price list and costs only.
std::optional<std::pair<int, bool>> Ricalcolo(int tag) {
  // The pair holds the price list and whether only costs are recalculated: 1003 gives list 3 with
  // prices, 1091 gives 11 with costs only. A Tag outside these values gives nothing, which also
  // serves as the test for a recalculation command.
  if (tag >= 1001 && tag <= 1009) return std::pair{tag - 1000, false};
  if (tag == 1000) return std::pair{0, false};
  if (tag == 1010) return std::pair{10, false};
  if (tag == 1090) return std::pair{0, true};
  if (tag == 1091) return std::pair{11, true};
  return std::nullopt;
}

}  // namespace

// VocePopupClick refuses a Tag that is not accepted here, so a new command must be added in both
// places.
bool SchedaDocumento::ComandoNoto(int tag) {
  for (const FlagRighe& f : kFlag)
    if (f.tag == tag) return true;
  return tag == 1 || tag == 10 || tag == 11 || (tag >= 100 && tag <= 102) ||
         (tag >= 201 && tag <= 203) || tag == 205 || tag == 206 || Ricalcolo(tag) ||
         (tag >= 3000 && tag <= 3003);
}

void SchedaDocumento::Bloccata(const QString& testo) const {
  interazione().Messaggio(testo, TMInformazione, QStringLiteral("Ok"));
}

void SchedaDocumento::InModificaTesta() {
  MemTable& testa = *doc_.TMemTesta();
  // A head already in edit, or a closed one, is left alone, so the commands can call this without
  // checking first.
  if (!TestaInModifica() && testa.Active()) testa.Edit();
}

// --- drops ------------------------------------------------------------------------------------

std::optional<int> SchedaDocumento::SceltaPrezzi() {
  const QString listino = Testo(*doc_.TMemTesta(), "LISTINO");
  QVariant r;
  if (dm_.DoDialogs(9, QStringLiteral("Scelta prezzi"),
                    QVariantList{QStringLiteral("Prezzi del doc. originale"),
                                 QStringLiteral("Listino del doc. corrente: ") + listino},
                    QVariant(), QVariantList{0}, r, true) != 1)
    return std::nullopt;
  // Three outcomes reach the caller: nothing when the dialog is cancelled, -1 for the prices of
  // the original document, or the number of the current price list.
  if (Scelta(r) == 0) return -1;
  bool ok = false;
  const int n = listino.toInt(&ok);
  // A LISTINO that is empty or not a number falls back to list 1.
  return ok ? n : 1;
}

// Takes a drop on the rows: reads the kind of data from the dragged text and passes it to the
// method for that kind. True means the drop was accepted, even if an error message stopped it part
// way.
bool SchedaDocumento::Trascina(const QString& testo) {
  if (!Aperta()) {
    Bloccata();
    return false;
  }
  // The rows grid's Tag is 0: a drop while a row is typed is ignored.
  if (RigheInModifica() || testo.trimmed().isEmpty()) return false;
  const QString tipo = GetProvenienzaFromXML(testo);
  static const QStringList kTipi = {"ARTICOLI_OV", "RIGHEDOCUMENTO", "DOCUMENTI", "ARTICOLI",
                                    "ARTICOLI_DA_PREVENTIVO", "DISTINTA_RK"};
  // Unknown kinds are turned away before any question is asked or the head is touched.
  if (!kTipi.contains(tipo)) return false;
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  try {
    if (tipo == QLatin1String("RIGHEDOCUMENTO") || tipo == QLatin1String("DOCUMENTI")) {
      const std::optional<int> listino = SceltaPrezzi();
      // Unlike the choice of references further down, cancelling the choice of prices gives up the
      // whole drop.
      if (!listino) return false;
      if (tipo == QLatin1String("DOCUMENTI")) {
        TrascinaDocumenti(testo, *listino);
      } else {
        // A cancelled reference choice means no reference rows; the drop goes on.
        QVariant r;
        const bool riferimenti =
            dm_.DoDialogs(9, QStringLiteral("Riferimento"),
                          QVariantList{QStringLiteral("Inserisci riferimenti al doc. originale"),
                                       QStringLiteral("Non inserire")},
                          QVariant(), QVariantList{0}, r, true) == 1 &&
            Scelta(r) == 0;
        doc_.ImportaRigheDocumentoFromXML(tipo, testa, righe, testo, *listino, riferimenti);
      }
    } else if (tipo == QLatin1String("ARTICOLI")) {
      TrascinaArticoliListino(testo);
    } else if (tipo == QLatin1String("ARTICOLI_DA_PREVENTIVO")) {
      TrascinaPreventivo(testo);
    } else if (tipo == QLatin1String("DISTINTA_RK")) {
      TrascinaDistinta(testo);
    } else {
      TrascinaArticoli(testo);
    }
  } catch (const ErroreDati& e) {
    // The rows put in so far stay.
    if (RigheInModifica()) righe.Cancel();
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  // Reached after a caught error too, because rows that did get in must still put the head in edit
  // and appear in the counts and the grid.
  InModificaTesta();
  SetPannelloConta();
  vista_->Aggiorna();
  return true;
}

// Imports whole documents by reading the rows of each one and turning them into the same text a
// drag of single rows would carry. Both kinds of drop thus go through
// ImportaRigheDocumentoFromXML; here the references are requested without asking.
void SchedaDocumento::TrascinaDocumenti(const QString& testo, int listino) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  const QString destinazione = Testo(testa, "TIPODOC");
  for (const QString& p : Campi(dm_, QStringLiteral("DOCUMENTI"), "PROGRESSIVO", testo)) {
    const qint64 id = Id(p);
    if (id <= 0) continue;
    QueryDataSet origine(dm_.Connessione);
    origine.SetSQL(QStringLiteral("Select * from DOCD where RIFTESTA=:P0 order by NRIGA"));
    origine.SetParametro("P0", id);
    QueryDataSet testaOrigine(dm_.Connessione);
    testaOrigine.SetSQL(QStringLiteral("Select * from DOCT where PROGRESSIVO=:P0"));
    testaOrigine.SetParametro("P0", id);
    // Both sets are opened before the import, so a failed read stops the drop before this document
    // adds a row. Documents imported earlier in the loop stay.
    if (!origine.Open()) throw ErroreDati(origine.UltimoErrore());
    if (!testaOrigine.Open()) throw ErroreDati(testaOrigine.UltimoErrore());
    const QString xml = dm_.FromTabellaToXML(origine, QStringLiteral("RIGHEDOCUMENTO"), 2);
    doc_.ImportaRigheDocumentoFromXML(QStringLiteral("RIGHEDOCUMENTO"), testa, righe, xml,
                                      listino, true);
    const QString sorgente = Testo(testaOrigine, "TIPODOC");
    // Decides whether the source is recorded as imported into this document. A DDT dropped on a
    // FAT is linked, an RDT dropped on a FAT is not.
    bool collega = ((destinazione == "FAT" || destinazione == "FAC") && sorgente == "DDT") ||
                   ((destinazione == "RFA" || destinazione == "RFC") && sorgente == "RDT") ||
                   (destinazione == "RDT" && sorgente == "DDT");
    // The configured pairs count only for destinations outside the five fixed ones. The two lists
    // run in parallel: entry i of the first is the source and entry i of the second its
    // destination.
    if (destinazione != "FAT" && destinazione != "FAC" && destinazione != "RFA" &&
        destinazione != "RFC" && destinazione != "RDT")
      for (int i = 0; i < dm_.AssociaDocumenti_1.size(); ++i)
        if (dm_.AssociaDocumenti_1.at(i) == sorgente &&
            dm_.AssociaDocumenti_2.value(i) == destinazione)
          collega = true;
    // A document without rows brings nothing in, so it is not recorded as a source.
    if (collega && origine.RecordCount() > 0) {
      origine.First();
      ImportaDa << origine.Value("RIFTESTA").toString();
    }
  }
}

void SchedaDocumento::TrascinaArticoliListino(const QString& testo) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  QString scheda = Testo(testa, "RIFSCHEDASCONTO");
  // The price list module is told which sheet to use before the items are created. A head without
  // one sends "DEFAULT", which below means that the rows carry no sheet.
  if (scheda.isEmpty()) scheda = QStringLiteral("DEFAULT");
  dm_.Lancia_DLL_Listini(QString(), QStringLiteral("SETSCHEDASCONTO"), QVariantList{scheda},
                         dm_._Handle_Listini);
  QStringList articoli;
  // Fills articoli with the ids of the items, which are then added to the document one by one.
  dm_.InserisciArticoliDaXML(testo, true, articoli, -1);
  const QString provenienza = GetValoreCampoSingoloFromXML(
      QStringLiteral("ARTICOLI"), QStringLiteral("LISTINO_PROVENIENZA"), 0, testo);
  const bool conScheda = scheda != QLatin1String("DEFAULT");
  for (const QString& a : articoli) {
    dm_.InseArticoloPerCodice(Id(a), testa, righe, 1, false, true, false, false);
    // The row is expected to come back still in edit so that it can be completed here. If it does
    // not, there is nothing to finish and the next item follows.
    if (!RigheInModifica()) continue;
    doc_.ProcessaArticoliFissi();
    // With a sheet on the head, the row records both that sheet and the list the items came from.
    // With "DEFAULT" both are written empty and the second sheet is reset as well.
    righe.SetValue("RIFLISTINO", conScheda ? QVariant(provenienza) : QVariant(QString()));
    righe.SetValue("RIFSCHEDASCONTO", conScheda ? QVariant(scheda) : QVariant(QString()));
    if (!conScheda) righe.SetValue("RIFSCHEDASCONTO2", 0);
    if (!righe.Post()) righe.Cancel();
  }
}

void SchedaDocumento::TrascinaPreventivo(const QString& testo) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  const QString tipo = QStringLiteral("ARTICOLI_DA_PREVENTIVO");
  const QStringList articoli = Campi(dm_, tipo, "ARTICOLO", testo);
  const QStringList quantita = Campi(dm_, tipo, "_QTASEL", testo);
  const QStringList valori = Campi(dm_, tipo, "TOTALEVALORE_OFF", testo);
  const QStringList offerte = Campi(dm_, tipo, "TOTALEQTA_OFF", testo);
  for (int i = 0; i < articoli.size(); ++i) {
    const qint64 articolo = Id(articoli.at(i));
    if (articolo <= 0) continue;
    // The unit price is the offered value over the offered quantity: 150 for 4 pieces gives 37.5.
    // A missing or zero quantity counts as 1, so the value itself becomes the price.
    double prezzo = NumeroXML(valori.value(i)).value_or(0) / Quantita(offerte.value(i));
    RoundMio(prezzo, 5, QStringLiteral("v"));
    dm_.InseArticoloPerCodice(articolo, testa, righe, Quantita(quantita.value(i)), false, true,
                              false, false);
    if (!RigheInModifica()) continue;
    // An offered price replaces the one the insertion gave. The three discounts go to 0, so gross
    // and net are the same figure. Without a usable price the row keeps its normal pricing and
    // goes through ProcessaArticoliFissi.
    if (prezzo > 0) {
      righe.SetValue("PREZZO", prezzo);
      for (const char* s : {"SCONTO1", "SCONTO2", "SCONTO3"}) righe.SetValue(QLatin1String(s), 0);
      righe.SetValue("PREZZONETTO", prezzo);
    } else {
      doc_.ProcessaArticoliFissi();
    }
    if (!righe.Post()) righe.Cancel();
  }
}

// Inserts a bill of materials as a parent row followed by its components. The parent must go
// first, because the components store its row number in RIGAPADRE.
void SchedaDocumento::TrascinaDistinta(const QString& testo) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  const QString tipo = QStringLiteral("DISTINTA_RK");
  const QStringList padri = Campi(dm_, tipo, "ART1", testo);
  const QStringList forza = Campi(dm_, tipo, "FORZAPREZZI", testo);
  const QStringList componenti = Campi(dm_, tipo, "ART2", testo);
  const QStringList quantita = Campi(dm_, tipo, "QTA", testo);
  // Stays 0 when the parent is missing or cannot be posted; the components then go in as ordinary
  // rows.
  int padre = 0;
  const qint64 articoloPadre = Id(padri.value(0));
  if (articoloPadre > 0) {
    dm_.InseArticoloPerCodice(articoloPadre, testa, righe, 1, false, true, false, false);
    if (RigheInModifica()) {
      // The flag works in reverse: FORZAPREZZI "N" fixes the price of the parent row. Only the
      // first value of the list is read.
      if (forza.value(0).trimmed() == QLatin1String("N")) righe.SetValue("PRZFISSO", "S");
      if (righe.Post())
        padre = righe.Value("NRIGA").toInt();
      else
        righe.Cancel();
    }
  }
  for (int i = 0; i < componenti.size(); ++i) {
    const qint64 articolo = Id(componenti.at(i));
    if (articolo <= 0) continue;
    dm_.InseArticoloPerCodice(articolo, testa, righe, Quantita(quantita.value(i)), false, true,
                              false, false);
    if (!RigheInModifica()) continue;
    righe.SetValue("RIGAPADRE", padre);
    if (!righe.Post()) righe.Cancel();
  }
}

void SchedaDocumento::TrascinaArticoli(const QString& testo) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  const QString tipo = QStringLiteral("ARTICOLI_OV");
  const QStringList articoli = Campi(dm_, tipo, "PROGRESSIVO", testo);
  const QStringList quantita = Campi(dm_, tipo, "_QTASEL", testo);
  const QStringList gruppi = Campi(dm_, tipo, "GRUPPOMERC", testo);
  // Customer conditions matter only on invoices: the type's description must contain "FATTUR" and
  // its code must not begin with R, which leaves out RFA and RFC.
  const bool fattura = testa.Value("_DESCRTIPODOC").toString().contains(QLatin1String("FATTUR")) &&
                       !Testo(testa, "TIPODOC").startsWith(QLatin1Char('R'));
  for (int i = 0; i < articoli.size(); ++i) {
    const qint64 articolo = Id(articoli.at(i));
    if (articolo <= 0) continue;
    dm_.InseArticoloPerCodice(articolo, testa, righe, Quantita(quantita.value(i)), false, true,
                              false, false);
    if (!RigheInModifica()) continue;
    doc_.ProcessaArticoliFissi();
    // An item whose goods group contains "SPESE" brings in the customer's conditions, when the
    // document is an invoice.
    if (fattura && gruppi.value(i).contains(QLatin1String("SPESE")))
      doc_.ProcessaCondizioniCliente();
    // The state is asked again because the row may no longer be in edit after the two calls above;
    // Post runs only when it still is.
    if (RigheInModifica() && !righe.Post()) righe.Cancel();
  }
  // The item list's selection is cleared ("Rimuovi selezioni").
  dm_.OperazioneSuFinestra(21, 1);
}

bool SchedaDocumento::TrascinaFile(const QStringList& file) {
  // Accepts one file at a time, and only when an import function has been set on the card.
  if (file.size() != 1 || !importaXLS_) return false;
  const QFileInfo f(file.first());
  // The suffix is compared in capitals, so "righe.xls" passes, while "righe.xlsx" and a folder do
  // not.
  if (QLatin1String(".") + f.suffix().toUpper() != QLatin1String(".XLS") || !f.isFile())
    return false;
  bool ok = false;
  try {
    ok = importaXLS_(doc_, f.absoluteFilePath());
  } catch (const ErroreDati&) {
    // A data error becomes a plain false without a message, and the counts and the grid are still
    // refreshed for whatever the import changed.
    ok = false;
  }
  SetPannelloConta();
  vista_->Aggiorna();
  return ok;
}

// Builds the text that a drag out of this grid carries, in the RIGHEDOCUMENTO form that Trascina
// accepts. It is empty while a row is being typed or when there is nothing to carry.
QString SchedaDocumento::TestoTrascinamento() {
  MemTable& righe = *doc_.TMemDett();
  if (RigheInModifica()) return {};
  const int nriga = righe.Value("NRIGA").toInt();
  if (SetPannelloConta(nriga) == 0) return {};
  const QString xml = dm_.FromTabellaToXML(righe, QStringLiteral("RIGHEDOCUMENTO"), 3);
  // Counting and converting may move the table, so the row that was current is found again by its
  // number.
  righe.Locate("NRIGA", nriga);
  return xml;
}

// --- popup commands ---------------------------------------------------------------------------

bool SchedaDocumento::Ricalcola(int tag) {
  // Precondition: the Tag must be one that Ricalcolo knows, since the result is read without a
  // test. VocePopupClick checks it before calling.
  const auto [listino, solocosti] = *Ricalcolo(tag);
  // A new head not yet posted counts as no document to the recalculation: it is posted in
  // memory first, and put back in edit after.
  MemTable& testa = *doc_.TMemTesta();
  if (testa.State() == StatoDataSet::Inserimento && !testa.Post()) return false;
  const EsitoRicalcolo e = RicalcoloDocumento(dm_).RicalcolaDocumento(doc_, listino, solocosti);
  // The message and the result are separate: an error text is shown whatever eseguito says, and
  // only eseguito decides whether the caller treats the rows as changed.
  if (!e.errore.isEmpty()) interazione().Messaggio(e.errore, TMErrore, QStringLiteral("Ok"));
  return e.eseguito;
}

// Sets one commission on the selected rows, in memory on an open card or directly in the database
// on a locked one. The second way asks for consent first, because there is no later save to
// refuse.
bool SchedaDocumento::Provvigione(bool suDocumentoBloccato) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  if (suDocumentoBloccato &&
      interazione().Messaggio(
          QStringLiteral("Scheda bloccata.\rL'operazione verrà effettuata direttamente sul "
                         "documento memorizzato senza richiedere ulteriore conferma.\rSi "
                         "deisdera procedere?"),
          TMDomanda, QStringLiteral("Sì;No")) != 100)
    return false;
  QVariant r;
  // The proposed figure is the head's PROVVBASE on an open card and 0 on a locked one.
  const QVariant predefinito = suDocumentoBloccato ? 0.0 : testa.Value("PROVVBASE").toDouble();
  if (dm_.DoDialogs(6, QStringLiteral("Assegnazione provvigione"),
                    InputNumero(FormatoNumero::Decimale), QVariant(),
                    QVariantList{predefinito}, r, true) != 1)
    return false;
  bool ok = false;
  const double valore = r.toList().value(0, r).toDouble(&ok);
  if (!ok) return false;
  if (!suDocumentoBloccato) {
    righe.DisableControls();
    // Only the rows in memory change here; the stored document is left alone.
    ok = EseguiSQLSuDataSet(righe,
                            QStringLiteral("Update DATASET set PROVV=:P0 where SELEZIONATO='S'"),
                            QVariantList{valore}, QVariantList{TipoParametro::Reale}, false);
    righe.EnableControls();
    return ok;
  }
  QString e;
  if (!ServiziRighe(dm_).ImpostaCampoSuRigheDocumentoDefinitivo(righe, QStringLiteral("PROVV"), 3,
                                                                valore, &e)) {
    interazione().Messaggio(e, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  QSqlQuery q(dm_.Connessione);
  // Runs only once the rows have been written, with the document's own key.
  q.prepare(QStringLiteral("EXECUTE PROCEDURE SPALMAPROVVIGIONI(:P0)"));
  q.bindValue(QStringLiteral(":P0"), testa.Value("PROGRESSIVO").toLongLong());
  // A failure here is reported but does not stop the command: the stored rows have already
  // changed, so the card must be reloaded either way.
  if (!q.exec()) interazione().Messaggio(TestoErrore(q.lastError()), TMErrore, QStringLiteral("Ok"));
  Ricarica();
  return true;
}

// Runs a popup command by its Tag. The order of the tests matters: selection and Tag 206 come
// before the test on Aperta because they also serve a locked card, while the commands after it
// need an open one.
bool SchedaDocumento::VocePopupClick(int tag) {
  MemTable& righe = *doc_.TMemDett();
  if (tag >= 201 && tag <= 203) {
    righe.Tag = TDMDocumento_RK::TagMassivo;
    // Tags 201 to 203 become modes 1 to 3. The rows' Tag marks a mass operation while the
    // selection changes and is cleared straight after.
    ServiziRighe::SelezionaRighe(righe, QStringLiteral("Dett"), tag - 200, nullptr, {}, {});
    righe.Tag = 0;
    SetPannelloConta();
    vista_->Aggiorna();
    return true;
  }
  if (tag == 206) {
    // Only where the rows cannot be changed: the stored rows are written at once.
    if (autoEdit_ || SetPannelloConta() == 0) return false;
    const bool ok = Provvigione(true);
    vista_->Aggiorna();
    return ok;
  }
  if (!ComandoNoto(tag)) return false;
  if (!Aperta()) {
    Bloccata();
    return false;
  }
  // Branches that call a function without a result leave this true, so they count as done and put
  // the head in edit.
  bool fatto = true;
  ServiziRighe servizi(dm_);
  if (tag == 100) {
    // A new row puts the head in edit at once and returns here, skipping the shared closing steps.
    // The detail opens only if the row already has a number.
    if (!righe.Append()) return false;
    InModificaTesta();
    if (righe.Value("NRIGA").toInt() > 0) vista_->ApriDettaglio(righe.Value("NRIGA").toInt());
    vista_->Aggiorna();
    return true;
  }
  if (tag == 101) {
    const int nriga = righe.Value("NRIGA").toInt();
    if (nriga <= 0) return false;
    vista_->ApriDettaglio(nriga);
    return true;
  }
  if (tag == 102) {
    servizi.CancellaRigheDocumento(doc_);
  } else if (tag == 1) {
    QueryDataSet q(dm_.Connessione);
    // The null test is needed because in SQL a comparison with null is not true, so rates with no
    // flag would otherwise drop out.
    q.SetSQL(QStringLiteral("Select CODICE, DESCALIQUOTA from ALIVA where CANCELLATO is null or "
                            "CANCELLATO<>'S' order by CODICE"));
    if (!q.Open()) return false;
    QStringList codici;
    QVariantList voci;
    int predefinita = 0;
    for (bool r = q.First(); r; r = q.Next()) {
      // The size before the code is added is the index that code will have. If "022" is not in the
      // table, the first entry is proposed.
      if (Testo(q, "CODICE") == QLatin1String("022")) predefinita = codici.size();
      codici << Testo(q, "CODICE");
      voci << Testo(q, "CODICE") + " -  " + q.Value("DESCALIQUOTA").toString();
    }
    QVariant scelta;
    if (dm_.DoDialogs(9, QStringLiteral("Seleziona codice I.V.A."), voci, QVariant(),
                      QVariantList{predefinita}, scelta, true) != 1)
      return false;
    const int i = Scelta(scelta);
    // Codes and captions are filled together, so the chosen index is valid for both; anything
    // outside the list ends the command.
    if (i < 0 || i >= codici.size()) return false;
    fatto = servizi.ImpostaCampoSuRigheDocumento(righe, QStringLiteral("CODIVAART"), codici.at(i));
  } else if (tag == 11) {
    QVariant r;
    if (dm_.DoDialogs(5, QStringLiteral("Data: "), QVariant(), QVariant(),
                      QVariantList{QDate::currentDate()}, r, true) != 1)
      return false;
    const QDate d = r.toList().value(0, r).toDate();
    // An empty or unreadable date leaves the rows as they are. A valid one is passed on as text in
    // the form formatoData gives.
    if (!d.isValid()) return false;
    fatto = servizi.ImpostaCampoSuRigheDocumento(righe, QStringLiteral("DATACONSEGNA"),
                                                 formatoData(d));
  } else if (tag == 205) {
    fatto = Provvigione(false);
  } else if (tag == 10) {
    servizi.InserisciSubTotaleDocumento(doc_);
  } else if (tag >= 3000 && tag <= 3003) {
    // Tags 3000 to 3003 become the values 0 to 3.
    servizi.ImpostaScontoSuRighe(doc_, tag - 3000);
  } else if (Ricalcolo(tag)) {
    fatto = Ricalcola(tag);
  } else {
    // The remaining Tags are the plain flags: Tag 9, for instance, writes "N" in NASCONDIPREZZI.
    for (const FlagRighe& f : kFlag)
      if (f.tag == tag)
        fatto = servizi.ImpostaCampoSuRigheDocumento(righe, QLatin1String(f.campo),
                                                     QLatin1String(f.valore));
  }
  // Every change of the rows shows "Salva"; the delivery date and the commission do not.
  if (fatto && tag != 11 && tag != 205) InModificaTesta();
  // The counts and the grid are refreshed even when the command reports failure, since part of the
  // rows may have changed.
  SetPannelloConta();
  vista_->Aggiorna();
  return fatto;
}

}  // namespace orv
