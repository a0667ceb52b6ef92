#pragma once
// The quote import of the outside estimating product: a quote file (.qvx) with its chapters twin
// (.QVS) read into memory tables, the job tree of the quote created in CANTIERI, the general
// costs spread over the jobs, then one quotation document per job, each saved by its window's
// save. No windows here: the customer chooser, the choice dialogs and the progress go through
// the main data module.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include "core/datamodule/TDM_RK.h"
#include "einvoice/ArticoliSpeciali.h"
#include "einvoice/ScaricamentiDM.h"
#include "platform/dataset/MemTable.h"

namespace orv {

// A number of the quote files: every "," dropped (thousands), "." the decimal point; a text that
// is no number gives 0.
double NumeroXQ5(QStringView testo);

// The captions of the two choices, in their order.
const QStringList& StruttureXQ5();
const QStringList& RipartizioniXQ5();

// The job path of a quote line for structure `struttura` (0-6): the main code, then the parts
// the structure names, empty parts left out, joined by ".".
QString PercorsoCommessaXQ5(const QString& principale, int struttura, const QString& capitolo,
                            const QString& fase);

class ImportazionePreventivoXQ5 : public IImportazionePreventivi {
 public:
  explicit ImportazionePreventivoXQ5(TDM_RK& dm);

  void ChiudiTabelle() override;
  void CreaArticoliSpeciali() override { articoli_.CreaArticoliSpeciali(); }
  // DOC_XQ5 holds the rows to turn into documents afterwards, each with its job's id; empty
  // when the user gave up or the import was cancelled (the reason told).
  void PreImportXQ5(const QString& file) override;
  // One "OFF" document per job of DOC_XQ5, in its order; their ids in Documenti().
  void CreaDocumentiXQ5() override;

  // The job of the path for the customer, created with its missing parents (top down) when
  // not found. Throws ErroreDati on a database error.
  qint64 GetIDCommessa(const QString& commessa, const QString& descrizione, qint64 idcommittente);
  // The description a new job of the path gets: its chapter's or phase's, else the key itself.
  QString GetDescrCommessa(const QString& commessa);

  MemTable DOC_XQ5, CAP_XQ5, FASI_XQ5, Percentuali;
  int tipo_struct = -1;
  int tipo_ripa = 0;
  // The documents the last CreaDocumentiXQ5 saved, in order.
  const QList<qint64>& Documenti() const { return documenti_; }
  ArticoliSpeciali& Articoli() { return articoli_; }
  ScaricamentiDM& Scaricamenti() { return scaricamenti_; }

 private:
  struct Testata;
  bool LeggiTestata(const QStringList& righe, Testata& t);
  void LeggiCapitoliXQ5(const QString& gemello);
  void LeggiFasiXQ5();
  void LeggiRigheXQ5(const QStringList& righe, const Testata& t, const QString& principale);
  void AggiungiRigaXQ5(const QString& commessa, const QString& tipo, int tipo_int,
                       const QString& commessa_ov, double qta, double costoun, double przun,
                       const QString& descr, const QString& codice, const QString& listino);
  void SommaRigaXQ5(const QString& commessa, const QString& tipo, int tipo_int, double qta,
                    double costoun, double przun);
  void CreaCommesse(const Testata& t, const QString& principale, qint64 cliente);
  void ScriviPercentuale(const QString& commessa, const QString& commessa_ov, double perc,
                         bool imponi);
  void CalcolaPercentuali(qint64 cliente);
  void AggiungiSpeseGenerali(const Testata& t);
  void Annulla(const QString& motivo);
  // The items linked to the material rows' codes, read in a few statements (price list and
  // code as ChiaveArticolo makes them).
  QHash<QString, qint64> ArticoliCollegati();
  int NuovaRiga() { return ultimaRiga_ += 10; }

  TDM_RK& dm_;
  ArticoliSpeciali articoli_;
  ScaricamentiDM scaricamenti_;
  QList<qint64> documenti_;
  int ultimaRiga_ = 0;
  // Rows summed per job path and letter: where each one is.
  QHash<QString, DataSet::Bookmark> somme_;
};

// The subject chooser answered with one subject, as a person picking it would: for the
// headless tool and the tests.
class SoggettoScelto : public ISelezioneSoggetti {
 public:
  SoggettoScelto(TDM_RK& dm, qint64 soggetto) : dm_(dm), soggetto_(soggetto) {}
  int SelezionaSoggetto(const QVariant& flags, const QString& ragsoc, const QString& telefono,
                        const QString& provincia, const QString& citta, const QString& cap,
                        const QString& indirizzo) override;
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) override;
  // What the import asked it to pre-fill: name, phone, province, city, postcode, address.
  QStringList richiesta;

 private:
  TDM_RK& dm_;
  qint64 soggetto_;
};

}  // namespace orv
