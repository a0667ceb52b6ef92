#include <gtest/gtest.h>

#include <QDate>

#include "platform/dataset/MemTable.h"
#include "platform/dataset/TabellaPivot.h"

namespace {

using namespace orv;

// Three rows: job A in months 1 and 2, job B in month 1.
void Righe(MemTable& t) {
  t.AggiungiCampo("COMMESSA", TipoDato::Testo, 10);
  t.AggiungiCampo("MESE", TipoDato::Intero);
  t.AggiungiCampo("QTA", TipoDato::Reale);
  t.AggiungiCampo("PREZZO", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  for (const auto& [commessa, mese, qta, prezzo] :
       {std::tuple{"A", 1, 2.0, 10.0}, {"A", 2, 1.0, 5.0}, {"B", 1, 3.0, 30.0}}) {
    t.Append();
    t.SetValue("COMMESSA", commessa);
    t.SetValue("MESE", mese);
    t.SetValue("QTA", qta);
    t.SetValue("PREZZO", prezzo);
    ASSERT_TRUE(t.Post());
  }
}

// The model as a user reads it: the header line, then every row.
QList<QStringList> Mostrato(const QAbstractItemModel& m) {
  QList<QStringList> righe{{}};
  for (int c = 0; c < m.columnCount(); ++c) righe[0] << m.headerData(c, Qt::Horizontal).toString();
  for (int r = 0; r < m.rowCount(); ++r) {
    QStringList riga;
    for (int c = 0; c < m.columnCount(); ++c) riga << m.index(r, c).data().toString();
    righe << riga;
  }
  return righe;
}

struct Caso {
  const char* nome;
  QString colonna;  // empty: no column field
  QStringList dati;
  bool totaleColonna;  // the total column(s) and the grand total shown too
  QList<QStringList> atteso;
  // One cell read back by its keys: row, column, data field, and its sum.
  QString riga, chiave, dato;
  double somma;
};

TEST(TabellaPivot, DatiAffiancatiConITotali) {
  const Caso casi[] = {
      {"one data field, by month",
       "MESE",
       {"QTA"},
       true,
       {{"COMMESSA", "1", "2", "Totale"},
        {"A", "2,00", "1,00", "3,00"},
        {"B", "3,00", "0,00", "3,00"},
        {"Totale", "5,00", "1,00", "6,00"}},
       "A", "2", "QTA", 1},
      {"two data fields, no column field, total row only",
       QString(),
       {"QTA", "PREZZO"},
       false,
       {{"COMMESSA", "QTA", "PREZZO"},
        {"A", "3,00", "15,00"},
        {"B", "3,00", "30,00"},
        {"Totale", "6,00", "45,00"}},
       "B", "", "PREZZO", 30},
      {"two data fields by month, a total column each",
       "MESE",
       {"QTA", "PREZZO"},
       true,
       {{"COMMESSA", "1 - QTA", "1 - PREZZO", "2 - QTA", "2 - PREZZO", "Totale - QTA",
         "Totale - PREZZO"},
        {"A", "2,00", "10,00", "1,00", "5,00", "3,00", "15,00"},
        {"B", "3,00", "30,00", "0,00", "0,00", "3,00", "30,00"},
        {"Totale", "5,00", "40,00", "1,00", "5,00", "6,00", "45,00"}},
       "A", "2", "PREZZO", 5},
  };
  MemTable t;
  Righe(t);
  for (const Caso& c : casi) {
    QList<TabellaPivot> pivot;
    for (const QString& dato : c.dati) {
      TabellaPivot p;
      p.campiRighe = {"COMMESSA"};
      if (!c.colonna.isEmpty()) p.campiColonne = {c.colonna};
      p.campoDati = dato;
      ASSERT_TRUE(p.Calcola(t)) << c.nome;
      pivot << p;
    }
    ModelloTabellaPivot m;
    m.ImpostaTotali(c.totaleColonna, c.totaleColonna, true, c.totaleColonna);
    m.Imposta(pivot);
    EXPECT_EQ(Mostrato(m), c.atteso) << c.nome;
    EXPECT_DOUBLE_EQ(m.Somma(c.riga, c.chiave, c.dato), c.somma) << c.nome;
    EXPECT_EQ(m.Somma("C", c.chiave, c.dato), 0) << c.nome;
    EXPECT_EQ(m.Somma(c.riga, c.chiave, "COSTO"), 0) << c.nome;
  }
}

// Days run in the calendar's order, shown as the user reads them: the 15th of January before the
// 1st of February, which a text sort of "dd/mm/yyyy" would put first.
TEST(TabellaPivot, DateInOrdineDiCalendario) {
  MemTable t;
  t.AggiungiCampo("DATA", TipoDato::Data);
  t.AggiungiCampo("QTA", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  for (const auto& [data, qta] : {std::pair{QDate(2024, 2, 1), 1.0}, {QDate(2024, 1, 15), 2.0},
                                  {QDate(2023, 12, 31), 4.0}, {QDate(2024, 1, 15), 8.0}}) {
    t.Append();
    t.SetValue("DATA", data);
    t.SetValue("QTA", qta);
    ASSERT_TRUE(t.Post());
  }
  TabellaPivot p;
  p.campiRighe = {"DATA"};
  p.campoDati = "QTA";
  ASSERT_TRUE(p.Calcola(t));
  EXPECT_EQ(p.righe, (QStringList{"31/12/2023", "15/01/2024", "01/02/2024"}));
  EXPECT_EQ(p.totaliRighe, (QVector<double>{4, 10, 1}));
  p.campiRighe.clear();
  p.campiColonne = {"DATA"};
  ASSERT_TRUE(p.Calcola(t));
  EXPECT_EQ(p.colonne, (QStringList{"31/12/2023", "15/01/2024", "01/02/2024"}));
  EXPECT_EQ(p.totaliColonne, (QVector<double>{4, 10, 1}));
}

// Keys sort by what they hold: numbers by their value (a number kept as text too, as the job
// levels and months are), texts as text, an empty key first; a key of two fields by the first,
// then the second.
TEST(TabellaPivot, ChiaviNumeriComeNumeriTestiComeTesti) {
  struct Caso {
    const char* nome;
    TipoDato tipo;
    QList<QVariant> valori;
    QStringList attese;
  };
  const Caso casi[] = {
      {"integers", TipoDato::Intero, {2, 10, 9, -1}, {"-1", "2", "9", "10"}},
      {"reals", TipoDato::Reale, {2.5, 10.0, 9.25}, {"2.5", "9.25", "10"}},
      {"numbers written as text", TipoDato::Testo, {"2", "10", "9", "007"}, {"2", "007", "9", "10"}},
      {"texts", TipoDato::Testo, {"b10", "B2", "a", "b9"}, {"B2", "a", "b10", "b9"}},
      {"numbers before texts, empty first", TipoDato::Testo, {"N.A.", "12", "", "3"}, {"", "3", "12", "N.A."}},
  };
  for (const Caso& c : casi) {
    MemTable t;
    t.AggiungiCampo("CHIAVE", c.tipo, 20);
    t.AggiungiCampo("QTA", TipoDato::Reale);
    ASSERT_TRUE(t.Open());
    for (const QVariant& v : c.valori) {
      t.Append();
      t.SetValue("CHIAVE", v);
      t.SetValue("QTA", 1.0);
      ASSERT_TRUE(t.Post());
    }
    TabellaPivot p;
    p.campiRighe = {"CHIAVE"};
    p.campoDati = "QTA";
    ASSERT_TRUE(p.Calcola(t)) << c.nome;
    EXPECT_EQ(p.righe, c.attese) << c.nome;
    p.campiRighe.clear();
    p.campiColonne = {"CHIAVE"};
    ASSERT_TRUE(p.Calcola(t)) << c.nome;
    EXPECT_EQ(p.colonne, c.attese) << c.nome;
  }
  // Two fields: job level, then month.
  MemTable t;
  t.AggiungiCampo("LIVELLO", TipoDato::Testo, 10);
  t.AggiungiCampo("MESE", TipoDato::Testo, 10);
  t.AggiungiCampo("QTA", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  for (const auto& [livello, mese] : {std::pair{"10", "2"}, {"9", "11"}, {"10", "11"}, {"9", "2"}}) {
    t.Append();
    t.SetValue("LIVELLO", livello);
    t.SetValue("MESE", mese);
    t.SetValue("QTA", 1.0);
    ASSERT_TRUE(t.Post());
  }
  TabellaPivot p;
  p.campiRighe = {"LIVELLO", "MESE"};
  p.campoDati = "QTA";
  ASSERT_TRUE(p.Calcola(t));
  EXPECT_EQ(p.righe, (QStringList{"9 / 2", "9 / 11", "10 / 2", "10 / 11"}));
}

// The headers show the captions given for the row and data fields; the cells are still found
// by the fields' names.
TEST(TabellaPivot, TitoliDeiCampiNelleIntestazioni) {
  MemTable t;
  Righe(t);
  QList<TabellaPivot> pivot;
  for (const char* dato : {"QTA", "PREZZO"}) {
    TabellaPivot p;
    p.campiRighe = {"COMMESSA", "MESE"};
    p.campoDati = dato;
    ASSERT_TRUE(p.Calcola(t));
    pivot << p;
  }
  ModelloTabellaPivot m;
  m.ImpostaTitoli({{"COMMESSA", "Commessa"}, {"QTA", "Q.tà"}, {"PREZZO", "Tot. vendita"}});
  m.Imposta(pivot);
  QStringList intestazioni;
  for (int c = 0; c < m.columnCount(); ++c) intestazioni << m.headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(intestazioni, (QStringList{"Commessa / MESE", "Q.tà", "Tot. vendita", "Totale - Q.tà",
                                       "Totale - Tot. vendita"}));
  EXPECT_DOUBLE_EQ(m.Somma("A / 2", QString(), "PREZZO"), 5);
}

// Nothing computed: nothing shown, while a pivot of no rows still has its total row; a data
// field the rows do not have names itself.
TEST(TabellaPivot, VuotaECampoSconosciuto) {
  MemTable t;
  Righe(t);
  ModelloTabellaPivot m;
  m.Imposta(QList<TabellaPivot>{});
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(m.columnCount(), 0);
  EXPECT_EQ(m.pivot().totale, 0);
  m.Imposta(TabellaPivot());
  EXPECT_EQ(m.rowCount(), 1);
  EXPECT_EQ(m.index(0, 0).data().toString(), "Totale");
  TabellaPivot p;
  p.campiRighe = {"COMMESSA"};
  p.campoDati = "COSTO";
  QString errore;
  EXPECT_FALSE(p.Calcola(t, &errore));
  EXPECT_EQ(errore, "Campo sconosciuto: COSTO");
}

}  // namespace
