// The default rows, table by table, in the order they are written.
#include "schema/defaults/RecordPredefiniti.h"

namespace orv {

namespace {

using G = GruppoPredefinito;
using V = QVariantList;

// An invalid QVariant, which binds as SQL NULL. It differs from "", which writes an empty text:
// tipiDocumento uses it for LIBRO_IVA, CAUSALECONTABILE and DATAOBBLIGATORIA, while SUFFISSO and
// NOTE get "".
const QVariant Nullo;

// Builds the PAGAMENTI rows from a compact table of terms. Each row must hold 30 values in the
// order of colonnePagamenti: six for the term, then twelve pairs of days and percentage. The group
// is written with InserisciSeMancante, so a term changed here reaches only databases that do not
// hold its code yet.
QList<V> pagamenti() {
  struct Termine {
    const char* codice;
    const char* descr;
    // "S" on the terms whose description ends in F.M.D.F., "N" on the three with a single
    // instalment at 0 days.
    const char* fineMese;
    // Must equal the number of pairs in rateGiorniPercentuali: it goes to NDILAZ as it stands, and
    // nothing here derives or checks it.
    int rate;
    const char* movPn;
    // "R" on the RIBA terms, "B" on the BONIFICO ones, "D" on the other two.
    const char* emRiba;
    // Days and percentage of each instalment, nearest first. The percentages of a term add up to
    // 100; with three instalments the first one takes the rounding: 33.34 + 33.33 + 33.33. At most
    // twelve pairs fit, since the loop below stops there.
    QList<QPair<int, double>> rateGiorniPercentuali;
  };
  const QList<Termine> termini = {
      {"001", "CONTANTI A RICEVIM. FATTURA", "N", 1, "cassa", "D", {{0, 100}}},
      {"002", "RIMESSA DIRETTA", "N", 1, "banca", "D", {{0, 100}}},
      {"003", "BONIFICO ANTICIPATO", "N", 1, "banca", "B", {{0, 100}}},
      {"B03", "BONIFICO A 30GG F.M.D.F.", "S", 1, "banca", "B", {{30, 100}}},
      {"B06", "BONIFICO A 60GG F.M.D.F.", "S", 1, "banca", "B", {{60, 100}}},
      {"B09", "BONIFICO A 90GG F.M.D.F.", "S", 1, "banca", "B", {{90, 100}}},
      {"B12", "BONIFICO A 120GG F.M.D.F.", "S", 1, "banca", "B", {{120, 100}}},
      {"B36", "BONIFICO A 30/60GG F.M.D.F.", "S", 2, "banca", "B", {{30, 50}, {60, 50}}},
      {"B37", "BONIFICO A 30/60/90GG F.M.D.F.", "S", 3, "banca", "B",
       {{30, 33.34}, {60, 33.33}, {90, 33.33}}},
      {"B38", "BONIFICO A 30/60/90/120GG F.M.D.F.", "S", 4, "banca", "B",
       {{30, 25}, {60, 25}, {90, 25}, {120, 25}}},
      {"B61", "BONIFICO A 60/90GG F.M.D.F.", "S", 2, "banca", "B", {{60, 50}, {90, 50}}},
      {"B62", "BONIFICO A 60/90/120GG F.M.D.F.", "S", 3, "banca", "B",
       {{60, 33.34}, {90, 33.33}, {120, 33.33}}},
      {"R03", "RIBA A 30GG F.M.D.F.", "S", 1, "banca", "R", {{30, 100}}},
      {"R06", "RIBA A 60GG F.M.D.F.", "S", 1, "banca", "R", {{60, 100}}},
      {"R09", "RIBA A 90GG F.M.D.F.", "S", 1, "banca", "R", {{90, 100}}},
      {"R12", "RIBA A 120GG F.M.D.F.", "S", 1, "banca", "R", {{120, 100}}},
      {"R36", "RIBA A 30/60GG F.M.D.F.", "S", 2, "banca", "R", {{30, 50}, {60, 50}}},
      {"R37", "RIBA A 30/60/90GG F.M.D.F.", "S", 3, "banca", "R",
       {{30, 33.34}, {60, 33.33}, {90, 33.33}}},
      {"R38", "RIBA A 30/60/90/120GG F.M.D.F.", "S", 4, "banca", "R",
       {{30, 25}, {60, 25}, {90, 25}, {120, 25}}},
      {"R61", "RIBA A 60/90GG F.M.D.F.", "S", 2, "banca", "R", {{60, 50}, {90, 50}}},
      {"R62", "RIBA A 60/90/120GG F.M.D.F.", "S", 3, "banca", "R",
       {{60, 33.34}, {90, 33.33}, {120, 33.33}}},
  };
  QList<V> righe;
  for (const Termine& t : termini) {
    V r{t.codice, t.descr, t.fineMese, t.rate, t.movPn, t.emRiba};
    // Fills all twelve pairs whatever the number of instalments, because the insert binds one
    // value per column. B37 gives 30, 33.34, 60, 33.33, 90, 33.33 and then nine pairs of zeros;
    // the index test also keeps the list from being read past its end.
    for (int i = 0; i < 12; ++i) {
      const bool c = i < t.rateGiorniPercentuali.size();
      r << (c ? t.rateGiorniPercentuali[i].first : 0)
        << (c ? t.rateGiorniPercentuali[i].second : 0.0);
    }
    righe << r;
  }
  return righe;
}

// Column names matching the rows of pagamenti: the six of the term, then G1, P1, G2, P2 up to G12,
// P12. Days and percentages must alternate as they do in that loop; listing the G names first
// would bind percentages to day columns without an error here.
QStringList colonnePagamenti() {
  QStringList c{"CODICE", "DESCR", "FINEMESE", "NDILAZ", "MOVPN", "EMRIBA"};
  for (int i = 1; i <= 12; ++i) c << QStringLiteral("G%1").arg(i) << QStringLiteral("P%1").arg(i);
  return c;
}

// DATAOBBLIGATORIA is left null, not to its domain's default, so that the closing fixes of the
// next upgrade give it its value by document family.
QList<V> tipiDocumento() {
  // Holds just the values that vary by document type; the loop after the table adds the ones that
  // are the same for all types and puts everything in column order.
  struct Tipo {
    const char* codice;
    const char* descrizione;
    const char* segueF;
    const char* creaScad;
    // The credit notes carry the opposite letter of their invoice: FAT has "A" and NAC "P", RFA
    // has "P" and RNA "A".
    const char* tipoScad;
    // Stock moves with the transport documents alone: "scarico" on DDT, "carico" on RDT. The
    // invoices have "nessuno", so goods delivered with a DDT and then invoiced are not set to move
    // twice.
    const char* movMag;
    const char* regPn;
    // Empty on the four received types (RDT, RFA, RNA, RGE). RAP has no layout of its own and
    // shares VER.rtm with VER.
    const char* modulo;
    const char* flagSys;
    // Each value is a CODICE of the CAUSDOCEM group, which GruppiPredefiniti lists before
    // TIPODOCEM. A new value here needs its row there too.
    const char* causale;
    const char* daCommessa;
    const char* suCommessa;
    // "S" on DDT, RDT and RFA, "C" on the customer order, "F" on the supplier order, empty on the
    // rest.
    const char* disimpegna;
  };
  const QList<Tipo> tipi = {
      {"DDT", "DOC. DI TRASPORTO", "S", "N", "A", "scarico", "N", "DDT.rtm", "VEN", "VEN", "S",
       "BOLLETTAZIONE", "S"},
      {"FAT", "FATTURA", "N", "S", "A", "nessuno", "S", "FAT.rtm", "VEN", "VEN", "S",
       "FATTURAZIONE", ""},
      {"NAC", "NOTA DI CREDITO", "N", "S", "P", "nessuno", "S", "NAC.rtm", "RVE", "REC", "N",
       "FATTURAZIONE", ""},
      {"OFF", "OFFERTA/PREVENTIVO", "N", "N", "A", "nessuno", "N", "OFF.rtm", "VEN", "OFF", "N",
       "PREVENTIVAZIONE", ""},
      {"OAF", "ORDINE A FORNITORE", "N", "N", "P", "nessuno", "N", "OAF.rtm", "ACQ", "OAF", "N",
       "ORDINE", "F"},
      {"ODC", "ORDINE DA CLIENTE", "N", "N", "A", "nessuno", "N", "ODC.rtm", "VEN", "ODC", "N",
       "ORDINE", "C"},
      {"ODT", "ORDINE TRIANGOLATO", "N", "N", "A", "nessuno", "N", "ODT.rtm", "VEN", "ODT", "N",
       "ORDINE", ""},
      {"GEN", "GENERICO", "N", "N", "A", "nessuno", "N", "GEN.rtm", "LTR", "OFF", "N", "ALTRO",
       ""},
      {"RDT", "DDT FORNITORE", "S", "N", "P", "carico", "N", "", "ACQ", "ACQ", "N", "ACQUISTO",
       "S"},
      {"RFA", "FATTURA FORNITORE", "N", "S", "P", "nessuno", "S", "", "ACQ", "ACQ", "N",
       "ACQUISTO", "S"},
      {"RNA", "NOTA DI CRED. FORN.", "N", "S", "A", "nessuno", "S", "", "RAC", "REF", "N",
       "ACQUISTO", ""},
      {"RGE", "GENERICO RICEVUTO", "N", "S", "A", "nessuno", "N", "", "LTR", "GEN", "N", "ALTRO",
       ""},
      {"FPA", "FATTURA PA", "N", "S", "A", "nessuno", "S", "FPA.rtm", "VEN", "VEN", "N",
       "FATTURAZIONE", ""},
      {"VER", "VERBALE DI INTERVENTO", "S", "N", "A", "nessuno", "N", "VER.rtm", "BUO", "VER",
       "S", "LAVORO", ""},
      {"RAP", "RAPPORTO TECNICO", "S", "N", "A", "nessuno", "N", "VER.rtm", "BUO", "VER", "S",
       "LAVORO", ""},
  };
  QList<V> righe;
  for (const Tipo& t : tipi) {
    // Made a QString because it is compared with "FPA" below: on the const char* field, == would
    // compare addresses, not text. The same code also fills NUMERAZIONE.
    const QString codice = t.codice;
    // The 31 values are matched to the TIPODOCEM columns by position alone, so a column added
    // there needs its value at the same place here. For DDT the row starts "DDT", "DOC. DI
    // TRASPORTO", "S", "N", "A", "scarico", "N", then "DDT" again for NUMERAZIONE. TIPODOCPA is
    // "TD01" for FPA and empty for the other types.
    righe << V{codice, t.descrizione, t.segueF, t.creaScad, t.tipoScad, t.movMag, t.regPn,
               codice, "", t.modulo, 2, t.flagSys, t.causale, "Default", 1, "S", "N", "S", 2, 0,
               "", "", codice == "FPA" ? "TD01" : "", t.daCommessa, "N", Nullo, Nullo,
               t.suCommessa, t.disimpegna, "N", Nullo};
  }
  return righe;
}

// Builds the FREQUENZE rows for the two types. They are matched by TIPO and FREQUENZASTR and
// written over what the database holds, so an edit here also changes existing rows at the next
// write of the defaults.
QList<V> frequenze() {
  struct Frequenza {
    int tipo;
    // Restarts from 0 in each type and grows by 10, which leaves room to place a new row between
    // two others without renumbering.
    int ordinamento;
    // Half of the match key together with tipo, which is why "0-1A" can appear under both types.
    // It is a fixed label, not built from the other fields: "2-3INV" goes with 1 and "INV".
    // Changing a code would add a second row and leave the old one in the database.
    const char* codice;
    // Read together with periodo: 3 and "MESE" mean once every 3 months, 2 and "SETT" once every 2
    // weeks. It is 0 on the two rows without a schedule and 1 on the season rows.
    int volte;
    const char* periodo;
    const char* descrizione;
    int valore;
  };
  // The four-week row of type 2 is written as what its description says.
  const QList<Frequenza> f = {
      {1, 0, "0-1A", 0, "ANNO", "nessuna programmazione", 0},
      {1, 10, "1-1M", 1, "MESE", "mensile", 120},
      {1, 20, "1-3M", 3, "MESE", "trimestrale", 40},
      {1, 30, "1-6M", 6, "MESE", "semestrale", 20},
      {1, 40, "1-1A", 1, "ANNO", "annuale", 10},
      {1, 50, "1-2A", 2, "ANNO", "biennale", 5},
      {1, 60, "1-3A", 3, "ANNO", "triennale", 3},
      {1, 70, "1-4A", 4, "ANNO", "quadrienneale", 2},
      {1, 80, "1-5A", 5, "ANNO", "quinquiennale", 1},
      {2, 0, "0-1A", 0, "ANNO", "nessuna programmazione", 0},
      {2, 10, "2-1M", 1, "MESE", "1 intervento al mese", 120},
      {2, 20, "2-3M", 3, "MESE", "1 intervento ogni 3 mesi", 40},
      {2, 30, "2-6M", 6, "MESE", "1 intervento ogni 6 mesi", 20},
      {2, 40, "2-1A", 1, "ANNO", "1 intervento ogni anno", 1},
      {2, 50, "2-1PA", 1, "PA", "1 intervento in primavera e 1 intervento in autunno", 20},
      {2, 60, "2-1EI", 1, "EI", "1 intervento in estate e 1 intervento in inverno", 20},
      {2, 70, "2-1S", 1, "SETT", "1 intervento ogni settimana", 1},
      {2, 80, "2-2S", 2, "SETT", "1 intervento ogni 2 settimane", 2},
      {2, 90, "2-3S", 3, "SETT", "1 intervento ogni 3 settimane", 3},
      {2, 100, "2-4S", 4, "SETT", "1 intervento ogni 4 settimane", 4},
      {2, 110, "2-1PRI", 1, "PRI", "1 intervento in primavera", 10},
      {2, 120, "2-1EST", 1, "EST", "1 intervento in estate", 10},
      {2, 130, "2-2AUT", 1, "AUT", "1 intervento in autunno", 10},
      {2, 140, "2-3INV", 1, "INV", "1 intervento in inverno", 10},
      {2, 150, "2-2M", 2, "MESE", "1 intervento ogni 2 mesi", 60},
      {2, 160, "2-4M", 4, "MESE", "1 intervento ogni 4 mesi", 30},
      {2, 170, "2-2A", 2, "ANNO", "1 intervento ogni 2 anni", 5},
      {2, 180, "2-3A", 3, "ANNO", "1 intervento ogni 3 anni", 3},
  };
  QList<V> righe;
  // The leading 0 is the ID column; it takes no part in the match, which uses TIPO and
  // FREQUENZASTR.
  for (const Frequenza& r : f)
    righe << V{0, r.tipo, r.ordinamento, r.codice, r.volte, r.periodo, r.descrizione, r.valore};
  return righe;
}

}  // namespace

// Used for the MSGINVIO field when the company row is first created; a message already stored is
// not touched, because that row is written only into an empty PARAMETRI.
QString MessaggioInvioPredefinito() {
  // The five pieces become five lines joined by CR LF, the fourth one empty to set off the
  // closing. The piece with the accented letter is decoded explicitly as UTF-8. <DOCUMENTO> is
  // stored literally, as part of the text.
  return QStringList{"Gentile cliente ,", QString::fromUtf8("in allegato può trovare la stampa "
                                                           "del documento: "),
                     "<DOCUMENTO>.", "", "Cordiali saluti"}
      .join("\r\n");
}

// The write order is the list order, and each mode reads its group differently. PARAMETRI has no
// columns or rows because the writer builds its row from the table's own fields. For
// ALBEROARTICOLI the writer takes description and image by position. InserisciSeMancante looks up
// the first column, so the code must stay first. The sectors need both SETTORE and OGGETTO as
// keys, since "ELETTRICO" alone appears on two rows.
const QList<GruppoPredefinito>& GruppiPredefiniti() {
  // Built once, at the first call, and alive until the program ends, so callers may keep the
  // reference. In every group with columns, each row must have as many values as there are
  // columns: the placeholders are counted from the columns, not from the row.
  static const QList<GruppoPredefinito> gruppi = {
      {G::Parametri, "PARAMETRI", {}, {}, {}},
      {G::RadiciAlbero,
       "ALBEROARTICOLI",
       {"DESCRIZIONE", "IMMAGINE"},
       {{"ARTICOLI", 55},
        {"OPERAI/TECNICI", 93},
        {"AUTOMEZZI", 94},
        {"SPESE", 95},
        {"VARIE", 95},
        {"NON ASSEGNATO", 84}},
       {}},
      {G::InserisciSeMancante,
       "ALIVA",
       {"CODICE", "DESCALIQUOTA", "ALIQUOTA", "DEDUCIBILITA", "ACCORPA", "PREDEF"},
       {{"022", "I.V.A. 22%", 22.0, 100.0, "N", "S"},
        {"02S", "I.V.A. 22% SPLIT PAYMENT", 22.0, 100.0, "N", "N"},
        {"010", "I.V.A. 10%", 10.0, 100.0, "N", "N"},
        {"004", "I.V.A.  4%", 4.0, 100.0, "N", "N"},
        {"N15", "Non imponibile art. 15", 0.0, 100.0, "N", "N"}},
       {}},
      {G::InserisciSeMancante,
       "ASPEST",
       {"CODICE", "DESCASP", "PREDEF"},
       {{"AVI", "A VISTA", "S"}, {"SCA", "SCATOLE", "N"}},
       {}},
      {G::InserisciSeMancante,
       "BAPP",
       {"CODICE", "ABI", "CAB", "CIN", "BANCA", "CAP", "CITTA", "PROV", "AGENZIA", "IBAN",
        "PREDEFINITO", "CASSA", "CONTABILITA", "INTERNO", "BIC"},
       {{"CASSA", "", "", "", "CASSA", "", "", "", "", "", "N", "S", "", "S", ""}},
       {}},
      {G::InserisciSeMancante,
       "CAUSDOCEM",
       {"CODICE", "DESCR", "SEGUEF", "MOVMAG", "CONTABILITA", "CONTABILITA_DESCR"},
       {{"ACQ", "ACQUISTO", "N", "carico", "", ""},
        {"ICA", "INVIO MAT. SU CANTIERE", "N", "nessuno", "", ""},
        {"LAV", "LAVORO EFFETTUATO", "S", "nessuno", "", ""},
        {"OAF", "ORDINE A FORNITORE", "N", "nessuno", "", ""},
        {"ODC", "ORDINE DA CLIENTE", "N", "nessuno", "", ""},
        {"ODT", "ORDINE TRIANGOLATO", "N", "nessuno", "", ""},
        {"OFF", "OFFERTA/PREVENTIVO", "N", "nessuno", "", ""},
        {"RMC", "RIENTRO MAT. DA CANTIERE", "N", "nessuno", "", ""},
        {"REC", "RESO DA CLIENTE", "N", "nessuno", "", ""},
        {"REF", "RESO A FORNITORE", "N", "nessuno", "", ""},
        {"VEN", "VENDITA", "S", "scarico", "", ""},
        {"VER", "VERBALE DI ASSISTENZA", "S", "nessuno", "", ""},
        {"VIS", "CONTO VISIONE", "N", "nessuno", "", ""},
        {"GEN", "NESSUNA CAUSALE", "N", "nessuno", "", ""}},
       {}},
      {G::InserisciSeMancante,
       "CONSEGNA",
       {"CODICE", "DESCCONS", "PREDEF"},
       {{"PAS", "PORTO ASSEGNATO", "N"},
        {"PFA", "PORTO FRANCO CON ADD. IN FATTURA", "N"},
        {"PFR", "PORTO FRANCO", "S"}},
       {}},
      {G::InserisciSeMancante,
       "IMBALLI",
       {"CODICE", "DESCIMB", "PREDEF"},
       {{"ALC", "AL COSTO", "N"}, {"GRA", "GRATIS", "S"}},
       {}},
      {G::InserisciSeMancante,
       "MODTRASP",
       {"CODICE", "DESCMTRASP", "PREDEF"},
       {{"CED", "A CURA DEL CEDENTE", "S"},
        {"CES", "A CURA DEL CESSIONARIO", "N"},
        {"CFC", "A CURA DEL CEDENTE FINO AL CORRIERE", "N"},
        {"VET", "A MEZZO VETTORE", "N"}},
       {}},
      {G::InserisciSeMancante, "PAGAMENTI", colonnePagamenti(), pagamenti(), {}},
      {G::RicaricoBase,
       "RICARICHI",
       {"ID", "CLIENTE", "CANTIERE", "FAMIGLIA", "CATEGORIA", "FAMSCO", "FAMSTAT", "GRUPPOMERC",
        "PARTIDA", "RIC1", "RIC2", "RIC3", "RIC4", "RIC5", "RIC6", "RIC7", "RIC8", "CANEXCEED",
        "IMPORTODA", "IMPORTOA"},
       {{0, 0, 0, "*", "*", "*", "*", "*", "L", 0, 0, 0, 0, 0, 0, 0, 0, "S", 0, 10000000}},
       {}},
      {G::InserisciSeMancante,
       "STATICOMMESSA",
       {"CODICE", "DESCRIZIONE", "SIMBOLO", "ORDINE"},
       {{"A", "APERTA", 19, 10}, {"F", "DA FATTURARE", 1, 20}, {"C", "CHIUSA", 3, 30}},
       {}},
      {G::InserisciSeMancante,
       "TIPODOCEM",
       {"CODICE", "DESCRIZIONE", "SEGUEF", "CREASCAD", "TIPOSCAD", "MOVMAG", "REGPN",
        "NUMERAZIONE", "SUFFISSO", "MODULOSTAMPA", "NDECIMALIDETT", "FLAG_SYS", "CAUSALEPREDEF",
        "STAMPANTE", "COPIE", "CREACONFORME", "NSERIE", "PREZZIRIGA", "CODICE_IN_STAMPA",
        "DESCR_IN_STAMPA", "COMUNICAZIONI", "NOTE", "TIPODOCPA", "DACOMMESSA", "SPESEAPIEDE",
        "LIBRO_IVA", "CAUSALECONTABILE", "TIPOSUCOMMESSA", "DISIMPEGNA", "CANCELLATO",
        "DATAOBBLIGATORIA"},
       tipiDocumento(),
       {}},
      {G::AggiornaOInserisci,
       "SETTORI_OGGETTI",
       {"SETTORE", "OGGETTO", "ICONA", "ORDINE", "ICONA2", "TAGMENU"},
       {{"ELETTRICO", "IMPIANTO", 85, 10, 48, 140},
        {"ELETTRICO", "APPARECCHIO", 85, 20, 69, 140},
        {"TERMOIDRAULICO", "IMPIANTO", 198, 30, 48, 140},
        {"TERMOIDRAULICO", "APPARECCHIO", 198, 40, 69, 140},
        {"MECCANICO", "IMPIANTO", 50, 60, 100, 140},
        {"MECCANICO", "APPARECCHIO", 50, 70, 87, 140}},
       {"SETTORE", "OGGETTO"}},
      {G::Frequenze,
       "FREQUENZE",
       {"ID", "TIPO", "ORDINAMENTO", "FREQUENZASTR", "UNAVOLTAOGNI", "PERIODO",
        "DESCRIZIONE_FREQ", "VALORE"},
       frequenze(),
       {"TIPO", "FREQUENZASTR"}},
      {G::InserisciSeMancante,
       "LIVELLIURGENZA",
       {"CODICE", "DESCRIZIONE", "GIORNI", "ARTICOLO"},
       {{"00", "MANUT. ORDINARIA PROGRAMMATA", 7, 0},
        {"01", "DA PROGRAMMARE", 60, 0},
        {"02", "NON URGENTE", 20, 0},
        {"03", "MEDIAMENTE URGENTE", 5, 0},
        {"04", "URGENTE", 2, 0},
        {"05", "URGENTISSIMO", 1, 0}},
       {}},
      {G::InserisciSeMancante,
       "ESITI_INTE",
       {"CODICE", "DESCRIZIONE", "CONCLUSO"},
       {{"OK", "OK", "S"},
        {"NO", "NON ESEGUITO - NON NECESSARIO", "S"},
        {"R0", "NON ESEGUITO - NECESSARIO NUOVO INTERVENTO", "N"},
        {"P0", "PROBLEMA - NECESSARIO NUOVO INTERVENTO", "N"},
        {"PU", "PROBLEMA - NECESSARIO INTERVENTO URGENTE", "N"}},
       {}},
  };
  return gruppi;
}

}  // namespace orv
