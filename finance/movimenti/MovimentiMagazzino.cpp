/*
 * Fills an in-memory table of goods movements from one field list, which gives both the table's
 * structure and the statement's columns, so values travel from query to table by name. The filters
 * become a statement with bound values; it is counted, read and loaded in bulk, with group, job
 * levels and document state worked out per line. For a chosen item, an inventory line may follow
 * through the table's own post rule. The rest turns a document's category, follow-up value and
 * derived documents into a state text and icon, and copies a line's price into a document row.
 */
#include "finance/movimenti/MovimentiMagazzino.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "core/util/DatePeriodi.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "schema/TDMTracciati.h"

namespace orv {

namespace {

// One column of the movements table. The name is both the dataset field and the alias in the
// select, which is how the two are matched after the query runs.
struct CampoMov {
  const char* nome;
  TipoDato tipo;
  int dim;
  const char* sorgente;  // the selection's expression; null: computed
};

// Order matters in two places: GRUPPOMERC_1 to _3 and COMMESSA_LIV0 to LIV4 must stay adjacent and
// ascending, because Query finds the first of each run and reaches the others by adding 1, 2 and
// so on. CODICECOMMESSA and COMMESSA2 have no expression here, yet they are not computed:
// Istruzione selects them itself when the job columns are shown.
const QList<CampoMov>& CampiMov() {
  const TipoDato I = TipoDato::Intero64, T = TipoDato::Testo, D = TipoDato::Data, N = TipoDato::Decimale,
                 R = TipoDato::Reale;
  static const QList<CampoMov> c = {
      {"PROGR_RIGA", I, 0, "DOCD.PROGRESSIVO"},
      {"PROGR_DOC", I, 0, "DOCD.RIFTESTA"},
      {"NR_RIGA", I, 0, "DOCD.NRIGA"},
      {"PROGR_ARTICOLO", I, 0, "DOCD.ARTICOLO"},
      {"FAM_ARTICOLO", T, 15, "ARTICOLI.FAMART"},
      {"CAT_ARTICOLO", T, 15, "ARTICOLI.CATART"},
      {"COD_ARTICOLO", T, 100, "ARTICOLI.CODCOMPOSTO"},
      {"COD_ALTERNATIVO", T, 50, "ARTICOLI.CODFORNITORE"},
      {"GIACENZA_ODIERNA", R, 0, "ARTICOLI.GIAC"},
      {"GRUPPOMERC", T, 250, "ARTICOLI.GRUPPOMERC"},
      {"GRUPPOMERC_1", T, 50, nullptr},
      {"GRUPPOMERC_2", T, 50, nullptr},
      {"GRUPPOMERC_3", T, 50, nullptr},
      {"DESCRIZIONE", T, 0, "DOCD.DESCRIZIONE"},
      {"QTA", N, 2, "DOCD.QTA"},
      {"QTAEVASA", N, 2, "DOCD.QTAEVASA"},
      {"UM", T, 5, "DOCD.UM"},
      {"PRZ_1", R, 0, "DOCD.PREZZO"},
      {"S1", N, 2, "DOCD.SCONTO1"},
      {"S2", N, 2, "DOCD.SCONTO2"},
      {"S3", N, 2, "DOCD.SCONTO3"},
      {"PRZ_UNIT", R, 0, "DOCD.PREZZONETTO"},
      {"TOTRIGA_VENDITA", N, 2, "DOCD.TOTPARZ"},
      {"COSTO_UNIT", R, 0, "DOCD.COSTONETTOUNIT"},
      {"TOTRIGA_COSTO", N, 2, "DOCD.TOTCOSTO"},
      {"RIGA_CALCOLATA", T, 1, "DOCD.CALCOLALO"},
      {"RIGA_STAMPATA", T, 1, "DOCD.STAMPALO"},
      {"MOVMAG", T, 7, "DOCD.MOVMAG"},
      {"AGENTE", I, 0, "DOCD.AGE"},
      {"PERC_PROVV", N, 2, "DOCD.PROVV"},
      {"IMPORTO_PROVV", N, 2, "DOCD.IMPORTOPROVV"},
      {"MAGAZZINO", T, 3, "DOCD.MAG"},
      {"COMMESSA", T, 50, "DOCT.COMMESSA"},
      {"LOTTO", T, 0, "DOCD.LOTTO"},
      {"NSERIE", T, 0, "DOCD.NSERIE"},
      {"COMPETENZA", I, 0, "DOCD.ANNO"},
      {"TIPODOC", T, 3, "DOCT.TIPODOC"},
      {"FLAG_TIPODOC", T, 3, "DOCT.TIPODOC_FLAG"},
      {"DESCR_TIPODOC", T, 25, "TIPODOCEM.DESCRIZIONE"},
      {"NR_DOC", T, 50, "DOCT.NUMERAZIONE"},
      {"RIFERIMENTO", T, 50, "DOCT.CODICE"},
      {"DATA_CREAZ_RICEVIM", D, 0, "DOCT.DATACREAZ"},
      {"DATA_EMISSIONE", D, 0, "DOCT.DATAEMISS"},
      {"COD_CLI", I, 0, "DOCT.FILIDESTDOC"},
      {"COD_DEST", I, 0, "DOCT.FILIDESTMERCE"},
      {"RAGSOC_CLI", T, 100, "DOCT.RAGSOC1"},
      {"RAGSOC_DEST", T, 100, "DOCT.RAGSOC2"},
      {"INDI_DEST", T, 100, "DOCT.INDIRIZZO2"},
      {"INDI2_DEST", T, 112,
       "coalesce(DOCT.CAP2, '') || ' ' || coalesce(DOCT.CITTA2, '') || ' ' || coalesce(DOCT.PROV2, '')"},
      {"CAP_DEST", T, 5, "DOCT.CAP2"},
      {"ANNO", I, 0, "DOCT.ANNO"},
      {"MESE", T, 5, "DOCT.MESE"},
      {"TRIMESTRE", T, 15, "DOCT.TRIMESTRE"},
      {"CAUSALE_DOC", T, 3, "DOCT.CAUSALE"},
      {"DESCR_CAUSALE", T, 50, "CAUSDOCEM.DESCR"},
      {"ALLEGATI", T, 0, "DOCT.ALLEGATI"},
      {"NOTE", T, 0, "DOCT.NOTE"},
      {"ZONA", T, 50, "SOGGETTI.ZONA"},
      {"CATMERC", T, 50, "SOGGETTI.CATMERC"},
      {"SEGUEF", T, 50, "DOCT.SEGUEF"},
      {"CATEGORIADOC", T, 50, "TIPODOCEM.TIPOSUCOMMESSA"},
      {"DOCDEST", T, 250, "DEST.DESTINAZIONE_T"},
      {"ICONA", T, 100, nullptr},
      {"CODICECOMMESSA", T, 250, nullptr},
      {"COMMESSA2", T, 250, nullptr},
      {"COMMESSA_LIV0", T, 50, nullptr},
      {"COMMESSA_LIV1", T, 50, nullptr},
      {"COMMESSA_LIV2", T, 50, nullptr},
      {"COMMESSA_LIV3", T, 50, nullptr},
      {"COMMESSA_LIV4", T, 50, nullptr},
  };
  return c;
}

// False for empty or non-numeric text, and n is then 0. Callers need the result as well as n,
// since a written "0" and a missing value can lead to different states.
bool Numero(const QString& s, int& n) {
  bool ok = false;
  n = s.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

// A list that is too short, or a variant that holds no list, gives 0 and empty text for the
// missing places, so a partial array simply means fewer filters.
ParametriMovimenti ParametriMovimenti::DaVariant(const QVariant& v) {
  const QVariantList l = v.toList();
  const auto id = [&](int i) {
    bool ok = false;
    const qint64 n = l.value(i).toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
  };
  ParametriMovimenti p;
  p.cliente = id(0);
  p.articolo = id(1);
  p.provenienza = id(2);
  p.rs_cliente = l.value(3).toString();
  p.cod_articolo = l.value(4).toString();
  return p;
}

// The texts returned here are the exact keys of IconaStatoMovimento, so a wording changed in one
// must be changed in the other. An empty result means no state. Category and follow-up value are
// trimmed, and only the category is compared without regard to case.
QString StatoMovimento(const QString& categoria, const QString& seguef_, const QString& docdest) {
  const QString c = categoria.trimmed().toUpper(), seguef = seguef_.trimmed();
  const bool derivati = !docdest.trimmed().isEmpty();
  // Plain substring tests, in upper case only: derived documents such as "FA 12, DT 7" set both
  // flags.
  const bool fa = docdest.contains(QLatin1String("FA")), dt = docdest.contains(QLatin1String("DT"));
  int n = 0;
  const bool numero = Numero(seguef, n);
  const QString collegati = QStringLiteral("DOC. COLLEGATO/I");
  if (c == QLatin1String("BOLLETTAZIONE")) {
    if (seguef == QLatin1String("S"))
      return !derivati ? QStringLiteral("SEGUE FATTURA") : fa ? QStringLiteral("FATTURATO") : collegati;
    // DT is tested after FA and replaces its text, so a document with both reads RIENTRATO; with
    // derived documents of neither kind the combined text stays.
    if (seguef == QLatin1String("V")) {
      if (!derivati) return QStringLiteral("IN VISIONE/PROVA");
      QString s = QStringLiteral("RIENTRATO/FATTURATO");
      if (fa) s = QStringLiteral("FATTURATO");
      if (dt) s = QStringLiteral("RIENTRATO");
      return s;
    }
    if (seguef == QLatin1String("31")) return QStringLiteral("FATTURATO (FORZATO)");
    return {};
  }
  if (c == QLatin1String("LAVORO")) {
    // Only a missing, unreadable or zero value lets the derived documents decide. Any other number
    // wins over them: 22 with an FA present still gives APPROVATO DA UFFICIO.
    if (!numero || n == 0) {
      if (dt) return fa ? QStringLiteral("BOLLETTATO E FATTURATO") : QStringLiteral("BOLLETTATO");
      if (fa) return QStringLiteral("FATTURATO");
      return derivati ? collegati : QString();
    }
    switch (n) {
      case 20: return QStringLiteral("INSERITO DA TECNICO");
      case 21: return QStringLiteral("APPROVATO DA TECNICO");
      case 22: return QStringLiteral("APPROVATO DA UFFICIO");
      case 31: return QStringLiteral("FATTURATO (FORZATO)");
      default: return {};
    }
  }
  if (c == QLatin1String("PREVENTIVAZIONE")) {
    // No readable value counts as 29, taken in charge. A written 0 is readable, so it falls to the
    // default and gives no state.
    if (!numero) n = 29;
    switch (n) {
      case 27: return QStringLiteral("OFFERTA RIFIUTATA");
      case 28: return QStringLiteral("OFFERTA APPROVATA");
      case 29: return QStringLiteral("OFFERTA PRESA IN CARICO");
      case 30: return QStringLiteral("OFFERTA CON VALUTAZ. IN CORSO");
      default: return {};
    }
  }
  if (c == QLatin1String("ORDINE")) {
    // Derived documents come before the number, the reverse of LAVORO: value 41 with a derived
    // document gives DOC. COLLEGATO/I, while 41 alone gives EVASO. With neither, the order counts
    // as 42, INEVASO.
    if (derivati) return collegati;
    if (!numero) n = 42;
    switch (n) {
      case 41: return QStringLiteral("EVASO");
      case 42: return QStringLiteral("INEVASO");
      case 43: return QStringLiteral("PARZ.EVASO");
      default: return {};
    }
  }
  // Other categories have no states of their own; the text only tells whether derived documents
  // exist.
  return derivati ? collegati : QString();
}

// Matches the whole text exactly, so an empty state gives -1. Different states may share an icon,
// as RIENTRATO and BOLLETTATO do with 151, so the number cannot be turned back into a state.
int IconaStatoMovimento(const QString& stato) {
  static const QHash<QString, int> icone = {
      {"FATTURATO (FORZATO)", 171}, {"SEGUE FATTURA", 22},          {"FATTURATO", 152},
      {"IN VISIONE/PROVA", 60},     {"RIENTRATO/FATTURATO", 150},   {"RIENTRATO", 151},
      {"BOLLETTATO E FATTURATO", 153}, {"BOLLETTATO", 151},          {"DOC. COLLEGATO/I", 150},
      {"OFFERTA PRESA IN CARICO", 29}, {"OFFERTA CON VALUTAZ. IN CORSO", 30}, {"OFFERTA APPROVATA", 28},
      {"OFFERTA RIFIUTATA", 27},    {"INSERITO DA TECNICO", 93},    {"APPROVATO DA TECNICO", 214},
      {"APPROVATO DA UFFICIO", 7},  {"EVASO", 204},                 {"INEVASO", 202},
      {"PARZ.EVASO", 203}};
  return icone.value(stato, -1);
}

// Case and outer spaces are ignored, so " Carico " also gives 78.
int IconaMovimento(const QString& m) {
  const QString v = m.trimmed().toLower();
  return v == QLatin1String("carico") ? 78 : v == QLatin1String("scarico") ? 77 : v == QLatin1String("nessuno") ? 79 : -1;
}

// The fields must all be added before Open. Job and computed fields are created whatever the
// options, so showing the job columns later changes the statement and not the table. The post rule
// captures this object, so it is valid only while the object stays where it was built.
MovimentiMagazzino::MovimentiMagazzino(TDM_RK& dm) : dm_(dm) {
  anno = QString::number(QDate::currentDate().year());
  for (const CampoMov& c : CampiMov())
    TMemMov.AggiungiCampo(QString::fromLatin1(c.nome), c.tipo, c.dim, c.tipo == TipoDato::Decimale ? 2 : 0);
  TMemMov.Open();
  TMemMov.BeforePost = [this](DataSet& d) { return Regola(d); };
}

// The names must match those in CampiMov, since they refer to the same fields.
const QStringList& MovimentiMagazzino::NascostiPivot() {
  static const QStringList n = {"PROGR_RIGA", "PROGR_DOC", "NR_RIGA", "QTAEVASA", "PERC_PROVV", "MAGAZZINO",
                                "LOTTO", "NSERIE", "TIPODOC", "FLAG_TIPODOC", "NR_DOC", "DATA_CREAZ_RICEVIM",
                                "COD_DEST", "RAGSOC_DEST", "INDI_DEST", "INDI2_DEST", "CAP_DEST", "CAUSALE_DOC",
                                "S1", "S2", "S3", "COMPETENZA"};
  return n;
}

// The item comes before the customer, and an origin row leaves no trace in the caption.
QString MovimentiMagazzino::CaptionFiltro() const {
  QString c = QStringLiteral("FILTRO MOVIMENTI");
  if (parametri.articolo != 0) c += QStringLiteral(" (Articolo: ") + parametri.cod_articolo + u')';
  if (parametri.cliente != 0) c += QStringLiteral(" (Cli./Forn.: ") + parametri.rs_cliente + u')';
  return c;
}

void MovimentiMagazzino::Inizializza(const QVariant& p) { parametri = ParametriMovimenti::DaVariant(p); }

// Runs before a line is posted and recomputes what depends on other fields; it never refuses the
// post. Query's bulk load works out the same values by itself, so a change to one split or to the
// state must be made in both. A group "A.B" gives "A", "B" and an empty third level; a fourth part
// would be dropped.
bool MovimentiMagazzino::Regola(DataSet& d) {
  const QStringList gruppo = d.Value("GRUPPOMERC").toString().split(u'.');
  for (int i = 0; i < 3; ++i) d.SetValue(QStringLiteral("GRUPPOMERC_%1").arg(i + 1), gruppo.value(i).trimmed());
  if (colonneCommessa) {
    const QStringList livelli = d.Value("COMMESSA2").toString().split(u'.');
    for (int i = 0; i < 5; ++i) d.SetValue(QStringLiteral("COMMESSA_LIV%1").arg(i), livelli.value(i).trimmed());
  }
  d.SetValue("ICONA", StatoMovimento(d.Value("CATEGORIADOC").toString(), d.Value("SEGUEF").toString(),
                                     d.Value("DOCDEST").toString()));
  return true;
}

// The user's filter is checked before anything is written, so on a refusal the caller's statement
// and values are left as they were. Names and values are added together, each condition with its
// own, and Query later binds them by name.
bool MovimentiMagazzino::Istruzione(IstruzioneElenco& is, QString* errore) const {
  const QString filtro = dm_.QUtente.value(QStringLiteral("FILTRO_MOV")).toString();
  if (!FiltroUtenteValido(filtro, QStringLiteral("FILTRO_MOV"), errore)) return false;
  QStringList colonne;
  // The alias equals the table's field name; without it Query would find no matching column and
  // leave the field empty.
  for (const CampoMov& c : CampiMov())
    if (c.sorgente) colonne << QString::fromLatin1(c.sorgente) + QStringLiteral(" as ") + QString::fromLatin1(c.nome);
  if (colonneCommessa)
    colonne << QStringLiteral("CANTIERI.CODICESTR as CODICECOMMESSA")
            << QStringLiteral("CANTIERI.CODICECOMPLETO as COMMESSA2");
  QString s = QStringLiteral("Select ") + colonne.join(QStringLiteral(", ")) +
              QStringLiteral(
                  " from DOCD left join DOCT on DOCD.RIFTESTA=DOCT.PROGRESSIVO left join ARTICOLI on "
                  "DOCD.ARTICOLO=ARTICOLI.PROGRESSIVO left join TIPODOCEM on DOCT.TIPODOC=TIPODOCEM.CODICE left "
                  "join CAUSDOCEM on DOCT.CAUSALE=CAUSDOCEM.CODICE left join DEST_TESTA DEST on "
                  "DOCD.RIFTESTA=DEST.ORIGINE_T left join SOGGETTI on DOCT.FILIDESTDOC=SOGGETTI.PROGRESSIVO ");
  // Must follow the same switch as the two CANTIERI columns above, which need this join to exist.
  if (colonneCommessa) s += QStringLiteral("left join CANTIERI on DOCT.COMMESSA=CANTIERI.CODICECOMPLETO2 ");
  // Either form opens the where, so every later condition can start with "and". The second form
  // also drops rows whose item is null, because a comparison with null is not true in SQL.
  s += nonCodificati ? QStringLiteral("where (1=1) ") : QStringLiteral("where DOCD.ARTICOLO<>0 ");
  is.valori.clear();
  if (parametri.articolo != 0) {
    s += QStringLiteral(" and (DOCD.ARTICOLO=:ART) ");
    is.valori << qMakePair(QStringLiteral("ART"), QVariant(parametri.articolo));
  }
  if (parametri.provenienza != 0) {
    s += QStringLiteral(" and (DOCD.PROVENIENZA=:PROV) ");
    is.valori << qMakePair(QStringLiteral("PROV"), QVariant(parametri.provenienza));
  }
  // A line matches if the id is in either column, so one id is bound under two names.
  if (parametri.cliente != 0) {
    s += QStringLiteral(" and ((DOCT.FILIDESTDOC=:CLI) or (DOCT.FILIDESTMERCE=:CLI2))");
    is.valori << qMakePair(QStringLiteral("CLI"), QVariant(parametri.cliente))
              << qMakePair(QStringLiteral("CLI2"), QVariant(parametri.cliente));
  }
  // This text enters the statement as it is, because an expression cannot be bound as a value.
  // That is why the check at the top must come first.
  s += CondizioneFiltroUtente(filtro);
  // With an origin row the period is ignored, and the lines linked to it are found whatever their
  // date. Otherwise both ends are included, and a document without an issue date is left out. The
  // two date editors replace the period and year, which are then not read.
  if (parametri.provenienza == 0) {
    QDate d1 = dal, d2 = al;
    if (!conDate) DatePeriodo(periodo, anno, d1, d2);
    s += QStringLiteral(" and ((DOCT.DATAEMISS>=:D1) and (DOCT.DATAEMISS<=:D2)) ");
    is.valori << qMakePair(QStringLiteral("D1"), QVariant(d1)) << qMakePair(QStringLiteral("D2"), QVariant(d2));
  }
  is.sql = s;
  return true;
}

// The statement, the count and the opening of the data all come before the table is emptied, so a
// failure in any of them returns false with the previous lines still in place.
bool MovimentiMagazzino::Query(QString* errore, Avanzamento* barra) {
  IstruzioneElenco is;
  if (!Istruzione(is, errore)) return false;
  TDMTracciati t;
  t.Connessione = dm_.Connessione;
  // These are columns the statement joins or filters on, prepared before the count and the
  // reading, which both run it.
  for (const auto& [tabella, campo] : QList<QPair<QString, QString>>{
           {"DOCD", "RIFTESTA"}, {"DOCD", "ARTICOLO"}, {"DOCT", "TIPODOC"}, {"DOCT", "CAUSALE"}, {"DOCT", "FILIDESTDOC"}})
    t.AdeguaIndice(tabella, campo, QString());
  // Istruzione keeps the names bare, as in "ART"; the placeholders are bound with the colon,
  // ":ART".
  QList<QPair<QString, QVariant>> valori;
  for (const auto& [n, x] : is.valori) valori << qMakePair(":" + n, x);
  // The total is needed for the progress before the first line is read, and a forward-only query
  // gives its rows one after the other, so the same statement is first wrapped in a count.
  QSqlQuery conta(dm_.Connessione);
  if (!ApriControllato(conta, QStringLiteral("Select count(PROGR_RIGA) from (") + is.sql + u')',
                       ValoriSql::PerNome(valori), errore))
    return false;
  const int totale = conta.next() ? conta.value(0).toInt() : 0;
  conta.finish();
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!ApriControllato(q, is.sql, ValoriSql::PerNome(valori), errore)) return false;
  if (barra) {
    barra->ImpostaMassimo(totale);
    barra->ImpostaTesto(QStringLiteral("ESTRAZIONE MOVIMENTI..."));
  }
  // From here to EnableControls there must be no early return, or the table would stay detached
  // from its controls. Later failures are therefore carried in ok.
  TMemMov.DisableControls();
  TMemMov.EmptyTable();
  const QSqlRecord rec = q.record();
  // Pairs of query column and table field, resolved once rather than for each line. Fields the
  // statement does not select get no pair and stay null unless computed below.
  QVector<QPair<int, int>> mappa;
  for (int i = 0; i < TMemMov.FieldCount(); ++i) {
    const int c = rec.indexOf(TMemMov.Field(i).Nome);
    if (c >= 0) mappa << qMakePair(c, i);
  }
  const auto ix = [this](const char* n) { return TMemMov.FindField(QLatin1String(n)); };
  const int gm = ix("GRUPPOMERC"), gm1 = ix("GRUPPOMERC_1"), c2 = ix("COMMESSA2"), l0 = ix("COMMESSA_LIV0"),
            icona = ix("ICONA"), cat = ix("CATEGORIADOC"), seguef = ix("SEGUEF"), dest = ix("DOCDEST");
  QVector<QVector<QVariant>> righe;
  int fatte = 0;
  while (q.next()) {
    QVector<QVariant> r(TMemMov.FieldCount());
    for (const auto& [c, i] : mappa) {
      r[i] = q.value(c);
      // Only text is trimmed; numbers and dates keep their type.
      if (r[i].typeId() == QMetaType::QString) r[i] = r[i].toString().trimmed();
    }
    const QStringList g = r[gm].toString().split(u'.');
    // A missing level becomes empty text, as in Regola.
    for (int k = 0; k < 3; ++k) r[gm1 + k] = g.value(k).trimmed();
    if (colonneCommessa) {
      const QStringList l = r[c2].toString().split(u'.');
      for (int k = 0; k < 5; ++k) r[l0 + k] = l.value(k).trimmed();
    }
    r[icona] = StatoMovimento(r[cat].toString(), r[seguef].toString(), r[dest].toString());
    righe << r;
    if (++fatte % 50 == 0 && barra) {
      barra->ImpostaPosizione(fatte);
      barra->ImpostaTesto(QStringLiteral("ESTRAZIONE MOVIMENTI  ( %1 di %2 )...").arg(fatte).arg(totale));
      if (barra->Annullato()) break;
    }
  }
  // All lines enter the table in one call. If it fails, the inventory line is skipped, but the
  // closing steps still run.
  bool ok = TMemMov.AggiungiRighe(righe);
  if (!ok && errore) *errore = TMemMov.UltimoErrore();
  if (barra) barra->ImpostaPosizione(totale);
  // An item's opening line: its consolidated inventory of the latest year, whatever the period.
  if (ok && parametri.articolo != 0) {
    // The latest year is that of the whole inventory table and not of the item. If it is 2023 and
    // the item was last counted in 2022, no line is added; the same holds when the table is empty.
    QVariant ultimo;
    PrimoValore(dm_.Connessione, QStringLiteral("Select max(ANNO) from INV_CONSOLIDATO"), {}, &ultimo);
    QSqlQuery inv(dm_.Connessione);
    if (!ultimo.isNull() &&
        ApriControllato(inv, QStringLiteral("Select I.ANNO, I.RIMANENZA, I.VAL_MEDIO_UNIT, I.VAL_RIMANENZA, "
                                            "A.FAMART, A.CATART, A.CODCOMPOSTO, A.CODFORNITORE, A.GIAC, A.GRUPPOMERC, "
                                            "A.DESCRIZIONE, A.UM from INV_CONSOLIDATO I join ARTICOLI A on "
                                            "A.PROGRESSIVO=I.ARTICOLO where I.ARTICOLO=? and I.ANNO=?"),
                        {parametri.articolo, ultimo.toInt()}, errore)) {
      QList<QSqlRecord> trovate;
      while (inv.next()) trovate << inv.record();
      // Exactly one record is required; with none or several no line is added.
      if (trovate.size() == 1) {
        const QSqlRecord& v = trovate.first();
        const int a = v.value("ANNO").toInt();
        const QDate fine(a, 12, 31);
        TMemMov.Append();
        // The zero PROGR_RIGA marks a line without a document row, which PrezzoInRiga refuses. The
        // average unit value serves as price, net price and cost, and the stock value as both
        // totals, so the line shows no margin. It is dated 31 December of its year. The group
        // levels are not listed because Regola fills them on Post.
        const QList<QPair<const char*, QVariant>> campi = {
            {"PROGR_RIGA", 0}, {"PROGR_DOC", 0}, {"NR_RIGA", 0}, {"PROGR_ARTICOLO", parametri.articolo},
            {"FAM_ARTICOLO", v.value("FAMART")}, {"CAT_ARTICOLO", v.value("CATART")},
            {"COD_ARTICOLO", v.value("CODCOMPOSTO")}, {"COD_ALTERNATIVO", v.value("CODFORNITORE")},
            {"GIACENZA_ODIERNA", v.value("GIAC")}, {"GRUPPOMERC", v.value("GRUPPOMERC")},
            {"DESCRIZIONE", v.value("DESCRIZIONE")}, {"UM", v.value("UM")}, {"QTA", v.value("RIMANENZA")},
            {"PRZ_1", v.value("VAL_MEDIO_UNIT")}, {"PRZ_UNIT", v.value("VAL_MEDIO_UNIT")},
            {"COSTO_UNIT", v.value("VAL_MEDIO_UNIT")}, {"TOTRIGA_VENDITA", v.value("VAL_RIMANENZA")},
            {"TOTRIGA_COSTO", v.value("VAL_RIMANENZA")}, {"S1", 0}, {"S2", 0}, {"S3", 0},
            {"MOVMAG", QStringLiteral("carico")}, {"TIPODOC", QStringLiteral("INV")},
            {"DESCR_TIPODOC", QStringLiteral("INVENTARIO CONSOLIDATO")},
            {"RAGSOC_CLI", QStringLiteral("INVENTARIO CONSOLIDATO")},
            {"RAGSOC_DEST", QStringLiteral("INVENTARIO CONSOLIDATO")}, {"CAUSALE_DOC", QStringLiteral("INVENTARIO")},
            {"DESCR_CAUSALE", QStringLiteral("INVENTARIO")}, {"COMPETENZA", a}, {"ANNO", a},
            {"DATA_CREAZ_RICEVIM", fine}, {"DATA_EMISSIONE", fine}};
        for (const auto& [c, x] : campi) TMemMov.SetValue(QLatin1String(c), x);
        ok = TMemMov.Post();
        if (!ok && errore) *errore = TMemMov.UltimoErrore();
      }
    }
  }
  // Back to the first line after loading and appending, before the controls are attached again.
  TMemMov.First();
  TMemMov.EnableControls();
  return ok;
}

// Writes into the document row's edit buffer and does not post it, so confirming or cancelling
// stays with the caller. It needs a current movement with a real document row and a non-empty row
// table in the document.
bool MovimentiMagazzino::PrezzoInRiga(TDMDocumento_RK& doc) {
  if (!TMemMov.Active() || TMemMov.IsEmpty() || TMemMov.Value("PROGR_RIGA").toLongLong() == 0) return false;
  MemTable& testa = *doc.TMemTesta();
  MemTable& righe = *doc.TMemDett();
  if (!righe.Active() || righe.IsEmpty()) return false;
  if (righe.State() == StatoDataSet::Consultazione) righe.Edit();
  const qint64 articolo = TMemMov.Value("PROGR_ARTICOLO").toLongLong();
  // The item is inserted only if it differs, so a row that already has it changes in price and
  // discounts alone. The prices are written after this call so that the movement's figures are the
  // last ones set.
  if (righe.Value("ARTICOLO").toLongLong() != articolo)
    dm_.InseArticoloPerCodice(articolo, testa, righe, TMemMov.Value("QTA").toDouble(), false, false, false, true);
  // Checked again because the insertion may have left the row out of edit, and SetValue needs it
  // open.
  if (righe.State() == StatoDataSet::Consultazione) righe.Edit();
  righe.SetValue("PREZZO", TMemMov.Value("PRZ_1"));
  righe.SetValue("SCONTO1", TMemMov.Value("S1"));
  righe.SetValue("SCONTO2", TMemMov.Value("S2"));
  righe.SetValue("SCONTO3", TMemMov.Value("S3"));
  righe.SetValue("PREZZONETTO", TMemMov.Value("PRZ_UNIT"));
  return true;
}

}  // namespace orv
