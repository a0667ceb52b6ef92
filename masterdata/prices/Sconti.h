#pragma once
// The discounts by customer category and item discount family (SCONTI) as the discounts frame
// edits them: rows held in memory until "Salva", selection and deletion marks, the discount set
// on the selected rows, locking by the user's rights, and the pivot of the rows for the screen
// and the print.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

class Sconti {
 public:
  explicit Sconti(TDM_RK& dm);

  MemTable& TMemSconti() { return *righe_; }
  MemTable& LookTipiDocFlag() { return *tipi_; }

  QString catmerc, famsco;
  bool Modificato = false;
  // Choices of the two drop-downs: a blank, then the distinct values, ordered.
  QStringList categorie, famiglie;

  // Keeps the filter, fills the choices and the document kinds, reloads without asking.
  void InitFrame(const QString& catmerc, const QString& famsco);
  // "Aggiorna visualizzazione": with pending changes the user chooses to save, drop or stop.
  // False when nothing was reloaded.
  bool Ricarica();
  // Every row to SCONTI in one transaction. On failure the error is shown and the rows and
  // Modificato stay as they were, for another try.
  bool Salva();
  // Cancels the row being edited.
  void Annulla();
  // The bar's buttons: "Salva" and "Annulla" each followed by a reload without asking (a failed
  // save reloads nothing).
  bool BSalvaClick();
  void BAnnullaClick();

  bool Sbloccato() const { return sbloccato_; }
  // "Blocca/Sblocca scheda": a user without the right to change items stays locked.
  bool BloccaSblocca();
  // "Inserisci nuovo record" / "Modifica record" (only while unlocked).
  bool Inserisci();
  bool Modifica();
  // The current row's values set by the user and posted.
  bool ImpostaCampi(const QVariantMap& campi);
  // The current row's tick (rows with IDGLOBALE > 0 only, while unlocked).
  bool CambiaSelezione();
  // 201 all, 202 none, 203 inverted.
  void Seleziona(int comando);
  void SelezionaRigaXCampo(const QString& campo, const QVariant& valore);
  bool EliminaSelezionati();
  // "Imposta sconto sui record selezionati" → "sconto n": the value asked with the number
  // dialog. False when cancelled or nothing is selected.
  bool ImpostaSconto(int n);
  int Selezionati();

  // Pending work the host asks about on close.
  bool ModifichePendenti() const;

 private:
  void PreparaTabelle();
  bool Carica();
  bool InScrittura() const;
  TDM_RK& dm_;
  std::unique_ptr<MemTable> righe_, tipi_;
  int id_globale_ = 0;
  bool sbloccato_ = false;
};

// The pivot of the discount rows: one row per customer category, one column per item discount
// family, each cell the document kinds with their three discounts.
class PivotSconti : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit PivotSconti(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void Aggiorna(MemTable& righe);
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(righe_.size()); }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(colonne_.size()) + 1; }
  QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override;
  QVariant headerData(int s, Qt::Orientation o, int role = Qt::DisplayRole) const override;

 private:
  QStringList righe_, colonne_;
  QHash<QString, QStringList> celle_;  // category + "\n" + family
};

}  // namespace orv
