/*
 * Keeps settings as INI text inside an IniFile that has no file name, so reads and writes work on
 * memory and the owner fetches the text to store it.
 */
#include "accounting/core/ImpostazioniIni.h"

#include "platform/IniFile.h"

namespace orv::contabilita {

ImpostazioniIni::ImpostazioniIni() : ini_(std::make_unique<IniFile>(QString())) {}

// Defined here because the header only declares IniFile, and unique_ptr needs the complete type to
// delete it.
ImpostazioniIni::~ImpostazioniIni() = default;

void ImpostazioniIni::impostaTesto(const QString& testo) {
  // A leading byte-order mark is dropped, as reading the text from a file would.
  ini_->caricaTesto(testo.startsWith(QChar(0xFEFF)) ? testo.mid(1) : testo);
}

QString ImpostazioniIni::testo() const {
  QString t = ini_->testo();
  // Everything goes to LF first; otherwise an existing CR LF would become CR CR LF.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace('\n', QLatin1String("\r\n"));
  return t;
}

QString ImpostazioniIni::leggi(const QString& sezione, const QString& chiave,
                               const QString& predefinito) const {
  return ini_->valore(sezione, chiave, predefinito);
}

void ImpostazioniIni::scrivi(const QString& sezione, const QString& chiave, const QString& valore) {
  ini_->impostaValore(sezione, chiave, valore);
}

}  // namespace orv::contabilita
