#pragma once
// The choices of the options dialog for derived documents ("CREA", from the document list)
// and for merging a document's rows ("ACCO", from the card), without widgets. The caller sets
// the operation and the types, the dialog shows and changes these choices, and they are kept
// per operation and pair of types in the user's local settings file.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

#include "documents/datamodule/UDMDocumento_RK.h"

namespace orv {

class TDM_RK;

class OpzioniDerivati {
 public:
  // The row-handling pages, by index, and their four groups ("Condizioni", "Modalità di
  // accorpamento", "Flag "RIGA CALCOLATA"", "Flag "STAMPA RIGA"").
  enum Pagina : int { Articoli = 0, Mano = 1, Auto = 2, Generiche = 3 };
  using Gruppi = TDMDocumento_RK::OpzioniAccorpa;

  // FormCreate: the defaults, the settings file (its folder made), the document types and
  // causals that are not deleted.
  explicit OpzioniDerivati(TDM_RK& dm);

  // Set by the caller before Mostra.
  QString operazione = QStringLiteral("ACCO");
  QString doc_orig = QStringLiteral("MISTO");
  QString doc_dest = QStringLiteral("FAT");
  QString causale_dest = QStringLiteral("VEN");

  QString file_conf;
  QString sezione_conf;
  // Descriptions and codes of the types and causals, in the same order.
  QStringList doc1, doc2, caus1, caus2;

  // The choices (item indexes and ticks, as the dialog's controls hold them).
  int tipoDoc = 0;    // into doc1/doc2
  int causale = 0;    // into caus1/caus2
  int movimento = 0;  // 0 carico, 1 scarico, 2 nessuno
  QDate DataDocs;
  bool ImpostaData = true, ImpostaData2 = false, ImpostaData3 = false;
  bool AccorpaPerCliente = true, SoloRiepilogo = false, AccorpaVoci = true, Includi = true;
  bool MantieniCausale = false, AccorpaCommesseDiverse = true;
  bool AccorpaCondizioniDiverse = false, AccorpaDestinazioniDiverse = true;
  std::array<Gruppi, 4> righe{};

  // FormShow: the section of this operation and these types restored, then the caller's type
  // and causal selected over the restored ones.
  void Mostra();
  // Both codes selected when found (an empty code counts as found); a missing code leaves its
  // choice as it was. True when both were found.
  bool SetTipoDocCausaleDoc(const QString& tipodoc, const QString& causale);
  // FormClose: the choices stored in the section; false when the file could not be written.
  bool Memorizza() const;

  // What the choices drive.
  bool PagineRigheVisibili() const { return AccorpaVoci; }
  bool InfoGeneraliVisibile() const { return operazione != QLatin1String("ACCO"); }
  bool CausaleAbilitata() const { return !MantieniCausale; }
  bool IncludiAbilitato() const { return !SoloRiepilogo; }
  bool AccorpaVociAbilitato() const { return !SoloRiepilogo; }
  // "DOCUMENTO DI DESTINAZIONE SOLO RIEPILOGATIVO": ticked forces the reference and no merge.
  void ImpostaSoloRiepilogo(bool v);

  // After "Procedi".
  QString TipoScelto() const { return doc2.value(tipoDoc); }
  QString CausaleScelta() const { return caus2.value(causale); }

  // The groups' item counts, for the dialog and for checking what is restored.
  static int Voci(int gruppo) { return gruppo == 0 ? 6 : gruppo == 1 ? 5 : 4; }
  // The names the dialog's controls and the settings file use.
  static QString NomeGruppo(int pagina, int gruppo);

 private:
  void Ripristina();
};

}  // namespace orv
