/*
 * Keeps a dataset's rows in a private in-memory SQLite table, while the object holds the ordered
 * rowids of the visible rows (righe_) and one record (buffer_). Opening and refreshing rebuild
 * that list through SQL with the filter and the sort order; editing works on buffer_, and Post()
 * writes it and puts the row in its place. Positions shift when the list changes, so rows are
 * remembered by rowid. Values cached for grids are also found by rowid, and a change to the table
 * must drop them through DimenticaLetture().
 */
#include "platform/dataset/MemTable.h"

#include <QAtomicInteger>
#include <algorithm>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace orv {

namespace {

// Makes a name an SQL identifier by doubling the quotes inside it: a"b becomes "a""b".
QString Quota(const QString& nome) {
  QString n = nome;
  n.replace('"', "\"\"");
  return '"' + n + '"';
}

QString TipoSqlite(TipoDato tipo) {
  switch (tipo) {
    case TipoDato::Intero:
    case TipoDato::Intero64:
    case TipoDato::Booleano:
      return "INTEGER";
    case TipoDato::Decimale:
    case TipoDato::Reale:
      return "REAL";
    case TipoDato::Blob:
      return "BLOB";
    case TipoDato::Altro:
      // A column declared without a type has no affinity that converts, so it keeps values as they
      // were bound.
      return QString();
    default:
      return "TEXT";
  }
}

// A key value straight from the statement, its text left in UTF-8.
ValoreOrdine ValoreOrdineLetto(const IstruzioneSqlite& q, int c) {
  switch (q.classe(c)) {
    case IstruzioneSqlite::Nullo: return {};
    case IstruzioneSqlite::Intero: return q.intero(c);
    case IstruzioneSqlite::Reale: return q.reale(c);
    // Copied, because the view is valid just until the next step and the key outlives it.
    case IstruzioneSqlite::Testo: return std::string(q.testoUtf8(c));
    case IstruzioneSqlite::Blob: return q.valore(c).toByteArray();
  }
  return {};
}

QString NuovoNomeConnessione() {
  static QAtomicInteger<quint64> contatore;  // only hands out unique names
  // A library loaded into the program (libTarvessa.so) holds a copy of this counter, while Qt's
  // list of connections is one per process: the counter's address keeps the copies apart.
  return QStringLiteral("orv_memtable_%1_%2")
      .arg(reinterpret_cast<quintptr>(&contatore), 0, 16)
      .arg(contatore.fetchAndAddRelaxed(1));
}

}  // namespace

MemTable::MemTable(QObject* parent) : DataSet(parent), nomeConnessione_(NuovoNomeConnessione()) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", nomeConnessione_);
  db.setDatabaseName(":memory:");
  if (db.open()) {
    QSqlQuery q(db);
    q.exec("PRAGMA journal_mode=OFF");
    q.exec("PRAGMA synchronous=OFF");
  } else {
    errore_ = db.lastError().text();
  }
}

MemTable::~MemTable() {
  // SQLite does not fully close a connection that still has statements, so they are finalized
  // first.
  RilasciaQuery();
  {
    // The inner block ends the life of this handle before removeDatabase(), which Qt wants called
    // with no copy of the connection left.
    QSqlDatabase db = QSqlDatabase::database(nomeConnessione_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(nomeConnessione_);
}

// Finalizes the statements held for this table, in the two collections and in the four members.
// Pointers obtained from Preparata() are invalid afterwards.
void MemTable::RilasciaQuery() {
  preparate_.clear();
  ricerche_.clear();
  for (IstruzioneSqlite* i : {&inserisci_, &aggiorna_, &leggi_, &leggiRiga_}) i->libera();
}

QSqlDatabase MemTable::Connessione() const {
  return QSqlDatabase::database(nomeConnessione_, false);
}

// The text counts just at the first call: once prepared, a statement is returned as it is. Whoever
// changes the texts must release the statements, as CreaTabella() does.
bool MemTable::Pronta(IstruzioneSqlite& istruzione, const QString& testo) const {
  return istruzione.pronta() || istruzione.prepara(Connessione(), testo);
}

// Returns a statement kept by its SQL text, or null if it does not compile. A failure is kept too,
// as a null entry, so the same bad text is not compiled again at each call. The collection owns
// the statement and may be emptied by a later call with a new text, so use the pointer before
// asking for another one.
IstruzioneSqlite* MemTable::Preparata(const QString& sql) {
  auto trovata = preparate_.find(sql);
  if (trovata != preparate_.end()) {
    if (!trovata->second) errore_ = QStringLiteral("Istruzione non valida: ") + sql;
    return trovata->second.get();
  }
  // Texts change with the filters: an unbounded collection would only grow.
  if (preparate_.size() >= 64) preparate_.clear();
  auto q = std::make_unique<IstruzioneSqlite>();
  if (!q->prepara(Connessione(), sql)) {
    errore_ = q->errore();
    q.reset();
  }
  return preparate_.emplace(sql, std::move(q)).first->second.get();
}

// Fields can change just while the dataset is closed, because the buffer and the table's columns
// follow campi_. An empty or already present name is refused.
bool MemTable::AggiungiCampo(const QString& nome, TipoDato tipo, int dimensione, int decimali,
                             bool calcolato) {
  if (Active() || nome.trimmed().isEmpty() || HasField(nome)) return false;
  CampoDataSet c;
  c.Nome = nome.trimmed();
  c.Tipo = tipo;
  c.Dimensione = dimensione;
  c.Decimali = decimali;
  c.Calcolato = calcolato;
  campi_.push_back(c);
  CampoAggiunto();
  // Makes the next Open() rebuild the table with the new columns.
  tabellaCreata_ = false;
  return true;
}

// Takes the fields alone; no row of the source is copied.
bool MemTable::CopiaStruttura(const DataSet& origine) {
  if (Active()) return false;
  campi_ = origine.Fields();
  CampiCambiati();
  tabellaCreata_ = false;
  return true;
}

bool MemTable::PulisciCampi() {
  if (Active()) return false;
  campi_.clear();
  CampiCambiati();
  tabellaCreata_ = false;
  return true;
}

// Quoted names of the fields stored in the table, in the order of campi_. The insert, update and
// read texts use this order, and the code that binds or reads them walks campi_ with a column
// counter that skips calculated fields, so the two must stay in step.
QStringList MemTable::ColonneDati() const {
  QStringList nomi;
  for (const auto& c : campi_)
    if (!c.Calcolato) nomi << Quota(c.Nome);
  return nomi;
}

// Turns the index names into ORDER BY columns: "B;A" gives "B", "A", rowid. Names that are unknown
// or calculated are passed over, having no column to sort by. The final rowid settles equal keys
// by order of insertion.
QStringList MemTable::ColonneOrdine() const {
  QStringList colonne;
  for (const auto& n : indice_.split(';', Qt::SkipEmptyParts)) {
    const int i = FindField(n.trimmed());
    if (i >= 0 && !campi_[i].Calcolato) colonne << Quota(campi_[i].Nome);
  }
  colonne << "rowid";
  return colonne;
}

bool MemTable::CreaTabella() {
  QSqlDatabase db = Connessione();
  // SQLite refuses to drop a table while a statement is still reading it, and the old statements
  // name the old columns.
  RilasciaQuery();
  DimenticaLetture();
  QSqlQuery q(db);
  q.exec("DROP TABLE IF EXISTS DATASET");
  QStringList colonne;
  for (const auto& c : campi_) {
    if (c.Calcolato) continue;
    colonne << (Quota(c.Nome) + ' ' + TipoSqlite(c.Tipo)).trimmed();
  }
  // A table needs one column; a table without data fields holds a placeholder.
  if (colonne.isEmpty()) colonne << "\"_VUOTO\" INTEGER";
  if (!q.exec("CREATE TABLE DATASET (" + colonne.join(", ") + ")")) {
    errore_ = q.lastError().text();
    return false;
  }
  // The indexes went with the dropped table, so their list and their numbering start again.
  indici_.clear();
  const QStringList dati = ColonneDati();
  QStringList segnaposti;
  QStringList assegna;
  for (const auto& n : dati) {
    segnaposti << "?";
    assegna << n + "=?";
  }
  const QString lista = dati.isEmpty() ? QString("\"_VUOTO\"") : dati.join(", ");
  // Prepared at their first use: a table that is only filled and read, or stays empty (many a
  // lookup table of wide rows), never pays for the others.
  testoInserisci_ = dati.isEmpty() ? QStringLiteral("INSERT INTO DATASET (\"_VUOTO\") VALUES (NULL)")
                                   : "INSERT INTO DATASET (" + lista + ") VALUES (" +
                                         segnaposti.join(", ") + ")";
  // With no data fields there is nothing to set: the text stays empty, and Scrivi() reports that
  // as an error.
  testoAggiorna_ =
      dati.isEmpty() ? QString() : "UPDATE DATASET SET " + assegna.join(", ") + " WHERE rowid=?";
  testoLeggi_ = "SELECT " + lista + " FROM DATASET WHERE rowid=?";
  tabellaCreata_ = true;
  return true;
}

// BeforeOpen can refuse before anything is created. Close() leaves the table in place, so opening
// again with the same fields reuses it together with its indexes and prepared statements.
bool MemTable::Open() {
  if (Active()) return true;
  if (BeforeOpen && !BeforeOpen(*this)) return false;
  if (!tabellaCreata_ && !CreaTabella()) return false;
  RicaricaRighe(BookmarkNullo);
  ConcludiApertura();
  return true;
}

void MemTable::Close() {
  if (!Active()) return;
  stato_ = StatoDataSet::Inattivo;
  // Closing a memory table discards its rows.
  QSqlQuery q(Connessione());
  q.exec("DELETE FROM DATASET");
  righe_.clear();
  DimenticaLetture();
  rowidCorrente_ = -1;
  posizione_ = -1;
  eof_ = bof_ = true;
  buffer_.fill(QVariant(), campi_.size());
  NotificaRighe();
}

// Removes the rows but stays open. A record being edited is dropped without being posted; if the
// DELETE fails, the state and the list are left as they were.
bool MemTable::EmptyTable() {
  if (!Active()) return false;
  QSqlQuery q(Connessione());
  if (!q.exec("DELETE FROM DATASET")) {
    errore_ = q.lastError().text();
    return false;
  }
  stato_ = StatoDataSet::Consultazione;
  righe_.clear();
  DimenticaLetture();
  ImpostaPosizione(0);
  eof_ = bof_ = true;
  NotificaRighe();
  return true;
}

// Gives a value the form its column stores. Dates and times become text with the larger units
// first and fixed widths, so comparing text compares time: "2024-03-05 09:07:00.000" sorts before
// "2024-03-05 10:00:00.000". Searches and sort keys go through here too, or they would not match
// the stored values.
QVariant MemTable::PerSqlite(const QVariant& valore, TipoDato tipo) {
  if (valore.isNull() || !valore.isValid()) return {};
  switch (tipo) {
    case TipoDato::Data:
      return valore.toDate().toString(Qt::ISODate);
    case TipoDato::DataOra:
      return valore.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
    case TipoDato::Ora:
      return valore.toTime().toString("HH:mm:ss.zzz");
    case TipoDato::Booleano:
      return valore.toBool() ? 1 : 0;
    default:
      return valore;
  }
}

QVariant MemTable::DaSqlite(const QVariant& valore, TipoDato tipo) const {
  if (valore.isNull()) return {};
  if (tipo == TipoDato::DataOra) {
    QString t = valore.toString();
    // Position 10 follows the ten characters of the date: "2024-03-05 09:07" becomes
    // "2024-03-05T09:07". A date alone is left as it is.
    if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
    return Converti(t, tipo);
  }
  return Converti(valore, tipo);
}

// Rebuilds righe_ from the table with the filter and the order in force. It reads rowids and sort
// keys but no other values, and does not load the current record: the caller sets the position
// afterwards, since old positions mean nothing in the new list.
bool MemTable::RicaricaRighe(Bookmark resta) {
  // The rows of a table in an index order carry their keys, read with them.
  campiOrdine_.clear();
  for (const auto& n : indice_.split(';', Qt::SkipEmptyParts)) {
    const int i = FindField(n.trimmed());
    if (i >= 0 && !campi_[i].Calcolato) campiOrdine_ << i;
  }
  righe_.clear(!campiOrdine_.isEmpty());
  DimenticaLetture();
  // The order's index serves this reading and the searches. It is made here, in one pass,
  // rather than kept up row by row while rows are appended to a table just opened in order:
  // those find their place by their keys, without it.
  if (!campiOrdine_.isEmpty()) {
    // An empty table gets no index yet; this asks for one row at most to find out.
    IstruzioneSqlite* righe = Preparata("SELECT 1 FROM DATASET LIMIT 1");
    if (righe && righe->passo()) {
      // The probe stopped on a row, so it is reset before the schema changes.
      righe->azzera();
      QStringList nomi;
      for (int i : campiOrdine_) nomi << campi_[i].Nome;
      AggiungiIndice(nomi.join(';'));
    }
  }
  const QStringList ordine = ColonneOrdine();  // the key columns, then the rowid
  // The rowid goes first and the keys after it: for "B;A" the columns read are rowid, "B", "A", so
  // the keys are columns 1 to n below.
  const QStringList lette = QStringList{"rowid"} + ordine.mid(0, ordine.size() - 1);
  QString sql = "SELECT " + lette.join(", ") + " FROM DATASET";
  if (filtrato_ && !filtro_.trimmed().isEmpty()) sql += " WHERE (" + filtro_ + ")";
  sql += " ORDER BY " + ordine.join(", ");
  IstruzioneSqlite* q = Preparata(sql);
  if (!q) return false;
  const int n = int(campiOrdine_.size());
  while (q->passo()) {
    const qint64 rowid = q->intero(0);
    if (n == 0) {
      righe_.append(rowid);
      continue;
    }
    ChiaveOrdine chiave;
    for (int c = 1; c <= n; ++c) chiave.aggiungi(ValoreOrdineLetto(*q, c));
    chiave.rowid = rowid;
    righe_.append(rowid, std::move(chiave));
  }
  // passo() returns false both at the end and on a failure; the error text tells them apart.
  if (!q->errore().isEmpty()) {
    errore_ = q->errore();
    return false;
  }
  if (resta != BookmarkNullo) {
    const int p = PosizioneDi(resta);
    if (p >= 0) posizione_ = p;
  }
  return true;
}

// Lets SQLite judge one row with the same condition used for the whole list, so both agree on what
// is visible. The row must already be written. A condition that does not compile hides the row.
bool MemTable::PassaFiltro(qint64 rowid) {
  if (!filtrato_ || filtro_.trimmed().isEmpty()) return true;
  // The parentheses keep an OR inside the filter from escaping the rowid test.
  IstruzioneSqlite* q = Preparata("SELECT 1 FROM DATASET WHERE rowid=? AND (" + filtro_ + ")");
  if (!q) return false;
  q->lega(0, rowid);
  const bool passa = q->passo();
  // A row found leaves the statement pending, and the next call could not bind to it.
  q->azzera();
  return passa;
}

// Finds where a row just written belongs in righe_, or returns false if the filter hides it. The
// row must not be in the list already. Without keys the rowid decides: among 2, 5 and 9, row 7
// takes position 2. With keys, chiave is filled for the caller to insert along with the rowid.
bool MemTable::Colloca(qint64 rowid, int& posizione, ChiaveOrdine& chiave) {
  if (!PassaFiltro(rowid)) return false;
  if (!righe_.conChiavi()) {
    // Filtered only: the order of insertion.
    posizione = righe_.lowerBound(rowid);
    return true;
  }
  // The key as SQLite holds the row just written (its fields' columns have the types of the
  // values bound, so no affinity changes them); the rowid last, so equal keys keep the order of
  // insertion.
  chiave = ChiaveOrdine();
  for (int i : campiOrdine_)
    chiave.aggiungi(ValoreOrdineDa(
        IstruzioneSqlite::ComeLegato(PerSqlite(buffer_.value(i), campi_[i].Tipo))));
  chiave.rowid = rowid;
  posizione = righe_.lowerBound(chiave);
  return true;
}

// A negative result means that the row is not among the visible ones.
int MemTable::PosizioneDi(Bookmark segno) const { return righe_.indexOf(segno); }

// Reads the row at a position into buffer_ and makes its rowid current, leaving posizione_ alone.
// Calculated fields stay null here; Calcola() is a separate step. Outside the list the buffer is
// blank and the current rowid is -1.
bool MemTable::CaricaRiga(int posizione) {
  buffer_.fill(QVariant(), campi_.size());
  if (posizione < 0 || posizione >= righe_.size()) {
    rowidCorrente_ = -1;
    return false;
  }
  rowidCorrente_ = righe_.at(posizione);
  if (!Pronta(leggi_, testoLeggi_)) {
    errore_ = leggi_.errore();
    return false;
  }
  leggi_.lega(0, rowidCorrente_);
  if (!leggi_.passo()) {
    errore_ = leggi_.errore();
    return false;
  }
  // Counts stored columns while i counts fields: with A, a calculated X, then B, field 2 is read
  // from column 1.
  int colonna = 0;
  for (int i = 0; i < campi_.size(); ++i) {
    if (campi_[i].Calcolato) continue;
    buffer_[i] = DaSqlite(leggi_.valore(colonna++), campi_[i].Tipo);
  }
  leggi_.azzera();
  return true;
}

// Value of one cell for any visible row, without moving the cursor. The current row comes from the
// buffer, so changes being typed show at once. During an insertion the buffer belongs to the new
// record while posizione_ is still on the earlier row, so that row is read from the table.
QVariant MemTable::ValoreRiga(int riga, int campo) const {
  if (riga < 0 || riga >= righe_.size() || campo < 0 || campo >= campi_.size()) return {};
  if (riga == posizione_ && stato_ != StatoDataSet::Inserimento) return Value(campo);
  if (campi_[campo].Calcolato) return ValoreCalcolato(riga, campo);
  const qint64 rowid = righe_.at(riga);
  // The last row read is kept whole: drawing 20 stored cells of one row runs one SELECT, not 20.
  if (rigaLetta_ != rowid) {
    if (!Pronta(leggiRiga_, testoLeggi_)) return {};
    leggiRiga_.lega(0, rowid);
    if (!leggiRiga_.passo()) return {};
    valoriLetti_.clear();
    const int n = leggiRiga_.colonne();
    for (int c = 0; c < n; ++c) valoriLetti_ << leggiRiga_.valore(c);
    leggiRiga_.azzera();
    // Set after the values are complete, so a failed read does not pass for a cached row.
    rigaLetta_ = rowid;
  }
  int colonna = 0;
  for (int i = 0; i < campo; ++i)
    if (!campi_[i].Calcolato) ++colonna;
  return DaSqlite(valoriLetti_.value(colonna), campi_[campo].Tipo);
}

// -1 matches none of the rowids SQLite assigns here, so the next cell asked for reads its row
// again.
void MemTable::DimenticaLetture() {
  rigaLetta_ = -1;
  calcolati_.clear();
}

// Calculates a whole record at the first request and keeps it by rowid, so the row's other
// calculated fields are then just looked up. While a calculation is running it returns null, which
// stops OnCalcFields from starting another one through a cell it reads.
QVariant MemTable::ValoreCalcolato(int riga, int campo) const {
  if (!OnCalcFields || stato_ == StatoDataSet::Calcolo) return {};
  const qint64 rowid = righe_.at(riga);
  auto trovato = calcolati_.constFind(rowid);
  if (trovato == calcolati_.cend()) {
    // A grid asks for rows other than the current one: the record is calculated in the buffer,
    // as OnCalcFields reads it, and the cursor's record is put back untouched.
    auto* self = const_cast<MemTable*>(this);
    const QVector<QVariant> buffer = buffer_;
    const StatoDataSet stato = stato_;
    const qint64 corrente = rowidCorrente_;
    const bool eof = eof_, bof = bof_, scaduti = calcoliScaduti_;
    self->CaricaRiga(riga);
    self->Calcola();
    // The calculated record is stored before the cursor's buffer is put back over it.
    trovato = calcolati_.insert(rowid, buffer_);
    self->buffer_ = buffer;
    self->stato_ = stato;
    self->rowidCorrente_ = corrente;
    self->eof_ = eof;
    self->bof_ = bof;
    self->calcoliScaduti_ = scaduti;
  }
  return trovato->value(campo);
}

// Starts a new record in the buffer; nothing reaches the table until Post(). An edit in progress
// is posted first, and if that fails the append is given up. posizione_ does not move, so Cancel()
// can go back to the row it points to.
bool MemTable::Append() {
  if (!Active()) return false;
  if ((stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) && !Post())
    return false;
  if (BeforeInsert && !BeforeInsert(*this)) return false;
  stato_ = StatoDataSet::Inserimento;
  buffer_.fill(QVariant(), campi_.size());
  // Called on the emptied buffer, so values it sets remain as the new record's defaults.
  if (OnNewRecord) OnNewRecord(*this);
  if (AfterInsert) AfterInsert(*this);
  return true;
}

bool MemTable::Insert() {
  // Rows keep the order of insertion: an inserted row takes its place among the visible rows
  // when posted, before the current one.
  return Append();
}

// The buffer already holds the current row, so editing just changes the state. A call during an
// edit or insertion succeeds without running the events again.
bool MemTable::Edit() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) return true;
  if (posizione_ < 0 || righe_.isEmpty()) return false;
  if (BeforeEdit && !BeforeEdit(*this)) return false;
  stato_ = StatoDataSet::Modifica;
  if (AfterEdit) AfterEdit(*this);
  return true;
}

// Writes the stored fields of buffer_: a negative rowid inserts, any other updates that row. It
// leaves the list, the position and the state to the caller.
bool MemTable::Scrivi(qint64 rowid) {
  IstruzioneSqlite& q = rowid < 0 ? inserisci_ : aggiorna_;
  const QString& testo = rowid < 0 ? testoInserisci_ : testoAggiorna_;
  if (testo.isEmpty()) {
    errore_ = QStringLiteral("Nessun campo da scrivere");
    return false;
  }
  if (!Pronta(q, testo)) {
    errore_ = q.errore();
    return false;
  }
  int colonna = 0;
  for (int i = 0; i < campi_.size(); ++i) {
    if (campi_[i].Calcolato) continue;
    q.lega(colonna++, PerSqlite(buffer_[i], campi_[i].Tipo));
  }
  // The rowid is the last parameter: with two stored fields they take 0 and 1, and the rowid takes
  // 2.
  if (rowid >= 0) q.lega(colonna, rowid);
  // A write yields no rows, so passo() returns false even on success; the error text decides.
  q.passo();
  if (!q.errore().isEmpty()) {
    errore_ = q.errore();
    return false;
  }
  return true;
}

// Writes the record and brings righe_, the cursor and the grids up to date. If BeforePost refuses
// or the write fails, the state stays as it was, so the record can be corrected and posted again
// or cancelled.
bool MemTable::Post() {
  if (stato_ != StatoDataSet::Modifica && stato_ != StatoDataSet::Inserimento) return false;
  if (BeforePost && !BeforePost(*this)) return false;
  const bool nuovo = stato_ == StatoDataSet::Inserimento;
  if (!Scrivi(nuovo ? -1 : rowidCorrente_)) return false;
  errore_.clear();
  qint64 rowid = rowidCorrente_;
  // Read right after the insert, since SQLite reports the latest one on the connection.
  if (nuovo) rowid = inserisci_.ultimoRowid();
  DimenticaLetture();
  stato_ = StatoDataSet::Consultazione;
  const bool ordinato = !indice_.isEmpty() || (filtrato_ && !filtro_.trimmed().isEmpty());
  // With keys 10, 20, 30, changing 10 to 25 first leaves 20, 30; the new place is then 1 and the
  // result 20, 25, 30. Searching before the removal would give 2 and list the row twice.
  if (ordinato) {
    // A row that was visible leaves its place first; then it takes the place its keys give.
    if (!nuovo && posizione_ >= 0 && posizione_ < righe_.size() && righe_.at(posizione_) == rowid)
      righe_.removeAt(posizione_);
    int p = -1;
    ChiaveOrdine chiave;
    if (Colloca(rowid, p, chiave)) {
      righe_.insert(p, rowid, std::move(chiave));
      // The buffer holds the row as posted, as after an unordered post.
      posizione_ = p;
      rowidCorrente_ = rowid;
      Calcola();
    } else {
      // The filter hides the posted row, so the cursor stays at its position or moves to the new
      // last one: if the row at 2 vanishes from three, the cursor goes to 1. An empty list gives
      // -1.
      ImpostaPosizione(qMin(posizione_, righe_.size() - 1));
    }
    NotificaRighe();
  } else if (nuovo) {
    // SQLite normally gives a new row the highest rowid plus one, so appending keeps the list in
    // rowid order.
    righe_.append(rowid);
    posizione_ = righe_.size() - 1;
    rowidCorrente_ = rowid;
    Calcola();
    NotificaRighe();
  } else {
    Calcola();
    // An edit without order or filter changes one row in place, so grids hear of that row alone.
    // While the controls are off, the change is just noted in righeSporche_.
    if (controlliSpenti_ > 0)
      righeSporche_ = true;
    else
      emit rigaCambiata(posizione_);
  }
  eof_ = bof_ = false;
  if (AfterPost) AfterPost(*this);
  return true;
}

// Neither Edit() nor Append() moves posizione_, so a cancelled insertion returns to the row that
// was current before it.
void MemTable::Cancel() {
  if (stato_ != StatoDataSet::Modifica && stato_ != StatoDataSet::Inserimento) return;
  stato_ = StatoDataSet::Consultazione;
  ImpostaPosizione(posizione_);
}

// During an insertion there is no stored row yet, so deleting amounts to cancelling and the delete
// events do not run.
bool MemTable::Delete() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Inserimento) {
    Cancel();
    return true;
  }
  if (posizione_ < 0 || righe_.isEmpty()) return false;
  if (BeforeDelete && !BeforeDelete(*this)) return false;
  IstruzioneSqlite* q = Preparata("DELETE FROM DATASET WHERE rowid=?");
  if (!q) return false;
  q->lega(0, rowidCorrente_);
  q->passo();
  if (!q->errore().isEmpty()) {
    errore_ = q->errore();
    return false;
  }
  stato_ = StatoDataSet::Consultazione;
  righe_.removeAt(posizione_);
  DimenticaLetture();
  // The next row has slid into the same position: after deleting b from a, b, c, position 1 holds
  // c.
  ImpostaPosizione(posizione_);
  eof_ = righe_.isEmpty();
  bof_ = righe_.isEmpty();
  NotificaRighe();
  if (AfterDelete) AfterDelete(*this);
  return true;
}

// Moves to the first visible row whose fields equal the given values; an edit in progress is
// posted first. Each list of names is resolved once and kept in ricerche_ with its statements, so
// repeated searches just bind and step. RilasciaQuery() discards them when the table is rebuilt.
bool MemTable::Locate(const QString& campi, const QVariant& valori) {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  auto trovato = ricerche_.find(campi);
  if (trovato == ricerche_.end()) {
    // The fields are read, and their index made, at the first search by them.
    Ricerca r;
    const QStringList nomi = campi.split(';', Qt::SkipEmptyParts);
    // The null pattern below is a 64-bit mask with one bit for each field, hence the limit.
    r.valida = !nomi.isEmpty() && nomi.size() <= 64;
    QStringList indice;
    for (const auto& n : nomi) {
      const int i = FindField(n.trimmed());
      if (i < 0) r.valida = false;
      if (i < 0) break;
      r.calcolata = r.calcolata || campi_[i].Calcolato;
      r.campi << i;
      indice << campi_[i].Nome;
    }
    if (r.valida && !r.calcolata) AggiungiIndice(indice.join(';'));
    trovato = ricerche_.emplace(campi, std::move(r)).first;
  }
  Ricerca& r = trovato->second;
  // A single value counts as a list of one; the number of values must match the number of fields.
  const QVariantList attesi = valori.metaType().id() == QMetaType::QVariantList
                                  ? valori.toList()
                                  : QVariantList{valori};
  if (!r.valida || r.campi.size() != attesi.size()) return false;
  // Calculated fields have no column to query, so the base class does the search.
  if (r.calcolata) return DataSet::Locate(campi, valori);
  // One statement for each pattern of null values (IS NULL instead of a parameter).
  QVariantList legati;
  // Comparing with =? never matches NULL. For "A;B" with 5 and null, bit 1 is set, so nulli is 2,
  // the condition is "A"=? AND "B" IS NULL, and legati holds just the 5.
  quint64 nulli = 0;
  for (int k = 0; k < r.campi.size(); ++k) {
    const CampoDataSet& c = campi_[r.campi[k]];
    const QVariant v = PerSqlite(Converti(attesi[k], c.Tipo), c.Tipo);
    if (v.isNull())
      nulli |= quint64(1) << k;
    else
      legati << v;
  }
  std::unique_ptr<IstruzioneSqlite>& q = r.perNulli[nulli];
  if (!q) {
    QStringList condizioni;
    for (int k = 0; k < r.campi.size(); ++k)
      condizioni << Quota(campi_[r.campi[k]].Nome) + ((nulli >> k) & 1 ? " IS NULL" : "=?");
    q = std::make_unique<IstruzioneSqlite>();
    if (!q->prepara(Connessione(), "SELECT rowid FROM DATASET WHERE " + condizioni.join(" AND "))) {
      errore_ = q->errore();
      q.reset();
      return false;
    }
  }
  for (int k = 0; k < legati.size(); ++k) q->lega(k, legati[k]);
  // The query ignores the filter and the sort order, so each match is looked up in the visible
  // list. With positions 7, -1 and 3 the hidden row is skipped and 3 wins.
  int migliore = -1;
  while (q->passo()) {
    const int p = PosizioneDi(q->intero(0));
    if (p >= 0 && (migliore < 0 || p < migliore)) migliore = p;
  }
  return migliore >= 0 && MoveTo(migliore);
}

// Makes an index on the named stored fields, or returns true if there is one on the same fields in
// the same order. Unknown and calculated names are refused. "A;B" and "B;A" count as two indexes,
// as they serve different orders.
bool MemTable::AggiungiIndice(const QString& campi) {
  if (!tabellaCreata_) return false;
  QStringList colonne;
  for (const auto& n : campi.split(';', Qt::SkipEmptyParts)) {
    const int i = FindField(n.trimmed());
    if (i < 0 || campi_[i].Calcolato) return false;
    colonne << Quota(campi_[i].Nome);
  }
  if (colonne.isEmpty()) return false;
  const QString chiave = colonne.join(',').toUpper();
  if (indici_.contains(chiave)) return true;
  QSqlQuery q(Connessione());
  // indici_ grows with each index made, so the number is new until the table is rebuilt.
  const QString nome = QStringLiteral("IDX_%1").arg(indici_.size());
  if (!q.exec("CREATE INDEX " + nome + " ON DATASET (" + colonne.join(", ") + ")")) return false;
  indici_ << chiave;
  return true;
}

// Adds many rows with one statement and a single refresh at the end, without running the insert
// and post events. Each row lists its values by stored column, not by field number, so calculated
// fields take no place in it. Values missing at the end of a short row become null.
bool MemTable::AggiungiRighe(const QVector<QVector<QVariant>>& righe) {
  if (!Active()) return false;
  if ((stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) && !Post())
    return false;
  if (!Pronta(inserisci_, testoInserisci_)) {
    errore_ = inserisci_.errore();
    return false;
  }
  QSqlDatabase db = Connessione();
  // One transaction spans the rows; otherwise each insert would be committed separately.
  db.transaction();
  for (const auto& riga : righe) {
    int colonna = 0;
    for (int i = 0; i < campi_.size(); ++i) {
      if (campi_[i].Calcolato) continue;
      inserisci_.lega(colonna, PerSqlite(Converti(riga.value(colonna), campi_[i].Tipo),
                                         campi_[i].Tipo));
      ++colonna;
    }
    inserisci_.passo();
    if (!inserisci_.errore().isEmpty()) {
      errore_ = inserisci_.errore();
      db.rollback();
      Refresh();
      return false;
    }
  }
  db.commit();
  Refresh();
  return true;
}

// The bookmark is the rowid, so it still finds the row after a new sort or filter.
DataSet::Bookmark MemTable::GetBookmark() const {
  if (posizione_ < 0 || posizione_ >= righe_.size()) return BookmarkNullo;
  return righe_.at(posizione_);
}

bool MemTable::GotoBookmark(Bookmark segno) {
  const int p = PosizioneDi(segno);
  return p >= 0 && MoveTo(p);
}

// Reads the list again and tries to keep the cursor on the same row. An edit in progress is
// cancelled, not posted.
void MemTable::Refresh() {
  if (!Active()) return;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Cancel();
  // Taken before the reload, while posizione_ still refers to the old list.
  const Bookmark segno = GetBookmark();
  const int prima = posizione_;
  RicaricaRighe(BookmarkNullo);
  const int p = segno == BookmarkNullo ? -1 : PosizioneDi(segno);
  // If the row is no longer visible, the old position is used: a cursor at 4 asks for 4 again, and
  // one at -1 asks for 0.
  ImpostaPosizione(p >= 0 ? p : qMax(prima, 0));
  eof_ = righe_.isEmpty();
  bof_ = righe_.isEmpty();
  NotificaRighe();
}

void MemTable::SetFilter(const QString& condizione) {
  DataSet::SetFilter(condizione);
  // With the filter switched off the new text changes nothing visible, so no reload is needed.
  if (Active() && filtrato_) Refresh();
}

void MemTable::SetFiltered(bool attivo) {
  if (attivo == filtrato_) return;
  DataSet::SetFiltered(attivo);
  if (Active()) {
    Refresh();
    First();
  }
}

void MemTable::SetIndexFieldNames(const QString& campi) {
  // The base class goes first, because the reload in Refresh() sorts by the names in force.
  DataSet::SetIndexFieldNames(campi);
  if (Active()) {
    Refresh();
    First();
  }
}

// Runs an SQL statement directly on the table, then reloads the list. With events, rows it added
// or changed are each passed through BeforePost and AfterPost as if edited by hand; deleted rows
// get no event. The result can be false although the statement ran, when a row was refused or
// could not be written again.
bool MemTable::EseguiComandoLocale(const QString& sql, const QVariantList& parametri,
                                   bool eventi) {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  QSqlDatabase db = Connessione();
  // The comparison reads the whole table twice, so it is done just when a handler will be called.
  const bool conEventi = eventi && (BeforePost || AfterPost);
  // With events, the rows are compared before and after so that each changed row is posted.
  QHash<qint64, QVector<QVariant>> prima;
  const QString lista = ColonneDati().isEmpty() ? QString("\"_VUOTO\"") : ColonneDati().join(", ");
  auto leggiTutto = [&](QHash<qint64, QVector<QVariant>>& dest) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec("SELECT rowid, " + lista + " FROM DATASET ORDER BY rowid")) return false;
    const int n = q.record().count();
    while (q.next()) {
      QVector<QVariant> v;
      v.reserve(n - 1);
      for (int c = 1; c < n; ++c) v << q.value(c);
      dest.insert(q.value(0).toLongLong(), v);
    }
    return true;
  };
  if (conEventi && !leggiTutto(prima)) return false;
  QSqlQuery q(db);
  if (!q.prepare(sql)) {
    errore_ = q.lastError().text();
    return false;
  }
  // The number is the index in parametri: :P0 takes the first value. A number repeated in the text
  // is bound once, by name.
  static const QRegularExpression nomeParametro(QStringLiteral(":P(\\d+)\\b"));
  auto it = nomeParametro.globalMatch(sql);
  QList<int> usati;
  while (it.hasNext()) {
    const int k = it.next().captured(1).toInt();
    if (!usati.contains(k)) usati << k;
  }
  for (int k : usati)
    if (k < parametri.size()) q.bindValue(":P" + QString::number(k), parametri[k]);
  if (!q.exec()) {
    errore_ = q.lastError().text();
    return false;
  }
  q.finish();
  bool ok = true;
  if (conEventi) {
    QHash<qint64, QVector<QVariant>> dopo;
    leggiTutto(dopo);
    QList<qint64> cambiati;
    for (auto d = dopo.cbegin(); d != dopo.cend(); ++d) {
      const auto p = prima.constFind(d.key());
      if (p == prima.cend() || *p != d.value()) cambiati << d.key();
    }
    // A QHash has no useful order; sorting makes the events run in order of insertion.
    std::sort(cambiati.begin(), cambiati.end());
    for (qint64 rowid : cambiati) {
      // The record is set up directly, without moving posizione_, since the row may be hidden by
      // the filter. Refresh() at the end settles the cursor.
      rowidCorrente_ = rowid;
      buffer_.fill(QVariant(), campi_.size());
      int colonna = 0;
      const auto& nuovi = dopo[rowid];
      for (int i = 0; i < campi_.size(); ++i) {
        if (campi_[i].Calcolato) continue;
        buffer_[i] = DaSqlite(nuovi.value(colonna++), campi_[i].Tipo);
      }
      const QVector<QVariant> letti = buffer_;
      stato_ = StatoDataSet::Modifica;
      Calcola();
      if (BeforePost && !BeforePost(*this)) {
        // Refused: the row goes back to what it held before the statement.
        if (prima.contains(rowid)) {
          colonna = 0;
          for (int i = 0; i < campi_.size(); ++i) {
            if (campi_[i].Calcolato) continue;
            buffer_[i] = DaSqlite(prima[rowid].value(colonna++), campi_[i].Tipo);
          }
          Scrivi(rowid);
        }
        stato_ = StatoDataSet::Consultazione;
        ok = false;
        continue;
      }
      // The statement has already stored the row, so it is written again just if the calculation
      // or BeforePost changed the buffer.
      if (buffer_ != letti && !Scrivi(rowid)) ok = false;
      stato_ = StatoDataSet::Consultazione;
      if (AfterPost) AfterPost(*this);
    }
    stato_ = StatoDataSet::Consultazione;
  }
  // The state is back to browsing here, so Refresh() finds no edit to cancel; it also drops cached
  // values the statement made stale.
  Refresh();
  return ok;
}

}  // namespace orv
