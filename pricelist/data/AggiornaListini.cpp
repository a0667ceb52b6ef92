/*
 * Helpers shared by the list updates, with no state kept between calls. On the writing side they
 * build the statement for an article row and write the catalogue row of a loaded list. The
 * statement takes its column order from listino::Colonne(), so the values a caller binds must
 * follow that same order. On the reading side they turn cells and file sizes into plain values,
 * and give an empty optional, zero or empty text when nothing usable is there.
 */
#include "pricelist/data/AggiornaListini.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "pricelist/data/StrutturaListino.h"

namespace orv {

EsitoListino ListinoFallito(EsitoListino e, const QString& motivo) {
  e.ok = false;
  e.motivo = motivo;
  return e;
}

// The table name goes straight into the SQL text, since a placeholder cannot stand for an
// identifier; pass a name already checked, as CaricaFile does through GetNomeTabella.
QString IstruzioneArticoli(const QString& tabella, bool aggiornaOInserisci) {
  QStringList colonne, segni;
  for (const listino::Colonna& c : listino::Colonne()) {
    colonne << QString::fromLatin1(c.nome);
    segni << QStringLiteral("?");
  }
  return QStringLiteral("%1 into %2 (%3) values (%4)%5")
      .arg(aggiornaOInserisci ? QStringLiteral("update or insert") : QStringLiteral("insert"), tabella,
           colonne.join(QStringLiteral(", ")), segni.join(QStringLiteral(", ")),
           aggiornaOInserisci ? QStringLiteral(" matching (SIGLACODICE)") : QString());
}

int ColonnaListino(const char* nome) {
  for (size_t i = 0; i < listino::Colonne().size(); ++i)
    if (qstrcmp(listino::Colonne()[i].nome, nome) == 0) return int(i);
  return -1;
}

QString InizialeListino(const QString& nome) {
  const QString n = nome.trimmed().toUpper();
  if (n.isEmpty()) return QStringLiteral("....");
  const QChar c = n.at(0);
  if (c >= '0' && c <= '9') return QStringLiteral("0..9");
  static const char* const gruppi[] = {"A..C", "D..F", "G..I", "J..L", "M..O", "P..R", "S..U", "V..Z"};
  // Characters 0 and 3 of a label are the ends of its range, so "D..F" takes D, E and F. An
  // accented capital such as É falls outside them all and ends in "....".
  for (const char* g : gruppi)
    if (c >= QLatin1Char(g[0]) && c <= QLatin1Char(g[3])) return QString::fromLatin1(g);
  return QStringLiteral("....");
}

// CONFIGURAZIONE is written as null, so rewriting an existing row clears it. The name is cut to 50
// characters.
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
  // A file of 1,000,000 bytes whose sampled line takes 697 gives 1434.
  return std::max<qint64>(1, f.size() / lunghezza);
}

QString TestoCella(const QVariant& v) {
  if (!v.isValid()) return {};
  if (v.metaType().id() == QMetaType::Double) {
    const double d = v.toDouble();
    // A cell holding 12.0 becomes "12", while 12.5 keeps its decimals.
    if (d == qint64(d)) return QString::number(qint64(d));
  }
  return v.toString().trimmed();
}

std::optional<QDate> DataCella(const QVariant& v) {
  if (!v.isValid()) return std::nullopt;
  if (v.metaType().id() == QMetaType::QDate) return v.toDate();
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
  const QString t = v.toString().trimmed();
  if (t.isEmpty()) return std::nullopt;
  return leggiData(t);
}

// A number cell is truncated, 3.9 giving 3, but a text that is not a whole number, such as "3,9",
// gives 0.
int InteroCella(const QVariant& v) {
  if (!v.isValid()) return 0;
  if (v.metaType().id() == QMetaType::Double) return int(v.toDouble());
  return v.toString().trimmed().toInt();
}

std::optional<double> NumeroCella(const QVariant& v) {
  // A typed null would convert to 0 and pass for a real number, hence the second test.
  if (!v.isValid() || v.isNull()) return std::nullopt;
  const int t = v.metaType().id();
  if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong) return v.toDouble();
  if (t == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return std::nullopt;
  return leggiNumero(s);
}

bool SiglaSicura(const QString& sigla) {
  static const QRegularExpression ammessa(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return ammessa.match(sigla).hasMatch();
}

}  // namespace orv
