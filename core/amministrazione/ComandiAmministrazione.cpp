/*
 * Runs the maintenance commands the user picks by label: Esegui finds the label's place in Voci
 * and that index selects the procedure. Most procedures share one shape, built on Contesto: ask
 * for a confirmation or a date, read the rows whole with Righe, write them through Scrivi inside a
 * TransazioneFb, confirm, then report the outcome. Some first create or alter a stored procedure
 * and then call it. The transaction's 'bulkload' variable governs the document triggers, so the
 * order of the ModoMassivo calls around each write matters. The last two commands only create or
 * delete a signal file.
 */
#include "core/amministrazione/ComandiAmministrazione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>
#include <optional>

#include "core/config/Configurazione.h"
#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/DatePeriodi.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/OggettiDB.h"
#include "core/util/Query.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"

namespace orv {
namespace {

namespace v = voci_utilita;

// The captions of a question's buttons, split by the semicolon. The text holds an accented letter,
// so it must be read with fromUtf8.
constexpr char kSiNo[] = "Sì;No";
// The answer for the second caption of kSiNo; the first caption answers PrimoPulsante.
constexpr int kNo = PrimoPulsante + 1;
// The closing part of the confirmations for variants 0 and 1 of ReimpostaMagazzino. Both texts end
// with a line break before it is appended, and it already carries the final question.
const QString kUnicoClient = QStringLiteral(
    "In conseguenza di questa operazione, le giacenze degli articoli per magazzino diverranno "
    "inconsistenti.\rQuesta operazione deve essere eseguita soltanto nel caso in cui sussistano "
    "incongruenze nel magazzino che non si riesce a comprendere.\rSuccessivamente si consiglia di "
    "eseguire le operazioni di:\r- Ricalcolo giacenze articoli \rLa procedura deve essere "
    "eseguita se questo è l'unico client attivo di Orvilant.\rSicuri di voler procedere?");

// The transaction's bulk mode: the document triggers skip their work while it is on.
bool ModoMassivo(const QSqlDatabase& db, bool attivo) {
  // The variable lives in Firebird's USER_TRANSACTION context, so it lasts no longer than the
  // transaction that set it: call this after the TransazioneFb is opened, on the same connection.
  // Setting it to NULL removes it. The block form is there because the value is set by a function,
  // which needs a statement around it.
  return EseguiControllato(
      db, attivo ? QStringLiteral("EXECUTE BLOCK AS DECLARE R INTEGER; BEGIN "
                                  "R = RDB$SET_CONTEXT('USER_TRANSACTION', 'bulkload', '1'); END")
                 : QStringLiteral("EXECUTE BLOCK AS DECLARE R INTEGER; BEGIN "
                                  "R = RDB$SET_CONTEXT('USER_TRANSACTION', 'bulkload', NULL); END"));
}

// Rows of a query read whole before the loop writes.
QList<QVariantList> Righe(const QSqlDatabase& db, const QString& sql, const ValoriSql& valori = {}) {
  // A query that cannot be opened gives the same empty list as one without rows, so callers simply
  // have nothing to loop over. Values keep the order of the SELECT's columns, and callers pick
  // them by position: changing a column list means changing the value(n) calls that read it.
  QList<QVariantList> out;
  QSqlQuery q(db);
  if (!ApriControllato(q, sql, valori)) return out;
  while (q.next()) {
    QVariantList r;
    for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
    out << r;
  }
  return out;
}

bool Scrivi(const QSqlDatabase& db, const QString& sql, const ValoriSql& valori = {}) {
  return EseguiControllato(db, sql, valori);
}

// Null gives an empty string, and the padding of fixed-width columns goes, so codes can be
// compared with literals.
QString Trim(const QVariant& v) { return v.toString().trimmed(); }

}  // namespace

// Sets the default folder chooser, which asks for the path as text and gives an empty string when
// the user cancels. It captures this, so the function must not outlive the object.
// ImportazioneTemplateStampa tests the member before calling it, so it may also be replaced or
// emptied.
ComandiAmministrazione::ComandiAmministrazione(TDM_RK& dm) : dm_(dm) {
  scegliCartella = [this] {
    DomandaValore d;
    d.tipo = DomandaValore::Testo;
    d.contenuto = QStringLiteral("Seleziona la cartella dei template di stampa");
    QVariant r;
    return dm_.interazione().ChiediValore(d, r) ? r.toString() : QString();
  };
}

// The order is part of the contract: Esegui switches on the position of a label in this list. A
// new label goes at the end with its own case, since one inserted in the middle would shift the
// commands after it.
const QStringList& ComandiAmministrazione::Voci() {
  static const QStringList voci{
      QString::fromUtf8(v::MagazzinoPrimario),   QString::fromUtf8(v::MovimentoNessuno),
      QString::fromUtf8(v::EvasiFornitore),      QString::fromUtf8(v::EvasiCliente),
      QString::fromUtf8(v::RicalcoloGiacenze),   QString::fromUtf8(v::MovmagTipoDocumento),
      QString::fromUtf8(v::MovmagDaData),        QString::fromUtf8(v::DocDestinazione),
      QString::fromUtf8(v::DocumentiCommesse),   QString::fromUtf8(v::IndirizziFigli),
      QString::fromUtf8(v::AgenteSuDocumenti),   QString::fromUtf8(v::Liquidatori),
      QString::fromUtf8(v::CodificaArticoli),    QString::fromUtf8(v::DocumentiEsterni),
      QString::fromUtf8(v::TemplateStampa),      QString::fromUtf8(v::ProvvigioneMaturata),
      QString::fromUtf8(v::DropManutenzioni),    QString::fromUtf8(v::RicostruzioneArchivi)};
  return voci;
}

// True means that the label was recognised, not that the procedure succeeded or that the user
// agreed to it; the outcome is told on screen. A label not in the list gives index -1 and falls to
// the default. Indexes 0 to 5 pass straight on as the variant of ReimpostaMagazzino.
bool ComandiAmministrazione::Esegui(const QString& voce) {
  const int i = int(Voci().indexOf(voce));
  switch (i) {
    case 0: case 1: case 2: case 3: case 4: case 5: ReimpostaMagazzino(i); return true;
    case 6: MovimentiDaTipoDocumentoDaData(); return true;
    case 7: RicalcoloDocDestinazione(); return true;
    case 8: RicalcoloDocumentiCommesse(); return true;
    case 9: RicalcoloIndirizziFigli(); return true;
    case 10: RiallineaAgenteSuDocumenti(); return true;
    case 11: RiallineaLiquidatori(); return true;
    case 12: RicalcoloCodificaArticoli(); return true;
    case 13: ImportazioneDocumentiEsterni(); return true;
    case 14: ImportazioneTemplateStampa(); return true;
    case 15: CreaProvvigioneMaturata(); return true;
    case 16: AlternaFileSegnale(QString::fromLatin1(cfg::FileRicreaManutenzioni)); return true;
    case 17: AlternaFileSegnale(QString::fromLatin1(cfg::FileForzaRistrutturazione)); return true;
    default: return false;
  }
}

// Upper case, because ImportazioneTemplateStampa raises a file's suffix before looking it up:
// "fattura.rtm" matches RTM.
const QStringList& ComandiAmministrazione::EstensioniTemplate() {
  // The report, rich-text and workbook templates the print settings choose from.
  static const QStringList e{"RTM", "RTF", "XLS", "XLSX"};
  return e;
}

// Gives 31 December of last year. Going back 370 days from this year's end passes the previous one
// in leap and common years alike: from 31/12/2024 it lands on 27/12/2023, and the month's last day
// makes that 31/12/2023.
QDate ComandiAmministrazione::DataProposta() const {
  const QDate d = QDate(oggi().year(), 12, 31).addDays(-370);
  return QDate(d.year(), d.month(), d.daysInMonth());
}

namespace {

// What a procedure needs while it runs. The QSqlDatabase is a handle to the same connection as the
// data module's, so statements run through db fall inside a TransazioneFb opened on it.
struct Contesto {
  TDM_RK& dm;
  Interazione& i;
  QSqlDatabase db;

  // Only the answer kNo refuses; any other return value goes on.
  bool confermato(const QString& testo) {
    return i.Messaggio(testo, TMDomanda, QString::fromUtf8(kSiNo)) != kNo;
  }
  // No value both when the user cancels and when the answer is not a valid date, so callers have
  // one case to test before they touch the database.
  std::optional<QDate> data(const QString& caption, const QDate& proposta) {
    DomandaValore d;
    d.tipo = DomandaValore::Data;
    d.contenuto = caption;
    d.iniziale = proposta;
    QVariant r;
    if (!i.ChiediValore(d, r) || !r.toDate().isValid()) return std::nullopt;
    return r.toDate();
  }
  // Every procedure ends saying how it went.
  void esito(bool ok) {
    if (ok)
      i.Messaggio(QString::fromUtf8(EsitoOperazioneOk), TMInformazione, QStringLiteral("Ok"));
    else
      i.Messaggio(QString::fromUtf8(EsitoOperazioneErrore), TMErrore, QStringLiteral("Ok"));
  }
  // The maximum is at least 1, whatever the count: 50 rows counted by the hundred give 50 / 100 =
  // 0, and an empty table less one gives -1. Callers test the returned pointer before each use and
  // go on without a bar when it is null.
  std::unique_ptr<Avanzamento> avanzamento(int massimo, const QString& caption) {
    RichiestaAvanzamento r;
    r.titolo = caption;
    r.massimo = massimo > 0 ? massimo : 1;
    r.annullabile = true;
    return i.ApriAvanzamento(r);
  }
};

}  // namespace

// Each procedure's writes go in one transaction, confirmed when it ends however its statements
// went (a refused statement is undone alone by the engine and the others stay), and when the
// user stops it half way.
void ComandiAmministrazione::ReimpostaMagazzino(int variante) {
  // The variants share this ok and the report at the end. A refused question or date returns from
  // the method at once, so nothing is written and no outcome is shown.
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  bool ok = false;
  switch (variante) {
    case 0: {
      if (!c.confermato(QStringLiteral("ATTENZIONE!!!\rQuesta procedura imposterà il magazzino "
                                       "\"primario\" su tutti i movimenti effettuati fino ad "
                                       "oggi.\r") + kUnicoClient))
        return;
      TransazioneFb t(c.db);
      ok = Scrivi(c.db, QStringLiteral("UPDATE DOCD SET MAG = 'PRI'"));
      // conferma stands first so that it is called even when the update failed; with the operands
      // swapped, a failure would skip the confirmation.
      ok = t.conferma() && ok;
      break;
    }
    case 1: {
      if (!c.confermato(QStringLiteral(
              "ATTENZIONE!!!\rQuesta procedura imposterà il movimento magazzino \"nessuno\" su "
              "tutti i documenti con data emissione/ricevimento registrati ad una certa data (che "
              "verrà richiesta).\r") + kUnicoClient))
        return;
      // The date is inclusive and is compared with DATACREAZ for the ACQ and RAC flags, with
      // DATAEMISS for the others. A null flag or a null date compares as unknown in SQL, so such
      // heads are left as they are.
      const std::optional<QDate> d =
          c.data(QStringLiteral("Imposta ultima data acquisto/vendita:"), DataProposta());
      if (!d) return;
      // The rows follow their heads through a trigger that lives only while this runs.
      EseguiDDL(c.db, QStringLiteral("CREATE TRIGGER DOCT_AU0 FOR DOCT ACTIVE AFTER UPDATE "
                                     "POSITION 0 AS BEGIN UPDATE DOCD SET MOVMAG = NEW.MOVMAG "
                                     "WHERE RIFTESTA = NEW.PROGRESSIVO; END"));
      {
        // The inner block ends the transaction's scope before the trigger is dropped. The trigger
        // must be there before the first update and must stay until both are done, since it is
        // what carries MOVMAG from each changed head to its rows.
        TransazioneFb t(c.db);
        const bool acquisti = Scrivi(
            c.db, QStringLiteral("UPDATE DOCT SET MOVMAG = 'nessuno' WHERE TIPODOC_FLAG IN "
                                 "('ACQ', 'RAC') AND DATACREAZ <= ?"),
            {*d});
        const bool altri = Scrivi(
            c.db, QStringLiteral("UPDATE DOCT SET MOVMAG = 'nessuno' WHERE TIPODOC_FLAG NOT IN "
                                 "('ACQ', 'RAC') AND DATAEMISS <= ?"),
            {*d});
        ok = t.conferma() && acquisti && altri;
      }
      EseguiDDL(c.db, QStringLiteral("DROP TRIGGER DOCT_AU0"));
      break;
    }
    case 2:
    case 3: {
      if (!c.confermato(QStringLiteral("ATTENZIONE!!!\rQuesta procedura imposterà flag evaso su "
                                       "eventuali ordini sospesi antecedenti ad una certa data "
                                       "(che verrà richiesta).\rSicuri di voler procedere?")))
        return;
      const std::optional<QDate> d = c.data(QStringLiteral("Imposta data:"), DataProposta());
      if (!d) return;
      // The two variants differ only in the document type they look for; query, loop and
      // confirmation are the same.
      const QString tipo = variante == 2 ? QStringLiteral("OAF") : QStringLiteral("ODC");
      // Picks rows still open: QTA 10 with QTAEVASA 4 is taken, 10 with 10 is not. Heads without
      // an issue date count as old enough. The null test on FIXEVASA is needed because a null
      // compared with 'S' is unknown and the row would be lost.
      const QList<QVariantList> righe = Righe(
          c.db,
          QStringLiteral("SELECT DOCD.PROGRESSIVO, DOCD.ARTICOLO, DOCD.QTA, DOCD.QTAEVASA, "
                         "DOCD.FIXEVASA FROM DOCD LEFT JOIN DOCT ON DOCD.RIFTESTA = "
                         "DOCT.PROGRESSIVO WHERE DOCT.TIPODOC = ? AND DOCD.ARTICOLO > 0 AND "
                         "DOCD.QTA > DOCD.QTAEVASA AND (DOCT.DATAEMISS <= ? OR DOCT.DATAEMISS IS "
                         "NULL) AND (DOCD.FIXEVASA <> 'S' OR DOCD.FIXEVASA IS NULL)"),
          {tipo, *d});
      const auto barra =
          c.avanzamento(int(righe.size()), QStringLiteral("Applicazione flag evasione..."));
      TransazioneFb t(c.db);
      ok = true;
      for (const QVariantList& r : righe) {
        // Stopping leaves the loop but not the procedure: the rows already flagged are confirmed
        // below, and the outcome reflects only the statements that ran.
        if (barra && barra->Annullato()) break;
        // The write comes before "&& ok" on purpose. The other way round, the first refused row
        // would short-circuit the rest, and later rows would never be tried. The loops below
        // follow the same rule.
        if (r.value(0).toLongLong() > 0)
          ok = Scrivi(c.db, QStringLiteral("UPDATE DOCD SET FIXEVASA = 'S' WHERE PROGRESSIVO = ?"),
                      {r.value(0)}) && ok;
        if (barra) barra->Avanza();
      }
      ok = t.conferma() && ok;
      break;
    }
    case 4: {
      if (!c.confermato(QStringLiteral("ATTENZIONE!!!\rQuesta procedura ricalcolerà le giacenze e "
                                       "le quantità imepgnate/ordinate dell'anagrafica articoli."
                                       "\rSicuri di voler procedere?")))
        return;
      // INVENT decides the branch in the loop: only articles marked 'S' are recalculated, while
      // the others, null included, have their three quantities set to zero.
      const QList<QVariantList> articoli =
          Righe(c.db, QStringLiteral("SELECT PROGRESSIVO, INVENT FROM ARTICOLI"));
      const auto barra =
          c.avanzamento(int(articoli.size()) - 1, QStringLiteral("Ricalcolo giacenze..."));
      TransazioneFb t(c.db);
      ok = true;
      for (const QVariantList& a : articoli) {
        if (barra && barra->Annullato()) break;
        const QVariant id = a.value(0);
        if (Trim(a.value(1)) != QLatin1String("S")) {
          ok = Scrivi(c.db, QStringLiteral("UPDATE ARTICOLI SET GIAC = 0, QTAODC = 0, QTAOAF = 0 "
                                           "WHERE PROGRESSIVO = ?"),
                      {id}) && ok;
        } else {
          // The two results are stored before they are combined, so the second procedure runs even
          // when the first one fails for this article.
          const bool giacenza =
              Scrivi(c.db, QStringLiteral("EXECUTE PROCEDURE CALCOLA_GIACENZA(?, 2050, 'PRI')"), {id});
          const bool ordini =
              Scrivi(c.db, QStringLiteral("EXECUTE PROCEDURE CALCOLA_ODC_OAF(?, 'ODC', 'OAF')"), {id});
          ok = giacenza && ordini && ok;
        }
        if (barra) barra->Avanza();
      }
      ok = t.conferma() && ok;
      break;
    }
    case 5: {
      if (!c.confermato(QStringLiteral("ATTENZIONE!!!\rQuesta procedura imposterà ovunque il "
                                       "MOVMAG predefinito per tipologia documento.\r"
                                       "Successivamente sarà necessario ricalcolare manualmente "
                                       "le giacenze.\rSicuri di voler procedere?")))
        return;
      // The rows in the transaction's bulk mode, the heads with their own trigger as before.
      const QStringList procedura{
          QString(),
          "create or alter procedure ADEGUA_MOVIMENTI",
          "as",
          "declare variable ID bigint;",
          "declare variable TIPO varchar(10);",
          "declare variable MOV varchar(25);",
          "declare variable BULK varchar(255);",
          "declare variable R integer;",
          "begin",
          "  BULK = rdb$get_context('USER_TRANSACTION', 'bulkload');",
          "  begin",
          "  for select PROGRESSIVO, TIPODOC from DOCT into :ID, :TIPO do",
          "  begin",
          "    MOV = null;",
          "    select MOVMAG from TIPODOCEM where CODICE = :TIPO into :MOV;",
          "    R = rdb$set_context('USER_TRANSACTION', 'bulkload', :BULK);",
          "    update DOCT set MOVMAG = :MOV where PROGRESSIVO = :ID;",
          "    R = rdb$set_context('USER_TRANSACTION', 'bulkload', '1');",
          "    update DOCD set MOVMAG = :MOV where RIFTESTA = :ID;",
          "  end",
          "  when any do",
          "  begin",
          "    R = rdb$set_context('USER_TRANSACTION', 'bulkload', :BULK);",
          "    exception;",
          "  end",
          "  end",
          "  R = rdb$set_context('USER_TRANSACTION', 'bulkload', :BULK);",
          "end"};
      // The procedure is created before the transaction that runs it is opened. Inside it, the
      // bulk flag changes for each head: the caller's value is put back for the DOCT update, then
      // '1' is set for the DOCD rows. MOV is set to null on each turn because a select that finds
      // no row leaves its variable unchanged, and the previous head's value would pass to this
      // one. On an error the flag is restored and the exception raised again.
      if (!EseguiScriptSQL(procedura, c.db)) {
        c.i.Messaggio(QStringLiteral("Errore nella creazione stored procedure"), TMDomanda,
                      QString::fromUtf8(kSiNo));
        ok = false;
        // Leaves the switch, not the method, so the general failure message still follows.
        break;
      }
      TransazioneFb t(c.db);
      ok = Scrivi(c.db, QStringLiteral("EXECUTE PROCEDURE ADEGUA_MOVIMENTI"));
      ok = t.conferma() && ok;
      if (!ok)
        c.i.Messaggio(QStringLiteral("Errore nella creazione stored procedure"), TMDomanda,
                      QString::fromUtf8(kSiNo));
      break;
    }
    // Any other variant writes nothing and is reported as failed, because ok is still false.
    default:
      break;
  }
  c.esito(ok);
}

// Gives heads and rows the movement set for their document type, from a date onwards. There is no
// confirmation here: choosing the date is the only step before writing, and cancelling it is the
// way out.
void ComandiAmministrazione::MovimentiDaTipoDocumentoDaData() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  const std::optional<QDate> d = c.data(QStringLiteral("Imposta data:"), DataProposta());
  if (!d) return;
  const QList<QVariantList> teste = Righe(
      c.db, QStringLiteral("SELECT DOCT.PROGRESSIVO, DOCT.TIPODOC, DOCT.DATACREAZ, DOCT.DATAEMISS, "
                           "TIPODOCEM.MOVMAG, TIPODOCEM.FLAG_SYS FROM DOCT LEFT JOIN TIPODOCEM ON "
                           "DOCT.TIPODOC = TIPODOCEM.CODICE"));
  // The bar counts hundreds of heads, to match the single step made for each hundred updates
  // below.
  const auto barra = c.avanzamento(int(teste.size()) / 100, QStringLiteral("Operazione in corso..."));
  TransazioneFb t(c.db);
  int aggiornate = 0;
  bool ok = true;
  for (const QVariantList& h : teste) {
    if (barra && barra->Annullato()) break;
    const QString flag = Trim(h.value(5));
    const QDate creazione = h.value(2).toDate(), emissione = h.value(3).toDate();
    // Documents flagged ACQ are dated by creation and the others by issue. This date decides
    // whether the head is touched at all, and its year is what goes into ANNO on head and rows.
    const QDate riferimento = flag == QLatin1String("ACQ") ? creazione : emissione;
    // A head with no usable date, or dated before the chosen day, keeps its values; the chosen day
    // itself is included.
    if (!riferimento.isValid() || riferimento < *d) continue;
    // Can differ from the test above only for ACQ. With 31/12/2023 chosen, an ACQ head created on
    // 10/01/2024 but issued on 20/12/2023 is updated with ANNO 2024, yet its movement becomes
    // "nessuno" because the issue date is too early.
    const QString movimento =
        emissione.isValid() && emissione >= *d ? Trim(h.value(4)) : QStringLiteral("nessuno");
    // The head with its own trigger, its rows in bulk mode: no row trigger switched off.
    ModoMassivo(c.db, false);
    ok = Scrivi(c.db, QStringLiteral("UPDATE DOCT SET MOVMAG = ?, TIPODOC_FLAG = ?, ANNO = ? "
                                     "WHERE PROGRESSIVO = ?"),
                {movimento, flag, riferimento.year(), h.value(0)}) && ok;
    // Bulk mode goes on only after the head's update, and the next turn takes it off again before
    // touching another head. Moving either call would change which triggers do their work.
    ModoMassivo(c.db, true);
    ok = Scrivi(c.db, QStringLiteral("UPDATE DOCD SET MOVMAG = ?, LTIPODOC = ?, ANNO = ? WHERE "
                                     "RIFTESTA = ?"),
                {movimento, Trim(h.value(1)), riferimento.year(), h.value(0)}) && ok;
    // Skipped heads do not count: 250 updated heads move the bar twice, at 100 and at 200.
    if (++aggiornate % 100 == 0 && barra) barra->Avanza();
  }
  // The last row update leaves the mode on, also when the user stops, so it is cleared here before
  // the confirmation.
  ModoMassivo(c.db, false);
  ok = t.conferma() && ok;
  if (barra) barra->Chiudi();
  c.esito(ok);
}

// Rebuilds the links from a document to its destination. For each head that names another document
// in DOCDESTINAZIONE, it makes sure that the DEST_TESTA text holds a token of the form
// type_number| for it, adding to the tokens already there and removing none.
void ComandiAmministrazione::RicalcoloDocDestinazione() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  const QList<QVariantList> teste = Righe(
      c.db, QStringLiteral("SELECT T.PROGRESSIVO, T.DOCDESTINAZIONE, D.TIPODOC, DT.DESTINAZIONE_T, "
                           "DT.ORIGINE_T FROM DOCT T LEFT JOIN DOCT D ON D.PROGRESSIVO = "
                           "T.DOCDESTINAZIONE LEFT JOIN DEST_TESTA DT ON DT.ORIGINE_T = "
                           "T.PROGRESSIVO WHERE T.DOCDESTINAZIONE IS NOT NULL AND "
                           "T.DOCDESTINAZIONE > 0 AND T.DOCDESTINAZIONE <> T.PROGRESSIVO "
                           "ORDER BY T.PROGRESSIVO"));
  // The column's width, read once: a token that would not fit is not written.
  int larghezza = 100;
  // The width comes from Firebird's system tables, in characters, the unit in which the lengths
  // are compared below. If the query fails or gives nothing above zero, the 100 set above stays.
  QSqlQuery q(c.db);
  if (ApriControllato(q, QStringLiteral(
                             "SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN "
                             "RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE "
                             "R.RDB$RELATION_NAME = 'DEST_TESTA' AND R.RDB$FIELD_NAME = "
                             "'DESTINAZIONE_T'")) &&
      q.next() && q.value(0).toInt() > 0)
    larghezza = q.value(0).toInt();
  // Releases the cursor before the transaction starts.
  q.finish();
  // The current text for each origin, kept up to date as tokens are added. Should the join return
  // an origin twice, the second turn finds the token already present and does not add it again.
  QHash<qint64, QString> destinazioni;
  for (const QVariantList& h : teste) destinazioni.insert(h.value(0).toLongLong(), h.value(3).toString());
  QStringList tenuti;
  bool ok = true;
  TransazioneFb t(c.db);
  for (const QVariantList& h : teste) {
    const qint64 origine = h.value(0).toLongLong();
    // The closing bar is part of what is searched for: without it, ODC_1 would be found inside
    // ODC_12| and the link would be taken as present.
    const QString token =
        Trim(h.value(2)) + u'_' + QString::number(h.value(1).toLongLong()) + u'|';
    QString dest = destinazioni.value(origine);
    if (!dest.contains(token)) {
      // With a width of 100, a text of 95 characters and the token ODC_1234| of 9 make 104, so the
      // token is left out and the link goes to the list shown at the end. The list drops the
      // closing bar.
      if (dest.size() + token.size() > larghezza) {
        tenuti << QStringLiteral("%1 (%2)").arg(origine).arg(token.chopped(1));
      } else {
        dest += token;
        destinazioni.insert(origine, dest);
      }
    }
    // Runs for every head read, even when the text has not changed: an origin without a DEST_TESTA
    // row gets one, and a text that was full is written back as it was.
    ok = Scrivi(c.db, QStringLiteral("UPDATE OR INSERT INTO DEST_TESTA (ORIGINE_T, "
                                     "DESTINAZIONE_T) VALUES (?, ?) MATCHING (ORIGINE_T)"),
                {origine, dest}) && ok;
  }
  // Links left out for lack of room do not make ok false. They are listed in a message of their
  // own, and the outcome that follows speaks only of the statements and the confirmation.
  ok = t.conferma() && ok;
  if (!tenuti.isEmpty())
    c.i.Messaggio(QStringLiteral("Collegamenti non registrati: la destinazione del documento è "
                                 "già piena.\r") + tenuti.join(QStringLiteral("\r")),
                  TMAvviso, QStringLiteral("Ok"));
  c.esito(ok);
}

// The work is a single stored procedure call, with no TransazioneFb opened here and no way to stop
// it, hence the warning in the question. The outcome has its own texts in place of the usual
// report.
void ComandiAmministrazione::RicalcoloDocumentiCommesse() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  if (!c.confermato(QStringLiteral("Questa operazione è irreversibile.\rLa durata del ricalcolo "
                                   "potrebbe essere di alcuni minuti durante i quali il software "
                                   "potrebbe apparire bloccato.\rSi è certi di voler procedere?")))
    return;
  Attesa attesa(c.i);
  const bool ok = Scrivi(c.db, QStringLiteral("EXECUTE PROCEDURE CALCOLACANTIERIDOCS(?)"), {QString()});
  c.i.Messaggio(ok ? QStringLiteral("Operazione terminata con esito positivo.")
                   : QStringLiteral("Un errore impedisce il corretto funzionamento della "
                                    "prodcedura\rEsito: negativo."),
                TMDomanda, QStringLiteral("Ok"));
}

// Clears IDPADRE on subjects that are themselves the parent of another. If C has parent B and B
// has parent A, both A and B are set to 0 while C keeps B, so no chain longer than one step
// remains. The parents are listed before the first write, so clearing B does not change who is on
// the list.
void ComandiAmministrazione::RicalcoloIndirizziFigli() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  const QList<QVariantList> teste = Righe(
      c.db, QStringLiteral("SELECT PROGRESSIVO FROM SOGGETTI WHERE PROGRESSIVO IN (SELECT DISTINCT "
                           "IDPADRE FROM SOGGETTI)"));
  const auto barra = c.avanzamento(int(teste.size()), QStringLiteral("Adeguamento..."));
  bool ok = true;
  {
    TransazioneFb t(c.db);
    for (const QVariantList& s : teste) {
      if (barra && barra->Annullato()) break;
      ok = Scrivi(c.db, QStringLiteral("UPDATE SOGGETTI SET IDPADRE = 0 WHERE PROGRESSIVO = ?"),
                  {s.value(0)}) && ok;
      if (barra) barra->Avanza();
    }
    ok = t.conferma() && ok;
  }
  if (barra) barra->Chiudi();
  c.esito(ok);
}

// Copies each subject's agent, with the agent's name, to the documents addressed to that subject.
// The stored procedure handles one pair of subject and agent, and the loop calls it for each
// subject that has an agent.
void ComandiAmministrazione::RiallineaAgenteSuDocumenti() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  const QStringList procedura{
      QString(),
      "create or alter procedure ASSEGNA_AGE_SU_DOC (",
      "  INP_SOGGETTO CHIAVE_INT,",
      "  INP_AGENTE CHIAVE_INT)",
      "as",
      "declare variable NOME varchar(100);",
      "declare variable ID bigint;",
      "declare variable BULK varchar(255);",
      "declare variable R integer;",
      "begin",
      "  BULK = rdb$get_context('USER_TRANSACTION', 'bulkload');",
      "  R = rdb$set_context('USER_TRANSACTION', 'bulkload', '1');",
      "  begin",
      "  NOME = null;",
      "  select RAGSOC from SOGGETTI where PROGRESSIVO = :INP_AGENTE into :NOME;",
      "  for select PROGRESSIVO from DOCT where FILIDESTDOC = :INP_SOGGETTO into :ID do",
      "  begin",
      "    update DOCT set AGE = :INP_AGENTE, RAGSOCAGENTE = :NOME where PROGRESSIVO = :ID;",
      "    update DOCD set AGE = :INP_AGENTE where RIFTESTA = :ID;",
      "  end",
      "  when any do",
      "  begin",
      "    R = rdb$set_context('USER_TRANSACTION', 'bulkload', :BULK);",
      "    exception;",
      "  end",
      "  end",
      "  R = rdb$set_context('USER_TRANSACTION', 'bulkload', :BULK);",
      "end"};
  // Both heads and rows are written in bulk mode here, unlike in ADEGUA_MOVIMENTI. The earlier
  // flag is put back at the end and on an error, because all the calls share one transaction and a
  // flag left on would last into the next one. NOME stays null when the agent is not found. A
  // failed creation is reported but does not stop the method; ok keeps it for the final outcome.
  bool ok = EseguiScriptSQL(procedura, c.db);
  if (!ok)
    c.i.Messaggio(QStringLiteral("Errore nella creazione stored procedure"), TMDomanda,
                  QString::fromUtf8(kSiNo));
  // Subjects with a null or zero agent are left out, so their documents keep the agent they have.
  const QList<QVariantList> soggetti = Righe(
      c.db, QStringLiteral("SELECT PROGRESSIVO, AGENTE FROM SOGGETTI WHERE AGENTE > 0"));
  const auto barra = c.avanzamento(int(soggetti.size()), QStringLiteral("Riallinamento in corso..."));
  {
    TransazioneFb t(c.db);
    for (const QVariantList& s : soggetti) {
      if (barra && barra->Annullato()) break;
      ok = Scrivi(c.db, QStringLiteral("EXECUTE PROCEDURE ASSEGNA_AGE_SU_DOC(?, ?)"),
                  {s.value(0), s.value(1)}) && ok;
      if (barra) barra->Avanza();
    }
    ok = t.conferma() && ok;
  }
  if (barra) barra->Chiudi();
  c.esito(ok);
}

// Works in two steps, each with its own procedure and its own transaction: first the subjects that
// name a liquidator, then their SCADENZE rows. What the first step confirmed stays even if the
// second fails, while ok gathers the failures of both for the single report at the end.
void ComandiAmministrazione::RiallineaLiquidatori() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  const QStringList dv{
      QString(),
      "create or alter procedure ADEGUA_DV",
      "as",
      "declare variable ID bigint;",
      "declare variable RAGSOC varchar(100);",
      "declare variable INDIRIZZO varchar(100);",
      "declare variable CAP varchar(10);",
      "declare variable CITTA varchar(100);",
      "declare variable PROV varchar(5);",
      "declare variable EMAIL varchar(100);",
      "declare variable IPA varchar(100);",
      "begin",
      "  for select PROGRESSIVO, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, EMAIL, IPA from SOGGETTI",
      "      where TIPOSOGG = 'L'",
      "      into :ID, :RAGSOC, :INDIRIZZO, :CAP, :CITTA, :PROV, :EMAIL, :IPA do",
      "    update SOGGETTI set RAGSOC_DV = :RAGSOC, INDIRIZZO_DV = :INDIRIZZO, CAP_DV = :CAP,",
      "      CITTA_DV = :CITTA, PROV_DV = :PROV, EMAIL = :EMAIL, IPA = :IPA",
      "      where IDLIQUIDATORE = :ID;",
      "end"};
  // Takes each subject of type 'L' and copies its name and address into the _DV columns of the
  // subjects pointing to it through IDLIQUIDATORE; EMAIL and IPA go into the columns of the same
  // name.
  bool ok = EseguiScriptSQL(dv, c.db);
  if (!ok)
    c.i.Messaggio(QStringLiteral("Impossibile creare stored procedure 1."), TMAvviso,
                  QStringLiteral("Ok"));
  {
    TransazioneFb t(c.db);
    ok = Scrivi(c.db, QStringLiteral("EXECUTE PROCEDURE ADEGUA_DV")) && ok;
    ok = t.conferma() && ok;
  }
  const QStringList scad{
      QString(),
      "create or alter procedure ADEGUALIQSCAD",
      "as",
      "declare variable ID bigint;",
      "declare variable LIQ bigint;",
      "declare variable NOME varchar(100);",
      "begin",
      "  for select S.PROGRESSIVO, S.IDLIQUIDATORE, L.RAGSOC from SOGGETTI S",
      "      left join SOGGETTI L on L.PROGRESSIVO = S.IDLIQUIDATORE",
      "      where S.IDLIQUIDATORE > 0",
      "      into :ID, :LIQ, :NOME do",
      "    update SCADENZE set LIQUIDATORE = :LIQ, RS_LIQ = :NOME where RIFSOGG = :ID;",
      "end"};
  // Starts from the subjects with a liquidator and writes its key and name on their SCADENZE rows.
  // The outer join keeps a subject whose liquidator no longer exists: the key is still written,
  // with a null name.
  if (!EseguiScriptSQL(scad, c.db)) {
    ok = false;
    c.i.Messaggio(QStringLiteral("Impossibile creare stored procedure 2."), TMAvviso,
                  QStringLiteral("Ok"));
  }
  {
    TransazioneFb t(c.db);
    ok = Scrivi(c.db, QStringLiteral("EXECUTE PROCEDURE ADEGUALIQSCAD")) && ok;
    ok = t.conferma() && ok;
  }
  c.esito(ok);
}

// Brings the code held on document rows into line with the article's current one. Only DOCD is
// written, so bulk mode can stay on for the whole loop instead of being switched at each turn.
void ComandiAmministrazione::RicalcoloCodificaArticoli() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  const QList<QVariantList> articoli =
      Righe(c.db, QStringLiteral("SELECT CODCOMPOSTO, PROGRESSIVO FROM ARTICOLI"));
  const auto barra =
      c.avanzamento(int(articoli.size()) / 100, QStringLiteral("Operazione in corso..."));
  TransazioneFb t(c.db);
  bool ok = ModoMassivo(c.db, true);
  int n = 0;
  for (const QVariantList& a : articoli) {
    if (barra && barra->Annullato()) break;
    // A null code on a row compares as unknown: such rows stay as they are.
    ok = Scrivi(c.db, QStringLiteral("UPDATE DOCD SET CODCOMPOSTO = ? WHERE ARTICOLO = ? AND "
                                     "CODCOMPOSTO <> ?"),
                {a.value(0), a.value(1), a.value(0)}) && ok;
    // Each article counts, changed or not: 250 articles give a maximum of 2 and steps at 100 and
    // 200.
    if (++n % 100 == 0 && barra) barra->Avanza();
  }
  ModoMassivo(c.db, false);
  ok = t.conferma() && ok;
  if (barra) barra->Chiudi();
  c.esito(ok);
}

// Archives files from five subfolders of the documents folder into the separate ConneDocExt
// database. Each subfolder's name, in upper case, is also the name of the table its files go to,
// so the names in the list must match both.
void ComandiAmministrazione::ImportazioneDocumentiEsterni() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  if (dm_.Cartella_Documenti.trimmed().isEmpty()) {
    c.i.Messaggio(QStringLiteral("Cartella_Documenti non impostata. Impossibile procedere."),
                  TMAvviso, QStringLiteral("Ok"));
    return;
  }
  // Without the connection the whole import is skipped, and the method goes straight to the close
  // and the failure message.
  const bool connesso = dm_.ConnettiDocExt();
  int archiviati = 0;
  if (connesso) {
    CreaDomini(dm_.ConneDocExt);
    const auto barra = c.avanzamento(6, QStringLiteral("Importazione documenti esterni 1 di 5..."));
    const QStringList cartelle{"Articoli", "Soggetti", "Documenti", "Cantieri", "Impianti"};
    for (qsizetype k = 0; k < cartelle.size(); ++k) {
      if (barra && barra->Annullato()) break;
      const QString tabella = cartelle[k];
      QString caption = QStringLiteral("Importazione documenti esterni %1 di 5...").arg(k + 1);
      if (barra && k > 0) barra->ImpostaTesto(caption);
      // The table's layout is brought up to date before the folder is read, so it happens even for
      // an empty folder, which then passes to the next.
      dm_.AdeguaTracciatoTabellaPerDocExt(tabella.toUpper());
      QStringList file;
      const QString cartella = QDir(PercorsoLocale(dm_.Cartella_Documenti)).filePath(tabella);
      ElencoFile(QDir(cartella).filePath(QStringLiteral("*.*")), file);
      if (file.isEmpty()) continue;
      const int n = int(file.size());
      if (barra) barra->ImpostaTesto(caption + QStringLiteral(" (1/%1)").arg(n));
      for (int i = 0; i < n; ++i) {
        if (barra) {
          barra->ImpostaTesto(caption + QStringLiteral(" (%1/%2)").arg(i).arg(n));
          barra->ImpostaMassimo(n - 1);
          barra->ImpostaPosizione(0);
          // Leaves only the loop over this folder's files; the outer loop asks again before it
          // starts another folder.
          if (barra->Annullato()) break;
        }
        // The owner's key: the digits after the first character, up to the first "_".
        const QString nome = file[i];
        const qsizetype sottolineato = nome.indexOf(u'_');
        bool ok = false;
        // "A123_foto.pdf" has its underscore at 4, so the three characters from position 1 give
        // key 123. "A_foto.pdf" and a name without underscore give 0, and "AB12_x.pdf" fails the
        // conversion because of the B. Such files are passed over without a message.
        const qint64 chiave =
            sottolineato > 1 ? nome.mid(1, sottolineato - 1).toLongLong(&ok) : 0;
        // Only files that were really stored raise the count, so the total shown at the end can be
        // lower than the number of files in the folders.
        if (ok && chiave > 0 &&
            dm_.InserisciDocumentoSuDBCompresso(tabella.toUpper(), chiave,
                                                QDir(cartella).filePath(nome), QString(),
                                                QStringLiteral("N")))
          ++archiviati;
        if (barra) barra->Avanza();
      }
    }
    if (barra) barra->Chiudi();
  }
  // Closed on both paths, connected or not, and before the final message, so the connection does
  // not stay open while the user reads it.
  dm_.ConneDocExt.close();
  if (connesso)
    c.i.Messaggio(QString::fromUtf8(EsitoOperazioneOk) +
                      QStringLiteral("\rDocumenti archiviati: %1").arg(archiviati),
                  TMInformazione, QStringLiteral("Ok"));
  else
    c.esito(false);
}

void ComandiAmministrazione::ImportazioneTemplateStampa() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  const QString cartella = scegliCartella ? scegliCartella() : QString();
  // A cancelled choice and a path that is not a folder both end here, before any question or write
  // and without a message.
  if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) return;
  // Deleting requires exactly the first button; any other answer keeps the existing templates and
  // adds to them.
  const bool cancella =
      c.i.Messaggio(QStringLiteral("Cancellare il contenuto della tabella TEMPLATE preesistente?"
                                   "\rTutti i template personalizzati andranno perduti."),
                    TMDomanda, QString::fromUtf8(kSiNo)) == PrimoPulsante;
  const auto barra = c.avanzamento(6, QStringLiteral("Importazione dei template"));
  QStringList tutti, file;
  ElencoFile(QDir(cartella).filePath(QStringLiteral("*.*")), tutti);
  // Only print templates: the folder may be the program's own, libraries and settings included.
  for (const QString& nome : tutti)
    if (EstensioniTemplate().contains(QFileInfo(nome).suffix().toUpper())) file << nome;
  // Files left out for their extension, kept for the total in the final message.
  const qsizetype saltati = tutti.size() - file.size();
  if (barra) {
    barra->ImpostaPosizione(0);
    barra->ImpostaMassimo(int(file.size()) - 1);
  }
  // Emptying and registering are one transaction: a template refused keeps the old ones.
  TransazioneFb t(c.db);
  // Stops here if no transaction could be opened: without one, the emptying could not be undone
  // after a refused template.
  if (!t.aperta()) {
    c.i.Messaggio(QStringLiteral("Importazione dei template non riuscita:\r") + t.errore(),
                  TMErrore, QStringLiteral("Ok"));
    return;
  }
  QString errore;
  // When the emptying was not asked for, ok starts true. When it was and it fails, the loop below
  // ends at once and the error text is already in errore.
  bool ok =
      !cancella || EseguiControllato(c.db, QStringLiteral("DELETE FROM MODSTTABELLE"), {}, &errore);
  int importati = 0;
  for (const QString& nome : file) {
    // A stop by the user is not a failure: ok stays true and the templates registered so far are
    // confirmed, together with the emptying if it was chosen. A refused template sets ok to false
    // and leads to the undo.
    if (!ok || (barra && barra->Annullato())) break;
    try {
      dm_.RegistraTemplate(QString(), QDir(cartella).filePath(nome), false);
      ++importati;
    } catch (const ErroreDati& e) {
      errore = nome + QStringLiteral(": ") + e.testo();
      ok = false;
    }
    if (barra) barra->Avanza();
  }
  // conferma is called only if everything went well, and its own failure also leads to the undo
  // below, with its text in errore.
  ok = ok && t.conferma(&errore);
  if (!ok) {
    t.annulla();
    c.i.Messaggio(QStringLiteral("Importazione dei template non riuscita: nessun template è "
                                 "stato modificato.\r") + errore,
                  TMErrore, QStringLiteral("Ok"));
  }
  if (barra) barra->Chiudi();
  // Skipped files are the templates not registered plus those left out earlier. With 10 files in
  // the folder, 7 of them templates, and a stop after 5, the message says 5 imported and 7 - 5 + 3
  // = 5 skipped.
  if (ok)
    c.i.Messaggio(QStringLiteral("Importazione dei template terminata.\rTemplate importati: %1\r"
                                 "File saltati: %2")
                      .arg(importati)
                      .arg(file.size() - importati + saltati),
                  TMInformazione, QStringLiteral("Ok"));
}

// Takes the procedure's text from the database structure service instead of holding it here. A
// missing service and an empty script end in the same message as a failed creation.
void ComandiAmministrazione::CreaProvvigioneMaturata() {
  Contesto c{dm_, dm_.interazione(), dm_.Connessione};
  QStringList righe;
  if (IStrutturaDatabase* s = dm_.strutturaDatabase())
    righe = s->ScriptProcedura(QStringLiteral("CALCOLAPROVVMATURATA"));
  // Adds the empty first line that the other scripts here also start with. It is added only to a
  // script with content, otherwise the list would no longer be empty and the test below would miss
  // it.
  if (!righe.isEmpty()) righe.prepend(QString());
  if (righe.isEmpty() || !EseguiScriptSQL(righe, c.db))
    c.i.Messaggio(QStringLiteral("Impossibile creare stored procedure CALCPROVVMATURATA."),
                  TMAvviso, QStringLiteral("Ok"));
  else
    c.esito(true);
}

// Turns a signal file on or off and returns whether it is there afterwards. A deletion that fails
// therefore returns true, and a creation that fails returns false. The state is read back from the
// disk and not assumed.
bool ComandiAmministrazione::AlternaFileSegnale(const QString& nomeFile) {
  const QString esistente = trovaFile(dm_.Cartella_Programma, nomeFile);
  if (QFileInfo::exists(esistente)) {
    QFile::remove(esistente);
    return QFileInfo::exists(esistente);
  }
  QFile f(QDir(dm_.Cartella_Programma).filePath(nomeFile));
  if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(ContenutoFileSegnale) + "\r\n");
  return QFileInfo::exists(f.fileName());
}

}  // namespace orv
