#pragma once
// What every price-list reader is: a class per wholesaler's format that turns its file into rows
// of a partition table, behind one interface; the one loader (CaricatoreListino) writes them.
// A new format is a class deriving from LettoreListino plus one line in the table of
// LettoriListino.cpp, under the format code that identification gives it.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

class Interazione;
class TDMMolvrade;
class TracciatoImportazione;

// The 52 columns of a partition table, in table order (the loader checks them against the
// table family's own list).
#define ORV_COLONNE_LISTINO(X)                                                                  \
  X(SIGLACODICE) X(SIGLA) X(CODICE) X(CODICE2) X(EAN) X(EANCONFEZIONE) X(DESCRIZIONE) X(UM)     \
  X(NPEZZI) X(PRZPUBBLICO) X(SC1) X(SC2) X(SC3) X(SC4) X(SC5) X(SCACC) X(PRZNETTOBASE) X(SCE1)  \
  X(SCE2) X(SCE3) X(SCE4) X(SCE5) X(SCEACC) X(PRZNETTISSIMO) X(RAEE) X(QTARAEE) X(RAEEVISIBLE)  \
  X(ULTAGGIORNAMENTO) X(COD_FAMSCO) X(FAMSCO) X(COD_FAMSTAT) X(FAMSTAT) X(LEADTIME)             \
  X(PRODUTTORE) X(CATEGORIE_MERC) X(PESORAME) X(VALRAME) X(VALUTA) X(KIT) X(STATO) X(IMMAGINI)  \
  X(P1STR) X(P2STR) X(P3STR) X(ELECTROCOD) X(QUALIFBARCODE) X(QUALIFBARCODECONF) X(NLISTINO)    \
  X(DESCLISTINO) X(DATAVAR) X(DATADECOR) X(FILLER)

namespace col {
#define ORV_COLONNA_ENUM(n) n,
enum Colonna : int { ORV_COLONNE_LISTINO(ORV_COLONNA_ENUM) NumeroColonne };
#undef ORV_COLONNA_ENUM
#define ORV_COLONNA_NOME(n) #n,
inline constexpr const char* Nomi[] = {ORV_COLONNE_LISTINO(ORV_COLONNA_NOME)};
#undef ORV_COLONNA_NOME
static_assert(NumeroColonne == 52);
}  // namespace col

// One row for a partition table: the 52 values in table order. SIGLA chooses the partition.
struct RigaListino {
  std::array<QVariant, col::NumeroColonne> valori;
  QVariant& operator[](col::Colonna c) { return valori[size_t(c)]; }
  const QVariant& operator[](col::Colonna c) const { return valori[size_t(c)]; }
};

// What a reader is given: the file, the preview's texts and the working folders.
struct ContestoLettore {
  QString nomeFile;            // the file or folder to import
  QString gruppo;              // the group (checked, upper case)
  QString sigla, ragioneSociale;
  QDate decorrenza;            // the preview's effective date
  QDate oggi;
  QString cartellaTemporanea;  // where the file is prepared
  TDMMolvrade* dm = nullptr;   // downloads and brand tables, for the readers that need them
  // The layout the user drew, for the generic imports.
  std::shared_ptr<const TracciatoImportazione> tracciato;
  // Where a reader's question goes (the process's when none).
  Interazione* interazione = nullptr;
};

// The one catalogue row a reader writes itself (ELENCOLIS of the group and SIGLA).
struct VoceCatalogo {
  QString sigla, nome;
  QDate data;
};

class LettoreListino {
 public:
  enum class Esito {
    Riga,     // a row to write
    Saltata,  // a line that writes nothing
    Fine,     // the reading is over
    Errore,   // the reading cannot go on (Errore() says why, with the line)
  };

  explicit LettoreListino(ContestoLettore contesto) : contesto_(std::move(contesto)) {}
  virtual ~LettoreListino() = default;
  LettoreListino(const LettoreListino&) = delete;
  LettoreListino& operator=(const LettoreListino&) = delete;

  // How the format loads: the group's rows replaced (insert only) or updated on SIGLACODICE,
  // the rows per batch (the progress unit), the catalogue icon, whether the group's catalogue
  // rows are deleted before being rebuilt (the wholesalers' readers; the layout ones keep them).
  virtual bool Sostituisce() const = 0;
  virtual int Lotto() const = 0;
  virtual int Logo() const = 0;
  virtual bool SvuotaCatalogo() const { return true; }
  // Whether a brand's earlier rows in the group go at its first sight in the file, inside the
  // load's transaction (a group that keeps the brands its new file does not list).
  virtual bool SostituisceMarche() const { return false; }
  // Whether a line without an article code writes its row (SIGLACODICE then the SIGLA alone).
  virtual bool AmmetteCodiceVuoto() const { return false; }
  // Whether the group's catalogue is rebuilt from its partitions (one row per brand and maker).
  // A reader adding to a group that many makers share writes only its own row, Catalogo(), once
  // the reading is over; none when it read no article.
  virtual bool RicostruisceCatalogo() const { return true; }
  virtual std::optional<VoceCatalogo> Catalogo() const { return std::nullopt; }

  // The group the file names itself (read by Apri), loaded in place of the window's; empty: the
  // window's.
  virtual QString GruppoDelFile() const { return {}; }
  // The layout kept in the group's catalogue rows, and the file whose name (upper case, no
  // folder) they keep so that the layout is found again; none for the wholesalers' readers.
  virtual std::optional<QByteArray> Configurazione() const { return std::nullopt; }
  virtual QString NomeFileCatalogo() const { return {}; }

  // Prepares the source and checks what must hold before any table is touched. False with
  // Errore() set.
  virtual bool Apri() = 0;
  // The progress maximum (the source's lines).
  virtual int Totale() const = 0;
  // The next source line. `riga` is the reader's to fill (the loader reuses it).
  virtual Esito Leggi(RigaListino& riga) = 0;
  // The line of the file Leggi read last, from 1.
  virtual int RigaFile() const = 0;

  QString Errore() const { return errore_; }
  // What the user should know although the load went on (a reading stopped early, ...).
  QStringList Avvisi() const { return avvisi_; }
  const ContestoLettore& Contesto() const { return contesto_; }

 protected:
  // "Riga N del file X: motivo".
  Esito ErroreRiga(int riga, const QString& file, const QString& motivo);
  bool Fallisci(const QString& motivo) {
    errore_ = motivo;
    return false;
  }
  void Avvisa(const QString& testo) { avvisi_ << testo; }
  // The columns most formats leave empty or zero ("N" for RAEEVISIBLE, "EUR", DATAVAR and
  // DATADECOR today), written once for the row the loader keeps handing back: true when they
  // were written now, so that a reader sets its own constants once too.
  bool Predefinite(RigaListino& riga);

  ContestoLettore contesto_;

 private:
  QString errore_;
  QStringList avvisi_;
  const RigaListino* predefinita_ = nullptr;
};

// The reader of a format code; none for a code no reader loads yet.
std::unique_ptr<LettoreListino> CreaLettore(int codice, const ContestoLettore& contesto);
bool HaLettore(int codice);

// The text lines of a file, counted without holding it: a CR LF, a lone CR or a lone LF ends a
// line, and a last line without one counts too. 0 for a missing file.
int GetNRighe(const QString& nf);

}  // namespace orv
