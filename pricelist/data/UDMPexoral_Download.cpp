// Downloads of the price-list library with their progress target, the importer's signed
// package, the message list, the trace log, the wholesaler edition's addresses and temporary
// files, and the Metel brand list.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include "core/config/Configurazione.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Scaricamento.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"
#include "platform/Zip.h"
#include "pricelist/data/AggiornaListini.h"
#include "pricelist/data/FirmaPacchetto.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UInternet.h"

namespace orv {
namespace {

// An address of this computer needs no Internet.
bool indirizzoLocale(const QString& url) {
  // The host is compared in lower case. An address with no host, such as a plain file path, is
  // neither "localhost" nor a loopback address, so it counts as remote.
  const QString host = QUrl(url).host().toLower();
  return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// The download's progress as ScaricaFile reports it, turned into the data module's events.
class AvanzamentoDownload : public Avanzamento {
 public:
  // DoDownload keeps this object on its stack, and the reference to the data module is not owned.
  explicit AvanzamentoDownload(TDMPexoral& dm) : dm_(dm) {}
  void ImpostaMassimo(int massimo) override {
    // A size reported again is ignored, because IdHTTP1WorkBegin puts the bar back to 0. massimo_
    // starts at 0 and DoDownload has already begun with 0, so a first report of 0 changes nothing
    // either.
    if (massimo == massimo_) return;
    massimo_ = massimo;
    dm_.IdHTTP1WorkBegin(massimo);
  }
  int Massimo() const override { return massimo_; }
  void ImpostaPosizione(int posizione) override {
    posizione_ = posizione;
    dm_.IdHTTP1Work(posizione);
  }
  int Posizione() const override { return posizione_; }
  void ImpostaTesto(const QString&) override {}
  // Asked at every step of the transfer, with or without a size: the window stays alive.
  bool Annullato() const override {
    // Asking for cancellation serves only as a regular chance to let window messages through. The
    // answer is always false, so a transfer is not stopped from here.
    if (dm_._PB) dm_._PB->LasciaPassareMessaggi();
    return false;
  }
  void Chiudi() override {}

 private:
  TDMPexoral& dm_;
  int massimo_ = 0;
  int posizione_ = 0;
};

// Blank or all-space settings fall back to QuilloLIS under the temporary folder. A configured path
// is used exactly as written, since the trim serves only the test for blank. The folder is
// prepared before the path is returned, so callers can write into it straight away.
QString cartellaLavoro(const QString& configurata) {
  const QString c = configurata.trimmed().isEmpty()
                        ? QDir(cartellaTemporanea()).filePath(QStringLiteral("QuilloLIS"))
                        : configurata;
  assicuraCartella(c);
  return c;
}

QString cartellaDatiUtente() { return GetCartellaSpeciale(QStringLiteral("APPDATA")); }

}  // namespace

// Every value is trimmed, and a missing key reads as empty, which is what ScaricaMolvrade and
// SetDravoniFolders test for. The two hooks are filled only when nothing is set yet, so a check
// installed before this call stays in force.
void TDMPexoral::LeggiImpostazioniScaricamento() {
  auto leggi = [this](const char* chiave) {
    return IniLeggiValore(FILE_CONFIGURAZIONE, SEZIONE_CONFIGURAZIONE, QString::fromLatin1(chiave),
                          QString())
        .trimmed();
  };
  Metel_Ver2 = leggi("Metel_Ver2");
  MarcheGros_Ver2 = leggi("MarcheGros_Ver2");
  Messaggi_Ver2 = leggi("Messaggi_Ver2");
  Pacchetto_Molvrade = leggi("Pacchetto_Molvrade");
  ChiavePubblica_Molvrade = leggi("ChiavePubblica_Molvrade");
  Sito_Dravoni = leggi("Sito_Dravoni");
  if (!InternetDisponibile) InternetDisponibile = InternetConnesso;
  if (!ImportatoreInEsecuzione)
    ImportatoreInEsecuzione = [] { return ContaProcessiAttivi(QStringLiteral("Molvrade.exe")) > 0; };
}

// True means that the destination file exists afterwards. That proves a new download only because
// the earlier file was removed first and a file that would not go ended the call. Progress goes to
// PB by PBType: 0 is the bar, 1 the grid cell at rec and col, 2 the panel; a null PB runs
// silently.
bool TDMPexoral::DoDownload(const QString& _url, const QString& _dest, BersaglioScaricamento* PB,
                            int PBType, const QString& PBCapt, int rec, int col) {
  // This test comes before the removal below, so being offline leaves an earlier copy of the file
  // in place.
  if (!indirizzoLocale(_url) && InternetDisponibile && !InternetDisponibile()) return false;
  if (QFileInfo::exists(_dest)) QFile::remove(_dest);
  // A file another program holds (or anything else that cannot go) is never overwritten.
  if (QFileInfo::exists(_dest)) return false;
  // The progress events read their target from these members, which have room for one download at
  // a time. Without a PB the type becomes -1, whatever the caller passed.
  _PB = PB;
  _PBType = PB ? PBType : -1;
  if (PB) {
    if (PBType == 0) {
      PB->TestoBarra(PBCapt);
    } else if (PBType == 1) {
      _record = rec;
      _colonna = col;
    } else if (PBType == 2) {
      PB->TestoPannello(0, PBCapt);
      PB->PosizionePannello(0);
    }
  }
  // The size is not known yet, so the target starts from 0 with maximum 0; ImpostaMassimo begins
  // again once a real size arrives.
  IdHTTP1WorkBegin(0);
  AvanzamentoDownload avanzamento(*this);
  // Network and server errors, replies of 300 or more included, leave no file.
  ScaricaFile(_url, _dest, &avanzamento);
  // This must run before _PB is cleared, because the event does nothing without a target. It also
  // runs after a failed transfer, so a full bar says that the attempt ended, not that it worked.
  IdHTTP1WorkEnd();
  _PB = nullptr;
  _PBType = -1;
  return QFileInfo::exists(_dest);
}

// For a cell the expected size is kept in _PBMax, since a cell has no maximum of its own and
// IdHTTP1Work has to work out the percentage.
void TDMPexoral::IdHTTP1WorkBegin(qint64 previsti) {
  if (!_PB) return;
  switch (_PBType) {
    case 0:
      _PB->PosizioneBarra(0);
      _PB->MassimoBarra(previsti);
      break;
    case 1:
      _PBMax = previsti;
      _PB->Cella(_record, _colonna, 0);
      break;
    case 2:
      _PB->PosizionePannello(0);
      _PB->MassimoPannello(previsti);
      break;
    default:
      break;
  }
}

void TDMPexoral::IdHTTP1Work(qint64 letti) {
  if (!_PB) return;
  _PB->LasciaPassareMessaggi();
  switch (_PBType) {
    case 0:
      _PB->PosizioneBarra(letti);
      break;
    case 1:
      // The cell shows a rounded percentage: 512 bytes of 2048 give 25. While the size is unknown
      // _PBMax is 0 and the cell stays at 0, which also avoids dividing by zero.
      _PB->Cella(_record, _colonna, _PBMax > 0 ? int(qRound64(double(letti) * 100 / _PBMax)) : 0);
      break;
    case 2:
      _PB->PosizionePannello(letti);
      break;
    default:
      break;
  }
  _PB->LasciaPassareMessaggi();
}

// Each target is set to its own full mark, so it ends complete even when the size was never known
// and the steps could not fill it.
void TDMPexoral::IdHTTP1WorkEnd() {
  if (!_PB) return;
  switch (_PBType) {
    case 0:
      _PB->PosizioneBarra(_PB->Massimo());
      break;
    case 1:
      _PB->Cella(_record, _colonna, 100);
      break;
    case 2:
      _PB->PosizionePannello(_PB->MassimoDelPannello());
      break;
    default:
      break;
  }
}

// There are three answers: an empty string when the importer is running and nothing was tried,
// "OK" once the package is unpacked into PRGDIR, and "ERR" for any other outcome, missing settings
// included.
QString TDMPexoral::ScaricaMolvrade() {
  if (ImportatoreInEsecuzione && ImportatoreInEsecuzione()) return {};
  if (Pacchetto_Molvrade.isEmpty() || ChiavePubblica_Molvrade.isEmpty()) return QStringLiteral("ERR");
  // A relative key path is taken from PRGDIR, while an absolute one is used as it stands.
  const QString chiave = QDir(PRGDIR).absoluteFilePath(ChiavePubblica_Molvrade);
  // The package is unpacked only once its signature, published beside it, verifies: until
  // then it stays in a folder of its own, which goes with whatever it holds.
  QTemporaryDir dir(QDir(cartellaTemporanea()).filePath(QStringLiteral("orv_pacchetto_XXXXXX")));
  if (!dir.isValid()) return QStringLiteral("ERR");
  const QString archivio = dir.filePath(QStringLiteral("pacchetto.zip"));
  const QString firma = dir.filePath(QStringLiteral("pacchetto.sig"));
  // The signature's address is the package's with ".sig" added, so the two must be published under
  // matching names. If either is missing the method stops before unpacking.
  if (!DownloadFile(Pacchetto_Molvrade, archivio) ||
      !DownloadFile(Pacchetto_Molvrade + QStringLiteral(".sig"), firma))
    return QStringLiteral("ERR");
  QFile a(archivio), f(firma);
  if (!a.open(QIODevice::ReadOnly) || !f.open(QIODevice::ReadOnly)) return QStringLiteral("ERR");
  QString errore;
  const bool valido = VerificaFirma(a.readAll(), f.readAll(), chiave, &errore);
  // Both files are closed before the archive is deleted or unpacked, because Windows does not
  // delete a file that Qt still holds open.
  a.close();
  f.close();
  if (!valido) {
    QFile::remove(archivio);
    DoLog(QStringLiteral("Pacchetto del modulo di importazione rifiutato: ") + errore);
    return QStringLiteral("ERR");
  }
  return Dezippa(archivio, PRGDIR, true) ? QStringLiteral("OK") : QStringLiteral("ERR");
}

// In DLL mode the method returns before touching the counters, so the caller's values remain.
// Otherwise both start at 0 and stay there on failure. The dataset is left open, so a further call
// finds it active and returns zeros until it has been closed elsewhere.
void TDMPexoral::CiSonoMessaggi(int& obbligatori, int& facoltativi, bool visualizza_scaduti) {
  if (Is_DLL == QLatin1String("SI")) return;
  obbligatori = 0;
  facoltativi = 0;
  if (TMemMessaggi.Active()) return;
  TMemMessaggi.Open();
  QVariant ultimo;
  // With no stored value ULTIMO counts as 0 in the comparison below.
  PrimoValore(connessione_, QStringLiteral("Select ULTIMO from MESSAGGI"), {}, &ultimo);
  const QString file = QDir(cartellaLavoro(CartellaTemporanea)).filePath(QStringLiteral("ELEMESS.xls"));
  QFile::remove(file);
  if (!DoDownload(Messaggi_Ver2 + QStringLiteral("ELEMESS.xls"), file, nullptr, -1,
                  QStringLiteral("Download sigle...")))
    return;
  CartellaExcel excel;
  if (!ApriFileExcel(file, excel, 1)) return;
  const FoglioExcel& f = *excel.foglioAttivo();
  const QDate oggi = QDate::currentDate();
  for (int r = 2; r <= f.ultimaRiga(); ++r) {
    const int id = InteroCella(f.cella(r, 1));
    const QString clienti = TestoCella(f.cella(r, 2));
    // The column holds "*" for everybody or codes between bars. Searching with the bars keeps code
    // 12 from matching "|112|", but it also means that the first and last codes need their outer
    // bars.
    if (clienti != QLatin1String("*") &&
        !clienti.contains('|' + CodiceCliente + '|'))
      continue;
    const std::optional<QDate> dal = DataCella(f.cella(r, 7)), al = DataCella(f.cella(r, 8));
    // Both dates are required and both end days count as valid. With visualizza_scaduti, rows that
    // are undated or not yet valid pass too, not just the expired ones.
    const bool inValidita = dal && al && *dal <= oggi && oggi <= *al;
    if (!inValidita && !visualizza_scaduti) continue;
    // Only rows with 2 in column 6 are held back by ULTIMO: if it is 40, id 40 is skipped and id
    // 41 is kept. Rows with another value there come back at each reading.
    if (InteroCella(f.cella(r, 6)) == 2 && id <= ultimo.toInt()) continue;
    TMemMessaggi.Append();
    TMemMessaggi.SetValue("ID", id);
    TMemMessaggi.SetValue("TIPOMESS", InteroCella(f.cella(r, 3)));
    TMemMessaggi.SetValue("MESSAGGIO", TestoCella(f.cella(r, 4)).left(250));
    TMemMessaggi.SetValue("FACOLTATIVO", InteroCella(f.cella(r, 5)));
    TMemMessaggi.Post();
  }
  // This counts all the rows kept, those with FACOLTATIVO=1 included; the query below counts that
  // subset alone.
  obbligatori = TMemMessaggi.RecordCount();
  // The variant works both ways: it names the field wanted and then carries its value back. If the
  // name were left in place, it would convert to 0.
  QVariant conteggio = QVariantList{QStringLiteral("TOTRIGHE")};
  EseguiQueryLocale(TMemMessaggi,
                    QStringLiteral("select count(ID) as TOTRIGHE from DATASET where FACOLTATIVO=1"),
                    QVariant(), QVariant(), conteggio, false);
  facoltativi = conteggio.toList().value(0).toInt();
}

// Lines are written only while DO_LOG_TSA.txt exists in the log folder, which is prepared first so
// that there is a place to put it. Each day has its own file, and every line rereads and rewrites
// that file whole, so this suits occasional messages rather than tight loops.
void TDMPexoral::DoLog(const QString& stringa) {
  const QString cartella = QDir(cartellaDatiUtente()).filePath(QStringLiteral("XQ5LIS/LOGS"));
  assicuraCartella(cartella);
  const QDir dir(cartella);
  if (!QFileInfo::exists(dir.filePath(QStringLiteral("DO_LOG_TSA.txt")))) return;
  const QString file = dir.filePath(dataFile(QDate::currentDate()) + QStringLiteral("_TSA.txt"));
  QByteArray testo;
  QFile esistente(file);
  if (esistente.open(QIODevice::ReadOnly)) testo = esistente.readAll();
  esistente.close();
  testo += (formatoDataOra(QDateTime::currentDateTime()) + QStringLiteral("  -  ") + stringa +
            QStringLiteral("\r\n"))
               .toUtf8();
  ScriviFileAtomico(file, testo);
}

// On false only FSITO is cleared and the other addresses keep their earlier values, so callers
// must go by the result. The slash after the site is added only if missing: "a/b" and "a/b/" with
// Progetto "P" both give "a/b/P/".
bool TDMPexoral::SetDravoniFolders() {
  const QString sito = Sito_Dravoni.trimmed();
  if (sito.isEmpty() || Progetto.trimmed().isEmpty()) {
    FSITO.clear();
    return false;
  }
  FSITO = sito + (sito.endsWith('/') ? QString() : QStringLiteral("/")) + Progetto + '/';
  FCLIENTI = FSITO + QStringLiteral("ANAGE00.txt");
  FAZIENDE1 = FSITO + QStringLiteral("MARCA.txt");
  FAZIENDE2 = FSITO + QStringLiteral("LISTINO.TXT");
  FSCONTI = FSITO + QStringLiteral("JO00000.txt");
  // This address, FPREZZINETTICLIENTE and FLISTINO stop without an extension, unlike the complete
  // file names around them.
  FSCONTICLIENTE = FSITO + QStringLiteral("JO");
  FPREZZINETTI = FSITO + QStringLiteral("JPN000000.txt");
  FPREZZINETTICLIENTE = FSITO + QStringLiteral("JPN");
  FLISTINO = FSITO + QStringLiteral("JOIGA");
  FAGGIORNAMENTI = FSITO + QStringLiteral("SMART_AGG.txt");
  return true;
}

void TDMPexoral::EliminaTemporanei() {
  if (Amministrazione == QLatin1String("DRAVONI_AMMINISTRAZIONE")) return;
  // The edition's name becomes a folder name: nothing outside the user's data folder.
  if (Progetto.contains('/') || Progetto.contains('\\') || Progetto.contains(QLatin1String("..")))
    return;
  // With Progetto "ABC" the folder emptied is ABCLIS in the user's data folder. Subfolders are
  // left alone.
  const QDir dir(QDir(cartellaDatiUtente()).filePath(Progetto + QStringLiteral("LIS")));
  if (!dir.exists()) return;
  // Hidden and system files have to be asked for, since a plain listing leaves them out.
  // impostazioni.txt is spared only when spelled exactly so.
  for (const QString& nome : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (nome != QLatin1String("impostazioni.txt")) QFile::remove(dir.filePath(nome));
}

// The result is 0 when done, 107 when the download failed, 108 when the archive would not unpack
// and 109 when it held no Aziende_Met.xls. 113 stands for an unreadable sheet, a missing SIGLA
// column or a database error.
int TDMPexoral::ScaricaMarcheMetel(BersaglioScaricamento* PB, int PBType, const QString& PBCapt,
                                   int rec, int col) {
  const QString cartella = cartellaLavoro(CartellaTemporanea);
  const QString zip = QDir(cartella).filePath(QStringLiteral("Aziende.zip"));
  if (!DoDownload(Metel_Ver2 + QStringLiteral("aziendemetelzip.zip"), zip, PB, PBType, PBCapt, rec,
                  col))
    return 107;
  const bool barra = PB && PBType == 2;
  if (barra) {
    PB->PosizionePannello(0);
    PB->TestoPannello(0, QStringLiteral("Elaborazione..."));
  }
  // A spreadsheet left by an earlier run must not stand in for a missing one.
  QFile::remove(trovaFile(cartella, QStringLiteral("Aziende_Met.xls")));
  if (!estraiZip(zip, cartella)) return 108;
  const QString xls = trovaFile(cartella, QStringLiteral("Aziende_Met.xls"));
  if (!QFileInfo::exists(xls)) return 109;
  CartellaExcel excel;
  if (!ApriFileExcel(xls, excel, 1)) return 113;
  const FoglioExcel& f = *excel.foglioAttivo();
  if (barra) PB->MassimoPannello(f.ultimaRiga());
  auto colonna = [&excel](const char* nome) { return TrovaColonnaExcel(excel, QLatin1String(nome)); };
  // Only SIGLA is indispensable, as it is the key of the table. Any other missing column has a
  // negative index and gets a default further down.
  const int cSigla = colonna("SIGLA");
  if (cSigla < 0) return 113;
  const int cRagSoc = colonna("RAGSOC"), cSito = colonna("SITO"), cSiglaAz = colonna("SIGLAAZIENDA"),
            cUltAgg = colonna("ULTAGG"), cNListino = colonna("NLISTINO");
  const char* const date[] = {"DECORRENZA", "DATAULTLIS", "DATAULTFST", "DATAULTFSC", "DATAULTBAR"};
  const QDate inizio(2000, 1, 1);

  QSqlDatabase db = connessione_;
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return 113;
  int esito = 0;
  for (int r = 2; r <= f.ultimaRiga(); ++r) {
    if (barra) PB->PosizionePannello(r - 1);
    const QString sigla = TestoCella(f.cella(r, cSigla));
    if (sigla.isEmpty()) continue;
    auto testo = [&](int c, const QString& predefinito, int larghezza) {
      return (c < 0 ? predefinito : TestoCella(f.cella(r, c))).left(larghezza);
    };
    QDate ultAgg = cUltAgg < 0 ? QDate() : DataCella(f.cella(r, cUltAgg)).value_or(QDate());
    // Without a usable ULTAGG the row gets 1 January 2000, so the dates that fall back on ultAgg
    // always have a valid value.
    if (!ultAgg.isValid()) ultAgg = inizio;
    // The values are bound by position: these six, the five dates and the last four must keep the
    // order of the fifteen columns in the statement below.
    QVariantList valori{sigla,
                        testo(cRagSoc, QStringLiteral("n.d."), 50),
                        testo(cSito, QStringLiteral("n.d."), 100),
                        cSiglaAz < 0 ? sigla.left(3) : testo(cSiglaAz, sigla, 3),
                        ultAgg,
                        testo(cNListino, QStringLiteral("n.d."), 50)};
    for (const char* d : date) {
      const int c = colonna(d);
      QDate v = c < 0 ? ultAgg : DataCella(f.cella(r, c)).value_or(QDate());
      // An empty date or one before 2000 takes the row's ULTAGG: with ULTAGG 5 March 2020, a
      // DATAULTLIS of 1998 is stored as 5 March 2020.
      if (!v.isValid() || v < inizio) v = ultAgg;
      valori << v;
    }
    // What the user set stays: the brands chosen and the dates of their downloads.
    QSqlQuery q(db);
    if (!ApriControllato(q, QStringLiteral("Select ATTIVATA, DATAULTDWL from AZIENDEMETEL where SIGLA=?"),
                         {sigla})) {
      esito = 113;
      break;
    }
    QVariant attivata, scaricata;
    if (q.next()) {
      attivata = q.value(0);
      scaricata = q.value(1);
    }
    q.finish();
    QDate ultimoScarico = scaricata.toDate();
    // A brand with no recorded download gets the day before inizio, which keeps it apart from the
    // 1 January 2000 given to rows without ULTAGG.
    if (!ultimoScarico.isValid() || ultimoScarico < inizio) ultimoScarico = QDate(1999, 12, 31);
    const int scelta = attivata.isNull() ? 0 : attivata.toInt();
    // An ATTIVATA that is null or neither 0 nor 1 is written as 0. The SITO column is stored
    // twice, up to 100 characters as SITO and up to 150 as URL.
    valori << QDate::currentDate() << ultimoScarico << ((scelta == 0 || scelta == 1) ? scelta : 0)
           << (cSito < 0 ? QString() : TestoCella(f.cella(r, cSito)).left(150));
    // Rows are matched on SIGLA, so running again after an error updates the brands already stored
    // instead of doubling them.
    if (!EseguiControllato(db,
                           QStringLiteral("update or insert into AZIENDEMETEL (SIGLA, RAGSOC, SITO, "
                                          "SIGLAAZIENDA, ULTAGG, NLISTINO, DECORRENZA, DATAULTLIS, "
                                          "DATAULTFST, DATAULTFSC, DATAULTBAR, DATAULTCTRL, "
                                          "DATAULTDWL, ATTIVATA, URL) values (?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?, ?, ?, ?) matching (SIGLA)"),
                           valori)) {
      esito = 113;
      break;
    }
  }
  // The rows already written stay, also when one failed.
  if (!transazione.conferma()) return 113;
  return esito;
}

}  // namespace orv
