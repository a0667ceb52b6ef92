#pragma once
// The plant card without its window: the new item's defaults from its parent, the rules before
// an item or a characteristic is posted, CALCOLATO, the save (item and characteristics in one
// transaction, reloaded as the database completed them), the duration and the cover picture.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <utility>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace orv {

class TDM_RK;

using RecordImpianto = QVariantMap;
using Caratteristica = QVariantMap;  // CARATT_IMPIANTO columns, CALCOLATO, SELEZIONATO, CANCELLATO

struct IngressiImpianto {
  qint64 idimpianto = 0, idimpiantopadre = 0, idcliente = 0;
  bool is_tipo = false;
  QString settore, tipo;
};

// "da: " ... as the characteristics grid shows a value: empty (no kind), the text ("T"), unit
// and value ("M"), "da: " unit value " a: " unit value ("R"); numbers "#,##0.00".
QString CalcolaCalcolato(const Caratteristica& c);
// Before posting a row: marks S/N, a kind T/M/R or none with the fields it does not use
// cleared, a range without "to" taking "from", then CALCOLATO.
void PreparaCaratteristica(Caratteristica& c);
// Hours and minutes of the duration popup as decimal hours.
double DurataDaOreMinuti(int ore, int minuti);
// The highest ORDINAMENTO plus 10.
int ProssimoOrdinamento(const QVector<Caratteristica>& righe);
// A file the cover accepts: an existing file of a picture extension.
bool FileCopertina(const QString& percorso);

// The customer's row and its destinations (IDPADRE = the customer) as the destination chooser
// lists them: id and "kind - identifier - id - address".
QList<std::pair<qint64, QString>> IndirizziCliente(const QSqlDatabase& db, qint64 cliente);

class SchedaImpianto {
 public:
  SchedaImpianto(TDM_RK& dm, const IngressiImpianto& ingressi);

  // The parent (the real row, or the synthetic one of a top-level item) and a new item's
  // defaults from it. Throws ErroreDati.
  RecordImpianto Padre() const;
  RecordImpianto NuovoElemento() const;
  // The item and its characteristics as stored; an empty record when it is missing.
  RecordImpianto Carica(qint64 id) const;
  QVector<Caratteristica> Caratteristiche(qint64 id) const;

  // The rules before the item is posted: VISIBILE, QTA, UM, DURATA.
  static void PreparaElemento(RecordImpianto& r);
  // Writes the item (a new id from SP_GEN_IMPIANTI_ID when 0) and its characteristics (rows
  // marked CANCELLATO deleted) in one transaction, then reloads both. Throws ErroreDati.
  void Salva(RecordImpianto& r, QVector<Caratteristica>& caratteristiche);
  // The caption of a saved card: TIPOLOGIA "CODICECOMPLETO".
  static QString Titolo(const RecordImpianto& r);

  // Stores a dropped file as the item's only cover; false (nothing changed) for several files,
  // another kind, a missing file or an item without id, and when the store fails (the message
  // shown by the store).
  bool AssegnaCopertina(const QStringList& file);
  // The stored cover's bytes, empty when there is none.
  QByteArray CaricaCopertina() const;

  // A new row with no kind takes the kind and, for "M" and "R", the unit of the first stored
  // row of the same description.
  void TipoDaDescrizione(Caratteristica& c) const;
  // The text values already used by characteristics whose description contains this one.
  QStringList ValoriTesto(const QString& descrizione) const;
  // The "Caratteristica" suggestions: an empty entry, then the names already used.
  QStringList DescrizioniCaratteristiche() const;

  const IngressiImpianto& ingressi() const { return in_; }

 private:
  TDM_RK& dm_;
  IngressiImpianto in_;
};

}  // namespace orv
