/*
 * Turns one batch into a text file of fixed-width records for the bank. CreaFlussoRiba drives the
 * work: LeggiFlussoRiba reads the head and the effects from the database, ScriviFlussoRiba formats
 * them wholly in memory, and only a complete text is written to disk. Each effect gives seven
 * records sharing one number, between an opening IB and a closing EF record, so the count is
 * always effects times seven plus two. Layouts are static tables looked up by record type, and
 * values are placed by field name. Missing bank or company codes only produce warnings, while a
 * failed read or an unknown batch stops everything.
 */
#include "finance/scadenze/FlussoRiba.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "platform/Codifica.h"
#include "platform/IstruzioniFb.h"
#include "platform/RecordFissi.h"

namespace orv {
namespace {

constexpr auto Alfa = TipoCampoFisso::Alfanumerico;
constexpr auto Num = TipoCampoFisso::Numerico;
constexpr auto Sx = AllineamentoCampo::Sinistra;
constexpr auto Dx = AllineamentoCampo::Destra;
// Width of a record without its line end; scrivi adds two more bytes for CR and LF.
constexpr int Lunghezza = 120;

// The seven records of an effect and the two of the file, as (name, start, width, kind). Every
// column of the 120 is a field, so that a blank run is declared, not left to chance.
const TracciatoFisso& Tracciato(const QString& tipo) {
  // Built once, at the first call, and then shared. Starts count from 1 and each field begins
  // where the previous one ends: in IB, SIA starts at 4 and is 5 wide, so ABI starts at 9.
  // Changing a width means moving every field after it. The type passed in must be one of the keys
  // defined here, because the lookup result is used without a test.
  static const QHash<QString, TracciatoFisso> tracciati = [] {
    QHash<QString, TracciatoFisso> t;
    auto def = [&](const char* nome, QList<CampoFisso> campi) {
      t.insert(QString::fromLatin1(nome), TracciatoFisso(std::move(campi), Lunghezza));
    };
    def("IB", {{"TIPO", 1, 3, Alfa, Dx},      {"SIA", 4, 5, Alfa, Sx},
               {"ABI", 9, 5, Num, Dx},        {"DATA", 14, 6, Num, Dx},
               {"SUPPORTO", 20, 20, Alfa, Sx}, {"F1", 40, 74, Alfa, Sx},
               {"E", 114, 1, Alfa, Sx},       {"F2", 115, 1, Alfa, Sx},
               {"CAB", 116, 5, Num, Dx}});
    def("14", {{"TIPO", 1, 3, Alfa, Dx},     {"N", 4, 7, Num, Dx},
               {"F1", 11, 12, Alfa, Sx},     {"SCADENZA", 23, 6, Num, Dx},
               {"CAUSALE", 29, 5, Alfa, Sx}, {"IMPORTO", 34, 13, Num, Dx},
               {"SEGNO", 47, 1, Alfa, Sx},   {"ABI", 48, 5, Num, Dx},
               {"CAB", 53, 5, Num, Dx},      {"CONTO", 58, 12, Alfa, Sx},
               {"ABI_DEB", 70, 5, Num, Dx},  {"CAB_DEB", 75, 5, Num, Dx},
               {"F2", 80, 12, Alfa, Sx},     {"SIA", 92, 5, Alfa, Sx},
               {"TIPOCOD", 97, 1, Alfa, Sx}, {"CLIENTE", 98, 16, Alfa, Sx},
               {"F3", 114, 6, Alfa, Sx},     {"E", 120, 1, Alfa, Sx}});
    def("20", {{"TIPO", 1, 3, Alfa, Dx},    {"N", 4, 7, Num, Dx},
               {"NOME1", 11, 24, Alfa, Sx}, {"NOME2", 35, 24, Alfa, Sx},
               {"NOME3", 59, 24, Alfa, Sx}, {"NOME4", 83, 24, Alfa, Sx},
               {"F1", 107, 14, Alfa, Sx}});
    def("30", {{"TIPO", 1, 3, Alfa, Dx},    {"N", 4, 7, Num, Dx},
               {"NOME1", 11, 30, Alfa, Sx}, {"NOME2", 41, 30, Alfa, Sx},
               {"FISCALE", 71, 16, Alfa, Sx}, {"F1", 87, 34, Alfa, Sx}});
    def("40", {{"TIPO", 1, 3, Alfa, Dx},        {"N", 4, 7, Num, Dx},
               {"INDIRIZZO", 11, 30, Alfa, Sx}, {"CAP", 41, 5, Alfa, Sx},
               {"COMUNE", 46, 25, Alfa, Sx},    {"BANCA", 71, 50, Alfa, Sx}});
    def("50", {{"TIPO", 1, 3, Alfa, Dx},   {"N", 4, 7, Num, Dx},
               {"RIF1", 11, 40, Alfa, Sx}, {"RIF2", 51, 40, Alfa, Sx},
               {"F1", 91, 10, Alfa, Sx},   {"PIVA", 101, 16, Alfa, Sx},
               {"F2", 117, 4, Alfa, Sx}});
    def("51", {{"TIPO", 1, 3, Alfa, Dx},      {"N", 4, 7, Num, Dx},
               {"RICEVUTA", 11, 10, Num, Dx}, {"NOME", 21, 20, Alfa, Sx},
               {"F1", 41, 15, Alfa, Sx},      {"F2", 56, 10, Alfa, Sx},
               {"F3", 66, 6, Alfa, Sx},       {"F4", 72, 49, Alfa, Sx}});
    def("70", {{"TIPO", 1, 3, Alfa, Dx}, {"N", 4, 7, Num, Dx}, {"F1", 11, 110, Alfa, Sx}});
    def("EF", {{"TIPO", 1, 3, Alfa, Dx},       {"SIA", 4, 5, Alfa, Sx},
               {"ABI", 9, 5, Num, Dx},         {"DATA", 14, 6, Num, Dx},
               {"SUPPORTO", 20, 20, Alfa, Sx}, {"F1", 40, 6, Alfa, Sx},
               {"EFFETTI", 46, 7, Num, Dx},    {"TOTALE", 53, 15, Num, Dx},
               {"ZERI", 68, 15, Num, Dx},      {"RECORD", 83, 7, Num, Dx},
               {"F2", 90, 24, Alfa, Dx},       {"E", 114, 1, Alfa, Sx},
               {"OGGI", 115, 6, Alfa, Sx}});
    return t;
  }();
  return *tracciati.find(tipo);
}

// A record's values: each trimmed, transliterated and cut to its field's width (the file keeps a
// value's first characters); numeric fields keep only their digits.
class Record {
 public:
  explicit Record(const QString& tipo) : t_(Tracciato(tipo)), valori_(t_.campi().size()) {
    metti("TIPO", tipo);
  }
  // The name must exist in this record's layout. The cut comes after transliteration and digit
  // filtering, so the width is measured on the characters really written: "01-600" in a five-digit
  // field becomes 01600. Returning the record allows the chained calls.
  Record& metti(const char* nome, const QString& valore) {
    const int i = t_.indice(QString::fromLatin1(nome));
    const CampoFisso& c = t_.campi().at(i);
    QString v = QString::fromLatin1(translitteraAscii(valore.trimmed()));
    if (c.tipo == TipoCampoFisso::Numerico) {
      QString cifre;
      for (QChar ch : v)
        if (ch.isDigit()) cifre += ch;
      v = cifre;
    }
    valori_[i] = v.left(c.lunghezza);
    return *this;
  }
  // Nothing is appended when the layout refuses the values, so the output holds only whole
  // records.
  bool scrivi(QByteArray& uscita, QString* errore) const {
    const auto r = t_.scriviPerPosizione(valori_, errore);
    if (!r) return false;
    uscita += *r;
    uscita += "\r\n";
    return true;
  }

 private:
  const TracciatoFisso& t_;
  QList<QString> valori_;  // by position in the layout
};

// 5 March 2024 gives 050324; an invalid date gives an empty value instead of stopping the record.
QString Data6(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QString(); }

// Pieces of `larghezza` characters of a text first padded to `totale`.
QString Pezzo(const QString& testo, int totale, int da, int larghezza) {
  // The text is padded or cut to the total first, so every piece has its full width even for a
  // short text. A 40-character name split by 24 gives characters 1 to 24, then 25 to 40 followed
  // by 8 blanks.
  return testo.leftJustified(totale, QLatin1Char(' '), true).mid(da, larghezza);
}

// The columns of a statement by name, looked up once: the driver reads the catalogue again at
// every record() call, which a lookup by name per row and field would repeat.
class Colonne {
 public:
  // Build it after the statement has run: the record is copied here, while the values are read
  // from the query's current row. The query must outlive it, and running another statement on the
  // same query calls for a new object.
  explicit Colonne(const QSqlQuery& q) : q_(q), r_(q.record()) {}
  QVariant valore(const char* campo) const {
    // The record's own search compares every name without regard to case: once a name.
    auto i = indici_.constFind(campo);
    // The position found is kept for the following rows. With equal column names in a join, the
    // first one in the select list wins.
    if (i == indici_.cend()) i = indici_.insert(campo, r_.indexOf(QLatin1String(campo)));
    return q_.value(*i);
  }
  QString testo(const char* campo) const { return valore(campo).toString().trimmed(); }

 private:
  const QSqlQuery& q_;
  const QSqlRecord r_;
  mutable QHash<QByteArray, int> indici_;
};

}  // namespace

QString CentesimiRiba(double importo) {
  // Rounds rather than truncates: 19.99 * 100 is slightly below 1999 in floating point, and a
  // plain cast would lose a cent.
  return QString::number(std::llround(importo * 100.0));
}

QString ContoDaIban(const QString& iban) {
  // The account number is the last 12 characters of an Italian IBAN. Shorter text is filled with
  // zeros on the left, so "123456" gives 000000123456 and an empty IBAN gives twelve zeros.
  const QString i = iban.trimmed();
  return i.size() >= 12 ? i.right(12) : QString(12 - i.size(), QLatin1Char('0')) + i;
}

QString NomeFileFlusso(const QString& codice) {
  QString n;
  // Upper case comes first, so lower-case letters survive the filter: 20240305_001 gives
  // FLUSSO_20240305_001. Dots and separators are dropped, hence no extension; CreaFlussoRiba adds
  // it.
  for (QChar c : (QStringLiteral("flusso_") + codice).toUpper())
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'~') n += c;
  return n;
}

QByteArray ScriviFlussoRiba(const TestaFlussoRiba& t, const QList<EffettoRiba>& effetti,
                            QString* errore) {
  QByteArray out;
  // Three effects make 3 * 7 + 2 = 23 records of 122 bytes, 2806 in all.
  out.reserve((effetti.size() * 7 + 2) * (Lunghezza + 2));
  const QString supporto = QStringLiteral("InvioRb-") + t.codice;
  const QString sia = t.codsia, abi = t.abi, cab = t.cab, conto = ContoDaIban(t.iban);
  const QString ragsoc = t.ragsoc.trimmed();
  bool ok = Record(QStringLiteral("IB"))
                .metti("SIA", sia).metti("ABI", abi).metti("DATA", Data6(t.datapres))
                .metti("SUPPORTO", supporto).metti("E", QStringLiteral("E")).metti("CAB", cab)
                .scrivi(out, errore);
  int n = 0;
  for (const EffettoRiba& e : effetti) {
    if (!ok) break;
    // Numbers start at 1 and follow the order of the list; the seven records of an effect carry
    // the same one.
    const QString num = QString::number(++n);
    const QString nome = e.ragsoc.trimmed();
    // The && chain writes the records in file order and stops at the first refusal, leaving the
    // reason in errore. In record 40 the town is brought to 22 characters before a blank and the
    // province: ROMA and RM fill exactly the 25 columns of COMUNE.
    ok = Record(QStringLiteral("14"))
             .metti("N", num).metti("SCADENZA", Data6(e.scadenza))
             .metti("CAUSALE", QStringLiteral("30000")).metti("IMPORTO", CentesimiRiba(e.importo))
             .metti("SEGNO", QStringLiteral("-")).metti("ABI", abi).metti("CAB", cab)
             .metti("CONTO", conto).metti("ABI_DEB", e.abi).metti("CAB_DEB", e.cab)
             .metti("SIA", sia).metti("TIPOCOD", QStringLiteral("4"))
             .metti("CLIENTE", e.soggetto).metti("E", QStringLiteral("E"))
             .scrivi(out, errore) &&
         Record(QStringLiteral("20"))
             .metti("N", num).metti("NOME1", Pezzo(ragsoc, 96, 0, 24))
             .metti("NOME2", Pezzo(ragsoc, 96, 24, 24)).metti("NOME3", Pezzo(ragsoc, 96, 48, 24))
             .metti("NOME4", Pezzo(ragsoc, 96, 72, 24))
             .scrivi(out, errore) &&
         Record(QStringLiteral("30"))
             .metti("N", num).metti("NOME1", nome.mid(0, 30)).metti("NOME2", nome.mid(30, 30))
             .metti("FISCALE", e.piva.trimmed().isEmpty() ? e.cfisc : e.piva)
             .scrivi(out, errore) &&
         Record(QStringLiteral("40"))
             .metti("N", num).metti("INDIRIZZO", e.indirizzo.trimmed().left(30))
             .metti("CAP", e.cap)
             .metti("COMUNE", Pezzo(e.citta.trimmed(), 22, 0, 22) + QLatin1Char(' ') + e.prov.trimmed())
             .metti("BANCA", Pezzo(e.banca.trimmed(), 48, 0, 48))
             .scrivi(out, errore) &&
         Record(QStringLiteral("50"))
             .metti("N", num).metti("RIF1", e.rif1).metti("RIF2", e.rif2).metti("PIVA", t.piva)
             .scrivi(out, errore) &&
         Record(QStringLiteral("51"))
             .metti("N", num).metti("RICEVUTA", QString::number(t.idDistinta))
             .metti("NOME", ragsoc.left(20))
             .scrivi(out, errore) &&
         Record(QStringLiteral("70")).metti("N", num).scrivi(out, errore);
  }
  // RECORD counts the IB and EF records too, so three effects give 23. TOTALE is the sum read with
  // the head, not one added up from the effects here.
  ok = ok && Record(QStringLiteral("EF"))
                 .metti("SIA", sia).metti("ABI", abi).metti("DATA", Data6(t.datapres))
                 .metti("SUPPORTO", supporto).metti("EFFETTI", QString::number(effetti.size()))
                 .metti("TOTALE", CentesimiRiba(t.totale)).metti("ZERI", QString())
                 .metti("RECORD", QString::number(effetti.size() * 7 + 2))
                 .metti("E", QStringLiteral("E")).metti("OGGI", Data6(t.oggi))
                 .scrivi(out, errore);
  // A successful text holds at least IB and EF, so an empty result can only mean failure;
  // CreaFlussoRiba relies on this.
  return ok ? out : QByteArray();
}

// Fills the head except oggi, which the caller sets. The effects are replaced, while warnings are
// added to those already in the list. After false, head and effects may be partly filled and must
// not be used.
bool LeggiFlussoRiba(const QSqlDatabase& db, const QString& codice, bool accorpato,
                     TestaFlussoRiba& t, QList<EffettoRiba>& effetti, QStringList& avvisi,
                     QString* errore) {
  effetti.clear();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!ApriControllato(q, QStringLiteral("select first 1 CODSIA, RAGSOC, PIVA from PARAMETRI"), {},
                       errore))
    return false;
  if (q.next()) {
    // Lives only in this block because q is about to run another statement.
    const Colonne c(q);
    t.codsia = c.testo("CODSIA");
    t.ragsoc = c.testo("RAGSOC");
    t.piva = c.testo("PIVA");
  }
  if (!ApriControllato(q,
                       QStringLiteral("select RIBAT.PROGRESSIVO, RIBAT.CODICEUNICO, RIBAT.DATAPRES, "
                                      "BAPP.ABI, BAPP.CAB, BAPP.IBAN from RIBAT left join BAPP on "
                                      "RIBAT.CCINTERESSATO=BAPP.CODICE where RIBAT.CODICEUNICO=?"),
                       {codice}, errore))
    return false;
  // An unknown batch is an error, but a missing account is not: the left join then leaves ABI, CAB
  // and IBAN empty, and the first two raise the warnings below.
  if (!q.next()) {
    if (errore) *errore = QStringLiteral("La distinta \"%1\" non esiste.").arg(codice);
    return false;
  }
  const Colonne b(q);
  t.idDistinta = q.value(0).toLongLong();
  t.codice = b.testo("CODICEUNICO");
  t.datapres = q.value(2).toDate();
  t.abi = b.testo("ABI");
  t.cab = b.testo("CAB");
  t.iban = b.testo("IBAN");
  if (t.codsia.isEmpty())
    avvisi << QStringLiteral("Codice SIA dell'azienda non impostato (Parametri): il flusso lo riporta vuoto.");
  if (t.abi.isEmpty())
    avvisi << QStringLiteral("Codice ABI del conto di presentazione non impostato: il flusso riporta zeri.");
  if (t.cab.isEmpty())
    avvisi << QStringLiteral("Codice CAB del conto di presentazione non impostato: il flusso riporta zeri.");

  // The same membership rule as SelezioneDistinta in the batches' code, with the full table name
  // instead of the alias S. The two must change together, or the print and the flow would list
  // different deadlines.
  static const QString inDistinta = QStringLiteral(
      " where (SCADENZE.PAGCONRIBA=:A) or (SCADENZE.PROGRESSIVO in (Select distinct "
      "P.RIFSCADENZE from PAGRISC P where P.PAGCONRIBA=:A))");
  const ValoriSql perCodice = ValoriSql::PerNome({{QStringLiteral(":A"), codice}});
  int quanti = 0;
  if (!ApriControllato(q,
                       QStringLiteral("Select count(PAGCONRIBA) as quante, sum(IMPORTO) as "
                                      "totimporti from SCADENZE") + inDistinta,
                       perCodice, errore))
    return false;
  // Read for both modes, so the total of a grouped flow also comes from the single deadlines. With
  // no deadlines the sum is NULL and the total 0.
  if (q.next()) {
    quanti = q.value(0).toInt();
    t.totale = q.value(1).toDouble();
  }
  // Ungrouped, each deadline becomes an effect of its own, in the order by date and PROGRESSIVO
  // that PreparaStampa also uses.
  if (!accorpato) {
    if (!ApriControllato(
            q,
            QStringLiteral(
                "select SCADENZE.*, BAPP.abi, BAPP.cab, BAPP.banca||' '||BAPP.agenzia as "
                "DENOMBANCA, SOGGETTI.PIVA as S_PIVA, SOGGETTI.CFISC as S_CFISC, SOGGETTI.CAP, "
                "SOGGETTI.CITTA, SOGGETTI.PROV from SCADENZE left join BAPP on "
                "SCADENZE.BANCA_CLI=BAPP.CODICE left join soggetti on "
                "SCADENZE.RIFSOGG=SOGGETTI.PROGRESSIVO") +
                inDistinta + QStringLiteral(" order by SCADENZE.DATA, SCADENZE.PROGRESSIVO"),
            perCodice, errore))
      return false;
    const Colonne c(q);
    while (effetti.size() < quanti && q.next()) {
      EffettoRiba e;
      e.scadenza = c.valore("DATA").toDate();
      e.importo = c.valore("IMPORTO").toDouble();
      e.abi = c.testo("ABI");
      e.cab = c.testo("CAB");
      e.banca = c.testo("DENOMBANCA");
      e.soggetto = c.testo("RIFSOGG");
      e.ragsoc = c.testo("RAGSOC");
      e.piva = c.testo("PIVA");
      e.cfisc = c.testo("CFISC");
      e.indirizzo = c.testo("INDIRIZZO");
      e.cap = c.testo("CAP");
      e.citta = c.testo("CITTA");
      e.prov = c.testo("PROV");
      e.rif1 = c.testo("DESC1").left(40);
      e.rif2 = c.testo("DESC2").left(40);
      effetti.append(std::move(e));
    }
    return true;
  }
  // Grouped, the database procedure RIBA_ACCORPATA decides which deadlines are joined, and each
  // row it returns is one effect.
  if (!ApriControllato(q,
                       QStringLiteral("Select * from RIBA_ACCORPATA(?) order by RES_DATA, RES_RAGSOC"),
                       {codice}, errore))
    return false;
  const Colonne c(q);
  while (q.next()) {
    EffettoRiba e;
    e.scadenza = c.valore("RES_DATA").toDate();
    e.importo = c.valore("RES_IMPORTO").toDouble();
    e.abi = c.testo("RES_ABI");
    e.cab = c.testo("RES_CAB");
    e.banca = c.testo("RES_DENOMBANCA");
    e.soggetto = c.testo("RES_RIFSOGG");
    e.ragsoc = c.testo("RES_RAGSOC");
    e.piva = c.testo("RES_PIVA");
    e.cfisc = c.testo("RES_CFISC");
    e.indirizzo = c.testo("RES_INDIRIZZO");
    e.cap = c.testo("RES_CAP");
    e.citta = c.testo("RES_CITTA");
    e.prov = c.testo("RES_PROV");
    // The document text fills the two 40-character references: 55 characters split into 40 and 15,
    // and anything past 80 is dropped.
    const QString doc = c.testo("RES_DOC");
    e.rif1 = doc.mid(0, 40);
    e.rif2 = doc.mid(40, 40);
    effetti.append(std::move(e));
  }
  return true;
}

EsitoFlusso CreaFlussoRiba(const QSqlDatabase& db, const QString& codice, const QString& file,
                           bool accorpato, const QDate& oggi) {
  EsitoFlusso esito;
  esito.file = file;
  // Only a name without an extension gets one: "FLUSSO_1" becomes "FLUSSO_1.txt", "flow.dat"
  // stays. The result carries the final name for the caller.
  if (QFileInfo(file).suffix().isEmpty()) esito.file += QStringLiteral(".txt");
  TestaFlussoRiba testa;
  testa.oggi = oggi;
  QList<EffettoRiba> effetti;
  if (!LeggiFlussoRiba(db, codice, accorpato, testa, effetti, esito.avvisi, &esito.errore))
    return esito;
  const QByteArray testo = ScriviFlussoRiba(testa, effetti, &esito.errore);
  if (testo.isEmpty()) return esito;
  // A temporary file beside the target, renamed over it once whole: a failure leaves whatever
  // was there before, never a truncated flow.
  QSaveFile f(esito.file);
  // The order matters: commit is what replaces the target, and it is not reached after a failed
  // open or a short write.
  if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size() || !f.commit()) {
    esito.errore = QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                       .arg(QDir::toNativeSeparators(esito.file), f.errorString());
    return esito;
  }
  esito.scritto = true;
  esito.effetti = int(effetti.size());
  esito.record = esito.effetti * 7 + 2;
  return esito;
}

}  // namespace orv
