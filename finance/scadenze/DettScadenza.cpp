/*
 * Holds one deadline in the memory table TScad while it is viewed or edited and writes it to
 * SCADENZE. Mostra either appends a new row, which the AfterInsert handler fills from defaults,
 * subject and document, or copies in a stored one. Salva posts the row: BeforePost supplies the
 * key, AfterPost writes to the database, and scritto_ tells Salva whether the write succeeded.
 * While the table's Tag says loading, the handlers neither fill nor store anything beyond the
 * selection mark.
 */
#include "finance/scadenze/DettScadenza.h"

#include <QDateTime>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "finance/scadenze/Scadenzario.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

constexpr int TagCaricamento = 1;

// Removes trailing spaces only; leading ones are kept.
QString Testo(const QVariant& v) {
  QString s = v.toString();
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

// The payment mode a deadline's own account gives.
QString ModoDaBanca(const QString& banca_interna) {
  return banca_interna.trimmed() == QLatin1String("CASSA") ? QStringLiteral("cassa")
                                                          : QStringLiteral("banca");
}

}  // namespace

DettScadenza::DettScadenza(TDM_RK& dm) : dm_(dm) {
  AggiungiCampiScadenza(TScad);
  TScad.AfterInsert = [this](DataSet& t) { DopoInserimento(t); };
  TScad.BeforePost = [this](DataSet& t) { return PrimaDelPost(t); };
  TScad.AfterPost = [this](DataSet& t) { DopoIlPost(t); };
}

// A new deadline is left in insertion, waiting for the user and Salva; a stored one ends up posted
// and in browse state, so changing it goes through Modifica.
bool DettScadenza::Mostra() {
  TScad.Close();
  TScad.Open();
  if (Nuova()) {
    TScad.Append();
    return true;
  }
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select * from SCADENZE where PROGRESSIVO=:P0"));
  q.SetParametro(QStringLiteral("P0"), Progr_Scadenza);
  if (!q.Open() || q.IsEmpty()) {
    // An empty engine message means the query ran but found no row, which is reported as a missing
    // deadline.
    errore_ = q.UltimoErrore().isEmpty()
                  ? QStringLiteral("La scadenza %1 non esiste.").arg(Progr_Scadenza)
                  : q.UltimoErrore();
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // Must be set before Append and cleared after Post. Otherwise the insert handler would put
  // defaults into the loaded row and the post handler would write it straight back to SCADENZE.
  TScad.Tag = TagCaricamento;
  TScad.Append();
  // Columns are matched by name, so a field of TScad that the database table lacks is simply left
  // alone.
  for (const CampoDataSet& c : TScad.Fields()) {
    const int k = q.FindField(c.Nome);
    if (k >= 0) TScad.SetValue(c.Nome, c.Tipo == TipoDato::Testo ? QVariant(Testo(q.Value(k)))
                                                                  : q.Value(k));
  }
  TScad.Post();
  TScad.Tag = 0;
  return true;
}

QString DettScadenza::RagSoc(qint64 id) const {
  QVariant v;
  PrimoValore(dm_.Connessione, "Select RAGSOC from SOGGETTI where PROGRESSIVO=?", {id}, &v);
  return Testo(v);
}

// Fills a new row in layers, each overriding the one before: fixed defaults, the subject's card,
// the open document, then names still missing. The order matters, since a deadline made from a
// document must carry that document's data even when a subject is set too.
void DettScadenza::DopoInserimento(DataSet& t) {
  if (t.Tag == TagCaricamento) return;
  const QDate oggi = QDate::currentDate();
  // 1.
  QString tipo = QStringLiteral("P");
  // The type stays "P" without a document or with a purchase one, flag "ACQ"; another flag, such
  // as a sale's, gives "A".
  if (Documento && Documento->Active() && Documento->HasField("TIPODOC_FLAG") &&
      Testo(Documento->Value("TIPODOC_FLAG")).trimmed() != QLatin1String("ACQ"))
    tipo = QStringLiteral("A");
  const QList<QPair<const char*, QVariant>> predefiniti = {
      {"PROGRESSIVO", 0},        {"DATACREAZIONE", oggi},    {"TIPOSCAD", tipo},
      {"DATA", oggi},            {"RIFSOGG", 0},             {"RAGSOC", QString()},
      {"INDIRIZZO", QString()},  {"CAPCITTAPROV", QString()}, {"PIVA", QString()},
      {"CFISC", QString()},      {"RIFDOC", 0},              {"NUMDOC", QString()},
      {"BANCA_INTERNA", "CASSA"}, {"BANCA_CLI", QString()},  {"DESC1", QString()},
      {"DESC2", QString()},      {"DESC3", QString()},       {"IMPORTO", 0},
      {"RITENUTA", 0},           {"STATOPAG", "N"},          {"MODOPAG", "cassa"},
      {"PAGCONRIBA", "D"},       {"SOLLECITO", 0},           {"ACCORPA", 0},
      {"TOTPAGATO", 0},          {"FISSATA", "N"},           {"LIQUIDATORE", 0},
      {"RS_LIQ", QString()},     {"AGE", 0},                 {"RS_AGE", QString()},
      {"PROVVIGIONE", 0},
  };
  for (const auto& [campo, valore] : predefiniti) t.SetValue(QString::fromLatin1(campo), valore);
  // 2.
  if (Soggetto > 0) {
    QSqlQuery q(dm_.Connessione);
    // If the subject cannot be read, the defaults simply remain.
    if (ApriControllato(q, "Select * from SOGGETTI where PROGRESSIVO=?", {Soggetto}) &&
        q.next()) {
      t.SetValue("RIFSOGG", Soggetto);
      t.SetValue("RAGSOC", Testo(q.value("RAGSOC")));
      t.SetValue("INDIRIZZO", Testo(q.value("INDIRIZZO")));
      t.SetValue("CAPCITTAPROV", Testo(q.value("CAP")) + " " + Testo(q.value("CITTA")) + " " +
                                     Testo(q.value("PROV")));
      t.SetValue("PIVA", Testo(q.value("PIVA")));
      t.SetValue("CFISC", Testo(q.value("CFISC")));
      const QString banca = Testo(q.value("BANCA_INTERNA"));
      t.SetValue("BANCA_INTERNA", banca);
      // The default is already "cassa", so only the other case needs setting.
      if (banca.trimmed() != QLatin1String("CASSA")) t.SetValue("MODOPAG", "banca");
      t.SetValue("BANCA_CLI", Testo(q.value("BANCA")));
      t.SetValue("LIQUIDATORE", q.value("IDLIQUIDATORE").toLongLong());
      t.SetValue("AGE", q.value("AGENTE").toLongLong());
      t.SetValue("RS_LIQ", QString());
      t.SetValue("RS_AGE", QString());
    }
  }
  // 3. The document's own holder, not the card's subject (left at 0 by the document card).
  if (Documento && Documento->Active() && !Documento->IsEmpty()) {
    const DataSet& d = *Documento;
    const qint64 destinatario = d.Value("FILIDESTDOC").toLongLong();
    // A document without a holder's id keeps the link to the subject, while the name and address
    // below still come from the document.
    t.SetValue("RIFSOGG", destinatario > 0 ? destinatario : Soggetto);
    t.SetValue("RAGSOC", Testo(d.Value("RAGSOC1")));
    t.SetValue("INDIRIZZO", Testo(d.Value("INDIRIZZO1")));
    t.SetValue("CAPCITTAPROV", Testo(d.Value("CAP1")) + " " + Testo(d.Value("CITTA1")) + " " +
                                   Testo(d.Value("PROV1")));
    t.SetValue("PIVA", Testo(d.Value("PIVA1")));
    t.SetValue("CFISC", Testo(d.Value("CFISC1")));
    const QString banca = Testo(d.Value("BANCA_INTERNA"));
    t.SetValue("BANCA_INTERNA", banca);
    // Set in both cases, unlike the subject's step, because that step may have left "banca" on a
    // document that is paid in cash.
    t.SetValue("MODOPAG", ModoDaBanca(banca));
    t.SetValue("BANCA_CLI", Testo(d.Value("BANCA")));
    t.SetValue("LIQUIDATORE", d.Value("LIQUIDATORE").toLongLong());
    t.SetValue("RS_LIQ", Testo(d.Value("RAGSOCLIQ")));
    t.SetValue("AGE", d.Value("AGE").toLongLong());
    t.SetValue("RS_AGE", Testo(d.Value("RAGSOCAGENTE")));
    t.SetValue("RIFDOC", d.Value("PROGRESSIVO").toLongLong());
  }
  // 4.
  if (t.Value("LIQUIDATORE").toLongLong() != 0 && t.Value("RS_LIQ").toString().isEmpty())
    t.SetValue("RS_LIQ", RagSoc(t.Value("LIQUIDATORE").toLongLong()));
  // Looked up only when there is an id and no name yet, so a name copied from the document is not
  // replaced by the one on the card. The settler's name above follows the same rule.
  if (t.Value("AGE").toLongLong() != 0 && t.Value("RS_AGE").toString().isEmpty())
    t.SetValue("RS_AGE", RagSoc(t.Value("AGE").toLongLong()));
}

// Does nothing when the row is already being edited or inserted, so the setters can call it freely
// before changing a field.
void DettScadenza::Modifica() {
  if (TScad.State() == StatoDataSet::Consultazione) TScad.Edit();
}

// Works only on a new deadline; a stored one keeps its type. Anything other than "A" becomes "P".
void DettScadenza::CambiaTipo(const QString& tiposcad) {
  if (!Nuova() || TScad.Tag == TagCaricamento) return;
  Modifica();
  TScad.SetValue("TIPOSCAD", tiposcad == QLatin1String("A") ? "A" : "P");
}

// The three fixed choices come first and remain even if the query fails. After them come the codes
// in RIBAT created later than this deadline or without a date, each once even when several rows
// share it.
QStringList DettScadenza::ListaRiba() const {
  QStringList lista = {QStringLiteral("R"), QStringLiteral("B"), QStringLiteral("D")};
  QSqlQuery q(dm_.Connessione);
  if (ApriControllato(q,
                      "Select distinct CODICEUNICO from RIBAT where ((DATACREAZ is null) or "
                      "(DATACREAZ>?)) order by CODICEUNICO",
                      {TScad.Value("DATACREAZIONE").toDate()}))
    while (q.next()) lista << Testo(q.value(0));
  return lista;
}

void DettScadenza::ApplicaSoggetto(const QVariantList& v) {
  // The lookup's values follow the data module's list of picked fields: read them by name.
  const auto campo = [&](const char* nome) {
    // A field missing from the list gives position -1, for which value() returns an empty variant,
    // so the result is an empty text and not a failure.
    return v.value(dm_.Preleva_Campi_Cliente.indexOf(QLatin1String(nome))).toString();
  };
  Modifica();
  bool ok = false;
  // An empty or non-numeric id becomes 0, meaning no linked subject, while the name and address
  // are still taken.
  const qint64 id = campo("PROGRESSIVO").trimmed().toLongLong(&ok);
  TScad.SetValue("RIFSOGG", ok ? id : 0);
  TScad.SetValue("RAGSOC", campo("RAGSOC"));
  TScad.SetValue("INDIRIZZO", campo("INDIRIZZO"));
  TScad.SetValue("CAPCITTAPROV",
                 campo("CAP") + " " + campo("CITTA") + " (" + campo("PROV") + ")");
  TScad.SetValue("PIVA", campo("PIVA"));
  TScad.SetValue("CFISC", campo("CFISC"));
}

// Detaches the subject and clears its name, address and tax codes; bank, agent and settler stay as
// they are.
void DettScadenza::PulisciSoggetto() {
  Modifica();
  TScad.SetValue("RIFSOGG", 0);
  for (const char* c : {"RAGSOC", "INDIRIZZO", "CAPCITTAPROV", "PIVA", "CFISC"})
    TScad.SetValue(c, QString());
}

bool DettScadenza::PrimaDelPost(DataSet& t) {
  // Done before the loading check, so that rows read from the database get the mark as well.
  if (t.Value("SELEZIONATO").toString().isEmpty()) t.SetValue("SELEZIONATO", "N");
  if (t.Tag == TagCaricamento) return true;
  scritto_ = false;
  errore_.clear();
  // A number is requested only while the key is 0. If the write then fails, the row keeps its
  // number, and a second attempt reuses it instead of consuming another.
  if (t.Value("PROGRESSIVO").toLongLong() == 0) {
    const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_SCADENZE_ID"), dm_.Connessione);
    if (id <= 0) {
      errore_ = QStringLiteral("Nuovo identificativo della scadenza non disponibile.");
      dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
      return false;
    }
    t.SetValue("PROGRESSIVO", id);
  }
  if (t.Value("DATACREAZIONE").isNull()) t.SetValue("DATACREAZIONE", QDate::currentDate());
  return true;
}

// Runs when the memory row is already posted, so it cannot refuse the post. A failure is passed on
// through errore_ and through scritto_, which stays false.
void DettScadenza::DopoIlPost(DataSet& t) {
  if (t.Tag == TagCaricamento) return;
  const qint64 id = t.Value("PROGRESSIVO").toLongLong();
  QString errore;
  if (!ScriviPerChiave(t, QStringLiteral("SCADENZE"), dm_.Connessione,
                       {QStringLiteral("PROGRESSIVO")}, {id}, 0, &errore)) {
    errore_ = errore.trimmed().isEmpty() ? QStringLiteral("Impossibile salvare la scadenza.")
                                         : errore;
    dm_.interazione().Messaggio(errore_, TMErrore, QStringLiteral("Ok"));
    return;
  }
  // Taken over only after a successful write, so a failed save does not leave the id of a row that
  // was never stored.
  Progr_Scadenza = id;
  scritto_ = true;
}

// Returns true when nothing is being edited, as there is nothing to write. A false means the row
// is still open for editing and the user has been told why by one of the handlers.
bool DettScadenza::Salva() {
  scritto_ = false;
  if (TScad.State() != StatoDataSet::Modifica && TScad.State() != StatoDataSet::Inserimento)
    return true;
  // Post fails when BeforePost refuses for want of a key. Its success covers only the memory
  // table, which is why the result returned below is scritto_.
  if (!TScad.Post()) return false;
  // The database refused the row: back in edit, so nothing typed is lost.
  if (!scritto_) TScad.Edit();
  return scritto_;
}

}  // namespace orv
