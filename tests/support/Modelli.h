#pragma once
// Template databases of a test run. The CTest fixture builds them once per run through the
// headless tools into the build folder (tests/modelli); a test program run by hand, when a file
// is missing or older than the tool that makes it or than the program itself, builds its own.
#include <QString>

namespace orv::test {

// The fixture's template `nome` (a path under the templates folder) made by `strumento` (a
// program of build/bin): its path when it is there and current, otherwise empty.
QString modelloDellaFixture(const QString& nome, const QString& strumento);

// Copies a template database to cartella/nome, replacing any file there, writable by its owner
// and with forced writes off; returns the copy's path (a test failure when it cannot).
QString copiaModello(const QString& modello, const QString& cartella, const QString& nome);

}  // namespace orv::test
