#pragma once
// Markup schemes (RICARICHI) and the eight sale prices of an item computed from its costs and
// a scheme or its own markups.
#include <QSqlQuery>
#include <QString>
#include <array>
#include <optional>

#include "core/datamodule/ServiziPrezzi.h"

namespace orv {

class TDM_RK;

class Ricarichi : public IRicarichi {
 public:
  explicit Ricarichi(TDM_RK& dm) : dm_(dm) {}

  qint64 GetSchedaRicarichi(qint64 cliente, qint64 cantiere, const DataSet& Articolo) override;
  void RiCalcolaPrezzo(DataSet& DS_Articolo, qint64 cliente, qint64 cantiere, bool usa_scheda,
                       bool solo_ottieni_prezzi, array8prezzi& prezzi, qint64 forzascheda,
                       double prezzo_bloccato, int decimali) override;

  // The score of a candidate rule for an item (1 best ... 300), classification in the order
  // FAMIGLIA/FAMART, CATEGORIA/CATART, FAMSCO, FAMSTAT, GRUPPOMERC.
  using Classificazione = std::array<QString, 5>;
  static int Punteggio(const Classificazione& regola, const Classificazione& articolo);

 private:
  // What a search asks of the owner of the schemes.
  enum class Proprietario { Generale, Cliente, Cantiere };
  QSqlQuery& ricerca(Proprietario p);
  qint64 scegli(qint64 cliente, qint64 cantiere, const DataSet& Articolo);

  TDM_RK& dm_;
  // Prepared once per connection: a recompute of all items runs them for every item.
  std::optional<QSqlQuery> ricerche_[3];
  std::optional<QSqlQuery> schema_;
  QString connessione_;
};

}  // namespace orv
