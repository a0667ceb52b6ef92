/*
 * Turns named values into the lines a wholesaler sends and gives the tests a place to import them
 * from. Fissa and Csv take their layout from the same tables the readers use, so a line follows a
 * change of layout by itself. Importati then opens the wholesaler documents' database beside the
 * archive and makes the folder. A test declares sources with Autorizza, puts files in the folder
 * with Scrivi, and checks or prepares the record of imported documents with Righe and Importato.
 */
#pragma once
// What the wholesaler document import tests share: lines written from the readers' own
// layouts, and IMPORTATI.FDB made as the program's start makes it beside the archive, with a
// folder of files and the configured sources.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "einvoice/LettoriDocumenti.h"
#include "platform/RecordFissi.h"
#include "schema/StrutturaDatabase.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace orv::test {

using Valori = QHash<QString, QString>;

// One fixed-width line of a coding's layout.
inline QByteArray Fissa(int codifica, const QString& tipo, const Valori& v) {
  const TracciatoFisso* t = TracciatoGrossista(codifica, tipo);
  EXPECT_TRUE(t) << codifica;
  // EXPECT_TRUE notes the failure but does not stop, so the missing layout must be left here
  // before it is used.
  if (!t) return {};
  QString errore;
  const auto r = t->scrivi(v, &errore);
  EXPECT_TRUE(r) << errore.toStdString();
  return r.value_or(QByteArray()) + "\r\n";
}

// One CSV line of a coding's layout: the named fields in their places, the others empty.
inline QByteArray Csv(int codifica, const QString& tipo, const Valori& v) {
  // The coding and type must have a CSV layout, since the list is read directly.
  const QList<CampoCsv>* campi = CampiCsvGrossista(codifica, tipo);
  // The highest index sets the width: with a last index of 7 the line has 8 fields, and places
  // without a name stay empty.
  int ultimo = 0;
  for (const CampoCsv& c : *campi) ultimo = std::max(ultimo, c.indice);
  QStringList f(ultimo + 1);
  for (const CampoCsv& c : *campi) f[c.indice] = v.value(QLatin1String(c.nome));
  // A misspelled name would otherwise just leave its field empty, so each name given is checked
  // against the layout.
  for (auto it = v.cbegin(); it != v.cend(); ++it)
    EXPECT_TRUE(std::any_of(campi->cbegin(), campi->cend(),
                            [&](const CampoCsv& c) { return it.key() == QLatin1String(c.nome); }))
        << it.key().toStdString();
  return f.join(u';').toUtf8() + "\r\n";
}

class Importati {
 public:
  // The structure service must be registered before AfterCheckRegistrazioni, after which the
  // wholesaler connection has to be open. The title is set before the move, since struttura is
  // empty afterwards.
  explicit Importati(ProgrammaDM& p) : p_(p), cartella(QDir(p.cartella()).filePath("doc")) {
    auto struttura = std::make_unique<StrutturaDatabase>(p.cartella());
    struttura->tracciati().TitoloApplicazione = TitoloProgrammaPrincipale;
    p.dm().registra<IStrutturaDatabase>(std::move(struttura));
    p.dm().AfterCheckRegistrazioni();
    EXPECT_TRUE(p.dm().ConnessioneDocGrossisti.isOpen());
    QDir().mkpath(cartella);
  }
  // The data module's own connection, not a second one, so the tests see what the import writes
  // through it.
  QSqlDatabase& db() { return p_.dm().ConnessioneDocGrossisti; }
  // The source's names come from the coding: 12 gives G12 and the menu entry "Voce 12". All
  // sources share the one folder. The bound values must stay in the order of the question marks.
  void Autorizza(const QString& codifica, const QString& testa = QString(),
                 const QString& dettaglio = QString()) {
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare("insert into AUTORIZZAZIONI (GROSSISTA, CARTELLA, TESTA, DETTAGLIO, "
                          "LISTINO, CODIFICA, KEYGEST, ICONA, VOCEMENU) values (?, ?, ?, ?, "
                          "'LISMEF', ?, '07', 3, ?)"));
    for (const QVariant& v : QVariantList{"G" + codifica, cartella, testa, dettaglio, codifica,
                                          "Voce " + codifica})
      q.addBindValue(v);
    ASSERT_TRUE(q.exec());
  }
  // An existing file of that name is replaced. The file closes on return, so the content is
  // complete before an import reads it.
  void Scrivi(const QString& nome, const QByteArray& contenuto) {
    QFile f(QDir(cartella).filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
  }
  // A DOCIMPORTATI row of that pair.
  void Importato(const QString& codifica, const QString& chiave) {
    // GROSSISTA holds the bare coding here, without the G that Autorizza puts before it.
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare("insert into DOCIMPORTATI (GROSSISTA, CHIAVE, DATA, DESTINAZIONE) "
                          "values (?, ?, current_date, 5)"));
    q.addBindValue(codifica);
    q.addBindValue(chiave);
    ASSERT_TRUE(q.exec());
  }
  int Righe(const QString& codifica, const QString& chiave) {
    QSqlQuery q(db());
    q.prepare("select count(*) from DOCIMPORTATI where GROSSISTA = ? and CHIAVE = ?");
    q.addBindValue(codifica);
    q.addBindValue(chiave);
    // A failed query gives -1, so it cannot pass for a document not yet imported, which is 0.
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
  }

 private:
  // Declared before cartella to keep the members in the order in which the constructor initialises
  // them.
  ProgrammaDM& p_;

 public:
  const QString cartella;
};

}  // namespace orv::test
