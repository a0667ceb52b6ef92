#pragma once
// The printed form of the settlement communication: the title page and the VP module page with
// their form fields (made by the program itself, the fields named as the form's boxes), filled
// one page at a time, their fields renamed so that the pages stay apart, and merged into one PDF.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace orv::contabilita {

enum class ModoCampo { Intero, Caselle, Data, Importo };

// The field names of the two pages, in field order (95 and 70).
const QStringList& CampiFrontespizio();
const QStringList& CampiDatiContabili();
// The empty pages, "IVP18_Frontespizio" and "IVP18_DatiContabili".
QByteArray ModelloIvp18(const QString& nome);

// One loaded page of the form.
class PaginaModulo {
 public:
  PaginaModulo();
  ~PaginaModulo();
  // False when the template cannot be read: nothing is then filled and the page is not saved.
  bool Carica(const QByteArray& modello);
  bool Caricata() const { return caricata_; }
  const QStringList& Campi() const { return campi_; }
  // A name not among the page's fields is skipped; every field written is made read-only.
  void CompilaCampoPDF(const QString& Nome, const QString& Valore, ModoCampo Modo);
  // Every field gets its name + "_" + Suffisso.
  void RinominaCampiPDF(const QString& Suffisso);
  bool Salva(const QString& file, QString* errore);
  // The value of a field (tests).
  QString Valore(const QString& nome) const;

 private:
  struct Documento;
  std::unique_ptr<Documento> doc_;
  QStringList campi_;
  bool caricata_ = false;
};

// The pages of a PDF file, -1 when it cannot be read.
int ContaPagine(const QString& file);
// The pages in order as one PDF (qpdf), written whole.
bool UnisciPdf(const QStringList& pagine, const QString& uscita, QString* errore);

}  // namespace orv::contabilita
