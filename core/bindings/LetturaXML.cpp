/*
 * Reads values out of XML by element name and turns them into strings, lists or DataSet records;
 * DataSetToVariant goes from records to lists. Element searches end in Raccogli, which matches
 * names at any depth, in document order and without regard to case. Drag XMLs pass through
 * Analizza and RigheDi, which give an empty result for the wrong kind of input. Invoice fields
 * follow the path rule of ValoreFattura instead, and XMLToDataset alone reads a file and reports
 * why it failed.
 */
#include "core/bindings/LetturaXML.h"

#include <QDomDocument>
#include <QFile>
#include <optional>

#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSet.h"

namespace orv {

namespace {

// Only a text is an XML: the bindings answer numbers (their error codes) in the same Variant.
std::optional<QDomDocument> Analizza(const QVariant& xmlstring) {
  if (xmlstring.typeId() != QMetaType::QString) return std::nullopt;
  QDomDocument doc;
  if (!doc.setContent(xmlstring.toString())) return std::nullopt;
  return doc;
}

// The RIGA elements of a drag XML of kind `tabella`; empty when the root differs or RIGHE is
// missing or has no children.
QList<QDomElement> RigheDi(const QDomDocument& doc, const QString& tabella) {
  const QDomElement radice = doc.documentElement();
  // The root's name must match exactly, capitals included, unlike the searches below it. RIGA
  // elements are then taken at any depth under the first RIGHE.
  if (radice.tagName() != tabella) return {};
  const QDomElement righe = CercaElementoXML(radice, QStringLiteral("RIGHE"));
  if (righe.isNull() || !righe.hasChildNodes()) return {};
  return CercaElementiXML(righe, QStringLiteral("RIGA"));
}

// `percorso` ("A|B|C" or one name) inside `da`, each piece in the previous one's subtree.
std::optional<QString> ValoreSuPercorso(const QDomElement& da, const QString& percorso) {
  // "A|B" takes the first A below `da`, then the first B inside that A; a later A holding a B is
  // not tried. An empty piece finds nothing.
  QDomElement nodo = da;
  for (const QString& pezzo : percorso.split(u'|')) {
    nodo = CercaElementoXML(nodo, pezzo);
    if (nodo.isNull()) return std::nullopt;
  }
  return nodo.text();
}

// The e-invoice's path rule: a piece that is not found sends the next one back to the root.
QString ValoreFattura(const QDomNode& radice, const QDomNode& partenza, const QString& percorso) {
  QStringList pezzi = percorso.split(u'|');
  if (!pezzi.isEmpty() && pezzi.last().isEmpty()) pezzi.removeLast();
  if (pezzi.isEmpty()) return {};
  QDomNode nodo = partenza;
  bool trovato = false;
  // The last piece alone decides the result. With "A|B" and no A below `partenza`, B is searched
  // from `radice` and may come from anywhere in the document; if B is missing the result is empty.
  for (const QString& pezzo : pezzi) {
    const QDomElement e = CercaElementoXML(nodo, pezzo);
    trovato = !e.isNull();
    nodo = trovato ? QDomNode(e) : radice;
  }
  return trovato ? nodo.toElement().text() : QString();
}

// Walks depth first, so with `tutti` a match comes before the matches nested in it. `da` itself is
// not tested: to let the root element match, a caller passes the document.
void Raccogli(const QDomNode& da, const QString& nome, QList<QDomElement>& trovati, bool tutti) {
  for (QDomNode n = da.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (!n.isElement()) continue;
    const QDomElement e = n.toElement();
    if (e.tagName().compare(nome, Qt::CaseInsensitive) == 0) {
      trovati << e;
      if (!tutti) return;
    }
    Raccogli(e, nome, trovati, tutti);
    if (!tutti && !trovati.isEmpty()) return;
  }
}

}  // namespace

QDomElement CercaElementoXML(const QDomNode& da, const QString& nome) {
  QList<QDomElement> trovati;
  if (!nome.isEmpty()) Raccogli(da, nome, trovati, false);
  return trovati.isEmpty() ? QDomElement() : trovati.first();
}

QList<QDomElement> CercaElementiXML(const QDomNode& da, const QString& nome) {
  QList<QDomElement> trovati;
  if (!nome.isEmpty()) Raccogli(da, nome, trovati, true);
  return trovati;
}

QString GetProvenienzaFromXML(const QVariant& xmlstring) {
  const auto doc = Analizza(xmlstring);
  return doc ? doc->documentElement().tagName() : QString();
}

int ContaQuantiInXML(const QString& tabella, const QVariant& xmlstring) {
  const auto doc = Analizza(xmlstring);
  return doc ? static_cast<int>(RigheDi(*doc, tabella).size()) : 0;
}

// All or nothing: the list has one entry per RIGA or none, so an index always names its row. If
// the second of three rows lacks the field the result is empty, while GetValoreCampoSingoloFromXML
// would still give the first row's value.
void GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo, QStringList& risultati,
                           const QVariant& xmlstring) {
  risultati.clear();
  const auto doc = Analizza(xmlstring);
  if (!doc) return;
  for (const QDomElement& riga : RigheDi(*doc, tabella)) {
    const auto valore = ValoreSuPercorso(riga, nomecampo);
    if (!valore) {
      risultati.clear();
      return;
    }
    risultati << *valore;
  }
}

QString GetValoreCampoSingoloFromXML(const QString& tabella, const QString& nomecampo,
                                     int posizione, const QVariant& xmlstring) {
  const auto doc = Analizza(xmlstring);
  if (!doc || posizione < 0) return {};
  const QList<QDomElement> righe = RigheDi(*doc, tabella);
  if (posizione >= righe.size()) return {};
  return ValoreSuPercorso(righe.at(posizione), nomecampo).value_or(QString());
}

// The default covers a bad index, unreadable XML and a field missing from any row. An element that
// is present but empty gives an empty text, not the default.
QString LeggiValore(const QString& xmltext, const QString& provenienza, const QString& tag_xml,
                    int indice, const QString& default_value) {
  QStringList valori;
  GetValoreCampiFromXML(provenienza, tag_xml, valori, xmltext);
  return indice >= 0 && indice < valori.size() ? valori.at(indice) : default_value;
}

// The caller sizes campi_result beforehand; the shorter of the two lists sets how many fields are
// read. Old values are cleared first, so a field not found ends as an empty text. Only the first
// RIGA counts.
void GetSoggettoFromXMLSoggetti(QVariantList& campi_result, const QStringList& campi,
                                const QVariant& xmlstring) {
  for (QVariant& v : campi_result) v = QString();
  const auto doc = Analizza(xmlstring);
  if (!doc) return;
  const QList<QDomElement> righe = RigheDi(*doc, QStringLiteral("SOGGETTI"));
  if (righe.isEmpty()) return;
  for (int i = 0; i < campi.size() && i < campi_result.size(); ++i) {
    const QDomElement e = CercaElementoXML(righe.first(), campi.at(i));
    if (!e.isNull()) campi_result[i] = e.text();
  }
}

// 0 means no usable id: a missing field or a text such as "12a" gives it.
qint64 FromXMLSoggettiToID(const QVariant& xmlstring) {
  bool ok = false;
  const qint64 id =
      GetValoreCampoSingoloFromXML(QStringLiteral("SOGGETTI"), QStringLiteral("PROGRESSIVO"), 0,
                                   xmlstring)
          .trimmed()
          .toLongLong(&ok);
  return ok ? id : 0;
}

// Header fields go into campi_result, line fields into campi_result_variant as a list of rows,
// each in the order of nomi_campi. Both outputs stay untouched when the XML cannot be parsed or
// the expected element is missing.
void GetCampiFromFatturaXML(bool is_testa, const QStringList& nomi_campi, QStringList& campi_result,
                            QVariant& campi_result_variant, const QString& xmlstring) {
  QDomDocument doc;
  if (!doc.setContent(xmlstring)) return;
  if (is_testa) {
    if (doc.documentElement().tagName() != QLatin1String("p:FatturaElettronica")) return;
    while (campi_result.size() < nomi_campi.size()) campi_result << QString();
    for (int i = 0; i < nomi_campi.size(); ++i)
      campi_result[i] = ValoreFattura(doc, doc, nomi_campi.at(i));
    return;
  }
  const QDomElement beni = CercaElementoXML(doc, QStringLiteral("DatiBeniServizi"));
  if (beni.isNull()) return;
  QVariantList righe;
  for (const QDomElement& linea : CercaElementiXML(beni, QStringLiteral("DettaglioLinee"))) {
    QVariantList valori;
    // Each path starts at its line, but a piece missing there restarts the next one from the
    // document, so a line can pick up a value held elsewhere in the invoice.
    for (const QString& percorso : nomi_campi) valori << ValoreFattura(doc, linea, percorso);
    righe << QVariant(valori);
  }
  campi_result_variant = righe;
}

void XMLCampoToStringList(const QString& testo_xml, const QString& nodo_base,
                          const QString& nomecampo, QStringList& risultati) {
  risultati.clear();
  const QStringList p = nodo_base.split(u'|');
  const qsizetype n = p.size();
  QDomDocument doc;
  if (!doc.setContent(testo_xml)) return;
  const QDomElement radice = doc.documentElement();
  if (!radice.tagName().toUpper().contains(p.first().toUpper())) return;
  if (!nomecampo.isEmpty()) {
    QList<QDomElement> nodi;
    if (n == 1) {
      nodi << radice;
    } else if (n >= 3) {
      QDomElement nodo = radice;
      // For "R|A|B|C" this steps from the root to A and then to B; afterwards each C below that B
      // is collected.
      for (qsizetype i = 1; i < n - 1 && !nodo.isNull(); ++i) nodo = CercaElementoXML(nodo, p.at(i));
      if (nodo.isNull()) return;
      nodi = CercaElementiXML(nodo, p.last());
    }
    for (const QDomElement& nodo : nodi) {
      const QDomElement e = CercaElementoXML(nodo, nomecampo);
      // A node without the field still adds an empty entry, so positions match the nodes.
      risultati << (e.isNull() ? QString() : e.text());
    }
    return;
  }
  // With no field name the result is raw markup cut from the text, one entry per parent element
  // found.
  if (n < 2) return;
  const QString apriPadre = u'<' + p.at(n - 2) + u'>';
  const QString chiudiPadre = QStringLiteral("</") + p.at(n - 2) + u'>';
  const QString apriFiglio = u'<' + p.at(n - 1) + u'>';
  const QString chiudiFiglio = QStringLiteral("</") + p.at(n - 1) + u'>';
  QString resto = testo_xml;
  QStringList pezzi;
  // Each round cuts what has been read off the front, so the next search starts after the last
  // closing tag.
  for (qsizetype inizio = resto.indexOf(apriPadre); inizio >= 0; inizio = resto.indexOf(apriPadre)) {
    const qsizetype fine = resto.indexOf(chiudiPadre, inizio);
    if (fine < 0) break;  // an unclosed parent ends the cut instead of looping on it
    const qsizetype dopo = fine + chiudiPadre.size();
    pezzi << resto.mid(inizio, dopo - inizio);
    resto = resto.mid(dopo);
  }
  for (const QString& pezzo : pezzi) {
    const qsizetype da = pezzo.indexOf(apriFiglio);
    // Runs from the first opening tag to the last closing one: a parent with two children gives
    // one entry spanning both.
    const qsizetype a = pezzo.lastIndexOf(chiudiFiglio);
    risultati << (da >= 0 && a >= da ? pezzo.mid(da, a + chiudiFiglio.size() - da) : QString());
  }
}

namespace {

std::optional<QDateTime> DataOraItaliana(const QString& testo) {
  // A date alone means midnight, but a date followed by an unreadable time is refused whole.
  // Two-digit hours are tried first; "9:05" is caught by the last format.
  const qsizetype spazio = testo.indexOf(u' ');
  const auto data = leggiData(spazio < 0 ? testo : testo.left(spazio));
  if (!data) return std::nullopt;
  if (spazio < 0) return QDateTime(*data, QTime(0, 0));
  const QString ora = testo.mid(spazio + 1).trimmed();
  for (const char* formato : {"hh:mm:ss", "hh:mm", "h:mm:ss", "h:mm"}) {
    const QTime t = QTime::fromString(ora, QLatin1String(formato));
    if (t.isValid()) return QDateTime(*data, t);
  }
  return std::nullopt;
}

// One RIGA into the current record. A date that cannot be read stays null and is named.
bool ScriviRiga(const QDomElement& riga, DataSet& D, QStringList& illeggibili) {
  for (int i = 0; i < D.FieldCount(); ++i) {
    const CampoDataSet& campo = D.Field(i);
    if (campo.Calcolato) continue;
    // A field absent from the XML keeps its value in the record, and an empty element clears text
    // fields only.
    const QDomElement e = CercaElementoXML(riga, campo.Nome);
    if (e.isNull()) continue;
    const QString testo = e.text();
    const QString pulito = testo.trimmed();
    QVariant valore;
    switch (campo.Tipo) {
      case TipoDato::Testo:
      case TipoDato::Memo:
        valore = testo;
        break;
      case TipoDato::Intero:
      case TipoDato::Intero64: {
        if (pulito.isEmpty()) continue;
        bool ok = false;
        const qint64 v = pulito.toLongLong(&ok);
        // Unreadable numbers become 0 here, and 0.0 further down, without a report, unlike dates.
        valore = ok ? v : qint64(0);
        break;
      }
      case TipoDato::Data:
      case TipoDato::DataOra:
      case TipoDato::Ora: {
        if (pulito.isEmpty()) continue;
        const auto v = DataOraItaliana(pulito);
        if (!v) {
          illeggibili << QStringLiteral("%1 (\"%2\")").arg(campo.Nome, pulito);
          valore = QVariant();
        } else if (campo.Tipo == TipoDato::Data) {
          valore = v->date();
        } else if (campo.Tipo == TipoDato::Ora) {
          valore = v->time();
        } else {
          valore = *v;
        }
        break;
      }
      case TipoDato::Booleano:
      case TipoDato::Blob:
      case TipoDato::Altro:
        continue;
      case TipoDato::Decimale:
      case TipoDato::Reale:
        if (pulito.isEmpty()) continue;
        valore = leggiNumero(pulito).value_or(0.0);
        break;
    }
    if (!D.SetValue(i, valore)) return false;
  }
  return true;
}

}  // namespace

// testo_xml is a file path here, not XML text. Rows posted before a failure are not undone.
// Without do_append each RIGA is written over the same current record, and posting is left to the
// caller.
bool XMLToDataset(const QString& testo_xml, const QString& nodo_base, DataSet& D, bool do_append,
                  QString* errore) {
  const auto fallisce = [errore](const QString& testo) {
    if (errore) *errore = testo;
    return false;
  };
  if (errore) errore->clear();
  QFile file(testo_xml);
  if (!file.open(QIODevice::ReadOnly)) return fallisce(QStringLiteral("File non leggibile: ") + testo_xml);
  QDomDocument doc;
  if (!doc.setContent(&file)) return fallisce(QStringLiteral("XML non valido: ") + testo_xml);
  QDomNode nodo = doc;
  for (const QString& pezzo : nodo_base.split(u'|')) {
    nodo = CercaElementoXML(nodo, pezzo);
    if (nodo.isNull()) return fallisce(QStringLiteral("Elemento non trovato: ") + pezzo);
  }
  QStringList illeggibili;
  for (const QDomElement& riga : CercaElementiXML(nodo, QStringLiteral("RIGA"))) {
    if (do_append && !D.Append()) return fallisce(D.UltimoErrore());
    if (!ScriviRiga(riga, D, illeggibili)) {
      if (do_append) D.Cancel();
      return fallisce(D.UltimoErrore());
    }
    if (do_append && !D.Post()) return fallisce(D.UltimoErrore());
  }
  // False here does not mean that nothing was loaded: the rows are all written, and the text names
  // the dates left empty.
  if (!illeggibili.isEmpty())
    return fallisce(QStringLiteral("Date non leggibili, lasciate vuote: ") +
                    illeggibili.join(QStringLiteral(", ")));
  return true;
}

// Fills two parallel lists and returns the position whose campo2 equals predef. With 5, 7, 7 and
// predef 7 it returns 2, as the last match wins; no match gives 0, the same as the first row. -1
// leaves both lists as they were.
int DataSetToVariant(DataSet& D, const QString& campo1, const QString& campo2, QVariantList& primo,
                     QVariantList& secondo, const QVariant& predef) {
  if (!D.Active() || D.IsEmpty()) return -1;
  const int i1 = D.FindField(campo1);
  const int i2 = D.FindField(campo2);
  if (i1 < 0 || i2 < 0) return -1;
  const auto valore = [&D](int i) -> QVariant {
    const QVariant v = D.Value(i);
    if (!v.isNull()) return v;
    switch (D.Field(i).Tipo) {
      case TipoDato::Testo:
      case TipoDato::Memo:
        return QString();
      case TipoDato::Intero:
      case TipoDato::Intero64:
      case TipoDato::Decimale:
      case TipoDato::Reale:
        return 0;
      default:
        return QVariant();
    }
  };
  // The loop moves the cursor, so the caller's position is saved here and restored after it.
  const DataSet::Bookmark segno = D.GetBookmark();
  primo.clear();
  secondo.clear();
  int risultato = 0;
  int a = 0;
  for (D.First(); !D.Eof(); D.Next(), ++a) {
    primo << valore(i1);
    secondo << valore(i2);
    if (secondo.last() == predef) risultato = a;
  }
  D.GotoBookmark(segno);
  return risultato;
}

}  // namespace orv
