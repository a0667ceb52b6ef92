/*
 * Gives each test a database folder of its own and a scratch folder, and takes a list from bytes
 * on disk to stored rows. file() and zip() write the input and return its path; carica() wraps
 * that path in a context, has the reader created from the format code and hands it to the loader.
 * valore(), tutte() and catalogo() then query the same connection. Everything goes through the
 * shared `dm`, which SetUp() must have connected first, and the dates in the context are fixed so
 * that expected values do not depend on the day.
 */
#pragma once
// The wholesalers' readers run by the one loader on a copy of a started price-list database:
// the list files written into a working folder, the load of one format into a group, and what
// the group's tables and catalogue then hold.
#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "importer/CaricatoreListino.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace orv::test {

// A stored value against the expected one: numbers within `tolleranza`, dates as dates, the rest
// as trimmed text.
inline void ConfrontaValore(const QVariant& v, const QVariant& atteso, double tolleranza = 1e-9) {
  // The expected value's type decides, not the stored one's: an expected 1 is compared as the text
  // "1", an expected 1.0 as a number.
  if (atteso.typeId() == QMetaType::Double)
    EXPECT_NEAR(v.toDouble(), atteso.toDouble(), tolleranza);
  else if (atteso.typeId() == QMetaType::QDate)
    EXPECT_EQ(v.toDate(), atteso.toDate());
  else
    EXPECT_EQ(v.toString().trimmed(), atteso.toString());
}

class LettoriGrossisti : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false));
    dm.CartellaTemporanea = lavoro.filePath("LIS");
    // Stands in for the connection check, so that its answer is the same on every machine.
    dm.VerificaConnessione = [] { return true; };
    QDir().mkpath(dm.CartellaTemporanea);
    QDir().mkpath(lavoro.filePath("in"));
  }

  QString file(const QList<QByteArray>& righe, const QString& nome, bool chiusa = true) {
    const QString percorso = QDir(lavoro.filePath("in")).filePath(nome);
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray dati = righe.join("\r\n");
    // With `chiusa` false the last line has no line end, as in a file cut short; an empty list
    // gives an empty file either way.
    if (chiusa && !righe.isEmpty()) dati += "\r\n";
    f.write(dati);
    return percorso;
  }

  QString zip(const QList<QPair<QString, QByteArray>>& voci, const QString& nome) {
    const QString percorso = QDir(lavoro.filePath("in")).filePath(nome);
    QuaZip z(percorso);
    EXPECT_TRUE(z.open(QuaZip::mdCreate));
    for (const auto& [voce, dati] : voci) {
      QuaZipFile f(&z);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(voce)));
      f.write(dati);
      // An archive takes one open entry at a time, so each is closed before the next, and
      // z.close() then writes the directory.
      f.close();
    }
    z.close();
    return percorso;
  }

  orv::ContestoLettore contesto(const QString& percorso, const QString& gruppo) {
    orv::ContestoLettore c;
    c.nomeFile = percorso;
    c.gruppo = gruppo;
    c.sigla = "IDN";
    c.ragioneSociale = " Caldaie Sud ";
    // Distinct dates, so that a stored date shows which of the two it came from.
    c.decorrenza = QDate(2024, 3, 1);
    c.oggi = QDate(2024, 3, 5);
    c.cartellaTemporanea = dm.CartellaTemporanea;
    // The context only points at the fixture's `dm`, so it must not outlive the test.
    c.dm = &dm;
    return c;
  }

  orv::EsitoCaricamento carica(int codice, const QString& percorso, const QString& gruppo) {
    const auto lettore = orv::CreaLettore(codice, contesto(percorso, gruppo));
    EXPECT_TRUE(lettore);
    // An unknown format fails the test and returns a default result instead of dereferencing null.
    if (!lettore) return {};
    orv::CaricatoreListino caricatore(dm);
    caricatore.gruppo = gruppo;
    caricatore.inviaAvanzamento = {};
    caricatore.eventi = {};
    return caricatore.Carica(*lettore);
  }

  // One column of the row of SIGLACODICE in the group.
  QVariant valore(const QString& gruppo, const QString& siglacodice, const QString& colonna) {
    QSqlQuery q(dm.Connessione());
    // Column and table names cannot be bound as parameters and are put into the text; the code is
    // bound.
    EXPECT_TRUE(q.prepare(QStringLiteral("select %1 from %2 where SIGLACODICE = ?")
                              .arg(colonna, orv::TDMMolvrade::GetNomeTabella(gruppo, siglacodice))));
    q.addBindValue(siglacodice);
    EXPECT_TRUE(q.exec());
    // No row gives an invalid QVariant; with duplicates the first row fetched is used.
    if (!q.next()) return QVariant();
    return q.value(0);
  }

  int tutte(const QString& gruppo) {
    int n = 0;
    for (const QString& l : orv::listino::Lettere())
      n += ValoreSql(dm.Connessione(), "select count(*) from " + gruppo + "_" + l).toInt();
    return n;
  }

  QString catalogo(const QString& gruppo) {
    QSqlQuery q(dm.Connessione());
    EXPECT_TRUE(q.prepare("select SIGLA, DENOMINAZIONE, TIPO, FILETIPO, ULTIMOAGGIORNAMENTO, ICO from "
                          "ELENCOLIS where GRUPPO = ? order by SIGLA"));
    // One entry per brand in SIGLA order, so whole catalogues compare as a string; an empty group
    // gives "".
    q.addBindValue(gruppo);
    EXPECT_TRUE(q.exec());
    QStringList out;
    while (q.next())
      out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                 .arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                      q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                      q.value(4).toDate().toString(Qt::ISODate),
                      q.value(5).toByteArray().isEmpty() ? "-" : "ICO");
    return out.join("; ");
  }

  // Must stay above `dm`, whose initialiser uses it: members are built in order of declaration.
  orv::test::CartellaListini cartella;
  orv::TDMMolvrade dm{cartella.cartella()};
  QTemporaryDir lavoro;
};

}  // namespace orv::test
