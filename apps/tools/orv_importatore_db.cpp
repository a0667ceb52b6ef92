// The importer's data layer without a window, for reviewers and scripts. Every answer is one JSON
// object on the output (calcola: one number a line); exit 0 done, 1 refused or failed, 2 bad
// arguments.
//   orv_importatore_db <folder> connessione [--rinomina OLD NEW]
//       the price-list connection of the folder's CFGDB.txt ([Listini]), the file renamed when
//       asked: {"connesso", "incorporato", "utente", "database"}
//   orv_importatore_db <folder> crea-gruppo GROUP
//       the group's missing partition tables created, then their trigger and indexes switched
//       on: {"gruppo", "create", "esistenti"} (esistenti: the ones already there)
//   orv_importatore_db <folder> immagini GROUP
//       the image database opened as the image switch opens it, then the group's picture flags:
//       {"gruppo", "immagini": {SIGLACODICE: flag, ...}} for the articles whose flag is not 0
//   orv_importatore_db [<folder>] calcola
//       one price routine a line on the input ("RoundMio 2.5 0 v", "CalcPrezzoVariato 100 + 10 2
//       v", Percentuale, Scostamento, CalcSconto, ComponiDueSconti, ScontoComposto), one result a
//       line: point decimal, no trailing zeros; null for a line that is no call (then exit 2)
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTextStream>
#include <cmath>
#include <optional>

#include "apps/tools/strumento/Strumento.h"
#include "core/config/Connessioni.h"
#include "core/util/Arrotondamenti.h"
#include "importer/UDMMolvrade.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace {

using orv::TDMMolvrade;
namespace st = orv::strumento;

constexpr char kUso[] =
    "uso: orv_importatore_db <cartella> connessione [--rinomina VECCHIO NUOVO]\n"
    "     orv_importatore_db <cartella> crea-gruppo GRUPPO\n"
    "     orv_importatore_db <cartella> immagini GRUPPO\n"
    "     orv_importatore_db [<cartella>] calcola   (righe sull'ingresso)\n"
    "     (la cartella anche come --cartella-programma; il database e la sua connessione: il "
    "CFGDB.txt della cartella)";

void scrivi(const QJsonObject& o) { st::ScriviJson(o); }

// Every refusal is one JSON object on the output too, and its reason on the error stream.
int argomentiErrati(const QString& motivo) {
  st::RifiutaJson({}, motivo, st::ArgomentiErrati);
  return st::Rifiuta(motivo + '\n' + QString::fromUtf8(kUso), st::ArgomentiErrati);
}

int fallito(const QJsonObject& o, const QString& motivo) {
  st::RifiutaJson(o, motivo);
  return st::Rifiuta(motivo);
}

bool connetti(TDMMolvrade& dm, const QString& vecchio = QString(), const QString& nuovo = QString()) {
  return dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, QStringLiteral("Listini"), vecchio,
                       nuovo, false);
}

// `rinomina`: the old name and the new one, or nothing.
int connessione(TDMMolvrade& dm, const QStringList& rinomina) {
  const QString vecchio = rinomina.value(0), nuovo = rinomina.value(1);
  const bool connesso = connetti(dm, vecchio, nuovo);
  // What the connection was set up with, whether it opened or not.
  const orv::DestinazioneDb d = orv::DestinazioneDa(dm.Connessione());
  scrivi(QJsonObject{{"connesso", connesso},
                     {"incorporato", d.embedded},
                     {"utente", d.utente},
                     {"database", d.nomeCompleto()}});
  return connesso ? 0 : 1;
}

int partizioniPresenti(TDMMolvrade& dm, const QString& prefisso) {
  int n = 0;
  for (const QString& l : orv::listino::Lettere())
    if (dm.EsisteTabella(prefisso + '_' + l, -1)) ++n;
  return n;
}

int creaGruppo(TDMMolvrade& dm, const QString& gruppoDato) {
  QJsonObject o{{"gruppo", gruppoDato}};
  QString errore;
  const QString gruppo = orv::listino::NormalizzaGruppo(gruppoDato, &errore);
  if (gruppo.isEmpty()) return fallito(o, errore);
  o["gruppo"] = gruppo;
  if (!connetti(dm)) return fallito(o, QStringLiteral("Impossibile connettersi al DB."));
  const QString prefisso = orv::listino::PrefissoGruppo(gruppo);
  const int prima = partizioniPresenti(dm, prefisso);
  const bool creato = dm.CreaTabellaListino(gruppo);
  dm.AttivaDisattivaIndiciTriggerListino(gruppo, true);
  o["create"] = partizioniPresenti(dm, prefisso) - prima;
  o["esistenti"] = prima;
  if (!creato) return fallito(o, dm.UltimoErrore());
  scrivi(o);
  return 0;
}

int immagini(TDMMolvrade& dm, const QString& gruppoDato) {
  QJsonObject o{{"gruppo", gruppoDato}};
  QString errore;
  const QString gruppo = orv::listino::NormalizzaGruppo(gruppoDato, &errore);
  if (gruppo.isEmpty()) return fallito(o, errore);
  o["gruppo"] = gruppo;
  if (!connetti(dm)) return fallito(o, QStringLiteral("Impossibile connettersi al DB."));
  if (!dm.ApriDatabaseImmagini())
    return fallito(o, QStringLiteral("Database immagini non disponibile."));
  if (!dm.AssegnaFlagImmaginiAListino(gruppo, nullptr, false))
    return fallito(o, dm.UltimoErrore());
  QJsonObject flag;
  const QString prefisso = orv::listino::PrefissoGruppo(gruppo);
  for (const QString& l : orv::listino::Lettere()) {
    QSqlQuery q(dm.Connessione());
    if (!q.exec(QStringLiteral("select SIGLACODICE, IMMAGINI from %1_%2 where IMMAGINI <> 0")
                    .arg(prefisso, l)))
      continue;  // a partition that does not exist holds no flags
    while (q.next()) flag.insert(q.value(0).toString(), q.value(1).toInt());
  }
  o["immagini"] = flag;
  scrivi(o);
  return 0;
}

// --- calcola -------------------------------------------------------------------------------

std::optional<double> numero(QString t) {
  t.replace(',', '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<int> intero(const QString& t) {
  bool ok = false;
  const int v = t.toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Point decimal, at most 15 significant digits, no trailing zeros.
QString testoNumero(double v) {
  if (!std::isfinite(v)) return QStringLiteral("null");
  const int cifreIntere = std::fabs(v) < 1 ? 1 : int(std::floor(std::log10(std::fabs(v)))) + 1;
  QString t = QString::number(v, 'f', std::max(0, 15 - cifreIntere));
  if (t.contains('.')) {
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
  }
  if (t == QLatin1String("-0")) t = QStringLiteral("0");
  return t;
}

std::optional<double> calcolaRiga(const QStringList& p) {
  const QString& nome = p[0];
  auto n = [&p](int i) { return i < p.size() ? numero(p[i]) : std::nullopt; };
  const int argomenti = int(p.size()) - 1;
  if (nome == QLatin1String("RoundMio") && argomenti == 3) {
    auto v = n(1);
    const auto d = intero(p[2]);
    if (!v || !d) return std::nullopt;
    orv::RoundMioListini(*v, *d, p[3]);
    return *v;
  }
  if (nome == QLatin1String("Percentuale") && argomenti == 2 && n(1) && n(2))
    return orv::Percentuale(*n(1), *n(2));
  if (nome == QLatin1String("Scostamento") && argomenti == 2 && n(1) && n(2))
    return orv::Scostamento(*n(1), *n(2));
  if (nome == QLatin1String("CalcSconto") && argomenti == 2 && n(1) && n(2))
    return orv::CalcSconto(*n(1), *n(2));
  if (nome == QLatin1String("CalcPrezzoVariato") && argomenti == 5) {
    const auto d = intero(p[4]);
    if (!n(1) || !n(3) || !d) return std::nullopt;
    return orv::CalcPrezzoVariato(*n(1), p[2], *n(3), *d, p[5]);
  }
  if (nome == QLatin1String("ComponiDueSconti") && argomenti == 2 && n(1) && n(2))
    return orv::ComponiDueSconti(*n(1), *n(2));
  if (nome == QLatin1String("ScontoComposto") && argomenti >= 1 && argomenti <= 6) {
    double s[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < argomenti; ++i) {
      const auto v = n(i + 1);
      if (!v) return std::nullopt;
      s[i] = *v;
    }
    return orv::ScontoComposto(s[0], s[1], s[2], s[3], s[4], s[5]);
  }
  return std::nullopt;
}

int calcola() {
  QTextStream ingresso(stdin);
  bool righeErrate = false;
  while (!ingresso.atEnd()) {
    const QString riga = ingresso.readLine().trimmed();
    if (riga.isEmpty() || riga.startsWith('#')) continue;
    const QStringList parti = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const std::optional<double> r = calcolaRiga(parti);
    if (!r) {
      righeErrate = true;
      orv::ScriviSuErrori(QStringLiteral("Riga non valida: ") + riga);
    }
    st::Scrivi(r ? testoNumero(*r) : QStringLiteral("null"));
  }
  return righeErrate ? st::ArgomentiErrati : st::Fatto;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  st::Strumento strumento(QStringLiteral("orv_importatore_db"), QString::fromUtf8(kUso),
                          st::Comune::CartellaProgramma,
                          {{"rinomina", "VECCHIO", "connessione: the file renamed (then NUOVO)"}});
  strumento.scriviSbagliato = [](const QString& motivo) { argomentiErrati(motivo); };
  if (const auto fine = strumento.Leggi(app.arguments().mid(1))) return *fine;
  QStringList a = strumento.Posizionali();
  if (strumento.Impostata(QStringLiteral("cartella-programma")))
    a.prepend(strumento.CartellaProgramma());
  const bool rinomina = strumento.Impostata(QStringLiteral("rinomina"));
  if (a.size() == 1 && a[0] == QLatin1String("calcola") && !rinomina) return calcola();
  if (a.size() < 2) return argomentiErrati(QStringLiteral("Argomenti mancanti."));
  const QString cartella = QFileInfo(a[0]).absoluteFilePath();
  const QString comando = a[1];
  const QStringList resto = a.mid(2);
  if (comando == QLatin1String("calcola")) {
    if (!resto.isEmpty() || rinomina)
      return argomentiErrati(QStringLiteral("calcola non vuole argomenti."));
    return calcola();
  }
  if (comando == QLatin1String("connessione") && resto.size() != (rinomina ? 1 : 0))
    return argomentiErrati(QStringLiteral("Argomenti di connessione non validi."));
  const bool noto = comando == QLatin1String("connessione") ||
                    ((comando == QLatin1String("crea-gruppo") || comando == QLatin1String("immagini")) &&
                     resto.size() == 1 && !rinomina);
  if (!noto) return argomentiErrati(QStringLiteral("Comando non valido: %1").arg(comando));
  if (!QFileInfo(cartella).isDir())
    return argomentiErrati(QStringLiteral("Cartella inesistente: %1").arg(cartella));
  if (orv::preparaFirebirdCarichi().isEmpty())
    return fallito({}, QStringLiteral("Impossibile preparare il motore Firebird incorporato."));
  // A signal ends the tool with a message and 128 + the signal, its attachments left alone.
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_importatore_db"));

  // Messages go to the error stream, never a window.
  orv::InterazioneRegistrata interazione;
  interazione.eco = orv::ScriviSuErrori;
  const orv::InterazioneTemporanea attiva(interazione);
  TDMMolvrade dm(cartella);
  dm.Listini().setInterazione(&interazione);
  if (comando == QLatin1String("connessione"))
    return connessione(dm, rinomina ? QStringList{strumento.Valore(QStringLiteral("rinomina")),
                                                  resto.value(0)}
                                    : QStringList());
  if (comando == QLatin1String("crea-gruppo")) return creaGruppo(dm, resto[0]);
  return immagini(dm, resto[0]);
}
