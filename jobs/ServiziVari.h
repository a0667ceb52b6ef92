#pragma once
// Small services of the main data module: the cached plant sectors, the item and subject card
// openers, the EAN-13 check digit and the contacts XML reader.
#include <QString>
#include <memory>

#include "core/datamodule/ServiziDM.h"

namespace orv {

class MemTable;
class TDM_RK;

// A code of fewer than 12 characters becomes "8" + the code zero-padded to 11 (for the caller
// too); the check digit of its first 12 digits is made ("crea", into `c`) or compared with `c`
// (any other operation). False for a non-digit among the 12 or, when checking, a `c` that is
// not a whole number.
bool EAN13Valido(QString& s, QString& c, const QString& operazione);

// An open table with the fixed contact columns, one row per RIGA under the first RIGHE of the
// text; `quale` ("SOGGETTI", "CONTATTI", "GRUPPI") chooses the columns copied. A text that does
// not parse gives the rows read before the error (none for a malformed start).
std::unique_ptr<MemTable> FromXMLContattiToMemTable(const QString& quale, const QString& xml);

class ServiziVari : public IServiziVariDM {
 public:
  explicit ServiziVari(TDM_RK& dm);
  ~ServiziVari() override;

  bool CaricaSettori() override;
  MemTable& TMemSettori() override { return *settori_; }
  // The card opens through the card factory master data registers; without it nothing opens.
  void VisualizzaSchedaArticolo(qint64 progressivo_art, qint64 clona_articolo,
                                bool apri_connessioni) override;
  void ApriSchedaCliente(qint64 cli) override;
  // Forms the plant card's name and opens nothing, as the visit card's button always did.
  void ApriSchedaImpianto(qint64 imp) override;
  bool EAN13Valido(QString& s, QString& c, const QString& operazione) override;
  std::unique_ptr<MemTable> FromXMLContattiToMemTable(const QString& quale,
                                                      const QString& xml) override;

 private:
  TDM_RK& dm_;
  std::unique_ptr<MemTable> settori_;
};

}  // namespace orv
