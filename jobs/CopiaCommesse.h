#pragma once
// Copying a job tree to another subject (a drop of the "ALBEROCOMMESSE" drag text on a
// subject's tree) and the job made on the fly, which hands back an existing job with the same
// code, customer and parent instead of a duplicate.
#include <QList>
#include <QString>
#include <QVariantMap>

class QMimeData;
class QSqlDatabase;

namespace orv {

class Interazione;
class TDM_RK;

// TDM_RK.CreaCommessaAlVolo: the job `cod` of subject `cli` below `c_padre` (below 1: a root
// job), made with today's date, state "A", the subject as customer and final customer and its
// price list, unless one exists. Its id. Throws ErroreDati.
qint64 CreaCommessaAlVolo(const QSqlDatabase& db, qint64 c_padre, qint64 cli, const QString& cod,
                          const QString& d1, const QString& d2);

struct CopiaCommessa {
  qint64 OLD_ID = 0, NEW_ID = 0;
};

// The job `sorgente` (at level `livello`) and its descendants recreated for `soggetto` below
// `padre` (0: as a root job), parents first, in one transaction: the whole tree or nothing.
// The mapping of every copied job. Throws ErroreDati.
QList<CopiaCommessa> CopiaAlberoCommesse(TDM_RK& dm, qint64 sorgente, int livello,
                                         qint64 soggetto, qint64 padre);

// The drop on a subject's job tree: the dragged text of kind "ALBEROCOMMESSE" copied below
// `padre` (the job under the drop point, 0 for none). Another kind, or no subject: ignored
// (empty). Throws ErroreDati.
QList<CopiaCommessa> AccettaDropCommesse(TDM_RK& dm, const QMimeData& dati, qint64 soggetto,
                                         qint64 padre);

inline constexpr char DragAlberoCommesse[] = "ALBEROCOMMESSE";

// The drag text of one tree row: root `tipo` ("ALBEROCOMMESSE" for a drag, "CANTIERE" for the
// modal pick), one RIGA with every field of the row.
QString XMLCommessa(const QVariantMap& riga, const QString& tipo, Interazione& io);

}  // namespace orv
