#pragma once
// The contract list in its four modes: the search, the state checklist (kept consistent, not
// applied), the grid, the menu that opens cards, the drag of contracts and, on a customer's
// list, the drop of a template that opens its clone card. The rules are Contratti's.
#include <QTableWidget>
#include <QVariantList>
#include <QVector>
#include <QWidget>

#include "jobs/Contratti.h"
#include "jobs/ui/SupportoFinestre.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;

namespace orv {

class Avanzamento;
class TDM_RK;
class TFrameElencoContratti;

using GrigliaContratti = VistaTrascinabile<QTableWidget>;

class TFrameElencoContratti : public QWidget, public TrascinamentiFrame {
  Q_OBJECT
 public:
  explicit TFrameElencoContratti(TDM_RK& dm, QWidget* parent = nullptr);

  // [mode word, value].
  void InitFrameElencoContratti(const QVariantList& parametri);
  bool BQueryClick();
  void PopolaStati();
  void Spunta(int voce, bool spuntata);
  // The menu's card commands by code (3, 4, 5).
  void Nuovocontratto1Click(int codice);
  QString TestoTrascinamento() const;
  bool AccettaDrop(const QString& testo);
  void IniziaTrascinamento(QAbstractItemView& vista) override;
  bool AccettaSopra(const QMimeData& dati) const override;
  bool Rilascia(const QMimeData& dati, const QPoint& punto) override;

  ContestoContratti modo() const { return modo_; }
  const QVector<RigaContratto>& Righe() const { return righe_; }
  GrigliaContratti* Griglia() const { return griglia_; }
  QLineEdit* Cerca() const { return cerca_; }
  QListWidget* Stati() const { return stati_; }
  QToolButton* TestoStato() const { return statoTesto_; }
  QMenu* Menu() const { return menu_; }

 private:
  void Mostra(Avanzamento* barra = nullptr);
  void Esegui(const std::function<void()>& lavoro);

  TDM_RK& dm_;
  ContestoContratti modo_ = ContestoContratti::TuttiClienti;
  qint64 valore_ = 0;
  QVector<RigaContratto> righe_;
  QStringList voci_;
  QList<bool> visibili_;  // per column, with the user's choice
  bool spuntando_ = false;
  GrigliaContratti* griglia_ = nullptr;
  QLineEdit* cerca_ = nullptr;
  QListWidget* stati_ = nullptr;
  QToolButton* statoTesto_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace orv
