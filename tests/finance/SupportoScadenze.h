/*
 * Writes accounts, subjects, deadlines and batches straight into the main database with SQL, so a
 * test decides the stored state without going through the program's own saving code. DatiScadenza
 * describes a plausible deadline, of which a test changes just the members it cares about, and
 * BaseScadenze turns it into a row. The helpers do not depend on one another: a deadline carries
 * its own subject number, name, tax codes and account, and none of those rows is created for it.
 */
#pragma once
// A program folder with a main database for the deadlines tests: own accounts, customers'
// banks, subjects, deadlines and batches written as the program stores them.
#include <QDate>
#include <QString>
#include <QStringList>
#include <ostream>

#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/support/jobs/ProgrammaDM.h"

// Readable failures: texts and lists of texts printed as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Googletest finds PrintTo through the namespace of the argument's type, which is why these
// overloads sit between the Qt namespace macros and not in orv::test. A list of A and B prints as
// {"A" "B" }, an empty one as {}.
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
  *os << '}';
}
QT_END_NAMESPACE

namespace orv::test {

struct DatiScadenza {
  // Zero or less asks scadenza() for the next free number.
  qint64 id = 0;
  QString tipo = "A";
  double importo = 100;
  QDate data = QDate(2024, 3, 15);
  qint64 soggetto = 9;
  QString ragsoc = "ROSSI SRL";
  QString pagconriba = "R";
  double pagato = 0;
  QString stato = "N";
  QString banca_cli = "";
  QString banca_interna = "CASSA";
  QString desc1 = "Rata 1";
  QString numdoc = "FAT 1";
  QString modopag = "cassa";
  QString piva = "01234567890";
  QString cfisc = "";
};

class BaseScadenze {
 public:
  BaseScadenze() { RegistraServiziAnagrafiche(p.dm()); }

  void conto(const QString& codice, const QString& abi, const QString& cab, const QString& iban,
             bool interno = true, const QString& banca = "BANCA DI PROVA", const QString& predefinito = "") {
    p.sql("insert into BAPP (CODICE, ABI, CAB, IBAN, BANCA, AGENZIA, CITTA, CAP, PROV, INTERNO, "
          "CASSA, PREDEFINITO, CANCELLATO) values (?, ?, ?, ?, ?, 'AG. 1', 'MILANO', '20100', 'MI', ?, 'N', ?, 'N')",
          {codice, abi, cab, iban, banca, interno ? "S" : "N", predefinito});
  }
  void soggetto(qint64 id, const QString& ragsoc, const QString& piva = "01234567890",
                const QString& tipo = "C") {
    p.sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, PIVA, "
          "CFISC) values (?, ?, ?, 'VIA ROMA 1', '20100', 'MILANO', 'MI', ?, '')",
          {id, tipo, ragsoc, piva});
  }
  qint64 scadenza(const DatiScadenza& d) {
    // The counter follows the highest id used: the first automatic id is 1001; after an explicit
    // 2000 the next is 2001, while an explicit 5 leaves the counter where it was.
    const qint64 id = d.id > 0 ? d.id : ++ultima_;
    ultima_ = std::max(ultima_, id);
    // The one date of DatiScadenza fills both the creation and the due date, so a test that needs
    // them to differ must update the row afterwards.
    p.sql("insert into SCADENZE (PROGRESSIVO, DATACREAZIONE, TIPOSCAD, DATA, RIFSOGG, RAGSOC, "
          "INDIRIZZO, CAPCITTAPROV, PIVA, CFISC, NUMDOC, BANCA_INTERNA, BANCA_CLI, DESC1, DESC2, "
          "IMPORTO, RITENUTA, STATOPAG, MODOPAG, PAGCONRIBA, SOLLECITO, TOTPAGATO, FISSATA, ACCORPA) "
          "values (?, ?, ?, ?, ?, ?, 'VIA ROMA 1', '20100 MILANO (MI)', ?, ?, ?, ?, ?, ?, 'Seconda', "
          "?, 0, ?, ?, ?, 0, ?, 'N', 0)",
          {id, d.data, d.tipo, d.data, d.soggetto, d.ragsoc, d.piva, d.cfisc, d.numdoc,
           d.banca_interna, d.banca_cli, d.desc1, d.importo, d.stato, d.modopag, d.pagconriba,
           d.pagato});
    return id;
  }
  // The caller supplies the id, as no counter is kept for batches; `pres` is stored as both
  // creation and presentation date.
  void distinta(const QString& codice, const QString& conto, qint64 id,
                const QDate& pres = QDate(2024, 3, 1), const QString& incasso = "") {
    p.sql("insert into RIBAT (PROGRESSIVO, CODICEUNICO, DATACREAZ, DATAPRES, TIPORIBA, "
          "CCINTERESSATO, INSOLUTA, CCINCASSO) values (?, ?, ?, ?, 'SBF', ?, 'N', ?)",
          {id, codice, pres, pres, conto, incasso});
  }
  void azienda(const QString& codsia, const QString& ragsoc, const QString& piva = "09876543210") {
    // The fixed key '000' keeps a single company row: a second call overwrites the first.
    p.sql("update or insert into PARAMETRI (CODDITTA, CODSIA, RAGSOC, PIVA) values ('000', ?, ?, ?) "
          "matching (CODDITTA)",
          {codsia, ragsoc, piva});
  }

  ProgrammaDM p;

 private:
  qint64 ultima_ = 1000;
};

}  // namespace orv::test
