// The rows' events in the order they run: row numbers and the lists of numbers taken, the
// defaults of a new row, the pricing of a posted row, its normalisation, and after the post the
// subtotal rows and kits. Then the second rows table, the display of prices and the check of
// the minimum purchase lot.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/LettoreArchivio.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// The cast is unchecked: the data set passed in must really be a MemTable.
MemTable& Righe(DataSet& d) { return static_cast<MemTable&>(d); }

QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString();
}

double Numero(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toDouble();
}

// RoundMio changes its argument in place; working on the by-value copy lets callers round inside
// an expression.
double Arrotonda(double v, int decimali) {
  RoundMio(v, decimali, QStringLiteral("V"));
  return v;
}

bool Acquisto(const QString& famiglia) {
  return famiglia == QLatin1String("ACQ") || famiglia == QLatin1String("RAC");
}

}  // namespace

// A listino other than 0 takes the sale price from the item's PV field and never touches przqta.
// With 0 the prices come from the cost fields divided by przqta, so the caller must make sure it
// is not zero; PrezzaRiga does so by testing that it is above 0.
PrezziDaScheda PrezziDaScheda::Di(const DataSet& articolo, int listino, double przqta) {
  PrezziDaScheda p;
  if (listino != 0) {
    const QVariant pv = listino >= 1 && listino <= 8
                            ? articolo.Value(QStringLiteral("PV%1").arg(listino))
                            : QVariant();
    p.prezzo = p.netto = Arrotonda(pv.toDouble(), 5);
    return p;
  }
  const auto n = [&](const char* campo) { return Numero(articolo, campo); };
  // The stored cost covers przqta pieces: a COSTOLORDO of 120 with a przqta of 100 gives a price
  // of 1.2 each.
  p.prezzo = n("COSTOLORDO") / przqta;
  // The five SCONTOF discounts become one figure and the five SCONTOE another, as a row has room
  // for three discounts only. The net is not worked out from them: it is read from
  // COSTONETTISSIMO.
  p.sconto1 = ScontoComposto(n("SCONTOF1"), n("SCONTOF2"), n("SCONTOF3"), n("SCONTOF4"),
                             n("SCONTOF5"), 0);
  p.sconto2 = ScontoComposto(n("SCONTOE1"), n("SCONTOE2"), n("SCONTOE3"), n("SCONTOE4"),
                             n("SCONTOE5"), 0);
  p.netto = Costo(articolo, przqta);
  return p;
}

double PrezziDaScheda::Costo(const DataSet& articolo, double przqta) {
  return Numero(articolo, "COSTONETTISSIMO") / przqta;
}

// All five fields are written together, so no discount of an earlier pricing stays beside the new
// price.
void PrezziDaScheda::Applica(DataSet& riga) const {
  riga.SetValue("PREZZO", prezzo);
  riga.SetValue("SCONTO1", sconto1);
  riga.SetValue("SCONTO2", sconto2);
  riga.SetValue("SCONTO3", sconto3);
  riga.SetValue("PREZZONETTO", netto);
}

// Negative numbers are left out because -1 and -2 are requests for a place, not real row numbers.
// With no rows the aggregate is null and the result is 0, the same as when the select fails.
int TDMDocumento_RK::RigaEstrema(MemTable& righe, bool massima) {
  const QVariantList r =
      letture_.Riga(righe,
                    massima ? QStringLiteral("select max(NRIGA) from DATASET where NRIGA>=0")
                            : QStringLiteral("select min(NRIGA) from DATASET where NRIGA>=0"),
                    {});
  return r.value(0).toInt();
}

// --- before an insert or an edit -------------------------------------------------------------

bool TDMDocumento_RK::NotaRighe(DataSet& d, bool modifica) {
  // Through the index on NRIGA, two reads of one row each: a row's cost stays the same however
  // long the document grows. The kit check after the post reads a row's components through the
  // one on RIGAPADRE.
  MemTable& righe = Righe(d);
  righe.AggiungiIndice(QStringLiteral("NRIGA"));
  righe.AggiungiIndice(QStringLiteral("RIGAPADRE"));
  const QVariantList r = letture_.Riga(
      righe,
      QStringLiteral("select (select NRIGA from DATASET where NRIGA>=0 order by NRIGA desc limit 1), "
                     "(select NRIGA from DATASET where NRIGA>=0 order by NRIGA limit 1)"),
      {});
  // UltimaRiga holds the number for the next row, not that of the last one. Rows 10, 20 and 30
  // give UltimaRiga 40 and PrimaRiga 10; an empty table gives 10 and 0.
  UltimaRiga = r.value(0).toInt() + 10;
  PrimaRiga = r.value(1).toInt();
  // Remembered so that RigheNonValide can leave out the row's own number while it is being edited;
  // an insert clears it.
  rigaInModifica_ = modifica ? std::optional<int>(d.Value("NRIGA").toInt()) : std::nullopt;
  return true;
}

// The first value switches the exclusion on. Editing row 20 among 10, 20 and 30 binds 1 and 20 and
// lists 10 and 30; during an insert it binds 0, the first test holds for every row and all three
// are listed.
QStringList TDMDocumento_RK::RigheNonValide() {
  return letture_.Colonna(*TMemDett(),
                          QStringLiteral("select NRIGA from DATASET where ?=0 or NRIGA<>? order by NRIGA"),
                          {rigaInModifica_ ? 1 : 0, rigaInModifica_.value_or(0)});
}

// Only rows without a parent can be parents, which keeps kits one level deep. The added 0 is the
// value that stands for no parent.
QStringList TDMDocumento_RK::PadriValidi() {
  return letture_.Colonna(*TMemDett(), QStringLiteral("select NRIGA from DATASET where RIGAPADRE=0 order by NRIGA"), {}) +
         QStringList{QStringLiteral("0")};
}

bool TDMDocumento_RK::TMemDettBeforeInsert(DataSet& d) {
  if (d.Tag == TagCaricamento || d.Tag == TagMassivo) return true;
  return NotaRighe(d, false);
}

bool TDMDocumento_RK::TMemDettBeforeEdit(DataSet& d) {
  if (d.Tag == TagCaricamento || d.Tag == TagMassivo) return true;
  return NotaRighe(d, true);
}

void TDMDocumento_RK::TMemDettAfterInsert(DataSet& d) {
  if (d.Tag == TagCaricamento || d.Tag == TagMassivo) return;
  TestaInModifica();
  const QString tipo = ValoreTesta("TIPODOC").toString();
  d.SetValue("PROGRESSIVO", 0);
  d.SetValue("RIFTESTA", ValoreTesta("PROGRESSIVO"));
  d.SetValue("RIGAPADRE", 0);
  // Relies on TMemDettBeforeInsert having just run NotaRighe under the same Tag; otherwise the
  // number would belong to an earlier state of the table.
  d.SetValue("NRIGA", UltimaRiga);
  d.SetValue("DATACONSEGNA", QDate::currentDate());
  d.SetValue("QTAEVASA", 0);
  d.SetValue("FIXEVASA", "N");
  d.SetValue("UM", "NR");
  for (const char* c : {"PREZZO", "SCONTO1", "SCONTO2", "SCONTO3", "PREZZONETTO", "TOTPARZ",
                        "COSTONETTOUNIT", "TOTCOSTO"})
    d.SetValue(QLatin1String(c), 0);
  d.SetValue("CALCOLALO", "S");
  d.SetValue("STAMPALO", "S");
  d.SetValue("NASCONDIPREZZI", "N");
  d.SetValue("PRZFISSO", "N");
  d.SetValue("MOVMAG", ValoreTesta("MOVMAG"));
  d.SetValue("PROVENIENZA", 0);
  d.SetValue("AGE", ValoreTesta("AGE"));
  d.SetValue("PROVV", ValoreTesta("PROVVBASE"));
  d.SetValue("IMPORTOPROVV", 0);
  d.SetValue("MAG", "PRI");
  d.SetValue("SELEZIONATO", "N");
  d.SetValue("ANNO", ValoreTesta("COMPETENZA"));
  d.SetValue("LTIPODOC", tipo);
  d.SetValue("ODC", tipo == QLatin1String("ODC") ? "S" : "N");
  d.SetValue("OAF", tipo == QLatin1String("OAF") ? "S" : "N");
  const QString forzaIva = ValoreTesta("FORZAIVA").toString();
  if (!forzaIva.isEmpty()) d.SetValue("CODIVAART", forzaIva);
  const QString contropartita = ValoreTesta("CONTROPARTITA").toString();
  if (!contropartita.isEmpty()) d.SetValue("CONTABILITA", contropartita);
  d.SetValue("FORZATA", "N");
  d.SetValue("CODLIS", QString());
  d.SetValue("NOTA", QString());
}

void TDMDocumento_RK::TMemDettAfterEdit(DataSet& d) {
  if (d.Tag == TagCaricamento || d.Tag == TagMassivo) return;
  TestaInModifica();
}

// --- posting a row ---------------------------------------------------------------------------

bool TDMDocumento_RK::TMemDettBeforePost(DataSet& d) {
  // Bulk posts go through untouched. Loading still gets a missing row number, the pricing and the
  // normalisation; it only skips the -1 and -2 requests and leaves the head out of edit.
  if (d.Tag == TagMassivo) return true;
  MemTable& t = Righe(d);
  // 1. Row number.
  if (d.IsNull("NRIGA") || d.Value("NRIGA").toInt() == 0)
    d.SetValue("NRIGA", RigaEstrema(t, true) + 10);
  if (d.Tag != TagCaricamento) {
    // A request of -1 asks for a place before the first row and -2 for one after the last. Both
    // rely on PrimaRiga and UltimaRiga as noted before the insert or edit: with rows 10 and 20, a
    // row posted with -2 becomes 30.
    const int richiesta = d.Value("NRIGA").toInt();
    if (richiesta == -1) {
      // The free number before the first row, never the first row's own.
      int n = dm_.GetRigaDocumentoprecedenteA(*this, PrimaRiga, 1);
      // When no positive number is found before the first row, the row goes to the end instead.
      if (n <= 0) n = UltimaRiga;
      if (n <= 0) n = UltimaRiga + 10;
      d.SetValue("NRIGA", n);
    } else if (richiesta == -2) {
      d.SetValue("NRIGA", UltimaRiga > 0 ? UltimaRiga : UltimaRiga + 10);
    }
  }
  // 2. Reference rows.
  const QString inizio = Testo(d, "DESCRIZIONE").left(6).toUpper();
  // The comparison is on the first six characters in upper case, so "Rif.to" in any case matches.
  // The flag is only raised here: a later row without the prefix does not lower it.
  if (inizio == QLatin1String("RIF.TO") || inizio == QLatin1String("RIFERI") ||
      inizio == QLatin1String("RIFER."))
    Has_RigheRiferimento = true;
  // 3-8. Pricing.
  if (!PrezzaRiga(d)) return false;
  // 9. Normalisation.
  if (d.IsNull("PROGRESSIVO")) d.SetValue("PROGRESSIVO", 0);
  d.SetValue("SELEZIONATO", "N");
  const QString cancellato = Testo(d, "CANCELLATO");
  if (cancellato != QLatin1String("N") && cancellato != QLatin1String("S"))
    d.SetValue("CANCELLATO", "N");
  if (Testo(d, "CALCOLALO") != QLatin1String("N")) d.SetValue("CALCOLALO", "S");
  // Must follow the line above, which turns anything but N into S. A subtotal row that counted
  // would be added to sums over the rows marked S.
  if (Testo(d, "TIPORIGA") == QLatin1String("S")) d.SetValue("CALCOLALO", "N");
  if (Testo(d, "STAMPALO") != QLatin1String("N")) d.SetValue("STAMPALO", "S");
  const QString nascondi = Testo(d, "NASCONDIPREZZI");
  if (nascondi != QLatin1String("S") && nascondi != QLatin1String("N"))
    d.SetValue("NASCONDIPREZZI", "N");
  const QString tipo = ValoreTesta("TIPODOC").toString();
  d.SetValue("LTIPODOC", tipo);
  const QString forzaIva = ValoreTesta("FORZAIVA").toString();
  // The head's forced VAT code replaces whatever the row holds, at every post, not just on insert.
  if (!forzaIva.isEmpty()) d.SetValue("CODIVAART", forzaIva);
  d.SetValue("ODC", tipo == QLatin1String("ODC") ? QStringLiteral("S") : QString());
  d.SetValue("OAF", tipo == QLatin1String("OAF") ? QStringLiteral("S") : QString());
  // Reads the two flags just written from the document type. A new row already carries today's
  // date, so tomorrow is used only when the date was cleared or never set.
  if ((Testo(d, "ODC") == QLatin1String("S") || Testo(d, "OAF") == QLatin1String("S")) &&
      d.IsNull("DATACONSEGNA"))
    d.SetValue("DATACONSEGNA", QDate::currentDate().addDays(1));
  if (Testo(d, "MOVMAG").isEmpty()) d.SetValue("MOVMAG", ValoreTesta("MOVMAG"));
  const QString forzata = Testo(d, "FORZATA");
  if (forzata != QLatin1String("S") && forzata != QLatin1String("N")) d.SetValue("FORZATA", "N");
  if (Testo(d, "CONTABILITA").isEmpty()) d.SetValue("CONTABILITA", ValoreTesta("CONTROPARTITA"));
  // A row tied to an item keeps no CODLIS; only rows without one can carry it.
  if (d.Value("ARTICOLO").toLongLong() > 0) d.SetValue("CODLIS", QString());
  if (d.IsNull("RIGAPADRE")) d.SetValue("RIGAPADRE", 0);
  d.SetValue("_IDXDESCR", Testo(d, "DESCRIZIONE").left(100));
  // 10.
  if (d.Tag != TagCaricamento) TestaInModifica();
  return true;
}

// The steps depend on each other: sheet and list are settled first because the sheet pricing needs
// both, that pricing fills price, discounts and unit cost, CalcolaPrzQtaSu turns these into
// totals, and the margin is taken from the totals. The only false comes from unreadable price-list
// links, and it stops the post with errore_ set.
bool TDMDocumento_RK::PrezzaRiga(DataSet& d) {
  const qint64 articolo = d.Value("ARTICOLO").toLongLong();
  // 1a. The head's sheet for a row without one.
  const QString schedaTesta = ValoreTesta("RIFSCHEDASCONTO").toString();
  if (!schedaTesta.isEmpty() && Testo(d, "RIFSCHEDASCONTO").isEmpty())
    d.SetValue("RIFSCHEDASCONTO", schedaTesta);
  // 1b. The list of the item's only price-list link.
  if (articolo > 0) {
    QString listino;
    int collegamenti = 0;
    if (!LeggiCollegamenti(articolo, listino, collegamenti)) return false;
    // With no link, or with more than one, the choice is not certain and the row keeps the list it
    // has.
    if (collegamenti == 1) d.SetValue("RIFLISTINO", listino);
  }
  // 2. Pricing by discount sheet.
  const QString scheda = Testo(d, "RIFSCHEDASCONTO");
  const QString listinoRiga = Testo(d, "RIFLISTINO");
  // A row with a fixed price, without an item, without a list or on the DEFAULT sheet keeps its
  // typed price and discounts.
  if (!listinoRiga.isEmpty() && !scheda.isEmpty() && scheda != QLatin1String("DEFAULT") &&
      articolo > 0 && Testo(d, "PRZFISSO") != QLatin1String("S")) {
    dm_.GetArticoloPrezzatoConSchedaSconto(articolo, listinoRiga, QString(), scheda);
    MemTable& m = dm_.TMemoArticolo();
    // The prices are taken only if the table holds the very item asked for; an empty result or
    // another item leaves the row as it was.
    if (m.RecordCount() > 0 && m.Value("PROGRESSIVO").toLongLong() == articolo) {
      d.SetValue("RIFSCHEDASCONTO2", m.Value("ID_PROGR_SCHEDA"));
      bool numero = false;
      // A LISTINO on the head that is empty, not a number or 0 leads to cost pricing.
      const int n = ValoreTesta("LISTINO").toString().trimmed().toInt(&numero);
      const double przQta = Numero(m, "PRZQTA");
      if (numero && n != 0) {
        // Sale pricing: the list's price; a list outside 1 to 8 prices 0.
        PrezziDaScheda::Di(m, n, przQta).Applica(d);
      } else if (przQta > 0) {
        // Cost pricing: the supplier's list price and discounts, its net-net cost as net.
        PrezziDaScheda::Di(m, 0, przQta).Applica(d);
      }
      // 2c. The row's cost; an item without a price quantity leaves it.
      if (przQta > 0) {
        // CalcolaPrzQtaSu reads this unit cost back and works out TOTCOSTO again; for the ACQ and
        // RAC families it puts the net price in its place.
        const double costo = PrezziDaScheda::Costo(m, przQta);
        d.SetValue("COSTONETTOUNIT", costo);
        d.SetValue("TOTCOSTO", CalcolaImporto(Numero(d, "QTA"), costo, 2, QStringLiteral("V")));
      }
    }
  }
  // 3. Reference text of list, sheet and sheet id.
  const QString listinoPulito = Testo(d, "RIFLISTINO").trimmed();
  const QString schedaRiga = Testo(d, "RIFSCHEDASCONTO");
  QString riferimento = listinoPulito;
  if (!schedaRiga.isEmpty())
    riferimento = riferimento.isEmpty() ? schedaRiga : riferimento + " | " + schedaRiga;
  const qint64 idScheda = d.Value("RIFSCHEDASCONTO2").toLongLong();
  if (idScheda > 0)
    riferimento = riferimento.isEmpty() ? QString::number(idScheda)
                                        : riferimento + " | " + QString::number(idScheda);
  // List L1, sheet A and id 7 give "L1 | A | 7". The text is stored only when both list and sheet
  // are present; otherwise _RIFSK keeps its previous value.
  if (!listinoPulito.isEmpty() && !schedaRiga.trimmed().isEmpty())
    d.SetValue("_RIFSK", riferimento);
  // 4.
  CalcolaPrzQtaSu(d);
  // 5.
  d.SetValue("_MARGINEEURO", Numero(d, "TOTPARZ") - Numero(d, "TOTCOSTO"));
  d.SetValue("RIFTESTA", ValoreTesta("PROGRESSIVO"));
  // 6.
  d.SetValue("_SCONTI", TestoSconti(d));
  return true;
}

// The caller only needs to tell one link from none or several, and listino is meaningful only when
// the count is 1, since it ends as the last one read. collegamenti must come in as 0, because the
// path inside a transaction counts up from it.
bool TDMDocumento_RK::LeggiCollegamenti(qint64 articolo, QString& listino, int& collegamenti) {
  static const QString sql =
      QStringLiteral("Select LISTINO from CONNESSIONI where PROGRESSIVOART=?");
  QSqlDatabase db = connessione();
  const auto fallita = [&](const QString& motivo) {
    errore_ = QStringLiteral("Impossibile leggere i collegamenti dell'articolo %1. %2")
                  .arg(articolo)
                  .arg(motivo)
                  .trimmed();
    return false;
  };
  if (!TransazioneFb::InCorso(db)) {
    // A row typed outside any transaction reads what is committed, through the main data
    // module's reader: no transaction of its own to start and commit for each row.
    collegamenti_.reset();
    QList<QVariantList> righe;
    QString errore;
    if (!dm_.servizio<LettoreArchivio>().Righe(sql, {articolo}, 2, &righe, &errore))
      return fallita(errore);
    for (const QVariantList& r : righe) listino = r.value(0).toString();
    collegamenti = int(righe.size());
    return true;
  }
  // Inside a caller's transaction (the links it may have written are seen), a row after
  // another: the statement is kept. The driver ties it to the transaction it was prepared in,
  // so once that one is over it fails and is prepared again in the present one.
  TransazioneFb lettura(db);
  QueryPtr& q = collegamenti_;
  bool letti = false;
  // The first pass may find a statement left from a finished transaction: its failure drops it and
  // the second pass prepares a new one. A second failure keeps the statement, so that its error
  // can still be read for the message.
  for (int prova = 0; prova < 2 && !letti; ++prova) {
    if (!q && !CreaQuery(q, sql, db)) break;
    q->bindValue(0, articolo);
    letti = q->exec();
    if (!letti && prova == 0) q.reset();
  }
  if (!letti) return fallita(TestoErrore(q ? q->lastError() : db.lastError()));
  // Two rows are enough to know that the link is not the only one, so the rest are not fetched.
  while (collegamenti < 2 && q->next()) {
    listino = q->value(0).toString();
    ++collegamenti;
  }
  q->finish();
  lettura.conferma();
  return true;
}

// Discounts of zero or less are left out: 10, 0 and 5 give two percentages joined by a plus sign,
// and no discounts give an empty text.
QString TDMDocumento_RK::TestoSconti(const DataSet& d) {
  QStringList pezzi;
  for (const char* c : {"SCONTO1", "SCONTO2", "SCONTO3"}) {
    const double s = Numero(d, c);
    if (s > 0) pezzi << formatoNumero(s, 2) + '%';
  }
  return pezzi.join('+');
}

void TDMDocumento_RK::CalcolaPrzQta() {
  MemTable* t = Tabella("TMemDett");
  if (t) CalcolaPrzQtaSu(*t);
}

void TDMDocumento_RK::CalcolaPrzQtaSu(DataSet& d) {
  // A row that is only being viewed keeps its stored figures; the fields are written just during
  // an edit or an insert.
  if (d.State() != StatoDataSet::Modifica && d.State() != StatoDataSet::Inserimento) return;
  const double qta = Numero(d, "QTA");
  const double s1 = Numero(d, "SCONTO1"), s2 = Numero(d, "SCONTO2"), s3 = Numero(d, "SCONTO3");
  const double prezzo = Arrotonda(Numero(d, "PREZZO"), 5);
  const double netto = PrezzoScontato(prezzo, s1, s2, s3, 5, QStringLiteral("V"));
  // The row total from the net price before its rounding to 5 decimals.
  double nettoPieno = prezzo;
  // Each discount applies to what the previous one left: 100 with 10 and 5 becomes 90, then 85.5,
  // not 85. Keeping all the decimals matters on large quantities: 0.33333 less 10 percent is
  // 0.299997, so 10000 pieces come to 2999.97, while a net rounded to 0.30000 would give 3000.00.
  nettoPieno -= nettoPieno * s1 / 100.0;
  nettoPieno -= nettoPieno * s2 / 100.0;
  nettoPieno -= nettoPieno * s3 / 100.0;
  // The total is scaled to cents and rounded to a whole number, then divided back, so it has two
  // decimals at most.
  double centesimi = nettoPieno * qta * 100.0;
  RoundMio(centesimi, 0, QStringLiteral("V"));
  const double totale = centesimi / 100.0;
  double costoUnitario = Numero(d, "COSTONETTOUNIT");
  double costo;
  // In a purchase the price paid is itself the cost, so cost and total are equal and the margin in
  // PrezzaRiga comes out as 0. Elsewhere the cost comes from the unit cost already on the row.
  if (Acquisto(ValoreTesta("TIPODOC_FLAG").toString())) {
    costoUnitario = netto;
    costo = totale;
  } else {
    costo = CalcolaImporto(qta, costoUnitario, 2, QStringLiteral("V"));
  }
  // Price and discounts are written back as used in the sums: the price rounded to 5 decimals, and
  // missing discounts as 0.
  d.SetValue("PREZZO", prezzo);
  d.SetValue("SCONTO1", s1);
  d.SetValue("SCONTO2", s2);
  d.SetValue("SCONTO3", s3);
  d.SetValue("PREZZONETTO", netto);
  d.SetValue("TOTPARZ", totale);
  d.SetValue("COSTONETTOUNIT", costoUnitario);
  d.SetValue("TOTCOSTO", costo);
  d.SetValue("IMPORTOPROVV", Arrotonda(Numero(d, "PROVV") * totale / 100.0, 2));
  // A percentage needs a cost and a total above zero; without them _MARGINE is left as it was.
  if (costo > 0 && totale > 0) d.SetValue("_MARGINE", VariazionePercentuale(costo, totale));
}

// --- after a row is posted -------------------------------------------------------------------

void TDMDocumento_RK::TMemDettAfterPost(DataSet& d) {
  // A positive Tag skips the subtotal and kit work altogether.
  if (d.Tag > 0) return;
  MemTable& t = Righe(d);
  const int nriga = d.Value("NRIGA").toInt();
  const int padre = d.Value("RIGAPADRE").toInt();
  const QString calcola = Testo(d, "CALCOLALO");
  if (Testo(d, "TIPORIGA") == QLatin1String("S")) {
    // A subtotal covers the rows since the previous subtotal; its own post runs again.
    const DataSet::Evento dopo = t.AfterPost;
    // The row is posted again below; with the handler still attached that post would enter this
    // method again without end. Every path down to the return must therefore put it back.
    t.AfterPost = nullptr;
    // Without an earlier subtotal the maximum is null and becomes 0, so the sum starts from the
    // first row.
    const int precedente =
        letture_
            .Riga(t,
                  QStringLiteral("select max(NRIGA) from DATASET where TIPORIGA='S' and NRIGA<?"),
                  {nriga})
            .value(0)
            .toInt();
    // With rows 10 of 50.00 and 20 of 30.00, a subtotal at 30 gives 80.00. If row 40 of 20.00
    // follows, a subtotal at 50 starts after 30 and gives 20.00. Kit rows marked N are not added.
    const double somma =
        letture_
            .Riga(t,
                  QStringLiteral("select sum(TOTPARZ) from DATASET where NRIGA>? and NRIGA<? "
                                 "and CALCOLALO='S'"),
                  {precedente, nriga})
            .value(0)
            .toDouble();
    if (t.State() == StatoDataSet::Consultazione && t.Locate("NRIGA", nriga)) {
      // The row is posted again in place, as the local update would post it, without the
      // edit's own events: the update would read the whole table twice to find it.
      const DataSet::EventoPrima primaModifica = t.BeforeEdit;
      const DataSet::Evento dopoModifica = t.AfterEdit;
      // Left attached, the edit events would run NotaRighe again, replacing the noted row numbers
      // and the row in edit, and would put the head into edit.
      t.BeforeEdit = nullptr;
      t.AfterEdit = nullptr;
      if (t.Edit()) {
        // BeforePost stays attached and prices the row once more. Quantity 1, the sum as price and
        // no discounts make it arrive at the same total.
        t.SetValue("QTA", 1.0);
        t.SetValue("PREZZO", somma);
        for (const char* c : {"SCONTO1", "SCONTO2", "SCONTO3"}) t.SetValue(QLatin1String(c), 0.0);
        t.SetValue("PREZZONETTO", somma);
        t.SetValue("TOTPARZ", somma);
        // A refused post must not leave the table in edit; the row goes back to the values it had.
        if (!t.Post()) t.Cancel();
      }
      t.BeforeEdit = primaModifica;
      t.AfterEdit = dopoModifica;
    } else {
      const int r = TipoParametro::Reale;
      EseguiSQLSuDataSet(t,
                         QStringLiteral("update DATASET set QTA=:P0, PREZZO=:P1, SCONTO1=:P2, "
                                        "SCONTO2=:P3, SCONTO3=:P4, PREZZONETTO=:P5, TOTPARZ=:P6 "
                                        "where NRIGA=:P7"),
                         QVariantList{1.0, somma, 0.0, 0.0, 0.0, somma, somma, nriga},
                         QVariantList{r, r, r, r, r, r, r, TipoParametro::Intero}, true);
    }
    t.AfterPost = dopo;
    return;
  }
  // The row is a plain one or the parent of a kit. If parent 10 counts, its components become N,
  // and a subtotal adds the kit once, through the parent; if it does not count, they become S.
  if (padre <= 0) {
    // Exactly one level of a kit counts: the components count when the parent does not.
    const QString componenti =
        calcola == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
    // The update runs only if some component really has the wrong mark, so a row without
    // components costs one short read. The null test is needed because in SQL a null is never
    // different from a value.
    const bool daCambiare =
        !letture_
             .Riga(t,
                   QStringLiteral("select 1 from DATASET where RIGAPADRE=? and "
                                  "(CALCOLALO is null or CALCOLALO<>?) limit 1"),
                   {nriga, componenti})
             .isEmpty();
    if (daCambiare)
      EseguiSQLSuDataSet(t, QStringLiteral("update DATASET set CALCOLALO=:P0 where RIGAPADRE=:P1"),
                         QVariantList{componenti, nriga},
                         QVariantList{TipoParametro::Testo, TipoParametro::Intero}, false);
    return;
  }
  // A component.
  const QVariantList genitore = letture_.Riga(
      t, QStringLiteral("select CALCOLALO, PRZFISSO from DATASET where NRIGA=? limit 1"), {padre});
  // A component whose parent row is not there is treated as if the parent did not count, so it
  // counts itself. The missing PRZFISSO reads as empty, which also rules out the parent's
  // recalculation below.
  const QString calcolaPadre =
      genitore.isEmpty() ? QStringLiteral("N") : genitore.value(0).toString();
  const QString fissoPadre = genitore.value(1).toString();
  QString nuovo;
  // Only a clash with the parent is corrected: both S turns the component to N, and neither S
  // turns it to S. Otherwise nuovo stays empty and nothing is written.
  if (calcolaPadre == QLatin1String("S") && calcola == QLatin1String("S")) nuovo = "N";
  if (calcolaPadre != QLatin1String("S") && calcola == QLatin1String("N")) nuovo = "S";
  if (!nuovo.isEmpty())
    EseguiSQLSuDataSet(t, QStringLiteral("update DATASET set CALCOLALO=:P0 where NRIGA=:P1"),
                       QVariantList{nuovo, nriga},
                       QVariantList{TipoParametro::Testo, TipoParametro::Intero}, false);
  // A counting parent without a fixed price is recalculated after its component changes. The
  // handler is detached so that posts made on this table meanwhile do not come back into this
  // method.
  if (calcolaPadre == QLatin1String("S") && fissoPadre == QLatin1String("N")) {
    const DataSet::Evento dopo = t.AfterPost;
    t.AfterPost = nullptr;
    dm_.CalcolaRigaPadre(padre, t);
    t.AfterPost = dopo;
  }
}

// --- second rows table -----------------------------------------------------------------------

bool TDMDocumento_RK::TMemDett2BeforePost(DataSet& d) {
  d.SetValue("_SCONTI", TestoSconti(d));
  d.SetValue("_PREZZOLORDO_STR", formatoNumero(Numero(d, "PREZZO"), 4));
  // An empty table gives 0 from RigaEstrema, so the first row becomes 20. The requests -1 and -2
  // are not 0 and pass through to the handler after the post.
  if (d.IsNull("NRIGA") || d.Value("NRIGA").toInt() == 0)
    d.SetValue("NRIGA", RigaEstrema(Righe(d), true) + 20);
  return true;
}

// Here -1 and -2 are resolved once the row is stored, by an update that finds it through the
// request number itself. RigaEstrema ignores negatives, so the row just posted does not disturb
// the search for first and last.
void TDMDocumento_RK::TMemDett2AfterPost(DataSet& d) {
  if (d.Tag > 0) return;
  MemTable& t = Righe(d);
  const int richiesta = d.Value("NRIGA").toInt();
  if (richiesta != -1 && richiesta != -2) return;
  const int n = richiesta == -1 ? dm_.GetRigaDocumentoprecedenteA(*this, RigaEstrema(t, false), 2)
                                : dm_.GetRigaDocumentoSuccessivaA(*this, RigaEstrema(t, true), 2);
  // A failure leaves the row as posted.
  EseguiSQLSuDataSet(t, QStringLiteral("update DATASET set NRIGA=:P0 where NRIGA=:P1"),
                     QVariantList{n, richiesta},
                     QVariantList{TipoParametro::Intero, TipoParametro::Intero}, false);
}

// --- display and minimum lot -----------------------------------------------------------------

void TDMDocumento_RK::TMemDettPREZZOGetText(DataSet& tabella, int campo, QString& testo,
                                            bool display) const {
  dm_.CampoFloatGetText(tabella.Value(campo), testo, display);
}

// Applies to OAF documents only; other types return false before any row is read.
bool TDMDocumento_RK::LottoMinimoNonRispettato() {
  if (ValoreTesta("TIPODOC").toString() != QLatin1String("OAF")) return false;
  RiempiCacheArticoli(*Tabella("TArticoliSuDocumento"), ValoreTesta("PROGRESSIVO").toLongLong());
  MemTable& righe = *Tabella("TMemDett");
  // The scan moves the table's current row, so the controls are held until it ends. It does not go
  // back to the starting row.
  righe.DisableControls();
  bool sotto = false;
  for (bool r = righe.First(); r; r = righe.Next()) {
    const double qta = Numero(righe, "QTA");
    // A minimum of 12 flags a quantity of 10 but not one of 12. Rows with a quantity of zero or
    // less are ignored, and a missing minimum reads as 0 and never flags.
    if (qta > 0 && Numero(righe, "_LOTTOMIN") > qta) sotto = true;
  }
  righe.EnableControls();
  return sotto;
}

}  // namespace orv
