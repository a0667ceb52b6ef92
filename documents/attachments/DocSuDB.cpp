/*
 * Keeps attached files in a Firebird database, split in two: one row per attachment in a table
 * chosen by the caller, and the zlib-compressed bytes in DOCS under their MD5 digest, so equal
 * contents are stored once. Inserting compresses the file, takes the digest and writes both rows
 * in one transaction. Deleting removes only the attachment row; a trigger then asks the CONTA_HASH
 * procedure whether other rows use the content before dropping it. DocSuDB also keeps a list in
 * memory whose posted changes are written back, except while its Tag is 1. The tables, trigger and
 * procedures must be in place first, which the Init methods see to.
 */
#include "documents/attachments/DocSuDB.h"

#include <zlib.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/util/CopiaDataSet.h"
#include "core/util/OggettiDB.h"
#include "core/util/Query.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/ValoriLetti.h"

namespace orv {
namespace {

// Sizes kColonne and is also what EsisteTabella is asked for, so it must grow with each new
// column.
constexpr int kColonneTabella = 13;

struct Colonna {
  const char* nome;
  const char* dominio;
  bool nonNullo;
};

// The same columns are named again in kScriviRiga, TMem() and CreaSPClonazione; a new one has to
// be added in all of them.
constexpr Colonna kColonne[kColonneTabella] = {
    {"ID", "CHIAVE_INT", true},          {"PROPRIETARIO", "CHIAVE_INT", false},
    {"DESCRIZIONE_DOC", "STR_250", false}, {"NOME_ORIGINALE", "STR_250", false},
    {"HASH_FK", "STR_70", false},        {"ESTENSIONE", "STR_5", false},
    {"STAMPA1", "SI_NO", false},         {"STAMPA2", "SI_NO", false},
    {"STAMPA3", "SI_NO", false},         {"STAMPA4", "SI_NO", false},
    {"DATA_INSE", "DATA_STD", false},    {"VER", "STR_5", false},
    {"IS_COPERTINA", "SI_NO", false},
};

// The values are bound by position, so InserisciDocumento and SincroRecord must list them in
// exactly this order. Matching on ID makes one statement serve both a new row and a changed one.
const char kScriviRiga[] =
    "update or insert into %1 (ID, PROPRIETARIO, DESCRIZIONE_DOC, NOME_ORIGINALE, HASH_FK, "
    "ESTENSIONE, STAMPA1, STAMPA2, STAMPA3, STAMPA4, DATA_INSE, VER, IS_COPERTINA) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) matching (ID)";

// Anything but "S" becomes "N", null, empty and a small "s" included, so the flags hold just two
// values.
QString SiNo(const QVariant& v) {
  const QString t = v.toString().trimmed();
  return t == QLatin1String("S") ? t : QStringLiteral("N");
}

// The content row, written only when that content is not stored yet: equal digests are equal
// bytes, and a 50 MB content is not sent again for nothing.
bool ScriviContenuto(const QSqlDatabase& db, const QString& hash, const QByteArray& compresso,
                     QString* errore) {
  QSqlQuery q(db);
  if (!ApriControllato(q, "select 1 from DOCS where HASH_PK = ?", {hash}, errore)) return false;
  if (q.next()) return true;
  // Closes the lookup before the write is sent on the same connection.
  q.finish();
  QSqlQuery w(db);
  return ApriControllato(
      w, "update or insert into DOCS (HASH_PK, DOCUMENTO) values (?, ?) matching (HASH_PK)",
      {hash, compresso}, errore);
}

}  // namespace

// Table names cannot be bound as parameters and are pasted into SQL text, so this check decides
// what gets there: " contratti " becomes "CONTRATTI", a name with a blank or quote inside becomes
// empty, and callers treat empty as a refusal. At most 21 characters are let through; with that
// length "CLONA_DOC_" plus the name, like "SP_GEN_" plus the name plus "_ID", comes to 31, the
// classic limit of a Firebird identifier.
QString NomeTabellaDocExt(const QString& nome) {
  static const QRegularExpression valido(QStringLiteral("^[A-Z][A-Z0-9_]{0,20}$"));
  const QString t = nome.trimmed().toUpper();
  return valido.match(t).hasMatch() ? t : QString();
}

bool ComprimiBytes(const QByteArray& dati, QByteArray& compresso) {
  // The worst-case size, so compress2 cannot run out of room; it then puts the real length in the
  // same variable, and the buffer is cut to it.
  uLongf lunghezza = compressBound(static_cast<uLong>(dati.size()));
  QByteArray out(static_cast<qsizetype>(lunghezza), Qt::Uninitialized);
  // The level is part of the storage format in practice: the digest is taken over the compressed
  // bytes, so another level would give the same file another digest and store it a second time.
  const int esito = compress2(reinterpret_cast<Bytef*>(out.data()), &lunghezza,
                              reinterpret_cast<const Bytef*>(dati.constData()),
                              static_cast<uLong>(dati.size()), Z_BEST_SPEED);
  if (esito != Z_OK) return false;
  out.resize(static_cast<qsizetype>(lunghezza));
  compresso = std::move(out);
  return true;
}

// Goes back to the start first, so a stream already partly read is still taken whole. A short read
// is noticed by comparing sizes, which a sequential device does not allow.
bool ComprimiStream(QIODevice& stream, QByteArray& compresso) {
  if (!stream.isReadable() || (!stream.isSequential() && !stream.seek(0))) return false;
  const QByteArray dati = stream.readAll();
  if (!stream.isSequential() && dati.size() != stream.size()) return false;
  return ComprimiBytes(dati, compresso);
}

// Takes compressed bytes, not the file's own. The result is 32 hexadecimal digits in capitals, and
// the case matters because the database compares the digests as text.
QString HashContenuto(const QByteArray& compresso) {
  return QString::fromLatin1(
      QCryptographicHash::hash(compresso, QCryptographicHash::Md5).toHex().toUpper());
}

// Unpacks in blocks of 64 KB, so the whole file is never held in memory unpacked. A file of 204800
// bytes takes three full blocks and one of 8192. The target appears only at commit(), after the
// stream has reached its end.
bool DecomprimiInFile(const QByteArray& compresso, const QString& percorso) {
  QSaveFile f(percorso);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own
  // functions.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compresso.constData()));
  z.avail_in = static_cast<uInt>(compresso.size());
  QByteArray blocco(64 * 1024, Qt::Uninitialized);
  int esito = Z_OK;
  bool ok = true;
  while (ok && esito != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(blocco.data());
    z.avail_out = static_cast<uInt>(blocco.size());
    esito = inflate(&z, Z_NO_FLUSH);
    if (esito != Z_OK && esito != Z_STREAM_END) ok = false;
    // What inflate left free in the block tells how much it wrote; the last block is usually not
    // full.
    const qsizetype prodotti = blocco.size() - static_cast<qsizetype>(z.avail_out);
    if (ok && prodotti > 0 && f.write(blocco.constData(), prodotti) != prodotti) ok = false;
    // A truncated content stops producing without reaching its end.
    if (ok && esito == Z_OK && prodotti == 0 && z.avail_in == 0) ok = false;
  }
  // Needed on success and failure alike, since it releases the memory taken by inflateInit.
  inflateEnd(&z);
  if (!ok) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

// The number before the point: "3.0" gives 3. Without a point or with no number before it the
// result is -1, which never wins in ProssimaVersione.
int NumeroVersione(const QString& ver) {
  const int punto = ver.indexOf('.');
  if (punto < 0) return -1;
  bool ok = false;
  const int n = ver.left(punto).trimmed().toInt(&ok);
  return ok ? n : -1;
}

// "1.0", "9.0" and "10.0" give "11.0". With no versions, or none that can be read, the count
// starts at "1.0".
QString ProssimaVersione(const QStringList& versioni) {
  int massimo = -1;
  for (const QString& v : versioni) massimo = std::max(massimo, NumeroVersione(v));
  // Compared as numbers: as texts "10.0" sorts before "9.0" and the tenth version repeats.
  return massimo < 0 ? QStringLiteral("1.0") : QString::number(massimo + 1) + QStringLiteral(".0");
}

QString EstensioneDocumento(const QString& nomeFile) {
  // Cut to the five characters of the ESTENSIONE column; only the last suffix counts, so
  // "a.tar.gz" gives "GZ".
  return QFileInfo(nomeFile).suffix().toUpper().left(5);
}

// Keeps what follows the last slash or backslash, because stored names may carry a folder:
// "C:\Doc\x.pdf" gives "x.pdf". Backslashes are turned first so that both kinds are cut on every
// platform. A name ending in a slash comes back empty, which VisualizzaDocumento takes as a
// failure.
QString NomeFileSemplice(const QString& nome) {
  QString n = nome.trimmed();
  n.replace('\\', '/');
  n = n.mid(n.lastIndexOf('/') + 1).trimmed();
  if (n == QLatin1String(".") || n == QLatin1String("..")) return {};
  n.remove(QChar(0));
  return n;
}

// CONTA_HASH tells how many attachment rows still use a digest, leaving out the row being deleted.
// With phase 1 it looks through the catalogue and adds up the tables: if row 7 of CONTRATTI and
// row 12 of IMPIANTI share a content, deleting the first counts 0 + 1, and the content stays. Any
// other phase creates a stand-by body with a fixed answer, so that the trigger can be compiled
// before the real one is in place.
void CreaStoredProcedurePerCancellazione(const QSqlDatabase& db, int fase) {
  QStringList righe = {
      "CREATE OR ALTER PROCEDURE CONTA_HASH (",
      "  INPUT_TABELLA STR_50,",
      "  INPUT_HASH STR_70,",
      "  INPUT_ID CHIAVE_INT)",
      "RETURNS (",
      "  RISULTATO INTERO_STD)",
      "AS",
      "DECLARE VARIABLE RISULTATO_X_TABELLA INTERO_STD;",
      "DECLARE VARIABLE NOME_TABELLA STR_50;",
      "BEGIN",
  };
  if (fase != 1) {
    // Not empty: a trigger can only select from a procedure that suspends, and until the full
    // count is in place no content may look unused (a content kept too long is harmless, one
    // dropped while still attached is lost).
    righe << "  RISULTATO = 1;" << "  SUSPEND;";
  } else {
    // Only tables that can hold attachments are counted, and the values are bound: a table of
    // another shape, or a digest holding a quote, would otherwise make every delete fail.
    righe << "  RISULTATO = 0;"
          << "  FOR SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R"
          << "      WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"
          << "        AND TRIM(R.RDB$RELATION_NAME) <> 'DOCS'"
          << "        AND EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS F"
          << "          WHERE F.RDB$RELATION_NAME = R.RDB$RELATION_NAME"
          << "            AND TRIM(F.RDB$FIELD_NAME) = 'HASH_FK')"
          << "        AND EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS F"
          << "          WHERE F.RDB$RELATION_NAME = R.RDB$RELATION_NAME"
          << "            AND TRIM(F.RDB$FIELD_NAME) = 'ID')"
          << "      INTO :NOME_TABELLA DO"
          << "  BEGIN"
          << "    RISULTATO_X_TABELLA = 0;"
          << "    IF (UPPER(NOME_TABELLA) = UPPER(TRIM(INPUT_TABELLA))) THEN"
          << "      EXECUTE STATEMENT ('SELECT COUNT(ID) FROM \"' || REPLACE(NOME_TABELLA, '\"', "
             "'\"\"') || '\" WHERE HASH_FK = ? AND ID <> ?')"
          << "        (INPUT_HASH, INPUT_ID) INTO :RISULTATO_X_TABELLA;"
          << "    ELSE"
          << "      EXECUTE STATEMENT ('SELECT COUNT(ID) FROM \"' || REPLACE(NOME_TABELLA, '\"', "
             "'\"\"') || '\" WHERE HASH_FK = ?')"
          << "        (INPUT_HASH) INTO :RISULTATO_X_TABELLA;"
          << "    RISULTATO = RISULTATO + COALESCE(RISULTATO_X_TABELLA, 0);"
          << "  END"
          << "  SUSPEND;";
  }
  righe << "END";
  EseguiScriptSQL(righe, db);
}

// The trigger works in the transaction of the delete, so undoing that brings the content back too.
// A row without a digest drops nothing, as a comparison with null matches no row in DOCS.
void CreaTriggerDiCancellazione(const QSqlDatabase& db, const QString& tabella) {
  const QString t = NomeTabellaDocExt(tabella);
  if (t.isEmpty()) return;
  EseguiScriptSQL({"CREATE OR ALTER TRIGGER " + t + "_AD0 FOR " + t,
                   "ACTIVE AFTER DELETE POSITION 0",
                   "AS",
                   "DECLARE VARIABLE CONTA INTERO_STD;",
                   "BEGIN",
                   "  CONTA = 0;",
                   "  SELECT RISULTATO FROM CONTA_HASH('" + t + "', OLD.HASH_FK, OLD.ID)",
                   "    INTO :CONTA;",
                   "  IF (COALESCE(CONTA, 0) = 0) THEN",
                   "    DELETE FROM DOCS WHERE HASH_PK = OLD.HASH_FK;",
                   "END"},
                  db);
}

bool AdeguaTracciatoTabella(const QSqlDatabase& db, const QString& tabella) {
  const QString t = NomeTabellaDocExt(tabella);
  if (t.isEmpty() || !db.isOpen()) return false;
  // A table accepted here is left as it is, with its trigger and procedures; the steps below are
  // for a missing or incomplete one.
  if (EsisteTabella(t, db, kColonneTabella)) return true;
  // A new database has none of the standard domains yet.
  CreaDomini(db);
  CreaStoredProcedurePerCancellazione(db, 0);  // so that the trigger can refer to it
  // The fields come before the key and the generator, which both refer to ID.
  for (const Colonna& c : kColonne) AdeguaCampo(db, t, c.nome, c.dominio, c.nonNullo);
  CreaChiavePrimaria(db, t, "PK_" + t, "ID");
  CreaGeneratore(db, t, "ID");
  // DOCS is shared by all attachment tables, so it is made only with the first of them.
  if (!EsisteTabella("DOCS", db, 2)) {
    AdeguaCampo(db, "DOCS", "HASH_PK", "STR_70", true);
    AdeguaCampo(db, "DOCS", "DOCUMENTO", "MYBLOB", false);
    CreaChiavePrimaria(db, "DOCS", "PK_DOCS", "HASH_PK");
  }
  // Comes after DOCS, which the trigger's body names, and before the real CONTA_HASH, so the fixed
  // answer is in force until the trigger exists.
  CreaTriggerDiCancellazione(db, t);
  CreaStoredProcedurePerCancellazione(db, 1);
  return true;
}

// --- the frame's engine --------------------------------------------------------------------

DocSuDB::DocSuDB(QSqlDatabase db, const QString& tabella, const QString& cartellaTemporanea)
    : db_(std::move(db)),
      tabella_(NomeTabellaDocExt(tabella)),
      cartellaTemporanea_(cartellaTemporanea) {}

// Builds the list at the first call and returns the same one afterwards. It starts closed and
// without rows; Carica fills it.
MemTable& DocSuDB::TMem() {
  if (tmem_) return *tmem_;
  tmem_ = std::make_unique<MemTable>();
  MemTable& t = *tmem_;
  t.AggiungiCampo("ID", TipoDato::Intero64);
  t.AggiungiCampo("PROPRIETARIO", TipoDato::Intero64);
  t.AggiungiCampo("DESCRIZIONE_DOC", TipoDato::Testo, 250);
  t.AggiungiCampo("NOME_ORIGINALE", TipoDato::Testo, 250);
  t.AggiungiCampo("HASH_FK", TipoDato::Testo, 70);
  t.AggiungiCampo("ESTENSIONE", TipoDato::Testo, 5);
  for (const char* s : {"STAMPA1", "STAMPA2", "STAMPA3", "STAMPA4"})
    t.AggiungiCampo(s, TipoDato::Testo, 1);
  t.AggiungiCampo("DATA_INSE", TipoDato::Data);
  t.AggiungiCampo("VER", TipoDato::Testo, 5);
  t.AggiungiCampo("IS_COPERTINA", TipoDato::Testo, 1);
  // This and the next two fields are not columns of the attachment table. HASH_PK comes from the
  // join with DOCS and is null when the content is missing there.
  t.AggiungiCampo("HASH_PK", TipoDato::Testo, 70);
  t.AggiungiCampo("DOCUMENTO", TipoDato::Blob);
  t.AggiungiCampo("DOCUMENTO_NOZIP", TipoDato::Blob);
  // Brings the flags to "S" or "N" in the list itself, so it shows what SincroRecord writes.
  t.BeforePost = [](DataSet& d) {
    for (const char* s : {"STAMPA1", "STAMPA2", "STAMPA3", "STAMPA4", "IS_COPERTINA"})
      d.SetValue(s, SiNo(d.Value(s)));
    return true;
  };
  // Tag 1 while the list is filled: the rows come from the database, nothing goes back.
  t.AfterPost = [this](DataSet& d) {
    if (d.Tag != 1) SincroRecord();
  };
  return t;
}

// Defined here, where MemTable is a complete type, as the unique_ptr holding it requires.
DocSuDB::~DocSuDB() = default;


// Attaches a file to the current owner, _ID_OBJECT, which must be set before. The list in memory
// is not touched; the caller reloads it with Carica. `riga` is filled only on success, and
// `errore` says why on failure.
bool DocSuDB::InserisciDocumento(const QString& nf, const Inserimento& come, RigaDocExt* riga,
                                 QString* errore) {
  auto fallisci = [errore](const QString& perche) {
    if (errore) *errore = perche;
    return false;
  };
  if (tabella_.isEmpty()) return fallisci(QStringLiteral("Nome di tabella non ammesso."));
  if (!db_.isOpen())
    return fallisci(QStringLiteral("Archivio dei documenti esterni non connesso."));
  QFile file(nf);
  if (!file.open(QIODevice::ReadOnly))
    return fallisci(QStringLiteral("Impossibile leggere il file: ") + nf);
  QByteArray compresso;
  // Reading and compressing come before the transaction, so a large or slow file does not keep it
  // open.
  if (!ComprimiStream(file, compresso))
    return fallisci(QStringLiteral("Impossibile leggere il file: ") + nf);
  file.close();

  RigaDocExt r;
  const QString nomeFile = QFileInfo(nf).fileName();
  r.NOME_ORIGINALE = come.nomeOriginale.isEmpty() ? nomeFile : come.nomeOriginale;
  r.HASH_FK = HashContenuto(compresso);
  // Taken from the file itself even when the caller gives another name for the row.
  r.ESTENSIONE = EstensioneDocumento(nomeFile);
  const QString descrizione = come.descrizione.isEmpty() ? nomeFile : come.descrizione;

  QSqlDatabase db = db_;
  TransazioneFb transazione(db);
  if (!transazione.aperta())
    return fallisci(QStringLiteral("Impossibile aprire la transazione: ") + transazione.errore());
  QString perche;
  // The lambda lets each step leave at its first failure, and the commit is tried only when all of
  // them have succeeded. The braces inside close each query before the next statement runs.
  bool ok = [&] {
    {
      QSqlQuery q(db);
      // A failing generator leaves 0: the before-insert trigger gives the key then.
      if (ApriControllato(q, "select * from SP_GEN_" + tabella_ + "_ID", {}, nullptr) && q.next())
        r.ID = q.value(0).toLongLong();
    }
    {
      // The version goes by the file's name, whatever the row is called.
      QSqlQuery q(db);
      if (!ApriControllato(q,
                           "select VER from " + tabella_ +
                               " where PROPRIETARIO = ? and NOME_ORIGINALE = ? order by VER",
                           {_ID_OBJECT, nomeFile}, &perche))
        return false;
      QStringList versioni;
      while (q.next()) versioni << q.value(0).toString();
      // The count is per owner and file name: after "1.0" and "2.0" of the same file comes "3.0".
      r.VER = ProssimaVersione(versioni);
    }
    QSqlQuery w(db);
    // The order is that of the columns in kScriviRiga; the four "N" are STAMPA1 to STAMPA4.
    const QVariantList valori = {r.ID,
                                 _ID_OBJECT,
                                 descrizione,
                                 r.NOME_ORIGINALE,
                                 r.HASH_FK,
                                 r.ESTENSIONE,
                                 QStringLiteral("N"),
                                 QStringLiteral("N"),
                                 QStringLiteral("N"),
                                 QStringLiteral("N"),
                                 QDate::currentDate(),
                                 r.VER,
                                 come.copertina ? QStringLiteral("S") : QStringLiteral("N")};
    if (r.ID > 0) {
      if (!ApriControllato(w, QString::fromLatin1(kScriviRiga).arg(tabella_), valori, &perche))
        return false;
    } else {
      // With ID still 0 the database chooses the key, so it is read back; the caller needs it to
      // find the new row in the list.
      QString sql = QString::fromLatin1(kScriviRiga).arg(tabella_) + " returning ID";
      if (!ApriControllato(w, sql, valori, &perche)) return false;
      if (w.next()) r.ID = w.value(0).toLongLong();
    }
    // Belongs to the same transaction as the row, so a failure here takes the row back as well.
    return ScriviContenuto(db, r.HASH_FK, compresso, &perche);
  }() && transazione.conferma(&perche);
  if (!ok) {
    transazione.annulla();
    return fallisci(perche);
  }
  if (riga) *riga = r;
  return true;
}

// Refills the list with the attachments of _ID_OBJECT, covers left out, and goes to row `x`. With
// 0 it returns to the row that was current.
bool DocSuDB::Carica(qint64 x) {
  if (tabella_.isEmpty()) return false;
  MemTable& m = TMem();
  // Must come before Close(), after which the current ID can no longer be read.
  if (x == 0 && m.Active() && !m.IsEmpty()) x = m.Value("ID").toLongLong();
  m.Close();
  // Set before the rows arrive and taken back at the end; without it AfterPost would write each
  // loaded row to the database again.
  m.Tag = 1;
  // The content stays in the database until an attachment is opened.
  const QString esito = TrasferisciQueryInDataSet(
      "select T.*, D.HASH_PK from " + tabella_ +
          " T left join DOCS D on D.HASH_PK = T.HASH_FK where T.PROPRIETARIO = :P0 and "
          "((T.IS_COPERTINA is null) or (T.IS_COPERTINA <> 'S')) order by T.ID",
      db_, m, QStringLiteral("FIRST"), QVariantList{_ID_OBJECT},
      QVariantList{TipoParametro::Intero}, QStringLiteral("NESSUNA_BARRA"), nullptr, -1);
  if (x != 0) m.Locate("ID", x);
  m.Tag = 0;
  return esito == QLatin1String("OK");
}

// Deletes the row alone; the trigger of the table decides about the content. An ID that does not
// exist is no error, as a delete that finds no row succeeds.
bool DocSuDB::EliminaDocumento(qint64 id, QString* errore) {
  if (tabella_.isEmpty()) return false;
  TransazioneFb transazione(db_);
  QSqlQuery q(db_);
  bool ok = ApriControllato(q, "delete from " + tabella_ + " where ID = ?", {id}, errore);
  q.finish();
  if (!ok || !transazione.conferma(errore)) return false;
  // The list follows only after the commit, so a failed delete leaves the row visible. Tag is 1
  // meanwhile to keep AfterPost from writing.
  MemTable& m = TMem();
  if (m.Active() && m.Locate("ID", id)) {
    m.Tag = 1;
    m.Delete();
    m.Tag = 0;
  }
  return true;
}

// Unpacks an attachment to disk and returns its path, or an empty text on any failure. Operation 2
// saves into `cartella` and asks what to do next; any other value unpacks into the "Temp" folder
// and opens the file at once.
QString DocSuDB::VisualizzaDocumento(qint64 id, int operazione, Interazione& interazione,
                                     const QString& cartella) {
  if (tabella_.isEmpty()) return {};
  QString nome, hash;
  {
    QSqlQuery q(db_);
    if (!ApriControllato(q, "select NOME_ORIGINALE, HASH_FK from " + tabella_ + " where ID = ?",
                         {id}, nullptr) ||
        !q.next())
      return {};
    // The stored name is cut to its last part, because it is about to be joined to a folder.
    nome = NomeFileSemplice(q.value(0).toString());
    hash = q.value(1).toString();
  }
  if (nome.isEmpty()) return {};
  const QString dove =
      operazione == 2 ? cartella : QDir(cartellaTemporanea_).filePath(QStringLiteral("Temp"));
  if (dove.isEmpty() || !assicuraCartella(dove)) return {};
  const QString percorso = QDir(dove).filePath(nome);
  if (QFileInfo::exists(percorso) && !QFile::remove(percorso)) return {};  // still open
  QByteArray compresso;
  {
    // The content is fetched only now, when folder and file name are known to be usable, as it may
    // be large.
    QSqlQuery q(db_);
    if (!ApriControllato(q, "select DOCUMENTO from DOCS where HASH_PK = ?", {hash}, nullptr) ||
        !q.next())
      return {};
    compresso = q.value(0).toByteArray();
  }
  if (!DecomprimiInFile(compresso, percorso)) return {};
  if (operazione == 2) {
    const int scelta = interazione.Messaggio(
        QStringLiteral("Il file:\r") + percorso + QStringLiteral("\rè stato creato."), TMInformazione,
        QStringLiteral("Apri cartella;Esegui;Chiudi"), QStringLiteral("Salvataggio file in locale"));
    // The answers follow the order of the captions: the first opens the folder, the second the
    // file, and "Chiudi" does nothing more.
    if (scelta == PrimoPulsante) interazione.MostraFile(dove);
    if (scelta == PrimoPulsante + 1) interazione.MostraFile(percorso);
  } else {
    interazione.MostraFile(percorso);
  }
  return percorso;
}

namespace {

// The columns of a table of the store, by the catalogue; empty when there is no such table.
QStringList ColonneTabellaDocExt(const QSqlDatabase& db, const QString& tabella, QString* errore) {
  QSqlQuery q(db);
  QStringList colonne;
  // Trimmed because the catalogue pads names with blanks, while the callers compare and quote them
  // exactly.
  if (!ApriControllato(q,
                       "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                       "where RDB$RELATION_NAME = ? order by RDB$FIELD_POSITION",
                       {tabella}, errore))
    return {};
  while (q.next()) colonne << q.value(0).toString();
  return colonne;
}

// "update or insert" of the dataset's fields that are columns of the table, keyed by `chiave`
// (whose value is `valoreChiave`); the identifiers come from the catalogue and are quoted.
bool ScriviPerColonne(const QSqlDatabase& db, const QString& tabella, const QStringList& colonne,
                      const DataSet& riga, const QString& chiave, const QVariant& valoreChiave,
                      QString* errore) {
  // The key goes first with the value given by the caller and is skipped in the loop. It may thus
  // come from a field of another name, as HASH_PK does from HASH_FK.
  QStringList nomi{chiave};
  QVariantList valori{valoreChiave};
  for (const QString& c : colonne) {
    if (c.compare(chiave, Qt::CaseInsensitive) == 0) continue;
    const int i = riga.FindField(c);
    // Columns the dataset does not have stay out of the statement, so an existing row keeps their
    // values.
    if (i < 0 || riga.Field(i).Calcolato) continue;
    nomi << c;
    valori << riga.Value(i);
  }
  QStringList quotati, segnaposto;
  for (const QString& n : nomi) {
    quotati << QLatin1Char('"') + n + QLatin1Char('"');
    segnaposto << QStringLiteral("?");
  }
  QSqlQuery w(db);
  return ApriControllato(
      w,
      QStringLiteral("update or insert into \"%1\" (%2) values (%3) matching (\"%4\")")
          .arg(tabella, quotati.join(", "), segnaposto.join(", "), chiave),
      valori, errore);
}

}  // namespace

// Stores a row that brings its own table name in the field NOMETABELLA, keeping its ID, and its
// content too when DOCUMENTO holds bytes. Both go in one transaction. Columns are matched by name
// against the catalogue, so the dataset may have more or fewer fields than the table.
bool ScriviRigaDocExt(const QSqlDatabase& db, const DataSet& riga, QString* errore) {
  auto fallisci = [errore](const QString& perche) {
    if (errore) *errore = perche;
    return false;
  };
  if (!db.isOpen()) return fallisci(QStringLiteral("Archivio dei documenti esterni non connesso."));
  if (!riga.Active() || riga.IsEmpty()) return fallisci(QStringLiteral("Nessuna riga da scrivere."));
  const QString nome = riga.Value("NOMETABELLA").toString();
  const QString tabella = NomeTabellaDocExt(nome);
  // DOCS holds contents, not attachments, so it is refused as a target like a name that is not
  // allowed.
  const QStringList colonne =
      tabella.isEmpty() || tabella == QLatin1String("DOCS")
          ? QStringList()
          : ColonneTabellaDocExt(db, tabella, errore);
  // Only a table of the store's own attachment layout takes the row.
  if (!colonne.contains(QLatin1String("ID")) || !colonne.contains(QLatin1String("PROPRIETARIO")) ||
      !colonne.contains(QLatin1String("HASH_FK")))
    return fallisci(QStringLiteral("Tabella degli allegati sconosciuta: ") + nome);
  const QStringList colonneDocs = ColonneTabellaDocExt(db, QStringLiteral("DOCS"), errore);
  if (colonneDocs.isEmpty()) return fallisci(QStringLiteral("Tabella DOCS mancante."));

  TransazioneFb transazione(db);
  QString perche;
  bool ok =
      ScriviPerColonne(db, tabella, colonne, riga, QStringLiteral("ID"), riga.Value("ID"), &perche);
  // Without its bytes the content stored under the digest stays as it is.
  const QString hash = riga.Value("HASH_FK").toString();
  if (ok && !hash.isEmpty() && !riga.Value("DOCUMENTO").toByteArray().isEmpty())
    ok = ScriviPerColonne(db, QStringLiteral("DOCS"), colonneDocs, riga, QStringLiteral("HASH_PK"),
                          hash, &perche);
  if (!ok || !transazione.conferma(&perche)) return fallisci(perche);
  return true;
}

// Writes the current row of the list to the database; AfterPost calls it after each change made by
// the user. False when there is no table or no current row.
bool DocSuDB::SincroRecord(QString* errore) {
  MemTable& m = TMem();
  if (tabella_.isEmpty() || !m.Active() || m.IsEmpty()) return false;
  QSqlDatabase db = db_;
  TransazioneFb transazione(db);
  QSqlQuery q(db);
  bool ok = ApriControllato(q, QString::fromLatin1(kScriviRiga).arg(tabella_),
                            {m.Value("ID"), m.Value("PROPRIETARIO"), m.Value("DESCRIZIONE_DOC"),
                             m.Value("NOME_ORIGINALE"), m.Value("HASH_FK"), m.Value("ESTENSIONE"),
                             SiNo(m.Value("STAMPA1")), SiNo(m.Value("STAMPA2")),
                             SiNo(m.Value("STAMPA3")), SiNo(m.Value("STAMPA4")),
                             m.Value("DATA_INSE"), m.Value("VER"), SiNo(m.Value("IS_COPERTINA"))},
                            errore);
  q.finish();
  // Usually empty, because Carica leaves the content in the database, and then only the row is
  // written. Bytes found here are stored as they are, so they must be compressed already and match
  // HASH_FK.
  const QByteArray documento = m.Value("DOCUMENTO").toByteArray();
  if (ok && !documento.isEmpty())
    ok = ScriviContenuto(db, m.Value("HASH_FK").toString(), documento, errore);
  return ok && transazione.conferma(errore);
}

}  // namespace orv

// --- the frame's set-up, former folders, drops, scans and menu --------------------------------

namespace orv {

// The procedure copies the attachment rows of one owner to another without copying any content:
// the copies carry the same digest, and CONTA_HASH then counts both, so deleting one set leaves
// the files of the other.
void CreaSPClonazione(const QSqlDatabase& db, const QString& tabella) {
  const QString t = NomeTabellaDocExt(tabella);
  if (t.isEmpty()) return;
  // Used for the insert and for the select, so each value lands in its own column. A column absent
  // from this list would be empty in the copies.
  const QString colonne = QStringLiteral(
      "DESCRIZIONE_DOC, NOME_ORIGINALE, HASH_FK, ESTENSIONE, STAMPA1, STAMPA2, STAMPA3, "
      "STAMPA4, DATA_INSE, VER, IS_COPERTINA");
  // ID 0: the before-insert trigger gives each copy its own key.
  EseguiScriptSQL({"CREATE OR ALTER PROCEDURE \"CLONA_DOC_" + t + "\" (",
                   "  OLD_PROPRIETARIO CHIAVE_INT,",
                   "  NEW_PROPRIETARIO CHIAVE_INT)",
                   "AS",
                   "BEGIN",
                   "  INSERT INTO \"" + t + "\" (ID, PROPRIETARIO, " + colonne + ")",
                   "    SELECT 0, :NEW_PROPRIETARIO, " + colonne,
                   "    FROM \"" + t + "\" WHERE PROPRIETARIO = :OLD_PROPRIETARIO;",
                   "  SUSPEND;",
                   "END"},
                  db);
}

int IconaEstensione(const QString& estensione) {
  // Built once, at the first call, from the groups below, and only read afterwards.
  static const QHash<QString, int> icone = [] {
    QHash<QString, int> h;
    const QList<QPair<int, QStringList>> gruppi = {
        {1, {"DOC", "RTF", "ODT"}},
        {2, {"XLS", "XLSX", "ODS"}},
        {3, {"MDB"}},
        {4, {"PPT", "ODP"}},
        {5, {"TXT"}},
        {6, {"PSD"}},
        {7, {"JPG", "JPEG", "TIF", "TIFF", "BMP", "PNG", "GIF"}},
        {8, {"ZIP"}},
        {9, {"7Z"}},
        {10, {"PDF"}},
        {11, {"HTM", "HTML"}},
        {12, {"DWG", "DXF"}},
        {13, {"AVI", "MP4", "MKV", "VOB", "MP2", "MPG", "MPEG", "3GP", "FLV", "MOV"}},
        {14, {"MP3", "SLV", "WAV"}},
    };
    for (const auto& [icona, estensioni] : gruppi)
      for (const QString& e : estensioni) h.insert(e, icona);
    return h;
  }();
  // Blanks and case do not matter: " pdf" gives 10. An unknown or empty extension gives 0.
  return icone.value(estensione.trimmed().toUpper(), 0);
}

// A value with any slash is taken as a full path, while a bare name is put under the documents
// folder with the separator used there: "D:\Doc" and "Contratti" give "D:\Doc\Contratti".
QString CartellaVecchiaDocumenti(const QString& vecchia, const QString& cartellaDocumenti) {
  if (vecchia.contains(u'\\') || vecchia.contains(u'/')) return vecchia;
  const QChar separatore = cartellaDocumenti.contains(u'/') ? u'/' : u'\\';
  return cartellaDocumenti + separatore + vecchia;
}

// Four entries come back in every case, blank where the table has no text for that place, so a
// caller can read all four without checking.
QStringList EtichetteStampaDocSuDB(const QString& tabella) {
  const QString t = tabella.trimmed().toUpper();
  if (t == QLatin1String("CONTRATTI"))
    return {"Stampa su intervento", "Stampa al rinnovo", "Stampa alla fatturazione", ""};
  if (t == QLatin1String("IMPIANTI"))
    return {"Stampa su intervento", "Stampa su fatturazione", "", ""};
  if (t == QLatin1String("OPERAZIONI")) return {"Stampa su intervento", "", "", ""};
  return {"", "", "", ""};
}

namespace {

bool ProceduraPresente(const QSqlDatabase& db, const QString& nome) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // A failing check counts as present: the procedure is then left as it is.
  if (!q.prepare("select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?")) return true;
  // The name needs no trimming on either side, as Firebird ignores trailing blanks when it
  // compares.
  q.addBindValue(nome);
  if (!q.exec()) return true;
  return q.next();
}

// Joins connection name, attachment number and table. After a reconnection under the same name the
// number differs, so what was noted before no longer counts and the structure is checked again.
// Empty without an attachment.
QString ChiaveStruttura(const QSqlDatabase& db, const QString& tabella) {
  // The client numbers attachments anew at each opening, never reusing one in a process.
  const FbClient::Attacco attacco = FbClient::attaccoDi(db);
  if (attacco == 0) return {};
  return db.connectionName() + u'\n' + QString::number(attacco) + u'\n' + tabella;
}

}  // namespace

bool StruttureDocExtPronte::Pronta(const QSqlDatabase& db, const QString& tabella) const {
  const QString chiave = ChiaveStruttura(db, tabella);
  // An empty key means no attachment, and then nothing counts as ready.
  return !chiave.isEmpty() && pronte_.contains(chiave);
}

void StruttureDocExtPronte::Segna(const QSqlDatabase& db, const QString& tabella) {
  const QString chiave = ChiaveStruttura(db, tabella);
  if (!chiave.isEmpty()) pronte_.insert(chiave);
}

// Makes sure that the table, its trigger and the cloning procedure exist, showing nothing.
// `pronte` is optional and spares the catalogue queries once a structure is known to be complete;
// without it each call checks again.
bool DocSuDB::InitFrameDocSuDBSilenzioso(StruttureDocExtPronte* pronte) {
  if (pronte && !tabella_.isEmpty() && pronte->Pronta(db_, tabella_)) return true;
  // Noted before anything is created, because the last step must tell what was found from what was
  // made.
  const bool intera =
      !tabella_.isEmpty() && db_.isOpen() && EsisteTabella(tabella_, db_, kColonneTabella);
  if (!intera && !AdeguaTracciatoTabella(db_, tabella_)) return false;
  const bool procedura = ProceduraPresente(db_, "CLONA_DOC_" + tabella_);
  if (!procedura) CreaSPClonazione(db_, tabella_);
  // Only what was found whole: what is made now goes with a transaction that may be undone.
  if (pronte && intera && procedura) pronte->Segna(db_, tabella_);
  return true;
}

// Takes nine positions at least: 2 is the table, 3 the owner, 4 the former folder and 5 to 8 the
// labels. A table other than the one given to the constructor is refused before any member
// changes.
bool DocSuDB::InitFrameDocSuDB(const QVariantList& parametri, const QString& cartellaDocumenti) {
  if (parametri.size() < 9 || NomeTabellaDocExt(parametri.at(2).toString()) != tabella_)
    return false;
  _ID_OBJECT = parametri.at(3).toLongLong();
  _OLD_CARTELLA = CartellaVecchiaDocumenti(parametri.at(4).toString(), cartellaDocumenti);
  _ETI1 = parametri.at(5).toString();
  _ETI2 = parametri.at(6).toString();
  _ETI3 = parametri.at(7).toString();
  _ETI4 = parametri.at(8).toString();
  if (!InitFrameDocSuDBSilenzioso()) return false;
  // Runs before Carica so that files just taken over appear in the list, and after the structure
  // check, as it writes to the table.
  InserisciDocumentiDaFileEsterni();
  return Carica(0);
}

// Moves files from the former folder into the database and returns how many were moved. Files
// whose name the owner already has are passed over, so it can run at each opening.
int DocSuDB::InserisciDocumentiDaFileEsterni() {
  if (tabella_.isEmpty() || _OLD_CARTELLA.isEmpty()) return 0;
  const QDir cartella(QString(_OLD_CARTELLA).replace(u'\\', u'/'));
  if (!cartella.exists()) return 0;
  int spostati = 0;
  // The underscore after the number closes it: owner 12 takes "_12_a.pdf" but not "_123_a.pdf".
  const QStringList file = cartella.entryList(
      {QStringLiteral("_%1_*.*").arg(_ID_OBJECT)}, QDir::Files, QDir::Name);
  for (const QString& nome : file) {
    const QString percorso = cartella.filePath(nome);
    bool presente = true;  // a failing read counts as present
    {
      QSqlQuery q(db_);
      if (ApriControllato(q,
                          "select first 1 1 from " + tabella_ +
                              " where PROPRIETARIO = ? and upper(NOME_ORIGINALE) = ?",
                          {_ID_OBJECT, nome.toUpper()}, nullptr))
        presente = q.next();
    }
    if (presente) continue;
    // The file is removed only after its insert was committed. If the removal fails the file is
    // not counted, and the next run finds its name in the table and leaves it.
    if (InserisciDocumento(percorso, {}) && QFile::remove(percorso)) ++spostati;
  }
  return spostati;
}

// Keeps the paths of real files whose name is not in the list yet; folders drop out. It reads
// tmem_ directly, since a const method cannot have TMem() create the list, and without a list
// nothing counts as known.
QStringList DocSuDB::FileDaTrascinare(const QStringList& percorsi) const {
  QSet<QString> listati;
  if (const MemTable* m = tmem_.get()) {
    const int campo = m->FindField(QStringLiteral("NOME_ORIGINALE"));
    for (int r = 0; m->Active() && r < m->RecordCount(); ++r)
      listati.insert(m->ValoreRiga(r, campo).toString());
  }
  QStringList nuovi;
  for (const QString& p : percorsi) {
    const QFileInfo f(p);
    if (f.isFile() && !listati.contains(f.fileName())) nuovi << p;
  }
  return nuovi;
}

int DocSuDB::InserisciFileTrascinati(const QStringList& percorsi) {
  if (!AccettaTrascinamento()) return 0;
  int inseriti = 0;
  qint64 ultimo = 0;
  for (const QString& p : FileDaTrascinare(percorsi)) {
    RigaDocExt r;
    if (InserisciDocumento(p, {}, &r)) {
      ++inseriti;
      ultimo = r.ID;
    }
  }
  // One reload after all the inserts, placed on the last file attached. A file that fails is
  // skipped and missing from the count.
  if (inseriti > 0) Carica(ultimo);
  return inseriti;
}

// Returns the path of the new scan in the "Temp" folder, or an empty text when there is no source
// or any step fails.
QString DocSuDB::Scannerizza() {
  const QString cartella = QDir(cartellaTemporanea_).filePath(QStringLiteral("Temp"));
  if (!assicuraCartella(cartella)) return {};
  const QString destinazione = QDir(cartella).filePath(QStringLiteral("appo_scan.PDF"));
  // The name is fixed, so the previous scan has to go first: QFile::copy does not overwrite an
  // existing file.
  if (QFileInfo::exists(destinazione) && !QFile::remove(destinazione)) return {};
  const QString acquisito = SorgenteScansione ? SorgenteScansione() : QString();
  if (acquisito.isEmpty() || !QFile::copy(acquisito, destinazione)) return {};
  return QFileInfo::exists(destinazione) ? destinazione : QString();
}

void DocSuDB::Refresh1Click(int tag, Interazione& interazione) {
  MemTable& m = TMem();
  // An edit still open is posted first, which writes it to the database through AfterPost; the
  // commands below may reload the list and would lose it.
  if (m.State() == StatoDataSet::Modifica || m.State() == StatoDataSet::Inserimento) m.Post();
  // Stays 0 without a current row, and the commands that need one then do nothing.
  const qint64 corrente = m.Active() && !m.IsEmpty() ? m.Value("ID").toLongLong() : 0;
  // Common to scanning and choosing a file. On failure the user gets the reason and the list stays
  // as it was; on success it is reloaded at the new row.
  const auto inserisci = [&](const QString& file, const QString& descrizione) {
    Inserimento come;
    come.descrizione = descrizione;
    RigaDocExt r;
    QString errore;
    if (!InserisciDocumento(file, come, &r, &errore)) {
      interazione.Messaggio(QStringLiteral("Impossibile allegare il file.\r") + errore, TMErrore,
                            QStringLiteral("Ok"));
      return;
    }
    Carica(r.ID);
  };
  switch (tag) {
    case CmdRefresh:
      Carica(0);
      break;
    case CmdScan: {
      const QString file = Scannerizza();
      if (!file.isEmpty())
        inserisci(file, QStringLiteral("scan_") + QDate::currentDate().toString("yyyyMMdd") +
                            u'.' + QFileInfo(file).suffix());
      break;
    }
    case CmdCollegaCopia: {
      // An unset chooser and a cancelled choice both give an empty path, and nothing happens. The
      // empty description passed on makes InserisciDocumento use the file name.
      const QString file = ScegliFile ? ScegliFile() : QString();
      if (!file.isEmpty() && QFileInfo(file).isFile()) inserisci(file, QString());
      break;
    }
    case CmdElimina:
      if (corrente > 0) {
        QString errore;
        if (!EliminaDocumento(corrente, &errore))
          interazione.Messaggio(QStringLiteral("Impossibile eliminare il documento.\r") + errore,
                                TMErrore, QStringLiteral("Ok"));
      }
      break;
    case CmdApri:
      if (corrente > 0) VisualizzaDocumento(corrente, 1, interazione);
      break;
    case CmdTrasferisciInLocale:
      if (corrente > 0) {
        // The folder is asked for before anything is read; without one the command ends quietly.
        const QString cartella = ScegliCartella ? ScegliCartella() : QString();
        if (!cartella.isEmpty()) VisualizzaDocumento(corrente, 2, interazione, cartella);
      }
      break;
    default:
      break;
  }
}

}  // namespace orv
