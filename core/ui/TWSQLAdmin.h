#pragma once
// The administrator's SQL console: any statement on one of the suite's databases, on a
// connection of its own, with a history of the statements that ran.
#include <QSqlDatabase>
#include <array>
#include <QStringList>
#include <QWidget>

#include "core/datamodule/TDM_RK.h"

class QAction;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace orv {

class TWSQLAdmin : public QWidget {
  Q_OBJECT
 public:
  static constexpr char Caption[] = "Amministrazione database";
  static constexpr char MessaggioFallito[] = "Operazione NON riuscita";
  static constexpr char SegnapostoTabella[] = "###NOME_TABELLA###";
  // Lists a table's columns once the placeholder is replaced by a quoted table name.
  static const QString& StatementColonne();

  struct Database {
    const char* voce;
    const char* fileDefault;
    const char* sezioneBase;
    const char* sezione;
  };
  static const std::array<Database, 6>& Databases();

  // `fileConfigurazione`: CFGDB.txt of the program's folder; `cartellaProgramma` empty: the
  // real program folder.
  TWSQLAdmin(const QString& fileConfigurazione, const QString& cartellaProgramma = QString(),
             QWidget* parent = nullptr);
  ~TWSQLAdmin() override;

  // How the console's connection opens (tests open an embedded file directly).
  void setConnettore(TDM_RK::Connettore c) { connettore_ = std::move(c); }

  void BConnessioneADBClick();
  void BEseguiClick();
  void BIndietroClick();
  void BAvantiClick();
  // Before the grid's menu shows.
  void preparaMenuGriglia();

  bool CanClose = true;
  QStringList ListaComandi;
  int ContaListaComandi = -1;

  QComboBox* CBConnessione;
  QComboBox* cxComboBox1;
  QPushButton* BConnessioneADB;
  QPlainTextEdit* MemoSQL;
  QPushButton* BIndietro;
  QPushButton* BAvanti;
  QPushButton* BEsegui;
  QTableView* GrigliaDati;
  QMenu* MenuGriglia;
  QAction* EsportaSuXLS;

  QSqlQueryModel* modello() const { return modello_; }
  const QSqlDatabase& connessione() const { return connessione_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void chiudiConnessione();
  void aggiornaBottoniStoria();
  void mostraComando();

  QString fileConfigurazione_;
  QString cartellaProgramma_;
  QString nomeConnessione_;
  QSqlDatabase connessione_;
  QSqlQueryModel* modello_;
  TDM_RK::Connettore connettore_;
};

// What the menu bar's "Interfaccia SQL" does: a new console with the look, shown modeless,
// freed when closed.
TWSQLAdmin* EseguiSQLInterface(TDM_RK& dm, QWidget* proprietario);

}  // namespace orv
