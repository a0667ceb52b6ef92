/*
 * Builds the periodic VAT communication (IVP18) for one quarter, as three monthly modules or one
 * quarterly module, and renders it as XML and as a PDF form. Prepara must come first: it loads the
 * settings into F, totals the VAT registers and fills the modules in M. Amounts are kept as text
 * in Importi; storing a changed text through scrivi or Imposta calls cambiato, which recalculates
 * the dependent fields and may carry the balance into the next module. XML, NomeFile and
 * StampaModulo then read that state without changing it. EseguiLipeDaRiga drives the whole
 * sequence from the command line, with JSON laid over the calculated figures.
 */
#include "accounting/books/tax/LiquidazioneTrimestrale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>

#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/tax/ModuloIvp18.h"
#include "accounting/books/tax/TestoXML.h"
#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/books/vat/RegistriIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/InterazioneSi.h"
#include "accounting/core/IntestazioneDitta.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/TransazioneFb.h"

#ifndef LUDRAFIN_ID_PROD_SOFTWARE
// Used when the build does not define its own value; XML writes it as IdentificativoProdSoftware
// on the front page.
#define LUDRAFIN_ID_PROD_SOFTWARE "12345678903"
#endif

namespace orv::contabilita {

namespace {

// Settings section shared by CaricaImpostazioni and SalvaImpostazioni; changing it would leave
// previously saved settings unread.
constexpr char kSezione[] = "LiquidazionePeriodicaTrimestrale";
// Limit on a debt brought from the previous period. A smaller debt is carried into the next
// module, and a larger one is refused when typed into DebitoPrecedente.
constexpr double kMassimoDebito = 25.82;

// A null column, such as one from an unmatched LEFT JOIN, becomes an empty string, so comparisons
// with "S" simply fail.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Rounds to cents and formats. Adding 0.0 turns a negative zero into plain zero: -0.001 rounds to
// -0.0, which could otherwise be shown with a minus sign and differ as text from an ordinary zero,
// and scrivi detects changes by comparing text.
QString importo(double v) {
  const double c = std::round(v * 100) / 100 + 0.0;
  return formatoNumero(c, 2, false);
}

// Text that cannot be read as a number counts as 0, so a missing or empty amount takes part in the
// sums as zero.
double numero(const QString& t) { return leggiNumeroRegionale(t.trimmed()).value_or(0); }

// Removes binary residue before the sign of a sum is tested. For example 0.1 + 0.2 - 0.3 leaves a
// tiny positive value that would otherwise pass for a debt.
double centesimi(double v) { return std::round(v * 100) / 100; }

// Keeps Imposta from adding unknown keys to Importi.
bool campoImporto(const QString& c) { return LiquidazioneTrimestrale::CampiImporto().contains(c); }

// The agency's fiscal-code and VAT-number forms.
bool codiceFiscale(const QString& t) {
  // Accepts 11 digits or the 16-character personal form. The letters LMNPQRSTUV are allowed in the
  // digit positions because they replace digits when two people would otherwise share a code. Only
  // the shape is tested, in upper case; the check character is not computed.
  static const QRegularExpression r(
      "^([0-9]{11}|[A-Z]{6}[0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z])$");
  return r.match(t).hasMatch();
}
bool partitaIva(const QString& t) {
  // Eleven digits with the first from 0 to 7; the check digit is not computed.
  static const QRegularExpression r("^[0-7][0-9]{10}$");
  return r.match(t).hasMatch();
}
bool codiceNumerico(const QString& t) {
  // Narrower than codiceFiscale: the declaring company's code must be the 11-digit form, so a
  // 16-character personal code is refused.
  static const QRegularExpression r("^[0-9]{11}$");
  return r.match(t).hasMatch();
}

// The role code: the first two characters as an integer, 0 when not a number.
int codiceCarica(const QString& voce) {
  // "01 Rappresentante legale..." gives 1, so the XML carries the code without its leading zero.
  // An empty entry gives 0.
  bool ok = false;
  const int n = voce.left(2).toInt(&ok);
  return ok ? n : 0;
}

QString flag(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// Sums the register rows dated from da to a, both included, in the currency of the book. FATT rows
// are matched on the year of da alone, so the interval must stay within one calendar year. The
// totals are raw: CalcolaQuadroVP combines them into the module's fields.
TotaliVP TotalizzaRegistriIVA(TDM& dm, const PeriodoScelto& p, const QDate& da, const QDate& a) {
  TotaliVP t;
  const ValutaLibro libro = ValutaDelLibro(p);
  TransazioneFb lettura(dm.Conn());
  QSqlQuery q = ApriContabile(
      dm.Conn(),
      "SELECT L.TIPO, R.CAUSALE, F.VALUTA, F.IVA, F.IMPONIBILE, F.NONDED_PERC, F.ESIG, I.ESIG, I.FCI, "
      "C.REVERSE, C.SEMPLIFICATA "
      "FROM LIBRIIVA L JOIN REGISTRAZIONI R ON R.LIBROIVA = L.ID "
      "LEFT JOIN TUTTECAUSALI C ON C.CAUSALE = R.CAUSALE "
      "JOIN FATT F ON F.NREG = R.NREG AND F.ANNOREG = ? "
      "LEFT JOIN IVA I ON I.CODICEIVA = F.CODIVA "
      "WHERE R.DATA >= ? AND R.DATA <= ? AND R.FATTURA = 'S' "
      "AND (R.TFATT <> 0 OR R.FORCE_TFATT = 'S') ORDER BY R.DATA, R.NREG",
      {Periodo::EstraiAnno(da), da, a});
  // Remembers the sign and the suspended-VAT flag of a causale, so dm is asked once for each
  // distinct causale instead of once per row.
  QHash<int, std::pair<int, bool>> causali;
  while (q.next()) {
    if (testo(q.value(8)).toUpper() == QLatin1String("S")) continue;  // excluded from the settlement
    const int causale = q.value(1).toInt();
    auto c = causali.constFind(causale);
    if (c == causali.cend()) c = causali.insert(causale, {dm.GetSegno(causale), dm.GetIVASospesa(causale)});
    // The sign multiplies each amount added below, so a causale with a negative sign lowers the
    // totals instead of raising them.
    const double s = c->first;
    const QString valuta = testo(q.value(2));
    const double iva = q.value(3).toDouble();
    const double nonded = q.value(5).toDouble();
    const double imposta = InValutaLibro(dm, valuta, libro, iva, libro.modo);
    const double imponibile = InValutaLibro(dm, valuta, libro, q.value(4).toDouble(), libro.modo);
    // Register type "A" holds the purchases; whatever other type is found counts as sales.
    if (testo(q.value(0)) != QLatin1String("A")) {
      t.OperazioniAttive += s * imponibile;
      t.IVAVendite += s * imposta;
    } else {
      // A row marked SEMPLIFICATA stays out of the purchase total, but its VAT still enters
      // IVAAcquisti below.
      if (testo(q.value(10)) != QLatin1String("S")) t.OperazioniPassive += s * imponibile;
      // A purchase marked REVERSE also lowers the sales total: with sign 1 and a taxable amount of
      // 500, OperazioniAttive drops by 500.
      if (testo(q.value(9)) == QLatin1String("S")) t.OperazioniAttive -= s * imponibile;
      t.IVAAcquisti += s * imposta;
      if (nonded != 0) {
        // The non-deductible part is obtained as what is left after the deductible share. With VAT
        // of 100 and NONDED_PERC 40 the deductible share is 100 * 60 / 100 = 60, before
        // conversion, and the remaining 40 goes to IVAIndetraibile.
        const double detraibile = InValutaLibro(dm, valuta, libro, iva * (100 - nonded) / 100, libro.modo);
        t.IVAIndetraibile += s * InValutaLibro(dm, valuta, libro, iva - detraibile, QStringLiteral("V"));
      }
    }
    // The mark on the invoice row or the one on its VAT code is enough. CalcolaQuadroVP later
    // takes this total away from the VAT due.
    if (testo(q.value(6)).toUpper() == QLatin1String("S") || testo(q.value(7)).toUpper() == QLatin1String("S"))
      t.IVASplit += s * imposta;
    if (c->second) t.IVASospesa += s * imposta;
  }
  lettura.conferma();
  return t;
}

// The order matters as well as the names. XML writes the first twelve entries in one run, then
// Metodo and Acconto, then the last two, so inserting or moving an entry changes the element
// sequence. The same names serve as keys of Importi, XML elements, PDF fields and JSON keys.
const QStringList& LiquidazioneTrimestrale::CampiImporto() {
  static const QStringList c{"TotaleOperazioniAttive", "TotaleOperazioniPassive", "IvaEsigibile",
                             "IvaDetratta", "IvaDovuta", "IvaCredito", "DebitoPrecedente",
                             "CreditoPeriodoPrecedente", "CreditoAnnoPrecedente", "VersamentiAutoUE",
                             "CreditiImposta", "InteressiDovuti", "Acconto", "ImportoDaVersare",
                             "ImportoACredito"};
  return c;
}

// The first two characters of an entry are the code that codiceCarica and the PDF page extract, so
// new entries must keep the two-digit prefix. The numbering skips 10.
const QStringList& LiquidazioneTrimestrale::CaricheDichiarante() {
  static const QStringList c{
      "01 Rappresentante legale, negoziale o di fatto, socio amministratore",
      "02 Rappresentante di minore, inabilitato o interdetto, ovvero curatore eredità giacente, "
      "amministratore dell'eredità",
      "03 Curatore fallimentare",
      "04 Commissario liquidatore",
      "05 Commissario giudiziale",
      "06 Rappresentante fiscale di soggetto non residente",
      "07 Erede",
      "08 Liquidatore (liquidazione volontaria)",
      "09 Soggetto tenuto a presentare dichiarazione in caso di operaioni straordinarie",
      "11 Soggetto esercente l'attività tutoria del minore o interdetto in relazione alla funzione "
      "istituzionale rivestita",
      "12 Liquidatore (liquidazione volontaria di ditta individuale - periodo ante messa in liquidazione)",
      "13 Amministratore di condominio",
      "14 Soggetto che sottoscrive la dichiarazione per conto di una pubblica amministrazione",
      "15 Commissario liquidatore di una pubblica amministrazione"};
  return c;
}

// Imposta accepts a method only when it equals one of these texts in full, while the XML and the
// PDF take just the first character.
const QStringList& LiquidazioneTrimestrale::MetodiAcconto() {
  static const QStringList m{
      "1 - storico", "2 - previsionale", "3 - analitico - effettivo",
      "4 - soggetti operanti nei settori delle telecomunicazioni, somministrazione di acqua, energia "
      "elettrica, raccolta e smaltimento rifiuti, eccetera."};
  return m;
}

// Prepara parses the quarter from these texts and takes the module's title from the fifth
// character on: "02) II trimestre" gives "II trimestre". The prefix must therefore stay four
// characters long.
const QStringList& LiquidazioneTrimestrale::Trimestri() {
  static const QStringList t{"01) I trimestre", "02) II trimestre", "03) III trimestre", "04) IV trimestre"};
  return t;
}

// Parses the stored text on each call, so amounts typed by the user and calculated ones are read
// alike; an absent field is 0.
double LiquidazioneTrimestrale::Valore(int m, const QString& campo) const {
  return numero(M[m].Importi.value(campo));
}

// Stores a calculated amount and starts the recalculation that depends on it. Equal text returns
// early, which keeps unchanged values from setting off further work. SolaLettura is not consulted
// here: locks bind input and carries, whereas calculated fields are locked and still have to be
// written.
void LiquidazioneTrimestrale::scrivi(int m, const QString& campo, double valore) {
  const QString t = importo(valore);
  if (M[m].Importi.value(campo) == t) return;
  M[m].Importi[campo] = t;
  cambiato(m, campo);
}

// Decides what to recalculate after a change. VAT due or deducted remakes the module's net VAT,
// which reaches the final balance through scrivi. The previous debt and the previous period's
// credit count only once CambioVP7VP8 is set, so balances carried during the first filling do not
// trigger a recalculation. Other fields, such as the operation totals, trigger nothing.
void LiquidazioneTrimestrale::cambiato(int m, const QString& campo) {
  static const QSet<QString> versamento{"IvaDovuta", "IvaCredito", "CreditoAnnoPrecedente",
                                        "VersamentiAutoUE", "CreditiImposta", "InteressiDovuti",
                                        "Acconto", "OperazioniStraordinarie"};
  if (campo == QLatin1String("IvaEsigibile") || campo == QLatin1String("IvaDetratta"))
    IvaCreditoDebito(m);
  else if (versamento.contains(campo) ||
           (M[m].CambioVP7VP8 &&
            (campo == QLatin1String("DebitoPrecedente") || campo == QLatin1String("CreditoPeriodoPrecedente"))))
    ImportaDaVersareCredito(m);
}

// At most one of the two results is non-zero: 100 due and 60 deducted give IvaDovuta 40 and
// IvaCredito 0, and equal amounts give zero for both. When the sign flips, the first scrivi may
// carry an interim balance, which the second one then corrects.
void LiquidazioneTrimestrale::IvaCreditoDebito(int m) {
  const double e = Valore(m, "IvaEsigibile"), d = Valore(m, "IvaDetratta");
  scrivi(m, "IvaDovuta", e > d ? e - d : 0);
  scrivi(m, "IvaCredito", e < d ? d - e : 0);
}

// Makes the module's final balance and passes it on. Because scrivi on the next module calls back
// into this method when CambioVP7VP8 is set, one change can run through the following modules; a
// negative Successivo ends the chain.
void LiquidazioneTrimestrale::ImportaDaVersareCredito(int m) {
  const auto v = [&](const char* c) { return Valore(m, QString::fromLatin1(c)); };
  // Debts are added and credits or payments subtracted. IvaDovuta 100, InteressiDovuti 1 and
  // CreditoPeriodoPrecedente 30 give 71, all to be paid.
  const double importoM = centesimi(v("IvaDovuta") - v("IvaCredito") + v("DebitoPrecedente") +
                                    v("InteressiDovuti") - v("CreditiImposta") - v("CreditoPeriodoPrecedente") -
                                    v("CreditoAnnoPrecedente") - v("VersamentiAutoUE") - v("Acconto"));
  double versare = importoM > 0 ? importoM : 0, credito = importoM < 0 ? -importoM : 0;
  // The condition tests whether Subfornitura has been answered, not what the answer is: a stored
  // false also keeps the amounts. With no answer, quarter code 5 shows neither a payment nor a
  // credit.
  if (!M[m].Subfornitura && M[m].Trimestre == 5) versare = credito = 0;
  scrivi(m, "ImportoDaVersare", versare);
  scrivi(m, "ImportoACredito", credito);
  // The carry starts from importoM, not from the two fields just written.
  const int s = M[m].Successivo;
  if (s < 0) return;
  // The carry owns the next module's previous balance: a credit clears a debt carried before
  // and the other way round, and a result that carries nothing leaves nothing behind. Locked
  // fields (a group's controlled company) are not carried into.
  const auto riporta = [&](const char* campo, double v) {
    if (!M[s].SolaLettura.contains(QString::fromLatin1(campo))) scrivi(s, QString::fromLatin1(campo), v);
  };
  // Writing zero when there is no credit is what clears an earlier carry. A balance of -50 puts 50
  // here and 0 in DebitoPrecedente.
  riporta("CreditoPeriodoPrecedente", importoM < 0 ? -importoM : 0);
  // A debt of 20 goes into the next module, while one of 71 leaves 0 there. The limit itself is
  // excluded, so 25.82 is not carried.
  riporta("DebitoPrecedente", importoM > 0 && importoM < kMassimoDebito ? importoM : 0);
}

// Places the opening balance: positive is a credit, negative a debt. In the year's first position
// 500 goes to CreditoAnnoPrecedente, otherwise to CreditoPeriodoPrecedente. A balance of -20
// becomes a DebitoPrecedente of 20, while -30 exceeds the limit and is not written. Posizione must
// already be set.
void LiquidazioneTrimestrale::ImpostaSaldoPrecedente(int m, double Importo) {
  if (Importo > 0)
    scrivi(m, Posizione == 0 ? "CreditoAnnoPrecedente" : "CreditoPeriodoPrecedente", Importo);
  else if (Importo < 0 && Importo >= -kMassimoDebito)
    scrivi(m, "DebitoPrecedente", -Importo);
}

// Fills one module from the registers for whole months of the chosen year. The scrivi calls bring
// the derived fields up to date as they go, and the interest comes last because it depends on the
// balances already in the module.
void LiquidazioneTrimestrale::CalcolaQuadroVP(TDM& dm, const PeriodoScelto& p, int MeseInizio, int MeseFine,
                                              int m) {
  const int anno = Periodo::Anno(p);
  const QDate da(anno, MeseInizio, 1);
  // Taking daysInMonth of the closing month gives its real last day, leap years included.
  const QDate a(anno, MeseFine, QDate(anno, MeseFine, 1).daysInMonth());
  const TotaliVP t = TotalizzaRegistriIVA(dm, p, da, a);
  scrivi(m, "TotaleOperazioniAttive", t.OperazioniAttive);
  scrivi(m, "TotaleOperazioniPassive", t.OperazioniPassive);
  scrivi(m, "IvaEsigibile", t.IVAVendite - t.IVASplit);
  scrivi(m, "IvaDetratta", t.IVAAcquisti - t.IVAIndetraibile + t.IVASospesa);
  // The interest base repeats the settlement from the raw totals and adds the previous balances,
  // so those have to be in the module before this runs. Payments on account and tax credits are
  // not part of it.
  const double base = t.IVAVendite - t.IVASplit - (t.IVAAcquisti - t.IVAIndetraibile + t.IVASospesa) -
                      Valore(m, "CreditoPeriodoPrecedente") - Valore(m, "CreditoAnnoPrecedente") +
                      Valore(m, "DebitoPrecedente");
  // True for quarters starting in January, April or July. A single month has equal ends and the
  // fourth quarter starts in month 10, so both get no interest. A base of 1000 in the first
  // quarter gives 10.
  const bool trimestrale = MeseInizio != MeseFine && MeseInizio < 9;
  scrivi(m, "InteressiDovuti", base > 0 && trimestrale ? base * 0.01 : 0);
}

// Resets the object and fills it for one quarter. The order is binding: settings and opening
// balance come before the calculation that reads them, and Apertura comes last because its locks
// depend on the loaded front page and on the module periods. Throws RifiutoStampa when the
// interval is not valid.
void LiquidazioneTrimestrale::Prepara(TDM& dm, const PeriodoScelto& p, const QString& testoIntervallo,
                                      int posizione, bool mensile, double credito) {
  const std::optional<int> q = NumeroIntervallo(testoIntervallo);
  const QString invalido = QStringLiteral("Tipo intervallo non valido.");
  if (!q) throw RifiutoStampa(invalido);
  Q = *q;
  Posizione = posizione;
  Mensile = mensile;
  // Monthly mode places its months by posizione, from 0 to 3, whereas quarterly mode relies on Q,
  // from 1 to 4.
  if (mensile ? (posizione < 0 || posizione > 3) : (Q < 1 || Q > 4)) throw RifiutoStampa(invalido);
  for (ModuloVP& modulo : M) {
    // Starting from a fresh module drops values and locks left by an earlier call. Each amount is
    // then present as a formatted zero, the form scrivi compares against.
    modulo = ModuloVP{};
    for (const QString& c : CampiImporto()) modulo.Importi.insert(c, importo(0));
    modulo.SolaLettura = {"IvaDovuta", "IvaCredito", "ImportoDaVersare", "ImportoACredito"};
  }
  const IntestazioneDitta ditta = IntestazioneDitta::Leggi(dm);
  F = FrontespizioIvp{};
  F.AnnoImposta = p.EAnno;
  F.CodiceFiscale = ditta.CodiceFiscale.trimmed();
  F.PartitaIVA = ditta.PartitaIVA.trimmed();
  CaricaImpostazioni(dm);
  // Has to precede CalcolaQuadroVP, whose interest base reads these balances.
  ImpostaSaldoPrecedente(0, credito);
  if (mensile) {
    // Links the months so that the balance of the first reaches the second and then the third.
    M[0].Successivo = 1;
    M[1].Successivo = 2;
    for (int i = 0; i < 3; ++i) {
      // Position 1 gives months 4, 5 and 6.
      M[i].Mese = 3 * posizione + i + 1;
      M[i].Periodo = Periodo::NomiMesi().value(M[i].Mese);
    }
    for (int i = 0; i < 3; ++i) CalcolaQuadroVP(dm, p, M[i].Mese, M[i].Mese, i);
    // Set only after the first pass. From here on, a change to a carried balance makes the module
    // recalculate.
    for (ModuloVP& modulo : M) modulo.CambioVP7VP8 = true;
    // A module whose own figures did not change never saw the balance carried into it: every
    // module's VP14 is made again, in order, now that the carries are known.
    for (int i = 0; i < 3; ++i) ImportaDaVersareCredito(i);
  } else {
    // The fourth quarter has code 5 in this communication; Q itself stays 4 and is still used for
    // the months and the file name.
    M[0].Trimestre = Q > 3 ? 5 : Q;
    M[0].Periodo = testoIntervallo.mid(4);
    M[1].Visibile = M[2].Visibile = false;
    // Quarter 2 covers months 4 to 6.
    CalcolaQuadroVP(dm, p, 3 * Q - 2, 3 * Q, 0);
    M[0].CambioVP7VP8 = true;
  }
  Apertura();
}

// Applies the opening locks and front-page defaults. Balances are zeroed through scrivi, so the
// amounts depending on them are recalculated too.
void LiquidazioneTrimestrale::Apertura() {
  // A 16-character code belongs to a natural person, for whom the controlling company's VAT number
  // is locked and the group settlement is disabled.
  const bool persona = F.CodiceFiscale.size() == 16;
  F.PIVAControllanteSolaLettura = persona;
  F.LiquidazioneGruppoAbilitata = !persona;
  F.DataImpegno = QDate::currentDate();
  // Clears the field before locking it, so no old amount stays behind a lock. Once the lock is in
  // place, the carry from the previous module skips the field as well.
  auto blocca = [this](int m, const char* campo) {
    scrivi(m, QString::fromLatin1(campo), 0);
    M[m].SolaLettura.insert(QString::fromLatin1(campo));
  };
  // With a controlling company set, the modules are handled in order: clearing one may still carry
  // a balance into the next, which is then cleared and locked in its turn.
  if (!F.PIVAControllante.trimmed().isEmpty())
    for (int m = 0; m < 3; ++m)
      for (const char* c : {"DebitoPrecedente", "CreditoPeriodoPrecedente", "CreditoAnnoPrecedente"}) blocca(m, c);
  // The first period of the year has no earlier period in that year; a credit from before goes in
  // CreditoAnnoPrecedente.
  if (M[0].Mese == 1 || M[0].Trimestre == 1) blocca(0, "CreditoPeriodoPrecedente");
  if (M[0].Trimestre == 5) blocca(0, "CreditiImposta");
  // Interest can be typed only for quarter codes 1 to 3. This locks the field without clearing it.
  for (ModuloVP& modulo : M)
    if (modulo.Trimestre < 1 || modulo.Trimestre > 3) modulo.SolaLettura.insert("InteressiDovuti");
}

// Three states: no answer, yes and no. Either answer clears and locks the fields concerned,
// because the test is on the presence of a value. Removing the answer unlocks fields but does not
// bring back the amounts that were cleared.
void LiquidazioneTrimestrale::ImpostaLiquidazioneGruppo(const std::optional<bool>& valore) {
  if (F.LiquidazioneGruppo == valore) return;
  F.LiquidazioneGruppo = valore;
  static const QStringList bloccati{"TotaleOperazioniAttive", "TotaleOperazioniPassive", "VersamentiAutoUE",
                                    "CreditiImposta"};
  for (int m = 0; m < 3; ++m) {
    ModuloVP& modulo = M[m];
    if (!valore) {
      for (const char* c : {"Subfornitura", "EventiEccezionali", "OperazioniStraordinarie"})
        modulo.SolaLettura.remove(QString::fromLatin1(c));
      for (const QString& c : bloccati) modulo.SolaLettura.remove(c);
      if (modulo.Trimestre >= 1 && modulo.Trimestre <= 3)
        modulo.SolaLettura.remove("InteressiDovuti");
      else
        modulo.SolaLettura.insert("InteressiDovuti");
      continue;
    }
    modulo.Subfornitura.reset();
    modulo.EventiEccezionali.clear();
    // An answer is dropped before cambiato runs, so the recalculation sees the new state.
    if (modulo.OperazioniStraordinarie) {
      modulo.OperazioniStraordinarie.reset();
      cambiato(m, "OperazioniStraordinarie");
    }
    for (const char* c : {"Subfornitura", "EventiEccezionali", "OperazioniStraordinarie"})
      modulo.SolaLettura.insert(QString::fromLatin1(c));
    // Amounts are zeroed through scrivi, which remakes the module's balance and its carry, and are
    // locked afterwards.
    for (const QString& c : bloccati + QStringList{"InteressiDovuti"}) {
      scrivi(m, c, 0);
      modulo.SolaLettura.insert(c);
    }
  }
}

// Entry point for typed values. A refusal returns false with a reason, when errore is given, and
// leaves the module as it was; an accepted amount sets off the same recalculation as a calculated
// one.
bool LiquidazioneTrimestrale::Imposta(int m, const QString& campo, const QString& t, QString* errore) {
  auto rifiuta = [&](const QString& motivo) {
    if (errore) *errore = motivo;
    return false;
  };
  if (m < 0 || m >= 3) return rifiuta(QStringLiteral("Modulo inesistente: %1").arg(m + 1));
  ModuloVP& modulo = M[m];
  if (modulo.SolaLettura.contains(campo)) return rifiuta("Campo in sola lettura: " + campo);
  // The codes 1 and 9 are accepted, and an empty text clears the field. It is stored outside
  // Importi and feeds no amount.
  if (campo == QLatin1String("EventiEccezionali")) {
    if (!t.isEmpty() && t != QLatin1String("1") && t != QLatin1String("9"))
      return rifiuta("Valore non valido per EventiEccezionali: " + t);
    modulo.EventiEccezionali = t;
    return true;
  }
  if (campo == QLatin1String("Metodo")) {
    if (!t.isEmpty() && !MetodiAcconto().contains(t)) return rifiuta("Valore non valido per Metodo: " + t);
    modulo.Metodo = t;
    return true;
  }
  if (!campoImporto(campo)) return rifiuta("Campo sconosciuto: " + campo);
  // Requires a decimal comma, at most two decimals and no thousands separator: "12,5" and "-3"
  // pass, while "1.234,50", "12.5" and an empty text do not.
  static const QRegularExpression maschera(R"(^\-?\d+(\,\d{1,2})?$)");
  if (!maschera.match(t).hasMatch()) return rifiuta("Valore non valido per " + campo + ": " + t);
  // The limit itself is accepted, so "25,82" passes and "25,83" is refused.
  if (campo == QLatin1String("DebitoPrecedente") && numero(t) > kMassimoDebito)
    return rifiuta("Valore non valido per " + campo + ": " + t);
  // The comparison is on text: "12,5" over "12,50" counts as a change and is stored as typed. The
  // recalculation then finds equal amounts and rewrites nothing.
  if (modulo.Importi.value(campo) == t) return true;
  modulo.Importi[campo] = t;
  cambiato(m, campo);
  return true;
}

// The counterpart of Imposta for the two three-state boxes, with the same locks and refusals.
bool LiquidazioneTrimestrale::ImpostaScelta(int m, const QString& campo, const std::optional<bool>& valore,
                                            QString* errore) {
  if (m < 0 || m >= 3 || (campo != QLatin1String("Subfornitura") && campo != QLatin1String("OperazioniStraordinarie"))) {
    if (errore) *errore = "Campo sconosciuto: " + campo;
    return false;
  }
  if (M[m].SolaLettura.contains(campo)) {
    if (errore) *errore = "Campo in sola lettura: " + campo;
    return false;
  }
  std::optional<bool>& posto = campo == QLatin1String("Subfornitura") ? M[m].Subfornitura : M[m].OperazioniStraordinarie;
  // No answer and an explicit false are different values here, so passing from one to the other is
  // a change.
  if (posto == valore) return true;
  posto = valore;
  cambiato(m, campo);  // the window attaches no change of Subfornitura
  return true;
}

// Loads the front-page fields that are remembered between runs. Missing keys give empty text,
// except that the declaration counts as signed and ImpegnoPresentazione starts at 1. UltimoMese,
// DataImpegno and LiquidazioneGruppo are not among the saved settings.
void LiquidazioneTrimestrale::CaricaImpostazioni(TDM& dm) {
  auto leggi = [&dm](const char* chiave, const char* predefinito = "") {
    return dm.ReadStringIniFile(kSezione, QString::fromLatin1(chiave), QString::fromLatin1(predefinito));
  };
  F.PIVAControllante = leggi("PIVAControllante");
  F.CFDichiarante = leggi("CFDichiarante");
  F.CodiceCaricaDichiarante = leggi("CodiceCaricaDichiarante");
  F.CodiceFiscaleSocieta = leggi("CodiceFiscaleSocieta");
  F.FirmaDichiarazione = leggi("FirmaDichiarazione", "1") == QLatin1String("1");
  F.Firma1 = leggi("Firma1");
  F.CFIntermediario = leggi("CFIntermediario");
  F.FirmaIntermediario = leggi("FirmaIntermediario", "0") == QLatin1String("1");
  F.Firma2 = leggi("Firma2");
  F.ImpegnoPresentazione1 = leggi("ImpegnoPresentazione", "1") == QLatin1String("1");
}

// Writes the same keys that CaricaImpostazioni reads; a key added to one has to be added to the
// other. The local scrivi hides the member of that name, so nothing here touches the modules.
void LiquidazioneTrimestrale::SalvaImpostazioni(TDM& dm) const {
  auto scrivi = [&dm](const char* chiave, const QString& v) { dm.WriteStringIniFile(kSezione, QString::fromLatin1(chiave), v); };
  scrivi("PIVAControllante", F.PIVAControllante);
  scrivi("CFDichiarante", F.CFDichiarante);
  scrivi("CodiceCaricaDichiarante", F.CodiceCaricaDichiarante);
  scrivi("CodiceFiscaleSocieta", F.CodiceFiscaleSocieta);
  scrivi("FirmaDichiarazione", flag(F.FirmaDichiarazione));
  scrivi("Firma1", F.Firma1);
  scrivi("CFIntermediario", F.CFIntermediario);
  scrivi("FirmaIntermediario", flag(F.FirmaIntermediario));
  scrivi("Firma2", F.Firma2);
  // Stored as 1 or 2, the codes used in the XML, and not as the 1 or 0 of the signature flags.
  scrivi("ImpegnoPresentazione", F.ImpegnoPresentazione1 ? QStringLiteral("1") : QStringLiteral("2"));
  dm.SaveIniFile();
}

// Builds the whole communication in memory and returns it after the schema check. An empty result
// means refusal, with the reason in errore when given. The element order follows the sequence of
// the calls, so moving a call moves an element.
QByteArray LiquidazioneTrimestrale::XML(QString* errore) const {
  auto rifiuta = [&](const QString& motivo) {
    if (errore) *errore = motivo;
    return QByteArray();
  };
  // The codes are checked first, naming the field, before the schema's words.
  const QString cfDichiarante = F.CFDichiarante.trimmed(), cfIntermediario = F.CFIntermediario.trimmed();
  const QString controllante = F.PIVAControllante.trimmed(), societa = F.CodiceFiscaleSocieta.trimmed();
  if (!codiceFiscale(F.CodiceFiscale))
    return rifiuta("Codice fiscale del contribuente non valido: " + F.CodiceFiscale);
  if (!partitaIva(F.PartitaIVA)) return rifiuta("Partita IVA del contribuente non valida: " + F.PartitaIVA);
  if (!controllante.isEmpty() && !partitaIva(controllante))
    return rifiuta("Partita IVA della controllante non valida: " + controllante);
  if (!cfDichiarante.isEmpty() && !codiceFiscale(cfDichiarante))
    return rifiuta("Codice fiscale del dichiarante non valido: " + cfDichiarante);
  if (!societa.isEmpty() && !codiceNumerico(societa))
    return rifiuta("Codice fiscale società dichiarante non valido: " + societa);
  if (!cfIntermediario.isEmpty() && !codiceFiscale(cfIntermediario))
    return rifiuta("Codice fiscale dell'intermediario non valido: " + cfIntermediario);
  QString ultimoMese = F.UltimoMese.trimmed();
  if (!ultimoMese.isEmpty()) {
    bool ok = false;
    const int n = ultimoMese.toInt(&ok);
    // Months 1 to 13 and the value 99 are accepted. "03" passes and is written as "3".
    if (!ok || ((n < 1 || n > 13) && n != 99)) return rifiuta("Ultimo mese non valido: " + ultimoMese);
    ultimoMese = QString::number(n);  // the schema's form, without leading zeros
  }
  TestoXML x;
  x.AggiungiRigaXML(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)", 0);
  x.AggiungiRigaXML(R"(<iv:Fornitura xmlns:iv="urn:www.agenziaentrate.gov.it:specificheTecniche:sco:ivp" )"
                    R"(xmlns:ds="http://www.w3.org/2000/09/xmldsig#">)",
                    0);
  x.AggiungiRigaXML("<iv:Intestazione>", 4);
  x.AggiungiElementoXML("iv:CodiceFornitura", "IVP18", 8);
  // Written only together with the declarant's fiscal code, in the heading and again on the front
  // page; without a declarant the role is left out.
  const QString carica = QString::number(codiceCarica(F.CodiceCaricaDichiarante));
  if (!cfDichiarante.isEmpty()) {
    x.AggiungiElementoXML("iv:CodiceFiscaleDichiarante", cfDichiarante, 8);
    x.AggiungiElementoXML("iv:CodiceCarica", carica, 8);
  }
  x.AggiungiRigaXML("</iv:Intestazione>", 4);
  x.AggiungiRigaXML(R"(<iv:Comunicazione identificativo="00001">)", 4);
  x.AggiungiRigaXML("<iv:Frontespizio>", 8);
  x.AggiungiElementoXML("iv:CodiceFiscale", F.CodiceFiscale, 12);
  x.AggiungiElementoXML("iv:AnnoImposta", F.AnnoImposta, 12);
  x.AggiungiElementoXML("iv:PartitaIVA", F.PartitaIVA, 12);
  if (!controllante.isEmpty()) x.AggiungiElementoXML("iv:PIVAControllante", controllante, 12);
  if (!ultimoMese.isEmpty()) x.AggiungiElementoXML("iv:UltimoMese", ultimoMese, 12);
  // An explicit false writes 0, while no answer leaves the element out. The three-state fields of
  // the modules behave the same way.
  if (F.LiquidazioneGruppo) x.AggiungiElementoXML("iv:LiquidazioneGruppo", flag(*F.LiquidazioneGruppo), 12);
  if (!cfDichiarante.isEmpty()) {
    x.AggiungiElementoXML("iv:CFDichiarante", cfDichiarante, 12);
    x.AggiungiElementoXML("iv:CodiceCaricaDichiarante", carica, 12);
  }
  if (!societa.isEmpty()) x.AggiungiElementoXML("iv:CodiceFiscaleSocieta", societa, 12);
  x.AggiungiElementoXML("iv:FirmaDichiarazione", flag(F.FirmaDichiarazione), 12);
  // The intermediary's code governs this whole block: without it the commitment, its date and the
  // signature are not written, whatever F holds.
  if (!cfIntermediario.isEmpty()) {
    x.AggiungiElementoXML("iv:CFIntermediario", cfIntermediario, 12);
    x.AggiungiElementoXML("iv:ImpegnoPresentazione", F.ImpegnoPresentazione1 ? "1" : "2", 12);
    x.AggiungiElementoXML("iv:DataImpegno", F.DataImpegno.toString("ddMMyyyy"), 12);
    x.AggiungiElementoXML("iv:FirmaIntermediario", flag(F.FirmaIntermediario), 12);
  }
  x.AggiungiElementoXML("iv:IdentificativoProdSoftware", QStringLiteral(LUDRAFIN_ID_PROD_SOFTWARE), 12);
  x.AggiungiRigaXML("</iv:Frontespizio>", 8);
  x.AggiungiRigaXML("<iv:DatiContabili>", 8);
  for (int m = 0; m < 3; ++m) {
    const ModuloVP& modulo = M[m];
    // The first module is written regardless; in quarterly mode Prepara hides the other two.
    if (m > 0 && !modulo.Visibile) continue;
    x.AggiungiRigaXML("<iv:Modulo>", 12);
    x.AggiungiElementoXML("iv:NumeroModulo", QString::number(m + 1), 16);
    if (Mensile)
      x.AggiungiElementoXML("iv:Mese", QString::number(3 * Posizione + m + 1), 16);
    else
      x.AggiungiElementoXML("iv:Trimestre", QString::number(Q == 4 ? 5 : Q), 16);
    if (modulo.Subfornitura) x.AggiungiElementoXML("iv:Subfornitura", flag(*modulo.Subfornitura), 16);
    if (!modulo.EventiEccezionali.isEmpty())
      x.AggiungiElementoXML("iv:EventiEccezionali", modulo.EventiEccezionali, 16);
    if (modulo.OperazioniStraordinarie)
      x.AggiungiElementoXML("iv:OperazioniStraordinarie", flag(*modulo.OperazioniStraordinarie), 16);
    // Zero amounts are omitted. The others are formatted again, so a typed "12,5" reaches the file
    // with two decimals.
    auto elemento = [&](const QString& c) {
      const double v = Valore(m, c);
      if (v != 0) x.AggiungiElementoXML("iv:" + c, importo(v), 16);
    };
    for (const QString& c : CampiImporto().mid(0, 12)) elemento(c);
    // Metodo goes immediately before Acconto and only when there is an advance, so a method chosen
    // without an amount is not sent.
    if (Valore(m, "Acconto") != 0) {
      if (!modulo.Metodo.isEmpty()) x.AggiungiElementoXML("iv:Metodo", modulo.Metodo.left(1), 16);
      elemento("Acconto");
    }
    elemento("ImportoDaVersare");
    elemento("ImportoACredito");
    x.AggiungiRigaXML("</iv:Modulo>", 12);
  }
  x.AggiungiRigaXML("</iv:DatiContabili>", 8);
  x.AggiungiRigaXML("</iv:Comunicazione>", 4);
  x.AggiungiRigaXML("</iv:Fornitura>", 0);
  const QByteArray dati = x.Dati();
  // An empty string means that the document satisfies the schema; otherwise it is the text of the
  // refusal.
  const QString schema = ControllaSchema(SchemaComunicazione::IVP18, dati);
  if (!schema.isEmpty()) return rifiuta(schema);
  return dati;
}

QString LiquidazioneTrimestrale::NomeFile(const QString& cartella) const {
  // Year 2024 and quarter 2 give 10 * 2024 + 2 = 20242. Monthly and quarterly communications for
  // the same quarter therefore share one name.
  const int n = static_cast<int>(std::lround(10 * Util::StrToNumero(F.AnnoImposta))) + Q;
  return QDir(cartella).filePath("IT" + F.CodiceFiscale + "_LI_" + QString::number(n) + ".xml");
}

QString LiquidazioneTrimestrale::NomeFilePdf(const QString& cartella) const {
  // Works on the bare file name, so a folder whose path contains "_LI_" or ".xml" is not altered
  // by the replacements.
  QString xml = QFileInfo(NomeFile(cartella)).fileName();
  xml.replace(QLatin1String("_LI_"), QLatin1String("_IVP18_"));
  xml.replace(QLatin1String(".xml"), QLatin1String(".pdf"));
  return QDir(cartella).filePath(xml);
}

// Fills one form page for the front and one per module, saves them in lavoro and merges them into
// the final PDF in cartella. Returns its path, or an empty string when saving or merging fails or
// when no template could be loaded.
QString LiquidazioneTrimestrale::StampaModulo(const QString& cartella, const QString& lavoro, QString* errore) const {
  QDir().mkpath(lavoro);
  const QDir dir(lavoro);
  QStringList pagine;
  // The working pages go in every case, also when a later step fails.
  struct Pulizia {
    // Points at the list itself, so pages added later are removed too. The guard is declared after
    // pagine and is therefore destroyed before it, while the list still exists.
    QStringList* file;
    ~Pulizia() {
      for (const QString& f : *file) QFile::remove(f);
    }
  } pulizia{&pagine};
  auto salva = [&](PaginaModulo& p, const QString& nome) {
    if (!p.Caricata()) return true;  // a template that did not load: that page is left out
    const QString file = dir.filePath(nome);
    if (!p.Salva(file, errore)) return false;
    // Recorded only after a successful save; this order is both the page order of the merged file
    // and the list of files to delete.
    pagine << file;
    return true;
  };
  const QString x = QStringLiteral("X");
  {
    PaginaModulo f;
    f.Carica(ModelloIvp18(QStringLiteral("IVP18_Frontespizio")));
    f.CompilaCampoPDF("CodiceFiscale", F.CodiceFiscale, ModoCampo::Caselle);
    f.CompilaCampoPDF("AnnoImposta", F.AnnoImposta, ModoCampo::Caselle);
    f.CompilaCampoPDF("PartitaIVA", F.PartitaIVA, ModoCampo::Caselle);
    if (!F.PIVAControllante.trimmed().isEmpty())
      f.CompilaCampoPDF("PIVAControllante", F.PIVAControllante.trimmed(), ModoCampo::Caselle);
    if (!F.UltimoMese.trimmed().isEmpty())
      f.CompilaCampoPDF("UltimoMese", Util::ZeriSinistra(F.UltimoMese.trimmed(), 2), ModoCampo::Caselle);
    // A box can only be marked or left blank, so an explicit false looks like no answer here,
    // unlike in the XML.
    if (F.LiquidazioneGruppo.value_or(false)) f.CompilaCampoPDF("LiquidazioneGruppo", x, ModoCampo::Intero);
    if (!F.CFDichiarante.trimmed().isEmpty()) {
      f.CompilaCampoPDF("CFDichiarante", F.CFDichiarante.trimmed(), ModoCampo::Caselle);
      f.CompilaCampoPDF("CodiceCaricaDichiarante", F.CodiceCaricaDichiarante.left(2), ModoCampo::Intero);
    }
    if (!F.CodiceFiscaleSocieta.trimmed().isEmpty())
      f.CompilaCampoPDF("CodiceFiscaleSocieta", F.CodiceFiscaleSocieta.trimmed(), ModoCampo::Caselle);
    if (F.FirmaDichiarazione) f.CompilaCampoPDF("FirmaDichiarazione", x, ModoCampo::Intero);
    if (!F.CFIntermediario.trimmed().isEmpty()) {
      f.CompilaCampoPDF("CFIntermediario", F.CFIntermediario.trimmed(), ModoCampo::Caselle);
      f.CompilaCampoPDF("ImpegnoPresentazione", F.ImpegnoPresentazione1 ? "1" : "2", ModoCampo::Intero);
      f.CompilaCampoPDF("DataImpegno", formatoData(F.DataImpegno), ModoCampo::Data);
      if (F.FirmaIntermediario) f.CompilaCampoPDF("FirmaIntermediario", x, ModoCampo::Intero);
    }
    // Fields with the same full name in one PDF form share a value, and the module pages come from
    // a single template. A different number for each page keeps their fields apart after merging.
    f.RinominaCampiPDF(QStringLiteral("0"));
    if (!salva(f, QStringLiteral("output_frontespizio.pdf"))) return {};
  }
  for (int m = 0; m < Moduli(); ++m) {
    const ModuloVP& modulo = M[m];
    PaginaModulo p;
    p.Carica(ModelloIvp18(QStringLiteral("IVP18_DatiContabili")));
    p.CompilaCampoPDF("CodiceFiscaleDichiarante", F.CodiceFiscale, ModoCampo::Caselle);
    p.CompilaCampoPDF("Modulo", Util::ZeriSinistra(QString::number(m + 1), 2), ModoCampo::Caselle);
    if (Mensile)
      p.CompilaCampoPDF("Mese", QString::number(modulo.Mese), ModoCampo::Caselle);
    else
      p.CompilaCampoPDF("Trimestre", QString::number(modulo.Trimestre), ModoCampo::Intero);
    if (modulo.Subfornitura.value_or(false)) p.CompilaCampoPDF("SubFornitura", x, ModoCampo::Intero);
    if (!modulo.EventiEccezionali.isEmpty()) p.CompilaCampoPDF("EventiEccezionali", modulo.EventiEccezionali, ModoCampo::Intero);
    if (modulo.OperazioniStraordinarie.value_or(false)) p.CompilaCampoPDF("OperazioniStraordinarie", x, ModoCampo::Intero);
    for (const QString& c : CampiImporto()) {
      const double v = Valore(m, c);
      // Zero amounts leave their boxes blank, as they leave their elements out of the XML.
      if (v == 0) continue;
      p.CompilaCampoPDF(c, importo(v), ModoCampo::Importo);
    }
    if (Valore(m, "Acconto") != 0 && !modulo.Metodo.isEmpty()) p.CompilaCampoPDF("Metodo", modulo.Metodo.left(1), ModoCampo::Intero);
    p.RinominaCampiPDF(QString::number(m + 1));
    if (!salva(p, QStringLiteral("output_daticontabili%1.pdf").arg(m + 1))) return {};
  }
  if (pagine.isEmpty()) return {};
  const QString finale = NomeFilePdf(cartella);
  QDir().mkpath(cartella);
  if (!UnisciPdf(pagine, finale, errore)) return {};
  return finale;
}

QString CartellaDatiUtente() {
  // EseguiLipeDaRiga passes this folder to StampaModulo for the working pages, which are deleted
  // after merging.
  return QDir(Util::GetCartellaSpeciale(26)).filePath(QStringLiteral("Ludrafin RK"));
}

// ---- LudrafinRK --lipe ----

namespace {

// Messages for the user go to standard error as UTF-8.
void dire(const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); }

// Reports a refusal as JSON with code 1, distinct from the 2 returned for wrong arguments or
// unreadable input.
int rifiutato(const QString& motivo) { return StampaJson({{"errore", motivo}}, 1); }

std::optional<bool> treStati(const QJsonValue& v, bool* ok) {
  *ok = v.isNull() || v.isBool();
  // JSON null is a valid "no answer" and gives an empty optional with ok true. Numbers and strings
  // also give an empty optional, but with ok false, so callers must look at ok.
  return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

QString testoJson(const QJsonValue& v) {
  // Numbers take the two-decimal text form of amounts, so codes and flags should not be given as
  // JSON numbers: a code such as EventiEccezionali has to be a string, and a signature flag true,
  // false or "1". Null becomes an empty string.
  if (v.isDouble()) return formatoNumero(v.toDouble(), 2, false);
  if (v.isBool()) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  return v.toString();
}

// The first page's keys of the JSON over the window's fields; false with the reason.
bool applicaFrontespizio(LiquidazioneTrimestrale& l, const QJsonObject& j, QString* motivo) {
  // Keys missing from the JSON leave the loaded settings in place. Fields are assigned as they are
  // read, so after a refusal some may already have changed; the caller then stops without saving.
  FrontespizioIvp& f = l.F;
  const QList<std::pair<const char*, QString*>> testi{
      {"PIVAControllante", &f.PIVAControllante}, {"CFDichiarante", &f.CFDichiarante},
      {"CodiceCaricaDichiarante", &f.CodiceCaricaDichiarante}, {"CodiceFiscaleSocieta", &f.CodiceFiscaleSocieta},
      {"Firma1", &f.Firma1}, {"CFIntermediario", &f.CFIntermediario}, {"Firma2", &f.Firma2},
      {"UltimoMese", &f.UltimoMese}};
  for (const auto& [chiave, posto] : testi)
    if (j.contains(chiave)) *posto = testoJson(j[chiave]);
  // For a natural person the field may be sent empty but not filled.
  if (j.contains("PIVAControllante") && f.PIVAControllanteSolaLettura && !f.PIVAControllante.isEmpty()) {
    *motivo = QStringLiteral("Campo in sola lettura: PIVAControllante");
    return false;
  }
  if (j.contains("FirmaDichiarazione")) f.FirmaDichiarazione = testoJson(j["FirmaDichiarazione"]) == "1";
  if (j.contains("FirmaIntermediario")) f.FirmaIntermediario = testoJson(j["FirmaIntermediario"]) == "1";
  if (j.contains("ImpegnoPresentazione")) f.ImpegnoPresentazione1 = testoJson(j["ImpegnoPresentazione"]) == "1";
  if (j.contains("DataImpegno")) {
    const QString t = j["DataImpegno"].toString();
    const QDate d = QDate::fromString(t, Qt::ISODate);
    // The ISO form is tried first, then the forms leggiData knows.
    const std::optional<QDate> dd = d.isValid() ? std::optional<QDate>(d) : leggiData(t);
    if (!dd) {
      *motivo = "Data non valida: " + t;
      return false;
    }
    f.DataImpegno = *dd;
  }
  if (j.contains("LiquidazioneGruppo")) {
    bool ok = false;
    const std::optional<bool> g = treStati(j["LiquidazioneGruppo"], &ok);
    if (!ok || !f.LiquidazioneGruppoAbilitata) {
      *motivo = ok ? QStringLiteral("Campo disabilitato: LiquidazioneGruppo")
                   : QStringLiteral("Valore non valido per LiquidazioneGruppo");
      return false;
    }
    // Happens before the modules' own JSON is applied, so a value sent there for a field locked by
    // the group settlement is refused.
    l.ImpostaLiquidazioneGruppo(g);
  }
  return true;
}

bool applicaModulo(LiquidazioneTrimestrale& l, int m, const QJsonObject& j, QString* motivo) {
  // QJsonObject yields its keys in sorted order, not in the order they were written. The first
  // refusal stops the loop, with the earlier keys already applied.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const QString campo = it.key();
    if (campo == QLatin1String("Subfornitura") || campo == QLatin1String("OperazioniStraordinarie")) {
      bool ok = false;
      const std::optional<bool> v = treStati(it.value(), &ok);
      if (!ok) {
        *motivo = "Valore non valido per " + campo;
        return false;
      }
      if (!l.ImpostaScelta(m, campo, v, motivo)) return false;
    } else if (!l.Imposta(m, campo, testoJson(it.value()), motivo)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Runs the command from arguments to JSON answer. It returns 2 for wrong usage or unreadable input
// and 1 for a refusal or an exception. Nothing is written to the communication file until the XML
// has passed its checks.
int EseguiLipeDaRiga(const QStringList& argomenti) {
  QStringList posizionali;
  QString anno;
  const auto uso = [] {
    dire("Uso: LudrafinRK --lipe <cartella> T|M <n> [--anno AAAA] [<JSON>]");
    return 2;
  };
  if (!SeparaAnno(argomenti, &posizionali, &anno)) return uso();
  if (posizionali.size() < 3 || posizionali.size() > 4) return uso();
  const QString tipo = posizionali[1];
  bool ok = false;
  const int n = posizionali[2].toInt(&ok);
  // The number is a quarter in both modes: "M 2" means the months April to June.
  if ((tipo != QLatin1String("T") && tipo != QLatin1String("M")) || !ok || n < 1 || n > 4) return uso();
  QJsonObject j;
  if (posizionali.size() == 4) {
    QByteArray testoJ = posizionali[3].toUtf8();
    // An argument beginning with a brace is the JSON itself; otherwise it is the path of a file
    // holding it.
    if (!posizionali[3].trimmed().startsWith('{')) {
      QFile file(posizionali[3]);
      if (!file.open(QIODevice::ReadOnly)) {
        dire("Impossibile leggere " + posizionali[3]);
        return 2;
      }
      testoJ = file.readAll();
    }
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(testoJ, &e);
    // Also true for well-formed JSON whose top level is an array, since an object is required.
    if (!d.isObject()) {
      dire("JSON non valido: " + e.errorString());
      return 2;
    }
    j = d.object();
  }
  PeriodoScelto periodo;
  if (!Periodo::DaArgomenti(anno, QString(), &periodo)) return uso();
  InterazioneSi io;
  io.eco = dire;
  // Must stay alive for the rest of the function so that questions are answered without a screen;
  // it is declared outside the try so that it outlives dm.
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(posizionali[0]).absolutePath());
    dm.AfterCreate();
    dm.Periodo = periodo;
    // The three VAT accounts must be configured before the registers are totalled.
    for (const char* conto : {"Erario_IVA", "Iva_Vendite", "Iva_Acquisti"})
      if (dm.ReadStringIniFile("Conti", conto, QString()).trimmed().isEmpty())
        return rifiutato(QStringLiteral("Eseguire la configurazione conti prima."));
    double credito = 0;
    if (j.contains("credito")) {
      const QJsonValue c = j["credito"];
      // Accepts a JSON number or a text. A negative value is a debt, as ImpostaSaldoPrecedente
      // reads it.
      const std::optional<double> v = c.isDouble() ? std::optional<double>(c.toDouble()) : leggiNumero(c.toString());
      if (!v) {
        dire("Valore non valido per credito");
        return 2;
      }
      credito = *v;
    }
    LiquidazioneTrimestrale l;
    // For n = 2 this passes the text of the second quarter and position 1.
    l.Prepara(dm, periodo, LiquidazioneTrimestrale::Trimestri()[n - 1], n - 1, tipo == QLatin1String("M"), credito);
    QString motivo;
    if (!applicaFrontespizio(l, j, &motivo)) return rifiutato(motivo);
    const QJsonArray moduli = j["moduli"].toArray();
    if (moduli.size() > l.Moduli()) return rifiutato(QStringLiteral("Moduli oltre il numero della comunicazione."));
    // Going through the modules in ascending order lets the balance carried from one arrive before
    // the next one's own JSON is applied, so an explicit previous balance there replaces the
    // carry.
    for (int m = 0; m < moduli.size(); ++m)
      if (!applicaModulo(l, m, moduli[m].toObject(), &motivo)) return rifiutato(motivo);
    const QByteArray xml = l.XML(&motivo);
    if (xml.isEmpty()) return rifiutato(motivo);
    const QString file = l.NomeFile(Util::GetCartellaSpeciale(5));
    if (!ScriviComunicazione(file, xml, &motivo)) return rifiutato(motivo);
    // Settings are remembered only after the communication has been written; a refused run leaves
    // the saved ones unchanged.
    l.SalvaImpostazioni(dm);
    QJsonValue pdf = QJsonValue::Null;
    if (j["stampa"].toBool()) {
      const QString stampato =
          l.StampaModulo(Util::GetCartellaSpeciale(5), CartellaDatiUtente(), &motivo);
      // A failed print is reported but does not change the outcome, and "pdf" stays null in the
      // answer.
      if (stampato.isEmpty()) dire(motivo);  // the communication itself is written
      else pdf = stampato;
    }
    QJsonArray uscita;
    for (int m = 0; m < l.Moduli(); ++m) {
      QJsonObject o{{"NumeroModulo", m + 1}, {"Mese", l.M[m].Mese}, {"Trimestre", l.M[m].Trimestre}};
      // Reports the stored texts, so the caller sees the recalculated amounts, zeros included.
      for (const QString& c : LiquidazioneTrimestrale::CampiImporto()) o.insert(c, l.M[m].Importi.value(c));
      uscita.append(o);
    }
    return StampaJson({{"xml", file}, {"pdf", pdf}, {"moduli", uscita}}, 0);
  } catch (const RifiutoStampa& e) {
    return rifiutato(e.testo());
  } catch (const std::exception& e) {
    return rifiutato(QString::fromUtf8(e.what()));
  }
}

}  // namespace orv::contabilita
