#pragma once
// The basket page "ELEMENTI SELEZIONATI": the picked articles, a band of columns per active
// discount sheet (bands are hidden, never removed), red cells where a value deserves
// attention, the drag of the whole basket from the quantity column and the page's commands.
#include <QHash>
#include <QIdentityProxyModel>
#include <memory>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QAbstractItemDelegate;
class QPushButton;
class QTableView;

namespace orv {

class ComandiListini;
class DataSetModel;
class MemTable;
class TDMPexoral;

struct Banda {
  QString titolo;
  bool visibile = true;
  int tag = 0;
  QStringList campi;  // the fields of its columns, in order
};

// Red background, yellow text for the cells CellaSelezionatiInRosso picks.
class ModelloSelezionati : public QIdentityProxyModel {
  Q_OBJECT
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QString Campo(int colonna) const;
  QHash<QString, QString> titoli;  // caption by field
  QStringList modificabili;        // the fields the user may edit
};

class PaginaSelezionati : public QWidget {
  Q_OBJECT
 public:
  PaginaSelezionati(TDMPexoral& dm, ComandiListini& comandi, QWidget* parent = nullptr);
  ~PaginaSelezionati() override;

  // The data module's hooks on the basket's sheet columns.
  bool Crea_Band(const QString& titolo);
  void CreaColonneScheda(const QString& nome_scheda);
  void Cancella_Band();
  void RicollegaTabella(MemTable& tabella);
  // The first band of that caption (case-sensitive), or null.
  const Banda* GetBandByCaption(const QString& titolo) const;
  const QVector<Banda>& Bande() const { return bande_; }
  // Which columns show: those of the visible bands.
  void AggiornaColonne();
  QTableView* Griglia() const { return griglia_; }
  // The bands' captions over their columns, as they are laid out now: caption and x range in the
  // grid's viewport.
  struct Intestazione {
    QString titolo;
    int da, a;
  };
  QVector<Intestazione> Intestazioni() const;
  // Shows or hides the two command bars.
  void SetComandiVisibili(bool primo, bool secondo);
  // The page's commands.
  void BCancellaSingoloClick();
  void DeselezionaTuttoClick();
  void BRicalcolaClick();
  void BEsportaClick();
  // The basket's XML as a drag from the quantity column hands it out; empty for no rows.
  QString XmlTrascinamento();
  // Called after the basket changed here.
  std::function<void()> SelezioneCambiata;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TDMPexoral& dm_;
  ComandiListini& comandi_;
  QTableView* griglia_;
  QWidget* intestazioneBande_;
  QWidget* comandi1_;
  QWidget* comandi2_;
  QWidget* bTrascina_;
  QAbstractItemDelegate* editorQta_;
  std::unique_ptr<DataSetModel> dati_;
  ModelloSelezionati proxy_;
  QVector<Banda> bande_;
  QPoint inizio_;
  QString xml_;
};

}  // namespace orv
