#pragma once
// Documents made from the listed ones ("Crea documenti derivati"): the selection copied into
// TSel, grouped by holder and by the options of the derived-documents dialog, each group one
// new document in its own document window (a reference row per source, the source rows or a
// summary per VAT code, the rows merged when asked), saved by the window's own save, which links
// the sources. Also the in-place type change, the visit report and the billing flag. Every value
// reaches the statements bound; failures of a bulk run are gathered in one summary.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "documents/card/OpzioniDerivati.h"
#include "platform/dataset/MemTable.h"

namespace orv {

class DataSet;
class ElencoDocumenti;
class TDM_RK;

// "Rif.to " + type + " nr. " + number [+ " (" + reference + ")"] + "  del " + date.
QString TestoRiferimentoDerivato(const DataSet& sorgente);
// The grouping key of a source by the options (its reference text when the holder refuses
// merging).
QString ChiaveDerivato(const DataSet& sorgente, const OpzioniDerivati& o);
// Whether a source row of kind `tiporiga` is copied under the condition of its class (a
// subtotal never is).
bool RigaDerivataDaCopiare(const QString& tiporiga, double qta, double totparz,
                           const OpzioniDerivati& o);
// The dialog's control names ("CBIncludi", "cxTipoDoc" by code, "RGMovimento" 0-2 or -1,
// "DataDocs" yyyy-mm-dd, "GBArticoli_0" ...) set on the options, as the tool gives them. False
// with the reason for an unknown name or a value out of range.
bool ImpostaOpzioneDerivati(OpzioniDerivati& o, const QString& controllo, const QVariant& valore,
                            QString* errore = nullptr);

// What a bulk creation made and what went wrong, one line per problem.
struct EsitoDerivati {
  QList<qint64> documenti;  // ids saved, in order
  QStringList problemi;
  int nonSalvati = 0;
  // The summary shown once at the end; empty when nothing went wrong.
  QString Riepilogo() const;
};

class DocumentiDerivati {
 public:
  explicit DocumentiDerivati(ElencoDocumenti& elenco);

  // The copy of the selected rows (TDoc's fields), sorted by date, number and number text.
  MemTable TSel;

  // Steps before the dialog: TSel filled from the selected rows of the list; the dialog's four
  // fields set for the clicked type. False when nothing is selected.
  bool Prepara(const QString& tipo, OpzioniDerivati& o);
  // The new documents from TSel by the chosen options. `tipoCliccato` gives the release flag
  // (the source rows' order links). The windows stay open in the document services.
  EsitoDerivati Crea(const QString& tipoCliccato, const OpzioniDerivati& o);

  // In place, on the stored documents and the list: the type (and its family flag) of the
  // ids. Documents with a validated first-note row or an e-invoice serial are refused and
  // named in `rifiutati`; the others change. The ids changed.
  QList<qint64> Trasforma(const QList<qint64>& ids, const QString& tipo, QStringList* rifiutati,
                          QString* errore = nullptr);
  // The ids to turn into visit reports: the selected ones after the question, or the current
  // one after its question when none is selected. Each becomes "VER" and opens in its window.
  QList<qint64> Verbale();
  // The billing flag ('S', 'N', '31') of the current document (suSelezionati false) or of the
  // selected ones, after the question. The ids changed.
  QList<qint64> FlagFatturazione(const QString& valore, bool suSelezionati);

 private:
  TDM_RK& dm_;
  ElencoDocumenti& elenco_;
};

}  // namespace orv
