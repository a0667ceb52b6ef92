#pragma once
// The payments and collections list shown by the frame host under codes 170 (every payment,
// with the date and amount filters) and 171 (the payments of one document). Its row menu
// reassigns the agent, re-runs the database's bookkeeping, labels the commission shares as
// settled and opens the deadline's payments or the document; the bulk commands report the rows
// that failed.
#include <QList>
#include <QWidget>
#include <memory>

#include "finance/pagamenti/ElencoPagRisc.h"
#include "platform/dataset/MemTable.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace orv {

class DataSetModel;
class GrigliaOrv;
class TDM_RK;

class TFramePagRisc : public QWidget {
  Q_OBJECT
 public:
  explicit TFramePagRisc(TDM_RK& dm, QWidget* parent = nullptr);

  QString sq_base;
  qint64 progressivo_pagrisc = -1, progressivo_scadenza = -1, progressivo_documento = -1,
         progressivo_agente = -1;
  MemTable TmemPagRisc;

  void InitFramePagRisc();
  // The search; false when the query was refused (the reason shown).
  bool BQueryMovMagClick();
  // The row at `riga` of the list becomes the right-clicked one (its four ids read).
  void LeggiRiga(int riga);

  // The row menu's commands (what the menu entries call).
  void ImpostaAgente(qint64 agente, int scelta);  // scelta 1 single, 2 all, 3 only without agent
  void RiallineaSingolo();
  void RiallineaTutti();
  // `tutti`: every payment of the list; otherwise the right-clicked one. Asks for the label
  // and the confirmation through the data module.
  void ImpostaFlagLiquidazione(bool tutti);
  void ApriDocumentoCollegato();
  // The deadline's payments window, modeless and owned by the frame; null when the deadline
  // no longer exists.
  QWidget* ApriScadenzaPagamenti();
  // The list to `file` (.xlsx); with no name asks one. False on failure (the reason shown).
  bool Esporta(const QString& file = QString());

  // The settlement label's question for `n` payments.
  static QString DomandaEtichetta(int n, const QString& etichetta);

  QCheckBox* filtroData() const { return perData_; }
  QDateEdit* dal() const { return dal_; }
  QDateEdit* al() const { return al_; }
  QLineEdit* importoDa() const { return importoDa_; }
  QLineEdit* importoA() const { return importoA_; }
  QPushButton* bottoneCerca() const { return cerca_; }
  GrigliaOrv* griglia() const { return griglia_; }
  QMenu* menuRiga() const { return menu_; }

 private:
  QList<qint64> Valori(const char* campo) const;
  void Riporta(const EsitoMassivo& esito, const QString& cosa);
  // The cancellable "Calcolo in corso..." bar of a bulk command.
  std::unique_ptr<Avanzamento> ApriCalcolo(int passi);

  TDM_RK& dm_;
  qint64 documento_ = 0;
  QCheckBox* perData_ = nullptr;
  QDateEdit* dal_ = nullptr;
  QDateEdit* al_ = nullptr;
  QLineEdit* importoDa_ = nullptr;
  QLineEdit* importoA_ = nullptr;
  QGroupBox* gruppoDate_ = nullptr;
  QGroupBox* gruppoImporti_ = nullptr;
  QPushButton* cerca_ = nullptr;
  QPushButton* esporta_ = nullptr;
  GrigliaOrv* griglia_ = nullptr;
  DataSetModel* modello_ = nullptr;
  QMenu* menu_ = nullptr;
  QMenu* agenti_ = nullptr;
  QList<QWidget*> finestre_;
};

// Registers the list under codes 170 and 171 with the frame host, and the document list,
// commission settlement, deadlines and first-note windows.
void RegistraFinestreFinanza(TDM_RK& dm);

}  // namespace orv
