// Documents of 20, 200 and 2,000 rows (items with discounts, a subtotal every 20 rows, a kit of
// four components) posted through the document data module with their head, then written by key
// as the save does, all in one transaction as a batch routine runs it (the rows' reads of their
// items' links join it instead of committing one by one); beside each, a bare prepared insert of
// the same rows into DOCD, in one transaction, on a fresh copy of the same database.
// Targets: 200 rows posted and written under 200 ms, at most three times the bare insert; a row
// of the 2,000-row document costs at most 1.5 times a row of the 200-row one (the post with the
// totals, and the save, each). Three rounds on fresh copies; the best of each is reported.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/dataset/MemTable.h"

namespace {

constexpr int Articoli = 50;

struct Tempi {
  double posta = -1, scrivi = -1;
};

// The rows, as they are typed: field, value.
using Campi = QList<QPair<QString, QVariant>>;

QList<Campi> RigheDelDocumento(int numero) {
  QList<Campi> righe;
  for (int i = 0; i < numero; ++i) {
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
Tempi PostaEScrivi(const QString& percorso, int numero, QList<QVariantList>& scritte,
                   QStringList& colonne) {
  Tempi t;
  orv::TDM_RK dm(nullptr);
  if (!orv::bench::apri(dm.Connessione, percorso)) return t;
  orv::TDMDocumento_RK doc(dm);
  orv::MemTable& testa = *doc.TMemTesta();
  orv::MemTable& righe = *doc.TMemDett();
  testa.Open();
  righe.Open();
  doc.TMemFPA()->Open();
  const auto elenco = RigheDelDocumento(numero);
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
  orv::bench::AvvioSenzaFinestre avvio;
  const QString modello = avvio.file("MODELLO.FDB");
  const auto articoli = [](QSqlDatabase& db) {
    QSqlQuery q(db);
    for (int i = 1; i <= Articoli; ++i) {
      q.exec(
          QStringLiteral("insert into ARTICOLI (PROGRESSIVO, CODART) values (%1, 'B%1')").arg(i));
      q.exec(QStringLiteral("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, %1, "
                            "'MEF')")
                 .arg(i));
    }
    return true;
  };
  if (!avvio.pronto() || !orv::bench::preparaModello(modello, avvio.cartella.path(), articoli))
    return 2;

  struct Misura {
    int righe;
    double posta = 1e9, scrivi = 1e9, insieme = 1e9, nudo = 1e9, perChiave = 1e9;
  };
  std::vector<Misura> misure;
  for (const int numero : orv::bench::Piccolo() ? std::vector<int>{20, 60} : std::vector<int>{20, 200, 2000})
    misure.push_back({numero});
  for (Misura& m : misure) {
    for (int giro = 0, giri = orv::bench::Dimensione(3, 1); giro < giri; ++giro) {
      const QString copia = avvio.file(QStringLiteral("DOC_%1_%2.FDB").arg(m.righe).arg(giro));
      const QString copiaNuda = avvio.file(QStringLiteral("NUDO_%1_%2.FDB").arg(m.righe).arg(giro));
      const QString copiaChiave = avvio.file(QStringLiteral("CHIAVE_%1_%2.FDB").arg(m.righe).arg(giro));
      for (const QString& c : {copia, copiaNuda, copiaChiave}) QFile::copy(modello, c);
      QList<QVariantList> righe;
      QStringList colonne;
      const Tempi t = PostaEScrivi(copia, m.righe, righe, colonne);
      const double n = orv::bench::inserimentoNudo(copiaNuda, "DOCD", righe, colonne);
      const double k =
          orv::bench::inserimentoNudo(copiaChiave, "DOCD", righe, colonne, "PROGRESSIVO");
      for (const QString& c : {copia, copiaNuda, copiaChiave}) QFile::remove(c);
      if (t.posta < 0 || t.scrivi < 0 || n < 0 || k < 0) {
        std::printf("%d rows, round %d failed\n", m.righe, giro + 1);
        return 1;
      }
      m.posta = std::min(m.posta, t.posta);
      m.scrivi = std::min(m.scrivi, t.scrivi);
      m.insieme = std::min(m.insieme, t.posta + t.scrivi);
      m.nudo = std::min(m.nudo, n);
      m.perChiave = std::min(m.perChiave, k);
    }
    std::printf("\n%d rows and the head posted: %.1f ms (%.3f ms a row)\n", m.righe, m.posta,
                m.posta / m.righe);
    std::printf("written by key in one transaction: %.1f ms (%.3f ms a row)\n", m.scrivi,
                m.scrivi / m.righe);
    std::printf("post and write: %.1f ms (%.3f ms a row)\n", m.insieme, m.insieme / m.righe);
    std::printf("bare prepared insert of the same rows: %.1f ms\n", m.nudo);
    std::printf("the same rows by one update-or-insert by key prepared once: %.1f ms\n",
                m.perChiave);
    std::printf("ratio to the bare insert: %.2fx\n", m.insieme / m.nudo);
  }
  if (orv::bench::Piccolo()) return 0;
  const Misura& medio = misure[1];
  const Misura& grande = misure[2];
  const double crescitaPosta = (grande.posta / grande.righe) / (medio.posta / medio.righe);
  const double crescitaScrivi = (grande.scrivi / grande.righe) / (medio.scrivi / medio.righe);
  const bool ok200 = medio.insieme < 200 && medio.insieme <= 3 * medio.nudo;
  const bool okLineare = crescitaPosta <= 1.5 && crescitaScrivi <= 1.5;
  std::printf("\n200 rows: post and write %.1f ms (under 200), %.2fx the bare insert (at most 3)  %s\n",
              medio.insieme, medio.insieme / medio.nudo, ok200 ? "ok" : "MISSED");
  std::printf("a row of 2000 against a row of 200: post %.2fx, write %.2fx (at most 1.5)  %s\n",
              crescitaPosta, crescitaScrivi, okLineare ? "ok" : "MISSED");
  return ok200 && okLineare ? 0 : 1;
}
