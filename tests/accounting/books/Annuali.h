/*
 * Fills a fresh accounting database with the chart and settings that the closing, deferral and
 * depreciation procedures look up, then adds journal rows by hand. PreparaAnnuali runs once on a
 * connected module, before the procedure under test; Riga is called afterwards for each movement a
 * test needs. Both write through the module's own connection and name an account by its joined
 * code, such as 1001-0002-C1.
 */
#pragma once
// A small chart for the year-end and fixed-asset tests: balance-sheet and income accounts, a
// sub-account with sub-ledgers, the special accounts of section "Conti" and an asset category.
#include <QDate>
#include <QString>
#include <QVariant>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"

namespace orv::test {

inline void PreparaAnnuali(contabilita::TDM& dm) {
  // Columns are account, sub-account, sub-ledger, CEPP and description. A group comes before its
  // sub-accounts, and a sub-account before its sub-ledgers.
  const QList<QStringList> conti{
      {"1001", "", "", "P", "Liquidità"},        {"1001", "0001", "", "P", "Banca"},
      {"1001", "0002", "", "P", "Clienti"},      {"1001", "0002", "C1", "P", "Cliente uno"},
      {"1001", "0002", "C2", "P", "Cliente due"}, {"1201", "", "", "P", "Immobilizzazioni"},
      {"1201", "0001", "", "P", "Impianti"},     {"1301", "", "", "P", "Ratei e risconti"},
      {"1301", "0001", "", "P", "Risconti attivi"}, {"1301", "0002", "", "P", "Risconti passivi"},
      {"2001", "", "", "P", "Debiti"},           {"2001", "0001", "", "P", "Fornitori"},
      {"2201", "", "", "P", "Fondi"},            {"2201", "0001", "", "P", "fondo ammortamento impianti"},
      {"2201", "0002", "", "P", "fondo ammortamento arredi"},
      {"4001", "", "", "E", "Ricavi"},           {"4001", "0001", "", "E", "Vendite"},
      {"5001", "", "", "E", "Costi"},            {"5001", "0001", "", "E", "Acquisti"},
      {"5001", "0002", "", "E", "Assicurazioni"}, {"6001", "", "", "E", "Ammortamenti"},
      {"6001", "0001", "", "E", "Ammortamenti ordinari"}, {"6001", "0002", "", "E", "Ammortamenti indeducibili"},
      {"9001", "", "", "P", "Stato patrimoniale"}, {"9001", "0001", "", "P", "Stato patrimoniale finale"},
      {"9001", "0002", "", "P", "Stato patrimoniale iniziale"}, {"9001", "0003", "", "P", "Utile d'esercizio"},
      {"9001", "0004", "", "P", "Perdita d'esercizio"}, {"9101", "", "", "E", "Conto economico"},
      {"9101", "0001", "", "E", "Profitti e perdite"},
  };
  // NULLIF stores an empty part as NULL, so a group row has no sub-account at all. The joined code
  // CSP is not inserted here, yet the update below finds its row by it.
  for (const QStringList& c : conti)
    contabilita::EseguiContabile(dm.Conn(),
                                 "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CEPP, DESCR, VALUTA) "
                                 "VALUES (?, NULLIF(?, ''), NULLIF(?, ''), ?, ?, 'EUR')",
                                 {c[0], c[1], c[2], c[3], c[4]});
  // Depreciation of an asset in category 1201-0001 takes its cost and fund accounts from this row;
  // a category without them makes the run refuse.
  contabilita::EseguiContabile(dm.Conn(),
                               "UPDATE PDC SET CONTO_AMMORTAMENTO = '6001-0001', "
                               "CONTO_FONDO_AMMORTAMENTO = '2201-0001' WHERE CSP = '1201-0001'");
  // Each code must exist in the chart above: the year-end procedures refuse to write when a
  // special account they need is not there.
  for (const auto& [chiave, csp] : {std::pair{"Stato_Patrimoniale_Finale", "9001-0001"},
                                    std::pair{"Stato_Patrimoniale_Iniziale", "9001-0002"},
                                    std::pair{"Utile", "9001-0003"}, std::pair{"Perdita", "9001-0004"},
                                    std::pair{"Profitti_Perdite", "9101-0001"},
                                    std::pair{"Risconti_Attivi", "1301-0001"},
                                    std::pair{"Risconti_Passivi", "1301-0002"}})
    dm.WriteStringIniFile("Conti", chiave, csp);
  dm.WriteStringIniFile("Cespiti", "Materiali", "1201");
  dm.SaveIniFile();
}

// One journal row, as an entry would store it.
inline void Riga(contabilita::TDM& dm, qint64 nreg, int nriga, const QDate& data, const QString& csp, double dare,
                 double avere, const QString& valuta = QStringLiteral("EUR"), const QDate& inizio = {},
                 const QDate& fine = {}) {
  // The reason code is fixed at 10, so counts on the year-end codes 95 to 99 never include these
  // rows. The unused side is stored as 0, not NULL, and a missing date is bound as a NULL of date
  // type.
  contabilita::EseguiContabile(dm.Conn(),
                               "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, "
                               "VALUTA, DARE, AVERE, DATAINIZIO, DATAFINE) VALUES (?, ?, ?, ?, 'Prova', 10, ?, ?, ?, ?, ?)",
                               {nreg, nriga, data, csp, valuta, dare, avere,
                                inizio.isValid() ? QVariant(inizio) : QVariant(QMetaType::fromType<QDate>()),
                                fine.isValid() ? QVariant(fine) : QVariant(QMetaType::fromType<QDate>())});
}

}  // namespace orv::test
