#pragma once
// What the three list-update runs share (Metel brands, the outside party's lists, the wholesaler
// edition's brands): a list's outcome, the run's interruption and progress, the alphabetical
// group of the windows' rows, the catalogue row of a loaded list, and the reading of a line-count
// estimate. The runs themselves are in AggiornaMetel.h, AggiornaXQ5.h and AggiornaGrossista.h.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace orv {

// The outcome of one brand or list.
struct EsitoListino {
  QString sigla;
  bool ok = false;
  int righe = 0;     // rows written
  int scartate = 0;  // rows the database refused, skipped
  QString motivo;    // why it failed, empty when it did not
};

// How a run is watched: the interrupt flag ("Interrompi"), the progress of the list being loaded
// (0..100, its grid cell) and the window's pending messages. Unset hooks do nothing.
struct ControlloCorsa {
  std::function<bool()> interrotto;
  std::function<void(int percento)> avanzamento;
  std::function<void()> lasciaPassare;
  bool Interrotto() const { return interrotto && interrotto(); }
  void Avanza(int percento) const {
    if (avanzamento) avanzamento(percento);
  }
  void LasciaPassare() const {
    if (lasciaPassare) lasciaPassare();
  }
};

// A failed outcome with its reason.
EsitoListino ListinoFallito(EsitoListino e, const QString& motivo);

// The statement that writes a partition's 52 columns (named, values positional): an insert, or
// an update-or-insert matching SIGLACODICE.
QString IstruzioneArticoli(const QString& tabella, bool aggiornaOInserisci);
// The position of a column among the 52, -1 when it is none of them.
int ColonnaListino(const char* nome);

// The alphabetical group of a row by the first character of its upper-cased, trimmed name:
// "0..9", "A..C" .. "V..Z", else "....".
QString InizialeListino(const QString& nome);

// The catalogue row of a list (ELENCOLIS, keyed by group and code): written over the one there
// or added. Runs in the caller's transaction when there is one.
struct RigaElencoListini {
  QString gruppo, sigla, denominazione, tipo;
  QDate ultimoAggiornamento;
  QString zippato, estensioneFile, fileTipo;
  QVariant ico;  // a picture, or none
};
bool ScriviElencoListini(const QSqlDatabase& db, const RigaElencoListini& r, QString* errore = nullptr);

// Lines of a text file estimated as its size divided by the byte length of line `riga` (from 1,
// its line end included); none when the file cannot be read or that line is empty.
std::optional<qint64> StimaRighe(const QString& file, int riga);

// A workbook cell read as the updates read them: its text trimmed (a whole number without
// decimals), a date (a date cell, or a text in the regional format), a whole number.
QString TestoCella(const QVariant& v);
std::optional<QDate> DataCella(const QVariant& v);
int InteroCella(const QVariant& v);
// A number: a number cell, or a text in the regional format ("1.234,56"); none otherwise.
std::optional<double> NumeroCella(const QVariant& v);

// A code that names files and addresses: letters, digits, '-' and '_' only.
bool SiglaSicura(const QString& sigla);

}  // namespace orv
