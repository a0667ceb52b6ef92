#pragma once
// The import window's engine, without widgets: its own connection to the imported-documents
// database, the configured source of a coding (AUTORIZZAZIONI), the two lists every reader
// fills (documents and their rows, the layout of TListaDocDM and TDettDocDM), how many times
// each document was imported (STATO, at every post), the ticks, the filter, the forced marks,
// the folder, the export and the import of ticked received e-invoices.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class QSqlQuery;

namespace orv {

class MemTable;
class TDM_RK;

class ImportazioneDocumenti {
 public:
  static constexpr char Sezione[] = "Documenti_Importati";
  static constexpr int FattureRicevute = 100;

  explicit ImportazioneDocumenti(TDM_RK& dm);
  ~ImportazioneDocumenti();
  ImportazioneDocumenti(const ImportazioneDocumenti&) = delete;
  ImportazioneDocumenti& operator=(const ImportazioneDocumenti&) = delete;

  // Connects and loads the coding's AUTORIZZAZIONI row: the coding as text, "-1" without a
  // connection, without exactly one row, or for a coding that is no number.
  QString InitGrossista(const QString& codifica);
  bool Connesso() const;

  // The loaded row (empty without one) and the window's texts taken from it.
  QString CODIFICA, GROSSISTA, LISTINO, KEYGEST, ICONA, VOCEMENU;
  int Provenienza = -1;
  QString Didascalia = QStringLiteral("Importazione documenti");
  QString Cartella, Testate, Dettagli;
  QString FILE_CONFIGURAZIONE, SEZIONE_CONFIGURAZIONE;

  // The reading of the folder for the period ("GIUGNO", "TUTTO L'ANNO", "1° TRIMESTRE") and
  // year; every reading starts from empty lists. False when it stopped: the message was told,
  // what was read before stays listed.
  bool Leggi(const QString& periodo, const QString& anno);

  // The filter of the list: documents already imported, documents to import, a text the number
  // must contain (exact case).
  void Filtra(bool importati, bool daImportare, const QString& numero);

  // Ticks the current document (posted at once).
  bool Seleziona(bool selezionato);
  // Ticks the documents of those keys; how many were found.
  int SelezionaChiavi(const QStringList& chiavi);
  int Selezionati() const;
  // "Importa documenti selezionati (n)", without the count when none.
  QString DidascaliaImporta() const;
  // Told after every document posted outside a reading.
  std::function<void()> SelezioneCambiata;

  // Forces or removes the IMPORTATO mark of the current document; false when nothing was done
  // (no key, no connection, a failed write).
  bool ImpostaImportato(bool forza);
  // The DOCIMPORTATI rows of the coding and that key; -1 without a connection.
  int RigheImportate(const QString& chiave) const;

  // A folder chosen with the folder button: kept in the coding's row.
  void ImpostaCartella(const QString& cartella);

  // The two received e-invoice options of CFGDB.txt, section PassivoPA.
  bool UsaDataEmissione() const;
  bool NonImportareDettagli() const;
  void SalvaOpzioniFatture(bool usaDataEmissione, bool nonImportareDettagli);
  // Imports the ticked received invoices (coding 100) through the main data module's lists; the
  // documents made, each marked imported in the list.
  QList<qint64> ImportaFattureSelezionate(bool usaDataEmissione, bool nonImportareDettagli);

  // The list with its rows, one line per row (a document without rows once); false with the
  // reason on failure.
  bool EsportaElenco(const QString& file, QString* errore = nullptr) const;

  MemTable& TListaDoc() { return *lista_; }
  MemTable& TDettDoc() { return *righe_; }
  QSqlDatabase& Connessione() { return db_; }

 private:
  QString Stato(const QString& chiave, const QString& identSdi);

  TDM_RK& dm_;
  QSqlDatabase db_;
  std::unique_ptr<MemTable> lista_, righe_;
  std::unique_ptr<QSqlQuery> statoImportati_, statoFatture_;
};

}  // namespace orv
