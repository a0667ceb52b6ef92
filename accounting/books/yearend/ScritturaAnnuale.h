#pragma once
// What the year-end procedures and the depreciation run share: the registrations they write, as
// written, and the one row writer, which leaves out a row whose amounts are both nil at the cent.
#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QHash>
#include <QVariantMap>
#include <memory>

class QSqlQuery;

namespace orv::contabilita {

class TDM;

struct RigaScritta {
  int nriga = 0;
  QString conto;  // CONTOSOTTOCONTO
  QString descrizione;
  double dare = 0;
  double avere = 0;
};

struct RegistrazioneScritta {
  qint64 nreg = 0;
  QDate data;
  int causale = 0;
  QList<RigaScritta> righe;
};

// [{"nreg","data","causale","righe":[{"nriga","conto","descrizione","dare","avere"}]}], an
// amount that was not written is null.
QJsonArray RegistrazioniJson(const QList<RegistrazioneScritta>& registrazioni);

// An account of a journal row: its full code and its parts (empty when not in the chart).
struct ContoRiga {
  QString csp, conto, sottoconto, partitario;
};
// The parts of a full code as the chart holds them.
ContoRiga ContoDelPiano(const QSqlDatabase& db, const QString& csp);

// The rows of one registration, numbered from 1 over the rows actually written, on the
// connection's open transaction. `comuni`: further columns of every row.
class ScriviRigaChiusura {
 public:
  ScriviRigaChiusura(const QSqlDatabase& db, RegistrazioneScritta& registrazione, QString valuta,
                     QVariantMap comuni = {});
  // False (nothing written, the counter unchanged) when both amounts round to 0.00; throws
  // ErroreDatabase. `extra`: further columns of this row.
  bool operator()(const ContoRiga& conto, const QString& descrizione, double dare, double avere,
                  const QVariantMap& extra = {});
  int righe() const { return static_cast<int>(reg_.righe.size()); }

 private:
  QSqlDatabase db_;
  RegistrazioneScritta& reg_;
  QString valuta_;
  QVariantMap comuni_;
  QHash<QString, std::shared_ptr<QSqlQuery>> preparate_;
};

// An amount as the year-end and asset prints show it: rounded at its decimals, never "-0,00".
QString FormatoImporto(double valore, int decimali);

// An amount at the cent, halves away from zero (the digits below the millionth are the binary
// product's noise).
double Centesimi(double valore);

}  // namespace orv::contabilita
