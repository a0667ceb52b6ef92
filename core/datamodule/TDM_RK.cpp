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
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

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
  DataModuleDestroy();
  // The windows and registries it owns go first, while the connections and settings they may
  // still read are there.
  while (!children().isEmpty()) delete children().constFirst();
  struttura_.reset();  // it holds copies of the main connection
  // The services may hold tables and copies of the connections too.
  archivioDocExt_.reset();
  templateDocumenti_.reset();
  pagamenti_.reset();
  serviziDocumentiDM_.reset();
  serviziVari_.reset();
  documentiCondivisi_.reset();
  connessioniArticolo_.reset();
  articoliListino_.reset();
  importaPN_.reset();
  schede_.reset();
  finestreRighe_.reset();
  documentiImportati_.reset();
  serviziDocumenti_.reset();
  righeDocumento_.reset();
  prezziArticoli_.reset();
  // The price policy keeps prepared statements on the main connection.
  ricarichi_.reset();
  queryPexoral_.reset();
  costiArticoli_.reset();
  sincronizzaListini_.reset();
  aggiornamentoManuale_.reset();
  articoliDaXML_.reset();
  xmlRecord_.reset();
  inserimentoArticoli_.reset();
  operazioniPN_.reset();
  editorTabelle_.reset();
  selezioneSoggetti_.reset();
  memoArticolo_.reset();
  for (auto* t : {&TListaDocDM, &TDettDocDM, &TMemAppoggioRighe, &TMemDocSuDB}) t->reset();
  for (QSqlDatabase* c : {&Connessione, &ConneDocExt, &ConnessioneLudrafin,
                          &ConnessioneDocGrossisti, &ConneListini}) {
    const QString nome = c->connectionName();
    c->close();
    *c = QSqlDatabase();
    if (!nome.isEmpty()) QSqlDatabase::removeDatabase(nome);
  }
  if (gDM == this) gDM = nullptr;
}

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

QString TDM_RK::ChiaveUtenteUSERS() { return GetUtenteWindows().toUpper() + PrimoIndirizzoIp(); }

QString TDM_RK::Aprifile(const QString& default_dir, const QString& default_file,
                         const QString& titolo, const QString& force_ext,
                         const QString& force_ext_descr, bool must_exists, int tipo) {
  if (tipo == 0) {
    if (!finestreDM_) return {};
    return CompletaFileOrigine(finestreDM_->ScegliFileOrigine(default_dir, default_file, titolo,
                                                              force_ext, force_ext_descr),
                               must_exists);
  }
  if (tipo != 1) return {};
  QVariant risposta;
  if (DoDialogs(10, titolo, QVariantList{default_dir, force_ext}, QVariantList{}, QVariant(),
                risposta, true) != 1)
    return {};
  const QVariantList scelti = risposta.toList();
  return scelti.isEmpty() ? risposta.toString() : scelti.constFirst().toString();
}

void TDM_RK::DMCreate() {
  librerie_ = std::make_unique<LibrerieEsterne>();
  TMemLudrafinTemporanea = std::make_unique<MemTable>();
  for (auto* t : {&TListaDocDM, &TDettDocDM, &TMemAppoggioRighe, &TMemDocSuDB})
    *t = std::make_unique<MemTable>();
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
    ambiente.motivo = &motivoConnessione_;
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
        LimitiScaricamento limiti;
        limiti.connessione = IniLeggiIntero(FILE_CONFIGURAZIONE, cfg::AttesaConnessioneTabelleFPA, 1);
        limiti.totale = IniLeggiIntero(FILE_CONFIGURAZIONE, cfg::AttesaTotaleTabelleFPA, 120);
        limiti.stallo = IniLeggiIntero(FILE_CONFIGURAZIONE, cfg::AttesaStalloTabelleFPA, 10);
        return ScaricaFile(url, dest, avanzamento.get(), limiti);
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
  motivoConnessione_.clear();
  try {
    return connettore_(conn, FILE_CONFIGURAZIONE, false, nomeFile, sezioneBase, sezione);
  } catch (...) {
    return false;  // an error counts as a failed connection
  }
}

QString TDM_RK::conMotivo(const QString& messaggio) const {
  return motivoConnessione_.isEmpty() ? messaggio : messaggio + '\r' + motivoConnessione_;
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
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB \"Archivio\".\rL'applicazione "
                                    "verrà arrestata.")));
    return false;
  }
  if (!connetti(ConneDocExt, cfg::DocExt.file, cfg::Archivio.sezione, cfg::DocExt.sezione))
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB \"DocExtOV\".\rL'applicazione "
                                    "potrebbe non funzionare correttamente.")));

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
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB \"LUDRAFIN\".\rL'applicazione "
                                    "potrebbe non funzionare correttamente.")));
  if (connetti(ConnessioneDocGrossisti, cfg::DocumentiImportati.file, cfg::Archivio.sezione,
               cfg::DocumentiImportati.sezione)) {
    if (struttura_) struttura_->ControlloTracciatiIMPODOC(ConnessioneDocGrossisti);
  } else {
    avvisa(conMotivo(QStringLiteral("Impossibile connettersi al DB DOC_GROSSISTI.\rL'applicazione "
                                    "potrebbe non funzionare correttamente.")));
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

int TDM_RK::DoDialogs(int tipo, const QString& capt, const QVariant& input_1,
                      const QVariant& input_2, const QVariant& valore_default, QVariant& risultato,
                      bool _is_modale) {
  if (!finestreDM_) return 0;
  RichiestaDialogs r;
  r.tipo = tipo;
  r.capt = capt;
  r.is_modale = _is_modale;
  r.valore_default = valore_default;
  r.valori_input = input_2;
  r.lista_input = input_1;
  r.connessione = Connessione;
  return finestreDM_->Dialogs(r, risultato);
}

int TDM_RK::AggiornaTabelleFPA(bool forzaDownload) {
  return tabelleFPA_->AggiornaTabelleFPA(forzaDownload);
}

void TDM_RK::SalvaRipristinaPosizione(QObject* Finestra, const QString& NomeFinestra,
                                      int operazione, int& _top, int& _left, int& _width,
                                      int& _height) {
  if (finestreDM_) {
    finestreDM_->SalvaRipristinaPosizione(Finestra, NomeFinestra, operazione, _top, _left, _width,
                                          _height);
  } else if (operazione == 3) {
    _top = _left = _width = _height = -1000;
  }
}

QString TDM_RK::SalvaRipristinaGriglia(QObject* Griglia, const QString& NomeGriglia,
                                       int operazione, const QString& ForzataSeEsiste) {
  return finestreDM_
             ? finestreDM_->SalvaRipristinaGriglia(Griglia, NomeGriglia, operazione, ForzataSeEsiste)
             : QString();
}

QStringList TDM_RK::VariantToStringList(const QVariant& v) const {
  return VarArrayToStringList(v.toList());
}

// --- services registered by the later subsystems -------------------------------------------

namespace {

// Changes that cannot be made without their service must not pass for done.
[[noreturn]] void senzaServizio() {
  throw ErroreDati(QStringLiteral("Servizio non disponibile in questa installazione."));
}

}  // namespace

void TDM_RK::setArchivioDocExt(std::unique_ptr<IArchivioDocExt> s) { archivioDocExt_ = std::move(s); }
void TDM_RK::setTemplateDocumenti(std::unique_ptr<ITemplateDocumenti> s) {
  templateDocumenti_ = std::move(s);
}
void TDM_RK::setPagamentiPrimaNota(std::unique_ptr<IPagamentiPrimaNota> s) {
  pagamenti_ = std::move(s);
}
void TDM_RK::setServiziDocumentiDM(std::unique_ptr<IServiziDocumentiDM> s) {
  serviziDocumentiDM_ = std::move(s);
}
void TDM_RK::setServiziVari(std::unique_ptr<IServiziVariDM> s) { serviziVari_ = std::move(s); }
void TDM_RK::setDocumentiCondivisi(std::unique_ptr<IDocumentiCondivisi> s) {
  documentiCondivisi_ = std::move(s);
}
void TDM_RK::setConnessioniArticolo(std::unique_ptr<IConnessioniArticolo> s) {
  connessioniArticolo_ = std::move(s);
}
void TDM_RK::setArticoliListino(std::unique_ptr<IArticoliListino> s) {
  articoliListino_ = std::move(s);
}
void TDM_RK::setImportaPrimaNota(std::unique_ptr<IImportaPrimaNota> s) {
  importaPN_ = std::move(s);
}
void TDM_RK::setSchedeAnagrafiche(std::unique_ptr<ISchedeAnagrafiche> s) { schede_ = std::move(s); }
void TDM_RK::setFinestreRighe(std::unique_ptr<IFinestreRighe> s) {
  finestreRighe_ = std::move(s);
}

void TDM_RK::setXMLRecord(std::unique_ptr<IXMLRecord> s) { xmlRecord_ = std::move(s); }
void TDM_RK::setInserimentoArticoli(std::unique_ptr<IInserimentoArticoli> s) {
  inserimentoArticoli_ = std::move(s);
}
void TDM_RK::setOperazioniPrimaNota(std::unique_ptr<IOperazioniPrimaNota> s) {
  operazioniPN_ = std::move(s);
}
void TDM_RK::setEditorTabelle(std::unique_ptr<IEditorTabelle> s) { editorTabelle_ = std::move(s); }
void TDM_RK::setSelezioneSoggetti(std::unique_ptr<ISelezioneSoggetti> s) {
  selezioneSoggetti_ = std::move(s);
}

QString TDM_RK::FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo) {
  return xmlRecord_ ? xmlRecord_->FromTabellaToXML(T, cosa_draggo, tipo) : QString();
}

void TDM_RK::FromXMLToTabella(DataSet& T, const QString& xmlstring) {
  if (xmlRecord_) xmlRecord_->FromXMLToTabella(T, xmlstring);
}

void TDM_RK::InseArticoloPerCodice(qint64 articolo, DataSet& Testa, DataSet& Dett, double Qta,
                                   bool ChiediSeDistinta, bool Appendi, bool AutoPost,
                                   bool Edita_se_presente) {
  if (inserimentoArticoli_)
    inserimentoArticoli_->InseArticoloPerCodice(articolo, Testa, Dett, Qta, ChiediSeDistinta,
                                                Appendi, AutoPost, Edita_se_presente);
}

int TDM_RK::OperazioneSuPN(int tipo, const DataSet& D1, int operazione,
                           bool valuta_solo_se_cancellabili, qint64 nreg) {
  if (!operazioniPN_) senzaServizio();
  return operazioniPN_->OperazioneSuPN(tipo, D1, operazione, valuta_solo_se_cancellabili, nreg);
}

void TDM_RK::DBButtonEditKeyDown_Tabelle(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift,
                                         QVariant& valori_campi_prelevati,
                                         const QVariant& campi_dest) {
  if (editorTabelle_)
    editorTabelle_->DBButtonEditKeyDown_Tabelle(Sender, Key, Shift, valori_campi_prelevati,
                                                campi_dest);
  else
    valori_campi_prelevati = 1;
}

void TDM_RK::DBButtonEditButtonClick_Tabelle(QObject* Sender, int AButtonIndex,
                                             QVariant& valori_campi_prelevati,
                                             const QVariant& campi_dest) {
  if (editorTabelle_)
    editorTabelle_->DBButtonEditButtonClick_Tabelle(Sender, AButtonIndex, valori_campi_prelevati,
                                                    campi_dest);
}

int TDM_RK::SelezionaSoggetto(const QVariant& flags, const QString& ragsoc,
                              const QString& telefono, const QString& provincia,
                              const QString& citta, const QString& cap,
                              const QString& indirizzo) {
  return selezioneSoggetti_ ? selezioneSoggetti_->SelezionaSoggetto(flags, ragsoc, telefono,
                                                                    provincia, citta, cap,
                                                                    indirizzo)
                            : 0;
}

void TDM_RK::GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) {
  if (selezioneSoggetti_) {
    selezioneSoggetti_->GetSoggettoFromXMLSoggetti(valori, xml);
    return;
  }
  valori = QVariantList(Preleva_Campi_Cliente.size(), QString());
}

bool TDM_RK::ConnettiDocExt() {
  if (ConneDocExt.isOpen()) return true;
  return connetti(ConneDocExt, cfg::DocExt.file, cfg::Archivio.sezione, cfg::DocExt.sezione);
}

bool TDM_RK::AdeguaTracciatoTabellaPerDocExt(const QString& nome_tabella) {
  return archivioDocExt_ && archivioDocExt_->AdeguaTracciatoTabellaPerDocExt(nome_tabella);
}

void TDM_RK::CreaStoredProcedurePerCancellazionePerDocExt(int fase) {
  if (archivioDocExt_) archivioDocExt_->CreaStoredProcedurePerCancellazionePerDocExt(fase);
}

void TDM_RK::CreaTriggerDiCancellazionePerDocExt(const QString& tabella) {
  if (archivioDocExt_) archivioDocExt_->CreaTriggerDiCancellazionePerDocExt(tabella);
}

bool TDM_RK::InserisciDocumentoSuDBCompresso(const QString& _NOME_TABELLA, qint64 _ID_OBJECT,
                                             const QString& nf, const QString& origine,
                                             const QString& is_copertina, RigaDocExt* riga,
                                             QString* errore) {
  if (!archivioDocExt_) return false;
  return archivioDocExt_->InserisciDocumentoSuDBCompresso(_NOME_TABELLA, _ID_OBJECT, nf, origine,
                                                          is_copertina, riga, errore);
}

bool TDM_RK::ScriviRigaDocExt(const DataSet& riga, QString* errore) {
  if (!archivioDocExt_) {
    if (errore) *errore = QStringLiteral("Archivio dei documenti esterni non disponibile.");
    return false;
  }
  return archivioDocExt_->ScriviRigaDocExt(riga, errore);
}

QString TDM_RK::ScaricaTemplate(const QString& nome, bool search_before_in_root) {
  return templateDocumenti_ ? templateDocumenti_->ScaricaTemplate(nome, search_before_in_root)
                            : QString();
}

bool TDM_RK::RegistraTemplate(const QString& nome_template, const QString& template_file,
                              bool conferma_sovrascrittura) {
  if (!templateDocumenti_) senzaServizio();
  return templateDocumenti_->RegistraTemplate(nome_template, template_file,
                                              conferma_sovrascrittura);
}

QString TDM_RK::CalcolaNomeFileTemporaneo(const QString& nfile, const QString& ext,
                                          const QString& cartella_base) {
  return templateDocumenti_ ? templateDocumenti_->CalcolaNomeFileTemporaneo(nfile, ext, cartella_base)
                            : QString();
}

bool TDM_RK::InserisciDocumentoEsternoSuDB(const QString& component_name, const QString& tabella,
                                           qint64 id, const QString& nf) {
  return templateDocumenti_ &&
         templateDocumenti_->InserisciDocumentoEsternoSuDB(component_name, tabella, id, nf);
}

bool TDM_RK::EsisteDocumentoCollegato(const QString& _NOME_TABELLA, qint64 _ID_OBJECT) {
  return templateDocumenti_ &&
         templateDocumenti_->EsisteDocumentoCollegato(_NOME_TABELLA, _ID_OBJECT);
}

bool TDM_RK::VisualizzaDocumentoPDF(const DataSet& DOC, const QString& _NOME_TABELLA,
                                    qint64 _ID_OBJECT) {
  return templateDocumenti_ &&
         templateDocumenti_->VisualizzaDocumentoPDF(DOC, _NOME_TABELLA, _ID_OBJECT);
}

void TDM_RK::GetPN_From_Pagamento(const QString& pagrisc, const QDate& datapagrisc,
                                  qint64 id_pagamento, qint64 newscadenzainritenuta,
                                  const QString& codiceriba, qint64& id_pn,
                                  QString& rifcontabilita, int& tipo) {
  id_pn = 0;
  rifcontabilita.clear();
  tipo = -1;
  if (pagamenti_)
    pagamenti_->GetPN_From_Pagamento(pagrisc, datapagrisc, id_pagamento, newscadenzainritenuta,
                                     codiceriba, id_pn, rifcontabilita, tipo);
}

int TDM_RK::CancellaPagamento(qint64 id_pagamento, qint64 id_scadenza,
                              qint64 newscadenzainritenuta, const QString& pagconriba_pagrisc,
                              DataSet* DatasetLocalScadenze, DataSet* DatasetLocalPagRisc) {
  if (!pagamenti_) senzaServizio();
  return pagamenti_->CancellaPagamento(id_pagamento, id_scadenza, newscadenzainritenuta,
                                       pagconriba_pagrisc, DatasetLocalScadenze,
                                       DatasetLocalPagRisc);
}

void TDM_RK::CalcolaTotaliSuScadenza(qint64 id_scadenza, DataSet* DatasetLocalScadenze) {
  if (!pagamenti_) senzaServizio();
  pagamenti_->CalcolaTotaliSuScadenza(id_scadenza, DatasetLocalScadenze);
}

void TDM_RK::ApriContabilitaSuScrittura(qint64 id) {
  if (pagamenti_) pagamenti_->ApriContabilitaSuScrittura(id);
}

void TDM_RK::ApriScadenzeAccorpate(qint64 id_accorpamento) {
  if (pagamenti_) pagamenti_->ApriScadenzeAccorpate(id_accorpamento);
}

void TDM_RK::ImportaPN(const QDate& dal, const QDate& al, int tipo, const QString& query_specifica,
                       qint64 id_pn) {
  if (!importaPN_)
    throw ErroreDati(QStringLiteral("Impossibile aggiornare la prima nota del pagamento "
                                    "accorpato: importazione non disponibile."));
  importaPN_->ImportaPN(dal, al, tipo, query_specifica, id_pn);
}

void TDM_RK::ImportaPN(const QDate& dal, const QDate& al, int tipo, const QString& query_specifica,
                       qint64 id_pn, const QVariantList& valori) {
  if (!importaPN_)
    throw ErroreDati(QStringLiteral("Impossibile aggiornare la prima nota del pagamento: "
                                    "importazione non disponibile."));
  importaPN_->ImportaPNConValori(dal, al, tipo, query_specifica, id_pn, valori);
}

bool TDM_RK::FuoriPlafond(qint64 cli) {
  if (!serviziDocumentiDM_) senzaServizio();
  return serviziDocumentiDM_->FuoriPlafond(cli);
}

QString TDM_RK::GetStatoOrdine(qint64 id) {
  return serviziDocumentiDM_ ? serviziDocumentiDM_->GetStatoOrdine(id) : QString();
}

QString TDM_RK::GetFlagDisimpegna(const QString& tipodoc) {
  return serviziDocumentiDM_ ? serviziDocumentiDM_->GetFlagDisimpegna(tipodoc) : QString();
}

void TDM_RK::CampoFloatGetText(const QVariant& valore, QString& Text, bool DisplayText) {
  if (serviziDocumentiDM_) serviziDocumentiDM_->CampoFloatGetText(valore, Text, DisplayText);
}

bool TDM_RK::CaricaSettori() { return serviziVari_ && serviziVari_->CaricaSettori(); }

MemTable* TDM_RK::TMemSettori() { return serviziVari_ ? &serviziVari_->TMemSettori() : nullptr; }

void TDM_RK::VisualizzaSchedaArticolo(qint64 progressivo_art, qint64 clona_articolo,
                                      bool apri_connessioni) {
  if (serviziVari_)
    serviziVari_->VisualizzaSchedaArticolo(progressivo_art, clona_articolo, apri_connessioni);
}

void TDM_RK::ApriSchedaCliente(qint64 cli) {
  if (serviziVari_) serviziVari_->ApriSchedaCliente(cli);
}

void TDM_RK::ApriSchedaImpianto(qint64 imp) {
  if (serviziVari_) serviziVari_->ApriSchedaImpianto(imp);
}

bool TDM_RK::EAN13Valido(QString& s, QString& c, const QString& operazione) {
  return serviziVari_ && serviziVari_->EAN13Valido(s, c, operazione);
}

std::unique_ptr<MemTable> TDM_RK::FromXMLContattiToMemTable(const QString& quale,
                                                            const QString& xml) {
  return serviziVari_ ? serviziVari_->FromXMLContattiToMemTable(quale, xml) : nullptr;
}

bool TDM_RK::TryLockDocumento(qint64 doc, bool do_lock) {
  // Without the service nobody is told of the other desks: editing stays allowed, as before.
  return documentiCondivisi_ ? documentiCondivisi_->TryLockDocumento(doc, do_lock) : true;
}

void TDM_RK::CambiaIntestatarioDocumento(int tipo, qint64 old_intestatario,
                                         qint64 new_intestatario, qint64 id_documento,
                                         const QString& resa, const QString& cons,
                                         const QString& imba, const QString& pag,
                                         const QString& banca, const QString& banca_interna) {
  if (!documentiCondivisi_) senzaServizio();
  documentiCondivisi_->CambiaIntestatarioDocumento(tipo, old_intestatario, new_intestatario,
                                                   id_documento, resa, cons, imba, pag, banca,
                                                   banca_interna);
}

int TDM_RK::ProcessaConnessioniArticolo(qint64 progr_articolo, const QString& listini,
                                        int operazione, bool forza_barcode_se_non_esiste,
                                        const QString& listino_sigla_di_partenza) {
  if (!connessioniArticolo_) senzaServizio();
  return connessioniArticolo_->ProcessaConnessioniArticolo(
      progr_articolo, listini, operazione, forza_barcode_se_non_esiste, listino_sigla_di_partenza);
}

int TDM_RK::GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino,
                                     const QString& nome_campo_ricerca,
                                     const QString& valore_campo_ricerca,
                                     const QString& listino_sigla_di_partenza,
                                     const QString& scheda_sconto) {
  xmlres.clear();
  if (!articoliListino_) return -1;
  const int r = articoliListino_->GetArticoloXMLDaTarvessa(
      xmlres, listino, nome_campo_ricerca, valore_campo_ricerca, listino_sigla_di_partenza,
      scheda_sconto);
  if (r < 0) xmlres.clear();
  return r;
}

void TDM_RK::QParametriBeforeOpen() { AggiornaTabelleFPA(false); }

bool TDM_RK::QParametriBeforePost(DataSet& q) {
  q.SetValue(QStringLiteral("CODDITTA"), QStringLiteral("000"));
  if (q.Value(QStringLiteral("FPA_FORMATO")).toString().trimmed().isEmpty())
    q.SetValue(QStringLiteral("FPA_FORMATO"), QStringLiteral("FPA12"));
  if (q.IsNull(QStringLiteral("FPA_PROGR"))) q.SetValue(QStringLiteral("FPA_PROGR"), 0);
  return true;
}

}  // namespace orv

namespace orv {

void TDM_RK::setServiziDocumenti(std::unique_ptr<IServiziDocumenti> s) {
  serviziDocumenti_ = std::move(s);
}

void TDM_RK::setRigheDocumento(std::unique_ptr<IRigheDocumento> r) {
  righeDocumento_ = std::move(r);
}

void TDM_RK::setPrezziArticoli(std::unique_ptr<IPrezziArticoli> p) {
  prezziArticoli_ = std::move(p);
}

void TDM_RK::setFabbricaDocumenti(FabbricaDocumenti f) { fabbricaDocumenti_ = std::move(f); }

std::unique_ptr<IDocumentoDM> TDM_RK::CreaDocumentoDM() const {
  return fabbricaDocumenti_ ? fabbricaDocumenti_() : nullptr;
}

void TDM_RK::setDocumentiImportati(std::unique_ptr<IDocumentiImportati> s) {
  documentiImportati_ = std::move(s);
}

QString TDM_RK::GetLicenzeImportaDoc() {
  return documentiImportati_ ? documentiImportati_->GetLicenzeImportaDoc() : QString();
}

QString TDM_RK::SelezionaDocumentiDaImportare(const QString& _codifica_grossista) {
  return documentiImportati_ ? documentiImportati_->SelezionaDocumentiDaImportare(_codifica_grossista)
                             : QString();
}

QString TDM_RK::CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                       const QString& cliente, int id_grossista) {
  return documentiImportati_
             ? documentiImportati_->CreaDocumentoImportato(tipo, causale, cliente, id_grossista)
             : QString();
}

QString TDM_RK::SetDocumentoImportato(const QString& _grossista, const QDate& _data,
                                      const QString& _chiave, qint64 _destinazione) {
  return documentiImportati_ ? documentiImportati_->SetDocumentoImportato(_grossista, _data,
                                                                          _chiave, _destinazione)
                             : QStringLiteral("ERR:");
}

void TDM_RK::CalcolaTotaleDocumento(IDocumentoDM& DBDoc) {
  if (serviziDocumenti_) serviziDocumenti_->CalcolaTotaleDocumento(DBDoc);
}

void TDM_RK::CalcolaRigaPadre(int riga, MemTable& Dett) {
  if (serviziDocumenti_) serviziDocumenti_->CalcolaRigaPadre(riga, Dett);
}

void TDM_RK::CaricaCondizioniParticolari(IDocumentoDM& DBDoc) {
  if (serviziDocumenti_)
    serviziDocumenti_->CaricaCondizioniParticolari(DBDoc);
  else
    DBDoc.Has_Articoli_A_Prezzo_Bloccato = false;
}

bool TDM_RK::CancellaScadenzeDocumento(qint64 id_documento, bool valuta_solo_se_cancellabili) {
  // Without the rule nothing may be deleted: paid or fixed deadlines must never go.
  return serviziDocumenti_ &&
         serviziDocumenti_->CancellaScadenzeDocumento(id_documento, valuta_solo_se_cancellabili);
}

void TDM_RK::VisualizzaDocumento(qint64 id_doc) {
  if (id_doc > 0 && serviziDocumenti_) serviziDocumenti_->VisualizzaDocumento(id_doc);
}

namespace {

// The highest row number of the rows table (0 when empty), plus 10: the number these services
// give when they cannot find a better one.
int DopoUltimaRiga(IDocumentoDM& DBDoc, int quale) {
  MemTable* righe = quale == 1 ? DBDoc.TMemDett() : DBDoc.TMemDett2();
  if (!righe) return 10;
  // Read directly: the row being posted must not be posted again.
  QSqlQuery q(righe->Connessione());
  const bool letto =
      q.exec(QStringLiteral("select max(NRIGA) from DATASET where NRIGA>=0")) && q.next();
  return (letto ? q.value(0).toInt() : 0) + 10;
}

}  // namespace

int TDM_RK::GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale) {
  if (righeDocumento_) return righeDocumento_->GetRigaDocumentoprecedenteA(DBDoc, nriga, quale);
  return DopoUltimaRiga(DBDoc, quale);
}

int TDM_RK::GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale) {
  if (righeDocumento_) return righeDocumento_->GetRigaDocumentoSuccessivaA(DBDoc, nriga, quale);
  return DopoUltimaRiga(DBDoc, quale);
}

qint64 TDM_RK::SalvaDocumento(IDocumentoDM& DBDoc) { return DBDoc.SalvaDocumento(); }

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
    QStringList reali{"COSTOLORDO"};
    for (int i = 1; i <= 5; ++i) reali << QStringLiteral("SCONTOF%1").arg(i);
    reali << "COSTONETTO";
    for (int i = 1; i <= 5; ++i) reali << QStringLiteral("SCONTOE%1").arg(i);
    reali << "COSTONETTISSIMO";
    for (int i = 1; i <= 8; ++i) reali << QStringLiteral("PV%1").arg(i);
    for (const QString& c : reali) t.AggiungiCampo(c, TipoDato::Reale);
    t.AggiungiCampo("DATAULTPREZZO", TipoDato::Data);
    t.AggiungiCampo("ULT_SCHEDA", TipoDato::Testo, 100);
    for (int i = 1; i <= 8; ++i)
      t.AggiungiCampo(QStringLiteral("RICARICO%1").arg(i), TipoDato::Reale);
    t.AggiungiCampo("PARTIDA", TipoDato::Testo, 1);
    t.AggiungiCampo("ECCEDILIS", TipoDato::Testo, 1);
    t.AggiungiCampo("RICMIN", TipoDato::Decimale, 0, 2);
    t.AggiungiCampo("ID_PROGR_SCHEDA", TipoDato::Intero64);
  }
  return *memoArticolo_;
}

void TDM_RK::GetArticoloPrezzatoConSchedaSconto(qint64 articolo, const QString& listino,
                                                const QString& codice2,
                                                const QString& scheda_sconto) {
  MemTable& t = TMemoArticolo();
  t.Close();
  t.Open();
  if (articolo <= 0 || !prezziArticoli_) return;
  prezziArticoli_->GetArticoloPrezzatoConSchedaSconto(articolo, listino, codice2, scheda_sconto,
                                                      t);
}

// --- price policy of the items -------------------------------------------------------------

void TDM_RK::setRicarichi(std::unique_ptr<IRicarichi> r) { ricarichi_ = std::move(r); }

void TDM_RK::setQueryPexoral(std::unique_ptr<IQueryPexoral> q) { queryPexoral_ = std::move(q); }

qint64 TDM_RK::GetSchedaRicarichi(qint64 cliente, qint64 cantiere, const DataSet& Articolo) {
  return ricarichi_ ? ricarichi_->GetSchedaRicarichi(cliente, cantiere, Articolo) : 0;
}

void TDM_RK::RiCalcolaPrezzo(DataSet& DS_Articolo, qint64 cliente, qint64 cantiere,
                             bool usa_scheda, bool solo_ottieni_prezzi, array8prezzi& prezzi,
                             qint64 forzascheda, double prezzo_bloccato, int decimali) {
  if (!ricarichi_) senzaServizio();
  ricarichi_->RiCalcolaPrezzo(DS_Articolo, cliente, cantiere, usa_scheda, solo_ottieni_prezzi,
                              prezzi, forzascheda, prezzo_bloccato, decimali);
}

std::unique_ptr<QueryDataSet> TDM_RK::PreparaQueryArticoliSuPexoral(const QString& listino,
                                                                    const QString& codice) {
  return queryPexoral_ ? queryPexoral_->PreparaQueryArticoliSuPexoral(listino, codice) : nullptr;
}

std::unique_ptr<QueryDataSet> TDM_RK::PreparaQuerySchedeScontoSuPexoral(
    const QString& listino, const QString& scheda, const DataSet& QArticoloListino) {
  return queryPexoral_
             ? queryPexoral_->PreparaQuerySchedeScontoSuPexoral(listino, scheda, QArticoloListino)
             : nullptr;
}

void TDM_RK::setCostiArticoli(std::unique_ptr<ICostiArticoli> c) { costiArticoli_ = std::move(c); }

void TDM_RK::setSincronizzaListini(std::unique_ptr<ISincronizzaListini> s) {
  sincronizzaListini_ = std::move(s);
}

void TDM_RK::AggiornaArticoliDaDoc(qint64 documento) {
  if (!costiArticoli_) senzaServizio();
  costiArticoli_->AggiornaArticoliDaDoc(documento);
}

void TDM_RK::AggiornaArticoloDaUltimoDoc(qint64 articolo, const QString& arr1, int arr2) {
  if (!costiArticoli_) senzaServizio();
  costiArticoli_->AggiornaArticoloDaUltimoDoc(articolo, arr1, arr2);
}

bool TDM_RK::GetUltimoPrezzoCostoArticolo(const QString& tipoflag, qint64 progressivo_documento,
                                          qint64 articolo, qint64 clifor, int listino,
                                          const QDate& data_rif, const QDate& data_rif2,
                                          double& pn, double& cn) {
  if (!costiArticoli_) senzaServizio();
  return costiArticoli_->GetUltimoPrezzoCostoArticolo(tipoflag, progressivo_documento, articolo,
                                                      clifor, listino, data_rif, data_rif2, pn,
                                                      cn);
}

bool TDM_RK::GetInfoConnessioni(DataSet& Conne, qint64 id_conne, const QString& listino,
                                InfoConnessioni& info) {
  if (!costiArticoli_) senzaServizio();
  return costiArticoli_->GetInfoConnessioni(Conne, id_conne, listino, info);
}

int TDM_RK::AggiornaPrezzoArticoloDaConnessioni(DataSet& Art, DataSet* Conne, qint64 id_conne,
                                                const QString& listino, int scegli_conne,
                                                int quando) {
  if (!costiArticoli_) senzaServizio();
  return costiArticoli_->AggiornaPrezzoArticoloDaConnessioni(Art, Conne, id_conne, listino,
                                                             scegli_conne, quando);
}

void TDM_RK::SincronizzaListino(const QString& listino, const QString& sigla, int quando,
                                int qualedata, const QDate& dataforzata, bool moltiplicatore_a_1,
                                const QString& arro_costi, int arro_costi_ndec,
                                bool ricalcola_prezzi, const QString& arro_prezzi,
                                int arro_prezzi_ndec, int prezzolis_from_metel,
                                const QString& scheda_sconto, qint64 articolo, Avanzamento* PB) {
  if (!sincronizzaListini_) senzaServizio();
  sincronizzaListini_->SincronizzaListino(listino, sigla, quando, qualedata, dataforzata,
                                          moltiplicatore_a_1, arro_costi, arro_costi_ndec,
                                          ricalcola_prezzi, arro_prezzi, arro_prezzi_ndec,
                                          prezzolis_from_metel, scheda_sconto, articolo, PB);
}

void TDM_RK::setAggiornamentoManuale(std::unique_ptr<IAggiornamentoManuale> a) {
  aggiornamentoManuale_ = std::move(a);
}

void TDM_RK::AggiornamentoManualeArticoli(MemTable& T) {
  if (aggiornamentoManuale_) aggiornamentoManuale_->AggiornamentoManualeArticoli(T);
}

void TDM_RK::RicalcolaCostiPrezziArticolo(qint64 progr, int cosa, int politica, int tipoarr,
                                          int ncifre, bool is_percentuale, double v) {
  if (!aggiornamentoManuale_) senzaServizio();
  aggiornamentoManuale_->RicalcolaCostiPrezziArticolo(progr, cosa, politica, tipoarr, ncifre,
                                                      is_percentuale, v);
}

void TDM_RK::setArticoliDaXML(std::unique_ptr<IArticoliDaXML> a) { articoliDaXML_ = std::move(a); }

int TDM_RK::InserisciArticoliDaXML(const QString& xml, bool crea_connessione, QStringList& L,
                                   double imponi_costo_netto) {
  if (!articoliDaXML_) senzaServizio();
  return articoliDaXML_->InserisciArticoliDaXML(xml, crea_connessione, L, imponi_costo_netto);
}

QString TDM_RK::ElaboraElectrocod(const QString& ec, const QString& gm) {
  if (!articoliDaXML_) senzaServizio();
  return articoliDaXML_->ElaboraElectrocod(ec, gm);
}

QString TDM_RK::GetDescrizioneGruppoMerc(const QString& codicegm) {
  if (!articoliDaXML_) senzaServizio();
  return articoliDaXML_->GetDescrizioneGruppoMerc(codicegm);
}

bool TDM_RK::ConnettiListini() {
  if (ConneListini.isOpen()) return true;
  return connetti(ConneListini, cfg::Listini.file, cfg::Archivio.sezione, cfg::Listini.sezione);
}

// --- printing documents and the e-invoicing exchange ---------------------------------------

void TDM_RK::setStampaDocumenti(std::unique_ptr<IStampaDocumenti> s) {
  stampaDocumenti_ = std::move(s);
}

IStampaDocumenti& TDM_RK::stampaDocumenti() {
  if (!stampaDocumenti_) stampaDocumenti_ = std::make_unique<StampaDocumentoReport>(*this);
  return *stampaDocumenti_;
}

void TDM_RK::setInvioSDI(std::unique_ptr<IInvioSDI> s) { invioSDI_ = std::move(s); }

void TDM_RK::setDispositiviStampa(std::unique_ptr<IDispositiviStampa> d) {
  dispositiviStampa_ = std::move(d);
}

void TDM_RK::setFinestreStampa(std::unique_ptr<IFinestreStampa> f) {
  finestreStampa_ = std::move(f);
}

void TDM_RK::PreparaStampaDocumento(IDocumentoDM& DBDoc, const OpzioniStampaDocumento& opzioni) {
  stampaDocumenti().PreparaStampaDocumento(DBDoc, opzioni);
}

QString TDM_RK::StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& richiesta) {
  return stampaDocumenti().StampaDocumento(DBDoc, richiesta);
}

void TDM_RK::DocumentoToStampaXLS(IDocumentoDM& DBDoc) {
  stampaDocumenti().DocumentoToStampaXLS(DBDoc);
}

void TDM_RK::CreaXMLPA(IDocumentoDM& DBDoc, int tipocodici, QString& xml, QStringList& anomalie,
                       QString& nr_trasmissione, QString& nomefile) {
  stampaDocumenti().CreaXMLPA(DBDoc, tipocodici, xml, anomalie, nr_trasmissione, nomefile);
}

QString TDM_RK::ModificaTemplateDocumento(IDocumentoDM& DBDoc, const QString& file,
                                          QStringList& modelli) {
  return stampaDocumenti().ModificaTemplate(DBDoc, file, modelli);
}

QString TDM_RK::Doc_Inviabile_A_SDI(qint64 progressivo, bool ignora_clausola_3) {
  return invioSDI_ ? invioSDI_->Doc_Inviabile_A_SDI(progressivo, ignora_clausola_3)
                   : QStringLiteral("ERRORE: _GETDOCPA_ errore generico");
}

QString TDM_RK::Invia_A_SDI_Documento_Singolo(IDocumentoDM& DBDoc) {
  return invioSDI_ ? invioSDI_->Invia_A_SDI_Documento_Singolo(DBDoc)
                   : QStringLiteral("Invio al SDI non disponibile in questa installazione.");
}

QStringList TDM_RK::Stampanti() const {
  return dispositiviStampa_ ? StampantiUniche(dispositiviStampa_->Stampanti()) : QStringList();
}

void TDM_RK::LanciaStampaDocumenti(const QStringList& documenti) {
  if (finestreStampa_) finestreStampa_->LanciaStampaDocumenti(documenti);
}

void TDM_RK::LanciaStampaDocumentoSingolo(IDocumentoDM& DBDoc) {
  if (finestreStampa_) finestreStampa_->LanciaStampaDocumentoSingolo(DBDoc);
}

}  // namespace orv
