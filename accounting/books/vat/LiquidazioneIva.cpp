/*
 * Computes the VAT settlement of a month or quarter, prints it on the page model and offers it as
 * a command that outputs JSON. CalcolaTotaliTipoLibro sums the invoice VAT by book type,
 * ChiusuraIVA combines those sums with an earlier credit into a result, interest and an amount to
 * pay, and StampaLiquidazione only lays out what it receives. PropostaCredito separately derives a
 * credit to suggest from the balance of the settlement account. Amounts pass through
 * InValutaLibro, so that sums are made in the currency of the book.
 */
#include "accounting/books/vat/LiquidazioneIva.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/InterazioneSi.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

using Util::Centra;
using Util::PadDestra;
using Util::PadSinistra;
using Util::Spazi;

namespace {

QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The step of the result: cents for EUR, thousands for LIT.
double passoRisultato(const ValutaLibro& v) { return v.euro() ? 1 : 1000; }

}  // namespace

// Reads the VAT lines of the invoices dated da..a and adds each to the total of its book, with the
// sign of its causal. FATT is joined on the year of `da` alone, so both dates must lie in the same
// year. Split and suspended VAT are further totals over the same lines: a line counted there stays
// in its book's total too, and ChiusuraIVA subtracts it afterwards.
TotaliTipoLibro CalcolaTotaliTipoLibro(TDM& dm, const QDate& da, const QDate& a,
                                       const ValutaLibro& libro) {
  TotaliTipoLibro t;
  // One transaction for every read: one consistent view, and one commit.
  TransazioneFb lettura(dm.Conn());
  QSqlQuery q = ApriContabile(
      dm.Conn(),
      "SELECT L.TIPO, R.CAUSALE, F.VALUTA, F.IVA, F.NONDED_PERC, F.ESIG, F.CODIVA "
      "FROM LIBRIIVA L JOIN REGISTRAZIONI R ON R.LIBROIVA = L.ID "
      "JOIN FATT F ON F.NREG = R.NREG AND F.ANNOREG = ? "
      "WHERE R.DATA >= ? AND R.DATA <= ? AND R.FATTURA = 'S' "
      "AND (R.TFATT <> 0 OR R.FORCE_TFATT = 'S')",
      {Periodo::EstraiAnno(da), da, a});
  // Sign and suspended flag are kept per causal, so dm is asked once for each causal and not for
  // each line.
  QHash<int, std::pair<int, bool>> causali;
  const CodiciIvaStampa codici = LeggiCodiciIva(dm);
  while (q.next()) {
    const int causale = q.value(1).toInt();
    auto c = causali.constFind(causale);
    if (c == causali.cend()) c = causali.insert(causale, {dm.GetSegno(causale), dm.GetIVASospesa(causale)});
    const double s = c->first;
    const QString tipo = testo(q.value(0));
    const QString valuta = testo(q.value(2));
    const double iva = q.value(3).toDouble();
    const double nonded = q.value(4).toDouble();
    const double v = InValutaLibro(dm, valuta, libro, iva, libro.modo);
    if (tipo == QLatin1String("A")) {
      t.IVAAcquisti += s * v;
      if (nonded != 0) {
        // The purchase total keeps the full VAT and the non-deductible part is set apart. With VAT
        // 22 and 40% not deductible, 22 * 60 / 100 = 13.20 is deductible and 8.80 goes to
        // IVAIndetraibile.
        const double detraibile = InValutaLibro(dm, valuta, libro, iva * (100 - nonded) / 100, libro.modo);
        t.IVAIndetraibile += s * (v - detraibile);  // both in the book's currency
      }
    } else if (tipo == QLatin1String("V")) {
      t.IVAVendite += s * v;
    } else if (tipo == QLatin1String("C")) {
      t.IVACorrispettivi += s * v;
    }
    // Either mark is enough: the one on the invoice line or the one on its VAT code.
    if (testo(q.value(5)).toUpper() == QLatin1String("S") ||
        codici.value(testo(q.value(6))).esig == QLatin1String("S"))
      t.IVASplit += s * v;
    if (c->second) t.IVASospesa += s * v;
  }
  // Called before the transaction is confirmed, so this read shares the view of the invoice lines.
  t.IVASospesaPagata = IVASospesaPagataPeriodo(dm, da, a, libro);
  lettura.conferma();
  return t;
}

// Sums the debits posted to the deferred VAT account by rows that belong to no VAT book and whose
// causal is marked suspended but not as a VAT one. A causal with a null IVA flag counts as 'N'.
double IVASospesaPagataPeriodo(TDM& dm, const QDate& da, const QDate& a, const ValutaLibro& libro) {
  const QString conto = dm.ReadStringIniFile("Conti", "IVA_Differita", QString()).trimmed();
  QSqlQuery q = ApriContabile(
      dm.Conn(),
      "SELECT R.VALUTA, R.DARE FROM REGISTRAZIONI R JOIN TUTTECAUSALI C ON C.CAUSALE = R.CAUSALE "
      "WHERE R.DATA >= ? AND R.DATA <= ? AND R.LIBROIVA = 0 AND COALESCE(C.IVA, 'N') = 'N' "
      "AND C.SOSPESA = 'S' AND R.CONTOSOTTOCONTO = ?",
      {da, a, conto});
  double totale = 0;
  // Rows in another currency are converted first: the sum is in the book's currency.
  while (q.next())
    totale += InValutaLibro(dm, testo(q.value(0)), libro, q.value(1).toDouble(), QStringLiteral("V"));
  return totale;
}

// A positive result is owed, zero or less is a credit and leaves interest and amount to pay unset.
// Sales 1000, takings 200, purchases 500 of which 50 non-deductible, credit 100, suspended 40,
// suspended paid 10 and split 30 give 1000 + 200 - 450 - 100 - 40 + 10 - 30 = 590.
Liquidazione ChiusuraIVA(TDM& dm, const PeriodoScelto& p, const QString& TipoInt, int Intervallo,
                         double Credito) {
  Liquidazione l;
  l.valuta = ValutaDelLibro(p);
  l.trimestrale = TipoInt == QLatin1String("T");
  l.Intervallo = Intervallo;
  std::tie(l.da, l.a) = PeriodoIntervallo(Periodo::Anno(p), TipoInt, Intervallo);
  l.totali = CalcolaTotaliTipoLibro(dm, l.da, l.a, l.valuta);
  l.Credito = Credito;
  const TotaliTipoLibro& t = l.totali;
  l.Risultato = t.IVAVendite + t.IVACorrispettivi - (t.IVAAcquisti - t.IVAIndetraibile) - Credito -
                t.IVASospesa + t.IVASospesaPagata - t.IVASplit;
  if (l.Risultato > 0) {
    // Only quarterly settlements bear the 1% interest: on 590 it is 5.90, for 595.90 to pay in
    // euro.
    l.Interessi = l.trimestrale ? l.Risultato * 0.01 : 0;
    const double passo = passoRisultato(l.valuta);
    // Result and interest are converted separately with the same step that StampaLiquidazione uses
    // for their lines, so the printed total agrees with the two amounts above it.
    l.DaVersare = InValutaLibro(dm, l.valuta.valuta, l.valuta, l.Risultato, "V", passo) +
                  InValutaLibro(dm, l.valuta.valuta, l.valuta, l.Interessi, "V", passo);
  }
  return l;
}

// Computes no settlement of its own: `l` must come complete from ChiusuraIVA. The sheet has two
// halves, debit on the left and credit on the right, and an amount that belongs only to the right
// is preceded by 66 blanks.
void StampaLiquidazione(TDM& dm, StampaTesto& s, const Liquidazione& l, const QString& libro) {
  const ValutaLibro& v = l.valuta;
  // The step defaults to 1; the closing lines pass the step of the result, which is coarser for
  // lire. Adding 0.0 removes a negative zero.
  auto cifra = [&](double x, double passo = 1) {
    return PadSinistra(formatoNumero(InValutaLibro(dm, v.valuta, v, x, "V", passo) + 0.0, v.decimali, true), 14);
  };
  const TotaliTipoLibro& t = l.totali;
  const int anno = l.a.year();
  IntestazioneLibroIVA(s, libro, l.a.month(), anno);
  const QString titolo = l.trimestrale
                             ? "Liquidazione dell'IVA del " + QString::number(l.Intervallo) + "° trimestre"
                             : "Liquidazione dell'IVA di " + Periodo::NomiMesi().value(l.a.month());
  s.Writeln(Centra(titolo, 131));
  s.Writeln();
  s.Writeln();
  s.Writeln(Centra("IVA A DEBITO", 65) + Centra("IVA A CREDITO", 65));
  s.Writeln();
  s.Writeln();
  s.Writeln(PadDestra("IVA Vendite", 50) + " " + cifra(t.IVAVendite) + " " + PadDestra("IVA Acquisti", 50) +
            " " + cifra(t.IVAAcquisti));
  s.Writeln(PadDestra("IVA scorporata da corrispettivi", 50) + " " + cifra(t.IVACorrispettivi) + " " +
            PadDestra("IVA Indetraibile", 50) + " " + cifra(t.IVAIndetraibile));
  s.Writeln();
  s.Writeln(Spazi(65) + " " + PadSinistra("per un TOTALE di     ", 50) + " " +
            cifra(t.IVAAcquisti - t.IVAIndetraibile));
  s.Writeln(QString(131, '-'));
  s.Writeln();
  s.Writeln(PadDestra("TOTALE IVA A DEBITO", 50) + " " + cifra(t.IVAVendite + t.IVACorrispettivi) + " " +
            PadDestra("TOTALE IVA A CREDITO", 50) + " " + cifra(t.IVAAcquisti - t.IVAIndetraibile));
  if (l.Credito != 0)
    s.Writeln(Spazi(66) + PadDestra("IMPOSTA A CREDITO relativa a periodi precedenti", 50) + " " +
              cifra(l.Credito));
  // The 66 blanks equal the left half they replace: 50 for the label, 1, 14 for the figure and 1.
  // The line is written even when both amounts are zero, so the layout keeps its height.
  QString differita = t.IVASospesaPagata == 0
                          ? Spazi(66)
                          : PadDestra("IVA a esigibilità differita pagata", 50) + " " +
                                cifra(t.IVASospesaPagata) + " ";
  if (t.IVASospesa != 0) differita += PadDestra("IVA a esigibilità differita", 50) + " " + cifra(t.IVASospesa);
  s.Writeln(differita);
  if (t.IVASplit != 0)
    s.Writeln(Spazi(66) + PadDestra("IVA con scissione pagamenti", 50) + " " + cifra(t.IVASplit));
  s.Writeln();
  const double passo = passoRisultato(v);
  if (l.Risultato > 0) {
    s.Writeln(PadDestra("RISULTATO", 50) + " " + cifra(l.Risultato, passo));
    s.Writeln(PadDestra("INTERESSI", 50) + " " + cifra(l.Interessi, passo));
    s.Writeln(Spazi(51) + QString(14, '='));
    s.Writeln(PadDestra("TOTALE IVA DA VERSARE", 50) + " " + cifra(l.DaVersare, passo));
  } else {
    // The result is printed with its own sign, so a credit appears as a negative figure.
    s.Writeln(PadDestra("TOTALE IVA A CREDITO", 50) + " " + cifra(l.Risultato, passo));
  }
  s.ChiudiPaginaVuoto();
}

// Only the first two characters count: "12 Dicembre" gives 12. If they do not form a number the
// result is empty. The range is not checked here but by PropostaCredito, through the month it
// derives.
std::optional<int> NumeroIntervallo(const QString& testo) {
  bool ok = false;
  const int n = testo.trimmed().left(2).toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// Gives the balance of the configured VAT account as a suggested credit, or nullopt with the
// reason in `motivo`, which may be null.
std::optional<double> PropostaCredito(TDM& dm, const PeriodoScelto& p, const QString& testoIntervallo,
                                      bool trimestrale, bool taciSenzaConto, QString* motivo) {
  auto rifiuta = [&](const QString& t) {
    if (motivo) *motivo = t;
    return std::nullopt;
  };
  if (testoIntervallo.trimmed().isEmpty()) return rifiuta(QStringLiteral("Scegliere l'intervallo prima."));
  const QString conto = dm.ReadStringIniFile("Conti", "Erario_IVA", QString()).trimmed();
  if (conto.isEmpty()) return rifiuta(QStringLiteral("Eseguire la configurazione conti prima."));
  const std::optional<int> n = NumeroIntervallo(testoIntervallo);
  if (!n) return rifiuta(QStringLiteral("Tipo intervallo non valido."));
  const int anno = Periodo::Anno(p);
  QDate da(anno, 1, 1), a;
  // The first interval looks at the whole previous year; later ones run from 1 January to the end
  // of the interval itself. Quarter 2 gives month 6 and so 30 June, while quarter 5 would give
  // month 15 and is refused.
  if (*n == 1) {
    da = QDate(anno - 1, 1, 1);
    a = QDate(anno - 1, 12, 31);
  } else {
    const int mese = trimestrale ? 3 * *n : *n;
    if (mese < 1 || mese > 12) return rifiuta(QStringLiteral("Tipo intervallo non valido."));
    a = QDate(anno, mese, QDate(anno, mese, 1).daysInMonth());
  }
  const TotaliConti totali = dm._Totalizza(1, da, a);
  const auto it = totali.constFind(conto);
  // With `taciSenzaConto` an account without totals gives an empty reason, the same text as on
  // success, so callers must test the returned optional and not `motivo`.
  if (it == totali.cend())
    return rifiuta(taciSenzaConto ? QString() : QStringLiteral("Eseguire la configurazione conti prima."));
  // A debit balance of the settlement account is a credit towards the tax office.
  const std::optional<double> v = dm.InValuta("EUR", "EUR", it->dare - it->avere, "V", 1);
  if (!v) return rifiuta(QStringLiteral("Tasso di conversione non trovato."));
  if (motivo) motivo->clear();
  return v;
}

// Arguments are checked before the folder is opened: 2 means bad arguments, 1 a refusal or error
// while working, 0 that the JSON was printed.
int EseguiLiquidazioneDaRiga(const QStringList& argomenti) {
  QStringList posizionali;
  QString credito, anno;
  for (int i = 0; i < argomenti.size(); ++i) {
    const QString& a = argomenti[i];
    // Options may stand anywhere among the positional arguments. The index moves past the option's
    // value, which would otherwise be taken as a positional one.
    if (a == QLatin1String("--credito") || a == QLatin1String("--anno")) {
      if (i + 1 >= argomenti.size()) return 2;
      (a == QLatin1String("--credito") ? credito : anno) = argomenti[++i];
    } else {
      posizionali << a;
    }
  }
  const auto uso = [] {
    std::fprintf(stderr, "Uso: LudrafinRK --liquidazione-iva <cartella> T|M <n> [--credito X] "
                         "[--anno AAAA]\n");
    return 2;
  };
  if (posizionali.size() != 3) return uso();
  const QString tipo = posizionali[1];
  bool ok = false;
  const int n = posizionali[2].toInt(&ok);
  if ((tipo != QLatin1String("T") && tipo != QLatin1String("M")) || !ok) return uso();
  double valoreCredito = 0;
  if (!credito.isEmpty()) {
    const std::optional<double> c = leggiNumero(credito);
    if (!c) return uso();
    valoreCredito = *c;
  }
  PeriodoScelto periodo;
  if (!Periodo::DaArgomenti(anno, QString(), &periodo)) return uso();
  InterazioneSi io;
  // Messages go to stderr so that stdout carries nothing but the JSON.
  io.eco = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
  // Installed before the TDM is created, so that messages raised while the archive opens already
  // go to `io`.
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(posizionali[0]).absolutePath());
    dm.AfterCreate();
    dm.Periodo = periodo;
    const Liquidazione l = ChiusuraIVA(dm, periodo, tipo, n, valoreCredito);
    // Rounds to the cent and clears a negative zero: -0.001 rounds to -0, and adding 0.0 makes it
    // 0.
    const auto c = [](double x) { return std::round(x * 100) / 100 + 0.0; };
    const TotaliTipoLibro& t = l.totali;
    const QJsonObject j{{"IVAVendite", c(t.IVAVendite)},
                        {"IVACorrispettivi", c(t.IVACorrispettivi)},
                        {"IVAAcquisti", c(t.IVAAcquisti)},
                        {"IVAIndetraibile", c(t.IVAIndetraibile)},
                        {"IVASospesa", c(t.IVASospesa)},
                        {"IVASospesaPagata", c(t.IVASospesaPagata)},
                        {"IVASplit", c(t.IVASplit)},
                        {"Credito", c(l.Credito)},
                        {"Risultato", c(l.Risultato)},
                        {"Interessi", c(l.Interessi)},
                        {"DaVersare", c(l.DaVersare)}};
    std::printf("%s\n", QJsonDocument(j).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
  } catch (const RifiutoStampa& e) {
    // A refusal already shown to the user is not printed a second time; the exit code is 1 either
    // way.
    if (!e.detto()) std::fprintf(stderr, "%s\n", e.testo().toUtf8().constData());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace orv::contabilita
