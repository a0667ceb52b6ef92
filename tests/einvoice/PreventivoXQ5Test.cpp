// The quote import on a real main database: small quote files and twins written here, the
// customer chooser and the choice dialogs answered as a user would, the jobs read back from
// CANTIERI and the quotation documents from DOCT/DOCD.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/config/Configurazione.h"
#include "einvoice/PreventivoXQ5.h"
#include "platform/Codifica.h"
#include "platform/Excel.h"
#include "platform/Zip.h"
#include "tests/einvoice/FixturePreventivo.h"
#include "tests/einvoice/SupportoFatturaPA.h"
#include "tests/support/ServerHttpLocale.h"

namespace orv::test {
namespace {

// One row of imp.DOC_XQ5 copied into plain values, so that a test can keep it after the table is
// filled again. The tests below meet tipo_int 0 for material, 1 for labour, 2 for transport and 10
// for KM.
struct Risultato {
  QString commessa;
  int tipo_int;
  double qta, costotot, prztot;
  QString descr;
};

// Runs the import in the order a user meets it. Preventivo writes the files, Importa answers the
// choices and fills the importer's DOC_XQ5 and Percentuali tables, Righe and Quote read those
// back, and CreaDocumentiXQ5, where a test calls it, turns them into documents. One importer
// serves the whole test, so a second Importa also shows that the earlier rows are replaced.
class PreventivoXQ5 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gives the customer a price list that the jobs must take over; the test on subjobs looks for
    // this '2' in each of them.
    a.sql("update SOGGETTI set LISTINO = '2' where PROGRESSIVO = 5");
    // The documents made from the quote are of type OFF, so it must exist. MATCHING makes the
    // statement work whether or not the type is there already.
    a.sql("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, NUMERAZIONE) values "
          "('OFF', 'OFFERTA', 'OFF', 'OFF') matching (CODICE)");
    // Stands in for the customer list and always picks subject 5.
    a.p.dm().registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(a.p.dm(), 5));
    a.p.dm().CreaArticoliAutomatico = false;  // no price-list library here
  }
  // Writes the quote and its twin; the path of the quote.
  QString Preventivo(const Testa& t, const QList<Linea>& righe,
                     const QStringList& capitoli = {}, const QString& nome = "prev") {
    return ScriviPreventivo(a.p.cartella(), nome, t, righe, capitoli);
  }
  // The three choices are used up in the order the import asks for them: job code, structure (0 to
  // 6), split (0 to 3). The assignment also drops answers left from an earlier import. The default
  // code is in lower case while the tests expect "MAIN", so each run also checks that it is turned
  // to capitals.
  void Importa(const QString& file, int struttura, int ripartizione, const QString& codice = "main") {
    a.scelte = {codice, QVariantList{struttura}, QVariantList{ripartizione}};
    imp.PreImportXQ5(file);
  }
  QList<Risultato> Righe() {
    QList<Risultato> r;
    // First answers false on an empty table, so the loop is skipped and the list stays empty. This
    // also moves the table's current row.
    for (bool ok = imp.DOC_XQ5.First(); ok && !imp.DOC_XQ5.Eof(); ok = imp.DOC_XQ5.Next())
      r.append({imp.DOC_XQ5.Value("COMMESSA").toString(), imp.DOC_XQ5.Value("TIPO_INT").toInt(),
                imp.DOC_XQ5.Value("QTA").toDouble(), imp.DOC_XQ5.Value("COSTOTOT").toDouble(),
                imp.DOC_XQ5.Value("PRZTOT").toDouble(), imp.DOC_XQ5.Value("DESCR").toString()});
    return r;
  }
  // A map sorts by job, so comparisons do not depend on the order of the table. A job found twice
  // would keep its later quota.
  QMap<QString, double> Quote() {
    QMap<QString, double> q;
    for (bool ok = imp.Percentuali.First(); ok && !imp.Percentuali.Eof(); ok = imp.Percentuali.Next())
      q.insert(imp.Percentuali.Value("COMMESSA").toString(), imp.Percentuali.Value("PERC").toDouble());
    return q;
  }
  int Commesse() { return a.p.valore("select count(*) from CANTIERI").toInt(); }

  // The importer is built on the data module inside this archive, so the archive must be declared
  // first: members are built in this order and destroyed in reverse.
  Archivio a{true};
  ImportazionePreventivoXQ5 imp{a.p.dm()};
};

TEST(NumeroXQ5, VirgoleDelleMigliaEPuntoDecimale) {
  // Commas are dropped as thousands separators and the point is the decimal mark, whatever the
  // system's locale. Surrounding spaces are ignored. Text that is not a number, even one with two
  // points, gives 0 and not an error.
  const std::pair<const char*, double> casi[] = {
      {"1,234.50", 1234.5}, {"  12 ", 12}, {"-3.25", -3.25}, {"abc", 0}, {"", 0}, {"1.2.3", 0}};
  for (const auto& [testo, atteso] : casi) EXPECT_DOUBLE_EQ(NumeroXQ5(QString::fromLatin1(testo)), atteso) << testo;
}

TEST(PercorsoCommessaXQ5, LeSetteStrutture) {
  // Expected paths for chapter 01.02.07 and phase path F1.F2, by structure. The chapter loses its
  // last element, giving 01.02, and the phase path its first, giving F2. Structure 0 uses neither,
  // 5 just the phase, and 6 just the first chapter element and the phase. On this input 3 gives
  // the same path as 1, and 4 the same as 2.
  const char* attesi[] = {"M",          "M.01.02",       "M.01.02.F2", "M.01.02",
                          "M.01.02.F2", "M.F2",          "M.01.F2"};
  for (int s = 0; s < 7; ++s)
    EXPECT_EQ(PercorsoCommessaXQ5("M", s, "01.02.07", "F1.F2").toStdString(), attesi[s]) << s;
  // A chapter of one element gives no prefix; a phase path of one element no phase.
  EXPECT_EQ(PercorsoCommessaXQ5("M", 6, "01", "F1").toStdString(), "M");
  // Here the chapter has two elements, so one is left after the last is dropped; an empty phase
  // path adds nothing.
  EXPECT_EQ(PercorsoCommessaXQ5("M", 1, "01.02", "").toStdString(), "M.01");
}

TEST_F(PreventivoXQ5, StrutturaUnicaUnaQuotaIntera) {
  const QString f = Preventivo(Testa{}, {M("01.02.05"), O("01.02.05", "3"), O("01.03.01", "5")});
  // With a single job there is nothing to divide, so each way of splitting must give it the whole
  // quota.
  for (int modo : {0, 1, 2}) {
    Importa(f, 0, modo);
    EXPECT_EQ(Quote(), (QMap<QString, double>{{"MAIN", 1.0}})) << modo;
  }
  // Read after three imports, yet just two rows are expected: each import must empty the table
  // before filling it.
  const QList<Risultato> r = Righe();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r.at(0).tipo_int, 0);
  EXPECT_DOUBLE_EQ(r.at(0).prztot, 20);
  // Two labour lines on one path: one row of 8 hours at the head's hourly price and cost.
  EXPECT_EQ(r.at(1).tipo_int, 1);
  // The hours are 3 + 5 although the lines name different chapters, because structure 0 puts both
  // on MAIN. At 30 and 20 an hour they make 240 and 160.
  EXPECT_DOUBLE_EQ(r.at(1).qta, 8);
  EXPECT_DOUBLE_EQ(r.at(1).prztot, 240);
  EXPECT_DOUBLE_EQ(r.at(1).costotot, 160);
  EXPECT_EQ(Commesse(), 1);  // the same job each time
  EXPECT_TRUE(a.p.interazione.messaggi.isEmpty());
}

TEST_F(PreventivoXQ5, SottocommesseDaiCapitoliConIGenitoriEUnaVoltaSola) {
  // The chapters are given with the child before its parent, so descriptions must be found
  // whatever the order. The one of type 'X' is ignored.
  const QString f = Preventivo(Testa{}, {M("01.02.05"), M("01.03.01"), O("01.02.05", "4")},
                               {Capitolo("01.02", "Quadri di piano"), Capitolo("01", "Impianto", 'S'),
                                Capitolo("01.03", "Non letto", 'X')});
  Importa(f, 1, 1);
  QSqlQuery q(a.p.db());
  ASSERT_TRUE(q.exec("select CODICECOMPLETO, LIVELLO, DESCRIZIONE, COMMITTENTE, CLIENTEFINALE, "
                     "LISTINO, STATO, DATACHIU, PARENTID, ID from CANTIERI order by LIVELLO, CODICECOMPLETO"));
  struct Attesa {
    const char* codice;
    int livello;
    const char* descrizione;
  };
  // MAIN.01 has no rows of its own but must exist as parent of the two below it. Descriptions are
  // stored in capitals, and 01.03 falls back to its chapter code because its chapter line is not
  // read.
  const Attesa attese[] = {{"MAIN", 0, "IMPIANTO ELETTRICO VILLA"},
                           {"MAIN.01", 1, "IMPIANTO"},
                           {"MAIN.01.02", 2, "QUADRI DI PIANO"},
                           {"MAIN.01.03", 2, "01.03"}};
  // The ids are given by the database, so they are collected in the loop and the parent links are
  // checked afterwards.
  QMap<QString, qint64> id;
  QMap<qint64, qint64> padre;
  for (const Attesa& at : attese) {
    ASSERT_TRUE(q.next()) << at.codice;
    EXPECT_EQ(q.value(0).toString().trimmed().toStdString(), at.codice);
    EXPECT_EQ(q.value(1).toInt(), at.livello) << at.codice;
    EXPECT_EQ(q.value(2).toString().toStdString(), at.descrizione) << at.codice;
    // Customer 5 is both the ordering and the final customer of each job, subjobs included.
    EXPECT_EQ(q.value(3).toInt(), 5) << at.codice;
    EXPECT_EQ(q.value(4).toInt(), 5) << at.codice;
    EXPECT_EQ(q.value(5).toString().trimmed().toStdString(), "2") << at.codice;
    EXPECT_EQ(q.value(6).toString().trimmed().toStdString(), "A") << at.codice;
    EXPECT_EQ(q.value(7).toDate(), QDate(2000, 1, 1)) << at.codice;
    id.insert(q.value(0).toString().trimmed(), q.value(9).toLongLong());
    padre.insert(q.value(9).toLongLong(), q.value(8).toLongLong());
  }
  // No further job may exist: both chapters share MAIN.01, which is created once.
  EXPECT_FALSE(q.next());
  EXPECT_EQ(padre.value(id["MAIN.01.02"]), id["MAIN.01"]);
  EXPECT_EQ(padre.value(id["MAIN.01"]), id["MAIN"]);
  // Parent 0 marks the top of the tree.
  EXPECT_EQ(padre.value(id["MAIN"]), 0);
  // Every row carries its job's id, rows in job order.
  for (bool ok = imp.DOC_XQ5.First(); ok && !imp.DOC_XQ5.Eof(); ok = imp.DOC_XQ5.Next())
    EXPECT_EQ(imp.DOC_XQ5.Value("COMMESSA_OV").toLongLong(),
              id.value(imp.DOC_XQ5.Value("COMMESSA").toString()));
  // The same quote again for the same customer: nothing new.
  Importa(f, 1, 1);
  // The four jobs are found again by code and not doubled, and the rows are still the quote's
  // three lines, not six.
  EXPECT_EQ(Commesse(), 4);
  EXPECT_EQ(Righe().size(), 3);
}

// A quote written in the Windows code page reads as such; one in UTF-8 as UTF-8.
TEST_F(PreventivoXQ5, TestoNellaCodificaDelFile) {
  Testa t;
  t.descrizione = QString::fromUtf8("città e perù");
  // Joined by hand and not through Preventivo, because the test has to choose the bytes written to
  // disk.
  QStringList righe{t.Testo(), M("01.02.05").Testo()};
  for (const bool utf8 : {false, true}) {
    // An existing job is reused, so without this the second pass could succeed on the description
    // stored by the first.
    a.sql("delete from CANTIERI");
    const QString testo = righe.join("\r\n");
    // In the Windows code page "à" is the single byte E0, which before a space is not valid UTF-8.
    // That is how the same text can be told apart in the two encodings.
    const QString f = a.p.file("cod.qvx", utf8 ? testo.toUtf8() : codificaWindows1252(testo));
    // The twin file is there but empty.
    a.p.file("cod.QVS", "");
    Importa(f, 0, 1);
    EXPECT_EQ(a.p.valore("select DESCRIZIONE from CANTIERI where CODICECOMPLETO = 'MAIN'").toString(),
              QString::fromUtf8("CITTÀ E PERÙ"))
        << utf8;
  }
}

TEST_F(PreventivoXQ5, RipartizioneInPartiUgualiSuTreCommesse) {
  Testa t;
  t.trasporto_costo = "100";
  t.trasporto_prezzo = "150";
  const QString f = Preventivo(t, {M("01.02.05"), M("01.03.01"), M("02.01.01")});
  Importa(f, 1, 2);
  // One third is rounded to two decimals, so the three quotas add up to 0.99. The map compares
  // doubles exactly, so the import has to round to the very value of 0.33.
  EXPECT_EQ(Quote(), (QMap<QString, double>{{"MAIN.01.02", 0.33}, {"MAIN.01.03", 0.33}, {"MAIN.02.01", 0.33}}));
  int trasporti = 0;
  for (const Risultato& r : Righe()) {
    if (r.tipo_int != 2) continue;
    ++trasporti;
    EXPECT_EQ(r.descr.toStdString(), "TRASPORTO");
    EXPECT_DOUBLE_EQ(r.qta, 1);
    // 100 × 0.33 = 33 of cost and 150 × 0.33 = 49.5 of price for each job.
    EXPECT_DOUBLE_EQ(r.costotot, 33);
    EXPECT_DOUBLE_EQ(r.prztot, 49.5);
  }
  EXPECT_EQ(trasporti, 3);
}

// Each split on two jobs of 2 and 6 hours (material costs 12 and 36 besides the labour).
TEST_F(PreventivoXQ5, QuoteSecondoLaRipartizione) {
  Testa t;
  t.km = "80";
  const QString f = Preventivo(t, {M("01.02.05", "2"), O("01.02.05", "2"), M("01.03.01", "6"),
                                   O("01.03.01", "6")});
  struct Caso {
    int modo;
    QMap<QString, double> quote;
  };
  // Hours 2/8 and 6/8; costs (12 + 40) / 208 and (36 + 120) / 208.
  const Caso casi[] = {{0, {{"MAIN.01.02", 0.25}, {"MAIN.01.03", 0.75}}},
                       {1, {{"MAIN.01.02", 0.25}, {"MAIN.01.03", 0.75}}},
                       {2, {{"MAIN.01.02", 0.5}, {"MAIN.01.03", 0.5}}},
                       {3, {{"MAIN", 1}, {"MAIN.01.02", 0}, {"MAIN.01.03", 0}}}};
  for (const Caso& c : casi) {
    Importa(f, 1, c.modo);
    EXPECT_EQ(Quote(), c.quote) << c.modo;
    QMap<QString, double> km;
    for (const Risultato& r : Righe())
      if (r.tipo_int == 10) {
        EXPECT_EQ(r.descr.toStdString(), "KM");
        // The 80 of the head is a cost only, so the rows carry no price.
        EXPECT_DOUBLE_EQ(r.prztot, 0);
        km.insert(r.commessa, r.costotot);
      }
    // A job with quota 0 must have no KM row at all, so it is left out here. The others get their
    // part of 80: 20 and 60 for the quotas 0.25 and 0.75.
    QMap<QString, double> attesi;
    for (auto it = c.quote.begin(); it != c.quote.end(); ++it)
      if (it.value() != 0) attesi.insert(it.key(), 80 * it.value());
    EXPECT_EQ(km, attesi) << c.modo;
  }
}

TEST_F(PreventivoXQ5, AnnullataConIlMotivo) {
  Testa zero;
  zero.ore = "0";
  // The last field counts the jobs left in the database after the import has stopped.
  struct Caso {
    const char* nome;
    QString file;
    int struttura, modo;
    const char* motivo;  // null: nothing said
    int commesse;
  };
  // The head's hours divide the labour price into an hourly one, so 0 is refused. A split by hours
  // needs labour and a split by costs needs a cost other than zero; both are noticed only once the
  // job exists, hence the 1. The point separates the levels of a job code, so a typed code may not
  // hold one. The files have different names because all are written before the loop starts.
  const Caso casi[] = {
      {"ore zero", Preventivo(zero, {M("01.02.05")}, {}, "a"), 0, 0, "ore di installazione", 0},
      {"manca", a.p.cartella() + "/nessuno.qvx", 0, 0, nullptr, 0},
      {"senza ore", Preventivo(Testa{}, {M("01.02.05")}, {}, "b"), 0, 0, "ore di manodopera", 1},
      {"senza costi", Preventivo(Testa{}, {M("01.02.05", "1", "0", "0")}, {}, "c"), 0, 1, "costi", 1},
      {"codice col punto", Preventivo(Testa{}, {M("01.02.05")}, {}, "d"), 0, 0, "punto", 0},
      {"vuoto", a.p.file("e.qvx", ""), 0, 0, "intestazione", 0}};
  for (const Caso& c : casi) {
    // Jobs and messages are cleared for each case, so both counts below belong to that case alone.
    a.sql("delete from CANTIERI");
    a.p.interazione.messaggi.clear();
    Importa(c.file, c.struttura, c.modo,
            QString::fromLatin1(c.nome) == QLatin1String("codice col punto") ? "A.B" : "main");
    EXPECT_EQ(imp.DOC_XQ5.RecordCount(), 0) << c.nome;
    EXPECT_EQ(Commesse(), c.commesse) << c.nome;
    // A quote file that does not exist ends the import silently; the other cases give their
    // reason.
    if (!c.motivo) {
      EXPECT_TRUE(a.p.interazione.messaggi.isEmpty()) << c.nome;
      continue;
    }
    // Exactly one message: a second one for the same stop would be an error too.
    ASSERT_EQ(a.p.interazione.messaggi.size(), 1) << c.nome;
    const QString m = a.p.interazione.messaggi.at(0).testo;
    EXPECT_TRUE(m.startsWith("Importazione preventivo annullata: ")) << m.toStdString();
    EXPECT_TRUE(m.contains(QString::fromUtf8(c.motivo))) << m.toStdString();
  }
}

TEST_F(PreventivoXQ5, SceltaAnnullataNienteScritto) {
  const QString f = Preventivo(Testa{}, {M("01.02.05")});
  // With 0, 1 or 2 answers ready, the first, second or third choice is the one cancelled. No job
  // may exist even after the code and the structure were given, so jobs are written only once all
  // three choices are made.
  for (int risposte = 0; risposte < 3; ++risposte) {
    QList<QVariant> tutte{"main", QVariantList{1}, QVariantList{1}};
    a.scelte = tutte.mid(0, risposte);
    imp.PreImportXQ5(f);
    EXPECT_EQ(imp.DOC_XQ5.RecordCount(), 0) << risposte;
    EXPECT_EQ(Commesse(), 0) << risposte;
  }
  // The user who cancels knows it, so nothing is said.
  EXPECT_TRUE(a.p.interazione.messaggi.isEmpty());
  // A chooser that shows nothing is told.
  a.p.dm().registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(a.p.dm(), 0));
  // All three answers are ready here, so the missing customer is the one thing that can stop the
  // import.
  Importa(f, 1, 1);
  EXPECT_EQ(Commesse(), 0);
  ASSERT_EQ(a.p.interazione.messaggi.size(), 1);
  EXPECT_TRUE(a.p.interazione.messaggi.at(0).testo.contains("selezione del cliente"));
}

// Phases from the per-user sheet, or from the archive downloaded when there is none.
TEST_F(PreventivoXQ5, LavorazioniDalFoglioODalDownload) {
  CartellaExcel c;
  c.nuova("Fasi");
  // Row 1 is the heading. From row 2 the first column holds the phase code and the second its
  // description. The code is stored as a number, so 7.0 must match the text "7" from the quote,
  // and the spaces around the description must go.
  c.foglio(1).impostaCella(1, 1, "ID");
  c.foglio(1).impostaCella(2, 1, 7.0);
  c.foglio(1).impostaCella(2, 2, " Posa tubazioni ");
  QTemporaryDir lavoro;
  ASSERT_TRUE(c.salva(lavoro.filePath("LAVORAZIONI.xlsx")));
  ASSERT_TRUE(creaZip(lavoro.filePath("LAVORAZIONI.zip"), {lavoro.filePath("LAVORAZIONI.xlsx")}));
  QFile z(lavoro.filePath("LAVORAZIONI.zip"));
  ASSERT_TRUE(z.open(QIODevice::ReadOnly));
  // The archive is served from this machine, so the test needs no outside network.
  ServerHttpLocale server;
  server.pubblica("/fasi/LAVORAZIONI.zip", z.readAll());
  const QString cartella = QDir(a.p.dm().Cartella_Temporanea_Locale).filePath("Configurazioni");
  // Structure 5 makes jobs from the phase alone, without its first element: A.7 becomes MAIN.7 and
  // A.9 becomes MAIN.9.
  const QString f = Preventivo(Testa{}, {O("01.02", "2", "A.7"), O("01.02", "1", "A.9")});
  // No sheet and no address: the phase's own code.
  Importa(f, 5, 0);
  EXPECT_EQ(a.p.valore("select DESCRIZIONE from CANTIERI where CODICECOMPLETO = 'MAIN.7'").toString().toStdString(), "7");
  // Jobs that exist are reused, so they must go before the new descriptions can be seen.
  a.sql("delete from CANTIERI");
  // The address is read from the configuration file, so writing it there is enough for the next
  // import to download the archive.
  ASSERT_TRUE(IniScriviValore(a.p.dm().FILE_CONFIGURAZIONE, "XQ5", "IndirizzoLavorazioni",
                              server.url("/fasi/LAVORAZIONI.zip")));
  Importa(f, 5, 0);
  EXPECT_EQ(a.p.valore("select DESCRIZIONE from CANTIERI where CODICECOMPLETO = 'MAIN.7'").toString().toStdString(), "POSA TUBAZIONI");
  // The sheet lists just phase 7; a phase it lacks still gets its own code as description.
  EXPECT_EQ(a.p.valore("select DESCRIZIONE from CANTIERI where CODICECOMPLETO = 'MAIN.9'").toString().toStdString(), "9");
  // The sheet is kept unpacked in the user's folder, where a later import looks first.
  EXPECT_TRUE(QFile::exists(QDir(cartella).filePath("LAVORAZIONI.xlsx")));
  // A sheet that cannot be read: the import is told cancelled.
  QFile::remove(QDir(cartella).filePath("LAVORAZIONI.xlsx"));
  // The good sheet was removed and this one takes its place under the older extension. Since a
  // sheet is present, the import tries to read it although the download address is still set.
  QFile rotto(QDir(cartella).filePath("LAVORAZIONI.xls"));
  ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
  rotto.write("non un foglio");
  // Closing writes the buffered bytes to disk before the import opens the file.
  rotto.close();
  Importa(f, 5, 0);
  EXPECT_EQ(imp.DOC_XQ5.RecordCount(), 0);
  ASSERT_FALSE(a.p.interazione.messaggi.isEmpty());
  EXPECT_TRUE(a.p.interazione.messaggi.last().testo.contains("foglio delle lavorazioni"));
}

// The texts are std::string because GoogleTest prints them readably when a comparison fails.
struct RigaDoc {
  qint64 articolo;
  std::string descrizione, um;
  double qta, prezzo, totparz, totcosto;
};

// Ordered by NRIGA, since the tests address the rows by position.
std::vector<RigaDoc> RigheDocumento(ProgrammaDM& p, qint64 id) {
  QSqlQuery q(p.db());
  q.prepare("select ARTICOLO, DESCRIZIONE, UM, QTA, PREZZO, TOTPARZ, TOTCOSTO from DOCD where "
            "RIFTESTA = ? order by NRIGA");
  q.addBindValue(id);
  // ASSERT_TRUE cannot be used here, as it returns without a value. After a failed query the list
  // is simply empty, and the callers check its size.
  EXPECT_TRUE(q.exec());
  std::vector<RigaDoc> r;
  while (q.next())
    r.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed().toStdString(),
                 q.value(2).toString().trimmed().toStdString(), q.value(3).toDouble(),
                 q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble()});
  return r;
}

TEST_F(PreventivoXQ5, UnDocumentoPerLaCommessaUnicaConTutteLeRighe) {
  // The quote's TB22 reaches item 70 through CONNESSIONI, which links price list SONEPAR and the
  // list's code to an item. ART1 gets no such link, so both outcomes appear in one document.
  a.sql("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, UM) values "
        "(70, 'F', 'C', 'TB22', 'Tubo rame', 'MT')");
  a.sql("insert into CONNESSIONI (PROGRESSIVOART, LISTINO, CODICELIS) values (70, 'SONEPAR', 'TB22')");
  // Has to run before the documents are made: it creates the neutral items, and without them an
  // expense row becomes a free one, as the next test shows.
  imp.CreaArticoliSpeciali();
  Testa t;
  t.mano_prezzo = "300";  // 30 an hour over 10 hours
  t.mano_costo = "200";   // 20 an hour
  const QString f = Preventivo(t, {M("01.02.05", "2", "10", "6", "ART1"), O("01.02.05", "3"),
                                   M("01.02.05", "4", "5.5", "3", "TB22"), O("01.03.01", "5")});
  Importa(f, 0, 1);
  // Works on the rows left by the import just before, so it must follow Importa on the same
  // importer.
  imp.CreaDocumentiXQ5();
  ASSERT_EQ(imp.Documenti().size(), 1);
  const qint64 id = imp.Documenti().at(0);
  QSqlQuery q(a.p.db());
  // The document refers to its job by CODICECOMPLETO2, not by the readable code, so the job is
  // looked up as MAIN and the two values are compared below.
  ASSERT_TRUE(q.exec(QStringLiteral("select D.TIPODOC, D.COMMESSA, C.CODICECOMPLETO2, D.FILIDESTDOC, "
                                    "D.MOVMAG, D.DATAEMISS from DOCT D join CANTIERI C on "
                                    "C.CODICECOMPLETO = 'MAIN' where D.PROGRESSIVO = %1").arg(id)));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().trimmed().toStdString(), "OFF");
  EXPECT_EQ(q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
  EXPECT_EQ(q.value(3).toInt(), 5);
  EXPECT_EQ(q.value(4).toString().trimmed().toStdString(), "nessuno");
  EXPECT_EQ(q.value(5).toDate(), QDate::currentDate());
  const std::vector<RigaDoc> r = RigheDocumento(a.p, id);
  // Four lines in the quote give three rows, because the labour lines of 3 and 5 hours are merged.
  ASSERT_EQ(r.size(), 3u);
  // An item that cannot be found does not stop the document: the row gets item 0, a text naming
  // the price list and code, and keeps the quote's quantity and price.
  EXPECT_EQ(r[0].articolo, 0);
  EXPECT_EQ(r[0].descrizione, "*** ARTICOLO NON TROVATO: SONEPAR ART1");
  EXPECT_EQ(r[0].um, "PZ");
  EXPECT_DOUBLE_EQ(r[0].prezzo, 10);
  EXPECT_DOUBLE_EQ(r[0].qta, 2);
  // Eight hours on the neutral labour item at 30 and 20 an hour.
  EXPECT_EQ(r[1].articolo, imp.Articoli().GetArticoloSpeciale(1));
  EXPECT_DOUBLE_EQ(r[1].qta, 8);
  // The hourly price comes from a division, 300 / 10, so a tiny rounding error is accepted.
  EXPECT_NEAR(r[1].prezzo, 30, 1e-9);
  EXPECT_DOUBLE_EQ(r[1].totparz, 240);
  EXPECT_DOUBLE_EQ(r[1].totcosto, 160);
  EXPECT_EQ(r[2].articolo, 70);
  EXPECT_DOUBLE_EQ(r[2].prezzo, 5.5);
  // 4 × 5.5 = 22 of price and 4 × 3 = 12 of cost.
  EXPECT_DOUBLE_EQ(r[2].totparz, 22);
  EXPECT_DOUBLE_EQ(r[2].totcosto, 12);
  // One progress window serves the whole run, and it must be closed at the end.
  ASSERT_EQ(a.p.interazione.avanzamenti.size(), 1);
  EXPECT_EQ(a.p.interazione.avanzamenti.at(0)->richiesta.titolo.toStdString(), "Elaborazione documenti...");
  EXPECT_TRUE(a.p.interazione.avanzamenti.at(0)->chiuso);
}

TEST_F(PreventivoXQ5, UnDocumentoPerCommessaConLeSpeseSenzaArticolo) {
  Testa t;
  t.trasporto_costo = "100";
  t.trasporto_prezzo = "150";
  const QString f = Preventivo(t, {M("01.02.05"), O("01.02.05", "2"), M("01.03.01"), M("02.01.01")});
  Importa(f, 1, 2);
  imp.CreaDocumentiXQ5();
  // One document for each job that has rows. The parents MAIN, MAIN.01 and MAIN.02 exist only to
  // hold the others and get none.
  ASSERT_EQ(imp.Documenti().size(), 3);
  QStringList commesse;
  for (qint64 id : imp.Documenti()) {
    commesse << a.p.valore("select C.CODICECOMPLETO from DOCT D join CANTIERI C on "
                           "C.CODICECOMPLETO2 = D.COMMESSA where D.PROGRESSIVO = ?", {id})
                    .toString()
                    .trimmed();
    // The transport row is expected last in each document, hence back() below, which needs the
    // list not to be empty.
    const std::vector<RigaDoc> r = RigheDocumento(a.p, id);
    ASSERT_FALSE(r.empty());
    // No special items made: the transport row is a free one.
    EXPECT_EQ(r.back().descrizione, "*** ARTICOLO NON IMPOSTATO: \"TRASPORTO\"");
    EXPECT_EQ(r.back().um, "AC");
    // The job's part of the transport price: 150 × 0.33.
    EXPECT_DOUBLE_EQ(r.back().prezzo, 49.5);
  }
  // The documents follow the order of the job codes.
  EXPECT_EQ(commesse, (QStringList{"MAIN.01.02", "MAIN.01.03", "MAIN.02.01"}));
}

TEST_F(PreventivoXQ5, SenzaRigheNessunDocumento) {
  const int prima = a.p.valore("select count(*) from DOCT").toInt();
  // First the tables are closed, then they are left without rows by an import that finds no file.
  // In both states the call must end without making a document.
  imp.ChiudiTabelle();
  imp.CreaDocumentiXQ5();
  Importa(a.p.cartella() + "/manca.qvx", 0, 0);
  imp.CreaDocumentiXQ5();
  EXPECT_TRUE(imp.Documenti().isEmpty());
  EXPECT_EQ(a.p.valore("select count(*) from DOCT").toInt(), prima);
  // The progress window opens even when there is nothing to do, once for each call, and must not
  // stay open.
  ASSERT_EQ(a.p.interazione.avanzamenti.size(), 2);
  for (const auto& av : a.p.interazione.avanzamenti) EXPECT_TRUE(av->chiuso);
}

}  // namespace
}  // namespace orv::test
