// The item list's rules on a real archive: the statements and what they load, the stop, the
// posting rules and the selections, the drags and drops, the toolbar's delete and the bulk
// commands.
#include <gtest/gtest.h>

#include <QSqlField>

#include "core/bindings/LetturaXML.h"
#include "jobs/ServiziVari.h"
#include "masterdata/items/ElencoArticoli.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Drives the item list against real database rows. Each test inserts its items, builds a list on
// the fixture's dm, sets the filters and runs a query that fills the in-memory table TMemArt. It
// then checks the loaded ids, the selections held apart in TMemSelezioni, or the rows written back
// by a command. Items have to be inserted before the query, because ticks, drags and quantities
// work on what was loaded. Answers to questions and dialogs are queued before the call that asks
// for them.
class Elenco : public SuArticoli {
 protected:
  // An item with code parts and a few columns; its id.
  qint64 Voce(const QString& cod, const QString& altre = QString(), const QVariantList& valori = {}) {
    return Articolo("F", "C", cod, altre, valori);
  }
  // Replaces the whole user record with one that has just these two fields. The fields are
  // appended first because setValue by index ignores a position that does not exist yet. The
  // filter is a bare SQL condition such as GRUPPOMERC='OK'.
  void FiltroUtente(const QString& filtro) {
    QSqlRecord r;
    r.append(QSqlField("UTENTE", QMetaType(QMetaType::QString)));
    r.append(QSqlField("FILTRO_ART", QMetaType(QMetaType::QString)));
    r.setValue(0, "MARIO");
    r.setValue(1, filtro);
    dm.QUtente = r;
  }

  QList<qint64> Caricati(ElencoArticoli& e) { return e.IdCaricati(); }
};

TEST_F(Elenco, AllAperturaICentoPrimiGestitiPoiTutti) {
  // Three-digit padding gives A000 to A104, 105 managed items. The three N items below are the
  // ones the default filter has to leave out.
  for (int k = 0; k < 105; ++k) Voce(QString("A%1").arg(k, 3, 10, QChar('0')));
  for (int k = 0; k < 3; ++k) Voce(QString("N%1").arg(k), "GESTITO", {"N"});
  ElencoArticoli e(dm);
  // The argument caps the rows copied, not the count: 100 rows are loaded while the total still
  // reports the 105 that match.
  ASSERT_TRUE(e.EseguiQueryArticoli(100));
  EXPECT_EQ(e.TMemArt().RecordCount(), 100);
  EXPECT_EQ(e.TotaleUltimoCaricamento(), 105);
  // The full query lifts the cap but keeps the managed-only filter, so it ends at 105 and not at
  // 108.
  e.BQueryClick();
  EXPECT_EQ(e.TMemArt().RecordCount(), 105);
  EXPECT_FALSE(e.InCaricamento());
}

TEST_F(Elenco, RicercaPerModo) {
  const qint64 a = Voce("ABC1", "CODFORNITORE, CODICEEAN13", {"ALT-9", "8001234567890"});
  const qint64 b = Voce("XABC", "CODFORNITORE", {"ZALT-9"});
  const qint64 c = Voce("Q7");
  Esegui("insert into BARCODE (PROGRESSIVO, ARTICOLO, CODICEABARRE) values (1, ?, '555')", {c});
  struct Caso {
    int modo;
    QString testo;
    QList<qint64> attesi;
  };
  // Mode 1 splits the text at the dots and matches the last part as a prefix, so F.C.ABC finds
  // ABC1 but not XABC. Mode 2 accepts the text anywhere in the code and finds both. Modes 3 and 4
  // repeat that difference on the supplier code: ALT begins ALT-9 but only occurs inside ZALT-9.
  // Mode 5 reads the item's own EAN as well as the BARCODE table, which is how 555 leads to c.
  const QList<Caso> casi = {
      {0, QString::number(b), {b}},
      {0, "ABC", {}},  // no number: id 0
      {1, "F.C.ABC", {a}},
      {1, "XAB", {b}},  // by code part three
      {2, "ABC", {a, b}},
      {3, "ALT", {a}},
      {4, "ALT", {a, b}},
      {5, "234567", {a}},
      {5, "555", {c}},
  };
  for (const Caso& k : casi) {
    ElencoArticoli e(dm);
    e.filtri.modo = k.modo;
    // The added blanks show that the search text is trimmed in each mode; an untrimmed text would
    // break the prefix matches.
    e.filtri.cerca = "  " + k.testo + " ";
    ASSERT_TRUE(e.EseguiQueryArticoli(-1)) << k.modo;
    // The lists are compared in order, so an expected {a, b} fails if the same ids come back
    // reversed.
    EXPECT_EQ(Caricati(e), k.attesi) << k.modo << " " << k.testo.toStdString();
  }
}

TEST_F(Elenco, FiltriEDescrizione) {
  // Stock 5 against a minimum of 10 puts this item below its minimum. The third item has stock -1
  // and no minimum given, and is expected under the same filter, while the second, with 3 and no
  // minimum, is not.
  const qint64 a = Voce("D1", "DESCRIZIONE, GIAC, SCMIN, GRUPPOMERC, FAMSCO",
                        {"tubo rame", 5, 10, "IDRAULICA.TUBI", "FS1"});
  const qint64 b = Voce("D2", "DESCRIZIONE, GIAC, GRUPPOMERC", {"cavo rame", 3, "ELETTRICO"});
  const qint64 c = Articolo("G", "H", "D3", "DESCRIZIONE, GIAC", {"tubo ferro", -1});
  Esegui("insert into COLLOCAZIONI (ARTICOLO, POSIZIONE1, POSIZIONE2) values (?, 'A', '1')", {b});
  struct Caso {
    const char* nome;
    std::function<void(FiltriArticoli&)> imposta;
    QList<qint64> attesi;
  };
  // Each code filter looks at its own part and ignores the other: G.X finds c through the first
  // part although no item has X, and Z.C finds a and b through the second. The group filter takes
  // a parent name, so IDRAULICA covers IDRAULICA.TUBI. In the description a blank separates words
  // that must all occur, and a plus sign separates alternatives.
  const QList<Caso> casi = {
      {"tubo AND rame", [](FiltriArticoli& f) { f.descrizione = true; f.testoDescrizione = "tubo rame"; }, {a}},
      {"tubo OR cavo", [](FiltriArticoli& f) { f.descrizione = true; f.testoDescrizione = "tubo+cavo"; f.descrizioneOr = true; }, {a, b, c}},
      {"giacenza positiva", [](FiltriArticoli& f) { f.giacenzaPositiva = true; }, {a, b}},
      {"sottoscorta", [](FiltriArticoli& f) { f.sottoscorta = true; }, {a, c}},
      {"gruppo", [](FiltriArticoli& f) { f.gruppo = true; f.testoGruppo = "IDRAULICA"; }, {a}},
      {"cod1", [](FiltriArticoli& f) { f.cod1 = true; f.testoCodice = "G.X"; }, {c}},
      {"cod2", [](FiltriArticoli& f) { f.cod2 = true; f.testoCodice = "Z.C"; }, {a, b}},
      {"collocazione", [](FiltriArticoli& f) { f.posizione1 = "A"; f.posizione2 = "1"; }, {b}},
      {"famiglia", [](FiltriArticoli& f) { f.famsco = "FS1"; }, {a}},
      // A quote in a value is a value, never statement text.
      {"apice", [](FiltriArticoli& f) { f.famsco = "x' or '1'='1"; }, {}},
  };
  // A new list for each case starts from default filters, so a condition set by one case cannot
  // narrow the next.
  for (const Caso& k : casi) {
    ElencoArticoli e(dm);
    k.imposta(e.filtri);
    ASSERT_TRUE(e.EseguiQueryArticoli(-1)) << k.nome;
    EXPECT_EQ(Caricati(e), k.attesi) << k.nome;
  }
}

// The administrator's condition holds in every statement, whichever way the items are read.
TEST_F(Elenco, FiltroUtenteOvunque) {
  // The two items differ in group and in the last EAN digits, while the searches below match both
  // on code, EAN prefix and description. The user's condition alone can therefore separate them.
  const qint64 a = Voce("K1", "GRUPPOMERC, CODICEEAN13, DESCRIZIONE", {"OK", "8000000000017", "vite inox"});
  const qint64 b = Voce("K2", "GRUPPOMERC, CODICEEAN13, DESCRIZIONE", {"NO", "8000000000024", "vite inox"});
  // Both items move inside the 2024 range, so the date filter by itself would return both.
  Movimento(a, "2024-03-01", "SCARICO", 1, 10);
  Movimento(b, "2024-03-01", "SCARICO", 1, 10);
  // The list code LISK is tied to b alone, the item that the user's condition excludes.
  Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, CODICELIS) values (1, ?, 'MEF', "
         "'LISK')", {b});
  FiltroUtente("GRUPPOMERC='OK'");
  struct Caso {
    const char* nome;
    std::function<void(FiltriArticoli&)> imposta;
    bool ovunque;
  };
  const QList<Caso> casi = {
      {"filtrata", [](FiltriArticoli& f) { f.cerca = "K"; }, false},
      {"barcode", [](FiltriArticoli& f) { f.modo = 5; f.cerca = "80000000000"; }, false},
      {"movimentati", [](FiltriArticoli& f) { f.movimentati = true; f.dal = {2024, 1, 1}; f.al = {2024, 12, 31}; }, false},
      {"ovunque parole", [](FiltriArticoli& f) { f.cerca = "vite inox"; }, true},
      {"ovunque listino", [](FiltriArticoli& f) { f.cerca = "LISK"; }, true},
  };
  for (const Caso& k : casi) {
    ElencoArticoli e(dm);
    k.imposta(e.filtri);
    ASSERT_TRUE(k.ovunque ? e.EseguiQueryArticoliOmni() : e.EseguiQueryArticoli(-1)) << k.nome;
    // Searching LISK reaches only b, whose group is NO, so the correct result is empty. The other
    // cases must return a alone.
    const QList<qint64> attesi = QString(k.nome) == "ovunque listino" ? QList<qint64>{} : QList<qint64>{a};
    EXPECT_EQ(Caricati(e), attesi) << k.nome;
  }
}

TEST_F(Elenco, OvunqueDueParoleEdIlListino) {
  // Both words occur here, though not side by side with nothing after them. W2 has only one of the
  // words and must stay out, and W3 has neither in its description but is reached through its
  // price list code.
  const qint64 a = Voce("W1", "DESCRIZIONE", {"presa schuko bianca"});
  Voce("W2", "DESCRIZIONE", {"presa nera"});
  const qint64 c = Voce("W3", "DESCRIZIONE", {"altro"});
  Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, CODICELIS) values (1, ?, 'MEF', "
         "'presa schuko')", {c});
  ElencoArticoli e(dm);
  e.filtri.cerca = "presa schuko";
  ASSERT_TRUE(e.EseguiQueryArticoliOmni());
  QList<qint64> ids = Caricati(e);
  // Sorted before comparing, because the test fixes which items are found and not the order in
  // which the two sources deliver them.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<qint64>{a, c}));
}

TEST_F(Elenco, UnaLetturaFermataTieneLeSueRighe) {
  for (int k = 0; k < 300; ++k) Voce(QString("S%1").arg(k));
  ElencoArticoli e(dm);
  // The stop is requested from inside the load, by the progress callback. The callback captures e
  // by reference and is stored in e itself, so both have the same lifetime.
  e.progresso = [&e](int copiate, int) {
    if (copiate >= 150) e.Ferma();
  };
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  // Exactly 150 requires that progress is reported at row 150 and that the stop takes effect
  // before the next row is copied. Reporting every 100 rows, for instance, would leave 200.
  EXPECT_EQ(e.TMemArt().RecordCount(), 150);
  EXPECT_FALSE(e.InCaricamento());
}

TEST_F(Elenco, UnaIstruzioneRifiutataRitornaInAttesa) {
  ElencoArticoli e(dm);
  // The second argument takes the place of the built statement. After the database refuses it, the
  // list must be idle again, with its table open and empty and a single message shown, so that the
  // same object can load again below.
  EXPECT_FALSE(e.EseguiQueryArticoli(-1, "select * from NESSUNA_TABELLA"));
  EXPECT_FALSE(e.InCaricamento());
  EXPECT_TRUE(e.TMemArt().Active());
  EXPECT_EQ(e.TMemArt().RecordCount(), 0);
  EXPECT_EQ(Messaggi().size(), 1);
  Voce("R1");
  EXPECT_TRUE(e.EseguiQueryArticoli(-1));
  EXPECT_EQ(e.TMemArt().RecordCount(), 1);
}

TEST_F(Elenco, BarcodeLettoSenzaArticolo) {
  Voce("B1", "CODICEEAN13", {"8001234567890"});
  Voce("B2", "CODICEEAN13", {"8001234567891"});
  struct Caso {
    QString letto;
    int righe;
    bool avviso;
  };
  // A full 13-digit code loads its item, and an unknown one warns and empties the search box. The
  // 12-digit text is the beginning of both stored codes, yet it must neither warn nor be cleared,
  // since the reading may still be going on.
  for (const Caso& k : {Caso{"8001234567890", 1, false}, Caso{"8009999999999", 0, true},
                        Caso{"800123456789", 0, false}}) {
    // The messages belong to the fixture and outlive each list, so they are cleared for every
    // case.
    interazione.messaggi.clear();
    ElencoArticoli e(dm);
    e.filtri.modo = 5;
    e.filtri.cerca = k.letto;
    e.EdCercaPropertiesChange();
    if (k.letto.size() == 13) { EXPECT_EQ(e.TMemArt().RecordCount(), k.righe); }
    EXPECT_EQ(e.filtri.cerca.isEmpty(), k.avviso);
    EXPECT_EQ(Messaggi(), k.avviso ? QStringList{"Impossibile posizionarsi sull'articolo "
                                                  "desiderato. \rArticolo non presente in "
                                                  "anagrafica. "}
                                   : QStringList{});
  }
}

TEST_F(Elenco, RegoleDiPostaEColori) {
  dm.ObsolescenzaPrezzi = 45;
  // Availability is stock plus ordered from suppliers minus ordered by customers, here -2 + 4 - 1
  // = 1. The price is 50 days old against a limit of 45, while the second item's 10 days stay
  // within it.
  const qint64 a = Voce("P1", "GIAC, QTAOAF, QTAODC, DATAULTPREZZO",
                        {-2, 4, 1, QDate::currentDate().addDays(-50)});
  const qint64 b = Voce("P2", "GIAC, DATAULTPREZZO", {5, QDate::currentDate().addDays(-10)});
  ElencoArticoli e(dm);
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  // Value reads the row under the cursor, so each group of checks first moves the cursor to its
  // item.
  ASSERT_TRUE(e.PosizionaMemArt(a));
  EXPECT_EQ(e.TMemArt().Value("DISPO").toDouble(), 1);
  // The expected 22 is neither the age of 50 days nor the 5 days past the limit; it equals 45 / 2
  // without its fraction. A price within the limit gives 0.
  EXPECT_EQ(e.TMemArt().Value("GIORNIOBSOLESCENZA").toInt(), 22);
  EXPECT_EQ(e.TMemArt().Value("SELEZIONATO").toString(), "N");
  ASSERT_TRUE(e.PosizionaMemArt(b));
  EXPECT_EQ(e.TMemArt().Value("GIORNIOBSOLESCENZA").toInt(), 0);
}

TEST_F(Elenco, SpunteInDueRicercheEOrdine) {
  const qint64 a = Voce("T1"), b = Voce("T2"), c = Voce("U1");
  ElencoArticoli e(dm);
  e.filtri.cerca = "T";
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  ASSERT_TRUE(e.Spunta(a, true));
  ASSERT_TRUE(e.Spunta(b, true));
  // The second search replaces the grid's rows, but the ticks on the T items live in the
  // selections table and must survive it.
  e.filtri.cerca = "U";
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  ASSERT_TRUE(e.Spunta(c, true));
  // Held by reference, so the later counts on s follow every change the list makes.
  MemTable& s = e.TMemSelezioni();
  ASSERT_EQ(s.RecordCount(), 3);
  QList<int> ordini;
  for (bool ok = s.First(); ok; ok = s.Next()) {
    ordini << s.Value("ORDINE").toInt();
    EXPECT_EQ(s.Value("_QTASEL").toDouble(), 1);  // ticked with 0: Forza_Qta_1
  }
  EXPECT_EQ(ordini, (QList<int>{1, 2, 3}));
  EXPECT_EQ(e.CaptionSelezioni(), "ARTICOLI SELEZIONATI: 3");
  // Unticked in the selections: unticked in the grid where it is loaded.
  ASSERT_TRUE(e.SpuntaSelezione(c, false));
  ASSERT_TRUE(e.PosizionaMemArt(c));
  EXPECT_EQ(e.TMemArt().Value("SELEZIONATO").toString(), "N");
  EXPECT_EQ(s.RecordCount(), 2);
  // A new search shows an earlier selection unticked, and keeps it.
  e.filtri.cerca = "T";
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  ASSERT_TRUE(e.PosizionaMemArt(a));
  EXPECT_EQ(e.TMemArt().Value("SELEZIONATO").toString(), "N");
  EXPECT_EQ(s.RecordCount(), 2);
  e.Rimuoviselezioni1Click();
  EXPECT_EQ(s.RecordCount(), 0);
  EXPECT_EQ(e.CaptionSelezioni(), "ARTICOLI SELEZIONATI");
}

TEST_F(Elenco, QuantitaMenoUnoChiedeUMeQuantita) {
  const qint64 a = Voce("Q1", "UM", {"PZ"});
  struct Caso {
    QList<QPair<int, QVariant>> risposte;
    double quantita;
    QString um;
  };
  // With no answer queued the dialog counts as cancelled: the quantity becomes 0, not the 1 given
  // by the tick, and the item's own unit stays. The second case answers with unit MT and 2.5, and
  // both are stored.
  for (const Caso& k : {Caso{{}, 0, "PZ"}, Caso{{{1, QVariantList{"MT", 2.5}}}, 2.5, "MT"}}) {
    ElencoArticoli e(dm);
    ASSERT_TRUE(e.EseguiQueryArticoli(-1));
    ASSERT_TRUE(e.Spunta(a, true));
    // Cleared after the tick, so the count below concerns only the dialog opened by the quantity
    // -1.
    dialoghi->chiesti.clear();
    dialoghi->risposte = k.risposte;
    ASSERT_TRUE(e.ImpostaQuantita(a, -1));
    ASSERT_EQ(dialoghi->chiesti.size(), 1);
    EXPECT_EQ(dialoghi->chiesti.first().capt, "UM/Quantità");
    EXPECT_EQ(e.TMemSelezioni().Value("_QTASEL").toDouble(), k.quantita);
    EXPECT_EQ(e.TMemSelezioni().Value("UM").toString().trimmed(), k.um);
    // The quantity's post gives the row the next order number.
    EXPECT_EQ(e.TMemSelezioni().Value("ORDINE").toInt(), 2);
  }
}

TEST_F(Elenco, SelezionaTuttoInvertiEQuantitaGiacenza) {
  const qint64 a = Voce("V1", "GIAC", {4}), b = Voce("V2", "GIAC", {7}), c = Voce("V3");
  ElencoArticoli e(dm);
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  ASSERT_TRUE(e.Spunta(a, true));
  // 203 inverts the ticks: a was the only one, so b and c remain. 201 then adds just the shown
  // rows it is given, here a, and reaches 3. 202 clears them all.
  e.Selezionatutto1Click(203);
  EXPECT_EQ(e.NumeroSelezioni(), 2);
  const QList<qint64> mostrati{a};
  e.Selezionatutto1Click(201, &mostrati);
  EXPECT_EQ(e.NumeroSelezioni(), 3);
  // Mode 2 writes the stock with its sign reversed, so the 7 in stock for b becomes -7.
  e.Impostaquantitgiacenza1Click(2);
  ASSERT_TRUE(e.TMemSelezioni().Locate("PROGRESSIVO", b));
  EXPECT_EQ(e.TMemSelezioni().Value("_QTASEL").toDouble(), -7);
  e.Selezionatutto1Click(202);
  EXPECT_EQ(e.NumeroSelezioni(), 0);
  Q_UNUSED(c);
}

TEST_F(Elenco, TrascinaSoloLeSelezioniEScegli) {
  const qint64 a = Voce("X1"), b = Voce("X2"), c = Voce("X3");
  ElencoArticoli e(dm);
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  QStringList ids;
  // With nothing ticked the dragged row itself travels. Once a and b are ticked they travel
  // instead, and the dragged c is left out because it is not ticked.
  GetValoreCampiFromXML("ARTICOLI_OV", "PROGRESSIVO", ids, e.TestoTrascinamento(c));
  EXPECT_EQ(ids, QStringList{QString::number(c)});
  ASSERT_TRUE(e.Spunta(a, true));
  ASSERT_TRUE(e.Spunta(b, true));
  GetValoreCampiFromXML("ARTICOLI_OV", "PROGRESSIVO", ids, e.TestoTrascinamento(c));
  EXPECT_EQ(ids, (QStringList{QString::number(a), QString::number(b)}));
  EXPECT_EQ(e.Scegli(0), 0);
  // The choice takes the row it is given even while a and b are ticked, leaves its XML in
  // RisultatoModale and answers 6. Without a row it answers 0.
  EXPECT_EQ(e.Scegli(c), 6);
  GetValoreCampiFromXML("ARTICOLI_OV", "PROGRESSIVO", ids, dm.RisultatoModale);
  EXPECT_EQ(ids, QStringList{QString::number(c)});
}

TEST_F(Elenco, CaduteSuCollocazioneEGruppo) {
  const qint64 a = Voce("Y1"), b = Voce("Y2");
  ElencoArticoli e(dm);
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  ASSERT_TRUE(e.Spunta(a, true));
  ASSERT_TRUE(e.Spunta(b, true));
  // The text carries the ids, so it can be dropped a second time below, after the first drop has
  // emptied the selections.
  const QString testo = e.TestoTrascinamento(a);
  // XML with another root element is refused before anything is written.
  EXPECT_FALSE(e.AccettatoreCollocazioneDrop("<ALTRO><RIGHE/></ALTRO>", "Z", "9"));
  ASSERT_TRUE(e.AccettatoreCollocazioneDrop(testo, "S1", "R2"));
  EXPECT_EQ(Sql("select count(*) from COLLOCAZIONI where POSIZIONE1='S1' and POSIZIONE2='R2'").toInt(), 2);
  EXPECT_EQ(e.NumeroSelezioni(), 0);
  // The quote belongs to the group name and must be stored as it is; it is doubled only in the
  // checking statement.
  ASSERT_TRUE(e.AccettatoreGruppoMercDrop(testo, "GRUPPO'X"));
  EXPECT_EQ(Sql("select count(*) from ARTICOLI where GRUPPOMERC='GRUPPO''X'").toInt(), 2);
  SolaLettura();
  EXPECT_FALSE(e.AccettatoreGruppoMercDrop(testo, "ALTRO"));
}

TEST_F(Elenco, CancellaUnArticoloUsatoSuQuattroRighe) {
  const qint64 a = Voce("Z1"), b = Voce("Z2");
  // Four document lines use a and one uses b, so the count in the warning and the untouched line
  // can be told apart.
  for (int k = 0; k < 4; ++k) Movimento(a, "2024-01-01", "SCARICO", 1, 1);
  Movimento(b, "2024-01-01", "SCARICO", 1, 1);
  ElencoArticoli e(dm);
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  // 100 accepts and 101 refuses. Deleting a used item asks twice, and refusing the second question
  // must leave the item in place.
  interazione.risposte = {100, 101};  // the second question refused
  EXPECT_FALSE(e.B0Click(3, a));
  EXPECT_EQ(Sql("select count(*) from ARTICOLI where PROGRESSIVO=?", {a}).toInt(), 1);
  interazione.messaggi.clear();
  interazione.risposte = {100, 100};
  ASSERT_TRUE(e.B0Click(3, a));
  ASSERT_EQ(Messaggi().size(), 3);
  EXPECT_TRUE(Messaggi()[1].startsWith("La cancellazione di questo articolo coinvolge nr. 4righe"));
  EXPECT_EQ(Messaggi()[2], "Cancellazione eseguita con successo.");
  EXPECT_EQ(Sql("select count(*) from ARTICOLI where PROGRESSIVO=?", {a}).toInt(), 0);
  // The document lines are not deleted with the item: they become type G with item 0 and an empty
  // code, so the documents keep all their lines.
  EXPECT_EQ(Sql("select count(*) from DOCD where TIPORIGA='G' and ARTICOLO=0 and CODCOMPOSTO=''").toInt(), 4);
  EXPECT_EQ(Sql("select count(*) from DOCD where ARTICOLO=?", {b}).toInt(), 1);
}

TEST_F(Elenco, AliquotaSuDodiciRigheMostrate) {
  Esegui("update or insert into ALIVA (CODICE, DESCALIQUOTA) values ('022', 'IVA 22')");
  Esegui("update or insert into ALIVA (CODICE, DESCALIQUOTA) values ('010', 'IVA 10')");
  QList<qint64> ids;
  for (int k = 0; k < 13; ++k) ids << Voce(QString("I%1").arg(k), "CATIVA", {"004"});
  ElencoArticoli e(dm);
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  // Thirteen items are loaded but only twelve are passed as shown. The last must keep 004, which
  // proves that the command follows the given list and not the loaded table.
  const QList<qint64> mostrati = ids.mid(0, 12);
  dialoghi->risposte = {{1, 0}};  // the first code, "010"
  EXPECT_EQ(e.ImpostazionealiquotaIVAsuarticoliavideo1Click(mostrati), 12);
  EXPECT_EQ(Sql("select count(*) from ARTICOLI where CATIVA='010'").toInt(), 12);
  EXPECT_EQ(Sql("select CATIVA from ARTICOLI where PROGRESSIVO=?", {ids.last()}).toString().trimmed(), "004");
}

TEST_F(Elenco, BarcodeInterno) {
  dm.registra<IServiziVariDM>(std::make_unique<ServiziVari>(dm));
  const qint64 a = Voce("E1");
  const qint64 b = Voce("E2", "CODICEEAN13", {"1234"});
  ElencoArticoli e(dm);
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  // Mode 4 fills only missing codes, so b keeps 1234 and the result counts one item.
  EXPECT_EQ(e.Generabarcodedifantasia1Click(4, {a, b}), 1);
  // The expected code is an 8, then the id padded to 11 digits, then the EAN-13 check digit.
  QString atteso = "8" + QString::number(a).rightJustified(11, '0');
  int dispari = 0, pari = 0;
  // Indexes start at 0, so even ones are the odd positions, with weight 1, and odd ones weigh 3.
  // For id 25 the digits are 800000000025: 8 + 2 = 10 and 3 * 5 = 15 make 25, and the check digit
  // is 5. The outer remainder below turns a result of 10 into 0.
  for (int i = 0; i < 12; ++i) (i % 2 ? pari : dispari) += atteso[i].digitValue();
  atteso += QString::number((10 - (dispari + 3 * pari) % 10) % 10);
  EXPECT_EQ(Sql("select CODICEEAN13 from ARTICOLI where PROGRESSIVO=?", {a}).toString(), atteso);
  EXPECT_EQ(Sql("select CODICEEAN13 from ARTICOLI where PROGRESSIVO=?", {b}).toString(), "1234");
  // Overwriting all: b gets its own; a code another item holds is not taken.
  Esegui("update ARTICOLI set CODICEEAN13=? where PROGRESSIVO=?", {atteso, b});
  Esegui("update ARTICOLI set CODICEEAN13='' where PROGRESSIVO=?", {a});
  EXPECT_EQ(e.Generabarcodedifantasia1Click(3, {a}), 0);
  EXPECT_EQ(Sql("select CODICEEAN13 from ARTICOLI where PROGRESSIVO=?", {a}).toString(), "");
}

TEST_F(Elenco, VoceGestitoDelMenu) {
  const qint64 a = Voce("G1"), b = Voce("G2", "GESTITO", {"N"});
  ElencoArticoli e(dm);
  // Needed for b to load at all, since the default shows managed items only.
  e.filtri.soloGestiti = false;
  ASSERT_TRUE(e.EseguiQueryArticoli(-1));
  // The number is the command the menu would run: 2 for a managed item, which turns it to N, and 1
  // for one that is not. After the command the same item therefore offers 1.
  EXPECT_EQ(e.PopupGrigliaPopup(a).numero, 2);
  EXPECT_EQ(e.PopupGrigliaPopup(b).caption, "Imposta come \"GESTITO\"");
  ASSERT_TRUE(e.Comando("ImpostacomeGESTITO1Click", 2, a));
  EXPECT_EQ(Sql("select GESTITO from ARTICOLI where PROGRESSIVO=?", {a}).toString().trimmed(), "N");
  EXPECT_EQ(e.PopupGrigliaPopup(a).numero, 1);
  EXPECT_FALSE(e.Comando("ImpostacomeGESTITO1Click", 3, 0));  // an empty grid: nothing
}

}  // namespace
}  // namespace orv::test
