// The drag text of records written from and read into memory tables.
#include <gtest/gtest.h>

#include <QDate>
#include <QXmlStreamReader>

#include "masterdata/services/XMLRecord.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace {

using orv::MemTable;
using orv::TipoDato;

// QVariant members let a row carry a null, which a plain string or number could not express.
struct Record {
  QVariant codice, prezzo, data, selezionato;
};

// An item-like table: code, price, date and the selection mark.
std::unique_ptr<MemTable> Tabella(const QList<Record>& righe) {
  auto t = std::make_unique<MemTable>();
  t->AggiungiCampo("CODICE", TipoDato::Testo, 20);
  t->AggiungiCampo("PREZZO", TipoDato::Decimale, 0, 5);
  t->AggiungiCampo("DATA", TipoDato::Data);
  t->AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile in
  // a function that returns one.
  EXPECT_TRUE(t->Open());
  for (const Record& r : righe) {
    t->Append();
    t->SetValue("CODICE", r.codice);
    t->SetValue("PREZZO", r.prezzo);
    t->SetValue("DATA", r.data);
    t->SetValue("SELEZIONATO", r.selezionato);
    EXPECT_TRUE(t->Post());
  }
  return t;
}

// The codes of the RIGA elements of a text, in order.
QStringList Codici(const QString& xml) {
  QStringList codici;
  QXmlStreamReader r(xml);
  // Reading also stops at a parse error, since atEnd is then true; the codes found so far are
  // returned. An empty CODICE adds an empty string.
  while (!r.atEnd())
    if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("CODICE"))
      codici << r.readElementText();
  return codici;
}

// A1 is the only row not selected, and C3 has neither price nor date, so the same three rows serve
// the selection cases and the null cases.
const QList<Record> kTre = {{"A1", 1234.5, QDate(2024, 3, 5), "N"},
                            {"B2", 0.125, QDate(2023, 12, 31), "S"},
                            {"C3", QVariant(), QVariant(), "S"}};

// An empty atteso and "<vuoto>" differ: the first expects a document without codes, the second no
// text at all.
struct CasoScrittura {
  const char* nome;
  QList<Record> righe;
  int tipo;
  int posizione;  // the current row before writing
  const char* atteso;  // the codes written, joined by ","; "<vuoto>" for an empty text
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const CasoScrittura& c, std::ostream* os) { *os << c.nome; }

class ScritturaXML : public ::testing::TestWithParam<CasoScrittura> {};

TEST_P(ScritturaXML, RigheScritteECursoreAlSuoPosto) {
  const CasoScrittura& c = GetParam();
  auto t = Tabella(c.righe);
  // Positions count from 0, so 1 is B2. An empty table has no row to move to.
  if (!c.righe.isEmpty()) t->MoveTo(c.posizione);
  orv::InterazioneRegistrata i;
  const QString xml = orv::FromTabellaToXML(*t, "ARTICOLI_OV", c.tipo, i);
  if (QString(c.atteso) == "<vuoto>") {
    EXPECT_TRUE(xml.isEmpty());
    return;
  }
  ASSERT_FALSE(xml.isEmpty());
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_TRUE(xml.contains("<ARTICOLI_OV>")) << xml.toStdString();
  EXPECT_EQ(Codici(xml).join(","), QString(c.atteso));
  // The cursor must end where it began, even when several rows were written: "tutte" starts on row
  // 2, writes all three and is still on 2.
  EXPECT_EQ(t->RecNo(), c.posizione);
}

// Type 1 writes the current row, 2 all rows, 3 those with SELEZIONATO 'S'. "selezionate" starts on
// A1, which is not selected, and still gives B2,C3. The unknown type 7 gives a document without
// codes, not an empty text.
INSTANTIATE_TEST_SUITE_P(
    Casi, ScritturaXML,
    ::testing::Values(CasoScrittura{"vuota", {}, 2, 0, "<vuoto>"},
                      CasoScrittura{"corrente", kTre, 1, 1, "B2"},
                      CasoScrittura{"tutte", kTre, 2, 2, "A1,B2,C3"},
                      CasoScrittura{"selezionate", kTre, 3, 0, "B2,C3"},
                      CasoScrittura{"nessuna_selezionata", {{"A1", 1, QVariant(), "N"}}, 3, 0, ""},
                      CasoScrittura{"tipo_sconosciuto", kTre, 7, 1, ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// The field is declared but Open is not called, and the result is an empty text rather than a
// document without rows.
TEST(ScritturaXML, TabellaChiusaDaTestoVuoto) {
  MemTable t;
  t.AggiungiCampo("CODICE", TipoDato::Testo, 5);
  orv::InterazioneRegistrata i;
  EXPECT_TRUE(orv::FromTabellaToXML(t, "ARTICOLI_OV", 2, i).isEmpty());
}

TEST(ScritturaXML, TipoTreSenzaSelezionatiDaRigheVuoto) {
  auto t = Tabella({{"A1", 1, QVariant(), "N"}});
  orv::InterazioneRegistrata i;
  const QString xml = orv::FromTabellaToXML(*t, "ARTICOLI_OV", 3, i);
  QXmlStreamReader r(xml);
  // The first call enters the root and the second its first child. The third returns false because
  // RIGHE closes before another element starts.
  ASSERT_TRUE(r.readNextStartElement());
  ASSERT_TRUE(r.readNextStartElement());
  EXPECT_EQ(r.name(), QLatin1String("RIGHE"));
  EXPECT_FALSE(r.readNextStartElement());  // no RIGA
}

TEST(ScritturaXML, ValoriNelFormatoItalianoENullVuoto) {
  auto t = Tabella(kTre);
  orv::InterazioneRegistrata i;
  const QString xml = orv::FromTabellaToXML(*t, "ARTICOLI_OV", 2, i);
  // Decimal comma, no thousands separator and no padding to the five declared decimals: 1234.5
  // becomes 1234,5 and 0.125 becomes 0,125. The null date of C3 becomes an empty element.
  EXPECT_TRUE(xml.contains("<PREZZO>1234,5</PREZZO>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<PREZZO>0,125</PREZZO>"));
  EXPECT_TRUE(xml.contains("<DATA>05/03/2024</DATA>"));
  EXPECT_TRUE(xml.contains("<DATA/>"));
}

TEST(ScritturaXML, ValoreNonAmmessoAvvisatoNelTipoUnoEFallisceNegliAltri) {
  // Character 1 is a control character that XML 1.0 does not allow, so this code cannot be written
  // as it stands.
  auto t = Tabella({{QString("X") + QChar(1), 1, QVariant(), "S"}});
  orv::InterazioneRegistrata i;
  const QString uno = orv::FromTabellaToXML(*t, "ARTICOLI_OV", 1, i);
  ASSERT_EQ(i.messaggi.size(), 1);
  EXPECT_TRUE(i.messaggi.at(0).testo.startsWith(
      "ATTENZIONE!!!\rE' stato inserito un valore non ammesso nel campo \rCODICE\rvalore: X"));
  EXPECT_EQ(i.messaggi.at(0).tipo, orv::TMErrore);
  // Type 1 reports the field, writes it empty and carries on with the rest of the row.
  EXPECT_TRUE(uno.contains("<CODICE/>"));
  EXPECT_TRUE(uno.contains("<PREZZO>1</PREZZO>"));
  // Type 2 gives up the whole text without a message, so the count stays at the one from type 1.
  EXPECT_TRUE(orv::FromTabellaToXML(*t, "ARTICOLI_OV", 2, i).isEmpty());
  EXPECT_EQ(i.messaggi.size(), 1);
}

TEST(LetturaXML, AndataERitornoConNullETipi) {
  auto origine = Tabella(kTre);
  orv::InterazioneRegistrata i;
  const QString xml = orv::FromTabellaToXML(*origine, "ARTICOLI_OV", 2, i);
  auto destinazione = Tabella({});
  // The target has the same fields but no rows. The price comes back from "1234,5" and the date
  // from "05/03/2024", so reading must use the same Italian formats as writing.
  orv::FromXMLToTabella(*destinazione, xml);
  ASSERT_EQ(destinazione->RecordCount(), 3);
  destinazione->First();
  EXPECT_EQ(destinazione->Value("CODICE").toString(), "A1");
  EXPECT_DOUBLE_EQ(destinazione->Value("PREZZO").toDouble(), 1234.5);
  EXPECT_EQ(destinazione->Value("DATA").toDate(), QDate(2024, 3, 5));
  destinazione->Last();
  // The last row is C3, whose empty elements must come back as null, not as 0 or an empty date.
  EXPECT_TRUE(destinazione->Value("PREZZO").isNull());
  EXPECT_TRUE(destinazione->Value("DATA").isNull());
}

struct CasoLettura {
  const char* nome;
  const char* xml;
  const char* codici;  // the target's codes afterwards
};
void PrintTo(const CasoLettura& c, std::ostream* os) { *os << c.nome; }

class LetturaXMLCasi : public ::testing::TestWithParam<CasoLettura> {};

TEST_P(LetturaXMLCasi, DestinazioneDopoLaLettura) {
  // The row already there shows what reading does to old content: texts that yield no rows leave
  // VECCHIO in place, while texts with rows replace it.
  auto t = Tabella({{"VECCHIO", 9, QVariant(), "N"}});
  orv::FromXMLToTabella(*t, QString::fromUtf8(GetParam().xml));
  QStringList codici;
  for (bool r = t->First(); r; r = t->Next()) codici << t->Value("CODICE").toString();
  EXPECT_EQ(codici.join(","), QString(GetParam().codici));
}

// "non_analizzabile" holds a complete RIGA before it breaks off, and N1 must still not reach the
// table. The last case accepts a root of another name, indentation and an element with no matching
// field. Its ISO-8859-1 declaration must not spoil Ñ2, as the text is already decoded when it is
// read.
INSTANTIATE_TEST_SUITE_P(
    Casi, LetturaXMLCasi,
    ::testing::Values(
        CasoLettura{"righe_vuote", "<?xml version=\"1.0\"?><X><RIGHE></RIGHE></X>", "VECCHIO"},
        CasoLettura{"non_analizzabile", "<X><RIGHE><RIGA><CODICE>N1</CODICE></RIGA>", "VECCHIO"},
        CasoLettura{"senza_righe", "<X/>", "VECCHIO"},
        CasoLettura{"testo_libero", "non è XML", "VECCHIO"},
        CasoLettura{"radice_qualsiasi_e_spazi",
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<QUALSIASI>\n  <RIGHE>\n"
                    "    <RIGA>\n      <CODICE>N1</CODICE>\n    </RIGA>\n"
                    "    <RIGA><CODICE>Ñ2</CODICE><ESTRANEO>x</ESTRANEO></RIGA>\n  </RIGHE>\n"
                    "</QUALSIASI>",
                    "N1,Ñ2"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(LetturaXML, CampoMancanteTieneIlPredefinitoEValoreIllegibileNull) {
  auto t = Tabella({});
  // The text has no SELEZIONATO element, so the value set here for a new record must survive.
  // PREZZO is present but "abc" is no number, which gives null.
  t->OnNewRecord = [](orv::DataSet& d) { d.SetValue("SELEZIONATO", "N"); };
  orv::FromXMLToTabella(
      *t, "<A><RIGHE><RIGA><CODICE>K</CODICE><PREZZO>abc</PREZZO></RIGA></RIGHE></A>");
  ASSERT_EQ(t->RecordCount(), 1);
  t->First();
  EXPECT_EQ(t->Value("SELEZIONATO").toString(), "N");
  EXPECT_TRUE(t->Value("PREZZO").isNull());
}

}  // namespace
