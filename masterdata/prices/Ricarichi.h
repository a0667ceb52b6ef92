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
  // Column positions, read once: asking the driver by name looks the columns up every time.
  // -1 in the first element: not read yet.
  std::array<int, 6> colonneRicerca_{-1};  // ID and the five classification columns
  std::array<int, 11> colonneSchema_{-1};  // PARTIDA, CANEXCEED, RIC1..RIC8, RICMIN
  std::array<int, 11> colonneSchemaRicerca_{-1};  // the same columns in the search
  // The markup data of a scheme row.
  struct DatiSchema {
    QString partida, eccede;
    std::array<double, 8> ricarichi{};
    double ricmin = 0;
  };
  static DatiSchema Dati(const QSqlQuery& q, const std::array<int, 11>& colonne);
  // The scheme chosen last, with its row as the search read it: pricing right after the choice
  // needs no second read of the same row.
  qint64 sceltaId_ = 0;
  DatiSchema sceltaDati_;
};

}  // namespace orv
