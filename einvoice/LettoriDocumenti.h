#pragma once
// The readers of the wholesalers' document files and of the received e-invoices: one class per
// coding behind one interface, each filling the import window's two lists through ElencoLetto.
// A reader that meets a file it cannot read stops with ErroreLettura; what it listed before
// stays.
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace orv {

class MemTable;
class TDM_RK;

// Where and why a reading stopped: "Errore nel file <nome>, riga <n>: <motivo>".
struct ErroreLettura {
  QString file;  // the file's name, without its folder
  int riga = 0;  // from 1 (the record for a dBase table); 0 when the file did not open
  QString motivo;
  QString testo() const;
};

struct DocumentoLetto {
  QString chiave;  // CODUNIVOCO
  QString tipo = QStringLiteral("DDT");
  QString numerazione;
  QDate data;
  QString causale, rifordine;
  double netto = 0, iva = 0, ivato = 0;
  QString dataSdi, identSdi, nomeFileSdi;
};

struct RigaLetta {
  QString documento;  // CODUNIVOCO2
  QString codice, codice2, descrizione, um, iva;
  double qta = 0;
  int molt = 1;
  double importo = 0, sc1 = 0, sc2 = 0, sc3 = 0, totriga = 0;
  int id = 0;                // 0: the next number of the reading
  std::optional<int> nriga;  // only the readers that number rows within a document
};

// The two lists as the readers fill them: a document is appended and posted before its rows,
// a key already listed gets the rows of a later line instead of a second document.
class ElencoLetto {
 public:
  ElencoLetto(MemTable& lista, MemTable& righe);
  bool Contiene(const QString& chiave) const { return chiavi_.contains(chiave); }
  // False when the key was listed already (nothing appended).
  bool Documento(const DocumentoLetto& d);
  void Riga(const RigaLetta& r);
  // The row of that document and number: its unit price made from the row's amount (the
  // quantity must be above 0); false when no such row or no quantity.
  bool PrezzoDaImportoRiga(const QString& documento, int nriga, double importo);
  int Righe() const { return id_; }

 private:
  MemTable& lista_;
  MemTable& righe_;
  QSet<QString> chiavi_;
  int id_ = 0;
};

// What a reading works on: the window's full file paths of the folder, its configuration row
// and the chosen period.
struct ContestoLettura {
  QStringList file;
  QString cartella, testa, dettaglio;
  QDate dal, al;
  QString dal_str, al_str;  // yyyymm00 and yyyymm99 of the period's bounds
  TDM_RK* dm = nullptr;     // the main database, the bridge
};

class LettoreDocumenti {
 public:
  virtual ~LettoreDocumenti() = default;
  // Throws ErroreLettura when it stops.
  virtual void Leggi(const ContestoLettura& c, ElencoLetto& elenco) = 0;
};

// The reader of a coding; null for a coding that lists nothing.
std::unique_ptr<LettoreDocumenti> LettorePerCodifica(int codifica);

// A date from "yyyymmdd": each part that is no number is taken from the text read as an
// Italian date, else from 1 January 2000; invalid when the parts form no date (month 13).
QDate CalcolaDataMEF(const QString& testo);

// The document kind of a FatturaPA TipoDocumento code, empty for the codes not listed.
QString TipoDocumentoRicevuto(const QString& codice);

// The layouts, declared once for the readers and for whoever writes such files: the fixed-width
// lines of a coding (`riga`: "TA", "RA", "RB" for 3, "T", "R" for 5 and 11, empty for the rest)
// and the CSV fields of a coding (`riga`: "T" the document line, "R" a row line; one layout for
// coding 9, whose lines are both). Null for a coding or kind without one.
class TracciatoFisso;
const TracciatoFisso* TracciatoGrossista(int codifica, const QString& riga = QString());
struct CampoCsv {
  const char* nome;
  int indice;  // from 0
};
const QList<CampoCsv>* CampiCsvGrossista(int codifica, const QString& riga = QString());

// Readers of each family (LettoriFissi.cpp, LettoriDbf.cpp, LettoriCsv.cpp,
// ElencoFattureRicevute.cpp).
std::unique_ptr<LettoreDocumenti> LettoreFisso(int codifica);
std::unique_ptr<LettoreDocumenti> LettoreDbf(int codifica);
std::unique_ptr<LettoreDocumenti> LettoreCsv(int codifica);
std::unique_ptr<LettoreDocumenti> LettoreFattureRicevute();

}  // namespace orv
