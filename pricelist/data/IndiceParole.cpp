/*
 * Keeps a word index over the partition tables of a price list and uses it to narrow a text search
 * to candidate codes. Triggers log inserted and changed rows in a side table; a rebuild gathers
 * the descriptions' words into blobs of entries and drops the log rows it had seen. A search reads
 * the entries of its rarest words, intersects them and adds the logged rows. A status row per
 * prefix says whether the index may be used; when it may not, or would not pay, the search gets no
 * answer. The tables must be prepared before a rebuild.
 */
#include "pricelist/data/IndiceParole.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <vector>

#include "core/util/AllineaStruttura.h"
#include "core/util/OggettiDB.h"
#include "platform/CatalogoFb.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "pricelist/data/StrutturaListino.h"

namespace orv::parole {
namespace {

// One row per prefix; VALIDO 'S' is what lets a search use that prefix's index.
constexpr char kTabellaStato[] = "PAROLE_LISTINI";
// Shared by the logs of all prefixes, so the ids within one log can have gaps.
constexpr char kGeneratoreNuove[] = "GEN_PAROLE_NUOVE_ID";

// Beyond these the index reads more than it saves: the search scans the partitions.
constexpr qint64 kMassimoVociLette = 2000000;
// The floor of the limit on candidates: on a short list, where a quarter of the rows is less than
// this, up to this many are still accepted.
constexpr int kMinimoCandidatiScansione = 20000;
// What a word gathered by a rebuild costs beside its entries (its key and room in the hash).
constexpr qint64 kCostoParola = 64;
// The longest list of codes written as a string rather than as a blob of the client's.
constexpr int kCodiciInStringa = 32000;

// The candidates' blob: one entry per code, its length in one byte and its UTF-8 bytes. The
// procedure reads it back in chunks of one VARCHAR.
const char kProcedura[] =
    "CREATE PROCEDURE PAROLE_CANDIDATI (ELENCO BLOB SUB_TYPE 0)\n"
    "RETURNS (CODICE_CANDIDATO VARCHAR(50) CHARACTER SET UTF8)\n"
    "AS\n"
    "DECLARE VARIABLE POSIZIONE INTEGER = 1;\n"
    "DECLARE VARIABLE TOTALE INTEGER;\n"
    "DECLARE VARIABLE PEZZO VARCHAR(32000) CHARACTER SET OCTETS;\n"
    "DECLARE VARIABLE I INTEGER;\n"
    "DECLARE VARIABLE L INTEGER;\n"
    "DECLARE VARIABLE N INTEGER;\n"
    "BEGIN\n"
    "  TOTALE = COALESCE(OCTET_LENGTH(ELENCO), 0);\n"
    "  WHILE (POSIZIONE <= TOTALE) DO\n"
    "  BEGIN\n"
    "    PEZZO = SUBSTRING(ELENCO FROM POSIZIONE FOR 32000);\n"
    "    N = OCTET_LENGTH(PEZZO);\n"
    "    I = 1;\n"
    "    WHILE (I <= N) DO\n"
    "    BEGIN\n"
    "      L = ASCII_VAL(SUBSTRING(PEZZO FROM I FOR 1));\n"
    "      IF (I + L > N) THEN LEAVE;\n"
    "      CODICE_CANDIDATO = CAST(SUBSTRING(PEZZO FROM I + 1 FOR L) AS VARCHAR(200) CHARACTER SET UTF8);\n"
    "      SUSPEND;\n"
    "      I = I + 1 + L;\n"
    "    END\n"
    "    IF (I = 1) THEN EXIT;\n"
    "    POSIZIONE = POSIZIONE + I - 1;\n"
    "  END\n"
    "END";

// Bytes from 0x80 up belong to words, so an accented letter in UTF-8 is never cut in two. Only
// ASCII characters that are neither digits nor letters separate.
bool separatore(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;
  return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// Must agree with the byte version, or search words would be cut differently from indexed ones.
// The range test comes before the cast because U+0120, for one, would otherwise shrink to 0x20 and
// pass for a blank.
bool separatore(QChar c) {
  return c.unicode() < 0x80 && separatore(static_cast<char>(c.unicode()));
}

// A row's code as the engine compares it: trailing blanks do not count.
QByteArrayView senzaBlank(QByteArrayView codice) {
  while (!codice.isEmpty() && codice.back() == ' ') codice.chop(1);
  return codice;
}

// One entry of the index: a partition's letter and a code. The code is a view into the blob it was
// read from, which must outlive the entry.
struct Voce {
  char lettera;
  QByteArrayView codice;
  bool operator==(const Voce& altra) const {
    return lettera == altra.lettera && codice == altra.codice;
  }
};

// FNV-1a over the letter and the code: equal entries, equal hashes (the converse is checked
// where it matters).
quint64 impronta(const Voce& v) {
  quint64 h = 1469598103934665603ull;
  auto passa = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  passa(static_cast<unsigned char>(v.lettera));
  for (const char c : v.codice) passa(static_cast<unsigned char>(c));
  return h;
}

// The hash travels with the entry so that sorting and lookups compare one integer first and touch
// the code's bytes only on a tie.
struct Candidato {
  quint64 h;
  Voce v;
};

// Entries of a word's blob: partition letter, length byte, code bytes.
template <typename F>
void perVoce(const QByteArray& blob, F&& f) {
  // The bytes 'M', 4, "AB12" are one entry of six bytes. Entries follow each other without
  // separators, so the walk depends on each length byte; a tail shorter than its length announces
  // ends it.
  const char* p = blob.constData();
  const char* fine = p + blob.size();
  while (fine - p >= 2) {
    const char lettera = p[0];
    const int lunghezza = static_cast<unsigned char>(p[1]);
    if (fine - p - 2 < lunghezza) break;
    f(Voce{lettera, senzaBlank(QByteArrayView(p + 2, lunghezza))});
    // The step uses the stored length, not that of the trimmed code, or the next entry would be
    // read from the wrong byte.
    p += 2 + lunghezza;
  }
}

}  // namespace

// Hands out views into the text, in order and with their case and repeats kept: "TUBO 20/25" gives
// TUBO, 20 and 25. They are valid only as long as the text is.
void Parole(QByteArrayView testo, const std::function<void(QByteArrayView)>& perParola) {
  qsizetype inizio = -1;
  for (qsizetype i = 0; i <= testo.size(); ++i) {
    // The end of the text counts as a separator, which closes a last word; it is tested first so
    // that no byte past the end is read.
    const bool fine = i == testo.size() || separatore(testo[i]);
    if (fine) {
      if (inizio >= 0) perParola(testo.sliced(inizio, i - inizio));
      inizio = -1;
    } else if (inizio < 0) {
      inizio = i;
    }
  }
}

// The words a search term is made of, cut as the index cuts descriptions. A term of separators
// alone gives an empty list.
QStringList ParoleDelTermine(const QString& termine) {
  QStringList r;
  QString parola;
  for (qsizetype i = 0; i <= termine.size(); ++i) {
    if (i == termine.size() || separatore(termine[i])) {
      if (!parola.isEmpty() && !r.contains(parola)) r << parola;
      parola.clear();
    } else {
      parola += termine[i];
    }
  }
  for (QString& p : r) p = p.toUpper();
  // Words that differed only by case, as in "Tubo tubo", passed the first check and become equal
  // only once in capitals.
  r.removeDuplicates();
  return r;
}

QString TabellaParole(const QString& prefisso) { return prefisso + QStringLiteral("_PAROLE"); }
QString TabellaNuove(const QString& prefisso) { return prefisso + QStringLiteral("_PAROLE_NUOVE"); }
// Takes a partition table, not a prefix: for prefix X and letter A the trigger is X_A_PAROLE,
// while the word table is X_PAROLE.
QString TriggerParole(const QString& tabella) { return tabella + QStringLiteral("_PAROLE"); }

IndiceParole::IndiceParole(const QSqlDatabase& db, QString prefisso)
    : db_(db), prefisso_(std::move(prefisso)) {}

// The reason is kept in the object as well. Private helpers pass no pointer, and their callers
// hand errore_ on to the caller's string.
bool IndiceParole::fallita(const QString& testo, QString* errore) {
  errore_ = testo;
  if (errore) *errore = testo;
  return false;
}

// Creates the objects all prefixes share: status table, sequence and procedure. Each is looked up
// first, so repeated calls create nothing twice.
bool IndiceParole::oggettiComuni() {
  CatalogoFb catalogo(db_);
  if (!catalogo.EsisteTabella(kTabellaStato)) {
    const QList<EsitoIstruzione> e = AllineaStruttura(
        db_, {{kTabellaStato,
               {{"PREFISSO", "STRINGA25", true},
                {"VALIDO", "STRINGA1"},
                {"RIGHE", "INTERO_STD"},
                {"PAROLE", "INTERO_STD"},
                CampoTabella::colonna("RICOSTRUITO", "TIMESTAMP")},
               {{OggettoTabella::ChiavePrimaria, "PK_PAROLE_LISTINI", "PREFISSO", ""}}}});
    if (!e.isEmpty()) return fallita(e.first().RigaErrore(), nullptr);
  }
  QString errore;
  if (!catalogo.EsisteGeneratore(kGeneratoreNuove) &&
      !EseguiControllato(db_, QStringLiteral("CREATE SEQUENCE ") + kGeneratoreNuove, {}, &errore))
    return fallita(errore, nullptr);
  if (!catalogo.EsisteProcedura(ProceduraCandidati) &&
      !EseguiControllato(db_, QString::fromLatin1(kProcedura), {}, &errore))
    return fallita(errore, nullptr);
  return true;
}

bool IndiceParole::creaTrigger(const QString& tabella, const QString& lettera) {
  // A list switched off for a load keeps its new trigger off too, like its other trigger.
  const std::optional<TriggerCatalogo> calcolo =
      CatalogoFb(db_).Trigger(tabella + QStringLiteral("_CFIELDS"));
  const bool attivo = !calcolo || calcolo->attivo;
  // The partition's letter is written into the trigger as a constant, since the log table is
  // common to all partitions of the prefix. IS DISTINCT FROM also notices a change from or to
  // null, and an update that touches neither code nor description logs nothing. Deleted rows are
  // not logged, so the index can still name codes that are gone.
  const QString testo =
      QStringLiteral(
          "CREATE TRIGGER %1 FOR %2 %3 AFTER INSERT OR UPDATE POSITION 10 AS\n"
          "BEGIN\n"
          "  IF (INSERTING OR NEW.SIGLACODICE IS DISTINCT FROM OLD.SIGLACODICE OR "
          "NEW.DESCRIZIONE IS DISTINCT FROM OLD.DESCRIZIONE) THEN\n"
          "    INSERT INTO %4 (ID, LETTERA, SIGLACODICE, DESCRIZIONE) VALUES (NEXT VALUE FOR %5, "
          "'%6', NEW.SIGLACODICE, NEW.DESCRIZIONE);\n"
          "END")
          .arg(TriggerParole(tabella), tabella, attivo ? "ACTIVE" : "INACTIVE",
               TabellaNuove(prefisso_), kGeneratoreNuove, lettera);
  QString errore;
  if (!EseguiControllato(db_, testo, {}, &errore)) return fallita(errore, nullptr);
  return true;
}

// Creates the missing tables and triggers, then settles the status. With nothing created the
// status stays as it was; with rows found in a partition that just got its trigger the index is
// rebuilt or marked invalid; otherwise it is declared valid with zero rows.
bool IndiceParole::Prepara(QString* errore, bool ricostruisci) {
  errore_.clear();
  if (!oggettiComuni()) return fallita(errore_, errore);
  CatalogoFb catalogo(db_);
  const QString parole = TabellaParole(prefisso_), nuove = TabellaNuove(prefisso_);
  bool nuovo = false;
  if (!catalogo.EsisteTabella(parole) || !catalogo.EsisteTabella(nuove)) {
    // The structure description holds bare pointers to these names, so the arrays must live until
    // the call below has returned.
    const QByteArray p = parole.toLatin1(), n = nuove.toLatin1(), pk = ("PK_" + nuove).toLatin1();
    const QList<EsitoIstruzione> e = AllineaStruttura(
        db_, {{p.constData(),
               {{"PAROLA", "STRINGA100", true},
                {"NUMERO", "INTERO_STD"},
                CampoTabella::colonna("CODICI", "BLOB SUB_TYPE 0")},
               {}},
              {n.constData(),
               {{"ID", "CODINTLUNGHI", true},
                {"LETTERA", "STRINGA1"},
                {"SIGLACODICE", "STRINGA50"},
                {"DESCRIZIONE", "STRINGA100"}},
               {{OggettoTabella::ChiavePrimaria, pk.constData(), "ID", ""}}}});
    if (!e.isEmpty()) return fallita(e.first().RigaErrore(), errore);
    nuovo = true;
  }
  bool conRighe = false;
  for (const QString& lettera : listino::Lettere()) {
    const QString tabella = prefisso_ + '_' + lettera;
    if (!catalogo.EsisteTabella(tabella)) continue;
    if (catalogo.EsisteTrigger(TriggerParole(tabella))) continue;
    if (!creaTrigger(tabella, lettera)) return fallita(errore_, errore);
    nuovo = true;
    // One row in one of these partitions is enough to decide, so the remaining ones are not
    // queried once it is found.
    QVariant riga;
    if (!conRighe && PrimoValore(db_, QStringLiteral("Select first 1 1 from %1").arg(tabella), {},
                                 &riga))
      conRighe = riga.isValid();
  }
  if (!nuovo) return true;
  // Rows written before the triggers existed are in no index yet.
  if (conRighe) return ricostruisci ? Ricostruisci(errore) : Invalida(errore);
  QString e;
  if (!EseguiControllato(db_,
                         QStringLiteral("update or insert into %1 (PREFISSO, VALIDO, RIGHE, PAROLE, "
                                        "RICOSTRUITO) values (?, 'S', 0, 0, CURRENT_TIMESTAMP) "
                                        "matching (PREFISSO)")
                             .arg(kTabellaStato),
                         {prefisso_}, &e))
    return fallita(e, errore);
  return true;
}

// Changes VALIDO alone when the prefix has its row, leaving the counts of the last rebuild; a
// prefix without a row gets one marked 'N'.
bool IndiceParole::Invalida(QString* errore) {
  if (!oggettiComuni()) return fallita(errore_, errore);
  QString e;
  if (!EseguiControllato(db_,
                         QStringLiteral("update or insert into %1 (PREFISSO, VALIDO) values (?, "
                                        "'N') matching (PREFISSO)")
                             .arg(kTabellaStato),
                         {prefisso_}, &e))
    return fallita(e, errore);
  return true;
}

// Reads all partitions again and replaces the words in a single transaction, so a failure at any
// step rolls back to the former index and status. The ids in the log are read before the
// partitions: a row logged later stays in the log even if its words were gathered too, and the
// search removes the duplicate.
bool IndiceParole::Ricostruisci(QString* errore) {
  QElapsedTimer tempo;
  tempo.start();
  errore_.clear();
  if (!oggettiComuni()) return fallita(errore_, errore);
  CatalogoFb catalogo(db_);
  const QString parole = TabellaParole(prefisso_), nuove = TabellaNuove(prefisso_);
  if (!catalogo.EsisteTabella(parole) || !catalogo.EsisteTabella(nuove))
    return fallita(QStringLiteral("Indice delle parole mancante: %1").arg(parole), errore);
  // Parallel lists: the letter at a position belongs to the table at the same position.
  QStringList tabelle, lettere;
  for (const QString& lettera : listino::Lettere()) {
    const QString tabella = prefisso_ + '_' + lettera;
    if (!catalogo.EsisteTabella(tabella)) continue;
    tabelle << tabella;
    lettere << lettera;
  }

  QSqlDatabase db = db_;
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return fallita(transazione.errore(), errore);
  auto annulla = [&](const QString& testo) {
    transazione.annulla();
    return fallita(testo, errore);
  };
  QSqlQuery q(db);
  // Rows are not kept once read, which matters when a whole partition passes through this query.
  q.setForwardOnly(true);
  // The rows written since the last rebuild that this one reads (written with theirs, and
  // committed, before it looks at the partitions); later ones stay for the next.
  QList<qint64> giaLette;
  if (!q.exec(QStringLiteral("Select ID from %1").arg(nuove))) return annulla(TestoErrore(q.lastError()));
  while (q.next()) giaLette << q.value(0).toLongLong();

  if (!q.exec(QStringLiteral("Delete from %1").arg(parole))) return annulla(TestoErrore(q.lastError()));
  // A blob made by the client is remembered by the engine until the transaction ends, some
  // tens of bytes each: one per word of a million-article list would grow the rebuild's memory
  // with the list. The lists that fit a string go as one, and the engine makes their blobs.
  QSqlQuery scrittura(db), scritturaLunga(db);
  if (!scrittura.prepare(QStringLiteral("Insert into %1 (PAROLA, NUMERO, CODICI) values (?, ?, "
                                        "cast(? as varchar(%2) character set octets))")
                             .arg(parole)
                             .arg(kCodiciInStringa)) ||
      !scritturaLunga.prepare(QStringLiteral("Insert into %1 (PAROLA, NUMERO, CODICI) values (?, ?, ?)").arg(parole)))
    return annulla(TestoErrore((scrittura.lastError().isValid() ? scrittura : scritturaLunga).lastError()));

  struct Indicizzata {
    // Rows of the current batch that contain the word. The search adds these numbers up to
    // estimate its cost before it reads any blob.
    int numero = 0;
    QByteArray codici;
  };
  QHash<QByteArray, Indicizzata> indice;
  qint64 righe = 0, righeParole = 0, byteRaccolti = 0;
  // The words gathered so far written, and gathered anew: memory stays bounded however long
  // the list. A word then has a row per batch, and the search reads its rows as one.
  auto scrivi = [&]() -> std::optional<QString> {
    // Answers nothing on success and the error text otherwise; the caller must then roll back. The
    // counters restart only after the whole batch is written.
    for (auto it = indice.cbegin(); it != indice.cend(); ++it) {
      QSqlQuery& s = it.value().codici.size() <= kCodiciInStringa ? scrittura : scritturaLunga;
      s.addBindValue(QString::fromUtf8(it.key()));
      s.addBindValue(it.value().numero);
      s.addBindValue(it.value().codici);
      if (!s.exec()) return TestoErrore(s.lastError());
      ++righeParole;
    }
    indice.clear();
    byteRaccolti = 0;
    return std::nullopt;
  };
  // Views into the description of the current row, which is gone at the next one, so they are
  // cleared before each use. The vector stays outside the loop to keep its memory.
  std::vector<QByteArrayView> dellaRiga;
  for (int t = 0; t < tabelle.size(); ++t) {
    if (!q.exec(QStringLiteral("Select SIGLACODICE, DESCRIZIONE from %1").arg(tabelle[t])))
      return annulla(TestoErrore(q.lastError()));
    const char lettera = lettere[t].at(0).toLatin1();
    while (q.next()) {
      // Counted before the length test, so the total includes rows that are left out of the index.
      ++righe;
      const QByteArray codice = q.value(0).toString().toUtf8();
      const QByteArray descrizione = q.value(1).toString().toUtf8();
      if (codice.size() > 255) continue;  // longer than the column allows: never stored
      QByteArray voce;
      voce.reserve(codice.size() + 2);
      voce += lettera;
      // Lengths from 128 to 255 may turn negative here; the readers take the byte back as
      // unsigned.
      voce += static_cast<char>(codice.size());
      voce += codice;
      dellaRiga.clear();
      Parole(descrizione, [&](QByteArrayView p) {
        // A word repeated in one description is entered once: "TUBO PVC TUBO" gives TUBO and PVC.
        // Comparison is by bytes, so "Tubo" and "TUBO" are two words of the index, and a search
        // for either finds both because CONTAINING ignores case.
        if (std::find(dellaRiga.begin(), dellaRiga.end(), p) == dellaRiga.end())
          dellaRiga.push_back(p);
      });
      for (const QByteArrayView& p : dellaRiga) {
        auto i = indice.find(p.toByteArray());
        if (i == indice.end()) {
          i = indice.insert(p.toByteArray(), {});
          // The fixed cost is added once per new word, while the entry's bytes are added for each
          // word of the row.
          byteRaccolti += kCostoParola + p.size();
        }
        ++i->numero;
        i->codici += voce;
        byteRaccolti += voce.size();
      }
      // Tested between rows, so a batch can pass the limit by what one row adds.
      if (byteRaccolti > limiteRaccolta_)
        if (const std::optional<QString> e = scrivi()) return annulla(*e);
    }
    // The loop ends the same way on an error as on the last row; without this test a list read
    // halfway would be marked valid.
    if (q.lastError().isValid()) return annulla(TestoErrore(q.lastError()));
  }
  // Writes what was gathered since the last full batch.
  if (const std::optional<QString> e = scrivi()) return annulla(*e);
  scrittura.finish();
  scritturaLunga.finish();
  // Ids are the program's own numbers: they may stand in the statement.
  for (qsizetype da = 0; da < giaLette.size(); da += 1000) {
    QStringList ids;
    // Firebird limits the values of an IN list, so 2500 ids go as three statements of 1000, 1000
    // and 500.
    for (qsizetype i = da; i < std::min(giaLette.size(), da + 1000); ++i)
      ids << QString::number(giaLette[i]);
    if (!q.exec(QStringLiteral("Delete from %1 where ID in (%2)").arg(nuove, ids.join(','))))
      return annulla(TestoErrore(q.lastError()));
  }
  if (!q.prepare(QStringLiteral("update or insert into %1 (PREFISSO, VALIDO, RIGHE, PAROLE, "
                                "RICOSTRUITO) values (?, 'S', ?, ?, CURRENT_TIMESTAMP) matching "
                                "(PREFISSO)")
                     .arg(kTabellaStato)))
    return annulla(TestoErrore(q.lastError()));
  q.addBindValue(prefisso_);
  // The columns are integers, so a larger count is stored as the largest int instead of wrapping
  // round.
  q.addBindValue(static_cast<int>(std::min<qint64>(righe, std::numeric_limits<int>::max())));
  q.addBindValue(static_cast<int>(std::min<qint64>(righeParole, std::numeric_limits<int>::max())));
  if (!q.exec()) return annulla(TestoErrore(q.lastError()));
  q.finish();
  // New words, shortened log and VALIDO 'S' become visible together, so no other connection sees a
  // valid status over half an index.
  if (QString motivo; !transazione.conferma(&motivo)) return annulla(motivo);
  secondiRicostruzione_ = tempo.nsecsElapsed() / 1e9;
  return true;
}

// Drops the two tables of the prefix and then its status row. The status table is shared, so it
// stays, and it may not exist if nothing was ever prepared.
bool IndiceParole::Elimina(QString* errore) {
  for (const QString& tabella : {TabellaParole(prefisso_), TabellaNuove(prefisso_)}) {
    const EsitoIstruzione e = CancellaTabella(db_, tabella);
    if (!e) return fallita(e.RigaErrore(), errore);
  }
  QString e;
  if (CatalogoFb(db_).EsisteTabella(kTabellaStato) &&
      !EseguiControllato(db_, QStringLiteral("Delete from %1 where PREFISSO=?").arg(kTabellaStato),
                         {prefisso_}, &e))
    return fallita(e, errore);
  return true;
}

// A missing status table or row counts as not valid. The triggers are looked at as well, because
// rows changed while one is off reach neither the index nor the log.
bool IndiceParole::Valido() {
  QVariant valido;
  if (!PrimoValore(db_, QStringLiteral("Select VALIDO from %1 where PREFISSO=?").arg(kTabellaStato),
                   {prefisso_}, &valido) ||
      valido.toString() != QLatin1String("S"))
    return false;
  return triggerAttivi();
}

// The names cover every letter, so a partition that lacks its trigger, or is itself missing, makes
// the count fall short.
bool IndiceParole::triggerAttivi() {
  QStringList trigger;
  for (const QString& lettera : listino::Lettere()) trigger << TriggerParole(prefisso_ + '_' + lettera);
  return CatalogoFb(db_).TriggerAttivi(trigger) == trigger.size();
}

// No value means that the index cannot help and the partitions must be scanned, whereas an empty
// set of candidates is a real answer: nothing matches.
std::optional<Candidati> IndiceParole::Restringi(const QStringList& termini,
                                                 const QString& condizioneParole,
                                                 const QVariantList& valoriParole) {
  // Every word of every term is a condition each match fulfils.
  QStringList cercate;
  for (const QString& t : termini)
    for (const QString& p : ParoleDelTermine(t))
      if (!cercate.contains(p)) cercate << p;
  if (cercate.isEmpty()) return std::nullopt;
  const QString parole = TabellaParole(prefisso_);

  // One read: whether the index stands, the rows it was made from, how many entries each word
  // would bring.
  struct Stima {
    // Position in the list of searched words, kept because the estimates are sorted below.
    int indice;
    qint64 voci;
  };
  std::vector<Stima> stime;
  qint64 righe = 0;
  {
    QStringList somme;
    QVariantList valori{prefisso_, prefisso_};
    for (const QString& p : cercate) {
      // Counts each indexed word that contains the searched text, so "TUB" adds up TUBO and TUBI.
      // A row holding both counts twice: this is a cost, not a number of matches.
      somme << QStringLiteral("sum(iif(PAROLA CONTAINING ?, NUMERO, 0))");
      valori << p;
    }
    QSqlQuery q(db_);
    if (!ApriControllato(q,
                         QStringLiteral("Select (select VALIDO from %1 where PREFISSO=?), (select "
                                        "RIGHE from %1 where PREFISSO=?), %2 from %3")
                             .arg(QLatin1String(kTabellaStato), somme.join(QStringLiteral(", ")), parole),
                         valori) ||
        !q.next() || q.value(0).toString() != QLatin1String("S"))
      return std::nullopt;
    righe = q.value(1).toLongLong();
    // The first two columns are status and rows, so the sum of word i is column i + 2. An empty
    // index gives null sums, read as 0.
    for (int i = 0; i < cercate.size(); ++i) stime.push_back({i, q.value(i + 2).toLongLong()});
  }
  if (!triggerAttivi()) return std::nullopt;
  std::stable_sort(stime.begin(), stime.end(),
                   [](const Stima& a, const Stima& b) { return a.voci < b.voci; });
  // When even the rarest word brings too many entries, no other choice of words would bring fewer.
  if (stime.front().voci > kMassimoVociLette) return std::nullopt;

  // The least common word gives the candidates; a commoner one is read too while it costs less
  // than the rows it can still drop.
  QStringList lette;
  QStringList rami;
  QVariantList valoriRami;
  for (const Stima& s : stime) {
    // The rarest word is always read. If it has 100 entries, the others are read up to 50000; if
    // it has 1000, up to 200000. The list is sorted, so the first one over the limit ends the
    // choice.
    if (!lette.isEmpty() && s.voci > std::max<qint64>(200 * stime.front().voci, 50000)) break;
    rami << QStringLiteral("Select %1 as K, CODICI from %2 where PAROLA CONTAINING ?")
                .arg(lette.size())
                .arg(parole);
    // Values are added in the order of the branches, and K is the word's position in this list, so
    // blob 0 belongs to the rarest word.
    valoriRami << cercate[s.indice];
    lette << cercate[s.indice];
  }
  // The rows written since the rebuild come in the same read (K -1), as entries of their own,
  // when the search's own word conditions hold for them.
  rami << QStringLiteral("Select -1 as K, cast(cast(LETTERA as char(1) character set octets) || "
                         "cast(ascii_char(octet_length(SIGLACODICE)) as char(1) character set "
                         "octets) || cast(SIGLACODICE as varchar(200) character set octets) as blob "
                         "sub_type 0) from %1 where char_length(LETTERA) = 1 and %2")
              .arg(TabellaNuove(prefisso_), condizioneParole);
  // These come last because their branch does; they must match the question marks of the condition
  // in number and order.
  valoriRami << valoriParole;
  QList<QList<QByteArray>> blob(lette.size());
  QList<QByteArray> nuovi;
  {
    QSqlQuery q(db_);
    if (!ApriControllato(q, rami.join(QStringLiteral(" union all ")), valoriRami)) return std::nullopt;
    while (q.next()) {
      const int k = q.value(0).toInt();
      // A word has several rows after a rebuild in batches, and several words can contain the
      // searched text, so the blobs of one K are collected in a list.
      if (k >= 0 && k < blob.size())
        blob[k] << q.value(1).toByteArray();
      else if (k == -1)
        nuovi << q.value(1).toByteArray();
    }
    // With part of the entries missing, true matches would be dropped, so a failed read gives up
    // the index.
    if (q.lastError().isValid()) return std::nullopt;
  }
  // Sorted by hash, then by bytes, so that a hash shared by two codes keeps both.
  std::vector<Candidato> candidati;
  candidati.reserve(size_t(std::max<qint64>(0, stime.front().voci)));
  // The candidates point into these blobs, which must stay unchanged until the result has been
  // copied out at the end.
  for (const QByteArray& b : blob[0])
    perVoce(b, [&](const Voce& v) { candidati.push_back({impronta(v), v}); });
  auto ordina = [&candidati] {
    // The order puts equal entries side by side, which the removal of duplicates after it relies
    // on.
    std::sort(candidati.begin(), candidati.end(), [](const Candidato& a, const Candidato& b) {
      if (a.h != b.h) return a.h < b.h;
      if (a.v.lettera != b.v.lettera) return a.v.lettera < b.v.lettera;
      return a.v.codice < b.v.codice;
    });
    candidati.erase(std::unique(candidati.begin(), candidati.end(),
                                [](const Candidato& a, const Candidato& b) { return a.v == b.v; }),
                    candidati.end());
  };
  ordina();
  // Each further word keeps only the candidates it has too: A, B, C against B, C, D leaves B and
  // C.
  for (qsizetype k = 1; k < blob.size() && !candidati.empty(); ++k) {
    std::vector<quint64> presenti;
    // Hashes alone are enough here and take less memory than whole entries.
    for (const QByteArray& b : blob[k]) perVoce(b, [&](const Voce& v) { presenti.push_back(impronta(v)); });
    std::sort(presenti.begin(), presenti.end());
    // A hash of this word that another code shares only keeps an extra candidate.
    candidati.erase(std::remove_if(candidati.begin(), candidati.end(),
                                   [&presenti](const Candidato& c) {
                                     return !std::binary_search(presenti.begin(), presenti.end(), c.h);
                                   }),
                    candidati.end());
  }

  if (!nuovi.isEmpty()) {
    // Added after the intersection, which would have dropped them because the index does not know
    // them yet; the query has already tested their words. Sorting again removes a row that is both
    // indexed and logged.
    for (const QByteArray& b : nuovi) perVoce(b, [&](const Voce& v) { candidati.push_back({impronta(v), v}); });
    ordina();
  }
  // On 200000 rows more than 50000 candidates are too many; on 40000 rows a quarter is 10000, so
  // the floor of 20000 applies.
  if (qint64(candidati.size()) > std::max<qint64>(kMinimoCandidatiScansione, righe / 4))
    return std::nullopt;

  Candidati c;
  c.numero = int(candidati.size());
  for (const Candidato& k : candidati) {
    // One blob per partition, so the letter is left out: a length byte and the code, the layout
    // the stored procedure reads. The length fits a byte because it was read from one.
    QByteArray& b = c.perLettera[QChar::fromLatin1(k.v.lettera)];
    b += static_cast<char>(k.v.codice.size());
    b += k.v.codice;
  }
  return c;
}

}  // namespace orv::parole
