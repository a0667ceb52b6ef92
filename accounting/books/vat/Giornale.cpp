/*
 * Builds the text of the journal book for a period and, for a final print, collects the numbers to
 * stamp on its rows. StampaGiornale selects and checks the rows, adds the totals carried forward
 * by TotaliGiornale, then prints opening rows before the others while one counter numbers them.
 * Nothing is written to the database here: row numbers and next page go back in
 * EsitoGiornale.bollatura, and the caller has to write them. Preview and final print differ in the
 * rows selected, in how the carried totals are found and in how incomplete rows are treated.
 */
#include "accounting/books/vat/Giornale.h"

#include <QSqlQuery>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/vat/RegistriIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

using Util::PadDestra;
using Util::PadSinistra;
using Util::Spazi;

namespace {

const QString kRiga = QString(131, '-');

QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Amount to the cent, halves to the even cent.
double alCentesimo(double v) { return static_cast<double>(Util::InCentesimi(v)) / 100; }

// The comparison replaces a negative zero with a plain one, so no stray minus sign reaches the
// formatter.
QString importo(double v, int decimali) { return formatoNumero(v == 0 ? 0.0 : v, decimali, true); }

void intestazioneGiornale(StampaTesto& s, int anno) {
  s.StampaIntestazioni();
  if (s.StampaP9)
    s.Writeln(Spazi(111) + "   Pagina " + PadSinistra(QString::number(s.NumeroPagina), 5) + '/' +
              QString::number(anno));
  else
    s.Writeln(Util::SovrapponiADestra(Spazi(131), "Pagina " + PadSinistra(QString::number(s.NumeroPagina), 4)));
  s.Writeln(kRiga);
  // The two bars take one character each from the first and last columns, 9 and 13 wide here
  // against 10 and 14 in the rows, so heading, rows and rule are all 131 wide.
  s.Writeln("|" + PadDestra("Data", 9) + " " + PadDestra("Codici", 20) + " " +
            PadDestra("Titolo dei conti", 34) + " " + PadDestra("Descrizioni", 34) + " " +
            PadDestra("Dare", 14) + " " + PadDestra("Avere", 13) + "|");
  s.Writeln(kRiga);
}

// One journal row held in memory. `codice` identifies the single row that receives a book number,
// while `nreg` is shared by the rows of one registration.
struct RigaGiornale {
  qint64 codice = 0;
  qint64 nreg = 0;
  int nriga = 0;
  QDate data, dfatt;
  QString csp, titolo, descrizione, nfatt;
  double dare = 0, avere = 0;
  bool apertura = false;
  bool senzaConto = false, senzaCausale = false;
  int causale = 0;
};

}  // namespace

// The month comes first: day 5, month 3, year 2024 gives "3/5/2024".
QString ComponiDataQuery(int giorno, int mese, int anno) {
  return QString::number(mese) + '/' + QString::number(giorno) + '/' + QString::number(anno);
}

// The description must equal one of the known texts after trimming and lowering the case; a longer
// text that merely contains one is returned unchanged. "Fattura di vendita" with number 12 becomes
// "Fatt.Vend. N.12 del " and the date, and an invalid date leaves nothing after "del".
QString DescrizioneGiornale(const QString& descrizione, const QString& nfatt, const QDate& dfatt) {
  if (nfatt.trimmed().isEmpty()) return descrizione;
  const QString d = descrizione.trimmed().toLower();
  QString etichetta;
  if (d == QLatin1String("fattura di vendita"))
    etichetta = QStringLiteral("Fatt.Vend. N.");
  else if (d == QLatin1String("corrispettivi"))
    etichetta = QStringLiteral("Corr. N.");
  else if (d == QLatin1String("fattura di acquisto"))
    etichetta = QStringLiteral("Fatt.Acq. N.");
  else if (d == QLatin1String("nota di credito") || d == QLatin1String("nota di credito fornitore"))
    etichetta = QStringLiteral("Nota cred. N.");
  else if (d == QLatin1String("nota di addebito") || d == QLatin1String("nota di credito cliente"))
    etichetta = QStringLiteral("Nota cred. cliente N.");
  else
    return descrizione;
  return etichetta + nfatt + " del " + (dfatt.isValid() ? formatoData(dfatt) : QString());
}

// Adds to the caller's totals without resetting them, so they must start at zero. A preview sums
// by date: for a period starting in April, the rows from 1 January up to but not including 1
// April. A final print sums the rows of the year that already have a book number, whatever their
// month, because the unnumbered ones are printed as rows by StampaGiornale and would otherwise
// count twice.
void TotaliGiornale(TDM& dm, double& TotaleDare, double& TotaleAvere, bool Anteprima) {
  if (Periodo::MeseInizio(dm.Periodo) <= 1) return;
  const int anno = Periodo::Anno(dm.Periodo);
  QSqlQuery q =
      Anteprima
          ? ApriContabile(dm.Conn(), "SELECT DARE, AVERE FROM REGISTRAZIONI WHERE DATA >= ? AND DATA < ?",
                          {QDate(anno, 1, 1), QDate(anno, Periodo::MeseInizio(dm.Periodo), 1)})
          : ApriContabile(dm.Conn(),
                          "SELECT DARE, AVERE FROM REGISTRAZIONI WHERE DATA >= ? AND DATA <= ? "
                          "AND NREGBOL IS NOT NULL AND NREGBOL <> 0",
                          {QDate(anno, 1, 1), QDate(anno, 12, 31)});
  std::unique_ptr<Avanzamento> barra = InterazioneAttiva().ApriAvanzamento({QStringLiteral("Calcolo riporti"), 0});
  if (barra) barra->ImpostaTesto(QStringLiteral("Elaborazione ..."));
  while (q.next()) {
    // Each row is rounded to the cent before being added, as in the row loop of StampaGiornale, so
    // carried and printed amounts add up alike.
    TotaleDare += alCentesimo(q.value(0).toDouble());
    TotaleAvere += alCentesimo(q.value(1).toDouble());
  }
  if (barra) barra->Chiudi();
}

// The preview takes the rows of the chosen months, numbered or not. The final print takes the
// unnumbered rows from 1 January to the end of the period, so earlier rows not yet on the book are
// picked up with it.
EsitoGiornale StampaGiornale(TDM& dm, StampaTesto& s, bool Anteprima, bool chiediConsenso) {
  EsitoGiornale esito;
  // Without consent the result goes back with `prodotto` false, before anything is read.
  if (!Anteprima && chiediConsenso && !ConsensoBollato()) return esito;
  const PeriodoScelto& p = dm.Periodo;
  const int anno = Periodo::Anno(p);
  const std::optional<QDate> inizio = Periodo::CalcolaInizioMese(p);
  const std::optional<QDate> fine = Periodo::CalcolaFineMese(p);
  if (!inizio || !fine) throw RifiutoStampa(QStringLiteral("Periodo non valido."));
  const int decimali = TDM::IfEuro(QDate(Periodo::AnnoEuro, 1, 1), *fine) ? 2 : 0;
  TransazioneFb lettura(dm.Conn());  // one view of the journal for every read

  // The selection first: a final print with rows it cannot put on the book is refused before
  // anything is produced.
  QSqlQuery q = ApriContabile(
      dm.Conn(),
      QStringLiteral("SELECT R.CODICE, R.NREG, R.NRIGA, R.DATA, R.CONTOSOTTOCONTO, P.DESCR, "
                     "R.DESCRIZIONE, R.NFATT, R.DFATT, R.DARE, R.AVERE, C.TIPOMOV, P.CSP, C.CAUSALE, "
                     "R.CAUSALE FROM REGISTRAZIONI R "
                     "LEFT JOIN PDC P ON P.CSP = R.CONTOSOTTOCONTO "
                     "LEFT JOIN TUTTECAUSALI C ON C.CAUSALE = R.CAUSALE "
                     "WHERE R.DATA >= ? AND R.DATA <= ? ") +
          (Anteprima ? "" : "AND (R.NREGBOL IS NULL OR R.NREGBOL = 0) ") +
          "ORDER BY R.DATA, R.NREG, R.NRIGA",
      {Anteprima ? *inizio : QDate(anno, 1, 1), *fine});
  QList<RigaGiornale> apertura, altre;
  while (q.next()) {
    RigaGiornale r;
    r.codice = q.value(0).toLongLong();
    r.nreg = q.value(1).toLongLong();
    r.nriga = q.value(2).toInt();
    r.data = q.value(3).toDate();
    r.csp = testo(q.value(4));
    r.titolo = testo(q.value(5));
    r.descrizione = testo(q.value(6));
    r.nfatt = testo(q.value(7));
    r.dfatt = q.value(8).toDate();
    r.dare = q.value(9).toDouble();
    r.avere = q.value(10).toDouble();
    r.apertura = testo(q.value(11)) == QLatin1String("A");
    // P.CSP and C.CAUSALE are the join keys, so a null here means that the LEFT JOIN found no
    // account or no causal. An inner join would drop such rows silently.
    r.senzaConto = q.value(12).isNull();
    r.senzaCausale = q.value(13).isNull();
    r.causale = q.value(14).toInt();
    // A row lacking both is reported for its account only. The `continue` keeps it out of both
    // lists, so it gets no number and does not enter the totals.
    if (r.senzaConto || r.senzaCausale) {
      esito.anomalie << QStringLiteral("Data %1 reg. %2 riga %3: %4")
                            .arg(formatoData(r.data))
                            .arg(r.nreg)
                            .arg(r.nriga)
                            .arg(r.senzaConto ? "conto " + r.csp + " mancante"
                                              : "causale " + QString::number(r.causale) + " mancante");
      continue;
    }
    (r.apertura ? apertura : altre) << r;
  }
  if (!esito.anomalie.isEmpty()) {
    const QString elenco = "Righe del giornale senza conto o senza causale:\r" + esito.anomalie.join('\r');
    if (!Anteprima)
      throw RifiutoStampa(elenco + "\rCorreggerle prima della stampa effettiva.");
    InterazioneAttiva().Messaggio(elenco, TMAvviso, QStringLiteral("OK"));
  }

  double TotaleDare = 0, TotaleAvere = 0;
  s.NuovaStampa();
  intestazioneGiornale(s, anno);
  // Numbering continues from the highest number stamped in the year: after 240 the first row takes
  // 241, and in a year without numbers it takes 1.
  int N = ValoreContabile(dm.Conn(),
                          "SELECT COALESCE(MAX(NREGBOL), 0) FROM REGISTRAZIONI WHERE DATA >= ? AND DATA <= ?",
                          {QDate(anno, 1, 1), QDate(anno, 12, 31)})
              .toInt();
  TotaliGiornale(dm, TotaleDare, TotaleAvere, Anteprima);
  const QString vuoto = Spazi(10) + " " + Spazi(20) + " " + Spazi(34) + " ";
  if (TotaleDare != 0 || TotaleAvere != 0)
    s.Writeln(vuoto + PadDestra("Riporto periodo precedente ...", 34) + " " +
              PadSinistra(importo(TotaleDare, 2), 14) + " " + PadSinistra(importo(TotaleAvere, 2), 14));
  // Run after each row: when the page is full it closes the table, prints the bottom margin and
  // repeats the heading on the next page.
  auto fineRiga = [&] {
    if (!s.ControlloFinePaginaMeno(1)) return;
    s.Writeln(kRiga);
    s.StampaMargineInferiore();
    intestazioneGiornale(s, anno);
  };
  // Opening rows first, then the rest; N runs on across both passes, so the numbers follow the
  // printed order and not the date order.
  for (int passo = 0; passo < 2; ++passo) {
    const QList<RigaGiornale>& righe = passo == 0 ? apertura : altre;
    std::unique_ptr<Avanzamento> barra = InterazioneAttiva().ApriAvanzamento(
        {QStringLiteral("Stampa giornale"), static_cast<int>(righe.size())});
    if (barra) barra->ImpostaTesto(QStringLiteral("Elaborazione ..."));
    for (const RigaGiornale& r : righe) {
      ++N;
      // The number is only noted, keyed by row. The preview advances N as well but records
      // nothing.
      if (!Anteprima) esito.bollatura.giornale << std::pair<qint64, int>{r.codice, N};
      const QString descr = passo == 0 ? r.descrizione : DescrizioneGiornale(r.descrizione, r.nfatt, r.dfatt);
      s.Writeln(PadDestra(formatoData(r.data), 10) + " " + PadDestra(r.csp, 20) + " " +
                PadDestra(r.titolo, 34) + " " + PadDestra(descr, 34) + " " +
                PadSinistra(importo(r.dare, decimali), 14) + " " + PadSinistra(importo(r.avere, decimali), 14));
      TotaleDare += alCentesimo(r.dare);
      TotaleAvere += alCentesimo(r.avere);
      fineRiga();
      if (barra) barra->Avanza();
    }
    if (barra) barra->Chiudi();
  }
  // One more check before the total line, which also covers a journal with no rows.
  fineRiga();
  s.Writeln(vuoto + PadDestra("TOTALE ...", 34) + " " + PadSinistra(importo(TotaleDare, 2), 14) + " " +
            PadSinistra(importo(TotaleAvere, 2), 14));
  s.ChiudiPaginaAsterisco();
  if (!Anteprima) {
    esito.bollatura.chiavePagina = QStringLiteral("Pagina_Giornale");
    // Read after the closing of the last page, so that any change the closing makes to the page
    // number is included.
    esito.bollatura.paginaSuccessiva = s.NumeroPagina;
  }
  lettura.conferma();
  esito.prodotto = true;
  return esito;
}

}  // namespace orv::contabilita
