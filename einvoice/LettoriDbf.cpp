// The wholesalers' dBase document tables: coding 0 (a header and a detail table) and coding 4
// (one table with a record per document row).
#include <QDir>

#include "core/util/Arrotondamenti.h"
#include "core/util/DatePeriodi.h"
#include "einvoice/LettoriComuni.h"
#include "platform/Percorsi.h"
#include "platform/TabellaDbf.h"

namespace orv {
namespace {

using namespace lettori;

// Reads dBase tables into documents and rows for an ElencoLetto. Both readers open their tables
// through Apri, which stops the reading with the table's own error when there is one, and look up
// column positions once before walking the records. For coding 0 the detail is first gathered in
// memory by year and number, then the header table is walked and each document within the
// requested dates is handed over with its rows. For coding 4 a single pass opens a document when
// its key first appears. LettoreDbf chooses between them.
void Apri(TabellaDbf& t, const QString& cartella, const QString& nome) {
  const QString percorso = trovaFile(cartella, nome);
  QString errore;
  if (!t.Apri(percorso, &errore))
    Ferma(percorso, 0, errore.isEmpty() ? QStringLiteral("impossibile aprire la tabella") : errore);
}

// A field as the table component shows it: numbers without padding or useless decimals, texts
// as stored.
QString Campo(const TabellaDbf& t, int campo) {
  // Fifteen significant digits keep a stored 12.50 as "12.5" without binary noise. A numeric field
  // with no value gives empty text, not "0", unlike Numero below.
  const char tipo = t.TipoCampo(campo);
  if (tipo == 'N' || tipo == 'F') {
    const auto v = t.Numero(campo);
    return v ? QString::number(*v, 'g', 15) : QString();
  }
  return t.Testo(campo);
}

// For arithmetic: a field with no number counts as 0, so callers that divide by it must guard
// against that.
double Numero(const TabellaDbf& t, int campo) { return t.Numero(campo).value_or(0); }

// Joins the two tables in memory, so the detail is read once, not searched again for each header.
// Detail rows whose header is absent or out of range are never handed over.
class LettoreMefDbf : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    TabellaDbf testa, dett;
    Apri(testa, c.cartella, c.testa);
    Apri(dett, c.cartella, c.dettaglio);
    const int tedt = testa.IndiceCampo("TEDT"), tenr = testa.IndiceCampo("TENR"),
              teanno = testa.IndiceCampo("TEANNO"), tecdo = testa.IndiceCampo("TECDO");
    const int ftanno = dett.IndiceCampo("FTANNO"), ftnr = dett.IndiceCampo("FTNR"),
              ftafo = dett.IndiceCampo("FTAFO"), ftain = dett.IndiceCampo("FTAIN"),
              ftdex1 = dett.IndiceCampo("FTDEX1"), ftdex2 = dett.IndiceCampo("FTDEX2"),
              ftqta = dett.IndiceCampo("FTQTA"), ftmlt0 = dett.IndiceCampo("FTMLT0"),
              ftpun = dett.IndiceCampo("FTPUN"), ftpu = dett.IndiceCampo("FTPU"),
              ftaiv = dett.IndiceCampo("FTAIV");
    // The detail once, by document, in table order.
    QHash<QString, QList<RigaLetta>> righe;
    while (dett.Prossimo()) {
      RigaLetta r;
      r.codice = Campo(dett, ftafo);
      r.codice2 = Campo(dett, ftain);
      r.descrizione = Campo(dett, ftdex1);
      const QString seconda = Campo(dett, ftdex2);
      if (!seconda.trimmed().isEmpty()) r.descrizione += u' ' + seconda;
      // The cut comes after the two parts are joined, so the limit of 100 characters covers the
      // whole description.
      r.descrizione.truncate(100);
      const double qta = Numero(dett, ftqta), lordo = Numero(dett, ftpun),
                   totale = Numero(dett, ftpu);
      r.qta = qta;
      r.molt = int(qRound64(Numero(dett, ftmlt0)));
      r.importo = lordo;
      r.totriga = totale;
      r.iva = Campo(dett, ftaiv);
      // The discount that brings the gross price to the net one of a price unit.
      const double q = qta == 0 ? 1 : qta;
      // Zero quantity or multiplier counts as 1, avoiding a division by zero and a false net price
      // of 0. With quantity 10, multiplier 100 and total 4, the net price is 100 * 4 / 10 = 40;
      // against a gross 50 the discount is 100 - 40 * 100 / 50 = 20.
      const double m = r.molt == 0 ? 1 : r.molt;
      const double netto = m * totale / q;
      if (netto < lordo) {
        double s = 100 - netto * 100 / lordo;
        RoundMio(s, 2, QStringLiteral("V"));
        // A difference of 0.03 percent or less is not recorded as a discount, and sc1 keeps its
        // default.
        if (s > 0.03) r.sc1 = s;
      }
      // The separator keeps year and number from running together, and trimming makes keys match
      // whatever the padding in either table. The header lookup below must build its key the same
      // way.
      righe[Campo(dett, ftanno).trimmed() + u'\x1f' + Campo(dett, ftnr).trimmed()] << r;
    }
    while (testa.Prossimo()) {
      const QString data = Campo(testa, tedt).trimmed();
      // Text in yyyymmdd form sorts like the dates themselves, so records outside the range are
      // dropped before DataMEF, which would stop the reading on a malformed date.
      if (data < c.dal_str || data > c.al_str) continue;
      const QDate d = DataMEF(data, c.testa, testa.Posizione() + 1);
      if (d < c.dal || d > c.al) continue;
      DocumentoLetto doc;
      // The date part has a fixed eight characters, so number and date stay distinguishable:
      // number 15 of 20240315 becomes "1520240315". This key links rows to the document; the year
      // and number key serves only the join.
      doc.chiave = Campo(testa, tenr).trimmed() + data;
      doc.numerazione = Campo(testa, tenr);
      doc.data = d;
      doc.causale = Campo(testa, tecdo);
      elenco.Documento(doc);
      // Works on copies, so setting the key leaves the gathered rows untouched. A header without
      // detail still yields its document, with no rows.
      for (RigaLetta r : righe.value(Campo(testa, teanno).trimmed() + u'\x1f' +
                                     Campo(testa, tenr).trimmed())) {
        r.documento = doc.chiave;
        elenco.Riga(r);
      }
    }
  }
};

// Each record carries both document and row data. No date range is applied, so the whole table is
// handed over.
class LettoreCometDbf : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    TabellaDbf t;
    Apri(t, c.cartella, QStringLiteral("DOCUMENTI.DBF"));
    const int tipomv = t.IndiceCampo("TIPOMV"), annomv = t.IndiceCampo("ANNOMV"),
              nudomv = t.IndiceCampo("NUDOMV"), dtmomv = t.IndiceCampo("DTMOMV"),
              cpcsve = t.IndiceCampo("CPCSVE"), descve = t.IndiceCampo("DESCVE"),
              qtave = t.IndiceCampo("QTAVE"), nettve = t.IndiceCampo("NETTVE"),
              recuvt = t.IndiceCampo("RECUVT");
    while (t.Prossimo()) {
      const QString tipo = t.Testo(tipomv).trimmed();
      const QString numero = QString::number(qRound64(Numero(t, nudomv)));
      // Type, year and number together identify a document, as in "D|2024|15"; the same number may
      // therefore recur under another type or year.
      const QString chiave = tipo + u'|' + QString::number(qRound64(Numero(t, annomv))) + u'|' +
                             numero;
      // Asks the list itself, so records of a document need not be adjacent. Its type and date
      // come from the first record met, and later ones add only rows.
      if (!elenco.Contiene(chiave)) {
        DocumentoLetto d;
        d.chiave = chiave;
        d.tipo = tipo == QLatin1String("D")    ? QStringLiteral("Banco")
                 : tipo == QLatin1String("DS") ? QStringLiteral("Spedizione")
                 : tipo == QLatin1String("SD") ? QStringLiteral("Sped. diretta")
                                               : tipo;
        d.numerazione = numero;
        const auto giorno = t.Numero(dtmomv);
        // The date is stored as a number such as 20240315 and becomes text for parsing. A missing
        // value becomes empty text, and a result that is no valid date stops the reading.
        const QString testo = giorno ? QString::number(qRound64(*giorno)) : QString();
        d.data = DataDaAAAAMMGG(testo);
        if (!d.data.isValid())
          Ferma(QStringLiteral("DOCUMENTI.DBF"), t.Posizione() + 1,
                QStringLiteral("data non valida \"%1\"").arg(testo));
        elenco.Documento(d);
      }
      RigaLetta r;
      r.documento = chiave;
      r.codice = r.codice2 = t.Testo(cpcsve);
      r.descrizione = t.Testo(descve);
      r.qta = Numero(t, qtave);
      // The unit price is what remains after taking RECUVT off: 10.50 less 0.50 gives 10, and 3
      // pieces total 30. The total is not rounded here.
      r.importo = Numero(t, nettve) - Numero(t, recuvt);
      r.totriga = r.importo * r.qta;
      elenco.Riga(r);
    }
  }
};

}  // namespace

// The caller owns the reader; null means that the coding has no dBase reader here.
std::unique_ptr<LettoreDocumenti> LettoreDbf(int codifica) {
  if (codifica == 0) return std::make_unique<LettoreMefDbf>();
  if (codifica == 4) return std::make_unique<LettoreCometDbf>();
  return nullptr;
}

}  // namespace orv
