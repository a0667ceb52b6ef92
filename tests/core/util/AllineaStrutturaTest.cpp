// The shared structure aligner on real databases: each case makes a starting database, aligns
// a description to it twice and reads back the table, the failures and a few catalogue facts.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <utility>

#include "core/util/AllineaStruttura.h"
#include "platform/IstruzioniFb.h"
#include "tests/support/DatabaseVuotoTest.h"

namespace {

using namespace orv;

// An expected failure: its line up to the engine's message, and a piece of that message
// (nullptr: a leftover found by the final check, which has none).
struct ErroreAtteso {
  // Compared whole when nelMessaggio is nullptr, otherwise as the part that comes before " [" and
  // the engine's message.
  const char* riga;
  const char* nelMessaggio;
};

// One starting database and the description aligned to it. At least one table is needed, because
// the test reads back the first one. An empty campi expects that table not to exist, since the
// catalogue then has no field rows for it.
struct CasoAllineamento {
  const char* nome;
  QStringList prima;
  QList<Tabella> tabelle;
  QList<TriggerTabella> trigger;
  // The first table's fields afterwards: "NAME DOMAIN[ NN]", "colonna" for a typed column.
  QStringList campi;
  // In the order the aligner reports them. The same list is checked after both runs, so a failure
  // belongs here only if repeating the alignment reports it again.
  QList<ErroreAtteso> errori;
  // Catalogue or data facts afterwards: a query and its first value as text.
  QList<std::pair<const char*, const char*>> controlli;
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of the struct;
// failures then show the case's name instead of a dump of its bytes.
void PrintTo(const CasoAllineamento& c, std::ostream* os) { *os << c.nome; }

class AllineaStrutturaTest : public test::DatabaseVuotoTest,
                             public ::testing::WithParamInterface<CasoAllineamento> {
 protected:
  // A fatal assertion in the base SetUp ends only that function, so its outcome is tested before
  // db_ is used. The domains are made ahead of the case's own statements, which name them. Their
  // sizes matter to the cases: D_CORTO to D_TESTO goes from 10 to 20 characters, so the values
  // already stored still fit.
  void SetUp() override {
    DatabaseVuotoTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* s : {"CREATE DOMAIN D_TESTO AS VARCHAR(20) DEFAULT ''",
                          "CREATE DOMAIN D_CORTO AS VARCHAR(10)",
                          "CREATE DOMAIN D_CHIAVE AS BIGINT DEFAULT 0"})
      ASSERT_TRUE(EseguiControllato(db_, s)) << s;
  }
  // Gives the first column of the first row as trimmed text. A query that fails or finds no row
  // gives its own text between angle brackets, so it cannot pass for an empty value and the failed
  // comparison shows which query it was.
  QString valore(const QString& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql) || !q.next()) return "<" + sql + ">";
    return q.value(0).toString().trimmed();
  }
  // Builds one text per field in table order, such as "A D_CHIAVE NN". The not-null mark comes
  // from the field's own flag, which is null in the catalogue for a nullable field and so reads as
  // 0.
  QStringList campi(const QString& tabella) {
    QStringList out;
    QSqlQuery q(db_);
    q.prepare("SELECT TRIM(RDB$FIELD_NAME), TRIM(RDB$FIELD_SOURCE), RDB$NULL_FLAG "
              "FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION");
    q.addBindValue(tabella);
    // An empty list already means that the table is not there, which one case expects, so a failed
    // read needs a text of its own.
    if (!q.exec()) return {"<lettura non riuscita>"};
    while (q.next()) {
      // Firebird gives a column declared with a plain type a generated domain whose name starts
      // with RDB$ and a number that depends on what was made before. Only the prefix is looked at,
      // so the expected lists do not depend on that number.
      const QString dominio = q.value(1).toString();
      out << q.value(0).toString() + ' ' +
                 (dominio.startsWith(QLatin1String("RDB$")) ? QStringLiteral("colonna") : dominio) +
                 (q.value(2).toInt() == 1 ? " NN" : "");
    }
    return out;
  }
  // Firebird records a new format when a table's record layout changes. An equal count before and
  // after a run therefore shows that the run changed no layout, in whichever table.
  int formati() { return valore("SELECT COUNT(*) FROM RDB$FORMATS").toInt(); }
};

// Pairs failures and expectations by position, so order counts as well as content. The sizes are
// asserted first, which keeps the indexes below in range; that assertion leaves only this
// function, and the calling test goes on with its other checks.
void confronta(const QList<EsitoIstruzione>& trovati, const QList<ErroreAtteso>& attesi) {
  QStringList righe;
  for (const EsitoIstruzione& e : trovati) righe << e.RigaErrore();
  ASSERT_EQ(trovati.size(), attesi.size()) << righe.join('\n').toStdString();
  for (qsizetype i = 0; i < attesi.size(); ++i) {
    const QString riga = righe[i];
    // A leftover was never refused by the engine, so there is no bracketed message and the whole
    // line must be equal.
    if (!attesi[i].nelMessaggio) {
      EXPECT_EQ(riga, attesi[i].riga);
      continue;
    }
    // The shape is the statement, " [", the message and "]". For the refused field the line starts
    // with: Errore: ALTER TABLE "T1" ADD "B" NON_ESISTE [
    EXPECT_TRUE(riga.startsWith(QString(attesi[i].riga) + " [")) << riga.toStdString();
    EXPECT_TRUE(riga.endsWith(']')) << riga.toStdString();
    EXPECT_TRUE(trovati[i].messaggio.contains(attesi[i].nelMessaggio)) << riga.toStdString();
    // Engine messages can span several lines, but an error line has to stay on one.
    EXPECT_FALSE(riga.contains('\n')) << riga.toStdString();
  }
}

// The starting statements run first and must all succeed, or the case would be aligning another
// database than the one it describes. Fields, errors and catalogue facts are checked after the
// first run; the second run gets the same description and must leave the fields as they were.
TEST_P(AllineaStrutturaTest, AllineaEUnSecondoGiroNonCambiaNulla) {
  const CasoAllineamento& c = GetParam();
  for (const QString& s : c.prima) ASSERT_TRUE(EseguiControllato(db_, s)) << s.toStdString();
  const QList<EsitoIstruzione> primo = AllineaStruttura(db_, c.tabelle, c.trigger);
  confronta(primo, c.errori);
  const QString tabella = c.tabelle.first().nome;
  EXPECT_EQ(campi(tabella), c.campi);
  for (const auto& [sql, atteso] : c.controlli) EXPECT_EQ(valore(sql), atteso) << sql;

  // What could be done is done: the second run finds only what the first one could not do.
  const int prima = formati();
  const QList<EsitoIstruzione> secondo = AllineaStruttura(db_, c.tabelle, c.trigger);
  confronta(secondo, c.errori);
  EXPECT_EQ(campi(tabella), c.campi);
  // A table marked to be recreated is made again on each run, so its formats are no measure of
  // whether the second run had work to do.
  if (!c.tabelle.first().ricreaOgniVolta) {
    EXPECT_EQ(formati(), prima);
  }
}

// NOT NULL and CHECK constraints are in the same catalogue table, under generated names when none
// is given, so the type filter keeps only the keys. The inner ORDER BY gives LIST its sorted
// input.
const char* const VincoliDiT1 =
    "SELECT LIST(N, ',') FROM (SELECT TRIM(RDB$CONSTRAINT_NAME) N FROM RDB$RELATION_CONSTRAINTS "
    "WHERE RDB$RELATION_NAME = 'T1' AND RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') ORDER BY 1)";
// The index behind a primary key or unique constraint is listed too, under the constraint's name;
// this is why PK_T1 and UNQ_T1 are expected beside the plain indexes.
const char* const IndiciDiT1 =
    "SELECT LIST(N, ',') FROM (SELECT TRIM(RDB$INDEX_NAME) N FROM RDB$INDICES "
    "WHERE RDB$RELATION_NAME = 'T1' ORDER BY 1)";

// Each nome becomes part of a test name, so it must be unique and made of letters and digits. In
// the first case a single format for T1 shows that fields and constraints were made together,
// because a field added later would give a second one. In the case with a null left in A, the
// field stays "A D_TESTO" without NN, the error has no engine message, and the count of nulls is
// still 1 after the run.
INSTANTIATE_TEST_SUITE_P(
    Casi, AllineaStrutturaTest,
    ::testing::Values(
        CasoAllineamento{
            "TabellaNuovaInUnaSolaIstruzione",
            {},
            {{"T1",
              {{"A", "D_CHIAVE", true},
               {"B", "D_TESTO"},
               CampoTabella::colonna("C", "CHAR(1) DEFAULT 'N' CHECK (C IN ('S', 'N'))")},
              {{OggettoTabella::ChiavePrimaria, "PK_T1", "A", ""},
               {OggettoTabella::VincoloUnico, "UNQ_T1", "B", ""}}}},
            {},
            {"A D_CHIAVE NN", "B D_TESTO", "C colonna"},
            {},
            {{"SELECT COUNT(*) FROM RDB$FORMATS F JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = "
              "F.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = 'T1'",
              "1"},
             {VincoliDiT1, "PK_T1,UNQ_T1"}}},
        CasoAllineamento{
            "CampiMancantiInCodaNellOrdineDescritto",
            {"CREATE TABLE T1 (B D_TESTO)", "INSERT INTO T1 (B) VALUES ('b')"},
            {{"T1", {{"A", "D_CHIAVE"}, {"B", "D_TESTO"}, {"C", "D_TESTO"}}, {}}},
            {},
            {"B D_TESTO", "A D_CHIAVE", "C D_TESTO"},
            {},
            {{"SELECT B FROM T1", "b"}}},
        CasoAllineamento{
            "DominioDiversoRiallineatoConIDati",
            {"CREATE TABLE T1 (A D_CORTO)", "INSERT INTO T1 (A) VALUES ('abc')"},
            {{"T1", {{"A", "D_TESTO"}}, {}}},
            {},
            {"A D_TESTO"},
            {},
            {{"SELECT A FROM T1", "abc"}}},
        CasoAllineamento{"NonNulloSenzaNulliRimasti",
                         {"CREATE TABLE T1 (A D_TESTO)", "INSERT INTO T1 (A) VALUES ('x')"},
                         {{"T1", {{"A", "D_TESTO", true}}, {}}},
                         {},
                         {"A D_TESTO NN"},
                         {},
                         {}},
        // The nulls are left as they are, and the field stays nullable until they are gone.
        CasoAllineamento{"NonNulloNonTentatoFinCheRestanoNulli",
                         {"CREATE TABLE T1 (A D_TESTO)", "INSERT INTO T1 (A) VALUES (NULL)"},
                         {{"T1", {{"A", "D_TESTO", true}}, {}}},
                         {},
                         {"A D_TESTO"},
                         {{"Errore: ALTER TABLE T1 ALTER A TYPE D_TESTO NOT NULL", nullptr}},
                         {{"SELECT COUNT(*) FROM T1 WHERE A IS NULL", "1"}}},
        // Names are quoted: a field named like a reserved word is made as described.
        CasoAllineamento{"NomeRiservatoAggiuntoComeDescritto",
                         {"CREATE TABLE T1 (A D_TESTO)"},
                         {{"T1", {{"A", "D_TESTO"}, {"USER", "D_TESTO"}}, {}}},
                         {},
                         {"A D_TESTO", "USER D_TESTO"},
                         {},
                         {}},
        CasoAllineamento{"MaiPiuNullabile",
                         {"CREATE TABLE T1 (A D_TESTO NOT NULL)"},
                         {{"T1", {{"A", "D_TESTO"}}, {}}},
                         {},
                         {"A D_TESTO NN"},
                         {},
                         {}},
        CasoAllineamento{
            "ColonnaTipizzataAggiuntaMaiRitipizzata",
            {"CREATE TABLE T1 (A D_TESTO, C VARCHAR(5))"},
            {{"T1",
              {{"A", "D_TESTO"},
               CampoTabella::colonna("C", "CHAR(1) DEFAULT 'N'"),
               CampoTabella::colonna("E", "SMALLINT DEFAULT 1 CHECK ((E IS NULL) OR (E IN (1, -1)))")},
              {}}},
            {},
            {"A D_TESTO", "C colonna", "E colonna"},
            {},
            {{"SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
              "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'T1' AND "
              "RF.RDB$FIELD_NAME = 'C'",
              "5"},
             {"SELECT CAST(RDB$DEFAULT_SOURCE AS VARCHAR(50)) FROM RDB$RELATION_FIELDS WHERE "
              "RDB$RELATION_NAME = 'T1' AND RDB$FIELD_NAME = 'E'",
              "DEFAULT 1"},
             {"SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = 'T1' AND "
              "RDB$CONSTRAINT_TYPE = 'CHECK'",
              "1"}}},
        CasoAllineamento{
            "OggettiNellOrdineSoloQuandoMancano",
            {"CREATE TABLE T1 (A D_CHIAVE NOT NULL, B D_TESTO)", "CREATE INDEX T1_B_FISSO ON T1 (A)"},
            {{"T1",
              {{"A", "D_CHIAVE", true}, {"B", "D_TESTO"}},
              {{OggettoTabella::ChiavePrimaria, "PK_T1", "A", ""},
               {OggettoTabella::VincoloUnico, "UNQ_T1", "B", ""},
               {OggettoTabella::Indice, "X_IDX_B", "B", "X"},
               {OggettoTabella::IndiceSeManca, "T1_B_FISSO", "B", ""},
               {OggettoTabella::Generatore, "", "A", ""}}}},
            {},
            {"A D_CHIAVE NN", "B D_TESTO"},
            {},
            {{VincoliDiT1, "PK_T1,UNQ_T1"},
             {IndiciDiT1, "PK_T1,T1_B_FISSO,UNQ_T1,X_IDX_B"},
             // The index that was there keeps its own field.
             {"SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = 'T1_B_FISSO'",
              "A"},
             {"SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_T1_ID'", "1"},
             {"SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_GEN_T1_ID'", "1"},
             {"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T1_BI'",
              "T1"}}},
        CasoAllineamento{
            "RicreataVuotaConTriggerEProceduraDellaChiave",
            {"CREATE TABLE T1 (A D_TESTO, VECCHIO D_TESTO)", "INSERT INTO T1 (A) VALUES ('x')",
             "CREATE TRIGGER T1_AI FOR T1 AFTER INSERT AS BEGIN END",
             "CREATE PROCEDURE SP_GEN_T1_ID RETURNS (ID BIGINT) AS BEGIN "
             "SELECT COUNT(*) FROM T1 INTO :ID; SUSPEND; END"},
            {{"T1", {{"A", "D_TESTO"}}, {}, true}},
            {},
            {"A D_TESTO"},
            {},
            {{"SELECT COUNT(*) FROM T1", "0"},
             {"SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T1_AI'", "0"},
             {"SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_GEN_T1_ID'", "0"}}},
        CasoAllineamento{
            "TriggerSubitoDopoLaSuaTabella",
            {},
            {{"T1", {{"A", "D_TESTO"}}, {}}, {"T2", {{"B", "D_TESTO"}}, {}}},
            {{"T1", IstruzioneSQL::daTesto("CREATE OR ALTER TRIGGER T1_BIU FOR T1\n"
                                           "ACTIVE BEFORE INSERT POSITION 1\nAS\nBEGIN\n"
                                           "  NEW.A = UPPER(NEW.A);\nEND")}},
            {"A D_TESTO"},
            {},
            {{"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T1_BIU'",
              "T1"}}},
        // The table refused as a whole is made a field at a time: only the refused field is
        // missing, reported once with the engine's message.
        CasoAllineamento{"CampoRifiutatoColMessaggioDelMotore",
                         {},
                         {{"T1", {{"A", "D_TESTO"}, {"B", "NON_ESISTE"}, {"C", "D_TESTO"}}, {}}},
                         {},
                         {"A D_TESTO", "C D_TESTO"},
                         {{"Errore: ALTER TABLE \"T1\" ADD \"B\" NON_ESISTE", "NON_ESISTE"}},
                         {}},
        CasoAllineamento{
            "ChiaveRifiutataUnaVoltaSola",
            {"CREATE TABLE T1 (A D_TESTO NOT NULL)", "INSERT INTO T1 (A) VALUES ('a')",
             "INSERT INTO T1 (A) VALUES ('a')"},
            {{"T1", {{"A", "D_TESTO", true}}, {{OggettoTabella::ChiavePrimaria, "PK_T1", "A", ""}}}},
            {},
            {"A D_TESTO NN"},
            {{"Errore: ALTER TABLE \"T1\" ADD CONSTRAINT \"PK_T1\" PRIMARY KEY (\"A\")", "PK_T1"}},
            {{"SELECT COUNT(*) FROM T1", "2"}}},
        CasoAllineamento{"NomeNonValidoNonArrivaAlDatabase",
                         {},
                         {{"T1", {{"A; DROP TABLE X", "D_TESTO"}}, {}}},
                         {},
                         {},
                         {{"Errore: T1.A; DROP TABLE X D_TESTO", "nome non valido"}},
                         {{"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T1'", "0"}}}),
    [](const auto& info) { return std::string(info.param.nome); });

// Has no domains of its own, so the test below describes its column with a plain type.
class AllineaNellaTransazione : public test::DatabaseVuotoTest {};

// The accounting upgrade adds its columns inside its own transaction: they go or stay with it.
TEST_F(AllineaNellaTransazione, LeColonneSeguonoLaTransazioneDelChiamante) {
  ASSERT_TRUE(EseguiControllato(db_, "CREATE TABLE T1 (A INTEGER)"));
  const QList<Tabella> tabelle{{"T1", {CampoTabella::colonna("B", "CHAR(1) DEFAULT 'N'")}, {}}};
  // A failed read gives -1, which no column count can equal. The query is made anew at each call,
  // so it sees the catalogue as the current transaction does.
  auto colonne = [this] {
    QSqlQuery q(db_);
    return q.exec("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T1'") &&
                   q.next()
               ? q.value(0).toInt()
               : -1;
  };
  // The caller opens and closes the transaction; the aligner must do neither. T1 starts with one
  // column, and the added one is counted as 2 before any commit.
  ASSERT_TRUE(db_.transaction());
  EXPECT_TRUE(AllineaStruttura(db_, tabelle).isEmpty());
  EXPECT_EQ(colonne(), 2);
  ASSERT_TRUE(db_.rollback());
  // Had the aligner committed by itself, the column would have outlived the rollback and the count
  // would still be 2.
  EXPECT_EQ(colonne(), 1);
  ASSERT_TRUE(db_.transaction());
  // The same description has to work again after the rollback: what is missing is read from the
  // database, not remembered from the first call.
  EXPECT_TRUE(AllineaStruttura(db_, tabelle).isEmpty());
  ASSERT_TRUE(db_.commit());
  EXPECT_EQ(colonne(), 2);
}

// On a database at its version only what loses nothing is done, all in one transaction.
struct CasoAllargamento {
  const char* nome;
  QStringList prima;
  QList<Tabella> tabelle;
  QStringList campi;  // T1's fields afterwards, read as in AllineaStrutturaTest
  // Statements that took effect. It is 0 for a refused case, even when one had succeeded before
  // the refusal, because that one is undone.
  int eseguite;
  bool rifiutato;
  // Empty means not checked, so a case cannot use it to say that T1 has no indexes.
  QStringList indici = {};  // T1's indexes afterwards, when given
};
void PrintTo(const CasoAllargamento& c, std::ostream* os) { *os << c.nome; }

class Allargamento : public test::DatabaseVuotoTest,
                     public ::testing::WithParamInterface<CasoAllargamento> {
 protected:
  // D_ASSENTE is left out on purpose: a case counts on the engine refusing it.
  void SetUp() override {
    DatabaseVuotoTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* s : {"CREATE DOMAIN D_TESTO AS VARCHAR(20) DEFAULT ''",
                          "CREATE DOMAIN D_CORTO AS VARCHAR(10)",
                          "CREATE DOMAIN D_CHIAVE AS BIGINT DEFAULT 0"})
      ASSERT_TRUE(EseguiControllato(db_, s)) << s;
  }
  // Reads only T1 and leaves out the not-null mark, so the expected lists here have no " NN".
  QStringList campi() {
    QStringList out;
    QSqlQuery q(db_);
    if (!q.exec("SELECT TRIM(RDB$FIELD_NAME), TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS "
                "WHERE RDB$RELATION_NAME = 'T1' ORDER BY RDB$FIELD_POSITION"))
      return {"<lettura non riuscita>"};
    while (q.next()) {
      const QString dominio = q.value(1).toString();
      out << q.value(0).toString() + ' ' +
                 (dominio.startsWith(QLatin1String("RDB$")) ? QStringLiteral("colonna") : dominio);
    }
    return out;
  }
};

TEST_P(Allargamento, SoloCioCheNonPerdeNulla) {
  const CasoAllargamento& c = GetParam();
  for (const QString& s : c.prima) ASSERT_TRUE(EseguiControllato(db_, s)) << s.toStdString();
  // Starts at a value no run can count, so a call that leaves it unset does not pass for one that
  // did nothing.
  int eseguite = -1;
  const QList<EsitoIstruzione> errori = orv::AllargaStruttura(db_, c.tabelle, &eseguite);
  // The first error is read only when there is one, since the message is built from the list's
  // first element.
  EXPECT_EQ(!errori.isEmpty(), c.rifiutato) << (errori.isEmpty() ? "" : errori[0].RigaErrore().toStdString());
  EXPECT_EQ(eseguite, c.eseguite);
  EXPECT_EQ(campi(), c.campi);
  if (!c.indici.isEmpty()) {
    QSqlQuery i(db_);
    ASSERT_TRUE(i.exec("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'T1' "
                       "ORDER BY 1"));
    QStringList indici;
    while (i.next()) indici << i.value(0).toString();
    EXPECT_EQ(indici, c.indici);
  }
  // The rows stay, and a second run finds nothing to do.
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM T1") && q.next());
  // Each INSERT among the starting statements adds one row, so counting those statements gives the
  // rows that must still be there: 1 for the first case, 0 for the second.
  EXPECT_EQ(q.value(0).toInt(), int(c.prima.filter("INSERT").size()));
  // Assigning an empty query lets go of the open statement on T1, so it is not held while the next
  // run may alter the table.
  q = QSqlQuery();
  // A refused case would meet the same refusal again, so only the others are expected to end with
  // no errors and nothing executed.
  if (!c.rifiutato) {
    EXPECT_TRUE(orv::AllargaStruttura(db_, c.tabelle, &eseguite).isEmpty());
    EXPECT_EQ(eseguite, 0);
  }
}

// In the first case A goes from 10 to 20 characters and C is added, while B already matches: 2
// statements. In the third only T1_FISSO is made, so the count is 1; T2 does not exist, and its
// index is not tried. In the last A is widened first, then Z is refused, so A reads D_CORTO again
// and the count is 0.
INSTANTIATE_TEST_SUITE_P(
    Casi, Allargamento,
    ::testing::Values(
        CasoAllargamento{"TestoPiuLungoECampoMancante",
                         {"CREATE TABLE T1 (A D_CORTO, B INTEGER)",
                          "INSERT INTO T1 (A, B) VALUES ('dieci car.', 1)"},
                         {{"T1", {{"A", "D_TESTO"}, CampoTabella::colonna("B", "INTEGER"), {"C", "D_CORTO"}}, {}}},
                         {"A D_TESTO", "B colonna", "C D_CORTO"},
                         2,
                         false},
        // Shorter or another type, a not-null field, a missing table: left to a versioned step.
        CasoAllargamento{"NienteCheRestringaOCambi",
                         {"CREATE TABLE T1 (A D_TESTO, B D_CORTO)"},
                         {{"T1", {{"A", "D_CORTO"}, {"B", "D_CHIAVE"}, {"N", "D_CORTO", true}}, {}},
                          {"T2", {{"X", "D_CORTO"}}, {}}},
                         {"A D_TESTO", "B D_CORTO"},
                         0,
                         false},
        // A fixed-name index the table lacks is made; a named-by-fields one and a key wait.
        CasoAllargamento{"IndiceFissoMancante",
                         {"CREATE TABLE T1 (A D_CORTO, B INTEGER)", "INSERT INTO T1 (A) VALUES ('x')"},
                         {{"T1",
                           {{"A", "D_CORTO"}, CampoTabella::colonna("B", "INTEGER")},
                           {{OggettoTabella::IndiceSeManca, "T1_FISSO", "A", ""},
                            {OggettoTabella::Indice, "", "B", ""},
                            {OggettoTabella::ChiavePrimaria, "PK_T1", "A", ""}}},
                          {"T2", {{"X", "D_CORTO"}}, {{OggettoTabella::IndiceSeManca, "T2_FISSO", "X", ""}}}},
                         {"A D_CORTO", "B colonna"},
                         1,
                         false,
                         {"T1_FISSO"}},
        // The second statement is refused (no such domain): the first goes back with it.
        CasoAllargamento{"UnRifiutoAnnullaTutto",
                         {"CREATE TABLE T1 (A D_CORTO)"},
                         {{"T1", {{"A", "D_TESTO"}, {"Z", "D_ASSENTE"}}, {}}},
                         {"A D_CORTO"},
                         0,
                         true}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
