// Runs one service of the main data module on a program folder's databases, without a login
// or a window, and prints its outcome as one JSON object:
//   orv_servizi_dm <program-folder> [--risposta si|no] [--utente NAME] <command> ...
// The folder's databases are opened as Orvilant_RK opens them (CFGDB.txt, Archivio/, the
// structure check). Questions get --risposta (default no); --utente plays the logged user.
// Exit code 0 when the service ran, 1 when it failed (the reason on stderr), 2 on bad arguments.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlField>
#include <QSqlRecord>
#include <memory>
#include <optional>

#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "apps/tools/ArticoliDaListino.h"
#include "apps/tools/servizi_dm/Commesse.h"
#include "apps/tools/servizi_dm/Impianti.h"
#include "apps/tools/servizi_dm/Manutenzioni.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "documents/attachments/ServiziAllegati.h"
#include "einvoice/ServiziFatturaElettronica.h"
#include "jobs/QueryDati.h"
#include "jobs/ServiziCommesse.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "pricelist/data/UDMPexoral.h"
#include "schema/StrutturaDatabase.h"

namespace {

using orv::ErroreDati;
using orv::QueryDati;

namespace st = orv::strumento;

// %1 is filled in main with the usage texts of the three command families, which keep their own
// lists. The commands written out here are the ones checked by name in controllaComando, so a
// change there belongs here too.
constexpr char kUso[] =
    "uso: orv_servizi_dm <cartella-programma> [--risposta si|no] [--utente NOME] <comando> ...\n"
    "  allega <TABELLA> <id> <file> [--origine T] [--copertina]\n"
    "  template-registra <file> [<nome>]\n"
    "  template-scarica <nome> [--prima-accanto]\n"
    "  ean13 crea|controlla <codice> [<cifra>]\n"
    "  testo-float <numero>\n"
    "  plafond <soggetto>\n"
    "  totali-scadenza <id>\n"
    "  cancella-pagamento <movimento>\n"
    "  blocca|sblocca <documento>\n"
    "  connessioni <articolo> <listino> <operazione> [--forza-barcode]\n"
    "%1"
    "  (la cartella anche come --cartella-programma; i database e le loro connessioni: il "
    "CFGDB.txt della cartella)";

// The command line once read. cartella and comando are the first two positional arguments and
// parametri is whatever follows them. The con… flags tell an option that was not given from one
// given with an empty value.
struct Argomenti {
  QString cartella, risposta = QStringLiteral("no"), utente, origine;
  orv::servizi_dm::OpzioniCommesse commesse;
  orv::servizi_dm::OpzioniManutenzioni manutenzioni;
  orv::servizi_dm::OpzioniImpianti impianti;
  bool copertina = false, primaAccanto = false, forzaBarcode = false;
  bool conOrigine = false;
  QString comando;
  QStringList parametri;
};

// Thrown for a mistake in the call itself. main answers it with Sbagliato, while ErroreDati and
// other exceptions become a refusal through Rifiuta.
struct ErroreArgomenti {
  QString testo;
};

// The arguments as the toolkit read them (options anywhere, "-3.14" a value), checked together.
Argomenti LeggiArgomenti(const st::Strumento& s) {
  Argomenti a;
  QStringList posizionali = s.Posizionali();
  // The folder given as an option is put in front, so both forms look alike from here on:
  // "--cartella-programma D plafond 12" becomes D, plafond, 12, the same as "D plafond 12".
  if (s.Impostata(QStringLiteral("cartella-programma"))) posizionali.prepend(s.CartellaProgramma());
  // The value is lowered before the comparison, so "SI" is accepted. Without the option the "no"
  // set in Argomenti remains.
  if (s.Impostata(QStringLiteral("risposta"))) {
    a.risposta = s.Valore(QStringLiteral("risposta")).toLower();
    if (a.risposta != QLatin1String("si") && a.risposta != QLatin1String("no"))
      throw ErroreArgomenti{QStringLiteral("--risposta vuole si o no")};
  }
  a.utente = s.Valore(QStringLiteral("utente"));
  a.conOrigine = s.Impostata(QStringLiteral("origine"));
  a.origine = s.Valore(QStringLiteral("origine"));
  a.copertina = s.Impostata(QStringLiteral("copertina"));
  a.primaAccanto = s.Impostata(QStringLiteral("prima-accanto"));
  a.forzaBarcode = s.Impostata(QStringLiteral("forza-barcode"));
  // Fills a value and its flag together, so that no family can take one without the other.
  const auto opzione = [&s](const char* nome, QString& valore, bool& impostata) {
    impostata = s.Impostata(QLatin1String(nome));
    valore = s.Valore(QLatin1String(nome));
  };
  orv::servizi_dm::OpzioniCommesse& o = a.commesse;
  opzione("soggetto", o.soggetto, o.conSoggetto);
  opzione("padre", o.padre, o.conPadre);
  opzione("cerca", o.cerca, o.conCerca);
  opzione("stati", o.stati, o.conStati);
  opzione("periodo", o.periodo, o.conPeriodo);
  opzione("anno", o.anno, o.conAnno);
  opzione("su", o.su, o.conSu);
  orv::servizi_dm::OpzioniManutenzioni& m = a.manutenzioni;
  opzione("contratto", m.contratto, m.conContratto);
  opzione("cliente", m.cliente, m.conCliente);
  opzione("impianto", m.impianto, m.conImpianto);
  // cerca, su and cliente are each declared once on the command line but copied into two families'
  // options. The command decides which copy is used.
  orv::servizi_dm::OpzioniImpianti& i = a.impianti;
  opzione("cerca", i.cerca, i.conCerca);
  opzione("su", i.su, i.conSu);
  opzione("cliente", i.cliente, i.conCliente);
  opzione("comando", i.comando, i.conComando);
  i.nascosti = s.Impostata(QStringLiteral("nascosti"));
  i.figli = s.Impostata(QStringLiteral("figli"));
  // Folder and command are both required. The count must be tested before the two takeFirst calls,
  // which need a list that is not empty.
  if (posizionali.size() < 2) throw ErroreArgomenti{QStringLiteral("argomenti mancanti")};
  a.cartella = posizionali.takeFirst();
  a.comando = posizionali.takeFirst();
  a.parametri = posizionali;
  const bool allega = a.comando == QLatin1String("allega");
  // An option that belongs to one command is refused with another one instead of being silently
  // ignored. conOrigine is tested, not the text, so an empty --origine is caught as well.
  if ((a.conOrigine || a.copertina) && !allega)
    throw ErroreArgomenti{QStringLiteral("--origine e --copertina valgono solo per allega")};
  if (a.primaAccanto && a.comando != QLatin1String("template-scarica"))
    throw ErroreArgomenti{QStringLiteral("--prima-accanto vale solo per template-scarica")};
  if (a.forzaBarcode && a.comando != QLatin1String("connessioni"))
    throw ErroreArgomenti{QStringLiteral("--forza-barcode vale solo per connessioni")};
  return a;
}

// The whole text must be a number: "12x" throws, and cosa names the argument in the message. The
// sign is not checked, so 0 and negative numbers pass.
qint64 Intero(const QString& testo, const char* cosa) {
  bool ok = false;
  const qint64 n = testo.toLongLong(&ok);
  if (!ok) throw ErroreArgomenti{QString::fromLatin1(cosa) + QStringLiteral(" non numerico: ") + testo};
  return n;
}

// Both limits are included, and parametri no longer holds folder and command: "D ean13 crea
// 800123" counts 2, within the 2 to 3 that ean13 takes.
void Numero(const Argomenti& a, int minimo, int massimo) {
  if (a.parametri.size() < minimo || a.parametri.size() > massimo)
    throw ErroreArgomenti{QStringLiteral("numero di argomenti errato per ") + a.comando};
}

// A memory table with the columns and rows of a query.
void Carica(orv::MemTable& tabella, const QSqlDatabase& db, const QString& sql, qint64 chiave) {
  orv::QueryDataSet q(db);
  q.SetSQL(sql);
  // The key is always bound as P0, so the SQL passed in must contain :P0.
  q.SetParametro(QStringLiteral("P0"), chiave);
  if (!q.Open()) throw ErroreDati(q.UltimoErrore());
  // Columns first, then Open, then the rows: the table has no structure of its own until it takes
  // the query's.
  tabella.CopiaStruttura(q);
  tabella.Open();
  orv::CopiaDataSet(tabella, q, QStringLiteral("NOGAUGE"), false);
}

// Reads the deadline's totals from the database each time, so calling it after a service shows
// what was stored. A missing row throws; a null TOTPAGATO comes out as 0.
QJsonObject StatoScadenza(const QSqlDatabase& db, qint64 id) {
  QueryDati q(db, "select TOTPAGATO, STATOPAG from SCADENZE where PROGRESSIVO = ?", {id});
  if (!q.next()) throw ErroreDati(QStringLiteral("Scadenza non trovata: ") + QString::number(id));
  return {{"TOTPAGATO", q.value(0).toDouble()}, {"STATOPAG", q.value(1).toString()}};
}

// One run of one command. esegui checks the arguments, opens the data module, registers the
// services and hands over to servizio. The class keeps references to the arguments and the
// interaction, so both must outlive it, as they do in main.
class Esecuzione {
 public:
  Esecuzione(const Argomenti& a, orv::InterazioneRegistrata& interazione)
      : a_(a), interazione_(interazione) {}

  // The outcome, or an empty object when the service failed (the reason in errore).
  std::optional<QJsonObject> esegui(QString& errore) {
    // Folder and command are checked before the data module is created, so a mistyped call ends as
    // a bad argument without opening a database.
    if (!QFileInfo(a_.cartella).isDir())
      throw ErroreArgomenti{QStringLiteral("cartella inesistente: ") + a_.cartella};
    controllaComando();
    dm_ = std::make_unique<orv::TDM_RK>(nullptr, QDir(a_.cartella).absolutePath());
    orv::TDM_RK& dm = *dm_;
    // The interaction and the services, the structure check among them, are put in place before
    // AfterCreate, so they are already there when it opens the databases.
    dm.setInterazione(&interazione_);
    dm.registra<orv::IStrutturaDatabase>(
        std::make_unique<orv::StrutturaDatabase>(dm.Cartella_Programma));
    orv::RegistraServiziAllegati(dm);
    orv::RegistraServiziCommesse(dm);
    orv::RegistraServiziFatturaElettronica(dm);
    // The job commands make documents and drag texts: every service, as the program has them.
    if (orv::servizi_dm::ComandoCommesse(a_.comando) ||
        orv::servizi_dm::ComandoManutenzioni(a_.comando) ||
        orv::servizi_dm::ComandoImpianti(a_.comando))
      orv::RegistraServizi(dm);
    // A false result is reported through errore and an empty optional, which main prints as a
    // refusal without the usage text.
    if (!dm.AfterCreate()) {
      errore = QStringLiteral("Impossibile aprire i database della cartella.");
      return std::nullopt;
    }
    // The logged user is a record, so a one-column record with just UTENTE is built here. Code
    // that reads another column of QUtente will not find it. Without --utente the data module's
    // own value is left alone.
    if (!a_.utente.isEmpty()) {
      QSqlRecord utente;
      utente.append(QSqlField(QStringLiteral("UTENTE"), QMetaType(QMetaType::QString)));
      utente.setValue(0, a_.utente);
      dm.QUtente = utente;
    }
    return servizio(dm, errore);
  }

  ~Esecuzione() {
    dm_.reset();  // before the price lists its search may still reach
    listini_.reset();
  }

 private:
  // Checks name, count and number format of a command before anything is opened. The three
  // families check their own; their ArgomentiErrati is rethrown as ErroreArgomenti, the type main
  // answers with the usage. Every name accepted here needs a branch in servizio, whose last block
  // has no test and would run as connessioni for a name without one.
  void controllaComando() const {
    const QString& c = a_.comando;
    if (orv::servizi_dm::ComandoCommesse(c)) {
      try {
        orv::servizi_dm::ControllaCommesse(c, a_.parametri, a_.commesse);
      } catch (const orv::servizi_dm::ArgomentiErrati& e) {
        throw ErroreArgomenti{e.testo};
      }
      return;
    }
    if (orv::servizi_dm::ComandoManutenzioni(c)) {
      try {
        orv::servizi_dm::ControllaManutenzioni(c, a_.parametri, a_.manutenzioni);
      } catch (const orv::servizi_dm::ArgomentiErrati& e) {
        throw ErroreArgomenti{e.testo};
      }
      return;
    }
    if (orv::servizi_dm::ComandoImpianti(c)) {
      try {
        orv::servizi_dm::ControllaImpianti(c, a_.parametri, a_.impianti);
      } catch (const orv::servizi_dm::ArgomentiErrati& e) {
        throw ErroreArgomenti{e.testo};
      }
      return;
    }
    if (c == QLatin1String("allega")) {
      Numero(a_, 3, 3);
      // Intero is called for its exception only; the value is dropped here and converted again in
      // servizio.
      Intero(a_.parametri[1], "id");
    } else if (c == QLatin1String("template-registra")) {
      Numero(a_, 1, 2);
    } else if (c == QLatin1String("template-scarica")) {
      Numero(a_, 1, 1);
    } else if (c == QLatin1String("ean13")) {
      // The check digit is optional, which is why two or three arguments are accepted.
      Numero(a_, 2, 3);
      if (a_.parametri[0] != QLatin1String("crea") && a_.parametri[0] != QLatin1String("controlla"))
        throw ErroreArgomenti{QStringLiteral("ean13 vuole crea o controlla")};
    } else if (c == QLatin1String("testo-float")) {
      Numero(a_, 1, 1);
      bool ok = false;
      a_.parametri[0].toDouble(&ok);
      if (!ok) throw ErroreArgomenti{QStringLiteral("numero non valido: ") + a_.parametri[0]};
    } else if (c == QLatin1String("plafond") || c == QLatin1String("totali-scadenza") ||
               c == QLatin1String("cancella-pagamento") || c == QLatin1String("blocca") ||
               c == QLatin1String("sblocca")) {
      Numero(a_, 1, 1);
      Intero(a_.parametri[0], "id");
    } else if (c == QLatin1String("connessioni")) {
      Numero(a_, 3, 3);
      // The price list in between, parametri[1], stays a text and is passed on unchecked; only the
      // article and the operation must be numbers.
      Intero(a_.parametri[0], "articolo");
      Intero(a_.parametri[2], "operazione");
    } else {
      throw ErroreArgomenti{QStringLiteral("comando sconosciuto: ") + c};
    }
  }

  // Runs the command controllaComando has accepted. There are two ways to fail: an empty optional
  // with the reason in errore, or an exception, which main turns into the matching exit code. The
  // families may still throw ArgomentiErrati while running, so it is translated here as well.
  std::optional<QJsonObject> servizio(orv::TDM_RK& dm, QString& errore) {
    const QString& c = a_.comando;
    const QStringList& p = a_.parametri;
    const QSqlDatabase& db = dm.Connessione;
    if (orv::servizi_dm::ComandoCommesse(c)) {
      try {
        return orv::servizi_dm::EseguiCommesse(dm, c, p, a_.commesse, errore);
      } catch (const orv::servizi_dm::ArgomentiErrati& e) {
        throw ErroreArgomenti{e.testo};
      }
    }
    if (orv::servizi_dm::ComandoManutenzioni(c)) {
      try {
        return orv::servizi_dm::EseguiManutenzioni(dm, c, p, a_.manutenzioni, errore);
      } catch (const orv::servizi_dm::ArgomentiErrati& e) {
        throw ErroreArgomenti{e.testo};
      }
    }
    if (orv::servizi_dm::ComandoImpianti(c)) {
      try {
        return orv::servizi_dm::EseguiImpianti(dm, c, p, a_.impianti, errore);
      } catch (const orv::servizi_dm::ArgomentiErrati& e) {
        throw ErroreArgomenti{e.testo};
      }
    }
    if (c == QLatin1String("allega")) {
      orv::RigaDocExt riga;
      QString perche;
      // The cover flag travels as the text "S" or "N". riga and perche are filled by the call: the
      // first gives the JSON below, the second completes the error message.
      if (!dm.InserisciDocumentoSuDBCompresso(p[0], Intero(p[1], "id"), p[2], a_.origine,
                                              a_.copertina ? QStringLiteral("S")
                                                           : QStringLiteral("N"),
                                              &riga, &perche)) {
        errore = QString::fromUtf8(orv::MsgAllegatoNonMemorizzato) + '\n' + perche;
        return std::nullopt;
      }
      return QJsonObject{{"ID", riga.ID},
                         {"VER", riga.VER},
                         {"HASH_FK", riga.HASH_FK},
                         {"ESTENSIONE", riga.ESTENSIONE}};
    }
    if (c == QLatin1String("template-registra")) {
      // Without a name the template takes the file's own, path removed: "modelli/offerta.txt" is
      // registered as "offerta.txt".
      const QString nome = p.size() > 1 ? p[1] : QFileInfo(p[0]).fileName();
      dm.RegistraTemplate(nome, p[0], true);
      // The outcome is judged by looking for the row, not by a result of RegistraTemplate. Both
      // sides are compared in upper case and the name is trimmed, so " offerta.txt " is looked up
      // as "OFFERTA.TXT".
      QueryDati q(db,
                  "select MODULOSTAMPA, TABELLA from MODSTTABELLE where upper(MODULOSTAMPA) = ?",
                  {nome.trimmed().toUpper()});
      if (!q.next()) throw ErroreDati(QStringLiteral("Template non registrato."));
      return QJsonObject{{"MODULOSTAMPA", q.value(0).toString()},
                         {"TABELLA", q.value(1).toString()}};
    }
    if (c == QLatin1String("template-scarica")) {
      const QString file = dm.ScaricaTemplate(p[0], a_.primaAccanto);
      // An empty path means there is no such template, and becomes a refusal instead of a JSON
      // with an empty file.
      if (file.isEmpty()) {
        errore = QStringLiteral("Template non trovato: ") + p[0];
        return std::nullopt;
      }
      return QJsonObject{{"file", file}};
    }
    if (c == QLatin1String("ean13")) {
      // codice and cifra are local variables, printed after the call, so the JSON shows them as
      // EAN13Valido leaves them. Without a third argument p.value(2) gives an empty cifra.
      QString codice = p[1], cifra = p.value(2);
      const bool esito = dm.EAN13Valido(codice, cifra, p[0]);
      return QJsonObject{{"codice", codice}, {"cifra", cifra}, {"esito", esito}};
    }
    if (c == QLatin1String("testo-float")) {
      QString testo;
      dm.CampoFloatGetText(p[0].toDouble(), testo, true);
      return QJsonObject{{"testo", testo}};
    }
    if (c == QLatin1String("plafond")) {
      const qint64 cli = Intero(p[0], "soggetto");
      // The counters shown are those of the parent when there is one. For subject 12 with IDPADRE
      // 5, FuoriPlafond is asked about 12 and the counters are read from 5; with IDPADRE null or 0
      // both use 12.
      qint64 controllato = cli;
      {
        QueryDati q(db, "select IDPADRE from SOGGETTI where PROGRESSIVO = ?", {cli});
        if (!q.next()) throw ErroreDati(QStringLiteral("Soggetto non trovato: ") + p[0]);
        if (q.value(0).toLongLong() > 0) controllato = q.value(0).toLongLong();
      }
      // The service runs before the counters are read, so the JSON shows them as they stand after
      // it.
      const bool fuori = dm.FuoriPlafond(cli);
      QueryDati q(db, "select DI_PROGR_OP, DI_PROGR_IMP from SOGGETTI where PROGRESSIVO = ?",
                  {controllato});
      q.next();
      return QJsonObject{{"fuori", fuori},
                         {"DI_PROGR_OP", q.value(0).toInt()},
                         {"DI_PROGR_IMP", q.value(1).toDouble()}};
    }
    if (c == QLatin1String("totali-scadenza")) {
      const qint64 id = Intero(p[0], "id");
      StatoScadenza(db, id);  // a missing deadline is an error, not a state
      dm.CalcolaTotaliSuScadenza(id, nullptr);
      // Read a second time on purpose: this is the state after the recalculation, while the first
      // call only proved that the deadline exists.
      return StatoScadenza(db, id);
    }
    if (c == QLatin1String("cancella-pagamento")) {
      // As the payment window does: its deadline row and its movements, on the one deleted.
      const qint64 id = Intero(p[0], "movimento");
      // The deadline, the group and the RiBa mark are read first, because CancellaPagamento needs
      // them and the row may be gone afterwards. The inner block closes this query before the
      // tables are loaded.
      qint64 scadenza = 0, gruppo = 0;
      QString riba;
      {
        QueryDati q(db,
                    "select RIFSCADENZE, NEWSCADENZARITENUTA, PAGCONRIBA from PAGRISC where "
                    "PROGRESSIVO = ?",
                    {id});
        if (!q.next()) throw ErroreDati(QStringLiteral("Movimento non trovato: ") + p[0]);
        scadenza = q.value(0).toLongLong();
        gruppo = q.value(1).toLongLong();
        riba = q.value(2).toString();
      }
      orv::MemTable scadenze, movimenti;
      Carica(scadenze, db, QStringLiteral("select * from SCADENZE where PROGRESSIVO = :P0"),
             scadenza);
      Carica(movimenti, db,
             QStringLiteral("select * from PAGRISC where RIFSCADENZE = :P0 order by PROGRESSIVO"),
             scadenza);
      // The movements table holds all payments of the deadline, so it must be placed on the one
      // being deleted before it is passed on. Loading leaves it on no particular row.
      movimenti.Locate(QStringLiteral("PROGRESSIVO"), id);
      dm.CancellaPagamento(id, scadenza, gruppo, riba, &scadenze, &movimenti);
      // The answer comes from the database, not from the two memory tables, so it shows the
      // deadline as stored after the deletion.
      return StatoScadenza(db, scadenza);
    }
    if (c == QLatin1String("blocca") || c == QLatin1String("sblocca")) {
      // One method serves both commands: its second argument is true for blocca and false for
      // sblocca.
      return QJsonObject{
          {"esito", dm.TryLockDocumento(Intero(p[0], "documento"), c == QLatin1String("blocca"))}};
    }
    // connessioni
    listini_ = std::make_unique<orv::TDMPexoral>(orv::AvvioListini{dm.Cartella_Programma, {}, {}});
    // The price lists get the same interaction as the data module, so their questions are answered
    // by the same --risposta.
    listini_->setInterazione(&interazione_);
    if (!listini_->DataModuleCreate()) {
      errore = QStringLiteral("Impossibile aprire il database dei listini: ") +
               listini_->UltimoErrore();
      return std::nullopt;
    }
    // Must come before ProcessaConnessioniArticolo, which looks up articles through this service.
    // The adapter is built on *listini_, so the price lists have to stay alive as long as dm can
    // use it; the destructor sees to that.
    dm.registra<orv::IArticoliListino>(std::make_unique<orv::ArticoliDaListino>(*listini_));
    const qint64 articolo = Intero(p[0], "articolo");
    const int risultato = dm.ProcessaConnessioniArticolo(
        articolo, p[1], static_cast<int>(Intero(p[2], "operazione")), a_.forzaBarcode);
    // The barcode is read back after the call, so it shows any rewriting. If the article has no
    // row the text is empty, and risultato is printed all the same.
    QueryDati q(db, "select CODICEEAN13 from ARTICOLI where PROGRESSIVO = ?", {articolo});
    return QJsonObject{{"risultato", risultato},
                       {"CODICEEAN13", q.next() ? q.value(0).toString() : QString()}};
  }

  const Argomenti& a_;
  orv::InterazioneRegistrata& interazione_;
  // Created only for connessioni and null otherwise. It is declared before dm_, so even the
  // default destruction order would release dm_ first.
  std::unique_ptr<orv::TDMPexoral> listini_;
  std::unique_ptr<orv::TDM_RK> dm_;
};

}  // namespace

// Reads the arguments, prepares the database engine, then runs one Esecuzione and maps its outcome
// to the exit code. The two stages that can find bad arguments, LeggiArgomenti and esegui, both
// end in Sbagliato with the reason.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The structure check runs for the main program only: the tool opens the folder as it does.
  QCoreApplication::setApplicationName(QString::fromLatin1(orv::TitoloProgrammaPrincipale));
  // The usage texts of the three families are joined into one string that replaces %1 in kUso.
  // Every option of every command is declared here, and LeggiArgomenti decides where each one
  // goes.
  st::Strumento strumento(
      QStringLiteral("orv_servizi_dm"),
      QString::fromUtf8(kUso).arg(QString::fromUtf8(orv::servizi_dm::UsoCommesse) +
                                  QString::fromUtf8(orv::servizi_dm::UsoManutenzioni) +
                                  QString::fromUtf8(orv::servizi_dm::UsoImpianti)),
      st::Comune::CartellaProgramma,
      {{"risposta", "si|no", "how questions are answered (default no)"},
       {"utente", "NOME", "the logged user the services play"},
       {"origine", "T", "allega: the attachment's origin"},
       {"copertina", QString(), "allega: the attachment is the cover"},
       {"prima-accanto", QString(), "template-scarica: the file beside the program first"},
       {"forza-barcode", QString(), "connessioni: the barcode rewritten"},
       {"soggetto", "ID", "commesse: the jobs of that customer or final customer"},
       {"padre", "CODICECOMPLETO2", "commesse: the descendants of that job"},
       {"cerca", "T", "commesse, impianti, contratti: the search text"},
       {"stati", "A,F", "commesse: the ticked states"},
       {"periodo", "P", "commesse: the counters' period"},
       {"anno", "A", "commesse: the counters' year"},
       {"su", "ID", "commessa-copia, impianto-trascina: the item dropped on"},
       {"contratto", "ID", "scadenze-ricalcola: that contract only"},
       {"cliente", "ID", "scadenze-ricalcola: that customer's contracts only; impianto-clona: "
                         "the customer's page"},
       {"comando", "singolo|sottovoci|sposta", "impianto-trascina: the drag menu's choice"},
       {"nascosti", QString(), "impianti: the hidden items too"},
       {"figli", QString(), "operazioni: the operations of the items below too"},
       {"impianto", "ID", "scadenze-ricalcola: that head plant's links only"}});
  if (const auto fine = strumento.Leggi(QCoreApplication::arguments().mid(1))) return *fine;
  Argomenti a;
  try {
    a = LeggiArgomenti(strumento);
  } catch (const ErroreArgomenti& e) {
    return strumento.Sbagliato(e.testo);
  }
  // An empty result means the embedded engine could not be prepared, and the run stops before any
  // database is touched. It comes after the argument checks, so a wrong call is answered without
  // needing the engine.
  if (orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD")).isEmpty())
    return st::Rifiuta(QStringLiteral("Impossibile preparare il motore database incorporato."));
  // A signal ends the tool with a message and 128 + the signal, its attachments left alone.
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_servizi_dm"));
  orv::InterazioneRegistrata interazione;
  // Message texts are echoed through ScriviSuErrori, which leaves stdout with the one JSON object.
  interazione.eco = [](const QString& testo) { orv::ScriviSuErrori(testo); };
  // Every question gets the first button ("Sì") or, by default, the last one ("No").
  if (a.risposta == QLatin1String("si"))
    for (int i = 0; i < 100; ++i) interazione.risposte << orv::PrimoPulsante;
  orv::InterazioneTemporanea installata(interazione);
  int esito = 0;
  {
    // The block ends the life of Esecuzione, and with it the data module and price lists, before
    // the connections are removed below.
    Esecuzione e(a, interazione);
    try {
      QString errore;
      const std::optional<QJsonObject> r = e.esegui(errore);
      if (r) {
        st::ScriviJson(*r);
      } else {
        esito = st::Rifiuta(errore);
      }
    } catch (const ErroreArgomenti& x) {
      // The order of the handlers matters: the tool's own types come before std::exception, so a
      // bad argument gets the usage and a data error gives its own testo().
      esito = strumento.Sbagliato(x.testo);
    } catch (const ErroreDati& x) {
      esito = st::Rifiuta(x.testo());
    } catch (const std::exception& x) {
      esito = st::Rifiuta(QString::fromLocal8Bit(x.what()));
    }
  }
  // Runs only when nothing holds a connection any more, since Qt warns about removing one still in
  // use. connectionNames() returns a list of its own, so removing entries does not disturb the
  // loop.
  for (const QString& n : QSqlDatabase::connectionNames()) QSqlDatabase::removeDatabase(n);
  return esito;
}
