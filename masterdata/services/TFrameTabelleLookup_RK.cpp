/*
 * Holds a card's lookup tables and fills them on request. One index, `quale`, ties together the
 * name list, the default statements and the filling, while callers reach the datasets by name.
 * Index 1 is a live query kept apart from the memory tables, which take their fields from the
 * database the first time they are filled.
 */
#include "masterdata/services/TFrameTabelleLookup_RK.h"

#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// The null test is needed because in SQL a null compared with <> is not true, so rows without a
// mark would drop out.
constexpr char kNonCancellati[] = "((CANCELLATO<>'S') or (CANCELLATO is null))";

}  // namespace

// The position is the `quale` of the other methods: a name moved here must move in Istruzione too,
// and index 1 must stay the live query.
const QStringList& TFrameTabelleLookup_RK::NomiTabelle() {
  static const QStringList nomi = {
      "TLookBancheInt", "QLookBancheCli", "TLookIVA",        "TLookConsegna",
      "TLookResa",      "TLookModTrasp",  "TLookImba",       "TLookPag",
      "TLookAspEst",    "TLookCausali",   "TMemTipiDocumento", "TLookCorrieri",
      "TLookAgenti",    "TLookLiquidatori", "TLookFornitori", "TLookClienti"};
  return nomi;
}

QString TFrameTabelleLookup_RK::Istruzione(int quale) {
  const QString nc = QString::fromLatin1(kNonCancellati);
  static const char* const tabelle[] = {"ALIVA",    "CONSEGNA", "RESA",      "MODTRASP",
                                        "IMBALLI",  "PAGAMENTI", "ASPEST",   "CAUSDOCEM",
                                        "TIPODOCEM"};
  static const char* const soggetti = "RAFLC";  // carriers, agents, liquidators, suppliers, customers
  if (quale == 0) return "Select * from BAPP where INTERNO='S' and " + nc;
  if (quale == 1) return "Select * from BAPP where INTERNO<>'S' and " + nc;
  // The array starts at index 2: quale 2 gives ALIVA and quale 10 gives TIPODOCEM.
  if (quale >= 2 && quale <= 10)
    return QStringLiteral("Select * from %1 where %2").arg(tabelle[quale - 2], nc);
  if (quale >= 11 && quale <= 15)
    return QStringLiteral("Select * from SOGGETTI where (TIPOSOGG='%1') and %2")
        .arg(QChar(soggetti[quale - 11]))
        .arg(nc);
  return {};
}

TFrameTabelleLookup_RK::TFrameTabelleLookup_RK(TDM_RK& dm, QObject* parent)
    : QObject(parent), dm_(dm) {
  setObjectName(QStringLiteral("TFrameTabelleLookup_RK"));
  // The datasets exist from here on and are refilled in place, so a pointer got from Tabella can
  // be bound before the first filling.
  qLookBancheCli_ = std::make_unique<QueryDataSet>(dm_.Connessione);
  for (const QString& n : NomiTabelle())
    if (n != QLatin1String("QLookBancheCli")) tabelle_[n] = std::make_unique<MemTable>();
}

TFrameTabelleLookup_RK::~TFrameTabelleLookup_RK() = default;

DataSet* TFrameTabelleLookup_RK::Tabella(const QString& nome) {
  if (nome == QLatin1String("QLookBancheCli")) return qLookBancheCli_.get();
  const auto it = tabelle_.find(nome);
  return it == tabelle_.end() ? nullptr : it->second.get();
}

bool TFrameTabelleLookup_RK::InitTabelle(int quale, const QString& sq) {
  // 1.
  if (quale < 0 || quale >= NomiTabelle().size()) return false;
  errore_.clear();
  const QString predefinita = Istruzione(quale);
  const QString sql = sq.isEmpty() ? predefinita : sq;
  // 2.
  if (quale == 1) {
    qLookBancheCli_->Close();
    qLookBancheCli_->SetSQL(sql);
    if (!qLookBancheCli_->Open()) errore_ = qLookBancheCli_->UltimoErrore();
    return errore_.isEmpty();
  }
  // 3. The fields are the code table's own, whatever statement fills the rows.
  MemTable& t = *tabelle_.at(NomiTabelle().at(quale));
  t.Close();
  // Done once per table: later fillings keep these fields, also when `sq` selects other columns.
  if (t.FieldCount() == 0) {
    QueryDataSet struttura(dm_.Connessione);
    struttura.SetSQL(predefinita);
    // The rows are not used here, just the field definitions.
    struttura.MaxRows = 1;
    if (!struttura.Open()) {
      errore_ = struttura.UltimoErrore();
      return false;
    }
    t.CopiaStruttura(struttura);
  }
  if (!t.Open()) {
    errore_ = t.UltimoErrore();
    return false;
  }
  const QString esito = TrasferisciQueryInDataSet(sql, dm_.Connessione, t, QStringLiteral("FIRST"),
                                                  1, 1, QStringLiteral("NOGAUGE"), nullptr, -1);
  // A result other than "OK" is the error text; rows copied before the failure are cleared so that
  // no partial list is offered.
  if (esito != QLatin1String("OK")) {
    errore_ = esito;
    t.EmptyTable();
    return false;
  }
  return true;
}

}  // namespace orv
