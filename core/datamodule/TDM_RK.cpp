#include "core/datamodule/TDM_RK.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/bindings/LibrerieEsterne.h"
#include "core/config/Configurazione.h"
#include "core/config/Connessioni.h"
#include "core/config/DatabaseLocale.h"
#include "core/datamodule/Login.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Scaricamento.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

TDM_RK* gDM = nullptr;

constexpr char kIndirizzoTabelleFPA[] = "IndirizzoTabelleFPA";

}  // namespace

TDM_RK* DM_RK() { return gDM; }
void ImpostaDM_RK(TDM_RK* dm) { gDM = dm; }

TDM_RK::TDM_RK(TDMSkin* skin, const QString& cartellaProgramma, const QString& cartellaUtente,
               QObject* parent)
    : QObject(parent), skin_(skin), cartellaUtente_(cartellaUtente) {
  setObjectName("DM_RK");
  Cartella_Programma = cartellaProgramma.isEmpty() ? orv::cartellaProgramma() : cartellaProgramma;
  DMCreate();
}

TDM_RK::~TDM_RK() {
  if (Logato) ChiudiLibrerie();
  // The windows and registries it owns go first, while the connections and settings they may
  // still read are there.
  while (!children().isEmpty()) delete children().constFirst();
  struttura_.reset();  // it holds copies of the main connection
  for (QSqlDatabase* c : {&Connessione, &ConneDocExt, &ConnessioneLudrafin,
                          &ConnessioneDocGrossisti, &ConneListini}) {
    const QString nome = c->connectionName();
    c->close();
    *c = QSqlDatabase();
    if (!nome.isEmpty()) QSqlDatabase::removeDatabase(nome);
  }
  if (gDM == this) gDM = nullptr;
}

void TDM_RK::DMCreate() {
  librerie_ = std::make_unique<LibrerieEsterne>();
  TMemLudrafinTemporanea = std::make_unique<MemTable>();
  AmministrazioneSbloccata = false;
  UltUpdClienti = QDateTime::currentDateTime();
  VERSIONE_ARCHIVI = QStringLiteral("5.64");
  CreaArticoliAutomatico = true;
  Preleva_Campi_Cliente = {"PROGRESSIVO", "RAGSOC", "CAP",      "NAZIONE",   "CITTA",
                           "PROV",        "PIVA",   "CFISC",    "TELEF",     "TELEF2",
                           "CELLULARE",   "FAX",    "EMAIL",    "EMAILCERT", "LISTINO",
                           "PROVVBASE",   "IDPADRE", "INDIRIZZO"};
  FILE_CONFIGURAZIONE = trovaFile(Cartella_Programma, cfg::FileConfigurazione);
  // One named connection per database, unique to this module.
  const QString prefisso = QStringLiteral("DM_RK_%1_").arg(reinterpret_cast<quintptr>(this));
  Connessione = QSqlDatabase::addDatabase("QIBASE", prefisso + "Connessione");
  ConneDocExt = QSqlDatabase::addDatabase("QIBASE", prefisso + "ConneDocExt");
  ConnessioneLudrafin = QSqlDatabase::addDatabase("QIBASE", prefisso + "ConnessioneLudrafin");
  ConnessioneDocGrossisti =
      QSqlDatabase::addDatabase("QIBASE", prefisso + "ConnessioneDocGrossisti");
  ConneListini = QSqlDatabase::addDatabase("QIBASE", prefisso + "ConneListini");
  connettore_ = [this](QSqlDatabase& conn, const QString& file, bool soloLettura,
                       const QString& nomeFile, const QString& sezioneBase,
                       const QString& sezione) {
    AmbienteConnessione ambiente;
    ambiente.cartellaProgramma = Cartella_Programma;
    ambiente.messaggio = [this](const QString& testo, int tipo, const QString& pulsanti) {
      emit avviso(testo);
      return interazione().Messaggio(testo, tipo, pulsanti);
    };
    // Without the window layer there is no settings window to offer.
    if (finestreDM_)
      ambiente.mostraImpostazioni = [this](const QString& f, const QString& s, const QString& d) {
        finestreDM_->ImpostazioniConnessione(f, s, d);
      };
    return ConnettiDatabase(conn, file, soloLettura, nomeFile, sezioneBase, sezione, ambiente);
  };
  GoogleContactsAttivato =
      QFile::exists(trovaFile(Cartella_Programma, QStringLiteral("libDLLGoogleContacts.so")));
  Cartella_Temporanea_Locale = cartellaUtente_.isEmpty() ? cartellaUtente() : cartellaUtente_;
  assicuraCartella(Cartella_Temporanea_Locale);
  tabelleFPA_ = std::make_unique<TabelleFPA>(
      Cartella_Temporanea_Locale,
      IniLeggiValore(FILE_CONFIGURAZIONE, cfg::Generale, kIndirizzoTabelleFPA,
                     TabelleFPA::IndirizzoPredefinito),
      [this](const QString& url, const QString& dest) {
        if (!InternetConnesso()) return false;
        RichiestaAvanzamento r;
        r.titolo = QStringLiteral("Aggiornamento tabelle FatturaPA");
        const std::unique_ptr<Avanzamento> avanzamento = interazione().ApriAvanzamento(r);
        return ScaricaFile(url, dest, avanzamento.get());
      });
}

Interazione& TDM_RK::interazione() const {
  return interazione_ ? *interazione_ : InterazioneAttiva();
}

void TDM_RK::setFinestre(std::unique_ptr<IFinestreDM> f) { finestreDM_ = std::move(f); }

void TDM_RK::setStrutturaDatabase(std::unique_ptr<IStrutturaDatabase> s) {
  struttura_ = std::move(s);
}

void TDM_RK::avvisa(const QString& testo) {
  emit avviso(testo);
  interazione().Avviso(testo);
}

bool TDM_RK::connetti(QSqlDatabase& conn, const QString& nomeFile, const QString& sezioneBase,
                      const QString& sezione) {
  if (!connettore_) return false;
  try {
    return connettore_(conn, FILE_CONFIGURAZIONE, false, nomeFile, sezioneBase, sezione);
  } catch (...) {
    return false;  // an error counts as a failed connection
  }
}

void TDM_RK::creaCartella(const QString& cartella, bool messaggi) {
  if (!assicuraCartella(cartella) && messaggi)
    avvisa(QStringLiteral("Impossibile creare cartella: \r") + cartella);
}

bool TDM_RK::AfterCreate() {
  const QString f = FILE_CONFIGURAZIONE;
  Cartella_Stampa_Old = IniLeggiValore(f, cfg::ModuliDiStampa);
  Cartella_Documenti = IniLeggiValore(f, cfg::Documenti);
  Cartella_Doc_Ext = IniLeggiValore(f, cfg::CartellaDocExt);
  Cartella_Griglie = IniLeggiValore(f, cfg::ImpostazioniGriglie);
  if (Cartella_Griglie.isEmpty())
    Cartella_Griglie = QDir(Cartella_Temporanea_Locale).filePath(QStringLiteral("Griglie"));
  FlagAggioCosti = IniLeggiValore(f, cfg::ArticoliAggioCosti);
  FlagAggioPrezzi = IniLeggiValore(f, cfg::ArticoliAggioPrezzi);
  Conversioni = IniLeggiValore(f, cfg::DatabaseConversioni);
  GrossistiAttivi = IniLeggiValore(f, cfg::GrossistiAttivi);
  ObsolescenzaPrezzi = IniLeggiIntero(f, cfg::ObsolescenzaPrezzi, 0);
  SchedaScontiPredefinita = IniLeggiValore(f, cfg::SchedaScontiDefault);
  DragCosto = IniLeggiValore(f, cfg::DragCosto) == QLatin1String("S");
  Do_RigheRiferimento_Auto = IniLeggiValore(f, cfg::RiferimentiAutomatici) == QLatin1String("S");
  CampoTotalizzazioni = IniLeggiValore(f, cfg::CampiTotalizzazioni);
  NoteCommessa = IniLeggiValore(f, cfg::NoteCommessa.sezione, cfg::NoteCommessa.chiave,
                                QDir(Cartella_Programma).filePath(cfg::NoteCommessaFile));
  Voce_Menu_Rapportini = IniLeggiValore(f, cfg::VoceMenuRapportini);
  ForzaKQ = IniLeggiValore(f, cfg::ForzaKQ) == QLatin1String("1");
  ScontiCGM = IniLeggiValore(f, cfg::PoliticaSconti);
  Conversioni2 = IniLeggiValore(f, cfg::ConversioneArticoli);

  // Folder messages only for an installed program, not for a copy run from elsewhere.
  const bool messaggi = QCoreApplication::applicationFilePath().toUpper().contains("ORVILANT");
  creaCartella(Cartella_Griglie, messaggi);
  if (!Cartella_Documenti.isEmpty()) {
    creaCartella(Cartella_Documenti, messaggi);
    for (const char* sotto : {"Articoli", "Soggetti", "Documenti", "Cantieri", "Impianti"})
      creaCartella(QDir(Cartella_Documenti).filePath(sotto), messaggi);
  }

  if (!connetti(Connessione, cfg::Archivio.file, QString(), cfg::Archivio.sezione)) {
    avvisa(QStringLiteral("Impossibile connettersi al DB \"Archivio\".\rL'applicazione verrà "
                          "arrestata."));
    return false;
  }
  if (!connetti(ConneDocExt, cfg::DocExt.file, cfg::Archivio.sezione, cfg::DocExt.sezione))
    avvisa(QStringLiteral("Impossibile connettersi al DB \"DocExtOV\".\rL'applicazione potrebbe "
                          "non funzionare correttamente."));

  if (struttura_) {
    const bool aggiornato = struttura_->ControlloTracciati(Connessione, VERSIONE_ARCHIVI);
    if (struttura_->ArchivioIlleggibile()) return false;
    // Also when an earlier start left them incomplete.
    if (aggiornato || struttura_->RecordPredefinitiDaCompletare(Connessione)) {
      QStringList errori;
      if (!struttura_->DoRecordPredefiniti(Connessione, &errori)) {
        avvisa(errori.join('\r'));
        return false;
      }
    }
    if (aggiornato) AggiornaTabelleFPA(true);
  }

  // Any error opening it is ignored: the module stays, its users check it before reading.
  if (!_DMSQLite) _DMSQLite = TDM_SQLite::CreaDaConfigurazione(FILE_CONFIGURAZIONE, this);

  ListaGrossistiCODICE2 = {"Dravoni", "LISTINO_Dravoni", "Halveno", "LISTINO_Halveno",
                           "Pelvaro", "LISTINO_Pelvaro", "MAZZI", "SONEPAR", "MAZZI-SONEPAR",
                           "ELETTROVENETA", "MARCHIOL", "SONEPAR", "LELETTRICA"};
  QStringList righe;
  IniLeggiSezione(f, cfg::AssociaDocumentiSezione, righe);
  AssociaDocumenti_1.clear();
  AssociaDocumenti_2.clear();
  AssociaDocumenti_3.clear();
  for (const QString& r : righe) {
    const AssociazioneDocumenti a = DividiAssociazione(r);
    AssociaDocumenti_1 << a.origine;
    AssociaDocumenti_2 << a.destinazione;
    AssociaDocumenti_3 << a.azione;
  }
  return true;
}

void TDM_RK::AfterCheckRegistrazioni() {
  if (!connetti(ConnessioneLudrafin, cfg::Ludrafin.file, cfg::Archivio.sezione,
                cfg::Ludrafin.sezione))
    avvisa(QStringLiteral("Impossibile connettersi al DB \"LUDRAFIN\".\rL'applicazione potrebbe "
                          "non funzionare correttamente."));
  if (connetti(ConnessioneDocGrossisti, cfg::DocumentiImportati.file, cfg::Archivio.sezione,
               cfg::DocumentiImportati.sezione)) {
    if (struttura_) struttura_->ControlloTracciatiIMPODOC(ConnessioneDocGrossisti);
  } else {
    avvisa(QStringLiteral("Impossibile connettersi al DB DOC_GROSSISTI.\rL'applicazione "
                          "potrebbe non funzionare correttamente."));
  }
}

bool TDM_RK::DoLogin(const QString& utente, const QString& password) {
  const ServizioLogin login(Connessione, FILE_CONFIGURAZIONE);
  bool errore = false;
  if (login.tabellaUtentiVuota(&errore) && !errore) {
    QUtente = QSqlRecord();
    return true;
  }
  QSqlRecord riga;
  if (!utente.isEmpty() && !password.isEmpty() && login.verificaUtente(utente, password, &riga)) {
    QUtente = riga;
    return true;
  }
  if (!finestreDM_) return false;
  const bool logato = finestreDM_->Login(
      QStringLiteral("Accedi a ") + QCoreApplication::applicationName() + QStringLiteral("..."),
      [&](const QString& u, const QString& p) { return login.verificaUtente(u, p, &riga); });
  if (logato) QUtente = riga;
  return logato;
}

void TDM_RK::OperazioneSuFinestra(int quale, const QVariant& parametri_init) {
  if (finestreDM_) finestreDM_->OperazioneSuFinestra(quale, parametri_init);
}

int TDM_RK::DoDialogs(int tipo, const QString& capt, bool is_modale, QVariant& risultato,
                      const QVariant& valore_default, const QVariant& valori_input,
                      const QVariant& lista_input) {
  if (!finestreDM_) return 0;
  RichiestaDialogs r;
  r.tipo = tipo;
  r.capt = capt;
  r.is_modale = is_modale;
  r.valore_default = valore_default;
  r.valori_input = valori_input;
  r.lista_input = lista_input;
  r.connessione = Connessione;
  return finestreDM_->Dialogs(r, risultato);
}

int TDM_RK::AggiornaTabelleFPA(bool forzaDownload) {
  return tabelleFPA_->AggiornaTabelleFPA(forzaDownload);
}

QStringList TDM_RK::VariantToStringList(const QVariant& v) const {
  return VarArrayToStringList(v.toList());
}

}  // namespace orv
