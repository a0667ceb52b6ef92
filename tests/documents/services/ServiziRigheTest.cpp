// Row numbers of a document, the bulk row edits of its pop-up menu and the selection command
// of the lists.
#include "documents/services/ServiziRighe.h"

#include <gtest/gtest.h>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

struct CasoNumeri {
  const char* nome;
  QList<int> righe;
  int nriga;
  // Expected numbers for a new row before and after `nriga`.
  int precedente, successiva;
};
void PrintTo(const CasoNumeri& c, std::ostream* os) { *os << c.nome; }

class NumeriRiga : public ::testing::TestWithParam<CasoNumeri> {
 protected:
  // These tests need only a document in memory, so the environment is made without the database.
  Ambiente a{false};
};

TEST_P(NumeriRiga, PrimaDopoEEstremi) {
  const CasoNumeri& c = GetParam();
  a.Nuovo({{"TIPODOC", "OFF"}});
  for (int n : c.righe) ASSERT_TRUE(a.Riga({{"NRIGA", n}}));
  ServiziRighe s(a.dm());
  // The last argument picks the rows to look at: 1 is the document's main table, 2 the second one,
  // 3 the second one without deleted rows.
  EXPECT_EQ(s.GetRigaDocumentoprecedenteA(a.doc(), c.nriga, 1), c.precedente);
  EXPECT_EQ(s.GetRigaDocumentoSuccessivaA(a.doc(), c.nriga, 1), c.successiva);
  // 0 means that there are no rows, for the first number as for the last.
  EXPECT_EQ(s.GetPrimaRigaDocumento(a.doc(), 1), c.righe.isEmpty() ? 0 : c.righe.first());
  EXPECT_EQ(s.GetUltimaRigaDocumento(a.doc(), 1), c.righe.isEmpty() ? 0 : c.righe.last());
}

// Between two rows the new number is the midpoint: 15 and 25 around 20. Before the first row it is
// one less, 9, and after the last it is ten more, 40. Between 10 and 11 no whole number is free,
// so the row goes to the end: 11 + 10 = 21. Row 1 is not in the document: nothing fits before it,
// hence 40, while after it comes 5, halfway to 10 rounded down. An empty document starts at 10
// whatever number is asked.
INSTANTIATE_TEST_SUITE_P(
    Casi, NumeriRiga,
    ::testing::Values(CasoNumeri{"TraDueRighe", {10, 20, 30}, 20, 15, 25},
                      CasoNumeri{"PrimaDellaPrima", {10, 20, 30}, 10, 9, 15},
                      CasoNumeri{"DopoLUltima", {10, 20, 30}, 30, 25, 40},
                      CasoNumeri{"SenzaSpazio", {10, 11}, 11, 21, 21},
                      CasoNumeri{"SenzaSpazioDopo", {10, 11}, 10, 9, 21},
                      CasoNumeri{"PrimaDellaRigaUno", {10, 20, 30}, 1, 40, 5},
                      CasoNumeri{"SenzaRighe", {}, 20, 10, 10},
                      CasoNumeri{"SenzaRigheZero", {}, 0, 10, 10}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(DocumentoInMemoria, LeUltimeSenzaCancellateLeggonoLaSecondaTabella) {
  a.Nuovo({{"TIPODOC", "OFF"}});
  MemTable& r2 = *a.doc().TMemDett2();
  ASSERT_TRUE(r2.Open());
  // The last row is the deleted one, so asking with or without deleted rows gives different
  // answers, 30 and 20. The main table stays empty and answers 0, which shows that the two are not
  // mixed up.
  for (auto [n, c] : {std::pair{10, "N"}, std::pair{20, "N"}, std::pair{30, "S"}}) {
    ASSERT_TRUE(r2.Append());
    r2.SetValue("NRIGA", n);
    r2.SetValue("CANCELLATO", c);
    ASSERT_TRUE(r2.Post());
  }
  ServiziRighe s(a.dm());
  EXPECT_EQ(s.GetUltimaRigaDocumento(a.doc(), 2), 30);
  EXPECT_EQ(s.GetUltimaRigaDocumento(a.doc(), 3), 20);
  EXPECT_EQ(s.GetUltimaRigaDocumento(a.doc(), 1), 0);
}

TEST_F(DocumentoInMemoria, IlPostDiMenoUnoUsaINumeriRegistrati) {
  // Registered before any row is posted, because the post looks up the service to number the row.
  a.dm().registra<IRigheDocumento>(std::make_unique<ServiziRighe>(a.dm()));
  a.Nuovo({{"TIPODOC", "OFF"}});
  ASSERT_TRUE(a.Riga({{"NRIGA", 10}}));
  ASSERT_TRUE(a.Riga({{"NRIGA", 11}}));
  // -1 asks for a number to be assigned. With 10 and 11 present the row gets 9, the number that
  // comes before the first row.
  ASSERT_TRUE(a.Riga({{"NRIGA", -1}}));
  EXPECT_EQ(a.NumeriRiga(), QList<int>({9, 10, 11}));
}

// Rows numbered 10, 20 ... with the given selection and deletion marks, set as the grid sets
// them (the post of a row clears its selection).
void Righe(Ambiente& a, const QStringList& selezionato, const QStringList& cancellato = {}) {
  // All rows are posted first and marked in a second pass. `cancellato` may be shorter than
  // `selezionato`: rows it does not cover count as "N".
  a.Nuovo({{"TIPODOC", "OFF"}});
  for (int i = 0; i < selezionato.size(); ++i) ASSERT_TRUE(a.Riga({{"NRIGA", 10 * (i + 1)}}));
  for (int i = 0; i < selezionato.size(); ++i)
    ASSERT_TRUE(a.righe().EseguiComandoLocale(
        "update DATASET set SELEZIONATO = :P0, CANCELLATO = :P1 where NRIGA = :P2",
        {selezionato.at(i), cancellato.value(i, "N"), 10 * (i + 1)}, false));
}

// Values follow the order of `NumeriRiga`, so position 0 is the first row of the document.
QStringList Colonna(Ambiente& a, const char* campo) {
  QStringList v;
  for (int n : a.NumeriRiga()) v << a.DiRiga(n, campo).toString();
  return v;
}

TEST_F(DocumentoInMemoria, CancellareUnaSelezioneMistaScambiaOgniRiga) {
  // Among selected rows "N" becomes "S", and both "S" and "A" go back to "N". The third row is
  // deleted but not selected, and keeps its mark.
  Righe(a, {"S", "S", "N", "S"}, {"S", "N", "S", "A"});
  ServiziRighe(a.dm()).CancellaRigheDocumento(a.doc());
  EXPECT_EQ(Colonna(a, "CANCELLATO"), QStringList({"N", "S", "S", "N"}));
}

// A list's memory table with codes 1 .. n and their selection.
class Elenco : public ::testing::Test {
 protected:
  // The order of the columns matters: the code is column 0 and the selection column 1, and the
  // readers below use these positions.
  void Crea(const QStringList& selezione) {
    t.AggiungiCampo("CODICE", TipoDato::Intero);
    t.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
    ASSERT_TRUE(t.Open());
    for (int i = 0; i < selezione.size(); ++i) {
      ASSERT_TRUE(t.Append());
      t.SetValue("CODICE", i + 1);
      t.SetValue("SELEZIONATO", selezione.at(i));
      ASSERT_TRUE(t.Post());
    }
  }
  // The filter is lifted while reading, so hidden rows are included, and is then put back as it
  // was for the test to check.
  QStringList Selezione() {
    QStringList v;
    const bool filtrata = t.Filtered();
    t.SetFiltered(false);
    for (int r = 0; r < t.RecordCount(); ++r) v << t.ValoreRiga(r, 1).toString();
    t.SetFiltered(filtrata);
    return v;
  }
  MemTable t;
};

TEST_F(Elenco, InvertireSelezionareEDeselezionare) {
  Crea({"S", "N", "N"});
  // Mode 3 inverts each row, 1 selects all, 2 clears all and 0 marks the current row. The steps
  // build on each other, each starting from the marks the one before left.
  ServiziRighe::SelezionaRighe(t, "", 3, nullptr, "", "");
  EXPECT_EQ(Selezione(), QStringList({"N", "S", "S"}));
  ServiziRighe::SelezionaRighe(t, "", 1, nullptr, "", "");
  EXPECT_EQ(Selezione(), QStringList({"S", "S", "S"}));
  ServiziRighe::SelezionaRighe(t, "", 2, nullptr, "", "");
  EXPECT_EQ(Selezione(), QStringList({"N", "N", "N"}));
  // Mode 0 depends on the current row, so it is set here; it must still be current afterwards.
  ASSERT_TRUE(t.Locate("CODICE", 2));
  ServiziRighe::SelezionaRighe(t, "", 0, nullptr, "", "");
  EXPECT_EQ(Selezione(), QStringList({"N", "S", "N"}));
  EXPECT_EQ(t.Value("CODICE").toInt(), 2);
}

TEST_F(Elenco, IlFiltroDellaTabellaTornaDopoLaSelezione) {
  Crea({"N", "N", "N", "N"});
  // Rows 1 and 2 are hidden, yet selecting all marks them too: without a grid the table's own
  // filter does not limit the command. The filter must be on again at the end, with two rows
  // showing.
  t.SetFilter("CODICE > 2");
  t.SetFiltered(true);
  ServiziRighe::SelezionaRighe(t, "", 1, nullptr, "", "");
  EXPECT_EQ(Selezione(), QStringList({"S", "S", "S", "S"}));
  EXPECT_TRUE(t.Filtered());
  EXPECT_EQ(t.RecordCount(), 2);
}

// A grid filtered to some of the codes.
class GrigliaFiltrata : public VistaRighe {
 public:
  // The table is held by reference and must outlive the grid. `codici` lists the codes the grid
  // shows, in display order.
  GrigliaFiltrata(MemTable& t, QList<int> codici) : t_(t), codici_(std::move(codici)) {}
  Tipo tipo() const override { return Tipo::Griglia; }
  bool filtrata() const override { return true; }
  int righeMostrate() const override { return static_cast<int>(codici_.size()); }
  // `riga` is a position in the grid, from 0 to `righeMostrate()` - 1, not in the table. It is
  // turned into a code and the table is searched for that code; a code the table lacks gives an
  // invalid value.
  QVariant valore(int riga, const QString& colonna) const override {
    const int codice = codici_.at(riga);
    if (colonna == "colCodice") return codice;
    for (int r = 0; r < t_.RecordCount(); ++r)
      if (t_.ValoreRiga(r, 0).toInt() == codice) return t_.ValoreRiga(r, 1);
    return {};
  }
  QString campo(const QString& colonna) const override {
    return colonna == "colCodice" ? "CODICE" : "SELEZIONATO";
  }

 private:
  MemTable& t_;
  QList<int> codici_;
};

TEST_F(Elenco, SelezionareTuttoSuUnaGrigliaFiltrataSelezionaLeSueRighe) {
  Crea(QStringList(10, "N"));
  GrigliaFiltrata g(t, {2, 5, 9});
  // With a filtered grid only the rows it shows are touched: 2, 5 and 9 out of ten.
  ServiziRighe::SelezionaRighe(t, "", 1, &g, "colSel", "colCodice");
  EXPECT_EQ(Selezione(), QStringList({"N", "S", "N", "N", "S", "N", "N", "N", "S", "N"}));
  GrigliaFiltrata g2(t, {1, 2});
  // Inverting through a grid that shows 1 and 2 selects the first and clears the second, while 5
  // and 9, out of its sight, stay selected.
  ServiziRighe::SelezionaRighe(t, "", 3, &g2, "colSel", "colCodice");
  EXPECT_EQ(Selezione(), QStringList({"S", "N", "N", "N", "S", "N", "N", "N", "S", "N"}));
}

TEST_F(DocumentoInMemoria, UnCampoSuRigheSelezionateLegaIlValore) {
  Righe(a, {"S", "N", "S"});
  ServiziRighe s(a.dm());
  // The quote, semicolon and dashes must arrive as plain text, which shows that the value is bound
  // and not made part of the command.
  EXPECT_TRUE(s.ImpostaCampoSuRigheDocumento(a.righe(), "DESCRIZIONE", "l'altro; --"));
  EXPECT_EQ(Colonna(a, "DESCRIZIONE"), QStringList({"l'altro; --", "", "l'altro; --"}));
  // A date typed as day/month/year is converted to the column's type before it is stored.
  EXPECT_TRUE(s.ImpostaCampoSuRigheDocumento(a.righe(), "DATACONSEGNA", "05/03/2024"));
  EXPECT_EQ(a.DiRiga(10, "DATACONSEGNA").toString(), "2024-03-05");
  // An unknown column, an injected one or a value the column cannot take change no row.
  for (const char* campo : {"NONESISTE", "DESCRIZIONE='x', NRIGA", "DESCRIZIONE --"})
    EXPECT_FALSE(s.ImpostaCampoSuRigheDocumento(a.righe(), campo, "x")) << campo;
  EXPECT_FALSE(s.ImpostaCampoSuRigheDocumento(a.righe(), "DATACONSEGNA", "domani"));
  EXPECT_EQ(Colonna(a, "DESCRIZIONE"), QStringList({"l'altro; --", "", "l'altro; --"}));
  EXPECT_EQ(a.NumeriRiga(), QList<int>({10, 20, 30}));
}

TEST_F(DocumentoInMemoria, UnCampoSenzaSelezioneCambiaSoloLaRigaCorrente) {
  Righe(a, {"N", "N", "N"});
  // With no selection the command falls back to the current row, so this position decides which
  // row changes, and it is kept.
  ASSERT_TRUE(a.righe().Locate("NRIGA", 20));
  EXPECT_TRUE(ServiziRighe(a.dm()).ImpostaCampoSuRigheDocumento(a.righe(), "STAMPALO", "N"));
  EXPECT_EQ(Colonna(a, "STAMPALO"), QStringList({"S", "N", "S"}));
  EXPECT_EQ(a.righe().Value("NRIGA").toInt(), 20);
}

TEST_F(DocumentoSuDatabase, IlCampoDefinitivoScriveLeRigheSalvateSelezionate) {
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, DATAEMISS) values (50, 'FAT', DATE '2024-05-02')");
  for (int n : {10, 20, 30})
    a.Esegui("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, PROVV) values (0, 50, ?, 1)", {n});
  ASSERT_TRUE(a.doc().CaricaDocumento(50));
  MemTable& r = a.righe();
  // Rows 10 and 30 are selected. The marks exist only in memory, while the command under test
  // writes to the database.
  ASSERT_TRUE(r.EseguiComandoLocale("update DATASET set SELEZIONATO = case when NRIGA = 20 then "
                                    "'N' else 'S' end",
                                    {}, false));
  ServiziRighe s(a.dm());
  QString errore;
  EXPECT_TRUE(s.ImpostaCampoSuRigheDocumentoDefinitivo(r, "PROVV", 3, 4.5, &errore))
      << errore.toStdString();
  // Two rows at 4.5 make 9, and row 20 keeps its 1. The total of 10 at the end shows that the two
  // refused calls wrote nothing.
  EXPECT_DOUBLE_EQ(a.Sql("select sum(PROVV) from DOCD where RIFTESTA = 50 and NRIGA <> 20").toDouble(), 9.0);
  EXPECT_DOUBLE_EQ(a.Sql("select PROVV from DOCD where RIFTESTA = 50 and NRIGA = 20").toDouble(), 1.0);
  EXPECT_FALSE(s.ImpostaCampoSuRigheDocumentoDefinitivo(r, "PROVV=0 --", 3, 9, &errore));
  EXPECT_FALSE(s.ImpostaCampoSuRigheDocumentoDefinitivo(r, "NONESISTE", 3, 9, &errore));
  EXPECT_EQ(a.Sql("select sum(PROVV) from DOCD where RIFTESTA = 50").toDouble(), 10.0);
}

// The choice dialog answering with a fixed index, and what it was asked.
class SceltaFissa : public IFinestreDM {
 public:
  // Gives the same result and answer to each dialog, however many are opened.
  explicit SceltaFissa(int esito, QVariant risposta) : esito_(esito), risposta_(std::move(risposta)) {}
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    richieste << r;
    risultato = risposta_;
    return esito_;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
  QList<RichiestaDialogs> richieste;

 private:
  int esito_;
  QVariant risposta_;
};

TEST_F(DocumentoInMemoria, SchedaScontoSceltaSoloFraAlmenoDue) {
  // The answer is a position counted from 0, so 1 picks "PROMO", the second of the two sheets. The
  // closing semicolon of the list adds no empty entry.
  auto f = std::make_unique<SceltaFissa>(1, QVariantList{1});
  SceltaFissa* finestre = f.get();
  a.dm().registra<IFinestreDM>(std::move(f));
  ServiziRighe s(a.dm());
  EXPECT_EQ(s.ScegliSchedaDaElenco(QString("DEFAULT;PROMO;")), "PROMO");
  ASSERT_EQ(finestre->richieste.size(), 1);
  EXPECT_EQ(finestre->richieste.at(0).tipo, 9);
  EXPECT_EQ(finestre->richieste.at(0).capt, "Scelta scheda sconto");
  EXPECT_EQ(finestre->richieste.at(0).lista_input.toStringList(), QStringList({"DEFAULT", "PROMO"}));
  // One sheet (the default one maybe), the library's failure or a binding's code: no dialog.
  for (const QVariant& r : {QVariant(QString("DEFAULT;")), QVariant(QString("\"errore\"")),
                            QVariant(-1000), QVariant(QString())})
    EXPECT_EQ(s.ScegliSchedaDaElenco(r), "");
  EXPECT_EQ(finestre->richieste.size(), 1);
  // Without the library the binding answers a negative code.
  EXPECT_EQ(s.ScegliSchedaSconto(), "");
}

TEST_F(DocumentoInMemoria, SubtotaleESconti) {
  // One fixed answer serves two questions: 25 is first the discount percentage and later the
  // position of the subtotal row.
  auto f = std::make_unique<SceltaFissa>(1, QVariantList{25});
  SceltaFissa* finestre = f.get();
  a.dm().registra<IFinestreDM>(std::move(f));
  a.Nuovo({{"TIPODOC", "OFF"}});
  for (int n : {10, 20}) ASSERT_TRUE(a.Riga({{"NRIGA", n}, {"QTA", 2}, {"PREZZO", 10.0}}));
  // Needed before each discount, because recalculating a row posts it and the post clears its
  // mark.
  const auto seleziona = [&] {
    ASSERT_TRUE(a.righe().EseguiComandoLocale(
        "update DATASET set SELEZIONATO = case when NRIGA = 10 then 'S' else 'N' end", {}, false));
  };
  seleziona();
  ServiziRighe s(a.dm());
  // The number names the discount field, here SCONTO2. Row 10 goes from 2 x 10 = 20 to 15, and row
  // 20, not selected, keeps no discount.
  s.ImpostaScontoSuRighe(a.doc(), 2);
  EXPECT_EQ(finestre->richieste.at(0).capt, "Assegnazione provvigione");
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "SCONTO2").toDouble(), 25);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "TOTPARZ").toDouble(), 15);
  EXPECT_DOUBLE_EQ(a.DiRiga(20, "SCONTO2").toDouble(), 0);
  seleziona();
  // 0 removes the discounts, and the total returns to 20.
  s.ImpostaScontoSuRighe(a.doc(), 0);
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "TOTPARZ").toDouble(), 20);
  s.InserisciSubTotaleDocumento(a.doc());
  EXPECT_EQ(finestre->richieste.last().capt, "Posizione");
  // The position proposed is ten after the last row, 30; the dialog answers 25, and the subtotal
  // is inserted there.
  EXPECT_EQ(finestre->richieste.last().valore_default.toList().value(0).toInt(), 30);
  EXPECT_EQ(a.DiRiga(25, "DESCRIZIONE").toString(), "SUBTOTALE");
  EXPECT_EQ(a.DiRiga(25, "TIPORIGA").toString(), "S");
}

}  // namespace
