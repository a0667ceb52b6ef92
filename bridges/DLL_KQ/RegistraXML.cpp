/*
 * Enters a posting received as XML into the accounting journal. RegistraDaXML reads the text,
 * opens the transaction, obtains the number and empties the module's cached datasets; inserisci
 * then fills them with the journal and VAT lines, and the confirmation stores them. Those datasets
 * belong to the TDM and outlive the call, so they are emptied before filling and again when the
 * entry or its confirmation is refused. A refusal returns 0, and a number is returned only after
 * the transaction is confirmed.
 */
#include "bridges/DLL_KQ/RegistraXML.h"

#include <QDomDocument>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/DataSetInCache.h"

namespace orv::dllkq {
namespace {

// A missing child is a null element with empty text, so callers cannot tell it from a blank one;
// where that matters they look at the element itself.
QString testo(const QDomElement& e, const char* figlio) {
  return e.firstChildElement(QLatin1String(figlio)).text().trimmed();
}

// A date of the text; the date-time value zero (a deadline without a document) is none.
QDate data(const QDomElement& e, const char* figlio) {
  // Ten characters keep the date and drop a time behind it: "2024-03-15T00:00:00" is read as
  // 2024-03-15. A missing or malformed text gives an invalid date.
  const QString t = testo(e, figlio).left(10);
  const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  return d == QDate(1899, 12, 30) ? QDate() : d;
}

// Keeps "no amount" apart from zero: a missing or unreadable element gives a null value, "0" gives
// 0. The decimal sign is the point whatever the locale, so "12.50" is 12.5 and "12,50" is null.
QVariant importo(const QDomElement& e, const char* figlio) {
  const QDomElement v = e.firstChildElement(QLatin1String(figlio));
  if (v.isNull()) return {};
  bool ok = false;
  const double d = v.text().trimmed().toDouble(&ok);
  return ok ? QVariant(d) : QVariant();
}

// Returns false so that a caller can set the reason and leave in one statement.
bool rifiuta(QString* motivo, const QString& testo) {
  if (motivo) *motivo = testo;
  return false;
}

// Fills the cached datasets only; storing them is left to the caller. The date must already be
// valid and the datasets empty. On false, rows posted before the refused one are still in the
// cache, and the caller has to drop them.
bool inserisci(contabilita::TDM& tdm, const QDomElement& root, qint64 nreg, QString* motivo) {
  const QDomElement g = root.firstChildElement(QStringLiteral("Global"));
  const QDate dataReg = data(g, "Data");
  // A missing or non-numeric causal becomes 0, which means none: no protocol is proposed for it,
  // and the caller skips the check of the date.
  const int causale = testo(g, "Causale").toInt();
  const int libro = testo(g, "LibroIva").toInt();
  const QString valuta = testo(g, "Valuta").isEmpty() ? QStringLiteral("EUR") : testo(g, "Valuta");
  QString nprot = testo(g, "NumeroProtocollo");
  // The posting text leaves the protocol empty: where the accounting numbers its VAT documents
  // on entry, the next one of the causal's book, as the accounting's own entry gives it (none for
  // a causal without a book).
  if (nprot.isEmpty() && causale != 0 &&
      tdm.ReadStringIniFile("Conti", "Protocollo_Automatico", "N").trimmed() == QLatin1String("S"))
    nprot = contabilita::ProtocolloProposto(tdm, causale, dataReg.year());
  DataSetInCache& r = tdm.TUnaReg();
  int nriga = 0;
  const QDomElement righe = root.firstChildElement(QStringLiteral("Registrazione"));
  // Each child element is a line, whatever its tag.
  for (QDomElement l = righe.firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) {
    if (!r.Append()) return rifiuta(motivo, r.UltimoErrore());
    const bool fattura = testo(l, "Fattura") == QLatin1String("true");
    // The line's own date comes first; when it is absent, unreadable or the zero date, the
    // document date of the header is used.
    QDate dfatt = data(l, "DataFattura");
    if (!dfatt.isValid()) dfatt = data(g, "DataFattura");
    // Unlike the date, an element that is present but empty counts: the line then has no document
    // number, and the header's is taken only when the element is absent.
    QString nfatt = l.firstChildElement(QStringLiteral("NumeroFattura")).isNull()
                        ? testo(g, "NumeroFattura")
                        : testo(l, "NumeroFattura");
    r.SetValue("NREG", nreg);
    r.SetValue("NRIGA", ++nriga);
    r.SetValue("DATA", dataReg);
    r.SetValue("CAUSALE", causale);
    r.SetValue("LIBROIVA", libro);
    if (dfatt.isValid()) r.SetValue("DFATT", dfatt);
    // Long texts are cut to a fixed length before they are set, here 20 characters and 5 for the
    // protocol.
    r.SetValue("NFATT", nfatt.left(20));
    r.SetValue("NPROT", nprot.left(5));
    r.SetValue("VALUTA", valuta);
    r.SetValue("IVA_MP", QStringLiteral("N"));
    r.SetValue("CONTOSOTTOCONTO", testo(l, "ContoSottoconto").toUpper());
    r.SetValue("DESCRIZIONE", testo(l, "Descrizione").left(100));
    r.SetValue("DARE", importo(l, "Dare"));
    r.SetValue("AVERE", importo(l, "Avere"));
    r.SetValue("FATTURA", fattura ? QStringLiteral("S") : QStringLiteral("N"));
    if (fattura) {
      r.SetValue("CODICEINT", testo(l, "CodiceInterno").left(21));
      r.SetValue("RAGSOC", testo(l, "RagioneSociale").left(50));
      r.SetValue("PARTITAIVA", testo(l, "PartitaIva").left(16));
      r.SetValue("CODICEFISCALE", testo(l, "CodiceFiscale").left(16));
      // The document's total stands on the customer's or supplier's line only.
      const QString totale = testo(l, "TotaleFattura");
      if (!totale.isEmpty() && totale != QLatin1String("0.0")) r.SetValue("TFATT", totale.toDouble());
    }
    if (!r.Post()) {
      // Read before Cancel, so that cancelling the row cannot change the reason.
      const QString m = r.UltimoErrore();
      r.Cancel();
      return rifiuta(motivo, QStringLiteral("Riga %1 (%2) rifiutata%3").arg(nriga).arg(
                                 testo(l, "ContoSottoconto"), m.isEmpty() ? QString() : ": " + m));
    }
  }
  // Only journal lines are compulsory. Without a RigheFattura element the loop below makes no turn
  // and the posting has no VAT rows.
  if (nriga == 0) return rifiuta(motivo, QStringLiteral("La registrazione non ha righe."));
  DataSetInCache& f = tdm.LocFatt();
  const QDomElement iva = root.firstChildElement(QStringLiteral("RigheFattura"));
  for (QDomElement l = iva.firstChildElement(); !l.isNull(); l = l.nextSiblingElement()) {
    if (!f.Append()) return rifiuta(motivo, f.UltimoErrore());
    f.SetValue("NREG", nreg);
    f.SetValue("ANNOREG", QString::number(dataReg.year()));
    f.SetValue("CODIVA", testo(l, "CodIva").left(4));
    f.SetValue("VALUTA", valuta);
    f.SetValue("IVA_PERC", importo(l, "Iva_Perc"));
    f.SetValue("IMPONIBILE", importo(l, "Imponibile"));
    f.SetValue("IVA", importo(l, "Iva"));
    f.SetValue("NONDED_PERC", importo(l, "NonDec_Perc"));
    if (!f.Post()) {
      f.Cancel();
      return rifiuta(motivo, QStringLiteral("Riga IVA %1 rifiutata.").arg(testo(l, "CodIva")));
    }
  }
  return true;
}

}  // namespace

qint64 RegistraDaXML(contabilita::TDM& tdm, const QString& xml, QString* motivo) {
  QDomDocument doc;
  if (!doc.setContent(xml) || doc.documentElement().tagName() != QLatin1String("root")) {
    if (motivo) *motivo = QStringLiteral("Testo della registrazione non leggibile.");
    return 0;
  }
  const QDomElement root = doc.documentElement();
  const QDomElement g = root.firstChildElement(QStringLiteral("Global"));
  const QDate dataReg = data(g, "Data");
  const int causale = testo(g, "Causale").toInt();
  // Refused before the transaction is opened, and needed by all that follows: the year of this
  // date chooses the numbering.
  if (!dataReg.isValid()) {
    if (motivo) *motivo = QStringLiteral("Data di registrazione mancante.");
    return 0;
  }
  try {
    // The checks, the numbering and the store in one transaction of the accounting database: on
    // a forced-writes database every transaction costs its own synchronous writes, and one
    // failure anywhere leaves nothing behind.
    TransazioneFb registrazione(tdm.Conn());
    if (!registrazione.aperta()) {
      if (motivo) *motivo = registrazione.errore();
      return 0;
    }
    // Zero means the date is allowed; any other answer refuses it.
    if (causale != 0 && tdm.RegIsPossible(dataReg, causale) != 0) {
      if (motivo) *motivo = QStringLiteral("Impossibile effettuare la registrazione in questa data.");
      return 0;
    }
    const qint64 nreg = tdm.GetUltimaReg(dataReg.year());
    if (nreg <= 0) {
      if (motivo) *motivo = QStringLiteral("Numero di registrazione non assegnato.");
      return 0;
    }
    // Rows left by an earlier entry would otherwise be stored together with these.
    tdm.CopiaALocale(0, dataReg);
    if (!inserisci(tdm, root, nreg, motivo)) {
      tdm.CopiaALocale(0, dataReg);  // drops what was cached
      return 0;
    }
    QString errore;
    // The order matters: the transaction is confirmed only after the registration has been
    // accepted, and a failure of either step returns 0 with its reason.
    if (!tdm.ConfermaRegistrazione(nreg, dataReg, causale, &errore) || !registrazione.conferma(&errore)) {
      if (motivo) *motivo = errore;
      tdm.CopiaALocale(0, dataReg);
      return 0;
    }
    // The transaction object lives inside the try block, so after an exception it is already
    // destroyed when the handler runs.
    return nreg;
  } catch (const contabilita::ErroreDatabase& e) {
    if (motivo) *motivo = e.testo();
    return 0;
  }
}

}  // namespace orv::dllkq
