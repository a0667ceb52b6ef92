// The RiBa bank file on a real main database: the records' count and width, the columns the
// bank reads (amount in cents, the account from the IBAN, the counters of the tail), the
// grouped writer, the warnings on missing bank data and a target that cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "finance/scadenze/FlussoRiba.h"
#include "tests/finance/SupportoScadenze.h"

namespace {

using orv::test::BaseScadenze;
using orv::test::DatiScadenza;

// Prepares the company, its bank, a customer's bank, a customer and one list of effects on BANCA1.
// The column checks compare the file with these values, so both must change together.
class FlussoRiba : public ::testing::Test, public BaseScadenze {
 protected:
  FlussoRiba() {
    azienda("AB123", "IMPIANTI ELETTRICI NORD SRL");
    conto("BANCA1", "03069", "09606", "IT60X0542811101000000123456");
    conto("CLI1", "05034", "11701", "", false, "BANCO CLIENTI", "");
    soggetto(9, "ROSSI SRL");
    distinta("20240301_001", "BANCA1", 77);
  }
  // The file's lines without their CR LF; fails the test when a line does not end so.
  QStringList righe(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_TRUE(b.endsWith("\r\n"));
    // The text ends with a line break, so the split leaves an empty last element, which is
    // removed. Latin-1 makes each byte one character, so positions in the string are the columns
    // of the file.
    QStringList r = QString::fromLatin1(b).split("\r\n");
    r.removeLast();
    for (const QString& l : r) EXPECT_FALSE(l.contains('\n') || l.contains('\r'));
    return r;
  }
  // Takes columns counted from 1 with both ends included, as record layouts give them: col(r, 4,
  // 8) is mid(3, 5).
  static QString col(const QString& riga, int da, int a) { return riga.mid(da - 1, a - da + 1); }

  QTemporaryDir dir;
};

// Two deadlines not grouped give 2 x 7 records plus a head and a tail, 16 in all.
TEST_F(FlussoRiba, DueScadenzeSedici) {
  scadenza({.importo = 1234.50, .pagconriba = "20240301_001", .banca_cli = "CLI1"});
  scadenza({.importo = 100, .data = QDate(2024, 4, 15), .pagconriba = "20240301_001",
            .banca_cli = "CLI1", .desc1 = "Rata 2 della fattura numero 12 del 2024 con descrizione lunga"});
  const QString file = dir.filePath("flusso");
  // The creation date is passed in so that the result does not depend on the day of the run. It
  // appears in the tail as 020324, while the head carries 010324.
  const orv::EsitoFlusso e =
      orv::CreaFlussoRiba(p.db(), "20240301_001", file, false, QDate(2024, 3, 2));
  ASSERT_TRUE(e.scritto) << e.errore.toStdString();
  EXPECT_EQ(e.file, file + ".txt");
  EXPECT_EQ(e.effetti, 2);
  EXPECT_EQ(e.record, 16);
  EXPECT_TRUE(e.avvisi.isEmpty());
  const QStringList r = righe(e.file);
  ASSERT_EQ(r.size(), 16);
  // Each record must be exactly 120 characters wide, since the bank finds its fields by column.
  for (const QString& l : r) EXPECT_EQ(l.size(), 120) << l.toStdString();
  const QString tipi[] = {" IB", " 14", " 20", " 30", " 40", " 50", " 51", " 70",
                          " 14", " 20", " 30", " 40", " 50", " 51", " 70", " EF"};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(col(r[i], 1, 3), tipi[i]) << i;

  struct Caso {
    int riga, da, a;
    const char* atteso;
  };
  // Each case names a record counted from 0 and its columns counted from 1. The amount 1234.50
  // becomes 123450 cents, padded with zeros to 13 digits. The tail adds both deadlines: 123450 +
  // 10000 = 133450.
  const Caso casi[] = {
      {0, 4, 8, "AB123"},   {0, 9, 13, "03069"},  {0, 14, 19, "010324"},
      {0, 20, 39, "InvioRb-20240301_001"},        {0, 114, 114, "E"}, {0, 116, 120, "09606"},
      {1, 4, 10, "0000001"}, {1, 23, 28, "150324"}, {1, 29, 33, "30000"},
      {1, 34, 46, "0000000123450"}, {1, 47, 47, "-"}, {1, 48, 52, "03069"}, {1, 53, 57, "09606"},
      {1, 58, 69, "000000123456"}, {1, 70, 74, "05034"}, {1, 75, 79, "11701"},
      {1, 92, 96, "AB123"}, {1, 97, 97, "4"}, {1, 98, 113, "9               "}, {1, 120, 120, "E"},
      // A name of 27 characters: the first 24, then the rest trimmed at column 35.
      {2, 11, 34, "IMPIANTI ELETTRICI NORD "}, {2, 35, 58, "SRL                     "},
      {3, 11, 40, "ROSSI SRL                     "}, {3, 71, 86, "01234567890     "},
      {4, 11, 40, "VIA ROMA 1                    "}, {4, 41, 45, "20100"},
      {4, 46, 70, "MILANO                 MI"}, {4, 71, 90, "BANCO CLIENTI AG. 1 "},
      {5, 11, 50, "Rata 1                                  "}, {5, 51, 90, "Seconda                                 "},
      {5, 101, 116, "09876543210     "},
      {6, 11, 20, "0000000077"}, {6, 21, 40, "IMPIANTI ELETTRICI N"},
      {8, 4, 10, "0000002"}, {12, 11, 50, "Rata 2 della fattura numero 12 del 2024 "},
      {15, 46, 52, "0000002"}, {15, 53, 67, "000000000133450"}, {15, 68, 82, "000000000000000"},
      {15, 83, 89, "0000016"}, {15, 114, 114, "E"}, {15, 115, 120, "020324"},
  };
  for (const Caso& c : casi)
    EXPECT_EQ(col(r[c.riga], c.da, c.a), c.atteso) << "riga " << c.riga << " colonne " << c.da;
}

TEST_F(FlussoRiba, ContoDallIban) {
  struct Caso {
    const char* iban;
    const char* atteso;
  };
  // The account is the last 12 characters of the IBAN. A shorter text is filled with zeros on the
  // left, an empty one becomes all zeros, and outer blanks do not count.
  const Caso casi[] = {{"IT60X0542811101000000123456", "000000123456"},
                       {"12345", "000000012345"},
                       {"", "000000000000"},
                       {" 123456789012 ", "123456789012"}};
  for (const Caso& c : casi) EXPECT_EQ(orv::ContoDaIban(c.iban), c.atteso) << c.iban;
  EXPECT_EQ(orv::CentesimiRiba(1234.5), "123450");
  // 0.1 + 0.2 is slightly more than 0.3 in binary, so the conversion to cents must round it to 30.
  EXPECT_EQ(orv::CentesimiRiba(0.1 + 0.2), "30");
  // Dots, dashes, spaces and accented letters are dropped from the name, while the underscore
  // stays.
  EXPECT_EQ(orv::NomeFileFlusso("2024.03-01_001 è"), "FLUSSO_20240301_001");
}

// The first three deadlines share day, customer and bank, so they become one effect of 100 + 200 +
// 300 = 600. The fourth falls on another day and stays alone, which gives two effects and again 16
// records.
TEST_F(FlussoRiba, AccorpatoUnEffettoPerGiornoClienteEBanca) {
  for (int i = 1; i <= 3; ++i) {
    p.sql("insert into DOCT (PROGRESSIVO, NUMERAZIONE, DATAEMISS, TIPODOC) values (?, ?, ?, 'FAT')",
          {500 + i, QString::number(i), QDate(2024, 2, i)});
    const qint64 s = scadenza({.importo = 100.0 * i, .pagconriba = "20240301_001", .banca_cli = "CLI1"});
    // Each deadline is linked to an invoice of its own, so the grouped effect has three document
    // dates to mention.
    p.sql("update SCADENZE set RIFDOC=? where PROGRESSIVO=?", {500 + i, s});
  }
  scadenza({.importo = 50, .data = QDate(2024, 4, 1), .pagconriba = "20240301_001", .banca_cli = "CLI1"});
  const orv::EsitoFlusso e =
      orv::CreaFlussoRiba(p.db(), "20240301_001", dir.filePath("a.txt"), true, QDate(2024, 3, 2));
  ASSERT_TRUE(e.scritto) << e.errore.toStdString();
  EXPECT_EQ(e.effetti, 2);
  const QStringList r = righe(e.file);
  ASSERT_EQ(r.size(), 16);
  EXPECT_EQ(col(r[1], 34, 46), "0000000060000");
  EXPECT_EQ(col(r[1], 23, 28), "150324");
  // The description of the grouped effect must name all three invoices, with day and month written
  // without leading zeros.
  for (const char* d : {"del 1/2/24", "del 2/2/24", "del 3/2/24"})
    EXPECT_TRUE(r[5].mid(10, 80).contains(d)) << r[5].toStdString();
  EXPECT_EQ(col(r[8], 34, 46), "0000000005000");
  // The tail adds up the effects, not the deadlines: 60000 + 5000 = 65000 cents.
  EXPECT_EQ(col(r[15], 53, 67), "000000000065000");
  EXPECT_EQ(col(r[15], 83, 89), "0000016");
}

// Missing bank data does not stop the writer. The company code, the list's bank and the customer's
// bank are all absent, which gives three warnings and a file that is still complete.
TEST_F(FlussoRiba, DatiBancariMancantiAvvisanoEScrivono) {
  azienda("", "DITTA");
  distinta("20240302_001", "", 78);
  scadenza({.importo = 10, .pagconriba = "20240302_001"});
  const orv::EsitoFlusso e =
      orv::CreaFlussoRiba(p.db(), "20240302_001", dir.filePath("b.txt"), false);
  ASSERT_TRUE(e.scritto) << e.errore.toStdString();
  EXPECT_EQ(e.avvisi.size(), 3) << e.avvisi.join('|').toStdString();
  const QStringList r = righe(e.file);
  // One effect takes 7 records, plus the head and the tail.
  ASSERT_EQ(r.size(), 9);
  // A missing text field is filled with blanks and a missing numeric one with zeros, so the
  // columns after it do not shift.
  EXPECT_EQ(col(r[0], 4, 13), "     00000");
  EXPECT_EQ(col(r[1], 48, 69), "0000000000000000000000");
}

// Tries a target that cannot be created and then a list that does not exist. In both cases the
// reason is reported and the disk is left as it was.
TEST_F(FlussoRiba, NienteFileSeNonScrivibileONessunaDistinta) {
  scadenza({.pagconriba = "20240301_001"});
  // The folder manca is never created, so the file cannot be opened for writing.
  const QString dentro = dir.filePath("manca/x.txt");
  orv::EsitoFlusso e = orv::CreaFlussoRiba(p.db(), "20240301_001", dentro, false);
  EXPECT_FALSE(e.scritto);
  EXPECT_FALSE(e.errore.isEmpty());
  EXPECT_FALSE(QFile::exists(dentro));
  // An earlier file stays whole until the new one is complete.
  const QString f = dir.filePath("c.txt");
  {
    // The inner block closes this file, and so writes its content to disk, before the writer is
    // given the same path.
    QFile v(f);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("vecchio");
  }
  e = orv::CreaFlussoRiba(p.db(), "19990101_001", f, false);
  EXPECT_FALSE(e.scritto);
  EXPECT_EQ(e.errore, "La distinta \"19990101_001\" non esiste.");
  QFile v(f);
  ASSERT_TRUE(v.open(QIODevice::ReadOnly));
  EXPECT_EQ(v.readAll(), "vecchio");
  // Only the earlier file may be in the folder: neither failed attempt leaves a partial or
  // temporary one behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
