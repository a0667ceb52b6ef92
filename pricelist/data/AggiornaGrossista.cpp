/*
 * Loads a wholesaler's brand registry, discount conditions and price lists from downloaded
 * fixed-width text files into the database, working out each article's net price on the way. The
 * registry comes first: it lists the brands and gives the supplier codes a brand import needs. The
 * conditions come next and stay in sconti_, from which each brand import picks its own; a brand
 * imported before them is priced with a default condition. The edition, taken from the project
 * name, ends the table names. Imports of conditions and brands watch `controllo`, so a run can be
 * stopped.
 */
#include "pricelist/data/AggiornaGrossista.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>

#include "core/config/Configurazione.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/RecordFissi.h"
#include "platform/TransazioneFb.h"
#include "pricelist/data/ScritturaLotti.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"
#include "pricelist/data/UInternet.h"

namespace orv {
namespace {

// The separator keeps pairs apart that would otherwise join to the same text: "AB" with "C" and
// "A" with "BC" give different keys. The import and the article lookup both build their keys here,
// so they must keep sharing it.
QString chiave(const QString& codFor, const QString& codSco) { return codFor + QChar(0x1f) + codSco; }

// A number with "," as decimal separator and "." as thousands mark; 0 when it is none.
double importo(QStringView testo) {
  QString t = testo.trimmed().toString();
  // Every dot goes as a thousands mark: "1.234,50" is read as "1234,50", while "12.5" would become
  // 125. Discounts, written with a decimal dot, therefore go through percentuale instead.
  t.remove(u'.');
  return leggiNumeroRegionale(QStringView(t)).value_or(0);
}

// A percentage written with "." as decimal separator; 0 when it is none.
double percentuale(QStringView testo) {
  bool ok = false;
  const double v = testo.trimmed().toDouble(&ok);
  return ok ? v : 0;
}

// The conditions import and Articolo both compound their five discounts here, so SCACC agrees in
// the two tables for the same discounts.
double scontoAccorpato(const double (&sc)[5]) { return ScontoComposto(sc[0], sc[1], sc[2], sc[3], sc[4], 0); }




// The lines of a text file, through the one line reader; blank ones left out.
template <typename F>
bool perOgniRiga(const QString& file, const ControlloCorsa& controllo, F&& f) {
  TTextStream in(file);
  // False stands for a file that does not open as well as for a stopped run; callers ask
  // Interrotto() to tell them apart. What `f` returns is ignored, so a callback cannot end the
  // reading early.
  if (!in.isOpen()) return false;
  QString riga;
  while (!in.Eof()) {
    if (controllo.Interrotto()) return false;
    in.ReadLn(riga);
    if (riga.trimmed().isEmpty()) continue;
    f(riga);
    controllo.LasciaPassare();
  }
  return true;
}

}  // namespace

AggiornaGrossista::AggiornaGrossista(TDMPexoral& dm) : dm_(dm) {
  // Table names cannot be bound as query parameters, so the edition is joined into the SQL text;
  // only what NomeTabellaValido gives is used for that. An empty edition makes the downloads and
  // imports refuse to start.
  edizione_ = listino::NomeTabellaValido(dm.Progetto);
  const QString sezione = dm.SEZIONE_CONFIGURAZIONE.isEmpty() ? QStringLiteral("Listini") : dm.SEZIONE_CONFIGURAZIONE;
  codCli_ = IniLeggiValore(dm.FILE_CONFIGURAZIONE, sezione, QStringLiteral("CODCLIDRAVONI"), QString()).trimmed();
  lisUtente_ = IniLeggiValore(dm.FILE_CONFIGURAZIONE, sezione, QStringLiteral("LISUTENTEDRAVONI"), QString()).trimmed();
  using T = TipoDato;
  // Rows are later appended by position, so the order of these fields must match the values listed
  // in ImportaScontiPrezziNettiDravoni: a field added here needs its value at the same place
  // there.
  TMemSconti.AggiungiCampo(QStringLiteral("CODFOR"), T::Testo, 25);
  TMemSconti.AggiungiCampo(QStringLiteral("CODSCO"), T::Testo, 25);
  TMemSconti.AggiungiCampo(QStringLiteral("LIS"), T::Testo, 25);
  TMemSconti.AggiungiCampo(QStringLiteral("CODCLI"), T::Testo, 20);
  TMemSconti.AggiungiCampo(QStringLiteral("DESCSCO"), T::Testo, 40);
  for (const char* c : {"SC1", "SC2", "SC3", "SC4", "SC5", "SCACC", "PREZZO"})
    TMemSconti.AggiungiCampo(QString::fromLatin1(c), T::Reale);
  TMemSconti.AggiungiCampo(QStringLiteral("TIPO"), T::Intero);
  TMemSconti.AggiungiCampo(QStringLiteral("MOLT"), T::Intero);
  TMemSconti.AggiungiCampo(QStringLiteral("DATAULT"), T::Data);
  TMemSconti.AggiungiCampo(QStringLiteral("APPLY_EXTRA"), T::Testo, 1);
}

const TracciatoFisso& AggiornaGrossista::TracciatoMarche() {
  // Each entry is a name, a start counted from 1 and a width; the last number is the line length.
  // SIGLA3 starts at 71 and is 6 wide, so it ends at 76, the whole length. Columns 1 to 15 are not
  // mapped.
  static const TracciatoFisso t({{"SIGLA1", 16, 2}, {"SIGLA2", 18, 3}, {"RAGSOC", 21, 50}, {"SIGLA3", 71, 6}}, 76);
  return t;
}

const TracciatoFisso& AggiornaGrossista::TracciatoDate() {
  static const TracciatoFisso t({{"SIGLA3", 1, 6}, {"ANNO", 7, 4}, {"MESE", 11, 2}, {"GIORNO", 13, 2}}, 14);
  return t;
}

const TracciatoFisso& AggiornaGrossista::TracciatoSconti() {
  static const TracciatoFisso t({{"CODFOR", 1, 6},
                                 {"CODSCO", 7, 2},
                                 {"LIS", 9, 2},
                                 {"CODCLI", 11, 10},
                                 {"DESCSCO", 21, 40},
                                 {"SC1", 61, 5},
                                 {"SC2", 66, 5},
                                 {"SC3", 71, 5},
                                 {"SC4", 76, 5},
                                 {"SC5", 81, 5}},
                                85);
  return t;
}

// CODFOR is nine wide here, like INTERNO in the price list, and not six as in the discounts: it
// names one article, and the two are matched after both get the same prefix.
const TracciatoFisso& AggiornaGrossista::TracciatoNetti() {
  static const TracciatoFisso t(
      {{"CODFOR", 1, 9}, {"CODCLI", 10, 10}, {"LIS", 20, 2}, {"PREZZO", 22, 14}, {"MOLT", 36, 5}, {"APPLY_EXTRA", 41, 1}},
      41);
  return t;
}

const TracciatoFisso& AggiornaGrossista::TracciatoListino() {
  // The fields follow one another without gaps: PREZZO starts at 83 and is 14 wide, so MULTIPLO
  // starts at 97. Changing one width moves every later start and the total length.
  static const TracciatoFisso t({{"INTERNO", 1, 9},       {"SIGLA", 10, 2},     {"METEL", 12, 3},
                                 {"CODICE", 15, 20},      {"DESCRIZIONE", 35, 40}, {"FORNITORE", 75, 6},
                                 {"CLASSE", 81, 2},       {"PREZZO", 83, 14},   {"MULTIPLO", 97, 5},
                                 {"CATEGORIA", 102, 4},   {"UM", 106, 2},       {"QTARAEE", 108, 5},
                                 {"EAN", 113, 13},        {"STATO", 126, 2}},
                                127);
  return t;
}

QString AggiornaGrossista::CartellaLavoro() const {
  if (!cartella.isEmpty()) return cartella;
  // A folder set in `cartella` wins. Otherwise a project named ABC works in ABCLIS, and an empty
  // edition in plain LIS.
  return QDir(GetSpecialFolder(26)).filePath(edizione_.isEmpty() ? QStringLiteral("LIS") : dm_.Progetto + QStringLiteral("LIS"));
}

// --- registry ----------------------------------------------------------------------------

bool AggiornaGrossista::RegistroAttuale() {
  if (edizione_.isEmpty()) return false;
  bool ok = false;
  const QVariant quando = sql::Valore(dm_.Connessione(), QStringLiteral("Select max(QUANDO) from AZIENDE") + edizione_, {}, &ok);
  // An empty table gives a null maximum, which is no valid date, so the registry counts as out of
  // date and gets downloaded. The test is by day: rows written earlier today are current.
  return ok && quando.toDate().isValid() && quando.toDate() >= QDate::currentDate();
}

void AggiornaGrossista::GetFilesAziendeDravoni(QString& marche, QString& date, BersaglioScaricamento* PB) {
  // Both names start as the failure mark, so each early return below reports failure without
  // further code. Callers must test for "ERR" before using either as a path.
  marche = date = QStringLiteral("ERR");
  if (edizione_.isEmpty() || !dm_.SetDravoniFolders()) return;
  const QDir dir(CartellaLavoro());
  assicuraCartella(dir.path());
  const QString m = dir.filePath(QStringLiteral("marca.txt")), d = dir.filePath(QStringLiteral("LISTINO.txt"));
  if (!dm_.DoDownload(dm_.FAZIENDE1, m, PB, PB ? 0 : -1) || !dm_.DoDownload(dm_.FAZIENDE2, d, PB, PB ? 0 : -1))
    return;
  if (QFileInfo::exists(m)) marche = m;
  if (QFileInfo::exists(d)) date = d;
}

bool AggiornaGrossista::ImportaAziendeDravoni(const QString& marche, const QString& date) {
  // Both files must yield a line estimate before the old registry is deleted, so a missing or
  // empty download does not cost the rows already there.
  if (edizione_.isEmpty() || !StimaRighe(marche, 1) || !StimaRighe(date, 1)) return false;
  const TracciatoFisso& tm = TracciatoMarche();
  const TracciatoFisso& td = TracciatoDate();
  QSqlDatabase db = dm_.Connessione();
  // The delete, the inserts and the date updates share one transaction, which only the last
  // statement of the method confirms.
  TransazioneFb transazione(db);
  if (!transazione.aperta() || !EseguiControllato(db, QStringLiteral("Delete from AZIENDE") + edizione_)) return false;
  QSqlQuery ins(db);
  if (!ins.prepare(QStringLiteral("Insert into AZIENDE%1 (SIGLA1, SIGLA2, SIGLA3, RAGSOC, QUANDO) values (?, ?, ?, ?, ?)")
                       .arg(edizione_)))
    return false;
  const QDate oggi = QDate::currentDate();
  // A separate control object, so stopping `controllo` does not interrupt the registry import.
  const ControlloCorsa nessuno;
  auto campo = [](const TracciatoFisso& t, QStringView riga, const char* nome) {
    return t.valore(riga, t.indice(QString::fromLatin1(nome))).toString();
  };
  const bool letto = perOgniRiga(marche, nessuno, [&](const QString& r) {
    // The whole line is upper-cased before it is cut, so the brand codes are stored in capitals;
    // the date file's codes get the same treatment further down to match them.
    const QString riga = r.toUpper();
    auto codice = [&](const char* nome) {
      const QString v = campo(tm, riga, nome);
      return v.isEmpty() ? QStringLiteral("-") : v;
    };
    ins.bindValue(0, codice("SIGLA1"));
    ins.bindValue(1, codice("SIGLA2"));
    ins.bindValue(2, codice("SIGLA3"));
    ins.bindValue(3, campo(tm, riga, "RAGSOC"));
    ins.bindValue(4, oggi);
    ins.exec();  // a repeated brand is skipped: the engine undoes that statement alone
  });
  if (!letto) return false;
  // One date per SIGLA3: a code repeated in the file keeps its last date, and the single update
  // for it reaches every brand row that shares the code.
  QHash<QString, QDate> dateMarche;
  const bool lette = perOgniRiga(date, nessuno, [&](const QString& riga) {
    auto numero = [&](const char* nome, int predefinito) {
      bool ok = false;
      const int n = campo(td, riga, nome).toInt(&ok);
      return ok ? n : predefinito;
    };
    // A part that is not a number takes its default: year 2024, month 05 and a blank day give 1
    // May 2024. If the parts still make no valid date, 1 January 2000 is stored, so the line is
    // not lost.
    QDate d = ComponiData(numero("GIORNO", 1), numero("MESE", 1), numero("ANNO", 2000));
    if (!d.isValid()) d = QDate(2000, 1, 1);
    dateMarche.insert(campo(td, riga, "SIGLA3").toUpper(), d);
  });
  if (!lette) return false;
  QSqlQuery agg(db);
  if (!agg.prepare(QStringLiteral("update AZIENDE%1 set ULTDATADISP=? where SIGLA3=?").arg(edizione_))) return false;
  for (auto it = dateMarche.cbegin(); it != dateMarche.cend(); ++it) {
    agg.bindValue(0, it.value());
    agg.bindValue(1, it.key());
    if (!agg.exec()) return false;
  }
  return transazione.conferma();
}

QString AggiornaGrossista::AggiornaRegistro(BersaglioScaricamento* PB) {
  if (edizione_.isEmpty()) return QStringLiteral("fallito");
  // A registry already dated today skips both downloads. The returned word tells the caller
  // whether it was current, freshly loaded or not updated.
  if (RegistroAttuale()) return QStringLiteral("attuale");
  QString marche, date;
  GetFilesAziendeDravoni(marche, date, PB);
  const bool ok = marche != QLatin1String("ERR") && date != QLatin1String("ERR") && ImportaAziendeDravoni(marche, date);
  // The downloaded files are removed whether or not the import worked. "ERR" is a mark and not a
  // path, so it must not reach remove.
  if (marche != QLatin1String("ERR")) QFile::remove(marche);
  if (date != QLatin1String("ERR")) QFile::remove(date);
  return ok ? QStringLiteral("scaricato") : QStringLiteral("fallito");
}

bool AggiornaGrossista::PreparaElenco(QList<MarcaGrossista>& elenco) {
  elenco.clear();
  if (edizione_.isEmpty()) return false;
  // The left join keeps brands that have no row in ELENCOLIS; their PRESENTE is null and they come
  // out as not activated. The GRUPPO test belongs in the join condition: in a where clause it
  // would drop exactly those brands.
  QSqlQuery q(dm_.Connessione());
  if (!ApriControllato(q,
                       QStringLiteral("Select A.SIGLA1, A.SIGLA2, A.SIGLA3, A.RAGSOC, A.ULTDATADISP, L.SIGLA as PRESENTE, "
                                      "L.ULTIMOAGGIORNAMENTO as ULTAGGFATTO from AZIENDE%1 A left join ELENCOLIS L on "
                                      "A.SIGLA1=L.SIGLA and L.GRUPPO=? order by A.RAGSOC")
                           .arg(edizione_),
                       {QStringLiteral("LISTINO_") + edizione_}))
    return false;
  const QDate inizio(2000, 1, 1);
  while (q.next()) {
    MarcaGrossista m;
    m.sigla = q.value(0).toString();
    m.siglaMet = q.value(1).toString();
    m.siglaProd = q.value(2).toString();
    m.denominazione = q.value(3).toString();
    m.dataDisponibile = q.value(4).toDate();
    const QDate fatto = q.value(6).toDate();
    // A missing or older date becomes 1 January 2000, the same start date AttivaMarcaDravoni
    // writes, so callers always get a valid date to compare with dataDisponibile.
    m.ultimoAggiornamento = fatto.isValid() && fatto > inizio ? fatto : inizio;
    m.attivato = !q.value(5).toString().isEmpty();
    elenco << m;
  }
  return true;
}

// --- conditions --------------------------------------------------------------------------

bool AggiornaGrossista::GetFilesScontiPrezziNettiDravoni(QString& sconti, QString& scontiCliente,
                                                         QString& nettiCliente, QString& netti,
                                                         BersaglioScaricamento* PB) {
  const QDir dir(CartellaLavoro());
  assicuraCartella(dir.path());
  // The customer code names files and addresses: only a plain code.
  const QString cod = SiglaSicura(codCli_) ? codCli_ : QString();
  sconti = dir.filePath(QStringLiteral("~J~TEMP.txt"));
  scontiCliente = dir.filePath(QStringLiteral("~J~") + cod + QStringLiteral(".txt"));
  nettiCliente = dir.filePath(QStringLiteral("~PN~") + cod + QStringLiteral(".txt"));
  netti = dir.filePath(QStringLiteral("~PN~TEMP.txt"));
  for (const QString* f : {&sconti, &scontiCliente, &nettiCliente, &netti}) {
    // Leftovers must go first. The import takes an absent file as "no such conditions", so an old
    // file left here would be loaded as if it were new; one that cannot be deleted stops the whole
    // step.
    QFile::remove(*f);
    if (QFileInfo::exists(*f)) return false;
  }
  if (edizione_.isEmpty() || cod.isEmpty() || !dm_.SetDravoniFolders()) return false;
  // One failed download makes the result false, though the other files are still tried.
  // PreparaSconti then imports nothing, rather than general conditions without the customer's own.
  bool ok = true;
  const std::pair<QString, QString> file[] = {
      {dm_.FSCONTI, sconti},
      {dm_.FPREZZINETTI, netti},
      {dm_.FSCONTICLIENTE + cod + QStringLiteral(".txt"), scontiCliente},
      {dm_.FPREZZINETTICLIENTE + cod + QStringLiteral(".txt"), nettiCliente}};
  // An address that does not answer is left out: a customer without own conditions has no files.
  for (const auto& [url, locale] : file)
    if (CheckUrl(url) && !dm_.DoDownload(url, locale, PB, PB ? 0 : -1)) ok = false;
  return ok;
}

int AggiornaGrossista::ImportaScontiPrezziNettiDravoni(const QString& sconti, const QString& scontiCliente,
                                                       const QString& nettiCliente, const QString& netti) {
  // Returns 0 when done, 1 when stopped and 2 on failure. An absent file is accepted and skipped
  // later, but one that is present and gives no line estimate is a failure.
  for (const QString& f : {sconti, scontiCliente, netti, nettiCliente})
    if (QFileInfo::exists(f) && !StimaRighe(f, 1)) return 2;
  QList<CondizioneGrossista> righe;
  // Maps each key to its index in `righe`, so a later condition can overwrite an earlier one in
  // place while the list keeps the order of first appearance.
  QHash<QString, int> posizioni;
  const TracciatoFisso& ts = TracciatoSconti();
  const TracciatoFisso& tn = TracciatoNetti();
  auto campo = [](const TracciatoFisso& t, QStringView riga, const char* nome) {
    return t.valore(riga, t.indice(QString::fromLatin1(nome)));
  };
  auto sconto = [&](QStringView riga) {
    CondizioneGrossista c;
    c.codFor = campo(ts, riga, "CODFOR").toString();
    c.codSco = campo(ts, riga, "CODSCO").toString();
    c.lis = campo(ts, riga, "LIS").toString();
    c.codCli = campo(ts, riga, "CODCLI").toString();
    c.descSco = campo(ts, riga, "DESCSCO").toString().toUpper();
    const char* const sc[] = {"SC1", "SC2", "SC3", "SC4", "SC5"};
    for (int i = 0; i < 5; ++i) c.sc[i] = percentuale(campo(ts, riga, sc[i]));
    c.applyExtra = QStringLiteral("T");
    return c;
  };
  auto netto = [&](QStringView riga) {
    CondizioneGrossista c;
    // Articolo looks for a net price under this same form: article 123456789 becomes 0000123456789
    // with class SYS. Changing the prefix or the class on one side alone would leave net prices
    // unmatched.
    c.codFor = QStringLiteral("0000") + campo(tn, riga, "CODFOR").toString();
    c.codSco = QStringLiteral("SYS");
    c.codCli = campo(tn, riga, "CODCLI").toString();
    c.lis = campo(tn, riga, "LIS").toString();
    c.descSco = QStringLiteral("ARTICOLI A PREZZO FISSO");
    c.prezzo = importo(campo(tn, riga, "PREZZO"));
    c.molt = int(std::lround(importo(campo(tn, riga, "MOLT"))));
    c.applyExtra = campo(tn, riga, "APPLY_EXTRA").toString();
    // Only an explicit "F" refuses the extra discount; a blank flag counts as consent.
    if (c.applyExtra.isEmpty()) c.applyExtra = QStringLiteral("T");
    return c;
  };
  // The customer's conditions replace the general ones of the same key.
  auto metti = [&](CondizioneGrossista c, int tipo) {
    c.tipo = tipo;
    c.scAcc = scontoAccorpato(c.sc);
    const QString k = chiave(c.codFor, c.codSco);
    // Replacing on a known key leaves one row per CODFOR and CODSCO, the pair handed to
    // UploadTabella as the key.
    if (const auto it = posizioni.constFind(k); it != posizioni.cend()) {
      righe[*it] = c;
    } else {
      posizioni.insert(k, int(righe.size()));
      righe << c;
    }
  };
  struct Passo {
    const QString& file;
    bool netti;
    int tipo;
  };
  // The order decides who wins, because metti lets the last condition of a key stand. With 30 in
  // the general file and 35 in the customer's for the same supplier and class, 35 remains. Moving
  // the customer files forward would reverse that.
  const Passo passi[] = {{sconti, false, 0}, {netti, true, 0}, {scontiCliente, false, 1}, {nettiCliente, true, 1}};
  for (const Passo& p : passi) {
    if (!QFileInfo::exists(p.file)) continue;
    const bool letto = perOgniRiga(p.file, controllo, [&](const QString& riga) {
      const CondizioneGrossista c = p.netti ? netto(riga) : sconto(riga);
      // Customer rows do not pass through this test: they are taken whatever list they name.
      if (p.tipo == 0 && c.lis.trimmed() != lisUtente_) return;  // another list's general condition
      metti(c, p.tipo);
    });
    if (!letto) return controllo.Interrotto() ? 1 : 2;
  }
  if (controllo.Interrotto()) return 1;
  // The fallback Articolo reaches when neither a net price nor a class discount matches. It also
  // guarantees at least one row when no condition file exists.
  CondizioneGrossista neutra;
  neutra.codFor = neutra.codSco = neutra.lis = neutra.codCli = QStringLiteral("SYS");
  metti(neutra, 0);

  TMemSconti.Close();
  if (!TMemSconti.Open()) return 2;
  QVector<QVector<QVariant>> tabella;
  tabella.reserve(righe.size());
  for (const CondizioneGrossista& c : std::as_const(righe))
    tabella.append({c.codFor, c.codSco, c.lis, c.codCli, c.descSco, c.sc[0], c.sc[1], c.sc[2], c.sc[3], c.sc[4],
                    c.scAcc, c.prezzo, c.tipo, c.molt, QVariant(QMetaType(QMetaType::QDate)), c.applyExtra});
  if (!TMemSconti.AggiungiRighe(tabella)) return 2;
  // CODCLI is not uploaded, so conditions reloaded from the table come back without it. Pricing
  // does not need it: TIPO tells the customer's conditions from the general ones.
  const QStringList campi{"CODFOR", "CODSCO", "LIS",  "DESCSCO", "SC1",  "SC2",     "SC3",        "SC4",
                          "SC5",    "SCACC",  "TIPO", "PREZZO",  "MOLT", "DATAULT", "APPLY_EXTRA"};
  const EsitoUploadTabella e =
      dm_.UploadTabella(TMemSconti, QStringLiteral("TABSCO") + edizione_, campi, campi, QStringLiteral("(CODFOR, CODSCO)"), true);
  if (!e.ok) return 2;
  // The conditions in memory change only after the upload has succeeded; a failed or stopped
  // import leaves the earlier ones in place.
  sconti_ = righe;
  scontiPronti_ = true;
  return 0;
}

QString AggiornaGrossista::PreparaSconti(BersaglioScaricamento* PB, int* fase) {
  // `fase` tells where a failure happened: 1 for the download, 2 for the import. It stays 0 on
  // success and also when the edition is empty.
  if (fase) *fase = 0;
  if (scontiPronti_) return QStringLiteral("preparati");
  if (edizione_.isEmpty()) return QStringLiteral("fallito");
  const QVariant ultima = sql::Valore(dm_.Connessione(), QStringLiteral("Select max(DATAULT) from TABSCO") + edizione_);
  // A table dated today is read back instead of downloading again. If that read fails, control
  // falls through to the download below.
  if (ultima.toDate() == QDate::currentDate()) {
    QSqlQuery q(dm_.Connessione());
    if (ApriControllato(q, QStringLiteral("Select CODFOR, CODSCO, LIS, DESCSCO, SC1, SC2, SC3, SC4, SC5, SCACC, TIPO, "
                                          "PREZZO, MOLT, APPLY_EXTRA from TABSCO") +
                               edizione_)) {
      sconti_.clear();
      while (q.next()) {
        CondizioneGrossista c;
        c.codFor = q.value(0).toString();
        c.codSco = q.value(1).toString();
        c.lis = q.value(2).toString();
        c.descSco = q.value(3).toString();
        // The columns are read by their place in the select: SC1 to SC5 are 4 to 8, so SCACC
        // follows at 9. A column added in the middle shifts all the later numbers.
        for (int i = 0; i < 5; ++i) c.sc[i] = q.value(4 + i).toDouble();
        c.scAcc = q.value(9).toDouble();
        c.tipo = q.value(10).toInt();
        c.prezzo = q.value(11).toDouble();
        c.molt = q.value(12).toInt();
        c.applyExtra = q.value(13).toString();
        sconti_ << c;
      }
      scontiPronti_ = true;
      return QStringLiteral("caricati");
    }
  }
  QString a, b, c, d;
  if (!GetFilesScontiPrezziNettiDravoni(a, b, c, d, PB)) {
    if (fase) *fase = 1;
    return QStringLiteral("fallito");
  }
  const int esito = ImportaScontiPrezziNettiDravoni(a, b, c, d);
  for (const QString& f : {a, b, c, d}) QFile::remove(f);
  // A stopped import and a failed one end alike here, as "fallito" with `fase` 2.
  if (esito != 0) {
    if (fase) *fase = 2;
    return QStringLiteral("fallito");
  }
  return QStringLiteral("preparati");
}

// --- a brand -----------------------------------------------------------------------------

QString AggiornaGrossista::GetFileMarcaDravoni(const QString& sigla, BersaglioScaricamento* PB, int record,
                                               int colonna) {
  // The brand code becomes part of a file name and of an address, so it must pass SiglaSicura
  // first. The result is the local path or "ERR", which ImportaMarcaDravoni recognises; the file
  // is left for the caller.
  if (edizione_.isEmpty() || !SiglaSicura(sigla) || !dm_.SetDravoniFolders()) return QStringLiteral("ERR");
  assicuraCartella(CartellaLavoro());
  const QString locale = QDir(CartellaLavoro()).filePath(QStringLiteral("JOIGA") + sigla + QStringLiteral(".txt"));
  if (!dm_.DoDownload(dm_.FLISTINO + sigla + QStringLiteral(".txt"), locale, PB, PB ? 1 : -1, QString(), record, colonna) ||
      !QFileInfo::exists(locale))
    return QStringLiteral("ERR");
  return locale;
}

QHash<QString, CondizioneGrossista> AggiornaGrossista::CondizioniMarca(const QStringList& fornitori) const {
  QHash<QString, CondizioneGrossista> r;
  // Net prices are keyed by article and not by supplier, so every SYS condition is kept, whichever
  // brand it concerns; the neutral one comes along for the same reason. Class discounts are kept
  // only for the brand's own suppliers.
  for (const CondizioneGrossista& c : sconti_)
    if (c.codSco == QLatin1String("SYS") || fornitori.contains(c.codFor)) r.insert(chiave(c.codFor, c.codSco), c);
  return r;
}

QString AggiornaGrossista::Stato(QStringView codice) {
  bool ok = false;
  // "03" is read as 3. Text that is not a number gives 0, which ends in the default with unlisted
  // codes such as 4 or 5: the state stays empty and the article is still loaded.
  switch (codice.trimmed().toInt(&ok)) {
    case 1: return QStringLiteral("01 - NUOVO");
    case 2: return QStringLiteral("02 - IN ESAURIM.");
    case 3: return QStringLiteral("03 - GESTITO A MAG.");
    case 6: return QStringLiteral("06 - COMMESSA");
    case 7: return QStringLiteral("07 - COMMESSA, IN ESAUR.");
    case 8: return QStringLiteral("08 - SERV.");
    case 9: return QStringLiteral("09 - ANNULLATO-OBSOLETO");
    case 90: return QStringLiteral("90 - ART.FUORI LIS.METEL");
    default: return QString();
  }
}

QVariantList AggiornaGrossista::Articolo(QStringView rigaOriginale, const QHash<QString, CondizioneGrossista>& condizioni,
                                         const QString& produttore, const QDate& oggi) const {
  const TracciatoFisso& t = TracciatoListino();
  const QString maiuscola = rigaOriginale.toString().toUpper();
  auto campo = [&](const char* nome, bool maiuscolo = true) {
    return t.valore(maiuscolo ? QStringView(maiuscola) : rigaOriginale, t.indice(QString::fromLatin1(nome))).toString();
  };
  const QString interno = campo("INTERNO"), sigla = campo("SIGLA"), codice = campo("CODICE");
  const QString metel = campo("METEL");
  // Read from the untouched line, because the conditions keep supplier and class as their file
  // writes them: upper-casing only here would miss a key with lower-case letters.
  const QString fornitore = campo("FORNITORE", false), classe = campo("CLASSE", false);
  const double pubblico = importo(t.valore(rigaOriginale, t.indice(QStringLiteral("PREZZO"))));
  const int multiplo = int(std::lround(importo(t.valore(rigaOriginale, t.indice(QStringLiteral("MULTIPLO"))))));

  static const CondizioneGrossista nessuna;
  const CondizioneGrossista* c = nullptr;
  // The first match wins, from the most specific: the article's net price, then the discount of
  // its supplier and class, then the neutral condition.
  for (const QString& k : {chiave(QStringLiteral("0000") + interno, QStringLiteral("SYS")), chiave(fornitore, classe),
                           chiave(QStringLiteral("SYS"), QStringLiteral("SYS"))})
    if (const auto it = condizioni.constFind(k); it != condizioni.cend()) {
      c = &*it;
      break;
    }
  // With no conditions loaded not even the neutral one is found; the default object keeps `c`
  // valid for everything below.
  if (!c) c = &nessuna;
  double sc[5] = {0, 0, 0, 0, 0};
  double scAcc = 0, base = 0;
  int pezzi = multiplo;
  if (c->prezzo != 0) {
    // A fixed net price; the customer's own class discount on top unless the price refuses it.
    double extra = 0;
    // Only a customer condition of tipo 1 counts here. An article with net price 10 whose class
    // has just a general discount of 30 keeps `extra` at 0; with a customer discount of 5, `extra`
    // is 5.
    if (const auto it = condizioni.constFind(chiave(fornitore, classe));
        it != condizioni.cend() && it->tipo == 1 && it->applyExtra != QLatin1String("F"))
      extra = it->scAcc;
    base = c->applyExtra == QLatin1String("F") ? c->prezzo : CalcPrezzoVariato(c->prezzo, QStringLiteral("-"), extra, 2, QStringLiteral("v"));
    // A net price may set its own pieces per pack: list multiple 10 and MOLT 25 give NPEZZI 25,
    // while MOLT 0 keeps 10. VALRAME below takes the list's multiple in both cases.
    if (c->molt > 0) pezzi = c->molt;
  } else {
    // The discounts are copied to the article only on this branch; a net-price article keeps SC1
    // to SC5 and SCACC at 0, since its price does not derive from the public one.
    for (int i = 0; i < 5; ++i) sc[i] = c->sc[i];
    scAcc = scontoAccorpato(sc);
    base = CalcPrezzoVariato(pubblico, QStringLiteral("-"), scAcc, 2, QStringLiteral("v"));
  }
  // SIGLA "AB", METEL "ABX" and CODICE "123" give SIGLACODICE "AB123" and CODICE2 "ABX123"; with
  // METEL blank both are "AB123". The two net prices start out equal.
  QHash<QString, QVariant> v{
      {"SIGLACODICE", sigla + codice},
      {"SIGLA", sigla},
      {"CODICE", codice},
      {"CODICE2", (metel.isEmpty() ? sigla : metel) + codice},
      {"EAN", campo("EAN")},
      {"EANCONFEZIONE", QStringLiteral("0000") + interno},
      {"DESCRIZIONE", campo("DESCRIZIONE", false)},
      {"UM", campo("UM", false)},
      {"NPEZZI", pezzi},
      {"PRZPUBBLICO", pubblico},
      {"SC1", sc[0]}, {"SC2", sc[1]}, {"SC3", sc[2]}, {"SC4", sc[3]}, {"SC5", sc[4]},
      {"SCACC", scAcc},
      {"PRZNETTOBASE", base},
      {"PRZNETTISSIMO", base},
      {"QTARAEE", int(std::lround(importo(t.valore(rigaOriginale, t.indice(QStringLiteral("QTARAEE"))))))},
      {"RAEEVISIBLE", QStringLiteral("N")},
      {"ULTAGGIORNAMENTO", oggi},
      {"COD_FAMSCO", fornitore + classe},
      {"FAMSCO", c->descSco},
      {"PRODUTTORE", produttore},
      {"CATEGORIE_MERC", campo("CATEGORIA")},
      {"VALRAME", multiplo},
      {"VALUTA", QStringLiteral("EUR")},
      {"STATO", Stato(campo("STATO"))},
      {"IMMAGINI", 0}};
  QVariantList r;
  r.reserve(52);
  // The row follows the order of listino::Colonne(), not of the map. A column without a value gets
  // 0 when its domain is PERC or SOLDI and empty text otherwise, so a misspelt name above raises
  // no error: its column just takes the default.
  for (const listino::Colonna& col : listino::Colonne()) {
    const QString nome = QString::fromLatin1(col.nome);
    if (const auto it = v.constFind(nome); it != v.cend())
      r << *it;
    else if (qstrcmp(col.dominio, "PERC") == 0 || qstrcmp(col.dominio, "SOLDI") == 0)
      r << 0.0;
    else
      r << QString();
  }
  return r;
}

bool AggiornaGrossista::AttivaMarcaDravoni(const QString& sigla) {
  QSqlQuery q(dm_.Connessione());
  if (!ApriControllato(q, QStringLiteral("Select SIGLA1, SIGLA2, RAGSOC from AZIENDE%1 where SIGLA1=?").arg(edizione_),
                       {sigla}) ||
      !q.next())
    return false;
  // The catalogue row starts at 1 January 2000; ImportaMarcaDravoni sets the real date straight
  // after, in the same transaction. The values are copied into `r` before the query is finished.
  const RigaElencoListini r{QStringLiteral("LISTINO_") + edizione_, q.value(0).toString(), q.value(2).toString(),
                            QStringLiteral("ONLIN"), QDate(2000, 1, 1), QStringLiteral(".ZIP"), q.value(1).toString(),
                            QString(), {}};
  q.finish();
  return ScriviElencoListini(dm_.Connessione(), r);
}

EsitoListino AggiornaGrossista::ImportaMarcaDravoni(const QString& sigla, const QString& file,
                                                    const QDate& dataDisponibile, bool attivato) {
  EsitoListino e;
  e.sigla = sigla;
  if (edizione_.isEmpty()) return ListinoFallito(e, QStringLiteral("Edizione non valida"));
  if (file == QLatin1String("ERR") || !QFileInfo::exists(file)) return ListinoFallito(e, QStringLiteral("File del listino mancante"));
  const QString gruppo = QStringLiteral("LISTINO_") + edizione_;
  QSqlDatabase db = dm_.Connessione();
  QStringList fornitori;
  QString produttore;
  {
    // The inner block ends this query before tables are created and the transaction opens on the
    // same connection.
    QSqlQuery q(db);
    if (!ApriControllato(q, QStringLiteral("Select SIGLA3, RAGSOC from AZIENDE%1 where SIGLA1=?").arg(edizione_), {sigla}))
      return ListinoFallito(e, QStringLiteral("Registro dei marchi non leggibile"));
    while (q.next()) {
      // One brand code can have several registry rows, each with its own supplier code; all of
      // them are needed to pick the brand's class discounts.
      fornitori << q.value(0).toString();
      produttore = q.value(1).toString();  // the last row read, as the registry lists them
    }
  }
  if (fornitori.isEmpty()) return ListinoFallito(e, QStringLiteral("Marchio non presente nel registro: ") + sigla);
  const std::optional<qint64> stima = StimaRighe(file, 1);
  // Checked before the delete, so an empty file does not wipe the brand's current articles. The
  // estimate also serves as the divisor for the progress below.
  if (!stima) return ListinoFallito(e, QStringLiteral("File del listino vuoto"));
  const QString tabella = GetNomeTabella(gruppo, sigla);
  if (tabella.isEmpty() || !dm_.CreaTabellaListino(listino::PrefissoGruppo(gruppo)))
    return ListinoFallito(e, QStringLiteral("Tabelle del listino non create: ") + dm_.UltimoErrore());
  const QHash<QString, CondizioneGrossista> condizioni = CondizioniMarca(fornitori);

  // The brand's deletion, its rows and its dates are one unit.
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return ListinoFallito(e, transazione.errore());
  QString errore;
  // The delete goes by SIGLA, so rows of other brands in the same table stay.
  if (!EseguiControllato(db, QStringLiteral("Delete from %1 where SIGLA=?").arg(tabella), {sigla}, &errore))
    return ListinoFallito(e, errore);
  ScritturaLotti scrittura(db, lotto);
  if (!scrittura.prepara(IstruzioneArticoli(tabella, false))) return ListinoFallito(e, scrittura.errore());
  controllo.Avanza(0);
  const QDate oggi = QDate::currentDate();
  qint64 lette = 0;
  const bool letto = perOgniRiga(file, controllo, [&](const QString& riga) {
    ++lette;
    if (!scrittura.aggiungi(Articolo(riga, condizioni, produttore, oggi))) return;
    if (scrittura.inAttesa() == 0) controllo.Avanza(int(std::lround(std::min(100.0, double(lette) * 100 / double(*stima)))));
  });
  if (!letto) return ListinoFallito(e, controllo.Interrotto() ? QStringLiteral("Interrotto") : QStringLiteral("File non leggibile"));
  // A write error does not stop the reading loop, so it is checked here. svuota then sends the
  // rows still waiting from the last, partly filled batch.
  if (!scrittura.errore().isEmpty() || !scrittura.svuota()) return ListinoFallito(e, scrittura.errore());
  controllo.Avanza(100);
  // Activation must come before the updates below: the one on ELENCOLIS needs an existing row to
  // put the date in.
  if (!attivato && !AttivaMarcaDravoni(sigla)) return ListinoFallito(e, QStringLiteral("Marchio non registrato nel catalogo"));
  // The date stored is the one the list was made available, not today's, so PreparaElenco can set
  // it against the registry's ULTDATADISP.
  if (!EseguiControllato(db, QStringLiteral("update ELENCOLIS set ULTIMOAGGIORNAMENTO=? where SIGLA=? and GRUPPO=?"),
                         {dataDisponibile, sigla, gruppo}, &errore) ||
      !EseguiControllato(db, QStringLiteral("update AZIENDE%1 set ULTAGG=? where SIGLA1=?").arg(edizione_),
                         {dataDisponibile, sigla}, &errore) ||
      !transazione.conferma(&errore))
    return ListinoFallito(e, errore);
  // Success and the counts are set only after the confirmation; every failure above returns
  // through ListinoFallito.
  e.ok = true;
  e.righe = scrittura.scritte();
  e.scartate = scrittura.scartate();
  return e;
}

}  // namespace orv
