#pragma once
// The bank file of a RiBa batch: fixed records of 120 characters (IB, seven records per effect,
// EF), plain ASCII with accented letters transliterated, CR LF after each. The layout is
// declared once as tables of fields; the two sources ("Così come è": one effect per deadline,
// "Accorpato": one per due date, subject and customer bank through RIBA_ACCORPATA) only fill
// the effects. The file is written under a temporary name and renamed when whole.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orv {

// The head of the file: the company, the batch and its presentation account.
struct TestaFlussoRiba {
  QString codsia, ragsoc, piva;  // PARAMETRI
  QString codice;                // RIBAT.CODICEUNICO
  qint64 idDistinta = 0;         // RIBAT.PROGRESSIVO
  QDate datapres;
  QString abi, cab, iban;        // the presentation account (BAPP)
  double totale = 0;             // the batch's amount, for EF
  QDate oggi = QDate::currentDate();
};

// One collection order.
struct EffettoRiba {
  QDate scadenza;
  double importo = 0;
  QString abi, cab, banca;  // the debtor's bank
  QString soggetto;         // the debtor's subject id
  QString ragsoc, piva, cfisc, indirizzo, cap, citta, prov;
  QString rif1, rif2;       // the two reference texts
};

// The whole file's bytes: IB, the seven records of every effect, EF. Empty with the reason
// when a record cannot be made (never a partial text).
QByteArray ScriviFlussoRiba(const TestaFlussoRiba& testa, const QList<EffettoRiba>& effetti,
                            QString* errore = nullptr);

// What the file's first column holds: the amount in cents as digits (1234.5 gives 123450).
QString CentesimiRiba(double importo);
// The last 12 characters of an account's IBAN, zeros in front when shorter.
QString ContoDaIban(const QString& iban);

// The default file name of the save dialog: "flusso_" + the code, upper case, only 0-9, A-Z,
// "_" and "~" kept.
QString NomeFileFlusso(const QString& codice);

struct EsitoFlusso {
  bool scritto = false;
  QString file;
  int effetti = 0;
  int record = 0;
  // Missing data that was written as it comes (no SIA code, no ABI or CAB).
  QStringList avvisi;
  QString errore;
};

// Reads the batch, its presentation account, the company record and the effects (`accorpato`:
// through RIBA_ACCORPATA), then writes `file` (".txt" added when it has no extension).
EsitoFlusso CreaFlussoRiba(const QSqlDatabase& db, const QString& codice, const QString& file,
                           bool accorpato, const QDate& oggi = QDate::currentDate());
// Only the reading part, for the writer and the benchmark.
bool LeggiFlussoRiba(const QSqlDatabase& db, const QString& codice, bool accorpato,
                     TestaFlussoRiba& testa, QList<EffettoRiba>& effetti, QStringList& avvisi,
                     QString* errore = nullptr);

}  // namespace orv
