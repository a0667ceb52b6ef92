/*
 * Brings a document in from a spreadsheet, by two routes. ImportaCorpoXLS adds rows to the open
 * document from a plain sheet whose first row names the fields, with defaults for what is absent.
 * XLSToDocumento loads a whole workbook made of titled blocks: it looks for the same document in
 * the archive, finds or creates subjects, items and jobs in one transaction, and only then refills
 * the head and rows in memory. Each of these master records keeps its old and new id, and that
 * pairing translates the references in head and rows, so the master data must be written first.
 */
#include "documents/output/ImportaXLS.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "core/util/Arrotondamenti.h"
#include "core/util/FileCsvExcel.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

enum class Tipo { Numero, Testo, Data };

// The headers of row 1 in capitals; the last column of a name wins, as TrovaColonnaExcel finds.
QHash<QString, int> Intestazioni(const FoglioExcel& T) {
  QHash<QString, int> colonne;
  // Columns run from left to right and insert replaces, so a name found in columns 2 and 5 gives
  // 5.
  for (int c = 1; c <= T.ultimaColonna(); ++c) {
    const QString nome = T.cella(1, c).toString().trimmed().toUpper();
    if (!nome.isEmpty()) colonne.insert(nome, c);
  }
  return colonne;
}

// The cell as the field's kind, or nothing when it is empty or does not read as one.
QVariant Cella(const FoglioExcel& T, int riga, int colonna, Tipo tipo) {
  const QVariant v = T.cella(riga, colonna);
  // A cell of blanks counts as empty, so the caller's default applies.
  if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) return {};
  switch (tipo) {
    case Tipo::Testo:
      return v.toString();
    case Tipo::Numero: {
      bool ok = false;
      const double d = v.toDouble(&ok);
      if (ok) return d;
      const std::optional<double> n = leggiNumero(v.toString());
      return n ? QVariant(*n) : QVariant();
    }
    case Tipo::Data: {
      if (v.metaType().id() == QMetaType::QDate) return v;
      if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
      bool ok = false;
      const double seriale = v.toDouble(&ok);
      // Spreadsheet serials count days from 30 December 1899: 45292 is 1 January 2024. The cast
      // drops the fraction, which is the time of day.
      if (ok) return QDate(1899, 12, 30).addDays(static_cast<qint64>(seriale));
      const std::optional<QDate> d = leggiData(v.toString());
      return d ? QVariant(*d) : QVariant();
    }
  }
  return {};
}

}  // namespace

QString CodiceIvaPredefinito(const TDMDocumento_RK& doc) {
  // Takes the lowest code among those flagged as default. A failed query, no flagged row or a
  // blank code all lead to the fixed code at the end.
  QSqlQuery q(doc.connessione());
  q.setForwardOnly(true);
  if (q.exec(QStringLiteral("select first 1 CODICE from ALIVA where PREDEF = 'S' order by CODICE")) &&
      q.next()) {
    const QString c = q.value(0).toString().trimmed();
    if (!c.isEmpty()) return c;
  }
  return QStringLiteral("022");
}

// Appends one row to the document body from sheet row riga_xls and returns whether it was posted.
// The head needs a current record, since several defaults come from it.
bool InserisciRigaXLS(TDMDocumento_RK& doc, const FoglioExcel& T, int riga_xls,
                      const QString& appoiva) {
  MemTable& testa = *doc.TMemTesta();
  MemTable& d = *doc.TMemDett();
  const QHash<QString, int> colonne = Intestazioni(T);
  if (!d.Append()) return false;
  // The sheet wins if it has the column and the cell reads as the wanted kind; a missing column,
  // an empty cell and an unreadable one all fall back to the default.
  const auto metti = [&](const char* campo, Tipo tipo, const QVariant& predefinito) {
    const QString nome = QString::fromLatin1(campo);
    const auto c = colonne.constFind(nome);
    QVariant v = c == colonne.constEnd() ? QVariant() : Cella(T, riga_xls, *c, tipo);
    d.SetValue(nome, v.isValid() ? v : predefinito);
  };
  // These four do not go through metti, so sheet columns of the same name are ignored.
  d.SetValue("PROGRESSIVO", 0);
  d.SetValue("RIFTESTA", testa.Value("PROGRESSIVO"));
  d.SetValue("NRIGA", doc.UltimaRiga);
  d.SetValue("PROVENIENZA", 0);
  for (const char* c : {"RIGAPADRE", "ARTICOLO", "QTA", "PREZZO", "SCONTO1", "SCONTO2", "SCONTO3",
                        "QTAEVASA", "COSTONETTOUNIT"})
    metti(c, Tipo::Numero, 0);
  metti("TIPORIGA", Tipo::Testo, QStringLiteral("A"));
  for (const char* c :
       {"DESCRIZIONE", "CONTABILITA", "CONTABILITA_DESCR", "LOTTO", "NSERIE", "CODCOMPOSTO"})
    metti(c, Tipo::Testo, QString());
  metti("UM", Tipo::Testo, QStringLiteral("PZ"));
  metti("CODIVAART", Tipo::Testo, appoiva);
  metti("DATACONSEGNA", Tipo::Data, QDate::currentDate());
  for (const char* c : {"CALCOLALO", "STAMPALO", "PRZFISSO"}) metti(c, Tipo::Testo, "S");
  for (const char* c : {"NASCONDIPREZZI", "ODC", "OAF", "FIXEVASA"}) metti(c, Tipo::Testo, "N");
  metti("MOVMAG", Tipo::Testo, testa.Value("MOVMAG"));
  metti("MAG", Tipo::Testo, testa.Value("MOVMAG"));
  metti("AGE", Tipo::Numero, testa.Value("AGE"));
  metti("PROVV", Tipo::Numero, testa.Value("PROVVBASE"));
  metti("ANNO", Tipo::Numero, testa.Value("COMPETENZA"));
  metti("LTIPODOC", Tipo::Testo, testa.Value("TIPODOC"));
  // Unlike the fields above, these amounts are touched only if the sheet has their column; an
  // empty cell in an existing column still writes 0.
  for (const char* c : {"PREZZONETTO", "TOTPARZ", "TOTCOSTO", "IMPORTOPROVV"})
    if (colonne.contains(QString::fromLatin1(c))) metti(c, Tipo::Numero, 0);

  // LTIPODOC, from the sheet or the head, decides both flags and overwrites what was read for them
  // above: a row of type ODC gets ODC = S and OAF = N.
  const QString ltipo = d.Value("LTIPODOC").toString().trimmed();
  d.SetValue("ODC", ltipo == QLatin1String("ODC") ? "S" : "N");
  d.SetValue("OAF", ltipo == QLatin1String("OAF") ? "S" : "N");

  // The item completes what the sheet left out.
  const qint64 articolo = d.Value("ARTICOLO").toLongLong();
  // Zero counts as missing for cost and price, blanks for the two texts; one gap among the four is
  // enough to make the row incomplete.
  const bool completa = !d.Value("CODCOMPOSTO").toString().trimmed().isEmpty() &&
                        !d.Value("DESCRIZIONE").toString().trimmed().isEmpty() &&
                        d.Value("COSTONETTOUNIT").toDouble() != 0 &&
                        d.Value("PREZZO").toDouble() != 0;
  if (articolo > 0 && !completa) {
    QSqlQuery q(doc.connessione());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from ARTICOLI where PROGRESSIVO = ?"));
    q.addBindValue(articolo);
    if (q.exec() && q.next()) {
      const auto v = [&q](const QString& c) { return q.value(c); };
      if (!q.next()) {
        if (d.Value("CODCOMPOSTO").toString().trimmed().isEmpty())
          d.SetValue("CODCOMPOSTO", v("CODCOMPOSTO"));
        if (d.Value("DESCRIZIONE").toString().trimmed().isEmpty())
          d.SetValue("DESCRIZIONE", v("DESCRIZIONE"));
        if (d.Value("COSTONETTOUNIT").toDouble() == 0) {
          const double przqta = v("PRZQTA").toDouble();
          d.SetValue("COSTONETTOUNIT",
                     przqta != 0 ? v("COSTONETTISSIMO").toDouble() / przqta
                                 : v("COSTONETTISSIMO").toDouble());
        }
        if (d.Value("PREZZO").toDouble() == 0) {
          bool ok = false;
          int listino = testa.Value("LISTINO").toString().trimmed().toInt(&ok);
          if (!ok) listino = 1;
          if (listino < 1) {
            d.SetValue("PREZZO", d.Value("COSTONETTOUNIT"));
            d.SetValue("PREZZONETTO", d.Value("COSTONETTOUNIT"));
            for (const char* s : {"SCONTO1", "SCONTO2", "SCONTO3"}) d.SetValue(s, 0);
          } else {
            double prezzo = v(QStringLiteral("PV%1").arg(std::min(listino, 8))).toDouble();
            RoundMio(prezzo, 2, "v");
            d.SetValue("PREZZO", prezzo);
          }
        }
      }
    }
  }
  doc.CalcolaPrzQta();
  if (d.Post()) return true;
  // A row that cannot be posted is withdrawn, so the table is not left with a half-entered record.
  d.Cancel();
  return false;
}

bool ImportaCorpoXLS(TDMDocumento_RK& doc, const QString& file_source) {
  // Read once and handed to each row, instead of one query per row.
  const QString iva = CodiceIvaPredefinito(doc);
  CartellaExcel excel;
  if (!ApriFileExcel(file_source, excel, 1) || !excel.foglioAttivo()) return false;
  const FoglioExcel& T = *excel.foglioAttivo();
  MemTable& d = *doc.TMemDett();
  const int ultima = T.ultimaRiga();
  std::unique_ptr<Avanzamento> avanzamento;
  // Sheets of ten rows or fewer run without a progress window, so avanzamento may be null and is
  // tested at each use.
  if (ultima > 10) {
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Importazione da foglio XLS...");
    // Row 1 holds the headers, so a sheet ending at row 50 has 49 steps.
    r.massimo = ultima - 1;
    r.annullabile = true;
    avanzamento = doc.interazione().ApriAvanzamento(r);
  }
  // From here on EnableControls has to be reached, which is why the loop leaves with break and not
  // with return.
  d.DisableControls();
  for (int riga = 2; riga <= ultima; ++riga) {
    // Cancelling stops before the next row; rows already entered stay and the function still
    // returns true.
    if (avanzamento && avanzamento->Annullato()) break;
    // The result is not used: a row that fails is left out and the next ones go on.
    InserisciRigaXLS(doc, T, riga, iva);
    if (avanzamento) avanzamento->Avanza();
  }
  d.EnableControls();
  if (avanzamento) avanzamento->Chiudi();
  return true;
}

}  // namespace orv

// --- a document workbook --------------------------------------------------------------------

namespace orv {
namespace {

// A table of the receiving database: its columns in order, with their types.
struct TabellaDb {
  QString nome;
  QStringList colonne;
  // Parallel to colonne: the type at index i belongs to the column at index i.
  QList<QMetaType> tipi;
  // Returns -1 for an unknown column. The search is case-sensitive, and Struttura stores the names
  // in capitals.
  int Indice(const QString& c) const { return colonne.indexOf(c); }
};

bool Struttura(const QSqlDatabase& db, const QString& nome, TabellaDb& t) {
  QSqlQuery q(db);
  // The impossible condition returns no rows but still describes the columns. A table name cannot
  // be bound as a parameter, so it is joined into the text; the callers pass literals.
  if (!q.exec("select * from " + nome + " where 1 = 0")) return false;
  const QSqlRecord r = q.record();
  t.nome = nome;
  for (int i = 0; i < r.count(); ++i) {
    t.colonne << r.fieldName(i).toUpper();
    t.tipi << r.field(i).metaType();
  }
  return !t.colonne.isEmpty();
}

// A cell as the column's type; nothing when empty or when it does not fit.
QVariant PerColonna(const QVariant& cella, QMetaType tipo) {
  if (!cella.isValid() || cella.isNull()) return {};
  // Only a truly empty string counts as empty here; blanks in a text column are kept, unlike in
  // Cella.
  if (cella.metaType().id() == QMetaType::QString && cella.toString().isEmpty()) return {};
  switch (tipo.id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
      if (cella.metaType().id() == QMetaType::QDate) return cella;
      if (cella.metaType().id() == QMetaType::QDateTime) return cella.toDateTime().date();
      bool ok = false;
      const double seriale = cella.toDouble(&ok);
      if (ok) return QDate(1899, 12, 30).addDays(static_cast<qint64>(seriale));
      const std::optional<QDate> d = leggiData(cella.toString());
      return d ? QVariant(*d) : QVariant();
    }
    case QMetaType::QString:
      return cella.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    default: {
      // Binary columns are not read from a cell and give nothing, which Inserisci binds as null.
      // The other types that end up here receive a double, whole numbers included.
      if (tipo.id() == QMetaType::QByteArray) return {};
      bool ok = false;
      const double d = cella.toDouble(&ok);
      if (ok) return d;
      const std::optional<double> n = leggiNumero(cella.toString());
      return n ? QVariant(*n) : QVariant();
    }
  }
}

// The data rows of a block: two rows below its title, up to the first empty first column.
QList<QVector<QVariant>> Blocco(const FoglioExcel& f, const QString& titolo, int colonne) {
  QList<QVector<QVariant>> righe;
  int inizio = 0;
  // Stops at the first row whose first cell is the title, in capitals or not. Rows count from 1,
  // so 0 can stand for not found.
  for (int r = 1; r <= f.ultimaRiga() && inizio == 0; ++r)
    if (f.cella(r, 1).toString().trimmed().compare(titolo, Qt::CaseInsensitive) == 0) inizio = r;
  if (inizio == 0) return righe;
  // The row after the title is skipped without being read: a title in row 10 puts the first record
  // in row 12.
  for (int r = inizio + 2; r <= f.ultimaRiga(); ++r) {
    if (f.cella(r, 1).toString().trimmed().isEmpty()) break;
    QVector<QVariant> v(colonne);
    // Cells are taken by position, shifted by one because sheet columns count from 1.
    for (int c = 0; c < colonne; ++c) v[c] = f.cella(r, c + 1);
    righe << v;
  }
  return righe;
}

// One record of a block with its receiving table: values by column name, the old id and the
// id it has in this database.
struct Record {
  // Points to the caller's description of the table, which must live as long as the record.
  const TabellaDb* tabella = nullptr;
  QVector<QVariant> celle;
  // Stays 0 until ScriviAnagrafiche has found or created the record.
  qint64 nuovo = 0;
  QVariant Valore(const QString& c) const {
    // Cells are matched to the receiving table's columns by position, so the block must list them
    // in the same order. An unknown column gives an invalid value, which Id reads as 0.
    const int i = tabella->Indice(c);
    return i < 0 ? QVariant() : PerColonna(celle.value(i), tabella->tipi.at(i));
  }
  qint64 Id(const QString& c) const { return Valore(c).toLongLong(); }
  QString Testo(const QString& c) const { return Valore(c).toString(); }
};

QList<Record> Records(const FoglioExcel& f, const QString& titolo, const TabellaDb& t) {
  QList<Record> r;
  for (const QVector<QVariant>& celle : Blocco(f, titolo, static_cast<int>(t.colonne.size())))
    r.append(Record{&t, celle, 0});
  return r;
}

// Carries an error text out of the nested helpers to XLSToDocumento, which rolls back and shows
// it.
class ErroreImportazione {
 public:
  explicit ErroreImportazione(QString t) : testo(std::move(t)) {}
  QString testo;
};

// The procedure is selected from like a table and its first column is the new id. No row counts as
// a failure too, since the record cannot be stored without an id.
qint64 NuovoId(const QSqlDatabase& db, const QString& procedura) {
  QSqlQuery q(db);
  if (!q.exec("select * from " + procedura) || !q.next())
    throw ErroreImportazione(TestoErrore(q.lastError()));
  return q.value(0).toLongLong();
}

// Inserts the record with its columns by name, `fissi` in place of theirs.
void Inserisci(const QSqlDatabase& db, const Record& r, const QHash<QString, QVariant>& fissi) {
  const TabellaDb& t = *r.tabella;
  QStringList nomi, segnaposti;
  QVariantList valori;
  // Names, placeholders and values grow in the same loop, so the k-th value belongs to the k-th
  // placeholder.
  for (int i = 0; i < t.colonne.size(); ++i) {
    const QString& c = t.colonne.at(i);
    // Quoted names are matched exactly, which suits identifiers stored in capitals and allows
    // reserved words.
    nomi << QLatin1Char('"') + c + QLatin1Char('"');
    segnaposti << QStringLiteral("?");
    // New ids and translated references replace the workbook's; a column without a usable cell is
    // bound as null.
    valori << (fissi.contains(c) ? fissi.value(c) : r.Valore(c));
  }
  QSqlQuery q(db);
  if (!q.prepare("insert into " + t.nome + " (" + nomi.join(", ") + ") values (" +
                 segnaposti.join(", ") + ")"))
    throw ErroreImportazione(TestoErrore(q.lastError()));
  for (int k = 0; k < valori.size(); ++k) q.bindValue(k, valori[k]);
  if (!q.exec()) throw ErroreImportazione(TestoErrore(q.lastError()));
}

// An invalid result means that no row was found; a database error throws instead, so the two are
// not confused.
QVariant Primo(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw ErroreImportazione(TestoErrore(q.lastError()));
  for (int k = 0; k < valori.size(); ++k) q.bindValue(k, valori[k]);
  if (!q.exec()) throw ErroreImportazione(TestoErrore(q.lastError()));
  return q.next() ? q.value(0) : QVariant();
}

// Searches by the id the record had in the workbook and returns the first match; the pointer is
// good only while the list is unchanged. The optional second field is compared trimmed.
const Record* Cerca(const QList<Record>& r, const QString& campo, qint64 id,
                    const QString& campo2 = QString(), const QString& valore2 = QString()) {
  for (const Record& x : r)
    if (x.Id(campo) == id && (campo2.isEmpty() || x.Testo(campo2).trimmed() == valore2.trimmed()))
      return &x;
  return nullptr;
}

// The subjects, items with their links and jobs of the workbook, found or created.
void ScriviAnagrafiche(const QSqlDatabase& db, QList<Record>& soggetti, QList<Record>& articoli,
                       const QList<Record>& connessioni, QList<Record>& commesse) {
  // Subjects come first, as jobs refer to them by id. Existing rows are reused unchanged; only
  // what is not found is inserted.
  for (Record& s : soggetti) {
    // A stored subject matches on VAT number with a blank tax code, on tax code with a blank VAT
    // number, or on both, with the same TIPOSOGG in each case. IDENTIFICATIVO must agree as well.
    const QVariant trovato = Primo(
        db,
        "select PROGRESSIVO from (select * from SOGGETTI where TIPOSOGG = ? and PIVA = ? and "
        "((CFISC = '') or (CFISC is null)) union select * from SOGGETTI where TIPOSOGG = ? and "
        "CFISC = ? and ((PIVA = '') or (PIVA is null)) union select * from SOGGETTI where "
        "TIPOSOGG = ? and PIVA = ? and CFISC = ?) where IDENTIFICATIVO = ?",
        {s.Testo("TIPOSOGG"), s.Testo("PIVA"), s.Testo("TIPOSOGG"), s.Testo("CFISC"),
         s.Testo("TIPOSOGG"), s.Testo("PIVA"), s.Testo("CFISC"), s.Testo("IDENTIFICATIVO")});
    if (trovato.isValid()) {
      s.nuovo = trovato.toLongLong();
      continue;
    }
    s.nuovo = NuovoId(db, QStringLiteral("SP_GEN_SOGGETTI_ID"));
    Inserisci(db, s, {{"PROGRESSIVO", s.nuovo}});
  }
  // A code repeated in the block is inserted once: the second record finds the row the first one
  // added on the same connection.
  for (Record& a : articoli) {
    const QVariant trovato =
        Primo(db, "select PROGRESSIVO from ARTICOLI where CODCOMPOSTO = ?", {a.Testo("CODCOMPOSTO")});
    if (trovato.isValid()) {
      a.nuovo = trovato.toLongLong();
      continue;
    }
    a.nuovo = NuovoId(db, QStringLiteral("SP_GEN_ARTICOLI_ID"));
    Inserisci(db, a, {{"PROGRESSIVO", a.nuovo}});
    // Links are written only for items created here, since an item already present has left the
    // loop turn with continue. They are picked by the old item id and stored with the new one.
    for (const Record& c : connessioni)
      if (c.Id("PROGRESSIVOART") == a.Id("PROGRESSIVO"))
        Inserisci(db, c,
                  {{"ID", NuovoId(db, QStringLiteral("SP_GEN_CONNESSIONI_ID"))},
                   {"PROGRESSIVOART", a.nuovo}});
  }
  // Translates an old subject id; one that is not in the workbook is passed through as it is.
  const auto soggetto = [&soggetti](const QVariant& vecchio) {
    const Record* s = Cerca(soggetti, QStringLiteral("PROGRESSIVO"), vecchio.toLongLong());
    return s && s->nuovo != 0 ? QVariant(s->nuovo) : vecchio;
  };
  for (Record& j : commesse) {
    const QVariant committente = soggetto(j.Valore("COMMITTENTE"));
    const QVariant finale = soggetto(j.Valore("CLIENTEFINALE"));
    // Jobs are compared after translation, because the stored ones carry this database's subject
    // ids.
    const QVariant trovato = Primo(
        db, "select ID from CANTIERI where COMMITTENTE = ? and CLIENTEFINALE = ? and CODICESTR = ?",
        {committente, finale, j.Testo("CODICESTR")});
    if (trovato.isValid()) {
      j.nuovo = trovato.toLongLong();
      continue;
    }
    j.nuovo = NuovoId(db, QStringLiteral("SP_GEN_CANTIERI_ID"));
    QHash<QString, QVariant> fissi = {{"ID", j.nuovo},
                                      {"COMMITTENTE", committente},
                                      {"INDIRIZZOCOMMITTENTE", soggetto(j.Valore("INDIRIZZOCOMMITTENTE"))},
                                      {"CLIENTEFINALE", finale},
                                      {"INDIRIZZOCLIENTE", soggetto(j.Valore("INDIRIZZOCLIENTE"))}};
    const qint64 padre = j.Id("PARENTID");
    if (padre > 0) {
      // The parent has a new id only if it was handled earlier in this loop, so parents have to
      // precede their children in the block; otherwise PARENTID keeps the workbook's value.
      const Record* p = Cerca(commesse, QStringLiteral("ID"), padre);
      if (p && p->nuovo != 0 && p->nuovo != p->Id("ID")) fissi.insert("PARENTID", p->nuovo);
    }
    Inserisci(db, j, fissi);
  }
}

// Fills the dataset's current record from a sheet row by position; what does not fit is skipped.
void RiempiPerPosizione(MemTable& t, const FoglioExcel& f, int riga) {
  // Field c belongs to sheet column c + 1. Calculated fields are skipped without shifting the
  // others, so the sheet must keep a column for them.
  for (int c = 0; c < t.FieldCount(); ++c) {
    if (t.Field(c).Calcolato) continue;
    const QVariant v = f.cella(riga, c + 1);
    if (!v.isValid() || v.isNull()) continue;
    const TipoDato tipo = t.Field(c).Tipo;
    QVariant valore = v;
    if (tipo == TipoDato::Data || tipo == TipoDato::DataOra) {
      // Date-time fields receive the date alone, without the time.
      valore = PerColonna(v, QMetaType(QMetaType::QDate));
    } else if (tipo != TipoDato::Testo && tipo != TipoDato::Memo && tipo != TipoDato::Blob) {
      valore = PerColonna(v, QMetaType(QMetaType::Double));
    }
    // An unreadable cell leaves the field with the value it had after Append.
    if (valore.isValid()) t.SetValue(c, valore);
  }
}

}  // namespace

bool XLSToDocumento(TDMDocumento_RK& doc, const QString& nf) {
  if (!QFileInfo(nf).isFile()) return false;
  CartellaExcel excel;
  if (!ApriFileExcel(nf, excel, 1) || !excel.foglioAttivo()) return false;
  const FoglioExcel& f = *excel.foglioAttivo();
  QSqlDatabase db = doc.connessione();
  Interazione& ui = doc.interazione();
  MemTable& testa = *doc.TMemTesta();
  MemTable& righe = *doc.TMemDett();
  const auto posizione = [&testa](const char* campo) {
    return testa.FindField(QString::fromLatin1(campo)) + 1;
  };
  // The head record is in row 3. These keys are read straight from the sheet, before the memory
  // tables are touched, so a refusal below leaves the open document as it was.
  const QString tipodoc = f.cella(3, posizione("TIPODOC")).toString().trimmed();
  const QString numerazione = f.cella(3, posizione("NUMERAZIONE")).toString().trimmed();
  const QVariant anno = f.cella(3, posizione("ANNO"));
  const QString descrizione = f.cella(3, posizione("_DESCRTIPODOC")).toString().trimmed();

  TabellaDb tSoggetti, tArticoli, tConnessioni, tCommesse;
  // All four structures are needed before the blocks can be read, as they give the columns and
  // their order.
  if (!Struttura(db, "SOGGETTI", tSoggetti) || !Struttura(db, "ARTICOLI", tArticoli) ||
      !Struttura(db, "CONNESSIONI", tConnessioni) || !Struttura(db, "CANTIERI", tCommesse))
    return false;
  QList<Record> soggetti = Records(f, "ANAGRAFICHE_DOCUMENTO", tSoggetti);
  QList<Record> articoli = Records(f, "ANAGRAFICA_ARTICOLI", tArticoli);
  // The links need no new id for later use and stay const; the other three lists are filled in
  // with theirs.
  const QList<Record> connessioni = Records(f, "CONNESSIONI_ARTICOLI", tConnessioni);
  QList<Record> commesse = Records(f, "COMMESSE_DOCUMENTO", tCommesse);

  {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Type, number and year together identify a document. The check comes before the transaction,
    // so a duplicate found here writes nothing.
    q.prepare("select first 1 1 from DOCT where TIPODOC = ? and NUMERAZIONE = ? and ANNO = ?");
    q.addBindValue(tipodoc);
    q.addBindValue(numerazione);
    q.addBindValue(anno.toInt());
    if (q.exec() && q.next()) {
      ui.Messaggio(QStringLiteral("Si sta cercando di importare un documento già presente in "
                                  "archivio.\rL'operazione NON è consentita per motivi di "
                                  "sicurezza.\r") +
                       descrizione + QStringLiteral(" nr. ") + numerazione +
                       QStringLiteral("  anno: ") + anno.toString(),
                   TMErrore, QStringLiteral("Ok"));
      return false;
    }
  }

  // The master data in one transaction: a failure leaves none of it.
  TransazioneFb transazione(db);
  try {
    ScriviAnagrafiche(db, soggetti, articoli, connessioni, commesse);
    QString errore;
    // A commit that fails is thrown as well, so it takes the same way out as a failed insert.
    if (!transazione.conferma(&errore)) throw ErroreImportazione(errore);
  } catch (const ErroreImportazione& e) {
    transazione.annulla();
    ui.Messaggio(QStringLiteral("Importazione del documento non riuscita.\r") + e.testo, TMErrore,
                 QStringLiteral("Ok"));
    return false;
  }

  // By now the master data is committed; a failure from here on does not take it back.
  testa.Close();
  righe.Close();
  if (!testa.Open() || !righe.Open() || !testa.Append()) return false;
  // The loading tag is on only while the cells are copied; the translated values below are set
  // with the tag back at 0.
  testa.Tag = TDMDocumento_RK::TagCaricamento;
  RiempiPerPosizione(testa, f, 3);
  testa.Tag = 0;
  testa.SetValue("PROGRESSIVO", 0);
  // The subject must agree on both the old id and IDENTIFICATIVO; without a match the workbook's
  // value stays.
  if (const Record* s = Cerca(soggetti, "PROGRESSIVO", testa.Value("FILIDESTDOC").toLongLong(),
                              "IDENTIFICATIVO", testa.Value("ID_CLI").toString());
      s && s->nuovo != 0)
    testa.SetValue("FILIDESTDOC", s->nuovo);
  if (testa.Value("FILIDESTMERCE").toLongLong() > 0)
    if (const Record* s = Cerca(soggetti, "PROGRESSIVO", testa.Value("FILIDESTMERCE").toLongLong(),
                                "IDENTIFICATIVO", testa.Value("ID_CLI2").toString());
        s && s->nuovo != 0)
      testa.SetValue("FILIDESTMERCE", s->nuovo);
  const QString percorso = testa.Value("COMMESSA").toString().trimmed();
  if (!percorso.isEmpty()) {
    QStringList nuovo;
    // COMMESSA is a path of job ids joined by dots. If job 12 became 40 and 15 became 41, "12.15"
    // turns into "40.41"; a numeric part without a record keeps its number.
    for (const QString& parte : percorso.split(u'.')) {
      const qint64 vecchio = parte.trimmed().toLongLong();
      const Record* j = Cerca(commesse, "ID", vecchio);
      nuovo << QString::number(j ? j->nuovo : vecchio);
    }
    testa.SetValue("COMMESSA", nuovo.join(u'.'));
  }

  int inizio = 0;
  for (int r = 1; r <= f.ultimaRiga() && inizio == 0; ++r)
    if (f.cella(r, 1).toString().trimmed() == QLatin1String("DETTAGLIO_DOCUMENTO")) inizio = r;
  // Without the title the loop starts past the last row and does not run; with the title in row 20
  // the first record is in row 22.
  for (int r = inizio == 0 ? f.ultimaRiga() + 1 : inizio + 2; r <= f.ultimaRiga(); ++r) {
    if (f.cella(r, 1).toString().trimmed().isEmpty()) break;
    if (!righe.Append()) break;
    RiempiPerPosizione(righe, f, r);
    // Both ids are reset like the head's, as they come from the workbook and not from this
    // database.
    righe.SetValue("PROGRESSIVO", 0);
    righe.SetValue("RIFTESTA", 0);
    const qint64 articolo = righe.Value("ARTICOLO").toLongLong();
    // Only a positive item number is translated; one missing from the items block is kept.
    if (articolo > 0)
      if (const Record* a = Cerca(articoli, "PROGRESSIVO", articolo); a && a->nuovo > 0)
        righe.SetValue("ARTICOLO", a->nuovo);
    // A row that cannot be posted is dropped and the import goes on.
    if (!righe.Post()) righe.Cancel();
  }
  // The head record is left appended, with no Post in this function.
  return true;
}

}  // namespace orv
