// The deadlines of a stored document: from the instalments of the electronic invoice it was
// made from, or from its payment term. Old deadlines are deleted and the new ones written in
// one transaction, so a refused write keeps the old ones.
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/DatePeriodi.h"
#include "core/util/TestiListe.h"
#include "documents/datamodule/StruttureDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// GeneraScadenze shows this when PAG is empty or its code has no row in PAGAMENTI.
const QString kPagamentoMancante = QStringLiteral(
    "Modalità di pagamento NON impostata.\rLe scadenze relative al documento non verranno "
    "generate.");
const QString kNonRicalcolabili = QStringLiteral(
    "Impossibile ricalcolare scadenze.\rUna o più scadenze sono state fissate oppure risultano "
    "registrati pagamenti/riscossioni/ricevute bancarie.");

// ScriviScadenza looks up each of these names in the hash of values it is given. A name absent
// from the hash is written as null, and a hash key not listed here is dropped without an error, so
// a new column needs both its entry here and its value.
const QStringList kColonne = {
    "PROGRESSIVO",   "DATACREAZIONE", "TIPOSCAD",    "DATA",       "RIFSOGG",   "RAGSOC",
    "INDIRIZZO",     "CAPCITTAPROV",  "PIVA",        "CFISC",      "RIFDOC",    "NUMDOC",
    "BANCA_INTERNA", "BANCA_CLI",     "DESC1",       "DESC2",      "DESC3",     "IMPORTO",
    "RITENUTA",      "STATOPAG",      "MODOPAG",     "PAGCONRIBA", "SOLLECITO", "ACCORPA",
    "TOTPAGATO",     "FISSATA",       "LIQUIDATORE", "RS_LIQ",     "AGE",       "RS_AGE",
    "PROVVIGIONE"};

double Arrotonda2(double v) {
  RoundMio(v, 2, QStringLiteral("V"));
  return v;
}

// Two amounts equal to the cent.
bool UgualiAlCentesimo(double a, double b) {
  // Whole cents are compared because sums of doubles drift: 0.1 + 0.2 and 0.3 are different
  // doubles, but both become 30 here.
  return qRound64(Arrotonda2(a) * 100) == qRound64(Arrotonda2(b) * 100);
}

QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString();
}

// The head's values every deadline carries.
QVariantHash ValoriComuni(const DataSet& testa) {
  // DATA, DESC2, IMPORTO, RITENUTA, MODOPAG, PAGCONRIBA and PROVVIGIONE are left to the caller,
  // which must set them before the first write. The caller may also replace what is set here, as
  // the electronic invoice does with TIPOSCAD and FISSATA.
  QVariantHash v;
  v["PROGRESSIVO"] = 0;
  v["DATACREAZIONE"] = QDate::currentDate();
  v["TIPOSCAD"] = testa.Value("TIPOSCAD");
  v["RIFSOGG"] = testa.Value("FILIDESTDOC");
  v["RAGSOC"] = testa.Value("RAGSOC1");
  v["INDIRIZZO"] = testa.Value("INDIRIZZO1");
  v["CAPCITTAPROV"] =
      Testo(testa, "CAP1") + " " + Testo(testa, "CITTA1") + " (" + Testo(testa, "PROV1") + ")";
  v["PIVA"] = testa.Value("PIVA1");
  v["CFISC"] = testa.Value("CFISC1");
  v["RIFDOC"] = testa.Value("PROGRESSIVO");
  v["NUMDOC"] = AllineaADestra(Testo(testa, "NUMERAZIONE"), 50);
  v["BANCA_INTERNA"] = testa.Value("BANCA_INTERNA");
  v["BANCA_CLI"] = testa.Value("BANCA");
  const QString codice = Testo(testa, "CODICE").trimmed();
  const QString data = formatoData(testa.Value("DATAEMISS").toDate());
  // With type text "Fattura", number 12 and code F77, a TIPOSCAD of "A" gives "Fattura nr. 12(F77)
  // del" and the date. Another TIPOSCAD or a blank code leaves the brackets out.
  QString desc1 = Testo(testa, "_DESCRTIPODOC") + " nr. " + Testo(testa, "NUMERAZIONE");
  if (Testo(testa, "TIPOSCAD") == QLatin1String("A") && !codice.isEmpty())
    desc1 += "(" + codice + ")";
  v["DESC1"] = desc1 + " del " + data;
  v["DESC3"] = QString();
  v["STATOPAG"] = "N";
  v["SOLLECITO"] = 0;
  v["ACCORPA"] = 0;
  v["TOTPAGATO"] = 0;
  v["FISSATA"] = "N";
  v["LIQUIDATORE"] = testa.Value("LIQUIDATORE");
  v["RS_LIQ"] = testa.Value("RAGSOCLIQ");
  v["AGE"] = testa.Value("AGE");
  v["RS_AGE"] = testa.Value("RAGSOCAGENTE");
  return v;
}

// The share of an instalment: thirds and sixths are exact fractions, not rounded percentages.
double Quota(double x, double percentuale) {
  // Comparing hundredths of a percent as integers avoids an equality test on doubles. For 1000 at
  // 33.33 the result is 333.33 and not 333.30; at 16.66 it is 166.67 and not 166.60. Other
  // percentages, 66.67 included, take the plain formula.
  const qint64 p = qRound64(percentuale * 100);
  if (p == 3333 || p == 3334) return Arrotonda2(x / 3);
  if (p == 1666 || p == 1667) return Arrotonda2(x / 6);
  return Arrotonda2(x * percentuale / 100);
}

}  // namespace

// Inserts one deadline on the module's connection and opens no transaction itself: on false the
// reason is in errore_, and undoing the earlier inserts is up to the caller.
bool TDMDocumento_RK::ScriviScadenza(const QVariantHash& valori) {
  QSqlQuery q(connessione());
  QStringList segnaposti;
  for (int k = 0; k < kColonne.size(); ++k) segnaposti << ":P" + QString::number(k);
  if (!q.prepare("insert into SCADENZE (" + kColonne.join(", ") + ") values (" +
                 segnaposti.join(", ") + ")")) {
    errore_ = TestoErrore(q.lastError());
    return false;
  }
  for (int k = 0; k < kColonne.size(); ++k) q.bindValue(segnaposti[k], valori.value(kColonne[k]));
  if (!q.exec()) {
    errore_ = TestoErrore(q.lastError());
    return false;
  }
  return true;
}

// Moves a deadline only when it falls on the last day of its month, by the days the counterpart
// has set for that month. With SPOSTAAGO at 10, 31 August becomes 10 September, while 30 August
// stays. A failed or empty read of SOGGETTI leaves the date as it was and reports no error.
QDate TDMDocumento_RK::SpostaFineMese(const QDate& scadenza, qint64 soggetto) {
  if (scadenza != UltimoGiornoMese(scadenza)) return scadenza;
  static const char* const mesi[] = {"SPOSTAGEN", "SPOSTAFEB", "SPOSTAMAR", "SPOSTAAPR",
                                     "SPOSTAMAG", "SPOSTAGIU", "SPOSTALUG", "SPOSTAAGO",
                                     "SPOSTASET", "SPOSTAOTT", "SPOSTANOV", "SPOSTADIC"};
  QueryDataSet q(connessione());
  q.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
  q.SetSQL(QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=:P0"));
  q.SetParametro("P0", soggetto);
  if (!q.Open() || q.RecordCount() == 0) return scadenza;
  const qint64 padre = q.Value("IDPADRE").toLongLong();
  // A subject with a parent uses the parent's days, never its own. Only one level is climbed: the
  // parent's own IDPADRE is not looked at.
  if (padre > 0) {
    q.Close();
    q.SetParametro("P0", padre);
    if (!q.Open() || q.RecordCount() == 0) return scadenza;
  }
  // The array must stay in calendar order, since the month picks the column. Null, zero and
  // negative days all mean no move.
  const int giorni = q.Value(QLatin1String(mesi[scadenza.month() - 1])).toInt();
  return giorni > 0 ? scadenza.addDays(giorni) : scadenza;
}

// The result says only whether a write failed; `scritte` says whether at least one deadline was
// written. With no payment dates, or none usable, it returns true with `scritte` false, and
// GeneraScadenze goes on to the payment term.
bool TDMDocumento_RK::ScadenzeDaFatturaElettronica(MemTable& Testa, bool& scritte) {
  scritte = false;
  if (!L_PagDataXMLPA || L_PagDataXMLPA->isEmpty()) return true;
  const int n = static_cast<int>(L_PagDataXMLPA->size());
  const double ritenuta = Testa.Value("RITACC").toDouble();
  // Stands for a missing date. As qMax keeps the later of the two dates, a real one after this day
  // wins over a missing one, and the instalment is skipped only when the result is still this day.
  const QDate nessuna(2000, 1, 1);
  QVariantHash v = ValoriComuni(Testa);
  v["TIPOSCAD"] = L_PagTipoXMLPA;
  v["MODOPAG"] = "BANCA";
  v["PAGCONRIBA"] = "R";
  v["FISSATA"] = "S";
  v["LIQUIDATORE"] = QVariant();
  v["RS_LIQ"] = QVariant();
  v["RS_AGE"] = QVariant();
  v["PROVVIGIONE"] = 0;
  double ritenuteDate = 0;
  for (int a = 0; a < n; ++a) {
    // The last share is what remains of the total, so that rounding loses nothing: 100 over three
    // instalments gives 33.33, 33.33 and 33.34.
    double quota = Arrotonda2(ritenuta / n);
    if (a == n - 1) quota = Arrotonda2(ritenuta - ritenuteDate);
    ritenuteDate += quota;
    const auto data = [&](const std::optional<QStringList>& lista) {
      return DataDaISOOppureDefault(lista ? lista->value(a) : QString(), nessuna);
    };
    const QDate scadenza = qMax(data(L_PagDataXMLPA), data(L_PagData2XMLPA));
    if (scadenza == nessuna) continue;
    const QString iban = L_PagIbanXMLPA ? L_PagIbanXMLPA->value(a) : QString();
    v["DATA"] = scadenza;
    v["BANCA_CLI"] = iban;
    v["DESC3"] = iban;
    v["DESC2"] = QStringLiteral("Rata %1 di %2").arg(a + 1).arg(n);
    v["IMPORTO"] = StrToFloatDaPunto(L_PagImportoXMLPA ? L_PagImportoXMLPA->value(a) : QString());
    v["RITENUTA"] = quota;
    if (!ScriviScadenza(v)) return false;
    scritte = true;
  }
  // Emptied after use, so that the next generation finds no payment dates and works from the
  // payment term. A refused write returns before this point and keeps the lists.
  for (std::optional<QStringList>* l : {&L_PagModalitaXMLPA, &L_PagDataXMLPA, &L_PagData2XMLPA,
                                        &L_PagImportoXMLPA, &L_PagIbanXMLPA})
    if (*l) (*l)->clear();
  return true;
}

// True does not mean that deadlines were written: it is also the answer when the document needs
// none, when they already match, and when the user is told why nothing was done. False means a
// database error, with its text in errore_. `forza` skips only the comparison in step 5; the rule
// on deleting in step 6 still applies.
bool TDMDocumento_RK::GeneraScadenze(MemTable& Testa, bool forza) {
  errore_.clear();
  // 1. Only for a stored document of a type that creates deadlines, dated from 2002.
  const qint64 id = Testa.Value("PROGRESSIVO").toLongLong();
  const QDate emissione = Testa.Value("DATAEMISS").toDate();
  if (id == 0 || Testo(Testa, "CREASCAD") != QLatin1String("S") || !emissione.isValid() ||
      emissione < QDate(2002, 1, 1))
    return true;
  QSqlDatabase db = connessione();
  TransazioneFb transazione(db);
  // Each exit after this point goes through here. A failed commit turns the result to false, and a
  // false argument never reaches the commit.
  auto chiudi = [&](bool ok) {
    ok = ok && transazione.conferma(&errore_);
    transazione.annulla();
    return ok;
  };
  // 2. Instalments of an electronic invoice.
  bool scritte = false;
  if (!ScadenzeDaFatturaElettronica(Testa, scritte)) return chiudi(false);
  if (scritte) return chiudi(true);
  // 3. Payment term; a code missing from PAGAMENTI is no term either.
  QueryDataSet pagamento(db);
  // The columns known from the last time: the driver reads the catalogue for each percentage.
  pagamento.UsaStrutture(&dm_.servizio<StruttureDocumenti>());
  pagamento.SetSQL(QStringLiteral("Select * from PAGAMENTI where CODICE=:P0"));
  pagamento.SetParametro("P0", Testo(Testa, "PAG"));
  const bool conPagamento = !Testo(Testa, "PAG").isEmpty();
  if (conPagamento && !pagamento.Open()) {
    errore_ = pagamento.UltimoErrore();
    return chiudi(false);
  }
  // An empty PAG leaves the query unopened, so it has to be tested before the record count. The
  // transaction is closed ahead of the message, so as not to stay open while the user reads it.
  if (!conPagamento || pagamento.RecordCount() == 0) {
    chiudi(true);
    interazione().Messaggio(kPagamentoMancante, TMAvviso, QStringLiteral("Ok"));
    return true;
  }
  // 4. Amount to split: less the VAT when it is not paid to the counterpart.
  double daDividere = Testa.Value("TOTALEANETTORITENUTA").toDouble();
  // One VAT code with ESIGIBILITA "S" among the four, or a document type mapped to TD10 or TD11,
  // is enough to take off the whole TOTIVA: 1220 with 220 of VAT leaves 1000 to split. A code that
  // is not found changes nothing.
  bool ivaAlloStato = false;
  {
    QStringList codici;
    for (int i = 1; i <= 4; ++i) {
      const QString c = Testa.Value("CODIVA" + QString::number(i)).toString();
      if (!c.isEmpty()) codici << c;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ESIGIBILITA from ALIVA where CODICE=:P0"));
    for (const QString& c : codici) {
      q.bindValue(":P0", c);
      if (q.exec() && q.next() && q.value(0).toString().trimmed() == QLatin1String("S"))
        ivaAlloStato = true;
      q.finish();
    }
    QSqlQuery t(db);
    t.prepare(QStringLiteral("select TIPODOCPA from TIPODOCEM where CODICE=:P0"));
    t.bindValue(":P0", Testo(Testa, "TIPODOC"));
    if (t.exec() && t.next()) {
      const QString pa = t.value(0).toString().trimmed();
      if (pa == QLatin1String("TD10") || pa == QLatin1String("TD11")) ivaAlloStato = true;
    }
  }
  if (ivaAlloStato) daDividere -= Testa.Value("TOTIVA").toDouble();
  const double ritenuta = Testa.Value("RITACC").toDouble();
  const double provvigione = Testa.Value("TOTPROVVIGIONE").toDouble();
  const int rate = pagamento.Value("NDILAZ").toInt();
  // 5. The stored deadlines already match: the sum of their amounts (the amount to split is
  // net of the withholding already), their commissions and their number.
  QSqlQuery esistenti(db);
  esistenti.prepare(QStringLiteral(
      "select sum(IMPORTO), sum(PROVVIGIONE), count(*) from SCADENZE where RIFDOC=:P0"));
  esistenti.bindValue(":P0", id);
  if (!esistenti.exec() || !esistenti.next()) {
    errore_ = TestoErrore(esistenti.lastError());
    return chiudi(false);
  }
  // With no stored deadlines the sums are null and read as 0.
  const double sommaImporti = esistenti.value(0).toDouble();
  const double sommaProvvigioni = esistenti.value(1).toDouble();
  const int quante = esistenti.value(2).toInt();
  esistenti.finish();
  // Due dates and single amounts are not compared: a new term with the same totals and the same
  // number of instalments counts as a match unless `forza` is set.
  if (!forza && UgualiAlCentesimo(sommaImporti, daDividere) &&
      UgualiAlCentesimo(sommaProvvigioni, provvigione) && quante == rate)
    return chiudi(true);
  // 6. Delete the old ones, when the rule allows it.
  if (quante > 0 && !dm_.CancellaScadenzeDocumento(id, false)) {
    // The stored deadlines stay as they are, and the caller gets true because this is a rule and
    // not an error.
    chiudi(false);
    interazione().Messaggio(kNonRicalcolabili, TMAvviso, QStringLiteral("Ok"));
    return true;
  }
  // 7. Write the instalments.
  const QString fineMese = pagamento.Value("FINEMESE").toString().trimmed();
  const QString modo = pagamento.Value("MOVPN").toString().trimmed();
  QVariantHash v = ValoriComuni(Testa);
  if (modo.compare(QLatin1String("cassa"), Qt::CaseInsensitive) == 0) v["BANCA_INTERNA"] = "CASSA";
  v["MODOPAG"] = pagamento.Value("MOVPN");
  v["PAGCONRIBA"] = pagamento.Value("EMRIBA");
  double importiDati = 0, ritenuteDate = 0, provvigioniDate = 0;
  // A term has twelve slots, G1 to G12 for the days and P1 to P12 for the percentages. Zero days
  // is valid in the first slot, for payment at once; in a later one it means unused. The closing
  // instalment is found by slot number, so the used slots must be the first NDILAZ ones.
  for (int i = 1; i <= 12; ++i) {
    const int giorni = pagamento.Value("G" + QString::number(i)).toInt();
    if (i > 1 && giorni == 0) continue;
    const double p = pagamento.Value("P" + QString::number(i)).toDouble();
    double importo, quotaRitenuta, quotaProvvigione;
    if (i == rate) {
      // The last one (or the only one) takes what the others left: rounding ends here.
      importo = Arrotonda2(daDividere - importiDati);
      quotaRitenuta = Arrotonda2(ritenuta - ritenuteDate);
      quotaProvvigione = Arrotonda2(provvigione - provvigioniDate);
    } else {
      importo = Quota(daDividere, p);
      // The withholding takes the plain percentage, without the exact thirds: 200 at 33.33 gives
      // 66.66 twice, and the last instalment takes 66.68.
      quotaRitenuta = Arrotonda2(ritenuta * p / 100);
      quotaProvvigione = Quota(provvigione, p);
    }
    importiDati += importo;
    ritenuteDate += quotaRitenuta;
    provvigioniDate += quotaProvvigione;
    const QDate scadenza = CalcolaDataScadenza(giorni, fineMese, emissione);
    v["DATA"] = SpostaFineMese(scadenza, Testa.Value("FILIDESTDOC").toLongLong());
    v["DESC2"] = QStringLiteral("Rata %1 di %2").arg(i).arg(rate);
    v["IMPORTO"] = importo;
    v["RITENUTA"] = quotaRitenuta;
    v["PROVVIGIONE"] = quotaProvvigione;
    // The rollback also brings back the deadlines deleted in step 6.
    if (!ScriviScadenza(v)) return chiudi(false);
  }
  return chiudi(true);
}

}  // namespace orv
