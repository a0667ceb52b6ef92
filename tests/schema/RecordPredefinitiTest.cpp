// Default records: what a fresh database receives, what later runs keep or set back, and a
// failed run that leaves nothing behind and is completed at the next start.
#include <QSqlQuery>

#include "schema/defaults/RecordPredefiniti.h"
#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Runs DoRecordPredefiniti on a real current database and reads back the rows it wrote. Tests call
// scrivi, which fills errori, then query through conta and testo; several change the data or add a
// constraint first and call it again. Together they fix three rules: a repeated run adds no
// duplicates, some user changes survive while others are set back, and a refused row either
// cancels the whole run or, for frequencies, is skipped.
class RecordPredefiniti : public DatabaseSchema {
 protected:
  void SetUp() override { apriCorrente(); }
  bool scrivi() {
    // Cleared first, so that the list shows the errors of the last run only.
    errori.clear();
    return DoRecordPredefiniti(db, &errori);
  }
  int conta(const QString& sql, const QVariantList& p = {}) {
    return valore(db, sql, p).toInt();
  }
  // Trimmed because fixed-length CHAR columns come back padded with blanks. Null becomes empty
  // text, so the two look the same here.
  QString testo(const QString& sql, const QVariantList& p = {}) {
    return valore(db, sql, p).toString().trimmed();
  }
  QStringList errori;
};

struct CasoConteggio {
  const char* nome;
  const char* sql;
  int righe;
};
void PrintTo(const CasoConteggio& c, std::ostream* os) { *os << c.nome; }
class RighePredefinite : public RecordPredefiniti,
                         public ::testing::WithParamInterface<CasoConteggio> {};

// The second run must give the same counts as the first: rows already present are recognised and
// not inserted again.
TEST_P(RighePredefinite, SuArchivioNuovoEDopoUnSecondoGiro) {
  ASSERT_TRUE(scrivi()) << errori.join('\n').toStdString();
  EXPECT_TRUE(errori.isEmpty()) << errori.join('\n').toStdString();
  EXPECT_EQ(conta(GetParam().sql), GetParam().righe);
  ASSERT_TRUE(scrivi()) << errori.join('\n').toStdString();
  EXPECT_EQ(conta(GetParam().sql), GetParam().righe);
}

// Some figures depend on each other: 9 frequencies of type 1 and 19 of type 2 make the 28 distinct
// positive keys. A new default row therefore changes more than one case, and the totals in the
// failure tests further down as well.
INSTANTIATE_TEST_SUITE_P(
    Casi, RighePredefinite,
    ::testing::Values(
        CasoConteggio{"Parametri", "select count(*) from PARAMETRI where CODDITTA = '000'", 1},
        CasoConteggio{"RadiciAlbero",
                      "select count(*) from ALBEROARTICOLI where TIPO_FAMART = 'N' and "
                      "PARENTID = 0 and LIVELLO = 0",
                      6},
        CasoConteggio{"AliquoteIva", "select count(*) from ALIVA", 5},
        CasoConteggio{"UnaSolaAliquotaPredefinita",
                      "select count(*) from ALIVA where PREDEF = 'S' and CODICE = '022'", 1},
        CasoConteggio{"AspettoBeni", "select count(*) from ASPEST", 2},
        CasoConteggio{"Cassa",
                      "select count(*) from BAPP where CODICE = 'CASSA' and CASSA = 'S' and "
                      "INTERNO = 'S' and PREDEFINITO = 'N' and ABI = ''",
                      1},
        CasoConteggio{"Causali", "select count(*) from CAUSDOCEM where coalesce(CANCELLATO, '') = ''", 14},
        CasoConteggio{"CausaliDiMagazzino",
                      "select count(*) from CAUSDOCEM where (CODICE = 'ACQ' and MOVMAG = "
                      "'carico') or (CODICE = 'VEN' and MOVMAG = 'scarico' and SEGUEF = 'S')",
                      2},
        CasoConteggio{"Consegna", "select count(*) from CONSEGNA", 3},
        CasoConteggio{"Imballi", "select count(*) from IMBALLI", 2},
        CasoConteggio{"Trasporto", "select count(*) from MODTRASP", 4},
        CasoConteggio{"Pagamenti", "select count(*) from PAGAMENTI", 21},
        CasoConteggio{"PagamentiFineMese", "select count(*) from PAGAMENTI where FINEMESE = 'S'",
                      18},
        CasoConteggio{"RicaricoBase",
                      "select count(*) from RICARICHI where PARTIDA = 'L' and CANEXCEED = 'S' "
                      "and IMPORTOA = 10000000 and RIC1 = 0",
                      1},
        CasoConteggio{"StatiCommessa", "select count(*) from STATICOMMESSA", 3},
        CasoConteggio{"TipiDocumento",
                      "select count(*) from TIPODOCEM where CANCELLATO = 'N' and "
                      "NUMERAZIONE = CODICE and STAMPANTE = 'Default' and "
                      "DATAOBBLIGATORIA is null",
                      15},
        CasoConteggio{"FatturaPA",
                      "select count(*) from TIPODOCEM where TIPODOCPA = 'TD01' and CODICE = 'FPA'",
                      1},
        CasoConteggio{"SettoriOggetti", "select count(*) from SETTORI_OGGETTI", 6},
        CasoConteggio{"FrequenzeTipo1", "select count(*) from FREQUENZE where TIPO = 1", 9},
        CasoConteggio{"FrequenzeTipo2", "select count(*) from FREQUENZE where TIPO = 2", 19},
        CasoConteggio{"FrequenzeConChiave", "select count(distinct ID) from FREQUENZE where ID > 0",
                      28},
        CasoConteggio{"LivelliUrgenza", "select count(*) from LIVELLIURGENZA", 6},
        CasoConteggio{"Esiti", "select count(*) from ESITI_INTE where CONCLUSO = 'N'", 3}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoPagamento {
  const char* codice;
  int rate;
  // One entry for each instalment, in order, with its percentage at the same index in percentuali.
  QList<int> giorni;
  QList<double> percentuali;
};
void PrintTo(const CasoPagamento& c, std::ostream* os) { *os << c.codice; }
class TerminiPagamento : public RecordPredefiniti,
                         public ::testing::WithParamInterface<CasoPagamento> {};

// Checks the instalments in full for a few codes. Where 100 does not divide evenly the first
// instalment takes the extra cent: 33.34 + 33.33 + 33.33 = 100.
TEST_P(TerminiPagamento, RateGiorniEPercentuali) {
  ASSERT_TRUE(scrivi()) << errori.join('\n').toStdString();
  const CasoPagamento& c = GetParam();
  QSqlQuery q(db);
  ASSERT_TRUE(q.prepare("select * from PAGAMENTI where CODICE = ?"));
  q.addBindValue(QString(c.codice));
  ASSERT_TRUE(q.exec() && q.next());
  EXPECT_EQ(q.value("NDILAZ").toInt(), c.rate);
  // All twelve pairs G1/P1 to G12/P12 are read, not just those in use, so that a value left in an
  // unused slot is found; these must read as 0.
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    const bool usata = i <= c.giorni.size();
    EXPECT_EQ(q.value(QStringLiteral("G%1").arg(i)).toInt(), usata ? c.giorni[i - 1] : 0);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("P%1").arg(i)).toDouble(),
                     usata ? c.percentuali[i - 1] : 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, TerminiPagamento,
    ::testing::Values(CasoPagamento{"B62", 3, {60, 90, 120}, {33.34, 33.33, 33.33}},
                      CasoPagamento{"R62", 3, {60, 90, 120}, {33.34, 33.33, 33.33}},
                      CasoPagamento{"B37", 3, {30, 60, 90}, {33.34, 33.33, 33.33}},
                      CasoPagamento{"R38", 4, {30, 60, 90, 120}, {25, 25, 25, 25}},
                      CasoPagamento{"001", 1, {0}, {100}}),
    [](const auto& info) { return std::string(info.param.codice); });

TEST_F(RecordPredefiniti, RigaParametriDellaDitta) {
  ASSERT_TRUE(scrivi());
  // Read through valore and not testo, because trimming could hide a difference in blanks at
  // either end of the message.
  EXPECT_EQ(valore(db, "select MSGINVIO from PARAMETRI").toString(),
            QString::fromUtf8("Gentile cliente ,\r\nin allegato può trovare la stampa del "
                              "documento: \r\n<DOCUMENTO>.\r\n\r\nCordiali saluti"));
  EXPECT_EQ(valore(db, "select RAGSOC from PARAMETRI").toString(), "");
  EXPECT_EQ(MessaggioInvioPredefinito().count("\r\n"), 4);
}

// Any existing row is enough to keep the default one out, even under another CODDITTA: XYZ remains
// the only row and no '000' is added.
TEST_F(RecordPredefiniti, ParametriEsistentiNonToccati) {
  ASSERT_TRUE(eseguiSql(db, "insert into PARAMETRI (CODDITTA, RAGSOC) values ('XYZ', 'ACME')"));
  ASSERT_TRUE(scrivi());
  EXPECT_EQ(conta("select count(*) from PARAMETRI"), 1);
  EXPECT_EQ(testo("select RAGSOC from PARAMETRI"), "ACME");
}

// Changes one thing in each of several tables between two runs. Kept are the print form, the
// cancelled mark, the chosen VAT rate and the urgency description; set back are the frequency
// description and the icon; deleted rows return.
TEST_F(RecordPredefiniti, ScelteUtenteMantenuteRigheCancellateRitornano) {
  ASSERT_TRUE(scrivi());
  // Noted before the second run, to prove that the frequency is corrected in place and not deleted
  // and written again with a new key.
  const qint64 idMensile =
      valore(db, "select ID from FREQUENZE where TIPO = 1 and FREQUENZASTR = '1-1M'").toLongLong();
  ASSERT_TRUE(eseguiSql(db, "update TIPODOCEM set MODULOSTAMPA = 'MIA.rtm' where CODICE = 'FAT'"));
  ASSERT_TRUE(eseguiSql(db, "update TIPODOCEM set CANCELLATO = 'S' where CODICE = 'ODT'"));
  // Moves the default from 022 to 010. The second run must not mark 022 again, or two rates would
  // be the default at once.
  ASSERT_TRUE(eseguiSql(db, "update ALIVA set PREDEF = 'N' where CODICE = '022'"));
  ASSERT_TRUE(eseguiSql(db, "update ALIVA set PREDEF = 'S' where CODICE = '010'"));
  ASSERT_TRUE(eseguiSql(db, "delete from PAGAMENTI where CODICE = 'B12'"));
  ASSERT_TRUE(eseguiSql(db, "update LIVELLIURGENZA set DESCRIZIONE = 'MIO' where CODICE = '05'"));
  ASSERT_TRUE(eseguiSql(db, "update FREQUENZE set DESCRIZIONE_FREQ = 'ogni mese' where "
                            "TIPO = 1 and FREQUENZASTR = '1-1M'"));
  // A frequency of the user's own, with key 0 and a code outside the defaults, must outlast the
  // second run.
  ASSERT_TRUE(eseguiSql(db, "insert into FREQUENZE (ID, TIPO, FREQUENZASTR, DESCRIZIONE_FREQ) "
                            "values (0, 1, 'MIA', 'mia')"));
  ASSERT_TRUE(eseguiSql(db, "update SETTORI_OGGETTI set ICONA = 1 where SETTORE = 'MECCANICO' "
                            "and OGGETTO = 'IMPIANTO'"));
  // The only row no longer has the PARTIDA value of the default. The table must still hold one row
  // afterwards, so a changed row is not answered with a second one.
  ASSERT_TRUE(eseguiSql(db, "update RICARICHI set PARTIDA = 'N'"));
  ASSERT_TRUE(eseguiSql(db, "delete from ALBEROARTICOLI where CODICECOMPLETO = 'VARIE'"));

  ASSERT_TRUE(scrivi()) << errori.join('\n').toStdString();
  EXPECT_EQ(testo("select MODULOSTAMPA from TIPODOCEM where CODICE = 'FAT'"), "MIA.rtm");
  EXPECT_EQ(testo("select CANCELLATO from TIPODOCEM where CODICE = 'ODT'"), "S");
  EXPECT_EQ(conta("select count(*) from ALIVA where PREDEF = 'S' and CODICE = '010'"), 1);
  EXPECT_EQ(conta("select count(*) from ALIVA where PREDEF = 'S'"), 1);
  EXPECT_EQ(testo("select DESCR from PAGAMENTI where CODICE = 'B12'"),
            "BONIFICO A 120GG F.M.D.F.");
  EXPECT_EQ(testo("select DESCRIZIONE from LIVELLIURGENZA where CODICE = '05'"), "MIO");
  EXPECT_EQ(testo("select DESCRIZIONE_FREQ from FREQUENZE where TIPO = 1 and FREQUENZASTR = "
                  "'1-1M'"),
            "mensile");
  EXPECT_EQ(valore(db, "select ID from FREQUENZE where TIPO = 1 and FREQUENZASTR = '1-1M'")
                .toLongLong(),
            idMensile);
  EXPECT_EQ(conta("select count(*) from FREQUENZE where FREQUENZASTR = 'MIA'"), 1);
  EXPECT_EQ(conta("select ICONA from SETTORI_OGGETTI where SETTORE = 'MECCANICO' and OGGETTO = "
                  "'IMPIANTO'"),
            50);
  EXPECT_EQ(conta("select count(*) from RICARICHI"), 1);
  EXPECT_EQ(conta("select count(*) from ALBEROARTICOLI where CODICECOMPLETO = 'VARIE'"), 1);
}

// The default records leave DATAOBBLIGATORIA null, and the adjustment queries fill it afterwards:
// S for VER and RAP, N for the other 13 of the 15 types.
TEST_F(RecordPredefiniti, DataObbligatoriaDalleCorrezioniDelGiroDopo) {
  ASSERT_TRUE(scrivi());
  tracciati->DoQueryDiAdeguamento();
  EXPECT_EQ(conta("select count(*) from TIPODOCEM where DATAOBBLIGATORIA = 'S' and CODICE in "
                  "('VER', 'RAP')"),
            2);
  EXPECT_EQ(conta("select count(*) from TIPODOCEM where DATAOBBLIGATORIA = 'N'"), 13);
}

// The user's row is there before the very first run, so its code alone must be enough to keep the
// default description out.
TEST_F(RecordPredefiniti, CausaleDellUtenteNonSostituita) {
  ASSERT_TRUE(eseguiSql(db, "insert into CAUSDOCEM (CODICE, DESCR) values ('VEN', 'MIA VENDITA')"));
  ASSERT_TRUE(scrivi());
  EXPECT_EQ(testo("select DESCR from CAUSDOCEM where CODICE = 'VEN'"), "MIA VENDITA");
}

TEST_F(RecordPredefiniti, RigaRifiutataNonLasciaNullaEIlGiroDopoCompleta) {
  EXPECT_TRUE(RecordPredefinitiDaCompletare(db));
  // One of the default urgency levels has 5 days, so the constraint makes its insert fail in the
  // middle of the run.
  ASSERT_TRUE(eseguiSql(db, "alter table LIVELLIURGENZA add constraint CK_PROVA check (GIORNI "
                            "<> 5)"));
  EXPECT_FALSE(scrivi());
  ASSERT_FALSE(errori.isEmpty());
  EXPECT_TRUE(errori.first().contains("LIVELLIURGENZA")) << errori.first().toStdString();
  // Among these are tables that a good run fills. Finding them empty shows that the refusal undid
  // the whole run, not just the table that failed.
  for (const char* t : {"PARAMETRI", "ALIVA", "PAGAMENTI", "TIPODOCEM", "FREQUENZE",
                        "LIVELLIURGENZA"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(conta(QStringLiteral("select count(*) from %1").arg(t)), 0);
  }
  // The database must still count as incomplete, as this is what lets the next start try again.
  EXPECT_TRUE(RecordPredefinitiDaCompletare(db));

  ASSERT_TRUE(eseguiSql(db, "alter table LIVELLIURGENZA drop constraint CK_PROVA"));
  // With the constraint gone, the same call fills everything from the beginning, and the last
  // counts show that the urgency levels and the outcomes are both complete.
  ASSERT_TRUE(scrivi()) << errori.join('\n').toStdString();
  EXPECT_FALSE(RecordPredefinitiDaCompletare(db));
  EXPECT_EQ(conta("select count(*) from LIVELLIURGENZA"), 6);
  EXPECT_EQ(conta("select count(*) from ESITI_INTE"), 5);
}

// Frequencies are treated differently from other tables: a refused one is reported and skipped.
// The run still succeeds with one error, 28 - 1 = 27 frequencies are written, the outcomes are
// complete, and the database does not count as incomplete.
TEST_F(RecordPredefiniti, FrequenzaRifiutataSaltataLeAltreScritte) {
  ASSERT_TRUE(eseguiSql(db, "alter table FREQUENZE add constraint CK_PROVA check "
                            "(FREQUENZASTR <> '1-3M')"));
  ASSERT_TRUE(scrivi());
  EXPECT_EQ(errori.size(), 1);
  EXPECT_EQ(conta("select count(*) from FREQUENZE"), 27);
  EXPECT_EQ(conta("select count(*) from ESITI_INTE"), 5);
  EXPECT_FALSE(RecordPredefinitiDaCompletare(db));
}

TEST_F(RecordPredefiniti, ArchivioNonConnesso) {
  // A default-constructed QSqlDatabase has no driver and is not valid. The call must return false
  // with a single message, not one for each table.
  QSqlDatabase chiuso;
  QStringList e;
  EXPECT_FALSE(DoRecordPredefiniti(chiuso, &e));
  EXPECT_EQ(e.size(), 1);
}

}  // namespace
}  // namespace orv::test
