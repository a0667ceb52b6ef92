// The ElettroVeneta list loaded by the one loader into a copy of a started price-list database:
// the rows and their prices, the catalogue rows, the progress messages, and broken files that
// are refused whole, the old list left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "importer/CaricatoreListino.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/ImportazioneMolvrade.h"
#include "importer/LoghiGrossisti.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::EseguiSql;
using orv::test::ValoreSql;

// One article line of the list, as the wholesaler writes it.
struct Articolo {
  // Cases fill this by position (sigla, codice, prezzo, sc1, netto, pezzi), so reordering the
  // members would silently change every list below. Numbers are texts with a decimal comma, as
  // they stand in the file.
  QString sigla{}, codice{};
  QString prezzo = "10,000", sc1{}, netto{}, pezzi = "1";
  QString descrizione = "ARTICOLO";
};

// Builds the line with the importer's own layout, so the tests hold no column positions of their
// own except where conCampo damages a field. The producer is derived from the sigla, which is why
// the catalogue checks expect names such as "PROD ABB".
QByteArray riga(const Articolo& a) {
  QString errore;
  const auto r = orv::ImportaElettroVeneta::Tracciato().scrivi(
      {{"DESCRIZIONE", a.descrizione}, {"CODICE", a.codice}, {"SIGLA", a.sigla}, {"UM", "PZ"},
       {"PRZPUBBLICO", a.prezzo}, {"SC1", a.sc1}, {"NETTO", a.netto}, {"PRODUTTORE", "PROD " + a.sigla},
       {"NPEZZI", a.pezzi}},
      &errore);
  // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that returns a
  // value; a refused line comes back empty.
  EXPECT_TRUE(r.has_value()) << errore.toStdString();
  return r.value_or(QByteArray());
}

// A field overwritten by hand: what the layout writer would refuse to write.
QByteArray conCampo(QByteArray r, int inizio, const QByteArray& testo) {
  // `inizio` counts from 1. As many bytes are replaced as are written, so the line keeps its
  // length and is not taken for a truncated one: five characters at 243 cover bytes 243 to 247,
  // the end of the 247-character layout.
  r.replace(inizio - 1, testo.size(), testo);
  return r;
}

class CaricamentoElettroVeneta : public ::testing::Test {
 protected:
  // Each test gets its own database copy and work folder. A fatal failure here makes googletest
  // skip the test body, so no test runs without a connection.
  void SetUp() override {
    ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
    dm.CartellaTemporanea = lavoro.filePath("LIS");
    QDir().mkpath(dm.CartellaTemporanea);
  }

  // The list file, its lines ended by CR LF (the last one too unless `chiusa` is false).
  QString file(const QList<QByteArray>& righe, bool chiusa = true,
               const QString& nome = "LISTINO.TXT") {
    QDir().mkpath(lavoro.filePath("in"));
    const QString percorso = QDir(lavoro.filePath("in")).filePath(nome);
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The separator goes between lines only, so the last line ends without CR LF unless the next
    // step adds it. An empty list gives an empty file in both cases.
    QByteArray dati = righe.isEmpty() ? QByteArray() : righe.join("\r\n");
    if (chiusa && !righe.isEmpty()) dati += "\r\n";
    f.write(dati);
    return percorso;
  }

  // Runs the whole path of one load: a context for the reader, the reader, then the loader that
  // draws rows from it. Progress texts pile up in `messaggi` across calls, so a test that loads
  // twice must clear them if it wants only the second load's.
  orv::EsitoCaricamento carica(const QString& percorso, QDate decorrenza = QDate(2024, 3, 1),
                               QFile* log = nullptr) {
    orv::ContestoLettore c;
    c.nomeFile = percorso;
    c.gruppo = "ELETTROVENETA";
    c.decorrenza = decorrenza;
    // A fixed today, different from the default start date, keeps the results independent of the
    // day the tests run and shows which of the two dates ends up stored.
    c.oggi = QDate(2024, 3, 5);
    c.cartellaTemporanea = dm.CartellaTemporanea;
    c.dm = &dm;
    orv::ImportaElettroVeneta lettore(c);
    orv::CaricatoreListino caricatore(dm);
    caricatore.gruppo = c.gruppo;
    caricatore.inviaAvanzamento = [this](const QString& t) { messaggi << t; };
    caricatore.eventi = {};
    caricatore.LogFile = log;
    return caricatore.Carica(lettore);
  }

  // Rows of one partition table; the letter becomes part of the table name, with "0" for a sigla
  // that does not begin with a letter.
  int righe(const QString& lettera) {
    return ValoreSql(dm.Connessione(), "select count(*) from ELETTROVENETA_" + lettera).toInt();
  }
  int tutte() {
    int n = 0;
    for (const QString& l : orv::listino::Lettere()) n += righe(l);
    return n;
  }
  // The group's catalogue as one text, sorted by sigla so that the order of loading does not
  // matter: fields are joined by a bar and rows by a semicolon, which lets a single comparison
  // also catch extra or missing rows.
  QString catalogo() {
    QSqlQuery q(dm.Connessione());
    EXPECT_TRUE(q.exec("select SIGLA, DENOMINAZIONE, TIPO, FILETIPO, ULTIMOAGGIORNAMENTO from "
                       "ELENCOLIS where GRUPPO = 'ELETTROVENETA' order by SIGLA"));
    QStringList out;
    while (q.next())
      out << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                      q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                      q.value(4).toDate().toString(Qt::ISODate));
    return out.join("; ");
  }

  // The order of these members matters: the data module is built from the folder, so the folder
  // must come first, and it is then destroyed last, after the module that uses its database.
  orv::test::CartellaListini cartella;
  orv::TDMMolvrade dm{cartella.cartella()};
  QTemporaryDir lavoro;
  QStringList messaggi;
};

// One line for each kind of partition: ABB goes to A, BTI to B, and 9CO, which begins with a
// digit, to 0. The first line also has a list price of 100 with a 10 percent discount, which the
// net price check at 90 relies on.
TEST_F(CaricamentoElettroVeneta, TreRigheNellePartizioniNelCatalogoEMessaggi) {
  const QString f = file({riga({"ABB", "X1", "100,000", "10", "90,000"}), riga({"BTI", "Y2"}),
                          riga({"9CO", "Z3"})});
  ASSERT_EQ(orv::Identifica(f, dm.CartellaTemporanea), orv::formato::ElettroVeneta);

  const orv::EsitoCaricamento e = carica(f);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(e.righeLette, 3);
  EXPECT_EQ(e.righeScritte, 3);
  EXPECT_EQ(e.righeScartate, 0);
  EXPECT_EQ(righe("A"), 1);
  EXPECT_EQ(righe("B"), 1);
  EXPECT_EQ(righe("0"), 1);
  // The date stored is the start date passed to the load, 1 March, not the context's today, 5
  // March.
  EXPECT_EQ(catalogo().toStdString(),
            "9CO|PROD 9CO|FILE|MOLVRADE.EXE|2024-03-01; ABB|PROD ABB|FILE|MOLVRADE.EXE|2024-03-01; "
            "BTI|PROD BTI|FILE|MOLVRADE.EXE|2024-03-01");
  ASSERT_FALSE(messaggi.isEmpty());
  // A progress text is group, current row, total and caption joined by plus signs. The closing one
  // has -1 in place of all the numbers, which marks the end of the import.
  EXPECT_EQ(messaggi.first(), "ELETTROVENETA+1+3+1 di 3");
  EXPECT_EQ(messaggi.last(), "ELETTROVENETA+-1+-1+-1 di -1");
  EXPECT_TRUE(messaggi.contains("ELETTROVENETA+1+3+Finalizzazione..."));
  // The catalogue icon: the wholesaler's small logo as a bitmap file.
  const QByteArray ico =
      ValoreSql(dm.Connessione(), "select first 1 ICO from ELENCOLIS where GRUPPO = 'ELETTROVENETA'").toByteArray();
  EXPECT_EQ(ico, orv::LogoPiccoloBmp(2));
  EXPECT_TRUE(ico.startsWith("BM"));
  EXPECT_EQ(QImage::fromData(ico).size(), QSize(32, 16));
  // The trigger's net price: the list price less the line's discount.
  EXPECT_DOUBLE_EQ(ValoreSql(dm.Connessione(),
                             "select PRZNETTOBASE from ELETTROVENETA_A where SIGLACODICE = 'ABBX1'")
                       .toDouble(),
                   90.0);

  // A second load replaces the rows, it does not add to them.
  const orv::EsitoCaricamento di_nuovo = carica(file({riga({"ABB", "X1"})}));
  ASSERT_TRUE(di_nuovo.ok) << di_nuovo.messaggio.toStdString();
  // Just the new ABB row is left: the load also emptied partitions B and 0, for which the new file
  // has no lines, and the catalogue lost BTI and 9CO with them.
  EXPECT_EQ(tutte(), 1);
  EXPECT_EQ(catalogo().toStdString(), "ABB|PROD ABB|FILE|MOLVRADE.EXE|2024-03-01");
}

struct CasoRiga {
  // Also becomes the last part of the test's name, so it must be unique within the suite and made
  // of letters, digits and underscores.
  const char* nome;
  QByteArray riga;
  // expected, in the partition of `lettera` under `siglacodice`
  const char* lettera;
  const char* siglacodice;
  double prezzo, sc1;
  int pezzi;
};
// Without this, googletest would describe a failing case by dumping the bytes of the structure.
void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.nome; }

class ValoriRigaElettroVeneta : public CaricamentoElettroVeneta,
                                public ::testing::WithParamInterface<CasoRiga> {};

// Each case loads a file of one line and reads it back by its key, so the key's upper case and the
// choice of partition are checked along with the values. With a list price of 0,000, a discount of
// 30 and a net of 7,250, the stored price is 7.25 and the discount 0, since the net already has it
// taken off. A price that is not a number becomes 0 and a piece count that is not a whole number
// becomes 1; the row is kept in both cases.
TEST_P(ValoriRigaElettroVeneta, ComeLiScriveIlGrossista) {
  const CasoRiga& c = GetParam();
  const orv::EsitoCaricamento e = carica(file({c.riga}));
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(e.righeScritte, 1);
  QSqlQuery q(dm.Connessione());
  // The partition is put into the text because a table name cannot be a bound parameter; the key
  // is bound.
  ASSERT_TRUE(q.prepare(QStringLiteral("select PRZPUBBLICO, SC1, NPEZZI, VALUTA, RAEEVISIBLE from "
                                       "ELETTROVENETA_%1 where SIGLACODICE = ?")
                            .arg(c.lettera)));
  q.addBindValue(QString::fromLatin1(c.siglacodice));
  ASSERT_TRUE(q.exec());
  ASSERT_TRUE(q.next()) << "nessuna riga " << c.siglacodice;
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.prezzo);
  EXPECT_DOUBLE_EQ(q.value(1).toDouble(), c.sc1);
  EXPECT_EQ(q.value(2).toInt(), c.pezzi);
  EXPECT_EQ(q.value(3).toString(), "EUR");
  EXPECT_EQ(q.value(4).toString(), "N");
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ValoriRigaElettroVeneta,
    ::testing::Values(
        CasoRiga{"Normale", riga({"ABB", "X1", "12,500", "5", "", "10"}), "A", "ABBX1", 12.5, 5, 10},
        CasoRiga{"SiglaMinuscola", riga({"abb", "x1"}), "A", "ABBX1", 10, 0, 1},
        CasoRiga{"SiglaConSegno", riga({"-AB", "K"}), "0", "-ABK", 10, 0, 1},
        CasoRiga{"PrezzoZeroDiventaIlNetto", riga({"ABB", "X1", "0,000", "30", "7,250"}), "A",
                 "ABBX1", 7.25, 0, 1},
        CasoRiga{"PrezzoNonNumericoZero", conCampo(riga({"ABB", "X1"}), 107, "      abc,00000"),
                 "A", "ABBX1", 0, 0, 1},
        CasoRiga{"PezziNonInteriUno", conCampo(riga({"ABB", "X1"}), 243, "  1x2"), "A", "ABBX1",
                 10, 0, 1}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CaricamentoElettroVeneta, SiglaOCodiceVuotiSaltatiEDoppiConservati) {
  const orv::EsitoCaricamento e =
      carica(file({riga({"", "X1"}), riga({"ABB", ""}), riga({"ABB", "X1"}), riga({"ABB", "X1"})}));
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  // Skipped lines are those without a sigla or a code, and they do not make the load fail. They
  // are counted apart from righeScartate, which holds the rows the database refused.
  EXPECT_EQ(e.righeSaltate, 2);
  EXPECT_EQ(e.righeScritte, 2);
  // A replacing load inserts only: the group's tables carry no key, both rows stay.
  EXPECT_EQ(righe("A"), 2);
}

// A line of blanks ends the reading, so BTI after it is not loaded, yet the load succeeds with
// what came before. The notice is what tells the user that the list may be incomplete; its line
// number counts from 1.
TEST_F(CaricamentoElettroVeneta, RigaVuotaFermaLaLetturaEDettoAllUtente) {
  const orv::EsitoCaricamento e = carica(file({riga({"ABB", "X1"}), "   ", riga({"BTI", "Y2"})}));
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte(), 1);
  EXPECT_TRUE(e.avvisi.contains("lettura interrotta alla riga 2 (riga vuota)"))
      << e.avvisi.join(" / ").toStdString();
}

TEST_F(CaricamentoElettroVeneta, RigaRifiutataDalDatabaseContataERegistrata) {
  // The tables are created before the load so that a constraint can be added to one of them. The
  // test depends on the loader keeping existing tables: if it rebuilt them, the constraint would
  // vanish and no row would be refused.
  ASSERT_TRUE(dm.CreaTabellaListino("ELETTROVENETA"));
  EseguiSql(dm.Connessione(),
            "alter table ELETTROVENETA_B add constraint CK_PROVA check (CODICE <> 'RIFIUTATO')");
  QTemporaryDir cartellaLog;
  QFile log(cartellaLog.filePath("Log.txt"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  const orv::EsitoCaricamento e =
      carica(file({riga({"ABB", "X1"}), riga({"BTI", "RIFIUTATO"}), riga({"BTI", "Y2"})}), {2024, 3, 1},
             &log);
  log.close();
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(e.righeLette, 3);
  EXPECT_EQ(e.righeScritte, 2);
  EXPECT_EQ(e.righeScartate, 1);
  // The other BTI line is stored, so a refused row does not take its neighbours with it: three
  // read, two written, one discarded.
  EXPECT_EQ(righe("B"), 1);
  ASSERT_FALSE(e.avvisi.isEmpty());
  EXPECT_TRUE(e.avvisi.first().startsWith("Riga 2 scartata dal database: ")) << e.avvisi.first().toStdString();
  // The same file object is reopened for reading, which works only because it was closed after the
  // load; closing also flushed what the loader wrote.
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString testo = QString::fromUtf8(log.readAll());
  // The log names the same file line as the notice, and the constraint's name in it shows that the
  // database's own reason is passed on.
  EXPECT_TRUE(testo.startsWith("ATimes = 1500,    AOffset =0 - riga 2: ")) << testo.toStdString();
  EXPECT_TRUE(testo.contains("CK_PROVA")) << testo.toStdString();
}

// --- broken input: refused with its reason, the old list untouched ----------------------------

struct CasoGuasto {
  const char* nome;
  QList<QByteArray> righe;
  // False leaves the last line without CR LF, as in a file cut off while being copied.
  bool chiusa;
  QDate decorrenza;
  // True removes the file and gives the loader a path where nothing exists.
  bool senzaFile;
  const char* messaggio;  // how the reason begins
};
void PrintTo(const CasoGuasto& c, std::ostream* os) { *os << c.nome; }

class FileGuastoElettroVeneta : public CaricamentoElettroVeneta,
                                public ::testing::WithParamInterface<CasoGuasto> {};

// Loads a good list first, then a bad one, and expects the database to look as it did after the
// first. In the truncated case two good lines come before the broken third, so the refusal must
// also undo or hold back rows that were valid in themselves.
TEST_P(FileGuastoElettroVeneta, RifiutatoIntero) {
  const CasoGuasto& c = GetParam();
  const orv::EsitoCaricamento vecchio = carica(file({riga({"ABB", "OLD1"}), riga({"CDE", "OLD2"})}));
  ASSERT_TRUE(vecchio.ok) << vecchio.messaggio.toStdString();
  const QString catalogoVecchio = catalogo();
  // Drops the first load's texts, so that the check at the end cannot be satisfied by that load's
  // closing message.
  messaggi.clear();

  QString f = file(c.righe, c.chiusa);
  if (c.senzaFile) {
    QFile::remove(f);
    f = QDir(lavoro.filePath("in")).filePath("MANCA.TXT");
  }
  const orv::EsitoCaricamento e = carica(f, c.decorrenza);
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(e.messaggio.startsWith(QString::fromUtf8(c.messaggio))) << e.messaggio.toStdString();
  EXPECT_EQ(tutte(), 2);
  // The count alone would not be enough: the truncated file has two good lines, so a wrongly
  // replaced list would also hold two rows. Finding the old key proves that the rows are the old
  // ones.
  EXPECT_EQ(ValoreSql(dm.Connessione(),
                      "select count(*) from ELETTROVENETA_A where SIGLACODICE = 'ABBOLD1'")
                .toInt(),
            1);
  EXPECT_EQ(catalogo(), catalogoVecchio);
  // The library's window is told the import is over all the same.
  if (!messaggi.isEmpty()) {
    EXPECT_EQ(messaggi.last(), "ELETTROVENETA+-1+-1+-1 di -1");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, FileGuastoElettroVeneta,
    ::testing::Values(
        CasoGuasto{"UltimaRigaTroncata",
                   {riga({"ABB", "X1"}), riga({"BTI", "Y2"}), riga({"CDE", "Z3"}).left(120)},
                   false, {2024, 3, 1}, false,
                   "Riga 3 del file LISTINO.TXT: riga troncata a 120 caratteri, il tracciato ne "
                   "prevede 247"},
        CasoGuasto{"DecorrenzaNonValida", {riga({"ABB", "X1"})}, true, QDate(), false,
                   "Data di decorrenza non valida."},
        CasoGuasto{"FileMancante", {riga({"ABB", "X1"})}, true, {2024, 3, 1}, true,
                   "Nessun file da importare per "}),
    [](const auto& info) { return std::string(info.param.nome); });

// The counterpart of the truncated case: a last line without CR LF is accepted when it has its
// full length, so the length decides and not the line ending.
TEST_F(CaricamentoElettroVeneta, UltimaRigaSenzaFineMaCompletaAccettata) {
  const orv::EsitoCaricamento e = carica(file({riga({"ABB", "X1"}), riga({"BTI", "Y2"})}, false));
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(tutte(), 2);
}

// --- the loader with a reader of its own: update on SIGLACODICE, a batch below 1 -------------

class LettoreProva : public orv::LettoreListino {
 public:
  // A reader fed from memory with pairs of key and price. Its overrides choose the loader's other
  // path: existing rows are updated instead of the list being replaced, and the catalogue is not
  // emptied first.
  LettoreProva(orv::ContestoLettore c, QList<QPair<QString, double>> righe)
      : LettoreListino(std::move(c)), righe_(std::move(righe)) {}
  bool Sostituisce() const override { return false; }
  // Deliberately below the smallest usable batch; the loader has to treat it as 1.
  int Lotto() const override { return 0; }
  int Logo() const override { return -1; }
  bool SvuotaCatalogo() const override { return false; }
  bool Apri() override { return true; }
  int Totale() const override { return int(righe_.size()); }
  // Hands over one row per call and answers Fine once the list is used up, so an empty list ends
  // at the first call.
  Esito Leggi(orv::RigaListino& r) override {
    if (n_ >= righe_.size()) return Esito::Fine;
    const auto& [siglacodice, prezzo] = righe_[n_++];
    // Clears every column first, so that a value from an earlier row cannot remain if the caller
    // passes the same record again.
    for (auto& v : r.valori) v = QVariant();
    // The key is split after three characters: "ABBX1" gives ABB and X1, "BTIY" gives BTI and Y.
    // Test keys therefore need a sigla of exactly three characters.
    r[orv::col::SIGLA] = siglacodice.left(3);
    r[orv::col::CODICE] = siglacodice.mid(3);
    r[orv::col::SIGLACODICE] = siglacodice;
    r[orv::col::PRZPUBBLICO] = prezzo;
    r[orv::col::ULTAGGIORNAMENTO] = QDate(2024, 1, 2);
    return Esito::Riga;
  }
  // Leggi has already moved the index on, so this is the number, from 1, of the row just returned.
  int RigaFile() const override { return int(n_); }

 private:
  QList<QPair<QString, double>> righe_;
  qsizetype n_ = 0;
};

// ABBX1 comes twice, with prices 1 and 2. As the load updates on the key, the second overwrites
// the first and one row at 2 remains, unlike the replacing load above, which keeps both
// duplicates.
TEST_F(CaricamentoElettroVeneta, AggiornaSullaChiaveELottoMinimoUno) {
  orv::ContestoLettore c;
  c.gruppo = "PROVA";
  LettoreProva lettore(c, {{"ABBX1", 1}, {"ABBX1", 2}, {"BTIY", 3}});
  orv::CaricatoreListino caricatore(dm);
  caricatore.gruppo = "PROVA";
  caricatore.inviaAvanzamento = [this](const QString& t) { messaggi << t; };
  caricatore.eventi = {};
  const orv::EsitoCaricamento e = caricatore.Carica(lettore);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from PROVA_A").toInt(), 1);
  EXPECT_DOUBLE_EQ(ValoreSql(dm.Connessione(), "select PRZPUBBLICO from PROVA_A").toDouble(), 2.0);
  // A batch of one row: the progress after every row.
  for (const char* atteso : {"PROVA+1+3+1 di 3", "PROVA+2+3+2 di 3", "PROVA+3+3+3 di 3"})
    EXPECT_TRUE(messaggi.contains(atteso)) << atteso << " in " << messaggi.join(" / ").toStdString();
  // No logo given: the catalogue rows carry no icon.
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from ELENCOLIS where GRUPPO = 'PROVA' and ICO is null").toInt(), 2);
}

// --- the import flow's own checks, before any reader runs ------------------------------------

struct CasoAnteprima {
  const char* nome;
  const char* gruppo;
  // Text as typed in the preview, so that a date missing from the calendar, such as 31 February,
  // can be tried.
  const char* decorrenza;
  const char* messaggio;
};
void PrintTo(const CasoAnteprima& c, std::ostream* os) { *os << c.nome; }

class AnteprimaRifiutata : public CaricamentoElettroVeneta,
                           public ::testing::WithParamInterface<CasoAnteprima> {};

// The file itself is good and is recognised; only the group or the date entered in the preview is
// wrong. The lower-case "met" is reported as MET, so the group is put in upper case before it is
// checked.
TEST_P(AnteprimaRifiutata, NessunaTabellaToccata) {
  const CasoAnteprima& c = GetParam();
  // Counts all tables known to the database, system ones included. Only the comparison with the
  // count after the attempt matters: a new partition table would raise it.
  const int tabelle = ValoreSql(dm.Connessione(), "select count(*) from RDB$RELATIONS").toInt();
  orv::ImportazioneMolvrade imp(dm, orv::ArgomentiMolvrade::Da({file({riga({"ABB", "X1"})}), "NON_III"}));
  imp.inviaAvvio = {};
  imp.inviaAvanzamento = [this](const QString& t) { messaggi << t; };
  imp.Avvia();
  ASSERT_EQ(imp.TipoIdentificato, orv::formato::ElettroVeneta);
  imp.CompilaAnteprima(imp.TipoIdentificato);
  // These must follow CompilaAnteprima, which fills in the proposed group and date and would
  // overwrite them.
  imp.Anteprima.gruppo = c.gruppo;
  imp.Anteprima.decorrenza = c.decorrenza;
  const orv::EsitoImportazione e = imp.BImportaClick();
  // The attempt counts as carried out though it failed, so a caller has to look at `ok` to know
  // whether anything was imported.
  EXPECT_TRUE(e.eseguita);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio.toStdString(), c.messaggio);
  EXPECT_EQ(ValoreSql(dm.Connessione(), "select count(*) from RDB$RELATIONS").toInt(), tabelle);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, AnteprimaRifiutata,
    ::testing::Values(
        CasoAnteprima{"GruppoMetel", "LISTINI_METEL", "01/03/2024",
                      "Il gruppo LISTINI_METEL è riservato ai listini Metel."},
        CasoAnteprima{"PrefissoMetel", "met", "01/03/2024",
                      "Il gruppo MET è riservato ai listini Metel."},
        CasoAnteprima{"DecorrenzaNonData", "ELETTROVENETA", "31/02/2024",
                      "\"31/02/2024\" non è una data valida."}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CaricamentoElettroVeneta, AnteprimaEImportazioneDaArgomenti) {
  const QString f = file({riga({"ABB", "X1"}), riga({"BTI", "Y2"})});
  // The blanks around the path are intended: the file must be found all the same.
  orv::ImportazioneMolvrade imp(dm, orv::ArgomentiMolvrade::Da({"  " + f + " ", "NON_III", "", "", "", "NO_GAUGE"}));
  imp.inviaAvvio = [this] { messaggi << "avvio"; };
  imp.inviaAvanzamento = [this](const QString& t) { messaggi << t; };
  // Set before the preview is compiled, because the proposed start date comes from it: 5 March
  // 2024 appears as 05/03/2024.
  imp.oggi = QDate(2024, 3, 5);
  imp.Avvia();
  int tag = -1;
  ASSERT_EQ(imp.PassoIniziale(&tag), orv::ImportazioneMolvrade::Passo::Anteprima);
  imp.CompilaAnteprima(imp.TipoIdentificato);
  EXPECT_EQ(imp.Anteprima.gruppo, "ELETTROVENETA");
  EXPECT_EQ(imp.Anteprima.decorrenza, "05/03/2024");
  const orv::EsitoImportazione e = imp.BImportaClick();
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_EQ(e.righeScritte, 2);
  // Fatal, since the checks below index the list and would read past its end if messages were
  // missing.
  ASSERT_GE(messaggi.size(), 3);
  EXPECT_EQ(messaggi[0], "avvio");
  EXPECT_EQ(messaggi[1], "ELETTROVENETA+1+2+1 di 2");
  EXPECT_EQ(messaggi.last(), "ELETTROVENETA+-1+-1+-1 di -1");
}

}  // namespace
