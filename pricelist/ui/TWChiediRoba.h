#pragma once
// The price-list library's small value question (a date, a text or one choice of a list), and
// the library's interaction that shows it and the library's progress window.
#include <QDialog>
#include <QVariant>

#include "core/ui/InterazioneFinestre.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace orv {

// Task-dialog style input: question icon, the instruction in bold over the content, one editor
// 240 pixels wide, "Annulla" and "Conferma".
class TWChiediRoba : public QDialog {
  Q_OBJECT
 public:
  explicit TWChiediRoba(const DomandaValore& domanda, QWidget* parent = nullptr);
  // After "Conferma": the value read, or false for a date that cannot be read.
  bool Valore(QVariant& risultato) const;

 private:
  int tipo_;
  QDateEdit* data_ = nullptr;
  QLineEdit* testo_ = nullptr;
  QComboBox* scelta_ = nullptr;
};

// The windows' interaction with the library's value question and its progress window.
class InterazioneListini : public InterazioneFinestre {
 public:
  bool ChiediValore(const DomandaValore& domanda, QVariant& risultato) override;
  // The library's progress window (TWGauge); each step lets events run, as the library's loops
  // do after stepping it.
  std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& richiesta) override;
};

}  // namespace orv
