#pragma once
// The RiBa batches of the deadlines list (RIBAT): their list from a day on with the sum of their
// deadlines, the code of a new batch (yyyymmdd_NNN, the first free counter), the rules of a post
// (a code that exists is refused, a new id from the generator, the write by id), the deletion
// with or without resetting its deadlines to 'R' (one transaction), and the print buffers of
// one batch (pages of 9 deadlines). Questions go through the data module's interaction; codes
// and ids are always bound.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

// Messages of the batch commands.
inline constexpr char MsgCodiceRibaNonValido[] = "Codice NON valido o già presente.";
inline constexpr char MsgNessunaDistinta[] = "Nessuna distinta selezionata.";
inline constexpr char MsgContoIncassoMancante[] = "E' necessario impostare un conto per l'incasso. ";

// True when the code is empty or a RIBAT row has it.
bool EsisteRiba(const QSqlDatabase& db, const QString& x);
// The code of a new batch of that day: yyyymmdd, "_" and the first counter of at least three
// digits that no batch has.
QString NuovoCodiceRiba(const QSqlDatabase& db, const QDate& giorno);
// A PAGCONRIBA that names a batch: not empty and none of ' ', 'S', 'N', 'R', 'B', 'D'.
bool CodiceDiDistinta(const QString& pagconriba);

class DistinteRiba {
 public:
  explicit DistinteRiba(TDM_RK& dm);

  // RIBAT's columns and TOTALEIMPORTI (not stored).
  MemTable TRiba;
  // The head and detail buffers of the batch print.
  MemTable TStampaT, TStampaD;
  QDate DataDalRiba = QDate::currentDate();
  // The day a new batch is created (today; tests fix it).
  QDate oggi = QDate::currentDate();

  // The batches created from DataDalRiba on, staying on the same batch (else the next, else
  // the previous). False with the engine's words.
  bool PreparaQueryRiba(QString* errore = nullptr);
  // The own accounts the two account columns offer.
  QStringList ContiPropri() const;

  // "Nuova distinta": a row with today's date and the next free code, in insert.
  bool Nuova();
  // Posts the pending edit or insert: false (the row left in edit, the reason told) when the
  // code of a new batch exists or the write failed.
  bool Salva();
  bool PosizionaSu(const QString& codice);
  QString Corrente() const;

  // Deletes the current batch after the two questions: "Sì" to the reset puts its deadlines back
  // to 'R' and deletes it in one transaction (`reimposta` tells the caller's copy of the
  // deadlines); "No" leaves everything as it was. False when nothing was deleted.
  bool Cancella(const std::function<void(const QString& codice)>& reimposta = {});

  // Fills TStampaT and TStampaD for the batch `codice`; false (with the reason) when it does
  // not exist or a read failed.
  bool PreparaStampa(const QString& codice, QString* errore = nullptr);

 private:
  bool PrimaDelPost(DataSet& t);
  void DopoIlPost(DataSet& t);
  double Totale(const QString& codice) const;

  TDM_RK& dm_;
  QString errore_;
  bool scritto_ = false;
};

}  // namespace orv
