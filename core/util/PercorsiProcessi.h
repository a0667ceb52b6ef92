#pragma once
// Small path, list, process, menu and text-file routines shared by every window. None keeps
// state; apart from VerificaOSolleva and EseguiProcessoEAttendi they answer failures with an
// empty or false result and show nothing.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <stdexcept>

class QSqlQuery;

namespace orv {

// --- paths -------------------------------------------------------------------------------

// Last element of a path split at "\" (or, when it holds none, at "/"); a trailing separator is
// skipped, so "C:\Dati\" gives "Dati". A name without any separator gives "".
QString UltimoElementoPercorso(const QString& percorso);
// The path without its last element, ending with the separator ("C:\Dati\a.txt" -> "C:\Dati\",
// "C:\Dati\" -> "C:\"). A name without any separator has no parent: "".
QString PercorsoPadre(const QString& percorso);

// Creates the folder with its missing parents; true when it exists afterwards. When it does not
// and `mostraMessaggio`, warns "Impossibile creare cartella: " and the folder.
bool CreaCartella(const QString& cartella, bool mostraMessaggio);

// A free path for a temporary folder: <data folder>/<nomeCartella>/Temp/yyyymmdd_<seconds of the
// day>_<unique part>. Nothing is created; two calls never answer the same path.
QString PercorsoTemporaneoUnivoco(const QString& nomeCartella);

// --- lists and texts ----------------------------------------------------------------------

QVariantList StringListToVarArray(const QStringList& lista);
QStringList VarArrayToStringList(const QVariantList& array);

// The text trimmed at both ends, keeping only the characters found in `ammessi`, in order.
QString FiltraCaratteri(const QString& testo, const QString& ammessi);

// --- system -------------------------------------------------------------------------------

// The computer's name, at most 15 characters.
QString GetNomeComputer();
// Only a 32-bit program under 64-bit Windows emulation answers true: never here.
bool IsWindows64();

// Running processes whose executable file name or full path equals `nomeEseguibile`, compared
// without regard to case. A name ending ".exe" also matches the executable without it, as the
// programs of the suite are named here.
int ContaProcessiAttivi(const QString& nomeEseguibile);

// Error raised by VerificaOSolleva.
class ErroreVerifica : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Throws ErroreVerifica with `messaggio` when `condizione` is false.
void VerificaOSolleva(bool condizione, const QString& messaggio);

// Starts the command line (program and arguments, quoted as on a shell), waits for it without
// time limit and answers its exit code. Throws ErroreVerifica "Error during CreateProcess" when
// it cannot start and "Error in GetExitCodeProcess" when it crashed and left no exit code.
int EseguiProcessoEAttendi(const QString& rigaComando);

// Starts a program without waiting for it (the working folder empty means the current one).
bool AvviaProgramma(const QString& programma, const QStringList& argomenti = {},
                    const QString& cartellaLavoro = QString());
// Opens a file, folder or address with the program the desktop associates with it.
bool ApriConProgrammaAssociato(const QString& fileOIndirizzo);

// --- text files ---------------------------------------------------------------------------

// A read-only file read line by line, one byte per character: only CR LF ends a line, a lone
// CR is dropped, a lone LF stays in the line. Lines are decoded as UTF-8 when valid, else as
// Windows-1252. The file is read in blocks: a price list of a million lines is a few reads.
class TTextStream {
 public:
  explicit TTextStream(const QString& file);
  bool isOpen() const { return file_.isOpen(); }
  // The next line; at the end of the file whatever was read so far (possibly empty).
  void ReadLn(QString& riga);
  // Whether the line ReadLn gave last ended with CR LF (false for a last line cut short).
  bool UltimaRigaChiusa() const { return chiusa_; }
  // Position as a whole percentage of the size; 0 on any error, an empty file included.
  int GetPos() const;
  // True at or past the end, and on any error.
  // (EOF is a C macro, hence the spelling.)
  bool Eof() const;

 private:
  bool riempi();
  qint64 posizione() const { return letti_ - (blocco_.size() - inizio_); }

  mutable QFile file_;
  qint64 dimensione_ = 0;
  QByteArray blocco_;
  QByteArray linea_;      // a line spanning blocks, gathered
  qsizetype inizio_ = 0;  // first byte of blocco_ not yet returned
  qint64 letti_ = 0;      // bytes read from the file so far
  bool chiusa_ = false;
};

// The n-th line (from 1) of a text file; "" when the file is missing, n < 1, the file has fewer
// lines, or on any error.
QString LeggiRigaFileTesto(const QString& file, int n);

// Replaces the file with the bytes, atomically: on any error it is left as it was. The folder
// must exist.
bool ScriviFileAtomico(const QString& nomeFile, const QByteArray& dati);

}  // namespace orv
