#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTabBar>
#include <QTemporaryDir>

#include "core/util/FileCsvExcel.h"
#include "platform/Percorsi.h"
#include "tests/support/TestSupport.h"

using namespace orv;

namespace {

QByteArray leggi(const QString& p) {
  QFile f(p);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void scrivi(const QString& p, const QByteArray& dati) {
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(dati);
}

// ---- fixed-width fields ----

struct CasoCampoFisso {
  const char* nome;
  int primo;
  int ultimo;
  QString valore;
  const char* allineamento;
  const char* tipo;
  QString prima;
  QString atteso;
};
void PrintTo(const CasoCampoFisso& c, std::ostream* os) { *os << c.nome; }

class CampoFisso : public testing::TestWithParam<CasoCampoFisso> {};

TEST_P(CampoFisso, AccodaAlRecord) {
  const auto& c = GetParam();
  QString record = c.prima;
  AggiungiCampoFisso(c.primo, c.ultimo, c.valore, c.allineamento, c.tipo, record);
  EXPECT_EQ(record, c.atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CampoFisso,
    testing::Values(
        CasoCampoFisso{"numerico_a_destra", 1, 5, "42", "d", "n", "", "00042"},
        CasoCampoFisso{"alfanumerico_a_sinistra", 1, 5, "42", "s", "a", "", "42   "},
        CasoCampoFisso{"troppo_lungo_tagliato", 1, 3, "ABCDE", "s", "a", "", "ABC"},
        CasoCampoFisso{"tipo_diverso_riempie_zeri", 4, 6, "7", "s", "x", "AB ", "AB 700"},
        CasoCampoFisso{"allineamento_ignoto_niente", 1, 5, "42", "c", "a", "XY", "XY"},
        CasoCampoFisso{"spazi_tolti", 1, 4, "  Z ", "d", "a", "", "   Z"},
        CasoCampoFisso{"accenti_ascii", 1, 6, QString::fromUtf8("Forlì"), "s", "a", "", "Forli "},
        CasoCampoFisso{"record_a_120", 111, 125, "X", "s", "a", QString(110, u'-'),
                       QString(110, u'-') + "X         "}),
    [](const testing::TestParamInfo<CasoCampoFisso>& i) { return std::string(i.param.nome); });

struct CasoImporto {
  double importo;
  const char* atteso;
};
void PrintTo(const CasoImporto& c, std::ostream* os) { *os << c.importo; }

class SoloCifre : public testing::TestWithParam<CasoImporto> {};

TEST_P(SoloCifre, DueDecimaliSenzaSeparatori) {
  EXPECT_EQ(ImportoSoloCifre(GetParam().importo).toStdString(), GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(Casi, SoloCifre,
                         testing::Values(CasoImporto{9876.5, "987650"}, CasoImporto{-1.5, "-150"},
                                         CasoImporto{0, "000"}, CasoImporto{0.5, "050"},
                                         CasoImporto{1234567.891, "123456789"},
                                         CasoImporto{-0.001, "000"}));

// ---- CSV splitting ----

struct CasoRiga {
  const char* nome;
  QString riga;
  QString separatore;
  QString qualificatore;
  QStringList campi;
};
void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.nome; }

class RigaCSV : public testing::TestWithParam<CasoRiga> {};

TEST_P(RigaCSV, Campi) {
  QStringList lista{"vecchio"};
  DividiRigaCSV(lista, GetParam().riga, GetParam().separatore, GetParam().qualificatore);
  EXPECT_EQ(lista, GetParam().campi);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, RigaCSV,
    testing::Values(
        CasoRiga{"separatore_finale", "a;b;", ";", "", {"a", "b"}},
        CasoRiga{"senza_separatore_finale", "a;b", ";", "", {"a", "b"}},
        CasoRiga{"campo_vuoto_tenuto", "a;;b", ";", "", {"a", "", "b"}},
        CasoRiga{"riga_vuota", "", ";", "", {""}},
        CasoRiga{"non_rifilati", " a ; b", ";", "", {" a ", " b"}},
        CasoRiga{"qualificatore_assente_ignorato", "a;b", ";", "\"", {"a", "b"}},
        CasoRiga{"qualificatore_con_separatore_dentro", "\"a;1\";b;\"c\"", ";", "\"", {"a;1", "b", "c"}},
        CasoRiga{"qualificatore_raddoppiato", "\"di 3\"\" pollici\";x", ";", "\"", {"di 3\" pollici", "x"}},
        CasoRiga{"qualificatore_vuoti", "\"\";;\"z\"", ";", "\"", {"", "", "z"}},
        CasoRiga{"tabulazione", "1\t2\t\t4", "\t", "", {"1", "2", "", "4"}},
        CasoRiga{"separatore_lungo", "a||b||c", "||", "", {"a", "b", "c"}}),
    [](const testing::TestParamInfo<CasoRiga>& i) { return std::string(i.param.nome); });

}  // namespace

TEST(RigaCSV, EstraiCampoEPosizioni) {
  int pos = 1;
  QString campo;
  EstraiCampoDaPos("ab;cd", ";", pos, campo);
  EXPECT_EQ(campo, "ab");
  EXPECT_EQ(pos, 4);
  EstraiCampoDaPos("ab;cd", ";", pos, campo);
  EXPECT_EQ(campo, "cd");
  EXPECT_EQ(pos, 6);

  int p1 = -1;
  int p2 = -1;
  PrimaESecondaPosizione("x=1;y=2;z=3", "=", p1, p2);
  EXPECT_EQ(p1, 2);
  EXPECT_EQ(p2, 6);
  PrimaESecondaPosizione("x=1", "=", p1, p2);
  EXPECT_EQ(p1, 2);
  EXPECT_EQ(p2, 0);
  PrimaESecondaPosizione("abc", "=", p1, p2);
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(p2, 0);
}

// ---- CSV values and files ----

namespace {

struct CasoValore {
  const char* nome;
  QVariant valore;
  QMetaType tipo;
  QString atteso;
};
void PrintTo(const CasoValore& c, std::ostream* os) { *os << c.nome; }

class ValoreCSV : public testing::TestWithParam<CasoValore> {};

TEST_P(ValoreCSV, PerTipo) { EXPECT_EQ(ValoreToCSV(GetParam().valore, GetParam().tipo), GetParam().atteso); }

const QMetaType kTesto = QMetaType::fromType<QString>();
const QMetaType kIntero = QMetaType::fromType<int>();

INSTANTIATE_TEST_SUITE_P(
    Casi, ValoreCSV,
    testing::Values(
        CasoValore{"testo", QString("AB"), kTesto, "\"AB\""},
        CasoValore{"virgolette_raddoppiate", QString("tubo 3/4\" zincato"), kTesto, "\"tubo 3/4\"\" zincato\""},
        CasoValore{"testo_nullo", QVariant(kTesto), kTesto, "\"\""},
        CasoValore{"intero", 42, kIntero, "42"},
        CasoValore{"intero_nullo", QVariant(kIntero), kIntero, ""},
        CasoValore{"bigint", qint64(-9000000000), QMetaType::fromType<qint64>(), "-9000000000"},
        CasoValore{"decimale", 1234.5, QMetaType::fromType<double>(), "1234,50000"},
        CasoValore{"decimale_nullo", QVariant(QMetaType::fromType<double>()), QMetaType::fromType<double>(), ""},
        CasoValore{"booleano", true, QMetaType::fromType<bool>(), "True"},
        CasoValore{"data", QDate(2024, 3, 5), QMetaType::fromType<QDate>(), "\"05/03/2024\""},
        CasoValore{"data_ora_mezzanotte", QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                   QMetaType::fromType<QDateTime>(), "\"05/03/2024\""},
        CasoValore{"data_ora", QDateTime(QDate(2024, 3, 5), QTime(8, 5, 9)), QMetaType::fromType<QDateTime>(),
                   "\"05/03/2024 08:05:09\""},
        CasoValore{"data_nulla", QVariant(QMetaType::fromType<QDate>()), QMetaType::fromType<QDate>(), ""},
        CasoValore{"altro_tipo", QVariant::fromValue(QSize(1, 2)), QMetaType::fromType<QSize>(), ""}),
    [](const testing::TestParamInfo<CasoValore>& i) { return std::string(i.param.nome); });

}  // namespace

TEST(ScriviCSV, IntestazioneDueTabelleERiletturaDelleVirgolette) {
  QTemporaryDir dir;
  const QString p = dir.filePath("export.csv");
  scrivi(p, "vecchio contenuto piu lungo del nuovo forse");
  TabellaEsportazione a{{"ID", "Descr", "Prezzo"},
                        {kIntero, kTesto, QMetaType::fromType<double>()},
                        {{QVariant(kIntero), QString("AB"), 1.5}, {7, QString("pollici 3\""), QVariant()}}};
  TabellaEsportazione b{{"DESCR", "ID"}, {kTesto, kIntero}, {{QString::fromUtf8("Città"), 9}}};
  ASSERT_TRUE(ScriviCSV(a, b, {"id", "descr", "note"}, p));
  const QByteArray atteso = QByteArray("\xEF\xBB\xBF") +
                            "\"ID\";\"DESCR\";\"NOTE\"\r\n"
                            ";\"AB\";\r\n"
                            "7;\"pollici 3\"\"\";\r\n" +
                            QString::fromUtf8("9;\"Città\";\r\n").toUtf8();
  EXPECT_EQ(leggi(p), atteso);

  // Our own splitter reads back what the writer quoted.
  QStringList campi;
  DividiRigaCSV(campi, "7;\"pollici 3\"\"\";", ";", "\"");
  EXPECT_EQ(campi, (QStringList{"7", "pollici 3\""}));
}

TEST(ScriviCSV, CartellaInesistenteFalso) {
  QTemporaryDir dir;
  EXPECT_FALSE(ScriviCSV({}, {}, {"A"}, dir.filePath("manca/x.csv")));
}

// ---- file and folder helpers ----

TEST(FileDestinazione, ProposteEConferma) {
  const auto p = PreparaFileDestinazione("Elenco clienti", "", ".csv", "File CSV", true, "");
  EXPECT_EQ(p.nomeFile, "E.csv");
  EXPECT_EQ(p.cartella, cartellaDesktop());
  EXPECT_EQ(p.titolo, "Seleziona file di destinazione");
  EXPECT_EQ(p.filtro, "File CSV (*.csv)");
  const auto vuoto = PreparaFileDestinazione("", "/tmp/x", ".xlsx", "Cartella MS Excel", false, "Esporta");
  EXPECT_EQ(vuoto.nomeFile, "NUOVO.xlsx");
  EXPECT_EQ(vuoto.cartella, "/tmp/x");
  EXPECT_EQ(vuoto.titolo, "Esporta");
  EXPECT_EQ(PreparaFileDestinazione("Ab_1~x!", "", "", "", true, "").nomeFile, "A_1~");
  EXPECT_EQ(PreparaFileDestinazione("Ab_1~x!", "", "", "", true, "").filtro, "");

  QTemporaryDir dir;
  const QString esistente = dir.filePath("vecchio.csv");
  scrivi(esistente, "x");
  EXPECT_EQ(CompletaFileDestinazione(dir.filePath("nuovo"), ".csv", true), dir.filePath("nuovo.csv"));
  EXPECT_EQ(CompletaFileDestinazione(esistente, ".csv", false), esistente);
  EXPECT_TRUE(QFile::exists(esistente));
  EXPECT_EQ(CompletaFileDestinazione(esistente, ".csv", true), esistente);
  EXPECT_FALSE(QFile::exists(esistente));
  EXPECT_EQ(CompletaFileDestinazione("", ".csv", true), "");
}

TEST(FileOrigine, ProposteEConferma) {
  QTemporaryDir dir;
  const auto p = PreparaFileOrigine(dir.path(), "C:\\vecchi\\ listino.xls ", "*.xls", "Excel");
  EXPECT_EQ(p.cartella, dir.path());
  EXPECT_EQ(p.nomeFile, "listino.xls");
  EXPECT_EQ(p.filtro, "Excel (*.xls)");
  EXPECT_EQ(PreparaFileOrigine(dir.filePath("manca"), "", "", "").cartella, cartellaDesktop());
  EXPECT_EQ(CompletaFileOrigine(dir.filePath("manca.txt"), true), "");
  EXPECT_EQ(CompletaFileOrigine(dir.filePath("manca.txt"), false), dir.filePath("manca.txt"));
}

TEST(Cartelle, ElencoCancellazioneESpeciali) {
  QTemporaryDir dir;
  QDir d(dir.path());
  ASSERT_TRUE(d.mkpath("sotto/profonda"));
  scrivi(d.filePath("a.TXT"), "1");
  scrivi(d.filePath(".nascosto.txt"), "2");
  scrivi(d.filePath("b.csv"), "3");
  scrivi(d.filePath("sotto/profonda/c.txt"), "4");
  QStringList lista{"vecchio"};
  ElencoFile(d.filePath("*.txt"), lista);
  EXPECT_EQ(lista, (QStringList{".nascosto.txt", "a.TXT"}));
  ElencoFile(d.filePath("*"), lista);
  EXPECT_EQ(lista.size(), 3);  // the folder "sotto" left out

  EXPECT_FALSE(CancellaCartella(""));
  EXPECT_FALSE(CancellaCartella("/"));
  EXPECT_FALSE(CancellaCartella(d.filePath("manca")));
  EXPECT_TRUE(CancellaCartella(d.filePath("sotto")));
  EXPECT_FALSE(QFileInfo::exists(d.filePath("sotto")));

  EXPECT_EQ(GetCartellaSpeciale("DESKTOP"), cartellaDesktop());
  EXPECT_EQ(GetCartellaSpeciale("qualsiasi"), cartellaDesktop());
  EXPECT_FALSE(GetCartellaSpeciale("APPDATA").isEmpty());
  EXPECT_NE(GetCartellaSpeciale("APPDATA"), cartellaDesktop());
}

TEST(SalvaTestoSuFile, CreaCartellaESostituisce) {
  QTemporaryDir dir;
  const QString p = dir.filePath("nuova/cartella/nota.txt");
  ASSERT_TRUE(SalvaTestoSuFile(QString::fromUtf8("prima riga più lunga\r\n"), p));
  ASSERT_TRUE(SalvaTestoSuFile(QString::fromUtf8("è"), p));
  EXPECT_EQ(leggi(p), QString::fromUtf8("è").toUtf8());
  scrivi(dir.filePath("file"), "x");
  EXPECT_FALSE(SalvaTestoSuFile("y", dir.filePath("file/dentro.txt")));  // a file in the way
}

TEST(Combo, UnaVocePerImmagine) {
  QComboBox combo;
  combo.addItem("vecchia");
  QPixmap px(4, 4);
  px.fill(Qt::red);
  CaricaImageCombo(&combo, {QIcon(px), QIcon(px), QIcon(px)});
  ASSERT_EQ(combo.count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(combo.itemText(i), "");
    EXPECT_EQ(combo.itemData(i).toInt(), i);
    EXPECT_FALSE(combo.itemIcon(i).isNull());
  }
}

TEST(Internet, RispondeSenzaBloccare) {
  (void)InternetConnesso();  // no network assumption: it must answer, either way
  SUCCEED();
}

// ---- Excel ----

namespace {

QString creaCartella(const QTemporaryDir& dir, const QString& nome, const QList<QStringList>& fogli) {
  CartellaExcel c;
  for (int i = 0; i < fogli.size(); ++i) {
    if (i == 0)
      c.nuova(fogli[i].constFirst());
    else
      c.inserisciFoglio(i + 1).rinomina(fogli[i].constFirst());
    for (int col = 1; col < fogli[i].size(); ++col) c.foglio(i + 1).impostaCella(1, col, fogli[i][col]);
  }
  const QString p = dir.filePath(nome);
  EXPECT_TRUE(c.salva(p));
  return p;
}

}  // namespace

TEST(ApriFileExcel, SchedeEFoglioScelto) {
  QTemporaryDir dir;
  const QString p = creaCartella(dir, "listino.xls", {{"Uno", "a"}, {"Due", "b"}, {"Tre", "c"}});
  CartellaExcel excel;
  QTabBar schede;
  schede.addTab("vecchia");
  ASSERT_TRUE(ApriFileExcel(p, excel, &schede, 2));
  ASSERT_EQ(schede.count(), 3);
  EXPECT_EQ(schede.tabText(0), "Uno");
  EXPECT_EQ(schede.tabText(2), "Tre");
  EXPECT_EQ(schede.currentIndex(), 1);
  EXPECT_EQ(excel.foglioAttivo()->nome(), "Due");
  ASSERT_TRUE(ApriFileExcel(p, excel, nullptr, 9));
  EXPECT_EQ(excel.numeroFoglioAttivo(), 1);
  ASSERT_TRUE(ApriFileExcel(p, excel, nullptr, 0));
  EXPECT_EQ(excel.numeroFoglioAttivo(), 1);
  EXPECT_FALSE(ApriFileExcel(dir.filePath("manca.xls"), excel, &schede, 1));
  scrivi(dir.filePath("finto.xls"), "CODICE;DESCR\r\n");
  EXPECT_FALSE(ApriFileExcel(dir.filePath("finto.xls"), excel, &schede, 1));
  EXPECT_FALSE(excel.aperta());
}

TEST(TrovaColonnaExcel, IntestazioneInMaiuscoloUltimaVince) {
  QTemporaryDir dir;
  const QString p = creaCartella(dir, "c.xlsx", {{"Dati", "Codice", "Descrizione", "codice", "Prezzo"}});
  CartellaExcel excel;
  ASSERT_TRUE(ApriFileExcel(p, excel, nullptr, 1));
  EXPECT_EQ(TrovaColonnaExcel(excel, "CODICE"), 3);
  EXPECT_EQ(TrovaColonnaExcel(excel, "DESCRIZIONE"), 2);
  EXPECT_EQ(TrovaColonnaExcel(excel, "Prezzo"), -1);  // compared as given
  EXPECT_EQ(TrovaColonnaExcel(excel, "IVA"), -1);
  EXPECT_EQ(TrovaColonnaExcel(CartellaExcel(), "CODICE"), -1);
}

TEST(ScriviFoglioDati, NuovaEDavantiAFogliEsistenti) {
  const TabellaEsportazione t{{"Codice", "Prezzo", "Data"},
                              {kTesto, QMetaType::fromType<double>(), QMetaType::fromType<QDate>()},
                              {{QString("A1"), 2.5, QDate(2024, 1, 31)}, {QString("B2"), QVariant(), QVariant()}}};
  CartellaExcel nuova;
  ScriviFoglioDati(nuova, t);
  ASSERT_EQ(nuova.numeroFogli(), 1);
  EXPECT_EQ(nuova.foglio(1).nome(), "Dati");
  EXPECT_EQ(nuova.foglio(1).cella(1, 1), QVariant(QString("CODICE")));
  EXPECT_EQ(nuova.foglio(1).cella(2, 2), QVariant(2.5));
  EXPECT_EQ(nuova.foglio(1).cella(2, 3), QVariant(QDate(2024, 1, 31)));
  EXPECT_FALSE(nuova.foglio(1).cella(3, 2).isValid());

  // Over an older export the new first sheet keeps its own name and the old ones stay behind.
  ScriviFoglioDati(nuova, t);
  ASSERT_EQ(nuova.numeroFogli(), 2);
  EXPECT_NE(nuova.foglio(1).nome(), "Dati");
  EXPECT_EQ(nuova.foglio(2).nome(), "Dati");
  EXPECT_EQ(nuova.numeroFoglioAttivo(), 1);

  CartellaExcel altra;
  altra.nuova("Clienti");
  ScriviFoglioDati(altra, t);
  EXPECT_EQ(altra.foglio(1).nome(), "Dati");
  EXPECT_EQ(altra.foglio(2).nome(), "Clienti");
}
