#pragma once
// The standard operations of a plant without their frame: the list (the plant's, or with the
// plants below it) with the attachment counts, a new row's number and defaults, the write of a
// posted row, deletion and the copy of dragged operations onto another plant.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace orv {

class TDM_RK;

using RigaOperazione = QVariantMap;

// The frame's six parameters: plant, head plant, load at once, template, CHIAVE_IA, default
// frequency.
struct ParametriOperazioni {
  qint64 impianto = 0, capofila = 0;
  bool apri = false, standard = false;
  QString chiave, frequenza;
};

// "ORDINARIA", "STRAORDINARIA", "ORDINARIA/STRAORD.".
const QStringList& Casistiche();

// The drag kind of a plant's operations: "OPERAZIONI_" + the plant id.
QString ProvenienzaOperazioni(qint64 impianto);

class OperazioniImpianto {
 public:
  OperazioniImpianto(TDM_RK& dm, const ParametriOperazioni& p);

  // The operations whose CHIAVE_IA is the plant's (or begins with it + "." with `figli`), with
  // SELEZIONATO "N", I_CODICE, I_DESCRIZIONE, D_FREQUENZA and NIMMAGINI; by ORDINAMENTO. The
  // highest number is kept for new rows. Throws ErroreDati.
  QVector<RigaOperazione> CaricaElenco(bool figli);
  // A new row: the highest number of the list + 10, the plant, head, default frequency, key,
  // "ORDINARIA".
  RigaOperazione NuovaRiga(const QVector<RigaOperazione>& elenco);
  // Writes the row by PROGRESSIVO (a new one from the generator) and reads it back as the
  // triggers completed it. Throws ErroreDati.
  void Salva(RigaOperazione& riga) const;
  // Asks "Eliminare "…"?" and deletes; true when deleted.
  bool Elimina(const RigaOperazione& riga) const;
  // Copies of the operations named in a drag text (kind "OPERAZIONI_<plant>") onto this plant;
  // another kind or this plant's own operations: none. The new PROGRESSIVO values. Throws
  // ErroreDati.
  QList<qint64> CopiaTrascinate(const QString& xml) const;
  // The operations of the given ids as a drag text.
  QString TestoTrascinamento(const QVector<RigaOperazione>& righe) const;

  const ParametriOperazioni& parametri() const { return p_; }
  int ultimariga = 0;

 private:
  TDM_RK& dm_;
  ParametriOperazioni p_;
};

}  // namespace orv
