#pragma once
// The rules of "Impostazioni di stampa (selezione multipla di documenti)": a selection of
// documents printed or e-mailed in one go, each loaded in turn, numbered with the chosen date,
// given its deadlines and printed with its own type's template; the options, printer and copies
// are the window's (loaded from the first document's type, never written back). A document
// that cannot be printed is skipped and named at the end.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/stampa/ImpostazioniStampa.h"

namespace orv {

class IDocumentoDM;
class TDM_RK;

inline constexpr char CaptionEmailDestinatario[] = "Imposta e-mail destinatario:";
inline constexpr char TestoDocumentiSaltati[] = "Documenti non stampati:";

class AnteprimaStampaMultipla {
 public:
  enum Pulsante { Esci = 0, EMail = 2, Stampa = 3, Inoltra = 4 };
  struct Abilitazioni {
    bool email = true, stampa = true, inoltra = true;
  };

  // The module is the window's; its tables are closed and it is freed with these rules.
  AnteprimaStampaMultipla(TDM_RK& dm, std::unique_ptr<IDocumentoDM> DBDoc, QStringList Lista_A,
                          const QStringList& stampanti);
  ~AnteprimaStampaMultipla();

  IDocumentoDM& DBDoc() { return *doc_; }
  const QStringList Lista_A;
  ImpostazioniStampa& impostazioni() { return *impostazioni_; }
  const Abilitazioni& abilitazioni() const { return abilitazioni_; }

  // "Imposta data" (true, the date below) or "Data di emissione = Data di creazione".
  bool ImpostaData = true;
  QDate Data = QDate::currentDate();

  // The first document and its type's settings; the user's rights.
  void Apri();
  // A tool bar button; true when the window closes.
  bool Esegui(Pulsante p);
  // The documents the last run skipped, with the reason.
  const QStringList& Saltati() const { return saltati_; }

 private:
  void StampaDocumento(qint64 id, const QString& destinazione, const QString* inoltro);
  void Salta(qint64 id, const QString& motivo);

  TDM_RK& dm_;
  std::unique_ptr<IDocumentoDM> doc_;
  std::unique_ptr<ImpostazioniStampa> impostazioni_;
  Abilitazioni abilitazioni_;
  QStringList saltati_;
};

}  // namespace orv
