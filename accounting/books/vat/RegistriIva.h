#pragma once
// The VAT registers of the official books and the annual VAT summary, without windows: the
// per-code summary, the amounts of a VAT line in the book's currency, the register's text and
// the marks a final print leaves (written only once the whole text is built, see Bollatura).
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/vat/Bollati.h"
#include "accounting/core/Periodo.h"

namespace orv::contabilita {

class StampaTesto;
class TDM;

// The facts of the VAT codes a print needs, by code (read once per print).
struct CodiceIvaStampa {
  QString descrizione;
  bool accorpa = false;
  QString esig;
};
using CodiciIvaStampa = QHash<QString, CodiceIvaStampa>;
CodiciIvaStampa LeggiCodiciIva(TDM& dm);

// The book's currency of the accounting year of `p`.
ValutaLibro ValutaDelLibro(const PeriodoScelto& p);

// One row of the summary by VAT code.
struct RigaRiepilogoIva {
  QString Codice, Descrizione;
  double Aliquota = 0;
  double Imponibile = 0, Imposta = 0, NonDeducibile = 0, Sospesa = 0, Split = 0;
};

// The summary by VAT code: rows in the order their code was first seen, as many as there are
// codes (none is dropped).
class RiepilogoIva {
 public:
  void Azzera() { righe_.clear(); }
  // Zero-rate codes marked for merging share the row "FCI" / "NS %"; amounts are first rounded
  // to the cent, halves away from zero.
  void AccumulaRiepilogoIVA(QString Codice, QString Descrizione, bool Accorpa, double Aliquota,
                            double Imponibile, double Imposta, double NonDeducibile, bool Sospesa,
                            bool Split);
  const QList<RigaRiepilogoIva>& Righe() const { return righe_; }

 private:
  QList<RigaRiepilogoIva> righe_;
};

// The amounts of one VAT line in the book's currency: taxable, its non-deductible part, VAT and
// its non-deductible part. A missing rate pair throws RifiutoStampa (already told).
struct ImportiRigaIva {
  double T = 0, TN = 0, V = 0, VN = 0;
};
ImportiRigaIva ImportiRiga(TDM& dm, const ValutaLibro& libro, const QString& valutaRiga,
                           double imponibile, double iva, double nonded);

// "T" quarter 1-4, anything else month 1-12, of the year; throws RifiutoStampa("Tipo
// intervallo non valido.") for an interval out of range.
std::pair<QDate, QDate> PeriodoIntervallo(int anno, const QString& TipoInt, int Intervallo);

struct RichiestaLibroIva {
  int libro = 0;
  QString TipoInt = QStringLiteral("T");
  int Intervallo = 1;
  bool Liquidazione = false;
  bool Effettiva = false;
  double Credito = 0;
  // False when the caller's own consent stands for ConsensoBollato (the headless switch).
  bool ChiediConsenso = true;
};

// CreaLibroIVA: the register (and the settlement when asked) on the page model. A final print
// asks ConsensoBollato first (No: nothing produced, `prodotto` false) and gives the marks to
// write in `bollatura`. Throws RifiutoStampa for "Protollazione errata. ..." and a missing
// rate, ErroreDatabase for a failing query; nothing is written by this call.
struct EsitoLibroIva {
  bool prodotto = false;
  Bollatura bollatura;
};
EsitoLibroIva CreaLibroIVA(TDM& dm, StampaTesto& s, const RichiestaLibroIva& r);

// ResocontoIVAAnnuale: the annual summary of every book of the year; writes nothing.
void ResocontoIVAAnnuale(TDM& dm, StampaTesto& s);

// The page head of the registers and the settlement: company header and title line.
void IntestazioneLibroIVA(StampaTesto& s, const QString& libro, int mese, int anno);
QString DescrizioneLibro(TDM& dm, int libro);

}  // namespace orv::contabilita
