/*
 * Connects widgets and dialogs to the functions that do the work behind them: file and folder
 * choices, Excel export, combo filling and menu building. The file choices follow one path, in
 * which a Prepara function proposes the names, the Qt dialog asks, and a Completa function settles
 * the result. The export overloads meet in a single helper that asks for a file if none was given
 * and only then builds the table. The menu builder draws its entries from a query and leaves it
 * past the last row.
 */
#include "core/ui/FunzioniFinestre.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTabBar>
#include <optional>

#include "core/util/PercorsiProcessi.h"
#include "platform/Percorsi.h"
#include "platform/griglia/FiltroGriglia.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {

QString ScegliFileDestinazione(const QString& nomeDefault, const QString& cartella,
                               const QString& estensione, const QString& descrizioneFiltro,
                               bool pulisciNome, bool cancellaEsistente, const QString& titolo,
                               QWidget* proprietario) {
  const ProposteFileDestinazione p =
      PreparaFileDestinazione(nomeDefault, cartella, estensione, descrizioneFiltro, pulisciNome, titolo);
  // The caller's flag decides about an existing file, so the dialog does not ask again.
  const QString scelto = QFileDialog::getSaveFileName(
      proprietario, p.titolo, QDir(p.cartella).filePath(p.nomeFile), p.filtro, nullptr,
      QFileDialog::DontConfirmOverwrite);
  return CompletaFileDestinazione(scelto, estensione, cancellaEsistente);
}


QString ScegliFileOrigine(const QString& cartella, const QString& fileDefault, const QString& titolo,
                          const QString& maschera, const QString& descrizioneFiltro,
                          bool deveEsistere, QWidget* proprietario) {
  const ProposteFileOrigine p = PreparaFileOrigine(cartella, fileDefault, maschera, descrizioneFiltro);
  const QString scelto = QFileDialog::getOpenFileName(proprietario, titolo,
                                                      QDir(p.cartella).filePath(p.nomeFile), p.filtro);
  return CompletaFileOrigine(scelto, deveEsistere);
}


QString SelezionaCartella(QWidget* proprietario, const QString& cartellaIniziale) {
  QFileDialog d(proprietario, QStringLiteral("Seleziona cartella"));
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly, true);
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setLabelText(QFileDialog::Accept, QStringLiteral("Seleziona"));
  const QString inizio = cartellaIniziale.isEmpty() ? cartellaDesktop() : PercorsoLocale(cartellaIniziale);
  d.setDirectory(inizio);
  d.selectFile(inizio);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  const QString scelta = d.selectedFiles().constFirst();
  // Checked again after the dialog, so a name that is not an existing folder counts as no choice.
  return QFileInfo(scelta).isDir() ? scelta : QString();
}


void CaricaImageCombo(QComboBox* combo, const QList<QIcon>& immagini) {
  if (!combo) return;
  combo->clear();
  for (qsizetype i = 0; i < immagini.size(); ++i) combo->addItem(immagini[i], QString(), static_cast<int>(i));
}


namespace {

// The file named, or one the user picks on the Desktop; true with nothing written when the
// user gives none.
bool EsportaExcelSuFileScelto(const std::function<TabellaEsportazione()>& tabella,
                              const QString& nomeFile, QWidget* proprietario, QString* errore) {
  QString file = nomeFile;
  if (file.isEmpty()) {
    file = ScegliFileDestinazione(QString(), cartellaDesktop(), QStringLiteral(".xlsx"),
                                  QStringLiteral("Cartella MS Excel"), true, false, QString(),
                                  proprietario);
    if (file.isEmpty()) return true;
  }
  // tabella is a function so that a cancelled choice costs nothing: the rows are collected only
  // once a file name is known.
  return EsportaExcelSuFile(tabella(), file, errore);
}

}  // namespace


bool EsportaExcel(const QAbstractItemModel& tabella, const QString& nomeFile, QWidget* proprietario,
                  QString* errore) {
  // Nothing to export counts as success, with no file asked for or written.
  if (tabella.rowCount() == 0) return true;
  return EsportaExcelSuFileScelto([&] { return TabellaDaModello(tabella); }, nomeFile,
                                  proprietario, errore);
}


// Exports the rows left by the filter and the visible columns, in the order given by
// ordineColonne(). They are copied into a flat model first, so that the model overload does the
// rest, including the case of no rows.
bool EsportaExcel(const GrigliaOrv& griglia, const QString& nomeFile, QWidget* proprietario,
                  QString* errore) {
  const QAbstractItemModel* righe = griglia.filtro();
  const QAbstractItemModel* modello = griglia.model();
  if (!righe || !modello) return true;
  QList<int> colonne;
  for (int c : griglia.ordineColonne())
    if (griglia.colonnaVisibile(c)) colonne << c;
  QStandardItemModel piatto(righe->rowCount(), static_cast<int>(colonne.size()));
  for (int i = 0; i < colonne.size(); ++i) {
    piatto.setHeaderData(i, Qt::Horizontal, modello->headerData(colonne[i], Qt::Horizontal));
    for (int r = 0; r < righe->rowCount(); ++r)
      piatto.setData(piatto.index(r, i), righe->index(r, colonne[i]).data(Qt::EditRole));
  }
  return EsportaExcel(piatto, nomeFile, proprietario, errore);
}

bool EsportaExcel(const DataSet& tabella, const QString& nomeFile, QWidget* proprietario,
                  QString* errore) {
  if (!tabella.Active() || tabella.RecordCount() == 0) return true;
  return EsportaExcelSuFileScelto([&] { return TabellaDaDataSet(tabella); }, nomeFile,
                                  proprietario, errore);
}


bool ApriFileExcel(const QString& nomeFile, CartellaExcel& excel, QTabBar* schede, int numeroFoglio) {
  if (!ApriFileExcel(nomeFile, excel, numeroFoglio)) return false;
  // The tabs are rebuilt only after the file has opened, so a failure leaves them as they were.
  if (schede) {
    while (schede->count() > 0) schede->removeTab(0);
    for (int i = 1; i <= excel.numeroFogli(); ++i) schede->addTab(excel.foglio(i).nome());
    // Sheets count from 1 and tabs from 0: active sheet 2 selects tab 1.
    schede->setCurrentIndex(excel.numeroFoglioAttivo() - 1);
  }
  return true;
}


void CaricaComboPeriodo(QComboBox* comboPeriodo, QComboBox* comboAnno, const QString& modo) {
  const QDate oggi = QDate::currentDate();
  if (comboAnno) {
    comboAnno->clear();
    comboAnno->addItem(QString());
    // One empty item and then nine years, so the current year sits at index 5: in 2030 the list
    // runs from 2026 at 1 to 2034 at 9.
    for (int a = oggi.year() - 4; a <= oggi.year() + 4; ++a) comboAnno->addItem(QString::number(a));
    comboAnno->setCurrentIndex(5);
    if (comboAnno->isEditable()) comboAnno->setEditText(QString::number(oggi.year()));
  }
  if (!comboPeriodo) return;

  bool ok = false;
  int m = modo.trimmed().toInt(&ok);
  // Text that is not a number selects the current quarter.
  if (!ok) m = 1;
  int indice = -1;
  // The indices assume months at 2 to 13 and quarters at 15 to 18. In May, mode 0 gives 5 + 1 = 6
  // and mode 1 gives 15 + 4 / 3 = 16. A mode other than 0, 1 or 2 leaves -1 and so keeps the
  // selection.
  if (m == 0) indice = oggi.month() + 1;
  else if (m == 1) indice = 15 + (oggi.month() - 1) / 3;
  else if (m == 2) indice = 0;
  // A combo laid out differently keeps its selection rather than losing it.
  if (indice >= 0 && indice < comboPeriodo->count()) comboPeriodo->setCurrentIndex(indice);
  if (comboPeriodo->isEditable()) comboPeriodo->setEditText(comboPeriodo->currentText());
}


// --- menus --------------------------------------------------------------------------------

namespace {

const QString kCaratteriNome = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_");

QAction* figlioConTitolo(QMenu* menu, const QString& titolo) {
  const auto azioni = menu->actions();
  for (QAction* a : azioni)
    if (a->text() == titolo) return a;
  return nullptr;
}

// An absent column gives an invalid QVariant, which the callers then read as empty text or 0.
QVariant valoreCampo(const QSqlQuery& righe, const QString& campo) {
  if (campo.isEmpty()) return {};
  const int i = righe.record().indexOf(campo);
  return i < 0 ? QVariant() : righe.value(i);
}

}  // namespace

// Rows need not be sorted: for A/x, B/y, A/z the third row finds the entry A made by the first and
// adds z under it. Captions already in the menu are not added again, so they keep the data and
// handler they had.
void CreaVociMenuDaDataSet(QSqlQuery& righe, const VociMenuDaDataSet& campi, QMenu* padre,
                           QWidget* proprietario, const std::function<void(QAction*)>& clic) {
  if (!padre || !righe.isActive() || !righe.first()) return;
  // Adding an action to a menu does not pass ownership, so the entries live as long as owner, not
  // merely while they are in padre.
  QWidget* owner = proprietario ? proprietario : padre;
  const bool dueLivelli = !campi.campoSecondo.isEmpty();
  bool tagNumero = false;
  const int tagFisso = campi.tag.toInt(&tagNumero);

  auto prepara = [&](QAction* a, const QString& nome, const QString& campoIcona) {
    a->setObjectName(FiltraCaratteri(nome.toUpper(), kCaratteriNome));
    // A tag such as "7" goes to each new entry as it is, while "ID" is taken as a field name and
    // read from the current row. An empty tag sets no data.
    if (tagNumero && tagFisso != 0)
      a->setData(tagFisso);
    else if (!campi.tag.isEmpty())
      a->setData(valoreCampo(righe, campi.tag).toInt());
    if (!campoIcona.isEmpty())
      a->setProperty("ImageIndex", valoreCampo(righe, campoIcona).toInt());
  };
  auto collegaClic = [&](QAction* a) {
    if (clic) QObject::connect(a, &QAction::triggered, a, [clic, a] { clic(a); });
  };

  int contatore = 0;
  QString ultimoPrimo;
  // The optional keeps "no caption yet" apart from an empty caption, which still gets an entry.
  std::optional<QString> ultimoSecondo;
  do {
    const QString primo = campi.prefissoPrimo + valoreCampo(righe, campi.campoPrimo).toString();
    if (primo != ultimoPrimo) {
      ultimoPrimo = primo;
      // A new first-level entry starts its own run of second-level captions: otherwise a
      // second-level caption equal to the previous entry's last one would be lost.
      ultimoSecondo.reset();
      if (!figlioConTitolo(padre, primo)) {
        // contatore grows with each entry created, at either level, and keeps object names apart:
        // in a menu titled M, A is named from M_A_0 and its child x from M_A_x_1.
        const QString nome = padre->title() + '_' + primo + '_' + QString::number(contatore);
        if (dueLivelli) {
          auto* sotto = new QMenu(primo, owner);
          prepara(sotto->menuAction(), nome, campi.campoIconaPrimo);
          sotto->setObjectName(sotto->menuAction()->objectName());
          padre->addMenu(sotto);
        } else {
          auto* a = new QAction(primo, owner);
          prepara(a, nome, campi.campoIconaPrimo);
          collegaClic(a);
          padre->addAction(a);
        }
        ++contatore;
      }
    }
    if (dueLivelli) {
      const QString secondo =
          campi.prefissoSecondo + valoreCampo(righe, campi.campoSecondo).toString();
      if (secondo != ultimoSecondo) {
        ultimoSecondo = secondo;
        QAction* voce = figlioConTitolo(padre, ultimoPrimo);
        // Null when the caption belongs to a plain action already in the menu; the second-level
        // entry is then skipped.
        QMenu* sotto = voce ? voce->menu() : nullptr;
        if (sotto && !figlioConTitolo(sotto, secondo)) {
          auto* a = new QAction(secondo, owner);
          prepara(a,
                  padre->title() + '_' + ultimoPrimo + '_' + secondo + '_' +
                      QString::number(contatore),
                  campi.campoIconaSecondo);
          collegaClic(a);
          sotto->addAction(a);
          ++contatore;
        }
      }
    }
  } while (righe.next());
}


// finestra must not be null: it owns both actions and is the context of their connections, so
// these end with it.
AzioniPosizione CreaAzioniPosizione(QWidget* finestra, const std::function<void(int)>& comando) {
  AzioniPosizione a{new QAction(QStringLiteral("Memorizza posizione"), finestra),
                    new QAction(QStringLiteral("Annulla memorizzazione della posizione"), finestra)};
  a.memorizza->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  a.annulla->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  QObject::connect(a.memorizza, &QAction::triggered, finestra, [comando] { comando(1025); });
  QObject::connect(a.annulla, &QAction::triggered, finestra, [comando] { comando(1026); });
  // Adding the actions to the window makes their shortcuts work there. ActionsContextMenu builds
  // the right-click menu from the same list, so other actions added to the window appear in it
  // too.
  finestra->addAction(a.memorizza);
  finestra->addAction(a.annulla);
  finestra->setContextMenuPolicy(Qt::ActionsContextMenu);
  return a;
}

}  // namespace orv
