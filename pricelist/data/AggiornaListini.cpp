#include "pricelist/data/AggiornaListini.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/IstruzioniFb.h"

namespace orv {

QString InizialeListino(const QString& nome) {
  const QString n = nome.trimmed().toUpper();
  if (n.isEmpty()) return QStringLiteral("....");
  const QChar c = n.at(0);
  if (c >= '0' && c <= '9') return QStringLiteral("0..9");
  static const char* const gruppi[] = {"A..C", "D..F", "G..I", "J..L", "M..O", "P..R", "S..U", "V..Z"};
  for (const char* g : gruppi)
    if (c >= QLatin1Char(g[0]) && c <= QLatin1Char(g[3])) return QString::fromLatin1(g);
  return QStringLiteral("....");
}

bool ScriviElencoListini(const QSqlDatabase& db, const RigaElencoListini& r, QString* errore) {
  return EseguiControllato(
      db,
      QStringLiteral("update or insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, TIPO, "
                     "ULTIMOAGGIORNAMENTO, ZIPPATO, ESTENSIONEFILE, CONFIGURAZIONE, FILETIPO, ICO) "
                     "values (?, ?, ?, ?, ?, ?, ?, null, ?, ?) matching (GRUPPO, SIGLA)"),
      {r.gruppo, r.sigla, r.denominazione.left(50), r.tipo, r.ultimoAggiornamento, r.zippato,
       r.estensioneFile, r.fileTipo, r.ico.isValid() ? r.ico : QVariant(QMetaType(QMetaType::QByteArray))},
      errore);
}

std::optional<qint64> StimaRighe(const QString& file, int riga) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray linea;
  for (int i = 0; i < riga; ++i) {
    if (f.atEnd()) return std::nullopt;
    linea = f.readLine();
  }
  const qint64 lunghezza = linea.size();
  // A line holding only its end counts as empty.
  if (linea.trimmed().isEmpty() || lunghezza <= 0) return std::nullopt;
  return std::max<qint64>(1, f.size() / lunghezza);
}

bool SiglaSicura(const QString& sigla) {
  static const QRegularExpression ammessa(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return ammessa.match(sigla).hasMatch();
}

}  // namespace orv
