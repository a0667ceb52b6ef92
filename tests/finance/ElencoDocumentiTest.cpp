// The document list's engine on a real main database: the query's filters (types marked to be
// left out, the purchase date, the job path, the blank year, the subject and the user's filter),
// the derived columns of a row, and the commands on listed documents.
#include <gtest/gtest.h>

#include <algorithm>

#include <QSqlField>
#include <QRegularExpression>
#include <QSqlQuery>

#include "core/datamodule/Login.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/finance/SupportoElenco.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;
using orv::test::ProgrammaDM;
using orv::test::SupportoElenco;

// --- the row rule, without a database -----------------------------------------------------------

int Ix(const QString& nome) {
  const auto& c = CampiTDoc();
  for (int i = 0; i < c.size(); ++i)
    if (c.at(i).Nome == nome) return i;
  // Callers use the result at once as an index into the row, so each field name in the case table
  // must exist in CampiTDoc.
  return -1;
}

// One case of the row rule: valori holds the fields set beforehand, campo the single field checked
// afterwards. Fields not listed stay null, so a case also shows how the rule treats missing
// values.
struct CasoRiga {
  const char* nome;
  QList<QPair<QString, QVariant>> valori;
  const char* campo;
  QVariant atteso;
};

TEST(RegolaRigaDoc, TabellaDeiCasi) {
  // The ages in the table are counted from this fixed day. A delivery to a public office 16 days
  // old counts as accepted, while one 15 days old is still waiting.
  const QDate oggi(2024, 6, 30);
  // The commission labels compare three totals: with 100 due and 100 accrued, 120 paid is in
  // excess; with 60 accrued and 30 paid, both parts are partial. For a return (RVE) the amount
  // changes sign, 50 becoming -50, but the label is still chosen on absolute values.
  const QList<CasoRiga> casi = {
      {"maturata e liquidata in eccesso",
       {{"CATEGORIADOC", "FATTURAZIONE"}, {"TOTPROVVIGIONE", 100.0}, {"TOTPROVVMATURATA", 100.0},
        {"TOTPROVVIGIONELIQUIDATA", 120.0}},
       "LIQUIDAZIONE_PROVVIGIONE", "MATURATA - LIQUIDATA IN ECCESSO"},
      {"parzialmente maturata, parzialmente liquidata",
       {{"CATEGORIADOC", "FATTURAZIONE"}, {"TOTPROVVIGIONE", 100.0}, {"TOTPROVVMATURATA", 60.0},
        {"TOTPROVVIGIONELIQUIDATA", 30.0}},
       "LIQUIDAZIONE_PROVVIGIONE", "PARZIALMENTE MATURATA - PARZIALMENTE LIQUIDATA"},
      {"non maturata",
       {{"CATEGORIADOC", "FATTURAZIONE"}, {"TOTPROVVIGIONE", 100.0}},
       "LIQUIDAZIONE_PROVVIGIONE", "NON MATURATA - NON LIQUIDATA"},
      {"reso: etichetta sui valori assoluti",
       {{"CATEGORIADOC", "FATTURAZIONE"}, {"FLAG_SYS", "RVE"}, {"TOTPROVVIGIONE", 50.0},
        {"TOTPROVVMATURATA", 50.0}, {"TOTPROVVIGIONELIQUIDATA", 50.0}},
       "LIQUIDAZIONE_PROVVIGIONE", "MATURATA - LIQUIDATA"},
      {"reso: provvigione negativa",
       {{"CATEGORIADOC", "FATTURAZIONE"}, {"FLAG_SYS", "RVE"}, {"TOTPROVVIGIONE", 50.0}},
       "TOTPROVVIGIONE", -50.0},
      {"fuori fatturazione",
       {{"CATEGORIADOC", "BOLLETTAZIONE"}, {"TOTPROVVIGIONE", 50.0}},
       "LIQUIDAZIONE_PROVVIGIONE", "DISPONIBILE SOLO SU FATTURAZIONE"},
      {"PA consegnata 16 giorni fa",
       {{"TIPODOCPA", "TD01"}, {"FEL_SERIALE", 7}, {"FEL_ULTSTATO", "CONSEGNATA"},
        {"IPASOGGETTO", "UFABCD"}, {"FEL_DATAULTSTATO", oggi.addDays(-16)}},
       "STATO_FE", "ACCETTATA PER DECORRENZA TERMINI"},
      {"PA consegnata 15 giorni fa",
       {{"TIPODOCPA", "TD01"}, {"FEL_SERIALE", 7}, {"FEL_ULTSTATO", "CONSEGNATA"},
        {"IPASOGGETTO", "UFABCD"}, {"FEL_DATAULTSTATO", oggi.addDays(-15)}},
       "STATO_FE", "CONSEGNATA IN ATTESA ACCETTAZIONE"},
      {"privato consegnata",
       {{"TIPODOCPA", "TD01"}, {"FEL_SERIALE", 7}, {"FEL_ULTSTATO", "CONSEGNATA"},
        {"IPASOGGETTO", "0000000"}, {"FEL_DATAULTSTATO", oggi.addDays(-40)}},
       "STATO_FE", "CONSEGNATA"},
      {"inviata da 5 giorni",
       {{"TIPODOCPA", "TD01"}, {"FEL_SERIALE", 7}, {"FEL_ULTSTATO", "INVIATA"},
        {"FEL_DATAULTSTATO", oggi.addDays(-5)}},
       "STATO_FE", "INVIATA (DA RICONTROLLARE)"},
      {"non inviata del 2010 mai urgente",
       {{"TIPODOCPA", "TD01"}, {"DATAEMISS", QDate(2010, 1, 1)}}, "STATO_FE", "NON INVIATA"},
      {"non inviata da 4 giorni",
       {{"TIPODOCPA", "TD01"}, {"DATAEMISS", oggi.addDays(-4)}}, "STATO_FE",
       "DA INVIARE CON URGENZA"},
      {"non monitorabile", {}, "STATO_FE", "NON MONITORABILE"},
      {"offerta senza stato", {{"CATEGORIADOC", "PREVENTIVAZIONE"}}, "ICONA",
       "OFFERTA PRESA IN CARICO"},
      {"ordine senza collegamenti", {{"CATEGORIADOC", "ORDINE"}}, "ICONA", "INEVASO"},
      {"ordine collegato", {{"CATEGORIADOC", "ORDINE"}, {"SEGUEF", "41"}, {"DOCDEST", "DDT_4|"}},
       "ICONA", "DOC. COLLEGATO/I"},
      {"bolla fatturata", {{"CATEGORIADOC", "BOLLETTAZIONE"}, {"SEGUEF", "S"}, {"DOCDEST", "FAT_9|"}},
       "ICONA", "FATTURATO"},
      {"bolla in visione rientrata",
       {{"CATEGORIADOC", "BOLLETTAZIONE"}, {"SEGUEF", "V"}, {"DOCDEST", "RDT_9|"}}, "ICONA",
       "RIENTRATO"},
      {"rapportino bollettato e fatturato",
       {{"CATEGORIADOC", "LAVORO"}, {"DOCDEST", "DDT_3|FAT_4|"}}, "ICONA",
       "BOLLETTATO E FATTURATO"},
      {"livelli della commessa", {{"CODICECOMPLETOCOMMESSA", "A.B.C"}}, "COMMESSA_LIV1", "B"},
      {"commessa senza punto", {{"CODICECOMPLETOCOMMESSA", "A"}}, "COMMESSA_LIV0", "A"},
      {"selezione nulla", {}, "SELEZIONATO", "N"},
      {"contatore", {{"CONTIENEARTICOLI", 4}}, "CONTIENEARTICOLI", 1},
  };
  for (const CasoRiga& c : casi) {
    SCOPED_TRACE(c.nome);
    // The row has one slot for each field of CampiTDoc, in the same order, which is what makes
    // Ix() usable as an index.
    QVector<QVariant> r(CampiTDoc().size());
    for (const auto& [campo, v] : c.valori) r[Ix(campo)] = v;
    // The rule works in place and may replace an input with its derived value: CONTIENEARTICOLI
    // goes in as 4 and comes out as 1.
    RegolaRigaDoc(r, oggi);
    // The type of the expected value picks the comparison: a double is compared as a number,
    // anything else as text, so the integer 1 matches "1".
    if (c.atteso.typeId() == QMetaType::Double)
      EXPECT_DOUBLE_EQ(r[Ix(c.campo)].toDouble(), c.atteso.toDouble());
    else
      EXPECT_EQ(r[Ix(c.campo)].toString(), c.atteso.toString());
  }
}

// The date is read from the end of the caption. When it can't be read, the result is the last day
// of 2100 and not an invalid date.
TEST(DataLiquidazioni, DallaCaption) {
  EXPECT_EQ(DataLiquidazioniDaCaption("Considera liquidazioni al: 15/03/2024"), QDate(2024, 3, 15));
  EXPECT_EQ(DataLiquidazioniDaCaption("Considera liquidazioni al: ??"), QDate(2100, 12, 31));
}

TEST(FiltroUtente, UnaSolaEspressione) {
  // The filter must be one self-contained expression. "1=1) or (1=1" has as many closing brackets
  // as opening ones but closes one before opening it, so counting them would not be enough to
  // refuse it. Likewise a ";" is judged by whether it stands inside a literal.
  const QList<QPair<QString, bool>> casi = {
      {"", true},
      {"TIPODOC='FAT'", true},
      {"(AGE=3) or (AGE=4)", true},
      {"RAGSOC1 like '%;%'", true},  // a ";" inside a literal
      {"1=1; delete from DOCT", false},
      {"1=1 -- commento", false},
      {"1=1 /* x */", false},
      {"PROGRESSIVO in (select PROGRESSIVO from DOCT)", false},
      {"1=1) or (1=1", false},
      {"TIPODOC='FAT", false},
  };
  for (const auto& [f, valido] : casi) {
    QString e;
    // The setting's name is passed in so that the error can tell the user which filter to correct.
    EXPECT_EQ(FiltroUtenteValido(f, "FILTRO_DOC", &e), valido) << f.toStdString();
    if (!valido) EXPECT_TRUE(e.contains("FILTRO_DOC")) << e.toStdString();
  }
}

TEST(TracciaReset, TieneISegniPiuRecentiInteri) {
  // Each mark is enclosed in its own pair of bars, so two neighbours meet as "||". Lowercase
  // letters are dropped: "mario-1" leaves only "-1".
  EXPECT_EQ(TracciaReset(QString(), "MARIO-20240101-RESET"), "|MARIO-20240101-RESET|");
  EXPECT_EQ(TracciaReset("|A|", "mario-1"), "|A||-1|");
  QString t;
  // A mark like |UTENTE19-20240101-RESET| takes 25 characters, so at most four of that length fit
  // in the limit of 100 and the oldest have to go.
  for (int i = 0; i < 20; ++i) t = TracciaReset(t, QStringLiteral("UTENTE%1-20240101-RESET").arg(i));
  EXPECT_LE(t.size(), 100);
  EXPECT_TRUE(t.endsWith("|UTENTE19-20240101-RESET|"));
  EXPECT_TRUE(t.startsWith("|UTENTE"));
  // An even number of bars, together with the start and end checked above, shows that no mark was
  // cut in half.
  EXPECT_EQ(t.count('|') % 2, 0);
}

// --- the query on the database -----------------------------------------------------------------

class Elenco : public SupportoElenco {};

TEST_F(Elenco, FiltriDellaQuery) {
  tipo("ZFA", "VEN", "FATTURAZIONE");
  // The "S" marks the type as left out of the list. Its document appears only when the type is
  // chosen by name.
  tipo("ZES", "VEN", "FATTURAZIONE", "S");
  tipo("ZAC", "ACQ", "FATTURAZIONE");
  cantiere(12, 0, "C12");
  cantiere(34, 12, "S34");
  documento(1, "ZFA", QDate(2024, 3, 1));
  documento(2, "ZES", QDate(2024, 3, 2));
  // A purchase document issued in December 2023 but created on 5 January 2024: it must be found
  // under 2024, and under January.
  documento(3, "ZAC", QDate(2023, 12, 20), {{"DATACREAZ", QDate(2024, 1, 5)}});
  // COMMESSA holds a path of job ids, here sub-job 34 under job 12. The next document has job 123,
  // which starts with the same digits and must not be taken for a part of job 12.
  documento(4, "ZFA", QDate(2023, 12, 20), {{"COMMESSA", "12.34"}});
  documento(5, "ZFA", QDate(1950, 5, 5), {{"COMMESSA", "123"}});
  // A document without an issue date is still listed, whatever the period: it is expected under
  // the year 2024, under January and under the blank year.
  documento(6, "ZFA", QDate(), {{"AGE", 900}});
  soggetto(900, "AGENTE UNO", "A");

  struct Caso {
    const char* nome;
    QString tipi, periodo, anno;
    ParametriElenco p;
    QList<qint64> attesi;
  };
  ParametriElenco commessa;
  commessa.modoCommessa = true;
  commessa.commessaCompleta = "12";
  ParametriElenco agente;
  // With type "A" the subject is looked for as the document's agent, so document 6 is found
  // through AGE.
  agente.soggetto = 900;
  agente.tipoSoggetto = "A";
  const QList<Caso> casi = {
      {"TUTTI lascia fuori i tipi da escludere", "TUTTI", "TUTTO L'ANNO", "2024", {}, {1, 3, 6}},
      {"NESSUNO come TUTTI", "NESSUNO", "TUTTO L'ANNO", "2024", {}, {1, 3, 6}},
      {"un tipo escluso scelto apposta", "ZES", "TUTTO L'ANNO", "2024", {}, {2}},
      {"acquisto ricevuto nel periodo", "ZAC;ZFA", "GENNAIO", "2024", {}, {3, 6}},
      {"anno vuoto: 1900-2050", "ZFA", "TUTTO L'ANNO", "", {}, {1, 4, 5, 6}},
      {"commessa e sottocommesse", "TUTTI", "TUTTO L'ANNO", "", commessa, {4}},
      {"agente come intestatario", "TUTTI", "TUTTO L'ANNO", "", agente, {6}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    // A new engine for each case keeps filters and parameters from carrying over to the next.
    ElencoDocumenti e(p.dm());
    e.parametri = c.p;
    e.filtri.tipi = c.tipi;
    e.filtri.periodo = c.periodo;
    e.filtri.anno = c.anno;
    QString errore;
    ASSERT_TRUE(e.Query(&errore)) << errore.toStdString();
    QList<qint64> elencati = e.DocumentiAVideo();
    // The order of the list is not under test, so the ids are sorted before the comparison.
    std::sort(elencati.begin(), elencati.end());
    EXPECT_EQ(elencati, c.attesi);
  }
  // The job's code and description reach the row of the document on the sub-job.
  ElencoDocumenti e(p.dm());
  e.parametri = commessa;
  // Document 4 is from December 2023, so the year is left blank to let it through.
  e.filtri.anno = "";
  ASSERT_TRUE(e.Query());
  ASSERT_TRUE(e.PosizionaSu(4));
  // The row shows the jobs' codes, not the ids of the path: 12.34 becomes C12.S34. Levels count
  // from 0, so level 1 is the sub-job.
  EXPECT_EQ(e.TDoc.Value("CODICECOMPLETOCOMMESSA").toString(), "C12.S34");
  EXPECT_EQ(e.TDoc.Value("COMMESSA_LIV1").toString(), "S34");
}

TEST_F(Elenco, FiltroUtenteRifiutatoENienteElencato) {
  tipo("ZFA", "VEN", "FATTURAZIONE");
  documento(1, "ZFA", QDate(2024, 3, 1));
  // The user's own filter goes through the same check as the table above. A refused filter makes
  // Query() fail before anything is listed.
  utente("FILTRO_DOC", "1=1; delete from DOCT");
  ElencoDocumenti e(p.dm());
  e.filtri.anno = "2024";
  QString errore;
  EXPECT_FALSE(e.Query(&errore));
  EXPECT_TRUE(errore.contains("FILTRO_DOC"));
  EXPECT_EQ(p.valore("select count(*) from DOCT").toInt(), 1);
  // A valid filter that matches nothing is not an error: Query() succeeds and the list is empty.
  utente("FILTRO_DOC", "TIPODOC='XXX'");
  EXPECT_TRUE(e.Query(&errore)) << errore.toStdString();
  EXPECT_TRUE(e.DocumentiAVideo().isEmpty());
}

TEST_F(Elenco, CodiceDiCommessaNonNumericoRifiutato) {
  ElencoDocumenti e(p.dm());
  // A job path is made of numeric ids, as in 12.34. Any other text stops the query with a message.
  e.parametri.commessaCompleta = "12' or '1'='1";
  QString errore;
  EXPECT_FALSE(e.Query(&errore));
  EXPECT_TRUE(errore.contains("Codice di commessa non valido"));
}

// The selector holds the choice as entries to click and turns it to and from the text used in
// filtri.tipi. Headings sit in the same list as the types, so positions are looked up here rather
// than assumed.
TEST_F(Elenco, SelettoreDeiTipi) {
  tipo("ZFA", "VEN", "FATTURAZIONE");
  tipo("ZAC", "ACQ", "FATTURAZIONE");
  SelettoreTipi s;
  ASSERT_TRUE(s.Carica(p.db()));
  EXPECT_EQ(s.Voci().at(0).codice, "TUTTI");
  bool intestazione = false;
  int zfa = -1;
  for (int i = 0; i < s.Voci().size(); ++i) {
    if (s.Voci().at(i).intestazione && s.Voci().at(i).descrizione == "VENDITA") intestazione = true;
    if (s.Voci().at(i).codice == "ZFA") zfa = i;
  }
  EXPECT_TRUE(intestazione);
  // An empty text means no restriction and reads back as TUTTI.
  s.Applica("");
  EXPECT_EQ(s.Testo(), "TUTTI");
  // Clicking a type while TUTTI is on replaces it, it does not add to it.
  s.Clicca(zfa);
  EXPECT_EQ(s.Testo(), "ZFA");
  s.Applica("ZFA;ZAC");
  // The text follows the order of the entries, not the order given, so ZAC comes out before ZFA.
  EXPECT_EQ(s.Testo(), "ZAC;ZFA");
  // Entry 1 is NESSUNO, right after TUTTI. Clicking it clears the types chosen so far.
  s.Clicca(1);
  EXPECT_EQ(s.Testo(), "NESSUNO");
}

// --- commands ---------------------------------------------------------------------------------

TEST_F(Elenco, TreDocumentiDiUnIntestatarioUnaBusta) {
  tipo("ZFA", "VEN", "FATTURAZIONE");
  soggetto(77, "ROSSI SRL");
  soggetto(78, "VERDI SNC");
  for (int i = 1; i <= 3; ++i)
    documento(i, "ZFA", QDate(2024, 3, i), {{"FILIDESTDOC", 77}, {"NUMERAZIONE", QString("N%1").arg(i)}});
  documento(4, "ZFA", QDate(2024, 3, 4), {{"FILIDESTDOC", 78}, {"NUMERAZIONE", "N4"}});
  ElencoDocumenti e(p.dm());
  e.filtri.anno = "2024";
  ASSERT_TRUE(e.Query());
  // Documents 1 to 3 share holder 77 and document 4 belongs to 78, so four selected documents make
  // two envelopes.
  e.Seleziona({1, 2, 3, 4});
  const QList<Busta> b = e.Buste(4);
  ASSERT_EQ(b.size(), 2);
  // The reference joins the type and the document's id, not its NUMERAZIONE, which would give N1.
  EXPECT_EQ(b[0].riferimento, "ZFA_1 | ZFA_2 | ZFA_3");
  EXPECT_EQ(b[0].ragsoc, "ROSSI SRL");
  EXPECT_EQ(b[0].cittaprov, "MILANO (MI)");
  // Only where the address differs: neither has a different address nor a liquidator.
  EXPECT_TRUE(e.Buste(3).isEmpty());
  // The address changes after Query(), and the next call sees it without a new query: the
  // envelopes read the subjects when they are made. Only holder 77 now has a different address,
  // hence a single envelope.
  p.sql("update SOGGETTI set RAGSOC_DV='ROSSI MAGAZZINO', CITTA_DV='LODI', PROV_DV='LO' where "
        "PROGRESSIVO=77");
  const QList<Busta> d = e.Buste(3);
  ASSERT_EQ(d.size(), 1);
  EXPECT_EQ(d[0].ragsoc, "ROSSI MAGAZZINO");
  EXPECT_EQ(d[0].cittaprov, "LODI (LO)");
}

TEST_F(Elenco, RicalcoloCostiSuOgniSelezionato) {
  tipo("ZFA", "VEN", "FATTURAZIONE");
  // The article costs 7 while the rows below are written with a cost of 1, so a recalculated row
  // can be told from an untouched one.
  p.sql("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, COSTONETTISSIMO, PRZQTA) values "
        "(41, 'A41', 'Tubo', 7, 1)");
  for (int i = 1; i <= 3; ++i) {
    documento(i, "ZFA", QDate(2024, 3, i));
    p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, QTA, "
          "COSTONETTOUNIT, CALCOLALO, PRZFISSO) values (?, ?, 10, 'A', 41, 2, 1, 'S', 'N')",
          {100 + i, i});
  }
  ElencoDocumenti e(p.dm());
  e.filtri.anno = "2024";
  ASSERT_TRUE(e.Query());
  // Document 2 is left out on purpose: its row, 102, must keep the old cost of 1 while 101 and 103
  // move to 7.
  e.Seleziona({1, 3});
  EXPECT_TRUE(e.RicalcolaCosti(0).isEmpty());
  EXPECT_DOUBLE_EQ(p.valore("select COSTONETTOUNIT from DOCD where PROGRESSIVO=101").toDouble(), 7);
  EXPECT_DOUBLE_EQ(p.valore("select COSTONETTOUNIT from DOCD where PROGRESSIVO=102").toDouble(), 1);
  EXPECT_DOUBLE_EQ(p.valore("select COSTONETTOUNIT from DOCD where PROGRESSIVO=103").toDouble(), 7);
}

TEST_F(Elenco, ResetDelloStatoConConfermaBuona) {
  tipo("ZFA", "VEN", "FATTURAZIONE", "N", "TD01");
  documento(1, "ZFA", QDate(2024, 3, 1),
            {{"FEL_SERIALE", 55}, {"FEL_ULTSTATO", "INVIATA"}, {"FEL_DATAULTSTATO", QDate(2024, 3, 2)},
             {"FEL_PROGRINVIO", 3}});
  // The reset must be confirmed by a user with a password, so one is created here. It is a
  // different name from the user at work set on the next line.
  ServizioLogin(p.db(), p.dm().FILE_CONFIGURAZIONE).impostaConferma("CAPO", "segreto");
  utente("UTENTE", "mario.rossi");
  ElencoDocumenti e(p.dm());
  e.filtri.anno = "2024";
  ASSERT_TRUE(e.Query());
  ASSERT_TRUE(e.PosizionaSu(1));
  // Wrong credentials: nothing changes.
  p.interazione.risposte = {100};
  QString errore;
  // Agreeing to the question is not enough with a wrong password, and below the right password is
  // not enough without the agreement. Either refusal leaves serial and trace untouched.
  EXPECT_FALSE(e.ForzaStato(0, "CAPO", "sbagliata", &errore));
  EXPECT_EQ(p.valore("select FEL_SERIALE from DOCT where PROGRESSIVO=1").toInt(), 55);
  EXPECT_TRUE(p.valore("select FEL_RESET_STATO from DOCT where PROGRESSIVO=1").toString().isEmpty());
  // Declined: nothing either.
  p.interazione.risposte = {101};
  EXPECT_FALSE(e.ForzaStato(0, "CAPO", "segreto"));
  EXPECT_EQ(p.valore("select FEL_SERIALE from DOCT where PROGRESSIVO=1").toInt(), 55);

  p.interazione.risposte = {100};
  ASSERT_TRUE(e.ForzaStato(0, "CAPO", "segreto", &errore)) << errore.toStdString();
  // Reads the stored row directly, since the list's row shows some values differently: the cleared
  // date is null in DOCT but appears as 1 January 2000 in TDoc.
  QSqlQuery q(p.db());
  ASSERT_TRUE(q.exec("select FEL_SERIALE, FEL_ULTSTATO, FEL_DATAULTSTATO, FEL_PROGRINVIO, "
                     "FEL_RESET_STATO from DOCT where PROGRESSIVO=1") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
  EXPECT_EQ(q.value(1).toString().trimmed(), "");
  EXPECT_TRUE(q.value(2).isNull());
  EXPECT_EQ(q.value(3).toInt(), 0);
  const QString traccia = q.value(4).toString();
  // One mark has two bars. The forced state further down adds a second mark, which brings the
  // count to four.
  EXPECT_EQ(traccia.count('|'), 2);
  EXPECT_TRUE(traccia.endsWith("-RESET|"));
  EXPECT_FALSE(traccia.contains(QRegularExpression("[a-z]")));
  EXPECT_EQ(e.TDoc.Value("FEL_SERIALE").toInt(), 0);
  EXPECT_EQ(e.TDoc.Value("FEL_DATAULTSTATO").toDate(), QDate(2000, 1, 1));
  // Without a serial the document counts as not sent, and its issue date of March 2024 is far
  // enough back to make it urgent. The row is derived again without a new query.
  EXPECT_EQ(e.TDoc.Value("STATO_FE").toString(), "DA INVIARE CON URGENZA");
  // A forced state keeps the serial and writes today.
  p.sql("update DOCT set FEL_SERIALE=55 where PROGRESSIVO=1");
  // The serial was just changed by direct SQL, so the list is read again before the next command
  // works on its row.
  ASSERT_TRUE(e.Query());
  ASSERT_TRUE(e.PosizionaSu(1));
  p.interazione.risposte = {100};
  ASSERT_TRUE(e.ForzaStato(1, "CAPO", "segreto"));
  EXPECT_EQ(p.valore("select FEL_SERIALE from DOCT where PROGRESSIVO=1").toInt(), 55);
  EXPECT_EQ(p.valore("select FEL_ULTSTATO from DOCT where PROGRESSIVO=1").toString().trimmed(),
            "CONSEGNATA");
  EXPECT_EQ(p.valore("select FEL_DATAULTSTATO from DOCT where PROGRESSIVO=1").toDate(),
            QDate::currentDate());
  EXPECT_EQ(p.valore("select FEL_RESET_STATO from DOCT where PROGRESSIVO=1").toString().count('|'), 4);
}

TEST_F(Elenco, ControlloNumerazione) {
  tipo("ZFA", "VEN", "FATTURAZIONE");
  // The expected number grows by one with each document whatever was found before, so the five
  // documents are measured against 1, 2, 3, 4, 5. The second 2 stands where 3 was due and is a
  // duplicate, 5 in place of 4 is a skip, and 4 in place of 5 is wrong. The number in brackets in
  // each finding is the one expected.
  const QList<int> numeri = {1, 2, 2, 5, 4};
  for (int i = 0; i < numeri.size(); ++i)
    documento(i + 1, "ZFA", QDate(2024, 2, i + 1),
              {{"NUMERO", numeri[i]}, {"NUMERAZIONE", QString("F%1").arg(numeri[i])}});
  // The next year starts again from 1: not a finding of 2024.
  documento(9, "ZFA", QDate(2025, 1, 3), {{"NUMERO", 1}, {"NUMERAZIONE", "F1"}});
  ElencoDocumenti e(p.dm());
  QStringList r;
  // The check needs a type to be chosen: with TUTTI it refuses and asks for the setting.
  e.filtri.tipi = "TUTTI";
  EXPECT_FALSE(e.ControllaNumerazione(r));
  EXPECT_TRUE(p.interazione.testi().last().startsWith("E' necessario impostare"));
  e.filtri.tipi = "ZFA";
  e.filtri.anno = "2024";
  p.interazione.risposte = {100};
  ASSERT_TRUE(e.ControllaNumerazione(r));
  EXPECT_EQ(r, (QStringList{"Numerazione duplicata: 2 (3) del 03/02/2024",
                            "Numerazione saltata:   5 (4) del 04/02/2024",
                            "Numerazione errata:    4 (5) del 05/02/2024"}));
}

TEST_F(Elenco, StatoOrdineEStatoOfferta) {
  tipo("ZOR", "LTR", "ORDINE");
  tipo("OFF", "LTR", "PREVENTIVAZIONE");
  documento(1, "ZOR", QDate(2024, 3, 1));
  documento(2, "OFF", QDate(2024, 3, 1));
  int n = 0;
  // Two rows are fully delivered and the third not at all, which makes the order partly fulfilled.
  // In the braced list below values are evaluated from left to right, so 200 + n is taken before
  // ++n: ids 200, 201, 202 go with row numbers 10, 20, 30.
  for (auto [qta, evasa] : QList<QPair<double, double>>{{2, 2}, {2, 2}, {3, 0}})
    p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, QTA, QTAEVASA, FIXEVASA, "
          "CALCOLALO) values (?, 1, ?, 'G', ?, ?, 'N', 'S')",
          {200 + n, 10 * ++n, qta, evasa});
  ElencoDocumenti e(p.dm());
  e.filtri.anno = "2024";
  ASSERT_TRUE(e.Query());
  ASSERT_TRUE(e.PosizionaSu(1));
  // The state is worked out from the rows, returned, stored in SEGUEF and shown in the list's row,
  // all in one call.
  EXPECT_EQ(e.StatoOrdine(), "43");
  EXPECT_EQ(e.TDoc.Value("ICONA").toString(), "PARZ.EVASO");
  EXPECT_EQ(p.valore("select SEGUEF from DOCT where PROGRESSIVO=1").toString().trimmed(), "43");
  ASSERT_TRUE(e.PosizionaSu(2));
  p.interazione.risposte = {100};
  // For an offer the state is not derived: the code passed is written to SEGUEF as it is, and the
  // label follows from it.
  ASSERT_TRUE(e.StatoOfferta(28, "Approvata"));
  EXPECT_EQ(p.valore("select SEGUEF from DOCT where PROGRESSIVO=2").toString().trimmed(), "28");
  EXPECT_EQ(e.TDoc.Value("ICONA").toString(), "OFFERTA APPROVATA");
}

TEST_F(Elenco, RimuoviAgenteSuTestaRigheEScadenze) {
  tipo("ZFA", "VEN", "FATTURAZIONE");
  soggetto(900, "AGENTE UNO", "A");
  documento(1, "ZFA", QDate(2024, 3, 1), {{"AGE", 900}, {"RAGSOCAGENTE", "AGENTE UNO"}, {"PROVVBASE", 5}});
  p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, QTA, TOTPARZ, AGE, PROVV, "
        "CALCOLALO, STAMPALO) values (301, 1, 10, 'G', 1, 100, 900, 5, 'S', 'S')");
  // This row differs from the first in CALCOLALO, 'N' instead of 'S'. That keeps it out of the
  // change, so it still has agent 900 at the end.
  p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, QTA, TOTPARZ, AGE, PROVV, "
        "CALCOLALO, STAMPALO) values (302, 1, 20, 'G', 1, 100, 900, 5, 'N', 'S')");
  p.sql("insert into SCADENZE (PROGRESSIVO, RIFDOC, TIPOSCAD, DATA, IMPORTO, AGE, RS_AGE) values "
        "(401, 1, 'A', '2024-04-01', 122, 900, 'AGENTE UNO')");
  ElencoDocumenti e(p.dm());
  e.filtri.anno = "2024";
  ASSERT_TRUE(e.Query());
  // An unknown agent: nothing written.
  QString errore;
  // The agent is checked before any write, so the removal below starts from unchanged data.
  EXPECT_FALSE(e.AssegnaProvvigione(1, 12345, -1, &errore));
  EXPECT_TRUE(errore.contains("Agente 12345 inesistente"));
  p.interazione.risposte = {100, 100};
  // Agent 0 means removal. It reaches the header, the calculated rows and the deadlines, and two
  // confirmations are queued for it.
  ASSERT_TRUE(e.AssegnaProvvigione(1, 0, -1, &errore)) << errore.toStdString();
  // The coalesce is needed because joining a null with || would make the whole text null, and the
  // agent's name may be stored as null once removed.
  EXPECT_EQ(p.valore("select AGE || '|' || PROVVBASE || '|' || coalesce(RAGSOCAGENTE, '') from DOCT "
                     "where PROGRESSIVO=1").toString(),
            "0|0.00|");
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=301").toInt(), 0);
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=302").toInt(), 900);
  EXPECT_EQ(p.valore("select AGE from SCADENZE where PROGRESSIVO=401").toInt(), 0);
  ASSERT_TRUE(e.PosizionaSu(1));
  EXPECT_EQ(e.TDoc.Value("AGE").toInt(), 0);
  EXPECT_EQ(e.TDoc.Value("RAGSOCAGENTE").toString(), "");
}

TEST_F(Elenco, ScollegaIlSoloDocumentoCollegato) {
  tipo("ZDT", "LTR", "BOLLETTAZIONE");
  tipo("ZFA", "VEN", "FATTURAZIONE");
  documento(10, "ZDT", QDate(2024, 3, 1), {{"SEGUEF", "S"}});
  documento(20, "ZFA", QDate(2024, 3, 2));
  documento(21, "ZFA", QDate(2024, 3, 3));
  // The links are kept as one text of type_id entries, each closed by a bar. Unlinking must take
  // out one entry together with its bar and leave the others readable.
  p.sql("insert into DEST_TESTA (ORIGINE_T, DESTINAZIONE_T) values (10, 'ZFA_20|ZFA_21|')");
  ElencoDocumenti e(p.dm());
  e.filtri.anno = "2024";
  ASSERT_TRUE(e.Query());
  ASSERT_TRUE(e.PosizionaSu(10));
  EXPECT_EQ(e.TDoc.Value("ICONA").toString(), "FATTURATO");
  p.interazione.risposte = {100};
  // Removing document 20 turns "ZFA_20|ZFA_21|" into "ZFA_21|".
  ASSERT_TRUE(e.Scollega(20, "Fattura nr. 20"));
  EXPECT_EQ(e.TDoc.Value("DOCDEST").toString(), "ZFA_21|");
  p.interazione.risposte = {100};
  // Once the last link is gone, the label goes back from FATTURATO to SEGUE FATTURA.
  ASSERT_TRUE(e.Scollega(21, "Fattura nr. 21"));
  EXPECT_EQ(e.TDoc.Value("DOCDEST").toString(), "");
  EXPECT_EQ(e.TDoc.Value("ICONA").toString(), "SEGUE FATTURA");
}

}  // namespace
