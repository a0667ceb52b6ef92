#pragma once
// Brings an accounting database to the structure version the program expects, by steps chosen
// from the stored version and from what the catalogue holds.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <utility>

namespace orv::contabilita {

inline constexpr int VersioneStrutturaLudrafin = 36;

class Restructure {
 public:
  // `cartellaProgramma`: where the causal script files TUTTECAUSALI_<n>_COMPLETA.TXT are looked up.
  Restructure(QSqlDatabase db, QString cartellaProgramma);

  // Runs the upgrade. Throws ErroreDatabase when a statement of the first two phases fails;
  // a failure of the single transaction is rolled back and leaves the old version stored.
  void Esegui();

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

 private:
  void faseB();
  void faseC();
  void faseD();
  // A column (name, type) each: the missing ones are added, in order.
  using CampoNuovo = std::pair<const char*, const char*>;
  void aggiungiCampi(const char* tabella, const QList<CampoNuovo>& campi) const;

  QSqlDatabase db_;
  QString cartella_;
  int v_ = 0;
  bool transazioneOk_ = false;
  QString erroreTransazione_;
  QString erroreUltimaFase_;
};

}  // namespace orv::contabilita
