// Plant tree triggers, contracts, visits, deadlines, plant deletion, sub-plant frequency and
// plant cloning, on a real current database.
#include <QSqlError>
#include <QSqlQuery>

#include "schema/procedures/ClonaImpianto.h"
#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Plain SQL is run against a current database and the columns filled in by its triggers and stored
// procedures are read back. The base fixture opens the database and offers small writers and
// readers; the cloning fixture adds a second database for attachments and recreates the cloning
// procedure once both connections are open. Trees are written from the head down, because a part
// takes its level, head plant and composed codes from the plant above it. The last suite opens no
// database and checks only how connection settings become a path for the server.
class Manutenzione : public DatabaseSchema {
 protected:
  void SetUp() override { apriCorrente(); }

  // A plant written with an explicit key; the triggers complete the rest.
  void impianto(qint64 id, qint64 padre, qint64 cliente, const QVariant& codice = {},
                const QString& settore = "ELETTRICO") {
    // A code that was not given is bound as a null of string type, which keeps it distinct from an
    // empty one. The frequency is fixed at 1-1A, the value the frequency test expects on a part
    // that was left alone.
    ASSERT_TRUE(eseguiSql(db,
                          "insert into IMPIANTI (ID, PARENTID, CLIENTE, INDIRIZZO, CODICESTR, "
                          "SETTORE, DESCRIZIONE, FREQUENZA) values (?, ?, ?, 0, ?, ?, ?, '1-1A')",
                          {id, padre, cliente,
                           codice.isValid() ? codice : QVariant(QMetaType(QMetaType::QString)),
                           settore, QStringLiteral("Impianto %1").arg(id)}));
  }
  // The key is given by the caller, so a test can link attachments to the operation by a number it
  // already knows.
  void operazione(qint64 progressivo, qint64 idImpianto, const QString& tipo) {
    ASSERT_TRUE(eseguiSql(db,
                          "insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE, "
                          "ORD_STRAORD, IMPORTO) values (?, ?, ?, ?, 12.5)",
                          {progressivo, idImpianto, QStringLiteral("Op %1").arg(progressivo),
                           tipo}));
  }
  // The key is passed as 0 on each call, even when a test writes several rows; callers find them
  // again by plant.
  void caratteristica(qint64 idImpianto, const QString& descrizione) {
    ASSERT_TRUE(eseguiSql(db,
                          "insert into CARATT_IMPIANTO (ID, ID_IMP_APP, ORDINAMENTO, "
                          "DESCRIZIONE, VALORESTR) values (0, ?, 1, ?, 'x')",
                          {idImpianto, descrizione}));
  }
  // Trimmed because CHAR columns come back padded with blanks to their full length.
  QString testo(const QString& sql, const QVariantList& p = {}) {
    return valore(db, sql, p).toString().trimmed();
  }
  // A null converts to 0 here, so an expected 0 does not tell a stored zero from a null.
  qint64 numero(const QString& sql, const QVariantList& p = {}) {
    return valore(db, sql, p).toLongLong();
  }
};

struct CasoCodice {
  const char* nome;
  qint64 id;
  qint64 cliente;
  const char* codice;  // nullptr = none given
  const char* atteso;
};
void PrintTo(const CasoCodice& c, std::ostream* os) { *os << c.nome; }

class CodiceImpianto : public Manutenzione, public ::testing::WithParamInterface<CasoCodice> {};

// The plants are written with parent 0, at the top of a tree, so the complete code has nothing to
// put in front and equals the plant's own code.
TEST_P(CodiceImpianto, AutomaticoSecondoCliente) {
  const CasoCodice& c = GetParam();
  // A null pointer becomes an invalid QVariant, which impianto() in turn writes as a database
  // null.
  impianto(c.id, 0, c.cliente, c.codice ? QVariant(QString(c.codice)) : QVariant());
  EXPECT_EQ(testo("select CODICESTR from IMPIANTI where ID = ?", {c.id}), c.atteso);
  EXPECT_EQ(testo("select CODICECOMPLETO from IMPIANTI where ID = ?", {c.id}), c.atteso);
}

// With customer 0 the generated code is TIPICO_ and the key padded to ten digits, 57 giving
// TIPICO_0000000057. With customer 12 and no code, plant 58 gets its bare key, while the word
// AUTOMATICO asks for customer and key, IMP_12_58. Another code, such as CALDAIA, is kept as
// written.
INSTANTIATE_TEST_SUITE_P(
    Casi, CodiceImpianto,
    ::testing::Values(CasoCodice{"TipicoSenzaCodice", 57, 0, nullptr, "TIPICO_0000000057"},
                      CasoCodice{"TipicoVuoto", 57, 0, "", "TIPICO_0000000057"},
                      CasoCodice{"ClienteSenzaCodice", 58, 12, nullptr, "58"},
                      CasoCodice{"ClienteAutomatico", 58, 12, "AUTOMATICO", "IMP_12_58"},
                      CasoCodice{"CodiceProprio", 59, 12, "CALDAIA", "CALDAIA"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Three levels are the least that show a value passing through a middle plant: 62 sits under 60,
// which sits under 58, so its head is 58 and not its direct parent.
TEST_F(Manutenzione, AlberoLivelliCapofilaECodici) {
  impianto(58, 0, 12, QString("TESTA"));
  impianto(60, 58, 12, QString("PARTE"));
  impianto(62, 60, 12, QString("PEZZO"));
  struct Atteso {
    qint64 id;
    qint64 capofila;
    int livello;
    const char* completo;
    const char* completo2;
  };
  // CODICECOMPLETO joins the own codes from the head down with dots, CODICECOMPLETO2 does the same
  // with the keys.
  for (const Atteso& a : {Atteso{58, 58, 0, "TESTA", "58"}, Atteso{60, 58, 1, "TESTA.PARTE", "58.60"},
                          Atteso{62, 58, 2, "TESTA.PARTE.PEZZO", "58.60.62"}}) {
    SCOPED_TRACE(a.id);
    EXPECT_EQ(numero("select CAPOFILAID from IMPIANTI where ID = ?", {a.id}), a.capofila);
    EXPECT_EQ(numero("select LIVELLO from IMPIANTI where ID = ?", {a.id}), a.livello);
    EXPECT_EQ(testo("select CODICECOMPLETO from IMPIANTI where ID = ?", {a.id}), a.completo);
    EXPECT_EQ(testo("select CODICECOMPLETO2 from IMPIANTI where ID = ?", {a.id}), a.completo2);
    // The insert leaves this date out; 2000-01-01 is the value the database puts in its place.
    EXPECT_EQ(testo("select DATAULT from IMPIANTI where ID = ?", {a.id}), "2000-01-01");
  }
  // A new own code at the top reaches the leaves.
  ASSERT_TRUE(eseguiSql(db, "update IMPIANTI set CODICESTR = 'NUOVA' where ID = 58"));
  // The update touched the row of 58 alone. Reading 62, two levels below, shows that the new code
  // went through 60 and did not stop there.
  EXPECT_EQ(testo("select CODICECOMPLETO from IMPIANTI where ID = 62"), "NUOVA.PARTE.PEZZO");
}

// Customer and address belong to the whole tree when they are changed on the head. The same change
// on a part stays on that row, even if the part has plants below it.
TEST_F(Manutenzione, ClienteDellaTestaPassaATuttoLAlberoNonDaUnaParte) {
  impianto(58, 0, 12);
  impianto(60, 58, 12);
  impianto(61, 60, 12);
  ASSERT_TRUE(eseguiSql(db, "update IMPIANTI set CLIENTE = 30, INDIRIZZO = 4 where ID = 58"));
  // The three rows are 58, 60 and 61; the last is a grandchild, so the change is not limited to
  // direct parts.
  EXPECT_EQ(numero("select count(*) from IMPIANTI where CLIENTE = 30 and INDIRIZZO = 4"), 3);
  // Plant 60 has 61 under it but is not a head: 44 must neither go down to 61 nor up to 58.
  ASSERT_TRUE(eseguiSql(db, "update IMPIANTI set CLIENTE = 44 where ID = 60"));
  EXPECT_EQ(numero("select CLIENTE from IMPIANTI where ID = 60"), 44);
  EXPECT_EQ(numero("select CLIENTE from IMPIANTI where ID = 61"), 30);
  EXPECT_EQ(numero("select CLIENTE from IMPIANTI where ID = 58"), 30);
}

// A part with an ordinary operation keeps its own frequency. Plant 61 has one and stays at 1-1A;
// 62 has only an extraordinary one and 60 has none, so both take 1-6M from the head.
TEST_F(Manutenzione, FrequenzaDellaTestaAllePartiSenzaOperazioniOrdinarie) {
  impianto(58, 0, 12);
  impianto(60, 58, 12);
  impianto(61, 58, 12);
  impianto(62, 60, 12);
  operazione(1, 61, "ORDINARIA");
  operazione(2, 62, "STRAORDINARIA");
  ASSERT_TRUE(eseguiSql(db, "update IMPIANTI set FREQUENZA = '1-6M' where ID = 58"));
  EXPECT_EQ(testo("select FREQUENZA from IMPIANTI where ID = 60"), "1-6M");
  EXPECT_EQ(testo("select FREQUENZA from IMPIANTI where ID = 61"), "1-1A");
  EXPECT_EQ(testo("select FREQUENZA from IMPIANTI where ID = 62"), "1-6M");
}

TEST_F(Manutenzione, OperazioneCompletataDallImpianto) {
  impianto(58, 0, 12);
  impianto(60, 58, 12);
  // Written without operazione(), which would supply the key and the amount that the database has
  // to fill in here.
  ASSERT_TRUE(eseguiSql(db, "insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE) "
                            "values (0, 60, 'Pulizia')"));
  EXPECT_GT(numero("select PROGRESSIVO from OPERAZIONI_IMPIANTI where ID_IA = 60"), 0);
  // The operation carries the key path of its plant: 60 under 58 gives 58.60.
  EXPECT_EQ(testo("select CHIAVE_IA from OPERAZIONI_IMPIANTI where ID_IA = 60"), "58.60");
  EXPECT_EQ(testo("select DESCRIZIONE2 from OPERAZIONI_IMPIANTI where ID_IA = 60"), "Pulizia");
  EXPECT_EQ(numero("select IMPORTO from OPERAZIONI_IMPIANTI where ID_IA = 60"), 0);
}

// The new key is asked for in three ways, and each must give a positive number: 0 for CONTRATTI,
// the column left out for SCADMANUT, an explicit null for NOTERIMANDO.
TEST_F(Manutenzione, ContrattiScadenzeENoteConDefault) {
  ASSERT_TRUE(eseguiSql(db, "insert into CONTRATTI (PROGRESSIVO, DESCRIZIONE) values (0, 'C')"));
  EXPECT_GT(numero("select PROGRESSIVO from CONTRATTI"), 0);
  EXPECT_EQ(testo("select DATA_FINE from CONTRATTI"), "2000-01-01");
  EXPECT_EQ(testo("select PROXFATT from CONTRATTI"), "2000-01-01");
  ASSERT_TRUE(eseguiSql(db, "insert into SCADMANUT (DESCRIZIONE) values ('S')"));
  EXPECT_GT(numero("select ID from SCADMANUT"), 0);
  EXPECT_EQ(valore(db, "select ID_INCARICO from SCADMANUT").toString(), "");
  ASSERT_TRUE(eseguiSql(db, "insert into NOTERIMANDO (ID) values (null)"));
  EXPECT_GT(numero("select ID from NOTERIMANDO"), 0);
  EXPECT_EQ(numero("select NEWSCADMANUT from NOTERIMANDO"), 0);
}

// Key 0 means a new key on insert but must leave the existing key alone on update.
TEST_F(Manutenzione, FrequenzaAggiornataConIdZeroTieneLaChiave) {
  ASSERT_TRUE(eseguiSql(db, "insert into FREQUENZE (ID, TIPO, FREQUENZASTR) values (0, 1, 'X')"));
  // The row is found by its text, not by its key, so the final check still reaches it if the
  // update changes the key.
  const qint64 id = numero("select ID from FREQUENZE where FREQUENZASTR = 'X'");
  ASSERT_GT(id, 0);
  ASSERT_TRUE(eseguiSql(db, "update FREQUENZE set ID = 0, ORDINAMENTO = 5 where ID = ?", {id}));
  EXPECT_EQ(numero("select ID from FREQUENZE where FREQUENZASTR = 'X'"), id);
}

struct CasoVisita {
  const char* nome;
  const char* inizio;
  int urgente;
};
void PrintTo(const CasoVisita& c, std::ostream* os) { *os << c.nome; }
class Visita : public Manutenzione, public ::testing::WithParamInterface<CasoVisita> {};

// The start is compared, with its time, to midnight at the beginning of the latest date. A visit
// at 09:00 on 2016-05-10 is therefore already past that date and urgent, while one at exactly
// 00:00 is equal, not later, and is not.
TEST_P(Visita, UrgenteQuandoIniziaDopoLaDataMassima) {
  ASSERT_TRUE(eseguiSql(db, "insert into PLANNERMANUT (DBKEY, STARTTIME, DATA_MAX) values "
                            "('V1', ?, date '2016-05-10')",
                        {QString(GetParam().inizio)}));
  EXPECT_EQ(numero("select ICONA_URGENTE from PLANNERMANUT where DBKEY = 'V1'"),
            GetParam().urgente);
  EXPECT_EQ(valore(db, "select COD_ESITO from PLANNERMANUT where DBKEY = 'V1'").toString(), "");
}

INSTANTIATE_TEST_SUITE_P(Casi, Visita,
                         ::testing::Values(CasoVisita{"StessoGiorno", "2016-05-10 09:00:00", 1},
                                           CasoVisita{"GiornoPrima", "2016-05-09 09:00:00", 0},
                                           CasoVisita{"Mezzanotte", "2016-05-10 00:00:00", 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Deleting a visit does not delete its deadlines: the row that pointed to V1 is still counted,
// with the link cleared, and the one pointing to V2 keeps its visit.
TEST_F(Manutenzione, VisitaCancellataLiberaLeScadenze) {
  ASSERT_TRUE(eseguiSql(db, "insert into PLANNERMANUT (DBKEY) values ('V1')"));
  ASSERT_TRUE(eseguiSql(db, "insert into SCADMANUT (ID_INCARICO) values ('V1')"));
  ASSERT_TRUE(eseguiSql(db, "insert into SCADMANUT (ID_INCARICO) values ('V2')"));
  ASSERT_TRUE(eseguiSql(db, "delete from PLANNERMANUT where DBKEY = 'V1'"));
  EXPECT_EQ(numero("select count(*) from SCADMANUT where ID_INCARICO = ''"), 1);
  EXPECT_EQ(numero("select count(*) from SCADMANUT where ID_INCARICO = 'V2'"), 1);
}

TEST_F(Manutenzione, EliminaImpiantoConESenzaFigli) {
  for (const char* conFigli : {"N", "S"}) {
    SCOPED_TRACE(conFigli);
    // The second round uses the same keys, and the first, without children, leaves 60, 61 and 62
    // behind.
    ASSERT_TRUE(eseguiSql(db, "delete from IMPIANTI"));
    impianto(58, 0, 12);
    impianto(60, 58, 12);
    impianto(61, 58, 12);
    impianto(62, 60, 12);
    caratteristica(58, "Potenza");
    operazione(1, 58, "ORDINARIA");
    // The second argument says whether the plants below go too. The characteristics and operations
    // of 58 must go in both rounds.
    ASSERT_TRUE(eseguiSql(db, "execute procedure ELIMINA_IMPIANTO(58, ?)", {QString(conFigli)}));
    EXPECT_EQ(numero("select count(*) from CARATT_IMPIANTO where ID_IMP_APP = 58"), 0);
    EXPECT_EQ(numero("select count(*) from OPERAZIONI_IMPIANTI where ID_IA = 58"), 0);
    EXPECT_EQ(numero("select count(*) from IMPIANTI where ID = 58"), 0);
    if (QString(conFigli) == "S") {
      EXPECT_EQ(numero("select count(*) from IMPIANTI"), 0);
    } else {
      // Without its children, removing 58 turns 60 and 61 into heads of their own trees, hence 2;
      // plant 62 stays under 60 and is not counted.
      EXPECT_EQ(numero("select count(*) from IMPIANTI where PARENTID = 0 and CAPOFILAID = ID"), 2);
      // The grandchild follows its parent, now a head plant.
      EXPECT_EQ(numero("select CAPOFILAID from IMPIANTI where ID = 62"), 60);
      // The key path loses its first step: what was 58.60.62 now starts from the new head.
      EXPECT_EQ(testo("select CODICECOMPLETO2 from IMPIANTI where ID = 62"), "60.62");
    }
  }
}

// Cloning: the attachments live in a second database reached by the server itself.
class Clonazione : public Manutenzione {
 protected:
  // The base part comes first because the procedure is recreated in db, which must be open by
  // then, using the attachment connection opened here.
  void SetUp() override {
    Manutenzione::SetUp();
    percorsoDoc = creaDatabaseVuoto(dir.path(), "DOCEXT.FDB");
    nomeDoc = nome + "_doc";
    doc = apriDatabase(percorsoDoc, nomeDoc);
    // Both tables have the same shape; PROPRIETARIO holds a plant key in the first and an
    // operation key in the second.
    for (const char* t : {"IMPIANTI", "OPERAZIONI"}) {
      ASSERT_TRUE(eseguiSql(doc, QStringLiteral(
                                     "create table %1 (ID bigint not null primary key, "
                                     "PROPRIETARIO bigint, DESCRIZIONE_DOC varchar(100), "
                                     "NOME_ORIGINALE varchar(250), HASH_FK varchar(100), "
                                     "ESTENSIONE varchar(10), STAMPA1 char(1), STAMPA2 char(1), "
                                     "STAMPA3 char(1), STAMPA4 char(1), DATA_INSE date, VER "
                                     "integer, IS_COPERTINA char(1))")
                                     .arg(t)));
      ASSERT_TRUE(eseguiSql(doc, QStringLiteral("create generator G_%1").arg(t)));
      // Key 0 is replaced from the generator; allegato() relies on this, as it inserts 0 for each
      // row.
      ASSERT_TRUE(eseguiSql(doc, QStringLiteral("create trigger %1_BI for %1 before insert as "
                                                "begin if (new.ID = 0) then new.ID = "
                                                "gen_id(G_%1, 1); end")
                                     .arg(t)));
    }
    QStringList errori;
    // Done last, when the tables and the connection to them exist: given a connection that is not
    // open, the function leaves the procedure as it finds it.
    RicreaClonaImpianto(db, doc, &errori);
    ASSERT_TRUE(errori.isEmpty()) << errori.join('\n').toStdString();
  }
  // The member is emptied before removeDatabase because Qt wants no QSqlDatabase object still
  // holding a connection being removed. The validity check covers a SetUp that stopped before
  // opening it.
  void TearDown() override {
    if (doc.isValid()) doc.close();
    doc = QSqlDatabase();
    QSqlDatabase::removeDatabase(nomeDoc);
    Manutenzione::TearDown();
  }
  // The table name is put into the text because SQL cannot bind it as a parameter; the values are
  // bound.
  void allegato(const char* tabella, qint64 proprietario, const QString& hash) {
    ASSERT_TRUE(eseguiSql(doc, QStringLiteral("insert into %1 (ID, PROPRIETARIO, HASH_FK, "
                                              "DESCRIZIONE_DOC) values (0, ?, ?, 'schema')")
                                   .arg(tabella),
                          {proprietario, hash}));
  }
  // Plant 58 of customer 12 with parts 60 and 61; each with a characteristic, an operation
  // and an attachment.
  void alberoDiEsempio() {
    impianto(58, 0, 12, {}, "ELETTRICO");
    impianto(60, 58, 12, {}, "TERMOIDRAULICO");
    impianto(61, 58, 12, {}, "MECCANICO");
    qint64 op = 100;
    // Operations are numbered alongside the plants: 100 belongs to 58, 101 to 60 and 102 to 61.
    // The hashes carry the same numbers, so a copied attachment can be traced to its source.
    for (qint64 id : {58, 60, 61}) {
      caratteristica(id, QStringLiteral("Car %1").arg(id));
      operazione(op, id, "ORDINARIA");
      allegato("IMPIANTI", id, QStringLiteral("H%1").arg(id));
      allegato("OPERAZIONI", op, QStringLiteral("OP%1").arg(op));
      ++op;
    }
    // Moved away from the default so that 2000-01-01 on a copy proves the date was reset and not
    // carried over.
    ASSERT_TRUE(eseguiSql(db, "update IMPIANTI set DATAULT = date '2020-03-01'"));
  }
  // Returns the key of the new plant, or 0 when the request is refused, with the reason in errore
  // if one is passed.
  qint64 clona(const RichiestaClonazione& r, QString* errore = nullptr) {
    return ClonaImpianto(db, doc, r, errore);
  }

  QString percorsoDoc;
  QString nomeDoc;
  QSqlDatabase doc;
};

// A whole tree is copied to another customer: the request names plant 58, no parent, customer 30
// and address 7, and the three copies must share the new head, customer and address.
TEST_F(Clonazione, ConFigliAdAltroCliente) {
  alberoDiEsempio();
  QString errore;
  const qint64 nuovo = clona({58, 0, 30, 7, true, true, ""}, &errore);
  ASSERT_GT(nuovo, 0) << errore.toStdString();
  EXPECT_EQ(numero("select count(*) from IMPIANTI where CAPOFILAID = ?", {nuovo}), 3);
  EXPECT_EQ(numero("select count(*) from IMPIANTI where CAPOFILAID = ? and CLIENTE = 30 and "
                   "INDIRIZZO = 7 and DATAULT = date '2000-01-01'",
                   {nuovo}),
            3);
  // The copied parts hang from the copied head, not from 58: these two are the copies of 60 and
  // 61.
  EXPECT_EQ(numero("select count(*) from IMPIANTI where PARENTID = ?", {nuovo}), 2);
  // The copy gets a generated code made of the new customer and its own key, not the code of its
  // source.
  EXPECT_EQ(testo("select CODICESTR from IMPIANTI where ID = ?", {nuovo}),
            QStringLiteral("IMP_30_%1").arg(nuovo));
  // Each copy points to its source and carries its sector, characteristics and operations.
  QSqlQuery q(db);
  // Sorting by source key makes the copies come as 58, 60, 61, the order of the two lists below.
  ASSERT_TRUE(q.exec(QStringLiteral("select ID, CLONEDI, SETTORE from IMPIANTI where "
                                    "CAPOFILAID = %1 order by CLONEDI")
                         .arg(nuovo)));
  const QList<qint64> sorgenti{58, 60, 61};
  const QStringList settori{"ELETTRICO", "TERMOIDRAULICO", "MECCANICO"};
  int i = 0;
  while (q.next()) {
    const qint64 copia = q.value(0).toLongLong();
    // Stops before a fourth row would index past the end of the lists.
    ASSERT_LT(i, 3);
    EXPECT_EQ(q.value(1).toLongLong(), sorgenti[i]);
    EXPECT_EQ(q.value(2).toString().trimmed(), settori[i]);
    EXPECT_EQ(testo("select DESCRIZIONE from CARATT_IMPIANTO where ID_IMP_APP = ?", {copia}),
              QStringLiteral("Car %1").arg(sorgenti[i]));
    // The copied operation must point both to its own plant and to the new head, with its last
    // date reset.
    EXPECT_EQ(numero("select count(*) from OPERAZIONI_IMPIANTI where ID_IA = ? and "
                     "ID_CAPOFILA_IA = ? and DATAULT = date '2000-01-01'",
                     {copia, nuovo}),
              1);
    EXPECT_EQ(valore(doc, "select HASH_FK from IMPIANTI where PROPRIETARIO = ?", {copia})
                  .toString()
                  .trimmed(),
              QStringLiteral("H%1").arg(sorgenti[i]));
    ++i;
  }
  EXPECT_EQ(i, 3);
  // The source tree is still whole, with its customer unchanged.
  EXPECT_EQ(numero("select count(*) from IMPIANTI where CLIENTE = 12"), 3);
  // Three original operation attachments plus one copy of each make 6.
  EXPECT_EQ(valore(doc, "select count(*) from OPERAZIONI").toInt(), 6);
}

// With the children flag off, the head is copied alone although 58 has two parts, and the sector
// named in the request replaces the source's ELETTRICO.
TEST_F(Clonazione, SenzaFigliESettoreNuovo) {
  alberoDiEsempio();
  const qint64 nuovo = clona({58, 0, 30, 0, false, false, "SPECIALE"});
  ASSERT_GT(nuovo, 0);
  EXPECT_EQ(numero("select count(*) from IMPIANTI where CAPOFILAID = ?", {nuovo}), 1);
  EXPECT_EQ(testo("select SETTORE from IMPIANTI where ID = ?", {nuovo}), "SPECIALE");
}

// When a parent is given, it decides the customer: the 99 in the request is ignored in favour of
// the 40 of plant 71. The head is 70, the top of that tree, and the level is 2, one below 71.
TEST_F(Clonazione, SottoUnAltroImpiantoNePrendeClienteECapofila) {
  alberoDiEsempio();
  impianto(70, 0, 40);
  impianto(71, 70, 40);
  const qint64 nuovo = clona({60, 71, 99, 99, true, false, ""});
  ASSERT_GT(nuovo, 0);
  EXPECT_EQ(numero("select CLIENTE from IMPIANTI where ID = ?", {nuovo}), 40);
  EXPECT_EQ(numero("select CAPOFILAID from IMPIANTI where ID = ?", {nuovo}), 70);
  EXPECT_EQ(numero("select LIVELLO from IMPIANTI where ID = ?", {nuovo}), 2);
}

struct CasoRifiuto {
  const char* nome;
  qint64 daClonare;
  qint64 sotto;
};
void PrintTo(const CasoRifiuto& c, std::ostream* os) { *os << c.nome; }
class ClonazioneRifiutata : public Clonazione,
                            public ::testing::WithParamInterface<CasoRifiuto> {};

// A plant cannot be copied into its own tree, at any depth tried here, and a source that does not
// exist is refused too. A refusal returns 0 with a message and leaves both databases with the rows
// they had.
TEST_P(ClonazioneRifiutata, NienteScritto) {
  alberoDiEsempio();
  // Gives the tree a third level, needed by the case that clones 58 under its grandchild. It has
  // no attachment, so the count in the document database stays 3.
  impianto(62, 60, 12);
  const qint64 prima = numero("select count(*) from IMPIANTI");
  QString errore;
  EXPECT_EQ(clona({GetParam().daClonare, GetParam().sotto, 0, 0, true, false, ""}, &errore), 0);
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_EQ(numero("select count(*) from IMPIANTI"), prima);
  EXPECT_EQ(valore(doc, "select count(*) from IMPIANTI").toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Casi, ClonazioneRifiutata,
                         ::testing::Values(CasoRifiuto{"SottoSeStesso", 58, 58},
                                           CasoRifiuto{"SottoUnaParte", 58, 60},
                                           CasoRifiuto{"SottoUnNipote", 58, 62},
                                           CasoRifiuto{"ImpiantoInesistente", 999, 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Clonazione, SenzaArchivioDocumentiCopiaSoloLImpianto) {
  alberoDiEsempio();
  // Called directly because clona() passes the attachment connection, while this needs one that is
  // not valid. The three plants are copied and the attachments stay at 3.
  const qint64 nuovo = ClonaImpianto(db, QSqlDatabase(), {58, 0, 30, 0, true, false, ""});
  ASSERT_GT(nuovo, 0);
  EXPECT_EQ(numero("select count(*) from IMPIANTI where CAPOFILAID = ?", {nuovo}), 3);
  EXPECT_EQ(valore(doc, "select count(*) from IMPIANTI").toInt(), 3);
}

// A procedure's source is stored in the system tables of the database itself, so a path or
// password written into it would travel with the file.
TEST_F(Clonazione, LaProceduraNonContieneCredenziali) {
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("select RDB$PROCEDURE_SOURCE from RDB$PROCEDURES where "
                     "RDB$PROCEDURE_NAME = 'CLONA_IMPIANTO'"));
  ASSERT_TRUE(q.next());
  const QString sorgente = q.value(0).toString();
  EXPECT_FALSE(sorgente.contains(percorsoDoc));
  EXPECT_FALSE(sorgente.contains("masterkey", Qt::CaseInsensitive));
}

TEST_F(Clonazione, SenzaArchivioDocumentiLeProcedureRestano) {
  QSqlDatabase chiuso;
  // A stub stands in for the real procedure, recognisable by its single parameter X. Still finding
  // one parameter after the call shows that the stub was not replaced or dropped.
  ASSERT_TRUE(eseguiSql(db, "create or alter procedure CLONA_IMPIANTO (X integer) as begin end"));
  RicreaClonaImpianto(db, chiuso);
  EXPECT_EQ(numero("select count(*) from RDB$PROCEDURE_PARAMETERS where RDB$PROCEDURE_NAME = "
                   "'CLONA_IMPIANTO'"),
            1);
}

struct CasoEsterno {
  const char* nome;
  const char* host;
  int porta;
  const char* atteso;
};
void PrintTo(const CasoEsterno& c, std::ostream* os) { *os << c.nome; }
class DatabaseEsternoDaConnessione : public ::testing::TestWithParam<CasoEsterno> {};

// The connection is never opened: its settings are enough to work out the path, user and password
// handed to the server.
TEST_P(DatabaseEsternoDaConnessione, PercorsoPerIlServer) {
  const CasoEsterno& c = GetParam();
  const QString nomeConnessione = QStringLiteral("esterno_%1").arg(c.nome);
  {
    // The inner scope ends the life of this object before removeDatabase is called on its
    // connection name.
    QSqlDatabase d = QSqlDatabase::addDatabase("QIBASE", nomeConnessione);
    d.setHostName(c.host);
    d.setPort(c.porta);
    // The blanks around the path, and the one after the user name below, must be gone from the
    // result.
    d.setDatabaseName(" /dati/DOCEXT.FDB ");
    d.setUserName("SYSDBA ");
    d.setPassword("segreta");
    const DatabaseEsterno e = DatiDatabaseEsterno(d);
    EXPECT_EQ(e.database, c.atteso);
    EXPECT_EQ(e.utente, "SYSDBA");
    EXPECT_EQ(e.password, "segreta");
  }
  QSqlDatabase::removeDatabase(nomeConnessione);
}

// The port appears only when it is set: -1, Qt's value for no port, gives srv:/dati/DOCEXT.FDB,
// while 3051 goes between host and colon as srv/3051:/dati/DOCEXT.FDB.
INSTANTIATE_TEST_SUITE_P(
    Casi, DatabaseEsternoDaConnessione,
    ::testing::Values(CasoEsterno{"Incorporato", "", -1, "/dati/DOCEXT.FDB"},
                      CasoEsterno{"Server", "srv", -1, "srv:/dati/DOCEXT.FDB"},
                      CasoEsterno{"ServerEPorta", "srv", 3051, "srv/3051:/dati/DOCEXT.FDB"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::test
