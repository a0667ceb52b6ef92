/*
 * Presents the rows of table PDC as a tree and keeps them up to date. A row's depth is not stored:
 * it follows from which of CONTO, SOTTOCONTO and PARTITARIO are filled, and the queries here rest
 * on that rule. NodiIniziali gives the fixed top, Figli loads one level below a node, and
 * PercorsoDi repeats Figli to reach a row found by Cerca. Leggi and Salva exchange a single row
 * with the dialogs, and Cancella removes a whole branch in its own transaction. The print reads
 * the table directly, without building nodes.
 */
#include "accounting/books/accounts/PianoDeiConti.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Util.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// NULL and blank columns both become an empty string, so callers need not tell them apart.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const char kVuoto[] = "COALESCE(TRIM(%1), '') = ''";
// Condition that holds for NULL, empty and all-blank values alike. The column name goes into the
// SQL as text, so pass only fixed names, as the callers here do.
QString vuoto(const char* colonna) { return QString::fromLatin1(kVuoto).arg(colonna); }
// The exact opposite of vuoto(); without COALESCE a NULL would make the comparison unknown instead
// of false.
QString pieno(const char* colonna) {
  return QStringLiteral("COALESCE(TRIM(%1), '') <> ''").arg(colonna);
}

// Expects the six columns in the order selected by Figli. Level and kind are passed in because the
// query does not return them: the kind is handed down from the parent.
NodoPdc nodoDa(const QSqlQuery& q, int livello, const QString& tipo) {
  NodoPdc n;
  n.livello = livello;
  n.tipo = tipo;
  n.conto = testo(q.value(0)).left(4);
  n.sottoconto = testo(q.value(1)).left(4);
  n.partitario = testo(q.value(2)).left(15);
  n.descr = testo(q.value(3)).left(100);
  n.partitaIva = testo(q.value(4)).left(16);
  n.codiceFiscale = testo(q.value(5)).left(16);
  return n;
}

// Indexed by level minus 2, so the order must follow account, sub-account, sub-ledger.
const char kMessaggi[][40] = {"Codice conto già esistente.", "Codice sottoconto già esistente.",
                              "Codice partitario già esistente."};

}  // namespace

// Figli also sorts by this text, so changing the format changes the order of the branches.
QString NodoPdc::Testo() const {
  switch (livello) {
    case 0: return QStringLiteral("PIANO DEI CONTI");
    case 1: return tipo == QLatin1String("E") ? QStringLiteral("CONTO ECONOMICO") : QStringLiteral("STATO PATRIMONIALE");
    case 2: return "[" + Util::PadSinistra(conto, 4) + "] " + descr;
    case 3: return "[" + Util::PadSinistra(conto, 4) + "-" + Util::PadSinistra(sottoconto, 4) + "] " + descr;
    default:
      return "[" + Util::PadSinistra(conto, 4) + "-" + Util::PadSinistra(sottoconto, 4) + "-" + partitario +
             "] " + descr;
  }
}

// Joins the codes down to the node's own level: 10, 5 and ABC give "10-5-ABC" for a sub-ledger and
// "10-5" for its sub-account. The root and the kind groups have no code and give an empty string.
QString NodoPdc::CSP() const {
  switch (livello) {
    case 2: return conto;
    case 3: return conto + '-' + sottoconto;
    case 4: return conto + '-' + sottoconto + '-' + partitario;
    default: return {};
  }
}

// Leggi selects these columns and reads them back by position, and Salva writes them cut to the
// given widths. The names are placed directly in the SQL, so each must be a real column of PDC.
const QList<std::pair<QString, int>>& ColonnePartitario() {
  static const QList<std::pair<QString, int>> colonne{
      {"IDPAESE", 2},       {"SEDE_INDIRIZZO", 60}, {"SEDE_CIVICO", 8},      {"SEDE_CAP", 5},
      {"SEDE_COMUNE", 60},  {"PROVINCIA", 2},       {"SEDE_NAZIONE", 2},     {"SO_INDIRIZZO", 60},
      {"SO_CIVICO", 8},     {"SO_CAP", 5},          {"SO_COMUNE", 60},       {"SO_PROVINCIA", 2},
      {"SO_NAZIONE", 2},    {"RF_DENOMINAZIONE", 80}, {"RF_IDPAESE", 2},     {"RF_IDCODICE", 28}};
  return colonne;
}

QList<NodoPdc> PianoDeiConti::NodiIniziali() {
  return {NodoPdc{0, {}, {}, {}, {}, {}, {}, {}}, NodoPdc{1, "P", {}, {}, {}, {}, {}, {}},
          NodoPdc{1, "E", {}, {}, {}, {}, {}, {}}};
}

QList<NodoPdc> PianoDeiConti::Figli(const NodoPdc& nodo) const {
  const QString colonne =
      QStringLiteral("SELECT CONTO, SOTTOCONTO, PARTITARIO, DESCR, PARTITAIVA, CODICEFISCALE FROM PDC WHERE ");
  QString dove;
  QVariantList valori;
  switch (nodo.livello) {
    case 1:
      // Only this level filters by kind; below it the parent's codes identify the children.
      dove = "CEPP = ? AND " + pieno("CONTO") + " AND " + vuoto("SOTTOCONTO") + " AND " + vuoto("PARTITARIO");
      valori << nodo.tipo;
      break;
    case 2:
      dove = "CONTO = ? AND " + pieno("SOTTOCONTO") + " AND " + vuoto("PARTITARIO");
      valori << nodo.conto;
      break;
    case 3:
      dove = "CONTO = ? AND SOTTOCONTO = ? AND " + pieno("PARTITARIO");
      valori << nodo.conto << nodo.sottoconto;
      break;
    default:
      return {};
  }
  QSqlQuery q = ApriContabile(dm_.Conn(), colonne + dove, valori);
  QList<NodoPdc> figli;
  while (q.next()) figli << nodoDa(q, nodo.livello + 1, nodo.tipo);
  // Sorted here by the displayed text, since the query has no ORDER BY.
  std::sort(figli.begin(), figli.end(),
            [](const NodoPdc& a, const NodoPdc& b) { return a.Testo() < b.Testo(); });
  return figli;
}

QString PianoDeiConti::ExtractData(const QString& CSP, const QString& Field) const {
  // A column name cannot be bound as a parameter, so only a plain identifier may be joined into
  // the SQL. " descr " is accepted as DESCR, while "DESCR, CSP" is refused and gives an empty
  // result.
  static const QRegularExpression nome(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
  const QString campo = Field.trimmed().toUpper();
  if (!nome.match(campo).hasMatch()) return {};
  QSqlQuery q = ApriContabile(dm_.Conn(), "SELECT " + campo + " FROM PDC WHERE CSP = ?", {CSP.trimmed()});
  return q.next() ? testo(q.value(0)) : QString();
}

QStringList PianoDeiConti::Cerca(const QString& t) const {
  const QString filtro = '%' + t.trimmed().toUpper() + '%';
  QSqlQuery q = ApriContabile(dm_.Conn(),
                              "SELECT CSP, DESCR FROM PDC WHERE CSP LIKE ? OR UPPER(DESCR) LIKE ? "
                              "ORDER BY CSP",
                              {filtro, filtro});
  // PercorsoDi cuts the code back out of the first 25 characters, so the two widths must change
  // together. The code lengths Salva accepts add up to 4 + 1 + 4 + 1 + 10 = 20, which fits.
  QStringList righe;
  while (q.next()) righe << Util::PadDestra(testo(q.value(0)), 25) + ' ' + testo(q.value(1));
  return righe;
}

QList<NodoPdc> PianoDeiConti::PercorsoDi(const QString& rigaRicerca) const {
  const QString csp = rigaRicerca.left(25).trimmed();
  const QString conto = ExtractData(csp, "CONTO");
  // The kind is looked up on the account's own row, whose CSP is just the account code, because
  // Salva writes CEPP only at level 2. Anything other than "P" counts as "E".
  const QString tipo = ExtractData(conto, "CEPP") == QLatin1String("P") ? "P" : "E";
  QList<NodoPdc> percorso{NodoPdc{1, tipo, {}, {}, {}, {}, {}, {}}};
  // When no row has this code, the path holds only the kind group.
  if (conto.isEmpty()) return percorso;
  // Each pass loads the children of the last node and follows the one with the expected code. For
  // "10-5-ABC" it looks for "10", then "10-5", then "10-5-ABC"; for "10-5" it stops after the
  // second pass. If a child is missing, the path found so far is returned.
  for (int livello = 1; livello < 4; ++livello) {
    const QList<NodoPdc> figli = Figli(percorso.last());
    const QString cercato = livello == 1 ? conto
                            : livello == 2
                                ? conto + '-' + ExtractData(csp, "SOTTOCONTO")
                                : csp;
    auto it = std::find_if(figli.begin(), figli.end(),
                           [&](const NodoPdc& n) { return n.CSP().compare(cercato, Qt::CaseInsensitive) == 0; });
    if (it == figli.end()) break;
    percorso << *it;
    if (it->CSP().compare(csp, Qt::CaseInsensitive) == 0) break;
  }
  return percorso;
}

std::optional<DatiConto> PianoDeiConti::Leggi(int livello, const QString& conto,
                                              const QString& sottoconto, const QString& partitario,
                                              const QString& cepp) const {
  // The order of these ten columns must match the fields of DatiConto, which are filled by
  // position below.
  QString colonne = "CONTO, SOTTOCONTO, PARTITARIO, DESCR, CEPP, ECCEDENZA, GRUPPOD, GRUPPOA, PARTITAIVA, CODICEFISCALE";
  for (const auto& [c, w] : ColonnePartitario()) colonne += ", " + c;
  QString dove;
  QVariantList valori;
  // The kind is checked only for accounts; levels other than 2 and 3 are read as sub-ledgers.
  if (livello == 2) {
    dove = "CEPP = ? AND CONTO = ? AND " + vuoto("SOTTOCONTO") + " AND " + vuoto("PARTITARIO");
    valori << cepp << conto;
  } else if (livello == 3) {
    dove = "CONTO = ? AND SOTTOCONTO = ? AND " + vuoto("PARTITARIO");
    valori << conto << sottoconto;
  } else {
    dove = "CONTO = ? AND SOTTOCONTO = ? AND PARTITARIO = ?";
    valori << conto << sottoconto << partitario;
  }
  QSqlQuery q = ApriContabile(dm_.Conn(), "SELECT FIRST 1 " + colonne + " FROM PDC WHERE " + dove, valori);
  if (!q.next()) return std::nullopt;
  DatiConto d{testo(q.value(0)), testo(q.value(1)), testo(q.value(2)), testo(q.value(3)),
              testo(q.value(4)), testo(q.value(5)), testo(q.value(6)), testo(q.value(7)),
              testo(q.value(8)), testo(q.value(9)), {}};
  // The fixed columns occupy positions 0 to 9, so the further ones start at 10 in the order of
  // ColonnePartitario.
  int i = 10;
  for (const auto& [c, w] : ColonnePartitario()) d.altri.insert(c, testo(q.value(i++)));
  return d;
}

// Returns nullopt on success and a message otherwise. The trimming and upper-casing are done in
// the caller's `d`, so they remain even when the save is refused.
std::optional<QString> PianoDeiConti::Salva(int livello, DatiConto& d, bool nuovo) {
  for (QString* t : {&d.conto, &d.sottoconto, &d.partitario, &d.descr, &d.cepp, &d.eccedenza,
                     &d.gruppoD, &d.gruppoA, &d.partitaIva, &d.codiceFiscale})
    *t = t->trimmed().toUpper();
  for (auto it = d.altri.begin(); it != d.altri.end(); ++it) *it = it->trimmed().toUpper();
  const int indice = std::clamp(livello, 2, 4) - 2;
  const QString proprio = livello == 2 ? d.conto : livello == 3 ? d.sottoconto : d.partitario;
  const int larghezza = livello == 4 ? 10 : 4;
  // Only the code of the row's own level is checked. A "-" is refused because it separates the
  // parts of a CSP: with it, one code could read as two levels.
  if (proprio.isEmpty() || proprio.size() > larghezza || proprio.contains('-'))
    return QStringLiteral("Codice non valido: da 1 a %1 caratteri, senza \"-\".").arg(larghezza);
  QSqlDatabase db = dm_.Conn();
  try {
    // The table has no unique key on the codes: the duplicate is looked for here.
    if (nuovo) {
      QString dove = "CONTO = ? AND ";
      QVariantList valori{d.conto};
      if (livello == 2) dove += vuoto("SOTTOCONTO") + " AND " + vuoto("PARTITARIO");
      if (livello == 3) {
        dove += "SOTTOCONTO = ? AND " + vuoto("PARTITARIO");
        valori << d.sottoconto;
      }
      if (livello == 4) {
        dove += "SOTTOCONTO = ? AND PARTITARIO = ?";
        valori << d.sottoconto << d.partitario;
      }
      if (ValoreContabile(db, "SELECT FIRST 1 1 FROM PDC WHERE " + dove, valori).isValid())
        return QString::fromUtf8(kMessaggi[indice]);
    }
    QStringList colonne{"DESCR", "GRUPPOD", "GRUPPOA"};
    // Blank groups are stored as NULL, not as empty strings.
    QVariantList valori{d.descr, d.gruppoD.isEmpty() ? QVariant() : QVariant(d.gruppoD),
                        d.gruppoA.isEmpty() ? QVariant() : QVariant(d.gruppoA)};
    if (livello == 2) {
      colonne << "CEPP";
      valori << d.cepp;
    }
    // The dialog's ECCEDENZA is written only for sub-accounts, with "V" in place of a blank. Edits
    // at the other levels leave the stored value alone, and new rows there get "V" further down.
    if (livello == 3 || !nuovo) {
      if (livello == 3) {
        colonne << "ECCEDENZA";
        valori << (d.eccedenza.isEmpty() ? QStringLiteral("V") : d.eccedenza);
      }
    }
    if (livello == 4) {
      colonne << "PARTITAIVA" << "CODICEFISCALE";
      valori << d.partitaIva << d.codiceFiscale;
      for (const auto& [c, w] : ColonnePartitario()) {
        colonne << c;
        valori << d.altri.value(c).left(w);
      }
    }
    if (nuovo) {
      // Names and values must be appended in step, because the n-th placeholder takes the n-th
      // value.
      colonne << "CONTO" << "SOTTOCONTO" << "PARTITARIO" << "VALUTA" << "TOTDARE" << "TOTAVERE";
      // Codes below the row's own level are stored as NULL, which vuoto() recognises and which
      // gives the row its place in the tree.
      valori << d.conto << (livello >= 3 ? QVariant(d.sottoconto) : QVariant())
             << (livello == 4 ? QVariant(d.partitario) : QVariant()) << "EUR" << 0 << 0;
      if (livello != 3) {
        colonne << "ECCEDENZA";
        valori << "V";
      }
      QStringList segni;
      for (int i = 0; i < colonne.size(); ++i) segni << "?";
      EseguiContabile(db, "INSERT INTO PDC (" + colonne.join(", ") + ") VALUES (" + segni.join(", ") + ")",
                      valori);
    } else {
      // Codes are read-only on an edit: the row is found by them and keeps them.
      QStringList assegna;
      for (const QString& c : colonne) assegna << c + " = ?";
      QString dove = "CONTO = ? AND ";
      // The codes follow the assigned values because the WHERE placeholders come last in the
      // statement.
      valori << d.conto;
      if (livello == 2) dove += vuoto("SOTTOCONTO") + " AND " + vuoto("PARTITARIO");
      if (livello == 3) {
        dove += "SOTTOCONTO = ? AND " + vuoto("PARTITARIO");
        valori << d.sottoconto;
      }
      if (livello == 4) {
        dove += "SOTTOCONTO = ? AND PARTITARIO = ?";
        valori << d.sottoconto << d.partitario;
      }
      EseguiContabile(db, "UPDATE PDC SET " + assegna.join(", ") + " WHERE " + dove, valori);
    }
  } catch (const ErroreDatabase& e) {
    return e.testo();
  }
  return std::nullopt;
}

void PianoDeiConti::AggiornaEccedenze(const QString& conto, const QString& sottoconto,
                                      const QString& eccedenza) {
  // The closing "-" limits the change to the sub-ledgers: "10-5-" matches "10-5-ABC" but neither
  // "10-50-X" nor the sub-account "10-5" itself.
  EseguiContabile(dm_.Conn(), "UPDATE PDC SET ECCEDENZA = ? WHERE CSP STARTING WITH ?",
                  {eccedenza, conto.trimmed() + '-' + sottoconto.trimmed() + '-'});
}

EsitoAzione PianoDeiConti::Cancella(const NodoPdc& n) {
  if (n.livello < 2) return {false, QStringLiteral("Impossibile cancellare questa voce.")};
  // Answering No returns failure with an empty message, which lets the caller tell a cancelled
  // request from a database error.
  if (InterazioneAttiva().Messaggio(QStringLiteral("Vuoi veramente cancellare la voce selezionata?"),
                                    TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return {false, QString()};
  QSqlDatabase db = dm_.Conn();
  TransazioneFb transazione(db);
  if (!transazione.aperta()) return {false, transazione.errore()};
  try {
    // Each statement filters only by the codes down to the node's level, so deleting an account
    // also takes its sub-accounts and sub-ledgers.
    if (n.livello == 2)
      EseguiContabile(db, "DELETE FROM PDC WHERE CONTO = ?", {n.conto});
    else if (n.livello == 3)
      EseguiContabile(db, "DELETE FROM PDC WHERE CONTO = ? AND SOTTOCONTO = ?", {n.conto, n.sottoconto});
    else
      EseguiContabile(db, "DELETE FROM PDC WHERE CONTO = ? AND SOTTOCONTO = ? AND PARTITARIO = ?",
                      {n.conto, n.sottoconto, n.partitario});
    // A failed commit is turned into the same exception as a failed DELETE, so both end in the
    // rollback and message below.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
  } catch (const ErroreDatabase& e) {
    transazione.annulla();
    return {false, e.testo()};
  }
  return {true, QString()};
}

// For the root and the kind groups only Descr is filled, so an empty CSP marks a node without an
// account. From level 2 on, Descr is the plain description without the bracketed codes.
SceltaConto PianoDeiConti::Scelta(const NodoPdc& n) {
  SceltaConto s;
  s.Descr = n.Testo();
  if (n.livello >= 2) {
    s.Conto = n.conto;
    s.Descr = n.descr;
    s.CSP = n.CSP();
  }
  if (n.livello >= 3) s.SottoConto = n.sottoconto;
  if (n.livello == 4) {
    s.Partitario = n.partitario;
    s.PartitaIva = n.partitaIva;
    s.CodiceFiscale = n.codiceFiscale;
  }
  return s;
}

QList<std::pair<QString, QString>> PianoDeiConti::Partitari(const QString& csp) const {
  // For "10-5" this finds "10-5-ABC" but not "10-50-X", and the condition on PARTITARIO leaves out
  // the account and sub-account rows.
  QSqlQuery q = ApriContabile(dm_.Conn(),
                              "SELECT CSP, DESCR FROM PDC WHERE (CSP = ? OR CSP STARTING WITH ?) AND " +
                                  pieno("PARTITARIO") + " ORDER BY CSP",
                              {csp.trimmed(), csp.trimmed() + '-'});
  QList<std::pair<QString, QString>> righe;
  while (q.next()) righe.append({testo(q.value(0)), testo(q.value(1))});
  return righe;
}

QList<std::pair<QString, QString>> PianoDeiConti::ContiDiTipo(const QString& cepp) const {
  // C supplies the kind and P the rows to list, so rows without a CEPP of their own are found
  // through a row with the same CONTO. DISTINCT removes the repeats that arise when several rows
  // of one account carry the kind.
  QSqlQuery q = ApriContabile(dm_.Conn(),
                              "SELECT DISTINCT P.CSP, P.DESCR FROM PDC P JOIN PDC C ON C.CONTO = P.CONTO "
                              "WHERE C.CEPP = ? ORDER BY P.CSP",
                              {cepp});
  QList<std::pair<QString, QString>> righe;
  while (q.next()) righe.append({testo(q.value(0)), testo(q.value(1))});
  return righe;
}

// The result is an index into `righe` as passed, not into the sorted order. With codes 20, 10, 30
// and key "15" the sorted order is 1, 0, 2, and the first code not below the key is 20, so the
// result is 0. A key beyond every entry gives the last one in order, here index 2.
int PosizioneChiave(const QList<std::pair<QString, QString>>& righe, const QString& chiave,
                    bool perCodice) {
  if (righe.isEmpty()) return -1;
  QList<int> ordine(righe.size());
  for (int i = 0; i < righe.size(); ++i) ordine[i] = i;
  auto valore = [&](int i) { return (perCodice ? righe[i].first : righe[i].second).toUpper(); };
  // Being stable, the sort keeps equal entries in list order, so the earliest duplicate is
  // returned.
  std::stable_sort(ordine.begin(), ordine.end(), [&](int a, int b) { return valore(a) < valore(b); });
  const QString k = chiave.toUpper();
  for (int i : ordine)
    if (!(valore(i) < k)) return i;
  return ordine.last();
}

bool StampaPianoDeiConti(StampaTesto& s, const ContestoStampa& c, QString* errore) {
  if (!c.dm) {
    if (errore) *errore = QStringLiteral("Nessun database.");
    return false;
  }
  QSqlQuery q;
  // The query runs before the print is started, so a database error returns without having touched
  // `s`.
  try {
    q = ApriContabile(c.dm->Conn(), "SELECT CONTO, SOTTOCONTO, PARTITARIO, DESCR FROM PDC ORDER BY CSP");
  } catch (const ErroreDatabase& e) {
    if (errore) *errore = e.testo();
    return false;
  }
  const QString uguali(131, '=');
  // Run once at the start and again after each page break, so it reads the current page number
  // every time. The title is centred over 131 columns, the width of the rules, before the page
  // number and company name are laid over its ends.
  auto intestazione = [&] {
    s.StampaIntestazioni();
    s.Writeln(uguali);
    QString riga = Util::Centra(QStringLiteral("PIANO DEI CONTI"), 131);
    riga = Util::SovrapponiADestra(riga, "Pagina " + Util::PadSinistra(QString::number(s.NumeroPagina), 4));
    riga = Util::SovrapponiASinistra(riga, "DITTA : " + s.Intestazione.Ragione);
    s.Writeln(riga);
    s.Writeln(uguali);
    s.Writeln();
  };
  s.NuovaStampa();
  intestazione();
  while (q.next()) {
    const QString conto = testo(q.value(0)), sotto = testo(q.value(1)), part = testo(q.value(2)),
                  descr = testo(q.value(3));
    // The deepest filled code decides the line: indent 15 for a sub-ledger, 10 for a sub-account,
    // 5 for an account. Testing in the other order would print every row as an account, since the
    // lower rows carry the upper codes too.
    if (!part.isEmpty())
      s.Writeln(QString(15, ' ') + "[ " + Util::PadDestra(part, 15) + " ] " + descr);
    else if (!sotto.isEmpty())
      s.Writeln(QString(10, ' ') + "[ " + Util::PadSinistra(sotto, 4) + " ] " + descr);
    else
      s.Writeln(QString(5, ' ') + "[ " + Util::PadSinistra(conto, 4) + " ] " + descr);
    // Checked after each line; the bottom margin must close the old page before the next heading
    // is printed.
    if (s.ControlloFinePagina()) {
      s.StampaMargineInferiore();
      intestazione();
    }
  }
  s.ChiudiPaginaVuoto();
  return true;
}

}  // namespace orv::contabilita
