/*
 * Manages the price-list connections of an item (CONNESSIONI) and its barcodes, which live in two
 * places: the CODICEEAN13 field of ARTICOLI and the rows of BARCODE. InitFrame reads the user's
 * permission and loads both lists for the item current in the shared articolo_ dataset. Connection
 * commands arrive in Comando as tags; those that insert or edit only open the record, and
 * PostaConnessione stores it. Barcode writes go straight to the tables, and ComandoBarcode then
 * reads its list again. A drop can feed both sides, adding a connection and any new barcodes.
 */
#include "masterdata/items/ConnessioniEBarcode.h"

#include <QDate>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/Comuni.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/ControlliFiscali.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"

namespace orv {

namespace {

// A menu entry: the captions from the top menu down to the command, separated by '|', and the tag
// that Comando switches on.
struct VoceMenu {
  const char* percorso;
  int tag;
};
const VoceMenu kMenu[] = {
    {"Tenta connessione automatica", TentaConnessione},
    {"Inserisci connessione manuale", InserisciManuale},
    {"Modifica connessione", ModificaConnessione},
    {"Cancella connessione", CancellaConnessione},
    {"Elimina info aggiuntive|sulla connessione corrente", EliminaInfoCorrente},
    {"Elimina info aggiuntive|su tutte le connessioni", EliminaInfoTutte},
    {"Ricalcola prezzi costi|in base alla connessione corrente", RicalcolaCorrente},
    {"Ricalcola prezzi costi|in base alla connessione con prezzo di listino più alto|qualunque "
     "listino",
     RicalcolaPiuAltoTutti},
    {"Ricalcola prezzi costi|in base alla connessione con prezzo di listino più alto|solo "
     "connessioni provenienti da",
     RicalcolaPiuAltoListino},
    {"Ricalcola prezzi costi|in base alla connessione con prezzo di listino più basso|qualunque "
     "listino",
     RicalcolaPiuBassoTutti},
    {"Ricalcola prezzi costi|in base alla connessione con prezzo di listino più basso|solo "
     "connessioni provenienti da",
     RicalcolaPiuBassoListino},
    {"Ricalcola prezzi costi|basati sulla media dei prezzi di listino delle "
     "connessioni|qualunque listino",
     RicalcolaMediaTutti},
    {"Ricalcola prezzi costi|basati sulla media dei prezzi di listino delle connessioni|solo "
     "connessioni provenienti da",
     RicalcolaMediaListino},
    {"Refresh", RefreshConnessioni},
    {"Carica costi", CaricaCosti},
    {"Visualizza articolo nel modulo \"Tarvessa\"", VisualizzaInTarvessa},
};

const char* const kMaiuscoli[] = {"LISTINO", "SIGLALIS", "CODICELIS",
                                  "PROPRIETARIO", "DESCRLIS", "MARCA"};

}  // namespace

// A full path wins at once; a last caption alone is accepted only when a single entry ends with
// it. "su tutte le connessioni" gives EliminaInfoTutte, while "qualunque listino" ends three paths
// and gives -1, so such commands must be asked for by their full path.
int TagComandoConnessioni(const QString& caption) {
  int trovato = -1;
  int quanti = 0;
  for (const VoceMenu& v : kMenu) {
    const QString percorso = QString::fromUtf8(v.percorso);
    if (percorso == caption) return v.tag;
    if (percorso.section(u'|', -1) == caption) {
      trovato = v.tag;
      ++quanti;
    }
  }
  return quanti == 1 ? trovato : -1;
}

ConnessioniEBarcode::ConnessioniEBarcode(TDM_RK& dm, DataSet& articolo, QObject* parent)
    : QObject(parent), dm_(dm), articolo_(articolo), conne_(dm.Connessione),
      barcode_(dm.Connessione) {
  conne_.Tabella = QStringLiteral("CONNESSIONI");
  conne_.Chiave = QStringLiteral("ID");
  // AccettatoreDragDrop looks for an existing connection by upper-cased LISTINO and CODICELIS, so
  // rows typed by hand have to be stored in the same case to be recognised.
  conne_.BeforePost = [](DataSet& d) {
    for (const char* c : kMaiuscoli)
      if (d.HasField(QLatin1String(c)))
        d.SetValue(QLatin1String(c), d.Value(QLatin1String(c)).toString().toUpper());
    return true;
  };
  // An in-memory table, open from the start, that CaricaCosti fills with one row per priced
  // connection; ID ties the row to CONNESSIONI. The cost is kept as formatted text, so it is not
  // meant for arithmetic.
  prezzi_.AggiungiCampo(QStringLiteral("ID"), TipoDato::Intero64);
  prezzi_.AggiungiCampo(QStringLiteral("DATALIS"), TipoDato::Testo, 15);
  prezzi_.AggiungiCampo(QStringLiteral("NETTISSIMOLIS"), TipoDato::Testo, 25);
  prezzi_.Open();
}

Interazione& ConnessioniEBarcode::interazione() const { return dm_.interazione(); }

qint64 ConnessioniEBarcode::IdArticolo() const {
  return articolo_.Value("PROGRESSIVO").toLongLong();
}

void ConnessioniEBarcode::InitFrame() {
  solaLettura_ = ArticoliSolaLettura(dm_);
  DoQuery();
  DoQueryBarcode();
}

// The reload does not put the cursor back on the earlier row; SelezionaConnessione finds a
// connection again by its ID.
void ConnessioniEBarcode::DoQuery() {
  conne_.Close();
  conne_.SetSQL(QStringLiteral(
      "Select * from CONNESSIONI where PROGRESSIVOART=:P order by LISTINO, MARCA, CODICELIS"));
  conne_.SetParametro(QStringLiteral("P"), IdArticolo());
  conne_.Carica();
}

void ConnessioniEBarcode::DoQueryBarcode() {
  barcode_.Close();
  // The item's own EAN comes out with PROGRESSIVO 0, and ComandoBarcode relies on that 0 to tell
  // it from a row of BARCODE. The outer filter drops a null or empty EAN, so an item without codes
  // gives an empty list. The cast gives Firebird a type for a parameter that stands in the select
  // list.
  barcode_.SetSQL(QStringLiteral(
      "Select * from (Select 0 as PROGRESSIVO, cast(:P0 as bigint) as ARTICOLO, CODICEEAN13 as "
      "CODICEABARRE from ARTICOLI where PROGRESSIVO=:P1 union Select PROGRESSIVO, ARTICOLO, "
      "CODICEABARRE from BARCODE where ARTICOLO=:P2) where ((CODICEABARRE is not null) and "
      "(CODICEABARRE<>''))"));
  barcode_.PulisciParametri();
  for (const char* p : {"P0", "P1", "P2"}) barcode_.SetParametro(QLatin1String(p), IdArticolo());
  barcode_.Open();
}

// Searches both places where a code can be held and gives the id of the first other item that has
// it. The current item is excluded, so its own codes do not count here; HaBarcode covers those. A
// result of 0 means no other owner was found, and also that the query did not open.
qint64 ConnessioniEBarcode::BarcodeAssegnato(const QString& x) {
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral(
      "Select * from (Select PROGRESSIVO, PROGRESSIVO as ARTICOLO, CODICEEAN13 as CODICEABARRE "
      "from ARTICOLI where CODICEEAN13=:A union Select PROGRESSIVO, ARTICOLO, CODICEABARRE from "
      "BARCODE where CODICEABARRE=:B) where ARTICOLO<>:C order by PROGRESSIVO"));
  q.SetParametro(QStringLiteral("A"), x);
  q.SetParametro(QStringLiteral("B"), x);
  q.SetParametro(QStringLiteral("C"), IdArticolo());
  return q.Open() && q.RecordCount() > 0 ? q.Value("ARTICOLO").toLongLong() : 0;
}

// Adds the matches in BARCODE to those in the item's own EAN field. A count that cannot be read
// answers true, so callers add nothing when in doubt.
bool ConnessioniEBarcode::HaBarcode(const QString& barcode) {
  QVariant c;
  return !PrimoValore(dm_.Connessione,
                      QStringLiteral("Select (Select count(*) from BARCODE where ARTICOLO=? and "
                                     "CODICEABARRE=?) + (Select count(*) from ARTICOLI where "
                                     "PROGRESSIVO=? and CODICEEAN13=?) from RDB$DATABASE"),
                      {IdArticolo(), barcode, IdArticolo(), barcode}, &c) ||
         c.toInt() > 0;
}

void ConnessioniEBarcode::AggiungiBarcode(const QString& barcode) {
  if (barcode.trimmed().isEmpty()) return;
  // Another item's barcode is never taken over, and one the item carries is not added again.
  if (BarcodeAssegnato(barcode) > 0 || HaBarcode(barcode)) return;
  QString errore;
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Insert into BARCODE (PROGRESSIVO, ARTICOLO, CODICEABARRE) "
                                        "values (0, ?, ?)"),
                         {IdArticolo(), barcode}, &errore))
    interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
}

bool ConnessioniEBarcode::AccettatoreDragDrop(const QString& testo) {
  if (solaLettura_ || IdArticolo() <= 0) return false;
  const QString radice = QStringLiteral("ARTICOLI");
  // Only a text whose origin is ARTICOLI is taken; any other drag is left alone before a value is
  // read from it.
  if (GetProvenienzaFromXML(testo) != radice) return false;
  const auto leggi = [&](const char* tag) { return LeggiValore(testo, radice, QLatin1String(tag), 0, QString()); };
  const QString listino = leggi("LISTINO_PROVENIENZA").toUpper();
  const QString sigla = leggi("SIGLA").toUpper();
  const QString codice = leggi("SIGLACODICE").toUpper();
  const QString descrizione = leggi("DESCRIZIONE").toUpper();
  QString produttore = leggi("PRODUTTORE").toUpper();
  // The brand written to MARCA falls back on the list's SIGLA when the text names no producer.
  if (produttore.isEmpty()) produttore = sigla;
  // A connection needs both a price list and a code; a text lacking either can still bring
  // barcodes below.
  if (!listino.isEmpty() && !codice.isEmpty()) {
    QVariant c;
    QString errore;
    if (!PrimoValore(dm_.Connessione,
                     QStringLiteral("Select count(*) from CONNESSIONI where PROGRESSIVOART=? and "
                                    "LISTINO=? and CODICELIS=?"),
                     {IdArticolo(), listino, codice}, &c, &errore)) {
      interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
      return false;
    }
    // An existing connection is left as it is, not updated from the dropped text. A failed insert
    // is reported and the barcodes are still tried, whereas a failed count above ends the drop.
    if (c.toInt() == 0 &&
        !EseguiControllato(dm_.Connessione,
                           QStringLiteral("Insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, "
                                          "SIGLALIS, CODICELIS, PROPRIETARIO, DESCRLIS, MARCA, "
                                          "MODELLO, ULTDATA) values (0, ?, ?, ?, ?, 'UTENTE', ?, ?, "
                                          "'', ?)"),
                           {IdArticolo(), listino, sigla, codice, descrizione, produttore,
                            QDate::currentDate().addDays(-1)},
                           &errore))
      interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    DoQuery();
  }
  // For this list the barcodes are also read from BARCODE_MEF on the separate price-list
  // connection, which is opened for this query and closed again. The code is passed as it stands
  // in the text, without the upper-casing used for CONNESSIONI.
  if (listino == QLatin1String("MEF")) {
    dm_.ConnettiListini();
    if (dm_.ConneListini.isOpen()) {
      QueryDataSet q(dm_.ConneListini);
      q.SetSQL(QStringLiteral("Select EAN from BARCODE_MEF where CODICE1=:A"));
      q.SetParametro(QStringLiteral("A"), leggi("SIGLACODICE"));
      if (q.Open())
        for (bool ok = q.First(); ok; ok = q.Next()) AggiungiBarcode(q.Value(0).toString());
      dm_.ConneListini.close();
    }
  }
  // These two are tried whatever the price list; AggiungiBarcode skips blanks, codes of other
  // items and codes already present, so overlaps with the rows above do no harm.
  AggiungiBarcode(leggi("EAN"));
  AggiungiBarcode(leggi("EANCONFEZIONE"));
  return true;
}

// Commands on a row need a positive ID: an empty list, or a record that has not been given one,
// disables them.
bool ConnessioniEBarcode::ComandiSuRigaAbilitati() const {
  return conne_.Active() && conne_.RecordCount() > 0 && conne_.Value("ID").toLongLong() > 0;
}

bool ConnessioniEBarcode::SelezionaConnessione(qint64 id) {
  return conne_.Active() && conne_.Locate(QStringLiteral("ID"), id);
}

// Completes what InserisciManuale or ModificaConnessione opened; with no edit or insert under way
// it returns false without a message.
bool ConnessioniEBarcode::PostaConnessione() {
  if (conne_.State() != StatoDataSet::Modifica && conne_.State() != StatoDataSet::Inserimento)
    return false;
  try {
    PostaEScrivi(conne_, dm_.Connessione);
  } catch (const ErroreDati& e) {
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

bool ConnessioniEBarcode::Comando(int tag) {
  if (solaLettura_) return false;
  // Taken before any command runs, because a reload or a walk through the list moves the cursor
  // away from the row the user chose.
  const qint64 id = conne_.Active() ? conne_.Value("ID").toLongLong() : 0;
  const QString listino = conne_.Active() ? conne_.Value("LISTINO").toString() : QString();
  QString errore;
  const auto esegui = [&](const QString& sql, const QVariantList& valori) {
    if (!EseguiControllato(dm_.Connessione, sql, valori, &errore)) {
      interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
      return false;
    }
    DoQuery();
    return true;
  };
  // The text ends with an open "where", so each use must append its own condition: ID for the
  // current connection, PROGRESSIVOART for the whole item.
  const QString azzeraInfo = QStringLiteral(
      "Update CONNESSIONI set MODELLO='', COLORE='', LARGH=0, ALT=0, PROF=0, PESO=0, "
      "CARATT1='', CARATT2='', CARATT3='', CARATT4='' where ");
  // An ErroreDati raised by a dataset or data-module call in any branch ends as a message and a
  // false result.
  try {
    switch (tag) {
      case TentaConnessione: {
        const qint64 progr = conne_.Active() ? conne_.Value("PROGRESSIVOART").toLongLong() : 0;
        if (progr <= 0) {
          interazione().Messaggio(QString::fromUtf8(MsgConnessionePartenza), TMAvviso,
                                  QStringLiteral("Ok"));
          return false;
        }
        // The current row's own list is processed first, then the active wholesalers. With LISTINO
        // X and GrossistiAttivi "Y;;Z" the calls are for X, Y and Z, the empty part being skipped;
        // each call also receives the starting point as "X|" plus the row's SIGLALIS.
        QStringList elenco{listino};
        elenco << dm_.GrossistiAttivi.split(u';', Qt::SkipEmptyParts);
        const QString partenza = listino + u'|' + conne_.Value("SIGLALIS").toString();
        for (const QString& l : elenco)
          dm_.ProcessaConnessioniArticolo(progr, l, 0, false, partenza);
        return true;
      }
      case InserisciManuale: {
        if (IdArticolo() <= 0 || !conne_.Active()) return false;
        const qint64 nuovo = GetNuovoID(QStringLiteral("SP_GEN_CONNESSIONI_ID"), dm_.Connessione);
        if (!conne_.Append()) return false;
        // The new record is only filled in here and stays open for the user; nothing reaches the
        // table until PostaConnessione. PROPRIETARIO gets the same mark as a connection made by a
        // drop.
        conne_.SetValue(QStringLiteral("ID"), nuovo);
        conne_.SetValue(QStringLiteral("PROGRESSIVOART"), IdArticolo());
        conne_.SetValue(QStringLiteral("PROPRIETARIO"), QStringLiteral("UTENTE"));
        return true;
      }
      case ModificaConnessione:
        return id > 0 && conne_.Edit();
      case CancellaConnessione:
        return ComandiSuRigaAbilitati() &&
               esegui(QStringLiteral("Delete from CONNESSIONI where ID=?"), {id});
      case EliminaInfoCorrente:
        return ComandiSuRigaAbilitati() && esegui(azzeraInfo + QStringLiteral("ID=?"), {id});
      case EliminaInfoTutte:
        // This clears the data on all the item's connections, yet it still requires a current row
        // like the command for a single one.
        return ComandiSuRigaAbilitati() &&
               esegui(azzeraInfo + QStringLiteral("PROGRESSIVOART=?"), {IdArticolo()});
      case RicalcolaCorrente:
      case RicalcolaPiuAltoTutti:
      case RicalcolaPiuAltoListino:
      case RicalcolaPiuBassoTutti:
      case RicalcolaPiuBassoListino:
      case RicalcolaMediaTutti:
      case RicalcolaMediaListino: {
        if (!ComandiSuRigaAbilitati()) return false;
        // The comparisons rely on the recalculation tags being numbered in menu order, so
        // inserting or moving one can change the choice made here. The values are 1 for the
        // highest list price, 2 for the lowest and 3 for the average; RicalcolaCorrente also falls
        // under 1 but is told apart by the connection ID passed below.
        const int scelta = tag <= RicalcolaPiuAltoListino ? 1 : tag <= RicalcolaPiuBassoListino ? 2 : 3;
        const bool soloListino = tag == RicalcolaPiuAltoListino || tag == RicalcolaPiuBassoListino ||
                                 tag == RicalcolaMediaListino;
        // The connection ID is passed only for the current-row command and is 0 for the others;
        // the price list is passed only for the "solo connessioni provenienti da" variants. Just a
        // result of 1 counts as done.
        return dm_.AggiornaPrezzoArticoloDaConnessioni(
                   articolo_, &conne_, tag == RicalcolaCorrente ? id : 0,
                   soloListino ? listino : QString(), scelta, 3) == 1;
      }
      case RefreshConnessioni:
        DoQuery();
        return true;
      case CaricaCosti: {
        if (!conne_.Active() || conne_.RecordCount() == 0) return false;
        // The previous prices go first, so a connection that is no longer found does not keep an
        // old figure.
        prezzi_.EmptyTable();
        const QString radice = QStringLiteral("ARTICOLI");
        for (bool ok = conne_.First(); ok; ok = conne_.Next()) {
          QString xml;
          const int p = dm_.GetArticoloXMLDaTarvessa(xml, conne_.Value("LISTINO").toString(),
                                                     QStringLiteral("CODICE"),
                                                     conne_.Value("CODICELIS").toString());
          // A negative position means there is no article to read from the XML, so the connection
          // gets no price row instead of a zero cost.
          if (p < 0) continue;
          const QString data = LeggiValore(xml, radice, QStringLiteral("ULTAGGIORNAMENTO"), p, QString());
          const auto pezzi = leggiNumero(LeggiValore(xml, radice, QStringLiteral("NPEZZI"), p,
                                                     QStringLiteral("1")));
          // NPEZZI is the number of pieces the price refers to. Missing, unreadable or zero it
          // counts as 1, which also rules out a division by zero.
          const double n = pezzi && *pezzi != 0 ? *pezzi : 1;
          const auto netto = leggiNumero(LeggiValore(xml, radice, QStringLiteral("PRZNETTISSIMO"), p, QString()));
          // The cost is per piece: a net price of 10 for 3 pieces is stored as 3.33333. A net
          // price that cannot be read gives 0, and the row is still added.
          double costo = (netto ? *netto : 0) / n;
          RoundMio(costo, 5, QStringLiteral("v"));
          prezzi_.Append();
          prezzi_.SetValue(QStringLiteral("ID"), conne_.Value("ID"));
          prezzi_.SetValue(QStringLiteral("DATALIS"), data);
          prezzi_.SetValue(QStringLiteral("NETTISSIMOLIS"), formatoNumero(costo, 5));
          prezzi_.Post();
        }
        DoQuery();
        return true;
      }
      case VisualizzaInTarvessa: {
        if (!ComandiSuRigaAbilitati()) return false;
        quint32 h = dm_._Handle_Listini;
        dm_.Lancia_DLL_Listini(QString(), QStringLiteral("HideShow"), QVariantList{true}, h);
        dm_.Lancia_DLL_Listini(QString(), QStringLiteral("Interroga"),
                               QVariantList{listino, conne_.Value("CODICELIS").toString()}, h);
        return true;
      }
      default:
        return false;
    }
  } catch (const ErroreDati& e) {
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
}

// Writes the code held in ARTICOLI itself; an empty one clears it, and the filter in
// DoQueryBarcode then hides the row.
void ConnessioniEBarcode::ScriviBarcodeArticolo(const QString& codice) {
  QString errore;
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update ARTICOLI set CODICEEAN13=? where PROGRESSIVO=?"),
                         {codice, IdArticolo()}, &errore))
    interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
}

bool ConnessioniEBarcode::ComandoBarcode(enum ComandoBarcode comando, const QString& selezionato) {
  if (!barcode_.Active() || IdArticolo() <= 0) return false;
  const bool scelto = !selezionato.isEmpty() &&
                      barcode_.Locate(QStringLiteral("CODICEABARRE"), selezionato);
  // A 0 here has two meanings: the item's own EAN is selected, or nothing is. The branches below
  // therefore check scelto or modifica before acting on it.
  const qint64 chiave = scelto ? barcode_.Value("PROGRESSIVO").toLongLong() : 0;
  QString errore;
  if (comando == ComandoBarcode::Cancella) {
    if (!scelto || interazione().Messaggio(QString::fromUtf8(DomandaCancellaBarcode), TMDomanda,
                                           QStringLiteral("Sì;No")) != PrimoPulsante)
      return false;
    // A code from BARCODE loses its row, whereas the item's own EAN can only be blanked in
    // ARTICOLI.
    if (chiave != 0)
      EseguiControllato(dm_.Connessione, QStringLiteral("Delete from BARCODE where PROGRESSIVO=?"),
                        {chiave}, &errore);
    else
      ScriviBarcodeArticolo(QString());
    DoQueryBarcode();
    return true;
  }
  const bool modifica = comando == ComandoBarcode::Modifica;
  if (modifica && (!scelto || interazione().Messaggio(QString::fromUtf8(DomandaModificaBarcode),
                                                      TMDomanda, QStringLiteral("Sì;No")) !=
                                  PrimoPulsante))
    return false;
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Testo),
                    modifica ? QStringLiteral("Modifica barcode") : QStringLiteral("Assegna nuovo barcode"),
                    {}, {}, modifica ? selezionato : QString(), r, true) != 1)
    return false;
  const QString codice = PrimoDellaRisposta(r).toString();
  // An empty answer changes nothing; removing a code is left to Cancella.
  if (codice.isEmpty()) return false;
  // A code held by another item is refused whatever the answer; the question only offers to open
  // that item's card.
  if (const qint64 altro = BarcodeAssegnato(codice); altro > 0) {
    if (interazione().Messaggio(QString::fromUtf8(DomandaBarcodeAssegnato), TMDomanda,
                                QStringLiteral("Sì;No")) == PrimoPulsante)
      dm_.VisualizzaSchedaArticolo(altro, 0, false);
    return false;
  }
  // Confirming the selected code unchanged passes this test, since the item naturally has it
  // already.
  if (codice != selezionato && HaBarcode(codice)) return false;  // the item has it already
  if (modifica && chiave == 0) {
    ScriviBarcodeArticolo(codice);
  } else if (barcode_.RecordCount() > 0) {
    // The row of the selected code takes the new one; none selected: a row of its own.
    QVariant riga;
    // When the selected code is only the item's own EAN, the lookup finds no row in BARCODE and
    // the new code is inserted beside it.
    PrimoValore(dm_.Connessione,
                QStringLiteral("Select PROGRESSIVO from BARCODE where ARTICOLO=? and CODICEABARRE=?"),
                {IdArticolo(), selezionato}, &riga);
    const bool ok =
        riga.isValid()
            ? EseguiControllato(dm_.Connessione,
                                QStringLiteral("Update BARCODE set ARTICOLO=?, CODICEABARRE=? "
                                               "where PROGRESSIVO=?"),
                                {IdArticolo(), codice, riga.toLongLong()}, &errore)
            : EseguiControllato(dm_.Connessione,
                                QStringLiteral("Insert into BARCODE (PROGRESSIVO, ARTICOLO, "
                                               "CODICEABARRE) values (0, ?, ?)"),
                                {IdArticolo(), codice}, &errore);
    if (!ok) interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  } else {
    // An item with no codes yet receives its first one in CODICEEAN13; later ones go to BARCODE.
    ScriviBarcodeArticolo(codice);
  }
  // The writes above bypass barcode_, so the list has to be read again to show them, or to show
  // the old state after a refusal.
  DoQueryBarcode();
  return true;
}

}  // namespace orv
