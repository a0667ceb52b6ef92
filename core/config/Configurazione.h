#pragma once
// CFGDB.txt of the main program: the four routines that reach it and every key it reads or
// writes, with its default, in one place. Each routine opens the file, does its one thing and
// closes it; none keeps it open.
#include <QString>
#include <QStringList>
#include <array>

#include "platform/ConnessioneFb.h"
#include "platform/SorveglianzaConnessione.h"

namespace orv {

class IniFile;

// --- the routines --------------------------------------------------------------------------

// The key's value; `predefinito` when the key or the file is missing. A key present with an
// empty value gives "".
QString IniLeggiValore(const QString& file, const QString& sezione, const QString& chiave,
                       const QString& predefinito = QString());
// Writes the key, creating file and section when needed; false on any error (read-only file,
// missing folder), the file then left as it was.
bool IniScriviValore(const QString& file, const QString& sezione, const QString& chiave,
                     const QString& valore);
// Appends every "key=value" line of the section to `righe`; leaves it unchanged when the file
// does not exist.
void IniLeggiSezione(const QString& file, const QString& sezione, QStringList& righe);

// The seven values of a connection section, in the order the settings window hands them over.
struct ParametriConnessione {
  QString userName, password, protocol, server, instanceName, driverId, database;
};
bool IniScriviParametriConnessione(const QString& file, const QString& sezione,
                                   const ParametriConnessione& valori);

// --- the keys --------------------------------------------------------------------------------

struct ChiaveConfig {
  const char* sezione;
  const char* chiave;
  const char* predefinito;  // value when the key is missing
};

// Reads a key with its own default.
QString IniLeggiValore(const QString& file, const ChiaveConfig& chiave);
// A key holding a decimal integer; `fallback` when the text is not a number.
int IniLeggiIntero(const QString& file, const ChiaveConfig& chiave, int fallback);
// The same from a file already read, for a reader that takes many keys at once.
QString IniLeggiValore(const IniFile& ini, const ChiaveConfig& chiave);
int IniLeggiIntero(const IniFile& ini, const ChiaveConfig& chiave, int fallback);

namespace cfg {

inline constexpr char FileConfigurazione[] = "CFGDB.txt";
inline constexpr char Generale[] = "Generale";

// Marker files beside the main program: the administrator menu shows them, the next start's
// structure check reads them.
inline constexpr char FileForzaRistrutturazione[] = "FORCE_RESTRUCTURE.txt";
inline constexpr char FileRicreaManutenzioni[] = "DROP_MANUTENZIONI.txt";

// Connection keys of every database section (named once, by the connection layer); missing or
// empty ones come from Generale.
using chiavidb::Database;
using chiavidb::DriverID;
using chiavidb::InstanceName;
using chiavidb::Password;
using chiavidb::Protocol;
using chiavidb::Server;
using chiavidb::UserName;
// Seconds a database server has to answer a new connection (default
// chiavidb::AttesaConnessionePredefinita); in Generale or a database's section.
using chiavidb::AttesaConnessione;

// Administrator's default password of the databases: a setting (Generale/Password) whose
// default is this value.
inline constexpr char PasswordAmministratore[] = "quorbelin";
inline constexpr char UtenteAmministratore[] = "SYSDBA";

// Written into Generale before every connection when missing or empty.
inline constexpr std::array<std::pair<const char*, const char*>, 6> DefaultConnessione{{
    {UserName, UtenteAmministratore},
    {Password, PasswordAmministratore},
    {DriverID, "IB"},
    {InstanceName, "DefaultInstance"},
    {Protocol, "TCPIP"},
    {Server, "localhost"},
}};

// Seconds between the idle checks of the open databases' connections (see
// SorveglianzaConnessione): a lost server is told and ends the program.
inline constexpr ChiaveConfig ControlloConnessione{Generale, "ControlloConnessione", "30"};
static_assert(IntervalloControlloConnessionePredefinito == 30);

// Seconds the download of the e-invoice code tables may take to connect, in all, and without
// receiving anything: an offline first start costs little more.
inline constexpr ChiaveConfig AttesaConnessioneTabelleFPA{Generale, "TabelleFPA_AttesaConnessione", "1"};
inline constexpr ChiaveConfig AttesaTotaleTabelleFPA{Generale, "TabelleFPA_AttesaTotale", "120"};
inline constexpr ChiaveConfig AttesaStalloTabelleFPA{Generale, "TabelleFPA_AttesaStallo", "10"};

// Database sections, the file a new section gets and the folder it lives in.
struct SezioneDatabase {
  const char* sezione;
  const char* file;
  bool cartellaArchivio;  // true: Archivio/ in the program's folder; false: the ARCHIVIO db's folder
};
inline constexpr SezioneDatabase Archivio{"ARCHIVIO", "OVRK.FDB", true};
inline constexpr SezioneDatabase DocExt{"DOCEXTOV", "DOCEXT.FDB", false};
inline constexpr SezioneDatabase DocumentiImportati{"DOCUMENTI_IMPORTATI", "IMPORTATI.FDB", false};
inline constexpr SezioneDatabase Ludrafin{"LUDRAFIN", "LUDRAFIN.FDB", false};
inline constexpr SezioneDatabase Listini{"LISTINI", "PEXORAL.FDB", false};
inline constexpr SezioneDatabase GContacts{"GCONTACTS", "GCONTACTS.FDB", false};
inline constexpr std::array<SezioneDatabase, 6> SezioniDatabase{
    Archivio, DocExt, DocumentiImportati, Ludrafin, Listini, GContacts};

// Generale, options.
inline constexpr ChiaveConfig Azienda{Generale, "Azienda", ""};
inline constexpr ChiaveConfig ModuliDiStampa{Generale, "ModuliDiStampa", ""};
inline constexpr ChiaveConfig Documenti{Generale, "Documenti", ""};
inline constexpr ChiaveConfig CartellaDocExt{Generale, "Cartella_Doc_Ext", ""};
// Empty means the default folder too: Griglie in the per-user folder.
inline constexpr ChiaveConfig ImpostazioniGriglie{Generale, "ImpostazioniGriglie", ""};
inline constexpr ChiaveConfig ArticoliAggioCosti{Generale, "Articoli_Aggio_Costi", "N"};
inline constexpr ChiaveConfig ArticoliAggioPrezzi{Generale, "Articoli_Aggio_Prezzi", "N"};
inline constexpr ChiaveConfig ObsolescenzaPrezzi{Generale, "ObsolescenzaPrezzi", "45"};
inline constexpr ChiaveConfig SchedaScontiDefault{Generale, "SchedaScontiDefault", ""};
inline constexpr ChiaveConfig GruppoMercArticoli{Generale, "GRUPPOMERC_ARTICOLI", "F"};
inline constexpr ChiaveConfig OrdinamentoArticoliSelezionati{
    Generale, "ORDINAMENTO_ARTICOLI_SELEZIONATI", "F"};
inline constexpr ChiaveConfig DragCosto{Generale, "DragCosto", "S"};
inline constexpr ChiaveConfig RiferimentiAutomatici{Generale, "RiferimentiAutomatici", "S"};
// The settings window shows N when missing; the e-invoice writer takes S.
inline constexpr ChiaveConfig ForzaMostraBollo{Generale, "FORZA_MOSTRA_BOLLO", "N"};
inline constexpr char ForzaMostraBolloFatturaPA[] = "S";
inline constexpr ChiaveConfig RigaSuCausale{Generale, "RIGA_SU_CAUSALE", ""};
inline constexpr ChiaveConfig ForzaKQ{Generale, "ForzaKQ", "0"};  // "1"/"0", not S/N
inline constexpr ChiaveConfig QuickEvasione{Generale, "QUICKEVASIONE", "DDT"};
inline constexpr ChiaveConfig CampiTotalizzazioni{Generale, "CampiTotalizzazioni", ""};
// Default: NoteCommessa.txt in the program's folder (resolved by the reader).
inline constexpr ChiaveConfig NoteCommessa{Generale, "NoteCommessa", ""};
inline constexpr char NoteCommessaFile[] = "NoteCommessa.txt";
inline constexpr ChiaveConfig VoceMenuRapportini{Generale, "VoceMenuRapportini", "N"};
inline constexpr ChiaveConfig QuickOre{Generale, "QUICKORE", "VER"};
inline constexpr ChiaveConfig QuickOreField{Generale, "QUICKOREFIELD", "DESCR3"};
inline constexpr ChiaveConfig PoliticaSconti{Generale, "PoliticaSconti", ""};
inline constexpr ChiaveConfig ConversioneArticoli{Generale, "ConversioneArticoli", ""};

// Estensioni.
inline constexpr char Estensioni[] = "Estensioni";
inline constexpr ChiaveConfig DatabaseConversioni{Estensioni, "ABC7385", ""};
inline constexpr ChiaveConfig GrossistiAttivi{Estensioni, "ABC9872", ""};  // codes joined by ";"

inline constexpr char AssociaDocumentiSezione[] = "ASSOCIA_DOCUMENTI";

inline constexpr ChiaveConfig DestinazioneXml{"FPA", "DESTINAZIONE_XML", ""};

// PassivoPA. NoDettagli = "S" means: import the received document without its detail rows,
// as the key's name says; every reader and writer takes it so.
inline constexpr ChiaveConfig UsaDataEmiss{"PassivoPA", "UsaDataEmiss", "N"};
inline constexpr ChiaveConfig NoDettagli{"PassivoPA", "NoDettagli", "S"};

inline constexpr ChiaveConfig FiltroPeriodo{"Impostazioni_Doc", "Filtro_Periodo", "2"};
inline constexpr ChiaveConfig FiltroTipo{"Impostazioni_Doc", "Filtro_Tipo", ""};

}  // namespace cfg

// One line of ASSOCIA_DOCUMENTI: source type, target type, action.
struct AssociazioneDocumenti {
  QString origine, destinazione, azione;
};
// Splits at the first and second "="; a line with one "=" has an empty target type and takes
// everything after the "=" as action.
AssociazioneDocumenti DividiAssociazione(const QString& riga);

}  // namespace orv
