/*
 * Turns a price-list XML file into a JSON object with two tables, each an array of rows and each
 * row an array of values in the order ListiniToVariant gives them; a failure returns 1 with the
 * reason in `motivo` and leaves `uscita` as it was.
 */
#include "apps/tools/documento/ArticoliListino.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "apps/tools/strumento/Json.h"
#include "documents/services/ArticoliListino.h"
#include "platform/Codifica.h"

namespace orv::documento {

using strumento::InJson;

namespace {

QJsonArray Righe(const QVariant& v) {
  QJsonArray righe;
  for (const QVariant& r : v.toList()) {
    QJsonArray valori;
    for (const QVariant& x : r.toList()) valori << InJson(x);
    righe << valori;
  }
  return righe;
}

}  // namespace

int ArticoliListino(const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  const QString nome = arg.value(0);
  QFile f(nome);
  if (!QFileInfo(nome).isFile() || !f.open(QIODevice::ReadOnly)) {
    motivo = QStringLiteral("Impossibile leggere il file \"") + nome + QStringLiteral("\".");
    return 1;
  }
  const QByteArray byte = f.readAll();
  // readAll returns what it got before an error, so a partly read file shows up only here.
  if (f.error() != QFileDevice::NoError) {
    motivo = QStringLiteral("Impossibile leggere il file \"") + nome + "\": " + f.errorString();
    return 1;
  }
  QVariant righe, articoli;
  // The second argument is optional: value(1) gives an empty string when it is missing.
  if (!ListiniToVariant(decodificaTesto(byte), righe, articoli, arg.value(1))) {
    motivo = QStringLiteral("Il file \"") + nome +
             QStringLiteral("\" non contiene articoli di listino (radice ARTICOLI, righe RIGHE).");
    return 1;
  }
  uscita = QJsonDocument(
      QJsonObject{{QStringLiteral("righe"), Righe(righe)}, {QStringLiteral("articoli"), Righe(articoli)}});
  return 0;
}

}  // namespace orv::documento
