/*
 * Sets up what the document tests run on. Ambiente builds a data module over a temporary folder,
 * optionally opens a copy of the database with its default records, and then builds the document
 * module on top. RegistraServizi hands simple row and due-date services to the data module; Nuovo
 * opens the tables and starts a header, after which Riga adds rows. The services read the memory
 * tables straight through their connection. EseguiOrvDocumento instead runs the separate
 * orv_documento program and collects its exit code and output.
 */
#include "tests/documents/SupportoDocumenti.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "core/util/Arrotondamenti.h"
#include "core/util/Query.h"
#include "jobs/ServiziDocumenti.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/schema/StrutturaCorrente.h"

namespace orv::test {

namespace {

// Reads a local value without posting the table (the services run inside a row's post).
QVariant Locale(MemTable& t, const QString& sql, const QVariantList& valori = {}) {
  QSqlQuery q(t.Connessione());
  q.prepare(sql);
  for (int k = 0; k < valori.size(); ++k) q.bindValue(k, valori[k]);
  return q.exec() && q.next() ? q.value(0) : QVariant();
}

MemTable* Righe(IDocumentoDM& d, int quale) { return quale == 1 ? d.TMemDett() : d.TMemDett2(); }

}  // namespace

void ServiziDiProva::CalcolaRigaPadre(int riga, MemTable& Dett) {
  // Keeps the order of the calls, so a test can see which parent rows were recalculated.
  padri << riga;
  double t1 = Locale(Dett, "select sum(TOTPARZ) from DATASET where RIGAPADRE=?", {riga}).toDouble();
  double t2 =
      Locale(Dett, "select sum(TOTCOSTO) from DATASET where RIGAPADRE=?", {riga}).toDouble();
  // Both totals are rounded before they are written, so price, net price and row total hold the
  // same figure.
  RoundMio(t1, 2, "v");
  RoundMio(t2, 2, "v");
  const int r = TipoParametro::Reale;
  // The parent becomes a row of quantity 1 without discounts, worth the sum of its children: 10.00
  // and 5.50 give 15.50 as price, net and total. Types pair with values by position, nine reals
  // and then the integer row number.
  EseguiSQLSuDataSet(Dett,
                     "update DATASET set QTA=:P0, PREZZO=:P1, SCONTO1=:P2, SCONTO2=:P3, "
                     "SCONTO3=:P4, PREZZONETTO=:P5, TOTPARZ=:P6, COSTONETTOUNIT=:P7, TOTCOSTO=:P8 "
                     "where NRIGA=:P9",
                     QVariantList{1.0, t1, 0.0, 0.0, 0.0, t1, t1, t2, t2, riga},
                     QVariantList{r, r, r, r, r, r, r, r, r, TipoParametro::Intero}, true);
}

bool ServiziDiProva::CancellaScadenzeDocumento(qint64 id, bool soloSeCancellabili) {
  QSqlQuery q(db);
  // Counts the due dates that stand in the way of a delete, so 0 means the document is free, also
  // when it has none. The coalesce calls let nulls pass as empty text or zero.
  q.prepare(
      "select count(*) from SCADENZE where RIFDOC=:A and not (STATOPAG='N' and "
      "coalesce(trim(PAGCONRIBA), '') in ('R', 'B', 'D', 'S', 'N', '') and "
      "coalesce(SOLLECITO, 0)=0 and coalesce(ACCORPA, 0)=0 and coalesce(TOTPAGATO, 0)=0 "
      "and FISSATA='N')");
  q.bindValue(":A", id);
  if (!q.exec() || !q.next()) return false;
  const bool cancellabili = q.value(0).toInt() == 0;
  q.finish();
  // With soloSeCancellabili the call only answers the question. Otherwise the rows are deleted
  // only if none of them stands in the way.
  if (soloSeCancellabili || !cancellabili) return cancellabili;
  QSqlQuery d(db);
  d.prepare("delete from SCADENZE where RIFDOC=:A");
  d.bindValue(":A", id);
  return d.exec();
}

// Finds a number halfway to the previous row: before 20 with 10 ahead of it gives 15, and before
// 10 with nothing ahead gives 9. When no number is free, as between 10 and 11 or before 1, the row
// goes to the end at the highest number plus 10. Row 0 or an empty table gives 10. Negative
// numbers are ignored.
int RigheDiProva::GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale) {
  MemTable& t = *Righe(DBDoc, quale);
  const int ultima = Locale(t, "select max(NRIGA) from DATASET where NRIGA>=0").toInt();
  if (nriga == 0 || Locale(t, "select count(*) from DATASET").toInt() == 0) return 10;
  if (nriga == 1) return ultima + 10;
  const int p =
      Locale(t, "select max(NRIGA) from DATASET where NRIGA<? and NRIGA>=0", {nriga}).toInt();
  const int n = p != 0 ? nriga - (nriga - p) / 2 : nriga - 1;
  return n == nriga ? ultima + 10 : n;
}

int RigheDiProva::GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale) {
  MemTable& t = *Righe(DBDoc, quale);
  if (Locale(t, "select count(*) from DATASET").toInt() == 0) return 10;
  const int ultima = Locale(t, "select max(NRIGA) from DATASET where NRIGA>=0").toInt();
  const int q = Locale(t, "select min(NRIGA) from DATASET where NRIGA>?", {nriga}).toInt();
  // No later row reads as 0, so the new one goes 10 further on. Otherwise it lands halfway, 15
  // between 10 and 20, or past the last row when the two are adjacent.
  if (q == 0) return nriga + 10;
  const int meta = (q - nriga) / 2;
  return meta != 0 ? nriga + meta : ultima + 10;
}

Ambiente::Ambiente(bool conDatabase, const ServerFirebird* server) {
  // A constructor cannot use the ASSERT macros, which return a value-less result, so failures here
  // are recorded and construction goes on.
  EXPECT_TRUE(dir_.isValid());
  dm_ = std::make_unique<TDM_RK>(nullptr, dir_.path(), QDir(dir_.path()).filePath("utente"));
  dm_->setInterazione(&interazione_);
  if (conDatabase) {
    percorso_ = copiaDatabaseCorrente(dir_.path());
    db().setDatabaseName(server ? server->nome(percorso_) : percorso_);
    db().setUserName("SYSDBA");
    db().setPassword("masterkey");
    db().setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    EXPECT_TRUE(db().open()) << db().lastError().text().toStdString();
    QStringList errori;
    EXPECT_TRUE(DoRecordPredefiniti(db(), &errori)) << errori.join('\n').toStdString();
  }
  // The price texts are the data module's own service.
  dm_->registra<IServiziDocumentiDM>(std::make_unique<ServiziDocumenti>(*dm_));
  doc_ = std::make_unique<TDMDocumento_RK>(*dm_);
  // What the preparation said (the template's build) is not the test's.
  interazione_.messaggi.clear();
  interazione_.avanzamenti.clear();
}

Ambiente::~Ambiente() {
  // The document module was built on a reference to the data module, so it has to go first.
  doc_.reset();
  dm_.reset();
}

ServiziDiProva* Ambiente::RegistraServizi() {
  auto s = std::make_unique<ServiziDiProva>();
  s->db = db();
  // The pointer is taken before ownership moves to the data module. It lets a test read the
  // recorded calls, but must not be used once the module is gone.
  ServiziDiProva* p = s.get();
  dm_->registra<IServiziDocumenti>(std::move(s));
  dm_->registra<IRigheDocumento>(std::make_unique<RigheDiProva>());
  return p;
}

// The header row is left open, not posted. A failed ASSERT leaves only this function, so the
// caller's test goes on.
void Ambiente::Nuovo(const Campi& campi) {
  for (MemTable* t : {&testa(), &righe(), doc_->TMemFPA()}) ASSERT_TRUE(t->Open());
  ASSERT_TRUE(testa().Append());
  for (const auto& [campo, valore] : campi)
    ASSERT_TRUE(testa().SetValue(campo, valore)) << campo.toStdString();
}

bool Ambiente::Riga(const Campi& campi) {
  if (!righe().Append()) return false;
  // A refused value is recorded as a failure, but the row is still posted, and the result is that
  // of the post.
  for (const auto& [campo, valore] : campi)
    EXPECT_TRUE(righe().SetValue(campo, valore)) << campo.toStdString();
  return righe().Post();
}

QVariant Ambiente::DiRiga(int nriga, const QString& campo) {
  QSqlQuery q(righe().Connessione());
  // A column name cannot be bound, so it becomes part of the statement; only the row number is a
  // parameter.
  q.prepare("select \"" + campo + "\" from DATASET where NRIGA=?");
  q.bindValue(0, nriga);
  return q.exec() && q.next() ? q.value(0) : QVariant();
}

QList<int> Ambiente::NumeriRiga() {
  QList<int> n;
  // Numbers come in the table's own row order, not sorted, so a test can check where a row was
  // placed.
  for (int r = 0; r < righe().RecordCount(); ++r)
    n << righe().ValoreRiga(r, righe().FindField("NRIGA")).toInt();
  return n;
}

QVariant Ambiente::Sql(const QString& sql, const QVariantList& parametri) {
  return valore(db(), sql, parametri);
}

bool Ambiente::Esegui(const QString& sql, const QVariantList& parametri) {
  return eseguiSql(db(), sql, parametri);
}

UscitaStrumento EseguiOrvDocumento(const QString& database, const QStringList& argomenti,
                                   const QByteArray& ingresso) {
  QProcess p;
  p.start(QDir(ORV_BIN_DIR).filePath("orv_documento"), QStringList{database} + argomenti);
  EXPECT_TRUE(p.waitForStarted());
  if (!ingresso.isEmpty()) p.write(ingresso);
  // Closing the input gives the program an end of file; one that reads to the end would otherwise
  // wait until the two-minute limit.
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(120000));
  UscitaStrumento u;
  // A crash gives -1, apart from a normal exit code. Output that is not valid JSON leaves a null
  // document and no failure here.
  u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  u.json = QJsonDocument::fromJson(p.readAllStandardOutput());
  u.errori = QString::fromUtf8(p.readAllStandardError());
  return u;
}

}  // namespace orv::test
