/*
 * Takes one loaded document through saving, numbering, printing, e-mailing and sending to the
 * exchange. Apri prepares the settings, the recipient and the enabled actions; Esegui then starts
 * each button with PostaTutto and goes no further if that fails. Printing and e-mailing check the
 * template first, then number the document and generate its deadlines, and only then run the
 * report. The document module and its head table are shared by all these steps, so what one step
 * writes is what the next one reads. Whether the exchange is available is worked out again after
 * numbering and after sending.
 */
#include "core/stampa/AnteprimaStampaSingola.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/datamodule/TDM_RK.h"
#include "core/stampa/RegoleStampa.h"
#include "core/util/FileCsvExcel.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// Insert and edit both count as pending. PostaTutto uses this to skip saving an untouched head,
// ModificaTemplate to avoid calling Edit on a row already being edited.
bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

}  // namespace

// The last argument, true, lets the settings object offer to keep changed settings as the defaults
// of the document type.
AnteprimaStampaSingola::AnteprimaStampaSingola(TDM_RK& dm, IDocumentoDM& doc,
                                               const QStringList& stampanti)
    : DBDoc(doc),
      dm_(dm),
      impostazioni_(std::make_unique<ImpostazioniStampa>(dm.Connessione, dm.interazione(),
                                                         stampanti, true)) {}

AnteprimaStampaSingola::~AnteprimaStampaSingola() = default;

void AnteprimaStampaSingola::Apri() {
  Interazione& ui = dm_.interazione();
  MemTable* testa = DBDoc.TMemTesta();
  ListaTemplate = ListaTemplateStampa(dm_.Connessione, QStringLiteral("RTM"));
  // A failed load is only reported; the recipient and the rights below are still worked out.
  if (!impostazioni_->Carica(testa ? testa->Value("TIPODOC").toString() : QString()))
    ui.Messaggio(QStringLiteral("Impossibile leggere le impostazioni di stampa del tipo di "
                                "documento.\r") +
                     impostazioni_->UltimoErrore(),
                 TMErrore, QStringLiteral("Ok"));
  DestMail = testa ? EmailSoggetto(dm_.Connessione, testa->Value("FILIDESTDOC").toLongLong())
                   : QString();
  abilitazioni_ = Abilitazioni{};
  // The order matters: the address decides on e-mail first, then a denied right switches off all
  // five actions, and the exchange is queried only if its flag is still on.
  abilitazioni_.email = !DestMail.isEmpty();
  if (DirittoNegato(dm_, QStringLiteral("STAMPA_DOC")))
    abilitazioni_ = Abilitazioni{false, false, false, false, false};
  if (abilitazioni_.sdi) AggiornaSDI();
}

void AnteprimaStampaSingola::AggiornaSDI() {
  // The right is tested again because numbering and sending also call this method, and the
  // assignment below could otherwise turn on an action that Apri had switched off.
  if (DirittoNegato(dm_, QStringLiteral("STAMPA_DOC"))) return;
  MemTable* testa = DBDoc.TMemTesta();
  abilitazioni_.sdi =
      testa && dm_.Doc_Inviabile_A_SDI(testa->Value("PROGRESSIVO").toLongLong(), false) ==
                   QLatin1String("OK");
}

bool AnteprimaStampaSingola::PostaTutto() {
  Interazione& ui = dm_.interazione();
  // Reset on each call, so the window does not react to a missing VAT code that has since been
  // filled in.
  mancaIvaTrasporto = false;
  impostazioni_->Posta();
  MemTable* testa = DBDoc.TMemTesta();
  // Without a pending change in the head there is nothing to save, and the action may run.
  if (!testa || !InModifica(*testa)) return true;
  // Charges of 10 with a blank VAT code stop the save; charges of 0 need no code.
  if (testa->Value("TRASPORTO").toDouble() > 0 &&
      testa->Value("CODIVATRASP").toString().trimmed().isEmpty()) {
    ui.Messaggio(QString::fromUtf8(MsgIvaTrasporto), TMAvviso, QStringLiteral("Ok"));
    mancaIvaTrasporto = true;
    return false;
  }
  // A document that could not be saved is neither numbered nor printed: what would leave the
  // program is not what the database holds.
  if (!testa->Post() || dm_.SalvaDocumento(DBDoc) < 0) {
    // The document module's error is preferred; when it is empty, the failure is explained by the
    // head table's own error.
    const QString motivo = DBDoc.UltimoErrore().isEmpty() ? testa->UltimoErrore() : DBDoc.UltimoErrore();
    ui.Messaggio(QStringLiteral("Impossibile salvare il documento.\r") + motivo, TMErrore,
                 QStringLiteral("Ok"));
    return false;
  }
  // Deadlines are regenerated, with forcing, only for a saved document that has a number. One
  // without a number gets them later from Numera.
  if (testa->Value("PROGRESSIVO").toLongLong() > 0 &&
      !testa->Value("NUMERAZIONE").toString().trimmed().isEmpty())
    GeneraScadenze(true);  // the document is saved: the action still runs
  return true;
}

// Needs a head table: the callers test the pointer before they get here. EseguiNumerazione calls
// this only when the number is blank, while printing and e-mailing call it whatever the number is.
bool AnteprimaStampaSingola::Numera() {
  MemTable& testa = *DBDoc.TMemTesta();
  const bool vendita = testa.Value("TIPODOC_FLAG").toString().trimmed() == QLatin1String("VEN");
  if (!DBDoc.AssegnaNumero(testa.Value("DATAEMISS").toDate(), vendita)) {
    dm_.interazione().Messaggio(QStringLiteral("Impossibile numerare il documento.\r") +
                                    DBDoc.UltimoErrore(),
                                TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return GeneraScadenze(false);
}

// Reports a failure itself and returns it. Numera passes the result on, which stops a print;
// PostaTutto ignores it.
bool AnteprimaStampaSingola::GeneraScadenze(bool forza) {
  if (DBDoc.GeneraScadenze(*DBDoc.TMemTesta(), forza)) return true;
  dm_.interazione().Messaggio(QStringLiteral("Impossibile generare le scadenze del documento.\r") +
                                  DBDoc.UltimoErrore(),
                              TMErrore, QStringLiteral("Ok"));
  return false;
}

void AnteprimaStampaSingola::EseguiNumerazione() {
  MemTable* testa = DBDoc.TMemTesta();
  // An existing number is left alone, but the exchange flag is refreshed either way.
  if (testa && testa->Value("NUMERAZIONE").toString().trimmed().isEmpty()) Numera();
  AggiornaSDI();
}

QString AnteprimaStampaSingola::FileTemplate() {
  return dm_.ScaricaTemplate(impostazioni_->ModuloStampa(), true);
}

void AnteprimaStampaSingola::Stampa_(const QString& file, const QString& destinazione,
                                     bool anteprimaMail, const QString& destinatario) {
  StampaConImpostazioni(dm_, DBDoc, *impostazioni_, file, destinazione, anteprimaMail, destinatario);
}

void AnteprimaStampaSingola::InviaAlSDI() {
  MemTable& testa = *DBDoc.TMemTesta();
  Interazione& ui = dm_.interazione();
  const QString esito = dm_.Invia_A_SDI_Documento_Singolo(DBDoc);
  if (esito != QLatin1String("OK")) {
    // Any answer other than "OK" is the error text itself. It is written to a file named after the
    // id, such as Errori_Generazione_FE_15.txt, attached to the document and shown; if the file
    // cannot be written, the text goes into a message instead.
    const qint64 id = testa.Value("PROGRESSIVO").toLongLong();
    const QString file = QDir(QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("Errori_FE")))
                             .filePath(QStringLiteral("Errori_Generazione_FE_%1.txt").arg(id));
    if (SalvaTestoSuFile(esito, file)) {
      dm_.InserisciDocumentoEsternoSuDB(QStringLiteral("FRAMEDOCSUDBSTAMPA"),
                                        QStringLiteral("DOCUMENTI"), id, file);
      ui.MostraFile(file);
    } else {
      ui.Messaggio(esito, TMErrore, QStringLiteral("Ok"));
    }
  }
  AggiornaSDI();
}

AnteprimaStampaSingola::Esito AnteprimaStampaSingola::Esegui(Pulsante p) {
  // This applies to Esci as well: a failed save keeps the window open.
  if (!PostaTutto()) return Esito::Resta;
  Interazione& ui = dm_.interazione();
  MemTable* testa = DBDoc.TMemTesta();
  switch (p) {
    case Esci:
      return Esito::Chiudi;
    case Numerazione:
      EseguiNumerazione();
      return Esito::Resta;
    case SDI:
      if (!testa || testa->Value("NUMERAZIONE").toString().trimmed().isEmpty()) {
        ui.Messaggio(QString::fromUtf8(MsgXmlNonNumerato), TMAvviso, QStringLiteral("Ok"));
        return Esito::Resta;
      }
      InviaAlSDI();
      // The window closes whether or not the sending succeeded, since InviaAlSDI has already shown
      // any error.
      return Esito::Chiudi;
    case Anteprima:
    case EMail:
    case Stampa: {
      if (!testa) return Esito::Resta;
      const QString file = FileTemplate();
      if (!QFileInfo(file).isFile()) {
        ui.Messaggio(MessaggioTemplateNonTrovato(file.isEmpty() ? impostazioni_->ModuloStampa() : file),
                     TMErrore, QStringLiteral("Ok"));
        return Esito::Resta;
      }
      // A preview leaves the number untouched. The template was checked above, so a missing one
      // cannot cost a number.
      if (p != Anteprima && !Numera()) return Esito::Resta;
      const QString destinazione = p == Anteprima ? QString::fromLatin1(DestinazioneAnteprima)
                                   : p == EMail   ? QString::fromLatin1(DestinazioneEMail)
                                                  : impostazioni_->Stampante();
      Stampa_(file, destinazione, p != Anteprima, DestMail);
      return p == Anteprima ? Esito::Resta : Esito::Chiudi;
    }
  }
  return Esito::Resta;
}

// Differs from the EMail button in that it does not call Numera: the copy goes out with the number
// the document has, if any.
void AnteprimaStampaSingola::InviaCopiaCortesia() {
  if (!PostaTutto()) return;
  const QString file = FileTemplate();
  if (!QFileInfo(file).isFile()) {
    dm_.interazione().Messaggio(
        MessaggioTemplateNonTrovato(file.isEmpty() ? impostazioni_->ModuloStampa() : file),
        TMErrore, QStringLiteral("Ok"));
    return;
  }
  Stampa_(file, QString::fromLatin1(DestinazioneEMail), true, DestMail);
}

void AnteprimaStampaSingola::GeneraFileXML(const QString& cartella) {
  if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) return;
  MemTable* testa = DBDoc.TMemTesta();
  if (!testa) return;
  Interazione& ui = dm_.interazione();
  // Stays 1 when the type cannot be read or has no row. The value comes from the stored type, not
  // from the settings row shown in the window.
  int codici = 1;
  {
    QueryDataSet tipo(dm_.Connessione);
    tipo.SetSQL(QStringLiteral("select CODICE_IN_STAMPA from TIPODOCEM where CODICE=:P0"));
    tipo.SetParametro(QStringLiteral("P0"), testa->Value("TIPODOC").toString());
    if (tipo.Open() && !tipo.IsEmpty()) codici = tipo.Value(0).toInt();
  }
  QString xml, numero, nome;
  QStringList anomalie;
  dm_.CreaXMLPA(DBDoc, codici, xml, anomalie, numero, nome);
  const QDir dir(cartella);
  // The name comes from the document's data: it must stay a plain file in the chosen folder.
  const QString semplice = QFileInfo(nome).fileName();
  // A name passes only if it has no folder part and no leading dot: "a/b.xml" is cut to "b.xml",
  // which differs from the original, and ".xml" is refused. With anomalies already present the
  // name is not used, so it is not checked.
  if (anomalie.isEmpty() && (semplice.isEmpty() || semplice != nome || semplice.startsWith(u'.')))
    anomalie << QStringLiteral("Nome del file XML non valido: ") + nome;
  if (!anomalie.isEmpty()) {
    const QString file = dir.filePath(
        QStringLiteral("Errori_Generazione_FE_%1.txt").arg(testa->Value("PROGRESSIVO").toLongLong()));
    if (SalvaTestoSuFile(anomalie.join(QStringLiteral("\r\n")), file))
      ui.MostraFile(file);
    else
      ui.Messaggio(QStringLiteral("Impossibile scrivere il file: ") + file, TMErrore,
                   QStringLiteral("Ok"));
    return;
  }
  const QString file = dir.filePath(semplice);
  // An export of the same name is removed just before the new one is written; the anomaly branch
  // above returns earlier and leaves it in place.
  QFile::remove(file);
  if (!SalvaTestoSuFile(xml, file))
    ui.Messaggio(QStringLiteral("Impossibile scrivere il file: ") + file, TMErrore,
                 QStringLiteral("Ok"));
}

void AnteprimaStampaSingola::CreaFileXLS() { dm_.DocumentoToStampaXLS(DBDoc); }

void AnteprimaStampaSingola::ModificaTemplate() {
  QString file = FileTemplate();
  if (!QFileInfo(file).isFile()) {
    if (dm_.interazione().Messaggio(QString::fromUtf8(DomandaTemplateNonValido), TMDomanda,
                                    QStringLiteral("Sì;No")) != PrimoPulsante)
      return;
    // If no picker is set, the path is empty and the command ends on the next line.
    file = scegliFileTemplate ? scegliFileTemplate() : QString();
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  }
  // Saving waits until a template is settled, so giving up the choice saves nothing. It must
  // precede the next line, which takes its options from the settings PostaTutto has just posted.
  if (!PostaTutto()) return;
  dm_.PreparaStampaDocumento(DBDoc, impostazioni_->Opzioni());
  const QString predefinito = dm_.ModificaTemplateDocumento(DBDoc, file, ListaTemplate);
  if (predefinito.isEmpty()) return;
  MemTable& t = impostazioni_->TMemImpostazioni();
  if (t.IsEmpty()) return;
  // The new default is left pending in the row. The next Posta stores it, and AfterPost then asks
  // whether to keep it for the type.
  if (!InModifica(t)) t.Edit();
  t.SetValue(QStringLiteral("MODULOSTAMPA"), predefinito);
}

}  // namespace orv
