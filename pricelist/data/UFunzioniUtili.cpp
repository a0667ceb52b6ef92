/*
 * Works out rounded prices and percentages, composes dates, splits delimited text, copies rows
 * between datasets and writes them out as a workbook or a text file. The price figures share
 * RoundMioListini, so its tolerance and modes decide their last digit. Row copies pass through
 * SpostaRecord, which hands each field to TrasfCampo; a rule on which fields travel, set there,
 * holds for QueryToMemTable, DataSetToMemTable and ClonaMemTable alike. Both copy loops switch the
 * target's controls off, post row by row, cancel a row that fails and switch the controls on again
 * before returning. Apart from two constant tables built on first use, nothing is kept here
 * between calls.
 */
#include "pricelist/data/UFunzioniUtili.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <array>
#include <cmath>
#include <memory>

#include "core/util/CopiaDataSet.h"
#include "core/util/DatePeriodi.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/Query.h"
#include "core/util/TestiListe.h"
#include "platform/CanaleProgramma.h"
#include "platform/Codifica.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/Zip.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

// --- prices, discounts and rounding ---------------------------------------------------------

namespace {
// 10 to the power, as std::pow gives it; the common powers worked out once (every price of a
// list is rounded).
double potenzaDi10(int esponente) {
  constexpr int kMassimo = 12;
  // The table is filled on the first call and only read afterwards. Index 0 holds 10^-12, so the
  // exponent is shifted by 12: -2 is found at index 10. Exponents beyond 12 either way fall back
  // to std::pow.
  static const auto potenze = [] {
    std::array<double, 2 * kMassimo + 1> p{};
    for (int e = -kMassimo; e <= kMassimo; ++e) p[size_t(e + kMassimo)] = std::pow(10.0, e);
    return p;
  }();
  return esponente >= -kMassimo && esponente <= kMassimo ? potenze[size_t(esponente + kMassimo)]
                                                          : std::pow(10.0, esponente);
}
}  // namespace

// Scales the value so that the wanted digit becomes the unit, rounds to a whole number and scales
// back. 1.125 with 2 decimals becomes 112.5: "d" gives 1.12, "e" and "v" give 1.13. With -1
// decimals 1234 becomes 123.4, and "v" gives 1230.
void RoundMioListini(double& valore, int decimali, const QString& modo) {
  constexpr double tolleranza = 1e-7;
  double x = valore;
  if (decimali != 0) x *= potenzaDi10(decimali);
  // Fractions keep the sign of the value.
  const double intero = std::trunc(x);
  double frazione = x - intero;
  // Scaling in binary can leave a tiny remainder above a whole number. It is dropped before the
  // mode is looked at, or "e" would raise a price that is already round by a whole step.
  if (std::fabs(frazione) < tolleranza) {
    x = intero;
    frazione = 0;
  }
  const bool sopra = std::fabs(frazione) > tolleranza;
  if (x >= 0) {
    if (modo == QLatin1String("d")) x = intero;
    else if (modo == QLatin1String("e") && sopra) x = intero + 1;
    else if (modo == QLatin1String("v") && sopra) x = std::trunc(x + 0.5);
  } else {
    // Below zero "d" still means towards the smaller number, so here it is the mode that steps
    // away from the truncated part: -112.5 gives -113 with "d" and -112 with "e". "v" works on the
    // absolute value, so -112.5 gives -113, the mirror of 112.5.
    if (modo == QLatin1String("d") && sopra) x = intero - 1;
    else if (modo == QLatin1String("e")) x = intero;
    else if (modo == QLatin1String("v") && sopra) x = -std::trunc(std::fabs(x) + 0.5);
  }
  if (decimali != 0) x *= potenzaDi10(-decimali);
  valore = x;
}

double Percentuale(double parte, double totale) {
  double a = parte * 100.0 / totale;
  // A zero total makes the floating-point division infinite or NaN instead of stopping the
  // program; the test catches both, 0 out of 0 included.
  if (!std::isfinite(a)) return 100.0;
  RoundMioListini(a, 2, QStringLiteral("v"));
  return a;
}

// Takes c as the base: from 80 to 100, Percentuale gives 125 and the result is 25; from 100 to 80
// it is -20. With c at 0 Percentuale answers 100, so the difference comes out as 0.
double Scostamento(double c, double r) {
  if (r == c) return 0.0;
  const double v = Percentuale(r, c) - 100.0;
  return std::isfinite(v) ? v : 0.0;
}

// A gross of 200 and a net of 150 give 25. A net above the gross gives a negative discount: 100
// and 110 give -10.
double CalcSconto(double clordo, double cnetto) {
  double a = 100.0 - cnetto * 100.0 / clordo;
  if (!std::isfinite(a)) return 0.0;
  RoundMioListini(a, 2, QStringLiteral("v"));
  return a;
}

double CalcPrezzoVariato(double oldprezzo, const QString& segno, double variazione, int decimali,
                         const QString& tipo) {
  // The variation is left unrounded and only the final price is rounded, so the rounding happens
  // once. 50 with "-" and 10 percent gives d = 5 and a price of 45.
  const double d = oldprezzo * variazione / 100.0;
  double a = segno == QLatin1String("+") ? oldprezzo + d : oldprezzo - d;
  RoundMioListini(a, decimali, tipo);
  return a;
}

// --- dates ----------------------------------------------------------------------------------

QDate ComponiData(int giorno, int mese, int anno) {
  if (mese == 0) {
    mese = 12;
  } else if (mese > 12) {
    // The year must be moved before the month is reduced, since both use the original month: month
    // 14 of 2023 becomes month 2 of 2024.
    anno += mese / 12;
    mese = mese % 12 == 0 ? 12 : mese % 12;
  }
  const QString testo = GiornoDueCifre(giorno == 0 ? 1 : giorno) + '/' + MeseDueCifre(mese) + '/' +
                        AnnoStr(anno);
  // Going through text lets QDate check the calendar: day 31 of month 2 comes back as an invalid
  // date and does not roll over into March.
  return QDate::fromString(testo, QStringLiteral("dd/MM/yyyy"));
}

// An invalid date does not give an empty text: QDate answers 0 for its year, month and day, and
// those zeros are what gets written.
QString DataInFormatoISO(const QDate& data) {
  return RiempiZeri(QString::number(data.year()), 4) + '-' +
         RiempiZeri(QString::number(data.month()), 2) + '-' +
         RiempiZeri(QString::number(data.day()), 2);
}

// --- strings --------------------------------------------------------------------------------

void EstraiStringaChar(QString& s, QChar c, QString& token) {
  token.clear();
  if (s.isEmpty()) return;
  // Without this case a lone delimiter would be cut as an empty token at position 0; the outcome
  // is the same, but text with blanks around the delimiter is settled here in one step.
  if (s.trimmed() == QString(c)) {
    s.clear();
    return;
  }
  const qsizetype pos = s.indexOf(c);
  if (pos < 0) {
    token = s.trimmed();
    s.clear();
    return;
  }
  token = s.left(pos).trimmed();
  s = s.mid(pos + 1).trimmed();
}

// Works on its own copy of the text and adds to `lista` without clearing it. Each pass removes at
// least the delimiter or empties the text, so the loop ends. "A;;B" gives "A", "" and "B"; "A;"
// gives just "A"; ";" alone gives one empty entry.
bool EstraiStringaCharToStringList(QString s, QChar c, QStringList& lista) {
  QString token;
  while (!s.isEmpty()) {
    EstraiStringaChar(s, c, token);
    lista << token;
  }
  return true;
}

// Compares with the plain characters instead of using QChar::isDigit, which would also let through
// the digits of other scripts. Signs, points and blanks are refused.
bool SoloCaratteriAmmessi(const QString& s) {
  for (const QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// --- queries and memory tables -------------------------------------------------------------------

bool EseguiQuery(const QString& sql, const QSqlDatabase& db, bool transazionePropria) {
  Q_UNUSED(transazionePropria);
  return EseguiSQL(sql, db);
}

bool LeggiValoreQuery(const QString& sql, const QSqlDatabase& db, const QString& campo,
                      QVariant& valore, int& righe) {
  return LeggiValoreSQL(sql, 1, 1, db, campo, righe, valore);
}

// The position counts in the target, and the source field is looked up by name, so the two
// datasets may order their fields differently. A field the source lacks keeps whatever the target
// row already holds. Mind the flags: here `trasf_look` comes before `trasf_old`, in SpostaRecord
// after it, and swapped booleans compile without a word.
void TrasfCampo(DataSet& destinazione, const DataSet& origine, int posizione, bool trasf_look,
                bool trasf_old) {
  if (posizione < 0 || posizione >= destinazione.FieldCount()) return;
  const CampoDataSet& campo = destinazione.Field(posizione);
  if (campo.Calcolato) return;
  // The prefixes are tested on the capitalised name, so "OldPrezzo" counts as an OLD field too.
  const QString nome = campo.Nome.toUpper();
  if (!trasf_old && nome.startsWith(QLatin1String("OLD"))) return;
  if (!trasf_look && nome.startsWith(QLatin1String("LOOK"))) return;
  const int sorgente = origine.FindField(campo.Nome);
  if (sorgente < 0) return;
  destinazione.SetValue(posizione, origine.Value(sorgente));
}

bool SpostaRecord(DataSet& destinazione, DataSet& origine, bool cancellaOrigine, bool trasf_old,
                  bool trasf_look, bool do_autopost, int nriga) {
  if (!destinazione.Active() && !destinazione.Open()) return false;
  // A target already in edit or insert state receives the values in that same row, and nothing is
  // appended. A caller wanting a new row must post or cancel the pending one first.
  if (destinazione.State() != StatoDataSet::Modifica &&
      destinazione.State() != StatoDataSet::Inserimento && !destinazione.Append())
    return false;
  for (int i = 0; i < destinazione.FieldCount(); ++i)
    TrasfCampo(destinazione, origine, i, trasf_look, trasf_old);
  if (nriga != 0) destinazione.SetValue(QStringLiteral("NRIGA"), nriga);
  // The post comes before the deletion, so a refused row is still in the source. The target then
  // stays in its editing state, and the caller has to call Cancel, as both copy loops do.
  if (do_autopost && !destinazione.Post()) return false;
  if (cancellaOrigine) origine.Delete();
  return true;
}

namespace {

// Uses the caller's interaction object when there is one, else the active one, so the public
// functions can take a null pointer.
Interazione& di(Interazione* i) { return i ? *i : InterazioneAttiva(); }

std::unique_ptr<Avanzamento> gauge(Interazione& interazione, const QString& caption,
                                   int massimo) {
  RichiestaAvanzamento r;
  r.titolo = caption.isEmpty() ? QStringLiteral("Trasferimento in corso...") : caption;
  r.massimo = massimo < 1 ? 1 : massimo;
  return interazione.ApriAvanzamento(r);
}

}  // namespace

bool QueryToMemTable(const QString& sql, const QSqlDatabase& db, MemTable& tabella,
                     const OpzioniCopia& o, Interazione* interazione) {
  QueryDataSet query(db);
  query.SetSQL(sql);
  for (int i = 0; i < o.parametri.size(); ++i)
    query.SetParametro(QStringLiteral("P%1").arg(i), o.parametri[i]);
  if (!query.Open()) return false;
  const bool contare = !o.senzaAvanzamento || o.barra;
  // Rows are counted only when a window or a bar may need the figure. Otherwise 1 stands in, which
  // stays under the threshold of 100 below.
  const int righe = contare ? query.RecordCount() : 1;
  std::unique_ptr<Avanzamento> finestra;
  if (righe > 100 && !o.senzaAvanzamento) finestra = gauge(di(interazione), {}, righe - 1);
  if (o.etichetta && !o.testoEtichetta.isEmpty()) *o.etichetta = o.testoEtichetta;
  if (righe > 100 && o.barra) {
    o.barra->ImpostaMassimo(righe);
    o.barra->ImpostaPosizione(0);
  }
  // The structure is replaced while the table is closed, and it has to happen before the opening
  // below, so that the table opens with the query's fields.
  if (o.trasfStruttura) {
    tabella.Close();
    tabella.CopiaStruttura(query);
  }
  if (!tabella.Active() && !tabella.Open()) return false;
  // From here to EnableControls there must be no early return, or the controls would stay
  // disabled. That is why a failed row leaves by `ok` and break.
  tabella.DisableControls();
  if (o.svuota) {
    tabella.Close();
    tabella.Open();
  }
  DataSet::Bookmark primoCopiato = DataSet::BookmarkNullo;
  bool ok = true;
  for (query.First(); !query.Eof(); query.Next()) {
    // The flags mean: keep the source row, copy OLD fields, skip LOOK fields, post at once, leave
    // NRIGA alone. The first row that fails ends the copy, and the rows posted before it remain in
    // the table.
    if (!SpostaRecord(tabella, query, false, true, false, true, 0)) {
      tabella.Cancel();
      ok = false;
      break;
    }
    if (o.vaiPrimoCopiato && primoCopiato == DataSet::BookmarkNullo)
      primoCopiato = tabella.GetBookmark();
    if (finestra) finestra->Avanza();
    if (o.barra) o.barra->Avanza();
  }
  // The order settles which option wins when several are set: the first copied row over the last
  // row, and the last over the first.
  if (o.vaiPrimo) tabella.First();
  if (o.vaiUltimo) tabella.Last();
  if (primoCopiato != DataSet::BookmarkNullo) tabella.GotoBookmark(primoCopiato);
  tabella.EnableControls();
  if (finestra) finestra->Chiudi();
  return ok;
}

void DataSetToMemTable(MemTable& destinazione, DataSet& origine, bool trasf_look, bool trasf_old,
                       Avanzamento* barra, bool finestra, const QString& caption,
                       Interazione* interazione) {
  if (!destinazione.Active() && !destinazione.Open()) return;
  if (!origine.Active() && !origine.Open()) return;
  const int righe = origine.RecordCount();
  std::unique_ptr<Avanzamento> g;
  if (finestra && righe > 100) g = gauge(di(interazione), caption, righe - 1);
  if (barra) {
    barra->ImpostaMassimo(righe);
    barra->ImpostaPosizione(0);
  }
  destinazione.DisableControls();
  for (origine.First(); !origine.Eof(); origine.Next()) {
    // Unlike QueryToMemTable, a row that fails is cancelled and the copy goes on with the next.
    // The function returns nothing, so a caller who must know has to compare the row counts.
    if (!SpostaRecord(destinazione, origine, false, trasf_old, trasf_look, true, 0))
      destinazione.Cancel();
    if (g) g->Avanza();
    if (barra) barra->Avanza();
  }
  destinazione.EnableControls();
  if (g) g->Chiudi();
  if (barra) barra->ImpostaPosizione(barra->Massimo());
}

bool CaricaListaDaQuery(const QString& sql, const QSqlDatabase& db, QStringList& lista,
                        const QString& campo, bool primaVuota, bool pulisci) {
  // The query is read into a list of its own, so a failure leaves `lista` untouched even when
  // `pulisci` is set.
  QStringList letti;
  if (!ListaDaSQL(db, sql, campo, letti)) return false;
  if (pulisci) lista.clear();
  if (primaVuota) {
    lista << QString();
    // Empty texts are taken out of the new values only, so the single blank entry comes first:
    // "A", "", "B" become "", "A", "B". Entries `lista` already held are not filtered.
    letti.removeAll(QString());
  }
  lista << letti;
  return true;
}

// The fields are created as plain data fields because TrasfCampo skips calculated targets; this
// way the calculated values are copied as well. Copying moves the source's cursor, so its place is
// kept in a bookmark and restored.
std::unique_ptr<MemTable> ClonaMemTable(MemTable& origine, bool copiaRighe) {
  auto copia = std::make_unique<MemTable>();
  for (const CampoDataSet& c : origine.Fields())
    copia->AggiungiCampo(c.Nome, c.Tipo, c.Dimensione, c.Decimali, false);
  copia->Open();
  if (copiaRighe) {
    const DataSet::Bookmark segno = origine.GetBookmark();
    DataSetToMemTable(*copia, origine, true, true);
    if (segno != DataSet::BookmarkNullo) origine.GotoBookmark(segno);
    copia->First();
  }
  return copia;
}

void QueryLocaleToMemTable(MemTable& origine, MemTable& destinazione, const QString& sql) {
  FiltraMemTable(origine, destinazione, sql, true);
}

bool EseguiQueryLocale(MemTable& dataset, const QString& sql, const QVariant& valori,
                       const QVariant& tipi, QVariant& campi, bool eventi) {
  // The type of `campi` picks the branch, and only a QVariantList asks for values back. Names
  // passed as a QStringList have another type and would run as a plain statement. The names are
  // overwritten only on success.
  if (campi.metaType().id() != QMetaType::QVariantList)
    return EseguiSQLSuDataSet(dataset, sql, valori, tipi, eventi);
  QVariantList risultato = campi.toList();
  const bool ok = EseguiSQLSuDataSet(dataset, sql, valori, tipi, risultato, eventi);
  if (ok) campi = risultato;
  return ok;
}

// --- exports ----------------------------------------------------------------------------------

bool MemTableToXLS(MemTable& tabella, QString& cartella, bool apri, const QString& nomeFile,
                   Interazione* interazione) {
  Interazione& chi = di(interazione);
  if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) cartella = cartellaDesktop();
  // The name actually written may differ from the one asked for, so the save, the opening and the
  // message all use `file`.
  const QString file = NomeFileExcelScritto(
      QDir(cartella).filePath(nomeFile.isEmpty() ? QStringLiteral("ESPORTATO.XLS") : nomeFile));

  const TabellaEsportazione dati = TabellaDaDataSet(tabella);
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Esportazione...");
  r.massimo = int(dati.righe.size());
  const std::unique_ptr<Avanzamento> g = chi.ApriAvanzamento(r);
  CartellaExcel excel;
  excel.nuova(QStringLiteral("Foglio1"));
  FoglioExcel& foglio = *excel.foglioAttivo();
  for (int c = 0; c < dati.colonne.size(); ++c) foglio.impostaCella(1, c + 1, dati.colonne[c].toUpper());
  // Cells count from 1 and row 1 holds the headings, so data row 0 goes to sheet row 2.
  for (int riga = 0; riga < dati.righe.size(); ++riga) {
    const QVariantList& valori = dati.righe[riga];
    for (int c = 0; c < valori.size(); ++c) foglio.impostaCella(riga + 2, c + 1, valori[c]);
    g->Avanza();
  }
  // The old file stays until the new one is complete: a failed save loses nothing.
  const bool salvato = excel.salva(file);
  g->Chiudi();
  if (!salvato) {
    chi.Messaggio(QStringLiteral("Esportazione non riuscita."), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  if (apri)
    chi.MostraFile(file);
  else
    chi.Messaggio(QStringLiteral("File creato: ") + file, TMInformazione, QStringLiteral("Ok"));
  return true;
}

namespace {

enum class ClasseCampo { Testo, Reale, Data, Intero, Memo };

// Decides how a field is written in the text export. Types not listed are treated as text and go
// through QVariant::toString.
ClasseCampo classeDi(TipoDato t) {
  switch (t) {
    case TipoDato::Reale:
    case TipoDato::Decimale: return ClasseCampo::Reale;
    case TipoDato::Data:
    case TipoDato::DataOra: return ClasseCampo::Data;
    case TipoDato::Intero:
    case TipoDato::Intero64: return ClasseCampo::Intero;
    case TipoDato::Memo:
    case TipoDato::Blob: return ClasseCampo::Memo;
    default: return ClasseCampo::Testo;
  }
}

// Gives the width of the headings. The value loop of EsportaDataSetTesto writes the text, real and
// integer widths out again (the field's size, 20 and 10), so a change here needs the same change
// there.
int larghezza(const CampoDataSet& c) {
  switch (classeDi(c.Tipo)) {
    case ClasseCampo::Testo: return c.Dimensione;
    case ClasseCampo::Reale: return 20;
    case ClasseCampo::Data: return 8;
    case ClasseCampo::Intero:
    case ClasseCampo::Memo: return 10;
  }
  return 10;
}

// Serves only as a filter: the exported columns keep the dataset's order, not this one. Names are
// compared exactly, so a field named in lower case is left out.
const QStringList& colonneStandard() {
  static const QStringList c{
      "SIGLA",       "CODICE",     "EAN",           "EANCONFEZIONE", "DESCRIZIONE", "UM",
      "NPEZZI",      "PRZPUBBLICO", "SCACC",        "PRZNETTOBASE",  "SCEACC",      "PRZNETTISSIMO",
      "RAEE",        "QTARAEE",    "PRODUTTORE",    "PESORAME",      "VALRAME",     "COD_FAMSCO",
      "COD_FAMSTAT", "NLISTINO",   "DESCLISTINO",   "DATAVAR",       "DATADECOR",   "ULTAGGIORNAMENTO"};
  return c;
}

}  // namespace

bool EsportaDataSetTesto(DataSet& dataset, const QString& file, const QString& tipo,
                         const QString& delimitatore, const QString& qualificatore,
                         bool soloStandard) {
  if (!dataset.Active()) return false;
  const bool fisso = tipo == QLatin1String("TXT");
  QList<int> colonne;
  for (int i = 0; i < dataset.FieldCount(); ++i)
    if (!soloStandard || colonneStandard().contains(dataset.Field(i).Nome)) colonne << i;
  // A qualifier inside a value is doubled, so that the cell still ends where it should.
  auto tra = [&qualificatore](QString v) {
    if (!qualificatore.isEmpty()) v.replace(qualificatore, qualificatore + qualificatore);
    return qualificatore + v + qualificatore;
  };
  QString testo;
  for (int i : colonne) {
    const CampoDataSet& c = dataset.Field(i);
    const QString nome = c.Nome.trimmed();
    if (fisso)
      testo += nome.left(larghezza(c)).leftJustified(larghezza(c), u' ');
    else
      testo += (classeDi(c.Tipo) == ClasseCampo::Testo ? tra(nome) : nome) + delimitatore;
  }
  testo += QStringLiteral("\r\n");
  // The place is restored before the file is opened, so the failures further down return with the
  // cursor and the controls already in order.
  const DataSet::Bookmark segno = dataset.GetBookmark();
  dataset.DisableControls();
  for (dataset.First(); !dataset.Eof(); dataset.Next()) {
    for (int i : colonne) {
      const CampoDataSet& c = dataset.Field(i);
      const QVariant v = dataset.Value(i);
      switch (classeDi(c.Tipo)) {
        case ClasseCampo::Testo: {
          const QString t = v.toString().trimmed();
          // In fixed width a text longer than its field is cut to keep the next column in place:
          // with size 6, "tubo" gets two blanks and "raccordo" becomes "raccor".
          testo += fisso ? t.leftJustified(c.Dimensione, u' ', c.Dimensione > 0) : tra(t) + delimitatore;
          break;
        }
        case ClasseCampo::Reale: {
          const QString t = formatoNumero(v.toDouble(), 5, false);
          testo += fisso ? t.rightJustified(20, u' ') : t + delimitatore;
          break;
        }
        case ClasseCampo::Data: {
          const QString t = v.isNull() ? QString() : formatoData(v.toDate());
          testo += fisso ? t : t + delimitatore;
          break;
        }
        case ClasseCampo::Intero: {
          const QString t = v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong());
          testo += fisso ? t.rightJustified(10, u' ') : t + delimitatore;
          break;
        }
        case ClasseCampo::Memo:
          testo += fisso ? QStringLiteral(" ") : qualificatore + qualificatore + delimitatore;
          break;
      }
    }
    testo += QStringLiteral("\r\n");
  }
  if (segno != DataSet::BookmarkNullo) dataset.GotoBookmark(segno);
  dataset.EnableControls();
  // The whole text is ready before the file is touched. QSaveFile writes to a temporary file and
  // puts it in place only at commit, so a short write leaves the earlier file as it was.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  const QByteArray dati = codificaWindows1252(testo);
  if (out.write(dati) != dati.size()) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

// --- files and messages -----------------------------------------------------------------------

QString GetSpecialFolder(int csidl) {
  switch (csidl) {
    case 0: return GetCartellaSpeciale(QStringLiteral("DESKTOP"));
    case 26: return GetCartellaSpeciale(QStringLiteral("APPDATA"));
    default: return {};
  }
}

void FaiLD(const QString& percorsoConMaschera, QStringList& lista) {
  ElencoFile(percorsoConMaschera, lista);
}

bool EstraiTutto(const QString& archivio, const QString& cartella) {
  return estraiZip(archivio, cartella);
}

int InviaMessaggioATutti(quint32 numero) {
  if (numero == 0) return 0;
  int prese = 0;
  // A window that does not take the message is simply not counted, and the others are still tried.
  for (const QString& classe : CanaleProgramma::classiInAscolto())
    if (CanaleProgramma::invia(classe, numero, QByteArrayLiteral("1"))) ++prese;
  return prese;
}

// Here 0 means success, the reverse of InviaMessaggioATutti, where 0 means that no window took the
// message. Command 5 with value 42 is sent as kind 1029 with the text "42".
int InviaMessaggioInt(const QString& classeFinestra, int comando, qint64 valore) {
  constexpr quint32 WmUser = 1024;
  return CanaleProgramma::invia(classeFinestra, WmUser + quint32(comando),
                                QByteArray::number(valore))
             ? 0
             : 1;
}

}  // namespace orv
