// A document data module without any window, for reviewers and scripts:
//   orv_documento [--cartella-programma DIR] <OVRK.FDB> <command> ...
// Commands:
//   righe <JSON>   (JSON text, or "-" to read it from the standard input) runs one document:
//     carica       id of the stored document to load; absent: a new document (one head record)
//     testa        head fields, set one by one in alphabetical order with their events
//     condizioni   true: for a new document, after the head fields, the holder's category and
//                  special conditions read as loading reads them
//     righe        in order: an object of fields appends a row (defaults, fields, post);
//                  "modifica": n edits the row whose NRIGA is n instead;
//                  "inserisci_articolo": id (with "qta": n) puts the item in as a drop on the
//                  card does: the row appended from the item, its fixed price or category
//                  discount, then the object's other fields, then the post;
//                  "manuale": [19 values] appends and posts a row without an item
//     posta_testa  default true: posts the head when it is being edited or inserted
//     numera       {"data": "yyyy-mm-dd", "controlla_coerenza": bool}: numbers it after the post
//     scadenze     {"forza": bool}: writes its deadlines
//     prima_nota   {"operazione": 1|2}: after the head's post, creates or refreshes (1) or
//                  deletes (2) its first-note row (sale or purchase document), answering
//                  "esito_prima_nota" (0 done, 2 the row is validated or sent)
//     risposte     answers of the questions in order (100 = first button), then the last button
//   and prints {"testa", "righe", "scadenze" (when asked), "messaggi"}: numbers as numbers,
//   dates as "yyyy-mm-dd".
//   salva <JSON>   as righe (a new document through NuovoDocumento: tipo, causale, cliente,
//     id_cli, destinatario, id_cli2, commessa), then the window's save, numbered as "numera"
//     asks; totali <JSON> the same totalled, nothing written; cancella <PROGRESSIVO> deletes
//     a stored document ({"cancellato", "messaggi"}). A refused save or delete prints
//     {"messaggi"} and exits 1
//   numeri-riga <JSON>, collega, scollega, collegamenti, xml-valori, soggetto-in-testa: the
//   document services' commands (apps/tools/documento/ServiziRighe.h), plain arguments
//   decimali '[v,…]' the display format of each value; electrocod <file> the ElectroCod tree
//   articoli-listino <file> [listino_provenienza] a price-list articles XML as rows and articles
//   stampa <JSON>  a stored document's print buffers: carica (id, required), opzioni, uscita
//     ("PDF": written and stored as its attachment), template, docext; prints {"testa",
//     "righe", "pdf", "allegato"}
//   prezzo <JSON>  prices a copy of one item (markups or a discount sheet), writes nothing
//   da-rapportino <JSON>  a work report made into a new document, unsaved (documento/DaRapportino.h)
//   ricalcola <PROGRESSIVO> <listino 0-8> [--solo-costi] a stored document repriced, not saved
//   elenco <JSON>  the document list with its filters, then one command on the listed documents;
//   liquidazione <JSON>  commission settlement, then one command on its groups
//     (apps/tools/documento/Elenco.h)
//   evasione <JSON>  order fulfilment, its assignments, then one command (documento/Evasione.h)
//   movimenti <JSON>  stock movement statistics and their pivot (documento/Movimenti.h)
//   scheda <JSON>  the document card's rules without a screen: carica (id) or salva's new-document
//     keys; utente (the logged user); azioni in order, one key each (sblocca, testa {fields},
//     riga (a righe row operation), clicca_selezione [NRIGA...], trascina (a drag text dropped
//     on the rows), trascina_file (a file, or a list of them, dropped on the Excel button),
//     digita [head field, text], accorpa [art, mano, auto, gen] (four choices each), comando
//     (a popup Tag), salva, annulla, chiudi); risposte as righe; dialoghi the choice dialogs' answers
//     [esito, risultato] in order (none left: cancelled). Prints {"testa", "righe",
//     "messaggi", "dialoghi", "esiti", "scheda"}; an action not listed exits 2
// Exit code 0 when done, 1 when refused (database not opened, document missing, a post refused;
// the reason on the error stream), 2 on bad arguments or an unknown field.
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "apps/tools/documento/ArticoliListino.h"
#include "apps/tools/documento/Ciclo.h"
#include "apps/tools/documento/DaRapportino.h"
#include "apps/tools/documento/OperazioniRiga.h"
#include "apps/tools/documento/Decimali.h"
#include "apps/tools/documento/Elenco.h"
#include "apps/tools/documento/Evasione.h"
#include "apps/tools/documento/Movimenti.h"
#include "apps/tools/documento/ElectroCod.h"
#include "apps/tools/documento/Prezzo.h"
#include "apps/tools/documento/Ricalcola.h"
#include "apps/tools/documento/Scheda.h"
#include "apps/tools/documento/ServiziRighe.h"
#include "apps/tools/documento/Stampa.h"
#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/ModuloStrumento.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace {

using orv::DataSet;
using orv::MemTable;
using orv::documento::ControllaCampi;
using orv::documento::ImpostaCampi;
using orv::strumento::RecordJson;

using orv::strumento::Esito;
using orv::strumento::Rifiuto;
constexpr auto ArgomentoErrato = orv::strumento::Errato;

bool InModifica(const DataSet& d) {
  return d.State() == orv::StatoDataSet::Modifica || d.State() == orv::StatoDataSet::Inserimento;
}

class Righe {
 public:
  Righe(orv::TDM_RK& dm, orv::InterazioneRegistrata& interazione)
      : dm_(dm), interazione_(interazione) {}

  Esito Esegui(const QJsonObject& richiesta, QJsonObject& uscita,
              const orv::strumenti::EstensioneRighe* estensione = nullptr) {
    static const QStringList chiavi = {"carica",   "testa",    "righe",     "posta_testa",
                                       "numera",   "scadenze", "risposte",  "condizioni",
                                       "prima_nota"};
    for (const QString& k : richiesta.keys())
      if (!chiavi.contains(k) && !(estensione && estensione->chiavi.contains(k)))
        return ArgomentoErrato("Chiave sconosciuta: " + k);
    std::unique_ptr<orv::IDocumentoDM> doc = dm_.CreaDocumentoDM();
    auto* modulo = dynamic_cast<orv::TDMDocumento_RK*>(doc.get());
    if (!modulo) return Rifiuto(QStringLiteral("Modulo documento non disponibile."));
    if (estensione && estensione->prepara) estensione->prepara(*modulo);
    MemTable& testa = *doc->TMemTesta();
    MemTable& righe = *doc->TMemDett();
    // Bad arguments are told before anything is done.
    const QJsonValue campiTesta = richiesta.value("testa");
    if (!campiTesta.isUndefined() && !campiTesta.isObject())
      return ArgomentoErrato(QStringLiteral("\"testa\" deve essere un oggetto."));
    if (Esito e = ControllaCampi(testa, campiTesta.toObject(), {}); e.codice) return e;
    const QJsonValue listaRighe = richiesta.value("righe");
    if (!listaRighe.isUndefined() && !listaRighe.isArray())
      return ArgomentoErrato(QStringLiteral("\"righe\" deve essere un elenco."));
    for (const QJsonValue& r : listaRighe.toArray())
      if (Esito e = orv::documento::ControllaRiga(righe, r); e.codice) return e;
    const QJsonValue primaNota = richiesta.value("prima_nota");
    const int operazionePN = primaNota.toObject().value("operazione").toInt();
    if (!primaNota.isUndefined() && operazionePN != 1 && operazionePN != 2)
      return ArgomentoErrato(QStringLiteral("\"prima_nota\" vuole {\"operazione\": 1|2}."));
    const QJsonObject numera = richiesta.value("numera").toObject();
    QDate data;
    if (numera.contains("data")) {
      data = QDate::fromString(numera.value("data").toString(), Qt::ISODate);
      if (!data.isValid()) return ArgomentoErrato(QStringLiteral("Data non valida in \"numera\"."));
    }
    for (const QJsonValue& r : richiesta.value("risposte").toArray())
      interazione_.risposte << r.toInt();

    // carica
    if (richiesta.contains("carica")) {
      const qint64 id = richiesta.value("carica").toInteger();
      if (!doc->CaricaDocumento(id))
        return Rifiuto("Caricamento non riuscito: " + doc->UltimoErrore());
      if (testa.RecordCount() == 0)
        return Rifiuto(QStringLiteral("Documento %1 non trovato.").arg(id));
    } else if (estensione && estensione->nuovo) {
      if (const auto e = estensione->nuovo(*modulo, richiesta); e.codice) return {e.codice, e.motivo};
    } else {
      for (MemTable* t : {&testa, &righe, doc->TMemFPA()})
        if (!t->Open()) return Rifiuto("Apertura non riuscita: " + t->UltimoErrore());
      testa.Append();
    }
    // testa
    if (!campiTesta.toObject().isEmpty()) {
      if (!InModifica(testa) && !testa.Edit())
        return Rifiuto(QStringLiteral("Testata non modificabile."));
      ImpostaCampi(testa, campiTesta.toObject(), {});
    }
    // condizioni
    if (richiesta.value("condizioni").toBool() && !richiesta.contains("carica"))
      modulo->LeggiCondizioniIntestatario(testa.Value("FILIDESTDOC"));
    // righe
    int n = 0;
    for (const QJsonValue& r : listaRighe.toArray())
      if (Esito e = orv::documento::EseguiRiga(dm_, *modulo, r.toObject(), ++n); e.codice) return e;
    // posta_testa
    if (richiesta.value("posta_testa").toBool(true) && InModifica(testa) && !testa.Post())
      return Rifiuto("Testata non registrata: " + doc->UltimoErrore());
    // prima_nota
    if (!primaNota.isUndefined()) {
      const QString famiglia = testa.Value("TIPODOC_FLAG").toString();
      const int tipo = (famiglia == "VEN" || famiglia == "RVE")   ? 1
                       : (famiglia == "ACQ" || famiglia == "RAC") ? 2
                                                                  : 0;
      if (tipo == 0)
        return Rifiuto(QStringLiteral("Il tipo di documento non va in prima nota."));
      try {
        uscita.insert("esito_prima_nota",
                      dm_.OperazioneSuPN(tipo, testa, operazionePN, false, 0));
      } catch (const orv::ErroreDati& e) {
        return Rifiuto("Prima nota non aggiornata: " + e.testo());
      }
    }
    // numera (a command's own step numbers in its place)
    if (estensione && estensione->dopo) {
      if (const auto e = estensione->dopo(*modulo, richiesta); e.codice) return {e.codice, e.motivo};
    } else if (richiesta.contains("numera") &&
        !doc->AssegnaNumero(data, numera.value("controlla_coerenza").toBool(false)))
      return Rifiuto("Numerazione non riuscita: " + doc->UltimoErrore());
    // scadenze
    const bool scadenze = richiesta.contains("scadenze");
    if (scadenze &&
        !doc->GeneraScadenze(testa, richiesta.value("scadenze").toObject().value("forza").toBool()))
      return Rifiuto("Scadenze non generate: " + doc->UltimoErrore());

    // A head left unposted ("posta_testa": false) is printed as it stands in edit.
    uscita.insert("testa", testa.RecordCount() > 0 || InModifica(testa) ? RecordJson(testa) : QJsonObject());
    QJsonArray elenco;
    for (bool r = righe.First(); r; r = righe.Next()) elenco << RecordJson(righe);
    uscita.insert("righe", elenco);
    if (scadenze) {
      orv::QueryDataSet q(dm_.Connessione);
      q.SetSQL(
          QStringLiteral("Select * from SCADENZE where RIFDOC=:P0 order by DATA, PROGRESSIVO"));
      q.SetParametro("P0", testa.Value("PROGRESSIVO"));
      if (!q.Open()) return Rifiuto("Lettura delle scadenze non riuscita: " + q.UltimoErrore());
      QJsonArray s;
      for (bool r = q.First(); r; r = q.Next()) s << RecordJson(q);
      uscita.insert("scadenze", s);
    }
    QJsonArray messaggi;
    for (const QString& t : interazione_.testi()) messaggi << t;
    uscita.insert("messaggi", messaggi);
    return {};
  }

 private:
  orv::TDM_RK& dm_;
  orv::InterazioneRegistrata& interazione_;
};

}  // namespace

int main(int argc, char** argv) {
  // A print lays its pages out with QTextDocument, which needs a Gui application; without a
  // display it runs on the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orv_documento"));
  namespace st = orv::strumento;
  st::Strumento strumento(
      QStringLiteral("orv_documento"),
      QStringLiteral(
          "uso: orv_documento [--cartella-programma DIR] <OVRK.FDB> righe <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> salva <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> totali <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> cancella <PROGRESSIVO>\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> stampa <JSON>|-\n"
          "     orv_documento <OVRK.FDB> numeri-riga '{\"righe\":[10,20],\"nriga\":20}'\n"
          "     orv_documento <OVRK.FDB> collega <origine> <destinazione> <tipo>\n"
          "     orv_documento <OVRK.FDB> scollega <voce> <dadove>\n"
          "     orv_documento <OVRK.FDB> collegamenti <origine>\n"
          "     orv_documento <OVRK.FDB> xml-valori <tabella> <campo> <file>\n"
          "     orv_documento <OVRK.FDB> soggetto-in-testa <TIPODOC> <quale> <file>\n"
          "     orv_documento <OVRK.FDB> decimali '[12.5,1.2345]'\n"
          "     orv_documento <OVRK.FDB> electrocod <file>\n"
          "     orv_documento <OVRK.FDB> articoli-listino <file> [listino_provenienza]\n"
          "     orv_documento <OVRK.FDB> prezzo <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> da-rapportino <JSON>|-\n"
          "     orv_documento <OVRK.FDB> ricalcola <PROGRESSIVO> <listino 0-8> [--solo-costi]\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> scheda <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> elenco <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> liquidazione <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> evasione <JSON>|-\n"
          "     orv_documento [--cartella-programma DIR] <OVRK.FDB> movimenti <JSON>|-"),
      st::TutteLeComuni, {orv::documento::OpzioneSoloCosti()});
  if (const auto fine = strumento.Leggi(QCoreApplication::arguments().mid(1))) return *fine;
  const QStringList argomenti = strumento.Posizionali();
  const QString comando = argomenti.value(1);
  static const QStringList comandiJson = {
      QStringLiteral("righe"),
      QStringLiteral("salva"),
      QStringLiteral("totali"),
      QStringLiteral("stampa"),
      QStringLiteral("prezzo"),
      QStringLiteral("da-rapportino"),
      QStringLiteral("scheda"),
      QStringLiteral("elenco"),
      QStringLiteral("liquidazione"),
      QStringLiteral("evasione"),
      QStringLiteral("movimenti"),
  };
  // The document services' commands take their own arguments instead of one JSON request.
  int argomentiServizio = orv::documento::ArgomentiServizio(comando);
  if (comando == QLatin1String("cancella")) argomentiServizio = 1;
  if (comando == QLatin1String("decimali")) argomentiServizio = 1;
  if (comando == QLatin1String("electrocod")) argomentiServizio = 1;
  if (comando == QLatin1String("articoli-listino")) argomentiServizio = argomenti.size() == 4 ? 2 : 1;
  if (comando == QLatin1String("ricalcola")) argomentiServizio = 2;
  if (argomentiServizio < 0 ? argomenti.size() != 3 || !comandiJson.contains(comando)
                            : argomenti.size() != argomentiServizio + 2)
    return strumento.Sbagliato();
  QByteArray testo = argomentiServizio < 0 ? argomenti.at(2).toUtf8() : QByteArray("{}");
  if (argomentiServizio < 0 && argomenti.at(2) == QLatin1String("-")) {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
      return st::Rifiuta(QStringLiteral("Impossibile leggere lo standard input."), st::ArgomentiErrati);
    testo = in.readAll();
  }
  QJsonParseError errore;
  const QJsonDocument richiesta = QJsonDocument::fromJson(testo, &errore);
  if (errore.error != QJsonParseError::NoError || !richiesta.isObject())
    return st::Rifiuta("JSON non valido: " + errore.errorString(), st::ArgomentiErrati);

  orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD"));
  // A signal ends the tool with a message and 128 + the signal, its attachments left alone.
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_documento"));
  orv::InterazioneRegistrata interazione;
  orv::InterazioneTemporanea nessunaFinestra(interazione);
  Esito esito;
  QJsonObject uscita;
  QJsonDocument risposta;  // a command's whole answer, when it is not `uscita`
  {
    st::ModuloStrumento modulo(strumento, argomenti.at(0), interazione);
    orv::TDM_RK& dm = modulo.dm();
    if (!modulo.Aperto()) {
      esito = Rifiuto(modulo.Errore());
    } else {
      namespace d = orv::documento;
      const QStringList a = argomenti.mid(2);
      if (comando == QLatin1String("righe"))
        esito = Righe(dm, interazione).Esegui(richiesta.object(), uscita);
      if (comando == QLatin1String("stampa"))
        esito.codice = d::Stampa(dm, strumento, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("salva")) {
        const auto e = orv::strumenti::ComandoSalva(dm, interazione);
        esito = Righe(dm, interazione).Esegui(richiesta.object(), uscita, &e);
      }
      if (comando == QLatin1String("totali")) {
        const auto e = orv::strumenti::ComandoTotali(dm, interazione);
        esito = Righe(dm, interazione).Esegui(richiesta.object(), uscita, &e);
      }
      if (comando == QLatin1String("cancella")) {
        const auto e = orv::strumenti::ComandoCancella(dm, interazione, argomenti.at(2), uscita);
        esito = {e.codice, e.motivo};
      }
      if (comando == QLatin1String("numeri-riga"))
        esito.codice = d::NumeriRiga(dm, a, risposta, esito.motivo);
      if (comando == QLatin1String("collega"))
        esito.codice = d::Collega(dm, a, risposta, esito.motivo);
      if (comando == QLatin1String("scollega"))
        esito.codice = d::Scollega(dm, a, risposta, esito.motivo);
      if (comando == QLatin1String("collegamenti"))
        esito.codice = d::Collegamenti(dm, a, risposta, esito.motivo);
      if (comando == QLatin1String("xml-valori"))
        esito.codice = d::XmlValori(dm, a, risposta, esito.motivo);
      if (comando == QLatin1String("soggetto-in-testa"))
        esito.codice = d::SoggettoInTesta(dm, a, risposta, esito.motivo);
      if (comando == QLatin1String("decimali")) esito.codice = d::Decimali(a, risposta, esito.motivo);
      if (comando == QLatin1String("electrocod"))
        esito.codice = d::ElectroCod(dm, a, risposta, esito.motivo);
      if (comando == QLatin1String("articoli-listino")) esito.codice = d::ArticoliListino(a, risposta, esito.motivo);
      if (comando == QLatin1String("prezzo"))
        esito.codice = d::ComandoPrezzo(dm, strumento, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("da-rapportino"))
        esito.codice = d::DaRapportino(dm, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("scheda"))
        esito.codice = d::Scheda(dm, interazione, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("elenco"))
        esito.codice = d::Elenco(dm, interazione, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("movimenti"))
        esito.codice = d::Movimenti(dm, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("evasione"))
        esito.codice = d::Evasione(dm, interazione, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("liquidazione"))
        esito.codice = d::Liquidazione(dm, interazione, richiesta.object(), uscita, esito.motivo);
      if (comando == QLatin1String("ricalcola"))
        esito.codice = d::Ricalcola(dm, a, strumento.Impostata(QStringLiteral("solo-costi")), risposta, esito.motivo);
    }
  }
  if (esito.codice != 0) return st::Rifiuta(esito.motivo, esito.codice);
  st::ScriviJson(risposta.isNull() ? QJsonDocument(uscita) : risposta, true);
  return st::Fatto;
}
