#include "platform/dataset/OrdineRighe.h"

#include <algorithm>
#include <cstdint>

namespace orv {

namespace {

// A full block is split in two; appends fill the last one up to here.
constexpr size_t kMassimo = 256;

template <typename T>
int Segno(const T& x, const T& y) {
  return x < y ? -1 : (y < x ? 1 : 0);
}

// NULL 0, numbers 1, text 2, blobs 3.
int Classe(const ValoreOrdine& v) {
  switch (v.index()) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: return 3;
  }
}

int ConfrontaValori(const ValoreOrdine& a, const ValoreOrdine& b) {
  // Values of one kind first: the keys of one field mostly are.
  if (a.index() == b.index()) {
    switch (a.index()) {
      case 0: return 0;
      case 1: return Segno(std::get<1>(a), std::get<1>(b));
      case 2: return Segno(std::get<2>(a), std::get<2>(b));
      case 3: return std::get<3>(a).compare(std::get<3>(b));
      default: return Segno(std::get<4>(a), std::get<4>(b));
    }
  }
  const int ca = Classe(a), cb = Classe(b);
  if (ca != cb) return ca < cb ? -1 : 1;
  switch (ca) {
    case 0:
      return 0;
    case 1:
      if (a.index() == 1 && b.index() == 1) return Segno(std::get<1>(a), std::get<1>(b));
      return Segno(a.index() == 1 ? double(std::get<1>(a)) : std::get<2>(a),
                   b.index() == 1 ? double(std::get<1>(b)) : std::get<2>(b));
    case 2:
      return std::get<3>(a).compare(std::get<3>(b));
    default:
      return Segno(std::get<4>(a), std::get<4>(b));
  }
}

}  // namespace

ValoreOrdine ValoreOrdineDa(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UnknownType:
      return {};
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
      return v.toLongLong();
    case QMetaType::Double:
      return v.toDouble();
    case QMetaType::QByteArray:
      return v.toByteArray();
    default: {
      if (v.isNull()) return {};
      const QString t = v.toString();
      // Codes are mostly ASCII, whose UTF-8 is the same bytes.
      std::string ascii(size_t(t.size()), '\0');
      for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= 0x80) {
          const QByteArray testo = t.toUtf8();
          return std::string(testo.constData(), size_t(testo.size()));
        }
        ascii[size_t(i)] = char(c);
      }
      return ascii;
    }
  }
}

int ConfrontaOrdine(const ChiaveOrdine& a, const ChiaveOrdine& b) {
  if (a.campi > 0 && b.campi > 0)
    if (const int c = ConfrontaValori(a.primo, b.primo)) return c;
  const size_t n = std::min(a.altri.size(), b.altri.size());
  for (size_t k = 0; k < n; ++k)
    if (const int c = ConfrontaValori(a.altri[k], b.altri[k])) return c;
  return Segno(a.rowid, b.rowid);
}

// Rows and keys stay in the slot they were put in; the order is a short list of slots, so that
// a row put in its place shifts two bytes per row after it, not its key.
struct OrdineRighe::Blocco {
  std::vector<qint64> rowid;          // by slot
  std::vector<ChiaveOrdine> chiavi;   // by slot, in a table with keys
  std::vector<std::uint16_t> ordine;  // the slots in the rows' order
  size_t indice = 0;                  // its place among the blocks

  int righe() const { return int(ordine.size()); }
  qint64 rowidAt(int i) const { return rowid[ordine[size_t(i)]]; }
  const ChiaveOrdine& chiaveAt(int i) const { return chiavi[ordine[size_t(i)]]; }
  // The place of a slot in the order.
  int dove(std::uint16_t slot) const {
    return int(std::find(ordine.begin(), ordine.end(), slot) - ordine.begin());
  }
};

// Room for a full block and the row that splits it, so that filling one moves nothing.
std::unique_ptr<OrdineRighe::Blocco> OrdineRighe::NuovoBlocco() const {
  auto b = std::make_unique<Blocco>();
  b->rowid.reserve(kMassimo + 1);
  b->ordine.reserve(kMassimo + 1);
  if (conChiavi_) b->chiavi.reserve(kMassimo + 1);
  return b;
}

OrdineRighe::OrdineRighe() { clear(); }
OrdineRighe::~OrdineRighe() = default;

void OrdineRighe::clear(bool conChiavi) {
  conChiavi_ = conChiavi;
  blocchi_.clear();
  blocchi_.push_back(NuovoBlocco());
  inizi_.assign(1, 0);
  separatori_.assign(conChiavi ? 1 : 0, ChiaveOrdine());
  righe_ = 0;
  ultimo_ = 0;
  dove_.clear();
  dovePronto_ = false;
}

int OrdineRighe::bloccoDi(int posizione) const {
  const auto contiene = [&](int b) {
    const int inizio = inizi_[size_t(b)];
    return posizione >= inizio && posizione < inizio + blocchi_[size_t(b)]->righe();
  };
  if (ultimo_ < int(blocchi_.size()) && contiene(ultimo_)) return ultimo_;
  if (ultimo_ + 1 < int(blocchi_.size()) && contiene(ultimo_ + 1)) return ++ultimo_;
  // The last block whose first row is not after the position. Only an empty list keeps an empty
  // block, so the blocks' first positions strictly grow.
  const auto dopo = std::upper_bound(inizi_.begin(), inizi_.end(), posizione);
  ultimo_ = std::max(0, int(dopo - inizi_.begin()) - 1);
  return ultimo_;
}

qint64 OrdineRighe::at(int posizione) const {
  if (posizione < 0 || posizione >= righe_) return -1;
  const size_t k = size_t(bloccoDi(posizione));
  return blocchi_[k]->rowidAt(posizione - inizi_[k]);
}

int OrdineRighe::indexOf(qint64 rowid) const {
  if (!dovePronto_) {
    dove_.clear();
    dove_.reserve(righe_);
    for (const auto& b : blocchi_)
      for (qint64 r : b->rowid) dove_.insert(r, b.get());
    dovePronto_ = true;
  }
  const Blocco* b = dove_.value(rowid, nullptr);
  if (!b) return -1;
  const auto slot = std::find(b->rowid.begin(), b->rowid.end(), rowid);
  if (slot == b->rowid.end()) return -1;
  return inizi_[b->indice] + b->dove(std::uint16_t(slot - b->rowid.begin()));
}

int OrdineRighe::lowerBound(qint64 rowid) const {
  // The first block whose last rowid is not less than `rowid`.
  const auto b = std::lower_bound(blocchi_.begin(), blocchi_.end(), rowid,
                                  [](const std::unique_ptr<Blocco>& k, qint64 r) {
                                    return k->ordine.empty() || k->rowidAt(k->righe() - 1) < r;
                                  });
  if (b == blocchi_.end()) return righe_;
  const Blocco& k = **b;
  int basso = 0, alto = k.righe();
  while (basso < alto) {
    const int mezzo = (basso + alto) / 2;
    if (k.rowidAt(mezzo) < rowid)
      basso = mezzo + 1;
    else
      alto = mezzo;
  }
  return inizi_[size_t(b - blocchi_.begin())] + basso;
}

int OrdineRighe::lowerBound(const ChiaveOrdine& chiave) const {
  if (!conChiavi_) return righe_;
  // The last block whose separator is not after `chiave`, then the row within it.
  const auto s = std::upper_bound(separatori_.begin() + 1, separatori_.end(), chiave,
                                  [](const ChiaveOrdine& c, const ChiaveOrdine& separatore) {
                                    return ConfrontaOrdine(c, separatore) < 0;
                                  });
  const size_t b = size_t(s - separatori_.begin()) - 1;
  const Blocco& k = *blocchi_[b];
  int basso = 0, alto = k.righe();
  while (basso < alto) {
    const int mezzo = (basso + alto) / 2;
    if (ConfrontaOrdine(k.chiaveAt(mezzo), chiave) < 0)
      basso = mezzo + 1;
    else
      alto = mezzo;
  }
  return inizi_[b] + basso;
}

void OrdineRighe::rinumera(size_t da) {
  inizi_.resize(blocchi_.size());
  for (size_t i = da; i < blocchi_.size(); ++i) {
    blocchi_[i]->indice = i;
    inizi_[i] = i == 0 ? 0 : inizi_[i - 1] + blocchi_[i - 1]->righe();
  }
}

void OrdineRighe::dividi(size_t indice) {
  Blocco& pieno = *blocchi_[indice];
  auto primo = NuovoBlocco();
  auto secondo = NuovoBlocco();
  const int meta = pieno.righe() / 2;
  for (int i = 0; i < pieno.righe(); ++i) {
    Blocco& verso = i < meta ? *primo : *secondo;
    const std::uint16_t slot = pieno.ordine[size_t(i)];
    verso.ordine.push_back(std::uint16_t(verso.rowid.size()));
    verso.rowid.push_back(pieno.rowid[slot]);
    if (conChiavi_) verso.chiavi.push_back(std::move(pieno.chiavi[slot]));
  }
  if (dovePronto_) {
    for (qint64 r : primo->rowid) dove_[r] = primo.get();
    for (qint64 r : secondo->rowid) dove_[r] = secondo.get();
  }
  if (conChiavi_)
    separatori_.insert(separatori_.begin() + std::ptrdiff_t(indice) + 1, secondo->chiaveAt(0));
  blocchi_[indice] = std::move(primo);
  blocchi_.insert(blocchi_.begin() + std::ptrdiff_t(indice) + 1, std::move(secondo));
  rinumera(indice);
}

void OrdineRighe::append(qint64 rowid, ChiaveOrdine chiave) {
  if (size_t(blocchi_.back()->righe()) >= kMassimo) {
    blocchi_.push_back(NuovoBlocco());
    if (conChiavi_) separatori_.push_back(chiave);
    rinumera(blocchi_.size() - 1);
  }
  insert(righe_, rowid, std::move(chiave));
}

void OrdineRighe::insert(int posizione, qint64 rowid, ChiaveOrdine chiave) {
  posizione = std::clamp(posizione, 0, righe_);
  // At the end: the last block, which also holds an empty list's first row.
  size_t k = posizione == righe_ ? blocchi_.size() - 1 : size_t(bloccoDi(posizione));
  // A key before a block's separator goes at the end of the block before it.
  if (conChiavi_ && k > 0 && posizione == inizi_[k] && ConfrontaOrdine(chiave, separatori_[k]) < 0)
    --k;
  Blocco* b = blocchi_[k].get();
  const std::uint16_t slot = std::uint16_t(b->rowid.size());
  b->rowid.push_back(rowid);
  if (conChiavi_) b->chiavi.push_back(std::move(chiave));
  b->ordine.insert(b->ordine.begin() + (posizione - inizi_[k]), slot);
  ++righe_;
  if (dovePronto_) dove_.insert(rowid, b);
  for (size_t i = k + 1; i < inizi_.size(); ++i) ++inizi_[i];
  if (size_t(b->righe()) > kMassimo) dividi(k);
}

void OrdineRighe::removeAt(int posizione) {
  if (posizione < 0 || posizione >= righe_) return;
  const size_t k = size_t(bloccoDi(posizione));
  Blocco& b = *blocchi_[k];
  const int dentro = posizione - inizi_[k];
  const std::uint16_t slot = b.ordine[size_t(dentro)];
  if (dovePronto_) dove_.remove(b.rowid[slot]);
  b.ordine.erase(b.ordine.begin() + dentro);
  // The last slot fills the one left free.
  const std::uint16_t ultimo = std::uint16_t(b.rowid.size() - 1);
  if (slot != ultimo) {
    b.ordine[size_t(b.dove(ultimo))] = slot;
    b.rowid[slot] = b.rowid[ultimo];
    if (conChiavi_) b.chiavi[slot] = std::move(b.chiavi[ultimo]);
  }
  b.rowid.pop_back();
  if (conChiavi_) b.chiavi.pop_back();
  --righe_;
  if (b.ordine.empty() && blocchi_.size() > 1) {
    blocchi_.erase(blocchi_.begin() + std::ptrdiff_t(k));
    if (conChiavi_) separatori_.erase(separatori_.begin() + std::ptrdiff_t(k));
    rinumera(k);
    ultimo_ = 0;
  } else {
    for (size_t j = k + 1; j < inizi_.size(); ++j) --inizi_[j];
  }
}

}  // namespace orv
