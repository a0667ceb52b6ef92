/*
 * Builds a new document from a technician's work report. The entry function posts pending edits,
 * takes a new document window and hands its document to a builder that runs once. The builder
 * creates the header, then appends the rows in a fixed sequence: used items, price-list articles,
 * free rows, wholesaler picks, labour items, technicians and the report's hours, and last computes
 * the totals. A row comes either from an existing item or from a free 19-value layout; some are
 * left open so that their description can be changed before posting. Errors are thrown, and the
 * window is released before they reach the caller.
 */
#include "documents/services/DocumentiDaRapportini.h"

#include <QDate>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <optional>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

// The builder reads these columns by name, among them the hour fields listed in kOre, so a name
// changed here must change there too.
const QList<ColonnaRapportino> ColonneRapportino::Testa = {
    {"ID_CLIENTE", TipoDato::Intero64}, {"CODCOMMESSA", TipoDato::Testo},
    {"DATA", TipoDato::Data},           {"OPE", TipoDato::Testo},
    {"TIPODOCDEST", TipoDato::Testo},   {"CAUSDOCDEST", TipoDato::Testo},
    {"CODICE", TipoDato::Testo},        {"TIPOLAVORO", TipoDato::Memo},
    {"ALLEGATI", TipoDato::Memo},       {"ORE", TipoDato::Reale},
    {"ORESTRA", TipoDato::Reale},       {"OREFES", TipoDato::Reale},
    {"ORENOT", TipoDato::Reale},        {"OREVIA", TipoDato::Reale},
    {"ORETRA", TipoDato::Reale}};
// Only rows with both PROGRESSIVO and _QTASEL above 0 become document rows; GRUPPOMERC decides
// their order and whether they wait until after the materials.
const QList<ColonnaRapportino> ColonneRapportino::Articoli = {
    {"PROGRESSIVO", TipoDato::Intero64}, {"_QTASEL", TipoDato::Reale}, {"GRUPPOMERC", TipoDato::Testo}};
// TIPO selects how a technician is booked: with 1 the items are looked up through CODART, with
// other values PROGRESSIVO is the item itself.
const QList<ColonnaRapportino> ColonneRapportino::Tecnici = {
    {"SELEZIONATO", TipoDato::Testo}, {"TIPO", TipoDato::Intero}, {"CODART", TipoDato::Testo},
    {"STD", TipoDato::Reale},         {"STR", TipoDato::Reale},   {"PROGRESSIVO", TipoDato::Intero64}};
const QList<ColonnaRapportino> ColonneRapportino::Materiali = {{"DESCRIZIONE", TipoDato::Memo},
                                                               {"QTA", TipoDato::Reale},
                                                               {"UM", TipoDato::Testo},
                                                               {"PREZZOUNIT", TipoDato::Reale}};
// One layout shared by the five wholesaler tables, which are all read by the same method.
const QList<ColonnaRapportino> ColonneRapportino::Grossista = {
    {"_SELEZIONATO", TipoDato::Testo}, {"DESCRIZIONE", TipoDato::Memo},
    {"_QTASEL", TipoDato::Reale},      {"UM", TipoDato::Testo},
    {"IMPORTO", TipoDato::Reale},      {"SC1", TipoDato::Reale},
    {"SC2", TipoDato::Reale},          {"CODICE", TipoDato::Testo}};

// Returns an open, empty table owned by the caller. When it cannot be opened the result is null
// and the reason goes to `motivo`, if one was given.
std::unique_ptr<MemTable> TabellaRapportino(const QList<ColonnaRapportino>& colonne,
                                            QString* motivo) {
  auto t = std::make_unique<MemTable>();
  for (const ColonnaRapportino& c : colonne) t->AggiungiCampo(QLatin1String(c.nome), c.tipo, 250);
  if (!t->Open()) {
    if (motivo) *motivo = t->UltimoErrore();
    return nullptr;
  }
  return t;
}


namespace {

// Rounds to two decimals; `modo` is handed on unchanged, and callers use "V" for price-list
// amounts and "E" for costs and marked-up prices.
double Arrotonda(double v, const char* modo) {
  RoundMio(v, 2, QLatin1String(modo));
  return v;
}

// A number from a text as the report's strings and drag texts carry it.
std::optional<double> Numero(const QString& testo) { return leggiNumero(testo.trimmed()); }

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// A row still being edited is stored first, so that the reading loops see its latest values. A
// null table is accepted, because parts of the report may be absent.
void PostaSeInModifica(DataSet* d) {
  if (d && InModifica(*d) && !d->Post())
    throw ErroreDati(QStringLiteral("Dati del rapportino non registrati: ") + d->UltimoErrore());
}

// One used item of the report, read once so that sorting leaves the caller's table alone.
struct ArticoloUsato {
  qint64 progressivo = 0;
  double qta = 0;
  QString gruppo;
};

// The six kinds of hours, in the order they are booked.
struct Ore {
  const char* campo;
  const char* prefisso;  // of the labour item's CODCOMPOSTO
  const char* etichetta;
};
// The ordinary hours must stay first: their item at index 0 is the fallback for the other kinds.
// Their empty label also means that no "(...)" is put before the description.
constexpr std::array<Ore, 6> kOre{{{"ORE", "TEC.STD.", ""},
                                   {"ORESTRA", "TEC.STR.", "STRAORD."},
                                   {"OREFES", "TEC.FES.", "FEST."},
                                   {"ORENOT", "TEC.NOT.", "NOTT."},
                                   {"OREVIA", "TEC.VIA.", "VIAGGIO"},
                                   {"ORETRA", "TEC.TRA.", "TRASF."}}};

// Holds references to the report, the document and its two tables, so all of them must outlive it;
// it is made for a single call of Esegui.
class Costruttore {
 public:
  Costruttore(TDM_RK& dm, const RapportinoEsterno& r, TDMDocumento_RK& doc)
      : dm_(dm), r_(r), doc_(doc), testa_(*doc.TMemTesta()), righe_(*doc.TMemDett()) {}

  // The order of the steps is the order of the rows in the document. A failure midway throws and
  // leaves the document half filled, and the caller then discards its window.
  void Esegui() {
    DataSet& T = *r_.TMem;
    // 2.
    const qint64 cliente = T.Value("ID_CLIENTE").toLongLong();
    const QString commessa = T.Value("CODCOMMESSA").toString();
    const QVariant dataRapportino = T.Value("DATA");
    // A missing or invalid report date becomes 1 January 2000, so the header gets a valid issue
    // date in either case.
    const QDate data = dataRapportino.isNull() || !dataRapportino.toDate().isValid()
                           ? QDate(2000, 1, 1)
                           : dataRapportino.toDate();
    ope_ = T.Value("OPE").toString();
    tipoLavoro_ = T.Value("TIPOLAVORO").toString();
    allegati_ = T.Value("ALLEGATI").toString();
    // 3. Each kind without an item of its own books on the ordinary one.
    for (std::size_t k = 0; k < kOre.size(); ++k) {
      // Index 0 is resolved before the others, so the fallback on the next line already has its
      // value. If the ordinary item is missing too, the entry stays 0 and the hours are written as
      // a free row.
      voceOre_[k] = ArticoloPerCodice(QLatin1String(kOre[k].prefisso) + ope_);
      if (voceOre_[k] == 0) voceOre_[k] = voceOre_[0];
    }
    // 4.
    if (!CicloDocumento(dm_).NuovoDocumento(doc_, T.Value("TIPODOCDEST").toString(), QString(),
                                            T.Value("CAUSDOCDEST").toString(),
                                            QString::number(cliente), QString(), QString(),
                                            QString(), commessa))
      throw ErroreDati(QStringLiteral("Tipo di documento non scelto."));
    // The new header may already be in edit or insert state, so Edit is called only when it is
    // not.
    if (!InModifica(testa_) && !testa_.Edit())
      throw ErroreDati(QStringLiteral("Testata non modificabile."));
    testa_.SetValue("DATAEMISS", data);
    testa_.SetValue("DATACREAZ", QDate::currentDate());
    testa_.SetValue("NUMERAZIONE", QString());
    testa_.SetValue("CODICE", T.Value("CODICE"));
    // The names do not line up between the two tables: the report's TIPOLAVORO goes to the
    // header's ALLEGATI, and the report's ALLEGATI to NOTE.
    testa_.SetValue("ALLEGATI", tipoLavoro_);
    testa_.SetValue("NOTE", allegati_);
    testa_.SetValue("PROTOCOLLO", ope_);
    // 5.
    const QList<ArticoloUsato> articoli = ArticoliUsati();
    for (const ArticoloUsato& a : articoli)
      if (!a.gruppo.contains(QLatin1String("OPERAI"))) Articolo(a.progressivo, a.qta);
    // 6.
    ArticoliDaListini();
    // 7.
    if (DataSet* m = r_.TArtManu) {
      for (bool ok = m->First(); ok; ok = m->Next())
        // The row's pricing makes the net from the price.
        Manuale(m->Value("DESCRIZIONE").toString(), m->Value("QTA").toDouble(),
                m->Value("UM").toString(), m->Value("PREZZOUNIT").toDouble(), 0, 0, QString());
    }
    // 8.
    for (const PrelieviGrossista* g : {&r_.Halveno, &r_.Dravoni, &r_.MEF, &r_.MAZZI, &r_.COMET})
      Grossista(*g);
    // 9.
    for (const ArticoloUsato& a : articoli)
      if (a.gruppo.contains(QLatin1String("OPERAI"))) Articolo(a.progressivo, a.qta);
    // 10.
    Tecnici();
    // 11.
    for (std::size_t k = 0; k < kOre.size(); ++k) OreDelRapportino(k);
    // 12.
    if (r_._TIPO_DESCRIZIONE_MANO.contains(u'1') && !tipoLavoro_.trimmed().isEmpty())
      Manuale(tipoLavoro_.trimmed(), 0, QString(), 0, 0, 0, QString());
    // 13.
    QString errore;
    // Must stay last, since the totals need the rows of the previous steps.
    if (!CicloDocumento(dm_).CalcolaTotaleDocumento(doc_, false, &errore))
      throw ErroreDati(errore);
  }

 private:
  // PROGRESSIVO of the first item with that CODCOMPOSTO; 0 when there is none.
  qint64 ArticoloPerCodice(const QString& codice) {
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select PROGRESSIVO from ARTICOLI where CODCOMPOSTO=:P0 "
                            "order by PROGRESSIVO"));
    q.SetParametro("P0", codice);
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    return q.IsEmpty() ? 0 : q.Value(0).toLongLong();
  }

  // The technicians' item with that CODCOMPOSTO when there is exactly one; 0 otherwise.
  qint64 ArticoloTecnico(const QString& codice) {
    // Stricter than ArticoloPerCodice: the item must be in the technicians' group, have a supplier
    // code that does not start with an underscore, and a GESTITO that is neither empty nor "N".
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral(
        "Select PROGRESSIVO from ARTICOLI where CODCOMPOSTO=:P0 and "
        "GRUPPOMERC='OPERAI/TECNICI' and coalesce(CODFORNITORE, '')<>'' and "
        "CODFORNITORE not starting with '_' and coalesce(GESTITO, '') not in ('', 'N')"));
    q.SetParametro("P0", codice);
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    // Two or more matches count as none, so an ambiguous code does not book hours on an arbitrary
    // item.
    return q.RecordCount() == 1 ? q.Value(0).toLongLong() : 0;
  }

  QList<ArticoloUsato> ArticoliUsati() {
    QList<ArticoloUsato> elenco;
    DataSet* t = r_.TArt;
    if (!t) return elenco;
    for (bool ok = t->First(); ok; ok = t->Next()) {
      ArticoloUsato a{t->Value("PROGRESSIVO").toLongLong(), t->Value("_QTASEL").toDouble(),
                      t->Value("GRUPPOMERC").toString()};
      if (a.qta > 0 && a.progressivo > 0) elenco << a;
    }
    // Sorts by group; the stable sort keeps the report's order among items of the same group.
    std::stable_sort(elenco.begin(), elenco.end(),
                     [](const ArticoloUsato& x, const ArticoloUsato& y) { return x.gruppo < y.gruppo; });
    return elenco;
  }

  // The item appended as a drop does, not posted: the caller finishes the row.
  void AppendiArticolo(qint64 articolo, double qta) {
    // The new row may still be in insert state or already be counted in the table, so both signs
    // are checked; only when neither shows is the item taken as not found.
    const int prima = righe_.RecordCount();
    dm_.InseArticoloPerCodice(articolo, testa_, righe_, qta, false, true, false, false);
    // An item that is not there appends nothing: the next field would land on another row.
    if (righe_.State() != StatoDataSet::Inserimento && righe_.RecordCount() == prima)
      throw ErroreDati(QStringLiteral("Articolo %1 non trovato.").arg(articolo));
  }

  // Closes a row opened by AppendiArticolo or by Manuale without posting. The report's VAT code
  // replaces whatever the row had, and the document's error text is preferred to the table's.
  void Posta() {
    righe_.SetValue("CODIVAART", r_.iva);
    if (!righe_.Post())
      throw ErroreDati(QStringLiteral("Riga non registrata: ") +
                       (doc_.UltimoErrore().isEmpty() ? righe_.UltimoErrore()
                                                      : doc_.UltimoErrore()));
  }

  void Articolo(qint64 articolo, double qta) {
    AppendiArticolo(articolo, qta);
    Posta();
  }

  // A free row, in the document module's 19-value layout, after the last row: the
  // placeholder -1 would put each one before the first, the report's order reversed.
  void Manuale(const QString& descrizione, double qta, const QString& um, double prezzo,
               double netto, double costo, const QString& rif_listino, bool posta = true) {
    // Positions matter, counting from 0: price at 5, net at 8, VAT code at 9, cost at 11,
    // price-list reference at 16. With `posta` false the row stays open and the caller must finish
    // it with Posta.
    const QVariantList v{0,     QStringLiteral("G"), descrizione, qta,         um,
                         prezzo, 0,                   0,           netto,       r_.iva,
                         0,     costo,               0,           0,           QString(),
                         QString(), rif_listino,     QString(),   QStringLiteral("N")};
    doc_.InserisciRigaManuale(testa_, righe_, v, posta);
  }

  void ArticoliDaListini() {
    const QString& xml = r_.da_listini;
    const QString radice = QStringLiteral("ARTICOLI");
    // An empty text, or XML from another source, adds no rows and is not an error.
    if (xml.trimmed().isEmpty() || GetProvenienzaFromXML(xml) != radice) return;
    // Each article read on its own: one article without a field leaves the others' intact.
    const int n = ContaQuantiInXML(radice, xml);
    for (int i = 0; i < n; ++i) {
      const auto campo = [&](const char* nome) {
        return GetValoreCampoSingoloFromXML(radice, QLatin1String(nome), i, xml);
      };
      // The prices refer to NPEZZI pieces and are brought to one piece; a missing, unreadable or
      // non-positive count divides by 1. A PRZPUBBLICO of 120 with NPEZZI 100 gives 1.20.
      const double pezzi = Numero(campo("NPEZZI")).value_or(0);
      const double divisore = pezzi > 0 ? pezzi : 1;
      const double listino = Arrotonda(Numero(campo("PRZPUBBLICO")).value_or(0) / divisore, "V");
      const double netto = Arrotonda(Numero(campo("PRZNETTISSIMO")).value_or(0) / divisore, "V");
      // The list price fills both price and net, while the net-net price goes in as the cost. A
      // missing or unreadable quantity becomes 1, but a written 0 stays 0.
      Manuale(campo("DESCRIZIONE"), Numero(campo("QTA")).value_or(1), campo("UM"), listino,
              listino, netto, campo("LISTINO_PROVENIENZA") + u'|' + campo("SIGLACODICE"));
    }
  }

  void Grossista(const PrelieviGrossista& g) {
    DataSet* t = g.tabella;
    if (!t) return;
    // These tables are not among those posted by the entry function, so a selection still being
    // edited is stored here.
    PostaSeInModifica(t);
    // The third string is the markup percentage and the second the list name. A missing or
    // unreadable markup counts as 0, which makes the price equal to the rounded cost.
    const double ricarico = Numero(g.stringhe.value(2)).value_or(0);
    const QString listino = g.stringhe.value(1);
    for (bool ok = t->First(); ok; ok = t->Next()) {
      if (t->Value("_SELEZIONATO").toString() != QLatin1String("S")) continue;
      // The discounts apply one after the other: 100 with SC1 50 and SC2 10 gives 50, then 45.
      // Rounding comes once, at the end, and the markup starts from the rounded cost.
      const double costo = Arrotonda(t->Value("IMPORTO").toDouble() *
                                         (100 - t->Value("SC1").toDouble()) / 100 *
                                         (100 - t->Value("SC2").toDouble()) / 100,
                                     "E");
      const double prezzo = PrezzoDaRicarico(costo, ricarico);
      Manuale(t->Value("DESCRIZIONE").toString(), t->Value("_QTASEL").toDouble(),
              t->Value("UM").toString(), prezzo, prezzo, costo,
              listino + u'|' + t->Value("CODICE").toString());
    }
  }

  void Tecnici() {
    DataSet* t = r_.TTecnici;
    if (!t) return;
    for (bool ok = t->First(); ok; ok = t->Next()) {
      if (t->Value("SELEZIONATO").toString() != QLatin1String("S")) continue;
      const double ordinarie = t->Value("STD").toDouble();
      const double straordinarie = t->Value("STR").toDouble();
      // A technician who is not of type 1 gets one row on his own item, with ordinary and overtime
      // hours added together.
      if (t->Value("TIPO").toInt() != 1) {
        Articolo(t->Value("PROGRESSIVO").toLongLong(), ordinarie + straordinarie);
        continue;
      }
      const QString codart = t->Value("CODART").toString();
      // The ordinary item is looked up even without ordinary hours, because the overtime may have
      // to fall back on it.
      const qint64 ordinario = ArticoloTecnico(QStringLiteral("TEC.STD.") + codart);
      if (ordinarie > 0 && ordinario > 0) Articolo(ordinario, ordinarie);
      if (straordinarie <= 0) continue;
      // Overtime goes on its own item when there is exactly one. Otherwise the ordinary item is
      // used with a marked description, and with neither item no row is written.
      if (const qint64 straordinario = ArticoloTecnico(QStringLiteral("TEC.STR.") + codart)) {
        Articolo(straordinario, straordinarie);
      } else if (ordinario > 0) {
        AppendiArticolo(ordinario, straordinarie);
        // The description can be extended only between the append, which fills it from the item,
        // and the posting.
        righe_.SetValue("DESCRIZIONE",
                        QStringLiteral("(STRAORD) ") + righe_.Value("DESCRIZIONE").toString());
        Posta();
      }
    }
  }

  // Books one kind of hours, on its item or on a free row with a warning text. Either way the row
  // is left open until its description is complete, and zero or negative hours write nothing.
  void OreDelRapportino(std::size_t k) {
    const double ore = r_.TMem->Value(QLatin1String(kOre[k].campo)).toDouble();
    if (ore <= 0) return;
    const QString etichetta = QLatin1String(kOre[k].etichetta);
    // 1.
    if (voceOre_[k] < 1)
      Manuale(QStringLiteral("!!! ORE ") + etichetta + QStringLiteral(" TECNICO: ") + ope_, ore,
              QStringLiteral("H"), 0, 0, 0, QString(), false);
    else
      AppendiArticolo(voceOre_[k], ore);
    // 2.
    QString descrizione = righe_.Value("DESCRIZIONE").toString();
    if (!etichetta.isEmpty()) descrizione = u'(' + etichetta + QStringLiteral(") ") + descrizione;
    // 3.
    const QString& opzioni = r_._TIPO_DESCRIZIONE_MANO;
    // The digits are options that add up: 3 and 4 append the work description and the attachments,
    // 6 and 5 put them in front. 6 is handled before 5, so with both the work description ends on
    // top: "3456" on text D gives work, attachments, D, work, attachments.
    if (opzioni.contains(u'3')) descrizione += u'\r' + tipoLavoro_;
    if (opzioni.contains(u'4')) descrizione += u'\r' + allegati_;
    if (opzioni.contains(u'6')) descrizione = allegati_ + u'\r' + descrizione;
    if (opzioni.contains(u'5')) descrizione = tipoLavoro_ + u'\r' + descrizione;
    righe_.SetValue("DESCRIZIONE", descrizione);
    // 4.
    Posta();
  }

  TDM_RK& dm_;
  const RapportinoEsterno& r_;
  TDMDocumento_RK& doc_;
  MemTable& testa_;
  MemTable& righe_;
  QString ope_, tipoLavoro_, allegati_;
  // Runs parallel to kOre, one item per kind of hours; 0 means that no item was found.
  std::array<qint64, kOre.size()> voceOre_{};
};

}  // namespace

// The markup is a percentage on the cost: 45 with 20 gives 54, rounded to two decimals.
double PrezzoDaRicarico(double costo, double ricarico) {
  return Arrotonda(costo * (1 + ricarico / 100), "E");
}

// The window stays with the document service, which releases it by name; the caller receives only
// a reference.
IFinestraDocumento& CreaDocumentoOV_DaEsterni2(TDM_RK& dm, const RapportinoEsterno& r) {
  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm);
  if (!servizi) throw ErroreDati(QStringLiteral("Servizi dei documenti non registrati."));
  // 1.
  for (DataSet* d : {r.TMem, r.TArt, r.TArtManu}) PostaSeInModifica(d);
  // Tested after the posting, so a header row that was still being inserted is already in the
  // table.
  if (!r.TMem || r.TMem->IsEmpty())
    throw ErroreDati(QStringLiteral("Il rapportino non ha una testata."));
  const QString nome = servizi->NomeNuovoDocumento();
  bool trovata = false;
  IFinestraDocumento& finestra = servizi->AllocaFinestraDocumento(nome, 0, trovata);
  try {
    Costruttore(dm, r, finestra.DBDoc()).Esegui();
  } catch (...) {
    // On a failure of any kind the window is released, so no half-built document stays open, and
    // the same exception goes on to the caller.
    servizi->LiberaFinestra(nome);
    throw;
  }
  return finestra;
}

}  // namespace orv
