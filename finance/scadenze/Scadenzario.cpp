#include "finance/scadenze/Scadenzario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/DatePeriodi.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/OggettiDB.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "finance/pagamenti/InsePagRisc.h"
#include "finance/scadenze/GraficoScadenze.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/report/UnioneRtf.h"

namespace orv {
namespace {

constexpr int TagCaricamento = 1;
constexpr int LimitePosizionamento = 1000;
const char* const GeneratoreGruppi = "GEN_PAGRISC_ACCORPAMENTI";

qint64 Centesimi(double v) { return std::llround(v * 100.0); }
QString SenzaSpazi(const QVariant& v) { return v.toString().trimmed(); }

struct Def {
  const char* nome;
  TipoDato tipo;
  int dim;
};

// The columns of a deadline, as the list's query gives them.
const Def CampiScad[] = {
    {"PROGRESSIVO", TipoDato::Intero64, 0}, {"DATACREAZIONE", TipoDato::Data, 0},
    {"TIPOSCAD", TipoDato::Testo, 1},       {"DATA", TipoDato::Data, 0},
    {"RIFSOGG", TipoDato::Intero64, 0},     {"RAGSOC", TipoDato::Testo, 100},
    {"INDIRIZZO", TipoDato::Testo, 100},    {"CAPCITTAPROV", TipoDato::Testo, 100},
    {"PIVA", TipoDato::Testo, 25},          {"CFISC", TipoDato::Testo, 25},
    {"RIFDOC", TipoDato::Intero64, 0},      {"NUMDOC", TipoDato::Testo, 50},
    {"BANCA_INTERNA", TipoDato::Testo, 27}, {"BANCA_CLI", TipoDato::Testo, 27},
    {"DESC1", TipoDato::Testo, 100},        {"DESC2", TipoDato::Testo, 100},
    {"DESC3", TipoDato::Testo, 100},        {"IMPORTO", TipoDato::Decimale, 18},
    {"RITENUTA", TipoDato::Decimale, 18},   {"STATOPAG", TipoDato::Testo, 1},
    {"MODOPAG", TipoDato::Testo, 5},        {"PAGCONRIBA", TipoDato::Testo, 50},
    {"SOLLECITO", TipoDato::Intero, 0},     {"LIQUIDATORE", TipoDato::Intero64, 0},
    {"RS_LIQ", TipoDato::Testo, 100},       {"AGE", TipoDato::Intero64, 0},
    {"RS_AGE", TipoDato::Testo, 100},       {"PROVVIGIONE", TipoDato::Decimale, 18},
    {"ACCORPA", TipoDato::Intero64, 0},     {"TOTPAGATO", TipoDato::Decimale, 18},
    {"FISSATA", TipoDato::Testo, 1},        {"SELEZIONATO", TipoDato::Testo, 1},
};

// The list's own columns after the deadline's.
const Def CampiElenco[] = {
    {"RAGSOC_LIQ", TipoDato::Testo, 100},   {"INDIRIZZO_LIQ", TipoDato::Testo, 100},
    {"CAPCITTAPROV_LIQ", TipoDato::Testo, 115}, {"CONTAINSO", TipoDato::Intero, 0},
};

void Aggiungi(MemTable& t, const Def& d) {
  t.AggiungiCampo(QString::fromLatin1(d.nome), d.tipo, d.dim, d.tipo == TipoDato::Decimale ? 2 : 0);
}

void Definisci(MemTable& t, bool stampa) {
  AggiungiCampiScadenza(t);
  for (const Def& d : CampiElenco) Aggiungi(t, d);
  if (stampa) {
    t.AggiungiCampo(QStringLiteral("IBAN"), TipoDato::Testo, 50);
    t.AggiungiCampo(QStringLiteral("ADDINSOLUTO"), TipoDato::Decimale, 18, 2);
  }
  t.Open();
}

}  // namespace

void AggiungiCampiScadenza(MemTable& t) {
  for (const Def& d : CampiScad) Aggiungi(t, d);
}

namespace {

// The row rule before each post: an empty selection is 'N'; without a liquidator the
// deadline's own name and address stand for it.
void RegolaRiga(DataSet& t) {
  if (SenzaSpazi(t.Value("SELEZIONATO")).isEmpty()) t.SetValue("SELEZIONATO", "N");
  if (SenzaSpazi(t.Value("RAGSOC_LIQ")).isEmpty()) {
    t.SetValue("RAGSOC_LIQ", t.Value("RAGSOC"));
    t.SetValue("INDIRIZZO_LIQ", t.Value("INDIRIZZO"));
    t.SetValue("CAPCITTAPROV_LIQ", t.Value("CAPCITTAPROV"));
  }
}

const QString& QueryBase() {
  static const QString q = QStringLiteral(
      "select S.*, SO.RAGSOC as RAGSOC_LIQ, SO.INDIRIZZO as INDIRIZZO_LIQ, "
      "SO.CAP||' '||SO.CITTA||' ('||SO.PROV||')' as CAPCITTAPROV_LIQ, "
      "(Select count(P.PROGRESSIVO) from PAGRISC P where P.DESCR1 like '%INSOLUTO%' and "
      "P.RIFSCADENZE=S.PROGRESSIVO) as CONTAINSO from SCADENZE S left join SOGGETTI SO on "
      "(S.LIQUIDATORE=SO.PROGRESSIVO) ");
  return q;
}

// The movements of the cash-flow table, each with the Part's columns.
const QString& Movimenti() {
  static const QString q = QStringLiteral(
      "select cast('SCADENZA ATTIVA - '||coalesce(DESC1,'')||' ('||coalesce(RAGSOC,'')||')' as "
      "varchar(500)) as OPERAZIONE, DATA, cast(BANCA_INTERNA as varchar(50)) as CONTO, "
      "cast(IMPORTO as double precision) as ENTRATE, cast(0 as double precision) as USCITE, "
      "cast(IMPORTO as double precision) as SALDORIGA from SCADENZE where TIPOSCAD='A' "
      "union all select cast('SCADENZA PASSIVA - '||coalesce(DESC1,'')||' ('||coalesce(RAGSOC,'')"
      "||')' as varchar(500)), DATA, cast(BANCA_INTERNA as varchar(50)), cast(0 as double "
      "precision), cast(IMPORTO as double precision), cast(-IMPORTO as double precision) from "
      "SCADENZE where TIPOSCAD='P' "
      "union all select cast('PAGAMENTO - '||coalesce(DESCR1,'')||' '||coalesce(DESCR2,'') as "
      "varchar(500)), DATAPAGRISC, cast(CCINTERESSATO as varchar(50)), cast(0 as double "
      "precision), cast(-IMPORTO as double precision), cast(IMPORTO as double precision) from "
      "PAGRISC where PRP='P' "
      "union all select cast('RISCOSSIONE/ANTICIPO - '||coalesce(DESCR1,'')||' '||"
      "coalesce(DESCR2,'') as varchar(500)), DATAPAGRISC, cast(CCINTERESSATO as varchar(50)), "
      "cast(-IMPORTO as double precision), cast(0 as double precision), cast(-IMPORTO as double "
      "precision) from PAGRISC where PRP in ('R', 'A')");
  return q;
}

// A group number below every one in PAGRISC, from a generator so that two desks never share
// one: a value the generator gives that is not below the smallest is jumped past it.
qint64 NuovoGruppo(const QSqlDatabase& db, QString* errore) {
  QVariant esiste;
  if (!PrimoValore(db, QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME=?"),
                   {QString::fromLatin1(GeneratoreGruppi)}, &esiste, errore))
    return 0;
  if (!esiste.isValid() || esiste.isNull()) {
    const EsitoIstruzione e =
        EseguiDDL(db, QStringLiteral("CREATE SEQUENCE ") + QString::fromLatin1(GeneratoreGruppi));
    if (!e) {
      if (errore) *errore = e.messaggio;
      return 0;
    }
  }
  QVariant minimo, n;
  if (!PrimoValore(db, QStringLiteral("select min(NEWSCADENZARITENUTA) from PAGRISC"), {}, &minimo,
                   errore))
    return 0;
  const qint64 m = std::min<qint64>(minimo.isNull() ? 0 : minimo.toLongLong(), 0);
  const QString gen = QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(QString::fromLatin1(GeneratoreGruppi));
  if (!PrimoValore(db, gen.arg(1), {}, &n, errore)) return 0;
  qint64 v = n.toLongLong();
  if (-v >= m) {
    if (!PrimoValore(db, gen.arg(-m - v + 1), {}, &n, errore)) return 0;
    v = n.toLongLong();
  }
  return -v;
}

// A deadline read from the database as the payments engine's caller record.
bool CaricaScadenza(const QSqlDatabase& db, qint64 id, MemTable& t, QString* errore) {
  QueryDataSet q(db);
  q.SetSQL(QStringLiteral("select * from SCADENZE where PROGRESSIVO=:P0"));
  q.SetParametro(QStringLiteral("P0"), id);
  if (!q.Open()) {
    if (errore) *errore = q.UltimoErrore();
    return false;
  }
  if (q.IsEmpty()) {
    if (errore) *errore = QStringLiteral("La scadenza %1 non esiste.").arg(id);
    return false;
  }
  t.Close();
  t.PulisciCampi();
  t.CopiaStruttura(q);
  t.Open();
  t.Append();
  for (int i = 0; i < q.FieldCount(); ++i) t.SetValue(i, q.Value(i));
  t.Post();
  return true;
}

QString Descrizione(const DataSet& t) {
  return QStringLiteral("%1 (%2) del %3")
      .arg(SenzaSpazi(t.Value("DESC1")), SenzaSpazi(t.Value("RAGSOC")),
           formatoData(t.Value("DATA").toDate()));
}

}  // namespace

std::optional<QPair<double, double>> IntervalloImporti(const QString& da, const QString& a) {
  auto leggi = [](const QString& t) {
    if (t.trimmed().isEmpty()) return 0.0;
    return leggiNumero(t.trimmed()).value_or(0.0);
  };
  double i1 = leggi(da), i2 = leggi(a);
  if (i2 < i1) std::swap(i1, i2);
  if (i1 == 0 && i2 == 0) return std::nullopt;
  return QPair<double, double>(i1, i2);
}

Scadenzario::Scadenzario(TDM_RK& dm) : riba(dm), dm_(dm) {
  Definisci(TScad, false);
  Definisci(TStampaScad, true);
  // The grid shows the deadlines by due date.
  TScad.SetIndexFieldNames(QStringLiteral("DATA;PROGRESSIVO"));
  TScad.BeforePost = [](DataSet& t) {
    RegolaRiga(t);
    return true;
  };
  TStampaScad.BeforePost = TScad.BeforePost;
  for (const char* c : {"TOTATTIVE", "TOTPASSIVE", "TOTPAGA", "TOTPAGP", "TOTRA", "TOTRP", "SALDOA",
                        "SALDOP", "SALDOFIN"})
    TMemTotali.AggiungiCampo(QString::fromLatin1(c), TipoDato::Reale);
  TMemTotali.AggiungiCampo(QStringLiteral("SEGNOFIN"), TipoDato::Intero);
  TMemTotali.Open();
  for (const auto& [c, n] : {std::pair{"Data", 100}, {"RagSoc", 100}, {"Indirizzo", 100},
                             {"CapCittaProv", 100}, {"Oggetto", 250}, {"Importo", 20},
                             {"PagPrevAMezzo", 100}, {"DataScad", 12}})
    TMemSollecito.AggiungiCampo(QString::fromLatin1(c), TipoDato::Testo, n);
  TMemSollecito.Open();
  TGrafico.AggiungiCampo(QStringLiteral("OPERAZIONE"), TipoDato::Testo, 500);
  TGrafico.AggiungiCampo(QStringLiteral("DATA"), TipoDato::Data);
  TGrafico.AggiungiCampo(QStringLiteral("CONTO"), TipoDato::Testo, 50);
  for (const char* c : {"ENTRATE", "USCITE", "SALDORIGA"})
    TGrafico.AggiungiCampo(QString::fromLatin1(c), TipoDato::Reale);
  TGrafico.AggiungiCampo(QStringLiteral("ETICHETTA"), TipoDato::Testo, 20);
  TGrafico.Open();
}

void Scadenzario::Inizializza(qint64 soggetto, const QString& rs, qint64 documento, bool filtroDate) {
  filtri.perData = filtroDate;
  filtri.dal = QDate(oggi.year(), oggi.month(), 1);
  filtri.al = filtri.dal.addMonths(1).addDays(-1);
  filtri.importoDa.clear();
  filtri.importoA.clear();
  if (soggetto > 0) {
    Soggetto = soggetto;
    RS_Soggetto = rs;
  }
  if (documento > 0) {
    Documento = documento;
    filtri.perData = false;
    filtri.dal = QDate(2000, 1, 1);
    filtri.al = QDate(2100, 1, 1);
  }
}

bool Scadenzario::Istruzione(QString& sql, QList<QPair<QString, QVariant>>& valori,
                             QString* errore) const {
  valori.clear();
  sql = QueryBase();
  if (filtri.perData) {
    sql += QStringLiteral(" where S.DATA>=:D1 and S.DATA<=:D2 ");
    valori << qMakePair(QStringLiteral(":D1"), QVariant(filtri.dal))
           << qMakePair(QStringLiteral(":D2"), QVariant(filtri.al));
  } else {
    sql += QStringLiteral(" where S.PROGRESSIVO>0 ");
  }
  if (!filtri.attive) sql += QStringLiteral("and S.TIPOSCAD<>'A' ");
  if (!filtri.passive) sql += QStringLiteral("and S.TIPOSCAD<>'P' ");
  if (Soggetto > 0) {
    sql += QStringLiteral("and S.RIFSOGG=:SOGG ");
    valori << qMakePair(QStringLiteral(":SOGG"), QVariant(Soggetto));
  }
  if (const auto r = IntervalloImporti(filtri.importoDa, filtri.importoA)) {
    sql += QStringLiteral("and S.IMPORTO>=:I1 and S.IMPORTO<=:I2 ");
    valori << qMakePair(QStringLiteral(":I1"), QVariant(r->first))
           << qMakePair(QStringLiteral(":I2"), QVariant(r->second));
  }
  if (Documento > 0) {
    sql += QStringLiteral("and S.RIFDOC=:DOC ");
    valori << qMakePair(QStringLiteral(":DOC"), QVariant(Documento));
  }
  const QString filtro = dm_.QUtente.contains(QStringLiteral("FILTRO_SCA"))
                             ? dm_.QUtente.value(QStringLiteral("FILTRO_SCA")).toString()
                             : QString();
  if (!FiltroUtenteValido(filtro, QStringLiteral("FILTRO_SCA"), errore)) return false;
  sql += CondizioneFiltroUtente(filtro);
  return true;
}

bool Scadenzario::PreparaQuery(QString* errore) {
  QString sql;
  QList<QPair<QString, QVariant>> valori;
  if (!Istruzione(sql, valori, errore)) return false;
  return Carica(sql, valori, errore);
}

bool Scadenzario::PreparaQuery(const QString& sql, const QList<QPair<QString, QVariant>>& valori,
                               QString* errore) {
  return Carica(sql, valori, errore);
}

bool Scadenzario::VisualizzaDistinta(const QString& codice, QString* errore) {
  return Carica(QueryBase() + QStringLiteral(
                                  " where (S.PAGCONRIBA=:A) or (S.PROGRESSIVO in (Select distinct "
                                  "P.RIFSCADENZE from PAGRISC P where P.PAGCONRIBA=:A))"),
                {{QStringLiteral(":A"), codice}}, errore);
}

bool Scadenzario::Carica(const QString& sql, const QList<QPair<QString, QVariant>>& valori,
                         QString* errore) {
  qint64 corrente = -1, successivo = -1, precedente = -1;
  const int idx = TScad.FindField(QStringLiteral("PROGRESSIVO"));
  if (!TScad.IsEmpty() && TScad.RecNo() >= 0) {
    const int pos = TScad.RecNo();
    corrente = TScad.Value(idx).toLongLong();
    if (pos + 1 < TScad.RecordCount()) successivo = TScad.ValoreRiga(pos + 1, idx).toLongLong();
    if (pos > 0) precedente = TScad.ValoreRiga(pos - 1, idx).toLongLong();
  }
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!ApriControllato(q, sql, ValoriSql::PerNome(valori), errore)) return false;
  const QSqlRecord r = q.record();
  QVector<int> colonne;
  for (const CampoDataSet& c : TScad.Fields()) colonne << r.indexOf(c.Nome);
  QVector<QVector<QVariant>> righe;
  const int sel = TScad.FindField(QStringLiteral("SELEZIONATO"));
  const int liq = TScad.FindField(QStringLiteral("RAGSOC_LIQ"));
  while (q.next()) {
    QVector<QVariant> riga;
    riga.reserve(colonne.size());
    for (int c : colonne) {
      QVariant v = c >= 0 ? q.value(c) : QVariant();
      if (v.typeId() == QMetaType::QString) v = SenzaSpazi(v);
      riga << v;
    }
    if (SenzaSpazi(riga[sel]).isEmpty()) riga[sel] = QStringLiteral("N");
    if (SenzaSpazi(riga[liq]).isEmpty()) {
      for (int k = 0; k < 3; ++k)
        riga[liq + k] = riga[TScad.FindField(QStringList{"RAGSOC", "INDIRIZZO", "CAPCITTAPROV"}[k])];
    }
    righe << std::move(riga);
  }
  TScad.Tag = TagCaricamento;
  TScad.DisableControls();
  TScad.EmptyTable();
  TScad.AggiungiRighe(righe);
  TScad.Tag = 0;
  TScad.EnableControls();
  TScad.First();
  if (TScad.RecordCount() < LimitePosizionamento &&
      !(corrente > 0 && PosizionaSu(corrente)) && !(successivo > 0 && PosizionaSu(successivo)) &&
      !(precedente > 0 && PosizionaSu(precedente)))
    TScad.First();
  CalcolaTotali();
  return true;
}

TotaliScadenze Scadenzario::CalcolaTotali(const QList<int>* righe) {
  TotaliScadenze t;
  const int ti = TScad.FindField(QStringLiteral("TIPOSCAD"));
  const int im = TScad.FindField(QStringLiteral("IMPORTO"));
  const int tp = TScad.FindField(QStringLiteral("TOTPAGATO"));
  auto somma = [&](int r) {
    const bool attiva = TScad.ValoreRiga(r, ti).toString() == QLatin1String("A") ||
                        !TScad.ValoreRiga(r, ti).isValid();
    const double i = TScad.ValoreRiga(r, im).toDouble(), p = TScad.ValoreRiga(r, tp).toDouble();
    (attiva ? t.TOTATTIVE : t.TOTPASSIVE) += i;
    (attiva ? t.TOTPAGA : t.TOTPAGP) += p;
  };
  if (righe)
    for (int r : *righe) somma(r);
  else
    for (int r = 0; r < TScad.RecordCount(); ++r) somma(r);
  t.SALDOA = t.TOTATTIVE - t.TOTPAGA - t.TOTRA;
  t.SALDOP = t.TOTPASSIVE - t.TOTPAGP - t.TOTRP;
  const double diff = t.SALDOA - t.SALDOP;
  if (Centesimi(diff) > 0) {
    t.SEGNOFIN = 1;
    t.SALDOFIN = diff;
  } else {
    t.SEGNOFIN = -1;
    t.SALDOFIN = -diff;
  }
  TMemTotali.EmptyTable();
  TMemTotali.Append();
  const QList<QPair<const char*, double>> v = {
      {"TOTATTIVE", t.TOTATTIVE}, {"TOTPASSIVE", t.TOTPASSIVE}, {"TOTPAGA", t.TOTPAGA},
      {"TOTPAGP", t.TOTPAGP},     {"TOTRA", t.TOTRA},           {"TOTRP", t.TOTRP},
      {"SALDOA", t.SALDOA},       {"SALDOP", t.SALDOP},         {"SALDOFIN", t.SALDOFIN}};
  for (const auto& [c, x] : v) TMemTotali.SetValue(QString::fromLatin1(c), x);
  TMemTotali.SetValue("SEGNOFIN", t.SEGNOFIN);
  TMemTotali.Post();
  return t;
}

void Scadenzario::Seleziona(int tag) {
  static const char* const sql[] = {
      "update DATASET set SELEZIONATO='S'", "update DATASET set SELEZIONATO='N'",
      "update DATASET set SELEZIONATO=case when SELEZIONATO='S' then 'N' else 'S' end"};
  if (tag < 0 || tag > 2) return;
  TScad.EseguiComandoLocale(QString::fromLatin1(sql[tag]), {}, false);
}

void Scadenzario::Seleziona(const QList<qint64>& ids) {
  AggiornaLocale(QStringLiteral("update DATASET set SELEZIONATO='N'"), {});
  AggiornaRighe({QStringLiteral("SELEZIONATO")}, {QStringLiteral("S")}, ids);
}

bool Scadenzario::PosizionaSu(qint64 id) { return TScad.Locate(QStringLiteral("PROGRESSIVO"), id); }

qint64 Scadenzario::Corrente() const {
  return TScad.IsEmpty() ? 0 : TScad.Value("PROGRESSIVO").toLongLong();
}

QList<qint64> Scadenzario::Selezionati() const {
  QList<qint64> ids;
  QSqlQuery q(TScad.Connessione());
  if (q.exec(QStringLiteral("select PROGRESSIVO from DATASET where SELEZIONATO='S' order by DATA, PROGRESSIVO")))
    while (q.next()) ids << q.value(0).toLongLong();
  return ids;
}

QList<qint64> Scadenzario::SelezionatiOCorrente() const {
  QList<qint64> ids = Selezionati();
  if (ids.isEmpty() && Corrente() > 0) ids << Corrente();
  return ids;
}

bool Scadenzario::AccorpatoOfferto() const {
  if (Selezionati().size() <= 1) return false;
  QSqlQuery q(TScad.Connessione());
  int coppie = 0;
  if (q.exec(QStringLiteral("select distinct PIVA, CFISC from DATASET where SELEZIONATO='S'")))
    while (q.next()) ++coppie;
  return coppie == 1;
}

bool Scadenzario::AggiornaLocale(const QString& sql, const QVariantList& parametri) {
  const int tag = TScad.Tag;
  TScad.Tag = TagCaricamento;
  const bool ok = TScad.EseguiComandoLocale(sql, parametri, false);
  TScad.Tag = tag;
  return ok;
}

bool Scadenzario::AggiornaRighe(const QStringList& colonne, const QVariantList& valori, const QList<qint64>& ids) {
  QStringList assegna;
  for (int k = 0; k < colonne.size(); ++k) assegna << colonne[k] + QStringLiteral("=:P%1").arg(k);
  // Each local statement reads the table's order again: a few statements for many rows, not one
  // a row, else a long selection costs its length squared.
  constexpr int PerIstruzione = 500;
  bool ok = true;
  for (qsizetype da = 0; da < ids.size(); da += PerIstruzione) {
    QVariantList parametri = valori;
    QStringList segni;
    for (qint64 id : ids.mid(da, PerIstruzione)) {
      segni << QStringLiteral(":P%1").arg(parametri.size());
      parametri << id;
    }
    ok = AggiornaLocale(QStringLiteral("update DATASET set ") + assegna.join(QStringLiteral(", ")) +
                            QStringLiteral(" where PROGRESSIVO in (") + segni.join(QStringLiteral(", ")) +
                            QLatin1Char(')'),
                        parametri) &&
         ok;
  }
  return ok;
}

bool Scadenzario::Chiedi(const QString& testo) {
  return dm_.interazione().Messaggio(testo, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
}

void Scadenzario::Avvisa(const QString& testo, int tipo) {
  dm_.interazione().Messaggio(testo, tipo, QStringLiteral("Ok"));
}

bool Scadenzario::Paga(qint64 id, const std::function<void(DataSet&)>& imposta, QString* errore) {
  MemTable locale;
  if (!CaricaScadenza(dm_.Connessione, id, locale, errore)) return false;
  InsePagRisc m(dm_);
  m.TScadenzaLocal = &locale;
  m.Popola();
  if (!m.T.Append()) {
    if (errore) *errore = m.T.UltimoErrore();
    return false;
  }
  imposta(m.T);
  if (!m.Posta()) {
    if (errore) *errore = m.UltimoErrore();
    return false;
  }
  // The list's copy follows what the database now holds.
  AggiornaLocale(QStringLiteral("update DATASET set TOTPAGATO=:P0, STATOPAG=:P1 where PROGRESSIVO=:P2"),
                 {locale.Value("TOTPAGATO"), SenzaSpazi(locale.Value("STATOPAG")), id});
  return true;
}

bool Scadenzario::Cancella() {
  const qint64 id = Corrente();
  if (id <= 0) return false;
  CicloDocumento ciclo(dm_);
  if (!ciclo.CancellaScadenzaSingola(id, true)) {
    Avvisa(QStringLiteral("Impossibile cancellare una scadenza cui sono collegati pagamenti e "
                          "ricevute bancarie"));
    return false;
  }
  if (!Chiedi(QStringLiteral(
          "La scadenza attiva verrà cancellata.\rNota che se tale scadenza è collegata ad un "
          "documento, questa verrà ricreata non appena subirà modifiche oppure verrà nuovamente "
          "stampato.\rprocedere con la cancellazione?")))
    return false;
  if (!EseguiControllato(dm_.Connessione, QStringLiteral("Delete from SCADENZE where PROGRESSIVO=?"), {id})) {
    Avvisa(QStringLiteral("Un errore impedisce la cancellazione della scadenza."), TMErrore);
    return false;
  }
  AggiornaLocale(QStringLiteral("delete from DATASET where PROGRESSIVO=:P0"), {id});
  CalcolaTotali();
  return true;
}

bool Scadenzario::Fissa(int tag) {
  if (tag < 0 || tag > 4) return false;
  QString codice, conto;
  if (tag == 1) {
    codice = riba.Corrente();
    if (codice.isEmpty() || riba.TRiba.Value("PROGRESSIVO").toLongLong() <= 0) {
      Avvisa(QString::fromUtf8(MsgNessunaDistinta));
      return false;
    }
    conto = SenzaSpazi(riba.TRiba.Value("CCINTERESSATO"));
  }
  const QList<qint64> ids = SelezionatiOCorrente();
  if (ids.isEmpty()) return false;
  const QString n = QString::number(ids.size());
  if (tag == 1) {
    // A batch collects customers' deadlines still to collect, and each only once.
    QStringList rifiutate;
    for (qint64 id : ids) {
      PosizionaSu(id);
      const QString stato = SenzaSpazi(TScad.Value("STATOPAG"));
      const QString riba_ = SenzaSpazi(TScad.Value("PAGCONRIBA"));
      QString motivo;
      if (SenzaSpazi(TScad.Value("TIPOSCAD")) != QLatin1String("A"))
        motivo = QStringLiteral("scadenza passiva");
      else if (stato == QLatin1String("T") || stato == QLatin1String("A"))
        motivo = QStringLiteral("già pagata");
      else if (CodiceDiDistinta(riba_) && riba_ != codice)
        motivo = QStringLiteral("già nella distinta \"%1\"").arg(riba_);
      if (!motivo.isEmpty()) rifiutate << Descrizione(TScad) + QStringLiteral(": ") + motivo;
    }
    if (!rifiutate.isEmpty()) {
      Avvisa(QStringLiteral("Le scadenze seguenti non possono essere associate alla distinta \"%1\":\r")
                     .arg(codice) + rifiutate.join(QLatin1Char('\r')));
      return false;
    }
  }
  QString testo;
  switch (tag) {
    case 0:
      testo = QStringLiteral("Se si fissano le scadenze, queste non verranno ricalcolate in automatico "
                             "se il documento collegato verrà modificato.\rSi desidera fissare le nr. ") +
              n + QStringLiteral(" scadenze selezionate?");
      break;
    case 1:
      testo = QStringLiteral("Attenzione, le scadenze nr. ") + n +
              QStringLiteral(" selezionate verranno associate alla distinta Ri.Ba.: \r\"") + codice +
              QStringLiteral("\"\rSi desidera procedere?");
      break;
    case 2:
      testo = QStringLiteral("Attenzione, le nr. ") + n +
              QStringLiteral(" scadenze selezionate verranno predisposte per essere associate ad una "
                             "nuova distinta Ri.Ba. \rSi desidera procedere?");
      break;
    default:
      testo = QStringLiteral("Attenzione, le nr. ") + n +
              QStringLiteral(" scadenze selezionate verranno predisposte per pagamento tramite  \r") +
              (tag == 3 ? QStringLiteral("\"Rimessa diretta\"") : QStringLiteral("\"Bonifico\"")) +
              QStringLiteral("\rSi desidera procedere?");
  }
  if (!Chiedi(testo)) return false;
  static const char* const valori[] = {"S", "", "R", "D", "B"};
  const QString valore = tag == 1 ? codice : QString::fromLatin1(valori[tag]);
  const QStringList colonne = tag == 0   ? QStringList{QStringLiteral("FISSATA")}
                             : tag == 1 ? QStringList{QStringLiteral("PAGCONRIBA"), QStringLiteral("BANCA_INTERNA")}
                                        : QStringList{QStringLiteral("PAGCONRIBA")};
  const QVariantList assegnati = tag == 1 ? QVariantList{valore, conto} : QVariantList{valore};
  TransazioneFb tr(dm_.Connessione);
  QString errore;
  {
    // One statement for every row, prepared inside the transaction that runs it.
    QSqlQuery q(dm_.Connessione);
    bool ok = q.prepare(QStringLiteral("Update SCADENZE set ") + colonne.join(QStringLiteral("=?, ")) +
                        QStringLiteral("=? where PROGRESSIVO=?"));
    for (auto id = ids.cbegin(); ok && id != ids.cend(); ++id) {
      for (int k = 0; k < assegnati.size(); ++k) q.bindValue(k, assegnati[k]);
      q.bindValue(int(assegnati.size()), *id);
      ok = q.exec();
    }
    if (!ok) errore = TestoErrore(q.lastError());
    if (!ok || !tr.conferma(&errore)) {
      Avvisa(QStringLiteral("Nessuna scadenza modificata.\r") + errore, TMErrore);
      return false;
    }
  }
  AggiornaRighe(colonne, assegnati, ids);
  if (tag == 1) {
    riba.TRiba.Tag = TagCaricamento;
    if (riba.TRiba.Edit()) riba.TRiba.Post();  // its total follows
    riba.TRiba.Tag = 0;
  }
  return true;
}

bool Scadenzario::IncassaRiba(const QString& codriba, const QString& conto, QList<qint64>* saltate) {
  QSqlQuery q(dm_.Connessione);
  QString errore;
  if (!ApriControllato(q, QStringLiteral("select PROGRESSIVO, TOTPAGATO, DESC1, RAGSOC, DATA from "
                                         "SCADENZE where PAGCONRIBA=? order by DATA, PROGRESSIVO"),
                       {codriba}, &errore)) {
    Avvisa(errore, TMErrore);
    return false;
  }
  QList<qint64> daIncassare;
  QStringList elenco;
  while (q.next()) {
    if (Centesimi(q.value(1).toDouble()) == 0) {
      daIncassare << q.value(0).toLongLong();
    } else {
      if (saltate) *saltate << q.value(0).toLongLong();
      elenco << QStringLiteral("%1 (%2) del %3")
                    .arg(SenzaSpazi(q.value(2)), SenzaSpazi(q.value(3)), formatoData(q.value(4).toDate()));
    }
  }
  int incassate = 0;
  QStringList falliti;
  for (qint64 id : daIncassare) {
    // The proposal's date is the deadline's own.
    const bool ok = Paga(id, [&](DataSet& r) { r.SetValue("CCINTERESSATO", conto); }, &errore);
    if (ok)
      ++incassate;
    else
      falliti << QString::number(id) + QStringLiteral(": ") + errore;
  }
  QString testo = QStringLiteral("Incassate nr. %1 scadenze della distinta \"%2\".").arg(incassate).arg(codriba);
  if (!elenco.isEmpty())
    testo += QStringLiteral("\rNon incassate perché hanno già un pagamento:\r") + elenco.join(QLatin1Char('\r'));
  if (!falliti.isEmpty()) testo += QStringLiteral("\rNon registrate:\r") + falliti.join(QLatin1Char('\r'));
  Avvisa(testo, falliti.isEmpty() ? TMInformazione : TMErrore);
  riba.TRiba.Tag = TagCaricamento;
  if (riba.PosizionaSu(codriba) && riba.TRiba.Edit()) riba.TRiba.Post();
  riba.TRiba.Tag = 0;
  return falliti.isEmpty();
}

bool Scadenzario::IncassaDistintaCorrente(QList<qint64>* saltate) {
  const QString codice = riba.Corrente();
  if (codice.isEmpty() || riba.TRiba.Value("PROGRESSIVO").toLongLong() <= 0) {
    Avvisa(QString::fromUtf8(MsgNessunaDistinta));
    return false;
  }
  const QString conto = SenzaSpazi(riba.TRiba.Value("CCINCASSO"));
  if (conto.isEmpty()) {
    Avvisa(QString::fromUtf8(MsgContoIncassoMancante));
    return false;
  }
  if (!Chiedi(QStringLiteral("Si desidera incassare tutte le scadenze collegate alla RiBa\r\"") +
              codice + QStringLiteral("\"?")))
    return false;
  return IncassaRiba(codice, conto, saltate);
}

bool Scadenzario::Accorpato(DomandeScadenze& d, const QList<qint64>& ordine) {
  const QList<qint64> sel = Selezionati();
  if (sel.isEmpty()) {
    Avvisa(QString::fromUtf8(MsgNessunaScadenzaSelezionata));
    return false;
  }
  QList<qint64> righe;
  for (qint64 id : ordine.isEmpty() ? sel : ordine)
    if (sel.contains(id)) righe << id;
  // 1.
  QDate ultima(2000, 1, 1);
  double A = 0, P = 0;
  QString modo, banca;
  QStringList numdoc;
  for (qint64 id : righe) {
    PosizionaSu(id);
    const QDate dt = TScad.Value("DATA").toDate();
    if (dt > ultima) ultima = dt;
    const double r = TScad.Value("IMPORTO").toDouble() - TScad.Value("TOTPAGATO").toDouble();
    (SenzaSpazi(TScad.Value("TIPOSCAD")) == QLatin1String("A") ? A : P) += r;
    for (auto [campo, comune] : {std::pair{"MODOPAG", &modo}, {"BANCA_INTERNA", &banca}}) {
      const QString v = SenzaSpazi(TScad.Value(QString::fromLatin1(campo)));
      if (v.isEmpty()) continue;
      if (comune->isEmpty())
        *comune = v;
      else if (*comune != v)
        *comune = QStringLiteral("NON UNIFORME");
    }
    const QString nd = SenzaSpazi(TScad.Value("NUMDOC"));
    if (!nd.isEmpty() && !numdoc.contains(nd)) numdoc << nd;
  }
  // 2-6.
  const auto data = d.Data(QStringLiteral("Data operazione: "), ultima);
  if (!data) return false;
  const auto descr = d.Descrizione(QStringLiteral("Descr. operazione"),
                                   A >= P ? QStringLiteral("Incasso accorpato ")
                                          : QStringLiteral("Pagamento accorpato "));
  if (!descr) return false;
  QStringList codici, nomi;
  QSqlQuery q(dm_.Connessione);
  if (ApriControllato(q, QStringLiteral("Select CODICE, BANCA as PIPPO from BAPP where INTERNO='S' and "
                                        "((CANCELLATO<>'S') or (CANCELLATO is null)) order by CODICE")))
    while (q.next()) {
      codici << SenzaSpazi(q.value(0));
      nomi << SenzaSpazi(q.value(1));
    }
  const auto conto = d.Conto(QStringLiteral("Conto appoggio"), codici, nomi,
                             codici.contains(banca) ? banca : codici.value(0));
  if (!conto) return false;
  const double h = std::abs(A - P);
  if (Centesimi(h) > 0) {
    const auto m = d.Importo(QStringLiteral("Importo totale (escl. spese) "), std::llround(h * 100) / 100.0);
    if (!m) return false;
    if (Centesimi(*m) != Centesimi(h)) (A > P ? A : P) -= h - *m;
  }
  const auto spese = d.Spese(QStringLiteral("Spese"), 0);
  if (!spese) return false;
  // 7-8.
  QString errore;
  const qint64 gruppo = NuovoGruppo(dm_.Connessione, &errore);
  if (gruppo >= 0) {
    Avvisa(QStringLiteral("Impossibile numerare il pagamento accorpato.\r") + errore, TMErrore);
    return false;
  }
  const QString rif = (QStringLiteral("Rif. ") + numdoc.join(QStringLiteral("  "))).left(100);
  // "NON UNIFORME" does not fit the column: mixed modes leave it empty.
  const QString modoComune = modo == QLatin1String("NON UNIFORME") ? QString() : modo;
  TransazioneFb tr(dm_.Connessione);
  auto barra = dm_.interazione().ApriAvanzamento({QStringLiteral("Imposta pagamenti..."), int(righe.size())});
  bool ok = true;
  for (qint64 id : righe) {
    if (barra) barra->Avanza();
    PosizionaSu(id);
    const double r = TScad.Value("IMPORTO").toDouble() - TScad.Value("TOTPAGATO").toDouble();
    if (Centesimi(r) == 0) continue;
    double& pool = SenzaSpazi(TScad.Value("TIPOSCAD")) == QLatin1String("A") ? A : P;
    double quota;
    if (Centesimi(pool) > Centesimi(r)) {
      quota = r;
      pool -= r;
    } else {
      quota = pool;
      pool = 0;
    }
    if (Centesimi(quota) <= 0) continue;
    ok = Paga(
        id,
        [&](DataSet& t) {
          t.SetValue("NEWSCADENZARITENUTA", gruppo);
          t.SetValue("DATAPAGRISC", *data);
          t.SetValue("DESCR1", descr->left(100));
          t.SetValue("DESCR2", rif);
          t.SetValue("DESCR3", rif);
          t.SetValue("MODOPAG", modoComune);
          t.SetValue("CCINTERESSATO", *conto);
          t.SetValue("SPESE", *spese);
          t.SetValue("IMPORTO", std::llround(quota * 100) / 100.0);
        },
        &errore);
    if (!ok) break;
  }
  if (barra) barra->Chiudi();
  if (!ok || !tr.conferma(&errore)) {
    tr.annulla();
    PreparaQuery();
    Avvisa(QStringLiteral("Il pagamento accorpato non è stato registrato.\r") + errore, TMErrore);
    return false;
  }
  PreparaQuery();
  return true;
}

bool Scadenzario::Insoluto(DomandeScadenze& d) {
  const QList<qint64> ids = SelezionatiOCorrente();
  if (ids.isEmpty()) return false;
  if (!Chiedi(QStringLiteral("Registrare in automatico insoluti sulle nr. ") + QString::number(ids.size()) +
              QStringLiteral(" scadenze selezionate?")))
    return false;
  const QDate proposta = TScad.Value("DATA").toDate();
  const auto data = d.Data(QStringLiteral("Data: "), proposta);
  if (!data) return false;
  const auto spese = d.Spese(QStringLiteral("Importo per insoluto: "), 0);
  if (!spese) return false;
  bool tutti = true;
  QString errore;
  for (qint64 id : ids) {
    PosizionaSu(id);
    const QString stato = SenzaSpazi(TScad.Value("STATOPAG"));
    const QString codice = SenzaSpazi(TScad.Value("PAGCONRIBA"));
    if (!(stato == QLatin1String("T") || stato == QLatin1String("A")) || !CodiceDiDistinta(codice)) {
      tutti = false;
      break;
    }
    const double importo = TScad.Value("IMPORTO").toDouble();
    // The unpaid payment, the deadline and its batch together, or none of them.
    TransazioneFb tr(dm_.Connessione);
    bool ok = Paga(
        id,
        [&](DataSet& t) {
          t.SetValue("IMPORTO", -importo);
          t.SetValue("DESCR1", QStringLiteral("INSOLUTO su RiBa \"") + codice + QStringLiteral("\""));
          t.SetValue("SPESE", *spese);
          t.SetValue("DATAPAGRISC", *data);
        },
        &errore);
    ok = ok &&
         EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update SCADENZE set TOTPAGATO=0, STATOPAG='I', PAGCONRIBA='B' "
                                          "where PROGRESSIVO=?"),
                           {id}, &errore) &&
         EseguiControllato(dm_.Connessione, QStringLiteral("Update RIBAT set INSOLUTA='S' where CODICEUNICO=?"),
                           {codice}, &errore) &&
         tr.conferma(&errore);
    if (!ok) {
      tr.annulla();
      // The list's copy back to what the database holds.
      MemTable s;
      if (CaricaScadenza(dm_.Connessione, id, s, nullptr))
        AggiornaLocale(QStringLiteral("update DATASET set TOTPAGATO=:P0, STATOPAG=:P1 where PROGRESSIVO=:P2"),
                       {s.Value("TOTPAGATO"), SenzaSpazi(s.Value("STATOPAG")), id});
      Avvisa(errore, TMErrore);
      tutti = false;
      break;
    }
    AggiornaLocale(QStringLiteral("update DATASET set TOTPAGATO=0, STATOPAG='I', PAGCONRIBA='B', "
                                  "CONTAINSO=CONTAINSO+1 where PROGRESSIVO=:P0"),
                   {id});
  }
  if (!tutti) Avvisa(QString::fromUtf8(MsgInsolutiNonRegistrati));
  CalcolaTotali();
  return tutti;
}

bool Scadenzario::Pagate(DomandeScadenze& d) {
  const QList<qint64> ids = SelezionatiOCorrente();
  if (ids.isEmpty()) return false;
  if (!Chiedi(QStringLiteral("Registrare in automatico i pagamenti delle nr. ") + QString::number(ids.size()) +
              QStringLiteral(" scadenze selezionate?")))
    return false;
  const auto data = d.Data(QStringLiteral("Data: "), TScad.Value("DATA").toDate());
  if (!data) return false;
  int registrate = 0;
  QStringList falliti;
  for (qint64 id : ids) {
    PosizionaSu(id);
    const QString stato = SenzaSpazi(TScad.Value("STATOPAG"));
    const QString codice = SenzaSpazi(TScad.Value("PAGCONRIBA"));
    const QString descr = Descrizione(TScad);
    QString errore;
    TransazioneFb tr(dm_.Connessione);
    bool ok = true;
    // 4.1: the advances go back first, on the account of the latest one.
    if (stato == QLatin1String("A")) {
      QVariant somma, conto;
      ok = PrimoValore(dm_.Connessione,
                       QStringLiteral("Select SUM(IMPORTO) from PAGRISC where PRP='A' and RIFSCADENZE=?"),
                       {id}, &somma, &errore) &&
           PrimoValore(dm_.Connessione,
                       QStringLiteral("Select first 1 CCINTERESSATO from PAGRISC where PRP='A' and "
                                      "RIFSCADENZE=? order by DATAPAGRISC desc, PROGRESSIVO desc"),
                       {id}, &conto, &errore);
      ok = ok && Paga(
                     id,
                     [&](DataSet& t) {
                       t.SetValue("PRP", "A");
                       t.SetValue("DESCR1", "Storno anticipo");
                       t.SetValue("DATAPAGRISC", *data);
                       t.SetValue("IMPORTO", -somma.toDouble());
                       t.SetValue("CCINTERESSATO", SenzaSpazi(conto));
                     },
                     &errore);
    }
    // 4.2.
    QString conto;
    if (ok && CodiceDiDistinta(codice)) {
      QSqlQuery q(dm_.Connessione);
      if (ApriControllato(q, QStringLiteral("Select CCINCASSO, CCINTERESSATO from RIBAT where CODICEUNICO=?"),
                          {codice}, &errore) &&
          q.next())
        conto = SenzaSpazi(q.value(0)).isEmpty() ? SenzaSpazi(q.value(1)) : SenzaSpazi(q.value(0));
    }
    ok = ok && Paga(
                   id,
                   [&](DataSet& t) {
                     t.SetValue("DATAPAGRISC", *data);
                     if (!conto.isEmpty()) t.SetValue("CCINTERESSATO", conto);
                   },
                   &errore) &&
         tr.conferma(&errore);
    if (ok) {
      ++registrate;
    } else {
      tr.annulla();
      MemTable s;
      if (CaricaScadenza(dm_.Connessione, id, s, nullptr))
        AggiornaLocale(QStringLiteral("update DATASET set TOTPAGATO=:P0, STATOPAG=:P1 where PROGRESSIVO=:P2"),
                       {s.Value("TOTPAGATO"), SenzaSpazi(s.Value("STATOPAG")), id});
      falliti << descr + QStringLiteral(": ") + errore;
    }
  }
  if (!falliti.isEmpty())
    Avvisa(QStringLiteral("Registrati nr. %1 pagamenti. Non registrati:\r").arg(registrate) +
               falliti.join(QLatin1Char('\r')),
           TMErrore);
  CalcolaTotali();
  return falliti.isEmpty();
}

bool Scadenzario::Arrotondamenti(DomandeScadenze& d) {
  QString gain, loss;
  QVariant v;
  if (PrimoValore(dm_.Connessione, QStringLiteral("Select CODICE from BAPP where INTERNO='S' and PREDEFINITO='A'"),
                  {}, &v))
    gain = SenzaSpazi(v);
  v.clear();
  if (PrimoValore(dm_.Connessione, QStringLiteral("Select CODICE from BAPP where INTERNO='S' and PREDEFINITO='P'"),
                  {}, &v))
    loss = SenzaSpazi(v);
  if (gain.isEmpty() || loss.isEmpty()) {
    QStringList mancano;
    if (gain.isEmpty()) mancano << QStringLiteral("Nessuno conto di \"Arrotondamenti Attivi\" configurato.");
    if (loss.isEmpty()) mancano << QStringLiteral("Nessuno conto di \"Arrotondamenti Passivi\" configurato.");
    Avvisa(QStringLiteral("Impossibile procedere:\r") + mancano.join(QLatin1Char('\r')) +
           QStringLiteral("Configurare i conti da menù \"Tabelle/Conti correnti aziendali\""));
    return false;
  }
  const QList<qint64> ids = SelezionatiOCorrente();
  if (ids.isEmpty()) return false;
  if (!Chiedi(QStringLiteral("Registrare arrotondamenti attivi/passivi per le nr. ") +
              QString::number(ids.size()) + QStringLiteral(" scadenze selezionate?")))
    return false;
  const auto data = d.Data(QStringLiteral("Data: "), TScad.Value("DATA").toDate());
  if (!data) return false;
  QStringList falliti;
  for (qint64 id : ids) {
    PosizionaSu(id);
    const double importo = TScad.Value("IMPORTO").toDouble();
    const double pagato = TScad.Value("TOTPAGATO").toDouble();
    const QString stato = SenzaSpazi(TScad.Value("STATOPAG"));
    const double diff = std::llround((importo - pagato) * 100) / 100.0;
    if (!(stato == QLatin1String("P") || Centesimi(pagato) > Centesimi(importo)) || Centesimi(diff) == 0)
      continue;
    const bool attiva = SenzaSpazi(TScad.Value("TIPOSCAD")) == QLatin1String("A");
    const bool eccesso = Centesimi(pagato) >= Centesimi(importo);
    const bool guadagno = attiva == eccesso;
    const QString descr = Descrizione(TScad);
    QString errore;
    if (!Paga(
            id,
            [&](DataSet& t) {
              t.SetValue("DATAPAGRISC", *data);
              t.SetValue("IMPORTO", diff);
              t.SetValue("CCINTERESSATO", guadagno ? gain : loss);
              t.SetValue("DESCR1", guadagno ? "ARROTONDAMENTO ATTIVO" : "ARROTONDAMENTO PASSIVO");
              t.SetValue("PRP", guadagno ? "P" : "R");
            },
            &errore))
      falliti << descr + QStringLiteral(": ") + errore;
  }
  if (!falliti.isEmpty())
    Avvisa(QStringLiteral("Arrotondamenti non registrati:\r") + falliti.join(QLatin1Char('\r')), TMErrore);
  CalcolaTotali();
  return falliti.isEmpty();
}

bool Scadenzario::Sollecito(int k, const QString& cartella, EsitoSolleciti* esito) {
  EsitoSolleciti e;
  const QList<qint64> ids = Selezionati();
  if (ids.isEmpty()) {
    Avvisa(QString::fromUtf8(MsgNessunaScadenzaSelezionata));
    return false;
  }
  TStampaScad.EmptyTable();
  FiltraMemTable(TScad, TStampaScad, QStringLiteral("Select * from DATASET where SELEZIONATO='S' "), true);
  if (k <= 0) {
    TransazioneFb tr(dm_.Connessione);
    QString errore;
    bool ok = true;
    for (qint64 id : ids)
      ok = ok && EseguiControllato(dm_.Connessione, QStringLiteral("Update SCADENZE set SOLLECITO=0 where PROGRESSIVO=?"),
                                   {id}, &errore);
    if (!ok || !tr.conferma(&errore)) {
      Avvisa(errore, TMErrore);
      return false;
    }
    for (qint64 id : ids) AggiornaLocale(QStringLiteral("update DATASET set SOLLECITO=0 where PROGRESSIVO=:P0"), {id});
    if (esito) *esito = e;
    return true;
  }
  const QString nome = QStringLiteral("sollecito%1").arg(k);
  const QString modello = dm_.ScaricaTemplate(nome + QStringLiteral(".rtf"), true);
  const bool conModello = !modello.isEmpty() && QFileInfo::exists(modello);
  QStringList problemi;
  if (!conModello) problemi << QStringLiteral("Modello \"%1.rtf\" non trovato.").arg(nome);
  for (qint64 id : ids) {
    PosizionaSu(id);
    QString file;
    if (cartella.isEmpty()) {
      file = dm_.CalcolaNomeFileTemporaneo(nome, QStringLiteral(".rtf"), QStringLiteral("DESKTOP"));
    } else {
      for (int n = 0; n < 1000 && file.isEmpty(); ++n) {
        const QString f = QDir(cartella).filePath(n == 0 ? nome + QStringLiteral(".rtf")
                                                          : QStringLiteral("%1_%2.rtf").arg(nome).arg(n));
        if (!QFileInfo::exists(f)) file = f;
      }
    }
    if (file.isEmpty() || !conModello) {
      e.senzaLettera << id;
      continue;
    }
    TMemSollecito.EmptyTable();
    TMemSollecito.Append();
    TMemSollecito.SetValue("Data", DataEstesa(oggi));
    TMemSollecito.SetValue("RagSoc", TScad.Value("RAGSOC"));
    TMemSollecito.SetValue("Indirizzo", TScad.Value("INDIRIZZO"));
    TMemSollecito.SetValue("CapCittaProv", TScad.Value("CAPCITTAPROV"));
    TMemSollecito.SetValue("Oggetto", QStringLiteral("Oggetto: Riferimento scadenza del ") +
                                          formatoData(TScad.Value("DATA").toDate()) + QLatin1Char(' ') +
                                          SenzaSpazi(TScad.Value("DESC1")));
    TMemSollecito.SetValue("Importo", QStringLiteral("Euro ") + formatoNumero(TScad.Value("IMPORTO").toDouble(), 2));
    TMemSollecito.SetValue("PagPrevAMezzo", QString());
    TMemSollecito.SetValue("DataScad", formatoData(TScad.Value("DATA").toDate()));
    TMemSollecito.Post();
    QString errore;
    if (!UnisciRtfSuFile(modello, file, &TMemSollecito, nullptr, &errore) ||
        !EseguiControllato(dm_.Connessione, QStringLiteral("Update SCADENZE set SOLLECITO=? where PROGRESSIVO=?"),
                           {k, id}, &errore)) {
      QFile::remove(file);
      problemi << errore;
      e.senzaLettera << id;
      continue;
    }
    AggiornaLocale(QStringLiteral("update DATASET set SOLLECITO=:P0 where PROGRESSIVO=:P1"), {k, id});
    e.lettere << file;
    dm_.interazione().MostraFile(file);
  }
  if (!e.senzaLettera.isEmpty()) {
    QStringList righe;
    for (qint64 id : e.senzaLettera) {
      PosizionaSu(id);
      righe << Descrizione(TScad);
    }
    Avvisa(QStringLiteral("Lettera non prodotta (contatore invariato) per le scadenze:\r") +
               righe.join(QLatin1Char('\r')) + QLatin1Char('\r') + problemi.join(QLatin1Char('\r')),
           TMAvviso);
  }
  if (esito) *esito = e;
  return e.senzaLettera.isEmpty();
}

bool Scadenzario::QueryGrafico(bool carica_saldo, const QDate& d2, const QDate& d1, QString* errore) {
  TGrafico.EmptyTable();
  const QDate prima = d1.addDays(-1);
  const QString saldoAl = QStringLiteral("SALDO AL: ") + formatoData(prima);
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  const bool letto =
      carica_saldo
          ? ApriControllato(q, QStringLiteral("select CONTO, sum(SALDORIGA) from (") + Movimenti() +
                                   QStringLiteral(") where DATA<? group by CONTO"),
                            {d1}, errore)
          : ApriControllato(q, QStringLiteral("Select CODICE, 0 from BAPP where INTERNO='S'  and "
                                              "((CANCELLATO<>'S') or (CANCELLATO is null))"),
                            {}, errore);
  if (!letto) return false;
  QVector<QVector<QVariant>> righe;
  while (q.next())
    righe.append({saldoAl, prima, SenzaSpazi(q.value(0)), 0.0, 0.0, q.value(1).toDouble(),
                  QStringLiteral("00 - SALDO")});
  if (!ApriControllato(q, QStringLiteral("select * from (") + Movimenti() +
                              QStringLiteral(") where DATA>=? and DATA<=? order by DATA"),
                       {d1, d2}, errore))
    return false;
  auto barra = dm_.interazione().ApriAvanzamento({QStringLiteral("Estrazione dati in corso..."), 0, true});
  while (q.next()) {
    if (barra && barra->Annullato()) break;
    const QDate dt = q.value(1).toDate();
    righe.append({q.value(0).toString().trimmed(), dt, SenzaSpazi(q.value(2)), q.value(3).toDouble(),
                  q.value(4).toDouble(), q.value(5).toDouble(), dt.toString(QStringLiteral("yyyy-MM"))});
  }
  if (barra) barra->Chiudi();
  TGrafico.AggiungiRighe(righe);
  TGrafico.SetIndexFieldNames(QStringLiteral("ETICHETTA;DATA"));
  TGrafico.First();
  return true;
}

bool Scadenzario::Grafico(bool carica_saldo, const QString& file, QString* errore) {
  if (!filtri.perData) {
    if (errore) *errore = QString::fromUtf8(MsgIntervalloNonValido);
    return false;
  }
  if (!QueryGrafico(carica_saldo, filtri.al, filtri.dal, errore)) return false;
  return ScriviGraficoScadenze(TGrafico, file, errore);
}

bool Scadenzario::PreparaStampa(const QList<qint64>& ordine, QString* errore) {
  TStampaScad.EmptyTable();
  QList<qint64> ids = ordine;
  if (ids.isEmpty())
    for (int r = 0; r < TScad.RecordCount(); ++r)
      ids << TScad.ValoreRiga(r, TScad.FindField(QStringLiteral("PROGRESSIVO"))).toLongLong();
  const QString sql =
      QString(QueryBase()).replace(QStringLiteral(" from SCADENZE S "),
                                   QStringLiteral(", BA.IBAN from SCADENZE S left join BAPP BA on "
                                                  "(S.BANCA_INTERNA=BA.CODICE) ")) +
      QStringLiteral(" where S.PROGRESSIVO=?");
  QSqlQuery q(dm_.Connessione);
  for (qint64 id : ids) {
    if (id <= 0 || !ApriControllato(q, sql, {id}, errore) || !q.next()) continue;
    const QSqlRecord r = q.record();
    TStampaScad.Append();
    for (int i = 0; i < r.count(); ++i) {
      const int f = TStampaScad.FindField(r.fieldName(i));
      if (f >= 0) TStampaScad.SetValue(f, q.value(i).typeId() == QMetaType::QString ? QVariant(SenzaSpazi(q.value(i))) : q.value(i));
    }
    if (q.value(r.indexOf(QLatin1String("CONTAINSO"))).toInt() > 0) {
      QSqlQuery p(dm_.Connessione);
      if (ApriControllato(p, QStringLiteral("Select SPESE from PAGRISC where RIFSCADENZE=? and IMPORTO<0 "
                                            "order by DATAPAGRISC, PROGRESSIVO"),
                          {id}))
        while (p.next()) TStampaScad.SetValue("ADDINSOLUTO", p.value(0));
    }
    TStampaScad.Post();
  }
  CalcolaTotali();
  return true;
}

bool Scadenzario::Esporta(const QString& file, QString* errore) {
  return EsportaExcelSuFile(TabellaDaDataSet(TScad), NomeFileExcelScritto(file), errore);
}

}  // namespace orv
