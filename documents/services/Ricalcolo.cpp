/*
 * Recalculates row prices and costs along two separate paths. RicalcolaDocumento works on the open
 * document's memory tables: it posts the row being typed, collects the selected rows with the data
 * they need, and then changes them with handlers and grids suspended.
 * RicalcolaCostiDocumentoOffLine reads a stored document's rows from DOCD, works out the new costs
 * in memory and writes the differing ones in one transaction. Both round through the same helpers
 * and can ask for dates through ChiediPeriodo when the last sale or purchase is wanted.
 */
#include "documents/services/Ricalcolo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

const QString kArrotonda = QStringLiteral("V");

// RoundMio changes its argument in place; taking v by value leaves the caller's number alone.
double Arrotonda(double v, int decimali) {
  RoundMio(v, decimali, kArrotonda);
  return v;
}

// Prices and costs of an item are per PRZQTA pieces; a card without it means one piece.
double PrzQta(const QVariant& v) {
  const double q = v.toDouble();
  return q != 0 ? q : 1.0;
}

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// The header's LISTINO as a number; `altrimenti` when it is not one.
int ListinoTesta(const DataSet& testa, int altrimenti) {
  bool ok = false;
  const int n = testa.Value(QStringLiteral("LISTINO")).toString().trimmed().toInt(&ok);
  return ok ? n : altrimenti;
}

// While the rows change in bulk: their post handlers off (no row pricing, no subtotals), the
// grids not told; the handlers, the current row and the grids come back however it ends.
class RigheSospese {
 public:
  // The bookmark and both handlers are saved before anything is switched off, because the
  // destructor needs them.
  explicit RigheSospese(MemTable& t)
      : t_(t), segno_(t.GetBookmark()), prima_(t.BeforePost), dopo_(t.AfterPost) {
    t_.BeforePost = nullptr;
    t_.AfterPost = nullptr;
    t_.DisableControls();
  }
  // Runs on each way out of the block, early returns included. A row still in edit is cancelled
  // while the handlers are off; the grids are told last, when the current row is back in place.
  ~RigheSospese() {
    if (InModifica(t_)) t_.Cancel();
    t_.BeforePost = prima_;
    t_.AfterPost = dopo_;
    t_.GotoBookmark(segno_);
    t_.EnableControls();
  }
  // A copy would restore the handlers and the grids a second time.
  RigheSospese(const RigheSospese&) = delete;
  RigheSospese& operator=(const RigheSospese&) = delete;

 private:
  MemTable& t_;
  DataSet::Bookmark segno_;
  DataSet::EventoPrima prima_;
  DataSet::Evento dopo_;
};

// A row to recalculate and what was read for it.
struct RigaDaRicalcolare {
  // The row is found again by bookmark, since the changes are made in a second pass.
  DataSet::Bookmark segno;
  qint64 articolo = 0;
  // Lists 9 to 11: the last price and cost, and whether they came from a document.
  double pn = 0, cn = 0;
  bool trovato = false;
};

}  // namespace

// The card line appears for a count above 0, so a missing count and a count of 0 give the same
// text.
QString RicalcoloDocumento::TestoEsito(int elaborate, int modificate,
                                       std::optional<int> daAnagrafica) {
  QString t = QStringLiteral("Esito dell'operazione: \rNr. righe elaborate:  ") +
              QString::number(elaborate) + QStringLiteral("\r") +
              QStringLiteral("Nr. righe modificate: ") + QString::number(modificate);
  if (daAnagrafica && *daAnagrafica > 0)
    t += QStringLiteral("\r") + QStringLiteral("    di cui da \"anagrafica articoli: ") +
         QString::number(*daAnagrafica);
  return t;
}

// Going back 370 days from 31 December lands in late December of the year before: for any day of
// 2024 it reaches 27 December 2023, so 31 December 2023 is proposed.
QDate RicalcoloDocumento::InizioProposto(const QDate& oggi) {
  const QDate d = QDate(oggi.year(), 12, 31).addDays(-370);
  return QDate(d.year(), d.month(), d.daysInMonth());
}

// The second question is asked after the first has been confirmed with a valid date; an invalid
// date counts as a refusal.
std::optional<std::pair<QDate, QDate>> RicalcoloDocumento::ChiediPeriodo(
    const QDate& fine_proposta) {
  const auto chiedi = [this](const QString& domanda, const QDate& proposta) -> std::optional<QDate> {
    QVariant risposta;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Data), domanda, QVariant(), QVariant(),
                      QVariantList{proposta}, risposta, true) != 1)
      return std::nullopt;
    // The dialog's answer can be a list or a plain value; a list gives its first element.
    const QVariant v = risposta.typeId() == QMetaType::QVariantList ? risposta.toList().value(0)
                                                                     : risposta;
    const QDate d = v.toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
  };
  const auto dal = chiedi(QStringLiteral("Imposta data acquisto/vendita a partire da:"),
                          InizioProposto(QDate::currentDate()));
  if (!dal) return std::nullopt;
  const auto al = chiedi(QStringLiteral("Imposta data acquisto/vendita fino al:"), fine_proposta);
  if (!al) return std::nullopt;
  return std::pair{*dal, *al};
}

// Returns with eseguito false and errore empty when the user declines the dates. In the second
// pass, a row that cannot be edited or posted is skipped without stopping the others; it is
// counted in elaborate but not in modificate.
EsitoRicalcolo RicalcoloDocumento::RicalcolaDocumento(TDMDocumento_RK& DBDoc, int listino,
                                                      bool solocosti) {
  EsitoRicalcolo e;
  if (listino < 0 || listino > 11) {
    e.errore = QStringLiteral("Listino di ricalcolo non valido: %1.").arg(listino);
    return e;
  }
  MemTable* testaP = DBDoc.TMemTesta();
  MemTable* righeP = DBDoc.TMemDett();
  if (!testaP || !righeP || !testaP->Active() || !righeP->Active() || testaP->IsEmpty()) {
    e.errore = QStringLiteral("Nessun documento aperto da ricalcolare.");
    return e;
  }
  MemTable& testa = *testaP;
  MemTable& righe = *righeP;
  const bool ultimi = listino >= 9;

  // The row being typed is the user's: it is posted with its own rules first.
  if (InModifica(righe) && !righe.Post()) {
    e.errore = QStringLiteral("La riga in modifica non può essere registrata: ") +
               (DBDoc.UltimoErrore().isEmpty() ? righe.UltimoErrore() : DBDoc.UltimoErrore());
    return e;
  }
  std::optional<std::pair<QDate, QDate>> periodo;
  if (ultimi) {
    // The end date proposed is the document's creation date, or today when that is missing.
    QDate fine = testa.Value(QStringLiteral("DATACREAZ")).toDate();
    if (!fine.isValid()) fine = QDate::currentDate();
    periodo = ChiediPeriodo(fine);
    if (!periodo) return e;
  }

  Interazione& interazione = DBDoc.interazione();
  std::vector<RigaDaRicalcolare> daFare;
  // One open query per distinct item: rows sharing an item read its card once, and the second pass
  // uses the same records.
  std::map<qint64, std::unique_ptr<QueryDataSet>> articoli;
  {
    RigheSospese sospese(righe);
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Ricalcolo");
    r.massimo = righe.RecordCount();
    const std::unique_ptr<Avanzamento> avanzamento = interazione.ApriAvanzamento(r);

    // What is read comes first: a failed read leaves every row as it was.
    const qint64 documento = testa.Value(QStringLiteral("PROGRESSIVO")).toLongLong();
    const qint64 titolare = testa.Value(QStringLiteral("FILIDESTDOC")).toLongLong();
    const int listinoUltimi = ListinoTesta(testa, 1);
    const LetturaInTransazione lettura(DBDoc.connessione());
    for (bool c = righe.First(); c; c = righe.Next()) {
      if (avanzamento) avanzamento->Avanza();
      if (righe.Value(QStringLiteral("SELEZIONATO")).toString() != QLatin1String("S")) continue;
      // Counted before the exclusions below: with five rows selected and one at a fixed price,
      // elaborate is 5 and modificate at most 4.
      ++e.elaborate;
      const qint64 articolo = righe.Value(QStringLiteral("ARTICOLO")).toLongLong();
      if (articolo <= 0 ||
          righe.Value(QStringLiteral("PRZFISSO")).toString().trimmed() == QLatin1String("S"))
        continue;
      RigaDaRicalcolare riga{righe.GetBookmark(), articolo};
      if (ultimi) {
        try {
          // List 9 looks for sales to the document's holder; 10 and 11 look for purchases, with 0
          // in place of the holder.
          riga.trovato = dm_.GetUltimoPrezzoCostoArticolo(
              listino == 9 ? QStringLiteral("VEN") : QStringLiteral("ACQ"), documento, articolo,
              listino == 9 ? titolare : 0, listinoUltimi, periodo->first, periodo->second, riga.pn,
              riga.cn);
        } catch (const ErroreDati& x) {
          e.errore = x.testo();
          return e;
        }
        // Neither a document row nor the item's card: nothing to take.
        if (!riga.trovato && riga.cn < 0) continue;
      } else if (!articoli.count(articolo)) {
        auto q = std::make_unique<QueryDataSet>(DBDoc.connessione());
        q->SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"));
        q->SetParametro(QStringLiteral("P0"), articolo);
        if (!q->Open()) {
          e.errore = QStringLiteral("Impossibile leggere l'articolo %1. %2")
                         .arg(articolo)
                         .arg(q->UltimoErrore())
                         .trimmed();
          return e;
        }
        articoli.emplace(articolo, std::move(q));
      }
      // An item no longer on file keeps the row as it is.
      if (!ultimi && articoli.at(articolo)->IsEmpty()) continue;
      daFare.push_back(riga);
    }

    // Then the changes, in memory only.
    if (!ultimi && !solocosti) {
      // The new list number is written to the header first, because the prices below are taken
      // from the header's list. A header that refuses the edit stops the work before any queued
      // row changes.
      if (!InModifica(testa) && !testa.Edit()) {
        e.errore = QStringLiteral("La testata del documento non è modificabile.");
        return e;
      }
      testa.SetValue(QStringLiteral("LISTINO"), QString::number(listino));
    }
    // An unreadable list prices 0 (PrezziDaScheda gives 0 outside 1 to 8).
    const int listinoPrezzi = ListinoTesta(testa, -1);
    // A non-empty FORZAIVA takes the place of the item's own CATIVA.
    const QString forzaIva = testa.Value(QStringLiteral("FORZAIVA")).toString().trimmed();
    for (const RigaDaRicalcolare& riga : daFare) {
      if (!righe.GotoBookmark(riga.segno) || !righe.Edit()) continue;
      const auto numero = [&](const char* campo) {
        return righe.Value(QLatin1String(campo)).toDouble();
      };
      // Sets the prices, then the amounts that depend on them. With a row total of 200.00 and
      // PROVV 5, IMPORTOPROVV is 5 * 200 / 100 = 10.00.
      const auto prezzi = [&](const PrezziDaScheda& p) {
        p.Applica(righe);
        const double totale = CalcolaImporto(numero("QTA"), p.netto, 2, kArrotonda);
        righe.SetValue(QStringLiteral("TOTPARZ"), totale);
        righe.SetValue(QStringLiteral("IMPORTOPROVV"),
                       Arrotonda(numero("PROVV") * totale / 100.0, 2));
      };
      double costo;
      if (ultimi) {
        PrezziDaScheda p;
        // List 9 takes the last price, and list 10 the last cost, as both prezzo and netto; list
        // 11 leaves the row's prices alone and changes just the cost.
        if (listino == 9) p.prezzo = p.netto = riga.pn;
        if (listino == 10) p.prezzo = p.netto = riga.cn;
        if (listino != 11) prezzi(p);
        costo = riga.cn;
      } else {
        // The item is certain to be in the map, because the first pass queued the row after
        // storing its query.
        const QueryDataSet& a = *articoli.at(riga.articolo);
        const double przqta = PrzQta(a.Value(QStringLiteral("PRZQTA")));
        if (!solocosti) {
          righe.SetValue(QStringLiteral("CODCOMPOSTO"), a.Value(QStringLiteral("CODCOMPOSTO")));
          prezzi(PrezziDaScheda::Di(a, listinoPrezzi, przqta));
        }
        costo = PrezziDaScheda::Costo(a, przqta);
        righe.SetValue(QStringLiteral("CODIVAART"),
                       forzaIva.isEmpty() ? a.Value(QStringLiteral("CATIVA")) : QVariant(forzaIva));
      }
      righe.SetValue(QStringLiteral("COSTONETTOUNIT"), costo);
      righe.SetValue(QStringLiteral("TOTCOSTO"), CalcolaImporto(numero("QTA"), costo, 2, kArrotonda));
      if (!righe.Post()) {
        // Drops the refused changes; the row keeps its old values and is not counted.
        righe.Cancel();
        continue;
      }
      ++e.modificate;
      // Counted after the post, so daAnagrafica never exceeds modificate.
      if (ultimi && !riga.trovato) ++e.daAnagrafica;
    }
  }
  // The block has ended by now, so handlers, current row and grids are back before the summary is
  // shown.
  e.eseguito = true;
  e.messaggio = TestoEsito(e.elaborate, e.modificate,
                           ultimi ? std::optional<int>(e.daAnagrafica) : std::nullopt);
  interazione.Messaggio(e.messaggio, TMInformazione, QStringLiteral("Ok"));
  return e;
}

// Plans first and writes after: the checks, the reads and the date question all come before the
// first update. A declined date question returns false with an empty error text.
bool RicalcoloDocumento::RicalcolaCostiDocumentoOffLine(bool chiedi_data, qint64 IDDocumento,
                                                        int tipo_ricalcolo, QString* errore) {
  const auto rifiuta = [errore](const QString& testo) {
    if (errore) *errore = testo;
    return false;
  };
  if (errore) errore->clear();
  if (tipo_ricalcolo != 0 && tipo_ricalcolo != 1)
    return rifiuta(QStringLiteral("Tipo di ricalcolo non valido: %1.").arg(tipo_ricalcolo));
  QSqlDatabase db = dm_.Connessione;
  QString motivo;
  QDate dataEmissione;
  int listino = 1;
  {
    QSqlQuery q(db);
    if (!ApriControllato(q, QStringLiteral("Select DATAEMISS, LISTINO from DOCT where PROGRESSIVO=?"),
                         {IDDocumento}, &motivo))
      return rifiuta(motivo);
    if (!q.next()) return rifiuta(QStringLiteral("Documento %1 non trovato.").arg(IDDocumento));
    dataEmissione = q.value(0).toDate();
    bool ok = false;
    listino = q.value(1).toString().trimmed().toInt(&ok);
    // A LISTINO that is not a number counts as list 1, as it does for the last prices of the open
    // document.
    if (!ok) listino = 1;
  }
  QDate dal, al;
  if (tipo_ricalcolo == 1) {
    const QDate fine = dataEmissione.isValid() ? dataEmissione : QDate::currentDate();
    if (chiedi_data) {
      const auto periodo = ChiediPeriodo(fine);
      if (!periodo) return false;
      std::tie(dal, al) = *periodo;
    } else {
      dal = QDate(2000, 1, 1);
      al = fine;
    }
  }

  struct Costo {
    qint64 progressivo;
    double costo, totale;
  };
  std::vector<Costo> nuovi;
  {
    const LetturaInTransazione lettura(db);
    QSqlQuery righe(db);
    if (!ApriControllato(righe,
                         QStringLiteral("Select PROGRESSIVO, ARTICOLO, PRZFISSO, QTA, "
                                        "COSTONETTOUNIT from DOCD where RIFTESTA=? order by NRIGA"),
                         {IDDocumento}, &motivo))
      return rifiuta(motivo);
    // Kept in the order of the select: row, item, fixed-price mark, quantity, unit cost. Reading
    // them all first frees the cursor and gives the progress its maximum.
    std::vector<std::array<QVariant, 5>> lette;
    while (righe.next())
      lette.push_back({righe.value(0), righe.value(1), righe.value(2), righe.value(3),
                       righe.value(4)});
    righe.finish();
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Ricalcolo");
    r.massimo = static_cast<int>(lette.size());
    const std::unique_ptr<Avanzamento> avanzamento = dm_.interazione().ApriAvanzamento(r);
    QSqlQuery articolo(db);
    articolo.setForwardOnly(true);
    if (!articolo.prepare(
            QStringLiteral("Select COSTONETTISSIMO, PRZQTA from ARTICOLI where PROGRESSIVO=?")))
      return rifiuta(TestoErrore(articolo.lastError()));
    for (const auto& riga : lette) {
      if (avanzamento) avanzamento->Avanza();
      const qint64 art = riga[1].toLongLong();
      if (art <= 0 || riga[2].toString().trimmed() == QLatin1String("S")) continue;
      const double proprio = riga[4].toDouble();
      // Starting from the row's own cost means that an item or purchase not found leaves c
      // unchanged, and the comparison below then skips the row.
      double c = proprio;
      if (tipo_ricalcolo == 0) {
        articolo.bindValue(0, art);
        if (!articolo.exec()) return rifiuta(TestoErrore(articolo.lastError()));
        if (articolo.next()) {
          const double costo = articolo.value(0).toDouble();
          const double przqta = PrzQta(articolo.value(1));
          // The cost is taken when exactly one record matches. A card cost of 12.00 for 100 pieces
          // gives 0.12 each.
          if (!articolo.next()) c = Arrotonda(costo / przqta, 5);
        }
        articolo.finish();
      } else {
        double pn = 0, cn = 0;
        try {
          if (dm_.GetUltimoPrezzoCostoArticolo(QStringLiteral("ACQ"), IDDocumento, art, 0, listino,
                                               dal, al, pn, cn))
            c = cn;
        } catch (const ErroreDati& x) {
          return rifiuta(x.testo());
        }
      }
      // Differences beyond the fifth decimal do not count: 1.234561 and 1.234564 both become
      // 1.23456, so nothing is written for that row.
      if (Arrotonda(c, 5) == Arrotonda(proprio, 5)) continue;
      nuovi.push_back({riga[0].toLongLong(), c,
                       CalcolaImporto(riga[3].toDouble(), c, 2, kArrotonda)});
    }
  }
  // No write transaction is opened when no cost has changed; that counts as success.
  if (nuovi.empty()) return true;

  // Opened after the read block has closed, so it spans the updates and not the cost searches.
  TransazioneFb transazione(db);
  for (const Costo& n : nuovi) {
    // A failed update leaves before conferma, so none of the rows is committed.
    if (!EseguiControllato(db,
                           QStringLiteral("Update DOCD set COSTONETTOUNIT=?, TOTCOSTO=? where "
                                          "PROGRESSIVO=?"),
                           {n.costo, n.totale, n.progressivo}, &motivo))
      return rifiuta(motivo);
  }
  if (!transazione.conferma(&motivo)) return rifiuta(motivo);
  return true;
}

}  // namespace orv
