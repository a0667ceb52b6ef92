#pragma once
// The headless tools run by the tests as a reviewer runs them, and the statements a test puts to
// their databases between two runs.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace orv::test {

// How a tool ended: its exit code (-1 when it crashed or did not end in time, then killed), what
// it printed, as it is and as JSON (`json` the object, empty when it printed none), and its error
// stream.
struct EsitoStrumento {
  int codice = -1;
  QByteArray uscita;
  QJsonDocument documento;
  QJsonObject json;
  QString errori;
};

struct AvvioStrumento {
  QString utente{};       // the user's data folder (XDG_DATA_HOME)
  QByteArray ingresso{};  // the standard input, closed after it
  QStringList senza{};    // variables of the test's environment the tool does not get
  QList<std::pair<QString, QString>> con{};  // variables set for the tool only
  int attesa = 180000;    // ms; a tool still running then fails the test
};

// `programma` with `argomenti` on the run's embedded engine (FIREBIRD).
EsitoStrumento eseguiStrumento(const QString& programma, const QStringList& argomenti,
                               const AvvioStrumento& avvio);

// A statement with `valori` on a database file no tool has open: a select's first value, else
// null; a refused statement fails the test.
QVariant sqlSuFile(const QString& percorso, const QString& testo, const QVariantList& valori = {});

}  // namespace orv::test
