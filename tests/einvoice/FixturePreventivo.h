#pragma once
// Small quote files of the outside estimating product, written by the tests and the benchmark:
// the head, quote lines and the chapters twin, each value at its column.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace orv::test {

// A fixed-width line: each value written from its 1-based column.
inline QString Riga(std::initializer_list<std::pair<int, QString>> campi) {
  QString r;
  for (const auto& [inizio, valore] : campi) {
    if (r.size() < inizio - 1 + valore.size()) r.resize(inizio - 1 + valore.size(), u' ');
    r.replace(inizio - 1, valore.size(), valore);
  }
  return r;
}

struct Testa {
  QString commessa = "main", descrizione = "impianto elettrico villa";
  QString ore = "10", mano_costo = "200", mano_prezzo = "300";
  QString trasporto_costo, trasporto_prezzo, km;
  QString Testo() const {
    return Riga({{1, commessa},
                 {26, "Verdi Mario"},
                 {76, "Via Roma 3"},
                 {116, "38100"},
                 {121, "Trento"},
                 {161, "0461 55"},
                 {201, descrizione},
                 {286, ore},
                 {375, trasporto_costo},
                 {405, mano_costo},
                 {420, mano_prezzo},
                 {555, km},
                 {630, trasporto_prezzo}});
  }
};

struct Linea {
  QString tipo, capitolo, fase, codice, listino, qta, prezzo, costo;
  QString Testo() const {
    return Riga({{21, fase},
                 {101, tipo},
                 {102, codice},
                 {122, prezzo},
                 {142, qta},
                 {157, listino},
                 {213, costo},
                 {233, capitolo}});
  }
};

inline Linea M(const char* cap, const char* qta = "2", const char* prezzo = "10", const char* costo = "6",
        const char* codice = "ART1") {
  return {"M", cap, "", codice, "SONEPAR", qta, prezzo, costo};
}
inline Linea O(const char* cap, const char* ore, const char* fase = "") {
  return {"O", cap, fase, "", "", ore, "0", "0"};
}

inline QString Capitolo(const QString& id, const QString& descr, char tipo = 'C') {
  return Riga({{1, id}, {41, descr}, {141, QString(QChar(tipo))}});
}

// Writes <nome>.qvx and its twin <nome>.QVS into the folder; the quote's path.
inline QString ScriviPreventivo(const QString& cartella, const QString& nome, const Testa& t,
                                const QList<Linea>& righe, const QStringList& capitoli = {}) {
  QStringList testo{t.Testo()};
  for (const Linea& l : righe) testo << l.Testo();
  const QString qvx = QDir(cartella).filePath(nome + ".qvx");
  QFile f(qvx);
  if (f.open(QIODevice::WriteOnly)) f.write(testo.join("\r\n").toUtf8());
  QFile g(QDir(cartella).filePath(nome + ".QVS"));
  if (g.open(QIODevice::WriteOnly)) g.write(capitoli.join("\r\n").toLatin1());
  return qvx;
}

}  // namespace orv::test
