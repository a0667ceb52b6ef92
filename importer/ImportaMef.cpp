/*
 * Loads an article table and a brand table from one folder into price list rows. Apri must succeed
 * first: it opens the articles, turns the column names into indexes and fills marche_ with the
 * brand names. Each call of Leggi then moves to the next record, works out the base price and the
 * discounts, and looks the maker up in marche_ by the first three characters of the brand. A
 * missing brand table only gives a warning, while one that is there but cannot be opened stops the
 * import.
 */
#include "importer/ImportaMef.h"

#include <QFileInfo>
#include <cmath>

#include "core/util/Arrotondamenti.h"
#include "importer/CaricatoreListino.h"
#include "platform/Percorsi.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

bool ImportaMef::Apri() {
  const QString cartella = contesto_.nomeFile;
  // Checked before any table is touched: without the articles there is nothing to load.
  const QString listino = trovaFile(cartella, QStringLiteral("MAMG0.DBF"));
  if (!QFileInfo(listino).isFile()) return Fallisci(QStringLiteral("File del listino non trovato."));
  QString errore;
  if (!articoli_.Apri(listino, &errore)) return Fallisci(errore);
  // Leggi takes the second code, the brand and the article code by position, fields 0, 1 and 2, so
  // fewer than three fields cannot be read; the other columns are looked up by name.
  if (articoli_.NumeroCampi() < 3) return Fallisci(QStringLiteral("La tabella MAMG0.DBF non ha i campi del listino."));
  const std::pair<const char*, int*> campi[] = {
      {"AA_EAN", &ean_}, {"AA_DES", &des_}, {"AA_UM", &um_}, {"AA_PZ", &pz_}, {"AA_PRZ", &prz_},
      {"AA_PRZ1", &prz1_}, {"AA_SCONTO1", &sc1_}, {"AA_SCONTO2", &sc2_}, {"AA_SCONTO3", &sc3_},
      {"AA_DATA1", &data_}, {"WOFMSC", &famsco_}, {"WOFMST", &famstat_}};
  for (const auto& [nome, indice] : campi) *indice = articoli_.IndiceCampo(QString::fromLatin1(nome));

  // The brands: without their table the makers stay empty.
  TabellaDbf marche;
  const QString fileMarche = trovaFile(cartella, QStringLiteral("tab00.DBF"));
  if (!QFileInfo(fileMarche).isFile()) {
    Avvisa(QStringLiteral("Tabella delle marche tab00.DBF non trovata: produttori non assegnati."));
  } else if (!marche.Apri(fileMarche, &errore)) {
    return Fallisci(errore);
  } else {
    while (marche.Prossimo())
      if (const QString sigla = marche.Testo(1); !marche_.contains(sigla)) marche_.insert(sigla, marche.Testo(2));
  }
  return true;
}

LettoreListino::Esito ImportaMef::Leggi(RigaListino& r) {
  if (!articoli_.Prossimo()) return Esito::Fine;
  const QString marca = articoli_.Testo(1);
  const QString sigla = marca.left(3);
  // Skips the one record and not the whole list: the next call goes on with the following article.
  if (GetColonna(sigla.left(1)) < 0) return Esito::Saltata;
  const auto numero = [this](int campo) { return articoli_.Numero(campo).value_or(0); };
  const double listino = numero(prz_), netto = numero(prz1_), sc1 = numero(sc1_), sc2 = numero(sc2_),
               sc3 = numero(sc3_);
  const double extra = ScontoComposto(sc2, sc3, 0, 0, 0, 0);
  double base = netto;
  // With a second or third discount the base price is rebuilt from the list price and the first
  // discount alone: 100 with 40 gives 60, and the net price of the table stays as the final price.
  // Without them base and final price are both the table's net price.
  if (sc2 + sc3 != 0) {
    base = listino * (100 - sc1) / 100;
    RoundMioListini(base, 3, QStringLiteral("v"));
  }
  const double pezzi = numero(pz_);
  const int npezzi = int(std::nearbyint(pezzi));  // halves to the even neighbour

  if (Predefinite(r)) {
    r[col::KIT] = QStringLiteral("N");
    // None of these columns is set again below, nor is KIT, so what is put here is what the row
    // carries.
    for (col::Colonna c : {col::ELECTROCOD, col::QUALIFBARCODE, col::QUALIFBARCODECONF, col::NLISTINO,
                           col::DESCLISTINO, col::DATAVAR, col::DATADECOR, col::FILLER})
      r[c] = QVariant();
  }
  const QString codice = articoli_.Testo(2).trimmed();
  const QString ean = articoli_.Testo(ean_).trimmed();
  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = articoli_.Testo(0).trimmed();
  r[col::EAN] = ean == u"0000000000000" ? QString(QLatin1String("")) : ean;
  r[col::DESCRIZIONE] = articoli_.Testo(des_).trimmed();
  r[col::UM] = articoli_.Testo(um_).trimmed();
  // Runs after the rounding, so a quantity of 0.5, rounded to 0, also ends as 1.
  r[col::NPEZZI] = npezzi == 0 ? 1 : npezzi;
  r[col::PRZPUBBLICO] = listino;
  r[col::SC1] = sc1;
  r[col::SCACC] = sc1;
  r[col::PRZNETTOBASE] = base;
  r[col::SCE1] = extra;
  r[col::SCEACC] = extra;
  r[col::PRZNETTISSIMO] = netto;
  r[col::ULTAGGIORNAMENTO] = articoli_.Data(data_).value_or(contesto_.decorrenza);
  r[col::COD_FAMSCO] = articoli_.Testo(famsco_).trimmed();
  r[col::COD_FAMSTAT] = articoli_.Testo(famstat_).trimmed();
  r[col::PRODUTTORE] = marche_.value(sigla, QString(QLatin1String("")));
  return Esito::Riga;
}

}  // namespace orv
