/*
 * Reads the plant rows for one page context, puts them in tree order for a list, and carries out
 * the commands given on them: copy, drag, delete, hide, edit and contract links. Interroga joins
 * the context's condition, the sector and the search text into one query and hands the rows to
 * OrdineAlbero; SoloVisibili then relies on that order. Tree shape lives in three columns:
 * PARENTID names the row above, CAPOFILAID the head of the tree, and CODICECOMPLETO2 a dotted path
 * used for prefix tests. The commands work on the database and leave rows already read as they
 * were, so a list has to be read again to show their effect. The free functions at the end work
 * only on rows in memory, through their SELEZIONATO flag.
 */
#include "jobs/AlberoImpianti.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>

#include "core/datamodule/TDM_RK.h"
#include "jobs/QueryDati.h"
#include "jobs/ServiziImpianti.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

// Ends without a where clause, which Interroga appends. CONTA_OPERAZ counts the row's own
// operations and CONTA_OPERAZ2 those below it: the dot added to the path keeps "1.2" from also
// counting the operations of "1.20".
constexpr char SelezioneAlbero[] =
    "select I.ID, I.PARENTID, I.CAPOFILAID, I.LIVELLO, I.TIPOLOGIA, I.SETTORE, "
    "cast(substring(coalesce(I.MATRICOLA, '') from 1 for 25) as varchar(25)) as MATRICOLA, "
    "I.CODICESTR, I.CODICESTRPARENT, I.BARCODE, I.DESCRIZIONE, I.NOTE, I.CODICECOMPLETO, "
    "I.CODICECOMPLETO2, I.CLIENTE, I.INDIRIZZO, "
    "cast(substring(coalesce(I.FREQUENZA, '') from 1 for 25) as varchar(25)) as FREQUENZA, "
    "I.CODICETIPO, I.CLONEDI, I.VISIBILE, I.UM, I.QTA, I.DURATA, "
    "(select first 1 F.DESCRIZIONE_FREQ from FREQUENZE F where F.FREQUENZASTR = I.FREQUENZA) "
    "as FREQUENZA_D, "
    "C.RAGSOC as RAGSOC1, C.INDIRIZZO as INDIRIZZO1, C.CAP as CAP1, C.CITTA as CITTA1, "
    "C.PROV as PROV1, D.TIPOINDIRIZZO, D.RAGSOC as RAGSOC2, D.INDIRIZZO as INDIRIZZO2, "
    "D.CAP as CAP2, D.CITTA as CITTA2, D.PROV as PROV2, "
    "(select count(*) from OPERAZIONI_IMPIANTI O where O.ID_IA = I.ID) as CONTA_OPERAZ, "
    "(select count(*) from OPERAZIONI_IMPIANTI O where O.CHIAVE_IA starting with "
    "I.CODICECOMPLETO2 || '.') as CONTA_OPERAZ2, "
    "(select count(*) from CONTRATTI_IMPIANTI CI where CI.ID_IMPIANTO = I.CAPOFILAID) as "
    "CONTA_CONTRATTI "
    "from IMPIANTI I left join SOGGETTI C on C.PROGRESSIVO = I.CLIENTE "
    "left join SOGGETTI D on D.PROGRESSIVO = I.INDIRIZZO";

// ContestoDaParola casts a word's position here straight to ContestoImpianti, so the order must
// follow the enum's values.
const QStringList& Parole() {
  static const QStringList p = {"TIPICI", "CLIENTE", "IMPIANTO", "CONTRATTO", "TUTTICLIENTI"};
  return p;
}

// A missing or null column reads as 0, which is why callers test for "> 0" to know whether a link
// is set.
qint64 Id(const RigaImpianto& r, const char* campo) {
  return r.value(QLatin1String(campo)).toLongLong();
}

// The row's head, customer and destination (zeros when it is missing).
struct Posto {
  qint64 capofila = 0, cliente = 0, indirizzo = 0, parent = 0;
  QString codice2, settore;
  bool trovato = false;
};

// Null columns come back as 0 or an empty string, so trovato is the only way to tell a row full of
// zeros from no row at all.
Posto LeggiPosto(const QSqlDatabase& db, qint64 id) {
  Posto p;
  QueryDati q(db,
              "select CAPOFILAID, CLIENTE, INDIRIZZO, PARENTID, CODICECOMPLETO2, SETTORE from "
              "IMPIANTI where ID = ?",
              {id});
  if (!q.next()) return p;
  p.trovato = true;
  p.capofila = q.value(0).toLongLong();
  p.cliente = q.value(1).toLongLong();
  p.indirizzo = q.value(2).toLongLong();
  p.parent = q.value(3).toLongLong();
  p.codice2 = q.value(4).toString();
  p.settore = q.value(5).toString();
  return p;
}

// Anything but the last button counts as consent. The button list is written twice and both copies
// must stay the same, or the comparison would be made against another list's last button.
bool Chiedi(TDM_RK& dm, const QString& testo) {
  return dm.interazione().Messaggio(testo, TMDomanda, QStringLiteral("Sì;No")) !=
         UltimoPulsante(QStringLiteral("Sì;No"));
}

QString Virgolette(const QString& t) { return u'"' + t + u'"'; }

}  // namespace

// Case and outer spaces are ignored: " cliente " is found at position 1 and becomes the enum value
// 1. An unknown or empty word gives nullopt.
std::optional<ContestoImpianti> ContestoDaParola(const QString& parola) {
  const int i = Parole().indexOf(parola.trimmed().toUpper());
  if (i < 0) return std::nullopt;
  return static_cast<ContestoImpianti>(i);
}

// Keeps only A-Z, 0-9 and the underscore after upper-casing, so accented letters are dropped.
// "Rossi & C. - 2" gives "ROSSIC2", or "ROSSIC-2" with conTrattino. Different texts can therefore
// end in the same name.
QString NomeFinestraImpianti(const QString& testo, bool conTrattino) {
  QString k;
  for (const QChar c : testo.toUpper())
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' ||
        (conTrattino && c == u'-'))
      k += c;
  return k;
}

AlberoImpianti::AlberoImpianti(TDM_RK& dm) : dm_(dm) {}

// Appends one value for each "?" it writes, in the same order, so it must be called when valori
// already holds the values of the conditions before it. Blank text returns an empty condition and
// leaves valori alone.
QString AlberoImpianti::CondizioneRicerca(const QString& cerca, QVariantList& valori) {
  const QString t = cerca.trimmed();
  if (t.isEmpty()) return QString();
  QStringList parti;
  bool numero = false;
  const qint64 n = t.toLongLong(&numero);
  // Only a plain positive number is also tried as an ID: "12" gives four alternatives, while
  // "+12", "0", "-5" or a number too large for 64 bits are searched as text alone.
  if (numero && n > 0 && !t.startsWith(u'+')) {
    parti << QStringLiteral("I.ID = ?");
    valori << n;
  }
  for (const char* campo : {"MATRICOLA", "CODICESTR", "BARCODE"}) {
    parti << QStringLiteral("I.%1 containing ?").arg(QLatin1String(campo));
    valori << t;
  }
  return u'(' + parti.join(QStringLiteral(" or ")) + u')';
}

// Placeholders are positional, so each condition and its values are added together and in the same
// order. Every context adds a condition, which keeps the text after "where" from being empty.
QVector<RigaImpianto> AlberoImpianti::Interroga(const PaginaAlberoImpianti& pagina,
                                                const QString& cerca, bool contaAllegati) const {
  const QSqlDatabase& db = dm_.Connessione;
  QStringList dove;
  QVariantList valori;
  switch (pagina.contesto) {
    case ContestoImpianti::Tipici:
      dove << QStringLiteral("(I.CLIENTE = 0 or I.CLIENTE is null)");
      break;
    case ContestoImpianti::Cliente:
      dove << QStringLiteral("I.CLIENTE = ?");
      valori << pagina.idContesto;
      break;
    // Opens the whole tree the item belongs to: for item 7 with head 3 it takes row 7 and the rows
    // whose head is 3. If the item is not found, its own ID stands in as the head.
    case ContestoImpianti::Impianto: {
      const Posto p = LeggiPosto(db, pagina.idContesto);
      dove << QStringLiteral("(I.ID = ? or I.CAPOFILAID = ?)");
      valori << pagina.idContesto << (p.trovato ? p.capofila : pagina.idContesto);
      break;
    }
    case ContestoImpianti::Contratto:
      // The link is looked up on the head, so one linked head brings in the rows of its whole
      // tree.
      dove << QStringLiteral(
          "exists(select 1 from CONTRATTI_IMPIANTI CI where CI.ID_IMPIANTO = I.CAPOFILAID and "
          "CI.ID_CONTRATTO = ?)");
      valori << pagina.idContesto;
      break;
    case ContestoImpianti::TuttiClienti:
      dove << QStringLiteral("I.CLIENTE > 0 and I.LIVELLO = 0");
      break;
  }
  if (!pagina.settore.isEmpty()) {
    dove << QStringLiteral("I.SETTORE = ?");
    valori << pagina.settore;
  }
  const QString ricerca = CondizioneRicerca(cerca, valori);
  // A search can match a part without its parent; OrdineAlbero then lists that part as a root.
  if (!ricerca.isEmpty()) dove << ricerca;
  QueryDati q(db, QString::fromLatin1(SelezioneAlbero) + QStringLiteral(" where ") +
                      dove.join(QStringLiteral(" and ")),
              valori);
  const QSqlRecord r = q.query().record();
  QVector<RigaImpianto> righe;
  while (q.next()) {
    RigaImpianto riga;
    // Names come from the result itself, so a column added to SelezioneAlbero reaches the rows
    // with no change here.
    for (int i = 0; i < r.count(); ++i) riga.insert(r.fieldName(i), q.value(i));
    // These two are not columns of the query. They are set on each row so that the selection
    // starts clear and the document count is 0 even when the counting below is skipped.
    riga.insert(QStringLiteral("SELEZIONATO"), QStringLiteral("N"));
    riga.insert(QStringLiteral("DOC_COLLEGATI"), 0);
    righe << riga;
  }
  // The order of the tests matters: the document database is connected to only when counts are
  // wanted and there are rows, and its table is adapted only once connected. If either step fails,
  // the tree is still returned, with counts of 0.
  if (contaAllegati && !righe.isEmpty() && dm_.ConnettiDocExt() &&
      dm_.AdeguaTracciatoTabellaPerDocExt(QStringLiteral("IMPIANTI"))) {
    QList<qint64> ids;
    ids.reserve(righe.size());
    for (const RigaImpianto& riga : righe) ids << Id(riga, "ID");
    const QHash<qint64, int> conta = ContaAllegati(dm_.ConneDocExt, QStringLiteral("IMPIANTI"), ids);
    for (RigaImpianto& riga : righe)
      riga.insert(QStringLiteral("DOC_COLLEGATI"), conta.value(Id(riga, "ID")));
  }
  return OrdineAlbero(std::move(righe));
}

// Gives a depth-first order, each parent directly before its parts and siblings by ascending ID.
// Rows 1, 2, 3 (under 1), 4 (under 2) and 5 (under 1) come out as 1, 3, 5, 2, 4. Rows are reached
// only from the roots, so the parent links must not form a ring.
QVector<RigaImpianto> AlberoImpianti::OrdineAlbero(QVector<RigaImpianto> righe) {
  std::sort(righe.begin(), righe.end(), [](const RigaImpianto& a, const RigaImpianto& b) {
    return Id(a, "ID") < Id(b, "ID");
  });
  QSet<qint64> presenti;
  for (const RigaImpianto& r : righe) presenti.insert(Id(r, "ID"));
  QHash<qint64, QVector<int>> figli;
  QVector<int> radici;
  for (int i = 0; i < righe.size(); ++i) {
    const qint64 padre = Id(righe[i], "PARENTID");
    // A row becomes a root when it has no parent, names itself as parent, or has a parent outside
    // this result. Without the last case, filtered rows would vanish from the list.
    if (padre > 0 && padre != Id(righe[i], "ID") && presenti.contains(padre))
      figli[padre] << i;
    else
      radici << i;
  }
  QVector<RigaImpianto> ordinate;
  ordinate.reserve(righe.size());
  // The stack is taken from its end, so roots here and children below are pushed in reverse to
  // come out in ascending ID order.
  QVector<int> pila(radici.rbegin(), radici.rend());
  while (!pila.isEmpty()) {
    const int i = pila.takeLast();
    ordinate << righe[i];
    const QVector<int>& sotto = figli.value(Id(righe[i], "ID"));
    for (auto it = sotto.rbegin(); it != sotto.rend(); ++it) pila << *it;
  }
  return ordinate;
}

// Hiding passes down the tree: with 3 hidden, its part 6 is dropped even if 6 itself is visible,
// and 6 joins the hidden set so that its own parts go too. Only the exact value "N" hides a row;
// null or empty leaves it visible.
QVector<RigaImpianto> AlberoImpianti::SoloVisibili(const QVector<RigaImpianto>& righe) {
  QSet<qint64> nascosti;
  QVector<RigaImpianto> visibili;
  for (const RigaImpianto& r : righe) {  // tree order: a parent comes first
    if (r.value(QStringLiteral("VISIBILE")).toString() == QLatin1String("N") ||
        nascosti.contains(Id(r, "PARENTID"))) {
      nascosti.insert(Id(r, "ID"));
      continue;
    }
    visibili << r;
  }
  return visibili;
}

// The context's numeric value picks the character in each rule, so every modi string needs one
// character for each mode. For RAGSOC1, "nnhhs" means hidden for good in modes 0 and 1, hidden but
// available in 2 and 3, and shown in 4. The order of the rules is the order of the columns
// returned.
QList<ColonnaImpianti> AlberoImpianti::Colonne(ContestoImpianti contesto, bool conSettore,
                                               bool amministrazione) {
  const int m = static_cast<int>(contesto);
  // Per mode 0-4: 'n' hidden, 'h' hidden (may show), 's' shown (may hide), 'S' shown fixed.
  struct Regola {
    const char* campo;
    const char* titolo;
    const char* modi;
  };
  static const Regola regole[] = {
      {"SELEZIONATO", "Sel.", "nnnnn"},       {"ID", "ID", "nhhhh"},
      {"PARENTID", "ID padre", "nnnnn"},      {"CAPOFILAID", "ID capofila", "nnnnn"},
      {"TIPO_ICONA", "", "SSSSS"},            {"SETTORE", "Settore", "sssss"},
      {"CODICESTR", "Codice", "SSSSS"},       {"DESCRIZIONE", "Descrizione (breve)", "SSSSS"},
      {"MATRICOLA", "Matricola", "hhhhh"},    {"BARCODE", "Barcode", "hhhhh"},
      {"UM", "UM", "ssssh"},                  {"QTA", "Q.tà", "ssssh"},
      {"FREQUENZA_D", "Freq. interv.", "sssss"}, {"RAGSOC1", "Cliente", "nnhhs"},
      {"TIPOINDIRIZZO", "Destinazione", "nSnns"}, {"DOC_COLLEGATI", "Doc.", "sssss"},
      {"CONTA_OPERAZ", "Op.", "sssss"},       {"CONTA_OPERAZ2", "Op. figli", "nnnnn"},
      {"CONTA_CONTRATTI", "Contratto", "nssss"}, {"ICONA", "Icona", "nnnnn"},
      {"VISIBILE", "Visibile", "nnnnn"},
  };
  QList<ColonnaImpianti> colonne;
  for (const Regola& r : regole) {
    ColonnaImpianti c{QString::fromLatin1(r.campo), QString::fromUtf8(r.titolo)};
    const char k = r.modi[m];
    c.visibile = k == 's' || k == 'S';
    c.modificabile = k == 's' || k == 'h';
    // On a page limited to one sector this column would repeat a single value, so it overrides the
    // rule and is hidden.
    if (c.campo == QLatin1String("SETTORE")) {
      c.visibile = !conSettore;
      c.modificabile = !conSettore;
    }
    // Runs last so that administration can change any column, even a fixed or hidden one; what is
    // shown at first stays the same.
    c.modificabile = c.modificabile || amministrazione;
    colonne << c;
  }
  return colonne;
}

// The two "PariLivello" commands copy the item beside itself, under the same parent; the two
// "Livello0" ones set no parent. Returns 0 when the item does not exist or the command is none of
// the four.
qint64 AlberoImpianti::Clona(int comando, qint64 id, const PaginaAlberoImpianti& pagina) const {
  const Posto p = LeggiPosto(dm_.Connessione, id);
  if (!p.trovato) return 0;
  RichiestaClonazione r;
  r.idDaClonare = id;
  r.conFigli = comando == ClonaPariLivello || comando == ClonaLivello0;
  r.ammettiDuplicati = false;
  if (comando == ClonaPariLivello || comando == ClonaPariLivelloSenzaDettagli) {
    r.suImpianto = p.parent;
    // A head item's copy beside it stays with its customer: with 0, 0 a customer's plant
    // would turn into a template and leave the page.
    if (p.parent <= 0) {
      r.suCliente = p.cliente;
      r.suIndirizzo = p.indirizzo;
    }
  } else if (comando == ClonaLivello0 || comando == ClonaLivello0SenzaDettagli) {
    // At the top there is no parent to take a customer from, so on a customer's page the page
    // supplies it, with the same ID as customer and destination. Other pages leave both at their
    // defaults.
    if (pagina.contesto == ContestoImpianti::Cliente)
      r.suCliente = r.suIndirizzo = pagina.idContesto;
  } else {
    return 0;
  }
  return ClonaImpiantoDM(dm_, r);
}

// Returns the ID of the resulting item or link as given by the called service, or 0 when nothing
// was done. The command counts only on the template page; the single-plant and all-customers pages
// accept no drop.
qint64 AlberoImpianti::Trascina(qint64 trascinato, const PaginaAlberoImpianti& pagina, qint64 su,
                                std::optional<ComandoTrascina> comando) const {
  qint64 padre = 0;
  // The item lands beside the row it is dropped on, not under it: dropped on 7, whose parent is 3,
  // it goes under 3. A drop on a head or on empty space leaves 0, the top level.
  if (su > 0) padre = LeggiPosto(dm_.Connessione, su).parent;
  switch (pagina.contesto) {
    case ContestoImpianti::Tipici: {
      if (trascinato <= 0 || !comando) return 0;
      if (*comando == ComandoTrascina::Sposta) {
        QString messaggio;
        if (!SpostaNodo(trascinato, padre, pagina, &messaggio)) {
          dm_.interazione().Messaggio(messaggio, TMInformazione, QStringLiteral("Ok"));
          return 0;
        }
        return trascinato;
      }
      // The values are positional and must follow the field order of RichiestaClonazione. The two
      // zeros after the parent keep the copy free of customer and destination, as a template must
      // be.
      return ClonaImpiantoDM(dm_, {trascinato, padre, 0, 0,
                                   *comando == ComandoTrascina::ConSottovoci, true,
                                   pagina.settore});
    }
    case ContestoImpianti::Cliente:
      return dm_.servizio<IImpiantiDM>().ClonaImpiantoSuCliente(
          trascinato, padre, pagina.idContesto, pagina.idContesto, pagina.settore);
    case ContestoImpianti::Contratto:
      if (trascinato <= 0) return 0;
      return dm_.servizio<IImpiantiDM>().AssociaImpiantoAContratto(pagina.idContesto,
                                                                   trascinato);
    case ContestoImpianti::Impianto:
    case ContestoImpianti::TuttiClienti:
      return 0;
  }
  return 0;
}

// The moved item takes head, customer and destination from its new parent. Returns false without
// writing when the item or the destination is missing, or when the destination lies inside the
// item.
bool AlberoImpianti::SpostaNodo(qint64 mosso, qint64 destinazione, const PaginaAlberoImpianti& pagina,
                                QString* messaggio) const {
  const QSqlDatabase& db = dm_.Connessione;
  const Posto m = LeggiPosto(db, mosso);
  if (!m.trovato) return false;
  Posto d;
  if (destinazione < 1) {
    destinazione = 0;
    // With no parent row to copy from, the page decides the owner: nobody among templates,
    // otherwise the page's ID as both customer and destination. The head stays 0 in the update.
    d.cliente = d.indirizzo = pagina.contesto == ContestoImpianti::Tipici ? 0 : pagina.idContesto;
  } else {
    // The dot in the test below limits it to real descendants: moving "1.2" under "1.2.5" is
    // refused, under "1.20" it is allowed.
    d = LeggiPosto(db, destinazione);
    // Under itself or one of its parts the item would become its own ancestor.
    if (!d.trovato || destinazione == mosso ||
        d.codice2.startsWith(m.codice2 + u'.')) {
      if (messaggio)
        *messaggio = QStringLiteral("Impossibile spostare un impianto sotto se stesso o sotto "
                                    "una sua parte.");
      return false;
    }
  }
  InTransazione(db, [&] {
    EseguiDati(db,
               "update IMPIANTI set PARENTID = ?, CAPOFILAID = ?, CLIENTE = ?, INDIRIZZO = ? "
               "where ID = ?",
               {destinazione, d.capofila, d.cliente, d.indirizzo, mosso});
    if (!pagina.settore.isEmpty()) {
      // Read again after the update, inside the same transaction, so that the sector goes to the
      // tree the item now belongs to and not to the one it left.
      const Posto nuovo = LeggiPosto(db, mosso);
      EseguiDati(db, "update IMPIANTI set SETTORE = ? where CAPOFILAID = ?",
                 {pagina.settore, nuovo.capofila});
    }
  });
  return true;
}

// The lines are joined by a bare carriage return, not a newline; conFigli changes only the
// sentence that says what is lost.
QString AlberoImpianti::TestoElimina(const QString& tipologia, const QString& codice,
                                     bool conFigli) {
  return QStringList{QStringLiteral("La cancellazione di: "), Virgolette(tipologia),
                     Virgolette(codice),
                     conFigli ? QStringLiteral("e degli impianti/oggetti collegati è definitiva.")
                              : QStringLiteral("è definitiva."),
                     QStringLiteral("Si desidera procedere?")}
      .join(u'\r');
}

QString AlberoImpianti::TestoVisibilita(bool visibile, const QString& tipologia,
                                        const QString& codice) {
  return QStringList{QStringLiteral("Impostazione dello stato di ") +
                         Virgolette(visibile ? QStringLiteral("Visibile")
                                             : QStringLiteral("Nascosto")) +
                         QStringLiteral(" su "),
                     Virgolette(tipologia), Virgolette(codice),
                     QStringLiteral("Si desidera procedere?")}
      .join(u'\r');
}

// The direct children are counted only to choose the wording of the question; the removal is left
// to the stored procedure. False means that the item was not found or the user declined.
bool AlberoImpianti::Elimina(qint64 id) const {
  const QSqlDatabase& db = dm_.Connessione;
  QueryDati q(db,
              "select TIPOLOGIA, CODICESTR, (select count(*) from IMPIANTI F where F.PARENTID = "
              "I.ID) from IMPIANTI I where I.ID = ?",
              {id});
  if (!q.next()) return false;
  if (!Chiedi(dm_, TestoElimina(q.value(0).toString(), q.value(1).toString(),
                                q.value(2).toInt() > 0)))
    return false;
  InTransazione(db, [&] { EseguiDati(db, "execute procedure ELIMINA_IMPIANTO(?, 'S')", {id}); });
  return true;
}

// Writes the flag on this row alone. Its parts disappear through SoloVisibili, so showing the item
// again brings back just those that were not hidden themselves.
bool AlberoImpianti::ImpostaVisibile(qint64 id, bool visibile) const {
  const QSqlDatabase& db = dm_.Connessione;
  QueryDati q(db, "select TIPOLOGIA, CODICESTR from IMPIANTI where ID = ?", {id});
  if (!q.next()) return false;
  if (!Chiedi(dm_, TestoVisibilita(visibile, q.value(0).toString(), q.value(1).toString())))
    return false;
  EseguiDati(db, "update IMPIANTI set VISIBILE = ? where ID = ?",
             {visibile ? QStringLiteral("S") : QStringLiteral("N"), id});
  return true;
}

// Offers only tree heads of the contract's customer, and leaves out a head linked to any contract,
// not just this one. A contract that is missing or has no customer gives an empty list.
QVector<RigaImpianto> AlberoImpianti::ImpiantiAssociabili(qint64 contratto) const {
  const QSqlDatabase& db = dm_.Connessione;
  QVector<RigaImpianto> righe;
  QueryDati c(db, "select CLIENTE from CONTRATTI where PROGRESSIVO = ?", {contratto});
  if (!c.next() || c.value(0).toLongLong() <= 0) return righe;
  QueryDati q(db,
              "select I.ID, I.DESCRIZIONE, I.CODICESTR from IMPIANTI I where I.CLIENTE = ? and "
              "I.CAPOFILAID = I.ID and not exists(select 1 from CONTRATTI_IMPIANTI CI where "
              "CI.ID_IMPIANTO = I.ID) order by I.ID",
              {c.value(0).toLongLong()});
  while (q.next()) {
    const QString descrizione = q.value(1).toString(), codice = q.value(2).toString();
    // "voce" is the text for display: description "Pompa" and code "P01" give "Pompa  (P01)".
    righe << RigaImpianto{{"ID", q.value(0).toLongLong()},
                          {"DESCRIZIONE", descrizione},
                          {"CODICESTR", codice},
                          {"voce", descrizione + QStringLiteral("  (") + codice + u')'}};
  }
  return righe;
}

// Removes the contract's link from the head and from every row of its tree, all in one
// transaction. False means only that the user declined; links that were not there cause no error.
bool AlberoImpianti::Disassocia(qint64 contratto, qint64 capofila) const {
  if (!Chiedi(dm_, QString::fromUtf8(MsgDisassocia))) return false;
  const QSqlDatabase& db = dm_.Connessione;
  InTransazione(db, [&] {
    QList<qint64> albero;
    {
      // The IDs are collected in a block of their own, so the query object is gone before the
      // deletes start on the same connection.
      QueryDati q(db, "select ID from IMPIANTI where CAPOFILAID = ? order by LIVELLO, ID",
                  {capofila});
      while (q.next()) albero << q.value(0).toLongLong();
    }
    // The head is included even when its own row is missing or does not name itself as head.
    if (!albero.contains(capofila)) albero.prepend(capofila);
    for (qint64 id : albero)
      EseguiDati(db, "delete from CONTRATTI_IMPIANTI where ID_CONTRATTO = ? and ID_IMPIANTO = ?",
                 {contratto, id});
  });
  return true;
}

// Goes through the item's head, so a part reports the contracts of its whole tree. A contract
// whose customer is not on file is still listed, with an empty name.
QList<AlberoImpianti::ContrattoCollegato> AlberoImpianti::ContrattiCollegati(qint64 id) const {
  QList<ContrattoCollegato> l;
  QueryDati q(dm_.Connessione,
              "select C.PROGRESSIVO, C.CODICE, C.CLIENTE, S.RAGSOC from IMPIANTI I join "
              "CONTRATTI_IMPIANTI CI on CI.ID_IMPIANTO = I.CAPOFILAID join CONTRATTI C on "
              "C.PROGRESSIVO = CI.ID_CONTRATTO left join SOGGETTI S on S.PROGRESSIVO = C.CLIENTE "
              "where I.ID = ? order by C.PROGRESSIVO",
              {id});
  while (q.next())
    l << ContrattoCollegato{q.value(0).toLongLong(), q.value(1).toString(),
                            q.value(2).toLongLong(), q.value(3).toString()};
  return l;
}

// The only columns ApplicaModifiche compares and writes. The names go into the SQL text as they
// are, so each must be a real column of IMPIANTI.
const QStringList& AlberoImpianti::CampiDettaglio() {
  static const QStringList c = {"SETTORE",   "CODICESTR",   "MATRICOLA", "BARCODE", "FREQUENZA",
                                "DESCRIZIONE", "NOTE",      "UM",        "QTA",     "VISIBILE"};
  return c;
}

// Brings the flags to plain values, where anything but "S" means not selected and anything but "N"
// means visible, and looks up the icon for the row's sector and type. The icon is -1 when there is
// none.
void AlberoImpianti::PreparaRigaLista(RigaImpianto& r) const {
  if (r.value(QStringLiteral("SELEZIONATO")).toString() != QLatin1String("S"))
    r.insert(QStringLiteral("SELEZIONATO"), QStringLiteral("N"));
  if (r.value(QStringLiteral("VISIBILE")).toString().trimmed() != QLatin1String("N"))
    r.insert(QStringLiteral("VISIBILE"), QStringLiteral("S"));
  QueryDati q(dm_.Connessione,
              "select ICONA2 from SETTORI_OGGETTI where SETTORE = ? and OGGETTO = ?",
              {r.value(QStringLiteral("SETTORE")), r.value(QStringLiteral("TIPOLOGIA"))});
  r.insert(QStringLiteral("TIPO_ICONA"), q.next() && !q.value(0).isNull() ? q.value(0).toInt() : -1);
}

// Writes only the fields that differ. Since dopo is normalised first and prima is not, an empty
// VISIBILE becomes "S" and counts as a change. The caller's dopo stays normalised even when the
// result is false.
bool AlberoImpianti::ApplicaModifiche(const RigaImpianto& prima, RigaImpianto& dopo) const {
  PreparaRigaLista(dopo);
  const qint64 id = Id(dopo, "ID");
  QStringList assegna;
  QVariantList valori;
  for (const QString& c : CampiDettaglio()) {
    const QVariant a = prima.value(c), b = dopo.value(c);
    const bool numero = c == QLatin1String("QTA");
    // Quantities are compared as numbers, so "2" and "2.00" are equal; text is compared trimmed,
    // so null equals empty and added outer spaces alone cause no update.
    if (numero ? a.toDouble() == b.toDouble() : a.toString().trimmed() == b.toString().trimmed())
      continue;
    assegna << c + QStringLiteral(" = ?");
    valori << (numero ? QVariant(b.toDouble()) : b);
  }
  const QSqlDatabase& db = dm_.Connessione;
  QueryDati c(db, "select 1 from IMPIANTI where ID = ?", {id});
  // Checked before the test for changes, so a row deleted in the meantime gives false even when
  // nothing was edited.
  if (!c.next()) return false;
  if (assegna.isEmpty()) return true;
  // The ID is bound last because its "?" follows all the assignments.
  valori << id;
  InTransazione(db, [&] {
    EseguiDati(db, QStringLiteral("update IMPIANTI set %1 where ID = ?").arg(assegna.join(u',')),
               valori);
  });
  return true;
}

namespace {

int Indice(const QVector<RigaImpianto>& righe, qint64 id) {
  for (int i = 0; i < righe.size(); ++i)
    if (Id(righe[i], "ID") == id) return i;
  return -1;
}

// Direct children only. A row that is its own parent is skipped, or the recursive callers would
// never end. The IDs are returned as a separate list, so callers can change the rows while walking
// it.
QList<qint64> Figli(const QVector<RigaImpianto>& righe, qint64 id, bool soloSegnati) {
  QList<qint64> f;
  for (const RigaImpianto& r : righe)
    if (Id(r, "PARENTID") == id && Id(r, "ID") != id &&
        (!soloSegnati || r.value(QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S")))
      f << Id(r, "ID");
  return f;
}

void Segna(QVector<RigaImpianto>& righe, qint64 id, const char* valore) {
  for (RigaImpianto& r : righe)
    if (Id(r, "PARENTID") == id && Id(r, "ID") != id)
      r.insert(QStringLiteral("SELEZIONATO"), QString::fromLatin1(valore));
}

}  // namespace

// Marks all direct children but goes deeper only below those already marked, so the recursion must
// come before Segna. If 1 has children 2 (marked) and 3 (not), with 4 under 2 and 5 under 3, then
// 4, 2 and 3 end up marked and 5 does not. The row of id itself is not touched.
void FlaggaFigli(QVector<RigaImpianto>& righe, qint64 id) {
  for (qint64 f : Figli(righe, id, true)) FlaggaFigli(righe, f);
  Segna(righe, id, "S");
}

// Follows the same marked path downwards and clears it. Clearing first would erase the marks that
// show which branches to enter.
void DeFlaggaFigli(QVector<RigaImpianto>& righe, qint64 id) {
  for (qint64 f : Figli(righe, id, true)) DeFlaggaFigli(righe, f);
  Segna(righe, id, "N");
}

// Marks the ancestors, not the starting row, and stops at a head or at a parent that is not in the
// list. The set of visited IDs ends the climb if the parent links form a ring.
void FlaggaPadre(QVector<RigaImpianto>& righe, qint64 id) {
  QSet<qint64> visti;
  int i = Indice(righe, id);
  while (i >= 0 && !visti.contains(id)) {
    visti.insert(id);
    const qint64 padre = Id(righe[i], "PARENTID");
    if (padre <= 0) break;
    i = Indice(righe, padre);
    if (i >= 0) righe[i].insert(QStringLiteral("SELEZIONATO"), QStringLiteral("S"));
    id = padre;
  }
}

// Not symmetrical: marking a row also marks its children through FlaggaFigli, while unmarking
// changes that row alone. An ID not in the list does nothing.
void CommutaSelezione(QVector<RigaImpianto>& righe, qint64 id) {
  const int i = Indice(righe, id);
  if (i < 0) return;
  const bool segnato =
      righe[i].value(QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S");
  righe[i].insert(QStringLiteral("SELEZIONATO"), segnato ? QStringLiteral("N") : QStringLiteral("S"));
  if (!segnato) FlaggaFigli(righe, id);
}

}  // namespace orv
