/*
 * Asks for a template, computes a file name on the Desktop, merges the rows into that file and
 * opens it, ending with an empty string at the first step that fails.
 */
#include "masterdata/subjects/LetteraSoggetti.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"
#include "platform/report/UnioneRtf.h"

namespace orv {

QString LetteraSoggetti(TDM_RK& dm, const DataSet& soggetti) {
  const QString modello = dm.Aprifile(dm.Cartella_Programma, QString(), QStringLiteral("Seleziona template rtf"),
                                      QStringLiteral("_template_*.rtf"), QString(), true, 1);
  const QString file = dm.CalcolaNomeFileTemporaneo(
      QStringLiteral("Comunicazione"), QStringLiteral(".rtf"),
      QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  // A file already present under the computed name is never written over: the call stops here.
  if (modello.isEmpty() || file.isEmpty() || QFileInfo::exists(file)) return {};
  QString errore;
  if (!UnisciRtfSuFile(modello, file, nullptr, &soggetti, &errore)) {
    dm.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return {};
  }
  dm.interazione().MostraFile(file);
  return file;
}

}  // namespace orv
