/*
 * Works out what has to be reordered and turns the chosen proposals into supplier orders.
 * BCalcolaRiordiniClick fills the in-memory table ord_ with proposals for the items below minimum,
 * next to the open order rows behind them. RiordinaRiga and SelezionaTutto then set the quantity
 * to order, AssegnaFornitore sets the supplier, and CreaOrdini writes one order per supplier
 * through IOrdiniFornitore. Selection is not set directly: the table's BeforePost hook derives it
 * from the assigned quantity, so a pending edit has to be posted before selections are counted or
 * used.
 */
#include "masterdata/prices/Riordini.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <iterator>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"

namespace orv {

namespace {

const char kNessunaVoce[] = "Nessuna voce selezionata.";

// The short items: managed, kept in stock, and below their minimum counting what is on order.
const char kCondizioni[] =
    " (A.GESTITO <> 'N' or A.GESTITO is null) and (A.INVENT <> 'N' or A.INVENT is null) and "
    "coalesce(A.GIAC, 0) - coalesce(A.SCMIN, 0) + coalesce(A.QTAOAF, 0) - coalesce(A.QTAODC, 0) < 0";

// The item's open rows of customer and supplier orders, by delivery date then kind. Fixed-width
// texts are trimmed: the driver hands them back padded to their width in bytes.
const char kRigheAperte[] =
    "select trim(T.TIPODOC), T.NUMERAZIONE, T.DATAEMISS, T.FILIDESTDOC, T.FILIDESTMERCE, T.RAGSOC1, "
    "T.CAP1, T.PROV1, T.RAGSOC2, T.INDIRIZZO2, T.CAP2, T.CITTA2, T.PROV2, T.RAGSOCAGENTE, "
    "T.COMMESSA, D.PROGRESSIVO, D.RIGAPADRE, D.NRIGA, trim(D.TIPORIGA), D.ARTICOLO, D.CODCOMPOSTO, "
    "D.DESCRIZIONE, trim(D.UM), D.QTA, D.QTAEVASA, trim(D.FIXEVASA), D.PREZZONETTO, D.DATACONSEGNA, "
    "trim(E.DISIMPEGNA), A.GIAC from DOCT T join DOCD D on D.RIFTESTA = T.PROGRESSIVO "
    "join ARTICOLI A on A.PROGRESSIVO = D.ARTICOLO join TIPODOCEM E on E.CODICE = T.TIPODOC "
    "where E.DISIMPEGNA in ('C', 'F') and coalesce(D.DESCRIZIONE, '') <> '' and "
    "not (coalesce(D.QTA, 0) <= coalesce(D.QTAEVASA, 0)) and coalesce(D.FIXEVASA, 'N') <> 'S' and "
    "D.ARTICOLO = ? order by D.DATACONSEGNA, T.TIPODOC";

struct Colonna {
  const char* nome;
  TipoDato tipo;
  int dimensione;
};
// The first 30 columns follow the select list of kRigheAperte one by one, because its values are
// copied by position. The recompute also uses fixed positions such as 23 for QTA and 29 for GIAC,
// so a column added or moved here must be moved there too.
const Colonna kColonne[] = {
    {"TIPODOC", TipoDato::Testo, 10},        {"NUMERAZIONE", TipoDato::Testo, 50},
    {"DATAEMISS", TipoDato::Data, 0},        {"FILIDESTDOC", TipoDato::Intero64, 0},
    {"FILIDESTMERCE", TipoDato::Intero64, 0}, {"RAGSOC1", TipoDato::Testo, 100},
    {"CAP1", TipoDato::Testo, 20},           {"PROV1", TipoDato::Testo, 10},
    {"RAGSOC2", TipoDato::Testo, 100},       {"INDIRIZZO2", TipoDato::Testo, 200},
    {"CAP2", TipoDato::Testo, 20},           {"CITTA2", TipoDato::Testo, 100},
    {"PROV2", TipoDato::Testo, 10},          {"RAGSOCAGENTE", TipoDato::Testo, 100},
    {"COMMESSA", TipoDato::Testo, 100},      {"PROGRESSIVO", TipoDato::Intero64, 0},
    {"RIGAPADRE", TipoDato::Intero64, 0},    {"NRIGA", TipoDato::Intero, 0},
    {"TIPORIGA", TipoDato::Testo, 5},        {"ARTICOLO", TipoDato::Intero64, 0},
    {"CODCOMPOSTO", TipoDato::Testo, 250},   {"DESCRIZIONE", TipoDato::Testo, 2000},
    {"UM", TipoDato::Testo, 10},             {"QTA", TipoDato::Reale, 0},
    {"QTAEVASA", TipoDato::Reale, 0},        {"FIXEVASA", TipoDato::Testo, 1},
    {"PREZZONETTO", TipoDato::Reale, 0},     {"DATACONSEGNA", TipoDato::Data, 0},
    {"DISIMPEGNA", TipoDato::Testo, 1},      {"GIAC", TipoDato::Reale, 0},
    {"_QTAASSEGNATA", TipoDato::Reale, 0},   {"_QTADISP", TipoDato::Reale, 0},
    {"_STATOEVASIONE", TipoDato::Testo, 1},  {"_SELEZIONATO", TipoDato::Testo, 1},
    {"_PROGR", TipoDato::Intero, 0},         {"GGRIORD", TipoDato::Intero, 0},
};
constexpr int kColonneRiga = 30;  // the first ones, as the open rows' query reads them

// "P" partly delivered, "T" totally or closed, "N" nothing.
QString StatoEvasione(double qta, double evasa, const QString& fissa) {
  // Of 10 ordered, 4 delivered gives "P" and 10 gives "T". The partial case is tested first, so a
  // row closed by hand after 4 of 10 still reads "P"; closed with nothing delivered it reads "T".
  if (evasa > 0 && evasa < qta) return QStringLiteral("P");
  if ((evasa > 0 && evasa >= qta) || fissa == QLatin1String("S")) return QStringLiteral("T");
  return QStringLiteral("N");
}

}  // namespace

QString Riordini::SqlRigheAperte() { return QString::fromLatin1(kRigheAperte); }

Riordini::Riordini(TDM_RK& dm) : dm_(dm), ord_(std::make_unique<MemTable>()) { Struttura(); }

void Riordini::Struttura() {
  MemTable& t = *ord_;
  for (const Colonna& c : kColonne) t.AggiungiCampo(QLatin1String(c.nome), c.tipo, c.dimensione);
  // Matches the key that AggiungiProposta searches for every proposal.
  t.AggiungiIndice(QStringLiteral("TIPODOC;ARTICOLO;DATACONSEGNA"));
  t.SetIndexFieldNames(QStringLiteral("ARTICOLO;DATACONSEGNA;TIPODOC;RAGSOC1"));
  // Fills the derived columns at each post, whatever code made the change. Returning true lets the
  // post go on.
  t.BeforePost = [this](DataSet& d) {
    for (const char* c : {"QTA", "QTAEVASA", "_QTAASSEGNATA"})
      if (d.IsNull(QLatin1String(c))) d.SetValue(QLatin1String(c), 0);
    // A negative quantity to order counts as none, which also deselects the row.
    if (d.Value("_QTAASSEGNATA").toDouble() < 0) d.SetValue("_QTAASSEGNATA", 0);
    // Set once from the stock; a value already present is kept.
    if (d.IsNull("_QTADISP")) d.SetValue("_QTADISP", d.Value("GIAC"));
    d.SetValue("_STATOEVASIONE", StatoEvasione(d.Value("QTA").toDouble(), d.Value("QTAEVASA").toDouble(),
                                               d.Value("FIXEVASA").toString()));
    d.SetValue("_SELEZIONATO", d.Value("_QTAASSEGNATA").toDouble() > 0 ? "S" : "N");
    // Every post takes a new number, so editing an existing row renumbers it.
    d.SetValue("_PROGR", ++progr_);
    return true;
  };
}

bool Riordini::InScrittura() const {
  return ord_->State() == StatoDataSet::Modifica || ord_->State() == StatoDataSet::Inserimento;
}

// Adds a need to the proposal the item already has for that date, or appends a new one. The query
// must stand on the item's row.
void Riordini::AggiungiProposta(const QSqlQuery& a, const QString& numero, const QDate& data, double qta) {
  MemTable& t = *ord_;
  const qint64 articolo = a.value(0).toLongLong();
  // An invalid date is searched as null, since that is the key of a row without a delivery date.
  if (t.Locate(QStringLiteral("TIPODOC;ARTICOLO;DATACONSEGNA"),
               QVariantList{QString::fromLatin1(Proposta), articolo, data.isValid() ? QVariant(data) : QVariant()})) {
    t.Edit();
    // A need of 5 for order 12 and one of 3 for order 15 on the same date end as one row of 8,
    // numbered "12 | 15".
    t.SetValue("NUMERAZIONE", t.Value("NUMERAZIONE").toString() + QStringLiteral(" | ") + numero);
    t.SetValue("QTA", t.Value("QTA").toDouble() + qta);
    t.Post();
    return;
  }
  // a: PROGRESSIVO, CODCOMPOSTO, DESCRIZIONE, UM, COSTONETTISSIMO, PRZQTA, GIAC, PROGFORN, RSFORN
  const double przqta = a.value(5).toDouble();
  t.Append();
  t.SetValue("TIPODOC", QString::fromLatin1(Proposta));
  t.SetValue("NUMERAZIONE", numero);
  t.SetValue("DATAEMISS", data);
  t.SetValue("DATACONSEGNA", data);
  t.SetValue("TIPORIGA", "A");
  t.SetValue("ARTICOLO", articolo);
  t.SetValue("CODCOMPOSTO", a.value(1));
  t.SetValue("DESCRIZIONE", a.value(2));
  t.SetValue("UM", a.value(3));
  t.SetValue("QTA", qta);
  // Price of one unit: 250 with PRZQTA 100 gives 2.5, and a quantity of 0 or null divides by 1.
  t.SetValue("PREZZONETTO", a.value(4).toDouble() / (przqta == 0 ? 1 : przqta));
  t.SetValue("GIAC", a.value(6));
  // An item without a supplier gets 0, the value NoFornitore counts and AssegnaFornitore fills.
  t.SetValue("FILIDESTDOC", a.value(7).isNull() ? QVariant(0) : a.value(7));
  t.SetValue("FILIDESTMERCE", a.value(7).isNull() ? QVariant(0) : a.value(7));
  t.SetValue("RAGSOC1", a.value(8));
  t.SetValue("RAGSOC2", a.value(8));
  t.Post();
}

void Riordini::BCalcolaRiordiniClick() {
  MemTable& t = *ord_;
  t.Close();
  t.Open();
  // Numbering restarts with the table; from here the hook and the copied rows share the one
  // counter.
  progr_ = 0;
  t.SetIndexFieldNames(QStringLiteral("ARTICOLO;DATACONSEGNA;TIPODOC;RAGSOC1"));
  QVariant conta;
  QString errore;
  // The count only sets the length of the progress bar. It uses the same conditions as the query
  // below, so both speak of the same items.
  if (!PrimoValore(dm_.Connessione,
                   QStringLiteral("Select count(A.PROGRESSIVO) from ARTICOLI A where") + QLatin1String(kCondizioni),
                   {}, &conta, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return;
  }
  QSqlQuery articoli(dm_.Connessione);
  articoli.setForwardOnly(true);
  if (!ApriControllato(articoli,
                       QStringLiteral("select A.PROGRESSIVO, A.CODCOMPOSTO, A.DESCRIZIONE, trim(A.UM), "
                                      "A.COSTONETTISSIMO, A.PRZQTA, A.GIAC, S.PROGRESSIVO as PROGFORN, "
                                      "S.RAGSOC as RSFORN, A.SCMIN, A.QTAOAF, A.QTAODC from ARTICOLI A "
                                      "left join SOGGETTI S on S.PROGRESSIVO = A.FILIFORNITORE where") +
                           QLatin1String(kCondizioni) + QStringLiteral(" order by A.PROGRESSIVO"),
                       {}, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return;
  }
  // Prepared once: it runs for every short item.
  QSqlQuery righe(dm_.Connessione);
  righe.setForwardOnly(true);
  if (!righe.prepare(QString::fromLatin1(kRigheAperte))) {
    dm_.interazione().Messaggio(TestoErrore(righe.lastError()), TMErrore, QStringLiteral("Ok"));
    return;
  }
  // The open rows are added together at the end, with what posting each would set.
  QVector<QVector<QVariant>> copiate;
  auto barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Calcolo riordini in corso..."), conta.toInt(), true});
  t.DisableControls();
  while (articoli.next()) {
    // Stopping early is not a failure: the items handled so far are still added and shown.
    if (barra && barra->Annullato()) break;
    const double giac = articoli.value(6).toDouble();
    // What is needed to get back to the minimum. Stock 5, minimum 4, nothing on order and 8
    // promised to customers gives -(5 - 4 + 0 - 8) = 7. The query selects items below minimum, so
    // the result is above 0.
    double fabbisogno = -(giac - articoli.value(9).toDouble() + articoli.value(10).toDouble() -
                          articoli.value(11).toDouble());
    // With nothing promised to customers there are no dates to meet, and the whole need becomes
    // one proposal dated today.
    if (articoli.value(11).toDouble() == 0) {
      AggiungiProposta(articoli, QString::fromLatin1(RiprScorta), QDate::currentDate(), fabbisogno);
    } else {
      righe.addBindValue(articoli.value(0));
      if (!righe.exec()) {
        // Even on a failure the rows gathered so far are added and the controls switched on again,
        // before the message is shown.
        t.AggiungiRighe(copiate);
        t.EnableControls();
        dm_.interazione().Messaggio(TestoErrore(righe.lastError()), TMErrore, QStringLiteral("Ok"));
        return;
      }
      // The stock is played forward in delivery order: open supplier rows add to it, open customer
      // rows take from it.
      double disponibile = giac;
      QDate prima;
      bool conCliente = false;
      while (righe.next()) {
        const QString disimpegna = righe.value(28).toString();
        const double residuo = righe.value(23).toDouble() - righe.value(24).toDouble();
        if (disimpegna == QLatin1String("F")) disponibile += residuo;
        if (disimpegna == QLatin1String("C")) {
          // Rows come sorted by delivery date, so the first customer row gives the earliest
          // customer date.
          if (!conCliente) prima = righe.value(27).toDate();
          conCliente = true;
          disponibile -= residuo;
        }
        // The stock runs out at this row, so a proposal is made for its date. In the example above
        // the order of 8 against a stock of 5 leaves -3: 3 are proposed and the need falls from 7
        // to 4.
        if (disponibile < 0) {
          AggiungiProposta(articoli, righe.value(1).toString(), righe.value(27).toDate(), -disponibile);
          fabbisogno += disponibile;
          // The shortfall is now covered by the proposal. Going on from a negative stock would
          // propose it again at the next row.
          disponibile = 0;
        }
        // Built in the order of kColonne. GGRIORD, the last one, is left unset.
        QVector<QVariant> v(std::size(kColonne));
        for (int k = 0; k < kColonneRiga; ++k) v[k] = righe.value(k);
        for (int k : {23, 24})
          if (v[k].isNull()) v[k] = 0;
        v[30] = 0;      // _QTAASSEGNATA
        v[31] = v[29];  // _QTADISP: the stock
        v[32] = StatoEvasione(v[23].toDouble(), v[24].toDouble(), v[25].toString());
        v[33] = QStringLiteral("N");
        v[34] = ++progr_;
        copiate << std::move(v);
      }
      righe.finish();
      // What the dated proposals did not cover refills the minimum, at the first customer date. In
      // the example the 4 left fall on the same date as the 3, so both merge into one row of 7.
      // Without customer rows a fixed date is used.
      if (fabbisogno > 0)
        AggiungiProposta(articoli, QString::fromLatin1(RiprScorta), conCliente ? prima : QDate(2000, 1, 1),
                         fabbisogno);
    }
    if (barra) barra->Avanza();
    // Lets pending interface events through during the long loop.
    QCoreApplication::processEvents();
  }
  t.AggiungiRighe(copiate);
  t.EnableControls();
  t.First();
}

// Sets the quantity to order on the current row: 1 takes the whole proposal, 2 clears it, 3
// switches between the two. Other values, and rows that are not proposals, return false and change
// nothing.
bool Riordini::RiordinaRiga(int cosa) {
  MemTable& t = *ord_;
  if (!t.Active()) t.Open();
  if (t.RecordCount() == 0 || t.Value("TIPODOC").toString() != QLatin1String(Proposta)) return false;
  const double qta = t.Value("QTA").toDouble();
  double v = 0;
  if (cosa == 1) v = qta;
  else if (cosa == 3) v = t.Value("_QTAASSEGNATA").toDouble() > 0 ? 0 : qta;
  else if (cosa != 2) return false;
  // If the row was already being edited, the post is left to whoever opened the edit. The
  // selection flag follows only then, because the hook sets it.
  const bool giaInModifica = InScrittura();
  if (!giaInModifica && !t.Edit()) return false;
  t.SetValue("_QTAASSEGNATA", v);
  return giaInModifica || t.Post();
}

void Riordini::SelezionaTutto() {
  MemTable& t = *ord_;
  // Without this the current row would count as already in edit, and RiordinaRiga would leave it
  // unposted.
  if (InScrittura()) t.Post();
  const DataSet::Bookmark segno = t.GetBookmark();
  t.DisableControls();
  // Rows that are not proposals are passed over by RiordinaRiga itself. The usual sort order uses
  // none of the fields changed here, so posting does not move a row during the walk.
  for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next()) RiordinaRiga(1);
  t.GotoBookmark(segno);
  t.EnableControls();
}

// Reads the rows by number, so the current row stays where it is. An empty table counts as nothing
// selected.
bool Riordini::ZeroSelezioni() {
  const int c = ord_->FindField("_SELEZIONATO");
  for (int r = 0; r < ord_->RecordCount(); ++r)
    if (ord_->ValoreRiga(r, c).toString() == QLatin1String("S")) return false;
  return true;
}

// Counts the selected rows whose supplier is 0 or null.
int Riordini::NoFornitore() {
  const int s = ord_->FindField("_SELEZIONATO"), f = ord_->FindField("FILIDESTDOC");
  int n = 0;
  for (int r = 0; r < ord_->RecordCount(); ++r)
    n += ord_->ValoreRiga(r, s).toString() == QLatin1String("S") && ord_->ValoreRiga(r, f).toLongLong() == 0;
  return n;
}

bool Riordini::AssegnaFornitore(bool tutte) {
  MemTable& t = *ord_;
  // Posting first brings the selection flag up to date for the checks and for the update below.
  if (InScrittura()) t.Post();
  if (ZeroSelezioni()) {
    dm_.interazione().Messaggio(QString::fromLatin1(kNessunaVoce), TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  if (!tutte && NoFornitore() == 0) return false;
  if (dm_.SelezionaSoggetto(QVariantList{false, true, false, false, false, false}) != 6) return false;
  QVariant valori;
  dm_.GetSoggettoFromXMLSoggetti(valori, dm_.RisultatoModale.toString());
  const QVariantList v = valori.toList();
  // A field name missing from the list gives position -1, for which value returns an empty
  // variant. The id then reads as 0 and the method stops before changing anything.
  const qint64 id = v.value(dm_.Preleva_Campi_Cliente.indexOf(QStringLiteral("PROGRESSIVO"))).toLongLong();
  const QString nome = v.value(dm_.Preleva_Campi_Cliente.indexOf(QStringLiteral("RAGSOC"))).toString();
  if (id <= 0) return false;
  // With tutte the chosen supplier replaces the one on every selected row; without it only
  // selected rows that have none are filled.
  return t.EseguiComandoLocale(
      QStringLiteral("update DATASET set FILIDESTDOC = :P0, FILIDESTMERCE = :P0, RAGSOC1 = :P1, "
                     "RAGSOC2 = :P1 where _SELEZIONATO = 'S'") +
          (tutte ? QString() : QStringLiteral(" and coalesce(FILIDESTDOC, 0) = 0")),
      {id, nome}, false);
}

// Creates the orders and returns one entry for each order opened. An empty list means nothing was
// selected, the order service is not registered, or no order could be opened.
QList<OrdineCreato> Riordini::CreaOrdini() {
  MemTable& t = *ord_;
  QList<OrdineCreato> fatti;
  if (InScrittura()) t.Post();
  Interazione& io = dm_.interazione();
  if (ZeroSelezioni()) {
    io.Messaggio(QString::fromLatin1(kNessunaVoce), TMInformazione, QStringLiteral("Ok"));
    return fatti;
  }
  if (const int n = NoFornitore(); n > 0)
    io.Messaggio(QStringLiteral("Verranno automaticamente saltate %1 voci selezionate in quanto "
                                "nessun fornitore risulta assegnato per il riodine.").arg(n),
                 TMInformazione, QStringLiteral("Ok"));
  IOrdiniFornitore* ordini = dm_.registrato<IOrdiniFornitore>();
  if (!ordini) {
    io.Messaggio(QStringLiteral("Servizio non disponibile in questa installazione: IOrdiniFornitore."),
                 TMErrore, QStringLiteral("Ok"));
    return fatti;
  }
  // The company's own address, where the goods are delivered.
  QVariantMap testa{{"LISTINO", "0"}, {"FILIDESTMERCE", -1}, {"ID_CLI2", QString()}, {"NAZIONE2", QString()}};
  {
    QSqlQuery p(dm_.Connessione);
    if (ApriControllato(p, QStringLiteral("select RAGSOC, INDIRIZZO, CAP, CITTA, PROV, PIVA, CFISC from PARAMETRI")) &&
        p.next())
      for (const char* c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV", "PIVA", "CFISC"})
        testa.insert(QLatin1String(c) + QLatin1Char('2'), p.value(QLatin1String(c)));
  }
  const QString indice = t.IndexFieldNames();
  t.DisableControls();
  // The document type is written out here, so it must stay equal to Proposta or no row would pass.
  // Rows without a supplier or an assigned quantity are left out.
  t.SetFilter(QStringLiteral("TIPODOC='___' and FILIDESTDOC>0 and _QTAASSEGNATA>0"));
  t.SetFiltered(true);
  // Sorting by supplier first puts each supplier's rows together, which the loop relies on to open
  // a single order for each.
  t.SetIndexFieldNames(QStringLiteral("FILIDESTDOC;ARTICOLO;DATACONSEGNA"));
  qint64 precedente = 0;
  const auto salva = [&] {
    // The order is saved first, then its number and row count are read back into the last entry.
    // It must run only while an order is open, when that entry exists.
    ordini->SalvaOrdine();
    fatti.last().progressivo = ordini->Progressivo();
    fatti.last().righe = ordini->Righe();
  };
  bool aperto = false;
  for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next()) {
    const qint64 fornitore = t.Value("FILIDESTDOC").toLongLong();
    // For rows of suppliers 3, 3 and 8 the change is seen twice: at the first row and at the
    // third, where the order for 3 is saved before the one for 8 is opened. The starting 0 cannot
    // be a supplier, as the filter asks for more than 0.
    if (fornitore != precedente) {
      if (aperto) salva();
      precedente = fornitore;
      // If the order cannot be opened, the supplier's rows are skipped up to the next change. The
      // goods destination is taken from the supplier's first row.
      aperto = ordini->NuovoOrdine(fornitore, t.Value("FILIDESTMERCE").toLongLong(), testa);
      if (aperto) fatti << OrdineCreato{fornitore, 0, 0};
    }
    if (aperto)
      ordini->AggiungiRiga(t.Value("ARTICOLO").toLongLong(), t.Value("_QTAASSEGNATA").toDouble(),
                           t.Value("DATACONSEGNA").toDate().addDays(-t.Value("GGRIORD").toInt()));
  }
  // No change of supplier follows the last group, so its order is saved here.
  if (aperto) salva();
  // The filter and order were only for the loop: the full table and the previous sort come back
  // before the controls are switched on.
  t.SetFiltered(false);
  t.SetFilter(QString());
  t.SetIndexFieldNames(indice);
  t.EnableControls();
  return fatti;
}

}  // namespace orv
