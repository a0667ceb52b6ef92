/*
 * Reads .xlsx and .xls workbooks cell by cell through a callback, and writes .xlsx files from
 * sheets held in memory. leggiCelleExcel recognises the format from the first bytes, then hands
 * over to a reader that fills InfoCartellaLetta (sheet names, date system, format codes) before
 * passing on the first cell, so the callback can rely on them. CartellaExcel::apri is one such
 * callback: it turns serials in date formats into dates and collects FoglioExcel grids, which
 * salva passes to scriviXlsx. Sheets, rows and columns are numbered from 1 throughout and lowered
 * by one where a library counts from 0. Failures come back as false with a message in `errore`.
 */
#include "platform/Excel.h"

#include "platform/FormatiExcel.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QUuid>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <xlsxwriter.h>

namespace orv {
namespace {

// Sheets larger than this are refused rather than allocated (a damaged file can claim anything).
constexpr int kMaxRighe = 1048576;
// The last column allowed is XFD: 24*676 + 6*26 + 4 = 16384. References, counted cells and
// impostaCella are all held to it.
constexpr int kMaxColonne = 16384;

// Returns false so that a caller can set the message and leave in one statement; `errore` may be
// null when the caller wants no text.
bool fallisci(QString* errore, const QString& msg) {
  if (errore) *errore = msg;
  return false;
}

// ---- dates as Excel serial numbers --------------------------------------------------------

// The typed value of a serial in a date-formatted cell: a date, a date and time, a time of day
// (1900 system, day 0), or the number itself when it is no date.
QVariant daSeriale(double seriale, bool data1904) {
  // With the 1900 system, 45292 gives the date 1 January 2024, 45292.5 the same day at 12:00, and
  // 0.5 the bare time 12:00.
  const QDateTime dt = dataDaSeriale(seriale, data1904);
  if (!dt.isValid()) return seriale;
  const bool ora = dt.time() != QTime(0, 0);
  // Day 0 of the 1904 system is a real date, 1 January 1904, so only a 1900 serial below 1 is
  // taken as a time of day.
  if (!data1904 && std::floor(seriale) == 0 && ora) return dt.time();
  if (!ora) return dt.date();
  return dt;
}

// ---- .xlsx reading -----------------------------------------------------------------------

class ArchivioXlsx {
 public:
  // Keeps the path only; apri must succeed before a part is asked for.
  explicit ArchivioXlsx(const QString& percorso) : zip_(percorso) {}
  bool apri() { return zip_.open(QuaZip::mdUnzip); }

  // Reads a small part whole. A missing part and one that fails while being read both give
  // nullopt, so callers handle them alike.
  std::optional<QByteArray> parte(QString nome) {
    QuaZipFile f(&zip_);
    if (!apriParte(std::move(nome), f)) return std::nullopt;
    QByteArray dati = f.readAll();
    // readAll signals a failure only by returning less data, so the zip error has to be checked
    // before the bytes are used.
    if (f.getZipError() != UNZ_OK) return std::nullopt;
    return dati;
  }

  // Opens one part for reading as a stream: a large sheet is never held whole.
  bool apriParte(QString nome, QuaZipFile& f) {
    while (nome.startsWith(u'/')) nome.remove(0, 1);
    // This moves the archive's one current file, so parts are read one after another on the same
    // QuaZip. Part names in an Office package are compared without regard to case.
    if (!zip_.setCurrentFile(nome, QuaZip::csInsensitive)) return false;
    return f.open(QIODevice::ReadOnly);
  }
  // Lets a caller build the QuaZipFile for apriParte itself, since that object must outlive the
  // call while the part is being streamed.
  QuaZip* zip() { return &zip_; }

 private:
  QuaZip zip_;
};

// Keeps the trailing slash so that a name can be appended directly: "xl/workbook.xml" gives "xl/",
// and a name without a folder gives an empty string.
QString cartellaDi(const QString& parte) {
  const qsizetype p = parte.lastIndexOf(u'/');
  return p < 0 ? QString() : parte.left(p + 1);
}

// A target of a relationship, relative to the part that owns it, as a path inside the archive.
QString risolvi(const QString& base, const QString& target) {
  // With base "xl/", "/xl/styles.xml" gives "xl/styles.xml", "worksheets/sheet1.xml" gives
  // "xl/worksheets/sheet1.xml", and "../a.xml" is folded to "a.xml".
  if (target.startsWith(u'/')) return target.mid(1);
  return QDir::cleanPath(base + target);
}

// Finds the relationship id of a <sheet>, usually written r:id. The prefix is the writer's choice,
// so any non-empty one is accepted; without such an attribute the result is empty and leggiXlsx
// refuses the sheet.
QString attributoId(const QXmlStreamAttributes& attr) {
  for (const QXmlStreamAttribute& a : attr)
    if (a.name() == u"id" && !a.prefix().isEmpty()) return a.value().toString();
  return {};
}

// Maps each relationship Id to its Target as written, not yet resolved. An XML error ends the loop
// and keeps the entries read so far; a repeated Id keeps the later target.
QHash<QString, QString> leggiRelazioni(const QByteArray& xml) {
  QHash<QString, QString> out;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == u"Relationship")
      out.insert(r.attributes().value("Id").toString(), r.attributes().value("Target").toString());
  }
  return out;
}

// Returns the target, not the type, of the first relationship that leads to the main document.
// Matching just the end of the type accepts the differing namespaces Office files use; an empty
// result leaves the caller on its default path.
QString tipoRelazioneDocumento(const QByteArray& xml) {
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == u"Relationship" &&
        r.attributes().value("Type").endsWith(u"/officeDocument"))
      return r.attributes().value("Target").toString();
  }
  return {};
}

// Text of an <si> or <is> element: its own <t>, or the <t> of its runs; phonetic hints skipped.
QString leggiTestoRicco(QXmlStreamReader& r) {
  // The name is copied because the reader's own name changes as it advances. On return the reader
  // stands on the matching end tag, so the caller's loop carries on with the next element.
  const QString chiusura = r.name().toString();
  QString testo;
  int fonetica = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      // Phonetic runs hold <t> elements too, and the counter keeps their text out. An empty
      // phoneticPr still yields a start and an end, so the count comes back to zero.
      if (r.name() == u"rPh" || r.name() == u"phoneticPr") ++fonetica;
      else if (r.name() == u"t" && fonetica == 0) testo += r.readElementText();
    } else if (r.isEndElement()) {
      if (r.name() == u"rPh" || r.name() == u"phoneticPr") --fonetica;
      else if (r.name() == chiusura) break;
    }
  }
  return testo;
}

// The shared strings, read only as far as the cells asked for: a preview of the first rows of
// a large workbook reads the first strings only.
class StringheCondivise {
 public:
  StringheCondivise(const QString& archivio, QString parte)
      : zip_(archivio), parte_(std::move(parte)) {}

  // Reads forward until the index is reached and keeps every string passed, since cells may refer
  // back to earlier ones. With three strings read, index 5 reads three more. A negative index, or
  // one beyond the end of the part, returns false.
  bool stringa(int indice, QString& testo) {
    while (indice >= lette_.size() && !finite_) leggiAltra();
    if (indice < 0 || indice >= lette_.size()) return false;
    testo = lette_[indice];
    return true;
  }

 private:
  void leggiAltra() {
    // The part is opened at the first request, so a sheet without shared strings never touches it.
    // The flag is set before trying, and a failure sets finite_, so a failed opening is not
    // repeated for each cell.
    if (!aperta_) {
      aperta_ = true;
      QString nome = parte_;
      while (nome.startsWith(u'/')) nome.remove(0, 1);
      // Uses a QuaZip of its own: the sheet is being streamed from the other one, and moving that
      // one's current file would break the sheet in mid-reading.
      if (!zip_.open(QuaZip::mdUnzip) || !zip_.setCurrentFile(nome, QuaZip::csInsensitive)) {
        finite_ = true;
        return;
      }
      file_ = std::make_unique<QuaZipFile>(&zip_);
      if (!file_->open(QIODevice::ReadOnly)) {
        finite_ = true;
        return;
      }
      r_.setDevice(file_.get());
    }
    // Stops after one <si>; r_ keeps its place in the part between calls, so the next call goes on
    // from there.
    while (!r_.atEnd()) {
      r_.readNext();
      if (r_.isStartElement() && r_.name() == u"si") {
        lette_.append(leggiTestoRicco(r_));
        return;
      }
    }
    // Reached at the end of the part and at an XML error alike: the strings already read stay
    // usable, later ones count as missing.
    finite_ = true;
  }

  // The declaration order matters: members are destroyed in reverse, so the reader goes before the
  // file it reads and the file before its archive.
  QuaZip zip_;
  QString parte_;
  std::unique_ptr<QuaZipFile> file_;
  QXmlStreamReader r_;
  QStringList lette_;
  bool aperta_ = false;
  bool finite_ = false;
};

// For each cell style: the index of its number format code in `formati`.
QList<int> leggiStili(const QByteArray& xml, QStringList& formati) {
  // A cell's style number is a position in cellXfs, so `out` gets one entry per <xf> in file
  // order. Codes are stored once in `formati`: two styles sharing a code share its index.
  QHash<int, QString> formatiPropri;
  QList<int> out;
  QXmlStreamReader r(xml);
  bool inCellXfs = false;
  auto indice = [&formati](const QString& codice) {
    qsizetype i = formati.indexOf(codice);
    if (i < 0) {
      formati.append(codice);
      i = formati.size() - 1;
    }
    return int(i);
  };
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      if (r.name() == u"numFmt") {
        formatiPropri.insert(r.attributes().value("numFmtId").toInt(),
                             r.attributes().value("formatCode").toString());
      } else if (r.name() == u"cellXfs") {
        // The <xf> elements of cellStyleXfs have the same name but are not what cells point to;
        // counting them would shift every style number.
        inCellXfs = true;
      } else if (inCellXfs && r.name() == u"xf") {
        const int id = r.attributes().value("numFmtId").toInt();
        // A code defined in the workbook wins over the built-in one with the same id. The format
        // puts the definitions before cellXfs, so they are known by now.
        out.append(indice(formatiPropri.contains(id) ? formatiPropri.value(id)
                                                     : codiceFormatoIncorporato(id)));
      }
    } else if (r.isEndElement() && r.name() == u"cellXfs") {
      inCellXfs = false;
    }
  }
  return out;
}

// "AB12" -> column 28, row 12; false when the reference is not a cell.
bool leggiRiferimento(QStringView ref, int& riga, int& colonna) {
  qsizetype i = 0;
  qint64 c = 0;
  while (i < ref.size() && ref[i].isLetter()) {
    // Letters are digits of base 26 running from 1 to 26: for "AB", A gives 1, then B gives 1*26 +
    // 2 = 28.
    c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    // Checked at each letter, so a very long run of letters is refused before the number can
    // overflow.
    if (c > kMaxColonne) return false;
    ++i;
  }
  // Letters alone ("AB") or digits alone ("12") are no cell; riga and colonna are written only on
  // success.
  if (i == 0 || i == ref.size()) return false;
  bool ok = false;
  const qint64 r = ref.mid(i).toLongLong(&ok);
  if (!ok || r < 1 || r > kMaxRighe) return false;
  riga = static_cast<int>(r);
  colonna = static_cast<int>(c);
  return true;
}

// Streams one sheet's cells to `lettore`; `fermato` tells that the reader asked to stop.
bool leggiFoglioXlsx(QIODevice& sorgente, int numeroFoglio, StringheCondivise& stringhe,
                     const QList<int>& stili, InfoCartellaLetta& info,
                     const LettoreCelle& lettore, bool& fermato, QString* errore) {
  QXmlStreamReader r(&sorgente);
  int riga = 0;
  int colonna = 0;
  // One object is refilled for every cell, so a callback must copy whatever it wants to keep after
  // it returns.
  CellaLetta cella;
  cella.foglio = numeroFoglio;
  // The list is indexed by sheet number: reading sheet 3 alone gives three entries, the first two
  // with default values. The reference taken next holds as long as the list is not resized during
  // this sheet.
  if (info.misure.size() < numeroFoglio) info.misure.resize(numeroFoglio);
  MisureFoglio& misure = info.misure[numeroFoglio - 1];
  // An absent, unreadable or negative measure gives nullopt, which leaves the default size in
  // force.
  auto numero = [](QStringView v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d >= 0 ? std::optional<double>(d) : std::nullopt;
  };
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    if (r.name() == u"row") {
      const int n = r.attributes().value("r").toInt();
      // The row number is optional in the format: after row 5, a <row> without one is row 6.
      riga = n > 0 ? n : riga + 1;
      if (riga > kMaxRighe) return fallisci(errore, QStringLiteral("Foglio troppo grande."));
      colonna = 0;
      // A hidden row is stored with height 0, which pixelRiga turns into 0 pixels, ahead of any
      // height it also declares.
      if (r.attributes().value("hidden") == u"1") misure.altezze.insert(riga, 0);
      else if (const auto ht = numero(r.attributes().value("ht"))) misure.altezze.insert(riga, *ht);
    } else if (r.name() == u"sheetFormatPr") {
      misure.larghezzaPredefinita = numero(r.attributes().value("defaultColWidth"));
      if (const auto ht = numero(r.attributes().value("defaultRowHeight"))) misure.altezzaPredefinita = *ht;
    } else if (r.name() == u"col") {
      const QXmlStreamAttributes a = r.attributes();
      // One <col> covers a range of columns. Its end is cut to the sheet limit, and a range that
      // starts below 1 or ends before its start is dropped.
      const int da = a.value("min").toInt(), fino = std::min(a.value("max").toInt(), kMaxColonne);
      const auto larghezza = a.value("hidden") == u"1" ? std::optional<double>(0) : numero(a.value("width"));
      if (da >= 1 && fino >= da && larghezza) misure.colonne.append({da, fino, *larghezza});
    } else if (r.name() == u"c") {
      const QXmlStreamAttributes a = r.attributes();
      int rr = 0;
      int cc = 0;
      // A valid reference also moves the counters, so a cell without one follows on: after D2
      // comes column 5 of row 2.
      if (leggiRiferimento(a.value("r"), rr, cc)) {
        riga = rr;
        colonna = cc;
      } else {
        // A cell met before any row has set a number goes to row 1.
        if (riga == 0) riga = 1;
        ++colonna;
      }
      // Guards the counted path, as leggiRiferimento already refuses columns beyond the limit.
      if (colonna > kMaxColonne) return fallisci(errore, QStringLiteral("Foglio troppo grande."));
      const QString tipo = a.value("t").toString();
      const int stile = a.value("s").toInt();
      QString v;
      bool haValore = false;
      QString inlinea;
      bool haInlinea = false;
      bool formula = false;
      // Consumes the whole <c> before judging it, because the type attribute decides which of the
      // collected pieces counts.
      while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"v") {
          v = r.readElementText();
          haValore = true;
        } else if (r.isStartElement() && r.name() == u"is") {
          inlinea = leggiTestoRicco(r);
          haInlinea = true;
        } else if (r.isStartElement()) {
          // Noted before the skip, which moves the reader past the whole formula element.
          if (r.name() == u"f") formula = true;
          r.skipCurrentElement();  // formulas and extensions: the cached value is enough
        } else if (r.isEndElement() && r.name() == u"c") {
          break;
        }
      }
      cella.riga = riga;
      cella.colonna = colonna;
      cella.formula = formula;
      // A style number outside the list falls back to format 0, which formatoData does not count
      // as a date.
      cella.formato = stile >= 0 && stile < stili.size() ? stili[stile] : 0;
      if (tipo == u"inlineStr") {
        if (!haInlinea) continue;
        cella.tipo = CellaLetta::Tipo::Testo;
        cella.valore = inlinea;
      } else if (!haValore) {
        // A cell with a style but no value is not passed on, so the callback sees filled cells
        // only.
        continue;
      } else if (tipo == u"s") {
        bool ok = false;
        const int i = v.toInt(&ok);
        QString testo;
        // A bad string index ends the whole reading, unlike an unreadable number, which is kept as
        // text below.
        if (!ok || !stringhe.stringa(i, testo))
          return fallisci(errore, QStringLiteral("Riferimento a una stringa inesistente: %1.").arg(v));
        cella.tipo = CellaLetta::Tipo::Testo;
        cella.valore = testo;
      } else if (tipo == u"str") {
        cella.tipo = CellaLetta::Tipo::Testo;
        // The text result of a formula is written in the cell itself, not among the shared
        // strings.
        cella.valore = v;
      } else if (tipo == u"e") {
        cella.tipo = CellaLetta::Tipo::Errore;
        cella.valore = v;
      } else if (tipo == u"b") {
        cella.tipo = CellaLetta::Tipo::Booleano;
        cella.valore = v.trimmed() == u"1" || v.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
      } else if (tipo == u"d") {
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
        // A value that does not parse as an ISO date stays available as text instead of being
        // lost.
        cella.tipo = dt.isValid() ? CellaLetta::Tipo::DataOra : CellaLetta::Tipo::Testo;
        cella.valore = dt.isValid() ? QVariant(dt) : QVariant(v);
      } else {
        // Covers "n", a missing type and any unknown one. Dates usually come this way as plain
        // serials; only the cell's format tells them apart.
        bool ok = false;
        const double d = v.toDouble(&ok);
        cella.tipo = ok ? CellaLetta::Tipo::Numero : CellaLetta::Tipo::Testo;
        cella.valore = ok ? QVariant(d) : QVariant(v);
      }
      if (!lettore(cella, info)) {
        // The return value stays true because stopping is no error; the flag keeps leggiXlsx from
        // opening the next sheets.
        fermato = true;
        return true;
      }
    }
  }
  // The error may come after many cells have already reached the callback, so a caller must
  // discard what it collected when the result is false.
  if (r.hasError())
    return fallisci(errore, QStringLiteral("Foglio non leggibile: %1").arg(r.errorString()));
  return true;
}

// Follows the package's links: root relationships, workbook, workbook relationships, then strings,
// styles and sheets. The small parts are read first, because the archive object serves one part at
// a time while a sheet streams.
bool leggiXlsx(const QString& percorso, int foglio, const LettoreCelle& lettore,
               InfoCartellaLetta& info, QString* errore) {
  ArchivioXlsx zip(percorso);
  if (!zip.apri()) return fallisci(errore, QStringLiteral("Archivio non leggibile."));
  // The usual location, used when the root relationships are missing or name no main document.
  QString partWorkbook = QStringLiteral("xl/workbook.xml");
  if (const auto rels = zip.parte(QStringLiteral("_rels/.rels"))) {
    const QString t = tipoRelazioneDocumento(*rels);
    if (!t.isEmpty()) partWorkbook = risolvi(QString(), t);
  }
  const auto workbook = zip.parte(partWorkbook);
  if (!workbook) return fallisci(errore, QStringLiteral("Cartella di lavoro mancante nel file."));
  const QString base = cartellaDi(partWorkbook);
  // The relationships of a part sit in a "_rels" folder beside it: "xl/workbook.xml" has
  // "xl/_rels/workbook.xml.rels".
  const QString partRels = base + QStringLiteral("_rels/") + QFileInfo(partWorkbook).fileName() +
                           QStringLiteral(".rels");
  const auto relsXml = zip.parte(partRels);
  const QHash<QString, QString> relazioni = relsXml ? leggiRelazioni(*relsXml) : QHash<QString, QString>{};

  QStringList parti;
  // Usual names of the two parts, replaced below when the relationships give others.
  QString partStringhe = base + QStringLiteral("sharedStrings.xml");
  QString partStili = base + QStringLiteral("styles.xml");
  {
    QXmlStreamReader r(*workbook);
    while (!r.atEnd()) {
      r.readNext();
      if (!r.isStartElement()) continue;
      if (r.name() == u"workbookPr") {
        const auto v = r.attributes().value("date1904");
        // Must be known before the first cell is passed on, since the callback converts serials
        // with it: the two systems lie 1462 days apart.
        info.data1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
      } else if (r.name() == u"sheet") {
        const QString id = attributoId(r.attributes());
        const QString target = relazioni.value(id);
        if (target.isEmpty())
          return fallisci(errore, QStringLiteral("Foglio %1 senza contenuto.")
                                      .arg(r.attributes().value("name").toString()));
        // fogli and parti grow together, so entry n-1 of both describes sheet n.
        info.fogli.append(r.attributes().value("name").toString());
        parti.append(risolvi(base, target));
      }
    }
    if (r.hasError())
      return fallisci(errore, QStringLiteral("Cartella di lavoro non leggibile: %1").arg(r.errorString()));
  }
  if (relsXml) {
    QXmlStreamReader r(*relsXml);
    while (!r.atEnd()) {
      r.readNext();
      if (!r.isStartElement() || r.name() != u"Relationship") continue;
      const auto tipo = r.attributes().value("Type");
      const QString t = risolvi(base, r.attributes().value("Target").toString());
      if (tipo.endsWith(u"/sharedStrings")) partStringhe = t;
      else if (tipo.endsWith(u"/styles")) partStili = t;
    }
  }
  StringheCondivise stringhe(percorso, partStringhe);
  // Without a styles part the list is empty and every cell gets format 0, so its dates arrive as
  // plain numbers.
  const QList<int> stili = leggiStili(zip.parte(partStili).value_or(QByteArray()), info.formati);

  for (int n = 1; n <= parti.size(); ++n) {
    // 0 asks for all sheets. A number beyond the last sheet matches nothing, and the reading
    // succeeds without any cell.
    if (foglio != 0 && n != foglio) continue;
    // Chart sheets and the like have no cells: they stay as empty sheets so numbering holds.
    QuaZipFile f(zip.zip());
    if (!zip.apriParte(parti[n - 1], f)) continue;
    bool fermato = false;
    if (!leggiFoglioXlsx(f, n, stringhe, stili, info, lettore, fermato, errore)) return false;
    if (fermato) return true;
  }
  return true;
}

// ---- .xls reading ------------------------------------------------------------------------

bool leggiXls(const QString& percorso, int foglio, const LettoreCelle& lettore,
              InfoCartellaLetta& info, QString* errore) {
  const void* h = nullptr;
  const QByteArray nomeFile = QFile::encodeName(percorso);
  // FreeXL may answer OK with no handle when a record of the file cannot be parsed.
  if (freexl_open(nomeFile.constData(), &h) != FREEXL_OK || !h) {
    // A handle can come back even with an error code and must still be released; the guard below
    // exists only after a successful opening.
    if (h) freexl_close(h);
    return fallisci(errore, QStringLiteral("File Excel non leggibile."));
  }
  // Closes the workbook on every later return, including the one taken when the callback stops the
  // reading.
  struct Chiudi {
    const void* h;
    ~Chiudi() { freexl_close(h); }
  } chiudi{h};
  unsigned int valoreInfo = 0;
  // Anything but "plain" means protected (FreeXL does not always answer "obfuscated").
  if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &valoreInfo) == FREEXL_OK &&
      valoreInfo != FREEXL_BIFF_PLAIN)
    return fallisci(errore, QStringLiteral("File Excel protetto da password."));
  if (freexl_get_info(h, FREEXL_BIFF_DATEMODE, &valoreInfo) == FREEXL_OK)
    info.data1904 = valoreInfo == FREEXL_BIFF_DATEMODE_1904;
  unsigned int quanti = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &quanti) != FREEXL_OK)
    return fallisci(errore, QStringLiteral("File Excel non leggibile."));
  // All names are collected before any cell, even for a single requested sheet, so info.fogli is
  // complete when the callback first runs.
  for (unsigned int s = 0; s < quanti; ++s) {
    const char* nome = nullptr;
    if (freexl_get_worksheet_name(h, static_cast<unsigned short>(s), &nome) != FREEXL_OK)
      return fallisci(errore, QStringLiteral("Foglio %1 non leggibile.").arg(s + 1));
    info.fogli.append(QString::fromUtf8(nome ? nome : ""));
  }
  // FreeXL tells dates apart but not their formats: these stand for them.
  info.formati << QStringLiteral("dd/mm/yyyy") << QStringLiteral("dd/mm/yyyy hh:mm:ss")
               << QStringLiteral("hh:mm:ss");
  // Index of the date code just appended; the date-time code is one further and the time code two.
  const int fData = int(info.formati.size()) - 3;
  CellaLetta cella;
  for (unsigned int s = 0; s < quanti; ++s) {
    if (foglio != 0 && int(s) + 1 != foglio) continue;
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(s)) != FREEXL_OK)
      return fallisci(errore, QStringLiteral("Foglio %1 non leggibile.").arg(s + 1));
    unsigned int righe = 0;
    unsigned short colonne = 0;
    if (freexl_worksheet_dimensions(h, &righe, &colonne) != FREEXL_OK)
      return fallisci(errore, QStringLiteral("Foglio %1 non leggibile.").arg(s + 1));
    cella.foglio = int(s) + 1;
    for (unsigned int r = 0; r < righe; ++r) {
      for (unsigned short c = 0; c < colonne; ++c) {
        FreeXL_CellValue cv;
        // A cell that cannot be fetched is passed over; the rest of the sheet is still read.
        if (freexl_get_cell_value(h, r, c, &cv) != FREEXL_OK) continue;
        cella.riga = int(r) + 1;
        cella.colonna = c + 1;
        // Reset for each cell because the object is reused: otherwise a number after a date would
        // inherit the date's format.
        cella.formato = 0;
        cella.tipo = CellaLetta::Tipo::Numero;
        switch (cv.type) {
          // Whole numbers become doubles too, so a callback finds one numeric type whichever file
          // format it reads.
          case FREEXL_CELL_INT: cella.valore = static_cast<double>(cv.value.int_value); break;
          case FREEXL_CELL_DOUBLE: cella.valore = cv.value.double_value; break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            cella.tipo = CellaLetta::Tipo::Testo;
            cella.valore = QString::fromUtf8(cv.value.text_value);
            break;
          case FREEXL_CELL_DATE: {
            const QDate d = QDate::fromString(QString::fromLatin1(cv.value.text_value), Qt::ISODate);
            // FreeXL gives dates as text; turning them back into serials, in the workbook's own
            // date system, lets callbacks treat .xls and .xlsx dates in the same way.
            cella.valore = serialeDaData(d.startOfDay(), info.data1904);
            cella.formato = fData;
            break;
          }
          case FREEXL_CELL_DATETIME: {
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(cv.value.text_value),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            cella.valore = serialeDaData(dt, info.data1904);
            cella.formato = fData + 1;
            break;
          }
          case FREEXL_CELL_TIME: {
            const QTime t = QTime::fromString(QString::fromLatin1(cv.value.text_value), Qt::ISODate);
            // A time is a fraction of a day: 06:00 is 21600000 / 86400000 = 0.25.
            cella.valore = t.msecsSinceStartOfDay() / 86400000.0;
            cella.formato = fData + 2;
            break;
          }
          // Empty cells and other types end here; `continue` moves on to the next column without
          // calling the callback.
          default: continue;
        }
        if (!lettore(cella, info)) return true;
      }
    }
  }
  return true;
}

// ---- .xlsx writing -----------------------------------------------------------------------

// QuaZip exports minizip's function names: in a process holding both, libxlsxwriter's zip
// calls would land in QuaZip's variants and crash. A private link namespace gives
// libxlsxwriter its own minizip, whatever else the program links.
// The namespace has its own C library too, whose environment is the array the process had when
// it was loaded: a variable the program adds later moves that array and frees the old one, which
// the library's getenv (its temporary files) would then read. Each workbook starts by giving it
// the process's current one.
struct ApiXlsx {
  // Address of the `environ` variable in the private namespace's C library, through which
  // scriviXlsx hands over the current environment.
  char*** ambiente = nullptr;
  // decltype takes the signature from the header without calling or linking the function, so the
  // pointers stay checked against the library's declarations.
  decltype(&workbook_new) nuova = nullptr;
  decltype(&workbook_add_format) aggiungiFormato = nullptr;
  decltype(&format_set_num_format) formatoNumero = nullptr;
  decltype(&workbook_add_worksheet) aggiungiFoglio = nullptr;
  decltype(&worksheet_write_datetime) scriviDataOra = nullptr;
  decltype(&worksheet_write_number) scriviNumero = nullptr;
  decltype(&worksheet_write_boolean) scriviBooleano = nullptr;
  decltype(&worksheet_write_string) scriviTesto = nullptr;
  decltype(&workbook_close) chiudi = nullptr;
  decltype(&lxw_strerror) testoErrore = nullptr;
  decltype(&workbook_add_chart) aggiungiGrafico = nullptr;
  decltype(&chart_add_series) aggiungiSerie = nullptr;
  decltype(&chart_series_set_categories) categorie = nullptr;
  decltype(&chart_series_set_values) valori = nullptr;
  decltype(&chart_series_set_name) nomeSerie = nullptr;
  decltype(&chart_title_set_name) titolo = nullptr;
  decltype(&worksheet_insert_chart) inserisciGrafico = nullptr;
  // True when the environment pointer and all the cell functions were found. The chart functions
  // have a flag of their own, so their absence blocks only workbooks with charts.
  bool pronta = false;
  bool grafici = false;
};

template <typename F>
bool simbolo(void* h, const char* nome, F& f) {
  // A missing symbol leaves the pointer null and returns false, which ends the && chain that
  // called it.
  f = reinterpret_cast<F>(dlsym(h, nome));
  return f != nullptr;
}

const ApiXlsx& apiXlsx() {
  // Runs once per process, and C++ makes that first run safe between threads. A failure is kept as
  // well: a library installed later is seen only after a restart.
  static const ApiXlsx api = [] {
    ApiXlsx a;
    // The handle stays open for the life of the process, since the function pointers below point
    // into the library.
    void* h = dlmopen(LM_ID_NEWLM, "libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) return a;
    Lmid_t spazio = LM_ID_BASE;
    // Finds out which namespace was created, then takes the C library already loaded in it;
    // RTLD_NOLOAD prevents loading a further one.
    if (dlinfo(h, RTLD_DI_LMID, &spazio) == 0)
      if (void* libc = dlmopen(spazio, "libc.so.6", RTLD_NOW | RTLD_NOLOAD))
        a.ambiente = static_cast<char***>(dlsym(libc, "environ"));
    a.pronta = a.ambiente != nullptr && simbolo(h, "workbook_new", a.nuova) &&
               simbolo(h, "workbook_add_format", a.aggiungiFormato) &&
               simbolo(h, "format_set_num_format", a.formatoNumero) &&
               simbolo(h, "workbook_add_worksheet", a.aggiungiFoglio) &&
               simbolo(h, "worksheet_write_datetime", a.scriviDataOra) &&
               simbolo(h, "worksheet_write_number", a.scriviNumero) &&
               simbolo(h, "worksheet_write_boolean", a.scriviBooleano) &&
               simbolo(h, "worksheet_write_string", a.scriviTesto) &&
               simbolo(h, "workbook_close", a.chiudi) && simbolo(h, "lxw_strerror", a.testoErrore);
    a.grafici = simbolo(h, "workbook_add_chart", a.aggiungiGrafico) &&
                simbolo(h, "chart_add_series", a.aggiungiSerie) &&
                simbolo(h, "chart_series_set_categories", a.categorie) &&
                simbolo(h, "chart_series_set_values", a.valori) &&
                simbolo(h, "chart_series_set_name", a.nomeSerie) &&
                simbolo(h, "chart_title_set_name", a.titolo) &&
                simbolo(h, "worksheet_insert_chart", a.inserisciGrafico);
    return a;
  }();
  return api;
}


lxw_datetime comeLxw(const QDate& d, const QTime& t) {
  lxw_datetime out{};
  out.year = d.year();
  out.month = d.month();
  out.day = d.day();
  out.hour = t.hour();
  out.min = t.minute();
  // Milliseconds travel as a fraction of the seconds: 5 s and 250 ms become 5.25.
  out.sec = t.second() + t.msec() / 1000.0;
  return out;
}

// Call it only when `pronta` is true, as the function pointer is null otherwise.
QString testoErroreLxw(lxw_error e) { return QString::fromUtf8(apiXlsx().testoErrore(e)); }

// Writes to a temporary file and renames it over the destination at the end, so a failed save
// leaves the previous file as it was.
bool scriviXlsx(const QList<FoglioExcel>& fogli, const QList<GraficoExcel>& grafici,
                const QString& destinazione, QString* errore) {
  if (fogli.isEmpty()) return fallisci(errore, QStringLiteral("Nessun foglio da salvare."));
  const ApiXlsx& x = apiXlsx();
  if (!x.pronta || (!grafici.isEmpty() && !x.grafici))
    return fallisci(errore, QStringLiteral("Libreria di scrittura Excel non disponibile."));
  *x.ambiente = environ;
  // The temporary name is in the destination's own folder, because a rename works only within one
  // file system; the UUID keeps two saves at once apart.
  const QString temporaneo = destinazione + QStringLiteral(".") +
                             QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
  const QByteArray nomeTmp = QFile::encodeName(temporaneo);
  lxw_workbook* wb = x.nuova(nomeTmp.constData());
  if (!wb) return fallisci(errore, QStringLiteral("Impossibile creare il file %1.").arg(destinazione));
  lxw_format* fData = x.aggiungiFormato(wb);
  x.formatoNumero(fData, "dd/mm/yyyy");
  lxw_format* fDataOra = x.aggiungiFormato(wb);
  x.formatoNumero(fDataOra, "dd/mm/yyyy hh:mm:ss");
  lxw_format* fOra = x.aggiungiFormato(wb);
  x.formatoNumero(fOra, "hh:mm:ss");

  // Holds the first problem met. From here on errors are recorded rather than returned, because
  // workbook_close must still run to free the workbook.
  QString problema;
  // Handles and names line up with `fogli`: sheet n is at n-1, which is how the charts find their
  // sheets.
  QList<lxw_worksheet*> scritti;
  QList<QByteArray> nomi;
  for (const FoglioExcel& f : fogli) {
    const QByteArray nome = f.nome().toUtf8();
    nomi << nome;
    lxw_worksheet* ws = x.aggiungiFoglio(wb, nome.constData());
    scritti << ws;
    if (!ws) {
      problema = QStringLiteral("Nome di foglio non ammesso: \"%1\".").arg(f.nome());
      break;
    }
    const int righe = f.ultimaRiga();
    const int colonne = f.ultimaColonna();
    // The inner `break` leaves just the column loop; this condition then ends the rows, and the
    // check after it ends the sheets.
    for (int r = 1; r <= righe && problema.isEmpty(); ++r) {
      for (int c = 1; c <= colonne; ++c) {
        const QVariant v = f.cella(r, c);
        // Empty cells are left out of the file rather than written as blank text.
        if (!v.isValid() || v.isNull()) continue;
        const auto rr = static_cast<lxw_row_t>(r - 1);
        const auto cc = static_cast<lxw_col_t>(c - 1);
        lxw_error e = LXW_NO_ERROR;
        switch (v.metaType().id()) {
          case QMetaType::QDate: {
            lxw_datetime dt = comeLxw(v.toDate(), QTime(0, 0));
            e = x.scriviDataOra(ws, rr, cc, &dt, fData);
            break;
          }
          case QMetaType::QDateTime: {
            const QDateTime d = v.toDateTime();
            lxw_datetime dt = comeLxw(d.date(), d.time());
            e = x.scriviDataOra(ws, rr, cc, &dt, fDataOra);
            break;
          }
          case QMetaType::QTime:
            // A bare time has no date to give, so it is written as a fraction of a day with a time
            // format; daSeriale reads 0.25 back as 06:00.
            e = x.scriviNumero(ws, rr, cc, v.toTime().msecsSinceStartOfDay() / 86400000.0, fOra);
            break;
          case QMetaType::Bool: e = x.scriviBooleano(ws, rr, cc, v.toBool(), nullptr); break;
          case QMetaType::Int:
          case QMetaType::UInt:
          case QMetaType::LongLong:
          case QMetaType::ULongLong:
          case QMetaType::Short:
          case QMetaType::UShort:
          case QMetaType::Double:
          case QMetaType::Float:
            // Numbers go out as doubles, the way the format stores them: integers beyond 2^53 may
            // lose their last digits.
            e = x.scriviNumero(ws, rr, cc, v.toDouble(), nullptr);
            break;
          default: {
            // Any other type is written as the text QVariant makes of it.
            const QByteArray t = v.toString().toUtf8();
            e = x.scriviTesto(ws, rr, cc, t.constData(), nullptr);
          }
        }
        if (e != LXW_NO_ERROR) {
          problema = QStringLiteral("Foglio \"%1\", cella %2:%3: %4")
                         .arg(f.nome()).arg(r).arg(c).arg(testoErroreLxw(e));
          break;
        }
      }
    }
    if (!problema.isEmpty()) break;
  }
  // Texts handed to the library stay alive until the workbook is closed.
  QList<QByteArray> testiGrafici;
  for (const GraficoExcel& g : grafici) {
    if (!problema.isEmpty()) break;
    // A chart placed on a sheet that does not exist fails the save, while a series that refers to
    // one is simply left out.
    if (g.foglio < 1 || g.foglio > scritti.size()) {
      problema = QStringLiteral("Grafico su un foglio inesistente (%1).").arg(g.foglio);
      break;
    }
    lxw_chart* c = x.aggiungiGrafico(wb, g.linee ? LXW_CHART_LINE : LXW_CHART_COLUMN);
    if (!c) {
      problema = QStringLiteral("Impossibile creare il grafico.");
      break;
    }
    // Growing the list moves the QByteArray objects but not their character buffers, so pointers
    // already given to the library stay valid.
    testiGrafici << g.titolo.toUtf8();
    if (!g.titolo.isEmpty()) x.titolo(c, testiGrafici.last().constData());
    for (const SerieGraficoExcel& s : g.serie) {
      if (s.foglio < 1 || s.foglio > scritti.size()) continue;
      lxw_chart_series* serie = x.aggiungiSerie(c, nullptr, nullptr);
      if (!serie) continue;
      const char* foglio = nomi[s.foglio - 1].constData();
      // Rows 2 to 10 with categories in column 1 become (1,0) to (9,0), that is A2:A10; the values
      // cover the same rows in their own column.
      x.categorie(serie, foglio, lxw_row_t(s.rigaDa - 1), lxw_col_t(s.colonnaCategorie - 1),
                  lxw_row_t(s.rigaA - 1), lxw_col_t(s.colonnaCategorie - 1));
      x.valori(serie, foglio, lxw_row_t(s.rigaDa - 1), lxw_col_t(s.colonnaValori - 1),
               lxw_row_t(s.rigaA - 1), lxw_col_t(s.colonnaValori - 1));
      testiGrafici << s.nome.toUtf8();
      x.nomeSerie(serie, testiGrafici.last().constData());
    }
    const lxw_error e = x.inserisciGrafico(scritti[g.foglio - 1], lxw_row_t(g.riga - 1),
                                           lxw_col_t(g.colonna - 1), c);
    if (e != LXW_NO_ERROR) problema = QStringLiteral("Grafico non inserito: %1").arg(testoErroreLxw(e));
  }
  // Closing is what writes the file and frees the workbook, so it runs after an error too; its own
  // result counts only if nothing failed before.
  const lxw_error chiusura = x.chiudi(wb);
  if (problema.isEmpty() && chiusura != LXW_NO_ERROR)
    problema = QStringLiteral("Impossibile scrivere il file %1: %2")
                   .arg(destinazione, testoErroreLxw(chiusura));
  // rename replaces an existing destination in one step, so other programs see either the old file
  // or the complete new one.
  if (problema.isEmpty() &&
      std::rename(nomeTmp.constData(), QFile::encodeName(destinazione).constData()) != 0)
    problema = QStringLiteral("Impossibile sostituire il file %1.").arg(destinazione);
  if (!problema.isEmpty()) {
    QFile::remove(temporaneo);
    return fallisci(errore, problema);
  }
  return true;
}

}  // namespace

// Judges by content, not by file extension. Any zip archive passes as .xlsx here; leggiXlsx then
// refuses it if it holds no workbook. Fewer than four bytes match nothing.
FormatoExcel riconosciFormatoExcel(const QByteArray& inizio) {
  if (inizio.startsWith(QByteArray("PK\x03\x04", 4))) return FormatoExcel::Xlsx;
  if (inizio.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return FormatoExcel::Xls;
  // A bare BIFF2-BIFF5 stream opens with a BOF record: 0x0009, 0x0209, 0x0409 or 0x0809.
  if (inizio.size() >= 4 && (inizio[0] == '\x09') &&
      (inizio[1] == '\x00' || inizio[1] == '\x02' || inizio[1] == '\x04' || inizio[1] == '\x08'))
    return FormatoExcel::Xls;
  return FormatoExcel::Sconosciuto;
}

FormatoExcel riconosciFormatoExcelFile(const QString& percorso) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) return FormatoExcel::Sconosciuto;
  // Eight bytes cover the longest signature tested. A file that cannot be opened counts as
  // unknown.
  return riconosciFormatoExcel(f.read(8));
}

QVariant FoglioExcel::cella(int riga, int colonna) const {
  // Rows are stored with differing lengths, so a position beyond the stored ones is an empty cell,
  // not an error.
  if (riga < 1 || colonna < 1 || riga > righe_.size()) return {};
  const QList<QVariant>& r = righe_[riga - 1];
  return colonna <= r.size() ? r[colonna - 1] : QVariant();
}

void FoglioExcel::impostaCella(int riga, int colonna, const QVariant& valore) {
  // Positions outside the sheet limits are ignored silently. Inside them the grid grows just as
  // far as needed: setting row 5, column 3 leaves four earlier rows without columns of their own.
  if (riga < 1 || colonna < 1 || riga > kMaxRighe || colonna > kMaxColonne) return;
  if (righe_.size() < riga) righe_.resize(riga);
  QList<QVariant>& r = righe_[riga - 1];
  if (r.size() < colonna) r.resize(colonna);
  r[colonna - 1] = valore;
}

int FoglioExcel::ultimaRiga() const {
  // Searches upwards for a row with a valid value, so cells later set to an invalid QVariant no
  // longer count; 0 means an empty sheet.
  for (qsizetype i = righe_.size(); i > 0; --i)
    for (const QVariant& v : righe_[i - 1])
      if (v.isValid()) return static_cast<int>(i);
  return 0;
}

int FoglioExcel::ultimaColonna() const {
  // Looks in each row only to the right of the best column so far: with last values in columns 3,
  // 7 and 5, n becomes 3, then 7, and the third row is not searched.
  qsizetype n = 0;
  for (const QList<QVariant>& r : righe_)
    for (qsizetype c = r.size(); c > n; --c)
      if (r[c - 1].isValid()) {
        n = c;
        break;
      }
  return static_cast<int>(n);
}

bool InfoCartellaLetta::formatoData(int indice) const {
  // Index 0 is the fallback for cells without a usable style and does not count as a date, nor
  // does an index outside the list.
  return indice > 0 && indice < formati.size() && codiceFormatoData(formati[indice]);
}

bool leggiCelleExcel(const QString& percorso, int foglio, const LettoreCelle& lettore,
                     InfoCartellaLetta* info, QString* errore) {
  // Stands in when the caller passes no `info`, because the readers and the callback need one in
  // any case.
  InfoCartellaLetta locale;
  InfoCartellaLetta& i = info ? *info : locale;
  // Clears what an earlier reading left; without it, sheet names and formats would be appended to
  // the old ones.
  i = InfoCartellaLetta();
  if (!QFileInfo(percorso).isFile())
    return fallisci(errore, QStringLiteral("File %1 non trovato.").arg(percorso));
  i.formato = riconosciFormatoExcelFile(percorso);
  switch (i.formato) {
    case FormatoExcel::Xlsx: return leggiXlsx(percorso, foglio, lettore, i, errore);
    case FormatoExcel::Xls: return leggiXls(percorso, foglio, lettore, i, errore);
    case FormatoExcel::Sconosciuto: break;
  }
  return fallisci(errore, QStringLiteral("Il file %1 non è una cartella Excel.").arg(percorso));
}

int MisureFoglio::pixelColonna(int colonna) const {
  // The last description of a column counts.
  std::optional<double> larghezza = larghezzaPredefinita;
  for (const Colonne& c : colonne)
    if (colonna >= c.da && colonna <= c.a) larghezza = c.larghezza;
  // Without any width, 64 pixels apply, which is what a width of 9.140625 gives: (2340 + 18) / 256
  // * 7 = 64.5, cut to 64.
  if (!larghezza) return 64;
  if (*larghezza <= 0) return 0;
  // The spreadsheet's rounding of a width in characters of a 7-pixel digit.
  return static_cast<int>((256.0 * *larghezza + std::trunc(128.0 / 7)) / 256.0 * 7);
}

int MisureFoglio::pixelRiga(int riga) const {
  // Heights are in points, 72 to the inch, and pixels 96 to the inch: 15 points give 20 pixels.
  // Rows without a height of their own take the default one.
  return static_cast<int>(std::lround(altezze.value(riga, altezzaPredefinita) * 96.0 / 72.0));
}

QString testoMostrato(const CellaLetta& cella, const InfoCartellaLetta& info) {
  // An index outside the list is shown with the General format. Dates kept as serials go through
  // the number branch, which needs the workbook's date system.
  const QString codice = info.formati.value(cella.formato, QStringLiteral("General"));
  switch (cella.tipo) {
    case CellaLetta::Tipo::Numero:
      return testoNumeroFormattato(cella.valore.toDouble(), codice, info.data1904);
    case CellaLetta::Tipo::DataOra:
      return testoDataFormattata(cella.valore.toDateTime(), codice);
    case CellaLetta::Tipo::Booleano:
      return cella.valore.toBool() ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    case CellaLetta::Tipo::Testo:
    case CellaLetta::Tipo::Errore:
      break;
  }
  return cella.valore.toString();
}

// Closes the current workbook first, so after a failure none is open. Sheets are gathered in a
// local list and taken over only on success. Values alone are kept: formulas arrive as their last
// results, and charts and formats are not carried over.
bool CartellaExcel::apri(const QString& percorso, QString* errore) {
  chiudi();
  QList<FoglioExcel> fogli;
  InfoCartellaLetta info;
  // Sheets are created when a cell first names them: if the first cell belongs to sheet 3, sheets
  // 1 to 3 are made, with their names from the list already read.
  auto cella = [&fogli](const CellaLetta& c, const InfoCartellaLetta& i) {
    while (fogli.size() < c.foglio) fogli.append(FoglioExcel(i.fogli.value(fogli.size())));
    QVariant v;
    switch (c.tipo) {
      case CellaLetta::Tipo::Numero:
        // A number becomes a date only when its format is a date format; the same serial in any
        // other format stays a number.
        v = i.formatoData(c.formato) ? daSeriale(c.valore.toDouble(), i.data1904) : c.valore;
        break;
      case CellaLetta::Tipo::DataOra: {
        const QDateTime dt = c.valore.toDateTime();
        // Midnight is taken as a date without time, the same rule daSeriale applies to serials.
        v = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        break;
      }
      default: v = c.valore;
    }
    fogli[c.foglio - 1].impostaCella(c.riga, c.colonna, v);
    return true;
  };
  if (!leggiCelleExcel(percorso, 0, cella, &info, errore)) return false;
  while (fogli.size() < info.fogli.size()) fogli.append(FoglioExcel(info.fogli[fogli.size()]));
  // Without a sheet there would be nothing to make active, so such a workbook is refused.
  if (fogli.isEmpty()) return fallisci(errore, QStringLiteral("La cartella Excel non ha fogli."));
  fogli_ = std::move(fogli);
  attivo_ = 1;
  return true;
}

bool CartellaExcel::salva(const QString& percorso, QString* errore) const {
  // The output is .xlsx whatever the path's extension or the format the workbook was opened from.
  if (!aperta()) return fallisci(errore, QStringLiteral("Nessuna cartella Excel aperta."));
  return scriviXlsx(fogli_, grafici_, percorso, errore);
}

void CartellaExcel::chiudi() {
  fogli_.clear();
  grafici_.clear();
  // 0 means no active sheet, and foglioAttivo then returns null.
  attivo_ = 0;
}

void CartellaExcel::nuova(const QString& nomePrimoFoglio) {
  chiudi();
  fogli_.append(FoglioExcel(nomePrimoFoglio));
  attivo_ = 1;
}

// Returns a sheet number from 1, with 0 for not found. Case is ignored, as Excel does not allow
// two names differing only in case.
int CartellaExcel::indiceFoglio(const QString& nome) const {
  for (qsizetype i = 0; i < fogli_.size(); ++i)
    if (fogli_[i].nome().compare(nome, Qt::CaseInsensitive) == 0) return static_cast<int>(i) + 1;
  return 0;
}

bool CartellaExcel::selezionaFoglio(int numero) {
  // A number outside the workbook leaves the current selection unchanged.
  if (numero < 1 || numero > numeroFogli()) return false;
  attivo_ = numero;
  return true;
}

FoglioExcel* CartellaExcel::foglioAttivo() {
  // Points into the sheet list, so it is no longer valid after a sheet is inserted or the workbook
  // is closed or reopened.
  return attivo_ >= 1 && attivo_ <= numeroFogli() ? &fogli_[attivo_ - 1] : nullptr;
}

const FoglioExcel* CartellaExcel::foglioAttivo() const {
  return attivo_ >= 1 && attivo_ <= numeroFogli() ? &fogli_[attivo_ - 1] : nullptr;
}

FoglioExcel& CartellaExcel::inserisciFoglio(int posizione) {
  // Takes the lowest free number: with Foglio1 and Foglio3 present, the new sheet is Foglio2.
  int n = 1;
  while (indiceFoglio(QStringLiteral("Foglio%1").arg(n)) != 0) ++n;
  // Positions below 1 insert at the front, those past the end append.
  posizione = std::clamp(posizione, 1, numeroFogli() + 1);
  fogli_.insert(posizione - 1, FoglioExcel(QStringLiteral("Foglio%1").arg(n)));
  // Keeps the same sheet active when it moves: with sheet 2 active, an insertion at position 1
  // makes it 3. In a workbook without sheets the number stays 0, so the caller must select the new
  // sheet.
  if (attivo_ >= posizione) ++attivo_;
  return fogli_[posizione - 1];
}

}  // namespace orv
