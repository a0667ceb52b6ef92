/*
 * Builds the application's main data module, opens its databases in stages and gives the other
 * layers one object to call for work done elsewhere. The constructor runs DMCreate, which prepares
 * tables, closed connections and callbacks. AfterCreate then reads the settings, opens the main
 * archive and brings its structure up to date, and AfterCheckRegistrazioni opens two more
 * databases. The connections, the configuration path and the last connection failure reason are
 * shared by these steps, so their order matters. Most of the remaining methods hold no logic: they
 * look up a registered service by its interface and pass the arguments on. The destructor undoes
 * the set-up in an order that keeps the connections usable until their last user is gone.
 */
#include "core/datamodule/TDM_RK.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "core/bindings/LibrerieEsterne.h"
#include "core/config/Configurazione.h"
#include "core/config/Connessioni.h"
#include "core/config/DatabaseLocale.h"
#include "core/datamodule/Login.h"
#include "core/stampa/RegoleStampa.h"
#include "core/stampa/StampaDocumentoReport.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Query.h"
#include "core/util/Scaricamento.h"
#include "platform/FormatoItaliano.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// The module that DM_RK() hands out. It is a plain pointer that owns nothing: ImpostaDM_RK sets
// it, and the destructor clears it when it still points to the module being destroyed.
TDM_RK* gDM = nullptr;

constexpr char kIndirizzoTabelleFPA[] = "IndirizzoTabelleFPA";

}  // namespace

// Null until ImpostaDM_RK has been called, and again once the registered module is destroyed, so
// code that can run at those times must test it.
TDM_RK* DM_RK() { return gDM; }
// Takes no ownership and does not destroy a module set earlier; the latest call wins.
void ImpostaDM_RK(TDM_RK* dm) { gDM = dm; }

// Leaves a module whose connections are registered but closed. AfterCreate must run, and return
// true, before the main archive is used.
TDM_RK::TDM_RK(TDMSkin* skin, const QString& cartellaProgramma, const QString& cartellaUtente,
               QObject* parent)
    : QObject(parent), skin_(skin), cartellaUtente_(cartellaUtente) {
  setObjectName("DM_RK");
  // The orv:: prefix is needed because the parameter has the same name as the function and hides
  // it. An empty argument means the folder that function finds.
  Cartella_Programma = cartellaProgramma.isEmpty() ? orv::cartellaProgramma() : cartellaProgramma;
  DMCreate();
}

// The order here is a chain of dependencies: the USERS row needs an open connection, child objects
// may read settings, services hold copies of the connections, and only then can the connections be
// removed. The children list is read again on each pass because deleting a child takes it off the
// list and its destructor may delete others too.
TDM_RK::~TDM_RK() {
  // Runs before anything is released, since at logout it deletes a row through Connessione.
  DataModuleDestroy();
  // The windows and registries it owns go first, while the connections and settings they may
  // still read are there.
  while (!children().isEmpty()) delete children().constFirst();
  // The services hold tables, prepared statements and copies of the connections.
  servizi_.svuota();
  // Ends the life of the table that TMemoArticolo() returned by reference; no reference to it may
  // be kept past this point.
  memoArticolo_.reset();
  for (auto* t : {&TListaDocDM, &TDettDocDM, &TMemAppoggioRighe, &TMemDocSuDB}) t->reset();
  // Qt wants every handle to a named connection gone before removeDatabase, otherwise it warns and
  // queries still using the connection stop working. Hence close, then replace the member with an
  // empty handle, then remove by name.
  for (QSqlDatabase* c : {&Connessione, &ConneDocExt, &ConnessioneLudrafin,
                          &ConnessioneDocGrossisti, &ConneListini}) {
    // Copied first because the empty handle assigned below no longer knows the name.
    const QString nome = c->connectionName();
    c->close();
    *c = QSqlDatabase();
    if (!nome.isEmpty()) QSqlDatabase::removeDatabase(nome);
  }
  // A module that was never registered, or was replaced by another, must not clear the pointer to
  // the one in use.
  if (gDM == this) gDM = nullptr;
}

// Closes the user session. The lists are cleared in any case; the external libraries and the USERS
// row are touched only after a login. It can be called more than once: the first call resets
// Logato, so a later one, such as the destructor's, stops after the lists.
void TDM_RK::DataModuleDestroy() {
  for (QStringList* l : {&ListaGrossisti, &ListaIconeGrossisti, &CodificaGrossistiImpoDoc,
                         &ListaGrossistiCODICE2, &ListaGrossistiLISTINI})
    l->clear();
  if (!Logato) return;
  ChiudiLibrerie();
  // A failure leaves the row; the next login of this workstation overwrites it.
  if (Connessione.isOpen())
    EseguiSQL(QStringLiteral("delete from USERS where UTENTE=:P0"), Connessione,
              QVariantList{ChiaveUtenteUSERS()}, QVariantList{1});
  Logato = false;
}

// Identifies this user on this workstation in USERS. Only the user name is put in capitals and the
// address follows with no separator: user "cassa1" gives "CASSA1" and then the address text. The
// delete at logout finds the row by this exact text, so the code that inserts the row must build
// the key the same way.
QString TDM_RK::ChiaveUtenteUSERS() { return GetUtenteWindows().toUpper() + PrimoIndirizzoIp(); }

// Asks for a path in one of two ways. With tipo 0 the window layer shows its file chooser and
// CompletaFileOrigine finishes the answer, taking must_exists into account. With tipo 1 a general
// dialog of type 10 is used, which gets only the title, default_dir and force_ext. Any other tipo
// returns an empty string without asking.
QString TDM_RK::Aprifile(const QString& default_dir, const QString& default_file,
                         const QString& titolo, const QString& force_ext,
                         const QString& force_ext_descr, bool must_exists, int tipo) {
  if (tipo == 0)
    return CompletaFileOrigine(servizio<IFinestreDM>().ScegliFileOrigine(
                                   default_dir, default_file, titolo, force_ext, force_ext_descr),
                               must_exists);
  if (tipo != 1) return {};
  QVariant risposta;
  // Only 1 counts as a confirmed choice; any other result gives an empty path, which callers must
  // read as "nothing chosen".
  if (DoDialogs(10, titolo, QVariantList{default_dir, force_ext}, QVariantList{}, QVariant(),
                risposta, true) != 1)
    return {};
  // The dialog may answer with a list or with a single text. A plain string gives an empty list in
  // toList(), so the text itself is returned then; from a list only the first entry is used, so
  // with two files chosen the second is dropped.
  const QVariantList scelti = risposta.toList();
  return scelti.isEmpty() ? risposta.toString() : scelti.constFirst().toString();
}

// The part of the set-up that needs no open database. Later lines depend on earlier ones: the
// configuration path must be known before the FatturaPA settings are read, and the temporary
// folder before the object that stores its tables there is built.
void TDM_RK::DMCreate() {
  librerie_ = std::make_unique<LibrerieEsterne>();
  TMemLudrafinTemporanea = std::make_unique<MemTable>();
  for (auto* t : {&TListaDocDM, &TDettDocDM, &TMemAppoggioRighe, &TMemDocSuDB})
    *t = std::make_unique<MemTable>();
  AmministrazioneSbloccata = false;
  UltUpdClienti = QDateTime::currentDateTime();
  // The structure version that AfterCreate passes to ControlloTracciati for the main archive.
  VERSIONE_ARCHIVI = QStringLiteral("5.64");
  CreaArticoliAutomatico = true;
  Preleva_Campi_Cliente = {"PROGRESSIVO", "RAGSOC", "CAP",      "NAZIONE",   "CITTA",
                           "PROV",        "PIVA",   "CFISC",    "TELEF",     "TELEF2",
                           "CELLULARE",   "FAX",    "EMAIL",    "EMAILCERT", "LISTINO",
                           "PROVVBASE",   "IDPADRE", "INDIRIZZO"};
  // Set before anything below reads it. The connection callback and the download callback use the
  // member when they run, not a copy made here.
  FILE_CONFIGURAZIONE = trovaFile(Cartella_Programma, cfg::FileConfigurazione);
  // One named connection per database, unique to this module.
  const QString prefisso = QStringLiteral("DM_RK_%1_").arg(reinterpret_cast<quintptr>(this));
  // QIBASE is Qt's InterBase/Firebird driver. addDatabase only registers the connection under its
  // name and opens nothing. Registering a name that already exists would replace the earlier
  // connection, so the prefix contains the address of this object: two modules alive together
  // cannot take each other's connections.
  Connessione = QSqlDatabase::addDatabase("QIBASE", prefisso + "Connessione");
  ConneDocExt = QSqlDatabase::addDatabase("QIBASE", prefisso + "ConneDocExt");
  ConnessioneLudrafin = QSqlDatabase::addDatabase("QIBASE", prefisso + "ConnessioneLudrafin");
  ConnessioneDocGrossisti =
      QSqlDatabase::addDatabase("QIBASE", prefisso + "ConnessioneDocGrossisti");
  // Registered with the others but opened on request, by ConnettiListini.
  ConneListini = QSqlDatabase::addDatabase("QIBASE", prefisso + "ConneListini");
  // All the connections of this module are opened through this callback, which connetti() calls.
  // It captures the module itself, so it must not be copied to a place that outlives it.
  connettore_ = [this](QSqlDatabase& conn, const QString& file, bool soloLettura,
                       const QString& nomeFile, const QString& sezioneBase,
                       const QString& sezione) {
    AmbienteConnessione ambiente;
    ambiente.cartellaProgramma = Cartella_Programma;
    // The reason for a failure is written into the module's member, not into a local, because
    // conMotivo() reads it after the callback has returned.
    ambiente.motivo = &motivoConnessione_;
    // Each message goes out as a signal and is then shown to the user, whose answer is returned
    // because the connection code may offer buttons to choose from.
    ambiente.messaggio = [this](const QString& testo, int tipo, const QString& pulsanti) {
      emit avviso(testo);
      return interazione().Messaggio(testo, tipo, pulsanti);
    };
    // Without the window layer there is no settings window to offer.
    if (finestreDM())
      ambiente.mostraImpostazioni = [this](const QString& f, const QString& s, const QString& d) {
        // The service is looked up when the settings window is really wanted, not when the
        // callback is built.
        servizio<IFinestreDM>().ImpostazioniConnessione(f, s, d);
      };
    return ConnettiDatabase(conn, file, soloLettura, nomeFile, sezioneBase, sezione, ambiente);
  };
  // Tests only that the library file is there; nothing is loaded at this point.
  GoogleContactsAttivato =
      QFile::exists(trovaFile(Cartella_Programma, QStringLiteral("libDLLGoogleContacts.so")));
  // A folder given to the constructor wins over the default user folder. AfterCreate also falls
  // back on this folder for the grid settings.
  Cartella_Temporanea_Locale = cartellaUtente_.isEmpty() ? cartellaUtente() : cartellaUtente_;
  assicuraCartella(Cartella_Temporanea_Locale);
  // Gets the folder for the tables, the address to fetch them from and the function that downloads
  // them. The address is read once, here, so a change in the configuration file is seen only by a
  // new module, while the three time limits are read again at every download.
  tabelleFPA_ = std::make_unique<TabelleFPA>(
      Cartella_Temporanea_Locale,
      IniLeggiValore(FILE_CONFIGURAZIONE, cfg::Generale, kIndirizzoTabelleFPA,
                     TabelleFPA::IndirizzoPredefinito),
      [this](const QString& url, const QString& dest) {
        // Tested before the progress window opens, so that working offline ends the download at
        // once with false and shows nothing.
        if (!InternetConnesso()) return false;
        RichiestaAvanzamento r;
        r.titolo = QStringLiteral("Aggiornamento tabelle FatturaPA");
        // Kept in a local until the function returns, because ScaricaFile receives only a bare
        // pointer to it.
        const std::unique_ptr<Avanzamento> avanzamento = interazione().ApriAvanzamento(r);
        LimitiScaricamento limiti;
        // When the settings are absent the limits are 1 for connecting, 120 for the whole download
        // and 10 for a stall. The short connection limit keeps an unreachable server from holding
        // up the start.
        limiti.connessione = IniLeggiIntero(FILE_CONFIGURAZIONE, cfg::AttesaConnessioneTabelleFPA, 1);
        limiti.totale = IniLeggiIntero(FILE_CONFIGURAZIONE, cfg::AttesaTotaleTabelleFPA, 120);
        limiti.stallo = IniLeggiIntero(FILE_CONFIGURAZIONE, cfg::AttesaStalloTabelleFPA, 10);
        return ScaricaFile(url, dest, avanzamento.get(), limiti);
      });
}

// An object set on this module takes precedence over the application-wide one. The choice is made
// on each call, so a replacement takes effect at the next message.
Interazione& TDM_RK::interazione() const {
  return interazione_ ? *interazione_ : InterazioneAttiva();
}

// The signal is emitted first, so slots connected directly have run before the message appears and
// can record it even if the message then waits for the user.
void TDM_RK::avvisa(const QString& testo) {
  emit avviso(testo);
  interazione().Avviso(testo);
}

// Tries to open one connection for reading and writing and reports every failure as false,
// exceptions included, so callers have a single case to handle. It shows no warning of its own:
// the caller decides how serious the failure is.
bool TDM_RK::connetti(QSqlDatabase& conn, const QString& nomeFile, const QString& sezioneBase,
                      const QString& sezione) {
  if (!connettore_) return false;
  // Without this, a failure that leaves no reason would be reported with the reason of an earlier
  // one.
  motivoConnessione_.clear();
  try {
    return connettore_(conn, FILE_CONFIGURAZIONE, false, nomeFile, sezioneBase, sezione);
  } catch (...) {
    return false;  // an error counts as a failed connection
  }
}

// Adds the reason of the latest connetti() call on a new line: a message "A" with the reason "B"
// becomes "A\rB". The next connetti() clears the reason, so call this straight after the failure.
QString TDM_RK::conMotivo(const QString& messaggio) const {
  return motivoConnessione_.isEmpty() ? messaggio : messaggio + '\r' + motivoConnessione_;
}

// A folder that cannot be created never stops the start. With messaggi false the failure passes in
// silence.
void TDM_RK::creaCartella(const QString& cartella, bool messaggi) {
  if (!assicuraCartella(cartella) && messaggi)
    avvisa(QStringLiteral("Impossibile creare cartella: \r") + cartella);
}

// The second stage of the start, to be run once after construction. False means the application
// cannot go on: the main archive did not open, it is unreadable, or its default records could not
// be written. Trouble with the external documents database only gives a warning.
bool TDM_RK::AfterCreate() {
  // Read once: every value below comes from this copy.
  IniFile f(FILE_CONFIGURAZIONE);
  f.carica();
  Cartella_Stampa_Old = IniLeggiValore(f, cfg::ModuliDiStampa);
  Cartella_Documenti = IniLeggiValore(f, cfg::Documenti);
  Cartella_Doc_Ext = IniLeggiValore(f, cfg::CartellaDocExt);
  Cartella_Griglie = IniLeggiValore(f, cfg::ImpostazioniGriglie);
  // Guarantees a path for the creation of the folder further down, even when the setting is
  // missing.
  if (Cartella_Griglie.isEmpty())
    Cartella_Griglie = QDir(Cartella_Temporanea_Locale).filePath(QStringLiteral("Griglie"));
  FlagAggioCosti = IniLeggiValore(f, cfg::ArticoliAggioCosti);
  FlagAggioPrezzi = IniLeggiValore(f, cfg::ArticoliAggioPrezzi);
  Conversioni = IniLeggiValore(f, cfg::DatabaseConversioni);
  GrossistiAttivi = IniLeggiValore(f, cfg::GrossistiAttivi);
  ObsolescenzaPrezzi = IniLeggiIntero(f, cfg::ObsolescenzaPrezzi, 0);
  SchedaScontiPredefinita = IniLeggiValore(f, cfg::SchedaScontiDefault);
  // Only a capital "S" turns this on; a missing value, "s" or "1" leaves it off. The same holds
  // for the automatic reference rows on the next line, whereas ForzaKQ below is turned on by "1".
  DragCosto = IniLeggiValore(f, cfg::DragCosto) == QLatin1String("S");
  Do_RigheRiferimento_Auto = IniLeggiValore(f, cfg::RiferimentiAutomatici) == QLatin1String("S");
  CampoTotalizzazioni = IniLeggiValore(f, cfg::CampiTotalizzazioni);
  // The default is a path inside the program folder, known only at run time, so it is passed here
  // explicitly.
  NoteCommessa = f.valore(cfg::NoteCommessa.sezione, cfg::NoteCommessa.chiave,
                          QDir(Cartella_Programma).filePath(cfg::NoteCommessaFile));
  Voce_Menu_Rapportini = IniLeggiValore(f, cfg::VoceMenuRapportini);
  ForzaKQ = IniLeggiValore(f, cfg::ForzaKQ) == QLatin1String("1");
  ScontiCGM = IniLeggiValore(f, cfg::PoliticaSconti);
  Conversioni2 = IniLeggiValore(f, cfg::ConversioneArticoli);

  // Folder messages only for an installed program, not for a copy run from elsewhere.
  const bool messaggi = QCoreApplication::applicationFilePath().toUpper().contains("ORVILANT");
  creaCartella(Cartella_Griglie, messaggi);
  // Without this test an empty setting would create the five subfolders relative to the current
  // working directory.
  if (!Cartella_Documenti.isEmpty()) {
    // The parent comes first, then the subfolders inside it.
    creaCartella(Cartella_Documenti, messaggi);
    for (const char* sotto : {"Articoli", "Soggetti", "Documenti", "Cantieri", "Impianti"})
      creaCartella(QDir(Cartella_Documenti).filePath(sotto), messaggi);
  }

  // Everything after this point needs the main archive, so this is the one connection whose
  // failure ends the start.
  if (!connetti(Connessione, cfg::Archivio.file, QString(), cfg::Archivio.sezione)) {
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB \"Archivio\".\rL'applicazione "
                                    "verrà arrestata.")));
    return false;
  }
  // Only a warning: ConnettiDocExt() tries again when the database is needed later.
  if (!connetti(ConneDocExt, cfg::DocExt.file, cfg::Archivio.sezione, cfg::DocExt.sezione))
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB \"DocExtOV\".\rL'applicazione "
                                    "potrebbe non funzionare correttamente.")));

  IStrutturaDatabase& struttura = servizio<IStrutturaDatabase>();
  // The result is used twice below: true leads to the default records being written and to a
  // forced download of the FatturaPA tables.
  const bool aggiornato = struttura.ControlloTracciati(Connessione, VERSIONE_ARCHIVI);
  // Asked after the structure check. This exit shows no message here, unlike the other two that
  // return false.
  if (struttura.ArchivioIlleggibile()) return false;
  // Also when an earlier start left them incomplete.
  if (aggiornato || struttura.RecordPredefinitiDaCompletare(Connessione)) {
    QStringList errori;
    // On failure the collected errors are shown together, one per line, and the start ends.
    if (!struttura.DoRecordPredefiniti(Connessione, &errori)) {
      avvisa(errori.join('\r'));
      return false;
    }
  }
  // A changed archive forces a new download. On an ordinary start the tables are instead looked at
  // when the company parameters are opened, without forcing.
  if (aggiornato) AggiornaTabelleFPA(true);

  // Any error opening it is ignored: the module stays, its users check it before reading.
  if (!_DMSQLite) _DMSQLite = TDM_SQLite::CreaDaConfigurazione(FILE_CONFIGURAZIONE, this);

  ListaGrossistiCODICE2 = {"Dravoni", "LISTINO_Dravoni", "Halveno", "LISTINO_Halveno",
                           "Pelvaro", "LISTINO_Pelvaro", "MAZZI", "SONEPAR", "MAZZI-SONEPAR",
                           "ELETTROVENETA", "MARCHIOL", "SONEPAR", "LELETTRICA"};
  const QStringList righe = f.righeSezione(cfg::AssociaDocumentiSezione);
  // The three lists run in parallel: position i in each belongs to the same configuration line, so
  // they must be cleared, filled and changed together. Clearing them first keeps a second run from
  // doubling the entries.
  AssociaDocumenti_1.clear();
  AssociaDocumenti_2.clear();
  AssociaDocumenti_3.clear();
  for (const QString& r : righe) {
    // One line yields three parts, stored at the same position: with two lines in the section,
    // element 1 of the lists holds the origin, destination and action of the second line.
    const AssociazioneDocumenti a = DividiAssociazione(r);
    AssociaDocumenti_1 << a.origine;
    AssociaDocumenti_2 << a.destinazione;
    AssociaDocumenti_3 << a.azione;
  }
  return true;
}

// The third stage, for two databases the application can start without. Each failure gives a
// warning and the method goes on; no result tells the caller, who has to look at the connections.
void TDM_RK::AfterCheckRegistrazioni() {
  if (!connetti(ConnessioneLudrafin, cfg::Ludrafin.file, cfg::Archivio.sezione,
                cfg::Ludrafin.sezione))
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB \"LUDRAFIN\".\rL'applicazione "
                                    "potrebbe non funzionare correttamente.")));
  // The structure check belongs inside this branch because it works on the connection just opened.
  if (connetti(ConnessioneDocGrossisti, cfg::DocumentiImportati.file, cfg::Archivio.sezione,
               cfg::DocumentiImportati.sezione)) {
    servizio<IStrutturaDatabase>().ControlloTracciatiIMPODOC(ConnessioneDocGrossisti);
  } else {
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB DOC_GROSSISTI.\rL'applicazione "
                                    "potrebbe non funzionare correttamente.")));
  }
}

// Tries three ways in, from the quietest to the window: no users defined, the credentials passed
// by the caller, then the login window. QUtente changes only on success, so a refused login leaves
// the previous record. Logato is not set here.
bool TDM_RK::DoLogin(const QString& utente, const QString& password) {
  const ServizioLogin login(Connessione, FILE_CONFIGURAZIONE);
  bool errore = false;
  // An error while reading the table must not be taken for an empty one, hence the separate flag.
  // With no users defined the login succeeds and QUtente is an empty record, so code reading its
  // fields must cope with missing values.
  if (login.tabellaUtentiVuota(&errore) && !errore) {
    QUtente = QSqlRecord();
    return true;
  }
  QSqlRecord riga;
  // Both values must be given for a silent login. If they are missing or do not match, the window
  // opens instead of the login failing.
  if (!utente.isEmpty() && !password.isEmpty() && login.verificaUtente(utente, password, &riga)) {
    QUtente = riga;
    return true;
  }
  // The window calls the function for each attempt, and a successful check leaves the user's
  // record in riga. The function refers to local variables, so it is valid only until Login
  // returns.
  const bool logato = servizio<IFinestreDM>().Login(
      QStringLiteral("Accedi a ") + QCoreApplication::applicationName() + QStringLiteral("..."),
      [&](const QString& u, const QString& p) { return login.verificaUtente(u, p, &riga); });
  if (logato) QUtente = riga;
  return logato;
}

void TDM_RK::OperazioneSuFinestra(int quale, const QVariant& parametri_init) {
  servizio<IFinestreDM>().OperazioneSuFinestra(quale, parametri_init);
}

// Packs the arguments into one request for the window layer. Note the crossing of names: input_1
// becomes lista_input and input_2 becomes valori_input. Aprifile, for instance, passes its folder
// and extension as input_1 and an empty list as input_2.
int TDM_RK::DoDialogs(int tipo, const QString& capt, const QVariant& input_1,
                      const QVariant& input_2, const QVariant& valore_default, QVariant& risultato,
                      bool _is_modale) {
  RichiestaDialogs r;
  r.tipo = tipo;
  r.capt = capt;
  r.is_modale = _is_modale;
  r.valore_default = valore_default;
  r.valori_input = input_2;
  r.lista_input = input_1;
  r.connessione = Connessione;
  return servizio<IFinestreDM>().Dialogs(r, risultato);
}

// Works from the constructor on, as DMCreate has already built the object; no database connection
// is used in this method.
int TDM_RK::AggiornaTabelleFPA(bool forzaDownload) {
  return tabelleFPA_->AggiornaTabelleFPA(forzaDownload);
}

void TDM_RK::SalvaRipristinaPosizione(QObject* Finestra, const QString& NomeFinestra,
                                      int operazione, int& _top, int& _left, int& _width,
                                      int& _height) {
  servizio<IFinestreDM>().SalvaRipristinaPosizione(Finestra, NomeFinestra, operazione, _top,
                                                   _left, _width, _height);
}

QString TDM_RK::SalvaRipristinaGriglia(QObject* Griglia, const QString& NomeGriglia,
                                       int operazione, const QString& ForzataSeEsiste) {
  return servizio<IFinestreDM>().SalvaRipristinaGriglia(Griglia, NomeGriglia, operazione,
                                                        ForzataSeEsiste);
}

// A variant holding something other than a list, such as a single string, is handed on as an empty
// list and not as a list of one element.
QStringList TDM_RK::VariantToStringList(const QVariant& v) const {
  return VarArrayToStringList(v.toList());
}

// --- services registered by the later subsystems -------------------------------------------

QString TDM_RK::FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo) {
  // From here on most methods only pass their arguments on. The service is looked up at each call
  // and no pointer to it is kept, so the implementation may be registered after this module is
  // built, as long as it is there before the first call that needs it.
  return servizio<IXMLRecord>().FromTabellaToXML(T, cosa_draggo, tipo);
}

void TDM_RK::FromXMLToTabella(DataSet& T, const QString& xmlstring) {
  servizio<IXMLRecord>().FromXMLToTabella(T, xmlstring);
}

void TDM_RK::InseArticoloPerCodice(qint64 articolo, DataSet& Testa, DataSet& Dett, double Qta,
                                   bool ChiediSeDistinta, bool Appendi, bool AutoPost,
                                   bool Edita_se_presente) {
  servizio<IInserimentoArticoli>().InseArticoloPerCodice(articolo, Testa, Dett, Qta,
                                                         ChiediSeDistinta, Appendi, AutoPost,
                                                         Edita_se_presente);
}

int TDM_RK::OperazioneSuPN(int tipo, const DataSet& D1, int operazione,
                           bool valuta_solo_se_cancellabili, qint64 nreg) {
  return servizio<IOperazioniPrimaNota>().OperazioneSuPN(tipo, D1, operazione,
                                                         valuta_solo_se_cancellabili, nreg);
}

// Key and valori_campi_prelevati are references handed through unchanged, so whatever the service
// writes into them reaches the caller.
void TDM_RK::DBButtonEditKeyDown_Tabelle(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift,
                                         QVariant& valori_campi_prelevati,
                                         const QVariant& campi_dest) {
  servizio<IEditorTabelle>().DBButtonEditKeyDown_Tabelle(Sender, Key, Shift,
                                                         valori_campi_prelevati, campi_dest);
}

void TDM_RK::DBButtonEditButtonClick_Tabelle(QObject* Sender, int AButtonIndex,
                                             QVariant& valori_campi_prelevati,
                                             const QVariant& campi_dest) {
  servizio<IEditorTabelle>().DBButtonEditButtonClick_Tabelle(Sender, AButtonIndex,
                                                             valori_campi_prelevati, campi_dest);
}

int TDM_RK::SelezionaSoggetto(const QVariant& flags, const QString& ragsoc,
                              const QString& telefono, const QString& provincia,
                              const QString& citta, const QString& cap,
                              const QString& indirizzo) {
  return servizio<ISelezioneSoggetti>().SelezionaSoggetto(flags, ragsoc, telefono, provincia,
                                                          citta, cap, indirizzo);
}

void TDM_RK::GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) {
  servizio<ISelezioneSoggetti>().GetSoggettoFromXMLSoggetti(valori, xml);
}

// Call before using the external documents database. An open connection is returned at once as
// true; otherwise each call makes a new attempt, so a server that was down at start-up can be
// reached later without a restart. On false the caller has to tell the user.
bool TDM_RK::ConnettiDocExt() {
  if (ConneDocExt.isOpen()) return true;
  return connetti(ConneDocExt, cfg::DocExt.file, cfg::Archivio.sezione, cfg::DocExt.sezione);
}

bool TDM_RK::AdeguaTracciatoTabellaPerDocExt(const QString& nome_tabella) {
  return servizio<IArchivioDocExt>().AdeguaTracciatoTabellaPerDocExt(nome_tabella);
}

void TDM_RK::CreaStoredProcedurePerCancellazionePerDocExt(int fase) {
  servizio<IArchivioDocExt>().CreaStoredProcedurePerCancellazionePerDocExt(fase);
}

void TDM_RK::CreaTriggerDiCancellazionePerDocExt(const QString& tabella) {
  servizio<IArchivioDocExt>().CreaTriggerDiCancellazionePerDocExt(tabella);
}

bool TDM_RK::InserisciDocumentoSuDBCompresso(const QString& _NOME_TABELLA, qint64 _ID_OBJECT,
                                             const QString& nf, const QString& origine,
                                             const QString& is_copertina, RigaDocExt* riga,
                                             QString* errore) {
  return servizio<IArchivioDocExt>().InserisciDocumentoSuDBCompresso(
      _NOME_TABELLA, _ID_OBJECT, nf, origine, is_copertina, riga, errore);
}

bool TDM_RK::ScriviRigaDocExt(const DataSet& riga, QString* errore) {
  return servizio<IArchivioDocExt>().ScriviRigaDocExt(riga, errore);
}

QString TDM_RK::ScaricaTemplate(const QString& nome, bool search_before_in_root) {
  return servizio<ITemplateDocumenti>().ScaricaTemplate(nome, search_before_in_root);
}

bool TDM_RK::RegistraTemplate(const QString& nome_template, const QString& template_file,
                              bool conferma_sovrascrittura) {
  return servizio<ITemplateDocumenti>().RegistraTemplate(nome_template, template_file,
                                                         conferma_sovrascrittura);
}

QString TDM_RK::CalcolaNomeFileTemporaneo(const QString& nfile, const QString& ext,
                                          const QString& cartella_base) {
  return servizio<ITemplateDocumenti>().CalcolaNomeFileTemporaneo(nfile, ext, cartella_base);
}

bool TDM_RK::InserisciDocumentoEsternoSuDB(const QString& component_name, const QString& tabella,
                                           qint64 id, const QString& nf) {
  return servizio<ITemplateDocumenti>().InserisciDocumentoEsternoSuDB(component_name, tabella, id,
                                                                      nf);
}

bool TDM_RK::EsisteDocumentoCollegato(const QString& _NOME_TABELLA, qint64 _ID_OBJECT) {
  return servizio<ITemplateDocumenti>().EsisteDocumentoCollegato(_NOME_TABELLA, _ID_OBJECT);
}

bool TDM_RK::VisualizzaDocumentoPDF(const DataSet& DOC, const QString& _NOME_TABELLA,
                                    qint64 _ID_OBJECT) {
  return servizio<ITemplateDocumenti>().VisualizzaDocumentoPDF(DOC, _NOME_TABELLA, _ID_OBJECT);
}

void TDM_RK::GetPN_From_Pagamento(const QString& pagrisc, const QDate& datapagrisc,
                                  qint64 id_pagamento, qint64 newscadenzainritenuta,
                                  const QString& codiceriba, qint64& id_pn,
                                  QString& rifcontabilita, int& tipo) {
  servizio<IPagamentiPrimaNota>().GetPN_From_Pagamento(pagrisc, datapagrisc, id_pagamento,
                                                       newscadenzainritenuta, codiceriba, id_pn,
                                                       rifcontabilita, tipo);
}

int TDM_RK::CancellaPagamento(qint64 id_pagamento, qint64 id_scadenza,
                              qint64 newscadenzainritenuta, const QString& pagconriba_pagrisc,
                              DataSet* DatasetLocalScadenze, DataSet* DatasetLocalPagRisc) {
  return servizio<IPagamentiPrimaNota>().CancellaPagamento(
      id_pagamento, id_scadenza, newscadenzainritenuta, pagconriba_pagrisc, DatasetLocalScadenze,
      DatasetLocalPagRisc);
}

void TDM_RK::CalcolaTotaliSuScadenza(qint64 id_scadenza, DataSet* DatasetLocalScadenze) {
  servizio<IPagamentiPrimaNota>().CalcolaTotaliSuScadenza(id_scadenza, DatasetLocalScadenze);
}

void TDM_RK::ApriContabilitaSuScrittura(qint64 id) {
  servizio<IPagamentiPrimaNota>().ApriContabilitaSuScrittura(id);
}

void TDM_RK::ApriScadenzeAccorpate(qint64 id_accorpamento) {
  servizio<IPagamentiPrimaNota>().ApriScadenzeAccorpate(id_accorpamento);
}

void TDM_RK::ImportaPN(const QDate& dal, const QDate& al, int tipo, const QString& query_specifica,
                       qint64 id_pn) {
  servizio<IImportaPrimaNota>().ImportaPN(dal, al, tipo, query_specifica, id_pn);
}

// The overload with ready values goes to a service method of a different name, so an
// implementation has two distinct methods to provide. A change to one of them does not affect the
// other.
void TDM_RK::ImportaPN(const QDate& dal, const QDate& al, int tipo, const QString& query_specifica,
                       qint64 id_pn, const QVariantList& valori) {
  servizio<IImportaPrimaNota>().ImportaPNConValori(dal, al, tipo, query_specifica, id_pn, valori);
}

bool TDM_RK::FuoriPlafond(qint64 cli) { return servizio<IServiziDocumentiDM>().FuoriPlafond(cli); }

QString TDM_RK::GetStatoOrdine(qint64 id) {
  return servizio<IServiziDocumentiDM>().GetStatoOrdine(id);
}

QString TDM_RK::GetFlagDisimpegna(const QString& tipodoc) {
  return servizio<IServiziDocumentiDM>().GetFlagDisimpegna(tipodoc);
}

void TDM_RK::CampoFloatGetText(const QVariant& valore, QString& Text, bool DisplayText) {
  servizio<IServiziDocumentiDM>().CampoFloatGetText(valore, Text, DisplayText);
}

bool TDM_RK::CaricaSettori() { return servizio<IServiziVariDM>().CaricaSettori(); }

// The table belongs to the service: callers must not delete it, nor use it after the services are
// emptied in the destructor.
MemTable* TDM_RK::TMemSettori() { return &servizio<IServiziVariDM>().TMemSettori(); }

void TDM_RK::VisualizzaSchedaArticolo(qint64 progressivo_art, qint64 clona_articolo,
                                      bool apri_connessioni) {
  servizio<IServiziVariDM>().VisualizzaSchedaArticolo(progressivo_art, clona_articolo,
                                                      apri_connessioni);
}

void TDM_RK::ApriSchedaCliente(qint64 cli) { servizio<IServiziVariDM>().ApriSchedaCliente(cli); }

void TDM_RK::ApriSchedaImpianto(qint64 imp) { servizio<IServiziVariDM>().ApriSchedaImpianto(imp); }

bool TDM_RK::EAN13Valido(QString& s, QString& c, const QString& operazione) {
  return servizio<IServiziVariDM>().EAN13Valido(s, c, operazione);
}

std::unique_ptr<MemTable> TDM_RK::FromXMLContattiToMemTable(const QString& quale,
                                                            const QString& xml) {
  return servizio<IServiziVariDM>().FromXMLContattiToMemTable(quale, xml);
}

bool TDM_RK::TryLockDocumento(qint64 doc, bool do_lock) {
  return servizio<IDocumentiCondivisi>().TryLockDocumento(doc, do_lock);
}

void TDM_RK::CambiaIntestatarioDocumento(int tipo, qint64 old_intestatario,
                                         qint64 new_intestatario, qint64 id_documento,
                                         const QString& resa, const QString& cons,
                                         const QString& imba, const QString& pag,
                                         const QString& banca, const QString& banca_interna) {
  servizio<IDocumentiCondivisi>().CambiaIntestatarioDocumento(
      tipo, old_intestatario, new_intestatario, id_documento, resa, cons, imba, pag, banca,
      banca_interna);
}

int TDM_RK::ProcessaConnessioniArticolo(qint64 progr_articolo, const QString& listini,
                                        int operazione, bool forza_barcode_se_non_esiste,
                                        const QString& listino_sigla_di_partenza) {
  return servizio<IConnessioniArticolo>().ProcessaConnessioniArticolo(
      progr_articolo, listini, operazione, forza_barcode_se_non_esiste, listino_sigla_di_partenza);
}

// Keeps one rule for callers: a negative result always comes with an empty text. The text is
// cleared before the call so that an old article is not taken for the new one, and again
// afterwards when the result is, say, -1 and the service had already written part of it.
int TDM_RK::GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino,
                                     const QString& nome_campo_ricerca,
                                     const QString& valore_campo_ricerca,
                                     const QString& listino_sigla_di_partenza,
                                     const QString& scheda_sconto) {
  xmlres.clear();
  const int r = servizio<IArticoliListino>().GetArticoloXMLDaTarvessa(
      xmlres, listino, nome_campo_ricerca, valore_campo_ricerca, listino_sigla_di_partenza,
      scheda_sconto);
  if (r < 0) xmlres.clear();
  return r;
}

// Refreshes the FatturaPA tables, without forcing a download, before the parameters that go with
// them are read.
void TDM_RK::QParametriBeforeOpen() { AggiornaTabelleFPA(false); }

// Completes the company parameters record just before it is written; it changes the fields and
// leaves the posting to the caller. The result is always true, so it never blocks the post.
bool TDM_RK::QParametriBeforePost(DataSet& q) {
  // Written on every post, whatever the field held, so the record always carries the same company
  // code.
  q.SetValue(QStringLiteral("CODDITTA"), QStringLiteral("000"));
  // Null, empty and blank values all become "FPA12"; a format already chosen, such as "FPR12", is
  // kept.
  if (q.Value(QStringLiteral("FPA_FORMATO")).toString().trimmed().isEmpty())
    q.SetValue(QStringLiteral("FPA_FORMATO"), QStringLiteral("FPA12"));
  // Only a null becomes 0. A counter already at 41 stays at 41, which matters because resetting it
  // would reuse numbers.
  if (q.IsNull(QStringLiteral("FPA_PROGR"))) q.SetValue(QStringLiteral("FPA_PROGR"), 0);
  return true;
}

void TDM_RK::setFabbricaDocumenti(FabbricaDocumenti f) { fabbricaDocumenti_ = std::move(f); }

// Gives null while no factory has been set, so callers must test the result. The document belongs
// to the caller.
std::unique_ptr<IDocumentoDM> TDM_RK::CreaDocumentoDM() const {
  return fabbricaDocumenti_ ? fabbricaDocumenti_() : nullptr;
}

QString TDM_RK::GetLicenzeImportaDoc() {
  return servizio<IDocumentiImportati>().GetLicenzeImportaDoc();
}

QString TDM_RK::SelezionaDocumentiDaImportare(const QString& _codifica_grossista) {
  return servizio<IDocumentiImportati>().SelezionaDocumentiDaImportare(_codifica_grossista);
}

QString TDM_RK::CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                       const QString& cliente, int id_grossista) {
  return servizio<IDocumentiImportati>().CreaDocumentoImportato(tipo, causale, cliente,
                                                                id_grossista);
}

QString TDM_RK::SetDocumentoImportato(const QString& _grossista, const QDate& _data,
                                      const QString& _chiave, qint64 _destinazione) {
  return servizio<IDocumentiImportati>().SetDocumentoImportato(_grossista, _data, _chiave,
                                                               _destinazione);
}

void TDM_RK::CalcolaTotaleDocumento(IDocumentoDM& DBDoc) {
  servizio<IServiziDocumenti>().CalcolaTotaleDocumento(DBDoc);
}

void TDM_RK::CalcolaRigaPadre(int riga, MemTable& Dett) {
  servizio<IServiziDocumenti>().CalcolaRigaPadre(riga, Dett);
}

void TDM_RK::CaricaCondizioniParticolari(IDocumentoDM& DBDoc) {
  servizio<IServiziDocumenti>().CaricaCondizioniParticolari(DBDoc);
}

QString TDM_RK::CodicePredefTabella(const QString& tabella, const QString& campo_codice) {
  return servizio<IServiziDocumenti>().CodicePredefTabella(tabella, campo_codice);
}

bool TDM_RK::CancellaScadenzeDocumento(qint64 id_documento, bool valuta_solo_se_cancellabili) {
  return servizio<IServiziDocumenti>().CancellaScadenzeDocumento(id_documento,
                                                                 valuta_solo_se_cancellabili);
}

// Zero or a negative id means no document, and the call then does nothing.
void TDM_RK::VisualizzaDocumento(qint64 id_doc) {
  if (id_doc > 0) servizio<IServiziDocumenti>().VisualizzaDocumento(id_doc);
}

int TDM_RK::GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale) {
  return servizio<IRigheDocumento>().GetRigaDocumentoprecedenteA(DBDoc, nriga, quale);
}

int TDM_RK::GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale) {
  return servizio<IRigheDocumento>().GetRigaDocumentoSuccessivaA(DBDoc, nriga, quale);
}

// Unlike its neighbours this uses no service: the document saves itself and its result is returned
// as it is.
qint64 TDM_RK::SalvaDocumento(IDocumentoDM& DBDoc) { return DBDoc.SalvaDocumento(); }

// One table for the whole module, built at the first request and then reused. The fields are added
// only in that first call, since adding them again would repeat the structure. The reference stays
// valid until the module is destroyed.
MemTable& TDM_RK::TMemoArticolo() {
  if (!memoArticolo_) {
    memoArticolo_ = std::make_unique<MemTable>();
    MemTable& t = *memoArticolo_;
    t.AggiungiCampo("PROGRESSIVO", TipoDato::Intero64);
    for (const char* c : {"CODFORNITORE", "CODART"}) t.AggiungiCampo(c, TipoDato::Testo, 50);
    for (const char* c : {"FAMART", "CATART"}) t.AggiungiCampo(c, TipoDato::Testo, 15);
    for (const char* c : {"FAMSCO", "FAMSTAT", "GRUPPOMERC", "CODCOMPOSTO"})
      t.AggiungiCampo(c, TipoDato::Testo, 100);
    t.AggiungiCampo("DESCRIZIONE", TipoDato::Memo);
    t.AggiungiCampo("UM", TipoDato::Testo, 3);
    t.AggiungiCampo("PRZQTA", TipoDato::Intero);
    // Lists the numeric columns in their final order: COSTOLORDO, SCONTOF1 to 5, COSTONETTO,
    // SCONTOE1 to 5, COSTONETTISSIMO and PV1 to 8, which makes 1+5+1+5+1+8 = 21 columns. The order
    // matters to any code that reads the fields by position.
    QStringList reali{"COSTOLORDO"};
    for (int i = 1; i <= 5; ++i) reali << QStringLiteral("SCONTOF%1").arg(i);
    reali << "COSTONETTO";
    for (int i = 1; i <= 5; ++i) reali << QStringLiteral("SCONTOE%1").arg(i);
    reali << "COSTONETTISSIMO";
    for (int i = 1; i <= 8; ++i) reali << QStringLiteral("PV%1").arg(i);
    for (const QString& c : reali) t.AggiungiCampo(c, TipoDato::Reale);
    t.AggiungiCampo("DATAULTPREZZO", TipoDato::Data);
    t.AggiungiCampo("ULT_SCHEDA", TipoDato::Testo, 100);
    // Eight columns, matching the eight PV columns above; a change in the number of price levels
    // has to reach both loops and array8prezzi.
    for (int i = 1; i <= 8; ++i)
      t.AggiungiCampo(QStringLiteral("RICARICO%1").arg(i), TipoDato::Reale);
    t.AggiungiCampo("PARTIDA", TipoDato::Testo, 1);
    t.AggiungiCampo("ECCEDILIS", TipoDato::Testo, 1);
    t.AggiungiCampo("RICMIN", TipoDato::Decimale, 0, 2);
    t.AggiungiCampo("ID_PROGR_SCHEDA", TipoDato::Intero64);
  }
  return *memoArticolo_;
}


// Leaves its result in the shared table of TMemoArticolo(), so a caller must take what it needs
// before the next call reopens that table.
void TDM_RK::GetArticoloPrezzatoConSchedaSconto(qint64 articolo, const QString& listino,
                                                const QString& codice2,
                                                const QString& scheda_sconto) {
  MemTable& t = TMemoArticolo();
  t.Close();
  t.Open();
  // Tested after the reopening, so that even without an item the caller finds the table open.
  if (articolo <= 0) return;
  servizio<IPrezziArticoli>().GetArticoloPrezzatoConSchedaSconto(articolo, listino, codice2,
                                                                 scheda_sconto, t);
}

// --- price policy of the items -------------------------------------------------------------

qint64 TDM_RK::GetSchedaRicarichi(qint64 cliente, qint64 cantiere, const DataSet& Articolo) {
  return servizio<IRicarichi>().GetSchedaRicarichi(cliente, cantiere, Articolo);
}

// The caller provides the array and finds level n at prezzi[n-1]: level 3 is prezzi[2]. The record
// is also passed by reference, so the caller must have it in edit or insert state before the call
// and post it afterwards.
void TDM_RK::RiCalcolaPrezzo(DataSet& DS_Articolo, qint64 cliente, qint64 cantiere,
                             bool usa_scheda, bool solo_ottieni_prezzi, array8prezzi& prezzi,
                             qint64 forzascheda, double prezzo_bloccato, int decimali) {
  servizio<IRicarichi>().RiCalcolaPrezzo(DS_Articolo, cliente, cantiere, usa_scheda,
                                         solo_ottieni_prezzi, prezzi, forzascheda,
                                         prezzo_bloccato, decimali);
}

// The caller owns the query and has to open it. The result can be null, so test it before opening.
std::unique_ptr<QueryDataSet> TDM_RK::PreparaQueryArticoliSuPexoral(const QString& listino,
                                                                    const QString& codice) {
  return servizio<IQueryPexoral>().PreparaQueryArticoliSuPexoral(listino, codice);
}

std::unique_ptr<QueryDataSet> TDM_RK::PreparaQuerySchedeScontoSuPexoral(
    const QString& listino, const QString& scheda, const DataSet& QArticoloListino) {
  return servizio<IQueryPexoral>().PreparaQuerySchedeScontoSuPexoral(listino, scheda,
                                                                     QArticoloListino);
}

void TDM_RK::AggiornaArticoliDaDoc(qint64 documento) {
  servizio<ICostiArticoli>().AggiornaArticoliDaDoc(documento);
}

void TDM_RK::AggiornaArticoloDaUltimoDoc(qint64 articolo, const QString& arr1, int arr2) {
  servizio<ICostiArticoli>().AggiornaArticoloDaUltimoDoc(articolo, arr1, arr2);
}

// False is not a failure: pn and cn are then filled from the item itself. Test the result only to
// learn where the two values come from.
bool TDM_RK::GetUltimoPrezzoCostoArticolo(const QString& tipoflag, qint64 progressivo_documento,
                                          qint64 articolo, qint64 clifor, int listino,
                                          const QDate& data_rif, const QDate& data_rif2,
                                          double& pn, double& cn) {
  return servizio<ICostiArticoli>().GetUltimoPrezzoCostoArticolo(
      tipoflag, progressivo_documento, articolo, clifor, listino, data_rif, data_rif2, pn, cn);
}

bool TDM_RK::GetInfoConnessioni(DataSet& Conne, qint64 id_conne, const QString& listino,
                                InfoConnessioni& info) {
  return servizio<ICostiArticoli>().GetInfoConnessioni(Conne, id_conne, listino, info);
}

// A result of 1 says that a link had a price, not that the item changed: when quando rules the
// change out, the result is still 1.
int TDM_RK::AggiornaPrezzoArticoloDaConnessioni(DataSet& Art, DataSet* Conne, qint64 id_conne,
                                                const QString& listino, int scegli_conne,
                                                int quando) {
  return servizio<ICostiArticoli>().AggiornaPrezzoArticoloDaConnessioni(
      Art, Conne, id_conne, listino, scegli_conne, quando);
}

void TDM_RK::SincronizzaListino(const QString& listino, const QString& sigla, int quando,
                                int qualedata, const QDate& dataforzata, bool moltiplicatore_a_1,
                                const QString& arro_costi, int arro_costi_ndec,
                                bool ricalcola_prezzi, const QString& arro_prezzi,
                                int arro_prezzi_ndec, int prezzolis_from_metel,
                                const QString& scheda_sconto, qint64 articolo, Avanzamento* PB) {
  servizio<ISincronizzaListini>().SincronizzaListino(
      listino, sigla, quando, qualedata, dataforzata, moltiplicatore_a_1, arro_costi,
      arro_costi_ndec, ricalcola_prezzi, arro_prezzi, arro_prezzi_ndec, prezzolis_from_metel,
      scheda_sconto, articolo, PB);
}

void TDM_RK::AggiornamentoManualeArticoli(MemTable& T) {
  servizio<IAggiornamentoManuale>().AggiornamentoManualeArticoli(T);
}

void TDM_RK::RicalcolaCostiPrezziArticolo(qint64 progr, int cosa, int politica, int tipoarr,
                                          int ncifre, bool is_percentuale, double v) {
  servizio<IAggiornamentoManuale>().RicalcolaCostiPrezziArticolo(progr, cosa, politica, tipoarr,
                                                                 ncifre, is_percentuale, v);
}

// The ids are appended to L, which is not emptied here: a list already holding 2 ids ends with 5
// after an article text with 3 usable rows. If the call throws, L still names the items posted so
// far.
int TDM_RK::InserisciArticoliDaXML(const QString& xml, bool crea_connessione, QStringList& L,
                                   double imponi_costo_netto) {
  return servizio<IArticoliDaXML>().InserisciArticoliDaXML(xml, crea_connessione, L,
                                                           imponi_costo_netto);
}

QString TDM_RK::ElaboraElectrocod(const QString& ec, const QString& gm) {
  return servizio<IArticoliDaXML>().ElaboraElectrocod(ec, gm);
}

QString TDM_RK::GetDescrizioneGruppoMerc(const QString& codicegm) {
  return servizio<IArticoliDaXML>().GetDescrizioneGruppoMerc(codicegm);
}

// The start-up stages leave the price-list database closed, so its users call this first. Once
// open, later calls cost nothing; after a failure the next call tries again.
bool TDM_RK::ConnettiListini() {
  if (ConneListini.isOpen()) return true;
  return connetti(ConneListini, cfg::Listini.file, cfg::Archivio.sezione, cfg::Listini.sezione);
}

// --- printing documents and the e-invoicing exchange ---------------------------------------

void TDM_RK::PreparaStampaDocumento(IDocumentoDM& DBDoc, const OpzioniStampaDocumento& opzioni) {
  servizio<IStampaDocumenti>().PreparaStampaDocumento(DBDoc, opzioni);
}

// Renders what PreparaStampaDocumento has put in the buffers, so that method must run first, and
// again whenever the options change.
QString TDM_RK::StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& richiesta) {
  return servizio<IStampaDocumenti>().StampaDocumento(DBDoc, richiesta);
}

void TDM_RK::DocumentoToStampaXLS(IDocumentoDM& DBDoc) {
  servizio<IStampaDocumenti>().DocumentoToStampaXLS(DBDoc);
}

// All four results come back through the references. Look at anomalie first: the invoice can be
// sent only when that list is empty.
void TDM_RK::CreaXMLPA(IDocumentoDM& DBDoc, int tipocodici, QString& xml, QStringList& anomalie,
                       QString& nr_trasmissione, QString& nomefile) {
  servizio<IStampaDocumenti>().CreaXMLPA(DBDoc, tipocodici, xml, anomalie, nr_trasmissione,
                                         nomefile);
}

QString TDM_RK::ModificaTemplateDocumento(IDocumentoDM& DBDoc, const QString& file,
                                          QStringList& modelli) {
  return servizio<IStampaDocumenti>().ModificaTemplate(DBDoc, file, modelli);
}

QString TDM_RK::Doc_Inviabile_A_SDI(qint64 progressivo, bool ignora_clausola_3) {
  return servizio<IInvioSDI>().Doc_Inviabile_A_SDI(progressivo, ignora_clausola_3);
}

// Success is the text "OK", so compare with it; an empty-text test, which suits StampaDocumento,
// would be wrong here.
QString TDM_RK::Invia_A_SDI_Documento_Singolo(IDocumentoDM& DBDoc) {
  return servizio<IInvioSDI>().Invia_A_SDI_Documento_Singolo(DBDoc);
}

// Does not go through servizio but through dispositiviStampa(), whose result may be null when no
// printing device is registered; the list is then empty. The names pass through StampantiUniche
// before they are returned.
QStringList TDM_RK::Stampanti() const {
  IDispositiviStampa* d = dispositiviStampa();
  return d ? StampantiUniche(d->Stampanti()) : QStringList();
}

bool TDM_RK::StampaComponenti(const QAbstractItemModel& C, const QString& NomeTemplate,
                              const QString& Titolo, int tipo) {
  return servizio<IStampeComponenti>().StampaComponenti(C, NomeTemplate, Titolo, tipo);
}

int TDM_RK::FinestrinaDiStampa(const DataSet* DTesta, const DataSet* DDettaglio,
                               const QString& WinCaption, const QString& NomeTemplate,
                               const QString& NomeTabella, const QString& Tipo) {
  return servizio<IStampeComponenti>().FinestrinaDiStampa(DTesta, DDettaglio, WinCaption,
                                                          NomeTemplate, NomeTabella, Tipo);
}

void TDM_RK::LanciaStampaDocumenti(const QStringList& documenti) {
  servizio<IFinestreStampa>().LanciaStampaDocumenti(documenti);
}

// The window does not take the document over, so the caller must keep DBDoc alive for as long as
// the window is open.
void TDM_RK::LanciaStampaDocumentoSingolo(IDocumentoDM& DBDoc) {
  servizio<IFinestreStampa>().LanciaStampaDocumentoSingolo(DBDoc);
}

}  // namespace orv
