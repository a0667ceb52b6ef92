#pragma once
// What the document tests share: a main data module with a document data module, on a copy of
// the current database with its default records (or on none, for rules that need no data), the
// recorded interaction, and stand-ins for the document services that later subsystems register.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv::test {

using Campi = QList<QPair<QString, QVariant>>;

// The document services as their contract gives them, for the engine's calls to be seen.
class ServiziDiProva : public IServiziDocumenti {
 public:
  int totali = 0;    // CalcolaTotaleDocumento calls
  QList<int> padri;  // CalcolaRigaPadre calls
  void CalcolaTotaleDocumento(IDocumentoDM&) override { ++totali; }
  void CalcolaRigaPadre(int riga, MemTable& Dett) override;
  void CaricaCondizioniParticolari(IDocumentoDM& DBDoc) override {
    DBDoc.Has_Articoli_A_Prezzo_Bloccato = true;
  }
  bool CancellaScadenzeDocumento(qint64 id, bool soloSeCancellabili) override;
  QSqlDatabase db;
};

// The free row numbers as their contract gives them.
class RigheDiProva : public IRigheDocumento {
 public:
  int GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale) override;
  int GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale) override;
};

// One run of the real orv_documento tool: exit code, its JSON answer and its error stream.
struct UscitaStrumento {
  int codice = -1;
  QJsonDocument json;
  QString errori;
};
UscitaStrumento EseguiOrvDocumento(const QString& database, const QStringList& argomenti,
                                   const QByteArray& ingresso = {});

class ServerFirebird;

class Ambiente {
 public:
  // With `server` (its SYSDBA password "masterkey") the database copy is reached through it.
  explicit Ambiente(bool conDatabase, const ServerFirebird* server = nullptr);
  ~Ambiente();

  TDM_RK& dm() { return *dm_; }
  TDMDocumento_RK& doc() { return *doc_; }
  MemTable& testa() { return *doc_->TMemTesta(); }
  MemTable& righe() { return *doc_->TMemDett(); }
  QSqlDatabase& db() { return dm_->Connessione; }
  InterazioneRegistrata& interazione() { return interazione_; }
  QString cartella() const { return dir_.path(); }
  QString percorsoDatabase() const { return percorso_; }
  // The database's name as the client library takes it: the file, or "host/port:file".
  QString nomeDatabase() const { return dm_->Connessione.databaseName(); }
  // Registers the stand-ins (owned by the main data module); the pointer stays valid.
  ServiziDiProva* RegistraServizi();

  // A new document: head, rows and e-invoice rows open, one head record in insert with `campi`.
  void Nuovo(const Campi& campi);
  // Appends a row with `campi` and posts it; false when the post was refused.
  bool Riga(const Campi& campi);
  // A field of the row with that number, read without moving the cursor.
  QVariant DiRiga(int nriga, const QString& campo);
  QList<int> NumeriRiga();
  // First column of the first row of a database query.
  QVariant Sql(const QString& sql, const QVariantList& parametri = {});
  bool Esegui(const QString& sql, const QVariantList& parametri = {});

 private:
  QTemporaryDir dir_;
  QString percorso_;
  InterazioneRegistrata interazione_;
  InterazioneTemporanea attiva_{interazione_};
  std::unique_ptr<TDM_RK> dm_;
  std::unique_ptr<TDMDocumento_RK> doc_;
};

// A fresh environment per test: on the database, or without one.
class DocumentoSuDatabase : public ::testing::Test {
 protected:
  Ambiente a{true};
};
class DocumentoInMemoria : public ::testing::Test {
 protected:
  Ambiente a{false};
};

}  // namespace orv::test
