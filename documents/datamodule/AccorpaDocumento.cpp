// Merging a document's rows into fewer grouped rows: the new rows are built whole in the
// scratch table, and only then put in place of the old ones in one write, so a merge that
// fails halfway leaves the document's rows exactly as they were.
#include <QHash>
#include <algorithm>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Null and blank-only values both come back as an empty string, so the flag and type comparisons
// below need no separate null check.
QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}
// Null or non-numeric values read as 0, so an empty quantity or total counts as zero in the
// filters and sums.
double Numero(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toDouble();
}

// How one row is carried over.
enum class Modo { Copia, Codice, Gruppo, CodiceCorpo, GruppoCorpo, TestaUnisci, CodaUnisci,
                  TestaCopia, CodaCopia };

// Groups that GetGruppo gives to rows without an item and that can be moved to the head or tail of
// the document. MANODOPERA is not among them, so labour follows the ordinary modes.
bool Descrittivo(const QString& g) {
  return g == "RIFERIMENTI" || g == "COMMENTI" || g == "VARIE" || g == "SPESE";
}

// First sort key of the final order, low to high. Head modes give 10 to 40 and tail modes 1000 to
// 4000, in the order RIFERIMENTI, COMMENTI, VARIE, SPESE. Ordinary rows get 100 and labour 110, so
// labour follows the ordinary rows but still precedes the tail.
int Peso(const QString& g, Modo m) {
  if (g == "MANODOPERA") return 110;
  const bool testa = m == Modo::TestaUnisci || m == Modo::TestaCopia;
  const bool coda = m == Modo::CodaUnisci || m == Modo::CodaCopia;
  const int base = g == "RIFERIMENTI" ? 1 : g == "COMMENTI" ? 2 : g == "VARIE" ? 3 : g == "SPESE" ? 4 : 0;
  if (base == 0 || (!testa && !coda)) return 100;
  return testa ? base * 10 : base * 1000;
}

// Element 2 or 3 of a kind's options on a row flag: 1 "S", 2 "N", else the flag kept.
QString Bandiera(int scelta, const QString& valore) {
  // Choice 3 keeps the flag as well: it acts as a filter in Tenuta, which has already dropped the
  // rows flagged "N".
  return scelta == 1 ? QStringLiteral("S") : scelta == 2 ? QStringLiteral("N") : valore;
}

// Whether a row takes part in the merge at all. With quantity 2 and total 0, for example, a row is
// dropped by choices 3 and 5 but stays under 2 and 4, while choice 1 drops every row of the kind.
bool Tenuta(const DataSet& r, const TDMDocumento_RK::OpzioniAccorpa& o) {
  const bool qta0 = Numero(r, "QTA") == 0, tot0 = Numero(r, "TOTPARZ") == 0;
  switch (o[0]) {
    case 1: return false;
    case 2: if (qta0) return false; break;
    case 3: if (tot0) return false; break;
    case 4: if (qta0 && tot0) return false; break;
    case 5: if (qta0 || tot0) return false; break;
    default: break;
  }
  // Only an explicit "N" is dropped; a row whose flag is empty stays.
  if (o[2] == 3 && Testo(r, "CALCOLALO") == "N") return false;
  if (o[3] == 3 && Testo(r, "STAMPALO") == "N") return false;
  return true;
}

// Turns the row into a lump sum: one "AC" whose price, net price and total are all the given
// amount. The discounts must go to 0, since the total already includes them.
void Corpo(DataSet& m, double totale, double costo) {
  m.SetValue("UM", "AC");
  m.SetValue("QTA", 1);
  for (const char* c : {"PREZZO", "PREZZONETTO", "TOTPARZ"}) m.SetValue(QLatin1String(c), totale);
  for (const char* c : {"SCONTO1", "SCONTO2", "SCONTO3"}) m.SetValue(QLatin1String(c), 0);
  m.SetValue("COSTONETTOUNIT", costo);
  m.SetValue("TOTCOSTO", costo);
}

// Strips a descriptive row of its amounts, costs included, so that it carries text alone.
void Azzera(DataSet& m) {
  m.SetValue("UM", "AC");
  for (const char* c : {"QTA", "PREZZO", "SCONTO1", "SCONTO2", "SCONTO3", "PREZZONETTO", "TOTPARZ",
                        "COSTONETTOUNIT", "TOTCOSTO"})
    m.SetValue(QLatin1String(c), 0);
}

// R added into M (M being edited).
void Accumula(DataSet& m, const DataSet& r, bool corpo) {
  double q = Numero(m, "QTA") + Numero(r, "QTA");
  const double a = Numero(m, "TOTPARZ") + Numero(r, "TOTPARZ");
  // Quantities can cancel out while an amount remains: +2 and -2 with 50 left over become quantity
  // 1, so the total is not left on a row of quantity 0.
  if (q == 0 && a > 0) q = 1;
  m.SetValue("QTA", q);
  m.SetValue("TOTPARZ", a);
  const double costo = Numero(m, "TOTCOSTO") + Numero(r, "TOTCOSTO");
  m.SetValue("TOTCOSTO", costo);
  // The unit cost is derived again from the summed cost, not averaged: 2 pieces costing 10 and 1
  // costing 5 give 15 / 3 = 5. With a quantity of 0 or less the whole cost is used, which also
  // avoids dividing by zero.
  double unitario = q > 0 ? costo / q : costo;
  RoundMio(unitario, 2, QStringLiteral("v"));
  m.SetValue("COSTONETTOUNIT", unitario);
  if (corpo || Testo(r, "UM") == "AC") Corpo(m, a, costo);
}

// Carries a failure out of the nested steps, GetGruppo's queries included, to the catch in
// AccorpaDocumento, which turns it into errore_ and a false result.
struct Errore {
  QString testo;
};

}  // namespace

// Gives the merge group of a row and, when the product tree names one, the item its rows merge
// into (0 for none). Item, total and type come from T but the description from the current row of
// the rows table, so T must stand on that same row. Throws Errore when a query fails.
void TDMDocumento_RK::GetGruppo(DataSet& T, QString& gruppo, qint64& to_articolo) {
  gruppo.clear();
  to_articolo = 0;
  MemTable& dett = *TMemDett();
  const QString d = dett.Value("DESCRIZIONE").toString().toUpper();
  const qint64 articolo = T.Value("ARTICOLO").toLongLong();
  const double totale = Numero(T, "TOTPARZ");
  if (articolo == 0) {
    // Without an item the group is guessed from words in the description and the sign of the
    // total, first match first: "SPESE MANODOPERA" at 50 is SPESE. A negative total matches
    // nothing and leaves the group empty. No query is run on this path.
    const bool rif = d.contains("RIF.TO") || d.contains("RIFERIM");
    if (rif && totale == 0) gruppo = "RIFERIMENTI";
    else if (!rif && totale == 0) gruppo = "COMMENTI";
    else if (d.contains("SPESE") && totale > 0) gruppo = "SPESE";
    else if (d.contains("MANODOPERA") && totale > 0) gruppo = "MANODOPERA";
    else if (!rif && totale > 0) gruppo = "VARIE";
    return;
  }
  if (articolo > 0) {
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select GRUPPOMERC from ARTICOLI where PROGRESSIVO=:P0"));
    q.SetParametro("P0", articolo);
    if (!q.Open()) throw Errore{q.UltimoErrore()};
    if (q.RecordCount() > 0) gruppo = Testo(q, "GRUPPOMERC");
  }
  if (!gruppo.isEmpty()) {
    const QStringList parti = gruppo.split('.');
    // Walks from the full group code up to its root and stops at the first level with a merge
    // item: "01.02.03" tries itself, then "01.02", then "01". The nearest level therefore wins
    // over its parents.
    for (int n = parti.size(); n >= 1 && to_articolo == 0; --n) {
      QueryDataSet q(dm_.Connessione);
      q.SetSQL(QStringLiteral("Select ID, ACCORPAINTO from ALBEROARTICOLI where "
                              "TIPO_FAMART='N' and CODICECOMPLETO=:P0"));
      q.SetParametro("P0", parti.mid(0, n).join('.'));
      if (!q.Open()) throw Errore{q.UltimoErrore()};
      if (q.RecordCount() > 0 && q.Value("ID").toLongLong() > 0 &&
          q.Value("ACCORPAINTO").toLongLong() > 0)
        to_articolo = q.Value("ACCORPAINTO").toLongLong();
    }
  } else {
    // The item has no product group, so the row type decides; an unlisted type leaves the group
    // empty.
    const QString tipo = Testo(T, "TIPORIGA");
    gruppo = (tipo == "A" || tipo == "L") ? "ARTICOLI"
             : tipo == "O"                ? "MANODOPERA"
             : tipo == "U"                ? "AUTOMEZZI"
             : tipo == "P"                ? "SPESE"
             : tipo == "G"                ? "VARIE"
                                          : QString();
  }
  // A merge item lends its description as the group name, so groups that lead to the same item
  // also share the name that goes into the merge key.
  if (to_articolo > 0) {
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select DESCRIZIONE from ARTICOLI where PROGRESSIVO=:P0"));
    q.SetParametro("P0", to_articolo);
    if (!q.Open()) throw Errore{q.UltimoErrore()};
    if (q.RecordCount() > 0) gruppo = q.Value("DESCRIZIONE").toString();
  }
  // Brings this group under the labour name, so that Peso places its rows with the other labour.
  if (gruppo == "OPERAI/TECNICI") gruppo = "MANODOPERA";
}

// Each row is filtered, given a mode by its kind's options, then copied or added to a row with the
// same key in the scratch table. On false, errore_ holds the reason.
bool TDMDocumento_RK::AccorpaDocumento(const OpzioniAccorpa& art, const OpzioniAccorpa& mano,
                                       const OpzioniAccorpa& autom, const OpzioniAccorpa& gen) {
  MemTable& dett = *TMemDett();
  MemTable& nuove = *TMemDett2();
  errore_.clear();
  if (!dett.Active()) return true;
  // A row still being typed is posted first, because the walk below moves the cursor and must read
  // its final values.
  if ((dett.State() == StatoDataSet::Modifica || dett.State() == StatoDataSet::Inserimento) &&
      !dett.Post()) {
    errore_ = dett.UltimoErrore();
    return false;
  }
  std::unique_ptr<Avanzamento> gauge = interazione().ApriAvanzamento(
      {QStringLiteral("Accorpamento documento...."), dett.RecordCount(), false});
  dett.DisableControls();
  const DataSet::Bookmark qui = dett.GetBookmark();
  // Each return below passes through here. The cursor is put back before the controls are enabled;
  // the old bookmark may be gone after the swap, and then the first row is taken.
  const auto fine = [&](bool ok) {
    nuove.Close();
    if (gauge) gauge->Chiudi();
    if (dett.RecordCount() > 0 && !dett.GotoBookmark(qui)) dett.First();
    dett.EnableControls();
    return ok;
  };
  const auto posta = [&](DataSet& t) {
    if (!t.Post()) throw Errore{t.UltimoErrore()};
  };
  try {
    if (!nuove.Active() && !nuove.Open()) throw Errore{nuove.UltimoErrore()};
    // Rows left from an earlier merge would otherwise end up in this document.
    if (!nuove.EmptyTable()) throw Errore{nuove.UltimoErrore()};
    // Where each merged row went, by its key; a row's own fields may change after it is found.
    QHash<QString, DataSet::Bookmark> trovate;
    // Group and merge item by item id, as GetGruppo can run several queries for an item that
    // recurs on many rows.
    QHash<qint64, std::pair<QString, qint64>> gruppiArticolo;
    // A control character not expected in the fields, so that adjoining key parts cannot run
    // together: "1" and "23" stay distinct from "12" and "3".
    const QChar sep(0x1f);
    for (bool r = dett.First(); r; r = dett.Next()) {
      if (gauge) gauge->Avanza();
      // Rows flagged deleted are leaving the document: none of their amounts is carried over.
      if (Testo(dett, "CANCELLATO") == "S") continue;
      const QString tipo = Testo(dett, "TIPORIGA");
      // Rows skipped here or by the filter below get no merged row; if they were stored, they come
      // back at the end flagged as deleted.
      if (tipo == "S") continue;
      const qint64 articolo = dett.Value("ARTICOLO").toLongLong();
      QString gruppo;
      qint64 verso = 0;
      // The group is needed now only for rows without an item, to choose options and mode. Item
      // rows keep it empty until the group modes look it up, so they are never taken as
      // descriptive.
      if (articolo == 0) GetGruppo(dett, gruppo, verso);
      // Labour without an item follows the labour options whatever its row type; other rows go by
      // type, and unlisted types use the generic set.
      const OpzioniAccorpa& o = (articolo == 0 && gruppo == "MANODOPERA") ? mano
                                : (tipo == "A" || tipo == "L")             ? art
                                : tipo == "O"                              ? mano
                                : tipo == "U"                              ? autom
                                                                           : gen;
      if (!Tenuta(dett, o)) continue;
      Modo modo = Modo::Copia;
      if (Descrittivo(gruppo)) {
        // The same option number means different things in the two tables: 1 merges descriptive
        // rows at the head, but merges ordinary rows by item code. Out-of-range numbers are
        // clamped to 0 or 4.
        static const Modo generici[] = {Modo::Copia, Modo::TestaUnisci, Modo::CodaUnisci,
                                        Modo::TestaCopia, Modo::CodaCopia};
        modo = generici[std::clamp(o[1], 0, 4)];
      } else {
        static const Modo altri[] = {Modo::Copia, Modo::Codice, Modo::Gruppo, Modo::CodiceCorpo,
                                     Modo::GruppoCorpo};
        modo = altri[std::clamp(o[1], 0, 4)];
      }
      // The flags are settled before the key is built. Rows flagged "S" and "N" can merge when the
      // option forces both to "S", and stay apart when each keeps its own.
      const QString c = Bandiera(o[2], Testo(dett, "CALCOLALO"));
      const QString t = Bandiera(o[3], Testo(dett, "STAMPALO"));
      // A placeholder for a missing VAT code; it is turned back into an empty one when the rows
      // are written to the document.
      const QString iva = Testo(dett, "CODIVAART").isEmpty() ? QStringLiteral("XXX")
                                                             : Testo(dett, "CODIVAART");
      const auto bandiere = [&] {
        nuove.SetValue("CALCOLALO", c);
        nuove.SetValue("STAMPALO", t);
      };
      const bool vuota = Numero(dett, "QTA") == 0 && Numero(dett, "TOTPARZ") == 0;
      if (modo == Modo::Copia || modo == Modo::TestaCopia || modo == Modo::CodaCopia) {
        if (!CopiaRecord(nuove, dett, false, false, 0)) throw Errore{nuove.UltimoErrore()};
        bandiere();
        // These numbers serve only the sort; the final row numbers are assigned at the swap.
        nuove.SetValue("NRIGA", modo == Modo::TestaCopia ? -1 : modo == Modo::CodaCopia ? -2 : 0);
        nuove.SetValue("PESO", Peso(gruppo, modo));
        nuove.SetValue("_IDXDESCR", gruppo);
        posta(nuove);
        continue;
      }
      if (modo == Modo::Codice || modo == Modo::CodiceCorpo || modo == Modo::TestaUnisci ||
          modo == Modo::CodaUnisci) {
        const bool corpo = modo != Modo::Codice;
        QString um = Testo(dett, "UM"), sconti = TestoSconti(dett);
        const QString prezzo = formatoNumero(Numero(dett, "PREZZO"), 4);
        // VARIE and SPESE are not listed because their totals must survive the merge, whereas
        // references and comments carry only text.
        const bool descrittiva = vuota || gruppo == "RIFERIMENTI" || gruppo == "COMMENTI";
        if (corpo || descrittiva) {
          um = QStringLiteral("AC");
          sconti.clear();
        }
        // Rows merge only when all these parts agree: 3 pieces at 10 and 2 at 10 become 5 pieces,
        // while one at 12 stays separate. For "AC" the price is left out, since lump sums are
        // added up whatever their price.
        const QString chiave = QStringList{"C", QString::number(articolo), um,
                                           um == "AC" ? QString() : prezzo, sconti, iva, c, t,
                                           gruppo}
                                   .join(sep);
        const auto trovata = trovate.constFind(chiave);
        if (trovata != trovate.constEnd()) {
          nuove.GotoBookmark(*trovata);
          if (!nuove.Edit()) throw Errore{nuove.UltimoErrore()};
          // Its row was made a lump sum: so it stays, or quantity and price would no longer
          // give its total.
          Accumula(nuove, dett, corpo);
          bandiere();
          // A lump sum keeps the text of every row it absorbed, one below the other.
          if (corpo)
            nuove.SetValue("DESCRIZIONE", nuove.Value("DESCRIZIONE").toString() + QChar(13) +
                                              dett.Value("DESCRIZIONE").toString());
          if (descrittiva) Azzera(nuove);
          posta(nuove);
          continue;
        }
        if (!CopiaRecord(nuove, dett, false, false, 0)) throw Errore{nuove.UltimoErrore()};
        nuove.SetValue("NRIGA", modo == Modo::TestaUnisci ? -1 : modo == Modo::CodaUnisci ? -2 : 0);
        nuove.SetValue("CODIVAART", iva);
        bandiere();
        if (corpo) Corpo(nuove, Numero(dett, "TOTPARZ"), Numero(dett, "TOTCOSTO"));
        // Has to follow Corpo, which sets quantity 1: a reference merged at the head must end with
        // quantity 0.
        if (descrittiva) Azzera(nuove);
        nuove.SetValue("PESO", Peso(gruppo, modo));
        nuove.SetValue("_IDXDESCR", gruppo);
        posta(nuove);
        // The bookmark is taken after the post, once the row is in the table, so that later rows
        // with this key can return to it.
        trovate.insert(chiave, nuove.GetBookmark());
        continue;
      }
      // By product group.
      const bool corpo = modo == Modo::GruppoCorpo;
      if (articolo != 0) {
        auto g = gruppiArticolo.constFind(articolo);
        if (g == gruppiArticolo.constEnd()) {
          GetGruppo(dett, gruppo, verso);
          g = gruppiArticolo.insert(articolo, {gruppo, verso});
        }
        gruppo = g->first;
        verso = g->second;
      } else {
        GetGruppo(dett, gruppo, verso);
      }
      // Rows without a group, such as those with no item and a negative total, still merge among
      // themselves under this common name when the rest of the key agrees.
      if (gruppo.isEmpty()) gruppo = QStringLiteral("NON ACCORPABILE");
      const QString um = corpo ? QStringLiteral("AC") : Testo(dett, "UM");
      // Item and price are left out, so different items of one group do merge, while unit, VAT or
      // flags still split them. The leading "G" keeps these keys apart from the "C" ones, since
      // kinds with different modes share one merge.
      const QString chiave =
          QStringList{"G", QString::number(verso), um, iva, c, t, gruppo}.join(sep);
      const auto trovata = trovate.constFind(chiave);
      if (trovata != trovate.constEnd()) {
        nuove.GotoBookmark(*trovata);
        if (!nuove.Edit()) throw Errore{nuove.UltimoErrore()};
        Accumula(nuove, dett, corpo);
        posta(nuove);
        continue;
      }
      if (verso < 1) {
        if (!CopiaRecord(nuove, dett, false, false, 0)) throw Errore{nuove.UltimoErrore()};
        // Ordinary groups share weight 100, so -1 puts the references ahead of them.
        nuove.SetValue("NRIGA", gruppo == "RIFERIMENTI" ? -1 : 0);
        nuove.SetValue("ARTICOLO", 0);
        nuove.SetValue("DESCRIZIONE", gruppo == "RIFERIMENTI"
                                          ? gruppo + QChar(13) + dett.Value("DESCRIZIONE").toString()
                                          : gruppo);
      } else {
        dm_.InseArticoloPerCodice(verso, *TMemTesta(), nuove, Numero(dett, "QTA"), false, true,
                                  false, false);
        // A merge item since deleted: no row of it could be made.
        if ((nuove.State() != StatoDataSet::Inserimento && nuove.State() != StatoDataSet::Modifica) ||
            nuove.Value("ARTICOLO").toLongLong() != verso) {
          nuove.Cancel();
          throw Errore{QStringLiteral("Articolo di accorpamento %1 non trovato.").arg(verso)};
        }
        nuove.SetValue("NRIGA", 0);
        nuove.SetValue("UM", Testo(dett, "UM"));
        nuove.SetValue("QTA", Numero(dett, "QTA"));
        // The net price goes in as the price and the discounts are cleared: 100 discounted to 90
        // is carried as 90, or the discount would be applied twice. The total and costs come from
        // the source row, not from the merge item.
        nuove.SetValue("PREZZO", Numero(dett, "PREZZONETTO"));
        nuove.SetValue("PREZZONETTO", Numero(dett, "PREZZONETTO"));
        for (const char* s : {"SCONTO1", "SCONTO2", "SCONTO3"}) nuove.SetValue(QLatin1String(s), 0);
        for (const char* s : {"TOTPARZ", "COSTONETTOUNIT", "TOTCOSTO"})
          nuove.SetValue(QLatin1String(s), dett.Value(QLatin1String(s)));
      }
      if (corpo) Corpo(nuove, Numero(dett, "TOTPARZ"), Numero(dett, "TOTCOSTO"));
      nuove.SetValue("CODIVAART", iva);
      nuove.SetValue("_IDXDESCR", gruppo);
      bandiere();
      nuove.SetValue("PESO", Peso(gruppo, modo));
      posta(nuove);
      trovate.insert(chiave, nuove.GetBookmark());
    }

    // The rows table as it is, to give back should the swap fail.
    QList<int> campi;
    // Calculated fields are left out, so the row vectors hold stored values only. Positions in
    // those vectors follow this list, not the table's own field numbers.
    for (int i = 0; i < dett.FieldCount(); ++i)
      if (!dett.Field(i).Calcolato) campi << i;
    // Reads a row by its index without moving the cursor. A field the scratch table lacks has
    // index -1 and becomes a null value.
    const auto leggi = [&](MemTable& da, const QList<int>& indici, int riga) {
      QVector<QVariant> v;
      v.reserve(indici.size());
      for (int i : indici) v << (i < 0 ? QVariant() : da.ValoreRiga(riga, i));
      return v;
    };
    QVector<QVector<QVariant>> prima;
    for (int r = 0; r < dett.RecordCount(); ++r) prima << leggi(dett, campi, r);
    // The rows of the merge in their order, then the old rows that were saved, flagged deleted.
    QList<int> daNuove;
    for (int i : campi) daNuove << nuove.FindField(dett.Field(i).Nome);
    // Gives the position inside the row vectors. The fields asked for below must be stored fields
    // of the rows table, since a missing one would give -1.
    const auto indice = [&](const char* nome) {
      return static_cast<int>(campi.indexOf(dett.FindField(QLatin1String(nome))));
    };
    const int iNriga = indice("NRIGA"), iProgr = indice("PROGRESSIVO"),
              iRif = indice("RIFTESTA"), iIva = indice("CODIVAART"),
              iCanc = indice("CANCELLATO");
    const int iPeso = nuove.FindField(QStringLiteral("PESO"));
    const int iNrigaNuove = nuove.FindField(QStringLiteral("NRIGA"));
    QVector<std::pair<std::pair<int, int>, int>> ordine;
    for (int r = 0; r < nuove.RecordCount(); ++r)
      ordine.push_back({{nuove.ValoreRiga(r, iPeso).toInt(), nuove.ValoreRiga(r, iNrigaNuove).toInt()}, r});
    // Sorted by weight, then by provisional row number. The stable sort keeps rows that tie in the
    // order in which they first appeared in the document.
    std::stable_sort(ordine.begin(), ordine.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<QVector<QVariant>> dopo;
    int n = 0;
    for (const auto& o : ordine) {
      QVector<QVariant> v = leggi(nuove, daNuove, o.second);
      v[iNriga] = (++n) * 10;
      // With id and head link at 0 the merged rows count as new, even those copied from a stored
      // row.
      v[iProgr] = 0;
      v[iRif] = 0;
      if (v[iIva].toString() == QLatin1String("XXX")) v[iIva] = QString();
      dopo << v;
    }
    // Moves the old rows past the new ones: with three merged rows numbered 10 to 30, an old row
    // 20 becomes 50, so the numbers do not collide.
    const int spostamento = nuove.RecordCount() * 10;
    for (QVector<QVariant> v : prima) {
      // A row with id 0 was never stored, so there is nothing to delete and it simply disappears.
      if (v[iProgr].toLongLong() == 0) continue;
      v[iNriga] = spostamento + v[iNriga].toInt();
      v[iCanc] = QStringLiteral("S");
      dopo << v;
    }
    if (!dett.EmptyTable() || !dett.AggiungiRighe(dopo)) {
      // The message is read before the old rows are put back, as those calls may replace it.
      const QString e = dett.UltimoErrore();
      dett.EmptyTable();
      dett.AggiungiRighe(prima);
      throw Errore{e.isEmpty() ? QStringLiteral("Accorpamento non riuscito.") : e};
    }
    // Reached only once the new rows are in place, so a failed merge does not touch the head.
    TestaInModifica();
  } catch (const Errore& e) {
    errore_ = e.testo;
    return fine(false);
  } catch (const ErroreDati& e) {
    errore_ = e.testo();
    return fine(false);
  }
  return fine(true);
}

}  // namespace orv
