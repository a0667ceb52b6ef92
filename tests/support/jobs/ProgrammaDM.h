#pragma once
// A program folder as Orvilant_RK finds it: CFGDB.txt for embedded databases, Archivio/ with a
// copy of the current main structure, and a started main data module with the services of
// documents and jobs registered (later folders add theirs). Messages and questions go to a
// recorded interaction.
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

namespace orv::test {

class ProgrammaDM {
 public:
  // `cartella` empty: a temporary folder of its own; otherwise a folder that already holds its
  // CFGDB.txt.
  explicit ProgrammaDM(const QString& cartella = QString());
  ~ProgrammaDM();

  TDM_RK& dm() { return *dm_; }
  QSqlDatabase& db() { return dm_->Connessione; }
  const QString& cartella() const { return cartella_; }
  QString utente() const { return utente_.path(); }
  InterazioneRegistrata interazione;

  // A file in the program folder with that content; its path.
  QString file(const QString& nome, const QByteArray& contenuto);
  // One statement on the main database, failing the test when it fails.
  void sql(const QString& testo, const QVariantList& valori = {});
  QVariant valore(const QString& testo, const QVariantList& valori = {});

 private:
  QTemporaryDir proprio_, utente_;
  QString cartella_;
  std::unique_ptr<TDM_RK> dm_;
};

}  // namespace orv::test
