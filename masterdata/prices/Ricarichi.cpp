/*
 * Chooses the markup scheme that suits an item and turns the item's costs into eight sale prices.
 * RiCalcolaPrezzo asks GetSchedaRicarichi for a scheme; scegli runs the search for the site, the
 * customer or the general schemes, ranks the rows with Punteggio and remembers the winner with its
 * data, which RiCalcolaPrezzo then applies without reading it again. The prepared statements and
 * column positions are kept between calls and belong to one connection, so ricerca drops them when
 * the connection name changes. Missing fields and failed statements travel as ErroreDati.
 */
#include "masterdata/prices/Ricarichi.h"

#include <QSqlError>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/DataSet.h"

namespace orv {

namespace {

// Throws for a missing field, because an empty value would read as a cost of 0 and give a wrong
// price without notice.
QVariant Campo(const DataSet& d, const QString& nome) {
  const int i = d.FindField(nome);
  if (i < 0) throw ErroreDati(QStringLiteral("Campo mancante: ") + nome);
  return d.Value(i);
}

// A write the data set refuses also throws, so a price cannot be lost silently.
void Scrivi(DataSet& d, const QString& nome, const QVariant& valore) {
  if (d.FindField(nome) < 0 || !d.SetValue(nome, valore))
    throw ErroreDati(QStringLiteral("Campo non scrivibile: ") + nome);
}

// The price quantity as a divisor: 0 or unreadable counts as 1.
int Quantita(const DataSet& d) {
  bool ok = false;
  const int q = Campo(d, QStringLiteral("PRZQTA")).toInt(&ok);
  return ok && q != 0 ? q : 1;
}

// An asterisk in a rule stands for any value of that column. Both ends of the amount range are
// included, so a cost equal to IMPORTODA or IMPORTOA still fits.
const char* const kSelezione =
    "select * from RICARICHI where (FAMIGLIA=:P0 or FAMIGLIA='*') and (CATEGORIA=:P1 or "
    "CATEGORIA='*') and (FAMSCO=:P2 or FAMSCO='*') and (FAMSTAT=:P3 or FAMSTAT='*') and "
    // Rule groups that begin with the item's group; STARTING WITH keeps a "%" or "_" of the
    // item's group from acting as a wildcard.
    "(GRUPPOMERC starting with :P4 or GRUPPOMERC='*') and IMPORTODA<=:P5 and IMPORTOA>=:P6";

}  // namespace

namespace {

// Dati reads the positions by these fixed places: 0 and 1 the flags, 2 to 9 the eight markups, 10
// the minimum. The two functions must change together.
std::array<int, 11> Colonne(const QSqlRecord& r) {
  std::array<int, 11> c{};
  c[0] = r.indexOf(QStringLiteral("PARTIDA"));
  c[1] = r.indexOf(QStringLiteral("CANEXCEED"));
  for (int i = 0; i < 8; ++i) c[2 + i] = r.indexOf(QStringLiteral("RIC%1").arg(i + 1));
  c[10] = r.indexOf(QStringLiteral("RICMIN"));
  return c;
}

}  // namespace

// The query must stand on a row. A null markup or minimum reads as 0.
Ricarichi::DatiSchema Ricarichi::Dati(const QSqlQuery& q, const std::array<int, 11>& c) {
  DatiSchema d;
  // One-letter flags come back padded from CHAR columns.
  d.partida = q.value(c[0]).toString().trimmed();
  d.eccede = q.value(c[1]).toString().trimmed();
  for (int i = 0; i < 8; ++i) d.ricarichi[i] = q.value(c[2 + i]).toDouble();
  d.ricmin = q.value(c[10]).toDouble();
  return d;
}

int Ricarichi::Punteggio(const Classificazione& r, const Classificazione& a) {
  // Equality is tested on the plain text, so a rule's "*" counts as no match for that column: it
  // lets the rule through the search but earns it no rank.
  const bool fam = r[0] == a[0], cat = r[1] == a[1], sco = r[2] == a[2], sta = r[3] == a[3],
             gru = r[4] == a[4];
  const bool inizio = !r[4].isEmpty() && a[4].startsWith(r[4]);
  const int lung = static_cast<int>(r[4].size());
  // The first test that holds decides, from the most specific down. A rule equal in family and
  // category with "*" elsewhere scores 102, one equal just in FAMSCO and FAMSTAT scores 104, and
  // one with "*" everywhere scores 300.
  if (fam && cat && sco && sta && gru) return 1;
  if (fam && cat && sco && sta && inizio) return 100 - lung;
  if (fam && cat && sco && sta) return 100;
  if (fam && cat && sco) return 101;
  if (fam && cat) return 102;
  if (fam) return 103;
  if (sco && sta) return 104;
  if (sco) return 105;
  if (gru) return 106;
  if (inizio) return 200 - lung;
  return 300;
}

QSqlQuery& Ricarichi::ricerca(Proprietario p) {
  // Statements prepared on another connection cannot be used on this one, so all of them go, and
  // the search's column positions are marked to be read again.
  if (connessione_ != dm_.Connessione.connectionName()) {
    for (auto& q : ricerche_) q.reset();
    schema_.reset();
    colonneRicerca_[0] = -1;
    connessione_ = dm_.Connessione.connectionName();
  }
  std::optional<QSqlQuery>& q = ricerche_[static_cast<int>(p)];
  if (!q) {
    QString sql = QLatin1String(kSelezione);
    switch (p) {
      case Proprietario::Cantiere:
        sql += QLatin1String(" and (CANTIERE=:P7)");
        break;
      case Proprietario::Cliente:
        sql += QLatin1String(" and (CLIENTE=:P7)");
        break;
      case Proprietario::Generale:
        // General prices compete among general schemes only, never another customer's.
        sql += QLatin1String(" and coalesce(CLIENTE,0)=0 and coalesce(CANTIERE,0)=0");
        break;
    }
    // Equal scores go to the first row read: read them in a fixed order.
    sql += QLatin1String(" order by ID");
    q.emplace(dm_.Connessione);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
      // The error text is taken before the reset, which destroys the query holding it. The empty
      // slot makes the next call try to prepare again.
      const QString e = TestoErrore(q->lastError());
      q.reset();
      throw ErroreDati(e);
    }
  }
  return *q;
}

// The result is a scheme's ID, or 0 when none applies.
qint64 Ricarichi::GetSchedaRicarichi(qint64 cliente, qint64 cantiere, const DataSet& Articolo) {
  try {
    return scegli(cliente, cantiere, Articolo);
  } catch (const ErroreDati&) {
    return 0;  // a failed choice prices as if no scheme matched
  }
}

qint64 Ricarichi::scegli(qint64 cliente, qint64 cantiere, const DataSet& Articolo) {
  // This order is shared by the parameters P0 to P4, the columns read back from the rule and
  // Punteggio.
  const Classificazione articolo{
      Campo(Articolo, "FAMART").toString(), Campo(Articolo, "CATART").toString(),
      Campo(Articolo, "FAMSCO").toString(), Campo(Articolo, "FAMSTAT").toString(),
      Campo(Articolo, "GRUPPOMERC").toString()};
  // Amount ranges are compared with the cost of one unit: a cost of 250 with PRZQTA 100 is looked
  // up as 2.5.
  const double c = Campo(Articolo, "COSTONETTISSIMO").toDouble() / Quantita(Articolo);

  struct Candidata {
    qint64 id;
    Classificazione classe;
    DatiSchema dati;
  };
  auto leggi = [&](Proprietario p, qint64 chi) {
    QSqlQuery& q = ricerca(p);
    for (int k = 0; k < 5; ++k) q.bindValue(QStringLiteral(":P%1").arg(k), articolo[k]);
    q.bindValue(QStringLiteral(":P5"), c);
    q.bindValue(QStringLiteral(":P6"), c);
    // The general search has no :P7, as its owner condition is fixed text.
    if (p != Proprietario::Generale) q.bindValue(QStringLiteral(":P7"), chi);
    if (!q.exec()) throw ErroreDati(TestoErrore(q.lastError()));
    if (colonneRicerca_[0] < 0) {
      // The driver knows the columns once the statement ran.
      const QSqlRecord r = q.record();
      int k = 0;
      for (const char* c : {"ID", "FAMIGLIA", "CATEGORIA", "FAMSCO", "FAMSTAT", "GRUPPOMERC"})
        colonneRicerca_[k++] = r.indexOf(QLatin1String(c));
      colonneSchemaRicerca_ = Colonne(r);
    }
    QList<Candidata> righe;
    // From here c means the column positions and hides the unit cost bound above.
    const auto& c = colonneRicerca_;
    while (q.next())
      righe.append({q.value(c[0]).toLongLong(),
                    {q.value(c[1]).toString(), q.value(c[2]).toString(), q.value(c[3]).toString(),
                     q.value(c[4]).toString(), q.value(c[5]).toString()},
                    Dati(q, colonneSchemaRicerca_)});
    // Frees the cursor but keeps the statement prepared for the next item; the rows have already
    // been copied out.
    q.finish();
    return righe;
  };

  // The site comes before the customer: with both given, the customer's own schemes are not
  // searched.
  const Proprietario proprio = cantiere > 0  ? Proprietario::Cantiere
                               : cliente > 0 ? Proprietario::Cliente
                                             : Proprietario::Generale;
  // Cleared before the search, so a failing one cannot leave the previous item's scheme as the
  // current choice.
  sceltaId_ = 0;
  QList<Candidata> righe = leggi(proprio, cantiere > 0 ? cantiere : cliente);
  // A lone row wins without scoring, since it already passed the conditions of the search.
  if (righe.size() == 1) {
    sceltaId_ = righe.first().id;
    sceltaDati_ = righe.first().dati;
    return sceltaId_;
  }
  if (righe.isEmpty() && proprio != Proprietario::Generale)
    righe = leggi(Proprietario::Generale, 0);
  qint64 migliore = 0;
  int punti = 0;
  for (const Candidata& r : righe) {
    const int p = Punteggio(r.classe, articolo);
    // The strict comparison keeps the earlier row on equal scores: schemes 7 and 9 both at 102
    // give 7. A migliore of 0 marks that no row has been taken yet.
    if (migliore == 0 || p < punti) {
      migliore = r.id;
      punti = p;
      sceltaDati_ = r.dati;
    }
  }
  sceltaId_ = migliore;
  return migliore;
}

void Ricarichi::RiCalcolaPrezzo(DataSet& DS_Articolo, qint64 cliente, qint64 cantiere,
                                bool usa_scheda, bool solo_ottieni_prezzi, array8prezzi& prezzi,
                                qint64 forzascheda, double prezzo_bloccato, int decimali) {
  const double lordo = Campo(DS_Articolo, "COSTOLORDO").toDouble();
  const double netto = Campo(DS_Articolo, "COSTONETTO").toDouble();
  const double nettissimo = Campo(DS_Articolo, "COSTONETTISSIMO").toDouble();
  const int q = Quantita(DS_Articolo);

  // A locked price bypasses the schemes: all eight prices take it and the markup is worked back
  // from the cost PARTIDA names. A unit cost of 80 locked at 100 gives 100 * 100 / 80 - 100 = 25.
  if (prezzo_bloccato > 0) {
    const QString p = Campo(DS_Articolo, "PARTIDA").toString().trimmed();
    const double costo = p == QLatin1String("L")   ? lordo
                         : p == QLatin1String("N") ? netto
                         : p == QLatin1String("I") ? nettissimo
                                                   : 0.0;
    const double b = costo / q;
    double ricarico = 0;
    // An unknown PARTIDA or a cost of 0 leaves no base to divide by, and the markup stays 0.
    if (b != 0) {
      ricarico = prezzo_bloccato * 100.0 / b - 100.0;
      RoundMio(ricarico, 2, QStringLiteral("V"));
    }
    for (int i = 1; i <= 8; ++i) {
      Scrivi(DS_Articolo, QStringLiteral("PV%1").arg(i), prezzo_bloccato);
      Scrivi(DS_Articolo, QStringLiteral("RICARICO%1").arg(i), ricarico);
    }
    return;
  }

  // These defaults stand when no scheme is found: no base, markups of 0 and no minimum. An empty
  // eccede also means the list price is the ceiling.
  QString partida, eccede;
  std::array<double, 8> ricarichi{};
  double ricmin = 0;
  if (usa_scheda) {
    const qint64 s = GetSchedaRicarichi(cliente, cantiere, DS_Articolo);
    // A caller that names a scheme recomputes just the items that choose it; for others neither
    // the record nor the array is touched.
    if (forzascheda != 0 && forzascheda != s) return;
    if (s != 0 && s == sceltaId_) {
      partida = sceltaDati_.partida;
      eccede = sceltaDati_.eccede;
      ricarichi = sceltaDati_.ricarichi;
      ricmin = sceltaDati_.ricmin;
    } else if (s != 0) {
      if (!schema_ || connessione_ != dm_.Connessione.connectionName()) {
        ricerca(Proprietario::Generale);  // realigns the prepared statements to the connection
        schema_.emplace(dm_.Connessione);
        schema_->setForwardOnly(true);
        if (!schema_->prepare(QStringLiteral("Select * from RICARICHI where ID=:ID"))) {
          const QString e = TestoErrore(schema_->lastError());
          schema_.reset();
          throw ErroreDati(e);
        }
        colonneSchema_[0] = -1;
      }
      schema_->bindValue(QStringLiteral(":ID"), s);
      if (!schema_->exec()) throw ErroreDati(TestoErrore(schema_->lastError()));
      if (colonneSchema_[0] < 0) colonneSchema_ = Colonne(schema_->record());
      if (schema_->next()) {
        const DatiSchema d = Dati(*schema_, colonneSchema_);
        partida = d.partida;
        eccede = d.eccede;
        ricarichi = d.ricarichi;
        ricmin = d.ricmin;
      }
      schema_->finish();
    }
  } else {
    partida = Campo(DS_Articolo, "PARTIDA").toString().trimmed();
    eccede = Campo(DS_Articolo, "ECCEDILIS").toString().trimmed();
    for (int i = 0; i < 8; ++i)
      ricarichi[i] = Campo(DS_Articolo, QStringLiteral("RICARICO%1").arg(i + 1)).toDouble();
    ricmin = Campo(DS_Articolo, "RICMIN").toDouble();
  }

  const bool puoEccedere = eccede == QLatin1String("S");
  const double listino = lordo / q;
  for (int i = 0; i < 8; ++i) {
    double prezzo =
        CalcolaPrezzoDaRicarico(q, partida, decimali, lordo, netto, nettissimo, ricarichi[i]);
    // The minimum markup is applied to the net-net cost, whatever base the scheme uses. A floor of
    // 88 lifts a price of 85 to 88 and leaves 90 alone. It counts only where the list price may be
    // exceeded.
    auto minimo = [&] {
      if (!puoEccedere || ricmin <= 0) return;
      const double pavimento = CalcolaPrezzoDaRicarico(q, QStringLiteral("I"), decimali, lordo,
                                                       netto, nettissimo, ricmin);
      if (pavimento > prezzo) prezzo = pavimento;
    };
    // With a list price of 100, a computed 120 is cut to 100 unless the flag is "S", and a
    // computed 90 stays below the ceiling. A price equal to the list price takes the second path
    // and is rounded to 3 decimals.
    if (listino > prezzo) {
      minimo();
    } else if (!puoEccedere) {
      prezzo = listino;
      RoundMio(prezzo, 3, QStringLiteral("E"));
    } else {
      minimo();
    }
    // Besides the prices, the record takes the markups, base, flag and minimum that were used.
    // They are the same fields read when usa_scheda is false, so a later recompute without a
    // scheme starts from them.
    if (!solo_ottieni_prezzi) {
      Scrivi(DS_Articolo, QStringLiteral("PV%1").arg(i + 1), prezzo);
      Scrivi(DS_Articolo, QStringLiteral("RICARICO%1").arg(i + 1), ricarichi[i]);
      Scrivi(DS_Articolo, QStringLiteral("PARTIDA"), partida);
      Scrivi(DS_Articolo, QStringLiteral("ECCEDILIS"), eccede);
      Scrivi(DS_Articolo, QStringLiteral("RICMIN"), ricmin);
    }
    prezzi[i] = prezzo;
  }
}

}  // namespace orv
