/*
 * Keeps the document list in an in-memory table and runs the commands that act on its rows.
 * Istruzione turns the filters into one statement with named values; Query reads it, completes
 * each row through RegolaRigaDoc and loads the rows in one go, and EstraiTotali then adds the
 * costs. The same rule runs before every Post, so derived columns follow later edits. Commands
 * that change a document generally write the database first and then repeat the change on the list
 * row, without a new search. Inizializza has to run before the first search, because it sets the
 * period and the types.
 */
#include "finance/elenco/ElencoDocumenti.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "core/datamodule/Login.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/DatePeriodi.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "documents/lifecycle/CollegamentiDocumenti.h"
#include "documents/services/DocumentiGrossisti.h"
#include "documents/services/Ricalcolo.h"
#include "finance/elenco/FatturaElettronicaElenco.h"
#include "platform/FormatoItaliano.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/report/ModelloReport.h"
#include "platform/report/MotoreReport.h"
#include <QTextDocument>

namespace orv {
namespace {

// Sorting by FLAG_SYS first is what lets Carica open a heading each time the flag changes; in
// another order the same heading would appear several times. The null test is needed because a
// comparison with null is not true in SQL.
constexpr char SqlTipi[] =
    "Select * from TIPODOCEM  where ((CANCELLATO<>'S') or (CANCELLATO is null)) order by "
    "FLAG_SYS, DESCRIZIONE";

// One table fixes both TDoc's columns and the positions used in row vectors, so a row built for
// Query must follow this order. The number beside a field is its length for text and its decimals
// for N, and is ignored for the other types. COMMESSA_LIV0 to COMMESSA_LIV4 must stay adjacent,
// because the row rule reaches them by adding 0 to 4 to the first position.
const QList<CampoDataSet>& Campi() {
  static const QList<CampoDataSet> c = [] {
    const TipoDato I = TipoDato::Intero64, T = TipoDato::Testo, D = TipoDato::Data,
                   N = TipoDato::Decimale, R = TipoDato::Reale;
    const QList<std::tuple<const char*, TipoDato, int>> def = {
        {"PROGRESSIVO", I, 0}, {"TIPODOC", T, 3}, {"CAUSALE", T, 3}, {"NUMERAZIONE", T, 50},
        {"NUMERO", I, 0}, {"CODICE", T, 50}, {"DATAEMISS", D, 0}, {"DATACREAZ", D, 0},
        {"FILIDESTDOC", I, 0}, {"FILIDESTMERCE", I, 0}, {"ID_CLI", T, 25}, {"ID_CLI2", T, 25},
        {"RAGSOC1", T, 100}, {"INDIRIZZO1", T, 100}, {"CITTA1", T, 100}, {"CAP1", T, 5},
        {"PROV1", T, 5}, {"NAZIONE1", T, 25}, {"PIVA1", T, 25}, {"CFISC1", T, 25},
        {"RAGSOC2", T, 100}, {"INDIRIZZO2", T, 100}, {"CITTA2", T, 100}, {"CAP2", T, 5},
        {"PROV2", T, 5}, {"NAZIONE2", T, 25}, {"PIVA2", T, 25}, {"CFISC2", T, 25},
        {"AGE", I, 0}, {"LIQUIDATORE", I, 0}, {"RAGSOCAGENTE", T, 100}, {"RAGSOCLIQ", T, 100},
        {"COMMESSA", T, 250}, {"COMMESSA2", T, 250}, {"COMMESSA_LIV0", T, 50},
        {"COMMESSA_LIV1", T, 50}, {"COMMESSA_LIV2", T, 50}, {"COMMESSA_LIV3", T, 50},
        {"COMMESSA_LIV4", T, 50}, {"CODICECOMPLETOCOMMESSA", T, 200}, {"DCOMMESSA", T, 250},
        {"ANNO", I, 0}, {"MESE", T, 5}, {"TRIMESTRE", T, 15}, {"GRUPPO", T, 25},
        {"RITACC", N, 2}, {"TOTIMPONIBILE", N, 2}, {"TOTIVA", N, 2},
        {"TOTALEANETTORITENUTA", R, 0}, {"SEGUEF", T, 15}, {"DESCRIZIONE", T, 25},
        {"DESCR", T, 50}, {"SUFFISSO", T, 5}, {"MODULOSTAMPA", T, 50}, {"FLAG_SYS", T, 3},
        {"CATEGORIADOC", T, 25}, {"ZONA", T, 50}, {"NOACCORPA", T, 1}, {"BANCA", T, 30},
        {"BANCA_INTERNA", T, 30}, {"PAG", T, 3}, {"PROTOCOLLO", T, 15}, {"ALLEGATI", T, 250},
        {"NOTE", T, 250}, {"DOCDEST", T, 100}, {"TIPODOCPA", T, 10}, {"IPASOGGETTO", T, 25},
        {"FEL_SERIALE", I, 0}, {"FEL_ULTSTATO", T, 50}, {"FEL_DATAULTSTATO", D, 0},
        {"FEL_RESET_STATO", T, 100}, {"STATO_FE", T, 100}, {"ICONA", T, 100},
        {"TOTPROVVIGIONE", R, 0}, {"TOTPROVVIGIONELIQUIDATA", R, 0}, {"TOTPROVVMATURATA", R, 0},
        {"LIQUIDAZIONE_PROVVIGIONE", T, 100}, {"CONTIENEARTICOLI", I, 0},
        {"CONTIENEMANODOPERA", I, 0}, {"CONTIENEALTRO", I, 0}, {"TOTCOSTI", R, 0},
        {"RICARICO", R, 0}, {"SELEZIONATO", T, 1},
    };
    QList<CampoDataSet> l;
    for (const auto& [nome, tipo, dim] : def) {
      CampoDataSet f;
      f.Nome = QString::fromLatin1(nome);
      f.Tipo = tipo;
      f.Dimensione = tipo == TipoDato::Testo ? dim : 0;
      f.Decimali = tipo == TipoDato::Decimale ? dim : 0;
      l << f;
    }
    return l;
  }();
  return c;
}

// A misspelt name stops at the assertion. Where assertions are disabled it yields -1, which is no
// valid position in a row vector.
int Ix(const char* nome) {
  const QList<CampoDataSet>& c = Campi();
  for (int i = 0; i < c.size(); ++i)
    if (c.at(i).Nome == QLatin1String(nome)) return i;
  Q_ASSERT(false);
  return -1;
}

// The positions of the fields the row rule reads and writes.
struct Indici {
  int sel = Ix("SELEZIONATO"), art = Ix("CONTIENEARTICOLI"), mano = Ix("CONTIENEMANODOPERA"),
      altro = Ix("CONTIENEALTRO"), categoria = Ix("CATEGORIADOC"), flagSys = Ix("FLAG_SYS"),
      provv = Ix("TOTPROVVIGIONE"), liq = Ix("TOTPROVVIGIONELIQUIDATA"),
      mat = Ix("TOTPROVVMATURATA"), stato = Ix("LIQUIDAZIONE_PROVVIGIONE"), icona = Ix("ICONA"),
      seguef = Ix("SEGUEF"), docdest = Ix("DOCDEST"), commessa = Ix("COMMESSA"),
      commessa2 = Ix("COMMESSA2"), liv0 = Ix("COMMESSA_LIV0"),
      codiceCommessa = Ix("CODICECOMPLETOCOMMESSA"), tipoPA = Ix("TIPODOCPA"),
      seriale = Ix("FEL_SERIALE"), ultStato = Ix("FEL_ULTSTATO"),
      dataStato = Ix("FEL_DATAULTSTATO"), ipa = Ix("IPASOGGETTO"), statoFE = Ix("STATO_FE"),
      emissione = Ix("DATAEMISS");
};
// Resolved once at the first call: the name lookups are linear and the row rule runs for each
// document read.
const Indici& X() {
  static const Indici x;
  return x;
}

// Blank or non-numeric text gives the caller's default, which is how an empty SEGUEF still gets a
// state: an order without one is read as 42, "INEVASO".
int NumeroODefault(const QString& testo, int predefinito) {
  bool ok = false;
  const int n = testo.trimmed().toInt(&ok);
  return ok ? n : predefinito;
}

// Amounts are compared as whole cents, so rounding noise in doubles does not count: 10.001 and
// 10.00 both become 1000. The sign is dropped, which lets the negative commissions of returns go
// through the same comparisons.
qint64 Centesimi(double v) { return std::llround(std::fabs(v) * 100.0); }

// Days from `d` to `oggi`; a missing date counts as the oldest one (30/12/1899).
qint64 Giorni(const QVariant& d, const QDate& oggi) {
  // Since a missing date is more than 40,000 days old, it passes any "older than" test: a sent
  // invoice without a state date is shown as to be checked again.
  const QDate data = d.toDate();
  return (data.isValid() ? data : QDate(1899, 12, 30)).daysTo(oggi);
}

// Takes the total commission, the paid part and the matured part, in that order. With 100, 30 and
// 60 the cents are P=10000, L=3000, M=6000: P>M gives "PARZIALMENTE MATURATA", and L, neither zero
// nor reaching M, gives "PARZIALMENTE LIQUIDATA".
QString EtichettaProvvigione(double p, double l, double m) {
  const qint64 P = Centesimi(p), L = Centesimi(l), M = Centesimi(m);
  if (M == 0) return QStringLiteral("NON MATURATA - NON LIQUIDATA");
  // More matured than the total has no label, so the caller stores an empty state.
  if (P < M) return QString();
  const QString prima = P > M ? QStringLiteral("PARZIALMENTE MATURATA") : QStringLiteral("MATURATA");
  QString dopo;
  if (L == 0)
    dopo = QStringLiteral("NON LIQUIDATA");
  else if (L == M)
    dopo = QStringLiteral("LIQUIDATA");
  else if (L > M)
    dopo = QStringLiteral("LIQUIDATA IN ECCESSO");
  else
    dopo = QStringLiteral("PARZIALMENTE LIQUIDATA");
  return prima + QStringLiteral(" - ") + dopo;
}

// Builds the text kept in ICONA. The category decides whether SEGUEF, the linked documents or both
// count. The link text is a series of tokens made of type, underscore and id, such as
// "DT_5|FA_9|", and the two flags only look for "DT" and "FA" anywhere in it.
QString StatoDocumento(const QString& categoria, const QString& seguef, const QString& link) {
  const bool conLink = !link.trimmed().isEmpty();
  const bool dt = link.contains(QLatin1String("DT")), fa = link.contains(QLatin1String("FA"));
  const QString collegati = QStringLiteral("DOC. COLLEGATO/I");
  if (categoria == QLatin1String("ORDINE")) {
    // On an order a link hides SEGUEF altogether; the fulfilment codes 41 to 43 show only while
    // nothing is linked.
    if (conLink) return collegati;
    switch (NumeroODefault(seguef, 42)) {
      case 41: return QStringLiteral("EVASO");
      case 42: return QStringLiteral("INEVASO");
      case 43: return QStringLiteral("PARZ.EVASO");
      default: return QString();
    }
  }
  if (categoria == QLatin1String("PREVENTIVAZIONE")) {
    // Links are ignored for quotes. The codes 27 to 30 are the same range that StatoOfferta
    // accepts, so a new state has to be added in both places.
    switch (NumeroODefault(seguef, 29)) {
      case 27: return QStringLiteral("OFFERTA RIFIUTATA");
      case 28: return QStringLiteral("OFFERTA APPROVATA");
      case 29: return QStringLiteral("OFFERTA PRESA IN CARICO");
      case 30: return QStringLiteral("OFFERTA CON VALUTAZ. IN CORSO");
      default: return QString();
    }
  }
  if (categoria == QLatin1String("LAVORO")) {
    switch (NumeroODefault(seguef, 0)) {
      // Links are looked at only when no explicit state is stored. An empty SEGUEF with
      // "DT_5|FA_9|" gives "BOLLETTATO E FATTURATO", while 22 shows the office approval whatever
      // is linked.
      case 0:
        if (dt) return fa ? QStringLiteral("BOLLETTATO E FATTURATO") : QStringLiteral("BOLLETTATO");
        if (fa) return QStringLiteral("FATTURATO");
        return conLink ? collegati : QString();
      case 20: return QStringLiteral("INSERITO DA TECNICO");
      case 21: return QStringLiteral("APPROVATO DA TECNICO");
      case 22: return QStringLiteral("APPROVATO DA UFFICIO");
      case 31: return QStringLiteral("FATTURATO (FORZATO)");
      default: return QString();
    }
  }
  if (categoria == QLatin1String("BOLLETTAZIONE")) {
    // Here SEGUEF holds letters as well as numbers, so it is compared as text instead of going
    // through NumeroODefault.
    const QString s = seguef.trimmed();
    if (s == QLatin1String("S")) {
      if (!conLink) return QStringLiteral("SEGUE FATTURA");
      return fa ? QStringLiteral("FATTURATO") : collegati;
    }
    if (s == QLatin1String("V")) {
      if (!conLink) return QStringLiteral("IN VISIONE/PROVA");
      if (dt) return QStringLiteral("RIENTRATO");
      if (fa) return QStringLiteral("FATTURATO");
      // Reached when goods on approval are linked to something that is neither DT nor FA, so the
      // text leaves both outcomes open.
      return QStringLiteral("RIENTRATO/FATTURATO");
    }
    if (s == QLatin1String("31")) return QStringLiteral("FATTURATO (FORZATO)");
    return QString();
  }
  return conLink ? collegati : QString();
}

// Derives the e-invoice state shown in the list. A type without TIPODOCPA is not monitored at all.
// With a serial the last received state decides, refined by its age; without one, a last state
// still present wins, and otherwise the age of the document says how urgent the sending is.
QString StatoFE(const QVector<QVariant>& r, const QDate& oggi) {
  const Indici& x = X();
  if (r[x.tipoPA].toString().trimmed().isEmpty()) return QStringLiteral("NON MONITORABILE");
  const QString ult = r[x.ultStato].toString().trimmed();
  if (r[x.seriale].toLongLong() != 0) {
    // The limit is inclusive: sent four days ago stays "INVIATA", five days ago already asks for a
    // check.
    if (ult == QLatin1String("INVIATA"))
      return Giorni(r[x.dataStato], oggi) >= 5 ? QStringLiteral("INVIATA (DA RICONTROLLARE)")
                                                : ult;
    if (ult == QLatin1String("CONSEGNATA")) {
      // Only a holder whose code has exactly six characters goes through the acceptance wait.
      // Delivered 15 days ago is still waiting; from the 16th day it counts as accepted by expiry.
      if (r[x.ipa].toString().size() != 6) return ult;
      return Giorni(r[x.dataStato], oggi) > 15
                 ? QStringLiteral("ACCETTATA PER DECORRENZA TERMINI")
                 : QStringLiteral("CONSEGNATA IN ATTESA ACCETTAZIONE");
    }
    static const QStringList propri = {"SCARTATA", "RIFIUTATA", "ACCETTATA",
                                       "INVIATA NON RECAPITATA"};
    if (propri.contains(ult)) return ult;
    // An unrecognised state keeps the text already in the row, so a later Post does not wipe it.
    return r[x.statoFE].toString();
  }
  if (!ult.isEmpty()) return ult;
  const QDate emissione = r[x.emissione].toDate();
  // A document issued three days ago is simply not sent; from the fourth day it becomes urgent.
  // Dates up to 01/01/2010 are left out of the urgency.
  if (emissione.isValid() && emissione > QDate(2010, 1, 1) && emissione.daysTo(oggi) > 3)
    return QStringLiteral("DA INVIARE CON URGENZA");
  return QStringLiteral("NON INVIATA");
}

// One boolean expression: no statement separator, no comment, no word that starts or changes
// a statement. Quoted literals are left out of the word check.
const QStringList& ParoleVietate() {
  // Compared as whole upper-case words. END is among them, so a filter with a CASE expression is
  // refused too. SELECT and FROM are tested beside this list by FiltroUtenteValido.
  static const QStringList p = {
      "INSERT", "UPDATE", "DELETE", "MERGE",  "DROP",     "CREATE", "ALTER",  "RECREATE",
      "EXECUTE", "EXEC",  "GRANT",  "REVOKE", "COMMIT",   "ROLLBACK", "SET",  "DECLARE",
      "BEGIN",  "END",    "INTO",   "RETURNING", "SAVEPOINT", "UNION", "PROCEDURE", "TRIGGER",
      "SUSPEND"};
  return p;
}

}  // namespace

// --- parameters and type filter ---------------------------------------------------------------

ParametriElenco ParametriElenco::DaVariant(const QVariant& parametri) {
  // The parameters arrive as a positional list, so their order is a contract with the callers. A
  // shorter list is accepted: a missing position reads as empty text, which means no subject, no
  // filter and every flag off.
  const QVariantList l = parametri.toList();
  auto e = [&l](int i) { return i < l.size() ? l.at(i).toString() : QString(); };
  ParametriElenco p;
  bool ok = false;
  p.soggetto = e(0).trimmed().toLongLong(&ok);
  if (!ok) p.soggetto = 0;
  p.tipoSoggetto = e(1);
  p.filtroTipi = e(2);
  p.tipiAbilitati = e(3) == QLatin1String("S");
  p.filtriVisibili = e(4) == QLatin1String("S");
  p.queryStatica = e(5);
  p.modoCommessa = e(6) == QLatin1String("S");
  p.commessaCompleta = e(7).trimmed();
  p.commessaVisualizzata = e(8);
  return p;
}

// A subject takes precedence over job mode, so a list opened with both uses the subject's layout.
QString ParametriElenco::NomeLayout() const {
  if (soggetto > 0) return QStringLiteral("EL_DOC3");
  return modoCommessa ? QStringLiteral("EL_DOC2") : QStringLiteral("EL_DOC");
}

QString IntestazioneGruppo(const QString& flagSys) {
  static const QHash<QString, QString> t = {
      {"BUO", "RAPPORTINI/VERBALI DI INTERVENTO"}, {"ACQ", "ACQUISTO"}, {"VEN", "VENDITA"},
      {"RAC", "RESI SU ACQUISTI"}, {"RVE", "RESI SU VENDITE"}, {"COR", "CORRISPETIVI"},
      {"LTR", "ALTRI DOCUMENTI"}};
  return t.value(flagSys.trimmed());
}

bool SelettoreTipi::Carica(const QSqlDatabase& db, QString* errore) {
  QSqlQuery q(db);
  if (!ApriControllato(q, QString::fromLatin1(SqlTipi), {}, errore)) return false;
  QList<VoceTipo> voci;
  bool primo = true;
  QString gruppo;
  while (q.next()) {
    const QString flag = q.value("FLAG_SYS").toString().trimmed();
    // The first row needs its own flag: a type with an empty FLAG_SYS equals the initial empty
    // group and would otherwise get no heading.
    if (primo || flag != gruppo) {
      voci << VoceTipo{IntestazioneGruppo(flag), QString(), flag, false, true};
      gruppo = flag;
      primo = false;
    }
    voci << VoceTipo{q.value("DESCRIZIONE").toString().trimmed(),
                     q.value("CODICE").toString().trimmed(), flag,
                     q.value("ESCLUDI").toString() == QLatin1String("S"), false};
  }
  // The entries are handed over only after the whole read, so a failed query leaves the previous
  // ones in place.
  ImpostaVoci(voci);
  return true;
}

// The two commands are put at positions 0 and 1, which SetTipo, Clicca and Testo address directly;
// types and headings start at 2. The ticks are rebuilt with the same length as the entries, so any
// earlier choice is lost.
void SelettoreTipi::ImpostaVoci(QList<VoceTipo> voci) {
  voci_ = {VoceTipo{"SELEZIONA TUTTO", "TUTTI", {}, false, false},
           VoceTipo{"DESELEZIONA TUTTO", "NESSUNA SELEZIONE", {}, false, false}};
  voci_ << voci;
  spunte_ = QVector<bool>(voci_.size(), false);
}

// Adds a tick without clearing the others, which is why Applica empties them first. A code that is
// not among the entries changes nothing.
void SelettoreTipi::SetTipo(const QString& tipo) {
  if (tipo == QLatin1String("TUTTI")) {
    spunte_[0] = true;
  } else if (tipo == QLatin1String("NESSUNO")) {
    spunte_[1] = true;
  } else {
    for (int i = 2; i < voci_.size(); ++i)
      if (!voci_.at(i).intestazione && voci_.at(i).codice == tipo) spunte_[i] = true;
  }
}

// Rebuilds the ticks from a stored filter: "FA;DT" ticks those two types and an empty filter ticks
// "TUTTI". It reads the form that Testo writes, so the two must change together.
void SelettoreTipi::Applica(const QString& filtro) {
  spunte_.fill(false);
  const QStringList t = filtro.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (t.isEmpty()) SetTipo(QStringLiteral("TUTTI"));
  for (const QString& s : t) SetTipo(s.trimmed());
}

void SelettoreTipi::Clicca(int i) {
  if (i < 0 || i >= voci_.size() || voci_.at(i).intestazione) return;
  // The two commands exclude everything else. A click on a type instead flips that type and clears
  // both commands, so the ticks do not mix "all" with single types.
  if (i <= 1) {
    spunte_.fill(false);
    spunte_[i] = true;
    return;
  }
  spunte_[i] = !spunte_[i];
  spunte_[0] = spunte_[1] = false;
}

QString SelettoreTipi::Testo() const {
  if (spunte_.value(0)) return QStringLiteral("TUTTI");
  if (spunte_.value(1)) return QStringLiteral("NESSUNO");
  QStringList t;
  for (int i = 2; i < voci_.size(); ++i)
    if (spunte_.at(i)) t << voci_.at(i).codice;
  // Nothing ticked counts as everything, for instance after the last ticked type is clicked off.
  // The filter text is therefore not left empty.
  return t.isEmpty() ? QStringLiteral("TUTTI") : t.join(QLatin1Char(';'));
}

// The empty entries separate the year, the months and the quarters. Inizializza writes the same
// spellings into the period filter, upper-case months and the quarter pattern included, so both
// must be changed together.
QStringList VociPeriodo() {
  QStringList v = {QStringLiteral("TUTTO L'ANNO"), QString()};
  for (const QString& m : NomiMesi()) v << m.toUpper();
  v << QString();
  for (int t = 1; t <= 4; ++t) v << QStringLiteral("%1° TRIMESTRE").arg(t);
  return v;
}

// --- user filter ------------------------------------------------------------------------------

bool FiltroUtenteValido(const QString& frammento, const QString& impostazione, QString* errore) {
  // No filter is a valid filter; CondizioneFiltroUtente then adds nothing to the statement.
  const QString f = frammento.trimmed();
  if (f.isEmpty()) return true;
  auto rifiuta = [&](const QString& perche) {
    if (errore)
      *errore = QStringLiteral("Il filtro utente \"%1\" non è valido (%2): la ricerca non è stata "
                               "eseguita.")
                    .arg(impostazione, perche);
    return false;
  };
  // The literals go first, so that words and signs inside quotes do not count.
  QString fuori;
  bool inStringa = false;
  // Quotes and their contents become blanks, so NOTE like 'a;b' passes while a semicolon outside
  // quotes is refused. A doubled apostrophe closes and reopens the literal at once, which leaves
  // its text blanked as it should be.
  for (QChar c : f) {
    if (c == QLatin1Char('\'')) {
      inStringa = !inStringa;
      fuori += QLatin1Char(' ');
      continue;
    }
    fuori += inStringa ? QLatin1Char(' ') : c;
  }
  if (inStringa) return rifiuta(QStringLiteral("apice non chiuso"));
  if (fuori.contains(QLatin1Char(';'))) return rifiuta(QStringLiteral("contiene \";\""));
  if (fuori.contains(QLatin1String("--")) || fuori.contains(QLatin1String("/*")) ||
      fuori.contains(QLatin1String("*/")))
    return rifiuta(QStringLiteral("contiene un commento"));
  // The scan above follows single quotes only, so a quoted identifier, which may itself hold an
  // apostrophe or a listed word, would be misread.
  if (fuori.contains(QLatin1Char('"'))) return rifiuta(QStringLiteral("contiene virgolette"));
  int livello = 0;
  // Stops at the first closing bracket without an opening one, leaving the level at -1. Without
  // that stop "NUMERO=1) or (NUMERO=2" would count as balanced, yet it would close the brackets
  // that CondizioneFiltroUtente puts around the fragment.
  for (QChar c : fuori) {
    if (c == QLatin1Char('(')) ++livello;
    if (c == QLatin1Char(')') && --livello < 0) break;
  }
  if (livello != 0) return rifiuta(QStringLiteral("parentesi non bilanciate"));
  // Whole identifiers are extracted so that a column is not refused for what it contains: SETTORE
  // passes although it begins with SET.
  static const QRegularExpression parola(QStringLiteral("[A-Za-z_][A-Za-z_0-9$]*"));
  for (auto m = parola.globalMatch(fuori); m.hasNext();) {
    const QString w = m.next().captured(0).toUpper();
    if (ParoleVietate().contains(w) || w == QLatin1String("SELECT") ||
        w == QLatin1String("FROM"))
      return rifiuta(QStringLiteral("contiene \"%1\"").arg(w));
  }
  return true;
}

// The brackets keep an "or" in the fragment from loosening the other conditions: "and ZONA='N' or
// ZONA='S'" becomes " and (ZONA='N' or ZONA='S')". The fragment is expected to have passed
// FiltroUtenteValido already.
QString CondizioneFiltroUtente(const QString& frammento) {
  const QString f = frammento.trimmed();
  if (f.isEmpty()) return QString();
  // A fragment that already starts with "and" is taken as the old lists wrote it.
  static const QRegularExpression and_(QStringLiteral("^and\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString e = f;
  // The pattern is anchored, so only a leading "and" goes, and the word boundary spares a column
  // whose name merely starts with those letters.
  e.remove(and_);
  return QStringLiteral(" and (") + e.trimmed() + QStringLiteral(")");
}

// --- TDoc and the row rule --------------------------------------------------------------------

const QList<CampoDataSet>& CampiTDoc() { return Campi(); }

// Closing and clearing first makes the definition repeatable on a table already in use. The fields
// are added in the order of Campi, the order Query relies on when it hands over whole rows.
void DefinisciTDoc(MemTable& t) {
  t.Close();
  t.PulisciCampi();
  for (const CampoDataSet& c : Campi()) t.AggiungiCampo(c.Nome, c.Tipo, c.Dimensione, c.Decimali);
}

// Completes one row in the order of Campi. It runs both on rows just read and on rows being posted
// again, so each step must give the same result when repeated on its own output.
void RegolaRigaDoc(QVector<QVariant>& r, const QDate& oggi) {
  const Indici& x = X();
  if (r[x.sel].isNull() || r[x.sel].toString().isEmpty()) r[x.sel] = QStringLiteral("N");
  // The counts are reduced to 0 or 1, and a null, left when the column was not requested, becomes
  // 0.
  for (int i : {x.art, x.mano, x.altro}) r[i] = r[i].toLongLong() >= 1 ? 1 : 0;
  // Commission.
  if (r[x.categoria].toString().trimmed() != QLatin1String("FATTURAZIONE")) {
    // Outside invoicing the three amounts are forced to zero, so sums over the column take in only
    // the commissions of invoices.
    r[x.stato] = QStringLiteral("DISPONIBILE SOLO SU FATTURAZIONE");
    r[x.provv] = r[x.liq] = r[x.mat] = 0.0;
  } else {
    // Returns on sales carry negative commissions. Taking the negative of the absolute value,
    // rather than changing the sign, keeps them negative when the rule runs again on a later Post.
    if (r[x.flagSys].toString().trimmed() == QLatin1String("RVE"))
      for (int i : {x.provv, x.liq, x.mat}) r[i] = -std::fabs(r[i].toDouble());
    const double p = r[x.provv].toDouble();
    if (Centesimi(p) > 0)
      r[x.stato] = EtichettaProvvigione(p, r[x.liq].toDouble(), r[x.mat].toDouble());
  }
  r[x.icona] = StatoDocumento(r[x.categoria].toString().trimmed(), r[x.seguef].toString(),
                              r[x.docdest].toString());
  // Job levels.
  r[x.commessa2] = r[x.commessa];
  // All five levels are cleared first, so a code that became shorter leaves no old level behind.
  // "12.5.7" then fills levels 0 to 2 with 12, 5 and 7; parts beyond the fifth are not shown.
  for (int l = 0; l < 5; ++l) r[x.liv0 + l] = QString();
  const QString codice = r[x.codiceCommessa].toString();
  if (!codice.contains(QLatin1Char('.'))) {
    r[x.liv0] = codice;
  } else {
    const QStringList parti = codice.split(QLatin1Char('.'));
    for (int l = 0; l < 5 && l < parti.size(); ++l) r[x.liv0 + l] = parti.at(l);
  }
  r[x.statoFE] = StatoFE(r, oggi);
}

// Applies the vector rule to the current record of a dataset. Fields the dataset lacks stay null
// in the copy and are not written back, so a table with only part of the columns works too.
void RegolaRigaDoc(DataSet& d, const QDate& oggi) {
  const QList<CampoDataSet>& c = Campi();
  QVector<QVariant> r(c.size());
  QVector<int> campi(c.size());
  for (int i = 0; i < c.size(); ++i) {
    campi[i] = d.FindField(c.at(i).Nome);
    if (campi[i] >= 0) r[i] = d.Value(campi[i]);
  }
  // The copy taken before the rule lets the loop below write only the values that really changed.
  const QVector<QVariant> prima = r;
  RegolaRigaDoc(r, oggi);
  for (int i = 0; i < c.size(); ++i)
    if (campi[i] >= 0 && r[i] != prima[i]) d.SetValue(campi[i], r[i]);
}

// --- audit trail, dates ---------------------------------------------------------------------

QString TracciaReset(const QString& vecchia, const QString& chi) {
  // The allowed set has no vertical bar, because the bar separates the marks and one inside a mark
  // would split it at the next reading. The cut at 98 leaves room for the two bars within the
  // field's 100 characters.
  static const QString ammessi = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-");
  QString segno = FiltraCaratteri(chi, ammessi).trimmed().left(98);
  QStringList segni = vecchia.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  segni << segno;
  auto testo = [&segni] {
    QString t;
    for (const QString& s : segni) t += QLatin1Char('|') + s + QLatin1Char('|');
    return t;
  };
  while (segni.size() > 1 && testo().size() > 100) segni.removeFirst();
  // The oldest marks go first until the text fits, and the newest is always kept. Three marks of
  // 32 characters take 34 each with their bars: 102 is too long, so the first is dropped and 68
  // remain.
  return testo();
}

// The date is kept inside the caption itself. The prefix written by CaptionLiquidazioni is 27
// characters long, so the ten characters of the date start at index 27; changing that text means
// changing this number. An unreadable date becomes 31/12/2100, in effect no limit.
QDate DataLiquidazioniDaCaption(const QString& caption) {
  const QDate d = QDate::fromString(caption.mid(27, 10), QStringLiteral("dd/MM/yyyy"));
  return d.isValid() ? d : QDate(2100, 12, 31);
}

QString CaptionLiquidazioni(const QDate& data) {
  return QStringLiteral("Considera liquidazioni al: ") + data.toString(QStringLiteral("dd/MM/yyyy"));
}

// Compares each number with the one before it, in order of issue date and then number, separately
// for each series. An error on one series discards the lines found so far and returns an empty
// list, so callers must look at errore to tell it from a run without findings.
QStringList ControlloNumerazione(const QSqlDatabase& db, const QStringList& serie, int anno,
                                 QString* errore) {
  QStringList righe;
  for (const QString& codice : serie) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Only the chosen year: a later year starts its numbers again.
    if (!ApriControllato(
            q,
            QStringLiteral(
                "Select DOC.progressivo, doc.tipodoc, DOC.NUMERAZIONE, DOC.dataemiss, "
                "DOC.datacreaz, doc.ragsoc1, doc.NUMERO, doc.CODICE, TIPI.descrizione, "
                "TIPI.FLAG_SYS from DOCT DOC left join TIPODOCEM TIPI on (TIPI.CODICE=DOC.TIPODOC) "
                "where (DOC.DATAEMISS is not null) and (DOC.DATAEMISS>=?) and (DOC.DATAEMISS<=?) "
                "and (DOC.NUMERO is not null) and (TIPI.NUMERAZIONE=?) order by DATAEMISS, NUMERO"),
            {QDate(anno, 1, 1), QDate(anno, 12, 31), codice.trimmed()}, errore))
      return {};
    bool primo = true;
    qint64 p = 0;
    while (q.next()) {
      const qint64 n = q.value(6).toLongLong();
      // The first document of the year has no predecessor, so the number a series starts from is
      // not judged.
      if (!primo) {
        QString prefisso;
        if (n == p) prefisso = QStringLiteral("Numerazione duplicata: ");
        else if (n > p + 1) prefisso = QStringLiteral("Numerazione saltata:   ");
        else if (n < p) prefisso = QStringLiteral("Numerazione errata:    ");
        if (!prefisso.isEmpty())
          righe << prefisso + q.value(2).toString() + QStringLiteral(" (") +
                       q.value(0).toString() + QStringLiteral(") del ") +
                       q.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy"));
      }
      primo = false;
      // The comparison goes on from the number just read, even if it was reported. The sequence 1,
      // 2, 2, 5, 4 gives a duplicate at the second 2, a gap at 5 and a wrong order at 4.
      p = n;
    }
  }
  return righe;
}

// --- the list ---------------------------------------------------------------------------------

ElencoDocumenti::ElencoDocumenti(TDM_RK& dm) : dm_(dm) {
  DefinisciTDoc(TDoc);
  TDoc.Open();
  // Keeps the derived columns in step with any edited row: a new SEGUEF, for example, changes the
  // state text on Post without further code. It returns true, so it does not hold back a Post.
  TDoc.BeforePost = [this](DataSet& d) {
    RegolaRigaDoc(d, oggi);
    return true;
  };
  // One row per recipient, keyed by CODICECLIENTE. The field names are also the placeholders of
  // the envelope template.
  for (auto [nome, tipo, dim] :
       QList<std::tuple<QString, TipoDato, int>>{{"RIFERIMENTO", TipoDato::Testo, 100},
                                                 {"RAGSOC", TipoDato::Testo, 100},
                                                 {"INDIRIZZO", TipoDato::Testo, 100},
                                                 {"CITTAPROV", TipoDato::Testo, 120},
                                                 {"CAP", TipoDato::Testo, 5},
                                                 {"CODICECLIENTE", TipoDato::Intero64, 0}})
    TBuste.AggiungiCampo(nome, tipo, dim);
  TBuste.Open();
}

ElencoDocumenti::~ElencoDocumenti() = default;

// Prepares the list without searching. Parameters given by the caller win over the configuration
// file, which only supplies a missing type filter and the starting period.
bool ElencoDocumenti::Inizializza(const QVariant& p, QString* errore) {
  parametri = ParametriElenco::DaVariant(p);
  IniFile ini(dm_.FILE_CONFIGURAZIONE);
  ini.carica();
  if (parametri.filtroTipi.isEmpty())
    parametri.filtroTipi = ini.valore(QStringLiteral("Impostazioni_Doc"),
                                      QStringLiteral("Filtro_Tipo"), QString());
  const QString periodo =
      ini.valore(QStringLiteral("Impostazioni_Doc"), QStringLiteral("Filtro_Periodo"), "2").trimmed();
  const QDate oggi_ = QDate::currentDate();
  // Setting 0 starts on the current month, 1 on the current quarter, anything else on the whole
  // year. In August the quarter is (8-1)/3+1 = 3, with integer division.
  if (periodo == QLatin1String("0"))
    filtri.periodo = NomiMesi().value(oggi_.month() - 1).toUpper();
  else if (periodo == QLatin1String("1"))
    filtri.periodo = QStringLiteral("%1° TRIMESTRE").arg((oggi_.month() - 1) / 3 + 1);
  else
    filtri.periodo = QStringLiteral("TUTTO L'ANNO");
  filtri.anno = QString::number(oggi_.year());
  if (!tipi.Carica(dm_.Connessione, errore)) return false;
  // The entries must be loaded before the ticks can be set. Reading the filter back through Testo
  // drops codes that no longer exist.
  tipi.Applica(parametri.filtroTipi);
  filtri.tipi = tipi.Testo();
  return true;
}

// A subject replaces the job in the caption. If its name is blank or cannot be read, the plain
// caption is used, without the job either.
QString ElencoDocumenti::CaptionFiltri() const {
  QString c = QStringLiteral("FILTRI SU DOCUMENTI");
  if (!parametri.commessaVisualizzata.isEmpty())
    c = QStringLiteral("FILTRI SU DOCUMENTI (commessa: \"%1\" e sottocommesse)")
            .arg(parametri.commessaVisualizzata);
  if (parametri.soggetto > 0) {
    QVariant nome;
    PrimoValore(dm_.Connessione, QStringLiteral("Select RAGSOC from SOGGETTI where PROGRESSIVO=?"),
                {parametri.soggetto}, &nome);
    const QString n = nome.toString().trimmed();
    c = n.isEmpty() ? QStringLiteral("FILTRI SU DOCUMENTI")
                    : QStringLiteral("FILTRI SU DOCUMENTI (") + n + QStringLiteral(")");
  }
  return c;
}

bool ElencoDocumenti::Istruzione(IstruzioneElenco& is, QString* errore) const {
  is = {};
  // The user's own filter is checked before anything else is built, so an unacceptable one refuses
  // the search instead of running it unrestricted.
  const QString filtroUtente = dm_.QUtente.value(QStringLiteral("FILTRO_DOC")).toString();
  if (!FiltroUtenteValido(filtroUtente, QStringLiteral("FILTRO_DOC"), errore)) return false;
  QDate d1, d2;
  DatePeriodo(filtri.periodo, filtri.anno, d1, d2);
  // Records the value and returns its placeholder, so text and value are added together. Binding
  // goes by name, hence the order in which an expression evaluates these calls does not matter,
  // but each name must be used once.
  auto lega = [&is](const QString& nome, const QVariant& v) {
    is.valori << qMakePair(nome, v);
    return QLatin1Char(':') + nome;
  };
  // A ready-made statement bypasses the other filters and receives only the period, and only where
  // it mentions :D1 or :D2. The user filter is appended as " and (...)", so the statement must end
  // inside a where clause.
  if (!parametri.queryStatica.trimmed().isEmpty()) {
    is.sql = parametri.queryStatica;
    if (is.sql.contains(QLatin1String(":D1"))) lega(QStringLiteral("D1"), d1);
    if (is.sql.contains(QLatin1String(":D2"))) lega(QStringLiteral("D2"), d2);
    is.sql += CondizioneFiltroUtente(filtroUtente);
    return true;
  }
  const QSet<QString>& vis = filtri.colonne;
  QStringList col = {
      "DOC.PROGRESSIVO", "DOC.TIPODOC", "DOC.CAUSALE", "DOC.NUMERAZIONE", "DOC.NUMERO",
      "DOC.CODICE", "DOC.DATAEMISS", "DOC.DATACREAZ", "DOC.FILIDESTDOC", "DOC.FILIDESTMERCE",
      "DOC.ID_CLI", "DOC.ID_CLI2", "DOC.RAGSOC1", "DOC.INDIRIZZO1", "DOC.CITTA1", "DOC.CAP1",
      "DOC.PROV1", "DOC.NAZIONE1", "DOC.PIVA1", "DOC.CFISC1", "DOC.RAGSOC2", "DOC.INDIRIZZO2",
      "DOC.CITTA2", "DOC.CAP2", "DOC.PROV2", "DOC.NAZIONE2", "DOC.PIVA2", "DOC.CFISC2", "DOC.AGE",
      "DOC.LIQUIDATORE", "DOC.RAGSOCAGENTE", "DOC.RAGSOCLIQ", "DOC.COMMESSA", "DOC.ANNO",
      "DOC.MESE", "DOC.TRIMESTRE", "DOC.GRUPPO", "DOC.RITACC", "DOC.TOTIMPONIBILE", "DOC.TOTIVA",
      "DOC.TOTALEANETTORITENUTA", "DOC.SEGUEF", "DOC.BANCA", "DOC.BANCA_INTERNA", "DOC.PAG",
      "DOC.PROTOCOLLO", "TIPI.DESCRIZIONE", "TIPI.NUMERAZIONE as TIPINUMERAZIONE",
      "TIPI.SUFFISSO", "TIPI.MODULOSTAMPA", "TIPI.FLAG_SYS",
      "TIPI.TIPOSUCOMMESSA as CATEGORIADOC", "SOGG.ZONA", "SOGG.NOACCORPA", "CAU.DESCR",
      "DEST.DESTINAZIONE_T as DOCDEST", "TIPI.TIPODOCPA as TIPODOCPA", "SOGG.IPA as IPASOGGETTO",
      "DOC.FEL_SERIALE", "DOC.FEL_ULTSTATO", "DOC.FEL_DATAULTSTATO", "DOC.FEL_RESET_STATO",
      "DOC.TOTPROVVIGIONE", "DOC.TOTPROVVIGIONELIQUIDATA"};
  // Long texts are read only while their column is shown, cut to the 250 characters the list field
  // holds. Otherwise an empty constant keeps the column in the result.
  col << (vis.contains("ALLEGATI")
              ? QStringLiteral("cast(substring(DOC.ALLEGATI from 1 for 250) as varchar(250)) as ALLEGATI")
              : QStringLiteral("'' as ALLEGATI"));
  col << (vis.contains("NOTE")
              ? QStringLiteral("cast(substring(DOC.NOTE from 1 for 250) as varchar(250)) as NOTE")
              : QStringLiteral("'' as NOTE"));
  const QList<QPair<QString, QString>> contatori = {
      {"CONTIENEARTICOLI", "DOCD.TIPORIGA='A'"},
      {"CONTIENEMANODOPERA", "DOCD.TIPORIGA='O'"},
      {"CONTIENEALTRO", "DOCD.TIPORIGA<>'O'  and DOCD.TIPORIGA<>'A'"}};
  // Each counter is a subselect per document, so a hidden one is left out of the statement. The
  // missing column stays null in the row and the row rule turns it into 0.
  for (const auto& [nome, cond] : contatori)
    if (vis.contains(nome))
      col << QStringLiteral("(Select count(ARTICOLO) from docd where DOCD.RIFTESTA=DOC.progressivo "
                            "and %1) as %2")
                 .arg(cond, nome);
  const QString elenco = col.join(QStringLiteral(", "));
  const QString joins = QStringLiteral(
      " from DOCT DOC left join TIPODOCEM TIPI on TIPI.CODICE=DOC.TIPODOC left join SOGGETTI SOGG "
      "on DOC.FILIDESTDOC=SOGG.PROGRESSIVO left join CAUSDOCEM CAU on DOC.CAUSALE=CAU.CODICE "
      "left join DEST_TESTA DEST on DOC.PROGRESSIVO=DEST.ORIGINE_T ");
  // There is one branch for each form of job code: a path, a single id, none. For the path
  // '12.5.37' the length is 7 and the first dot of the reversed text is at 3, so the substring
  // starts at 7-3+2 = 6 and gives '37', the job itself.
  const QStringList rami = {
      // The last element of the job path, compared as text so that no path fails a conversion.
      QStringLiteral(
          "left join CANTIERI COMME on cast(COMME.ID as varchar(20))=substring(DOC.COMMESSA from "
          "(char_length(DOC.COMMESSA)-position('.' in reverse(DOC.COMMESSA)))+2) "),
      QStringLiteral("left join CANTIERI COMME on cast(COMME.ID as varchar(20))=DOC.COMMESSA "),
      QString()};
  // Each condition begins by closing the date group opened in the where below. The three do not
  // overlap, so the "union all" lists no document twice on their account, and together they cover
  // every value of COMMESSA.
  const QStringList condizioni = {
      QStringLiteral(") and (DOC.COMMESSA like '%.%') "),
      QStringLiteral(") and (DOC.COMMESSA is not null) and (DOC.COMMESSA<>'') and "
                     "(not(DOC.COMMESSA like '%.%')) "),
      QStringLiteral(") and ((DOC.COMMESSA is null) or (DOC.COMMESSA='')) ")};
  QStringList union_;
  for (int b = 0; b < 3; ++b) {
    const QString s = QString::number(b);
    // A union needs the same columns in each branch, so the one without a job supplies empty texts
    // of a fixed type.
    const QString commessa = b < 2 ? QStringLiteral(", COMME.CODICECOMPLETO as "
                                                    "CODICECOMPLETOCOMMESSA, COMME.DESCRIZIONE as "
                                                    "DCOMMESSA")
                                   : QStringLiteral(", cast('' as varchar(250)) as "
                                                    "CODICECOMPLETOCOMMESSA, cast('' as "
                                                    "varchar(250)) as DCOMMESSA");
    // Purchases are placed in the period by DATACREAZ, the others by DATAEMISS. A document without
    // an issue date is listed whatever the period. The branch index in the names keeps the values
    // of the three branches apart.
    union_ << QStringLiteral("select ") + elenco + commessa + joins + rami.at(b) +
                  QStringLiteral("where (((TIPI.FLAG_SYS<>'ACQ') and (DOC.DATAEMISS>=") +
                  lega("A" + s, d1) + QStringLiteral(") and (DOC.DATAEMISS<=") + lega("B" + s, d2) +
                  QStringLiteral(")) or ((TIPI.FLAG_SYS='ACQ') and (DOC.DATACREAZ>=") +
                  lega("C" + s, d1) + QStringLiteral(") and (DOC.DATACREAZ<=") + lega("E" + s, d2) +
                  QStringLiteral(")) or (DOC.DATAEMISS is null)") + condizioni.at(b);
  }
  // Wrapping the union lets the filters below use the result's column names, such as NUMERO
  // without a table prefix; in this branch the user filter has to be written the same way. The
  // condition that is always true lets each filter start with "and".
  QString sql = QStringLiteral("Select * from (") + union_.join(QStringLiteral(" union all ")) +
                QStringLiteral(") ELENCO where (1=1) ");
  // Blank or non-numeric text becomes 0, which the tests below take as "no filter".
  auto intero = [](const QString& t) {
    bool ok = false;
    const qint64 n = t.trimmed().toLongLong(&ok);
    return ok ? n : 0;
  };
  if (intero(filtri.progressivo) > 0)
    sql += QStringLiteral(" and PROGRESSIVO=") + lega("PR", intero(filtri.progressivo));
  if (intero(filtri.numeroDal) > 0)
    sql += QStringLiteral(" and NUMERO>=") + lega("N1", intero(filtri.numeroDal));
  if (intero(filtri.numeroAl) > 0)
    sql += QStringLiteral(" and NUMERO<=") + lega("N2", intero(filtri.numeroAl));
  const QString codice = filtri.codice.trimmed();
  // The text may appear anywhere in either field. Two names carry the same value because each
  // placeholder is bound once.
  if (!codice.isEmpty())
    sql += QStringLiteral(" and ((NUMERAZIONE like ") + lega("K1", "%" + codice + "%") +
           QStringLiteral(") or (CODICE like ") + lega("K2", "%" + codice + "%") +
           QStringLiteral("))");
  const QString testoTipi = filtri.tipi.trimmed();
  QStringList termini;
  // "All" and "none" behave alike here: both list every type except those marked ESCLUDI. Naming
  // types in the other branch skips that exclusion, so a marked type can still be listed by
  // choosing it.
  if (testoTipi.isEmpty() || testoTipi.startsWith(QLatin1String("NESS")) ||
      testoTipi.startsWith(QLatin1String("TUTT"))) {
    QSqlQuery q(dm_.Connessione);
    if (!ApriControllato(q, QStringLiteral("Select CODICE from TIPODOCEM where ESCLUDI='S'"), {},
                         errore))
      return false;
    int i = 0;
    while (q.next())
      termini << QStringLiteral("(TIPODOC<>") + lega(QStringLiteral("X%1").arg(i++), q.value(0).toString().trimmed()) +
                     QStringLiteral(")");
    if (!termini.isEmpty()) sql += QStringLiteral(" and (") + termini.join(" and ") + QStringLiteral(")");
  } else {
    int i = 0;
    for (const QString& t : testoTipi.split(QLatin1Char(';'), Qt::SkipEmptyParts))
      termini << QStringLiteral("(TIPODOC=") + lega(QStringLiteral("T%1").arg(i++), t.trimmed()) +
                     QStringLiteral(")");
    if (!termini.isEmpty()) sql += QStringLiteral(" and (") + termini.join(" or ") + QStringLiteral(")");
  }
  // In job mode documents without a job are hidden, except those of the BUO family, which stay
  // visible so that they can still be found.
  if (parametri.modoCommessa)
    sql += QStringLiteral(" and (((COMMESSA<>'') and (COMMESSA is not null)) or (FLAG_SYS='BUO'))");
  if (!parametri.commessaCompleta.isEmpty()) {
    // A job's full code is a path of ids: anything else is refused rather than searched.
    QStringList parti;
    for (const QString& p : parametri.commessaCompleta.split(QLatin1Char('.'))) {
      bool ok = false;
      const qint64 n = p.trimmed().toLongLong(&ok);
      if (!ok || n < 0) {
        if (errore)
          *errore = QStringLiteral("Codice di commessa non valido: \"%1\".").arg(parametri.commessaCompleta);
        return false;
      }
      parti << QString::number(n);
    }
    // The path is rebuilt from the parsed numbers, so blanks and leading zeros disappear. Matching
    // either the code itself or the code followed by a dot takes in the sub-jobs without
    // neighbours: 12.5 finds 12.5.7 but not 12.50.
    const QString c = parti.join(QLatin1Char('.'));
    sql += QStringLiteral(" and ((COMMESSA=") + lega("CM1", c) + QStringLiteral(") or (COMMESSA like ") +
           lega("CM2", c + ".%") + QStringLiteral("))");
  }
  if (parametri.soggetto > 0) {
    const qint64 s = parametri.soggetto;
    sql += QStringLiteral(" and ((FILIDESTDOC=") + lega("S1", s) + QStringLiteral(") or  (FILIDESTMERCE=") +
           lega("S2", s) + QStringLiteral(")");
    // For a subject of type A or L, the documents where it appears as agent or LIQUIDATORE count
    // too, not only those addressed to it.
    if (parametri.tipoSoggetto == QLatin1String("A") || parametri.tipoSoggetto == QLatin1String("L"))
      sql += QStringLiteral(" or  (AGE=") + lega("S3", s) + QStringLiteral(") or  (LIQUIDATORE=") +
             lega("S4", s) + QStringLiteral(")");
    sql += QStringLiteral(") ");
  }
  sql += CondizioneFiltroUtente(filtroUtente);
  // No order: the grid orders the rows, and sorting the wide rows of a large list on the server
  // costs more than the whole read.
  is.sql = sql;
  return true;
}

// Replaces the rows of the list with the result of the current filters. Returns false with the
// reason when the filters are refused, the statement fails or the rows cannot be added; a search
// the user interrupts counts as a success with fewer rows.
bool ElencoDocumenti::Query(QString* errore) {
  // Without a date chosen through LiquidazioniAl the caption goes back to its open-ended date on
  // each search.
  if (TagLiquidazioni == 0) CaptionLiquidazioniAl = CaptionLiquidazioni(QDate(2100, 12, 31));
  IstruzioneElenco is;
  // The statement is built before the table is emptied, so a refused filter leaves the rows of the
  // previous search on screen.
  if (!Istruzione(is, errore)) return false;
  TDoc.Tag = 1;
  TDoc.DisableControls();
  TDoc.EmptyTable();
  // The destructor restores the tag, the controls and the first row on every way out. If the
  // statement itself fails, the list is therefore usable but empty.
  struct Fine {
    MemTable& t;
    ~Fine() {
      t.Tag = 0;
      t.EnableControls();
      t.First();
    }
  } fine{TDoc};
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!ApriControllato(q, is.sql, ValoriSql::PerNome([&] {
                         QList<QPair<QString, QVariant>> v;
                         for (const auto& [n, x] : is.valori) v << qMakePair(":" + n, x);
                         return v;
                       }()),
                       errore))
    return false;
  const QList<CampoDataSet>& campi = Campi();
  const QSqlRecord rec = q.record();
  // Columns are matched by name, so a ready-made statement may return them in any order or leave
  // some out; the fields without a column stay null.
  QVector<QPair<int, int>> mappa;  // query column -> TDoc field
  for (int i = 0; i < campi.size(); ++i) {
    const int c = rec.indexOf(campi.at(i).Nome);
    if (c >= 0) mappa << qMakePair(c, i);
  }
  const bool maturata = filtri.colonne.contains(QStringLiteral("TOTPROVVMATURATA"));
  const bool allaData = TagLiquidazioni == 1;
  const QDate dataLiq = DataLiquidazioniDaCaption(CaptionLiquidazioniAl);
  const Indici& x = X();
  const int iId = Ix("PROGRESSIVO");
  std::unique_ptr<Avanzamento> barra;
  if (dm_.interazione().ConSchermo())
    barra = dm_.interazione().ApriAvanzamento(
        {QStringLiteral("Estrazione intestazioni..."), 0, true, RichiestaAvanzamento::Finestra});
  QVector<QVector<QVariant>> righe;
  QVector<QVariant> riga(campi.size());
  bool ok = true;
  while (q.next()) {
    riga.fill(QVariant());
    for (const auto& [c, i] : mappa) {
      riga[i] = q.value(c);
      // Fixed-width codes come back padded with blanks.
      if (riga[i].typeId() == QMetaType::QString) {
        const QString t = riga[i].toString();
        // Only text with trailing blanks is replaced, which spares a copy for most values. The
        // comparisons on types and states depend on this trimming.
        if (t.endsWith(QLatin1Char(' '))) riga[i] = t.trimmed();
      }
    }
    // The matured commission costs one procedure call per row, so it is computed only for invoices
    // and only while its column is shown. With a chosen date the second result also replaces the
    // paid amount, so that both refer to the same day.
    if (maturata && riga[x.categoria].toString().trimmed() == QLatin1String("FATTURAZIONE")) {
      QSqlQuery p(dm_.Connessione);
      const bool letto =
          allaData ? ApriControllato(p, QStringLiteral("execute procedure CALCOLAPROVVMATELIQADATA(?, ?)"),
                                     {riga[iId], dataLiq})
                   : ApriControllato(p, QStringLiteral("execute procedure CALCOLAPROVVMATURATA(?)"),
                                     {riga[iId]});
      if (letto && p.next()) {
        riga[x.mat] = p.value(0).toDouble();
        if (allaData) riga[x.liq] = p.value(1).toDouble();
      }
    }
    // The rule comes after the matured amounts are in the row, because the commission label is
    // worked out from them.
    RegolaRigaDoc(riga, oggi);
    righe << riga;
    if (barra && righe.size() % 50 == 0) {
      barra->Avanza(50);
      // Interrupting keeps the rows read so far: they are still added below and go through the
      // totals.
      if (barra->Annullato()) break;
    }
  }
  if (!TDoc.AggiungiRighe(righe)) {
    if (errore) *errore = TDoc.UltimoErrore();
    ok = false;
  }
  if (barra) barra->Chiudi();
  EstraiTotali();
  return ok;
}

// Fills the cost and markup columns after the rows are in place, and does nothing while the cost
// column is hidden. It ends on the first row, so the caller's position is lost.
void ElencoDocumenti::EstraiTotali() {
  if (!filtri.colonne.contains(QStringLiteral("TOTCOSTI"))) return;
  const bool ricarico = filtri.colonne.contains(QStringLiteral("RICARICO"));
  // Ids and taxable amounts are collected before any update, so the scan does not depend on a
  // table that is being changed.
  QList<QPair<qint64, double>> imponibili;
  for (bool r = TDoc.First(); r; r = TDoc.Next())
    imponibili << qMakePair(TDoc.Value("PROGRESSIVO").toLongLong(),
                            TDoc.Value("TOTIMPONIBILE").toDouble());
  std::unique_ptr<Avanzamento> barra;
  if (dm_.interazione().ConSchermo())
    barra = dm_.interazione().ApriAvanzamento({QStringLiteral("Calcolo dei totali..."),
                                               static_cast<int>(imponibili.size()), true,
                                               RichiestaAvanzamento::Finestra});
  // The previous tag is put back instead of 0, because Query calls this while its own tag is still
  // set.
  const int tag = TDoc.Tag;
  TDoc.Tag = 1;
  for (const auto& [id, imponibile] : imponibili) {
    if (barra && barra->Annullato()) break;
    QVariant costo;
    PrimoValore(dm_.Connessione,
                QStringLiteral("Select sum(TOTCOSTO) from DOCD where RIFTESTA=? and "
                               "DOCD.CALCOLALO='S' and DOCD.TOTPARZ is not null"),
                {id}, &costo);
    // A document without rows that count gives a null sum, read as 0. The markup is then left
    // unset, since it needs a positive cost as its base.
    const double c = costo.toDouble();
    TDoc.EseguiComandoLocale(
        QStringLiteral("Update DATASET set TOTCOSTI=:P0 where PROGRESSIVO=:P1"), {c, id}, false);
    if (ricarico && c > 0)
      TDoc.EseguiComandoLocale(QStringLiteral("Update DATASET set RICARICO=:P0 where PROGRESSIVO=:P1"),
                               {VariazionePercentuale(c, imponibile), id}, false);
    if (barra) barra->Avanza();
  }
  TDoc.Tag = tag;
  if (barra) barra->Chiudi();
  TDoc.First();
}

// --- selection --------------------------------------------------------------------------------

QList<qint64> ElencoDocumenti::Selezionati() const {
  // Reads the stored rows through SQL, so the current row does not move. The ids come in ascending
  // order, whatever order the grid shows.
  QList<qint64> ids;
  QSqlQuery q(TDoc.Connessione());
  if (q.exec(QStringLiteral("select PROGRESSIVO from DATASET where SELEZIONATO='S' order by PROGRESSIVO")))
    while (q.next()) ids << q.value(0).toLongLong();
  return ids;
}

// 0 stands for "no document", and the commands below test for it before doing anything.
qint64 ElencoDocumenti::Corrente() const {
  return TDoc.Active() && !TDoc.IsEmpty() ? TDoc.Value("PROGRESSIVO").toLongLong() : 0;
}

// Ticked rows win and the current one is only a fallback; on an empty list the result is empty.
QList<qint64> ElencoDocumenti::SelezionatiOCorrente() const {
  QList<qint64> ids = Selezionati();
  if (ids.isEmpty() && Corrente() != 0) ids << Corrente();
  return ids;
}

bool ElencoDocumenti::PosizionaSu(qint64 id) { return TDoc.Locate(QStringLiteral("PROGRESSIVO"), id); }

// Replaces the whole selection: rows that are not in `ids` lose their tick. Rows already right are
// skipped, because each Post runs the row rule. The bookmark brings the user back to the starting
// row.
void ElencoDocumenti::Seleziona(const QList<qint64>& ids) {
  const DataSet::Bookmark b = TDoc.GetBookmark();
  TDoc.DisableControls();
  for (bool r = TDoc.First(); r; r = TDoc.Next()) {
    const QString v = ids.contains(TDoc.Value("PROGRESSIVO").toLongLong()) ? "S" : "N";
    if (TDoc.Value("SELEZIONATO").toString() == v) continue;
    TDoc.Edit();
    TDoc.SetValue("SELEZIONATO", v);
    TDoc.Post();
  }
  TDoc.GotoBookmark(b);
  TDoc.EnableControls();
}

QString ElencoDocumenti::TestoTrascinamento() {
  // A tick still being edited is posted first, since Selezionati reads only stored rows. The
  // export mode then depends on whether any row is ticked.
  if (TDoc.State() == StatoDataSet::Modifica) TDoc.Post();
  return dm_.FromTabellaToXML(TDoc, QStringLiteral("DOCUMENTI"), Selezionati().isEmpty() ? 1 : 3);
}

QVariant ElencoDocumenti::Valore(const QString& campo) const {
  return TDoc.Active() && !TDoc.IsEmpty() ? TDoc.Value(campo) : QVariant();
}

// Repeats on the list a change already stored in the database; it does not write DOCT itself. The
// assignments must number their placeholders from :P0 in the order of `valori`, because the id
// takes the next one: with two values it is :P2.
bool ElencoDocumenti::AggiornaLocale(const QString& assegnazioni, const QVariantList& valori,
                                     qint64 id) {
  QVariantList v = valori;
  v << id;
  const DataSet::Bookmark b = TDoc.GetBookmark();
  const bool ok = TDoc.EseguiComandoLocale(
      QStringLiteral("Update DATASET set ") + assegnazioni +
          QStringLiteral(" where PROGRESSIVO=:P%1").arg(valori.size()),
      v, true);
  TDoc.GotoBookmark(b);
  return ok;
}

// --- envelopes --------------------------------------------------------------------------------

void ElencoDocumenti::RigaDaSoggetto(qint64 h, const QString& riferimento, bool soloDiverso) {
  // Chooses the address of one recipient and adds or completes its envelope. A missing holder is
  // skipped without a message, so one bad row does not stop the others.
  QSqlQuery q(dm_.Connessione);
  if (!ApriControllato(q, QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=?"), {h}) ||
      !q.next())
    return;
  auto t = [&q](const char* c) { return q.value(c).toString().trimmed(); };
  QString ragsoc, indirizzo, citta, cap;
  // The order is a preference: the holder's separate postal address first, then that of the
  // subject in IDLIQUIDATORE, and finally its own.
  if (!t("RAGSOC_DV").isEmpty()) {
    ragsoc = t("RAGSOC_DV");
    indirizzo = t("INDIRIZZO_DV");
    citta = t("CITTA_DV") + " (" + t("PROV_DV") + ")";
    cap = t("CAP_DV");
  } else if (q.value("IDLIQUIDATORE").toLongLong() > 0) {
    QSqlQuery l(dm_.Connessione);
    if (!ApriControllato(l, QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=?"),
                         {q.value("IDLIQUIDATORE")}) ||
        !l.next())
      return;
    ragsoc = l.value("RAGSOC").toString().trimmed();
    indirizzo = l.value("INDIRIZZO").toString().trimmed();
    citta = l.value("CITTA").toString().trimmed() + " (" + l.value("PROV").toString().trimmed() + ")";
    cap = l.value("CAP").toString().trimmed();
  } else if (!soloDiverso) {
    ragsoc = t("RAGSOC");
    indirizzo = t("INDIRIZZO");
    citta = t("CITTA") + " (" + t("PROV") + ")";
    cap = t("CAP");
  } else {
    // With `soloDiverso` a holder that only has its own address gets no envelope.
    return;
  }
  // Each recipient has a single envelope. Further documents only extend its reference, so two
  // documents of one customer give "FA_10 | FA_12".
  if (TBuste.Locate(QStringLiteral("CODICECLIENTE"), h)) {
    TBuste.Edit();
  } else {
    TBuste.Append();
    TBuste.SetValue("CODICECLIENTE", h);
  }
  TBuste.SetValue("RAGSOC", ragsoc);
  TBuste.SetValue("INDIRIZZO", indirizzo);
  TBuste.SetValue("CITTAPROV", citta);
  TBuste.SetValue("CAP", cap);
  const QString vecchio = TBuste.Value("RIFERIMENTO").toString();
  TBuste.SetValue("RIFERIMENTO", vecchio.isEmpty() ? riferimento : vecchio + " | " + riferimento);
  TBuste.Post();
}

// Mode 2 takes the current document, 3 the ticked ones whose post goes to a different address, 4
// all the ticked ones; another mode gives no envelopes. TBuste stays filled afterwards, and
// StampaBustePdf prints from it, so this has to run first.
QList<Busta> ElencoDocumenti::Buste(int modo) {
  TBuste.EmptyTable();
  if (modo == 2) {
    const qint64 h = Valore("FILIDESTDOC").toLongLong();
    if (Corrente() != 0 && h != 0)
      RigaDaSoggetto(h, Valore("TIPODOC").toString() + "_" + Valore("NUMERAZIONE").toString(), false);
  } else if (modo == 3 || modo == 4) {
    QSqlQuery q(TDoc.Connessione());
    if (q.exec(QStringLiteral("Select PROGRESSIVO, FILIDESTDOC, TIPODOC || '_' || NUMERAZIONE from "
                              "DATASET where SELEZIONATO='S' order by PROGRESSIVO"))) {
      // The rows are copied out before the envelopes are made, so the reading of the list is
      // finished when the address queries start.
      QList<QPair<qint64, QString>> righe;
      while (q.next()) righe << qMakePair(q.value(1).toLongLong(), q.value(2).toString());
      for (const auto& [h, rif] : righe) RigaDaSoggetto(h, rif, modo == 3);
    }
  }
  QList<Busta> buste;
  for (bool r = TBuste.First(); r; r = TBuste.Next())
    buste << Busta{TBuste.Value("CODICECLIENTE").toLongLong(), TBuste.Value("RIFERIMENTO").toString(),
                   TBuste.Value("RAGSOC").toString(), TBuste.Value("INDIRIZZO").toString(),
                   TBuste.Value("CITTAPROV").toString(), TBuste.Value("CAP").toString()};
  return buste;
}

// Used when no BUSTE.RTM can be fetched. The part between the DETTAGLIO marks is repeated for each
// envelope, the page break puts each on its own sheet, and the placeholders must match the field
// names of TBuste.
QString ElencoDocumenti::ModelloBustePredefinito() {
  return QStringLiteral(
      "<html><body><!--DETTAGLIO--><div style=\"page-break-after: always; margin-left: 55%; "
      "margin-top: 40%\"><p>{{RAGSOC}}<br/>{{INDIRIZZO}}<br/>{{CAP}} {{CITTAPROV}}</p>"
      "<p style=\"font-size: small\">{{RIFERIMENTO}}</p></div><!--/DETTAGLIO--></body></html>");
}

bool ElencoDocumenti::StampaBustePdf(const QString& file, QString* errore) {
  const QString modello = dm_.ScaricaTemplate(QStringLiteral("BUSTE.RTM"), true);
  // The built-in layout is used only if no template was fetched. A fetched one that cannot be read
  // is an error and does not fall back to it.
  std::optional<ModelloReport> m = modello.isEmpty()
                                       ? std::optional<ModelloReport>(ModelloReport::DaTesto(ModelloBustePredefinito()))
                                       : ModelloReport::DaFile(modello, errore);
  if (!m) return false;
  const std::unique_ptr<QTextDocument> doc = MotoreReport(*m).Documento(nullptr, &TBuste);
  return ScriviPdfReport(*doc, file, QString(), QStringLiteral("Stampa buste"), nullptr, errore);
}

// --- single-document commands ----------------------------------------------------------------

bool ElencoDocumenti::StatoOfferta(int stato, const QString& caption, QString* errore) {
  // The range is the one StatoDocumento decodes for quotes; another number would leave the state
  // text blank.
  const qint64 id = Corrente();
  if (id == 0 || stato < 27 || stato > 30) {
    if (errore) *errore = QStringLiteral("Nessun documento o stato non valido.");
    return false;
  }
  if (dm_.interazione().Messaggio(
          QStringLiteral("Cambiare lo stato dell'offerta in: \"%1\"").arg(caption), TMDomanda,
          QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  const QString v = QString::number(stato);
  if (!EseguiControllato(dm_.Connessione, QStringLiteral("Update DOCT set SEGUEF=? where PROGRESSIVO=?"),
                         {v, id}, errore))
    return false;
  // The list follows only after the database has accepted the change. A false result at this point
  // concerns the list row alone, as the state is already stored.
  return AggiornaLocale(QStringLiteral("SEGUEF=:P0"), {v}, id);
}

bool ElencoDocumenti::Scollega(qint64 collegato, const QString& caption, QString* errore) {
  // Removes the link between the current document and `collegato`. The type is read from the
  // database because the stored link is a token such as "FA_123", which cannot be built from the
  // id alone.
  const qint64 id = Corrente();
  if (id == 0 || collegato <= 0) return false;
  if (dm_.interazione().Messaggio(QStringLiteral("Il documento ") + caption +
                                      QStringLiteral(" verrà scollegato.\rL'operazione è "
                                                     "irreversibile.\rSi desidera procedere?"),
                                  TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  QVariant tipo;
  if (!PrimoValore(dm_.Connessione, QStringLiteral("Select TIPODOC from DOCT where PROGRESSIVO=?"),
                   {collegato}, &tipo, errore))
    return false;
  // The read can succeed and still find no document; the invalid value is what tells the two cases
  // apart.
  if (!tipo.isValid()) {
    if (errore) *errore = QStringLiteral("Documento %1 inesistente.").arg(collegato);
    return false;
  }
  const QString token = tipo.toString().trimmed() + "_" + QString::number(collegato);
  if (!RimuoviCollegamentiDocumenti(dm_.Connessione, token, id, errore)) return false;
  QString testo;
  // The row's link text is rebuilt without the removed token, each remaining one followed by a
  // bar: taking FA_9 out of "DT_5|FA_9|" leaves "DT_5|". The row rule's state text depends on this
  // value.
  for (const QString& t : Valore("DOCDEST").toString().split(QLatin1Char('|'), Qt::SkipEmptyParts))
    if (t.trimmed() != token && !t.trimmed().isEmpty()) testo += t.trimmed() + "|";
  return AggiornaLocale(QStringLiteral("DOCDEST=:P0"), {testo}, id);
}

// Each document is handled on its own: a failure is noted with its message and the next one goes
// on. Interrupting leaves the documents already done as they are.
QList<QPair<qint64, QString>> ElencoDocumenti::SpalmaProvvigioni(const QList<qint64>& ids) {
  QList<QPair<qint64, QString>> falliti;
  std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Sincronizzazione.."), static_cast<int>(ids.size()), true,
       RichiestaAvanzamento::Finestra});
  for (qint64 id : ids) {
    if (barra && barra->Annullato()) break;
    QString e;
    if (id > 0 && !EseguiControllato(dm_.Connessione,
                                     QStringLiteral("EXECUTE PROCEDURE SPALMAPROVVIGIONI(?)"), {id}, &e))
      falliti << qMakePair(id, e);
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
  return falliti;
}

// Reads by row number and not by moving through the table, so the current row stays where it is.
QList<qint64> ElencoDocumenti::DocumentiAVideo() const {
  QList<qint64> ids;
  for (int r = 0; r < TDoc.RecordCount(); ++r)
    ids << TDoc.ValoreRiga(r, TDoc.FindField(QStringLiteral("PROGRESSIVO"))).toLongLong();
  return ids;
}

QList<QPair<qint64, QString>> ElencoDocumenti::RicalcolaCosti(int tipo) {
  QList<qint64> ids = Selezionati();
  // Without ticks the user is asked about the current document. An empty result can therefore mean
  // a refusal or an empty list as well as a run without failures.
  if (ids.isEmpty()) {
    if (dm_.interazione().Messaggio(
            QStringLiteral("Nessun documento selezionato.\rSi desidera ricalcolare i costi sul solo "
                           "documento attivo?"),
            TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante ||
        Corrente() == 0)
      return {};
    ids << Corrente();
  }
  QList<QPair<qint64, QString>> falliti;
  std::unique_ptr<Avanzamento> barra = dm_.interazione().ApriAvanzamento(
      {QStringLiteral("Sincronizzazione.."), static_cast<int>(ids.size()), true,
       RichiestaAvanzamento::Finestra});
  RicalcoloDocumento ricalcolo(dm_);
  for (qint64 id : ids) {
    if (barra && barra->Annullato()) break;
    QString e;
    if (id > 0 && !ricalcolo.RicalcolaCostiDocumentoOffLine(false, id, tipo, &e))
      falliti << qMakePair(id, e);
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
  return falliti;
}

// Form for callers that already hold the credentials. It goes through the other overload, so the
// same checks and questions apply.
bool ElencoDocumenti::ForzaStato(int tag, const QString& utente, const QString& password,
                                 QString* errore) {
  return ForzaStato(
      tag,
      [&](QString& u, QString& p) {
        u = utente;
        p = password;
        return true;
      },
      errore);
}

// Overrides the e-invoice state of the current document: tag 0 resets it, 1 to 3 set delivered,
// refused and accepted. The steps run in a fixed order: the question, the credentials, their
// check, the stored change with its trail, and the list last.
bool ElencoDocumenti::ForzaStato(int tag,
                                 const std::function<bool(QString& utente, QString& password)>& credenziali,
                                 QString* errore) {
  const qint64 id = Corrente();
  if (!TDoc.Active() || id == 0 || tag < 0 || tag > 3) {
    if (errore) *errore = QStringLiteral("Nessun documento su cui forzare lo stato.");
    return false;
  }
  if (dm_.interazione().Messaggio(
          QStringLiteral("Questa operazione risulta estremamente rischiosa.\rPer proseguire è "
                         "necessario confermare inserendo nome utente e password.\rSi è certi di "
                         "voler procedere?"),
          TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  QString utente, password;
  // The credentials are asked for only after the question has been accepted. Giving up here
  // returns false without an error text, like answering No.
  if (!credenziali(utente, password)) return false;
  if (!ServizioLogin(dm_.Connessione, dm_.FILE_CONFIGURAZIONE).verificaConferma(utente, password)) {
    if (errore) *errore = QStringLiteral("Utente o password di conferma non validi.");
    return false;
  }
  // Indexed by the tag, which was limited to 0-3 above. The empty entry for 0 clears the stored
  // state.
  static const QStringList stati = {QString(), "CONSEGNATA", "RIFIUTATA", "ACCETTATA"};
  QString chi = dm_.QUtente.value(QStringLiteral("UTENTE")).toString().trimmed();
  if (chi.isEmpty()) chi = GetNomeComputer();
  const QString azione = tag == 0 ? QStringLiteral("RESET") : stati.at(tag);
  // The mark says who, when and what, for example "UFFICIO-20240131-RESET". TracciaReset adds it
  // to the earlier marks and shortens the trail if needed.
  const QString segno = chi + "-" + QDate::currentDate().toString("yyyyMMdd") + "-" + azione;
  // The override and its mark go in together, or neither does.
  TransazioneFb tr(dm_.Connessione);
  QVariant vecchia;
  // The lock holds the row until the transaction ends, so another user cannot add a mark between
  // this read and the update and have it overwritten.
  if (!tr.aperta() ||
      !PrimoValore(dm_.Connessione,
                   QStringLiteral("Select FEL_RESET_STATO from DOCT where PROGRESSIVO=? with lock"),
                   {id}, &vecchia, errore))
    return false;
  const QString traccia = TracciaReset(vecchia.toString(), segno);
  const qint64 seriale = tag == 0 ? 0 : Valore("FEL_SERIALE").toLongLong();
  const QVariant data = tag == 0 ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(oggi);
  // A reset writes serial 0, an empty state and a null date; the other tags keep the serial shown
  // in the list and take the list's `oggi` as the date. The sending counter goes back to 0 in
  // every case.
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update DOCT set FEL_SERIALE=?, FEL_ULTSTATO=?, "
                                        "FEL_DATAULTSTATO=?, FEL_PROGRINVIO=0, FEL_RESET_STATO=? "
                                        "where PROGRESSIVO=?"),
                         {tag == 0 ? QVariant(0) : Valore("FEL_SERIALE"), stati.at(tag), data, traccia, id},
                         errore) ||
      !tr.conferma(errore))
    return false;
  // Reached only after the commit. On a reset the list row gets 01/01/2000 where the database has
  // null; the row rule does not look at that date while the serial is 0.
  return AggiornaLocale(
      QStringLiteral("FEL_SERIALE=:P0, FEL_ULTSTATO=:P1, FEL_DATAULTSTATO=:P2, FEL_RESET_STATO=:P3"),
      {seriale, stati.at(tag), tag == 0 ? QDate(2000, 1, 1) : oggi, traccia}, id);
}

// Lets the database work out the fulfilment state of the current order and returns it; an empty
// text means no document or an error.
QString ElencoDocumenti::StatoOrdine(QString* errore) {
  const qint64 id = Corrente();
  if (id == 0) return {};
  TransazioneFb tr(dm_.Connessione);
  QVariant stato;
  if (!PrimoValore(dm_.Connessione, QStringLiteral("Select * from SET_STATO_ORDINE2(?)"), {id},
                   &stato, errore) ||
      !tr.conferma(errore))
    return {};
  // The commit comes before the row is edited, so the list does not show a state that was not
  // confirmed. The Post runs the row rule, which also renews the state text.
  TDoc.Edit();
  TDoc.SetValue("SEGUEF", stato.toString().trimmed());
  TDoc.Post();
  return stato.toString().trimmed();
}

// Only records the date, in the caption from which Query reads it back; the amounts change at the
// next search. The tag tells Query to keep this caption and to use the dated procedure. An invalid
// date leaves everything as it was.
void ElencoDocumenti::LiquidazioniAl(const QDate& data) {
  if (!data.isValid()) return;
  TagLiquidazioni = 1;
  CaptionLiquidazioniAl = CaptionLiquidazioni(data);
}

bool ElencoDocumenti::ControllaNumerazione(QStringList& risultati, QString* errore) {
  risultati.clear();
  const QString testo = filtri.tipi;
  // The check needs named types: "all" and "none" are words and not codes, so they are turned away
  // with a message.
  if (testo.trimmed().isEmpty() || testo.left(4) == QLatin1String("NESS") ||
      testo.left(4) == QLatin1String("TUTT")) {
    const QString m = QStringLiteral(
        "E' necessario impostare un sottoinsieme di tipologie di documento nel combobox "
        "\"Filtri\".\rOperazione non eseguita.");
    dm_.interazione().Messaggio(m, TMAvviso, QStringLiteral("Ok"));
    if (errore) *errore = m;
    return false;
  }
  if (dm_.interazione().Messaggio(
          QStringLiteral("Verranno controllate le numerazioni delle tipologie di documento "
                         "selezionate per l'anno in corso.\rSi desidera procedere?"),
          TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  bool ok = false;
  // The year comes from the filter, and the current year is used only when that is not a number.
  int anno = filtri.anno.trimmed().toInt(&ok);
  if (!ok) anno = QDate::currentDate().year();
  QString e;
  risultati = ControlloNumerazione(dm_.Connessione, testo.split(QLatin1Char(';'), Qt::SkipEmptyParts),
                                   anno, &e);
  // The error text is what distinguishes a failed check from one that found nothing, since both
  // give an empty list. Without this test a failure would be announced as correct numbering.
  if (!e.isEmpty()) {
    if (errore) *errore = e;
    return false;
  }
  if (risultati.isEmpty())
    dm_.interazione().Messaggio(QStringLiteral("Nessun errore di numerazione riscontrato."),
                                TMInformazione, QStringLiteral("Ok"));
  return true;
}

// Assigns an agent and a rate to a document, its rows and its due dates. Agent 0 removes the
// commission, and a rate of -1 means the agent's own base rate. The checks and questions come
// first, so nothing is written if the user declines.
bool ElencoDocumenti::AssegnaProvvigione(qint64 documento, qint64 agente, double provv,
                                         QString* errore) {
  QVariant esiste;
  if (!PrimoValore(dm_.Connessione, QStringLiteral("Select PROGRESSIVO from DOCT where PROGRESSIVO=?"),
                   {documento}, &esiste, errore))
    return false;
  if (!esiste.isValid()) {
    if (errore) *errore = QStringLiteral("Documento %1 inesistente.").arg(documento);
    return false;
  }
  QString nome;
  if (agente != 0) {
    QSqlQuery q(dm_.Connessione);
    if (!ApriControllato(q, QStringLiteral("Select RAGSOC, PROVVBASE from SOGGETTI where "
                                           "PROGRESSIVO=? and TIPOSOGG='A'"),
                         {agente}, errore))
      return false;
    if (!q.next()) {
      if (errore) *errore = QStringLiteral("Agente %1 inesistente.").arg(agente);
      return false;
    }
    // The agent's name is kept because it is copied into the document head and its due dates, not
    // only the id.
    nome = q.value(0).toString().trimmed();
    if (provv == -1) provv = q.value(1).toDouble();
  } else {
    // Without an agent the rate is forced to 0 whatever was passed. This case asks its own
    // question and then the general one, so it needs two confirmations.
    provv = 0;
    if (dm_.interazione().Messaggio(
            QStringLiteral("Si desidera azzerare provvigioni per il documento selezionato?"),
            TMDomanda, QStringLiteral("Sì;No"), QStringLiteral("Azzeramento provvigioni")) !=
        PrimoPulsante)
      return false;
  }
  if (dm_.interazione().Messaggio(
          QStringLiteral("Reimpostazione provvigioni su doc. corrente:\rAgente: ") + nome +
              QStringLiteral("\rProvvigione: ") + formatoNumero(provv, 2) +
              QStringLiteral("\rSi desidera procedere?"),
          TMDomanda, QStringLiteral("Sì;No"), QStringLiteral("Conferma operazione")) != PrimoPulsante)
    return false;
  // The head, the rows and the due dates change in one transaction, so a failure in one of them
  // leaves all three as they were. Only rows with both CALCOLALO and STAMPALO set to 'S' take the
  // new agent and rate.
  TransazioneFb tr(dm_.Connessione);
  if (!tr.aperta() ||
      !EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update DOCT set AGE=?, PROVVBASE=?, RAGSOCAGENTE=? where "
                                        "PROGRESSIVO=?"),
                         {agente, provv, nome, documento}, errore) ||
      !EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update DOCD set AGE=?, PROVV=? where RIFTESTA=? and "
                                        "CALCOLALO='S' and STAMPALO='S'"),
                         {agente, provv, documento}, errore) ||
      !EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update SCADENZE set AGE=?, RS_AGE=? where RIFDOC=?"),
                         {agente, nome, documento}, errore) ||
      !tr.conferma(errore))
    return false;
  // The document may not be among the rows shown, so the outcome on the list does not affect the
  // result: the stored change is already confirmed.
  AggiornaLocale(QStringLiteral("AGE=:P0, RAGSOCAGENTE=:P1"), {agente, nome}, documento);
  return true;
}

// The returned text is a message for the user and is empty when there is nothing to report. A
// document without a serial is left alone, because the serial is what the service is asked about.
QString ElencoDocumenti::AggiornaStatoFE() {
  IFatturaElettronicaElenco* fe = dm_.registrato<IFatturaElettronicaElenco>();
  if (!fe) return QString::fromUtf8(FENonDisponibile);
  const qint64 seriale = Valore("FEL_SERIALE").toLongLong();
  if (seriale > 0) fe->AggiornaStatoDocumento(QString::number(seriale), &TDoc);
  return {};
}

// Sends the current document only; ticked rows are not considered.
QString ElencoDocumenti::InviaFE() {
  IFatturaElettronicaElenco* fe = dm_.registrato<IFatturaElettronicaElenco>();
  if (!fe) return QString::fromUtf8(FENonDisponibile);
  if (Corrente() == 0) return {};
  return fe->Invia_A_SDI_DocumentiSelezionati({QString::number(Corrente())});
}

QString ElencoDocumenti::CreaXmlFE(const QList<qint64>& ids, const QString& cartella,
                                   const std::function<void(const QString&)>& dopoOgni) {
  IFatturaElettronicaElenco* fe = dm_.registrato<IFatturaElettronicaElenco>();
  if (!fe) return QString::fromUtf8(FENonDisponibile);
  QStringList elenco;
  for (qint64 id : ids)
    if (id > 0) elenco << QString::number(id);
  const QString errori = fe->CreaXml_DocumentiSelezionati(elenco, cartella, dopoOgni);
  // The rows are read again whatever the returned errors say, because some documents of the group
  // may have been completed and have a new number or state.
  RileggiNumeroEStatoFE(ids);
  return errori;
}

void ElencoDocumenti::RileggiNumeroEStatoFE(const QList<qint64>& ids) {
  // What making the XML writes to a head: its number and date, its e-invoice state.
  static const QStringList campi = {"NUMERO", "SUFFISSO", "NUMERAZIONE", "DATAEMISS",
                                    "FEL_SERIALE", "FEL_ULTSTATO", "FEL_DATAULTSTATO"};
  // The placeholders :P0 to :P6 follow the order of the field list, which is also the order of the
  // query's columns; AggiornaLocale then puts the id in :P7. Adding a field to the list is enough
  // to carry it through.
  QStringList assegnazioni;
  for (qsizetype k = 0; k < campi.size(); ++k)
    assegnazioni << campi[k] + QStringLiteral("=:P") + QString::number(k);
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!q.prepare("Select " + campi.join(u',') + " from DOCT where PROGRESSIVO=?")) return;
  for (qint64 id : ids) {
    if (id <= 0) continue;
    q.bindValue(0, id);
    if (!q.exec() || !q.next()) continue;
    QVariantList valori;
    for (qsizetype k = 0; k < campi.size(); ++k) valori << q.value(int(k));
    // The cursor is closed before the list is updated, so the prepared query can take the next id.
    q.finish();
    AggiornaLocale(assegnazioni.join(QStringLiteral(", ")), valori, id);
  }
}

QString ElencoDocumenti::CartellaXmlFE() const {
  IniFile ini(dm_.FILE_CONFIGURAZIONE);
  ini.carica();
  return ini.valore(QStringLiteral("FPA"), QStringLiteral("DESTINAZIONE_XML"), QString()).trimmed();
}

void ElencoDocumenti::MemorizzaCartellaXmlFE(const QString& cartella) {
  // The file is loaded before the single entry is changed, so the save starts from its present
  // contents.
  IniFile ini(dm_.FILE_CONFIGURAZIONE);
  ini.carica();
  ini.impostaValore(QStringLiteral("FPA"), QStringLiteral("DESTINAZIONE_XML"), cartella);
  ini.salva();
}

bool ElencoDocumenti::Esporta(const QString& file, QString* errore) {
  // The rows come from the in-memory list as it stands, without a new search.
  return EsportaExcelSuFile(TabellaDaDataSet(TDoc), NomeFileExcelScritto(file), errore);
}

// Imports documents received from outside: the user picks them in the selection window, then one
// document of the given type and causale is created for each picked row. The ids reach `creati`
// only if the wholesalers' service is the registered one, as the general call used otherwise does
// not report them here.
bool ElencoDocumenti::DocumentiEsterni(int codifica, const QString& tipo, const QString& causale,
                                       QList<qint64>* creati, QString* errore) {
  if (!dm_.fabbricaImportaDoc()) {
    const QString m = QStringLiteral("Importazione dei documenti esterni non disponibile in questa "
                                     "installazione.");
    dm_.interazione().Messaggio(m, TMAvviso, QStringLiteral("Ok"));
    if (errore) *errore = m;
    return false;
  }
  // With code 100 the work ends with the selection window: type and causale are not checked and
  // nothing is created here.
  if (codifica == 100) {
    dm_.SelezionaDocumentiDaImportare(QStringLiteral("100"));
    return true;
  }
  // Leaving the window without "OK" returns false with no error text, so the caller can tell a
  // cancellation from a failure.
  if (dm_.SelezionaDocumentiDaImportare(QString::number(codifica)) != QLatin1String("OK"))
    return false;
  QVariant t, c;
  PrimoValore(dm_.Connessione, QStringLiteral("Select CODICE from TIPODOCEM where CODICE=?"),
              {tipo.trimmed()}, &t);
  PrimoValore(dm_.Connessione, QStringLiteral("Select CODICE from CAUSDOCEM where CODICE=?"),
              {causale.trimmed()}, &c);
  // Both codes are checked before the loop, so a wrong one stops the import before any document
  // exists.
  if (!t.isValid() || !c.isValid()) {
    if (errore)
      *errore = !t.isValid() ? QStringLiteral("Tipo di documento \"%1\" inesistente.").arg(tipo)
                             : QStringLiteral("Causale \"%1\" inesistente.").arg(causale);
    return false;
  }
  MemTable* lista = dm_.TListaDocDM.get();
  if (!lista) return false;
  auto* grossisti = dynamic_cast<DocumentiGrossisti*>(dm_.registrato<IDocumentiImportati>());
  for (bool r = lista->First(); r; r = lista->Next()) {
    if (lista->Value("_SELEZIONATO").toString() != QLatin1String("S")) continue;
    bool ok = false;
    const qint64 k = lista->Value("KEYGEST").toString().trimmed().toLongLong(&ok);
    // Only a positive number in KEYGEST is passed on as the customer; blank or other text becomes
    // an empty code.
    const QString cliente = ok && k > 0 ? QString::number(k) : QString();
    // Creating a document may move the position in this same list. Going back to the bookmark
    // keeps the loop from skipping or repeating rows.
    const DataSet::Bookmark b = lista->GetBookmark();
    if (grossisti) {
      EsitoImportazione esito;
      grossisti->CreaDocumentoImportato(tipo.trimmed(), causale.trimmed(), cliente, codifica, &esito);
      if (creati && esito.documento > 0) *creati << esito.documento;
    } else {
      dm_.CreaDocumentoImportato(tipo.trimmed(), causale.trimmed(), cliente, codifica);
    }
    lista->GotoBookmark(b);
  }
  return true;
}

}  // namespace orv
