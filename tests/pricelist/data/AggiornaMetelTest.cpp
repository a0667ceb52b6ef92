// The Metel brands' update on a real price-list database against a server on 127.0.0.1: the
// fixed-width lines read as the layout says, a brand loaded in one transaction whose dates move
// only when the whole file is in, refused rows skipped and counted, a brand followed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "platform/RecordFissi.h"
#include "platform/Zip.h"
#include "pricelist/data/AggiornaMetel.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::AggiornaMetel;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ServerHttpLocale;
using orv::test::ValoreSql;

// One line of the update file, fields by name; the rest blank.
QByteArray riga(const QHash<QString, QString>& campi) { return orv::test::RigaFissa(AggiornaMetel::Tracciato(), campi); }

// Looks up a value of the row by column name, through the position the name has in Colonne(). An
// unknown name gives an invalid QVariant, which reads as empty text or as 0, so a case must spell
// its column exactly as Colonne() does.
QVariant colonna(const QVariantList& v, const char* nome) {
  for (size_t i = 0; i < orv::listino::Colonne().size(); ++i)
    if (qstrcmp(orv::listino::Colonne()[i].nome, nome) == 0) return v[int(i)];
  return {};
}

struct CasoRiga {
  // Becomes part of the test's name, so it must be unique in the suite and made of letters, digits
  // and underscores only, as GoogleTest requires.
  const char* nome;
  QHash<QString, QString> campi;
  const char* colonna;
  // Its type chooses the comparison: a double is compared as a number, anything else as text. A
  // date is therefore expected in ISO form, such as 2026-03-05, and a count of pieces as a plain
  // integer.
  QVariant atteso;
};
// GoogleTest finds this by argument lookup and prints the case by its name in failures, instead of
// dumping the bytes of the struct.
void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.nome; }
class RigaMetel : public ::testing::TestWithParam<CasoRiga> {};

TEST_P(RigaMetel, OgniColonnaComeIlTracciato) {
  const CasoRiga& c = GetParam();
  // The day is passed in rather than read from the clock, so the date expected for a line without
  // dates, 2026-12-27, stays fixed.
  const QDate oggi(2026, 12, 27);
  // Latin-1 turns each byte into one character, which keeps the fixed columns in their places.
  // Trimming cuts the blanks after the last field filled in, so a case with only the code becomes
  // a line that ends right after it, and the reader has to cope with fields beyond the end.
  const QString linea = QString::fromLatin1(riga(c.campi)).trimmed();
  const QVariantList v = AggiornaMetel::Articolo(linea, oggi);
  ASSERT_EQ(v.size(), 52);
  const QVariant letto = colonna(v, c.colonna);
  if (c.atteso.metaType().id() == QMetaType::Double)
    EXPECT_DOUBLE_EQ(letto.toDouble(), c.atteso.toDouble());
  else
    EXPECT_EQ(letto.toString(), c.atteso.toString());
}

const QHash<QString, QString> base{{"SIGLACODICE", "ABB123"}, {"SIGLA", "ABB"}, {"CODICE", "123"}};

// Amounts use a dot for thousands and a comma for decimals, so 1.234,56 is 1234.56. Text that is
// no number falls back to 0.0 for an amount and to 1 for the pieces. RAEEVISIBLE is S only if
// there is a quantity: with QTARAEE 0 the S in the file becomes N. PRZNETTISSIMO is filled from
// the public price, and SC1 stays 0 because the layout does not supply it.
INSTANTIATE_TEST_SUITE_P(
    Listini, RigaMetel,
    ::testing::Values(
        CasoRiga{"ImportoConMigliaia", {{"SIGLACODICE", "X"}, {"PRZPUBBLICO", "1.234,56"}}, "PRZPUBBLICO", 1234.56},
        CasoRiga{"NettoComePubblico", {{"SIGLACODICE", "X"}, {"PRZPUBBLICO", "12,5"}}, "PRZNETTISSIMO", 12.5},
        CasoRiga{"ImportoNonNumero", {{"SIGLACODICE", "X"}, {"RAEE", "abc"}}, "RAEE", 0.0},
        CasoRiga{"PezziNonNumero", {{"SIGLACODICE", "X"}, {"NPEZZI", "dieci"}}, "NPEZZI", 1},
        CasoRiga{"PezziLetti", {{"SIGLACODICE", "X"}, {"NPEZZI", "25"}}, "NPEZZI", 25},
        CasoRiga{"RaeeSenzaQuantita", {{"SIGLACODICE", "X"}, {"RAEE", "1,50"}, {"QTARAEE", "0"}, {"RAEEVISIBLE", "S"}},
                 "RAEEVISIBLE", "N"},
        CasoRiga{"RaeeConQuantita", {{"SIGLACODICE", "X"}, {"RAEE", "1,50"}, {"QTARAEE", "2"}, {"RAEEVISIBLE", "S"}},
                 "RAEEVISIBLE", "S"},
        CasoRiga{"DataLetta", {{"SIGLACODICE", "X"}, {"DATAVAR", "05/03/2026"}}, "DATAVAR", "2026-03-05"},
        // A line cut after the code: empty texts, one piece, no amounts, today's dates.
        CasoRiga{"RigaCortaTesto", {{"SIGLACODICE", "X"}}, "DESCRIZIONE", ""},
        CasoRiga{"RigaCortaPezzi", {{"SIGLACODICE", "X"}}, "NPEZZI", 1},
        CasoRiga{"RigaCortaImporto", {{"SIGLACODICE", "X"}}, "PRZPUBBLICO", 0.0},
        CasoRiga{"RigaCortaData", {{"SIGLACODICE", "X"}}, "DATADECOR", "2026-12-27"},
        CasoRiga{"ColonneNonLette", {{"SIGLACODICE", "X"}, {"PRZPUBBLICO", "9"}}, "SC1", 0.0}),
    [](const auto& info) { return std::string(info.param.nome); });

class AggiornaMetelDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm);
    dm->Metel_Ver2 = server.url("/metel/");
    dm->CartellaTemporanea = QDir(cartella.cartella()).filePath("tmp");
    // The brand is registered with a last download of 2000-01-01, the value the failure tests
    // expect to find again. Matching on SIGLA overwrites a row for ABB that the database may
    // already hold, instead of adding a second one.
    EseguiSql(dm->Connessione(),
              "update or insert into AZIENDEMETEL (SIGLA, RAGSOC, ULTAGG, DATAULTDWL, ATTIVATA) "
              "values ('ABB', 'ABB SPA', '2026-12-01', '2000-01-01', 1) matching (SIGLA)");
  }
  // The brand's archive on the server, holding its text file.
  void pubblica(const QString& sigla, const QByteArray& testo) {
    // The loader depends on both names: the archive is the brand code plus ZIP.zip, and the text
    // inside it is the brand code plus _MET.txt.
    server.pubblica("/metel/" + sigla + "ZIP.zip", orv::test::ZipDi(cartella.cartella(), {{sigla + "_MET.txt", testo}}));
  }
  // Counts in MET_A because articles are split among tables by the first letter of the brand, so
  // this helper serves ABB only.
  int articoli() { return ValoreSql(dm->Connessione(), "select count(*) from MET_A where SIGLA='ABB'").toInt(); }
  QVariant scaricato() { return ValoreSql(dm->Connessione(), "select DATAULTDWL from AZIENDEMETEL where SIGLA='ABB'"); }

  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  ServerHttpLocale server;
};

// The first line of the file is a heading and not an article: two articles after it count as 2
// rows, and a file with nothing else is treated as a failure.
const QByteArray intestazione = "INTESTAZIONE METEL\r\n";

TEST_F(AggiornaMetelDb, UnaMarcaCaricataConLeSueDate) {
  pubblica("ABB", intestazione + riga({{"SIGLACODICE", "ABB001"}, {"SIGLA", "ABB"}, {"CODICE", "001"},
                                        {"DESCRIZIONE", "INTERRUTTORE"}, {"PRZPUBBLICO", "1.234,56"}}) +
                      riga({{"SIGLACODICE", "ABB002"}, {"SIGLA", "ABB"}, {"CODICE", "002"}}));
  AggiornaMetel a(*dm);
  // Runs the whole update in the calling thread, so the result and the database can be checked as
  // soon as it returns.
  const orv::EsitoListino e = a.AggioListiniMetelNoThread("ABB");
  ASSERT_TRUE(e.ok) << e.motivo.toStdString();
  EXPECT_EQ(e.righe, 2);
  EXPECT_EQ(e.scartate, 0);
  EXPECT_EQ(articoli(), 2);
  EXPECT_DOUBLE_EQ(ValoreSql(dm->Connessione(), "select PRZPUBBLICO from MET_A where SIGLACODICE='ABB001'").toDouble(),
                   1234.56);
  EXPECT_EQ(scaricato().toDate(), QDate::currentDate());
  // The catalogue row takes its name from RAGSOC in AZIENDEMETEL, not from the file, and is dated
  // with the day of the load.
  EXPECT_EQ(ValoreSql(dm->Connessione(),
                      "select DENOMINAZIONE || '|' || TIPO || '|' || ULTIMOAGGIORNAMENTO from ELENCOLIS "
                      "where GRUPPO='LISTINI_METEL' and SIGLA='ABB'")
                .toString(),
            "ABB SPA|ONLIN|" + QDate::currentDate().toString(Qt::ISODate));
  // The files of a brand that went well are removed; an article already there is replaced.
  EXPECT_FALSE(QFile::exists(QDir(dm->CartellaTemporanea).filePath("ABBaa.zip")));
  // The second file holds only ABB001, at a new price. The count stays 2, so ABB002 is kept: a
  // load replaces articles by their code and does not empty the brand first.
  pubblica("ABB", intestazione + riga({{"SIGLACODICE", "ABB001"}, {"SIGLA", "ABB"}, {"PRZPUBBLICO", "2,00"}}));
  ASSERT_TRUE(a.AggioListiniMetelNoThread("ABB").ok);
  EXPECT_EQ(articoli(), 2);
  EXPECT_DOUBLE_EQ(ValoreSql(dm->Connessione(), "select PRZPUBBLICO from MET_A where SIGLACODICE='ABB001'").toDouble(),
                   2.0);
}

TEST_F(AggiornaMetelDb, UnaRigaRifiutataSaltataEContata) {
  QByteArray testo = intestazione;
  // Only row 2 has SIX as RAEEVISIBLE, which the database refuses. RAEE and QTARAEE are filled in
  // on purpose: with no quantity the flag would be turned into N before reaching the database and
  // no row would be refused. The four good rows must be stored, including any that shared a batch
  // with the bad one.
  for (int i = 0; i < 5; ++i)
    testo += riga({{"SIGLACODICE", QString("ABB%1").arg(i)}, {"SIGLA", "ABB"}, {"RAEE", "1,00"}, {"QTARAEE", "1"},
                   {"RAEEVISIBLE", i == 2 ? "SIX" : "S"}});
  pubblica("ABB", testo);
  AggiornaMetel a(*dm);
  a.lotto = 2;  // the refused row falls in the middle of a batch
  const orv::EsitoListino e = a.AggioListiniMetelNoThread("ABB");
  ASSERT_TRUE(e.ok) << e.motivo.toStdString();
  EXPECT_EQ(e.righe, 4);
  EXPECT_EQ(e.scartate, 1);
  EXPECT_EQ(articoli(), 4);
}

struct CasoFallito {
  const char* nome;
  QByteArray testo;  // empty: nothing published
  // Number of lines let through before the interruption; 0 means the load is never interrupted.
  int interrompiDopo;
};
void PrintTo(const CasoFallito& c, std::ostream* os) { *os << c.nome; }
// Takes its parameter through WithParamInterface because AggiornaMetelDb is already a test
// fixture; TestWithParam would bring in a second Test base.
class MarcaFallita : public AggiornaMetelDb, public ::testing::WithParamInterface<CasoFallito> {};

// A brand that fails keeps its rows and its dates as they were.
TEST_P(MarcaFallita, NienteCambia) {
  const CasoFallito& c = GetParam();
  // One old article is in place before the load, so an unchanged count of 1 shows both that no new
  // row stayed and that the old one was not lost.
  orv::test::InserisciArticoli(dm->Connessione(), "MET", {{"ABB", "VECCHIO", "ARTICOLO VECCHIO", "", "", "", 1}});
  if (!c.testo.isEmpty()) pubblica("ABB", c.testo);
  AggiornaMetel a(*dm);
  // With small batches, rows of the interrupted file can already have been sent when the stop
  // comes, and the rollback has to take them back.
  a.lotto = 2;
  int righe = 0;
  a.controllo.lasciaPassare = [&] { ++righe; };
  a.controllo.interrotto = [&] { return c.interrompiDopo > 0 && righe >= c.interrompiDopo; };
  const orv::EsitoListino e = a.AggioListiniMetelNoThread("ABB");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(articoli(), 1);
  // The download date must stay at the value from SetUp: if it moved after a failure, the brand
  // would pass for updated.
  EXPECT_EQ(scaricato().toDate(), QDate(2000, 1, 1));
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select count(*) from ELENCOLIS where GRUPPO='LISTINI_METEL' and SIGLA='ABB'")
                .toInt(),
            0);
}

// A good file of three articles, so that in the interrupted case nothing but the interruption can
// make the load fail.
QByteArray tre() {
  QByteArray t = intestazione;
  for (int i = 0; i < 3; ++i) t += riga({{"SIGLACODICE", QString("ABBN%1").arg(i)}, {"SIGLA", "ABB"}});
  return t;
}

// SoloIntestazione has a heading and no articles, ArchivioMancante publishes nothing because its
// text is empty, and Interrotta stops after two of its three articles.
INSTANTIATE_TEST_SUITE_P(Listini, MarcaFallita,
                         ::testing::Values(CasoFallito{"SoloIntestazione", intestazione, 0},
                                           CasoFallito{"ArchivioMancante", {}, 0},
                                           CasoFallito{"Interrotta", tre(), 2}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(AggiornaMetelDb, SeguireUnaMarcaGiaRegistrataAggiornaLaSuaRiga) {
  // BTI is known but not followed, with ATTIVATA 0, and already has a catalogue row under an old
  // name, so Gestisci must update that row rather than add another.
  EseguiSql(dm->Connessione(),
            "update or insert into AZIENDEMETEL (SIGLA, RAGSOC, ULTAGG, DATAULTDWL, ATTIVATA) "
            "values ('BTI', 'BTICINO', '2026-12-01', '2026-11-01', 0) matching (SIGLA)");
  EseguiSql(dm->Connessione(),
            "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, TIPO, ULTIMOAGGIORNAMENTO) "
            "values ('LISTINI_METEL', 'BTI', 'VECCHIO NOME', 'ONLIN', '2026-11-01')");
  AggiornaMetel a(*dm);
  ASSERT_TRUE(a.Gestisci("BTI", "BTICINO"));
  // The count of 1 rules out a duplicate row; the max calls only let the other columns be read in
  // the same query. Both this date and DATAULTDWL go back to 2000-01-01, so the brand counts as
  // not yet downloaded.
  EXPECT_EQ(ValoreSql(dm->Connessione(),
                      "select count(*) || '|' || max(DENOMINAZIONE) || '|' || max(ULTIMOAGGIORNAMENTO) || '|' || "
                      "max(ZIPPATO) || '|' || max(ESTENSIONEFILE) from ELENCOLIS where SIGLA='BTI'")
                .toString(),
            "1|BTICINO|2000-01-01|.ZIP|1");
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select ATTIVATA || '|' || DATAULTDWL from AZIENDEMETEL where SIGLA='BTI'")
                .toString(),
            "1|2000-01-01");
}

}  // namespace
