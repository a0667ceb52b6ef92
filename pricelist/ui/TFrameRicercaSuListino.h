#pragma once
// The search frame of one price-list group: code and description boxes, the two searches, the
// grid of the articles found (fetched as it scrolls), the status text, the basket toggle on the
// selection column and the drag of one article to the host as article XML.
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "pricelist/ui/ModelloRicercaListino.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace orv {

class ComandiListini;
class TDMPexoral;

class TFrameRicercaSuListino : public QWidget {
  Q_OBJECT
  // The matches of the last search, as a host reads it by name.
  Q_PROPERTY(int totale READ Totale)
 public:
  TFrameRicercaSuListino(TDMPexoral& dm, ComandiListini& comandi, QWidget* parent = nullptr);
  ~TFrameRicercaSuListino() override;

  // Prepares the frame for a group; once, before any search.
  void InitFrame(const QString& NL, int altezzabarra);
  QString NomeListino() const { return nomeListino_; }
  int Totale() const { return modello_.Totale(); }

  // The search of a button: tag 1 anywhere, 0 by prefix. The total, or -1 when it failed.
  int Cerca(int tag);
  // The status text, plain: what the status panel says.
  QString TestoStato() const;
  ModelloRicercaListino& Modello() { return modello_; }
  QTableView* Griglia() const { return griglia_; }
  QComboBox* EdCodice() const { return edCodice_; }
  QLineEdit* EdFiltro() const { return edFiltro_; }
  QPushButton* BCerca0() const { return bCerca0_; }
  QPushButton* BCerca() const { return bCerca_; }
  // Toggles the article of a row in the basket; true when it is in it now.
  bool CommutaSelezione(int riga);
  // The article XML of a row as a drag hands it out.
  QString XmlRiga(int riga);
  // The layouts: "Imposta come visualizzazione predefinita" and "Ripristina visualizzazione
  // standard"; the files live in the per-user grid folder.
  void SalvaLayout();
  void RipristinaLayout();
  void SalvaCodice2();
  QString FileLayout() const;
  QString FileCodice2() const;
  // Pictures and product sheets of a row's article (quale 1 picture, 2 sheet): a file linked
  // ("Formato file NON suppportato." for another kind), the documents removed (tag 1, 2, 3),
  // the stored one shown; each updates the row's flag.
  bool Collega(int riga, int quale, const QString& file);
  void CollegaDaFile(int riga, int quale);
  bool Rimuovi(int riga, int tag);
  QString Apri(int riga, int quale);
  // "Carica files esterni (jpg/pdf da cartella)" from a folder: tag 1 the rows of the search (the
  // progress can stop it), tag 2 the whole list. The number of articles or files linked.
  int CaricaFilesEsterni(int tag, const QString& cartella);
  // "Nr. decimali" of the list price and both net prices.
  void ImpostaDecimali(int decimali);
  // The grid's popup for the current row; `colonna` is the pressed cell's (the decimals are
  // offered on the price columns only).
  std::unique_ptr<QMenu> Menu(int colonna);
  void MostraMenu(const QPoint& dove, int colonna = -1);
  // Called after the basket changed here.
  std::function<void()> SelezioneCambiata;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void aggiornaStato(bool avviso);
  void applicaLayoutStandard();
  void testoCodiceCambiato(const QString& testo);

  TDMPexoral& dm_;
  ComandiListini& comandi_;
  ModelloRicercaListino modello_;
  QString nomeListino_;
  QString stato_;
  int modificaEdit_ = 1;
  QComboBox* edCodice_;
  QLineEdit* edFiltro_;
  QPushButton* bCerca0_;
  QPushButton* bCerca_;
  QTableView* griglia_;
  QLabel* statusBarra_;
  QWidget* topBarra_;
  QPoint inizioTrascinamento_;
  QString xmlTrascinamento_;
};

// The status text of a search: the rows read so far of the total, and the partial warning.
QString TestoStatoRicerca(int lette, int totale, bool avviso);

}  // namespace orv
