// The visit card's rules on a real main database: a new request saved untouched, the urgency's
// latest date, hours and minutes, the destination's effect on contract and plant, ids that are
// gone, and a saved visit that generation never duplicates.
#include <gtest/gtest.h>

#include "jobs/ScadenzeManutenzione.h"
#include "jobs/SchedaVisita.h"
#include "platform/dataset/MemTable.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// Drives SchedaVisita through its whole path: Carica turns a text of ids into stored visits or a
// new request, the Imposta calls change the current row and the fields derived from it, and Salva
// writes to SCADMANUT. Tests read the row through Righe or query the table directly. The card
// works on the database of p, so p has to be declared first. The last test adds
// ScadenzeManutenzione, which creates visits in the same table and must respect those the card has
// saved.
class Visita : public ::testing::Test {
 protected:
  void SetUp() override {
    // The predefined records must be there before a card is used; if loading them fails,
    // GoogleTest skips the test body.
    ASSERT_TRUE(DoRecordPredefiniti(p.db()));
    p.sql("insert into LIVELLIURGENZA (CODICE, DESCRIZIONE, GIORNI) values ('X3', 'TRE GIORNI', 3)");
    InserisciSoggetto(p, 1, "Rossi");
    // A second address of customer 1, linked through IDPADRE, for the tests that change
    // destination.
    p.sql("insert into SOGGETTI (PROGRESSIVO, IDPADRE, RAGSOC, TIPOINDIRIZZO, TIPOSOGG) values "
          "(2, 1, 'Rossi', 'MAGAZZINO', 'C')");
  }
  ProgrammaDM p;
  SchedaVisita s{p.db()};
};

TEST_F(Visita, NuovaRichiestaSalvataSenzaToccarla) {
  // No ids at all opens a new request, whose fields come entirely from defaults.
  s.Carica(QString());
  EXPECT_TRUE(s.NuovaRichiesta());
  EXPECT_FALSE(s.GrigliaVisibile());
  ASSERT_TRUE(s.Salva());
  const QDate oggi = QDate::currentDate();
  QSqlQuery q(p.db());
  ASSERT_TRUE(q.exec("select DATA_PREVISTA, DATA_MAX, PERIODO, PERIODO_ANNO, STATO, CATEG_SCAD, "
                     "CATEGDESCR_SCAD, URGENZA, DATA_TICKET, ID from SCADMANUT"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toDate(), oggi);
  // Under the default urgency the latest date is the planned date itself.
  EXPECT_EQ(q.value(1).toDate(), oggi);
  EXPECT_EQ(q.value(2).toInt(), 1);
  EXPECT_EQ(q.value(3).toInt(), oggi.year());
  EXPECT_EQ(q.value(4).toString().trimmed(), "M");
  EXPECT_EQ(q.value(5).toString().trimmed(), "T");
  EXPECT_EQ(q.value(6).toString(), "APERTURA TICKET SU GUASTO");
  EXPECT_EQ(q.value(7).toString().trimmed(), "03");
  EXPECT_EQ(q.value(8).toDate(), oggi);
  // The card takes over the id of the stored row, so it goes on working on that same visit.
  EXPECT_EQ(s.Righe().Value("ID").toLongLong(), q.value(9).toLongLong());
  // One save writes exactly one row.
  EXPECT_FALSE(q.next());
}

TEST_F(Visita, UrgenzaCategoriaOreEMinuti) {
  s.Carica(QString());
  // Set before the urgency, which counts its days from this date: 10 June plus 3 gives 13 June.
  s.ImpostaCampo("DATA_PREVISTA", QDate(2025, 6, 10));
  s.ImpostaUrgenza("X3");
  EXPECT_EQ(s.Righe().Value("DATA_MAX").toDate(), QDate(2025, 6, 13));
  // The category is chosen by its description, and the row keeps the matching code.
  s.ImpostaCategoria("SOPRALLUOGO PER LAVORO");
  EXPECT_EQ(s.Righe().Value("CATEG_SCAD").toString(), "L");
  s.ImpostaCategoria("ALTRO");  // not a category: the code stays
  EXPECT_EQ(s.Righe().Value("CATEG_SCAD").toString(), "L");
  struct Caso {
    int ore, minuti, passo;  // the minutes spin moved by one step up (+15) or down (-15)
    int oreAttese, minutiAttesi;
    const char* testo;
    double durata;
  };
  // Minutes leaving the range 0 to 59 change the hours: 1:45 plus 15 is 60 minutes, hence 2:0, and
  // 2:0 minus 15 is 1:45. A step down from 1:0 ends at 0:0, as does one from 0:15. The text has no
  // leading zeros.
  for (const Caso& c : {Caso{1, 45, 15, 2, 0, "2:0", 2}, Caso{2, 0, -15, 1, 45, "1:45", 1.75},
                        Caso{1, 0, -15, 0, 0, "0:0", 0}, Caso{0, 15, -15, 0, 0, "0:0", 0},
                        Caso{3, 30, 15, 3, 45, "3:45", 3.75}}) {
    // Hours go first, because the carry in the minutes step starts from the hours already in the
    // row.
    s.ImpostaOre(c.ore);
    s.ImpostaMinuti(c.minuti);
    // Passes the raw value, such as 60 or -15, as a spin box without limits would; the card has to
    // bring it back into range.
    s.ImpostaMinuti(c.minuti + c.passo);
    EXPECT_EQ(s.Righe().Value("ORE").toInt(), c.oreAttese) << c.testo;
    EXPECT_EQ(s.Righe().Value("MINUTI").toInt(), c.minutiAttesi) << c.testo;
    EXPECT_EQ(s.Righe().Value("HHMMSTR").toString(), c.testo);
    // The duration follows as decimal hours: 1:45 is 1 + 45/60 = 1.75.
    EXPECT_DOUBLE_EQ(s.Righe().Value("DURATA_PREV").toDouble(), c.durata) << c.testo;
  }
}

TEST_F(Visita, LaDestinazioneTogliContrattoEImpiantoCheNonVi) {
  // Counted from today, so the contract is still running whenever the test is run.
  const QDate fine = QDate::currentDate().addYears(1);
  p.sql("insert into CONTRATTI (PROGRESSIVO, STATO, CODICE, LIVELLO, DESCRIZIONE, CLIENTE, "
        "INDIRIZZO, DATA_FINE) values (10, 'A', 'K', '1', 'Caldaie', 1, 1, ?)",
        {fine});
  p.sql("insert into IMPIANTI (ID, CAPOFILAID, CODICESTR, MATRICOLA, DESCRIZIONE, CLIENTE, "
        "INDIRIZZO) values (100, 100, 'CALD', 'M7', 'Caldaia', 1, 1)");
  p.sql("insert into CONTRATTI_IMPIANTI (ID_CONTRATTO, ID_IMPIANTO) values (10, 100)");
  s.Carica("NUOVOTICKET");
  // Subject 1 is a customer in its own right, so it becomes both customer and address.
  s.ImpostaSoggetto(1);
  EXPECT_EQ(s.Righe().Value("ID_CLIENTE").toLongLong(), 1);
  EXPECT_EQ(s.Righe().Value("ID_INDIRIZZO").toLongLong(), 1);
  ASSERT_EQ(s.Contratti(1, 1).size(), 1);
  // The text joins code and level with a hyphen, then two spaces and the description.
  EXPECT_EQ(s.Contratti(1, 1)[0].testo, "K-1  Caldaie");
  ASSERT_EQ(s.Impianti(1, 0, 10).size(), 1);
  EXPECT_TRUE(s.Impianti(1, 0, 10)[0].testo.startsWith("CALD")) << s.Impianti(1, 0, 10)[0].testo.toStdString();
  EXPECT_TRUE(s.Impianti(1, 0, 10)[0].testo.contains("(M7)"));
  s.ImpostaCampo("ID_CONTRATTO", 10);
  // Choosing a plant also fills in its head, taken from CAPOFILAID; here that is the plant itself.
  s.ImpostaImpianto(100);
  EXPECT_EQ(s.Righe().Value("ID_CAPOIMPIANTO").toLongLong(), 100);
  s.ImpostaDestinazione(1);  // still the customer's own address: both stay
  EXPECT_EQ(s.Righe().Value("ID_CONTRATTO").toLongLong(), 10);
  // Contract and plant are both at address 1, so moving to address 2 sets them and the plant's
  // head to 0.
  s.ImpostaDestinazione(2);  // the warehouse: neither applies
  EXPECT_EQ(s.Righe().Value("ID_CONTRATTO").toLongLong(), 0);
  EXPECT_EQ(s.Righe().Value("ID_IMPIANTO").toLongLong(), 0);
  EXPECT_EQ(s.Righe().Value("ID_CAPOIMPIANTO").toLongLong(), 0);
  // A subject chosen from its destination: the customer is its parent.
  s.ImpostaSoggetto(2);
  EXPECT_EQ(s.Righe().Value("ID_CLIENTE").toLongLong(), 1);
  EXPECT_EQ(s.Righe().Value("ID_INDIRIZZO").toLongLong(), 2);
  // An unknown subject must not clear the choice already made.
  s.ImpostaSoggetto(99);  // none: unchanged
  EXPECT_EQ(s.Righe().Value("ID_INDIRIZZO").toLongLong(), 2);
}

TEST_F(Visita, IdsSparitiOMalformatiDannoUnaNuovaRichiesta) {
  // Ids without a visit, plain words, text that is not a list of numbers, and an empty text all
  // end in an editable new request. The same card is reused, so each Carica must also replace what
  // the one before left.
  for (const char* elenco : {"991+992", "abc", "1 or 1=1", ""}) {
    s.Carica(elenco);
    EXPECT_TRUE(s.NuovaRichiesta()) << elenco;
    EXPECT_TRUE(s.InModifica()) << elenco;
  }
}

TEST_F(Visita, UnaVisitaSalvataNonTornaComeDoppione) {
  p.sql("insert into CONTRATTI (PROGRESSIVO, STATO, CODICE, DATA_INIZIO, DATA_FINE, CLIENTE, "
        "INDIRIZZO, FREQUENZA_FATT, TIPORINNOVO) values (10, 'A', 'K', '2025-01-01', "
        "'2025-12-31', 1, 1, '1-1A', 'TACITO')");
  p.sql("insert into IMPIANTI (ID, CAPOFILAID, CODICESTR, CLIENTE, INDIRIZZO, FREQUENZA, DURATA) "
        "values (100, 100, 'CALD', 1, 1, '2-3M', 1)");
  p.sql("insert into CONTRATTI_IMPIANTI (ID_CONTRATTO, ID_IMPIANTO) values (10, 100)");
  ScadenzeManutenzione g(p.db());
  // Creates the visits of the 2025 contract: four periods, as the count at the end confirms.
  g.GeneraScadenzeImpianto(10, 100, -1, -1, -1);
  const qint64 terza = p.valore("select ID from SCADMANUT where PERIODO = 3").toLongLong();
  const qint64 quarta = p.valore("select ID from SCADMANUT where PERIODO = 4").toLongLong();
  // Several visits are opened together by joining their ids with a plus sign.
  s.Carica(QString::number(terza) + "+" + QString::number(quarta));
  EXPECT_TRUE(s.GrigliaVisibile());
  EXPECT_FALSE(s.PannelliAbilitati());
  // Comes from the plant's DURATA of 1 hour.
  EXPECT_EQ(s.Righe().Value("HHMMSTR").toString(), "1:0");
  s.ImpostaCampo("NOTE", "Chiamare prima");
  // The new date is the real test: generation must still recognise the visit as period 3 although
  // its date has moved.
  s.ImpostaCampo("DATA_PREVISTA", QDate(2025, 7, 15));
  ASSERT_TRUE(s.Salva());
  EXPECT_EQ(p.valore("select PERIODO from SCADMANUT where ID = ?", {terza}).toInt(), 3);
  EXPECT_EQ(p.valore("select STATO from SCADMANUT where ID = ?", {terza}).toString().trimmed(), "M");
  // Only the edited visit becomes M; the other one loaded with it keeps the state it was generated
  // with.
  EXPECT_EQ(p.valore("select STATO from SCADMANUT where ID = ?", {quarta}).toString().trimmed(), "I");
  // A second run over the same contract must find all four periods taken: a fifth row would be the
  // duplicate, and a changed date would mean the user's choice was overwritten.
  g.GeneraScadenzeImpianto(10, 100, -1, -1, -1);
  EXPECT_EQ(p.valore("select count(*) from SCADMANUT").toInt(), 4);
  EXPECT_EQ(p.valore("select DATA_PREVISTA from SCADMANUT where ID = ?", {terza}).toDate(),
            QDate(2025, 7, 15));
}

}  // namespace
