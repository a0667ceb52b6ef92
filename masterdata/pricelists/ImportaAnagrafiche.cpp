/*
 * Loads records from the first sheet of an Excel workbook into database tables. Apri reads the
 * headers and gets the user's consent, the cell converters turn each cell into the type of its
 * table column, and one statement per row inserts or updates the record. Articles and subjects
 * share ImportaTabella, which also supplies missing keys and realigns the key generator before the
 * commit; locations have a shorter loop of their own. Links from articles to price lists are made
 * only after that commit.
 */
#include "masterdata/pricelists/ImportaAnagrafiche.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

constexpr char kDomanda[] =
    "ATTENZIONE!\rQuesta procedura è irreversibile e deve essere eseguita soltanto se si è "
    "pienamente consapevoli dello scopo per il quale la si sta eseguendo.\rProcedere con "
    "l'importazione?";

// The workbook's first sheet and its headers by name in capitals (the rightmost wins).
struct Foglio {
  CartellaExcel cartella;
  // Null until Apri sets it from cartella; the two stay in one struct so the workbook is kept as
  // long as its sheet is in use.
  const FoglioExcel* foglio = nullptr;
  QHash<QString, int> colonne;

  // Sheet columns count from 1, so -1 can stand for a header that is not there; Cella accepts it
  // and returns an invalid value, which lets callers treat columns as optional.
  int Colonna(const QString& nome) const { return colonne.value(nome.toUpper(), -1); }
  QVariant Cella(int riga, int colonna) const {
    return colonna < 0 ? QVariant() : foglio->cella(riga, colonna);
  }
  // Text made only of blanks counts as empty, while a number counts as content even when it is 0.
  // Columns without a header are checked too.
  bool RigaVuota(int riga) const {
    for (int c = 1; c <= foglio->ultimaColonna(); ++c) {
      const QVariant v = foglio->cella(riga, c);
      if (v.isValid() && !(v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return false;
    }
    return true;
  }
};

// The common start: a workbook that opens and the user's yes; null otherwise.
std::unique_ptr<Foglio> Apri(TDM_RK& dm, const QString& nf) {
  if (!QFileInfo(nf).isFile()) return nullptr;
  auto f = std::make_unique<Foglio>();
  if (!f->cartella.apri(nf) || !f->cartella.selezionaFoglio(1)) return nullptr;
  f->foglio = f->cartella.foglioAttivo();
  for (int c = 1; c <= f->foglio->ultimaColonna(); ++c) {
    const QString h = f->foglio->cella(1, c).toString().trimmed().toUpper();
    if (!h.isEmpty()) f->colonne.insert(h, c);
  }
  // Asked last, so the user is questioned only about a workbook that could be read. Any answer but
  // the first button gives null, and the callers then return with eseguita still false.
  if (dm.interazione().Messaggio(QString::fromUtf8(kDomanda), TMDomanda, QStringLiteral("Sì;No")) !=
      PrimoPulsante)
    return nullptr;
  return f;
}

std::unique_ptr<Avanzamento> Barra(TDM_RK& dm, const Foglio& f) {
  const int righe = f.foglio->ultimaRiga();
  // The count includes the header row: a sheet whose last row is 10 gets no bar, one ending at row
  // 11 does. Callers must therefore test the pointer before use.
  if (righe <= 10) return nullptr;
  return dm.interazione().ApriAvanzamento(
      {QStringLiteral("Importazione da foglio XLS..."), righe, true});
}

QString Testo(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    // A whole number is written without decimals or exponent, so a code typed as a number,
    // 8001234567890, stays "8001234567890"; 12.5 goes to the next line and gives "12.5". The 1e15
    // limit keeps the value well inside qint64 and within the digits a double holds exactly.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
  }
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  return v.toString();
}

// Empty cells and text that leggiNumero cannot read become 0, never null. ImportaTabella relies on
// this for keys: 0 means the row needs a new one.
QVariant Numero(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return 0;
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Bool) return v.toDouble();
  const auto d = leggiNumero(v.toString().trimmed());
  return d ? QVariant(*d) : QVariant(0);
}

QVariant Data(const QVariant& v) {
  // The fallback for a missing column, an empty cell or unreadable text is 1 January 2000. A cell
  // that arrives as a plain number is not converted and gets this date too.
  const QDate base(2000, 1, 1);
  if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) return v.toDate();
  if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) return v.toDateTime();
  if (v.typeId() == QMetaType::QString) {
    if (const auto d = leggiData(v.toString().trimmed())) return *d;
  }
  return base;
}

// A column of the table with how a cell fills it (TipoCampo: 0 integer, 1 decimal, 2 text,
// 3 date, -1 none).
struct ColonnaTabella {
  QString nome;
  int tipo = -1;
};

bool Colonne(TDM_RK& dm, const QString& tabella, QList<ColonnaTabella>& colonne, QString& errore) {
  QueryDataSet q(dm.Connessione);
  // The condition is never true, so the query returns no rows and only the field names and types
  // are read.
  q.SetSQL(QStringLiteral("Select * from ") + tabella + QStringLiteral(" where 1=0"));
  if (!q.Open()) {
    errore = q.UltimoErrore();
    return false;
  }
  for (int i = 0; i < q.FieldCount(); ++i) colonne << ColonnaTabella{q.Field(i).Nome, TipoCampo(q, i)};
  return true;
}

// A table column with no header in the sheet still gets a value: 0 for numbers, empty text, or the
// base date of Data. These values are also written when the row updates an existing record, not
// just when it inserts one.
QVariant ValoreCampo(const Foglio& f, int riga, const ColonnaTabella& c) {
  const int col = f.Colonna(c.nome);
  const QVariant v = f.Cella(riga, col);
  switch (c.tipo) {
    case 0:
    case 1:
      return col < 0 ? QVariant(0) : Numero(v);
    case 2:
      return Testo(v);
    case 3:
      return Data(v);
    default:
      return QVariant();
  }
}

// Records of a table keyed by PROGRESSIVO, by a generator for the rows without a key; the
// generator's restart past the highest key. `savepoint`: each row on its own.
EsitoImportazione ImportaTabella(TDM_RK& dm, const QString& nf, const QString& tabella,
                                 const QString& procedura, const QString& generatore,
                                 bool perRiga,
                                 const std::function<void(qint64 id, int riga, const Foglio&)>& dopo) {
  EsitoImportazione e;
  const auto f = Apri(dm, nf);
  if (!f) return e;
  e.eseguita = true;
  QString errore;
  QList<ColonnaTabella> colonne;
  if (!Colonne(dm, tabella, colonne, errore)) {
    e.errori << errore;
    return e;
  }
  // Position of the key among the written columns, not among all table columns, since those with
  // type -1 are left out. nomi, segni, scritte and each row's valori share this order. The table
  // must have a PROGRESSIVO column, as the statement matches on it.
  int iChiave = -1;
  QStringList nomi, segni;
  for (int i = 0; i < colonne.size(); ++i) {
    if (colonne[i].tipo < 0) continue;
    if (colonne[i].nome == QLatin1String("PROGRESSIVO")) iChiave = int(nomi.size());
    nomi << colonne[i].nome;
    segni << QStringLiteral("?");
  }
  QList<ColonnaTabella> scritte;
  for (const ColonnaTabella& c : colonne)
    if (c.tipo >= 0) scritte << c;
  const QString sql = QStringLiteral("Update or insert into ") + tabella + QStringLiteral(" (") +
                      nomi.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                      segni.join(QStringLiteral(", ")) + QStringLiteral(") matching (PROGRESSIVO)");
  const int ultima = f->foglio->ultimaRiga();
  // The keys the sheet gives, so a new key never lands on one of them.
  QSet<qint64> chiaviFoglio;
  const int colChiave = f->Colonna(QStringLiteral("PROGRESSIVO"));
  for (int r = 2; r <= ultima && colChiave > 0; ++r)
    chiaviFoglio.insert(Numero(f->Cella(r, colChiave)).toLongLong());
  // Asks the procedure again until the key is neither in the table nor in the sheet. If it yields
  // 105 for row 2 while row 9 brings its own 105, that value is passed over; otherwise row 9 would
  // overwrite the record just made. A result of 0 or less ends the search with errore empty, and
  // the row loop then supplies its own text.
  const auto nuovaChiave = [&](qint64& id) {
    for (;;) {
      QVariant v;
      if (!PrimoValore(dm.Connessione, QStringLiteral("select * from ") + procedura, {}, &v, &errore))
        return false;
      id = v.toLongLong();
      if (id <= 0) return false;
      QVariant esiste;
      if (!PrimoValore(dm.Connessione,
                       QStringLiteral("select PROGRESSIVO from ") + tabella +
                           QStringLiteral(" where PROGRESSIVO=?"),
                       {id}, &esiste, &errore))
        return false;
      if (!esiste.isValid() && !chiaviFoglio.contains(id)) return true;
    }
  };
  TransazioneFb tr(dm.Connessione);
  if (!tr.aperta()) {
    e.errori << tr.errore();
    return e;
  }
  auto barra = Barra(dm, *f);
  QList<QPair<qint64, int>> scritti;
  bool fallita = false;
  for (int r = 2; r <= ultima; ++r) {
    // A cancel only ends the loop: fallita stays false, so the rows written so far go on to be
    // committed.
    if (barra && barra->Annullato()) break;
    if (barra) barra->ImpostaPosizione(r);
    if (f->RigaVuota(r)) continue;
    QVariantList valori;
    for (const ColonnaTabella& c : scritte) valori << ValoreCampo(*f, r, c);
    qint64 id = iChiave >= 0 ? valori[iChiave].toLongLong() : 0;
    bool ok = true;
    // A key that is absent, zero, negative or unreadable is replaced, and the new one is put back
    // into valori so that the statement and the later callback use the same id.
    if (id <= 0) {
      ok = nuovaChiave(id);
      if (ok) valori[iChiave] = id;
      else if (errore.isEmpty())
        errore = QStringLiteral("Impossibile ottenere una nuova chiave.");
    }
    // With perRiga the savepoint confines a refused row: rolling back to it drops that row's work
    // alone and keeps the earlier rows in the open transaction.
    if (ok && perRiga) ok = EseguiControllato(dm.Connessione, QStringLiteral("SAVEPOINT RIGA_FOGLIO"), {}, &errore);
    if (ok) ok = EseguiControllato(dm.Connessione, sql, ValoriSql(valori), &errore);
    if (perRiga) {
      if (ok) {
        EseguiControllato(dm.Connessione, QStringLiteral("RELEASE SAVEPOINT RIGA_FOGLIO"));
      } else {
        EseguiControllato(dm.Connessione, QStringLiteral("ROLLBACK TO SAVEPOINT RIGA_FOGLIO"));
      }
    }
    if (!ok) {
      const QString testo = QStringLiteral("Errore riscontrato a riga: ") + QString::number(r) +
                            QStringLiteral("\r") + errore;
      e.errori << testo;
      dm.interazione().Messaggio(testo, TMErrore, QStringLiteral("Ok"));
      // Cleared so the next row starts clean: the key step above takes an empty errore to mean
      // that no database error was reported.
      errore.clear();
      if (!perRiga) {
        fallita = true;
        break;
      }
      continue;
    }
    scritti << qMakePair(id, r);
  }
  barra.reset();
  if (fallita) {
    tr.annulla();
    return e;
  }
  QVariant massimo, attuale;
  if (!PrimoValore(dm.Connessione,
                   QStringLiteral("select coalesce(max(PROGRESSIVO), 0) from ") + tabella, {},
                   &massimo, &errore) ||
      !PrimoValore(dm.Connessione,
                   QStringLiteral("select gen_id(") + generatore +
                       QStringLiteral(", 0) from rdb$database"),
                   {}, &attuale, &errore)) {
    e.errori << errore;
    tr.annulla();
    return e;
  }
  // Never back: keys of removed records are not given again.
  const qint64 riparti = qMax(massimo.toLongLong(), attuale.toLongLong());
  if (!EseguiControllato(dm.Connessione,
                         QStringLiteral("ALTER SEQUENCE ") + generatore +
                             QStringLiteral(" RESTART WITH ") + QString::number(riparti),
                         {}, &errore) ||
      !tr.conferma(&errore)) {
    e.errori << errore;
    dm.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return e;
  }
  // Set only after the commit, so every earlier return reports 0 rows.
  e.righe = int(scritti.size());
  if (dopo)
    for (const auto& [id, riga] : scritti) dopo(id, riga, *f);
  return e;
}

}  // namespace

EsitoImportazione ImportaAnagraficaArticoli(TDM_RK& dm, const QString& nf) {
  return ImportaTabella(
      dm, nf, QStringLiteral("ARTICOLI"), QStringLiteral("SP_GEN_ARTICOLI_ID"),
      QStringLiteral("GEN_ARTICOLI_ID"), false, [&dm](qint64 id, int riga, const Foglio& f) {
        // The links to the lists named, once the items are stored.
        for (const char* c : {"LISTINO_1", "LISTINO_2"}) {
          // Read from the sheet by header, so the table need not have these columns. A missing
          // column or blank cell gives empty text and no link is made.
          const QString listino = Testo(f.Cella(riga, f.Colonna(QLatin1String(c)))).trimmed();
          if (!listino.isEmpty()) dm.ProcessaConnessioniArticolo(id, listino, 0, false, QString());
        }
      });
}

EsitoImportazione ImportaAnagraficaSoggetti(TDM_RK& dm, const QString& nf) {
  // Passing true gives each row its own savepoint, so one refused subject does not undo the
  // others.
  return ImportaTabella(dm, nf, QStringLiteral("SOGGETTI"), QStringLiteral("SP_GEN_SOGGETTI_ID"),
                        QStringLiteral("GEN_SOGGETTI_ID"), true, {});
}

EsitoImportazione ImportaCollocazioni(TDM_RK& dm, const QString& nf) {
  EsitoImportazione e;
  const auto f = Apri(dm, nf);
  if (!f) return e;
  e.eseguita = true;
  int colArticolo = f->Colonna(QStringLiteral("ARTICOLO"));
  // ARTICOLO wins when both headers are present; PROGRESSIVO is the fallback.
  if (colArticolo < 0) colArticolo = f->Colonna(QStringLiteral("PROGRESSIVO"));
  const int col1 = f->Colonna(QStringLiteral("POSIZIONE1"));
  const int col2 = f->Colonna(QStringLiteral("POSIZIONE2"));
  // NC is stored when the column is missing or the cell has no value; a cell holding blank text
  // keeps that text.
  const auto posizione = [&f](int riga, int colonna) {
    if (colonna < 0) return QStringLiteral("NC");
    const QVariant v = f->Cella(riga, colonna);
    return v.isValid() ? Testo(v) : QStringLiteral("NC");
  };
  TransazioneFb tr(dm.Connessione);
  auto barra = Barra(dm, *f);
  QString errore;
  for (int r = 2; r <= f->foglio->ultimaRiga(); ++r) {
    if (barra && barra->Annullato()) break;
    if (barra) barra->ImpostaPosizione(r);
    if (f->RigaVuota(r)) continue;
    const QVariant articolo = colArticolo < 0 ? QVariant(0) : Numero(f->Cella(r, colArticolo));
    if (!EseguiControllato(dm.Connessione,
                           QStringLiteral("Update or insert into COLLOCAZIONI (ARTICOLO, "
                                          "POSIZIONE1, POSIZIONE2) values (?, ?, ?) matching "
                                          "(ARTICOLO)"),
                           {articolo, posizione(r, col1), posizione(r, col2)}, &errore)) {
      const QString testo = QStringLiteral("Errore riscontrato a riga: ") + QString::number(r) +
                            QStringLiteral("\r") + errore;
      e.errori << testo;
      dm.interazione().Messaggio(testo, TMErrore, QStringLiteral("Ok"));
      tr.annulla();
      // righe was counted while writing, so it must return to 0 once the transaction is undone; a
      // failed commit below does the same.
      e.righe = 0;
      return e;
    }
    ++e.righe;
  }
  barra.reset();
  if (!tr.conferma(&errore)) {
    e.errori << errore;
    e.righe = 0;
  }
  return e;
}

}  // namespace orv
