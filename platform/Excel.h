#pragma once
// Excel workbooks: written as .xlsx; read from .xlsx or legacy .xls, told apart by content.
// A workbook is held in memory as sheets of typed cells: QString, double, bool, QDate,
// QDateTime or QTime; an empty cell is an invalid QVariant.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace orv {

enum class FormatoExcel { Sconosciuto, Xlsx, Xls };

// By the first bytes: a zip archive is .xlsx, an OLE compound file or a bare BIFF stream is .xls.
FormatoExcel riconosciFormatoExcel(const QByteArray& inizioFile);
FormatoExcel riconosciFormatoExcelFile(const QString& percorso);

// One cell as the file stores it, before any typing by format: what a reader gets that needs a
// cell's kind and number format (the importer's previews and probes) rather than a typed value.
struct CellaLetta {
  enum class Tipo { Numero, DataOra, Testo, Booleano, Errore };
  int foglio = 0;   // from 1
  int riga = 0;     // from 1
  int colonna = 0;  // from 1
  Tipo tipo = Tipo::Numero;
  // double (a date-formatted number too), QDateTime, QString, bool, QString (the error code)
  QVariant valore;
  int formato = 0;  // index in InfoCartellaLetta::formati
  bool formula = false;  // the value is the formula's last result
};

// The measures of a sheet as an .xlsx keeps them (a legacy .xls gives none, so the defaults):
// column widths in the file's units (characters of the standard font's digit, padding included),
// row heights in points.
struct MisureFoglio {
  struct Colonne {
    int da = 0, a = 0;  // from 1, both included
    double larghezza = 0;
  };
  std::optional<double> larghezzaPredefinita;  // the sheet's defaultColWidth
  double altezzaPredefinita = 15;              // points
  QVector<Colonne> colonne;
  QHash<int, double> altezze;                  // row → points
  // In pixels at 96 pixels per inch, as the spreadsheet draws them with its standard font
  // (a digit 7 pixels wide): 64 by 20 for a sheet that says nothing.
  int pixelColonna(int colonna) const;
  int pixelRiga(int riga) const;
};

struct InfoCartellaLetta {
  FormatoExcel formato = FormatoExcel::Sconosciuto;
  QStringList fogli;  // sheet names, in order
  QStringList formati{QStringLiteral("General")};  // number format codes; 0 is General
  bool data1904 = false;
  // Per sheet read (sheet n at n - 1), filled as it is read: the rows' heights as far as the
  // reading went.
  QVector<MisureFoglio> misure;
  bool formatoData(int indice) const;
};

// Answers false to stop the reading.
using LettoreCelle = std::function<bool(const CellaLetta&, const InfoCartellaLetta&)>;

// Streams the cells of sheet `foglio` (from 1; 0 every sheet) to `lettore`, in file order; the
// information is complete before the first cell. A .xlsx is read as a stream, and no further
// than the cell that stopped it. False, with the reason, as CartellaExcel::apri.
bool leggiCelleExcel(const QString& percorso, int foglio, const LettoreCelle& lettore,
                     InfoCartellaLetta* info = nullptr, QString* errore = nullptr);
// The text the cell shows under its number format, in the Italian regional format.
QString testoMostrato(const CellaLetta& cella, const InfoCartellaLetta& info);

class FoglioExcel {
 public:
  explicit FoglioExcel(QString nome = {}) : nome_(std::move(nome)) {}

  const QString& nome() const { return nome_; }
  void rinomina(const QString& nome) { nome_ = nome; }

  // Rows and columns from 1, as in the sheet.
  QVariant cella(int riga, int colonna) const;
  void impostaCella(int riga, int colonna, const QVariant& valore);
  int ultimaRiga() const;    // 0 when the sheet is empty
  int ultimaColonna() const; // 0 when the sheet is empty

 private:
  QString nome_;
  QList<QList<QVariant>> righe_;
};

// A chart written with a workbook: its series read ranges of the workbook's sheets (rows and
// columns from 1); columns, or lines.
struct SerieGraficoExcel {
  QString nome;
  int foglio = 1;
  int rigaDa = 2, rigaA = 2;
  int colonnaCategorie = 1, colonnaValori = 2;
};
struct GraficoExcel {
  int foglio = 1, riga = 1, colonna = 1;  // the sheet and the cell it is placed on
  QString titolo;
  bool linee = false;
  QList<SerieGraficoExcel> serie;
};

// A workbook with one active sheet, as the windows keep it open while the user picks a sheet.
class CartellaExcel {
 public:
  // Reads the whole workbook; the first sheet becomes active. False, with the reason, when
  // the file is missing, is neither .xlsx nor .xls, or cannot be read.
  bool apri(const QString& percorso, QString* errore = nullptr);
  // Writes .xlsx whatever the name says; the old file is replaced only once the new one is
  // complete.
  bool salva(const QString& percorso, QString* errore = nullptr) const;
  void chiudi();

  // Open while it holds a sheet: apri, nuova and inserisciFoglio all leave one at least.
  bool aperta() const { return !fogli_.isEmpty(); }
  void nuova(const QString& nomePrimoFoglio);  // an open workbook with one empty sheet

  int numeroFogli() const { return static_cast<int>(fogli_.size()); }
  FoglioExcel& foglio(int numero) { return fogli_[numero - 1]; }  // from 1
  const FoglioExcel& foglio(int numero) const { return fogli_[numero - 1]; }
  int indiceFoglio(const QString& nome) const;  // from 1; 0 when no sheet has that name

  bool selezionaFoglio(int numero);  // from 1; false when there is no such sheet
  int numeroFoglioAttivo() const { return attivo_; }
  FoglioExcel* foglioAttivo();
  const FoglioExcel* foglioAttivo() const;

  // Inserts an empty sheet at `posizione` (from 1) with a name no other sheet has.
  FoglioExcel& inserisciFoglio(int posizione);

  // Charts written by salva (not read by apri).
  void aggiungiGrafico(GraficoExcel grafico) { grafici_.append(std::move(grafico)); }
  const QList<GraficoExcel>& grafici() const { return grafici_; }

 private:
  QList<FoglioExcel> fogli_;
  QList<GraficoExcel> grafici_;
  int attivo_ = 0;
};

}  // namespace orv
