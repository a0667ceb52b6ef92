#pragma once
// The external-documents store (DOCEXT.FDB): one attachment table per owner kind and the shared
// content table DOCS, where each content is kept once, zlib-compressed at level 1, under the
// upper-case hexadecimal MD5 of its compressed bytes. CONTA_HASH and one after-delete trigger
// per owner table drop a content when its last attachment goes.
//
// DocSuDB is the attachment frame without its window: the frame (and every service that stores
// or shows an attachment) works through it.
#include <QByteArray>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/datamodule/ServiziDM.h"

class QIODevice;

namespace orv {

class DataSet;
class Interazione;
class MemTable;

// Owner table names reach DDL and derived names (SP_GEN_<T>_ID and CLONA_DOC_<T> must fit the
// engine's 31 characters): only ^[A-Z][A-Z0-9_]{0,20}$ after upper-casing. The upper-cased
// name, or an empty text when refused.
QString NomeTabellaDocExt(const QString& nome);

// The whole stream, from its start, as one zlib stream at the fastest level (compress2 level
// 1: no length prefix, so the same bytes always give the same digest). False on a read or
// compression failure.
bool ComprimiStream(QIODevice& stream, QByteArray& compresso);
bool ComprimiBytes(const QByteArray& dati, QByteArray& compresso);
// 32 upper-case hexadecimal digits of the MD5 of the compressed bytes.
QString HashContenuto(const QByteArray& compresso);
// Writes the decompressed content to the file, replacing it only when all went well.
bool DecomprimiInFile(const QByteArray& compresso, const QString& percorso);

// The integer before "." of a version text, -1 when it has none.
int NumeroVersione(const QString& ver);
// "1.0" without versions, else the highest integer before "." plus one, followed by ".0".
QString ProssimaVersione(const QStringList& versioni);
// The extension without the dot, upper-cased, at most 5 characters.
QString EstensioneDocumento(const QString& nomeFile);
// A name read from a table reduced to a plain file name (no folder, no "."/".." entries);
// empty when nothing usable remains.
QString NomeFileSemplice(const QString& nome);

// The structure, on an open connection to the external-documents database. Statements that
// fail are skipped: an owner table left incomplete is adapted again at the next call.
void CreaStoredProcedurePerCancellazione(const QSqlDatabase& db, int fase);
void CreaTriggerDiCancellazione(const QSqlDatabase& db, const QString& tabella);
// Nothing when the table already has its 13 columns; false for a refused name.
bool AdeguaTracciatoTabella(const QSqlDatabase& db, const QString& tabella);
// CLONA_DOC_<T>: copies the attachments of one owner record to another.
void CreaSPClonazione(const QSqlDatabase& db, const QString& tabella);

// The file-kind icon of the grid (1 to 14, 0 for any other kind) by the upper-case extension.
int IconaEstensione(const QString& estensione);
// The folder of an owner kind's former file attachments: a bare subfolder name lives under the
// documents folder, joined by the separator that folder's path uses.
QString CartellaVecchiaDocumenti(const QString& vecchia, const QString& cartellaDocumenti);
// Owner kinds and the labels of their print flags, as the cards pass them.
QStringList EtichetteStampaDocSuDB(const QString& tabella);

// The grid's menu commands, by their Tag.
enum ComandoDocSuDB : int {
  CmdRefresh = 0,
  CmdScan = 1,
  CmdCollegaCopia = 2,
  CmdElimina = 3,
  CmdApri = 4,
  CmdTrasferisciInLocale = 5,
};

// Writes an attachment row held in a dataset to the store: the owner table named by its
// NOMETABELLA (only a table of the store with the attachment columns) by ID, then DOCS by the
// row's HASH_FK, each taking the dataset's fields of the same names; the content row only when
// the dataset carries the content. One transaction; false, nothing written, on any failure.
bool ScriviRigaDocExt(const QSqlDatabase& db, const DataSet& riga, QString* errore = nullptr);

// The owner tables whose structure was made sure of on a connection: a caller storing many
// attachments checks a table once per attachment of the connection, and again once it has been
// closed and opened.
class StruttureDocExtPronte {
 public:
  bool Pronta(const QSqlDatabase& db, const QString& tabella) const;
  void Segna(const QSqlDatabase& db, const QString& tabella);

 private:
  QSet<QString> pronte_;  // connection name, attachment handle and table
};

class DocSuDB {
 public:
  // What a stored attachment is called. Empty texts: the file's name.
  struct Inserimento {
    QString descrizione;
    QString nomeOriginale;
    bool copertina = false;
  };

  // `cartellaTemporanea`: the per-user folder whose "Temp" subfolder receives opened files.
  DocSuDB(QSqlDatabase db, const QString& tabella, const QString& cartellaTemporanea);
  ~DocSuDB();
  DocSuDB(const DocSuDB&) = delete;
  DocSuDB& operator=(const DocSuDB&) = delete;

  // The owner table name, upper-cased; empty when it was refused.
  const QString& tabella() const { return tabella_; }
  qint64 _ID_OBJECT = 0;

  // The silent set-up: the owner table and its companions, CLONA_DOC_<T> when missing. With
  // `pronte`, only when not done on this connection yet.
  bool InitFrameDocSuDBSilenzioso(StruttureDocExtPronte* pronte = nullptr);
  // The full set-up of a shown frame from its nine parameters (configuration file, section,
  // owner table, owner id, old folder, four flag labels): the silent one, the import of the
  // former file attachments, the list. `cartellaDocumenti` is the documents folder.
  bool InitFrameDocSuDB(const QVariantList& parametri, const QString& cartellaDocumenti);

  QString _OLD_CARTELLA;
  QString _ETI1, _ETI2, _ETI3, _ETI4;

  // Moves the owner's former file attachments ("_" + id + "_*.*" in the old folder) into the
  // store, each unless a row of that name (in capitals) is there; a moved file is deleted.
  // How many were moved.
  int InserisciDocumentiDaFileEsterni();

  // A drop is accepted only by a frame with an owner.
  bool AccettaTrascinamento() const { return _ID_OBJECT != 0; }
  // The dropped paths that are files not listed under their name; those are stored.
  QStringList FileDaTrascinare(const QStringList& percorsi) const;
  int InserisciFileTrascinati(const QStringList& percorsi);

  // No scanner is reachable here: empty, unless a source is given (tests), whose file becomes
  // <temporary folder>/Temp/appo_scan.PDF.
  QString Scannerizza();
  std::function<QString()> SorgenteScansione;

  // Choosers of the menu commands (the windows give dialogs; empty: cancelled).
  std::function<QString()> ScegliFile;      // "Collega/Copia file"
  std::function<QString()> ScegliCartella;  // "Trasferisci in locale"
  // Runs a menu command on the current row; a store the user asked for that fails shows the
  // store's reason.
  void Refresh1Click(int tag, Interazione& interazione);

  // Stores the file as a new attachment of the owner, or a new version of one of that name:
  // owner row and content in one transaction, rolled back on any failure (false, the reason in
  // `errore`). An unreadable file writes nothing.
  bool InserisciDocumento(const QString& nf, const Inserimento& come, RigaDocExt* riga = nullptr,
                          QString* errore = nullptr);

  // The owner's attachments, covers left out, into TMem (the content is read when needed).
  // `x`: the attachment to stay on, 0 the current one.
  bool Carica(qint64 x = 0);
  MemTable& TMem();

  // Deletes one attachment; the trigger drops its content when nothing else refers to it.
  bool EliminaDocumento(qint64 id, QString* errore = nullptr);

  // Writes an attachment's content as <folder>/<NOME_ORIGINALE>: operation 1 into the local
  // temporary folder and opens it; operation 2 into `cartella` and asks what to do next. The
  // path written, empty on failure.
  QString VisualizzaDocumento(qint64 id, int operazione, Interazione& interazione,
                              const QString& cartella = QString());

  // Writes TMem's current row back (owner row by ID, content by HASH_PK when loaded).
  bool SincroRecord(QString* errore = nullptr);

 private:
  QSqlDatabase db_;
  QString tabella_;
  QString cartellaTemporanea_;
  std::unique_ptr<MemTable> tmem_;  // made when first asked for: storing a file needs none
};

}  // namespace orv
