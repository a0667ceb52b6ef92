// The document card's rules on a real database: what it shows per kind, the lock taken by the
// toggle, the save's checks and the work after it, cancel and close.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "documents/card/SchedaDocumento.h"
#include "tests/documents/card/SupportoScheda.h"

namespace {

using namespace orv;
using namespace orv::test;

// Takes the document card through its whole life on a test database: shown, unlocked, edited,
// saved, cancelled and closed. One card at a time lives in the fixture; Nuova builds an unsaved
// one, while Salvata stores an invoice through a first card and reopens it in a second, which
// starts read-only and must be unlocked with BloccaSblocca before it can be edited. Outcomes are
// read from the card's state, from the messages recorded by the interaction double, and by SQL
// from the document, lock and due-date tables. Answers to questions are queued before the call
// that asks them.
class Scheda : public DocumentoSuDatabase {
 protected:
  void SetUp() override { PreparaScheda(a); }
  // A new card of that type for customer 70, shown.
  SchedaDocumento& Nuova(const QString& tipo, const Campi& testa = {}) {
    // Replacing the card destroys the previous one, so a reference returned by an earlier Nuova or
    // Salvata must not be used after the next call.
    scheda = CreaSchedaDocumento(a.dm(), "NuovoDocumento_1", 0);
    EXPECT_TRUE(CicloDocumento(a.dm()).NuovoDocumento(scheda->DBDoc(), tipo, "", "", "70", "", "",
                                                      "", ""));
    MemTable& t = Testa();
    // Fields can be set only while the head is in edit, so a table at rest is switched first and
    // one already in edit is left alone.
    if (t.State() == StatoDataSet::Consultazione) t.Edit();
    for (const auto& [campo, valore] : testa) t.SetValue(campo, valore);
    // Shown after the caller's fields are in place, so what the card works out on display already
    // reflects them.
    scheda->Mostra();
    return *scheda;
  }
  void Riga(double prezzo = 100) { RigaProva(scheda->DBDoc(), prezzo); }
  MemTable& Testa() { return *scheda->DBDoc().TMemTesta(); }
  // A stored invoice, saved through a card, opened in a fresh one.
  SchedaDocumento& Salvata(const Campi& testa = {}) {
    // The caller's fields follow REGPN and are applied in order, so a test may override it.
    Nuova("FAT", Campi{{"REGPN", "N"}} + testa);
    Riga();
    const bool ok = scheda->Salva();
    EXPECT_TRUE(ok) << a.interazione().testi().join('|').toStdString();
    // The id is read before the first card is closed and replaced, as it is needed to open the
    // second.
    const qint64 id = scheda->Progressivo();
    scheda->Chiudi();
    scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_" + QString::number(id), id);
    // Cleared between the save and the new card, so what remains afterwards comes from the
    // reopened document.
    a.interazione().messaggi.clear();
    scheda->Mostra();
    return *scheda;
  }
  // The table name is joined into the text because SQL parameters can stand for values, not for
  // names.
  int Quanti(const QString& tabella) { return a.Sql("select count(*) from " + tabella).toInt(); }
  std::unique_ptr<SchedaDocumento> scheda;
};

// One row per document kind with everything the card must show for it: captions, width and field
// of the number box, and which optional parts are visible.
struct CasoAspetto {
  const char* tipo;
  const char* intestatario;
  const char* primaData;
  const char* secondaData;
  bool suffisso;
  int larghezza;
  const char* campoNumero;
  bool lottoMin;
  bool qtaEvasa;
};
class Aspetto : public Scheda, public ::testing::WithParamInterface<CasoAspetto> {};
TEST_P(Aspetto, UnNuovoDocumentoSiMostraSecondoIlTipo) {
  const CasoAspetto& k = GetParam();
  SchedaDocumento& s = Nuova(k.tipo);
  EXPECT_TRUE(s.Titolo().startsWith("Nuovo documento: ")) << s.Titolo().toStdString();
  EXPECT_EQ(s.TitoloIntestatario(), k.intestatario);
  EXPECT_EQ(s.TitoloDataEmissione(), k.primaData);
  EXPECT_EQ(s.TitoloSecondaData(), k.secondaData);
  EXPECT_EQ(s.SuffissoVisibile(), k.suffisso);
  EXPECT_EQ(s.LarghezzaNumero(), k.larghezza);
  EXPECT_EQ(s.CampoNumero(), k.campoNumero);
  EXPECT_EQ(s.LottoMinVisibile(), k.lottoMin);
  EXPECT_EQ(s.QtaEvasaVisibile(), k.qtaEvasa);
  // A document without an id is editable at once and holds no lock.
  EXPECT_TRUE(s.Modificabile());
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}
// RFA and OAF name a sender and use the wide CODICE box without a suffix; FAT and VER use the
// narrow NUMERO box with one. VER differs from FAT in both date captions, and OAF alone shows the
// minimum lot and the fulfilled quantity.
INSTANTIATE_TEST_SUITE_P(
    Casi, Aspetto,
    ::testing::Values(
        CasoAspetto{"RFA", "MITTENTE", "DATA EMISSIONE", "DATA RICEVIMENTO", false, 175, "CODICE",
                    false, false},
        CasoAspetto{"FAT", "INTESTATARIO", "DATA EMISSIONE", "DATA CREAZIONE", true, 110,
                    "NUMERO", false, false},
        CasoAspetto{"OAF", "MITTENTE", "DATA EMISSIONE", "DATA RICEVIMENTO", false, 175, "CODICE",
                    true, true},
        CasoAspetto{"VER", "INTESTATARIO", "DATA INTERVENTO", "DATA REGISTRAZIONE", true, 110,
                    "NUMERO", false, false}),
    [](const auto& i) { return std::string(i.param.tipo); });

TEST_F(Scheda, UnDocumentoSalvatoSiApreInSolaLetturaEIlBloccoPrendeLaRiga) {
  SchedaDocumento& s = Salvata();
  EXPECT_FALSE(s.Modificabile());
  // The Excel tag follows the lock: 1 while the card is read-only, 3 once it can be edited.
  EXPECT_EQ(s.TagExcel(), 1);
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
  ASSERT_TRUE(s.BloccaSblocca());
  EXPECT_TRUE(s.Modificabile());
  EXPECT_EQ(s.TagExcel(), 3);
  // The lock record is keyed by the document id written as text, hence the conversion.
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI where CODICE=?", {QString::number(s.Progressivo())})
                .toInt(),
            1);
  // The same call works as a toggle: the second one returns the card to read-only and deletes the
  // lock record.
  ASSERT_TRUE(s.BloccaSblocca());
  EXPECT_FALSE(s.Modificabile());
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}

TEST_F(Scheda, UnaSpuntaVaAncheSuUnaSchedaInSolaLetturaENonLaModifica) {
  SchedaDocumento& s = Salvata();
  ASSERT_FALSE(s.Modificabile());
  EXPECT_TRUE(s.CliccaSelezione(10));
  EXPECT_EQ(s.TestoSelezione(), "NR. RIGHE SELEZIONATE: 1 SU 1");
  // Ticking a row is a selection, not an edit: the head stays at rest, so a read-only card has
  // nothing to save afterwards.
  EXPECT_FALSE(s.TestaInModifica());
  // A second click on the same row removes the tick, and with no rows selected the text is empty
  // rather than a count of zero.
  EXPECT_TRUE(s.CliccaSelezione(10));
  EXPECT_EQ(s.TestoSelezione(), "");
  // There is no row 99, so the click reports failure.
  EXPECT_FALSE(s.CliccaSelezione(99));
}

TEST_F(Scheda, UnDocumentoBloccatoDaAltriRestaInSolaLetturaSeNonSiSblocca) {
  SchedaDocumento& s = Salvata();
  const QString codice = QString::number(s.Progressivo());
  // The other user's lock is inserted after the card is open, so it is found at the moment of
  // unlocking.
  a.Esegui("insert into DOCAPERTI (CODICE, UTENTE, QUANDO) values (?, 'BIANCHI', "
           "'2026-01-02 10:00:00')",
           {codice});
  // Answer 101 leaves the other user's lock alone; 100, further down, removes it and lets the card
  // become editable.
  a.interazione().risposte = {101};
  EXPECT_FALSE(s.BloccaSblocca());
  EXPECT_FALSE(s.Modificabile());
  EXPECT_TRUE(a.interazione().testi().value(0).startsWith("Documento bloccato da:\rBIANCHI dal: "));
  a.interazione().risposte = {100};
  EXPECT_TRUE(s.BloccaSblocca());
  EXPECT_TRUE(s.Modificabile());
  // The count is limited to BIANCHI because the card may now hold a lock of its own on the same
  // document.
  EXPECT_EQ(a.Sql("select count(*) from DOCAPERTI where CODICE=? and UTENTE='BIANCHI'", {codice})
                .toInt(),
            0);
}

TEST_F(Scheda, UnaFatturaElettronicaInviataNonDiventaModificabileNeTieneIlBlocco) {
  SchedaDocumento& s = Salvata({{"FEL_SERIALE", 5}});
  // The call succeeds and yet the card stays read-only: with FEL_SERIALE set the document cannot
  // be edited, and a lock left behind would hold it for nothing.
  ASSERT_TRUE(s.BloccaSblocca());
  EXPECT_FALSE(s.Modificabile());
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}

// Besides the message, each case gives the page the card must turn to and the control that must
// get the focus, empty when there is none to point at.
struct CasoControllo {
  const char* nome;
  const char* tipo;
  Campi testa;
  bool righe;
  const char* messaggio;
  int pagina;
  const char* fuoco;
};
class Controlli : public Scheda, public ::testing::WithParamInterface<CasoControllo> {};
TEST_P(Controlli, UnControlloFallitoNonScriveNullaELasciaLaTestataInModifica) {
  const CasoControllo& k = GetParam();
  // Makes the date mandatory for VER, which the DataObbligatoria case relies on; the other cases
  // use other kinds and are not touched by it.
  a.Esegui("update TIPODOCEM set DATAOBBLIGATORIA='S' where CODICE='VER'");
  SchedaDocumento& s = Nuova(k.tipo, k.testa);
  if (k.righe) Riga();
  // Cleared after the document is built, so the list must hold exactly the message of the failed
  // check.
  a.interazione().messaggi.clear();
  EXPECT_FALSE(s.BSalva2Click(CmdSalva));
  EXPECT_EQ(a.interazione().testi(), QStringList{k.messaggio});
  EXPECT_EQ(Quanti("DOCT"), 0);
  // After a refusal the user has to be able to correct and try again: the head is still in edit,
  // the save button is visible and the saving flag is down.
  EXPECT_TRUE(s.TestaInModifica());
  EXPECT_TRUE(s.SalvaVisibile());
  EXPECT_FALSE(s.StoSalvando());
  EXPECT_EQ(s.Pagina(), k.pagina);
  EXPECT_EQ(s.Fuoco(), k.fuoco);
}
// Every case but the first has a row, so the missing-rows check does not fire before the one under
// test. For a purchase, a missing number and a missing date give the same message, and either is
// enough. A blank VAT code on transport counts as not set, and there the card turns to the totals
// page.
INSTANTIATE_TEST_SUITE_P(
    Casi, Controlli,
    ::testing::Values(
        CasoControllo{"SenzaRighe", "FAT", {}, false,
                      "Nessuna riga di dettaglio presente nel documento.\rImpossibile salvare.",
                      PagTestata, ""},
        CasoControllo{"SenzaCausale", "FAT", {{"CAUSALE", ""}}, true,
                      "Causale non impostata.\rImpossibile salvare.", PagTestata, "_Causale"},
        CasoControllo{"AcquistoSenzaNumero", "RFA",
                      {{"CODICE", ""}, {"DATAEMISS", QDate(2026, 1, 5)}}, true,
                      "Data di emissione e/o numerazione documento non inserite.\rImpossibile "
                      "salvare.",
                      PagTestata, "EdNumero"},
        CasoControllo{"AcquistoSenzaData", "RFA", {{"CODICE", "F-12"}, {"DATAEMISS", QVariant()}},
                      true,
                      "Data di emissione e/o numerazione documento non inserite.\rImpossibile "
                      "salvare.",
                      PagTestata, "EdNumero"},
        CasoControllo{"DataObbligatoria", "VER", {{"DATAEMISS", QVariant()}}, true,
                      "Data di intervento non inserita.\rImpossibile salvare.", PagTestata,
                      "DATAEMISS"},
        CasoControllo{"TrasportoSenzaIva", "FAT", {{"TRASPORTO", 10}, {"CODIVATRASP", " "}},
                      true, "Impossibile salvare. Impostare aliquota IVA spese di trasporto",
                      PagTotali, "_IVATRASP"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Scheda, FuoriFidoIPannelliRossiEIlSecondoClicNonFaNulla) {
  // The limit is 1000 and 1200 is already owed. The new row of 100 plus 22 of VAT brings it to
  // 1322, which is 322 over, the figure in the message.
  a.Esegui("update SOGGETTI set IMPORTOFIDO=1000, STRINGAFIDO='|FAT|' where PROGRESSIVO=70");
  a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFSOGG, IMPORTO, TOTPAGATO, TIPOSCAD, DATA) "
           "values (1, 70, 1200, 0, 'A', '2024-01-10')");
  SchedaDocumento& s = Nuova("FAT", {{"REGPN", "N"}});
  Riga();
  a.interazione().messaggi.clear();
  EXPECT_FALSE(s.Salva());
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"Il cliente è fuori fido di euro: 322,00.\rSarà possibile salvare solo "
                        "innalzando il fido in anagrafica clienti."});
  EXPECT_TRUE(s.PannelliFuoriFido());
  // The second attempt is refused in silence: the message count stays at 1, and the red panels
  // already tell the reason.
  EXPECT_FALSE(s.Salva());
  EXPECT_EQ(a.interazione().testi().size(), 1);
  EXPECT_EQ(Quanti("DOCT"), 0);
  EXPECT_FALSE(s.StoSalvando());
}

TEST_F(Scheda, LeScadenzeDiUnaVenditaAspettanoIlNumeroQuelleDiUnAcquistoNo) {
  // The sale asks for due dates but has no number yet, so saving creates none. The purchase below
  // carries the supplier's number F-12 and gets them at once.
  SchedaDocumento& v = Nuova("FAT", {{"REGPN", "N"}, {"CREASCAD", "S"}, {"PAG", "002"},
                                     {"DATAEMISS", QDate(2026, 1, 5)}});
  Riga();
  ASSERT_TRUE(v.Salva()) << a.interazione().testi().join('|').toStdString();
  EXPECT_EQ(a.Sql("select count(*) from SCADENZE where RIFDOC=?", {v.Progressivo()}).toInt(), 0);
  // The sale is closed before Nuova replaces the card; from there on its reference is no longer
  // valid.
  v.Chiudi();
  SchedaDocumento& p = Nuova("RFA", {{"REGPN", "N"}, {"CREASCAD", "S"}, {"PAG", "002"},
                                     {"CODICE", "F-12"}, {"DATAEMISS", QDate(2026, 1, 5)}});
  Riga();
  ASSERT_TRUE(p.Salva()) << a.interazione().testi().join('|').toStdString();
  EXPECT_GT(a.Sql("select count(*) from SCADENZE where RIFDOC=?", {p.Progressivo()}).toInt(), 0);
}

TEST_F(Scheda, LeOriginiDelleRigheDiventanoCollegamentiUnaVolta) {
  SchedaDocumento& s = Nuova("FAT", {{"REGPN", "N"}});
  Riga();
  // The same origin is given twice, along with a text that is not an id. The save must still
  // succeed and write a single link for 123.
  s.ImportaDa << "123" << "123" << "x";
  ASSERT_TRUE(s.Salva()) << a.interazione().testi().join('|').toStdString();
  EXPECT_EQ(a.Sql("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=123").toString(),
            "FAT_" + QString::number(s.Progressivo()) + "|");
  // The list is emptied by the save, so saving again would not link the same origins twice.
  EXPECT_TRUE(s.ImportaDa.isEmpty());
  // After the reload the card is the stored document, still editable.
  EXPECT_EQ(Testa().Value("PROGRESSIVO").toLongLong(), s.Progressivo());
  EXPECT_TRUE(s.Modificabile());
  EXPECT_FALSE(s.StoSalvando());
}

// Every field of the head and of each row, in row order, as the card's tables hold them.
QStringList Contenuto(TDMDocumento_RK& doc) {
  QStringList v;
  // Fields are read by index with their names added, so a field that joins the table later is
  // compared without touching the tests.
  MemTable& t = *doc.TMemTesta();
  for (int i = 0; i < t.FieldCount(); ++i)
    v << "testa." + t.Field(i).Nome + "=" + t.Value(i).toString();
  MemTable& r = *doc.TMemDett();
  // The walk moves the table's own cursor and leaves it at the end; whoever needs a given row
  // afterwards must locate it again.
  for (bool c = r.First(); c; c = r.Next())
    for (int i = 0; i < r.FieldCount(); ++i)
      v << "riga " + r.Value("NRIGA").toString() + "." + r.Field(i).Nome + "=" +
               r.Value(i).toString();
  return v;
}

struct CasoDopoSalvataggio {
  const char* nome;
  bool memorizzato;  // saved again after a change, rather than saved the first time
};
class DopoSalvataggio : public Scheda,
                        public ::testing::WithParamInterface<CasoDopoSalvataggio> {};
// The store fills what the card never typed (years, commission, row defaults), moves the
// item's stock, drops the deleted rows: after the save the card holds, field by field, what the
// same document opened afresh holds.
TEST_P(DopoSalvataggio, LaSchedaTieneCioCheTieneIlDocumentoRiaperto) {
  // The item, the agent and the two sites give the lookup fields something to resolve, so the
  // comparison covers values the test never types into the document.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, DESCR3) values "
           "(5, 'A5', 'Vite', 'alt')");
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (72, 'Bianchi', 'A')");
  for (const char* c : {"1", "2"})
    a.Esegui(QStringLiteral("insert into CANTIERI (ID, CODICESTR) values (%1, 'Cantiere %1')")
                 .arg(c));
  // Looks the card up at each call, since the fixture may replace it. The ASSERT macros inside
  // leave just the lambda, not the test. An item of 0 makes a row of plain description.
  const auto riga = [&](qint64 articolo, double qta, const QString& descrizione) {
    MemTable& r = *scheda->DBDoc().TMemDett();
    ASSERT_TRUE(r.Append());
    if (articolo > 0) r.SetValue("ARTICOLO", articolo);
    r.SetValue("DESCRIZIONE", descrizione);
    r.SetValue("QTA", qta);
    r.SetValue("PREZZO", 12.5);
    r.SetValue("CODIVAART", "022");
    r.SetValue("MOVMAG", "scarico");
    r.SetValue("AGE", 72);
    r.SetValue("PROVV", 7.5);
    ASSERT_TRUE(r.Post()) << r.UltimoErrore().toStdString();
  };
  // A pointer rather than a reference, because the second case closes this card and goes on with
  // another.
  SchedaDocumento* s =
      &Nuova("FAT", {{"REGPN", "N"}, {"COMMESSA", "1"}, {"DATAEMISS", QDate(2026, 2, 3)}});
  riga(5, 3, "viti");
  riga(0, 1, "posa");
  if (GetParam().memorizzato) {
    ASSERT_TRUE(s->Salva()) << a.interazione().testi().join('|').toStdString();
    const qint64 id = s->Progressivo();
    s->Chiudi();
    scheda = CreaSchedaDocumento(a.dm(), "VisualizzaDocumento_" + QString::number(id), id);
    s = scheda.get();
    s->Mostra();
    ASSERT_TRUE(s->BloccaSblocca());
    MemTable& r = *s->DBDoc().TMemDett();
    ASSERT_TRUE(r.Locate("DESCRIZIONE", "posa"));
    ASSERT_TRUE(r.Edit());
    // The row is marked as deleted, not removed; dropping it is left to the save.
    r.SetValue("CANCELLATO", "S");
    ASSERT_TRUE(r.Post());
    ASSERT_TRUE(r.Locate("DESCRIZIONE", "viti"));
    ASSERT_TRUE(r.Edit());
    // The quantity goes from 3 to 4, so the stock must be corrected by the difference and not
    // unloaded twice.
    r.SetValue("QTA", 4);
    ASSERT_TRUE(r.Post());
    ASSERT_TRUE(Testa().Edit());
    Testa().SetValue("COMMESSA", "2");
    ASSERT_TRUE(Testa().Post());
  }
  a.interazione().messaggi.clear();
  ASSERT_TRUE(s->Salva()) << a.interazione().testi().join('|').toStdString();
  EXPECT_TRUE(a.interazione().testi().isEmpty())
      << a.interazione().testi().join('|').toStdString();
  // Taken straight after the save, before anything else can refresh the card.
  const QStringList dopo = Contenuto(s->DBDoc());
  EXPECT_FALSE(s->TestaInModifica());
  EXPECT_FALSE(s->RigheInModifica());
  // A second document object reads the stored data independently, which gives the reference to
  // compare with.
  TDMDocumento_RK riaperto(a.dm());
  ASSERT_TRUE(riaperto.CaricaDocumento(s->Progressivo()));
  const QStringList atteso = Contenuto(riaperto);
  // Sizes are asserted first, because the loop indexes both lists by the same position.
  ASSERT_EQ(dopo.size(), atteso.size()) << dopo.join('\n').toStdString();
  for (qsizetype i = 0; i < atteso.size(); ++i)
    EXPECT_EQ(dopo[i].toStdString(), atteso[i].toStdString());
  // What the save wrote and read back is in it, not only what was typed.
  const QString commessa = GetParam().memorizzato ? "2" : "1";
  EXPECT_TRUE(atteso.contains("testa._COMMESSA=Cantiere " + commessa))
      << atteso.filter("COMMESSA").join(' ').toStdString();
  EXPECT_TRUE(atteso.contains("testa.ANNO=2026"));
  // The item starts with no stock. A first save unloads 3 and gives -3; the changed document must
  // give -4, where a repeated unload would give -7 and not match. Just one row has an item, hence
  // one match.
  EXPECT_EQ(atteso.filter(QRegularExpression("^riga \\d+\\._GIACENZAARTICOLO=-[34]$")).size(), 1)
      << atteso.filter("_GIACENZA").join(' ').toStdString();
  // In the second case the row marked as deleted must be gone from the stored document; in the
  // first it is still there.
  EXPECT_EQ(atteso.filter(".DESCRIZIONE=posa").size(), GetParam().memorizzato ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(
    Casi, DopoSalvataggio,
    ::testing::Values(CasoDopoSalvataggio{"PrimoSalvataggio", false},
                      CasoDopoSalvataggio{"DocumentoMemorizzatoCambiato", true}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Scheda, UnaModificaDiRigaNonRegistrataImpedisceLaChiusura) {
  SchedaDocumento& s = Salvata();
  ASSERT_TRUE(s.BloccaSblocca());
  MemTable& r = *s.DBDoc().TMemDett();
  r.First();
  // The row is changed but never posted: an edit still open must be enough to keep the card from
  // closing.
  ASSERT_TRUE(r.Edit());
  r.SetValue("DESCRIZIONE", "cambiata");
  EXPECT_FALSE(s.PuoChiudere());
  EXPECT_EQ(a.interazione().testi(),
            QStringList{"E' necessario salvare/annullare le modifiche al documento."});
  // Cancelling drops the open row edit, after which closing is allowed and gives back the lock.
  EXPECT_TRUE(s.BSalva2Click(CmdAnnulla));
  EXPECT_TRUE(s.PuoChiudere());
  s.Chiudi();
  EXPECT_EQ(Quanti("DOCAPERTI"), 0);
}

TEST_F(Scheda, ScadenzeEAllegatiFPASoloSuUnDocumentoSalvatoNonInModifica) {
  SchedaDocumento& n = Nuova("FAT");
  // Due dates and FPA attachments need a stored document, so an unsaved card refuses both pages,
  // while the documents page opens.
  EXPECT_FALSE(n.CambiaPagina(PagScadenze));
  EXPECT_FALSE(n.CambiaPagina(PagFPA));
  EXPECT_TRUE(n.CambiaPagina(PagDocumenti));
  EXPECT_EQ(n.Pagina(), PagDocumenti);
  // From here the unsaved card no longer exists and n must not be used.
  SchedaDocumento& s = Salvata();
  EXPECT_TRUE(s.CambiaPagina(PagScadenze));
  EXPECT_TRUE(s.PaginaScadenzeCreata());
  EXPECT_TRUE(s.CambiaPagina(PagFPA));
  EXPECT_EQ(s.DBDoc().TMemFPA()->Tag, 10);
}

TEST_F(Scheda, AnnullareUnNuovoDocumentoChiudeLaScheda) {
  SchedaDocumento& s = Nuova("FAT");
  Riga();
  EXPECT_TRUE(s.BSalva2Click(CmdAnnulla));
  // With no stored version to go back to, cancelling a new document closes the card and writes
  // nothing.
  EXPECT_TRUE(s.Chiusa());
  EXPECT_EQ(Quanti("DOCT"), 0);
}

TEST_F(Scheda, AnnullareUnDocumentoSalvatoLoRicarica) {
  SchedaDocumento& s = Salvata({{"NOTE", "prima"}});
  ASSERT_TRUE(s.BloccaSblocca());
  ASSERT_TRUE(Testa().Edit());
  // The note is left unposted, so cancelling has to discard the open edit and bring back the
  // stored text, with the card still open.
  Testa().SetValue("NOTE", "dopo");
  EXPECT_TRUE(s.BSalva2Click(CmdAnnulla));
  EXPECT_FALSE(s.Chiusa());
  EXPECT_EQ(Testa().Value("NOTE").toString(), "prima");
  EXPECT_FALSE(s.TestaInModifica());
}

}  // namespace
