/*
 * Turns a dataset answer in XML into typed rows and loads them into a memory table. Lettore walks
 * the text once, front to back, gathering field definitions and then rows; the type table decides
 * for each field both its column type and how its values are parsed. Values are looked up among
 * the definitions already read, so the definitions must come before the records in the text.
 * XMLToDataSet touches the target after the whole reading has succeeded, either rebuilding its
 * fields or matching columns by name.
 */
#include "core/bindings/XMLToDataSet.h"

#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>

#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

constexpr char kParametriNonCorretti[] = "Parametri non corretti";
constexpr char kDimensioneCData[] = "Dimensione CDATA non corretta";

// How a value of the field is read.
enum class Lettura { Testo, Numero, Intero, DataOra, Ora, Binario };

// Column type and reading are kept apart because they do not follow each other: "date" and
// "datetime" are parsed alike but give different columns.
struct TipoNoto {
  const char* nome;
  TipoDato tipo;
  Lettura lettura;
};

// Names are in small letters because leggiCampi lowers the attribute before comparing. Each name
// appears once, so that search needs no early exit. A type missing here gets no column, and its
// values are dropped.
constexpr TipoNoto kTipi[] = {
    {"string", TipoDato::Testo, Lettura::Testo},
    {"fixedchar", TipoDato::Testo, Lettura::Testo},
    {"widestring", TipoDato::Testo, Lettura::Testo},
    {"fixedwidechar", TipoDato::Testo, Lettura::Testo},
    {"smallint", TipoDato::Intero, Lettura::Intero},
    {"integer", TipoDato::Intero, Lettura::Intero},
    {"word", TipoDato::Intero, Lettura::Intero},
    {"shortint", TipoDato::Intero, Lettura::Intero},
    {"byte", TipoDato::Intero, Lettura::Intero},
    {"autoinc", TipoDato::Intero, Lettura::Intero},
    {"largeint", TipoDato::Intero64, Lettura::Intero},
    {"longword", TipoDato::Intero64, Lettura::Intero},
    {"boolean", TipoDato::Booleano, Lettura::Testo},
    {"float", TipoDato::Reale, Lettura::Numero},
    {"currency", TipoDato::Reale, Lettura::Numero},
    {"extended", TipoDato::Reale, Lettura::Numero},
    {"bcd", TipoDato::Decimale, Lettura::Numero},
    {"fmtbcd", TipoDato::Decimale, Lettura::Numero},
    {"date", TipoDato::Data, Lettura::DataOra},
    {"datetime", TipoDato::DataOra, Lettura::DataOra},
    {"timestamp", TipoDato::DataOra, Lettura::DataOra},
    {"oratimestamp", TipoDato::DataOra, Lettura::DataOra},
    {"time", TipoDato::Ora, Lettura::Ora},
    {"bytes", TipoDato::Blob, Lettura::Binario},
    {"varbytes", TipoDato::Blob, Lettura::Binario},
    {"blob", TipoDato::Blob, Lettura::Binario},
    {"graphic", TipoDato::Blob, Lettura::Binario},
    {"typedbinary", TipoDato::Blob, Lettura::Binario},
    {"paradoxole", TipoDato::Blob, Lettura::Binario},
    {"dbaseole", TipoDato::Blob, Lettura::Binario},
    {"memo", TipoDato::Memo, Lettura::Testo},
    {"fmtmemo", TipoDato::Memo, Lettura::Testo},
    {"widememo", TipoDato::Memo, Lettura::Testo},
    {"cursor", TipoDato::Altro, Lettura::Testo},
    {"orainterval", TipoDato::Altro, Lettura::Testo},
};

// "yyyy-mm-dd[( |T)hh:nn[:ss[(:|.)zzz]]]" at fixed places, without building a date-time
// (which would consult the time zone for every value).
bool DataEOra(QStringView testo, QDate& data, QTime& ora) {
  const QStringView t = testo.trimmed();
  // Reads n ASCII digits starting at place da. The length is checked before indexing, so a text
  // that ends early gives false instead of a read past its end.
  const auto cifre = [&t](qsizetype da, qsizetype n, int& valore) {
    if (da + n > t.size()) return false;
    valore = 0;
    for (qsizetype i = da; i < da + n; ++i) {
      const char16_t c = t[i].unicode();
      if (c < u'0' || c > u'9') return false;
      valore = valore * 10 + (c - u'0');
    }
    return true;
  };
  int a = 0, m = 0, g = 0, h = 0, mi = 0, s = 0, ms = 0;
  if (t.size() < 10 || !cifre(0, 4, a) || t[4] != u'-' || !cifre(5, 2, m) || t[7] != u'-' ||
      !cifre(8, 2, g))
    return false;
  // QDate applies the calendar: "2023-02-29" has the right shape but is refused here.
  data = QDate(a, m, g);
  if (!data.isValid()) return false;
  ora = QTime(0, 0);
  if (t.size() == 10) return true;
  // The length test comes before t[13] is read; a text of 11 to 15 characters is a cut-off time
  // and fails.
  if ((t[10] != u' ' && t[10] != u'T') || t.size() < 16 || !cifre(11, 2, h) || t[13] != u':' ||
      !cifre(14, 2, mi))
    return false;
  if (t.size() > 16) {
    if (t[16] != u':' || !cifre(17, 2, s)) return false;
    if (t.size() > 19) {
      if ((t[19] != u':' && t[19] != u'.') || t.size() > 23 || !cifre(20, t.size() - 20, ms))
        return false;
      // Scales a short fraction to milliseconds: "2024-01-31 12:30:15.5" has 21 characters, so 5
      // is multiplied twice and gives 500; ".05" gives 50.
      for (qsizetype i = t.size(); i < 23; ++i) ms *= 10;
    }
  }
  ora = QTime(h, mi, s, ms);
  return ora.isValid();
}

// The column can differ from the field's place in campi: with types string, adt, integer the
// columns are 0, -1 and 1.
struct Campo {
  DefinizioneCampoXML def;
  Lettura lettura = Lettura::Testo;
  int colonna = -1;  // position among the rows' values; -1: no field
};

// For descriptive attributes such as the field size: a missing or unreadable number counts as 0
// and does not stop the reading.
int intero(QStringView testo) {
  bool ok = false;
  const int n = testo.trimmed().toInt(&ok);
  return ok ? n : 0;
}

// Never returns normally; its callers rely on that when they use the parsed value right after the
// call.
void numeroNonValido(const Campo& c, QStringView testo) {
  throw ErroreXMLToDataSet(QStringLiteral("Valore numerico non valido nel campo \"%1\": \"%2\"")
                               .arg(c.def.nome, testo.toString()));
}

// An empty text becomes 0 here, whereas interoDi and dataOra turn it into null.
QVariant numero(const Campo& c, const QString& testo) {
  const std::optional<double> v = NumeroDaTestoXML(testo);
  if (!v) numeroNonValido(c, testo);
  return *v;
}

// Takes plain digits with an optional sign, without separators: "1.000" throws. The variant holds
// a qint64 whatever the integer type of the field.
QVariant interoDi(const Campo& c, const QString& testo) {
  const QStringView t = QStringView(testo).trimmed();
  if (t.isEmpty()) return {};
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  if (!ok) numeroNonValido(c, testo);
  return n;
}

QVariant dataOra(const Campo& c, const QString& testo) {
  if (testo.trimmed().isEmpty()) return {};
  QDate data;
  QTime ora;
  if (c.lettura == Lettura::Ora) {
    // A made-up date puts the time at the places DataEOra expects, and is then discarded. A value
    // that already carries a date therefore fails. The temporary string lives until the call ends,
    // which the view taken inside needs.
    if (DataEOra(QString(QStringLiteral("2000-01-01 ") + testo.trimmed()), data, ora)) return ora;
  } else if (DataEOra(testo, data, ora)) {
    if (c.def.tipoDato == TipoDato::Data) return data;
    // Kept as written: a time-zone-free value reads back with the same figures.
    return QDateTime(data, ora, Qt::UTC);
  }
  throw ErroreXMLToDataSet(
      QStringLiteral("Data non valida nel campo \"%1\": \"%2\"").arg(c.def.nome, testo));
}

// For values written in an attribute. The XML reader has already resolved the entities once, so a
// quote entity still visible here was escaped twice; it is the one entity replaced, and just in
// fields read as text.
QVariant valorePiano(const Campo& c, QString testo) {
  switch (c.lettura) {
    case Lettura::Numero:
      return numero(c, testo);
    case Lettura::Intero:
      return interoDi(c, testo);
    case Lettura::DataOra:
    case Lettura::Ora:
      return dataOra(c, testo);
    default:
      if (testo.isNull()) return QStringLiteral("");  // empty, not null
      if (testo.contains(u'&'))
        testo.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);
      return testo;
  }
}

// Except for binary fields, the bytes are UTF-8 text that goes through the same parsers as
// attribute values, so both ways of writing a number or date follow the same rules.
QVariant valoreDecodificato(const Campo& c, const QByteArray& byte) {
  switch (c.lettura) {
    case Lettura::Binario:
      return byte;
    case Lettura::Numero:
      return numero(c, QString::fromUtf8(byte));
    case Lettura::Intero:
      return interoDi(c, QString::fromUtf8(byte));
    case Lettura::DataOra:
    case Lettura::Ora:
      return dataOra(c, QString::fromUtf8(byte));
    default:
      return QString::fromUtf8(byte);
  }
}

// Good for one reading: construct, call leggi once, then take campi and righe. The stream cannot
// go back, and after an exception the two vectors may be partly filled.
class Lettore {
 public:
  Lettore(const QString& xml, const QString& elemento) : xml_(xml), elemento_(elemento) {}

  void leggi() {
    // The named element: the first one below the root.
    int profondita = 0;
    bool trovato = false;
    while (!trovato && !xml_.atEnd()) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
          ++profondita;
          // The root has depth 1, so it does not match even when it bears the wanted name.
          trovato = profondita > 1 && xml_.name() == elemento_;
          break;
        case QXmlStreamReader::EndElement:
          --profondita;
          break;
        default:
          break;
      }
    }
    // Malformed text also ends the search loop. Checking for it first reports the syntax error
    // instead of a missing element.
    controllaXml();
    if (!trovato)
      throw ErroreXMLToDataSet(QStringLiteral("Elemento \"%1\" non trovato.").arg(elemento_));
    // Its descendants, in document order, until it closes.
    int livello = 1;
    bool campiLetti = false, righeLette = false;
    // The level starts at 1 for the named element and reaches 0 at its end tag; what follows that
    // element is not parsed.
    while (livello > 0 && !xml_.atEnd()) {
      const QXmlStreamReader::TokenType t = xml_.readNext();
      if (t == QXmlStreamReader::EndElement) {
        --livello;
      } else if (t == QXmlStreamReader::StartElement) {
        // leggiCampi and leggiRighe consume their element up to its end tag, so the level stays as
        // it is for them. Other elements raise it and are entered, which finds the two parts at
        // any depth; a second part of the same name is walked through without effect.
        if (!campiLetti && xml_.name() == u"fielddefs") {
          leggiCampi();
          campiLetti = true;
        } else if (!righeLette && xml_.name() == u"recorddata") {
          leggiRighe();
          righeLette = true;
        } else {
          ++livello;
        }
      }
    }
    controllaXml();
  }

  QVector<Campo> campi;
  QVector<QVector<QVariant>> righe;

 private:
  // Needed after the reading loops because readNextStartElement returns false both at the end of
  // an element and on an error.
  void controllaXml() {
    if (xml_.hasError())
      throw ErroreXMLToDataSet(QStringLiteral("Risposta XML non leggibile (riga %1): %2")
                                   .arg(xml_.lineNumber())
                                   .arg(xml_.errorString()));
  }

  void leggiCampi() {
    while (xml_.readNextStartElement()) {
      const QXmlStreamAttributes a = xml_.attributes();
      Campo c;
      c.def.nome = a.value(QLatin1String("name")).toString().trimmed();
      if (c.def.nome.isEmpty() || c.def.nome.contains(u'"'))
        throw ErroreXMLToDataSet(QStringLiteral("Definizione di campo senza un nome valido."));
      // Uniqueness ignores case, since both indici_ and the matching against the target's fields
      // do.
      if (indici_.contains(c.def.nome.toUpper()))
        throw ErroreXMLToDataSet(
            QStringLiteral("Campo \"%1\" definito due volte.").arg(c.def.nome));
      c.def.tipo = a.value(QLatin1String("datatype")).toString().trimmed().toLower();
      c.def.creaCampo = false;
      for (const TipoNoto& t : kTipi)
        if (c.def.tipo == QLatin1String(t.nome)) {
          c.def.tipoDato = t.tipo;
          c.lettura = t.lettura;
          c.def.creaCampo = true;
        }
      // The definition is still kept and indexed, so that values of this field are recognised in
      // the records and dropped rather than reported as undefined.
      if (!c.def.creaCampo) c.def.tipo = QStringLiteral("unknown");
      c.def.dimensione = intero(a.value(QLatin1String("fieldsize")));
      c.def.richiesto = a.value(QLatin1String("required")) == u"true";
      c.def.etichetta = a.value(QLatin1String("displaylabel")).toString();
      c.def.maschera = a.value(QLatin1String("editmask")).toString();
      c.def.larghezza = intero(a.value(QLatin1String("displaywidth")));
      c.def.solaLettura = a.value(QLatin1String("readonly")) == u"true";
      if (c.def.creaCampo) c.colonna = colonne_++;
      indici_.insert(c.def.nome.toUpper(), static_cast<int>(campi.size()));
      campi.push_back(c);
      // Moves to the definition's end tag. Without it the next readNextStartElement would meet
      // that tag, return false and end the loop after one field.
      xml_.skipCurrentElement();
    }
    controllaXml();
  }

  // The quick try compares case exactly; values in another order, with fields left out or in
  // different case go through the upper-case index. Null means an undefined name.
  const Campo* campo(QStringView nome, int posizione) {
    // Values come in field order as a rule: try that place first.
    if (posizione < campi.size() && campi[posizione].def.nome == nome) return &campi[posizione];
    const auto it = indici_.constFind(nome.toString().toUpper());
    return it == indici_.constEnd() ? nullptr : &campi[*it];
  }

  void leggiRighe() {
    bool ok = false;
    const qint64 quante = xml_.attributes().value(QLatin1String("count")).toLongLong(&ok);
    // The count acts as a gate: when it is missing, unreadable, zero or negative the records are
    // skipped, even if some are present.
    if (!ok || quante <= 0) {
      xml_.skipCurrentElement();
      return;
    }
    // The count merely sizes the reservation, capped at 1048576 rows so that a huge figure does
    // not claim memory in advance.
    righe.reserve(static_cast<int>(std::min<qint64>(quante, 1 << 20)));
    while (xml_.readNextStartElement()) {
      // Starts with a null in each column, which remains for the fields the record does not
      // mention.
      QVector<QVariant> riga(colonne_);
      int posizione = 0;
      while (xml_.readNextStartElement()) {
        const QXmlStreamAttributes a = xml_.attributes();
        const bool haNome = a.hasAttribute(QLatin1String("name"));
        // When an element has both attributes, the value wins over the size.
        const bool piano = haNome && a.hasAttribute(QLatin1String("value"));
        if (!piano && !(haNome && a.hasAttribute(QLatin1String("size"))))
          throw ErroreXMLToDataSet(QString::fromLatin1(kParametriNonCorretti));
        const QStringView nome = a.value(QLatin1String("name"));
        const Campo* c = campo(nome, posizione++);
        if (!c)
          throw ErroreXMLToDataSet(
              QStringLiteral("Campo \"%1\" non definito nella risposta.").arg(nome.toString()));
        QVariant v;
        if (piano) {
          v = valorePiano(*c, a.value(QLatin1String("value")).toString());
          xml_.skipCurrentElement();
        } else {
          const int dimensione = a.value(QLatin1String("size")).toInt();
          // Read even when the size is negative, because this also moves the stream past the
          // element's end tag, as skipCurrentElement does in the other branch.
          const QString testo = xml_.readElementText();
          if (dimensione >= 0) {
            const QByteArray byte = QByteArray::fromBase64(QStringView(testo).trimmed().toLatin1());
            // fromBase64 skips invalid characters by default, so the length comparison is what
            // reveals damaged content. "SGVsbG8=" decodes to 5 bytes and needs size 5.
            if (byte.size() != dimensione)
              throw ErroreXMLToDataSet(QString::fromLatin1(kDimensioneCData));
            // Empty, not null: an empty text binds as NULL unless it is a non-null one.
            v = dimensione == 0 && c->lettura != Lettura::Binario ? QVariant(QStringLiteral(""))
                                                                  : valoreDecodificato(*c, byte);
          }
        }
        if (c->colonna >= 0) riga[c->colonna] = v;
      }
      // An error inside the record ends the inner loop like a normal end tag, so it is checked
      // before the row is added.
      controllaXml();
      righe.push_back(std::move(riga));
    }
    controllaXml();
  }

  QXmlStreamReader xml_;
  QString elemento_;
  // Upper-case name to position in campi, not to column.
  QHash<QString, int> indici_;
  // The next free column while the definitions are read, afterwards the width of each row.
  int colonne_ = 0;
};

}  // namespace

std::optional<double> NumeroDaTestoXML(const QString& testo) {
  const QStringView vista = QStringView(testo).trimmed();
  if (vista.isEmpty()) return 0.0;
  // The common case, a plain number with at most one point: read in place.
  if (!vista.contains(u',') && vista.count(u'.') <= 1) {
    bool ok = false;
    const double v = QLocale::c().toDouble(vista, &ok);
    // QLocale also accepts texts such as "inf" and "nan", which are refused here as numbers.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
  }
  QString t = vista.toString();
  if (t.isEmpty()) return 0.0;
  const qsizetype punto = t.indexOf(u'.');
  const qsizetype virgola = t.indexOf(u',');
  // "8.765,25" loses its point and then turns its comma into one; "8,765.25" just loses its comma.
  // Both end as "8765.25".
  if (punto >= 0 && virgola >= 0) {
    // The separator met first groups thousands, the other one is the decimal point.
    if (punto < virgola) {
      t.remove(u'.');
      t.replace(u',', u'.');
    } else {
      t.remove(u',');
    }
  } else if (virgola >= 0) {
    // A repeated separator can only group thousands: "1,234,567" gives 1234567. A single one is
    // taken as the decimal mark, so "1,234" gives 1.234.
    if (t.count(u',') > 1)
      t.remove(u',');
    else
      t.replace(u',', u'.');
  } else if (punto >= 0 && t.count(u'.') > 1) {
    t.remove(u'.');
  }
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The result is in local time, unlike the UTC values that dataOra puts in the rows.
std::optional<QDateTime> DataOraDaTestoXML(const QString& testo) {
  QDate data;
  QTime ora;
  if (!DataEOra(testo, data, ora)) return std::nullopt;
  return QDateTime(data, ora);
}

QVector<DefinizioneCampoXML> XMLToDataSet(const QString& xml, const QString& elemento,
                                          bool struttura, MemTable& target) {
  Lettore l(xml, elemento);
  l.leggi();
  QVector<DefinizioneCampoXML> definizioni;
  for (const Campo& c : l.campi) definizioni << c.def;

  // Everything was read: only now the target changes.
  if (struttura) {
    target.Close();
    target.PulisciCampi();
    // Fields are added in column order, skipping those without a column, so that they line up with
    // the values of each row.
    for (const Campo& c : l.campi)
      if (c.colonna >= 0) target.AggiungiCampo(c.def.nome, c.def.tipoDato, c.def.dimensione);
    if (!target.Open() || !target.AggiungiRighe(l.righe))
      throw ErroreXMLToDataSet(QStringLiteral("Impossibile copiare le righe lette: ") +
                               target.UltimoErrore());
    return definizioni;
  }
  if (!target.Active() && !target.Open())
    throw ErroreXMLToDataSet(QStringLiteral("Impossibile aprire la tabella: ") +
                             target.UltimoErrore());
  // The target's own data fields, each taking the column of the same name (when read).
  QVector<int> sorgente;
  // Holds one entry per field that is not calculated, with -1 where the XML has no such column.
  // With target fields A, B (calculated) and C, and XML columns C, A, it becomes 1, 0.
  for (const CampoDataSet& f : target.Fields()) {
    if (f.Calcolato) continue;
    int da = -1;
    for (const Campo& c : l.campi)
      if (c.colonna >= 0 && c.def.nome.compare(f.Nome, Qt::CaseInsensitive) == 0) da = c.colonna;
    sorgente << da;
  }
  QVector<QVector<QVariant>> righe;
  righe.reserve(l.righe.size());
  for (const QVector<QVariant>& r : l.righe) {
    QVector<QVariant> riga;
    riga.reserve(sorgente.size());
    for (int da : sorgente) riga << (da >= 0 ? r.at(da) : QVariant());
    righe << riga;
  }
  // The new rows are complete before the old ones are removed.
  if (!target.EmptyTable() || !target.AggiungiRighe(righe))
    throw ErroreXMLToDataSet(QStringLiteral("Impossibile copiare le righe lette: ") +
                             target.UltimoErrore());
  return definizioni;
}

}  // namespace orv
