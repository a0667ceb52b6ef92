/*
 * Opens the picker that belongs to a button edit's Tag and writes the pick into the dataset the
 * edit is bound to. F9 and button 0 meet in the key handler: the button replays F9 through the
 * edit's own OnKeyDown, so a card's destination fields apply to both. Before a write,
 * RendiModificabile brings the dataset into an editing state or tells the user that the card is
 * locked. The key handler answers 1 in valori_campi_prelevati for a closed dataset, an unrelated
 * key or an abandoned subject choice, and the picked values for a completed one.
 */
#include "masterdata/ui/EditorTabelle.h"

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TWTabelle_RK.h"
#include "masterdata/ui/TDBButtonEdit.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSet.h"

namespace orv {
namespace {

// A zero-based position among the picked values, so the sixteenth of them.
constexpr int kProvvBase = 15;  // PROVVBASE in Preleva_Campi_Cliente

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// Editing of a locked card is refused with "Scheda bloccata".
bool RendiModificabile(TDM_RK& dm, TDBButtonEdit& e, DataSet& d) {
  if (!InModifica(d)) {
    if (e.AutoEdit && d.Editabile())
      d.Edit();
    else
      dm.interazione().Messaggio(QStringLiteral("Scheda bloccata"), TMAvviso,
                                 QStringLiteral("Ok"));
  }
  // The state is read again because Edit may not have succeeded; callers write only when this is
  // true.
  return InModifica(d);
}

bool IsArray(const QVariant& v) {
  return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

}  // namespace

EditorTabelle::EditorTabelle(TDM_RK& dm) : dm_(dm) {}
// Defined here, where TWTabelle_RK is a complete type, because the map's unique_ptr needs that to
// delete the windows.
EditorTabelle::~EditorTabelle() = default;

TWTabelle_RK* EditorTabelle::FinestraTabelle(int tag) const {
  const auto it = finestre_.find(tag);
  return it == finestre_.end() ? nullptr : it->second.get();
}

void EditorTabelle::DBButtonEditKeyDown_Tabelle(QObject* Sender, int& Key,
                                                Qt::KeyboardModifiers Shift,
                                                QVariant& valori_campi_prelevati,
                                                const QVariant& campi_dest) {
  Q_UNUSED(Shift);
  // 1.
  auto* e = qobject_cast<TDBButtonEdit*>(Sender);
  DataSet* d = e ? e->DataSetCollegato() : nullptr;
  if (!d || !d->Active()) {
    valori_campi_prelevati = 1;
    return;
  }
  // 2-3.
  if (Key == Qt::Key_F2) return;
  if (Key != Qt::Key_F9) {
    valori_campi_prelevati = 1;
    return;
  }
  const int tag = e->Tag;
  // 4.
  if (tag >= 100 && tag <= 104) {
    // One flag marks the kind of subject wanted: Tag 102 sets index 2. The last flag stays false
    // for the whole range 100..104.
    QVariantList flags(6, false);
    flags[tag - 100] = true;
    if (dm_.SelezionaSoggetto(flags) != 6) {
      valori_campi_prelevati = 1;
      return;
    }
    QVariant valori;
    dm_.GetSoggettoFromXMLSoggetti(valori, dm_.RisultatoModale.toString());
    // The values are handed back before the lock is checked, so the caller receives them even when
    // the card cannot be edited.
    valori_campi_prelevati = valori;
    if (!IsArray(campi_dest) || !RendiModificabile(dm_, *e, *d)) return;
    const QVariantList dest = campi_dest.toList();
    const QVariantList presi = valori.toList();
    // Names and values pair up by position and the shorter list ends the copy. An empty name, or
    // one the dataset lacks, skips its value without shifting the others.
    for (int i = 0; i < dest.size() && i < presi.size(); ++i) {
      const QString nome = dest.at(i).toString();
      if (nome.isEmpty() || !d->HasField(nome)) continue;
      // This value is parsed from its text, and becomes 0 when the text is not a number.
      if (i == kProvvBase)
        d->SetValue(nome, leggiNumero(presi.at(i).toString()).value_or(0.0));
      else
        d->SetValue(nome, presi.at(i));
    }
    return;
  }
  // 5.
  if (tag >= 0 && tag <= 99) {
    // For a new Tag the map adds an empty slot, filled just below; later calls find the window in
    // it.
    std::unique_ptr<TWTabelle_RK>& finestra = finestre_[tag];
    if (!finestra) {
      finestra = std::make_unique<TWTabelle_RK>(dm_, tag);
      // Kept for the next F9 (found again by its name): it must outlive its close.
      finestra->setAttribute(Qt::WA_DeleteOnClose, false);
      finestra->setObjectName(QStringLiteral("Tabella_da_Frame_scadenze_%1").arg(tag));
    }
    // The lock is checked after the choice, so a locked card can still open the table and is
    // refused only on confirming.
    if (finestra->exec() == 1 && RendiModificabile(dm_, *e, *d))
      d->SetValue(e->DataField(), dm_.RisultatoModale);
  }
}

void EditorTabelle::DBButtonEditButtonClick_Tabelle(QObject* Sender, int AButtonIndex,
                                                    QVariant& valori_campi_prelevati,
                                                    const QVariant& campi_dest) {
  Q_UNUSED(valori_campi_prelevati);
  // 1.
  auto* e = qobject_cast<TDBButtonEdit*>(Sender);
  DataSet* d = e ? e->DataSetCollegato() : nullptr;
  if (!d) return;
  // 2. The card's own key handler runs, with its destinations.
  if (AButtonIndex == 0) {
    if (e->OnKeyDown) {
      int tasto = Qt::Key_F9;
      e->OnKeyDown(*e, tasto, Qt::NoModifier);
    }
    return;
  }
  // 3.
  if (AButtonIndex != 1 || !d->Active() || !RendiModificabile(dm_, *e, *d)) return;
  if (IsArray(campi_dest)) {
    for (const QVariant& c : campi_dest.toList())
      if (!c.toString().isEmpty() && d->HasField(c.toString())) d->SetValue(c.toString(), QVariant());
  } else {
    d->SetValue(e->DataField(), QVariant());
  }
}

QWidget* EditorTabelle::CreaEditorTabella(QWidget* padre, DataSet& d, const QString& campo,
                                          int tag) {
  auto* e = new TDBButtonEdit(padre);
  e->setObjectName(campo);
  e->Tag = tag;
  e->Collega(&d, campo);
  // The 1 given as campi_dest is not a list, so the clear button empties the edit's own field.
  // These handlers keep this, so the service must outlive the edits it creates.
  e->OnKeyDown = [this](TDBButtonEdit& b, int& tasto, Qt::KeyboardModifiers m) {
    QVariant valori;
    DBButtonEditKeyDown_Tabelle(&b, tasto, m, valori, 1);
  };
  e->OnButtonClick = [this](TDBButtonEdit& b, int bottone) {
    QVariant valori;
    DBButtonEditButtonClick_Tabelle(&b, bottone, valori, 1);
  };
  return e;
}

void RegistraEditorTabelle(TDM_RK& dm) {
  dm.registra<IEditorTabelle>(std::make_unique<EditorTabelle>(dm));
}

}  // namespace orv
