#pragma once
// The wholesaler edition's list update: the brand registry AZIENDE<g> rebuilt at most once a day
// from the brand and list-date files, the user's conditions (general and own discounts and net
// prices) merged and stored in TABSCO<g> once a day, and each brand's price file priced with those
// conditions and loaded into the group LISTINO_<g>, each brand in one transaction. All files are
// fixed-width texts whose layouts are declared once below. <g> is the data module's Progetto; the
// customer code CODCLIDRAVONI and the list code LISUTENTEDRAVONI are [Listini] settings. The
// window TWAggiornaDravoni and `orv_listini_db aggiorna-grossista` drive it.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include "platform/dataset/MemTable.h"
#include "pricelist/data/AggiornaListini.h"

namespace orv {

class BersaglioScaricamento;
class TDMPexoral;
class TracciatoFisso;

// One brand of the registry as the window lists it.
struct MarcaGrossista {
  QString sigla, siglaMet, siglaProd, denominazione;
  QDate dataDisponibile, ultimoAggiornamento;
  bool attivato = false;
};

// One row of the user's conditions (TMemSconti).
struct CondizioneGrossista {
  QString codFor, codSco, lis, codCli, descSco;
  double sc[5] = {0, 0, 0, 0, 0};
  double scAcc = 0, prezzo = 0;
  int tipo = 0, molt = 0;
  QString applyExtra;
};

class AggiornaGrossista {
 public:
  explicit AggiornaGrossista(TDMPexoral& dm);

  static const TracciatoFisso& TracciatoMarche();
  static const TracciatoFisso& TracciatoDate();
  static const TracciatoFisso& TracciatoSconti();
  static const TracciatoFisso& TracciatoNetti();
  static const TracciatoFisso& TracciatoListino();

  // The edition's name as it names tables; empty when the name rule refuses it.
  QString Edizione() const { return edizione_; }
  // <application data>/<Progetto>LIS, where every downloaded file goes, or `cartella` when set.
  QString CartellaLavoro() const;
  QString cartella;
  QString CodiceCliente() const { return codCli_; }
  QString ListinoUtente() const { return lisUtente_; }

  // --- registry ----------------------------------------------------------------------------
  // Whether the registry was rebuilt today (its newest QUANDO is not before today).
  bool RegistroAttuale();
  // Downloads the two files; each path, or "ERR" when it is missing.
  void GetFilesAziendeDravoni(QString& marche, QString& date, BersaglioScaricamento* PB = nullptr);
  // Empties and reloads AZIENDE<g> in one transaction: a failure leaves it as it was.
  bool ImportaAziendeDravoni(const QString& marche, const QString& date);
  // The registry once a day: "scaricato" rebuilt now, "attuale" already today's, "fallito".
  QString AggiornaRegistro(BersaglioScaricamento* PB = nullptr);
  // Every brand of the registry with its catalogue date (01/01/2000 when none or older).
  bool PreparaElenco(QList<MarcaGrossista>& elenco);

  // --- conditions --------------------------------------------------------------------------
  bool GetFilesScontiPrezziNettiDravoni(QString& sconti, QString& scontiCliente, QString& nettiCliente,
                                        QString& netti, BersaglioScaricamento* PB = nullptr);
  // 0 done, 1 interrupted, 2 failed; TABSCO<g> is replaced only by a complete merge.
  int ImportaScontiPrezziNettiDravoni(const QString& sconti, const QString& scontiCliente,
                                      const QString& nettiCliente, const QString& netti);
  // The conditions for this opening: loaded from TABSCO<g> when it was written today
  // ("caricati"), else downloaded and merged ("preparati"); "fallito" (1/2) download, (2/2)
  // merge. Once prepared, later calls keep them.
  QString PreparaSconti(BersaglioScaricamento* PB = nullptr, int* fase = nullptr);
  bool ScontiPronti() const { return scontiPronti_; }
  // The merged conditions (TMemSconti), in the order they were made.
  const QList<CondizioneGrossista>& Sconti() const { return sconti_; }
  MemTable TMemSconti;

  // --- a brand -----------------------------------------------------------------------------
  // The local copy of the brand's price file, or "ERR".
  QString GetFileMarcaDravoni(const QString& sigla, BersaglioScaricamento* PB = nullptr, int record = 0,
                              int colonna = 0);
  // Prices and loads the file into the brand's partition (its previous articles deleted first),
  // then registers the brand when it was not and dates its catalogue and registry rows with
  // `dataDisponibile`: all in one transaction, kept only when the whole file went in.
  EsitoListino ImportaMarcaDravoni(const QString& sigla, const QString& file, const QDate& dataDisponibile,
                                   bool attivato);
  // The 52 values of one line of a brand's price file, priced with the brand's conditions.
  QVariantList Articolo(QStringView riga, const QHash<QString, CondizioneGrossista>& condizioni,
                        const QString& produttore, const QDate& oggi) const;
  // The conditions that apply to a brand's suppliers, with every net price and the neutral row.
  QHash<QString, CondizioneGrossista> CondizioniMarca(const QStringList& fornitori) const;
  static QString Stato(QStringView codice);
  // Registers a brand in the catalogue (in the caller's transaction when there is one).
  bool AttivaMarcaDravoni(const QString& sigla);

  ControlloCorsa controllo;
  int lotto = 500;

 private:
  TDMPexoral& dm_;
  QString edizione_, codCli_, lisUtente_;
  QList<CondizioneGrossista> sconti_;
  bool scontiPronti_ = false;
};

}  // namespace orv
