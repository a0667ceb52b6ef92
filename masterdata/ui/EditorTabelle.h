#pragma once
// The lookup editors of code tables and subjects: a button edit's Tag 0..99 opens the tables
// window of that kind, 100..104 the subject picker for customers, suppliers, carriers, agents
// or liquidators; the pick lands in the edit's field, or for a subject in the destination
// fields the card names. A locked card answers "Scheda bloccata" and changes nothing.
#include <map>
#include <memory>

#include "core/datamodule/ServiziAnagrafiche.h"

namespace orv {

class TDM_RK;
class TWTabelle_RK;

class EditorTabelle : public IEditorTabelle {
 public:
  explicit EditorTabelle(TDM_RK& dm);
  ~EditorTabelle() override;

  void DBButtonEditKeyDown_Tabelle(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift,
                                   QVariant& valori_campi_prelevati,
                                   const QVariant& campi_dest) override;
  void DBButtonEditButtonClick_Tabelle(QObject* Sender, int AButtonIndex,
                                       QVariant& valori_campi_prelevati,
                                       const QVariant& campi_dest) override;
  QWidget* CreaEditorTabella(QWidget* padre, DataSet& d, const QString& campo, int tag) override;

  // The tables window kept for a Tag, found again by its name; null before the first F9.
  TWTabelle_RK* FinestraTabelle(int tag) const;

 private:
  TDM_RK& dm_;
  std::map<int, std::unique_ptr<TWTabelle_RK>> finestre_;
};

// Registers the editors on the main data module (the window layer at start-up).
void RegistraEditorTabelle(TDM_RK& dm);

}  // namespace orv
