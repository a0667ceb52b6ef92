#pragma once
// The reader of the accounting bridge's dataset XML. Inside the named element (the first of
// that name below the root, depth first) are two parts, each the first of its name there:
//   <fielddefs count="n"><any name="F" datatype="string" fieldsize="25" required="false"
//        fieldkind="data" displaylabel="" editmask="" displaywidth="0" readonly="false"/>...
//   <recorddata count="n"><record><value name="F" value="text"/>
//        <value name="G" size="5"><![CDATA[Base64]]></value>...</record>...</recorddata>
// Field-definition, record and value elements may have any name. A CDATA value is decoded
// from Base64 and must be `size` bytes long; a negative size is null, 0 empty.
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>

#include "platform/dataset/DataSet.h"

namespace orv {

class MemTable;

// Why the reading stopped; the target table is then left as it was.
class ErroreXMLToDataSet : public std::runtime_error {
 public:
  explicit ErroreXMLToDataSet(const QString& testo)
      : std::runtime_error(testo.toStdString()), testo_(testo) {}
  const QString& testo() const { return testo_; }

 private:
  QString testo_;
};

// One field definition as read, with the attributes a grid shows.
struct DefinizioneCampoXML {
  QString nome;
  QString tipo;  // the type name as written, in small letters ("unknown" when not known)
  TipoDato tipoDato = TipoDato::Testo;
  bool creaCampo = true;  // false for "unknown", "adt", "array", "reference", "dataset"
  int dimensione = 0;
  bool richiesto = false;
  QString etichetta;
  QString maschera;
  int larghezza = 0;
  bool solaLettura = false;
};

// Reads the dataset of element `elemento` into `target`: with `struttura` its fields are
// replaced by those defined in the XML, otherwise its own fields are kept and filled by name.
// The rows always replace the target's. Throws ErroreXMLToDataSet ("Parametri non corretti",
// "Dimensione CDATA non corretta", a number or date that cannot be read, naming the field, a
// malformed text or a missing element), the target untouched. Returns the definitions read.
QVector<DefinizioneCampoXML> XMLToDataSet(const QString& xml, const QString& elemento,
                                          bool struttura, MemTable& target);

// The number rule of the format: "8.765,25", "8765,25", "8765.25" and "8,765.25" all give
// 8765.25, an empty text 0; nothing for a text that is not a number.
std::optional<double> NumeroDaTestoXML(const QString& testo);
// "yyyy-mm-dd", optionally followed by a blank or "T" and "hh:nn", "hh:nn:ss" or
// "hh:nn:ss:zzz" (also with "." before the milliseconds); nothing when it cannot be read.
std::optional<QDateTime> DataOraDaTestoXML(const QString& testo);

}  // namespace orv
