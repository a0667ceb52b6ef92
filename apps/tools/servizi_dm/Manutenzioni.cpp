#include "apps/tools/servizi_dm/Manutenzioni.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlRecord>

#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "jobs/QueryDati.h"
#include "jobs/ServiziManutenzioni.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::servizi_dm {

const char UsoManutenzioni[] =
    "  scadenze-contratto <id>\n"
    "  scadenze-ricalcola [--contratto ID] [--cliente ID] [--impianto ID]\n";

namespace {

namespace st = orv::strumento;

const QStringList kComandi = {"scadenze-contratto", "scadenze-ricalcola"};

qint64 Id(const QString& testo, const char* cosa) {
  bool ok = false;
  const qint64 n = testo.toLongLong(&ok);
  if (!ok)
    throw ArgomentiErrati{QString::fromLatin1(cosa) + QStringLiteral(" non numerico: ") + testo};
  return n;
}

void Quanti(const QString& comando, const QStringList& p, int minimo, int massimo) {
  if (p.size() < minimo || p.size() > massimo)
    throw ArgomentiErrati{QStringLiteral("numero di argomenti errato per ") + comando};
}

// Empty texts print as null, as the other commands print them.
QJsonValue Valore(const QVariant& v) {
  if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
    return QJsonValue::Null;
  return st::InJson(v);
}

// The contract's SCADMANUT rows with every column the generators write.
QJsonArray RigheContratto(const QSqlDatabase& db, qint64 contratto) {
  QueryDati q(db,
              "select ID, ID_CONTRATTO, ID_IMPIANTO, ID_CAPOIMPIANTO, ID_OPERAZIONE, ID_CLIENTE, "
              "ID_INDIRIZZO, ID_INCARICO, STATO, CATEG_SCAD, CATEGDESCR_SCAD, DESCRIZIONE, "
              "URGENZA, PERIODO, PERIODO_ANNO, DATA_PREVISTA, DATA_MAX, DURATA_PREV from "
              "SCADMANUT where ID_CONTRATTO = ? order by CATEG_SCAD, ID_IMPIANTO, ID_OPERAZIONE, "
              "PERIODO_ANNO, PERIODO, ID",
              {contratto});
  const QSqlRecord r = q.query().record();
  QJsonArray a;
  while (q.next()) {
    QJsonObject o;
    for (int i = 0; i < r.count(); ++i) {
      QVariant v = q.value(i);
      if (r.fieldName(i) == QLatin1String("DURATA_PREV")) v = v.toDouble();
      o.insert(r.fieldName(i), Valore(v));
    }
    a.append(o);
  }
  return a;
}

}  // namespace

bool ComandoManutenzioni(const QString& comando) { return kComandi.contains(comando); }

void ControllaManutenzioni(const QString& c, const QStringList& p, const OpzioniManutenzioni& o) {
  if ((o.conContratto || o.conCliente || o.conImpianto) && c != QLatin1String("scadenze-ricalcola"))
    throw ArgomentiErrati{
        QStringLiteral("--contratto, --cliente e --impianto valgono solo per scadenze-ricalcola")};
  if (c == QLatin1String("scadenze-contratto")) {
    Quanti(c, p, 1, 1);
    Id(p[0], "contratto");
  } else if (c == QLatin1String("scadenze-ricalcola")) {
    Quanti(c, p, 0, 0);
    if (o.conContratto) Id(o.contratto, "contratto");
    if (o.conCliente) Id(o.cliente, "cliente");
    if (o.conImpianto) Id(o.impianto, "impianto");
  }
}

std::optional<QJsonObject> EseguiManutenzioni(TDM_RK& dm, const QString& c, const QStringList& p,
                                              const OpzioniManutenzioni& o, QString& errore) {
  const QSqlDatabase& db = dm.Connessione;
  IManutenzioniDM& m = dm.servizio<IManutenzioniDM>();
  if (c == QLatin1String("scadenze-contratto")) {
    const qint64 id = Id(p[0], "contratto");
    QueryDataSet q(db);
    q.SetSQL(QStringLiteral("select * from CONTRATTI where PROGRESSIVO = :P0"));
    q.SetParametro(QStringLiteral("P0"), id);
    if (!q.Open()) throw ErroreDati(q.UltimoErrore());
    if (q.IsEmpty()) {
      errore = QStringLiteral("Contratto non trovato: ") + p[0];
      return std::nullopt;
    }
    MemTable contratto;
    contratto.CopiaStruttura(q);
    contratto.Open();
    CopiaDataSet(contratto, q, QStringLiteral("NOGAUGE"), false);
    contratto.First();
    // "Button1", then "Salva": the card's before-post regenerates the invoicing row from the
    // record, which is then written with its PROXFATT.
    m.GeneraScadenzeContratto(&contratto, id);
    InTransazione(db, [&] {
      m.GeneraScadenzeFatturazioneContratti(&contratto, id);
      EseguiDati(db, "update CONTRATTI set PROXFATT = ? where PROGRESSIVO = ?",
                 {contratto.Value(QStringLiteral("PROXFATT")), id});
    });
    if (!contratto.Post()) throw ErroreDati(contratto.UltimoErrore());
    QueryDati letto(db, "select PROXFATT from CONTRATTI where PROGRESSIVO = ?", {id});
    const QVariant prossima = letto.next() ? letto.value(0) : QVariant();
    return QJsonObject{{"PROXFATT", Valore(prossima)}, {"righe", RigheContratto(db, id)}};
  }
  // scadenze-ricalcola
  const qint64 contratto = o.conContratto ? Id(o.contratto, "contratto") : 0;
  const qint64 cliente = o.conCliente ? Id(o.cliente, "cliente") : 0;
  const qint64 impianto = o.conImpianto ? Id(o.impianto, "impianto") : 0;
  return QJsonObject{{"contratti", m.CalcolaScadenzeManutenzione(contratto, cliente, impianto)}};
}

}  // namespace orv::servizi_dm
