// Creates or opens the price-list database from the CFGDB.txt of a folder, as the library's
// start-up does, and tells what it found and did; with a command, runs it on that database.
//   orv_listini_db [folder] [--progetto CODE]
//   orv_listini_db <folder> cerca <group> <text> [--codice CODE]
//   orv_listini_db <folder> carrello <group> <SIGLACODICE>[=<QTA>]... [--schede S1,S2]
//   orv_listini_db <folder> trascina <group> <SIGLACODICE> [--schede S1,S2]
//   orv_listini_db <folder> esporta-scheda <sheet>
//   orv_listini_db <folder> inserisci-scheda            (the text form on standard input)
//   orv_listini_db <folder> elimina-scheda <sheet>
//   orv_listini_db <folder> marche-metel
//   orv_listini_db <folder> elenco <kind>
//   orv_listini_db <folder> cancella <group> <SIGLA> <1|2|3|4|6|7|8> [--data GG/MM/AAAA] [--listino N]
//   orv_listini_db <folder> disattiva <SIGLA>|--tutte
//   orv_listini_db <folder> attiva-marche <SIGLA>...
//   orv_listini_db <folder> esporta <group> <SIGLA>... --formato xls|ascii|ascii-2014|ascii-unico|metel-like
//                           --cartella DIR
//   orv_listini_db <folder> pubblica <1-4>
//   orv_listini_db <folder> importa-schede <file>
//   orv_listini_db <folder> rinomina-scheda <old> <new>
//   orv_listini_db <folder> importa <path> [--attendi]
//   orv_listini_db <folder> aggiorna-metel <SIGLA>... [--interrompi-dopo N]
//   orv_listini_db <folder> aggiorna-xq5 1|10|20 <SIGLA>... [--interrompi-dopo N]
//   orv_listini_db <folder> --progetto CODE aggiorna-grossista <SIGLA>... [--interrompi-dopo N]
// The list panels' commands run as the library runs them (project "Quillo", its folders), every
// question answered Yes; each prints one JSON object.
// Exit codes: 0 done, 1 failed (the reason on the error stream), 2 bad arguments.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "apps/tools/strumento/Strumento.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "pricelist/data/AggiornaGrossista.h"
#include "pricelist/data/AggiornaMetel.h"
#include "pricelist/data/AggiornaXQ5.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/EsportaListini.h"
#include "pricelist/data/RegoleSchede.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace {

namespace st = orv::strumento;
using st::Scrivi;

// Rifiuta is called without a code, so its default applies. The value goes back as the exit code,
// which lets a command report and stop in one statement: return fallito(...).
int fallito(const QString& motivo) { return st::Rifiuta(motivo); }

// The same refusal as fallito, with the code kept for wrong arguments. It serves mostly in esegui,
// before the database is opened; carrello uses it too when a quantity does not convert.
int argomentiErrati(const QString& uso) {
  return st::Rifiuta(QStringLiteral("uso: ") + uso, st::ArgomentiErrati);
}

// Warnings on the error stream, each progress announced on the output as it opens.
class InterazioneStrumento : public orv::InterazioneRegistrata {
 public:
  // annunciaAvanzamenti is true only for a run without a command. A command's standard output
  // carries its JSON or XML, and a progress title in the middle would spoil it for whoever parses
  // it.
  explicit InterazioneStrumento(bool annunciaAvanzamenti) : annuncia_(annunciaAvanzamenti) {
    eco = orv::ScriviSuErrori;
  }
  // Only the announcement is added here. The base class still opens the progress and its object is
  // what the caller receives, so a silent run and an announced one behave alike.
  std::unique_ptr<orv::Avanzamento> ApriAvanzamento(const orv::RichiestaAvanzamento& r) override {
    if (annuncia_) Scrivi(QStringLiteral("%1 (%2 listini)").arg(r.titolo).arg(r.massimo));
    return InterazioneRegistrata::ApriAvanzamento(r);
  }

 private:
  bool annuncia_;
};

int stato(orv::TDMPexoral& dm) {
  // Taken before AfterCreate, so the report speaks of the database as DataModuleCreate found or
  // made it.
  const bool dbEsisteva = !dm.DatabaseCreato();
  dm.AfterCreate();
  QSqlQuery q(dm.Connessione());
  // Stays empty when the query fails or TRACCIATO has no row. The report is still printed, with
  // nothing after the colon.
  QString versione;
  if (q.exec("select VERSIONE_PRG from TRACCIATO") && q.next()) versione = q.value(0).toString();
  int metel = 0;
  for (const QString& l : orv::listino::Lettere()) {
    // Declared inside the loop so that every letter is checked against 52 columns, even if the
    // call were to change the variable it receives.
    int colonne = 52;
    if (dm.EsisteTabella("MET_" + l, colonne)) ++metel;
  }
  Scrivi(QStringLiteral("Database listini: %1 (%2)")
             .arg(dm.PercorsoDatabase(), dbEsisteva ? "aperto" : "nuovo"));
  Scrivi(QStringLiteral("Versione archivi: %1").arg(versione));
  Scrivi(QStringLiteral("Tabelle Metel complete: %1 di 27").arg(metel));
  Scrivi(QStringLiteral("Listini presenti: %1")
             .arg(dm.ListiniPresenti.isEmpty() ? QStringLiteral("nessuno")
                                               : dm.ListiniPresenti.join(", ")));
  Scrivi(QStringLiteral("Schede sconto: %1").arg(dm.ListaSchedeSconto.join(", ")));
  Scrivi(QStringLiteral("Scheda attiva: %1").arg(dm.Scheda_Sconto_Attiva));
  // The name of the image database is asked for only when ImmaginiArticoli is set; otherwise the
  // line says it is not available and the image connection is not touched.
  Scrivi(QStringLiteral("Database immagini: %1")
             .arg(dm.ImmaginiArticoli ? dm.Connessione_Immagini().databaseName()
                                      : QStringLiteral("non disponibile")));
  return 0;
}

// Runs one search and prints the rows as JSON. PreparaQuery both fills q and returns the count,
// where a negative number means failure. Zero is a valid answer and gives "conteggio" 0 with an
// empty "righe".
int cerca(orv::TDMPexoral& dm, const QString& gruppo, const QString& testo, const QString& codice) {
  orv::QueryListino q;
  const int n = dm.PreparaQuery(q, QString(), gruppo, codice, testo, false, 0, false);
  if (n < 0) return fallito(dm.UltimoErrore().isEmpty() ? QStringLiteral("Ricerca non riuscita.")
                                                        : dm.UltimoErrore());
  QJsonArray righe;
  // Positions taken once: the driver reads the catalogue for every value asked by name.
  const QSqlRecord campi = q.query.record();
  // These names serve twice, as the columns looked up in the record and as the keys of the JSON
  // object, so renaming one changes the output too. A null text comes out as an empty string and a
  // null price as 0.
  const char* const testi[] = {"SIGLACODICE", "SIGLA", "CODICE", "DESCRIZIONE"};
  const char* const numeri[] = {"PRZPUBBLICO", "PRZNETTOBASE", "PRZNETTISSIMO"};
  while (q.query.next()) {
    QJsonObject r;
    for (const char* c : testi)
      r.insert(QLatin1String(c), q.query.value(campi.indexOf(QLatin1String(c))).toString());
    for (const char* c : numeri)
      r.insert(QLatin1String(c), q.query.value(campi.indexOf(QLatin1String(c))).toDouble());
    righe.append(r);
  }
  QJsonObject esito;
  esito.insert(QStringLiteral("conteggio"), n);
  esito.insert(QStringLiteral("righe"), righe);
  st::ScriviJson(esito);
  return 0;
}

bool rigaArticolo(orv::TDMPexoral& dm, const QString& gruppo, const QString& codice,
                  QSqlRecord& riga) {
  return orv::ComandiListini(dm).RigaArticolo(gruppo, codice, riga);
}

void attivaSchede(orv::TDMPexoral& dm, const QStringList& schede) {
  // The table may already be open with sheets in it, so it is opened only when needed and the new
  // ones are appended.
  if (!dm.TMemSchedeAttive.Active()) dm.TMemSchedeAttive.Open();
  for (const QString& s : schede) {
    dm.TMemSchedeAttive.Append();
    dm.TMemSchedeAttive.SetValue(0, s);
    // A row that cannot be posted is cancelled, so the table is not left in the middle of an
    // insertion when the next sheet is appended. The remaining sheets are still tried.
    if (!dm.TMemSchedeAttive.Post()) dm.TMemSchedeAttive.Cancel();
  }
}

// The XML a drag of one article out of the catalogue hands over: built in a table of its own,
// the basket untouched.
int trascina(orv::TDMPexoral& dm, const QString& gruppo, const QString& codice,
             const QStringList& schede) {
  attivaSchede(dm, schede);
  QString xml;
  // Failure comes in two forms. A false return means the article was not found; a true return may
  // still carry the export's error sentence in place of the XML, so the text is compared before
  // anything is printed.
  if (!orv::ComandiListini(dm).XmlTrascinamento(gruppo, codice, xml))
    return fallito(QStringLiteral("Articolo non trovato: ") + codice);
  if (xml == QLatin1String("Errore in esportazione.")) return fallito(xml);
  // Written as UTF-8 bytes with no line end added, so the output is the XML text alone.
  std::printf("%s", xml.toUtf8().constData());
  return 0;
}

// Picks each article into TMemSelezionati and prints the XML of the whole selection at the end. An
// article that is not found returns before the print, so the output never holds a partial basket.
int carrello(orv::TDMPexoral& dm, const QString& gruppo, const QStringList& articoli,
             const QStringList& schede) {
  attivaSchede(dm, schede);
  for (const QString& a : articoli) {
    // The last equals sign separates the quantity, so a code may contain one itself: "AB=C=3"
    // gives code "AB=C" and quantity 3. The price is that such a code needs its quantity written
    // out, since "AB=C" alone would read "C" as a number and be refused.
    const qsizetype uguale = a.lastIndexOf('=');
    const QString codice = uguale < 0 ? a : a.left(uguale);
    // An article given without a quantity is passed on with 0.
    double qta = 0;
    if (uguale >= 0) {
      bool ok = false;
      qta = a.mid(uguale + 1).toDouble(&ok);
      if (!ok) return argomentiErrati(QStringLiteral("quantità non valida: ") + a);
    }
    QSqlRecord riga;
    if (!rigaArticolo(dm, gruppo, codice, riga))
      return fallito(QStringLiteral("Articolo non trovato: ") + codice);
    // A code given twice is picked once, with its last quantity.
    if (dm.TMemSelezionati.Active() &&
        dm.TMemSelezionati.Locate(QStringLiteral("LISTINO_PROVENIENZA;SIGLACODICE"),
                                  QVariantList{gruppo, codice}))
      dm.TMemSelezionati.Delete();
    dm.SelezionaArticolo(gruppo, riga, qta);
  }
  const QString xml = dm.FromSelezionatiToXML(dm.TMemSelezionati);
  if (xml == QLatin1String("Errore in esportazione.")) return fallito(xml);
  std::printf("%s", xml.toUtf8().constData());
  return 0;
}


// --- the list panels' commands -------------------------------------------------------------------

QString dataJson(const QVariant& v) {
  // A null or unreadable value gives an invalid date and so an empty string, which testoJson turns
  // into a JSON null. A valid date is written year first, for example 2024-03-05.
  const QDate d = v.toDate();
  return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Missing and empty texts both become null in the output, so a reader of the JSON has one case to
// handle instead of two.
QJsonValue testoJson(const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }

// The kind has already been checked to lie between 0 and 4. GRUPPO and SIGLA are written as
// strings in all cases, while the name, the date and the type become null when they are empty.
int elenco(orv::TDMPexoral& dm, int tipo) {
  orv::ElencoListini e(dm, tipo);
  QString errore;
  if (!e.CaricaElenco(&errore)) return fallito(errore);
  QJsonArray righe;
  for (int r = 0; r < e.TLis.RecordCount(); ++r) {
    // Reads a cell by row number and column name, so the loop does not have to move the table's
    // current row.
    auto v = [&](const char* c) { return e.TLis.ValoreRiga(r, e.TLis.FindField(QLatin1String(c))); };
    righe.append(QJsonObject{{"GRUPPO", v("GRUPPO").toString()},
                             {"SIGLA", v("SIGLA").toString()},
                             {"DENOMINAZIONE", testoJson(v("DENOMINAZIONE").toString())},
                             {"ULTIMOAGGIORNAMENTO", testoJson(dataJson(v("ULTIMOAGGIORNAMENTO")))},
                             {"TIPO", testoJson(v("TIPO").toString())}});
  }
  st::ScriviJson(QJsonObject{{"righe", righe}});
  return 0;
}

// The arguments in a are the group, the brand code and the kind of deletion, in that order. The
// kinds that need a further value get it through the interaction's valori, as if typed in the
// panel, and not as a parameter of CancellaArticoli.
int cancella(orv::TDMPexoral& dm, orv::InterazioneRegistrata& i, const QStringList& a,
             const QString& data, const QString& numero) {
  const int tipo = a[2].toInt();
  // The date is dereferenced without a test because esegui accepts kind 6 only with a date that
  // LeggiData can read. A new caller has to keep that check.
  if (tipo == 6) i.valori << *st::LeggiData(data);
  if (tipo == 7 || tipo == 8) i.valori << numero;
  // The kind of list follows from the group, so the user does not have to give both.
  orv::ElencoListini e(dm, orv::elenco::TipoDelGruppo(a[0]));
  int cancellati = 0;
  if (!e.CancellaArticoli(tipo, a[1], a[0], true, &cancellati))
    return fallito(e.UltimoErrore().isEmpty() ? QStringLiteral("Cancellazione non eseguita.") : e.UltimoErrore());
  st::ScriviJson(QJsonObject{{"cancellati", cancellati}});
  return 0;
}

// Needs either one code or tutte, never both and never neither; esegui enforces it, and a[0]
// relies on it. The list of kind 4 has to be loaded first, because the code is then looked for in
// it.
int disattiva(orv::TDMPexoral& dm, const QStringList& a, bool tutte) {
  orv::ElencoListini e(dm, 4);
  QString errore;
  if (!e.CaricaElenco(&errore)) return fallito(errore);
  int disattivate = 0;
  if (tutte) {
    if (!e.DisattivaTutte(&disattivate)) return fallito(e.UltimoErrore());
  } else {
    if (!e.Posiziona(QStringLiteral("LISTINI_METEL"), a[0]))
      return fallito(QStringLiteral("Sigla non trovata: ") + a[0]);
    if (!e.DisattivaSigla()) return fallito(e.UltimoErrore());
    // DisattivaSigla acts on the row Posiziona found and returns no number, so a success counts as
    // one; DisattivaTutte fills the count itself.
    disattivate = 1;
  }
  st::ScriviJson(QJsonObject{{"disattivate", disattivate}});
  return 0;
}

int attivaMarche(orv::TDMPexoral& dm, const QStringList& sigle) {
  orv::MemTable t;
  if (!orv::attivazione::Prepara(dm, t)) return fallito(QStringLiteral("Lettura delle marche non riuscita."));
  const int cSigla = t.FindField("SIGLA");
  // Starts as everything asked for and loses each code met in the table. What is left at the end
  // was not offered for activation, and the command stops there, before Attiva has been called for
  // any of them.
  QStringList mancanti = sigle;
  for (int r = 0; r < t.RecordCount(); ++r) {
    const QString s = t.ValoreRiga(r, cSigla).toString();
    if (!sigle.contains(s, Qt::CaseInsensitive)) continue;
    mancanti.removeAll(s);
    // Edit, SetValue and Post work on the current row, whereas ValoreRiga reads by number. Without
    // this move the mark would land on another brand.
    t.MoveTo(r);
    t.Edit();
    t.SetValue("SELEZIONATO", "S");
    t.Post();
  }
  if (!mancanti.isEmpty())
    return fallito(QStringLiteral("Marca non trovata o già attivata: ") + mancanti.join(", "));
  QString messaggio;
  const int attivati = orv::attivazione::Attiva(dm, t, &messaggio);
  // Printed before the outcome is judged, so the caller can read the count and the message even
  // when fewer brands than requested were activated and the exit code reports a failure.
  st::ScriviJson(QJsonObject{{"attivati", attivati}, {"messaggio", testoJson(messaggio)}});
  return attivati == sigle.size() ? 0 : fallito(QStringLiteral("Attivazione non riuscita."));
}

int esporta(orv::TDMPexoral& dm, const QStringList& a, const QString& formato, const QString& cartella) {
  // Numbers that EsportaListini::Esporta expects for each format. A name missing here would yield
  // 0, so this table, the check in esegui and the usage text have to be changed together.
  static const QHash<QString, int> tag{{"xls", 1}, {"ascii", 2}, {"ascii-2014", 3}, {"ascii-unico", 10},
                                       {"metel-like", 11}};
  orv::ElencoListini e(dm, orv::elenco::TipoDelGruppo(a[0]));
  QString errore;
  if (!e.CaricaElenco(&errore)) return fallito(errore);
  e.SelezionaSigle(a[0], a.mid(1));
  // Every code asked for must have been selected, or nothing is exported. The first argument is
  // the group: with a group and two codes a.size() is 3 and two selections are expected.
  if (e.SigleSelezionate() != a.size() - 1) return fallito(QStringLiteral("Sigla non trovata nel listino ") + a[0]);
  orv::EsportaListini x(dm);
  QStringList file;
  // The folder is made absolute first, so the path does not depend on the current directory. The
  // list of files is printed on failure as well, next to "ERRORE".
  const bool ok = x.Esporta(e.TLis, tag.value(formato), QFileInfo(cartella).absoluteFilePath(), &file);
  st::ScriviJson(QJsonObject{{"esito", ok ? "OK" : "ERRORE"}, {"file", QJsonArray::fromStringList(file)}});
  return ok ? 0 : fallito(x.UltimoErrore());
}

int pubblica(orv::TDMPexoral& dm, int tag) {
  // Tags 1 and 2 both publish the lists of kind 4, tag 3 those of kind 3 and tag 4 those of kind
  // 2. The whole loaded list is handed over, with no selection of codes as in esporta.
  orv::ElencoListini e(dm, tag <= 2 ? 4 : tag == 3 ? 3 : 2);
  QString errore;
  if (!e.CaricaElenco(&errore)) return fallito(errore);
  if (e.TLis.IsEmpty()) return fallito(QStringLiteral("Nessun listino da pubblicare."));
  orv::EsportaListini x(dm);
  QStringList file;
  const QString cartella = x.Pubblica(e.TLis, tag, &file);
  // An empty folder name is how Pubblica signals failure; the reason is then in UltimoErrore.
  if (cartella.isEmpty()) return fallito(x.UltimoErrore());
  st::ScriviJson(QJsonObject{{"cartella", cartella}, {"file", QJsonArray::fromStringList(file)}});
  return 0;
}

int importaSchede(orv::TDMPexoral& dm, const QString& file) {
  int righe = 0;
  // Adds up the numbers reported batch by batch: calls with 500 and then 120 give 620. The
  // callback holds a reference to the local total, so it is cleared right after the import; left
  // in place, a later call would write to a variable that no longer exists.
  dm.LottoEseguito = [&righe](int n) { righe += n; };
  const QString scheda = dm.ImportaSchedaScontiDaXLS(QFileInfo(file).absoluteFilePath());
  dm.LottoEseguito = nullptr;
  if (scheda.isEmpty()) return fallito(QStringLiteral("Nessuna regola importata da ") + file);
  st::ScriviJson(QJsonObject{{"scheda", scheda}, {"righe", righe}});
  return 0;
}

int rinominaScheda(orv::TDMPexoral& dm, const QString& vecchio, const QString& nuovo) {
  QString errore;
  const int regole = orv::schede::RinominaScheda(dm, vecchio, nuovo, &errore);
  // Only a negative number is a failure. Zero is reported as a success in which no rule was
  // counted.
  if (regole < 0) return fallito(errore);
  st::ScriviJson(QJsonObject{{"regole", regole}});
  return 0;
}

// Starts the external importer on a file or folder. Without attendi the command returns as soon as
// the program is launched; with it, it runs the program itself, waits and passes on its answer and
// its outcome.
int importa(orv::TDMPexoral& dm, const QString& percorso, bool attendi) {
  orv::ElencoListini e(dm, 0);
  const QString assoluto = QFileInfo(percorso).absoluteFilePath();
  if (!orv::ElencoListini::PercorsoImportabile(assoluto))
    return fallito(QStringLiteral("Percorso da importare non trovato: ") + percorso);
  // Program and arguments are worked out before the two ways part, so the JSON shows them in both.
  const orv::AvvioImportatore avvio = e.Importatore(assoluto);
  QJsonObject esito{{"programma", avvio.programma}, {"argomenti", QJsonArray::fromStringList(avvio.argomenti)}};
  if (!attendi) {
    if (!e.Importa(assoluto)) return fallito(QStringLiteral("Modulo di importazione non trovato"));
    st::ScriviJson(esito);
    return 0;
  }
  if (!QFileInfo(avvio.programma).isFile()) return fallito(QStringLiteral("Modulo di importazione non trovato"));
  QProcess p;
  p.setWorkingDirectory(dm.PRGDIR);
  p.start(avvio.programma, QStringList{QStringLiteral("--senza-finestra")} + avvio.argomenti);
  // The value -1 removes the time limit. The default of waitForFinished is 30 seconds, which would
  // cut short a long import.
  p.waitForFinished(-1);
  // Only the last line of the output is read as the importer's answer, so it may print other lines
  // before it. Trimming comes first because a final line end would otherwise make the last piece
  // empty. A line that is not a JSON object gives an empty one, and the message below falls back
  // to the general text.
  const QList<QByteArray> righe = p.readAllStandardOutput().trimmed().split('\n');
  const QJsonObject risposta = QJsonDocument::fromJson(righe.isEmpty() ? QByteArray() : righe.last()).object();
  esito.insert(QStringLiteral("importatore"), risposta);
  st::ScriviJson(esito);
  // Both tests are needed: a process that crashed has no meaningful exit code, and one that ended
  // normally can still report a failure through it.
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
             ? 0
             : fallito(risposta.value(QStringLiteral("messaggio")).toString(QStringLiteral("Importazione non riuscita.")));
}

// Reports one list's failure and returns nothing, unlike fallito, because the callers go on to
// record the list in the JSON and choose the exit code at the end.
void scriviErrore(const QString& testo) { std::fprintf(stderr, "%s\n", testo.toLocal8Bit().constData()); }

// "Interrompi" after `dopo` lines of the run (0: never), as the windows' loops see it.
orv::ControlloCorsa controlloStrumento(int dopo, std::shared_ptr<int> lette) {
  orv::ControlloCorsa c;
  // The counter is shared by both functions and by the caller, and has to outlive this call, hence
  // the shared pointer captured by value. It is never reset, so the limit covers the whole run and
  // not each list.
  c.lasciaPassare = [lette] { ++*lette; };
  // With a limit of 3 the answer turns true once three lines have been counted and stays true, so
  // the lists that follow are not started. With 0 it is never true.
  c.interrotto = [dopo, lette] { return dopo > 0 && *lette >= dopo; };
  return c;
}

// Three outcomes: "S" for a list loaded, "N" for one that failed, null for one that was not
// attempted.
QJsonValue esitoJson(const std::optional<orv::EsitoListino>& e) {
  return e ? QJsonValue(e->ok ? "S" : "N") : QJsonValue();
}

// The Metel window's run: the brands refreshed from the server, those given followed when they
// were not, then loaded one after the other until the end or "Interrompi".
int aggiornaMetel(orv::TDMPexoral& dm, const QStringList& sigle, int interrompiDopo) {
  // A failed refresh does not stop the run: the code is only reported as "marche_metel", and the
  // brands already in AZIENDEMETEL are used.
  const int codice = dm.ScaricaMarcheMetel();
  // Keys are trimmed and in upper case, and the codes given are raised to upper case before each
  // lookup, so they match however they were typed.
  QHash<QString, std::pair<QString, int>> marche;  // SIGLA -> RAGSOC, ATTIVATA
  QSqlQuery q(dm.Connessione());
  if (!q.exec("select SIGLA, RAGSOC, ATTIVATA from AZIENDEMETEL"))
    return fallito(QStringLiteral("Lettura delle marche Metel non riuscita."));
  while (q.next()) marche.insert(q.value(0).toString().trimmed().toUpper(), {q.value(1).toString(), q.value(2).toInt()});
  // Closes the query before the run starts its own work on the same connection.
  q.finish();
  // All codes are checked before the first one is loaded, so a mistyped code at the end of the
  // line does not leave half of the brands updated.
  for (const QString& s : sigle)
    if (!marche.contains(s.toUpper())) return fallito(QStringLiteral("Marca Metel sconosciuta: ") + s);
  orv::AggiornaMetel a(dm);
  auto lette = std::make_shared<int>(0);
  a.controllo = controlloStrumento(interrompiDopo, lette);
  bool fallimenti = false;
  QJsonArray righe;
  // InizioCorsa and DopoCorsa enclose the loop. No return stands between them, so the closing call
  // is made after failures and interruptions too, and is told whether any brand failed.
  a.InizioCorsa();
  for (const QString& dato : sigle) {
    const QString s = dato.toUpper();
    std::optional<orv::EsitoListino> e;
    // After an interruption the loop goes on without loading, so each remaining brand still gets
    // its entry, with a null outcome. A failed brand, on the other hand, does not hold back the
    // next one.
    if (!a.controllo.Interrotto()) {
      if (marche[s].second != 1) a.Gestisci(s, marche[s].first);
      e = a.AggioListiniMetelNoThread(s);
      if (!e->ok) {
        fallimenti = true;
        scriviErrore(s + QStringLiteral(": ") + e->motivo);
      }
    }
    righe.append(QJsonObject{{"SIGLA", s}, {"esito", esitoJson(e)}, {"righe", e ? e->righe : 0},
                             {"scartate", e ? e->scartate : 0}});
  }
  a.DopoCorsa(fallimenti);
  st::ScriviJson(QJsonObject{{"marche_metel", codice}, {"marche", righe}});
  return fallimenti || a.controllo.Interrotto() ? 1 : 0;
}

// The outside party's window of one kind: its catalogue, then the lists given in turn; after the
// first failure the others are passed over.
int aggiornaXQ5(orv::TDMPexoral& dm, int tipo, const QStringList& sigle, int interrompiDopo) {
  orv::AggiornaXQ5 a(dm, tipo);
  QList<orv::ListinoXQ5> elenco;
  if (!a.LeggiElenco(elenco)) return fallito(QStringLiteral("Elenco dei listini non scaricato."));
  // Entries are copied in the order of the command line, not of the catalogue, and that is the
  // order of loading. NotificaInizio is called only once every code has been found.
  QList<orv::ListinoXQ5> scelti;
  for (const QString& s : sigle) {
    auto it = std::find_if(elenco.cbegin(), elenco.cend(), [&](const orv::ListinoXQ5& l) {
      return l.sigla.compare(s, Qt::CaseInsensitive) == 0;
    });
    if (it == elenco.cend()) return fallito(QStringLiteral("Listino sconosciuto: ") + s);
    scelti << *it;
  }
  a.NotificaInizio();
  auto lette = std::make_shared<int>(0);
  a.controllo = controlloStrumento(interrompiDopo, lette);
  bool riuscito = true;
  QJsonArray righe;
  for (const orv::ListinoXQ5& l : scelti) {
    std::optional<orv::EsitoListino> e;
    // The first failure clears riuscito, and from then on each list is only recorded, with a null
    // outcome and 0 rows.
    if (riuscito && !a.controllo.Interrotto()) {
      e = a.AggiornaSiglaCorrente(l);
      if (!e->ok) {
        riuscito = false;
        scriviErrore(l.sigla + QStringLiteral(": ") + e->motivo);
      }
    }
    righe.append(QJsonObject{{"GRUPPO", l.gruppo}, {"SIGLA", l.sigla}, {"esito", esitoJson(e)}, {"righe", e ? e->righe : 0}});
  }
  st::ScriviJson(QJsonObject{{"listini", righe}});
  return riuscito && !a.controllo.Interrotto() ? 0 : 1;
}

// The wholesaler edition's window: the registry once a day, the conditions once per opening,
// then the brands given in turn.
int aggiornaGrossista(orv::TDMPexoral& dm, const QStringList& sigle, int interrompiDopo) {
  orv::AggiornaGrossista a(dm);
  // The edition comes from the project given on the command line. Without one there is no registry
  // to read, so this is settled first.
  if (a.Edizione().isEmpty()) return fallito(QStringLiteral("Edizione non valida: ") + dm.Progetto);
  const QString registro = a.AggiornaRegistro();
  QList<orv::MarcaGrossista> elenco;
  // When the registry failed, the list is not prepared and stays empty. The first code then finds
  // no match, and the command ends there with "registro" set to "fallito" in its JSON.
  if (registro != QLatin1String("fallito") && !a.PreparaElenco(elenco))
    return fallito(QStringLiteral("Elenco dei marchi non leggibile."));
  QList<orv::MarcaGrossista> scelti;
  for (const QString& s : sigle) {
    auto it = std::find_if(elenco.cbegin(), elenco.cend(), [&](const orv::MarcaGrossista& m) {
      return m.sigla.compare(s, Qt::CaseInsensitive) == 0;
    });
    if (it == elenco.cend()) {
      // Printed before the refusal so the state of the registry is not lost. The conditions have
      // not been asked for yet, hence the null.
      st::ScriviJson(QJsonObject{{"registro", registro}, {"sconti", QJsonValue()}, {"marche", QJsonArray()}});
      return fallito(QStringLiteral("Marchio sconosciuto: ") + s);
    }
    scelti << *it;
  }
  int fase = 0;
  // Runs before the control is installed, so whatever it reads does not count towards the limit.
  // If it fails, no brand is loaded, but each is still listed; fase tells the message which of the
  // two steps it had reached.
  const QString sconti = a.PreparaSconti(nullptr, &fase);
  // "Interrompi" counts the lines of the brands' files.
  auto lette = std::make_shared<int>(0);
  a.controllo = controlloStrumento(interrompiDopo, lette);
  const bool senzaSconti = sconti == QLatin1String("fallito");
  bool fallimenti = senzaSconti;
  if (senzaSconti) scriviErrore(QStringLiteral("Impossibile caricare scheda sconti cliente (%1/2).").arg(fase));
  QJsonArray righe;
  for (const orv::MarcaGrossista& m : scelti) {
    std::optional<orv::EsitoListino> e;
    if (!senzaSconti && !a.controllo.Interrotto()) {
      // The text "ERR" stands for a file that could not be obtained. It is passed on all the same,
      // so every brand tried has an outcome from ImportaMarcaDravoni, but there is then no file to
      // remove. A real file is deleted whether or not the import succeeded.
      const QString file = a.GetFileMarcaDravoni(m.sigla);
      e = a.ImportaMarcaDravoni(m.sigla, file, m.dataDisponibile, m.attivato);
      if (file != QLatin1String("ERR")) QFile::remove(file);
      if (!e->ok) {
        fallimenti = true;
        scriviErrore(m.sigla + QStringLiteral(": ") + e->motivo);
      }
    }
    righe.append(QJsonObject{{"SIGLA", m.sigla}, {"esito", esitoJson(e)}, {"righe", e ? e->righe : 0}});
  }
  st::ScriviJson(QJsonObject{{"registro", registro}, {"sconti", sconti}, {"marche", righe}});
  return fallimenti || a.controllo.Interrotto() ? 1 : 0;
}

}  // namespace

namespace {

// Parses and checks the arguments, opens the database and runs the one command. It is kept apart
// from main so that its local objects, the data module and the application among them, are
// destroyed before main works out the final exit code.
int esegui(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  st::Strumento strumento(
      QStringLiteral("orv_listini_db"),
      QStringLiteral(
          "uso: orv_listini_db [cartella] [--progetto CODICE]\n"
          "     orv_listini_db <cartella> cerca <gruppo> <testo> [--codice CODICE]\n"
          "     orv_listini_db <cartella> carrello <gruppo> <SIGLACODICE>[=<QTA>]... "
          "[--schede S1,S2]\n"
          "     orv_listini_db <cartella> trascina <gruppo> <SIGLACODICE> [--schede S1,S2]\n"
          "     orv_listini_db <cartella> esporta-scheda <scheda>\n"
          "     orv_listini_db <cartella> inserisci-scheda < testo\n"
          "     orv_listini_db <cartella> elimina-scheda <scheda>\n"
          "     orv_listini_db <cartella> marche-metel\n"
          "     orv_listini_db <cartella> elenco <tipo>\n"
          "     orv_listini_db <cartella> cancella <gruppo> <SIGLA> <1|2|3|4|6|7|8> [--data GG/MM/AAAA] "
          "[--listino N]\n"
          "     orv_listini_db <cartella> disattiva <SIGLA>|--tutte\n"
          "     orv_listini_db <cartella> attiva-marche <SIGLA>...\n"
          "     orv_listini_db <cartella> esporta <gruppo> <SIGLA>... --formato "
          "xls|ascii|ascii-2014|ascii-unico|metel-like --cartella DIR\n"
          "     orv_listini_db <cartella> pubblica <1-4>\n"
          "     orv_listini_db <cartella> importa-schede <file>\n"
          "     orv_listini_db <cartella> rinomina-scheda <vecchia> <nuova>\n"
          "     orv_listini_db <cartella> importa <percorso> [--attendi]\n"
          "     orv_listini_db <cartella> aggiorna-metel <SIGLA>... [--interrompi-dopo N]\n"
          "     orv_listini_db <cartella> aggiorna-xq5 1|10|20 <SIGLA>... [--interrompi-dopo N]\n"
          "     orv_listini_db <cartella> --progetto CODICE aggiorna-grossista <SIGLA>... "
          "[--interrompi-dopo N]\n"
          "     (la cartella anche come --cartella-programma; il database e la sua connessione: il "
          "CFGDB.txt della cartella)"),
      st::Comune::CartellaProgramma,
      {{"progetto", "CODICE", "the project whose price lists are opened"},
       {"codice", "CODICE", "cerca: the exact code"},
       {"schede", "S1,S2", "carrello, trascina: the discount sheets applied, comma separated"},
       {"data", "GG/MM/AAAA", "cancella 6: the last update date of the articles deleted"},
       {"listino", "N", "cancella 7, 8: the list number deleted or kept"},
       {"tutte", "", "disattiva: every Metel list"},
       {"formato", "FORMATO", "esporta: xls, ascii, ascii-2014, ascii-unico or metel-like"},
       {"cartella", "DIR", "esporta: the folder the files go to"},
       {"attendi", "", "importa: run the importer without its window and wait for it"},
       {"interrompi-dopo", "N", "aggiorna-*: \"Interrompi\" after N lines of the run"}});
  // A value here means the run ends now with that exit code. The program's own name is dropped
  // from the arguments first.
  if (const auto fine = strumento.Leggi(app.arguments().mid(1))) return *fine;
  const QString progetto = strumento.Valore(QStringLiteral("progetto"));
  const QString codice = strumento.Valore(QStringLiteral("codice"));
  QStringList schede;
  // The option may be repeated and each value may hold several sheets. Blanks around names are cut
  // and repeats dropped, keeping the first position: "A, B" followed by "B,C" gives A, B, C.
  for (const QString& v : strumento.Valori(QStringLiteral("schede")))
    for (const QString& s : v.split(',', Qt::SkipEmptyParts))
      if (!schede.contains(s.trimmed())) schede << s.trimmed();
  QStringList posizionali = strumento.Posizionali();
  // A folder given as an option is put in front of the positional arguments, so the lines below
  // treat both forms alike and the next word is the command.
  if (strumento.Impostata(QStringLiteral("cartella-programma")))
    posizionali.prepend(strumento.CartellaProgramma());
  // The first word is always the folder and the second the command. From "/dati cerca G viti"
  // remain the two arguments G and viti. With no words at all the current directory is used.
  const QString cartella = posizionali.isEmpty() ? QDir::currentPath()
                                                 : QFileInfo(posizionali.takeFirst()).absoluteFilePath();
  const QString comando = posizionali.isEmpty() ? QString() : posizionali.takeFirst();
  // The arguments each command takes, checked before the database is touched.
  struct Forma {
    const char* nome;
    // Bounds on the number of arguments after the command, both included. Later code indexes
    // posizionali without testing its size and relies on them.
    int minimo, massimo;
    const char* uso;
  };
  // Every command must appear here and also have its branch in the chain at the end of this
  // function. That chain finishes with marche-metel and no test, so a name added only here would
  // run that command.
  const Forma forme[] = {
      {"cerca", 2, 2, "orv_listini_db <cartella> cerca <gruppo> <testo> [--codice CODICE]"},
      {"carrello", 2, 1000,
       "orv_listini_db <cartella> carrello <gruppo> <SIGLACODICE>[=<QTA>]... [--schede S1,S2]"},
      {"trascina", 2, 2,
       "orv_listini_db <cartella> trascina <gruppo> <SIGLACODICE> [--schede S1,S2]"},
      {"esporta-scheda", 1, 1, "orv_listini_db <cartella> esporta-scheda <scheda>"},
      {"inserisci-scheda", 0, 0, "orv_listini_db <cartella> inserisci-scheda < testo"},
      {"elimina-scheda", 1, 1, "orv_listini_db <cartella> elimina-scheda <scheda>"},
      {"marche-metel", 0, 0, "orv_listini_db <cartella> marche-metel"},
      {"elenco", 1, 1, "orv_listini_db <cartella> elenco <tipo>"},
      {"cancella", 3, 3,
       "orv_listini_db <cartella> cancella <gruppo> <SIGLA> <1|2|3|4|6|7|8> [--data GG/MM/AAAA] [--listino N]"},
      {"disattiva", 0, 1, "orv_listini_db <cartella> disattiva <SIGLA>|--tutte"},
      {"attiva-marche", 1, 1000, "orv_listini_db <cartella> attiva-marche <SIGLA>..."},
      {"esporta", 2, 1000,
       "orv_listini_db <cartella> esporta <gruppo> <SIGLA>... --formato "
       "xls|ascii|ascii-2014|ascii-unico|metel-like --cartella DIR"},
      {"pubblica", 1, 1, "orv_listini_db <cartella> pubblica <1-4>"},
      {"importa-schede", 1, 1, "orv_listini_db <cartella> importa-schede <file>"},
      {"rinomina-scheda", 2, 2, "orv_listini_db <cartella> rinomina-scheda <vecchia> <nuova>"},
      {"importa", 1, 1, "orv_listini_db <cartella> importa <percorso> [--attendi]"},
      {"aggiorna-metel", 1, 1000, "orv_listini_db <cartella> aggiorna-metel <SIGLA>... [--interrompi-dopo N]"},
      {"aggiorna-xq5", 2, 1000,
       "orv_listini_db <cartella> aggiorna-xq5 1|10|20 <SIGLA>... [--interrompi-dopo N]"},
      {"aggiorna-grossista", 1, 1000,
       "orv_listini_db <cartella> --progetto CODICE aggiorna-grossista <SIGLA>... [--interrompi-dopo N]"},
  };
  const QString data = strumento.Valore(QStringLiteral("data"));
  const QString numeroListino = strumento.Valore(QStringLiteral("listino"));
  const bool tutte = strumento.Impostata(QStringLiteral("tutte"));
  const QString formato = strumento.Valore(QStringLiteral("formato"));
  const QString cartellaEsporta = strumento.Valore(QStringLiteral("cartella"));
  const bool attendi = strumento.Impostata(QStringLiteral("attendi"));
  const QString interrompi = strumento.Valore(QStringLiteral("interrompi-dopo"));
  if (!comando.isEmpty()) {
    const Forma* forma = nullptr;
    for (const Forma& f : forme)
      if (comando == QLatin1String(f.nome)) forma = &f;
    if (!forma) return argomentiErrati(QStringLiteral("comando sconosciuto: ") + comando);
    if (posizionali.size() < forma->minimo || posizionali.size() > forma->massimo ||
        (!codice.isEmpty() && comando != QLatin1String("cerca")) ||
        (!schede.isEmpty() && comando != QLatin1String("carrello") &&
         comando != QLatin1String("trascina")))
      return argomentiErrati(QString::fromLatin1(forma->uso));
    // Each command's own options, and its values, before the database is touched.
    auto solo = [&](bool impostata, const char* per) {
      // True when the option is absent or belongs to the current command. An option given to a
      // command that would ignore it is refused instead of being passed over in silence.
      return !impostata || comando == QLatin1String(per);
    };
    if (!solo(!data.isEmpty() || !numeroListino.isEmpty(), "cancella") || !solo(tutte, "disattiva") ||
        !solo(!formato.isEmpty() || !cartellaEsporta.isEmpty(), "esporta") || !solo(attendi, "importa"))
      return argomentiErrati(QString::fromLatin1(forma->uso));
    // Three commands accept this option, so the refusal needs all three tests to fail; joining
    // them with "or", as above, would reject it everywhere.
    if (!solo(!interrompi.isEmpty(), "aggiorna-metel") && !solo(!interrompi.isEmpty(), "aggiorna-xq5") &&
        !solo(!interrompi.isEmpty(), "aggiorna-grossista"))
      return argomentiErrati(QString::fromLatin1(forma->uso));
    // Text that is not a number converts to 0, so "abc" and "0" are both caught by the same
    // comparison.
    if (!interrompi.isEmpty() && interrompi.toInt() < 1) return argomentiErrati(QString::fromLatin1(forma->uso));
    if (comando == QLatin1String("aggiorna-xq5") && !orv::AggiornaXQ5::TipoValido(posizionali[0].toInt()))
      return argomentiErrati(QString::fromLatin1(forma->uso));
    if (comando == QLatin1String("aggiorna-grossista") && progetto.isEmpty())
      return argomentiErrati(QString::fromLatin1(forma->uso));
    if (comando == QLatin1String("elenco")) {
      bool ok = false;
      const int t = posizionali[0].toInt(&ok);
      // The ok flag matters because a word that is not a number converts to 0, which is a valid
      // kind.
      if (!ok || t < 0 || t > 4) return argomentiErrati(QString::fromLatin1(forma->uso));
    }
    if (comando == QLatin1String("cancella")) {
      const int t = posizionali[2].toInt();
      // The kind is compared as text, so "06" is refused although it converts to 6. The date must
      // be present exactly for kind 6, and the list number exactly for 7 and 8: kind 6 without a
      // date gives true against false and is refused, and so is kind 1 with one.
      if (!QStringList{"1", "2", "3", "4", "6", "7", "8"}.contains(posizionali[2]) ||
          (t == 6) != !data.isEmpty() || (t == 6 && !st::LeggiData(data)) ||
          (t == 7 || t == 8) != !numeroListino.isEmpty())
        return argomentiErrati(QString::fromLatin1(forma->uso));
    }
    // Refuses both wrong cases at once: a code together with --tutte (true equals true) and
    // neither of them (false equals false).
    if (comando == QLatin1String("disattiva") && (posizionali.size() == 1) == tutte)
      return argomentiErrati(QString::fromLatin1(forma->uso));
    if (comando == QLatin1String("esporta") &&
        (!QStringList{"xls", "ascii", "ascii-2014", "ascii-unico", "metel-like"}.contains(formato) ||
         cartellaEsporta.isEmpty()))
      return argomentiErrati(QString::fromLatin1(forma->uso));
    if (comando == QLatin1String("pubblica") &&
        !QStringList{"1", "2", "3", "4"}.contains(posizionali[0]))
      return argomentiErrati(QString::fromLatin1(forma->uso));
    // Quantities are checked before the database is touched too.
    if (comando == QLatin1String("carrello"))
      for (const QString& a : posizionali.mid(1)) {
        // The same split as in carrello, which has to stay in step with it. An article without an
        // equals sign leaves ok true and passes; "AB12=" has an empty quantity and does not.
        const qsizetype uguale = a.lastIndexOf('=');
        bool ok = true;
        if (uguale >= 0) a.mid(uguale + 1).toDouble(&ok);
        if (!ok) return argomentiErrati(QStringLiteral("quantità non valida: ") + a);
      }
  }

  // The engine has to be ready before the data module opens its connection. An empty result means
  // it could not be prepared.
  if (orv::preparaFirebirdCarichi().isEmpty()) {
    if (!comando.isEmpty())
      return fallito(QStringLiteral("Impossibile preparare il motore Firebird incorporato."));
    Scrivi("Impossibile preparare il motore Firebird incorporato.");
    return 2;
  }
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_listini_db"));
  const QString cfg = QDir(cartella).filePath("CFGDB.txt");
  // Asked before the data module is built, because a missing file is reported as created and by
  // then the answer could have changed.
  const bool cfgEsisteva = QFileInfo::exists(cfg);

  InterazioneStrumento interazione(comando.isEmpty());
  // Order of declaration matters: objects are destroyed in reverse, so the data module goes first,
  // then this registration, and last the interaction it refers to. The module can therefore still
  // reach the interaction while it closes.
  const orv::InterazioneTemporanea attiva(interazione);
  orv::TDMPexoral dm(orv::AvvioListini{cartella, progetto, QString()});
  if (comando.isEmpty()) {
    Scrivi(QStringLiteral("Cartella del programma: %1").arg(cartella));
    Scrivi(QStringLiteral("CFGDB.txt: %1").arg(cfgEsisteva ? "letto" : "creato"));
  }
  if (!dm.DataModuleCreate()) {
    // A start cut short by a signal ends with the signal's code, after its message.
    const int codice = comando.isEmpty()
                           ? (Scrivi(QStringLiteral("Avvio non riuscito.")), 1)
                           : fallito(QStringLiteral("Avvio non riuscito: ") + dm.UltimoErrore());
    return orv::ArrestoSuSegnale::CodiceFine(codice);
  }
  // A signal may have arrived while the database was opening. The command is then not started, and
  // main turns this 1 into the signal's code.
  if (orv::ArrestoSuSegnale::Richiesto()) return 1;
  if (comando.isEmpty()) return stato(dm);
  // These commands take the library's own values and its answers. The two updates below take the
  // values only, while aggiorna-grossista takes neither and works with the project given on the
  // command line.
  if (QStringList{"elenco", "cancella", "disattiva", "attiva-marche", "esporta", "pubblica", "importa-schede",
                  "rinomina-scheda", "importa"}
          .contains(comando)) {
    dm.ValoriDellaLibreria();
    // The panels' questions are answered Yes.
    interazione.risposte = QList<int>(64, orv::PrimoPulsante);
  }
  if (comando == QLatin1String("aggiorna-metel") || comando == QLatin1String("aggiorna-xq5")) dm.ValoriDellaLibreria();
  // Without the option the text is empty and converts to 0, which controlloStrumento takes as no
  // limit.
  if (comando == QLatin1String("aggiorna-metel")) return aggiornaMetel(dm, posizionali, interrompi.toInt());
  if (comando == QLatin1String("aggiorna-xq5"))
    return aggiornaXQ5(dm, posizionali[0].toInt(), posizionali.mid(1), interrompi.toInt());
  if (comando == QLatin1String("aggiorna-grossista")) return aggiornaGrossista(dm, posizionali, interrompi.toInt());
  if (comando == QLatin1String("elenco")) return elenco(dm, posizionali[0].toInt());
  if (comando == QLatin1String("cancella")) return cancella(dm, interazione, posizionali, data, numeroListino);
  if (comando == QLatin1String("disattiva")) return disattiva(dm, posizionali, tutte);
  if (comando == QLatin1String("attiva-marche")) return attivaMarche(dm, posizionali);
  if (comando == QLatin1String("esporta")) return esporta(dm, posizionali, formato, cartellaEsporta);
  if (comando == QLatin1String("pubblica")) return pubblica(dm, posizionali[0].toInt());
  if (comando == QLatin1String("importa-schede")) return importaSchede(dm, posizionali[0]);
  if (comando == QLatin1String("rinomina-scheda")) return rinominaScheda(dm, posizionali[0], posizionali[1]);
  if (comando == QLatin1String("importa")) return importa(dm, posizionali[0], attendi);
  if (comando == QLatin1String("cerca")) return cerca(dm, posizionali[0], posizionali[1], codice);
  if (comando == QLatin1String("carrello"))
    return carrello(dm, posizionali[0], posizionali.mid(1), schede);
  if (comando == QLatin1String("trascina"))
    return trascina(dm, posizionali[0], posizionali[1], schede);
  if (comando == QLatin1String("esporta-scheda")) {
    Scrivi(dm.EsportaSchedaSconti(posizionali[0]));
    return 0;
  }
  if (comando == QLatin1String("inserisci-scheda")) {
    QFile ingresso;
    if (!ingresso.open(stdin, QIODevice::ReadOnly)) return fallito(QStringLiteral("Ingresso non leggibile."));
    // Reads until the input is closed, so the command waits for as long as the sender keeps it
    // open.
    const QString testo = QString::fromUtf8(ingresso.readAll());
    // A signal while the text was awaited: nothing is inserted.
    if (orv::ArrestoSuSegnale::Richiesto()) return 1;
    const QString esito = dm.InserisciSchedaSconti(testo);
    // The result is printed whatever it is, since anything other than "OK" is the only detail
    // given about why the sheet was not inserted.
    Scrivi(esito);
    return esito == QLatin1String("OK") ? 0 : fallito(QStringLiteral("Scheda sconti non inserita."));
  }
  if (comando == QLatin1String("elimina-scheda"))
    return dm.EliminaSchedaSconti(posizionali[0]) ? 0 : fallito(QStringLiteral("Eliminazione della scheda sconti non riuscita."));
  // marche-metel
  const int esito = dm.ScaricaMarcheMetel();
  Scrivi(QString::number(esito));
  return esito == 0 ? 0 : fallito(QStringLiteral("Aggiornamento delle marche Metel non riuscito (codice %1).").arg(esito));
}

}  // namespace

// Every command ends on SIGTERM, SIGINT and SIGHUP with 128 + the signal, whatever it was doing.
int main(int argc, char** argv) {
  // The signal is looked at only after esegui has returned and released its objects. CodiceFine
  // then has the last word on the exit code, so a command cut short does not end with the code it
  // was about to return.
  const int codice = esegui(argc, argv);
  if (orv::ArrestoSuSegnale::Richiesto())
    std::fprintf(stderr, "orv_listini_db %s\n",
                 orv::ArrestoSuSegnale::Descrizione().toLocal8Bit().constData());
  return orv::ArrestoSuSegnale::CodiceFine(codice);
}
