#pragma once
// Row numbers and bulk row edits of a document (the rows' pop-up menu), and the select /
// deselect / invert command over SELEZIONATO that every list keeping its rows in a memory
// table uses. Rows are numbered in tens so that rows can be slipped in between; -1 and -2 are
// placeholders for the top and the bottom, resolved when the row is posted.
#include <QString>
#include <QVariant>

#include "core/datamodule/ServiziDocumenti.h"

namespace orv {

class MemTable;
class TDM_RK;
class TDMDocumento_RK;

// What SelezionaRighe needs of the grid or tree that shows the table (the window layer adapts
// its widgets to it).
class VistaRighe {
 public:
  enum class Tipo { Griglia, Albero };
  virtual ~VistaRighe() = default;
  virtual Tipo tipo() const = 0;
  // The grid's own filter is set (it may show fewer rows than the table holds).
  virtual bool filtrata() const = 0;
  // The data rows it shows, and a column's value in one of them (invalid when unreadable).
  virtual int righeMostrate() const = 0;
  virtual QVariant valore(int riga, const QString& colonna) const = 0;
  // The table field a column shows (empty when the column is unknown).
  virtual QString campo(const QString& colonna) const = 0;
};

class ServiziRighe : public IRigheDocumento {
 public:
  explicit ServiziRighe(TDM_RK& dm) : dm_(dm) {}

  // quale 1: TMemDett, any other value TMemDett2. 0 for an empty table or a failed read.
  int GetPrimaRigaDocumento(IDocumentoDM& DBDoc, int quale);
  // quale 3 and 4 leave out the rows marked deleted.
  int GetUltimaRigaDocumento(IDocumentoDM& DBDoc, int quale);
  int GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale) override;
  int GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale) override;

  // Asks the position ("Posizione") and appends a subtotal row there.
  void InserisciSubTotaleDocumento(TDMDocumento_RK& DBDoc);
  // Flips the deletion mark of the selected rows.
  void CancellaRigheDocumento(IDocumentoDM& DBDoc);
  // 0 clears the three discounts of the selected rows, 1 to 3 set one to the value asked.
  void ImpostaScontoSuRighe(TDMDocumento_RK& DBDoc, int quale);
  // `valore` into the column `campo` of the selected rows (of the current row when none is
  // selected), then the current row posted once through its events. False, nothing changed,
  // for a column the table lacks or a failed update.
  bool ImpostaCampoSuRigheDocumento(MemTable& Dett, const QString& campo, const QString& valore);
  // `valore` typed by `tipo_parametro` (1 integer, 2 text, 3 floating point, 4 date-time) into
  // the DOCD column `campo` of the stored rows selected in `Dett`, in one transaction on the
  // main connection; the memory table is not changed. False, nothing written, for a column
  // DOCD lacks or when an update is refused (reason in `errore`).
  bool ImpostaCampoSuRigheDocumentoDefinitivo(MemTable& Dett, const QString& campo,
                                              int tipo_parametro, const QVariant& valore,
                                              QString* errore = nullptr);
  // The discount sheet chosen among the price-list library's; empty when there are fewer than
  // two or no choice was made.
  QString ScegliSchedaSconto();
  // The same from the library's answer (its sheets each followed by ";").
  QString ScegliSchedaDaElenco(const QVariant& risposta);

  // 0 toggles the current row, 1 selects all (on a filtered grid the rows it shows, by the
  // code column), 2 deselects all, 3 inverts. `nome_alias` is accepted and not used.
  static void SelezionaRighe(MemTable& T, const QString& nome_alias, int quale,
                             const VistaRighe* Componente, const QString& colonna_sel,
                             const QString& colonna_codice);

 private:
  MemTable* Righe(IDocumentoDM& DBDoc, int quale);
  TDM_RK& dm_;
};

}  // namespace orv
