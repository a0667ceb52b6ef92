#pragma once
// What a job (or every job) was done for: the rows of the documents linked to it with their
// quantities, sale amounts and costs (the detail table T, grouped and pivoted by the window),
// and item by item what the quotes promised against what work reports installed, delivery
// notes delivered and invoices billed (the comparison table T2). Values reach the statements
// as parameters; database errors throw ErroreDati.
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace orv {

class DataSet;
class Interazione;
class MemTable;

struct FiltroTotali {
  QString commessa;  // the job key as documents store it; empty: every job
  bool sottocommesse = false;
  QString periodo = QStringLiteral("TUTTO L'ANNO"), anno;  // empty year: 1900 to 2050
  bool finoAl = false;  // from the earliest date to the end of the period
  QStringList tipi;     // type codes; empty: every type
  bool escludiCommenti = true;        // "escludi righe di commento e/o non valorizzate"
  bool escludiNonCalcolate = true;    // "escludi righe NON calcolate"
  bool escludiNonStampate = true;     // "escludi righe NON stampate"
  bool calcolateComunque = true;      // "visualizza in ogni caso le righe calcolate"
};

// The first and last day the filter takes.
void DateTotali(const FiltroTotali& f, QDate& d1, QDate& d2);

// The state label of a document from its type's job category, its follow-up state and the
// text of the documents derived from it.
QString EtichettaStatoDocumento(const QString& categoria, const QString& seguef,
                                const QString& docdest);

// The six display filters of the comparison ("Visualizza tutto" … "Visualizza solo se
// Fatturato<Preventivato"): whether a T2 row is shown.
QStringList FiltriConfronto();
bool PassaFiltroConfronto(int scelta, const DataSet& t2);
bool PassaFiltroConfronto(int scelta, double off, double ver, double ddt, double fat);

class TotaliCommessa {
 public:
  // `campiPersonalizzati`: the "."-separated CANTIERI columns of the setting
  // "CampiTotalizzazioni".
  TotaliCommessa(const QSqlDatabase& db, const QString& campiPersonalizzati);

  // T's columns (open and empty afterwards).
  static void StrutturaDettaglio(MemTable& t);
  static void StrutturaConfronto(MemTable& t2);

  // T refilled from the documents (progress "Estrazione dati..." with cancel: the rows read so
  // far stay). The rows appended.
  int Dettaglio(const FiltroTotali& f, MemTable& t, Interazione& io);
  // T2 refilled from the grouped statement; the lines made.
  int Confronto(const FiltroTotali& f, MemTable& t2, Interazione& io);

  // The derived columns of the current row of T and of T2 (before their post).
  void TBeforePost(DataSet& t);
  void T2BeforePost(DataSet& t2);

  // The job's title for prints: empty without a job, the code without the setting, else the
  // listed columns of the job joined by " - ".
  QString GetTitoloStampe(const QString& commessa);

 private:
  struct Commessa {
    bool trovata = false;
    QString codice, stato, listino, personalizzato;
    QStringList livelli;
  };
  const Commessa& DaCommessa(const QString& chiave);
  void Derivati(DataSet& t, bool personalizzato);

  QSqlDatabase db_;
  QStringList campi_;
  QHash<qint64, Commessa> commesse_;
};

}  // namespace orv
