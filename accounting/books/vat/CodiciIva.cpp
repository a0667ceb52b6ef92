/*
 * Holds the two fixed choice lists of a VAT code's card, converts between a list item and its
 * stored code, and describes the list window over table IVA. The stored code is cut from the front
 * of the item's own text, and the way back repeats that cut on each item until one matches.
 * Rewording the first characters of an item therefore changes both what is saved and which stored
 * rows still find their item.
 */
#include "accounting/books/vat/CodiciIva.h"

namespace orv::contabilita {

const QStringList& VociNaturaPA() {
  static const QStringList voci{
      QString(),
      "N1   Escluse ex art. 15",
      "N2.1 Non soggette ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/72",
      "N2.2 Non soggette - altri casi",
      "N3.1 Non imponibili - esportazioni",
      "N3.2 Non imponibili - cessioni intracomunitarie",
      "N3.3 Non imponibili - cessioni verso San Marino",
      "N3.4 Non imponibili - operazioni assimilate alle cessioni all'esportazione",
      "N3.5 Non imponibili - a seguito di dichiarazioni d'intento",
      "N3.6 Non imponibili - altre operazioni che non concorrono alla formazione del plafond",
      "N4   Esenti",
      "N5   Regime del margine",
      "N6.1 Inversione contabile - cessione di rottami e altri materiali di recupero",
      "N6.2 Inversione contabile - cessione di oro e argento puro",
      "N6.3 Inversione contabile - subappalto nel settore edile",
      "N6.4 Inversione contabile - cessione di fabbricati",
      "N6.5 Inversione contabile - cessione di telefoni cellulari",
      "N6.6 Inversione contabile - cessione di prodotti elettronici",
      "N6.7 Inversione contabile - prestazioni comparto edile e settori connessi",
      "N6.8 Inversione contabile - operazioni settore energetico",
      "N6.9 Inversione contabile - altri casi",
      "N7   IVA assolta in altro stato UE"};
  return voci;
}

const QStringList& VociEsigibilita() {
  static const QStringList voci{QString(), "Immediata", "Differita", "Split Payment"};
  return voci;
}

// Shorter codes are padded in the list, so "N4   Esenti" yields "N4" plus two blanks and no letter
// of the description.
QString ValoreNaturaPA(const QString& voce) { return voce.left(4).toUpper(); }
QString ValoreEsigibilita(const QString& voce) { return voce.left(1).toUpper(); }

// Blanks are trimmed on both sides: "N4" with or without padding gives 10, and an empty value
// gives 0. Case is not folded, so "n4" gives -1.
int IndiceNaturaPA(const QString& valore) {
  const QString v = valore.trimmed();
  for (int i = 0; i < VociNaturaPA().size(); ++i)
    if (ValoreNaturaPA(VociNaturaPA()[i]).trimmed() == v) return i;
  return -1;
}

// Works on distinct first letters; "d" gives 2 and a blank value 0.
int IndiceEsigibilita(const QString& valore) {
  const QString v = valore.trimmed().toUpper();
  for (int i = 0; i < VociEsigibilita().size(); ++i)
    if (ValoreEsigibilita(VociEsigibilita()[i]) == v) return i;
  return -1;
}

ImpostazioniLista ListaCodiciIva() {
  ImpostazioniLista l;
  l.Titolo = "Lista Codice IVA";
  l.TableName = "IVA";
  l.Colonne = {"CODICEIVA", "DESCRIZION", "IVA", "DEDUZIONE"};
  l.TitoliColonne = {"Codice", "Descrizione", "%IVA", "% Non ded."};
  l.Indice1 = "CODICEIVA";
  l.CampoIndice1 = "CODICEIVA";
  l.IsTabella = false;
  return l;
}

}  // namespace orv::contabilita
