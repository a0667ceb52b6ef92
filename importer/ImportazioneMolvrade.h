#pragma once
// The importer's flow without its window: the command line, the identification of the file, the
// preview's texts, the dispatch of the import to the reader of the format code and the log of
// refused rows. The window (importer/ui) shows it; the headless entry point runs it as the
// window's "OK - IMPORTA" does.
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "importer/AnteprimaListino.h"
#include "importer/CaricatoreListino.h"
#include "importer/MarcheGrossista.h"

namespace orv {

class Interazione;
class TDMMolvrade;
class TracciatoImportazione;

// Six positions, an empty one keeping its place: 1 the file or folder, 2 "III", "NON_III" or
// "DO_LOG", 3 to 5 empty, 6 "NO_GAUGE".
struct ArgomentiMolvrade {
  std::array<QString, 6> posizioni;

  // From the arguments after the program's name; missing positions are empty.
  static ArgomentiMolvrade Da(const QStringList& argomenti);
  QString NomeFile() const { return posizioni[0].trimmed(); }
  // Exactly "III": the image database too.
  bool Immagini() const { return posizioni[1].trimmed() == QLatin1String("III"); }
  // "DO_LOG" in any case: the refused rows logged.
  bool DoLog() const { return posizioni[1].trimmed().toUpper() == QLatin1String("DO_LOG"); }
  // Exactly "NO_GAUGE": no progress strip of the importer's own.
  bool NoGauge() const { return posizioni[5].trimmed() == QLatin1String("NO_GAUGE"); }
};

// Whether the named file (a path with a ".") or folder exists.
bool EsisteDaImportare(const QString& nomeFile);
// AppData/IMPORTALIS/Log.txt.
QString PercorsoLogImportazione();

// What the window does for the import: its progress state and its bar.
class VistaMolvrade {
 public:
  virtual ~VistaMolvrade() = default;
  // The window goes to its import state.
  virtual void Importazione() = 0;
  virtual void Avanzamento(int massimo, int posizione, const QString& etichetta) = 0;
};

struct EsitoImportazione : EsitoCaricamento {
  bool eseguita = false;  // a reader ran (none for a code no reader loads)
  int codice = 0;
  QString formato, gruppo;
};

class ImportazioneMolvrade {
 public:
  ImportazioneMolvrade(TDMMolvrade& dm, ArgomentiMolvrade argomenti,
                       Interazione* interazione = nullptr);
  ~ImportazioneMolvrade();

  const ArgomentiMolvrade& Argomenti() const { return argomenti_; }
  TDMMolvrade& DM() { return dm_; }

  QString NomeFile;
  QString Ext;  // with the dot, upper case
  int TipoIdentificato = 0;
  // The preview's five texts (FORMATO, GRUPPO, SIGLA, RAGIONE SOCIALE, DECORRENZA); the window's
  // fields edit them.
  TestiAnteprima Anteprima;
  QString LogFileName;
  QDate oggi = QDate::currentDate();
  VistaMolvrade* vista = nullptr;
  // The layout a generic import (1000, 2000) loads with: what its window or the headless run
  // confirmed.
  std::shared_ptr<const TracciatoImportazione> Tracciato;
  MarcheGrossista marche;
  // The messages to the library's window: the channel's unless replaced (tests collect them).
  std::function<void()> inviaAvvio;
  std::function<void(const QString& testo)> inviaAvanzamento;

  // The first showing: argument 1 as the file, the image switch, NO_GAUGE, the identification
  // when the file or folder exists.
  void Avvia();
  enum class Passo { Anteprima, Timer };
  // What the first showing does next: the preview of the code, or the one-second timer with a
  // code to start then (0: the window just closes). Codes 800, 1000 and 2000 need a file of
  // their own .TXT, .XLS or .XLSX, else they count as not identified.
  Passo PassoIniziale(int* tagTimer);
  // A file or folder dropped on the logo (or handed over): identified, the texts cleared. A zip
  // of one entry that is a generic workbook or text hands over that entry, unpacked.
  int IdentificaFile(const QString& nome);
  // The preview's texts of a code.
  void CompilaAnteprima(int cosa);

  // The import of a code: the window to its import state, the start message, the reader and
  // the loader. A code without a reader does nothing (`eseguita` false).
  EsitoImportazione Importa(int cosa);
  // "OK - IMPORTA": cancel cleared, the log opened with DO_LOG, the import, the log closed.
  EsitoImportazione BImportaClick();
  // "ANNULLA": the running import stops after its current line.
  void BAnnullaClick();
  bool Annulla = false;

 private:
  TDMMolvrade& dm_;
  ArgomentiMolvrade argomenti_;
  Interazione* interazione_;
  std::unique_ptr<QFile> log_;
  CaricatoreListino* inCorso_ = nullptr;
};

}  // namespace orv
