/*
 * Reads articles from a workbook sheet whose columns may stand in any order. Apri finds the sheet,
 * maps header texts to column numbers, reads the group and leaves riga_ just before the first
 * article. Leggi then advances riga_ by one row per call, fetches cells through that map and
 * completes the list, base and final prices from whichever of them the row gives. Apri has to run
 * first, since both the map and the row position come from it.
 */
#include "importer/ImportaPrezziarioXLS.h"

#include "core/util/Arrotondamenti.h"
#include "importer/UDMMolvrade.h"
#include "platform/dataset/MemTable.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

bool ImportaPrezziarioXLS::Apri() {
  if (!ApriCartella()) return false;
  int foglio = 0;
  // Looking at a sheet's name means selecting it, so the search leaves the last sheet selected and
  // the right one is selected again afterwards. If several match, the last wins.
  for (int k = 1; k <= xls_->NumeroFogli(); ++k) {
    xls_->SelezionaFoglio(k);
    if (xls_->NomeFoglio().toUpper() == u"LIBRERIA") foglio = k;
  }
  if (foglio == 0) return Fallisci(QStringLiteral("La cartella Excel non ha il foglio LIBRERIA."));
  xls_->SelezionaFoglio(foglio);

  // Every header of row 3 counts, the last column's too; a later one replaces an earlier one.
  // The map is the data module's, one record, "0" for a header no column has; it stays there
  // until the next run.
  MemTable& mappa = contesto_.dm->TMemIDXImportXLS;
  mappa.Close();
  if (!mappa.Open() || !mappa.Append())
    return Fallisci(QStringLiteral("Impossibile preparare la mappa delle colonne: %1").arg(mappa.UltimoErrore()));
  for (int k = 0; k < mappa.FieldCount(); ++k) mappa.SetValue(k, QStringLiteral("0"));
  // Testo reads from the row held in riga_, so it has to point at the headers before the loop.
  riga_ = RigaIntestazioni;
  int trovate = 0;
  for (int c = 1; c <= xls_->ColCount(); ++c) {
    const QString t = Testo(c, 0);
    if (!t.isEmpty() && mappa.HasField(t)) {
      mappa.SetValue(t, QString::number(c));
      ++trovate;
    }
  }
  if (!mappa.Post())
    return Fallisci(QStringLiteral("Impossibile preparare la mappa delle colonne: %1").arg(mappa.UltimoErrore()));
  colonne_.clear();
  for (int k = 0; k < mappa.FieldCount(); ++k)
    colonne_.insert(mappa.Field(k).Nome, mappa.Value(k).toInt());
  if (trovate <= 2)
    return Fallisci(QStringLiteral("Il foglio LIBRERIA non ha le intestazioni delle colonne nella riga %1.")
                        .arg(RigaIntestazioni));
  riga_ = PrimaRiga;
  gruppo_ = Testo(colonna("LIV_0_DESCR"), 0);
  if (gruppo_.isEmpty())
    return Fallisci(QStringLiteral("Il foglio LIBRERIA non dice il gruppo del listino (colonna LIV_0_DESCR, riga %1).")
                        .arg(PrimaRiga));
  totale_ = xls_->RowCount();
  // One row back, because Leggi advances before it reads: row 5 names the group and is also the
  // first article.
  riga_ = PrimaRiga - 1;
  return true;
}

// Cut after upper-casing, which can lengthen a text (ß becomes SS), and trimmed last, so the
// result never exceeds the column's size.
QString ImportaPrezziarioXLS::testo(const char* campo, int lunghezza) const {
  return Testo(colonna(campo), lunghezza).toUpper().left(lunghezza).trimmed();
}

LettoreListino::Esito ImportaPrezziarioXLS::Leggi(RigaListino& r) {
  if (riga_ >= totale_) return Esito::Fine;
  ++riga_;
  const QString sigla = testo("SIGLA", 5);
  const QString codice = testo("CODLIS", 16);
  if (sigla.isEmpty() || codice.isEmpty()) return Esito::Saltata;

  // An absent price or discount is none, not a value that a real cell could hold.
  double l = Numero(colonna("PRZLIS")).value_or(0);
  double sc1 = Numero(colonna("SCONTOB")).value_or(0);
  double s = ScontoComposto(sc1, 0, 0, 0, 0, 0);
  double b = 0;
  double sce1 = Numero(colonna("SCONTOE")).value_or(0);
  double e = ScontoComposto(sce1, 0, 0, 0, 0, 0);
  double n = Numero(colonna("PRZNETTO")).value_or(0);
  // A net price of the sheet overrides the discounts given beside it.
  if (n != 0 && n != l) s = e = sc1 = sce1 = 0;
  if (n > 0 && b == 0) b = n;
  if (b > 0 && l == 0) l = b;
  // List 100 with discounts 40 and 10 gives base 60 and final 54. List 100 with net 54 has its
  // discounts cleared, so base and final are both 54 and the whole reduction is worked out as the
  // base discount. With a net price alone, all three prices equal it.
  if (l > 0) {
    if (s != 0)
      b = CalcPrezzoVariato(l, QStringLiteral("-"), s, 5, QStringLiteral("v"));
    else if (b > 0 && b < l)
      sc1 = s = CalcSconto(l, b);
    else
      b = l;
  }
  if (b > 0) {
    if (e != 0)
      n = CalcPrezzoVariato(b, QStringLiteral("-"), e, 5, QStringLiteral("v"));
    else if (n > 0 && n < b)
      sce1 = e = CalcSconto(b, n);
    else
      n = b;
  }
  QDate data = Data(colonna("DATAULTAGG")).value_or(contesto_.oggi);
  // Catches dates too old to be real updates as well as missing ones, which are already today's.
  if (data < QDate(2000, 1, 1)) data = contesto_.oggi;

  Predefinite(r);
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = testo("METEL", 50);
  r[col::DESCRIZIONE] = testo("DESCRIZIONE", 100);
  r[col::UM] = testo("UM", 3);
  r[col::SC1] = sc1;
  r[col::SCACC] = s;
  r[col::SCE1] = sce1;
  r[col::SCEACC] = e;
  r[col::ULTAGGIORNAMENTO] = data;
  r[col::COD_FAMSCO] = testo("COD_FAMSCO", 18);
  r[col::FAMSCO] = testo("DES_FAMSCO", 70);
  const QString produttore = testo("PRODUTTORE", 70);
  r[col::PRODUTTORE] = produttore.isEmpty() ? sigla : produttore;
  r[col::P1STR] = testo("ALTRO_1", 70);
  r[col::P2STR] = testo("ALTRO_2", 70);
  r[col::PRZPUBBLICO] = l;
  r[col::PRZNETTOBASE] = b;
  r[col::PRZNETTISSIMO] = n;
  return Esito::Riga;
}

}  // namespace orv
