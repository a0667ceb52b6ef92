/*
 * Fills a customer's Excel form with a document by editing the sheet's XML inside the xlsx
 * package, without Excel. DocumentoToStampaXLS reads the form and its INI layout, collects the
 * cell writes in a map, and has PatchFoglio repeat the form's first block once per page and then
 * apply them. RicalcoloAllApertura then makes Excel compute the formulas, which are written
 * without results. The writes use final row numbers, so the page arithmetic in
 * DocumentoToStampaXLS and the row shifts in PatchFoglio must agree.
 */
#include "documents/output/StampaXLS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDomDocument>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

#include "core/util/Arrotondamenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/Zip.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

const QString kGenerale = QStringLiteral("GENERALE");

// What goes into a cell: a number, a text or a formula (with its "=").
struct Valore {
  enum Tipo { Numero, Testo, Formula } tipo = Testo;
  QVariant v;
};
using Scritture = QMap<QPair<int, int>, Valore>;  // (row, column) from 1

// One layout key as the routine reads it: the file is made when missing, an unset value is
// asked, an answer of 1 or more stored; below 1 it counts as not set (-1).
class Layout {
 public:
  Layout(const QString& file, const std::function<int(const QString&)>& chiedi)
      : ini_(file), chiedi_(chiedi) {
    if (!ini_.carica()) {
      ini_.impostaValore(kGenerale, QStringLiteral("TIPOCODICE"), QStringLiteral("-1"));
      ini_.salva();
    }
  }
  // Only a negative or non-numeric value is asked. A stored 0 gives -1 without a question, so it
  // switches a key off for good, while a refused question is not stored and comes back at the next
  // export.
  int Chiave(const QString& chiave) {
    bool ok = false;
    int v = ini_.valore(kGenerale, chiave, QStringLiteral("-1")).trimmed().toInt(&ok);
    if (!ok) v = -1;
    if (v < 0) {
      v = chiedi_ ? chiedi_(QStringLiteral("Impostare ") + chiave) : -1;
      if (v >= 1) {
        ini_.impostaValore(kGenerale, chiave, QString::number(v));
        ini_.salva();
      }
    }
    return v >= 1 ? v : -1;
  }

 private:
  IniFile ini_;
  std::function<int(const QString&)> chiedi_;
};

// "B7" -> (7, 2).
bool Riferimento(const QString& r, int& riga, int& colonna) {
  // Only plain upper case references match; "$B$7" or a range does not, and then both outputs keep
  // the caller's values.
  static const QRegularExpression re(QStringLiteral("^([A-Z]+)([0-9]+)$"));
  const auto m = re.match(r);
  if (!m.hasMatch()) return false;
  colonna = 0;
  // Letters are base 26 digits from 1 to 26, with no zero: "AB" gives 1, then 1 * 26 + 2 = 28.
  for (QChar c : m.captured(1)) colonna = colonna * 26 + (c.unicode() - 'A' + 1);
  riga = m.captured(2).toInt();
  return true;
}

QString Rif(int riga, int colonna) {
  QString lettere;
  // The inverse of Riferimento. The c - 1 makes up for the missing zero digit: 28 gives B (27 % 26
  // = 1), then 27 / 26 = 1 gives A, hence "AB".
  for (int c = colonna; c > 0; c = (c - 1) / 26) lettere.prepend(QChar('A' + (c - 1) % 26));
  return lettere + QString::number(riga);
}

// The first sheet's part in the package, by the workbook and its relations.
QString PrimoFoglio(const QList<VoceZip>& voci) {
  QByteArray workbook, rels;
  for (const VoceZip& v : voci) {
    if (v.nome == QLatin1String("xl/workbook.xml")) workbook = v.dati;
    if (v.nome == QLatin1String("xl/_rels/workbook.xml.rels")) rels = v.dati;
  }
  QDomDocument w, r;
  // A part not found in the package is still empty here and fails to parse, so the caller gets an
  // empty name and stops.
  if (!w.setContent(workbook) || !r.setContent(rels)) return {};
  const QDomElement foglio = w.documentElement().firstChildElement("sheets").firstChildElement("sheet");
  QString id;
  // The relation id is looked up by its ":id" ending because the namespace prefix is the
  // producer's choice; "sheetId" has no colon and does not match.
  const QDomNamedNodeMap attr = foglio.attributes();
  for (int i = 0; i < attr.count(); ++i)
    if (attr.item(i).nodeName().endsWith(QLatin1String(":id"))) id = attr.item(i).nodeValue();
  for (QDomElement e = r.documentElement().firstChildElement("Relationship"); !e.isNull();
       e = e.nextSiblingElement("Relationship"))
    if (e.attribute("Id") == id) {
      const QString t = e.attribute("Target");
      // A target starting with a slash counts from the package root, any other from xl/:
      // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". Zip entry names have no
      // leading slash.
      return t.startsWith(u'/') ? t.mid(1) : QStringLiteral("xl/") + t;
    }
  return {};
}

// The sheet's XML: the first block copied `copie` times after itself (rows below moved down,
// merged ranges copied), column A of every block row emptied, then the writes; formulas are
// recomputed when the workbook opens.
QByteArray PatchFoglio(const QByteArray& xml, int blocco, int copie, int fineMarcatura,
                       const Scritture& scritture) {
  QDomDocument d;
  if (!d.setContent(xml)) return {};
  QDomElement dati = d.documentElement().firstChildElement("sheetData");
  QMap<int, QDomElement> righe;
  for (QDomElement r = dati.firstChildElement("row"); !r.isNull(); r = r.nextSiblingElement("row"))
    righe.insert(r.attribute("r").toInt(), r);
  // A cell repeats its row number in its own reference, so moving a row means rewriting the row
  // and each of its cells.
  const auto rinumera = [](QDomElement riga, int nuova) {
    riga.setAttribute("r", nuova);
    for (QDomElement c = riga.firstChildElement("c"); !c.isNull(); c = c.nextSiblingElement("c")) {
      int rr = 0, cc = 0;
      if (Riferimento(c.attribute("r"), rr, cc)) c.setAttribute("r", Rif(nuova, cc));
    }
  };
  const int spostamento = blocco * copie;
  // Rows are gathered under their final number in a sorted map, since the sheet must list them in
  // ascending order. With a block of 33 rows and 2 copies, row 12 also appears as 45 and 78, and
  // row 34 moves to 100.
  QMap<int, QDomElement> nuove;
  for (auto it = righe.begin(); it != righe.end(); ++it) {
    if (it.key() > blocco) {
      rinumera(it.value(), it.key() + spostamento);
      nuove.insert(it.key() + spostamento, it.value());
    } else {
      nuove.insert(it.key(), it.value());
      for (int k = 1; k <= copie; ++k) {
        QDomElement copia = it.value().cloneNode(true).toElement();
        rinumera(copia, it.key() + blocco * k);
        nuove.insert(it.key() + blocco * k, copia);
      }
    }
  }
  // Merged ranges: those of the block copied with it, those below moved.
  QDomElement unite = d.documentElement().firstChildElement("mergeCells");
  if (!unite.isNull()) {
    // The ranges are listed before any copy is appended; walking the live element would reach the
    // new copies and copy them again.
    QList<QDomElement> originali;
    for (QDomElement m = unite.firstChildElement("mergeCell"); !m.isNull();
         m = m.nextSiblingElement("mergeCell"))
      originali << m;
    for (QDomElement m : originali) {
      const QStringList estremi = m.attribute("ref").split(u':');
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      if (estremi.size() != 2 || !Riferimento(estremi[0], r1, c1) || !Riferimento(estremi[1], r2, c2))
        continue;
      // A range wholly below the block moves with its rows, and one wholly inside it is repeated
      // for each copy. One that crosses the block's end keeps its reference.
      if (r1 > blocco) {
        m.setAttribute("ref", Rif(r1 + spostamento, c1) + u':' + Rif(r2 + spostamento, c2));
      } else if (r2 <= blocco) {
        for (int k = 1; k <= copie; ++k) {
          QDomElement copia = m.cloneNode(true).toElement();
          copia.setAttribute("ref", Rif(r1 + blocco * k, c1) + u':' + Rif(r2 + blocco * k, c2));
          unite.appendChild(copia);
        }
      }
    }
    unite.setAttribute("count", unite.elementsByTagName("mergeCell").count());
  }
  while (!dati.firstChild().isNull()) dati.removeChild(dati.firstChild());
  // Gives the row with that number, adding an empty one when the form has none, so a write may
  // address a row the form never used.
  const auto riga = [&](int n) {
    auto it = nuove.find(n);
    if (it == nuove.end()) {
      QDomElement e = d.createElement("row");
      e.setAttribute("r", n);
      it = nuove.insert(n, e);
    }
    return *it;
  };
  // Finds the cell or creates it in front of the first one with a higher column, because the cells
  // of a row must stay in column order.
  const auto cella = [&](int r, int c) {
    QDomElement e = riga(r);
    const QString rif = Rif(r, c);
    QDomElement prima;
    for (QDomElement x = e.firstChildElement("c"); !x.isNull(); x = x.nextSiblingElement("c")) {
      int rr = 0, cc = 0;
      Riferimento(x.attribute("r"), rr, cc);
      if (cc == c) return x;
      if (cc > c) {
        prima = x;
        break;
      }
    }
    QDomElement nuova = d.createElement("c");
    nuova.setAttribute("r", rif);
    if (prima.isNull()) e.appendChild(nuova);
    else e.insertBefore(nuova, prima);
    return nuova;
  };
  // The block rows' first column is the routine's scratch column: it is left empty.
  for (int r = 1; r <= fineMarcatura; ++r) {
    // Done before the writes, so a layout that puts a field in column A still gets its value.
    auto it = nuove.find(r);
    if (it == nuove.end()) continue;
    for (QDomElement x = it->firstChildElement("c"); !x.isNull(); x = x.nextSiblingElement("c")) {
      int rr = 0, cc = 0;
      if (Riferimento(x.attribute("r"), rr, cc) && cc == 1) {
        it->removeChild(x);
        break;
      }
    }
  }
  for (auto s = scritture.begin(); s != scritture.end(); ++s) {
    QDomElement c = cella(s.key().first, s.key().second);
    while (!c.firstChild().isNull()) c.removeChild(c.firstChild());
    // The old type would misdescribe the new content. The other attributes stay, among them the
    // style, so the value takes the form's formatting.
    c.removeAttribute("t");
    const Valore& v = s.value();
    if (v.tipo == Valore::Numero) {
      QDomElement e = d.createElement("v");
      // QString::number uses a decimal point whatever the locale, as the file format requires; 15
      // digits are Excel's own precision.
      e.appendChild(d.createTextNode(QString::number(v.v.toDouble(), 'g', 15)));
      c.appendChild(e);
    } else if (v.tipo == Valore::Formula) {
      QDomElement e = d.createElement("f");
      // The "=" is dropped because the f element holds the bare expression. No result is stored
      // beside it, hence the recalculation on opening.
      e.appendChild(d.createTextNode(v.v.toString().mid(1)));
      c.appendChild(e);
    } else {
      // The text is kept in the cell itself, so the workbook's shared string table needs no
      // change. Without the preserve attribute, leading and trailing spaces could be lost.
      c.setAttribute("t", "inlineStr");
      QDomElement is = d.createElement("is"), t = d.createElement("t");
      t.setAttribute("xml:space", "preserve");
      t.appendChild(d.createTextNode(v.v.toString()));
      is.appendChild(t);
      c.appendChild(is);
    }
  }
  for (auto it = nuove.begin(); it != nuove.end(); ++it) dati.appendChild(*it);
  // The used range changed; Excel recomputes it.
  QDomElement dimensione = d.documentElement().firstChildElement("dimension");
  if (!dimensione.isNull()) d.documentElement().removeChild(dimensione);
  return d.toByteArray(-1);
}

// Formulas are computed when the workbook opens; the old chain of computed cells goes.
void RicalcoloAllApertura(QList<VoceZip>& voci) {
  // Both the content type and the relation that name the removed part must go too, or the package
  // would refer to an entry it no longer has.
  for (qsizetype i = voci.size() - 1; i >= 0; --i)
    if (voci[i].nome == QLatin1String("xl/calcChain.xml")) voci.removeAt(i);
  for (VoceZip& v : voci) {
    if (v.nome == QLatin1String("[Content_Types].xml") || v.nome == QLatin1String("xl/_rels/workbook.xml.rels")) {
      QDomDocument d;
      if (!d.setContent(v.dati)) continue;
      for (const char* tag : {"Override", "Relationship"}) {
        const QDomNodeList l = d.documentElement().elementsByTagName(tag);
        // The node list is live, so it is walked from the end: a removal does not shift the
        // entries still to be seen.
        for (int k = l.count() - 1; k >= 0; --k) {
          const QDomElement e = l.at(k).toElement();
          if (e.attribute("PartName").endsWith(QLatin1String("calcChain.xml")) ||
              e.attribute("Target").endsWith(QLatin1String("calcChain.xml")))
            d.documentElement().removeChild(e);
        }
      }
      v.dati = d.toByteArray(-1);
    }
    if (v.nome == QLatin1String("xl/workbook.xml")) {
      QDomDocument d;
      if (!d.setContent(v.dati)) continue;
      QDomElement calc = d.documentElement().firstChildElement("calcPr");
      if (calc.isNull()) {
        calc = d.createElement("calcPr");
        d.documentElement().appendChild(calc);
      }
      calc.setAttribute("fullCalcOnLoad", "1");
      v.dati = d.toByteArray(-1);
    }
  }
}

}  // namespace

// The layout sits beside the form under the same base name: "Modulo.v2.xls" goes with
// "Modulo.v2.INI". When none is found the path is still returned, and Layout creates the file
// there.
QString FileLayoutXLS(const QString& form) {
  const QFileInfo f(form);
  const QString nome = f.completeBaseName() + QStringLiteral(".INI");
  const QString trovato = trovaFile(f.absolutePath(), nome);
  return trovato.isEmpty() ? QDir(f.absolutePath()).filePath(nome) : trovato;
}

// Single letters only: column 27 gives an empty string, and the caller then leaves that column out
// of its formulas.
QString LetteraColonna(int colonna) {
  return colonna >= 1 && colonna <= 26 ? QString(QChar('A' + colonna - 1)) : QString();
}

QString DocumentoToStampaXLS(TDMDocumento_RK& doc, const SceltaStampaXLS& scelta,
                             Interazione& interazione) {
  const QString form = scelta.ScegliLayout ? scelta.ScegliLayout() : QString();
  if (form.isEmpty() || !QFileInfo(form).isFile()) return {};
  // The workbook as it is stored: a package to patch, or values read from a legacy file and
  // written as a package first.
  QList<VoceZip> voci;
  const bool pacchetto = riconosciFormatoExcelFile(form) == FormatoExcel::Xlsx;
  // The process id in the name keeps two running programs from sharing the file. It is removed
  // whether or not the conversion succeeds.
  const QString appoggio = QDir(QDir::tempPath()).filePath(QStringLiteral("~layout_%1.xlsx")
                                                                .arg(QCoreApplication::applicationPid()));
  if (pacchetto) {
    if (!leggiVociZip(form, voci)) return {};
  } else {
    CartellaExcel x;
    if (!x.apri(form) || !x.salva(appoggio) || !leggiVociZip(appoggio, voci)) {
      QFile::remove(appoggio);
      return {};
    }
    QFile::remove(appoggio);
  }
  const QString parte = PrimoFoglio(voci);
  VoceZip* foglio = nullptr;
  for (VoceZip& v : voci)
    if (v.nome == parte) foglio = &v;
  if (!foglio) return {};

  Layout layout(FileLayoutXLS(form), scelta.ChiediIntero);
  MemTable& testa = *doc.TMemTesta();
  MemTable& dett = *doc.TMemDett();
  Scritture scritture;
  const auto scrivi = [&](int r, int c, Valore::Tipo tipo, const QVariant& v) {
    // A column the layout leaves unset arrives as -1 and is dropped here, so most callers need no
    // test of their own.
    if (r >= 1 && c >= 1) scritture.insert({r, c}, Valore{tipo, v});
  };
  // These rows are used as they stand, with no page offset, so the customer's data is written once
  // and not repeated in the copied blocks.
  const auto indirizzo = [&](const char* chiave, const QString& valore) {
    const int r = layout.Chiave(QStringLiteral("Riga_") + chiave);
    const int c = layout.Chiave(QStringLiteral("Colonna_") + chiave);
    if (r >= 1 && c >= 1) scrivi(r, c, Valore::Testo, valore);
  };
  indirizzo("RAGIONE_SOCIALE", testa.Value("RAGSOC1").toString());
  indirizzo("INDIRIZZO", testa.Value("INDIRIZZO1").toString());
  indirizzo("CAP_CITTA_PROV", testa.Value("CAP1").toString().trimmed() + u' ' +
                                  testa.Value("CITTA1").toString().trimmed() + u' ' +
                                  testa.Value("PROV1").toString().trimmed());
  indirizzo("PARTITAIVA", testa.Value("PIVA1").toString());

  const int nTestata = layout.Chiave(QStringLiteral("NR_RIGHE_TESTATA"));
  if (nTestata < 1) {
    interazione.Messaggio(QString::fromUtf8(TestoOperazioneAnnullata), TMInformazione,
                          QStringLiteral("Ok"));
    return {};
  }
  int nDettaglio = layout.Chiave(QStringLiteral("NR_RIGHE_DETTAGLIO"));
  // Without a detail height the block has 999 lines, so a document of up to that many rows stays
  // on one page.
  if (nDettaglio < 1) nDettaglio = 999;
  int nPiede = layout.Chiave(QStringLiteral("NR_RIGHE_PIEDE"));
  if (nPiede < 1) nPiede = 1;
  const int righeDoc = dett.RecordCount();
  // Rounds up, with at least one page for an empty document. With 20 detail lines, 45 rows give
  // (45 + 19) / 20 = 3 pages; with 10 head and 3 foot lines the block is 33 rows.
  const int pagine = std::max(1, (righeDoc + nDettaglio - 1) / nDettaglio);
  const int blocco = nTestata + nDettaglio + nPiede;

  const int codifica = layout.Chiave(QStringLiteral("TIPO_CODIFICA_ARTICOLO"));
  const auto colonna = [&](const char* n) { return layout.Chiave(QStringLiteral("Colonna_") + n); };
  const int cNr = colonna("NR_RIGA"), cCodice = colonna("CODICE_ARTICOLO"),
            cDescr = colonna("DESCRIZIONE"), cUm = colonna("UM"), cQta = colonna("QTA"),
            cPrezzo = colonna("PREZZO"), cSconto = colonna("SCONTO"),
            cTotale = colonna("TOTALE_RIGA"), cTotDoc = colonna("TOTALE_DOCUMENTO");
  // The first foot row of the last page: in that example 33 * 2 + 10 + 20 + 1 = 97.
  const int rigaTotale = blocco * (pagine - 1) + nTestata + nDettaglio + 1;

  // The row lines of every block in order take the document rows.
  QString totale;
  int prossima = 0;
  const auto campo = [&dett](int r, const char* n) {
    return dett.ValoreRiga(r, dett.FindField(QString::fromLatin1(n)));
  };
  for (int p = 0; p < pagine; ++p) {
    for (int k = 0; k < nDettaglio; ++k) {
      // The sheet row of detail line k on page p: the 21st document row has p = 1 and k = 0, so it
      // lands on 33 + 10 + 1 = 44.
      const int r = p * blocco + nTestata + k + 1;
      if (prossima >= righeDoc) break;
      const int i = prossima++;
      scrivi(r, cNr, Valore::Numero, i + 1);
      QString codice;
      switch (codifica) {
        case 1: codice = campo(i, "CODCOMPOSTO").toString(); break;
        case 2: codice = campo(i, "_CODALTERNATIVO").toString(); break;
        // An article number of 0 counts as no code, so the cell keeps what the form has there.
        case 3: codice = campo(i, "ARTICOLO").toLongLong() == 0 ? QString() : campo(i, "ARTICOLO").toString(); break;
        case 4: codice = campo(i, "_CODBREVE").toString(); break;
        default: break;
      }
      if (!codice.isEmpty()) scrivi(r, cCodice, Valore::Testo, codice);
      scrivi(r, cDescr, Valore::Testo, campo(i, "DESCRIZIONE").toString());
      scrivi(r, cUm, Valore::Testo, campo(i, "UM").toString());
      const double qta = campo(i, "QTA").toDouble(), prezzo = campo(i, "PREZZO").toDouble();
      // A row with neither quantity nor price is a plain description: it gets no discount and no
      // total, and the document's sum leaves it out.
      if (qta == 0 && prezzo == 0) continue;
      if (qta != 0) scrivi(r, cQta, Valore::Numero, qta);
      if (prezzo != 0) scrivi(r, cPrezzo, Valore::Numero, prezzo);
      // The row's three discounts become one percentage, since the form has a single discount
      // column and the formula a single factor.
      const double sconto = ScontoComposto(campo(i, "SCONTO1").toDouble(),
                                           campo(i, "SCONTO2").toDouble(),
                                           campo(i, "SCONTO3").toDouble(), 0, 0, 0);
      scrivi(r, cSconto, Valore::Testo, formatoNumero(sconto, 2) + u'%');
      if (cTotale < 1) continue;
      const QString Q = LetteraColonna(cQta), P = LetteraColonna(cPrezzo),
                    S = LetteraColonna(cSconto), T = LetteraColonna(cTotale);
      const QString n = QString::number(r);
      QString formula;
      // With quantity, price and discount in columns 5, 6 and 7, row 44 gets
      // "=Round(E44*F44*(1-G44),2)". Without a discount column the factor is left out; without
      // quantity or price there is no formula.
      if (!Q.isEmpty() && !P.isEmpty() && !S.isEmpty())
        formula = "=Round(" + Q + n + "*" + P + n + "*(1-" + S + n + "),2)";
      else if (!Q.isEmpty() && !P.isEmpty())
        formula = "=Round(" + Q + n + "*" + P + n + ",2)";
      if (formula.isEmpty() || T.isEmpty()) continue;
      scrivi(r, cTotale, Valore::Formula, formula);
      // The sum names each total cell, as in "=H11+H12+H44", because the detail lines of different
      // pages are separated by foot and head rows.
      totale += (totale.isEmpty() ? QStringLiteral("=") : QStringLiteral("+")) + T + n;
    }
  }
  if (!totale.isEmpty() && cTotDoc >= 1) scrivi(rigaTotale, cTotDoc, Valore::Formula, totale);

  const QByteArray patch = PatchFoglio(foglio->dati, blocco, pagine - 1, blocco * pagine + 1, scritture);
  if (patch.isEmpty()) return {};
  // Must come before RicalcoloAllApertura: it may remove an entry from the list, after which this
  // pointer can no longer be used.
  foglio->dati = patch;
  RicalcoloAllApertura(voci);

  // Asked last, so a cancelled choice writes no workbook; the layout answers given so far stay in
  // the INI. A legacy form also comes out as an xlsx package.
  const QString destinazione =
      scelta.ScegliDestinazione ? scelta.ScegliDestinazione(QStringLiteral("~EXPORTDOCOV")) : QString();
  if (destinazione.isEmpty()) return {};
  if (!scriviVociZip(destinazione, voci)) return {};
  interazione.MostraFile(destinazione);
  return destinazione;
}

}  // namespace orv
