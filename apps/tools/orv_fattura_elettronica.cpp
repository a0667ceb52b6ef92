// orv_fattura_elettronica: electronic invoices of a main database without windows.
//
//   orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> <comando> ...
//     scrivi <PROGRESSIVO> <file.xml>   the writer only: the file is written even with
//                                       anomalies; {"nome_file","progressivo_invio","anomalie"}
//     invia <PROGRESSIVO>...            the list routine: {"risultato"}
//     inviabile <PROGRESSIVO>           {"risultato"}
//     stato <SERIALE>                   refreshes the last state: {"documenti":[...]}
//     importa <file.xml|.p7m> [--cartella DIR] [--usa-data-emissione]
//                                       {"documenti":[...],"messaggi":[...]}
//     preventivo <file.qvx> [--soggetto ID]
//                                       the quote import's three steps (--scelte: job code,
//                                       structure, split): {"righe","percentuali","documenti",
//                                       "messaggi"}; exit 1 when no document was made
//     scarica-file <url> [<file>] [--decomprimi]
//                                       {"file":"..."|"ERR"}; unpacked: {"esito","file":[...]}
//     decomprimi <zip> [<folder>]       {"file":[...]}; exit 1 when nothing was extracted
//     modello-excel <template> <NAME>=<SELECT>...
//                                       the template filled with those queries, not opened:
//                                       {"file":"..."|null}; exit 1 without a file
//     grossista <CODIFICA> [--cartella DIR] [--periodo "GIUGNO"] [--anno 2024] [--numero TEXT]
//               [--senza-importati] [--senza-da-importare] [--importa CODUNIVOCO,...]
//                                       the import window's reading and filter (coding 100:
//                                       the named invoices ticked and imported):
//                                       {"codifica","documenti","importati","messaggi"}
//     importato <CODIFICA> <CODUNIVOCO> forza|rimuovi
//                                       the popup's mark on that document after a reading:
//                                       {"righe"}, the pair's DOCIMPORTATI rows afterwards
//   --risposte 100,101,...  the questions' answers in order, then each its last button;
//   --scelte V,...          the choice dialogs' answers (a list's entry from 0, or a text),
//                           then every dialog cancelled;
//   --soggetto ID           the subject the subject chooser answers with.
//
// One JSON object on stdout. Exit 0 done, 1 refused or with anomalies (reason on stderr), 2 bad
// arguments.
#include <QCoreApplication>
#include <cstdio>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/ModuloStrumento.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/bindings/ComandiIntegrazione.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "core/util/DatePeriodi.h"
#include "einvoice/EsportazioneModelli.h"
#include "einvoice/ImportazioneDocumenti.h"
#include "einvoice/ImportazioneFatturaPA.h"
#include "einvoice/PreventivoXQ5.h"
#include "einvoice/ScaricamentiDM.h"
#include "einvoice/ScambioSDI.h"
#include "einvoice/ScritturaFatturaPA.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "schema/StrutturaDatabase.h"

namespace {

namespace s = orv::strumento;
using s::Esito;
using s::Rifiuto;

// The choice dialogs answered from --scelte, in order; none left: cancelled. Each answer is a
// one-element list, as the dialog gives it: a text would be read as its characters.
class DialoghiDaScelte : public orv::IFinestreDM {
 public:
  // The list is consumed from the front, one entry for each dialog, so the order of --scelte has
  // to match the order in which the command opens its dialogs.
  explicit DialoghiDaScelte(QStringList scelte) : scelte_(std::move(scelte)) {}
  // Returns false without calling the check it is given: no login can succeed through these
  // dialogs.
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  // Returns 1 with an answer in risultato, or 2 with risultato untouched once the list is used up.
  // With --scelte 3,ABC the first dialog gets [3], the second ["ABC"] and a third is cancelled.
  int Dialogs(const orv::RichiestaDialogs&, QVariant& risultato) override {
    if (scelte_.isEmpty()) return 2;
    const QString v = scelte_.takeFirst();
    bool numero = false;
    // Whatever parses as a whole number is passed as a number, so a text made only of digits
    // arrives as an integer: "0012" becomes 12.
    const int indice = v.toInt(&numero);
    risultato = QVariantList{numero ? QVariant(indice) : QVariant(v)};
    return 1;
  }
  // Both window requests are accepted and dropped, so a routine that makes them simply carries on.
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}

 private:
  QStringList scelte_;
};

// Accepts only a whole positive number: "42" gives 42, while "", "12a", "0" and "-5" give nullopt.
// Callers can therefore use 0 to mean that no id was given.
std::optional<qint64> Id(const QString& testo) {
  bool ok = false;
  const qint64 id = testo.toLongLong(&ok);
  return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Fills uscita before it decides on a refusal, so main still prints the name, the number and the
// anomalies when the exit code is 1.
Esito Scrivi(orv::TDM_RK& dm, qint64 id, const QString& file, QJsonObject& uscita) {
  orv::TDMDocumento_RK doc(dm);
  if (!doc.CaricaDocumento(id)) return Rifiuto(doc.UltimoErrore());
  // Loading may succeed and still leave the head table empty, so a missing document is told apart
  // here from a failed load.
  if (!doc.TMemTesta() || doc.TMemTesta()->IsEmpty())
    return Rifiuto(QStringLiteral("Il documento %1 non esiste.").arg(id));
  // Stays an invalid QVariant unless the lookup sets it, in which case toInt() below passes 0 to
  // the writer.
  QVariant codici;
  orv::PrimoValore(dm.Connessione,
                   QStringLiteral("select CODICE_IN_STAMPA from TIPODOCEM where CODICE=?"),
                   {doc.TMemTesta()->Value("TIPODOC")}, &codici);
  QString xml, nome;
  qint64 progressivo = 0;
  QStringList anomalie;
  // The text, the file name, the sending number and the anomalies all come back through the last
  // four arguments.
  orv::ScritturaFatturaPA(dm, doc).CreaXMLPA(codici.toInt(), xml, nome, progressivo, anomalie);
  // The test is on the text and not on the anomalies: an XML with anomalies is still written,
  // while an empty one leaves a file already at that path as it was.
  if (!xml.isEmpty()) {
    QFile f(file);
    const QByteArray testo = xml.toUtf8();
    // The comparison is in bytes, because testo is already UTF-8: an accented letter counts as
    // two. A short write becomes one more anomaly and so turns the result into a refusal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(testo) != testo.size())
      anomalie << QStringLiteral("Impossibile salvare il file: ") + file;
  }
  // An empty name is printed as null rather than as an empty string.
  uscita.insert("nome_file", nome.isEmpty() ? QJsonValue() : QJsonValue(nome));
  uscita.insert("progressivo_invio", progressivo);
  uscita.insert("anomalie", QJsonArray::fromStringList(anomalie));
  if (!anomalie.isEmpty()) return Rifiuto(anomalie.join(QStringLiteral("\n")));
  return {};
}

// Refreshes first and then reads DOCT, so the answer shows what the table holds after the
// exchange. A serial that matches no row gives an empty list, which still counts as done.
Esito Stato(orv::TDM_RK& dm, orv::ScambioSDI& sdi, const QString& seriale, QJsonObject& uscita) {
  sdi.AggiornaStatoDocumento(seriale, nullptr);
  QSqlQuery q(dm.Connessione);
  QString errore;
  // main has already passed the serial through Id(), so the toLongLong() in the parameters cannot
  // fail here. Several rows may share a serial, hence the list and its fixed order.
  if (!orv::ApriControllato(q,
                            QStringLiteral("select PROGRESSIVO, FEL_ULTSTATO, FEL_DATAULTSTATO "
                                           "from DOCT where FEL_SERIALE=? order by PROGRESSIVO"),
                            {seriale.toLongLong()}, &errore))
    return Rifiuto(errore);
  QJsonArray documenti;
  while (q.next())
    documenti << QJsonObject{{"PROGRESSIVO", s::InJson(q.value(0))},
                             {"FEL_ULTSTATO", s::InJson(q.value(1))},
                             {"FEL_DATAULTSTATO", s::InJson(q.value(2))}};
  uscita.insert("documenti", documenti);
  return {};
}

// The rows of a memory table, the named fields of each.
QJsonArray Righe(orv::MemTable& t, const QStringList& campi) {
  QJsonArray righe;
  // A table that was never opened, for example because the import stopped early, gives an empty
  // list instead of an error.
  if (!t.Active()) return righe;
  // Moves the table's own cursor and leaves it at the end, so a caller that needs the current row
  // has to read it beforehand.
  for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next()) {
    QJsonObject r;
    for (const QString& c : campi) r.insert(c, s::InJson(t.Value(c)));
    righe << r;
  }
  return righe;
}

// Runs the import through the menu command and then reads its result from the registered importer,
// whose tables and document list outlive the call.
Esito Preventivo(orv::TDM_RK& dm, orv::InterazioneRegistrata& interazione, const QString& file,
                 QJsonObject& uscita) {
  // The cast to the concrete class is needed for DOC_XQ5, Percentuali and Documenti(). It gives
  // null both when nothing is registered and when another implementation is, and either case is
  // refused.
  auto* importazione =
      dynamic_cast<orv::ImportazionePreventivoXQ5*>(dm.registrato<orv::IImportazionePreventivi>());
  if (!importazione) return Rifiuto(QStringLiteral("Importazione dei preventivi non registrata."));
  // As the menu's command: the tables closed, the twin required, then the three steps.
  dm.ChiudiTabelleXQ5();
  // Its dialogs take their answers from --scelte and its questions from --risposte, both installed
  // by main before this point.
  orv::ComandiIntegrazione(dm).ImportazionePreventivoXQ5(file);
  uscita.insert("righe", Righe(importazione->DOC_XQ5,
                               {"COMMESSA", "COMMESSA_OV", "TIPO", "TIPO_INT", "CODICE", "LISTINO",
                                "DESCR", "QTA", "COSTOUN", "COSTOTOT", "PRZUN", "PRZTOT"}));
  uscita.insert("percentuali",
                Righe(importazione->Percentuali, {"COMMESSA", "COMMESSA_OV", "PERC"}));
  QJsonArray documenti;
  for (qint64 id : importazione->Documenti()) documenti << id;
  uscita.insert("documenti", documenti);
  uscita.insert("messaggi", QJsonArray::fromStringList(interazione.testi()));
  // Decided last, so the rows, percentages and messages that explain an import without documents
  // are still printed.
  if (documenti.isEmpty()) return Rifiuto(QStringLiteral("Nessun documento creato."));
  return {};
}

// Opens one query for each NAME=SELECT, hands them to the exporter by name and reports the file it
// made. The first query that does not open ends the command before the template is touched.
Esito ModelloExcel(orv::TDM_RK& dm, const QString& modello, const QStringList& origini,
                   QJsonObject& uscita) {
  // This vector owns the queries, while dataset holds only plain pointers to them. It must stay
  // alive until the export has returned; its growth moves the unique_ptrs but not the queries they
  // point to.
  std::vector<std::unique_ptr<orv::QueryDataSet>> query;
  QHash<QString, orv::DataSet*> dataset;
  for (const QString& o : origini) {
    // Cuts at the first equals sign only, so the statement may contain others: "T=select * from
    // DOCT where PROGRESSIVO=5" gives the name T and everything after position 1 as SQL. main has
    // checked that the sign is there and that the name is not empty.
    const int uguale = int(o.indexOf(u'='));
    auto q = std::make_unique<orv::QueryDataSet>(dm.Connessione);
    q->SetSQL(o.mid(uguale + 1));
    if (!q->Open())
      return Rifiuto(QStringLiteral("Interrogazione di ") + o.left(uguale) + QStringLiteral(": ") +
                     q->UltimoErrore());
    // A name given twice keeps the last query. The pointer has to be taken before the move on the
    // next line, which leaves q empty.
    dataset.insert(o.left(uguale), q.get());
    query.push_back(std::move(q));
  }
  QString errore;
  const QString file = orv::EsportaModelloGenerico(dm, modello, dataset, &errore);
  uscita.insert("file", file.isEmpty() ? QJsonValue() : QJsonValue(file));
  // No file is always a refusal, with a general sentence when the exporter gives no reason of its
  // own.
  if (file.isEmpty())
    return Rifiuto(errore.isEmpty() ? QStringLiteral("Nessun file scritto.") : errore);
  return {};
}

// The import window's list after a reading, each document with its rows.
QJsonArray DocumentiLetti(orv::ImportazioneDocumenti& imp) {
  static const QStringList testa = {"CODUNIVOCO",   "TIPO", "NUMERAZIONE",  "DATAEMISS",
                                    "CAUSALE",      "IMPORTONETTO",         "IVA",
                                    "IMPORTOIVATO", "STATO", "RIFORDINE",   "IDENTSDI",
                                    "NOMEFILESDI"};
  static const QStringList righe = {"ID",  "NRIGA", "CODICE", "CODICE2", "DESCRIZIONE",
                                    "UM",  "QTA",   "MOLT",   "IMPORTO", "SC1",
                                    "SC2", "SC3",   "TOTRIGA", "IVA"};
  // Both tables are read by row index instead of with First and Next, through const references.
  const orv::MemTable& r = imp.TDettDoc();
  const int documento = r.FindField(QStringLiteral("CODUNIVOCO2"));
  // One pass groups the rows by their document's key, so the second loop finds each document's
  // rows by lookup instead of scanning the detail table again. Rows keep their table order within
  // a document.
  QHash<QString, QJsonArray> perDocumento;
  for (int i = 0; i < r.RecordCount(); ++i) {
    QJsonObject o;
    for (const QString& c : righe) o.insert(c, s::InJson(r.ValoreRiga(i, r.FindField(c))));
    perDocumento[r.ValoreRiga(i, documento).toString()] << o;
  }
  const orv::MemTable& l = imp.TListaDoc();
  const int chiave = l.FindField(QStringLiteral("CODUNIVOCO"));
  QJsonArray documenti;
  for (int i = 0; i < l.RecordCount(); ++i) {
    QJsonObject o;
    for (const QString& c : testa) o.insert(c, s::InJson(l.ValoreRiga(i, l.FindField(c))));
    // The detail's CODUNIVOCO2 is matched with the list's CODUNIVOCO as text. A document without
    // rows gets an empty array.
    o.insert("righe", perDocumento.value(l.ValoreRiga(i, chiave).toString()));
    documenti << o;
  }
  return documenti;
}

// InitGrossista, the reading and the filter as the window runs them, on the databases the
// program's start opens; then, for `importato`, the popup's mark on one document, or the import
// of the invoices named by --importa.
Esito Grossista(orv::TDM_RK& dm, const s::Strumento& st, orv::InterazioneRegistrata& io,
                const QStringList& a, QJsonObject& uscita) {
  // The title is set while this pointer still owns the object, because registering it moves the
  // ownership into the data module.
  auto struttura = std::make_unique<orv::StrutturaDatabase>(dm.Cartella_Programma);
  struttura->tracciati().TitoloApplicazione = orv::TitoloProgrammaPrincipale;
  dm.registra<orv::IStrutturaDatabase>(std::move(struttura));
  // Comes after the structure has been registered and before the import object is built on the
  // same data module.
  dm.AfterCheckRegistrazioni();
  orv::ImportazioneDocumenti imp(dm);
  const QString codifica = a.at(2);
  // A negative value means that the coding is not configured: the reading below is then skipped
  // and the command refused.
  const int provenienza = imp.InitGrossista(codifica).toInt();
  // Set after InitGrossista, so the folder given on the command line is the one in force when
  // Leggi runs.
  if (st.Impostata(QStringLiteral("cartella"))) imp.Cartella = st.Valore(QStringLiteral("cartella"));
  const QDate oggi = QDate::currentDate();
  // month() counts from 1 and the list from 0: in June this takes entry 5 and puts it in capitals,
  // the form the option expects ("GIUGNO").
  const QString periodo = st.Impostata(QStringLiteral("periodo"))
                              ? st.Valore(QStringLiteral("periodo"))
                              : orv::NomiMesi().at(oggi.month() - 1).toUpper();
  const QString anno = st.Impostata(QStringLiteral("anno")) ? st.Valore(QStringLiteral("anno"))
                                                            : QString::number(oggi.year());
  Esito esito;
  // The two failures are tested in this order so that Leggi runs only for a configured coding. Its
  // refusal takes as reason the last message the routine gave the user.
  if (provenienza < 0)
    esito = Rifiuto(QStringLiteral("Codifica non configurata: ") + codifica);
  else if (!imp.Leggi(periodo, anno))
    esito = Rifiuto(io.testi().value(io.testi().size() - 1));
  // The options hide documents while the filter's flags show them, hence the negations: with
  // neither option both flags are true. It also runs after a refused reading, as the list is still
  // printed below.
  imp.Filtra(!st.Impostata(QStringLiteral("senza-importati")),
             !st.Impostata(QStringLiteral("senza-da-importare")), st.Valore(QStringLiteral("numero")));
  // From here a holds database, command, coding, key and forza or rimuovi at positions 0 to 4;
  // main has checked the count and the last word.
  if (a.value(1) == QLatin1String("importato")) {
    const QString chiave = a.at(3);
    if (esito.codice == s::Fatto) {
      // ImpostaImportato is given no key, so Locate has to put the list on the wanted document
      // first.
      if (!imp.TListaDoc().Locate(QStringLiteral("CODUNIVOCO"), chiave))
        esito = Rifiuto(QStringLiteral("Documento non elencato: ") + chiave);
      else if (!imp.ImpostaImportato(a.at(4) == QLatin1String("forza")))
        esito = Rifiuto(QStringLiteral("Marca non cambiata: ") + chiave);
    }
    // Read after the change and also after a refusal, so the answer shows the marks actually
    // stored for the pair.
    uscita.insert("righe", imp.RigheImportate(chiave));
    return esito;
  }
  QJsonArray importati;
  // Empty parts are dropped: "A,,B," names two invoices, and without the option the list is empty
  // and nothing is imported.
  const QStringList daImportare =
      st.Valore(QStringLiteral("importa")).split(u',', Qt::SkipEmptyParts);
  if (esito.codice == s::Fatto && !daImportare.isEmpty()) {
    if (provenienza != orv::ImportazioneDocumenti::FattureRicevute) {
      // The number ticked must equal the number named before any import starts: three keys of
      // which two are listed import nothing.
      esito = Rifiuto(QStringLiteral("--importa vale per la codifica 100."));
    } else if (imp.SelezionaChiavi(daImportare) != daImportare.size()) {
      esito = Rifiuto(QStringLiteral("Documenti non elencati tra: ") + daImportare.join(u','));
    } else {
      for (qint64 id : imp.ImportaFattureSelezionate(imp.UsaDataEmissione(),
                                                     imp.NonImportareDettagli()))
        importati << id;
      // Some invoices may have been imported and others not. With two out of three the reason
      // reads "Documenti importati: 2 di 3." and the ids of the two are still in the answer.
      if (importati.size() < daImportare.size())
        esito = Rifiuto(QStringLiteral("Documenti importati: %1 di %2.")
                            .arg(importati.size())
                            .arg(daImportare.size()));
    }
  }
  // Filled in whatever the outcome, so a refusal still comes with the list and the messages that
  // led to it.
  uscita.insert("codifica", imp.Provenienza);
  uscita.insert("documenti", DocumentiLetti(imp));
  uscita.insert("importati", importati);
  uscita.insert("messaggi", QJsonArray::fromStringList(io.testi()));
  return esito;
}

}  // namespace

// Checks every argument before the database is opened, so bad usage ends with code 2 and no
// connection. Then it installs the recorded answers, runs one command and prints only after the
// module has been closed.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orv_fattura_elettronica"));
  s::Strumento strumento(
      QStringLiteral("orv_fattura_elettronica"),
      QStringLiteral(
          "uso: orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> scrivi <PROGRESSIVO> "
          "<file.xml>\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> invia <PROGRESSIVO>...\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> inviabile <PROGRESSIVO>\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> stato <SERIALE>\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> importa "
          "<file.xml|.p7m> [--cartella DIR] [--usa-data-emissione]\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> preventivo <file.qvx> "
          "[--soggetto ID] [--scelte CODICE,STRUTTURA,RIPARTIZIONE]\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> scarica-file <url> "
          "[<file>] [--decomprimi]\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> decomprimi <zip> "
          "[<cartella>]\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> modello-excel "
          "<modello> <NOME>=<SELECT>...\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> grossista <CODIFICA> "
          "[--cartella DIR] [--periodo \"GIUGNO\"] [--anno 2024] [--numero TESTO] "
          "[--senza-importati] [--senza-da-importare] [--importa CODUNIVOCO,...]\n"
          "     orv_fattura_elettronica [--cartella-programma DIR] <OVRK.FDB> importato <CODIFICA> "
          "<CODUNIVOCO> forza|rimuovi"),
      s::TutteLeComuni,
      {{QStringLiteral("risposte"), QStringLiteral("100,101,..."),
        QStringLiteral("le risposte alle domande, in ordine")},
       {QStringLiteral("scelte"), QStringLiteral("V,..."),
        QStringLiteral("le scelte dei dialoghi: la voce di un elenco da 0, o un testo")},
       {QStringLiteral("cartella"), QStringLiteral("DIR"),
        QStringLiteral("importa: la cartella dei file da allegare; grossista, importato: la "
                       "cartella da leggere")},
       {QStringLiteral("periodo"), QStringLiteral("PERIODO"),
        QStringLiteral("grossista, importato: il periodo (\"GIUGNO\", \"TUTTO L'ANNO\", "
                       "\"1° TRIMESTRE\"), il mese corrente senza")},
       {QStringLiteral("anno"), QStringLiteral("AAAA"),
        QStringLiteral("grossista, importato: l'anno, il corrente senza")},
       {QStringLiteral("numero"), QStringLiteral("TESTO"),
        QStringLiteral("grossista, importato: il numero deve contenerlo")},
       {QStringLiteral("senza-importati"), QString(),
        QStringLiteral("grossista, importato: nasconde i documenti già importati")},
       {QStringLiteral("senza-da-importare"), QString(),
        QStringLiteral("grossista, importato: nasconde i documenti da importare")},
       {QStringLiteral("importa"), QStringLiteral("CODUNIVOCO,..."),
        QStringLiteral("grossista, codifica 100: le fatture da spuntare e importare")},
       {QStringLiteral("usa-data-emissione"), QString(),
        QStringLiteral("importa: la data di emissione come data del documento")},
       {QStringLiteral("soggetto"), QStringLiteral("ID"),
        QStringLiteral("preventivo: il soggetto scelto nella selezione del cliente")},
       {QStringLiteral("decomprimi"), QString(),
        QStringLiteral("scarica-file: decomprime l'archivio scaricato")}});
  // A value here is an exit code: the command line has already been dealt with and nothing else
  // must run.
  if (const auto fine = strumento.Leggi(app.arguments().mid(1))) return *fine;
  // Position 0 is the database, 1 the command and the rest its arguments. value(1) gives an empty
  // text when the command is absent, which the check of valido then refuses.
  const QStringList a = strumento.Posizionali();
  const QString comando = a.value(1);
  QList<int> risposte;
  for (const QString& r : strumento.Valore(QStringLiteral("risposte")).split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    risposte << r.trimmed().toInt(&ok);
    // Spaces around a number are accepted, as in "100, 101", but one entry that is not a number
    // refuses the whole list before any question could get a wrong answer.
    if (!ok) return strumento.Sbagliato(QStringLiteral("Risposta non numerica: ") + r);
  }
  // Empty entries vanish, so the later answers move up: "A,,2" answers two dialogs, not three.
  const QStringList scelte =
      strumento.Valore(QStringLiteral("scelte")).split(u',', Qt::SkipEmptyParts);
  QList<qint64> ids;
  for (const QString& t : a.mid(2)) {
    // Only these three commands take document ids; for the others the loop ends at its first turn
    // and ids stays empty.
    if (comando != QLatin1String("invia") && comando != QLatin1String("scrivi") &&
        comando != QLatin1String("inviabile"))
      break;
    // The second argument of scrivi is the file to write, so only the first is read as an id.
    if (comando == QLatin1String("scrivi") && !ids.isEmpty()) break;
    const auto id = Id(t);
    if (!id) return strumento.Sbagliato(QStringLiteral("Progressivo non valido: ") + t);
    ids << *id;
  }
  // The sizes include the database and the command: scrivi with its id and file makes 4. These
  // checks are what makes the later at() calls valid, so a new command needs its line here as well
  // as its branch below.
  const bool valido = (comando == QLatin1String("scrivi") && a.size() == 4) ||
                      (comando == QLatin1String("invia") && a.size() >= 3) ||
                      (comando == QLatin1String("inviabile") && a.size() == 3) ||
                      (comando == QLatin1String("stato") && a.size() == 3 && Id(a.at(2))) ||
                      (comando == QLatin1String("importa") && a.size() == 3) ||
                      (comando == QLatin1String("preventivo") && a.size() == 3) ||
                      (comando == QLatin1String("scarica-file") && (a.size() == 3 || a.size() == 4)) ||
                      (comando == QLatin1String("decomprimi") && (a.size() == 3 || a.size() == 4)) ||
                      (comando == QLatin1String("modello-excel") && a.size() >= 3) ||
                      (comando == QLatin1String("grossista") && a.size() == 3) ||
                      (comando == QLatin1String("importato") && a.size() == 5 &&
                       (a.at(4) == QLatin1String("forza") || a.at(4) == QLatin1String("rimuovi")));
  if (!valido) return strumento.Sbagliato();
  // 0 stands for no subject chosen; Id() never returns it, so the two cases cannot be confused.
  qint64 soggetto = 0;
  if (strumento.Impostata(QStringLiteral("soggetto"))) {
    const auto id = Id(strumento.Valore(QStringLiteral("soggetto")));
    if (!id) return strumento.Sbagliato(QStringLiteral("Soggetto non valido: ") +
                                        strumento.Valore(QStringLiteral("soggetto")));
    soggetto = *id;
  }
  if (comando == QLatin1String("modello-excel"))
    for (const QString& o : a.mid(3)) {
      // Without an equals sign this is -1 and with an empty name 0, so the test for less than 1
      // below covers both. A template with no queries at all skips the loop and is accepted.
      const int uguale = int(o.indexOf(u'='));
      const QString sql = o.mid(uguale + 1).trimmed();
      // Only reading statements: the tool fills a template, it changes nothing.
      if (uguale < 1 || !(sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
                          sql.startsWith(QLatin1String("with"), Qt::CaseInsensitive)))
        return strumento.Sbagliato(QStringLiteral("Atteso NOME=SELECT: ") + o);
    }

  // Has to come before ModuloStrumento, which opens the database.
  orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD"));
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_fattura_elettronica"));
  orv::InterazioneRegistrata interazione;
  // Set before the module is built, since the module already receives this object.
  interazione.risposte = risposte;
  // What the routines tell the user goes to the error stream as it comes.
  interazione.eco = [](const QString& testo) {
    // A carriage return becomes a newline, otherwise the next part would overwrite the line on a
    // terminal. The text goes through "%s" so that a percent sign in it is printed as it is.
    std::fprintf(stderr, "%s\n", qPrintable(QString(testo).replace(u'\r', u'\n')));
  };
  orv::InterazioneTemporanea nessunaFinestra(interazione);
  // Starts as done: the branches below only assign it on a refusal or from a command's own result.
  Esito esito;
  QJsonObject uscita;
  {
    // The enclosing block destroys the module, and the objects built on it, before the JSON is
    // written and the exit code returned.
    s::ModuloStrumento modulo(strumento, a.at(0), interazione);
    if (!modulo.Aperto()) {
      esito = Rifiuto(modulo.Errore());
    } else {
      orv::TDM_RK& dm = modulo.dm();
      // Registered before any command runs, so that a routine opening a choice dialog finds the
      // answers of --scelte.
      dm.registra<orv::IFinestreDM>(std::make_unique<DialoghiDaScelte>(scelte));
      orv::ScambioSDI sdi(dm);
      if (comando == QLatin1String("scrivi")) {
        esito = Scrivi(dm, ids.at(0), a.at(3), uscita);
      } else if (comando == QLatin1String("invia")) {
        QStringList lista;
        for (qint64 id : ids) lista << QString::number(id);
        // An empty text means that the sending went through; anything else is the reason for the
        // refusal and is also printed as "risultato".
        const QString r = sdi.Invia_A_SDI_DocumentiSelezionati(lista);
        uscita.insert("risultato", r);
        if (!r.isEmpty()) esito = Rifiuto(r);
      } else if (comando == QLatin1String("inviabile")) {
        // Here the convention is the other way round from invia: success is the text "OK", and any
        // other text, even an empty one, is a refusal.
        const QString r = sdi.Doc_Inviabile_A_SDI(ids.at(0), false);
        uscita.insert("risultato", r);
        if (r != QLatin1String("OK")) esito = Rifiuto(r);
      } else if (comando == QLatin1String("stato")) {
        esito = Stato(dm, sdi, a.at(2), uscita);
      } else if (comando == QLatin1String("preventivo")) {
        // The chooser is replaced only when --soggetto was given, and before the import starts,
        // because the import may ask for the subject along the way.
        if (soggetto > 0)
          dm.registra<orv::ISelezioneSoggetti>(std::make_unique<orv::SoggettoScelto>(dm, soggetto));
        esito = Preventivo(dm, interazione, a.at(2), uscita);
      } else if (comando == QLatin1String("scarica-file")) {
        orv::ScaricamentiDM scarica(dm);
        if (strumento.Impostata(QStringLiteral("decomprimi"))) {
          QStringList file;
          // value(3) is an empty text when no file was named. The list of extracted files is
          // printed together with the outcome, even when that is false.
          const bool ok = scarica.DoDownload_and_Unzip(a.at(2), a.value(3), nullptr, -1, QString(),
                                                       0, 0, file);
          uscita.insert("esito", ok);
          uscita.insert("file", QJsonArray::fromStringList(file));
          if (!ok) esito = Rifiuto(QStringLiteral("Download o decompressione non riusciti."));
        } else {
          const QString file = scarica.DoDownload(a.at(2), a.value(3));
          uscita.insert("file", file);
          // Failure is told by the text "ERR" in place of a path, so it is compared as it stands
          // and also left in the answer.
          if (file == QLatin1String("ERR")) esito = Rifiuto(QStringLiteral("Download non riuscito."));
        }
      } else if (comando == QLatin1String("decomprimi")) {
        // The folder is optional and passed as an empty text when absent. An empty list is the
        // only sign of failure that this branch looks at.
        const QStringList file = orv::ScaricamentiDM(dm).DoUnzip2(a.at(2), a.value(3));
        uscita.insert("file", QJsonArray::fromStringList(file));
        if (file.isEmpty()) esito = Rifiuto(QStringLiteral("Nessun file estratto."));
      } else if (comando == QLatin1String("modello-excel")) {
        esito = ModelloExcel(dm, a.at(2), a.mid(3), uscita);
      } else if (comando == QLatin1String("grossista") || comando == QLatin1String("importato")) {
        esito = Grossista(dm, strumento, interazione, a, uscita);
      } else {
        // Only importa can reach this branch, since valido has let through no other command.
        orv::ImportazioneFatturaPA importa(dm);
        // Has to be set before Importa is called, which gets only the file and the attachments'
        // folder.
        importa.UsaDataEmissione = strumento.Impostata(QStringLiteral("usa-data-emissione"));
        const orv::EsitoImportazione e =
            importa.Importa(a.at(2), strumento.Valore(QStringLiteral("cartella")));
        QJsonArray documenti;
        for (qint64 id : e.documenti) documenti << id;
        uscita.insert("documenti", documenti);
        uscita.insert("messaggi", QJsonArray::fromStringList(interazione.testi()));
        // An error does not discard what was done before it: the ids and messages collected so far
        // are already in the answer.
        if (!e.errore.isEmpty()) esito = Rifiuto(e.errore);
      }
    }
  }
  // A refusal prints its JSON only when the command put something in it. If the database did not
  // open, uscita is empty and only the reason goes out, on the error stream.
  if (esito.codice == s::Fatto || !uscita.isEmpty()) s::ScriviJson(uscita);
  if (esito.codice != s::Fatto) return s::Rifiuta(esito.motivo, esito.codice);
  return s::Fatto;
}
