/*
 * Keeps two independent sets of parameters: the program options stored in an INI file and the
 * single company row of the PARAMETRI table. The options are driven by one table of descriptions:
 * loading and saving both walk it and switch on each option's type, with the current values held
 * in between under the control's name. The company row is copied from the database into a memory
 * table, edited there, and written back in one transaction under the key it had when read. Both
 * halves must load before they save, because saving relies on what loading left in memory.
 */
#include "core/amministrazione/ParametriConfigurazione.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

#include "core/config/Configurazione.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Segreti.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

using O = OpzioneConfigurazione;

QString t(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// The single description of every INI option, built at the first call and then shared by
// reference. The control name is the key under which load and save keep the value, so it has to be
// unique; section and key locate it in the file. The type decides how the text is converted in
// each direction, so a new type needs a look at both switches. CBForzaKQ spells out its own true
// and false texts, "1" and "0".
const QList<OpzioneConfigurazione>& OpzioniConfigurazione() {
  static const QList<OpzioneConfigurazione> opzioni{
      {"EdNomeAzienda", "DENOM. AZIENDA (SU MENU' PRINCIPALE):", "Generale", "Azienda", true, O::Testo, ""},
      {"EdCartellaStampa", "TEMPLATE DI STAMPA (OBSOLETA):", "Generale", "ModuliDiStampa", false, O::Cartella, ""},
      {"EdCartellaDocumenti", "DOCUMENTI ESTERNI 1 (OBSOLETA):", "Generale", "Documenti", false, O::Cartella, ""},
      {"EdCartellaDocumenti2", "DOCUMENTI ESTERNI 2 (OBSOLETA):", "Generale", "Cartella_Doc_Ext", false, O::Cartella, ""},
      {"EdCartellaGriglie", "IMPOSTAZIONE GRIGLIE/TOTALIZZAZIONI:", "Generale", "ImpostazioniGriglie", false, O::CartellaGriglie, ""},
      {"CBFlagCosti", " METTI SPUNTA AUTOMATICA SU \"AGGIORNA I COSTI IN BASE ALL'ULTIMO ACQUISTO\"", "Generale", "Articoli_Aggio_Costi", true, O::Spunta, "N"},
      {"CBFlagPrezzi", " METTI SPUNTA AUTOMATICA SU \"AGGIORNA I PREZZI IN BASE ALL'ULTIMO ACQUISTO\"", "Generale", "Articoli_Aggio_Prezzi", true, O::Spunta, "N"},
      {"EdGruppoMerc", "OBBLIGATORIETA' DELL'INFORMAZIONE \"GRUPPO MERCEOLOGICO\" (Facoltativo, Warning, Obbligatorio):", "Generale", "GRUPPOMERC_ARTICOLI", false, O::Gruppo, "F"},
      {"EdConversioni", "STRINGA CONVERSIONI:", "Estensioni", "ABC7385", false, O::Testo, ""},
      {"EdGrossistiAttivi", "STRINGA GROSSISTI ATTIVI:", "Estensioni", "ABC9872", false, O::Testo, ""},
      {"EdObsolescenza", "SEGNALA OBSOLESCENZA PREZZI DOPO ", "Generale", "ObsolescenzaPrezzi", false, O::Numero, "45"},
      {"EdSchedaSco", "SCHEDA SCONTI PREDEFINITA:", "Generale", "SchedaScontiDefault", false, O::TestoDigitato, ""},
      {"CbDragCosto", "TRASCINA COSTO ARTICOLO PRELEVANDOLO DAL DOCUMENTO DI ORIGINE (NON DA SCHEDA ANAGR. ARTICOLO - QUANDO DOC-->DOC)", "Generale", "DragCosto", false, O::Spunta, "S"},
      {"CBForzaKQ", "FORZA MASTRINO CLI/FOR. SU TESTATA DOCUMENTO DURANTE SALVATAGGIO", "Generale", "ForzaKQ", false, O::Spunta, "0", "1", "0"},
      {"CBCompilaAllegati", "TENTA DI COMPILARE AUTOMATICAMENTE LA SEZIONE ALLEGATI DURANTE IL SALVATAGGIO DEL DOCUMENTO", "Generale", "RiferimentiAutomatici", false, O::Spunta, "S"},
      {"EdTipoDocEvasione", "TIPO DOCUMENTO PREDEFINITO PER EVASIONE ORDINI:", "Generale", "QUICKEVASIONE", false, O::Testo, "DDT"},
      {"CBBolloSuFPA", "RIPORTA LA SEZIONE <DATIBOLLO> SU FATTURAZIONE ELETTRONICA (DEFAULT = N)", "Generale", "FORZA_MOSTRA_BOLLO", false, O::Spunta, "N"},
      {"EdDestinazioneXML", "CARTELLA DI DEFAULT PER EMISSIONE DOCUMENTI XML: ", "FPA", "DESTINAZIONE_XML", false, O::Testo, ""},
      {"EdCausale", "STRINGA JOLLY PER CAUSALE IN FATT. ELETTRONICA:", "Generale", "RIGA_SU_CAUSALE", false, O::Testo, ""},
      {"EdFiltroTipoDoc", "FILTRO PREDEFINITO SU TIPOLOGIA DI DOCUMENTO:", "Impostazioni_Doc", "Filtro_Tipo", false, O::Testo, ""},
      {"CBFiltroPeriodo", "FILTRO PREDEFINITO SU PERIODO:", "Impostazioni_Doc", "Filtro_Periodo", true, O::Scelta, "2"},
      {"CBDateEmisDocPA", "IMPORTA IL DOCUMENTO PASSIVO IN DATA DI EMISSIONE DEL DOCUMENTO STESSO", "PassivoPA", "UsaDataEmiss", true, O::Spunta, "N"},
      {"CBSoloDettagli", "IMPORTA IL DOCUMENTO PASSIVO PRIVO DI DETTAGLI", "PassivoPA", "NoDettagli", false, O::Spunta, cfg::NoDettagli.predefinito},
      {"EdTotalizzazioni", "STRINGA CAMPI TOTALIZZAZIONI:", "Generale", "CampiTotalizzazioni", false, O::Testo, ""},
      {"CBRapportini", "VOCE DI MENU' RAPPORTINI ATTIVATA", "Generale", "VoceMenuRapportini", false, O::Spunta, "N"},
      {"EdNoteCantiere", "COMPILAZIONE AUTOMATICA NOTE:", "Generale", "NoteCommessa", true, O::Testo, ""},
      {"EdCampoBatch", "NOME DEL CAMPO DA UTILIZZARE PER COMPILAZIONE MANOD. BATCH:", "Generale", "QUICKOREFIELD", false, O::Testo, "DESCR3"},
      {"EdTipoDocBatch", "TIPO DOC. PREDEF. PER MANOD. BATCH:", "Generale", "QUICKORE", false, O::Testo, "VER"},
  };
  return opzioni;
}

// The position in this list is what the INI file stores: 0 is MESE, 1 TRIMESTRE, 2 ANNO.
// Reordering the entries would change the meaning of values already saved, and the list's size is
// the upper bound checked on load.
const QStringList& ScelteFiltroPeriodo() {
  static const QStringList s{"MESE", "TRIMESTRE", "ANNO"};
  return s;
}

ParametriFunzionamento::ParametriFunzionamento(QString fileConfigurazione, QString cartellaUtente,
                                               QString cartellaProgramma)
    : file_(std::move(fileConfigurazione)),
      cartellaUtente_(std::move(cartellaUtente)),
      cartellaProgramma_(std::move(cartellaProgramma)) {}

QString ParametriFunzionamento::CartellaGrigliePredefinita() const {
  return QDir(cartellaUtente_).filePath(QStringLiteral("Griglie"));
}

// Fills valori_ with one entry per option, already converted to the type its control needs: a bool
// for a tick, a number for a choice, text for the rest. Run it before
// SalvaFileIniDiConfigurazione, which rewrites all the options from these entries.
void ParametriFunzionamento::CaricaFileIniDiConfigurazione() {
  for (const O& o : OpzioniConfigurazione()) {
    const QString nome = t(o.controllo);
    QString predefinito = t(o.predefinito);
    // This default depends on the program folder, known only at run time, so it can't sit in the
    // static table, where the option's default is empty.
    if (nome == QLatin1String("EdNoteCantiere"))
      predefinito = QDir(cartellaProgramma_).filePath(QString::fromLatin1(cfg::NoteCommessaFile));
    const QString letto = IniLeggiValore(file_, t(o.sezione), t(o.chiave), predefinito);
    switch (o.tipo) {
      case O::CartellaGriglie:
        // A blank setting shows the Griglie folder under the user's folder. The folder's existence
        // is not checked here, only on saving.
        valori_.insert(nome, letto.trimmed().isEmpty() ? CartellaGrigliePredefinita() : letto);
        break;
      case O::Spunta:
        // Only the option's exact true text counts as ticked, apart from surrounding spaces. For
        // CBForzaKQ "1" gives true, while "0", "S" or an empty value give false.
        valori_.insert(nome, letto.trimmed() == t(o.vero));
        break;
      case O::Numero: {
        bool ok = false;
        const int n = letto.trimmed().toInt(&ok);
        valori_.insert(nome, QString::number(ok ? n : 0));
        break;
      }
      case O::Scelta: {
        bool ok = false;
        const int n = letto.trimmed().toInt(&ok);
        // Accepts -1 to 2, where -1 points at no entry of the list; anything else becomes 2, ANNO.
        // So "1" stays 1, while "7" and "abc" both give 2.
        valori_.insert(nome, ok && n >= -1 && n < ScelteFiltroPeriodo().size() ? n : 2);
        break;
      }
      default:
        valori_.insert(nome, letto);
        break;
    }
  }
  associazioni_.clear();
  IniLeggiSezione(file_, QString::fromLatin1(cfg::AssociaDocumentiSezione), associazioni_);
}

// Writes every option, changed or not. A control name absent from valori_ yields an invalid value,
// which is written as blank text, 45 for a number, -1 for a choice or F for the group, replacing
// what the file held.
void ParametriFunzionamento::SalvaFileIniDiConfigurazione() {
  for (const O& o : OpzioniConfigurazione()) {
    const QVariant v = valori_.value(t(o.controllo));
    QString scritto;
    switch (o.tipo) {
      case O::Testo:
        scritto = v.toString().trimmed();
        break;
      case O::TestoDigitato:
        // Unlike Testo, this type keeps leading and trailing spaces as typed.
        scritto = v.toString();
        break;
      case O::Cartella: {
        const QString c = v.toString().trimmed();
        // A folder that doesn't exist at the moment of saving is stored as empty, so a path on a
        // disconnected drive is lost from the file.
        scritto = !c.isEmpty() && QFileInfo(c).isDir() ? c : QString();
        break;
      }
      case O::CartellaGriglie: {
        const QString c = v.toString().trimmed();
        // Same check as for the other folders, but the fallback is the default grid folder, so
        // this key is not left blank.
        scritto = !c.isEmpty() && QFileInfo(c).isDir() ? c : CartellaGrigliePredefinita();
        break;
      }
      case O::Spunta:
        scritto = t(v.toBool() ? o.vero : o.falso);
        break;
      case O::Numero: {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        // Text that is not a whole number, an empty field included, is written as 45, the same
        // figure the options table gives as default.
        scritto = QString::number(ok ? n : 45);
        break;
      }
      case O::Scelta:
        scritto = QString::number(v.isValid() ? v.toInt() : -1);
        break;
      case O::Gruppo: {
        const QString g = v.toString();
        // The comparison is exact and case-sensitive: "W" is kept, while "w" or an empty value
        // become "F".
        scritto = g == QLatin1String("F") || g == QLatin1String("W") || g == QLatin1String("O")
                      ? g
                      : QStringLiteral("F");
        break;
      }
    }
    // A read-only file refuses key by key; the window says nothing.
    IniScriviValore(file_, t(o.sezione), t(o.chiave), scritto);
  }
  // The section is shown, never written: read again.
  associazioni_.clear();
  IniLeggiSezione(file_, QString::fromLatin1(cfg::AssociaDocumentiSezione), associazioni_);
}

// ---- company parameters ----------------------------------------------------------------------

ParametriAzienda::ParametriAzienda(TDM_RK& dm) : dm_(dm), tabella_(std::make_unique<MemTable>()) {
  // The hook runs inside Post, so the row's rules act on the values before Salva sends them to the
  // database, and they may alter the key.
  tabella_->BeforePost = [](DataSet& q) { return TDM_RK::QParametriBeforePost(q); };
}

ParametriAzienda::~ParametriAzienda() = default;

// Loads at most one row of PARAMETRI into the memory table. When the query fails it returns before
// touching that table, so the rows loaded earlier remain and the reason is left in errore_.
bool ParametriAzienda::Apri() {
  dm_.QParametriBeforeOpen();
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("SELECT * FROM PARAMETRI"));
  q.MaxRows = 1;
  if (!q.Open()) {
    errore_ = q.UltimoErrore();
    return false;
  }
  // The table is closed and its fields cleared before the structure is copied, so calling Apri
  // again rebuilds it from the current columns.
  tabella_->Close();
  tabella_->PulisciCampi();
  tabella_->CopiaStruttura(q);
  tabella_->Open();
  // The load is no edit: the rules run at the user's save only.
  const auto prima = std::move(tabella_->BeforePost);
  tabella_->BeforePost = nullptr;
  CopiaDataSet(*tabella_, q, QStringLiteral("NOGAUGE"), false);
  tabella_->BeforePost = prima;
  tabella_->First();
  // Remembers the key as stored in the database. With no row it stays null, which tells Salva to
  // use the key of the row being added.
  chiaveLetta_ = tabella_->IsEmpty() ? QString()
                                     : tabella_->Value(QStringLiteral("CODDITTA")).toString();
  return true;
}

bool ParametriAzienda::InModifica() const {
  return tabella_->State() == StatoDataSet::Modifica ||
         tabella_->State() == StatoDataSet::Inserimento;
}

// Puts the row in edit, or appends one when the table is empty, so a first save can create the
// company row. If an edit is already under way it is left alone, which keeps the values entered so
// far.
bool ParametriAzienda::Modifica() {
  if (InModifica()) return true;
  return tabella_->IsEmpty() ? tabella_->Append() : tabella_->Edit();
}

bool ParametriAzienda::PasswordPresente(const char* campo) const {
  return !tabella_->Value(QString::fromLatin1(campo)).toString().isEmpty();
}

// For each password a null pointer means leave it as it is, an empty string clears it, and other
// text is encrypted before it enters the row. The steps run in order: open the edit, set the
// passwords, post in memory, write to the database. A failure at one step stops those after it.
bool ParametriAzienda::Salva(const QString* nuovaPasswordPosta, const QString* nuovaPasswordFPA) {
  errore_.clear();
  if (!Modifica()) return false;
  const auto segreto = [this](const char* campo, const QString* nuova) {
    if (!nuova) return true;
    if (nuova->isEmpty()) return tabella_->SetValue(QString::fromLatin1(campo), QString());
    // Encryption takes the configuration file as its second argument. If it fails, the field is
    // not assigned and the row is still in edit, so the other entries are not lost.
    const EsitoSegreto e = CifraSegreto(*nuova, dm_.FILE_CONFIGURAZIONE);
    if (!e.ok) {
      errore_ = e.errore;
      return false;
    }
    return tabella_->SetValue(QString::fromLatin1(campo), e.valore);
  };
  if (!segreto(CampoPasswordPosta, nuovaPasswordPosta) ||
      !segreto(CampoPasswordFPA, nuovaPasswordFPA)) {
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  if (!tabella_->Post()) {
    errore_ = tabella_->UltimoErrore();
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // Post has changed only the memory table; the database is written from here on. Each step runs
  // only if the one before succeeded, so errore keeps the message of the first failure, and the
  // commit is reached only after a successful write.
  QSqlDatabase db = dm_.Connessione;
  TransazioneFb transazione(db);
  bool ok = transazione.aperta();
  QString errore = transazione.errore();
  // By the key the row had: the rule may have changed it to "000".
  ok = ok && ScriviPerChiave(*tabella_, QStringLiteral("PARAMETRI"), db,
                             {QStringLiteral("CODDITTA")},
                             {chiaveLetta_.isNull() ? tabella_->Value(QStringLiteral("CODDITTA"))
                                                    : QVariant(chiaveLetta_)},
                             0, &errore);
  ok = ok && transazione.conferma(&errore);
  if (!ok) {
    transazione.annulla();
    errore_ = QStringLiteral("Impossibile salvare i parametri azienda:\r") + errore;
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // Updated only after the commit, so a retry after a failure still addresses the old key. For
  // example, a row read as "1" and changed to "000" by the rule is written under "1"; from then on
  // the next save looks for "000".
  chiaveLetta_ = tabella_->Value(QStringLiteral("CODDITTA")).toString();
  return true;
}

void ParametriAzienda::Annulla() { tabella_->Cancel(); }

}  // namespace orv
