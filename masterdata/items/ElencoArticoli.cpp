/*
 * Fills an in-memory table, art_, with the items that match the filters, and keeps the ticked ones
 * in a second table, sel_, which survives a new search. The query builders return SQL with its
 * values in the order of the placeholders, and Carica runs it and copies the rows. Post events
 * mirror ticks between the two tables; the Tag of each table marks changes made by the code
 * itself, so that the events do not answer one another. Drags, drops, imports and the popup
 * commands, dispatched by name in Comando, work on these two tables and on the database.
 */
#include "masterdata/items/ElencoArticoli.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "masterdata/items/Comuni.h"
#include "masterdata/pricelists/ImportaAnagrafiche.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Row limit used when the caller passes a negative one.
constexpr int kSenzaLimite = 1000000;
constexpr char kRadiceTrascinamento[] = "ARTICOLI_OV";
constexpr char kBarcodeNonTrovato[] =
    "Impossibile posizionarsi sull'articolo desiderato. \rArticolo non presente in "
    "anagrafica. ";
constexpr char kErroreSconosciuto[] =
    "Un errore sconosciuto impedisce la corretta esecuzione della procedura.";

// The columns of ARTICOLI are qualified by name, so a statement using this list must leave that
// table without another alias.
const char* const kColonneArticoli =
    "ARTICOLI.*, COLLOCAZIONI.POSIZIONE1, COLLOCAZIONI.POSIZIONE2";

struct Colonna {
  const char* nome;
  TipoDato tipo;
  int dimensione;
};
// Carica matches these names with the columns of the statement, and a name the statement lacks
// stays null. SELEZIONATO, _QTASEL, DISPO and GIORNIOBSOLESCENZA are set by the rules in this
// class; the last holds the marker 0 or 22, not a number of days.
const Colonna kColonne[] = {
    {"PROGRESSIVO", TipoDato::Intero64, 0},  {"CODFORNITORE", TipoDato::Testo, 50},
    {"FAMART", TipoDato::Testo, 15},         {"CATART", TipoDato::Testo, 15},
    {"CODART", TipoDato::Testo, 50},         {"CODCOMPOSTO", TipoDato::Testo, 100},
    {"FILIFORNITORE", TipoDato::Intero64, 0}, {"DESCRIZIONE", TipoDato::Memo, 0},
    {"DESCR3", TipoDato::Testo, 100},        {"UM", TipoDato::Testo, 3},
    {"SCMIN", TipoDato::Reale, 0},           {"GIAC", TipoDato::Reale, 0},
    {"QTAODC", TipoDato::Reale, 0},          {"QTAOAF", TipoDato::Reale, 0},
    {"PRZQTA", TipoDato::Intero, 0},         {"COSTONETTO", TipoDato::Reale, 0},
    {"COSTONETTISSIMO", TipoDato::Reale, 0}, {"PV1", TipoDato::Reale, 0},
    {"PV2", TipoDato::Reale, 0},             {"PV3", TipoDato::Reale, 0},
    {"PV4", TipoDato::Reale, 0},             {"PV5", TipoDato::Reale, 0},
    {"PV6", TipoDato::Reale, 0},             {"PV7", TipoDato::Reale, 0},
    {"PV8", TipoDato::Reale, 0},             {"CODICEEAN13", TipoDato::Testo, 50},
    {"INVENT", TipoDato::Testo, 1},          {"GESTITO", TipoDato::Testo, 1},
    {"FAMSCO", TipoDato::Testo, 100},        {"FAMSTAT", TipoDato::Testo, 100},
    {"GRUPPOMERC", TipoDato::Testo, 250},    {"NDISTINTA", TipoDato::Intero, 0},
    {"NCONNESSIONI", TipoDato::Intero, 0},   {"NALTERNATIVI", TipoDato::Intero, 0},
    {"NCOMPLETAMENTO", TipoDato::Intero, 0}, {"DATAULTPREZZO", TipoDato::Data, 0},
    {"POSIZIONE1", TipoDato::Testo, 50},     {"POSIZIONE2", TipoDato::Testo, 50},
    {"SELEZIONATO", TipoDato::Testo, 1},     {"_QTASEL", TipoDato::Reale, 0},
    {"DISPO", TipoDato::Reale, 0},           {"GIORNIOBSOLESCENZA", TipoDato::Intero, 0},
};

void Aggiungi(QStringList& c, const QString& condizione) { c << condizione; }

// Each condition brings its own leading "and", so the result fits after "where (1=1)" and an empty
// list adds nothing.
QString Unisci(const QStringList& c) {
  QString s;
  for (const QString& x : c) s += QStringLiteral(" and ") + x;
  return s;
}

bool InteroPositivo(const QString& w) {
  bool ok = false;
  const qint64 v = w.toLongLong(&ok);
  return ok && v > 0;
}

double Reale(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The price-age marker of a row: 22 when its last price is older than the limit.
int Obsolescenza(const QVariant& data, int limite) {
  // With a limit of 30, a price 30 days old gives 0 and one 31 days old gives 22. A limit of zero
  // or less switches the marker off, and an item without a valid date is not marked.
  if (limite <= 0 || data.isNull()) return 0;
  const QDate d = data.toDate();
  if (!d.isValid()) return 0;
  return d.daysTo(QDate::currentDate()) > limite ? 22 : 0;
}

}  // namespace

QString FiltroUtenteArticoli(const TDM_RK& dm) {
  // Empty when there is no user row or it has no FILTRO_ART column. The text is a piece of SQL
  // that goes into the statement as it stands, so it has to be a valid condition on the item
  // columns.
  if (dm.QUtente.isEmpty() || dm.QUtente.indexOf(QStringLiteral("FILTRO_ART")) < 0) return {};
  return dm.QUtente.value(QStringLiteral("FILTRO_ART")).toString().trimmed();
}

IstruzioneArticoli ConFiltroUtente(IstruzioneArticoli istruzione, const QString& filtro) {
  // The statement becomes a derived table and the filter is applied outside it, so an "or" inside
  // the statement cannot let rows past the filter. The derived table is called ARTICOLI so that a
  // filter qualifying its columns that way still resolves. An empty statement stays empty, because
  // callers test vuota().
  if (filtro.trimmed().isEmpty() || istruzione.vuota()) return istruzione;
  istruzione.sql = QStringLiteral("select * from (") + istruzione.sql +
                   QStringLiteral(") ARTICOLI where (") + filtro + QStringLiteral(")");
  return istruzione;
}

// Each condition is added together with its values, since the placeholders are positional. Two
// cases, movimentati and the barcode search, throw away what was collected and build their own
// statement; there only the user's filter still applies.
IstruzioneArticoli QueryArticoli(const FiltriArticoli& f, const QString& filtroUtente) {
  IstruzioneArticoli r;
  QStringList c;
  if (f.soloGestiti) Aggiungi(c, QStringLiteral("(GESTITO<>'N')"));
  if (f.giacenzaPositiva) Aggiungi(c, QStringLiteral("(GIAC>0)"));
  // Stock 5, minimum 10, 3 in QTAOAF and 1 in QTAODC give 5 - 10 + 3 - 1 = -3, so the item is
  // listed. Negative stock qualifies whatever the other figures. The outer brackets keep the "or"
  // inside this one condition.
  if (f.sottoscorta) Aggiungi(c, QStringLiteral("((GIAC-SCMIN+QTAOAF-QTAODC<0) or (GIAC<0))"));
  if (f.gruppo && !f.testoGruppo.trimmed().isEmpty()) {
    Aggiungi(c, QStringLiteral("(GRUPPOMERC like ?)"));
    r.valori << f.testoGruppo.trimmed() + QLatin1Char('%');
  }
  if (f.cod1 || f.cod2) {
    const QString t = f.testoCodice.trimmed();
    // Only the first dot divides the text: "AB.12" gives AB and 12, "A.B.C" gives A and "B.C".
    // Without a dot the second part is empty and cod2 adds no condition.
    const int punto = t.indexOf(QLatin1Char('.'));
    const QString p1 = punto < 0 ? t : t.left(punto);
    const QString p2 = punto < 0 ? QString() : t.mid(punto + 1);
    if (f.cod1 && !p1.isEmpty()) {
      Aggiungi(c, QStringLiteral("(FAMART=?)"));
      r.valori << p1;
    }
    if (f.cod2 && !p2.isEmpty()) {
      Aggiungi(c, QStringLiteral("(CATART=?)"));
      r.valori << p2;
    }
  }
  const QString t = f.cerca.trimmed();
  // ovunque forces the search by id, and a mode outside 0 to 5 is brought to the nearer end.
  const int modo = f.ovunque ? 0 : qBound(0, f.modo, 5);
  if (!t.isEmpty()) {
    switch (modo) {
      case 0: {
        bool ok = false;
        const qint64 id = t.toLongLong(&ok);
        Aggiungi(c, QStringLiteral("(PROGRESSIVO=?)"));
        // Text that is not a number searches for id 0 instead of dropping the condition, which
        // would list items as if nothing had been typed.
        r.valori << (ok ? id : 0);
        break;
      }
      case 1:
        // Modes 1 and 3 match from the start of the code, modes 2 and 4 anywhere in it.
        Aggiungi(c, QStringLiteral("((CODCOMPOSTO like ?) or (CODART like ?))"));
        r.valori << t + QLatin1Char('%') << t + QLatin1Char('%');
        break;
      case 2:
        Aggiungi(c, QStringLiteral("(CODCOMPOSTO like ?)"));
        r.valori << QLatin1Char('%') + t + QLatin1Char('%');
        break;
      case 3:
        Aggiungi(c, QStringLiteral("(CODFORNITORE like ?)"));
        r.valori << t + QLatin1Char('%');
        break;
      case 4:
        Aggiungi(c, QStringLiteral("(CODFORNITORE like ?)"));
        r.valori << QLatin1Char('%') + t + QLatin1Char('%');
        break;
      default:
        Aggiungi(c, QStringLiteral("((CODICEEAN13 like ?) or (PROGRESSIVO in (select ARTICOLO "
                                   "from BARCODE where CODICEABARRE=?)))"));
        r.valori << QLatin1Char('%') + t + QLatin1Char('%') << t;
        break;
    }
  }
  if (!f.posizione1.isEmpty()) {
    Aggiungi(c, QStringLiteral("(POSIZIONE1=?)"));
    r.valori << f.posizione1;
  }
  if (!f.posizione2.isEmpty()) {
    Aggiungi(c, QStringLiteral("(POSIZIONE2=?)"));
    r.valori << f.posizione2;
  }
  if (!f.famsco.isEmpty()) {
    Aggiungi(c, QStringLiteral("(FAMSCO=?)"));
    r.valori << f.famsco;
  }
  if (f.descrizione) {
    // Blanks, plus signs and bars separate words, so "tubo+rame" asks for two words, joined by
    // "and" or by "or" as descrizioneOr says. The two descriptions are searched as one text;
    // without coalesce a null in either would make the whole text null and the item would not be
    // found.
    const QStringList parole = f.testoDescrizione.trimmed().split(
        QRegularExpression(QStringLiteral("[ +|]")), Qt::SkipEmptyParts);
    QStringList d;
    for (const QString& w : parole) {
      d << QStringLiteral("((coalesce(DESCRIZIONE, '') || ' ' || coalesce(DESCR3, '')) "
                          "containing ?)");
      r.valori << w.toUpper();
    }
    // Text made only of separators leaves no words and adds no condition; empty brackets would
    // break the statement.
    if (!d.isEmpty())
      Aggiungi(c, QLatin1Char('(') +
                      d.join(f.descrizioneOr ? QStringLiteral(" or ") : QStringLiteral(" and ")) +
                      QLatin1Char(')'));
  }
  const QString base = QStringLiteral("Select ") + QLatin1String(kColonneArticoli) +
                       QStringLiteral(" from ARTICOLI left join COLLOCAZIONI on "
                                      "ARTICOLI.PROGRESSIVO=COLLOCAZIONI.ARTICOLO ");
  if (f.movimentati) {
    // Every item on a document row dated in the range; the other filters do not apply.
    r.valori = {f.dal, f.al};
    // The inner distinct lists an item once however many document rows carry it. ARTICOLO>0 leaves
    // out rows without an item, such as those CancellaArticolo has set to 0.
    r.sql = QStringLiteral(
                "Select A.*, C.POSIZIONE1, C.POSIZIONE2 from (select distinct D.ARTICOLO as ID "
                "from DOCT T join DOCD D on D.RIFTESTA=T.PROGRESSIVO where D.ARTICOLO>0 and "
                "T.DATAEMISS>=? and T.DATAEMISS<=?) M join ARTICOLI A on A.PROGRESSIVO=M.ID "
                "left join COLLOCAZIONI C on C.ARTICOLO=A.PROGRESSIVO");
    return ConFiltroUtente(r, filtroUtente);
  }
  if (modo == 5 && !t.isEmpty()) {
    // The barcode is looked for anywhere in the item's own code but must match exactly in BARCODE.
    // The list of values is replaced here too, because the other filters are not in this
    // statement.
    r.valori = {QLatin1Char('%') + t + QLatin1Char('%'), t};
    r.sql = base + QStringLiteral(" where (ARTICOLI.CODICEEAN13 like ?) or (ARTICOLI.PROGRESSIVO "
                                  "in (select ARTICOLO from BARCODE where CODICEABARRE=?))");
    return ConFiltroUtente(r, filtroUtente);
  }
  // The brackets keep an "or" inside the user's filter from undoing the conditions before it.
  if (!filtroUtente.trimmed().isEmpty()) Aggiungi(c, QLatin1Char('(') + filtroUtente + QLatin1Char(')'));
  r.sql = base + QStringLiteral(" where (1=1) ") + Unisci(c);
  return r;
}

IstruzioneArticoli QueryArticoliOmni(const FiltriArticoli& f, const QString& filtroUtente) {
  IstruzioneArticoli r;
  // The search box comes first and the description text stands in when it is blank. With neither,
  // the empty statement tells the caller that there is nothing to run.
  QString t = f.cerca.trimmed();
  if (t.isEmpty()) t = f.testoDescrizione.trimmed();
  if (t.isEmpty()) return r;
  // This condition belongs to the first part of the union only; items found through a link or a
  // barcode are listed whatever their GESTITO.
  QStringList c{QStringLiteral("(ARTICOLI.GESTITO<>'N')")};
  // Every word must be found, each in at least one of the columns. For "tubo 12" the first word
  // adds four values and the second five, since 12 can also be an id.
  for (const QString& w : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString like = QLatin1Char('%') + w + QLatin1Char('%');
    QString x = QStringLiteral(
        "(ARTICOLI.CODFORNITORE like ?) or (ARTICOLI.CODCOMPOSTO like ?) or "
        "(ARTICOLI.DESCRIZIONE like ?) or (ARTICOLI.CODICEEAN13 like ?)");
    r.valori << like << like << like << like;
    if (InteroPositivo(w)) {
      x += QStringLiteral(" or (ARTICOLI.PROGRESSIVO=?)");
      r.valori << w.toLongLong();
    }
    c << QLatin1Char('(') + x + QLatin1Char(')');
  }
  // Link codes and barcodes are compared with the whole text, not word by word. These two values
  // come last because their placeholders follow those of the words.
  const QString intero = QLatin1Char('%') + t + QLatin1Char('%');
  r.valori << intero << intero;
  // The ids of the three ways, each once, then their rows: a union of whole rows would have
  // to compare the descriptions too.
  r.sql = QStringLiteral("Select ") + QLatin1String(kColonneArticoli) +
          QStringLiteral(" from (select PROGRESSIVO as ID from ARTICOLI where ") +
          c.join(QStringLiteral(" and ")) +
          QStringLiteral(" union select PROGRESSIVOART from CONNESSIONI where CODICELIS like ? "
                         "union select ARTICOLO from BARCODE where CODICEABARRE like ?) U "
                         "join ARTICOLI on ARTICOLI.PROGRESSIVO=U.ID left join COLLOCAZIONI on "
                         "COLLOCAZIONI.ARTICOLO=ARTICOLI.PROGRESSIVO");
  return ConFiltroUtente(r, filtroUtente);
}

void StrutturaTabellaArticoli(MemTable& t, bool conOrdine) {
  for (const Colonna& c : kColonne)
    t.AggiungiCampo(QString::fromLatin1(c.nome), c.tipo, c.dimensione);
  // ORDINE exists only in the selections, where PrimaDiPostare numbers the rows.
  if (conOrdine) t.AggiungiCampo(QStringLiteral("ORDINE"), TipoDato::Intero);
}

ElencoArticoli::ElencoArticoli(TDM_RK& dm)
    : dm_(dm), art_(std::make_unique<MemTable>()), sel_(std::make_unique<MemTable>()) {
  StrutturaTabellaArticoli(*art_, false);
  StrutturaTabellaArticoli(*sel_, true);
  // Both tables are searched by id again and again, once per loaded row in SincroSelezioni, hence
  // the index.
  art_->AggiungiIndice(QStringLiteral("PROGRESSIVO"));
  sel_->AggiungiIndice(QStringLiteral("PROGRESSIVO"));
  // One handler serves both tables and tells them apart by address, so a rule placed there holds
  // for the list and for the selections.
  const auto prima = [this](DataSet& t) { return PrimaDiPostare(t); };
  art_->BeforePost = prima;
  sel_->BeforePost = prima;
  art_->AfterPost = [this](DataSet&) { DopoPostArt(); };
  sel_->AfterPost = [this](DataSet&) { DopoPostSelezioni(); };
  art_->Open();
  sel_->Open();
}

ElencoArticoli::~ElencoArticoli() {
  // The tables' events call back into this object: none may run while it goes.
  art_->BeforePost = nullptr;
  art_->AfterPost = nullptr;
  sel_->BeforePost = nullptr;
  sel_->AfterPost = nullptr;
}

// --- posting rules ----------------------------------------------------------------------------

bool ElencoArticoli::PrimaDiPostare(DataSet& t) {
  // The Tag tested is that of art_, also when the row being posted belongs to sel_: while a mass
  // change has it at 999, neither table goes through the rules.
  if (art_->Tag == 999) return true;
  if (&t == sel_.get()) {
    // The number is taken at every post of a selection, not only at the first, so a row edited
    // later moves to a higher ORDINE.
    ++ordinamento_selezioni;
    t.SetValue(QStringLiteral("ORDINE"), ordinamento_selezioni);
  }
  t.SetValue(QStringLiteral("GIORNIOBSOLESCENZA"),
             Obsolescenza(t.Value(QStringLiteral("DATAULTPREZZO")), dm_.ObsolescenzaPrezzi));
  if (t.IsNull(QStringLiteral("SELEZIONATO"))) t.SetValue(QStringLiteral("SELEZIONATO"), "N");
  if (t.IsNull(QStringLiteral("_QTASEL"))) t.SetValue(QStringLiteral("_QTASEL"), 0);
  const bool spuntato = t.Value(QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S");
  // An unticked row has quantity 0. A ticked row without a quantity takes Forza_Qta_1; if that is
  // -1, the next step asks the user.
  if (!spuntato)
    t.SetValue(QStringLiteral("_QTASEL"), 0);
  else if (t.Value(QStringLiteral("_QTASEL")).toDouble() == 0)
    t.SetValue(QStringLiteral("_QTASEL"), Forza_Qta_1);
  // -1 is a request to ask, not a quantity. The answer brings unit and quantity; if the dialog is
  // cancelled the -1 is still there and becomes 0 below, so it does not stay in the row.
  if (t.Value(QStringLiteral("_QTASEL")).toDouble() == -1) {
    QVariant r;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::UMQta), QStringLiteral("UM/Quantità"), {}, {},
                      QVariantList{t.Value(QStringLiteral("UM")), 1}, r, true) == 1) {
      const QVariantList l = r.toList();
      t.SetValue(QStringLiteral("UM"), l.value(0));
      t.SetValue(QStringLiteral("_QTASEL"), l.value(1).toDouble());
    }
    if (t.Value(QStringLiteral("_QTASEL")).toDouble() == -1) t.SetValue(QStringLiteral("_QTASEL"), 0);
  }
  // Stock 10, QTAOAF 5 and QTAODC 8 give 7, with nulls counted as 0. Carica repeats this formula
  // and the price-age marker for loaded rows, so a change here has to be made there too.
  t.SetValue(QStringLiteral("DISPO"), Reale(t.Value(QStringLiteral("GIAC"))) +
                                          Reale(t.Value(QStringLiteral("QTAOAF"))) -
                                          Reale(t.Value(QStringLiteral("QTAODC"))));
  return true;
}

void ElencoArticoli::DopoPostArt() {
  const int tag = art_->Tag;
  // Tag 1 means a load and 999 a mass change; in both cases the selections are left alone or
  // brought into line afterwards.
  if (tag == 999 || tag == 10 || tag == 1) return;
  // Marks the changes to sel_ below as ours, so that DopoPostSelezioni does not answer them.
  sel_->Tag = 1;
  const qint64 id = art_->Value(QStringLiteral("PROGRESSIVO")).toLongLong();
  const bool spuntato =
      art_->Value(QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S");
  const bool presente = sel_->Locate(QStringLiteral("PROGRESSIVO"), id);
  if (!spuntato && presente)
    sel_->Delete();
  else if (spuntato && !presente)
    CopiaRecord(*sel_, *art_, false, true, 0);
  sel_->Tag = 0;
  Avvisa();
}

void ElencoArticoli::DopoPostSelezioni() {
  // Tag 1 means that the change comes from this class, not from the selections panel.
  if (sel_->Tag == 1) return;
  sel_->Tag = 1;
  if (sel_->Value(QStringLiteral("SELEZIONATO")).toString() != QLatin1String("S")) {
    const qint64 id = sel_->Value(QStringLiteral("PROGRESSIVO")).toLongLong();
    if (art_->Active() && art_->Locate(QStringLiteral("PROGRESSIVO"), id) &&
        art_->Value(QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S")) {
      // Tag goes back to 0 around the post in art_, because that post runs DopoPostArt, which
      // deletes the selection and sets the Tag itself. It is raised again for the rest of this
      // method. On this path Avvisa runs twice, so selezioniCambiate has to bear repeated calls.
      sel_->Tag = 0;
      art_->Edit();
      art_->SetValue(QStringLiteral("SELEZIONATO"), "N");
      art_->Post();  // which takes it out of the selections
      sel_->Tag = 1;
    } else if (sel_->Locate(QStringLiteral("PROGRESSIVO"), id)) {
      // Not loaded now: an unticked selection is no selection, so it leaves the panel too.
      sel_->Delete();
    }
  }
  sel_->Tag = 0;
  Avvisa();
}

void ElencoArticoli::Avvisa() {
  if (selezioniCambiate) selezioniCambiate();
}

// --- loading ----------------------------------------------------------------------------------

bool ElencoArticoli::EseguiQueryArticoli(int limite, const QString& stringa_query,
                                         const QVariantList& valori) {
  // A statement handed in by the caller gets the user's filter as well, so it cannot show items
  // the filter would hide.
  IstruzioneArticoli i = stringa_query.isEmpty()
                             ? QueryArticoli(filtri, FiltroUtenteArticoli(dm_))
                             : ConFiltroUtente({stringa_query, valori}, FiltroUtenteArticoli(dm_));
  return Carica(i, limite);
}

bool ElencoArticoli::EseguiQueryArticoliOmni() {
  const IstruzioneArticoli i = QueryArticoliOmni(filtri, FiltroUtenteArticoli(dm_));
  // Without a search text the rows already loaded stay as they are.
  if (i.vuota()) return false;
  return Carica(i, -1);
}

void ElencoArticoli::BQueryClick() {
  // The same button starts and stops: a click during a load asks for a halt instead of starting a
  // second load over the first.
  if (inCaricamento_) {
    Ferma();
    return;
  }
  if (Ricerca_Omni || filtri.ovunque)
    EseguiQueryArticoliOmni();
  else
    EseguiQueryArticoli(-1);
}

// The current row is remembered, the table emptied, the rows counted and then copied in batches,
// and the cursor put back as near as possible to where it was. A load that is stopped keeps the
// rows copied so far and still returns true.
bool ElencoArticoli::Carica(const IstruzioneArticoli& istruzione, int limite) {
  fermo_ = false;
  inCaricamento_ = true;
  const bool ricorda = art_->Active() && art_->RecordCount() > 0;
  const qint64 p = ricorda ? art_->Value(QStringLiteral("PROGRESSIVO")).toLongLong() : 0;
  const QString c = ricorda ? art_->Value(QStringLiteral("CODCOMPOSTO")).toString() : QString();
  art_->Close();
  // Stays at 1 until fine(), so that posts made during the load do not touch the selections, which
  // must survive a new search.
  art_->Tag = 1;
  // Every return from here on goes through this function. Without it the Tag would stay at 1 and
  // ticks would no longer reach sel_, while BQueryClick would take each click as a request to
  // stop.
  const auto fine = [this](bool ok) {
    art_->Tag = 0;
    inCaricamento_ = false;
    return ok;
  };
  Attesa attesa(dm_.interazione());
  QVariant n;
  QString errore;
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  const ValoriSql valori(istruzione.valori);
  // The count runs first, on the same statement and values, because the progress display needs a
  // total before the first row arrives.
  if (!PrimoValore(dm_.Connessione,
                   QStringLiteral("select count(*) from (") + istruzione.sql + QLatin1Char(')'),
                   valori, &n, &errore) ||
      !ApriControllato(q, istruzione.sql, valori, &errore)) {
    // Reopened empty, so that the rest of the class finds a usable table even after a failed
    // query.
    art_->Open();
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    totale_ = 0;
    return fine(false);
  }
  totale_ = n.toInt();
  // Called while the table is still closed, with the total known and the statement already open.
  if (primaDiCopiare) primaDiCopiare();
  art_->Open();
  // Where each column of the table is read in the statement's row, and the rules' fields.
  const QSqlRecord rec = q.record();
  const int nc = art_->FieldCount();
  // The positions are looked up once, not for each row. -1 marks a column the statement does not
  // return; its value stays null.
  QVector<int> da(nc, -1);
  for (int k = 0; k < nc; ++k) da[k] = rec.indexOf(art_->Field(k).Nome);
  const int fSel = art_->FindField(QStringLiteral("SELEZIONATO"));
  const int fQta = art_->FindField(QStringLiteral("_QTASEL"));
  const int fDispo = art_->FindField(QStringLiteral("DISPO"));
  const int fObs = art_->FindField(QStringLiteral("GIORNIOBSOLESCENZA"));
  const int fGiac = art_->FindField(QStringLiteral("GIAC"));
  const int fOaf = art_->FindField(QStringLiteral("QTAOAF"));
  const int fOdc = art_->FindField(QStringLiteral("QTAODC"));
  const int fData = art_->FindField(QStringLiteral("DATAULTPREZZO"));
  const int massimo = limite < 0 ? kSenzaLimite : limite;
  // The rows pass the posting rules here, as values, and go into the table in batches that
  // grow with the rows already in (each batch re-reads the table's order, so equal batches
  // would cost the square of the rows); the window sees the progress every 50 rows.
  QVector<QVector<QVariant>> lotto;
  lotto.reserve(50);
  int copiate = 0;
  while (copiate < massimo && !fermo_ && q.next()) {
    QVector<QVariant> riga(nc);
    for (int k = 0; k < nc; ++k)
      if (da[k] >= 0) riga[k] = q.value(da[k]);
    // Rows arrive unticked, also when the item is already among the selections.
    riga[fSel] = QStringLiteral("N");
    riga[fQta] = 0.0;
    riga[fObs] = Obsolescenza(riga[fData], dm_.ObsolescenzaPrezzi);
    riga[fDispo] = Reale(riga[fGiac]) + Reale(riga[fOaf]) - Reale(riga[fOdc]);
    lotto << riga;
    ++copiate;
    // Batches of 50, 50, 100 and 200 rows bring the table to 50, 100, 200 and 400: from the second
    // on, each one doubles it.
    if (lotto.size() >= qMax(50, art_->RecordCount())) {
      art_->AggiungiRighe(lotto);
      lotto.clear();
    }
    if (copiate % 50 == 0 && progresso) progresso(copiate, totale_);
  }
  // The last batch is usually short of its threshold and is still waiting here.
  if (!lotto.isEmpty()) art_->AggiungiRighe(lotto);
  q.finish();
  art_->Refresh();
  art_->First();
  // Tried in turn: the same id, the same code, the first code that begins with the old one, and at
  // last the first row. An empty old code skips the prefix search, as every code begins with it.
  if (ricorda && !art_->Locate(QStringLiteral("PROGRESSIVO"), p) &&
      !art_->Locate(QStringLiteral("CODCOMPOSTO"), c)) {
    for (bool ok = art_->First(); ok && !c.isEmpty(); ok = art_->Next())
      if (art_->Value(QStringLiteral("CODCOMPOSTO")).toString().startsWith(c)) break;
    if (art_->Eof()) art_->First();
  }
  // The loop reports only multiples of 50; this call gives the final count, also for a short or
  // interrupted load.
  if (progresso) progresso(copiate, totale_);
  Avvisa();
  return fine(true);
}

bool ElencoArticoli::PosizionaMemArt(qint64 id) {
  if (!art_->Active()) return false;
  // When the row is already current nothing moves. The row count is tested first because an empty
  // table has no current row to read.
  if (art_->RecordCount() > 0 && art_->Value(QStringLiteral("PROGRESSIVO")).toLongLong() == id)
    return true;
  return art_->Locate(QStringLiteral("PROGRESSIVO"), id);
}

bool ElencoArticoli::EdCercaPropertiesChange() {
  // Thirteen characters are the full length of an EAN-13 code, so in barcode mode the search
  // starts without a click. The result tells whether a search was started, not whether it found
  // something.
  if (filtri.cerca.size() != 13 || filtri.modo != 5 || filtri.ovunque) return false;
  EseguiQueryArticoli(-1);
  // Several matches are treated like none: the text is cleared, ready for the next code, and the
  // user is told.
  if (art_->RecordCount() != 1) {
    filtri.cerca.clear();
    if (cercaSvuotata) cercaSvuotata();
    dm_.interazione().Messaggio(QString::fromUtf8(kBarcodeNonTrovato), TMAvviso,
                                QStringLiteral("Ok"));
  }
  return true;
}

QStringList ElencoArticoli::Proposte(Proposta quale, const QString& posizione1) const {
  // The list opens with an empty entry, which means no filter: QueryArticoli ignores an empty
  // position or discount family. If the query fails, that entry is all the caller gets.
  QStringList lista{QString()};
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  const bool ok =
      quale == Proposta::FamigliaSconto
          ? ApriControllato(q, QStringLiteral("Select distinct FAMSCO from ARTICOLI order by FAMSCO "))
      : quale == Proposta::Posizione1
          ? ApriControllato(q, QStringLiteral("Select distinct POSIZIONE1 from COLLOCAZIONI order "
                                              "by POSIZIONE1 "))
          : ApriControllato(q, QStringLiteral("Select distinct POSIZIONE2 from COLLOCAZIONI where "
                                              "POSIZIONE1=? order by POSIZIONE2"),
                            {posizione1});
  while (ok && q.next())
    if (const QString v = q.value(0).toString().trimmed(); !v.isEmpty()) lista << v;
  return lista;
}

QList<qint64> ElencoArticoli::IdCaricati() const {
  QList<qint64> ids;
  const int f = art_->FindField(QStringLiteral("PROGRESSIVO"));
  // Read by row number, so the cursor stays where it is.
  for (int r = 0; r < art_->RecordCount(); ++r) ids << art_->ValoreRiga(r, f).toLongLong();
  return ids;
}

// --- selections -------------------------------------------------------------------------------

bool ElencoArticoli::Spunta(qint64 id, bool spuntato) {
  // The tick is an ordinary edit and post, so the events set the quantity and update the
  // selections. Fails when the item is not loaded.
  if (!PosizionaMemArt(id) || !art_->Edit()) return false;
  art_->SetValue(QStringLiteral("SELEZIONATO"), spuntato ? "S" : "N");
  return art_->Post();
}

bool ElencoArticoli::SpuntaSelezione(qint64 id, bool spuntato) {
  if (!sel_->Locate(QStringLiteral("PROGRESSIVO"), id) || !sel_->Edit()) return false;
  // Unticking here ends with the row leaving the table, by way of DopoPostSelezioni.
  sel_->SetValue(QStringLiteral("SELEZIONATO"), spuntato ? "S" : "N");
  return sel_->Post();
}

bool ElencoArticoli::ImpostaQuantita(qint64 id, double quantita) {
  // The selection is preferred because the drag text is made from it when there is one. The
  // posting rules still apply: on an unticked row of art_ the quantity returns to 0, on a ticked
  // one 0 becomes Forza_Qta_1 and -1 opens the dialog.
  MemTable& t = sel_->Locate(QStringLiteral("PROGRESSIVO"), id) ? *sel_ : *art_;
  if (&t == art_.get() && !PosizionaMemArt(id)) return false;
  if (!t.Edit()) return false;
  t.SetValue(QStringLiteral("_QTASEL"), quantita);
  return t.Post();
}

void ElencoArticoli::Selezionatutto1Click(int numero, const QList<qint64>* mostrati) {
  if (!art_->Active() || art_->IsEmpty() || numero < 201 || numero > 203) return;
  const DataSet::Bookmark segno = art_->GetBookmark();
  // Turns the posting rules and events off while many rows change at once; SincroSelezioni then
  // does their work in a single pass.
  art_->Tag = 999;
  // 201 ticks, 202 unticks and 203 inverts the rows.
  const QString valore = numero == 201   ? QStringLiteral("'S'")
                         : numero == 202 ? QStringLiteral("'N'")
                                         : QStringLiteral(
                                               "case when SELEZIONATO='S' then 'N' else 'S' end");
  QString dove;
  QVariantList p;
  // A list as long as the table is taken to be the whole table, which avoids a placeholder for
  // each row.
  if (mostrati && mostrati->size() != art_->RecordCount()) {
    // A grid showing fewer rows than are loaded acts on the rows it shows.
    QStringList segni;
    for (qint64 id : *mostrati) {
      segni << QStringLiteral(":P%1").arg(p.size());
      p << id;
    }
    // A grid showing nothing must change nothing, and an empty "in ()" is not valid SQL.
    dove = segni.isEmpty() ? QStringLiteral(" where 1=0")
                           : QStringLiteral(" where PROGRESSIVO in (") + segni.join(',') + ')';
  }
  art_->EseguiComandoLocale(QStringLiteral("update DATASET set SELEZIONATO=") + valore + dove, p,
                            false);
  // Back to 0 before the selections are brought into line: at 999 PrimaDiPostare would skip its
  // rules, and the new selections would get neither ORDINE nor quantity.
  art_->Tag = 0;
  SincroSelezioni();
  art_->GotoBookmark(segno);
  Avvisa();
}

void ElencoArticoli::SincroSelezioni() {
  // Goes through the loaded rows only, so selections made in earlier searches and not loaded now
  // are kept. Tag 1 keeps DopoPostSelezioni out of it.
  sel_->Tag = 1;
  const int fId = art_->FindField(QStringLiteral("PROGRESSIVO"));
  const int fSel = art_->FindField(QStringLiteral("SELEZIONATO"));
  const DataSet::Bookmark segno = art_->GetBookmark();
  for (int r = 0; r < art_->RecordCount(); ++r) {
    const qint64 id = art_->ValoreRiga(r, fId).toLongLong();
    const bool spuntato = art_->ValoreRiga(r, fSel).toString() == QLatin1String("S");
    const bool presente = sel_->Locate(QStringLiteral("PROGRESSIVO"), id);
    if (spuntato && !presente) {
      // CopiaRecord takes the current record of art_, while ValoreRiga reads without moving, so
      // the cursor has to be brought to the row first.
      art_->MoveTo(r);
      CopiaRecord(*sel_, *art_, false, true, 0);
    } else if (!spuntato && presente) {
      sel_->Delete();
    }
  }
  art_->GotoBookmark(segno);
  sel_->Tag = 0;
}

void ElencoArticoli::Rimuoviselezioni1Click() {
  art_->Tag = 999;
  if (art_->Active())
    art_->EseguiComandoLocale(QStringLiteral("update DATASET set SELEZIONATO='N', _QTASEL=0"), {},
                              false);
  art_->Tag = 0;
  if (art_->Active() && !art_->IsEmpty()) DopoPostArt();
  // Closing and reopening empties the selections, those of earlier searches included. The counter
  // restarts with them, so the next item ticked gets ORDINE 1.
  sel_->Close();
  sel_->Open();
  ordinamento_selezioni = 0;
  Avvisa();
}

void ElencoArticoli::Impostaquantitgiacenza1Click(int numero) {
  if (!sel_->Active() || sel_->IsEmpty()) return;
  sel_->DisableControls();
  // 3 sets the quantities to 1, while 1 takes the stock and 2 the stock with its sign changed: a
  // stock of 7 gives 7 or -7.
  if (numero == 3) {
    sel_->EseguiComandoLocale(QStringLiteral("update DATASET set _QTASEL=:P0"), {1.0}, false);
  } else if (numero == 1 || numero == 2) {
    const int fId = sel_->FindField(QStringLiteral("PROGRESSIVO"));
    // The ids are collected before the updates, so the loop does not depend on the table while it
    // changes.
    QList<qint64> ids;
    for (int r = 0; r < sel_->RecordCount(); ++r) ids << sel_->ValoreRiga(r, fId).toLongLong();
    for (qint64 id : ids) {
      QVariant giac;
      // The stock is read from the database because the copy in the selections may date from an
      // earlier search. An item that cannot be read keeps its quantity.
      if (!PrimoValore(dm_.Connessione,
                       QStringLiteral("Select GIAC from ARTICOLI where PROGRESSIVO=?"), {id}, &giac))
        continue;
      const double g = Reale(giac);
      sel_->EseguiComandoLocale(
          QStringLiteral("update DATASET set _QTASEL=:P0 where PROGRESSIVO=:P1"),
          {numero == 1 ? g : -g, id}, false);
    }
  }
  sel_->EnableControls();
  Avvisa();
}

int ElencoArticoli::NumeroSelezioni() const { return sel_->Active() ? sel_->RecordCount() : 0; }

QString ElencoArticoli::CaptionSelezioni() const {
  const int n = NumeroSelezioni();
  return n > 0 ? QStringLiteral("ARTICOLI SELEZIONATI: ") + QString::number(n)
               : QStringLiteral("ARTICOLI SELEZIONATI");
}

int ElencoArticoli::AltezzaSelezioni(int altezzaGriglia) const {
  // With no selections the panel shrinks to 1. Otherwise it takes half the grid, kept between 106
  // and 160: a grid of 240 gives 120, one of 400 gives 160 and one of 100 gives 106.
  if (NumeroSelezioni() == 0) return 1;
  return qMax(106, qMin(160, altezzaGriglia / 2));
}

// --- drags and drops --------------------------------------------------------------------------

QString ElencoArticoli::TestoTrascinamento(qint64 id) {
  // Values still being typed are posted first or the drag would miss them. art_ goes before sel_
  // because its post can add or remove a selection, and the choice below depends on how many there
  // are.
  if (art_->State() == StatoDataSet::Modifica) art_->Post();
  if (sel_->State() == StatoDataSet::Modifica) sel_->Post();
  // When there are selections they are what is dragged, whichever row the drag began on.
  if (sel_->RecordCount() > 0) return dm_.FromTabellaToXML(*sel_, kRadiceTrascinamento, 2);
  if (!PosizionaMemArt(id)) return {};
  return dm_.FromTabellaToXML(*art_, kRadiceTrascinamento, 1);
}

int ElencoArticoli::Scegli(qint64 id) {
  if (id == 0 || !PosizionaMemArt(id)) return 0;
  // The chosen item is left in RisultatoModale in the same form as a drag; the return value only
  // says whether there is one, 0 meaning none.
  dm_.RisultatoModale = dm_.FromTabellaToXML(*art_, kRadiceTrascinamento, 1);
  return 6;
}

bool ElencoArticoli::AccettaDrop() const { return !ArticoliSolaLettura(dm_); }

QList<qint64> ElencoArticoli::IdDaXML(const QString& testo, const QString& radice) const {
  QList<qint64> ids;
  // A text from another source gives an empty list. Entries that are not positive numbers are
  // dropped.
  if (GetProvenienzaFromXML(testo) != radice) return ids;
  QStringList valori;
  GetValoreCampiFromXML(radice, QStringLiteral("PROGRESSIVO"), valori, testo);
  for (const QString& v : valori)
    if (const qint64 id = v.trimmed().toLongLong(); id > 0) ids << id;
  return ids;
}

bool ElencoArticoli::AccettatoreDragDrop(const QString& testo) {
  // Only texts whose source is ARTICOLI are taken. The list's own drags carry ARTICOLI_OV, so
  // dropping its rows back on it does nothing.
  if (!AccettaDrop() || GetProvenienzaFromXML(testo) != QLatin1String("ARTICOLI")) return false;
  QString scheda, listino;
  QDomDocument doc;
  if (doc.setContent(testo)) {
    for (const QDomElement& s : CercaElementiXML(doc.documentElement(), QStringLiteral("SCHEDA"))) {
      // The first non-empty value is kept for each of the two, and the synchronisation below needs
      // both.
      if (scheda.isEmpty())
        scheda = CercaElementoXML(s, QStringLiteral("DENOMINAZ_SCHEDA")).text().trimmed();
      if (listino.isEmpty()) listino = CercaElementoXML(s, QStringLiteral("LISTINO")).text().trimmed();
    }
  }
  QStringList toccati;
  try {
    // The import reports in toccati the ids it touched; these decide which items are synchronised
    // and which are shown at the end.
    dm_.InserisciArticoliDaXML(testo, true, toccati, -1);
  } catch (const std::exception& e) {
    dm_.interazione().Messaggio(QString::fromUtf8(e.what()), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  QList<qint64> ids;
  for (const QString& t : toccati)
    if (const qint64 id = t.trimmed().toLongLong(); id > 0) ids << id;
  if (!scheda.isEmpty() && !listino.isEmpty())
    for (qint64 id : ids)
      dm_.SincronizzaListino(listino, QString(), 1, 1, QDate(2000, 1, 1), false, QStringLiteral("v"),
                             3, true, QStringLiteral("v"), 5, 0, scheda, id, nullptr);
  // The condition starts from id 0 so that each item can be added with "or". With no items the
  // statement is still valid.
  QString sql = QStringLiteral("Select ") + QLatin1String(kColonneArticoli) +
                QStringLiteral(" from ARTICOLI left join COLLOCAZIONI on "
                               "ARTICOLI.PROGRESSIVO=COLLOCAZIONI.ARTICOLO where "
                               "ARTICOLI.PROGRESSIVO=0");
  QVariantList valori;
  for (qint64 id : ids) {
    sql += QStringLiteral(" or ARTICOLI.PROGRESSIVO=?");
    valori << id;
  }
  return EseguiQueryArticoli(-1, sql, valori);
}

bool ElencoArticoli::ScriviSuTrascinati(const QString& testo, const QString& sql,
                                        const std::function<QVariantList(qint64)>& valori) {
  // valori turns an id into the list of values, in the order of the placeholders in sql. The drop
  // must come from this list and the user must be allowed to write.
  if (!AccettaDrop() || GetProvenienzaFromXML(testo) != QLatin1String(kRadiceTrascinamento))
    return false;
  // Every dragged item or none.
  TransazioneFb tr(dm_.Connessione);
  QString errore;
  bool ok = true;
  for (qint64 id : IdDaXML(testo, QString::fromLatin1(kRadiceTrascinamento)))
    if (!(ok = EseguiControllato(dm_.Connessione, sql, ValoriSql(valori(id)), &errore))) break;
  if (!ok || !tr.conferma(&errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // The dragged items are dealt with, so the selections are cleared; otherwise the next drag would
  // carry them again.
  Rimuoviselezioni1Click();
  return true;
}

bool ElencoArticoli::AccettatoreCollocazioneDrop(const QString& testo, const QString& posizione1,
                                                 const QString& posizione2) {
  return ScriviSuTrascinati(testo,
                            QStringLiteral("Update or insert into COLLOCAZIONI (ARTICOLO, "
                                           "POSIZIONE1, POSIZIONE2) values (?, ?, ?) matching "
                                           "(ARTICOLO)"),
                            [&](qint64 id) { return QVariantList{id, posizione1, posizione2}; });
}

bool ElencoArticoli::AccettatoreGruppoMercDrop(const QString& testo, const QString& gruppo) {
  return ScriviSuTrascinati(testo,
                            QStringLiteral("Update ARTICOLI set GRUPPOMERC=? where PROGRESSIVO=?"),
                            [&](qint64 id) { return QVariantList{gruppo, id}; });
}

bool ElencoArticoli::AccettaArticoliXLSDrop(const QStringList& file) {
  // Exactly one existing file is accepted, with the extension compared in capitals.
  if (!AccettaDrop() || file.size() != 1) return false;
  const QFileInfo fi(file.first());
  const QString ext = fi.suffix().toUpper();
  if ((ext != QLatin1String("XLS") && ext != QLatin1String("XLSX")) || !fi.isFile()) return false;
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Opzioni), QStringLiteral("Tipo importazione:"),
                    QStringList{QStringLiteral("ANAGRAFICA ARTICOLI"),
                                QStringLiteral("COLLOCAZIONI")},
                    {}, 0, r, true) != 1)
    return false;
  const int scelta = PrimoDellaRisposta(r).toInt();
  // The numbers follow the order of the options offered above, so the two must change together.
  if (scelta == 0)
    ImportaAnagraficaArticoli(dm_, fi.absoluteFilePath());
  else if (scelta == 1)
    ImportaCollocazioni(dm_, fi.absoluteFilePath());
  else
    return false;
  return true;
}

// --- toolbar ----------------------------------------------------------------------------------

bool ElencoArticoli::B0Click(int numero, qint64 id) {
  // A list opened to choose an item offers none of these commands, and neither does a read-only
  // user's.
  if (modale || ArticoliSolaLettura(dm_)) return false;
  switch (numero) {
    case 0:
      dm_.VisualizzaSchedaArticolo(0, 0, false);
      return true;
    case 1:
      if (id <= 0) return false;
      // Commands 1 and 2 differ only in the argument that carries the id: the second here, the
      // first below.
      dm_.VisualizzaSchedaArticolo(0, id, false);
      return true;
    case 2:
      if (id <= 0) return false;
      dm_.VisualizzaSchedaArticolo(id, 0, false);
      return true;
    case 3:
      return id > 0 && CancellaArticolo(id);
    default:
      return false;
  }
}

bool ElencoArticoli::CancellaArticolo(qint64 id) {
  Interazione& io = dm_.interazione();
  if (io.Messaggio(QStringLiteral("La cancellazione è irreversibile, per questo solitamente si "
                                  "consiglia di impostare l'articolo come \"non più gestito\".\r"
                                  "Procedere comunque con la cancellazione dell'articolo ") +
                       QString::number(id) + QStringLiteral("?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  QVariant n;
  // If the count fails the deletion stops, since the user could not be told how many document rows
  // it involves.
  if (!PrimoValore(dm_.Connessione,
                   QStringLiteral("Select count(PROGRESSIVO) from DOCD where ARTICOLO=?"), {id}, &n))
    return false;
  if (n.toInt() > 0 &&
      io.Messaggio(QStringLiteral("La cancellazione di questo articolo coinvolge nr. ") +
                       QString::number(n.toInt()) +
                       QStringLiteral("righe/documenti.\rIn tali righe il codice articolo verrà "
                                      "azzerato.\rSi è certi di voler procedere?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  // The item goes and its rows become generic ones together, or neither happens; the rows
  // are rewritten without their per-row rules.
  TransazioneFb tr(dm_.Connessione);
  QString errore;
  // The chain stops at the first failure. The bulkload variable belongs to the transaction, so it
  // has to be set, used and cleared within this one; it is raised just for the update of DOCD and
  // removed before the commit.
  const bool ok =
      EseguiControllato(dm_.Connessione, QStringLiteral("Delete from ARTICOLI where PROGRESSIVO=?"),
                        {id}, &errore) &&
      EseguiControllato(dm_.Connessione,
                        QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'bulkload', "
                                       "'1') from rdb$database"),
                        {}, &errore) &&
      EseguiControllato(dm_.Connessione,
                        QStringLiteral("Update DOCD set TIPORIGA='G', ARTICOLO=0, CODCOMPOSTO='' "
                                       "where ARTICOLO=?"),
                        {id}, &errore) &&
      EseguiControllato(dm_.Connessione,
                        QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'bulkload', "
                                       "null) from rdb$database"),
                        {}, &errore) &&
      tr.conferma(&errore);
  if (!ok) {
    // Undone before the message, so the transaction does not stay open while the user reads it.
    tr.annulla();
    io.Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  io.Messaggio(QStringLiteral("Cancellazione eseguita con successo."), TMInformazione,
               QStringLiteral("Ok"));
  return true;
}

ElencoArticoli::VoceGestito ElencoArticoli::PopupGrigliaPopup(qint64 id) const {
  QVariant g;
  if (art_->Active() && art_->Locate(QStringLiteral("PROGRESSIVO"), id))
    g = art_->Value(QStringLiteral("GESTITO"));
  // A null or an item that is not loaded counts as managed, so the menu offers to turn it off. The
  // last number is the one ImpostacomeGESTITO1Click expects: 2 writes N and 1 writes S.
  if (g.toString().trimmed() != QLatin1String("N"))
    return {QStringLiteral("Imposta come \"NON GESTITO\""), 99, 2};
  return {QStringLiteral("Imposta come \"GESTITO\""), 97, 1};
}

// --- commands on the items ----------------------------------------------------------------------

const QStringList& ElencoArticoli::Handler() {
  // These names are the ones Comando compares, so a new command has to be added in both places.
  static const QStringList h = {
      QStringLiteral("ImpostacomeGESTITO1Click"),
      QStringLiteral("Sincronizzazione1Click"),
      QStringLiteral("Controllanuoveconnessioni1Click"),
      QStringLiteral("Aggiornainbaseallultimoacquisto1Click"),
      QStringLiteral("ImpostazionealiquotaIVAsuarticoliavideo1Click"),
      QStringLiteral("Generabarcodedifantasia1Click"),
      QStringLiteral("B0Click"),
      QStringLiteral("Selezionatutto1Click"),
      QStringLiteral("Rimuoviselezioni1Click"),
      QStringLiteral("Impostaquantitgiacenza1Click"),
  };
  return h;
}

bool ElencoArticoli::Comando(const QString& handler, int numero, qint64 id,
                             const QList<qint64>* mostrati) {
  // Without a list from the grid, the commands on many items work on all the loaded rows.
  // Selezionatutto1Click receives the original pointer because there a null already has that
  // meaning.
  const QList<qint64> tutti = mostrati ? *mostrati : IdCaricati();
  if (handler == QLatin1String("ImpostacomeGESTITO1Click")) return ImpostacomeGESTITO1Click(numero, id);
  if (handler == QLatin1String("Sincronizzazione1Click")) return Sincronizzazione1Click();
  if (handler == QLatin1String("Controllanuoveconnessioni1Click"))
    return Controllanuoveconnessioni1Click(numero, tutti, id);
  if (handler == QLatin1String("Aggiornainbaseallultimoacquisto1Click"))
    return Aggiornainbaseallultimoacquisto1Click(id);
  if (handler == QLatin1String("ImpostazionealiquotaIVAsuarticoliavideo1Click"))
    return ImpostazionealiquotaIVAsuarticoliavideo1Click(tutti) > 0;
  if (handler == QLatin1String("Generabarcodedifantasia1Click"))
    return Generabarcodedifantasia1Click(numero, tutti) > 0;
  if (handler == QLatin1String("B0Click")) return B0Click(numero, id);
  if (handler == QLatin1String("Selezionatutto1Click")) {
    Selezionatutto1Click(numero, mostrati);
    return true;
  }
  if (handler == QLatin1String("Rimuoviselezioni1Click")) {
    Rimuoviselezioni1Click();
    return true;
  }
  if (handler == QLatin1String("Impostaquantitgiacenza1Click")) {
    Impostaquantitgiacenza1Click(numero);
    return true;
  }
  return false;
}

bool ElencoArticoli::ImpostacomeGESTITO1Click(int numero, qint64 id) {
  // Refused while a row is being edited, because going to another row would disturb the pending
  // edit. The id must be loaded even for number 4, which then works on the selections.
  if (id == 0 || !art_->Active() || art_->State() != StatoDataSet::Consultazione ||
      !PosizionaMemArt(id))
    return false;
  if (numero == 1 || numero == 2) {
    const QString valore = numero == 1 ? QStringLiteral("S") : QStringLiteral("N");
    if (!EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update ARTICOLI set GESTITO=? where PROGRESSIVO=?"),
                           {valore, id})) {
      dm_.interazione().Messaggio(QString::fromUtf8(kErroreSconosciuto), TMAvviso,
                                  QStringLiteral("Ok"));
      return false;
    }
    // The database is written first; the row on screen follows only when that succeeded, so the
    // two do not diverge on an error.
    art_->Edit();
    art_->SetValue(QStringLiteral("GESTITO"), valore);
    art_->Post();
    return true;
  }
  // The two recalculations are independent: the second runs even if the first fails. The loaded
  // row is not re-read, so new figures show after the next search.
  if (numero == 3) {
    // Failures are not the user's to read: the stock stays as it was.
    EseguiControllato(dm_.Connessione,
                      QStringLiteral("execute procedure CALCOLA_GIACENZA(?, ?, ?)"),
                      {id, 2050, QStringLiteral("PRI")});
    EseguiControllato(dm_.Connessione,
                      QStringLiteral("execute procedure CALCOLA_ODC_OAF(?, ?, ?)"),
                      {id, QStringLiteral("ODC"), QStringLiteral("OAF")});
    return true;
  }
  if (numero == 4) {
    QVariant r;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::SincroListini),
                      QStringLiteral("Scelta modalità di sincronizzazione"),
                      QStringLiteral("Sincronizza costi/prezzi in base alle connessioni con i "
                                     "grossisti (solo sui selezionati)"),
                      {}, {}, r, true) != 1)
      return false;
    QList<qint64> ids;
    const int fId = sel_->FindField(QStringLiteral("PROGRESSIVO"));
    const int fSel = sel_->FindField(QStringLiteral("SELEZIONATO"));
    // The ids are gathered before the first synchronisation, so the run does not depend on the
    // selections staying put.
    for (int k = 0; k < sel_->RecordCount(); ++k)
      if (sel_->ValoreRiga(k, fSel).toString() == QLatin1String("S"))
        ids << sel_->ValoreRiga(k, fId).toLongLong();
    if (ids.isEmpty()) {
      dm_.interazione().Messaggio(QStringLiteral("Nessun articolo selezionato."), TMInformazione,
                                  QStringLiteral("Ok"));
      return false;
    }
    for (qint64 art : ids) Sincronizza(r, art, nullptr);
    return true;
  }
  return false;
}

void ElencoArticoli::Sincronizza(const QVariant& risposta, qint64 articolo, Avanzamento* barra) {
  // The synchronisation dialog's thirteen answers, in the service's order.
  const QVariantList a = risposta.toList();
  dm_.SincronizzaListino(a.value(0).toString(), a.value(1).toString(), a.value(2).toInt(),
                         a.value(3).toInt(), a.value(4).toDate(), a.value(5).toBool(),
                         a.value(6).toString(), a.value(7).toInt(), a.value(8).toBool(),
                         a.value(9).toString(), a.value(10).toInt(), a.value(11).toInt(),
                         a.value(12).toString(), articolo, barra);
}

bool ElencoArticoli::Sincronizzazione1Click() {
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::SincroListini),
                    QStringLiteral("Scelta modalità di sincronizzazione"),
                    QStringLiteral("Sincronizzazione con listini"), {}, {}, r, true) != 1)
    return false;
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Sincronizzazione listini."), 100, true});
  // Item 0 stands for a run that is not about a single item.
  Sincronizza(r, 0, barra.get());
  return true;
}

bool ElencoArticoli::Controllanuoveconnessioni1Click(int numero, const QList<qint64>& mostrati,
                                                     qint64 id) {
  QStringList listini;
  ListaDaSQL(dm_.Connessione,
             QStringLiteral("Select distinct(LISTINO) from CONNESSIONI order by LISTINO"),
             QStringLiteral("LISTINO"), listini);
  // With no links yet, one empty entry keeps listini.first() valid and lets the user type a name.
  if (listini.isEmpty()) listini << QString();
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::ListaModificabile),
                    QStringLiteral("Imposta grossista di riferimento"), listini, {},
                    listini.first(), r, true) != 1)
    return false;
  const QString listino = PrimoDellaRisposta(r).toString().trimmed();
  if (listino.isEmpty()) return false;
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Calcolo connessioni..."), static_cast<int>(mostrati.size()) - 1, true});
  int totale = 0;
  for (qint64 art : mostrati) {
    if (barra && barra->Annullato()) break;
    if (art > 0) {
      const int n = dm_.ProcessaConnessioniArticolo(art, listino, numero, false, QString());
      // An error sticks: 3 followed by -1 gives -1, and a later 5 leaves it at -1. The loop still
      // handles the remaining items, but the user is told of the error instead of a total.
      totale = (totale < 0 || n < 0) ? -1 : totale + n;
    }
    if (barra) barra->Avanza();
  }
  // The progress window is closed before a message opens over it.
  barra.reset();
  PosizionaMemArt(id);
  Interazione& io = dm_.interazione();
  if (totale < 0) {
    io.Messaggio(QStringLiteral("Un errore impedisce il buon esito dell'operazione."), TMErrore,
                 QStringLiteral("Ok"));
    return false;
  }
  const QString n = QString::number(totale);
  // After a cancellation the message gives the number reached up to that point.
  if (numero == 0)
    io.Messaggio(QStringLiteral("Sono state create nr. ") + n + QStringLiteral(" nuove connessioni."),
                 TMInformazione, QStringLiteral("Ok"));
  else if (numero == 1)
    io.Messaggio(QStringLiteral("Sono state eliminate nr. ") + n + QStringLiteral(" connessioni perse."),
                 TMInformazione, QStringLiteral("Ok"));
  else
    io.Messaggio(QStringLiteral("Sono stati aggiunti/aggionati nr. ") + n +
                     QStringLiteral(" codici barcode."),
                 TMInformazione, QStringLiteral("Ok"));
  return true;
}

bool ElencoArticoli::Aggiornainbaseallultimoacquisto1Click(qint64 id) {
  Interazione& io = dm_.interazione();
  if (io.Messaggio(QStringLiteral("Verranno ricalcolati tutti gli articoli a video con flag "
                                  "attivi:\r- Aggiorna costo \r- Aggiorna prezzo \rL'operazione è "
                                  "irreversibile. Si deidera procedere comunque?"),
                   TMDomanda, QStringLiteral("Sì;No"), QStringLiteral("Conferma operazione")) !=
      PrimoPulsante)
    return false;
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Arrotonda), QStringLiteral("Arrotondamento prezzi"),
                    {}, {}, QVariantList{QStringLiteral("v"), 2}, r, true) != 1) {
    io.Messaggio(QStringLiteral("Nessun aggiornamento eseguito"), TMInformazione,
                 QStringLiteral("Ok"), QStringLiteral("Operazione annullata"));
    return false;
  }
  // The answer holds the rounding mode and the number of decimals; missing entries fall back to
  // the values proposed in the dialog.
  const QVariantList a = r.toList();
  const QString modo = a.value(0, QStringLiteral("v")).toString();
  const int decimali = a.value(1, 2).toInt();
  io.Messaggio(modo + QStringLiteral(" - ") + QString::number(decimali), TMNessuno,
               QStringLiteral("Ok"));
  // Works on all the loaded items, also when the grid shows only some of them.
  const QList<qint64> ids = IdCaricati();
  auto barra = io.ApriAvanzamento(
      {QStringLiteral("Aggiornamento prezzi..."), static_cast<int>(ids.size()), true});
  art_->DisableControls();
  for (qint64 art : ids) {
    if (barra && barra->Annullato()) break;
    dm_.AggiornaArticoloDaUltimoDoc(art, modo, decimali);
    if (barra) barra->Avanza();
  }
  barra.reset();
  // The run may have left the cursor elsewhere, so the user's row is restored before the grid is
  // drawn again.
  PosizionaMemArt(id);
  art_->EnableControls();
  return true;
}

int ElencoArticoli::ImpostazionealiquotaIVAsuarticoliavideo1Click(const QList<qint64>& mostrati) {
  if (mostrati.isEmpty()) return 0;
  QueryDataSet aliquote(dm_.Connessione);
  aliquote.SetSQL(QStringLiteral(
      "Select CODICE, DESCALIQUOTA, CODICE||' -  '||DESCALIQUOTA as PIPPO from ALIVA  where "
      "((CANCELLATO<>'S') or (CANCELLATO is null)) order by CODICE"));
  if (!aliquote.Open()) return 0;
  QVariantList etichette, codici;
  // Labels and codes are filled in parallel, so the index chosen in the dialog picks the code.
  // Code 022 is the one proposed, and a negative index ends the command.
  const int predefinito = DataSetToVariant(aliquote, QStringLiteral("PIPPO"),
                                           QStringLiteral("CODICE"), etichette, codici,
                                           QStringLiteral("022"));
  if (predefinito < 0) return 0;
  QVariant r;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Opzioni), QStringLiteral("Seleziona codice I.V.A."),
                    etichette, {}, predefinito, r, true) != 1)
    return 0;
  const int scelta = PrimoDellaRisposta(r).toInt();
  if (scelta < 0 || scelta >= codici.size()) return 0;
  const QString codice = codici.at(scelta).toString();
  const DataSet::Bookmark segno = art_->GetBookmark();
  art_->DisableControls();
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Adeguamento aliquote I.V.A."), static_cast<int>(mostrati.size()), true});
  int fatti = 0;
  for (qint64 art : mostrati) {
    if (barra && barra->Annullato()) break;
    // Each item is written on its own; one that fails is left out of the count and the rest go on.
    // The list has no CATIVA column, so it needs no update.
    if (art > 0 &&
        EseguiControllato(dm_.Connessione,
                          QStringLiteral("Update ARTICOLI set CATIVA=? where PROGRESSIVO=?"),
                          {codice, art}))
      ++fatti;
    if (barra) barra->Avanza();
  }
  barra.reset();
  art_->GotoBookmark(segno);
  art_->EnableControls();
  return fatti;
}

int ElencoArticoli::Generabarcodedifantasia1Click(int numero, const QList<qint64>& mostrati) {
  if (mostrati.isEmpty() || (numero != 3 && numero != 4)) return 0;
  const DataSet::Bookmark segno = art_->GetBookmark();
  art_->DisableControls();
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Calcolo barcode..."), static_cast<int>(mostrati.size()) - 1, true});
  int scritti = 0;
  for (qint64 art : mostrati) {
    if (barra && barra->Annullato()) break;
    QVariant e;
    PrimoValore(dm_.Connessione, QStringLiteral("Select CODICEEAN13 from ARTICOLI where PROGRESSIVO=?"),
                {art}, &e);
    // 3 gives a code to every item shown, 4 only to those whose own code is blank.
    const bool agisci = art > 0 && (numero == 3 || e.toString().trimmed().isEmpty());
    if (agisci) {
      QString s = QString::number(art), c;
      // The code is built from the item's id. It is read from s and c after the call, so the call
      // has to come first.
      if (dm_.EAN13Valido(s, c, QStringLiteral("crea"))) {
        const QString codice = s + c;
        QVariant altro;
        // A code another item already carries is not written.
        if (PrimoValore(dm_.Connessione,
                        QStringLiteral("Select PROGRESSIVO from ARTICOLI where CODICEEAN13=?"),
                        {codice}, &altro) &&
            !altro.isValid() &&
            EseguiControllato(dm_.Connessione,
                              QStringLiteral("Update ARTICOLI set CODICEEAN13=? where PROGRESSIVO=?"),
                              {codice, art}))
          ++scritti;
      }
    }
    if (barra) barra->Avanza();
  }
  barra.reset();
  art_->GotoBookmark(segno);
  art_->EnableControls();
  return scritti;
}

}  // namespace orv
