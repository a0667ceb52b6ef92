#pragma once
// The one loader of every price-list reader: the group's 27 partition statements, the rows
// written as the reader yields them (a batch per partition is the progress unit), refused rows
// skipped, counted and logged, the progress sent to the library's window, and the group's
// catalogue rows rebuilt at the end. A load is one transaction: the old list stays until the
// new one is complete, and a load that fails leaves it untouched.
#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "importer/LettoreListino.h"
#include "platform/TransazioneFb.h"

class QSqlError;

namespace orv {

class TDMMolvrade;

// The partition index (0 .. 26) of a brand code: 0 for a digit or another sign, 1 .. 26 for a
// letter (any case); -1 for an empty or blank code.
int GetColonna(const QString& sigla);
// The date of eight digits year, month, day: a year that is no number counts 2000, a month or a
// day that is none counts 1. Invalid when the three make no date.
QDate CalcolaDataAAAMMGG(const QString& d);

struct EsitoCaricamento {
  bool ok = false;
  QString messaggio;  // why it failed
  int righeLette = 0;    // source lines read
  int righeScritte = 0;  // rows the database took
  int righeScartate = 0; // rows the database refused
  int righeSaltate = 0;  // lines that write nothing
  double secondi = 0;    // from the reader's start to the commit
  QStringList avvisi;
};

class CaricatoreListino {
 public:
  explicit CaricatoreListino(TDMMolvrade& dm);
  ~CaricatoreListino();

  // --- where the progress goes -----------------------------------------------------------
  // The group named in the messages (the window's GRUPPO).
  QString gruppo;
  // The importer's own bar: maximum, position, label (none without a window).
  std::function<void(int massimo, int posizione, const QString& etichetta)> barra;
  // The message to the library's window; the channel unless replaced.
  std::function<void(const QString& testo)> inviaAvanzamento;
  // Lets the window handle pending events (the cancel button); the application's unless replaced.
  std::function<void()> eventi;
  // The user asked to stop: the reading ends after the current line, what was read is kept.
  bool Annulla = false;
  // The log of refused rows, when one is written (open for writing).
  QFile* LogFile = nullptr;

  // --- the statements ----------------------------------------------------------------------
  std::array<QString, 27> lettere;
  std::array<std::unique_ptr<QSqlQuery>, 27> ArrayQuery;
  std::array<int, 27> righe_fatte{};

  // Prepares the 27 statements of the group inside the load's transaction (UPDATE OR INSERT
  // ... MATCHING (SIGLACODICE), or with `cancella` plain INSERTs after the group's rows are
  // deleted). A batch below 1 counts 1. False with the reason.
  bool CreaQueries(const QString& tabella, bool cancella, int nrecord_massa,
                   QString* errore = nullptr);
  void FreeQueries();
  // A refused row: counted, and logged when a log is written.
  void ScartaSingolo(const QSqlError& errore, int atimes, int aoffset, int rigaFile);
  // Reports progress: the bar, the library's window (which waits for its handler), events.
  void SetBarra(double max, double position, const QString& eti);
  // Rebuilds the group's catalogue rows from its partitions (one per brand and maker), commits
  // the load, sends the closing message and marks the pictures when the image database is open.
  bool Finalizza(const QString& gruppo, int idlogo, const QByteArray* configurazione,
                 const QString& nome_del_file, QString* errore = nullptr);
  // One catalogue row (GRUPPO, SIGLA): edited when exactly one exists, else appended; the maker's
  // name cut to its column. False when the database refused it.
  bool Memorizza(const QString& gruppo, const QString& sigla, const QString& rs,
                 const QString& sw, const QDate& d, int idlogo, const QByteArray* ms_config,
                 QString* errore = nullptr);

  // Commits the load, sends the closing message and marks the pictures when the image database
  // is open (the end of Finalizza, and of a load that writes its one catalogue row itself).
  bool Conferma(const QString& gruppo, QString* errore = nullptr);

  // The whole load of one reader into `gruppo` (or the group its file names), as every reader
  // runs it.
  EsitoCaricamento Carica(LettoreListino& lettore);
  // After an error the load could not handle: what was written undone, the library's window
  // told that the import is over.
  void Interrompi();

  // The group the last load wrote.
  const QString& GruppoTabelle() const { return gruppoTabelle_; }
  int PosizioneBarra() const { return posizioneBarra_; }
  int MassimoBarra() const { return massimoBarra_; }

 private:
  bool scrivi(const RigaListino& riga, int rigaFile, QString* errore);
  // A brand's earlier rows deleted from its partition, once per load.
  bool svuotaMarca(const QString& sigla, QString* errore);
  bool apriTransazione(QString* errore);
  void annullaTransazione();
  // The indexes and word triggers the load switched off back on, the word index rebuilt (once).
  bool riattivaIndici();

  TDMMolvrade& dm_;
  int lotto_ = 1;
  std::optional<TransazioneFb> transazione_;
  int posizioneBarra_ = 0, massimoBarra_ = 0;
  EsitoCaricamento esito_;
  QElapsedTimer tempo_;
  QSet<QString> marcheSvuotate_;
  QString gruppoTabelle_;  // the group written: the window's, or the one the file names
  QString prefissoParole_;  // the list whose indexes wait for the end of the load
};

}  // namespace orv
