/*
 * Builds a complete program folder for each test, with a main database and an accounting one
 * joined by the real bridge, and gives the tests helpers to fill and read both. The constructor
 * works in a fixed order: configuration file, database copy, chart and account roles, then the
 * program itself, the codes it needs and the posting object. Helpers for subjects, banks,
 * documents and notes write to the main database through p. Accounting data is written through a
 * short-lived TDM and read through the program's own accounting connection. The destructor undoes
 * the setup in the order the connections require.
 */
#include "tests/finance/SupportoContabilizza.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "core/bindings/RuoliConti.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/support/TestSupport.h"

namespace orv::test {
namespace {

// One upgraded accounting database per test process, copied by every test.
QString modelloContabile() {
  // Static, so the folder and the model file in it last until the process ends and can be copied
  // by every later fixture.
  static QTemporaryDir dir;
  static QString modello;
  // modello is assigned only at the very end, so a non-empty path means the database has already
  // been built.
  if (!modello.isEmpty()) return modello;
  const QString file = QDir(dir.path()).filePath("LUDRAFIN.FDB");
  QFile cfg(QDir(dir.path()).filePath("CFGDB.txt"));
  EXPECT_TRUE(cfg.open(QIODevice::WriteOnly));
  // The TDM below finds its database through this file, which therefore has to be written and
  // closed first.
  cfg.write("[Generale]\r\nProtocol=Local\r\n[Ludrafin]\r\nDatabase=" + file.toUtf8() +
            "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\n");
  cfg.close();
  QString errore;
  EXPECT_TRUE(contabilita::StrutturaLudrafin::CreaDatabase(file, "SYSDBA", "masterkey", &errore))
      << errore.toStdString();
  scrittureAsincrone(file);
  {
    // The inner scope destroys the module, and with it its hold on the database, before the path
    // is handed out and the file copied.
    contabilita::TDM tdm(dir.path());
    tdm.AfterCreate();
  }
  modello = file;
  return modello;
}

// The chart of the tests: masters xxxx-xxxx, every posted account a leaf below one.
const QList<QStringList>& piano() {
  // The columns are CONTO, SOTTOCONTO, PARTITARIO, description and VAT number. Joined by dashes
  // the first three form the code the tests use, such as 1101-0001-0001 for the bank.
  static const QList<QStringList> conti{
      {"1001", "0001", "0001", "ROSSI SRL", "01234567890"},
      {"1001", "0001", "0002", "VERDI SPA", "02345678901"},
      {"3001", "0001", "0001", "BIANCHI FORNITURE", "09876543210"},
      {"1101", "0001", "0001", "BANCA DI PROVA", ""},
      {"1102", "0001", "0001", "CASSA", ""},
      {"1103", "0001", "0001", "APPOGGIO RIBA", ""},
      {"1104", "0001", "0001", "EFFETTI INSOLUTI", ""},
      {"2001", "0001", "0001", "IVA VENDITE", ""},
      {"2001", "0002", "0001", "IVA ACQUISTI", ""},
      {"2002", "0001", "0001", "RITENUTE SUBITE", ""},
      {"2003", "0001", "0001", "RITENUTE DA VERSARE", ""},
      {"4001", "0001", "0001", "RICAVI", ""},
      {"4001", "0002", "0001", "RICAVI SERVIZI", ""},
      {"4002", "0001", "0001", "RIMBORSI SPESE", ""},
      {"5001", "0001", "0001", "COSTI", ""},
      {"5002", "0001", "0001", "SPESE BANCARIE", ""},
      {"5003", "0001", "0001", "SPESE INSOLUTI", ""},
  };
  return conti;
}

}  // namespace

// Qt keeps connection names in one registry for the whole process, so a random suffix stops two
// fixtures from replacing each other's connection.
BaseContabilizza::BaseContabilizza()
    : connessione_("contabile_" + QUuid::createUuid().toString(QUuid::Id128)) {
  const QString db = QDir(cartella.path()).filePath("LUDRAFIN.FDB");
  QFile cfg(QDir(cartella.path()).filePath("CFGDB.txt"));
  EXPECT_TRUE(cfg.open(QIODevice::WriteOnly));
  // Written anew for each folder because it holds the full path of the database; the model's own
  // file would point every test at the shared model.
  cfg.write("[Generale]\r\nProtocol=Local\r\n[Ludrafin]\r\nDatabase=" + db.toUtf8() +
            "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\n");
  cfg.close();
  EXPECT_TRUE(QFile::copy(modelloContabile(), db));
  // A copied file takes over the permissions of its source, so write access for the owner is set
  // explicitly.
  QFile(db).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_TRUE(QFile::link(QDir(QStringLiteral(ORV_BIN_DIR)).filePath("libDLL_KQ.so"),
                          QDir(cartella.path()).filePath("libDLL_KQ.so")));
  // NULLIF stores an empty VAT number as null, so accounts such as CASSA have none at all instead
  // of a blank one.
  for (const QStringList& c : piano())
    contabile("INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CEPP, DESCR, PARTITAIVA) VALUES "
              "(?, ?, ?, 'P', ?, NULLIF(?, ''))",
              {c[0], c[1], c[2], c[3], c[4]});
  // Customers and suppliers get a two-part master, since each subject has its own leaf below it;
  // the other filled roles name one full leaf. The roles left empty have no account until a test
  // sets one with ruolo().
  const QList<QPair<const char*, const char*>> ruoli{
      {"Crediti_Clienti", "1001-0001"},        {"Debiti_Fornitori", "3001-0001"},
      {"IVA_Vendite", "2001-0001-0001"},       {"IVA_Acquisti", "2001-0002-0001"},
      {"Ritenuta_Subita", "2002-0001-0001"},   {"Ritenuta_Da_Versare", "2003-0001-0001"},
      {"Effetti_Insoluti", "1104-0001-0001"},  {"Spese_Bancarie", "5002-0001-0001"},
      {"Spese_Per_Insoluti", "5003-0001-0001"}, {"Rimborsi_Spese_Vendita", "4002-0001-0001"},
      {"Corrispettivi", ""}, {"IVA_Differita", ""}, {"Effetti_Attivi", ""}, {"Cassa", ""},
      {"Banca_Default", ""}};
  {
    contabilita::TDM tdm(cartella.path());
    EXPECT_TRUE(tdm.ConnettiDB(tdm.FileConfigurazione()));
    // Load, change, save: the settings already stored are kept and only the roles are replaced.
    // The scope then ends before the program starts on the same folder.
    tdm.LoadIniFile();
    for (const auto& [k, v] : ruoli)
      tdm.WriteStringIniFile("Conti", QString::fromLatin1(k), QString::fromLatin1(v));
    tdm.SaveIniFile();
  }
  p = std::make_unique<ProgrammaDM>(cartella.path());
  RegistraServiziAnagrafiche(p->dm());
  // If the program has not opened its accounting connection, the test's own takes its place and
  // the former handle is kept for the destructor. Otherwise originale_ stays invalid, which is how
  // the destructor knows there is nothing to put back.
  if (!dm().ConnessioneLudrafin.isOpen()) {
    originale_ = dm().ConnessioneLudrafin;
    dm().ConnessioneLudrafin = apriDatabase(db, connessione_);
  }
  // The VAT codes the documents use, as the main database and the accounting one know them.
  for (const auto& [codice, aliquota, deducibilita] :
       QList<std::tuple<QString, double, double>>{{"22", 22, 100}, {"10", 10, 100},
                                                   {"4", 4, 100}, {"ES", 0, 100},
                                                   {"22P", 22, 40}})
    p->sql("update or insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, DEDUCIBILITA) values "
           "(?, ?, ?, ?) matching (CODICE)",
           {codice, "IVA " + codice, aliquota, deducibilita});
  // Comes after the loop, once ALIVA holds the codes that the accounting database is to share.
  dm().AlIVA2Ludrafin();
  // FLAG_SYS is what documento() later copies into the document, so a type used by a test must be
  // in this table. FNC is the one with 0 as its accounting cause. Matching on CODICE updates a
  // code the database already has instead of adding it twice.
  for (const auto& [codice, flag, causale] :
       QList<std::tuple<QString, QString, int>>{{"FAT", "VEN", 1}, {"NCV", "RVE", 5},
                                                {"FAC", "ACQ", 3}, {"NCA", "RAC", 4},
                                                {"FNC", "VEN", 0}})
    p->sql("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, CAUSALECONTABILE) "
           "values (?, ?, ?, ?) matching (CODICE)",
           {codice, "Tipo " + codice, flag, causale});
  // As the transfer does before each row: the roles of the accounting configuration.
  dm().Lancia_DLL_Ludrafin(QString(), "ConfigurazioneConti", QVariantList{}, nullptr);
  kq_ = std::make_unique<RegistrazioniKQ>(dm());
  // Takes the place of the dialog that asks for an account. Each request is recorded in chiesti
  // and answered with the next entry of conti; once that list is used up the answer is an empty
  // string. A test therefore fills conti in the order in which it expects the questions.
  kq_->ScegliConto = [this](const QString& etichetta) {
    chiesti << etichetta;
    return conti.isEmpty() ? QString() : conti.takeFirst();
  };
}

// The posting object goes first because it was built on dm(), which belongs to p. The replacement
// connection is closed before the original handle is put back, and the name is removed last, since
// Qt warns when a connection is removed while handles to it are still in use.
BaseContabilizza::~BaseContabilizza() {
  kq_.reset();
  if (p) {
    // The teardown then finalises the bridge, which closes its accounting database.
    p->dm().Logato = true;
    p->dm().ConnessioneLudrafin.close();
    if (originale_.isValid()) p->dm().ConnessioneLudrafin = originale_;
    originale_ = QSqlDatabase();
  }
  p.reset();
  QSqlDatabase::removeDatabase(connessione_);
}

// Opens a module of its own for each call, so it also works in the constructor before the program
// exists. A failed ASSERT leaves only this function; the calling test goes on.
void BaseContabilizza::contabile(const QString& sql, const QVariantList& valori) {
  contabilita::TDM tdm(cartella.path());
  ASSERT_TRUE(tdm.ConnettiDB(tdm.FileConfigurazione()));
  tdm.LoadIniFile();  // the module saves its settings when it goes
  tdm.ExecSql(sql, valori);
}

QVariant BaseContabilizza::valoreContabile(const QString& sql, const QVariantList& valori) {
  QSqlQuery q(dm().ConnessioneLudrafin);
  q.prepare(sql);
  for (const QVariant& v : valori) q.addBindValue(v);
  EXPECT_TRUE(q.exec()) << q.lastError().databaseText().toStdString();
  // First column of the first row. Without a row the result is an invalid QVariant, which toInt()
  // turns into 0.
  const QVariant v = q.next() ? q.value(0) : QVariant();
  q.finish();
  // The bridge writes on a connection of its own: see what it committed.
  dm().ConnessioneLudrafin.commit();
  return v;
}

// The rows come in NRIGA order, so tests can address them by position. A null debit or credit is
// read as 0, leaving the unused side of a row comparable as a number.
QList<RigaContabile> BaseContabilizza::righe(qint64 nreg) {
  QList<RigaContabile> r;
  QSqlQuery q(dm().ConnessioneLudrafin);
  q.prepare("SELECT CONTOSOTTOCONTO, CAST(COALESCE(DARE, 0) AS DOUBLE PRECISION), "
            "CAST(COALESCE(AVERE, 0) AS DOUBLE PRECISION), DESCRIZIONE FROM REGISTRAZIONI "
            "WHERE NREG = ? ORDER BY NRIGA");
  q.addBindValue(nreg);
  EXPECT_TRUE(q.exec()) << q.lastError().databaseText().toStdString();
  while (q.next())
    r << RigaContabile{q.value(0).toString().trimmed(), q.value(1).toDouble(), q.value(2).toDouble(),
                       q.value(3).toString().trimmed()};
  q.finish();
  // Ends the read transaction, so the next query also sees what the bridge has committed in the
  // meantime.
  dm().ConnessioneLudrafin.commit();
  return r;
}

// A registration spans several rows with the same NREG. Counting distinct numbers makes two
// registrations of three rows each count as 2, not 6.
int BaseContabilizza::registrazioni() {
  return valoreContabile("SELECT COUNT(DISTINCT NREG) FROM REGISTRAZIONI").toInt();
}

// Changes the stored configuration and not the running program. It takes effect when the roles are
// next read, so it belongs before the posting under test.
void BaseContabilizza::ruolo(const QString& nome, const QString& conto) {
  contabilita::TDM tdm(cartella.path());
  ASSERT_TRUE(tdm.ConnettiDB(tdm.FileConfigurazione()));
  tdm.LoadIniFile();
  tdm.WriteStringIniFile("Conti", nome, conto);
  tdm.SaveIniFile();
}

// The VAT number is the same for every subject, whatever the name, so subjects differ by id and
// partitario. The latter is the full account code of the leaf, for example 1001-0001-0001.
void BaseContabilizza::soggetto(qint64 id, const QString& ragsoc, const QString& partitario,
                                const QString& tipo) {
  p->sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, PIVA, CFISC, PARTITARIO) values "
         "(?, ?, ?, '01234567890', '', ?)",
         {id, tipo, ragsoc, partitario});
}

void BaseContabilizza::banca(const QString& codice, const QString& contabilita, bool cassa) {
  p->sql("insert into BAPP (CODICE, BANCA, INTERNO, CASSA, CONTABILITA, CANCELLATO) values "
         "(?, ?, 'S', ?, ?, 'N')",
         {codice, "BANCA " + codice, cassa ? "S" : "N", contabilita});
}

// The lists codiva, imponibile and iva run in parallel and must have equal length, four entries at
// most: the table has four slots, while the totals add up the whole lists. The type must already
// be in TIPODOCEM, where its flag is looked up.
void BaseContabilizza::documento(const Documento& d) {
  const QString flag = p->valore("select FLAG_SYS from TIPODOCEM where CODICE=?", {d.tipo}).toString();
  double impo = 0, iva = 0;
  for (double v : d.imponibile) impo += v;
  for (double v : d.iva) iva += v;
  impo += d.trasporto;
  iva += d.ivatrasp;
  QVariantList slot;
  // Always yields twelve values, three per slot, to match the fixed column list. With the single
  // code 22 the first slot is 22, 100, 22 and the other three are an empty code with zeros.
  for (int i = 0; i < 4; ++i) {
    const bool c = i < d.codiva.size();
    slot << (c ? QVariant(d.codiva[i]) : QVariant(QString())) << (c ? QVariant(d.imponibile[i]) : QVariant(0.0))
         << (c ? QVariant(d.iva[i]) : QVariant(0.0));
  }
  // Nine values, the twelve of the slots and nine more fill the thirty markers in column order.
  // With 100 taxable, 22 VAT and 20 withheld, the gross total is 122 and the net one 102.
  p->sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, CODICE, DATAEMISS, DATACREAZ, "
         "FILIDESTDOC, ANNO, CODIVA1, IMPO1, IVA1, CODIVA2, IMPO2, IVA2, CODIVA3, IMPO3, IVA3, "
         "CODIVA4, IMPO4, IVA4, RITACC, TOTIMPONIBILE, TOTIVA, TOTALEALORDORITENUTA, "
         "TOTALEANETTORITENUTA, TOTALEIVATO, TRASPORTO, CODIVATRASP, IVATRASP, REGPN) values "
         "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S')",
         QVariantList{d.id, d.tipo, flag, d.numero.toInt(), d.numero, d.data, d.data, d.soggetto, d.data.year()} + slot +
             QVariantList{d.ritacc, impo, iva, impo + iva, impo + iva - d.ritacc, impo + iva,
                          d.trasporto, d.codivatrasp, d.ivatrasp});
  // Row ids derive from the document id: document 500 gets 50001, 50002 and so on, with NRIGA 10,
  // 20. They stay unique up to 100 rows per document. The quantity is 1, so price and row total
  // are the same amount.
  int n = 0;
  for (const Riga& r : d.righe)
    p->sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, DESCRIZIONE, QTA, PREZZO, "
           "TOTPARZ, CODIVAART, CONTABILITA, CALCOLALO) values (?, ?, ?, 'G', 'Riga', 1, ?, ?, ?, ?, 'S')",
           {d.id * 100 + (++n), d.id, n * 10, r.importo, r.importo, r.codiva, r.conto});
}

qint64 BaseContabilizza::primaNota(const QString& tipodoc, qint64 rifdoc, const QDate& data,
                                   const QVariantMap& altri) {
  // Shared by all fixtures in the process: the first note is 7001 and no id is handed out twice,
  // whichever test asks.
  static qint64 ultimo = 7000;
  const qint64 id = ++ultimo;
  QVariantMap v{{"PROGRESSIVO", id}, {"DATA", data}, {"OP1", "Operazione " + tipodoc},
                {"OP2", "ROSSI SRL"}, {"OP3", ""}, {"TIPODOC", tipodoc}, {"SUBTIPO", ""},
                {"RIFDOC", rifdoc}, {"NUMDOC", 0}, {"VALIDATO", "N"}, {"RIFSOGG", 9},
                {"RAGSOC", "ROSSI SRL"}, {"IMPONIBILE", 0.0}, {"TOTIVA", 0.0}, {"ALTRIIMPORTI", 0.0},
                {"RITACC", 0.0}, {"CASSAE", 0.0}, {"CASSAU", 0.0}, {"PFC", 0.0}};
  // Values from the caller replace the defaults under the same key, or add a column. Passing
  // CASSAE as 500 overrides the 0 above. Keys must match the capitals used there, otherwise the
  // column would be listed twice.
  for (auto it = altri.begin(); it != altri.end(); ++it) v[it.key()] = it.value();
  QStringList colonne, segni;
  QVariantList valori;
  // Names, markers and values are collected in one pass over the map, which keeps each value
  // aligned with its column. The names go into the statement as text, so they must be real columns
  // of PN.
  for (auto it = v.begin(); it != v.end(); ++it) {
    colonne << it.key();
    segni << "?";
    valori << it.value();
  }
  p->sql("insert into PN (" + colonne.join(", ") + ") values (" + segni.join(", ") + ")", valori);
  return id;
}

// The caller owns the returned dataset, which reads through the program's connection and so must
// be released before the fixture goes. An unknown id gives an open but empty dataset, not a null
// pointer.
std::unique_ptr<DataSet> BaseContabilizza::riga(qint64 id) {
  auto q = std::make_unique<QueryDataSet>(dm().Connessione);
  q->SetSQL("select * from PN where PROGRESSIVO=:ID");
  q->SetParametro("ID", id);
  EXPECT_TRUE(q->Open()) << q->UltimoErrore().toStdString();
  q->First();
  return q;
}

}  // namespace orv::test
