#pragma once
// A program folder for the postings: the main database, a real accounting database LUDRAFIN.FDB
// with a small chart and its account roles, and the real accounting bridge beside them, so a
// posting goes through the bridge into the accounting journal. Documents, payments and RiBa
// batches are written as the program stores them; the chart picker answers from a script.
#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "finance/contabilita/RegistrazioniKQ.h"
#include "tests/finance/SupportoScadenze.h"

namespace orv::test {

// One account line of a stored registration.
struct RigaContabile {
  QString conto;
  double dare = 0, avere = 0;
  QString descrizione;
};

class BaseContabilizza {
 public:
  BaseContabilizza();
  ~BaseContabilizza();

  TDM_RK& dm() { return p->dm(); }
  InterazioneRegistrata& io() { return p->interazione; }
  RegistrazioniKQ& kq() { return *kq_; }

  // A statement on the accounting database.
  void contabile(const QString& sql, const QVariantList& valori = {});
  QVariant valoreContabile(const QString& sql, const QVariantList& valori = {});
  // The stored lines of registration nreg (of any date), by line number.
  QList<RigaContabile> righe(qint64 nreg);
  int registrazioni();  // distinct registrations stored
  // Writes a role of the accounting configuration (empty: the role left blank).
  void ruolo(const QString& nome, const QString& conto);

  // Main database: a subject with its ledger account, an own account (bank or cash) with its
  // ledger account, a document head with its rows (row: ledger account, VAT code, amount).
  void soggetto(qint64 id, const QString& ragsoc, const QString& partitario, const QString& tipo = "C");
  void banca(const QString& codice, const QString& contabilita, bool cassa = false);
  struct Riga {
    QString conto, codiva;
    double importo;
  };
  struct Documento {
    qint64 id = 500;
    QString tipo = "FAT";
    qint64 soggetto = 9;
    QString numero = "1";
    QDate data = QDate(2024, 3, 10);
    QStringList codiva;            // the four slots
    QList<double> imponibile, iva;
    double ritacc = 0, trasporto = 0, ivatrasp = 0;
    QString codivatrasp;
    QList<Riga> righe;
  };
  void documento(const Documento& d);
  // A first-note row as the program stores it; its id.
  qint64 primaNota(const QString& tipodoc, qint64 rifdoc, const QDate& data = QDate(2024, 3, 15),
                   const QVariantMap& altri = {});
  // The first-note row as a one-row memory table (what the transfer hands a posting routine).
  std::unique_ptr<DataSet> riga(qint64 id);

  // The chart picker's answers, in turn (none left: nothing chosen).
  QStringList conti;
  QStringList chiesti;  // the labels the picker was called with

  QTemporaryDir cartella;
  std::unique_ptr<ProgrammaDM> p;

 private:
  std::unique_ptr<RegistrazioniKQ> kq_;
  QString connessione_;
  QSqlDatabase originale_;  // the module's own, put back before it goes
};

}  // namespace orv::test
