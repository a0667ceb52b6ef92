#include "einvoice/ScambioSDI.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/FileCsvExcel.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "einvoice/ScritturaFatturaPA.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Segreti.h"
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

}  // namespace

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
  return Documento(DBDoc, Modo::Invio, QString());
}

QString ScambioSDI::CreaXml_Documento_Singolo(IDocumentoDM& DBDoc, const QString& destinazione) {
  return Documento(DBDoc, Modo::SoloFile, destinazione);
}

QString ScambioSDI::Documento(IDocumentoDM& DBDoc, Modo modo, const QString& destinazione) {
  MemTable* testa = DBDoc.TMemTesta();
  if (!testa || testa->IsEmpty()) return QStringLiteral("ERRORE: _GETDOCPA_ errore reperimento ID");
  QStringList anomalie;
  const qint64 id = testa->Value("PROGRESSIVO").toLongLong();

  if (testa->Value("NUMERAZIONE").toString().trimmed().isEmpty() &&
      testa->Value("TIPODOC_FLAG").toString() == QLatin1String("VEN")) {
    if (!DBDoc.AssegnaNumero(testa->Value("DATAEMISS").toDate(), false) ||
        !DBDoc.GeneraScadenze(*testa, true))
      return DBDoc.UltimoErrore() + QStringLiteral("\r\n");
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
    ScritturaFatturaPA(dm_, DBDoc).CreaXMLPA(codici.toInt(), xml, nome_file, progressivo,
                                             anomalie);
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
  if (!anomalie.isEmpty()) {
    QString r;
    for (const QString& a : anomalie) r += a + QStringLiteral("\r\n");
    return r;
  }

  if (!dm_.InserisciDocumentoEsternoSuDB(QStringLiteral("FRAMEDOCSUDBSTAMPA"),
                                         QStringLiteral("DOCUMENTI"), id, file))
    return QStringLiteral("Impossibile salvare il file: ") + file + QStringLiteral("\r\n");

  const QString stato = inviato ? QStringLiteral("INVIATA") : QStringLiteral("XML");
  if (modo == Modo::Invio && !inviato) {
    // No service configured: the invoice is made and kept, its state stays as it was.
    dm_.interazione().Messaggio(QString::fromUtf8(kNonConfigurato), TMInformazione,
                                QStringLiteral("Ok"));
    return QStringLiteral("OK");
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
  if (!scritto) return errore + QStringLiteral("\r\n");
  const int tag = testa->Tag;
  testa->Tag = TDMDocumento_RK::TagCaricamento;
  if (testa->State() == StatoDataSet::Consultazione) testa->Edit();
  if (inviato) testa->SetValue(QStringLiteral("FEL_SERIALE"), seriale);
  testa->SetValue(QStringLiteral("FEL_ULTSTATO"), stato);
  testa->SetValue(QStringLiteral("FEL_DATAULTSTATO"), QDate::currentDate());
  testa->SetValue(QStringLiteral("FEL_PROGRINVIO"), progressivo);
  testa->Post();
  testa->Tag = tag;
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
  QString risultato;
  for (const QString& voce : L) {
    const qint64 id = voce.trimmed().toLongLong();
    if (id <= 0) continue;
    TDMDocumento_RK doc(dm_);
    QString r;
    if (!doc.CaricaDocumento(id) || !doc.TMemTesta() || doc.TMemTesta()->IsEmpty())
      r = doc.UltimoErrore().isEmpty() ? QStringLiteral("ERRORE: _GETDOCPA_ errore reperimento ID")
                                       : doc.UltimoErrore();
    else
      r = Documento(doc, modo, destinazione);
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
