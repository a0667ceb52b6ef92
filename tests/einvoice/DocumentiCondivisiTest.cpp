// The document lock between desks and the change of a document's holder, on a real main
// database.
#include <gtest/gtest.h>

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/util/ControlliFiscali.h"
#include "einvoice/ServiziFatturaElettronica.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::test::ProgrammaDM;

// Each test gets its own program and database, with the electronic invoice services registered
// before the test body runs. The helpers set who is logged in and read back who holds a document.
class Condivisi : public ::testing::Test {
 protected:
  void SetUp() override { orv::RegistraServiziFatturaElettronica(p.dm()); }
  // Login is simulated by replacing QUtente with a record of the single field UTENTE, the name
  // that then appears in DOCAPERTI.
  void accedi(const QString& utente) {
    QSqlRecord r;
    r.append(QSqlField("UTENTE", QMetaType(QMetaType::QString)));
    r.setValue(0, utente);
    p.dm().QUtente = r;
  }
  // CODICE is compared as text, so the number is bound as a string. All holders are returned, so a
  // lock left behind by a takeover would show up as a second name.
  QStringList blocchi(qint64 doc) {
    QStringList chi;
    QSqlQuery q(p.db());
    q.prepare("select UTENTE from DOCAPERTI where CODICE = ? order by UTENTE");
    q.addBindValue(QString::number(doc));
    EXPECT_TRUE(q.exec());
    while (q.next()) chi << q.value(0).toString();
    return chi;
  }
  ProgrammaDM p;
};

// The steps build on each other: anna locks without being asked, is asked on a second attempt and
// refuses, then bruno accepts and takes the lock over. The releases that follow depend on bruno
// being the holder.
TEST_F(Condivisi, IlSecondoChiedeEPuoPrendereIlDocumento) {
  // Document 0 is granted without writing a lock row.
  EXPECT_TRUE(p.dm().TryLockDocumento(0, true));
  EXPECT_EQ(p.valore("select count(*) from DOCAPERTI").toInt(), 0);

  accedi("anna");
  EXPECT_TRUE(p.dm().TryLockDocumento(5, true));
  EXPECT_EQ(blocchi(5), QStringList{"anna"});
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());

  // The same user in a second window is asked as well.
  p.interazione.risposte = {101};
  EXPECT_FALSE(p.dm().TryLockDocumento(5, true));
  // ASSERT rather than EXPECT, because the next line reads the first message.
  ASSERT_EQ(p.interazione.messaggi.size(), 1);
  const auto& domanda = p.interazione.messaggi[0];
  // Only the start and the end of the question are compared: the moment of the lock stands between
  // them and changes at each run.
  EXPECT_TRUE(domanda.testo.startsWith("Documento bloccato da:\ranna dal: "));
  EXPECT_TRUE(domanda.testo.endsWith(
      "\rSi desidera comunque sbloccare il documento?\rIn tal caso sarà applicata solo "
      "l'ultima registrazione."));
  EXPECT_EQ(domanda.tipo, orv::TMDomanda);
  // The answers in this test follow the order of the buttons: 100 is Sì and takes the document,
  // 101 is No and leaves it.
  EXPECT_EQ(domanda.pulsanti, QStringList({"Sì", "No"}));

  accedi("bruno");
  p.interazione.risposte = {100};
  EXPECT_TRUE(p.dm().TryLockDocumento(5, true));
  // The takeover replaces the holder; anna must not remain beside bruno.
  EXPECT_EQ(blocchi(5), QStringList{"bruno"});

  // Giving back removes only one's own lock.
  accedi("anna");
  // Giving back reports success even when the user holds no lock and no row is removed.
  EXPECT_TRUE(p.dm().TryLockDocumento(5, false));
  EXPECT_EQ(blocchi(5), QStringList{"bruno"});
  accedi("bruno");
  EXPECT_TRUE(p.dm().TryLockDocumento(5, false));
  EXPECT_TRUE(blocchi(5).isEmpty());

  // Nobody logged in: the workstation's user.
  p.dm().QUtente = QSqlRecord();
  EXPECT_TRUE(p.dm().TryLockDocumento(6, true));
  EXPECT_EQ(blocchi(6), QStringList{orv::GetIdUtente()});
}

// Dropping the table makes the lock query fail. Locking must then answer false, since nobody can
// tell whether the document is free, and without a question; giving back still answers true, so
// closing a document is not held up.
TEST_F(Condivisi, UnErroreDelDatabaseRifiutaLaModifica) {
  p.sql("drop table DOCAPERTI");
  EXPECT_FALSE(p.dm().TryLockDocumento(8, true));
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());
  EXPECT_TRUE(p.dm().TryLockDocumento(8, false));
}

TEST_F(Condivisi, CambioDiIntestatarioODiDestinazione) {
  // Subject 40 is the parent and 41 its child, with different values in nearly every column, so
  // the result shows which of the two each field came from.
  p.sql("insert into SOGGETTI (PROGRESSIVO, IDPADRE, TIPOSOGG, IDENTIFICATIVO, RAGSOC, "
        "INDIRIZZO, CAP, CITTA, PROV, NAZIONE, PIVA, CFISC, PARTITARIO, RESA, CONS, IMBA, PAG, "
        "BANCA, BANCA_INTERNA) values (40, 0, 'C', 'ROSSI_40', 'ROSSI SPA', 'VIA A 1', '20100', "
        "'MILANO', 'MI', 'IT', '01234567890', '01234567890', '1.2.40', 'R40', 'C40', 'I40', "
        "'P40', 'IT00B40', 'IT00I40')");
  p.sql("insert into SOGGETTI (PROGRESSIVO, IDPADRE, TIPOSOGG, IDENTIFICATIVO, RAGSOC, "
        "INDIRIZZO, CAP, CITTA, PROV, NAZIONE, PIVA, CFISC, PARTITARIO, RESA, CONS, IMBA, PAG, "
        "BANCA, BANCA_INTERNA) values (41, 40, 'C', 'CANTIERE_41', 'ROSSI CANTIERE', 'VIA B 2', "
        "'24100', 'BERGAMO', 'BG', 'IT', '09876543210', 'RSSMRA80A01F205X', '1.2.41', 'R41', "
        "'C41', 'I41', 'P41', 'IT00B41', 'IT00I41')");
  // Two equal documents, one for each kind of change. NOTE starts as null to show what is added to
  // a missing note.
  for (int doc : {100, 101})
    p.sql("insert into DOCT (PROGRESSIVO, FILIDESTDOC, FILIDESTMERCE, RAGSOC1, CONTO, RESA, "
          "NOTE) values (?, 30, 30, 'VECCHIO', '9.9', 'OLD', null)",
          {doc});
  // Kind 1 changes the holder. The id stored is the parent's, 40, while name, address, tax codes
  // and account are those of the chosen 41. RX is passed and wins over R41; the terms passed empty
  // fall back to the subject's own, such as C41 and P41.
  p.dm().CambiaIntestatarioDocumento(1, 30, 41, 100, "RX", "", "", "", "", "");
  EXPECT_EQ(p.valore("select FILIDESTDOC || '|' || RAGSOC1 || '|' || INDIRIZZO1 || '|' || "
                     "CAP1 || '|' || CITTA1 || '|' || PROV1 || '|' || NAZIONE1 || '|' || PIVA1 || "
                     "'|' || CFISC1 || '|' || ID_CLI || '|' || CONTO from DOCT where "
                     "PROGRESSIVO = 100")
                .toString(),
            "40|ROSSI CANTIERE|VIA B 2|24100|BERGAMO|BG|IT|09876543210|RSSMRA80A01F205X|"
            "CANTIERE_41|1.2.41");
  EXPECT_EQ(p.valore("select trim(RESA) || '|' || trim(CONS) || '|' || trim(IMBA) || '|' || "
                     "trim(PAG) || '|' || BANCA || '|' || BANCA_INTERNA from DOCT where "
                     "PROGRESSIVO = 100")
                .toString(),
            "RX|C41|I41|P41|IT00B41|IT00I41");
  // The null note counts as empty: the line is still added, with its leading line break. It names
  // the chosen subject 41, not the parent 40 stored in FILIDESTDOC.
  EXPECT_EQ(p.valore("select cast(NOTE as varchar(200)) from DOCT where PROGRESSIVO = 100")
                .toString(),
            "\r\nCambio intestatario da: 30 a 41");

  // Kind 2 changes only the destination of the goods, the columns ending in 2 and FILIDESTMERCE.
  // Holder, account, terms and note must stay, so RX is ignored and RESA is still OLD.
  p.dm().CambiaIntestatarioDocumento(2, 30, 41, 101, "RX", "", "", "", "", "");
  EXPECT_EQ(p.valore("select FILIDESTMERCE || '|' || RAGSOC2 || '|' || CITTA2 || '|' || PIVA2 || "
                     "'|' || ID_CLI2 || '|' || FILIDESTDOC || '|' || RAGSOC1 || '|' || CONTO || "
                     "'|' || trim(RESA) || '|' || coalesce(cast(NOTE as varchar(10)), 'null') "
                     "from DOCT where PROGRESSIVO = 101")
                .toString(),
            "40|ROSSI CANTIERE|BERGAMO|09876543210|CANTIERE_41|30|VECCHIO|9.9|OLD|null");

  // A holder that does not exist changes nothing.
  p.dm().CambiaIntestatarioDocumento(1, 40, 999, 101, "", "", "", "", "", "");
  EXPECT_EQ(p.valore("select FILIDESTDOC || '|' || RAGSOC1 from DOCT where PROGRESSIVO = 101")
                .toString(),
            "30|VECCHIO");
}

}  // namespace
