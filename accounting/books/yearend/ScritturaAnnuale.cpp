/*
 * Turns account amounts into numbered journal rows and keeps a copy of what was inserted for
 * reporting. A caller fills the registration's header fields, looks up each account's parts and
 * calls the row writer once per row. The writer inserts into REGISTRAZIONI and appends the same
 * row to the registration, from which the JSON is later built. Nothing here commits or rolls back,
 * so the rows kept in memory outlive a rollback done by the caller.
 */
#include "accounting/books/yearend/ScritturaAnnuale.h"

#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"

namespace orv::contabilita {

// Rounding at the millionth first repairs halves that binary storage puts just below the half:
// 1.005 * 100 gives 100.49999999999999, while here 1005000 / 1e4 gives 100.5, which becomes 1.01.
double Centesimi(double valore) {
  return static_cast<double>(Util::ArrotondaIntero(std::round(valore * 1e6) / 1e4)) / 100.0;
}

QString FormatoImporto(double valore, int decimali) {
  const double scala = std::pow(10.0, decimali);
  double r = std::round(valore * scala) / scala;
  if (r == 0) r = 0;  // a sum that cancels out leaves a negative zero's sign
  return formatoNumero(r, decimali, true);
}

QJsonArray RegistrazioniJson(const QList<RegistrazioneScritta>& registrazioni) {
  QJsonArray out;
  for (const RegistrazioneScritta& r : registrazioni) {
    QJsonArray righe;
    for (const RigaScritta& g : r.righe)
      righe.append(QJsonObject{{"nriga", g.nriga},
                               {"conto", g.conto},
                               {"descrizione", g.descrizione},
                               {"dare", g.dare != 0 ? QJsonValue(g.dare) : QJsonValue()},
                               {"avere", g.avere != 0 ? QJsonValue(g.avere) : QJsonValue()}});
    out.append(QJsonObject{{"nreg", r.nreg},
                           {"data", r.data.toString("yyyy-MM-dd")},
                           {"causale", r.causale},
                           {"righe", righe}});
  }
  return out;
}

// A code missing from PDC still comes back in `csp`, trimmed, with the three parts empty; no error
// is raised.
ContoRiga ContoDelPiano(const QSqlDatabase& db, const QString& csp) {
  ContoRiga c;
  c.csp = csp.trimmed();
  QSqlQuery q = ApriContabile(db, "SELECT CONTO, SOTTOCONTO, PARTITARIO FROM PDC WHERE CSP = ?", {c.csp});
  if (q.next()) {
    c.conto = q.value(0).toString().trimmed();
    c.sottoconto = q.value(1).toString().trimmed();
    c.partitario = q.value(2).toString().trimmed();
  }
  return c;
}

// The registration is held by reference and must outlive the writer; its NREG, DATA and CAUSALE
// are read at every row, so set them before the first call.
ScriviRigaChiusura::ScriviRigaChiusura(const QSqlDatabase& db, RegistrazioneScritta& registrazione,
                                       QString valuta, QVariantMap comuni)
    : db_(db), reg_(registrazione), valuta_(std::move(valuta)), comuni_(std::move(comuni)) {}

bool ScriviRigaChiusura::operator()(const ContoRiga& conto, const QString& descrizione, double dare,
                                    double avere, const QVariantMap& extra) {
  if (Centesimi(dare) == 0 && Centesimi(avere) == 0) return false;
  // Counting the rows already kept leaves no gaps: if the third call is skipped as nil, the fourth
  // one writes row 3.
  const int nriga = righe() + 1;
  QStringList colonne{"NREG", "NRIGA", "DATA", "CONTOSOTTOCONTO", "CONTO", "SOTTOCONTO", "PARTITARIO",
                      "DESCRIZIONE", "CAUSALE", "VALUTA", "NPROT"};
  QVariantList valori{reg_.nreg, nriga, reg_.data, conto.csp, conto.conto, conto.sottoconto,
                      conto.partitario, descrizione, reg_.causale, valuta_, QStringLiteral("")};
  // The side that is nil stays null, as the journal's own rows.
  if (Centesimi(dare) != 0) {
    colonne << "DARE";
    valori << dare;
  }
  if (Centesimi(avere) != 0) {
    colonne << "AVERE";
    valori << avere;
  }
  // On a shared key the value in `extra` replaces the one in `comuni_`. Neither may name a fixed
  // column, which would then stand twice in the INSERT. The map iterates in key order, so equal
  // sets of columns give the same statement text.
  QVariantMap tutte = comuni_;
  tutte.insert(extra);
  for (auto it = tutte.cbegin(); it != tutte.cend(); ++it) {
    colonne << it.key();
    valori << it.value();
  }
  // One prepared statement per column list: a run writes thousands of rows of few shapes.
  const QString chiave = colonne.join(", ");
  std::shared_ptr<QSqlQuery>& q = preparate_[chiave];
  if (!q) {
    QStringList segnaposto;
    for (int i = 0; i < colonne.size(); ++i) segnaposto << "?";
    q = std::make_shared<QSqlQuery>(db_);
    if (!q->prepare("INSERT INTO REGISTRAZIONI (" + chiave + ") VALUES (" + segnaposto.join(", ") + ")")) {
      const QString motivo = TestoErrore(q->lastError());
      // The error text is taken first because the reset destroys the query holding it; the empty
      // entry makes a later call prepare again.
      q.reset();
      throw ErroreDatabase(motivo);
    }
  }
  for (int i = 0; i < valori.size(); ++i) q->bindValue(i, valori[i]);
  if (!q->exec()) throw ErroreDatabase(TestoErrore(q->lastError()));
  reg_.righe.append({nriga, conto.csp, descrizione, Centesimi(dare) != 0 ? dare : 0,
                     Centesimi(avere) != 0 ? avere : 0});
  return true;
}

}  // namespace orv::contabilita
