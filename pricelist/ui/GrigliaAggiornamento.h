#pragma once
// What the three list-update windows share: a grid of lists grouped by a heading (the
// alphabetical group, or the group and then it), each row with its tick, its texts, a progress
// cell and an outcome cell; the selection commands of its pop-up menu; the progress target a
// download or a load hands its percentages to. The windows keep their rows and their rules; the
// grid only shows the rows they pass, in that order.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <functional>

#include "pricelist/data/AggiornaListini.h"
#include "pricelist/data/UDMPexoral.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItem;
class QStandardItemModel;

namespace orv {

// One row of an update window.
struct VoceAggiornamento {
  QStringList gruppi;   // the headings it is shown under, outer first
  QString sigla;
  QStringList testi;    // the columns after the code
  bool selezionato = false;
  int avanzamento = 0;  // 0..100
  QString esito;        // "S", "N" or empty
  bool attivo = true;   // drawn grey when false
};

class GrigliaAggiornamento : public QTreeView {
  Q_OBJECT
 public:
  // `intestazioni`: the captions of the columns after the tick and the code.
  GrigliaAggiornamento(const QStringList& intestazioni, QWidget* parent = nullptr);

  // Shows these rows (the window's filter applied), in order; their index is the grid row.
  void Mostra(const QList<VoceAggiornamento*>& righe);
  int RigheDati() const { return int(righe_.size()); }
  VoceAggiornamento* Riga(int i) const { return i >= 0 && i < righe_.size() ? righe_[i] : nullptr; }
  // The row's progress and outcome cells, from its fields.
  void AggiornaRiga(int i);
  void MostraAvanzamento(bool visibile);
  // The pop-up menu's commands: 1 tick the rows shown, 2 untick all (`tutte`), 3 invert those shown.
  static void Seleziona(int comando, const QList<VoceAggiornamento*>& mostrate, const QList<VoceAggiornamento*>& tutte);
  QMenu* Menu() const { return menu_; }
  // The item of a row's column (0 the tick, 1 the code, then the texts, then progress, outcome).
  QStandardItem* Cella(int riga, int colonna) const;
  int ColonnaAvanzamento() const { return 2 + int(intestazioni_.size()); }

  // A tick changed by the user.
  std::function<void(VoceAggiornamento&)> SelezioneCambiata;
  // A command of the pop-up menu (1, 2, 3).
  std::function<void(int)> ComandoSelezione;

 private:
  QStringList intestazioni_;
  QStandardItemModel* modello_;
  QList<VoceAggiornamento*> righe_;
  QList<QStandardItem*> prime_;  // the tick item of each row
  QMenu* menu_;
  bool riempiendo_ = false;
};

// A selection command of the pop-up menu on a window's rows (each with a `voce`), those the
// window's filter shows told by `visibile`.
template <typename Riga, typename Visibile>
void SelezionaRighe(int comando, QList<Riga>& righe, Visibile visibile) {
  QList<VoceAggiornamento*> mostrate, tutte;
  for (Riga& r : righe) {
    tutte << &r.voce;
    if (visibile(r)) mostrate << &r.voce;
  }
  GrigliaAggiornamento::Seleziona(comando, mostrate, tutte);
}

// The pop-up menu's selection commands on a window's rows, then the window's `mostra`.
template <typename Riga, typename Visibile, typename Mostra>
void CollegaSelezione(GrigliaAggiornamento& griglia, QList<Riga>& righe, Visibile visibile, Mostra mostra) {
  griglia.ComandoSelezione = [&righe, visibile, mostra](int comando) {
    SelezionaRighe(comando, righe, visibile);
    mostra();
  };
}

// The window's row whose entry the grid shows as `v`.
template <typename Riga>
Riga* RigaDellaVoce(QList<Riga>& righe, const VoceAggiornamento* v) {
  for (Riga& r : righe)
    if (&r.voce == v) return &r;
  return nullptr;
}

// Whether the search box's text (trimmed, in capitals) is empty or is found in one of `testi`.
bool Cercato(const QLineEdit& filtro3, const QStringList& testi);

// The search box with its button and the two run buttons every update window has; Enter in the
// box presses the search button. The window lays them out.
struct ComandiAggiornamento {
  QLineEdit* filtro3;
  QPushButton* cerca;
  QPushButton* aggiorna;
  QPushButton* interrompi;
};
ComandiAggiornamento CreaComandiAggiornamento(QWidget* padre);

// The two filters of the wholesaler's and the outside party's windows, both ticked.
struct FiltriListini {
  QCheckBox* attivati;      // "Filtro1"
  QCheckBox* daAggiornare;  // "Filtro2"
};
FiltriListini CreaFiltriListini(QWidget* padre);

// One run of " Aggiorna" on the engine's `controllo`: stopped by `annulla`, the window's events
// let through every `ogni` of the engine's passes, each row's progress in its cell. The control
// is cleared when the run ends, so that the engine never reaches the run's state afterwards.
class CorsaAggiornamento {
 public:
  CorsaAggiornamento(ControlloCorsa& controllo, GrigliaAggiornamento& griglia, const bool& annulla, int ogni);
  ~CorsaAggiornamento();
  CorsaAggiornamento(const CorsaAggiornamento&) = delete;
  CorsaAggiornamento& operator=(const CorsaAggiornamento&) = delete;

  // The ticked rows in grid order until `annulla`: `carica` loads one (its grid row and entry)
  // and answers whether it went well, which the row shows as "S" or "N"; with
  // `fermaAlPrimoErrore` the rows after a failure are left as they are. The failures.
  int CaricaSelezionati(const std::function<bool(int, VoceAggiornamento&)>& carica,
                        bool fermaAlPrimoErrore = false);

 private:
  ControlloCorsa& controllo_;
  GrigliaAggiornamento& griglia_;
  const bool& annulla_;
  int passaggi_ = 0;
};

// The progress of a download or a load shown in a row's progress cell, the window kept alive.
class CellaAvanzamento : public BersaglioScaricamento {
 public:
  explicit CellaAvanzamento(GrigliaAggiornamento& griglia) : griglia_(griglia) {}
  void Cella(int record, int colonna, int valore) override;
  void LasciaPassareMessaggi() override;

 private:
  GrigliaAggiornamento& griglia_;
};

// Lets the window's pending events through (clicks on "Interrompi" among them).
void LasciaPassareEventi();

}  // namespace orv
