/*
 * Prepares, checks and saves a contract, and feeds the contract list with its rows, state filter
 * and the inputs for opening a card. A card starts from Prepara, which builds a record for a new,
 * cloned or stored contract; Salva then checks it, lets the deadline generator work on an
 * in-memory copy and writes it. When a clone for a customer is first saved, the source's head
 * plants are cloned in the same transaction and the attachments are copied after it. The list
 * functions keep no state: CartaDaComando and CartaDaTrascinamento turn a menu code or a dragged
 * row into the inputs a SchedaContratto takes.
 */
#include "jobs/Contratti.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "jobs/QueryDati.h"
#include "jobs/ServiziImpianti.h"
#include "jobs/ServiziManutenzioni.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Takes the row the query stands on, so next() must have answered true; the keys are the column
// names as the driver reports them.
QVariantMap Riga(QueryDati& q) {
  QVariantMap r;
  const QSqlRecord rec = q.query().record();
  for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i), q.value(i));
  return r;
}

// The condition is never true, so this reads the table's structure without rows. Salva uses the
// names to write just what the table has, dropping display values such as _Pagamento if it is not
// a column.
QStringList CampiContratto(const QSqlDatabase& db) {
  QStringList campi;
  QueryDati q(db, "select * from CONTRATTI where 1 = 0");
  const QSqlRecord rec = q.query().record();
  for (int i = 0; i < rec.count(); ++i) campi << rec.fieldName(i);
  return campi;
}

// The record as the deadline generators read it: one row of CONTRATTI's structure.
class RecordInTabella {
 public:
  // Copies the structure from an empty select and posts one row into it. Record keys without a
  // matching field are skipped; a failure at any step throws, which inside Salva rolls the save
  // back.
  RecordInTabella(const QSqlDatabase& db, const RecordContratto& r) {
    QueryDataSet q(db);
    q.SetSQL(QStringLiteral("select * from CONTRATTI where 1 = 0"));
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    t_.CopiaStruttura(q);
    if (!t_.Open() || !t_.Append()) throw ErroreDati(t_.UltimoErrore());
    for (auto it = r.begin(); it != r.end(); ++it)
      if (t_.FindField(it.key()) >= 0) t_.SetValue(it.key(), it.value());
    if (!t_.Post()) throw ErroreDati(t_.UltimoErrore());
  }
  MemTable* tabella() { return &t_; }
  // The values the generators wrote, back into the record.
  void Riporta(RecordContratto& r) {
    // A generator may leave the row in edit, so pending values are posted before they are read.
    if (t_.State() != StatoDataSet::Consultazione) t_.Post();
    // Just these two fields travel back to the record; other changes made to the in-memory row are
    // lost with it.
    for (const char* f : {"PROXFATT", "ULT_FATT"}) r.insert(QLatin1String(f), t_.Value(QLatin1String(f)));
  }

 private:
  MemTable t_;
};

}  // namespace

SchedaContratto::SchedaContratto(TDM_RK& dm, const IngressiContratto& ingressi)
    : dm_(dm), in_(ingressi) {}

// Fills the display fields: suffix 1 is the customer, suffix 2 the destination. With CLIENTE 10
// and INDIRIZZO 25, RAGSOC1 comes from row 10 and RAGSOC2 from row 25. It overwrites what the
// record held, so it must run again whenever either id changes or the record is replaced.
void SchedaContratto::CampiIndirizzo(RecordContratto& r) const {
  const auto leggi = [&](qint64 id) {
    QVariantMap s;
    if (id <= 0) return s;
    QueryDati q(dm_.Connessione,
                "select RAGSOC, INDIRIZZO, CAP, CITTA, PROV, TIPOINDIRIZZO, PAG from SOGGETTI "
                "where PROGRESSIVO = ?",
                {id});
    if (q.next()) s = Riga(q);
    return s;
  };
  const QVariantMap cliente = leggi(r.value(QStringLiteral("CLIENTE")).toLongLong());
  const char* campi[] = {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV"};
  for (const char* c : campi) {
    // Both sets start from the customer, so a contract whose destination is zero or not found
    // still shows the customer's address as its destination.
    r.insert(QLatin1String(c) + u'1', cliente.value(QLatin1String(c)));
    r.insert(QLatin1String(c) + u'2', cliente.value(QLatin1String(c)));
  }
  r.insert(QStringLiteral("TIPOINDIRIZZO"), cliente.value(QStringLiteral("TIPOINDIRIZZO")));
  const QVariantMap destinazione = leggi(r.value(QStringLiteral("INDIRIZZO")).toLongLong());
  if (!destinazione.isEmpty()) {
    for (const char* c : campi) r.insert(QLatin1String(c) + u'2', destinazione.value(QLatin1String(c)));
    r.insert(QStringLiteral("TIPOINDIRIZZO"), destinazione.value(QStringLiteral("TIPOINDIRIZZO")));
  }
  QueryDati p(dm_.Connessione, "select DESCR from PAGAMENTI where CODICE = ?",
              {r.value(QStringLiteral("PAG"))});
  r.insert(QStringLiteral("_Pagamento"), p.next() ? p.value(0) : QVariant());
}

// A source to clone wins over a contract id; with neither, the record is made of defaults. An
// empty record means that the contract asked for does not exist, and the caller must check for it.
RecordContratto SchedaContratto::Prepara() const {
  const QDate oggi = QDate::currentDate();
  RecordContratto r;
  // Proposes the customer's payment code where the record has none, so a clone keeps the code of
  // its source. CampiIndirizzo reads PAG for the description, hence this runs before it.
  const auto pagamentoPredefinito = [&] {
    if (!r.value(QStringLiteral("PAG")).toString().trimmed().isEmpty() || in_.id_cliente <= 0)
      return;
    QueryDati q(dm_.Connessione, "select PAG from SOGGETTI where PROGRESSIVO = ?", {in_.id_cliente});
    if (q.next()) r.insert(QStringLiteral("PAG"), q.value(0));
  };
  if (in_.id_contratto < 1 && in_.clone_di < 1) {
    r = {{"PROGRESSIVO", 0},          {"GIORNICOMPORTO", 0},       {"IMPORTO", 0.0},
         {"FREQUENZA_FATT", "1-1A"},  {"STATO", "A"},              {"INCLUSA_MAN", "S"},
         {"ORE_CONTRATTO", 9999.0},   {"ORE_USUFRUITE", 0.0},      {"IMPORTO_ORE_BASE", 0.0},
         {"IMPORTO_ORE_EXTRA", 25.0}, {"INCLUSE_CHIAM", "S"},      {"NCHIAM_INCLUSE", 9999},
         {"NCHIAM_USUFRUITE", 0},     {"IMPORTO_CHIAM_BASE", 0.0}, {"IMPORTO_CHIAM_EXTRA", 25.0},
         {"INCLUSE_PARTI", "S"},      {"CLIENTE", in_.id_cliente}, {"INDIRIZZO", in_.id_cliente},
         {"TIPORINNOVO", "TACITO"},   {"PROXFATT", oggi}};
    if (!in_.tipico) r.insert(QStringLiteral("DATA_INIZIO"), oggi);
    pagamentoPredefinito();
  } else {
    const qint64 id = in_.clone_di >= 1 ? in_.clone_di : in_.id_contratto;
    QueryDati q(dm_.Connessione, "select * from CONTRATTI where PROGRESSIVO = ?", {id});
    if (!q.next()) return {};
    r = Riga(q);
    if (in_.clone_di >= 1) {
      // The zero id makes Salva treat the clone as a creation, and the blank code makes
      // CampoMancante refuse it until a new one is entered.
      r.insert(QStringLiteral("PROGRESSIVO"), 0);
      r.insert(QStringLiteral("CODICE"), QString());
      if (!in_.tipico) {
        r.insert(QStringLiteral("CLIENTE"), in_.id_cliente);
        r.insert(QStringLiteral("INDIRIZZO"), in_.id_cliente);
        pagamentoPredefinito();
      }
      // A null date that still has the date type: the clone does not inherit the source's next
      // invoicing date.
      r.insert(QStringLiteral("PROXFATT"), QVariant(QMetaType(QMetaType::QDate)));
    }
  }
  CampiIndirizzo(r);
  return r;
}

// Answers the first missing field, the code before the end date. A template needs no end date.
std::optional<QString> SchedaContratto::CampoMancante(const RecordContratto& r) const {
  if (r.value(QStringLiteral("CODICE")).toString().trimmed().isEmpty())
    return QStringLiteral("CODICE");
  const QDate fine = r.value(QStringLiteral("DATA_FINE")).toDate();
  if (!in_.tipico && (!fine.isValid() || r.value(QStringLiteral("DATA_FINE")).isNull()))
    return QStringLiteral("DATA_FINE");
  return std::nullopt;
}

// Creates or updates the contract and leaves r as the database stored it. Database errors in the
// transaction throw ErroreDati and undo the row and the cloned plants together; attachment errors
// do not throw but are returned in erroreAllegati.
EsitoContratto SchedaContratto::Salva(RecordContratto& r) {
  if (const auto manca = CampoMancante(r))
    throw ErroreDati(QStringLiteral("Campo obbligatorio mancante: ") + *manca);
  const QSqlDatabase& db = dm_.Connessione;
  EsitoContratto esito;
  qint64 id = r.value(QStringLiteral("PROGRESSIVO")).toLongLong();
  const bool creazione = id <= 0;
  // True just for the first save of a clone made for a customer. Later saves, and clones that stay
  // templates, copy neither plants nor attachments.
  const bool copia = creazione && !salvato_ && in_.clone_di > 0 && in_.id_cliente > 0 && !in_.tipico;
  InTransazione(db, [&] {
    if (creazione) {
      id = GetNuovoID(QStringLiteral("SP_GEN_CONTRATTI_ID"), db);
      if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo codice contratto."));
      r.insert(QStringLiteral("PROGRESSIVO"), id);
    }
    // Read again before the write, so that any of these fields that CONTRATTI holds is stored with
    // the subjects' present data.
    CampiIndirizzo(r);
    {
      // The generator must run before the values are collected, because the PROXFATT and ULT_FATT
      // it sets are written with the rest of the row.
      RecordInTabella t(db, r);
      dm_.servizio<IManutenzioniDM>().GeneraScadenzeFatturazioneContratti(t.tabella(), id);
      t.Riporta(r);
    }
    const QStringList campi = CampiContratto(db);
    // One value for each column, in the same order as the names and the question marks. A column
    // the record lacks is bound as null, so a partial record would blank stored data.
    QVariantList valori;
    for (const QString& c : campi) valori << r.value(c);
    QStringList segni(campi.size(), QStringLiteral("?"));
    EseguiDati(db,
               QStringLiteral("update or insert into CONTRATTI (%1) values (%2) matching "
                              "(PROGRESSIVO)")
                   .arg(campi.join(u','), segni.join(u',')),
               valori);
    if (copia) {
      // The sources are read to the end and the query closed before cloning starts. Requiring ID
      // equal to CAPOFILAID keeps the head plants and drops links whose plant no longer exists,
      // since the join gives null for them.
      QList<qint64> sorgenti;
      {
        QueryDati q(db,
                    "Select CI.ID_CONTRATTO, CI.ID_IMPIANTO from CONTRATTI_IMPIANTI CI left join "
                    "IMPIANTI I on CI.ID_IMPIANTO=I.ID where CI.ID_CONTRATTO=? and  "
                    "I.ID=I.CAPOFILAID order by CI.ID_IMPIANTO",
                    {in_.clone_di});
        while (q.next()) sorgenti << q.value(1).toLongLong();
      }
      for (qint64 s : sorgenti)
        esito.impianti << ClonaImpiantoDM(dm_, {s, 0, in_.id_cliente, in_.id_cliente, true, true,
                                                QString()});
    }
  });
  // Set after the commit: from here the card stands for a stored contract, and salvato_ stops a
  // second copy of plants and attachments.
  in_.id_contratto = id;
  salvato_ = true;
  esito.progressivo = id;
  // The attachments live on another connection, which the contract's transaction does not cover.
  // They are copied once the contract is committed, so a failure here is shown and recorded while
  // the contract stays.
  if (copia) {
    try {
      esito.allegati = CopiaAllegati(id);
    } catch (const ErroreDati& e) {
      esito.erroreAllegati = e.testo();
      dm_.interazione().Messaggio(QString::fromUtf8(MsgAllegatiNonCopiati) + u'\r' + e.testo(),
                                  TMErrore, QStringLiteral("Ok"));
    }
  }
  // Reading the row back brings in whatever the database changed while storing it. The record is
  // replaced as a whole, so the address fields have to be filled again.
  QueryDati letto(db, "select * from CONTRATTI where PROGRESSIVO = ?", {id});
  if (letto.next()) {
    r = Riga(letto);
    CampiIndirizzo(r);
  }
  return esito;
}

// Duplicates the source contract's attachment rows under the new owner and answers the ids of all
// rows that owner then has. It throws when the archive cannot be reached or its table cannot be
// adapted, which Salva catches.
QList<qint64> SchedaContratto::CopiaAllegati(qint64 nuovo) {
  QList<qint64> ids;
  if (!dm_.ConnettiDocExt() ||
      !dm_.AdeguaTracciatoTabellaPerDocExt(QStringLiteral("CONTRATTI")))
    throw ErroreDati(QStringLiteral("Archivio dei documenti esterni non disponibile."));
  const QSqlDatabase& doc = dm_.ConneDocExt;
  InTransazione(doc, [&] {
    EseguiDati(doc,
               "insert into CONTRATTI (ID, PROPRIETARIO, DESCRIZIONE_DOC, NOME_ORIGINALE, "
               "HASH_FK, ESTENSIONE, STAMPA1, STAMPA2, STAMPA3, STAMPA4, DATA_INSE, VER, "
               "IS_COPERTINA) select 0, ?, DESCRIZIONE_DOC, NOME_ORIGINALE, HASH_FK, ESTENSIONE, "
               "STAMPA1, STAMPA2, STAMPA3, STAMPA4, DATA_INSE, VER, IS_COPERTINA from CONTRATTI "
               "where PROPRIETARIO = ? order by ID",
               {nuovo, in_.clone_di});
    // The rows go in with ID 0, so their real ids can be learned just by reading them back by
    // owner.
    QueryDati q(doc, "select ID from CONTRATTI where PROPRIETARIO = ? order by ID", {nuovo});
    while (q.next()) ids << q.value(0).toLongLong();
  });
  return ids;
}

// Does nothing for an unsaved contract, whose deadlines would have no id to hang on. It updates
// PROXFATT and ULT_FATT in the record but does not write the CONTRATTI row itself.
void SchedaContratto::RigeneraScadenze(RecordContratto& r) const {
  const qint64 id = r.value(QStringLiteral("PROGRESSIVO")).toLongLong();
  if (id <= 0) return;
  RecordInTabella t(dm_.Connessione, r);
  dm_.servizio<IManutenzioniDM>().GeneraScadenzeContratto(t.tabella(), id);
  t.Riporta(r);
}

// --- the list --------------------------------------------------------------------------------

std::optional<ContestoContratti> ContestoContrattiDaParola(const QString& parola) {
  // The position in this list is cast to the enumerator, so the order of the words must follow the
  // enum's numbering. Case and outer spaces are ignored: " cliente" gives position 1.
  static const QStringList p = {"TIPICI", "CLIENTE", "IMPIANTO", "TUTTICLIENTI"};
  const int i = p.indexOf(parola.trimmed().toUpper());
  if (i < 0) return std::nullopt;
  return static_cast<ContestoContratti>(i);
}

// Conditions and bound values grow side by side, and values must be appended in the order their
// question marks appear in the final text. valore is a customer or a plant id depending on the
// mode, and is ignored in the other two.
QVector<RigaContratto> ElencoContratti(TDM_RK& dm, ContestoContratti modo, qint64 valore,
                                       const QString& cerca) {
  const QSqlDatabase& db = dm.Connessione;
  QStringList dove;
  QVariantList valori;
  switch (modo) {
    case ContestoContratti::Tipici:
      dove << QStringLiteral("(C.CLIENTE = 0 or C.CLIENTE is null)");
      break;
    case ContestoContratti::Cliente:
      dove << QStringLiteral("C.CLIENTE = ?");
      valori << valore;
      break;
    case ContestoContratti::Impianto: {
      // Links are looked up on the head plant, so a sub-item is first mapped to its head; a plant
      // that is not found is searched by the id given.
      qint64 capofila = valore;
      QueryDati q(db, "select CAPOFILAID from IMPIANTI where ID = ?", {valore});
      if (q.next()) capofila = q.value(0).toLongLong();
      dove << QStringLiteral(
          "exists(select 1 from CONTRATTI_IMPIANTI CI where CI.ID_CONTRATTO = C.PROGRESSIVO and "
          "CI.ID_IMPIANTO = ?)");
      valori << capofila;
      break;
    }
    case ContestoContratti::TuttiClienti:
      dove << QStringLiteral("C.CLIENTE > 0");
      break;
  }
  const QString t = cerca.trimmed();
  if (!t.isEmpty()) {
    QStringList parti;
    bool numero = false;
    const qint64 n = t.toLongLong(&numero);
    // "42" matches contract 42 as well as texts containing 42, while "0", "-5" and "+42" are
    // searched as text alone.
    if (numero && n > 0 && !t.startsWith(u'+')) {
      parti << QStringLiteral("C.PROGRESSIVO = ?");
      valori << n;
    }
    for (const char* c : {"C.CODICE", "C.DESCRIZIONE", "S.RAGSOC"}) {
      parti << QLatin1String(c) + QStringLiteral(" containing ?");
      valori << t;
    }
    dove << u'(' + parti.join(QStringLiteral(" or ")) + u')';
  }
  QueryDati q(db,
              QStringLiteral(
                  "select C.PROGRESSIVO, C.STATO, C.SETTORE, C.CODICE, C.LIVELLO, C.DATA_FINE, "
                  "C.GIORNICOMPORTO, C.GG_PREAVVISO_RINNOVO, C.IMPORTO, (select first 1 "
                  "F.DESCRIZIONE_FREQ from FREQUENZE F where F.FREQUENZASTR = C.FREQUENZA_FATT) "
                  "as FREQUENZA_FATT, C.ORE_CONTRATTO, C.ORE_USUFRUITE, C.DESCRIZIONE, C.CLIENTE, "
                  "C.INDIRIZZO, C.TIPORINNOVO, S.RAGSOC as RAGSOC1, D.TIPOINDIRIZZO from "
                  "CONTRATTI C left join SOGGETTI S on S.PROGRESSIVO = C.CLIENTE left join "
                  "SOGGETTI D on D.PROGRESSIVO = C.INDIRIZZO where ") +
                  dove.join(QStringLiteral(" and ")) + QStringLiteral(" order by C.PROGRESSIVO"),
              valori);
  QVector<RigaContratto> righe;
  while (q.next()) {
    RigaContratto r = Riga(q);
    r.insert(QStringLiteral("SELEZIONATO"), QStringLiteral("N"));
    // These counters start at 0 so that every row has the same keys; of them, DOC_COLLEGATI is
    // filled below.
    r.insert(QStringLiteral("CONTADAPIANIFICARE"), 0);
    r.insert(QStringLiteral("CONTAPROBLEMI"), 0);
    r.insert(QStringLiteral("DOC_COLLEGATI"), 0);
    righe << r;
  }
  // When the document archive is not available the list is still returned, with the attachment
  // counts left at 0.
  if (!righe.isEmpty() && dm.ConnettiDocExt() &&
      dm.AdeguaTracciatoTabellaPerDocExt(QStringLiteral("CONTRATTI"))) {
    QList<qint64> ids;
    for (const RigaContratto& r : righe) ids << r.value(QStringLiteral("PROGRESSIVO")).toLongLong();
    // One call counts for all the rows; a contract missing from the result reads as 0.
    const QHash<qint64, int> conta = ContaAllegati(dm.ConneDocExt, QStringLiteral("CONTRATTI"), ids);
    for (RigaContratto& r : righe)
      r.insert(QStringLiteral("DOC_COLLEGATI"),
               conta.value(r.value(QStringLiteral("PROGRESSIVO")).toLongLong()));
  }
  return righe;
}

// Two fixed entries, then each state once in order of first appearance: rows A, C, A give TUTTI,
// NESSUNO, A, C. SpuntaStato and TestoStati rely on the states starting at index 2.
QStringList VociStati(const QVector<RigaContratto>& righe) {
  QStringList voci = {QStringLiteral("TUTTI"), QStringLiteral("NESSUNO")};
  for (const RigaContratto& r : righe) {
    const QString s = r.value(QStringLiteral("STATO")).toString();
    // The fixed entries are skipped in the comparison, so a state spelled like one of them would
    // still be listed.
    if (!voci.mid(2).contains(s)) voci << s;
  }
  return voci;
}

// Settles the ticks after a click on entry voce. The clicked state's own tick is not toggled here,
// so spunte must already hold its new value. With four entries, clicking entry 0 gives false,
// false, true, true. An index out of range changes nothing beyond padding the list.
QList<bool> SpuntaStato(const QStringList& voci, QList<bool> spunte, int voce) {
  while (spunte.size() < voci.size()) spunte << false;
  if (voce < 0 || voce >= voci.size()) return spunte;
  if (voce == 0) {
    // "TUTTI" ticks every state; "TUTTI" and "NESSUNO" stay unticked.
    for (int i = 0; i < spunte.size(); ++i) spunte[i] = i >= 2;
  } else if (voce == 1) {
    for (bool& s : spunte) s = false;
  } else {
    spunte[0] = spunte[1] = false;
  }
  return spunte;
}

// No state ticked and all of them ticked both read as TUTTI; with states A and C, ticking A alone
// gives "A".
QString TestoStati(const QStringList& voci, const QList<bool>& spunte) {
  QStringList scelti;
  for (int i = 2; i < voci.size() && i < spunte.size(); ++i)
    if (spunte[i]) scelti << voci[i];
  if (scelti.isEmpty()) return QStringLiteral("TUTTI");
  if (scelti.size() == voci.size() - 2) return QStringLiteral("TUTTI");
  return scelti.join(QStringLiteral(", "));
}

// Turns a menu code into the name, title and inputs of a card. Codes 4 and 5 need a row and answer
// none without it, as does an unknown code.
std::optional<CartaContratto> CartaDaComando(int codice, ContestoContratti modo, qint64 cliente,
                                             const RigaContratto* riga) {
  CartaContratto c;
  c.ingressi.tipico = modo == ContestoContratti::Tipici;
  // A new or cloned contract gets a customer just from the customer page; in the other modes the
  // id passed is dropped and 0 is used.
  const qint64 delCliente = modo == ContestoContratti::Cliente ? cliente : 0;
  const QString codiceRiga = riga ? riga->value(QStringLiteral("CODICE")).toString() : QString();
  switch (codice) {
    case 3:
      c.nome = QStringLiteral("Nuovo_Contratto_000");
      c.titolo = QStringLiteral("Nuovo contratto");
      c.ingressi.id_cliente = c.ingressi.id_indirizzo = delCliente;
      return c;
    case 4:
      if (!riga) return std::nullopt;
      c.nome = QStringLiteral("Nuovo_Contratto_Clonato_000");
      c.titolo = QStringLiteral("Nuovo contratto (clone di \"") + codiceRiga + QStringLiteral("\")");
      c.ingressi.clone_di = riga->value(QStringLiteral("PROGRESSIVO")).toLongLong();
      c.ingressi.id_cliente = c.ingressi.id_indirizzo = delCliente;
      return c;
    case 5: {
      if (!riga) return std::nullopt;
      const qint64 id = riga->value(QStringLiteral("PROGRESSIVO")).toLongLong();
      const QString ragsoc = riga->value(QStringLiteral("RAGSOC1")).toString();
      // The id is part of the name, so two stored contracts get different card names, unlike the
      // fixed names of the new ones.
      c.nome = QStringLiteral("Visualizza_Contratto_") + QString::number(id);
      c.titolo = QStringLiteral("Contratto: \"") + codiceRiga + u'"' +
                 (ragsoc.isEmpty() ? QString() : QStringLiteral(" (") + ragsoc + u')');
      c.ingressi.id_contratto = id;
      c.ingressi.id_cliente = c.ingressi.id_indirizzo =
          riga->value(QStringLiteral("CLIENTE")).toLongLong();
      return c;
    }
    default:
      return std::nullopt;
  }
}

// Prepares a clone from a row dragged out of a contract list; data from another source or without
// a positive id answers none. Of several dragged rows the first is used.
std::optional<CartaContratto> CartaDaTrascinamento(TDM_RK& dm, const QString& xml, qint64 cliente) {
  if (GetProvenienzaFromXML(xml) != QLatin1String("CONTRATTI")) return std::nullopt;
  QStringList ids;
  GetValoreCampiFromXML(QStringLiteral("CONTRATTI"), QStringLiteral("PROGRESSIVO"), ids, xml);
  const qint64 sorgente = ids.isEmpty() ? 0 : ids.first().toLongLong();
  if (sorgente <= 0) return std::nullopt;
  QueryDati q(dm.Connessione, "select CODICE from CONTRATTI where PROGRESSIVO = ?", {sorgente});
  const QString codice = q.next() ? q.value(0).toString() : QString();
  CartaContratto c;
  // Source and customer both enter the name: contract 15 dropped on customer 8 gives
  // Nuovo_Contratto_Clonato_15_8.
  c.nome = QStringLiteral("Nuovo_Contratto_Clonato_") + QString::number(sorgente) + u'_' +
           QString::number(cliente);
  c.titolo = QStringLiteral("Nuovo contratto (clone di \"") + codice + QStringLiteral("\")");
  c.ingressi.clone_di = sorgente;
  c.ingressi.id_cliente = c.ingressi.id_indirizzo = cliente;
  return c;
}

}  // namespace orv
