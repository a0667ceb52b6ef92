#pragma once
// The rules of "Impostazioni di stampa (singolo documento)": what stands between one loaded
// document and everything that leaves the program with it. Every button first saves the
// document (PostaTutto); the settings row is the document type's (ImpostazioniStampa), kept as
// the type's defaults when the user says so. The window binds its controls to the head and the
// settings row and calls these.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/stampa/ImpostazioniStampa.h"

namespace orv {

class IDocumentoDM;
class TDM_RK;

inline constexpr char MsgIvaTrasporto[] =
    "Impossibile salvare. Impostare aliquota IVA spese di trasporto";
inline constexpr char MsgXmlNonNumerato[] =
    "Impossibile creare XML_PA di un documento non numerato.\rEseguire numerazione prima di "
    "procedere.";
inline constexpr char DomandaTemplateNonValido[] =
    "Il template selezionato non è valido oppure non può essere aperto.\rSi cercare manualmente "
    "un file .rtm valido?";

class AnteprimaStampaSingola {
 public:
  // The tool bar's buttons by their numbers.
  enum Pulsante { Esci = 0, Anteprima = 1, EMail = 2, Stampa = 3, Numerazione = 4, SDI = 5 };
  enum class Esito { Resta, Chiudi };
  struct Abilitazioni {
    bool anteprima = true, email = true, stampa = true, numerazione = true, sdi = true;
  };

  // `stampanti`: the printers the report knows.
  AnteprimaStampaSingola(TDM_RK& dm, IDocumentoDM& DBDoc, const QStringList& stampanti);
  ~AnteprimaStampaSingola();

  TDM_RK& dm() const { return dm_; }
  IDocumentoDM& DBDoc;
  QString DestMail;
  // An empty line and the registered .RTM templates; a template saved in the designer joins.
  QStringList ListaTemplate;
  ImpostazioniStampa& impostazioni() { return *impostazioni_; }
  const Abilitazioni& abilitazioni() const { return abilitazioni_; }

  // The opening steps once the head is bound: templates, settings of the type, the holder's
  // address, the user's rights and whether the document can go to the exchange.
  void Apri();
  // Saves before every action. False when the action must not run: the transport charges have
  // no VAT code (`mancaIvaTrasporto` is then set for the window's focus) or the save failed.
  bool PostaTutto();
  bool mancaIvaTrasporto = false;

  // A tool bar button; whether the window closes afterwards.
  Esito Esegui(Pulsante p);
  // The right-click commands.
  void InviaCopiaCortesia();
  // Writes the electronic invoice (or its anomalies) into an existing folder.
  void GeneraFileXML(const QString& cartella);
  void CreaFileXLS();
  void ModificaTemplate();

  // How a template file is picked when the chosen one is not valid (the open dialog); empty:
  // none.
  std::function<QString()> scegliFileTemplate;

  // The template file named in the settings, as ScaricaTemplate fetches it (empty: none).
  QString FileTemplate();

 private:
  // Numbering with the head's issue date, then the deadlines without forcing; false (said)
  // when the database refused it.
  bool Numera();
  bool GeneraScadenze(bool forza);
  void EseguiNumerazione();
  // The document through the report with the window's options.
  void Stampa_(const QString& file, const QString& destinazione, bool anteprimaMail,
               const QString& destinatario);
  void InviaAlSDI();
  void AggiornaSDI();

  TDM_RK& dm_;
  std::unique_ptr<ImpostazioniStampa> impostazioni_;
  Abilitazioni abilitazioni_;
};

}  // namespace orv
