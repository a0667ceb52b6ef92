#pragma once
// The drag text of records: any dataset written as XML (root = the drag kind, RIGHE, one RIGA
// per record, one element per field, in the dataset's field order) and read back by field name.
// Values travel in the fixed Italian form (decimal comma, dd/mm/yyyy), a NULL as an empty
// element, binary fields as Base64.
#include <QString>

#include "core/datamodule/ServiziAnagrafiche.h"

namespace orv {

class DataSet;
class Interazione;
class TDM_RK;

// The text of a value of a field of that kind; empty for NULL. False when the text cannot stand
// in an XML element (characters XML 1.0 does not admit).
bool TestoCampoXML(const DataSet& T, int campo, QString& testo);

// tipo 1: the current record (a value XML cannot hold is told through `interazione` and left
// empty); 2: every record; 3: the records whose SELEZIONATO is 'S' (every record without that
// field). The cursor goes back to its record. Empty when the dataset is closed or empty, or a
// value of tipo 2 or 3 cannot be written; any other tipo gives an empty RIGHE.
QString FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo, Interazione& interazione);

// Reads the text into T: closed and reopened (a memory table is emptied), then one posted record
// per RIGA, each field taking the element of its name (missing ones keep their defaults, a value
// that does not convert is NULL, an empty text for text fields). A text that does not parse, or
// whose RIGHE has no rows, leaves T as it was.
void FromXMLToTabella(DataSet& T, const QString& xmlstring);

class XMLRecord : public IXMLRecord {
 public:
  explicit XMLRecord(TDM_RK& dm) : dm_(dm) {}
  QString FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo) override;
  void FromXMLToTabella(DataSet& T, const QString& xmlstring) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
