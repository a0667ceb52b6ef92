// The readers by format code: one line per reader.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "importer/ImportaElettroVeneta.h"
#include "importer/LettoreListino.h"
#include "importer/UIdentificaListini.h"

namespace orv {
namespace {

using Fabbrica = std::unique_ptr<LettoreListino> (*)(const ContestoLettore&);

template <typename L>
std::unique_ptr<LettoreListino> crea(const ContestoLettore& contesto) {
  return std::make_unique<L>(contesto);
}

struct VoceLettore {
  int codice;
  Fabbrica fabbrica;
};

constexpr VoceLettore kLettori[] = {
    {formato::ElettroVeneta, &crea<ImportaElettroVeneta>},
};

}  // namespace

std::unique_ptr<LettoreListino> CreaLettore(int codice, const ContestoLettore& contesto) {
  for (const VoceLettore& v : kLettori)
    if (v.codice == codice) return v.fabbrica(contesto);
  return nullptr;
}

bool HaLettore(int codice) {
  for (const VoceLettore& v : kLettori)
    if (v.codice == codice) return true;
  return false;
}

LettoreListino::Esito LettoreListino::ErroreRiga(int riga, const QString& file,
                                                 const QString& motivo) {
  errore_ = QStringLiteral("Riga %1 del file %2: %3").arg(riga).arg(file, motivo);
  return Esito::Errore;
}

int GetNRighe(const QString& nf) {
  QFile f(nf);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return 0;
  // Every CR ends a line, and every LF that does not follow a CR.
  qint64 righe = 0;
  char ultimo = 0;
  QByteArray blocco(1 << 16, Qt::Uninitialized);
  for (qint64 n; (n = f.read(blocco.data(), blocco.size())) > 0;) {
    const char* b = blocco.constData();
    righe += std::count(b, b + n, '\r');
    for (const char* lf = b; (lf = static_cast<const char*>(std::memchr(lf, '\n', size_t(b + n - lf))));
         ++lf) {
      const char prima = lf > b ? lf[-1] : ultimo;
      if (prima != '\r') ++righe;
    }
    ultimo = b[n - 1];
  }
  if (f.size() > 0 && ultimo != '\r' && ultimo != '\n') ++righe;
  return int(righe);
}

}  // namespace orv
