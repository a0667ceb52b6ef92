#pragma once
// Readers of the drag XML that windows exchange and pickers return, of received e-invoices and
// of the e-invoicing service's answers:
//   <KIND><RIGHE><RIGA><FIELD>value</FIELD>...</RIGA>...</RIGHE></KIND>
// An element is looked for depth first among all descendants, without regard to case; a field
// name may be a path "A|B|C", each piece looked for inside the previous one. The root test is
// exact. The readers never show a message: an unreadable text, a wrong root or a missing piece
// gives the empty result of each reader.
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv {

class DataSet;

// The first element named `nome` (case-blind) below `da`, depth first in document order.
QDomElement CercaElementoXML(const QDomNode& da, const QString& nome);
// Every element named `nome` below `da`, in that order.
QList<QDomElement> CercaElementiXML(const QDomNode& da, const QString& nome);

// The root's name (the drag kind); empty when the text does not parse.
QString GetProvenienzaFromXML(const QVariant& xmlstring);
// The number of RIGA elements under the first RIGHE when the root is `tabella`; 0 otherwise.
int ContaQuantiInXML(const QString& tabella, const QVariant& xmlstring);
// Clears `risultati`, then one value of `nomecampo` (a name or a path) per RIGA when the root
// is `tabella` and RIGHE has rows; a RIGA without it empties the list again.
void GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo, QStringList& risultati,
                           const QVariant& xmlstring);
// The value of `nomecampo` in the RIGA at `posizione` (from 0); empty when there is none.
QString GetValoreCampoSingoloFromXML(const QString& tabella, const QString& nomecampo,
                                     int posizione, const QVariant& xmlstring);
// The value of `tag_xml` in row `indice` (from 0) of an XML whose root is `provenienza`;
// `default_value` when there is no such row.
QString LeggiValore(const QString& xmltext, const QString& provenienza, const QString& tag_xml,
                    int indice, const QString& default_value);
// Every element of `campi_result` emptied, then element i := the first subject's element named
// by `campi[i]`, when it has one (a "SOGGETTI" text with rows).
void GetSoggettoFromXMLSoggetti(QVariantList& campi_result, const QStringList& campi,
                                const QVariant& xmlstring);
// PROGRESSIVO of the first subject of a "SOGGETTI" text; 0 otherwise.
qint64 FromXMLSoggettiToID(const QVariant& xmlstring);

// A received e-invoice. Head (`is_testa`, root "p:FatturaElettronica" only): line i of
// `campi_result` := the value of path i from the root (the list keeps its length; missing lines
// are added). Rows: `campi_result_variant` := one list of texts per DettaglioLinee below
// DatiBeniServizi, one text per path; left alone when there is no DatiBeniServizi. A piece not
// found is looked for again from the root.
void GetCampiFromFatturaXML(bool is_testa, const QStringList& nomi_campi, QStringList& campi_result,
                            QVariant& campi_result_variant, const QString& xmlstring);
// Lists out of the e-invoicing service's answers: `nodo_base` "risposta|array_lista|lista" and
// a field name gives the field of every "lista"; an empty field name cuts every parent element
// (the last but one piece) by plain text and keeps its child element (the last piece), tags
// included. Any failure empties the list.
void XMLCampoToStringList(const QString& testo_xml, const QString& nodo_base,
                          const QString& nomecampo, QStringList& risultati);
// Copies the RIGA elements found under the path `nodo_base` of the XML file into `D`, by the
// names of its fields: appended and posted one each with `do_append`, otherwise all into the
// current record, which must be in edit mode. A date that cannot be read is left null and
// named in `errore`; the result is then false, the other values are kept. False also when the
// file cannot be read or a record cannot be posted.
bool XMLToDataset(const QString& testo_xml, const QString& nodo_base, DataSet& D, bool do_append,
                  QString* errore = nullptr);
// Two columns of `D` as two parallel lists. Answers the index of the last row whose `campo2`
// equals `predef` (0 when none), -1 when `D` is empty or a column is missing.
int DataSetToVariant(DataSet& D, const QString& campo1, const QString& campo2, QVariantList& primo,
                     QVariantList& secondo, const QVariant& predef);

}  // namespace orv
