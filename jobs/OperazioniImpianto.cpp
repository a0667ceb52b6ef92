/*
 * Reads, writes, deletes and copies rows of OPERAZIONI_IMPIANTI for the plant, head plant and key
 * given at construction. A row travels as a map from column name to value, and the list and the
 * read-back after a save build it through the same query text and the same function. SELEZIONATO
 * and NIMMAGINI are set in the map and are not among the columns Salva writes. A drag goes out
 * from one plant through TestoTrascinamento and comes in on another through CopiaTrascinate, with
 * the plant id in the drag kind to tell them apart.
 */
#include "jobs/OperazioniImpianto.h"

#include <QSqlRecord>
#include <algorithm>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "jobs/QueryDati.h"
#include "jobs/ServiziImpianti.h"
#include "masterdata/services/XMLRecord.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// The columns Salva writes, in the order of its bound values. A column missing from the row's map
// is bound as an empty QVariant, so a row to be saved must carry them all to keep its stored
// values.
const QStringList& Campi() {
  static const QStringList c = {"PROGRESSIVO", "ID_IA",       "ID_CAPOFILA_IA", "DESCRIZIONE",
                                "DESCRIZIONE2", "FREQUENZA",  "DURATA",         "ORDINAMENTO",
                                "IMPORTO",     "DATAULT",     "ORD_STRAORD",    "RIF_SCADMANUT",
                                "CHIAVE_IA"};
  return c;
}

// "first 1" keeps the frequency lookup to a single value: a subselect in a column fails when it
// finds two rows. The text ends with a space so that a where clause can follow directly.
constexpr char Selezione[] =
    "select O.*, I.CODICECOMPLETO as I_CODICE, I.DESCRIZIONE as I_DESCRIZIONE, "
    "(select first 1 F.DESCRIZIONE_FREQ from FREQUENZE F where F.FREQUENZASTR = O.FREQUENZA) "
    "as D_FREQUENZA from OPERAZIONI_IMPIANTI O left join IMPIANTI I on I.ID = O.ID_IA ";

RigaOperazione Riga(QueryDati& q) {
  RigaOperazione r;
  const QSqlRecord rec = q.query().record();
  // Columns are taken by name from the result, so one added to the table reaches the map without a
  // change here. The two inserts below come after, and win over a column of the same name.
  for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i), q.value(i));
  r.insert(QStringLiteral("SELEZIONATO"), QStringLiteral("N"));
  r.insert(QStringLiteral("NIMMAGINI"), 0);
  return r;
}

}  // namespace

const QStringList& Casistiche() {
  static const QStringList c = {"ORDINARIA", "STRAORDINARIA", "ORDINARIA/STRAORD."};
  return c;
}

QString ProvenienzaOperazioni(qint64 impianto) {
  return QStringLiteral("OPERAZIONI_") + QString::number(impianto);
}

OperazioniImpianto::OperazioniImpianto(TDM_RK& dm, const ParametriOperazioni& p)
    : dm_(dm), p_(p) {}

QVector<RigaOperazione> OperazioniImpianto::CaricaElenco(bool figli) {
  QVector<RigaOperazione> righe;
  {
    // The dot added to the key keeps neighbours out: for key "1.2" the prefix "1.2." takes "1.2.5"
    // but not "1.20".
    QueryDati q(dm_.Connessione,
                QString::fromLatin1(Selezione) +
                    (figli ? QStringLiteral("where (O.CHIAVE_IA = ? or O.CHIAVE_IA starting with ?)")
                           : QStringLiteral("where O.CHIAVE_IA = ?")) +
                    QStringLiteral(" order by O.ORDINAMENTO, O.PROGRESSIVO"),
                figli ? QVariantList{p_.chiave, p_.chiave + u'.'} : QVariantList{p_.chiave});
    while (q.next()) righe << Riga(q);
  }
  // The counts are an extra: if the attachment database or its table is not available, the list is
  // still returned and NIMMAGINI stays 0 from Riga.
  if (!righe.isEmpty() && dm_.ConnettiDocExt() &&
      dm_.AdeguaTracciatoTabellaPerDocExt(QStringLiteral("OPERAZIONI"))) {
    QList<qint64> ids;
    for (const RigaOperazione& r : righe) ids << r.value(QStringLiteral("PROGRESSIVO")).toLongLong();
    // One call counts for the whole list. An id absent from the result reads as 0.
    const QHash<qint64, int> conta =
        ContaAllegati(dm_.ConneDocExt, QStringLiteral("OPERAZIONI"), ids);
    for (RigaOperazione& r : righe)
      r.insert(QStringLiteral("NIMMAGINI"),
               conta.value(r.value(QStringLiteral("PROGRESSIVO")).toLongLong()));
  }
  ultimariga = 0;
  for (const RigaOperazione& r : righe)
    ultimariga = std::max(ultimariga, r.value(QStringLiteral("ORDINAMENTO")).toInt());
  return righe;
}

RigaOperazione OperazioniImpianto::NuovaRiga(const QVector<RigaOperazione>& elenco) {
  // Counted again from the list passed in, so rows not saved yet take part: 10, 20 and 35 give 45,
  // and an empty list gives 10.
  ultimariga = 0;
  for (const RigaOperazione& r : elenco)
    ultimariga = std::max(ultimariga, r.value(QStringLiteral("ORDINAMENTO")).toInt());
  ultimariga += 10;
  // PROGRESSIVO 0 marks a row not stored yet: Salva asks the generator for an id, Elimina refuses
  // the row and TestoTrascinamento leaves it out.
  return {{"PROGRESSIVO", 0},
          {"ORDINAMENTO", ultimariga},
          {"ID_IA", p_.impianto},
          {"ID_CAPOFILA_IA", p_.capofila},
          {"FREQUENZA", p_.frequenza},
          {"SELEZIONATO", QString()},
          {"CHIAVE_IA", p_.chiave},
          {"ORD_STRAORD", QStringLiteral("ORDINARIA")},
          {"DESCRIZIONE", QString()},
          {"DURATA", 0.0},
          {"NIMMAGINI", 0}};
}

void OperazioniImpianto::Salva(RigaOperazione& riga) const {
  const QSqlDatabase& db = dm_.Connessione;
  const QString sel = riga.value(QStringLiteral("SELEZIONATO")).toString();
  if (sel != QLatin1String("S") && sel != QLatin1String("N"))
    riga.insert(QStringLiteral("SELEZIONATO"), QStringLiteral("N"));
  riga.insert(QStringLiteral("DESCRIZIONE"),
              riga.value(QStringLiteral("DESCRIZIONE")).toString().toUpper());
  qint64 id = riga.value(QStringLiteral("PROGRESSIVO")).toLongLong();
  if (id == 0) {
    id = GetNuovoID(QStringLiteral("SP_GEN_OPERAZIONI_IMPIANTI_ID"), db);
    if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo codice operazione."));
  }
  // The id enters the map before the write. If the write throws, the row keeps it, and another
  // Salva uses the same id instead of asking for a new one.
  riga.insert(QStringLiteral("PROGRESSIVO"), id);
  QVariantList v;
  for (const QString& c : Campi()) v << riga.value(c);
  QStringList segni(Campi().size(), QStringLiteral("?"));
  InTransazione(db, [&] {
    // One statement serves both cases: a fresh id matches no row and is inserted, a known one is
    // updated.
    EseguiDati(db,
               QStringLiteral("update or insert into OPERAZIONI_IMPIANTI (%1) values (%2) "
                              "matching (PROGRESSIVO)")
                   .arg(Campi().join(u','), segni.join(u',')),
               v);
  });
  QueryDati q(db, QString::fromLatin1(Selezione) + QStringLiteral("where O.PROGRESSIVO = ?"), {id});
  if (q.next()) {
    // Riga sets SELEZIONATO to "N" and NIMMAGINI to 0, so the caller's values are put aside and
    // restored after the row is replaced.
    const QVariant sel2 = riga.value(QStringLiteral("SELEZIONATO"));
    const QVariant immagini = riga.value(QStringLiteral("NIMMAGINI"));
    riga = Riga(q);
    riga.insert(QStringLiteral("SELEZIONATO"), sel2);
    riga.insert(QStringLiteral("NIMMAGINI"), immagini.isNull() ? QVariant(0) : immagini);
  }
}

bool OperazioniImpianto::Elimina(const RigaOperazione& riga) const {
  const qint64 id = riga.value(QStringLiteral("PROGRESSIVO")).toLongLong();
  // A row that was not stored has nothing to delete, so the question is not asked.
  if (id <= 0) return false;
  const QString testo = QStringLiteral("Eliminare \"") +
                        riga.value(QStringLiteral("DESCRIZIONE")).toString() +
                        QStringLiteral("\"?");
  if (dm_.interazione().Messaggio(testo, TMDomanda, QStringLiteral("Sì;No")) !=
      PrimoPulsante)
    return false;
  EseguiDati(dm_.Connessione, "delete from OPERAZIONI_IMPIANTI where PROGRESSIVO = ?", {id});
  return true;
}

QList<qint64> OperazioniImpianto::CopiaTrascinate(const QString& xml) const {
  QList<qint64> nuove;
  const QString origine = GetProvenienzaFromXML(xml);
  // On plant 7 a text of kind "OPERAZIONI_7" is refused, so dropping rows back where they came
  // from does not double them; "OPERAZIONI_12" goes on.
  if (!origine.startsWith(QLatin1String("OPERAZIONI")) ||
      origine == ProvenienzaOperazioni(p_.impianto))
    return nuove;
  QStringList ids;
  GetValoreCampiFromXML(origine, QStringLiteral("PROGRESSIVO"), ids, xml);
  const QSqlDatabase& db = dm_.Connessione;
  InTransazione(db, [&] {
    for (const QString& t : ids) {
      bool ok = false;
      const qint64 id = t.toLongLong(&ok);
      // A text that is not a positive number is passed over without stopping the other copies.
      if (!ok || id <= 0) continue;
      const qint64 nuovo = GetNuovoID(QStringLiteral("SP_GEN_OPERAZIONI_IMPIANTI_ID"), db);
      if (nuovo <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo codice operazione."));
      // The values come from the stored source row, not from the drag text, which only has to
      // supply ids. DATAULT gets a fixed date, so the copy does not inherit the source's.
      EseguiDati(db,
                 "insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, ID_CAPOFILA_IA, "
                 "DESCRIZIONE, DESCRIZIONE2, FREQUENZA, DURATA, ORDINAMENTO, IMPORTO, "
                 "ORD_STRAORD, DATAULT) select ?, ?, ?, DESCRIZIONE, DESCRIZIONE2, FREQUENZA, "
                 "DURATA, ORDINAMENTO, IMPORTO, ORD_STRAORD, date '2000-01-01' from "
                 "OPERAZIONI_IMPIANTI where PROGRESSIVO = ?",
                 {nuovo, p_.impianto, p_.capofila, id});
      nuove << nuovo;
    }
  });
  return nuove;
}

QString OperazioniImpianto::TestoTrascinamento(const QVector<RigaOperazione>& righe) const {
  MemTable t;
  t.AggiungiCampo(QStringLiteral("PROGRESSIVO"), TipoDato::Intero64);
  t.AggiungiCampo(QStringLiteral("DESCRIZIONE"), TipoDato::Memo);
  if (!t.Open()) return {};
  for (const RigaOperazione& r : righe) {
    if (r.value(QStringLiteral("PROGRESSIVO")).toLongLong() <= 0) continue;
    t.Append();
    t.SetValue(QStringLiteral("PROGRESSIVO"), r.value(QStringLiteral("PROGRESSIVO")));
    t.SetValue(QStringLiteral("DESCRIZIONE"), r.value(QStringLiteral("DESCRIZIONE")));
    t.Post();
  }
  if (t.IsEmpty()) return {};
  // The kind names this plant, which lets another plant accept the text and this one refuse it.
  return FromTabellaToXML(t, ProvenienzaOperazioni(p_.impianto), 2, dm_.interazione());
}

}  // namespace orv
