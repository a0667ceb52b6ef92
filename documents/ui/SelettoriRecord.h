#pragma once
// The modal record pickers of the main data module: a job, a subject or an item picked in its
// list shown modally. The lists (the subject and item lists, the job tree of the frame host)
// register their picking window here; a picker nobody registered shows nothing and answers 0.
// A picking window leaves the record in TDM_RK::RisultatoModale as drag XML and closes with
// the modal result 6; it frees itself on closing.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <map>

namespace orv {

class TDM_RK;

class SelettoriRecord : public QObject {
  Q_OBJECT
 public:
  enum class Tipo { Commessa, Soggetto, Articolo };
  // Makes the picking window (without parent) prepared with `preparazione`:
  //   Commessa: "codice" 110 and "parametri" [committente, destinatario] for the frame host;
  //   Soggetto: "quali" (six flags for SettaChi) and "_rs", "_indi", "_cap", "_citta", "_prov",
  //             "_telef" for its search fields;
  //   Articolo: "espandi" (navigator expanded and "Solo gruppo merceol." ticked) and
  //             "Ricerca_Omni".
  using Fabbrica = std::function<QDialog*(const QVariantMap& preparazione)>;

  // The pickers of the data module (made on first use, owned by it).
  static SelettoriRecord& di(TDM_RK& dm);

  void registra(Tipo tipo, Fabbrica fabbrica);

  // The modal result: 6 when a record was picked, 0 when nothing was shown (no picker, or its
  // window is already open).
  int SelezionaCommessa(int committente, int destinatario);
  int SelezionaSoggetto(const QVariant& quali, const QString& _rs, const QString& _indi,
                        const QString& _cap, const QString& _citta, const QString& _prov,
                        const QString& _telef);
  int SelezionaArticolo(const QVariant& quali);

 private:
  explicit SelettoriRecord(TDM_RK& dm);
  int Apri(Tipo tipo, const QString& nome, const QString& titolo, const QVariantMap& preparazione);

  TDM_RK& dm_;
  std::map<Tipo, Fabbrica> fabbriche_;
  std::map<Tipo, QPointer<QDialog>> aperte_;
};

// Registers on the data module the subject picker that its own callers reach
// (TDM_RK::SelezionaSoggetto, GetSoggettoFromXMLSoggetti).
void RegistraSelettoriRecord(TDM_RK& dm);

}  // namespace orv
