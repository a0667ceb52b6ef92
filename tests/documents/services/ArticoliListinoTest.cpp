// Price-list articles for items and rows: the search order and the check of the library's
// answer, the equivalent codes of the conversion tables (SQLCipher file and TABCONVERSIONI),
// the library through its stand-in, and the articles XML as row and article arrays.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "core/config/DatabaseLocale.h"
#include "documents/RegistraDocumenti.h"
#include "documents/services/ArticoliListino.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// The library's answers by field and value; every call is recorded as "field=value".
struct LibreriaFinta {
  QMap<QString, QString> risposte;  // "field=value" -> articles XML
  // Calls are kept in the order they arrive, and tests compare the whole list, so both a different
  // order and an extra call make them fail.
  QStringList chiamate;
  // The returned function keeps a pointer to this object, which must therefore outlive it. It
  // looks only at value and field; a pair without a prepared answer gives an empty string, which
  // stands for nothing found.
  RicercaListino ricerca() {
    return [this](const QString&, const QString& valore, const QString& campo, const QString&) {
      chiamate << campo + '=' + valore;
      return risposte.value(campo + '=' + valore);
    };
  }
};

// Each string becomes the content of one RIGA, in the given order, so a row's position in the list
// is the index the search is expected to return.
QString Xml(const QStringList& righe) {
  QString t = "<ARTICOLI><RIGHE>";
  for (const QString& r : righe) t += "<RIGA>" + r + "</RIGA>";
  return t + "</RIGHE></ARTICOLI>";
}
// Without a second code the CODICE2 element is still written, but empty.
QString Riga(const QString& siglacodice, const QString& codice2 = QString()) {
  return "<SIGLACODICE>" + siglacodice + "</SIGLACODICE><CODICE2>" + codice2 + "</CODICE2>";
}

// The fixture joins a real database with the recorded library. Tests prepare conversion rows and
// answers first, then search through Cerca or ask for the equivalent codes alone through
// Candidati.
class ArticoliListino : public DocumentoSuDatabase {
 protected:
  // Returns the index of the matching row, or -1, and leaves the answer in xml. The service is
  // built anew for each call, while the recorded calls add up in libreria.
  int Cerca(const QString& listino, const QString& campo, const QString& valore,
            const QString& partenza = QString()) {
    ArticoliTarvessa s(a.dm(), libreria.ricerca());
    return s.GetArticoloXMLDaTarvessa(xml, listino, campo, valore, partenza, "DEFAULT");
  }
  // The conversion database, encrypted as it comes, with these PRECODICI rows.
  void Conversioni(const QList<QStringList>& precodici) {
    const QString file = QDir(a.cartella()).filePath("conv.db");
    {
      // The inner block closes this connection before the data module opens the same file with the
      // same key.
      SqlCipher c;
      ASSERT_TRUE(c.apri(file, "Tz4mWq9e", true));
      ASSERT_TRUE(c.eseguiScript("CREATE TABLE PRECODICI (FORNITORE TEXT, SIGMET TEXT, "
                                 "SIGFORN TEXT, DESCRIZIONE TEXT)"));
      // Each row is supplier, Metel code and the supplier's own code; the description stays empty.
      for (const QStringList& r : precodici)
        ASSERT_TRUE(c.esegui("INSERT INTO PRECODICI VALUES (?1, ?2, ?3, '')", {r[0], r[1], r[2]}));
    }
    a.dm()._DMSQLite = new TDM_SQLite(&a.dm());  // owned by the data module, as at start
    ASSERT_TRUE(a.dm()._DMSQLite->ConnettiDBSQLite(file, false, "Tz4mWq9e"));
  }
  // The row says that code dasigla of list da corresponds to asigla in list al. Destination codes
  // may be several, separated by commas.
  void Conversione(const QString& da, const QString& dasigla, const QString& al,
                   const QString& asigla) {
    ASSERT_TRUE(a.Esegui("insert into TABCONVERSIONI (ID, DALISTINO, DASIGLA, ALISTINO, ASIGLA) "
                         "values (?, ?, ?, ?, ?)",
                         {++conversioni, da, dasigla, al, asigla}));
  }
  // The origin is written as "list|manufacturer code", for example "ACME|ABC"; the result is the
  // codes to try in the destination list, in order.
  QStringList Candidati(const QString& origine, const QString& codice, const QString& dest) {
    return GetNuoviCodiciDaProvare(a.dm(), origine, QString(), codice, dest);
  }
  LibreriaFinta libreria;
  QString xml;
  // Last ID given to a conversion row. It is raised before use, so the first row of each test gets
  // 1.
  int conversioni = 0;
};

struct CasoOrdine {
  const char* nome;
  const char* listino;
  const char* campo;
  const char* valore;
  // The exact sequence of "field=value" calls expected when no call finds anything.
  QStringList chiamate;
};

class OrdineRicerca : public ArticoliListino, public ::testing::WithParamInterface<CasoOrdine> {};

TEST_P(OrdineRicerca, CampiProvatiInOrdine) {
  const CasoOrdine& c = GetParam();
  // The wholesalers named here have CODICE2 tried before CODICE, provided the value is long
  // enough.
  a.dm().ListaGrossistiCODICE2 = {"Dravoni"};
  // No answer is prepared, so the search runs through its whole sequence and ends with -1.
  EXPECT_EQ(Cerca(c.listino, c.campo, c.valore), -1);
  EXPECT_EQ(libreria.chiamate, c.chiamate);
  EXPECT_TRUE(xml.isEmpty());
}

// With the listed wholesaler, the two characters of "AB" still start from CODICE, while the three
// of "ABC" start from CODICE2; a wholesaler outside the list starts from CODICE even with "ABC".
// The fourth case goes on to two description searches once both codes have failed. A field given
// by name in place of "*" makes a single call.
INSTANTIATE_TEST_SUITE_P(
    Casi, OrdineRicerca,
    ::testing::Values(
        CasoOrdine{"CodiceCortoPrimaCODICE", "Dravoni", "*", "AB", {"CODICE=AB", "CODICE2=AB"}},
        CasoOrdine{"CodiceLungoPrimaCODICE2", "Dravoni", "*", "ABC", {"CODICE2=ABC", "CODICE=ABC"}},
        CasoOrdine{"AltroGrossistaPrimaCODICE", "ACME", "*", "ABC", {"CODICE=ABC", "CODICE2=ABC"}},
        CasoOrdine{"MEFAncheSiglaEDescrizione",
                   "MEF",
                   "*",
                   "TUBO",
                   {"CODICE=TUBO", "CODICE2=TUBO", "SIGLA+DESCR%=TUBO", "DESCR%=TUBO"}},
        CasoOrdine{"CampoDatoUnaSolaChiamata", "MEF", "EAN", "800", {"EAN=800"}}),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoRisposta {
  const char* nome;
  const char* campo;
  const char* valore;
  // The XML the library gives back for this field and value; it may hold rows that do not match.
  QString risposta;
  // Zero-based position of the accepted row, or -1 when the answer must be refused.
  int indice;
};

class ControlloRisposta : public ArticoliListino,
                          public ::testing::WithParamInterface<CasoRisposta> {};

TEST_P(ControlloRisposta, LaRigaCheCorrispondeOppureNiente) {
  const CasoRisposta& c = GetParam();
  // The answer is filed under the exact field and value, so a call for another field would find
  // nothing.
  libreria.risposte[QString(c.campo) + '=' + c.valore] = c.risposta;
  EXPECT_EQ(Cerca("ACME", c.campo, c.valore), c.indice);
  // A refused answer must not reach the caller: xml is filled only when a row was accepted.
  EXPECT_EQ(xml, c.indice >= 0 ? c.risposta : QString());
}

// Codes are compared whole but without regard to case: "ACMEX" matches none of three similar rows,
// while "acmeb" finds the second, index 1. A CODICE2 search also accepts a row whose SIGLACODICE
// is the value, as "ACMEA" shows in a row whose second code is Z9. A description has no code to
// compare, so a single row is accepted and two are refused as ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Casi, ControlloRisposta,
    ::testing::Values(
        CasoRisposta{"CodiceSenzaCorrispondenza", "CODICE", "ACMEX",
                     Xml({Riga("ACMEA"), Riga("ACMEB"), Riga("ACMEC")}), -1},
        CasoRisposta{"CodiceSenzaRiguardoAlleMaiuscole", "CODICE", "acmeb",
                     Xml({Riga("ACMEA"), Riga("ACMEB")}), 1},
        CasoRisposta{"SecondoCodice", "CODICE2", "Z9",
                     Xml({Riga("ACMEA", "Z1"), Riga("ACMEB", "Z9")}), 1},
        CasoRisposta{"SecondoCodiceTrovatoTraICodici", "CODICE2", "ACMEA",
                     Xml({Riga("ACMEB", "Z1"), Riga("ACMEA", "Z9")}), 1},
        CasoRisposta{"DescrizioneDueRighe", "DESCR%", "TUBO", Xml({Riga("A"), Riga("B")}), -1},
        CasoRisposta{"DescrizioneUnaRiga", "DESCR%", "TUBO", Xml({Riga("A")}), 0}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ArticoliListino, CodiciEquivalentiDaTABCONVERSIONI) {
  EXPECT_TRUE(Candidati("ACME|ABC", "ABC 12345", "ACME").isEmpty());  // same list
  EXPECT_TRUE(Candidati("ACME", "ABC 12345", "DEST").isEmpty());      // no manufacturer code
  Conversione("ACME", "ABC", "DEST", "QQQ");
  // The manufacturer code and the space after it are taken off "ABC 12345", and the destination's
  // code is put before the rest: QQQ and 12345 give QQQ12345.
  EXPECT_EQ(Candidati("ACME|ABC", "ABC 12345", "DEST"), QStringList{"QQQ12345"});
  // This second row for the same pair repeats QQQ, which must still appear once in the result.
  Conversione("ACME", "ABC", "DEST", "RRR,QQQ");
  // The other direction: a row from DEST to ACME whose destination codes hold ABC.
  Conversione("DEST", "ZZZ", "ACME", "XAB,ABC");
  // XABCX contains ABC but is not ABC, so no NON12345 is expected: the comma-separated codes are
  // compared one by one, not by searching the text.
  Conversione("DEST", "NON", "ACME", "XABCX");
  EXPECT_EQ(Candidati("ACME|ABC", "ABC 12345", "DEST"),
            (QStringList{"QQQ12345", "RRR12345", "ZZZ12345"}));
  // The Metel list's short names read its long name in the table.
  Conversione("LISTINI_METEL", "ABC", "DEST", "MMM");
  // The row is stored under LISTINI_METEL and asked for as MET. "ABC9" also shows that the code
  // may follow the manufacturer's without a space.
  EXPECT_EQ(Candidati("MET|ABC", "ABC9", "DEST"), QStringList{"MMM9"});
}

TEST_F(ArticoliListino, CodiciEquivalentiDaPRECODICI) {
  // Columns are supplier, Metel code and own code. ACME and DEST share M1, so ABC leads to DDD;
  // ALTRO shares it too, but its EEE must not appear when the destination is DEST.
  Conversioni({{"ACME", "M1", "ABC"}, {"DEST", "M1", "DDD"}, {"ALTRO", "M1", "EEE"},
               {"MET", "ABC", "FFF"}});
  // Between two wholesalers, through the Metel code they share.
  EXPECT_EQ(Candidati("ACME|ABC", "ABC77", "DEST"), (QStringList{"M177", "DDD77"}));
  // To the Metel list: the Metel code and the wholesaler's own of the origin's rows.
  EXPECT_EQ(Candidati("ACME|ABC", "ABC77", "LISTINI_METEL"), (QStringList{"M177", "ABC77"}));
  // From the Metel list: its rows whose Metel code is the manufacturer code.
  EXPECT_EQ(Candidati("MET|ABC", "ABC77", "DEST"), (QStringList{"ABC77", "FFF77"}));
}

TEST_F(ArticoliListino, LaRicercaAutomaticaProvaICodiciEquivalenti) {
  // An empty PRECODICI is enough: what counts is that the conversion database is connected, since
  // without it the search does not go on to equivalent codes.
  Conversioni({});
  Conversione("ACME", "ABC", "DEST", "QQQ");
  // The only answer belongs to the last of four calls, so the search must get past three empty
  // ones to find it.
  libreria.risposte["CODICE2=QQQ12345"] = Xml({Riga("QQQ12345", "QQQ12345")});
  EXPECT_EQ(Cerca("DEST", "*", "ABC 12345", "ACME|ABC"), 0);
  // Both fields are tried with the code as given before either is tried with the equivalent one.
  EXPECT_EQ(libreria.chiamate, (QStringList{"CODICE=ABC 12345", "CODICE2=ABC 12345",
                                            "CODICE=QQQ12345", "CODICE2=QQQ12345"}));
  EXPECT_FALSE(xml.isEmpty());
}

// The conversion row is the same as in the test before, but no conversion database is connected,
// so the search stops after CODICE and CODICE2 with the given code.
TEST_F(ArticoliListino, SenzaDatabaseDelleConversioniNessunCodiceEquivalente) {
  Conversione("ACME", "ABC", "DEST", "QQQ");
  EXPECT_EQ(Cerca("DEST", "*", "ABC 12345", "ACME|ABC"), -1);
  EXPECT_EQ(libreria.chiamate.size(), 2);
}

// The registered search asks the library itself, through its stand-in.
TEST_F(ArticoliListino, LaLibreriaDeiListini) {
  // Registration puts the real search behind the data module's own function, so these calls do not
  // pass through the recorded library.
  RegistraServiziDocumenti(a.dm());
  EXPECT_EQ(a.dm().GetArticoloXMLDaTarvessa(xml, "ACME", "DESCR%", "cavo"), -1);  // no library
  // The test library is linked into the program folder, where the search looks for it. The call
  // before failed for lack of it and the next one succeeds, so a failed attempt does not rule out
  // later ones.
  ASSERT_TRUE(QFile::link(QDir(QStringLiteral(ORV_BIN_DIR "/../tests/bridges")).filePath("libTarvessa.so"),
                          QDir(a.dm().Cartella_Programma).filePath("libTarvessa.so")));
  EXPECT_EQ(a.dm().GetArticoloXMLDaTarvessa(xml, "ACME", "DESCR%", "cavo"), 0);
  EXPECT_TRUE(xml.contains("Articolo cavo"));
  // Its answer's code is the list's and the value: no row is "cavo" itself.
  EXPECT_EQ(a.dm().GetArticoloXMLDaTarvessa(xml, "ACME", "CODICE", "cavo"), -1);
  // The description search had filled xml; a refused search must empty it again.
  EXPECT_TRUE(xml.isEmpty());
  // Asking for the full code does not help: the answer then carries the list's name in front of it
  // once more, ACMEACMEcavo, which again differs from the value.
  EXPECT_EQ(a.dm().GetArticoloXMLDaTarvessa(xml, "ACME", "CODICE", "ACMEcavo"), -1);
}

// --- the articles XML as arrays ----------------------------------------------------------------

struct CasoVariant {
  const char* nome;
  // Elements left out show the defaults: with a CODICE alone the row still gets quantity 1, unit
  // "PZ" and a fixed description, and the article gets "EUR" and today's date.
  QString riga;                     // the RIGA's elements
  // When given, it takes the place of the list named in the XML: the row's reference becomes
  // "ALTRO" instead of "ACME|ACM|A1", and the article's last value changes with it.
  const char* provenienza;          // listino_provenienza
  // Positions not listed here are not compared, so each case names just the values it is about.
  QList<QPair<int, QVariant>> v1;   // expected row values by index
  QList<QPair<int, QVariant>> v2;   // expected article values by index
};

// The conversion works on text and variants alone, so these cases need no database.
class Varianti : public ::testing::TestWithParam<CasoVariant> {};

TEST_P(Varianti, RigaEArticolo) {
  const CasoVariant& c = GetParam();
  QVariant v1, v2;
  ASSERT_TRUE(ListiniToVariant(Xml({c.riga}), v1, v2, c.provenienza));
  ASSERT_EQ(v1.toList().size(), 1);
  const QVariantList riga = v1.toList()[0].toList();
  const QVariantList articolo = v2.toList()[0].toList();
  // The sizes are asserted, not merely expected, because the loops below index both lists
  // directly. Changing the layout of either array means renumbering the cases.
  ASSERT_EQ(riga.size(), 19);
  ASSERT_EQ(articolo.size(), 30);
  for (const auto& [i, atteso] : c.v1) EXPECT_EQ(riga[i], atteso) << "riga " << i;
  for (const auto& [i, atteso] : c.v2) EXPECT_EQ(articolo[i], atteso) << "articolo " << i;
}

const QString kPrezzi =
    "<SIGLA>ACM</SIGLA><CODICE>A1</CODICE><LISTINO_PROVENIENZA>ACME</LISTINO_PROVENIENZA>"
    "<DESCRIZIONE>Cavo</DESCRIZIONE>";

// A list price of 100 less 50% is 50; a net-net of 45 agrees with a second discount of 10, and a
// net-net of 40 with discount 0 makes it 20, as 40 is 50 less 20%. With a list price of 0 the row
// takes the net-net 80 as its price and drops the discounts, while the article keeps 0. Without a
// net-net the row uses the net 40, and the article's own stays 0. Numbers are read the Italian
// way: "1.234,50" is 1234.5.
INSTANTIATE_TEST_SUITE_P(
    Casi, Varianti,
    ::testing::Values(
        CasoVariant{"SecondoScontoDalNettoNetto",
                    kPrezzi + "<PRZPUBBLICO>100</PRZPUBBLICO><SCACC>50</SCACC><SCEACC>10</SCEACC>"
                              "<PRZNETTISSIMO>45</PRZNETTISSIMO>",
                    "",
                    {{5, 100.0}, {6, 50.0}, {7, 10.0}, {8, 45.0}, {11, 45.0}},
                    {{8, 100.0}, {20, 45.0}}},
        CasoVariant{"SecondoScontoRicavato",
                    kPrezzi + "<PRZPUBBLICO>100</PRZPUBBLICO><SCACC>50</SCACC><SCEACC>0</SCEACC>"
                              "<PRZNETTISSIMO>40</PRZNETTISSIMO>",
                    "",
                    {{6, 50.0}, {7, 20.0}},
                    {}},
        CasoVariant{"ListinoZeroDalNettoNetto",
                    kPrezzi + "<PRZPUBBLICO>0</PRZPUBBLICO><PRZNETTISSIMO>80</PRZNETTISSIMO>"
                              "<SCACC>30</SCACC>",
                    "",
                    {{5, 80.0}, {6, 0.0}, {7, 0.0}, {8, 80.0}},
                    {{8, 0.0}}},
        CasoVariant{"NettoNettoMancanteDalNetto",
                    kPrezzi + "<PRZPUBBLICO>50</PRZPUBBLICO><PRZNETTOBASE>40</PRZNETTOBASE>"
                              "<SCACC>20</SCACC>",
                    "",
                    {{5, 50.0}, {6, 20.0}, {7, 0.0}, {8, 40.0}},
                    {{14, 40.0}, {20, 0.0}}},
        CasoVariant{"DecimaliAllItaliana",
                    kPrezzi + "<PRZPUBBLICO>1.234,50</PRZPUBBLICO><PRZNETTISSIMO>12,5</PRZNETTISSIMO>",
                    "",
                    {{5, 1234.5}, {8, 12.5}},
                    {}},
        CasoVariant{"SenzaDescrizione",
                    "<CODICE>A1</CODICE>",
                    "",
                    {{2, "ARTICOLO DA LISTINO ESTERNO"}, {3, 1}, {4, "PZ"}, {0, 0}, {1, "L"},
                     {18, "N"}},
                    {{0, "LIS"}, {2, "A1"}, {5, "ARTICOLO ESTRATTO DA LISTINI CON ERRORI"},
                     {7, 1}, {24, 1}, {27, "EUR"}, {21, QDate::currentDate()}}},
        CasoVariant{"Famiglie",
                    kPrezzi + "<COD_FAMSCO>F1</COD_FAMSCO><FAMSCO>Cavi</FAMSCO><COD_FAMSTAT>"
                              "</COD_FAMSTAT><FAMSTAT>Rame</FAMSTAT>",
                    "",
                    {},
                    {{22, "F1|Cavi"}, {23, "Rame"}}},
        CasoVariant{"InteriEDate",
                    kPrezzi + "<QTA>3</QTA><NPEZZI>x</NPEZZI><LEADTIME>7</LEADTIME>"
                              "<ULTAGGIORNAMENTO>15/03/2024</ULTAGGIORNAMENTO>",
                    "",
                    {{3, 3}},
                    {{7, 1}, {24, 7}, {21, QDate(2024, 3, 15)}}},
        CasoVariant{"RiferimentoDelListino",
                    kPrezzi,
                    "",
                    {{16, "ACME|ACM|A1"}},
                    {{29, "ACME"}, {0, "ACM"}, {1, "A1"}}},
        CasoVariant{"ListinoDiProvenienzaDato",
                    kPrezzi,
                    "ALTRO",
                    {{16, "ALTRO"}},
                    {{29, "ALTRO"}}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(VariantiRifiutate, RadiceSbagliataORigheMancantiLascianoTutto) {
  // The inputs are a wrong root, an empty RIGHE, XML cut short, rows under another element, and a
  // number in place of text.
  for (const QVariant& testo :
       {QVariant("<DOCUMENTI><RIGHE><RIGA/></RIGHE></DOCUMENTI>"),
        QVariant("<ARTICOLI><RIGHE/></ARTICOLI>"), QVariant("<ARTICOLI>"),
        QVariant("<ARTICOLI><ALTRO><RIGA/></ALTRO></ARTICOLI>"), QVariant(-1000)}) {
    // The outputs start as 7 and 8 so that a refused input can be seen to leave both as they were,
    // rather than emptied.
    QVariant v1(7), v2(8);
    EXPECT_FALSE(ListiniToVariant(testo, v1, v2, QString())) << testo.toString().toStdString();
    EXPECT_EQ(v1, QVariant(7));
    EXPECT_EQ(v2, QVariant(8));
  }
}

TEST(VariantiRifiutate, DueArticoliDueRighe) {
  QVariant v1, v2;
  ASSERT_TRUE(ListiniToVariant(Xml({"<CODICE>A</CODICE>", "<CODICE>B</CODICE>"}), v1, v2, {}));
  ASSERT_EQ(v2.toList().size(), 2);
  // Articles keep the order of the XML rows; position 1 of an article is its code.
  EXPECT_EQ(v2.toList()[1].toList()[1], QVariant("B"));
}

// --- the tool -----------------------------------------------------------------------------

TEST_F(ArticoliListino, Strumento) {
  const QString file = QDir(a.cartella()).filePath("articoli.xml");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Xml({kPrezzi + "<PRZPUBBLICO>100</PRZPUBBLICO><SCACC>50</SCACC><SCEACC>10</SCEACC>"
                         "<PRZNETTISSIMO>45</PRZNETTISSIMO><ULTAGGIORNAMENTO>15/03/2024"
                         "</ULTAGGIORNAMENTO>"})
              .toUtf8());
  // Closing flushes the text to disk before the tool, which opens the file by its path, reads it.
  f.close();
  const UscitaStrumento r = EseguiOrvDocumento(a.percorsoDatabase(), {"articoli-listino", file});
  ASSERT_EQ(r.codice, 0) << r.errori.toStdString();
  const QJsonArray riga = r.json["righe"][0].toArray();
  const QJsonArray articolo = r.json["articoli"][0].toArray();
  // The JSON arrays have the same lengths and positions as the variant lists, so the indexes used
  // in the cases above hold here too.
  ASSERT_EQ(riga.size(), 19);
  ASSERT_EQ(articolo.size(), 30);
  EXPECT_EQ(riga[2].toString(), "Cavo");
  EXPECT_EQ(riga[6].toDouble(), 50);
  EXPECT_EQ(riga[7].toDouble(), 10);
  // The row's date is the day of the conversion, while the article's comes from ULTAGGIORNAMENTO;
  // in JSON both are ISO text.
  EXPECT_EQ(riga[10].toString(), QDate::currentDate().toString(Qt::ISODate));
  EXPECT_EQ(riga[16].toString(), "ACME|ACM|A1");
  EXPECT_EQ(articolo[21].toString(), "2024-03-15");
  // The optional third argument is the source list, which replaces the one in the file.
  const UscitaStrumento altro =
      EseguiOrvDocumento(a.percorsoDatabase(), {"articoli-listino", file, "ALTRO"});
  EXPECT_EQ(altro.json["righe"][0][16].toString(), "ALTRO");

  const QString radice = QDir(a.cartella()).filePath("radice.xml");
  QFile g(radice);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write("<DOCUMENTI><RIGHE><RIGA/></RIGHE></DOCUMENTI>");
  g.close();
  // A wrong root, a missing file and a folder given as a file all end with code 1 and an error
  // that names the path.
  for (const QString& sbagliato : {radice, QDir(a.cartella()).filePath("manca.xml"), a.cartella()}) {
    const UscitaStrumento e = EseguiOrvDocumento(a.percorsoDatabase(), {"articoli-listino", sbagliato});
    EXPECT_EQ(e.codice, 1) << sbagliato.toStdString();
    EXPECT_TRUE(e.errori.contains(sbagliato)) << e.errori.toStdString();
  }
  // A missing argument is a usage error and has its own exit code, 2, distinct from the 1 of a
  // file that cannot be used.
  EXPECT_EQ(EseguiOrvDocumento(a.percorsoDatabase(), {"articoli-listino"}).codice, 2);
}

}  // namespace
