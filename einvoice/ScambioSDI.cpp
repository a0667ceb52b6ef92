#include "einvoice/ScambioSDI.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <QDomDocument>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/FileCsvExcel.h"
#include "documents/attachments/DocSuDB.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "einvoice/ScritturaFatturaPA.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/Segreti.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

constexpr char kNonConfigurato[] =
    "Servizio di invio non configurato: file XML generato e allegato, non inviato.";

QString TestoTra(const QString& testo, const QString& apre, const QString& chiude) {
  const int i = testo.indexOf(apre);
  if (i < 0) return {};
  const int j = testo.indexOf(chiude, i + apre.size());
  return j < 0 ? QString() : testo.mid(i + apre.size(), j - i - apre.size());
}

QDomElement Figlio(const QDomElement& e, const char* nome) {
  return e.firstChildElement(QString::fromLatin1(nome));
}

// A desk numbering the same series meanwhile is a conflict for a document's transaction: it
// starts again, at most this many times, as the numbering does on its own.
constexpr int kTentativiNumero = 50;

// Values into the head in memory as they are in DOCT, without its defaults and totals.
void ScriviInTesta(MemTable& testa, const QList<QPair<QString, QVariant>>& valori) {
  const int tag = testa.Tag;
  testa.Tag = TDMDocumento_RK::TagCaricamento;
  if (testa.State() == StatoDataSet::Consultazione) testa.Edit();
  for (const auto& [campo, valore] : valori) testa.SetValue(campo, valore);
  testa.Post();
  testa.Tag = tag;
}

// A file kept aside until the work that names it is committed.
struct FileInAttesa {
  QString temporaneo, finale;
};

// Every write of the files sent to the disk at once, then each waited for: one flush of the file
// system's journal covers them all instead of one per file.
bool SincronizzaFile(const QList<FileInAttesa>& files) {
  QList<int> aperti;
  bool ok = true;
  for (const FileInAttesa& f : files) {
    const int fd = ::open(QFile::encodeName(f.temporaneo).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      ok = false;
      continue;
    }
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    aperti << fd;
  }
  for (int fd : aperti) {
    ok = ::fdatasync(fd) == 0 && ok;
    ::close(fd);
  }
  return ok;
}

bool SincronizzaCartella(const QString& cartella) {
  const int fd = ::open(QFile::encodeName(cartella).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A group of a list's documents holds at most this many.
constexpr int kDocumentiPerGruppo = 100;

}  // namespace

// The work of one document on the main connection in one transaction: its load, number and
// deadlines, the writer's reads and progressive, its state. Each commit reaches the disk, so one
// for the document instead of one per statement. Whatever shows the user something to answer
// first commits the work done and goes on in a new transaction: no desk waits on the series' or
// the parameters' lock while a person reads. Inside a transaction of the caller's it only joins.
//
// In a group (a list's files), the documents share one transaction on each database, each
// document behind a savepoint of its own, so that a failed one is undone alone: Chiudi() makes
// the group durable (files, external store, main database, in this order), and only then do the
// files take their names and the outcomes reach the caller. A file never names a number that was
// not committed, and a crash leaves either the whole file or none.
class ScambioSDI::Lavoro : public Interazione {
 public:
  using Consegna = std::function<void(qint64 id, const QString& esito)>;

  explicit Lavoro(TDM_RK& dm, Consegna consegna = {}, qint64 durataGruppoMs = 0)
      : dm_(dm), sotto_(dm.interazione()), consegna_(std::move(consegna)),
        durataGruppoMs_(durataGruppoMs) {
    propria_ = &sotto_ != &InterazioneAttiva();
    transazione_.emplace(dm.Connessione);
    gruppo_ = consegna_ && transazione_->propria();
    dm_.setInterazione(this);
  }
  ~Lavoro() override {
    dm_.setInterazione(propria_ ? &sotto_ : nullptr);
    transazione_.reset();  // rolls back what was not confirmed
    esterna_.reset();
    for (const FileInAttesa& f : documento_ + gruppoFile_) QFile::remove(f.temporaneo);
  }
  Lavoro(const Lavoro&) = delete;
  Lavoro& operator=(const Lavoro&) = delete;

  bool InGruppo() const { return gruppo_; }
  // Changes with each transaction of the group's, and so with what its reads see.
  int Istantanea() const { return istantanea_; }
  // The group's documents so far, and since when it is open.
  bool GruppoPieno() const {
    return gruppo_ && (esiti_.size() >= kDocumentiPerGruppo ||
                       (!esiti_.isEmpty() && tempo_.elapsed() >= durataGruppoMs_));
  }

  // A document starts: what it writes from here can be undone alone.
  void IniziaDocumento() {
    documento_.clear();
    Ripristino();
  }
  // From here the group's work can be undone to this point, in a new transaction when the last
  // one ended; the files the document wrote so far stay its own.
  void Ripristino() {
    if (!gruppo_) return;
    if (!transazione_) {
      transazione_.emplace(dm_.Connessione);
      ++istantanea_;
    }
    if (!tempo_.isValid()) tempo_.start();
    Savepoint(dm_.Connessione);
    if (esterna_) Savepoint(dm_.ConneDocExt);
  }

  // Keeps the work done and goes on in a new transaction: before the user is asked and
  // before the service is called.
  void Intermedio() {
    if (gruppo_) {
      Chiudi();
      Ripristino();
      return;
    }
    if (!transazione_->propria()) return;
    QString e;
    if (!transazione_->conferma(&e) && errore_.isEmpty()) errore_ = e;
    transazione_.emplace(dm_.Connessione);
  }
  // Drops the document's work and starts again in a new transaction; false inside the caller's
  // transaction.
  bool Ricomincia() {
    if (gruppo_) {
      Annulla();
      Chiudi();
      Ripristino();
      return true;
    }
    if (!transazione_->propria()) return false;
    transazione_->annulla();
    transazione_.emplace(dm_.Connessione);
    return transazione_->propria();
  }
  // Drops the document's work.
  void Annulla() {
    for (const FileInAttesa& f : documento_) QFile::remove(f.temporaneo);
    documento_.clear();
    if (!gruppo_) {
      transazione_->annulla();
      return;
    }
    TornaAlSavepoint(dm_.Connessione);
    if (esterna_) TornaAlSavepoint(dm_.ConneDocExt);
  }
  // The document's work kept; false with the engine's words when a commit of it was refused.
  // In a group it is kept with the group's.
  bool Conferma(QString& errore) {
    if (gruppo_) {
      gruppoFile_ += documento_;
      documento_.clear();
      return true;
    }
    if (!errore_.isEmpty()) {
      transazione_->annulla();
      errore = errore_;
      return false;
    }
    return transazione_->conferma(&errore);
  }

  // Where the document's file is written: aside, in a group, until the group is durable.
  QString PercorsoFile(const QString& finale) {
    if (!gruppo_) return finale;
    const QFileInfo fi(finale);
    const QString cartella = fi.absolutePath();
    auto& aside = cartelle_[cartella];
    if (!aside) {
      if (!assicuraCartella(cartella)) return finale;
      aside = std::make_unique<QTemporaryDir>(QDir(cartella).filePath(QStringLiteral(".xml-XXXXXX")));
      if (!aside->isValid()) return finale;
    }
    const QString temporaneo = QDir(aside->path()).filePath(fi.fileName());
    documento_ << FileInAttesa{temporaneo, fi.absoluteFilePath()};
    return temporaneo;
  }
  // The file written where PercorsoFile() says: at once to its name, or aside without waiting
  // for the disk, which the group's end does for all of them.
  bool SalvaFile(const QString& testo, const QString& percorso) {
    if (!gruppo_) return SalvaTestoSuFile(testo, percorso) && QFileInfo::exists(percorso);
    QFile f(percorso);
    const QByteArray dati = testo.toUtf8();
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dati) == dati.size() &&
           f.flush();
  }
  // The external store's work: in the group's transaction, or in `propria`, one of its own.
  void TransazioneEsterna(std::optional<TransazioneFb>& propria) {
    if (!gruppo_) {
      propria.emplace(dm_.ConneDocExt);
      return;
    }
    if (!esterna_) {
      esterna_.emplace(dm_.ConneDocExt);
      Savepoint(dm_.ConneDocExt);
    }
  }
  // The document's work on the external store undone, the rest of it kept.
  void AnnullaEsterna() {
    if (gruppo_ && esterna_) TornaAlSavepoint(dm_.ConneDocExt);
  }

  // The document's outcome, handed on once its group is durable.
  void Esito(qint64 id, const QString& esito) {
    if (!gruppo_) {
      consegna_(id, esito);
      return;
    }
    esiti_.append({id, esito});
  }

  // The group made durable and its outcomes handed on, outside any transaction: the next
  // document starts a new one.
  void Chiudi() {
    if (!gruppo_ || !transazione_) return;
    QString errore;
    bool ok = SincronizzaFile(gruppoFile_);
    if (!ok) errore = QStringLiteral("Impossibile salvare i file XML sul disco.");
    if (ok && esterna_) ok = esterna_->conferma(&errore);
    if (ok) ok = transazione_->conferma(&errore);
    if (!ok) {
      if (esterna_) esterna_->annulla();
      transazione_->annulla();
    }
    esterna_.reset();
    transazione_.reset();
    QSet<QString> cartelle;
    for (const FileInAttesa& f : gruppoFile_) {
      if (ok && ::rename(QFile::encodeName(f.temporaneo).constData(),
                         QFile::encodeName(f.finale).constData()) == 0) {
        cartelle.insert(QFileInfo(f.finale).absolutePath());
        continue;
      }
      QFile::remove(f.temporaneo);
      if (ok) {
        ok = false;
        errore = QStringLiteral("Impossibile salvare il file: ") + f.finale;
      }
    }
    for (const QString& c : cartelle) SincronizzaCartella(c);
    gruppoFile_.clear();
    const QList<QPair<qint64, QString>> esiti = std::exchange(esiti_, {});
    tempo_.invalidate();
    // Whoever receives an outcome may show it to a person: nothing is open meanwhile.
    consegnando_ = true;
    for (const auto& [id, esito] : esiti) {
      if (ok) {
        consegna_(id, esito);
        continue;
      }
      const QString prima = esito == QLatin1String("OK") ? QString() : esito;
      consegna_(id, prima + errore + QStringLiteral("\r\n"));
    }
    consegnando_ = false;
  }

  bool ConSchermo() const override { return sotto_.ConSchermo(); }
  int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                const QString& titolo) override {
    PrimaDiChiedere();
    return sotto_.Messaggio(testo, tipo, pulsanti, titolo);
  }
  std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& r) override {
    return sotto_.ApriAvanzamento(r);
  }
  bool ChiediValore(const DomandaValore& domanda, QVariant& risultato) override {
    PrimaDiChiedere();
    return sotto_.ChiediValore(domanda, risultato);
  }
  void MostraFile(const QString& percorso) override { sotto_.MostraFile(percorso); }
  void IniziaAttesa() override { sotto_.IniziaAttesa(); }
  void FineAttesa() override { sotto_.FineAttesa(); }

  // Only a person answering makes others wait.
  void PrimaDiChiedere() {
    if (sotto_.ConSchermo() && !consegnando_) Intermedio();
  }

 private:
  // One name, replaced by each document: only the current document is ever undone.
  static void Savepoint(const QSqlDatabase& db) {
    EseguiControllato(db, QStringLiteral("SAVEPOINT DOCUMENTO_XML"));
  }
  static void TornaAlSavepoint(const QSqlDatabase& db) {
    EseguiControllato(db, QStringLiteral("ROLLBACK TO SAVEPOINT DOCUMENTO_XML"));
  }

  TDM_RK& dm_;
  Interazione& sotto_;
  bool propria_ = false;  // the main data module had an interaction of its own
  std::optional<TransazioneFb> transazione_;
  QString errore_;  // a refused intermediate commit
  Consegna consegna_;
  qint64 durataGruppoMs_;
  bool gruppo_ = false;
  std::optional<TransazioneFb> esterna_;  // the group's on the external store
  QList<FileInAttesa> documento_, gruppoFile_;
  std::map<QString, std::unique_ptr<QTemporaryDir>> cartelle_;
  QList<QPair<qint64, QString>> esiti_;
  QElapsedTimer tempo_;
  bool consegnando_ = false;
  int istantanea_ = 0;
};

QString TestoStatoSDI(const QString& codice) {
  const QString inizio = codice.left(4).toUpper();
  if (inizio == QLatin1String("NE-A")) return QStringLiteral("ACCETTATA");
  if (inizio == QLatin1String("NE-R")) return QStringLiteral("RIFIUTATA");
  if (codice == QLatin1String("RC")) return QStringLiteral("CONSEGNATA");
  if (codice == QLatin1String("NS")) return QStringLiteral("SCARTATA");
  if (codice == QLatin1String("MC")) return QStringLiteral("INVIATA");
  if (codice == QLatin1String("DT")) return QStringLiteral("ACCETTATA");
  if (codice == QLatin1String("AT")) return QStringLiteral("INVIATA NON RECAPITATA");
  return {};
}

const StatoSDI* StatoDecisivo(const QList<StatoSDI>& stati) {
  const QDateTime soglia(QDate(2000, 1, 1), QTime(0, 0));
  const StatoSDI* scelto = nullptr;
  for (const StatoSDI& s : stati) {
    const QDateTime d = s.data.isValid() ? s.data : soglia;
    if (d > soglia && (!scelto || d > scelto->data)) scelto = &s;
  }
  return scelto && !TestoStatoSDI(scelto->stato).isEmpty() ? scelto : nullptr;
}

ScambioSDI::ScambioSDI(TDM_RK& dm) : dm_(dm) {}

bool ScambioSDI::CredenzialiServizio(QString& url, QString& utente, QString& password,
                                     QString& errore) {
  QSqlQuery q(dm_.Connessione);
  if (!ApriControllato(q, QStringLiteral("select first 1 FPA_URL, FPA_UTENTE, FPA_PWD from PARAMETRI"),
                       {}, &errore))
    return false;
  if (!q.next()) {
    url.clear();
    return true;
  }
  url = q.value(0).toString().trimmed();
  utente = q.value(1).toString();
  const EsitoSegreto s = DecifraSegreto(q.value(2).toString(), dm_.FILE_CONFIGURAZIONE);
  if (!s.ok) {
    errore = s.errore;
    return false;
  }
  password = s.valore;
  return true;
}

QString ScambioSDI::Doc_Inviabile_A_SDI(qint64 progressivo, bool ignora_clausola_3) {
  QSqlQuery q(dm_.Connessione);
  if (!ApriControllato(q,
                       QStringLiteral("select T1.NUMERAZIONE, T1.FEL_SERIALE, T1.FEL_ULTSTATO, "
                                      "T2.TIPODOCPA, T2.DESCRIZIONE from DOCT T1 "
                                      "left join TIPODOCEM T2 on T1.TIPODOC = T2.CODICE "
                                      "left join SOGGETTI C on C.PROGRESSIVO = T1.FILIDESTDOC "
                                      "where T1.PROGRESSIVO = ?"),
                       {progressivo}))
    return QStringLiteral("ERRORE: _GETDOCPA_ errore generico");
  if (!q.next()) return QStringLiteral("ERRORE: _GETDOCPA_ errore reperimento ID");
  const QSqlRecord r = q.record();
  if (q.next()) return QStringLiteral("ERRORE: _GETDOCPA_ errore reperimento ID");
  QString motivi;
  if (r.value(3).toString().trimmed().isEmpty()) motivi += QStringLiteral(" _TIPODOCPA_ non specificato ");
  if (r.value(0).toString().trimmed().isEmpty()) motivi += QStringLiteral(" _DOCUMENTO_ non numerato ");
  if (!ignora_clausola_3 &&
      (r.value(1).toLongLong() > 0 || !r.value(2).toString().trimmed().isEmpty()))
    motivi += QStringLiteral(" _DOCUMENTO_ già inviato ");
  if (motivi.isEmpty()) return QStringLiteral("OK");
  return QStringLiteral("ERRORE ") + r.value(4).toString() + QStringLiteral(" nr. ") +
         r.value(0).toString() + QStringLiteral(": ") + motivi;
}

QString ScambioSDI::Invia_A_SDI_Documento_Singolo(IDocumentoDM& DBDoc) {
  Comando();
  Lavoro lavoro(dm_);
  return Documento(DBDoc, Modo::Invio, QString(), lavoro);
}

QString ScambioSDI::CreaXml_Documento_Singolo(IDocumentoDM& DBDoc, const QString& destinazione) {
  Comando();
  Lavoro lavoro(dm_);
  return Documento(DBDoc, Modo::SoloFile, destinazione, lavoro);
}

void ScambioSDI::Comando() {
  archivioPronto_ = false;
  colonne_.clear();
}

bool ScambioSDI::PreparaArchivioAllegati() {
  // A missing attachment table is made here, committed, once a command: a table made inside the
  // transaction of a document's attachment could not take its row in that same transaction.
  if (!archivioPronto_ && dm_.ConnettiDocExt())
    archivioPronto_ =
        DocSuDB(dm_.ConneDocExt, QStringLiteral("DOCUMENTI"), dm_.Cartella_Temporanea_Locale)
            .InitFrameDocSuDBSilenzioso();
  return archivioPronto_;
}

bool ScambioSDI::AllegaFile(qint64 id, const QString& file, Lavoro& lavoro) {
  // The store's reads of its structure and the attachment in one transaction of their own, or
  // in the group's.
  std::optional<TransazioneFb> transazione;
  if (PreparaArchivioAllegati()) lavoro.TransazioneEsterna(transazione);
  const bool ok = dm_.InserisciDocumentoEsternoSuDB(QStringLiteral("FRAMEDOCSUDBSTAMPA"),
                                                    QStringLiteral("DOCUMENTI"), id, file) &&
                  (!transazione || transazione->conferma());
  if (!ok) lavoro.AnnullaEsterna();
  return ok;
}

QString ScambioSDI::Documento(IDocumentoDM& DBDoc, Modo modo, const QString& destinazione,
                              Lavoro& lavoro) {
  MemTable* testa = DBDoc.TMemTesta();
  if (!testa || testa->IsEmpty()) return QStringLiteral("ERRORE: _GETDOCPA_ errore reperimento ID");
  QStringList anomalie;
  const qint64 id = testa->Value("PROGRESSIVO").toLongLong();

  if (testa->Value("NUMERAZIONE").toString().trimmed().isEmpty() &&
      testa->Value("TIPODOC_FLAG").toString() == QLatin1String("VEN")) {
    const QDate data = testa->Value("DATAEMISS").toDate();
    QList<QPair<QString, QVariant>> prima;
    for (const char* c : {"NUMERO", "SUFFISSO", "DATAEMISS", "NUMERAZIONE"})
      prima.append({QString::fromLatin1(c), testa->Value(QLatin1String(c))});
    bool numerato = DBDoc.AssegnaNumero(data, false);
    for (int k = 1; !numerato && k < kTentativiNumero && lavoro.Ricomincia(); ++k)
      numerato = DBDoc.AssegnaNumero(data, false);
    // A document whose number or deadlines could not be written leaves nothing of itself, in
    // the head shown too.
    if (!numerato || !DBDoc.GeneraScadenze(*testa, true)) {
      const QString errore = DBDoc.UltimoErrore();
      lavoro.Annulla();
      if (numerato) ScriviInTesta(*testa, prima);
      return errore + QStringLiteral("\r\n");
    }
  }
  const QString inviabile = Doc_Inviabile_A_SDI(id, false);
  QString xml, nome_file;
  qint64 progressivo = 0;
  if (inviabile != QLatin1String("OK")) {
    anomalie << inviabile;
  } else {
    QVariant codici;
    PrimoValore(dm_.Connessione,
                QStringLiteral("select CODICE_IN_STAMPA from TIPODOCEM where CODICE=?"),
                {testa->Value("TIPODOC")}, &codici);
    ScritturaFatturaPA scrittura(dm_, DBDoc, &colonne_);
    scrittura.PrimaDiChiedere = [&lavoro] { lavoro.PrimaDiChiedere(); };
    scrittura.CreaXMLPA(codici.toInt(), xml, nome_file, progressivo, anomalie);
  }

  // The file first: an invoice that could not be kept is neither sent nor marked.
  QString file, aParte;
  if (anomalie.isEmpty()) {
    const QString cartella =
        modo == Modo::SoloFile && !destinazione.isEmpty()
            ? destinazione
            : QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("FPATemp"));
    file = QDir(cartella).filePath(QFileInfo(nome_file).fileName());
    aParte = lavoro.PercorsoFile(file);
    if (!lavoro.SalvaFile(xml, aParte))
      anomalie << QStringLiteral("Impossibile salvare il file: ") + file;
  }

  qint64 seriale = 0;
  bool inviato = false;
  if (anomalie.isEmpty() && modo == Modo::Invio) {
    QString url, utente, password, errore;
    if (!CredenzialiServizio(url, utente, password, errore)) {
      anomalie << errore;
    } else if (!url.isEmpty()) {
      // Nobody waits on this document's locks while the service answers.
      lavoro.Intermedio();
      const QString risposta =
          dm_.Lancia_DLL_FE(QString(), QStringLiteral("FTPASENDDOCUMENT"),
                            QVariantList{url, utente, password, xml})
              .toString();
      if (!risposta.contains(QLatin1String("<codice>OK</codice>")) ||
          !risposta.contains(QLatin1String("<seriale>"))) {
        anomalie << risposta;
      } else {
        bool ok = false;
        seriale = TestoTra(risposta, QStringLiteral("<seriale>"), QStringLiteral("</seriale>"))
                      .trimmed()
                      .toLongLong(&ok);
        if (!ok) {
          seriale = 0;
          anomalie << QStringLiteral("Errore di conversione \"seriale documento\"");
        } else {
          inviato = true;
        }
      }
    }
  }
  // A refused document keeps its number, its deadlines and the progressive it consumed.
  const auto conferma = [&lavoro](const QString& esito) {
    QString errore;
    return lavoro.Conferma(errore) ? esito : esito + errore + QStringLiteral("\r\n");
  };
  if (!anomalie.isEmpty()) {
    QString r;
    for (const QString& a : anomalie) r += a + QStringLiteral("\r\n");
    return conferma(r);
  }

  if (!AllegaFile(id, aParte, lavoro))
    return conferma(QStringLiteral("Impossibile salvare il file: ") + file + QStringLiteral("\r\n"));

  const QString stato = inviato ? QStringLiteral("INVIATA") : QStringLiteral("XML");
  if (modo == Modo::Invio && !inviato) {
    // No service configured: the invoice is made and kept, its state stays as it was.
    const QString esito = conferma(QString());
    dm_.interazione().Messaggio(QString::fromUtf8(kNonConfigurato), TMInformazione,
                                QStringLiteral("Ok"));
    return esito.isEmpty() ? QStringLiteral("OK") : esito;
  }
  QString errore;
  const bool scritto =
      inviato ? EseguiControllato(dm_.Connessione,
                                  QStringLiteral("update DOCT set FEL_SERIALE=?, FEL_ULTSTATO=?, "
                                                 "FEL_DATAULTSTATO=current_date, FEL_PROGRINVIO=? "
                                                 "where PROGRESSIVO=?"),
                                  {seriale, stato, progressivo, id}, &errore)
              : EseguiControllato(dm_.Connessione,
                                  QStringLiteral("update DOCT set FEL_ULTSTATO=?, "
                                                 "FEL_DATAULTSTATO=current_date, FEL_PROGRINVIO=? "
                                                 "where PROGRESSIVO=?"),
                                  {stato, progressivo, id}, &errore);
  if (!scritto) return conferma(errore + QStringLiteral("\r\n"));
  if (!lavoro.Conferma(errore)) return errore + QStringLiteral("\r\n");
  QList<QPair<QString, QVariant>> valori = {{QStringLiteral("FEL_ULTSTATO"), stato},
                                            {QStringLiteral("FEL_DATAULTSTATO"), QDate::currentDate()},
                                            {QStringLiteral("FEL_PROGRINVIO"), progressivo}};
  if (inviato) valori.prepend({QStringLiteral("FEL_SERIALE"), seriale});
  ScriviInTesta(*testa, valori);
  return QStringLiteral("OK");
}

QString ScambioSDI::Invia_A_SDI_DocumentiSelezionati(const QStringList& L) {
  return Lista(L, Modo::Invio, QString(), {});
}

QString ScambioSDI::CreaXml_DocumentiSelezionati(const QStringList& L, const QString& destinazione,
                                                 const EsitoDocumento& dopoOgni) {
  return Lista(L, Modo::SoloFile, destinazione, dopoOgni);
}

QString ScambioSDI::Lista(const QStringList& L, Modo modo, const QString& destinazione,
                          const EsitoDocumento& dopoOgni) {
  Comando();
  QString risultato;
  const auto consegna = [&risultato, &dopoOgni](qint64 id, const QString& r) {
    const QString testo = r == QLatin1String("OK")
                              ? QString()
                              : QStringLiteral("\rDoc.: ") + QString::number(id) + u'\r' + r + u'\r';
    risultato += testo;
    if (dopoOgni) dopoOgni(testo);
  };
  // One headless module for the whole list: each load replaces what the previous one held, as
  // when a card loads its document again.
  std::optional<TDMDocumento_RK> doc;
  int ricercheLette = -1;
  const auto uno = [&](qint64 id, Lavoro& lavoro) {
    lavoro.IniziaDocumento();
    if (!doc) doc.emplace(dm_);
    // A group's documents are read in one snapshot: its lookup tables are read once.
    if (lavoro.InGruppo() && lavoro.Istantanea() != ricercheLette) {
      doc->TieniRicerche(true);
      ricercheLette = lavoro.Istantanea();
    }
    if (!doc->CaricaDocumento(id) || !doc->TMemTesta() || doc->TMemTesta()->IsEmpty()) {
      lavoro.Annulla();
      return doc->UltimoErrore().isEmpty() ? QStringLiteral("ERRORE: _GETDOCPA_ errore reperimento ID")
                                           : doc->UltimoErrore();
    }
    return Documento(*doc, modo, destinazione, lavoro);
  };
  // The files of a list are made durable a group at a time; a sending waits for the service
  // document by document anyway.
  std::optional<Lavoro> gruppo;
  if (modo == Modo::SoloFile) gruppo.emplace(dm_, consegna, DurataGruppoMs);
  for (const QString& voce : L) {
    const qint64 id = voce.trimmed().toLongLong();
    if (id <= 0) continue;
    if (gruppo) {
      gruppo->Esito(id, uno(id, *gruppo));
      if (gruppo->GruppoPieno()) gruppo->Chiudi();
      continue;
    }
    Lavoro lavoro(dm_);
    consegna(id, uno(id, lavoro));
  }
  if (gruppo) gruppo->Chiudi();
  return risultato;
}

void ScambioSDI::AggiornaStatoDocumento(const QString& seriale, MemTable* TMemDoc) {
  QString url, utente, password, errore;
  if (!CredenzialiServizio(url, utente, password, errore)) return;
  const QString risposta =
      dm_.Lancia_DLL_FE(QString(), QStringLiteral("FTPAREADACTIVEDOCUMENT"),
                        QVariantList{url, utente, password, seriale})
          .toString();
  if (risposta.contains(QLatin1String("<array_lista></array_lista>"))) return;
  QDomDocument d;
  if (!d.setContent(risposta)) return;
  const QDomElement lista = Figlio(Figlio(d.documentElement(), "array_lista"), "lista");
  const QString se_stato = Figlio(lista, "se_stato").text().trimmed().toUpper();
  const QString se_coda = Figlio(lista, "se_coda").text().trimmed().toUpper();
  if (se_stato.isEmpty() || se_stato == QLatin1String("FALSE") || se_coda == QLatin1String("TRUE"))
    return;
  QList<StatoSDI> stati;
  for (QDomElement s = Figlio(Figlio(lista, "array_stati"), "stati"); !s.isNull();
       s = s.nextSiblingElement(QStringLiteral("stati")))
    stati.append({QDateTime::fromString(Figlio(s, "data_inserimento").text().trimmed(),
                                        QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                  Figlio(s, "stato").text().trimmed()});
  const StatoSDI* scelto = StatoDecisivo(stati);
  if (!scelto) return;
  const QString testo = TestoStatoSDI(scelto->stato);
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("update DOCT set FEL_ULTSTATO=?, FEL_DATAULTSTATO=? "
                                        "where FEL_SERIALE=?"),
                         {testo, scelto->data.date(), seriale.toLongLong()}))
    return;
  if (!TMemDoc) return;
  const int campo = TMemDoc->FindField(QStringLiteral("FEL_SERIALE"));
  if (campo < 0) return;
  for (bool r = TMemDoc->First(); r && !TMemDoc->Eof(); r = TMemDoc->Next()) {
    if (TMemDoc->Value(campo).toString() != seriale) continue;
    TMemDoc->Edit();
    TMemDoc->SetValue(QStringLiteral("FEL_ULTSTATO"), testo);
    TMemDoc->SetValue(QStringLiteral("FEL_DATAULTSTATO"), scelto->data.date());
    TMemDoc->Post();
  }
}

}  // namespace orv
