#pragma once
// The plant register as its tree shows it in the five modes: the rows by mode and filter with
// their counters, the clone commands, the drops, the move, deletion, visibility, the contract
// mode's links and the selection marks. The codes, levels and heads are the database's
// triggers; nothing here recomputes them.
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace orv {

class TDM_RK;

enum class ContestoImpianti { Tipici = 0, Cliente = 1, Impianto = 2, Contratto = 3, TuttiClienti = 4 };

// "TIPICI", "CLIENTE", "IMPIANTO", "CONTRATTO", "TUTTICLIENTI"; none for another word.
std::optional<ContestoImpianti> ContestoDaParola(const QString& parola);

struct PaginaAlberoImpianti {
  ContestoImpianti contesto = ContestoImpianti::Tipici;
  qint64 idContesto = 0;  // customer (1), plant (2), contract (3); else 0
  QString settore;        // templates page only
};

using RigaImpianto = QVariantMap;

// The clone commands of the menu, by their code.
enum ComandoClona : int {
  ClonaPariLivello = 1,
  ClonaPariLivelloSenzaDettagli = 2,
  ClonaLivello0 = 3,
  ClonaLivello0SenzaDettagli = 4,
};

// The drag menu of the templates page.
enum class ComandoTrascina { Singolo, ConSottovoci, Sposta };

// A column of the tree as a mode sets it.
struct ColonnaImpianti {
  QString campo, titolo;
  bool visibile = false, modificabile = false;  // shown; the user may show or hide it
};

// The window name of a page's or card's key text: upper-cased, only 0-9, A-Z, "_" (and "-"
// when `conTrattino`).
QString NomeFinestraImpianti(const QString& testo, bool conTrattino = false);

class AlberoImpianti {
 public:
  explicit AlberoImpianti(TDM_RK& dm);

  // The rows of the page in tree order (a parent before its children, siblings by id, a row
  // whose parent is not listed at the top), with the frequency text, customer and destination,
  // the operation and contract counters and DOC_COLLEGATI. Every value is bound. Throws
  // ErroreDati.
  QVector<RigaImpianto> Interroga(const PaginaAlberoImpianti& pagina, const QString& cerca,
                                  bool contaAllegati = true) const;
  // The rows that "Visualizza elementi nascosti" unticked leaves visible: a hidden row hides
  // its subtree.
  static QVector<RigaImpianto> SoloVisibili(const QVector<RigaImpianto>& righe);
  static QVector<RigaImpianto> OrdineAlbero(QVector<RigaImpianto> righe);
  // The search: the id (only for a positive whole number), serial number, code or barcode
  // containing the text. Appends its values to `valori`.
  static QString CondizioneRicerca(const QString& cerca, QVariantList& valori);

  static QList<ColonnaImpianti> Colonne(ContestoImpianti contesto, bool conSettore,
                                        bool amministrazione);

  // Menu clone command on an item: the new id. Throws ErroreDati.
  qint64 Clona(int comando, qint64 id, const PaginaAlberoImpianti& pagina) const;
  // A dragged item dropped on the page beside `su` (0: empty space): the new, moved or linked
  // id; 0 when nothing was done. `comando` is the drag menu's choice on a templates page
  // (none: the menu was dismissed). Throws ErroreDati.
  qint64 Trascina(qint64 trascinato, const PaginaAlberoImpianti& pagina, qint64 su,
                  std::optional<ComandoTrascina> comando) const;
  // Moves the item under `destinazione` (below 1: level 0 of the page's customer); with a page
  // sector every item of its new head takes it. False with the message when the destination is
  // the item itself or lies below it. Throws ErroreDati.
  bool SpostaNodo(qint64 mosso, qint64 destinazione, const PaginaAlberoImpianti& pagina,
                  QString* messaggio = nullptr) const;

  // The confirmation texts (lines joined by a carriage return).
  static QString TestoElimina(const QString& tipologia, const QString& codice, bool conFigli);
  static QString TestoVisibilita(bool visibile, const QString& tipologia, const QString& codice);
  // Asks and deletes the item with its sub-items (ELIMINA_IMPIANTO); true when deleted.
  bool Elimina(qint64 id) const;
  // Asks and sets VISIBILE of that row alone; true when set.
  bool ImpostaVisibile(qint64 id, bool visibile) const;

  // The customer's head plants with no contract link at all ("Associa al contratto"), as
  // ID, DESCRIZIONE, CODICESTR, the caption in "voce"; none when the contract has no customer.
  QVector<RigaImpianto> ImpiantiAssociabili(qint64 contratto) const;
  // Asks and removes the contract's link of every item of the head's tree; true when done.
  bool Disassocia(qint64 contratto, qint64 capofila) const;

  struct ContrattoCollegato {
    qint64 id = 0;
    QString codice;
    qint64 cliente = 0;
    QString ragsoc;
  };
  // The contracts linked to the item's head plant.
  QList<ContrattoCollegato> ContrattiCollegati(qint64 id) const;

  // The list row's columns that the detail panel edits.
  static const QStringList& CampiDettaglio();
  // Before a list row is posted: SELEZIONATO "S"/"N", VISIBILE "N"/"S" and TIPO_ICONA, the kind
  // icon of its sector and kind (-1 when the sector table has none). Throws ErroreDati.
  void PreparaRigaLista(RigaImpianto& r) const;
  // Posts a list row edited in the detail panel: the rules above, then the panel's columns
  // that differ from `prima` written to IMPIANTI by ID. The list holds the serial number and the
  // frequency to 25 characters, so an untouched one is never written back cut. False (nothing
  // written) when the row is not stored any more. Throws ErroreDati.
  bool ApplicaModifiche(const RigaImpianto& prima, RigaImpianto& dopo) const;

 private:
  TDM_RK& dm_;
};

// The selection marks of the list, by ID and PARENTID of its rows.
void FlaggaFigli(QVector<RigaImpianto>& righe, qint64 id);
void DeFlaggaFigli(QVector<RigaImpianto>& righe, qint64 id);
void FlaggaPadre(QVector<RigaImpianto>& righe, qint64 id);
// Clicking the selection cell: toggles the mark; a row marked "S" marks its children.
void CommutaSelezione(QVector<RigaImpianto>& righe, qint64 id);

inline constexpr char MsgDisassocia[] =
    "Si desidera scollegare dal contratto l'impianto/apparecchio selezionato?";

}  // namespace orv
