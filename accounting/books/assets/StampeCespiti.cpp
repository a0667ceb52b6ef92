#include "accounting/books/assets/StampeCespiti.h"

#include <QSqlQuery>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/yearend/ScritturaAnnuale.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"

namespace orv::contabilita {

using Util::Centra;
using Util::PadDestra;
using Util::PadSinistra;
using Util::Replica;
using Util::Spazi;

namespace {

// One printed line of the asset (the memory table `Cespite`).
struct RigaCespite {
  QDate data;
  QString descrizione, piuMeno, pAcc, categoria;
  // An invalid value means the column does not apply to this kind of movement: it prints as blanks
  // and is not set in the memory table, while a real zero is kept.
  QVariant variazione, aggiornato, accantonamento, pUtil, totale, pNonAmm, nonAmm, residuo;
};

QString cifra(const QVariant& v, int larghezza) {
  return PadSinistra(v.isValid() ? FormatoImporto(v.toDouble(), 2) : QString(), larghezza);
}

}  // namespace

// ID carries the asset's code in both tables and ties the movement rows to their asset row. The
// text sizes match the cuts made in StampaScheda (40, 6 and 100), so change them together.
void InitStampaCespiti(MemTable& Stampa, MemTable& MasterStampa) {
  for (MemTable* t : {&Stampa, &MasterStampa}) {
    t->Close();
    t->PulisciCampi();
  }
  MasterStampa.AggiungiCampo("ID", TipoDato::Intero);
  MasterStampa.AggiungiCampo("Cespite", TipoDato::Testo, 131);
  MasterStampa.AggiungiCampo("CATEGORIA", TipoDato::Testo, 100);
  Stampa.AggiungiCampo("ID", TipoDato::Intero);
  Stampa.AggiungiCampo("DATA", TipoDato::Data);
  Stampa.AggiungiCampo("DESCRIZIONE", TipoDato::Testo, 40);
  Stampa.AggiungiCampo("PIUMENO", TipoDato::Testo, 1);
  for (const char* c : {"VARIAZIONE", "AGGIORNATO"}) Stampa.AggiungiCampo(c, TipoDato::Reale);
  Stampa.AggiungiCampo("P_ACC", TipoDato::Testo, 6);
  for (const char* c : {"ACCANTONAMENTO", "P_UTIL", "TOTALE", "P_NONAMM", "NONAMM", "RESIDUO"})
    Stampa.AggiungiCampo(c, TipoDato::Reale);
  Stampa.Open();
  MasterStampa.Open();
}

void StampaScheda(TDM& dm, StampaTesto& s, qint64 Cespite_ID, const QString& _Cespite_DESCR, bool Scheda,
                  MemTable* Stampa, MemTable* MasterStampa) {
  // A period without an end counts as not euro: sale prices are then shown without decimals and
  // without the sign.
  const std::optional<QDate> fine = Periodo::CalcolaFineMese(dm.Periodo);
  const bool euro = fine && TDM::IfEuro(QDate(Periodo::AnnoEuro, 1, 1), *fine);
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "SELECT M.DATA, M.DESCRIZIONE, M.TIPO, M.IMPORTO, M.COSTO_STORICO, M.AMM_IND, "
                              "M.QUOTA_IND, M.PERIODI, M.AMMORTAMENTO, P.DESCR FROM MOVIMENTI_CESPITI M "
                              "JOIN CESPITI C ON C.CODICE = M.CESPITE_ID LEFT JOIN PDC P ON P.CSP = C.CATEGORIA "
                              "WHERE M.CESPITE_ID = ? ORDER BY M.DATA, M.MASTER_ID",
                              {Cespite_ID});
  QList<RigaCespite> righe;
  // The fund is kept positive here, as the plain sum of the kind 1 amounts, so the residual is
  // value minus fund. A sale's reversal has a negative amount and brings it down.
  double valore = 0, fondo = 0, nonAmm = 0;
  auto prezzo = [&](double v) {
    return QStringLiteral(" a ") + (euro ? QStringLiteral("€ ") : QString()) + formatoNumero(v, euro ? 2 : 0, true);
  };
  while (q.next()) {
    RigaCespite r;
    r.categoria = q.value(9).toString().trimmed().left(100);
    r.data = q.value(0).toDate();
    r.descrizione = q.value(1).toString();
    const QString tipo = q.value(2).toString().trimmed();
    const double importo = q.value(3).toDouble();
    if (tipo == QLatin1String("2")) continue;  // decreases and closings stay off the register
    if (tipo == QLatin1String("0")) {
      r.piuMeno = "+";
      valore += importo;
      r.variazione = importo;
      r.aggiornato = valore;
    } else if (tipo == QLatin1String("4")) {
      r.piuMeno = "-";
      const double costo = q.value(4).toDouble();
      // The historical cost comes off, not the price, because the kind 2 closing is skipped above.
      // An asset of 1000 sold for 700 drops by 1000 here; using the price would leave 300 on the
      // register.
      valore -= costo;
      r.variazione = costo;
      r.aggiornato = valore;
      r.descrizione += prezzo(importo);
    } else if (tipo == QLatin1String("1")) {
      r.pNonAmm = q.value(5).toDouble();
      r.nonAmm = q.value(6).toDouble();
      const int periodi = q.value(7).toInt();
      r.pAcc = periodi != 0 ? "1/" + QString::number(periodi) : formatoNumero(q.value(8).toDouble(), 2, true) + "%";
      r.accantonamento = importo;
      r.pUtil = 100.0;
      fondo += importo;
      nonAmm += q.value(6).toDouble();
      r.totale = fondo;
      r.residuo = valore - fondo;
    } else if (tipo == QLatin1String("3")) {
      r.descrizione += prezzo(importo);
    }
    // Cut after the price has been added, so a long description can lose part of it.
    r.descrizione = r.descrizione.left(40);
    r.pAcc = r.pAcc.left(6);
    righe.append(r);
  }
  QString categoria = righe.isEmpty() ? QString() : righe.first().categoria;
  // The column widths must agree with the detail rows: 22 is 11 + 1 + 10, 35 is 6 + 10 + 6 + 10
  // with three bars, 17 is 6 + 1 + 10.
  auto blocco = [&] {
    s.Writeln(Replica("=", 131));
    QString riga = PadDestra(_Cespite_DESCR, 131);
    if (Scheda) riga = Util::SovrapponiADestra(riga, "Pagina " + PadSinistra(QString::number(s.NumeroPagina), 4));
    s.Writeln(riga);
    s.Writeln(Replica("=", 131));
    s.Writeln(Spazi(8) + "|" + Spazi(34) + "|" + Centra("VALORE DEL BENE", 22) + "|" + Centra("FONDO DI AMMORTAMENTO", 35) +
              "|" + Centra("ART.16 c4", 17) + "|");
    s.Writeln(Centra("DATA", 8) + "|" + Centra("DESCRIZIONE", 34) + "|" + Centra("VAR. +/-", 11) + "|" +
              Centra("IMP. AGG.", 10) + "|" + Centra("% AMM.", 6) + "|" + Centra("ACC. ES.", 10) + "|" +
              Centra("%UTIL.", 6) + "|" + Centra("TOT. ACC.", 10) + "|" + Centra("%", 6) + "|" +
              Centra("NON. AMM.", 10) + "|" + Centra("RESIDUO", 10));
    s.Writeln(Replica("-", 131));
  };
  // The page number goes on the asset's line for a single card and on the title line for the
  // register. It is read after StampaIntestazioni, at the moment of writing.
  auto testa = [&] {
    s.StampaIntestazioni();
    if (!Scheda) {
      s.Writeln(Replica("=", 131));
      QString t = Centra("REGISTRO CESPITI AMMORTIZZABILI", 131);
      t = Util::SovrapponiADestra(t, "Pagina " + PadSinistra(QString::number(s.NumeroPagina), 4));
      s.Writeln(Util::SovrapponiASinistra(t, "CATEGORIA : " + categoria));
    }
    blocco();
  };
  // Called after each row, so that a full page gets its bottom margin and the next one starts with
  // the headings again.
  auto controllo = [&] {
    if (s.ControlloFinePagina()) {
      s.StampaMargineInferiore();
      testa();
    }
  };
  // Written before the loop, so an asset without movements still has its row, with a blank
  // category.
  if (MasterStampa) {
    MasterStampa->Append();
    MasterStampa->SetValue("ID", Cespite_ID);
    MasterStampa->SetValue("Cespite", _Cespite_DESCR);
    MasterStampa->SetValue("CATEGORIA", categoria);
    MasterStampa->Post();
  }
  testa();
  for (int i = 0; i < righe.size(); ++i) {
    const RigaCespite& r = righe[i];
    const QString data = r.data.isValid() ? r.data.toString(QStringLiteral("dd/MM/yy")) : QString();
    // The sign takes one character and the amount ten, which together fill the 11 of "VAR. +/-".
    s.Writeln(PadDestra(data, 8) + "|" + PadDestra(r.descrizione, 34) + (r.piuMeno.isEmpty() ? "| " : "|" + PadSinistra(r.piuMeno, 1)) +
              cifra(r.variazione, 10) + "|" + cifra(r.aggiornato, 10) + "|" + PadSinistra(r.pAcc, 6) + "|" +
              cifra(r.accantonamento, 10) + "|" + cifra(r.pUtil, 6) + "|" + cifra(r.totale, 10) + "|" +
              cifra(r.pNonAmm, 6) + "|" + cifra(r.nonAmm, 10) + "|" + cifra(r.residuo, 10));
    if (Stampa) {
      Stampa->Append();
      Stampa->SetValue("ID", Cespite_ID);
      Stampa->SetValue("DATA", r.data);
      Stampa->SetValue("DESCRIZIONE", r.descrizione);
      Stampa->SetValue("PIUMENO", r.piuMeno);
      Stampa->SetValue("P_ACC", r.pAcc);
      for (const auto& [campo, v] :
           {std::pair{"VARIAZIONE", r.variazione}, std::pair{"AGGIORNATO", r.aggiornato},
            std::pair{"ACCANTONAMENTO", r.accantonamento}, std::pair{"P_UTIL", r.pUtil}, std::pair{"TOTALE", r.totale},
            std::pair{"P_NONAMM", r.pNonAmm}, std::pair{"NONAMM", r.nonAmm}, std::pair{"RESIDUO", r.residuo}})
        if (v.isValid()) Stampa->SetValue(QString::fromLatin1(campo), v);
      Stampa->Post();
    }
    // Set before the page check, because the heading of a new page shows the category of the row
    // that follows.
    if (i + 1 < righe.size()) categoria = righe[i + 1].categoria;
    controllo();
  }
  s.Writeln(Replica("-", 131));
  controllo();
  const QString vuoto = Spazi(8) + " " + Spazi(34) + " " + Spazi(11);
  // The blanks stand in for the columns without a total, so the four figures fall under IMP. AGG.,
  // TOT. ACC., NON. AMM. and RESIDUO.
  s.Writeln(vuoto + "|" + cifra(valore, 10) + "|" + Spazi(6) + " " + Spazi(10) + " " + Spazi(6) + "|" + cifra(fondo, 10) +
            "|" + Spazi(6) + "|" + cifra(nonAmm, 10) + "|" + cifra(valore - fondo, 10));
  controllo();
  // Twelve characters: the ten of the figure and the bars on both sides of it. The last column has
  // no closing bar and gets ten.
  const QString doppia = "=" + Replica("=", 10) + "=";
  s.Writeln(vuoto + doppia + Spazi(6) + " " + Spazi(10) + " " + Spazi(6) + doppia + Spazi(6) + doppia + Replica("=", 10));
}

// Opens the print once and closes the page after each asset. StampaScheda does neither, so a
// caller that prints a single card has to handle both.
void StampaRegistroCespiti(TDM& dm, StampaTesto& s, MemTable* Stampa, MemTable* MasterStampa) {
  s.NuovaStampa();
  QSqlQuery q = ApriContabile(dm.Conn(), "SELECT CODICE, DESCRIZIONE FROM CESPITI");
  while (q.next()) {
    StampaScheda(dm, s, q.value(0).toLongLong(), q.value(1).toString(), false, Stampa, MasterStampa);
    s.ChiudiPaginaVuoto();
  }
}

}  // namespace orv::contabilita
