// Work reports from outside turned into documents, on a real database: the head, the rows in
// their order, labour hours with and without the operator's items, price-list articles and
// wholesalers' picks; and the tool's `da-rapportino`.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "core/datamodule/ServiziDM.h"
#include "documents/RegistraDocumenti.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/services/DocumentiDaRapportini.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

using C = ColonneRapportino;

// Builds a table with the report's own columns and posts one record for each list of fields. If
// the table cannot be made, the reason is reported and an empty table is returned, so callers can
// still dereference the result and the test fails by its expectations instead of crashing.
std::unique_ptr<MemTable> Tabella(const QList<ColonnaRapportino>& colonne,
                                  const QList<Campi>& righe) {
  QString motivo;
  std::unique_ptr<MemTable> t = TabellaRapportino(colonne, &motivo);
  EXPECT_TRUE(t) << motivo.toStdString();
  if (!t) return std::make_unique<MemTable>();
  for (const Campi& r : righe) {
    t->Append();
    // Fields are set in the order given, so when a name appears twice the later value stays. Testa
    // relies on this to override its defaults.
    for (const auto& [campo, valore] : r) t->SetValue(campo, valore);
    EXPECT_TRUE(t->Post());
  }
  return t;
}

// The fixture prepares customer, labour items and materials, then lets a test fill the request r
// step by step. Testa sets the head, the test adds tables or options, and Crea turns the request
// into an unsaved document whose rows the two static helpers read.
class Rapportini : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    // Both groups of services are registered before any document is created, since a document
    // needs customers and items as well as its own life cycle.
    RegistraServiziAnagrafiche(a.dm());
    RegistraServiziDocumenti(a.dm());
    a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi impianti')");
    // The operator ROSSI has only his ordinary item; VERDI has both of his.
    Articolo(501, "TEC", "STD", "ROSSI", "Ore Rossi", "OPERAI/TECNICI");
    // A labour item is found by its three codes: family TEC, category STD for ordinary or STR for
    // overtime hours, and the operator as CODART.
    Articolo(502, "TEC", "STD", "VERDI", "Ore Verdi", "OPERAI/TECNICI");
    Articolo(503, "TEC", "STR", "VERDI", "Straord. Verdi", "OPERAI/TECNICI");
    // The lower id belongs to the group that sorts first, ELETTRICO before IDRAULICO; the test on
    // row order passes them the other way round.
    Articolo(510, "", "", "CAVO", "Cavo unipolare", "ELETTRICO");
    Articolo(511, "", "", "TUBO", "Tubo corrugato", "IDRAULICO");
  }
  // The columns not passed as parameters are the same for each item; VAT code 010 differs from the
  // request's 022, so a row showing 022 did not get it from the item.
  void Articolo(qint64 id, const char* fam, const char* cat, const char* cod, const char* descr,
                const char* gruppo) {
    ASSERT_TRUE(a.Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, "
                         "GRUPPOMERC, CODFORNITORE, GESTITO, UM, CATIVA) values (?, ?, ?, ?, ?, ?, "
                         "'F1', 'S', 'NR', '010')",
                         {id, fam, cat, cod, descr, gruppo}));
  }
  // The report: the head's fields over a work report of ROSSI on customer 70.
  MemTable& Testa(const Campi& campi = {}) {
    // The extra fields are appended after the defaults, so {"DATA", QVariant()} clears the date
    // and {"OPE", "NERI"} changes the operator.
    testa_ = Tabella(C::Testa, {Campi{{"ID_CLIENTE", 70},
                                    {"DATA", QDate(2024, 5, 2)},
                                    {"OPE", "ROSSI"},
                                    {"TIPODOCDEST", "RAP"},
                                    {"CODICE", "R-17"},
                                    {"TIPOLAVORO", "Manutenzione"},
                                    {"ALLEGATI", "Foto"}} +
                              campi});
    // The request holds a plain pointer; testa_ owns the table and keeps it alive for the whole
    // test.
    r.TMem = testa_.get();
    r.iva = "022";
    return *testa_;
  }
  // The request is read as it stands at this point, so tables and options have to be set before
  // the call.
  IFinestraDocumento& Crea() { return CreaDocumentoOV_DaEsterni2(a.dm(), r); }
  // Moves the row table's cursor from first to last, so the list shows the rows in the document's
  // order and leaves the cursor at the end.
  static QStringList Descrizioni(IFinestraDocumento& f) {
    QStringList d;
    MemTable& righe = *f.DBDoc().TMemDett();
    for (bool ok = righe.First(); ok; ok = righe.Next()) d << righe.Value("DESCRIZIONE").toString();
    return d;
  }
  // Rows are counted from 0. A row that does not exist gives an invalid variant, which converts to
  // 0 or to an empty text; the tests therefore check the descriptions, and with them the number of
  // rows, first.
  static QVariant DiRiga(IFinestraDocumento& f, int n, const char* campo) {
    MemTable& righe = *f.DBDoc().TMemDett();
    return righe.MoveTo(n) ? righe.Value(QLatin1String(campo)) : QVariant();
  }

  RapportinoEsterno r;
  // Owner of the head table that r.TMem points to; a second call of Testa replaces it.
  std::unique_ptr<MemTable> testa_;
};

// The wholesalers' markup is a percentage on the cost: 0 keeps the cost (the reading
// (1 + markup) x cost / 100 gave a hundredth of it).
struct CasoRicarico {
  double costo, ricarico, prezzo;
};
class Ricarico : public ::testing::TestWithParam<CasoRicarico> {};
TEST_P(Ricarico, PercentualeSulCosto) {
  EXPECT_DOUBLE_EQ(PrezzoDaRicarico(GetParam().costo, GetParam().ricarico), GetParam().prezzo);
}
// 8.1 with 30% is 8.1 x 1.30 = 10.53. 10 with 33.333% is 13.3333, which goes up to 13.34 where
// ordinary rounding would give 13.33.
INSTANTIATE_TEST_SUITE_P(Casi, Ricarico,
                         ::testing::Values(CasoRicarico{8.1, 0, 8.1}, CasoRicarico{8.1, 30, 10.53},
                                           CasoRicarico{10, 33.333, 13.34},  // rounded up
                                           CasoRicarico{100, 25.5, 125.5}));

TEST_F(Rapportini, LaTestataVieneDalRapportino) {
  Testa();
  IFinestraDocumento& f = Crea();
  // Number 0 and a provisional name mark a document that has not been saved.
  EXPECT_EQ(f.Progressivo(), 0);
  EXPECT_TRUE(f.Nome().startsWith("NuovoDocumento_"));
  const MemTable& t = *f.DBDoc().TMemTesta();
  EXPECT_EQ(t.Value("TIPODOC").toString(), "RAP");
  EXPECT_EQ(t.Value("FILIDESTDOC").toLongLong(), 70);
  // The issue date is the report's, the creation date the day on which the document is made.
  EXPECT_EQ(t.Value("DATAEMISS").toDate(), QDate(2024, 5, 2));
  EXPECT_EQ(t.Value("DATACREAZ").toDate(), QDate::currentDate());
  EXPECT_EQ(t.Value("CODICE").toString(), "R-17");
  // The names do not match one to one: the work type goes into the head's ALLEGATI, and the
  // report's own ALLEGATI goes into NOTE.
  EXPECT_EQ(t.Value("ALLEGATI").toString(), "Manutenzione");
  EXPECT_EQ(t.Value("NOTE").toString(), "Foto");
  // The operator's code ends up in PROTOCOLLO.
  EXPECT_EQ(t.Value("PROTOCOLLO").toString(), "ROSSI");
  // Unsaved.
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}

TEST_F(Rapportini, SenzaDataIlDocumentoEDelPrimoGennaio2000) {
  // The null date is set after the default one and so replaces it.
  Testa({{"DATA", QVariant()}});
  EXPECT_EQ(Crea().DBDoc().TMemTesta()->Value("DATAEMISS").toDate(), QDate(2000, 1, 1));
}

// ROSSI has only "TEC.STD.": every kind of hours is booked on it, labelled; with options 3 and
// 5 the work type comes before and after.
TEST_F(Rapportini, OreSullaSolaVoceOrdinariaConEtichetta) {
  // One field for each of the six kinds of hours, each of which must give a row of its own.
  Testa({{"ORE", 2}, {"ORESTRA", 1}, {"OREFES", 1.5}, {"ORENOT", 1}, {"OREVIA", 0.5},
         {"ORETRA", 0.25}});
  // The characters are read one by one as separate options: 3 puts the work type before the
  // description and 5 puts it after.
  r._TIPO_DESCRIZIONE_MANO = "35";
  IFinestraDocumento& f = Crea();
  const QString t = "Manutenzione\r";
  EXPECT_EQ(Descrizioni(f), (QStringList{t + "Ore Rossi\rManutenzione",
                                         t + "(STRAORD.) Ore Rossi\rManutenzione",
                                         t + "(FEST.) Ore Rossi\rManutenzione",
                                         t + "(NOTT.) Ore Rossi\rManutenzione",
                                         t + "(VIAGGIO) Ore Rossi\rManutenzione",
                                         t + "(TRASF.) Ore Rossi\rManutenzione"}));
  for (int n = 0; n < 6; ++n) {
    // Whatever the kind of hours, the item is the operator's ordinary one, 501; the label in the
    // description is what tells the rows apart.
    EXPECT_EQ(DiRiga(f, n, "ARTICOLO").toLongLong(), 501);
    EXPECT_EQ(DiRiga(f, n, "CODIVAART").toString(), "022");
  }
  // Row 2 is the one for holiday hours, and its quantity is the 1.5 reported, not converted to
  // ordinary hours.
  EXPECT_DOUBLE_EQ(DiRiga(f, 2, "QTA").toDouble(), 1.5);
}

TEST_F(Rapportini, SenzaVociDiManodoperaLeOreSonoRigheLibere) {
  // No item carries this operator's code, so there is nothing to book the hours on.
  Testa({{"OPE", "NERI"}, {"ORE", 2}, {"OREVIA", 1}});
  // Option 1 adds the work type as a separate last row, which carries no quantity.
  r._TIPO_DESCRIZIONE_MANO = "1";
  IFinestraDocumento& f = Crea();
  EXPECT_EQ(Descrizioni(f), (QStringList{"!!! ORE  TECNICO: NERI",
                                         "(VIAGGIO) !!! ORE VIAGGIO TECNICO: NERI",
                                         "Manutenzione"}));
  // A free row has item 0 and takes its unit, H, from the hours themselves since there is no item
  // to give one.
  EXPECT_EQ(DiRiga(f, 0, "ARTICOLO").toLongLong(), 0);
  EXPECT_EQ(DiRiga(f, 0, "UM").toString(), "H");
  EXPECT_DOUBLE_EQ(DiRiga(f, 0, "QTA").toDouble(), 2);
  EXPECT_DOUBLE_EQ(DiRiga(f, 2, "QTA").toDouble(), 0);
  // Every row got a real row number.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(DiRiga(f, n, "NRIGA").toInt(), (n + 1) * 10);
}

// Items first (not labour, by group), price-list articles, free materials, wholesalers' picks,
// labour items, technicians, hours.
TEST_F(Rapportini, LeRigheNellOrdineDelRapportino) {
  Testa({{"ORE", 1}});
  // The items arrive out of order on purpose: the group decides their place, the labour item 502
  // moves behind the materials, and the last one, with quantity 0, gives no row.
  auto articoli = Tabella(C::Articoli, {Campi{{"PROGRESSIVO", 511}, {"_QTASEL", 1}, {"GRUPPOMERC", "IDRAULICO"}},
                                      Campi{{"PROGRESSIVO", 502}, {"_QTASEL", 3}, {"GRUPPOMERC", "OPERAI/TECNICI"}},
                                      Campi{{"PROGRESSIVO", 510}, {"_QTASEL", 2}, {"GRUPPOMERC", "ELETTRICO"}},
                                      Campi{{"PROGRESSIVO", 510}, {"_QTASEL", 0}, {"GRUPPOMERC", "ELETTRICO"}}});
  auto materiali = Tabella(C::Materiali,
                           {Campi{{"DESCRIZIONE", "Silicone"}, {"QTA", 2}, {"UM", "NR"},
                                  {"PREZZOUNIT", 4.5}}});
  // Picks count only when marked S, so the second one must not appear.
  auto halveno = Tabella(C::Grossista, {Campi{{"_SELEZIONATO", "S"}, {"DESCRIZIONE", "Scatola"},
                                            {"_QTASEL", 4}, {"UM", "PZ"}, {"IMPORTO", 10},
                                            {"SC1", 10}, {"SC2", 10}, {"CODICE", "SC1"}},
                                      Campi{{"_SELEZIONATO", "N"}, {"DESCRIZIONE", "Non presa"},
                                            {"IMPORTO", 1}}});
  // TIPO 1 books the hours on the operator's items: 501 has no overtime item, so its 2 overtime
  // hours go on the ordinary one with a label. TIPO 2 uses the item named in the row itself, here
  // 510. The technician marked N is left out, although he has 9 hours.
  auto tecnici = Tabella(C::Tecnici, {Campi{{"SELEZIONATO", "S"}, {"TIPO", 1}, {"CODART", "VERDI"},
                                          {"STD", 2}, {"STR", 1}},
                                    Campi{{"SELEZIONATO", "S"}, {"TIPO", 1}, {"CODART", "ROSSI"},
                                          {"STR", 2}},
                                    Campi{{"SELEZIONATO", "S"}, {"TIPO", 2}, {"STD", 1},
                                          {"STR", 1}, {"PROGRESSIVO", 510}},
                                    Campi{{"SELEZIONATO", "N"}, {"TIPO", 1}, {"CODART", "VERDI"},
                                          {"STD", 9}}});
  // The request only points to these tables; the local variables own them and must live until Crea
  // has returned.
  r.TArt = articoli.get();
  r.TArtManu = materiali.get();
  r.TTecnici = tecnici.get();
  // Of the three strings, the second becomes the first part of the row's CODLIS and the third is
  // the markup percentage, here 0.
  r.Halveno = {halveno.get(), {"Halveno", "HALV", "0"}};
  // Prices refer to NPEZZI pieces, here 10. The decimal comma and the quantity "x" are deliberate,
  // to show how such text is read.
  r.da_listini =
      "<ARTICOLI><RIGHE><RIGA><SIGLACODICE>AB12</SIGLACODICE><DESCRIZIONE>Interruttore"
      "</DESCRIZIONE><UM>NR</UM><NPEZZI>10</NPEZZI><PRZPUBBLICO>25</PRZPUBBLICO>"
      "<PRZNETTISSIMO>12,345</PRZNETTISSIMO><LISTINO_PROVENIENZA>LIS1</LISTINO_PROVENIENZA>"
      "<QTA>x</QTA></RIGA></RIGHE></ARTICOLI>";
  IFinestraDocumento& f = Crea();
  // "Ore Verdi" appears twice because it comes first from the selected items and then from the
  // technicians. The last row holds the hours of the head.
  EXPECT_EQ(Descrizioni(f),
            (QStringList{"Cavo unipolare", "Tubo corrugato", "Interruttore", "Silicone",
                         "Scatola", "Ore Verdi", "Ore Verdi", "Straord. Verdi",
                         "(STRAORD) Ore Rossi", "Cavo unipolare", "Ore Rossi"}));
  // The price-list article: per-piece list and net-net, quantity 1 when not a number.
  EXPECT_DOUBLE_EQ(DiRiga(f, 2, "PREZZO").toDouble(), 2.5);
  // 25 for 10 pieces is 2.5 each. The net-net is 12.345 for 10, so 1.2345 each, kept as 1.23 in
  // the cost below.
  EXPECT_DOUBLE_EQ(DiRiga(f, 2, "PREZZONETTO").toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(DiRiga(f, 2, "COSTONETTOUNIT").toDouble(), 1.23);
  EXPECT_DOUBLE_EQ(DiRiga(f, 2, "QTA").toDouble(), 1);
  // The reference is the source list and the article's full code, joined by a bar.
  EXPECT_EQ(DiRiga(f, 2, "CODLIS").toString(), "LIS1|AB12");
  // The free material at its unit price.
  EXPECT_DOUBLE_EQ(DiRiga(f, 3, "PREZZONETTO").toDouble(), 4.5);
  // 2 pieces at 4.5 make 9.
  EXPECT_DOUBLE_EQ(DiRiga(f, 3, "TOTPARZ").toDouble(), 9);
  // The wholesaler's pick: cost less both discounts, markup 0 keeps it.
  EXPECT_DOUBLE_EQ(DiRiga(f, 4, "COSTONETTOUNIT").toDouble(), 8.1);
  // The cost is 10 less 10%, so 9, less another 10%, so 8.1. With markup 0 the price equals it,
  // and 4 pieces make 32.4.
  EXPECT_DOUBLE_EQ(DiRiga(f, 4, "PREZZO").toDouble(), 8.1);
  EXPECT_DOUBLE_EQ(DiRiga(f, 4, "TOTPARZ").toDouble(), 32.4);
  EXPECT_EQ(DiRiga(f, 4, "CODLIS").toString(), "HALV|SC1");
  // Technicians: VERDI's hours on his own items, the other kind on the row's item.
  EXPECT_DOUBLE_EQ(DiRiga(f, 6, "QTA").toDouble(), 2);
  EXPECT_DOUBLE_EQ(DiRiga(f, 7, "QTA").toDouble(), 1);
  EXPECT_DOUBLE_EQ(DiRiga(f, 8, "QTA").toDouble(), 2);
  // Ordinary and overtime hours of this technician share one row, 1 + 1 = 2.
  EXPECT_DOUBLE_EQ(DiRiga(f, 9, "QTA").toDouble(), 2);
  for (int n = 0; n < 11; ++n) EXPECT_EQ(DiRiga(f, n, "CODIVAART").toString(), "022") << n;
  // Totalled: 22% on every row's amount.
  const MemTable& t = *f.DBDoc().TMemTesta();
  EXPECT_EQ(t.Value("CODIVA1").toString(), "022");
  EXPECT_GT(t.Value("TOTIMPONIBILE").toDouble(), 0);
  // The tolerance of one cent leaves room for the rounding of the tax.
  EXPECT_NEAR(t.Value("TOTIVA").toDouble(), t.Value("TOTIMPONIBILE").toDouble() * 0.22, 0.01);
}

TEST_F(Rapportini, UnArticoloCheNonEsisteFermaTuttoELaFinestraVa) {
  Testa();
  // 999 is not among the items the fixture inserts.
  auto articoli = Tabella(C::Articoli, {Campi{{"PROGRESSIVO", 999}, {"_QTASEL", 1}}});
  r.TArt = articoli.get();
  // The error is caught here so that its text can be checked; reaching FAIL means the document was
  // made in spite of the unknown item.
  try {
    Crea();
    FAIL() << "atteso un errore";
  } catch (const ErroreDati& e) {
    EXPECT_EQ(e.testo(), "Articolo 999 non trovato.");
  }
  // The window that was being built is gone: the next new document gets a fresh one.
  bool trovata = true;
  // trovata starts as true, so false can come only from this call. A window left behind by the
  // failed attempt under that name would be found again.
  ServiziCicloDocumento::di(a.dm())->AllocaFinestraDocumento("NuovoDocumento_1", 0, trovata);
  EXPECT_FALSE(trovata);
}

// --- the tool ---------------------------------------------------------------------------------

class RapportiniStrumento : public Rapportini {
 protected:
  // The whole request travels as one argument of JSON text, and the tool works on the same
  // database file the fixture has filled.
  UscitaStrumento Esegui(const QJsonObject& richiesta) {
    return EseguiOrvDocumento(a.percorsoDatabase(),
                              {"da-rapportino", QString::fromUtf8(QJsonDocument(richiesta).toJson())});
  }
};

TEST_F(RapportiniStrumento, IlDocumentoNonSalvatoPerNomiDiColonna) {
  // Keys inside the tables are the column names themselves, and dates are written in ISO form.
  const UscitaStrumento u = Esegui(QJsonObject{
      {"testa", QJsonObject{{"ID_CLIENTE", 70}, {"DATA", "2024-05-02"}, {"OPE", "ROSSI"},
                            {"TIPODOCDEST", "RAP"}, {"TIPOLAVORO", "Manutenzione"}, {"ORE", 2}}},
      {"articoli", QJsonArray{QJsonObject{{"PROGRESSIVO", 510}, {"_QTASEL", 2}}}},
      {"grossisti",
       QJsonObject{{"MEF", QJsonObject{{"righe", QJsonArray{QJsonObject{
                                                 {"_SELEZIONATO", "S"}, {"DESCRIZIONE", "Presa"},
                                                 {"_QTASEL", 1}, {"IMPORTO", 10}, {"SC1", 10},
                                                 {"SC2", 10}, {"CODICE", "P1"}}}},
                                       {"stringhe", QJsonArray{"MEF", "MEFL", "30"}}}}}},
      {"iva", "022"},
      {"opzioni", "1"}});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject o = u.json.object();
  EXPECT_EQ(o.value("testa").toObject().value("DATAEMISS").toString(), "2024-05-02");
  EXPECT_EQ(o.value("testa").toObject().value("FILIDESTDOC").toInt(), 70);
  const QJsonArray righe = o.value("righe").toArray();
  // One row each for the item, the pick, the head's hours and the work type, the last because of
  // option 1.
  ASSERT_EQ(righe.size(), 4);
  EXPECT_EQ(righe[0].toObject().value("DESCRIZIONE").toString(), "Cavo unipolare");
  EXPECT_EQ(righe[1].toObject().value("DESCRIZIONE").toString(), "Presa");
  EXPECT_DOUBLE_EQ(righe[1].toObject().value("COSTONETTOUNIT").toDouble(), 8.1);
  // The third string is the markup: the cost of 8.1, 10 less 10% twice, raised by 30% gives 10.53.
  EXPECT_DOUBLE_EQ(righe[1].toObject().value("PREZZO").toDouble(), 10.53);
  EXPECT_EQ(righe[1].toObject().value("CODLIS").toString(), "MEFL|P1");
  EXPECT_EQ(righe[2].toObject().value("ARTICOLO").toInt(), 501);
  EXPECT_EQ(righe[3].toObject().value("DESCRIZIONE").toString(), "Manutenzione");
  const QJsonObject totali = o.value("totali").toObject();
  EXPECT_EQ(totali.value("CODIVA1").toString(), "022");
  // The totals printed separately must agree with those of the head.
  EXPECT_DOUBLE_EQ(totali.value("TOTIMPONIBILE").toDouble(),
                   o.value("testa").toObject().value("TOTIMPONIBILE").toDouble());
  // The tool prints the document without saving it, so neither head nor rows reach the database.
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
  EXPECT_EQ(a.Sql("select count(*) from DOCD").toInt(), 0);
}

struct CasoRifiuto {
  const char* nome;
  const char* richiesta;
  // 2 means that the request itself is wrong, 1 that it is well formed but names something the
  // database does not know.
  int codice;
  // A part of the expected error text; the output may say more around it.
  const char* motivo;
};
class RifiutiStrumento : public RapportiniStrumento,
                         public ::testing::WithParamInterface<CasoRifiuto> {};
TEST_P(RifiutiStrumento, IlMotivoENullaScritto) {
  const CasoRifiuto& k = GetParam();
  // The text is passed on as written instead of through Esegui, which takes a JSON object and so
  // could not carry malformed JSON.
  const UscitaStrumento u =
      EseguiOrvDocumento(a.percorsoDatabase(), {"da-rapportino", QString::fromUtf8(k.richiesta)});
  EXPECT_EQ(u.codice, k.codice) << u.errori.toStdString();
  EXPECT_TRUE(u.errori.contains(QString::fromUtf8(k.motivo))) << u.errori.toStdString();
  // On a refusal there must be no JSON output at all, only the error text.
  EXPECT_TRUE(u.json.isNull());
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
}
// The first six cases fail while the request is being read: "02/05/2024" is refused because dates
// must be ISO, and an unknown key or wholesaler is an error, not ignored. The last three have a
// valid form and fail on an unknown document type, customer or item.
INSTANTIATE_TEST_SUITE_P(
    Casi, RifiutiStrumento,
    ::testing::Values(
        CasoRifiuto{"JsonMalformato", "{\"testa\":", 2, "JSON non valido"},
        CasoRifiuto{"ChiaveSconosciuta", R"({"testa":{},"altro":1})", 2, "Chiave sconosciuta: altro"},
        CasoRifiuto{"SenzaTesta", R"({"iva":"022"})", 2, "\"testa\" vuole un oggetto."},
        CasoRifiuto{"CampoSconosciuto", R"({"testa":{"NOME":1}})", 2, "campo sconosciuto NOME"},
        CasoRifiuto{"DataNonValida", R"({"testa":{"DATA":"02/05/2024"}})", 2,
                    "valore non valido per DATA"},
        CasoRifiuto{"GrossistaSconosciuto", R"({"testa":{},"grossisti":{"ACME":{}}})", 2,
                    "Grossista sconosciuto: ACME"},
        CasoRifiuto{"TipoSconosciuto", R"({"testa":{"TIPODOCDEST":"XYZ"}})", 1,
                    "Tipo di documento sconosciuto: XYZ"},
        CasoRifiuto{"ClienteSconosciuto", R"({"testa":{"TIPODOCDEST":"RAP","ID_CLIENTE":4242}})",
                    1, "Soggetto sconosciuto: 4242"},
        CasoRifiuto{"ArticoloSconosciuto",
                    R"({"testa":{"TIPODOCDEST":"RAP","ID_CLIENTE":70},)"
                    R"("articoli":[{"PROGRESSIVO":999,"_QTASEL":1}]})",
                    1, "Articolo 999 non trovato."}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
