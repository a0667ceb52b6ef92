// The batch labour queue and its documents on a real main database: rows completed from the
// item and the job, hours between text and decimals, one document per job, customer, date and
// voucher, the missing type refused before anything is made.
#include <gtest/gtest.h>

#include "core/config/Configurazione.h"
#include "core/util/DatePeriodi.h"
#include "documents/RegistraDocumenti.h"
#include "jobs/ManodoperaBatch.h"
#include "jobs/ServiziCommesse.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/MemTable.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// Text as typed, the decimal hours stored for it, and the text shown again from those decimals.
struct CasoOre {
  const char* testo;
  double ore;
  const char* mostrate;
};
class Ore : public ::testing::TestWithParam<CasoOre> {};
// The start value -1 proves that the function writes its result even for text it cannot use: "8"
// must give 0, not leave the -1.
TEST_P(Ore, TestoEDecimali) {
  double ore = -1;
  OreDaStringa(GetParam().testo, ore);
  EXPECT_DOUBLE_EQ(ore, GetParam().ore);
  EXPECT_EQ(OreToStr(ore), QString(GetParam().mostrate));
}
// Decimals are rounded to two places, and the way back must absorb the rounding: 0:20 is stored as
// 0.33, which is 19.8 minutes, and is shown as 00:20. Minutes over 59 carry over: 2:75 is 2 +
// 75/60 = 3.25, shown as 03:15.
INSTANTIATE_TEST_SUITE_P(Casi, Ore,
                         ::testing::Values(CasoOre{"1:30", 1.5, "01:30"},
                                           CasoOre{"0:20", 0.33, "00:20"},
                                           CasoOre{"2:75", 3.25, "03:15"},
                                           CasoOre{"8", 0, "00:00"},  // no colon: 0
                                           CasoOre{"01:20", 1.33, "01:20"}));

class Manodopera : public ::testing::Test {
 protected:
  // Jobs 5 and 6 belong to Rossi and 9 to Verdi. Of the three document types only VER and RAP are
  // of kind LAVORO. Items 501 and 502 are the same technician's ordinary and extra hours, told
  // apart by CATART.
  void SetUp() override {
    RegistraServiziAnagrafiche(p.dm());
    RegistraServiziDocumenti(p.dm());
    InserisciSoggetto(p, 1, "Rossi");
    InserisciSoggetto(p, 2, "Verdi");
    InserisciCommessa(p, Commessa{5, 0, "5", 1, "A", QDate(2024, 1, 1), "Villa"});
    InserisciCommessa(p, Commessa{6, 5, "A1", 1, "A", QDate(2024, 1, 1), "Bagno"});
    InserisciCommessa(p, Commessa{9, 0, "9", 2, "A", QDate(2024, 1, 1), "Negozio"});
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA) values ('VER', 'Verbale', "
          "'LAVORO')");
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA) values ('RAP', 'Rapportino', "
          "'LAVORO')");
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA) values ('FAT', 'Fattura', "
          "'FATTURAZIONE')");
    const QString articolo = "insert into ARTICOLI (PROGRESSIVO, CODART, FAMART, DESCRIZIONE, "
                             "DESCR3, CATART, GESTITO, UM) values (?, ?, ?, ?, ?, ?, 'S', 'H')";
    p.sql(articolo, {501, "ROSSI", "TEC", "Ore Rossi", "Mario Rossi", "STD"});
    p.sql(articolo, {502, "ROSSI-S", "TEC", "Straord. Rossi", "Mario Rossi", "STR"});
  }
  // The queue belongs to the jobs service, so rows added through InserisciManodoperaBatch and
  // through Aggiungi land in the same table.
  CodaManodopera& coda() { return p.dm().servizio<ICommesseDM>().CodaManodoperaBatch(); }
  MemTable& righe() { return coda().Coda(); }
  // Edits one field of the current row as a user would. The dependent fields are brought up to
  // date by the time Post returns, so the tests read them only afterwards. A failed ASSERT leaves
  // this helper, not the calling test.
  void Digita(const char* campo, const QVariant& valore) {
    ASSERT_TRUE(righe().Edit());
    righe().SetValue(campo, valore);
    ASSERT_TRUE(righe().Post()) << coda().UltimoErrore().toStdString();
  }
  // One line per document in order of key, with its rows as item=quantity. Without a voucher
  // CODICE and NUMERAZIONE are both empty, which gives the three spaces in the expected text.
  QStringList Documenti() {
    QStringList d;
    QSqlQuery q(p.db());
    EXPECT_TRUE(q.exec("select T.TIPODOC, T.COMMESSA, T.FILIDESTDOC, T.DATAEMISS, T.CODICE, "
                       "T.NUMERAZIONE, (select list(D.ARTICOLO || '=' || D.QTA, ' ') from DOCD D "
                       "where D.RIFTESTA = T.PROGRESSIVO) from DOCT T order by T.PROGRESSIVO"));
    while (q.next()) {
      QStringList c;
      for (int i = 0; i < 7; ++i)
        c << (i == 3 ? q.value(i).toDate().toString("dd/MM/yyyy") : q.value(i).toString().trimmed());
      d << c.join(' ');
    }
    return d;
  }
  ProgrammaDM p;
};

// A pick gives only an item and a job; the remaining columns are looked up or defaulted, with one
// hour and today's date. The reference r follows the current row, so after Aggiungi it reads the
// new one.
TEST_F(Manodopera, RigaCompletataDaArticoloECommessa) {
  ASSERT_TRUE(p.dm().servizio<ICommesseDM>().InserisciManodoperaBatch(502, 6));
  MemTable& r = righe();
  EXPECT_EQ(r.Value("TECSTR").toString(), "ROSSI-S");
  // The category STR is shown as the kind of hour, while the STD of item 501 leaves it empty
  // further down.
  EXPECT_EQ(r.Value("TIPOORA").toString(), "STR");
  EXPECT_EQ(r.Value("TECDESCR").toString(), "Mario Rossi");
  EXPECT_EQ(r.Value("CODCOMMESSA").toString(), "5.A1");
  // The path by keys, beside the path by codes "5.A1" above.
  EXPECT_EQ(r.Value("CODCOMPLETO2").toString(), "5.6");
  EXPECT_EQ(r.Value("DESCRCOMMESSA").toString(), "Bagno");
  EXPECT_EQ(r.Value("CLIENTE").toString(), "Rossi");
  EXPECT_EQ(r.Value("ORESTRING").toString(), "01:00");
  EXPECT_EQ(r.Value("DATA").toDate(), QDate::currentDate());
  EXPECT_EQ(r.Value("NRBUONO").toString(), "");
  // The next row takes the current row's date.
  Digita("DATA", QDate(2024, 3, 15));
  // The text form of the date is derived from DATA when the row is posted.
  EXPECT_EQ(r.Value("DATASTRINGA").toString(), "15/03/2024");
  ASSERT_TRUE(coda().Aggiungi(501, 5));
  EXPECT_EQ(r.Value("DATA").toDate(), QDate(2024, 3, 15));
  EXPECT_TRUE(r.Value("TIPOORA").toString().isEmpty());
  // Hours from the panel: 1 h 20 stored 1.33, shown 01:20; the same values change nothing.
  EXPECT_TRUE(coda().ImpostaOre(1, 20));
  EXPECT_DOUBLE_EQ(r.Value("OREFLOAT").toDouble(), 1.33);
  EXPECT_EQ(r.Value("ORESTRING").toString(), "01:20");
  // False tells the caller that nothing changed.
  EXPECT_FALSE(coda().ImpostaOre(1, 20));
  // Negative hours are brought up to 0 and not refused; the result is true because the row had
  // 1:20.
  EXPECT_TRUE(coda().ImpostaOre(-3, 0));
  EXPECT_EQ(r.Value("ORESTRING").toString(), "00:00");
  // Typed without ":": 0 hours.
  Digita("ORESTRING", "8");
  EXPECT_DOUBLE_EQ(r.Value("OREFLOAT").toDouble(), 0);
}

// QUICKOREFIELD names the item column used for the description. When it cannot be used the row is
// refused with an error text, and the queue stays empty instead of keeping a half-filled row.
TEST_F(Manodopera, ColonnaDescrizioneInesistenteRifiutaLaRiga) {
  IniScriviValore(p.dm().FILE_CONFIGURAZIONE, "GENERALE", "QUICKOREFIELD", "NONCE");
  EXPECT_FALSE(coda().Aggiungi(501, 5));
  EXPECT_FALSE(coda().UltimoErrore().isEmpty());
  EXPECT_TRUE(righe().IsEmpty());
  // A real column name followed by more text is refused as well.
  IniScriviValore(p.dm().FILE_CONFIGURAZIONE, "GENERALE", "QUICKOREFIELD", "DESCR3; drop");
  EXPECT_FALSE(coda().Aggiungi(501, 5));
}

// Only the LAVORO types are offered, sorted by code: VER was inserted first but comes after RAP.
TEST_F(Manodopera, TipoPredefinito) {
  EXPECT_EQ(coda().TipiDocumento(), (QList<QPair<QString, QString>>{{"RAP", "Rapportino"},
                                                                   {"VER", "Verbale"}}));
  EXPECT_EQ(coda().TipoPredefinito(), "VER");
  // FAT exists but is not a LAVORO type, so the default becomes empty instead of falling back to
  // VER. The setting is read at each call, as the changed result shows.
  IniScriviValore(p.dm().FILE_CONFIGURAZIONE, "GENERALE", "QUICKORE", "FAT");
  EXPECT_EQ(coda().TipoPredefinito(), "");
}

// The reason is both returned and shown as a message. The queued row stays, so the user can choose
// a type and try again.
TEST_F(Manodopera, SenzaTipoNienteCreato) {
  ASSERT_TRUE(coda().Aggiungi(501, 5));
  const EsitoManodopera e = coda().CreaDocumenti("");
  EXPECT_EQ(e.motivo, MsgScegliTipo);
  EXPECT_TRUE(e.documenti.isEmpty());
  EXPECT_EQ(p.interazione.messaggi.last().testo, MsgScegliTipo);
  EXPECT_EQ(p.valore("select count(*) from DOCT").toInt(), 0);
  EXPECT_EQ(righe().RecordCount(), 1);
}

// Five rows become four documents. Each new row inherits the date of the current one but starts
// again with one hour and no voucher, as the last row shows: it follows a row with voucher 10 and
// 1:20.
TEST_F(Manodopera, UnDocumentoPerCommessaDataEBuono) {
  ICommesseDM& s = p.dm().servizio<ICommesseDM>();
  // Two picks, same technician, job and day, no voucher: one document, two 1-hour rows.
  ASSERT_TRUE(s.InserisciManodoperaBatch(501, 5));
  Digita("DATA", QDate(2024, 3, 15));
  ASSERT_TRUE(s.InserisciManodoperaBatch(501, 5));
  // Same job and date, vouchers 10 and 11: two more documents.
  ASSERT_TRUE(s.InserisciManodoperaBatch(502, 5));
  // Voucher 11 is queued before 10, yet its document is created after: the order follows the
  // voucher, not the queue.
  Digita("NRBUONO", "11");
  ASSERT_TRUE(s.InserisciManodoperaBatch(501, 5));
  Digita("NRBUONO", "10");
  // 1:20 reaches the document as quantity 1.33.
  coda().ImpostaOre(1, 20);
  // Another customer's job.
  ASSERT_TRUE(s.InserisciManodoperaBatch(501, 9));
  const EsitoManodopera e = coda().CreaDocumenti("VER");
  EXPECT_EQ(e.motivo, "") << p.interazione.testi().join('\n').toStdString();
  ASSERT_EQ(e.documenti.size(), 4);
  // The voucher number fills both CODICE and NUMERAZIONE. The two rows without one share the first
  // document because job, customer and date are equal.
  EXPECT_EQ(Documenti(), (QStringList{"VER 5 1 15/03/2024   501=1.00 501=1.00",
                                      "VER 5 1 15/03/2024 10 10 501=1.33",
                                      "VER 5 1 15/03/2024 11 11 502=1.00",
                                      "VER 9 2 15/03/2024   501=1.00"}));
  // The queue keeps its rows.
  EXPECT_EQ(righe().RecordCount(), 5);
}

}  // namespace
