#include "importer/ImportaElettroVeneta.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/util/Arrotondamenti.h"
#include "importer/UIdentificaListini.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

enum Campo { Descrizione, Codice, Sigla, Um, Prezzo, Sc1, Sc2, Sc3, Sc4, Netto, Ean, Codice2, Produttore, Pezzi };

constexpr auto T = TipoCampoFisso::Alfanumerico;
constexpr auto D = TipoCampoFisso::Decimale;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto R = AllineamentoCampo::Destra;

QString testo(QStringView v) {
  QString s = v.toString().toUpper();
  return s.isNull() ? QString(QLatin1String("")) : s;
}

double decimale(QStringView v) {
  if (v.isEmpty()) return 0.0;
  const auto n = leggiNumeroRegionale(v);
  return n ? *n : 0.0;
}

}  // namespace

const TracciatoFisso& ImportaElettroVeneta::Tracciato() {
  // In the order of the Campo names above.
  static const TracciatoFisso tracciato(
      {{"DESCRIZIONE", 14, 45, T},      {"CODICE", 59, 16, T},  {"SIGLA", 84, 5, T},
       {"UM", 90, 2, T},                {"PRZPUBBLICO", 107, 15, D, R},
       {"SC1", 122, 5, D, R},           {"SC2", 127, 5, D, R},  {"SC3", 132, 5, D, R},
       {"SC4", 137, 5, D, R},           {"NETTO", 142, 15, D, R},
       {"EAN", 157, 13, T},             {"CODICE2", 172, 19, T},
       {"PRODUTTORE", 191, 25, T},      {"NPEZZI", 243, 5, N, R}},
      247);
  return tracciato;
}

ImportaElettroVeneta::ImportaElettroVeneta(ContestoLettore contesto)
    : LettoreListino(std::move(contesto)) {}

bool ImportaElettroVeneta::Apri() {
  if (!contesto_.decorrenza.isValid()) return Fallisci(QStringLiteral("Data di decorrenza non valida."));
  QString riga, riga2;
  const QString lavoro = PreparaFile(contesto_.cartellaTemporanea, QStringLiteral("ELEVEN"),
                                     contesto_.nomeFile, -1, riga, {}, {}, riga2);
  const QStringList file = QDir(lavoro).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  // Checked before the group's rows go: without a list there is nothing to replace them with.
  if (file.isEmpty())
    return Fallisci(QStringLiteral("Nessun file da importare per %1.").arg(contesto_.nomeFile));
  file_ = QDir(lavoro).filePath(file.first());
  nome_ = file.first();
  testo_ = std::make_unique<TTextStream>(file_);
  if (!testo_->isOpen()) return Fallisci(QStringLiteral("Impossibile leggere il file %1.").arg(nome_));
  totale_ = GetNRighe(file_);
  return true;
}

LettoreListino::Esito ImportaElettroVeneta::Leggi(RigaListino& r) {
  if (finito_ || testo_->Eof()) return Esito::Fine;
  QString linea;
  testo_->ReadLn(linea);
  ++riga_;
  if (std::all_of(linea.cbegin(), linea.cend(), [](QChar c) { return c.isSpace(); })) {
    // A blank line ends the reading; what follows is not read, and the user is told.
    finito_ = true;
    if (!testo_->Eof())
      Avvisa(QStringLiteral("lettura interrotta alla riga %1 (riga vuota)").arg(riga_));
    return Esito::Saltata;
  }
  if (!testo_->UltimaRigaChiusa() && linea.size() < FineUltimoPrezzo)
    return ErroreRiga(riga_, nome_,
                      QStringLiteral("riga troncata a %1 caratteri, il tracciato ne prevede %2")
                          .arg(linea.size())
                          .arg(Tracciato().lunghezzaRecord()));

  const TracciatoFisso& t = Tracciato();
  const QString sigla = testo(t.valore(linea, Sigla));
  const QString codice = testo(t.valore(linea, Codice));
  if (sigla.isEmpty() || codice.isEmpty()) return Esito::Saltata;

  double prezzo = decimale(t.valore(linea, Prezzo));
  const double netto = decimale(t.valore(linea, Netto));
  double sc[4] = {decimale(t.valore(linea, Sc1)), decimale(t.valore(linea, Sc2)),
                  decimale(t.valore(linea, Sc3)), decimale(t.valore(linea, Sc4))};
  if (prezzo == 0 && netto > 0) {
    prezzo = netto;
    for (double& s : sc) s = 0;
  }
  bool intero = false;
  int pezzi = t.valore(linea, Pezzi).toInt(&intero);
  if (!intero) pezzi = 1;

  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = testo(t.valore(linea, Codice2));
  r[col::EAN] = testo(t.valore(linea, Ean));
  r[col::DESCRIZIONE] = testo(t.valore(linea, Descrizione));
  r[col::UM] = testo(t.valore(linea, Um));
  r[col::NPEZZI] = pezzi;
  r[col::PRZPUBBLICO] = prezzo;
  r[col::SC1] = sc[0];
  r[col::SC2] = sc[1];
  r[col::SC3] = sc[2];
  r[col::SC4] = sc[3];
  r[col::SCACC] = ScontoComposto(sc[0], sc[1], sc[2], sc[3], 0, 0);
  r[col::PRZNETTOBASE] = netto;
  r[col::PRZNETTISSIMO] = netto;
  r[col::PRODUTTORE] = testo(t.valore(linea, Produttore));
  // The columns every line writes alike: once for the row the loader keeps handing back.
  if (costanti_ == &r) return Esito::Riga;
  costanti_ = &r;
  const QString vuoto = QLatin1String("");
  r[col::EANCONFEZIONE] = vuoto;
  r[col::SC5] = 0.0;
  for (col::Colonna c : {col::SCE1, col::SCE2, col::SCE3, col::SCE4, col::SCE5, col::SCEACC})
    r[c] = 0.0;
  r[col::RAEE] = 0.0;
  r[col::QTARAEE] = 0;
  r[col::RAEEVISIBLE] = QStringLiteral("N");
  r[col::ULTAGGIORNAMENTO] = contesto_.decorrenza;
  for (col::Colonna c : {col::COD_FAMSCO, col::FAMSCO, col::COD_FAMSTAT, col::FAMSTAT,
                         col::LEADTIME, col::CATEGORIE_MERC, col::KIT, col::STATO, col::P1STR,
                         col::P2STR, col::P3STR, col::ELECTROCOD, col::QUALIFBARCODE,
                         col::QUALIFBARCODECONF, col::NLISTINO, col::DESCLISTINO, col::FILLER})
    r[c] = vuoto;
  r[col::PESORAME] = 0.0;
  r[col::VALRAME] = 0.0;
  r[col::VALUTA] = QStringLiteral("EUR");
  r[col::IMMAGINI] = 0;
  r[col::DATAVAR] = contesto_.oggi;
  r[col::DATADECOR] = contesto_.oggi;
  return Esito::Riga;
}

}  // namespace orv
