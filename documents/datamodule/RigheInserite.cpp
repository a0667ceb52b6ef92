// Rows that reach a document from elsewhere (a fixed array of values, a stored row of another
// document, the drag text of rows) and the special prices and conditions of the holder.
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/CopiaDataSet.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// The row amounts worked out here go through this one call, so that TOTPARZ and TOTCOSTO are
// computed with the same decimals and the same mode.
double Importo(double a, double b) { return CalcolaImporto(a, b, 2, QStringLiteral("v")); }

// RoundMio changes its argument in place. The parameter is taken by value so that the caller's
// number stays as it was.
double Arrotondato(double v, int decimali) {
  RoundMio(v, decimali, QStringLiteral("v"));
  return v;
}

bool Acquisto(const QString& famiglia) {
  return famiglia == QLatin1String("ACQ") || famiglia == QLatin1String("RAC");
}

// A query read whole, or ErroreDati with the engine's words.
void Leggi(QueryDataSet& q, const QString& sql, const QVariantList& valori) {
  q.SetSQL(sql);
  // The position in `valori` is the parameter's name: the first value goes to :P0, the second to
  // :P1. A statement that needs one value in two places lists it twice.
  for (int k = 0; k < valori.size(); ++k) q.SetParametro(QStringLiteral("P%1").arg(k), valori[k]);
  // Only a failed open throws. A query that finds no rows is a normal result, which callers test
  // with IsEmpty where it matters to them.
  if (!q.Open()) throw ErroreDati(q.UltimoErrore());
}

// The release flag of a type, read once into `letto` when given.
QString FlagDisimpegna(TDM_RK& dm, const QString& tipo, std::optional<QString>* letto) {
  if (!letto) return dm.GetFlagDisimpegna(tipo);
  // The stored value does not remember which type it was read for, so one `letto` may serve only
  // rows going to documents of the same type.
  if (!*letto) *letto = dm.GetFlagDisimpegna(tipo);
  return **letto;
}

// Tells whether a value counts as not given: null, invalid, the number 0 or a text such as "0". An
// empty text does not convert to a number, so it is not zero.
bool Zero(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return true;
  if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) return false;
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok && d == 0;
}

// The rows' Tag and the controls of head and rows as they were, however the import ends.
class ImportazioneInCorso {
 public:
  // Controls go off before the Tag changes, and the destructor undoes this in reverse. Being a
  // destructor, it also runs when a row throws halfway through an import.
  ImportazioneInCorso(MemTable& testa, MemTable& righe) : testa_(testa), righe_(righe) {
    testa_.DisableControls();
    righe_.DisableControls();
    righe_.Tag = TDMDocumento_RK::TagCaricamento;
  }
  ~ImportazioneInCorso() {
    // The Tag is cleared before the controls come back, so whatever reacts to their return no
    // longer sees the rows as loading. It is set to 0 whatever it held before.
    righe_.Tag = 0;
    righe_.EnableControls();
    testa_.EnableControls();
  }

 private:
  // Held by reference, so both tables must outlive the guard.
  MemTable& testa_;
  MemTable& righe_;
};

// The two keys taken from a dragged row: its own and that of its document. Either stays 0 when its
// element is absent or is not a whole number.
struct RigaTrascinata {
  qint64 progressivo = 0;
  qint64 riftesta = 0;
};

// The rows of a drag text of document rows; none when the root is not `tipo`, there is no
// RIGHE with rows, or the text does not parse.
QList<RigaTrascinata> RigheTrascinate(const QString& xml, const QString& tipo) {
  QList<RigaTrascinata> righe;
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement() || r.name() != tipo) return {};
  while (r.readNextStartElement()) {
    if (r.name() != QLatin1String("RIGHE")) {
      // Consumes the whole unknown element. Without it the next read would step into its children
      // instead of moving on to its sibling.
      r.skipCurrentElement();
      continue;
    }
    while (r.readNextStartElement()) {
      if (r.name() != QLatin1String("RIGA")) {
        r.skipCurrentElement();
        continue;
      }
      RigaTrascinata riga;
      while (r.readNextStartElement()) {
        // Field names match in any case, while the root, RIGHE and RIGA must match exactly.
        const QString nome = r.name().toString().toUpper();
        // Every child is read, even one that is not used, because reading its text is what moves
        // the reader past its end tag. Nested elements are folded into the text instead of raising
        // an error.
        const QString testo = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        if (nome == QLatin1String("PROGRESSIVO")) riga.progressivo = testo.toLongLong();
        if (nome == QLatin1String("RIFTESTA")) riga.riftesta = testo.toLongLong();
      }
      righe << riga;
    }
  }
  // The loops above end in the same way on a closing tag and on a parse error, so only this test
  // tells them apart. Text that breaks in its third row gives no rows at all, not the first two.
  if (r.hasError()) return {};
  return righe;
}

}  // namespace

// Adds a row that has no item, from values known by position: 0 row number, 1 row type, 2
// description, 3 quantity, 4 unit, 5 price, 6 and 7 discounts, 8 net price, 9 VAT code, 10
// delivery date, 11 unit cost, 12 agent, 13 commission rate, 14 lot, 15 serial number, 18 FORZATA.
// A short list is padded, and the padded numbers become 0. Without Autopost the row is left
// unposted for the caller.
void TDMDocumento_RK::InserisciRigaManuale(MemTable& Testa, MemTable& Dett, const QVariant& Valori,
                                           bool Autopost) {
  // 1.
  QVariantList v = Valori.toList();
  while (v.size() < 19) v << QVariant();
  // A 0 here means "not given", so a caller may fill the whole list with zeros and still get
  // today's date and the next row number.
  if (Zero(v[10])) v[10] = QDate::currentDate();
  // Worked out before Append, so the new blank row plays no part in it. After a last row numbered
  // 30 the new one gets 40, which leaves room to insert rows between them.
  if (Zero(v[0])) v[0] = RigaEstrema(Dett, true) + 10;
  // 2.
  if (!Dett.Append()) throw ErroreDati(QStringLiteral("Riga non aggiunta: ") + Dett.UltimoErrore());
  // 3.
  const auto testa = [&Testa](const char* c) { return Testa.Value(QLatin1String(c)); };
  const QString tipo = testa("TIPODOC").toString();
  Dett.SetValue("PROGRESSIVO", 0);
  Dett.SetValue("RIFTESTA", testa("PROGRESSIVO"));
  Dett.SetValue("RIGAPADRE", 0);
  Dett.SetValue("NRIGA", v[0]);
  Dett.SetValue("TIPORIGA", v[1]);
  Dett.SetValue("ARTICOLO", 0);
  Dett.SetValue("DESCRIZIONE", v[2]);
  Dett.SetValue("QTA", v[3].toDouble());
  Dett.SetValue("UM", v[4]);
  Dett.SetValue("PREZZO", v[5].toDouble());
  Dett.SetValue("SCONTO1", v[6].toDouble());
  Dett.SetValue("SCONTO2", v[7].toDouble());
  Dett.SetValue("SCONTO3", 0);
  Dett.SetValue("PREZZONETTO", v[8].toDouble());
  // The total comes from the net price as given. It is not derived here from price and discounts,
  // so the caller must pass figures that agree.
  const double totparz = Importo(v[3].toDouble(), v[8].toDouble());
  Dett.SetValue("TOTPARZ", totparz);
  Dett.SetValue("CODIVAART", v[9]);
  Dett.SetValue("DATACONSEGNA", v[10]);
  Dett.SetValue("QTAEVASA", 0);
  Dett.SetValue("COSTONETTOUNIT", v[11].toDouble());
  Dett.SetValue("TOTCOSTO", Importo(v[3].toDouble(), v[11].toDouble()));
  Dett.SetValue("CALCOLALO", "S");
  Dett.SetValue("STAMPALO", "S");
  Dett.SetValue("NASCONDIPREZZI", "N");
  Dett.SetValue("PRZFISSO", "N");
  Dett.SetValue("MOVMAG", "nessuno");
  Dett.SetValue("PROVENIENZA", 0);
  Dett.SetValue("LTIPODOC", tipo);
  Dett.SetValue("ODC", tipo == QLatin1String("ODC") ? "S" : "N");
  Dett.SetValue("OAF", tipo == QLatin1String("OAF") ? "S" : "N");
  double provv = testa("PROVVBASE").toDouble();
  // An agent given with the row brings its own rate in place 13. Otherwise both agent and rate
  // come from the head, and place 13 is ignored.
  if (v[12].toLongLong() > 0) {
    Dett.SetValue("AGE", v[12]);
    provv = v[13].toDouble();
  } else {
    Dett.SetValue("AGE", testa("AGE"));
  }
  Dett.SetValue("PROVV", provv);
  // The rate is a percentage: 200.00 at 5 gives 10.00.
  Dett.SetValue("IMPORTOPROVV", totparz != 0 && provv != 0 ? Arrotondato(totparz * provv / 100, 2)
                                                           : 0.0);
  Dett.SetValue("LOTTO", v[14]);
  Dett.SetValue("NSERIE", v[15]);
  Dett.SetValue("FIXEVASA", "N");
  Dett.SetValue("MAG", "PRI");
  Dett.SetValue("SELEZIONATO", "N");
  Dett.SetValue("ANNO", testa("COMPETENZA"));
  // Must come after the row's own VAT code has been written, since a code forced on the head
  // overrides it.
  if (!testa("FORZAIVA").toString().isEmpty()) Dett.SetValue("CODIVAART", testa("FORZAIVA"));
  if (!testa("CONTROPARTITA").toString().isEmpty())
    Dett.SetValue("CONTABILITA", testa("CONTROPARTITA"));
  if (!testa("CONTROPARTITA_DESCR").toString().isEmpty())
    Dett.SetValue("CONTABILITA_DESCR", testa("CONTROPARTITA_DESCR"));
  Dett.SetValue("CODCOMPOSTO", v[16]);
  Dett.SetValue("CODLIS", v[16]);
  Dett.SetValue("FORZATA", v[18]);
  // 4.
  if (Autopost && !Dett.Post())
    throw ErroreDati(QStringLiteral("Riga non registrata: ") +
                     (errore_.isEmpty() ? Dett.UltimoErrore() : errore_));
}

// The left join keeps a row even when its head is not found. The import reads the two _ORIGINE
// columns by these names, so they must stay in step with it. `condizione` is appended as it is and
// refers to the tables as D and T; its values should travel as parameters.
QString TDMDocumento_RK::SqlRigheDaImportare(const QString& condizione) {
  return QStringLiteral("Select D.*, T.TIPODOC as TIPODOC_ORIGINE, T.FILIDESTDOC as "
                        "FILIDESTDOC_ORIGINE from DOCD D left join DOCT T on T.PROGRESSIVO=D.RIFTESTA ") +
         condizione;
}

// Fetches a single row by key and leaves the work to the overload below. It passes no store for
// the release flag, so that flag is looked up again whenever a row needs it.
void TDMDocumento_RK::ImportaRigaDocumento(MemTable& Testa, MemTable& Dett, qint64 progr_riga,
                                           int _listino, bool autopost) {
  // 2. A row that does not exist gives an empty one.
  QueryDataSet sorgente(connessione());
  Leggi(sorgente, SqlRigheDaImportare(QStringLiteral("where D.PROGRESSIVO=:P0")), {progr_riga});
  ImportaRigaDocumento(Testa, Dett, sorgente, _listino, autopost);
}

// Copies the row on which `sorgente` stands, which must carry the columns of SqlRigheDaImportare.
// `_listino` chooses the prices: negative keeps those of the source, positive takes the head's
// price list, 0 takes the item's costs. A row without an item skips the pricing step and keeps the
// amounts it was copied with. A caller with many rows can pass `disimpegna` to have the flag read
// once.
void TDMDocumento_RK::ImportaRigaDocumento(MemTable& Testa, MemTable& Dett, DataSet& sorgente,
                                           int _listino, bool autopost,
                                           std::optional<QString>* disimpegna) {
  // 1.
  const int ultima = RigaEstrema(Dett, true);
  const qint64 progr_riga = sorgente.Value("PROGRESSIVO").toLongLong();
  const auto s = [&sorgente](const char* c) { return sorgente.Value(QLatin1String(c)); };
  const auto testa = [&Testa](const char* c) { return Testa.Value(QLatin1String(c)); };
  // 3.
  if (!CopiaRecord(Dett, sorgente, false, false, 0))
    throw ErroreDati(QStringLiteral("Riga non copiata: ") + Dett.UltimoErrore());
  // From here on, what tied the row to its old document is overwritten. These lines must follow
  // the copy, which would otherwise put the old key, head and fulfilled quantity back.
  Dett.SetValue("PROGRESSIVO", 0);
  Dett.SetValue("RIFTESTA", testa("PROGRESSIVO"));
  Dett.SetValue("RIGAPADRE", 0);
  Dett.SetValue("NRIGA", ultima + 10);
  Dett.SetValue("DATACONSEGNA", QDate::currentDate());
  Dett.SetValue("QTAEVASA", 0);
  Dett.SetValue("FIXEVASA", "N");
  for (const char* c : {"CALCOLALO", "STAMPALO", "NASCONDIPREZZI", "PRZFISSO"})
    Dett.SetValue(QLatin1String(c), s(c));
  Dett.SetValue("MOVMAG", testa("MOVMAG"));
  Dett.SetValue("PROVENIENZA", 0);
  // 4. The order row this row fulfils.
  const QString tipoOrigine = s("TIPODOC_ORIGINE").toString();
  // The link is made only to an order of the same holder that is still open: with QTA 10 and
  // QTAEVASA 4 it is, with QTAEVASA 10 it is not. The null test matters because a null holder
  // would read as 0 and match a head that has none. The flag comes last, so it is looked up only
  // for rows that pass the other tests.
  if ((tipoOrigine == QLatin1String("ODC") || tipoOrigine == QLatin1String("OAF")) &&
      !s("FILIDESTDOC_ORIGINE").isNull() &&
      s("FILIDESTDOC_ORIGINE").toLongLong() == testa("FILIDESTDOC").toLongLong() &&
      s("QTAEVASA").toDouble() < s("QTA").toDouble() &&
      FlagDisimpegna(dm_, testa("TIPODOC").toString(), disimpegna) == QLatin1String("S"))
    Dett.SetValue("PROVENIENZA", progr_riga);
  // 5.
  const QString tipo = testa("TIPODOC").toString();
  Dett.SetValue("AGE", testa("AGE"));
  Dett.SetValue("PROVV", testa("PROVVBASE"));
  // Based on the total copied from the source. For a row with an item it is worked out again
  // below, once the new prices are known.
  Dett.SetValue("IMPORTOPROVV",
                Arrotondato(Dett.Value("TOTPARZ").toDouble() * testa("PROVVBASE").toDouble() / 100, 2));
  Dett.SetValue("MAG", "PRI");
  Dett.SetValue("SELEZIONATO", "N");
  Dett.SetValue("ANNO", testa("COMPETENZA"));
  Dett.SetValue("LTIPODOC", tipo);
  Dett.SetValue("ODC", tipo == QLatin1String("ODC") ? "S" : "N");
  Dett.SetValue("OAF", tipo == QLatin1String("OAF") ? "S" : "N");
  if (!testa("FORZAIVA").toString().isEmpty()) Dett.SetValue("CODIVAART", testa("FORZAIVA"));
  // The copied row's own account wins here, and the head's only fills a blank. A manual row
  // differs: there the head's account is written whenever there is one.
  if (Dett.Value("CONTABILITA").toString().isEmpty() &&
      !testa("CONTROPARTITA").toString().isEmpty())
    Dett.SetValue("CONTABILITA", testa("CONTROPARTITA"));
  if (!testa("CONTROPARTITA_DESCR").toString().isEmpty())
    Dett.SetValue("CONTABILITA_DESCR", testa("CONTROPARTITA_DESCR"));
  // The source's delivery date is the one that stays, replacing today's date set above.
  Dett.SetValue("DATACONSEGNA", s("DATACONSEGNA"));
  // 6.
  const qint64 articolo = Dett.Value("ARTICOLO").toLongLong();
  if (articolo > 0) {
    // The source's own prices need nothing of the item.
    QueryDataSet art(connessione());
    // With a negative `_listino` this query is never opened, so that branch must not read the
    // item.
    if (_listino >= 0) Leggi(art, QStringLiteral("Select * from ARTICOLI where PROGRESSIVO=:P0"), {articolo});
    const auto a = [&art](const char* c) { return art.Value(QLatin1String(c)).toDouble(); };
    // A quantity of 0 pieces counts as one piece.
    const double przqta = _listino >= 0 && a("PRZQTA") != 0 ? a("PRZQTA") : 1.0;
    const double qta = Dett.Value("QTA").toDouble();
    if (_listino < 0) {
      for (const char* c : {"PREZZO", "SCONTO1", "SCONTO2", "SCONTO3", "PREZZONETTO",
                            "COSTONETTOUNIT", "TOTCOSTO"})
        Dett.SetValue(QLatin1String(c), s(c));
    } else if (_listino > 0) {
      // The head's LISTINO completes the column name: "2" reads PV2. When the item table has no
      // such column the price is 0.
      const QString campo = QStringLiteral("PV") + testa("LISTINO").toString().trimmed();
      const double prezzo = art.HasField(campo) ? Arrotondato(art.Value(campo).toDouble(), 5) : 0;
      Dett.SetValue("PREZZO", prezzo);
      // A list price is already net, so the discounts are cleared and PREZZONETTO repeats PREZZO.
      for (const char* c : {"SCONTO1", "SCONTO2", "SCONTO3"}) Dett.SetValue(QLatin1String(c), 0);
      Dett.SetValue("PREZZONETTO", prezzo);
      if (dm_.DragCosto) {
        Dett.SetValue("COSTONETTOUNIT", s("COSTONETTOUNIT"));
        Dett.SetValue("TOTCOSTO", s("TOTCOSTO"));
      } else {
        // The item's cost covers PRZQTA pieces: 12.00 for 100 pieces makes 0.12 each.
        const double costo = a("COSTONETTISSIMO") / przqta;
        Dett.SetValue("COSTONETTOUNIT", costo);
        Dett.SetValue("TOTCOSTO", Importo(qta, costo));
      }
      // Called before the total is computed, since special terms may change the prices just set.
      // It works on the current row of TMemDett(), not on the parameter, so `Dett` must be that
      // table and stand on the new row.
      ProcessaArticoliFissi();
    } else {
      Dett.SetValue("PREZZO", a("COSTOLORDO") / przqta);
      // Five item discounts are merged into each of the first two row discounts, which leaves the
      // third at 0. The net price below is not derived from them: it comes straight from
      // COSTONETTISSIMO.
      Dett.SetValue("SCONTO1", ScontoComposto(a("SCONTOF1"), a("SCONTOF2"), a("SCONTOF3"),
                                              a("SCONTOF4"), a("SCONTOF5"), 0));
      Dett.SetValue("SCONTO2", ScontoComposto(a("SCONTOE1"), a("SCONTOE2"), a("SCONTOE3"),
                                              a("SCONTOE4"), a("SCONTOE5"), 0));
      Dett.SetValue("SCONTO3", 0);
      const double netto = a("COSTONETTISSIMO") / przqta;
      Dett.SetValue("PREZZONETTO", netto);
      Dett.SetValue("COSTONETTOUNIT", netto);
      Dett.SetValue("TOTCOSTO", Importo(qta, netto));
    }
    // Quantity and net price are read back from the row instead of from local variables, because
    // the branches above, and the special terms, set them there.
    const double totparz = Importo(Dett.Value("QTA").toDouble(), Dett.Value("PREZZONETTO").toDouble());
    Dett.SetValue("TOTPARZ", totparz);
    if (!testa("FORZAIVA").toString().isEmpty()) Dett.SetValue("CODIVAART", testa("FORZAIVA"));
    Dett.SetValue("MOVMAG", testa("MOVMAG"));
    if (tipo == QLatin1String("ODC")) Dett.SetValue("ODC", "S");
    if (tipo == QLatin1String("OAF")) Dett.SetValue("OAF", "S");
    Dett.SetValue("AGE", testa("AGE"));
    const double provv = testa("PROVVBASE").toDouble();
    Dett.SetValue("PROVV", provv);
    Dett.SetValue("IMPORTOPROVV", Arrotondato(provv * totparz / 100, 2));
    // A row with an item goes to the head's destination warehouse, while one without an item keeps
    // the PRI set earlier.
    Dett.SetValue("MAG", testa("MAGAZZINO_DEST"));
    Dett.SetValue("LTIPODOC", tipo);
  }
  // 7.
  if (autopost && !Dett.Post())
    throw ErroreDati(QStringLiteral("Riga non registrata: ") +
                     (errore_.isEmpty() ? Dett.UltimoErrore() : errore_));
}

// Reads the drag text, then imports its rows one at a time, each posted before the next is read.
// Text of another kind than `tabella_txt` changes nothing. An error stops the import at that row,
// and the rows already posted stay in `Dett`.
void TDMDocumento_RK::ImportaRigheDocumentoFromXML(const QString& tabella_txt, MemTable& Testa,
                                                   MemTable& Dett, const QVariant& xmlstring,
                                                   int listino, bool metti_riferimento) {
  // 1, 5: undone on every path.
  ImportazioneInCorso guardia(Testa, Dett);
  // 2.
  const QList<RigaTrascinata> righe = RigheTrascinate(xmlstring.toString(), tabella_txt);
  if (righe.isEmpty()) return;
  // 3.
  RichiestaAvanzamento richiesta;
  richiesta.titolo = QStringLiteral("Importazione righe doc.");
  richiesta.massimo = static_cast<int>(righe.size());
  // May come back null, hence the test before each use.
  const std::unique_ptr<Avanzamento> barra = interazione().ApriAvanzamento(richiesta);
  // 4.
  bool prima = true;
  for (const RigaTrascinata& r : righe) {
    // Only the first row's document is named, so the reference line speaks for the whole drag.
    if (prima && metti_riferimento) {
      QueryDataSet origine(connessione());
      Leggi(origine,
            QStringLiteral("Select D.*, T.DESCRIZIONE as DESCRTIPODOC from DOCT D left join "
                           "TIPODOCEM T on T.CODICE=D.TIPODOC where D.PROGRESSIVO=:P0"),
            {r.riftesta});
      const auto o = [&origine](const char* c) { return origine.Value(QLatin1String(c)).toString(); };
      const QString data = formatoData(origine.Value("DATAEMISS").toDate());
      QString testo = QStringLiteral("Rif.to ") + o("DESCRTIPODOC") + QStringLiteral(" nr. ");
      // Purchase types show CODICE alone. The others show NUMERAZIONE, followed by CODICE in
      // brackets when there is one: 12 and A5 give "12 (A5)", and 12 alone gives "12".
      if (Acquisto(o("TIPODOC_FLAG")))
        testo += o("CODICE");
      else if (!o("CODICE").isEmpty())
        testo += o("NUMERAZIONE") + QStringLiteral(" (") + o("CODICE") + QStringLiteral(")");
      else
        testo += o("NUMERAZIONE");
      testo += QStringLiteral(" del ") + data;
      // Zeros let InserisciRigaManuale fill in the row number, the date and the head's agent.
      QVariantList valori(19, 0);
      valori[1] = QStringLiteral("G");
      valori[2] = testo;
      // Text places are emptied, because a 0 left there would be stored as a value.
      for (int i : {4, 9, 14, 15, 16, 17}) valori[i] = QString();
      valori[18] = QStringLiteral("N");
      // Posted at once so that the imported rows are numbered after it: with 20 as the last
      // number, the reference gets 30 and the first row 40.
      InserisciRigaManuale(Testa, Dett, valori, true);
    }
    prima = false;
    ImportaRigaDocumento(Testa, Dett, r.progressivo, listino, true);
    if (barra) barra->Avanza();
  }
  if (barra) barra->Chiudi();
}

// Looks for special terms for the current row: first a fixed condition in FORZAVOCI, then, only if
// none applies, a discount in SCONTI. Either one marks the row with PRZFISSO and ends with
// CalcolaPrzQta, which must follow the changes. Has_Articoli_A_Prezzo_Bloccato and CATMERC_CLI
// must already suit the head's holder, as each switches its own search on or off.
void TDMDocumento_RK::ProcessaArticoliFissi() {
  MemTable& riga = *TMemDett();
  const QSqlDatabase db = connessione();
  const QVariant articolo = riga.Value("ARTICOLO");
  const auto testa = [this](const char* c) { return ValoreTesta(c); };
  // 1.
  if (Has_Articoli_A_Prezzo_Bloccato) {
    // a.
    QList<qint64> commesse;
    for (const QString& pezzo : testa("COMMESSA").toString().trimmed().split(QLatin1Char('.')))
      commesse << pezzo.trimmed().toLongLong();
    // c. The document's date: emission, else creation.
    const QVariant data = testa("DATAEMISS").isNull() ? testa("DATACREAZ") : testa("DATAEMISS");
    const QString tipo = testa("TIPODOC").toString();
    // b. From the most specific owner: the job itself, its parents, then the holder; for each,
    // the document's type before "*". The first level that has a condition wins.
    QList<QPair<qint64, qint64>> proprietari;  // (CLIFOR, CANTIERE)
    // Walked backwards, since the last part of the code is the job itself. Job 12.40.7 for holder
    // 55 is tried as (0,7), (0,40), (0,12) and then (55,0).
    for (auto it = commesse.crbegin(); it != commesse.crend(); ++it) proprietari.append({0, *it});
    proprietari.append({testa("FILIDESTDOC").toLongLong(), 0});
    for (const auto& [clifor, cantiere] : proprietari) {
      for (const QString& t : {tipo, QStringLiteral("*")}) {
        QueryDataSet q(db);
        // Both ends of the validity period count as inside it. When several conditions fit at one
        // level, the lowest ID is used.
        Leggi(q,
              QStringLiteral("Select * from FORZAVOCI where TIPO='F' and ARTICOLO=:P0 and "
                             "DAL<=:P1 and AL>=:P2 and CLIFOR=:P3 and CANTIERE=:P4 and "
                             "TIPODOC=:P5 order by ID"),
              {articolo, data, data, clifor, cantiere, t});
        if (q.IsEmpty()) continue;
        // d.
        if (q.Value("PREZZO").toDouble() != 0) riga.SetValue("PREZZO", q.Value("PREZZO"));
        // A 0 in the condition leaves the row's value alone. A discount that is set replaces all
        // three, so the old second and third do not add to it.
        if (q.Value("SCONTO").toDouble() != 0) {
          riga.SetValue("SCONTO1", q.Value("SCONTO"));
          riga.SetValue("SCONTO2", 0);
          riga.SetValue("SCONTO3", 0);
        }
        if (q.Value("COSTO").toDouble() != 0) riga.SetValue("COSTONETTOUNIT", q.Value("COSTO"));
        riga.SetValue("PRZFISSO", "S");
        CalcolaPrzQta();
        return;
      }
    }
  }
  // 2.
  if (CATMERC_CLI.isEmpty() || articolo.toLongLong() <= 0) return;
  QueryDataSet art(db);
  Leggi(art, QStringLiteral("Select FAMSCO from ARTICOLI where PROGRESSIVO=:P0"), {articolo});
  if (art.IsEmpty()) return;
  const QString famiglia = testa("TIPODOC_FLAG").toString();
  QueryDataSet sconti(db);
  // Fetches exact and "*" entries together, and the loop below ranks them. The order by
  // PROGRESSIVO decides between entries of equal rank.
  Leggi(sconti,
        QStringLiteral("Select * from SCONTI where FAMSCO_ART=:P0 and (CATMERC_CLI=:P1 or "
                       "CATMERC_CLI='*') and (TIPODOC_FLAG=:P2 or TIPODOC_FLAG='*') "
                       "order by FAMSCO_ART, PROGRESSIVO"),
        {art.Value("FAMSCO"), CATMERC_CLI, famiglia});
  if (sconti.IsEmpty()) return;
  // c. 1 both exact, 2 family exact and any category, 3 any family and the category, 4 any.
  int migliore = 5;
  // The worst rank is 4 and the search starts from 5, so the first record is always taken and the
  // bookmark is valid by the time it is used.
  DataSet::Bookmark scelto = DataSet::BookmarkNullo;
  for (bool r = sconti.First(); r; r = sconti.Next()) {
    const bool famigliaEsatta = sconti.Value("TIPODOC_FLAG").toString() != QLatin1String("*");
    const bool categoriaEsatta = sconti.Value("CATMERC_CLI").toString() != QLatin1String("*");
    const int rango = famigliaEsatta ? (categoriaEsatta ? 1 : 2) : (categoriaEsatta ? 3 : 4);
    // Strictly less, so the first of two equals stays. An exact family with any category (2) beats
    // any family with the exact category (3).
    if (rango < migliore) {
      migliore = rango;
      scelto = sconti.GetBookmark();
    }
  }
  sconti.GotoBookmark(scelto);
  // d.
  riga.SetValue("SCONTO1", sconti.Value("SC1"));
  riga.SetValue("SCONTO2", sconti.Value("SC2"));
  riga.SetValue("SCONTO3", sconti.Value("SC3"));
  riga.SetValue("PRZFISSO", "S");
  CalcolaPrzQta();
}

// Offers to store the current row as a standing condition of the holder, a type A record in
// FORZAVOCI. The row itself is only read. Nothing is written until the question has been answered
// and the amount confirmed.
void TDMDocumento_RK::ProcessaCondizioniCliente() {
  MemTable& riga = *TMemDett();
  const QSqlDatabase db = connessione();
  const QVariant articolo = riga.Value("ARTICOLO");
  const QVariant cliente = ValoreTesta("FILIDESTDOC");
  // 1.
  QueryDataSet esiste(db);
  // The search ignores document type and dates, so one type A condition for this item and holder
  // is enough to skip the question.
  Leggi(esiste,
        QStringLiteral("Select ID from FORZAVOCI where TIPO='A' and ARTICOLO=:P0 and CLIFOR=:P1"),
        {articolo, cliente});
  if (!esiste.IsEmpty()) return;
  // 2.
  const int risposta = interazione().Messaggio(
      QStringLiteral("Si desidera impostare come condizione predefinita l'inserimento automatico "
                     "di:\r") +
          riga.Value("CODCOMPOSTO").toString() + QStringLiteral("\r") +
          riga.Value("DESCRIZIONE").toString().left(50) + QStringLiteral("\r") +
          QStringLiteral("in OGNI documento di tipo:") + QStringLiteral("\r") +
          ValoreTesta("_DESCRTIPODOC").toString(),
      TMDomanda, QStringLiteral("Sì;No"));
  // The second button is "No", so the order of the captions must agree with this test.
  if (risposta == PrimoPulsante + 1) return;
  // 3.
  QVariant importo;
  // Proposes the row's net price. Any result but 1 leaves without storing anything, and the
  // confirmed amount comes back as the first element of a list.
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Numero), QStringLiteral("Importo: "),
                    InputNumero(FormatoNumero::Decimale), QVariant(),
                    QVariantList{riga.Value("PREZZONETTO")}, importo, true) != 1)
    return;
  // 4.
  QSqlQuery q(db);
  q.prepare(QStringLiteral(
      "insert into FORZAVOCI (ID, CLIFOR, CANTIERE, TIPO, DOVE, TIPODOC, ARTICOLO, COMUNICAZIONE, "
      "QTA, PREZZO, SCONTO, NOTAINTERNA, PRZFISSO, CALCOLALO, STAMPALO, COSTO, DAL, AL) "
      "values (0, ?, 0, 'A', 'I', ?, ?, ?, 1, ?, 0, '', 'S', 'S', 'S', 0, ?, ?)"));
  // Bound by position, so this order must follow the question marks in the statement. The wide
  // dates keep the condition valid for any ordinary document date.
  const QVariantList valori = {cliente,
                               ValoreTesta("TIPODOC"),
                               articolo,
                               riga.Value("DESCRIZIONE"),
                               importo.toList().value(0).toDouble(),
                               QDate(2000, 1, 1),
                               QDate(2100, 1, 1)};
  for (int k = 0; k < valori.size(); ++k) q.bindValue(k, valori[k]);
  if (!q.exec()) throw ErroreDati(TestoErrore(q.lastError()));
}

}  // namespace orv
