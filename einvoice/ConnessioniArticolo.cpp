/*
 * Maintains an item's links to price lists and the barcode taken from them.
 * ProcessaConnessioniArticolo loads the item and its links, works out a hint for the search, and
 * then runs one operation: 0 adds a link, 1 removes links the list no longer confirms, 3 and 4 set
 * the barcode. Each search returns XML, which RigheArticoli turns into rows keyed by element name.
 * The result counts the changes made, so 0 means nothing was written. A data error while reading
 * the item gives 0, but later ones are not caught here.
 */
#include "einvoice/ConnessioniArticolo.h"

#include <QDate>
#include <QXmlStreamReader>

#include "core/datamodule/TDM_RK.h"
#include "jobs/QueryDati.h"
#include "jobs/ServiziVari.h"

namespace orv {
namespace {

// Links to this list are preferred as the search hint.
constexpr char kMetel[] = "LISTINI_METEL";

struct Collegamento {
  qint64 id = 0;
  QString listino, sigla, codice;
};

struct Risposta {
  // Index of the matching row in `righe`; a negative value means that the search found nothing and
  // no rows were parsed.
  int posizione = -1;
  QList<QHash<QString, QString>> righe;
  // Null when the position lies outside the parsed rows, which also covers XML that broke off
  // early. The pointer is valid as long as this Risposta is.
  const QHash<QString, QString>* trovata() const {
    return posizione >= 0 && posizione < righe.size() ? &righe[posizione] : nullptr;
  }
};

}  // namespace

// Reads the RIGA elements of the first RIGHE block, whatever the root is called. Rows without
// fields are kept, because positions in the list must agree with Risposta::posizione.
QList<QHash<QString, QString>> RigheArticoli(const QString& xml) {
  QList<QHash<QString, QString>> righe;
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement()) return righe;
  while (r.readNextStartElement()) {
    if (r.name() != QLatin1String("RIGHE")) {
      r.skipCurrentElement();
      continue;
    }
    while (r.readNextStartElement()) {
      if (r.name() != QLatin1String("RIGA")) {
        r.skipCurrentElement();
        continue;
      }
      QHash<QString, QString> riga;
      while (r.readNextStartElement()) {
        const QString nome = r.name().toString();
        const QString testo = r.readElementText(QXmlStreamReader::SkipChildElements);
        // The first of several elements with the same name wins.
        if (!riga.contains(nome)) riga.insert(nome, testo);
      }
      // Broken XML drops the row being read and returns the complete ones before it.
      if (r.hasError()) return righe;
      righe << riga;
    }
    break;
  }
  return righe;
}

ConnessioniArticolo::ConnessioniArticolo(TDM_RK& dm) : dm_(dm) {}

int ConnessioniArticolo::ProcessaConnessioniArticolo(qint64 progr_articolo,
                                                     const QString& listini, int operazione,
                                                     bool forza_barcode_se_non_esiste,
                                                     const QString& listino_sigla_di_partenza) {
  if (operazione != 0 && operazione != 1 && operazione != 3 && operazione != 4) return 0;
  const QSqlDatabase& db = dm_.Connessione;
  QString codart, catart, descrizione, barcode, codfornitore;
  try {
    QueryDati q(db,
                "select CODART, CATART, DESCRIZIONE, CODICEEAN13, CODFORNITORE from ARTICOLI "
                "where PROGRESSIVO = ?",
                {progr_articolo});
    if (!q.next()) return 0;
    codart = q.value(0).toString().trimmed();
    catart = q.value(1).toString().trimmed();
    descrizione = q.value(2).toString();
    barcode = q.value(3).toString().trimmed();
    codfornitore = q.value(4).toString().trimmed();
  } catch (const ErroreDati&) {
    return 0;  // an item that cannot be read counts as missing
  }

  QList<Collegamento> collegamenti;
  {
    // Ordering by ID makes "first link" below mean the one with the lowest ID on each run.
    QueryDati q(db,
                "select ID, LISTINO, SIGLALIS, CODICELIS from CONNESSIONI where PROGRESSIVOART = ? "
                "order by ID",
                {progr_articolo});
    while (q.next())
      collegamenti << Collegamento{q.value(0).toLongLong(), q.value(1).toString().trimmed(),
                                   q.value(2).toString().trimmed(), q.value(3).toString().trimmed()};
  }
  QList<Collegamento> suListino;
  for (const Collegamento& c : collegamenti)
    if (c.listino == listini) suListino << c;
  const int n = int(suListino.size());
  // The code known to the list is the better key; an item without a link to it is searched by its
  // own CODART.
  const QString codiceRicerca = n > 0 ? suListino.first().codice : codart;

  // The caller's hint wins. Otherwise it comes from the first LISTINI_METEL link, or else from the
  // first link to a list other than `listini`, written as list and SIGLALIS: "LISTINI_METEL|ABC".
  // With neither, it stays empty.
  QString suggerimento = listino_sigla_di_partenza;
  if (suggerimento.isEmpty()) {
    const Collegamento* scelto = nullptr;
    for (const Collegamento& c : collegamenti)
      if (c.listino == QLatin1String(kMetel)) {
        scelto = &c;
        break;
      }
    if (!scelto)
      for (const Collegamento& c : collegamenti)
        if (c.listino != listini) {
          scelto = &c;
          break;
        }
    if (scelto) suggerimento = scelto->listino + '|' + scelto->sigla;
  }

  auto chiedi = [&](const QString& campo, const QString& valore) {
    Risposta r;
    QString xml;
    r.posizione = dm_.GetArticoloXMLDaTarvessa(xml, listini, campo, valore, suggerimento);
    if (r.posizione >= 0) r.righe = RigheArticoli(xml);
    return r;
  };

  switch (operazione) {
    case 0: {
      // One link to the list is enough, so an item that has one is left alone.
      if (n > 0) return 0;
      Risposta r = chiedi(QStringLiteral("*"), codart);
      // The supplier's code is a second try, made when CODART finds no row.
      if (!r.trovata() && !codfornitore.isEmpty()) r = chiedi(QStringLiteral("*"), codfornitore);
      const auto* riga = r.trovata();
      if (!riga) return 0;
      // CODICELIS receives the row's SIGLACODICE, the value operation 1 later compares exactly to
      // decide whether the link still holds.
      EseguiDati(db,
                 "insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, CODICELIS, "
                 "PROPRIETARIO, DESCRLIS, MARCA, MODELLO, ULTDATA) "
                 "values (0, ?, ?, ?, ?, 'UTENTE', ?, ?, '', ?)",
                 {progr_articolo, listini, riga->value("SIGLA"), riga->value("SIGLACODICE"),
                  // The item's description is unbounded, the link's is not.
                  descrizione.left(100), catart, QDate::currentDate().addDays(-1)});
      return 1;
    }
    case 1: {
      int rimossi = 0;
      for (const Collegamento& c : suListino) {
        const Risposta r = chiedi(QStringLiteral("CODICE"), c.codice);
        bool presente = false;
        // Looks through all returned rows, not just the matched position. A search without a
        // result leaves no rows, so the link counts as lost.
        for (const auto& riga : r.righe)
          if (riga.value("SIGLACODICE") == c.codice) presente = true;
        if (presente) continue;
        // Only the link that was lost goes: the item's other links to the list are still good.
        EseguiDati(db, "delete from CONNESSIONI where ID = ?", {c.id});
        ++rimossi;
      }
      return rimossi;
    }
    // Operations 3 and 4. The former needs a link and replaces a barcode already present; the
    // latter works without a link but leaves an existing barcode untouched.
    default: {
      if (operazione == 3 && n == 0) return 0;
      if (operazione == 4 && !barcode.isEmpty()) return 0;
      QString nuovo;
      const Risposta r = chiedi(QStringLiteral("CODICE"), codiceRicerca);
      if (const auto* riga = r.trovata()) {
        nuovo = riga->value("EAN").trimmed();
        // The package's code stands in when the row has no EAN of its own.
        if (nuovo.isEmpty()) nuovo = riga->value("EANCONFEZIONE").trimmed();
      }
      if (nuovo.isEmpty() && forza_barcode_se_non_esiste) {
        // An internal EAN-13 from the item's number.
        QString s = QString::number(progr_articolo), c;
        // `s` and `c` are passed to be filled in; the barcode is the first 12 characters of `s`
        // followed by `c`.
        if (EAN13Valido(s, c, QStringLiteral("crea"))) nuovo = s.left(12) + c;
      }
      if (nuovo.isEmpty()) return 0;
      // Also runs when the new barcode equals the old one, and that still counts as 1.
      EseguiDati(db, "update ARTICOLI set CODICEEAN13 = ? where PROGRESSIVO = ?",
                 {nuovo, progr_articolo});
      return 1;
    }
  }
}

}  // namespace orv
