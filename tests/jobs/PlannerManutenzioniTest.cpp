// The visit schedule's rules on a real main database: the groups still to schedule, the
// assignment of a group to a technician and a time, "Elimina e riprogramma", "Cancella", the
// technicians and the frame's settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "jobs/PlannerManutenzioni.h"
#include "platform/dataset/MemTable.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

TEST(GiorniMostrati, PassiDellEditor) {
  // Down from 5: 4 becomes 1; up from 1: 2 becomes 5; 6 and 7 stay.
  for (const auto& [dato, atteso] :
       QList<QPair<int, int>>{{4, 1}, {3, 1}, {2, 5}, {1, 1}, {5, 5}, {6, 6}, {7, 7}})
    EXPECT_EQ(GiorniMostrati(dato), atteso) << dato;
}

TEST(ImpostazioniScadManut, PredefinitiEScrittura) {
  QTemporaryDir d;
  const QString file = ImpostazioniScadManut::File(d.path());
  EXPECT_TRUE(QDir(d.filePath("Configurazioni")).exists());
  ImpostazioniScadManut i = ImpostazioniScadManut::Leggi(file);
  EXPECT_EQ(i.zoom, 3);
  EXPECT_EQ(i.giorni, 5);
  EXPECT_EQ(i.vista, 0);
  EXPECT_EQ(i.intervallo, 60);
  ImpostazioniScadManut::Scrivi(file, "NGiorni", 1);
  ImpostazioniScadManut::Scrivi(file, "Intervallo", 30);
  i = ImpostazioniScadManut::Leggi(file);
  EXPECT_EQ(i.giorni, 1);
  EXPECT_EQ(i.intervallo, 30);
}

// Rossi (1, address 2) with head plant 100 (sub-plant 101) and Bianchi (3) with plant 300.
class Planner : public ::testing::Test {
 protected:
  void SetUp() override {
    InserisciSoggetto(p, 1, "Rossi");
    p.sql("insert into SOGGETTI (PROGRESSIVO, IDPADRE, RAGSOC, TIPOINDIRIZZO, TIPOSOGG) values "
          "(2, 1, 'Rossi', 'SEDE OPERATIVA', 'C')");
    InserisciSoggetto(p, 3, "Bianchi");
    for (const auto& [id, capo, codice, matricola] :
         QList<std::tuple<int, int, const char*, const char*>>{
             {100, 100, "CALD-A", "MX100"}, {101, 100, "BRUC", "MX101"}, {300, 300, "POMPA", "PZ9"}})
      p.sql("insert into IMPIANTI (ID, PARENTID, CAPOFILAID, CODICESTR, MATRICOLA, DESCRIZIONE, "
            "CLIENTE, INDIRIZZO) values (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, id == capo ? 0 : capo, capo, codice, matricola, QString("Impianto ") + codice,
             id == 300 ? 3 : 1, id == 300 ? 3 : 2});
    p.sql("insert into CONTRATTI (PROGRESSIVO, STATO, CODICE, CLIENTE, INDIRIZZO) values (10, "
          "'A', 'K10', 1, 2)");
    p.sql("insert into RISORSE (ID, CODICE, DESCRIZIONE, GESTITA) values (7, 'MARIO', 'Mario "
          "Rossi', 'S')");
    p.sql("insert into RISORSE (ID, CODICE, DESCRIZIONE, GESTITA) values (8, 'LUCA', 'Luca', 'N')");
    PlannerManutenzioni::StrutturaDaProgrammare(lista);
  }
  qint64 Visita(qint64 id, QDate prevista, double ore, qint64 impianto = 100, qint64 capo = 100,
                const QString& categ = "M", const QString& ticket = "",
                qint64 cliente = 1, qint64 indirizzo = 2, QDate massima = {}) {
    p.sql("insert into SCADMANUT (ID, ID_CONTRATTO, ID_IMPIANTO, ID_CAPOIMPIANTO, ID_CLIENTE, "
          "ID_INDIRIZZO, DATA_PREVISTA, DATA_MAX, DURATA_PREV, STATO, CATEG_SCAD, "
          "CATEGDESCR_SCAD, COD_TICKET, NOTE) values (?, 10, ?, ?, ?, ?, ?, ?, ?, 'I', ?, ?, ?, ?)",
          {id, impianto, capo, cliente, indirizzo, prevista,
           massima.isValid() ? massima : prevista.addDays(20), ore, categ,
           categ == "M"   ? "MANUTENZIONE ORDINARIA"
           : categ == "F" ? "FATTURAZIONE"
                          : "APERTURA TICKET SU GUASTO",
           ticket, categ == "T" ? "Perdita" : ""});
    return id;
  }
  QStringList Gruppi(FiltroDaProgrammare f = {}) {
    f.oggi = oggi;
    g.DaProgrammare(f, lista);
    QStringList r;
    for (bool ok = lista.First(); ok; ok = lista.Next())
      r << QString("%1 %2 %3 %4 %5")
               .arg(lista.Value("DATA_PREVISTA").toDate().toString(Qt::ISODate),
                    lista.Value("CI1").toString(), lista.Value("DESCR1").toString(),
                    lista.Value("GIORNI_RIMANENTI").toString(), lista.Value("CI2").toString())
               .trimmed();
    return r;
  }
  bool Su(const QString& data, const QString& codice = "CALD-A") {
    for (bool ok = lista.First(); ok; ok = lista.Next())
      if (lista.Value("DATA_PREVISTA").toDate().toString(Qt::ISODate) == data &&
          lista.Value("CI1").toString() == codice)
        return true;
    return false;
  }
  ProgrammaDM p;
  PlannerManutenzioni g{p.db()};
  MemTable lista;
  const QDate oggi{2025, 5, 15};
};

TEST_F(Planner, GruppiDaProgrammare) {
  Visita(1, {2025, 5, 20}, 1);
  Visita(2, {2025, 5, 20}, 1, 101);   // the sub-plant: same group while grouping by head plant
  Visita(3, {2025, 3, 10}, 1);        // overdue: listed whatever the period
  Visita(4, {2025, 9, 1}, 1);         // outside the period
  Visita(5, {2025, 5, 22}, 1, 300, 300, "T", "TK-55", 3, 3);
  Visita(6, {2025, 5, 25}, 0, 0, 0, "F");
  p.sql("update SCADMANUT set ID_INCARICO = 'K' where ID = 4");
  FiltroDaProgrammare f;
  f.periodo = "2° TRIMESTRE";
  f.anno = "2025";
  EXPECT_EQ(Gruppi(f), QStringList({"2025-03-10 CALD-A Impianto CALD-A 66",
                                    "2025-05-20 CALD-A Impianto CALD-A -5",
                                    "2025-05-22 POMPA Impianto POMPA -7",
                                    "2025-05-25  FATTURAZ. CONTRATTO \"K10\" -10"}));
  // Without grouping the sub-plant is a group of its own, with its texts.
  f.accorpa = false;
  EXPECT_EQ(Gruppi(f).size(), 5);
  EXPECT_TRUE(Gruppi(f).contains("2025-05-20 CALD-A Impianto CALD-A -5 BRUC"));
  // Terms joined by "+": each in the ticket, the serial number or the plant code.
  f.accorpa = true;
  f.cerca = "TK+PZ";
  EXPECT_EQ(Gruppi(f), QStringList({"2025-05-22 POMPA Impianto POMPA -7"}));
  f.cerca = "TK+MX";
  EXPECT_TRUE(Gruppi(f).isEmpty());
  f.cerca = "' or 1=1 --";
  EXPECT_TRUE(Gruppi(f).isEmpty());
  // The host's filter: Bianchi's plant, then contract 10 (all of these rows are under it).
  f.cerca.clear();
  f.contesto = {3, 3};
  EXPECT_EQ(Gruppi(f), QStringList({"2025-05-22 POMPA Impianto POMPA -7"}));
  f.contesto = {2, 100};
  EXPECT_EQ(Gruppi(f).size(), 2);
  ASSERT_TRUE(Su("2025-05-20"));
  EXPECT_EQ(g.VisiteDelGruppo(lista), "1+2");
}

TEST_F(Planner, AssegnazioneDiUnGruppo) {
  Visita(1, {2025, 5, 20}, 1.5, 100, 100, "M", "", 1, 2, {2025, 5, 31});
  Visita(2, {2025, 5, 20}, 0.75, 101, 100, "M", "", 1, 2, {2025, 5, 31});
  Gruppi();
  ASSERT_TRUE(Su("2025-05-20"));
  const QDateTime nove(QDate(2025, 5, 19), QTime(9, 0));
  const EsitoAssegnazione e = g.Assegna(lista, 7, nove);
  ASSERT_TRUE(e.fatta);
  EXPECT_EQ(e.appuntamento.inizio, nove);
  EXPECT_EQ(e.appuntamento.fine, QDateTime(QDate(2025, 5, 19), QTime(11, 15)));
  EXPECT_EQ(e.appuntamento.iconaTicket, 0);
  EXPECT_EQ(e.appuntamento.iconaUrgente, 0);
  EXPECT_EQ(e.appuntamento.dataMax, QDate(2025, 5, 31));
  EXPECT_EQ(e.visite, QList<qint64>({1, 2}));
  EXPECT_EQ(p.valore("select count(*) from SCADMANUT where ID_INCARICO = ?", {e.appuntamento.dbkey}).toInt(), 2);
  EXPECT_EQ(p.valore("select NOTE_LOCAL from PLANNERMANUT").toString(), "Rossi\rSEDE OPERATIVA");
  EXPECT_EQ(p.valore("select ID_RISORSA from PLANNERMANUT").toLongLong(), 7);
  // The group left the list; a drop on the occupied time does nothing.
  EXPECT_FALSE(Su("2025-05-20"));
  Visita(3, {2025, 5, 21}, 1);
  Gruppi();
  ASSERT_TRUE(Su("2025-05-21"));
  EXPECT_FALSE(g.Assegna(lista, 7, nove.addSecs(3600)).fatta);
  EXPECT_TRUE(g.Assegna(lista, 8, nove.addSecs(3600)).fatta);
  EXPECT_EQ(g.Appuntamenti(QDate(2025, 5, 19), {}, false).size(), 2);
  // "Elimina e riprogramma": its visits come back at the next search.
  g.Elimina(e.appuntamento.dbkey);
  Gruppi();
  EXPECT_TRUE(Su("2025-05-20"));
  EXPECT_EQ(p.valore("select count(*) from SCADMANUT where ID_INCARICO = ''").toInt(), 2);
}

TEST_F(Planner, TicketMezzOraEUrgenza) {
  // A ticket of no expected duration, whose latest date is before the start.
  Visita(5, {2025, 5, 22}, 0, 300, 300, "T", "TK-55", 3, 3, {2025, 5, 23});
  Gruppi();
  ASSERT_TRUE(Su("2025-05-22", "POMPA"));
  const EsitoAssegnazione e = g.Assegna(lista, 7, QDateTime(QDate(2025, 5, 26), QTime(14, 30)));
  ASSERT_TRUE(e.fatta);
  EXPECT_EQ(e.appuntamento.fine, QDateTime(QDate(2025, 5, 26), QTime(15, 0)));
  EXPECT_EQ(e.appuntamento.iconaTicket, 1);
  EXPECT_EQ(e.appuntamento.iconaUrgente, 1);
  EXPECT_EQ(p.valore("select NOTE_SM from PLANNERMANUT").toString(), "Perdita");
  // Moved to another time and technician, keeping its length.
  g.Sposta(e.appuntamento.dbkey, 8, QDateTime(QDate(2025, 5, 27), QTime(8, 0)));
  const QList<Appuntamento> a = g.Appuntamenti(QDate(2025, 5, 26), {}, false);
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0].fine, QDateTime(QDate(2025, 5, 27), QTime(8, 30)));
  EXPECT_EQ(a[0].risorsa, 8);
  // Filtered as the contract's card shows it: the ticket is not of another contract.
  EXPECT_EQ(g.Appuntamenti(QDate(2025, 5, 26), {1, 10}, true).size(), 1);
  EXPECT_EQ(g.Appuntamenti(QDate(2025, 5, 26), {1, 11}, true).size(), 0);
}

TEST_F(Planner, CancellaIlGruppo) {
  Visita(1, {2025, 5, 20}, 1);
  Visita(2, {2025, 5, 20}, 1, 101);
  Visita(3, {2025, 5, 21}, 1);
  Gruppi();
  ASSERT_TRUE(Su("2025-05-20"));
  EXPECT_EQ(g.CancellaGruppo(lista), 2);
  EXPECT_EQ(p.valore("select count(*) from SCADMANUT").toInt(), 1);
}

TEST_F(Planner, Risorse) {
  MemTable r;
  PlannerManutenzioni::StrutturaRisorse(r);
  g.CaricaRisorse(r, false);
  EXPECT_EQ(r.RecordCount(), 1);
  g.CaricaRisorse(r, true);
  ASSERT_EQ(r.RecordCount(), 2);
  // LUCA before MARIO; both shown at first.
  EXPECT_EQ(PlannerManutenzioni::ContaRisorseSelezionate(r), 2);
  r.First();
  r.Edit();
  r.SetValue("SELEZIONATO", "N");
  r.Post();
  EXPECT_EQ(PlannerManutenzioni::ContaRisorseSelezionate(r), 1);
  EXPECT_EQ(r.ValoreRiga(0, r.FindField("ID_RISORSA")).toInt(), -1);
  EXPECT_EQ(r.ValoreRiga(1, r.FindField("ID_RISORSA")).toInt(), 1);
  // A new technician takes the next id.
  r.Append();
  r.SetValue("ID", 0);
  r.SetValue("CODICE", "ANNA");
  r.SetValue("GESTITA", "S");
  r.Post();
  g.ScriviRisorsa(r);
  EXPECT_GT(r.Value("ID").toLongLong(), 0);
  EXPECT_EQ(p.valore("select CODICE from RISORSE where ID = ?", {r.Value("ID")}).toString(), "ANNA");
}

}  // namespace
