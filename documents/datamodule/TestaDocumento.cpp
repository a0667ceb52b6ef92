// The head's rules: its post (number text, modification mark, totals, empty VAT slots, zero
// amounts, margins), the transport VAT and the withholding tax.
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

double Arrotonda2(double v) {
  RoundMio(v, 2, QStringLiteral("V"));
  return v;
}

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

}  // namespace

void TDMDocumento_RK::CollegaCambiTesta(bool collega) {
  MemTable& testa = *Tabella("TMemTesta");
  const DataSet::EventoCampo trasporto =
      collega ? DataSet::EventoCampo([this](DataSet&, int) { TMemTestaCODIVATRASPChange(); })
              : DataSet::EventoCampo();
  const DataSet::EventoCampo ritenuta =
      collega ? DataSet::EventoCampo([this](DataSet&, int) { TMemTestaTOTIMPONIBILEChange(); })
              : DataSet::EventoCampo();
  testa.SetOnChange("TRASPORTO", trasporto);
  testa.SetOnChange("CODIVATRASP", trasporto);
  testa.SetOnChange("TOTIMPONIBILE", ritenuta);
  testa.SetOnChange("PERCENTRITENUTA", ritenuta);
}

bool TDMDocumento_RK::TMemTestaBeforePost(DataSet& d) {
  MemTable& testa = static_cast<MemTable&>(d);
  // 1. A row or an e-invoice row being edited is posted first; a refused one stops the head.
  for (const char* nome : {"TMemDett", "TMemFPA"}) {
    MemTable* t = Tabella(nome);
    if (t && InModifica(*t) && !t->Post()) {
      if (errore_.isEmpty()) errore_ = t->UltimoErrore();
      return false;
    }
  }
  // 2. Number text.
  const QString famiglia = d.Value("TIPODOC_FLAG").toString();
  if (famiglia == QLatin1String("ACQ") || famiglia == QLatin1String("RAC"))
    d.SetValue("NUMERAZIONE", d.Value("CODICE"));
  else
    d.SetValue("NUMERAZIONE",
               (d.IsNull("NUMERO") ? QString() : QString::number(d.Value("NUMERO").toInt())) +
                   d.Value("SUFFISSO").toString());
  // 3. Modification mark: 'N' at the first post, 'S' at every later one and while not stored.
  d.SetValue("_MODIFICATO", d.Value("_MODIFICATO").toString().isEmpty() ? "N" : "S");
  if (d.Value("PROGRESSIVO").toLongLong() == 0) d.SetValue("_MODIFICATO", "S");
  // 4. Totals.
  if (d.Tag == 0) dm_.CalcolaTotaleDocumento(*this);
  // 5. Empty VAT slots.
  for (int i = 1; i <= 4; ++i) {
    const QString n = QString::number(i);
    if (d.Value("CODIVA" + n).toString().isEmpty() && d.Value("DESCIVA" + n).toString().isEmpty())
      for (const char* c : {"ALIVA", "IMPO", "IVA", "TOTALE"})
        d.SetValue(QLatin1String(c) + n, QVariant());
  }
  // 6. Zero amounts; the transport fields all go, without their change events.
  if (d.Value("SPESEBOLLI").toDouble() == 0) d.SetValue("SPESEBOLLI", QVariant());
  if (d.Value("SPESEDOC").toDouble() == 0) d.SetValue("SPESEDOC", QVariant());
  if (d.Value("TRASPORTO").toDouble() == 0) {
    CollegaCambiTesta(false);
    for (const char* c : {"TRASPORTO", "CODIVATRASP", "ALIVATRASP", "IVATRASP", "TOTTRASPORTO"})
      d.SetValue(QLatin1String(c), QVariant());
    CollegaCambiTesta(true);
  }
  // 7. Margins.
  ImpostaMargini(testa, *Tabella("TMemDett"));
  return true;
}

void TDMDocumento_RK::TMemTestaCODIVATRASPChange() {
  MemTable& t = *Tabella("TMemTesta");
  if (t.Tag != 0) return;
  const QString forzata = t.Value("FORZAIVA").toString();
  if (!forzata.isEmpty() && t.Value("CODIVATRASP").toString() != forzata) {
    // The change calls this again, which then computes with the forced code.
    t.SetValue("CODIVATRASP", forzata);
    return;
  }
  CollegaCambiTesta(false);
  // The rate of the code now set: the lookup field is calculated only when the row is read.
  const double aliquota =
      Cerca("TLookIVA", "CODICE", t.Value("CODIVATRASP"), {"ALIQUOTA"}).value(0).toDouble();
  const double trasporto = t.Value("TRASPORTO").toDouble();
  const double iva = Arrotonda2(trasporto * aliquota / 100.0);
  t.SetValue("ALIVATRASP", aliquota);
  t.SetValue("IVATRASP", iva);
  t.SetValue("TOTTRASPORTO", trasporto + iva);
  CollegaCambiTesta(true);
}

void TDMDocumento_RK::TMemTestaTOTIMPONIBILEChange() {
  MemTable& t = *Tabella("TMemTesta");
  if (t.Tag == TagCaricamento || !InModifica(t)) return;
  const double percentuale = t.Value("PERCENTRITENUTA").toDouble();
  if (percentuale == 0) return;
  const double quota = t.Value("IMPOPERCRIT").toDouble();
  if (quota != 0)
    t.SetValue("CALCRITENUTASUIMPORTO", t.Value("TOTIMPONIBILE").toDouble() * quota / 100.0);
  t.SetValue("RITACC",
             Arrotonda2(t.Value("CALCRITENUTASUIMPORTO").toDouble() * percentuale / 100.0));
}

}  // namespace orv
