#pragma once
// The window helpers of the shared utility routines: file and folder dialogs, Excel export that
// asks for a file, combos filled for the list windows, menus built from rows.
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>

#include "core/util/FileCsvExcel.h"

namespace orv {
class GrigliaOrv;
}

class QAbstractItemModel;
class QAction;
class QComboBox;
class QMenu;
class QSqlQuery;
class QTabBar;
class QWidget;

namespace orv {

// --- files ------------------------------------------------------------------------------

// The save dialog ("Seleziona file di destinazione" when no title is given); empty on cancel.
QString ScegliFileDestinazione(const QString& nomeDefault, const QString& cartella,
                               const QString& estensione, const QString& descrizioneFiltro,
                               bool pulisciNome, bool cancellaEsistente, const QString& titolo = {},
                               QWidget* proprietario = nullptr);

QString ScegliFileOrigine(const QString& cartella, const QString& fileDefault, const QString& titolo,
                          const QString& maschera, const QString& descrizioneFiltro,
                          bool deveEsistere, QWidget* proprietario = nullptr);

// Existing folders only, titled "Seleziona cartella" with the button "Seleziona"; starts at
// `cartellaIniziale` (the desktop when empty). Empty on cancel.
QString SelezionaCartella(QWidget* proprietario, const QString& cartellaIniziale);

void CaricaImageCombo(QComboBox* combo, const QList<QIcon>& immagini);

// Nothing for a closed or empty dataset; otherwise as the model form below.
bool EsportaExcel(const DataSet& tabella, const QString& nomeFile = {},
                  QWidget* proprietario = nullptr, QString* errore = nullptr);

// Nothing for an empty table; with no file name asks one on the desktop ("Cartella MS Excel",
// name cleaned, existing file kept) and stops on cancel. False only on failure, with the reason.
bool EsportaExcel(const QAbstractItemModel& tabella, const QString& nomeFile = {},
                  QWidget* proprietario = nullptr, QString* errore = nullptr);
// What a grid shows, as a grid's own export writes it: its visible columns in their visual
// order under their captions, its rows as filtered and sorted (the model's hidden columns, ids
// among them, stay out); otherwise as the model form above.
bool EsportaExcel(const GrigliaOrv& griglia, const QString& nomeFile = {},
                  QWidget* proprietario = nullptr, QString* errore = nullptr);

// Opens an Excel workbook (.xlsx or .xls, recognised by content), fills `schede` with one tab per
// sheet when given, and selects `numeroFoglio` (sheet 1 when 0 or missing).
bool ApriFileExcel(const QString& nomeFile, CartellaExcel& excel, QTabBar* schede, int numeroFoglio);

// The period combo follows the layout of the list windows: 0 "TUTTO L'ANNO", 2-13 the months,
// 15-18 the quarters. Mode 0 current month, 1 (or empty) current quarter, 2 whole year.
void CaricaComboPeriodo(QComboBox* comboPeriodo, QComboBox* comboAnno, const QString& modo);

// --- menus --------------------------------------------------------------------------------

// Fields of the rows that build the menu entries. Empty names mean "not given".
struct VociMenuDaDataSet {
  QString prefissoPrimo;    // caption of a first-level entry: prefix + value of campoPrimo
  QString campoPrimo;
  QString campoSecondo;     // when given, second-level entries go under the first-level ones
  QString prefissoSecondo;
  QString campoIconaPrimo;  // integer image index, kept in the entry's "ImageIndex" property
  QString campoIconaSecondo;
  QString tag;  // a non-zero number, or the name of the field holding the entry's tag (data())
};

// Builds one or two levels of entries under `padre` from the rows of `righe`, which should be
// sorted by the first-level field and then the second. An entry whose caption already exists at
// its level is not added again. `clic` is attached to the last level. The entries are owned by
// `proprietario`, or by `padre` when none is given.
void CreaVociMenuDaDataSet(QSqlQuery& righe, const VociMenuDaDataSet& campi, QMenu* padre,
                           QWidget* proprietario, const std::function<void(QAction*)>& clic);

// The title-bar commands "Memorizza posizione" (1025, Ctrl+Shift+M) and "Annulla memorizzazione
// della posizione" (1026, Ctrl+Shift+A) as the window's own context menu and shortcuts, each
// handing its code to `comando`. The two actions, owned by the window.
struct AzioniPosizione {
  QAction* memorizza;
  QAction* annulla;
};
AzioniPosizione CreaAzioniPosizione(QWidget* finestra, const std::function<void(int)>& comando);


}  // namespace orv
