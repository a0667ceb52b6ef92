#pragma once
// A price-list database made once per run by a real start-up (see tests/support/Modelli.h),
// copied for each test into its own program folder with a CFGDB.txt that names the copy.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QHash>
#include <utility>
#include <memory>

#include "platform/Interazione.h"
#include "platform/RecordFissi.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv::test {

class CartellaListini {
 public:
  // A program folder holding a copy of the started database; `progetto` is the edition.
  // `immagini`: a copy of the images database too, which AfterCreate then opens instead of
  // making it.
  explicit CartellaListini(const QString& progetto = QString(), bool immagini = false);
  QString cartella() const { return dir_.path(); }
  QString database() const;
  // A started module on the copy (its messages collected instead of shown).
  std::unique_ptr<TDMPexoral> avvia(bool* ok = nullptr);
  QStringList avvisi;

 private:
  InterazioneRegistrata interazione_;
  QTemporaryDir dir_;
  QString progetto_;
};

// One row of a partition table, the columns given by name.
struct Articolo {
  QString sigla, codice, descrizione, ean, eanConf, codice2;
  double prezzo = 0;
};
void InserisciArticoli(QSqlDatabase& db, const QString& prefisso, const QList<Articolo>& articoli);

// A line of a fixed-width layout, fields by name, the rest blank, ended by CR LF.
QByteArray RigaFissa(const TracciatoFisso& t, const QHash<QString, QString>& campi);
// The bytes of a zip archive of these files (name, bytes), made in a subfolder of `cartella`.
QByteArray ZipDi(const QString& cartella, const QList<std::pair<QString, QByteArray>>& file);

// Runs a statement and returns the first value, failing the test when it fails.
QVariant ValoreSql(QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});
void EseguiSql(QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});

// What the structure of a database looks like: columns, indexes, constraints, triggers,
// formats and the fixed rows, as one comparable text.
QString FotografiaStruttura(QSqlDatabase& db);

}  // namespace orv::test
