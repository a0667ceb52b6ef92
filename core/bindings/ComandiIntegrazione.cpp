/*
 * Carries out commands that reach outside the program: importing a quotation file, registering a
 * wholesaler's document importer, running two data conversion scripts, checking for a new version
 * and starting a remote assistance client. They take connections, folders and configuration from
 * the data module, and messages and progress go through its Interazione. The update check and the
 * assistance command share a path: build the address from the configuration, refuse it unless
 * IndirizzoScaricamentoSicuro accepts it, download with a cancellable progress, then use the file.
 * The assistance client must also match its SHA-256 digest before it is opened.
 */
#include "core/bindings/ComandiIntegrazione.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVersionNumber>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Query.h"
#include "core/util/Scaricamento.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/VersioneSuite.h"

namespace orv {
namespace {

QString nonTrovato(const QString& file) {
  return QStringLiteral("File: \r") + file + QStringLiteral("\r") + QStringLiteral("non trovato.");
}

// A folder the original wrote as "c:\..." on its desks.
QString cartellaRadice(const QString& sotto = QString()) {
  return sotto.isEmpty() ? QDir::homePath() : QDir(QDir::homePath()).filePath(sotto);
}

QString unisciUrl(QString base, const QString& percorso) {
  if (!base.endsWith(u'/')) base += u'/';
  return base + percorso;
}

QVariantList tipiTesto(int n) {
  QVariantList t;
  for (int i = 0; i < n; ++i) t << TipoParametro::Testo;
  return t;
}

// One conversion loop over the item keys, with its progress; stops when cancelled.
void convertiFamiglia(const QSqlDatabase& db, Interazione& interazione, const QString& da,
                      const QString& a, const QString& titolo, bool massimoInCentinaia) {
  const QString totale =
      massimoInCentinaia ? QStringLiteral("SELECT COUNT(*) AS N FROM ARTICOLI")
                         : QStringLiteral("SELECT COUNT(*) AS N FROM ARTICOLI WHERE FAMART = :P0");
  int righe = 0;
  QVariant conteggio;
  LeggiValoreSQL(totale, massimoInCentinaia ? QVariant(1) : QVariant(QVariantList{da}),
                 QVariantList{TipoParametro::Testo}, db, QStringLiteral("N"), righe, conteggio);
  // The keys are all read and the query closed before the first update, because the loop changes
  // FAMART, the very column the query selects on. If the query fails the list stays empty and
  // nothing is converted.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("SELECT PROGRESSIVO FROM ARTICOLI WHERE FAMART = ?"));
  q.addBindValue(da);
  QList<qint64> chiavi;
  if (q.exec())
    while (q.next()) chiavi << q.value(0).toLongLong();
  q.finish();
  RichiestaAvanzamento r;
  r.titolo = titolo;
  r.massimo = massimoInCentinaia ? conteggio.toInt() / 100 : conteggio.toInt();
  r.annullabile = true;
  const std::unique_ptr<Avanzamento> avanzamento = interazione.ApriAvanzamento(r);
  int cambiati = 0;
  // Rows are updated one by one on their key, so a cancel stops between two rows and nothing here
  // undoes those already changed. A later run takes up the rest, since converted rows no longer
  // match the old family.
  for (qint64 chiave : chiavi) {
    if (avanzamento && avanzamento->Annullato()) break;
    // A refused statement is skipped.
    if (EseguiSQL(QStringLiteral("UPDATE ARTICOLI SET FAMART = :P0 WHERE PROGRESSIVO = :P1"), db,
                  QVariantList{a, chiave},
                  QVariantList{TipoParametro::Testo, TipoParametro::Intero}))
      ++cambiati;
    if (cambiati > 0 && cambiati % 100 == 0 && avanzamento) avanzamento->Avanza();
  }
}

}  // namespace

// Returns the settings with which AttivazioneImportatore registers the importer of a tag, or
// nothing for an unknown tag. The codifica text is the key of the stored row, so each tag needs
// one of its own: two entries with the same codifica would overwrite each other. It need not equal
// the tag, as tag 1 has 4 and tag 8 has 0.
std::optional<RigaImportatore> RigaImportatoreDaTag(int tag, const QString& nomeDesk) {
  const QString desktop = GetCartellaSpeciale(QStringLiteral("DESKTOP"));
  const QString c = cartellaRadice();
  switch (tag) {
    case 1:
      return RigaImportatore{"COMET", c, {}, {}, "COMET", "4", "0", 13, "Documenti COMET"};
    case 2:
      return RigaImportatore{"COMOLI-FERRARI",          c, {}, {}, "LISTINI_METEL", "8", "0", 27,
                             "Documenti COMOLI-FERRARI"};
    case 3:
      return RigaImportatore{"ELETTROVENETA",          c, {}, {}, "ELETTROVENETA", "5", "0", 6,
                             "Documenti ELETTROVENETA"};
    case 4:
      return RigaImportatore{"Halveno", c, {}, {}, "Halveno", "1", "0", 9, "Documenti Halveno"};
    case 5:
      return RigaImportatore{"Dravoni",          c, {}, {}, "LISTINO_Dravoni", "2", "0", 4,
                             "Documenti Dravoni"};
    case 6:
      return RigaImportatore{"MARCHIOL", c, {}, {}, "MARCHIOL", "6", "0", 26, "Documenti MARCHIOL"};
    case 7:
      return RigaImportatore{"SONEPAR", c, {}, {}, "SONEPAR", "3", "0", 10, "Documenti SONEPAR"};
    case 8:
      // This entry and tag 11 share the name, price list and icon but differ in folder and
      // codifica, so both can be registered side by side. Only this one names a header and a
      // detail file.
      return RigaImportatore{"MEF",
                             cartellaRadice(QStringLiteral("MEF/ORDINI")),
                             "T_DDT.DBF",
                             "D_DDT.DBF",
                             "MEF",
                             "0",
                             "0",
                             3,
                             "Documenti MEF"};
    case 9:
      return RigaImportatore{"ELFI",
                             cartellaRadice(QStringLiteral("DOCUMENTI_ELFI")),
                             {},
                             {},
                             "ELFI",
                             "9",
                             "0",
                             28,
                             "Documenti ELFI"};
    case 10:
      return RigaImportatore{"COMET_CSV",
                             cartellaRadice(QStringLiteral("DOCUMENTI_COMET")),
                             {},
                             {},
                             "COMET",
                             "10",
                             "0",
                             13,
                             "Documenti COMET (csv)"};
    case 11:
      return RigaImportatore{"MEF",
                             QDir(desktop).filePath(QStringLiteral("DDTMEF")),
                             {},
                             {},
                             "MEF",
                             "11",
                             "0",
                             3,
                             "Documenti MEF (da e-shop)"};
    case 12:
      return RigaImportatore{"LELETTRICA",
                             QDir(desktop).filePath(QStringLiteral("DDTELE")),
                             {},
                             {},
                             "LELETTRICA",
                             "12",
                             "0",
                             30,
                             "Documenti L'Elettrica"};
    case 100:
      return RigaImportatore{
          nomeDesk, cartellaRadice(QStringLiteral("DOCUMENTI_XML")), {}, {}, {}, "100", "0",
          29,       QStringLiteral("Documenti da ") + nomeDesk};
    default:
      return std::nullopt;
  }
}

// Compares the SHA-256 of the file with the digest stored beside it under the same name plus
// .sha256. It is false when either file cannot be opened, so a missing digest counts as a
// mismatch.
bool ImprontaVerificata(const QString& file) {
  QFile impronta(file + QStringLiteral(".sha256"));
  QFile dati(file);
  if (!impronta.open(QIODevice::ReadOnly) || !dati.open(QIODevice::ReadOnly)) return false;
  // "digest" or the sha256sum form "digest  name".
  const QByteArray attesa = impronta.read(4096).simplified().split(' ').value(0).toLower();
  QCryptographicHash h(QCryptographicHash::Sha256);
  // Thirty-two bytes make 64 hexadecimal digits, so an empty or cut digest is refused before any
  // hashing. The lower-casing above matters because toHex writes small letters.
  if (attesa.size() != 64 || !h.addData(&dati)) return false;
  return h.result().toHex() == attesa;
}

ComandiIntegrazione::ComandiIntegrazione(TDM_RK& dm)
    : apriFile([](const QString& f) { return ApriConProgrammaAssociato(f); }),
      versioneCorrente(QStringLiteral(ORV_VERSIONE_FILE)),
      dm_(dm) {}

// Needs two files: the one given and a companion with the same base name and the extension .QVS in
// the same folder. Both are checked before the data module is called, so a missing one stops the
// import with nothing created.
void ComandiIntegrazione::ImportazionePreventivoXQ5(const QString& file) {
  Interazione& i = dm_.interazione();
  if (!QFileInfo::exists(file)) {
    i.Messaggio(nonTrovato(file), TMErrore, QStringLiteral("Ok"));
    return;
  }
  const QFileInfo info(file);
  // completeBaseName drops only the last extension: for casa.bis.XQ5 the companion is
  // casa.bis.QVS.
  const QString gemello =
      trovaFile(info.absolutePath(), info.completeBaseName() + QStringLiteral(".QVS"));
  if (!QFileInfo::exists(gemello)) {
    i.Messaggio(
        nonTrovato(
            QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".QVS"))),
        TMErrore, QStringLiteral("Ok"));
    return;
  }
  dm_.CreaArticoliSpeciali();
  dm_.PreImportXQ5(file);
  dm_.CreaDocumentiXQ5();
}

// Stores the importer's row through the wholesalers' document connection, and does nothing if that
// is closed or the tag is unknown. Matching on CODIFICA makes the command repeatable: a second run
// updates the row instead of adding another, and overwrites a folder changed there in the
// meantime.
void ComandiIntegrazione::AttivazioneImportatore(int tag) {
  if (!dm_.ConnessioneDocGrossisti.isOpen()) return;
  const std::optional<RigaImportatore> r =
      RigaImportatoreDaTag(tag, IniLeggiValore(dm_.FILE_CONFIGURAZIONE, cfg::NomeDeskFE));
  if (!r) return;
  // Of the nine values only icona, at index 7, is bound as a number; the types must follow the
  // order of the values.
  QVariantList tipi = tipiTesto(9);
  tipi[7] = TipoParametro::Intero;
  EseguiSQL(QStringLiteral("UPDATE OR INSERT INTO AUTORIZZAZIONI (GROSSISTA, CARTELLA, TESTA, "
                           "DETTAGLIO, LISTINO, CODIFICA, KEYGEST, ICONA, VOCEMENU) VALUES (:P0, "
                           ":P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8) MATCHING (CODIFICA)"),
            dm_.ConnessioneDocGrossisti,
            QVariantList{r->grossista, r->cartella, r->testa, r->dettaglio, r->listino, r->codifica,
                         r->keygest, r->icona, r->vocemenu},
            tipi);
}

// Fills document and payment codes, the latter from words found in the descriptions, then renames
// two item families. The order matters: MODALITAPA is derived from DESCR, and EMRIBA from
// MODALITAPA. A payment whose description contains none of the words keeps the MODALITAPA it had.
void ComandiIntegrazione::ScriptMEFGest() {
  const QSqlDatabase& db = dm_.Connessione;
  const auto esegui = [&db](const QString& sql, const QVariantList& valori = {}) {
    if (valori.isEmpty())
      EseguiSQL(sql, db);
    else
      EseguiSQL(sql, db, valori, tipiTesto(valori.size()));
  };
  esegui(QStringLiteral("UPDATE TIPODOCEM SET DESCRIZIONE = UPPER(DESCRIZIONE)"));
  esegui(QStringLiteral("UPDATE TIPODOCEM SET TIPODOCPA = 'TD01' WHERE CODICE = 'FAT'"));
  esegui(QStringLiteral("UPDATE TIPODOCEM SET TIPODOCPA = 'TD04' WHERE CODICE = 'NAC'"));
  // A later statement overrides an earlier one.
  const std::pair<const char*, const char*> modalita[] = {
      {"MP05", "BONI"},  {"MP05", "DIRETTA"}, {"MP05", "B.B"},  {"MP05", "BON."},
      {"MP05", "R.D."},  {"MP01", "CONTA"},   {"MP01", "ASSE"}, {"MP12", "RIBA"},
      {"MP12", "RI.BA"}, {"MP12", "RICEV"},   {"MP12", "R.B."}};
  // For the description "Bonifico o RiBa", BONI first gives MP05 and RIBA, tried later, replaces
  // it with MP12. The upper-casing in the statement makes the match independent of how the text
  // was typed.
  for (const auto& [codice, parola] : modalita)
    esegui(QStringLiteral("UPDATE PAGAMENTI SET MODALITAPA = :P0 WHERE POSITION(:P1 IN "
                          "UPPER(DESCR)) > 0"),
           {QString::fromLatin1(codice), QString::fromLatin1(parola)});
  // Reads the codes set by the loop above, so it has to follow it. It also reaches payments that
  // already carried one of these codes: a row with MP12 ends with R, whatever its description
  // says.
  for (const auto& [ri, codice] : {std::pair{"B", "MP05"}, {"R", "MP12"}, {"D", "MP01"}})
    esegui(QStringLiteral("UPDATE PAGAMENTI SET EMRIBA = :P0 WHERE MODALITAPA = :P1"),
           {QString::fromLatin1(ri), QString::fromLatin1(codice)});
  convertiFamiglia(db, dm_.interazione(), QStringLiteral("A"), QStringLiteral("ART"),
                   QStringLiteral("Operazione in corso A->ART..."), true);
  convertiFamiglia(db, dm_.interazione(), QStringLiteral("MAN"), QStringLiteral("TEC"),
                   QStringLiteral("Operazione in corso MAN -> TEC..."), false);
}

// Links each VER document to the document named in its attachments text: the first line of
// ALLEGATI is read as a PROGRESSIVO, and a row in DEST_TESTA joins the two. A first line that is
// not a positive number is passed over without a message.
void ComandiIntegrazione::ScriptMEFGest2() {
  const QSqlDatabase& db = dm_.Connessione;
  Interazione& i = dm_.interazione();
  QSqlQuery verbali(db);
  verbali.setForwardOnly(true);
  QList<std::pair<qint64, QString>> teste;
  if (verbali.exec(QStringLiteral("SELECT PROGRESSIVO, ALLEGATI FROM DOCT WHERE TIPODOC = 'VER'")))
    while (verbali.next())
      teste << std::pair{verbali.value(0).toLongLong(), verbali.value(1).toString()};
  verbali.finish();
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Accoppiamento VERBALI...");
  r.massimo = static_cast<int>(teste.size());
  r.annullabile = true;
  const std::unique_ptr<Avanzamento> avanzamento = i.ApriAvanzamento(r);
  for (const auto& [progressivo, allegati] : teste) {
    if (avanzamento && avanzamento->Annullato()) break;
    bool ok = false;
    // Splitting at either CR or LF handles both kinds of line ending: 4512 followed by CR LF and a
    // note gives 4512. A text that begins with a line break gives an empty first piece, which
    // fails the conversion and is skipped.
    const qint64 collegato = allegati.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0)
                                 .trimmed()
                                 .toLongLong(&ok);
    if (ok && collegato > 0) {
      QSqlQuery doc(db);
      doc.setForwardOnly(true);
      doc.prepare(QStringLiteral("SELECT TIPODOC, PROGRESSIVO FROM DOCT WHERE PROGRESSIVO = ?"));
      doc.addBindValue(collegato);
      // A number that names no document leaves no link.
      if (doc.exec() && doc.next()) {
        // The target is written as type, underscore, number and a closing bar: document 4512 of
        // type DDT becomes DDT_4512|. The type is trimmed so that padding does not end up inside
        // the text.
        const QString destinazione =
            doc.value(0).toString().trimmed() + u'_' + doc.value(1).toString() + u'|';
        doc.finish();
        QSqlQuery inserisci(db);
        inserisci.prepare(
            QStringLiteral("INSERT INTO DEST_TESTA (ORIGINE_T, DESTINAZIONE_T) VALUES (?, ?)"));
        inserisci.addBindValue(progressivo);
        inserisci.addBindValue(destinazione);
        // A refused insert ends the whole run, whereas a missing document only skips its row.
        // Links inserted earlier are not undone here.
        if (!inserisci.exec()) {
          i.Messaggio(TestoErrore(inserisci.lastError()), TMErrore, QStringLiteral("Ok"));
          return;
        }
      }
    }
    if (avanzamento) avanzamento->Avanza();
  }
}

QString ComandiIntegrazione::FileLogAggiornamento() const {
  return QDir(dm_.Cartella_Temporanea_Locale)
      .filePath(QStringLiteral("UpdateSoftware/WUPDATE") +
                QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".LOG"));
}

// A log that cannot be opened is passed over in silence, so that the check goes on without it. The
// folder is prepared first because opening a file does not create its folder.
void ComandiIntegrazione::scriviLog(const QString& testo) const {
  const QString file = FileLogAggiornamento();
  assicuraCartella(QFileInfo(file).absolutePath());
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  f.write((QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss ")) + testo +
           u'\n')
              .toUtf8());
}

// Asks for two confirmations, fetches a small .inf file and compares its version with the current
// one. The result is only shown, and nothing is installed. Every outcome after the address is
// built is also logged.
void ComandiIntegrazione::AggiornamentoOnLine() {
  Interazione& i = dm_.interazione();
  const QString prima = QStringLiteral(
      "Prima di eseguire l'aggiornamento di Orvilant_RK è fondamentale: \r\r1 - salvare "
      "eventuali schede aperte \r2 - eseguire copie di backup \r3 - chiudere tutti i moduli del "
      "software \r4 - verificare che questo sia l'unico client aperto\r\rBrivana Software NON si "
      "assume alcuna responsabilità in caso di problemi, malfunzionamenti, perdita di "
      "funzionalità, perdita di dati.\rSi è certi di voler procedere?");
  if (i.Messaggio(prima, TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante) return;
  const QString seconda = QStringLiteral(
      "Orvilant_RK si collegherà via internet al server di Brivana Software per verificare se è "
      "disponibile una nuova versione.\rAl termine verrà indicato se esiste un aggiornamento; "
      "l'installazione non viene avviata da questo programma.\rProcedere?");
  if (i.Messaggio(seconda, TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante) return;
  const QString vecchio = trovaFile(dm_.Cartella_Programma, QStringLiteral("Aggiornamento.exe"));
  // The result of remove is not used, since it is also false when there was no file. What counts
  // is whether the file is still there afterwards, for example because it is in use or
  // write-protected.
  QFile::remove(vecchio);
  if (QFile::exists(vecchio)) {
    i.Messaggio(QStringLiteral("Un errore impedisce il corretto download degli aggiornamenti.\r"
                               "Contattare Brivana Software per richiedere assistenza."),
                TMErrore, QStringLiteral("Ok"));
    return;
  }
  const QString url =
      unisciUrl(IniLeggiValore(dm_.FILE_CONFIGURAZIONE, cfg::IndirizzoAggiornamenti),
                QStringLiteral("downloads/Orvilant_RK/Agg/Orvilant_RK.inf"));
  scriviLog(QStringLiteral("Verifica aggiornamenti: ") + url);
  if (!IndirizzoScaricamentoSicuro(url)) {
    scriviLog(QStringLiteral("Indirizzo rifiutato: non usa HTTPS"));
    i.Messaggio(
        QStringLiteral("L'indirizzo del server degli aggiornamenti deve usare HTTPS:\r") + url,
        TMErrore, QStringLiteral("Ok"));
    return;
  }
  const QString informazioni = QDir(QFileInfo(FileLogAggiornamento()).absolutePath())
                                   .filePath(QStringLiteral("Orvilant_RK.inf"));
  bool scaricato = false;
  {
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Aggiornamento Orvilant_RK");
    r.annullabile = true;
    const std::unique_ptr<Avanzamento> avanzamento = i.ApriAvanzamento(r);
    scaricato = ScaricaFileSicuro(url, informazioni, avanzamento.get());
  }
  if (!scaricato) {
    scriviLog(QStringLiteral("Download aggiornamento fallito"));
    i.Messaggio(QStringLiteral("Impossibile stabilire la connessione con il server o "
                               "scaricare le informazioni sull'aggiornamento."),
                TMErrore, QStringLiteral("Ok"));
    return;
  }
  IniFile inf(informazioni);
  // The file has to be loaded before it is removed below, because Novita is still read from inf
  // after that.
  inf.carica();
  const QString testoVersione =
      inf.valore(QStringLiteral("Aggiornamento"), QStringLiteral("Versione"), QString());
  // A missing key, or text that does not start with a number, gives a null version, which is
  // reported as no update on the server.
  const QVersionNumber nuova = QVersionNumber::fromString(testoVersione);
  QFile::remove(informazioni);
  if (nuova.isNull()) {
    scriviLog(QStringLiteral("Nessun aggiornamento disponibile sul server"));
    i.Messaggio(QStringLiteral("Nessun aggiornamento disponibile sul server"), TMInformazione,
                QStringLiteral("Ok"));
    return;
  }
  const QVersionNumber corrente = QVersionNumber::fromString(versioneCorrente);
  // Versions are compared number by number and not as text, so 2.10 comes after 2.9. An equal or
  // older one on the server counts as no update.
  if (QVersionNumber::compare(nuova, corrente) > 0) {
    scriviLog(QStringLiteral("Trovata una nuova versione: ") + nuova.toString());
    QString testo = QStringLiteral("Trovata una nuova versione\r\rNuova versione: ") +
                    nuova.toString() + QStringLiteral("\rVersione corrente: ") +
                    corrente.toString();
    const QString novita =
        inf.valore(QStringLiteral("Aggiornamento"), QStringLiteral("Novita"), QString());
    if (!novita.isEmpty()) testo += QStringLiteral("\r\rNovità: ") + novita;
    i.Messaggio(testo, TMInformazione, QStringLiteral("Ok"));
  } else {
    scriviLog(QStringLiteral("Nessuna nuova versione disponibile."));
    i.Messaggio(QStringLiteral("Nessuna nuova versione disponibile."), TMInformazione,
                QStringLiteral("Ok"));
  }
}

QString ComandiIntegrazione::CartellaAssistenza() const {
  return QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("Assistenza"));
}

QString ComandiIntegrazione::FileClient(int tag) {
  switch (tag) {
    case 0:
      return QStringLiteral("TeamViewerQS_it.exe");
    case 1:
      return QStringLiteral("Ravelot.exe");
    case 2:
      return QStringLiteral("Supremo.exe");
    default:
      return QString();
  }
}

// Opens the assistance client chosen by tag, downloading it first when the folder holds no copy
// that matches its digest. Tag 3 instead removes the clients and their digests. The client is
// opened only where ImprontaVerificata has just returned true, for the stored copy as for the
// downloaded one, and a change here must keep that.
void ComandiIntegrazione::AssistenzaRemota(int tag) {
  Interazione& i = dm_.interazione();
  const QDir cartella(CartellaAssistenza());
  assicuraCartella(cartella.path());
  if (tag == 3) {
    // The bound must follow FileClient: files of a client added there would stay behind unless
    // this limit grows too.
    for (int t = 0; t < 3; ++t) {
      QFile::remove(cartella.filePath(FileClient(t)));
      QFile::remove(cartella.filePath(FileClient(t) + QStringLiteral(".sha256")));
    }
    i.Messaggio(QStringLiteral("Operazione eseguita."), TMInformazione, QStringLiteral("Ok"));
    return;
  }
  const QString nome = FileClient(tag);
  if (nome.isEmpty()) return;
  const QString file = cartella.filePath(nome);
  const QString impronta = file + QStringLiteral(".sha256");
  if (QFile::exists(file)) {
    if (ImprontaVerificata(file)) {
      apriFile(file);
      return;
    }
    // A copy that does not match its digest is never started: it is fetched anew.
    QFile::remove(file);
    QFile::remove(impronta);
  }
  if (i.Messaggio(QStringLiteral("Si desidera scaricare il client Brivana per ricevere assistenza "
                                 "remota?"),
                  TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return;
  const QString url = unisciUrl(IniLeggiValore(dm_.FILE_CONFIGURAZIONE, cfg::IndirizzoAssistenza),
                                QStringLiteral("downloads/support/") + nome);
  if (!IndirizzoScaricamentoSicuro(url)) {
    i.Messaggio(QStringLiteral("L'indirizzo del server di assistenza deve usare HTTPS:\r") + url,
                TMErrore, QStringLiteral("Ok"));
    return;
  }
  bool scaricato = false;
  {
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Download client assistenza in corso...");
    r.annullabile = true;
    const std::unique_ptr<Avanzamento> avanzamento = i.ApriAvanzamento(r);
    // The digest is fetched first, and the && leaves out the client's download when that fails.
    scaricato = ScaricaFileSicuro(url + QStringLiteral(".sha256"), impronta, avanzamento.get()) &&
                ScaricaFileSicuro(url, file, avanzamento.get());
  }
  // Whatever an interrupted download leaves under the client's name is checked against the digest
  // at the next call before it can be opened.
  if (!scaricato) return;
  if (!ImprontaVerificata(file)) {
    QFile::remove(file);
    QFile::remove(impronta);
    i.Messaggio(QStringLiteral("Il client scaricato non corrisponde alla sua impronta SHA-256: "
                               "non verrà aperto."),
                TMErrore, QStringLiteral("Ok"));
    return;
  }
  apriFile(file);
}

}  // namespace orv
