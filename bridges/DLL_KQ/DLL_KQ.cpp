// The accounting bridge as the main program sees it, working on the accounting program's real
// database: the account roles from the settings' section "Conti", settings written into it,
// accounts and causals read as dataset XML, accounts written into PDC and VAT rates into IVA.
// A posting text is entered through the accounting program's journal services (RegistraXML).
// The exports that open windows (LanciaPDC, ViewRegistrazione, WizardRegistrazione) live in
// bridges/ui.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamWriter>
#include <memory>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "bridges/DLL_KQ/DataSetXml.h"
#include "bridges/DLL_KQ/RegistraXML.h"
#include "bridges/DLL_KQ/StatoKQ.h"
#include "bridges/RegistroSostituti/RegistroSostituti.h"
#include "platform/IniFile.h"
#include "platform/PontiAbi.h"
#include "platform/TransazioneFb.h"

// Gives the main program access to the accounting database through exported functions that share a
// single data module. Each export records its call, gets the module from DatabaseContabile, which
// opens it on first need, and then reads tables into XML or writes accounts, VAT rates, settings
// and postings. Most report a missing database by throwing, while EstraiSql leaves its answer
// empty and EseguiRegistrazione returns -1. Finalizza closes the module, and a later call that
// needs it opens a new one.
ORV_REGISTRA_CARICAMENTO("DLL_KQ")

namespace orv::dllkq {
namespace {

struct Stato {
  // Empty until DatabaseContabile has opened the database with success, and again after
  // ChiudiDatabaseContabile.
  std::unique_ptr<contabilita::TDM> tdm;
  std::uint32_t finestra = 0;
  // release() gives up the pointer without running the module's destructor, which would otherwise
  // close its connection after Qt's application object has gone. The process is ending and takes
  // the memory with it.
  ~Stato() {
    // At the process's very end there is no application left to close a connection with.
    if (!QCoreApplication::instance()) (void)tdm.release();
  }
};

// A local static is built at the first use and destroyed at unload or process exit, which is when
// the destructor above matters.
Stato& stato() {
  static Stato s;
  return s;
}

// dladdr finds the loaded module that contains this very function, so the answer is the library's
// own folder and not that of the executable or the working directory. Empty when it cannot be
// told.
QString cartellaLibreria() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&cartellaLibreria), &info) || !info.dli_fname) return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

// Trimmed again after the cut, which may end on a space: "AB CD" at width 3 becomes "AB " and then
// "AB".
QString taglia(const QString& t, int larghezza) { return t.trimmed().left(larghezza).trimmed(); }

// One statement that reads: SELECT (or WITH ... SELECT), no second statement, no comment. It
// runs in a transaction of its own that is always rolled back, so nothing it reaches stays
// changed.
bool SelectSola(const QString& sql) {
  // Quoted parts are dropped before the checks, so a semicolon or two dashes within a literal do
  // not count: SELECT ';' FROM PDC is accepted.
  QString fuori;  // the text outside literals and quoted names
  QChar chiusura;
  for (QChar c : sql) {
    // Within quotes only the same quote character closes, so a double quote inside a text literal
    // is plain text. A doubled quote closes and reopens at once, with the same result.
    if (!chiusura.isNull()) {
      if (c == chiusura) chiusura = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      chiusura = c;
      // A space takes the place of the quoted part, so that the pieces on its two sides do not
      // join into a new word or symbol.
      fuori += u' ';
      continue;
    }
    fuori += c;
  }
  // A quote still open at the end means that the rest of the statement was skipped, so it is
  // refused.
  if (!chiusura.isNull()) return false;
  QString t = fuori.trimmed();
  // One closing semicolon is allowed. With two, the second is still found by the next check and
  // the statement is refused.
  if (t.endsWith(u';')) t.chop(1);
  if (t.contains(u';') || t.contains(QStringLiteral("--")) || t.contains(QStringLiteral("/*")))
    return false;
  // The word boundary refuses words that merely begin alike, such as SELECTED. WITH is accepted as
  // the start of a query with common table expressions.
  static const QRegularExpression inizio(QStringLiteral("^(SELECT|WITH)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
  return inizio.match(t).hasMatch();
}

// A settings key under the answer's spelling of its element, when it is one of them.
QString elementoRisposta(const QString& chiave) {
  // Compared without regard to case but answered in the list's spelling, since XML element names
  // are case-sensitive. A key outside the list keeps its own.
  for (const char* e : ElementiConfigurazioneConti)
    if (chiave.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return QString::fromLatin1(e);
  return chiave;
}

QString xmlRuoli(const IniFile& ini) {
  QString xml;
  QXmlStreamWriter w(&xml);
  // Keys become element names, so one that starts with a digit or contains a space is left out;
  // writing it would make the whole answer unreadable as XML.
  static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("Configurazione"));
  w.writeStartElement(QStringLiteral("Conti"));
  for (const QString& chiave : ini.chiavi(QStringLiteral("Conti")))
    if (nomeValido.match(chiave).hasMatch())
      w.writeTextElement(elementoRisposta(chiave), ini.valore(QStringLiteral("Conti"), chiave, QString()));
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndDocument();
  return xml;
}

QJsonArray testi(std::initializer_list<const QString*> t) {
  QJsonArray a;
  // A null pointer is recorded as an empty text, so the other arguments keep their positions.
  for (const QString* s : t) a.append(s ? *s : QString());
  return a;
}

}  // namespace

// Opens the accounting database on first need and then returns the same module. The caller does
// not own the pointer, which is valid until ChiudiDatabaseContabile; null means the opening
// failed.
contabilita::TDM* DatabaseContabile() {
  Stato& s = stato();
  if (!s.tdm) {
    auto tdm = std::make_unique<contabilita::TDM>(cartellaLibreria());
    try {
      tdm->AfterCreate();
    } catch (const std::exception&) {
      return nullptr;
    }
    // Stored only once AfterCreate has succeeded. After a failure the half-built module is
    // discarded and the next call tries again.
    s.tdm = std::move(tdm);
  }
  return s.tdm.get();
}

void ChiudiDatabaseContabile() { stato().tdm.reset(); }

// Records under this library's name the function and its inputs; the exports call it before doing
// any work, so failed calls are recorded too.
void Registra(const char* funzione, const QJsonValue& ingressi) {
  sostituti::RegistraChiamata("DLL_KQ", funzione, ingressi);
}

}  // namespace orv::dllkq

using namespace orv;
using namespace orv::dllkq;

ORV_ESPORTA void InizializzaHandle(std::uint32_t finestra) {
  Registra("InizializzaHandle", QJsonArray{static_cast<qint64>(finestra)});
  stato().finestra = finestra;
}

ORV_ESPORTA void ConfigurazioneConti(QString* xml) {
  Registra("ConfigurazioneConti", QJsonArray{});
  // The answer is assigned only at the end, so if anything throws, the caller's text stays as it
  // was.
  contabilita::TDM* tdm = DatabaseContabile();
  if (!tdm) throw std::runtime_error("database contabile non disponibile");
  // The accounting program may have changed them meanwhile.
  tdm->LoadIniFile();
  IniFile ini(QString{});
  // Parsed into a separate IniFile from the module's freshly loaded text, which xmlRuoli then
  // reads without touching the module's own settings.
  ini.caricaTesto(tdm->IniFile().testo());
  *xml = xmlRuoli(ini);
}

ORV_ESPORTA void EstraiMastrini(const QString* mastro, std::int32_t opzioni, QString* xml) {
  Registra("EstraiMastrini", QJsonArray{*mastro, opzioni});
  contabilita::TDM* tdm = DatabaseContabile();
  if (!tdm) throw std::runtime_error("database contabile non disponibile");
  // A blank code asks for the whole chart of accounts. Otherwise the hyphen appended to the prefix
  // keeps the search on the levels below: 10-1 finds 10-1 and 10-1-5, but not 10-12.
  const QString m = mastro->trimmed();
  // The account itself and the accounts under it: a posting reads the fields of the one account
  // it names, a ledger's accounts are those below it.
  QSqlQuery q = m.isEmpty()
                    ? tdm->OpenSql(QStringLiteral("SELECT * FROM PDC ORDER BY CSP"))
                    : tdm->OpenSql(QStringLiteral("SELECT * FROM PDC WHERE CSP = ? OR CSP STARTING WITH ? "
                                                  "ORDER BY CSP"),
                                   {m, m + u'-'});
  *xml = DataSetXml(q, QStringLiteral("Mastrino"), false);
}

// Takes its texts by position: 0 is the parent code, 1 the new account's own part, 2 to 20 the
// descriptive fields. An account that already exists is updated, otherwise it is inserted.
ORV_ESPORTA void CreaMastrinoEsteso(const QString (*t)[orv::dllkq::TestiCreaMastrino]) {
  QJsonArray ingressi;
  for (const QString& s : *t) ingressi.append(s);
  Registra("CreaMastrinoEsteso", ingressi);
  contabilita::TDM* tdm = DatabaseContabile();
  if (!tdm) throw std::runtime_error("database contabile non disponibile");
  const QString mastro = (*t)[0].trimmed();
  // The parent code has two parts: 10-05 gives CONTO 10 and SOTTOCONTO 05.
  const QString conto = mastro.section(u'-', 0, 0), sottoconto = mastro.section(u'-', 1, 1);
  const QString partitario = taglia((*t)[1], 10);
  // Exactly one hyphen with something on both sides. 10, 10- and 10-05-3 are refused before
  // anything is written.
  if (conto.isEmpty() || sottoconto.isEmpty() || partitario.isEmpty() || mastro.count(u'-') != 1)
    throw std::invalid_argument("mastro non valido");
  // The full code, such as 10-05-123, by which an existing account is looked up. It uses the part
  // already cut to 10 characters, so the lookup matches what the insert stores.
  const QString csp = mastro + u'-' + partitario;
  // Nineteen values cut to their widths, shared by both statements. Their order must match the
  // assignments in colonne and the insert's columns after the first three; a value moved in one
  // place alone would land in another field.
  const QVariantList valori{
      taglia((*t)[2], 100), taglia((*t)[3], 16),  taglia((*t)[4], 16),  taglia((*t)[5], 2),
      taglia((*t)[6], 2),   taglia((*t)[7], 60),  taglia((*t)[8], 8),   taglia((*t)[9], 5),
      taglia((*t)[10], 60), taglia((*t)[11], 2),  taglia((*t)[12], 60), taglia((*t)[13], 8),
      taglia((*t)[14], 5),  taglia((*t)[15], 60), taglia((*t)[16], 2),  taglia((*t)[17], 2),
      taglia((*t)[18], 2),  taglia((*t)[19], 28), taglia((*t)[20], 80)};
  const QString colonne = QStringLiteral(
      "DESCR = ?, PARTITAIVA = ?, CODICEFISCALE = ?, PROVINCIA = ?, IDPAESE = ?, "
      "SEDE_INDIRIZZO = ?, SEDE_CIVICO = ?, SEDE_CAP = ?, SEDE_COMUNE = ?, SEDE_NAZIONE = ?, "
      "SO_INDIRIZZO = ?, SO_CIVICO = ?, SO_CAP = ?, SO_COMUNE = ?, SO_PROVINCIA = ?, "
      "SO_NAZIONE = ?, RF_IDPAESE = ?, RF_IDCODICE = ?, RF_DENOMINAZIONE = ?");
  QSqlQuery esiste = tdm->OpenSql(QStringLiteral("SELECT MASTER_ID FROM PDC WHERE CSP = ?"), {csp});
  if (esiste.next()) {
    const QVariant id = esiste.value(0);
    // The cursor is closed before the same table is written on the same connection.
    esiste.finish();
    // The row is addressed by its MASTER_ID and its three code parts stay as they are. All
    // nineteen fields are overwritten, so an empty text replaces an earlier value.
    tdm->ExecSql(
        QStringLiteral("UPDATE PDC SET ") + colonne + QStringLiteral(" WHERE MASTER_ID = ?"),
        valori + QVariantList{id});
    return;
  }
  esiste.finish();
  // The three code parts come first, then the nineteen values: 22 columns and 22 placeholders. CSP
  // is not among the columns, so the database has to derive it for the next lookup to find the
  // row.
  tdm->ExecSql(
      QStringLiteral("INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR, PARTITAIVA, "
                     "CODICEFISCALE, PROVINCIA, IDPAESE, SEDE_INDIRIZZO, SEDE_CIVICO, SEDE_CAP, "
                     "SEDE_COMUNE, SEDE_NAZIONE, SO_INDIRIZZO, SO_CIVICO, SO_CAP, SO_COMUNE, "
                     "SO_PROVINCIA, SO_NAZIONE, RF_IDPAESE, RF_IDCODICE, RF_DENOMINAZIONE) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      QVariantList{conto, sottoconto, partitario} + valori);
}

ORV_ESPORTA void EstraiSql(const QString* sql, QString* xml) {
  Registra("EstraiSql", QJsonArray{*sql});
  // Cleared first, so a missing database, a refused statement or a failed query all answer with an
  // empty text and not with the caller's old one.
  xml->clear();
  contabilita::TDM* tdm = DatabaseContabile();
  if (!tdm || !SelectSola(*sql)) return;
  // Only in a transaction of its own, never confirmed: whatever the statement writes is undone.
  TransazioneFb lettura(tdm->Conn());
  // If the transaction is not this function's own, undoing it would not be up to this function, so
  // the statement is not run at all.
  if (!lettura.propria()) return;
  // Declared after the transaction and therefore destroyed before it, so the cursor is gone when
  // the rollback comes.
  QSqlQuery q(tdm->Conn());
  // The rows are read once from first to last, so Qt need not keep those already passed.
  q.setForwardOnly(true);
  // DataSetXml must consume the rows here, while query and transaction are still alive.
  if (q.exec(*sql) && q.isSelect()) *xml = DataSetXml(q, QStringLiteral("SQL"), true);
}

ORV_ESPORTA void IniWriteString(const QString* sezione, const QString* chiave,
                                const QString* valore) {
  Registra("IniWriteString", testi({sezione, chiave, valore}));
  contabilita::TDM* tdm = DatabaseContabile();
  if (!tdm) throw std::runtime_error("database contabile non disponibile");
  // Loaded again just before the change: saving writes the settings as the module holds them, and
  // an older copy would undo what the accounting program has written since.
  tdm->LoadIniFile();
  tdm->WriteStringIniFile(*sezione, *chiave, *valore);
  tdm->SaveIniFile();
}

ORV_ESPORTA void RigaIva(const QString* codice, const QString* descrizione,
                         const QString* descrizioneBreve, double aliquota, double indeducibile,
                         const QString* accorpa, const QString* esente, const QString* natura,
                         const QString* esigibilita) {
  // Built in three steps because the two numbers sit between the texts; the record keeps the nine
  // arguments in the order of the signature.
  QJsonArray ingressi = testi({codice, descrizione, descrizioneBreve});
  ingressi.append(aliquota);
  ingressi.append(indeducibile);
  for (const QJsonValue& v : testi({accorpa, esente, natura, esigibilita})) ingressi.append(v);
  Registra("RigaIva", ingressi);
  contabilita::TDM* tdm = DatabaseContabile();
  if (!tdm) throw std::runtime_error("database contabile non disponibile");
  // The code is cut to four characters before it is used as the key, so two longer codes that
  // agree on the first four address the same row.
  const QString c = taglia(*codice, 4);
  if (c.isEmpty()) throw std::invalid_argument("codice IVA vuoto");
  // MATCHING on CODICEIVA makes this one statement update the rate when the code exists and insert
  // it otherwise, so repeating the call adds no second row.
  tdm->ExecSql(
      QStringLiteral("UPDATE OR INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA, "
                     "DEDUZIONE, ACCORPA, FCI, NATURAPA, ESIG) VALUES (?, ?, ?, ?, ?, ?, ?, "
                     "?, ?) MATCHING (CODICEIVA)"),
      {c, taglia(*descrizione, 40), taglia(*descrizioneBreve, 10), aliquota, indeducibile,
       taglia(*accorpa, 1), taglia(*esente, 1), taglia(*natura, 4), taglia(*esigibilita, 1)});
}

ORV_ESPORTA std::int32_t EseguiRegistrazione(const QString* xml) {
  Registra("EseguiRegistrazione", QJsonArray{*xml});
  contabilita::TDM* tdm = DatabaseContabile();
  // No exception here: -1 tells the caller that the database could not be opened.
  if (!tdm) return -1;
  QString motivo;
  const qint64 n = RegistraDaXML(*tdm, *xml, &motivo);
  // The caller gets only the number, so the reason for a refusal is kept as a second entry in the
  // record of calls.
  if (n <= 0 && !motivo.isEmpty()) Registra("EseguiRegistrazione.rifiuto", QJsonArray{motivo});
  return static_cast<std::int32_t>(n);
}

ORV_ESPORTA void Finalizza(std::int32_t codice) {
  Registra("Finalizza", QJsonArray{codice});
  // The code is only recorded. After this, pointers obtained from DatabaseContabile are no longer
  // valid.
  ChiudiDatabaseContabile();
}
