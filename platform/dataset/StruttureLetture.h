#pragma once
// What an open learns of its statement's columns: their fields and which are fixed-width CHAR.
// The driver answers each record() with one catalogue read per scaled numeric column, so an
// owner that opens the same statements again and again on one connection (the document data
// module's lookups and loads, dozens of times a document) keeps them here, by database and
// statement text (with the connection's name). A save by keys keeps here the columns of the
// relation it writes, likewise. Each is noted with the connection's count of structure changes
// (CambiStruttura.h) and learnt again once that moved; Dimentica forgets them all.
#include <QString>
#include <QStringList>
#include <QVector>
#include <map>

#include "platform/dataset/DataSet.h"

namespace orv {

class StruttureLetture {
 public:
  struct Struttura {
    QVector<CampoDataSet> campi;
    QVector<bool> charFisse;
    quint64 cambi = 0;  // the connection's structure changes when it was read
  };
  // A table's or view's columns by position, as the catalogue gives them.
  struct Relazione {
    QStringList colonne;
    bool vista = false;
    quint64 cambi = 0;
  };
  const Struttura* Trova(const QString& chiave) const {
    const auto s = strutture_.find(chiave);
    return s == strutture_.end() ? nullptr : &s->second;
  }
  const Struttura& Metti(const QString& chiave, Struttura s) {
    return strutture_.insert_or_assign(chiave, std::move(s)).first->second;
  }
  const Relazione* TrovaRelazione(const QString& chiave) const {
    const auto r = relazioni_.find(chiave);
    return r == relazioni_.end() ? nullptr : &r->second;
  }
  const Relazione& MettiRelazione(const QString& chiave, Relazione r) {
    return relazioni_.insert_or_assign(chiave, std::move(r)).first->second;
  }
  void Dimentica() {
    strutture_.clear();
    relazioni_.clear();
  }

 private:
  std::map<QString, Struttura> strutture_;
  std::map<QString, Relazione> relazioni_;
};

}  // namespace orv
