#pragma once
// Saved grid layouts and window positions, kept as files of sections and keys in the
// grid-settings folder (Cartella_Griglie of the main data module, which forwards its
// SalvaRipristinaGriglia and SalvaRipristinaPosizione here):
//   "_IMPO_" + grid + "_PREDEFINITA.txt"   the grid's default layout
//   "_IMPO_" + grid + "_" + NAME + ".txt"  a named layout (NAME: capitals, 0-9, A-Z, "_")
//   "_POS_" + window + ".txt"               a window's place, section POSIZIONE, keys T L H W
// Plus the strip of layout buttons that list frames put beside their grid, and the check that
// every group of a grouped grid is expanded.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;

namespace orv {

class GrigliaOrv;

// The name as used in layout file names: capitals, keeping only 0-9, A-Z and "_".
QString NomeImpostazioneValido(const QString& nome);

class LayoutGriglie {
 public:
  enum Operazione {
    SalvaPredefinita = 0, CancellaPredefinita = 1, SalvaConNome = 2, Scegli = 3,
    Ripristina = 4, Cancella = 5, SalvaNominata = 6
  };
  enum ModoPosizione { ScriviAltoSinistra = 1, ScriviTutto = 2, Leggi = 3, CancellaPosizione = 4 };
  static constexpr int Mancante = -1000;  // a position value not stored

  explicit LayoutGriglie(QString cartellaGriglie);
  const QString& Cartella_Griglie() const { return cartella_; }

  // Full path of a layout file ("PREDEFINITA" for the default).
  QString FileImpostazione(const QString& nomeGriglia, const QString& nome) const;
  // File names (no folder) of this grid's layouts, in listing order (by name, case-blind).
  // Only files named "_IMPO_" + grid + "_" ... ".txt" whose view is this grid: another grid
  // whose name merely begins with this one's keeps its layouts to itself.
  QStringList ElencoImpostazioni(const QString& nomeGriglia) const;
  // The layout name inside one of those file names (capitals, 0-9, A-Z, "_"); "" otherwise.
  static QString NomeDaFile(const QString& nomeGriglia, const QString& nomeFile);
  // The view's name in a layout file: the text between "[" and ":" of its fourth line when
  // that line is a section header; "" otherwise.
  static QString SezioneVista(const QString& percorso);

  // Operations 0-6 (see Operazione). `nome` is the out name; `file` a path, or a file name in
  // the grid-settings folder. True when the operation stored, restored or deleted a file.
  // Operations 2 and 3 ask through the choice dialog, owned by `proprietario`.
  // The grid object is a grid (GrigliaOrv), a tree list or a plain table view (a QTreeView or
  // a QTableView: its columns' order, widths and visibility); any other object is neither
  // stored nor restored.
  bool SalvaRipristinaGriglia(QWidget* griglia, const QString& nomeGriglia, QString& nome,
                              const QString& file, int operazione, QWidget* proprietario = nullptr);

  // Modes 1-4 (see ModoPosizione). Modes 1 and 2 store the window's place (the given values
  // when no window is given); mode 3 reads the four values (Mancante when missing) and places
  // the window, when given, on those present (negative top or left become 0); mode 4 deletes.
  // False when the folder or the file cannot be written, or, for mode 3, when there is no file.
  bool SalvaRipristinaPosizione(QWidget* finestra, const QString& nomeFinestra, int& altezza,
                                int& larghezza, int& sinistra, int& alto, int modo,
                                QWidget* proprietario = nullptr);

 private:
  QString percorso(const QString& file) const;
  bool salva(QWidget* griglia, const QString& nomeGriglia, const QString& nome) const;
  bool ripristina(QWidget* griglia, const QString& percorso) const;

  QString cartella_;
};

// The strip of buttons a list frame puts beside its grid: one check button per saved layout
// (one click loads it), a save menu (default, with a name, overwrite, remove) and scrolling.
// The host sets Griglia and NomeGriglia, then clicks BInizializza (or calls Inizializza()).
class TFrameImpostazioniGriglia : public QWidget {
  Q_OBJECT
 public:
  static constexpr int LarghezzaBottone = 100;
  static constexpr int PassoBottone = 106;  // button plus its margins
  static constexpr int SinistraPPP = 80;
  static constexpr int PassoScorrimento = 35;

  explicit TFrameImpostazioniGriglia(const QString& cartellaGriglie, QWidget* parent = nullptr);

  GrigliaOrv* Griglia = nullptr;
  QString NomeGriglia;
  QStringList ElencoImpostazioniTotali;
  QPointer<QPushButton> BottonePopup;
  QPointer<QPushButton> BottoneCliccato;
  int ContaBottoni = 0;

  QPushButton* BSalvaImpostazioni = nullptr;
  QPushButton* BScrollLeft = nullptr;
  QPushButton* BScrollRight = nullptr;
  QPushButton* BInizializza = nullptr;
  QWidget* PPP = nullptr;
  QMenu* PopRimuovi = nullptr;
  QMenu* PopSalva = nullptr;

  void Inizializza();
  void CaricaBottoniImpostazioni(const QString& impostazione);
  // Totals of the grid rebuilt from its columns' marks (GrigliaOrv::VisualizzaTotali).
  static void VisualizzaTotali(GrigliaOrv* vista);
  // The layout buttons, in their place from the left.
  QList<QPushButton*> bottoni() const;
  // The entry of PopSalva with the given Tag (1 to 4).
  QAction* voceSalva(int tag) const;
  // Fills the entries' captions as the save menu shows them (done before it opens).
  void preparaMenuSalva();
  void eseguiSalva(int tag);
  void rimuoviImpostazione();
  void scorri(int tag);
  LayoutGriglie& servizio() { return servizio_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void caricaImpostazione(QPushButton* b);
  void disponi();
  QString nomeBottone(const QPushButton* b) const;

  LayoutGriglie servizio_;
  QList<QPushButton*> ordine_;
};

// True when the grid has no group rows or every group row it holds is expanded.
bool GrigliaIsEspansa(const GrigliaOrv* GrigliaView);

}  // namespace orv
