#pragma once
// A fresh installation of the suite for the scenarios: a program folder holding the built
// programs, libraries and schemas (hard links, so nothing is copied), a CFGDB.txt as the run
// command writes it, and the ways a desk uses it: the programs and headless tools started as
// children on that folder, and the main program's data module opened in this process with the
// services and windows the program registers, for the windows driven offscreen.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

namespace orv::test {

// How a child ended: exit code (-1 crashed or killed after the wait), its standard output and
// its error stream.
struct Esecuzione {
  int codice = -1;
  QByteArray uscita, errori;
  QJsonObject json() const;  // the output, or its last line, read as one JSON object
  std::string descrizione() const;  // code and both streams, for a failure message
};

class Installazione {
 public:
  // `generale`: the [Generale] lines of CFGDB.txt (embedded when empty).
  explicit Installazione(const QByteArray& generale = "[Generale]\nProtocol=Local\n");
  ~Installazione();

  QString cartella() const { return cartella_.path(); }
  QString file(const QString& nome) const;  // a path in the program folder
  QString archivio() const { return file(QStringLiteral("Archivio/OVRK.FDB")); }
  QString ludrafin() const { return file(QStringLiteral("Archivio/LUDRAFIN.FDB")); }

  // The environment of the desk's children: offscreen, their own home and runtime folders,
  // the engine configured by each program, the lock folder of this run shared.
  QProcessEnvironment ambiente() const;
  // A program of the folder (Orvilant_RK, LudrafinRK, Molvrade, orv_...) run to its end;
  // `ingresso` goes to its standard input. Events are served meanwhile, so a window of this
  // process that the child talks to keeps answering.
  Esecuzione esegui(const QString& programma, const QStringList& argomenti, int ms = 120000,
                    const QByteArray& ingresso = {}) const;
  // Started and left running (the caller ends it).
  std::unique_ptr<QProcess> avvia(const QString& programma, const QStringList& argomenti) const;

  // The main program's data module on this folder, as the program starts it (structure check,
  // services, windows' registrations); messages and questions go to `interazione`.
  TDM_RK& dm();
  bool dmAperto() const { return bool(dm_); }
  void chiudiDm();
  InterazioneRegistrata interazione;

 private:
  QTemporaryDir cartella_, casa_, runtime_;
  QByteArray runtimePrecedente_;
  std::unique_ptr<TDM_RK> dm_;
};

// A statement's first value on a connection (invalid when it fails, the reason in `errore`).
QVariant PrimoValore(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {},
                     QString* errore = nullptr);

// The accounting chart a desk posts its sales with: `conti` [conto, sottoconto, P|E, description]
// beside the sales VAT (2001-0001), the VAT settlement (2001-0004) and the revenues (4001-0001)
// accounts, the 22% VAT code, and the VAT protocol numbered on entry.
void PianoDeiContiVendite(const QString& cartella, const QList<QStringList>& conti);
// The accounting program's "Configurazione CONTI" filled as the office fills it, each account on
// the row of its caption: the customers' and suppliers' ledgers, the VAT, cash, bank, effects and
// withholding accounts.
void ConfiguraContiUfficio(const QString& cartella);
// The text of `LudrafinRK --registra` for a sales invoice at 22% to `conto`, its taxable on the
// revenues account.
QString RegistrazioneVendita(const QString& data, const QString& numero, const QString& conto,
                             double imponibile);

}  // namespace orv::test
