#include "schema/TDMTracciati.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/config/Connessioni.h"
#include "core/util/OggettiDB.h"
#include "core/util/Query.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "schema/BloccoAdeguamento.h"

namespace orv {


namespace {

// Names come from our own descriptions, but callers of the object routines pass them too.
// Upper case then quoted: the same object an unquoted name means, and never SQL text.
QString quotato(const QString& nome) { return '"' + nome.trimmed().toUpper() + '"'; }
// A name read from the system tables, exactly as stored.
QString quotatoEsatto(const QString& nome) {
  return '"' + QString(nome).replace('"', QLatin1String("\"\"")) + '"';
}

bool listaCampiValida(const QString& lista) {
  const QStringList campi = lista.split(',');
  for (const QString& c : campi)
    if (!IdentificatoreValido(c.trimmed())) return false;
  return !campi.isEmpty();
}

QString listaQuotata(const QString& lista) {
  QStringList out;
  for (const QString& c : lista.split(',')) out << quotato(c);
  return out.join(", ");
}

QString definizioneCampo(const CampoTabella& c) {
  return quotato(c.nome) + ' ' + c.dominio + (c.nonNullo ? " NOT NULL" : "");
}

// The row that marks the structure as current for `versione`.
bool registraVersione(const QSqlDatabase& db, const QString& versione) {
  QSqlQuery q(db);
  q.prepare("INSERT INTO TRACCIATI (VER) VALUES (?)");
  q.addBindValue(versione);
  return q.exec();
}

}  // namespace

struct TDMTracciati::Catalogo {
  struct Campo {
    QString dominio;
    bool nonNullo = false;
  };
  QHash<QString, QHash<QString, Campo>> tabelle;
  QSet<QString> vincoli;
  QSet<QString> indici;
  QSet<QString> generatori;
};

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
  QSqlQuery q(Connessione);
  QString versione = "0.0";
  if (q.exec("SELECT VER FROM TRACCIATI ORDER BY VER")) {
    while (q.next()) versione = q.value(0).toString().trimmed();
  }
  return versione;
}

bool TDMTracciati::EseguiIstruzione(const QString& sql, const QString& rigaErrore) {
  if (EseguiInTransazionePropria(Connessione, sql)) return true;
  StringListErrori << "Errore: " + (rigaErrore.isEmpty() ? sql.section('\n', 0, 0) : rigaErrore);
  return false;
}

void TDMTracciati::EseguiIstruzioni(const QList<IstruzioneSQL>& istruzioni) {
  for (const IstruzioneSQL& i : istruzioni) EseguiIstruzione(i.testo(), i.primaRiga());
}

void TDMTracciati::avanza() {
  if (avanzamento_) avanzamento_->Avanza();
}

// One read of each system table instead of one lookup per object: most of an upgrade of a
// current database is then spent in a handful of queries.
void TDMTracciati::leggiCatalogo(Catalogo& c) {
  c = Catalogo();
  QSqlQuery q(Connessione);
  q.setForwardOnly(true);
  if (q.exec("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
             "TRIM(RF.RDB$FIELD_SOURCE), RF.RDB$NULL_FLAG "
             "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R "
             "ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
             "WHERE R.RDB$VIEW_BLR IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0")) {
    while (q.next())
      c.tabelle[q.value(0).toString()][q.value(1).toString()] =
          Catalogo::Campo{q.value(2).toString(), q.value(3).toInt() == 1};
  }
  if (q.exec("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS"))
    while (q.next()) c.vincoli.insert(q.value(0).toString());
  if (q.exec("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"))
    while (q.next()) c.indici.insert(q.value(0).toString());
  if (q.exec("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"))
    while (q.next()) c.generatori.insert(q.value(0).toString());
}

// A missing table is created with all its fields in one statement: the same table, in the
// same field order, as one field per call, at a fraction of the metadata commits.
void TDMTracciati::creaTabella(const Tabella& t, Catalogo& c) {
  QStringList campi;
  for (const CampoTabella& f : t.campi) campi << definizioneCampo(f);
  if (EseguiInTransazionePropria(Connessione, "CREATE TABLE " + quotato(t.nome) + " (" +
                                                  campi.join(", ") + ")")) {
    auto& tab = c.tabelle[t.nome];
    for (const CampoTabella& f : t.campi) tab[f.nome] = Catalogo::Campo{f.dominio, f.nonNullo};
    return;
  }
  for (const CampoTabella& f : t.campi) AdeguaCampo(Connessione, t.nome, f.nome, f.dominio, f.nonNullo);
}

void TDMTracciati::ApplicaTabelle(const QList<Tabella>& tabelle,
                                  const QList<TriggerTabella>& trigger) {
  Catalogo c;
  leggiCatalogo(c);
  for (const Tabella& t : tabelle) {
    if (t.ricreaOgniVolta) {
      CancellaTriggersPerNomeTabella(t.nome);
      CancellaStoredProcPerNome(QStringLiteral("SP_GEN_%1_ID").arg(t.nome));
      CancellaTabellaPerNome(t.nome);
      leggiCatalogo(c);  // its key and indexes went with it
    }
    const auto esistente = c.tabelle.constFind(t.nome);
    if (esistente == c.tabelle.cend()) {
      creaTabella(t, c);
    } else {
      for (const CampoTabella& f : t.campi) {
        const auto campo = esistente->constFind(f.nome);
        if (campo == esistente->cend()) {
          AdeguaCampo(Connessione, t.nome, f.nome, f.dominio, f.nonNullo);
          continue;
        }
        bool nonNullo = f.nonNullo && !campo->nonNullo;
        // Rows holding null make the change fail only at commit, which leaves the driver's
        // transaction and its locks behind: not tried, and reported by the check below.
        if (nonNullo) {
          QSqlQuery q(Connessione);
          nonNullo = q.exec(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 IS NULL")
                                .arg(quotato(t.nome), quotato(f.nome))) &&
                     !q.next();
        }
        if (campo->dominio != f.dominio || nonNullo)
          AdeguaCampo(Connessione, t.nome, f.nome, f.dominio, nonNullo);
      }
    }
    for (const OggettoTabella& o : t.oggetti) {
      switch (o.tipo) {
        case OggettoTabella::ChiavePrimaria:
          if (!c.vincoli.contains(o.nome)) CreaChiavePrimaria(Connessione, t.nome, o.nome, o.campi);
          break;
        case OggettoTabella::Generatore:
          CreaGeneratore(Connessione, t.nome, o.campi);
          break;
        case OggettoTabella::Indice:
          if (!c.indici.contains(o.nome))
            CreaIndice(Connessione, t.nome, o.campi, false, QString::fromUtf8(o.prefisso));
          break;
        case OggettoTabella::IndiceSeManca:
          if (!c.indici.contains(o.nome)) AdeguaIndice(t.nome, o.campi, o.nome);
          break;
      }
    }
    for (const TriggerTabella& tr : trigger)
      if (qstrcmp(tr.dopoTabella, t.nome) == 0) EseguiIstruzione(tr.istruzione.testo(), tr.istruzione.primaRiga());
  }
  verificaTabelle(tabelle);
}

// The object routines fail silently; what they left undone is found here, so that a
// structure left short never counts as a successful run.
void TDMTracciati::verificaTabelle(const QList<Tabella>& tabelle) {
  Catalogo c;
  leggiCatalogo(c);
  for (const Tabella& t : tabelle) {
    const auto tab = c.tabelle.constFind(t.nome);
    if (tab == c.tabelle.cend()) {
      StringListErrori << "Errore: CREATE TABLE " + QString(t.nome);
      continue;
    }
    for (const CampoTabella& f : t.campi) {
      const auto campo = tab->constFind(f.nome);
      if (campo == tab->cend())
        StringListErrori << QStringLiteral("Errore: ALTER TABLE %1 ADD %2 %3").arg(t.nome, f.nome, f.dominio);
      else if (campo->dominio != f.dominio || (f.nonNullo && !campo->nonNullo))
        StringListErrori << QStringLiteral("Errore: ALTER TABLE %1 ALTER %2 TYPE %3%4")
                                .arg(t.nome, f.nome, f.dominio, f.nonNullo ? " NOT NULL" : "");
    }
    for (const OggettoTabella& o : t.oggetti) {
      switch (o.tipo) {
        case OggettoTabella::ChiavePrimaria:
          if (!c.vincoli.contains(o.nome))
            StringListErrori << QStringLiteral("Errore: ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                                    .arg(t.nome, o.nome, o.campi);
          break;
        case OggettoTabella::Generatore:
          if (!c.generatori.contains(QStringLiteral("GEN_%1_ID").arg(t.nome)))
            StringListErrori << QStringLiteral("Errore: CREATE GENERATOR GEN_%1_ID").arg(t.nome);
          break;
        case OggettoTabella::Indice:
        case OggettoTabella::IndiceSeManca:
          if (!c.indici.contains(o.nome))
            StringListErrori << QStringLiteral("Errore: CREATE INDEX %1 ON %2 (%3)").arg(o.nome, t.nome, o.campi);
          break;
      }
    }
  }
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
  if (titolo() != TitoloProgrammaPrincipale) {
    preparaTracciati();
    return false;
  }
  // The lock comes before any other statement: a copy that waits must hold no table of the
  // structure, or the running upgrade's domain and table changes would wait for it in turn.
  // Its table has a domain of its own, never realigned, and is made with its key in one
  // statement, so two copies starting together cannot both hold a row.
  if (!EsisteDominio(Connessione, BloccoAdeguamento::DominioBlocco))
    EseguiInTransazionePropria(
        Connessione,
        QStringLiteral("CREATE DOMAIN %1 AS VARCHAR(15)").arg(BloccoAdeguamento::DominioBlocco));
  if (!EsisteTabella(BloccoAdeguamento::TabellaBlocco, Connessione))
    EseguiInTransazionePropria(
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
    if (!ottenuto) return false;
  }
  preparaTracciati();

  // Read under the lock: a copy that waited sees the version the other one wrote.
  const bool forza = QFile::exists(trovaFile(cartellaProgramma(), FileForzaRistrutturazione));
  const QString versione = VersioneArchivio();
  if (!forza && VersioneAggiornata(versione, VERSIONE_ARCHIVI)) return false;
  versionePrecedente_ = versione;
  const qsizetype erroriPrima = StringListErrori.size();

  if (!CreaDomini(Connessione, false)) StringListErrori << "Errore: CREATE DOMAIN";
  ricreaManutenzioni_ = decidiRicreaManutenzioni();

  RichiestaAvanzamento progresso;
  progresso.stile = RichiestaAvanzamento::Avvio;
  progresso.massimo = AvanzamentiPassi(passi_, ricreaManutenzioni_);
  avanzamento_ = interazioneAttiva().ApriAvanzamento(progresso);
  for (const Passo& p : passi_) {
    if (p.soloRicreandoManutenzioni && !ricreaManutenzioni_) continue;
    if (p.avanzamento == Passo::PrimaEDopo) avanza();
    p.esegui(*this);
    if (p.avanzamento != Passo::Nessuno) avanza();
  }
  avanzamento_->ImpostaPosizione(avanzamento_->Massimo());
  avanzamento_.reset();

  bool riuscito = StringListErrori.size() == erroriPrima;
  if (riuscito && !forza && !registraVersione(Connessione, VERSIONE_ARCHIVI)) {
    StringListErrori << "Errore: INSERT INTO TRACCIATI (VER) VALUES ('" + VERSIONE_ARCHIVI + "')";
    riuscito = false;
  }
  blocco.rilascia();
  ultimaRiuscita_ = riuscito;

  if (!riuscito) {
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

bool TDMTracciati::ControlloTracciatiIMPODOC() {
  preparaTracciati();
  if (titolo() != TitoloProgrammaPrincipale) return false;
  const QString versione = VersioneArchivio();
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
// table while they exist. Found by their recorded dependencies, never by name.
void TDMTracciati::CancellaDipendenti(const QStringList& tabelle) {
  QStringList trigger, procedure;
  {
    QSqlQuery q(Connessione);
    q.prepare("SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME), RDB$DEPENDENT_TYPE FROM RDB$DEPENDENCIES "
              "WHERE RDB$DEPENDED_ON_NAME = ? AND RDB$DEPENDED_ON_TYPE = 0 "
              "AND RDB$DEPENDENT_TYPE IN (2, 5)");
    for (const QString& t : tabelle) {
      q.addBindValue(t);
      if (q.exec())
        while (q.next()) {
          const QString nome = q.value(0).toString();
          QStringList& lista = q.value(1).toInt() == 2 ? trigger : procedure;
          if (!lista.contains(nome)) lista << nome;
        }
    }
  }
  for (const QString& t : trigger)
    EseguiIstruzione("DROP TRIGGER " + quotatoEsatto(t), "DROP TRIGGER " + t);
  // A procedure called by another one goes only after its caller: retry while drops succeed.
  while (!procedure.isEmpty()) {
    QStringList rimaste;
    for (const QString& p : procedure)
      if (!EseguiInTransazionePropria(Connessione, "DROP PROCEDURE " + quotatoEsatto(p))) rimaste << p;
    if (rimaste.size() == procedure.size()) {
      for (const QString& p : rimaste) StringListErrori << "Errore: DROP PROCEDURE " + p;
      break;
    }
    procedure = rimaste;
  }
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

void TDMTracciati::AdeguaIndice(const QString& tabella, const QString& campo,
                                const QString& nome_indice) {
  const QString nome =
      (nome_indice.trimmed().isEmpty() ? tabella.trimmed() + '_' + campo.trimmed() : nome_indice)
          .trimmed()
          .toUpper();
  if (!IdentificatoreValido(nome) || !IdentificatoreValido(tabella.trimmed()) ||
      !listaCampiValida(campo))
    return;
  QSqlQuery q(Connessione);
  q.prepare("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?");
  q.addBindValue(nome);
  if (!q.exec() || q.next()) return;
  q.finish();
  EseguiInTransazionePropria(Connessione, "CREATE INDEX " + quotato(nome) + " ON " +
                                              quotato(tabella) + " (" + listaQuotata(campo) + ")");
}

void TDMTracciati::CancellaTriggersPerNomeTabella(const QString& tb) {
  QStringList nomi;
  {
    QSqlQuery q(Connessione);
    q.prepare("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
              "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME = ? "
              "ORDER BY RDB$RELATION_NAME, RDB$TRIGGER_NAME");
    q.addBindValue(tb);
    if (q.exec())
      while (q.next()) nomi << q.value(0).toString();
  }
  for (const QString& n : nomi) EseguiIstruzione("DROP TRIGGER " + quotatoEsatto(n), "DROP TRIGGER " + n);
}

void TDMTracciati::CancellaStoredProcPerNome(const QString& nome) {
  bool esiste = false;
  {
    QSqlQuery q(Connessione);
    q.prepare("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ? "
              "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    q.addBindValue(nome.trimmed().toUpper());
    esiste = q.exec() && q.next();
  }
  if (esiste && IdentificatoreValido(nome.trimmed()))
    EseguiIstruzione("DROP PROCEDURE " + quotato(nome), "DROP PROCEDURE " + nome.trimmed().toUpper());
}

void TDMTracciati::CancellaTabellaPerNome(const QString& tb) {
  QString trovata;
  {
    QSqlQuery q(Connessione);
    q.prepare("SELECT FIRST 1 TRIM(RDB$RELATION_NAME) FROM RDB$RELATION_FIELDS "
              "WHERE UPPER(RDB$RELATION_NAME) = UPPER(?)");
    q.addBindValue(tb.trimmed());
    if (q.exec() && q.next()) trovata = q.value(0).toString();
  }
  if (!trovata.isEmpty()) EseguiIstruzione("DROP TABLE " + quotatoEsatto(trovata), "DROP TABLE " + trovata);
}

}  // namespace orv
