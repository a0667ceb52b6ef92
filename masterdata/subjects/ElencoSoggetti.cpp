/*
 * Holds the subject list in memory tables and serves searching, ticking, choosing and cancelling
 * on it. BQueryClick drives a load: QuerySoggetti turns the filters into a statement and Carica
 * copies its rows into sog_, and into indi_ for the addresses. Ticks live in the SELEZIONATO field
 * of sog_, from which PreparaSelezioni builds sel_, the table the commands on selected subjects
 * read. The tag of sog_ is shared state: 0 in normal work, 1 during a load, 999 during bulk
 * changes, and the posting hooks obey it. Scegli and ScegliIndirizzo hand their record over as XML
 * in dm_.RisultatoModale.
 */
#include "masterdata/subjects/ElencoSoggetti.h"

#include <QDate>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/OggettiDB.h"
#include "masterdata/items/Comuni.h"
#include "masterdata/pricelists/ImportaAnagrafiche.h"
#include "masterdata/services/XMLRecord.h"
#include "masterdata/subjects/SchedaSoggetto.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// The base statement's columns, then its joins.
constexpr char kColonne[] =
    "select S.TIPOSOGG, S.PRIVACY, S.PROGRESSIVO, S.RAGSOC, S.CAP, S.CITTA, S.PROV, S.INDIRIZZO, "
    "S.PIVA, S.CFISC, S.TELEF, S.TELEF2, S.CELLULARE, S.FAX, S.EMAIL, S.EMAILCERT, S.CATMERC, "
    "S.ZONA, S.LISTINO, S.AGENTE, S.CANCELLATO, S.PARTITARIO, S.TIPOINDIRIZZO, %1, S.IDPADRE, "
    "S.PAG, A.RAGSOC as RAGSOCAGENTE, S.NAZIONE, S.IDGOO, S.DATAPRIVACY, "
    "(select count(C.ID) from CANTIERI C where C.COMMITTENTE=S.PROGRESSIVO or "
    "C.CLIENTEFINALE=S.PROGRESSIVO) as CANTIERE, P.DESCR as DESCRPAG, "
    "coalesce(B.ABI, '') || '-' || coalesce(B.CAB, '') as ABICAB, S.IPA "
    "from SOGGETTI S left join SOGGETTI A on S.AGENTE=A.PROGRESSIVO "
    "left join PAGAMENTI P on S.PAG=P.CODICE left join BAPP B on S.BANCA=B.CODICE ";
// Takes the place of %1 in the column list. Both comparisons are strict, so a period from the 1st
// to the 31st is counted from the 2nd to the 30th.
constexpr char kCondizioni[] =
    "(Select COUNT(ID) from FORZAVOCI where (CLIFOR=S.PROGRESSIVO) and (DAL<cast('NOW' as DATE)) "
    "and (AL>cast('NOW' as DATE))) as CONDIZIONI";

// The grouping key of a name: "7 Colli" falls under "0..9", "Alfa" under "A", and an empty name
// has an empty key. The letter keeps its case.
QString Iniziale(const QString& ragsoc) {
  if (ragsoc.isEmpty()) return {};
  const QChar c = ragsoc.at(0);
  return c.isDigit() ? QStringLiteral("0..9") : QString(c);
}

}  // namespace

// Carica pairs fields and query columns by name, so a name here must match a column or alias of
// the statement. SELEZIONATO, INIZIALE and SYNCGOO have no such column and are worked out while
// loading. Without conIpa the IPA column is simply not copied, as for the address table.
void StrutturaTabellaSoggetti(MemTable& t, bool conIpa) {
  const auto testo = [&t](std::initializer_list<const char*> campi, int dim) {
    for (const char* c : campi) t.AggiungiCampo(QLatin1String(c), TipoDato::Testo, dim);
  };
  testo({"SELEZIONATO"}, 1);
  testo({"INIZIALE"}, 10);
  testo({"TIPOSOGG", "PRIVACY"}, 1);
  t.AggiungiCampo(QStringLiteral("PROGRESSIVO"), TipoDato::Intero64);
  testo({"RAGSOC"}, 100);
  testo({"CAP", "PROV"}, 5);
  testo({"CITTA"}, 100);
  testo({"PIVA", "CFISC", "TELEF", "TELEF2", "CELLULARE", "FAX"}, 25);
  testo({"EMAIL", "EMAILCERT"}, 100);
  testo({"CATMERC", "ZONA"}, 50);
  testo({"LISTINO"}, 3);
  t.AggiungiCampo(QStringLiteral("AGENTE"), TipoDato::Intero64);
  testo({"CANCELLATO"}, 1);
  t.AggiungiCampo(QStringLiteral("IDPADRE"), TipoDato::Intero64);
  testo({"RAGSOCAGENTE"}, 100);
  testo({"PARTITARIO"}, 25);
  testo({"TIPOINDIRIZZO"}, 25);
  t.AggiungiCampo(QStringLiteral("CONDIZIONI"), TipoDato::Intero);
  testo({"INDIRIZZO"}, 100);
  t.AggiungiCampo(QStringLiteral("CANTIERE"), TipoDato::Intero);
  testo({"NAZIONE"}, 25);
  testo({"PAG"}, 3);
  testo({"IDGOO"}, 100);
  testo({"SYNCGOO"}, 1);
  // A real date here, although SOGGETTI stores it as text; Carica converts it on the way in and
  // the writing commands convert it back.
  t.AggiungiCampo(QStringLiteral("DATAPRIVACY"), TipoDato::Data);
  testo({"DESCRPAG"}, 100);
  // The statement joins the two bank codes with a hyphen, so a subject without a bank shows just
  // "-".
  testo({"ABICAB"}, 15);
  if (conIpa) testo({"IPA"}, 15);
}

// Builds the statement and, in step with its question marks, the values to bind. filtroUtente is
// pasted in right after the where condition, so it must continue it, starting with its own "and".
// `indirizzi` chooses between main subjects and their addresses, with the other filters applied
// alike.
IstruzioneSoggetti QuerySoggetti(const FiltriSoggetti& f, const QString& filtroUtente, bool cantieri,
                                 bool condizioniVisibili, bool indirizzi) {
  IstruzioneSoggetti r;
  // The subquery on FORZAVOCI costs a count for each row, so it is included only while its column
  // is visible; otherwise the stored S.CONDIZIONI fills the same place and the field still finds
  // its column.
  QString s = QString::fromLatin1(kColonne)
                  .arg(condizioniVisibili ? QString::fromLatin1(kCondizioni) : QStringLiteral("S.CONDIZIONI"));
  // A row is an address when IDPADRE holds the key of its subject; NULL and 0 both mark a main
  // subject.
  s += indirizzi ? QStringLiteral(" where not((S.IDPADRE is null) or (S.IDPADRE=0)) ")
                 : QStringLiteral(" where ((S.IDPADRE is null) or (S.IDPADRE=0)) ");
  if (!filtroUtente.trimmed().isEmpty()) s += QLatin1Char(' ') + filtroUtente + QLatin1Char(' ');
  // Each type switched off adds an exclusion. With only customers on, the types F, R, A and L are
  // excluded; a type letter outside these five passes whatever the switches say.
  if (!f.clienti) s += QStringLiteral(" and S.TIPOSOGG<>'C'");
  if (!f.fornitori) s += QStringLiteral(" and S.TIPOSOGG<>'F'");
  if (!f.corrieri) s += QStringLiteral(" and S.TIPOSOGG<>'R'");
  if (!f.agenti) s += QStringLiteral(" and S.TIPOSOGG<>'A'");
  if (!f.liquidatori) s += QStringLiteral(" and S.TIPOSOGG<>'L'");
  if (!f.cancellati) s += QStringLiteral(" and S.CANCELLATO<>'S'");
  const QString cerca = f.cerca.trimmed();
  if (!cerca.isEmpty()) {
    QStringList o;
    // Firebird's containing finds the text anywhere and ignores case. The same text is bound six
    // times, once for each column tested.
    for (const char* c : {"RAGSOC", "PIVA", "CFISC", "IDENTIFICATIVO", "TELEF", "TELEF2"}) {
      o << QStringLiteral("(S.%1 containing ?)").arg(QLatin1String(c));
      r.valori << cerca;
    }
    bool ok = false;
    const qint64 id = cerca.toLongLong(&ok);
    // A search that is a positive whole number may also be a key: "125" adds a seventh condition
    // and value, while "0" and "12a" stay with the six texts.
    if (ok && id > 0) {
      o << QStringLiteral("(S.PROGRESSIVO=?)");
      r.valori << id;
    }
    s += QStringLiteral(" and (") + o.join(QStringLiteral(" or ")) + QStringLiteral(") ");
  }
  // CANTIERE is an alias for a count, which a where clause at the same level cannot name, so the
  // finished statement is wrapped and filtered from outside. This has to come last.
  if (cantieri && f.soloCantieri) s = QStringLiteral("Select * from (") + s + QStringLiteral(") where CANTIERE>0 ");
  r.sql = s;
  return r;
}

ElencoSoggetti::ElencoSoggetti(TDM_RK& dm, bool cantieri)
    : Is_Cantieri(cantieri),
      dm_(dm),
      sog_(std::make_unique<MemTable>()),
      indi_(std::make_unique<MemTable>()),
      sel_(std::make_unique<MemTable>()) {
  // The fields must exist before the index names refer to them and before the tables are opened.
  StrutturaTabellaSoggetti(*sog_, true);
  StrutturaTabellaSoggetti(*indi_, false);
  StrutturaTabellaSoggetti(*sel_, true);
  // PROGRESSIVO settles the order between equal names. The addresses are sorted by parent first,
  // which keeps those of one subject together.
  sog_->SetIndexFieldNames(QStringLiteral("RAGSOC;PROGRESSIVO"));
  indi_->SetIndexFieldNames(QStringLiteral("IDPADRE;PROGRESSIVO"));
  // The three tables share the same posting rules, with the address flag set for indi_ alone.
  // AfterPost is attached to sog_ only, since that is where the ticks are kept.
  sog_->BeforePost = [this](DataSet& t) { return PrimaDiPostare(t, false); };
  indi_->BeforePost = [this](DataSet& t) { return PrimaDiPostare(t, true); };
  sel_->BeforePost = [this](DataSet& t) { return PrimaDiPostare(t, false); };
  sog_->AfterPost = [this](DataSet&) { DopoPost(); };
  for (MemTable* t : {sog_.get(), sel_.get()})
    t->BeforeOpen = [this](DataSet& d) {
      // Opening a table while the grid is filtered offers to clear the filter. The hook looks at
      // the tag of the table being opened, does nothing without the grigliaFiltrata callback, and
      // returns true in every case, so the answer does not stop the opening.
      if (d.Tag != 999 && grigliaFiltrata && grigliaFiltrata() &&
          dm_.interazione().Messaggio(QString::fromLatin1(DomandaFiltriGriglia), TMDomanda,
                                      QStringLiteral("Sì;No")) == PrimoPulsante &&
          azzeraFiltroGriglia)
        azzeraFiltroGriglia();
      return true;
    };
  sog_->Open();
  indi_->Open();
  sel_->Open();
}

ElencoSoggetti::~ElencoSoggetti() = default;

void ElencoSoggetti::SettaChi(bool clienti, bool fornitori, bool cancellati, bool liquidatori,
                              bool agenti, bool corrieri) {
  filtri.clienti = clienti;
  filtri.fornitori = fornitori;
  filtri.cancellati = cancellati;
  filtri.liquidatori = liquidatori;
  filtri.agenti = agenti;
  filtri.corrieri = corrieri;
}

// Fills the derived fields before a row is stored: the tick becomes S or N, INIZIALE follows the
// name, and SYNCGOO tells whether IDGOO is filled in. Carica applies the same rules to the rows it
// reads, so a change here must be made there too.
bool ElencoSoggetti::PrimaDiPostare(DataSet& t, bool indirizzo) {
  // The tag consulted is that of sog_ even when t is another table, so a bulk change on the list
  // suspends the rules for all three.
  if (sog_->Tag == 999) return true;
  if (t.Value("SELEZIONATO").toString() != QLatin1String("S")) t.SetValue(QStringLiteral("SELEZIONATO"), QStringLiteral("N"));
  t.SetValue(QStringLiteral("INIZIALE"), Iniziale(t.Value("RAGSOC").toString()));
  if (!indirizzo)
    t.SetValue(QStringLiteral("SYNCGOO"), t.Value("IDGOO").toString().isEmpty() ? QStringLiteral("N") : QStringLiteral("S"));
  return true;
}

void ElencoSoggetti::DopoPost() {
  // Loads and bulk changes report the selection once, when they finish; a notice for each row
  // would repeat the work of the callback.
  if (sog_->Tag == 1 || sog_->Tag == 999) return;
  if (selezioniCambiate) selezioniCambiate();
}

// Reads the rows by index, which leaves the cursor where it is.
int ElencoSoggetti::NumeroSelezionati() const {
  const int f = sog_->FindField(QStringLiteral("SELEZIONATO"));
  int n = 0;
  for (int r = 0; r < sog_->RecordCount(); ++r)
    if (sog_->ValoreRiga(r, f).toString() == QLatin1String("S")) ++n;
  return n;
}

QString ElencoSoggetti::TestoSelezionati() const {
  const int n = NumeroSelezionati();
  return n == 0 ? QStringLiteral(" Selezionati: nessuno") : QStringLiteral(" Selezionati: %1").arg(n);
}

// Adds the rows of the statement to t without emptying it, so the caller must have closed and
// reopened the table. A statement that cannot be opened returns false with its text in `errore`;
// an empty result is a success.
bool ElencoSoggetti::Carica(const IstruzioneSoggetti& istruzione, MemTable& t, QString* errore) {
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!ApriControllato(q, istruzione.sql, ValoriSql(istruzione.valori), errore)) return false;
  const QSqlRecord rec = q.record();
  const int nc = t.FieldCount();
  QVector<int> da(nc, -1);
  // Positions are looked up once for the whole load. A field that the query does not return keeps
  // -1 and is skipped in the copy, then stays null unless it is set below.
  for (int k = 0; k < nc; ++k) da[k] = rec.indexOf(t.Field(k).Nome);
  const int fSel = t.FindField(QStringLiteral("SELEZIONATO"));
  const int fIni = t.FindField(QStringLiteral("INIZIALE"));
  const int fRs = t.FindField(QStringLiteral("RAGSOC"));
  const int fGoo = t.FindField(QStringLiteral("IDGOO"));
  const int fSync = t.FindField(QStringLiteral("SYNCGOO"));
  const int fData = t.FindField(QStringLiteral("DATAPRIVACY"));
  const bool indirizzi = &t == indi_.get();
  // Flags come from CHAR columns, padded with blanks: the list holds them trimmed.
  QVector<bool> testo(nc, false);
  for (int k = 0; k < nc; ++k) testo[k] = t.Field(k).Tipo == TipoDato::Testo;
  // The posting rules applied as the rows are read, then the rows added in batches.
  QVector<QVector<QVariant>> lotto;
  lotto.reserve(2000);
  while (q.next()) {
    QVector<QVariant> riga(nc);
    for (int k = 0; k < nc; ++k)
      if (da[k] >= 0) {
        const QVariant v = q.value(da[k]);
        // NULL is passed through as it is, because trimming its text would turn it into an empty
        // string.
        riga[k] = testo[k] && !v.isNull() ? QVariant(v.toString().trimmed()) : v;
      }
    // Every loaded row starts unticked, so a reload discards the selection.
    riga[fSel] = QStringLiteral("N");
    riga[fIni] = Iniziale(riga[fRs].toString());
    if (!indirizzi) riga[fSync] = riga[fGoo].toString().isEmpty() ? QStringLiteral("N") : QStringLiteral("S");
    // The date is stored as text in the fixed Italian form.
    const QString data = riga[fData].toString().trimmed();
    // A blank text becomes a null value, and one that cannot be read becomes an invalid date
    // instead of stopping the load.
    riga[fData] = data.isEmpty() ? QVariant() : QVariant(leggiData(data).value_or(QDate()));
    lotto << riga;
    // 4500 rows go in as two batches of 2000 here and a last one of 500 after the loop.
    if (lotto.size() >= 2000) {
      if (!t.AggiungiRighe(lotto)) return false;
      lotto.clear();
    }
  }
  return lotto.isEmpty() || t.AggiungiRighe(lotto);
}

// Reloads the list from the current filters and returns false when a load is already running or a
// statement fails. Ticks are lost, and the cursor ends on the row that the search points to, or on
// the first one.
bool ElencoSoggetti::BQueryClick() {
  if (inCaricamento_) return false;
  inCaricamento_ = true;
  // The guard clears the flag on every way out, early returns included; left set, it would refuse
  // all later loads.
  const auto fine = qScopeGuard([this] { inCaricamento_ = false; });
  // The statement links CANTIERI on two columns for each subject and joins BAPP on its code, so
  // missing indexes are created before it runs.
  for (const auto& [tabella, campo] : {std::pair{"SOGGETTI", "AGENTE"}, std::pair{"BAPP", "CODICE"},
                                       std::pair{"CANTIERI", "COMMITTENTE"}, std::pair{"CANTIERI", "CLIENTEFINALE"}})
    CreaIndiceSeManca(dm_.Connessione, QLatin1String(tabella), QLatin1String(campo), QString());
  const QString filtro = dm_.QUtente.value(QStringLiteral("FILTRO_CLI")).toString();
  Attesa attesa(dm_.interazione());
  // Closing and reopening empties the table and passes through the BeforeOpen question about the
  // grid's filter.
  sog_->Close();
  sog_->Open();
  // From here until the tag returns to 0, DopoPost stays silent; the selection is announced once
  // at the end.
  sog_->Tag = 1;
  indi_->Close();
  indi_->Open();
  QString errore;
  bool ok = Carica(QuerySoggetti(filtri, filtro, Is_Cantieri, CondizioniVisibili, false), *sog_, &errore);
  // Addresses are read only for the master-detail view, and only if the subjects loaded.
  if (ok && MasterDetailStyle)
    ok = Carica(QuerySoggetti(filtri, filtro, Is_Cantieri, CondizioniVisibili, true), *indi_, &errore);
  sog_->Tag = 0;
  // The tag is already back to 0 at this point, so a failure does not leave the hooks suspended.
  // Both tables are emptied, because a partly loaded list would look complete.
  if (!ok) {
    sog_->EmptyTable();
    indi_->EmptyTable();
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  const QString cerca = filtri.cerca.trimmed();
  // The search matches text inside several columns, while positioning looks at the start of the
  // name. A subject found by its telephone number may therefore not be matched, and the cursor
  // goes to the first row.
  if (!cerca.isEmpty())
    PosizionaSoggetto(0, cerca);
  else
    sog_->First();
  if (selezioniCambiate) selezioniCambiate();
  return true;
}

// A key other than 0 takes precedence, and when it is missing from the list the result is false. A
// name is compared by its beginning without regard to case, so "alf" reaches "Alfa"; with no match
// the cursor goes to the first row.
bool ElencoSoggetti::PosizionaSoggetto(qint64 id, const QString& rs) {
  if (sog_->RecordCount() == 0) return false;
  if (id != 0) return sog_->Locate(QStringLiteral("PROGRESSIVO"), id);
  if (!rs.isEmpty()) {
    const QString cerca = rs.toUpper();
    const int f = sog_->FindField(QStringLiteral("RAGSOC"));
    for (int r = 0; r < sog_->RecordCount(); ++r)
      if (sog_->ValoreRiga(r, f).toString().toUpper().startsWith(cerca)) return sog_->MoveTo(r);
  }
  return sog_->First();
}

// Typing in the grid extends the search text in upper case without reloading; the filter takes
// effect at the next BQueryClick.
void ElencoSoggetti::DigitaInGriglia(const QString& testo) { filtri.cerca += testo.toUpper(); }

void ElencoSoggetti::BackspaceInGriglia() { filtri.cerca.chop(1); }

// Moves the cursor to the row. The Post runs the hooks, so in normal work the change of selection
// is announced from there.
bool ElencoSoggetti::Spunta(qint64 id, bool spuntato) {
  if (!sog_->Locate(QStringLiteral("PROGRESSIVO"), id)) return false;
  sog_->Edit();
  sog_->SetValue(QStringLiteral("SELEZIONATO"), spuntato ? QStringLiteral("S") : QStringLiteral("N"));
  return sog_->Post();
}

// Tag 0 flips the tick of one row, 1 ticks, 2 unticks, and other values invert. A null `mostrati`
// means the whole list, whereas an empty list means that no row is touched.
void ElencoSoggetti::Seleziona(int tag, qint64 id, const QList<qint64>* mostrati) {
  if (tag == 0) {
    // The current tick is read from the cursor's row, so the row has to be located before Spunta
    // is given the opposite value.
    if (sog_->Locate(QStringLiteral("PROGRESSIVO"), id))
      Spunta(id, sog_->Value("SELEZIONATO").toString() != QLatin1String("S"));
    return;
  }
  // Suspends the posting hooks for the loop; the cursor is saved too, because the loop walks the
  // list with it.
  sog_->Tag = 999;
  const DataSet::Bookmark segno = sog_->GetBookmark();
  const QSet<qint64> dove = mostrati ? QSet<qint64>(mostrati->cbegin(), mostrati->cend()) : QSet<qint64>();
  for (bool r = sog_->First(); r && !sog_->Eof(); r = sog_->Next()) {
    const qint64 p = sog_->Value("PROGRESSIVO").toLongLong();
    if (mostrati && !dove.contains(p)) continue;
    const bool era = sog_->Value("SELEZIONATO").toString() == QLatin1String("S");
    const bool ora = tag == 1 ? true : tag == 2 ? false : !era;
    // Rows that already have the wanted state are not posted.
    if (ora == era) continue;
    sog_->Edit();
    sog_->SetValue(QStringLiteral("SELEZIONATO"), ora ? QStringLiteral("S") : QStringLiteral("N"));
    sog_->Post();
  }
  sog_->GotoBookmark(segno);
  // The tag is restored before the callback, so anything it posts follows the normal rules again.
  sog_->Tag = 0;
  if (selezioniCambiate) selezioniCambiate();
}

// Rebuilds sel_ from the ticked rows, reading each record again from SOGGETTI, and returns how
// many were loaded. `ordine` sets both the sequence and the limit: with 5 and 9 ticked, an order
// of 9, 2, 5 gives 9 then 5, and a ticked row missing from it is left out.
int ElencoSoggetti::PreparaSelezioni(const QList<qint64>* ordine) {
  if (!sog_->Active() || sog_->RecordCount() == 0) return 0;
  // Emptied before the ticks are counted, so a call that finds none does not leave the records of
  // an earlier one.
  sel_->Close();
  sel_->Open();
  if (NumeroSelezionati() == 0) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgNessunSoggettoSelezionato), TMInformazione,
                                QStringLiteral("Ok"));
    return 0;
  }
  QList<qint64> ids;
  const int fSel = sog_->FindField(QStringLiteral("SELEZIONATO"));
  const int fId = sog_->FindField(QStringLiteral("PROGRESSIVO"));
  if (ordine) {
    ids = *ordine;
  } else {
    for (int r = 0; r < sog_->RecordCount(); ++r) ids << sog_->ValoreRiga(r, fId).toLongLong();
  }
  QSet<qint64> selezionati;
  for (int r = 0; r < sog_->RecordCount(); ++r)
    if (sog_->ValoreRiga(r, fSel).toString() == QLatin1String("S")) selezionati << sog_->ValoreRiga(r, fId).toLongLong();
  for (qint64 id : ids) {
    if (id <= 0 || !selezionati.contains(id)) continue;
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=:P"));
    q.SetParametro(QStringLiteral("P"), id);
    // A subject no longer in the database is passed over, so the result can be lower than the
    // number of ticks.
    if (!q.Open() || q.RecordCount() == 0) continue;
    CopiaRecord(*sel_, q, false, true, 0);
  }
  return sel_->RecordCount();
}

// Gives the whole SOGGETTI record, not the shorter row of the list, or an empty text when it
// cannot be read.
QString ElencoSoggetti::XMLSoggetto(qint64 id) {
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=:P"));
  q.SetParametro(QStringLiteral("P"), id);
  if (!q.Open() || q.RecordCount() == 0) return {};
  return FromTabellaToXML(q, QStringLiteral("SOGGETTI"), 1, dm_.interazione());
}

// Builds one record from two rows: identity and contact data come from the address, commercial and
// accounting data from its parent. PROGRESSIVO is therefore the key of the address. The left join
// keeps an address whose parent is missing, with the parent's columns empty.
QString ElencoSoggetti::IndirizzoUnito(qint64 indirizzo) {
  static const char* const propri[] = {
      "PROGRESSIVO", "TIPOINDIRIZZO", "IDPADRE", "TIPOSOGG", "IDENTIFICATIVO", "RAGSOC", "INDIRIZZO",
      "CAP", "CITTA", "PROV", "NAZIONE", "TELEF", "TELEF2", "CELLULARE", "FAX", "EMAIL", "EMAILCERT",
      "PIVA", "CFISC"};
  // A column belongs in just one of the two lists, since each name becomes one element of the XML
  // and a repeated one would be ambiguous when read back by name.
  static const char* const delSoggetto[] = {
      "IDLIQUIDATORE", "IDCORRIERE", "CATMERC", "ZONA", "LISTINO", "PAG", "RESA", "CONS", "IMBA",
      "TRASP", "BANCA", "BANCA_INTERNA", "IVA", "ESENTEIVA1", "ESENTEIVA2", "ESENTEIVA3",
      "ESENTEIVA4", "SOSPIVA", "SPOSTAGEN", "SPOSTAFEB", "SPOSTAMAR", "SPOSTAAPR", "SPOSTAMAG",
      "SPOSTAGIU", "SPOSTALUG", "SPOSTAAGO", "SPOSTASET", "SPOSTAOTT", "SPOSTANOV", "SPOSTADIC",
      "AGENTE", "PROVVBASE", "RITENUTA", "RITENUTA_ALIQ", "PARTITARIO", "PARTITARIO_DESCR",
      "CONTROP_ACQ", "CONTROP_ACQ_DESCR", "CONTROP_VEND", "CONTROP_VEND_DESCR", "NOTE",
      "RAGSOC_DV", "INDIRIZZO_DV", "CAP_DV", "CITTA_DV", "PROV_DV", "NAZIONE_DV", "TELEF_DV",
      "FAX_DV", "CANCELLATO", "PRIVACY", "DATAPRIVACY", "RITENUTA_PERC", "CONDIZIONI"};
  QStringList colonne;
  for (const char* c : propri) colonne << QStringLiteral("S1.") + QLatin1String(c);
  for (const char* c : delSoggetto) colonne << QStringLiteral("S2.") + QLatin1String(c);
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select ") + colonne.join(QStringLiteral(", ")) +
           QStringLiteral(" from SOGGETTI S1 left join SOGGETTI S2 on S2.PROGRESSIVO=S1.IDPADRE "
                          "where S1.PROGRESSIVO=:P"));
  q.SetParametro(QStringLiteral("P"), indirizzo);
  if (!q.Open() || q.RecordCount() == 0) return {};
  return FromTabellaToXML(q, QStringLiteral("SOGGETTI"), 1, dm_.interazione());
}

// Lets the user pick the subject or one of its addresses. It returns 6 when RisultatoModale holds
// the record, 7 when the choice was dropped or the chosen record could not be read, and 0 when
// there was nothing to choose from.
int ElencoSoggetti::Scegli(qint64 id) {
  if (id <= 0) return 0;
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select * from SOGGETTI where (PROGRESSIVO=:P or IDPADRE=:P) and "
                          "((CANCELLATO<>'S') or (CANCELLATO is null)) order by IDPADRE, PROGRESSIVO"));
  q.SetParametro(QStringLiteral("P"), id);
  if (!q.Open()) return 0;
  QList<qint64> ids;
  QStringList voci;
  for (bool r = q.First(); r; r = q.Next()) {
    const bool soggetto = q.Value("PROGRESSIVO").toLongLong() == id;
    const QString voce = soggetto ? q.Value("TIPOINDIRIZZO").toString()
                                  : q.Value("TIPOINDIRIZZO").toString() + QStringLiteral("  -  ") +
                                        q.Value("INDIRIZZO").toString() + QStringLiteral(" (") +
                                        q.Value("PROV").toString() + QLatin1Char(')');
    if (soggetto) {
      // The subject goes to the head whatever order the query gives, because index 0 is read below
      // as the subject itself. The keys and the captions are filled in parallel, so the index of
      // the answer serves both.
      ids.prepend(id);
      voci.prepend(voce);
    } else {
      ids << q.Value("PROGRESSIVO").toLongLong();
      voci << voce;
    }
  }
  // With a single entry there is nothing to ask, and the subject is handed over without a dialog.
  if (ids.size() < 2) {
    const QString xml = XMLSoggetto(id);
    if (xml.isEmpty()) return 0;
    dm_.RisultatoModale = xml;
    return 6;
  }
  QVariant scelta;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Opzioni), QStringLiteral("Scelta indirizzo multiplo"),
                    QVariant(voci), QVariant(voci), QVariantList{0}, scelta, true) != 1)
    return 7;
  bool ok = false;
  const int i = PrimoDellaRisposta(scelta).toInt(&ok);
  if (!ok || i < 0 || i >= ids.size()) return 7;
  // An address is merged with its parent's data, so the receiver gets a complete record in both
  // cases.
  const QString xml = i == 0 ? XMLSoggetto(id) : IndirizzoUnito(ids.at(i));
  if (xml.isEmpty()) return 7;
  dm_.RisultatoModale = xml;
  return 6;
}

// The same handover for an address already known, without a dialog: 6 with the record ready, 0
// when the key is 0 or the address cannot be read.
int ElencoSoggetti::ScegliIndirizzo(qint64 indirizzo) {
  if (indirizzo == 0) return 0;
  const QString xml = IndirizzoUnito(indirizzo);
  if (xml.isEmpty()) return 0;
  dm_.RisultatoModale = xml;
  return 6;
}

// The text is made from the row of the list, so it carries the list's fields, ticks and derived
// ones included, under its own kind SOGGETTI_OV. The cursor moves to that row.
QString ElencoSoggetti::TestoTrascinamento(qint64 id) {
  if (!sog_->Locate(QStringLiteral("PROGRESSIVO"), id)) return {};
  return FromTabellaToXML(*sog_, QStringLiteral("SOGGETTI_OV"), 1, dm_.interazione());
}

QString ElencoSoggetti::TipoNuovo() {
  // The five switches and the names below share one index, so both must keep the same order.
  const bool spunte[] = {filtri.clienti, filtri.fornitori, filtri.corrieri, filtri.agenti, filtri.liquidatori};
  static const QStringList nomi = {"CLIENTE", "FORNITORE", "CORRIERE", "AGENTE", "LIQUIDATORE"};
  int quante = 0, quale = -1;
  for (int i = 0; i < 5; ++i)
    if (spunte[i]) {
      ++quante;
      quale = i;
    }
  if (quante == 1) return nomi.at(quale);
  QVariant scelta;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Opzioni), QStringLiteral("Nuovo soggetto:"), QVariant(nomi),
                    QVariant(nomi), QVariantList{0}, scelta, true) != 1)
    return {};
  bool ok = false;
  const int i = PrimoDellaRisposta(scelta).toInt(&ok);
  if (!ok || i < 0 || i >= 5) return {};
  return LetteraTipoSoggetto(nomi.at(i));
}

// Scans the rows by index and leaves the cursor alone; a key that is not in the list gives an
// empty text.
QString ElencoSoggetti::TipoDiRiga(qint64 id) const {
  const int fId = sog_->FindField(QStringLiteral("PROGRESSIVO"));
  const int fTipo = sog_->FindField(QStringLiteral("TIPOSOGG"));
  for (int r = 0; r < sog_->RecordCount(); ++r)
    if (sog_->ValoreRiga(r, fId).toLongLong() == id) return NomeTipoSoggetto(sog_->ValoreRiga(r, fTipo).toString());
  return {};
}

// Cancelling is a flag, not a deletion, and the same command takes it off again: a subject marked
// S goes back to N.
bool ElencoSoggetti::Cancella(qint64 id) {
  if (sog_->RecordCount() == 0 || id == 0 || !sog_->Locate(QStringLiteral("PROGRESSIVO"), id)) return false;
  if (dm_.interazione().Messaggio(QString::fromUtf8(DomandaCancellaSoggetto), TMDomanda, QStringLiteral("Sì;No")) ==
      PrimoPulsante + 1)
    return false;
  const QString flag =
      sog_->Value("CANCELLATO").toString().trimmed() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
  QString errore;
  // The subject and its addresses change in a single statement, so they cannot end up with
  // different flags through this command.
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update SOGGETTI set CANCELLATO=? where PROGRESSIVO=? or IDPADRE=?"),
                         {flag, id, id}, &errore)) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgCancellazioneNonRiuscita), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  if (flag == QLatin1String("S")) filtri.cancellati = true;  // so the row stays visible
  // The reload rebuilds the rows and moves the cursor, hence the repositioning on the key
  // afterwards.
  BQueryClick();
  PosizionaSoggetto(id, QString());
  return true;
}

// Accepts exactly one existing file with the extension XLS or XLSX, in any case, and returns false
// for the rest without a message. The list is not reloaded here after the import.
bool ElencoSoggetti::ImportaFoglio(const QStringList& file) {
  if (file.size() != 1) return false;
  const QFileInfo f(file.first());
  const QString ext = f.suffix().toUpper();
  if (!f.exists() || (ext != QLatin1String("XLS") && ext != QLatin1String("XLSX"))) return false;
  const EsitoImportazione e = ImportaAnagraficaSoggetti(dm_, f.absoluteFilePath());
  return e.eseguita;
}

}  // namespace orv
