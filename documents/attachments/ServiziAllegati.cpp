/*
 * Puts the functions for externally stored documents behind the IArchivioDocExt interface, so
 * callers reach them through the data module and need no connection of their own. Each method
 * first asks ConnettiDocExt for the connection and then works on ConneDocExt. When that fails, the
 * methods with an error parameter fill it in, while the others return false or do nothing. The
 * adapter's one member is a reference to the data module.
 */
#include "documents/attachments/ServiziAllegati.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/attachments/DocSuDB.h"

namespace orv {
namespace {

class ArchivioDocExt : public IArchivioDocExt {
 public:
  explicit ArchivioDocExt(TDM_RK& dm) : dm_(dm) {}

  bool AdeguaTracciatoTabellaPerDocExt(const QString& nome_tabella) override {
    return dm_.ConnettiDocExt() && AdeguaTracciatoTabella(dm_.ConneDocExt, nome_tabella);
  }

  void CreaStoredProcedurePerCancellazionePerDocExt(int fase) override {
    if (dm_.ConnettiDocExt()) CreaStoredProcedurePerCancellazione(dm_.ConneDocExt, fase);
  }

  void CreaTriggerDiCancellazionePerDocExt(const QString& tabella) override {
    if (dm_.ConnettiDocExt()) CreaTriggerDiCancellazione(dm_.ConneDocExt, tabella);
  }

  bool InserisciDocumentoSuDBCompresso(const QString& _NOME_TABELLA, qint64 _ID_OBJECT,
                                       const QString& nf, const QString& origine,
                                       const QString& is_copertina, RigaDocExt* riga,
                                       QString* errore) override {
    // The table name is tested before the connection is asked for, so a refused name never reaches
    // the archive. The caller may pass a null errore, hence the test before each write to it.
    if (NomeTabellaDocExt(_NOME_TABELLA).isEmpty()) {
      if (errore) *errore = QStringLiteral("Nome di tabella non ammesso: ") + _NOME_TABELLA;
      return false;
    }
    if (!dm_.ConnettiDocExt()) {
      if (errore) *errore = QStringLiteral("Archivio dei documenti esterni non connesso.");
      return false;
    }
    DocSuDB store(dm_.ConneDocExt, _NOME_TABELLA, dm_.Cartella_Temporanea_Locale);
    // The owner table is made ready first: its DDL cannot share the store's transaction.
    store.InitFrameDocSuDBSilenzioso();
    store._ID_OBJECT = _ID_OBJECT;
    DocSuDB::Inserimento come;
    // The given origin names the row (a cover is "COPERTINA"); the version goes by the file.
    come.descrizione = origine;
    come.nomeOriginale = origine;
    // Only "S", with or without spaces around it, marks a cover; an empty or lowercase value gives
    // an ordinary document.
    come.copertina = is_copertina.trimmed() == QLatin1String("S");
    return store.InserisciDocumento(nf, come, riga, errore);
  }

  bool ScriviRigaDocExt(const DataSet& riga, QString* errore) override {
    if (!dm_.ConnettiDocExt()) {
      if (errore) *errore = QStringLiteral("Archivio dei documenti esterni non connesso.");
      return false;
    }
    return orv::ScriviRigaDocExt(dm_.ConneDocExt, riga, errore);
  }

 private:
  TDM_RK& dm_;
};

}  // namespace

void RegistraServiziAllegati(TDM_RK& dm) {
  // The service refers back to the same dm it is registered on, so it must not be used after dm is
  // gone.
  dm.registra<IArchivioDocExt>(std::make_unique<ArchivioDocExt>(dm));
}

}  // namespace orv
