#pragma once
// The markup schemes of RICARICHI as the markup frame lists and edits them (the general ones, a
// customer's, a job's), each posted change written at once, and the recompute of the item
// prices after a change, one item committed at a time.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

class SchemiRicarichi {
 public:
  explicit SchemiRicarichi(TDM_RK& dm);

  MemTable& TVoci() { return *voci_; }
  qint64 Cliente = 0, Cantiere = 0;
  int Listino = 0;
  // "*" and the items' distinct codes (part I) and discount families.
  QStringList famiglie, famsco;

  void InitFrame(qint64 cliente, qint64 cantiere, int listino);
  // The choices of "CODICE (PARTE II)" for a part I, of "FAMIGLIA STATISTICA" for a family.
  QStringList Categorie(const QString& famiglia) const;
  QStringList FamiglieStatistiche(const QString& famsco) const;

  // "Inserisci", "Modifica".
  bool Inserisci();
  bool Modifica();
  // Sets the fields of the scheme being edited; false for an unknown field (nothing set).
  bool ImpostaCampi(const QVariantMap& campi);
  // "Salva": the scheme posted and written by its ID (a new one takes the next ID). A refused
  // write is shown and the scheme stays as edited.
  bool Salva();
  void Annulla();
  // "Cancella": after the question; a refused delete is shown and the scheme stays.
  bool Cancella();
  // The two recompute entries: the items of the current scheme or every item. Nothing happens
  // for a scheme not saved yet or one of a customer or a job. The items done stay done when
  // the user stops. The number of items priced.
  int Ricalcola(bool soloCorrente);

  bool InScrittura() const;

 private:
  TDM_RK& dm_;
  std::unique_ptr<MemTable> voci_;
};

}  // namespace orv
