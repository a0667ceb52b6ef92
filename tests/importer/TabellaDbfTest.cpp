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

const QList<CampoDbf> kCampi = {{"CODICE", 'C', 10}, {"Prezzo", 'N', 12, 3}, {"PESO", 'F', 10, 2},
                                {"DATA", 'D', 8},    {"ATTIVO", 'L', 1}};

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
  EXPECT_EQ(t.NumeroRecord(), 5);
  EXPECT_EQ(t.NumeroCampi(), 5);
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
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(guasto);
  file.close();
  orv::TabellaDbf t;
  QString errore;
  EXPECT_FALSE(t.Apri(f, &errore));
  EXPECT_EQ(errore.toStdString(), std::string("Impossibile leggere la tabella dBase G.DBF: ") + GetParam().motivo + ".");
  EXPECT_FALSE(t.Prossimo());
}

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
