// The transaction scope on real embedded Firebird: a scope of its own commits only when
// confirmed, one inside the caller's transaction leaves it to the caller, and a refused commit
// comes back in the engine's words with nothing left open.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <ostream>

#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "tests/platform/TabellaProva.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::ApriControllato;
using orv::EseguiControllato;
using orv::PrimoValore;
using orv::TransazioneFb;

class Transazione : public orv::test::TabellaProva {
 protected:
  // Rows of PROVA as this connection sees them (its own uncommitted work included).
  int righeViste() {
    QVariant n;
    return PrimoValore(db_, "SELECT COUNT(*) FROM PROVA", {}, &n) ? n.toInt() : -1;
  }
  bool inserisci(int a) {
    return EseguiControllato(db_, "INSERT INTO PROVA (A) VALUES (?)", {a});
  }
};

enum class Fine { Conferma, Annulla, Distruzione, AnnullaPoiConferma };
struct CasoFine {
  const char* nome;
  Fine fine;
  bool confermata;  // what conferma() answers, when called
  int righe;        // committed rows afterwards
};
void PrintTo(const CasoFine& c, std::ostream* os) { *os << c.nome; }

class Propria : public Transazione, public ::testing::WithParamInterface<CasoFine> {};

TEST_P(Propria, ConfermataOAnnullataPerIntero) {
  const CasoFine& c = GetParam();
  {
    TransazioneFb t(db_);
    ASSERT_TRUE(t.aperta());
    ASSERT_TRUE(t.propria());
    ASSERT_TRUE(inserisci(2));
    ASSERT_TRUE(inserisci(4));
    // The scope's writes are seen inside it and nowhere else until it ends.
    EXPECT_EQ(righeViste(), 4);
    EXPECT_EQ(righeConfermate(), 2);
    // The statements ran in the scope's transaction, the only one of the attachment.
    EXPECT_EQ(transazioniAperte(), 0);
    QString errore;
    switch (c.fine) {
      case Fine::Conferma:
        EXPECT_EQ(t.conferma(&errore), c.confermata);
        break;
      case Fine::Annulla:
        t.annulla();
        break;
      case Fine::AnnullaPoiConferma:
        t.annulla();
        EXPECT_EQ(t.conferma(&errore), c.confermata);
        EXPECT_FALSE(errore.isEmpty());
        break;
      case Fine::Distruzione:
        break;
    }
  }
  EXPECT_EQ(righeConfermate(), c.righe);
  EXPECT_EQ(righeViste(), c.righe);
  EXPECT_EQ(transazioniAperte(), 0);
  // Nothing of the driver's stays open: a new transaction starts.
  ASSERT_TRUE(db_.transaction());
  db_.rollback();
}

INSTANTIATE_TEST_SUITE_P(
    TransazioneFb, Propria,
    ::testing::Values(CasoFine{"Conferma", Fine::Conferma, true, 4},
                      CasoFine{"Annulla", Fine::Annulla, false, 2},
                      CasoFine{"DistruzioneSenzaConferma", Fine::Distruzione, false, 2},
                      CasoFine{"ConfermaDopoAnnulla", Fine::AnnullaPoiConferma, false, 2}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Transazione, DentroQuellaDelChiamanteLasciaAlChiamanteLEsito) {
  ASSERT_TRUE(db_.transaction());
  ASSERT_TRUE(inserisci(2));
  {
    TransazioneFb confermata(db_);
    ASSERT_TRUE(confermata.aperta());
    EXPECT_FALSE(confermata.propria());
    ASSERT_TRUE(inserisci(4));
    QString errore;
    EXPECT_TRUE(confermata.conferma(&errore)) << errore.toStdString();
  }
  {
    // Unconfirmed, it undoes nothing of the caller's: the caller decides.
    TransazioneFb lasciata(db_);
    ASSERT_TRUE(inserisci(5));
  }
  EXPECT_EQ(righeConfermate(), 2);
  EXPECT_EQ(righeViste(), 5);
  EXPECT_EQ(transazioniAperte(), 0);
  ASSERT_TRUE(db_.rollback());
  EXPECT_EQ(righeViste(), 2);
}

TEST_F(Transazione, AnnidataConfermaQuandoConfermaLEsterna) {
  {
    TransazioneFb esterna(db_);
    ASSERT_TRUE(esterna.propria());
    ASSERT_TRUE(inserisci(2));
    {
      TransazioneFb interna(db_);
      EXPECT_FALSE(interna.propria());
      ASSERT_TRUE(inserisci(4));
      EXPECT_TRUE(interna.conferma());
    }
    EXPECT_EQ(righeConfermate(), 2);
    EXPECT_TRUE(esterna.conferma());
  }
  EXPECT_EQ(righeConfermate(), 4);
}

TEST_F(Transazione, CommitRifiutatoConLeParoleDelMotore) {
  QVariant attacco;
  ASSERT_TRUE(PrimoValore(db_, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE", {}, &attacco));
  TransazioneFb t(db_);
  ASSERT_TRUE(t.propria());
  ASSERT_TRUE(inserisci(2));
  // The attachment is ended from outside (as an administrator or a stopped server would) while
  // the scope's work waits for its commit.
  const QString nome = nome_ + "_amministratore";
  {
    QSqlDatabase altra = orv::test::apriDatabase(db_.databaseName(), nome);
    ASSERT_TRUE(EseguiControllato(altra, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?",
                                  {attacco}));
  }
  QSqlDatabase::removeDatabase(nome);
  QString errore;
  EXPECT_FALSE(t.conferma(&errore));
  EXPECT_TRUE(errore.contains("shutdown")) << errore.toStdString();
  EXPECT_EQ(t.errore(), errore);
  // Asked again, the answer stays the same.
  EXPECT_FALSE(t.conferma());
  EXPECT_EQ(righeConfermate(), 2);
}

TEST_F(Transazione, ConnessioneChiusaNonApreNulla) {
  db_.close();
  TransazioneFb t(db_);
  EXPECT_FALSE(t.aperta());
  EXPECT_FALSE(t.propria());
  QString errore;
  EXPECT_FALSE(t.conferma(&errore));
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_EQ(errore, t.errore());
}

}  // namespace
