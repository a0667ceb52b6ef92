/*
 * Builds the yearly stock inventory as rows of type Riga and keeps them in a memory table that the
 * frame's commands rewrite. CalcolaInventario either loads a stored year or carries the last
 * stored one forward and adds the document movements; the other loaders take stock from the item
 * archive, a drop or a workbook. Almost all of them work on a list of Riga and hand it to Riempi,
 * which replaces the table's content. The flags consolidabile and deconsolidabile, set by Calcola
 * or InitFrame, decide which of the two database commands will run. Storing a year matters to
 * later ones, because its closing stock becomes their opening load.
 */
#include "masterdata/prices/Inventario.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/CopiaDataSet.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

// One inventory row outside the table. The zero defaults are relied on: CalcolaInventario reaches
// rows with righe[art], so an item first met in a movement starts from empty totals.
struct Riga {
  int anno = 0;
  qint64 articolo = 0;
  QString codice, descrizione, gruppo;
  double qtaCar = 0, qtaScar = 0, valCar = 0, valScar = 0;
  // Derived figures: loads minus unloads, average cost of one unit, and the value of what remains.
  double rimanenza = 0, medio = 0, valRimanenza = 0;
  QString pos1, pos2;
};

const char* const kCampi[] = {"ANNO",         "ARTICOLO",     "CODCOMPOSTO", "DESCRIZIONE",
                              "GRUPPOMERC",   "TOT_QTA_CAR",  "TOT_QTA_SCAR", "TOT_VAL_CAR",
                              "TOT_VAL_SCAR", "RIMANENZA",    "VAL_MEDIO_UNIT", "VAL_RIMANENZA",
                              "POSIZIONE1",   "POSIZIONE2"};

// RoundMio changes the variable it is given; v is a copy, so the caller's number stays as it was.
double Arrotonda(double v, int decimali) {
  RoundMio(v, decimali, QStringLiteral("v"));
  return v;
}

// Needs the four totals already updated. Only loads set the average cost; the value of the unloads
// plays no part. With 15 pieces loaded for 90 and 3 unloaded, 12 remain at 6 each, worth 72.
// Unloads beyond the loads give a negative stock and a negative value.
void Ricalcola(Riga& r) {
  r.rimanenza = r.qtaCar - r.qtaScar;
  // Without loads there is nothing to divide by, so cost and value are both 0 even when the stock
  // is negative.
  r.medio = r.qtaCar > 0 ? Arrotonda(r.valCar / r.qtaCar, 5) : 0;
  r.valRimanenza = Arrotonda(r.rimanenza * r.medio, 2);
}

// The values go into the table by position, so their order must stay that of the fields in
// StrutturaInventario. A field added there needs its value here, in DaTabella and in Consolidati.
QVector<QVariant> Valori(const Riga& r) {
  return {r.anno,     r.articolo,     r.codice,  r.descrizione, r.gruppo,
          r.qtaCar,   r.qtaScar,      r.valCar,  r.valScar,     r.rimanenza,
          r.medio,    r.valRimanenza, r.pos1,    r.pos2};
}

// Reads row k by field name without moving the table's current row.
Riga DaTabella(const MemTable& t, int k) {
  const auto v = [&t, k](const char* c) { return t.ValoreRiga(k, t.FindField(QLatin1String(c))); };
  Riga r;
  r.anno = v("ANNO").toInt();
  r.articolo = v("ARTICOLO").toLongLong();
  r.codice = v("CODCOMPOSTO").toString();
  r.descrizione = v("DESCRIZIONE").toString();
  r.gruppo = v("GRUPPOMERC").toString();
  r.qtaCar = v("TOT_QTA_CAR").toDouble();
  r.qtaScar = v("TOT_QTA_SCAR").toDouble();
  r.valCar = v("TOT_VAL_CAR").toDouble();
  r.valScar = v("TOT_VAL_SCAR").toDouble();
  r.rimanenza = v("RIMANENZA").toDouble();
  r.medio = v("VAL_MEDIO_UNIT").toDouble();
  r.valRimanenza = v("VAL_RIMANENZA").toDouble();
  r.pos1 = v("POSIZIONE1").toString();
  r.pos2 = v("POSIZIONE2").toString();
  return r;
}

// Replaces the whole content and leaves the first row current. Rows to be kept must be in the
// list, which is why callers take a copy with Righe before adding or filtering.
void Riempi(MemTable& t, const QList<Riga>& righe) {
  t.EmptyTable();
  QVector<QVector<QVariant>> v;
  v.reserve(righe.size());
  for (const Riga& r : righe) v << Valori(r);
  t.AggiungiRighe(v);
  t.Refresh();
  t.First();
}

// A copy of the rows, independent of the table: ConsolidaClick uses it to put the table back after
// a failure.
QList<Riga> Righe(const MemTable& t) {
  QList<Riga> l;
  for (int k = 0; k < t.RecordCount(); ++k) l << DaTabella(t, k);
  return l;
}

// The stored rows of a consolidated year, by item.
QMap<qint64, Riga> Consolidati(TDM_RK& dm, int anno) {
  // The map is keyed by item, so later movements find their row directly and the final list comes
  // out in item order. A query that fails gives an empty map, the same as a year with no rows.
  QMap<qint64, Riga> m;
  QSqlQuery q(dm.Connessione);
  if (!ApriControllato(q, QStringLiteral("Select * from INV_CONSOLIDATO where ANNO=?"), {anno}))
    return m;
  // Columns are found by name because "select *" promises no particular order.
  const QSqlRecord rec = q.record();
  const auto c = [&q, &rec](const char* n) { return q.value(rec.indexOf(QLatin1String(n))); };
  while (q.next()) {
    Riga r;
    r.anno = c("ANNO").toInt();
    r.articolo = c("ARTICOLO").toLongLong();
    r.codice = c("CODCOMPOSTO").toString();
    r.descrizione = c("DESCRIZIONE").toString();
    r.gruppo = c("GRUPPOMERC").toString();
    r.qtaCar = c("TOT_QTA_CAR").toDouble();
    r.qtaScar = c("TOT_QTA_SCAR").toDouble();
    r.valCar = c("TOT_VAL_CAR").toDouble();
    r.valScar = c("TOT_VAL_SCAR").toDouble();
    r.rimanenza = c("RIMANENZA").toDouble();
    r.medio = c("VAL_MEDIO_UNIT").toDouble();
    r.valRimanenza = c("VAL_RIMANENZA").toDouble();
    m.insert(r.articolo, r);
  }
  return m;
}

// Accepts both numeric workbook cells and text, such as the quantities of a drop. A missing value
// or text that is not a number gives the default instead of an error.
double Numero(const QVariant& v, double predefinito = 0) {
  if (!v.isValid() || v.isNull()) return predefinito;
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
      v.typeId() == QMetaType::LongLong)
    return v.toDouble();
  const auto d = leggiNumero(v.toString().trimmed());
  return d ? *d : predefinito;
}

QString Testo(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::Double) {
    // A code typed as a number in a workbook arrives as a real; whole values are written without
    // decimals, so 1234 gives "1234". 12.5 takes the general conversion below.
    const double d = v.toDouble();
    if (d == qint64(d)) return QString::number(qint64(d));
  }
  return v.toString();
}

}  // namespace

// Must run before the table is opened, as the Inventario constructor does. The order of the fields
// is the one Valori follows.
void StrutturaInventario(MemTable& t) {
  t.AggiungiCampo(QStringLiteral("ANNO"), TipoDato::Intero);
  // 32 bits, so the workbook export keeps it and an exported inventory imports back.
  t.AggiungiCampo(QStringLiteral("ARTICOLO"), TipoDato::Intero);
  t.AggiungiCampo(QStringLiteral("CODCOMPOSTO"), TipoDato::Testo, 100);
  t.AggiungiCampo(QStringLiteral("DESCRIZIONE"), TipoDato::Testo, 150);
  t.AggiungiCampo(QStringLiteral("GRUPPOMERC"), TipoDato::Testo, 250);
  for (const char* c : {"TOT_QTA_CAR", "TOT_QTA_SCAR", "TOT_VAL_CAR", "TOT_VAL_SCAR", "RIMANENZA",
                        "VAL_MEDIO_UNIT", "VAL_RIMANENZA"})
    t.AggiungiCampo(QLatin1String(c), TipoDato::Reale);
  t.AggiungiCampo(QStringLiteral("POSIZIONE1"), TipoDato::Testo, 50);
  t.AggiungiCampo(QStringLiteral("POSIZIONE2"), TipoDato::Testo, 50);
  t.AggiungiIndice(QStringLiteral("ARTICOLO"));
}

void CalcolaInventario(TDM_RK& dm, MemTable& TabInve, const QDate& d, bool& consolidabile,
                       bool& deconsolidabile, quint16& anno) {
  Interazione& io = dm.interazione();
  anno = quint16(d.year());
  QDate d1(anno, 1, 1);
  QDate d2 = d;
  // Only a date of 31 December can close a year; the branch below withdraws this when the year is
  // already stored.
  consolidabile = d.month() == 12 && d.day() == 31;
  deconsolidabile = false;
  if (!TabInve.Active()) TabInve.Open();
  QVariant n;
  PrimoValore(dm.Connessione, QStringLiteral("select count(*) from INV_CONSOLIDATO where ANNO=?"),
              {int(anno)}, &n);
  QMap<qint64, Riga> righe;
  // A stored year is shown with its stored quantities and values; no movement is read for it.
  if (n.toInt() > 0) {
    consolidabile = false;
    deconsolidabile = true;
    io.Messaggio(QStringLiteral("Attenzione! E' stato trovato un inventario consolidato relativo "
                                "all'anno ") +
                     QString::number(anno) +
                     QStringLiteral(".\rVerrà caricato questo inventario senza effettuare nessun "
                                    "ricalcolo delle giacenze.\rE' possibile cancellare "
                                    "l'inventario consolidato e procedere nuovamente al calcolo."),
                 TMAvviso, QStringLiteral("Ok"));
    auto b = io.ApriAvanzamento({QStringLiteral("Caricamento del consolidato..."), 0, false});
    righe = Consolidati(dm, anno);
  } else {
    QVariant e;
    PrimoValore(dm.Connessione,
                QStringLiteral("select coalesce(max(ANNO), 0) from INV_CONSOLIDATO where ANNO<?"),
                {int(anno)}, &e);
    const int ultimo = e.toInt();
    // The movements must start right after the last stored year, or those of the years between
    // would be lost. With 2021 stored last and a date in 2024, d1 becomes 1 January 2022. With
    // nothing stored, ultimo is 0 and the count starts from 2000.
    if (anno != ultimo + 1) {
      io.Messaggio(QStringLiteral("Attenzione! NON è stato trovato un inventario consolidato "
                                  "relativo all'anno ") +
                       QString::number(ultimo) +
                       QStringLiteral(".\rL'inventario richiesto verrà comunque calcolato ma è "
                                      "possibile che questo manifesti alcune anomalie."),
                   TMAvviso, QStringLiteral("Ok"));
      d1 = ultimo == 0 ? QDate(2000, 1, 1) : QDate(ultimo + 1, 1, 1);
    }
    {
      auto b = io.ApriAvanzamento({QStringLiteral("Caricamento del consolidato..."), 0, false});
      righe = Consolidati(dm, ultimo);
    }
    // The previous year's stock is this year's first load.
    for (Riga& r : righe) {
      // Opening stock counts as a load so that it weighs in the new average cost. A stored 10
      // pieces worth 50 plus a load of 5 for 40 gives 90 over 15, that is 6 each. Items without
      // movements keep their stored cost and value.
      r.qtaCar = r.rimanenza;
      r.valCar = r.valRimanenza;
      r.qtaScar = r.valScar = 0;
    }
    QSqlQuery q(dm.Connessione);
    q.setForwardOnly(true);
    QString errore;
    // Rows of documents flagged ACQ or RAC are placed in the period by DATACREAZ, the others,
    // unflagged ones included, by DATAEMISS; hence the two dates bound twice. Rows whose MOVMAG is
    // null fail the comparison with NESSUNO and stay out.
    const bool letti = ApriControllato(
        q,
        QStringLiteral(
            "select D.ARTICOLO, D.CODCOMPOSTO, upper(D.MOVMAG), sum(D.QTA), sum(D.TOTPARZ) from "
            "DOCD D join DOCT T on T.PROGRESSIVO=D.RIFTESTA where D.ARTICOLO>0 and "
            "upper(D.MOVMAG)<>'NESSUNO' and ((coalesce(T.TIPODOC_FLAG, '') in ('ACQ', 'RAC') and "
            "T.DATACREAZ>=? and T.DATACREAZ<=?) or (coalesce(T.TIPODOC_FLAG, '') not in ('ACQ', "
            "'RAC') and T.DATAEMISS>=? and T.DATAEMISS<=?)) group by D.ARTICOLO, D.CODCOMPOSTO, "
            "upper(D.MOVMAG)"),
        {d1, d2, d1, d2}, &errore);
    if (!letti) io.Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    auto b = io.ApriAvanzamento({QStringLiteral("Processo movimenti dell'anno..."), 0, true});
    while (letti && q.next()) {
      if (b && b->Annullato()) break;
      const qint64 art = q.value(0).toLongLong();
      // One item can come back several times, once for each code and movement kind, so the totals
      // are added up and never assigned.
      Riga& r = righe[art];
      r.articolo = art;
      r.anno = anno;
      const QString mov = q.value(2).toString().trimmed();
      if (mov == QLatin1String("CARICO")) {
        r.qtaCar += q.value(3).toDouble();
        r.valCar += q.value(4).toDouble();
      } else if (mov == QLatin1String("SCARICO")) {
        r.qtaScar += q.value(3).toDouble();
        r.valScar += q.value(4).toDouble();
      }
      // Run after each group: the figures are right whichever group of the item comes last.
      Ricalcola(r);
    }
  }
  // The items' codes, groups, descriptions and locations.
  {
    auto b = io.ApriAvanzamento({QStringLiteral("Associazione articoli..."), int(righe.size()), true});
    QSqlQuery a(dm.Connessione);
    a.setForwardOnly(true);
    // This also runs for a stored year, so its codes, groups and descriptions are the current ones
    // of ARTICOLI. A row whose item is no longer there keeps the stored texts.
    if (ApriControllato(a, QStringLiteral("select A.PROGRESSIVO, A.CODCOMPOSTO, A.GRUPPOMERC, "
                                          "substring(A.DESCRIZIONE from 1 for 100), C.ARTICOLO, "
                                          "C.POSIZIONE1, C.POSIZIONE2 from ARTICOLI A left join "
                                          "COLLOCAZIONI C on C.ARTICOLO=A.PROGRESSIVO"))) {
      while (a.next()) {
        if (b && b->Annullato()) break;
        // Uses find because righe[...] would add an empty row for each item of the archive that
        // has no stock or movement.
        const auto it = righe.find(a.value(0).toLongLong());
        if (it == righe.end()) continue;
        it->codice = a.value(1).toString();
        it->gruppo = a.value(2).toString();
        it->descrizione = a.value(3).toString();
        // The left join gives null here when the item has no location; the positions stored with
        // the consolidated year then stay.
        if (!a.value(4).isNull()) {
          it->pos1 = a.value(5).toString();
          it->pos2 = a.value(6).toString();
        }
      }
    }
  }
  Riempi(TabInve, righe.values());
}

bool DataSetToXLS(DataSet& D, const QString& file_dest, bool only_fkdata, Avanzamento* Barra,
                  QString* errore) {
  CartellaExcel c;
  c.nuova(QStringLiteral("Foglio1"));
  FoglioExcel& f = c.foglio(1);
  // Holds the indexes of the fields to export, so that skipped ones leave no empty column: with
  // fields 0, 1, 2 and the second calculated, field 2 goes to column 2.
  QVector<int> campi;
  for (int i = 0; i < D.FieldCount(); ++i)
    if (!only_fkdata || !D.Field(i).Calcolato) campi << i;
  for (int k = 0; k < campi.size(); ++k) f.impostaCella(1, k + 1, D.Field(campi[k]).Nome.toUpper());
  // Owns the progress opened here and lives to the end of the function; a progress passed in
  // remains the caller's and only has its maximum set.
  std::unique_ptr<Avanzamento> propria;
  if (!Barra) {
    propria = InterazioneAttiva().ApriAvanzamento({QStringLiteral("Esportazione..."), D.RecordCount(), false});
    Barra = propria.get();
  } else {
    Barra->ImpostaMassimo(D.RecordCount());
  }
  // The walk moves the current row, so the position is saved and the linked controls are held
  // still; the position is restored before they are enabled again.
  const DataSet::Bookmark segno = D.GetBookmark();
  D.DisableControls();
  int riga = 2;
  for (bool ok = D.First(); ok && !D.Eof(); ok = D.Next(), ++riga) {
    for (int k = 0; k < campi.size(); ++k) {
      const QVariant v = D.Value(campi[k]);
      if (v.isNull()) continue;
      switch (D.Field(campi[k]).Tipo) {
        case TipoDato::Intero:
        case TipoDato::Reale:
          f.impostaCella(riga, k + 1, v.toDouble());
          break;
        case TipoDato::Testo:
        case TipoDato::Memo:
        case TipoDato::Blob:
          f.impostaCella(riga, k + 1, v.toString());
          break;
        default:
          break;
      }
    }
    if (Barra) Barra->Avanza();
  }
  D.GotoBookmark(segno);
  D.EnableControls();
  return c.salva(file_dest, errore);
}

// The fields come first, then the opening: the other methods expect a table that is already open.
Inventario::Inventario(TDM_RK& dm) : dm_(dm), tabella_(std::make_unique<MemTable>()) {
  StrutturaInventario(*tabella_);
  tabella_->Open();
}

void Inventario::Calcola(const QDate& d) {
  // The computation answers with a quint16 while the member is an int, so it goes through a local;
  // the two flags are written straight into the members.
  quint16 a = 0;
  CalcolaInventario(dm_, *tabella_, d, consolidabile, deconsolidabile, a);
  anno = a;
  data = d;
}

// Sets only the state, not the rows, which the host reaches through TInventario. Missing trailing
// parameters become false, 0 or an invalid date.
void Inventario::InitFrame(const QVariantList& parametri) {
  consolidabile = parametri.value(0).toBool();
  deconsolidabile = parametri.value(1).toBool();
  anno = parametri.value(2).toInt();
  data = parametri.value(3).toDate();
}

// With neither flag set the title falls back to the date; this is also the case after a successful
// ConsolidaClick.
QString Inventario::Titolo() const {
  if (consolidabile) return QStringLiteral("Inventario non consolidato anno: ") + QString::number(anno);
  if (deconsolidabile) return QStringLiteral("Inventario CONSOLIDATO anno: ") + QString::number(anno);
  return QStringLiteral("Inventario al: ") + formatoData(data);
}

bool Inventario::ConsolidaClick() {
  if (!consolidabile) return false;
  Interazione& io = dm_.interazione();
  // The second button, "No", ends here before anything is touched.
  if (io.Messaggio(QStringLiteral("Si è certi di voler consolidare l'inventario per l'anno: ") +
                       QString::number(anno) + QStringLiteral("?"),
                   TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante + 1)
    return false;
  // Kept whole, since the table is about to lose rows and totals and must come back if the storing
  // fails.
  const QList<Riga> prima = Righe(*tabella_);
  QList<Riga> stoccati;
  for (Riga r : prima) {
    // Items with no stock or negative stock are not stored, so they carry nothing into the
    // following year.
    if (r.rimanenza <= 0) continue;
    // Only the closing stock, cost and value are stored as figures; CalcolaInventario rebuilds the
    // opening load from RIMANENZA and VAL_RIMANENZA.
    r.qtaCar = r.qtaScar = r.valCar = r.valScar = 0;
    // Rows carried over without any movement still hold the earlier year; without this they would
    // be stored under it.
    r.anno = anno;
    stoccati << r;
  }
  // The storing function reads from the table, so the reduced rows must be in it first.
  Riempi(*tabella_, stoccati);
  // The year's rows and the locations they carry are stored together, or nothing is.
  TransazioneFb tr(dm_.Connessione);
  QString errore;
  bool ok = SalvaDataSetSuDB(*tabella_, QStringLiteral("INV_CONSOLIDATO"), dm_.Connessione,
                             {QStringLiteral("ANNO"), QStringLiteral("ARTICOLO")}, &errore);
  for (const Riga& r : stoccati) {
    if (!ok) break;
    // Rows without any position are skipped, otherwise the statement would blank a location
    // already recorded for the item.
    if (r.articolo <= 0 || (r.pos1.trimmed().isEmpty() && r.pos2.trimmed().isEmpty())) continue;
    ok = EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update or insert into COLLOCAZIONI (ARTICOLO, "
                                          "POSIZIONE1, POSIZIONE2) values (?, ?, ?) matching "
                                          "(ARTICOLO)"),
                           {r.articolo, r.pos1, r.pos2}, &errore);
  }
  // A failed commit goes through the same undoing as a failed statement.
  if (ok) ok = tr.conferma(&errore);
  if (!ok) {
    tr.annulla();
    Riempi(*tabella_, prima);
    io.Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // Both commands now refuse to run until Calcola or InitFrame sets the flags again.
  consolidabile = deconsolidabile = false;
  return true;
}

bool Inventario::DeconsolidaClick(bool& chiudi) {
  // Cleared first, so that each early return leaves the window open.
  chiudi = false;
  if (!deconsolidabile) return false;
  Interazione& io = dm_.interazione();
  const QString a = QString::number(anno);
  if (io.Messaggio(QStringLiteral("Si è certi di voler eliminare l'inventario consolidato per "
                                  "l'anno: ") +
                       a +
                       QStringLiteral("?\rLa cancellazione è irreversibile ma è possibile "
                                      "ricalcolare un nuovo inventario da poter consolidare."),
                   TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante + 1)
    return false;
  QString errore;
  if (!EseguiControllato(dm_.Connessione, QStringLiteral("Delete from INV_CONSOLIDATO where ANNO=?"),
                         {anno}, &errore)) {
    io.Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // The rows are already deleted at this point, so both answers return true; "No" only asks for
  // the window to close.
  if (io.Messaggio(QStringLiteral("Si desidera ricalcolare adesso l'inventario per l'anno: ") + a +
                       QStringLiteral("?"),
                   TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante + 1) {
    chiudi = true;
    return true;
  }
  // With the year no longer stored, this recomputes it from the movements, and the 31 December
  // date makes it ready to be consolidated again.
  Calcola(QDate(anno, 12, 31));
  return true;
}

bool Inventario::CaricaGiacenze() {
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  QString errore;
  if (!ApriControllato(q, QStringLiteral("Select PROGRESSIVO, CODCOMPOSTO, DESCRIZIONE, "
                                         "GRUPPOMERC, GIAC, COSTONETTISSIMO, PRZQTA from ARTICOLI "
                                         "where INVENT='S' and GIAC>0"),
                       {}, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // The rows are read in full first because a forward-only query does not tell how many there are,
  // and the progress needs the total.
  QList<QVector<QVariant>> letti;
  while (q.next()) {
    QVector<QVariant> v(7);
    for (int k = 0; k < 7; ++k) v[k] = q.value(k);
    letti << v;
  }
  // Stays null for ten rows or fewer, hence the checks on b in the loop.
  std::unique_ptr<Avanzamento> b;
  if (letti.size() > 10)
    b = dm_.interazione().ApriAvanzamento(
        {QStringLiteral("Importazione da foglio XLS..."), int(letti.size()), true});
  QList<Riga> righe;
  for (const QVector<QVariant>& v : letti) {
    if (b && b->Annullato()) break;
    Riga r;
    r.anno = anno;
    r.articolo = v[0].toLongLong();
    r.codice = v[1].toString();
    r.descrizione = v[2].toString().left(150);
    r.gruppo = v[3].toString();
    const double giac = v[4].toDouble();
    const int przqta = v[6].toInt();
    // The archive cost refers to PRZQTA pieces: 50 for 100 pieces is 0.5 each, so a stock of 30 is
    // worth 15. A zero PRZQTA leaves the cost undivided.
    r.medio = przqta != 0 ? v[5].toDouble() / przqta : v[5].toDouble();
    // The whole stock is entered as one load with no unloads, so loads minus unloads still gives
    // the stock.
    r.rimanenza = r.qtaCar = giac;
    r.valCar = r.valRimanenza = Arrotonda(giac * r.medio, 2);
    righe << r;
    if (b) {
      b->Avanza();
      b->ImpostaTesto(QString::number(righe.size()) + QStringLiteral(" di ") +
                      QString::number(letti.size()));
    }
  }
  Riempi(*tabella_, righe);
  return true;
}

// Removes rows from the memory table only, where the local command knows them as DATASET; the
// database is not touched. An unknown choice returns before the question is asked.
bool Inventario::Elimina(const QString& quali) {
  Interazione& io = dm_.interazione();
  QString domanda, sql;
  QVariantList p;
  if (quali == QLatin1String("nulle")) {
    domanda = QStringLiteral("Eliminare dall'inventario articoli con giacenza nulla?");
    sql = QStringLiteral("delete from DATASET where RIMANENZA=0");
  } else if (quali == QLatin1String("negative")) {
    domanda = QStringLiteral("Eliminare dall'inventario articoli con giacenza negativa?");
    sql = QStringLiteral("delete from DATASET where RIMANENZA<0");
  } else if (quali == QLatin1String("gruppo")) {
    if (tabella_->IsEmpty()) return false;
    // The question shows at most 30 characters of the group, while the removal compares the full
    // name, passed as a parameter so that quotes in it do no harm.
    const QString g = tabella_->Value(QStringLiteral("GRUPPOMERC")).toString();
    domanda = QStringLiteral("Eliminare dall'inventario articoli del gruppo \"") + g.left(30) +
              QStringLiteral("\"");
    sql = QStringLiteral("delete from DATASET where GRUPPOMERC=:P0");
    p << g;
  } else if (quali == QLatin1String("tutto")) {
    domanda = QStringLiteral("Si desidera svuotare l'inventario a video?\"");
  } else {
    return false;
  }
  if (io.Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante + 1) return false;
  // Only "tutto" leaves the command unset, and the table is emptied directly.
  if (sql.isEmpty()) return tabella_->EmptyTable();
  return tabella_->EseguiComandoLocale(sql, p, false);
}

int Inventario::AccettatoreDrag(const QString& testo) {
  if (GetProvenienzaFromXML(testo) != QLatin1String("ARTICOLI_OV")) return 0;
  const auto campo = [&testo](const char* nome) {
    QStringList l;
    GetValoreCampiFromXML(QStringLiteral("ARTICOLI_OV"), QLatin1String(nome), l, testo);
    return l;
  };
  const QStringList ids = campo("PROGRESSIVO");
  // The lists run parallel to the ids. They are read with value(k), so a shorter list gives an
  // empty text instead of an access past its end.
  const QStringList qta = campo("_QTASEL"), codici = campo("CODCOMPOSTO"),
                    descrizioni = campo("DESCRIZIONE"), costi = campo("COSTONETTISSIMO"),
                    gruppi = campo("GRUPPOMERC"), p1 = campo("POSIZIONE1"), p2 = campo("POSIZIONE2");
  QList<Riga> righe = Righe(*tabella_);
  // Filled from the table and then with each added row, so an item is taken once even when it
  // appears twice in the same drop.
  QSet<qint64> presenti;
  for (const Riga& r : righe) presenti.insert(r.articolo);
  int aggiunte = 0;
  for (int k = 0; k < ids.size(); ++k) {
    const qint64 id = ids[k].trimmed().toLongLong();
    if (id <= 0 || presenti.contains(id)) continue;
    Riga r;
    r.anno = anno;
    r.articolo = id;
    r.codice = codici.value(k);
    r.descrizione = descrizioni.value(k).left(150);
    r.gruppo = gruppi.value(k);
    double q = Numero(qta.value(k));
    // A quantity that is missing, unreadable or 0 counts as one piece. A quantity of 3 at cost 2.5
    // gives a load and a stock value of 7.5.
    if (q == 0) q = 1;
    r.qtaCar = r.rimanenza = q;
    r.medio = Numero(costi.value(k));
    r.valRimanenza = r.valCar = q * r.medio;
    r.pos1 = p1.value(k);
    r.pos2 = p2.value(k);
    righe << r;
    presenti.insert(id);
    ++aggiunte;
  }
  // Refilling moves to the first row, so it is avoided when the drop added nothing.
  if (aggiunte > 0) Riempi(*tabella_, righe);
  dm_.OperazioneSuFinestra(21, 1);
  return aggiunte;
}

bool Inventario::Esporta(const QString& file, QString* errore) {
  // The header row carries the field names that Importa looks for, so the exported workbook can be
  // read back.
  return DataSetToXLS(*tabella_, file, true, nullptr, errore);
}

// Spaces around the header and its case do not count: with "Anno" and " articolo ", ARTICOLO is
// column 2.
int Inventario::GetColonna(const QStringList& intestazioni, const QString& campo) {
  int trovata = -1;
  for (int k = 0; k < intestazioni.size(); ++k)
    if (intestazioni[k].trimmed().toUpper() == campo.toUpper()) trovata = k + 1;
  return trovata;
}

bool Inventario::Importa(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toUpper();
  if (ext != QLatin1String("XLS") && ext != QLatin1String("XLSX")) return false;
  CartellaExcel c;
  // Nothing has been written yet at these early returns; the table is replaced only at the end, by
  // Riempi.
  if (!c.apri(file) || !c.selezionaFoglio(1)) return false;
  const FoglioExcel& f = *c.foglioAttivo();
  QStringList intestazioni;
  for (int k = 1; k <= f.ultimaColonna(); ++k) intestazioni << Testo(f.cella(1, k));
  const auto col = [&intestazioni](const char* n) { return GetColonna(intestazioni, QLatin1String(n)); };
  const int ultima = f.ultimaRiga();
  std::unique_ptr<Avanzamento> b;
  if (ultima - 1 > 10)
    b = dm_.interazione().ApriAvanzamento({QStringLiteral("Importazione da foglio XLS..."), ultima, true});
  QList<Riga> righe;
  for (int riga = 2; riga <= ultima; ++riga) {
    if (b && b->Annullato()) break;
    // A column absent from the sheet gives an invalid value, which Numero turns into 0 and Testo
    // into an empty text, so columns may be missing or in any order.
    const auto cella = [&](const char* n) {
      const int k = col(n);
      return k < 0 ? QVariant() : f.cella(riga, k);
    };
    Riga r;
    r.anno = int(Numero(cella("ANNO")));
    r.articolo = qint64(Numero(cella("ARTICOLO")));
    r.codice = Testo(cella("CODCOMPOSTO"));
    r.descrizione = Testo(cella("DESCRIZIONE"));
    r.gruppo = Testo(cella("GRUPPOMERC"));
    r.qtaCar = Numero(cella("TOT_QTA_CAR"));
    r.qtaScar = Numero(cella("TOT_QTA_SCAR"));
    r.valCar = Numero(cella("TOT_VAL_CAR"));
    r.valScar = Numero(cella("TOT_VAL_SCAR"));
    r.rimanenza = Numero(cella("RIMANENZA"));
    r.medio = Numero(cella("VAL_MEDIO_UNIT"));
    r.valRimanenza = Numero(cella("VAL_RIMANENZA"));
    r.pos1 = Testo(cella("POSIZIONE1"));
    r.pos2 = Testo(cella("POSIZIONE2"));
    // A row with a code but no item number is matched through the archive. Reading stops at two
    // matches, enough to know the code is shared; the item then stays 0 and the row is dropped
    // below.
    if (r.articolo == 0 && !r.codice.trimmed().isEmpty()) {
      QSqlQuery q(dm_.Connessione);
      if (ApriControllato(q, QStringLiteral("select PROGRESSIVO from ARTICOLI where CODCOMPOSTO=?"),
                          {r.codice.trimmed()})) {
        QList<qint64> trovati;
        while (q.next() && trovati.size() < 2) trovati << q.value(0).toLongLong();
        if (trovati.size() == 1) r.articolo = trovati.first();
      }
    }
    // Values present in the sheet win; the archive only fills in an empty code, an empty
    // description or a zero cost.
    if (r.articolo > 0 && (r.codice.isEmpty() || r.descrizione.isEmpty() || r.gruppo.isEmpty() ||
                           r.medio == 0 || r.valRimanenza == 0)) {
      QSqlQuery q(dm_.Connessione);
      if (ApriControllato(q, QStringLiteral("select CODCOMPOSTO, DESCRIZIONE, COSTONETTISSIMO, "
                                            "PRZQTA from ARTICOLI where PROGRESSIVO=?"),
                          {r.articolo}) &&
          q.next()) {
        if (r.codice.isEmpty()) r.codice = q.value(0).toString();
        if (r.descrizione.isEmpty()) r.descrizione = q.value(1).toString().left(150);
        if (r.medio == 0) {
          // The cost now comes from the archive, so totals that would imply another average are
          // cleared. With cost 12, PRZQTA 0 taken as 1 and a stock of 4, the value becomes 48.
          r.qtaCar = r.qtaScar = r.valCar = r.valScar = 0;
          const int przqta = q.value(3).toInt() == 0 ? 1 : q.value(3).toInt();
          r.medio = q.value(2).toDouble() / przqta;
          r.valRimanenza = Arrotonda(r.rimanenza * r.medio, 3);
        }
      }
    }
    // Rows still without an item number, such as blank lines, are left out.
    if (r.articolo >= 1) righe << r;
    if (b) {
      b->Avanza();
      b->ImpostaTesto(QString::number(riga) + QStringLiteral(" di ") + QString::number(ultima));
    }
  }
  Riempi(*tabella_, righe);
  return true;
}

}  // namespace orv
