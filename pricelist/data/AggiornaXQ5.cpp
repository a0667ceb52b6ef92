/*
 * Fetches price lists published as zip archives of Excel workbooks and loads them into the
 * lettered partition tables of the database. A row of the kinds table, picked by tipo_, decides
 * the download folder, file suffix, catalogue group and table prefix. LeggiElenco reads the
 * catalogue and marks what is already installed; AggiornaSiglaCorrente then downloads one list and
 * hands its folder to ImportaListinoInternet, which turns each sheet row into 52 values and
 * batches them by partition. Both downloads empty and reuse the same work folder of the day, so
 * they must not overlap.
 */
#include "pricelist/data/AggiornaXQ5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "core/config/Configurazione.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"
#include "platform/Zip.h"
#include "pricelist/data/ScritturaLotti.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

// One kind of update: cartella and suffisso shape the download address, gruppo is the catalogue
// key in ELENCOLIS and prefisso begins the names of the partition tables.
struct Genere {
  int tipo;
  const char* titolo;
  const char* cartella;
  const char* suffisso;
  const char* gruppo;
  const char* prefisso;
};

// Kinds 10 and 20 share group and prefix, so both write the same tables: loading a SIGLA from one
// package replaces the rows the other had left for it.
constexpr Genere generi[] = {
    {1, "Aggiornamento listino speciale XQ5", "ListinoXQ5", "_LXQ5", "LISTINO_XQ5", "LISTINO_XQ5"},
    {10, "Aggiornamento sottoscrizione annuale METEL SMALL", "Metel_S1Y", "_Small_1Y", "LISTINI_METEL", "MET"},
    {20, "Aggiornamento sottoscrizione annuale METEL FULL", "Metel_F1Y", "_Full_1Y", "LISTINI_METEL", "MET"},
};

// An unknown tipo falls back to the first row, kind 1, so callers always get a usable reference;
// TipoValido is the place to turn such a value down beforehand.
const Genere& genere(int tipo) {
  for (const Genere& g : generi)
    if (g.tipo == tipo) return g;
  return generi[0];
}

// The Importo and ImportoVuoto readings differ only for a cell without a number: the first stores
// 0, the second a NULL. Zero and Vuoto ignore the cell altogether.
enum class Lettura { Testo, Pezzi, Importo, ImportoVuoto, Quantita, Raee, Data, Zero, Vuoto };

// How the sheet's columns 1..52 are read (the partition's column order).
Lettura lettura(int colonna) {
  switch (colonna) {
    case 9: return Lettura::Pezzi;
    case 10: case 25: case 36: return Lettura::ImportoVuoto;
    case 26: return Lettura::Quantita;
    case 27: return Lettura::Raee;
    case 28: case 50: case 51: return Lettura::Data;
    case 37: case 41: return Lettura::Zero;
    case 35: case 42: case 43: case 44: case 52: return Lettura::Vuoto;
    // The single cases above come first, so this range covers only the amounts 11 to 24; what is
    // left, such as 1 to 8 or 29 to 34, is plain text.
    default: return colonna >= 11 && colonna <= 24 ? Lettura::Importo : Lettura::Testo;
  }
}



// The prefix's trigger and indexes, the word index with them, on again however the load ends.
struct IndiciSpenti {
  // Held by reference: the data module must outlive this guard, whose destructor still calls it.
  TDMPexoral& dm;
  QString prefisso;
  IndiciSpenti(TDMPexoral& d, QString p) : dm(d), prefisso(std::move(p)) {
    dm.AttivaDisattivaIndiciTriggerListino(prefisso, false);
  }
  ~IndiciSpenti() { dm.AttivaDisattivaIndiciTriggerListino(prefisso, true); }
};

}  // namespace

AggiornaXQ5::AggiornaXQ5(TDMPexoral& dm, int tipo) : dm_(dm), tipo_(tipo) {
  // Read once here, so a changed setting takes effect only with a new object. An empty section
  // name in the data module means the section Listini.
  sito_ = IniLeggiValore(dm.FILE_CONFIGURAZIONE, dm.SEZIONE_CONFIGURAZIONE.isEmpty() ? QStringLiteral("Listini")
                                                                                   : dm.SEZIONE_CONFIGURAZIONE,
                         QStringLiteral("Sito_XQ5"), QString())
              .trimmed();
}

QString AggiornaXQ5::Titolo() const { return QString::fromLatin1(genere(tipo_).titolo); }
QString AggiornaXQ5::Gruppo() const { return QString::fromLatin1(genere(tipo_).gruppo); }
QString AggiornaXQ5::Prefisso() const { return QString::fromLatin1(genere(tipo_).prefisso); }

// Adds the slash after the site only when it is missing, so both spellings of the setting give the
// same address. Callers test for the empty result before downloading.
QString AggiornaXQ5::Area() const {
  if (sito_.isEmpty()) return {};
  return sito_ + (sito_.endsWith('/') ? QString() : QStringLiteral("/")) + QStringLiteral("Downloads/xq5lis/") +
         QString::fromLatin1(genere(tipo_).cartella) + '/';
}

// The name carries the current date, so two calls around midnight can differ; callers therefore
// keep the result in a local variable and clean up the folder they really used.
QString AggiornaXQ5::CartellaLavoro() const {
  const QString base = dm_.CartellaTemporanea.isEmpty() ? cartellaTemporanea() : dm_.CartellaTemporanea;
  return QDir(base).filePath(QStringLiteral("LISTINI_SPECIALI") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

namespace {

// The folder emptied and made again, the archive downloaded into it and unpacked there.
bool scaricaEstrai(TDMPexoral& dm, const QString& url, const QString& cartella) {
  // Leftovers must go first: the import loads whatever entries it finds in the folder, so a
  // workbook of an earlier list would be loaded with this one.
  QDir(cartella).removeRecursively();
  if (!QDir().mkpath(cartella)) return false;
  // The local name is the last part of the address path; an address ending in "/" gives an empty
  // name and is refused on the next line.
  const QString zip = QDir(cartella).filePath(QFileInfo(QUrl(url).path()).fileName());
  if (QFileInfo(zip).fileName().isEmpty() || !dm.DoDownload(url, zip)) return false;
  const bool ok = estraiZip(zip, cartella);
  // Removed even when unpacking failed, so that the archive itself is never listed among the
  // workbooks to import.
  QFile::remove(zip);
  return ok;
}

}  // namespace

bool AggiornaXQ5::LeggiElenco(QList<ListinoXQ5>& elenco) {
  elenco.clear();
  if (Area().isEmpty()) return false;
  const QString cartella = CartellaLavoro();
  // Declared before the workbook object, hence destroyed after it: the file is closed by the time
  // its folder is deleted, on every return path.
  const struct Pulisci {
    QString c;
    ~Pulisci() { QDir(c).removeRecursively(); }
  } pulisci{cartella};
  // The whole address is put in upper case, the configured site included, so the server has to
  // answer to that spelling.
  if (!scaricaEstrai(dm_, (Area() + QStringLiteral("ELENCO.zip")).toUpper(), cartella)) return false;
  CartellaExcel excel;
  if (!excel.apri(trovaFile(cartella, QStringLiteral("ELENCO_1.XLS")))) return false;
  const FoglioExcel& f = excel.foglio(1);
  const QDate oggi = QDate::currentDate();
  // Rows count from 1 and the first holds the headings. Kind 1 has its own group column; the Metel
  // sheets have none, so their group is fixed and the other columns sit further left.
  for (int r = 2; r <= f.ultimaRiga(); ++r) {
    ListinoXQ5 l;
    if (tipo_ == 1) {
      l.gruppo = TestoCella(f.cella(r, 1));
      l.sigla = TestoCella(f.cella(r, 2));
      l.denominazione = TestoCella(f.cella(r, 4));
      l.dataDisponibile = DataCella(f.cella(r, 5)).value_or(oggi);
    } else {
      l.gruppo = QString::fromLatin1(listino::Metel);
      l.sigla = TestoCella(f.cella(r, 1));
      l.denominazione = TestoCella(f.cella(r, 2));
      l.dataDisponibile = DataCella(f.cella(r, 3)).value_or(oggi);
    }
    l.gruppo = l.gruppo.trimmed().toUpper();
    l.sigla = l.sigla.trimmed().toUpper();
    l.denominazione = l.denominazione.trimmed().toUpper();
    // value_or covers only a cell that gave no date; this covers a date that was given but is not
    // valid.
    if (!l.dataDisponibile.isValid()) l.dataDisponibile = oggi;
    QSqlQuery q(dm_.Connessione());
    // A catalogue row in ELENCOLIS is what makes a list count as activated. Group and SIGLA were
    // trimmed and upper-cased above because the comparison is exact.
    if (ApriControllato(q, QStringLiteral("select ULTIMOAGGIORNAMENTO from ELENCOLIS where GRUPPO=? and SIGLA=?"),
                        {l.gruppo, l.sigla}) &&
        q.next()) {
      l.ultimoAggiornamento = q.value(0).toDate();
      l.attivato = true;
    } else {
      l.ultimoAggiornamento = QDate(2010, 1, 1);
    }
    elenco << l;
  }
  return true;
}

void AggiornaXQ5::NotificaInizio() { InviaMessaggioInt(QStringLiteral("TFMainPrX"), 4242, 1); }

EsitoListino AggiornaXQ5::AggiornaSiglaCorrente(const ListinoXQ5& l) {
  EsitoListino e;
  e.sigla = l.sigla;
  // The SIGLA becomes part of the address and, through it, of the local archive name, so it is
  // checked before either is built.
  if (!SiglaSicura(l.sigla)) return ListinoFallito(e, QStringLiteral("Sigla non valida: ") + l.sigla);
  const QString cartella = CartellaLavoro();
  const QString url = (Area() + l.sigla.toUpper() + QString::fromLatin1(genere(tipo_).suffisso) +
                       QStringLiteral(".zip"))
                          .toUpper();
  const bool scaricato = !Area().isEmpty() && scaricaEstrai(dm_, url, cartella);
  // A failed download still goes through the import: ERR is not expected to be a folder, so the
  // directory test there warns the user and returns the failure in one place.
  e = ImportaListinoInternet(scaricato ? cartella : QStringLiteral("ERR"), l);
  QDir(cartella).removeRecursively();
  return e;
}

// The result serves as table suffix and as key of the writers in ImportaListinoInternet, so it
// must be one of listino::Lettere(). For example " bt" gives "B", while "3M" and an empty text
// give "0".
QString AggiornaXQ5::Partizione(const QString& sigla) {
  const QString s = sigla.trimmed().toUpper();
  if (s.isEmpty()) return QStringLiteral("0");
  const QChar c = s.at(0);
  return c >= 'A' && c <= 'Z' ? QString(c) : QStringLiteral("0");
}

QVariantList AggiornaXQ5::Articolo(const FoglioExcel& f, int r) {
  QVariantList v;
  v.reserve(52);
  for (int c = 1; c <= 52; ++c) {
    const QVariant cella = f.cella(r, c);
    switch (lettura(c)) {
      case Lettura::Testo:
        v << TestoCella(cella);
        break;
      case Lettura::Pezzi:
        // The fraction is cut off, not rounded: 12.9 becomes 12. The same holds for Quantita.
        v << int(NumeroCella(cella).value_or(0));
        break;
      case Lettura::Importo:
        v << NumeroCella(cella).value_or(0);
        break;
      case Lettura::ImportoVuoto: {
        const std::optional<double> n = NumeroCella(cella);
        // A null that still carries its type, so the value bound to the statement stays a number
        // column's NULL.
        v << (n ? QVariant(*n) : QVariant(QMetaType(QMetaType::Double)));
        break;
      }
      case Lettura::Quantita: {
        const std::optional<double> n = NumeroCella(cella);
        v << (n ? QVariant(int(*n)) : QVariant(QMetaType(QMetaType::Int)));
        break;
      }
      case Lettura::Raee:
        v << TestoCella(cella);  // settled below
        break;
      case Lettura::Data: {
        const std::optional<QDate> d = DataCella(cella);
        v << (d && d->isValid() ? QVariant(*d) : QVariant(QMetaType(QMetaType::QDate)));
        break;
      }
      case Lettura::Zero:
        v << 0;
        break;
      case Lettura::Vuoto:
        v << QString();
        break;
    }
  }
  // Indexes are one below the sheet columns: column 27 becomes "N" when column 25 times column 26
  // is 0. With 0.5 and 2 the text read stays; with 0.5 and an empty quantity the null counts as 0
  // and "N" is stored.
  if (v[24].toDouble() * v[25].toDouble() == 0) v[26] = QStringLiteral("N");
  return v;
}

EsitoListino AggiornaXQ5::ImportaListinoInternet(const QString& cartella, const ListinoXQ5& l) {
  EsitoListino e;
  e.sigla = l.sigla;
  if (!QFileInfo(cartella).isDir()) {
    dm_.interazione().Avviso(
        QStringLiteral("Un errore impedisce il corretto aggiornamento del listino.\rRiprovare più tardi.\rSe il "
                       "problema persiste contattare l'assistenza."));
    return ListinoFallito(e, QStringLiteral("Archivio del listino non scaricato"));
  }
  QStringList voci;
  FaiLD(QDir(cartella).filePath(QStringLiteral("*")), voci);
  voci.sort();
  // A first pass only to size the progress bar. A workbook that does not open adds nothing here;
  // the loading pass below is the one that fails on it.
  qint64 totale = 0;
  for (const QString& v : voci) {
    CartellaExcel x;
    if (x.apri(QDir(cartella).filePath(v))) totale += x.foglio(1).ultimaRiga();
  }
  controllo.Avanza(0);
  const QString prefisso = Prefisso();
  if (!dm_.CreaTabellaListino(prefisso)) return ListinoFallito(e, dm_.UltimoErrore());
  QSqlDatabase db = dm_.Connessione();
  // Lives outside the inner block, so the transaction has already ended when the destructor turns
  // trigger and indexes on again.
  const IndiciSpenti spenti(dm_, prefisso);
  {
    // The deletions and the rows of the list are one unit: a failure or an interruption
    // leaves the list as it was.
    TransazioneFb transazione(db);
    if (!transazione.aperta()) return ListinoFallito(e, transazione.errore());
    // One prepared writer for each partition, so rows of different letters can alternate without
    // preparing again. Declared after the transaction, the writers are destroyed before it.
    std::map<QString, std::unique_ptr<ScritturaLotti>> scritture;
    for (const QString& lettera : listino::Lettere()) {
      auto s = std::make_unique<ScritturaLotti>(db, lotto, QStringLiteral("LOTTO_") + lettera);
      if (!s->prepara(IstruzioneArticoli(prefisso + '_' + lettera, false))) return ListinoFallito(e, s->errore());
      scritture[lettera] = std::move(s);
    }
    // Progress moves about once for each percent: 25000 rows give a step of 250. Below 100 rows
    // the division gives 0, and the minimum of 1 keeps the modulo below valid.
    const qint64 passo = std::max<qint64>(totale / 100, 1);
    qint64 lette = 0;
    // Kept across workbooks: a SIGLA that continues in the next file is not deleted again, which
    // would remove the rows just loaded.
    QString precedente;
    bool primo = true;
    for (const QString& v : voci) {
      const QString file = QDir(cartella).filePath(v);
      if (!QFileInfo::exists(file)) continue;
      CartellaExcel x;
      if (!x.apri(file)) return ListinoFallito(e, QStringLiteral("Cartella di lavoro non leggibile: ") + v);
      const FoglioExcel& f = x.foglio(1);
      for (int r = 2; r <= f.ultimaRiga(); ++r) {
        if (controllo.Interrotto()) return ListinoFallito(e, QStringLiteral("Interrotto"));
        const QString sigla = TestoCella(f.cella(r, 2));
        const QString lettera = Partizione(sigla);
        // The flag primo is needed because an empty SIGLA in the first row equals the initial
        // value of precedente, and its old rows would otherwise stay.
        if (primo || sigla != precedente) {
          QString errore;
          if (!EseguiControllato(db, QStringLiteral("Delete from %1_%2 where SIGLA=?").arg(prefisso, lettera),
                                 {sigla}, &errore))
            return ListinoFallito(e, errore);
          precedente = sigla;
          primo = false;
        }
        ScritturaLotti& s = *scritture[lettera];
        if (!s.aggiungi(Articolo(f, r))) return ListinoFallito(e, s.errore());
        if (++lette % passo == 0 && totale > 0)
          controllo.Avanza(int(std::lround(double(lette) * 100 / double(totale))));
        controllo.LasciaPassare();
      }
    }
    if (controllo.Interrotto()) return ListinoFallito(e, QStringLiteral("Interrotto"));
    for (auto& [lettera, s] : scritture) {
      // Writes the last, partly filled batch; the counters are read after it so that they include
      // those rows.
      if (!s->svuota()) return ListinoFallito(e, s->errore());
      e.righe += s->scritte();
      e.scartate += s->scartate();
    }
    controllo.Avanza(100);
    QString errore;
    // The catalogue row belongs to the same transaction, and the commit is tried only if that row
    // was written, so the new date never appears without its articles.
    if (!ScriviElencoListini(db, {Gruppo(), l.sigla.toUpper(), l.denominazione.toUpper(), QStringLiteral("FILE"),
                                  l.dataDisponibile, QString(), QString(), QStringLiteral("MOLVRADE.EXE"), {}},
                             &errore) ||
        !transazione.conferma(&errore))
      return ListinoFallito(e, errore);
  }
  e.ok = true;
  return e;
}

}  // namespace orv
