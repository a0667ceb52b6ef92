/*
 * Supplies the fixed list of columns from which the rows grid starts. The conditional entries are
 * not decided here: SeOrdine and SeOAF are resolved by SchedaDocumento::ColonnaVisibile, against
 * the state of the open card. Several fields listed here, such as STAMPALO or QTAEVASA, are also
 * matched by name in the colour and icon rules, so a renamed field must change there too.
 */
#include "documents/card/ColonneRighe.h"

namespace orv {

const QList<ColonnaRighe>& ColonneRighe() {
  using C = ColonnaRighe;
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. An entry that leaves out the fifth value gets spunta false; FIXEVASA and SELEZIONATO
  // are the two that set it. An empty caption is allowed, as for UM.
  static const QList<ColonnaRighe> colonne = {
      {"CALCOLALO", "Calcola", C::Si, false},
      {"STAMPALO", "Stampa", C::Si, false},
      {"NRIGA", "Nr. riga", C::Si, true},
      {"RIGAPADRE", "Riga padre", C::No, false},
      {"PROGRESSIVO", "Progr.", C::No, false},
      {"TIPORIGA", "Tipo Riga", C::Si, false},
      {"ARTICOLO", "Art.", C::Si, false},
      {"CODCOMPOSTO", "Codice", C::Si, false},
      {"DESCRIZIONE", "Descrizione", C::Si, false},
      {"UM", "", C::Si, false},
      {"QTA", "Q.tà", C::Si, true},
      {"QTAEVASA", "Q.tà evasa", C::SeOrdine, false},
      {"_LOTTOMIN", "Lotto min.", C::SeOAF, true},
      {"PREZZO", "Prezzo un. lordo", C::No, true},
      {"_SCONTI", "Sconti", C::No, false},
      {"PREZZONETTO", "Netto unit.", C::Si, false},
      {"TOTPARZ", "Totale", C::Si, false},
      {"CODIVAART", "IVA", C::Si, false},
      {"DATACONSEGNA", "Data cons.", C::Si, false},
      {"COSTONETTOUNIT", "Costo netto unit.", C::No, false},
      {"TOTCOSTO", "Costo totale", C::No, false},
      {"NASCONDIPREZZI", "Nascondi prezzi", C::Si, false},
      {"PRZFISSO", "Fissa prezzi", C::Si, false},
      {"MOVMAG", "Mov. mag.", C::Si, false},
      {"CONTABILITA", "Contab.", C::No, false},
      {"CONTABILITA_DESCR", "Contab. descr.", C::No, false},
      {"LOTTO", "Lotto", C::Si, false},
      {"NSERIE", "Nr. serie", C::Si, false},
      {"FIXEVASA", "Fix evasione", C::No, false, true},
      {"_MARGINE", "Marg. %", C::Si, false},
      {"_AGENTE", "Agente", C::Si, false},
      {"SELEZIONATO", "", C::Si, false, true},
      {"CANCELLATO", "Cancellata", C::No, false},
      {"FORZATA", "Forzata", C::Si, true},
      {"_MARGINEEURO", "Marg. euro", C::Si, true},
      {"PROVENIENZA", "Coll.", C::Si, true},
      {"NOTA", "!", C::Si, true},
      {"_RIFSK", "Sch. sconto", C::No, false},
      {"_QTAODC", "", C::Si, true},
      {"_QTAOAF", "", C::Si, true},
      {"_DISP", "", C::Si, true},
      {"_GIAC", "", C::No, true},
  };
  return colonne;
}

}  // namespace orv
