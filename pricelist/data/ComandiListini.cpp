/*
 * Answers requests on the installed price lists with plain results: lists joined by ";", text
 * files, and articles as XML. Articles are found through the data module, copied into records,
 * optionally followed by activating one discount sheet, and then priced in a temporary table
 * shaped like the basket before being written as XML. The basket and the table of active sheets
 * belong to the data module and are shared with the rest of the program, so extracting with a
 * sheet or exporting changes them. Failures come back as an error text, an empty result, -1 or
 * false, depending on the command.
 */
#include "pricelist/data/ComandiListini.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>
#include <utility>

#include "platform/IstruzioniFb.h"
#include "pricelist/data/StrutturaListino.h"

namespace orv {
namespace {

// Upper limit of articles in one extraction; EstraiXML and EstraiXML2 leave out further matches
// without telling the caller.
constexpr int kMassimoEstratti = 99;

// The rows of a query the caller opened, values read, at most `massimo`; `struttura` names the
// columns (empty: the driver's record()).
QList<QSqlRecord> LeggiRighe(QSqlQuery& q, int massimo, QSqlRecord struttura = {}) {
  // The size is tested before next(), so no row beyond the limit is fetched.
  QList<QSqlRecord> righe;
  while (righe.size() < massimo && q.next()) {
    // record() describes the columns anew each time: once for all the rows.
    if (struttura.isEmpty()) struttura = q.record();
    // Names come from the structure, values from the query by position, so a structure passed in
    // must list the columns in the order of the select.
    QSqlRecord r = struttura;
    for (int i = 0; i < r.count(); ++i) r.setValue(i, q.value(i));
    righe << r;
  }
  return righe;
}

// Distinct values of the first column of a statement, each followed by ";"; false on failure.
bool ElencoConSeparatore(QSqlDatabase& db, const QString& sql, const QVariantList& valori,
                         QString& testo) {
  QSqlQuery q(db);
  if (!ApriControllato(q, sql, valori)) return false;
  // Cleared only once the statement has opened: on failure the caller's text is untouched. Two
  // values give "A;B;", with the last separator kept.
  testo.clear();
  while (q.next()) testo += q.value(0).toString() + ';';
  return true;
}

// A file written through a text stream, as the producer lists are.
class FileTesto {
 public:
  explicit FileTesto(const QString& nf) : file_(nf) {
    // The old file goes first, so a failed open does not leave an earlier list to be taken for the
    // new one.
    if (QFile::exists(nf)) QFile::remove(nf);
    aperto_ = file_.open(QIODevice::WriteOnly | QIODevice::Text);
    flusso_.setDevice(&file_);
    flusso_.setEncoding(QStringConverter::Latin1);
  }
  bool aperto() const { return aperto_; }
  void riga(const QString& r) { flusso_ << r << "\r\n"; }
  // The stream has its own buffer, which must reach the file before it closes; the error is read
  // last so that a failed final write counts as well.
  bool chiudi() {
    flusso_.flush();
    file_.close();
    return file_.error() == QFile::NoError;
  }

 private:
  QFile file_;
  // Declared after the file, so it is destroyed first and its last flush still finds the device
  // alive.
  QTextStream flusso_;
  bool aperto_ = false;
};

// A value that is no date is returned as its own text, so a null becomes an empty field.
QString DataItaliana(const QVariant& v) {
  const QDateTime d = v.toDateTime();
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// Links a field of a discount rule to its column heading and says whether the column is shown to
// begin with.
struct TitoloRegola {
  const char* campo;
  const char* titolo;
  bool mostrato;
};

const TitoloRegola kTitoliRegola[] = {
    {"ID", "ID", false},
    {"IDSCHEDA", "IDSCHEDA", false},
    {"LISTINO", "Listino (gruppo)", false},
    {"SIGLA", "Sigla", false},
    {"FAMSCO", "Fam. sconto", false},
    {"FAMSTAT", "Fam. stat.", false},
    {"ARTICOLO", "Articolo", false},
    {"SC1", "sc. 1", false},
    {"SC2", "sc. 2", false},
    {"SC3", "sc. 3", false},
    {"SC4", "sc. 4", false},
    {"SC5", "sc. 5", false},
    {"SCACC", "base acc.", true},
    {"SUBSTBASE", "sovrascrivi base", true},
    {"NEWBASE", "Base (calc.)", true},
    {"SCE1", "extra 1", false},
    {"SCE2", "extra 2", false},
    {"SCE3", "extra 3", false},
    {"SCE4", "extra 4", false},
    {"SCE5", "extra 5", false},
    {"SCEACC", "extra (accorp.)", true},
    {"SUBSTEXTRA", "sovrascrivi extra", true},
    {"NEWNETTISSIMO", "Nettissimo (calc.)", true},
    {"RIC1", "ricarico 1", false},
    {"RIC2", "ricarico 2", false},
    {"RIC3", "ricarico 3", false},
    {"RIC4", "ricarico 4", false},
    {"RIC5", "ricarico 5", false},
    {"RICACC", "ric. accorp.", true},
    {"NEWRICARICATO", "Ricaricato (calc.)", true},
    {"NPZBLOCCATO", "Nr. pezzi (bloccato)", false},
    {"PRZBLOCCATO", "Prezzo (bloccato)", false},
    {"COSTOBLOCCATO", "Costo (bloccato)", false},
};

// The characters of a name from a 1-based position (below 1 counts as 1).
QString Tratto(const QString& nome, qsizetype da, qsizetype quanti) {
  return nome.mid(qMax<qsizetype>(da, 1) - 1, quanti);
}

}  // namespace

// Looks the field up regardless of case. An unknown one gives an empty title and, when asked,
// mostrato false, so the output is set on both paths.
QString TitoloCampoScheda(const QString& campoRegola, bool* mostrato) {
  for (const TitoloRegola& t : kTitoliRegola)
    if (campoRegola.compare(QLatin1String(t.campo), Qt::CaseInsensitive) == 0) {
      if (mostrato) *mostrato = t.mostrato;
      return QString::fromUtf8(t.titolo);
    }
  if (mostrato) *mostrato = false;
  return {};
}

// Decides whether a basket cell is drawn in red. The field name gives the class of the column, and
// valore supplies this cell and the others of the row it is compared with.
bool CellaSelezionatiInRosso(const QString& campoDato,
                             const std::function<QVariant(const QString&)>& valore) {
  const QString campo = campoDato.toUpper();
  // Tratto counts from the end of the name here, so that a prefix does not matter: X_SC1 has 5
  // characters, and two from position 3 are "SC".
  const qsizetype L = campo.size();
  enum Classe { Nessuna, Sconto, NuovaBase, NuovoNetto, NuovoRicaricato } classe = Nessuna;
  // In order: a later test that holds overrides an earlier one.
  if (Tratto(campo, L - 2, 2) == QLatin1String("SC") || Tratto(campo, L - 4, 2) == QLatin1String("SC"))
    classe = Sconto;
  if (Tratto(campo, L - 3, 3) == QLatin1String("SCE") || Tratto(campo, L - 6, 3) == QLatin1String("SCE"))
    classe = Sconto;
  if (campo.contains(QLatin1String("NEWBASE"))) classe = NuovaBase;
  if (campo.contains(QLatin1String("NEWNETTISSIMO"))) classe = NuovoNetto;
  if (Tratto(campo, L - 3, 3) == QLatin1String("RIC") || Tratto(campo, L - 6, 3) == QLatin1String("RIC"))
    classe = Sconto;
  if (campo.contains(QLatin1String("NEWRICAR"))) classe = NuovoRicaricato;
  const QVariant v = valore(campo);
  // Must come before the comparisons: a text or an integer would convert to a number as well and
  // could turn red.
  if (v.typeId() != QMetaType::Double) return false;  // floating-point fields only
  const double x = v.toDouble();
  switch (classe) {
    case Sconto:
      return x > 0;
    case NuovaBase:
      // Red when the computed base is below the article's own: 9.50 against 10.00 gives -0.50.
      return x - valore(QStringLiteral("PRZNETTOBASE")).toDouble() < 0;
    case NuovoNetto:
      return x - valore(QStringLiteral("PRZNETTISSIMO")).toDouble() < 0;
    case NuovoRicaricato:
      // NEWRICARICATO has 13 characters; cutting them leaves the prefix of the sheet, so
      // X_NEWRICARICATO is compared with X_NEWNETTISSIMO. Red means that the two prices differ.
      return x != valore(campo.chopped(13) + QStringLiteral("NEWNETTISSIMO")).toDouble();
    case Nessuna:
      break;
  }
  return false;
}

// On failure the error text takes the place of the list, so callers must compare with it before
// splitting at ";". GetSigleListino and GetElencoSchedeSco follow the same rule.
QString ComandiListini::GetElencoListini() {
  QString testo;
  if (!ElencoConSeparatore(dm_.Connessione(), QStringLiteral("Select distinct GRUPPO from ELENCOLIS"),
                           {}, testo))
    return TestoErroreElenco();
  return testo;
}

// A failed query and an empty catalogue both give an empty list.
QStringList ComandiListini::Gruppi() {
  QStringList gruppi;
  QSqlQuery q(dm_.Connessione());
  if (ApriControllato(q, QStringLiteral("Select distinct GRUPPO from ELENCOLIS order by GRUPPO")))
    while (q.next()) gruppi << q.value(0).toString();
  return gruppi;
}

QString ComandiListini::GetSigleListino(const QString& gruppo) {
  QString testo;
  if (!ElencoConSeparatore(dm_.Connessione(),
                           QStringLiteral("Select distinct SIGLA from ELENCOLIS where GRUPPO=?"),
                           {gruppo}, testo))
    return TestoErroreElenco();
  return testo;
}

// Writes one line for each producer and returns 1, or -1 on failure. A query that fails midway can
// leave a file behind, so only the returned value tells whether the list is complete.
int ComandiListini::GetSigleProduttori(const QString& nf) {
  FileTesto f(nf);
  if (!f.aperto()) return -1;
  QSqlQuery q(dm_.Connessione());
  if (!ApriControllato(q, QStringLiteral(
                              "Select A.SIGLA, A.RAGSOC, A.ULTAGG, count(E.SIGLA) from AZIENDEMETEL A "
                              "left join ELENCOLIS E on E.SIGLA = A.SIGLA "
                              "group by A.SIGLA, A.RAGSOC, A.ULTAGG order by A.SIGLA")))
    return -1;
  while (q.next()) {
    // count(E.SIGLA) skips the nulls of the left join, so a brand without a catalogue row counts 0
    // and gets the fixed date 01/01/1900 in place of its own.
    const bool attivata = q.value(3).toInt() > 0;
    f.riga(q.value(0).toString() + ';' + q.value(1).toString() + ";ABILITATA;" +
           (attivata ? QStringLiteral("ATTIVATA;") + DataItaliana(q.value(2))
                     : QStringLiteral("NON ATTIVATA;01/01/1900")) +
           QStringLiteral(";LISTINI_METEL"));
  }
  QSqlQuery t(dm_.Connessione());
  if (!ApriControllato(t, QStringLiteral("Select SIGLA, DENOMINAZIONE, ULTIMOAGGIORNAMENTO, GRUPPO "
                                         "from ELENCOLIS where GRUPPO in ('SULVANE_XQ5', "
                                         "'SULVANE_XQ5E') order by GRUPPO, SIGLA")))
    return -1;
  while (t.next())
    f.riga(t.value(0).toString() + ';' + t.value(1).toString() + ";ABILITATA;ATTIVATA;" +
           DataItaliana(t.value(2)) + ';' + t.value(3).toString());
  return f.chiudi() ? 1 : -1;
}

// Same line layout as GetSigleProduttori, so one reader can take both files; the last field comes
// from the row because the groups vary.
int ComandiListini::GetSigleProduttoriNoMetel(const QString& nf) {
  FileTesto f(nf);
  if (!f.aperto()) return -1;
  QSqlQuery q(dm_.Connessione());
  if (!ApriControllato(q, QStringLiteral("Select SIGLA, DENOMINAZIONE, ULTIMOAGGIORNAMENTO, GRUPPO "
                                         "from ELENCOLIS where GRUPPO <> 'LISTINI_METEL'")))
    return -1;
  while (q.next())
    f.riga(q.value(0).toString() + ';' + q.value(1).toString() + ";ABILITATA;ATTIVATA;" +
           DataItaliana(q.value(2)) + ';' + q.value(3).toString());
  return f.chiudi() ? 1 : -1;
}

// Gives the SIGLA of the first match only; a failed query and an unknown code both give an empty
// text. The value is copied before the query is closed.
QString ComandiListini::Codice2Sigla(const QString& listino, const QString& codice) {
  QueryListino q;
  if (dm_.PreparaQuery(q, QString(), listino, codice, QString(), false, -1, false) < 0) return {};
  const QString sigla = q.query.next() ? q.query.value(QStringLiteral("SIGLA")).toString() : QString();
  q.chiudi();
  return sigla;
}

// Visits every partition table of the group. If one cannot be read the whole result is empty, so a
// partial list is not mistaken for a full one. Unlike the other lists, this one has no ";" at the
// end.
QString ComandiListini::Listino2Sigle(const QString& listino) {
  const QString gruppo = listino::NormalizzaGruppo(listino);
  if (gruppo.isEmpty()) return {};
  const QString prefisso = listino::PrefissoGruppo(gruppo);
  QStringList sigle;
  for (const QString& l : listino::Lettere()) {
    QSqlQuery q(dm_.Connessione());
    if (!ApriControllato(q, QStringLiteral("Select distinct SIGLA from %1_%2").arg(prefisso, l)))
      return {};
    while (q.next()) sigle << q.value(0).toString();
  }
  return sigle.join(';');
}

// Removes the first basket row with this list and article code. Finding none also gives OK: the
// article is not selected either way.
QString ComandiListini::DeSelezionaArticolo(const QString& l, const QString& c) {
  MemTable& b = dm_.TMemSelezionati;
  if (!b.Active() && !b.Open()) return QStringLiteral("ERR: ");
  for (int r = 0; r < b.RecordCount(); ++r) {
    if (b.ValoreRiga(r, b.FindField(QStringLiteral("LISTINO_PROVENIENZA"))).toString() == l &&
        b.ValoreRiga(r, b.FindField(QStringLiteral("SIGLACODICE"))).toString() == c) {
      // Delete works on the current row, hence the move first; leaving the loop afterwards avoids
      // going on with row numbers that have shifted.
      if (!b.MoveTo(r) || !b.Delete()) return QStringLiteral("ERR: ");
      break;
    }
  }
  return QStringLiteral("OK");
}

QString ComandiListini::GetSelezionati() { return dm_.FromSelezionatiToXML(dm_.TMemSelezionati); }

QString ComandiListini::GetElencoSchedeSco() {
  QString testo;
  if (!ElencoConSeparatore(dm_.Connessione(),
                           QStringLiteral("Select distinct IDSCHEDA from SCHEDESCONTO"), {}, testo))
    return TestoErroreElenco();
  return testo;
}

QString ComandiListini::GetElencoSchedeSco_csv(const QString& nf) {
  FileTesto f(nf);
  QSqlQuery q(dm_.Connessione());
  bool ok = ApriControllato(q, QStringLiteral("Select distinct IDSCHEDA from SCHEDESCONTO"));
  while (ok && q.next()) f.riga(q.value(0).toString());
  // chiudi stands first so that the file is closed even when the query failed.
  ok = f.chiudi() && ok && f.aperto();
  return ok ? QStringLiteral("OK") : QStringLiteral("ERRORE");
}

// Only "*" is resolved: to the Metel group if the catalogue has it, otherwise to the first group
// found. The result is empty when the catalogue is empty or cannot be read.
QString ComandiListini::RisolviGruppo(const QString& gruppo) {
  const QString g = gruppo.trimmed();
  if (g != QLatin1String("*")) return g;
  QSqlQuery q(dm_.Connessione());
  QString primo;
  if (ApriControllato(q, QStringLiteral("Select distinct GRUPPO from ELENCOLIS"))) {
    while (q.next()) {
      const QString v = q.value(0).toString();
      if (primo.isEmpty()) primo = v;
      if (v == QLatin1String(listino::Metel)) return v;
    }
  }
  return primo;
}

// Reads one article by its full code from the partition that holds it. The table name has to be
// put into the statement text, while the code is bound as a value; riga is changed only on
// success.
bool ComandiListini::RigaArticolo(const QString& gruppo, const QString& siglacodice,
                                  QSqlRecord& riga) {
  const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(gruppo));
  const QString tabella = prefisso.isEmpty() ? QString() : GetNomeTabella(prefisso, siglacodice);
  if (tabella.isEmpty()) return false;
  QSqlQuery q(dm_.Connessione());
  if (!ApriControllato(q,
                       QStringLiteral("Select %1 from %2 where SIGLACODICE=?")
                           .arg(listino::ElencoColonne(), tabella),
                       {siglacodice}))
    return false;
  // The select uses listino::ElencoColonne(), so this structure has to keep the same columns in
  // the same order.
  const QList<QSqlRecord> righe = LeggiRighe(q, 1, listino::StrutturaColonne());
  if (righe.isEmpty()) return false;
  riga = righe.first();
  return true;
}

// Replaces the active sheets with this one, and the change outlasts the call. The hook is taken
// off while the table is refilled, put back, and then called once by hand.
void ComandiListini::AttivaSoloScheda(const QString& scheda) {
  MemTable& attive = dm_.TMemSchedeAttive;
  // One rebuild of the basket's sheet columns, after the table holds the one sheet.
  const auto dopo = std::exchange(attive.AfterPost, nullptr);
  attive.Close();
  attive.Open();
  attive.Append();
  attive.SetValue(0, scheda);
  attive.Post();
  attive.AfterPost = dopo;
  if (dopo) dopo(attive);
}

// Prices the rows in a temporary copy of the basket's layout and writes that as XML, so the user's
// selection is not touched. Gives an empty text for no rows or when the table cannot be filled.
QString ComandiListini::XmlDiRighe(const QString& gruppo, const QList<QSqlRecord>& righe) {
  if (righe.isEmpty()) return {};
  MemTable temp;
  temp.setObjectName(QStringLiteral("TempDrag"));
  TDMPexoral::CampiSelezionati(temp);
  // The same calculation as in the real basket, so an extracted article gets the values it would
  // have if selected.
  temp.BeforePost = [this](DataSet& d) { return dm_.TMemSelezionatiBeforePost(d); };
  if (!temp.Open()) return {};
  for (const QSqlRecord& riga : righe) {
    if (!temp.Append()) return {};
    for (int i = 0; i < temp.FieldCount(); ++i) {
      // Matched by name: basket fields the price list does not have keep what Append gave them,
      // and columns unknown to the basket are ignored.
      const int c = riga.indexOf(temp.Field(i).Nome);
      if (c >= 0) temp.SetValue(i, riga.value(c));
    }
    temp.SetValue(QStringLiteral("LISTINO_PROVENIENZA"), gruppo);
    // A refused row is dropped and the others go on, so the XML can hold fewer articles than were
    // passed.
    if (!temp.Post()) temp.Cancel();
  }
  // The sheets priced into this table only: the window's bands follow the basket, not it.
  FinestraListini finestra = std::exchange(dm_.Finestra, FinestraListini{});
  dm_.SincronizzaSelezionatiConSchededSconto(temp);
  // Put back by hand, so a return added between the exchange and this line would leave the data
  // module without its window callbacks.
  dm_.Finestra = std::move(finestra);
  return dm_.FromSelezionatiToXML(temp);
}

// Applies the active sheets to the basket one after another, in table order, opening their table
// first if needed.
void ComandiListini::RicalcolaSchede() {
  MemTable& attive = dm_.TMemSchedeAttive;
  if (!attive.Active()) attive.Open();
  for (int r = 0; r < attive.RecordCount(); ++r)
    dm_.ApplicaSchedaSconti(attive.ValoreRiga(r, 0).toString(), dm_.TMemSelezionati, false);
}

// Recalculates the basket, then writes the XML, the CSV and finally the marker file. Each step
// runs only if those before it succeeded, except the marker, which reports OK or ERRORE.
bool ComandiListini::EsportaSelezionati(const QString& cartella) {
  bool ok = true;
  RicalcolaSchede();
  const QDir f(cartella);
  ok = QDir().mkpath(cartella);
  const QString xml = dm_.FromSelezionatiToXML(dm_.TMemSelezionati);
  // The XML function reports failure through this very text, so the two wordings must stay
  // identical.
  if (xml == QLatin1String("Errore in esportazione.")) ok = false;
  // The old marker goes before anything is written, or a waiting program could take it for the end
  // of this export.
  QFile::remove(f.filePath(QStringLiteral("esportati_ok.txt")));
  QFile::remove(f.filePath(QStringLiteral("esportati.xml")));
  if (ok) {
    QFile x(f.filePath(QStringLiteral("esportati.xml")));
    ok = x.open(QIODevice::WriteOnly | QIODevice::Truncate) && x.write(xml.toUtf8()) >= 0;
    x.close();
    // Closing flushes the buffered data, so a full disk may only show up now.
    ok = ok && x.error() == QFile::NoError;
  }
  if (ok) {
    MemTable& b = dm_.TMemSelezionati;
    if (!b.Active()) b.Open();
    ok = EsportaDataSetTesto(b, f.filePath(QStringLiteral("esportati.csv")), QStringLiteral("CSV"),
                             QStringLiteral(";"), QStringLiteral("\""), false);
  }
  // Written last in every case: the waiting program takes it as the end of the export.
  QFile fine(f.filePath(QStringLiteral("esportati_ok.txt")));
  if (fine.open(QIODevice::WriteOnly | QIODevice::Truncate))
    fine.write(ok ? "OK\r\n" : "ERRORE\r\n");
  return ok;
}

QString ComandiListini::XmlTrascinamento(const QString& gruppo, const QSqlRecord& riga) {
  return XmlDiRighe(gruppo, {riga});
}

// Returns false only when the article is not found; with true the XML can still be empty if the
// row could not be processed.
bool ComandiListini::XmlTrascinamento(const QString& gruppo, const QString& siglacodice,
                                      QString& xml) {
  QSqlRecord riga;
  if (!RigaArticolo(gruppo, siglacodice, riga)) return false;
  xml = XmlTrascinamento(gruppo, riga);
  return true;
}

QString ComandiListini::EstraiXML(const QString& listino, const QString& codice,
                                  const QString& scheda) {
  QueryListino q;
  if (dm_.PreparaQuery(q, QString(), listino, codice, QString(), false, -1, false) < 0) return {};
  // The rows are copied so that the query can be closed before the sheets are activated and priced
  // on the same data module.
  const QList<QSqlRecord> righe = LeggiRighe(q.query, kMassimoEstratti, q.struttura());
  q.chiudi();
  if (righe.isEmpty()) return {};
  // Reached only with at least one row found, so a search without results leaves the active sheets
  // alone. An empty name prices with those already active.
  if (!scheda.isEmpty()) AttivaSoloScheda(scheda);
  return XmlDiRighe(listino, righe);
}

// The value of dove picks the search: by code, by the second code, or by description with or
// without the SIGLA. For DESCR the sigla takes the place of the code, and codice carries the
// description text.
QString ComandiListini::EstraiXML2(const QString& listino, const QString& sigla,
                                   const QString& codice, const QString& dove,
                                   const QString& scheda) {
  QueryListino q;
  int n = -1;
  if (dove == QLatin1String("CODICE"))
    n = dm_.PreparaQuery(q, QString(), listino, codice, QString(), false, -1, false);
  else if (dove == QLatin1String("DESCR"))
    n = dm_.PreparaQuery(q, QString(), listino, sigla, codice, true, -1, false);
  else if (dove == QLatin1String("CODICE2"))
    n = dm_.PreparaQuery(q, QString(), listino, codice, QString(), false, -1, true);
  else if (dove == QLatin1String("DESCR%"))
    n = dm_.PreparaQueryDescr(q, listino, codice, false, 5);
  else if (dove == QLatin1String("SIGLA+DESCR%"))
    n = dm_.PreparaQueryDescr(q, listino, codice, true, 5);
  // An unrecognised dove leaves n at -1 and ends here like a failed query.
  if (n < 0) return {};
  const QList<QSqlRecord> righe = LeggiRighe(q.query, kMassimoEstratti, q.struttura());
  q.chiudi();
  if (righe.isEmpty()) return {};
  // DEFAULT keeps the active sheets, as an empty name does. Any other name also becomes
  // Scheda_Sconto_Attiva, set first so that the rebuild run by AttivaSoloScheda already finds it.
  if (!scheda.isEmpty() && scheda != QLatin1String("DEFAULT")) {
    dm_.Scheda_Sconto_Attiva = scheda;
    AttivaSoloScheda(scheda);
  }
  return XmlDiRighe(listino, righe);
}

}  // namespace orv
