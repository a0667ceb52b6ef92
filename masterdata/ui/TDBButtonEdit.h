#pragma once
// Our data-aware edit box with buttons: bound to one field of a dataset, a lookup button (0)
// and a clear button (1). Its Tag says what it picks; the card hands its key and button
// events to the main data module's editors. AutoEdit plays the data source's automatic
// editing: a locked card binds its boxes with it off.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/dataset/DataSet.h"

class QLineEdit;
class QToolButton;

namespace orv {


class TDBButtonEdit : public QWidget {
  Q_OBJECT
 public:
  // Key is a Qt::Key code, which a handler may change.
  using TastoPremuto = std::function<void(TDBButtonEdit& edit, int& Key, Qt::KeyboardModifiers)>;
  using PulsantePremuto = std::function<void(TDBButtonEdit& edit, int AButtonIndex)>;

  explicit TDBButtonEdit(QWidget* parent = nullptr);

  void Collega(DataSet* dataset, const QString& campo);
  DataSet* DataSetCollegato() const { return dataset_; }
  QString DataField() const { return campo_; }
  bool AutoEdit = true;
  int Tag = 0;
  TastoPremuto OnKeyDown;
  PulsantePremuto OnButtonClick;

  QLineEdit* editor() const { return editor_; }
  QToolButton* pulsante(int indice) const;
  // Shows the field's current value.
  void Aggiorna();

 protected:
  bool eventFilter(QObject* oggetto, QEvent* evento) override;

 private:
  QPointer<DataSet> dataset_;
  QString campo_;
  QLineEdit* editor_ = nullptr;
  QToolButton* pulsanti_[2] = {nullptr, nullptr};
};

}  // namespace orv
