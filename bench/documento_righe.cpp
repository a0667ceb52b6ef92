// A document of 200 rows (items with discounts, a subtotal every 20 rows, a kit of four
// components) posted through the document data module with its head, then written by key as
// the save does, all in one transaction as a batch routine runs it (the rows' reads of their
// items' links join it instead of committing one by one); beside it, a bare prepared insert of
// the same rows into DOCD, in one transaction, on a fresh copy of the same database.
// Targets: post and write under 200 ms, at most three times the bare insert. Three rounds on
// fresh copies; the best of each is reported.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

constexpr int Righe = 200;
constexpr int Articoli = 50;

struct Tempi {
  double posta = -1, scrivi = -1;
};

// The rows, as they are typed: field, value.
using Campi = QList<QPair<QString, QVariant>>;

QList<Campi> RigheDelDocumento() {
  QList<Campi> righe;
  for (int i = 0; i < Righe; ++i) {
    if (i % 20 == 19) {
      righe.append(Campi{{"TIPORIGA", "S"}, {"DESCRIZIONE", "SUBTOTALE"}});
    } else if (i == 50) {
      righe.append(Campi{{"DESCRIZIONE", "Kit quadro"}, {"QTA", 1}, {"CODIVAART", "022"}});
    } else if (i > 50 && i <= 54) {
      righe.append(Campi{{"RIGAPADRE", 510},
                         {"ARTICOLO", i % Articoli + 1},
                         {"QTA", 2},
                         {"PREZZO", 3.5 + i},
                         {"COSTONETTOUNIT", 1.2},
                         {"CODIVAART", "022"}});
    } else {
      righe.append(Campi{{"ARTICOLO", i % Articoli + 1},
                         {"DESCRIZIONE", QStringLiteral("Articolo %1").arg(i)},
                         {"QTA", 1 + i % 7},
                         {"PREZZO", 2.5 + i * 1.37},
                         {"SCONTO1", (i % 3) * 5},
                         {"SCONTO2", i % 4 == 0 ? 10 : 0},
                         {"COSTONETTOUNIT", 1.5 + i * 0.5},
                         {"PROVV", 5},
                         {"CODIVAART", "022"}});
    }
  }
  return righe;
}

// Posts the document and saves it; the rows as written (DOCD columns) go to `scritte`.
Tempi PostaEScrivi(const QString& percorso, QList<QVariantList>& scritte, QStringList& colonne) {
  Tempi t;
  orv::TDM_RK dm(nullptr);
  if (!orv::bench::apri(dm.Connessione, percorso)) return t;
  orv::TDMDocumento_RK doc(dm);
  orv::MemTable& testa = *doc.TMemTesta();
  orv::MemTable& righe = *doc.TMemDett();
  testa.Open();
  righe.Open();
  doc.TMemFPA()->Open();
  const auto elenco = RigheDelDocumento();
  QElapsedTimer tempo;
  tempo.start();
  dm.Connessione.transaction();
  testa.Append();
  for (const auto& [c, v] : Campi{{"TIPODOC", "FAT"},
                                  {"TIPODOC_FLAG", "VEN"},
                                  {"DATAEMISS", QDate(2024, 5, 2)},
                                  {"COMPETENZA", 2024},
                                  {"TRASPORTO", 12.5},
                                  {"CODIVATRASP", "022"}})
    testa.SetValue(c, v);
  for (const auto& riga : elenco) {
    righe.Append();
    for (const auto& [c, v] : riga) righe.SetValue(c, v);
    if (!righe.Post()) {
      std::fprintf(stderr, "row refused: %s\n", qPrintable(doc.UltimoErrore()));
      return t;
    }
  }
  if (!testa.Post()) return t;
  t.posta = tempo.nsecsElapsed() / 1e6;
  tempo.restart();
  if (doc.SalvaDocumento() <= 0 || !dm.Connessione.commit()) {
    std::fprintf(stderr, "save failed: %s\n", qPrintable(doc.UltimoErrore()));
    return t;
  }
  t.scrivi = tempo.nsecsElapsed() / 1e6;
  orv::bench::righeDaScrivere(dm.Connessione, "DOCD", righe, colonne, scritte);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const QString modello = dir.filePath("MODELLO.FDB");
  if (!orv::bench::creaDatabase(modello)) return 2;
  orv::bench::controlloTracciati(modello, dir.path());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_modello");
    if (!orv::bench::apri(db, modello) || !orv::DoRecordPredefiniti(db)) return 2;
    QSqlQuery q(db);
    for (int i = 1; i <= Articoli; ++i) {
      q.exec(
          QStringLiteral("insert into ARTICOLI (PROGRESSIVO, CODART) values (%1, 'B%1')").arg(i));
      q.exec(QStringLiteral("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, %1, "
                            "'MEF')")
                 .arg(i));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_modello");

  double posta = 1e9, scrivi = 1e9, insieme = 1e9, nudo = 1e9, perChiave = 1e9;
  for (int giro = 0, giri = orv::bench::Dimensione(3, 1); giro < giri; ++giro) {
    const QString copia = dir.filePath(QStringLiteral("DOC_%1.FDB").arg(giro));
    const QString copiaNuda = dir.filePath(QStringLiteral("NUDO_%1.FDB").arg(giro));
    QFile::copy(modello, copia);
    QFile::copy(modello, copiaNuda);
    QList<QVariantList> righe;
    QStringList colonne;
    const Tempi t = PostaEScrivi(copia, righe, colonne);
    const double n = orv::bench::inserimentoNudo(copiaNuda, "DOCD", righe, colonne);
    const QString copiaChiave = dir.filePath(QStringLiteral("CHIAVE_%1.FDB").arg(giro));
    QFile::copy(modello, copiaChiave);
    const double k = orv::bench::inserimentoNudo(copiaChiave, "DOCD", righe, colonne, "PROGRESSIVO");
    if (t.posta < 0 || t.scrivi < 0 || n < 0 || k < 0) {
      std::printf("round %d failed\n", giro + 1);
      return 1;
    }
    posta = std::min(posta, t.posta);
    scrivi = std::min(scrivi, t.scrivi);
    insieme = std::min(insieme, t.posta + t.scrivi);
    nudo = std::min(nudo, n);
    perChiave = std::min(perChiave, k);
  }
  std::printf("%d rows and the head posted: %.1f ms\n", Righe, posta);
  std::printf("written by key in one transaction: %.1f ms\n", scrivi);
  std::printf("post and write: %.1f ms (target under 200 ms)\n", insieme);
  std::printf("bare prepared insert of the same rows: %.1f ms\n", nudo);
  std::printf("the same rows by one update-or-insert by key prepared once: %.1f ms\n", perChiave);
  std::printf("ratio: %.2fx (target at most 3x)\n", insieme / nudo);
  return orv::bench::Piccolo() || (insieme < 200 && insieme <= 3 * nudo) ? 0 : 1;
}
