#pragma once
// The external-documents store (DOCEXT.FDB): one attachment table per owner kind and the shared
// content table DOCS, where each content is kept once, zlib-compressed at level 1, under the
// upper-case hexadecimal MD5 of its compressed bytes. CONTA_HASH and one after-delete trigger
// per owner table drop a content when its last attachment goes.
//
// DocSuDB is the attachment frame without its window: the frame (and every service that stores
// or shows an attachment) works through it.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/datamodule/ServiziDM.h"

class QIODevice;

namespace orv {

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

  // The silent set-up: the owner table and its companions.
  bool InitFrameDocSuDBSilenzioso();

  // Stores the file as a new attachment of the owner, or a new version of one of that name:
  // owner row and content in one transaction, rolled back on any failure (false, the reason in
  // `errore`). An unreadable file writes nothing.
  bool InserisciDocumento(const QString& nf, const Inserimento& come, RigaDocExt* riga = nullptr,
                          QString* errore = nullptr);

  // The owner's attachments, covers left out, into TMem (the content is read when needed).
  // `x`: the attachment to stay on, 0 the current one.
  bool Carica(qint64 x = 0);
  MemTable& TMem() { return *tmem_; }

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
  std::unique_ptr<MemTable> tmem_;
};

}  // namespace orv
