/*
 * Draws the two blank form pages, fills a loaded page, and saves and merges the results as PDF
 * files. One table of field groups per page drives both the drawing of the boxes and the list of
 * field names, so the two cannot drift apart. A PaginaModulo must first be loaded with Carica, is
 * then filled under the plain field names, and only afterwards renamed and saved. Renaming comes
 * before UnisciPdf because pages built from the same template carry the same field names. PoDoFo
 * does the page work in memory, while the external qpdf program does the merge.
 */
#include "accounting/books/tax/ModuloIvp18.h"

#include <podofo/podofo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include "platform/FormatoItaliano.h"

namespace orv::contabilita {

using namespace PoDoFo;

namespace {

// A caption and the number of boxes under it. A count above 0 yields the fields nome_1 to nome_n,
// and a count of 3 also makes creaModello draw the first box wide.
struct Gruppo {
  const char* nome;
  int caselle;  // 0: one field of the whole value
};

// Expands a group into field names: Mese with 2 boxes gives Mese_1 and Mese_2, while Trimestre
// with 0 stays Trimestre.
void aggiungi(QStringList& l, const Gruppo& g) {
  if (g.caselle == 0) {
    l << QString::fromLatin1(g.nome);
    return;
  }
  // Numbering starts at 1 here, in creaModello and in CompilaCampoPDF; all three must agree or the
  // values find no field.
  for (int i = 1; i <= g.caselle; ++i) l << QStringLiteral("%1_%2").arg(QString::fromLatin1(g.nome)).arg(i);
}

// These names are the contract with whoever fills the page: CompilaCampoPDF skips a name it does
// not know without an error, so a name changed here alone leaves its box blank.
const QList<Gruppo>& gruppiFrontespizio() {
  static const QList<Gruppo> g{{"CodiceFiscale", 16}, {"AnnoImposta", 4}, {"PartitaIVA", 11},
                               {"PIVAControllante", 11}, {"UltimoMese", 2}, {"LiquidazioneGruppo", 0},
                               {"CFDichiarante", 16}, {"CodiceCaricaDichiarante", 0},
                               {"CodiceFiscaleSocieta", 11}, {"FirmaDichiarazione", 0}, {"CFIntermediario", 16},
                               {"ImpegnoPresentazione", 0}, {"DataImpegno", 3}, {"FirmaIntermediario", 0}};
  return g;
}

const QList<Gruppo>& gruppiDatiContabili() {
  static const QList<Gruppo> g = [] {
    QList<Gruppo> r{{"CodiceFiscaleDichiarante", 16}, {"Modulo", 2}, {"Mese", 2}, {"Trimestre", 0},
                    {"SubFornitura", 0}, {"EventiEccezionali", 0}};
    // Each of these 15 amounts takes three boxes, which gives 45 fields; with the 23 before them
    // and the 2 after them the page has 70.
    for (const char* c : {"TotaleOperazioniAttive", "TotaleOperazioniPassive", "IvaEsigibile", "IvaDovuta", "IvaCredito",
                          "IvaDetratta", "DebitoPrecedente", "CreditoPeriodoPrecedente", "CreditoAnnoPrecedente",
                          "VersamentiAutoUE", "CreditiImposta", "InteressiDovuti", "Acconto", "ImportoDaVersare",
                          "ImportoACredito"})
      r.append({c, 3});
    r.append({"OperazioniStraordinarie", 0});
    r.append({"Metodo", 0});
    return r;
  }();
  return g;
}

QStringList campi(const QList<Gruppo>& gruppi) {
  QStringList l;
  for (const Gruppo& g : gruppi) aggiungi(l, g);
  return l;
}

// PoDoFo writes its own notes on the standard output, where the switches answer in JSON.
void silenzia() {
  // Both switches are static in PoDoFo, so they hold for the whole process and not just for the
  // page being made.
  PdfError::EnableDebug(false);
  PdfError::EnableLogging(false);
}

// The cast selects the PdfString constructor that reads UTF-8; a plain char pointer would be taken
// as PDFDocEncoding and accented letters would come out wrong.
PdfString testoPdf(const QString& t) {
  const QByteArray u = t.toUtf8();
  return PdfString(reinterpret_cast<const pdf_utf8*>(u.constData()));
}

QString daPdf(const PdfString& s) { return QString::fromUtf8(s.GetStringUtf8().c_str()); }

// One page: a caption per group and its boxes, drawn in rows.
QByteArray creaModello(const QString& titolo, const QList<Gruppo>& gruppi) {
  silenzia();
  PdfMemDocument doc;
  PdfPage* pagina = doc.CreatePage(PdfPage::CreateStandardPageSize(ePdfPageSize_A4));
  PdfPainter pittore;
  pittore.SetPage(pagina);
  PdfFont* carattere = doc.CreateFont("Helvetica");
  carattere->SetFontSize(9);
  pittore.SetFont(carattere);
  const double alto = pagina->GetPageSize().GetHeight();
  pittore.DrawText(40, alto - 40, testoPdf(titolo));
  // PDF coordinates grow upwards from the bottom edge, so the rows start near the top and y falls
  // by 22 for each group. On an A4 page 842 points high the first row is at 772 and the 23rd at
  // 288.
  double y = alto - 70;
  for (const Gruppo& g : gruppi) {
    pittore.DrawText(40, y + 4, testoPdf(QString::fromLatin1(g.nome)));
    const int n = g.caselle == 0 ? 1 : g.caselle;
    double x = 220;
    for (int i = 0; i < n; ++i) {
      // A whole value one wide box; an amount its euros and two decimal boxes; else one box a
      // character.
      const double w = g.caselle == 0 ? 160 : g.caselle == 3 && i == 0 ? 90 : 14;
      // The outline belongs to the page content, not to the field, so it stays visible after
      // CompilaCampoPDF makes the field's own border transparent.
      pittore.Rectangle(x, y, w, 14);
      pittore.Stroke();
      PdfTextField campo(pagina, PdfRect(x, y, w, 14), &doc);
      campo.SetFieldName(testoPdf(g.caselle == 0 ? QString::fromLatin1(g.nome)
                                                 : QStringLiteral("%1_%2").arg(QString::fromLatin1(g.nome)).arg(i + 1)));
      // The gap of 2 puts the boxes of an amount at 220, 312 and 328. A row of 16 single
      // characters ends at 474, inside the 595 points of an A4 page.
      x += w + 2;
    }
    y -= 22;
  }
  // The painter has to close the page content before the document is written.
  pittore.FinishPage();
  // Asks the viewer to build the look of the fields from their values when it opens the file.
  doc.GetAcroForm()->SetNeedAppearances(true);
  PdfRefCountedBuffer memoria;
  PdfOutputDevice uscita(&memoria);
  doc.Write(&uscita);
  // QByteArray copies the bytes, which is needed because the PoDoFo buffer ends with this
  // function.
  return QByteArray(memoria.GetBuffer(), static_cast<int>(memoria.GetSize()));
}

}  // namespace

const QStringList& CampiFrontespizio() {
  static const QStringList c = campi(gruppiFrontespizio());
  return c;
}
const QStringList& CampiDatiContabili() {
  static const QStringList c = campi(gruppiDatiContabili());
  return c;
}

// An unknown name gives an empty array, which Carica refuses.
QByteArray ModelloIvp18(const QString& nome) {
  if (nome == QLatin1String("IVP18_Frontespizio"))
    return creaModello(QStringLiteral("Comunicazione liquidazioni periodiche IVA - Frontespizio"), gruppiFrontespizio());
  if (nome == QLatin1String("IVP18_DatiContabili"))
    return creaModello(QStringLiteral("Comunicazione liquidazioni periodiche IVA - Quadro VP"), gruppiDatiContabili());
  return {};
}

// Defined here so that the header needs no PoDoFo include.
struct PaginaModulo::Documento {
  PdfMemDocument doc;
  QByteArray dati;  // PoDoFo reads the buffer in place
};

// Constructor and destructor are defaulted here, where Documento is complete; in the header the
// unique_ptr could not destroy it.
PaginaModulo::PaginaModulo() = default;
PaginaModulo::~PaginaModulo() = default;

// Starts from a fresh document and clears the state first, so a page loaded earlier does not
// survive a failed load.
bool PaginaModulo::Carica(const QByteArray& modello) {
  doc_ = std::make_unique<Documento>();
  campi_.clear();
  caricata_ = false;
  if (modello.isEmpty()) return false;
  try {
    // Keeps its own hold on the bytes, so the caller may drop the template while the document
    // still reads from them.
    doc_->dati = modello;
    doc_->doc.LoadFromBuffer(doc_->dati.constData(), static_cast<long>(doc_->dati.size()));
    for (int p = 0; p < doc_->doc.GetPageCount(); ++p) {
      PdfPage* pagina = doc_->doc.GetPage(p);
      for (int i = 0; i < pagina->GetNumFields(); ++i) campi_ << daPdf(pagina->GetField(i).GetFieldName());
    }
    // Set only after every field name has been read; an error halfway leaves the page unloaded,
    // and the other methods then do nothing.
    caricata_ = true;
  } catch (const PdfError&) {
    caricata_ = false;
  }
  return caricata_;
}

namespace {

// Calls `f` on the named field of the document; false when there is none.
template <typename F>
bool conCampo(PdfMemDocument& doc, const QString& nome, F&& f) {
  // Stops at the first match, so field names must be unique within the document. PdfField is a
  // handle on the PDF object, and what f changes through it reaches the document.
  for (int p = 0; p < doc.GetPageCount(); ++p) {
    PdfPage* pagina = doc.GetPage(p);
    for (int i = 0; i < pagina->GetNumFields(); ++i) {
      PdfField campo = pagina->GetField(i);
      if (daPdf(campo.GetFieldName()) == nome) {
        f(campo);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Nome is the name without a box number, which each mode except Intero adds. Call it before
// RinominaCampiPDF: afterwards campi_ holds only suffixed names and the plain ones are skipped.
void PaginaModulo::CompilaCampoPDF(const QString& Nome, const QString& Valore, ModoCampo Modo) {
  if (!caricata_) return;
  auto scrivi = [this](const QString& nome, const QString& valore) {
    if (!campi_.contains(nome)) return;
    conCampo(doc_->doc, nome, [&](PdfField& campo) {
      if (campo.GetType() == ePdfField_CheckBox) {
        const QString v = valore.toLower();
        // Any other text leaves the tick as it was, though the field is still locked below.
        if (v == QLatin1String("true") || v == QLatin1String("false")) PdfCheckBox(campo).SetChecked(v == "true");
      } else if (campo.GetType() == ePdfField_TextField) {
        PdfTextField(campo).SetText(testoPdf(valore));
      }
      campo.SetReadOnly(true);
      campo.SetBackgroundColorTransparent();
      campo.SetBorderColorTransparent();
    });
  };
  switch (Modo) {
    case ModoCampo::Intero: scrivi(Nome, Valore); break;
    case ModoCampo::Caselle:
      // One character a box: "07" for Mese puts 0 in Mese_1 and 7 in Mese_2. Characters beyond the
      // last box are skipped because no such field exists, and a short value leaves the remaining
      // boxes untouched.
      for (int i = 0; i < Valore.size(); ++i) scrivi(QStringLiteral("%1_%2").arg(Nome).arg(i + 1), Valore.mid(i, 1));
      break;
    case ModoCampo::Data: {
      const std::optional<QDate> d = leggiData(Valore);
      // A date that cannot be read leaves all three boxes as they are.
      if (!d) break;
      scrivi(Nome + "_1", QString::number(d->day()));
      scrivi(Nome + "_2", QString::number(d->month()));
      scrivi(Nome + "_3", QString::number(d->year()));
      break;
    }
    case ModoCampo::Importo: {
      // Splits at the decimal comma: "1500,25" gives 1500, 2 and 5, and "7,5" gives 7, 5 and 0.
      // Further decimals are cut, not rounded, and an empty text gives three zeros. The text must
      // come without thousands points, since toLongLong returns 0 for "1.500".
      const int virgola = Valore.indexOf(',');
      const QString intera = virgola < 0 ? Valore : Valore.left(virgola);
      const QString decimali = virgola < 0 ? QString() : Valore.mid(virgola + 1);
      auto cifra = [&](int i) { return i < decimali.size() && decimali[i].isDigit() ? QString(decimali[i]) : QStringLiteral("0"); };
      scrivi(Nome + "_1", localeItaliano().toString(intera.toLongLong()));
      scrivi(Nome + "_2", cifra(0));
      scrivi(Nome + "_3", cifra(1));
      break;
    }
  }
}

// Fields of the same name in one PDF count as one field with one value, so each page needs its own
// suffix: Mese_1 with suffix 2 becomes Mese_1_2. A second call would add another suffix.
void PaginaModulo::RinominaCampiPDF(const QString& Suffisso) {
  if (!caricata_) return;
  for (const QString& nome : campi_)
    conCampo(doc_->doc, nome, [&](PdfField& campo) {
      campo.SetFieldName(testoPdf(nome + "_" + Suffisso));
      campo.SetReadOnly(true);
      campo.SetBackgroundColorTransparent();
      campo.SetBorderColorTransparent();
    });
  // Done after the loop above, which still looks the fields up by their old names.
  for (QString& nome : campi_) nome += "_" + Suffisso;
}

// Takes the full current name, box number and suffix included. A missing field and one that is not
// a text field both give an empty string.
QString PaginaModulo::Valore(const QString& nome) const {
  QString v;
  if (caricata_)
    conCampo(doc_->doc, nome, [&](PdfField& campo) {
      if (campo.GetType() == ePdfField_TextField) v = daPdf(PdfTextField(campo).GetText());
    });
  return v;
}

bool PaginaModulo::Salva(const QString& file, QString* errore) {
  if (!caricata_) return false;
  try {
    PdfRefCountedBuffer memoria;
    PdfOutputDevice uscita(&memoria);
    doc_->doc.Write(&uscita);
    // QSaveFile replaces the target only on commit, so a failed write keeps the file that was
    // there.
    QSaveFile f(file);
    const QByteArray dati(memoria.GetBuffer(), static_cast<int>(memoria.GetSize()));
    if (f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size() && f.commit()) return true;
    if (errore) *errore = "Impossibile scrivere " + file + ": " + f.errorString();
  } catch (const PdfError& e) {
    if (errore) *errore = "Impossibile scrivere " + file + ": " + QString::fromUtf8(PdfError::ErrorMessage(e.GetError()));
  }
  return false;
}

int ContaPagine(const QString& file) {
  try {
    PdfMemDocument doc;
    doc.Load(QFile::encodeName(file).constData());
    return doc.GetPageCount();
  } catch (const PdfError&) {
    return -1;
  }
}

// An empty list is refused without a text in errore.
bool UnisciPdf(const QStringList& pagine, const QString& uscita, QString* errore) {
  if (pagine.isEmpty()) return false;
  // Written beside the target first, so that a failure leaves no half file behind.
  const QString provvisorio = uscita + ".tmp";
  QProcess qpdf;
  // The command reads: first page, --pages, all pages, --, output. The first file appears twice
  // because qpdf takes the document-level data from it and the pages from the list.
  QStringList argomenti{pagine.first(), "--pages"};
  argomenti << pagine << "--" << provvisorio;
  qpdf.start(QStringLiteral("qpdf"), argomenti);
  // False after 60 seconds and also when qpdf never started; both end in the failure branch.
  const bool finito = qpdf.waitForFinished(60000);
  // qpdf's exit code 3 is a success with warnings.
  const bool ok = finito && qpdf.exitStatus() == QProcess::NormalExit && (qpdf.exitCode() == 0 || qpdf.exitCode() == 3);
  if (!ok) {
    QFile::remove(provvisorio);
    if (errore)
      *errore = "Impossibile unire le pagine del modulo: " +
                (qpdf.error() == QProcess::FailedToStart ? QStringLiteral("qpdf non trovato")
                                                         : QString::fromUtf8(qpdf.readAllStandardError()).trimmed());
    return false;
  }
  // QFile::rename does not overwrite, so the old file has to go first.
  QFile::remove(uscita);
  if (!QFile::rename(provvisorio, uscita)) {
    QFile::remove(provvisorio);
    if (errore) *errore = "Impossibile scrivere " + uscita;
    return false;
  }
  return true;
}

}  // namespace orv::contabilita
