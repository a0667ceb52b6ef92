#pragma once
// The administrator's repair procedures of the "Utilità" menu: warehouse resets, movements by
// document type, document links, job-document counters, heads of addresses, agents and
// settling parties, item codes on rows, the external-documents and template imports, the
// matured-commission procedure and the two marker files of the next structure upgrade.
//
// They run on the main connection and ask and tell through the data module's interaction (its
// recording side answers tests and the headless tool). Each procedure's writes share one
// transaction, committed at its end (a cancelled loop keeps the work done). Document rows are
// realigned in the transaction's bulk mode instead of switching their triggers off for every
// client; the stock triggers are always left active.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

class TDM_RK;

namespace voci_utilita {
inline constexpr char MagazzinoPrimario[] =
    "Reimpostazione movimenti sul solo magazzino \"primario\"";
inline constexpr char MovimentoNessuno[] =
    "Reimposta movimento magazzino \"nessuno\" sui documenti antecedenti il ...";
inline constexpr char EvasiFornitore[] = "ordini fornitore";
inline constexpr char EvasiCliente[] = "ordini da cliente";
inline constexpr char RicalcoloGiacenze[] = "Ricalcolo giacenze articoli/quantità impegnate/ordinate";
inline constexpr char MovmagTipoDocumento[] = "Reimposta MOVMAG in base a tipo documento";
inline constexpr char MovmagDaData[] = "Reimposta movmag in base a tipo documento a partire da data";
inline constexpr char DocDestinazione[] = "Ricalcolo DOCDESTINAZIONE";
inline constexpr char DocumentiCommesse[] = "Ricalcolo associazione documenti commesse";
inline constexpr char IndirizziFigli[] = "Ricalcolo indirizzi figli";
inline constexpr char AgenteSuDocumenti[] = "Riallinea agente su documenti";
inline constexpr char Liquidatori[] = "Riallinea liquidatori";
inline constexpr char CodificaArticoli[] = "Ricalcolo codifica articoli in DOCD";
inline constexpr char DocumentiEsterni[] = "Importazione su DB documenti esterni";
inline constexpr char TemplateStampa[] = "Importazione dei template di stampa su DB";
inline constexpr char ProvvigioneMaturata[] = "Crea SP CALCPROVVMATURATA";
inline constexpr char DropManutenzioni[] = "Forza DROP manutenzioni (ATTENZIONE!!!)";
inline constexpr char RicostruzioneArchivi[] = "Forza ricostruzione archivi";
}  // namespace voci_utilita

inline constexpr char EsitoOperazioneOk[] = "Operazione terminata.\rESITO: OK";
inline constexpr char EsitoOperazioneErrore[] = "Operazione terminata.\rESITO: ERROR";
inline constexpr char ContenutoFileSegnale[] = "ZEZAZIZ";

class ComandiAmministrazione {
 public:
  explicit ComandiAmministrazione(TDM_RK& dm);

  // The eighteen entries, in menu order.
  static const QStringList& Voci();
  // Extensions (upper case) of the files the print templates import takes from a folder.
  static const QStringList& EstensioniTemplate();
  // Runs the procedure of an entry; false when the caption is not one of them.
  bool Esegui(const QString& voce);

  // How a folder is chosen (the print-template import); by default a text question through
  // the interaction. Empty: none chosen.
  std::function<QString()> scegliCartella;
  // Today, for the date dialog's proposal (replaceable in tests).
  std::function<QDate()> oggi = [] { return QDate::currentDate(); };

  // The procedures (the six warehouse resets by variant 0..5; above 5 only the error close).
  void ReimpostaMagazzino(int variante);
  void MovimentiDaTipoDocumentoDaData();
  void RicalcoloDocDestinazione();
  void RicalcoloDocumentiCommesse();
  void RicalcoloIndirizziFigli();
  void RiallineaAgenteSuDocumenti();
  void RiallineaLiquidatori();
  void RicalcoloCodificaArticoli();
  void ImportazioneDocumentiEsterni();
  void ImportazioneTemplateStampa();
  void CreaProvvigioneMaturata();
  // Deletes the marker file when it exists, otherwise makes it; true when it exists afterwards.
  bool AlternaFileSegnale(const QString& nomeFile);

  // 31 December of the previous year: the date dialog's proposal.
  QDate DataProposta() const;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
