// The change of a root job's customer or final customer on a real main database: the job tree
// moved to the new address row and its subject, the documents moved when asked (invoices and
// third subjects' never), every refusal leaving things as they were, a failure rolled back.
#include <gtest/gtest.h>

#include "einvoice/ServiziFatturaElettronica.h"
#include "jobs/CambioIntestatario.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

constexpr int Si = PrimoPulsante, No = PrimoPulsante + 1;

// Root 5 of Rossi (1) with 6 and 7; root 50 of Rossi. Verdi (2) has the address row 3.
// Documents: 100 BOL on 5, 101 FAT on 5.6, 102 BOL on 5.6 addressed to Bianchi (4), 103 BOL on
// 50, 104 FTX (job kind FATTURAZIONE) on 5.7, 105 NOK (no job kind) on 5.
class Cambio : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistraServiziFatturaElettronica(p.dm());
    InserisciSoggetto(p, 1, "Rossi");
    InserisciSoggetto(p, 2, "Verdi");
    InserisciSoggetto(p, 3, "Verdi cantiere", 2);
    InserisciSoggetto(p, 4, "Bianchi");
    for (const Commessa& c : {Commessa{5, 0, "5"}, Commessa{6, 5, "A"}, Commessa{7, 6, "B"},
                              Commessa{50, 0, "50"}})
      InserisciCommessa(p, c);
    p.sql("insert into TIPODOCEM (CODICE, TIPOSUCOMMESSA) values ('BOL', 'BOLLETTAZIONE')");
    p.sql("insert into TIPODOCEM (CODICE, TIPOSUCOMMESSA) values ('FAT', 'LAVORO')");
    p.sql("insert into TIPODOCEM (CODICE, TIPOSUCOMMESSA) values ('FTX', 'FATTURAZIONE')");
    p.sql("insert into TIPODOCEM (CODICE) values ('NOK')");
    const QList<std::tuple<int, const char*, const char*, int>> documenti = {
        {100, "BOL", "5", 1},  {101, "FAT", "5.6", 1}, {102, "BOL", "5.6", 4},
        {103, "BOL", "50", 1}, {104, "FTX", "5.6.7", 1}, {105, "NOK", "5", 1}};
    for (const auto& [id, tipo, commessa, soggetto] : documenti)
      p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, COMMESSA, FILIDESTDOC, FILIDESTMERCE) values "
            "(?, ?, ?, ?, ?)",
            {id, tipo, commessa, soggetto, soggetto});
  }
  EsitoCambioIntestatario Cambia(qint64 commessa, int tipo, QList<int> risposte,
                                 bool confermato = true, qint64 nuovo = 3) {
    p.interazione.risposte = risposte;
    return CambiaIntestatarioCommessa(
        p.dm(), commessa, tipo, [confermato] { return confermato; }, [nuovo] { return nuovo; });
  }
  QString Commesse(const char* campi) {
    QStringList r;
    QSqlQuery q(p.db());
    EXPECT_TRUE(q.exec(QStringLiteral("select %1 from CANTIERI order by ID").arg(campi)));
    while (q.next()) r << q.value(0).toString() + "/" + q.value(1).toString();
    return r.join(' ');
  }
  QString Titolari(const char* campo = "FILIDESTDOC") {
    QStringList r;
    QSqlQuery q(p.db());
    EXPECT_TRUE(q.exec(QStringLiteral("select %1 from DOCT order by PROGRESSIVO").arg(campo)));
    while (q.next()) r << q.value(0).toString();
    return r.join(' ');
  }
  ProgrammaDM p;
};

TEST_F(Cambio, IndirizzoComeNuovoCommittenteInCascata) {
  const EsitoCambioIntestatario e = Cambia(5, 1, {Si, Si});
  EXPECT_TRUE(e.eseguito);
  EXPECT_EQ(e.motivo, "");
  EXPECT_EQ(e.commesse, (QList<qint64>{5, 6, 7}));
  // The address row, and its parent subject as the customer; 50 untouched.
  EXPECT_EQ(Commesse("INDIRIZZOCOMMITTENTE, COMMITTENTE"), "3/2 3/2 3/2 1/1");
  EXPECT_EQ(Commesse("INDIRIZZOCLIENTE, CLIENTEFINALE"), "1/1 1/1 1/1 1/1");
  // Only the delivery note addressed to Rossi on the tree; the type "FAT", the invoicing kind,
  // the type without a kind, Bianchi's and job 50's stay.
  EXPECT_EQ(e.documenti, (QList<qint64>{100}));
  EXPECT_EQ(Titolari(), "2 1 4 1 1 1");
  EXPECT_TRUE(p.valore("select NOTE from DOCT where PROGRESSIVO = 100")
                  .toString()
                  .contains("Cambio intestatario da: 1 a 3"));
  ASSERT_EQ(p.interazione.avanzamenti.size(), 1);
  EXPECT_EQ(p.interazione.avanzamenti[0]->richiesta.titolo, "Elaborazione documenti...");
  EXPECT_EQ(p.interazione.messaggi[0].testo,
            "Il cambio di COMMITTENTE è una procedura irreversibile.\rQuesta operazione risulta "
            "estremamente rischiosa e cambierà le impostazioni anche a tutte le sottocommesse.\r"
            "Proprio per questo motivo è necessario confermare tramite inserimento di utente e "
            "password generici:\rSi è certi di voler procedere?");
}

TEST_F(Cambio, ClienteFinaleSpostaLaDestinazione) {
  const EsitoCambioIntestatario e = Cambia(5, 2, {Si, Si});
  EXPECT_EQ(Commesse("INDIRIZZOCLIENTE, CLIENTEFINALE"), "3/2 3/2 3/2 1/1");
  EXPECT_EQ(Commesse("INDIRIZZOCOMMITTENTE, COMMITTENTE"), "1/1 1/1 1/1 1/1");
  EXPECT_EQ(e.documenti, (QList<qint64>{100}));
  EXPECT_EQ(Titolari("FILIDESTMERCE"), "2 1 4 1 1 1");
  EXPECT_EQ(Titolari(), "1 1 4 1 1 1");
}

struct CasoRifiuto {
  const char* nome;
  qint64 commessa;
  QList<int> risposte;
  bool confermato;
  qint64 nuovo;
  bool commesseCambiate;
};
void PrintTo(const CasoRifiuto& c, std::ostream* os) { *os << c.nome; }
class Rifiuti : public Cambio, public ::testing::WithParamInterface<CasoRifiuto> {};
TEST_P(Rifiuti, NienteOppureSoloLeCommesse) {
  const CasoRifiuto& c = GetParam();
  p.sql("update DOCT set FEL_SERIALE = 7 where PROGRESSIVO = 104");
  const EsitoCambioIntestatario e = Cambia(c.commessa, 1, c.risposte, c.confermato, c.nuovo);
  EXPECT_EQ(e.eseguito, c.commesseCambiate);
  EXPECT_EQ(Commesse("INDIRIZZOCOMMITTENTE, COMMITTENTE"),
            c.commesseCambiate ? "3/2 3/2 3/2 1/1" : "1/1 1/1 1/1 1/1");
  EXPECT_TRUE(e.documenti.isEmpty());
  EXPECT_EQ(Titolari(), "1 1 4 1 1 1");
}
INSTANTIATE_TEST_SUITE_P(
    Casi, Rifiuti,
    ::testing::Values(CasoRifiuto{"sottocommessa", 6, {Si, Si, Si}, true, 3, false},
                      CasoRifiuto{"commessa inesistente", 99, {Si, Si, Si}, true, 3, false},
                      CasoRifiuto{"no all'avviso", 5, {No}, true, 3, false},
                      CasoRifiuto{"conferma rifiutata", 5, {Si}, false, 3, false},
                      CasoRifiuto{"nessun soggetto", 5, {Si}, true, 0, false},
                      CasoRifiuto{"soggetto inesistente", 5, {Si}, true, 77, false},
                      CasoRifiuto{"no alla cascata", 5, {Si, No}, true, 3, true},
                      // A document of the tree went through e-invoicing: warned, then asked.
                      CasoRifiuto{"no dopo l'avviso FE", 5, {Si, Si, No}, true, 3, true}));

TEST_F(Cambio, UnErroreSuiDocumentiLiRiportaTuttiIndietro) {
  InserisciCommessa(p, Commessa{9, 5, "Z"});
  p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, COMMESSA, FILIDESTDOC) values (106, 'BOL', '5.9', 1)");
  // The second document refuses the change: the first one stays as it was too.
  p.sql("create trigger ROTTO for DOCT before update position 99 as begin "
        "if (new.PROGRESSIVO = 106) then new.NUMERO = 1 / 0; end");
  const EsitoCambioIntestatario e = Cambia(5, 1, {Si, Si});
  EXPECT_TRUE(e.eseguito);
  EXPECT_FALSE(e.motivo.isEmpty());
  EXPECT_TRUE(e.documenti.isEmpty());
  EXPECT_EQ(Titolari(), "1 1 4 1 1 1 1");
  EXPECT_EQ(p.interazione.messaggi.last().tipo, TMErrore);
}

}  // namespace
