// The indexes right after a load, whatever the reader: all on, the word index valid with nothing
// left waiting among the new rows, and the same word table a full rebuild makes, so that the
// first search reads it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "importer/CaricatoreListino.h"
#include "importer/ImportaAngaisa.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/LettoreListino.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "pricelist/data/IndiceParole.h"
#include "pricelist/data/StrutturaListino.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::ValoreSql;

QByteArray riga(const orv::TracciatoFisso& t, const QHash<QString, QString>& v) {
  QString errore;
  const auto r = t.scrivi(v, &errore);
  EXPECT_TRUE(r.has_value()) << errore.toStdString();
  return r.value_or(QByteArray());
}

QByteArray elettroVeneta(const QString& sigla, const QString& codice, const QString& descrizione) {
  return riga(orv::ImportaElettroVeneta::Tracciato(),
              {{"DESCRIZIONE", descrizione}, {"CODICE", codice}, {"SIGLA", sigla}, {"UM", "PZ"},
               {"PRZPUBBLICO", "10,000"}, {"PRODUTTORE", "PROD " + sigla}, {"NPEZZI", "1"}});
}

QByteArray an6(const QString& sigla, const QString& codice, const QString& descrizione) {
  return riga(orv::ImportaAngaisa::Tracciato(),
              {{"TIPO", "R"}, {"SIGLA", sigla}, {"PRODUTTORE", "Idraulica Nord"}, {"CODICE", codice},
               {"DESCRIZIONE", descrizione}, {"UM", "PZ"}, {"DIVISORE", "0"}, {"PREZZO", "10000"},
               {"QUANTITA", "100"}});
}

QByteArray an6Testata() {
  return riga(orv::ImportaAngaisa::TracciatoTestata(),
              {{"TIPO", "T"}, {"ANNO", "2024"}, {"MESE", "03"}, {"GIORNO", "01"}, {"VALUTA", "EURO"}});
}

// Two lists loaded one after the other into one group; after each, the index is checked.
struct CasoIndice {
  const char* nome;
  int formato;
  const char* gruppo;
  const char* file;
  QList<QByteArray> prima, seconda;
  // What a search of the word finds after the second list: SIGLACODICE in order.
  const char* parola;
  QStringList trovati;
  // A third list whose file ends in a line cut short before its prices (a truncated file),
  // after rows that bring a word of their own (`parolaGuasta`): the load fails, and nothing of
  // it may reach the rows or the word index.
  QList<QByteArray> guasta;
  const char* parolaGuasta;
};
void PrintTo(const CasoIndice& c, std::ostream* os) { *os << c.nome; }

class IndiceDopoImportazione : public ::testing::TestWithParam<CasoIndice> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
    dm.CartellaTemporanea = lavoro.filePath("LIS");
    QDir().mkpath(dm.CartellaTemporanea);
  }

  // `chiusa`: the file's last line ends with CR LF, as a whole file's does.
  orv::EsitoCaricamento carica(const CasoIndice& c, const QList<QByteArray>& righe, bool chiusa = true) {
    const QString percorso = lavoro.filePath(QString::fromLatin1(c.file));
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(righe.join("\r\n") + (chiusa ? "\r\n" : ""));
    f.close();
    EXPECT_EQ(orv::Identifica(percorso, dm.CartellaTemporanea), c.formato);
    orv::ContestoLettore contesto;
    contesto.nomeFile = percorso;
    contesto.gruppo = QString::fromLatin1(c.gruppo);
    contesto.decorrenza = QDate(2024, 3, 1);
    contesto.oggi = QDate(2024, 3, 5);
    contesto.cartellaTemporanea = dm.CartellaTemporanea;
    contesto.dm = &dm;
    const auto lettore = orv::CreaLettore(c.formato, contesto);
    EXPECT_TRUE(lettore);
    if (!lettore) return {};
    orv::CaricatoreListino caricatore(dm);
    caricatore.gruppo = contesto.gruppo;
    caricatore.inviaAvanzamento = {};
    caricatore.eventi = {};
    return caricatore.Carica(*lettore);
  }

  // The word table as rows "word|count|entries", in word order.
  QStringList parole(const QString& prefisso) {
    QSqlQuery q(dm.Connessione());
    EXPECT_TRUE(q.exec(QStringLiteral("select PAROLA, NUMERO, CODICI from %1 order by PAROLA")
                           .arg(orv::parole::TabellaParole(prefisso))));
    QStringList out;
    while (q.next())
      out << q.value(0).toString() + '|' + q.value(1).toString() + '|' +
                 QString::fromLatin1(q.value(2).toByteArray().toHex());
    return out;
  }

  // After a load: every index of the partitions on, the word index valid, nothing waiting, the
  // table a full rebuild makes.
  void controlla(const QString& gruppo) {
    const QString prefisso = orv::listino::PrefissoGruppo(gruppo);
    EXPECT_EQ(ValoreSql(dm.Connessione(),
                        "select count(*) from RDB$INDICES where RDB$INDEX_NAME starting with '" +
                            prefisso + "_' and RDB$INDEX_INACTIVE = 1")
                  .toInt(),
              0);
    orv::parole::IndiceParole indice(dm.Connessione(), prefisso);
    EXPECT_TRUE(indice.Valido());
    EXPECT_EQ(ValoreSql(dm.Connessione(),
                        "select count(*) from " + orv::parole::TabellaNuove(prefisso)).toInt(), 0);
    const QStringList dopoIlCaricamento = parole(prefisso);
    EXPECT_FALSE(dopoIlCaricamento.isEmpty());
    ASSERT_TRUE(dm.Listini().RicostruisciIndiceParole(prefisso));
    EXPECT_EQ(parole(prefisso), dopoIlCaricamento);
  }

  // SIGLACODICE of the rows a search of `parola` finds in the group, in order.
  QStringList cerca(const QString& gruppo, const char* parola) {
    orv::QueryListino q;
    EXPECT_GE(dm.Listini().PreparaQuery(q, "", gruppo, "", QString::fromLatin1(parola), false, 0, false), 0);
    QStringList trovati;
    while (q.query.next()) trovati << q.query.record().value("SIGLACODICE").toString().trimmed();
    trovati.sort();
    return trovati;
  }

  orv::test::CartellaListini cartella;
  orv::TDMMolvrade dm{cartella.cartella()};
  QTemporaryDir lavoro;
};

TEST_P(IndiceDopoImportazione, ComeUnaRicostruzioneCompleta) {
  const CasoIndice& c = GetParam();
  const QString gruppo = QString::fromLatin1(c.gruppo);
  orv::EsitoCaricamento e = carica(c, c.prima);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  controlla(gruppo);
  e = carica(c, c.seconda);
  ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  EXPECT_TRUE(e.avvisi.filter("Indic").isEmpty()) << e.avvisi.join('\n').toStdString();
  controlla(gruppo);

  // The library's search goes through the index and finds the rows as they now are.
  EXPECT_EQ(cerca(gruppo, c.parola), c.trovati);
}

// A load that fails half-way leaves the list as it was, and its word index with it: on, exact,
// and searched through, without the rows the failed list had written before its broken line.
TEST_P(IndiceDopoImportazione, UnCaricamentoFallitoLasciaQuelloDiPrima) {
  const CasoIndice& c = GetParam();
  const QString gruppo = QString::fromLatin1(c.gruppo);
  for (const QList<QByteArray>* righe : {&c.prima, &c.seconda}) {
    const orv::EsitoCaricamento e = carica(c, *righe);
    ASSERT_TRUE(e.ok) << e.messaggio.toStdString();
  }
  const QStringList prima = parole(orv::listino::PrefissoGruppo(gruppo));
  const orv::EsitoCaricamento e = carica(c, c.guasta, false);
  ASSERT_FALSE(e.ok);
  EXPECT_TRUE(e.messaggio.contains("riga troncata")) << e.messaggio.toStdString();
  controlla(gruppo);
  EXPECT_EQ(parole(orv::listino::PrefissoGruppo(gruppo)), prima);
  EXPECT_EQ(cerca(gruppo, c.parola), c.trovati);
  EXPECT_TRUE(cerca(gruppo, c.parolaGuasta).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Lettori, IndiceDopoImportazione,
    ::testing::Values(
        // The list replaces the group: the old descriptions' words go.
        CasoIndice{"ElettroVenetaSostituisce",
                   orv::formato::ElettroVeneta,
                   "ELETTROVENETA",
                   "LISTINO.TXT",
                   {elettroVeneta("ABB", "X1", "VALVOLA OTTONE 1/2"), elettroVeneta("BTI", "Y2", "PRESA BIANCA")},
                   {elettroVeneta("ABB", "X1", "VALVOLA BRONZO 1/2"), elettroVeneta("9CO", "Z3", "VALVOLA A SFERA")},
                   "VALVOLA",
                   {"9COZ3", "ABBX1"},
                   {elettroVeneta("ABB", "X1", "RUBINETTO BRONZO"), elettroVeneta("BTI", "W4", "RUBINETTO"),
                    elettroVeneta("BTI", "W5", "RUBINETTO").left(50)},
                   "RUBINETTO"},
        // The list updates by code and keeps the articles it no longer holds.
        CasoIndice{"Angaisa6Aggiorna",
                   orv::formato::Angaisa,
                   "SULVANE_XQ5",
                   "LISTINO.AN6",
                   {an6Testata(), an6("IDN ", "V1", "valvola ottone"), an6("IDN ", "V2", "raccordo ottone")},
                   {an6Testata(), an6("IDN ", "V1", "valvola bronzo"), an6("IDN ", "V3", "gomito ottone")},
                   "OTTONE",
                   {"IDN V2", "IDN V3"},
                   {an6Testata(), an6("IDN ", "V1", "rubinetto ottone"), an6("IDN ", "V4", "rubinetto"),
                    an6("IDN ", "V5", "rubinetto").left(50)},
                   "RUBINETTO"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
