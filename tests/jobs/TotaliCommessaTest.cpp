// The job totals and the quoted-versus-actual comparison on a real main database: sub-jobs of
// job 12 (and not of 120), "Fino al", the emptied year, returns, comment rows, the state labels,
// the sign of work reports by type code, and in the comparison quotes of any date, returns and
// credit notes, EXTRA and the display filters.
#include <gtest/gtest.h>

#include "core/util/DatePeriodi.h"
#include "jobs/TotaliCommessa.h"
#include "platform/dataset/MemTable.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// The input is the document's category, its SEGUEF code and the documents derived from it, written
// as type and number, such as "DT 1 FA 2".
struct CasoEtichetta {
  const char* categoria;
  const char* seguef;
  const char* derivati;
  const char* attesa;
};

class Etichetta : public ::testing::TestWithParam<CasoEtichetta> {};

TEST_P(Etichetta, StatoDelDocumento) {
  const CasoEtichetta& c = GetParam();
  EXPECT_EQ(EtichettaStatoDocumento(c.categoria, c.seguef, c.derivati), QString(c.attesa));
}

// Derived documents come before the code: a delivery note with S is SEGUE FATTURA alone, FATTURATO
// once an FA exists and DOC. COLLEGATO/I with just a DT. The same DT means RIENTRATO when the code
// is V. For LAVORO, DT and FA are told apart and can both show, and an unknown category with
// nothing derived has no label.
INSTANTIATE_TEST_SUITE_P(
    Casi, Etichetta,
    ::testing::Values(CasoEtichetta{"BOLLETTAZIONE", "S", "", "SEGUE FATTURA"},
                      CasoEtichetta{"BOLLETTAZIONE", "S", "DT 5", "DOC. COLLEGATO/I"},
                      CasoEtichetta{"BOLLETTAZIONE", "S", "FA 9", "FATTURATO"},
                      CasoEtichetta{"BOLLETTAZIONE", "V", "", "IN VISIONE/PROVA"},
                      CasoEtichetta{"BOLLETTAZIONE", "V", "DT 3", "RIENTRATO"},
                      CasoEtichetta{"BOLLETTAZIONE", "31", "", "FATTURATO (FORZATO)"},
                      CasoEtichetta{"LAVORO", "", "DT 1 FA 2", "BOLLETTATO E FATTURATO"},
                      CasoEtichetta{"LAVORO", "0", "DT 1", "BOLLETTATO"},
                      CasoEtichetta{"LAVORO", "21", "", "APPROVATO DA TECNICO"},
                      CasoEtichetta{"PREVENTIVAZIONE", "", "", "OFFERTA PRESA IN CARICO"},
                      CasoEtichetta{"PREVENTIVAZIONE", "28", "", "OFFERTA APPROVATA"},
                      CasoEtichetta{"ORDINE", "", "", "INEVASO"},
                      CasoEtichetta{"ORDINE", "43", "", "PARZ.EVASO"},
                      CasoEtichetta{"ORDINE", "41", "DT 4", "DOC. COLLEGATO/I"},
                      CasoEtichetta{"ALTRO", "", "X", "DOC. COLLEGATO/I"},
                      CasoEtichetta{"ALTRO", "", "", ""}));

// Job 12 with sub-job 13 (key "12.13") and job 120; one item (id 50, "ART-1").
class Totali : public ::testing::Test {
 protected:
  void SetUp() override {
    InserisciSoggetto(p, 1, "Rossi");
    InserisciCommessa(p, {12, 0, "12"});
    // Job 13 has its own code B, so it is "12.13" as a key, made of ids, but "12.B" where codes
    // are shown.
    InserisciCommessa(p, {13, 12, "B"});
    InserisciCommessa(p, {120, 0, "120"});
    // FAT and NC share the category FATTURAZIONE; FLAG_SYS alone sets the credit note apart, and
    // the comparison relies on it to subtract.
    for (const auto& [codice, categoria, flag] :
         QList<std::tuple<const char*, const char*, const char*>>{
             {"OFF", "PREVENTIVAZIONE", "VEN"}, {"VER", "LAVORO", "BUO"},
             {"DDT", "BOLLETTAZIONE", "VEN"},   {"FAT", "FATTURAZIONE", "VEN"},
             {"NC", "FATTURAZIONE", "RVE"},     {"ODC", "ORDINE", "VEN"}})
      p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA, FLAG_SYS, DACOMMESSA) "
            "values (?, ?, ?, ?, 'S')",
            {codice, QString("Tipo ") + codice, categoria, flag});
    p.sql("insert into ARTICOLI (PROGRESSIVO, CODCOMPOSTO, FAMART, CATART, CODART, DESCRIZIONE, "
          "GRUPPOMERC) values (50, 'ART-1', 'F', 'C', 'A1', 'Cavo', 'ELETTRICO.CAVI')");
  }
  // A document of one row (more rows with Riga).
  qint64 Documento(const QString& tipo, QDate data, const QString& commessa,
                   const QString& causale = "VEN", const QString& seguef = "") {
    // Ids start from 1 in each test and serve as the document number too, so the first figure of a
    // Dettaglio row tells which Documento call made it.
    const qint64 id = ++ultimo;
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS, COMMESSA, CAUSALE, SEGUEF) "
          "values (?, ?, ?, ?, ?, ?, ?)",
          {id, tipo, id, data, commessa, causale, seguef});
    return id;
  }
  // The unit cost is fixed at 1, so a row's total cost equals its quantity. The unit price is
  // derived from the total, 20 for 2 pieces giving 10, and is 0 for a zero quantity to avoid the
  // division.
  void Riga(qint64 doc, double qta, double totale, const QString& movmag = "scarico",
            qint64 articolo = 50, const QString& tipoRiga = "A", const QString& calcola = "S",
            const QString& stampa = "S", const QString& codlis = "", const QString& um = "NR") {
    p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, DESCRIZIONE, QTA, "
          "UM, PREZZONETTO, TOTPARZ, COSTONETTOUNIT, TOTCOSTO, CALCOLALO, STAMPALO, MOVMAG, "
          "CODCOMPOSTO, CODLIS) values (?, ?, ?, ?, ?, 'riga', ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
          {++ultimaRiga, doc, ultimaRiga, tipoRiga, articolo, qta, um, qta ? totale / qta : 0, totale,
           qta, calcola, stampa, movmag, articolo == 50 ? "ART-1" : "", codlis});
  }
  // Runs the query into a new table and turns each row into "number job quantity total", such as
  // "2 12.B 3 30", in the order of the table. Every call also leaves one progress entry in
  // p.interazione.
  QStringList Dettaglio(const FiltroTotali& f) {
    TotaliCommessa t(p.db(), QString());
    MemTable m;
    TotaliCommessa::StrutturaDettaglio(m);
    t.Dettaglio(f, m, p.interazione);
    QStringList r;
    for (bool ok = m.First(); ok; ok = m.Next())
      r << QString("%1 %2 %3 %4")
               .arg(m.Value("NRDOC").toString(), m.Value("COMMESSA2").toString())
               .arg(m.Value("QTA").toDouble())
               .arg(m.Value("TOTPREZZORIGA").toDouble());
    return r;
  }
  ProgrammaDM p;
  qint64 ultimo = 0, ultimaRiga = 0;
};

TEST_F(Totali, SottocommesseDelDodiciENonDelCentoventi) {
  Riga(Documento("DDT", {2025, 2, 1}, "12"), 2, 20);
  Riga(Documento("DDT", {2025, 2, 2}, "12.13"), 3, 30);
  Riga(Documento("DDT", {2025, 2, 3}, "120"), 4, 40);
  FiltroTotali f;
  f.commessa = "12";
  f.anno = "2025";
  // Without sub-jobs the key must match exactly. With them "12.13" joins in, but "120" does not,
  // although it begins with the same digits.
  EXPECT_EQ(Dettaglio(f), QStringList({"1 12 2 20"}));
  f.sottocommesse = true;
  EXPECT_EQ(Dettaglio(f), QStringList({"1 12 2 20", "2 12.B 3 30"}));
  // An empty job means no restriction by job, so 120 is listed as well.
  f.commessa.clear();
  EXPECT_EQ(Dettaglio(f).size(), 3);
  // One progress entry for each of the three calls above.
  ASSERT_EQ(p.interazione.avanzamenti.size(), 3);
  EXPECT_EQ(p.interazione.avanzamenti[2]->richiesta.titolo, "Estrazione dati...");
}

TEST_F(Totali, PeriodoFinoAlEAnnoVuoto) {
  Riga(Documento("DDT", {2024, 11, 5}, "12"), 1, 10);
  Riga(Documento("DDT", {2025, 1, 31}, "12"), 1, 10);
  Riga(Documento("DDT", {2025, 2, 1}, "12"), 1, 10);
  FiltroTotali f;
  f.commessa = "12";
  f.periodo = "GENNAIO";
  f.anno = "2025";
  // January takes in its last day but not 1 February. With finoAl the start of the period falls
  // away, so November 2024 is added while February stays out.
  EXPECT_EQ(Dettaglio(f), QStringList({"2 12 1 10"}));
  f.finoAl = true;
  EXPECT_EQ(Dettaglio(f), QStringList({"1 12 1 10", "2 12 1 10"}));
  f.finoAl = false;
  // Emptying the year lifts the date limit altogether: February comes back too, although GENNAIO
  // is still set.
  f.anno.clear();
  EXPECT_EQ(Dettaglio(f).size(), 3);
}

TEST_F(Totali, ResiRigheDiCommentoETipi) {
  // Five rows in one document, each differing in one trait, so every filter below can be seen to
  // add or remove a known row.
  const qint64 d = Documento("DDT", {2025, 3, 1}, "12");
  Riga(d, 5, 50);
  Riga(d, 2, 20, "carico");            // returned: negative
  Riga(d, 0, 0, "nessuno", 0, "G");    // a comment row
  Riga(d, 1, 0, "scarico");            // not valued: listed once when comments are included
  Riga(d, 1, 10, "scarico", 50, "A", "N");  // not calculated
  Riga(Documento("FAT", {2025, 3, 2}, "12"), 1, 99);
  FiltroTotali f;
  f.commessa = "12";
  f.anno = "2025";
  f.tipi = {"DDT"};
  // The comment row and the one with CALCOLALO at N are left out; the carico row turns both
  // quantity and total negative.
  EXPECT_EQ(Dettaglio(f), QStringList({"1 12 5 50", "1 12 -2 -20", "1 12 1 0"}));
  f.escludiCommenti = false;
  // The comment row appears in its place with zeros. The row with quantity 1 and no value stays
  // single, though it could pass both as goods and as a comment.
  EXPECT_EQ(Dettaglio(f), QStringList({"1 12 5 50", "1 12 -2 -20", "1 12 0 0", "1 12 1 0"}));
  // Adds the row with CALCOLALO at N, making five; clearing the types then lets in the invoice as
  // the sixth.
  f.escludiNonCalcolate = false;
  EXPECT_EQ(Dettaglio(f).size(), 5);
  f.tipi.clear();
  EXPECT_EQ(Dettaglio(f).size(), 6);
}

TEST_F(Totali, DerivatiDellaRiga) {
  // Links the document with id 1, which is the one the next line creates, to a derived DT 4.
  p.sql("insert into DEST_TESTA (ORIGINE_T, DESTINAZIONE_T) values (1, 'DT 4')");
  Riga(Documento("ODC", {2025, 4, 2}, "12.13", "VEN", "41"), 1, 10);
  Riga(Documento("ODC", {2025, 4, 3}, "12.13", "VEN", ""), 1, 10);
  // A work report with a causal other than issue, sale or report turns its sign.
  Riga(Documento("VER", {2025, 4, 4}, "12", "LAV"), 2, 30, "nessuno");
  // The dotted text names the job fields to show, joined with " - ". One that does not exist is
  // skipped, leaving "12 - Lavori".
  TotaliCommessa t(p.db(), "CODICESTR.DESCRIZIONE.NONESISTE");
  MemTable m;
  TotaliCommessa::StrutturaDettaglio(m);
  FiltroTotali f;
  f.anno = "2025";
  ASSERT_EQ(t.Dettaglio(f, m, p.interazione), 3);
  // By job key, then date: the work report of job 12 first.
  m.First();
  EXPECT_DOUBLE_EQ(m.Value("QTA").toDouble(), -2);
  EXPECT_DOUBLE_EQ(m.Value("TOTPREZZORIGA").toDouble(), -30);
  EXPECT_EQ(m.Value("PERSONALIZZATO").toString(), "12 - Lavori");
  m.Next();
  // The first order has code 41 and the link made above; the second has neither and is INEVASO
  // below.
  EXPECT_EQ(m.Value("ICONA").toString(), "DOC. COLLEGATO/I");
  EXPECT_EQ(m.Value("COMMESSA2").toString(), "12.B");
  // The key "12.13" is split by level, each giving that job's own code: 12, then B.
  EXPECT_EQ(m.Value("COMMESSA_LIV0").toString(), "12");
  EXPECT_EQ(m.Value("COMMESSA_LIV1").toString(), "B");
  EXPECT_EQ(m.Value("STATOCOMMESSA").toString(), "A");
  EXPECT_EQ(m.Value("PERSONALIZZATO").toString(), "B - Lavori");
  // The item's group ELETTRICO.CAVI is split at the dot in the same way.
  EXPECT_EQ(m.Value("GRUPPOMERC1").toString(), "ELETTRICO");
  EXPECT_EQ(m.Value("GRUPPOMERC2").toString(), "CAVI");
  EXPECT_EQ(m.Value("GIORNO").toString(), GiornoENomeBreve(QDate(2025, 4, 2)));
  EXPECT_EQ(m.Value("DOCUMENTO").toString(), "Tipo ODC NR. 1 DEL 02/04/2025");
  m.Next();
  EXPECT_EQ(m.Value("ICONA").toString(), "INEVASO");
  // Titles use the chosen fields of the last job in the key. With no fields chosen the key itself
  // comes back, and an empty key gives an empty title.
  EXPECT_EQ(t.GetTitoloStampe("12.13"), "B - Lavori");
  EXPECT_EQ(TotaliCommessa(p.db(), QString()).GetTitoloStampe("12.13"), "12.13");
  EXPECT_EQ(t.GetTitoloStampe(QString()), "");
}

class Confronto : public Totali {
 protected:
  // The result goes into the fixture's table, so it can still be read after the local
  // TotaliCommessa is gone.
  MemTable& Calcola(FiltroTotali f) {
    TotaliCommessa t(p.db(), QString());
    TotaliCommessa::StrutturaConfronto(m);
    t.Confronto(f, m, p.interazione);
    return m;
  }
  MemTable m;
  static double V(const MemTable& m, const char* c) { return m.Value(c).toDouble(); }
};

TEST_F(Confronto, PreventivatoInstallatoConsegnatoFatturato) {
  // Quotes are taken whatever their date, since work is often done in a later period than its
  // offer; the other documents must fall within 2025.
  Riga(Documento("OFF", {2024, 10, 1}, "12"), 5, 100);       // before the period: counted
  Riga(Documento("VER", {2025, 5, 1}, "12", "VER"), 7, 140);
  Riga(Documento("VER", {2024, 5, 1}, "12", "VER"), 9, 180);  // outside: not counted
  Riga(Documento("DDT", {2025, 5, 2}, "12"), 6, 120);
  Riga(Documento("DDT", {2025, 5, 3}, "12"), 1, 20, "carico");  // returned goods
  Riga(Documento("FAT", {2025, 5, 4}, "12"), 6, 120);
  Riga(Documento("NC", {2025, 5, 5}, "12"), 2, 40);           // credit note
  FiltroTotali f;
  f.commessa = "12";
  f.anno = "2025";
  Calcola(f);
  // All the documents concern the same item and job, so they meet in one row with a column group
  // for each kind.
  ASSERT_EQ(m.RecordCount(), 1);
  m.First();
  EXPECT_DOUBLE_EQ(V(m, "TOTALEQTA_OFF"), 5);
  EXPECT_DOUBLE_EQ(V(m, "TOTALEQTA_VER"), 7);
  // Returns and credit notes are subtracted in quantity and value: 6 - 1 = 5 and 120 - 20 = 100
  // delivered, 6 - 2 = 4 and 120 - 40 = 80 invoiced.
  EXPECT_DOUBLE_EQ(V(m, "TOTALEQTA_DDT"), 5);
  EXPECT_DOUBLE_EQ(V(m, "TOTALEVALORE_DDT"), 100);
  EXPECT_DOUBLE_EQ(V(m, "TOTALEQTA_FAT"), 4);
  EXPECT_DOUBLE_EQ(V(m, "TOTALEVALORE_FAT"), 80);
  EXPECT_DOUBLE_EQ(V(m, "TOTCOSTO_VER"), 7);
  // Installed 7 against 5 quoted makes the row EXTRA; in the next test 5 against 5 and 3 against 5
  // do not.
  EXPECT_EQ(m.Value("EXTRA").toString(), "S");
  EXPECT_EQ(m.Value("SELEZIONATO").toString(), "N");
  EXPECT_EQ(m.Value("GRUPPOMERC").toString(), "ELETTRICO.CAVI");
  EXPECT_EQ(m.Value("COMMESSA2").toString(), "12");
  // The filters: the fifth is what its caption says.
  const QList<bool> attese = {true, false, false, true, false, true};
  // PassaFiltroConfronto judges the current record, hence the First above. The index is shared
  // with FiltriConfronto, whose caption names the filter when a check fails.
  for (int i = 0; i < attese.size(); ++i)
    EXPECT_EQ(PassaFiltroConfronto(i, m), attese[i]) << FiltriConfronto()[i].toStdString();
}

TEST_F(Confronto, RigheLibereEArticoliDiListino) {
  const qint64 v = Documento("VER", {2025, 6, 1}, "12", "VER");
  // Labour rows have no item or code, so they are gathered under MANODOPERA: 2 and 1 hours make 3.
  // Nothing was quoted, which makes them EXTRA.
  Riga(v, 2, 60, "nessuno", 0, "O", "S", "S", "", "H");   // labour without item
  Riga(v, 1, 30, "nessuno", 0, "O", "S", "S", "", "H");
  // A price-list article is known by CODLIS alone: "MET|ABB|123" gives the group ARTICOLI DA MET
  // and the code ABB123, and the same text joins this row to its quote.
  Riga(v, 3, 9, "nessuno", 0, "L", "S", "S", "MET|ABB|123", "NR");
  Riga(Documento("OFF", {2025, 1, 1}, "12"), 5, 15, "nessuno", 0, "L", "S", "S", "MET|ABB|123", "NR");
  Riga(Documento("OFF", {2025, 1, 2}, "12"), 5, 50);
  Riga(Documento("VER", {2025, 6, 2}, "12", "VER"), 5, 50);
  FiltroTotali f;
  f.commessa = "12";
  f.anno = "2025";
  Calcola(f);
  QStringList r;
  for (bool ok = m.First(); ok; ok = m.Next())
    r << QString("%1 %2 %3 %4 %5")
             .arg(m.Value("GRUPPOMERC").toString(), m.Value("CODICEARTICOLO").toString())
             .arg(V(m, "TOTALEQTA_OFF"))
             .arg(V(m, "TOTALEQTA_VER"))
             .arg(m.Value("EXTRA").toString());
  // Sorting the texts keeps the check independent of the order in which Confronto fills the table.
  r.sort();
  // The two spaces after MANODOPERA come from its empty article code.
  EXPECT_EQ(r, QStringList({"ARTICOLI DA MET ABB123 5 3 N", "ELETTRICO.CAVI ART-1 5 5 N",
                            "MANODOPERA  0 3 S"}));
}

}  // namespace
