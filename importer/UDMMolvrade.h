#pragma once
// TDMMolvrade: the importer's data module. It owns the connections to the price-list database
// and to the image database, the two memory tables two readers fill, the workbook opened last
// in virtual mode and the working folders; its methods open a database from CFGDB.txt, keep the
// partition tables and the image flags (with the price-list library's own routines, on these
// connections), read workbooks and download the brand files.
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "importer/CelleXLS.h"
#include "platform/Zip.h"
#include "platform/dataset/MemTable.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

class Avanzamento;

namespace cfg {
// [Listini] settings of the importer.
inline constexpr char MarcheGrossisti[] = "File_Internet_Con_Marche_Grossisti";
inline constexpr char MarcheMetel[] = "File_Internet_Con_Marche_Metel";
// Bytes a downloaded archive may expand to.
inline constexpr char DimensioneMassimaZip[] = "Dimensione_Massima_Zip";
}  // namespace cfg

class TDMMolvrade : public QObject {
  Q_OBJECT
 public:
  // `cartellaProgramma`: the folder of the executable (CFGDB.txt and bare file names are looked
  // for there); empty: the running program's.
  explicit TDMMolvrade(const QString& cartellaProgramma = QString(), QObject* parent = nullptr);
  ~TDMMolvrade() override;

  // --- fields ----------------------------------------------------------------------------
  QString FILE_CONFIGURAZIONE;
  bool ImmaginiArticoli = false;
  QString CartellaTemporanea;
  QString CartellaExport;
  // Progress target of a download: none in the importer.
  Avanzamento* PB = nullptr;
  int PBType = -1, PBMax = 0, record = 0, colonna = 0;
  // Base addresses (ending "/") of the brand files; empty until configured.
  QString File_Internet_Con_Marche_Grossisti, File_Internet_Con_Marche_Metel;
  qint64 LimiteArchivi = LimiteEstrazioneZip;
  bool NO_Gauge = false;
  MemTable TMemIDXImportXLS;
  MemTable TMemSigleMetel;
  // The cells of the workbook opened last in virtual mode, and the reader that filled them.
  std::unique_ptr<TSparseCellArray> CellData;
  std::unique_ptr<TCellReader> CellReader;
  // Whether the computer is online; InternetConnesso unless replaced (tests use a local server).
  std::function<bool()> VerificaConnessione;

  QSqlDatabase& Connessione() { return listini_.Connessione(); }
  QSqlDatabase& Connessione_Immagini() { return listini_.Connessione_Immagini(); }
  // The library's data module on these connections, never started: its table and image
  // routines run here as they run in the library.
  TDMPexoral& Listini() { return listini_; }
  QString UltimoErrore() const;
  QString CartellaProgramma() const { return cartellaProgramma_; }

  // The price-list database the [Listini] section names (with Generale's keys), as ConnettiDB
  // opens it; the default place when the file names none.
  QString ArchivioListini() const;
  // Reads the [Listini] settings above from FILE_CONFIGURAZIONE.
  void LeggiImpostazioni();

  // --- connection ------------------------------------------------------------------------
  // Opens `connessione` on section `sezione` of `file_conf` (or of the file of that name beside
  // the executable; false at once when neither exists). The section's keys, then the non-empty
  // Generale values of User_Name, Password, Protocol, Server, DriverID and InstanceName in their
  // place; no defaults. Embedded when the effective Protocol is missing, empty or Local. When
  // the two names differ, a database file named `nome_file_1` (any case) becomes `nome_file_2`
  // in the same folder. `crea_db` creates a missing file (page size 16384, UTF8). False, the
  // connection closed, on any failure; nothing is shown.
  bool ConnettiDB(QSqlDatabase& connessione, const QString& file_conf, const QString& sezione,
                  const QString& nome_file_1, const QString& nome_file_2, bool crea_db);
  // The image database as the image switch opens it: PEXORAL_I.FDB beside the price lists,
  // created when missing, its table brought up to date. Sets and answers ImmaginiArticoli.
  bool ApriDatabaseImmagini();

  // --- partition tables and image flags ----------------------------------------------------
  static QString GetNomeTabella(const QString& gruppo, const QString& sigla);
  bool EsisteTabella(const QString& nome, int colonne);
  // False, with the name rule's message, for a refused group (and no statement runs).
  bool CreaTabellaListino(const QString& gruppo);
  bool AttivaDisattivaIndiciTriggerListino(const QString& gruppo, bool attiva,
                                           Avanzamento* barra = nullptr);
  void DoTracciatiImmagine();
  bool AssegnaFlagImmaginiAListino(const QString& gruppo, Avanzamento* barra, bool mostra);
  // The importer's article search: the exact code in its partition, or a 13-digit barcode over
  // the 27 partitions (an empty code finds nothing); opened, the number of rows found as result
  // and tag, -1 when it cannot run. A filter or a switch on makes it the library's search.
  int PreparaQuery(QueryListino& Q, const QString& old, const QString& listino,
                   const QString& codice, const QString& filtro = QString(), bool use_like = false,
                   int max_record = 1, bool usa_codice2 = false);

  // --- memory tables -----------------------------------------------------------------------
  // The query's rows into the table, never with a progress window of its own: a bar when given
  // (above 100 rows), the caption into `etichetta` when both are given.
  bool QueryToMemTable(const QString& sql, const QSqlDatabase& db, MemTable& tabella, bool svuota,
                       bool trasf_struct, bool goto_first, bool goto_last,
                       bool goto_first_extract, QString* etichetta = nullptr,
                       const QString& caption = QString(), Avanzamento* barra = nullptr);

  // --- workbooks ---------------------------------------------------------------------------
  // Opens an .xls or .xlsx file (by its name; the content tells which) into `Xls`, the sheet
  // names into `Tabs` when given, sheet 1 active. In virtual mode only the text the first 50
  // rows of sheet 1 show is kept, in CellData, and a .xlsx is read no further. False, with
  // `Xls` and CellData as they were, when the file is missing, named otherwise or unreadable.
  bool ApriXLS(const QString& nf, std::unique_ptr<CartellaXLS>& Xls, QStringList* Tabs = nullptr,
               bool virtuale = false);
  // One cell of the active sheet: kind 1 text (`ndec` above 0: trimmed, at most that long),
  // 2 whole number, 3 number (rounded to `ndec` decimals when 0 or more), 4 date; the default
  // when the cell has no such value. Never throws.
  QVariant GetValoreCella(const CartellaXLS* Xls, int riga, int colonna,
                          const QVariant& val_default, int tipo_output, int ndec);

  // --- downloads ---------------------------------------------------------------------------
  // Downloads the address into the file (any old one deleted first; false when it cannot be).
  // True only when the file was written whole: a failed download leaves no file.
  bool DoDownload(const QString& url, const QString& destinazione, Avanzamento* progresso = nullptr,
                  int tipo = -1, const QString& caption = QString(), int riga = 0,
                  int colonnaGriglia = 0);
  // Extracts every entry straight into the folder (created when missing; the archive's folders
  // not kept), overwriting; deletes the archive afterwards when asked and it succeeded. False
  // when the archive is refused (a path leaving the folder, a link, beyond LimiteArchivi: then
  // nothing of it is written) or cannot be read or written (then only whole files are).
  bool EstraiTutto(const QString& archivio, const QString& cartella, bool cancella);

 private:
  QString cartellaProgramma_;
  TDMPexoral listini_;
  QString ultimoErrore_;
};

}  // namespace orv
