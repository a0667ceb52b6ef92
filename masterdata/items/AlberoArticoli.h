#pragma once
// The two classification trees of the items in ALBEROARTICOLI (kind 0 goods groups, any other
// the code parts): a level read at a time with each node's has-children mark, and the node
// edits of the goods-groups menu. A group asked to merge into "AUTOM." gets its neutral item
// from the e-invoice subsystem's service.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "core/datamodule/RegistroServizi.h"

namespace orv {

class TDM_RK;

// The neutral item of a goods group, used to merge document rows (registered by the
// e-invoice subsystem); its id.
class IArticoloNeutroGruppo {
 public:
  virtual ~IArticoloNeutroGruppo() = default;
  virtual qint64 CreaArticoloNeutroGruppo(qint64 nodo) = 0;
};
template <>
struct Servizio<IArticoloNeutroGruppo> : Obbligatorio {
  static constexpr char nome[] = "CreaArticoloNeutroGruppo";
};

struct NodoAlbero {
  qint64 id = 0;
  qint64 parentId = 0;
  QString descrizione;
  int immagine = -1;
  int livello = 0;
  QString codiceCompleto;
  qint64 accorpaInto = 0;
  bool haFigli = false;
  // The search key of the node in the tree: "H" + id + "Z".
  QString chiave() const { return QStringLiteral("H%1Z").arg(id); }
};

// The groups whose description cannot be changed.
bool GruppoFisso(const QString& descrizione);

enum class ComeNuovo { Radice, Pari, Sotto };

class AlberoArticoli {
 public:
  AlberoArticoli(TDM_RK& dm, int tipo);
  int Tipo() const { return tipo_; }
  // The user's INSEMOD_ART is "N": no popup menu.
  bool SolaLettura() const;

  // The roots of the tree, by description; false when the read failed.
  bool Radici(QList<NodoAlbero>& nodi) const;
  // The children of a node, by description, each with its has-children mark.
  bool Figli(qint64 id, QList<NodoAlbero>& nodi) const;
  // One node; false when it does not exist.
  bool Nodo(qint64 id, NodoAlbero& nodo) const;

  // "Nuovo gruppo a livello 0", "Nuovo gruppo pari livello", "Nuovo sottogruppo" (relative to
  // `nodo`): the new node's id, 0 when refused. "AUTOM." in `accorpa` asks for the neutral item.
  qint64 Nuovo(ComeNuovo come, qint64 nodo, const QString& descrizione, const QString& accorpa,
               int immagine = -1);
  // "Modifica": description (kept for the fixed groups), symbol and merge group; the direct
  // children take the new name as their parent code.
  bool Modifica(qint64 nodo, const QString& descrizione, const QString& accorpa, int immagine);
  // "Modifica descrizione" of the code-parts tree.
  bool ModificaDescrizione(qint64 nodo, const QString& descrizione, int immagine);
  // The clean-up commands, after the question: 'S' / 'N' keep managed / all items' nodes;
  // empty recomputes the missing nodes.
  bool Pulisci(const QString& mantieni);

 private:
  bool Leggi(const QString& condizione, const QVariantList& valori, QList<NodoAlbero>& nodi) const;
  void CreaNeutro(qint64 nodo);

  TDM_RK& dm_;
  int tipo_;
};

}  // namespace orv
