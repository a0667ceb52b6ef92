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
      return QString();
    default:
      return "TEXT";
  }
}

QString NuovoNomeConnessione() {
  static QAtomicInteger<quint64> contatore;  // only hands out unique names
  return QStringLiteral("orv_memtable_%1").arg(contatore.fetchAndAddRelaxed(1));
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
  RilasciaQuery();
  {
    QSqlDatabase db = QSqlDatabase::database(nomeConnessione_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(nomeConnessione_);
}

void MemTable::RilasciaQuery() {
  qFiltro_.reset();
  qChiavi_.reset();
  qInserisci_.reset();
  qAggiorna_.reset();
  qLeggi_.reset();
  qLeggiRiga_.reset();
}

QSqlDatabase MemTable::Connessione() const {
  return QSqlDatabase::database(nomeConnessione_, false);
}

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
  tabellaCreata_ = false;
  return true;
}

bool MemTable::CopiaStruttura(const DataSet& origine) {
  if (Active()) return false;
  campi_ = origine.Fields();
  tabellaCreata_ = false;
  return true;
}

bool MemTable::PulisciCampi() {
  if (Active()) return false;
  campi_.clear();
  tabellaCreata_ = false;
  return true;
}

QStringList MemTable::ColonneDati() const {
  QStringList nomi;
  for (const auto& c : campi_)
    if (!c.Calcolato) nomi << Quota(c.Nome);
  return nomi;
}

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
  indici_.clear();
  const QStringList dati = ColonneDati();
  QStringList segnaposti;
  QStringList assegna;
  for (const auto& n : dati) {
    segnaposti << "?";
    assegna << n + "=?";
  }
  qInserisci_ = std::make_unique<QSqlQuery>(db);
  qAggiorna_ = std::make_unique<QSqlQuery>(db);
  qLeggi_ = std::make_unique<QSqlQuery>(db);
  qLeggiRiga_ = std::make_unique<QSqlQuery>(db);
  const QString lista = dati.isEmpty() ? QString("\"_VUOTO\"") : dati.join(", ");
  bool ok = true;
  if (dati.isEmpty()) {
    ok = qInserisci_->prepare("INSERT INTO DATASET (\"_VUOTO\") VALUES (NULL)");
  } else {
    ok = qInserisci_->prepare("INSERT INTO DATASET (" + lista + ") VALUES (" +
                              segnaposti.join(", ") + ")") &&
         qAggiorna_->prepare("UPDATE DATASET SET " + assegna.join(", ") + " WHERE rowid=?");
  }
  ok = ok && qLeggi_->prepare("SELECT " + lista + " FROM DATASET WHERE rowid=?") &&
       qLeggiRiga_->prepare("SELECT " + lista + " FROM DATASET WHERE rowid=?");
  for (auto* p : {qLeggi_.get(), qLeggiRiga_.get()}) p->setForwardOnly(true);
  if (!ok) {
    errore_ = qInserisci_->lastError().text();
    return false;
  }
  tabellaCreata_ = true;
  return true;
}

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
  posizioniValide_ = false;
  DimenticaLetture();
  rowidCorrente_ = -1;
  posizione_ = -1;
  eof_ = bof_ = true;
  buffer_.fill(QVariant(), campi_.size());
  NotificaRighe();
}

bool MemTable::EmptyTable() {
  if (!Active()) return false;
  QSqlQuery q(Connessione());
  if (!q.exec("DELETE FROM DATASET")) {
    errore_ = q.lastError().text();
    return false;
  }
  stato_ = StatoDataSet::Consultazione;
  righe_.clear();
  posizioniValide_ = false;
  DimenticaLetture();
  ImpostaPosizione(0);
  eof_ = bof_ = true;
  NotificaRighe();
  return true;
}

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
    if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
    return Converti(t, tipo);
  }
  return Converti(valore, tipo);
}

bool MemTable::RicaricaRighe(Bookmark resta) {
  righe_.clear();
  posizioniValide_ = false;
  DimenticaLetture();
  QString sql = "SELECT rowid FROM DATASET";
  if (filtrato_ && !filtro_.trimmed().isEmpty()) sql += " WHERE (" + filtro_ + ")";
  sql += " ORDER BY " + ColonneOrdine().join(", ");
  QSqlQuery q(Connessione());
  q.setForwardOnly(true);
  if (!q.exec(sql)) {
    errore_ = q.lastError().text();
    return false;
  }
  while (q.next()) righe_.push_back(q.value(0).toLongLong());
  if (resta != BookmarkNullo) {
    const int p = PosizioneDi(resta);
    if (p >= 0) posizione_ = p;
  }
  return true;
}

bool MemTable::PassaFiltro(qint64 rowid) {
  if (!filtrato_ || filtro_.trimmed().isEmpty()) return true;
  if (!qFiltro_ || filtroPreparato_ != filtro_) {
    qFiltro_ = std::make_unique<QSqlQuery>(Connessione());
    qFiltro_->setForwardOnly(true);
    filtroPreparato_ = filtro_;
    if (!qFiltro_->prepare("SELECT 1 FROM DATASET WHERE rowid=? AND (" + filtro_ + ")")) {
      qFiltro_.reset();
      return false;
    }
  }
  qFiltro_->bindValue(0, rowid);
  const bool passa = qFiltro_->exec() && qFiltro_->next();
  qFiltro_->finish();
  return passa;
}

QVariantList MemTable::ChiaviOrdine(qint64 rowid) {
  QVariantList chiavi;
  if (!qChiavi_ || chiaviPreparate_ != indice_) {
    qChiavi_ = std::make_unique<QSqlQuery>(Connessione());
    qChiavi_->setForwardOnly(true);
    chiaviPreparate_ = indice_;
    if (!qChiavi_->prepare("SELECT " + ColonneOrdine().join(", ") +
                           " FROM DATASET WHERE rowid=?")) {
      qChiavi_.reset();
      return chiavi;
    }
  }
  qChiavi_->bindValue(0, rowid);
  if (qChiavi_->exec() && qChiavi_->next()) {
    const int n = qChiavi_->record().count();
    for (int c = 0; c < n; ++c) chiavi << qChiavi_->value(c);
  }
  qChiavi_->finish();
  return chiavi;
}

namespace {

// SQLite's ORDER BY: NULL first, then numbers, then text (binary collation), then blobs.
int ClasseSqlite(const QVariant& v) {
  if (v.isNull()) return 0;
  switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
      return 1;
    case QMetaType::QByteArray:
      return 3;
    default:
      return 2;
  }
}

template <typename T>
int Segno(const T& x, const T& y) {
  return x < y ? -1 : (y < x ? 1 : 0);
}

int ConfrontaSqlite(const QVariant& a, const QVariant& b) {
  const int ca = ClasseSqlite(a), cb = ClasseSqlite(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  switch (ca) {
    case 0:
      return 0;
    case 1:
      if (a.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Double)
        return Segno(a.toLongLong(), b.toLongLong());
      return Segno(a.toDouble(), b.toDouble());
    case 3:
      return Segno(a.toByteArray(), b.toByteArray());
    default:
      return Segno(a.toString().toUtf8(), b.toString().toUtf8());
  }
}

int ConfrontaChiavi(const QVariantList& a, const QVariantList& b) {
  for (int k = 0; k < a.size() && k < b.size(); ++k) {
    const int c = ConfrontaSqlite(a[k], b[k]);
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace

bool MemTable::Colloca(qint64 rowid, int& posizione) {
  if (!PassaFiltro(rowid)) return false;
  if (indice_.split(';', Qt::SkipEmptyParts).isEmpty()) {
    // Filtered only: the order of insertion.
    posizione = static_cast<int>(std::lower_bound(righe_.begin(), righe_.end(), rowid) -
                                 righe_.begin());
    return true;
  }
  // The keys end with the rowid, so equal keys keep the order of insertion.
  const QVariantList chiave = ChiaviOrdine(rowid);
  int basso = 0, alto = static_cast<int>(righe_.size());
  while (basso < alto) {
    const int mezzo = (basso + alto) / 2;
    if (ConfrontaChiavi(ChiaviOrdine(righe_[mezzo]), chiave) < 0)
      basso = mezzo + 1;
    else
      alto = mezzo;
  }
  posizione = basso;
  return true;
}

int MemTable::PosizioneDi(Bookmark segno) const {
  if (!posizioniValide_) {
    posizioni_.clear();
    posizioni_.reserve(righe_.size());
    for (int i = 0; i < righe_.size(); ++i) posizioni_.insert(righe_[i], i);
    posizioniValide_ = true;
  }
  return posizioni_.value(segno, -1);
}

bool MemTable::CaricaRiga(int posizione) {
  buffer_.fill(QVariant(), campi_.size());
  if (posizione < 0 || posizione >= righe_.size()) {
    rowidCorrente_ = -1;
    return false;
  }
  rowidCorrente_ = righe_[posizione];
  qLeggi_->bindValue(0, rowidCorrente_);
  if (!qLeggi_->exec() || !qLeggi_->next()) {
    errore_ = qLeggi_->lastError().text();
    return false;
  }
  int colonna = 0;
  for (int i = 0; i < campi_.size(); ++i) {
    if (campi_[i].Calcolato) continue;
    buffer_[i] = DaSqlite(qLeggi_->value(colonna++), campi_[i].Tipo);
  }
  qLeggi_->finish();
  return true;
}

QVariant MemTable::ValoreRiga(int riga, int campo) const {
  if (riga < 0 || riga >= righe_.size() || campo < 0 || campo >= campi_.size()) return {};
  if (riga == posizione_ && stato_ != StatoDataSet::Inserimento) return buffer_.value(campo);
  if (campi_[campo].Calcolato) return ValoreCalcolato(riga, campo);
  const qint64 rowid = righe_[riga];
  if (rigaLetta_ != rowid) {
    qLeggiRiga_->bindValue(0, rowid);
    if (!qLeggiRiga_->exec() || !qLeggiRiga_->next()) return {};
    valoriLetti_.clear();
    const int n = qLeggiRiga_->record().count();
    for (int c = 0; c < n; ++c) valoriLetti_ << qLeggiRiga_->value(c);
    qLeggiRiga_->finish();
    rigaLetta_ = rowid;
  }
  int colonna = 0;
  for (int i = 0; i < campo; ++i)
    if (!campi_[i].Calcolato) ++colonna;
  return DaSqlite(valoriLetti_.value(colonna), campi_[campo].Tipo);
}

void MemTable::DimenticaLetture() {
  rigaLetta_ = -1;
  calcolati_.clear();
}

QVariant MemTable::ValoreCalcolato(int riga, int campo) const {
  if (!OnCalcFields || stato_ == StatoDataSet::Calcolo) return {};
  const qint64 rowid = righe_[riga];
  auto trovato = calcolati_.constFind(rowid);
  if (trovato == calcolati_.cend()) {
    // A grid asks for rows other than the current one: the record is calculated in the buffer,
    // as OnCalcFields reads it, and the cursor's record is put back untouched.
    auto* self = const_cast<MemTable*>(this);
    const QVector<QVariant> buffer = buffer_;
    const StatoDataSet stato = stato_;
    const qint64 corrente = rowidCorrente_;
    const bool eof = eof_, bof = bof_;
    self->CaricaRiga(riga);
    self->Calcola();
    trovato = calcolati_.insert(rowid, buffer_);
    self->buffer_ = buffer;
    self->stato_ = stato;
    self->rowidCorrente_ = corrente;
    self->eof_ = eof;
    self->bof_ = bof;
  }
  return trovato->value(campo);
}

bool MemTable::Append() {
  if (!Active()) return false;
  if ((stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) && !Post())
    return false;
  if (BeforeInsert && !BeforeInsert(*this)) return false;
  stato_ = StatoDataSet::Inserimento;
  buffer_.fill(QVariant(), campi_.size());
  if (OnNewRecord) OnNewRecord(*this);
  if (AfterInsert) AfterInsert(*this);
  return true;
}

bool MemTable::Insert() {
  // Rows keep the order of insertion: an inserted row takes its place among the visible rows
  // when posted, before the current one.
  return Append();
}

bool MemTable::Edit() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) return true;
  if (posizione_ < 0 || righe_.isEmpty()) return false;
  if (BeforeEdit && !BeforeEdit(*this)) return false;
  stato_ = StatoDataSet::Modifica;
  if (AfterEdit) AfterEdit(*this);
  return true;
}

bool MemTable::Scrivi(qint64 rowid) {
  QSqlQuery& q = rowid < 0 ? *qInserisci_ : *qAggiorna_;
  int colonna = 0;
  for (int i = 0; i < campi_.size(); ++i) {
    if (campi_[i].Calcolato) continue;
    q.bindValue(colonna++, PerSqlite(buffer_[i], campi_[i].Tipo));
  }
  if (rowid >= 0) q.bindValue(colonna, rowid);
  if (!q.exec()) {
    errore_ = q.lastError().text();
    return false;
  }
  return true;
}

bool MemTable::Post() {
  if (stato_ != StatoDataSet::Modifica && stato_ != StatoDataSet::Inserimento) return false;
  if (BeforePost && !BeforePost(*this)) return false;
  const bool nuovo = stato_ == StatoDataSet::Inserimento;
  if (!Scrivi(nuovo ? -1 : rowidCorrente_)) return false;
  errore_.clear();
  qint64 rowid = rowidCorrente_;
  if (nuovo) rowid = qInserisci_->lastInsertId().toLongLong();
  DimenticaLetture();
  stato_ = StatoDataSet::Consultazione;
  const bool ordinato = !indice_.isEmpty() || (filtrato_ && !filtro_.trimmed().isEmpty());
  if (ordinato) {
    // A row that was visible leaves its place first; then it takes the place its keys give.
    if (!nuovo && posizione_ >= 0 && posizione_ < righe_.size() && righe_[posizione_] == rowid)
      righe_.removeAt(posizione_);
    int p = -1;
    if (Colloca(rowid, p)) {
      righe_.insert(p, rowid);
    } else {
      p = qMin(posizione_, static_cast<int>(righe_.size()) - 1);
    }
    posizioniValide_ = false;
    ImpostaPosizione(p);
    NotificaRighe();
  } else if (nuovo) {
    righe_.push_back(rowid);
    if (posizioniValide_) posizioni_.insert(rowid, righe_.size() - 1);
    posizione_ = static_cast<int>(righe_.size()) - 1;
    rowidCorrente_ = rowid;
    Calcola();
    NotificaRighe();
  } else {
    Calcola();
    if (controlliSpenti_ > 0)
      righeSporche_ = true;
    else
      emit rigaCambiata(posizione_);
  }
  eof_ = bof_ = false;
  if (AfterPost) AfterPost(*this);
  return true;
}

void MemTable::Cancel() {
  if (stato_ != StatoDataSet::Modifica && stato_ != StatoDataSet::Inserimento) return;
  stato_ = StatoDataSet::Consultazione;
  ImpostaPosizione(posizione_);
}

bool MemTable::Delete() {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Inserimento) {
    Cancel();
    return true;
  }
  if (posizione_ < 0 || righe_.isEmpty()) return false;
  if (BeforeDelete && !BeforeDelete(*this)) return false;
  QSqlQuery q(Connessione());
  q.prepare("DELETE FROM DATASET WHERE rowid=?");
  q.bindValue(0, rowidCorrente_);
  if (!q.exec()) {
    errore_ = q.lastError().text();
    return false;
  }
  stato_ = StatoDataSet::Consultazione;
  righe_.removeAt(posizione_);
  posizioniValide_ = false;
  DimenticaLetture();
  ImpostaPosizione(posizione_);
  eof_ = righe_.isEmpty();
  bof_ = righe_.isEmpty();
  NotificaRighe();
  if (AfterDelete) AfterDelete(*this);
  return true;
}

bool MemTable::Locate(const QString& campi, const QVariant& valori) {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  const QStringList nomi = campi.split(';', Qt::SkipEmptyParts);
  const QVariantList attesi = valori.metaType().id() == QMetaType::QVariantList
                                  ? valori.toList()
                                  : QVariantList{valori};
  if (nomi.isEmpty() || nomi.size() != attesi.size()) return false;
  QStringList condizioni;
  QVariantList legati;
  QStringList indice;
  for (int k = 0; k < nomi.size(); ++k) {
    const int i = FindField(nomi[k].trimmed());
    if (i < 0) return false;
    if (campi_[i].Calcolato) return DataSet::Locate(campi, valori);
    indice << campi_[i].Nome;
    const QVariant v = PerSqlite(Converti(attesi[k], campi_[i].Tipo), campi_[i].Tipo);
    if (v.isNull()) {
      condizioni << Quota(campi_[i].Nome) + " IS NULL";
    } else {
      condizioni << Quota(campi_[i].Nome) + "=?";
      legati << v;
    }
  }
  AggiungiIndice(indice.join(';'));
  QSqlQuery q(Connessione());
  q.setForwardOnly(true);
  if (!q.prepare("SELECT rowid FROM DATASET WHERE " + condizioni.join(" AND "))) return false;
  for (int k = 0; k < legati.size(); ++k) q.bindValue(k, legati[k]);
  if (!q.exec()) return false;
  int migliore = -1;
  while (q.next()) {
    const int p = PosizioneDi(q.value(0).toLongLong());
    if (p >= 0 && (migliore < 0 || p < migliore)) migliore = p;
  }
  return migliore >= 0 && MoveTo(migliore);
}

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
  const QString nome = QStringLiteral("IDX_%1").arg(indici_.size());
  if (!q.exec("CREATE INDEX " + nome + " ON DATASET (" + colonne.join(", ") + ")")) return false;
  indici_ << chiave;
  return true;
}

bool MemTable::AggiungiRighe(const QVector<QVector<QVariant>>& righe) {
  if (!Active()) return false;
  if ((stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) && !Post())
    return false;
  QSqlDatabase db = Connessione();
  db.transaction();
  for (const auto& riga : righe) {
    int colonna = 0;
    for (int i = 0; i < campi_.size(); ++i) {
      if (campi_[i].Calcolato) continue;
      qInserisci_->bindValue(colonna, PerSqlite(Converti(riga.value(colonna), campi_[i].Tipo),
                                                campi_[i].Tipo));
      ++colonna;
    }
    if (!qInserisci_->exec()) {
      errore_ = qInserisci_->lastError().text();
      db.rollback();
      Refresh();
      return false;
    }
  }
  db.commit();
  Refresh();
  return true;
}

DataSet::Bookmark MemTable::GetBookmark() const {
  if (posizione_ < 0 || posizione_ >= righe_.size()) return BookmarkNullo;
  return righe_[posizione_];
}

bool MemTable::GotoBookmark(Bookmark segno) {
  const int p = PosizioneDi(segno);
  return p >= 0 && MoveTo(p);
}

void MemTable::Refresh() {
  if (!Active()) return;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Cancel();
  const Bookmark segno = GetBookmark();
  const int prima = posizione_;
  RicaricaRighe(BookmarkNullo);
  const int p = segno == BookmarkNullo ? -1 : PosizioneDi(segno);
  ImpostaPosizione(p >= 0 ? p : qMax(prima, 0));
  eof_ = righe_.isEmpty();
  bof_ = righe_.isEmpty();
  NotificaRighe();
}

void MemTable::SetFilter(const QString& condizione) {
  DataSet::SetFilter(condizione);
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
  DataSet::SetIndexFieldNames(campi);
  if (Active()) {
    AggiungiIndice(campi);
    Refresh();
    First();
  }
}

bool MemTable::EseguiComandoLocale(const QString& sql, const QVariantList& parametri,
                                   bool eventi) {
  if (!Active()) return false;
  if (stato_ == StatoDataSet::Modifica || stato_ == StatoDataSet::Inserimento) Post();
  QSqlDatabase db = Connessione();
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
    std::sort(cambiati.begin(), cambiati.end());
    for (qint64 rowid : cambiati) {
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
      if (buffer_ != letti && !Scrivi(rowid)) ok = false;
      stato_ = StatoDataSet::Consultazione;
      if (AfterPost) AfterPost(*this);
    }
    stato_ = StatoDataSet::Consultazione;
  }
  Refresh();
  return ok;
}

}  // namespace orv
