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
// Exit codes: 0 done, 1 failed (the reason on the error stream), 2 bad arguments.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

#include "apps/tools/strumento/Strumento.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace {

namespace st = orv::strumento;
using st::Scrivi;

int fallito(const QString& motivo) { return st::Rifiuta(motivo); }

int argomentiErrati(const QString& uso) {
  return st::Rifiuta(QStringLiteral("uso: ") + uso, st::ArgomentiErrati);
}

// Warnings on the error stream, each progress announced on the output as it opens.
class InterazioneStrumento : public orv::InterazioneRegistrata {
 public:
  explicit InterazioneStrumento(bool annunciaAvanzamenti) : annuncia_(annunciaAvanzamenti) {
    eco = orv::ScriviSuErrori;
  }
  std::unique_ptr<orv::Avanzamento> ApriAvanzamento(const orv::RichiestaAvanzamento& r) override {
    if (annuncia_) Scrivi(QStringLiteral("%1 (%2 listini)").arg(r.titolo).arg(r.massimo));
    return InterazioneRegistrata::ApriAvanzamento(r);
  }

 private:
  bool annuncia_;
};

int stato(orv::TDMPexoral& dm) {
  const bool dbEsisteva = !dm.DatabaseCreato();
  dm.AfterCreate();
  QSqlQuery q(dm.Connessione());
  QString versione;
  if (q.exec("select VERSIONE_PRG from TRACCIATO") && q.next()) versione = q.value(0).toString();
  int metel = 0;
  for (const QString& l : orv::listino::Lettere()) {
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
  Scrivi(QStringLiteral("Database immagini: %1")
             .arg(dm.ImmaginiArticoli ? dm.Connessione_Immagini().databaseName()
                                      : QStringLiteral("non disponibile")));
  return 0;
}

int cerca(orv::TDMPexoral& dm, const QString& gruppo, const QString& testo, const QString& codice) {
  orv::QueryListino q;
  const int n = dm.PreparaQuery(q, QString(), gruppo, codice, testo, false, 0, false);
  if (n < 0) return fallito(dm.UltimoErrore().isEmpty() ? QStringLiteral("Ricerca non riuscita.")
                                                        : dm.UltimoErrore());
  QJsonArray righe;
  // Positions taken once: the driver reads the catalogue for every value asked by name.
  const QSqlRecord campi = q.query.record();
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
  if (!dm.TMemSchedeAttive.Active()) dm.TMemSchedeAttive.Open();
  for (const QString& s : schede) {
    dm.TMemSchedeAttive.Append();
    dm.TMemSchedeAttive.SetValue(0, s);
    if (!dm.TMemSchedeAttive.Post()) dm.TMemSchedeAttive.Cancel();
  }
}

// The XML a drag of one article out of the catalogue hands over: built in a table of its own,
// the basket untouched.
int trascina(orv::TDMPexoral& dm, const QString& gruppo, const QString& codice,
             const QStringList& schede) {
  attivaSchede(dm, schede);
  QString xml;
  if (!orv::ComandiListini(dm).XmlTrascinamento(gruppo, codice, xml))
    return fallito(QStringLiteral("Articolo non trovato: ") + codice);
  if (xml == QLatin1String("Errore in esportazione.")) return fallito(xml);
  std::printf("%s", xml.toUtf8().constData());
  return 0;
}

int carrello(orv::TDMPexoral& dm, const QString& gruppo, const QStringList& articoli,
             const QStringList& schede) {
  attivaSchede(dm, schede);
  for (const QString& a : articoli) {
    const qsizetype uguale = a.lastIndexOf('=');
    const QString codice = uguale < 0 ? a : a.left(uguale);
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

}  // namespace

namespace {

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
          "     (la cartella anche come --cartella-programma; il database e la sua connessione: il "
          "CFGDB.txt della cartella)"),
      st::Comune::CartellaProgramma,
      {{"progetto", "CODICE", "the project whose price lists are opened"},
       {"codice", "CODICE", "cerca: the exact code"},
       {"schede", "S1,S2", "carrello, trascina: the discount sheets applied, comma separated"}});
  if (const auto fine = strumento.Leggi(app.arguments().mid(1))) return *fine;
  const QString progetto = strumento.Valore(QStringLiteral("progetto"));
  const QString codice = strumento.Valore(QStringLiteral("codice"));
  QStringList schede;
  for (const QString& v : strumento.Valori(QStringLiteral("schede")))
    for (const QString& s : v.split(',', Qt::SkipEmptyParts))
      if (!schede.contains(s.trimmed())) schede << s.trimmed();
  QStringList posizionali = strumento.Posizionali();
  if (strumento.Impostata(QStringLiteral("cartella-programma")))
    posizionali.prepend(strumento.CartellaProgramma());
  const QString cartella = posizionali.isEmpty() ? QDir::currentPath()
                                                 : QFileInfo(posizionali.takeFirst()).absoluteFilePath();
  const QString comando = posizionali.isEmpty() ? QString() : posizionali.takeFirst();
  // The arguments each command takes, checked before the database is touched.
  struct Forma {
    const char* nome;
    int minimo, massimo;
    const char* uso;
  };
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
  };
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
    // Quantities are checked before the database is touched too.
    if (comando == QLatin1String("carrello"))
      for (const QString& a : posizionali.mid(1)) {
        const qsizetype uguale = a.lastIndexOf('=');
        bool ok = true;
        if (uguale >= 0) a.mid(uguale + 1).toDouble(&ok);
        if (!ok) return argomentiErrati(QStringLiteral("quantità non valida: ") + a);
      }
  }

  if (orv::preparaFirebirdCarichi().isEmpty()) {
    if (!comando.isEmpty())
      return fallito(QStringLiteral("Impossibile preparare il motore Firebird incorporato."));
    Scrivi("Impossibile preparare il motore Firebird incorporato.");
    return 2;
  }
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_listini_db"));
  const QString cfg = QDir(cartella).filePath("CFGDB.txt");
  const bool cfgEsisteva = QFileInfo::exists(cfg);

  InterazioneStrumento interazione(comando.isEmpty());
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
  if (orv::ArrestoSuSegnale::Richiesto()) return 1;
  if (comando.isEmpty()) return stato(dm);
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
    const QString testo = QString::fromUtf8(ingresso.readAll());
    // A signal while the text was awaited: nothing is inserted.
    if (orv::ArrestoSuSegnale::Richiesto()) return 1;
    const QString esito = dm.InserisciSchedaSconti(testo);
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
  const int codice = esegui(argc, argv);
  if (orv::ArrestoSuSegnale::Richiesto())
    std::fprintf(stderr, "orv_listini_db %s\n",
                 orv::ArrestoSuSegnale::Descrizione().toLocal8Bit().constData());
  return orv::ArrestoSuSegnale::CodiceFine(codice);
}
