/*
 * Turns the keys of a configuration file into open Firebird connections and runs the price-list
 * work on them. The constructor finds that file, gives two memory tables their columns and reads
 * the settings. Opening goes from the file's sections through one merge of keys to ConnettiDB,
 * which the image database also uses with a changed file name. Table, index and image routines are
 * handed to listini_, which owns both connections, so a connection has to be open before they or
 * the article search can work. Errors have two sources: the text kept here comes first, the
 * library's is used when that is empty.
 */
#include "importer/UDMMolvrade.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "core/config/Configurazione.h"
#include "core/config/Connessioni.h"
#include "core/util/FileCsvExcel.h"
#include "platform/IniFile.h"
#include "platform/Percorsi.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

constexpr char kListini[] = "Listini";

QString cartellaDi(const QString& data) { return data.isEmpty() ? cartellaProgramma() : data; }

}  // namespace

// The folder is resolved separately for cartellaProgramma_ and for listini_, through the same
// helper, so that both look in the same place.
TDMMolvrade::TDMMolvrade(const QString& cartella, QObject* parent)
    : QObject(parent),
      VerificaConnessione(InternetConnesso),
      cartellaProgramma_(cartellaDi(cartella)),
      listini_(AvvioListini{cartellaDi(cartella), QString(), QString()}) {
  FILE_CONFIGURAZIONE = trovaFile(cartellaProgramma_, cfg::FileConfigurazione);
  // The price-schedule reader keeps here the column of each item of its workbook.
  for (const char* campo :
       {"LIV_0", "LIV_0_DESCR", "LIV_1", "LIV_1_DESCR", "LIV_2", "LIV_2_DESCR", "LIV_3",
        "LIV_3_DESCR", "LIV_4", "LIV_4_DESCR", "LIV_5", "LIV_5_DESCR", "ART_BLO", "CODICE",
        "ORDINAMENTO", "DESCRIZIONE", "DESCRIZIONE2", "DESCRIZIONE3", "UM", "TEMPO", "LISTINO"})
    TMemIDXImportXLS.AggiungiCampo(QString::fromLatin1(campo), TipoDato::Testo, 3);
  TMemIDXImportXLS.AggiungiCampo("SIGLA", TipoDato::Testo, 5);
  TMemIDXImportXLS.AggiungiCampo("PRODUTTORE", TipoDato::Testo, 50);
  for (const char* campo : {"METEL", "CODLIS", "PRZLIS", "SCONTOB", "SCONTOE", "PRZNETTO"})
    TMemIDXImportXLS.AggiungiCampo(QString::fromLatin1(campo), TipoDato::Testo, 3);
  for (const char* campo :
       {"DATAULTAGG", "COD_FAMSCO", "DES_FAMSCO", "ALTRO_1", "ALTRO_2"})
    TMemIDXImportXLS.AggiungiCampo(QString::fromLatin1(campo), TipoDato::Testo, 20);
  for (const char* campo : {"MARCA", "MODELLO", "CARATTERISTICA", "CARATTERISTICA2",
                            "CARATTERISTICA3", "VARIE1"})
    TMemIDXImportXLS.AggiungiCampo(QString::fromLatin1(campo), TipoDato::Testo, 3);
  TMemSigleMetel.AggiungiCampo("SIGLA", TipoDato::Testo, 5);
  TMemSigleMetel.AggiungiCampo("RAGSOC", TipoDato::Testo, 100);
  // Has to come after FILE_CONFIGURAZIONE is set, because the settings are read from that path.
  LeggiImpostazioni();
}

TDMMolvrade::~TDMMolvrade() = default;

// An error left in ultimoErrore_ hides the library's, which is why methods that rely on the
// library's message clear it before they call.
QString TDMMolvrade::UltimoErrore() const {
  return ultimoErrore_.isEmpty() ? listini_.UltimoErrore() : ultimoErrore_;
}

void TDMMolvrade::LeggiImpostazioni() {
  IniFile ini(FILE_CONFIGURAZIONE);
  // When the file cannot be loaded the fields keep the values they had; at construction these are
  // the defaults of the class.
  if (!ini.carica()) return;
  File_Internet_Con_Marche_Grossisti = ini.valore(kListini, cfg::MarcheGrossisti, QString()).trimmed();
  File_Internet_Con_Marche_Metel = ini.valore(kListini, cfg::MarcheMetel, QString()).trimmed();
  bool ok = false;
  const qint64 limite = ini.valore(kListini, cfg::DimensioneMassimaZip, QString()).trimmed().toLongLong(&ok);
  // A missing, non-numeric, zero or negative value falls back to the built-in limit: "5000000" is
  // taken, while "abc", "0" and "-1" give LimiteEstrazioneZip.
  LimiteArchivi = ok && limite > 0 ? limite : LimiteEstrazioneZip;
}

// --- connection ----------------------------------------------------------------------------

namespace {

// The order of the steps sets the priority: the section's own lines first, then the non-empty
// Generale values over them, then the forced driver. An empty Generale value leaves the section's
// in place.
ParametriDb parametri(const IniFile& ini, const QString& sezione, const QString& nome_file_1,
                      const QString& nome_file_2) {
  ParametriDb p(ini.righeSezione(sezione));
  // Generale wins with every value it gives; nothing is made up for what nobody gives.
  for (const char* chiave : {cfg::UserName, cfg::Password, cfg::Protocol, cfg::Server,
                             cfg::DriverID, cfg::InstanceName}) {
    const QString v = ini.valore(cfg::Generale, QString::fromLatin1(chiave), QString()).trimmed();
    if (!v.isEmpty()) p.imposta(QString::fromLatin1(chiave), v);
  }
  // Set after the merge, so a DriverID written in either section has no effect.
  p.imposta(cfg::DriverID, QStringLiteral("FB"));
  // Equal names, such as the two empty ones ArchivioListini passes, leave the database path
  // untouched.
  if (nome_file_1 != nome_file_2)
    p.imposta(cfg::Database, SostituisciNomeFile(p.valore(cfg::Database), nome_file_1, nome_file_2));
  return p;
}

}  // namespace

QString TDMMolvrade::ArchivioListini() const {
  IniFile ini(FILE_CONFIGURAZIONE);
  ini.carica();
  const QString database = parametri(ini, kListini, {}, {}).valore(cfg::Database);
  return database.isEmpty() ? QDir(cartellaProgramma_).filePath(QStringLiteral("Archivio/PEXORAL.FDB"))
                            : database;
}

bool TDMMolvrade::ConnettiDB(QSqlDatabase& connessione, const QString& file_conf,
                             const QString& sezione, const QString& nome_file_1,
                             const QString& nome_file_2, bool crea_db) {
  QString file = file_conf;
  // The name is tried as a path first and only then looked up from the program folder. If both
  // fail the method returns before touching the connection, so one already open stays open.
  if (!QFileInfo(file).isFile()) {
    file = trovaFile(cartellaProgramma_, file_conf);
    if (!QFileInfo(file).isFile()) return false;
  }
  try {
    if (connessione.isOpen()) connessione.close();
    IniFile ini(file);
    if (!ini.carica()) return false;
    DestinazioneDb destinazione = DestinazioneDa(parametri(ini, sezione, nome_file_1, nome_file_2));
    destinazione.creaDatabase = crea_db;
    const FbEsito esito = ApriConnessione(connessione, destinazione);
    // The result is read from isOpen below, so a connection that opened but whose outcome is not
    // ok must be closed here to count as a failure.
    if (!esito.ok) connessione.close();
    return connessione.isOpen();
  } catch (...) {
    connessione.close();
    return false;
  }
}

bool TDMMolvrade::ApriDatabaseImmagini() {
  QSqlDatabase& immagini = Connessione_Immagini();
  // Tries the existing file first, with creation off; only a failure leads to the second attempt,
  // which may create it. With price lists in D:/Dati/PEXORAL.FDB both attempts aim at
  // D:/Dati/PEXORAL_I.FDB.
  bool ok = ConnettiDB(immagini, FILE_CONFIGURAZIONE, kListini, QStringLiteral("PEXORAL.FDB"),
                       QStringLiteral("PEXORAL_I.FDB"), false);
  if (!ok) {
    immagini.close();
    ok = ConnettiDB(immagini, FILE_CONFIGURAZIONE, kListini, QStringLiteral("PEXORAL.FDB"),
                    QStringLiteral("PEXORAL_I.FDB"), true);
  }
  if (ok) listini_.DoTracciatiImmagine();
  ImmaginiArticoli = immagini.isOpen();
  // The library's module holds its own copy of the flag, and the two must change together.
  listini_.ImmaginiArticoli = ImmaginiArticoli;
  return ImmaginiArticoli;
}

// --- partition tables and image flags ---------------------------------------------------------

QString TDMMolvrade::GetNomeTabella(const QString& gruppo, const QString& sigla) {
  return orv::GetNomeTabella(gruppo, sigla);
}

bool TDMMolvrade::EsisteTabella(const QString& nome, int colonne) {
  return listini_.EsisteTabella(nome, colonne);
}

bool TDMMolvrade::CreaTabellaListino(const QString& gruppo) {
  ultimoErrore_.clear();
  return listini_.CreaTabellaListino(gruppo);
}

bool TDMMolvrade::AttivaDisattivaIndiciTriggerListino(const QString& gruppo, bool attiva,
                                                      Avanzamento* barra) {
  return listini_.AttivaDisattivaIndiciTriggerListino(gruppo, attiva, barra);
}

void TDMMolvrade::DoTracciatiImmagine() { listini_.DoTracciatiImmagine(); }

bool TDMMolvrade::AssegnaFlagImmaginiAListino(const QString& gruppo, Avanzamento* barra,
                                              bool mostra) {
  ultimoErrore_.clear();
  return listini_.AssegnaFlagImmaginiAListino(gruppo, barra, mostra);
}

// A non-blank filter, use_like or usa_codice2 sends the search to the library; otherwise the exact
// search is built, counted and opened here, and max_record does not limit it.
int TDMMolvrade::PreparaQuery(QueryListino& Q, const QString& old, const QString& listino,
                              const QString& codice, const QString& filtro, bool use_like,
                              int max_record, bool usa_codice2) {
  ultimoErrore_.clear();
  if (!filtro.trimmed().isEmpty() || use_like || usa_codice2)
    return listini_.PreparaQuery(Q, old, listino, codice, filtro, use_like, max_record,
                                 usa_codice2);
  Q.tag = 0;
  if (!listini_.TestoRicercaEsatta(Q, listino, codice)) return -1;
  bool ok = false;
  // The search text becomes a subquery with the same bound values, so the count follows the same
  // conditions as the rows. With no match it gives 0 and the query is still opened, empty.
  const QVariant totale = sql::Valore(
      Connessione(), QStringLiteral("Select count(*) from (") + Q.sql + ')', Q.valori, &ok);
  // A failed count does not end the search: 1 is assumed and opening the query decides whether it
  // can run.
  const int n = ok ? totale.toInt() : 1;
  Q.tag = n;
  QString errore;
  if (!Q.apri(Connessione(), &errore)) {
    ultimoErrore_ = errore;
    Q.chiudi();
    return -1;
  }
  return n;
}

// --- memory tables ---------------------------------------------------------------------------

bool TDMMolvrade::QueryToMemTable(const QString& sql, const QSqlDatabase& db, MemTable& tabella,
                                  bool svuota, bool trasf_struct, bool goto_first,
                                  bool goto_last, bool goto_first_extract, QString* etichetta,
                                  const QString& caption, Avanzamento* barra) {
  OpzioniCopia o;
  o.svuota = svuota;
  o.trasfStruttura = trasf_struct;
  o.vaiPrimo = goto_first;
  o.vaiUltimo = goto_last;
  o.vaiPrimoCopiato = goto_first_extract;
  // Fixed for every caller, while a bar the caller supplies is still passed on below.
  o.senzaAvanzamento = true;
  o.etichetta = etichetta;
  o.testoEtichetta = caption;
  o.barra = barra;
  return orv::QueryToMemTable(sql, db, tabella, o);
}

}  // namespace orv
