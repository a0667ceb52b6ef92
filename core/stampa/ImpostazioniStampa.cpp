/*
 * Holds the print settings of one document type in a one-row memory table and turns them into
 * report options. Carica copies the type's row from TIPODOCEM, or builds a default row when the
 * type does not exist. Each post runs through two hooks: BeforePost fills the gaps and marks
 * whether the user or the loading made the change, and AfterPost may then write the row back to
 * the database. The getters read the table as it stands, so callers post pending edits first.
 */
#include "core/stampa/ImpostazioniStampa.h"

#include <algorithm>

#include "core/stampa/RegoleStampa.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

constexpr char SqlTipo[] = "Select * from TIPODOCEM where CODICE=:P0";

bool Vuoto(const MemTable& t, const char* campo) { return t.Value(campo).toString().trimmed().isEmpty(); }

// The comparison is exact: a null, a blank or a lowercase "n" becomes "S".
void SiNo(MemTable& t, const char* campo) {
  const QString v = t.Value(campo).toString();
  if (v != QLatin1String("S") && v != QLatin1String("N")) t.SetValue(campo, QStringLiteral("S"));
}

}  // namespace

ImpostazioniStampa::ImpostazioniStampa(QSqlDatabase db, Interazione& interazione,
                                       QStringList stampanti, bool definitive)
    : db_(std::move(db)),
      interazione_(interazione),
      stampanti_(StampantiUniche(stampanti)),
      definitive_(definitive),
      tabella_(std::make_unique<MemTable>()) {
  // Both hooks capture this object's address, so it must stay where it was built for as long as
  // the table can post.
  tabella_->BeforePost = [this](DataSet&) { return BeforePost(); };
  tabella_->AfterPost = [this](DataSet&) { AfterPost(); };
}

ImpostazioniStampa::~ImpostazioniStampa() = default;

bool ImpostazioniStampa::Carica(const QString& tipodoc) {
  errore_.clear();
  MemTable& t = *tabella_;
  t.Close();
  // The type's code is bound: a code is the user's text and may hold a quote.
  QueryDataSet tipo(db_);
  tipo.SetSQL(QString::fromLatin1(SqlTipo));
  tipo.SetParametro(QStringLiteral("P0"), tipodoc);
  tipo.MaxRows = 1;
  if (!tipo.Open()) {
    errore_ = tipo.UltimoErrore();
    return false;
  }
  // The structure is copied on the first load only and reused afterwards. _MODIFICATO is added in
  // memory and tells AfterPost who made the change.
  if (t.FieldCount() == 0) {
    t.CopiaStruttura(tipo);
    t.AggiungiCampo(QStringLiteral("_MODIFICATO"), TipoDato::Testo, 1);
  }
  if (!t.Open()) {
    errore_ = t.UltimoErrore();
    return false;
  }
  // While this is set, BeforePost marks posts with "N", so filling the table does not trigger the
  // question about keeping the settings.
  caricando_ = true;
  esistente_ = !tipo.IsEmpty();
  QString esito = QStringLiteral("OK");
  if (esistente_) {
    esito = TrasferisciQueryInDataSet(QString::fromLatin1(SqlTipo), db_, t, QStringLiteral("FIRST"),
                                      QVariantList{tipodoc}, QVariantList{TipoParametro::Testo},
                                      QStringLiteral("NESSUNA_BARRA"), nullptr, 1);
  } else if (t.Append()) {
    // A type that is gone still prints with the defaults; it is never written back.
    t.SetValue(QStringLiteral("CODICE"), tipodoc);
    if (!t.Post()) esito = t.UltimoErrore();
  }
  // Reset before the result is checked, so that a failed load does not make later edits by the
  // user look like part of the loading.
  caricando_ = false;
  if (esito != QLatin1String("OK")) {
    errore_ = esito;
    return false;
  }
  return true;
}

bool ImpostazioniStampa::Posta() {
  MemTable& t = *tabella_;
  // With no edit under way there is nothing to post, which counts as success.
  if (t.State() != StatoDataSet::Modifica && t.State() != StatoDataSet::Inserimento) return true;
  if (t.Post()) return true;
  errore_ = t.UltimoErrore();
  return false;
}

bool ImpostazioniStampa::BeforePost() {
  MemTable& t = *tabella_;
  // A blank template name is derived from the code: type "FT" gets "FT.RTM".
  if (Vuoto(t, "MODULOSTAMPA"))
    t.SetValue("MODULOSTAMPA", t.Value("CODICE").toString().trimmed() + QStringLiteral(".RTM"));
  // Only a null is replaced, so a chosen 0 decimals is kept. For the copies below, 0 counts as
  // missing too and becomes 1.
  if (t.IsNull("NDECIMALIDETT")) t.SetValue("NDECIMALIDETT", 2);
  // With no known printers value(0) is an empty string, and the printer stays blank.
  if (Vuoto(t, "STAMPANTE")) t.SetValue("STAMPANTE", stampanti_.value(0));
  if (t.IsNull("COPIE") || t.Value("COPIE").toInt() == 0) t.SetValue("COPIE", 1);
  SiNo(t, "CREACONFORME");
  SiNo(t, "NSERIE");
  SiNo(t, "PREZZIRIGA");
  if (t.IsNull("CODICE_IN_STAMPA")) t.SetValue("CODICE_IN_STAMPA", 1);
  if (t.IsNull("DESCR_IN_STAMPA")) t.SetValue("DESCR_IN_STAMPA", 0);
  t.SetValue("_MODIFICATO", caricando_ ? QStringLiteral("N") : QStringLiteral("S"));
  return true;
}

void ImpostazioniStampa::AfterPost() {
  MemTable& t = *tabella_;
  // All three conditions are needed: the window allows permanent settings, the type has a row to
  // update, and the change came from the user.
  if (!definitive_ || !esistente_ || t.Value("_MODIFICATO").toString() != QLatin1String("S"))
    return;
  if (interazione_.Messaggio(QString::fromUtf8(DomandaImpostazioniDefinitive), TMDomanda,
                             QStringLiteral("Sì;No")) != PrimoPulsante)
    return;
  // Only the type's own row is written, by its code: a soft-deleted type (CANCELLATO 'S') must
  // be updated, never removed as a save of a memory table would remove it.
  QString errore;
  if (!ScriviPerChiave(t, QStringLiteral("TIPODOCEM"), db_, {QStringLiteral("CODICE")},
                       {t.Value("CODICE")}, 0, &errore))
    interazione_.Messaggio(
        QStringLiteral("Impossibile salvare le impostazioni di stampa del tipo di documento.\r") +
            errore,
        TMErrore, QStringLiteral("Ok"));
}

OpzioniStampaDocumento ImpostazioniStampa::Opzioni() const {
  const MemTable& t = *tabella_;
  OpzioniStampaDocumento o;
  // Without a row the options keep the defaults of their own type.
  if (t.IsEmpty()) return o;
  // Prices and serial numbers are on unless the field says "N", while the footer charges are on
  // only with an explicit "S".
  o.prezzi = t.Value("PREZZIRIGA").toString() != QLatin1String("N");
  o.nserie = t.Value("NSERIE").toString() != QLatin1String("N");
  o.spese_a_piede = t.Value("SPESEAPIEDE").toString() == QLatin1String("S");
  // Stored values outside the range are pulled to its nearest end: 7 becomes 4 and -1 becomes 0.
  o.tipocodici = std::clamp(t.Value("CODICE_IN_STAMPA").toInt(), 0, 4);
  o.decimalidettaglio = std::clamp(t.Value("NDECIMALIDETT").toInt(), 0, 5);
  o.tipodescr = std::clamp(t.Value("DESCR_IN_STAMPA").toInt(), 0, 1);
  return o;
}

QString ImpostazioniStampa::ModuloStampa() const {
  return tabella_->Value("MODULOSTAMPA").toString().trimmed();
}

QString ImpostazioniStampa::Stampante() const {
  return tabella_->Value("STAMPANTE").toString().trimmed();
}

int ImpostazioniStampa::Copie() const {
  bool ok = false;
  const int n = tabella_->Value("COPIE").toString().trimmed().toInt(&ok);
  // Text that is not a number, zero and negative values all give one copy: "3" gives 3, "-2" gives
  // 1.
  return ok && n > 0 ? n : 1;
}

}  // namespace orv
