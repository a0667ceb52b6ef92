#pragma once
// The causals' user scripts, in JavaScript on QJSEngine. A script sees only the data module
// `DM` (read-only, with the methods open to scripts) and the cached registration `TUnaReg`:
// no file, process or network object exists in its engine. Each run starts a fresh engine.
#include <QDate>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QJSEngine;

namespace orv::contabilita {

class TDM;

class ScriptCausali : public QObject {
  Q_OBJECT
 public:
  struct Esito {
    bool ok = true;
    int riga = 0;         // line of the error, 0 when not known
    QString errore;       // the engine's words
    QJSValue valore;      // what the routine returned
  };

  explicit ScriptCausali(TDM& dm, QObject* parent = nullptr);
  ~ScriptCausali() override;

  // A fresh engine with DM and TUnaReg, then the source: a syntax error or an error of the
  // top-level code comes back with its line; nothing of the source runs on a syntax error.
  Esito Carica(const QString& sorgente);
  bool HaRoutine(const QString& nome) const;
  Esito Chiama(const QString& nome, const QJSValueList& argomenti);
  QJSEngine* motore() const { return motore_.get(); }

  // JS values of the host's types.
  QJSValue Data(const QDate& d) const;
  // A result for JSON (undefined becomes null).
  static QVariant PerJson(const QJSValue& v);

 private:
  TDM& dm_;
  std::unique_ptr<QJSEngine> motore_;
};

// A JS date, an Italian date text or a date-time as days since 30/12/1899.
QDate DataDaScript(const QJSValue& v);

}  // namespace orv::contabilita

namespace orv::contabilita {

// LudrafinRK --esegui-script <cartella> <file.js> [--anno AAAA] [--mesi M1-M2]: runs the file
// in the causals' engine on the folder's database and calls its Esegui(); one JSON line,
// {"risultato":...,"messaggi":[...]} (every question answered Yes), or {"errore":"..."} with
// exit code 1; bad arguments give 2.
int EseguiScriptDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
