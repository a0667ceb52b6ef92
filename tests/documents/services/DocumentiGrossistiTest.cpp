// Documents imported from wholesalers, on the real main database and a real IMPORTATI.FDB made
// by the structure upgrade: the importers' menu lists, the import window (a stand-in closing
// with 6 on fixed rows), each chosen document made and saved by its window, and the record of
// what was imported.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/services/DocumentiGrossisti.h"
#include "documents/services/ServiziRighe.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "schema/StrutturaDatabase.h"
#include "tests/documents/SupportoDocumenti.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;
using namespace orv::test;

struct Voce {
  const char* documento;  // CODUNIVOCO2
  const char* codice;
  const char* descrizione;
  // importo is the price of molt units: 25 with molt 10 is 2.5 each, while molt 0 leaves importo
  // as the unit price. A totriga of 0 means no row total, so the total is worked out from qta and
  // the net price.
  double qta, molt, importo, sc1, sc2, sc3, totriga;
};

// The import window of the e-invoice import, standing in: fixed documents and rows, closing with
// the result given; what it was asked is recorded.
class FinestraImportaFinta : public IFinestraImportaDoc {
 public:
  // voci is read here and not kept, whereas registro is held by reference and has to outlive the
  // window; the fixture passes its own member for that.
  FinestraImportaFinta(TDM_RK& dm, int risultato, const QList<Voce>& voci, QStringList& registro)
      : risultato_(risultato), registro_(registro) {
    // The columns come from the data module's own tables, so the field names set below exist in
    // both. The structure has to be in place before the tables are opened and filled.
    lista_.CopiaStruttura(*dm.TListaDocDM);
    dett_.CopiaStruttura(*dm.TDettDocDM);
    lista_.Open();
    dett_.Open();
    for (const char* d : {"D1", "D2"}) {
      lista_.Append();
      // The unique key is D1 but the visible number is B/D1. The difference lets the tests tell
      // which of the two ends up in DOCT and which in DOCIMPORTATI.
      lista_.SetValue("CODUNIVOCO", d);
      lista_.SetValue("NUMERAZIONE", QString("B/") + d);
      lista_.SetValue("DATAEMISS", QDate(2024, 5, 2));
      lista_.SetValue("CODIFICA", "G1");
      // The price list name has to equal the LISTINO of the CONNESSIONI row made in SetUp, since
      // it is under ACME that the code ACMEA41 is linked to item 41.
      lista_.SetValue("LISTINO", "ACME");
      lista_.SetValue("_SELEZIONATO", "S");
      lista_.Post();
    }
    int n = 0;
    for (const Voce& v : voci) {
      dett_.Append();
      dett_.SetValue("CODUNIVOCO2", v.documento);
      dett_.SetValue("CODICE", v.codice);
      dett_.SetValue("DESCRIZIONE", v.descrizione);
      dett_.SetValue("UM", "NR");
      dett_.SetValue("QTA", v.qta);
      dett_.SetValue("MOLT", v.molt);
      dett_.SetValue("IMPORTO", v.importo);
      dett_.SetValue("SC1", v.sc1);
      dett_.SetValue("SC2", v.sc2);
      dett_.SetValue("SC3", v.sc3);
      dett_.SetValue("TOTRIGA", v.totriga);
      // The counter runs on across the documents: D1 has rows 1 to 4 and D2 has row 5.
      dett_.SetValue("ID", ++n);
      dett_.Post();
    }
  }
  void InitGrossista(const QString& codifica) override { registro_ << "init " + codifica; }
  void MostraNonModale() override { registro_ << "non modale"; }
  // Returns at once, without an event loop. In these tests 6 is the result that lets the import go
  // on and 2 the one that leaves the lists empty.
  int EseguiModale() override {
    registro_ << "modale";
    return risultato_;
  }
  // Both accessors return references to members, so they are valid only while the window lives.
  MemTable& TListaDoc() override { return lista_; }
  MemTable& TDettDoc() override { return dett_; }

 private:
  int risultato_;
  QStringList& registro_;
  MemTable lista_, dett_;
};

// The choice dialog answering each date question with the date given for it.
class DateScelte : public IFinestreDM {
 public:
  explicit DateScelte(QStringList& domande, QMap<QString, QDate> risposte)
      : domande_(domande), risposte_(std::move(risposte)) {}
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  // The question is recorded before an answer is looked up, so unanswered ones are in the list
  // too. Without an answer it returns 2 and leaves risultato untouched; otherwise it sets the date
  // and returns 1.
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    domande_ << r.capt;
    if (!risposte_.contains(r.capt)) return 2;
    risultato = risposte_.value(r.capt);
    return 1;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}

 private:
  QStringList& domande_;
  QMap<QString, QDate> risposte_;
};

// D1 has one row for each way of pricing. The first is 2.5 x 0.9 x 0.95 = 2.1375, times 4 = 8.55;
// the second has no discounts; the third has a code linked to no item; the fourth has no code but
// a row total of 6, which differs from 1 x 5. The D2 row must not appear among the rows of D1.
const QList<Voce> kVoci = {
    {"D1", "ACMEA41", "Tubo", 4, 10, 25, 10, 5, 0, 0},
    {"D1", "ACMEA41", "Tubo", 3, 0, 1.234567, 0, 0, 0, 0},
    {"D1", "NOPE", "Raccordo", 2, 0, 10, 10, 10, 10, 0},
    {"D1", "", "Trasporto", 1, 0, 5, 0, 0, 0, 6},
    {"D2", "ACMEA41", "Altro", 1, 0, 1, 0, 0, 0, 0},
};

// Gives each test the services that create and save documents, plus a second connection for the
// imported-documents database. Tests call Importazione to install the import window, select with
// SelezionaDocumentiDaImportare, then create with CreaDocumentoImportato, which works on the
// document current after the selection.
class Grossisti : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    RegistraServiziAnagrafiche(a.dm());
    auto s = std::make_unique<ServiziCicloDocumento>(a.dm());
    // The plain pointer is taken before the move hands ownership to the data module; Righe uses it
    // later to reach the created window.
    ciclo = s.get();
    a.dm().registra<IServiziDocumenti>(std::move(s));
    a.dm().registra<IRigheDocumento>(std::make_unique<ServiziRighe>(a.dm()));
    a.dm().setFabbricaDocumenti([this] { return std::make_unique<TDMDocumento_RK>(a.dm()); });
    // The imported-documents database as the start makes it.
    QSqlDatabase& importati = a.dm().ConnessioneDocGrossisti;
    // importati is a reference, so this sets the data module's own connection. Qt keeps connection
    // names for the whole process and a repeated name replaces the earlier connection, hence the
    // fresh UUID for each test.
    importati = apriDatabase(creaDatabaseVuoto(a.cartella(), "IMPORTATI.FDB"),
                             "importati_" + QUuid::createUuid().toString(QUuid::Id128));
    // A fatal failure here makes the framework skip the test body, but TearDown still runs.
    ASSERT_TRUE(importati.isOpen());
    StrutturaDatabase struttura(a.cartella());
    struttura.tracciati().TitoloApplicazione = TitoloProgrammaPrincipale;
    ASSERT_TRUE(struttura.ControlloTracciatiIMPODOC(importati));
    // This is the customer the tests pass as "77"; it is expected back in FILIDESTDOC.
    a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (77, 'ROSSI')");
    a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, CATIVA, PRZQTA) values "
             "(41, 'A41', 'Tubo', '022', 1)");
    // Links the wholesaler's code ACMEA41 to item 41. The code NOPE gets no such row, which is
    // what makes it the item not found.
    a.Esegui("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS) values "
             "(1, 41, 'ACME', 'ACM', 'ACMEA41')");
    // Drops whatever the set-up raised, because some tests read the messages by position.
    a.interazione().messaggi.clear();
  }
  void TearDown() override {
    // The name is read first, since the empty handle assigned below no longer has it. That
    // assignment releases the data module's copy: Qt wants no handle left on a connection when
    // removeDatabase is called. Closing again is harmless for tests that already closed it.
    const QString nome = a.dm().ConnessioneDocGrossisti.connectionName();
    a.dm().ConnessioneDocGrossisti.close();
    a.dm().ConnessioneDocGrossisti = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome);
  }
  // The service with the stand-in window registered.
  DocumentiGrossisti Importazione(int risultato = 6, const QList<Voce>& voci = kVoci) {
    // The factory runs later, when the service asks for a window, so the result and the rows are
    // captured by copy. The log is reached through the fixture, so calls on each window made end
    // up in the same list.
    a.dm().setFabbricaImportaDoc([this, risultato, voci](TDM_RK& dm) {
      return std::make_unique<FinestraImportaFinta>(dm, risultato, voci, registro);
    });
    return DocumentiGrossisti(a.dm());
  }
  // First column of the first row. No row, or a failed query, gives an invalid QVariant that reads
  // as 0 or as an empty string; the failed query is also reported as a test failure.
  QVariant Importati(const QString& sql) {
    QSqlQuery q(a.dm().ConnessioneDocGrossisti);
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  // The rows of the created document's window, by position.
  QList<QVariantMap> Righe(const QString& finestra) {
    // Reads the memory table of the window, not DOCD, so the values are those before the rounding
    // done on saving. The flag has to confirm that the name matched a window. The loop moves the
    // table's own cursor, and an empty table gives an empty list.
    bool trovata = false;
    MemTable& r = *ciclo->AllocaFinestraDocumento(finestra, 0, trovata).DBDoc().TMemDett();
    EXPECT_TRUE(trovata);
    QList<QVariantMap> righe;
    for (bool c = r.First(); c && !r.Eof(); c = r.Next()) {
      QVariantMap m;
      for (const char* f : {"DESCRIZIONE", "ARTICOLO", "PREZZO", "SCONTO1", "SCONTO2", "SCONTO3",
                            "PREZZONETTO", "TOTPARZ", "PRZFISSO", "UM", "COSTONETTOUNIT",
                            "TOTCOSTO"})
        m.insert(f, r.Value(f));
      righe << m;
    }
    return righe;
  }
  ServiziCicloDocumento* ciclo = nullptr;
  QStringList registro;
};

// Follows one import from end to end: selection, creation, the rows in the window, the saved DOCT
// and DOCD, the record in DOCIMPORTATI, then the warning and the progress bar.
TEST_F(Grossisti, UnDocumentoDelGrossistaDiventaUnDocumentoSalvato) {
  DocumentiGrossisti imp = Importazione();
  ASSERT_EQ(imp.SelezionaDocumentiDaImportare("G1"), "OK");
  EXPECT_EQ(registro, (QStringList{"init G1", "modale"}));
  EXPECT_EQ(a.dm().TListaDocDM->RecordCount(), 2);
  EXPECT_EQ(a.dm().TDettDocDM->RecordCount(), 4);  // the rows of the current document, D1
  EsitoImportazione e;
  EXPECT_EQ(imp.CreaDocumentoImportato("FAT", "", "77", 0, &e), "");
  ASSERT_GT(e.documento, 0) << e.errore.toStdString();
  // Just NOPE is counted. The Trasporto row has an empty code, so there was nothing to look for.
  EXPECT_EQ(e.non_trovate, 1);

  const QList<QVariantMap> r = Righe(e.finestra);
  ASSERT_EQ(r.size(), 4);
  // MOLT 10 and IMPORTO 25: a unit price of 2.5; 10% and 5%: a net of PREZZO x 0.855.
  EXPECT_EQ(r[0]["ARTICOLO"].toLongLong(), 41);
  EXPECT_DOUBLE_EQ(r[0]["PREZZO"].toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(r[0]["PREZZONETTO"].toDouble(), 2.5 * 0.855);
  EXPECT_DOUBLE_EQ(r[0]["TOTPARZ"].toDouble(), 8.55);
  EXPECT_EQ(r[0]["PRZFISSO"].toString(), "S");
  EXPECT_EQ(r[0]["UM"].toString(), "NR");
  // No row total: QTA 3 x 1.234567 to 5 decimals.
  EXPECT_DOUBLE_EQ(r[1]["PREZZONETTO"].toDouble(), 1.234567);
  EXPECT_DOUBLE_EQ(r[1]["TOTPARZ"].toDouble(), 3.7037);

  const qint64 id = e.documento;
  EXPECT_EQ(a.Sql("select count(*) from DOCD where RIFTESTA=?", {id}).toInt(), 4);
  // On this issued type the wholesaler's number goes into CODICE; the received type tested below
  // has it in NUMERAZIONE.
  EXPECT_EQ(a.Sql("select CODICE from DOCT where PROGRESSIVO=?", {id}).toString().trimmed(),
            "B/D1");
  EXPECT_EQ(a.Sql("select DATAEMISS from DOCT where PROGRESSIVO=?", {id}).toDate(),
            QDate(2024, 5, 2));
  EXPECT_EQ(a.Sql("select FILIDESTDOC from DOCT where PROGRESSIVO=?", {id}).toLongLong(), 77);
  EXPECT_EQ(Importati("select count(*) from DOCIMPORTATI").toInt(), 1);
  // One string checks three columns at once. The key is D1, the CODUNIVOCO, not the number B/D1,
  // and the destination is the PROGRESSIVO of the saved document.
  EXPECT_EQ(Importati("select GROSSISTA || '|' || CHIAVE || '|' || DESTINAZIONE from "
                      "DOCIMPORTATI").toString(),
            "G1|D1|" + QString::number(id));
  bool avvisato = false;
  for (const auto& m : a.interazione().messaggi)
    avvisato = avvisato || m.testo.startsWith("Il documento contiene voci articolo che non sono "
                                              "state correttamente agganciate.");
  EXPECT_TRUE(avvisato);
  // The flag is needed because the checks sit inside the loop: with no bar of that title they
  // would not run and the test would pass. For four rows the maximum is 3 and the position ends at
  // 4.
  bool barra = false;
  for (const auto& v : a.interazione().avanzamenti)
    if (v->richiesta.titolo == "Importazione voci...") {
      barra = true;
      EXPECT_EQ(v->massimo, 3);
      EXPECT_EQ(v->posizione, 4);
      EXPECT_TRUE(v->chiuso);
    }
  EXPECT_TRUE(barra);
}

// A customer out of credit is warned before the rows; the window's save then refuses, and the
// wholesaler's document is not recorded as imported.
TEST_F(Grossisti, FuoriFidoAvvisaENonRegistraNulla) {
  // The limit is 1000 and the unpaid amount below is 1200, so the customer is 200 over before the
  // new document adds anything. The type FAT, the one imported here, is listed in STRINGAFIDO.
  a.Esegui("update SOGGETTI set IMPORTOFIDO = 1000, STRINGAFIDO = '|FAT|' where PROGRESSIVO = 77");
  a.Esegui("insert into SCADENZE (PROGRESSIVO, RIFSOGG, IMPORTO, TOTPAGATO, TIPOSCAD, DATA) "
           "values (1, 77, 1200, 0, 'A', '2024-01-10')");
  DocumentiGrossisti imp = Importazione();
  ASSERT_EQ(imp.SelezionaDocumentiDaImportare("G1"), "OK");
  EsitoImportazione e;
  imp.CreaDocumentoImportato("FAT", "", "77", 0, &e);
  EXPECT_EQ(e.documento, 0);
  // The position matters: the early warning is message 0 and the refusal raised on saving is
  // message 1.
  EXPECT_EQ(a.interazione().testi().value(0),
            "Il cliente è già fuori fido.\rSarà possibile salvare solo innalzando il fido in "
            "anagrafica clienti.");
  EXPECT_FALSE(e.errore.isEmpty());
  EXPECT_TRUE(a.interazione().testi().value(1).startsWith("Il cliente è fuori fido di euro"));
  EXPECT_EQ(a.Sql("select count(*) from DOCT where FILIDESTDOC = 77").toInt(), 0);
  EXPECT_EQ(Importati("select count(*) from DOCIMPORTATI").toInt(), 0);
}

// A row whose code finds no item keeps the wholesaler's net: IMPORTO less SC1, SC2 and SC3 in
// cascade, SCONTO3 on the row, TOTRIGA as its total when there is one.
TEST_F(Grossisti, UnaVoceSenzaArticoloTieneIlNettoDelGrossista) {
  DocumentiGrossisti imp = Importazione();
  ASSERT_EQ(imp.SelezionaDocumentiDaImportare("G1"), "OK");
  EsitoImportazione e;
  imp.CreaDocumentoImportato("FAT", "", "77", 0, &e);
  ASSERT_GT(e.documento, 0) << e.errore.toStdString();
  const QList<QVariantMap> r = Righe(e.finestra);
  ASSERT_EQ(r.size(), 4);
  // The unknown code is put in brackets before the description so that it is not lost; a row with
  // an empty code keeps its description as it is.
  EXPECT_EQ(r[2]["DESCRIZIONE"].toString(), "(NOPE) Raccordo");
  EXPECT_EQ(r[2]["ARTICOLO"].toLongLong(), 0);
  EXPECT_DOUBLE_EQ(r[2]["PREZZO"].toDouble(), 10);
  EXPECT_DOUBLE_EQ(r[2]["SCONTO3"].toDouble(), 10);
  EXPECT_DOUBLE_EQ(r[2]["PREZZONETTO"].toDouble(), 7.29);
  EXPECT_DOUBLE_EQ(r[2]["TOTPARZ"].toDouble(), 14.58);
  EXPECT_EQ(r[3]["DESCRIZIONE"].toString(), "Trasporto");
  EXPECT_DOUBLE_EQ(r[3]["PREZZONETTO"].toDouble(), 5);
  // The row total given by the wholesaler wins over quantity times net, 6 against 1 x 5, while the
  // net price stays 5.
  EXPECT_DOUBLE_EQ(r[3]["TOTPARZ"].toDouble(), 6);
  // The saved rows are rounded to cents: the second is 3.70 here and 3.7037 in the window. The sum
  // is 32.83, and the narrow tolerance would reject 32.8337.
  EXPECT_NEAR(a.Sql("select sum(TOTPARZ) from DOCD where RIFTESTA=?", {e.documento}).toDouble(),
              8.55 + 3.70 + 14.58 + 6, 1e-9);
}

// Same rows as a received document: the net price is also the unit cost and the row total also the
// total cost, so the last row costs 6 and not 5.
TEST_F(Grossisti, DiUnAcquistoLeVociSonoAncheCosti) {
  DocumentiGrossisti imp = Importazione();
  ASSERT_EQ(imp.SelezionaDocumentiDaImportare("G1"), "OK");
  EsitoImportazione e;
  imp.CreaDocumentoImportato("RFA", "", "77", 0, &e);
  ASSERT_GT(e.documento, 0) << e.errore.toStdString();
  const QList<QVariantMap> r = Righe(e.finestra);
  ASSERT_EQ(r.size(), 4);
  EXPECT_DOUBLE_EQ(r[1]["COSTONETTOUNIT"].toDouble(), 1.234567);
  EXPECT_DOUBLE_EQ(r[1]["TOTCOSTO"].toDouble(), 3.7037);
  EXPECT_DOUBLE_EQ(r[3]["TOTCOSTO"].toDouble(), 6);
  // A document received keeps the wholesaler's number.
  EXPECT_EQ(a.Sql("select NUMERAZIONE from DOCT where PROGRESSIVO=?", {e.documento})
                .toString()
                .trimmed(),
            "B/D1");
}

// The main data module's methods, as the document list calls them.
TEST_F(Grossisti, DalModuloDatiPrincipale) {
  // These two calls have to come before the service is registered below. Without it the selection
  // returns an empty string and the recording returns "ERR:".
  EXPECT_EQ(a.dm().SelezionaDocumentiDaImportare("G1"), "");  // nothing registered
  EXPECT_EQ(a.dm().SetDocumentoImportato("G1", QDate(2024, 5, 2), "D1", 5), "ERR:");
  // The returned service is dropped; the call is made to install the window factory, which the
  // service registered next will use.
  Importazione();
  a.dm().registra<IDocumentiImportati>(std::make_unique<DocumentiGrossisti>(a.dm()));
  ASSERT_EQ(a.dm().SelezionaDocumentiDaImportare("G1"), "OK");
  const int prima = a.Sql("select count(*) from DOCT").toInt();
  EXPECT_EQ(a.dm().CreaDocumentoImportato("FAT", "", "77", 0), "");
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), prima + 1);
  EXPECT_EQ(Importati("select CHIAVE from DOCIMPORTATI").toString(), "D1");
  // The import has already recorded G1 and D1, so recording them again answers OK and adds no row.
  EXPECT_EQ(a.dm().SetDocumentoImportato("G1", QDate(2024, 5, 2), "D1", 5), "OK");
  EXPECT_EQ(Importati("select count(*) from DOCIMPORTATI").toInt(), 1);
}

// A record is identified by wholesaler and key, not by date. The repeat with another date and
// destination 9 still returns OK but leaves the first destination, 5; the same key under G2 is a
// new row. With the connection closed the answer is "ERR:".
TEST_F(Grossisti, RegistratoDueVolteUnaSolaRiga) {
  EXPECT_EQ(SetDocumentoImportato(a.dm(), "G1", QDate(2024, 5, 2), "D1", 5), "OK");
  EXPECT_EQ(SetDocumentoImportato(a.dm(), "G1", QDate(2024, 6, 2), "D1", 9), "OK");
  EXPECT_EQ(Importati("select count(*) from DOCIMPORTATI").toInt(), 1);
  EXPECT_EQ(Importati("select DESTINAZIONE from DOCIMPORTATI").toLongLong(), 5);
  EXPECT_EQ(SetDocumentoImportato(a.dm(), "G2", QDate(2024, 5, 2), "D1", 6), "OK");
  EXPECT_EQ(Importati("select count(*) from DOCIMPORTATI").toInt(), 2);
  a.dm().ConnessioneDocGrossisti.close();
  EXPECT_EQ(SetDocumentoImportato(a.dm(), "G3", QDate(2024, 5, 2), "D1", 6), "ERR:");
}

// The import does not move on to D2: a second call imports D1 again. It makes another document in
// another window, while the record keeps pointing to the first one.
TEST_F(Grossisti, LoStessoDocumentoImportatoDueVolteUnaSolaRiga) {
  DocumentiGrossisti imp = Importazione();
  ASSERT_EQ(imp.SelezionaDocumentiDaImportare("G1"), "OK");
  EsitoImportazione e1, e2;
  imp.CreaDocumentoImportato("FAT", "", "77", 0, &e1);
  imp.CreaDocumentoImportato("FAT", "", "77", 0, &e2);
  ASSERT_GT(e2.documento, 0) << e2.errore.toStdString();
  EXPECT_NE(e1.finestra, e2.finestra);
  EXPECT_EQ(Importati("select count(*) from DOCIMPORTATI").toInt(), 1);
  EXPECT_EQ(Importati("select DESTINAZIONE from DOCIMPORTATI").toLongLong(), e1.documento);
}

TEST_F(Grossisti, ListeDegliImportatori) {
  // The old entry has to disappear: the lists are replaced, not extended.
  a.dm().ListaGrossisti = {"vecchio"};
  QSqlQuery q(a.dm().ConnessioneDocGrossisti);
  for (const char* r : {"('Secondo', 'G2', 'B', 3, 'Voce 2')", "('Primo', 'G1', 'A', 1, 'Voce 1')",
                        "('Terzo', 'G1', 'C', NULL, 'Voce 1')"})
    ASSERT_TRUE(q.exec(QString("insert into AUTORIZZAZIONI (GROSSISTA, CODIFICA, KEYGEST, ICONA, "
                               "VOCEMENU) values ") + r))
        << q.lastError().text().toStdString();
  EXPECT_EQ(GetLicenzeImportaDoc(a.dm()), "OK");
  // The rows went in as Secondo, Primo, Terzo and come back as Primo, Secondo, Terzo. The three
  // lists are parallel, so one index is one row in each of them, and repeated values such as Voce
  // 1 and G1 are kept.
  EXPECT_EQ(a.dm().ListaGrossisti, (QStringList{"Voce 1", "Voce 2", "Voce 1"}));
  EXPECT_EQ(a.dm().ListaIconeGrossisti, (QStringList{"1", "3", "0"}));  // the domain's default
  EXPECT_EQ(a.dm().CodificaGrossistiImpoDoc, (QStringList{"G1", "G2", "G1"}));
  // Without the database the lists stay as they are.
  a.dm().ConnessioneDocGrossisti.close();
  EXPECT_EQ(GetLicenzeImportaDoc(a.dm()), "");
  EXPECT_EQ(a.dm().CodificaGrossistiImpoDoc, (QStringList{"G1", "G2", "G1"}));
}

TEST_F(Grossisti, FinestraAnnullataOFlussoFatture) {
  {
    DocumentiGrossisti imp = Importazione(2);
    EXPECT_EQ(imp.SelezionaDocumentiDaImportare("G1"), "");
    EXPECT_EQ(a.dm().TListaDocDM->RecordCount(), 0);
  }
  // The cancelled window above wrote to the same log, so it is emptied before the next check.
  registro.clear();
  DocumentiGrossisti imp = Importazione();
  // For "100" the window is shown without waiting. EseguiModale is not called, so the 6 it would
  // return plays no part and the lists stay empty.
  EXPECT_EQ(imp.SelezionaDocumentiDaImportare("100"), "");
  EXPECT_EQ(registro, (QStringList{"init 100", "non modale"}));
  EXPECT_EQ(a.dm().TListaDocDM->RecordCount(), 0);
}

TEST_F(Grossisti, SenzaDocumentoCorrenteNienteScritto) {
  DocumentiGrossisti imp = Importazione(2);
  imp.SelezionaDocumentiDaImportare("G1");
  const int prima = a.Sql("select count(*) from DOCT").toInt();
  EsitoImportazione e;
  // The empty return value is the same as after a successful import, so a caller has to look at
  // documento and errore to tell the two apart.
  EXPECT_EQ(imp.CreaDocumentoImportato("FAT", "", "77", 0, &e), "");
  EXPECT_EQ(e.documento, 0);
  EXPECT_FALSE(e.errore.isEmpty());
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), prima);
  EXPECT_EQ(Importati("select count(*) from DOCIMPORTATI").toInt(), 0);
}

// One document type with its questions in the order asked, then the dates expected in DATAEMISS
// and DATACREAZ. nome becomes part of the test name, so it has to be unique and made of letters,
// digits or underscores.
struct CasoDate {
  const char* nome;
  const char* tipo;
  QStringList domande;
  QDate emissione, seconda;
};

class DateAsked : public Grossisti, public ::testing::WithParamInterface<CasoDate> {};

TEST_P(DateAsked, LeDateChiestePerTipo) {
  const CasoDate& c = GetParam();
  QStringList domande;
  // Only the first question is confirmed: the second keeps the wholesaler's date.
  a.dm().registra<IFinestreDM>(std::make_unique<DateScelte>(
      domande, QMap<QString, QDate>{{c.domande.first(), QDate(2024, 7, 1)}}));
  DocumentiGrossisti imp = Importazione();
  ASSERT_EQ(imp.SelezionaDocumentiDaImportare("G1"), "OK");
  EsitoImportazione e;
  imp.CreaDocumentoImportato(c.tipo, "", "77", 0, &e);
  // Compares just the leading questions, so any asked after them do not fail the test.
  EXPECT_EQ(domande.mid(0, c.domande.size()), c.domande);
  ASSERT_GT(e.documento, 0) << e.errore.toStdString();
  EXPECT_EQ(a.Sql("select DATAEMISS from DOCT where PROGRESSIVO=?", {e.documento}).toDate(),
            c.emissione);
  EXPECT_EQ(a.Sql("select DATACREAZ from DOCT where PROGRESSIVO=?", {e.documento}).toDate(),
            c.seconda);
}

// The first question is answered with 1 July and the wholesaler's date is 2 May. RFA and VER ask
// twice, so DATAEMISS becomes 1 July and DATACREAZ stays 2 May. FAT has one question, and its
// answer goes into both columns.
INSTANTIATE_TEST_SUITE_P(
    Casi, DateAsked,
    ::testing::Values(
        CasoDate{"Ricevuto", "RFA", {"Imposta data emissione:", "Imposta data ricevimento:"},
                 QDate(2024, 7, 1), QDate(2024, 5, 2)},
        CasoDate{"Verbale", "VER", {"Imposta data registrazione:", "Imposta data intervento:"},
                 QDate(2024, 7, 1), QDate(2024, 5, 2)},
        CasoDate{"Altro", "FAT", {"Imposta data emissione:"}, QDate(2024, 7, 1),
                 QDate(2024, 7, 1)}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
