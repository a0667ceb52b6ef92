#pragma once
// The causals editor without its window: the causals and their account lines kept in memory
// until "OK" writes them in one transaction; and the special accounts of settings "Conti".
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "accounting/core/TDM.h"

namespace orv::contabilita {

struct CausaleContabile {
  QVariant masterId;  // null: not stored yet
  int causale = 0;
  QString descr;
  QString iva = "N", sospesa = "N", tipomov = "N", semplificata = "N", reverse = "N";
  QVariant libroIva, segno;  // null: none
  QString tipoDocPa;
  QString ro = "N";
  int numeroLetto = 0;  // the number as read, to move its lines along
};

struct RigaCausale {
  QVariant masterId;
  int causale = 0;
  QString dare, avere, flag = "+";
};

class EditoreCausali {
 public:
  explicit EditoreCausali(TDM& dm) : dm_(dm) {}
  // Reads both tables; throws ErroreDatabase.
  void Carica();
  const QList<CausaleContabile>& Causali() const { return causali_; }
  // The lines of a causal, as indexes into Righe().
  QList<int> RigheDi(int causale) const;
  const QList<RigaCausale>& Righe() const { return righe_; }

  // Each refusal is the message to show; nothing changes then.
  std::optional<QString> Aggiungi(const CausaleContabile& c);
  std::optional<QString> Modifica(int indice, const CausaleContabile& c);
  std::optional<QString> Cancella(int indice);
  // Whether the causal may have account lines (no VAT, deferred VAT, opening or closing).
  static bool DettaglioDisponibile(const CausaleContabile& c);

  int AggiungiRiga(int causale);
  void CancellaRiga(int riga);
  void ImpostaFlag(int riga, const QString& flag);
  // The picker's answer for one side: the other side is emptied; nullopt (cancelled) leaves
  // the line as it was.
  void ScegliConto(int riga, bool dare, const std::optional<QString>& csp);
  QString Descrizione(const QString& csp) const;

  // "OK": lines and causals in one transaction; refused: the database's words, nothing stored
  // and the editor as it was.
  std::optional<QString> Salva();
  bool Modificato() const { return modificato_; }

 private:
  bool numeroUsato(int causale, int tranne) const;
  TDM& dm_;
  QList<CausaleContabile> causali_;
  QList<RigaCausale> righe_;
  QList<QVariant> causaliTolte_, righeTolte_;
  bool modificato_ = false;
};

// The document types offered for TIPODOCPA.
const QStringList& TipiDocumentoPA();

// ---- Special accounts (TFConfigConti) ----
struct ContoSpeciale {
  const char* gruppo;
  const char* etichetta;
  const char* sezione;
  const char* chiave;
};
const QList<ContoSpeciale>& ContiSpeciali();

}  // namespace orv::contabilita
