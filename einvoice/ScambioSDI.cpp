#include "einvoice/ScambioSDI.h"

#include <QDir>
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

}  // namespace

// The work of one document on the main connection in one transaction: its load, number and
// deadlines, the writer's reads and progressive, its state. Each commit reaches the disk, so one
// for the document instead of one per statement. Whatever shows the user something to answer
// first commits the work done and goes on in a new transaction: no desk waits on the series' or
// the parameters' lock while a person reads. Inside a transaction of the caller's it only joins.
class ScambioSDI::Lavoro : public Interazione {
 public:
  explicit Lavoro(TDM_RK& dm) : dm_(dm), sotto_(dm.interazione()) {
    propria_ = &sotto_ != &InterazioneAttiva();
    transazione_.emplace(dm.Connessione);
    dm_.setInterazione(this);
  }
  ~Lavoro() override {
    dm_.setInterazione(propria_ ? &sotto_ : nullptr);
    transazione_.reset();  // rolls back what was not confirmed
  }
  Lavoro(const Lavoro&) = delete;
  Lavoro& operator=(const Lavoro&) = delete;

  // Keeps the work done and goes on in a new transaction: before the user is asked and
  // before the service is called.
  void Intermedio() {
    if (!transazione_->propria()) return;
    QString e;
    if (!transazione_->conferma(&e) && errore_.isEmpty()) errore_ = e;
    transazione_.emplace(dm_.Connessione);
  }
  // Drops the work done and starts again; false inside the caller's transaction.
  bool Ricomincia() {
    if (!transazione_->propria()) return false;
    transazione_->annulla();
    transazione_.emplace(dm_.Connessione);
    return transazione_->propria();
  }
  void Annulla() { transazione_->annulla(); }
  // The work kept; false with the engine's words when a commit of it was refused.
  bool Conferma(QString& errore) {
    if (!errore_.isEmpty()) {
      transazione_->annulla();
      errore = errore_;
      return false;
    }
    return transazione_->conferma(&errore);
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
    if (sotto_.ConSchermo()) Intermedio();
  }

 private:
  TDM_RK& dm_;
  Interazione& sotto_;
  bool propria_ = false;  // the main data module had an interaction of its own
  std::optional<TransazioneFb> transazione_;
  QString errore_;  // a refused intermediate commit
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

bool ScambioSDI::AllegaFile(qint64 id, const QString& file) {
  // The store's reads of its structure and the attachment in one transaction of their own.
  std::optional<TransazioneFb> transazione;
  if (PreparaArchivioAllegati()) transazione.emplace(dm_.ConneDocExt);
  return dm_.InserisciDocumentoEsternoSuDB(QStringLiteral("FRAMEDOCSUDBSTAMPA"),
                                           QStringLiteral("DOCUMENTI"), id, file) &&
         (!transazione || transazione->conferma());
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
  QString file;
  if (anomalie.isEmpty()) {
    const QString cartella =
        modo == Modo::SoloFile && !destinazione.isEmpty()
            ? destinazione
            : QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("FPATemp"));
    file = QDir(cartella).filePath(QFileInfo(nome_file).fileName());
    if (!SalvaTestoSuFile(xml, file) || !QFileInfo::exists(file))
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

  if (!AllegaFile(id, file))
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
  return Lista(L, Modo::Invio, QString());
}

QString ScambioSDI::CreaXml_DocumentiSelezionati(const QStringList& L,
                                                 const QString& destinazione) {
  return Lista(L, Modo::SoloFile, destinazione);
}

QString ScambioSDI::Lista(const QStringList& L, Modo modo, const QString& destinazione) {
  Comando();
  QString risultato;
  // One headless module for the whole list: each load replaces what the previous one held, as
  // when a card loads its document again.
  std::optional<TDMDocumento_RK> doc;
  for (const QString& voce : L) {
    const qint64 id = voce.trimmed().toLongLong();
    if (id <= 0) continue;
    Lavoro lavoro(dm_);
    if (!doc) doc.emplace(dm_);
    QString r;
    if (!doc->CaricaDocumento(id) || !doc->TMemTesta() || doc->TMemTesta()->IsEmpty())
      r = doc->UltimoErrore().isEmpty() ? QStringLiteral("ERRORE: _GETDOCPA_ errore reperimento ID")
                                        : doc->UltimoErrore();
    else
      r = Documento(*doc, modo, destinazione, lavoro);
    if (r != QLatin1String("OK"))
      risultato += QStringLiteral("\rDoc.: ") + QString::number(id) + u'\r' + r + u'\r';
  }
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
