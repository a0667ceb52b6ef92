#include "schema/TDMTracciati.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <optional>

#include "core/config/Connessioni.h"
#include "core/util/AllineaStruttura.h"
#include "core/util/OggettiDB.h"
#include "core/util/Query.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/CatalogoFb.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "schema/BloccoAdeguamento.h"

namespace orv {

namespace {

// The row that marks the structure as current for `versione`; `errore` gets the engine's text.
bool registraVersione(const QSqlDatabase& db, const QString& versione, QString* errore = nullptr) {
  return EseguiControllato(db, QStringLiteral("INSERT INTO TRACCIATI (VER) VALUES (?)"), {versione},
                           errore);
}

}  // namespace

TDMTracciati::TDMTracciati(QObject* parent) : QObject(parent), passi_(PassiAdeguamento()) {
  CopiaDiSicurezza = [this](QString& errore) {
    const EsitoBackup e = BackupDatabase(Connessione);
    errore = e.errore;
    return e.ok;
  };
  ApriLog = [this](const QString& percorso) { interazioneAttiva().MostraFile(percorso); };
}

TDMTracciati::~TDMTracciati() = default;

Interazione& TDMTracciati::interazioneAttiva() const {
  return interazione ? *interazione : InterazioneAttiva();
}

QString TDMTracciati::titolo() const {
  return TitoloApplicazione.isEmpty() ? QCoreApplication::applicationName() : TitoloApplicazione;
}

QString TDMTracciati::cartellaProgramma() const {
  return CartellaProgramma.isEmpty() ? orv::cartellaProgramma() : CartellaProgramma;
}

QString TDMTracciati::cartellaLog() const {
  return CartellaLog.isEmpty() ? cartellaDesktop() : CartellaLog;
}

QString TDMTracciati::PercorsoLog() const {
  return QDir(cartellaLog()).filePath(FileLogAdeguamento);
}

QString TDMTracciati::nomeDatabaseClient() const {
  if (Connessione.hostName().isEmpty()) return Connessione.databaseName();
  QString host = Connessione.hostName();
  if (Connessione.port() > 0) host += '/' + QString::number(Connessione.port());
  return host + ':' + Connessione.databaseName();
}

bool TDMTracciati::VersioneAggiornata(const QString& archivio, const QString& programma) {
  // Ordinal comparison of the texts, as the versions have always been compared.
  return QString::compare(archivio, programma, Qt::CaseSensitive) >= 0;
}

QString TDMTracciati::VersioneArchivio() {
  QString versione, errore;
  return LeggiVersione(&versione, &errore) ? versione : QStringLiteral("0.0");
}

bool TDMTracciati::LeggiVersione(QString* versione, QString* errore) {
  CatalogoFb catalogo(Connessione);
  // A table still without its column (a creation cut short between the two) holds no version.
  const bool tabella = catalogo.EsisteTabella(QStringLiteral("TRACCIATI")) &&
                       catalogo.Campo(QStringLiteral("TRACCIATI"), QStringLiteral("VER"));
  if (!catalogo.Riuscita()) {
    *errore = catalogo.Errore();
    return false;
  }
  QString letta = QStringLiteral("0.0");
  if (tabella) {
    QSqlQuery q(Connessione);
    if (!ApriControllato(q, QStringLiteral("SELECT VER FROM TRACCIATI ORDER BY VER"), {}, errore))
      return false;
    while (q.next()) letta = q.value(0).toString().trimmed();
    if (q.lastError().isValid()) {
      *errore = TestoErrore(q.lastError());
      return false;
    }
  }
  *versione = letta;
  return true;
}

namespace {

// Another copy creating the file changes the catalogue under a read ("table id N is not
// defined": a relation this attachment saw was dropped meanwhile). That passes on a new
// attachment in a moment; a damaged file does not.
bool leggiVersioneAttendendo(TDMTracciati& t, QString* versione, QString* errore) {
  bool letta = t.LeggiVersione(versione, errore);
  for (int prova = 0; !letta && prova < 30 && errore->contains(QLatin1String("is not defined"));
       ++prova) {
    QThread::msleep(100);
    t.Connessione.close();
    if (!t.Connessione.open()) break;
    letta = t.LeggiVersione(versione, errore);
  }
  return letta;
}

}  // namespace

namespace {

// Two copies on this machine starting on one embedded file take turns for the whole check: two
// engines reading and laying out the same new file at once read each other's half-made
// catalogue (a table one sees and the other does not, a missing page, a file left corrupt). The
// copy that waited opens its connection again, to read the structure as the other one left it.
// A file beside the database, its holder's death noticed by the next copy; a server orders its
// own engine's work, and a folder where no such file can be made gets no turns.
class TurnoLocale {
 public:
  explicit TurnoLocale(QSqlDatabase& connessione) {
    if (!connessione.hostName().isEmpty()) return;
    file_.emplace(connessione.databaseName() + QStringLiteral(".struttura.lock"));
    file_->setStaleLockTime(0);  // only a dead holder's file is taken over, however long it works
    if (file_->tryLock()) return;
    while (file_->error() == QLockFile::LockFailedError) {
      if (ArrestoSuSegnale::Richiesto()) {
        interrotto_ = true;
        return;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (file_->tryLock(100)) {
        connessione.close();
        connessione.open();
        return;
      }
    }
  }
  bool interrotto() const { return interrotto_; }

 private:
  std::optional<QLockFile> file_;
  bool interrotto_ = false;
};

}  // namespace

bool TDMTracciati::versioneLeggibile(QString* versione) {
  if (leggiVersioneAttendendo(*this, versione, &erroreLettura_)) return true;
  segnalaIlleggibile();
  return false;
}

bool TDMTracciati::versioneCoerenteConIDati() {
  // Only a version table read whole and found empty counts: any failed read here (a creation
  // cut short, another copy changing the catalogue) is left to the reads under the lock.
  QString versione, errore;
  if (!LeggiVersione(&versione, &errore) || versione != QLatin1String("0.0") ||
      !EsisteTabella(QStringLiteral("TRACCIATI"), Connessione))
    return true;
  QSqlQuery q(Connessione);
  q.setForwardOnly(true);
  if (!ApriControllato(q, QStringLiteral("SELECT FIRST 1 1 FROM TRACCIATI"), {}, &errore) || q.next())
    return true;
  QStringList tabelle;
  if (!ApriControllato(q, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                         "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                         "ORDER BY 1"),
                       {}, &errore))
    return true;
  while (q.next()) tabelle << q.value(0).toString();
  for (const QString& t : tabelle) {
    if (t == QLatin1String("TRACCIATI") || t.endsWith(QLatin1String("_BLOCCO"))) continue;
    QString nome = t;
    nome.replace('"', QLatin1String("\"\""));
    if (!ApriControllato(q, QStringLiteral("SELECT FIRST 1 1 FROM \"%1\"").arg(nome), {}, &errore) ||
        !q.next())
      continue;
    erroreLettura_ = QStringLiteral("la tabella TRACCIATI non ha la versione dell'archivio, ma la "
                                    "tabella %1 contiene dati.")
                         .arg(t);
    segnalaIlleggibile();
    return false;
  }
  return true;
}

void TDMTracciati::segnalaIlleggibile() {
  archivioIlleggibile_ = true;
  interazioneAttiva().Messaggio(
      QStringLiteral("Impossibile leggere la versione dell'archivio %1: il file potrebbe essere "
                     "danneggiato e va controllato prima di usarlo.\rL'archivio non è stato "
                     "modificato.\r")
              .arg(Connessione.databaseName()) +
          erroreLettura_,
      TMErrore, "Ok");
}

bool TDMTracciati::EseguiIstruzione(const QString& sql, const QString& rigaErrore) {
  const EsitoIstruzione e = EseguiDDL(Connessione, sql);
  if (!e)
    StringListErrori << (rigaErrore.isEmpty() ? e.RigaErrore() : RigaErrore(rigaErrore, e.messaggio));
  return e.ok;
}

void TDMTracciati::registra(const EsitoIstruzione& e) {
  if (!e) StringListErrori << e.RigaErrore();
}

void TDMTracciati::registra(const QList<EsitoIstruzione>& esiti) {
  for (const EsitoIstruzione& e : esiti) registra(e);
}

void TDMTracciati::EseguiIstruzioni(const QList<IstruzioneSQL>& istruzioni) {
  for (const IstruzioneSQL& i : istruzioni) EseguiIstruzione(i.testo(), i.primaRiga());
}

void TDMTracciati::avanza() {
  if (avanzamento_) avanzamento_->Avanza();
}

void TDMTracciati::ApplicaTabelle(const QList<Tabella>& tabelle,
                                  const QList<TriggerTabella>& trigger) {
  registra(AllineaStruttura(Connessione, tabelle, trigger));
}

void TDMTracciati::preparaTracciati() {
  // Only made when missing: realigning it at every start would wait for every other program
  // that has a table of that domain open.
  if (!EsisteDominio(Connessione, "STR_15")) CreaDomini(Connessione, true);
  AdeguaCampo(Connessione, "TRACCIATI", "VER", "STR_15", false);
  AdeguaCampo(Connessione, "TRACCIATI", "SYS", "STR_15", false);
  AdeguaCampo(Connessione, "TRACCIATI", "ASC", "STR_15", false);
}

bool TDMTracciati::decidiRicreaManutenzioni() {
  if (!QFile::exists(trovaFile(cartellaProgramma(), FileRicreaManutenzioni))) return false;
  if (!ConsentiRicreaManutenzioni) {
    // Nobody to answer (a headless run) means "No".
    const int r = interazioneAttiva().Messaggio(
        "È presente il file " + QString(FileRicreaManutenzioni) +
            ": l'adeguamento degli archivi cancellerà tutti gli impianti, i contratti e le "
            "visite di manutenzione.\rPrima verrà eseguita una copia di sicurezza "
            "dell'archivio.\rProcedere?",
        TMDomanda, "Sì;No");
    if (r != PrimoPulsante) return false;
  }
  QString errore = "nessuna copia di sicurezza disponibile";
  if (!CopiaDiSicurezza || !CopiaDiSicurezza(errore)) {
    StringListErrori << "Errore: copia di sicurezza non riuscita, tabelle delle manutenzioni "
                        "non ricreate (" + errore + ")";
    interazioneAttiva().Messaggio("Copia di sicurezza non riuscita: le tabelle delle manutenzioni "
                                  "non saranno ricreate.\r" + errore, TMErrore, "Ok");
    return false;
  }
  return true;
}

bool TDMTracciati::ControlloTracciati() {
  archivioIlleggibile_ = false;
  interrotto_ = false;
  erroreLettura_.clear();
  std::optional<TurnoLocale> turno(std::in_place, Connessione);
  if (turno->interrotto()) {
    interrotto_ = true;
    StringListErrori << "Errore: adeguamento " + ArrestoSuSegnale::Descrizione();
    return false;
  }
  // Before anything is written: a damaged file must not receive a whole structure. A file that
  // already has the lock table may only be in the middle of another copy's creation, whose
  // changing catalogue fails a read now and then: it is read again under the lock.
  QString versione, erroreAnticipato;
  if (!leggiVersioneAttendendo(*this, &versione, &erroreAnticipato) &&
      !EsisteTabella(BloccoAdeguamento::TabellaBlocco, Connessione) &&
      !versioneLeggibile(&versione))
    return false;
  if (titolo() != TitoloProgrammaPrincipale) {
    preparaTracciati();
    return false;
  }
  if (!versioneCoerenteConIDati()) return false;
  // The lock comes before any other statement: a copy that waits must hold no table of the
  // structure, or the running upgrade's domain and table changes would wait for it in turn.
  // Its table has a domain of its own, never realigned, and is made with its key in one
  // statement, so two copies starting together cannot both hold a row.
  // The first objects of a new file: what a creation killed here left must go first, or the
  // key's index could never be built and the lock never taken.
  if (!EsisteTabella(BloccoAdeguamento::TabellaBlocco, Connessione))
    registra(LiberaRelazioniOrfane(Connessione));
  if (!EsisteDominio(Connessione, BloccoAdeguamento::DominioBlocco))
    EseguiControllato(
        Connessione,
        QStringLiteral("CREATE DOMAIN %1 AS VARCHAR(15)").arg(BloccoAdeguamento::DominioBlocco));
  if (!EsisteTabella(BloccoAdeguamento::TabellaBlocco, Connessione))
    EseguiControllato(
        Connessione,
        QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL, CONSTRAINT PK_%1 PRIMARY KEY (%2))")
            .arg(BloccoAdeguamento::TabellaBlocco, BloccoAdeguamento::CampoBlocco,
                 BloccoAdeguamento::DominioBlocco));
  BloccoAdeguamento blocco(nomeDatabaseClient(), Connessione.userName(), Connessione.password());
  if (!blocco.prova()) {
    // Another copy is upgrading: wait for it with the splash showing, then check again.
    RichiestaAvanzamento splash;
    splash.stile = RichiestaAvanzamento::Avvio;
    const std::unique_ptr<Avanzamento> attesa = interazioneAttiva().ApriAvanzamento(splash);
    const bool ottenuto = blocco.acquisisci(AttesaBloccoMs);
    attesa->Chiudi();
    interrotto_ = ArrestoSuSegnale::Richiesto();
    if (!ottenuto) {
      if (!interrotto_)
        StringListErrori << "Errore: blocco dell'adeguamento non ottenuto [" + blocco.ultimoErrore() + ']';
      return false;
    }
  }
  preparaTracciati();

  // Read under the lock: a copy that waited sees the version the other one wrote.
  const bool forza = QFile::exists(trovaFile(cartellaProgramma(), FileForzaRistrutturazione));
  if (!versioneLeggibile(&versione)) return false;
  if (!forza && VersioneAggiornata(versione, VERSIONE_ARCHIVI)) {
    allargaStrutturaCorrente();
    return false;
  }
  versionePrecedente_ = versione;
  const qsizetype erroriPrima = StringListErrori.size();

  registra(CreaDomini(Connessione, false));
  ricreaManutenzioni_ = decidiRicreaManutenzioni();

  RichiestaAvanzamento progresso;
  progresso.stile = RichiestaAvanzamento::Avvio;
  progresso.massimo = AvanzamentiPassi(passi_, ricreaManutenzioni_);
  avanzamento_ = interazioneAttiva().ApriAvanzamento(progresso);
  for (const Passo& p : passi_) {
    if (p.soloRicreandoManutenzioni && !ricreaManutenzioni_) continue;
    // Asked to end: the steps left wait for the next start, the version is not written.
    if (ArrestoSuSegnale::Richiesto()) {
      interrotto_ = true;
      StringListErrori << "Errore: adeguamento " + ArrestoSuSegnale::Descrizione();
      break;
    }
    if (p.avanzamento == Passo::PrimaEDopo) avanza();
    p.esegui(*this);
    if (p.avanzamento != Passo::Nessuno) avanza();
  }
  avanzamento_->ImpostaPosizione(avanzamento_->Massimo());
  avanzamento_.reset();

  bool riuscito = StringListErrori.size() == erroriPrima;
  QString errore;
  if (riuscito && !forza && !registraVersione(Connessione, VERSIONE_ARCHIVI, &errore)) {
    StringListErrori << RigaErrore("INSERT INTO TRACCIATI (VER) VALUES ('" + VERSIONE_ARCHIVI + "')",
                                   errore);
    riuscito = false;
  }
  blocco.rilascia();
  turno.reset();
  ultimaRiuscita_ = riuscito;

  if (!riuscito && !interrotto_) {
    const QStringList righe = StringListErrori.mid(erroriPrima);
    interazioneAttiva().Messaggio(
        "Errori riscontrati in adeguamento archivi.\rIl file log sarà salvato in:\r" + PercorsoLog(),
        TMErrore, "Ok");
    assicuraCartella(cartellaLog());
    QSaveFile f(PercorsoLog());
    if (f.open(QIODevice::WriteOnly)) {
      QByteArray testo = QStringLiteral("Errori in adeguamento archivi da: \"%1\" -> \"%2\"\r\n")
                             .arg(versionePrecedente_, VERSIONE_ARCHIVI)
                             .toUtf8();
      for (const QString& r : righe) testo += r.toUtf8() + "\r\n";
      f.write(testo);
      if (f.commit() && ApriLog) ApriLog(PercorsoLog());
    }
  }
  return true;
}

// The description may have grown fields or longer texts without a new version: a current
// database gets them too, in one transaction, where nothing can be lost.
void TDMTracciati::allargaStrutturaCorrente() {
  QList<Tabella> tabelle;
  for (const QList<Tabella>* passo :
       {&TabelleDaAlberoArticoliADocAperti(), &TabelleDocumenti(), &TabelleDaForzaVociARicarichi(),
        &TabelleDaScadenzeATraduzioni(), &TabelleManutenzioni()})
    tabelle += *passo;
  ultimeAllargate_ = 0;
  registra(AllargaStruttura(Connessione, tabelle, &ultimeAllargate_));
}

bool TDMTracciati::ControlloTracciatiIMPODOC() {
  // A file whose version cannot be read is left as it is; this database reports nothing.
  QString versione, errore;
  if (!LeggiVersione(&versione, &errore)) return false;
  preparaTracciati();
  if (titolo() != TitoloProgrammaPrincipale) return false;
  if (VersioneAggiornata(versione, VERSIONE_ARCHIVI)) return false;
  CreaDomini(Connessione, false);
  const qsizetype erroriPrima = StringListErrori.size();
  ApplicaTabelle(TabelleImportazioneDocumenti());
  // This database reports nothing; its own failures only keep the version from moving on.
  const bool riuscito = StringListErrori.size() == erroriPrima;
  StringListErrori.resize(erroriPrima);
  return riuscito && registraVersione(Connessione, VERSIONE_ARCHIVI);
}

void TDMTracciati::CreaStoredProcedureIniziali() { EseguiIstruzioni(ProcedureIniziali()); }

void TDMTracciati::Processa_From_ALBEROARTICOLI_TO_DOCAPERTI() {
  ApplicaTabelle(TabelleDaAlberoArticoliADocAperti());
}

void TDMTracciati::Processa_From_DOCD_TO_DOCT() { ApplicaTabelle(TabelleDocumenti()); }

void TDMTracciati::Processa_From_FORZAVOCI_TO_USERS() {
  ApplicaTabelle(TabelleDaForzaVociARicarichi());
  ApplicaTabelle(TabelleDaScadenzeATraduzioni(), TriggerDaScadenzeATraduzioni());
}

void TDMTracciati::Processa_DROP_TRIGGERS_MANUT() {
  for (const QString& t : TabelleManutenzioniDaRicreare()) CancellaTriggersPerNomeTabella(t);
  for (const QString& p : ProcedureManutenzioniDaRicreare()) CancellaStoredProcPerNome(p);
  CancellaDipendenti(TabelleManutenzioniDaRicreare());
}

void TDMTracciati::Processa_DROP_TABLE_MANUT() {
  for (const QString& t : TabelleManutenzioniDaRicreare()) CancellaTabellaPerNome(t);
  // The triggers of the later steps call procedures that went with the tables: their
  // placeholders come back now, their final bodies in the final procedure step.
  CreaStoredProcedureIniziali();
}

// Triggers of other tables and procedures that use these tables: the engine refuses to drop a
// table while they exist.
void TDMTracciati::CancellaDipendenti(const QStringList& tabelle) {
  registra(orv::CancellaDipendenti(Connessione, tabelle));
}

void TDMTracciati::Processa_Tabelle_Manutenzioni() { ApplicaTabelle(TabelleManutenzioni()); }

void TDMTracciati::Processa_From_ALBEROARTICOLI_TO_DOCAPERTI_TRIGGERS() {
  EseguiIstruzioni(TriggerDaAlberoArticoliADocAperti());
}

void TDMTracciati::Processa_From_DOCD_TO_DOCT_TRIGGERS() { EseguiIstruzioni(TriggerDocumenti()); }

void TDMTracciati::Processa_Tabelle_Manutenzioni_TRIGGERS() {
  EseguiIstruzioni(TriggerManutenzioni());
}

void TDMTracciati::CreaUltimiTriggers() { EseguiIstruzioni(UltimiTrigger()); }

void TDMTracciati::CreaStoredProcedureFinali() { EseguiIstruzioni(ProcedureFinali()); }

void TDMTracciati::DoQueryDiAdeguamento() {
  EseguiIstruzione("UPDATE TIPODOCEM SET DATAOBBLIGATORIA = 'S' "
                   "WHERE DATAOBBLIGATORIA IS NULL AND FLAG_SYS = 'BUO'");
  EseguiIstruzione("UPDATE TIPODOCEM SET DATAOBBLIGATORIA = 'N' WHERE DATAOBBLIGATORIA IS NULL");
}

// Called by list windows too, outside any upgrade: a failure is silent.
void TDMTracciati::AdeguaIndice(const QString& tabella, const QString& campo,
                                const QString& nome_indice) {
  CreaIndiceSeManca(Connessione, tabella, campo, nome_indice);
}

void TDMTracciati::CancellaTriggersPerNomeTabella(const QString& tb) {
  registra(CancellaTriggerDellaTabella(Connessione, tb));
}

void TDMTracciati::CancellaStoredProcPerNome(const QString& nome) {
  registra(CancellaProcedura(Connessione, nome));
}

void TDMTracciati::CancellaTabellaPerNome(const QString& tb) {
  registra(CancellaTabella(Connessione, tb));
}

}  // namespace orv
