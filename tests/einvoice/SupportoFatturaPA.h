#pragma once
// What the electronic-invoice tests share: a program folder with the e-invoice services, a
// company, a customer and a stored plain invoice to vary, the writer run on a stored document,
// and xmllint as a second, outside judge of the texts.
#include <QByteArray>
#include <ostream>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "tests/support/jobs/ProgrammaDM.h"

namespace orv::test {

struct Scritta {
  QString xml, nome;
  qint64 progressivo = 0;
  QStringList anomalie;
};

class Archivio {
 public:
  // `completo`: every service the program registers (the import saves as the window does).
  explicit Archivio(bool completo = false);
  ProgrammaDM p;
  // Answers of the choice dialogs, in order (a list's entry from 0); none left: cancelled.
  QList<QVariant> scelte;

  void sql(const QString& testo, const QVariantList& valori = {}) { p.sql(testo, valori); }
  // Id 100: FAT 15/A of 05/03/2024 to the customer 5 (IDRAULICA ROSSI SRL), rows 10 (an item,
  // 2 x 100 less 10 %) and 20 (20.00), VAT 022 on 200, one deadline of 244.00 by bank transfer.
  qint64 Fattura();
  // The writer on the document as a document data module loads it.
  Scritta Scrivi(qint64 id, int codifica_art = 1);
};

// xmllint's complaints about the text against the installed schema; empty when it validates.
QString XmlLint(const QByteArray& xml);

}  // namespace orv::test

// Texts printed as texts in the failures of these tests.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
