/*
 * Turns a quote file into offer documents in two stages. PreImportXQ5 asks for the customer, the
 * main job code, the structure and the way to spread costs, then fills DOC_XQ5, finds or creates
 * the jobs and shares the general costs among them. CreaDocumentiXQ5 afterwards writes a document
 * for each run of rows with the same job. The in-memory tables, somme_, tipo_struct and tipo_ripa
 * carry state between the steps, so their order matters. An error thrown during the table work
 * ends in Annulla, which empties DOC_XQ5.
 */
#include "einvoice/PreventivoXQ5.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <stdexcept>

#include "core/bindings/LetturaXML.h"
#include "core/config/Configurazione.h"
#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/ControlliFiscali.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "jobs/QueryDati.h"
#include "platform/Codifica.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/RecordFissi.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// The quote's head: the first line of the quote file.
const TracciatoFisso& TracciatoTestata() {
  // Each entry is a name, a first column counted from 1 and a length. The names are also the keys
  // of Testata::campi and are quoted in kSpese, so a rename has to reach both. TRASPORTO_PREZZO
  // ends at 630 + 15 - 1 = 644, the record length.
  static const TracciatoFisso t(
      {{"COMMESSA", 1, 25},          {"RAGSOC", 26, 50},          {"INDIRIZZO", 76, 40},
       {"CAP", 116, 5},              {"CITTA", 121, 40},          {"TELEFONO", 161, 20},
       {"DESCRIZIONE", 201, 70},     {"ORE", 286, 10},            {"TRASPORTO_COSTO", 375, 15},
       {"CANTIERE_COSTO", 390, 15},  {"MANO_COSTO", 405, 15},     {"MANO_PREZZO", 420, 15},
       {"PROGETTO_COSTO", 435, 15},  {"MURARIE_COSTO", 450, 15},  {"ATTREZZI_COSTO", 465, 15},
       {"SICUREZZA", 480, 15},       {"SPESE_GENERALI", 495, 15}, {"TRASFERTE", 540, 15},
       {"KM", 555, 15},              {"PROGETTO_PREZZO", 570, 15}, {"CANTIERE_PREZZO", 585, 15},
       {"MURARIE_PREZZO", 600, 15},  {"ATTREZZI_PREZZO", 615, 15}, {"TRASPORTO_PREZZO", 630, 15}},
      644);
  return t;
}

// Every further line: one line of the quote.
const TracciatoFisso& TracciatoRiga() {
  static const TracciatoFisso t({{"FASE", 21, 40},
                                 {"TIPO", 101, 1},
                                 {"CODICE", 102, 20},
                                 {"PREZZO", 122, 20},
                                 {"QTA", 142, 15},
                                 {"LISTINO", 157, 16},
                                 {"COSTO", 213, 20},
                                 {"CAPITOLO", 233, 30}},
                                262);
  return t;
}

// The twin's chapter lines.
const TracciatoFisso& TracciatoCapitolo() {
  static const TracciatoFisso t({{"IDCAP", 1, 40}, {"DESCR_CAP", 41, 100}, {"TIPO", 141, 1}}, 141);
  return t;
}

// The general costs of a head in the order they are spread: kind, letter, description, the head's
// cost and price fields (no price: cost only).
struct SpesaGenerale {
  // Goes into TIPO_INT, and so selects the special item and the entry of kSenzaArticolo.
  int tipo;
  const char* lettera;
  const char* descrizione;
  const char* costo;
  const char* prezzo;
};
// Kinds 9 and 10 share the letter F, so tipo and not the letter tells them apart. All kinds here
// are above 1; rows read from the file with such kinds are deleted before these are added.
constexpr SpesaGenerale kSpese[] = {
    {2, "T", "TRASPORTO", "TRASPORTO_COSTO", "TRASPORTO_PREZZO"},
    {3, "C", "CANTIERI", "CANTIERE_COSTO", "CANTIERE_PREZZO"},
    {5, "P", "PROGETTAZIONE", "PROGETTO_COSTO", "PROGETTO_PREZZO"},
    {4, "X", "OPERE MURARIE", "MURARIE_COSTO", "MURARIE_PREZZO"},
    {6, "A", "ATTREZZATURE", "ATTREZZI_COSTO", "ATTREZZI_PREZZO"},
    {7, "S", "SICUREZZA", "SICUREZZA", nullptr},
    {8, "G", "SPESE GENERALI", "SPESE_GENERALI", nullptr},
    {9, "F", "TRASFERTE", "TRASFERTE", nullptr},
    {10, "F", "KM", "KM", nullptr},
};

// A document row without an item: its text and unit, by kind.
struct TestoSenzaArticolo {
  const char* testo;
  const char* um;
};
// Indexed by TIPO_INT, so the order is fixed: 0 is a price-list item, 1 labour, 2 to 10 the kinds
// of kSpese. The null text of entry 0 makes CreaDocumentiXQ5 write the price list and code
// instead.
constexpr TestoSenzaArticolo kSenzaArticolo[] = {
    {nullptr, "PZ"},
    {"*** ARTICOLO NON IMPOSTATO: \"MANODOPERA\"", "H"},
    {"*** ARTICOLO NON IMPOSTATO: \"TRASPORTO\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"CANTIERE\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"OPERE-MURARIE\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"PROGETTAZIONE\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"ATTREZZATURE\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"SICUREZZA\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"SPESE GENERALI\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"TRASFERTE\"", "AC"},
    {"*** ARTICOLO NON IMPOSTATO: \"VIAGGI (KM)\"", "AC"},
};

// An error that empties DOC_XQ5: its reason is told.
struct ImportazioneAnnullata : std::runtime_error {
  explicit ImportazioneAnnullata(const QString& motivo)
      : std::runtime_error(motivo.toStdString()), motivo(motivo) {}
  QString motivo;
};

// The dots of a path give its level: 0 for the main job, 2 for "C100.A.B".
int Punti(const QString& s) { return int(s.count(u'.')); }

// The separator keeps pairs apart that would join to the same text, such as "AB" with "C" and "A"
// with "BC".
QString ChiaveArticolo(const QString& listino, const QString& codice) {
  return listino + u'\x1f' + codice;
}

double Arrotonda2(double v) {
  RoundMio(v, 2, QStringLiteral("V"));
  return v;
}

// Upper-cases every text field of the row; with `npunti`, NPUNTI := the dots of COMMESSA (or of
// IDCAP in the chapters).
void PreparaTabella(MemTable& t, const QString& campoPunti) {
  // The hook keeps campoPunti by value because it runs long after this function has returned.
  // Since stored texts become upper case, lookups in these tables pass upper-case keys. NPUNTI is
  // derived here on each post and needs no assignment elsewhere.
  t.BeforePost = [campoPunti](DataSet& d) {
    for (int i = 0; i < d.FieldCount(); ++i)
      if (d.Field(i).Tipo == TipoDato::Testo && !d.Value(i).isNull())
        d.SetValue(i, d.Value(i).toString().toUpper());
    if (!campoPunti.isEmpty() && d.HasField(QStringLiteral("NPUNTI")))
      d.SetValue(QStringLiteral("NPUNTI"), Punti(d.Value(campoPunti).toString()));
    return true;
  };
}

QStringList Elementi(const QString& percorso) {
  return percorso.split(u'.', Qt::SkipEmptyParts);
}

// The answer may come as a list or as a plain value. An empty list gives an invalid value and sets
// ok to false.
int Scelta(const QVariant& v, bool* ok) {
  const QVariant primo = v.typeId() == QMetaType::QVariantList ? v.toList().value(0) : v;
  return primo.toInt(ok);
}

// Whole numbers lose their decimals: a cell holding 12.0 becomes "12", so a code typed as a number
// can match the text of a path element.
QString TestoCella(const QVariant& v) {
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    if (d == double(qint64(d))) return QString::number(qint64(d));
  }
  return v.toString().trimmed();
}

}  // namespace

// The comma separates thousands and the point decimals: "1,234.50" gives 1234.5. Empty or
// unreadable text gives 0, not an error.
double NumeroXQ5(QStringView testo) {
  QString t = testo.toString();
  t.remove(u',');
  t = t.trimmed();
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? v : 0;
}

// The position in the list is the value of tipo_struct, which PercorsoCommessaXQ5 and
// GetDescrCommessa test by number; entries must not be reordered.
const QStringList& StruttureXQ5() {
  static const QStringList s{
      QStringLiteral("Commessa unica"),
      QStringLiteral("Commessa / sottocomm. liv. 1 / sottocomm. liv. 2"),
      QStringLiteral("Commessa / sottocomm. liv. 1 / sottocomm. liv. 2 / lavorazioni "),
      QStringLiteral("Commessa / sottocomm. ad ogni liv."),
      QStringLiteral("Commessa / sottocomm. ad ogni liv. / lavorazioni"),
      QStringLiteral("Commessa / lavorazioni"),
      QStringLiteral("Commessa / sottocomm. liv. 1 / lavorazioni")};
  return s;
}

// The position is the value of tipo_ripa: 0 by hours, 1 by cost, 2 in equal parts, 3 all on the
// main job, as CalcolaPercentuali tests them.
const QStringList& RipartizioniXQ5() {
  static const QStringList r{QStringLiteral("In base al tempo di installazione"),
                             QStringLiteral("In base all'importo dei lavori"),
                             QStringLiteral("In parti uguali "),
                             QStringLiteral("Tutto sulla commessa di primo livello")};
  return r;
}

// With main code C100, chapter A.B.C and phase 1.LAV, the chapter prefix is at most A.B. Structure
// 1 gives C100.A.B, 2 gives C100.A.B.LAV, 5 gives C100.LAV and 6 gives C100.A.LAV; 0 gives C100
// alone.
QString PercorsoCommessaXQ5(const QString& principale, int struttura, const QString& capitolo,
                            const QString& fase) {
  // The chapter's prefix never holds the path's last element.
  const auto prefisso = [&capitolo](int n) {
    QStringList e = Elementi(capitolo);
    if (!e.isEmpty()) e.removeLast();
    return QStringList(e.mid(0, n)).join(u'.');
  };
  const QString lavorazione = Elementi(fase).value(1);
  QStringList parti{principale};
  switch (struttura) {
    case 1: parti << prefisso(2); break;
    case 2: parti << prefisso(2) << lavorazione; break;
    case 3: parti << prefisso(8); break;
    case 4: parti << prefisso(8) << lavorazione; break;
    case 5: parti << lavorazione; break;
    case 6: parti << prefisso(1) << lavorazione; break;
    default: break;
  }
  // Empty parts would leave double dots in the path, and each dot counts as a level.
  parti.removeAll(QString());
  return parti.join(u'.');
}

struct ImportazionePreventivoXQ5::Testata {
  QHash<QString, QString> campi;
  double ore = 0, costoOrario = 0, prezzoOrario = 0;
  // Converts the raw text on each call; a name that is not in campi gives 0.
  double numero(const char* nome) const { return NumeroXQ5(campi.value(QLatin1String(nome))); }
};

// Declares the columns once; PreImportXQ5 opens the tables. COMMESSA holds the path of the job and
// COMMESSA_OV its CANTIERI id as text.
ImportazionePreventivoXQ5::ImportazionePreventivoXQ5(TDM_RK& dm)
    : dm_(dm), articoli_(dm), scaricamenti_(dm) {
  DOC_XQ5.setObjectName(QStringLiteral("DOC_XQ5"));
  DOC_XQ5.AggiungiCampo(QStringLiteral("NRIGA"), TipoDato::Intero);
  DOC_XQ5.AggiungiCampo(QStringLiteral("TIPO"), TipoDato::Testo, 1);
  DOC_XQ5.AggiungiCampo(QStringLiteral("TIPO_INT"), TipoDato::Intero);
  DOC_XQ5.AggiungiCampo(QStringLiteral("LISTINO"), TipoDato::Testo, 50);
  DOC_XQ5.AggiungiCampo(QStringLiteral("CODICE"), TipoDato::Testo, 50);
  DOC_XQ5.AggiungiCampo(QStringLiteral("DESCR"), TipoDato::Testo, 50);
  for (const char* c : {"QTA", "COSTOUN", "COSTOTOT", "PRZUN", "PRZTOT"})
    DOC_XQ5.AggiungiCampo(QLatin1String(c), TipoDato::Reale);
  DOC_XQ5.AggiungiCampo(QStringLiteral("COMMESSA"), TipoDato::Testo, 250);
  DOC_XQ5.AggiungiCampo(QStringLiteral("COMMESSA_OV"), TipoDato::Testo, 250);
  DOC_XQ5.AggiungiCampo(QStringLiteral("NPUNTI"), TipoDato::Intero);
  PreparaTabella(DOC_XQ5, QStringLiteral("COMMESSA"));

  CAP_XQ5.setObjectName(QStringLiteral("CAP_XQ5"));
  CAP_XQ5.AggiungiCampo(QStringLiteral("IDCAP"), TipoDato::Testo, 40);
  CAP_XQ5.AggiungiCampo(QStringLiteral("DESCR_CAP"), TipoDato::Testo, 100);
  CAP_XQ5.AggiungiCampo(QStringLiteral("NPUNTI"), TipoDato::Intero);
  PreparaTabella(CAP_XQ5, QStringLiteral("IDCAP"));

  FASI_XQ5.setObjectName(QStringLiteral("FASI_XQ5"));
  FASI_XQ5.AggiungiCampo(QStringLiteral("IDFASE"), TipoDato::Testo, 40);
  FASI_XQ5.AggiungiCampo(QStringLiteral("DESCR_FASE"), TipoDato::Testo, 100);
  PreparaTabella(FASI_XQ5, QString());

  Percentuali.setObjectName(QStringLiteral("Percentuali"));
  Percentuali.AggiungiCampo(QStringLiteral("COMMESSA"), TipoDato::Testo, 250);
  Percentuali.AggiungiCampo(QStringLiteral("COMMESSA_OV"), TipoDato::Testo, 250);
  Percentuali.AggiungiCampo(QStringLiteral("PERC"), TipoDato::Reale);
  Percentuali.AggiungiCampo(QStringLiteral("NPUNTI"), TipoDato::Intero);
  PreparaTabella(Percentuali, QStringLiteral("COMMESSA"));
}

void ImportazionePreventivoXQ5::ChiudiTabelle() {
  for (MemTable* t : {&DOC_XQ5, &CAP_XQ5, &FASI_XQ5, &Percentuali}) t->Close();
}

// somme_ is cleared with the rows because its bookmarks would point at rows that no longer exist.
// The other three tables keep their content until the next import.
void ImportazionePreventivoXQ5::Annulla(const QString& motivo) {
  DOC_XQ5.SetIndexFieldNames(QString());
  DOC_XQ5.EmptyTable();
  somme_.clear();
  dm_.interazione().Messaggio(QStringLiteral("Importazione preventivo annullata: ") + motivo,
                              TMErrore, QStringLiteral("Ok"));
}

bool ImportazionePreventivoXQ5::LeggiTestata(const QStringList& righe, Testata& t) {
  const TracciatoFisso& tr = TracciatoTestata();
  // value(0) gives an empty text for an empty list, so a missing first line and a blank one meet
  // the same test.
  const QString& prima = righe.value(0);
  if (prima.trimmed().isEmpty()) {
    Annulla(QStringLiteral("la prima riga del preventivo (intestazione) è vuota o manca."));
    return false;
  }
  for (int i = 0; i < tr.campi().size(); ++i)
    t.campi.insert(tr.campi().at(i).nome, tr.valore(prima, i).toString());
  for (const char* c : {"COMMESSA", "DESCRIZIONE"})
    t.campi[QLatin1String(c)] = t.campi.value(QLatin1String(c)).toUpper();
  t.ore = t.numero("ORE");
  // The hours divide the labour totals below. With 40 hours, a MANO_COSTO of 1000 gives 25 an
  // hour.
  if (t.ore == 0) {
    Annulla(QStringLiteral("le ore di installazione dell'intestazione sono 0."));
    return false;
  }
  t.costoOrario = Arrotonda2(t.numero("MANO_COSTO") / t.ore);
  t.prezzoOrario = Arrotonda2(t.numero("MANO_PREZZO") / t.ore);
  return true;
}

void ImportazionePreventivoXQ5::PreImportXQ5(const QString& file) {
  // 1.
  for (MemTable* m : {&DOC_XQ5, &CAP_XQ5, &FASI_XQ5, &Percentuali}) {
    // CreaCommesse leaves an index set on DOC_XQ5 from an earlier import; it is removed before the
    // table is refilled.
    m->SetIndexFieldNames(QString());
    if (!m->Active()) m->Open();
    m->EmptyTable();
  }
  somme_.clear();
  ultimaRiga_ = 0;
  if (!QFileInfo::exists(file)) return;
  // 2.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    Annulla(QStringLiteral("impossibile leggere il file ") + file);
    return;
  }
  const QStringList righe = decodificaTesto(f.readAll()).split(u'\n');
  QStringList pulite;
  pulite.reserve(righe.size());
  // Blank lines stay in, so index 0 is still the head even when it is blank, and LeggiTestata can
  // tell.
  for (const QString& r : righe) pulite << (r.endsWith(u'\r') ? r.chopped(1) : r);
  Testata t;
  if (!LeggiTestata(pulite, t)) return;
  // 3. A chooser that showed nothing (none here, or already open) is told; a cancel is not.
  const int scelto = dm_.SelezionaSoggetto(
      QVariantList{true, false, false, false, false, false}, t.campi.value("RAGSOC"),
      t.campi.value("TELEFONO"), QString(), t.campi.value("CITTA"), t.campi.value("CAP"),
      t.campi.value("INDIRIZZO"));
  if (scelto == 0)
    Annulla(QStringLiteral("la selezione del cliente non è disponibile (finestra dei soggetti "
                           "assente o già aperta)."));
  // 6 is the answer that confirms a customer. Any other value ends here with empty tables.
  if (scelto != 6) return;
  QVariant valori;
  // The chooser leaves the record as XML in RisultatoModale; the first value taken from it is read
  // as the customer's number, and 0 stops the import.
  dm_.GetSoggettoFromXMLSoggetti(valori, dm_.RisultatoModale.toString());
  const qint64 cliente = valori.toList().value(0).toString().trimmed().toLongLong();
  if (cliente == 0) return;
  // 4.
  QVariant risposta;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Testo), QStringLiteral("Codice commessa principale"),
                    QVariant(), QVariant(), QVariantList{t.campi.value("COMMESSA")}, risposta,
                    true) != 1)
    return;
  const QVariant testo =
      risposta.typeId() == QMetaType::QVariantList ? risposta.toList().value(0) : risposta;
  const QString principale = testo.toString().trimmed().toUpper();
  tipo_struct = -1;
  // A dot would add a level: the main job must have level 0, and the element before the first dot
  // of a path has to be the whole main code.
  if (principale.isEmpty() || principale.contains(u'.')) {
    Annulla(principale.isEmpty()
                ? QStringLiteral("il codice commessa principale è vuoto.")
                : QStringLiteral("il codice commessa principale non può contenere il punto."));
    return;
  }
  // 5.
  bool ok = false;
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Opzioni),
                    QStringLiteral("Seleziona struttura commessa/sottocommesse"), StruttureXQ5(),
                    QVariant(), QVariantList{0}, risposta, true) != 1)
    return;
  const int struttura = Scelta(risposta, &ok);
  // The index must fit the list before it goes into tipo_struct, because the later steps branch on
  // it without checking.
  if (!ok || struttura < 0 || struttura >= StruttureXQ5().size()) return;
  tipo_struct = struttura;
  // 6.
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Opzioni),
                    QStringLiteral("Imposta modalità di ripartizione spese "
                                   "generali/progettazione/etc..."),
                    RipartizioniXQ5(), QVariant(), QVariantList{1}, risposta, true) != 1)
    return;
  const int ripartizione = Scelta(risposta, &ok);
  if (!ok || ripartizione < 0 || ripartizione >= RipartizioniXQ5().size()) return;
  tipo_ripa = ripartizione;

  // Chapters and phases are read before the jobs are created, as GetDescrCommessa takes the
  // descriptions from them. An exception can skip an EnableControls; the loop after the handlers
  // undoes what is still disabled.
  try {
    // 7.
    const QFileInfo info(file);
    LeggiCapitoliXQ5(trovaFile(info.absolutePath(), info.completeBaseName() + QStringLiteral(".QVS")));
    LeggiFasiXQ5();
    // 8.
    LeggiRigheXQ5(pulite, t, principale);
    // 9.
    CreaCommesse(t, principale, cliente);
    // 10.
    DOC_XQ5.EseguiComandoLocale(QStringLiteral("DELETE FROM DATASET WHERE TIPO_INT > 1"), {}, false);
    // The rows of kinds above 1 have just been deleted, and somme_ held bookmarks of such rows.
    // The deletion had to wait for CreaCommesse: their jobs already stand in Percentuali and can
    // receive a share of the costs.
    somme_.clear();
    // 11.
    CalcolaPercentuali(cliente);
    // 12.
    AggiungiSpeseGenerali(t);
    DOC_XQ5.First();
  } catch (const ImportazioneAnnullata& e) {
    Annulla(e.motivo);
  } catch (const ErroreDati& e) {
    Annulla(e.testo());
  }
  while (DOC_XQ5.ControlsDisabled()) DOC_XQ5.EnableControls();
}

void ImportazionePreventivoXQ5::LeggiCapitoliXQ5(const QString& gemello) {
  QFile f(gemello);
  // Without a twin CAP_XQ5 stays empty and the chapter jobs take their codes as descriptions.
  if (gemello.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
  const TracciatoFisso& tr = TracciatoCapitolo();
  const int id = tr.indice(QStringLiteral("IDCAP")), descr = tr.indice(QStringLiteral("DESCR_CAP"));
  for (QString riga : decodificaTesto(f.readAll()).split(u'\n')) {
    if (riga.endsWith(u'\r')) riga.chop(1);
    // The size test must come first, since at(140) needs 141 characters.
    if (riga.size() < 141 || (riga.at(140) != u'C' && riga.at(140) != u'S')) continue;
    CAP_XQ5.Append();
    CAP_XQ5.SetValue(QStringLiteral("IDCAP"), tr.valore(riga, id).toString());
    CAP_XQ5.SetValue(QStringLiteral("DESCR_CAP"), tr.valore(riga, descr).toString());
    CAP_XQ5.Post();
  }
}

void ImportazionePreventivoXQ5::LeggiFasiXQ5() {
  const QString cartella =
      QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("Configurazioni"));
  QDir().mkpath(cartella);
  // A sheet already in the folder wins over a download, and .xls over .xlsx.
  QString foglio = trovaFile(cartella, QStringLiteral("LAVORAZIONI.xls"));
  if (!QFileInfo::exists(foglio)) foglio = trovaFile(cartella, QStringLiteral("LAVORAZIONI.xlsx"));
  if (!QFileInfo::exists(foglio)) {
    const QString indirizzo =
        IniLeggiValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("XQ5"),
                       QStringLiteral("IndirizzoLavorazioni"), QString())
            .trimmed();
    // No address configured: the import goes on, and the phases are described by their codes.
    if (indirizzo.isEmpty()) return;
    QStringList estratti;
    if (!scaricamenti_.DoDownload_and_Unzip(indirizzo,
                                            QDir(cartella).filePath(QStringLiteral("LAVORAZIONI.zip")),
                                            nullptr, -1, QString(), 0, 0, estratti))
      return;
    // The sheet the archive brought; the folder holds the user's other settings too.
    foglio.clear();
    // The name is compared without its extension and without regard to case; with several matches
    // the last one is used.
    for (const QString& e : estratti)
      if (QFileInfo(e).completeBaseName().compare(QLatin1String("LAVORAZIONI"), Qt::CaseInsensitive) == 0)
        foglio = e;
    if (foglio.isEmpty()) return;
  }
  CartellaExcel xls;
  QString motivo;
  // Unlike a sheet that is absent, one that cannot be read cancels the import.
  if (!xls.apri(foglio, &motivo))
    throw ImportazioneAnnullata(QStringLiteral("foglio delle lavorazioni non leggibile (") + foglio +
                                QStringLiteral("): ") + motivo);
  const FoglioExcel& s = xls.foglio(1);
  // Row 1 is skipped; column 1 is the code and column 2 the description.
  for (int r = 2; r <= s.ultimaRiga(); ++r) {
    FASI_XQ5.Append();
    FASI_XQ5.SetValue(QStringLiteral("IDFASE"), TestoCella(s.cella(r, 1)));
    FASI_XQ5.SetValue(QStringLiteral("DESCR_FASE"), TestoCella(s.cella(r, 2)));
    FASI_XQ5.Post();
  }
}

// Unit values come in and both totals are worked out here: 3 at a cost of 12.5 gives COSTOTOT
// 37.5. An empty commessa_ov is filled in by CreaCommesse. On return DOC_XQ5 stands on the new
// row, which SommaRigaXQ5 needs for its bookmark.
void ImportazionePreventivoXQ5::AggiungiRigaXQ5(const QString& commessa, const QString& tipo,
                                                int tipo_int, const QString& commessa_ov,
                                                double qta, double costoun, double przun,
                                                const QString& descr, const QString& codice,
                                                const QString& listino) {
  DOC_XQ5.Append();
  DOC_XQ5.SetValue(QStringLiteral("NRIGA"), NuovaRiga());
  DOC_XQ5.SetValue(QStringLiteral("COMMESSA"), commessa);
  DOC_XQ5.SetValue(QStringLiteral("COMMESSA_OV"), commessa_ov);
  DOC_XQ5.SetValue(QStringLiteral("TIPO"), tipo);
  DOC_XQ5.SetValue(QStringLiteral("TIPO_INT"), tipo_int);
  DOC_XQ5.SetValue(QStringLiteral("QTA"), qta);
  DOC_XQ5.SetValue(QStringLiteral("COSTOUN"), costoun);
  DOC_XQ5.SetValue(QStringLiteral("PRZUN"), przun);
  DOC_XQ5.SetValue(QStringLiteral("COSTOTOT"), CalcolaImporto(costoun, qta, 2, QStringLiteral("V")));
  DOC_XQ5.SetValue(QStringLiteral("PRZTOT"), CalcolaImporto(przun, qta, 2, QStringLiteral("V")));
  DOC_XQ5.SetValue(QStringLiteral("DESCR"), descr);
  DOC_XQ5.SetValue(QStringLiteral("CODICE"), codice);
  DOC_XQ5.SetValue(QStringLiteral("LISTINO"), listino);
  // A refused row cancels the whole import, so that no partial quote remains.
  if (!DOC_XQ5.Post()) throw ImportazioneAnnullata(DOC_XQ5.UltimoErrore());
}

void ImportazionePreventivoXQ5::SommaRigaXQ5(const QString& commessa, const QString& tipo,
                                             int tipo_int, double qta, double costoun,
                                             double przun) {
  // Upper case on both parts, as PreparaTabella stores them, so that spellings that differ in case
  // fall on one row.
  const QString chiave = commessa.toUpper() + u'\x1f' + tipo.toUpper();
  const auto trovata = somme_.constFind(chiave);
  if (trovata == somme_.constEnd()) {
    AggiungiRigaXQ5(commessa, tipo, tipo_int, QString(), qta, costoun, przun, QString(), QString(),
                    QString());
    somme_.insert(chiave, DOC_XQ5.GetBookmark());
    return;
  }
  DOC_XQ5.GotoBookmark(*trovata);
  DOC_XQ5.Edit();
  // The unit cost and price of the first line stay. Totals are worked out again from the summed
  // quantity: 2 and 3 hours at 25 give 5 and 125. Labour lines all have the same rates, those of
  // the head.
  const double nuova = DOC_XQ5.Value(QStringLiteral("QTA")).toDouble() + qta;
  DOC_XQ5.SetValue(QStringLiteral("QTA"), nuova);
  DOC_XQ5.SetValue(QStringLiteral("COSTOTOT"),
                   CalcolaImporto(DOC_XQ5.Value(QStringLiteral("COSTOUN")).toDouble(), nuova, 2,
                                  QStringLiteral("V")));
  DOC_XQ5.SetValue(QStringLiteral("PRZTOT"),
                   CalcolaImporto(DOC_XQ5.Value(QStringLiteral("PRZUN")).toDouble(), nuova, 2,
                                  QStringLiteral("V")));
  if (!DOC_XQ5.Post()) throw ImportazioneAnnullata(DOC_XQ5.UltimoErrore());
}

void ImportazionePreventivoXQ5::LeggiRigheXQ5(const QStringList& righe, const Testata& t,
                                              const QString& principale) {
  const TracciatoFisso& tr = TracciatoRiga();
  const int fase = tr.indice("FASE"), tipo = tr.indice("TIPO"), codice = tr.indice("CODICE"),
            prezzo = tr.indice("PREZZO"), qta = tr.indice("QTA"), listino = tr.indice("LISTINO"),
            costo = tr.indice("COSTO"), capitolo = tr.indice("CAPITOLO");
  // Kept across lines: a line whose letter is not in kLettere takes the kind of the line before
  // it, or 0 at the start.
  int tipo_int = 0;
  DOC_XQ5.DisableControls();
  for (int i = 1; i < righe.size(); ++i) {
    const QString& riga = righe.at(i);
    if (riga.trimmed().isEmpty()) continue;
    const QString lettera = tr.valore(riga, tipo).toString().toUpper();
    // The position of the letter is the kind: M 0, O 1, T 2, C 3, X 4, P 5.
    static const QString kLettere = QStringLiteral("MOTCXP");
    const int trovato = lettera.size() == 1 ? int(kLettere.indexOf(lettera.at(0))) : -1;
    if (trovato >= 0) tipo_int = trovato;
    const QString percorso =
        PercorsoCommessaXQ5(principale, tipo_struct, tr.valore(riga, capitolo).toString().toUpper(),
                            tr.valore(riga, fase).toString().toUpper());
    const double quantita = NumeroXQ5(tr.valore(riga, qta));
    double przun = NumeroXQ5(tr.valore(riga, prezzo));
    double costoun = NumeroXQ5(tr.valore(riga, costo));
    // Labour ignores the line's own price and cost and uses the hourly rates from LeggiTestata.
    if (tipo_int == 1) {
      przun = t.prezzoOrario;
      costoun = t.costoOrario;
    }
    // Kind 0 keeps one row per line, with its code and price list. The rest is summed per path and
    // letter.
    if (tipo_int == 0)
      AggiungiRigaXQ5(percorso, lettera, tipo_int, QString(), quantita, costoun, przun, QString(),
                      tr.valore(riga, codice).toString().toUpper(),
                      tr.valore(riga, listino).toString().toUpper());
    else
      SommaRigaXQ5(percorso, lettera, tipo_int, quantita, costoun, przun);
  }
  DOC_XQ5.EnableControls();
}

// One row per pair of path and id. An existing one is left alone unless imponi is true;
// CreaCommesse passes false with 0, while the choice of the main job alone passes true with 1.
void ImportazionePreventivoXQ5::ScriviPercentuale(const QString& commessa,
                                                  const QString& commessa_ov, double perc,
                                                  bool imponi) {
  if (Percentuali.Locate(QStringLiteral("COMMESSA;COMMESSA_OV"),
                         QVariantList{commessa.toUpper(), commessa_ov.toUpper()})) {
    if (!imponi) return;
    Percentuali.Edit();
  } else {
    Percentuali.Append();
    Percentuali.SetValue(QStringLiteral("COMMESSA"), commessa);
    Percentuali.SetValue(QStringLiteral("COMMESSA_OV"), commessa_ov);
  }
  Percentuali.SetValue(QStringLiteral("PERC"), perc);
  if (!Percentuali.Post()) throw ImportazioneAnnullata(Percentuali.UltimoErrore());
}

void ImportazionePreventivoXQ5::CreaCommesse(const Testata& t, const QString& principale,
                                             qint64 cliente) {
  // Every job of the quote or none: a database failure leaves the tree as it was.
  InTransazione(dm_.Connessione, [&] {
    // Caches the ids, so each path is looked up in the database once even when many rows share it.
    QHash<QString, qint64> trovate;
    // The main job comes first with the description from the head; created later as a parent, it
    // would get one from GetDescrCommessa.
    trovate.insert(principale, GetIDCommessa(principale, t.campi.value("DESCRIZIONE"), cliente));
    // Fewer dots first, so a parent path that has rows of its own is created before the paths
    // under it. Editing COMMESSA_OV in the walk does not move a row, because it is no part of the
    // index.
    DOC_XQ5.SetIndexFieldNames(QStringLiteral("NPUNTI;COMMESSA"));
    DOC_XQ5.DisableControls();
    for (bool ok = DOC_XQ5.First(); ok && !DOC_XQ5.Eof(); ok = DOC_XQ5.Next()) {
      const QString commessa = DOC_XQ5.Value(QStringLiteral("COMMESSA")).toString().toUpper();
      auto id = trovate.constFind(commessa);
      if (id == trovate.constEnd())
        id = trovate.insert(commessa,
                            GetIDCommessa(commessa, GetDescrCommessa(commessa).toUpper(), cliente));
      const QString ov = QString::number(*id);
      DOC_XQ5.Edit();
      DOC_XQ5.SetValue(QStringLiteral("COMMESSA_OV"), ov);
      if (!DOC_XQ5.Post()) throw ImportazioneAnnullata(DOC_XQ5.UltimoErrore());
      // Gives each job a row with share 0; CalcolaPercentuali fills in the figures.
      ScriviPercentuale(commessa, ov, 0, false);
    }
    DOC_XQ5.EnableControls();
  });
}

void ImportazionePreventivoXQ5::CalcolaPercentuali(qint64 cliente) {
  // The sums per job path, and over every row.
  QHash<QString, double> perCommessa;
  double totale = 0;
  const bool ore = tipo_ripa == 0;
  if (tipo_ripa == 0 || tipo_ripa == 1) {
    // Asks the in-memory table, not the main database. After the deletion in PreImportXQ5 only
    // kinds 0 and 1 are left, so the cost sum covers just those.
    QSqlQuery q(DOC_XQ5.Connessione());
    q.prepare(ore ? QStringLiteral("SELECT COMMESSA, SUM(QTA) FROM DATASET WHERE TIPO_INT = 1 "
                                   "GROUP BY COMMESSA")
                  : QStringLiteral("SELECT COMMESSA, SUM(COSTOTOT) FROM DATASET GROUP BY COMMESSA"));
    if (!q.exec()) throw ImportazioneAnnullata(QStringLiteral("somme delle commesse non calcolate."));
    while (q.next()) {
      perCommessa.insert(q.value(0).toString(), q.value(1).toDouble());
      totale += q.value(1).toDouble();
    }
    if (totale == 0)
      throw ImportazioneAnnullata(
          ore ? QStringLiteral("il preventivo non ha ore di manodopera su cui ripartire le spese.")
              : QStringLiteral("il preventivo non ha costi su cui ripartire le spese."));
  }
  const int righe = Percentuali.RecordCount();
  if (tipo_ripa == 2 && righe == 0)
    throw ImportazioneAnnullata(QStringLiteral("nessuna commessa su cui ripartire le spese."));
  if (tipo_ripa == 3) {
    // Every path begins with the main code: the first row's tells it.
    const QString principale =
        Percentuali.First()
            ? Elementi(Percentuali.Value(QStringLiteral("COMMESSA")).toString()).value(0)
            : QString();
    if (principale.isEmpty())
      throw ImportazioneAnnullata(QStringLiteral("nessuna commessa su cui ripartire le spese."));
    // The main job exists since CreaCommesse, so this finds its id and the empty description is
    // not written.
    const QString ov = QString::number(GetIDCommessa(principale, QString(), cliente));
    // The other jobs keep their share of 0, so AggiungiSpeseGenerali passes them over.
    ScriviPercentuale(principale, ov, 1, true);
    return;
  }
  for (bool ok = Percentuali.First(); ok && !Percentuali.Eof(); ok = Percentuali.Next()) {
    // 30 of 40 hours give 0.75, and four jobs in equal parts 0.25 each. A path without an entry in
    // perCommessa, such as one with no hours, gets 0.
    const double quota =
        tipo_ripa == 2 ? 1.0 / righe
                       : perCommessa.value(Percentuali.Value(QStringLiteral("COMMESSA")).toString()) /
                             totale;
    Percentuali.Edit();
    Percentuali.SetValue(QStringLiteral("PERC"), Arrotonda2(quota));
    if (!Percentuali.Post()) throw ImportazioneAnnullata(Percentuali.UltimoErrore());
  }
}

void ImportazionePreventivoXQ5::AggiungiSpeseGenerali(const Testata& t) {
  struct Quota {
    QString commessa, ov;
    double perc;
  };
  QList<Quota> quote;
  for (bool ok = Percentuali.First(); ok && !Percentuali.Eof(); ok = Percentuali.Next())
    if (const double p = Percentuali.Value(QStringLiteral("PERC")).toDouble(); p != 0)
      quote.append({Percentuali.Value(QStringLiteral("COMMESSA")).toString(),
                    Percentuali.Value(QStringLiteral("COMMESSA_OV")).toString(), p});
  DOC_XQ5.DisableControls();
  for (const Quota& q : quote)
    for (const SpesaGenerale& s : kSpese) {
      const double costo = t.numero(s.costo);
      const double prezzo = s.prezzo ? t.numero(s.prezzo) : 0;
      // A cost with neither amount in the head makes no row. With share 0.75, a cost of 200 and a
      // price of 300 become 150 and 225 on a quantity of 1.
      if (costo + prezzo <= 0) continue;
      const double cu = Arrotonda2(q.perc * costo), pu = Arrotonda2(q.perc * prezzo);
      AggiungiRigaXQ5(q.commessa, QLatin1String(s.lettera), s.tipo, q.ov, 1, cu, pu,
                      QLatin1String(s.descrizione), QString(), QString());
    }
  DOC_XQ5.EnableControls();
}

// Finds the job by customer, level, code and parent path, or creates it after its parents.
// "C100.A.B" has level 2, code B and parent path C100.A. Each call strips one element from the
// path, so the recursion ends at level 0.
qint64 ImportazionePreventivoXQ5::GetIDCommessa(const QString& commessa,
                                                const QString& descrizione,
                                                qint64 idcommittente) {
  const QSqlDatabase& db = dm_.Connessione;
  const int livello = Punti(commessa);
  const int punto = int(commessa.lastIndexOf(u'.'));
  const QString codice = livello == 0 ? commessa : commessa.mid(punto + 1);
  const QString percorsoPadre = livello == 0 ? QString() : commessa.left(punto);
  {
    QueryDati q(db,
                livello == 0
                    ? QStringLiteral("select ID from CANTIERI where COMMITTENTE = ? and LIVELLO = 0 "
                                     "and CODICESTR = ?")
                    : QStringLiteral("select ID from CANTIERI where COMMITTENTE = ? and LIVELLO = ? "
                                     "and CODICESTR = ? and CODICESTRPARENT = ?"),
                livello == 0 ? QVariantList{idcommittente, codice}
                             : QVariantList{idcommittente, livello, codice, percorsoPadre});
    if (q.next()) return q.value(0).toLongLong();
  }
  const qint64 padre =
      livello == 0 ? 0 : GetIDCommessa(percorsoPadre, GetDescrCommessa(percorsoPadre), idcommittente);
  // Defaults for a top job: the customer in all four roles. A child overwrites them with its
  // parent's values, and a top job takes the price list from SOGGETTI.
  QVariant committente = idcommittente, indirizzoCommittente = idcommittente,
           clienteFinale = idcommittente, indirizzoCliente = idcommittente, capocant = 0, listino;
  if (padre != 0) {
    QueryDati q(db,
                "select COMMITTENTE, INDIRIZZOCOMMITTENTE, CLIENTEFINALE, INDIRIZZOCLIENTE, "
                "CAPOCANT, LISTINO from CANTIERI where ID = ?",
                {padre});
    if (q.next()) {
      committente = q.value(0);
      indirizzoCommittente = q.value(1);
      clienteFinale = q.value(2);
      indirizzoCliente = q.value(3);
      capocant = q.value(4);
      listino = q.value(5);
    }
  } else {
    QueryDati q(db, "select LISTINO from SOGGETTI where PROGRESSIVO = ?", {idcommittente});
    if (q.next()) listino = q.value(0);
  }
  // The id is fetched before the insert because the caller needs it, as PARENTID of a child or in
  // COMMESSA_OV.
  const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_CANTIERI_ID"), db);
  if (id <= 0) throw ErroreDati(QStringLiteral("Impossibile ottenere un nuovo id di commessa."));
  // DESCRIZIONE takes the first 250 characters; NOTE gets the text uncut.
  const QString testo = descrizione.left(250);
  EseguiDati(db,
             "insert into CANTIERI (ID, PARENTID, LIVELLO, CODICESTR, CODICESTRPARENT, DATAAPE, "
             "DATACHIU, DESCRIZIONE, NOTE, STATO, LAVAPREV, CODICECOMPLETO, COMMITTENTE, "
             "INDIRIZZOCOMMITTENTE, CLIENTEFINALE, INDIRIZZOCLIENTE, CAPOCANT, LISTINO) values (?, "
             "?, ?, ?, ?, ?, ?, ?, ?, 'A', '', '', ?, ?, ?, ?, ?, ?)",
             {id, padre, padre != 0 ? livello : 0, codice, percorsoPadre, QDate::currentDate(),
              QDate(2000, 1, 1), testo, descrizione, committente, indirizzoCommittente,
              clienteFinale, indirizzoCliente, capocant, listino});
  return id;
}

QString ImportazionePreventivoXQ5::GetDescrCommessa(const QString& commessa) {
  // 1.
  const int punto = int(commessa.indexOf(u'.'));
  // Chapters are looked up without the main code: for "C100.A.B" the key is "A.B".
  const QString resto = punto >= 0 ? commessa.mid(punto + 1) : commessa;
  const int n = Punti(resto);
  // 2.
  int m = 0;
  if (DOC_XQ5.Active()) {
    QSqlQuery q(DOC_XQ5.Connessione());
    // Comparing with substr instead of LIKE keeps % and _ in a code from acting as wildcards.
    q.prepare(QStringLiteral("SELECT MAX(NPUNTI) FROM DATASET WHERE substr(COMMESSA, 1, "
                             "length(:P0)) = :P1"));
    q.bindValue(QStringLiteral(":P0"), commessa.toUpper());
    q.bindValue(QStringLiteral(":P1"), commessa.toUpper());
    if (q.exec() && q.next()) m = q.value(0).toInt();
  }
  // For "C100.A.B" n is 1. If it is itself the deepest path that begins so, m is 2 and the job is
  // a leaf; with "C100.A.B.LAV" in the table m is 3 and it is not.
  const bool foglia = m == n + 1;
  // 3-5.
  const auto cerca = [](MemTable& t, const char* campo, const char* descrizione,
                        const QString& chiave) {
    // An unknown code describes itself: the key comes back when the table is closed or has no
    // match.
    if (t.Active() && t.Locate(QLatin1String(campo), chiave.toUpper()))
      return t.Value(QLatin1String(descrizione)).toString();
    return chiave;
  };
  // The structures whose paths can end in a phase. Their leaf is looked up in FASI_XQ5 by its last
  // element, other jobs in CAP_XQ5 by the path after the main code.
  const bool conFasi = tipo_struct == 2 || tipo_struct == 4 || tipo_struct == 5 || tipo_struct == 6;
  if (conFasi && foglia)
    return cerca(FASI_XQ5, "IDFASE", "DESCR_FASE", commessa.section(u'.', -1));
  return cerca(CAP_XQ5, "IDCAP", "DESCR_CAP", resto);
}

// Returns one link per price list and code, read in bulk before the documents are built, so that
// each row then costs a hash lookup instead of a query.
QHash<QString, qint64> ImportazionePreventivoXQ5::ArticoliCollegati() {
  QHash<QString, QStringList> perListino;
  if (DOC_XQ5.Active()) {
    QSqlQuery q(DOC_XQ5.Connessione());
    if (q.exec(QStringLiteral("SELECT DISTINCT LISTINO, CODICE FROM DATASET WHERE TIPO_INT = 0 AND "
                              "LISTINO <> '' AND CODICE <> ''")))
      while (q.next()) perListino[q.value(0).toString()] << q.value(1).toString();
  }
  QHash<QString, qint64> collegati;
  // At most 200 codes go into one IN list: 450 codes make queries of 200, 200 and 50.
  constexpr int kBlocco = 200;
  for (auto it = perListino.cbegin(); it != perListino.cend(); ++it)
    for (int i = 0; i < it.value().size(); i += kBlocco) {
      const QStringList codici = it.value().mid(i, kBlocco);
      QVariantList valori{it.key()};
      for (const QString& c : codici) valori << c;
      QStringList segni(codici.size(), QStringLiteral("?"));
      QueryDati q(dm_.Connessione,
                  QStringLiteral("select C.CODICELIS, C.PROGRESSIVOART from CONNESSIONI C join "
                                 "ARTICOLI A on A.PROGRESSIVO = C.PROGRESSIVOART where C.LISTINO = ? "
                                 "and C.CODICELIS in (") +
                      segni.join(u',') + u')',
                  valori);
      while (q.next()) {
        const QString chiave = ChiaveArticolo(it.key(), q.value(0).toString());
        // With several links for one code the first one returned stays.
        if (!collegati.contains(chiave)) collegati.insert(chiave, q.value(1).toLongLong());
      }
    }
  return collegati;
}

void ImportazionePreventivoXQ5::CreaDocumentiXQ5() {
  documenti_.clear();
  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm_);
  const int righe = DOC_XQ5.Active() ? DOC_XQ5.RecordCount() : 0;
  RichiestaAvanzamento richiesta;
  richiesta.titolo = QStringLiteral("Elaborazione documenti...");
  richiesta.massimo = righe;
  richiesta.annullabile = true;
  std::unique_ptr<Avanzamento> avanzamento = dm_.interazione().ApriAvanzamento(richiesta);
  if (!servizi || righe == 0) {
    if (avanzamento) avanzamento->Chiudi();
    return;
  }
  CicloDocumento ciclo(dm_);
  const QHash<QString, qint64> collegati = ArticoliCollegati();
  // One request per kind; an answer without an item is remembered too.
  QHash<int, qint64> speciali;
  // Null while the current job has no document; its rows are then passed over.
  IFinestraDocumento* finestra = nullptr;
  const auto salva = [&] {
    if (!finestra) return;
    if (finestra->Salva() && finestra->Progressivo() > 0) documenti_ << finestra->Progressivo();
  };
  QString precedente;
  // Without primo, a first row with an empty COMMESSA_OV would equal precedente and open no
  // document.
  bool primo = true;
  // The index set by CreaCommesse is still in force and brings the rows of one path together,
  // general costs included, so a change of COMMESSA_OV marks the next document.
  for (bool ok = DOC_XQ5.First(); ok && !DOC_XQ5.Eof(); ok = DOC_XQ5.Next()) {
    // Cancelling leaves the loop, but the document in progress is still saved at the end.
    if (avanzamento && avanzamento->Annullato()) break;
    const QString ov = DOC_XQ5.Value(QStringLiteral("COMMESSA_OV")).toString();
    if (primo || ov != precedente) {
      salva();
      finestra = nullptr;
      primo = false;
      precedente = ov;
      QString codice;
      {
        QueryDati q(dm_.Connessione, "select CODICECOMPLETO2 from CANTIERI where ID = ?",
                    {ov.toLongLong()});
        if (q.next()) codice = q.value(0).toString().trimmed();
      }
      bool trovata = false;
      IFinestraDocumento& nuova =
          servizi->AllocaFinestraDocumento(servizi->NomeNuovoDocumento(), 0, trovata);
      TDMDocumento_RK& doc = nuova.DBDoc();
      if (ciclo.NuovoDocumento(doc, QStringLiteral("OFF"), QString(), QString(), QString(),
                               QString(), QString(), QString(), codice)) {
        ciclo.SettaCausaleDoc(doc, QStringLiteral("OFF"), QString());
        MemTable& testa = *doc.TMemTesta();
        if (testa.State() == StatoDataSet::Consultazione) testa.Edit();
        testa.SetValue(QStringLiteral("MOVMAG"), QStringLiteral("nessuno"));
        testa.SetValue(QStringLiteral("DATAEMISS"), QDate::currentDate());
        nuova.Mostra();
        finestra = &nuova;
      }
    }
    if (finestra) {
      TDMDocumento_RK& doc = finestra->DBDoc();
      MemTable& testa = *doc.TMemTesta();
      MemTable& dett = *doc.TMemDett();
      const int tipo = DOC_XQ5.Value(QStringLiteral("TIPO_INT")).toInt();
      const QString listino = DOC_XQ5.Value(QStringLiteral("LISTINO")).toString();
      const QString codice = DOC_XQ5.Value(QStringLiteral("CODICE")).toString();
      const double qta = DOC_XQ5.Value(QStringLiteral("QTA")).toDouble();
      const double przun = DOC_XQ5.Value(QStringLiteral("PRZUN")).toDouble();
      const double costoun = DOC_XQ5.Value(QStringLiteral("COSTOUN")).toDouble();
      qint64 articolo = 0;
      if (tipo == 0) {
        // The links read at once; a code without one goes to the price-list library.
        articolo = collegati.value(ChiaveArticolo(listino, codice));
        // An item is made from the price list only when CreaArticoliAutomatico allows it;
        // otherwise the row goes in without an item.
        if (articolo <= 0 && dm_.CreaArticoliAutomatico)
          articolo = articoli_.FromArticoloListiniToArticoloOV(listino, codice, -1, QString());
      } else {
        auto s = speciali.constFind(tipo);
        if (s == speciali.constEnd()) s = speciali.insert(tipo, articoli_.GetArticoloSpeciale(tipo));
        articolo = *s;
      }
      if (articolo >= 1) {
        dm_.InseArticoloPerCodice(articolo, testa, dett, qta, false, true, false, false);
        if (dett.State() == StatoDataSet::Consultazione) dett.Edit();
        // The quote's figures replace whatever the insertion put in the row. The discounts are set
        // to 0 because przun is also the net price: 4 at 12.5 gives TOTPARZ 50.
        dett.SetValue(QStringLiteral("PREZZO"), przun);
        for (const char* c : {"SCONTO1", "SCONTO2", "SCONTO3"}) dett.SetValue(QLatin1String(c), 0);
        dett.SetValue(QStringLiteral("PREZZONETTO"), przun);
        dett.SetValue(QStringLiteral("COSTONETTOUNIT"), costoun);
        dett.SetValue(QStringLiteral("TOTPARZ"), CalcolaImporto(qta, przun, 2, QStringLiteral("V")));
        dett.SetValue(QStringLiteral("TOTCOSTO"), CalcolaImporto(qta, costoun, 2, QStringLiteral("V")));
        dett.Post();
      } else if (tipo >= 0 && tipo <= 10) {
        // The range test above protects this index; kSenzaArticolo has entries for kinds 0 to 10.
        const TestoSenzaArticolo& s = kSenzaArticolo[tipo];
        const QString testo = s.testo ? QString::fromUtf8(s.testo)
                                      : QStringLiteral("*** ARTICOLO NON TROVATO: ") + listino +
                                            u' ' + codice;
        // The values are positional: text, quantity, unit and price stand third to sixth and the
        // cost twelfth.
        doc.InserisciRigaManuale(
            testa, dett,
            QVariantList{0, QStringLiteral("G"), testo, qta, QString::fromLatin1(s.um), przun, 0, 0,
                         0, QVariant(), 0, costoun, 0, 0, QString(), QString(), QString(),
                         QString(), QStringLiteral("N")},
            true);
      }
    }
    if (avanzamento) avanzamento->Avanza();
  }
  if (avanzamento) avanzamento->Chiudi();
  // The loop saves on a change of job, so the last document is still open here.
  salva();
}

// Answers without a window, for the customer held in soggetto_, and keeps what was asked in
// richiesta. 6 is the answer PreImportXQ5 takes as a choice; 0 means no such customer, which there
// cancels the import with a message.
int SoggettoScelto::SelezionaSoggetto(const QVariant&, const QString& ragsoc,
                                      const QString& telefono, const QString& provincia,
                                      const QString& citta, const QString& cap,
                                      const QString& indirizzo) {
  richiesta = QStringList{ragsoc, telefono, provincia, citta, cap, indirizzo};
  QueryDataSet s(dm_.Connessione);
  s.SetSQL(QStringLiteral("select * from SOGGETTI where PROGRESSIVO=:P0"));
  s.SetParametro("P0", soggetto_);
  if (soggetto_ <= 0 || !s.Open() || s.RecordCount() == 0) return 0;
  dm_.RisultatoModale = dm_.FromTabellaToXML(s, QStringLiteral("SOGGETTI"), 1);
  return 6;
}

// The list is sized to the wanted fields before the call. orv:: reaches the free function, which
// the method of the same name would otherwise hide.
void SoggettoScelto::GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) {
  QVariantList l(dm_.Preleva_Campi_Cliente.size(), QString());
  orv::GetSoggettoFromXMLSoggetti(l, dm_.Preleva_Campi_Cliente, xml);
  valori = l;
}

}  // namespace orv
