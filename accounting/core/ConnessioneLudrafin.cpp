/*
 * Merges the configuration file's Generale and Ludrafin sections into connection parameters, opens
 * the database with them, and backs the fields and test of a configuration window.
 * LeggiParametriLudrafin fills a ParametriDb, DestinazioneLudrafin turns it into a target and
 * ApriConnessioneLudrafin opens that target. ConfigDB loads its public fields on construction;
 * GoTest tries whatever those fields hold at that moment, without reading the file again, and
 * SalvaImpostazioni writes them back.
 */
#include "accounting/core/ConnessioneLudrafin.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

#include "core/config/Configurazione.h"
#include "platform/FbClient.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

// The output is reset before the file is read, so a failed load leaves default parameters and not
// those of an earlier call.
bool LeggiParametriLudrafin(const QString& fileConf, ParametriDb* parametri) {
  *parametri = ParametriDb();
  IniFile ini(fileConf);
  if (!ini.carica()) return false;
  // A key written twice in Generale counts with its last value.
  for (const QString& riga : ini.righeSezione(cfg::Generale)) {
    // Only the first "=" separates key and value: "Password=a=b" gives the key Password and the
    // value "a=b".
    const int uguale = riga.indexOf('=');
    parametri->imposta(riga.left(uguale), riga.mid(uguale + 1));
  }
  // A blank value in the section does not erase what Generale set; only a non-empty one replaces
  // it.
  auto leggi = [&](const char* chiave) {
    const QString v = ini.valore(SezioneLudrafin, chiave, QString());
    if (!v.isEmpty()) parametri->imposta(chiave, v);
  };
  leggi(cfg::Database);
  leggi(cfg::UserName);
  leggi(cfg::Password);
  leggi(cfg::Server);
  // Protocol and InstanceName describe the section's own server. When the section names none they
  // are ignored, and Generale's values stay in force together with Generale's Server.
  if (!ini.valore(SezioneLudrafin, cfg::Server, QString()).isEmpty()) {
    leggi(cfg::Protocol);
    leggi(cfg::InstanceName);
  }
  leggi(cfg::DriverID);
  return true;
}

DestinazioneDb DestinazioneLudrafin(const ParametriDb& parametri) {
  DestinazioneDb d = DestinazioneDa(parametri);
  // Only the user gets a fallback here; the password stays as DestinazioneDa returned it.
  if (d.utente.isEmpty()) d.utente = QString::fromLatin1(cfg::UtenteAmministratore);
  d.creaDatabase = false;  // the database is made by the structure routines, never here
  return d;
}

FbEsito ApriConnessioneLudrafin(QSqlDatabase& db, const ParametriDb& parametri) {
  return ApriConnessione(db, DestinazioneLudrafin(parametri));
}

bool CartellaInRete(const QString& cartella) {
  // The type is lowered because the comparison below is exact and on the whole name, which is why
  // "nfs" and "nfs4" are both listed. A type outside the list, or an empty one, counts as local.
  const QByteArray tipo = QStorageInfo(cartella).fileSystemType().toLower();
  for (const char* t : {"nfs", "nfs4", "cifs", "smb", "smbfs", "smb3", "fuse.sshfs", "9p"})
    if (tipo == t) return true;
  return false;
}

ConfigDB::ConfigDB(QString cartellaProgramma, QString fileConf)
    : cartella_(std::move(cartellaProgramma)), fileConf_(std::move(fileConf)) {
  // Worked out once from the folder; CaricaPredefiniti can be called again without touching it.
  ProgrammaInRete = CartellaInRete(cartella_);
  CaricaPredefiniti();
}

void ConfigDB::CaricaPredefiniti() {
  IniFile ini(fileConf_);
  // The result is not checked: with no file to read, the fields fall back to the constants.
  ini.carica();
  auto leggi = [&ini](const char* chiave, const QString& costante) {
    // Empty counts as missing at both levels, so a blank key in Ludrafin still lets Generale's
    // value through.
    QString v = ini.valore(SezioneLudrafin, chiave, QString());
    if (v.isEmpty()) v = ini.valore(cfg::Generale, chiave, QString());
    return v.isEmpty() ? costante : v;
  };
  Utente = leggi(cfg::UserName, QString::fromLatin1(cfg::UtenteAmministratore));
  Password = leggi(cfg::Password, QString::fromLatin1(cfg::PasswordAmministratore));
  Server = leggi(cfg::Server, QString());
  NomeIstanza = leggi(cfg::InstanceName, QStringLiteral("DefaultInstance"));
  // Database skips the Generale step of `leggi`: the field takes the section's own path or
  // LUDRAFIN.FDB in the program's folder.
  const QString db = ini.valore(SezioneLudrafin, cfg::Database, QString());
  Database = db.isEmpty() ? QDir(cartella_).filePath("LUDRAFIN.FDB") : db;
  // Protocol comes from the same merge the connection uses, so the rule that ties it to the
  // section's Server holds for this field too.
  ParametriDb effettivi;
  LeggiParametriLudrafin(fileConf_, &effettivi);
  Protocollo = effettivi.valore(cfg::Protocol);
  // On an embedded install Generale's Server names nobody's server: the file opens locally, as
  // the connection itself does.
  if (ProtocolloEmbedded(Protocollo) && ini.valore(SezioneLudrafin, cfg::Server, QString()).isEmpty())
    Server.clear();
  // Freshly loaded fields have not been tested, so the outcome of an earlier test is dropped.
  // GoTest returns its code and leaves TestOk to its caller.
  TestOk = -1;
  Motivo.clear();
}

int ConfigDB::GoTest(bool gui, Interazione& interazione) {
  auto mostra = [&](const QString& testo) {
    if (gui) interazione.Messaggio(testo, TMAvviso, QStringLiteral("OK"));
  };
  // The trimmed copy serves both the check and the connection; the Server field itself is not
  // altered.
  const QString server = Server.trimmed();
  // From a network folder a local server is refused before any connection is tried: " LocalHost "
  // is trimmed, matches without regard to case and ends in -7.
  if (ProgrammaInRete && (server.isEmpty() || server == QLatin1String("127.0.0.1") ||
                          server.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)) {
    mostra(QStringLiteral("Programma eseguito come client. Il campo Server non può essere:\n"
                          "- <vuoto>\n- 127.0.0.1\n- localhost\n"));
    return -7;
  }
  // The window names a server or none: without one the file opens locally.
  ParametriDb parametri;
  // NomeIstanza takes no part in the test: the target is made from protocol, server and database
  // alone.
  parametri.imposta(cfg::Protocol, QStringLiteral("TCPIP"));
  parametri.imposta(cfg::Server, server);
  parametri.imposta(cfg::Database, Database);
  const QString nome = DestinazioneDa(parametri).nomeCompleto();
  // The lambda bounds the life of `cursore` to the attempt, so it is destroyed before one of the
  // messages below can open.
  const FbEsito e = [&] {
    const Attesa cursore(interazione);
    return FbClient::provaConnessione(nome, Utente, Password);
  }();
  Motivo = e.ok ? QString() : e.messaggio;
  if (e.ok) return 0;
  switch (e.tipo) {
    case FbEsito::Tipo::Login:
      mostra(QStringLiteral("Nome utente o password non corretti"));
      return -2;
    case FbEsito::Tipo::Rete: {
      mostra(QStringLiteral("Il server database non risponde"));
      // The pointer size of the running program picks the installer: 8 bytes selects the x64 one,
      // otherwise Win32.
      const QString installatore = QDir(cartella_).filePath(
          sizeof(void*) == 8 ? QStringLiteral("Firebird_x64.exe") : QStringLiteral("Firebird_Win32.exe"));
      // The offer is made only when the installer is in the program's folder; PrimoPulsante stands
      // for "Sì", the first of the two buttons.
      if (QFileInfo::exists(installatore) &&
          interazione.Messaggio(QStringLiteral(
                                    "Se il server database non è installato, installalo.\n"
                                    "Altrimenti avvia il servizio database o configura meglio i "
                                    "parametri.\nVuoi installare il server database?"),
                                TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante) {
        // execute blocks until the installer ends. The result stays -4 even then, so a new GoTest
        // is needed to learn whether the server answers.
        QProcess::execute(installatore, {QStringLiteral("/VERYSILENT")});
        interazione.Messaggio(QStringLiteral("Il server database è ora installato."), TMAvviso,
                              QStringLiteral("OK"));
      }
      return -4;
    }
    // Whatever is neither a refused login nor a network failure ends here; the engine's own words
    // remain in Motivo.
    default:
      mostra(QStringLiteral("Errore generico di configurazione.\nVerificare che il percorso ") +
             Database + QStringLiteral(" sia corretto."));
      return -5;
  }
}

// Server and Database are read as they stand in the fields now, while Protocollo dates from the
// last CaricaPredefiniti.
bool ConfigDB::EmbeddedSenzaFile() const {
  return Server.trimmed().isEmpty() && ProtocolloEmbedded(Protocollo) && !QFileInfo::exists(Database);
}

bool ConfigDB::SalvaImpostazioni() const {
  IniFile ini(fileConf_);
  // The present content is loaded first so that the other sections and keys are still there when
  // the file is saved.
  ini.carica();
  ini.impostaValore(SezioneLudrafin, cfg::UserName, Utente);
  ini.impostaValore(SezioneLudrafin, cfg::Password, Password);
  ini.impostaValore(SezioneLudrafin, cfg::Server, Server);
  // Without a server the section's old Protocol and InstanceName are left as they are;
  // LeggiParametriLudrafin ignores them as long as Server is empty.
  if (!Server.trimmed().isEmpty()) {
    ini.impostaValore(SezioneLudrafin, cfg::Protocol, QStringLiteral("TCPIP"));
    ini.impostaValore(SezioneLudrafin, cfg::InstanceName, NomeIstanza);
  }
  ini.impostaValore(SezioneLudrafin, cfg::DriverID, QStringLiteral("IB"));
  ini.impostaValore(SezioneLudrafin, cfg::Database, Database);
  return ini.salva();
}

}  // namespace orv::contabilita
