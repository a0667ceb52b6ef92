#include "platform/Excel.h"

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
#include <freexl.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <xlsxwriter.h>

namespace orv {
namespace {

// Sheets larger than this are refused rather than allocated (a damaged file can claim anything).
constexpr int kMaxRighe = 1048576;
constexpr int kMaxColonne = 16384;

bool fallisci(QString* errore, const QString& msg) {
  if (errore) *errore = msg;
  return false;
}

// ---- dates as Excel serial numbers --------------------------------------------------------

QVariant daSeriale(double seriale, bool data1904) {
  if (!std::isfinite(seriale) || seriale < 0 || seriale > 2958466) return seriale;
  double giorni = std::floor(seriale);
  qint64 ms = std::llround((seriale - giorni) * 86400000.0);
  if (ms >= 86400000) {
    giorni += 1;
    ms -= 86400000;
  }
  const auto g = static_cast<qint64>(giorni);
  if (!data1904 && g == 0 && ms > 0) return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
  QDate d;
  if (data1904)
    d = QDate(1904, 1, 1).addDays(g);
  else if (g < 60)  // before the fictitious 29/02/1900 of the 1900 system
    d = QDate(1899, 12, 31).addDays(g);
  else
    d = QDate(1899, 12, 30).addDays(g);
  if (ms == 0) return d;
  return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// Built-in number formats that show dates or times.
bool formatoIncorporatoData(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

bool codiceFormatoData(const QString& codice) {
  QString c;
  bool virgolette = false;
  for (qsizetype i = 0; i < codice.size(); ++i) {
    const QChar ch = codice[i];
    if (ch == u'"') {
      virgolette = !virgolette;
    } else if (virgolette) {
      continue;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      ++i;  // the next character is literal
    } else if (ch == u'[') {
      const qsizetype fine = codice.indexOf(u']', i);
      const QString dentro = codice.mid(i + 1, fine - i - 1).toLower();
      if (dentro == u"h" || dentro == u"hh" || dentro == u"m" || dentro == u"mm" ||
          dentro == u"s" || dentro == u"ss")
        return true;  // elapsed time
      if (fine < 0) break;
      i = fine;
    } else {
      c.append(ch.toLower());
    }
  }
  // The first section decides, as Excel does for positive values.
  c = c.section(u';', 0, 0);
  static const QRegularExpression lettere(QStringLiteral("[dmyhs]"));
  return c.contains(lettere);
}

// ---- .xlsx reading -----------------------------------------------------------------------

class ArchivioXlsx {
 public:
  explicit ArchivioXlsx(const QString& percorso) : zip_(percorso) {}
  bool apri() { return zip_.open(QuaZip::mdUnzip); }

  std::optional<QByteArray> parte(QString nome) {
    while (nome.startsWith(u'/')) nome.remove(0, 1);
    if (!zip_.setCurrentFile(nome, QuaZip::csInsensitive)) return std::nullopt;
    QuaZipFile f(&zip_);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray dati = f.readAll();
    if (f.getZipError() != UNZ_OK) return std::nullopt;
    return dati;
  }

 private:
  QuaZip zip_;
};

QString cartellaDi(const QString& parte) {
  const qsizetype p = parte.lastIndexOf(u'/');
  return p < 0 ? QString() : parte.left(p + 1);
}

// A target of a relationship, relative to the part that owns it, as a path inside the archive.
QString risolvi(const QString& base, const QString& target) {
  if (target.startsWith(u'/')) return target.mid(1);
  return QDir::cleanPath(base + target);
}

QString attributoId(const QXmlStreamAttributes& attr) {
  for (const QXmlStreamAttribute& a : attr)
    if (a.name() == u"id" && !a.prefix().isEmpty()) return a.value().toString();
  return {};
}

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
  const QString chiusura = r.name().toString();
  QString testo;
  int fonetica = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      if (r.name() == u"rPh" || r.name() == u"phoneticPr") ++fonetica;
      else if (r.name() == u"t" && fonetica == 0) testo += r.readElementText();
    } else if (r.isEndElement()) {
      if (r.name() == u"rPh" || r.name() == u"phoneticPr") --fonetica;
      else if (r.name() == chiusura) break;
    }
  }
  return testo;
}

QStringList leggiStringheCondivise(const QByteArray& xml) {
  QStringList out;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == u"si") out.append(leggiTestoRicco(r));
  }
  return out;
}

// For each cell style index: whether its number format shows a date.
QList<bool> leggiStiliData(const QByteArray& xml) {
  QHash<int, bool> formatiPropri;
  QList<bool> out;
  QXmlStreamReader r(xml);
  bool inCellXfs = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      if (r.name() == u"numFmt") {
        formatiPropri.insert(r.attributes().value("numFmtId").toInt(),
                             codiceFormatoData(r.attributes().value("formatCode").toString()));
      } else if (r.name() == u"cellXfs") {
        inCellXfs = true;
      } else if (inCellXfs && r.name() == u"xf") {
        const int id = r.attributes().value("numFmtId").toInt();
        out.append(formatiPropri.contains(id) ? formatiPropri.value(id)
                                              : formatoIncorporatoData(id));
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
    c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    if (c > kMaxColonne) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  bool ok = false;
  const qint64 r = ref.mid(i).toLongLong(&ok);
  if (!ok || r < 1 || r > kMaxRighe) return false;
  riga = static_cast<int>(r);
  colonna = static_cast<int>(c);
  return true;
}

bool leggiFoglioXlsx(const QByteArray& xml, const QStringList& stringhe,
                     const QList<bool>& stiliData, bool data1904, FoglioExcel& foglio,
                     QString* errore) {
  QXmlStreamReader r(xml);
  int riga = 0;
  int colonna = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    if (r.name() == u"row") {
      const int n = r.attributes().value("r").toInt();
      riga = n > 0 ? n : riga + 1;
      if (riga > kMaxRighe) return fallisci(errore, QStringLiteral("Foglio troppo grande."));
      colonna = 0;
    } else if (r.name() == u"c") {
      const QXmlStreamAttributes a = r.attributes();
      int rr = 0;
      int cc = 0;
      if (leggiRiferimento(a.value("r"), rr, cc)) {
        riga = rr;
        colonna = cc;
      } else {
        if (riga == 0) riga = 1;
        ++colonna;
      }
      if (colonna > kMaxColonne) return fallisci(errore, QStringLiteral("Foglio troppo grande."));
      const QString tipo = a.value("t").toString();
      const int stile = a.value("s").toInt();
      QString v;
      bool haValore = false;
      QString inlinea;
      bool haInlinea = false;
      while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"v") {
          v = r.readElementText();
          haValore = true;
        } else if (r.isStartElement() && r.name() == u"is") {
          inlinea = leggiTestoRicco(r);
          haInlinea = true;
        } else if (r.isStartElement()) {
          r.skipCurrentElement();  // formulas and extensions: the cached value is enough
        } else if (r.isEndElement() && r.name() == u"c") {
          break;
        }
      }
      QVariant valore;
      if (tipo == u"inlineStr") {
        if (haInlinea) valore = inlinea;
      } else if (!haValore) {
        continue;
      } else if (tipo == u"s") {
        bool ok = false;
        const int i = v.toInt(&ok);
        if (!ok || i < 0 || i >= stringhe.size())
          return fallisci(errore, QStringLiteral("Riferimento a una stringa inesistente: %1.").arg(v));
        valore = stringhe[i];
      } else if (tipo == u"str" || tipo == u"e") {
        valore = v;
      } else if (tipo == u"b") {
        valore = v.trimmed() == u"1" || v.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
      } else if (tipo == u"d") {
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
        if (dt.isValid())
          valore = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        else
          valore = v;
      } else {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) {
          valore = v;
        } else if (stile >= 0 && stile < stiliData.size() && stiliData[stile]) {
          valore = daSeriale(d, data1904);
        } else {
          valore = d;
        }
      }
      if (valore.isValid()) foglio.impostaCella(riga, colonna, valore);
    }
  }
  if (r.hasError())
    return fallisci(errore, QStringLiteral("Foglio non leggibile: %1").arg(r.errorString()));
  return true;
}

bool leggiXlsx(const QString& percorso, QList<FoglioExcel>& fogli, QString* errore) {
  ArchivioXlsx zip(percorso);
  if (!zip.apri()) return fallisci(errore, QStringLiteral("Archivio non leggibile."));
  QString partWorkbook = QStringLiteral("xl/workbook.xml");
  if (const auto rels = zip.parte(QStringLiteral("_rels/.rels"))) {
    const QString t = tipoRelazioneDocumento(*rels);
    if (!t.isEmpty()) partWorkbook = risolvi(QString(), t);
  }
  const auto workbook = zip.parte(partWorkbook);
  if (!workbook) return fallisci(errore, QStringLiteral("Cartella di lavoro mancante nel file."));
  const QString base = cartellaDi(partWorkbook);
  const QString partRels = base + QStringLiteral("_rels/") + QFileInfo(partWorkbook).fileName() +
                           QStringLiteral(".rels");
  const auto relsXml = zip.parte(partRels);
  const QHash<QString, QString> relazioni = relsXml ? leggiRelazioni(*relsXml) : QHash<QString, QString>{};

  struct Voce {
    QString nome;
    QString parte;
  };
  QList<Voce> voci;
  bool data1904 = false;
  QString partStringhe = base + QStringLiteral("sharedStrings.xml");
  QString partStili = base + QStringLiteral("styles.xml");
  {
    QXmlStreamReader r(*workbook);
    while (!r.atEnd()) {
      r.readNext();
      if (!r.isStartElement()) continue;
      if (r.name() == u"workbookPr") {
        const auto v = r.attributes().value("date1904");
        data1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
      } else if (r.name() == u"sheet") {
        const QString id = attributoId(r.attributes());
        const QString target = relazioni.value(id);
        if (target.isEmpty())
          return fallisci(errore, QStringLiteral("Foglio %1 senza contenuto.")
                                      .arg(r.attributes().value("name").toString()));
        voci.append({r.attributes().value("name").toString(), risolvi(base, target)});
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
  const QStringList stringhe = leggiStringheCondivise(zip.parte(partStringhe).value_or(QByteArray()));
  const QList<bool> stiliData = leggiStiliData(zip.parte(partStili).value_or(QByteArray()));

  for (const Voce& v : voci) {
    FoglioExcel foglio(v.nome);
    const auto xml = zip.parte(v.parte);
    // Chart sheets and the like have no cells: they stay as empty sheets so numbering holds.
    if (xml && !leggiFoglioXlsx(*xml, stringhe, stiliData, data1904, foglio, errore)) return false;
    fogli.append(std::move(foglio));
  }
  return true;
}

// ---- .xls reading ------------------------------------------------------------------------

bool leggiXls(const QString& percorso, QList<FoglioExcel>& fogli, QString* errore) {
  const void* h = nullptr;
  const QByteArray nomeFile = QFile::encodeName(percorso);
  // FreeXL may answer OK with no handle when a record of the file cannot be parsed.
  if (freexl_open(nomeFile.constData(), &h) != FREEXL_OK || !h) {
    if (h) freexl_close(h);
    return fallisci(errore, QStringLiteral("File Excel non leggibile."));
  }
  struct Chiudi {
    const void* h;
    ~Chiudi() { freexl_close(h); }
  } chiudi{h};
  unsigned int info = 0;
  // Anything but "plain" means protected (FreeXL does not always answer "obfuscated").
  if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info != FREEXL_BIFF_PLAIN)
    return fallisci(errore, QStringLiteral("File Excel protetto da password."));
  unsigned int quanti = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &quanti) != FREEXL_OK)
    return fallisci(errore, QStringLiteral("File Excel non leggibile."));
  for (unsigned int s = 0; s < quanti; ++s) {
    const char* nome = nullptr;
    if (freexl_get_worksheet_name(h, static_cast<unsigned short>(s), &nome) != FREEXL_OK ||
        freexl_select_active_worksheet(h, static_cast<unsigned short>(s)) != FREEXL_OK)
      return fallisci(errore, QStringLiteral("Foglio %1 non leggibile.").arg(s + 1));
    FoglioExcel foglio(QString::fromUtf8(nome ? nome : ""));
    unsigned int righe = 0;
    unsigned short colonne = 0;
    if (freexl_worksheet_dimensions(h, &righe, &colonne) != FREEXL_OK)
      return fallisci(errore, QStringLiteral("Foglio %1 non leggibile.").arg(s + 1));
    for (unsigned int r = 0; r < righe; ++r) {
      for (unsigned short c = 0; c < colonne; ++c) {
        FreeXL_CellValue cv;
        if (freexl_get_cell_value(h, r, c, &cv) != FREEXL_OK) continue;
        QVariant v;
        switch (cv.type) {
          case FREEXL_CELL_INT: v = static_cast<double>(cv.value.int_value); break;
          case FREEXL_CELL_DOUBLE: v = cv.value.double_value; break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT: v = QString::fromUtf8(cv.value.text_value); break;
          case FREEXL_CELL_DATE:
            v = QDate::fromString(QString::fromLatin1(cv.value.text_value), Qt::ISODate);
            break;
          case FREEXL_CELL_DATETIME: {
            const QDateTime dt = QDateTime::fromString(QString::fromLatin1(cv.value.text_value),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            v = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
            break;
          }
          case FREEXL_CELL_TIME:
            v = QTime::fromString(QString::fromLatin1(cv.value.text_value), Qt::ISODate);
            break;
          default: break;
        }
        if (v.isValid()) foglio.impostaCella(static_cast<int>(r) + 1, c + 1, v);
      }
    }
    fogli.append(std::move(foglio));
  }
  return true;
}

// ---- .xlsx writing -----------------------------------------------------------------------

// QuaZip exports minizip's function names: in a process holding both, libxlsxwriter's zip
// calls would land in QuaZip's variants and crash. A private link namespace gives
// libxlsxwriter its own minizip, whatever else the program links.
struct ApiXlsx {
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
  bool pronta = false;
};

template <typename F>
bool simbolo(void* h, const char* nome, F& f) {
  f = reinterpret_cast<F>(dlsym(h, nome));
  return f != nullptr;
}

const ApiXlsx& apiXlsx() {
  static const ApiXlsx api = [] {
    ApiXlsx a;
    void* h = dlmopen(LM_ID_NEWLM, "libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) return a;
    a.pronta = simbolo(h, "workbook_new", a.nuova) &&
               simbolo(h, "workbook_add_format", a.aggiungiFormato) &&
               simbolo(h, "format_set_num_format", a.formatoNumero) &&
               simbolo(h, "workbook_add_worksheet", a.aggiungiFoglio) &&
               simbolo(h, "worksheet_write_datetime", a.scriviDataOra) &&
               simbolo(h, "worksheet_write_number", a.scriviNumero) &&
               simbolo(h, "worksheet_write_boolean", a.scriviBooleano) &&
               simbolo(h, "worksheet_write_string", a.scriviTesto) &&
               simbolo(h, "workbook_close", a.chiudi) && simbolo(h, "lxw_strerror", a.testoErrore);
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
  out.sec = t.second() + t.msec() / 1000.0;
  return out;
}

QString testoErroreLxw(lxw_error e) { return QString::fromUtf8(apiXlsx().testoErrore(e)); }

bool scriviXlsx(const QList<FoglioExcel>& fogli, const QString& destinazione, QString* errore) {
  if (fogli.isEmpty()) return fallisci(errore, QStringLiteral("Nessun foglio da salvare."));
  const ApiXlsx& x = apiXlsx();
  if (!x.pronta) return fallisci(errore, QStringLiteral("Libreria di scrittura Excel non disponibile."));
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

  QString problema;
  for (const FoglioExcel& f : fogli) {
    const QByteArray nome = f.nome().toUtf8();
    lxw_worksheet* ws = x.aggiungiFoglio(wb, nome.constData());
    if (!ws) {
      problema = QStringLiteral("Nome di foglio non ammesso: \"%1\".").arg(f.nome());
      break;
    }
    const int righe = f.ultimaRiga();
    const int colonne = f.ultimaColonna();
    for (int r = 1; r <= righe && problema.isEmpty(); ++r) {
      for (int c = 1; c <= colonne; ++c) {
        const QVariant v = f.cella(r, c);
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
            e = x.scriviNumero(ws, rr, cc, v.toDouble(), nullptr);
            break;
          default: {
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
  const lxw_error chiusura = x.chiudi(wb);
  if (problema.isEmpty() && chiusura != LXW_NO_ERROR)
    problema = QStringLiteral("Impossibile scrivere il file %1: %2")
                   .arg(destinazione, testoErroreLxw(chiusura));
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
  return riconosciFormatoExcel(f.read(8));
}

QVariant FoglioExcel::cella(int riga, int colonna) const {
  if (riga < 1 || colonna < 1 || riga > righe_.size()) return {};
  const QList<QVariant>& r = righe_[riga - 1];
  return colonna <= r.size() ? r[colonna - 1] : QVariant();
}

void FoglioExcel::impostaCella(int riga, int colonna, const QVariant& valore) {
  if (riga < 1 || colonna < 1 || riga > kMaxRighe || colonna > kMaxColonne) return;
  if (righe_.size() < riga) righe_.resize(riga);
  QList<QVariant>& r = righe_[riga - 1];
  if (r.size() < colonna) r.resize(colonna);
  r[colonna - 1] = valore;
}

int FoglioExcel::ultimaRiga() const {
  for (qsizetype i = righe_.size(); i > 0; --i)
    for (const QVariant& v : righe_[i - 1])
      if (v.isValid()) return static_cast<int>(i);
  return 0;
}

int FoglioExcel::ultimaColonna() const {
  qsizetype n = 0;
  for (const QList<QVariant>& r : righe_)
    for (qsizetype c = r.size(); c > n; --c)
      if (r[c - 1].isValid()) {
        n = c;
        break;
      }
  return static_cast<int>(n);
}

bool CartellaExcel::apri(const QString& percorso, QString* errore) {
  chiudi();
  if (!QFileInfo(percorso).isFile())
    return fallisci(errore, QStringLiteral("File %1 non trovato.").arg(percorso));
  QList<FoglioExcel> fogli;
  bool ok = false;
  switch (riconosciFormatoExcelFile(percorso)) {
    case FormatoExcel::Xlsx: ok = leggiXlsx(percorso, fogli, errore); break;
    case FormatoExcel::Xls: ok = leggiXls(percorso, fogli, errore); break;
    case FormatoExcel::Sconosciuto:
      return fallisci(errore, QStringLiteral("Il file %1 non è una cartella Excel.").arg(percorso));
  }
  if (!ok) return false;
  if (fogli.isEmpty()) return fallisci(errore, QStringLiteral("La cartella Excel non ha fogli."));
  fogli_ = std::move(fogli);
  attivo_ = 1;
  return true;
}

bool CartellaExcel::salva(const QString& percorso, QString* errore) const {
  if (!aperta()) return fallisci(errore, QStringLiteral("Nessuna cartella Excel aperta."));
  return scriviXlsx(fogli_, percorso, errore);
}

void CartellaExcel::chiudi() {
  fogli_.clear();
  attivo_ = 0;
}

void CartellaExcel::nuova(const QString& nomePrimoFoglio) {
  chiudi();
  fogli_.append(FoglioExcel(nomePrimoFoglio));
  attivo_ = 1;
}

int CartellaExcel::indiceFoglio(const QString& nome) const {
  for (qsizetype i = 0; i < fogli_.size(); ++i)
    if (fogli_[i].nome().compare(nome, Qt::CaseInsensitive) == 0) return static_cast<int>(i) + 1;
  return 0;
}

bool CartellaExcel::selezionaFoglio(int numero) {
  if (numero < 1 || numero > numeroFogli()) return false;
  attivo_ = numero;
  return true;
}

FoglioExcel* CartellaExcel::foglioAttivo() {
  return attivo_ >= 1 && attivo_ <= numeroFogli() ? &fogli_[attivo_ - 1] : nullptr;
}

const FoglioExcel* CartellaExcel::foglioAttivo() const {
  return attivo_ >= 1 && attivo_ <= numeroFogli() ? &fogli_[attivo_ - 1] : nullptr;
}

FoglioExcel& CartellaExcel::inserisciFoglio(int posizione) {
  int n = 1;
  while (indiceFoglio(QStringLiteral("Foglio%1").arg(n)) != 0) ++n;
  posizione = std::clamp(posizione, 1, numeroFogli() + 1);
  fogli_.insert(posizione - 1, FoglioExcel(QStringLiteral("Foglio%1").arg(n)));
  if (attivo_ >= posizione) ++attivo_;
  return fogli_[posizione - 1];
}

}  // namespace orv
