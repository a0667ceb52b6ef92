// Derived documents from the document list on a real main database: the grouping of sources
// into new documents, their reference, copied and summary rows, the transport, the links the
// window's save writes and the summary of what failed; the in-place type change, the visit
// report and the billing flag.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "finance/derivati/DocumentiDerivati.h"
#include "finance/derivati/RilascioElenco.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "core/util/CopiaDataSet.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Excel.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/finance/SupportoDerivati.h"

namespace {

using namespace orv;
using orv::test::CampiDoc;
using orv::test::SupportoDerivati;

// Prepares delivery notes, ticks them in the document list and derives new documents from them, on
// the same list and engine objects throughout a test. The usual order is ddt, seleziona, crea,
// then a look at the database.
class Derivati : public SupportoDerivati {
 protected:
  // A delivery note of holder 500 numbered as its id, with two rows (a subtotal between).
  void ddt(qint64 id, const QDate& data, const CampiDoc& altri = {}) {
    CampiDoc campi = {{"FILIDESTDOC", 500}, {"NUMERAZIONE", QString::number(id)}, {"CAUSALE", "VEN"},
                      {"PAG", "RD"}, {"RAGSOC1", "ROSSI SPA"}};
    // A field given by the test replaces the default of the same name instead of following it, so
    // no column appears twice. With TRASPORTO there is nothing to remove and the field is simply
    // added.
    for (const auto& a : altri) {
      campi.erase(std::remove_if(campi.begin(), campi.end(), [&](const auto& c) { return c.first == a.first; }),
                  campi.end());
      campi << a;
    }
    documento(id, "DDT", data, campi);
    // Row ids come from the document id, so they do not clash between notes: document 10 gets 101
    // to 103, document 11 gets 111 to 113.
    riga(id * 10 + 1, id, 10, "G", "Posa cavi", 2, 10, {{"LTIPODOC", "DDT"}});
    riga(id * 10 + 2, id, 20, "S", "Subtotale", 0, 20, {{"LTIPODOC", "DDT"}});
    riga(id * 10 + 3, id, 30, "G", "Collaudo", 1, 30, {{"LTIPODOC", "DDT"}});
  }
  // The list of every year with `ids` ticked, and the options of a run into `tipo`.
  void seleziona(const QList<qint64>& ids) {
    e.filtri.anno = "";
    QString errore;
    // The list is queried again each time, so documents added since the last call are there to be
    // ticked. An ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(e.Query(&errore)) << errore.toStdString();
    e.Seleziona(ids);
  }
  // Runs the whole derivation as the options window would: prepare for the target type, show,
  // adjust, create. The test's own choices come last so that they win over what Prepara and Mostra
  // have set.
  EsitoDerivati crea(const QString& tipo = "FAT",
                     const std::function<void(OpzioniDerivati&)>& scegli = {}) {
    OpzioniDerivati o(p.dm());
    o.movimento = -1;
    EXPECT_TRUE(d.Prepara(tipo, o));
    o.Mostra();
    // Merging of equal rows is off by default here, so two sources with the same "Posa cavi" row
    // keep both and the tests can compare complete row lists.
    o.AccorpaVoci = false;
    if (scegli) scegli(o);
    return d.Crea(tipo, o);
  }
  // Gives the row texts in printing order. A query that fails yields an empty list, which then
  // shows as a difference in the comparison.
  QStringList descrizioni(qint64 doc) {
    QStringList r;
    QSqlQuery q(p.db());
    q.prepare("select DESCRIZIONE from DOCD where RIFTESTA=? order by NRIGA");
    q.addBindValue(doc);
    q.exec();
    while (q.next()) r << q.value(0).toString();
    return r;
  }

  // The list must be declared before the engine, which is built on it: members are initialised in
  // the order of their declaration.
  ElencoDocumenti e{p.dm()};
  DocumentiDerivati d{e};
};

TEST_F(Derivati, UnDdtDaUnaFatturaConRiferimentoRigheELegame) {
  ddt(10, QDate(2026, 3, 10), {{"TRASPORTO", 10.0}, {"CODIVATRASP", "022"}});
  seleziona({10});
  const EsitoDerivati r = crea();
  ASSERT_EQ(r.documenti.size(), 1) << r.Riepilogo().toStdString();
  EXPECT_TRUE(r.problemi.isEmpty()) << r.Riepilogo().toStdString();
  const qint64 fat = r.documenti.first();
  EXPECT_EQ(p.valore("select TIPODOC from DOCT where PROGRESSIVO=?", {fat}).toString().trimmed(), "FAT");
  // The reference row is put in front of the copied ones, and the subtotal of the note is left
  // out.
  EXPECT_EQ(descrizioni(fat),
            (QStringList{"Rif.to DOC. DI TRASPORTO nr. 10  del 10/03/2026", "Posa cavi", "Collaudo"}));
  // The link stored for the source is type, underscore, id and a closing bar, for example
  // "FAT_20|" for an invoice with id 20.
  EXPECT_EQ(p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=10").toString(),
            QString("FAT_%1|").arg(fat));
  EXPECT_DOUBLE_EQ(p.valore("select TRASPORTO from DOCT where PROGRESSIVO=?", {fat}).toDouble(), 10.0);
}

// Two notes of the same holder with different destinations, under four settings. They end in one
// document by default and in two when either the options or the holder's own NOACCORPA flag
// forbids the merge.
TEST_F(Derivati, RaggruppamentoPerOpzioni) {
  struct Caso {
    const char* nome;
    std::function<void(OpzioniDerivati&)> scegli;
    bool noaccorpa;
    int documenti;
  };
  // An empty function means the default options, since crea calls it only when it is set. The last
  // case also uses the defaults, so the holder's flag alone must keep the two notes apart.
  const QList<Caso> casi = {
      {"destinazioni diverse accorpate", {}, false, 1},
      {"destinazioni diverse separate", [](OpzioniDerivati& o) { o.AccorpaDestinazioniDiverse = false; }, false, 2},
      {"un documento per sorgente senza accorpare per cliente",
       [](OpzioniDerivati& o) { o.AccorpaPerCliente = false; }, false, 2},
      {"intestatario NOACCORPA", {}, true, 2},
  };
  int base = 10;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    // Written in every round, with N as well as S, so a case does not inherit the holder's flag
    // from the one before.
    p.sql("update SOGGETTI set NOACCORPA=? where PROGRESSIVO=500", {c.noaccorpa ? "S" : "N"});
    ddt(base, QDate(2026, 3, 1), {{"FILIDESTMERCE", 600}, {"RAGSOC2", "CANTIERE UNO"}});
    ddt(base + 1, QDate(2026, 3, 2), {{"FILIDESTMERCE", 601}, {"RAGSOC2", "CANTIERE DUE"}});
    seleziona({base, base + 1});
    const EsitoDerivati r = crea("FAT", c.scegli);
    EXPECT_EQ(r.documenti.size(), c.documenti) << r.Riepilogo().toStdString();
    // The earlier notes stay in the database, so each round moves to fresh ids: 10 and 11, then 20
    // and 21, and so on.
    base += 10;
  }
}

// The transport costs of the merged sources are added, 10 + 5.5 = 15.5, and each source keeps its
// own reference row followed by its own rows.
TEST_F(Derivati, DueSorgentiInUnoSommanoTrasportoEAnnuncianoOgnuna) {
  ddt(10, QDate(2026, 3, 1), {{"TRASPORTO", 10.0}, {"CODIVATRASP", "022"}});
  ddt(11, QDate(2026, 3, 2), {{"TRASPORTO", 5.5}, {"CODIVATRASP", "022"}});
  seleziona({10, 11});
  const EsitoDerivati r = crea();
  ASSERT_EQ(r.documenti.size(), 1) << r.Riepilogo().toStdString();
  const qint64 fat = r.documenti.first();
  EXPECT_DOUBLE_EQ(p.valore("select TRASPORTO from DOCT where PROGRESSIVO=?", {fat}).toDouble(), 15.5);
  EXPECT_EQ(descrizioni(fat), (QStringList{"Rif.to DOC. DI TRASPORTO nr. 10  del 01/03/2026", "Posa cavi",
                                           "Collaudo", "Rif.to DOC. DI TRASPORTO nr. 11  del 02/03/2026",
                                           "Posa cavi", "Collaudo"}));
  // Each source gets its own link row, and both point to the same new invoice.
  for (int origine : {10, 11})
    EXPECT_EQ(p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=?", {origine}).toString(),
              QString("FAT_%1|").arg(fat));
}

TEST_F(Derivati, RiepilogoPerCodiceIva) {
  ddt(10, QDate(2026, 3, 1), {{"CODIVA1", "022"}, {"IMPO1", 100.0}, {"CODIVA2", "010"}, {"IMPO2", 50.0}});
  ddt(11, QDate(2026, 3, 2), {{"CODIVA1", "022"}, {"IMPO1", 80.0}});
  seleziona({10, 11});
  // With the summary alone the sources' rows are not copied: the first note gives its reference
  // plus one row for each of its two VAT codes, the second a single row, four in all.
  const EsitoDerivati r = crea("FAT", [](OpzioniDerivati& o) { o.ImpostaSoloRiepilogo(true); });
  ASSERT_EQ(r.documenti.size(), 1) << r.Riepilogo().toStdString();
  const qint64 fat = r.documenti.first();
  EXPECT_EQ(descrizioni(fat),
            (QStringList{"Rif.to DOC. DI TRASPORTO nr. 10  del 01/03/2026", "TOTALE VOCI IMPONIBILE: 022",
                         "TOTALE VOCI IMPONIBILE: 010", "Rif.to DOC. DI TRASPORTO nr. 11  del 02/03/2026"}));
  // A single VAT code turns the reference row itself into the summary.
  EXPECT_DOUBLE_EQ(p.valore("select PREZZO from DOCD where RIFTESTA=? and NRIGA=(select max(NRIGA) from DOCD "
                            "where RIFTESTA=?)",
                            {fat, fat})
                       .toDouble(),
                   80.0);
}

TEST_F(Derivati, LegameNonScrittoVaNelRiepilogoEIlDocumentoRestaSalvato) {
  ddt(10, QDate(2026, 3, 1));
  // The link field is filled beforehand with 99 characters, so that the link to the new invoice
  // cannot be added to it and the writing of the link fails after the document has been created.
  p.sql("insert into DEST_TESTA (ORIGINE_T, DESTINAZIONE_T) values (10, ?)", {QString(99, 'X')});
  seleziona({10});
  const EsitoDerivati r = crea();
  // A failed link is reported as a problem but does not undo the invoice: it is still among the
  // created documents and nothing counts as not saved. The message starts with the source's
  // reference and also names its id.
  ASSERT_EQ(r.documenti.size(), 1);
  ASSERT_EQ(r.problemi.size(), 1) << r.Riepilogo().toStdString();
  EXPECT_TRUE(r.problemi.first().startsWith("Rif.to DOC. DI TRASPORTO nr. 10")) << r.problemi.first().toStdString();
  EXPECT_TRUE(r.problemi.first().contains("documento di origine 10")) << r.problemi.first().toStdString();
  EXPECT_EQ(r.nonSalvati, 0);
}

TEST_F(Derivati, TrasformazioneInPostoRifiutaLaFatturaElettronica) {
  for (qint64 id : {10, 11, 12}) ddt(id, QDate(2026, 3, 1));
  // The one note with a FEL_SERIALE is the one to be refused, named with its id in brackets, while
  // the other three go through in the same call.
  ddt(13, QDate(2026, 3, 1), {{"FEL_SERIALE", 77}});
  seleziona({10, 11, 12, 13});
  QStringList rifiutati;
  QString errore;
  const QList<qint64> fatti = d.Trasforma(e.Selezionati(), "ODC", &rifiutati, &errore);
  EXPECT_EQ(fatti, (QList<qint64>{10, 11, 12})) << errore.toStdString();
  ASSERT_EQ(rifiutati.size(), 1);
  EXPECT_TRUE(rifiutati.first().contains("(13)"));
  for (qint64 id : {10, 11, 12}) {
    EXPECT_EQ(p.valore("select TIPODOC||'/'||TIPODOC_FLAG from DOCT where PROGRESSIVO=?", {id}).toString(), "ODC/VEN");
    // The rows carry the document type as well, DDT when ddt wrote them, so the change has to
    // reach every row and not just the head.
    EXPECT_EQ(p.valore("select count(*) from DOCD where RIFTESTA=? and LTIPODOC<>'ODC'", {id}).toInt(), 0);
    // The list is not queried again here: the change must already show in the records it holds in
    // memory.
    ASSERT_TRUE(e.PosizionaSu(id));
    EXPECT_EQ(e.TDoc.Value("TIPODOC").toString(), "ODC");
  }
  EXPECT_EQ(p.valore("select TIPODOC from DOCT where PROGRESSIVO=13").toString().trimmed(), "DDT");
}

// Goes through the three outcomes in order: no selection and so no question, a question answered
// no, a question answered yes.
TEST_F(Derivati, FlagDiFatturazioneSoloDopoLaDomanda) {
  ddt(10, QDate(2026, 3, 1));
  ddt(11, QDate(2026, 3, 1));
  seleziona({});
  // Nothing selected: no question, nothing changed.
  EXPECT_TRUE(d.FlagFatturazione("31", true).isEmpty());
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());
  e.Seleziona({10, 11});
  // 101 is the refusal and 100 the consent; each call asks once, so a new answer is set before
  // each call. After the refusal the result is empty.
  p.interazione.risposte = {101};
  EXPECT_TRUE(d.FlagFatturazione("31", true).isEmpty());
  p.interazione.risposte = {100};
  EXPECT_EQ(d.FlagFatturazione("31", true), (QList<qint64>{10, 11}));
  EXPECT_EQ(p.valore("select count(*) from DOCT where SEGUEF='31'").toInt(), 2);
  // The flag must also be in the list's own record, without a new query.
  ASSERT_TRUE(e.PosizionaSu(11));
  EXPECT_EQ(e.TDoc.Value("SEGUEF").toString(), "31");
}

TEST_F(Derivati, VerbaleDelSoloDocumentoAttivo) {
  ddt(10, QDate(2026, 3, 1));
  ddt(11, QDate(2026, 3, 1));
  // With no document ticked, the call has to work on the current record alone, so the list is
  // placed on 11 and 10 must keep its type.
  seleziona({});
  ASSERT_TRUE(e.PosizionaSu(11));
  p.interazione.risposte = {100};
  EXPECT_EQ(d.Verbale(), (QList<qint64>{11}));
  EXPECT_EQ(p.valore("select TIPODOC from DOCT where PROGRESSIVO=11").toString().trimmed(), "VER");
  EXPECT_EQ(p.valore("select TIPODOC from DOCT where PROGRESSIVO=10").toString().trimmed(), "DDT");
}

// The window's save: the minimum-lot warning is said once the document is committed, when a
// second desk already sees it (a box inside the transaction would keep it locked).
TEST_F(Derivati, AvvisoLottoMinimoDopoIlCommit) {
  // The minimum lot is 10 and the row below orders 5, which is what brings out the warning.
  p.sql("insert into ARTICOLI (PROGRESSIVO, CODART, LOTTOMIN) values (5, 'A5', 10)");
  std::unique_ptr<SchedaDocumento> s = CreaSchedaDocumento(p.dm(), "NuovoDocumento_90", 0);
  ASSERT_TRUE(CicloDocumento(p.dm()).NuovoDocumento(s->DBDoc(), "OAF", "", "VEN", "500", "", "", "", ""));
  MemTable& t = *s->DBDoc().TMemTesta();
  // Values can be set only while the record is being edited or inserted; a table in plain browsing
  // must enter editing first.
  if (t.State() == StatoDataSet::Consultazione) t.Edit();
  t.SetValue("CODICE", "F1");
  t.SetValue("DATAEMISS", QDate(2026, 3, 1));
  MemTable& r = *s->DBDoc().TMemDett();
  ASSERT_TRUE(r.Append());
  r.SetValue("ARTICOLO", 5);
  r.SetValue("DESCRIZIONE", "Tubo");
  r.SetValue("QTA", 5);
  r.SetValue("CODIVAART", "022");
  ASSERT_TRUE(r.Post()) << r.UltimoErrore().toStdString();
  // A clone under another name is a separate connection with its own transaction, so it does not
  // see the rows the window has not yet committed.
  QSqlDatabase altra = QSqlDatabase::cloneDatabase(p.db(), "AltraScrivania");
  ASSERT_TRUE(altra.open());
  // The starting value tells the failures apart: -1 means the warning never came, -2 that the
  // query gave no row, 0 that the warning came before the commit. Only 1 is right.
  int visti = -1;
  // Called at the moment a message is said, so the count is taken while the warning is up and not
  // after Salva has returned.
  p.interazione.eco = [&](const QString& t) {
    if (!t.contains("lotto minimo")) return;
    QSqlQuery q(altra);
    q.exec("select count(*) from DOCT where TIPODOC='OAF'");
    visti = q.next() ? q.value(0).toInt() : -2;
  };
  ASSERT_TRUE(s->Salva()) << p.interazione.testi().join("|").toStdString();
  EXPECT_EQ(visti, 1);
  EXPECT_EQ(p.interazione.testi().count("Possibile lotto minimo NON rispettato."), 1);
  // The function refers to local variables of this test, while the interaction belongs to the
  // fixture and outlives them.
  p.interazione.eco = {};
  altra.close();
}

// A delivery note dragged from a list onto an invoice's state icon: linked both ways, once.
TEST_F(Derivati, RilascioSullIconaDiStatoCollegaNeiDueSensi) {
  ddt(10, QDate(2026, 3, 1));
  documento(20, "FAT", QDate(2026, 3, 2), {{"FILIDESTDOC", 500}});
  seleziona({10});
  ASSERT_TRUE(e.PosizionaSu(10));
  // The dragged text is taken from the current record, so the list has to be placed on the note
  // first.
  const QString trascinato = e.TestoTrascinamento();
  // Finds the row index of a document in the list as it stands now; the drop wants an index, not
  // an id. A document not in the list gives -1, the value that means no row.
  const auto rigaDi = [&](qint64 id) {
    for (int r = 0; r < e.TDoc.RecordCount(); ++r)
      if (e.TDoc.ValoreRiga(r, e.TDoc.FindField("PROGRESSIVO")).toLongLong() == id) return r;
    return -1;
  };
  // Another column, an unknown kind, no row: nothing.
  EXPECT_FALSE(RilasciaSuElenco(e, trascinato, "RAGSOC1", rigaDi(20)).fatto);
  EXPECT_FALSE(RilasciaSuElenco(e, "<ARTICOLI><RIGHE><RIGA><PROGRESSIVO>10</PROGRESSIVO></RIGA></RIGHE></ARTICOLI>",
                                "ICONA", rigaDi(20))
                   .fatto);
  EXPECT_FALSE(RilasciaSuElenco(e, trascinato, "ICONA", -1).fatto);
  EXPECT_EQ(p.valore("select count(*) from DEST_TESTA").toInt(), 0);
  // The second identical drop must also succeed and leave both links as they were: "FAT_20|" and
  // not "FAT_20|FAT_20|".
  for (int volta = 0; volta < 2; ++volta) {
    SCOPED_TRACE(volta);
    QString errore;
    EXPECT_TRUE(RilasciaSuElenco(e, trascinato, "ICONA", rigaDi(20), &errore).fatto) << errore.toStdString();
    EXPECT_EQ(p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=10").toString(), "FAT_20|");
    EXPECT_EQ(p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=20").toString(), "DDT_10|");
  }
  ASSERT_TRUE(e.PosizionaSu(20));
  // The invoice's record in the list shows the new link at once, without another query.
  EXPECT_EQ(e.TDoc.Value("DOCDEST").toString(), "DDT_10|");
}

// A path that does not exist and a file that is not a workbook both end without a window and
// without a document in the archive.
TEST_F(Derivati, RilascioDiCartellaRicevutaMancanteONonLeggibile) {
  seleziona({});
  const QString mancante = QString(kPrefissoFileRicevuti) + p.cartella() + "/non_esiste.xlsx";
  EXPECT_FALSE(RilasciaSuElenco(e, mancante, "ICONA", 0).fatto);
  const QString rotto = p.file("rotto.xlsx", "non un foglio");
  const EsitoRilascio r = RilasciaSuElenco(e, QString(kPrefissoFileRicevuti) + rotto, "RAGSOC1", 0);
  EXPECT_FALSE(r.fatto);
  EXPECT_EQ(r.finestra, nullptr);
  EXPECT_EQ(p.valore("select count(*) from DOCT").toInt(), 0);
}

// A quote workbook received from outside, as the quote writer lays it out: the head block's
// names in the head table's order, its values below, then the rows block.
TEST_F(Derivati, RilascioDiCartellaRicevutaApreIlPreventivo) {
  tipo("OFF", "VEN", "PREVENTIVO");
  seleziona({});
  // Collects the field names in table order and in upper case, the form in which the workbook
  // below uses them as column headings.
  const auto campi = [](const MemTable& t) {
    QStringList c;
    for (const auto& f : t.Fields()) c << f.Nome.toUpper();
    return c;
  };
  QStringList nomiTesta, nomiRighe;
  {
    // A new quote that is never saved serves only to read the field names from the real tables, so
    // the workbook follows the structure the module has now. The block releases it before the
    // drop.
    TDMDocumento_RK modello(p.dm());
    ASSERT_TRUE(CicloDocumento(p.dm()).NuovoDocumento(modello, "OFF", "", "OFF", "500", "", "", "", ""));
    nomiTesta = campi(*modello.TMemTesta());
    nomiRighe = campi(*modello.TMemDett());
  }
  CartellaExcel x;
  x.nuova("Documento");
  FoglioExcel& f = x.foglio(1);
  // Writes one block and returns the row where the next begins, leaving a blank row between. From
  // row 1 with one record: title in 1, names in 2, values in 3, and the result is 5. The second
  // block then has its title in 5, names in 6 and its two records in 7 and 8.
  const auto blocco = [&f](int riga, const QString& titolo, const QStringList& nomi,
                           const QList<QHash<QString, QVariant>>& record) {
    f.impostaCella(riga, 1, titolo);
    for (int c = 0; c < nomi.size(); ++c) f.impostaCella(riga + 1, c + 1, nomi[c]);
    for (const auto& v : record) {
      ++riga;
      // The column is the position of the name in the headings, so every key must be one of them:
      // an unknown key would give column 0, and columns start from 1.
      for (auto k = v.begin(); k != v.end(); ++k) f.impostaCella(riga + 1, int(nomi.indexOf(k.key())) + 1, k.value());
    }
    return riga + 3;
  };
  const int r = blocco(1, "TESTATA_DOCUMENTO", nomiTesta,
                       {{{"PROGRESSIVO", 77}, {"TIPODOC", "OFF"}, {"CAUSALE", "VEN"}, {"NUMERO", 31}, {"NUMERAZIONE", "31"}, {"ANNO", 2026},
                         {"DATAEMISS", "04/03/2026"}, {"FILIDESTDOC", 500}, {"RAGSOC1", "ROSSI SPA"},
                         {"_DESCRTIPODOC", "PREVENTIVO"}}});
  // The value 77 in RIFTESTA ties both rows to the PROGRESSIVO of the head block.
  blocco(r, "DETTAGLIO_DOCUMENTO", nomiRighe,
         {{{"PROGRESSIVO", 771}, {"RIFTESTA", 77}, {"NRIGA", 10}, {"TIPORIGA", "G"}, {"DESCRIZIONE", "Quadro elettrico"}, {"QTA", 1}, {"PREZZO", 450},
           {"PREZZONETTO", 450}, {"CODIVAART", "022"}},
          {{"PROGRESSIVO", 772}, {"RIFTESTA", 77}, {"NRIGA", 20}, {"TIPORIGA", "G"}, {"DESCRIZIONE", "Posa in opera"}, {"QTA", 4}, {"PREZZO", 35},
           {"PREZZONETTO", 35}, {"CODIVAART", "022"}}});
  const QString file = p.cartella() + "/preventivo ricevuto.xlsx";
  QString errore;
  ASSERT_TRUE(x.salva(file, &errore)) << errore.toStdString();

  // The path after the prefix is trimmed; the target cell does not matter.
  const EsitoRilascio esito = RilasciaSuElenco(e, QString(kPrefissoFileRicevuti) + "  " + file + " ", "RAGSOC1", -1);
  ASSERT_TRUE(esito.fatto) << p.interazione.testi().join('\n').toStdString();
  ASSERT_NE(esito.finestra, nullptr);
  MemTable& testa = *esito.finestra->DBDoc().TMemTesta();
  MemTable& righe = *esito.finestra->DBDoc().TMemDett();
  EXPECT_EQ(testa.Value("TIPODOC").toString(), "OFF");
  EXPECT_EQ(testa.Value("FILIDESTDOC").toLongLong(), 500);
  ASSERT_EQ(righe.RecordCount(), 2);
  // Shown, not saved: the user saves the quote.
  EXPECT_EQ(p.valore("select count(*) from DOCT where TIPODOC='OFF'").toInt(), 0);
  ASSERT_TRUE(esito.finestra->Salva()) << p.interazione.testi().join('\n').toStdString();
  const qint64 id = esito.finestra->Progressivo();
  // The number and year of the workbook survive the save; the user's own numbering does not
  // replace them.
  EXPECT_EQ(p.valore("select NUMERAZIONE || '|' || ANNO from DOCT where PROGRESSIVO=?", {id}).toString(), "31|2026");
  EXPECT_EQ(descrizioni(id), (QStringList{"Quadro elettrico", "Posa in opera"}));

  // The same workbook again is a document already in the archive: refused, said, no window.
  p.interazione.messaggi.clear();
  const EsitoRilascio doppio = RilasciaSuElenco(e, QString(kPrefissoFileRicevuti) + file, "ICONA", 0);
  EXPECT_FALSE(doppio.fatto);
  EXPECT_EQ(doppio.finestra, nullptr);
  ASSERT_EQ(p.interazione.messaggi.size(), 1);
  EXPECT_TRUE(p.interazione.messaggi.first().testo.startsWith("Si sta cercando di importare un documento"));
  EXPECT_EQ(p.valore("select count(*) from DOCT where TIPODOC='OFF'").toInt(), 1);
}

// Dropping a document on the job picture writes the job of the current list into the document,
// while a job sheet needs the job card's record as well.
TEST_F(Derivati, RilascioSullaCommessa) {
  cantiere(7, 0, "C7");
  ddt(10, QDate(2026, 3, 1));
  seleziona({10});
  ASSERT_TRUE(e.PosizionaSu(10));
  // The list is told which job it belongs to through its parameters; that text is what ends in
  // COMMESSA.
  e.parametri.commessaCompleta = p.valore("select CODICECOMPLETO2 from CANTIERI where ID=7").toString();
  const QString trascinato = e.TestoTrascinamento();
  QString errore;
  EXPECT_TRUE(RilasciaSuCommessa(e, trascinato, nullptr, &errore).fatto) << errore.toStdString();
  EXPECT_EQ(p.valore("select COMMESSA from DOCT where PROGRESSIVO=10").toString(), e.parametri.commessaCompleta);
  // A job sheet without the job card's record does nothing.
  EXPECT_FALSE(RilasciaSuCommessa(e, "<MOLA><RIGHE><RIGA><IDCOMMESSA>4</IDCOMMESSA></RIGA></RIGHE></MOLA>", nullptr).fatto);
  // Missing fields still leave their place in the text, hence the empty brackets after "ricetta"
  // and "stampo". The free note is trimmed and goes last, and the lines are parted by a carriage
  // return alone.
  EXPECT_EQ(NotaSchedaMola("<MOLA><RIGHE><RIGA><IDCOMMESSA>4</IDCOMMESSA><CODICECOMMESSA>S1</CODICECOMMESSA>"
                           "<NOTE> fragile </NOTE></RIGA></RIGHE></MOLA>",
                           QDate(2026, 3, 5)),
            "Allegata documentazione in data 05/03/2026.\rRif.to scheda S1 -  (4)\rRif.to ricetta () - \r"
            "Rif.to stampo () - \rN.B.: Sono presenti NOTE***\rfragile");
}

// A job sheet dropped on the job picture of a job card's list: the note goes on the card's job
// record, the sheet's file into the job's attachments.
TEST_F(Derivati, SchedaStampoSullaCommessaAnnotaEAllega) {
  cantiere(7, 0, "C7");
  seleziona({});
  // The attachments live in a separate database, and its connection is opened here because the
  // checks below query it directly.
  ASSERT_TRUE(p.dm().ConnettiDocExt());
  const QString file = p.file("stampo 12.pdf", "%PDF-1.4 stampo");
  const QString scheda = "<MOLA><RIGHE><RIGA><IDCOMMESSA>4</IDCOMMESSA><CODICECOMMESSA>S1</CODICECOMMESSA>"
                         "<PERCORSO>" + file + "</PERCORSO></RIGA></RIGHE></MOLA>";
  // The drop takes no date, so the expected note is built with today's.
  const QString nota = NotaSchedaMola(scheda, QDate::currentDate());
  struct Caso {
    const char* nome;
    QString vecchia;
    QString attesa;
  };
  // A note made only of spaces counts as empty and is replaced; a real one is kept, followed by a
  // dashed line and the new text.
  const Caso casi[] = {
      {"nota vuota: senza separatore", "  ", nota},
      {"nota presente: dopo il separatore", "Consegna a marzo", "Consegna a marzo\r--------\r" + nota},
  };
  int allegati = 0;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    p.sql("update CANTIERI set NOTE=? where ID=7", {c.vecchia});
    QueryDataSet letta(p.db());
    letta.SetSQL("select * from CANTIERI where ID=7");
    ASSERT_TRUE(letta.Open());
    // The card's record is editable; a read-only one takes nothing.
    EXPECT_FALSE(RilasciaSuCommessa(e, scheda, &letta).fatto);
    // An editable copy of the job record: structure first, then opening, then the values. The
    // query it comes from is the read-only case just refused above.
    MemTable commessa;
    ASSERT_TRUE(commessa.CopiaStruttura(letta));
    ASSERT_TRUE(commessa.Open());
    ASSERT_TRUE(CopiaRecord(commessa, letta, false, true, 0));
    QString errore;
    ASSERT_TRUE(RilasciaSuCommessa(e, scheda, &commessa, &errore).fatto) << errore.toStdString();
    EXPECT_EQ(commessa.Value("NOTE").toString(), c.attesa);
    // Counts the drops that stored a file. It is both the expected number of attachment rows and
    // the expected version, so the first case gives 1.0 and the second 2.0.
    ++allegati;
    QSqlQuery q(p.dm().ConneDocExt);
    // This CANTIERI is the table of the attachments database, not the jobs of the main one;
    // PROPRIETARIO holds the id of the job, 7.
    ASSERT_TRUE(q.exec("select NOME_ORIGINALE, VER, PROPRIETARIO from CANTIERI order by ID"));
    QStringList visti;
    while (q.next()) visti << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    // The same file again is a new version of the job's attachment.
    EXPECT_EQ(visti.size(), allegati);
    EXPECT_EQ(visti.last(), QString("stampo 12.pdf|%1.0|7").arg(allegati));
  }
  // A sheet whose file is gone still leaves its note.
  MemTable commessa;
  {
    QueryDataSet letta(p.db());
    letta.SetSQL("select * from CANTIERI where ID=7");
    ASSERT_TRUE(letta.Open() && commessa.CopiaStruttura(letta) && commessa.Open() &&
                CopiaRecord(commessa, letta, false, true, 0));
  }
  // The file goes away but the sheet still names its path: the drop must succeed, add the note,
  // and leave the attachments at the number counted in the loop.
  QFile::remove(file);
  ASSERT_TRUE(RilasciaSuCommessa(e, scheda, &commessa).fatto);
  // Compared only at the end, because the record already holds an earlier note and the new one
  // follows the separator.
  EXPECT_TRUE(commessa.Value("NOTE").toString().endsWith("--------\r" + nota));
  EXPECT_EQ(p.valore("select count(*) from CANTIERI where ID=7").toInt(), 1);
  QSqlQuery q(p.dm().ConneDocExt);
  ASSERT_TRUE(q.exec("select count(*) from CANTIERI") && q.next());
  EXPECT_EQ(q.value(0).toInt(), allegati);
}

// Options can be set by the name of the window's control. A good value reaches the options object,
// as the checks after each call show; a refused one is reported by the result.
TEST_F(Derivati, OpzioniPerNomeDelControllo) {
  OpzioniDerivati o(p.dm());
  QString errore;
  EXPECT_TRUE(ImpostaOpzioneDerivati(o, "CBIncludi", false, &errore));
  EXPECT_FALSE(o.Includi);
  EXPECT_TRUE(ImpostaOpzioneDerivati(o, "cxTipoDoc", "DDT", &errore));
  EXPECT_EQ(o.TipoScelto(), "DDT");
  EXPECT_TRUE(ImpostaOpzioneDerivati(o, "GBArticoli_0", 3, &errore));
  // With choice 3 the item row with the figures 2 and 0 is left out while the one with 0 and 5 is
  // copied. A subtotal row stays out even though both its figures are 1.
  EXPECT_FALSE(RigaDerivataDaCopiare("A", 2, 0, o));
  EXPECT_TRUE(RigaDerivataDaCopiare("A", 0, 5, o));
  EXPECT_FALSE(RigaDerivataDaCopiare("S", 1, 1, o));
  // Three refusals: a choice outside the group's range, a document type that does not exist and a
  // control name that is not known.
  EXPECT_FALSE(ImpostaOpzioneDerivati(o, "GBArticoli_0", 6, &errore));
  EXPECT_FALSE(ImpostaOpzioneDerivati(o, "cxTipoDoc", "ZZZ", &errore));
  EXPECT_FALSE(ImpostaOpzioneDerivati(o, "CBNonEsiste", true, &errore));
}

}  // namespace
