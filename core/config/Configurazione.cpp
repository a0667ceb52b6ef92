/*
 * Reads and writes settings in an INI file through an IniFile that lives for one call, so no
 * values are kept between calls. The overloads taking an IniFile instead work on one the caller
 * has already loaded. Reads by ChiaveConfig pass along the key's own default, and the integer
 * readers add a second fallback for text that is not a number.
 */
#include "core/config/Configurazione.h"

#include "platform/IniFile.h"

namespace orv {

QString IniLeggiValore(const QString& file, const QString& sezione, const QString& chiave,
                       const QString& predefinito) {
  IniFile ini(file);
  if (!ini.carica()) return predefinito;
  return ini.valore(sezione, chiave, predefinito);
}

bool IniScriviValore(const QString& file, const QString& sezione, const QString& chiave,
                     const QString& valore) {
  IniFile ini(file);
  // The result is ignored on purpose of the write: a file that cannot be loaded does not stop the
  // key from being set and saved.
  ini.carica();
  ini.impostaValore(sezione, chiave, valore);
  return ini.salva();
}

void IniLeggiSezione(const QString& file, const QString& sezione, QStringList& righe) {
  IniFile ini(file);
  if (!ini.carica()) return;
  righe << ini.righeSezione(sezione);
}

bool IniScriviParametriConnessione(const QString& file, const QString& sezione,
                                   const ParametriConnessione& v) {
  IniFile ini(file);
  ini.carica();
  // The seven values are set in memory and go to the file in a single save.
  ini.impostaValore(sezione, cfg::UserName, v.userName);
  ini.impostaValore(sezione, cfg::Password, v.password);
  ini.impostaValore(sezione, cfg::Protocol, v.protocol);
  ini.impostaValore(sezione, cfg::Server, v.server);
  ini.impostaValore(sezione, cfg::InstanceName, v.instanceName);
  ini.impostaValore(sezione, cfg::DriverID, v.driverId);
  ini.impostaValore(sezione, cfg::Database, v.database);
  return ini.salva();
}

QString IniLeggiValore(const QString& file, const ChiaveConfig& chiave) {
  return IniLeggiValore(file, chiave.sezione, chiave.chiave, chiave.predefinito);
}

namespace {

int Intero(const QString& testo, int fallback) {
  bool ok = false;
  const int n = testo.trimmed().toInt(&ok);
  return ok ? n : fallback;
}

}  // namespace

// The fallback is not for a missing key: without ControlloConnessione its default "30" is parsed
// to 30, while a stored "abc" gives the fallback.
int IniLeggiIntero(const QString& file, const ChiaveConfig& chiave, int fallback) {
  return Intero(IniLeggiValore(file, chiave), fallback);
}

QString IniLeggiValore(const IniFile& ini, const ChiaveConfig& chiave) {
  return ini.valore(chiave.sezione, chiave.chiave, chiave.predefinito);
}

int IniLeggiIntero(const IniFile& ini, const ChiaveConfig& chiave, int fallback) {
  return Intero(IniLeggiValore(ini, chiave), fallback);
}

// "A" fills just the source, "A=C" source and action, "A=B=C=D" gives target "B" and action "C=D".
AssociazioneDocumenti DividiAssociazione(const QString& riga) {
  AssociazioneDocumenti a;
  const int primo = riga.indexOf('=');
  if (primo < 0) {
    a.origine = riga.trimmed();
    return a;
  }
  a.origine = riga.left(primo).trimmed();
  const QString resto = riga.mid(primo + 1);
  const int secondo = resto.indexOf('=');
  if (secondo < 0) {
    a.azione = resto.trimmed();
  } else {
    a.destinazione = resto.left(secondo).trimmed();
    a.azione = resto.mid(secondo + 1).trimmed();
  }
  return a;
}

}  // namespace orv
