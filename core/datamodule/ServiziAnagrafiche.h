#pragma once
// Shared services of the main data module that live with the master data: the drag text of
// records, inserting an item into a document, the first-note operations, the lookup editors of
// code tables and subjects, and the subject picker they call. The master data and its windows
// register the implementations at start-up; callers use TDM_RK's methods of the same names.
#include <QString>
#include <QVariant>
#include <Qt>
#include <QtGlobal>

#include <memory>

#include "core/datamodule/RegistroServizi.h"

class QObject;
class QWidget;

namespace orv {

class DataSet;

// The kinds of the choice dialog (TDM_RK::DoDialogs).
enum class TipoDialogs : int {
  Arrotonda = 1,
  Albero = 2,
  UMQta = 3,
  TipoDocumento = 4,
  Data = 5,
  Numero = 6,
  Testo = 7,
  Lista = 8,
  Opzioni = 9,
  FileCartella = 10,
  SincroListini = 11,
  ListaModificabile = 12,
  TestoLibero = 13,
  FileSpuntati = 14,
  StatoCommessa = 15,
  OreMinuti = 16,
};

// What element 0 of input_1 asks of the number dialog (kind 6): 1 an integer, anything else a
// decimal number. An unreadable input counts as an integer.
enum class FormatoNumero : int { Intero = 1, Decimale = 2 };
inline QVariant InputNumero(FormatoNumero f) { return QVariantList{static_cast<int>(f)}; }

// Drag text of records: root = the drag kind, RIGHE, one RIGA per record, one element per field.
class IXMLRecord {
 public:
  virtual ~IXMLRecord() = default;
  // tipo 1 the current record, 2 every record, 3 those whose SELEZIONATO is 'S'; empty when the
  // dataset is closed or empty, or the text could not be written.
  virtual QString FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo) = 0;
  // Replaces the rows of T (a memory table) with the records of the text; a text that does not
  // parse, or has no rows, leaves T as it was.
  virtual void FromXMLToTabella(DataSet& T, const QString& xmlstring) = 0;
};
template <>
struct Servizio<IXMLRecord> : Facoltativo {
  static constexpr char nome[] = "IXMLRecord";
  // Absent: no drag text (empty), the table left as it is.
  static std::unique_ptr<IXMLRecord> predefinito(TDM_RK& dm);
};

// An item into a document's rows, priced from the head's list.
class IInserimentoArticoli {
 public:
  virtual ~IInserimentoArticoli() = default;
  virtual void InseArticoloPerCodice(qint64 articolo, DataSet& Testa, DataSet& Dett, double Qta,
                                     bool ChiediSeDistinta, bool Appendi, bool AutoPost,
                                     bool Edita_se_presente) = 0;
};
template <>
struct Servizio<IInserimentoArticoli> : Facoltativo {
  static constexpr char nome[] = "IInserimentoArticoli";
  // Absent: nothing is inserted.
  static std::unique_ptr<IInserimentoArticoli> predefinito(TDM_RK& dm);
};

// The first-note row of one source record. Throws ErroreDati on a database error.
class IOperazioniPrimaNota {
 public:
  virtual ~IOperazioniPrimaNota() = default;
  // 0 done (or nothing to do), 2 the row is validated or sent to the accounting and was left.
  virtual int OperazioneSuPN(int tipo, const DataSet& D1, int operazione,
                             bool valuta_solo_se_cancellabili, qint64 nreg) = 0;
};
template <>
struct Servizio<IOperazioniPrimaNota> : Obbligatorio {
  static constexpr char nome[] = "IOperazioniPrimaNota";
};

// The key and button handlers of the data-aware button edits that pick a code or a subject.
class IEditorTabelle {
 public:
  virtual ~IEditorTabelle() = default;
  virtual void DBButtonEditKeyDown_Tabelle(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift,
                                           QVariant& valori_campi_prelevati,
                                           const QVariant& campi_dest) = 0;
  virtual void DBButtonEditButtonClick_Tabelle(QObject* Sender, int AButtonIndex,
                                               QVariant& valori_campi_prelevati,
                                               const QVariant& campi_dest) = 0;
  // A button edit of the field `campo` of `d` for the windows below the master data (the
  // single-document print window): Tag `tag`, its keys and buttons handled above with no list
  // of destination fields. Null where the editors are not registered.
  virtual QWidget* CreaEditorTabella(QWidget* /*padre*/, DataSet& /*d*/, const QString& /*campo*/,
                                     int /*tag*/) {
    return nullptr;
  }
};
template <>
struct Servizio<IEditorTabelle> : Facoltativo {
  static constexpr char nome[] = "IEditorTabelle";
  // Absent: a key picks nothing (valori_campi_prelevati 1), a button does nothing.
  static std::unique_ptr<IEditorTabelle> predefinito(TDM_RK& dm);
};

// The subject picker and the reader of its answer.
class ISelezioneSoggetti {
 public:
  virtual ~ISelezioneSoggetti() = default;
  // Six flags (customers, suppliers, carriers, agents, liquidators, deleted) and the texts to
  // pre-fill; the modal result, 6 when a subject was chosen (its SOGGETTI text then in
  // RisultatoModale).
  virtual int SelezionaSoggetto(const QVariant& flags, const QString& ragsoc,
                                const QString& telefono, const QString& provincia,
                                const QString& citta, const QString& cap,
                                const QString& indirizzo) = 0;
  // The values of Preleva_Campi_Cliente read from a SOGGETTI text; every element empty first.
  virtual void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) = 0;
};
template <>
struct Servizio<ISelezioneSoggetti> : Facoltativo {
  static constexpr char nome[] = "ISelezioneSoggetti";
  // Absent: nobody is chosen (0) and every element read is empty.
  static std::unique_ptr<ISelezioneSoggetti> predefinito(TDM_RK& dm);
};

}  // namespace orv
