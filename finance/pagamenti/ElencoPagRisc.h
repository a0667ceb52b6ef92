#pragma once
// The payments and collections list (window codes 170 and 171): payments with their deadline,
// document, RiBa batch and subject, payments negated so that collections and payments add up
// with opposite signs; and the single-row updates of its commands. Every value reaches the
// statements bound, never written into their text.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace orv {

class MemTable;

struct FiltriPagRisc {
  bool perData = true;
  QDate dal, al;
  // As typed in the amount boxes: empty or unreadable counts as 0.
  QString importoDa, importoA;
};

// The list's query: every payment, or (documento) those of the document bound as :DOC1 to
// :DOC3, one for each of the three selects.
QString QueryPagRisc(bool documento);

// A base filter as the host gives it: a document id above 0 as text, or empty.
qint64 DocumentoDaBase(const QString& sq_base);

// Runs the search into `righe` (emptied first; its fields made from the query when it has
// none). With a document the filters are not applied. False with the engine's words.
bool CercaPagRisc(const QSqlDatabase& db, qint64 documento, const FiltriPagRisc& filtri,
                  MemTable& righe, QString* errore = nullptr);

// "update pagrisc set progressivo=:A where progressivo=:A": the database's bookkeeping of the
// payment runs again. False with the reason when refused.
bool Riallinea(const QSqlDatabase& db, qint64 pagamento, QString* errore = nullptr);
bool ImpostaEtichetta(const QSqlDatabase& db, qint64 pagamento, const QString& etichetta,
                      QString* errore = nullptr);
// The deadline's agent (0 or less: none, name cleared) from the agent's own record.
bool ImpostaAgente(const QSqlDatabase& db, qint64 scadenza, qint64 agente,
                   QString* errore = nullptr);

// A bulk command's outcome: the ids it could not change, each with the reason.
struct EsitoMassivo {
  int riusciti = 0;
  QList<QPair<qint64, QString>> falliti;
  // "" when all went well, else the Italian report of the rows that failed.
  QString Rapporto(const QString& cosa) const;
};

class Avanzamento;

// Runs `operazione` on every id in turn, counting what it changed and keeping each refusal's
// reason; with a progress bar, one step an id, stopping early when the user cancels it.
EsitoMassivo EseguiMassivo(const QList<qint64>& ids,
                           const std::function<bool(qint64 id, QString* errore)>& operazione,
                           Avanzamento* barra = nullptr);

}  // namespace orv
