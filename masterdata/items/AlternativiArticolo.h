#pragma once
// The alternative and complementary items of an item (its page on the item card): items dropped
// on either list, reordered, pruned and opened; one link per pair of items
// (InseArticoloAlternativoComplementare).
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include "platform/dataset/QueryDataSet.h"

namespace orv {

class Interazione;
class TDM_RK;

// Writes one link [ART1, ART2, TIPO, ORDINAMENTO] in a transaction; a link of the pair of the
// other kind takes the new kind. False, with the engine's words in `errore`, when refused.
bool InseArticoloAlternativoComplementare(const QSqlDatabase& db, const QVariantList& parametri,
                                          QString* errore = nullptr);

class AlternativiArticolo : public QObject {
  Q_OBJECT
 public:
  AlternativiArticolo(TDM_RK& dm, DataSet& articolo, QObject* parent = nullptr);

  void InitFrame();
  bool SolaLettura() const { return solaLettura_; }
  // 'A' alternatives (mutual), 'C' complementary items (owned by this item).
  QueryDataSet& Lista(QChar tipo) { return tipo == u'C' ? complementari_ : alternativi_; }
  void Aggiorna(QChar tipo);

  // A drag text of items dropped on the list of that kind; false when ignored.
  bool Drop(const QString& testo, QChar tipo);
  // A popup command by caption on the row linking `art2`; false when it did nothing.
  bool Comando(const QString& caption, QChar tipo, qint64 art2);

 private:
  Interazione& interazione() const;
  qint64 Articolo() const;

  TDM_RK& dm_;
  DataSet& articolo_;
  QueryDataSet alternativi_, complementari_;
  bool solaLettura_ = false;
};

}  // namespace orv
