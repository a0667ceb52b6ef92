/*
 * Finds an article in the wholesalers' price lists, works out its equivalent codes under other
 * manufacturers' prefixes, and turns the articles XML into document rows and article data. A
 * search goes through one replaceable function that answers with XML or an empty text; fields are
 * tried in a fixed order, and the last field and value asked decide which row of the answer is the
 * article. When the plain searches fail, candidate codes from the conversion tables are tried the
 * same way. The XML conversion is independent of the search: it reads each RIGA into a map of
 * texts and builds two parallel lists from it.
 */
#include "documents/services/ArticoliListino.h"

#include <QDate>
#include <QDomDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

#include "core/bindings/LetturaXML.h"
#include "core/bindings/LibreriaListini.h"
#include "core/config/DatabaseLocale.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"

namespace orv {

namespace {

const QString kCodice = QStringLiteral("CODICE");
const QString kCodice2 = QStringLiteral("CODICE2");

// Keeps the order of first arrival: blanks are dropped and a repeated value is ignored, compared
// after trimming but with its case.
void Aggiungi(QStringList& l, const QString& v) {
  const QString t = v.trimmed();
  if (!t.isEmpty() && !l.contains(t)) l << t;
}

// The position of `valore` among the rows' values of `campo`, -1 when none has it.
int Posizione(const QString& xml, const QString& campo, const QString& valore) {
  // The first match wins, compared without case or surrounding blanks.
  QStringList valori;
  GetValoreCampiFromXML(QStringLiteral("ARTICOLI"), campo, valori, xml);
  for (int i = 0; i < valori.size(); ++i)
    if (valori[i].trimmed().compare(valore.trimmed(), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The conversions table names the Metel list only by its long name.
QString ListinoConversioni(const QString& listino) {
  return ListinoMetel(listino) ? QStringLiteral("LISTINI_METEL") : listino;
}

// Binds the values in the order of the question marks and copies the rows out, so the query is
// finished before the caller goes on and may run another.
QList<QVariantList> Leggi(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  bool ok = q.prepare(sql);
  for (const QVariant& v : valori) q.addBindValue(v);
  // One check covers both steps: a failed prepare skips the execution and throws with the same
  // text.
  if (!ok || !q.exec())
    throw ErroreDati(QStringLiteral("Impossibile leggere le conversioni dei codici: ") +
                     TestoErrore(q.lastError()));
  QList<QVariantList> righe;
  // The count once: each record() of the driver reads the catalogue for every column.
  const int colonne = q.record().count();
  while (q.next()) {
    QVariantList r;
    for (int i = 0; i < colonne; ++i) r << q.value(i);
    righe << r;
  }
  return righe;
}

// The elements of one RIGA by name; a name missing from the map was not in the text.
class Articolo {
 public:
  explicit Articolo(const QDomElement& riga) {
    // Names are stored in upper case, so lookups must ask in upper case; when an element is
    // repeated, its first occurrence counts.
    for (QDomNode n = riga.firstChild(); !n.isNull(); n = n.nextSibling())
      if (n.isElement() && !valori_.contains(n.toElement().tagName().toUpper()))
        valori_.insert(n.toElement().tagName().toUpper(), n.toElement().text());
  }
  // Tells a missing element (no value) from an empty one (empty text); the defaults below depend
  // on that difference.
  std::optional<QString> testo(const char* nome) const {
    const auto it = valori_.constFind(QLatin1String(nome));
    if (it == valori_.constEnd()) return std::nullopt;
    return *it;
  }
  // The default replaces only a missing element: one that is present but empty gives an empty
  // text.
  QString testo(const char* nome, const QString& predefinito) const {
    return testo(nome).value_or(predefinito);
  }
  // No value both for a missing element and for a text that is not a number, so the overload with
  // a default covers the two cases alike.
  std::optional<double> numero(const char* nome) const {
    const auto t = testo(nome);
    return t ? leggiNumero(*t) : std::nullopt;
  }
  double numero(const char* nome, double predefinito) const {
    return numero(nome).value_or(predefinito);
  }
  // A whole number as the text writes it ("3", "3,00"); anything else is `predefinito`.
  int intero(const char* nome, int predefinito) const {
    // The round trip through a 64-bit integer drops the decimals, so "2,5" becomes 2, differs from
    // 2.5 and gives the default; the limits are those of a 32-bit int.
    const auto v = numero(nome);
    if (!v || *v != static_cast<double>(static_cast<qint64>(*v)) || *v > 2147483647.0 ||
        *v < -2147483648.0)
      return predefinito;
    return static_cast<int>(*v);
  }
  // Tries the Italian form first, then the first ten characters as an ISO date, so a time after
  // the date does no harm. A missing or unreadable date becomes today's.
  QDate data(const char* nome) const {
    const auto t = testo(nome);
    if (!t) return QDate::currentDate();
    if (const auto d = leggiData(t->trimmed())) return *d;
    const QDate iso = QDate::fromString(t->trimmed().left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::currentDate();
  }
  // Code and name of a family: "code|name", the name alone without a code, the code alone
  // without a name.
  QString famiglia(const char* codice, const char* nome) const {
    const QString c = testo(codice, QString());
    const QString n = testo(nome, QString());
    if (n.isEmpty()) return c;
    return c.isEmpty() ? n : c + '|' + n;
  }

 private:
  QHash<QString, QString> valori_;
};

// The rounding changes the variable passed to it; since this is a copy, the caller's number stays
// as it was.
double Due(double v) {
  RoundMio(v, 2, QStringLiteral("v"));
  return v;
}

}  // namespace

// The comparison is exact and minds the case: "met" is treated as an ordinary list.
bool ListinoMetel(const QString& listino) {
  return listino == QLatin1String("MET") || listino == QLatin1String("METEL") ||
         listino == QLatin1String("LISTINI_METEL");
}

// The data module is kept by reference, in the member and in the default search, so it must
// outlive this object. In the default search an answer that is not a text counts as nothing found.
ArticoliTarvessa::ArticoliTarvessa(TDM_RK& dm, RicercaListino ricerca)
    : dm_(dm), ricerca_(std::move(ricerca)) {
  if (!ricerca_)
    ricerca_ = [&dm](const QString& listino, const QString& valore, const QString& campo,
                     const QString& scheda) {
      const QVariant r = RispostaListini(dm.Lancia_DLL_Listini(
          QString(), QStringLiteral("ESTRAIARTICOLO"),
          QVariantList{listino, QString(), valore, campo, scheda}, dm._Handle_Listini));
      return r.typeId() == QMetaType::QString ? r.toString() : QString();
    };
}

// Returns the zero-based position of the article in the XML, or -1. The XML is handed out only
// together with a position, so a caller that gets -1 also finds the text empty.
int ArticoliTarvessa::GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino,
                                               const QString& nome_campo_ricerca,
                                               const QString& valore_campo_ricerca,
                                               const QString& listino_sigla_di_partenza,
                                               const QString& scheda_sconto) {
  xmlres.clear();
  QString campo, valore, risposta;
  // Records what was asked as well as the answer: after a chain of attempts, `campo` and `valore`
  // belong to the one that succeeded, and the position is looked up with them.
  const auto chiedi = [&](const QString& c, const QString& v) {
    campo = c;
    valore = v;
    risposta = ricerca_(listino, v, c, scheda_sconto);
    return !risposta.isEmpty();
  };
  if (nome_campo_ricerca != QLatin1String("*")) {
    // A named field gets exactly one search, with no fallback to other fields or to equivalent
    // codes.
    chiedi(nome_campo_ricerca, valore_campo_ricerca);
  } else {
    // For the wholesalers in this list CODICE2 is tried before CODICE, but only with more than two
    // characters after trimming; a shorter value keeps the normal order.
    const bool lungo = dm_.ListaGrossistiCODICE2.contains(listino) &&
                       valore_campo_ricerca.trimmed().size() > 2;
    const QString& primo = lungo ? kCodice2 : kCodice;
    const QString& secondo = lungo ? kCodice : kCodice2;
    // The `||` stops at the first answer, so the second field is asked only when the first one
    // gave nothing.
    bool trovato = chiedi(primo, valore_campo_ricerca) || chiedi(secondo, valore_campo_ricerca);
    if (!trovato && listino == QLatin1String("MEF"))
      trovato = chiedi(QStringLiteral("SIGLA+DESCR%"), valore_campo_ricerca) ||
                chiedi(QStringLiteral("DESCR%"), valore_campo_ricerca);
    // The manufacturer prefix is passed empty, so the starting list must come as "list|prefix";
    // without the bar there are no candidates. This step is also skipped when the conversion
    // database is not open.
    if (!trovato && dm_._DMSQLite && dm_._DMSQLite->aperto() &&
        !listino_sigla_di_partenza.isEmpty()) {
      QStringList candidati;
      try {
        candidati = GetNuoviCodiciDaProvare(dm_, listino_sigla_di_partenza, QString(),
                                            valore_campo_ricerca, listino);
      } catch (const ErroreDati&) {
        // An unreadable conversion table offers no other code: the article is not found.
      }
      // Both fields are tried for one candidate before moving to the next, so the order of the
      // candidates is their priority.
      for (const QString& c : candidati)
        if (chiedi(kCodice, c) || chiedi(kCodice2, c)) break;
    }
  }
  // Each attempt overwrites the answer, so an empty one here means that the last attempt, and with
  // it the whole chain, found nothing.
  if (risposta.isEmpty()) return -1;
  int indice = -1;
  // An answer may hold several articles, so the row is picked by comparing SIGLACODICE with the
  // value that was asked last, which may be a converted code and not the caller's.
  if (campo == kCodice) {
    indice = Posizione(risposta, QStringLiteral("SIGLACODICE"), valore);
  } else if (campo == kCodice2) {
    // A CODICE2 search also accepts a row whose SIGLACODICE equals the value, but only when no
    // CODICE2 does.
    indice = Posizione(risposta, kCodice2, valore);
    if (indice < 0) indice = Posizione(risposta, QStringLiteral("SIGLACODICE"), valore);
  } else {
    // Other fields, such as the description searches, offer no code to compare: a single article
    // is taken as position 0, while two or more give -1 and leave the choice open.
    indice = ContaQuantiInXML(QStringLiteral("ARTICOLI"), risposta) == 1 ? 0 : -1;
  }
  if (indice >= 0) xmlres = risposta;
  return indice;
}

// Collects the prefixes under which the article may be listed at the destination, then puts each
// one before the bare article number. PRECODICI is read first, so its prefixes come before those
// of TABCONVERSIONI.
QStringList GetNuoviCodiciDaProvare(TDM_RK& dm, const QString& listino_di_partenza,
                                    const QString& sigla_di_partenza,
                                    const QString& codice_di_partenza,
                                    const QString& listino_di_destinazione) {
  QString origine = listino_di_partenza;
  QString sigla = sigla_di_partenza;
  // Splits at the first bar, and only when no prefix was given separately: "LST|ABC" becomes list
  // "LST" and prefix "ABC".
  if (origine.contains('|') && sigla.isEmpty()) {
    const qsizetype p = origine.indexOf('|');
    sigla = origine.mid(p + 1);
    origine = origine.left(p);
  }
  const QString& destinazione = listino_di_destinazione;
  if (origine.isEmpty() || sigla.isEmpty() || codice_di_partenza.isEmpty() ||
      destinazione.isEmpty() || origine == destinazione)
    return {};

  QStringList sigle;
  if (dm._DMSQLite && dm._DMSQLite->aperto()) {
    SqlCipher& conv = dm._DMSQLite->LibConve();
    // Between two lists that are not Metel the rows are joined through their common SIGMET. The
    // parameters are numbered by their place in the list, so in the join the prefix is ?3.
    std::optional<SqlCipher::Risultato> r;
    if (ListinoMetel(origine))
      r = conv.esegui(QStringLiteral("SELECT SIGMET, SIGFORN FROM PRECODICI "
                                     "WHERE FORNITORE = ?1 AND SIGMET = ?2"),
                      {origine, sigla});
    else if (!ListinoMetel(destinazione))
      r = conv.esegui(QStringLiteral("SELECT B.SIGMET, B.SIGFORN FROM PRECODICI A "
                                     "JOIN PRECODICI B ON B.SIGMET = A.SIGMET AND B.FORNITORE = ?2 "
                                     "WHERE A.FORNITORE = ?1 AND A.SIGFORN = ?3"),
                      {origine, destinazione, sigla});
    else
      r = conv.esegui(QStringLiteral("SELECT SIGMET, SIGFORN FROM PRECODICI "
                                     "WHERE FORNITORE = ?1 AND SIGFORN = ?2"),
                      {origine, sigla});
    // An unreadable table is an error here, not an empty result; the article search catches it and
    // goes on without candidates.
    if (!r)
      throw ErroreDati(QStringLiteral("Impossibile leggere le conversioni dei codici: ") +
                       conv.ultimoErrore());
    // Both columns count as possible prefixes; Aggiungi drops the empty and the repeated ones.
    for (const QVariantList& riga : r->righe)
      for (const QVariant& v : riga) Aggiungi(sigle, v.toString());
  }

  // The two names are replaced only now, because PRECODICI above is queried with the names as
  // received.
  const QString da = ListinoConversioni(origine);
  const QString a = ListinoConversioni(destinazione);
  for (const QVariantList& riga :
       Leggi(dm.Connessione,
             QStringLiteral("select ASIGLA from TABCONVERSIONI where DALISTINO = ? and "
                            "DASIGLA = ? and ALISTINO = ? order by ID"),
             {da, sigla, a}))
    for (const QString& s : riga.value(0).toString().split(','))
      Aggiungi(sigle, s);
  // The other direction: rows whose destination codes hold this manufacturer code.
  for (const QVariantList& riga :
       Leggi(dm.Connessione,
             QStringLiteral("select DASIGLA, ASIGLA from TABCONVERSIONI where DALISTINO = ? "
                            "and ALISTINO = ? order by ID"),
             {a, da})) {
    // ASIGLA holds a comma-separated list, so the match is made here and not in the SQL. For
    // prefix "ABC", a row with DASIGLA "XYZ" and ASIGLA "AB, ABC" adds "XYZ".
    QStringList codici;
    for (const QString& s : riga.value(1).toString().split(',')) codici << s.trimmed();
    if (codici.contains(sigla.trimmed())) Aggiungi(sigle, riga.value(0).toString());
  }

  // Cuts as many characters as the prefix has, at most 100, so the code must start with its
  // prefix. With prefix "ABC", "ABC 1234" leaves "1234", and a found prefix "XYZ" gives the
  // candidate "XYZ1234".
  const QString articolo = codice_di_partenza.mid(qMin<qsizetype>(sigla.size(), 100)).trimmed();
  QStringList candidati;
  for (const QString& s : sigle) Aggiungi(candidati, s + articolo);
  return candidati;
}

// Works on local lists and assigns the two results only at the end, so the early exits leave the
// caller's variables alone. Element i of both lists comes from the same RIGA.
bool ListiniToVariant(const QVariant& xmlstring, QVariant& _v1, QVariant& _v2,
                      const QString& listino_provenienza) {
  if (xmlstring.typeId() != QMetaType::QString) return false;
  QDomDocument doc;
  if (!doc.setContent(xmlstring.toString())) return false;
  const QDomElement radice = doc.documentElement();
  if (radice.tagName() != QLatin1String("ARTICOLI")) return false;
  const QDomElement righe = CercaElementoXML(radice, QStringLiteral("RIGHE"));
  if (righe.isNull() || !righe.hasChildNodes()) return false;
  const QList<QDomElement> elementi = CercaElementiXML(righe, QStringLiteral("RIGA"));
  if (elementi.isEmpty()) return false;

  QVariantList v1, v2;
  // Read once, so the rows of one conversion carry the same date even across midnight.
  const QDate oggi = QDate::currentDate();
  for (const QDomElement& e : elementi) {
    const Articolo a(e);
    // Prices as the row shows them: a missing list or net-net price taken from the other, the
    // second discount derived from the first and the net-net price.
    double listino = a.numero("PRZPUBBLICO", 0);
    // The defaults chain downwards: a missing base net takes the list price, a missing net-net
    // takes the base net. An element that is present with 0 stays 0 and is handled by the next
    // test.
    const double netto = a.numero("PRZNETTOBASE", listino);
    double nettissimo = a.numero("PRZNETTISSIMO", netto);
    double primo = a.numero("SCACC", 0);
    double secondo = a.numero("SCEACC", 0);
    if (nettissimo == 0 && listino != 0)
      nettissimo = listino;
    else if (listino == 0 && nettissimo != 0)
      listino = nettissimo;
    // With list 100, net-net 72 and first discount 20, the price after the first is 80, 72 is 90%
    // of it, and the second discount becomes 10. The SCEACC of the text only helps to decide
    // whether there are discounts; its value is replaced. A first discount of 100 or more leaves
    // nothing to divide by, so both become 0.
    if (listino > nettissimo && primo + secondo > 0) {
      const double dopo = listino - Due(listino * primo / 100);
      if (dopo > 0)
        secondo = nettissimo == dopo ? 0.0 : Due(100 - Due(nettissimo * 100 / dopo));
      else
        primo = secondo = 0;
    } else {
      // Without a real reduction or a stated discount, the row shows its prices with both
      // discounts at 0.
      primo = secondo = 0;
    }

    const QString sigla = a.testo("SIGLA", QString());
    const QString codice = a.testo("CODICE", QString());
    QString riferimento = listino_provenienza;
    // A list given by the caller is used alone. Otherwise the three parts are joined and the bars
    // stay even when a part is missing, as in "|ABC|1234".
    if (riferimento.isEmpty() &&
        (a.testo("LISTINO_PROVENIENZA") || a.testo("SIGLA") || a.testo("CODICE")))
      riferimento = a.testo("LISTINO_PROVENIENZA", QString()) + '|' + sigla + '|' + codice;
    // The values are positional: list price at 5, discounts at 6 and 7, net-net at 8 and again at
    // 11, reference at 16, counting from 0. Wrapping the list in a QVariant adds it as one
    // element; without it its values would be appended one by one.
    v1 << QVariant(QVariantList{
        0, QStringLiteral("L"), a.testo("DESCRIZIONE", QStringLiteral("ARTICOLO DA LISTINO ESTERNO")),
        a.intero("QTA", 1), a.testo("UM", QStringLiteral("PZ")), listino, primo, secondo,
        nettissimo, QString(), oggi, nettissimo, 0, 0, QString(), QString(), riferimento,
        QString(), QStringLiteral("N")});

    // The article keeps the prices and discounts as the text has them, not the values adjusted for
    // the row above; a missing one is 0.
    QVariantList art{a.testo("SIGLA", QStringLiteral("LIS")),
                     codice,
                     a.testo("CODICE2", codice),
                     a.testo("EAN", QString()),
                     a.testo("EANCONFEZIONE", QString()),
                     a.testo("DESCRIZIONE", QStringLiteral("ARTICOLO ESTRATTO DA LISTINI CON ERRORI")),
                     a.testo("UM", QStringLiteral("PZ")),
                     a.intero("NPEZZI", 1),
                     a.numero("PRZPUBBLICO", 0)};
    // The order of the appends is the layout: SC1 to SC5 fill positions 9 to 13, the base net 14,
    // SCE1 to SCE5 15 to 19, the net-net 20.
    for (const char* s : {"SC1", "SC2", "SC3", "SC4", "SC5"}) art << a.numero(s, 0);
    art << a.numero("PRZNETTOBASE", 0);
    for (const char* s : {"SCE1", "SCE2", "SCE3", "SCE4", "SCE5"}) art << a.numero(s, 0);
    art << a.numero("PRZNETTISSIMO", 0) << a.data("ULTAGGIORNAMENTO")
        << a.famiglia("COD_FAMSCO", "FAMSCO") << a.famiglia("COD_FAMSTAT", "FAMSTAT")
        << a.intero("LEADTIME", 1) << a.testo("PRODUTTORE", QString())
        << a.testo("CATEGORIE_MERC", QString()) << a.testo("VALUTA", QStringLiteral("EUR"))
        << a.testo("STATO", QString())
        << (listino_provenienza.isEmpty() ? a.testo("LISTINO_PROVENIENZA", QString())
                                          : listino_provenienza);
    v2 << QVariant(art);
  }
  _v1 = v1;
  _v2 = v2;
  return true;
}

}  // namespace orv
