/*
 * Appends lines to the log file named by the environment. RegistraChiamata builds its line with Qt
 * and RegistraEvento in a stack buffer; both pass it to scriviRiga, which opens and closes the
 * file for each line, so no handle stays open between calls.
 */
#include "bridges/RegistroSostituti/RegistroSostituti.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <cstdlib>

namespace orv::sostituti {
namespace {

void scriviRiga(const char* riga, size_t lunghezza) {
  const char* file = std::getenv("ORV_REGISTRO_SOSTITUTI");
  if (!file || !*file) return;
  if (FILE* f = std::fopen(file, "a")) {
    std::fwrite(riga, 1, lunghezza, f);
    std::fclose(f);
  }
}

}  // namespace

QJsonValue JsonDa(const QVariant& valore) {
  // Invalid and null variants both become JSON null, also inside a list.
  if (!valore.isValid() || valore.isNull()) return QJsonValue::Null;
  if (valore.typeId() == QMetaType::QVariantList || valore.typeId() == QMetaType::QStringList) {
    QJsonArray a;
    for (const QVariant& v : valore.toList()) a.append(JsonDa(v));
    return a;
  }
  return QJsonValue::fromVariant(valore);
}

void RegistraChiamata(const char* base, const char* esportazione, const QJsonValue& parametro) {
  // A scalar is written inside an array and taken out of it again.
  QByteArray json = QJsonDocument(QJsonArray{parametro}).toJson(QJsonDocument::Compact);
  json = json.mid(1, json.size() - 2);
  const QByteArray riga = QByteArray(base) + ' ' + esportazione + ' ' + json + '\n';
  scriviRiga(riga.constData(), static_cast<size_t>(riga.size()));
}

void RegistraEvento(const char* base, const char* evento) {
  char riga[256];
  // snprintf returns the length it wanted, not the one written: for 300 characters only the 255 in
  // the buffer are passed on.
  const int n = std::snprintf(riga, sizeof riga, "%s %s null\n", base, evento);
  if (n > 0)
    scriviRiga(riga,
               static_cast<size_t>(n) < sizeof riga ? static_cast<size_t>(n) : sizeof riga - 1);
}

}  // namespace orv::sostituti
