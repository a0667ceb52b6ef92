#pragma once
// The rules of the row detail window without widgets: one row of an open card's rows table,
// edited field by field, checked when the user saves and leaves, translated for the holder's
// country. The window (TWDettDocumento_RK) shows it and hands it the user's clicks.
#include <QString>
#include <QVariantList>

namespace orv {

class MemTable;
class TDM_RK;
class TDMDocumento_RK;

class DettaglioRiga {
 public:
  // InitDettaglio: the card's data module and its rows table, positioned on the row; the
  // row is editable when the card's rows are.
  DettaglioRiga(TDM_RK& dm, TDMDocumento_RK& doc, bool modificabile);

  MemTable& Righe() const;
  TDMDocumento_RK& Documento() const { return doc_; }
  bool Modificabile() const { return modificabile_; }
  // "EVASA" and "CONSIDERA TOTALMENTE EVASA", for order-like types.
  bool EvasaVisibile() const { return evasa_; }
  QString SuggerimentoAnnotazione() const;
  // The holder's country (NAZIONE2, NAZIONE1 for an "OAF"), in capitals.
  QString Paese() const { return paese_; }
  bool TraduzioneVisibile() const;
  bool TraduzioneAbilitata() const { return modificabile_; }
  QString SuggerimentoTraduzione() const;
  // DSDettStateChange: "Salva ed esci" only while the row is being edited.
  bool SalvaVisibile() const;

  // "Salva ed esci": the name of the editor that refused the row ("EdNRiga", "EdRigaPadre"),
  // or empty once the row is posted (the window then closes).
  QString SalvaEdEsci();
  // A number typed in QTA, PREZZO, PREZZONETTO, TOTPARZ, the discounts, the costs or
  // IMPORTOPROVV, read as the card reads typed amounts, then the row repriced. False when the
  // text is no number (nothing changed) or the row is read-only.
  bool Digita(const QString& campo, const QString& testo);
  // "Imposta traduzione per questo paese": false when cancelled or nothing changed.
  bool Traduzione();
  // While typing in QTA, PREZZO, PREZZONETTO and TOTPARZ a "." becomes ","; other fields keep
  // the text as typed.
  static QString TestoDigitato(const QString& campo, const QString& testo);
  // The account editor's buttons: 0 the chart of accounts, 1 empty, 2 the account's
  // description. False when nothing was done.
  bool ContoPulsante(int bottone);
  // A key on the agent lookup: F9 picks among the agents (the row's AGE from the picked one),
  // F9 and F2 read the agents' lookup again. False for any other key.
  bool TastoAgente(int tasto);
  // The history frame's parameters: the holder, the row's item, 0, the holder's name, the
  // row's code.
  QVariantList ParametriStorico() const;
  // FormClose: an unposted edit of the row is given up.
  void Chiudi();

 private:
  TDM_RK& dm_;
  TDMDocumento_RK& doc_;
  bool modificabile_;
  bool evasa_ = false;
  QString paese_;
};

}  // namespace orv
