#pragma once
// The lifecycle of a document: a new one with its defaults, the special conditions of its
// holder and job, its totals, its save (number, head, rows, e-invoice rows, first note and
// reference blocks in one transaction), its deletion. No windows: questions and messages go
// through the document data module's interaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

#include "core/datamodule/ServiziDocumenti.h"

class QSqlDatabase;

namespace orv {

class DataSet;
class Interazione;
class MemTable;
class TDM_RK;
class TDMDocumento_RK;

// The document window as the lifecycle uses it. The card registers the on-screen one; the
// headless one serves the tool, the tests and the bulk creators.
class IFinestraDocumento {
 public:
  virtual ~IFinestraDocumento() = default;
  virtual QString Nome() const = 0;
  // Id of the stored document shown, 0 for a new one.
  virtual qint64 Progressivo() const = 0;
  virtual void ImpostaProgressivo(qint64 id) = 0;
  virtual TDMDocumento_RK& DBDoc() = 0;
  // Shows it or brings it forward; a stored document is loaded the first time.
  virtual void Mostra() = 0;
  // The window's full save; false when refused (the reason was told).
  virtual bool Salva() = 0;

  // Set when the document comes from a wholesaler's: the importer coding and the document's
  // unique code, recorded as imported by the save, and the rows whose code found no item.
  QString ImportaDoc1, ImportaDoc2;
  int conta_not_found = 0;

  // The card's four out-of-credit panels (PFuoriFido1..4).
  virtual void ImpostaPannelliFuoriFido(bool visibili) = 0;
  virtual bool PannelliFuoriFido() const = 0;
};

using FabbricaFinestreDocumento =
    std::function<std::unique_ptr<IFinestraDocumento>(const QString& nome, qint64 progressivo)>;

// How a save numbers the document: work reports ("BUO") always; others when asked, as the
// print does.
struct OpzioniSalvataggio {
  bool numera = false;
  QDate data;                     // emission date of the number; invalid: the head's
  bool controlla_coerenza = false;
  // The caller checked the credit limit on the totals of the document as it stands (the card
  // does, before its own checks): the save does not read them again.
  bool fido_controllato = false;
};

class CicloDocumento {
 public:
  explicit CicloDocumento(TDM_RK& dm);

  // --- new document -------------------------------------------------------------------------
  // False only when the type was asked and not given (nothing changed then).
  bool NuovoDocumento(TDMDocumento_RK& DBDoc, const QString& tipo, const QString& tipo_predef,
                      const QString& causale, const QString& cliente, const QString& id_cli,
                      const QString& destinatario, const QString& id_cli2,
                      const QString& commessa_codcompleto2);
  bool SettaTipoDoc(TDMDocumento_RK& DBDoc, const QString& tipodoc);
  bool SettaCausaleDoc(TDMDocumento_RK& DBDoc, const QString& tipodoc, const QString& causale);
  QString CodicePredefTabella(const QString& tabella, const QString& campo_codice);
  void AssegnaPredefiniti(DataSet& D, const QString& sq, const QString& campo);
  // Only a known generator (or GEN_<table>_ID of a valid table name) and a whole value.
  bool SettaGeneratori(const QString& tabella, const QString& campo, const QString& generatore,
                       qint64 valore);

  // --- totals -------------------------------------------------------------------------------
  // `conFinestra`: the user may be asked about rows with an amount and no VAT code. False when
  // the totals cannot be made (a fifth VAT code, an unreadable VAT table): the head is as it
  // was before the call and `errore` says why.
  bool CalcolaTotaleDocumento(IDocumentoDM& DBDoc, bool conFinestra, QString* errore = nullptr);
  void CalcolaRigaPadre(int riga, MemTable& Dett);

  // --- special conditions -------------------------------------------------------------------
  void CaricaCondizioniParticolari(IDocumentoDM& DBDoc);
  bool ControllaCondPartBeforeSave(TDMDocumento_RK& DBDoc, QString* errore = nullptr);
  // The e-invoice blocks of the reference rows of a saved document, stored; false on a
  // database error.
  bool ControllaSezioneRiferimenti(TDMDocumento_RK& DBDoc, QString* errore = nullptr);

  // --- save, cancel, delete -----------------------------------------------------------------
  // The window's save: checks, conditions, totals, head post, numbering, the store and the
  // reference blocks, all of it committed in one transaction or not at all. The document's id,
  // or -1 when refused (the reason told and in `errore`).
  qint64 SalvaDaFinestra(TDMDocumento_RK& DBDoc, const OpzioniSalvataggio& opzioni,
                         QString* errore = nullptr);
  // Head, rows and e-invoice rows by key, then the first note; inside the caller's transaction
  // when one is open. -1 when nothing could be written.
  qint64 SalvaDocumento(TDMDocumento_RK& DBDoc, QString* errore = nullptr);
  qint64 AdeguaCodice(TDMDocumento_RK& DBDoc);
  void AnnullaDocumento(TDMDocumento_RK& DBDoc);
  // Deletes the stored document with its rows, e-invoice rows, deadlines and first note in one
  // transaction; false when refused, when the user says "No", or on a database error.
  bool CancellaDocumento(qint64 p, bool chiedi, QString* errore = nullptr);
  bool CancellaScadenzaSingola(qint64 id_scadenza, bool valuta_solo_se_cancellabile);
  bool CancellaScadenzeDocumento(qint64 id_documento, bool valuta_solo_se_cancellabili);
  double ControllaFido(qint64 cliente, double importoaggiuntivo, const QString& tipodoc);

  // The VAT of a slot: Round(Int(rate x |taxable| x 10) / 10 + 0.001) / 100, ties to even,
  // with the taxable's sign.
  static double IvaDiAliquota(double aliquota, double imponibile);

 private:
  Interazione& interazione(TDMDocumento_RK* DBDoc) const;
  bool CancellaScadenze(const QString& dove, qint64 id, bool soloSeCancellabili);

  TDM_RK& dm_;
};

// The document services registered with the main data module: the lifecycle above behind the
// row engine's interface, and the document windows by name.
class ServiziCicloDocumento : public IServiziDocumenti {
 public:
  explicit ServiziCicloDocumento(TDM_RK& dm);
  ~ServiziCicloDocumento() override;

  void CalcolaTotaleDocumento(IDocumentoDM& DBDoc) override;
  void CalcolaRigaPadre(int riga, MemTable& Dett) override;
  void CaricaCondizioniParticolari(IDocumentoDM& DBDoc) override;
  bool CancellaScadenzeDocumento(qint64 id_documento, bool valuta_solo_se_cancellabili) override;
  void VisualizzaDocumento(qint64 id_doc) override;
  QString CodicePredefTabella(const QString& tabella, const QString& campo_codice) override;

  // The card registers its windows; without it the windows are headless.
  void setFabbricaFinestre(FabbricaFinestreDocumento f) { fabbrica_ = std::move(f); }
  // The window of that name, or a new one (not shown) with `trovata` false.
  IFinestraDocumento& AllocaFinestraDocumento(const QString& nome, qint64 progressivo,
                                              bool& trovata);
  // Frees a window its caller no longer shows.
  void LiberaFinestra(const QString& nome);
  // The name of a new document's window: "NuovoDocumento_" + a number no other window of this
  // run had (seconds of the day repeat within a second and would hand back the first window).
  QString NomeNuovoDocumento();
  // The services registered with the main data module; null when they are another's.
  static ServiziCicloDocumento* di(TDM_RK& dm);

  // A new document started by the user (window-kind code 60): type and the rest asked, the
  // holder's credit checked, the window shown. Null when the user gave up: nothing is left.
  IFinestraDocumento* NuovoDocumentoUtente();
  // For every creator of a new document: when the holder is already over the credit limit,
  // the window's out-of-credit panels and the warning; true then. The document still opens.
  // A check that fails is shown, or handed back in `errore` when the caller gives one.
  bool SegnalaFuoriFido(IFinestraDocumento& finestra, QString* errore = nullptr);

 private:
  TDM_RK& dm_;
  CicloDocumento ciclo_;
  FabbricaFinestreDocumento fabbrica_;
  std::map<QString, std::unique_ptr<IFinestraDocumento>> finestre_;
  qint64 ultimoNuovo_ = 0;
};

// "OK" when the wholesaler's document is recorded in DOCIMPORTATI (already there: left as it
// is), "ERR:" without the imported-documents database or on a failure.
QString SetDocumentoImportato(TDM_RK& dm, const QString& _grossista, const QDate& _data,
                              const QString& _chiave, qint64 _destinazione);

// What a window does after saving a document made from a wholesaler's: records the import and
// warns of the rows that found no item.
void DopoSalvataggioImportato(TDM_RK& dm, IFinestraDocumento& finestra);

// The window without a screen: its own document data module, loaded when first shown.
std::unique_ptr<IFinestraDocumento> FinestraSenzaSchermo(TDM_RK& dm, const QString& nome,
                                                         qint64 progressivo);

}  // namespace orv
