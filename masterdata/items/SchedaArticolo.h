#pragma once
// The item card's rules without its window: one ARTICOLI row and its storage location, loaded,
// created or copied, guarded by the card's lock, checked and saved together; the purchase-cost
// chain and typed amounts, the sale prices, the labour variants, the pages a card may enter and
// the item's translations. The window binds its editors to Record() and Collocazione() and
// calls these methods from its handlers.
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/MemTable.h"
#include "core/util/MessaggiScheda.h"

namespace orv {

class Interazione;
class TDM_RK;

// Messages of the card, exactly as the user reads them.
inline constexpr char MsgCodiceNonValorizzato[] =
    "Campi codice non correttamente valorizzati.\rImpossibile inserire l'articolo.";
inline constexpr char MsgGruppoAvviso[] =
    "Campo gruppo merceologico NON correttamente valorizzato.\rL'articolo verrà comunque salvato.";
inline constexpr char MsgGruppoRifiuto[] =
    "Campo gruppo merceologico NON correttamente valorizzato.\rImpossibile inserire l'articolo.";
inline constexpr char MsgErroreSalvataggio[] = "Errore generico.\rImpossibile salvare l'articolo.";
inline constexpr char MsgIdNonOttenuto[] =
    "Impossibile ottenere il progressivo del nuovo articolo.\rImpossibile salvare l'articolo.";
inline constexpr char DomandaManodopera[] =
    "Verranno create voci di manodopera relative ai costi/prezzi per ore straordinarie, "
    "notturne, etc...\rSi desidera procedere?";

// The cost controls by their position on the card (0 list cost ... 12 net-net cost).
extern const std::array<const char*, 13> CampiCosto;
// The position of a cost column, -1 for any other.
int PosizioneCosto(const QString& campo);

// One country of the translation menu.
struct VoceTraduzione {
  QString nome;     // "MENUTRAD_" + the country, capitals, digits and "_" only
  QString caption;  // the country trimmed, in capitals
  bool spuntata = false;
};

class SchedaArticolo : public QObject {
  Q_OBJECT
 public:
  SchedaArticolo(TDM_RK& dm, qint64 articolo, qint64 clone_di, QObject* parent = nullptr);
  ~SchedaArticolo() override;

  // Loads the card as it opens (FormShow). False when an item asked for does not exist.
  bool Mostra();

  qint64 Articolo() const { return articolo_; }
  qint64 CloneDi() const { return cloneDi_; }
  DataSetInCache& Record() { return record_; }
  MemTable& Collocazione() { return colloc_; }
  QString Caption() const { return caption_; }
  bool Chiusa() const { return chiusa_; }
  // Reads the item again unless it is being edited (after a frame wrote its row).
  void Ricarica();

  // The lock: whether typing starts editing (the data source's automatic edit).
  bool Sbloccata() const { return autoEdit_; }
  // "Blocca/Sblocca scheda": toggles the lock (never unlocks for a user whose INSEMOD_ART is
  // "N"); answers whether the card is now unlocked.
  bool BloccaSblocca();
  bool SolaLettura() const;  // the user's INSEMOD_ART is "N"

  // The item or its location is being edited or inserted.
  bool InModifica() const;
  bool ArticoloInModifica() const;
  // Puts item and location in editing when the lock allows; true when they are.
  bool Modifica();
  // Stores a value as an editor does (false, nothing stored, while locked).
  bool ImpostaCampo(const QString& campo, const QVariant& valore);
  bool ImpostaPosizione(const QString& campo, const QString& valore);
  // Text typed into an editor and the editor left: amounts read as typed (points and commas as
  // Italians type them), then the control's exit rule (code parts, cost chain).
  bool Digita(const QString& campo, const QString& testo);

  // The code parts' marks (FAMART, CATART, CODART; 1 = empty) and the full code's.
  std::array<int, 3> Marcati() const { return marcati_; }
  int MarcaCompleto() const { return marcaCompleto_; }
  void CBFamExit();
  // The control given the focus by the last refused save (a code part), else empty.
  QString CampoFocus() const { return focus_; }

  // "Salva" and "Annulla": true when saved / cancelled.
  bool BSalvaClick();
  bool BAnnullaClick();
  // Closing: refused (with its message) while the item is being edited.
  bool PuoChiudere();

  // Buttons shown now.
  bool SalvaVisibile() const { return InModifica(); }
  bool BloccoVisibile() const { return !InModifica(); }
  bool ManodoperaVisibile() const;

  // The cost chain on leaving the cost control at `posizione` (only while editing).
  void EdCostoListinoExit(int posizione);
  // "Assegna ricarichi e Ricalcola prezzi" (only while editing).
  bool BCalcolaPrezziClick();
  // A price as the card shows it.
  QString TestoPrezzo(const QString& campo) const;
  // "Crea articoli di manodopera collegati": how many of the five variants were written.
  int BManodoperaClick();

  // The proposals of a list editor on entering it (code parts one and two, the two positions
  // of the location, the discount and statistic families, the VAT codes), a blank line first;
  // none while the card is locked or the part before it is empty.
  QStringList Proposte(const QString& campo);

  // A VAT code chosen in the tables window: stored while editing; on an unlocked card not being
  // edited, stored and saved at once; on a locked card refused with "Scheda bloccata.".
  bool ImpostaIva(const QString& codice);

  // Whether the pager may enter page n (1 details ... 7 orders).
  bool PuoEntrarePagina(int n) const;

  // The translation menu; false (with "Scheda bloccata." when locked) when it cannot open.
  bool MenuTraduzioni(QList<VoceTraduzione>& voci);
  // One country's entry chosen: asks the text and stores, replaces or deletes it.
  bool ImpostaTraduzione(const QString& nomeVoce);

  TDM_RK& dm() const { return dm_; }

 signals:
  // Editing state, lock, caption or marks changed: the window refreshes its buttons.
  void statoCambiato();
  // The record was reloaded (after the first save): the window rebinds its editors.
  void ricaricato();

 private:
  bool Carica(qint64 id);
  void NuoviPredefiniti();
  void Calcola(DataSet& d);
  void StatoCambiato();
  void AggiornaCaption();
  bool CreaArticoloManodopera(const QString& codice, const QString& descrizione);
  Interazione& interazione() const;

  TDM_RK& dm_;
  qint64 articolo_ = 0;
  qint64 cloneDi_ = 0;
  DataSetInCache record_;
  MemTable colloc_;
  QString caption_;
  bool autoEdit_ = true;
  bool chiusa_ = false;
  bool sospeso_ = false;
  std::array<int, 3> marcati_{};
  int marcaCompleto_ = 0;
  QString focus_;
  // One-entry caches of the calculated fields.
  qint64 foLookupProgr_ = 0;
  QString foLookupRs_;
  QString ivaCodice_, ivaDescrizione_;
};

}  // namespace orv
