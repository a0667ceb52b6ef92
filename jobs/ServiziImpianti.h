#pragma once
// The main data module's plant services: a plant copied onto a customer and a head plant linked
// to a contract. Every copy of the plant register goes through ClonaImpianto (the schema's
// CLONA_IMPIANTO, recreated right before it runs), so there is one copy routine.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "core/datamodule/RegistroServizi.h"
#include "schema/procedures/ClonaImpianto.h"

namespace orv {

class TDM_RK;

class IImpiantiDM {
 public:
  virtual ~IImpiantiDM() = default;
  // The new item's id; 0 at once when `id_impianto` is 0. Throws ErroreDati when the copy fails.
  virtual qint64 ClonaImpiantoSuCliente(qint64 id_impianto, qint64 id_impianto_dest,
                                        qint64 id_cliente, qint64 id_indirizzo,
                                        const QString& settore) = 0;
  // Links a head plant (copied first when it belongs to another customer or destination) to the
  // contract; the id linked, 0 when nothing was (the head-item message shown). Throws ErroreDati.
  virtual qint64 AssociaImpiantoAContratto(qint64 id_contratto, qint64 id_impianto) = 0;
};
template <>
struct Servizio<IImpiantiDM> : Obbligatorio {
  static constexpr char nome[] = "IImpiantiDM";
};

inline constexpr char MsgSoloCapofila[] =
    "E' possibile associare al contratto solo l'elemento capofila dell'impianto.";

// Recreates the copy procedures on both connections and runs CLONA_IMPIANTO (joining the
// caller's transaction of the main connection when one is open). Throws ErroreDati.
qint64 ClonaImpiantoDM(TDM_RK& dm, const RichiestaClonazione& richiesta);

// CONTRATTI_IMPIANTI gets the row unless it is there.
void CollegaContrattoImpianto(const QSqlDatabase& db, qint64 contratto, qint64 impianto);

// Attachments of the owners that are not a cover, counted on the store's own connection: an
// owner list of a few hundred by its ids, a longer one with one grouped read of the table.
// `tabella` is one of the program's owner tables. Owners without attachments are absent.
QHash<qint64, int> ContaAllegati(const QSqlDatabase& doc, const QString& tabella,
                                 const QList<qint64>& proprietari);

void RegistraServiziImpianti(TDM_RK& dm);

}  // namespace orv
