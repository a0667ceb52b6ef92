#pragma once
// The visit card's rules without its window: one or more SCADMANUT rows (a generated visit, an
// invoicing or renewal deadline, a request registered by hand), the customer's, contracts' and
// plants' lists, the editors' effects (urgency, category, hours and minutes) and the save.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include "core/util/MessaggiScheda.h"

namespace orv {

class MemTable;

struct VoceElenco {
  qint64 id = 0;
  QString testo;
  qint64 padre = 0;  // plants: the head plant
};

class SchedaVisita {
 public:
  explicit SchedaVisita(const QSqlDatabase& db);
  ~SchedaVisita();

  // The ids joined by "+" (each read as an integer; anything else is skipped); empty, or ids
  // that no longer exist: a new request. Throws ErroreDati.
  void Carica(const QString& elenco);
  MemTable& Righe() { return *righe_; }
  bool NuovaRichiesta() const;
  // The grid "DETTAGLIO RIFERIMENTI" and the panels of customer, contract and plant.
  bool GrigliaVisibile() const;
  bool PannelliAbilitati() const;

  // The editors on the current row, each putting it into edit first.
  void ImpostaCampo(const QString& campo, const QVariant& valore);
  void ImpostaUrgenza(const QString& codice);  // the latest date follows the level's days
  void ImpostaCategoria(const QString& didascalia);
  void ImpostaOre(int ore);          // the spin 0 to 8
  void ImpostaMinuti(int minuti);    // the spin -15 to 60, step 15
  // The subject chosen: customer = its parent, or itself when it has none; address = itself.
  void ImpostaSoggetto(qint64 progressivo);
  void SvuotaCliente();
  // The destination: the contract and the plant cleared when they do not apply there.
  void ImpostaDestinazione(qint64 indirizzo);
  void ImpostaImpianto(qint64 impianto);
  void SvuotaImpianto();

  // "Salva": state "M", then every row written by ID in one transaction (a new request takes
  // its id). False with the reason when the write was refused; the rows stay in the card.
  bool Salva(QString* errore = nullptr);
  // "Annulla": true when the card is to close (a row never saved).
  bool Annulla();
  bool InModifica() const;

  // Lists, as the combos show them.
  QList<VoceElenco> Destinazioni(qint64 cliente) const;
  QList<VoceElenco> Contratti(qint64 cliente, qint64 indirizzo) const;
  QList<VoceElenco> Impianti(qint64 cliente, qint64 indirizzo, qint64 contratto) const;
  struct Urgenza {
    QString codice, descrizione;
    int giorni = 0;
  };
  QList<Urgenza> Urgenze() const;
  static QStringList Categorie();
  static QString CodiceCategoria(const QString& didascalia);  // empty: not a category
  static QString DidascaliaCategoria(const QString& codice);

 private:
  void InModificaCorrente();
  void DurataDa(int ore, int minuti);
  void PrimaDelPost();

  QSqlDatabase db_;
  std::unique_ptr<MemTable> righe_;
  bool caricando_ = false;
};


}  // namespace orv
