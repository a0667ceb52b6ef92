/*
 * Prices an item as its linked price-list article under a discount sheet, and builds the SQL that
 * finds list articles and sheet rules. GetArticoloPrezzatoConSchedaSconto copies the item into the
 * caller's table, follows its link to the list, reads the article text through ValoriArticolo,
 * then rewrites costs and discounts and has the sale prices recomputed, all in one edit that is
 * posted at the end or cancelled as a whole. FondiSconti works inside that same edit. The two
 * QueryPexoral builders return unopened queries on the price-list connection, which the caller
 * owns and opens.
 */
#include "masterdata/prices/PrezziSchedaSconto.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/CopiaDataSet.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// One value of the library's article text: empty is 0, anything else must read as a number.
std::optional<double> Numero(const QString& testo) {
  // Blank text is a real 0, while text that is no number gives an empty optional, so the caller
  // can tell a missing cost from an unreadable one.
  if (testo.trimmed().isEmpty()) return 0.0;
  return leggiNumero(testo);
}

// The article's row of the library's text, read by field paths ("SCHEDE|SCHEDA|SC1").
class ValoriArticolo {
 public:
  ValoriArticolo(const QString& xml, int riga) : xml_(xml), riga_(riga) {}
  // Whether the text is an article text holding the row.
  bool Esiste() const {
    return riga_ >= 0 && riga_ < ContaQuantiInXML(QStringLiteral("ARTICOLI"), xml_);
  }
  QString Testo(const QString& percorso) const {
    return GetValoreCampoSingoloFromXML(QStringLiteral("ARTICOLI"), percorso, riga_, xml_)
        .trimmed();
  }
  // A sheet value: its default when missing or unreadable.
  double Scheda(const QString& campo, double predefinito) const {
    // Unlike Numero, an unreadable value is not reported here: the caller's default simply stays
    // in force.
    const QString t = Testo(QStringLiteral("SCHEDE|SCHEDA|") + campo);
    if (t.isEmpty()) return predefinito;
    return leggiNumero(t).value_or(predefinito);
  }

 private:
  QString xml_;
  int riga_;
};

QString Nome(const char* prefisso, int i) { return QLatin1String(prefisso) + QString::number(i); }

}  // namespace

void PrezziSchedaSconto::FondiSconti(DataSet& d, const QString& prefisso,
                                     const QList<double>& sconti, const QString& sostituisci) {
  int dellaScheda = 0;
  // Discounts of 0 take no place, so the merged values are packed to the front and the fields left
  // over are written as 0.
  for (double s : sconti)
    if (s > 0) ++dellaScheda;
  QList<double> valori;
  if (sostituisci != QLatin1String("S"))
    for (int i = 1; i <= 5; ++i) {
      const double v = d.Value(prefisso + QString::number(i)).toDouble();
      if (v > 0) valori << v;
    }
  // With record discounts 10, 5, 3, 2 and sheet discounts 4 and 1 the count is 6, so the two sheet
  // values are composed into one that takes the fifth field. With only three on the record the
  // count is 5 and both sheet values stay separate.
  if (valori.size() + dellaScheda > 5) {
    // value(i) gives 0 for a position the list does not have, so a list shorter than five is
    // accepted.
    valori << ScontoComposto(sconti.value(0), sconti.value(1), sconti.value(2), sconti.value(3),
                             sconti.value(4), 0);
  } else {
    for (double s : sconti)
      if (s > 0) valori << s;
  }
  for (int i = 0; i < 5; ++i)
    d.SetValue(prefisso + QString::number(i + 1), i < valori.size() ? valori[i] : 0.0);
}

void PrezziSchedaSconto::GetArticoloPrezzatoConSchedaSconto(qint64 articolo,
                                                            const QString& listino,
                                                            const QString& codice2,
                                                            const QString& scheda_sconto,
                                                            MemTable& t) {
  // Opened before any check, so that the early returns below still hand back an open table.
  if (!t.Active()) t.Open();
  if (articolo <= 0) return;
  {
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"));
    q.SetParametro(QStringLiteral("P0"), articolo);
    if (!q.Open() || q.RecordCount() == 0) return;
    // From here on the item is in the table: a later return for a missing link or article leaves
    // it there unpriced.
    if (!CopiaRecord(t, q, false, true, 0)) return;
  }
  QString listinoLink, codiceLink;
  {
    // With an empty codice2 the link with the lowest ID wins; otherwise the link must carry that
    // code as well.
    QueryDataSet q(dm_.Connessione);
    // The second code of a link is its CODICELIS.
    q.SetSQL(QStringLiteral("Select LISTINO, CODICELIS from CONNESSIONI where LISTINO=:P0 and "
                            "PROGRESSIVOART=:P1") +
             (codice2.isEmpty() ? QString() : QStringLiteral(" and CODICELIS=:P2")) +
             QStringLiteral(" order by ID"));
    q.SetParametro(QStringLiteral("P0"), listino);
    q.SetParametro(QStringLiteral("P1"), articolo);
    if (!codice2.isEmpty()) q.SetParametro(QStringLiteral("P2"), codice2);
    if (!q.Open() || q.RecordCount() == 0) return;
    q.First();
    listinoLink = q.Value(QStringLiteral("LISTINO")).toString();
    codiceLink = q.Value(QStringLiteral("CODICELIS")).toString();
  }
  QString xml;
  const int riga = dm_.GetArticoloXMLDaTarvessa(xml, listinoLink, QStringLiteral("CODICE"),
                                                codiceLink, QString(), scheda_sconto);
  if (riga < 0) return;
  const ValoriArticolo a(xml, riga);
  if (!a.Esiste()) return;

  // The edit opened here stays open down to the final Post. Each exit in between must cancel it,
  // or the caller would get a table left in edit with half-replaced costs.
  if (!t.First() || !t.Edit()) return;
  // The article's costs: one value that is no number leaves the item as read.
  const auto costo = [&](const QString& campo, const QString& percorso) {
    const std::optional<double> v = Numero(a.Testo(percorso));
    t.SetValue(campo, v.value_or(0.0));
    return v.has_value();
  };
  bool letto = costo(QStringLiteral("COSTOLORDO"), QStringLiteral("PRZPUBBLICO"));
  // The call stands to the left of && so that it runs even after a failure, while a single failure
  // keeps letto false to the end.
  for (int i = 1; i <= 5; ++i) letto = costo(Nome("SCONTOF", i), Nome("SC", i)) && letto;
  letto = costo(QStringLiteral("COSTONETTO"), QStringLiteral("PRZNETTOBASE")) && letto;
  for (int i = 1; i <= 5; ++i) letto = costo(Nome("SCONTOE", i), Nome("SCE", i)) && letto;
  letto = costo(QStringLiteral("COSTONETTISSIMO"), QStringLiteral("PRZNETTISSIMO")) && letto;
  if (!letto) {
    t.Cancel();
    return;
  }

  // An empty sheet name means no sheet applies: the article's costs and discounts are kept as just
  // written, no sale price is recomputed, and only the ULT_SCHEDA note follows.
  const QString nomeScheda = a.Testo(QStringLiteral("SCHEDE|SCHEDA|DENOMINAZ_SCHEDA"));
  const QString listinoRegola = a.Testo(QStringLiteral("SCHEDE|SCHEDA|LISTINO"));
  QString etichetta;
  try {
    if (!nomeScheda.isEmpty()) {
      // The defaults are the costs just written, so a sheet without NEWBASE or NEWNETTISSIMO
      // compares equal further down and leaves that cost and its discounts alone.
      double nuovaBase = a.Scheda(QStringLiteral("NEWBASE"), t.Value("COSTONETTO").toDouble());
      double nuovoNettissimo =
          a.Scheda(QStringLiteral("NEWNETTISSIMO"), t.Value("COSTONETTISSIMO").toDouble());
      QString sostBase = a.Testo(QStringLiteral("SCHEDE|SCHEDA|SUBSTBASE"));
      QString sostExtra = a.Testo(QStringLiteral("SCHEDE|SCHEDA|SUBSTEXTRA"));
      if (sostBase.isEmpty()) sostBase = QStringLiteral("N");
      if (sostExtra.isEmpty()) sostExtra = QStringLiteral("N");
      const double bloccato = a.Scheda(QStringLiteral("COSTOBLOCCATO"), 0);
      if (bloccato > 0) {
        // A list price under the locked cost is raised to it, which keeps the discount from going
        // negative: 100 locked at 120 becomes 120, while 150 locked at 120 stays 150 and is
        // discounted down.
        if (t.Value("COSTOLORDO").toDouble() < bloccato) t.SetValue("COSTOLORDO", bloccato);
        // The discount that takes the list price to the locked cost.
        t.SetValue("SCONTOF1", ScontoPercentuale(t.Value("COSTOLORDO").toDouble(), bloccato));
        for (int i = 2; i <= 5; ++i) t.SetValue(Nome("SCONTOF", i), 0.0);
        for (int i = 1; i <= 5; ++i) t.SetValue(Nome("SCONTOE", i), 0.0);
        t.SetValue("COSTONETTO", bloccato);
        t.SetValue("COSTONETTISSIMO", bloccato);
        // Makes both comparisons below find no difference, so the sheet's discounts are not merged
        // on top of the single discount that already reaches the locked cost.
        nuovaBase = nuovoNettissimo = bloccato;
      }
      QList<double> sc, sce;
      for (int i = 1; i <= 5; ++i) {
        sc << a.Scheda(Nome("SC", i), 0);
        sce << a.Scheda(Nome("SCE", i), 0);
      }
      // The sheet's SC and SCE discounts go into the record only together with a changed cost. A
      // sheet that lists discounts but yields the same net cost leaves SCONTOF1 to 5 untouched.
      if (t.Value("COSTONETTO").toDouble() != nuovaBase) {
        t.SetValue("COSTONETTO", nuovaBase);
        FondiSconti(t, QStringLiteral("SCONTOF"), sc, sostBase);
      }
      if (t.Value("COSTONETTISSIMO").toDouble() != nuovoNettissimo) {
        t.SetValue("COSTONETTISSIMO", nuovoNettissimo);
        FondiSconti(t, QStringLiteral("SCONTOE"), sce, sostExtra);
      }
      etichetta = (nomeScheda + QStringLiteral("  ") + listinoRegola).trimmed();
      // The array is there for the call's signature and is not read afterwards. Customer and site
      // are both passed as 0, and a PRZBLOCCATO that is missing or unreadable is passed as 0.
      array8prezzi prezzi{};
      dm_.RiCalcolaPrezzo(t, 0, 0, true, false, prezzi, 0,
                          a.Scheda(QStringLiteral("PRZBLOCCATO"), 0), 5);
    }
  } catch (const ErroreDati&) {
    // Not priceable (the markup scheme could not be read): the item stays as read.
    t.Cancel();
    return;
  }
  QString id = a.Testo(QStringLiteral("SCHEDE|SCHEDA|ID"));
  // An ID of "12" is stored as the key and shown as "|12" in the note; "0" gives neither, and a
  // text that is no number shows in the note but is not stored as a key.
  bool numero = false;
  const qint64 idRegola = id.toLongLong(&numero);
  if (numero && idRegola > 0) t.SetValue("ID_PROGR_SCHEDA", idRegola);
  if (id == QLatin1String("0")) id.clear();
  if (!id.isEmpty()) id.prepend(QLatin1Char('|'));
  const QString usata = (listinoRegola + QLatin1Char(' ') + etichetta + id).trimmed();
  t.SetValue("ULT_SCHEDA",
             (usata + QStringLiteral("  (") + formatoData(QDate::currentDate()) + QLatin1Char(')'))
                 .trimmed());
  // A refused post is cancelled, so the table does not stay in edit.
  if (!t.Post()) t.Cancel();
}

QStringList QueryPexoral::TabelleListino(const QString& listino) {
  static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,50}$"));
  const QString radice =
      listino == QLatin1String("LISTINI_METEL") ? QStringLiteral("MET") : listino.toUpper();
  QStringList tabelle;
  // A table name cannot be bound as a parameter and goes into the SQL as text, so the name is
  // checked here first. A list called "abc" gives ABC_0 and ABC_A to ABC_Z; one starting with a
  // digit gives no tables.
  if (!nomeValido.match(radice).hasMatch()) return tabelle;
  tabelle << radice + QStringLiteral("_0");
  for (char c = 'A'; c <= 'Z'; ++c) tabelle << radice + QLatin1Char('_') + QLatin1Char(c);
  return tabelle;
}

std::unique_ptr<QueryDataSet> QueryPexoral::PreparaQueryArticoliSuPexoral(
    const QString& listino, const QString& codice) {
  // A failure to connect surfaces when the caller opens the query.
  dm_.ConnettiListini();
  auto q = std::make_unique<QueryDataSet>(dm_.ConneListini);
  const QStringList tabelle = TabelleListino(listino);
  if (tabelle.isEmpty()) {
    // No list has such a name: a query that finds nothing.
    q->SetSQL(QStringLiteral("select * from RDB$DATABASE where 1=0"));
    return q;
  }
  QStringList rami;
  for (int i = 0; i < tabelle.size(); ++i) {
    // Each partition gets its own parameter, C0 to C26, all bound to the same code.
    rami << QStringLiteral("select * from %1 where SIGLACODICE=:C%2").arg(tabelle[i]).arg(i);
    q->SetParametro(QStringLiteral("C%1").arg(i), codice);
  }
  // One article lives in one partition: UNION ALL spares the server a distinct sort.
  q->SetSQL(QStringLiteral("select * from (") + rami.join(QStringLiteral(" union all ")) +
            QStringLiteral(") order by SIGLACODICE"));
  return q;
}

// Looks for the sheet's rule that fits the article most closely. Each level of detail is one
// branch of a union with its own PRIORITA, and the lowest number wins. A result with PRIORITA 10
// is the sentinel, not a match, so the caller has to look at that column before using the row.
std::unique_ptr<QueryDataSet> QueryPexoral::PreparaQuerySchedeScontoSuPexoral(
    const QString& listino, const QString& scheda, const DataSet& a) {
  dm_.ConnettiListini();
  auto q = std::make_unique<QueryDataSet>(dm_.ConneListini);
  const QString famsco = a.Value(QStringLiteral("COD_FAMSCO")).toString().trimmed();
  const QString famstat = a.Value(QStringLiteral("COD_FAMSTAT")).toString().trimmed();
  // Null, empty and blank-filled columns all count as "not specified".
  auto vuoto = [](const char* c) {
    return QStringLiteral("coalesce(trim(S.%1),'')=''").arg(QLatin1String(c));
  };
  QStringList rami;
  int n = 0;
  // Each branch binds its own copies: the driver numbers every placeholder.
  auto ramo = [&](int priorita, QStringList condizioni) {
    // The number follows the calls, not the priority: when the family branches are skipped, the
    // branch of priority 4 is the second one and its :L# becomes :L1.
    const QString k = QString::number(n++);
    QString sql =
        QStringLiteral("select S.*, %1 as PRIORITA from SCHEDESCONTO S where S.IDSCHEDA=:SCH%2")
            .arg(priorita)
            .arg(k);
    q->SetParametro(QStringLiteral("SCH") + k, scheda);
    for (QString c : condizioni) {
      for (const char* p : {"L", "A", "S", "FSC", "FST"}) {
        // The colon and the # delimit the name, so looking for :S# does not hit inside :FSC# or
        // :FST#.
        const QString segnaposto = QStringLiteral(":%1#").arg(QLatin1String(p));
        if (!c.contains(segnaposto)) continue;
        c.replace(segnaposto, QStringLiteral(":%1%2").arg(QLatin1String(p), k));
        const QString nome = QLatin1String(p) + k;
        if (qstrcmp(p, "L") == 0) q->SetParametro(nome, listino);
        else if (qstrcmp(p, "A") == 0) q->SetParametro(nome, a.Value("SIGLACODICE"));
        else if (qstrcmp(p, "S") == 0) q->SetParametro(nome, a.Value("SIGLA"));
        else if (qstrcmp(p, "FSC") == 0) q->SetParametro(nome, famsco);
        else q->SetParametro(nome, famstat);
      }
      sql += QStringLiteral(" and ") + c;
    }
    rami << sql;
  };
  ramo(1, {QStringLiteral("S.LISTINO=:L#"), QStringLiteral("S.ARTICOLO=:A#")});
  // The family branches need a code to compare. An empty one would match rules whose family is
  // empty, which belong to the broader levels below.
  if (!famsco.isEmpty() && !famstat.isEmpty())
    ramo(2, {QStringLiteral("S.LISTINO=:L#"), QStringLiteral("S.SIGLA=:S#"),
             QStringLiteral("trim(S.FAMSCO)=:FSC#"), QStringLiteral("trim(S.FAMSTAT)=:FST#"),
             vuoto("ARTICOLO")});
  if (!famsco.isEmpty())
    ramo(3, {QStringLiteral("S.LISTINO=:L#"), QStringLiteral("S.SIGLA=:S#"),
             QStringLiteral("trim(S.FAMSCO)=:FSC#"), vuoto("FAMSTAT"), vuoto("ARTICOLO")});
  // Broader levels demand that the finer columns be empty. A rule for FAMSCO 10 and FAMSTAT 30
  // therefore does not reach an article with 10 and 20: level 2 fails on FAMSTAT, level 3 on its
  // being filled.
  ramo(4, {QStringLiteral("S.LISTINO=:L#"), QStringLiteral("S.SIGLA=:S#"), vuoto("FAMSCO"),
           vuoto("FAMSTAT"), vuoto("ARTICOLO")});
  ramo(5, {QStringLiteral("S.LISTINO=:L#"), vuoto("SIGLA"), vuoto("FAMSCO"), vuoto("FAMSTAT"),
           vuoto("ARTICOLO")});
  ramo(6, {vuoto("LISTINO"), vuoto("SIGLA"), vuoto("FAMSCO"), vuoto("FAMSTAT"),
           vuoto("ARTICOLO")});
  // The sentinel: any one rule, whatever its sheet.
  rami << QStringLiteral("select * from (select first 1 S.*, 10 as PRIORITA from SCHEDESCONTO S)");
  // If rules are found at levels 3 and 5, the sorted union holds 3, 5 and 10 and the first row is
  // the one of level 3.
  q->SetSQL(QStringLiteral("Select first 1 * from (") + rami.join(QStringLiteral(" union all ")) +
            QStringLiteral(") order by PRIORITA"));
  return q;
}

}  // namespace orv
