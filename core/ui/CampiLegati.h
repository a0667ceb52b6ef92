#pragma once
// Controls bound to fields of datasets, as data-aware controls are: each shows the field of the
// current record and, when the user changes it, puts the dataset in edit and writes the field
// (numbers read in the Italian format, dates dd/mm/yyyy). Nothing is posted here: whoever owns
// the dataset posts it. Aggiorna() reads every control again after a load, a post or a rule.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orv {

class DataSet;

class CampiLegati : public QObject {
  Q_OBJECT
 public:
  explicit CampiLegati(QObject* parent = nullptr) : QObject(parent) {}

  void Testo(QLineEdit* e, DataSet& d, const QString& campo);
  void Memo(QPlainTextEdit* e, DataSet& d, const QString& campo);
  void Etichetta(QLabel* e, DataSet& d, const QString& campo);  // shown only
  // "S" checked, "N" unchecked.
  void Casella(QCheckBox* c, DataSet& d, const QString& campo);
  // The id of the checked button is the value.
  void Gruppo(QButtonGroup* g, DataSet& d, const QString& campo);
  // An editable list whose text is the value.
  void Elenco(QComboBox* c, DataSet& d, const QString& campo);
  // A lookup: the rows of `tabella` (its `chiave` shown by `descrizione`) choose the field's
  // key; an empty line clears it. A key missing from the table is shown as it is.
  void Ricerca(QComboBox* c, DataSet& d, const QString& campo, const DataSet* tabella,
               const QString& chiave, const QString& descrizione);

  void Aggiorna();

 private:
  void Scrivi(DataSet& d, const QString& campo, const QVariant& valore);

  QList<std::function<void()>> letture_;
  bool aggiornando_ = false;
};

}  // namespace orv
