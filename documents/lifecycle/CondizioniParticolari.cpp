// The special conditions of a holder and of a job (FORZAVOCI): locked prices, automatic items,
// texts and reminders. The job's beat its parents', which beat the holder's; at each level the
// document type's beat those of every type.
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <initializer_list>
#include <map>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/Query.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// The numbers pass through SQL: Seleziona writes them into the GENERE case of its statement and
// casts the column back to this type, so a new kind needs a branch in that case.
enum class Genere { Bloccati = 1, Automatici = 2, Testi = 3 };

struct Condizione {
  qint64 id = 0;
  qint64 articolo = 0;
  QString dove;
  QString testo;
  double qta = 0, prezzo = 0, sconto = 0;
};

// The job path's components, the job itself first; a part that is not a whole number names no
// job and takes no part.
QList<qint64> Commesse(const QString& percorso) {
  QList<qint64> c;
  for (const QString& p : percorso.split('.')) {
    bool ok = false;
    const qint64 id = p.trimmed().toLongLong(&ok);
    // Prepending turns the path round: "12.34.56" gives 56, 34, 12, and "12.x.7" gives 7, 12.
    // Seleziona numbers its levels by this order, so it is what makes a job beat its parents.
    if (ok) c.prepend(id);
  }
  // Keeps the list from being empty: Seleziona builds an `in (...)` from it, which is not valid
  // SQL with nothing inside.
  if (c.isEmpty()) c << 0;
  return c;
}

// The conditions of one kind: of each item the rows of its best priority, by priority and id.
using Condizioni = std::map<Genere, QList<Condizione>>;

// One plain statement over every level and the kinds asked for, each value bound: a row's
// priority is the first level it belongs to (the two general levels count for automatic
// items only). A union of the levels joined to its own grouping, a statement for each kind,
// said the same at several times the cost of compiling.
Condizioni Seleziona(const QSqlDatabase& db, const DataSet& testa, std::initializer_list<Genere> generi,
                     QString* errore) {
  QStringList codici;
  for (Genere g : generi) codici << QString::number(int(g));
  // Validity is judged on the document's own date, not on today's: the issue date or, while there
  // is none, the creation date.
  QDate data = testa.Value("DATAEMISS").toDate();
  if (!data.isValid()) data = testa.Value("DATACREAZ").toDate();
  const QString tipo = testa.Value("TIPODOC").toString();
  const qint64 cliente = testa.Value("FILIDESTDOC").toLongLong();
  QStringList livelli;
  QVariantList valori;
  // Adds a branch and its values together. The placeholders are positional, so the values must
  // follow the order of the marks in the text: those of `chi` first, then the document type.
  const auto livello = [&](int priorita, const QString& chi, const QVariantList& chiValori,
                           const QString& tipodoc) {
    livelli << QStringLiteral("when %1 and TIPODOC=? then %2").arg(chi).arg(priorita);
    valori << chiValori << tipodoc;
  };
  const QList<qint64> commesse = Commesse(testa.Value("COMMESSA").toString());
  // For the path "12.34" job 34 takes priorities 1 (this type) and 2 (`*`), job 12 takes 3 and 4;
  // the holder then gets 5 and 6, the general levels 7 and 8. The lower number wins.
  for (int k = 0; k < commesse.size(); ++k) {
    const QString chi = QStringLiteral("CLIFOR=0 and CANTIERE=?");
    livello(2 * k + 1, chi, {commesse[k]}, tipo);
    livello(2 * k + 2, chi, {commesse[k]}, QStringLiteral("*"));
  }
  const int m = commesse.size();
  livello(2 * m + 1, QStringLiteral("CLIFOR=? and CANTIERE=0"), {cliente}, tipo);
  livello(2 * m + 2, QStringLiteral("CLIFOR=? and CANTIERE=0"), {cliente}, QStringLiteral("*"));
  const QString automatici = QString::number(int(Genere::Automatici));
  livello(2 * m + 3, "GENERE=" + automatici + " and CLIFOR=-1 and CANTIERE=-1", {}, tipo);
  // In the rows with -2, COMUNICAZIONE is a key and not a text to show: it must equal the head's
  // PAG.
  livello(2 * m + 4, "GENERE=" + automatici + " and CLIFOR=-2 and CANTIERE=-2 and COMUNICAZIONE=?",
          {testa.Value("PAG").toString()}, tipo);
  valori << data << data;
  Condizioni elenco;
  for (Genere g : generi) elenco[g];
  // Most holders have no conditions: a plain look for any row of theirs, of their jobs' or
  // general, costs a fraction of compiling the levels. When it cannot tell, the full read says.
  {
    QStringList segnaposti;
    QVariantList chi{data, data, tipo};
    for (qint64 c : commesse) {
      segnaposti << QStringLiteral("?");
      chi << c;
    }
    chi << cliente;
    // This look is wider than the levels, as it ignores GENERE and COMUNICAZIONE: no row here
    // proves there is nothing to find. A level added above must be covered here too, or its rows
    // would be missed.
    QSqlQuery prova(db);
    prova.setForwardOnly(true);
    if (prova.prepare("Select first 1 1 from FORZAVOCI where DAL<=? and AL>=? and TIPODOC in (?, '*') and "
                      "((CLIFOR=0 and CANTIERE in (" + segnaposti.join(',') +
                      ")) or (CLIFOR=? and CANTIERE=0) or (CLIFOR in (-1, -2) and CANTIERE=CLIFOR))")) {
      for (const QVariant& v : chi) prova.addBindValue(v);
      if (prova.exec() && !prova.next()) return elenco;
    }
  }
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // The innermost select works out the kind, the middle one the priority, as the first `when` that
  // holds, and the outer one drops the rows that fit no level, whose PRIORITA is null. The columns
  // are read below by position, so their order matters.
  if (!q.prepare("Select * from (Select ID, ARTICOLO, DOVE, COMUNICAZIONE, QTA, PREZZO, SCONTO, GENERE, case " +
                 livelli.join(' ') +
                 " end as PRIORITA from (Select F.*, case when ARTICOLO=0 then " +
                 QString::number(int(Genere::Testi)) + " when TIPO='F' and ARTICOLO>0 then " +
                 QString::number(int(Genere::Bloccati)) + " when TIPO='A' and ARTICOLO>0 then " + automatici +
                 " end as GENERE from FORZAVOCI F where DAL<=? and AL>=?) X where GENERE in (" +
                 codici.join(',') + ")) where PRIORITA is not null")) {
    if (errore) *errore = TestoErrore(q.lastError());
    return elenco;
  }
  // The dates stand last in the text.
  for (const QVariant& v : valori) q.addBindValue(v);
  if (!q.exec()) {
    if (errore) *errore = TestoErrore(q.lastError());
    return elenco;
  }
  struct Trovata {
    Genere genere;
    int priorita;
    Condizione c;
  };
  QList<Trovata> trovate;
  std::map<std::pair<Genere, qint64>, int> migliore;  // the best priority of each kind and item
  while (q.next()) {
    Trovata t{Genere(q.value(7).toInt()), q.value(8).toInt(), {}};
    t.c.id = q.value(0).toLongLong();
    t.c.articolo = q.value(1).toLongLong();
    t.c.dove = q.value(2).toString().trimmed();
    t.c.testo = q.value(3).toString();
    t.c.qta = q.value(4).toDouble();
    t.c.prezzo = q.value(5).toDouble();
    t.c.sconto = q.value(6).toDouble();
    // The kind is part of the key, so a locked price does not hide an automatic entry of the same
    // item. Texts all have item 0 and share one key: a single text of the job puts aside all those
    // of the holder, whatever their DOVE.
    const auto [b, nuova] = migliore.try_emplace({t.genere, t.c.articolo}, t.priorita);
    if (!nuova && t.priorita < b->second) b->second = t.priorita;
    trovate << t;
  }
  std::stable_sort(trovate.begin(), trovate.end(), [](const Trovata& x, const Trovata& y) {
    return x.priorita != y.priorita ? x.priorita < y.priorita : x.c.id < y.c.id;
  });
  // A second pass, as the best priority is known once all rows are read. Rows that tie for it all
  // stay: priorities 3, 1, 1 for one item leave the two rows of 1.
  for (const Trovata& t : trovate)
    if (t.priorita == migliore.at({t.genere, t.c.articolo})) elenco[t.genere] << t.c;
  return elenco;
}

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

}  // namespace

// Sets the locked price flag and shows the reminders; automatic items and the other texts wait for
// ControllaCondPartBeforeSave. No error text is asked for, so a failed read counts as no
// conditions.
void CicloDocumento::CaricaCondizioniParticolari(IDocumentoDM& DBDoc) {
  auto* modulo = dynamic_cast<TDMDocumento_RK*>(&DBDoc);
  const DataSet& testa = *DBDoc.TMemTesta();
  const QSqlDatabase db = dm_.Connessione;
  Condizioni lette = Seleziona(db, testa, {Genere::Bloccati, Genere::Testi}, nullptr);
  // 1.
  DBDoc.Has_Articoli_A_Prezzo_Bloccato = !lette[Genere::Bloccati].isEmpty();
  // 2.
  for (const Condizione& c : lette[Genere::Testi]) {
    if (c.dove != QLatin1String("V") || c.testo.trimmed().isEmpty()) continue;
    // The second button ends the condition by moving AL to yesterday; the row stays. Seleziona
    // compares AL with the document's date, so a document dated yesterday or earlier still meets
    // it.
    if (interazione(modulo).Messaggio(c.testo, TMAvviso,
                                      QStringLiteral("Chiudi e riproponi;Non mostrare mai più")) ==
        PrimoPulsante + 1)
      EseguiSQL(QStringLiteral("Update FORZAVOCI set AL=:P0 where ID=:P1"), db,
                QVariantList{QDate::currentDate().addDays(-1), c.id},
                QVariantList{TipoParametro::Data, TipoParametro::Intero});
  }
}

// Forces or inserts the automatic items, then writes the texts into head and rows. False when the
// read, the post of an item or the insertion of a text row is refused; what was already changed in
// memory is not undone here.
bool CicloDocumento::ControllaCondPartBeforeSave(TDMDocumento_RK& DBDoc, QString* errore) {
  MemTable& testa = *DBDoc.TMemTesta();
  MemTable& righe = *DBDoc.TMemDett();
  const QSqlDatabase db = dm_.Connessione;
  QString e;
  // 1.
  // The texts of step 4 with the items: inserting items writes nothing the read depends on.
  Condizioni lette = Seleziona(db, testa, {Genere::Automatici, Genere::Testi}, &e);
  const QList<Condizione>& automatici = lette[Genere::Automatici];
  if (!e.isEmpty()) {
    if (errore) *errore = e;
    return false;
  }
  // Counts the rows as they are now. Step 3 asks again for each condition: of two that tie for a
  // missing item, the first inserts it and the second finds it present and merely forces it.
  const auto presenti = [&](qint64 articolo) {
    QVariantList n{QStringLiteral("N")};
    EseguiSQLSuDataSet(righe, QStringLiteral("select count(*) as N from DATASET where ARTICOLO=:P0"),
                       QVariantList{articolo}, QVariantList{TipoParametro::Intero}, n, false);
    return n.value(0).toInt();
  };
  // `I` goes before the first row, `C` takes the last number, the others keep `proprio`. PrimaRiga
  // 10 gives 9; PrimaRiga 1 would give 0, so UltimaRiga is used instead.
  const auto numero = [&](const QString& dove, int proprio) {
    if (dove == QLatin1String("I"))
      return DBDoc.PrimaRiga - 1 > 0 ? DBDoc.PrimaRiga - 1 : DBDoc.UltimaRiga;
    if (dove == QLatin1String("C")) return DBDoc.UltimaRiga;
    return proprio;
  };
  // 2.
  if (std::any_of(automatici.begin(), automatici.end(),
                  [&](const Condizione& c) { return presenti(c.articolo) == 0; }))
    interazione(&DBDoc).Messaggio(
        QStringLiteral("Sono state trovate voci da inserire in automatico sul documento per "
                       "questo cliente/commessa.\r") +
            testa.Value("RAGSOC1").toString() + "\r" + testa.Value("_COMMESSA").toString() + "\r" +
            QStringLiteral("Verranno inserite soltanto le voci NON presenti all'interno del "
                           "documento.") +
            "\r" +
            QStringLiteral("Per controllare, visitare la sezione \"CONDIZIONI PARTICOLARI\" "
                           "nella scheda cliente/commessa."),
        TMInformazione, QStringLiteral("Ok"));
  // 3.
  for (const Condizione& c : automatici) {
    if (presenti(c.articolo) > 0) {
      // With neither `I` nor `C` the statement says `NRIGA=NRIGA`, which leaves the rows where
      // they are. Their quantity and price are not touched.
      const QString nriga = c.dove == QLatin1String("I") || c.dove == QLatin1String("C")
                                ? QString::number(numero(c.dove, 0))
                                : QStringLiteral("NRIGA");
      EseguiSQLSuDataSet(righe,
                         "Update DATASET set FORZATA='S', CALCOLALO='S', STAMPALO='S', "
                         "PRZFISSO='S', NRIGA=" + nriga + " where ARTICOLO=:P0",
                         QVariantList{c.articolo}, QVariantList{TipoParametro::Intero}, false);
      continue;
    }
    const int prima = righe.RecordCount();
    dm_.InseArticoloPerCodice(c.articolo, testa, righe, c.qta, false, true, false, false);
    if (righe.RecordCount() == prima && !InModifica(righe)) continue;  // item not found
    if (!InModifica(righe)) righe.Edit();
    // A negative price leaves the one the insertion gave, while 0 is applied as a price. A
    // negative discount counts as 0.
    if (c.prezzo >= 0) righe.SetValue("PREZZO", c.prezzo);
    righe.SetValue("SCONTO1", c.sconto >= 0 ? c.sconto : 0.0);
    righe.SetValue("SCONTO2", 0.0);
    righe.SetValue("SCONTO3", 0.0);
    // Worked out from the values read back from the row, since the price may be the inserted one.
    righe.SetValue("PREZZONETTO",
                   PrezzoScontato(righe.Value("PREZZO").toDouble(),
                                  righe.Value("SCONTO1").toDouble(), 0, 0, 5,
                                  QStringLiteral("v")));
    righe.SetValue("NRIGA", numero(c.dove, righe.Value("NRIGA").toInt()));
    for (const char* f : {"FORZATA", "CALCOLALO", "STAMPALO", "PRZFISSO"})
      righe.SetValue(QLatin1String(f), QStringLiteral("S"));
    if (!righe.Post()) {
      if (errore) *errore = DBDoc.UltimoErrore().isEmpty() ? righe.UltimoErrore() : DBDoc.UltimoErrore();
      return false;
    }
  }
  // 4.
  for (const Condizione& c : lette[Genere::Testi]) {
    const QString t = c.testo.trimmed().toUpper();
    if (t.isEmpty()) continue;
    if (c.dove == QLatin1String("C") || c.dove == QLatin1String("N")) {
      const QString campo = c.dove == QLatin1String("C") ? QStringLiteral("ALLEGATI")
                                                         : QStringLiteral("NOTE");
      const QString vecchio = testa.Value(campo).toString();
      // Keeps a second save from repeating the text. A text contained in a longer one counts as
      // present: "PORTO" is not added to "Porto franco".
      if (vecchio.trimmed().toUpper().contains(t)) continue;
      if (!InModifica(testa)) testa.Edit();
      testa.SetValue(campo, vecchio.isEmpty() ? c.testo.trimmed()
                                              : c.testo.trimmed() + "\r" + vecchio);
    } else if (c.dove == QLatin1String("P") || c.dove == QLatin1String("U")) {
      // A pass ends without a post, so the row it left open is posted here, before the count and
      // the next insertion. If that is refused, this text is skipped.
      if (InModifica(righe) && !righe.Post()) continue;
      QVariantList n{QStringLiteral("N")};
      EseguiSQLSuDataSet(righe,
                         QStringLiteral("select count(*) as N from DATASET where "
                                        "instr(upper(DESCRIZIONE), :P0)>0"),
                         QVariantList{t}, QVariantList{TipoParametro::Testo}, n,
                         false);
      if (n.value(0).toInt() > 0) continue;
      try {
        DBDoc.InserisciRigaManuale(
            testa, righe,
            QVariantList{0, "G", c.testo.trimmed(), c.qta, "NR", c.prezzo, 0, 0, c.prezzo,
                         QVariant(), 0, 0, testa.Value("AGE"), testa.Value("PROVVBASE"), "", "",
                         "", "", "N"},
            false);
      } catch (const ErroreDati& x) {
        if (errore) *errore = x.testo();
        return false;
      }
      // Not posted here: the next pass does it, and after the last text the row is left to the
      // caller.
      righe.SetValue("NRIGA", c.dove == QLatin1String("P") ? -1 : -2);
      righe.SetValue("FORZATA", QStringLiteral("N"));
      for (const char* f : {"CALCOLALO", "STAMPALO", "PRZFISSO"})
        righe.SetValue(QLatin1String(f), QStringLiteral("S"));
    }
  }
  return true;
}

}  // namespace orv
