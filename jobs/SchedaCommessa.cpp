/*
 * Job rows travel through this code as maps from column name to value, and SchedaCommessa holds
 * nothing but a reference to the data module. Nuova fills such a map in memory with ID 0; Salva
 * validates it, obtains an id if needed, upserts the listed columns and hands back what Leggi then
 * reads. Leggi also adds joined names and a derived CODICE2, which Salva ignores because they are
 * not in the column list. Contatori stands apart: it has the database recount a job's documents,
 * then sums the stored rows.
 */
#include "jobs/SchedaCommessa.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/DatePeriodi.h"
#include "jobs/QueryDati.h"

namespace orv {

// Salva builds its statement from this list, so a key missing here is never written, even when the
// row holds it.
const QStringList& ColonneCantieri() {
  static const QStringList c = {
      "ID",          "PARENTID",      "LIVELLO",       "CODICESTR",       "CODICESTRPARENT",
      "DATAAPE",     "DATACHIU",      "DESCRIZIONE",   "STATO",           "COMMITTENTE",
      "INDIRIZZOCOMMITTENTE", "CLIENTEFINALE", "INDIRIZZOCLIENTE", "CAPOCANT", "NOTE",
      "LAVAPREV",    "LISTINO",       "CODICECOMPLETO", "CODICECOMPLETO2", "DATAPREV",
      "RIFORDINE",   "FLAG_RIFORDINE", "IMPORTOLAVORI", "COSTOLAVORI",     "RESA",
      "CONS",        "IMBA",          "SCHEDASCONTO",  "FLAG_SCHEDASCONTO"};
  return c;
}

// With root codes "7", "12" and "15-B" the answer is 13: the last is skipped, the maximum is 12.
int ProssimoCodiceRadice(const QSqlDatabase& db, int anno) {
  static const QRegularExpression escluso(QStringLiteral("[a-zA-Z./\"'°@\\-#]"));
  QueryDati q(db,
              "select CODICESTR from CANTIERI where LIVELLO = 0 and DATAAPE between ? and ?",
              {QDate(anno, 1, 1), QDate(anno, 12, 31)});
  int massimo = 0;
  bool trovato = false;
  while (q.next()) {
    const QString codice = q.value(0).toString().trimmed();
    // A blank code holds none of the excluded characters, so it passes here and fails the integer
    // conversion below.
    if (codice.contains(escluso)) continue;
    bool ok = false;
    const int n = codice.toInt(&ok);
    // Ends the scan whatever was found so far; a number too large for an int ends up here too.
    if (!ok) return 1;  // the maximum cannot be computed
    massimo = trovato ? qMax(massimo, n) : n;
    trovato = true;
  }
  return trovato ? massimo + 1 : 1;
}

// The dot separates levels in the complete code, as the pattern in Contatori shows, so one level's
// own code can't contain it.
bool CodiceValido(const QString& codice) {
  const QString c = codice.trimmed();
  return !c.isEmpty() && !c.contains('.');
}

// The code is tested first, so a row failing both checks reports only the code. A missing key
// reads as empty text and is refused like a blank one.
QString MotivoNonSalvabile(const RigaCommessa& riga) {
  if (!CodiceValido(riga.value("CODICESTR").toString()))
    return QStringLiteral("Il codice della commessa non può essere vuoto né contenere \".\".");
  if (riga.value("DESCRIZIONE").toString().trimmed().isEmpty())
    return QStringLiteral("La descrizione breve della commessa non può essere vuota.");
  return {};
}

SchedaCommessa::SchedaCommessa(TDM_RK& dm) : dm_(dm) {}

RigaCommessa SchedaCommessa::Leggi(qint64 id) const {
  // Left joins keep the job when an address, site manager or delivery term is missing. Suffix 1
  // marks the customer's address, suffix 2 the final customer's.
  QueryDati q(dm_.Connessione,
              "select C.*, S1.RAGSOC as RAGSOC1, S1.INDIRIZZO as INDIRIZZO1, S1.CAP as CAP1, "
              "S1.CITTA as CITTA1, S1.PROV as PROV1, S2.RAGSOC as RAGSOC2, S2.INDIRIZZO as "
              "INDIRIZZO2, S2.CAP as CAP2, S2.CITTA as CITTA2, S2.PROV as PROV2, A.DESCRIZIONE as "
              "LOOKCAPOCANTIERE, CO.DESCCONS as DESCRIZIONE_CONSEGNA, R.DESCRESA as "
              "DESCRIZIONE_RESA, I.DESCIMB as DESCRIZIONE_IMBALLI from CANTIERI C "
              "left join SOGGETTI S1 on S1.PROGRESSIVO = C.INDIRIZZOCOMMITTENTE "
              "left join SOGGETTI S2 on S2.PROGRESSIVO = C.INDIRIZZOCLIENTE "
              "left join ARTICOLI A on A.PROGRESSIVO = C.CAPOCANT "
              "left join CONSEGNA CO on CO.CODICE = C.CONS "
              "left join RESA R on R.CODICE = C.RESA "
              "left join IMBALLI I on I.CODICE = C.IMBA where C.ID = ?",
              {id});
  RigaCommessa r;
  // The empty map means "not found"; Nuova relies on it to detect a missing parent.
  if (!q.next()) return r;
  const QSqlRecord campi = q.query().record();
  for (int i = 0; i < campi.count(); ++i) {
    QVariant v = q.value(i);
    // Trimming drops the padding of fixed-width columns, so it reaches neither the checks nor the
    // next save.
    if (v.metaType().id() == QMetaType::QString) v = v.toString().trimmed();
    r.insert(campi.fieldName(i), v);
  }
  r.insert(QStringLiteral("CODICE2"),
           Codice2(r.value("CODICESTR").toString(), r.value("DATAAPE").toDate()));
  return r;
}

// Nothing is written here. The description starts blank, and so does a sub-job's code, so
// MotivoNonSalvabile refuses the row until they are filled in.
RigaCommessa SchedaCommessa::Nuova(qint64 padre, qint64 cliente) const {
  const QSqlDatabase& db = dm_.Connessione;
  RigaCommessa p;
  if (padre > 0) {
    p = Leggi(padre);
    if (p.isEmpty()) throw ErroreDati(QStringLiteral("Commessa padre non trovata: ") +
                                      QString::number(padre));
  }
  const QDate oggi = QDate::currentDate();
  RigaCommessa r;
  r["ID"] = 0;
  r["PARENTID"] = padre > 0 ? padre : 0;
  // A parent at level 1 gives a sub-job at level 2; roots are level 0, which ProssimoCodiceRadice
  // filters on.
  r["LIVELLO"] = padre > 0 ? p.value("LIVELLO").toInt() + 1 : 0;
  r["CODICESTR"] = padre > 0 ? QString() : QString::number(ProssimoCodiceRadice(db, oggi.year()));
  r["CODICESTRPARENT"] = p.value("CODICESTR").toString();
  r["DATAAPE"] = oggi;
  // A fixed date stands here while the job is open; ChiudiRiapri replaces it on closing.
  r["DATACHIU"] = QDate(2000, 1, 1);
  for (const char* vuoto : {"DESCRIZIONE", "NOTE", "LAVAPREV", "CODICECOMPLETO"})
    r[QLatin1String(vuoto)] = QString();
  r["STATO"] = QStringLiteral("A");
  // The joined descriptions are copied along with the ids, so the unsaved row shows the same texts
  // Leggi would give after saving.
  if (padre > 0) {
    for (const char* campo :
         {"COMMITTENTE", "INDIRIZZOCOMMITTENTE", "CLIENTEFINALE", "INDIRIZZOCLIENTE", "CAPOCANT",
          "LISTINO", "RAGSOC1", "INDIRIZZO1", "CAP1", "CITTA1", "PROV1", "RAGSOC2", "INDIRIZZO2",
          "CAP2", "CITTA2", "PROV2", "LOOKCAPOCANTIERE", "RESA", "CONS", "IMBA",
          "DESCRIZIONE_RESA", "DESCRIZIONE_CONSEGNA", "DESCRIZIONE_IMBALLI", "SCHEDASCONTO",
          "RIFORDINE", "FLAG_RIFORDINE", "FLAG_SCHEDASCONTO"})
      r[QLatin1String(campo)] = p.value(QLatin1String(campo));
  } else {
    // One customer id fills all four fields: the new root job starts with customer and final
    // customer alike, each at that customer's own address.
    for (const char* campo :
         {"COMMITTENTE", "INDIRIZZOCOMMITTENTE", "CLIENTEFINALE", "INDIRIZZOCLIENTE"})
      r[QLatin1String(campo)] = cliente;
    QueryDati q(db,
                "select S.LISTINO, S.RAGSOC, S.INDIRIZZO, S.CAP, S.CITTA, S.PROV, S.RESA, S.CONS, "
                "S.IMBA, R.DESCRESA, CO.DESCCONS, I.DESCIMB from SOGGETTI S left join RESA R on "
                "R.CODICE = S.RESA left join CONSEGNA CO on CO.CODICE = S.CONS left join IMBALLI "
                "I on I.CODICE = S.IMBA where S.PROGRESSIVO = ?",
                {cliente});
    // For an unknown customer these keys stay absent, and Salva then leaves their columns out.
    if (q.next()) {
      r["LISTINO"] = q.value(0).toString().trimmed();
      for (int gruppo : {1, 2}) {
        const QString n = QString::number(gruppo);
        r["RAGSOC" + n] = q.value(1);
        r["INDIRIZZO" + n] = q.value(2);
        r["CAP" + n] = q.value(3);
        r["CITTA" + n] = q.value(4);
        r["PROV" + n] = q.value(5);
      }
      r["RESA"] = q.value(6).toString().trimmed();
      r["CONS"] = q.value(7).toString().trimmed();
      r["IMBA"] = q.value(8).toString().trimmed();
      r["DESCRIZIONE_RESA"] = q.value(9);
      r["DESCRIZIONE_CONSEGNA"] = q.value(10);
      r["DESCRIZIONE_IMBALLI"] = q.value(11);
    }
    r["CAPOCANT"] = 0;
    r["LOOKCAPOCANTIERE"] = QString();
    r["RIFORDINE"] = QString();
    r["SCHEDASCONTO"] = QString();
    r["FLAG_RIFORDINE"] = QStringLiteral("N");
    r["FLAG_SCHEDASCONTO"] = QStringLiteral("N");
  }
  // The template text applies to roots and sub-jobs alike; without a readable file the notes stay
  // blank.
  QFile note(dm_.NoteCommessa);
  if (!dm_.NoteCommessa.isEmpty() && note.open(QIODevice::ReadOnly))
    r["NOTE"] = QString::fromUtf8(note.readAll());
  r["CODICE2"] = Codice2(r.value("CODICESTR").toString(), oggi);
  return r;
}

RigaCommessa SchedaCommessa::Salva(const RigaCommessa& riga, QString* motivo) const {
  const QString perche = MotivoNonSalvabile(riga);
  if (!perche.isEmpty()) {
    if (motivo) *motivo = perche;
    return {};
  }
  const QSqlDatabase& db = dm_.Connessione;
  qint64 id = riga.value("ID").toLongLong();
  // Only 0 asks for a new id. A positive ID with no matching row is inserted under that very
  // number.
  if (id == 0) id = GetNuovoID(QStringLiteral("SP_GEN_CANTIERI_ID"), db);
  if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo id di commessa."));
  QStringList colonne, segni;
  QVariantList valori;
  for (const QString& c : ColonneCantieri()) {
    // An absent key leaves its column untouched on update and at its default on insert. ID is
    // exempt because the matching clause needs it.
    if (!riga.contains(c) && c != QLatin1String("ID")) continue;
    colonne << c;
    segni << QStringLiteral("?");
    valori << (c == QLatin1String("ID") ? QVariant(id) : riga.value(c));
  }
  EseguiDati(db,
             QStringLiteral("update or insert into CANTIERI (") + colonne.join(", ") +
                 QStringLiteral(") values (") + segni.join(", ") + QStringLiteral(") matching (ID)"),
             valori);
  return Leggi(id);
}

// 'TODAY' is resolved by the database server, so the closing date doesn't depend on the
// workstation's clock.
void SchedaCommessa::ChiudiRiapri(qint64 id, bool chiudi) const {
  if (chiudi)
    EseguiDati(dm_.Connessione, "update CANTIERI set STATO = 'C', DATACHIU = 'TODAY' where ID = ?",
               {id});
  else
    EseguiDati(dm_.Connessione, "update CANTIERI set STATO = 'A' where ID = ?", {id});
}

// The result has one entry for each name in ColonneContatori, in that order; a blank code returns
// zeros without touching the database.
QVector<int> SchedaCommessa::Contatori(const QString& codice2, bool sottocommesse,
                                       const QString& periodo, const QString& anno) const {
  QVector<int> somme(ColonneContatori().size(), 0);
  const QString codice = codice2.trimmed();
  if (codice.isEmpty()) return somme;
  const QSqlDatabase& db = dm_.Connessione;
  // The document trigger recounts before its row is written, so a job's last document can be
  // missing from its rows: the codes summed are recounted first, together.
  InTransazione(db, [&] {
    QStringList codici{codice};
    if (sottocommesse) {
      // The dot before the wildcard limits the match to descendants: "12.%" finds "12.1" and
      // "12.1.3" but not "120".
      QueryDati q(db, "select CODICECOMPLETO2 from CANTIERI where CODICECOMPLETO2 like ?",
                  {codice + QStringLiteral(".%")});
      while (q.next()) codici << q.value(0).toString().trimmed();
    }
    for (const QString& c : codici)
      EseguiDati(db, "execute procedure CALCOLACANTIERIDOCS(?)", {c});
  });
  QString sql = QStringLiteral("select ");
  QStringList s;
  for (const QString& c : ColonneContatori()) s << QStringLiteral("sum(%1)").arg(c);
  sql += s.join(", ") + QStringLiteral(" from CANTIERI_DOCS where (CODICECOMPLETO2_CD = ?");
  QVariantList valori{codice};
  if (sottocommesse) {
    sql += QStringLiteral(" or CODICECOMPLETO2_CD like ?");
    valori << codice + QStringLiteral(".%");
  }
  // The parentheses closed here matter: AND binds tighter than OR, so without them the period
  // would restrict only the descendants.
  sql += ')';
  QDate primo, ultimo;
  DatePeriodo(periodo, anno, primo, ultimo);
  // Rows are kept by month and year, so the filter works only within one year: March gives months
  // 3 to 3. A range spanning years gets no date condition and sums everything.
  if (primo.year() == ultimo.year()) {
    sql += QStringLiteral(" and MESE between ? and ? and ANNO = ?");
    valori << primo.month() << ultimo.month() << primo.year();
  }
  QueryDati q(db, sql, valori);
  // Without matching rows the sums come back null, which toInt turns into 0.
  if (q.next())
    for (int i = 0; i < somme.size(); ++i) somme[i] = q.value(i).toInt();
  return somme;
}

}  // namespace orv
