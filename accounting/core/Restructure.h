#pragma once
// Brings an accounting database to the structure version the program expects, by steps chosen
// from the stored version and from what the catalogue holds. A version is stored only once every
// step it names has succeeded, in the same transaction as its data, so a run cut short at any
// point is taken up again by the next one.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace orv::contabilita {

inline constexpr int VersioneStrutturaLudrafin = 36;
// Characters of BACKUP.NOME: a whole path, realigned at every run.
inline constexpr int LunghezzaNomeBackup = 1024;

class Restructure {
 public:
  // `cartellaProgramma`: where the causal script files TUTTECAUSALI_<n>_COMPLETA.TXT are looked up.
  Restructure(QSqlDatabase db, QString cartellaProgramma);

  // Runs the upgrade holding the structure lock: the base objects completed, then the phases
  // the stored version calls for, then the triggers of the structure made active again.
  // Throws ErroreDatabase when the lock, the base objects or a statement of the first two
  // phases fail, and when the program is asked to end (ArrestoSuSegnale); a failure of the
  // single transaction or of a later step is rolled back, keeps the version last reached and
  // is told by errore().
  void Esegui();
  // Why the last run stopped before the current version; empty when it got there.
  const QString& errore() const { return errore_; }

  // Version read at the start of the last run (0 without table or row).
  int versioneIniziale() const { return v_; }
  // Whether the transaction of the last run was committed, and the error it rolled back.
  bool transazioneRiuscita() const { return transazioneOk_; }
  const QString& erroreTransazione() const { return erroreTransazione_; }
  const QString& erroreUltimaFase() const { return erroreUltimaFase_; }

  bool TabellaPresente(const QString& tabella) const;
  bool IndicePresente(const QString& tabella, const QString& indice) const;
  bool ProceduraPresente(const QString& procedura) const;
  bool TriggerPresente(const QString& tabella, const QString& trigger) const;
  bool CampoPresente(const QString& tabella, const QString& campo) const;
  QString DominioDelCampo(const QString& tabella, const QString& campo) const;
  bool DominioPresente(const QString& dominio) const;
  void AttivaTriggerTabella(const QString& tabella, bool attivo) const;
  // Every trigger this structure makes, base objects included.
  static QStringList TriggerDellaStruttura();
  // Makes active again those that are not (a run cut short while they were off).
  void AttivaTriggerDellaStruttura() const;

 private:
  void faseA();
  void faseB();
  bool faseC();
  void faseD();
  // Runs `passo` in a transaction of its own, committed with the stored version moved to
  // `versione` (only forward).
  void passoConVersione(int versione, const std::function<void()>& passo);
  void scriviVersione(int versione);
  void fermaSeRichiesto() const;
  // A column (name, type) each: the missing ones are added, in order.
  using CampoNuovo = std::pair<const char*, const char*>;
  void aggiungiCampi(const char* tabella, const QList<CampoNuovo>& campi) const;

  QSqlDatabase db_;
  QString cartella_;
  int v_ = 0;
  bool transazioneOk_ = false;
  QString erroreTransazione_;
  QString erroreUltimaFase_;
  QString errore_;
};

}  // namespace orv::contabilita
