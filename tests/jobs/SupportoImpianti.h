#pragma once
// Plant register fixtures written as the database receives them (the triggers complete codes,
// levels and heads), on a program folder with the main data module and its documents store.
#include <QList>
#include <QString>
#include <QVariant>

#include "tests/jobs/SupportoCommesse.h"

// The fixtures name only the fields a case needs; GCC 12 warns on every designated initializer
// that leaves a member to its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orv::test {

// The fixtures write their own small keys: the generators start beyond them.
inline void GeneratoriOltreLeChiavi(ProgrammaDM& p) {
  for (const char* g : {"GEN_IMPIANTI_ID", "GEN_CONTRATTI_ID", "GEN_OPERAZIONI_IMPIANTI_ID",
                        "GEN_CARATT_IMPIANTO_ID"})
    p.sql(QStringLiteral("set generator %1 to 1000").arg(QLatin1String(g)));
}

struct Impianto {
  qint64 id = 0, padre = 0, cliente = 0, indirizzo = -1;  // -1: the customer
  QString settore = QStringLiteral("ELETTRICO");
  QString codice, matricola, barcode, descrizione = QStringLiteral("Impianto");
  QString tipologia = QStringLiteral("IMPIANTO");
};

inline void InserisciImpianto(ProgrammaDM& p, const Impianto& i) {
  p.sql("insert into IMPIANTI (ID, PARENTID, CLIENTE, INDIRIZZO, SETTORE, TIPOLOGIA, CODICESTR, "
        "MATRICOLA, BARCODE, DESCRIZIONE, VISIBILE, UM, QTA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "'S', 'NR', 1)",
        {i.id, i.padre, i.cliente, i.indirizzo < 0 ? i.cliente : i.indirizzo, i.settore,
         i.tipologia, i.codice, i.matricola, i.barcode, i.descrizione});
}

inline void InserisciContratto(ProgrammaDM& p, qint64 id, qint64 cliente, qint64 indirizzo = -1,
                               const QString& codice = QString()) {
  p.sql("insert into CONTRATTI (PROGRESSIVO, STATO, CODICE, CLIENTE, INDIRIZZO, DATA_INIZIO, "
        "DATA_FINE, FREQUENZA_FATT) values (?, 'A', ?, ?, ?, '2025-01-01', '2025-12-31', '1-1A')",
        {id, codice.isEmpty() ? QStringLiteral("C%1").arg(id) : codice, cliente,
         indirizzo < 0 ? cliente : indirizzo});
}

inline void Collega(ProgrammaDM& p, qint64 contratto, qint64 impianto) {
  p.sql("insert into CONTRATTI_IMPIANTI (ID_CONTRATTO, ID_IMPIANTO) values (?, ?)",
        {contratto, impianto});
}

// An attachment of that owner through the real store; `copertina` marks it as the cover.
inline void Allega(ProgrammaDM& p, const QString& tabella, qint64 proprietario,
                   const QString& nome, const QByteArray& contenuto, bool copertina = false) {
  const QString f = p.file(nome, contenuto);
  EXPECT_TRUE(p.dm().InserisciDocumentoSuDBCompresso(tabella, proprietario, f, QString(),
                                                      copertina ? QStringLiteral("S")
                                                                : QStringLiteral("N")));
}

inline qint64 Conta(ProgrammaDM& p, const QString& sql, const QVariantList& valori = {}) {
  return p.valore(sql, valori).toLongLong();
}

}  // namespace orv::test
