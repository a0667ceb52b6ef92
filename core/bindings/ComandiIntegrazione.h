#pragma once
// The menu bar's import and integration commands that need no window of their own: the quote
// import once its file is chosen, the importer set-up rows, the two one-off conversions for
// firms coming from the MEF wholesaler's program, the online update check and the remote-
// assistance clients. They talk to the user through the main data module's interaction.
#include <QString>
#include <functional>
#include <optional>

#include "core/config/Configurazione.h"

namespace orv {

class TDM_RK;

namespace cfg {
// The e-invoicing service whose documents the importer of Tag 100 takes: its menu entry,
// GROSSISTA and the end of VOCEMENU.
inline constexpr ChiaveConfig NomeDeskFE{Generale, "NomeDeskFE", "Desk fatturazione elettronica"};
// The maker's update and support servers (HTTPS; plain HTTP only to this computer).
inline constexpr ChiaveConfig IndirizzoAggiornamenti{Generale, "IndirizzoAggiornamenti",
                                                     "https://aggiornamenti.brivana.it/"};
inline constexpr ChiaveConfig IndirizzoAssistenza{Generale, "IndirizzoAssistenza",
                                                  "https://aggiornamenti.brivana.it/"};
}  // namespace cfg

// One row of AUTORIZZAZIONI in the imported-documents database.
struct RigaImportatore {
  QString grossista, cartella, testa, dettaglio, listino, codifica, keygest;
  int icona = 0;
  QString vocemenu;
};
// The row of an entry's Tag (1 to 12, 100); nothing for another Tag. Folders written "c:\"
// on the original's desks are under the user's home folder here.
std::optional<RigaImportatore> RigaImportatoreDaTag(int tag, const QString& nomeDesk);

// "ok": the file's SHA-256 equals the digest written in `file`.sha256 beside it.
bool ImprontaVerificata(const QString& file);

class ComandiIntegrazione {
 public:
  explicit ComandiIntegrazione(TDM_RK& dm);

  // Opens a downloaded client with the desktop's handler (replaced in tests).
  std::function<bool(const QString& file)> apriFile;
  // The version the online update compares with.
  QString versioneCorrente;

  // After the file was chosen: both files must exist, then the three routines of the import.
  void ImportazionePreventivoXQ5(const QString& file);
  void AttivazioneImportatore(int tag);
  void ScriptMEFGest();
  void ScriptMEFGest2();
  // Asks twice, then tells whether the server has a newer version; it installs nothing.
  void AggiornamentoOnLine();
  // Tag 0 TeamViewer, 1 Ravelot, 2 Supremo, 3 remove the three.
  void AssistenzaRemota(int tag);

  // The update log of today ("WUPDATE" + yyyymmdd + ".LOG" under UpdateSoftware).
  QString FileLogAggiornamento() const;
  QString CartellaAssistenza() const;
  static QString FileClient(int tag);

 private:
  void scriviLog(const QString& testo) const;

  TDM_RK& dm_;
};

}  // namespace orv
