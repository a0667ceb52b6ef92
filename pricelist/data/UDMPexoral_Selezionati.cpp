// The basket of picked articles and the XML texts written from it and read back.
#include <QDomDocument>
#include <QSqlField>
#include <QSqlRecord>

#include "platform/FormatoItaliano.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// One fixed column of the basket. A column whose name is not in kCampiSelezionati is taken to
// belong to a discount sheet.
struct CampoBase {
  const char* nome;
  TipoDato tipo;
  int dimensione;
};

// The order counts: CampiSelezionati creates the columns in this sequence, and
// FromSelezionatiToXML writes the leading run of them as the plain part of a row. A name added
// here also changes what CampoSelezionati answers, and so what SelezionaArticolo copies.
const CampoBase kCampiSelezionati[] = {
    {"SIGLACODICE", TipoDato::Testo, 50},   {"SIGLA", TipoDato::Testo, 5},
    {"CODICE", TipoDato::Testo, 25},        {"CODICE2", TipoDato::Testo, 50},
    {"EAN", TipoDato::Testo, 50},           {"EANCONFEZIONE", TipoDato::Testo, 50},
    {"DESCRIZIONE", TipoDato::Testo, 100},  {"UM", TipoDato::Testo, 3},
    {"NPEZZI", TipoDato::Intero, 0},        {"PRZPUBBLICO", TipoDato::Decimale, 18},
    {"SC1", TipoDato::Reale, 0},            {"SC2", TipoDato::Reale, 0},
    {"SC3", TipoDato::Reale, 0},            {"SC4", TipoDato::Reale, 0},
    {"SC5", TipoDato::Reale, 0},            {"SCACC", TipoDato::Reale, 0},
    {"PRZNETTOBASE", TipoDato::Decimale, 18}, {"SCE1", TipoDato::Reale, 0},
    {"SCE2", TipoDato::Reale, 0},           {"SCE3", TipoDato::Reale, 0},
    {"SCE4", TipoDato::Reale, 0},           {"SCE5", TipoDato::Reale, 0},
    {"SCEACC", TipoDato::Reale, 0},         {"PRZNETTISSIMO", TipoDato::Decimale, 18},
    {"RAEE", TipoDato::Decimale, 18},       {"QTARAEE", TipoDato::Intero, 0},
    {"RAEEVISIBLE", TipoDato::Testo, 1},    {"ULTAGGIORNAMENTO", TipoDato::Data, 0},
    {"COD_FAMSCO", TipoDato::Testo, 18},    {"FAMSCO", TipoDato::Testo, 70},
    {"COD_FAMSTAT", TipoDato::Testo, 18},   {"FAMSTAT", TipoDato::Testo, 70},
    {"LEADTIME", TipoDato::Testo, 1},       {"PRODUTTORE", TipoDato::Testo, 70},
    {"CATEGORIE_MERC", TipoDato::Testo, 100}, {"PESORAME", TipoDato::Decimale, 18},
    {"VALRAME", TipoDato::Decimale, 18},    {"VALUTA", TipoDato::Testo, 3},
    {"KIT", TipoDato::Testo, 1},            {"STATO", TipoDato::Testo, 25},
    {"IMMAGINI", TipoDato::Intero, 0},      {"LISTINO_PROVENIENZA", TipoDato::Testo, 50},
    {"QTA", TipoDato::Reale, 0},            {"ELECTROCOD", TipoDato::Testo, 25},
    {"QUALIFBARCODE", TipoDato::Testo, 1},  {"QUALIFBARCODECONF", TipoDato::Testo, 1},
    {"NLISTINO", TipoDato::Testo, 10},      {"DESCLISTINO", TipoDato::Testo, 50},
    {"DATAVAR", TipoDato::Data, 0},         {"DATADECOR", TipoDato::Data, 0},
    {"FILLER", TipoDato::Testo, 50},
};

// A value as the texts carry it: numbers in general format with the decimal comma and no
// thousands separator, dates dd/mm/yyyy, null empty.
QString testoValore(const QVariant& v, TipoDato tipo) {
  // The empty text still becomes an element, because elemento creates the tag and only leaves out
  // the text node. A null column therefore stays visible in the row.
  if (v.isNull() || !v.isValid()) return {};
  switch (tipo) {
    case TipoDato::Intero:
    case TipoDato::Intero64:
      return QString::number(v.toLongLong());
    case TipoDato::Decimale:
    case TipoDato::Reale:
      // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written 0,3 and 1234.5 is
      // written 1234,5. General format turns to an exponent for very small values, so 0.00001
      // becomes 1e-05.
      return QString::number(v.toDouble(), 'g', 15).replace('.', ',');
    case TipoDato::Data:
      return formatoData(v.toDate());
    case TipoDato::DataOra:
      return formatoDataOra(v.toDateTime());
    case TipoDato::Booleano:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return v.toString();
  }
}

// The returned element is a handle on the node just placed under padre, so children added to it
// later end up in the same document.
QDomElement elemento(QDomDocument& doc, QDomElement& padre, const QString& nome,
                     const QString& testo = QString()) {
  QDomElement e = doc.createElement(nome);
  if (!testo.isEmpty()) e.appendChild(doc.createTextNode(testo));
  padre.appendChild(e);
  return e;
}

// The document every text starts from; null when it cannot be made.
QDomDocument documentoArticoli(QDomElement& righe) {
  // righe is set only on success and points inside the returned document; callers test the
  // document with isNull before they use it.
  QDomDocument doc;
  if (!doc.setContent(QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ARTICOLI></ARTICOLI>")))
    return {};
  QDomElement radice = doc.documentElement();
  righe = elemento(doc, radice, QStringLiteral("RIGHE"));
  return doc;
}

QString testoXml(const QVariant& xml) {
  return xml.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(xml.toByteArray())
                                                      : xml.toString();
}

}  // namespace

// Decimal columns get 5 decimals, so PRZPUBBLICO is created with size 18 and scale 5; the other
// types get 0.
void TDMPexoral::CampiSelezionati(MemTable& tabella) {
  for (const CampoBase& c : kCampiSelezionati)
    tabella.AggiungiCampo(QString::fromLatin1(c.nome), c.tipo, c.dimensione,
                          c.tipo == TipoDato::Decimale ? 5 : 0);
}

// Case is ignored, so "qta" counts as QTA. This test is what separates the article's own columns
// from the sheet columns throughout the basket code.
bool TDMPexoral::CampoSelezionati(const QString& campo) {
  for (const CampoBase& c : kCampiSelezionati)
    if (campo.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Recomputes the prices of every sheet found in the row from its stored discounts, markups and
// blocked values. Sheets are discovered from the column names, so no list of active sheets is
// needed here.
bool TDMPexoral::TMemSelezionatiBeforePost(DataSet& T) {
  if (T.Value("SIGLACODICE").toString().isEmpty()) return false;  // required
  // A null quantity also reads as 0 and gets the minimum.
  if (T.Value("QTA").toDouble() == 0) T.SetValue("QTA", QuantitaMinima);
  const double pubblico = T.Value("PRZPUBBLICO").toDouble();
  for (const CampoDataSet& campo : T.Fields()) {
    if (!campo.Nome.endsWith(QLatin1String("_NEWBASE")) || CampoSelezionati(campo.Nome)) continue;
    // "_NEWBASE" has 8 characters: ORO_NEWBASE gives the prefix ORO_, and the two lambdas then
    // reach ORO_SC1, ORO_RIC1 and so on.
    const QString s = campo.Nome.chopped(8) + '_';
    auto v = [&T, &s](const QString& c) { return T.Value(s + c).toDouble(); };
    auto imposta = [&T, &s](const QString& c, const QVariant& valore) { T.SetValue(s + c, valore); };
    double p = pubblico;
    const double costo = v("COSTOBLOCCATO");
    // A blocked cost overrides the sheet's discounts: the ten of them are cleared, and a single
    // equivalent one is put in SC1.
    if (costo > 0) {
      for (int i = 1; i <= 5; ++i) {
        imposta(QStringLiteral("SC%1").arg(i), 0.0);
        imposta(QStringLiteral("SCE%1").arg(i), 0.0);
      }
      double sc = 0;
      // Avoids dividing by zero: without a public price the discount stays 0, while the blocked
      // cost is still stored as the net price.
      if (pubblico != 0) {
        // With a public price of 80 and a blocked cost of 60 this gives 100 - 75 = 25 percent.
        sc = 100 - costo * 100 / pubblico;
        RoundMioListini(sc, 2, QStringLiteral("v"));
      }
      imposta("SC1", sc);
      imposta("SCACC", sc);
      imposta("NEWBASE", costo);
      imposta("NEWNETTISSIMO", costo);
      // If the blocked cost is later removed, these flags make the other branch start from the
      // public price and pass over the article's own extra discounts.
      imposta("SUBSTBASE", QStringLiteral("S"));
      imposta("SUBSTEXTRA", QStringLiteral("S"));
    } else {
      // SUBSTBASE decides the starting price. With PRZPUBBLICO 100 and PRZNETTOBASE 80, "S" starts
      // the sheet's discounts from 100, anything else from 80.
      if (T.Value(s + "SUBSTBASE").toString() != QLatin1String("S"))
        p = T.Value("PRZNETTOBASE").toDouble();
      // The discounts are chained, each one applied to the result of the one before, not added
      // together.
      for (int i = 1; i <= 5; ++i)
        p = CalcPrezzoVariato(p, "-", v(QStringLiteral("SC%1").arg(i)), 5, "v");
      // p itself is rounded, so the extra discounts below continue from the same figure that is
      // stored in NEWBASE.
      RoundMioListini(p, 3, QStringLiteral("v"));
      imposta("NEWBASE", p);
      // These SCE columns have no prefix: they are the article's own extra discounts, applied
      // before the sheet's unless SUBSTEXTRA is "S".
      if (T.Value(s + "SUBSTEXTRA").toString() != QLatin1String("S"))
        for (int i = 1; i <= 5; ++i)
          p = CalcPrezzoVariato(p, "-", T.Value(QStringLiteral("SCE%1").arg(i)).toDouble(), 5, "v");
      for (int i = 1; i <= 5; ++i)
        p = CalcPrezzoVariato(p, "-", v(QStringLiteral("SCE%1").arg(i)), 5, "v");
      RoundMioListini(p, 3, QStringLiteral("v"));
      imposta("NEWNETTISSIMO", p);
    }
    for (int i = 1; i <= 5; ++i)
      p = CalcPrezzoVariato(p, "+", v(QStringLiteral("RIC%1").arg(i)), 3, "v");
    imposta("NEWRICARICATO", p);
    // A positive blocked price replaces the NEWRICARICATO just stored and clears the five markups;
    // null or 0 keeps the computed price.
    const double prezzo = v("PRZBLOCCATO");
    if (prezzo > 0) {
      for (int i = 1; i <= 5; ++i) imposta(QStringLiteral("RIC%1").arg(i), 0.0);
      imposta("NEWRICARICATO", prezzo);
      double ric = 0;
      if (p != prezzo) {
        ric = p * 100 / prezzo - 100;
        RoundMioListini(ric, 2, QStringLiteral("v"));
      }
      imposta("RIC1", ric);
    }
  }
  return true;
}

void TDMPexoral::TMemSelezionatiAfterPost(DataSet& dataSet) {
  // Posts on other tables are ignored, and the counter is refreshed only if the window has
  // supplied a callback.
  if (&dataSet == &TMemSelezionati && Finestra.SettaNumeroSelezionati)
    Finestra.SettaNumeroSelezionati(TMemSelezionati.RecordCount());
}

// The result is either the XML, an empty string for an empty basket, or a plain error message, so
// a caller cannot take a non-empty string for XML without checking.
QString TDMPexoral::FromSelezionatiToXML(MemTable& TSel) {
  if (!TSel.Active() && !TSel.Open()) return QStringLiteral("Errore in esportazione.");
  if (TSel.IsEmpty()) return {};
  QDomElement righe;
  QDomDocument doc = documentoArticoli(righe);
  if (doc.isNull()) return QStringLiteral("Errore in esportazione.");
  // Index of the first column that is not fixed. It relies on the fixed columns standing before
  // the sheet ones: a fixed column placed after a sheet column would not be written.
  int primoScheda = 0;
  while (primoScheda < TSel.FieldCount() && CampoSelezionati(TSel.Field(primoScheda).Nome))
    ++primoScheda;
  QStringList schede;
  if (TMemSchedeAttive.Active())
    for (int r = 0; r < TMemSchedeAttive.RecordCount(); ++r)
      schede << TMemSchedeAttive.ValoreRiga(r, 0).toString();
  // Must be matched by EnableControls below, so the loop between them must not return early.
  TSel.DisableControls();
  for (int r = 0; r < TSel.RecordCount(); ++r) {
    QDomElement riga = elemento(doc, righe, QStringLiteral("RIGA"));
    for (int i = 0; i < primoScheda; ++i)
      elemento(doc, riga, TSel.Field(i).Nome, testoValore(TSel.ValoreRiga(r, i), TSel.Field(i).Tipo));
    // Without active sheets the row carries no SCHEDE element at all.
    if (schede.isEmpty()) continue;
    QDomElement elenco = elemento(doc, riga, QStringLiteral("SCHEDE"));
    for (const QString& s : schede) {
      QDomElement scheda = elemento(doc, elenco, QStringLiteral("SCHEDA"));
      elemento(doc, scheda, QStringLiteral("DENOMINAZ_SCHEDA"), s);
      for (const QString& c : CampiScheda()) {
        // Sheet ORO and field SC1 are looked up as ORO_SC1. A column that does not exist is left
        // out, unlike a null one, which gives an empty element.
        const int i = TSel.FindField(s + '_' + c);
        if (i >= 0)
          elemento(doc, scheda, c.trimmed(), testoValore(TSel.ValoreRiga(r, i), TSel.Field(i).Tipo));
      }
    }
  }
  TSel.EnableControls();
  return doc.toString(2);
}

// tipo 1 writes the current row, 2 all the rows, 3 the marked ones; another value gives a document
// with an empty RIGHE. Sheet columns are not nested here but written flat like the others.
QString TDMPexoral::FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo) {
  if (cosa_draggo != QLatin1String("ARTICOLI") || !T.Active() || T.IsEmpty()) return {};
  QDomElement righe;
  QDomDocument doc = documentoArticoli(righe);
  if (doc.isNull()) return {};
  // Rows are read where they stand: the current row stays current.
  auto scrivi = [&](auto valore) {
    QDomElement riga = elemento(doc, righe, QStringLiteral("RIGA"));
    for (int i = 0; i < T.FieldCount(); ++i)
      elemento(doc, riga, T.Field(i).Nome, testoValore(valore(i), T.Field(i).Tipo));
  };
  if (tipo == 1) {
    scrivi([&T](int i) { return T.Value(i); });
  } else if (tipo == 2 || tipo == 3) {
    const int selezionato = T.FindField(QStringLiteral("SELEZIONATO"));
    for (int r = 0; r < T.RecordCount(); ++r) {
      // If the table has no SELEZIONATO column, tipo 3 writes all the rows, as tipo 2 does.
      if (tipo == 3 && selezionato >= 0 &&
          T.ValoreRiga(r, selezionato).toString() != QLatin1String("S"))
        continue;
      scrivi([&T, r](int i) { return T.ValoreRiga(r, i); });
    }
  }
  return doc.toString(2);
}

// For texts written by this class the answer is ARTICOLI; text that does not parse gives an empty
// string.
QString TDMPexoral::GetProvenienzaFromXML(const QVariant& xmlstring) {
  QDomDocument doc;
  if (!doc.setContent(testoXml(xmlstring).toUtf8())) return {};
  return doc.documentElement().tagName();
}

// Collects one value per RIGA, in row order. nomecampo may be a path:
// SCHEDE|SCHEDA|DENOMINAZ_SCHEDA goes down three levels and, taking the first match at each, reads
// only the first sheet of a row.
void TDMPexoral::GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo,
                                       QStringList& risultati, const QVariant& xmlstring) {
  risultati.clear();
  QDomDocument doc;
  if (!doc.setContent(testoXml(xmlstring).toUtf8())) return;
  const QDomElement radice = doc.documentElement();
  if (radice.tagName() != tabella) return;
  const QDomElement righe = radice.firstChildElement(QStringLiteral("RIGHE"));
  if (righe.isNull() || righe.firstChildElement().isNull()) return;
  const QStringList percorso = nomecampo.split('|');
  // Values are gathered apart, so that leaving halfway hands back an empty list and not a partial
  // one.
  QStringList valori;
  for (QDomElement riga = righe.firstChildElement(QStringLiteral("RIGA")); !riga.isNull();
       riga = riga.nextSiblingElement(QStringLiteral("RIGA"))) {
    QDomElement e = riga;
    for (const QString& nome : percorso) {
      e = e.firstChildElement(nome);
      if (e.isNull()) return;  // a row without it ends the reading with nothing
    }
    // An empty element adds an empty string, which keeps the list aligned with the rows.
    valori << e.text();
  }
  risultati = valori;
}

// Works as a switch: an article already in the basket is removed, otherwise it is added. True
// means the row was added; false covers both a removal and a failed insertion.
bool TDMPexoral::SelezionaArticolo(const QString& gruppo, const QSqlRecord& riga, double qta) {
  if (!TMemSelezionati.Active()) TMemSelezionati.Open();
  const QString codice = riga.value(QStringLiteral("SIGLACODICE")).toString();
  // The key includes the group, so the same code picked from two price lists makes two rows.
  if (TMemSelezionati.Locate(QStringLiteral("LISTINO_PROVENIENZA;SIGLACODICE"),
                             QVariantList{gruppo, codice})) {
    TMemSelezionati.Delete();
    return false;
  }
  if (!TMemSelezionati.Append()) return false;
  for (int i = 0; i < TMemSelezionati.FieldCount(); ++i) {
    const QString& nome = TMemSelezionati.Field(i).Nome;
    // Sheet columns are never copied from the source record; they are filled by the discount
    // sheets below.
    if (!CampoSelezionati(nome)) continue;
    const int c = riga.indexOf(nome);
    if (c >= 0) TMemSelezionati.SetValue(i, riga.value(c));
  }
  // Set after the copy so that it wins over a LISTINO_PROVENIENZA in the record; the Locate above
  // depends on it to find the row next time.
  TMemSelezionati.SetValue(QStringLiteral("LISTINO_PROVENIENZA"), gruppo);
  // A qta of 0 leaves in place whatever quantity the record brought.
  if (qta != 0) TMemSelezionati.SetValue(QStringLiteral("QTA"), qta);
  // With the sheet columns already in place only the new row is priced, before its post; the
  // rows already picked keep theirs.
  const bool soloRiga = ColonneSchedeAllineate(TMemSelezionati);
  if (soloRiga)
    for (int r = 0; r < TMemSchedeAttive.RecordCount(); ++r)
      ApplicaSchedaSconti(TMemSchedeAttive.ValoreRiga(r, 0).toString().trimmed(), TMemSelezionati,
                          true);
  if (!TMemSelezionati.Post()) {
    // Drops the unfinished row, so the table is not left in the middle of an insertion.
    TMemSelezionati.Cancel();
    return false;
  }
  // When the sheet columns were not in place, the whole basket is brought into line, and this
  // comes after the post so that the new row is included.
  if (!soloRiga) SincronizzaSelezionatiConSchededSconto(TMemSelezionati);
  return true;
}

}  // namespace orv
