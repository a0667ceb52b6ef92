// The wholesalers' fixed-width document files: codings 1 and 2, 3, 5, 6, 7, 8 and 11.
#include "core/util/DatePeriodi.h"
#include "einvoice/LettoriComuni.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

using namespace lettori;

// Each layout entry gives the field's name, its first column counted from 1, its length, its type
// and its alignment. The readers look fields up by name, so a name changed in a layout must change
// in its reader too.
constexpr auto A = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto R = TipoCampoFisso::Decimale;
constexpr auto S = AllineamentoCampo::Sinistra;
constexpr auto D = AllineamentoCampo::Destra;

// Codings 1 and 2: one line per row; the key is the number, "/" and the year.
const Tracciato& Tracciato12() {
  // The static is built on the first call and lives until the program ends, so readers can keep a
  // reference to it. QTA counts thousandths and IMPORTO hundred-thousandths; the reader does the
  // scaling, not the layout.
  static const Tracciato t({{"ANNO", 6, 4, N, D},
                            {"NUMERO", 10, 7, N, D},
                            {"DATA", 17, 8, N, D},
                            {"CODICE", 39, 20, A, S},
                            {"DESCRIZIONE", 59, 60, A, S},
                            {"UM", 119, 2, A, S},
                            {"QTA", 121, 11, N, D},
                            {"IMPORTO", 132, 13, N, D},
                            {"RIFORDINE", 145, 15, A, S}});
  return t;
}

// Coding 3: a document line, a row line, a row's amount.
const Tracciato& Tracciato3TA() {
  // NUMERO is 16 wide like DOCUMENTO in the row layouts, and the text of both serves as the
  // document's key.
  static const Tracciato t({{"TIPO", 1, 2, A, S}, {"NUMERO", 55, 16, A, S}, {"DATA", 71, 8, N, D}});
  return t;
}
const Tracciato& Tracciato3RA() {
  static const Tracciato t({{"TIPO", 1, 2, A, S},
                            {"DOCUMENTO", 23, 16, A, S},
                            {"NRIGA", 39, 5, N, D},
                            {"CODICE", 58, 16, A, S},
                            {"PREFISSO", 74, 3, A, S},
                            {"UM", 92, 3, A, S},
                            {"QTA", 95, 15, N, D}});
  return t;
}
const Tracciato& Tracciato3RB() {
  // DOCUMENTO and NRIGA sit in the same columns as in the RA line; the pair finds the row that
  // receives the amount.
  static const Tracciato t({{"TIPO", 1, 2, A, S},
                            {"DOCUMENTO", 23, 16, A, S},
                            {"NRIGA", 39, 5, N, D},
                            {"IMPORTO", 48, 17, N, D}});
  return t;
}

// Coding 5: document and row lines sharing the key.
const Tracciato& Tracciato5T() {
  // CHIAVE has the same columns in both layouts, which is what joins an R line to its T line.
  static const Tracciato t({{"TIPO", 1, 1, A, S},
                            {"CHIAVE", 3, 10, A, S},
                            {"DATA", 22, 8, N, D},
                            {"NUMERO", 30, 6, A, S},
                            {"BOLLA", 83, 2, A, S},
                            {"CAUSALE", 85, 25, A, S},
                            {"RIFORDINE", 241, 30, A, S}});
  return t;
}
const Tracciato& Tracciato5R() {
  static const Tracciato t({{"TIPO", 1, 1, A, S},
                            {"CHIAVE", 3, 10, A, S},
                            {"PREFISSO", 24, 6, A, S},
                            {"CODICE", 30, 25, A, S},
                            {"DESCRIZIONE", 55, 45, A, S},
                            {"QTA", 114, 17, R, D},
                            {"UM", 131, 2, A, S},
                            {"IMPORTO", 134, 17, R, D},
                            {"SC1", 152, 17, R, D},
                            {"SC2", 170, 17, R, D},
                            {"PREFISSO2", 207, 3, A, S},
                            {"CODICE2", 210, 16, A, S}});
  return t;
}

// Coding 6: the key is the first 23 characters (prefix, number, date).
const Tracciato& Tracciato6() {
  static const Tracciato t({{"PREFISSO", 1, 3, A, S},
                            {"NUMERO", 4, 10, A, S},
                            {"DATA", 14, 10, A, S},
                            {"CODICE2", 24, 12, A, S},
                            {"DESCRIZIONE", 36, 40, A, S},
                            {"UM", 76, 3, A, S},
                            {"QTA", 79, 14, R, D},
                            {"IMPORTO", 93, 16, R, D},
                            {"MOLT", 109, 6, N, D},
                            {"CODICE", 177, 20, A, S},
                            {"RIFORDINE", 197, 30, A, S}});
  return t;
}

const Tracciato& Tracciato7() {
  // The digits carry implied decimals: Lettore7 divides QTA by 100, IMPORTO and TOTRIGA by 1000.
  static const Tracciato t({{"NUMERO", 1, 7, A, S},
                            {"DATA", 8, 8, N, D},
                            {"PREFISSO", 16, 4, A, S},
                            {"CODICE", 20, 20, A, S},
                            {"DESCRIZIONE", 40, 30, A, S},
                            {"QTA", 70, 8, R, D},
                            {"MOLT", 91, 6, N, D},
                            {"TOTRIGA", 97, 13, R, D},
                            {"IMPORTO", 110, 12, R, D},
                            {"UM", 137, 2, A, S},
                            {"RIFORDINE", 197, 30, A, S}});
  return t;
}

const Tracciato& Tracciato8() {
  // There is no UM field, so rows from this layout have an empty unit.
  static const Tracciato t({{"NUMERO", 1, 10, A, S},
                            {"DATA", 16, 10, A, S},
                            {"CODICE", 32, 15, A, S},
                            {"DESCRIZIONE", 47, 35, A, S},
                            {"CODICE2", 82, 38, A, S},
                            {"QTA", 120, 13, R, D},
                            {"IMPORTO", 133, 13, R, D},
                            {"TOTRIGA", 146, 13, R, D},
                            {"RIFORDINE", 159, 35, A, S},
                            {"MOLT", 194, 13, N, D}});
  return t;
}

// Coding 11: the header file (its key is the first 22 characters: year, date, number) and the
// row file.
const Tracciato& Tracciato11T() {
  // ANNO, DATA and NUMERO adjoin: 4 + 8 + 10 characters make up the 22 of CHIAVE in the row
  // layout.
  static const Tracciato t({{"ANNO", 1, 4, N, D},
                            {"DATA", 5, 8, N, D},
                            {"NUMERO", 13, 10, A, S},
                            {"CAUSALE", 23, 2, A, S}});
  return t;
}
const Tracciato& Tracciato11R() {
  static const Tracciato t({{"CHIAVE", 1, 22, A, S},
                            {"CODICE", 66, 35, A, S},
                            {"CODICE2", 101, 18, A, S},
                            {"DESCRIZIONE", 119, 80, A, S},
                            {"LORDO", 201, 15, N, D},
                            {"QTA", 216, 11, N, D},
                            {"NETTO", 227, 15, N, D},
                            {"MOLT", 279, 7, N, D}});
  return t;
}

// Codings 1, 2, 6, 7 and 8 walk their lines alike: a line whose key differs from the previous
// one opens its document (a key listed before gets the rows), then every line is a row.
class LettoreARighe : public LettoreDocumenti {
 public:
  // precedente starts anew for each file. A key seen in an earlier file, or earlier in the same
  // one, is offered to Documento again, which refuses the repeat; its false is ignored here and
  // the rows still go under that key.
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    for (const QString& file : ConEstensione(c.file, estensioni())) {
      const QStringList righe = Righe(file);
      QString precedente;
      for (int n = 0; n < righe.size(); ++n) {
        const QString& riga = righe.at(n);
        // In this loop this-> is needed because the locals chiave and riga hide the methods of the
        // same names.
        const QString chiave = this->chiave(riga);
        // The test on n lets a first line with an empty key open its document, since precedente is
        // empty as well. documento() runs before Documento() can refuse a repeat, so a date that
        // cannot be read stops the reading for a repeated key too.
        if (n == 0 || chiave != precedente) elenco.Documento(documento(riga, chiave, file, n + 1));
        precedente = chiave;
        RigaLetta r = this->riga(riga);
        r.documento = chiave;
        elenco.Riga(r);
      }
    }
  }

 protected:
  virtual QStringList estensioni() const = 0;
  // Keys are compared as they stand, so the overrides build them with Grezzo, which keeps the
  // padding.
  virtual QString chiave(QStringView riga) const = 0;
  // Called where the key changes; n is the line number from 1 that goes into the error.
  virtual DocumentoLetto documento(QStringView riga, const QString& chiave, const QString& file,
                                   int n) const = 0;
  // Leaves documento empty; Leggi sets it to the key right after.
  virtual RigaLetta riga(QStringView riga) const = 0;
};

class LettoreHalvenoDravoni : public LettoreARighe {
  // t must stay declared before the indexes: members are initialised in order of declaration, and
  // each index is looked up in t. The other readers of this family follow the same order.
  const Tracciato& t = Tracciato12();
  const int anno = t.indice("ANNO"), numero = t.indice("NUMERO"), data = t.indice("DATA"),
            codice = t.indice("CODICE"), descr = t.indice("DESCRIZIONE"), um = t.indice("UM"),
            qta = t.indice("QTA"), importo = t.indice("IMPORTO"), rif = t.indice("RIFORDINE");

  QStringList estensioni() const override { return {".XML", ".TXT"}; }
  QString chiave(QStringView r) const override {
    // Both parts are raw, so leading zeros stay: number 0001234 and year 2024 give "0001234/2024".
    return t.Grezzo(r, numero) + u'/' + t.Grezzo(r, anno);
  }
  DocumentoLetto documento(QStringView r, const QString& k, const QString& file,
                           int n) const override {
    DocumentoLetto d;
    d.chiave = d.numerazione = k;
    d.data = DataMEF(t.Grezzo(r, data), file, n);
    d.rifordine = t.Testo(r, rif);
    return d;
  }
  RigaLetta riga(QStringView r) const override {
    RigaLetta x;
    x.codice = x.codice2 = t.Testo(r, codice);
    x.descrizione = t.Testo(r, descr);
    x.um = t.Testo(r, um);
    // 12500 becomes a quantity of 12.5, and 1234500 in the next field a price of 12.345; totriga
    // is then 154.3125, with no rounding here. Dividing by a double keeps the decimals that an int
    // division would drop.
    x.qta = Intero(t.Vista(r, qta), 0) / 1000.0;
    x.importo = Intero(t.Vista(r, importo), 0) / 100000.0;
    x.totriga = x.qta * x.importo;
    return x;
  }
};

class LettoreMarchiol : public LettoreARighe {
  const Tracciato& t = Tracciato6();
  const int prefisso = t.indice("PREFISSO"), numero = t.indice("NUMERO"), data = t.indice("DATA"),
            codice2 = t.indice("CODICE2"), descr = t.indice("DESCRIZIONE"), um = t.indice("UM"),
            qta = t.indice("QTA"), importo = t.indice("IMPORTO"), molt = t.indice("MOLT"),
            codice = t.indice("CODICE"), rif = t.indice("RIFORDINE");

  QStringList estensioni() const override { return {".DD0"}; }
  QString chiave(QStringView r) const override {
    // The parts keep their padding, so the key has the same 23 characters on every full line.
    return t.Grezzo(r, prefisso) + t.Grezzo(r, numero) + t.Grezzo(r, data);
  }
  DocumentoLetto documento(QStringView r, const QString& k, const QString& file,
                           int n) const override {
    DocumentoLetto d;
    d.chiave = k;
    d.numerazione = t.Grezzo(r, numero);
    // A line too short to hold a date lists its document without one.
    const QString giorno = t.Testo(r, data);
    if (!giorno.isEmpty()) {
      const auto g = leggiData(giorno);
      // A field that holds something but no date stops the file, in contrast to an empty one.
      if (!g) Ferma(file, n, QStringLiteral("data non valida \"%1\"").arg(giorno));
      d.data = *g;
    }
    d.rifordine = t.Testo(r, rif);
    return d;
  }
  RigaLetta riga(QStringView r) const override {
    RigaLetta x;
    x.codice = t.Testo(r, codice).toUpper();
    x.codice2 = t.Testo(r, codice2).toUpper();
    x.descrizione = t.Testo(r, descr);
    x.um = t.Testo(r, um);
    // An unreadable quantity, multiplier or price counts as 1 here, not 0. MOLT is passed on with
    // the row and does not enter totriga.
    x.qta = Reale(t.Vista(r, qta), 1);
    x.molt = Intero(t.Vista(r, molt), 1);
    x.importo = Reale(t.Vista(r, importo), 1);
    x.totriga = x.qta * x.importo;
    return x;
  }
};

class Lettore7 : public LettoreARighe {
  const Tracciato& t = Tracciato7();
  const int numero = t.indice("NUMERO"), data = t.indice("DATA"), prefisso = t.indice("PREFISSO"),
            codice = t.indice("CODICE"), descr = t.indice("DESCRIZIONE"), qta = t.indice("QTA"),
            molt = t.indice("MOLT"), totriga = t.indice("TOTRIGA"),
            importo = t.indice("IMPORTO"), um = t.indice("UM"), rif = t.indice("RIFORDINE");

  QStringList estensioni() const override { return {".TXT"}; }
  QString chiave(QStringView r) const override { return t.Grezzo(r, numero); }
  DocumentoLetto documento(QStringView r, const QString& k, const QString& file,
                           int n) const override {
    DocumentoLetto d;
    d.chiave = d.numerazione = k;
    d.data = DataDaAAAAMMGG2(t.Grezzo(r, data));
    if (!d.data.isValid())
      Ferma(file, n, QStringLiteral("data non valida \"%1\"").arg(t.Grezzo(r, data)));
    d.rifordine = t.Testo(r, rif);
    return d;
  }
  RigaLetta riga(QStringView r) const override {
    RigaLetta x;
    // The prefix is part of the item code, and this layout gives no second code, so codice2
    // repeats the first.
    x.codice = x.codice2 = t.Testo(r, prefisso).toUpper() + t.Testo(r, codice).toUpper();
    x.descrizione = t.Testo(r, descr);
    x.um = t.Testo(r, um);
    // The fallback is written in the file's unit: 100 divided by 100 gives 1. A field of 1250
    // gives 12.5.
    x.qta = Reale(t.Vista(r, qta), 100) / 100;
    x.molt = Intero(t.Vista(r, molt), 1);
    x.importo = Reale(t.Vista(r, importo), 1000) / 1000;
    // The row total is taken from the line and is not worked out from quantity and price; an
    // unreadable one becomes 1, from 1000 / 1000.
    x.totriga = Reale(t.Vista(r, totriga), 1000) / 1000;
    return x;
  }
};

class LettoreComoliFerrari : public LettoreARighe {
  const Tracciato& t = Tracciato8();
  const int numero = t.indice("NUMERO"), data = t.indice("DATA"), codice = t.indice("CODICE"),
            descr = t.indice("DESCRIZIONE"), codice2 = t.indice("CODICE2"), qta = t.indice("QTA"),
            importo = t.indice("IMPORTO"), totriga = t.indice("TOTRIGA"),
            rif = t.indice("RIFORDINE"), molt = t.indice("MOLT");

  QStringList estensioni() const override { return {".TXT"}; }
  QString chiave(QStringView r) const override { return t.Grezzo(r, numero); }
  DocumentoLetto documento(QStringView r, const QString& k, const QString& file,
                           int n) const override {
    DocumentoLetto d;
    d.chiave = d.numerazione = k;
    d.data = DataDaAAAA_MM_GG(t.Grezzo(r, data));
    if (!d.data.isValid())
      Ferma(file, n, QStringLiteral("data non valida \"%1\"").arg(t.Grezzo(r, data)));
    d.rifordine = t.Testo(r, rif);
    return d;
  }
  RigaLetta riga(QStringView r) const override {
    RigaLetta x;
    x.codice = t.Testo(r, codice).toUpper();
    x.codice2 = t.Testo(r, codice2).toUpper();
    x.descrizione = t.Testo(r, descr);
    x.qta = Reale(t.Vista(r, qta), 100000) / 100000;
    // Both operands are int, so 2500 gives 2; the fallback 1000 gives 1.
    x.molt = Intero(t.Vista(r, molt), 1000) / 1000;  // without remainder
    x.importo = Reale(t.Vista(r, importo), 10000) / 10000;
    x.totriga = Reale(t.Vista(r, totriga), 1000) / 1000;
    return x;
  }
};

// The first two characters say what a line is, and lines of another kind are passed over. An RA
// line lists a row without a price; a later RB line with the same document and row number supplies
// the amount from which ElencoLetto works out the unit price. The RB line must therefore follow
// its RA line.
class LettoreSonepar : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    const Tracciato &ta = Tracciato3TA(), &ra = Tracciato3RA(), &rb = Tracciato3RB();
    const int taNumero = ta.indice("NUMERO"), taData = ta.indice("DATA");
    const int raDoc = ra.indice("DOCUMENTO"), raNriga = ra.indice("NRIGA"),
              raCodice = ra.indice("CODICE"), raPrefisso = ra.indice("PREFISSO"),
              raUm = ra.indice("UM"), raQta = ra.indice("QTA");
    const int rbDoc = rb.indice("DOCUMENTO"), rbNriga = rb.indice("NRIGA"),
              rbImporto = rb.indice("IMPORTO");
    for (const QString& file : c.file) {
      const QStringList righe = Righe(file);
      for (int n = 0; n < righe.size(); ++n) {
        const QStringView r = righe.at(n);
        const QStringView tipo = r.left(2);
        if (tipo == u"TA") {
          DocumentoLetto d;
          // The key is read with Testo here and in the RA and RB branches; mixing it with Grezzo
          // could make the texts differ by their padding.
          d.chiave = d.numerazione = ta.Testo(r, taNumero);
          d.data = DataMEF(ta.Grezzo(r, taData), file, n + 1);
          elenco.Documento(d);
        } else if (tipo == u"RA") {
          RigaLetta x;
          x.documento = ra.Testo(r, raDoc);
          // Without a readable row number the row takes the running number it is about to get in
          // the list, for instance 8 after 7 rows.
          x.nriga = Intero(ra.Vista(r, raNriga), elenco.Righe() + 1);
          x.codice = x.codice2 = ra.Testo(r, raPrefisso) + ra.Testo(r, raCodice);
          x.um = ra.Testo(r, raUm);
          x.qta = Intero(ra.Vista(r, raQta), 0) / 100000.0;
          elenco.Riga(x);
        } else if (tipo == u"RB") {
          // 5000000 gives 50; on a row with quantity 2.5 the unit price becomes 20. A zero or
          // unreadable amount leaves the row as the RA line made it.
          const double importo = Intero(rb.Vista(r, rbImporto), 0) / 100000.0;
          if (importo > 0)
            elenco.PrezzoDaImportoRiga(rb.Testo(r, rbDoc), Intero(rb.Vista(r, rbNriga), 0),
                                       importo);
        }
      }
    }
  }
};

// T lines open a document and R lines add rows, told apart by the first character. A row names its
// document through CHIAVE, so it does not depend on the T line directly above it.
class LettoreElettroveneta : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    const Tracciato &t = Tracciato5T(), &r = Tracciato5R();
    const int tChiave = t.indice("CHIAVE"), tData = t.indice("DATA"), tNumero = t.indice("NUMERO"),
              tBolla = t.indice("BOLLA"), tCausale = t.indice("CAUSALE"),
              tRif = t.indice("RIFORDINE");
    const int rChiave = r.indice("CHIAVE"), rPrefisso = r.indice("PREFISSO"),
              rCodice = r.indice("CODICE"), rDescr = r.indice("DESCRIZIONE"),
              rQta = r.indice("QTA"), rUm = r.indice("UM"), rImporto = r.indice("IMPORTO"),
              rSc1 = r.indice("SC1"), rSc2 = r.indice("SC2"), rPrefisso2 = r.indice("PREFISSO2"),
              rCodice2 = r.indice("CODICE2");
    for (const QString& file : c.file) {
      const QStringList righe = Righe(file);
      for (int n = 0; n < righe.size(); ++n) {
        const QStringView l = righe.at(n);
        if (l.startsWith(u'T')) {
          DocumentoLetto d;
          d.chiave = t.Testo(l, tChiave);
          // Any value other than BV, an empty one included, makes the document a FAT.
          d.tipo = t.Testo(l, tBolla) == QLatin1String("BV") ? QStringLiteral("DDT")
                                                              : QStringLiteral("FAT");
          d.numerazione = t.Testo(l, tNumero);
          d.data = DataMEF(t.Grezzo(l, tData), file, n + 1);
          d.causale = t.Testo(l, tCausale);
          d.rifordine = t.Testo(l, tRif);
          elenco.Documento(d);
        } else if (l.startsWith(u'R')) {
          RigaLetta x;
          x.documento = r.Testo(l, rChiave);
          x.codice = r.Testo(l, rPrefisso) + r.Testo(l, rCodice);
          x.codice2 = r.Testo(l, rPrefisso2) + r.Testo(l, rCodice2);
          x.descrizione = r.Testo(l, rDescr);
          x.um = r.Testo(l, rUm);
          // An unreadable quantity counts as 1, but an unreadable price or discount as 0.
          x.qta = Reale(r.Vista(l, rQta), 1);
          x.importo = Reale(r.Vista(l, rImporto), 0);
          x.sc1 = Reale(r.Vista(l, rSc1), 0);
          x.sc2 = Reale(r.Vista(l, rSc2), 0);
          // The discounts apply one after the other: 100 with 10 and 5 percent gives 90, then
          // 85.5, and a quantity of 2 makes 171. importo itself keeps the undiscounted price.
          x.totriga = x.importo * (100 - x.sc1) / 100 * (100 - x.sc2) / 100 * x.qta;
          elenco.Riga(x);
        }
      }
    }
  }
};

// Coding 11: the header and row files unpacked from the e-shop's archive.
class LettoreMefEshop : public LettoreDocumenti {
 public:
  // Reads the header file in full before the row file, whatever their order in the folder, so that
  // the documents are listed when their rows arrive. With one of the two missing nothing is listed
  // and no error is raised.
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    QString testate, dettagli;
    for (const QString& f : ConEstensione(c.file, {".TXT"})) {
      const QString nome = NomeFile(f);
      if (nome.startsWith(u'T', Qt::CaseInsensitive)) testate = f;
      if (nome.startsWith(u'R', Qt::CaseInsensitive)) dettagli = f;
    }
    if (testate.isEmpty() || dettagli.isEmpty()) return;
    const Tracciato &t = Tracciato11T(), &r = Tracciato11R();
    const int anno = t.indice("ANNO"), data = t.indice("DATA"), numero = t.indice("NUMERO"),
              causale = t.indice("CAUSALE");
    const QStringList teste = Righe(testate);
    for (int n = 0; n < teste.size(); ++n) {
      const QStringView l = teste.at(n);
      // Skips years before 2020 and also lines whose first four characters are no number, such as
      // blank ones, before their date could stop the reading.
      if (Intero(l.left(4), 0) < 2020) continue;
      DocumentoLetto d;
      d.chiave = t.Grezzo(l, anno) + t.Grezzo(l, data) + t.Grezzo(l, numero);
      // A document already listed is left out before its date is checked.
      if (elenco.Contiene(d.chiave)) continue;
      d.numerazione = t.Grezzo(l, numero);
      d.data = DataDaAAAAMMGG(t.Grezzo(l, data));
      if (!d.data.isValid())
        Ferma(testate, n + 1, QStringLiteral("data non valida \"%1\"").arg(t.Grezzo(l, data)));
      d.causale = t.Grezzo(l, causale);
      elenco.Documento(d);
    }
    const int chiave = r.indice("CHIAVE"), codice = r.indice("CODICE"),
              codice2 = r.indice("CODICE2"), descr = r.indice("DESCRIZIONE"),
              lordo = r.indice("LORDO"), qta = r.indice("QTA"), netto = r.indice("NETTO"),
              molt = r.indice("MOLT");
    for (const QString& riga : Righe(dettagli, true)) {
      RigaLetta x;
      // Raw, like the key built from the header line: the 22 characters must match with their
      // padding.
      x.documento = r.Grezzo(riga, chiave);
      x.codice = r.Testo(riga, codice);
      x.codice2 = r.Testo(riga, codice2);
      x.descrizione = r.Testo(riga, descr);
      x.molt = Intero(r.Vista(riga, molt), 1);
      // molt divides the total below, so 0 counts as 1, like an unreadable field.
      if (x.molt == 0) x.molt = 1;
      double quantita = Intero(r.Vista(riga, qta), 0) / 1000.0;
      double prezzoLordo = Intero(r.Vista(riga, lordo), 0) / 100.0;
      double prezzoNetto = Intero(r.Vista(riga, netto), 0) / 100.0;
      // This test comes before the gross price may replace the net one. A row with a net price and
      // no quantity counts as 1 piece, while one with a gross price alone keeps quantity 0.
      if (prezzoNetto > 0 && quantita == 0) quantita = 1;
      if (prezzoLordo == 0 && prezzoNetto > 0) prezzoLordo = prezzoNetto;
      // With LORDO 1050 and NETTO 0 the row gets a price of 10.5.
      if (prezzoLordo > 0 && prezzoNetto == 0) prezzoNetto = prezzoLordo;
      x.qta = quantita;
      x.importo = prezzoNetto;
      // The price covers x.molt pieces: 200 pieces at 10.5 per 100 make 21.
      x.totriga = prezzoNetto * quantita / x.molt;
      elenco.Riga(x);
    }
  }
};

}  // namespace

// Hands out the same static layouts that the readers use, so the caller must not delete the
// result. riga counts for codings 3, 5 and 11 and is ignored for the others.
const TracciatoFisso* TracciatoGrossista(int codifica, const QString& riga) {
  const Tracciato* t = nullptr;
  switch (codifica) {
    case 1:
    case 2: t = &Tracciato12(); break;
    case 3:
      t = riga == QLatin1String("TA")   ? &Tracciato3TA()
          : riga == QLatin1String("RA") ? &Tracciato3RA()
          : riga == QLatin1String("RB") ? &Tracciato3RB()
                                        : nullptr;
      break;
    case 5:
      t = riga == QLatin1String("T") ? &Tracciato5T() : riga == QLatin1String("R") ? &Tracciato5R() : nullptr;
      break;
    case 6: t = &Tracciato6(); break;
    case 7: t = &Tracciato7(); break;
    case 8: t = &Tracciato8(); break;
    case 11:
      t = riga == QLatin1String("T") ? &Tracciato11T() : riga == QLatin1String("R") ? &Tracciato11R() : nullptr;
      break;
    default: break;
  }
  return t ? &t->fisso() : nullptr;
}

// A null result is the answer for a coding with no fixed-width reader; the caller has to test for
// it.
std::unique_ptr<LettoreDocumenti> LettoreFisso(int codifica) {
  switch (codifica) {
    case 1:
    case 2: return std::make_unique<LettoreHalvenoDravoni>();
    case 3: return std::make_unique<LettoreSonepar>();
    case 5: return std::make_unique<LettoreElettroveneta>();
    case 6: return std::make_unique<LettoreMarchiol>();
    case 7: return std::make_unique<Lettore7>();
    case 8: return std::make_unique<LettoreComoliFerrari>();
    case 11: return std::make_unique<LettoreMefEshop>();
    default: return nullptr;
  }
}

}  // namespace orv
