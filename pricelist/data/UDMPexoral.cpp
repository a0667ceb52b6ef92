#include "pricelist/data/UDMPexoral.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "core/config/Configurazione.h"
#include "core/util/BloccoStruttura.h"
#include "platform/ConnessioneFb.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "pricelist/data/DatabaseIniziale.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

constexpr char kGenerale[] = "Generale";
constexpr char kFileDb[] = "Pexoral.FDB";
// The lock of the price-list database's structure work (BloccoStrutturaDb).
constexpr char TabellaBloccoListini[] = "LISTINI_BLOCCO";

// Connection parameters of a section, the missing or empty ones taken from Generale.
ParametriDb leggiParametri(const IniFile& ini, const QString& sezione) {
  auto chiave = [&](const char* nome, const QString& predefinito) {
    const QString proprio = ini.valore(sezione, QString::fromLatin1(nome), QString()).trimmed();
    if (!proprio.isEmpty()) return proprio;
    const QString generale = ini.valore(kGenerale, QString::fromLatin1(nome), QString()).trimmed();
    return generale.isEmpty() ? predefinito : generale;
  };
  ParametriDb p;
  p.imposta(cfg::UserName, chiave(cfg::UserName, cfg::UtenteAmministratore));
  p.imposta(cfg::Password, chiave(cfg::Password, cfg::PasswordAmministratore));
  // A section present with an empty Protocol means the embedded engine, as decided for the
  // suite; only a missing key falls back to Generale and then to TCPIP.
  const auto propria = ini.valore(sezione, QString::fromLatin1(cfg::Protocol));
  const auto generale = ini.valore(kGenerale, QString::fromLatin1(cfg::Protocol));
  p.imposta(cfg::Protocol, propria.has_value()    ? propria->trimmed()
                           : generale.has_value() ? generale->trimmed()
                                                  : QStringLiteral("TCPIP"));
  p.imposta(cfg::Server, chiave(cfg::Server, QStringLiteral("localhost")));
  const QString attesa = chiave(cfg::AttesaConnessione, QString());
  if (!attesa.isEmpty()) p.imposta(cfg::AttesaConnessione, attesa);
  p.imposta(cfg::Database, ini.valore(sezione, QString::fromLatin1(cfg::Database), QString()));
  return p;
}

// The default keys of a connection section, as the library writes them.
void scriviSezioneConnessione(IniFile& ini, const QString& sezione, const QString& database,
                              bool cancella) {
  if (cancella && ini.haSezione(sezione)) ini.rimuoviSezione(sezione);
  ini.impostaValore(sezione, "User_name", cfg::UtenteAmministratore);
  ini.impostaValore(sezione, "Password", cfg::PasswordAmministratore);
  ini.impostaValore(sezione, "DriverID", "IB");
  ini.impostaValore(sezione, "InstanceName", "");
  if (!database.isEmpty()) ini.impostaValore(sezione, "Database", database);
}

// The image database sits beside the price lists: only the file name changes, the folder keeps
// its case (paths here are case-sensitive).
QString rinomina(const QString& percorso, const QString& vecchio, const QString& nuovo) {
  return SostituisciNomeFile(percorso, vecchio, nuovo);
}

// The configuration file as the connection looks for it: the one named, else one of that name
// in the program's folder; empty when neither exists.
QString trovaConfigurazione(const QString& file, const QString& cartella) {
  if (QFileInfo(file).isFile()) return file;
  const QString accanto =
      trovaFile(cartella.isEmpty() ? cartellaProgramma() : cartella, QFileInfo(file).fileName());
  return QFileInfo(accanto).isFile() ? accanto : QString();
}

bool connetti(QSqlDatabase& db, const QString& fileConf, const QString& cartella,
              const QString& sezione, const QString& vecchioNome, const QString& nuovoNome,
              bool crea, QString* percorso, int* tipoErrore, QString* errore = nullptr,
              bool* creato = nullptr) {
  auto fallito = [&](FbEsito::Tipo tipo, const QString& perche) {
    if (tipoErrore) *tipoErrore = int(tipo);
    if (errore) *errore = perche;
    return false;
  };
  const QString file = trovaConfigurazione(fileConf, cartella);
  if (file.isEmpty())
    return fallito(FbEsito::Tipo::FileAssente,
                   QStringLiteral("File di configurazione %1 non trovato.").arg(fileConf));
  db.close();
  IniFile ini(file);
  ini.carica();
  ParametriDb p = leggiParametri(ini, sezione);
  if (vecchioNome.compare(nuovoNome, Qt::CaseInsensitive) != 0)
    p.imposta(cfg::Database, rinomina(p.valore(cfg::Database), vecchioNome, nuovoNome));
  DestinazioneDb d = DestinazioneDa(p);
  if (percorso) *percorso = d.percorso;
  if (d.percorso.isEmpty())
    return fallito(FbEsito::Tipo::FileAssente,
                   QStringLiteral("Nessun database indicato nella sezione [%1] di %2.")
                       .arg(sezione, file));
  // A local database is only ever made in a folder that is there: a missing folder means
  // settings that point elsewhere than intended.
  if (d.embedded && !QFileInfo::exists(d.percorso) && !QFileInfo(d.percorso).absoluteDir().exists())
    return fallito(FbEsito::Tipo::FileAssente,
                   QStringLiteral("La cartella del database %1 non esiste.").arg(d.percorso));
  // Created only when the engine finds no file: one that exists but does not open is reported.
  d.creaDatabase = false;
  FbEsito esito = ApriConnessione(db, d);
  if (!esito.ok && crea && esito.tipo == FbEsito::Tipo::FileAssente) {
    d.creaDatabase = true;
    esito = ApriConnessione(db, d);
    if (creato) *creato = esito.ok;
  }
  if (esito.ok) return true;
  return fallito(esito.tipo, esito.messaggio);
}

}  // namespace

TDMPexoral::TDMPexoral(const AvvioListini& avvio, QObject* parent) : QObject(parent) {
  // Connection names unique per live module: several modules may share one process.
  const QString n = QString::number(reinterpret_cast<quintptr>(this), 16);
  nomeConnessione_ = QStringLiteral("orv_listini_") + n;
  nomeConnessioneImmagini_ = QStringLiteral("orv_listini_img_") + n;
  connessione_ = QSqlDatabase::addDatabase("QIBASE", nomeConnessione_);
  connessioneImmagini_ = QSqlDatabase::addDatabase("QIBASE", nomeConnessioneImmagini_);

  Lettere = listino::Lettere();
  CampiListino = listino::CampiListino();
  PRGDIR = avvio.cartellaProgramma.isEmpty() ? cartellaProgramma() : avvio.cartellaProgramma;
  Progetto = avvio.progetto;
  Is_DLL = avvio.isDll;
  VERSIONE_ARCHIVI = QStringLiteral("4.0.2.0");
  FILE_CONFIGURAZIONE = trovaFile(PRGDIR, cfg::FileConfigurazione);
  SEZIONE_CONFIGURAZIONE = QStringLiteral("Listini");
  // Addresses of the download server: configured values, none built in.
  LeggiImpostazioniScaricamento();
  preparaTabelleMemoria();
}

TDMPexoral::~TDMPexoral() {
  DataModuleDestroy();
  connessione_ = QSqlDatabase();
  connessioneImmagini_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(nomeConnessione_);
  QSqlDatabase::removeDatabase(nomeConnessioneImmagini_);
}

Interazione& TDMPexoral::interazione() const {
  return interazione_ ? *interazione_ : InterazioneAttiva();
}

void TDMPexoral::avvisa(const QString& testo) { interazione().Avviso(testo); }

void TDMPexoral::ValoriDellaLibreria() {
  Progetto = QStringLiteral("Quillo");
  Is_DLL = QStringLiteral("SI");
  CartellaTemporanea = QDir(GetSpecialFolder(26)).filePath(Progetto + QStringLiteral("LIS/TEMP"));
  CartellaExport = QDir(GetSpecialFolder(0)).filePath(QStringLiteral("EXPORT"));
  InfoTracciato = QStringLiteral("1.0");
  QDir().mkpath(CartellaTemporanea);
}

bool TDMPexoral::ChiediRoba(const QString& contenuto, const QString& istruzione, int tipo,
                            const QVariant& iniziale, QVariant& risultato) {
  if (tipo < DomandaValore::Data || tipo > DomandaValore::Scelta) return false;
  DomandaValore d;
  d.contenuto = contenuto;
  d.istruzione = istruzione;
  d.tipo = tipo;
  d.iniziale = iniziale;
  return interazione().ChiediValore(d, risultato);
}

bool TDMPexoral::apriConnessione(QSqlDatabase& db, const QString& sezione,
                                 const QString& vecchioNome, const QString& nuovoNome, bool crea,
                                 QString* percorso, int* tipoErrore, QString* errore,
                                 bool* creato) {
  return connetti(db, FILE_CONFIGURAZIONE, PRGDIR, sezione, vecchioNome, nuovoNome, crea,
                  percorso, tipoErrore, errore, creato);
}

bool ConnettiDB(QSqlDatabase& connessione, const QString& file_conf, const QString& sezione,
                const QString& nome_file_1, const QString& nome_file_2, bool crea_db,
                const QString& cartellaProgramma) {
  return connetti(connessione, file_conf, cartellaProgramma, sezione, nome_file_1, nome_file_2,
                  crea_db, nullptr, nullptr);
}

void ScriviSezioneConnessione(const QString& file, const QString& sezione,
                              const QString& database, bool cancella) {
  if (sezione.isEmpty()) return;
  IniFile ini(file);
  ini.carica();
  scriviSezioneConnessione(ini, sezione, database, cancella);
  ini.salva();  // errors ignored: the connection that follows tells
}

bool TDMPexoral::DataModuleCreate() {
  ultimoErrore_.clear();
  // Default path of the database.
  QString predefinito = trovaFile(unisciPercorso(PRGDIR, "Archivio"), kFileDb);
  if (Is_DLL == QLatin1String("SI")) predefinito = trovaFile(PRGDIR, kFileDb);
  if (!QFileInfo::exists(predefinito)) predefinito = trovaFile(PRGDIR, kFileDb);

  // Errors writing the file are ignored: the connection that follows tells.
  if (!QFileInfo::exists(FILE_CONFIGURAZIONE)) {
    // A fresh installation works on the embedded engine (nothing asks for a server).
    IniFile ini(FILE_CONFIGURAZIONE);
    scriviSezioneConnessione(ini, kGenerale, QString(), false);
    ini.impostaValore(kGenerale, cfg::Protocol, "Local");
    scriviSezioneConnessione(ini, SEZIONE_CONFIGURAZIONE, predefinito, false);
    ini.salva();
  }

  int tipo = 0;
  QString percorso, errore;
  databaseCreato_ = false;
  bool connesso = apriConnessione(connessione_, SEZIONE_CONFIGURAZIONE, QString(), QString(), true,
                                  &percorso, &tipo, &errore, &databaseCreato_);
  if (!connesso && percorso.isEmpty()) {
    // A configuration written by another program may name no database here: it gets the
    // default one, and nothing else of the file changes.
    IniFile ini(FILE_CONFIGURAZIONE);
    ini.carica();
    ini.impostaValore(SEZIONE_CONFIGURAZIONE, QString::fromLatin1(cfg::Database), predefinito);
    ini.salva();
    connesso = apriConnessione(connessione_, SEZIONE_CONFIGURAZIONE, QString(), QString(), true,
                               &percorso, &tipo, &errore, &databaseCreato_);
  }
  if (!connesso) {
    const auto t = FbEsito::Tipo(tipo);
    ultimoErrore_ = QStringLiteral("Impossibile connettersi al DB.\rL'applicazione verrà arrestata.");
    // The engine's reason on the next line; a file is named too. The settings stay as they
    // are either way.
    if (t != FbEsito::Tipo::Rete && t != FbEsito::Tipo::Login)
      ultimoErrore_ += QStringLiteral("\rDatabase dei listini: %1\r%2\rLe impostazioni in %3 non "
                                      "sono state modificate.")
                           .arg(percorso, errore, FILE_CONFIGURAZIONE);
    else if (!errore.isEmpty())
      ultimoErrore_ += '\r' + errore;
    avvisa(ultimoErrore_);
    return false;
  }
  percorsoDatabase_ = percorso;

  // Two desks starting together on a new database: the second waits for the first one's
  // structure, then finds it made.
  BloccoStrutturaDb blocco(connessione_, QString::fromLatin1(TabellaBloccoListini));
  if (!blocco.acquisisci(AttesaBloccoStrutturaPredefinitaMs)) {
    ultimoErrore_ = QStringLiteral("Il database dei listini %1 non è utilizzabile: va controllato."
                                   "\r%2")
                        .arg(percorso, blocco.errore());
    avvisa(ultimoErrore_);
    return false;
  }
  // Each structure step is checked: a database that cannot take them is not a usable one.
  QString errorePasso;
  bool struttura = CreaOggettiIniziali(connessione_, &errorePasso);
  if (struttura && !CreaModificaTabelleConfigurazione()) {
    struttura = false;
    errorePasso = ultimoErrore_;
  }
  if (struttura && !CreaTriggerSchedeSconto(connessione_, &errorePasso)) struttura = false;
  if (!struttura) {
    ultimoErrore_ = QStringLiteral("Il database dei listini %1 non è utilizzabile: va controllato."
                                   "\r%2")
                        .arg(percorso, errorePasso);
    avvisa(ultimoErrore_);
    return false;
  }
  const bool ok = manutenzioneListini();
  caricaElenchi();
  return ok;
}

bool TDMPexoral::manutenzioneListini() {
  QSqlQuery gruppi(connessione_);
  if (!gruppi.exec("Select distinct(GRUPPO) from ELENCOLIS")) {
    ultimoErrore_ = TestoErrore(gruppi.lastError());
    return false;
  }
  QStringList elenco;
  while (gruppi.next()) elenco << gruppi.value(0).toString().trimmed();
  gruppi.finish();

  bool ok = true;
  bool versioneLetta = false;
  QString versione;
  auto leggiVersione = [&] {
    bool riuscito = false;
    const QVariant v = sql::Valore(connessione_, "Select VERSIONE_PRG from TRACCIATO", {}, &riuscito);
    versioneLetta = riuscito && v.isValid();
    versione = v.toString().trimmed();
  };
  leggiVersione();
  std::unique_ptr<Avanzamento> gauge;
  for (const QString& gruppo : elenco) {
    if (gruppo.isEmpty()) continue;
    // The DEFAULT sheet of every group, written with its own transaction.
    const QVariant esiste = sql::Valore(
        connessione_, "Select count(*) from SCHEDESCONTO where IDSCHEDA='DEFAULT' and LISTINO=?",
        {gruppo});
    if (esiste.toInt() == 0)
      sql::Esegui(connessione_,
                  "Insert into SCHEDESCONTO (ID, IDSCHEDA, LISTINO, SUBSTBASE, SUBSTEXTRA) "
                  "values (0, 'DEFAULT', ?, 'N', 'N')",
                  {gruppo});
    if (!versioneLetta) {
      sql::Esegui(connessione_, "Insert into TRACCIATO (VERSIONE_PRG) values ('0000')");
      leggiVersione();
    }
    if (ok && versione < VERSIONE_ARCHIVI) {
      if (!gauge && elenco.size() > 3) {
        RichiestaAvanzamento r;
        r.titolo = QStringLiteral("Adeguamento archivi...");
        r.massimo = int(elenco.size());
        gauge = interazione().ApriAvanzamento(r);
      }
      QString errore;
      if (listino::NormalizzaGruppo(gruppo, &errore).isEmpty()) {
        // One list that can never have tables keeps neither the others nor the module from
        // working: it is told and left out.
        avvisa(errore);
      } else if (!AdeguaTabellaListino(listino::PrefissoGruppo(gruppo))) {
        ok = false;
      }
      if (gauge) gauge->Avanza();
    }
  }
  if (gauge) gauge->Chiudi();
  // The version moves forward only when every list was brought up to date; a failed list is
  // tried again at the next start.
  if (ok) {
    if (!versioneLetta)
      sql::Esegui(connessione_, "Insert into TRACCIATO (VERSIONE_PRG) values (?)",
                  {VERSIONE_ARCHIVI});
    else if (versione != VERSIONE_ARCHIVI)
      sql::Esegui(connessione_, "Update TRACCIATO set VERSIONE_PRG=?", {VERSIONE_ARCHIVI});
  } else {
    avvisa(QStringLiteral("Adeguamento archivi non riuscito.\r%1").arg(ultimoErrore_));
  }
  return ok;
}

void TDMPexoral::caricaElenchi() {
  ListiniPresenti.clear();
  QSqlQuery q(connessione_);
  if (q.exec("select GRUPPO from (select distinct(gruppo), 1 as ordinamento  from elencolis "
             "where gruppo='LISTINI_METEL' union  select distinct(gruppo), 2 as ordinamento "
             "from elencolis where gruppo<>'LISTINI_METEL')  order by ordinamento")) {
    while (q.next()) ListiniPresenti << q.value(0).toString().trimmed();
  }
  EsportaInBaseAScheda.clear();
  EsportaInBaseAListino.clear();
  ListaSchedeSconto = QStringList{QStringLiteral("DEFAULT")};
  if (q.exec("Select distinct(IDSCHEDA) from SCHEDESCONTO where IDSCHEDA<>'DEFAULT' "
             "order by IDSCHEDA")) {
    while (q.next()) ListaSchedeSconto << q.value(0).toString().trimmed();
  }
  ListaNomiLogiciSchedeSconto.clear();
  for (const QString& s : ListaSchedeSconto)
    ListaNomiLogiciSchedeSconto << Calc_Nome_Logico_Scheda_Sconto(s);
  Scheda_Sconto_Attiva = IniLeggiValore(FILE_CONFIGURAZIONE, SEZIONE_CONFIGURAZIONE,
                                        "SchedaScontiDefault", "DEFAULT");
  if (Scheda_Sconto_Attiva != QLatin1String("DEFAULT")) impostaSchedaIniziale();
}

void TDMPexoral::AfterCreate() {
  if (afterCreateFatto_) return;
  afterCreateFatto_ = true;
  int tipo = 0;
  QString percorso;
  // The image database is made and completed under the price lists' lock: of two first starts
  // the second finds it whole.
  BloccoStrutturaDb blocco(connessione_, QString::fromLatin1(TabellaBloccoListini));
  if (connessione_.isOpen() && !blocco.acquisisci(AttesaBloccoStrutturaPredefinitaMs)) {
    ImmaginiArticoli = false;
    return;
  }
  const bool ok = apriConnessione(connessioneImmagini_, SEZIONE_CONFIGURAZIONE, "PEXORAL.FDB",
                                  "PEXORAL_I.FDB", true, &percorso, &tipo);
  if (ok) DoTracciatiImmagine();
  ImmaginiArticoli = ok;
}

void TDMPexoral::DataModuleDestroy() {
  while (dllHandle_TermoIdraulica_) DeallocaDllTermoIdraulica();
  if (connessione_.isOpen()) connessione_.close();
  if (connessioneImmagini_.isOpen()) connessioneImmagini_.close();
}

QString TDMPexoral::Calc_Nome_Logico_Scheda_Sconto(const QString& nome) {
  QString s = nome;
  for (const QChar c : {QChar(' '), QChar('.'), QChar('-'), QChar('/'), QChar('\\')})
    s.replace(c, QChar('_'));
  s.replace(QStringLiteral("ò"), "O");
  s.replace(QStringLiteral("à"), "A");
  s.replace(QStringLiteral("è"), "E");
  s.replace(QStringLiteral("é"), "E");
  s.replace(QStringLiteral("ù"), "U");
  s = s.toUpper();
  QString r;
  for (const QChar c : s)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_') r += c;
  return QStringLiteral("MenuItem_") + r;
}

QString TDMPexoral::NomeCompValido(const QString& testo) {
  QString r;
  for (QChar c : testo) {
    if (c == ' ') c = '_';
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        c == '-' || c == '_')
      r += c;
  }
  return r;
}

QString TDMPexoral::GetNomeTabella(const QString& gruppo, const QString& sigla) {
  return orv::GetNomeTabella(gruppo, sigla);
}

}  // namespace orv
