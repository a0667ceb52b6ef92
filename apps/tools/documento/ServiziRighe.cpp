/*
 * Carries out the row-number, document-link, drag-XML and head-subject commands on plain string
 * arguments and turns each result into one JSON text. Bad arguments leave through Errato with 2, a
 * refusal or a failed read or query returns 1 with its reason in motivo, and success fills uscita
 * and returns 0. NumeriRiga and SoggettoInTesta work on a scratch document that Nuovo builds in
 * memory and that ends with the call. The others use the data module's connection or, for the XML
 * values, the module itself.
 */
#include "apps/tools/documento/ServiziRighe.h"

#include "apps/tools/strumento/Json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStringDecoder>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CollegamentiDocumenti.h"
#include "documents/lifecycle/SoggettoInTesta.h"
#include "documents/services/ServiziRighe.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"

namespace orv::documento {

using strumento::RecordJson;

namespace {

int Errato(QString& motivo, const QString& testo) {
  motivo = testo;
  return 2;
}

// Nothing comes back unless the whole trimmed text is a decimal number that fits 64 bits: " 42 "
// gives 42, while "42a" and an empty text give nullopt. Callers rely on that to tell a missing
// argument from a zero.
std::optional<qint64> Intero(const QString& testo) {
  bool ok = false;
  const qint64 v = testo.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A new document of the type: its head open with one record in insert, its rows open.
std::unique_ptr<TDMDocumento_RK> Nuovo(TDM_RK& dm, const QString& tipodoc, const QString& flag) {
  // Null when a table does not open or the head refuses the new record. The head is left unposted,
  // so callers read or change it while it is still in insert.
  auto doc = std::make_unique<TDMDocumento_RK>(dm);
  for (MemTable* t : {doc->TMemTesta(), doc->TMemDett(), doc->TMemFPA()})
    if (!t->Open()) return nullptr;
  if (!doc->TMemTesta()->Append()) return nullptr;
  doc->TMemTesta()->SetValue(QStringLiteral("TIPODOC"), tipodoc);
  // An empty flag leaves TIPODOC_FLAG untouched; NumeriRiga passes none, SoggettoInTesta passes
  // the type's FLAG_SYS.
  if (!flag.isEmpty()) doc->TMemTesta()->SetValue(QStringLiteral("TIPODOC_FLAG"), flag);
  return doc;
}

// A text file as UTF-8, or as Windows-1252 when it is not valid UTF-8.
std::optional<QString> LeggiTesto(const QString& percorso) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray dati = f.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The decoder converts when its result is assigned to a QString, so the declared type matters:
  // hasError() below tells something only after that conversion. The raw bytes are kept for the
  // second decoding.
  QString testo = utf8(dati);
  if (utf8.hasError()) testo = QStringDecoder("windows-1252")(dati);
  return testo;
}

}  // namespace

int ArgomentiServizio(const QString& comando) {
  // The commands read their arguments with arg.value(i), which gives an empty text past the end of
  // the list, so a short list does not fail by itself; these counts let the caller refuse it
  // beforehand.
  static const QHash<QString, int> argomenti = {
      {QStringLiteral("numeri-riga"), 1}, {QStringLiteral("collega"), 3},
      {QStringLiteral("scollega"), 2},    {QStringLiteral("collegamenti"), 1},
      {QStringLiteral("xml-valori"), 3},  {QStringLiteral("soggetto-in-testa"), 3},
  };
  return argomenti.value(comando, -1);
}

int NumeriRiga(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  QJsonParseError errore;
  // A text that is valid JSON but not an object, such as [1,2], passes the parse check and becomes
  // an empty object; the test on "righe" is what refuses it.
  const QJsonObject r = QJsonDocument::fromJson(arg.value(0).toUtf8(), &errore).object();
  if (errore.error != QJsonParseError::NoError || !r.value("righe").isArray())
    return Errato(motivo, QStringLiteral("Atteso {\"righe\":[...],\"nriga\":n}"));
  auto doc = Nuovo(dm, QStringLiteral("OFF"), QString());
  if (!doc) {
    motivo = QStringLiteral("Documento non preparato");
    return 1;
  }
  // The rows as a load puts them in, without the row events.
  MemTable& righe = *doc->TMemDett();
  // Set before the first Append and put back to 0 before the services run. The early returns in
  // the loop may leave it set, since the document ends with them.
  righe.Tag = TDMDocumento_RK::TagMassivo;
  for (const QJsonValue& n : r.value("righe").toArray()) {
    // A row number sent as text, such as "3", is refused with 2. Rows already posted are dropped
    // with the scratch document.
    if (!n.isDouble()) return Errato(motivo, QStringLiteral("Numero di riga non valido"));
    righe.Append();
    righe.SetValue(QStringLiteral("NRIGA"), n.toInt());
    if (!righe.Post()) {
      motivo = righe.UltimoErrore();
      return 1;
    }
  }
  righe.Tag = 0;
  ServiziRighe s(dm);
  const int nriga = r.value("nriga").toInt();
  uscita = QJsonDocument(QJsonObject{
      {"prima", s.GetPrimaRigaDocumento(*doc, 1)},
      {"ultima", s.GetUltimaRigaDocumento(*doc, 1)},
      {"precedente", s.GetRigaDocumentoprecedenteA(*doc, nriga, 1)},
      {"successiva", s.GetRigaDocumentoSuccessivaA(*doc, nriga, 1)},
  });
  return 0;
}

int Collega(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  const auto origine = Intero(arg.value(0));
  const auto destinazione = Intero(arg.value(1));
  // trimmed() serves the test alone: a type of blanks is refused, but any other goes on exactly as
  // typed.
  if (!origine || !destinazione || arg.value(2).trimmed().isEmpty())
    return Errato(motivo, QStringLiteral("Uso: collega <origine> <destinazione> <tipo>"));
  if (!AggiungiDestinazione(dm.Connessione, *origine, *destinazione, arg.value(2), &motivo))
    return 1;
  uscita = QJsonDocument(QJsonObject{{"ok", true}});
  return 0;
}

int Scollega(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  // The order is <voce> <dadove>: the text comes first and the number second.
  const auto dadove = Intero(arg.value(1));
  if (arg.value(0).trimmed().isEmpty() || !dadove)
    return Errato(motivo, QStringLiteral("Uso: scollega <voce> <dadove>"));
  if (!RimuoviCollegamentiDocumenti(dm.Connessione, arg.value(0), *dadove, &motivo)) return 1;
  uscita = QJsonDocument(QJsonObject{{"ok", true}});
  return 0;
}

int Collegamenti(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  const auto origine = Intero(arg.value(0));
  if (!origine) return Errato(motivo, QStringLiteral("Uso: collegamenti <origine>"));
  QSqlQuery q(dm.Connessione);
  if (!ApriControllato(q, QStringLiteral("SELECT DESTINAZIONE_T FROM DEST_TESTA WHERE ORIGINE_T = ?"),
                       {*origine}, &motivo))
    return 1;
  // An origin without a DEST_TESTA row, or with a null DESTINAZIONE_T, is no error: the text is
  // empty and the command still ends with 0.
  const QString testo = q.next() ? q.value(0).toString() : QString();
  // Ends the select before the same connection is handed to EstraiDestinazione.
  q.finish();
  QStringList id, righe;
  EstraiDestinazione(dm.Connessione, testo, id, &righe);
  uscita = QJsonDocument(QJsonObject{{"DESTINAZIONE_T", testo},
                                     {"id", QJsonArray::fromStringList(id)},
                                     {"righe", QJsonArray::fromStringList(righe)}});
  return 0;
}

int XmlValori(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  // An unreadable file is the one thing refused here; the first two arguments go on unchecked, and
  // if no value is found the answer is an empty array with exit 0.
  const auto testo = LeggiTesto(arg.value(2));
  if (!testo) {
    motivo = QStringLiteral("File non leggibile: ") + arg.value(2);
    return 1;
  }
  QStringList valori;
  dm.GetValoreCampiFromXML(arg.value(0), arg.value(1), valori, *testo);
  uscita = QJsonDocument(QJsonArray::fromStringList(valori));
  return 0;
}

int SoggettoInTesta(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo) {
  const auto quale = Intero(arg.value(1));
  if (arg.value(0).trimmed().isEmpty() || !quale)
    return Errato(motivo, QStringLiteral("Uso: soggetto-in-testa <TIPODOC> <quale> <file>"));
  const auto testo = LeggiTesto(arg.value(2));
  if (!testo) {
    motivo = QStringLiteral("File non leggibile: ") + arg.value(2);
    return 1;
  }
  // The type is looked up before the document is prepared, so an unknown code ends here with its
  // own message.
  QSqlQuery q(dm.Connessione);
  if (!ApriControllato(q, QStringLiteral("SELECT FLAG_SYS FROM TIPODOCEM WHERE CODICE = ?"),
                       {arg.value(0).trimmed()}, &motivo))
    return 1;
  if (!q.next()) {
    motivo = QStringLiteral("Tipo di documento sconosciuto: ") + arg.value(0);
    return 1;
  }
  // Trimmed so that a flag made of blanks counts as empty, which Nuovo then skips.
  const QString flag = q.value(0).toString().trimmed();
  q.finish();
  auto doc = Nuovo(dm, arg.value(0).trimmed(), flag);
  if (!doc) {
    motivo = QStringLiteral("Documento non preparato");
    return 1;
  }
  FromXMLSoggettiToDocumento(*doc, static_cast<int>(*quale), *testo);
  const MemTable& testa = *doc->TMemTesta();
  // The record is answered while still in insert: it is not posted here, so the answer shows the
  // head as the copied subject left it.
  uscita = QJsonDocument(RecordJson(testa));
  return 0;
}

}  // namespace orv::documento
