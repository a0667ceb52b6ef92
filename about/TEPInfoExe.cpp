/*
 * Searches the raw bytes of the file at ExeName for an embedded text block and copies its
 * key=value lines into the public string fields. ExeName and LangId must be set before Execute,
 * which may be called again with another LangId.
 */
#include "about/TEPInfoExe.h"

#include <QFile>
#include <QHash>

#include "platform/BloccoVersione.h"

namespace orv {

TEPInfoExe::TEPInfoExe(QObject* owner) : QObject(owner) {}

void TEPInfoExe::Execute() {
  QFile f(ExeName);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray dati = f.readAll();
  const QByteArray marcatore(ORV_BLOCCO_VERSIONE_MARCATORE);
  const qsizetype inizio = dati.indexOf(marcatore);
  if (inizio < 0) return;
  const qsizetype fine = dati.indexOf('\0', inizio);
  // A length of -1 makes mid() take everything to the end, so a block with no closing NUL is still
  // read.
  const QByteArray blocco =
      dati.mid(inizio + marcatore.size(), fine < 0 ? -1 : fine - inizio - marcatore.size());
  QHash<QString, QString> valori;
  for (const QByteArray& riga : blocco.split('\n')) {
    const qsizetype uguale = riga.indexOf('=');
    if (uguale > 0) valori.insert(QString::fromUtf8(riga.left(uguale)),
                                  QString::fromUtf8(riga.mid(uguale + 1)));
  }
  const QString radice = QStringLiteral("StringFileInfo\\") + LangId + QStringLiteral("04E4\\");
  const std::pair<const char*, QString*> campi[] = {
      {"CompanyName", &CompanyName},       {"FileDescription", &FileDescription},
      {"FileVersion", &FileVersion},       {"InternalName", &InternalName},
      {"LegalCopyright", &LegalCopyright}, {"LegalTradeMarks", &LegalTradeMarks},
      {"OriginalFilename", &OriginalFilename}, {"ProductName", &ProductName},
      {"ProductVersion", &ProductVersion}, {"Comments", &Comments}};
  // Keys missing for this language give empty strings, overwriting values from an earlier run.
  for (const auto& [nome, campo] : campi) *campo = valori.value(radice + QLatin1String(nome));
}

}  // namespace orv
