#pragma once
// The visible rows of a memory table, by position: their rowids in a list cut into blocks, so
// that a row put in its place or taken out shifts one block rather than the whole list, and the
// position of a rowid is found through the block that holds it. In a table kept in an index
// order each row also carries its key (the order fields' values as SQLite holds them, then the
// rowid), so that a posted row finds its place by a binary search in memory.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace orv {

// A value as SQLite sorts it: NULL, then numbers (integer or real), then text, then blobs. Text
// is held in UTF-8, as SQLite holds it, so that comparing the bytes is its binary collation
// (and a short code stays within the key, without memory of its own to read).
using ValoreOrdine = std::variant<std::monostate, qint64, double, std::string, QByteArray>;
// A value as SQLite reads it back (IstruzioneSqlite::valore, or ComeLegato for one about to be
// bound): an integer, a real, a text, a blob or nothing.
ValoreOrdine ValoreOrdineDa(const QVariant& valore);

// The order fields' values, then the rowid: keys of distinct rows never compare equal. The first
// value is held in place, so that a search over one field reads no other memory than its text.
struct ChiaveOrdine {
  ValoreOrdine primo;
  std::vector<ValoreOrdine> altri;
  qint64 rowid = -1;
  int campi = 0;

  void aggiungi(ValoreOrdine v) {
    if (campi++ == 0)
      primo = std::move(v);
    else
      altri.push_back(std::move(v));
  }
};
// Negative, zero or positive as `a` sorts before, with or after `b` in SQLite's ORDER BY (text
// in the binary collation).
int ConfrontaOrdine(const ChiaveOrdine& a, const ChiaveOrdine& b);

class OrdineRighe {
 public:
  OrdineRighe();
  ~OrdineRighe();
  OrdineRighe(const OrdineRighe&) = delete;
  OrdineRighe& operator=(const OrdineRighe&) = delete;

  int size() const { return righe_; }
  bool isEmpty() const { return righe_ == 0; }
  // The rowid at a position (0 .. size()-1).
  qint64 at(int posizione) const;
  // The position of a rowid, -1 when it is not among the rows.
  int indexOf(qint64 rowid) const;
  // For rows kept in rowid order: the position of the first rowid not less than `rowid`.
  int lowerBound(qint64 rowid) const;
  // For rows kept in key order: the position of the first key not before `chiave`.
  int lowerBound(const ChiaveOrdine& chiave) const;

  // Empties the list; `conChiavi`: its rows will carry keys.
  void clear(bool conChiavi = false);
  bool conChiavi() const { return conChiavi_; }
  void append(qint64 rowid, ChiaveOrdine chiave = {});
  void insert(int posizione, qint64 rowid, ChiaveOrdine chiave = {});
  void removeAt(int posizione);

 private:
  struct Blocco;
  std::unique_ptr<Blocco> NuovoBlocco() const;
  // The block holding a position (0 .. size()-1).
  int bloccoDi(int posizione) const;
  // The blocks' places and first positions, from block `da` on.
  void rinumera(size_t da);
  void dividi(size_t indice);

  std::vector<std::unique_ptr<Blocco>> blocchi_;
  // Position of each block's first row, side by side: a row put in its place moves the ones of
  // the blocks after it without reading those blocks.
  std::vector<int> inizi_;
  // In a list with keys, what tells the blocks apart, side by side: every key of block k is not
  // before its separator and every key of the block before it is before it (block 0's is
  // unused). Copies, so that the search among blocks reads no block.
  std::vector<ChiaveOrdine> separatori_;
  int righe_ = 0;
  bool conChiavi_ = false;
  mutable int ultimo_ = 0;  // block of the last position asked for: rows are read in sequence
  // Block of each rowid, made when first asked and kept up to date from then on.
  mutable QHash<qint64, Blocco*> dove_;
  mutable bool dovePronto_ = false;
};

}  // namespace orv
