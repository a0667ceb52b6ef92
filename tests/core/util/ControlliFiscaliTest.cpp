/*
 * Tests the checks on Italian VAT numbers and tax codes, and smaller helpers for base 36, control
 * characters, Base64 attachments, user and address identifiers and new record IDs. The two fiscal
 * checks share one case struct and one contract: an empty message goes with true, an error text
 * with false. The Base64 cases work in a temporary folder, and the ID test creates its own
 * generator and procedure in an empty database.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/util/ControlliFiscali.h"
#include "tests/support/TestSupport.h"

using namespace orv;

namespace {

struct CasoFiscale {
  const char* nome;
  QString testo;
  const char* messaggio;  // "" when valid
};
void PrintTo(const CasoFiscale& c, std::ostream* os) { *os << c.nome; }
std::string nomeCaso(const testing::TestParamInfo<CasoFiscale>& i) { return i.param.nome; }

class PartitaIVA : public testing::TestWithParam<CasoFiscale> {};

TEST_P(PartitaIVA, MessaggioEsatto) {
  // Starts with text in it, so a valid number passes only if the function also empties a message
  // left from before.
  QString msg = "da sovrascrivere";
  const bool ok = ControllaPartitaIVA(GetParam().testo, msg);
  EXPECT_EQ(msg.toStdString(), GetParam().messaggio);
  EXPECT_EQ(ok, msg.isEmpty());
}

// An empty or blank number is valid, and blanks around it are ignored. Length is checked before
// characters, so the number with a country prefix reports its length and not its letters. In
// 01234567897 the odd places add up to 20 and the doubled even ones, less 9 when above 9, to 23;
// the total 43 needs 7 to reach 50, so a final 8 is refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, PartitaIVA,
    testing::Values(CasoFiscale{"valida", "01234567897", ""},
                    CasoFiscale{"valida_con_blank_attorno", "  12345678903 ", ""},
                    CasoFiscale{"valida_doppio_oltre_nove", "02198140960", ""},
                    CasoFiscale{"vuota", "", ""},
                    CasoFiscale{"solo_blank", "   ", ""},
                    CasoFiscale{"dieci_cifre", "0123456789", "ERR: Lunghezza errata."},
                    CasoFiscale{"con_prefisso_nazione", "IT01234567897", "ERR: Lunghezza errata."},
                    CasoFiscale{"dieci_cifre_e_lettera", "0123456789A", "ERR: Caratteri non ammessi."},
                    CasoFiscale{"lettera_minuscola", "0123456789a", "ERR: Caratteri non ammessi."},
                    CasoFiscale{"controllo_errato", "01234567898", "ERR: Codice di controllo errato. "}),
    nomeCaso);

class CodiceFiscale : public testing::TestWithParam<CasoFiscale> {};

TEST_P(CodiceFiscale, MessaggioEsatto) {
  QString msg = "da sovrascrivere";
  const bool ok = ControllaCodiceFiscale(GetParam().testo, msg);
  EXPECT_EQ(msg.toStdString(), GetParam().messaggio);
  EXPECT_EQ(ok, msg.isEmpty());
}

// Lower case is accepted, but a blank inside counts as a wrong character because only the ends are
// trimmed. The accented letter is one QChar, so that code still has 16 characters and fails on the
// character, not the length. In the omocodia case N stands for the digit 2; the final letter
// changes from S to H because it is computed on the characters as written.
INSTANTIATE_TEST_SUITE_P(
    Casi, CodiceFiscale,
    testing::Values(
        CasoFiscale{"valido", "RSSMRA85T10A562S", ""},
        CasoFiscale{"valido_altra_persona", "BNCGNN72C55H501P", ""},
        CasoFiscale{"minuscole", "rssmra85t10a562s", ""},
        CasoFiscale{"blank_attorno", " RSSMRA85T10A562S  ", ""},
        CasoFiscale{"omocodia_lettere_al_posto_di_cifre", "RSSMRA85T10A56NH", ""},
        CasoFiscale{"vuoto", "", ""},
        CasoFiscale{"codice_societa_11_cifre", "01234567897", "ERR: Lunghezza errata."},
        CasoFiscale{"quindici", "RSSMRA85T10A562", "ERR: Lunghezza errata."},
        CasoFiscale{"punto_esclamativo", "RSSMRA85T10A562!", "ERR: Caratteri non ammessi."},
        CasoFiscale{"lettera_accentata", QString::fromUtf8("RSSMRÀ85T10A562S"), "ERR: Caratteri non ammessi."},
        CasoFiscale{"blank_interno", "RSSMRA85 10A562S", "ERR: Caratteri non ammessi."},
        CasoFiscale{"controllo_errato", "RSSMRA85T10A562T", "ERR: Codice di controllo errato. "}),
    nomeCaso);

struct CasoBase36 {
  qint64 n;
  const char* atteso;
};
void PrintTo(const CasoBase36& c, std::ostream* os) { *os << c.n; }

class Base36 : public testing::TestWithParam<CasoBase36> {};

TEST_P(Base36, Cifre) { EXPECT_EQ(IntToBase36(GetParam().n).toStdString(), GetParam().atteso); }

// 1295 is 35 * 36 + 35, hence ZZ, and 46656 is 36 cubed, hence 1000. The largest 64-bit value
// takes 13 digits, and a negative number gives an empty text.
INSTANTIATE_TEST_SUITE_P(Casi, Base36,
                         testing::Values(CasoBase36{0, "0"}, CasoBase36{35, "Z"}, CasoBase36{36, "10"},
                                         CasoBase36{1295, "ZZ"}, CasoBase36{46656, "1000"},
                                         CasoBase36{std::numeric_limits<qint64>::max(), "1Y2P0IJ32E8E7"},
                                         CasoBase36{-1, ""}));

struct CasoTesto {
  const char* nome;
  QString testo;
  QString atteso;
};
void PrintTo(const CasoTesto& c, std::ostream* os) { *os << c.nome; }

class ControlloCaratteri : public testing::TestWithParam<CasoTesto> {};

TEST_P(ControlloCaratteri, SoloConAcapo) {
  EXPECT_EQ(RimuoviCaratteriControllo(GetParam().testo), GetParam().atteso);
}

// A line feed or carriage return switches the cleaning on: blanks, tabs and line breaks then go
// from the whole text, and accented letters stay. Without one the text is left alone, even when it
// holds a tab.
INSTANTIATE_TEST_SUITE_P(
    Casi, ControlloCaratteri,
    testing::Values(CasoTesto{"senza_acapo_invariato", "AB CD", "AB CD"},
                    CasoTesto{"tab_senza_acapo_invariato", "A\tB", "A\tB"},
                    CasoTesto{"acapo_toglie_blank", "AB C\nD", "ABCD"},
                    CasoTesto{"cr_toglie_controlli", "A\tB\r C", "ABC"},
                    CasoTesto{"accenti_restano", QString::fromUtf8("è\r\nà"), QString::fromUtf8("èà")}),
    [](const testing::TestParamInfo<CasoTesto>& i) { return std::string(i.param.nome); });

struct CasoBase64 {
  const char* nome;
  QString testo;
  std::optional<QByteArray> contenuto;  // nullopt: false and no file
};
void PrintTo(const CasoBase64& c, std::ostream* os) { *os << c.nome; }

class Base64File : public testing::TestWithParam<CasoBase64> {};

TEST_P(Base64File, ScriveIByteOppureNiente) {
  QTemporaryDir dir;
  const QString p = dir.filePath("allegato.pdf");
  {
    QFile vecchio(p);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("contenuto precedente");
  }
  const bool ok = Base64ToFile(GetParam().testo, p);
  EXPECT_EQ(ok, GetParam().contenuto.has_value());
  if (GetParam().contenuto) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), *GetParam().contenuto);
  } else {
    EXPECT_FALSE(QFile::exists(p));
  }
  // Hidden files are counted too, so a temporary file left beside the attachment would make the
  // test fail.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), ok ? 1 : 0);
}

// Blanks inside the text are accepted only when it also has line breaks, as in mail attachments. A
// text with nothing to decode counts as a failure, not as an empty file. The binary case gives its
// length because a zero byte would otherwise end the literal.
INSTANTIATE_TEST_SUITE_P(
    Casi, Base64File,
    testing::Values(CasoBase64{"semplice", "JVBERi0xLjQ=", QByteArray("%PDF-1.4")},
                    CasoBase64{"blank_attorno", "  JVBERi0xLjQ=\n", QByteArray("%PDF-1.4")},
                    CasoBase64{"righe_mime", "JVBE\r\nRi0x\r\n LjQ=", QByteArray("%PDF-1.4")},
                    CasoBase64{"binario", "AP8Q", QByteArray("\x00\xff\x10", 3)},
                    CasoBase64{"vuoto", "", std::nullopt},
                    CasoBase64{"solo_acapo", "\r\n", std::nullopt},
                    CasoBase64{"caratteri_non_base64", "JVBE*Ri0x", std::nullopt},
                    CasoBase64{"blank_interni_senza_acapo", "JVBE Ri0xLjQ=", std::nullopt}),
    [](const testing::TestParamInfo<CasoBase64>& i) { return std::string(i.param.nome); });

}  // namespace

TEST(Base64File, CartellaInesistenteFalso) {
  QTemporaryDir dir;
  EXPECT_FALSE(Base64ToFile("JVBERi0xLjQ=", dir.filePath("manca/allegato.pdf")));
}

// The values depend on the machine running the test, so only their form is checked: the user ID
// keeps to upper-case letters, digits, underscore, blank and hyphen, and the address has the three
// dots of IPv4.
TEST(Identificativi, UtenteEIndirizzo) {
  const QString utente = GetUtenteWindows();
  EXPECT_FALSE(utente.isEmpty());
  const QString id = GetIdUtente();
  EXPECT_FALSE(id.isEmpty());
  for (QChar c : id)
    EXPECT_TRUE(c.isDigit() || (c >= u'A' && c <= u'Z') || c == u'_' || c == u' ' || c == u'-')
        << id.toStdString();
  EXPECT_EQ(id, id.trimmed());
  const QString ip = GetIndirizzoIP();
  EXPECT_EQ(ip.count(u'.'), 3) << ip.toStdString();
}

TEST(GetNuovoID, GeneratoreRealeEProcedureMancanti) {
  QTemporaryDir dir;
  const QString db = test::creaDatabaseVuoto(dir.path());
  {
    QSqlDatabase c = test::apriDatabase(db, "nuovoid");
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec("CREATE GENERATOR GEN_CANTIERI_ID"));
    // The start lies beyond 32 bits, so an ID cut to an int on its way back would not match.
    // GEN_ID adds 1 before returning, which makes the first result 5000000001.
    ASSERT_TRUE(q.exec("SET GENERATOR GEN_CANTIERI_ID TO 5000000000"));
    ASSERT_TRUE(q.exec("CREATE OR ALTER PROCEDURE SP_GEN_CANTIERI_ID RETURNS (ID BIGINT) AS "
                       "BEGIN ID = GEN_ID(GEN_CANTIERI_ID, 1); SUSPEND; END"));
    EXPECT_EQ(GetNuovoID("SP_GEN_CANTIERI_ID", c), 5000000001);
    EXPECT_EQ(GetNuovoID("SP_GEN_CANTIERI_ID", c), 5000000002);
    EXPECT_EQ(GetNuovoID("SP_GEN_CLIENTI_ID", c), -1);
    // The text must be a bare procedure name: this one begins with an existing procedure and is
    // still refused with -1.
    EXPECT_EQ(GetNuovoID("SP_GEN_CANTIERI_ID; DELETE FROM X", c), -1);
    EXPECT_EQ(GetNuovoID("", c), -1);
    c.close();
  }
  QSqlDatabase::removeDatabase("nuovoid");
  EXPECT_EQ(GetNuovoID("SP_GEN_CANTIERI_ID", QSqlDatabase()), -1);
}
