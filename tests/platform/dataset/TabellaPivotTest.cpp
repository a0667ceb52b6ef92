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
