/*
 * Loads, prepares and saves one plant item together with its characteristics, both held as maps
 * keyed by column name. A new item starts in NuovoElemento from the defaults of Padre; a stored
 * one comes from Carica and Caratteristiche. Salva applies the field rules, writes item and
 * characteristics in one transaction and then reads both back through the same loaders. The
 * ingressi copy in in_ is the shared state: Salva puts the saved id there, and the cover methods
 * refuse to work until that id is positive.
 */
#include "jobs/SchedaImpianto.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "documents/attachments/DocSuDB.h"
#include "jobs/QueryDati.h"
#include "jobs/TemplateDocumenti.h"
#include "platform/FormatoItaliano.h"

namespace orv {

namespace {

// Salva builds the column list, the placeholders and the bound values from this one list, so they
// stay aligned. Keys outside it, such as RAGSOC1 or TIPOINDIRIZZO added for display, are not
// written.
const QStringList& CampiImpianto() {
  static const QStringList c = {
      "ID",        "PARENTID",   "CAPOFILAID",  "LIVELLO",        "TIPOLOGIA",       "SETTORE",
      "MATRICOLA", "CODICESTR",  "CODICESTRPARENT", "BARCODE",    "DESCRIZIONE",     "NOTE",
      "CODICECOMPLETO", "CODICECOMPLETO2", "CLIENTE", "INDIRIZZO", "FREQUENZA",      "CODICETIPO",
      "CLONEDI",   "VISIBILE",   "UM",          "QTA",            "DURATA"};
  return c;
}

// The order must match the columns spelled out in Salva's statement for CARATT_IMPIANTO, because
// the values are bound by position.
const QStringList& CampiCaratteristica() {
  static const QStringList c = {"ID",  "ID_IMP_APP", "ORDINAMENTO", "DESCRIZIONE", "MIS_RANGE_NULLA",
                                "UM",  "VALOREDA",   "VALOREA",     "VALORESTR"};
  return c;
}

QString Testo(const QVariantMap& r, const char* campo) {
  return r.value(QLatin1String(campo)).toString();
}

QString Numero2(const QVariant& v) { return formatoNumero(v.toDouble(), 2); }

// Customer (1) or destination (2) display fields from that SOGGETTI row.
void Indirizzo(const QSqlDatabase& db, qint64 id, RecordImpianto& r, int quale) {
  // The first five selected columns line up with campi below, so a change to one needs the same
  // change in the other.
  QueryDati q(db,
              "select RAGSOC, INDIRIZZO, CAP, CITTA, PROV, TIPOINDIRIZZO from SOGGETTI where "
              "PROGRESSIVO = ?",
              {id});
  // With no matching row the fields already in r stay, which lets the customer's values remain as
  // the destination.
  if (!q.next()) return;
  const QString n = QString::number(quale);
  const char* campi[] = {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV"};
  for (int i = 0; i < 5; ++i) r.insert(QLatin1String(campi[i]) + n, q.value(i));
  // The destination's kind replaces an earlier one, while the customer's kind is a fallback for a
  // record that has none.
  if (quale == 2 || !r.contains(QStringLiteral("TIPOINDIRIZZO")))
    r.insert(QStringLiteral("TIPOINDIRIZZO"), q.value(5));
}

// Fills the display fields from the ids in CLIENTE and INDIRIZZO. The customer is first copied
// into both sets, then the destination overwrites set 2, so the order of the calls matters. With
// CLIENTE 12 and INDIRIZZO 0, sets 1 and 2 both show subject 12.
void Nomi(const QSqlDatabase& db, RecordImpianto& r) {
  const qint64 cliente = r.value(QStringLiteral("CLIENTE")).toLongLong();
  const qint64 indirizzo = r.value(QStringLiteral("INDIRIZZO")).toLongLong();
  if (cliente > 0) {
    Indirizzo(db, cliente, r, 1);
    Indirizzo(db, cliente, r, 2);
  }
  if (indirizzo > 0) Indirizzo(db, indirizzo, r, 2);
}

// Copies the current row, so q.next() must have succeeded first. Keys are the column names as the
// driver reports them, and QVariantMap lookups are case sensitive.
RecordImpianto Riga(QueryDati& q) {
  RecordImpianto r;
  const QSqlRecord rec = q.query().record();
  for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i), q.value(i));
  return r;
}

}  // namespace

// Reads the kind as it stands, so an unknown or empty one gives an empty text. For "R" with unit
// "bar" the text has the shape "da: bar <from> a: bar <to>", with the unit ahead of each number.
QString CalcolaCalcolato(const Caratteristica& c) {
  const QString tipo = Testo(c, "MIS_RANGE_NULLA");
  const QString um = Testo(c, "UM");
  QString t;
  if (tipo == QLatin1String("T"))
    t = Testo(c, "VALORESTR");
  else if (tipo == QLatin1String("M"))
    t = um + u' ' + Numero2(c.value(QStringLiteral("VALOREDA")));
  else if (tipo == QLatin1String("R"))
    t = QStringLiteral("da: ") + um + u' ' + Numero2(c.value(QStringLiteral("VALOREDA"))) +
        QStringLiteral(" a: ") + um + u' ' + Numero2(c.value(QStringLiteral("VALOREA")));
  // Long texts are cut to their first 250 characters.
  return t.left(250);
}

void PreparaCaratteristica(Caratteristica& c) {
  // A missing mark becomes "N" too, so later tests can compare with "S" alone.
  for (const char* f : {"SELEZIONATO", "CANCELLATO"})
    if (Testo(c, f) != QLatin1String("S")) c.insert(QLatin1String(f), QStringLiteral("N"));
  QString tipo = Testo(c, "MIS_RANGE_NULLA");
  // Anything but T, M or R is treated as no kind, and the branch below then empties unit and
  // values.
  if (tipo != QLatin1String("T") && tipo != QLatin1String("M") && tipo != QLatin1String("R"))
    tipo.clear();
  c.insert(QStringLiteral("MIS_RANGE_NULLA"), tipo);
  const QVariant nulla;
  if (tipo.isEmpty()) {
    for (const char* f : {"UM", "VALOREDA", "VALOREA", "VALORESTR"}) c.insert(QLatin1String(f), nulla);
  } else if (tipo == QLatin1String("T")) {
    c.insert(QStringLiteral("VALOREDA"), nulla);
    c.insert(QStringLiteral("VALOREA"), nulla);
  } else if (tipo == QLatin1String("M")) {
    c.insert(QStringLiteral("VALOREA"), nulla);
  } else {
    // A null or non-numeric upper bound converts to 0 and counts as missing: from 5 with no upper
    // value is stored as 5 to 5.
    if (c.value(QStringLiteral("VALOREA")).toDouble() == 0)
      c.insert(QStringLiteral("VALOREA"), c.value(QStringLiteral("VALOREDA")));
    c.insert(QStringLiteral("VALORESTR"), nulla);
  }
  // Must come last, since the text is built from the kind and values as cleaned above.
  c.insert(QStringLiteral("CALCOLATO"), CalcolaCalcolato(c));
}

// Dividing in floating point keeps the fraction: 1 hour 30 minutes is 5400 / 3600 = 1.5.
double DurataDaOreMinuti(int ore, int minuti) { return (ore * 3600.0 + minuti * 60.0) / 3600.0; }

// Rows marked as deleted count as well. An empty list gives 10, and rows at 10 and 30 give 40; the
// steps of ten leave room to place a row between two others.
int ProssimoOrdinamento(const QVector<Caratteristica>& righe) {
  int massimo = 0;
  for (const Caratteristica& c : righe)
    massimo = std::max(massimo, c.value(QStringLiteral("ORDINAMENTO")).toInt());
  return massimo + 10;
}

// The extension is judged, not the content. Case is ignored, and the TIF prefix also admits TIFF.
bool FileCopertina(const QString& percorso) {
  const QString est = QFileInfo(percorso).suffix().toUpper();
  static const QStringList ammesse = {"JPG", "BMP", "ICO", "WMF", "PNG"};
  return (ammesse.contains(est) || est.startsWith(QLatin1String("TIF"))) &&
         QFileInfo(percorso).isFile();
}

// An id of zero or less gives an empty list without a query. The customer's own row is sorted by
// PROGRESSIVO with the others, so callers should find it by id and not by position.
QList<std::pair<qint64, QString>> IndirizziCliente(const QSqlDatabase& db, qint64 cliente) {
  QList<std::pair<qint64, QString>> l;
  if (cliente <= 0) return l;
  QueryDati q(db,
              "select PROGRESSIVO, TIPOINDIRIZZO, IDENTIFICATIVO, INDIRIZZO from SOGGETTI where "
              "PROGRESSIVO = ? or IDPADRE = ? order by PROGRESSIVO",
              {cliente, cliente});
  while (q.next())
    l << std::pair{q.value(0).toLongLong(),
                   QStringList{q.value(1).toString(), q.value(2).toString(), q.value(0).toString(),
                               q.value(3).toString()}
                       .join(QStringLiteral(" - "))};
  return l;
}

// The inputs are copied, but dm is kept by reference and has to outlive this object.
SchedaImpianto::SchedaImpianto(TDM_RK& dm, const IngressiImpianto& ingressi)
    : dm_(dm), in_(ingressi) {}

RecordImpianto SchedaImpianto::Padre() const {
  const QSqlDatabase& db = dm_.Connessione;
  RecordImpianto p;
  if (in_.idimpiantopadre < 1) {
    p = {{"ID", 0},          {"PARENTID", 0},         {"CAPOFILAID", 0},
         {"LIVELLO", -1},    {"TIPOLOGIA", in_.tipo}, {"SETTORE", in_.settore},
         {"CLIENTE", in_.idcliente}, {"INDIRIZZO", in_.idcliente}, {"FREQUENZA", QString()},
         {"CODICESTR", QString()}};
  } else {
    QueryDati q(db, "select * from IMPIANTI where ID = ?", {in_.idimpiantopadre});
    if (!q.next()) throw ErroreDati(QStringLiteral("Impianto padre non trovato: ") +
                                    QString::number(in_.idimpiantopadre));
    p = Riga(q);
    // A top-level parent is the head of its tree, so its own id is handed down. Below root 40 a
    // child gets CAPOFILAID 40, and deeper items copy the same value from their parent.
    if (p.value(QStringLiteral("PARENTID")).toLongLong() == 0)
      p.insert(QStringLiteral("CAPOFILAID"), p.value(QStringLiteral("ID")));
  }
  Nomi(db, p);
  return p;
}

// Builds the record in memory and stores nothing. ID 0 is what makes Salva ask for a new id.
// Columns not set here, such as CLONEDI, are absent from the map and are bound as null on saving.
RecordImpianto SchedaImpianto::NuovoElemento() const {
  const RecordImpianto p = Padre();
  RecordImpianto r;
  r.insert(QStringLiteral("ID"), 0);
  r.insert(QStringLiteral("PARENTID"), p.value(QStringLiteral("ID")));
  r.insert(QStringLiteral("CAPOFILAID"), p.value(QStringLiteral("CAPOFILAID")));
  r.insert(QStringLiteral("LIVELLO"), p.value(QStringLiteral("LIVELLO")).toInt() + 1);
  // A kind or sector given in the inputs wins over the parent's.
  r.insert(QStringLiteral("TIPOLOGIA"), in_.tipo.isEmpty() ? Testo(p, "TIPOLOGIA") : in_.tipo);
  r.insert(QStringLiteral("SETTORE"), in_.settore.isEmpty() ? Testo(p, "SETTORE") : in_.settore);
  for (const char* f : {"MATRICOLA", "BARCODE", "DESCRIZIONE", "NOTE", "CODICECOMPLETO",
                        "CODICECOMPLETO2"})
    r.insert(QLatin1String(f), QString());
  r.insert(QStringLiteral("CODICESTR"), QStringLiteral("AUTOMATICO"));
  r.insert(QStringLiteral("CODICESTRPARENT"), Testo(p, "CODICESTR"));
  for (const char* f : {"FREQUENZA", "CLIENTE", "INDIRIZZO", "RAGSOC1", "INDIRIZZO1", "CAP1",
                        "CITTA1", "PROV1", "RAGSOC2", "INDIRIZZO2", "CAP2", "CITTA2", "PROV2",
                        "TIPOINDIRIZZO"})
    r.insert(QLatin1String(f), p.value(QLatin1String(f)));
  r.insert(QStringLiteral("VISIBILE"), QStringLiteral("S"));
  r.insert(QStringLiteral("UM"), QStringLiteral("NR"));
  r.insert(QStringLiteral("QTA"), 1);
  r.insert(QStringLiteral("DURATA"), 0);
  return r;
}

RecordImpianto SchedaImpianto::Carica(qint64 id) const {
  QueryDati q(dm_.Connessione, "select * from IMPIANTI where ID = ?", {id});
  if (!q.next()) return {};
  RecordImpianto r = Riga(q);
  Nomi(dm_.Connessione, r);
  return r;
}

QVector<Caratteristica> SchedaImpianto::Caratteristiche(qint64 id) const {
  QVector<Caratteristica> righe;
  QueryDati q(dm_.Connessione,
              "select * from CARATT_IMPIANTO where ID_IMP_APP = ? order by ORDINAMENTO, ID", {id});
  while (q.next()) {
    Caratteristica c = Riga(q);
    // These two marks and CALCOLATO belong to the working row and are not written back, so they
    // are set afresh on each load.
    c.insert(QStringLiteral("SELEZIONATO"), QStringLiteral("N"));
    c.insert(QStringLiteral("CANCELLATO"), QStringLiteral("N"));
    c.insert(QStringLiteral("CALCOLATO"), CalcolaCalcolato(c));
    righe << c;
  }
  return righe;
}

// Fills gaps without rejecting anything: VISIBILE becomes "S" unless it is exactly "N", and a
// quantity that is null, zero or not a number becomes 1.
void SchedaImpianto::PreparaElemento(RecordImpianto& r) {
  if (Testo(r, "VISIBILE") != QLatin1String("N")) r.insert(QStringLiteral("VISIBILE"), QStringLiteral("S"));
  if (r.value(QStringLiteral("QTA")).isNull() || r.value(QStringLiteral("QTA")).toDouble() == 0)
    r.insert(QStringLiteral("QTA"), 1);
  if (Testo(r, "UM").trimmed().isEmpty()) r.insert(QStringLiteral("UM"), QStringLiteral("NR"));
  if (r.value(QStringLiteral("DURATA")).isNull()) r.insert(QStringLiteral("DURATA"), 0);
}

// Both arguments are in and out: on success they are replaced by what the database holds, so the
// caller's marks are reset and deleted rows are gone. References or indexes into the old vector
// should not be kept across the call.
void SchedaImpianto::Salva(RecordImpianto& r, QVector<Caratteristica>& caratteristiche) {
  const QSqlDatabase& db = dm_.Connessione;
  PreparaElemento(r);
  qint64 id = r.value(QStringLiteral("ID")).toLongLong();
  InTransazione(db, [&] {
    // The id is needed before the characteristics are written, as each of them stores it in
    // ID_IMP_APP.
    if (id == 0) {
      id = GetNuovoID(QStringLiteral("SP_GEN_IMPIANTI_ID"), db);
      if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo codice impianto."));
    }
    r.insert(QStringLiteral("ID"), id);
    QVariantList valori;
    for (const QString& c : CampiImpianto()) valori << r.value(c);
    QStringList segni(CampiImpianto().size(), QStringLiteral("?"));
    // Firebird updates the row with this ID or inserts it when there is none, so new and existing
    // items share one statement.
    EseguiDati(db, QStringLiteral("update or insert into IMPIANTI (%1) values (%2) matching (ID)")
                       .arg(CampiImpianto().join(u','), segni.join(u',')),
               valori);
    for (Caratteristica& c : caratteristiche) {
      const qint64 idc = c.value(QStringLiteral("ID")).toLongLong();
      if (Testo(c, "CANCELLATO") == QLatin1String("S")) {
        // A row without a positive id was never stored, so skipping it is enough. The continue
        // keeps a deleted row from being written again below.
        if (idc > 0) EseguiDati(db, "delete from CARATT_IMPIANTO where ID = ?", {idc});
        continue;
      }
      PreparaCaratteristica(c);
      c.insert(QStringLiteral("ID_IMP_APP"), id);
      if (idc <= 0) {
        // RDB$DATABASE has a single row, so the generator advances once. Generators are outside
        // transaction control, so a rolled back save leaves a gap in the ids.
        QueryDati g(db, "select gen_id(GEN_CARATT_IMPIANTO_ID, 1) from RDB$DATABASE");
        g.next();
        c.insert(QStringLiteral("ID"), g.value(0).toLongLong());
      }
      QVariantList v;
      for (const QString& f : CampiCaratteristica()) v << c.value(f);
      EseguiDati(db,
                 "update or insert into CARATT_IMPIANTO (ID, ID_IMP_APP, ORDINAMENTO, DESCRIZIONE, "
                 "MIS_RANGE_NULLA, UM, VALOREDA, VALOREA, VALORESTR) values (?, ?, ?, ?, ?, ?, ?, "
                 "?, ?) matching (ID)",
                 v);
    }
  });
  // Set after the transaction, so a failed save does not change the id that the cover methods use.
  in_.idimpianto = id;
  r = Carica(id);
  caratteristiche = Caratteristiche(id);
}

// A kind already chosen is left alone. Otherwise the stored row with the lowest ID and exactly
// this description decides, and with no such row c stays unchanged.
void SchedaImpianto::TipoDaDescrizione(Caratteristica& c) const {
  if (!Testo(c, "MIS_RANGE_NULLA").isEmpty()) return;
  QueryDati q(dm_.Connessione,
              "select first 1 MIS_RANGE_NULLA, UM from CARATT_IMPIANTO where DESCRIZIONE = ? order "
              "by ID",
              {c.value(QStringLiteral("DESCRIZIONE"))});
  if (!q.next()) return;
  c.insert(QStringLiteral("MIS_RANGE_NULLA"), q.value(0));
  if (q.value(0).toString() == QLatin1String("M") || q.value(0).toString() == QLatin1String("R"))
    c.insert(QStringLiteral("UM"), q.value(1));
}

// The containing operator ignores case and matches anywhere in the description, so "press" also
// finds the values of "Pressione". No order is requested.
QStringList SchedaImpianto::ValoriTesto(const QString& descrizione) const {
  QStringList l;
  QueryDati q(dm_.Connessione,
              "select distinct VALORESTR from CARATT_IMPIANTO where DESCRIZIONE containing ? and "
              "VALORESTR is not null",
              {descrizione});
  while (q.next()) l << q.value(0).toString();
  return l;
}

QStringList SchedaImpianto::DescrizioniCaratteristiche() const {
  QStringList l{QString()};
  QueryDati q(dm_.Connessione,
              "select distinct DESCRIZIONE from CARATT_IMPIANTO where DESCRIZIONE is not null and "
              "DESCRIZIONE <> '' order by 1");
  while (q.next()) l << q.value(0).toString();
  return l;
}

QString SchedaImpianto::Titolo(const RecordImpianto& r) {
  return Testo(r, "TIPOLOGIA") + QStringLiteral(" \"") + Testo(r, "CODICECOMPLETO") + u'"';
}

bool SchedaImpianto::AssegnaCopertina(const QStringList& file) {
  // A new item must be saved first, since the document is attached to its id.
  if (in_.idimpianto <= 0 || file.size() != 1 || !FileCopertina(file.first())) return false;
  return InserisciDocumentoEsterno(dm_, QStringLiteral("IMPIANTI"), in_.idimpianto, file.first(),
                                   true);
}

// The picture is in the external documents database, so that connection is opened first. An
// unsaved item, a failed connection, query or decompression, and a missing cover all give empty
// bytes.
QByteArray SchedaImpianto::CaricaCopertina() const {
  if (in_.idimpianto <= 0 || !dm_.ConnettiDocExt()) return {};
  QSqlQuery q(dm_.ConneDocExt);
  if (!q.prepare(QStringLiteral(
          "select first 1 D.DOCUMENTO from IMPIANTI T join DOCS D on D.HASH_PK = T.HASH_FK "
          "where T.PROPRIETARIO = ? and T.IS_COPERTINA = 'S' order by T.ID desc")))
    return {};
  q.addBindValue(in_.idimpianto);
  if (!q.exec() || !q.next()) return {};
  // The decompression writes to a file, hence a temporary folder. It is declared before the QFile,
  // so the file is closed before the folder is removed, and the bytes are in memory by then.
  QTemporaryDir cartella;
  const QString percorso = cartella.filePath(QStringLiteral("copertina"));
  if (!DecomprimiInFile(q.value(0).toByteArray(), percorso)) return {};
  QFile f(percorso);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace orv
