/*
 * Ties controls to dataset fields. Each binding method adds to letture_ a reader that fills its
 * control from the field, and all but the label also connect a signal that writes the user's
 * change back through Scrivi. Aggiorna runs the readers with aggiornando_ raised, so the signals
 * they set off are not taken for edits of the record. The readers keep bare pointers and
 * references, so controls, datasets and lookup tables must outlive the last Aggiorna.
 */
#include "core/ui/CampiLegati.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSet.h"

namespace orv {
namespace {

bool ConRecord(const DataSet& d) { return d.Active() && !d.IsEmpty(); }

// A missing field, a null value and a dataset without records all read as empty text. The write
// handlers compare against this same text to tell whether anything changed.
QString TestoCampo(const DataSet& d, const QString& campo) {
  const int i = d.FindField(campo);
  if (i < 0 || !ConRecord(d)) return {};
  const QVariant v = d.Value(i);
  if (v.isNull()) return {};
  switch (d.Field(i).Tipo) {
    case TipoDato::Data:
      return formatoData(v.toDate());
    case TipoDato::Decimale:
      return formatoNumero(v.toDouble(), d.Field(i).Decimali, false);
    case TipoDato::Reale:
      // Fifteen significant digits hide the binary tail of a double: the sum of 0.1 and 0.2 shows
      // as 0,3.
      return localeItaliano().toString(v.toDouble(), 'g', 15);
    default:
      return v.toString().trimmed();
  }
}

// The typed value of what was typed; an invalid QVariant when it cannot be one.
QVariant ValoreDaTesto(const DataSet& d, const QString& campo, const QString& testo) {
  const int i = d.FindField(campo);
  return i < 0 ? QVariant() : DataSet::DaTestoDigitato(testo, d.Field(i).Tipo);
}

}  // namespace

void CampiLegati::Scrivi(DataSet& d, const QString& campo, const QVariant& valore) {
  if (aggiornando_ || !ConRecord(d)) return;
  // A record being browsed is switched to editing first; if Edit refuses, the value is dropped.
  if (d.State() == StatoDataSet::Consultazione && !d.Edit()) return;
  d.SetValue(campo, valore);
}

void CampiLegati::Testo(QLineEdit* e, DataSet& d, const QString& campo) {
  letture_ << [e, &d, campo] { e->setText(TestoCampo(d, campo)); };
  connect(e, &QLineEdit::editingFinished, this, [this, e, &d, campo] {
    // Leaving a control unchanged is no change: the record stays as it is.
    if (aggiornando_ || e->text().trimmed() == TestoCampo(d, campo)) return;
    const QVariant v = ValoreDaTesto(d, campo, e->text());
    if (v.isValid()) Scrivi(d, campo, v);
    // What could not be read goes back to what the field holds.
    const bool prima = aggiornando_;
    aggiornando_ = true;
    e->setText(TestoCampo(d, campo));
    aggiornando_ = prima;
  });
}

void CampiLegati::Memo(QPlainTextEdit* e, DataSet& d, const QString& campo) {
  letture_ << [e, &d, campo] { e->setPlainText(TestoCampo(d, campo)); };
  // Unlike the line edit, this writes at every change of the text and not on leaving the control.
  connect(e, &QPlainTextEdit::textChanged, this,
          [this, e, &d, campo] { Scrivi(d, campo, e->toPlainText()); });
}

void CampiLegati::Etichetta(QLabel* e, DataSet& d, const QString& campo) {
  letture_ << [e, &d, campo] { e->setText(TestoCampo(d, campo)); };
}

void CampiLegati::Casella(QCheckBox* c, DataSet& d, const QString& campo) {
  // Anything but "S", empty included, shows unticked, yet the field becomes "N" only when the user
  // toggles the box.
  letture_ << [c, &d, campo] { c->setChecked(TestoCampo(d, campo) == QLatin1String("S")); };
  connect(c, &QCheckBox::toggled, this, [this, &d, campo](bool si) {
    Scrivi(d, campo, si ? QStringLiteral("S") : QStringLiteral("N"));
  });
}

void CampiLegati::Gruppo(QButtonGroup* g, DataSet& d, const QString& campo) {
  letture_ << [g, &d, campo] {
    bool ok = false;
    // The button ids are the field's values: "2" checks button 2, while a text that is no number
    // or matches no id clears the choice.
    const int v = TestoCampo(d, campo).toInt(&ok);
    QAbstractButton* b = ok ? g->button(v) : nullptr;
    if (b) {
      b->setChecked(true);
    } else if (QAbstractButton* scelto = g->checkedButton()) {
      // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
      // for a moment.
      g->setExclusive(false);
      scelto->setChecked(false);
      g->setExclusive(true);
    }
  };
  connect(g, &QButtonGroup::idToggled, this, [this, &d, campo](int id, bool acceso) {
    // A switch signals both the button left and the one chosen; only the latter carries the new
    // value.
    if (acceso) Scrivi(d, campo, id);
  });
}

void CampiLegati::Elenco(QComboBox* c, DataSet& d, const QString& campo) {
  letture_ << [c, &d, campo] { c->setEditText(TestoCampo(d, campo)); };
  connect(c, &QComboBox::currentTextChanged, this, [this, &d, campo](const QString& t) {
    if (t != TestoCampo(d, campo)) Scrivi(d, campo, t);
  });
}

void CampiLegati::Ricerca(QComboBox* c, DataSet& d, const QString& campo, const DataSet* tabella,
                          const QString& chiave, const QString& descrizione) {
  letture_ << [c, &d, campo, tabella, chiave, descrizione] {
    // Refilled at each Aggiorna, so changes in the lookup table show up; item 0 is the blank
    // choice.
    c->clear();
    c->addItem(QString(), QVariant());
    if (tabella && tabella->Active()) {
      const int k = tabella->FindField(chiave);
      const int s = tabella->FindField(descrizione);
      for (int r = 0; k >= 0 && r < tabella->RecordCount(); ++r) {
        const QVariant v = tabella->ValoreRiga(r, k);
        const QString testo = (s >= 0 ? tabella->ValoreRiga(r, s) : v).toString().trimmed();
        c->addItem(testo.isEmpty() ? v.toString().trimmed() : testo, v.toString().trimmed());
      }
    }
    const QString attuale = TestoCampo(d, campo);
    int i = attuale.isEmpty() ? 0 : c->findData(attuale);
    // A value the table lacks gets an item of its own, so that it stays visible. With two table
    // rows and "X9" in the field, findData gives -1 and the new item lands at index 3.
    if (i < 0) {
      c->addItem(attuale, attuale);
      i = c->count() - 1;
    }
    c->setCurrentIndex(i);
  };
  connect(c, &QComboBox::currentIndexChanged, this, [this, c, &d, campo](int i) {
    // Clearing the list signals index -1, which is no choice.
    if (i < 0) return;
    const QString k = c->itemData(i).toString();
    if (k != TestoCampo(d, campo))
      Scrivi(d, campo, k.isEmpty() ? QVariant() : QVariant(k));
  });
}

void CampiLegati::Aggiorna() {
  aggiornando_ = true;
  for (const auto& leggi : letture_) leggi();
  aggiornando_ = false;
}

}  // namespace orv
