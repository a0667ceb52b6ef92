// The wholesaler document import: 2,000 documents of 10 rows each in coding 1 (fixed-width
// text), 0 (dBase header and detail tables) and 10 (CSV, one file per document), read into the
// window's lists with their STATO lookups on IMPORTATI.FDB, beside a bare pass that splits the
// same lines or records into the same fields and runs one prepared count per document.
// Targets: each reading at least 50 % of its bare pass's speed; 20,000 rows under 3 s.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/FileCsvExcel.h"
#include "einvoice/ImportazioneDocumenti.h"
#include "einvoice/LettoriDocumenti.h"
#include "platform/Codifica.h"
#include "platform/FbClient.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IniFile.h"
#include "platform/IstruzioniFb.h"
#include "platform/RecordFissi.h"
#include "platform/TabellaDbf.h"
#include "platform/dataset/MemTable.h"
#include "schema/StrutturaDatabase.h"
#include "tests/support/ScriviDbf.h"

namespace {

// Pads to seven digits, so 42 becomes "0000042". The three formats share this number, and the bare
// pass over the fixed-width text cuts exactly seven characters for it; a longer number would not
// be shortened here and would no longer fit that cut.
QString Numero(int n) { return QString::number(n).rightJustified(7, u'0'); }

// A short write counts as a failure, as does a file that cannot be opened. The folder must already
// exist, since opening a file does not create it.
bool Scrivi(const QString& file, const QByteArray& testo) {
  QFile f(file);
  return f.open(QIODevice::WriteOnly) && f.write(testo) == testo.size();
}

// The fields a reader takes from a row, as the bare pass keeps them.
struct Campi {
  QString chiave, codice, descrizione, um;
  double qta = 0, importo = 0;
};

// One prepared count per document, as the lists' STATO.
class Conteggio {
 public:
  // The statement is prepared once and reused for every count, so the bare pass pays for execution
  // and not for repeated preparation. Forward-only spares the driver from keeping rows for
  // scrolling back.
  explicit Conteggio(const QSqlDatabase& db) : q_(db) {
    q_.setForwardOnly(true);
    q_.prepare("select count(*) from DOCIMPORTATI where GROSSISTA = ? and CHIAVE = ?");
  }
  int operator()(const QString& codifica, const QString& chiave) {
    q_.bindValue(0, codifica);
    q_.bindValue(1, chiave);
    // A failed query gives -1, which stays distinct from a count of 0. The passes test for >= 0,
    // so a document not yet imported still adds to their total, and only a database error leaves
    // it out.
    const int n = q_.exec() && q_.next() ? q_.value(0).toInt() : -1;
    // Closes the cursor but keeps the statement prepared, ready for the next pair of values.
    q_.finish();
    return n;
  }

 private:
  QSqlQuery q_;
};

// The bare pass over coding 1's file.
int NudoTesto(const QString& file, Conteggio& conta) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // The whole file is decoded at once. The last line also ends in CRLF, and skipping empty parts
  // keeps that from producing an empty extra row.
  const QStringList righe = orv::decodificaTesto(f.readAll()).split(QStringLiteral("\r\n"),
                                                                    Qt::SkipEmptyParts);
  QList<Campi> letti;
  letti.reserve(righe.size());
  QString precedente;
  int documenti = 0;
  for (const QString& r : righe) {
    Campi c;
    // Positions count from 0: seven characters of number from 9 and four of year from 5 give
    // "0000001/2024", the same form in which main stores the already imported keys of coding 1.
    c.chiave = r.mid(9, 7) + u'/' + r.mid(5, 4);
    c.codice = r.mid(38, 20).trimmed();
    c.descrizione = r.mid(58, 60).trimmed();
    c.um = r.mid(118, 2).trimmed();
    // The text holds whole numbers with implied decimals: 12500 / 1000 is 12.5 for the quantity,
    // and 1234500 / 100000 is 12.345 for the amount on the next line. Text that is not a number
    // gives 0.
    c.qta = r.mid(120, 11).trimmed().toInt() / 1000.0;
    c.importo = r.mid(131, 13).trimmed().toInt() / 100000.0;
    // Rows of one document are adjacent in the generated file, so a change of key marks a new
    // document and its ten rows cost one count. Rows of mixed documents would be counted again at
    // each change. The first row always differs from the empty starting key.
    if (c.chiave != precedente && conta(QStringLiteral("1"), c.chiave) >= 0) ++documenti;
    precedente = c.chiave;
    letti << c;
  }
  return documenti;
}

// The bare pass over coding 0's two tables.
int NudoDbf(const QString& testa, const QString& dettaglio, Conteggio& conta) {
  orv::TabellaDbf t, d;
  if (!t.Apri(testa) || !d.Apri(dettaglio)) return -1;
  QHash<QString, QList<Campi>> righe;
  // The detail table is read to its end before the headers, because the header loop looks up its
  // rows in this map.
  while (d.Prossimo()) {
    Campi c;
    c.codice = d.Testo(2);
    c.descrizione = d.Testo(4) + u' ' + d.Testo(5);
    c.qta = d.Numero(6).value_or(0);
    c.importo = d.Numero(8).value_or(0);
    // The key is year and number with a control character between them, so that the two texts
    // cannot run together into the key of a different pair. The header loop builds the same key
    // from its own columns 2 and 1.
    righe[d.Testo(0) + u'\x1f' + d.Testo(1)] << c;
  }
  int documenti = 0;
  while (t.Prossimo()) {
    // Number followed by date, as in "000000120240615", which matches the keys main inserts for
    // coding 0.
    const QString chiave = t.Testo(1).trimmed() + t.Testo(0);
    if (conta(QStringLiteral("0"), chiave) >= 0) ++documenti;
    // Fetching a document's rows belongs to the timed work, though nothing reads them afterwards.
    // A header without details gets an empty list.
    QList<Campi> sue = righe.value(t.Testo(2) + u'\x1f' + t.Testo(1));
    Q_UNUSED(sue);
  }
  return documenti;
}

// The bare pass over coding 10's files.
int NudoCsv(const QStringList& file, Conteggio& conta) {
  int documenti = 0;
  QList<Campi> letti;
  for (const QString& nome : file) {
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QStringList righe = orv::decodificaTesto(f.readAll()).split(QStringLiteral("\r\n"),
                                                                      Qt::SkipEmptyParts);
    QString chiave;
    for (int i = 0; i < righe.size(); ++i) {
      QStringList campi;
      orv::DividiRigaCSV(campi, righe.at(i), QStringLiteral(";"), QString());
      // The first line of each file is the document's header, ";;;0000001;15/06/2024;ORD0000001",
      // whose field 3 counting from 0 is the number. It gives the key for the rows below it and
      // triggers the file's single count, then is left out of the rows.
      if (i == 0) {
        chiave = campi.value(3).trimmed();
        if (conta(QStringLiteral("10"), chiave) >= 0) ++documenti;
        continue;
      }
      Campi c;
      c.chiave = chiave;
      c.codice = campi.value(2).trimmed();
      c.descrizione = campi.value(4).trimmed();
      // The generator writes decimals with a comma here (12,345 and 12,5), hence the regional
      // reader. A value it cannot read becomes 0.
      c.importo = orv::leggiNumeroRegionale(campi.value(5).trimmed()).value_or(0);
      c.qta = orv::leggiNumeroRegionale(campi.value(6).trimmed()).value_or(0);
      letti << c;
    }
  }
  return documenti;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Declared ahead of the database objects, so the folders are deleted after those have been
  // destroyed.
  QTemporaryDir fb, dir;
  // Exit code 2 stands for a preparation that failed; 1 is kept for wrong counts or a missed
  // target.
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const int documenti = orv::bench::Dimensione(2000, 20);
  const int perDocumento = 10;
  const QDir cartella(dir.path());
  {
    orv::IniFile ini(cartella.filePath("CFGDB.txt"));
    ini.impostaValore("Generale", "Protocol", "Local");
    // The imported-documents database goes beside the main one.
    ini.impostaValore("ARCHIVIO", "Database", cartella.filePath("OVRK.FDB"));
    // The configuration has to be on disk before dm is built below on the same folder.
    if (!ini.salva()) return 2;
  }

  // The files, each coding in a folder of its own.
  for (const char* c : {"c1", "c0", "c10"}) cartella.mkpath(c);
  const orv::TracciatoFisso& t1 = *orv::TracciatoGrossista(1);
  QByteArray testo;
  QList<QVariantList> teste, righeDbf;
  QStringList fileCsv;
  // One loop writes the same documents in all three forms, with the same numbers, codes,
  // quantities and prices, so the codings can be held to the same expected counts.
  for (int d = 0; d < documenti; ++d) {
    const QString numero = Numero(d + 1);
    teste << QVariantList{"20240615", numero, 2024, "VENDITA"};
    QByteArray csv = QStringLiteral(";;;%1;15/06/2024;ORD%1\r\n").arg(numero).toUtf8();
    for (int r = 0; r < perDocumento; ++r) {
      // Numbered across documents: row 4 of document 3 is 3 * 10 + 4, so ART34, and no code comes
      // twice.
      const QString codice = QStringLiteral("ART%1").arg(d * perDocumento + r);
      testo += *t1.scrivi({{"ANNO", "2024"}, {"NUMERO", numero}, {"DATA", "20240615"},
                           {"CODICE", codice}, {"DESCRIZIONE", "Tubo multistrato 16x2"},
                           {"UM", "MT"}, {"QTA", "12500"}, {"IMPORTO", "1234500"},
                           {"RIFORDINE", "ORD"}}) +
               "\r\n";
      righeDbf << QVariantList{2024, numero, codice, "AIN", "Tubo multistrato", "16x2",
                               12.5, 1, 12.345, 140.0, "022"};
      csv += QStringLiteral(";;%1;;Tubo multistrato 16x2;12,345;12,5\r\n").arg(codice).toUtf8();
    }
    fileCsv << cartella.filePath(QStringLiteral("c10/%1.csv").arg(numero));
    if (!Scrivi(fileCsv.last(), csv)) return 2;
  }
  if (!Scrivi(cartella.filePath("c1/ddt.txt"), testo)) return 2;
  if (!orv::test::scriviDbf(cartella.filePath("c0/T_DDT.DBF"),
                            {{"TEDT", 'C', 8}, {"TENR", 'C', 10}, {"TEANNO", 'N', 4},
                             {"TECDO", 'C', 20}},
                            teste) ||
      !orv::test::scriviDbf(cartella.filePath("c0/D_DDT.DBF"),
                            {{"FTANNO", 'N', 4}, {"FTNR", 'C', 10}, {"FTAFO", 'C', 20},
                             {"FTAIN", 'C', 20}, {"FTDEX1", 'C', 40}, {"FTDEX2", 'C', 40},
                             {"FTQTA", 'N', 12, 3}, {"FTMLT0", 'N', 6}, {"FTPUN", 'N', 12, 4},
                             {"FTPU", 'N', 12, 4}, {"FTAIV", 'C', 3}},
                            righeDbf))
    return 2;

  // IMPORTATI.FDB as the window's first connection makes it, its structure as the start makes
  // it, the three sources and one document in ten already imported.
  orv::TDM_RK dm(nullptr, dir.path(), dir.path());
  dm.setInterazione(&silenziosa);
  orv::ImportazioneDocumenti imp(dm);
  imp.InitGrossista(QStringLiteral("1"));
  // The connection opened by InitGrossista is needed by everything that follows: the structure
  // check, the seeded rows and the prepared counts.
  if (!imp.Connesso()) return 2;
  {
    orv::StrutturaDatabase struttura(dir.path());
    struttura.tracciati().TitoloApplicazione = orv::TitoloProgrammaPrincipale;
    // The tables must exist before the inserts into AUTORIZZAZIONI and DOCIMPORTATI below.
    struttura.ControlloTracciatiIMPODOC(imp.Connessione());
  }
  for (const auto& [codifica, sotto] :
       QList<QPair<QString, QString>>{{"1", "c1"}, {"0", "c0"}, {"10", "c10"}}) {
    if (!orv::EseguiControllato(imp.Connessione(),
                                "insert into AUTORIZZAZIONI (GROSSISTA, CARTELLA, TESTA, "
                                "DETTAGLIO, LISTINO, CODIFICA, KEYGEST, ICONA, VOCEMENU) values "
                                "(?, ?, 'T_DDT.DBF', 'D_DDT.DBF', 'L', ?, '01', 1, ?)",
                                {"G" + codifica, cartella.filePath(sotto), codifica, codifica}))
      return 2;
    // A step of ten marks documents 1, 11, 21 and so on as imported: 200 of 2,000 for each coding.
    // The STATO lookups therefore meet both outcomes.
    for (int d = 0; d < documenti; d += 10) {
      const QString n = Numero(d + 1);
      // Each coding has its own key form, and these must equal the keys built by the bare passes:
      // "0000001/2024" for 1, "000000120240615" for 0 and plain "0000001" for 10.
      const QString chiave = codifica == "1" ? n + "/2024" : codifica == "0" ? n + "20240615" : n;
      orv::EseguiControllato(imp.Connessione(),
                             "insert into DOCIMPORTATI (GROSSISTA, CHIAVE, DATA, DESTINAZIONE) "
                             "values (?, ?, current_date, 1)",
                             {codifica, chiave});
    }
  }

  std::printf("load average: %s\n", qPrintable(orv::bench::carico()));
  bool riuscito = true;
  struct Passo {
    const char* codifica;
    const char* nome;
    std::function<int(Conteggio&)> nudo;
  };
  const QList<Passo> passi = {
      {"1", "fixed-width text", [&](Conteggio& c) { return NudoTesto(cartella.filePath("c1/ddt.txt"), c); }},
      {"0", "dBase tables",
       [&](Conteggio& c) {
         return NudoDbf(cartella.filePath("c0/T_DDT.DBF"), cartella.filePath("c0/D_DDT.DBF"), c);
       }},
      {"10", "CSV files", [&](Conteggio& c) { return NudoCsv(fileCsv, c); }}};
  for (const Passo& p : passi) {
    if (imp.InitGrossista(QLatin1String(p.codifica)) != QLatin1String(p.codifica)) return 2;
    int letti = 0, righe = 0;
    const double lettura = orv::bench::MedianaMs([&] {
      // Every generated document is dated 15 June 2024, so this month and year cover them all. The
      // two record counts are overwritten in each round, and the check below sees those of the
      // last.
      imp.Leggi(QStringLiteral("GIUGNO"), QStringLiteral("2024"));
      letti = imp.TListaDoc().RecordCount();
      righe = imp.TDettDoc().RecordCount();
    }, 3);
    Conteggio conta(imp.Connessione());
    int nudi = 0;
    const double nudo = orv::bench::MedianaMs([&] { nudi = p.nudo(conta); }, 3);
    // Times are inverted into a speed ratio: a bare pass of 100 ms against a reading of 125 ms
    // gives 0.8, printed as 80 %.
    const double velocita = nudo / lettura;
    std::printf("coding %s (%s): %d documents, %d rows read in %.0f ms; bare pass %.0f ms "
                "(%d counts); speed %.0f %% of the bare pass (target 50 %%), rows under 3 s: %s\n",
                p.codifica, p.nome, letti, righe, lettura, nudo, nudi, velocita * 100,
                lettura < 3000 ? "yes" : "NO");
    // The speeds compare only if both sides handled the same work, so a wrong number of documents,
    // rows or counts ends the run before the target is considered.
    if (letti != documenti || righe != documenti * perDocumento || nudi != documenti) {
      std::fprintf(stderr, "coding %s: %d documents, %d rows, %d counts\n", p.codifica, letti,
                   righe, nudi);
      return 1;
    }
    // A missed target is remembered without stopping, so the remaining codings are still measured
    // and printed.
    riuscito = riuscito && velocita >= 0.5 && lettura < 3000;
  }
  // A small run checks that everything works; its times are too short to judge, so the targets do
  // not affect the exit code.
  if (orv::bench::Piccolo()) return 0;
  return riuscito ? 0 : 1;
}
