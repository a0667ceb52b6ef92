/*
 * Turns tables into CSV or Excel files, reads Excel sheets back into tables, and does the path,
 * text and fixed-width work around that. Both kinds of source, Qt models and datasets, are first
 * flattened into a TabellaEsportazione, so ScriviCSV and ScriviFoglioDati know nothing of where
 * rows come from. Imports go the other way: apriFoglio opens the workbook, then adattaAlCampo fits
 * each non-empty cell to its column's type. The file choices come in pairs, a Prepara call before
 * the dialog and a Completa call on its answer. The functions keep no state between calls; an open
 * workbook lives in the CartellaExcel passed along.
 */
#include "core/util/FileCsvExcel.h"

#include <functional>

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTime>

#include "core/util/PercorsiProcessi.h"
#include "platform/FormatoItaliano.h"
#include "platform/Percorsi.h"
#include "platform/RecordFissi.h"
#include "platform/dataset/ValoriLetti.h"

namespace orv {
namespace {

// Qt's filter form of the caller's "description|extension": ".xls" and "*.xls" both mean *.xls.
QString filtroQt(const QString& descrizione, const QString& maschera) {
  if (maschera.isEmpty()) return {};
  QString m = maschera;
  // Only a bare extension gets the star: ".csv" with description "Testo" gives "Testo (*.csv)",
  // while "*.xls *.xlsx" passes unchanged. Without a description the mask is its own label.
  if (m.startsWith(u'.')) m.prepend(u'*');
  return QStringLiteral("%1 (%2)").arg(descrizione.isEmpty() ? m : descrizione, m);
}

// Excel files are written as .xlsx and read in either form.
bool estensioneXls(const QString& e) {
  // Leading stars and dots are dropped, so "xls", ".xls" and "*.XLS" all match, while ".xlsx" does
  // not.
  QString t = e;
  while (t.startsWith(u'*') || t.startsWith(u'.')) t.remove(0, 1);
  return t.compare(u"xls", Qt::CaseInsensitive) == 0;
}

QString estensioneScritta(const QString& e) { return estensioneXls(e) ? QStringLiteral(".xlsx") : e; }

QString mascheraLetta(const QString& m) {
  return estensioneXls(m) ? QStringLiteral("*.xls *.xlsx") : m;
}

// Bool is left out on purpose of the result: ValoreToCSV asks this before its switch, and a Bool
// counted here would be written as 0 or 1 instead of True or False.
bool tipoIntero(int id) {
  switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
  }
}

QString testoData(const QDateTime& dt) {
  QString t = formatoData(dt.date());
  // A time of exactly midnight counts as no time, so such a value is written as a bare date.
  if (dt.time() != QTime(0, 0)) t += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
  return t;
}

QString traVirgolette(QString t) {
  // Inner quotes are doubled before the outer pair is added, the form DividiRigaCSV undoes: a"b
  // becomes "a""b".
  t.replace(u'"', QStringLiteral("\"\""));
  return u'"' + t + u'"';
}

}  // namespace

QString PercorsoLocale(const QString& p) {
  QString out = p;
  // Qt takes "/" as separator on every platform, so the callers here can hand the result straight
  // to QFileInfo and QDir.
  out.replace(u'\\', u'/');
  return out;
}

// ---- file and folder choices --------------------------------------------------------------

ProposteFileDestinazione PreparaFileDestinazione(const QString& nomeDefault, const QString& cartella,
                                                 const QString& estensione,
                                                 const QString& descrizioneFiltro, bool pulisciNome,
                                                 const QString& titolo) {
  ProposteFileDestinazione p;
  QString nome = nomeDefault.isEmpty() ? QStringLiteral("NUOVO") : nomeDefault;
  // The name is filtered before the extension is joined, because the dot is not among the allowed
  // characters and would be lost.
  if (pulisciNome)
    nome = FiltraCaratteri(nome, QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_~"));
  // Only the xls forms are normalised here; any other extension is joined to the name as given,
  // with no dot added.
  const QString ext = estensioneScritta(estensione);
  p.nomeFile = nome + ext;
  p.cartella = cartella.isEmpty() ? cartellaDesktop() : PercorsoLocale(cartella);
  p.titolo = titolo.isEmpty() ? QStringLiteral("Seleziona file di destinazione") : titolo;
  p.filtro = filtroQt(descrizioneFiltro, ext);
  return p;
}

QString CompletaFileDestinazione(const QString& scelto, const QString& estensione,
                                 bool cancellaEsistente) {
  if (scelto.isEmpty()) return {};
  QString file = scelto;
  // The rename to .xlsx comes before the existence check, so that the check and the deletion
  // concern the file that will really be written: "conti.xls" is looked up as "conti.xlsx".
  if (estensioneXls(estensione)) file = NomeFileExcelScritto(file);
  // Whatever follows the last dot counts as an extension, so "conti.2024" is kept as it is, while
  // "conti" with "*.csv" becomes "conti.csv".
  if (!estensione.isEmpty() && QFileInfo(file).suffix().isEmpty()) {
    QString e = estensioneScritta(estensione);
    if (e.startsWith(u'*')) e.remove(0, 1);
    if (!e.startsWith(u'.')) e.prepend(u'.');
    file += e;
  }
  // A file that cannot be deleted gives the same empty result as a cancelled dialog, so callers
  // have one case to test.
  if (cancellaEsistente && QFileInfo::exists(file) && !QFile::remove(file)) return {};
  return file;
}

ProposteFileOrigine PreparaFileOrigine(const QString& cartella, const QString& fileDefault,
                                       const QString& maschera, const QString& descrizioneFiltro) {
  ProposteFileOrigine p;
  const QString c = PercorsoLocale(cartella);
  // The starting folder falls back in steps, from the given one to the desktop and then to the
  // root, so the dialog is not opened on a folder that is missing.
  if (!c.isEmpty() && QFileInfo(c).isDir())
    p.cartella = c;
  else if (QFileInfo(cartellaDesktop()).isDir())
    p.cartella = cartellaDesktop();
  else
    p.cartella = QDir::rootPath();
  // Any folder inside the default name is dropped; it does not influence the starting folder.
  p.nomeFile = QFileInfo(PercorsoLocale(fileDefault)).fileName().trimmed();
  p.filtro = filtroQt(descrizioneFiltro, mascheraLetta(maschera));
  return p;
}

QString CompletaFileOrigine(const QString& scelto, bool deveEsistere) {
  if (scelto.isEmpty() || (deveEsistere && !QFileInfo::exists(scelto))) return {};
  return scelto;
}

QString GetCartellaSpeciale(const QString& nome) {
  if (nome.compare(u"APPDATA", Qt::CaseInsensitive) == 0)
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // "DESKTOP" has no branch of its own: it gets here with every other name.
  return cartellaDesktop();
}

bool CancellaCartella(const QString& cartella) {
  const QString c = PercorsoLocale(cartella).trimmed();
  if (c.isEmpty()) return false;
  QDir d(c);
  // Besides a root, the user's home folder and a missing folder are refused. cleanPath resolves
  // ".." first, so a path that climbs back to the home folder is recognised as well.
  if (!d.exists() || d.isRoot() || QDir::cleanPath(d.absolutePath()) == QDir::homePath()) return false;
  return d.removeRecursively();
}

void ElencoFile(const QString& percorsoConJolly, QStringList& lista) {
  lista.clear();
  // The last path component is the pattern and the rest the folder; a pattern without a folder
  // searches the current directory.
  const QFileInfo fi(PercorsoLocale(percorsoConJolly));
  QDir d(fi.path());
  d.setNameFilters({fi.fileName()});
  d.setFilter(QDir::Files | QDir::Hidden | QDir::System);
  d.setSorting(QDir::Name | QDir::IgnoreCase);
  lista = d.entryList();
}

bool SalvaTestoSuFile(const QString& testo, const QString& nomeFile) {
  const QFileInfo fi(PercorsoLocale(nomeFile));
  // The folder must exist before the atomic write, so a failure to create it ends the call with
  // nothing written.
  if (!assicuraCartella(fi.absolutePath())) return false;
  return ScriviFileAtomico(fi.absoluteFilePath(), testo.toUtf8()) && fi.exists();
}

bool InternetConnessoDa(QNetworkInformation::Reachability raggiungibilita,
                        const QList<InterfacciaRete>& interfacce) {
  // Every known state is final: Local, Site and Disconnected all return false without a look at
  // the interfaces.
  if (raggiungibilita != QNetworkInformation::Reachability::Unknown)
    return raggiungibilita == QNetworkInformation::Reachability::Online;
  // No reachability service: an active interface with a global address is the best we know.
  for (const InterfacciaRete& i : interfacce) {
    if (!i.attiva || i.loopback) continue;
    for (const QHostAddress& a : i.indirizzi)
      if (a.isGlobal() && !a.isLinkLocal()) return true;
  }
  return false;
}

bool InternetConnesso() {
  auto raggiungibilita = QNetworkInformation::Reachability::Unknown;
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    if (const QNetworkInformation* ni = QNetworkInformation::instance())
      raggiungibilita = ni->reachability();
  QList<InterfacciaRete> interfacce;
  // The interfaces are listed only when the list will be used; with a known reachability
  // InternetConnessoDa ignores it.
  if (raggiungibilita == QNetworkInformation::Reachability::Unknown)
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
      const auto f = i.flags();
      InterfacciaRete r{f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning),
                        f.testFlag(QNetworkInterface::IsLoopBack), {}};
      for (const QNetworkAddressEntry& e : i.addressEntries()) r.indirizzi << e.ip();
      interfacce << r;
    }
  return InternetConnessoDa(raggiungibilita, interfacce);
}

// ---- CSV -------------------------------------------------------------------------------

QString ValoreToCSV(const QVariant& valore, QMetaType tipo) {
  // The column's type wins over the value's own, so a null or loosely typed value is still written
  // like the rest of its column. The value's type serves only when the column has none.
  const int id = tipo.isValid() ? tipo.id() : valore.metaType().id();
  const bool nullo = !valore.isValid() || valore.isNull();
  if (tipoIntero(id)) return nullo ? QString() : QString::number(valore.toLongLong());
  switch (id) {
    case QMetaType::QString:
    case QMetaType::QChar:
    // A null text becomes a pair of quotes, while null numbers, dates and booleans leave nothing
    // between the separators. A value with no type at all is treated as text.
    case QMetaType::UnknownType: return traVirgolette(nullo ? QString() : valore.toString());
    case QMetaType::Bool:
      return nullo ? QString() : (valore.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case QMetaType::Double:
    case QMetaType::Float: {
      if (nullo) return {};
      bool ok = false;
      const double v = valore.toDouble(&ok);
      // For a value of 2.5 the text is 2,50000; a value that does not convert to a number gives an
      // empty cell rather than a zero.
      return ok ? formatoNumero(v, 5, false) : QString();
    }
    case QMetaType::QDate:
      return nullo || !valore.toDate().isValid() ? QString() : traVirgolette(formatoData(valore.toDate()));
    case QMetaType::QDateTime:
      return nullo || !valore.toDateTime().isValid() ? QString()
                                                     : traVirgolette(testoData(valore.toDateTime()));
    case QMetaType::QTime:
      return nullo || !valore.toTime().isValid()
                 ? QString()
                 : traVirgolette(valore.toTime().toString(QStringLiteral("HH:mm:ss")));
    default: return {};
  }
}

bool ScriviCSV(const TabellaEsportazione& prima, const TabellaEsportazione& seconda,
               const QStringList& campi, const QString& nomeFile) {
  QString testo;
  QStringList intestazione;
  // The header follows the caller's list rather than either table, since both tables are written
  // under this one heading.
  for (const QString& c : campi) intestazione.append(traVirgolette(c.toUpper()));
  testo += intestazione.join(u';') + QStringLiteral("\r\n");
  for (const TabellaEsportazione* t : {&prima, &seconda}) {
    // Positions are worked out again for each table, because the two may order their columns
    // differently: with fields A and B, a table with columns b, a gives 1, 0. The first match
    // ignoring case wins, and -1 marks a missing field.
    QList<int> indici;
    for (const QString& c : campi) {
      int trovato = -1;
      for (qsizetype i = 0; i < t->colonne.size(); ++i)
        if (t->colonne[i].compare(c, Qt::CaseInsensitive) == 0) {
          trovato = static_cast<int>(i);
          break;
        }
      indici.append(trovato);
    }
    for (const QVariantList& riga : t->righe) {
      QStringList valori;
      // A missing field or a row shorter than its header still adds an empty value, so every line
      // keeps the same number of separators.
      for (int i : indici)
        valori.append(i < 0 || i >= riga.size()
                          ? QString()
                          : ValoreToCSV(riga[i], i < t->tipi.size() ? t->tipi[i] : QMetaType()));
      testo += valori.join(u';') + QStringLiteral("\r\n");
    }
  }
  // The byte-order mark lets spreadsheet programs read the UTF-8 accents right.
  return ScriviFileAtomico(nomeFile, QByteArray("\xEF\xBB\xBF") + testo.toUtf8());
}

// Without a qualifier every separator ends a field (a trailing one opens none). With one, a
// field that starts with it runs to the closing qualifier, a doubled qualifier inside standing
// for one (as ScriviCSV writes it); other fields run to the next separator.
void DividiRigaCSV(QStringList& lista, const QString& riga, const QString& separatore,
                   const QString& qualificatore) {
  lista.clear();
  // The qualifier matters only if it occurs in the line. An empty qualifier also ends up empty
  // here, so both cases take the plain split below.
  const QString q = riga.contains(qualificatore) ? qualificatore : QString();
  if (separatore.isEmpty()) {
    lista.append(riga);
    return;
  }
  if (q.isEmpty()) {
    QString r = riga;
    // The added separator closes the last field, and one already there is not doubled: "a;b" and
    // "a;b;" both give two fields. An empty line gives one empty field.
    if (!r.endsWith(separatore)) r += separatore;
    int pos = 1;
    // Positions count from 1 and each call moves past a separator: on "a;b;" pos goes 1, 3, 5, and
    // 5 exceeds the length 4, which ends the loop.
    while (pos <= r.size()) {
      QString campo;
      EstraiCampoDaPos(r, separatore, pos, campo);
      lista.append(campo);
    }
    return;
  }
  qsizetype pos = 0;
  const qsizetype n = riga.size();
  while (pos < n) {
    if (riga.mid(pos, q.size()) == q) {
      QString campo;
      qsizetype i = pos + q.size();
      // Separators inside the qualifiers are ordinary text. The line "a;""b";c gives the two
      // fields a;"b and c. Without a closing qualifier the field runs to the end of the line.
      while (i < n) {
        if (riga.mid(i, q.size()) == q) {
          if (riga.mid(i + q.size(), q.size()) == q) {
            campo += q;
            i += 2 * q.size();
            continue;
          }
          // i stays on the closing qualifier, and the search for the separator starts there, so
          // text between the two belongs to no field.
          break;
        }
        campo += riga[i];
        ++i;
      }
      lista.append(campo);
      const qsizetype sep = riga.indexOf(separatore, i);
      pos = sep < 0 ? n : sep + separatore.size();
    } else {
      // An unqualified field is copied as it stands, qualifiers in its middle included.
      const qsizetype sep = riga.indexOf(separatore, pos);
      const qsizetype fine = sep < 0 ? n : sep;
      lista.append(riga.mid(pos, fine - pos));
      pos = sep < 0 ? n : sep + separatore.size();
    }
  }
}

void EstraiCampoDaPos(const QString& riga, const QString& separatore, int& posizione,
                      QString& campo) {
  // Positions below 1 are read as 1, then turned into a zero-based index.
  const qsizetype da = std::max(posizione, 1) - 1;
  const qsizetype sep = separatore.isEmpty() ? -1 : riga.indexOf(separatore, da);
  const qsizetype fine = sep < 0 ? riga.size() : sep;
  campo = riga.mid(da, fine - da);
  // Converts back to a count from 1. On "ab;c" from 1 the field is "ab" and the position becomes
  // 4; the next call gives "c" and 5, one past the end, which is how a loop knows it has finished.
  posizione = static_cast<int>((sep < 0 ? riga.size() : sep + separatore.size()) + 1);
}

void PrimaESecondaPosizione(const QString& testo, const QString& cercato, int& prima, int& seconda) {
  prima = 0;
  seconda = 0;
  if (cercato.isEmpty()) return;
  const qsizetype p = testo.indexOf(cercato);
  if (p < 0) return;
  prima = static_cast<int>(p) + 1;
  // Occurrences do not overlap: "aa" in "aaa" gives 1 and 0, while "-" in "a-b-c" gives 2 and 4.
  const qsizetype s = testo.indexOf(cercato, p + cercato.size());
  if (s >= 0) seconda = static_cast<int>(s) + 1;
}

// ---- fixed-width bank fields ----------------------------------------------------------------

void AggiungiCampoFisso(int primaColonna, int ultimaColonna, const QString& valore,
                        const QString& allineamento, const QString& tipo, QString& record) {
  AllineamentoCampo a;
  // The codes are compared with their case, so a capital "S" or "D" leaves the record untouched.
  if (allineamento == u"s")
    a = AllineamentoCampo::Sinistra;
  else if (allineamento == u"d")
    a = AllineamentoCampo::Destra;
  else
    return;
  // The columns give only the width, 4 to 13 being 10 characters. The field goes to the end of the
  // record, wherever that is, so fields must be added in column order and without gaps.
  const int larghezza = ultimaColonna - primaColonna + 1;
  if (larghezza <= 0) return;
  const auto campo = formattaCampoFisso(
      valore, larghezza, tipo == u"a" ? TipoCampoFisso::Alfanumerico : TipoCampoFisso::Numerico, a,
      true);
  if (campo) record += *campo;
  record.truncate(kLunghezzaRecordBanca);
}

QString ImportoSoloCifre(double importo) {
  // The sign is taken off before rounding and put back only if a digit other than zero remains:
  // -0.001 gives "000", not "-000". Amounts below one keep their leading zero, so 0.5 gives "050".
  QString t = QString::number(std::abs(importo), 'f', 2).remove(u'.');
  const bool zero = std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == u'0'; });
  return importo < 0 && !zero ? u'-' + t : t;
}

// ---- Excel -----------------------------------------------------------------------------

bool ApriFileExcel(const QString& nomeFile, CartellaExcel& excel, int numeroFoglio) {
  // Closing comes before the checks, so a failed call does not leave the previous workbook open.
  excel.chiudi();
  if (!QFileInfo(PercorsoLocale(nomeFile)).isFile()) return false;
  if (!excel.apri(PercorsoLocale(nomeFile))) return false;
  if (numeroFoglio == 0 || !excel.selezionaFoglio(numeroFoglio)) excel.selezionaFoglio(1);
  return true;
}

int TrovaColonnaExcel(const CartellaExcel& excel, const QString& intestazione) {
  const FoglioExcel* f = excel.foglioAttivo();
  if (!f) return -1;
  int trovata = -1;
  const int colonne = f->ultimaColonna();
  for (int c = 1; c <= colonne; ++c) {
    const QVariant v = f->cella(1, c);
    // Only the cell is put in capitals, so the heading must already be passed that way. The scan
    // goes on after a match, which is why the last one wins.
    if (v.isValid() && v.toString().toUpper() == intestazione) trovata = c;
  }
  return trovata;
}

void ScriviFoglioDati(CartellaExcel& excel, const TabellaEsportazione& tabella) {
  // This has to be known before the new sheet is inserted, because it decides whether that sheet
  // may take the name. If "Dati" is taken, the new sheet keeps the name it was inserted with.
  const bool esisteDati = excel.aperta() && excel.indiceFoglio(QStringLiteral("Dati")) != 0;
  if (excel.aperta())
    excel.inserisciFoglio(1);
  else
    excel.nuova(QStringLiteral("Dati"));
  excel.selezionaFoglio(1);
  // Fetched after the insertion, when position 1 is the new sheet and no longer the old first one.
  FoglioExcel& f = excel.foglio(1);
  if (!esisteDati) f.rinomina(QStringLiteral("Dati"));
  for (qsizetype c = 0; c < tabella.colonne.size(); ++c)
    f.impostaCella(1, static_cast<int>(c) + 1, tabella.colonne[c].toUpper());
  // Row index 0 lands on sheet row 2, below the headings. Null values leave their cell unset, and
  // values beyond the last named column are not written.
  for (qsizetype r = 0; r < tabella.righe.size(); ++r) {
    const QVariantList& riga = tabella.righe[r];
    for (qsizetype c = 0; c < riga.size() && c < tabella.colonne.size(); ++c)
      if (!riga[c].isNull()) f.impostaCella(static_cast<int>(r) + 2, static_cast<int>(c) + 1, riga[c]);
  }
}

// ---- tables shown through models ------------------------------------------------------------

namespace {

// Models that are not SQL query models give an empty record; its count of 0 sends the column
// helpers to their fallbacks.
QSqlRecord recordDi(const QAbstractItemModel& m) {
  if (const auto* q = qobject_cast<const QSqlQueryModel*>(&m)) return q->record();
  return {};
}

// Firebird pads CHAR values to the column's width: exports write them without the pad.
QVector<bool> colonneCharFisse(const QAbstractItemModel& m, const QSqlRecord& rec) {
  QVector<bool> fisse(m.columnCount(), false);
  const auto* q = qobject_cast<const QSqlQueryModel*>(&m);
  if (!q) return fisse;
  const QSqlQuery query = q->query();
  for (int c = 0; c < fisse.size(); ++c) fisse[c] = ColonnaCharFissa(rec, c, query.driver());
  return fisse;
}

QVariant cellaModello(const QAbstractItemModel& m, int riga, int colonna, bool charFissa) {
  // EditRole gives the stored value; the display text could be formatted for the grid.
  const QVariant v = m.data(m.index(riga, colonna), Qt::EditRole);
  return charFissa ? SenzaRiempimento(v) : v;
}

QMetaType tipoColonna(const QAbstractItemModel& m, const QSqlRecord& rec, int colonna) {
  if (colonna < rec.count()) return rec.field(colonna).metaType();
  // Without a record, the first non-null value decides for the whole column. A column with only
  // nulls stays untyped, and ValoreToCSV then looks at each value.
  for (int r = 0; r < m.rowCount(); ++r) {
    const QVariant v = m.data(m.index(r, colonna), Qt::EditRole);
    if (v.isValid() && !v.isNull()) return v.metaType();
  }
  return {};
}

QString nomeColonna(const QAbstractItemModel& m, const QSqlRecord& rec, int colonna) {
  if (colonna < rec.count()) return rec.fieldName(colonna);
  return m.headerData(colonna, Qt::Horizontal, Qt::DisplayRole).toString();
}

// The cell as a value its column can hold, or nothing.
std::optional<QVariant> adattaAlCampo(const QVariant& cella, QMetaType tipo) {
  // With an unknown column type there is nothing to check against, so any cell is accepted as it
  // is.
  if (!tipo.isValid() || cella.metaType() == tipo) return cella;
  if (cella.typeId() == QMetaType::QString) {
    // Numbers and dates typed as text go through the platform's readers instead of Qt's own
    // conversion; text they cannot read is reported as not fitting. Other target types go on to
    // the general conversion below.
    const QString t = cella.toString().trimmed();
    switch (tipo.id()) {
      case QMetaType::Double:
      case QMetaType::Float:
        if (const auto n = leggiNumero(t)) return QVariant(*n);
        return std::nullopt;
      case QMetaType::QDate:
        if (const auto d = leggiData(t)) return QVariant(*d);
        return std::nullopt;
      default: break;
    }
  }
  QVariant v = cella;
  if (tipo.id() == QMetaType::QString && cella.typeId() == QMetaType::Double) {
    // Codes typed as numbers in the sheet: 1234 rather than "1234.0".
    return QVariant(QString::number(cella.toDouble(), 'g', 15));
  }
  if (!v.convert(tipo)) return std::nullopt;
  return v;
}

}  // namespace

TabellaEsportazione TabellaDaModello(const QAbstractItemModel& modello) {
  TabellaEsportazione t;
  const QSqlRecord rec = recordDi(modello);
  const int colonne = modello.columnCount();
  for (int c = 0; c < colonne; ++c) {
    t.colonne.append(nomeColonna(modello, rec, c));
    t.tipi.append(tipoColonna(modello, rec, c));
  }
  // Worked out once for the whole table, since the answer depends on the column and not on the
  // row.
  const QVector<bool> fisse = colonneCharFisse(modello, rec);
  for (int r = 0; r < modello.rowCount(); ++r) {
    QVariantList riga;
    riga.reserve(colonne);
    for (int c = 0; c < colonne; ++c) riga.append(cellaModello(modello, r, c, fisse.value(c)));
    t.righe.append(std::move(riga));
  }
  return t;
}

QString CampoToCSV(const QAbstractItemModel& modello, int riga, const QString& campo) {
  if (riga < 0 || riga >= modello.rowCount()) return {};
  const QSqlRecord rec = recordDi(modello);
  // The first column with that name is used, compared without case as in ScriviCSV, so both give
  // the same text for the same field.
  for (int c = 0; c < modello.columnCount(); ++c)
    if (nomeColonna(modello, rec, c).compare(campo, Qt::CaseInsensitive) == 0)
      return ValoreToCSV(cellaModello(modello, riga, c, colonneCharFisse(modello, rec).value(c)),
                         tipoColonna(modello, rec, c));
  return {};
}

bool EsportaCSV(const QAbstractItemModel& prima, const QAbstractItemModel* seconda,
                const QStringList& campi, const QString& nomeFile) {
  // A missing second table becomes an empty one, which adds no rows.
  return ScriviCSV(TabellaDaModello(prima), seconda ? TabellaDaModello(*seconda) : TabellaEsportazione{},
                   campi, nomeFile);
}

QString NomeFileExcelScritto(const QString& nomeFile) {
  // The added letter follows the case of the name's extension: ".XLS" becomes ".XLSX".
  const QString estensione = QFileInfo(nomeFile).suffix();
  // The suffix is the end of the name, so adding one letter is enough. Only an all-capital "XLS"
  // gets a capital: "a.Xls" becomes "a.Xlsx". Names already in .xlsx pass unchanged.
  if (estensione.compare(u"xls", Qt::CaseInsensitive) == 0)
    return nomeFile + (estensione == u"XLS" ? u'X' : u'x');
  return nomeFile;
}

bool EsportaExcelSuFile(const TabellaEsportazione& tabella, const QString& nomeFile, QString* errore) {
  // The final name is settled first, so the workbook opened for its existing sheets is the same
  // file that is saved at the end.
  const QString file = NomeFileExcelScritto(PercorsoLocale(nomeFile));
  CartellaExcel excel;
  // An older workbook that cannot be read is not replaced: its sheets would be lost.
  if (QFileInfo::exists(file) && !excel.apri(file, errore)) return false;
  ScriviFoglioDati(excel, tabella);
  return excel.salva(file, errore);
}

namespace {

// Opens the workbook on the wanted sheet (the first when it has no such sheet): 0, or -1 when
// the file is missing, -2 when it cannot be read.
int apriFoglio(const QString& nomeFile, int numeroFoglio, CartellaExcel& excel) {
  const QString file = PercorsoLocale(nomeFile);
  // This test precedes the closing, so with -1 the caller's workbook is left as it was.
  if (!QFileInfo(file).isFile()) return -1;
  excel.chiudi();
  if (!excel.apri(file)) return -2;
  if (!excel.selezionaFoglio(numeroFoglio)) excel.selezionaFoglio(1);
  return 0;
}

}  // namespace

int ImportaExcelInDataSet(const QString& nomeFile, int numeroFoglio, CartellaExcel& excel,
                          QAbstractItemModel& destinazione) {
  // Any failure returns before the rows are removed, so an unreadable file does not empty the
  // destination.
  if (const int esito = apriFoglio(nomeFile, numeroFoglio, excel)) return esito;
  const FoglioExcel& foglio = *excel.foglioAttivo();
  const int ultima = foglio.ultimaRiga();

  if (destinazione.rowCount() > 0) destinazione.removeRows(0, destinazione.rowCount());
  const QSqlRecord rec = recordDi(destinazione);
  const int colonne = destinazione.columnCount();
  QList<QMetaType> tipi;
  // Only an SQL record supplies types; for other models they stay invalid and cells are stored
  // unconverted.
  for (int c = 0; c < colonne; ++c) tipi.append(c < rec.count() ? rec.field(c).metaType() : QMetaType());
  // Row 1 is taken as the headings, the layout ScriviFoglioDati writes.
  for (int r = 2; r <= ultima; ++r) {
    const int riga = destinazione.rowCount();
    if (!destinazione.insertRows(riga, 1)) break;
    for (int c = 0; c < colonne; ++c) {
      // Every column gets a value, null when the cell is empty or does not fit, so that even a
      // blank sheet row is posted as a record.
      const QVariant cella = foglio.cella(r, c + 1);
      const auto v = cella.isValid() ? adattaAlCampo(cella, tipi[c]) : std::nullopt;
      // QVariant built from a type alone is a null of that type, so the column keeps its type even
      // without a value.
      destinazione.setData(destinazione.index(riga, c), v ? *v : QVariant(tipi[c]), Qt::EditRole);
    }
  }
  excel.chiudi();
  return 0;
}

// ---- datasets -----------------------------------------------------------------------------

QMetaType TipoCampoQt(TipoDato tipo) {
  // These types steer both the CSV text and the fitting of sheet cells. Decimale and Reale share
  // double and so print alike; Blob maps to bytes, which ValoreToCSV writes as empty.
  switch (tipo) {
    case TipoDato::Intero: return QMetaType::fromType<int>();
    case TipoDato::Intero64: return QMetaType::fromType<qint64>();
    case TipoDato::Decimale:
    case TipoDato::Reale: return QMetaType::fromType<double>();
    case TipoDato::Testo:
    case TipoDato::Memo: return QMetaType::fromType<QString>();
    case TipoDato::Data: return QMetaType::fromType<QDate>();
    case TipoDato::DataOra: return QMetaType::fromType<QDateTime>();
    case TipoDato::Ora: return QMetaType::fromType<QTime>();
    case TipoDato::Booleano: return QMetaType::fromType<bool>();
    case TipoDato::Blob: return QMetaType::fromType<QByteArray>();
    case TipoDato::Altro: break;
  }
  return {};
}

TabellaEsportazione TabellaDaDataSet(const DataSet& dataset) {
  TabellaEsportazione t;
  if (!dataset.Active()) return t;
  // Holds the dataset index behind each exported column: if field 1 of three is calculated, the
  // list is 0, 2. The rows below are read through it to stay in step with the names and types.
  QList<int> campi;
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    const CampoDataSet& c = dataset.Field(i);
    if (c.Calcolato) continue;
    campi.append(i);
    t.colonne.append(c.Nome);
    t.tipi.append(TipoCampoQt(c.Tipo));
  }
  const int righe = dataset.RecordCount();
  t.righe.reserve(righe);
  for (int r = 0; r < righe; ++r) {
    QVariantList riga;
    riga.reserve(campi.size());
    for (int i : campi) riga.append(dataset.ValoreRiga(r, i));
    t.righe.append(std::move(riga));
  }
  return t;
}

QString CampoToCSV(const DataSet& dataset, const QString& campo) {
  const int i = dataset.FindField(campo);
  // Unlike the table export, this does not leave out calculated fields: one asked for by name is
  // written.
  if (i < 0 || !dataset.Active() || dataset.RecNo() < 0) return {};
  return ValoreToCSV(dataset.Value(i), TipoCampoQt(dataset.Field(i).Tipo));
}

bool EsportaCSV(const DataSet& prima, const DataSet* seconda, const QStringList& campi,
                const QString& nomeFile) {
  return ScriviCSV(TabellaDaDataSet(prima), seconda ? TabellaDaDataSet(*seconda) : TabellaEsportazione{},
                   campi, nomeFile);
}

int ImportaExcelInDataSet(const QString& nomeFile, int numeroFoglio, CartellaExcel& excel,
                          DataSet& destinazione) {
  if (const int esito = apriFoglio(nomeFile, numeroFoglio, excel)) return esito;
  const FoglioExcel& foglio = *excel.foglioAttivo();
  const int ultima = foglio.ultimaRiga();

  // The dataset is closed only once the workbook is open, so results -1 and -2 leave it as it was.
  destinazione.Close();
  if (!destinazione.Open()) {
    excel.chiudi();
    return -3;
  }
  for (int r = 2; r <= ultima; ++r) {
    if (!destinazione.Append()) continue;
    for (int i = 0; i < destinazione.FieldCount(); ++i) {
      const CampoDataSet& campo = destinazione.Field(i);
      if (campo.Calcolato) continue;
      // The sheet column follows the field's index with calculated fields counted, so the column
      // facing a calculated field is passed over, not given to the next one.
      const QVariant cella = foglio.cella(r, i + 1);
      // An empty cell leaves the field as Append set it, whereas the model import stores an
      // explicit null.
      if (!cella.isValid()) continue;
      if (const auto v = adattaAlCampo(cella, TipoCampoQt(campo.Tipo))) destinazione.SetValue(i, *v);
    }
    // Cancelling drops the refused record, so the next row starts a new one; the import goes on
    // and still returns 0.
    if (!destinazione.Post()) destinazione.Cancel();
  }
  excel.chiudi();
  return 0;
}

}  // namespace orv
