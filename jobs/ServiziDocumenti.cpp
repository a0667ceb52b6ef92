/*
 * Answers questions about documents from the database and formats prices for display and editing.
 * The letter-of-intent check also writes its recomputed progress back to the subject, so it is not
 * a plain read. The order state and the release flag turn a data error into an empty string, while
 * the letter check lets ErroreDati through.
 */
#include "jobs/ServiziDocumenti.h"

#include <QDate>
#include <cmath>

#include "core/datamodule/TDM_RK.h"
#include "jobs/QueryDati.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

// Amounts are compared as whole cents, so that binary fractions left by a sum (0.1 + 0.2) do not
// make equal amounts differ.
qint64 Centesimi(double v) { return std::llround(v * 100.0); }

}  // namespace

QString TestoCampoFloat(const QVariant& valore, bool display) {
  bool ok = false;
  double v = valore.toDouble(&ok);
  if (!ok || !std::isfinite(v)) v = 0;
  if (v <= 0) return formatoNumero(v, 2, display);
  const QString cinque = formatoNumero(v, 5, display);
  const int virgola = cinque.lastIndexOf(',');
  if (virgola < 0) return formatoNumero(v, 2, display);
  // Padding guarantees the five characters that the tests below index. They look from the last
  // digit back: 1.235 gives "23500", whose third digit is the last one needed, so 3 decimals;
  // 1.20005 needs all 5.
  const QString cifre = cinque.mid(virgola + 1).leftJustified(5, '0');
  int decimali = 2;
  if (cifre.at(4) != '0')
    decimali = 5;
  else if (cifre.at(3) != '0')
    decimali = 4;
  else if (cifre.at(2) != '0')
    decimali = 3;
  return formatoNumero(v, decimali, display);
}

ServiziDocumenti::ServiziDocumenti(TDM_RK& dm) : dm_(dm) {}

bool ServiziDocumenti::FuoriPlafond(qint64 cli) {
  const QSqlDatabase& db = dm_.Connessione;
  qint64 soggetto = cli;
  {
    QueryDati q(db, "select IDPADRE from SOGGETTI where PROGRESSIVO = ?", {cli});
    if (!q.next()) return false;
    // A destination address is checked on its customer's letter.
    if (q.value(0).toLongLong() > 0) soggetto = q.value(0).toLongLong();
  }
  QueryDati s(db,
              "select PROGRESSIVO, IVA, DI_DAL, DI_AL, DI_NROPERAZIONI, DI_IMPORTO from SOGGETTI "
              "where PROGRESSIVO = ?",
              {soggetto});
  if (!s.next()) return false;
  const QString iva = s.value(1).toString().trimmed();
  const QDate dal = s.value(2).toDate(), al = s.value(3).toDate();
  // Without the IVA code or either date there is nothing to check, and the stored progress is left
  // as it was.
  if (iva.isEmpty() || !dal.isValid() || !al.isValid()) return false;
  const int operazioni = s.value(4).toInt();
  const double importo = s.value(5).toDouble();
  int progrOp = 0;
  double progrImp = 0;
  {
    QueryDati c(db, "select OUT_NROP, OUT_SUMIMPO from CALCOLO_DI(?, ?, ?, ?)",
                {soggetto, dal, al, iva});
    if (c.next()) {
      progrOp = c.value(0).toInt();
      progrImp = c.value(1).toDouble();
    }
  }
  // Written whatever the outcome; zeros are stored when the procedure returns no row.
  EseguiDati(db, "update SOGGETTI set DI_PROGR_OP = ?, DI_PROGR_IMP = ? where PROGRESSIVO = ?",
             {progrOp, progrImp, soggetto});
  // Reaching a limit is still within it: with 3 operations allowed, 3 give false and 4 give true.
  return operazioni < progrOp || Centesimi(progrImp) > Centesimi(importo);
}

QString ServiziDocumenti::GetStatoOrdine(qint64 id) {
  try {
    // Rows fulfilled by hand, and rows fulfilled beyond their quantity, do not count.
    QueryDati q(dm_.Connessione,
                "select coalesce(sum(coalesce(QTA, 0)), 0), coalesce(sum(coalesce(QTAEVASA, 0)), "
                "0) from DOCD where RIFTESTA = ? and FIXEVASA is distinct from 'S' and "
                "coalesce(QTAEVASA, 0) <= coalesce(QTA, 0)",
                {id});
    if (!q.next()) return {};
    // The sums always come back as one row, so an order with no counted rows compares 0 with 0 and
    // reads "TOT. EVASO". With 10 ordered and 4 fulfilled it is "PARZ. EVASO".
    return Centesimi(q.value(1).toDouble()) >= Centesimi(q.value(0).toDouble())
               ? QStringLiteral("TOT. EVASO")
               : QStringLiteral("PARZ. EVASO");
  } catch (const ErroreDati&) {
    return {};
  }
}

QString ServiziDocumenti::GetFlagDisimpegna(const QString& tipodoc) {
  try {
    QueryDati q(dm_.Connessione, "select DISIMPEGNA from TIPODOCEM where CODICE = ?", {tipodoc});
    // An empty result can mean an unknown type, an empty flag or a failed read; the caller cannot
    // tell them apart.
    return q.next() ? q.value(0).toString() : QString();
  } catch (const ErroreDati&) {
    return {};
  }
}

void ServiziDocumenti::CampoFloatGetText(const QVariant& valore, QString& Text,
                                         bool DisplayText) {
  // The text an editor gets has no thousands separators: it must read back as a number.
  Text = TestoCampoFloat(valore, DisplayText);
}

}  // namespace orv
