#pragma once
// What the accounting benchmarks share: a program folder whose CFGDB.txt names a new embedded
// LUDRAFIN.FDB, made with the program's own structure.
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

#include "accounting/core/StrutturaLudrafin.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"

namespace orv::bench {

// The database's path in `cartella`, or empty (with the reason on stderr) when it was not made.
// Under CTest's tiny run its forced writes are off.
inline QString creaLudrafin(const QString& cartella) {
  const QString db = QDir(cartella).filePath("LUDRAFIN.FDB");
  QFile cfg(QDir(cartella).filePath("CFGDB.txt"));
  cfg.open(QIODevice::WriteOnly);
  cfg.write("[Generale]\r\nProtocol=Local\r\n[Ludrafin]\r\nDatabase=" + db.toUtf8() +
            "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\n");
  cfg.close();
  QString errore;
  if (!contabilita::StrutturaLudrafin::CreaDatabase(db, "SYSDBA", "masterkey", &errore)) {
    std::fprintf(stderr, "%s\n", errore.toUtf8().constData());
    return {};
  }
  if (Piccolo() && !ImpostaScrittureForzate(db, "SYSDBA", "masterkey", false).ok) {
    std::fprintf(stderr, "scritture forzate non disattivate\n");
    return {};
  }
  return db;
}

}  // namespace orv::bench
