// Creates or opens the price-list database from the CFGDB.txt of a folder, as the library's
// start-up does, and tells what it found and did.
//   orv_listini_db [folder] [--progetto CODE]
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>

#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace {

void scrivi(const QString& riga) { std::printf("%s\n", qPrintable(riga)); }

// Warnings on the error stream, each progress announced on the output as it opens.
class InterazioneStrumento : public orv::InterazioneRegistrata {
 public:
  InterazioneStrumento() { eco = orv::ScriviSuErrori; }
  std::unique_ptr<orv::Avanzamento> ApriAvanzamento(const orv::RichiestaAvanzamento& r) override {
    scrivi(QStringLiteral("%1 (%2 listini)").arg(r.titolo).arg(r.massimo));
    return InterazioneRegistrata::ApriAvanzamento(r);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString cartella = QDir::currentPath();
  QString progetto;
  const QStringList argomenti = app.arguments().mid(1);
  for (int i = 0; i < argomenti.size(); ++i) {
    if (argomenti[i] == QLatin1String("--progetto") && i + 1 < argomenti.size())
      progetto = argomenti[++i];
    else if (argomenti[i] == QLatin1String("-h") || argomenti[i] == QLatin1String("--help")) {
      scrivi("uso: orv_listini_db [cartella] [--progetto CODICE]");
      return 0;
    } else
      cartella = QFileInfo(argomenti[i]).absoluteFilePath();
  }
  if (orv::preparaFirebirdEmbedded().isEmpty()) {
    scrivi("Impossibile preparare il motore Firebird incorporato.");
    return 2;
  }
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_listini_db"));
  const QString cfg = QDir(cartella).filePath("CFGDB.txt");
  const bool cfgEsisteva = QFileInfo::exists(cfg);

  InterazioneStrumento interazione;
  const orv::InterazioneTemporanea attiva(interazione);
  orv::TDMPexoral dm(orv::AvvioListini{cartella, progetto, QString()});
  scrivi(QStringLiteral("Cartella del programma: %1").arg(cartella));
  scrivi(QStringLiteral("CFGDB.txt: %1").arg(cfgEsisteva ? "letto" : "creato"));
  const bool dbEsisteva =
      QFileInfo::exists(QDir(cartella).filePath("Pexoral.FDB")) ||
      QFileInfo::exists(QDir(cartella).filePath("Archivio/Pexoral.FDB"));
  if (!dm.DataModuleCreate()) {
    scrivi(QStringLiteral("Avvio non riuscito."));
    return orv::ArrestoSuSegnale::Richiesto() ? orv::ArrestoSuSegnale::CodiceUscita() : 1;
  }
  dm.AfterCreate();
  QSqlQuery q(dm.Connessione());
  QString versione;
  if (q.exec("select VERSIONE_PRG from TRACCIATO") && q.next()) versione = q.value(0).toString();
  int metel = 0;
  for (const QString& l : orv::listino::Lettere()) {
    int colonne = 52;
    if (dm.EsisteTabella("MET_" + l, colonne)) ++metel;
  }
  scrivi(QStringLiteral("Database listini: %1 (%2)")
             .arg(dm.PercorsoDatabase(), dbEsisteva ? "aperto" : "nuovo"));
  scrivi(QStringLiteral("Versione archivi: %1").arg(versione));
  scrivi(QStringLiteral("Tabelle Metel complete: %1 di 27").arg(metel));
  scrivi(QStringLiteral("Listini presenti: %1")
             .arg(dm.ListiniPresenti.isEmpty() ? QStringLiteral("nessuno")
                                               : dm.ListiniPresenti.join(", ")));
  scrivi(QStringLiteral("Schede sconto: %1").arg(dm.ListaSchedeSconto.join(", ")));
  scrivi(QStringLiteral("Scheda attiva: %1").arg(dm.Scheda_Sconto_Attiva));
  scrivi(QStringLiteral("Database immagini: %1")
             .arg(dm.ImmaginiArticoli ? dm.Connessione_Immagini().databaseName()
                                      : QStringLiteral("non disponibile")));
  return 0;
}
