/*
 * Loads one lookup table at a time into a memory table, lets a window edit it there, and writes
 * posted rows back to the database. The work hangs on the memory table's events: a new row gets
 * its starting values, BeforePost normalises it, AfterPost writes it by CODICE, and AfterScroll
 * refreshes the two check-box flags. The data set's Tag selects the rules, and Carica must run
 * first to give the commands their rows. As AfterPost returns nothing, a failed write reaches
 * Cancella and ImpostaPredefinito through scritturaFallita_.
 */
#include "core/amministrazione/TabelleAmministrate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// PaginaTabella uses the page number as the index into this array, so entry n must stay at
// position n. The last number of each entry is the Tag that selects the rules in nuovaRiga and
// primaDelPost, and it need not equal the page. Pages 0 and 1 share BAPP and are told apart by
// INTERNO.
constexpr PaginaTabelle kPagine[NumeroPagineTabelle] = {
    {0, "Tabella dei conti correnti", "BAPP", "Select * from BAPP where INTERNO='S' order by CODICE", 0},
    {1, "Tabella delle banche d'appoggio clienti", "BAPP", "Select * from BAPP\nwhere INTERNO<>'S'", 1},
    {2, "Tabella aliquote  I.V.A.", "ALIVA", "Select * from ALIVA order by CODICE", 2},
    {3, "Tabella delle modalità di consegna", "CONSEGNA", "Select * from CONSEGNA order by CODICE", 3},
    {4, "Tabella delle modalità di resa", "RESA", "Select * from RESA order by CODICE", 4},
    {5, "Tabella delle modalità di trasporto", "MODTRASP", "Select * from MODTRASP order by CODICE", 5},
    {6, "Tabella deggli imballaggi", "IMBALLI", "Select * from IMBALLI order by CODICE", 6},
    {7, "Tabella delle modalità di pagamento", "PAGAMENTI", "Select * from PAGAMENTI order by CODICE", 7},
    {8, "Tabella dei codici  \"Aspetto esteriore dei beni\"", "ASPEST", "Select * from ASPEST order by CODICE", 8},
    {9, "Tabella delle causali di documento", "CAUSDOCEM", "Select * from CAUSDOCEM order by CODICE", 10},
    {10, "Tabella delle tipologie di documento", "TIPODOCEM", "Select * from TIPODOCEM order by CODICE", 9},
};

const QString kCancellato = QStringLiteral("CANCELLATO");
const QString kCodice = QStringLiteral("CODICE");

void imposta(DataSet& d, const char* campo, const QVariant& valore) {
  d.SetValue(QString::fromLatin1(campo), valore);
}

QString testo(const DataSet& d, const char* campo) {
  return d.Value(QString::fromLatin1(campo)).toString().trimmed();
}

// "S" or "N" kept; anything else becomes "N".
void siNo(DataSet& d, const char* campo) {
  const QString v = testo(d, campo);
  if (v != QLatin1String("S") && v != QLatin1String("N")) imposta(d, campo, QStringLiteral("N"));
}

}  // namespace

const PaginaTabelle* PaginaTabella(int pagina) {
  return pagina >= 0 && pagina < NumeroPagineTabelle ? &kPagine[pagina] : nullptr;
}

bool PaginaConPredefinito(int pagina) {
  return pagina == 3 || pagina == 4 || pagina == 5 || pagina == 6 || pagina == 8;
}

bool PaginaSoloPredefinito(int pagina) { return pagina == 5; }

TabelleAmministrate::TabelleAmministrate(const QSqlDatabase& db, Interazione& interazione,
                                         int pagina)
    : db_(db),
      interazione_(interazione),
      pagina_(pagina),
      descrizione_(PaginaTabella(pagina) ? PaginaTabella(pagina) : &kPagine[0]),
      dati_(std::make_unique<MemTable>()) {
  dati_->Tag = descrizione_->tag;
  dati_->OnNewRecord = [this](DataSet&) { nuovaRiga(); };
  dati_->BeforePost = [this](DataSet&) { return primaDelPost(); };
  dati_->AfterPost = [this](DataSet&) { dopoIlPost(); };
  dati_->AfterScroll = [this](DataSet&) { aggiornaCaselle(); };
}

TabelleAmministrate::~TabelleAmministrate() = default;

void TabelleAmministrate::avvisa(const QString& testo) {
  errore_ = testo;
  interazione_.Messaggio(testo, TMErrore, QStringLiteral("Ok"));
}

QString TabelleAmministrate::codiceCorrente() const {
  return dati_->Active() && !dati_->IsEmpty() ? dati_->Value(kCodice).toString().trimmed()
                                              : QString();
}

// The query is first opened for a single row to copy its field definitions, then run in full to
// fill the rows. A loaded page whose table shows no rows is queried again. caricata_ becomes true
// only at the end, so a first load that fails is tried again at the next call.
bool TabelleAmministrate::Carica() {
  // The customers' banks are the database's rows: read again every time.
  if (caricata_ && pagina_ != 1 && dati_->Active() && !dati_->IsEmpty()) return true;
  QueryDataSet struttura(db_);
  struttura.SetSQL(QString::fromUtf8(descrizione_->sql));
  struttura.MaxRows = 1;
  if (!struttura.Open()) {
    avvisa(struttura.UltimoErrore());
    return false;
  }
  dati_->Close();
  dati_->PulisciCampi();
  dati_->CopiaStruttura(struttura);
  struttura.Close();
  if (!dati_->Open()) {
    avvisa(dati_->UltimoErrore());
    return false;
  }
  // Under this tag nuovaRiga sets no starting values, primaDelPost stops after the deleted flag
  // and dopoIlPost writes nothing. The page's own tag returns before the result is tested, so that
  // a failed load does not leave the rules switched off.
  dati_->Tag = TagCaricamento;
  const QString esito = TrasferisciQueryInDataSet(QString::fromUtf8(descrizione_->sql), db_, *dati_,
                                                  QStringLiteral("FIRST"), 1, 1, QString(),
                                                  nullptr, -1);
  dati_->Tag = descrizione_->tag;
  if (esito != QLatin1String("OK")) {
    avvisa(esito);
    return false;
  }
  // A null flag is turned into an empty string, because in SQL terms null <> 'S' is not true and
  // the row would vanish from the grid. The filter stays on unless the user has asked to see
  // deleted rows, a choice that survives a reload.
  if (dati_->HasField(kCancellato)) {
    dati_->SetFilter(QStringLiteral("COALESCE(CANCELLATO, '') <> 'S'"));
    dati_->SetFiltered(!mostraCancellati_);
  }
  dati_->First();
  aggiornaCaselle();
  caricata_ = true;
  return true;
}

void TabelleAmministrate::nuovaRiga() {
  DataSet& d = *dati_;
  switch (d.Tag) {
    case 0:
    case 1:
      imposta(d, "INTERNO", d.Tag == 0 ? QStringLiteral("S") : QStringLiteral("N"));
      // This word is a placeholder: if it is still there at the post, primaDelPost replaces it
      // with the IBAN or with ABI and CAB.
      imposta(d, "CODICE", QStringLiteral("AUTOMATICO"));
      imposta(d, "PREDEFINITO", QStringLiteral("N"));
      imposta(d, "CASSA", QStringLiteral("N"));
      break;
    case 2:
      imposta(d, "DEDUCIBILITA", 100);
      imposta(d, "ACCORPA", QStringLiteral("N"));
      imposta(d, "PREDEF", QStringLiteral("N"));
      break;
    case 3:
    case 8:
      imposta(d, "PREDEF", QStringLiteral("N"));
      break;
    case 7:
      imposta(d, "FINEMESE", QStringLiteral("N"));
      imposta(d, "NDILAZ", 1);
      imposta(d, "MOVPN", QStringLiteral("cassa"));
      imposta(d, "EMRIBA", QStringLiteral("D"));
      break;
    case 9:
      imposta(d, "SEGUEF", QStringLiteral("N"));
      imposta(d, "CREASCAD", QStringLiteral("N"));
      imposta(d, "TIPOSCAD", QStringLiteral("A"));
      imposta(d, "MOVMAG", QStringLiteral("nessuno"));
      imposta(d, "REGPN", QStringLiteral("N"));
      imposta(d, "DACOMMESSA", QStringLiteral("N"));
      imposta(d, "NDECIMALIDETT", 2);
      imposta(d, "FLAG_SYS", QStringLiteral("LTR"));
      break;
    case 10:
      imposta(d, "SEGUEF", QStringLiteral("N"));
      imposta(d, "MOVMAG", QStringLiteral("nessuno"));
      break;
    default:
      break;
  }
  // The new row has just been given CREASCAD N and MOVMAG nessuno. The flags must say the same,
  // because primaDelPost sets the fields from them and would otherwise carry over the ticks of the
  // row shown before.
  if (d.Tag == 9) {
    CreaScadenze = false;
    MovimentoMagazzino = false;
  }
}

// Corrects the row and returns true in every case, so it never refuses a post. Upper-casing comes
// before the rules by tag, so a code typed as automatico is still recognised there.
bool TabelleAmministrate::primaDelPost() {
  DataSet& d = *dati_;
  if (d.HasField(kCancellato)) siNo(d, "CANCELLATO");
  if (d.Tag == TagCaricamento) return true;

  // Capitals everywhere, except the lower-case words the program compares.
  for (int i = 0; i < d.FieldCount(); ++i) {
    const CampoDataSet& c = d.Field(i);
    // A printer is named as the system names it.
    if (c.Tipo != TipoDato::Testo || c.Nome == QLatin1String("STAMPANTE")) continue;
    const QVariant v = d.Value(i);
    if (v.isNull()) continue;
    const QString maiuscolo = v.toString().toUpper();
    QString nuovo = maiuscolo;
    // Scarico becomes SCARICO and is then stored as scarico, while Cassa turns into cassa only in
    // MOVPN and into CASSA in other text fields.
    if (maiuscolo == QLatin1String("NESSUNO") || maiuscolo == QLatin1String("CARICO") ||
        maiuscolo == QLatin1String("SCARICO") ||
        (c.Nome == QLatin1String("MOVPN") &&
         (maiuscolo == QLatin1String("CASSA") || maiuscolo == QLatin1String("BANCA"))))
      nuovo = maiuscolo.toLower();
    if (nuovo != v.toString()) d.SetValue(i, nuovo);
  }

  switch (d.Tag) {
    case 0:
    case 1: {
      // A blank or placeholder code is built from the bank data, the IBAN having precedence. With
      // no IBAN, ABI 01234 and CAB 05678 give 01234-05678. A code the user typed is kept.
      const QString codice = testo(d, "CODICE");
      if (codice.isEmpty() || codice == QLatin1String("AUTOMATICO")) {
        const QString iban = testo(d, "IBAN");
        imposta(d, "CODICE",
                iban.isEmpty() ? testo(d, "ABI") + u'-' + d.Value(QStringLiteral("CAB")).toString()
                               : iban);
      }
      break;
    }
    case 2: {
      siNo(d, "PREDEF");
      // The code is only remembered here; scriviRiga uses it to take the default away from the
      // other rates once this row is posted.
      if (testo(d, "PREDEF") == QLatin1String("S")) IvaPredef = testo(d, "CODICE");
      siNo(d, "ACCORPA");
      if (d.IsNull(QStringLiteral("DEDUCIBILITA"))) imposta(d, "DEDUCIBILITA", 100);
      break;
    }
    case 7: {
      // P1 absorbs the difference so that the twelve shares add up to 100, an empty share counting
      // as 0. With P1, P2 and P3 at 30 the sum is 90 and P1 becomes 40; with P1 50 and P2 60 the
      // sum is 110 and P1 becomes 40.
      double somma = 0;
      for (int i = 1; i <= 12; ++i) somma += d.Value(QStringLiteral("P%1").arg(i)).toDouble();
      // Shares are kept in hundredths: a sum off by less than that is 100.
      if (std::abs(somma - 100.0) > 1e-9)
        imposta(d, "P1", d.Value(QStringLiteral("P1")).toDouble() + (100.0 - somma));
      break;
    }
    case 9: {
      if (testo(d, "NUMERAZIONE").isEmpty()) imposta(d, "NUMERAZIONE", testo(d, "CODICE"));
      if (d.IsNull(QStringLiteral("CAUSALECONTABILE"))) imposta(d, "CAUSALECONTABILE", 0);
      imposta(d, "CREASCAD", CreaScadenze ? QStringLiteral("S") : QStringLiteral("N"));
      if (!MovimentoMagazzino) imposta(d, "MOVMAG", QStringLiteral("nessuno"));
      break;
    }
    default:
      break;
  }
  return true;
}

// Opens no transaction of its own: dopoIlPost confirms or undoes the clearing of the old default
// and the writing of the row together.
bool TabelleAmministrate::scriviRiga(QString* errore) {
  const QString codice = codiceCorrente();
  const QString tabella = QString::fromLatin1(descrizione_->tabella);
  if (dati_->Tag == 2 && !IvaPredef.isEmpty()) {
    // IvaPredef is emptied at once, so that the next post of an ordinary rate does not repeat the
    // clearing.
    const QString predefinita = IvaPredef;
    IvaPredef.clear();
    // Exactly one default rate: in memory and in the database.
    dati_->EseguiComandoLocale(QStringLiteral("UPDATE DATASET SET PREDEF = 'N'"), {}, false);
    dati_->EseguiComandoLocale(QStringLiteral("UPDATE DATASET SET PREDEF = 'S' WHERE CODICE = :P0"),
                               {predefinita}, false);
    dati_->Locate(kCodice, codice);
    // The database loses the mark on every rate, then the row written below brings back S on the
    // chosen one, so the order cannot be reversed.
    if (!EseguiControllato(db_, QStringLiteral("Update ALIVA set PREDEF='N'"), {}, errore))
      return false;
  }
  return ScriviPerChiave(*dati_, tabella, db_, {kCodice}, {dati_->Value(kCodice)}, 0, errore);
}

// The row is already posted in memory when this runs and nothing can be returned to the caller of
// Post, hence the flag scritturaFallita_ and the message.
void TabelleAmministrate::dopoIlPost() {
  if (dati_->Tag == TagCaricamento) return;
  QString errore;
  // Inside ImpostaPredefinito's transaction the row joins it.
  TransazioneFb transazione(db_);
  const bool ok = scriviRiga(&errore) && transazione.conferma(&errore);
  if (!ok) {
    transazione.annulla();
    scritturaFallita_ = true;
    // The row stays posted in memory only.
    avvisa(QStringLiteral("Impossibile registrare il record in ") +
           QString::fromLatin1(descrizione_->tabella) + QStringLiteral(":\r") + errore);
  }
  // The flags are read back from the posted row: one ticked for stock movement but left at nessuno
  // loses its tick here.
  if (dati_->Tag == 9) aggiornaCaselle();
}

void TabelleAmministrate::aggiornaCaselle() {
  if (dati_->Tag != 9 || !dati_->Active() || dati_->IsEmpty()) return;
  CreaScadenze = testo(*dati_, "CREASCAD") == QLatin1String("S");
  MovimentoMagazzino = testo(*dati_, "MOVMAG") != QLatin1String("nessuno");
}

void TabelleAmministrate::ImpostaCreaScadenze(bool spunta) {
  CreaScadenze = spunta;
  if (dati_->State() == StatoDataSet::Modifica || dati_->State() == StatoDataSet::Inserimento)
    imposta(*dati_, "CREASCAD", spunta ? QStringLiteral("S") : QStringLiteral("N"));
}

// Only unticking writes the field, since ticking does not say which movement is meant: that stays
// for the user to choose in MOVMAG.
void TabelleAmministrate::ImpostaMovimentoMagazzino(bool spunta) {
  MovimentoMagazzino = spunta;
  if (!spunta &&
      (dati_->State() == StatoDataSet::Modifica || dati_->State() == StatoDataSet::Inserimento))
    imposta(*dati_, "MOVMAG", QStringLiteral("nessuno"));
}

bool TabelleAmministrate::Nuovo() {
  if (PaginaSoloPredefinito(pagina_) || !dati_->Active()) return false;
  return dati_->Append();
}

bool TabelleAmministrate::Modifica() {
  if (PaginaSoloPredefinito(pagina_) || codiceCorrente().isEmpty()) return false;
  return dati_->Edit();
}

bool TabelleAmministrate::Cancella() {
  if (PaginaSoloPredefinito(pagina_)) return false;
  const QString codice = codiceCorrente();
  if (codice.isEmpty() || !dati_->HasField(kCancellato)) return false;
  if (interazione_.Messaggio(QStringLiteral("Confermi cancellazione del record: [") + codice +
                                 QStringLiteral("]."),
                             TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  // The row stays current through its post, which writes it, even when the filter then hides it.
  dati_->SetFiltered(false);
  bool ok = dati_->Locate(kCodice, dati_->Value(kCodice)) && dati_->Edit();
  if (ok) {
    const bool cancellato = testo(*dati_, "CANCELLATO") == QLatin1String("S");
    imposta(*dati_, "CANCELLATO", cancellato ? QStringLiteral("N") : QStringLiteral("S"));
    scritturaFallita_ = false;
    // Post reports only the change in memory. The outcome of the database write arrives through
    // the flag, which is why it is reset just before.
    ok = dati_->Post() && !scritturaFallita_;
  }
  dati_->SetFiltered(!mostraCancellati_);
  return ok;
}

void TabelleAmministrate::AlternaCancellati() {
  if (PaginaSoloPredefinito(pagina_)) return;
  mostraCancellati_ = !mostraCancellati_;
  if (dati_->HasField(kCancellato)) dati_->SetFiltered(!mostraCancellati_);
}

// Posts N on each visible row and then S on the chosen one, through the normal events: with three
// rows that makes four posts. An edit in progress is refused, since moving through the rows would
// disturb it.
bool TabelleAmministrate::ImpostaPredefinito() {
  if (!PaginaConPredefinito(pagina_) || !dati_->Active() || dati_->IsEmpty()) return false;
  if (dati_->State() != StatoDataSet::Consultazione) return false;
  const DataSet::Bookmark scelto = dati_->GetBookmark();
  QList<DataSet::Bookmark> righe;
  for (int i = 0; i < dati_->RecordCount(); ++i) {
    dati_->MoveTo(i);
    righe << dati_->GetBookmark();
  }
  TransazioneFb transazione(db_);
  if (!transazione.aperta()) {
    avvisa(transazione.errore());
    return false;
  }
  scritturaFallita_ = false;
  dati_->DisableControls();
  const auto metti = [this](DataSet::Bookmark b, const char* valore) {
    return dati_->GotoBookmark(b) && dati_->Edit() &&
           dati_->SetValue(QStringLiteral("PREDEF"), QString::fromLatin1(valore)) && dati_->Post();
  };
  bool ok = true;
  // S goes last because the chosen row is also in the list and has just received N. This order
  // also leaves it as the current row.
  for (DataSet::Bookmark b : righe) ok = ok && metti(b, "N");
  ok = ok && metti(scelto, "S") && !scritturaFallita_;
  dati_->EnableControls();
  if (ok && transazione.conferma()) return true;
  transazione.annulla();
  // Memory and database agree again.
  caricata_ = false;
  Carica();
  return false;
}

QStringList TabelleAmministrate::ElencoAbi() const {
  QStringList l;
  ListaDaSQL(db_,
             pagina_ == 0 ? QStringLiteral("Select distinct ABI from BAPP where INTERNO='S' order by ABI")
                          : QStringLiteral("Select distinct ABI from BAPP where INTERNO='N' order by ABI"),
             QStringLiteral("ABI"), l);
  return l;
}

// A query that fails gives an empty list, the same as an ABI with no CAB stored.
QStringList TabelleAmministrate::ElencoCab(const QString& abi) const {
  QStringList l;
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("Select distinct CAB from BAPP where INTERNO = ? and ABI = ? order by CAB"));
  q.addBindValue(pagina_ == 0 ? QStringLiteral("S") : QStringLiteral("N"));
  q.addBindValue(abi);
  if (q.exec())
    while (q.next()) l << q.value(0).toString().trimmed();
  return l;
}

}  // namespace orv
