// The document card's head editors with behaviour and the buttons of its bottom bar.
#include <QDate>
#include <QtCore/qnamespace.h>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/lifecycle/SoggettoInTesta.h"
#include "documents/services/ServiziRighe.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Trims the field's text, so that a null code and a blank one are treated alike by the emptiness
// tests below.
QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}

// Any answer other than 101 counts as yes. Callers that compare Messaggio with 100 themselves are
// stricter: there, any other answer means no.
bool Si(Interazione& i, const QString& domanda) {
  return i.Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) != 101;
}

}  // namespace

// Fills the transport VAT code only while the head is being edited and the code is empty, so a
// code already chosen is never replaced. The forced rate of the document wins over the default of
// the ALIVA table.
void SchedaDocumento::TrasportoInModifica() {
  MemTable& testa = *doc_.TMemTesta();
  if (!TestaInModifica() || !Testo(testa, "CODIVATRASP").isEmpty()) return;
  const QString forzata = Testo(testa, "FORZAIVA");
  testa.SetValue("CODIVATRASP", !forzata.isEmpty()
                                    ? forzata
                                    : dm_.CodicePredefTabella(QStringLiteral("ALIVA"),
                                                              QStringLiteral("CODICE")));
}

// Offers to copy the forced rate to the rows. Nothing is asked while the head's Tag is non-zero,
// when there are no rows, or when the rate was emptied, so clearing it never wipes the rows'
// codes.
bool SchedaDocumento::IvaForzataCambiata() {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  const QString forzata = Testo(testa, "FORZAIVA");
  if (testa.Tag != 0 || !TestaInModifica() || !righe.Active() || righe.RecordCount() == 0 ||
      forzata.isEmpty())
    return false;
  if (!Si(interazione(),
          QStringLiteral("Impostare la nuova aliquota su tutte le righe del documento?")))
    return false;
  // Controls are detached during the mass update, so the grid does not follow each changed row;
  // EnableControls must be reached whatever the outcome, hence the result is kept and returned at
  // the end.
  righe.DisableControls();
  const bool ok = EseguiSQLSuDataSet(righe, QStringLiteral("Update DATASET set CODIVAART=:P0"),
                                     QVariantList{forzata}, QVariantList{TipoParametro::Testo},
                                     false);
  righe.EnableControls();
  // Transport takes the same rate as the rows, but only after the user agreed; the return value
  // speaks of the rows alone.
  if (Testo(testa, "CODIVATRASP") != forzata) testa.SetValue("CODIVATRASP", forzata);
  vista_->Aggiorna();
  return ok;
}

// Ties each combo's tag to the head field it writes and to its lookup. The tag is also the number
// given to TabellaCodici and InitTabelle, so changing one here changes which table is opened and
// reloaded. Tags must stay unique, because TastoCombo keeps the last match.
const QList<ComboTesta>& CombiTesta() {
  static const QList<ComboTesta> combi = {
      {2, "cxDBLookupComboBox5", "FORZA ALIQUOTA IVA", "FORZAIVA", "TLookIVA", "DESCALIQUOTA"},
      {3, "cxDBLookupComboBox2", "CONSEGNA", "CONS", "TLookConsegna", "DESCCONS"},
      {4, "cxDBLookupComboBox3", "RESA", "RESA", "TLookResa", "DESCRESA"},
      {6, "cxDBLookupComboBox4", "IMBALLO", "IMBA", "TLookImba", "DESCIMB"},
      {5, "cxDBLookupComboBox8", "TRASPORTO A CURA", "TRASP", "TLookModTrasp", "DESCMTRASP"},
      {8, "cxDBLookupComboBox9", "ASPETTO DEI BENI", "ASPBENI", "TLookAspEst", "DESCASP"},
      {7, "cxDBLookupComboBox15", "PAGAMENTO", "PAG", "TLookPag", "DESCR"},
      {0, "cxDBLookupComboBox16", "BANCA D'ACCREDITO", "BANCA_INTERNA", "TLookBancheInt", "BANCA"},
  };
  return combi;
}

// F9 opens the code table and takes the picked code into the head; F2 only reloads the lookup. The
// result is true only when a code was written, so F2 returns false even though the combo was
// refreshed.
bool SchedaDocumento::TastoCombo(int tag, int tasto) {
  const ComboTesta* combo = nullptr;
  for (const ComboTesta& c : CombiTesta())
    if (c.tag == tag) combo = &c;
  if (!combo || (tasto != Qt::Key_F9 && tasto != Qt::Key_F2)) return false;
  MemTable& testa = *doc_.TMemTesta();
  bool scritto = false;
  if (tasto == Qt::Key_F9 && vista_->TabellaCodici(tag) == 1) {
    const QString campo = QLatin1String(combo->campo);
    // Copied at once, since RisultatoModale is shared by the dialogs and could be overwritten
    // before the code is stored.
    const QVariant codice = dm_.RisultatoModale;
    if (TestaInModifica()) {
      testa.SetValue(campo, codice);
      scritto = true;
    } else if (autoEdit_ && testa.Edit()) {
      testa.SetValue(campo, codice);
      scritto = testa.Post();
    } else {
      Bloccata();
    }
  }
  // A code added in the table shows in the combo.
  doc_.InitTabelle(tag);
  vista_->Aggiorna();
  return scritto;
}

// Stores null in FORZAIVA and leaves the codes already on the rows and on transport as they are.
void SchedaDocumento::AnnullaIvaForzata() {
  if (!Aperta()) return;
  InModificaTesta();
  doc_.TMemTesta()->SetValue("FORZAIVA", QVariant());
  vista_->Aggiorna();
}

// Brings the defaults of the chosen reason into the head: stock movement, follow-up and counter
// account. It overwrites what was there, so it acts only during an edit.
void SchedaDocumento::CausaleUscita() {
  MemTable& testa = *doc_.TMemTesta();
  if (!TestaInModifica()) return;
  // A document type whose movement is "nessuno" keeps its MOVMAG, whatever the reason proposes.
  if (Testo(testa, "_MOVMAG_TIPODOC") != QLatin1String("nessuno"))
    testa.SetValue("MOVMAG", testa.Value("LookMovMagCausale"));
  testa.SetValue("SEGUEF", testa.Value("LookSegueFCausale"));
  // The customer's own account comes first and the reason's account is the fallback. The table may
  // be missing, closed or empty, and each case leads to the fallback.
  MemTable* cliente = doc_.Tabella(QStringLiteral("TMemContropartitaCliente"));
  const QString contoCliente =
      cliente && cliente->Active() && cliente->RecordCount() > 0 ? Testo(*cliente, "CODICECONTO")
                                                                 : QString();
  testa.SetValue("CONTROPARTITA",
                 !contoCliente.isEmpty() ? QVariant(contoCliente)
                                         : testa.Value("LookContropartitaCausale"));
  vista_->Aggiorna();
}

// Applies the movement picked in the head to all the rows after a confirmation. voce indexes
// kMovimenti, so 0 is "carico", 1 "scarico" and 2 "nessuno"; anything outside that range is
// refused before the array is read.
bool SchedaDocumento::MovimentoTestaCliccato(int voce) {
  static const char* kMovimenti[] = {"carico", "scarico", "nessuno"};
  MemTable& righe = *doc_.TMemDett();
  if (voce < 0 || voce > 2 || !Aperta() || !righe.Active()) return false;
  // The list goes in holding the column's name and comes back holding its value, so with five
  // numbered rows conta.value(0) is 5. A count of zero ends here without asking anything.
  QVariantList conta{QStringLiteral("TOTRIGHE")};
  righe.DisableControls();
  const bool contate = EseguiSQLSuDataSet(
      righe, QStringLiteral("select count(nriga) as TOTRIGHE from DATASET"), QVariantList{},
      QVariantList{}, conta, false);
  righe.EnableControls();
  if (!contate || conta.value(0).toInt() == 0) return false;
  if (!Si(interazione(), QStringLiteral("Applicare il flag di movimento magazzino a tutte le "
                                        "righe del documento?")))
    return false;
  // The Tag marks a mass operation only around the two selection calls. It is back at 0 while the
  // field is set, and the last reset is reached even if that step fails, because its result is
  // only returned at the end.
  righe.Tag = TDMDocumento_RK::TagMassivo;
  ServiziRighe::SelezionaRighe(righe, QStringLiteral("Dett"), 1, nullptr, {}, {});
  righe.Tag = 0;
  const bool ok = ServiziRighe(dm_).ImpostaCampoSuRigheDocumento(
      righe, QStringLiteral("MOVMAG"), QLatin1String(kMovimenti[voce]));
  righe.Tag = TDMDocumento_RK::TagMassivo;
  ServiziRighe::SelezionaRighe(righe, QStringLiteral("Dett"), 2, nullptr, {}, {});
  righe.Tag = 0;
  SetPannelloConta();
  vista_->Aggiorna();
  return ok;
}

// Button 0 picks a discount sheet, button 1 removes it, and both need a head in edit or one that
// may be put in edit automatically. The price list library is told of each change, so that it
// works with the sheet the head shows.
bool SchedaDocumento::SchedaScontoPulsante(int bottone) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& righe = *doc_.TMemDett();
  if (!TestaInModifica()) {
    if (!autoEdit_ || !testa.Edit()) return false;
  }
  if (bottone == 0) {
    const QString scheda = ServiziRighe(dm_).ScegliSchedaSconto();
    // A cancelled choice leaves both RIFSCHEDASCONTO and the sheet set in the price list library
    // unchanged.
    if (scheda.isEmpty()) return false;
    testa.SetValue("RIFSCHEDASCONTO", scheda);
    dm_.Lancia_DLL_Listini(QString(), QStringLiteral("SETSCHEDASCONTO"), QVariantList{scheda},
                           dm_._Handle_Listini);
  } else if (bottone == 1) {
    testa.SetValue("RIFSCHEDASCONTO", QString());
    // With no sheet on the head the library is set to "DEFAULT" instead of an empty name.
    dm_.Lancia_DLL_Listini(QString(), QStringLiteral("SETSCHEDASCONTO"),
                           QVariantList{QStringLiteral("DEFAULT")}, dm_._Handle_Listini);
    // Removing the sheet from the head does not by itself touch the rows; their references are
    // cleared only if the user agrees, and declining still counts as a successful removal.
    if (Si(interazione(), QStringLiteral("Si desidera rimuovere la scheda sconto impostata su "
                                         "tutte le righe del documento?")) &&
        righe.Active()) {
      righe.DisableControls();
      for (const char* sql : {"Update DATASET set RIFSCHEDASCONTO=''",
                              "Update DATASET set _RIFSK=''",
                              "Update DATASET set RIFSCHEDASCONTO2=0"})
        EseguiSQLSuDataSet(righe, QString::fromLatin1(sql), QVariantList{}, QVariantList{}, false);
      righe.EnableControls();
    }
  } else {
    return false;
  }
  vista_->Aggiorna();
  return true;
}

// Picks the holder, or the goods' recipient when tag is 2, and copies the choice into the head. On
// a closed card nothing can be picked, so the user is offered the subject's own record instead and
// the result is false.
bool SchedaDocumento::SoggettoPulsante(int tag) {
  MemTable& testa = *doc_.TMemTesta();
  if (!Aperta()) {
    const qint64 id = testa.Value(tag == 2 ? "FILIDESTMERCE" : "FILIDESTDOC").toLongLong();
    if (id <= 0) {
      Bloccata();
    } else if (interazione().Messaggio(
                   QStringLiteral("Scheda bloccata.\rSi desidera comunque aprire la scheda "
                                  "anagrafica del cliente/fornitore?"),
                   TMDomanda, QStringLiteral("Sì;No")) == 100) {
      dm_.ApriSchedaCliente(id);
    }
    return false;
  }
  const QString tipo = Testo(testa, "TIPODOC");
  // Decides which kind of subject is offered. For an "ODT" the holder is a supplier, so quali has
  // true at index 1; with tag 2 the same document offers customers, with true at index 0.
  bool fornitori = Acquisto() || tipo == QLatin1String("OAF") || tipo == QLatin1String("ODT");
  // The goods of a triangulated order go to a customer.
  if (tag == 2 && tipo == QLatin1String("ODT")) fornitori = false;
  QVariantList quali(6, false);
  quali[fornitori ? 1 : 0] = true;
  if (dm_.SelezionaSoggetto(quali) != 6) return false;
  FromXMLSoggettiToDocumento(doc_, tag == 2 ? 2 : 1, dm_.RisultatoModale);
  vista_->Aggiorna();
  return true;
}

// Button 0 picks a job among those of the holder and recipient, button 1 among all holders because
// both filters are 0, button 2 removes it. Only button 0 may also rewrite the recipient's data.
bool SchedaDocumento::CommessaPulsante(int bottone) {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& cache = *doc_.Tabella(QStringLiteral("TMemCommesse"));
  if (!Aperta()) {
    Bloccata(QStringLiteral("Documento bloccato."));
    return false;
  }
  bool fatto = false;
  if (bottone == 2) {
    InModificaTesta();
    testa.SetValue("COMMESSA", QVariant());
    // The job cache is closed and reopened together with clearing COMMESSA, so both change in the
    // same step.
    cache.Close();
    cache.Open();
    fatto = true;
  } else if (bottone == 0 || bottone == 1) {
    const int committente = bottone == 0 ? testa.Value("FILIDESTDOC").toInt() : 0;
    const int destinatario = bottone == 0 ? testa.Value("FILIDESTMERCE").toInt() : 0;
    if (vista_->SelezionaCommessa(committente, destinatario) == 6) {
      InModificaTesta();
      const QString xml = dm_.RisultatoModale.toString();
      const auto campo = [&](const char* nome) {
        return GetValoreCampoSingoloFromXML(QStringLiteral("CANTIERE"), QLatin1String(nome), 0,
                                            xml);
      };
      // This one code is the cache key in Codice1 and the value stored in COMMESSA; the two must
      // stay the same for the cached row to match the head.
      const QString codice2 = campo("CODICECOMPLETO2");
      // One cache row per job, however often it is picked.
      if (!cache.Active()) cache.Open();
      if (!cache.Locate("Codice1", codice2) && cache.Append()) {
        cache.SetValue("Codice1", codice2);
        cache.SetValue("Codice2", campo("CODICECOMPLETO"));
        cache.Post();
      }
      // The head is compared with the job field by field and rewritten only if something differs.
      // Field names are the same in the head and in the XML, so one array drives both the
      // comparison and the copy; a name added to it must exist on both sides.
      if (bottone == 0) {
        static const char* kIndirizzo[] = {"RAGSOC2", "INDIRIZZO2", "CAP2",  "CITTA2",
                                           "PROV2",   "NAZIONE2",   "PIVA2", "CFISC2"};
        // Both sides are trimmed, so trailing blanks alone do not cause a rewrite.
        bool uguale = Testo(testa, "FILIDESTDOC") == campo("CLIENTEFINALE").trimmed();
        for (const char* c : kIndirizzo)
          uguale = uguale && Testo(testa, c) == campo(c).trimmed();
        if (!uguale) {
          testa.SetValue("FILIDESTDOC", campo("CLIENTEFINALE"));
          for (const char* c : kIndirizzo) testa.SetValue(QLatin1String(c), campo(c));
        }
      }
      testa.SetValue("COMMESSA", codice2);
      fatto = true;
    }
  }
  // Picked or not, the conditions of the holder and job are read again.
  dm_.CaricaCondizioniParticolari(doc_);
  vista_->Aggiorna();
  return fatto;
}

// Shared by the head and the row window, which pass their own table and field. Button 2 only reads
// and therefore ignores aperta; buttons 0 and 1 write the field, entering edit if needed, and
// leave the post to the caller.
bool PulsanteConto(TDM_RK& dm, Interazione& ui, DataSet& tabella, const QString& campo,
                   int bottone, bool aperta) {
  if (!tabella.Active() || tabella.FindField(campo) < 0) return false;
  const QString codice = tabella.Value(campo).toString().trimmed();
  if (bottone == 2) {
    if (codice.isEmpty()) return false;
    const QString descrizione = dm.GetMastrino(codice, QStringLiteral("DESCR"));
    // An unknown code is reported to the user and still returns true, because the button did its
    // job; only an empty code returns false.
    if (descrizione.isEmpty())
      ui.Messaggio(QStringLiteral("Codice conto NON valido."), TMAvviso, QStringLiteral("Ok"));
    else
      ui.Messaggio(codice + "\r" + descrizione, TMInformazione, QStringLiteral("Ok"));
    return true;
  }
  if (!aperta || (bottone != 0 && bottone != 1)) return false;
  // Stays null for button 1, which is how the account gets emptied.
  QVariant valore;
  if (bottone == 0) {
    const QString scelto = dm.Lancia_DLL_Ludrafin(QString(), QStringLiteral("LanciaPDC"),
                                                  QVariantList{QString()}, nullptr)
                               .toString()
                               .trimmed();
    // A failing bridge answers with a negative code, no account.
    bool numero = false;
    // toInt runs first and sets numero, which is then tested. "-1" is refused; "A10" is not a
    // number, gives 0 and is accepted as an account code, as is a positive number.
    if (scelto.isEmpty() || (scelto.toInt(&numero) < 0 && numero)) return false;
    valore = scelto;
  }
  const bool inModifica =
      tabella.State() == StatoDataSet::Modifica || tabella.State() == StatoDataSet::Inserimento;
  if (!inModifica && !tabella.Edit()) return false;
  tabella.SetValue(campo, valore);
  return true;
}

// Adds the redraw to the shared function, and skips it when nothing was done.
bool SchedaDocumento::ContoPulsante(const QString& campo, int bottone) {
  if (!PulsanteConto(dm_, interazione(), *doc_.TMemTesta(), campo, bottone, Aperta()))
    return false;
  vista_->Aggiorna();
  return true;
}

// Runs the handler of the taxable total directly, so the withholding is worked out again without
// the total having changed. The edit state is checked after InModificaTesta because the request to
// enter edit may not succeed.
bool SchedaDocumento::CalcolaRitenuta() {
  if (!Aperta()) return false;
  InModificaTesta();
  if (!TestaInModifica()) return false;
  doc_.TMemTestaTOTIMPONIBILEChange();
  vista_->Aggiorna();
  return true;
}

// Warns when a purchase document with the same type and number, and a matching or missing tax
// identity, was issued in the last 365 days. It is only a notice: the number stays as typed.
// Without a number, or with neither PIVA1 nor CFISC1, there is nothing to compare.
void SchedaDocumento::NumeroUscito() {
  MemTable& testa = *doc_.TMemTesta();
  if (!Acquisto() || !TestaInModifica() || AvvisoDoppione) return;
  const QString numero = Testo(testa, "CODICE");
  const QString piva = Testo(testa, "PIVA1");
  const QString cfisc = Testo(testa, "CFISC1");
  if (numero.isEmpty() || (piva.isEmpty() && cfisc.isEmpty())) return;
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select count(PROGRESSIVO) as QUANTI from DOCT where TIPODOC=:A and "
                          "((PIVA1=:B) or (PIVA1 is null)) and ((CFISC1=:C) or (CFISC1 is null)) "
                          "and NUMERAZIONE=:D and DATAEMISS>=:E"));
  q.SetParametro("A", testa.Value("TIPODOC").toString());
  q.SetParametro("B", piva);
  q.SetParametro("C", cfisc);
  q.SetParametro("D", numero);
  q.SetParametro("E", QDate::currentDate().addDays(-365));
  if (!q.Open() || q.Value("QUANTI").toInt() <= 0) return;
  // Set before the message opens, so leaving the editor again, even because of the dialog itself,
  // does not repeat the warning.
  AvvisoDoppione = true;
  interazione().Messaggio(QStringLiteral("Il documento sembra sia già stato inserito."), TMAvviso,
                          QStringLiteral("Ok"));
}

// A document with PROGRESSIVO 0 has no record to print, so every button is refused then, including
// tag 3, which only shows a hint.
bool SchedaDocumento::StampaClick(int tag) {
  if (doc_.TMemTesta()->Value("PROGRESSIVO").toLongLong() == 0) return false;
  if (tag == 0) {
    dm_.LanciaStampaDocumentoSingolo(doc_);
    return true;
  }
  if (tag == 3) {
    interazione().Messaggio(
        QStringLiteral("E' possibile trascinare qui un blocco XLS precedentemente esportato."),
        TMInformazione, QStringLiteral("Ok"));
    return true;
  }
  return false;
}

// Opens the orders window for this document. An invalid issue date is left blank in the title
// instead of being formatted.
void SchedaDocumento::OrdinativiClick() {
  MemTable& testa = *doc_.TMemTesta();
  const QDate data = testa.Value("DATAEMISS").toDate();
  dm_.OperazioneSuFinestra(
      43, QVariantList{QStringLiteral("0"), QStringLiteral("0"), testa.Value("PROGRESSIVO"),
                       QStringLiteral("EVA_DADOC"),
                       "Situaz. ordini relativi a: " + testa.Value("_DESCRTIPODOC").toString() +
                           " " + testa.Value("NUMERAZIONE").toString() + " del " +
                           (data.isValid() ? formatoData(data) : QString())});
}

// A reference with PROGRESSIVO 0 is deleted from the table at once. Any other is only marked, and
// the mark is a switch: CANCELLATO at "S" goes back to "N", any other value becomes "S", so a
// second click restores the reference.
bool SchedaDocumento::CancellaRiferimentoFPA() {
  MemTable& fpa = *doc_.TMemFPA();
  if (!fpa.Active() || fpa.RecordCount() == 0) return false;
  const qint64 id = fpa.Value("PROGRESSIVO").toLongLong();
  if (id == 0) return fpa.Delete();
  const QString valore = Testo(fpa, "CANCELLATO") == QLatin1String("S") ? QStringLiteral("N")
                                                                        : QStringLiteral("S");
  const bool ok = EseguiSQLSuDataSet(
      fpa, QStringLiteral("Update DATASET set CANCELLATO=:P0 where PROGRESSIVO=:P1"),
      QVariantList{valore, id}, QVariantList{TipoParametro::Testo, TipoParametro::Intero}, false);
  vista_->Aggiorna();
  return ok;
}

// Exactly zero is the neutral case; there is no tolerance, so a margin of 0.001 is already
// Positivo.
SchedaDocumento::ColoreMargine SchedaDocumento::ColoreDelMargine(double margine) {
  if (margine < 0) return ColoreMargine::Negativo;
  if (margine > 0) return ColoreMargine::Positivo;
  return ColoreMargine::Normale;
}

}  // namespace orv
