#pragma once
// The invoice-data and cross-border communications without windows: the interval choices, the
// working list of the period's invoices (one row per invoice and VAT summary, on a memory table
// reachable by local SQL), the row check against the counterpart's master data and the
// schema's limits, the saved list, and the two DAT20 texts (issued "E", received "R"), each
// checked against its official schema before it is written.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "accounting/core/IntestazioneDitta.h"
#include "accounting/core/Periodo.h"

namespace orv {
class MemTable;
}

namespace orv::contabilita {

class TDM;

enum class Comunicazione { Spesometro, Esterometro };

constexpr int RigaCompleta = 24;
constexpr int RigaConProblemi = 20;
// The schema's limit of invoices a file holds.
constexpr int MassimoFattureFile = 1000;

struct PeriodoComunicazione {
  QDate da, a;
  QString codice;  // "0103" ... of the working-list file name
};
// The period of an interval of the year; nullopt when it has none (1..6, the cross-border one
// 1..4).
std::optional<PeriodoComunicazione> PeriodoDi(Comunicazione c, int anno, int intervallo);

// The interval dialog's items for the year text and the preselected one (`oggi`: the day the
// cross-border dialog opens).
QStringList VociIntervallo(Comunicazione c, const QString& anno, const QDate& oggi, QString* preselezione);
// The interval of a chosen text (-1 when it is not a number); false with "Tipo intervallo non
// valido." when it has no period.
int IntervalloDaTesto(const QString& testo);

// The fixed lists of the grid's editors.
const QStringList& TipiDocumentoDatiFattura();
const QStringList& NatureIva();
const QStringList& EsigibilitaIva();

class ElencoDatiFattura {
 public:
  ElencoDatiFattura(TDM& dm, Comunicazione c, const PeriodoScelto& p, int Intervallo);
  ~ElencoDatiFattura();

  MemTable& Elenco() const { return *elenco_; }
  Comunicazione Tipo() const { return tipo_; }
  int Intervallo() const { return intervallo_; }

  // The chart of accounts in memory, by full code.
  void CaricaPDC();
  const QHash<QString, QVariantMap>& LocPDC() const { return pdc_; }
  // The opening: the chart, then the saved list or a new one from the journal (`avviso`: why a
  // saved list could not be read).
  void Apri(QString* avviso = nullptr);
  void ElaboraNuovoElenco();
  // The working-list file, its folder created when missing.
  QString GetNameFile() const;
  bool Salva(QString* errore) const;
  // False, the list untouched, when there is no saved list or it cannot be read (the reason in
  // `errore`).
  bool CaricaSalvato(QString* errore = nullptr);

  // The check of one row's invoice fields (Problemi 24 or 20) and its counterpart's fields.
  QVariantMap ControllaRiga(const QString& tipo, const QString& csp, const QString& tipoDocPa,
                            const QDate& dfatt, const QString& nfatt) const;

  struct Esito {
    QString fileE, fileR;  // empty: not written
    QStringList messaggi;
    QString errore;        // set: nothing written
  };
  // "XML": both texts into `cartella`; `avviso` shows each message as it arises.
  Esito ScriviXML(const QString& cartella, const std::function<void(const QString&)>& avviso = {}) const;
  // "IT" + fiscal code + "_DF_" + P + "E.xml"/"R.xml".
  QString NomeFileComunicazione(const QString& cartella, bool emesse) const;
  QString ProgressivoInvio(bool emesse) const;

 private:
  void sostituisciRighe(const QVector<QVector<QVariant>>& righe);
  TDM& dm_;
  Comunicazione tipo_;
  PeriodoScelto periodo_;
  int intervallo_;
  IntestazioneDitta ditta_;
  std::unique_ptr<MemTable> elenco_;
  QHash<QString, QVariantMap> pdc_;
};

// LudrafinRK --dati-fattura <folder> spesometro|esterometro <intervallo>
// elenco|ricostruisci|salva|xml [--anno AAAA]; exit 0, refused 1 ({"errore"}), bad arguments 2.
int EseguiDatiFatturaDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
