// The readers by format code: one line per reader.
#include <QFile>
#include <QFileInfo>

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
  int righe = 0;
  char ultimo = 0;
  bool cr = false;
  QByteArray blocco(1 << 16, Qt::Uninitialized);
  for (qint64 n; (n = f.read(blocco.data(), blocco.size())) > 0;) {
    for (qint64 i = 0; i < n; ++i) {
      const char c = blocco[i];
      // CR LF is one end of line; a lone CR or a lone LF is one too.
      if (c == '\r') ++righe;
      else if (c == '\n' && !cr) ++righe;
      cr = c == '\r';
      ultimo = c;
    }
  }
  if (f.size() > 0 && ultimo != '\r' && ultimo != '\n') ++righe;
  return righe;
}

}  // namespace orv
