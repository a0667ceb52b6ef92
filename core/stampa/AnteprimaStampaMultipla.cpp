/*
 * Carries one print, e-mail or forward action through a list of document ids, with a single set of
 * print settings for the whole run. Apri fills the settings from the first usable id and works out
 * the user's rights, so it has to come before Esegui. Esegui posts the settings, settles
 * destination and recipient, then hands the ids to StampaDocumento one by one. They all go through
 * the one document module, whose head table the later steps read. A document that fails a step is
 * noted by Salta and the loop goes on, so the reasons are shown together at the end.
 */
#include "core/stampa/AnteprimaStampaMultipla.h"

#include <QFileInfo>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/stampa/RegoleStampa.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// The agents' distinct addresses; one empty address when there are none.
QStringList IndirizziAgenti(const QSqlDatabase& db) {
  QStringList indirizzi;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (q.exec(QStringLiteral("Select distinct(email) from soggetti where tiposogg='A'")))
    while (q.next()) {
      const QString e = q.value(0).toString().trimmed();
      // The query compares the stored text, so two addresses that differ only by outer blanks both
      // come back; this test merges them once trimmed.
      if (!indirizzi.contains(e)) indirizzi << e;
    }
  // A failed query ends here too. The caller offers the first entry as the default answer, so the
  // list is never handed over empty.
  if (indirizzi.isEmpty()) indirizzi << QString();
  return indirizzi;
}

}  // namespace

// The last argument, false, makes the settings temporary: AfterPost then neither asks about
// keeping them nor writes to TIPODOCEM.
AnteprimaStampaMultipla::AnteprimaStampaMultipla(TDM_RK& dm, std::unique_ptr<IDocumentoDM> DBDoc,
                                                 QStringList lista, const QStringList& stampanti)
    : Lista_A(std::move(lista)),
      dm_(dm),
      doc_(std::move(DBDoc)),
      impostazioni_(std::make_unique<ImpostazioniStampa>(dm.Connessione, dm.interazione(),
                                                         stampanti, false)) {}

AnteprimaStampaMultipla::~AnteprimaStampaMultipla() {
  if (doc_) doc_->CloseAllTabelle(true);
}

void AnteprimaStampaMultipla::Apri() {
  Data = QDate::currentDate();
  ImpostaData = true;
  for (const QString& t : Lista_A) {
    bool ok = false;
    // Entries that are not positive numbers are passed over: with "", "0", "57" it is document 57
    // that decides the settings.
    const qint64 id = t.trimmed().toLongLong(&ok);
    if (!ok || id <= 0) continue;
    doc_->CaricaDocumento(id);
    break;
  }
  MemTable* testa = doc_->TMemTesta();
  const QString tipo = testa && testa->Active() ? testa->Value("TIPODOC").toString() : QString();
  if (!impostazioni_->Carica(tipo))
    dm_.interazione().Messaggio(QStringLiteral("Impossibile leggere le impostazioni di stampa del "
                                               "tipo di documento.\r") +
                                    impostazioni_->UltimoErrore(),
                                TMErrore, QStringLiteral("Ok"));
  abilitazioni_ = Abilitazioni{};
  // One right governs both printing and e-mailing; forwarding has its own.
  if (DirittoNegato(dm_, QStringLiteral("STAMPA_DOC"))) abilitazioni_.email = abilitazioni_.stampa = false;
  if (DirittoNegato(dm_, QStringLiteral("INOLTRA_DOC"))) abilitazioni_.inoltra = false;
}

bool AnteprimaStampaMultipla::Esegui(Pulsante p) {
  if (p == Esci) return true;
  if ((p == Stampa && !abilitazioni_.stampa) || (p == EMail && !abilitazioni_.email) ||
      (p == Inoltra && !abilitazioni_.inoltra))
    return false;
  // Posting comes before the printer is read, because BeforePost fills in a blank printer.
  impostazioni_->Posta();
  const QString destinazione =
      p == Stampa ? impostazioni_->Stampante() : QString::fromLatin1(DestinazioneEMail);
  QString inoltro;
  if (p == Inoltra) {
    // Forwarding uses the e-mail destination and differs only in its recipient: one address,
    // chosen here, replaces that of every document. Cancelling or leaving it blank ends the action
    // before any document is loaded.
    const QStringList indirizzi = IndirizziAgenti(dm_.Connessione);
    QVariant scelto;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::ListaModificabile),
                      QString::fromUtf8(CaptionEmailDestinatario), indirizzi, QVariant(),
                      indirizzi.value(0), scelto, true) != 1)
      return false;
    inoltro = scelto.toString().trimmed();
    if (inoltro.isEmpty()) return false;
  }
  // Cleared only now, so a cancelled forward keeps the list of the previous run.
  saltati_.clear();
  Interazione& ui = dm_.interazione();
  {
    // The inner block ends the life of this object before the message below appears.
    const Attesa attesa(ui);
    for (const QString& t : Lista_A) {
      bool ok = false;
      const qint64 id = t.trimmed().toLongLong(&ok);
      if (ok && id > 0) StampaDocumento(id, destinazione, p == Inoltra ? &inoltro : nullptr);
    }
  }
  if (!saltati_.isEmpty())
    ui.Messaggio(QString::fromUtf8(TestoDocumentiSaltati) + u'\r' + saltati_.join(u'\r'), TMAvviso,
                 QStringLiteral("Ok"));
  return true;
}

// After a failed load the head may not hold the requested document, so its type and number are
// quoted only if PROGRESSIVO matches the id; otherwise the id alone identifies it.
void AnteprimaStampaMultipla::Salta(qint64 id, const QString& motivo) {
  MemTable* testa = doc_->TMemTesta();
  const bool caricato = testa && testa->Active() && !testa->IsEmpty() &&
                        testa->Value("PROGRESSIVO").toLongLong() == id;
  if (!caricato) {
    saltati_ << QStringLiteral("documento %1: %2").arg(id).arg(motivo);
    return;
  }
  QString tipo = testa->Value("_DESCRTIPODOC").toString().trimmed();
  if (tipo.isEmpty()) tipo = testa->Value("TIPODOC").toString().trimmed();
  const QString numero = testa->Value("NUMERAZIONE").toString().trimmed();
  // The two-argument call fills %1 and %2 together, then the others take %3 and %4, as in "Fattura
  // nr. 7 (documento 12): non trovato".
  saltati_ << QStringLiteral("%1 %2 (documento %3): %4")
                  .arg(tipo, numero.isEmpty() ? QStringLiteral("non numerato")
                                              : QStringLiteral("nr. ") + numero)
                  .arg(id)
                  .arg(motivo);
}

void AnteprimaStampaMultipla::StampaDocumento(qint64 id, const QString& destinazione,
                                              const QString* inoltro) {
  if (!doc_->CaricaDocumento(id)) {
    Salta(id, QStringLiteral("impossibile caricarlo (") + doc_->UltimoErrore() + u')');
    return;
  }
  MemTable* testa = doc_->TMemTesta();
  if (!testa || !testa->Active() || testa->IsEmpty()) {
    Salta(id, QStringLiteral("non trovato"));
    return;
  }
  const QString destinatario =
      inoltro ? *inoltro : EmailSoggetto(dm_.Connessione, testa->Value("FILIDESTDOC").toLongLong());
  const QString modulo = ModuloStampaTipo(dm_.Connessione, testa->Value("TIPODOC").toString());
  const QString file = modulo.isEmpty() ? QString() : dm_.ScaricaTemplate(modulo, true);
  // An empty template name gives an empty path, which fails this test as well. The check stands
  // before AssegnaNumero so that a document without a template is not given a number.
  if (!QFileInfo(file).isFile()) {
    Salta(id, modulo.isEmpty() ? QStringLiteral("il tipo di documento non ha un template di stampa")
                               : QString::fromUtf8(TestoTemplateNonTrovato) + QStringLiteral(" (") +
                                     modulo + u')');
    return;
  }
  const QDate data = ImpostaData ? Data : testa->Value("DATACREAZ").toDate();
  const bool vendita = testa->Value("TIPODOC_FLAG").toString().trimmed() == QLatin1String("VEN");
  if (!doc_->AssegnaNumero(data, vendita)) {
    Salta(id, QStringLiteral("numerazione non riuscita (") + doc_->UltimoErrore() + u')');
    return;
  }
  if (!doc_->GeneraScadenze(*testa, false)) {
    Salta(id, QStringLiteral("scadenze non generate (") + doc_->UltimoErrore() + u')');
    return;
  }
  StampaConImpostazioni(dm_, *doc_, *impostazioni_, file, destinazione, false, destinatario);
}

}  // namespace orv
