/*
 * Opens a Firebird connection from one section of an ini file, and backs a database up with gbak.
 * ConnettiDatabase loads the parameters, filling in and saving missing defaults, and hands them to
 * tentativo, which calls itself again while another try can help. If the connection is still
 * closed, the settings window is shown and the file is loaded a second time, so that what was
 * changed there takes effect. One StatoChiamata runs through both rounds, so the attempt count and
 * the remembered setup path belong to the whole call. The backup functions share no state with
 * this and need only a DestinazioneDb.
 */
#include "core/config/Connessioni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

#include "core/config/Configurazione.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/Gbak.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"

namespace orv {

// --- ConnettiDatabase ----------------------------------------------------------------------------

namespace {

QString cartellaDi(const AmbienteConnessione& a) {
  return a.cartellaProgramma.isEmpty() ? cartellaProgramma() : a.cartellaProgramma;
}

int chiedi(const AmbienteConnessione& a, const QString& testo, int tipo, const QString& pulsanti) {
  if (a.messaggio) return a.messaggio(testo, tipo, pulsanti);
  return InterazioneAttiva().Messaggio(testo, tipo, pulsanti);
}

// Lives for one ConnettiDatabase call and is not reset between its two rounds. If the first round
// used up attempts 1 to 3, the round after the settings window makes attempt 4 and no retry, since
// the limit is tested only before a repeat.
struct StatoChiamata {
  int contatore = 0;
  QString setup;  // empty until a missing server was first seen in this call
};

// Thrown only for what ends the call (the setup program could not run).
void tentativo(QSqlDatabase& c, const ParametriDb& parametri, StatoChiamata& s,
               const AmbienteConnessione& a) {
  ++s.contatore;
  // Rebuilt for each attempt, so the changes made to creaDatabase below do not leak into the next
  // one.
  DestinazioneDb d = DestinazioneDa(parametri);
  const FbEsito e = ApriConnessione(c, d);
  // Reports the first opening of this attempt. The creation tried further down is not reported
  // here; its outcome reaches the caller through motivo.
  if (a.dopoTentativo) a.dopoTentativo(s.contatore, e);
  if (a.motivo) *a.motivo = e.ok ? QString() : e.messaggio;
  if (e.ok) return;
  bool ancora = false;
  switch (e.tipo) {
    case FbEsito::Tipo::Rete:
      // Once a setup path is remembered, a further network failure in the same call neither asks
      // again nor retries: attempt 1 fails and asks, attempt 2 fails and stops.
      if (s.setup.isEmpty()) {
        s.setup = trovaFile(cartellaDi(a), IsWindows64() ? SetupFirebird64 : SetupFirebird32);
        if (QFileInfo(s.setup).isFile()) {
          const QString domanda = QStringLiteral("Il server database non è installato sulla macchina: \"") +
                                  parametri.valore(cfg::Server) + QStringLiteral("\".\r") +
                                  QStringLiteral("Vuoi installare il server database in locale?");
          if (chiedi(a, domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante) {
            EseguiProcessoEAttendi('"' + s.setup + QStringLiteral("\" /VERYSILENT"));
            chiedi(a, QStringLiteral("Il server database è ora installato."), TMInformazione,
                   QStringLiteral("Ok"));
          }
          // Set whatever the answer was, so a "No" also leads to one more attempt.
          ancora = true;
        }
      }
      break;
    case FbEsito::Tipo::Login:
    case FbEsito::Tipo::Bloccato:  // tried again, it would only wait as long once more
      break;
    default:  // a missing file and the like: try creating it, then plainly once more
      // Each attempt that ends up here can open three times: as configured, with creation, and
      // plainly. With three attempts, a database that keeps failing this way costs nine openings
      // before the settings window is offered.
      d.creaDatabase = true;
      FbEsito ancoraUna = ApriConnessione(c, d);
      if (!c.isOpen()) {
        // Creation may have failed because the file does exist, and then a plain opening can still
        // succeed.
        d.creaDatabase = false;
        const FbEsito semplice = ApriConnessione(c, d);
        // The creation's words tell more than a second "no such file".
        if (ancoraUna.messaggio.isEmpty() || semplice.tipo != FbEsito::Tipo::FileAssente)
          ancoraUna = semplice;
      }
      if (a.motivo) *a.motivo = c.isOpen() ? QString() : ancoraUna.messaggio;
      ancora = !c.isOpen();
  }
  // The counter already includes the attempt just made: after 1 and 2 another may follow, after 3
  // none does.
  if (!c.isOpen() && ancora && s.contatore < TentativiPerChiamata)
    tentativo(c, parametri, s, a);
}

// False when no window could be shown.
bool mostraFinestraImpostazioni(const AmbienteConnessione& a, const QString& file,
                                const QString& sezione, const QString& fileDefault) {
  if (!a.mostraImpostazioni) return false;
  // Nothing tells whether the user confirmed or cancelled, so the caller loads and tries again in
  // both cases.
  a.mostraImpostazioni(file, sezione, fileDefault);
  return true;
}

}  // namespace

ParametriDb CaricaParametriConnessione(const QString& file, const QString& fileDefault,
                                       const QString& sezioneBase, const QString& sezione,
                                       const AmbienteConnessione& ambiente, bool* sezioneNuova) {
  const QString cartella = cartellaDi(ambiente);
  const QString archivio = QDir(cartella).filePath(CartellaArchivio);
  IniFile letto(file);
  letto.carica();
  // Two copies are kept: letto stays as the file was read, scritto takes the additions. If saving
  // fails, the parameters come from letto.
  IniFile scritto = letto;
  bool aggiunto = false;
  for (const auto& [chiave, valore] : cfg::DefaultConnessione) {
    // A key that is present but empty counts as missing and receives its default.
    if (!scritto.valore(cfg::Generale, chiave, QString()).isEmpty()) continue;
    scritto.impostaValore(cfg::Generale, chiave, valore);
    aggiunto = true;
  }
  const bool nuova = scritto.righeSezione(sezione).isEmpty();
  QString database;
  if (nuova) {
    // Without a base section the new database goes to the Archivio folder. Otherwise it goes
    // beside the base section's database; the two parts are joined without a separator, so
    // PercorsoPadre has to return one at its end.
    database = sezioneBase.isEmpty()
                   ? QDir(archivio).filePath(fileDefault)
                   : PercorsoPadre(scritto.valore(sezioneBase, cfg::Database, QString())) +
                         fileDefault;
    scritto.impostaValore(sezione, cfg::Database, database);
    aggiunto = true;
  }
  // A file that cannot be written (read-only) leaves loading with what it holds.
  const IniFile& ini = aggiunto && scritto.salva() ? scritto : letto;
  QStringList righe = ini.righeSezione(sezione);
  // Needed when the save failed: the file as read has no line for the new section, so the path
  // worked out above is supplied here.
  if (nuova && righe.isEmpty()) righe << QString::fromLatin1(cfg::Database) + '=' + database;
  if (sezioneNuova) *sezioneNuova = nuova;

  ParametriDb p(righe);
  // Last resort for each key, used after the section itself and then Generale gave nothing. The
  // empty entry of Server stands for PrimoIndirizzoIp().
  const QString ripieghi[][2] = {{cfg::UserName, cfg::UtenteAmministratore},
                                 {cfg::Password, cfg::PasswordAmministratore},
                                 {cfg::Protocol, QStringLiteral("TCPIP")},
                                 {cfg::Server, QString()},
                                 {cfg::DriverID, QStringLiteral("IB")},
                                 {cfg::AttesaConnessione, QString()}};
  for (const auto& [chiave, ripiego] : ripieghi) {
    if (!p.valore(chiave).isEmpty()) continue;
    const QString fallback =
        ini.valore(cfg::Generale, chiave,
                   chiave == QLatin1String(cfg::Server) ? PrimoIndirizzoIp() : ripiego);
    // With no value anywhere the key is removed rather than left in place empty.
    if (fallback.isEmpty())
      p.rimuovi(chiave);
    else
      p.imposta(chiave, fallback);
  }
  // Goes into the returned parameters only, not into the file. Once the section has been saved,
  // later loads no longer find it new and do not add this.
  if (nuova) p.imposta(chiavidb::CreateDatabase, QStringLiteral("True"));
  // The folder beside the program holds embedded databases only: a server keeps its own.
  if (DestinazioneDa(p).embedded) QDir().mkpath(archivio);
  return p;
}

bool ConnettiDatabase(QSqlDatabase& connessione, const QString& fileConfigurazione,
                      bool soloLettura, const QString& fileDefault, const QString& sezioneBase,
                      const QString& sezione, const AmbienteConnessione& ambiente) {
  Q_UNUSED(soloLettura);
  try {
    if (!connessione.isValid()) return false;
    StatoChiamata stato;
    // Closing first matters: after the attempt isOpen() must speak for the parameters just loaded,
    // not for an earlier connection.
    auto carica = [&] {
      if (connessione.isOpen()) connessione.close();
      return CaricaParametriConnessione(fileConfigurazione, fileDefault, sezioneBase, sezione,
                                        ambiente);
    };
    tentativo(connessione, carica(), stato, ambiente);
    if (connessione.isOpen()) return true;
    if (!mostraFinestraImpostazioni(ambiente, fileConfigurazione, sezione, fileDefault))
      return false;
    tentativo(connessione, carica(), stato, ambiente);
    return connessione.isOpen();
  } catch (...) {
    // An exception from an injected callback ends here too and counts as a failed connection.
    return false;
  }
}

// With several network adapters the result depends on the order in which Qt lists their addresses.
QString PrimoIndirizzoIp() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
  return {};
}

// --- backup ------------------------------------------------------------------------------------

QString NomeFileBackup(const QString& database, const QDateTime& quando, const QString& cartella) {
  // Both separators are searched because the path may belong to a server on another system. A dot
  // counts as the start of an extension only after the last separator: in "C:/dati.v2/archivio"
  // the dot is at 7 and the separator at 10, so the whole path is kept.
  const int separatore = qMax(database.lastIndexOf('/'), database.lastIndexOf('\\'));
  const int punto = database.lastIndexOf('.');
  const QString senzaEstensione = punto > separatore ? database.left(punto) : database;
  const QString coda = '-' + quando.toString(QStringLiteral("yyyyMMddHHmmss")) +
                       QStringLiteral(".gbak");
  if (cartella.isEmpty()) return senzaEstensione + coda;
  // Only the file name moves to the other folder: "C:/dati/a.fdb" with "D:/copie" gives
  // "D:/copie/a-", the time and ".gbak". Without a separator the position is -1, and mid(0) keeps
  // the whole name.
  return QDir(cartella).filePath(senzaEstensione.mid(separatore + 1) + coda);
}

EsitoBackup BackupDatabase(const DestinazioneDb& d, const QString& cartella,
                           const QDateTime& quando) {
  EsitoBackup r;
  r.file = NomeFileBackup(d.percorso, quando, cartella);
  // Must be noted before gbak runs, so that the cleanup after a failure removes only a file this
  // call created. The cleanup is limited to embedded databases because a server's path names a
  // file on the server's own disk.
  const bool cerano = QFileInfo::exists(r.file);
  RichiestaGbak richiesta;
  richiesta.argomenti = {QStringLiteral("-b"), d.percorso, r.file};
  richiesta.utente = d.utente;
  richiesta.password = d.password;
  richiesta.server = d.server();
  const EsitoGbak e = EseguiGbak(richiesta);
  r.ok = e.ok;
  if (!r.ok) {
    r.errore = e.errore;
    // A half-written copy must not pass for a backup later.
    if (!cerano && d.embedded && QFileInfo::exists(r.file)) QFile::remove(r.file);
  }
  return r;
}

EsitoBackup BackupDatabase(const QSqlDatabase& connessione, const QString& cartella,
                           const QDateTime& quando) {
  return BackupDatabase(DestinazioneDa(connessione), cartella, quando);
}

}  // namespace orv
