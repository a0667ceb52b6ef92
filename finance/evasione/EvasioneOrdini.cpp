/*
 * Lists order rows in the in-memory table TOrd, takes the quantities assigned to them and turns
 * the assigned rows into new documents. Inizializza sets the parameters and the document types
 * that Query needs to build its statement and load TOrd. Quantities change through posts on TOrd:
 * RegolaRiga settles the derived columns before a post, and CalcolaDisponibilita then spreads the
 * stock left over the rows of the same article. CreaDocumenti groups the assigned rows and saves
 * one document per group. The commands on the current row write the database first and touch TOrd,
 * if at all, only after that succeeded.
 */
#include "finance/evasione/EvasioneOrdini.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <memory>

#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/DatePeriodi.h"
#include "core/util/Query.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "finance/derivati/RaccoltaMessaggi.h"
#include "platform/FormatoItaliano.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"
#include "schema/TDMTracciati.h"

namespace orv {

namespace {

// Null and blank-only values both come out as an empty string, so callers test isEmpty() alone.
QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}
double Numero(const DataSet& d, const char* campo) { return d.Value(QLatin1String(campo)).toDouble(); }
bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}
// A dialog's answer may arrive as a list or as a bare value; an empty list gives an invalid
// QVariant, which reads as empty text or an invalid date.
QVariant Primo(const QVariant& v) { return v.typeId() == QMetaType::QVariantList ? v.toList().value(0) : v; }

// Goes through text, so anything that is not a whole number, "12.5" or null included, becomes 0,
// which the parameters take as "not given".
qint64 Intero(const QVariant& v) {
  bool ok = false;
  const qint64 n = v.toString().trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

struct CampoOrd {
  const char* nome;
  TipoDato tipo;
  int dim;
};

// Query matches these names against the result columns, so a name must equal a column or alias of
// kSelezione to be loaded. _STATOEVASIONE, _QTADISP, _QTAASSEGNATA and SELEZIONATO have no such
// column: they arrive null and RegolaRiga fills them.
const QList<CampoOrd>& CampiTOrd() {
  const TipoDato I = TipoDato::Intero64, T = TipoDato::Testo, D = TipoDato::Data, N = TipoDato::Decimale,
                 R = TipoDato::Reale;
  static const QList<CampoOrd> c = {
      {"PROGR_TESTA", I, 0},   {"TIPODOC", T, 3},        {"NUMERAZIONE", T, 50},  {"DATAEMISS", D, 0},
      {"FILIDESTDOC", I, 0},   {"FILIDESTMERCE", I, 0},  {"ID_CLI", T, 25},       {"ID_CLI2", T, 25},
      {"RAGSOC1", T, 100},     {"CAP1", T, 5},           {"PROV1", T, 5},         {"RAGSOC2", T, 100},
      {"INDIRIZZO2", T, 100},  {"CITTA2", T, 100},       {"CAP2", T, 5},          {"PROV2", T, 5},
      {"PAG", T, 3},           {"BANCA", T, 27},         {"RESA", T, 3},          {"IMBA", T, 3},
      {"TRASP", T, 3},         {"CONS", T, 20},          {"CAUSALE", T, 3},       {"AGE", I, 0},
      {"RAGSOCAGENTE", T, 100}, {"COMMESSA", T, 250},    {"CODICE_COMMESSA", T, 250},
      {"RIF_ESTERNO", T, 50},  {"NOACCORPA", T, 20},     {"PROGRESSIVO", I, 0},   {"RIGAPADRE", I, 0},
      {"NRIGA", I, 0},         {"TIPORIGA", T, 1},       {"ARTICOLO", I, 0},      {"CODCOMPOSTO", T, 100},
      {"CODARTANAGRAFICO", T, 100}, {"CODICEALT", T, 50}, {"DESCRIZIONE", T, 0},  {"UM", T, 5},
      {"QTA", N, 2},           {"QTAEVASA", N, 2},       {"FIXEVASA", T, 1},      {"PREZZONETTO", R, 0},
      {"TOTPARZ", R, 0},       {"DATACONSEGNA", D, 0},   {"NOTA", T, 50},         {"GIAC", N, 2},
      {"_STATOEVASIONE", T, 1}, {"_QTADISP", R, 0},      {"_QTAASSEGNATA", R, 0}, {"SELEZIONATO", T, 1},
  };
  return c;
}

// One result row per DOCD row, with its header, type, article, job and subject beside it. It
// carries no condition of its own and ends in a blank, because Istruzione appends the where clause
// directly.
const char kSelezione[] =
    "Select doc.progressivo as progr_testa, doc.tipodoc, doc.NUMERAZIONE, doc.DATAEMISS, doc.CODICE as "
    "RIF_ESTERNO, DOC.filidestdoc, DOC.filidestmerce, doc.ragsoc1, doc.cap1, doc.prov1, doc.ragsoc2, "
    "doc.indirizzo2, doc.cap2, doc.citta2, doc.prov2, doc.id_cli, doc.id_cli2, doc.pag, doc.banca, doc.resa, "
    "doc.cons,  doc.imba, doc.trasp, doc.causale, doc.age, doc.RAGSOCAGENTE, doc.commessa, DETT.progressivo, "
    "DETT.RIGAPADRE, DETT.NRIGA, DETT.TIPORIGA, DETT.ARTICOLO, DETT.CODCOMPOSTO, DETT.DESCRIZIONE, DETT.UM, "
    "DETT.QTA, DETT.QTAEVASA, DETT.FIXEVASA, DETT.PREZZONETTO, DETT.TOTPARZ, DETT.DATACONSEGNA, DETT.NOTA, "
    "ARTI.GIAC, ARTI.CODCOMPOSTO as CODARTANAGRAFICO, ARTI.CODFORNITORE as CODICEALT, CANT.CODICECOMPLETO as "
    "CODICE_COMMESSA, SOGG.NOACCORPA, TD.DISIMPEGNA from DOCD DETT left join DOCT DOC on "
    "(doc.PROGRESSIVO=DETT.RIFTESTA) left join TIPODOCEM TD on (TD.CODICE=DOC.TIPODOC) left join ARTICOLI ARTI "
    "on (DETT.ARTICOLO=ARTI.PROGRESSIVO) left join CANTIERI CANT on (CANT.CODICECOMPLETO2=DOC.COMMESSA) left "
    "join SOGGETTI SOGG on (SOGG.PROGRESSIVO=DOC.FILIDESTDOC) ";

// Rounds to two decimals with halves going away from zero; it strips the binary noise of summed
// doubles, so 0.1 + 0.2 gives 0.3.
double Arrotonda2(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

// The positions are fixed: subject, article, document, layout. A value that is not a list, or a
// list that is too short, yields zeros, and an empty layout leaves the default in place.
ParametriEvasione ParametriEvasione::DaVariant(const QVariant& v) {
  const QVariantList l = v.toList();
  ParametriEvasione p;
  p.soggetto = Intero(l.value(0));
  p.articolo = Intero(l.value(1));
  p.documento = Intero(l.value(2));
  const QString layout = l.value(3).toString().trimmed();
  if (!layout.isEmpty()) p.layout = layout;
  return p;
}

// The field list must be complete before Open, and the two hooks are what keep the derived columns
// right whichever method posts. While Tag is 1 the stock is not recomputed after a post.
EvasioneOrdini::EvasioneOrdini(TDM_RK& dm) : dm_(dm) {
  anno1 = anno2 = QString::number(QDate::currentDate().year());
  for (const CampoOrd& c : CampiTOrd()) TOrd.AggiungiCampo(QString::fromLatin1(c.nome), c.tipo, c.dim, c.tipo == TipoDato::Decimale ? 2 : 0);
  TOrd.Open();
  TOrd.BeforePost = [this](DataSet& d) { return RegolaRiga(d); };
  TOrd.AfterPost = [this](DataSet& d) {
    if (TOrd.Tag != 1) CalcolaDisponibilita(d.Value("ARTICOLO").toLongLong());
  };
}

// Runs before a post and never refuses it: it corrects the row instead. SELEZIONATO is derived
// last because the steps above may still bring the assigned quantity back to zero.
bool EvasioneOrdini::RegolaRiga(DataSet& d) {
  for (const char* c : {"QTA", "QTAEVASA"})
    if (d.Value(QLatin1String(c)).isNull()) d.SetValue(QLatin1String(c), 0);
  // Only a null is replaced, as the figure computed by CalcolaDisponibilita must survive later
  // posts of the same row.
  if (d.Value("_QTADISP").isNull()) d.SetValue("_QTADISP", Numero(d, "GIAC"));
  // Negative quantities end here as well: RiordinaRiga can propose -3 when the article is already
  // over-assigned, and the row then stores 0.
  if (d.Value("_QTAASSEGNATA").isNull() || Numero(d, "_QTAASSEGNATA") < 0) d.SetValue("_QTAASSEGNATA", 0);
  // A row with an annotation cannot be assigned (the window beeps).
  if (Numero(d, "_QTAASSEGNATA") > 0 && !Testo(d, "NOTA").isEmpty()) {
    d.SetValue("_QTAASSEGNATA", 0);
    // The post itself still goes through, so this counter is the trace that an assignment was
    // turned down.
    ++rifiutate;
  }
  const double qta = Numero(d, "QTA"), evasa = Numero(d, "QTAEVASA");
  // With QTA 10, a QTAEVASA of 0 gives N, 4 gives P and 10 or more gives T. A row forced with
  // FIXEVASA 'S' becomes T whatever its quantities are.
  QString stato = evasa > 0 ? (qta > evasa ? QStringLiteral("P") : QStringLiteral("T")) : QStringLiteral("N");
  if (Testo(d, "FIXEVASA") == QLatin1String("S")) stato = QStringLiteral("T");
  d.SetValue("_STATOEVASIONE", stato);
  d.SetValue("SELEZIONATO", Numero(d, "_QTAASSEGNATA") > 0 ? "S" : "N");
  return true;
}

// Returns false only when the order types cannot be read. If the destination types cannot be read,
// their lists stay empty, tipoScelto becomes -1 and CreaAbilitato keeps the creation disabled.
bool EvasioneOrdini::Inizializza(const QVariant& p, QString* errore) {
  parametri = ParametriEvasione::DaVariant(p);
  // With a subject or an article given, supplier orders start ticked too; with neither, the list
  // starts from customer orders and leaves out the fulfilled rows.
  const bool qualcuno = parametri.soggetto + parametri.articolo != 0;
  tipi = {{QStringLiteral("ORDINI DA CLIENTE"), QStringLiteral("ODC"), true},
          {QStringLiteral("ORDINI A FORNITORE"), QStringLiteral("OAF"), qualcuno},
          {QStringLiteral("ORDINI TRIANGOLATI"), QStringLiteral("ODT"), false}};
  if (!qualcuno) evasi = false;
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select * from TIPODOCEM  where ((DISIMPEGNA='C') or (DISIMPEGNA='F') or "
                          "(DISIMPEGNA='T'))   and  (CODICE<>'ODC') and (CODICE<>'OAF') and (CODICE<>'ODT') "
                          "order by DISIMPEGNA"));
  if (!q.Open()) {
    if (errore) *errore = q.UltimoErrore();
    return false;
  }
  // The three built-in types are excluded by the query, so none appears twice; the ones added here
  // start unticked and are therefore filtered out by Istruzione.
  for (bool r = q.First(); r; r = q.Next()) tipi << TipoOrdine{Testo(q, "DESCRIZIONE"), Testo(q, "CODICE"), false};
  QueryDataSet d(dm_.Connessione);
  d.SetSQL(QStringLiteral("Select * from TIPODOCEM  where DISIMPEGNA='S' order by DESCRIZIONE"));
  // descrDest and tipiDest run in parallel: tipoScelto indexes both, so they must be filled and
  // cleared together.
  tipiDest.clear();
  descrDest.clear();
  if (d.Open())
    for (bool r = d.First(); r; r = d.Next()) {
      descrDest << Testo(d, "DESCRIZIONE");
      tipiDest << Testo(d, "CODICE");
    }
  IniFile ini(dm_.FILE_CONFIGURAZIONE);
  ini.carica();
  // The configured code, DDT by default, is looked up among the types just read; indexOf gives -1
  // when it is not there.
  tipoScelto = tipiDest.indexOf(ini.valore(QStringLiteral("GENERALE"), QStringLiteral("QUICKEVASIONE"),
                                           QStringLiteral("DDT")).trimmed());
  return true;
}

// Builds the statement and its named values without running it. The names are stored without the
// colon, which Query adds when binding.
bool EvasioneOrdini::Istruzione(IstruzioneElenco& is, QString* errore) const {
  const QString filtro = dm_.QUtente.value(QStringLiteral("FILTRO_RIEPORD")).toString();
  // The user's filter is joined to the SQL as text and not bound as a value, so it has to pass
  // this check before anything is built.
  if (!FiltroUtenteValido(filtro, QStringLiteral("FILTRO_RIEPORD"), errore)) return false;
  QString s = QString::fromLatin1(kSelezione);
  s += QStringLiteral(
      "where ((TD.DISIMPEGNA='C') or (TD.DISIMPEGNA='F')  or ((TD.DISIMPEGNA='T') and (DETT.RIGAPADRE>0)) or "
      "(DOC.TIPODOC='ODT'))   and (((DOC.DATAEMISS>=:D1) and (DOC.DATAEMISS<=:D2)) or (DOC.DATAEMISS is "
      "null))   and (((DETT.DATACONSEGNA>=:D3) and (DETT.DATACONSEGNA<=:D4)) or (DETT.DATACONSEGNA is null))  "
      "and (DETT.DESCRIZIONE<>'') ");
  is.valori.clear();
  // Unticked types are excluded one by one, each with its own parameter. With no subject or
  // article, T0 is OAF, T1 is ODT and the types read from the table follow from T2.
  int n = 0;
  for (const TipoOrdine& t : tipi)
    if (!t.spuntato) {
      const QString nome = QStringLiteral("T%1").arg(n++);
      s += QStringLiteral(" and (DOC.TIPODOC<>:") + nome + QStringLiteral(") ");
      is.valori << qMakePair(nome, QVariant(t.codice));
    }
  // The three switches split the rows by progress, for example with QTA 10: evasi governs QTAEVASA
  // 10 or a forced row, parziali governs 4, inevasi governs 0. Each condition removes its group
  // when its switch is off.
  if (!evasi) s += QStringLiteral("  and not((DETT.QTA<=DETT.QTAEVASA) or (DETT.FIXEVASA='S'))");
  if (!parziali)
    s += QStringLiteral("  and not((DETT.QTA>DETT.QTAEVASA) and (DETT.QTAEVASA>0) and (DETT.FIXEVASA<>'S'))");
  if (!inevasi)
    s += QStringLiteral("  and not((DETT.QTA>DETT.QTAEVASA) and (DETT.QTAEVASA=0) and (DETT.FIXEVASA<>'S'))");
  if (parametri.articolo > 0) {
    s += QStringLiteral("  and (DETT.ARTICOLO=:ART) ");
    is.valori << qMakePair(QStringLiteral("ART"), QVariant(parametri.articolo));
  }
  if (parametri.soggetto > 0) {
    s += QStringLiteral("  and (DOC.FILIDESTDOC=:SOGG) ");
    is.valori << qMakePair(QStringLiteral("SOGG"), QVariant(parametri.soggetto));
  }
  // Must be added before the wrapping below, while the aliases DOC, DETT and the others are still
  // visible to the filter.
  s += CondizioneFiltroUtente(filtro);
  if (parametri.documento > 0) {
    // Keeps just the order rows whose article also appears in the given document. The distinct
    // matters: an article listed twice there would otherwise double each matching order row. The
    // final test on ARTDOCD drops the rows without a match.
    s = QStringLiteral("Select A.* from (") + s +
        QStringLiteral(") A left join (Select distinct ARTICOLO as ARTDOCD from docd D where RIFTESTA=:DOCU) B "
                       "on A.ARTICOLO=B.ARTDOCD where B.ARTDOCD>0");
    is.valori << qMakePair(QStringLiteral("DOCU"), QVariant(parametri.documento));
  }
  QDate d1, d2, d3, d4;
  // The first period bounds the issue date, the second the delivery date. The conditions above let
  // rows with a null date through whatever the period is.
  DatePeriodo(periodo1, anno1, d1, d2);
  DatePeriodo(periodo2, anno2, d3, d4);
  is.valori << qMakePair(QStringLiteral("D1"), QVariant(d1)) << qMakePair(QStringLiteral("D2"), QVariant(d2))
            << qMakePair(QStringLiteral("D3"), QVariant(d3)) << qMakePair(QStringLiteral("D4"), QVariant(d4));
  is.sql = s;
  return true;
}

// Reloads TOrd from scratch, so the assignments not yet turned into documents are lost. If the
// user's filter is rejected it returns before touching the table, and the previous list stays.
bool EvasioneOrdini::Query(QString* errore) {
  IstruzioneElenco is;
  if (!Istruzione(is, errore)) return false;
  TDMTracciati t;
  t.Connessione = dm_.Connessione;
  for (const auto& [tabella, campo] : QList<QPair<QString, QString>>{{"CANTIERI", "CODICECOMPLETO"},
                                                                    {"CANTIERI", "CODICECOMPLETO2"},
                                                                    {"DOCT", "FILIDESTDOC"},
                                                                    {"DOCT", "DATAEMISS"},
                                                                    {"DOCD", "DATACONSEGNA"},
                                                                    {"DOCD", "ARTICOLO"}})
    t.AdeguaIndice(tabella, campo, QString());
  // Set for the whole load so that AfterPost does not sum and update the article's rows again for
  // each row. It goes back to 0 at the end on the failure path too, or later assignments would
  // stop updating the stock left.
  TOrd.Tag = 1;
  TOrd.DisableControls();
  TOrd.EmptyTable();
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  QList<QPair<QString, QVariant>> valori;
  for (const auto& [n, x] : is.valori) valori << qMakePair(":" + n, x);
  bool ok = ApriControllato(q, is.sql, ValoriSql::PerNome(valori), errore);
  if (ok) {
    const QSqlRecord rec = q.record();
    // Pairs of result column and TOrd field, worked out once before the loop; DISIMPEGNA, which
    // has no field in TOrd, is simply not copied.
    QVector<QPair<int, int>> mappa;
    for (int i = 0; i < TOrd.FieldCount(); ++i) {
      const int c = rec.indexOf(TOrd.Field(i).Nome);
      if (c >= 0) mappa << qMakePair(c, i);
    }
    QVector<QVector<QVariant>> righe;
    std::unique_ptr<Avanzamento> barra;
    if (dm_.interazione().ConSchermo())
      barra = dm_.interazione().ApriAvanzamento({QStringLiteral("Estrazione dati..."), 0, false, RichiestaAvanzamento::Finestra});
    while (q.next()) {
      QVector<QVariant> r(TOrd.FieldCount());
      for (const auto& [c, i] : mappa) {
        r[i] = q.value(c);
        // Trailing blanks are removed here, so that filters and sorting inside TOrd work on the
        // bare codes.
        if (r[i].typeId() == QMetaType::QString) r[i] = r[i].toString().trimmed();
      }
      righe << r;
    }
    ok = TOrd.AggiungiRighe(righe);
    if (!ok && errore) *errore = TOrd.UltimoErrore();
    // The row rule on every row, as a post would run it.
    EseguiSQLSuDataSet(TOrd, QStringLiteral("Update DATASET set _QTAASSEGNATA=0"), QVariantList{}, QVariantList{}, true);
    if (barra) barra->Chiudi();
  }
  TOrd.First();
  TOrd.EnableControls();
  TOrd.Tag = 0;
  return ok;
}

// Stock left is GIAC minus what is assigned on all the rows of the article, this one included:
// with GIAC 10 and two rows assigned 3 and 4, both show 3. The rows therefore compete for the same
// stock, and a change on one must reach the others.
void EvasioneOrdini::CalcolaDisponibilita(qint64 articolo) {
  // The list goes in holding the name of the wanted column and comes back holding its value.
  QVariantList r{QStringLiteral("T1")};
  EseguiSQLSuDataSet(TOrd, QStringLiteral("select sum(_QTAASSEGNATA) as T1 from DATASET where ARTICOLO=:P0"),
                     QVariantList{articolo}, QVariantList{TipoParametro::Intero}, r, false);
  const double t1 = Arrotonda2(r.value(0).toDouble());
  EseguiSQLSuDataSet(TOrd, QStringLiteral("Update DATASET set _QTADISP=GIAC-:P1 where ARTICOLO=:P0"),
                     QVariantList{articolo, t1}, QVariantList{TipoParametro::Intero, TipoParametro::Reale}, false);
}

void EvasioneOrdini::CalcolaDisponibilitaRigaCorrente() {
  if (RigaCorrente()) CalcolaDisponibilita(TOrd.Value("ARTICOLO").toLongLong());
}

// The guard of the commands that act on one row: a table that is closed or empty, or a row without
// an id, makes them return without effect.
bool EvasioneOrdini::RigaCorrente() const {
  return TOrd.Active() && !TOrd.IsEmpty() && TOrd.Value("PROGRESSIVO").toLongLong() != 0;
}

// Moves TOrd's cursor as a side effect; CreaDocumenti relies on this to read the row's values
// afterwards.
bool EvasioneOrdini::PosizionaSu(qint64 riga) { return TOrd.Locate(QStringLiteral("PROGRESSIVO"), riga); }

// Code 1 assigns the proposed quantity, 3 assigns it or clears an existing assignment, and any
// other code clears. On a closed table it only opens it.
void EvasioneOrdini::RiordinaRiga(int cosa) {
  if (!TOrd.Active()) {
    TOrd.Open();
    return;
  }
  if (TOrd.IsEmpty()) return;
  // The lesser of stock left and quantity still to deliver: an unassigned row with _QTADISP 6, QTA
  // 10 and QTAEVASA 2 gets min(6, 8) = 6.
  const double c = std::min(Numero(TOrd, "_QTADISP"), Numero(TOrd, "QTA") - Numero(TOrd, "QTAEVASA"));
  double v = 0;
  if (cosa == 1) v = c;
  else if (cosa == 3) v = Numero(TOrd, "_QTAASSEGNATA") > 0 ? 0 : c;
  if (!InModifica(TOrd)) TOrd.Edit();
  TOrd.SetValue("_QTAASSEGNATA", v);
  TOrd.Post();
}

// The quantity is not capped at the residue or at the stock; an excess is only shown by
// ColoreAssegnataRiga. On a row with a note RegolaRiga sets it back to 0, which shows in rifiutate
// and not in the result.
bool EvasioneOrdini::Assegna(double qta) {
  if (!RigaCorrente()) return false;
  if (!InModifica(TOrd)) TOrd.Edit();
  TOrd.SetValue("_QTAASSEGNATA", qta);
  return TOrd.Post();
}

// Reads by row index, so painting the grid does not move the cursor.
ColoreCella EvasioneOrdini::ColoreDisponibileRiga(int riga) const {
  if (riga < 0 || riga >= TOrd.RecordCount()) return {};
  const auto v = [&](const char* c) { return TOrd.ValoreRiga(riga, TOrd.FindField(QLatin1String(c))); };
  const double a = v("_QTAASSEGNATA").toDouble();
  // What is still uncovered once the assignment is counted: QTA 10, QTAEVASA 2 and 3 assigned
  // leave 5. With _QTADISP 7 the cell is green, with 4 yellow, with 0 red; a note makes it red
  // too, because such a row cannot be assigned.
  double r = v("QTA").toDouble() - v("QTAEVASA").toDouble() - a;
  if (r < 0 || v("FIXEVASA").toString().trimmed() == QLatin1String("S") ||
      v("_STATOEVASIONE").toString().trimmed() == QLatin1String("T"))
    r = 0;
  if (!(r > 0 || a > 0)) return {};
  const double d = v("_QTADISP").toDouble();
  if (d <= 0 || !v("NOTA").toString().trimmed().isEmpty()) return {ColoreCella::Rosso, true};
  if (r <= d) return {ColoreCella::Verde, true};
  return {ColoreCella::Giallo, false};
}

ColoreCella EvasioneOrdini::ColoreAssegnataRiga(int riga) const {
  if (riga < 0 || riga >= TOrd.RecordCount()) return {};
  const auto v = [&](const char* c) { return TOrd.ValoreRiga(riga, TOrd.FindField(QLatin1String(c))).toDouble(); };
  const double a = v("_QTAASSEGNATA");
  // Here the assignment is measured against the whole residue. With 8 still to deliver, 5 assigned
  // is yellow, 8 green and 9 red.
  const double r = std::max(0.0, v("QTA") - v("QTAEVASA"));
  if (a <= 0) return {};
  if (r > a) return {ColoreCella::Giallo, false};
  if (r == a) return {ColoreCella::Verde, true};
  return {ColoreCella::Rosso, true};
}

int EvasioneOrdini::IconaStatoRiga(int riga) const {
  if (riga < 0 || riga >= TOrd.RecordCount()) return -1;
  const auto v = [&](const char* c) { return TOrd.ValoreRiga(riga, TOrd.FindField(QLatin1String(c))).toString().trimmed(); };
  // Tested first because a forced row also has state T and would otherwise show the icon of an
  // ordinary fulfilled one.
  if (v("FIXEVASA") == QLatin1String("S")) return 150;
  const QString s = v("_STATOEVASIONE");
  return s == QLatin1String("N") ? 202 : s == QLatin1String("P") ? 203 : s == QLatin1String("T") ? 204 : -1;
}

// An empty INSEMOD_DOC counts as permission; only a value other than 'S' denies it. The range test
// covers the -1 left when no destination type was found.
bool EvasioneOrdini::CreaAbilitato() const {
  const QString insemod = dm_.QUtente.value(QStringLiteral("INSEMOD_DOC")).toString().trimmed();
  return tipoScelto >= 0 && tipoScelto < tipiDest.size() && (insemod.isEmpty() || insemod == QLatin1String("S"));
}

QString EvasioneOrdini::CaptionCrea() const {
  if (!CreaAbilitato()) return QStringLiteral("SELEZIONARE TIPO DOCUMENTO PER PROCEDERE");
  return QStringLiteral("CREA \"") + descrDest.value(tipoScelto) + QStringLiteral("\"\nPER ORDINATIVI CON QUANTITA' ASSEGNATA");
}

// Reads the header again because TOrd holds neither TIPODOC_FLAG nor the type's description. Gives
// an empty text when the header is not found.
QString EvasioneOrdini::TestoRiferimento(qint64 progrTesta) const {
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("SELECT D.PROGRESSIVO, D.TIPODOC, D.TIPODOC_FLAG, D.NUMERAZIONE, D.CODICE, D.DATAEMISS, "
                          "T.DESCRIZIONE FROM DOCT D left join TIPODOCEM T on D.TIPODOC = T.CODICE WHERE "
                          "D.PROGRESSIVO=:P0"));
  q.SetParametro("P0", progrTesta);
  if (!q.Open() || q.RecordCount() == 0) return {};
  const QString flag = Testo(q, "TIPODOC_FLAG"), codice = Testo(q, "CODICE");
  const QDate data = q.Value("DATAEMISS").toDate();
  const QString del = QStringLiteral("  del  ") + (data.isValid() ? formatoData(data) : QString());
  const QString inizio = QStringLiteral("Rif.to ") + Testo(q, "DESCRIZIONE") + QStringLiteral("  ");
  // For ACQ and RAC the CODICE takes the place of the number. For the others NUMERAZIONE leads,
  // and CODICE follows in brackets if present: 12 and A7 give "12 (A7)".
  if (flag == QLatin1String("ACQ") || flag == QLatin1String("RAC")) return inizio + codice + del;
  if (!codice.isEmpty()) return inizio + Testo(q, "NUMERAZIONE") + QStringLiteral(" (") + codice + u')' + del;
  return inizio + Testo(q, "NUMERAZIONE") + del;
}

// Works in three passes: collect the assigned rows with a grouping key, walk them opening a new
// document at each change of key, then clear the assignments that reached a saved document. Errors
// are gathered in the returned outcome, which is empty when the creation is not enabled.
EsitoDerivati EvasioneOrdini::CreaDocumenti() {
  EsitoDerivati esito;
  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm_);
  if (!servizi || !CreaAbilitato()) return esito;
  const QString tipo = tipiDest.value(tipoScelto);
  // A quantity still being typed has to be posted first, since it is the post that sets
  // SELEZIONATO.
  if (InModifica(TOrd)) TOrd.Post();
  TOrd.DisableControls();
  QVariant causaleV;
  PrimoValore(dm_.Connessione, QStringLiteral("Select CAUSALEPREDEF from TIPODOCEM where CODICE=?"), {tipo}, &causaleV);
  const QString causale = causaleV.toString().trimmed().isEmpty() ? QStringLiteral("VEN") : causaleV.toString().trimmed();
  // The assigned rows, in the sort order, as ids: the walk reads each one afresh.
  struct Assegnata {
    qint64 riga;
    QString chiave, ordine;
  };
  QList<Assegnata> righe;
  {
    MemTable& t = TOrd;
    // A row is compared only with the one before it when documents are split, so the sort is what
    // brings together rows for the same recipient and, within it, of the same order.
    t.SetIndexFieldNames(QStringLiteral("FILIDESTDOC;FILIDESTMERCE;TIPODOC;NUMERAZIONE"));
    for (bool r = t.First(); r; r = t.Next()) {
      if (Testo(t, "SELEZIONATO") != QLatin1String("S")) continue;
      QString chiave;
      if (Testo(t, "NOACCORPA") == QLatin1String("S")) {
        // For a subject marked NOACCORPA the key is the order itself, so its orders are not
        // merged. Otherwise the key is recipient plus commercial terms, and rows from different
        // orders can share a document.
        chiave = Testo(t, "TIPODOC") + Testo(t, "NUMERAZIONE") + t.Value("DATAEMISS").toDate().toString(Qt::ISODate);
      } else {
        for (const char* c : {"FILIDESTDOC", "ID_CLI", "FILIDESTMERCE", "ID_CLI2", "PAG", "BANCA", "RESA", "CONS",
                              "IMBA", "TRASP", "CAUSALE"})
          chiave += Testo(t, c);
        if (separaCommesse) chiave += Testo(t, "COMMESSA");
      }
      righe << Assegnata{t.Value("PROGRESSIVO").toLongLong(), chiave,
                         Testo(t, "FILIDESTDOC") + Testo(t, "FILIDESTMERCE") + Testo(t, "TIPODOC") + Testo(t, "NUMERAZIONE")};
    }
    t.SetIndexFieldNames(QString());
  }
  IFinestraDocumento* finestra = nullptr;
  QString nome, riferimento;
  // inCorso holds the rows already copied into the open document; if its save fails they all move
  // to nonSalvate, which decides who keeps the assignment.
  QList<qint64> inCorso, nonSalvate;
  // Saves and lets go of the open document. Clearing finestra at the end, with the test at the
  // start, makes the call harmless before the first document.
  const auto salva = [&] {
    if (!finestra) return;
    TDMDocumento_RK& doc = finestra->DBDoc();
    Interazione& prima = doc.interazione();
    RaccoltaMessaggi raccolta(prima);
    // During the save the document's messages are collected, to be reported under the order's
    // reference. The previous handler must be put back before raccolta goes out of scope, or the
    // document would keep a dangling pointer.
    doc.setInterazione(&raccolta);
    const bool ok = finestra->Salva();
    doc.setInterazione(&prima);
    for (const QString& m : raccolta.detti) esito.problemi << riferimento + QStringLiteral(": ") + QString(m).replace(u'\r', u' ');
    if (ok) {
      esito.documenti << finestra->Progressivo();
    } else {
      ++esito.nonSalvati;
      // A save that fails without saying why still leaves one line in the report.
      if (raccolta.detti.isEmpty()) esito.problemi << riferimento + QStringLiteral(": documento non salvato.");
      nonSalvate << inCorso;
    }
    inCorso.clear();
    finestra = nullptr;
  };
  QString chiavePrec, ordinePrec;
  CicloDocumento ciclo(dm_);
  for (const Assegnata& a : righe) {
    if (!PosizionaSu(a.riga)) continue;
    try {
      if (a.chiave != chiavePrec) {
        // The previous document is closed before riferimento changes, so its problems are reported
        // under its own reference.
        salva();
        chiavePrec = a.chiave;
        nome = servizi->NomeNuovoDocumento();
        bool trovata = false;
        finestra = &servizi->AllocaFinestraDocumento(nome, 0, trovata);
        riferimento = Testo(TOrd, "TIPODOC") + QStringLiteral(" nr. ") + Testo(TOrd, "NUMERAZIONE");
        TDMDocumento_RK& doc = finestra->DBDoc();
        ciclo.NuovoDocumento(doc, tipo, QString(), causale, Testo(TOrd, "FILIDESTDOC"), Testo(TOrd, "ID_CLI"),
                             Testo(TOrd, "FILIDESTMERCE"), Testo(TOrd, "ID_CLI2"), QString());
        MemTable& testa = *doc.TMemTesta();
        if (!InModifica(testa)) testa.Edit();
        // Taken from the first row of the group; in a merged group these fields are part of the
        // key, so the other rows agree on them.
        for (const char* c : {"PAG", "BANCA", "RESA", "CONS", "IMBA", "TRASP"})
          testa.SetValue(QLatin1String(c), TOrd.Value(QLatin1String(c)));
        if (separaCommesse) testa.SetValue("COMMESSA", TOrd.Value("COMMESSA"));
        finestra->Mostra();
      }
      TDMDocumento_RK& doc = finestra->DBDoc();
      MemTable& testa = *doc.TMemTesta();
      MemTable& dett = *doc.TMemDett();
      // The row's reads in one transaction (the save of the document is outside it).
      const LetturaInTransazione lettura(dm_.Connessione);
      // A change of order puts a reference row ahead of the copied ones; this is skipped when the
      // list was opened for a given document.
      if (a.ordine != ordinePrec && parametri.documento == 0) {
        ordinePrec = a.ordine;
        const QVariantList v{0, QStringLiteral("G"), TestoRiferimento(TOrd.Value("PROGR_TESTA").toLongLong()), 0,
                             QString(), 0, 0, 0, 0, QString(), 0, 0, 0, 0, QString(), QString(), QString(), QString(),
                             QStringLiteral("N")};
        doc.InserisciRigaManuale(testa, dett, v, true);
      }
      QueryDataSet r(dm_.Connessione);
      r.SetSQL(QStringLiteral("Select * from DOCD where PROGRESSIVO=:P0"));
      r.SetParametro("P0", a.riga);
      if (!r.Open() || r.RecordCount() == 0) throw ErroreDati(QStringLiteral("Riga d'ordine %1 non trovata.").arg(a.riga));
      QVariantList m{QStringLiteral("M")};
      EseguiSQLSuDataSet(dett, QStringLiteral("select max(NRIGA) as M from DATASET"), QVariantList{}, QVariantList{}, m, false);
      // Numbering goes on in steps of 10: after a last row 20 the new one is 30, and in an empty
      // detail the missing maximum reads as 0 and gives 10. It is read after the reference row is
      // inserted, so the copy lands below it.
      const int n = m.value(0).toInt();
      // The whole order row is copied and then corrected: it must not carry over the order row's
      // own id or parent, and its quantity is the assigned one, not the ordered one. PROVENIENZA
      // keeps the link to the order row.
      CopiaRecord(dett, r, false, false, 0);
      dett.SetValue("PROGRESSIVO", 0);
      dett.SetValue("RIGAPADRE", 0);
      dett.SetValue("NRIGA", n + 10);
      dett.SetValue("QTA", Numero(TOrd, "_QTAASSEGNATA"));
      dett.SetValue("PROVENIENZA", a.riga);
      dett.SetValue("MOVMAG", testa.Value("MOVMAG"));
      dett.SetValue("NOTA", QString());
      dett.SetValue("CALCOLALO", QStringLiteral("S"));
      if (!dett.Post()) throw ErroreDati(doc.UltimoErrore().isEmpty() ? dett.UltimoErrore() : doc.UltimoErrore());
      // Reached only once the row is in the detail; one that failed goes to nonSalvate through the
      // catch, and the walk continues with the next.
      inCorso << a.riga;
    } catch (const ErroreDati& x) {
      esito.problemi << riferimento + QStringLiteral(": ") + x.testo();
      nonSalvate << a.riga;
    }
  }
  // The loop saves only when the key changes, so the last document is still open here.
  salva();
  // The rows whose document was not saved keep their assignment, to be tried again.
  for (const Assegnata& a : righe) {
    if (nonSalvate.contains(a.riga) || !PosizionaSu(a.riga)) continue;
    TOrd.Edit();
    TOrd.SetValue("_QTAASSEGNATA", 0);
    // Each post also gives the quantity back to the article's _QTADISP. QTAEVASA and GIAC are not
    // reread here: they keep the values loaded by Query.
    TOrd.Post();
  }
  TOrd.First();
  TOrd.EnableControls();
  return esito;
}

bool EvasioneOrdini::PerQuantitaVisibile() const {
  return RigaCorrente() && Testo(TOrd, "TIPODOC") == QLatin1String("ODT");
}

// Closes a row without delivering the rest, by setting FIXEVASA and leaving QTAEVASA alone. A "No"
// returns false with errore untouched, unlike a database failure.
bool EvasioneOrdini::Forza(QString* errore) {
  if (!RigaCorrente()) return false;
  const qint64 id = TOrd.Value("PROGRESSIVO").toLongLong();
  const QDate data = TOrd.Value("DATAEMISS").toDate();
  const QString domanda = QStringLiteral("Considerare evasa la quantità residua (") + Testo(TOrd, "UM") + u' ' +
                          formatoNumero(Numero(TOrd, "QTA") - Numero(TOrd, "QTAEVASA"), 2) + QStringLiteral(") ") +
                          QStringLiteral("dell'ordine: ") + u'\r' + Testo(TOrd, "RAGSOC1") + u' ' + u'\r' +
                          Testo(TOrd, "TIPODOC") + QStringLiteral(" nr. ") + Testo(TOrd, "NUMERAZIONE") +
                          QStringLiteral(" del ") + (data.isValid() ? formatoData(data) : QString());
  if (dm_.interazione().Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante) return false;
  QSqlDatabase db = dm_.Connessione;
  // Flag and note share one transaction, so a failed note update also takes back the flag.
  TransazioneFb t(db);
  QString e;
  bool ok = EseguiControllato(db, QStringLiteral("Update DOCD set FIXEVASA='S' where PROGRESSIVO=?"), {id}, &e);
  if (ok && Testo(TOrd, "TIPODOC") == QLatin1String("ODT")) {
    QVariant r;
    QString nota;
    if (dm_.DoDialogs(7, QStringLiteral("Riferimento:"), QVariant(), QVariant(), QVariant(), r, true) == 1) {
      const QString risposta = Primo(r).toString();
      nota = Testo(TOrd, "NOTA").isEmpty() ? risposta : Testo(TOrd, "NOTA") + QStringLiteral(" - ") + risposta;
    }
    // The note is cut to 50 characters here, whereas PerQuantita and Annotazione refuse a longer
    // one.
    ok = EseguiControllato(db, QStringLiteral("Update DOCD set NOTA=? where PROGRESSIVO=?"),
                           {nota.left(50).trimmed(), id}, &e);
  }
  if (!ok || !t.conferma(&e)) {
    t.annulla();
    if (errore) *errore = e;
    return false;
  }
  // The row leaves the list at once, even when evasi would show fulfilled rows.
  TOrd.Delete();
  return true;
}

bool EvasioneOrdini::PerQuantita(QString* errore) {
  if (!RigaCorrente()) return false;
  const qint64 id = TOrd.Value("PROGRESSIVO").toLongLong();
  QVariant r;
  if (dm_.DoDialogs(3, QStringLiteral("UM/Quantità"), QVariant(),
                    QVariantList{Testo(TOrd, "UM"), Numero(TOrd, "QTA") - Numero(TOrd, "QTAEVASA")}, QVariant(), r,
                    true) != 1) {
    dm_.interazione().Messaggio(QStringLiteral("Operazione annullata."), TMInformazione, QStringLiteral("Ok"),
                                QStringLiteral("Info"));
    return false;
  }
  // The answer has the same shape as the proposal, unit first and quantity second.
  const double qta = r.toList().value(1).toDouble();
  QString nota = Testo(TOrd, "NOTA");
  QVariant rif;
  // This second dialog is optional: cancelling it keeps the existing note and the quantity is
  // still recorded.
  if (dm_.DoDialogs(7, QStringLiteral("Riferimento:"), QVariant(), QVariant(), QVariant(), rif, true) == 1) {
    const QString risposta = Primo(rif).toString();
    nota = nota.isEmpty() ? risposta : nota + QStringLiteral(" - ") + risposta;
  }
  // Checked before anything is written: a note the row cannot hold leaves the quantity as it was.
  if (nota.size() > 50) {
    if (errore) *errore = QStringLiteral("L'annotazione supera i 50 caratteri: nulla è stato registrato.");
    return false;
  }
  QSqlDatabase db = dm_.Connessione;
  TransazioneFb t(db);
  QString e;
  // The quantity is added in SQL, to the value the row has in the database at that moment and not
  // to the one loaded in TOrd.
  if (!EseguiControllato(db, QStringLiteral("Update DOCD set QTAEVASA=QTAEVASA+? where PROGRESSIVO=?"), {qta, id}, &e) ||
      !EseguiControllato(db, QStringLiteral("Update DOCD set NOTA=? where PROGRESSIVO=?"), {nota, id}, &e) ||
      !t.conferma(&e)) {
    t.annulla();
    if (errore) *errore = e;
    return false;
  }
  TOrd.Edit();
  TOrd.SetValue("QTAEVASA", Numero(TOrd, "QTAEVASA") + qta);
  // A note makes RegolaRiga drop any quantity assigned to this row, and the post recomputes the
  // state: 4 plus 6 out of 10 turns P into T.
  if (!nota.isEmpty()) TOrd.SetValue("NOTA", nota);
  TOrd.Post();
  return true;
}

bool EvasioneOrdini::SpostaConsegna(QString* errore) {
  if (!RigaCorrente()) return false;
  QVariant r;
  const QVariant vecchia = TOrd.Value("DATACONSEGNA");
  if (dm_.DoDialogs(5, QStringLiteral("Sposta data consegna al: "), QVariant(), QVariant(), vecchia, r, true) != 1)
    return false;
  QDate d = Primo(r).toDate();
  // An answer without a valid date falls back to the old one; if that is missing too, a null of
  // date type is written.
  if (!d.isValid()) d = vecchia.toDate();
  if (!EseguiControllato(dm_.Connessione, QStringLiteral("Update DOCD set DATACONSEGNA=? where PROGRESSIVO=?"),
                         {d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)), TOrd.Value("PROGRESSIVO")},
                         errore))
    return false;
  TOrd.Edit();
  TOrd.SetValue("DATACONSEGNA", d);
  return TOrd.Post();
}

bool EvasioneOrdini::Annotazione(QString* errore) {
  if (!RigaCorrente()) return false;
  QVariant r;
  if (dm_.DoDialogs(7, QStringLiteral("Inserisci/Modifica/Rimuovi annotazione"), QVariant(), QVariant(),
                    TOrd.Value("NOTA"), r, true) != 1)
    return false;
  // The answer replaces the whole note instead of being appended, so an empty one removes it and
  // makes the row assignable again.
  const QString nota = Primo(r).toString();
  if (nota.size() > 50) {
    if (errore) *errore = QStringLiteral("L'annotazione supera i 50 caratteri: nulla è stato registrato.");
    return false;
  }
  if (!EseguiControllato(dm_.Connessione, QStringLiteral("Update DOCD set NOTA=? where PROGRESSIVO=?"),
                         {nota, TOrd.Value("PROGRESSIVO")}, errore))
    return false;
  TOrd.Edit();
  TOrd.SetValue("NOTA", nota);
  return TOrd.Post();
}

// Changes the type of the whole order, not just of the current row. TOrd is not updated, so its
// rows show the old type until the next Query.
bool EvasioneOrdini::TrasformaOrdine(QString* errore) {
  if (!RigaCorrente()) return false;
  QVariant r;
  if (dm_.DoDialogs(4, QStringLiteral("Tipo documento di destinazione"), QVariant(), QVariant(), TOrd.Value("TIPODOC"),
                    r, true) != 1)
    return false;
  const QString tipo = Primo(r).toString().trimmed();
  if (tipo.isEmpty()) return false;
  const qint64 testa = TOrd.Value("PROGR_TESTA").toLongLong();
  QSqlDatabase db = dm_.Connessione;
  // The type is stored on the header and repeated on each detail row as LTIPODOC; the transaction
  // keeps the two from diverging.
  TransazioneFb t(db);
  QString e;
  if (!EseguiControllato(db, QStringLiteral("Update DOCT set TIPODOC=? where PROGRESSIVO=?"), {tipo, testa}, &e) ||
      !EseguiControllato(db, QStringLiteral("Update DOCD set LTIPODOC=? where RIFTESTA=?"), {tipo, testa}, &e) ||
      !t.conferma(&e)) {
    t.annulla();
    if (errore) *errore = e;
    return false;
  }
  return true;
}

}  // namespace orv
