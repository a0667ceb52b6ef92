#pragma once
// What the subject tests share: the master data on a copy of the current database with the
// choice dialogs answered from a list, subjects and addresses written directly.
#include <QSqlField>
#include <QSqlRecord>

#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {

class SuSoggetti : public SuArticoli {
 protected:
  // A subject (or, with `padre`, an address of one); its id. `altro` names further columns
  // whose values follow in `valori`.
  qint64 Soggetto(const QString& tipo, const QString& ragsoc, qint64 padre = 0, const QString& altro = {},
                  const QVariantList& valori = {}) {
    const qint64 id = Sql("select gen_id(GEN_SOGGETTI_ID, 1) from RDB$DATABASE").toLongLong();
    QVariantList v{id, tipo, ragsoc, padre, padre > 0 ? "INDIRIZZO AGGIUNTIVO" : "SEDE"};
    v << valori;
    Esegui("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, IDPADRE, TIPOINDIRIZZO, CANCELLATO" +
               (altro.isEmpty() ? QString() : ", " + altro) + ") values (?, ?, ?, ?, ?, 'N'" +
               QString(", ?").repeated(valori.size()) + ")",
           v);
    return id;
  }
  void Utente(const QString& campo, const QString& valore) {
    QSqlRecord r = dm.QUtente;
    if (r.indexOf(campo) < 0) r.append(QSqlField(campo, QMetaType(QMetaType::QString)));
    r.setValue(campo, valore);
    dm.QUtente = r;
  }
  // A column as stored; texts without the blanks a CHAR column pads them with.
  QVariant Colonna(qint64 id, const QString& colonna) {
    const QVariant v = Sql("select " + colonna + " from SOGGETTI where PROGRESSIVO=?", {id});
    return v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
  }
};

}  // namespace orv::test
