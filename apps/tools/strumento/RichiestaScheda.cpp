/*
 * Plays back prepared dialog answers as a queue and builds the user record that the data module
 * carries.
 */
#include "apps/tools/strumento/RichiestaScheda.h"

#include <QJsonObject>
#include <QSqlField>
#include <QSqlRecord>

#include "platform/dataset/QueryDataSet.h"

namespace orv::strumento {

int DialoghiDaRichiesta::Dialogs(const RichiestaDialogs& r, QVariant& risultato) {
  chiesti << QJsonObject{{"tipo", r.tipo},
                         {"capt", r.capt},
                         {"input", QJsonValue::fromVariant(r.lista_input)}};
  // The question is already in chiesti by now, so an unanswered dialog is recorded too; risultato
  // stays as the caller left it.
  if (risposte.isEmpty()) return 2;
  const auto [esito, valore] = risposte.takeFirst();
  risultato = valore;
  return esito;
}

bool LeggiDialoghi(const QJsonValue& dialoghi, DialoghiDaRichiesta& d) {
  // A value that is not an array counts as an empty list and succeeds with no answers. Pairs read
  // before a malformed one stay in d.
  for (const QJsonValue& v : dialoghi.toArray()) {
    if (!v.isArray() || v.toArray().size() != 2 || !v.toArray().at(0).isDouble()) return false;
    d.risposte << qMakePair(v.toArray().at(0).toInt(), v.toArray().at(1).toVariant());
  }
  return true;
}

void ImpostaUtente(TDM_RK& dm, const QString& nome) {
  QueryDataSet q(dm.Connessione);
  q.SetSQL(QStringLiteral("select * from CASTRONE where UTENTE=:P0"));
  q.SetParametro("P0", nome);
  QSqlRecord riga;
  if (q.Open() && q.RecordCount() > 0) {
    for (int i = 0; i < q.FieldCount(); ++i) {
      const QString campo = q.Field(i).Nome;
      riga.append(QSqlField(campo, q.Value(campo).metaType()));
      riga.setValue(campo, q.Value(campo));
    }
  } else {
    // Reached when the query fails as well as when it finds no row.
    riga.append(QSqlField(QStringLiteral("UTENTE"), QMetaType(QMetaType::QString)));
    riga.setValue(0, nome);
  }
  dm.QUtente = riga;
}

}  // namespace orv::strumento
