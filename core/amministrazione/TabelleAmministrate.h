#pragma once
// The small lookup tables of the main database that the table administration window keeps:
// each page's table and query, the values a new row starts with and the rules every post
// applies, by the data set's tag, and the writing of every posted row to its table by CODICE.
// The document types carry tag 9 and the causals tag 10, the other way round from their pages.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace orv {

class Interazione;
class MemTable;

struct PaginaTabelle {
  int pagina;
  const char* caption;
  const char* tabella;
  const char* sql;
  int tag;  // the rules' tag of the page's data set
};
inline constexpr int NumeroPagineTabelle = 11;
inline constexpr int TagCaricamento = 1000;
// The page's description; nullptr outside 0..10.
const PaginaTabelle* PaginaTabella(int pagina);

// Pages whose rows carry PREDEF, offered "Imposta come predefinito".
bool PaginaConPredefinito(int pagina);
// Transport modes: only a default can be chosen there.
bool PaginaSoloPredefinito(int pagina);

class TabelleAmministrate {
 public:
  TabelleAmministrate(const QSqlDatabase& db, Interazione& interazione, int pagina);
  ~TabelleAmministrate();

  int pagina() const { return pagina_; }
  const PaginaTabelle& descrizione() const { return *descrizione_; }
  MemTable& dati() { return *dati_; }

  // Loads the page once (the customers' banks every time, as they are the live rows); rules
  // not run while loading, except the deleted flag. False with the reason said.
  bool Carica();
  bool Caricata() const { return caricata_; }

  // The grid's commands on the current row.
  bool Nuovo();
  bool Modifica();
  bool Cancella();  // asks first; flips CANCELLATO and writes the row
  void AlternaCancellati();  // shows or hides the deleted rows
  bool MostraCancellati() const { return mostraCancellati_; }
  // PREDEF 'N' on every row shown and 'S' on the current one, written in one transaction.
  bool ImpostaPredefinito();

  // The document types' two check boxes ("CREA SCAD.", "MOV. DI MAGAZZINO"): set from the
  // current row on opening and on every move, and read by the post rules.
  bool CreaScadenze = false;
  bool MovimentoMagazzino = false;
  // Ticking on the window while the row is being edited.
  void ImpostaCreaScadenze(bool spunta);
  void ImpostaMovimentoMagazzino(bool spunta);

  // The VAT code just marked as default (empty otherwise).
  QString IvaPredef;
  // The reason of the last refused write (shown to the user too).
  QString UltimoErrore() const { return errore_; }

  // Lists for the ABI and CAB fields of the bank pages.
  QStringList ElencoAbi() const;
  QStringList ElencoCab(const QString& abi) const;

 private:
  void nuovaRiga();
  bool primaDelPost();
  void dopoIlPost();
  void aggiornaCaselle();
  bool scriviRiga(QString* errore);
  void avvisa(const QString& testo);
  QString codiceCorrente() const;

  QSqlDatabase db_;
  Interazione& interazione_;
  int pagina_;
  const PaginaTabelle* descrizione_;
  std::unique_ptr<MemTable> dati_;
  bool caricata_ = false;
  bool mostraCancellati_ = false;
  bool scritturaFallita_ = false;
  QString errore_;
};

}  // namespace orv
