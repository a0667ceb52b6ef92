/*
 * Reads the workbook form of the Cambielli list. Apri stores the header row's captions, and Leggi
 * then walks the sheet row by row, finding each value through its caption. All the tests on a row
 * come before the first write, so a skipped row leaves the output untouched.
 */
#include "importer/ImportaCambielli2.h"

#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

bool ImportaCambielli2::Apri() {
  if (!ApriCartella()) return false;
  totale_ = xls_->RowCount();
  // Testo reads from the current row, so riga_ points at the header while the captions are
  // collected. It then goes back to 0 because Leggi advances before reading; the header row passes
  // through Leggi too and is counted in the total.
  riga_ = 1;
  // Blank captions are added as well: a caption's place in the list has to match its column.
  for (int c = 1; c <= xls_->ColCount(); ++c) ListaCampi << Testo(c, 0);
  riga_ = 0;
  return true;
}

int ImportaCambielli2::colonna(const QString& intestazione) const {
  // The list counts from 0 and the sheet from 1; adding 1 also leaves 0 free to mean not found.
  for (int i = 0; i < ListaCampi.size(); ++i)
    if (ListaCampi[i].compare(intestazione, Qt::CaseInsensitive) == 0) return i + 1;
  return 0;
}

LettoreListino::Esito ImportaCambielli2::Leggi(RigaListino& r) {
  if (riga_ >= totale_) return Esito::Fine;
  ++riga_;
  const auto testo = [this](const char* intestazione, int lunghezza) {
    return Testo(colonna(QString::fromLatin1(intestazione)), lunghezza);
  };
  const QString titolo = testo("TITOLO", 0);
  if (titolo.isEmpty() || titolo.trimmed().startsWith(u'-')) return Esito::Saltata;

  QString sigla = testo("CATCOD", 3);
  if (sigla == u"999") {
    const int desfor = colonna(QStringLiteral("DESFOR"));
    // Category 999 says nothing of the brand, so the supplier's first three characters replace it:
    // VALVOLE gives G_VAL. With no DESFOR column the brand is G_999.
    sigla = QStringLiteral("G_") + (desfor > 0 ? Testo(desfor, 3) : QStringLiteral("999"));
  }
  const QString desfor = testo("DESFOR", 70);
  QStringList parti;
  EstraiStringaCharToStringList(titolo, u'-', parti);
  // Only a title of exactly three parts names the maker, in the last: TUBO-RAME-ALFA gives ALFA.
  // With one dash more or less, or an empty third part, the supplier's name is used.
  QString produttore = parti.size() == 3 ? parti[2] : QString();
  if (produttore.isEmpty()) produttore = desfor;

  const auto prezzo = [&](const char* intestazione) {
    double v = Numero(colonna(QString::fromLatin1(intestazione)), 2).value_or(0);
    // Rounded before the comparisons with 0 below, so that they judge the same figure that is
    // stored.
    RoundMioListini(v, 2, QStringLiteral("v"));
    return v;
  };
  double listino = prezzo("PREZZO1"), netto = prezzo("PREZZO2");
  if (netto == 0 && listino > 0) netto = listino;
  if (listino == 0 && netto > 0) listino = netto;
  const QString codice = testo("ARTICA", 25);
  const QString stato = testo("STATO", 25);
  static const QStringList esclusi{QStringLiteral("G"), QStringLiteral("N"), QStringLiteral("Q"),
                                   QStringLiteral("Y")};
  if (sigla.isEmpty() || codice.isEmpty() || listino == 0 || netto == 0 || esclusi.contains(stato))
    return Esito::Saltata;

  if (Predefinite(r)) {
    r[col::KIT] = QStringLiteral("N");
    r[col::ULTAGGIORNAMENTO] = contesto_.oggi;
  }
  double sconto = Scostamento(listino, netto);
  RoundMioListini(sconto, 2, QStringLiteral("v"));
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = testo("ARTIFO", 50);
  r[col::DESCRIZIONE] = testo("DESCRIZ", 100);
  r[col::UM] = testo("UM", 3);
  r[col::PRZPUBBLICO] = listino;
  // The sign is turned only when there is a difference, which keeps a negative zero out of the
  // column.
  r[col::SC1] = sconto != 0 ? -sconto : 0.0;
  r[col::SCACC] = r[col::SC1];
  r[col::PRZNETTOBASE] = netto;
  r[col::PRZNETTISSIMO] = netto;
  r[col::COD_FAMSCO] = testo("CDFOR", 18);
  r[col::FAMSCO] = desfor;
  r[col::COD_FAMSTAT] = testo("CDLIN", 18);
  r[col::FAMSTAT] = testo("DESLIN", 70);
  r[col::CATEGORIE_MERC] = testo("DESLIS", 100);
  r[col::STATO] = stato;
  r[col::PRODUTTORE] = produttore;
  return Esito::Riga;
}

}  // namespace orv
