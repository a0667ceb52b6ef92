#pragma once
// The embedded engine's lock folder: the shared memory (lock tables, user mapping, monitoring,
// trace) through which the processes attached to one database coordinate. A process stopped or
// killed while it holds a mutex of that memory leaves every later attach waiting; these tell who
// else uses the folder, and clear what a dead process left there.
#include <QString>
#include <QStringList>

namespace orv {

// FIREBIRD_LOCK when set, otherwise the engine's own default.
QString CartellaBlocchiMotore();

// The processes other than this one that hold a lock on a file of `cartella` (the engine locks
// every file it maps) or, as far as their open files can be read, have one open or mapped; each
// as "pid (name)", with ", fermo" when stopped.
QStringList UtilizzatoriCartellaBlocchi(const QString& cartella);

// With the engine's initialisation lock of the folder held (no process maps a new file
// meanwhile), and only when no other process uses the folder: removes its shared-memory files,
// which the next attach makes afresh. The names removed; none when anybody else uses it or the
// lock is not had within a few seconds.
QStringList RimuoviBlocchiAbbandonati(const QString& cartella);

}  // namespace orv
