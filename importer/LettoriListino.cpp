// The readers by format code: one line per reader.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "importer/ImportaAngaisa.h"
#include "importer/ImportaCambielli.h"
#include "importer/ImportaCambielli2.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/ImportaGrossistiTesto.h"
#include "importer/ImportaMarchiol.h"
#include "importer/ImportaMariniPandolfi.h"
#include "importer/ImportaPrezziarioXLS.h"
#include "importer/ImportaTXT.h"
#include "importer/ImportaXLS.h"
#include "importer/LettoreListino.h"
#include "importer/UIdentificaListini.h"

namespace orv {
namespace {

using Fabbrica = std::unique_ptr<LettoreListino> (*)(const ContestoLettore&);

// Gives every reader class a creator with one and the same signature, so that kLettori can hold
// plain function pointers. L must derive from LettoreListino and be constructible from the context
// alone.
template <typename L>
std::unique_ptr<LettoreListino> crea(const ContestoLettore& contesto) {
  return std::make_unique<L>(contesto);
}

struct VoceLettore {
  int codice;
  Fabbrica fabbrica;
};

// Formats 10 and 12 share one layout; 12 is the loose P_ARTI.TXT.
template <bool Parti>
std::unique_ptr<LettoreListino> creaMP2(const ContestoLettore& contesto) {
  // The flag is a template argument because a plain function pointer cannot carry a value:
  // creaMP2<false> and creaMP2<true> are two functions for the one class.
  return std::make_unique<ImportaListinoMP2>(contesto, Parti);
}

// Searched from the top by CreaLettore and HaLettore, the first match winning, so a code entered
// twice would hide its second reader.
constexpr VoceLettore kLettori[] = {
    {formato::CometMP, &crea<ImportaListinoMP>},
    {formato::CometTxtSch, &creaMP2<false>},
    {formato::CometParti, &creaMP2<true>},
    {formato::Comet, &crea<ImportaListinoMP4>},
    {formato::Cambielli2, &crea<ImportaCambielli2>},
    {formato::Prezziario, &crea<ImportaPrezziarioXLS>},
    {formato::ExcelGenerico, &crea<ImportaXLS>},
    {formato::TestoGenerico, &crea<ImportaTXT>},
    {formato::ElettroVeneta, &crea<ImportaElettroVeneta>},
    {formato::Cambielli, &crea<ImportaCambielli>},
    {formato::Angaisa, &crea<ImportaAngaisa>},
    {formato::AngaisaAN7, &crea<ImportaAngaisaAN7>},
    {formato::Sonepar, &crea<ImportaMazzi>},
    {formato::Fabbi, &crea<ImportaFabbi>},
    {formato::Lelettrica, &crea<ImportaLelettrica>},
    {formato::Marchiol, &crea<ImportaMarchiol>},
};

}  // namespace

// Runs the creator of the first entry with this code and hands the new reader over to the caller.
// An unknown code gives a null pointer, to be tested before use.
std::unique_ptr<LettoreListino> CreaLettore(int codice, const ContestoLettore& contesto) {
  for (const VoceLettore& v : kLettori)
    if (v.codice == codice) return v.fabbrica(contesto);
  return nullptr;
}

// Asks the same table as CreaLettore, so the two agree, but builds no reader.
bool HaLettore(int codice) {
  for (const VoceLettore& v : kLettori)
    if (v.codice == codice) return true;
  return false;
}

// Keeps the message in errore_ and returns Errore, so that a reader can refuse a line with a
// single return statement.
LettoreListino::Esito LettoreListino::ErroreRiga(int riga, const QString& file,
                                                 const QString& motivo) {
  // The file name and the reason go in through one two-text arg call: a "%" followed by a digit
  // inside the name is then not taken for a placeholder.
  errore_ = QStringLiteral("Riga %1 del file %2: %3").arg(riga).arg(file, motivo);
  return Esito::Errore;
}

// Fills the record once: it is recognised by its address, and a further call with the same one
// returns false and leaves the previous values as they are. A reader that reuses the record must
// therefore set again whatever changes from row to row.
bool LettoreListino::Predefinite(RigaListino& r) {
  if (predefinita_ == &r) return false;
  predefinita_ = &r;
  const QString vuoto = QLatin1String("");
  // Every column first becomes an empty, not null, text; the numbers, flags and dates below then
  // replace it, so this loop has to come first.
  for (QVariant& v : r.valori) v = vuoto;
  for (col::Colonna c : {col::PRZPUBBLICO, col::SC1, col::SC2, col::SC3, col::SC4, col::SC5,
                         col::SCACC, col::PRZNETTOBASE, col::SCE1, col::SCE2, col::SCE3, col::SCE4,
                         col::SCE5, col::SCEACC, col::PRZNETTISSIMO, col::RAEE, col::PESORAME,
                         col::VALRAME})
    r[c] = 0.0;
  r[col::NPEZZI] = 1;
  r[col::QTARAEE] = 0;
  r[col::IMMAGINI] = 0;
  r[col::RAEEVISIBLE] = QStringLiteral("N");
  r[col::VALUTA] = QStringLiteral("EUR");
  r[col::ULTAGGIORNAMENTO] = contesto_.decorrenza;
  r[col::DATAVAR] = contesto_.oggi;
  r[col::DATADECOR] = contesto_.oggi;
  return true;
}

// Counts the lines in blocks of 65536 bytes, without holding the file. "a\r\nb" gives 2: one for
// the CR, none for the LF after it, one for the unclosed "b".
int GetNRighe(const QString& nf) {
  QFile f(nf);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return 0;
  // Every CR ends a line, and every LF that does not follow a CR.
  qint64 righe = 0;
  char ultimo = 0;
  QByteArray blocco(1 << 16, Qt::Uninitialized);
  for (qint64 n; (n = f.read(blocco.data(), blocco.size())) > 0;) {
    const char* b = blocco.constData();
    for (const char* cr = b; (cr = static_cast<const char*>(std::memchr(cr, '\r', size_t(b + n - cr)))); ++cr)
      ++righe;
    for (const char* lf = b; (lf = static_cast<const char*>(std::memchr(lf, '\n', size_t(b + n - lf))));
         ++lf) {
      // At the start of a block the byte before is the last of the previous block; without
      // `ultimo` a CR LF split between two blocks would count twice.
      const char prima = lf > b ? lf[-1] : ultimo;
      if (prima != '\r') ++righe;
    }
    ultimo = b[n - 1];
  }
  // A last line without its end still counts. The size test keeps an empty file at 0, since
  // `ultimo` is then still 0 and would pass for text.
  if (f.size() > 0 && ultimo != '\r' && ultimo != '\n') ++righe;
  return int(righe);
}

}  // namespace orv
