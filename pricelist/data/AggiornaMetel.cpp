/*
 * Brings a Metel brand's price list from the download address into its partition.
 * AggioListiniMetelNoThread fetches and unpacks the archive and hands the text to CaricaFile,
 * which turns the lines into rows through Articolo, writes them in batches and dates the brand
 * before committing. Articolo is driven by a table built once, pairing the partition's columns
 * with the fields of Tracciato() by name. For a run of several brands, call InizioCorsa first and
 * DopoCorsa at the end; the flag they share makes sure the word triggers come back on.
 */
#include "pricelist/data/AggiornaMetel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>

#include "core/util/PercorsiProcessi.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/RecordFissi.h"
#include "platform/TransazioneFb.h"
#include "platform/Zip.h"
#include "pricelist/data/ScritturaLotti.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// How a column gets its value. An unreadable field falls back by kind: Pezzi to 1, Intero and
// Importo to 0, Data to today. Raee and ComePubblico depend on other columns and are finished in a
// second pass, while Zero and Vuoto are constants for columns the file does not carry.
enum class Lettura { Testo, Pezzi, Intero, Importo, Data, Raee, ComePubblico, Zero, Vuoto };

struct Colonna {
  Lettura lettura;
  int campo;  // position in the layout, -1 for columns not read from the file
};

// How each of the 52 columns is filled, in the partition's column order.
const std::array<Colonna, 52>& Colonne() {
  static const std::array<Colonna, 52> colonne = [] {
    std::array<Colonna, 52> c{};
    const TracciatoFisso& t = AggiornaMetel::Tracciato();
    for (size_t i = 0; i < c.size(); ++i) {
      const QString nome = QString::fromLatin1(listino::Colonne()[i].nome);
      // The match is by name, so renaming a layout field cuts it off from its column, which then
      // silently gets a constant or a default. A negative index means the file has no such field.
      const int campo = t.indice(nome);
      Lettura l = Lettura::Testo;
      // The named columns must be tested before the fallback on campo. PRZNETTOBASE and
      // PRZNETTISSIMO are not in the layout, and would otherwise be filled with a constant instead
      // of the public price.
      if (nome == QLatin1String("NPEZZI")) l = Lettura::Pezzi;
      else if (nome == QLatin1String("QTARAEE")) l = Lettura::Intero;
      else if (nome == QLatin1String("PRZPUBBLICO") || nome == QLatin1String("RAEE") ||
               nome == QLatin1String("PESORAME"))
        l = Lettura::Importo;
      else if (nome == QLatin1String("ULTAGGIORNAMENTO") || nome == QLatin1String("DATAVAR") ||
               nome == QLatin1String("DATADECOR"))
        l = Lettura::Data;
      else if (nome == QLatin1String("RAEEVISIBLE")) l = Lettura::Raee;
      else if (nome == QLatin1String("PRZNETTOBASE") || nome == QLatin1String("PRZNETTISSIMO"))
        l = Lettura::ComePubblico;
      else if (campo < 0)
        l = listino::Colonne()[i].dominio == QLatin1String("PERC") ||
                    listino::Colonne()[i].dominio == QLatin1String("SOLDI") ||
                    listino::Colonne()[i].dominio == QLatin1String("INTERO_STD")
                ? Lettura::Zero
                : Lettura::Vuoto;
      c[i] = {l, campo};
    }
    return c;
  }();
  return colonne;
}

// An amount of the file: every "." is a thousands mark, "," the decimal separator.
double importo(QStringView testo) {
  // "1.234,56" becomes "1234,56" and then 1234.56; by the same rule "12.50" reads as 1250. Text
  // that is not a number counts as 0.
  if (testo.contains(u'.')) {
    QString senza = testo.toString();
    senza.remove(u'.');
    return leggiNumeroRegionale(QStringView(senza)).value_or(0);
  }
  return leggiNumeroRegionale(testo).value_or(0);
}

// An empty, unreadable or impossible date becomes `oggi`, so the date columns are never left null.
QDate data(QStringView testo, const QDate& oggi) {
  if (testo.isEmpty()) return oggi;
  const std::optional<QDate> d = leggiData(testo.toString());
  return d && d->isValid() ? *d : oggi;
}




}  // namespace

// The data module is kept by reference and used again in the destructor, so it must outlive this
// object.
AggiornaMetel::AggiornaMetel(TDMPexoral& dm) : dm_(dm) {}

const TracciatoFisso& AggiornaMetel::Tracciato() {
  using T = TipoCampoFisso;
  // Each entry is name, start counted from 1, and length. The fields follow one another without
  // gaps: SIGLACODICE covers 1 to 25, SIGLA starts at 26, and DATADECOR ends at 686 + 10 - 1 =
  // 695, the record length. Changing one length therefore means moving all the later starts and
  // the total.
  static const TracciatoFisso tracciato(
      {{"SIGLACODICE", 1, 25},        {"SIGLA", 26, 5},
       {"CODICE", 31, 16},            {"CODICE2", 47, 50},
       {"QUALIFBARCODE", 97, 1},      {"EAN", 98, 35},
       {"QUALIFBARCODECONF", 133, 1}, {"EANCONFEZIONE", 134, 35},
       {"DESCRIZIONE", 169, 50},      {"UM", 219, 3},
       {"NPEZZI", 222, 10, T::Numerico}, {"PRZPUBBLICO", 232, 20, T::Decimale},
       {"RAEE", 252, 20, T::Decimale}, {"QTARAEE", 272, 10, T::Numerico},
       {"RAEEVISIBLE", 282, 3},       {"ULTAGGIORNAMENTO", 285, 10},
       {"COD_FAMSCO", 295, 18},       {"FAMSCO", 313, 70},
       {"COD_FAMSTAT", 383, 18},      {"FAMSTAT", 401, 70},
       {"LEADTIME", 471, 1},          {"PRODUTTORE", 472, 70},
       {"PESORAME", 542, 20, T::Decimale}, {"VALUTA", 562, 3},
       {"KIT", 565, 1},               {"STATO", 566, 25},
       {"ELECTROCOD", 591, 25},       {"NLISTINO", 616, 10},
       {"DESCLISTINO", 626, 50},      {"DATAVAR", 676, 10},
       {"DATADECOR", 686, 10}},
      695);
  return tracciato;
}

// Builds the row in two passes: the first adds one value per column, placeholders included, so
// that positions match the statement's parameters; the second fills in the values that depend on
// other columns.
QVariantList AggiornaMetel::Articolo(QStringView riga, const QDate& oggi) {
  const TracciatoFisso& t = Tracciato();
  static const int cPubblico = ColonnaListino("PRZPUBBLICO"), cRaee = ColonnaListino("RAEE"),
                   cQtaRaee = ColonnaListino("QTARAEE");
  const auto& colonne = Colonne();
  QVariantList v;
  v.reserve(int(colonne.size()));
  for (const Colonna& c : colonne) {
    const QStringView testo = c.campo >= 0 ? t.valore(riga, c.campo) : QStringView();
    switch (c.lettura) {
      case Lettura::Testo:
        v << testo.toString();
        break;
      case Lettura::Pezzi: {
        bool ok = false;
        // A blank or unreadable count becomes 1, but a written 0 stays 0.
        const int n = testo.toInt(&ok);
        v << (ok ? n : 1);
        break;
      }
      case Lettura::Intero:
        v << testo.toInt();
        break;
      case Lettura::Importo:
        v << importo(testo);
        break;
      case Lettura::Data:
        v << data(testo, oggi);
        break;
      case Lettura::Raee:
        v << testo.toString();  // settled below, once RAEE and QTARAEE are read
        break;
      case Lettura::ComePubblico:
        v << QVariant();  // settled below
        break;
      case Lettura::Zero:
        v << 0;
        break;
      case Lettura::Vuoto:
        v << QString();
        break;
    }
  }
  // This waits until the row is complete because a source column may come after the one that needs
  // it. With PRZPUBBLICO at 12.5 both net prices become 12.5. With RAEE at 0.10 and QTARAEE at 0
  // the product is 0 and RAEEVISIBLE becomes "N"; with a quantity of 2 the file's own text stays.
  for (size_t i = 0; i < colonne.size(); ++i) {
    if (colonne[i].lettura == Lettura::ComePubblico) v[int(i)] = v[cPubblico];
    if (colonne[i].lettura == Lettura::Raee && v[cRaee].toDouble() * v[cQtaRaee].toInt() == 0)
      v[int(i)] = QStringLiteral("N");
  }
  return v;
}

// Both writes share one transaction, so the catalogue and AZIENDEMETEL cannot disagree about
// whether the brand is followed. CaricaFile later replaces the old date with the day of the load.
bool AggiornaMetel::Gestisci(const QString& sigla, const QString& ragsoc) {
  QSqlDatabase db = dm_.Connessione();
  TransazioneFb t(db);
  if (!t.aperta()) return false;
  const QDate vecchia(2000, 1, 1);
  if (!ScriviElencoListini(db, {QString::fromLatin1(listino::Metel), sigla, ragsoc, QStringLiteral("ONLIN"),
                                vecchia, QStringLiteral(".ZIP"), QStringLiteral("1"), QString(), {}}) ||
      !EseguiControllato(db, QStringLiteral("update AZIENDEMETEL set DATAULTDWL=?, ATTIVATA=1 where SIGLA=?"),
                         {vecchia, sigla}))
    return false;
  return t.conferma();
}

EsitoListino AggiornaMetel::AggioListiniMetelNoThread(const QString& sigla, BersaglioScaricamento* PB,
                                                      int record, int colonna) {
  EsitoListino e;
  e.sigla = sigla;
  // The code becomes part of the download address, the file names and the table name, so it is
  // checked before any of them is built.
  if (!SiglaSicura(sigla) || GetNomeTabella(QString::fromLatin1(listino::Metel), sigla).isEmpty())
    return ListinoFallito(e, QStringLiteral("Sigla non valida: ") + sigla);
  const QString cartella = dm_.CartellaTemporanea.isEmpty()
                               ? QDir(cartellaTemporanea()).filePath(QStringLiteral("QuilloLIS"))
                               : dm_.CartellaTemporanea;
  assicuraCartella(cartella);
  const QString zip = QDir(cartella).filePath(sigla + QStringLiteral("aa.zip"));
  if (!dm_.DoDownload(dm_.Metel_Ver2 + sigla + QStringLiteral("ZIP.zip"), zip, PB, 1, QString(), record,
                      colonna))
    return ListinoFallito(e, QStringLiteral("Download non riuscito"));
  const QString nome = sigla + QStringLiteral("_MET.txt");
  // A file of an earlier run must not stand in for a missing one.
  QFile::remove(trovaFile(cartella, nome));
  QString errore;
  if (!estraiZip(zip, cartella, &errore)) return ListinoFallito(e, QStringLiteral("Archivio non valido: ") + errore);
  const QString testo = trovaFile(cartella, nome);
  // Since any earlier copy was removed above, finding the file now shows that it came from this
  // archive.
  if (!QFileInfo::exists(testo)) return ListinoFallito(e, QStringLiteral("File non trovato: ") + nome);
  e = CaricaFile(sigla, testo);
  // After a failed load the archive and the text stay in the folder; the next attempt downloads
  // again and removes the old text before unpacking.
  if (e.ok) {
    QFile::remove(zip);
    QFile::remove(testo);
  }
  return e;
}

// Early returns leave the transaction unconfirmed, which is what discards the rows already sent.
// The outcome is marked ok, and its counts filled in, only after the commit.
EsitoListino AggiornaMetel::CaricaFile(const QString& sigla, const QString& file) {
  EsitoListino e;
  e.sigla = sigla;
  const QString gruppo = QString::fromLatin1(listino::Metel);
  const QString tabella = GetNomeTabella(gruppo, sigla);
  if (tabella.isEmpty()) return ListinoFallito(e, QStringLiteral("Sigla non valida: ") + sigla);
  const std::optional<qint64> stima = StimaRighe(file, 2);
  if (!stima) return ListinoFallito(e, QStringLiteral("File senza righe: ") + QFileInfo(file).fileName());
  TTextStream in(file);
  if (!in.isOpen()) return ListinoFallito(e, QStringLiteral("File non leggibile: ") + file);

  QSqlDatabase db = dm_.Connessione();
  // The brand's rows and dates are one unit: a failure or an interruption leaves it as it was.
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return ListinoFallito(e, transazione.errore());
  ScritturaLotti scrittura(db, lotto);
  // Update-or-insert matches on SIGLACODICE: articles already there are overwritten and new ones
  // added. Nothing is deleted, so articles absent from the new file stay in the partition.
  if (!scrittura.prepara(IstruzioneArticoli(tabella, true))) return ListinoFallito(e, scrittura.errore());
  QString riga;
  in.ReadLn(riga);  // the header
  controllo.Avanza(0);
  // Read once, so that a load running past midnight gives its rows and the brand the same date.
  const QDate oggi = QDate::currentDate();
  qint64 lette = 0;
  bool interrotto = false;
  while (!in.Eof()) {
    if (controllo.Interrotto()) {
      interrotto = true;
      break;
    }
    in.ReadLn(riga);
    if (riga.trimmed().isEmpty()) continue;
    ++lette;
    // A false here ends the whole load; rows merely refused by the database are counted in
    // scartate() instead.
    if (!scrittura.aggiungi(Articolo(riga, oggi))) return ListinoFallito(e, scrittura.errore());
    if (lette % 300 == 0) controllo.Avanza(int(std::lround(double(lette) * 100 / double(*stima))));
    controllo.LasciaPassare();
  }
  // The user may interrupt while the last line's pending messages are handled, after the loop's
  // own test; without this second look the load would still be committed.
  if (!interrotto && controllo.Interrotto()) interrotto = true;
  controllo.Avanza(0);
  if (interrotto) return ListinoFallito(e, QStringLiteral("Interrotto"));
  // Writes the last, partly filled batch. It must come before the dates and the commit, or those
  // rows would be missing from a list marked as current.
  if (!scrittura.svuota()) return ListinoFallito(e, scrittura.errore());

  // The dates say the brand is current only once its rows are in.
  bool ok = true;
  // `ok` tells a failed query from a true count of 0, which would otherwise lead to writing a new
  // catalogue row.
  const QVariant presente = sql::Valore(db, QStringLiteral("select count(*) from ELENCOLIS where GRUPPO=? and SIGLA=?"),
                                        {gruppo, sigla}, &ok);
  QString errore;
  if (!ok) return ListinoFallito(e, QStringLiteral("Catalogo non leggibile"));
  // A brand loaded without Gestisci has no catalogue row yet, so one is made with the name held in
  // AZIENDEMETEL. When the row exists only its date changes, and its other columns are kept.
  if (presente.toInt() == 0) {
    const QString ragsoc = sql::Valore(db, QStringLiteral("select RAGSOC from AZIENDEMETEL where SIGLA=?"), {sigla})
                               .toString();
    if (!ScriviElencoListini(db, {gruppo, sigla, ragsoc, QStringLiteral("ONLIN"), oggi, QStringLiteral(".ZIP"),
                                  QStringLiteral("1"), QString(), {}},
                             &errore))
      return ListinoFallito(e, errore);
  } else if (!EseguiControllato(db,
                                QStringLiteral("update ELENCOLIS set ULTIMOAGGIORNAMENTO=? where GRUPPO=? and SIGLA=?"),
                                {oggi, gruppo, sigla}, &errore)) {
    return ListinoFallito(e, errore);
  }
  if (!EseguiControllato(db, QStringLiteral("update AZIENDEMETEL set DATAULTDWL=? where SIGLA=?"), {oggi, sigla},
                         &errore))
    return ListinoFallito(e, errore);
  if (!transazione.conferma(&errore)) return ListinoFallito(e, errore);
  e.ok = true;
  e.righe = scrittura.scritte();
  e.scartate = scrittura.scartate();
  return e;
}

// Covers a run abandoned before DopoCorsa, which would otherwise leave the group's word triggers
// off.
AggiornaMetel::~AggiornaMetel() { riaccendiParole(); }

// A repeated call does nothing, so the triggers are switched off once per run.
void AggiornaMetel::InizioCorsa() {
  if (paroleSpente_) return;
  dm_.AttivaDisattivaParole(QString::fromLatin1(listino::PrefissoMetel), false);
  paroleSpente_ = true;
}

void AggiornaMetel::riaccendiParole() {
  if (!paroleSpente_) return;
  // Cleared before the call, so that the destructor running after DopoCorsa does not rebuild the
  // index a second time.
  paroleSpente_ = false;
  dm_.AttivaDisattivaParole(QString::fromLatin1(listino::PrefissoMetel), true);
}

// The word index is restored even when brands failed, because those that succeeded have already
// changed their rows; the image flags wait for a run without failures.
void AggiornaMetel::DopoCorsa(bool fallimenti) {
  riaccendiParole();
  if (!fallimenti && dm_.ImmaginiArticoli)
    dm_.AssegnaFlagImmaginiAListino(QString::fromLatin1(listino::Metel), nullptr, true);
}

}  // namespace orv
