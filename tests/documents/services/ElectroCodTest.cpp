// The ElectroCod classification into the item tree on a real database, and the tool's commands
// `electrocod` and `decimali`.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "documents/services/ElectroCod.h"
#include "platform/Codifica.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// CR LF lines in the Windows code page; the last one without its line end.
QString FileCsv(Ambiente& a, const char* nome, const QStringList& righe) {
  const QString percorso = QDir(a.cartella()).filePath(QString::fromLatin1(nome));
  QFile f(percorso);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  // The accented letter becomes a single byte, as the import has to read it. The file is flushed
  // and closed when f goes out of scope, before the caller uses the path.
  f.write(codificaWindows1252(righe.join(QStringLiteral("\r\n"))));
  return percorso;
}

// The fourth line has no separator and is the one to be refused. The first has a third field,
// which does not reach the description.
const QStringList kPrimo = {
    R"("01";"Cavi elettrici";"altro")", R"("010";"Bassa tensione")",
    R"("0101";"Unipolari è ")", R"(solo un codice)", R"("02";"Tubi")"};
// The same four codes with changed descriptions and no bad line, for the second import.
const QStringList kSecondo = {R"("01";"Cavi")", R"("010";"Bassa tensione 2")",
                              R"("0101";"Unipolari")", R"("02";"Tubi e canaline")"};

// The helpers find nodes by CODICECOMPLETO, a dotted path: the first two characters of a code form
// one step and each further character another, so 0101 is EC.01.0.1.
class ElectroCod : public DocumentoSuDatabase {
 protected:
  // The root EC is counted as well. dove is appended to the condition as it is, so it has to begin
  // with " and".
  qint64 Conta(const QString& dove = QString()) {
    return a.Sql("select count(*) from ALBEROARTICOLI where CODICECOMPLETO starting with 'EC'" +
                 dove)
        .toLongLong();
  }
  QString Descrizione(const char* completo) {
    return a.Sql("select DESCRIZIONE from ALBEROARTICOLI where CODICECOMPLETO = ?",
                 {QString::fromLatin1(completo)})
        .toString();
  }
  // A missing node gives 0, so comparing two identifiers proves little unless the nodes are known
  // to exist.
  qint64 Id(const char* completo) {
    return a.Sql("select ID from ALBEROARTICOLI where CODICECOMPLETO = ?",
                 {QString::fromLatin1(completo)})
        .toLongLong();
  }
};

TEST_F(ElectroCod, OgniRigaDiventaUnNodoDellAlbero) {
  const EsitoElectroCod e = ImportaElectroCodFromCSV(a.db(), FileCsv(a, "ec.csv", kPrimo));
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  // Four of the five lines: the bad one is reported by its position in the file, counted from 1,
  // and neither stops the import nor clears ok.
  EXPECT_EQ(e.importati, 4);  // the last line too
  ASSERT_EQ(e.errori.size(), 1);
  EXPECT_TRUE(e.errori[0].startsWith("Riga 4:")) << e.errori[0].toStdString();
  // Four nodes from the file plus the root, which the import creates itself.
  EXPECT_EQ(Conta(), 5);
  EXPECT_EQ(Descrizione("EC"), "ELECTROCOD");
  // Two characters: a first-level node under the one root.
  EXPECT_EQ(a.Sql("select PARENTID from ALBEROARTICOLI where ID = ?", {Id("EC.01")}).toLongLong(),
            Id("EC"));
  EXPECT_EQ(a.Sql("select LIVELLO from ALBEROARTICOLI where ID = ?", {Id("EC.01")}).toInt(), 1);
  EXPECT_EQ(Descrizione("EC.01"), "CAVI ELETTRICI");
  // Each further character one more level: EC0101 is 1 under EC010 (0 under EC01).
  EXPECT_EQ(Descrizione("EC.01.0"), "BASSA TENSIONE");
  EXPECT_EQ(Descrizione("EC.01.0.1").trimmed(), "UNIPOLARI");  // the accented letter dropped
  EXPECT_EQ(a.Sql("select LIVELLO from ALBEROARTICOLI where ID = ?", {Id("EC.01.0.1")}).toInt(), 3);
  EXPECT_EQ(Descrizione("EC.02"), "TUBI");
}

TEST_F(ElectroCod, UnaSecondaImportazioneAggiornaSenzaAggiungere) {
  ASSERT_TRUE(ImportaElectroCodFromCSV(a.db(), FileCsv(a, "ec.csv", kPrimo)).ok);
  // The identifier is kept to show that the node is updated in place; deleting and inserting it
  // again could give it a new one.
  const qint64 foglia = Id("EC.01.0.1");
  const EsitoElectroCod e = ImportaElectroCodFromCSV(a.db(), FileCsv(a, "ec2.csv", kSecondo));
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_EQ(e.importati, 4);
  EXPECT_TRUE(e.errori.isEmpty());
  EXPECT_EQ(Conta(), 5);
  EXPECT_EQ(Id("EC.01.0.1"), foglia);
  EXPECT_EQ(Descrizione("EC.01"), "CAVI");
  EXPECT_EQ(Descrizione("EC.01.0"), "BASSA TENSIONE 2");
  EXPECT_EQ(Descrizione("EC.02"), "TUBI E CANALINE");
}

TEST_F(ElectroCod, FileMancanteNonScriveNulla) {
  const EsitoElectroCod e =
      ImportaElectroCodFromCSV(a.db(), QDir(a.cartella()).filePath("manca.csv"));
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.errore.contains("manca.csv"));
  // Zero means that not even the root was created, so the file is found missing before anything is
  // left in the tree.
  EXPECT_EQ(Conta(), 0);
}

using Risposta = UscitaStrumento;

Risposta Strumento(Ambiente& a, const QStringList& argomenti) {
  return EseguiOrvDocumento(a.percorsoDatabase(), argomenti);
}

// The exit codes differ: 0 when the import ran, even with a refused line; 1 when the file is
// missing; 2 when the argument is not given.
TEST_F(ElectroCod, Strumento) {
  const Risposta r = Strumento(a, {"electrocod", FileCsv(a, "ec.csv", kPrimo)});
  ASSERT_EQ(r.codice, 0) << r.errori.toStdString();
  EXPECT_EQ(r.json.object().value("importati").toInt(), 4);
  EXPECT_EQ(r.json.object().value("errori").toArray().size(), 1);
  const Risposta manca = Strumento(a, {"electrocod", QDir(a.cartella()).filePath("manca.csv")});
  EXPECT_EQ(manca.codice, 1);
  EXPECT_TRUE(manca.errori.contains("manca.csv"));
  EXPECT_EQ(Strumento(a, {"electrocod"}).codice, 2);
}

TEST_F(ElectroCod, StrumentoDecimali) {
  const Risposta r = Strumento(a, {"decimali", "[12.5,1.2345]"});
  ASSERT_EQ(r.codice, 0) << r.errori.toStdString();
  // The format follows the decimals each number needs, with two as the result for 12.5 and four
  // for 1.2345.
  EXPECT_EQ(r.json.array(), (QJsonArray{"#,##0.00", "#,##0.0000"}));
  // A single element that is not a number refuses the whole list, with the same code as text that
  // is not JSON.
  EXPECT_EQ(Strumento(a, {"decimali", "[12.5,\"x\"]"}).codice, 2);
  EXPECT_EQ(Strumento(a, {"decimali", "non json"}).codice, 2);
}

}  // namespace
