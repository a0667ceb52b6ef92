#pragma once
// A document written into a customer's Excel form. The form's layout (address cells, rows of a
// page's header, row area and foot, the columns of the row values) is in an INI file beside
// it, section "GENERALE"; a missing key is asked once and stored. The form's first sheet gets
// one page block per NR_RIGHE_DETTAGLIO rows, the holder, the rows and the total formulas.
// An .xlsx form is patched in place (its formatting, merged cells and other sheets kept); an
// .xls form can only be read for its values and is written as .xlsx.
#include <QString>
#include <functional>

namespace orv {

class Interazione;
class TDMDocumento_RK;

inline constexpr char TestoOperazioneAnnullata[] = "Operazione annullata.";

struct SceltaStampaXLS {
  // The form: "Seleziona file in formato .xls)"; empty: nothing done.
  std::function<QString()> ScegliLayout;
  // Where to save, from the default name "~EXPORTDOCOV"; empty: not saved.
  std::function<QString(const QString& nomeDefault)> ScegliDestinazione;
  // A missing layout key: "Impostare " + its name, a whole number (default 0); a value below 0
  // when the question was cancelled.
  std::function<int(const QString& domanda)> ChiediIntero;
};

// The layout file of a form: beside it, its base name with ".INI" (found whatever its case).
QString FileLayoutXLS(const QString& form);

// The column letter of 1 to 26; empty beyond.
QString LetteraColonna(int colonna);

// Fills the form with the open document and saves it where chosen; the path saved, empty when
// nothing was (said with "Operazione annullata." when the layout has no NR_RIGHE_TESTATA).
// The saved file is shown through the interaction.
QString DocumentoToStampaXLS(TDMDocumento_RK& doc, const SceltaStampaXLS& scelta,
                             Interazione& interazione);

}  // namespace orv
