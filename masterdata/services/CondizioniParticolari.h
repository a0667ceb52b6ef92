#pragma once
// The special conditions of a customer or of a job (FORZAVOCI) as three lists held in memory:
// items at a blocked price or cost, items added to every new document, and texts. Loaded for
// the customer (or the job), edited by drops and by the lists' commands, written back by key
// in one unit of work. The frame on the subject card and on the job card shows these lists.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <functional>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

inline constexpr char MsgSiglaNonValida[] = "Sigla NON valida.";
inline constexpr char MsgCondizioniBloccate[] = "Scheda bloccata";

class CondizioniParticolari : public QObject {
  Q_OBJECT
 public:
  enum Lista { Fissi = 0, Automatici = 1, Testi = 2 };
  // "fissi", "automatici", "testi" to the list; -1 for another name.
  static int ListaDaNome(const QString& nome);
  static const QStringList& Caption();        // the panels' captions
  static const QStringList& Comandi(Lista l);  // the pop-up menu's entries

  explicit CondizioniParticolari(TDM_RK& dm, QObject* parent = nullptr);
  ~CondizioniParticolari() override;

  // Whether the card is editable (its data source edits automatically); absent: editable.
  std::function<bool()> editabile;
  // After a user's post while Modificato: the card puts its record in edit.
  std::function<void()> modificato;

  // Resets the state, loads the document types and the three lists.
  bool InitFrame(qint64 cliente, qint64 cantiere);
  bool CaricaTabelle();
  // Posts any row being edited and writes the three lists by ID in one transaction (joining
  // the caller's, when one is open); then reloads them. On failure the lists and Modificato
  // stay as they were and `errore` has the engine's words.
  bool Salva(QString* errore = nullptr);
  bool Modificato() const { return modificato_; }
  qint64 Cliente() const { return cliente_; }
  qint64 Cantiere() const { return cantiere_; }

  MemTable& Tabella(Lista l) { return *liste_[l]; }
  MemTable& Tipi() { return *tipi_; }

  // A new row on the list with its defaults, left in insert for the caller to fill and post.
  bool Aggiungi(Lista l);
  // A value into the current row (put in edit when browsing), and its post.
  bool ImpostaCampo(Lista l, const QString& campo, const QVariant& valore);
  bool Posta(Lista l);
  // A click on the selection box of the row with that IDGLOBALE.
  bool Spunta(Lista l, qint64 idGlobale);
  // Text dropped on the blocked or automatic list (items or document rows): true when rows
  // were added. On a card that is not editable: "Scheda bloccata" and nothing.
  bool Rilascia(Lista l, const QString& testo);
  // A pop-up command by caption: enabled now, and run (true when it changed something).
  bool Abilitato(Lista l, const QString& comando) const;
  bool Comando(Lista l, const QString& comando);

 private:
  bool Editabile() const { return !editabile || editabile(); }
  void Nuova(DataSet& t, Lista l);
  bool PrimaDiPostare(DataSet& t);
  void DopoPost();
  bool HaRiga(Lista l) const;
  bool HaSelezionati(Lista l) const;
  bool HaPrecedenti(Lista l) const;
  // The selected rows one by one (cursor returned to its row afterwards).
  void PerSelezionati(Lista l, const std::function<void(MemTable&)>& f);
  void Elimina(Lista l, bool soloScaduti);
  bool ArticoliDaXML(Lista l, const QString& testo);
  bool RigheDocumentoDaXML(Lista l, const QString& testo);

  TDM_RK& dm_;
  std::array<std::unique_ptr<MemTable>, 3> liste_;
  std::unique_ptr<MemTable> tipi_;
  // Rows copied, with the list they came from.
  QList<QVector<QVariant>> copia_;
  int copiaDa_ = -1;
  qint64 cliente_ = 0;
  qint64 cantiere_ = 0;
  qint64 idGlobale_ = 0;
  bool modificato_ = false;
  bool caricando_ = false;
  bool comando_ = false;
};

}  // namespace orv
