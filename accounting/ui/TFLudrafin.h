#pragma once
// The accounting program's main window: the working period, the journal of the period on the
// shared grid, the menu of procedures (an entry stays inert until its window registers its
// handler), the VAT registers' entries, and the registration message from other programs.
#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "accounting/core/IntestazioneDitta.h"
#include "accounting/core/Periodo.h"

class QAction;
class QDateEdit;
class QIdentityProxyModel;
class QLabel;
class QMenu;
class QSpinBox;

namespace orv {
class CanaleProgramma;
class DataSetModel;
class GrigliaOrv;
}  // namespace orv

namespace orv::contabilita {

class TDM;
class ModelloGiornale;

class TFLudrafin : public QMainWindow {
  Q_OBJECT
 public:
  // `cartellaImpostazioni`: the third argument of the command line, else the program's folder.
  TFLudrafin(TDM& dm, QString cartellaImpostazioni, QWidget* parent = nullptr);
  ~TFLudrafin() override;

  TDM& DM() const { return dm_; }
  const QString& cartellaImpostazioni() const { return cartellaImpostazioni_; }

  // Period controls.
  QSpinBox* EAnno;
  QSpinBox* EM1;
  QSpinBox* EM2;
  QDateEdit* DataSistema;

  QDate MiaDataEuro{2002, 1, 1};
  QString MyAppData;
  IntestazioneDitta Ditta;  // Ragione, Indirizzo, CAP, Citta, Provincia, PartitaIVA, CodiceFiscale
  QString NomeDitta;

  // Special accounts (settings section "Conti").
  QString Profitti_Perdite() const;
  QString Utile() const;
  QString Perdita() const;
  QString Stato_Patrimoniale_Iniziale() const;
  QString Stato_Patrimoniale_Finale() const;
  QString Erario_IVA() const;
  QString Iva_Vendite() const;
  QString Iva_Acquisti() const;
  QString IVA_Differita() const;
  QString Corrispettivi() const;
  QString Crediti_Clienti() const;
  QString Debiti_Fornitori() const;
  QString Risconti_Attivi() const;
  QString Risconti_Passivi() const;
  bool Protocollo_Automatico() const;

  // Period routines over the controls.
  PeriodoScelto Periodo() const;
  std::optional<QDate> CalcolaInizioMese(int DiffAnno) const;
  std::optional<QDate> CalcolaFineMese(int DiffAnno) const;
  QString CalcolaInizioMeseForQuery() const;
  QString CalcolaFineMeseForQuery() const;
  QDate CalcolaInizioAnno() const;
  QDate CalcolaInizioAnnoSuccessivo() const;
  QDate CalcolaFineAnno() const;
  static QString CalcolaInizioAnnoForQuery(const QString& Anno);
  static QString CalcolaFineAnnoForQuery(const QString& Anno);
  static QString EstraiAnno(const QDate& Data);

  // "Aggiorna P.D.": the journal of the period, on its last row.
  void actAggiornaPD();
  void PosizionaRegistrazione(qint64 NReg, const QDate& Data);
  // The grid on the journal row of that MASTER_ID; on the last row when it is not there.
  void PosizionaRiga(const QVariant& masterId);
  // A registration message as the channel delivers it (kind = the sender's dwData).
  void RiceviMessaggio(quint32 tipo, const QByteArray& dati);

  // Menu actions by name ("actCodiciIVA"); an entry without a handler is inert.
  QAction* azione(const QString& nome) const { return azioni_.value(nome); }
  void RegistraAzione(const QString& nome, std::function<void()> gestore);
  QList<QAction*> vociLibriIva(bool bollato) const;
  // The VAT-register entries carry the book's id; their handler gets it.
  void RegistraStampaLibroIva(std::function<void(int id, bool bollato)> gestore);

  GrigliaOrv* griglia() const { return griglia_; }
  // The journal row under the grid's current cell (-1 when none).
  int rigaCorrente() const;
  QString testoCella(int riga, const QString& campo) const;
  QString FormatoImporti() const { return formatoImporti_; }

  // Outside programs beside the program; the folder where they are looked up.
  QString cartellaProgrammi;
  // "Aggiornamento OnLine": the window closes only once the updater started.
  bool actAggiornamento();
  bool actAssistenzaSupremo();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QAction* nuovaAzione(QMenu* menu, const QString& nome, const QString& testo);
  void costruisciMenu();
  void costruisciLibriIva();
  void salvaGriglia() const;
  void ripristinaGriglia();
  QString conto(const char* chiave) const;
  void selezionaRiga(int riga);

  TDM& dm_;
  QString cartellaImpostazioni_;
  GrigliaOrv* griglia_;
  std::unique_ptr<DataSetModel> modello_;
  ModelloGiornale* giornale_;
  QHash<QString, QAction*> azioni_;
  QMenu* anteprimaIva_ = nullptr;
  QMenu* bollatoIva_ = nullptr;
  std::function<void(int, bool)> stampaLibroIva_;
  std::unique_ptr<CanaleProgramma> canale_;
  QString formatoImporti_ = QStringLiteral("#,##0.00");
  bool mostrata_ = false;
};

// Registers the handlers of the windows this program has (VAT codes, company header, protocol
// renumbering, backup and restore, outside programs).
void RegistraFinestreContabili(TFLudrafin& f);

}  // namespace orv::contabilita
