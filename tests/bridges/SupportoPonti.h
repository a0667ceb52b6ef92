#pragma once
// Fixtures of the binding tests: a program folder in a temporary directory holding the chosen
// stand-ins (links to the built ones), its CFGDB.txt, the call log the stand-ins write, a main
// data module on that folder with a recording interaction, and small real databases: a main
// database holding only the tables the bindings touch, the imported-documents database and
// the accounting database.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <tuple>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join(" | ").toStdString() << ']';
}

namespace orv::test {

// Folder of the built stand-ins of the price-list library ("" or a variant's folder name).
QString CartellaSostitutoTarvessa(const QString& variante = QString());
QString CartellaBin();

class CartellaProgramma {
 public:
  CartellaProgramma();
  ~CartellaProgramma();
  QString percorso() const { return dir_.path(); }
  QString file(const QString& nome) const;
  QString fileConfigurazione() const { return file("CFGDB.txt"); }
  // Links `nome` from `origine` into the folder.
  void collega(const QString& origine, const QString& nome);
  // A copy of the price-list library's stand-in ("" or a variant's folder name), loaded afresh.
  void collegaTarvessa(const QString& variante = QString());
  void collegaBridge(const char* nomeLibreria);
  // The accounting database LUDRAFIN.FDB, created and upgraded, named by CFGDB.txt.
  void creaContabilita();
  // Writes keys of the accounting settings (section, key, value).
  void impostaContabilita(const QList<std::tuple<QString, QString, QString>>& valori);
  // A connection on the accounting database.
  QSqlDatabase contabilita();
  // Lines of the call log so far (each "<base> <export> <json>").
  QStringList registro() const;
  QStringList registro(const QString& base) const;
  void svuotaRegistro() const;

 private:
  QTemporaryDir dir_;
  QString connessione_;
};

// A main data module on the folder, talking through `interazione`.
std::unique_ptr<TDM_RK> NuovoDM(const CartellaProgramma& c, Interazione& interazione);

// A new main database holding only the named tables of the current structure (with their keys,
// generators and domains), opened as `nomeConnessione`.
QSqlDatabase ArchivioConTabelle(const QString& percorso, const QStringList& tabelle,
                                const QString& nomeConnessione);
// The imported-documents database with its current tables.
QSqlDatabase ArchivioDocumentiImportati(const QString& percorso, const QString& nomeConnessione);
// Runs a statement with positional parameters; fails the test on error.
bool Esegui(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});
QVariant Valore(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});

}  // namespace orv::test
