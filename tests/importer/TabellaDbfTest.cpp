// The dBase reader the importer's dBase lists use: fields by position and by name, the five
// kinds, deleted records skipped, texts in either encoding, and files that are no table or are
// cut short refused at opening.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/TabellaDbf.h"
#include "tests/support/ScriviDbf.h"

namespace {

using orv::test::CampoDbf;

// Builds small dBase files with scriviDbf in a temporary directory and reads them back through
// orv::TabellaDbf. A reading goes in a fixed order: Apri, then Prossimo to reach each live record,
// then the field readers for that record. The parameterised suites write a good table first and
// then alter its bytes, so that the exact content or damage is in the test's hands. Field numbers
// follow the order of the list given to the writer, from 0, so reordering this one shifts the
// expectations.
const QList<CampoDbf> kCampi = {{"CODICE", 'C', 10}, {"Prezzo", 'N', 12, 3}, {"PESO", 'F', 10, 2},
                                {"DATA", 'D', 8},    {"ATTIVO", 'L', 1}};

// Shares its name with the reader, so the tests must write orv::TabellaDbf to get the reader and
// not this fixture.
class TabellaDbf : public ::testing::Test {
 protected:
  QString percorso(const QString& nome) { return dir.filePath(nome); }
  QTemporaryDir dir;
};

TEST_F(TabellaDbf, CampiPerPosizioneEPerNome) {
  const QString f = percorso("T.DBF");
  ASSERT_TRUE(orv::test::scriviDbf(f, kCampi,
                                   {{"A1", 12.5, 0.25, QDate(2024, 3, 15), true},
                                    {"CANC", 1.0, 1.0, QDate(2024, 1, 1), false},
                                    {"A2", QVariant(), QVariant(), QVariant(), QVariant()},
                                    {QByteArray("caff\xe8"), 3.0, 0.0, QDate(2023, 12, 31), false},
                                    {"caffè", 4.0, 0.0, QDate(2023, 12, 31), false}},
                                   {1}));
  orv::TabellaDbf t;
  QString errore;
  ASSERT_TRUE(t.Apri(f, &errore)) << errore.toStdString();
  // The count includes the deleted record: 5 here, while Prossimo succeeds four times.
  EXPECT_EQ(t.NumeroRecord(), 5);
  EXPECT_EQ(t.NumeroCampi(), 5);
  // Names are found whatever their case: the field was written as Prezzo. An unknown name gives
  // -1.
  EXPECT_EQ(t.IndiceCampo("prezzo"), 1);
  EXPECT_EQ(t.IndiceCampo("NIENTE"), -1);
  EXPECT_EQ(t.TipoCampo(3), 'D');
  ASSERT_TRUE(t.Prossimo());
  EXPECT_EQ(t.Testo(0), "A1");
  EXPECT_DOUBLE_EQ(t.Numero(1).value_or(-1), 12.5);
  EXPECT_DOUBLE_EQ(t.Numero(t.IndiceCampo("peso")).value_or(-1), 0.25);
  EXPECT_EQ(t.Data(3).value_or(QDate()), QDate(2024, 3, 15));
  EXPECT_EQ(t.Logico(4), std::optional<bool>(true));
  EXPECT_FALSE(t.Numero(0));  // a text field is no number
  // The deleted record is passed over.
  ASSERT_TRUE(t.Prossimo());
  EXPECT_EQ(t.Posizione(), 2);
  EXPECT_EQ(t.Testo(0), "A2");
  EXPECT_FALSE(t.Numero(1));
  EXPECT_FALSE(t.Data(3));
  EXPECT_FALSE(t.Logico(4));
  // Windows-1252 and UTF-8 alike.
  ASSERT_TRUE(t.Prossimo());
  EXPECT_EQ(t.Testo(0), "caffè");
  ASSERT_TRUE(t.Prossimo());
  EXPECT_EQ(t.Testo(0), "caffè");
  EXPECT_FALSE(t.Prossimo());
  EXPECT_EQ(t.Testo(9), "");
}

// A value as the file holds it, and what each reading makes of it: the forms a peer writes
// (padded, signed, blank, starred, cut short) read alike whatever path the reading takes.
struct CasoValore {
  const char* nome;
  QByteArray numero;  // the N field's 12 bytes, padded with blanks on the right
  std::optional<double> atteso;
  // A shorter value is filled with blanks: 2024031 ends in one and must give no date.
  QByteArray data;  // the D field's 8 bytes
  std::optional<QDate> dataAttesa;
  QByteArray testo;  // the C field's 10 bytes
  const char* testoAtteso;
};
class DbfValori : public TabellaDbf, public ::testing::WithParamInterface<CasoValore> {};

TEST_P(DbfValori, LettiComeScritti) {
  const CasoValore& c = GetParam();
  const QString f = percorso("V.DBF");
  ASSERT_TRUE(orv::test::scriviDbf(f, {{"N", 'N', 12, 3}, {"D", 'D', 8}, {"C", 'C', 10}},
                                   {{1.0, QDate(2024, 1, 1), "X"}, {2.0, QDate(2024, 1, 2), "Y"}}));
  // The second record's bytes replaced by the case's (the first stays as written).
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray b = file.readAll();
  // Both lengths are 16-bit, low byte first. The uchar casts keep a byte such as 0x81 at 129; as a
  // signed char it would turn negative and spoil the result.
  const int intestazione = uchar(b[8]) | uchar(b[9]) << 8, lunghezza = uchar(b[10]) | uchar(b[11]) << 8;
  // The leading blank is the mark of a live record. With it the length is 1 + 12 + 8 + 10 = 31
  // bytes.
  const QByteArray record = " " + c.numero.leftJustified(12, ' ', true) + c.data.leftJustified(8, ' ', true) +
                            c.testo.leftJustified(10, ' ', true);
  ASSERT_EQ(record.size(), lunghezza);
  // Header plus one record is where the second record starts. Equal lengths, checked just above,
  // keep everything after it in place.
  b.replace(intestazione + lunghezza, lunghezza, record);
  // readAll left the position at the end, so without this the bytes would be appended.
  file.seek(0);
  file.write(b);
  file.close();

  orv::TabellaDbf t;
  ASSERT_TRUE(t.Apri(f));
  ASSERT_TRUE(t.Prossimo());
  EXPECT_EQ(t.Numero(0), std::optional<double>(1.0));
  ASSERT_TRUE(t.Prossimo());
  const std::optional<double> n = t.Numero(0);
  // Fatal on a mismatch, so the dereference below never meets an empty expected value; the -1
  // serves the message alone.
  ASSERT_EQ(n.has_value(), c.atteso.has_value()) << n.value_or(-1);
  if (n) {
    // Exact equality, with no tolerance: 0.1 and 12345678.123 must be the very double the compiler
    // makes of the literal.
    EXPECT_EQ(*n, *c.atteso);
  }
  EXPECT_EQ(t.Data(1), c.dataAttesa);
  EXPECT_EQ(t.Testo(2), QString::fromUtf8(c.testoAtteso));
  EXPECT_FALSE(t.Prossimo());
}

// Numbers are read by the point they contain, not by the three decimals declared: 5. is 5 and 1e3
// is 1000. A decimal comma, an inner blank, a lone sign or asterisks give no value, not a partial
// one such as 12 for 12,5. Eight digits that are no calendar day, such as 20240230, give no date.
// Texts lose trailing blanks but keep leading ones.
INSTANTIATE_TEST_SUITE_P(
    Casi, DbfValori,
    ::testing::Values(
        CasoValore{"Allineati", "      12.500", 12.5, "20240315", QDate(2024, 3, 15), "ABC", "ABC"},
        CasoValore{"Negativo", "      -3.250", -3.25, "19991231", QDate(1999, 12, 31), "  AB", "  AB"},
        CasoValore{"PiuASinistra", "+4", 4.0, "00010101", QDate(1, 1, 1), QByteArray("caff\xe8"), "caffè"},
        CasoValore{"ZeriDavanti", "00000012.125", 12.125, "20240230", std::nullopt, "caffè", "caffè"},
        CasoValore{"Decimo", "0.1", 0.1, "00000000", std::nullopt, "a b ", "a b"},
        CasoValore{"Vuoto", "", std::nullopt, "", std::nullopt, "", ""},
        CasoValore{"Asterischi", "************", std::nullopt, "2024031", std::nullopt, "x", "x"},
        CasoValore{"Esponente", "1e3", 1000.0, "2024-3-1", std::nullopt, "Q", "Q"},
        CasoValore{"Virgola", "12,5", std::nullopt, "20240101", QDate(2024, 1, 1), "Q", "Q"},
        CasoValore{"SoloPunto", ".5", 0.5, "20241301", std::nullopt, "Q", "Q"},
        CasoValore{"PuntoInFondo", "5.", 5.0, "20240100", std::nullopt, "Q", "Q"},
        CasoValore{"SoloSegno", "-", std::nullopt, "20240101", QDate(2024, 1, 1), "Q", "Q"},
        CasoValore{"Spezzato", "  1 2", std::nullopt, "20240101", QDate(2024, 1, 1), "Q", "Q"},
        CasoValore{"Lungo", "12345678.123", 12345678.123, "20240101", QDate(2024, 1, 1), "Q", "Q"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A table longer than the reader's block of records: every record read in order across the
// blocks, the deleted ones on either side of a block's edge passed over.
TEST_F(TabellaDbf, MoltiRecordAttraversoIBlocchi) {
  const QString f = percorso("M.DBF");
  QList<QVariantList> record;
  for (int i = 0; i < 700; ++i)
    record.append({QStringLiteral("R%1").arg(i), double(i), QDate(2024, 1, 1).addDays(i)});
  // First and last records, and the pairs on both sides of 256 and 512, so two deletions in a row
  // cross each edge. With 699 deleted, the closing Prossimo must skip it and report the end.
  const QList<int> cancellati = {0, 255, 256, 511, 512, 699};
  ASSERT_TRUE(orv::test::scriviDbf(f, {{"CODICE", 'C', 10}, {"N", 'N', 8, 0}, {"D", 'D', 8}}, record, cancellati));
  orv::TabellaDbf t;
  ASSERT_TRUE(t.Apri(f));
  int letti = 0;
  for (int i = 0; i < 700; ++i) {
    if (cancellati.contains(i)) continue;
    ASSERT_TRUE(t.Prossimo()) << i;
    EXPECT_EQ(t.Posizione(), i);
    EXPECT_EQ(t.Testo(0), QStringLiteral("R%1").arg(i));
    EXPECT_EQ(t.Numero(1), std::optional<double>(i));
    EXPECT_EQ(t.Data(2), std::optional<QDate>(QDate(2024, 1, 1).addDays(i)));
    ++letti;
  }
  EXPECT_FALSE(t.Prossimo());
  EXPECT_EQ(letti, 700 - int(cancellati.size()));
}

struct CasoGuasto {
  const char* nome;
  std::function<QByteArray(QByteArray)> guasta;  // from a good table's bytes
  const char* motivo;
};
class DbfGuasti : public TabellaDbf, public ::testing::WithParamInterface<CasoGuasto> {};

TEST_P(DbfGuasti, RifiutatoAllApertura) {
  const QString f = percorso("G.DBF");
  ASSERT_TRUE(orv::test::scriviDbf(f, kCampi, {{"A1", 1.0, 1.0, QDate(2024, 1, 1), true}, {"A2", 2.0, 2.0, QDate(2024, 1, 2), false}}));
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray guasto = GetParam().guasta(file.readAll());
  file.close();
  // Truncation matters: a shorter damaged version written over the good one would keep the old
  // tail.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(guasto);
  file.close();
  orv::TabellaDbf t;
  QString errore;
  EXPECT_FALSE(t.Apri(f, &errore));
  EXPECT_EQ(errore.toStdString(), std::string("Impossibile leggere la tabella dBase G.DBF: ") + GetParam().motivo + ".");
  // After a refused opening there are no records to move to.
  EXPECT_FALSE(t.Prossimo());
}

// Records are 1 + 10 + 12 + 10 + 8 + 1 = 42 bytes, so losing 20 cuts into the second. Bytes 4 to 7
// hold the record count, low byte first: three of 0xff with the fourth still 0 make 16777215.
INSTANTIATE_TEST_SUITE_P(
    Casi, DbfGuasti,
    ::testing::Values(
        CasoGuasto{"Troncato", [](QByteArray b) { return b.left(b.size() - 20); },
                   "l'intestazione dichiara 2 record, il file ne contiene meno"},
        CasoGuasto{"TestoQualsiasi", [](QByteArray) { return QByteArray("CODICE;PREZZO\r\nA1;12,50\r\nA2;13,00\r\n"); },
                   "non è una tabella dBase"},
        CasoGuasto{"Corto", [](QByteArray b) { return b.left(10); }, "intestazione incompleta"},
        CasoGuasto{"RecordEnormi", [](QByteArray b) { b[4] = '\xff'; b[5] = '\xff'; b[6] = '\xff'; return b; },
                   "l'intestazione dichiara 16777215 record, il file ne contiene meno"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TabellaDbf, FileMancante) {
  orv::TabellaDbf t;
  QString errore;
  EXPECT_FALSE(t.Apri(percorso("NESSUNO.DBF"), &errore));
  EXPECT_EQ(errore.toStdString(), "Impossibile leggere la tabella dBase NESSUNO.DBF: file non trovato.");
}

}  // namespace
