/*
 * Builds three diagnostic texts on the page model: monthly VAT totals, invoices entered more than
 * once, and registrations that do not balance or hold fractions of a cent. Each check is a plain
 * function of a TDM and a StampaTesto and takes its dates from dm.Periodo. The named entry points
 * at the end go through one wrapper, which sets that period from the print context before calling
 * the check. The two searches first load their rows or keys into a list, whose size also sets the
 * length of the progress bar.
 */
#include "accounting/books/vat/ControlliIva.h"

#include <QSqlQuery>
#include <cmath>
#include <memory>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/books/vat/RegistriIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

using Util::NumeroToStr;
using Util::PadDestra;
using Util::PadSinistra;

namespace {

// The interaction in use may give no bar, so the pointer can be null; it is tested here and in
// avanza, and the checks never use it directly.
std::unique_ptr<Avanzamento> avanzamento(int massimo, const QString& testo) {
  auto barra = InterazioneAttiva().ApriAvanzamento({QStringLiteral("Elaborazione incongruenza"), massimo});
  if (barra) barra->ImpostaTesto(testo);
  return barra;
}

void avanza(const std::unique_ptr<Avanzamento>& barra) {
  if (barra) barra->Avanza();
}

QString data(const QVariant& v) { return formatoData(v.toDate()); }

// A period without valid limits becomes an invalid QDate here, not an error.
QDate inizio(TDM& dm) { return Periodo::CalcolaInizioMese(dm.Periodo).value_or(QDate()); }
QDate fine(TDM& dm) { return Periodo::CalcolaFineMese(dm.Periodo).value_or(QDate()); }

}  // namespace

// Uses only the year of dm.Periodo: the twelve months are computed whatever months the period
// covers, each with its own CalcolaTotaliTipoLibro call.
void ControlloCongruitaIVA(TDM& dm, StampaTesto& s) {
  s.NuovaStampa();
  s.StampaIntestazioni();
  QStringList titolo;
  for (const char* t : {"Mese", "IVA Vendite", "IVA Corr.", "IVA Acquisti", "IVA Ind.", "IVA Sosp.",
                        "IVA Sosp. Pag.", "IVA Split"})
    titolo << PadDestra(QString::fromUtf8(t), 14);
  s.Writeln(titolo.join(' '));
  const ValutaLibro v = ValutaDelLibro(dm.Periodo);
  const int anno = Periodo::Anno(dm.Periodo);
  // Adding 0.0 turns a negative zero into a plain zero before formatting. The leading blank plus
  // 14 characters matches the headings, which are 14 wide and joined by one blank.
  auto cifra = [&](double x) {
    return " " + PadSinistra(formatoNumero(InValutaLibro(dm, v.valuta, v, x, "V", 1) + 0.0, v.decimali, true), 14);
  };
  for (int mese = 1; mese <= 12; ++mese) {
    const QDate da(anno, mese, 1);
    const TotaliTipoLibro t = CalcolaTotaliTipoLibro(dm, da, QDate(anno, mese, da.daysInMonth()), v);
    s.Writeln(PadSinistra(QString::number(mese), 14) + cifra(t.IVAVendite) + cifra(t.IVACorrispettivi) +
              cifra(t.IVAAcquisti) + cifra(t.IVAIndetraibile) + cifra(t.IVASospesa) +
              cifra(t.IVASospesaPagata) + cifra(t.IVASplit));
  }
  s.ChiudiPaginaVuoto();
}

// Works in two steps: a grouped query finds the combinations of account, VAT number, tax code,
// document date and document number that occur more than once in the period, then a second query
// lists the registrations behind each combination. That second query has no date limits, so
// registrations outside the period with the same five values are listed too.
void ControlloRegistrazioniDoppie(TDM& dm, StampaTesto& s) {
  s.NuovaStampa();
  s.StampaIntestazioni();
  QSqlQuery gruppi = ApriContabile(
      dm.Conn(),
      "SELECT CONTOSOTTOCONTO, PARTITAIVA, CODICEFISCALE, DFATT, NFATT FROM REGISTRAZIONI "
      "WHERE DATA >= ? AND DATA <= ? AND FATTURA = 'S' "
      "GROUP BY CONTOSOTTOCONTO, PARTITAIVA, CODICEFISCALE, DFATT, NFATT HAVING COUNT(*) > 1",
      {inizio(dm), fine(dm)});
  QList<QVariantList> chiavi;
  while (gruppi.next())
    chiavi << QVariantList{gruppi.value(0), gruppi.value(1), gruppi.value(2), gruppi.value(3), gruppi.value(4)};
  const auto barra = avanzamento(static_cast<int>(chiavi.size()), QStringLiteral("Ricerca scritture IVA doppie"));
  qint64 ultima = 0;
  for (const QVariantList& k : chiavi) {
    // Parameters: a null never matches, so a group with a null value prints nothing.
    QSqlQuery righe = ApriContabile(dm.Conn(),
                                    "SELECT NREG, DATA FROM REGISTRAZIONI WHERE CONTOSOTTOCONTO = ? AND "
                                    "PARTITAIVA = ? AND CODICEFISCALE = ? AND DFATT = ? AND NFATT = ? "
                                    "ORDER BY DATA, NREG",
                                    k);
    while (righe.next()) {
      const qint64 nreg = righe.value(0).toLongLong();
      // A registration can have several matching rows; ordering by date and number puts them next
      // to each other, so comparing with the last printed number is enough to print it once.
      if (nreg == ultima) continue;
      s.Writeln("Incongruenza sulla registrazione " + QString::number(nreg) + " del " + data(righe.value(1)) +
                " del documento N. " + k[4].toString() + " del " + data(k[3]));
      ultima = nreg;
    }
    avanza(barra);
  }
  s.ChiudiPaginaVuoto();
}

// Makes two passes over the same rows: the first compares debit and credit totals per
// registration, the second tests the amounts of each row for fractions of a cent. A registration
// can appear in both.
void ControlloRegistrazioniNonChiuse(TDM& dm, StampaTesto& s) {
  s.NuovaStampa();
  s.StampaIntestazioni();
  struct Riga {
    qint64 nreg;
    QDate data;
    double dare, avere;
  };
  QList<Riga> righe;
  {
    QSqlQuery q = ApriContabile(dm.Conn(),
                                "SELECT NREG, DATA, DARE, AVERE FROM REGISTRAZIONI WHERE DATA >= ? AND "
                                "DATA <= ? ORDER BY DATA, NREG",
                                {inizio(dm), fine(dm)});
    while (q.next())
      righe.append({q.value(0).toLongLong(), q.value(1).toDate(), q.value(2).toDouble(), q.value(3).toDouble()});
  }
  {
    const auto barra = avanzamento(static_cast<int>(righe.size()), QStringLiteral("Ricerca scritture non chiuse 1"));
    // The loop has no increment of its own: j runs to the first row of another registration and i
    // jumps there. This needs the rows of a registration to be adjacent, which the ORDER BY gives
    // as long as they share one date.
    for (int i = 0; i < righe.size();) {
      const Riga& prima = righe[i];
      double dare = 0, avere = 0;
      int j = i;
      for (; j < righe.size() && righe[j].nreg == prima.nreg; ++j) {
        dare += righe[j].dare;
        avere += righe[j].avere;
        avanza(barra);
      }
      // Rounding to cents removes binary noise: 0.1 + 0.2 against 0.3 leaves about
      // 0.00000000000000006, which becomes 0 and is not reported.
      const double differenza = std::nearbyint((dare - avere) * 100) / 100;  // halves to even
      if (differenza != 0) {
        s.Writeln("Incongruenza sulla registrazione " + QString::number(prima.nreg) + " di euro " +
                  NumeroToStr(differenza, true) + " del " + formatoData(prima.data));
        s.Writeln("  Totale dare euro " + NumeroToStr(dare, true));
        s.Writeln("  Totale avere euro " + NumeroToStr(avere, true));
      }
      i = j;
    }
  }
  const auto barra = avanzamento(static_cast<int>(righe.size()), QStringLiteral("Ricerca scritture non chiuse 2"));
  for (const Riga& r : righe) {
    for (const auto& [importo, testo] : {std::pair{r.dare, "  Totale dare euro "}, std::pair{r.avere, "  Totale avere euro "}}) {
      // Whole thousandths make the test exact: 12.34 becomes 12340 and passes, 12.345 becomes
      // 12345 and is reported. Debit and credit are tested separately, so one row can be printed
      // twice.
      const qint64 millesimi = std::llround(importo * 1000);
      if (millesimi % 10 == 0) continue;
      s.Writeln("Incongruenza sulla registrazione " + QString::number(r.nreg) + " del " + formatoData(r.data));
      s.Writeln(QString::fromLatin1(testo) + NumeroToStr(static_cast<double>(millesimi) / 1000, true));
    }
    avanza(barra);
  }
  s.ChiudiPaginaVuoto();
}

namespace {

// The checks read dm.Periodo and not the context, so the period must be set before f runs; it
// stays set on the TDM afterwards.
template <typename F>
bool controllo(StampaTesto& s, const ContestoStampa& c, QString* errore, F&& f) {
  return StampaORifiuto(errore, [&] {
    c.dm->Periodo = c.periodo;
    f(*c.dm, s);
    return true;
  });
}

}  // namespace

bool StampaControlloCongruita(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  return controllo(s, c, errore, ControlloCongruitaIVA);
}
bool StampaRegistrazioniDoppie(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  return controllo(s, c, errore, ControlloRegistrazioniDoppie);
}
bool StampaRegistrazioniNonChiuse(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  return controllo(s, c, errore, ControlloRegistrazioniNonChiuse);
}

}  // namespace orv::contabilita
