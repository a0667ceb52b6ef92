#pragma once
// Memory table: its rows live in a private in-memory SQLite database, in a table named DATASET,
// so that local SQL over the rows is real SQL. Fields are declared while the table is closed.
// Rows are read, written and searched through statements prepared once (IstruzioneSqlite);
// Locate and the index order are served by SQLite indexes on their fields.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QHash>
#include <memory>
#include <unordered_map>

#include "platform/dataset/DataSet.h"
#include "platform/dataset/IstruzioneSqlite.h"
#include "platform/dataset/OrdineRighe.h"

namespace orv {

class MemTable : public DataSet {
  Q_OBJECT
 public:
  explicit MemTable(QObject* parent = nullptr);
  ~MemTable() override;

  // Field definitions; ignored (false) while the table is open.
  bool AggiungiCampo(const QString& nome, TipoDato tipo, int dimensione = 0, int decimali = 0,
                     bool calcolato = false);
  // Takes the field definitions of another dataset (for example a query's columns).
  bool CopiaStruttura(const DataSet& origine);
  bool PulisciCampi();

  // Open creates an empty DATASET the first time; Close discards the rows.
  bool Open() override;
  void Close() override;
  // Removes every row, keeping the table open.
  bool EmptyTable();

  bool Append() override;
  // Rows keep the order they were posted in: Insert behaves as Append.
  bool Insert() override;
  bool Edit() override;
  bool Post() override;
  void Cancel() override;
  bool Delete() override;
  bool Editabile() const override { return true; }

  int RecordCount() const override { return static_cast<int>(righe_.size()); }
  bool Locate(const QString& campi, const QVariant& valori) override;
  Bookmark GetBookmark() const override;
  bool GotoBookmark(Bookmark segno) override;
  void Refresh() override;
  void SetFilter(const QString& condizione) override;
  void SetFiltered(bool attivo) override;
  void SetIndexFieldNames(const QString& campi) override;
  QVariant ValoreRiga(int riga, int campo) const override;

  // Adds an SQLite index on fields separated by ';' (kept until the fields change).
  bool AggiungiIndice(const QString& campi);
  // Appends rows without events, in one SQLite transaction; each row holds the data fields in
  // field order (calculated fields excluded).
  bool AggiungiRighe(const QVector<QVector<QVariant>>& righe);

  // Local SQL over DATASET. Parameters are bound by name P0, P1, ... in order. A command with
  // `eventi` set posts every row it changed through BeforePost/AfterPost (a handler may change
  // the row again or refuse it, which restores the row). The cursor is refreshed afterwards.
  bool EseguiComandoLocale(const QString& sql, const QVariantList& parametri, bool eventi);
  // The in-memory database holding DATASET (for selects: QueryDataSet on it, or a QSqlQuery).
  QSqlDatabase Connessione() const;

 protected:
  bool CaricaRiga(int posizione) override;

 private:
  bool CreaTabella();
  // Frees the prepared statements, before the table they read goes.
  void RilasciaQuery();
  bool RicaricaRighe(Bookmark resta);
  bool Scrivi(qint64 rowid);
  int PosizioneDi(Bookmark segno) const;
  QVariant DaSqlite(const QVariant& valore, TipoDato tipo) const;
  static QVariant PerSqlite(const QVariant& valore, TipoDato tipo);
  QStringList ColonneDati() const;
  // The index fields that hold data, then the rowid, so equal keys keep the order of insertion.
  QStringList ColonneOrdine() const;
  // Places the posted row (in the buffer) among the visible rows without re-reading them all:
  // one filter check and a binary search on the keys the rows carry (`chiave` gets its own).
  // False when the filter hides the row.
  bool Colloca(qint64 rowid, int& posizione, ChiaveOrdine& chiave);
  // A statement prepared once and kept for the next call with the same text (null, with the
  // error, when it does not prepare).
  IstruzioneSqlite* Preparata(const QString& sql);
  // One of the table's own statements, prepared from its text at its first use.
  bool Pronta(IstruzioneSqlite& istruzione, const QString& testo) const;
  bool PassaFiltro(qint64 rowid);
  QVariant ValoreCalcolato(int riga, int campo) const;
  // After any change of the rows: the row read last and the calculated values kept are stale.
  void DimenticaLetture();

  QString nomeConnessione_;
  OrdineRighe righe_;  // rowids of the visible rows, in order
  qint64 rowidCorrente_ = -1;
  bool tabellaCreata_ = false;
  QStringList indici_;
  IstruzioneSqlite inserisci_;
  IstruzioneSqlite aggiorna_;
  IstruzioneSqlite leggi_;
  mutable IstruzioneSqlite leggiRiga_;
  QString testoInserisci_, testoAggiorna_, testoLeggi_;  // made with the table
  mutable qint64 rigaLetta_ = -1;
  mutable QVector<QVariant> valoriLetti_;
  // Calculated values of rows other than the current one, by rowid, until the rows change.
  mutable QHash<qint64, QVector<QVariant>> calcolati_;
  // Statements of Refresh, Delete and the filter check, by text (null: it did not prepare).
  std::unordered_map<QString, std::unique_ptr<IstruzioneSqlite>> preparate_;
  // The data fields of the index order, as the last reading of the rows found them.
  QVector<int> campiOrdine_;
  // Locate by a list of fields: the fields, and a statement for each pattern of null values.
  struct Ricerca {
    bool valida = false;
    bool calcolata = false;  // a calculated field: the dataset's own search
    QVector<int> campi;
    std::unordered_map<quint64, std::unique_ptr<IstruzioneSqlite>> perNulli;
  };
  std::unordered_map<QString, Ricerca> ricerche_;
};

}  // namespace orv
