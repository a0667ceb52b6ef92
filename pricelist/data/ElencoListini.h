#pragma once
// The rules behind a navigator panel's list of installed price lists, without any window: the
// kinds and the ELENCOLIS rows each shows, the panel's memory table of SIGLE with its ticks and
// filter, the start of the importer on a dropped file or folder, the maintenance commands that
// delete articles, SIGLE and whole lists, the Metel brands stopped or activated.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDMPexoral;

// Kinds of panel: 0 the user's lists, 1 wholesalers', 2 plumbing, 3 the special list, 4 Metel.
namespace elenco {
// The condition on ELENCOLIS of a kind (groups compared without regard to case: imports store
// them upper-cased); empty for a kind that shows nothing.
QString CondizioneTipo(int tipo);
// The group names a kind lists or excludes (kind 0 excludes every other kind's), upper-cased.
QStringList GruppiTipo(int tipo);
// The kind whose panel shows a group.
int TipoDelGruppo(const QString& gruppo);
}  // namespace elenco

// The importer's start: its program path and its six positions.
struct AvvioImportatore {
  QString programma;
  QStringList argomenti;
};

// Answers of the maintenance commands' questions: asked through the interaction.
class ElencoListini {
 public:
  ElencoListini(TDMPexoral& dm, int tipo);

  int Tipo() const { return tipo_; }
  // The memory table TLis: the ELENCOLIS columns, then SELEZIONATO, DATADISPONIBILE,
  // AVANZAMENTO and URL; kept in GRUPPO, SIGLA, DENOMINAZIONE order.
  MemTable TLis;

  // Reloads the kind's rows, back on the SIGLA that was current when it is still there. False
  // with the reason when the registry could not be read.
  bool CaricaElenco(QString* errore = nullptr);
  // The filter of the search box: rows whose SIGLA or DENOMINAZIONE contains the text (exact
  // case, the box upper-cases it); an empty trimmed text shows every row.
  void Filtra(const QString& testo);
  QString TestoFiltro() const { return filtro_; }
  // Tag 1 ticks every row of the current row's group, 2 clears them, 3 swaps them; nothing
  // when the current row has no group.
  void Seleziona(int tag);
  // The ticked rows' count (local SQL, as the export commands check it).
  int SigleSelezionate();
  // Ticks the rows of these SIGLE (all groups) and clears the others: for the headless tool.
  void SelezionaSigle(const QString& gruppo, const QStringList& sigle);
  // The current row's group and SIGLA (trimmed).
  QString Gruppo() const;
  QString Sigla() const;
  // Moves to a group's SIGLA; false when the kind does not show it.
  bool Posiziona(const QString& gruppo, const QString& sigla);

  // --- the importer --------------------------------------------------------------------------
  // A path with "." must be an existing file, any other an existing folder.
  static bool PercorsoImportabile(const QString& percorso);
  // The program in the program folder and the six positions: the path (one argument whatever
  // its blanks), "III" or "NON_III", three empty ones, "NO_GAUGE".
  AvvioImportatore Importatore(const QString& percorso) const;
  // Whether the importer is in the program folder; when missing it offers the download (only
  // the signed package, only when one is configured) and then says "Modulo di importazione
  // non trovato".
  bool ControllaImportatore();
  // Starts the importer detached on the path and tells the outside window "TFMainPrX"
  // (4242, 1). False, saying nothing, for a path that is neither; false with the message when
  // the program is missing or does not start.
  bool Importa(const QString& percorso);
  // The process id of the last importer started (0: none).
  qint64 UltimoProcesso() const { return ultimoProcesso_; }

  // --- maintenance -------------------------------------------------------------------------
  // Kinds 1 to 4 and 6 to 8 of the deletions (see the menu's items): asks what the kind needs,
  // deletes in one transaction with the tables' indexes and trigger off (on again however it
  // ends), and tells how many articles went. True when the deletion ran; false when declined,
  // cancelled or refused (then nothing was deleted). `data` and `nlistino` answer the questions
  // of kinds 6 to 8 when given.
  bool CancellaArticoli(int tipo, const QString& sigla, const QString& gruppo,
                        bool chiediconferma, int* cancellati = nullptr);
  // The menu item of tag 0 to 6 on the current row, with its follow-up ("Elimina sigla" takes
  // the SIGLA out of the registry, "Elimina listino" the group and its tables).
  bool CancellaPerSigla(int tag, int* cancellati = nullptr);
  static int TipoCancellazione(int tag);
  // The distinct list numbers of a SIGLA, as kinds 7 and 8 offer them.
  QStringList NumeriListino(const QString& gruppo, const QString& sigla);
  // "Disattiva sigla": the current Metel SIGLA out of the registry and no longer managed.
  bool DisattivaSigla();
  // "Disattiva tutte le sigle": every Metel list out of the registry; the number removed.
  bool DisattivaTutte(int* disattivate = nullptr);
  QString UltimoErrore() const { return errore_; }

  // A group's page is closed before its tables go ("Elimina listino").
  std::function<void(const QString& gruppo)> ChiudiPagina;

 private:
  bool cancella(int tipo, const QString& sigla, const QString& gruppo, const QVariant& valore,
                int* cancellati);
  bool eliminaSigla(const QString& gruppo, const QString& sigla);
  bool eliminaListino(const QString& gruppo);
  bool chiedi(const QString& testo);
  TDMPexoral& dm_;
  int tipo_;
  QString filtro_;
  QString errore_;
  qint64 ultimoProcesso_ = 0;
};

// The Metel brands' activation window's rules: the brands not yet activated, grouped by the
// initial of their company name, and their activation into ELENCOLIS.
namespace attivazione {
// "0..9", "A..C" ... "V..Z", or "...." for any other first character.
QString Iniziale(const QString& ragsoc);
// Fields SIGLA, RAGSOC, FLGSMF, ATTIVATA, SELEZIONATO, INIZIALE; the posting rule applied.
void PreparaTabella(MemTable& T);
// Loads the brands whose ATTIVATA is 0.
bool Prepara(TDMPexoral& dm, MemTable& T);
// The filter rule of the search box (trimmed, upper-cased, in RAGSOC or SIGLA).
void Filtra(MemTable& T, const QString& testo);
// Activates the ticked brands; the number activated and, when any, the message said.
int Attiva(TDMPexoral& dm, MemTable& T, QString* messaggio = nullptr);
}  // namespace attivazione

}  // namespace orv
