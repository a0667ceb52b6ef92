#pragma once
// What the accounting benchmarks share: a program folder whose CFGDB.txt names a new embedded
// LUDRAFIN.FDB, made with the program's own structure, and the chart a document's posting needs.
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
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

// creaLudrafin with the chart and account roles the posting of a sales invoice reads: customers
// on 1001-0001, sales VAT on 2001-0001-0001, revenue on 4001-0001-0001, the other roles empty.
inline QString preparaContabilita(const QString& cartella) {
  const QString db = creaLudrafin(cartella);
  if (db.isEmpty()) return {};
  contabilita::TDM tdm(cartella);
  tdm.AfterCreate();
  tdm.LoadIniFile();
  for (const char* conto : {"1001", "2001", "4001"})
    tdm.ExecSql("INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CEPP, DESCR) VALUES (?, '0001', '0001', 'P', "
                "'CONTO')",
                {QString::fromLatin1(conto)});
  for (const char* r : {"Corrispettivi", "IVA_Acquisti", "IVA_Differita", "Effetti_Attivi",
                        "Effetti_Insoluti", "Cassa", "Banca_Default", "Ritenuta_Subita",
                        "Ritenuta_Da_Versare"})
    tdm.WriteStringIniFile("Conti", r, "");
  tdm.WriteStringIniFile("Conti", "Crediti_Clienti", "1001-0001");
  tdm.WriteStringIniFile("Conti", "Debiti_Fornitori", "3001-0001");
  tdm.WriteStringIniFile("Conti", "IVA_Vendite", "2001-0001-0001");
  tdm.SaveIniFile();
  return db;
}

}  // namespace orv::bench
