#pragma once
// Where the suite keeps its files on this system.
#include <QString>

namespace orv {

// The program's folder: CFGDB.txt, Archivio/, marker files and the libraries sit here.
QString cartellaProgramma();
// Per-user folder "OV" under the user's data folder, shared by every program of the suite.
QString cartellaUtente();
QString cartellaDesktop();
QString cartellaTemporanea();

// Creates the folder (and its parents) when missing; false when it cannot.
bool assicuraCartella(const QString& cartella);

// A fixed file name looked up in its folder without regard to case (the original ran on a
// case-blind file system). Returns the existing file's path, or folder/nome when none matches.
QString trovaFile(const QString& cartella, const QString& nome);

// The path with its file name replaced by `nuovo` when that name equals `vecchio` without regard
// to case; the folder is kept as written. Any other path comes back unchanged.
QString SostituisciNomeFile(const QString& percorso, const QString& vecchio, const QString& nuovo);

// Joins segments written with either separator into a path of this system.
QString unisciPercorso(const QString& a, const QString& b);

}  // namespace orv
