/*
 * Builds and inserts the job and customer rows that tests start from. A Commessa gathers the
 * column values, and the insert functions write them through ProgrammaDM::sql as bound values, so
 * database triggers run as they would for real data. The PrintTo overloads make failed GoogleTest
 * comparisons show Qt text in readable form.
 */
#pragma once
// Jobs written as the database receives them (the triggers complete the codes), on a program
// folder with the main data module.
#include <QDate>
#include <QSqlQuery>
#include <utility>
#include <QVariant>

#include "tests/support/jobs/ProgrammaDM.h"

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join(" | ").toStdString() << ']';
}

namespace orv::test {

struct Commessa {
  // Only id, parent and code lack a default: {12, 0, "12"} gives a job of customer 1 in state A,
  // opened on 1 March 2024.
  Commessa(qint64 id_, qint64 padre_, QString codice_, qint64 cliente_ = 1, QString stato_ = "A",
           QDate aperta_ = QDate(2024, 3, 1), QString descrizione_ = "Lavori",
           QString note_ = QString())
      : id(id_), padre(padre_), codice(std::move(codice_)), cliente(cliente_),
        stato(std::move(stato_)), aperta(aperta_), descrizione(std::move(descrizione_)),
        note(std::move(note_)) {}
  qint64 id, padre;
  QString codice;
  qint64 cliente;
  QString stato;
  QDate aperta;
  QString descrizione, note;
};

inline void InserisciCommessa(ProgrammaDM& p, const Commessa& c) {
  // An empty code falls back to the id as text, and the one customer id fills all four customer
  // and address columns.
  p.sql("insert into CANTIERI (ID, PARENTID, CODICESTR, STATO, COMMITTENTE, INDIRIZZOCOMMITTENTE, "
        "CLIENTEFINALE, INDIRIZZOCLIENTE, DATAAPE, DESCRIZIONE, NOTE) values (?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?)",
        {c.id, c.padre, c.codice.isEmpty() ? QString::number(c.id) : c.codice, c.stato, c.cliente,
         c.cliente, c.cliente, c.cliente, c.aperta, c.descrizione, c.note});
}

inline void InserisciSoggetto(ProgrammaDM& p, qint64 id, const QString& ragsoc,
                              qint64 padre = 0, const QString& listino = "2") {
  p.sql("insert into SOGGETTI (PROGRESSIVO, IDPADRE, RAGSOC, INDIRIZZO, CITTA, TIPOSOGG, LISTINO) "
        "values (?, ?, ?, ?, 'Padova', 'C', ?)",
        {id, padre, ragsoc, "Via " + ragsoc, listino});
}

}  // namespace orv::test
