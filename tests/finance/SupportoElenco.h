#pragma once
// What the document list's and the commission settlement's tests share: a program folder with a
// copy of the current main database and small inserts of types, jobs, subjects and documents.
#include <gtest/gtest.h>

#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>

#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace orv::test {

using CampiDoc = QList<QPair<QString, QVariant>>;

class SupportoElenco : public ::testing::Test {
 protected:
  SupportoElenco() { RegistraServiziAnagrafiche(p.dm()); }

  void tipo(const QString& codice, const QString& flag, const QString& categoria,
            const QString& escludi = "N", const QString& tipoPA = "") {
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, ESCLUDI, "
          "TIPODOCPA, NUMERAZIONE, CANCELLATO) values (?, ?, ?, ?, ?, ?, ?, 'N')",
          {codice, "Tipo " + codice, flag, categoria, escludi, tipoPA, codice});
    flag_[codice] = flag;
  }
  // A job; its codes come from the parent's as the database makes them.
  void cantiere(qint64 id, qint64 padre, const QString& codice) {
    p.sql("insert into CANTIERI (ID, PARENTID, CODICESTR, DESCRIZIONE) values (?, ?, ?, ?)",
          {id, padre, codice, "Cantiere " + codice});
  }
  void soggetto(qint64 id, const QString& ragsoc, const QString& tipo = "C") {
    p.sql("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, INDIRIZZO, CITTA, PROV, CAP, "
          "PROVVBASE) values (?, ?, ?, 'VIA ROMA 1', 'MILANO', 'MI', '20100', 7.5)",
          {id, ragsoc, tipo});
  }
  // A document head; NUMERO is its id unless given.
  void documento(qint64 id, const QString& tipo, const QDate& emissione, const CampiDoc& altri = {}) {
    QStringList campi = {"PROGRESSIVO", "TIPODOC", "TIPODOC_FLAG", "DATAEMISS"};
    QVariantList valori = {id, tipo, flag_.value(tipo), emissione.isValid() ? QVariant(emissione)
                                                                          : QVariant(QMetaType(QMetaType::QDate))};
    bool numero = false, creazione = false;
    for (const auto& [c, v] : altri) {
      campi << c;
      valori << v;
      numero = numero || c == "NUMERO";
      creazione = creazione || c == "DATACREAZ";
    }
    if (!numero) {
      campi << "NUMERO";
      valori << id;
    }
    if (!creazione) {
      campi << "DATACREAZ";
      valori << (emissione.isValid() ? QVariant(emissione) : QVariant(QMetaType(QMetaType::QDate)));
    }
    p.sql("insert into DOCT (" + campi.join(", ") + ") values (" +
              QStringList(campi.size(), "?").join(", ") + ")",
          valori);
  }
  // A field of the logged user's row.
  void utente(const QString& campo, const QVariant& valore) {
    QSqlRecord& r = p.dm().QUtente;
    if (r.indexOf(campo) < 0) r.append(QSqlField(campo, QMetaType(QMetaType::QString)));
    r.setValue(campo, valore);
  }

  ProgrammaDM p;
  QHash<QString, QString> flag_;
};

}  // namespace orv::test
