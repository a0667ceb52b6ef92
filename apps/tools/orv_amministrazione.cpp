// The settings, tables and administration procedures of the main program without a window,
// for reviewers and scripts. One JSON object on stdout; exit 0 ok, 1 refused, 2 bad arguments.
//
//   orv_amministrazione tabella --archivio DB --pagina N --riga JSON
//     the page's row of that CODICE ("Modifica") or a new row ("Nuovo") takes the fields and
//     is posted through the page's rules; prints the stored row.
//   orv_amministrazione importa-foglio --archivio DB --tabella T --foglio F
//                       [--configurazione CFG] [--chiavi "A;B"] [--azzera]
//     -> {"righe": n, "lotti": m}
//   orv_amministrazione comando --cartella-programma DIR [--archivio DB] "<entry>"
//                       [--data dd/mm/yyyy] [--cartella DIR] [--risposta No]
//     one entry of the "Utilità" menu; questions answered Sì (or No) -> {"messaggi": [...]}
//   orv_amministrazione stampa --archivio DB --modulo NAME --dettaglio TABLE --pdf F
//     the template by ScaricaTemplate, the head the PARAMETRI row, the detail the table by its
//     first column -> {"pdf": F, "pagine": n}
//
// The data module's services are registered as Orvilant_RK registers them.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>
#include <memory>

#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/amministrazione/ComandiAmministrazione.h"
#include "core/amministrazione/ImportazioneFoglio.h"
#include "core/amministrazione/TabelleAmministrate.h"
#include "core/config/Configurazione.h"
#include "core/config/Connessioni.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/CatalogoFb.h"
#include "platform/Excel.h"
#include "platform/FbClient.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/report/MotoreReport.h"

namespace {

using namespace orv;
namespace st = orv::strumento;

constexpr int Ok = st::Fatto, Rifiutato = st::Rifiutato, ArgomentiErrati = st::ArgomentiErrati;

void stampa(const QJsonObject& o) { st::ScriviJson(o); }

// Gives back the result of RifiutaJson, so a command can print its refusal and leave with one
// return statement.
int errore(int codice, const QString& testo) {
  return st::RifiutaJson({}, RigheDaMostrare(testo), codice);
}

// Questions answered with their first button ("Sì"), or with "No" when asked so.
class InterazioneStrumento : public InterazioneRegistrata {
 public:
  // False unless --risposta No is given to the comando command; the other commands answer with the
  // first button.
  bool rispondiNo = false;
  int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                const QString& titolo = QString()) override {
    // With the buttons Sì and No, "No" has index 1, so the answer is PrimoPulsante + 1 when
    // rispondiNo is set and PrimoPulsante otherwise. A message with just "Ok" gives index -1 and
    // takes the first button in both cases.
    const QStringList p = PulsantiDaLista(pulsanti);
    const qsizetype no = p.indexOf(QStringLiteral("No"));
    // Replaces the whole list before the base class handles the message, so an answer left from an
    // earlier question cannot be used for this one.
    risposte = {rispondiNo && no >= 0 ? PrimoPulsante + int(no) : PrimoPulsante};
    return InterazioneRegistrata::Messaggio(testo, tipo, pulsanti, titolo);
  }
};



// A data module on the program folder; with an archive, the main database is that file and
// the external documents sit beside it.
std::unique_ptr<TDM_RK> modulo(const st::Strumento& p, const QString& cartella,
                               const QString& archivio, Interazione& interazione, QString& err) {
  // Returns null with the reason in err on failure. The module keeps a pointer to interazione and
  // the connector below a reference to p, so both must outlive it: callers declare interazione
  // before the module.
  auto dm = std::make_unique<TDM_RK>(nullptr, cartella);
  dm->setInterazione(&interazione);
  if (!archivio.isEmpty()) {
    const DestinazioneDb d = p.Destinazione(archivio);
    // Only an embedded database is a file that can be looked for on this machine; for a server the
    // check is left to the connection.
    if (d.embedded && !QFileInfo::exists(d.percorso)) {
      err = QStringLiteral("Archivio non trovato: ") + archivio;
      return nullptr;
    }
    const QString file = d.percorso;
    // Replaces the way the module connects, and must be in place before AfterCreate. The section
    // name alone decides: DocExt opens its usual file name in the folder of the main database,
    // Archivio opens the given file, and any other section is answered false. Without an archive
    // no connector is set, and the module connects by its own configuration from the program
    // folder.
    dm->setConnettore([&p, file](QSqlDatabase& conn, const QString&, bool, const QString&,
                                 const QString&, const QString& sezione) {
      if (sezione.compare(QLatin1String(cfg::DocExt.sezione), Qt::CaseInsensitive) == 0)
        return p.Apri(conn, QFileInfo(file).dir().filePath(QString::fromLatin1(cfg::DocExt.file)),
                      true)
            .ok;
      return sezione.compare(QLatin1String(cfg::Archivio.sezione), Qt::CaseInsensitive) == 0 &&
             p.Apri(conn, file).ok;
    });
  }
  // The services are registered before AfterCreate, so they are already there when the module
  // starts up.
  RegistraServizi(*dm);
  if (!dm->AfterCreate()) {
    err = QStringLiteral("Impossibile aprire l'archivio.");
    return nullptr;
  }
  // The tool asks for no login, so the module is marked as logged in once its archive is open.
  dm->Logato = true;
  return dm;
}

// The recorded messages in the order they were given, for the "messaggi" and "errore" answers.
QJsonArray detti(const InterazioneRegistrata& i) {
  QJsonArray a;
  for (const auto& m : i.messaggi) a.append(RigheDaMostrare(m.testo));
  return a;
}

// ---- tabella ----------------------------------------------------------------------------------

int tabella(const st::Strumento& p) {
  bool ok = false;
  // A missing --pagina gives an empty text and so ok false; a number without a page is caught by
  // PaginaTabella in the next test.
  const int pagina = p.Valore("pagina").toInt(&ok);
  if (!p.Impostata("archivio") || !ok || !PaginaTabella(pagina) || !p.Impostata("riga"))
    return errore(ArgomentiErrati, QStringLiteral("uso: tabella --archivio DB --pagina 0..10 --riga JSON"));
  QJsonParseError je;
  const QJsonDocument doc = QJsonDocument::fromJson(p.Valore("riga").toUtf8(), &je);
  if (!doc.isObject()) return errore(ArgomentiErrati, QStringLiteral("--riga non è un oggetto JSON"));
  const QJsonObject riga = doc.object();
  InterazioneStrumento interazione;
  int esito = Ok;
  {
    // Declared first in the block, so it is destroyed last, after the table and the query that use
    // its database.
    st::ConnessioneNominata connessione(QStringLiteral("orv_amministrazione_tabella"));
    QSqlDatabase& db = connessione.db();
    QString err;
    if (!p.ApriArchivio(db, p.Valore("archivio"), err)) return errore(ArgomentiErrati, err);
    TabelleAmministrate t(db, interazione, pagina);
    if (!t.Carica()) return errore(Rifiutato, t.UltimoErrore());
    MemTable& d = t.dati();
    // Every key is checked before the row is opened for change, so one unknown field refuses the
    // request with nothing set.
    for (auto it = riga.begin(); it != riga.end(); ++it)
      if (!d.HasField(it.key()))
        return errore(ArgomentiErrati, QStringLiteral("Campo sconosciuto: ") + it.key());
    t.AlternaCancellati();  // the code is found among deleted rows too
    // Going through a variant lets the JSON number 12 and the text "12" find the same code. A
    // missing or blank CODICE skips the search and leads to a new row.
    const QString codice = riga.value("CODICE").toVariant().toString().trimmed();
    const bool esiste = !codice.isEmpty() && d.Locate(QStringLiteral("CODICE"), codice);
    const QString azione = esiste ? QStringLiteral("Modifica") : QStringLiteral("Nuovo");
    // A page may offer only one of the two actions, and the refusal names the one that was tried.
    if (!(esiste ? t.Modifica() : t.Nuovo()))
      return errore(Rifiutato, QStringLiteral("\"") + azione +
                                   QStringLiteral("\" non disponibile su questa pagina."));
    // QJsonObject is sorted by key, so fields are set in key order and not as typed: {"B":1,"A":2}
    // sets A first. This matters to rules that react to a field's change.
    for (auto it = riga.begin(); it != riga.end(); ++it) d.SetValue(it.key(), it.value().toVariant());
    // These two switches are taken from the record once its fields are set, and before Post so
    // that the page's rules find them. CreaScadenze needs exactly "S" after trimming, while
    // MovimentoMagazzino is on for anything but "nessuno" in any case: " Nessuno " turns it off,
    // an empty field leaves it on.
    if (d.Tag == 9) {
      t.CreaScadenze = d.Value(QStringLiteral("CREASCAD")).toString().trimmed() == QLatin1String("S");
      t.MovimentoMagazzino =
          d.Value(QStringLiteral("MOVMAG")).toString().trimmed().toLower() != QLatin1String("nessuno");
    }
    // Post alone does not tell the whole outcome: a message given while posting counts as a
    // refusal even if Post returns true. Messages from before, such as those of opening the row,
    // are left out by the count: 1 before and 1 after is accepted, 1 before and 2 after is
    // refused.
    const qsizetype primaDelPost = interazione.messaggi.size();
    if (!d.Post() || interazione.messaggi.size() > primaDelPost) {
      esito = Rifiutato;
    }
    // Taken from the record and not from --riga, because a new row may have been sent without a
    // CODICE.
    const QString salvato = d.Value(QStringLiteral("CODICE")).toString();
    // Read again through a query of its own, so the answer holds the values in the database, not
    // those in the edited record. The table name comes from the page's description; the code
    // travels as a parameter.
    QueryDataSet letto(db);
    letto.SetSQL(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(t.descrizione().tabella) +
                 QStringLiteral(" WHERE CODICE = :P0"));
    letto.SetParametro(QStringLiteral("P0"), salvato);
    QJsonObject out;
    if (letto.Open() && !letto.IsEmpty())
      for (int c = 0; c < letto.FieldCount(); ++c)
        out.insert(letto.Field(c).Nome, st::InJson(letto.Value(c)));
    letto.Close();
    if (esito == Ok) {
      stampa(out);
    } else {
      // After a refusal the row read above is not printed: the answer is the action tried and the
      // messages given so far.
      stampa(QJsonObject{{"azione", azione}, {"errore", detti(interazione)}});
    }
  }
  return esito;
}

// ---- importa-foglio ---------------------------------------------------------------------------

int importaFoglio(const st::Strumento& p) {
  if (!p.Impostata("archivio") || !p.Impostata("tabella") || !p.Impostata("foglio"))
    return errore(ArgomentiErrati,
                  QStringLiteral("uso: importa-foglio --archivio DB --tabella T --foglio F "
                                 "[--configurazione CFG] [--chiavi \"A;B\"] [--azzera]"));
  InterazioneStrumento interazione;
  int esito = Ok;
  {
    st::ConnessioneNominata connessione(QStringLiteral("orv_amministrazione_foglio"));
    QSqlDatabase& db = connessione.db();
    QString err;
    if (!p.ApriArchivio(db, p.Valore("archivio"), err)) return errore(ArgomentiErrati, err);
    CartellaExcel excel;
    // Stays empty both when the workbook does not open and when no rules come out of the table, so
    // the two cases share one message.
    std::optional<QList<RegolaFoglio>> regole;
    if (excel.apri(p.Valore("foglio"))) regole = RegoleDaTabella(db, p.Valore("tabella"), excel);
    if (!regole) return errore(Rifiutato, QString::fromUtf8(MsgTabellaNonImpostata));
    ConfigurazioneFoglio cfg;
    // The settings are laid down in order: rules from the table and the sheet, then the
    // configuration file, then the command line. A later step wins over an earlier one.
    cfg.regole = *regole;
    if (p.Impostata("configurazione")) {
      ConfigurazioneFoglio letta;
      switch (CaricaConfigurazioneFoglio(p.Valore("configurazione"), letta)) {
        // The file's settings replace everything, including the rules derived above; an empty file
        // leaves those as they are.
        case EsitoCaricamento::Caricata: cfg = letta; break;
        case EsitoCaricamento::Vuota: break;
        case EsitoCaricamento::Illeggibile:
          // The rules stay as the table and the header row give them.
          interazione.Messaggio(QStringLiteral("File di configurazione non leggibile: ") +
                                    p.Valore("configurazione"),
                                TMAvviso, QStringLiteral("Ok"));
          break;
      }
    }
    if (p.Impostata("chiavi")) cfg.campiChiave = p.Valore("chiavi");
    // The switch can only turn emptying on: without it, the value from the configuration file
    // stands.
    if (p.Impostata("azzera")) cfg.azzera = true;
    ImportazioneFoglio importa(db, interazione);
    const EsitoImportazioneFoglio e =
        importa.Importa(p.Valore("tabella"), *excel.foglioAttivo(), cfg);
    if (e.ok) {
      stampa(QJsonObject{{"righe", e.righe}, {"lotti", e.lotti}});
    } else {
      // On failure both counts are given as 0, and rigaFoglio is added only when the error carries
      // a sheet row above 0.
      QJsonObject o{{"righe", 0}, {"lotti", 0}, {"errore", RigheDaMostrare(e.errore)}};
      if (e.rigaFoglio > 0) o.insert("rigaFoglio", e.rigaFoglio);
      stampa(o);
      esito = Rifiutato;
    }
  }
  return esito;
}

// ---- comando ----------------------------------------------------------------------------------

int comando(const st::Strumento& p, const QStringList& posizionali) {
  // The first positional word is "comando" itself, so the entry is the second. Exactly two are
  // wanted: an entry of several words typed without quotes is refused, and the usage text then
  // lists the accepted entries.
  const QString voce = posizionali.value(1);
  if (!p.Impostata("cartella-programma") || posizionali.size() != 2 ||
      !ComandiAmministrazione::Voci().contains(voce))
    return errore(ArgomentiErrati,
                  QStringLiteral("uso: comando --cartella-programma DIR [--archivio DB] \"<voce>\" "
                                 "[--data gg/mm/aaaa] [--cartella DIR] [--risposta No]\nvoci:\n") +
                      ComandiAmministrazione::Voci().join(u'\n'));
  const QString cartella = QDir(p.Valore("cartella-programma")).absolutePath();
  if (!QFileInfo(cartella).isDir())
    return errore(ArgomentiErrati, QStringLiteral("cartella inesistente: ") + cartella);
  InterazioneStrumento interazione;
  if (p.Impostata("risposta")) {
    // Upper and lower case are the same here, but the accent counts: "no" and "sì" are accepted,
    // "Si" is refused.
    if (p.Valore("risposta").compare(QLatin1String("No"), Qt::CaseInsensitive) != 0 &&
        p.Valore("risposta").compare(QLatin1String("Sì"), Qt::CaseInsensitive) != 0)
      return errore(ArgomentiErrati, QStringLiteral("--risposta vuole Sì o No"));
    interazione.rispondiNo =
        p.Valore("risposta").compare(QLatin1String("No"), Qt::CaseInsensitive) == 0;
  }
  if (p.Impostata("data")) {
    const std::optional<QDate> d = leggiData(p.Valore("data"));
    if (!d) return errore(ArgomentiErrati, QStringLiteral("data non valida: ") + p.Valore("data"));
    // Queued before the command runs, so that the answer is waiting when the date is asked for.
    interazione.valori << *d;
  }
  // Only the marker files need no database.
  const bool senzaArchivio = voce == QLatin1String(voci_utilita::DropManutenzioni) ||
                             voce == QLatin1String(voci_utilita::RicostruzioneArchivi);
  QString err;
  std::unique_ptr<TDM_RK> dm;
  // Here the module is left bare: no services, no AfterCreate, so no connection is tried. When
  // --archivio is given, even these entries go through modulo and need the database to open.
  if (senzaArchivio && !p.Impostata("archivio")) {
    dm = std::make_unique<TDM_RK>(nullptr, cartella);
    dm->setInterazione(&interazione);
  } else {
    dm = modulo(p, cartella, p.Valore("archivio"), interazione, err);
  }
  if (!dm) return errore(Rifiutato, err);
  ComandiAmministrazione comandi(*dm);
  if (p.Impostata("cartella")) {
    const QString scelta = p.Valore("cartella");
    // The path is captured by value, so the function does not depend on the local variable, which
    // ends with this block. Without --cartella the member keeps its own default.
    comandi.scegliCartella = [scelta] { return scelta; };
  }
  comandi.Esegui(voce);
  // The outcome of the entry is judged from the messages it left: one of type TMErrore makes the
  // exit code 1, while notices and warnings alone still give 0. The messages are printed in both
  // cases.
  bool rifiutato = false;
  for (const auto& m : interazione.messaggi) rifiutato = rifiutato || m.tipo == TMErrore;
  stampa(QJsonObject{{"messaggi", detti(interazione)}});
  dm.reset();
  return rifiutato ? Rifiutato : Ok;
}

// ---- stampa -----------------------------------------------------------------------------------

int stampaReport(const st::Strumento& p) {
  if (!p.Impostata("archivio") || !p.Impostata("modulo") || !p.Impostata("dettaglio") ||
      !p.Impostata("pdf"))
    return errore(ArgomentiErrati,
                  QStringLiteral("uso: stampa --archivio DB --modulo NOME --dettaglio TABELLA --pdf F"));
  // The name ends up in the text of the select, where a parameter cannot stand for a table, so its
  // form is checked before the database is opened.
  const QString tabella = p.Valore("dettaglio").trimmed().toUpper();
  if (!IdentificatoreValido(tabella))
    return errore(ArgomentiErrati,
                  QStringLiteral("nome di tabella non valido: ") + p.Valore("dettaglio"));
  InterazioneStrumento interazione;
  QString err;
  // The program folder is the one the tool itself lies in, unlike comando, which is given its
  // folder.
  std::unique_ptr<TDM_RK> dm = modulo(p, QCoreApplication::applicationDirPath(),
                                      p.Valore("archivio"), interazione, err);
  if (!dm) return errore(ArgomentiErrati, err);
  int esito = Ok;
  {
    CatalogoFb catalogo(dm->Connessione);
    // The select below puts the name in quotes, and Firebird compares quoted names by case. It
    // therefore uses the name as the catalogue returns it, not the upper-case text typed by the
    // user.
    const QString nomeTabella = catalogo.NomeTabella(tabella);
    if (nomeTabella.isEmpty()) return errore(Rifiutato, QStringLiteral("Tabella non trovata: ") + tabella);
    // An empty path means no template was obtained; the message then names the module asked for,
    // otherwise the file that could not be read as a template.
    const QString file = dm->ScaricaTemplate(p.Valore("modulo"), true);
    const std::optional<ModelloReport> modello =
        file.isEmpty() ? std::nullopt : ModelloReport::DaFile(file);
    if (!modello)
      return errore(Rifiutato, QStringLiteral("Template di stampa non trovato.\rNome del file: \"") +
                                   (file.isEmpty() ? p.Valore("modulo") : file) + u'"');
    QueryDataSet testa(dm->Connessione), dettaglio(dm->Connessione);
    testa.SetSQL(QStringLiteral("SELECT * FROM PARAMETRI"));
    // The head is a single record, so one row of PARAMETRI is enough.
    testa.MaxRows = 1;
    dettaglio.SetSQL(QStringLiteral("SELECT * FROM \"") + nomeTabella + QStringLiteral("\" ORDER BY 1"));
    // If the head does not open, the detail is not tried, so joining the two texts gives the error
    // of the one that failed.
    if (!testa.Open() || !dettaglio.Open())
      return errore(Rifiutato, testa.UltimoErrore() + dettaglio.UltimoErrore());
    MotoreReport motore(*modello);
    const std::unique_ptr<QTextDocument> doc = motore.Documento(&testa, &dettaglio);
    int pagine = 0;
    // The company name from PARAMETRI becomes the PDF's author, and stays empty when the table has
    // no row.
    const QString autore = testa.IsEmpty() ? QString() : testa.Value(QStringLiteral("RAGSOC")).toString().trimmed();
    if (!ScriviPdfReport(*doc, p.Valore("pdf"), autore, p.Valore("modulo"), &pagine, &err)) {
      esito = Rifiutato;
      stampa(QJsonObject{{"errore", err}});
    } else {
      stampa(QJsonObject{{"pdf", p.Valore("pdf")}, {"pagine", pagine}});
    }
  }
  // The catalogue and the queries on dm->Connessione ended with the block above, so the module can
  // now close its connection with nothing still using it.
  dm.reset();
  return esito;
}

}  // namespace

int main(int argc, char** argv) {
  // QTextDocument needs a Gui application; without a display it runs on the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt reads QT_QPA_PLATFORM while this object is built, so the variable has to be set before it;
  // a value chosen by the user is left alone.
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Orvilant_RK"));
  st::Strumento p(
      QStringLiteral("orv_amministrazione"),
      QStringLiteral(
          "uso: orv_amministrazione tabella --archivio DB --pagina N --riga JSON\n"
          "     orv_amministrazione importa-foglio --archivio DB --tabella T --foglio F "
          "[--configurazione CFG] [--chiavi \"A;B\"] [--azzera]\n"
          "     orv_amministrazione comando --cartella-programma DIR [--archivio DB] \"<voce>\" "
          "[--data gg/mm/aaaa] [--cartella DIR] [--risposta No]\n"
          "     orv_amministrazione stampa --archivio DB --modulo NOME --dettaglio TABELLA "
          "--pdf F"),
      st::TutteLeComuni,
      {{"archivio", "DB", "main database (OVRK.FDB)"},
       {"pagina", "N", "page of the tables window, 0..10"},
       {"riga", "JSON", "the row's fields as a JSON object"},
       {"tabella", "T", "destination table"},
       {"foglio", "F", "the .xls or .xlsx sheet"},
       {"configurazione", "CFG", "a saved rules file"},
       {"chiavi", "A;B", "key fields separated by ;"},
       {"azzera", QString(), "empty the table first"},
       {"data", "dd/mm/yyyy", "the date dialog's answer"},
       {"cartella", "DIR", "the folder dialog's answer"},
       {"risposta", "No", "how questions are answered: Sì (default) or No"},
       {"modulo", "NAME", "the print template's name"},
       {"dettaglio", "TABLE", "the detail table"},
       {"pdf", "F", "the PDF to write"}});
  // Bad arguments are told as every answer: one JSON object.
  p.scriviSbagliato = [](const QString& motivo) { errore(ArgomentiErrati, motivo); };
  // The error handler above must be set before this call, which may already have to report bad
  // arguments. A returned value is the exit code of a run that ends here.
  if (const auto fine = p.Leggi(QCoreApplication::arguments().mid(1))) return *fine;
  // The embedded engine is prepared before a command opens its first connection; an empty result
  // means it is not available, and no command is started.
  if (preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD")).isEmpty())
    return errore(ArgomentiErrati, QStringLiteral("Impossibile preparare il motore database incorporato."));
  // A signal ends the tool with a message and 128 + the signal, its attachments left alone.
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_amministrazione"));
  const QStringList pos = p.Posizionali();
  const QString c = pos.value(0);
  // Stray words after the command name lead to the usage message. comando is the exception: it
  // takes its entry as a second word and checks the count itself.
  if (c == QLatin1String("tabella") && pos.size() == 1) return tabella(p);
  if (c == QLatin1String("importa-foglio") && pos.size() == 1) return importaFoglio(p);
  if (c == QLatin1String("comando")) return comando(p, pos);
  if (c == QLatin1String("stampa") && pos.size() == 1) return stampaReport(p);
  return errore(ArgomentiErrati,
                QStringLiteral("uso: orv_amministrazione tabella|importa-foglio|comando|stampa ..."));
}
