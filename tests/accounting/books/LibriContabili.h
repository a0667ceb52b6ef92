/*
 * Fills a test database with the accounts, VAT codes and settings the book tests need, then adds
 * journal registrations to it by direct SQL. PreparaLibri comes first, because the other two
 * functions post to account codes that it inserts in PDC. Fattura writes three balanced rows to
 * REGISTRAZIONI and one row to FATT for each VAT line, both under the same NREG. Giroconto writes
 * two rows and no VAT detail. The entry rules are not involved, so registration numbers, amounts
 * and even unknown accounts are stored just as the caller gives them.
 */
#pragma once
// A small journal for the books' tests: a chart, VAT codes, the special accounts, and invoice
// registrations written as the entry stores them (a head row with FATTURA 'S' and TFATT, the
// other rows, the VAT lines in FATT).
#include <QDate>
#include <QList>
#include <QString>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::test {

// One VAT line, stored as one FATT row. The tax is not worked out from the rate: the caller gives
// both and keeps them consistent, as in 22, 100, 22. The nonded percentage is only stored and does
// not alter the amounts posted in the journal rows.
struct LineaIva {
  QString codice;
  double aliquota;
  double imponibile;
  double iva;
  double nonded = 0;
  QString valuta = QStringLiteral("EUR");
};

inline void PreparaLibri(contabilita::TDM& dm) {
  using contabilita::EseguiContabile;
  // Account, sub-account, sub-ledger, CEPP and description. Empty codes are turned into NULL by
  // the insert, so the first entry is account 1001 itself, without lower levels.
  const QList<QStringList> conti{
      {"1001", "", "", "P", "Clienti"},
      {"1001", "0001", "", "P", "Cliente uno"},
      {"1001", "0002", "", "P", "Clienti diversi"},
      {"1001", "0002", "C1", "P", "Cliente C1"},
      {"1001", "0002", "C2", "P", "Cliente C2"},
      {"1001", "0002", "C3", "P", "Cliente C3"},
      {"1101", "0001", "", "P", "Banca"},
      {"2001", "0001", "", "P", "IVA vendite"},
      {"2001", "0002", "", "P", "IVA acquisti"},
      {"2001", "0003", "", "P", "IVA differita"},
      {"2001", "0004", "", "P", "Erario c/IVA"},
      {"3001", "0001", "", "P", "Fornitore uno"},
      {"4001", "0001", "", "E", "Ricavi"},
      {"5001", "0001", "", "E", "Costi"},
  };
  for (const QStringList& c : conti)
    EseguiContabile(dm.Conn(),
                    "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CEPP, DESCR) "
                    "VALUES (?, NULLIF(?, ''), NULLIF(?, ''), ?, ?)",
                    {c[0], c[1], c[2], c[3], c[4]});
  EseguiContabile(dm.Conn(),
                  "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA, ACCORPA) VALUES "
                  "('22', 'Iva 22%', 22, 'N')");
  EseguiContabile(dm.Conn(),
                  "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA, ACCORPA) VALUES "
                  "('10', 'Iva 10%', 10, 'N')");
  EseguiContabile(dm.Conn(),
                  "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA, ACCORPA) VALUES "
                  "('N1', 'Esente art.10', 0, 'S')");
  EseguiContabile(dm.Conn(),
                  "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA, ACCORPA) VALUES "
                  "('N2', 'Non imponibile art.8', 0, 'S')");
  // The one code here with ESIG set; the other inserts do not name that column.
  EseguiContabile(dm.Conn(),
                  "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA, ACCORPA, ESIG) VALUES "
                  "('22S', 'Iva 22% split', 22, 'N', 'S')");
  // These settings name accounts inserted above. Fattura has 2001-0001 and 2001-0002 written in
  // its own code, so a change here must be made there as well.
  dm.WriteStringIniFile("Conti", "Iva_Vendite", "2001-0001");
  dm.WriteStringIniFile("Conti", "Iva_Acquisti", "2001-0002");
  dm.WriteStringIniFile("Conti", "IVA_Differita", "2001-0003");
  dm.WriteStringIniFile("Conti", "Erario_IVA", "2001-0004");
  dm.SaveIniFile();
}

// An invoice registration of the causal's book. The head row carries the total; a VAT row and a
// revenue (or cost) row complete it.
inline void Fattura(contabilita::TDM& dm, qint64 nreg, const QDate& data, int causale,
                    const QString& nfatt, const QList<LineaIva>& linee,
                    const QString& ragsoc = QStringLiteral("Cliente uno"),
                    const QString& valuta = QStringLiteral("EUR"), const QVariant& ivareg = {}) {
  using contabilita::EseguiContabile;
  // The book and its type are looked up from the causal, so the causal must already exist in the
  // database.
  const int libro = dm.GetLibroIva(causale);
  double imponibile = 0, iva = 0;
  for (const LineaIva& l : linee) {
    imponibile += l.imponibile;
    iva += l.iva;
  }
  // Only the book type decides the accounts and the sides. A causal of any book other than type A
  // is written as a sale, with the customer in debit.
  const bool acquisto = dm.GetTipoLibro(causale) == QLatin1String("A");
  const QString controparte = acquisto ? "3001-0001" : "1001-0001";
  const QString contoIva = acquisto ? "2001-0002" : "2001-0001";
  const QString contropartita = acquisto ? "5001-0001" : "4001-0001";
  const QString descr = dm.GetDescrCausale(causale);
  // Writes one journal row. The document date is set two days before the registration, so an
  // invoice registered on 10 March is dated 8 March. TFATT holds the total on the head row and 0
  // elsewhere, and a missing ivareg is bound as a NULL of integer type.
  auto riga = [&](int n, const QString& csp, double dare, double avere, bool testa) {
    EseguiContabile(
        dm.Conn(),
        "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, "
        "LIBROIVA, FATTURA, RAGSOC, DFATT, NFATT, VALUTA, TFATT, DARE, AVERE, IVAREG) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {nreg, n, data, csp, descr, causale, libro, testa ? "S" : "N", ragsoc, data.addDays(-2), nfatt,
         valuta, testa ? QVariant(imponibile + iva) : QVariant(0), dare, avere,
         ivareg.isValid() ? ivareg : QVariant(QMetaType::fromType<int>())});
  };
  const double totale = imponibile + iva;
  // For a sale of 100 plus 22 the customer gets 122 in debit, VAT 22 in credit and revenue 100 in
  // credit. A purchase swaps the sides, so debits equal credits in both cases.
  riga(1, controparte, acquisto ? 0 : totale, acquisto ? totale : 0, true);
  riga(2, contoIva, acquisto ? iva : 0, acquisto ? 0 : iva, false);
  riga(3, contropartita, acquisto ? imponibile : 0, acquisto ? 0 : imponibile, false);
  // Several VAT lines still share a single VAT row in the journal; the split by code exists only
  // here. ANNOREG is the year of the registration date, stored as text.
  for (const LineaIva& l : linee)
    EseguiContabile(dm.Conn(),
                    "INSERT INTO FATT (NREG, ANNOREG, CODIVA, IVA_PERC, VALUTA, IMPONIBILE, IVA, "
                    "NONDED_PERC) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {nreg, QString::number(data.year()), l.codice, l.aliquota, l.valuta, l.imponibile,
                     l.iva, l.nonded});
}

// A plain two-row registration (debit account, credit account).
inline void Giroconto(contabilita::TDM& dm, qint64 nreg, const QDate& data, int causale,
                      const QString& dare, const QString& avere, double importo,
                      const QString& descr = QStringLiteral("Giroconto"),
                      const QString& valuta = QStringLiteral("EUR")) {
  using contabilita::EseguiContabile;
  // Row 1 carries the debit account and row 2 the credit account, with the same amount. The
  // accounts are not looked up, which lets a test store one that the chart does not have.
  for (int n = 1; n <= 2; ++n)
    EseguiContabile(dm.Conn(),
                    "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, "
                    "CAUSALE, LIBROIVA, FATTURA, VALUTA, DARE, AVERE) "
                    "VALUES (?, ?, ?, ?, ?, ?, 0, 'N', ?, ?, ?)",
                    {nreg, n, data, n == 1 ? dare : avere, descr, causale, valuta,
                     n == 1 ? importo : 0.0, n == 1 ? 0.0 : importo});
}

}  // namespace orv::test
