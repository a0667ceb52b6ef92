#pragma once
// Articles of a price list answered from the price-list database through its own search, for
// the headless tools and the tests, until the price-list library is bound to the main data
// module. The answer keeps the library's contract: by "CODICE" (the prefix search on
// SIGLACODICE, or the barcode search for 13 digits) the position of the row whose SIGLACODICE
// equals the value; by "CODICE2" among the CODICE2 values, then the SIGLACODICE ones; by "*"
// (code, then second code) only an answer of exactly one row counts. At most 99 rows, as the
// library copies them.
#include <QSqlRecord>
#include <QXmlStreamWriter>

#include "core/datamodule/ServiziDM.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

class ArticoliDaListino : public IArticoliListino {
 public:
  explicit ArticoliDaListino(TDMPexoral& listini) : listini_(listini) {}

  int GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino,
                               const QString& nome_campo_ricerca,
                               const QString& valore_campo_ricerca,
                               const QString& listino_sigla_di_partenza,
                               const QString& scheda_sconto) override {
    Q_UNUSED(listino_sigla_di_partenza);
    Q_UNUSED(scheda_sconto);
    xmlres.clear();
    const QString valore = valore_campo_ricerca.trimmed();
    QList<QSqlRecord> righe;
    int posizione = -1;
    if (nome_campo_ricerca == QLatin1String("*")) {
      righe = cerca(listino, valore, false);
      if (righe.isEmpty()) righe = cerca(listino, valore, true);
      if (righe.size() == 1) posizione = 0;
    } else if (nome_campo_ricerca == QLatin1String("CODICE")) {
      righe = cerca(listino, valore, false);
      posizione = indice(righe, "SIGLACODICE", valore);
    } else if (nome_campo_ricerca == QLatin1String("CODICE2")) {
      righe = cerca(listino, valore, true);
      posizione = indice(righe, "CODICE2", valore);
      if (posizione < 0) posizione = indice(righe, "SIGLACODICE", valore);
    }
    if (posizione < 0) return -1;
    xmlres = xml(righe, listino);
    return posizione;
  }

 private:
  QList<QSqlRecord> cerca(const QString& listino, const QString& valore, bool codice2) {
    QList<QSqlRecord> righe;
    if (valore.isEmpty()) return righe;
    QueryListino q;
    if (listini_.PreparaQuery(q, QString(), listino, valore, QString(), false, 0, codice2) < 0)
      return righe;
    while (righe.size() < 99 && q.query.next()) righe << q.query.record();
    q.chiudi();
    return righe;
  }

  static int indice(const QList<QSqlRecord>& righe, const char* campo, const QString& valore) {
    for (int i = 0; i < righe.size(); ++i)
      if (righe[i].value(QLatin1String(campo)).toString().trimmed().compare(
              valore, Qt::CaseInsensitive) == 0)
        return i;
    return -1;
  }

  static QString xml(const QList<QSqlRecord>& righe, const QString& listino) {
    QString testo;
    QXmlStreamWriter w(&testo);
    w.writeStartElement(QStringLiteral("ARTICOLI"));
    w.writeStartElement(QStringLiteral("RIGHE"));
    for (const QSqlRecord& r : righe) {
      w.writeStartElement(QStringLiteral("RIGA"));
      for (int i = 0; i < r.count(); ++i) {
        const QVariant v = r.value(i);
        w.writeTextElement(r.fieldName(i).toUpper(),
                           v.metaType().id() == QMetaType::QByteArray ? QString()
                                                                      : v.toString().trimmed());
      }
      w.writeTextElement(QStringLiteral("LISTINO_PROVENIENZA"), listino);
      w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    return testo;
  }

  TDMPexoral& listini_;
};

}  // namespace orv
