/*
 * Builds the list of a period's invoices and turns it into the issued and received texts. The
 * chart of accounts is loaded first, because the check of each row reads it; the rows then come
 * from the saved list or, failing that, from the journal. Both sources hand their rows, in kDati
 * order, to one routine that refills the memory table. The XML step reads that table back by SQL,
 * so it works on the list as it stands, and checks every invoice again before writing. The
 * command-line entry at the end drives the same steps.
 */
#include "accounting/books/tax/DatiFattura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdio>

#include "accounting/books/print/ValutaStampa.h"
#include "accounting/books/tax/TestoXML.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/InterazioneSi.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/FormatoItaliano.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv::contabilita {

namespace {

// Null and blank values both become an empty string, so the checks and grouping keys below need
// only one test for "missing", and padded database text compares equal to its trimmed form.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// One column as AggiungiCampo takes it. A column's position in kDati is also its position in a row
// vector: r[0] to r[13], the journal query and the SELECT in ScriviXML all rely on it, so a column
// inserted in the middle means changing them together.
struct Campo {
  const char* nome;
  TipoDato tipo;
  int dimensione;
};
// The data fields of the list, in order.
constexpr Campo kDati[] = {
    {"TIPO", TipoDato::Testo, 3},        {"CONTOSOTTOCONTO", TipoDato::Testo, 25}, {"TIPODOCPA", TipoDato::Testo, 4},
    {"NREG", TipoDato::Intero64, 0},     {"DATA", TipoDato::Data, 0},              {"DFATT", TipoDato::Data, 0},
    {"NFATT", TipoDato::Testo, 20},      {"IMPONIBILE", TipoDato::Reale, 0},       {"IVA", TipoDato::Reale, 0},
    {"CODIVA", TipoDato::Testo, 4},      {"IVA_PERC", TipoDato::Reale, 0},         {"NATURAPA", TipoDato::Testo, 4},
    {"NONDED_PERC", TipoDato::Reale, 0}, {"ESIG", TipoDato::Testo, 1}};
// The calculated fields after Problemi (the counterpart's, from the chart of accounts).
constexpr Campo kCalcolati[] = {
    {"IDPAESE", TipoDato::Testo, 2},         {"PARTITAIVA", TipoDato::Testo, 28},
    {"CODICEFISCALE", TipoDato::Testo, 16},  {"DENOMINAZIONE", TipoDato::Testo, 80},
    {"SEDE_INDIRIZZO", TipoDato::Testo, 60}, {"SEDE_CIVICO", TipoDato::Testo, 8},
    {"SEDE_CAP", TipoDato::Testo, 5},        {"SEDE_COMUNE", TipoDato::Testo, 60},
    {"PROVINCIA", TipoDato::Testo, 2},       {"SEDE_NAZIONE", TipoDato::Testo, 2},
    {"SO_INDIRIZZO", TipoDato::Testo, 60},   {"SO_CIVICO", TipoDato::Testo, 8},
    {"SO_CAP", TipoDato::Testo, 5},          {"SO_COMUNE", TipoDato::Testo, 60},
    {"SO_PROVINCIA", TipoDato::Testo, 2},    {"SO_NAZIONE", TipoDato::Testo, 2},
    {"RF_IDPAESE", TipoDato::Testo, 2},      {"RF_IDCODICE", TipoDato::Testo, 28},
    {"RF_DENOMINAZIONE", TipoDato::Testo, 80}};

// Bare codes, compared whole by ControllaRiga: "TD01" passes, while the editor's text "TD01 -
// Fattura" would mark the row as a problem.
const QStringList& tipiAmmessi() {
  static const QStringList t{"TD01", "TD04", "TD05", "TD07", "TD08", "TD10", "TD11", "TD12"};
  return t;
}

// Two decimals with a point, as the XML wants them. Adding 0.0 turns a negative zero into a plain
// one: -0.004 rounds to -0.0 and comes out as "0.00", without a minus sign.
QString cifre(double v) { return QString::number(std::round(v * 100) / 100 + 0.0, 'f', 2); }

// The pair is EUR to EUR, with mode "V" and step 1. A conversion without a result counts as 0
// here, whereas InValutaLibro throws.
double inEuro(TDM& dm, double v) { return dm.InValuta("EUR", "EUR", v, "V", 1).value_or(0); }

// A year that is not a number becomes 0, which PeriodoDi refuses because it wants at least 1.
int anno(const PeriodoScelto& p) {
  bool ok = false;
  const int a = p.EAnno.trimmed().toInt(&ok);
  return ok ? a : 0;
}

}  // namespace

// Intervals 1 to 4 are the quarters, 5 and 6 the half-years, so the limit of 4 is what keeps
// half-years out of the cross-border communication. Interval 5 of 2017 gives 1 January to 30 June
// 2017 with code "0106"; the last day comes from the length of the closing month.
std::optional<PeriodoComunicazione> PeriodoDi(Comunicazione c, int a, int i) {
  static const struct {
    int m1, m2;
    const char* codice;
  } tabella[] = {{1, 3, "0103"}, {4, 6, "0406"}, {7, 9, "0709"}, {10, 12, "1012"}, {1, 6, "0106"}, {7, 12, "0712"}};
  const int massimo = c == Comunicazione::Esterometro ? 4 : 6;
  if (i < 1 || i > massimo || a < 1) return std::nullopt;
  const auto& r = tabella[i - 1];
  return PeriodoComunicazione{QDate(a, r.m1, 1), QDate(a, r.m2, QDate(a, r.m2, 1).daysInMonth()),
                              QString::fromLatin1(r.codice)};
}

QStringList VociIntervallo(Comunicazione c, const QString& annoTesto, const QDate& oggi, QString* preselezione) {
  const QStringList trimestri{"01) I trimestre", "02) II trimestre", "03) III trimestre", "04) IV trimestre"};
  const QStringList semestri{"05) I semestre", "06) II semestre"};
  // The year text plays no part in this branch, only today's month does: January and February
  // preselect the first item, March to May the second, June to August the third, later months the
  // fourth.
  if (c == Comunicazione::Esterometro) {
    // December would point past the four items: it keeps the fourth quarter.
    if (preselezione) *preselezione = trimestri[std::min(oggi.month() / 3, 3)];
    return trimestri;
  }
  bool ok = false;
  int y = annoTesto.trimmed().toInt(&ok);
  if (!ok) y = 0;
  const QStringList voci = y > 2018 ? trimestri : y == 2018 ? trimestri + semestri : semestri;
  if (preselezione) *preselezione = voci.first();
  return voci;
}

int IntervalloDaTesto(const QString& t) {
  bool ok = false;
  const int n = t.left(2).toInt(&ok);
  return ok ? n : -1;
}

const QStringList& TipiDocumentoDatiFattura() {
  static const QStringList t{"TD01 - Fattura", "TD04 - Nota di credito", "TD05 - Nota di debito",
                             "TD07 - Fattura semplificata", "TD08 - Nota di credito semplificata",
                             "TD10 - Fattura per acquisto intracomunitario beni",
                             "TD11 - Fattura per acquisto intracomunitario servizi"};
  return t;
}
const QStringList& NatureIva() {
  static const QStringList n{"", "N1 - Escluse ex art. 15", "N2 - Non soggette", "N3 - Non imponibili",
                             "N4 - Esenti", "N5 - Regime del margine", "N6 - Inversione contabile (reverse charge)"};
  return n;
}
const QStringList& EsigibilitaIva() {
  static const QStringList e{"", "I - Immediata", "D - Differita", "S - Split Payment"};
  return e;
}

ElencoDatiFattura::ElencoDatiFattura(TDM& dm, Comunicazione c, const PeriodoScelto& p, int Intervallo)
    : dm_(dm), tipo_(c), periodo_(p), intervallo_(Intervallo), ditta_(IntestazioneDitta::Leggi(dm)),
      elenco_(std::make_unique<MemTable>()) {
  // The stored fields go in first and in kDati order, since AggiungiRighe receives plain vectors
  // without names. Problemi and the counterpart's fields follow as calculated ones and are never
  // part of those vectors.
  MemTable& e = *elenco_;
  for (const Campo& f : kDati) e.AggiungiCampo(QString::fromLatin1(f.nome), f.tipo, f.dimensione);
  e.AggiungiCampo("Problemi", TipoDato::Intero, 0, 0, true);
  for (const Campo& f : kCalcolati) e.AggiungiCampo(QString::fromLatin1(f.nome), f.tipo, f.dimensione, 0, true);
  // Recalculates a row's state and counterpart fields from its five invoice fields, so they follow
  // an edit of the row. The lambda holds `this` and reads pdc_: with an empty chart every row
  // would be marked as a problem.
  e.OnCalcFields = [this](DataSet& d) {
    const QVariantMap r = ControllaRiga(testo(d.Value("TIPO")), testo(d.Value("CONTOSOTTOCONTO")),
                                        testo(d.Value("TIPODOCPA")), d.Value("DFATT").toDate(),
                                        testo(d.Value("NFATT")));
    for (auto it = r.begin(); it != r.end(); ++it) d.SetValue(it.key(), it.value());
  };
  e.Open();
  e.SetIndexFieldNames("TIPO;CONTOSOTTOCONTO;NREG;DFATT;NFATT");
}

// Defined here because MemTable is only forward-declared in the header, and the unique_ptr needs
// the complete type to delete it.
ElencoDatiFattura::~ElencoDatiFattura() = default;

// Each account is kept as a map of upper-case column names, keyed by its trimmed CSP, which is how
// ControllaRiga looks it up. If a code came twice, the later row would replace the earlier one.
void ElencoDatiFattura::CaricaPDC() {
  pdc_.clear();
  QSqlQuery q = ApriContabile(dm_.Conn(), "SELECT * FROM PDC", {});
  while (q.next()) {
    QVariantMap conto;
    for (int i = 0; i < q.record().count(); ++i) conto.insert(q.record().fieldName(i).toUpper(), q.value(i));
    pdc_.insert(testo(conto.value("CSP")), conto);
  }
}

// Collects all the faults of a row into one flag, without saying which one it was. It serves both
// the grid's calculated fields and ScriviXML, so a row shown as complete and a row accepted for
// the XML follow the same rules. It depends on the chart already being in pdc_.
QVariantMap ElencoDatiFattura::ControllaRiga(const QString& tipo, const QString& csp, const QString& tipoDocPa,
                                             const QDate& dfatt, const QString& nfatt) const {
  QVariantMap r;
  bool problema = false;
  const auto conto = pdc_.constFind(csp.trimmed());
  // An unknown account returns only Problemi: there is no counterpart to show, and the other
  // checks would have nothing to read.
  if (conto == pdc_.cend()) {
    r.insert("Problemi", RigaConProblemi);
    return r;
  }
  const auto campo = [&](const char* nome) { return testo(conto->value(QString::fromLatin1(nome))); };
  // A blank country counts as Italy. The default applies to the VAT number's country only; a blank
  // SEDE_NAZIONE stays blank and is a problem below.
  const QString paese = campo("IDPAESE").isEmpty() ? QStringLiteral("IT") : campo("IDPAESE");
  const QString piva = campo("PARTITAIVA"), cf = campo("CODICEFISCALE");
  r.insert("IDPAESE", paese);
  r.insert("PARTITAIVA", piva);
  r.insert("CODICEFISCALE", cf);
  r.insert("DENOMINAZIONE", campo("DESCR"));
  for (const char* c : {"SEDE_INDIRIZZO", "SEDE_CIVICO", "SEDE_CAP", "SEDE_COMUNE", "SEDE_NAZIONE", "PROVINCIA"})
    r.insert(QString::fromLatin1(c), campo(c));
  // One of the two identifiers is enough here, but a received invoice (DTR) needs the VAT number
  // in any case, as checked further down.
  problema |= piva.isEmpty() && cf.isEmpty();
  problema |= campo("DESCR").isEmpty();
  problema |= campo("SEDE_INDIRIZZO").isEmpty() || campo("SEDE_COMUNE").isEmpty() || campo("SEDE_NAZIONE").isEmpty();
  problema |= campo("SEDE_NAZIONE") == QLatin1String("IT") && campo("PROVINCIA").isEmpty();
  problema |= tipoDocPa.trimmed().isEmpty();
  // What the schema refuses is marked here too, so that the file is never refused later.
  static const QRegularExpression codice("^[A-Z0-9]{11,16}$"), nazione("^[A-Z]{2}$");
  problema |= tipo == QLatin1String("DTR") && piva.isEmpty();
  // The country is tested only along with a VAT number, because ScriviXML writes IdPaese only
  // inside that block.
  problema |= !piva.isEmpty() && (piva.size() > 28 || !nazione.match(paese).hasMatch());
  // Capital letters and digits only, 11 to 16 of them: a code in lower case or with a space inside
  // marks the row.
  problema |= !cf.isEmpty() && !codice.match(cf).hasMatch();
  problema |= !tipiAmmessi().contains(tipoDocPa.trimmed());
  problema |= !dfatt.isValid();
  // The number is measured after the same SoloAlfanumerici pass that ScriviXML applies when
  // writing it, so the limit of 20 concerns the text that ends up in the file.
  const QString numero = Util::SoloAlfanumerici(nfatt);
  problema |= numero.isEmpty() || numero.size() > 20;
  r.insert("Problemi", problema ? RigaConProblemi : RigaCompleta);
  return r;
}

// The chart must come before the rows, whose check reads it. A saved list wins over the journal,
// even an empty one; when it cannot be read, `avviso` receives the reason and the list is still
// built from the journal.
void ElencoDatiFattura::Apri(QString* avviso) {
  CaricaPDC();
  if (!CaricaSalvato(avviso)) ElaboraNuovoElenco();
}

// Discards the rows in the table, edits included, and reads the period again from the journal; the
// saved file is left alone until Salva. An interval without a period throws before anything is
// touched.
void ElencoDatiFattura::ElaboraNuovoElenco() {
  const std::optional<PeriodoComunicazione> periodo = PeriodoDi(tipo_, anno(periodo_), intervallo_);
  if (!periodo) throw RifiutoStampa(QStringLiteral("Tipo intervallo non valido."));
  QVector<QVector<QVariant>> righe;
  {
    TransazioneFb lettura(dm_.Conn());
    // The joins are outer ones, so a registration without VAT rows still appears, with zero
    // amounts and blank codes, and is not silently lost. Only type "V" books count as issued
    // (DTE). FATT is matched by year and number, the year being that of the period's first day.
    QSqlQuery q = ApriContabile(
        dm_.Conn(),
        "SELECT CASE WHEN UPPER(L.TIPO) = 'V' THEN 'DTE' ELSE 'DTR' END, R.CONTOSOTTOCONTO, TC.TIPODOCPA, "
        "R.NREG, R.DATA, R.DFATT, R.NFATT, F.IMPONIBILE, F.IVA, F.CODIVA, F.IVA_PERC, I.NATURAPA, "
        "F.NONDED_PERC, I.ESIG "
        "FROM REGISTRAZIONI R LEFT JOIN LIBRIIVA L ON L.ID = R.LIBROIVA "
        "LEFT JOIN TUTTECAUSALI TC ON TC.CAUSALE = R.CAUSALE "
        "LEFT JOIN FATT F ON F.ANNOREG = ? AND F.NREG = R.NREG "
        "LEFT JOIN IVA I ON I.CODICEIVA = F.CODIVA "
        "WHERE R.DATA >= ? AND R.DATA <= ? AND R.FATTURA = 'S' AND COALESCE(TRIM(R.RAGSOC), '') <> '' "
        "ORDER BY L.TIPO, R.CONTOSOTTOCONTO, R.NREG, R.DFATT, R.NFATTTEMP",
        {Periodo::EstraiAnno(periodo->da), periodo->da, periodo->a});
    // One row per invoice and VAT summary: same kind, registration, code, nature, deductible
    // share and exigibility.
    QHash<QString, int> posto;
    while (q.next()) {
      // From here on the list's NONDED_PERC holds the deductible share, not the database's
      // non-deductible one: 40 in FATT becomes 60 in the row. A null counts as 0 and gives 100.
      const double deducibile = 100 - q.value(12).toDouble();
      // The separator keeps neighbouring values apart: without it, registration "1" with code "23"
      // and registration "12" with code "3" would give the same key.
      const QString chiave = QStringList{testo(q.value(0)), testo(q.value(3)), testo(q.value(9)), testo(q.value(11)),
                                         QString::number(deducibile), testo(q.value(13))}
                                 .join(QChar(0x1f));
      auto it = posto.constFind(chiave);
      if (it == posto.cend()) {
        it = posto.insert(chiave, static_cast<int>(righe.size()));
        righe.append(QVector<QVariant>(std::size(kDati)));
        // The amounts start at zero because the rows sharing a key are added up: two rows of 100
        // and 50 leave one row with 150. The other fields are simply overwritten by each row.
        righe.last()[7] = 0.0;
        righe.last()[8] = 0.0;
      }
      // The reference is taken after the append, which may move the rows in memory; the hash keeps
      // positions and not pointers for the same reason.
      QVector<QVariant>& r = righe[*it];
      r[0] = testo(q.value(0));
      r[1] = testo(q.value(1));
      r[2] = testo(q.value(2));
      r[3] = q.value(3).toLongLong();
      r[4] = q.value(4).toDate();
      // A missing invoice date stays a null value: Salva then leaves its attribute out, and
      // ControllaRiga marks the row because the date is not valid.
      r[5] = q.value(5).isNull() ? QVariant() : QVariant(q.value(5).toDate());
      r[6] = testo(q.value(6));
      r[7] = r[7].toDouble() + inEuro(dm_, q.value(7).toDouble());
      r[8] = r[8].toDouble() + inEuro(dm_, q.value(8).toDouble());
      r[9] = testo(q.value(9));
      r[10] = q.value(10).toDouble();
      r[11] = testo(q.value(11));
      r[12] = deducibile;
      r[13] = testo(q.value(13));
    }
    lettura.conferma();
  }
  // The table is refilled only after the whole query has been read, so an exception on the way
  // leaves the previous list in place.
  sostituisciRighe(righe);
}

// Interval 2 of 2018 gives "04062018.xml" in the folder Spesometro2017. That folder serves every
// year of this communication and the file name tells the years apart, while the cross-border one
// has a folder for each year. Asking for the name also creates the folder.
QString ElencoDatiFattura::GetNameFile() const {
  const QString cartella = QDir(Util::GetCartellaSpeciale(46))
                               .filePath(tipo_ == Comunicazione::Esterometro ? "Esterometro" + periodo_.EAnno
                                                                             : QStringLiteral("Spesometro2017"));
  QDir().mkpath(cartella);
  const std::optional<PeriodoComunicazione> p = PeriodoDi(tipo_, anno(periodo_), intervallo_);
  return QDir(cartella).filePath((p ? p->codice : QString()) + periodo_.EAnno + ".xml");
}

// Stores only the kDati fields; the calculated ones are left out because they are worked out again
// from the chart after loading. The text is completed in memory before it is handed over for
// writing.
bool ElencoDatiFattura::Salva(QString* errore) const {
  QByteArray dati;
  QXmlStreamWriter w(&dati);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement("ELENCO");
  const MemTable& e = *elenco_;
  for (int riga = 0; riga < e.RecordCount(); ++riga) {
    w.writeStartElement("RIGA");
    for (const Campo& f : kDati) {
      const int i = e.FindField(QString::fromLatin1(f.nome));
      const QVariant v = e.ValoreRiga(riga, i);
      // A null is stored as an absent attribute, which CaricaSalvato reads back as null; written
      // as an empty string it would return as a value.
      if (v.isNull()) continue;
      // Dates are stored in ISO form, which the loader expects, and reals with 17 digits, enough
      // for a double to come back exactly as it was.
      w.writeAttribute(QString::fromLatin1(f.nome),
                       f.tipo == TipoDato::Data ? v.toDate().toString(Qt::ISODate)
                       : f.tipo == TipoDato::Reale ? QString::number(v.toDouble(), 'g', 17)
                                                   : v.toString());
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return ScriviComunicazione(GetNameFile(), dati, errore);
}

// A missing file, or one that does not open, returns false without a message, the normal case of a
// list never saved; only a file that fails to parse fills `errore`.
bool ElencoDatiFattura::CaricaSalvato(QString* errore) {
  QFile file(GetNameFile());
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader r(&file);
  QVector<QVector<QVariant>> righe;
  if (r.readNextStartElement() && r.name() == QLatin1String("ELENCO")) {
    while (r.readNextStartElement()) {
      QVector<QVariant> riga(std::size(kDati));
      const QXmlStreamAttributes a = r.attributes();
      for (int i = 0; i < static_cast<int>(std::size(kDati)); ++i) {
        const Campo& f = kDati[i];
        // Attributes are found by name, so their order in the file does not matter, and an absent
        // one leaves the field null.
        if (!a.hasAttribute(QString::fromLatin1(f.nome))) continue;
        const QString v = a.value(QString::fromLatin1(f.nome)).toString();
        riga[i] = f.tipo == TipoDato::Data       ? QVariant(QDate::fromString(v, Qt::ISODate))
                  : f.tipo == TipoDato::Reale    ? QVariant(v.toDouble())
                  : f.tipo == TipoDato::Intero64 ? QVariant(v.toLongLong())
                                                 : QVariant(v);
      }
      righe.append(riga);
      // Moves to the end of this RIGA: without it the next call would look for children inside the
      // row instead of the row after it.
      r.skipCurrentElement();
    }
  } else if (!r.hasError()) {
    r.raiseError(QStringLiteral("manca l'elemento ELENCO"));
  }
  // The reading loop also stops on a parse error, so this test tells a damaged file from a
  // finished one. The rows read so far are dropped with the local vector, and the list stays as it
  // was.
  if (r.hasError()) {
    if (errore) *errore = "Elenco salvato illeggibile: " + file.fileName() + ": " + r.errorString();
    return false;
  }
  sostituisciRighe(righe);
  return true;
}

// The one place where the list's contents are replaced. The rows must follow kDati order, and the
// chart must be loaded already. The controls stay disabled until the refresh is done, and the
// cursor ends on the first row.
void ElencoDatiFattura::sostituisciRighe(const QVector<QVector<QVariant>>& righe) {
  MemTable& e = *elenco_;
  e.DisableControls();
  e.EmptyTable();
  e.AggiungiRighe(righe);
  e.Refresh();
  e.EnableControls();
  e.First();
}

// The two communications number differently: interval 1 of 2019 in the cross-border one gives
// "1901E", while interval 2 of 2017 in the other gives 10 * 2017 + 2, hence "20172E". The final
// letter keeps the issued and received files of one period distinct.
QString ElencoDatiFattura::ProgressivoInvio(bool emesse) const {
  const QString lettera = emesse ? QStringLiteral("E") : QStringLiteral("R");
  if (tipo_ == Comunicazione::Esterometro)
    return periodo_.EAnno.mid(2, 2) + QStringLiteral("%1").arg(intervallo_, 2, 10, QChar('0')) + lettera;
  return QString::number(std::lround(10 * Util::StrToNumero(periodo_.EAnno)) + intervallo_) + lettera;
}

QString ElencoDatiFattura::NomeFileComunicazione(const QString& cartella, bool emesse) const {
  const int aa = periodo_.EAnno.right(2).toInt();
  // Here both forms use the two-digit year: cross-border 2019, interval 1, gives "1901"; the
  // other, 2017, interval 2, gives "170" and then "2", so "1702", unlike its ProgressivoInvio.
  const QString p = tipo_ == Comunicazione::Esterometro
                        ? QString::number(aa) + QStringLiteral("%1").arg(intervallo_, 2, 10, QChar('0'))
                        : QString::number(10 * aa) + QString::number(intervallo_);
  return QDir(cartella).filePath("IT" + ditta_.CodiceFiscale.trimmed() + "_DF_" + p + (emesse ? "E.xml" : "R.xml"));
}

// Works in passes: group the rows into invoices, check them all, compose and validate both texts,
// then write. A refusal during the checks or the composition therefore comes before either file is
// touched. The chart must be loaded, since the checks and the counterpart's data come from it.
ElencoDatiFattura::Esito ElencoDatiFattura::ScriviXML(const QString& cartella,
                                                     const std::function<void(const QString&)>& avviso) const {
  Esito esito;
  const auto di = [](const QVariantMap& m, const char* c) { return testo(m.value(QString::fromLatin1(c))); };
  // The invoices of a kind, in the list's order: one per registration, with their summaries.
  struct Fattura {
    QVariantMap testa;
    QList<QVariantMap> riepiloghi;
  };
  QList<Fattura> fatture[2];
  {
    // Reads through SQL and not through the cursor, so the grid's current row does not move. Dates
    // come back as ISO text, hence the fromString calls below; rowid as the last key keeps an
    // invoice's summaries in the order they were added.
    QSqlQuery q(elenco_->Connessione());
    q.prepare("SELECT TIPO, CONTOSOTTOCONTO, TIPODOCPA, NREG, DATA, DFATT, NFATT, IMPONIBILE, IVA, CODIVA, "
              "IVA_PERC, NATURAPA, NONDED_PERC, ESIG FROM DATASET "
              "ORDER BY TIPO, CONTOSOTTOCONTO, TIPODOCPA, DATA, NREG, rowid");
    q.exec();
    QHash<QString, int> posto[2];
    while (q.next()) {
      QVariantMap r;
      for (int i = 0; i < static_cast<int>(std::size(kDati)); ++i) r.insert(QString::fromLatin1(kDati[i].nome), q.value(i));
      // Index 0 holds the issued invoices and 1 the received ones, here and in the arrays below.
      const int k = di(r, "TIPO") == QLatin1String("DTE") ? 0 : 1;
      const QString chiave = QStringList{di(r, "CONTOSOTTOCONTO"), di(r, "TIPODOCPA"), di(r, "NREG"), di(r, "DATA"),
                                         di(r, "DFATT"), di(r, "NFATT")}
                                 .join(QChar(0x1f));
      auto it = posto[k].constFind(chiave);
      if (it == posto[k].cend()) {
        it = posto[k].insert(chiave, static_cast<int>(fatture[k].size()));
        // The first row of a group becomes the invoice's head; like the rows after it, it is also
        // added to the summaries, so each invoice has at least one.
        fatture[k].append({r, {}});
      }
      fatture[k][*it].riepiloghi.append(r);
    }
  }
  // A single faulty invoice stops both files, even when it belongs to only one of them.
  for (const auto& lista : fatture)
    for (const Fattura& f : lista) {
      const QVariantMap c = ControllaRiga(di(f.testa, "TIPO"), di(f.testa, "CONTOSOTTOCONTO"), di(f.testa, "TIPODOCPA"),
                                          QDate::fromString(di(f.testa, "DFATT"), Qt::ISODate), di(f.testa, "NFATT"));
      if (c.value("Problemi").toInt() == RigaConProblemi) {
        esito.errore = QStringLiteral("Impossibile continuare perchè ci sono dei problemi sui dati.");
        return esito;
      }
    }
  for (const auto& lista : fatture)
    if (lista.size() > MassimoFattureFile) {
      esito.errore = QStringLiteral("Impossibile continuare: più di %1 fatture in una comunicazione.").arg(MassimoFattureFile);
      return esito;
    }
  const QString cf = ditta_.CodiceFiscale.trimmed(), piva = ditta_.PartitaIVA.trimmed();
  QByteArray testi[2];
  for (int k = 0; k < 2; ++k) {
    const bool emesse = k == 0;
    const QString s = emesse ? "DTE" : "DTR";
    // A kind without invoices is not an error: it leaves a message and an empty text, which the
    // writing loop skips.
    if (fatture[k].isEmpty()) {
      const QString m = QStringLiteral("Nessuna fattura %1 nel periodo: il file %2 non è stato scritto.")
                            .arg(emesse ? "emessa" : "ricevuta", QFileInfo(NomeFileComunicazione(cartella, emesse)).fileName());
      esito.messaggi << m;
      if (avviso) avviso(m);
      continue;
    }
    // The tags are put together by hand, the last argument being the indentation, 4 more for each
    // level. Their order matters too, since the finished text is checked against the schema.
    TestoXML x;
    x.AggiungiRigaXML(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)", 0);
    x.AggiungiRigaXML(R"(<ns2:DatiFattura versione="DAT20" )"
                      R"(xmlns:ns2="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v2.0">)",
                      0);
    x.AggiungiRigaXML("<DatiFatturaHeader>", 4);
    x.AggiungiElementoXML("ProgressivoInvio", ProgressivoInvio(emesse), 8);
    x.AggiungiRigaXML("</DatiFatturaHeader>", 4);
    x.AggiungiRigaXML("<" + s + ">", 4);
    // The roles swap with the direction: on issued invoices the firm is the seller and the
    // counterpart the buyer, on received ones the reverse. The element names carry the same DTE or
    // DTR ending as the section.
    const QString ditta = emesse ? "CedentePrestatoreDTE" : "CessionarioCommittenteDTR";
    const QString controparte = emesse ? "CessionarioCommittenteDTE" : "CedentePrestatoreDTR";
    x.AggiungiRigaXML("<" + ditta + ">", 8);
    x.AggiungiRigaXML("<IdentificativiFiscali>", 12);
    x.AggiungiRigaXML("<IdFiscaleIVA>", 16);
    x.AggiungiElementoXML("IdPaese", "IT", 20);
    x.AggiungiElementoXML("IdCodice", piva, 20);
    x.AggiungiRigaXML("</IdFiscaleIVA>", 16);
    if (!cf.isEmpty()) x.AggiungiElementoXML("CodiceFiscale", cf, 16);
    x.AggiungiRigaXML("</IdentificativiFiscali>", 12);
    x.AggiungiRigaXML("</" + ditta + ">", 8);
    for (const Fattura& f : fatture[k]) {
      // Called again for its other result: the counterpart's identifiers, which are not among the
      // columns selected above.
      const QVariantMap c = ControllaRiga(di(f.testa, "TIPO"), di(f.testa, "CONTOSOTTOCONTO"), di(f.testa, "TIPODOCPA"),
                                          QDate::fromString(di(f.testa, "DFATT"), Qt::ISODate), di(f.testa, "NFATT"));
      x.AggiungiRigaXML("<" + controparte + ">", 8);
      x.AggiungiRigaXML("<IdentificativiFiscali>", 12);
      // Can be skipped only for an issued invoice with a fiscal code alone, because the check has
      // already refused a received one without a VAT number.
      if (!di(c, "PARTITAIVA").isEmpty()) {
        x.AggiungiRigaXML("<IdFiscaleIVA>", 16);
        x.AggiungiElementoXML("IdPaese", di(c, "IDPAESE"), 20);
        x.AggiungiElementoXML("IdCodice", di(c, "PARTITAIVA"), 20);
        x.AggiungiRigaXML("</IdFiscaleIVA>", 16);
      }
      if (!di(c, "CODICEFISCALE").isEmpty()) x.AggiungiElementoXML("CodiceFiscale", di(c, "CODICEFISCALE"), 16);
      x.AggiungiRigaXML("</IdentificativiFiscali>", 12);
      x.AggiungiRigaXML("<DatiFatturaBody" + s + ">", 12);
      x.AggiungiRigaXML("<DatiGenerali>", 16);
      x.AggiungiElementoXML("TipoDocumento", di(f.testa, "TIPODOCPA"), 20);
      x.AggiungiElementoXML("Data", di(f.testa, "DFATT"), 20);
      x.AggiungiElementoXML("Numero", Util::SoloAlfanumerici(di(f.testa, "NFATT")), 20);
      // Only received invoices carry the registration date; "Data" above is the invoice's own.
      if (!emesse) x.AggiungiElementoXML("DataRegistrazione", di(f.testa, "DATA"), 20);
      x.AggiungiRigaXML("</DatiGenerali>", 16);
      double imponibile = 0, imposta = 0;
      for (const QVariantMap& r : f.riepiloghi) {
        // The totals add the amounts before cifre rounds them for the text; they serve only for
        // the comparison with the journal below.
        const double i = inEuro(dm_, r.value("IMPONIBILE").toDouble()), v = inEuro(dm_, r.value("IVA").toDouble());
        imponibile += i;
        imposta += v;
        x.AggiungiRigaXML("<DatiRiepilogo>", 16);
        x.AggiungiElementoXML("ImponibileImporto", cifre(i), 20);
        x.AggiungiRigaXML("<DatiIVA>", 20);
        x.AggiungiElementoXML("Imposta", cifre(v), 24);
        x.AggiungiElementoXML("Aliquota", cifre(r.value("IVA_PERC").toDouble()), 24);
        x.AggiungiRigaXML("</DatiIVA>", 20);
        if (!di(r, "NATURAPA").isEmpty()) x.AggiungiElementoXML("Natura", di(r, "NATURAPA"), 20);
        const double deducibile = r.value("NONDED_PERC").toDouble();
        // The field already holds the deductible share, so 60 is written as "60.00", while a full
        // 100 is left out.
        if (deducibile != 100) x.AggiungiElementoXML("Detraibile", cifre(deducibile), 20);
        if (!di(r, "ESIG").isEmpty()) x.AggiungiElementoXML("EsigibilitaIVA", di(r, "ESIG"), 20);
        x.AggiungiRigaXML("</DatiRiepilogo>", 16);
      }
      const QDate data = QDate::fromString(di(f.testa, "DATA"), Qt::ISODate);
      // Compares the invoice with the journal: with 100 taxable and 22 VAT, a registration of that
      // date and number must have TFATT 122. A mismatch, for instance after an amount was edited
      // in the list, only adds a message and the invoice stays in the file.
      const QVariant trovata = ValoreContabile(dm_.Conn(),
                                               "SELECT 1 FROM REGISTRAZIONI WHERE DATA = ? AND NREG = ? AND TFATT = ?",
                                               {data, f.testa.value("NREG").toLongLong(),
                                                std::round((imponibile + imposta) * 100) / 100});
      if (!trovata.isValid()) {
        const QString m = "Errore di controllo nella registrazione n. " + di(f.testa, "NREG") + " in data " +
                          formatoData(data) + " con imponibile " + Util::NumeroToStr(imponibile, true) +
                          " e con IVA " + Util::NumeroToStr(imposta, true);
        esito.messaggi << m;
        if (avviso) avviso(m);
      }
      x.AggiungiRigaXML("</DatiFatturaBody" + s + ">", 12);
      x.AggiungiRigaXML("</" + controparte + ">", 8);
    }
    x.AggiungiRigaXML("</" + s + ">", 4);
    x.AggiungiRigaXML("</ns2:DatiFattura>", 0);
    testi[k] = x.Dati();
    const QString schema = ControllaSchema(SchemaComunicazione::DatiFattura, testi[k]);
    if (!schema.isEmpty()) {
      // The result is cleared so that a refusal carries the schema's message alone; what `avviso`
      // has already shown stays shown.
      esito = Esito{};
      esito.errore = schema;
      return esito;
    }
  }
  // Both texts are valid before either is written.
  for (int k = 0; k < 2; ++k) {
    if (testi[k].isEmpty()) continue;
    const QString file = NomeFileComunicazione(cartella, k == 0);
    QString errore;
    if (!ScriviComunicazione(file, testi[k], &errore)) {
      esito.errore = errore;
      return esito;
    }
    (k == 0 ? esito.fileE : esito.fileR) = file;
  }
  return esito;
}

// ---- LudrafinRK --dati-fattura ----

namespace {

void dire(const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); }

// Keeps a missing value apart from zero or an empty string by giving JSON null, and writes dates
// in ISO form.
QJsonValue valoreJson(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return QJsonValue::Null;
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
  return QJsonValue::fromVariant(v);
}

// Walks the list with its own cursor, in index order, and leaves it past the last row. Problemi is
// added by hand because it is not one of the kDati fields.
QJsonObject righe(const ElencoDatiFattura& l) {
  QJsonArray a;
  MemTable& e = l.Elenco();
  for (bool ok = e.First(); ok && !e.Eof(); ok = e.Next()) {
    QJsonObject r;
    for (const Campo& f : kDati) r.insert(QString::fromLatin1(f.nome), valoreJson(e.Value(QString::fromLatin1(f.nome))));
    r.insert("Problemi", e.Value("Problemi").toInt());
    a.append(r);
  }
  return QJsonObject{{"elenco", l.GetNameFile()}, {"righe", a}};
}

}  // namespace

// Arguments are checked before the archive is opened. A wrong form gives the usage text and 2; an
// interval that the chosen communication does not have is a refusal in JSON, with 1.
int EseguiDatiFatturaDaRiga(const QStringList& argomenti) {
  QStringList posizionali;
  QString annoTesto;
  const auto uso = [] {
    dire("Uso: LudrafinRK --dati-fattura <cartella> spesometro|esterometro <intervallo> "
         "elenco|ricostruisci|salva|xml [--anno AAAA]");
    return 2;
  };
  if (!SeparaAnno(argomenti, &posizionali, &annoTesto)) return uso();
  static const QStringList comandi{"elenco", "ricostruisci", "salva", "xml"};
  if (posizionali.size() != 4 || !comandi.contains(posizionali[3])) return uso();
  if (posizionali[1] != QLatin1String("spesometro") && posizionali[1] != QLatin1String("esterometro")) return uso();
  const Comunicazione c = posizionali[1] == QLatin1String("esterometro") ? Comunicazione::Esterometro : Comunicazione::Spesometro;
  PeriodoScelto periodo;
  if (!Periodo::DaArgomenti(annoTesto, QString(), &periodo)) return uso();
  const int intervallo = IntervalloDaTesto(posizionali[2]);
  const auto rifiuto = [](const QString& m) { return StampaJson({{"errore", m}}, 1); };
  if (!PeriodoDi(c, periodo.EAnno.toInt(), intervallo)) return rifiuto(QStringLiteral("Tipo intervallo non valido."));
  // Installed before TDM is created and released after it is gone, so opening the archive and
  // every later step run under it, with messages echoed to stderr.
  InterazioneSi io;
  io.eco = dire;
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(posizionali[0]).absolutePath());
    dm.AfterCreate();
    dm.Periodo = periodo;
    ElencoDatiFattura l(dm, c, periodo, intervallo);
    const QString comando = posizionali[3];
    // Rebuilding skips the saved list, which Apri would prefer, so the chart has to be loaded here
    // explicitly. The result is only printed: the saved file does not change.
    if (comando == QLatin1String("ricostruisci")) {
      l.CaricaPDC();
      l.ElaboraNuovoElenco();
    } else {
      l.Apri();
    }
    // Saves what Apri has just given, so a list new from the journal becomes the saved one that
    // later runs start from. The rows are then printed as for "elenco".
    if (comando == QLatin1String("salva")) {
      QString errore;
      if (!l.Salva(&errore)) return rifiuto(errore);
    }
    if (comando != QLatin1String("xml")) return StampaJson(righe(l), 0);
    const ElencoDatiFattura::Esito e = l.ScriviXML(Util::GetCartellaSpeciale(5));
    if (!e.errore.isEmpty()) return rifiuto(e.errore);
    const auto file = [](const QString& f) { return f.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(f); };
    return StampaJson({{"file_e", file(e.fileE)}, {"file_r", file(e.fileR)},
                       {"messaggi", QJsonArray::fromStringList(e.messaggi)}},
                      0);
  } catch (const RifiutoStampa& e) {
    return rifiuto(e.testo());
  } catch (const std::exception& e) {
    return rifiuto(QString::fromUtf8(e.what()));
  }
}

}  // namespace orv::contabilita
