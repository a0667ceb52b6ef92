// The Finpolo and Elfi lists (formats 2 and 15): an article file and a discount file of
// fixed-width lines written by the test, loaded by the one loader into a copy of a started
// price-list database; the article net price by machine code, the family discounts, the makers
// from a brand file served on 127.0.0.1, and a pair without its article file refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "importer/CaricatoreListino.h"
#include "importer/UIdentificaListini.h"
#include "platform/Excel.h"
#include "tests/importer/LettoriGrossisti.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

// Writes an article file (.AGG) and a discount file (.SCO) as fixed-width lines, zips them, loads
// the archive by format code and checks the stored columns. An article takes its net price from
// the discount line with its machine code, if it has one, and otherwise the discounts filed under
// its brand code and family. The expected figures come from combining an articolo line with the
// shared kSconti, so changing an entry there changes the results of several cases.
constexpr int FIN = orv::formato::Finpolo, ELFI = orv::formato::Elfi;

// Writes t at column da, counted from 1, and returns the new line. A line too short is first
// extended with blanks; otherwise its length is unchanged.
QByteArray metti(QByteArray r, int da, const QByteArray& t) {
  if (r.size() < da - 1 + t.size()) r = r.leftJustified(da - 1 + t.size(), ' ');
  r.replace(da - 1, t.size(), t);
  return r;
}
// Pads with zeros but does not cut: a number wider than larghezza would spill into the next field.
QByteArray cifre(int n, int larghezza) { return QByteArray::number(n).rightJustified(larghezza, '0'); }

// A discount line: the family's discounts (hundredths), or an article's net price by machine code.
QByteArray sconto(const QByteArray& sigla, const QByteArray& famiglia, QList<int> sc, const QByteArray& macchina = {},
                  int nettissimo = -1) {
  QByteArray r = metti(metti(QByteArray(66, ' '), 4, famiglia), 12, sigla);
  // Six digits each from column 18, so seven discounts end at column 59, just before the machine
  // code at 60. 1000 stands for 10 per cent.
  for (int i = 0; i < sc.size(); ++i) r = metti(r, 18 + 6 * i, cifre(sc[i], 6));
  // The net price takes columns 12 to 18, over the brand code and the first digit of the
  // discounts, so lines with a price pass neither. The default of -1 writes nothing, while 0 is
  // written as a price.
  if (nettissimo >= 0) r = metti(r, 12, cifre(nettissimo, 7));
  return metti(r, 60, macchina);
}

QByteArray articolo(const QByteArray& codice, int listino, int netto, const QByteArray& famiglia = "F1",
                    const QByteArray& macchina = "", const QByteArray& sigla = "BTI") {
  QByteArray r(274, ' ');
  r = metti(r, 12, macchina);
  // This longer code is the one the discount lines carry; the three-letter one at column 44 goes
  // into the stored key.
  r = metti(r, 19, "BTI001");
  r = metti(r, 25, codice);
  r = metti(r, 44, sigla);
  r = metti(r, 47, "Interruttore " + codice);
  r = metti(r, 87, "PZ");
  // Both amounts are in hundredths over 15 digits, net price first and list price right after it,
  // the reverse of the parameter order.
  r = metti(r, 90, cifre(netto, 15));
  r = metti(r, 105, cifre(listino, 15));
  r = metti(r, 162, famiglia);
  return metti(r, 269, "000002");
}

// F9 is absent on purpose: the cases using it need a family without discounts.
const QList<QByteArray> kSconti = {
    sconto("BTI001", "F1", {1000, 500}),
    sconto("BTI001", "F2", {1000, 500, 0, 0, 1000, 1000, 0}),
    sconto("BTI001", "F3", {2000}),
    sconto("BTI001", "F3", {3000}),  // the later line of a key wins
    sconto("", "", {}, "M000001", 5500),
    sconto("", "", {}, "M000002", 0),
    sconto("", "", {}, "", 100),  // no machine code: no article takes this price
};

class FinpoloElfi : public orv::test::LettoriGrossisti {
 protected:
  // Both files end with CR LF after the last line too. Tests that need one file alone build the
  // archive themselves.
  QString coppia(const QList<QByteArray>& articoli, const QList<QByteArray>& sconti = kSconti) {
    const QByteArray agg = articoli.join("\r\n") + "\r\n", sco = sconti.join("\r\n") + "\r\n";
    return zip({{"FINPO.AGG", agg}, {"FINPO.SCO", sco}}, "FINPO.ZIP");
  }
};

// The line must be article A1 of BTI, because the test looks up BTIA1.
struct CasoFE {
  const char* nome;
  QByteArray riga;
  const char* colonna;
  QVariant atteso;
};
void PrintTo(const CasoFE& c, std::ostream* os) { *os << c.nome; }
class CampiFinpolo : public FinpoloElfi, public ::testing::WithParamInterface<CasoFE> {};

TEST_P(CampiFinpolo, ComeLiScriveIlGrossista) {
  const CasoFE& c = GetParam();
  const orv::EsitoCaricamento e = carica(FIN, coppia({c.riga}), "FINPOLO");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  const QVariant v = valore("FINPOLO", "BTIA1", c.colonna);
  // Stops here if the article was not stored, before its value is compared.
  ASSERT_TRUE(v.isValid());
  orv::test::ConfrontaValore(v, c.atteso, 1e-6);
}

// For F1, list 100 and net 80 give SC1 20; the extras 10 and 5 leave 0.9 × 0.95 = 0.855, so SCEACC
// is 14.5 and the final price 80 × 0.855 = 68.4. In F2 the last three discounts, 10, 10 and 0,
// combine to 19. The machine price 55 on list 100 gives SC1 45 and drops the family extras. A
// machine price of zero, like a net price of zero, falls back to the list price.
INSTANTIATE_TEST_SUITE_P(
    Casi, CampiFinpolo,
    ::testing::Values(
        // Family 10 then 5 on list 100, net 80.
        CasoFE{"FamigliaSconto", articolo("A1", 10000, 8000), "SC1", 20.0},
        CasoFE{"FamigliaExtra1", articolo("A1", 10000, 8000), "SCE1", 10.0},
        CasoFE{"FamigliaExtra2", articolo("A1", 10000, 8000), "SCE2", 5.0},
        CasoFE{"FamigliaExtraAcc", articolo("A1", 10000, 8000), "SCEACC", 14.5},
        CasoFE{"FamigliaNettissimo", articolo("A1", 10000, 8000), "PRZNETTISSIMO", 68.4},
        // Discounts 5, 6 and 7 combined: 10 then 10.
        CasoFE{"SconiCinqueSette", articolo("A1", 10000, 8000, "F2"), "SCE5", 19.0},
        CasoFE{"StessaChiaveUltima", articolo("A1", 10000, 10000, "F3"), "SCE1", 30.0},
        // The article net price of its machine code, whatever its family.
        CasoFE{"MacchinaNetto", articolo("A1", 10000, 8000, "F1", "M000001"), "PRZNETTOBASE", 55.0},
        CasoFE{"MacchinaSconto", articolo("A1", 10000, 8000, "F1", "M000001"), "SC1", 45.0},
        CasoFE{"MacchinaSenzaExtra", articolo("A1", 10000, 8000, "F1", "M000001"), "SCEACC", 0.0},
        CasoFE{"MacchinaNettoZero", articolo("A1", 10000, 8000, "F9", "M000002"), "PRZNETTISSIMO", 100.0},
        // A blank machine code takes its family's discounts, not the price of a line without one.
        CasoFE{"MacchinaVuota", articolo("A1", 10000, 8000), "PRZNETTOBASE", 80.0},
        CasoFE{"Centesimi", articolo("A1", 12345, 0, "F9"), "PRZPUBBLICO", 123.45},
        CasoFE{"NettoZeroPrendeListino", articolo("A1", 12345, 0, "F9"), "PRZNETTOBASE", 123.45},
        CasoFE{"Codice2", articolo("A1", 100, 100), "CODICE2", "A1"},
        CasoFE{"Pezzi", articolo("A1", 100, 100), "NPEZZI", 2},
        CasoFE{"Famiglia", articolo("A1", 100, 100), "COD_FAMSCO", "F1"},
        CasoFE{"Kit", articolo("A1", 100, 100), "KIT", "N"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(FinpoloElfi, MarcheDalServerLocaleERigheSenzaSiglaSaltate) {
  orv::CartellaExcel marche;
  marche.nuova("Marche");
  marche.foglioAttivo()->impostaCella(1, 1, QString("SIGLA"));
  marche.foglioAttivo()->impostaCella(1, 2, QString("DENOMINAZIONE"));
  marche.foglioAttivo()->impostaCella(2, 1, QString("BTI"));
  marche.foglioAttivo()->impostaCella(2, 2, QString("BTICINO SPA"));
  QTemporaryDir tmp;
  ASSERT_TRUE(marche.salva(tmp.filePath("marche_ELFI.xls")));
  QFile xls(tmp.filePath("marche_ELFI.xls"));
  ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
  QFile a(zip({{"marche_ELFI.xls", xls.readAll()}}, "marche_ELFI.zip"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  orv::test::ServerHttpLocale server;
  server.pubblica("/marche/marche_ELFI.zip", a.readAll());
  // Set before the load, since the makers are fetched during it. It holds just the folder; the
  // name marche_ELFI.zip is added by the importing code.
  dm.File_Internet_Con_Marche_Grossisti = server.url("/marche/");

  // Three lines: a normal one, one with a blank brand and one without a code.
  const QString f = zip({{"LIST01.AGG", articolo("A1", 100, 100) + "\r\n" + articolo("A2", 100, 100, "F1", "", "   ") +
                                            "\r\n" + articolo("", 100, 100) + "\r\n"},
                         {"LIST01.SCO", kSconti.join("\r\n") + "\r\n"}},
                        "ELFI.ZIP");
  const orv::EsitoCaricamento e = carica(ELFI, f, "ELFI");
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte("ELFI"), 2);  // a blank brand skips the line, an empty code does not
  EXPECT_EQ(valore("ELFI", "BTIA1", "PRODUTTORE").toString(), "BTICINO SPA");
  // With an empty code the key is the brand alone.
  EXPECT_TRUE(valore("ELFI", "BTI", "SIGLA").isValid());
  EXPECT_EQ(catalogo("ELFI").toStdString(), "BTI|BTICINO SPA|FILE|MOLVRADE.EXE|2024-03-05|ICO");
}

TEST_F(FinpoloElfi, SenzaArticoliNienteToccatoSenzaScontiNessunoSconto) {
  // Leaves an article in place, so that the refused load has something it could damage.
  ASSERT_TRUE(carica(FIN, coppia({articolo("OLD", 100, 100)}), "FINPOLO").ok);
  const QString prima = catalogo("FINPOLO");
  const orv::EsitoCaricamento e = carica(FIN, zip({{"FINPO.SCO", kSconti.join("\r\n")}}, "FINPO.ZIP"), "FINPOLO");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), "File del listino non trovato.");
  EXPECT_EQ(tutte("FINPOLO"), 1);
  EXPECT_EQ(catalogo("FINPOLO"), prima);

  // The discount file is optional: the article keeps its own net price of 80, where the F1
  // discounts would have brought it to 68.4.
  const orv::EsitoCaricamento senza =
      carica(FIN, zip({{"FINPO.AGG", articolo("A1", 10000, 8000) + "\r\n"}}, "FINPO.ZIP"), "FINPOLO");
  ASSERT_TRUE(senza.ok) << senza.messaggio.toStdString();
  EXPECT_DOUBLE_EQ(valore("FINPOLO", "BTIA1", "PRZNETTISSIMO").toDouble(), 80.0);
  EXPECT_DOUBLE_EQ(valore("FINPOLO", "BTIA1", "SCEACC").toDouble(), 0.0);
}

}  // namespace
