#pragma once
// The lookup tables a card binds its drop-down editors to: one memory table per code table,
// rows not marked deleted, filled on request from the main database (the customers' banks are
// a live query). The frame sits on a hidden page of the card and has no controls of its own.
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace orv {

class DataSet;
class MemTable;
class QueryDataSet;
class TDM_RK;

class TFrameTabelleLookup_RK : public QObject {
  Q_OBJECT
 public:
  explicit TFrameTabelleLookup_RK(TDM_RK& dm, QObject* parent = nullptr);
  ~TFrameTabelleLookup_RK() override;

  // The table names by `quale` (0 to 15), and the statement that fills each.
  static const QStringList& NomiTabelle();
  static QString Istruzione(int quale);

  // (Re)fills table `quale` with its statement, or with `sq` when not empty; any other quale
  // does nothing. False, the table left empty, when the statement fails (see UltimoErrore).
  bool InitTabelle(int quale, const QString& sq = QString());
  // The table of that name; null for an unknown one. QLookBancheCli is the live query.
  DataSet* Tabella(const QString& nome);
  QueryDataSet* QLookBancheCli() { return qLookBancheCli_.get(); }
  QString UltimoErrore() const { return errore_; }

 private:
  TDM_RK& dm_;
  std::map<QString, std::unique_ptr<MemTable>> tabelle_;
  std::unique_ptr<QueryDataSet> qLookBancheCli_;
  QString errore_;
};

}  // namespace orv
