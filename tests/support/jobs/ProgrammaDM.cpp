/*
 * Lays out a program folder and starts the main data module on it. The order matters: settings and
 * database copy first, then the module, its interaction and its services, and AfterCreate last,
 * after which the connection must be open. The helpers then work through that same connection.
 */
#include "tests/support/jobs/ProgrammaDM.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "documents/attachments/ServiziAllegati.h"
#include "jobs/ServiziCommesse.h"
#include "platform/IniFile.h"
#include "tests/support/schema/StrutturaCorrente.h"

namespace orv::test {

// The temporary folders are declared before cartella_ and so are built first, which this
// initializer relies on.
ProgrammaDM::ProgrammaDM(const QString& cartella)
    : cartella_(cartella.isEmpty() ? proprio_.path() : cartella) {
  if (cartella.isEmpty()) {
    IniFile ini(QDir(cartella_).filePath("CFGDB.txt"));
    ini.impostaValore("Generale", "Protocol", "Local");
    EXPECT_TRUE(ini.salva());
  }
  QDir(cartella_).mkpath("Archivio");
  copiaDatabaseCorrente(QDir(cartella_).filePath("Archivio"), "OVRK.FDB");
  dm_ = std::make_unique<TDM_RK>(nullptr, cartella_, utente_.path());
  dm_->setInterazione(&interazione);
  RegistraServiziAllegati(*dm_);
  RegistraServiziCommesse(*dm_);
  // The copy is current already: no structure check is registered.
  EXPECT_TRUE(dm_->AfterCreate());
  EXPECT_TRUE(dm_->Connessione.isOpen());
}

// Ends the module while the folders and the interaction it was given still exist.
ProgrammaDM::~ProgrammaDM() { dm_.reset(); }

QString ProgrammaDM::file(const QString& nome, const QByteArray& contenuto) {
  const QString p = QDir(cartella_).filePath(nome);
  // An existing file is overwritten; a missing subfolder is not created.
  QFile f(p);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
  f.write(contenuto);
  return p;
}

void ProgrammaDM::sql(const QString& testo, const QVariantList& valori) {
  eseguiSql(dm_->Connessione, testo, valori);
}

QVariant ProgrammaDM::valore(const QString& testo, const QVariantList& valori) {
  // Qualified, since the member of the same name hides the free function.
  return orv::test::valore(dm_->Connessione, testo, valori);
}

}  // namespace orv::test
