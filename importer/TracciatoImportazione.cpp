/*
 * Holds the layout of a generic import as a map from field name to text and turns that text into
 * columns, positions, numbers and dates. The constructor creates a key for each field of the
 * layout's type, and those keys decide afterwards which names are accepted. A typed value passes
 * through Digita, Imposta and Registra; ColoreDi judges the result, and ImportaAbilitato depends
 * on it. Salva and Leggi are the two halves of the stored form. The static readings at the end
 * hold no state and return nothing, or a validity flag, for text that does not fit.
 */
#include "importer/TracciatoImportazione.h"

#include <cmath>

#include "platform/FormatoItaliano.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {
namespace {

// One of these filled is enough for ColoreDi. FormatoDi adds "_F" to the same names, so each needs
// its entry in kFormati.
const QStringList kPrezzi = {QStringLiteral("PRZPUBBLICO"), QStringLiteral("NETTOBASE"),
                             QStringLiteral("NETTISSIMO")};
const QStringList kEssenziali = {QStringLiteral("SIGLA"), QStringLiteral("CODICE"),
                                 QStringLiteral("DESCRIZIONE")};
const QString kN2 = QStringLiteral("N2");

// Joins settings, their defaults and the remaining fields in that order. The defaults take an
// order of their own because the result is also the order in which Salva writes the columns.
QStringList conPredefiniti(const QStringList& impostazioni, const QStringList& ordinePredefiniti,
                           const QStringList& altri) {
  QStringList campi = impostazioni;
  for (const QString& c : ordinePredefiniti) campi << TracciatoImportazione::Predefinito(c);
  return campi + altri;
}

const QStringList kAnteprima = {QStringLiteral("FORMATO"), QStringLiteral("GRUPPO"),
                                QStringLiteral("DENOMINAZIONE")};
const QStringList kFormati = {QStringLiteral("PRZPUBBLICO_F"), QStringLiteral("BASE_F"),
                              QStringLiteral("NETTOBASE_F"),   QStringLiteral("EXTRA_F"),
                              QStringLiteral("NETTISSIMO_F"),  QStringLiteral("DATA_F")};

bool virgolettato(const QString& v) { return v.startsWith(u'"'); }

// Numbers separated by "-" whose first two are both 0 or more: a position as typed.
bool posizioneDigitata(const QString& testo) {
  // "134-8" and "0-0" pass. "5" fails for want of a second number, and "-3-2" because the part
  // before its first "-" is empty.
  const QStringList parti = testo.trimmed().split(u'-');
  if (parti.size() < 2) return false;
  for (int i = 0; i < 2; ++i) {
    bool ok = false;
    const int n = parti[i].trimmed().toInt(&ok);
    if (!ok || n < 0) return false;
  }
  return true;
}

// Two upper-case digits, padded with a zero: a quote gives %22 and a line feed %0A. Leggi counts
// on exactly two digits after the "%".
QString esadecimale(char c) {
  return u'%' + QStringLiteral("%1").arg(int(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// Every field exists from the start, empty. HaCampo and Imposta look at these keys, so a name
// missing from Campi cannot be set at all.
TracciatoImportazione::TracciatoImportazione(TipoTracciato tipo) : tipo_(tipo) {
  for (const QString& c : Campi(tipo)) valori_.insert(c, QString());
}

// The 20 fields of `prima` are common to both types; the seven after them are the same fields in a
// different order. Campi cuts the text list at 20, so a field added to `prima` needs that number
// changed too.
const QStringList& TracciatoImportazione::Impostazioni(TipoTracciato tipo) {
  static const QStringList prima = {"SIGLA",     "CODICE", "CODICE2", "EAN13",  "DESCRIZIONE", "UM",
                                    "NPEZZI",    "PRZPUBBLICO", "BASE1", "BASE2", "BASE3",     "BASE4",
                                    "BASE5",     "NETTOBASE", "EXTRA1", "EXTRA2", "EXTRA3",    "EXTRA4",
                                    "EXTRA5",    "NETTISSIMO"};
  static const QStringList xls = prima + QStringList{"DATAULTAGG",  "COD_FAMSCO", "DES_FAMSCO",
                                                     "COD_FAMSTAT", "DES_FAMSTAT", "PRODUTTORE", "VALUTA"};
  static const QStringList txt = prima + QStringList{"VALUTA",     "DATAULTAGG",  "PRODUTTORE", "COD_FAMSCO",
                                                     "DES_FAMSCO", "COD_FAMSTAT", "DES_FAMSTAT"};
  return tipo == TipoTracciato::XLS ? xls : txt;
}

// Both lists are built at the first call from this file's global lists, so the first call must
// come after those are initialised, not from another file's static initialiser.
const QStringList& TracciatoImportazione::Campi(TipoTracciato tipo) {
  static const QStringList xls =
      conPredefiniti(Impostazioni(TipoTracciato::XLS), Impostazioni(TipoTracciato::XLS), kAnteprima);
  // The text layout's defaults follow the workbook's order of the last fields.
  static const QStringList txt = conPredefiniti(
      Impostazioni(TipoTracciato::TXT),
      QStringList(Impostazioni(TipoTracciato::TXT).mid(0, 20)) +
          QStringList{"DATAULTAGG", "COD_FAMSCO", "DES_FAMSCO", "COD_FAMSTAT", "DES_FAMSTAT", "PRODUTTORE", "VALUTA"},
      kAnteprima + kFormati);
  return tipo == TipoTracciato::XLS ? xls : txt;
}

// BASE1 to BASE5 share one format, and so do EXTRA1 to EXTRA5. NETTOBASE does not begin with BASE
// and gets its own through kPrezzi. An empty result means that the field has no format.
QString TracciatoImportazione::FormatoDi(const QString& impostazione) {
  if (impostazione.startsWith(QLatin1String("BASE"))) return QStringLiteral("BASE_F");
  if (impostazione.startsWith(QLatin1String("EXTRA"))) return QStringLiteral("EXTRA_F");
  if (kPrezzi.contains(impostazione)) return impostazione + QStringLiteral("_F");
  if (impostazione == u"DATAULTAGG") return QStringLiteral("DATA_F");
  return {};
}

// Each entry needs its branch in MioStrToFloat: N1 to N5 give the number of implied decimals, the
// others name the separators.
const QStringList& TracciatoImportazione::FormatiNumero() {
  static const QStringList f = {"N1", "N2", "N3", "N4", "N5", ".,", ",.", ",", "."};
  return f;
}

// MioStrToData takes an entry of five characters as three parts around a separator, which is its
// second character; the longer ones are cut at fixed positions.
const QStringList& TracciatoImportazione::FormatiData() {
  static const QStringList f = {"AAMMGG", "AAAAMMGG", "GGMMAA", "GGMMAAAA", "MMGGAA", "MMGGAAAA",
                                "G-M-A",  "M-G-A",    "A-M-G",  "G/M/A",    "M/G/A",  "A/M/G",
                                "G.M.A",  "M.G.A",    "A.M.G"};
  return f;
}

bool TracciatoImportazione::HaCampo(const QString& campo) const { return valori_.contains(campo); }

// An unknown name is refused rather than added, so the set of fields stays the one the constructor
// made.
bool TracciatoImportazione::Imposta(const QString& campo, const QString& valore) {
  if (!valori_.contains(campo)) return false;
  valori_[campo] = valore;
  return true;
}

// Looks for the fields' own names among the headings, in any case, and stores the column counted
// from 1. The headings "sigla", "note", "Codice" give SIGLA 1 and CODICE 3. When a heading is
// repeated the later column wins.
TracciatoImportazione TracciatoImportazione::DaIntestazioni(const QStringList& intestazioni) {
  TracciatoImportazione t(TipoTracciato::XLS);
  t.Imposta(QStringLiteral("FORMATO"), QStringLiteral("XLS"));
  t.Imposta(QStringLiteral("GRUPPO"), QStringLiteral("LISTINI_XLS"));
  for (int c = 0; c < intestazioni.size(); ++c) {
    const QString nome = intestazioni[c].toUpper();
    if (t.HaCampo(nome)) t.Imposta(nome, QString::number(c + 1));
  }
  return t;
}

void TracciatoImportazione::Azzera() {
  // Read before the whole object is replaced below, which empties every field; these two are put
  // back afterwards.
  const QString gruppo = Valore(QStringLiteral("GRUPPO")), nome = Valore(QStringLiteral("DENOMINAZIONE"));
  *this = TracciatoImportazione(TipoTracciato::TXT);
  Imposta(QStringLiteral("FORMATO"), QStringLiteral("TXT"));
  Imposta(QStringLiteral("GRUPPO"), gruppo);
  Imposta(QStringLiteral("DENOMINAZIONE"), nome);
  // The inner quotes are part of the value: they mark a fixed text, as opposed to a position in
  // the line.
  Imposta(QStringLiteral("UM_V"), QStringLiteral("\"PZ\""));
  Imposta(QStringLiteral("NPEZZI_V"), QStringLiteral("\"1\""));
  Imposta(QStringLiteral("DATAULTAGG_V"), QStringLiteral("DATE"));
  // DATA_F is in kFormati too and receives N2 here, so its date format has to be set after the
  // loop.
  for (const QString& f : kFormati) Imposta(f, kN2);
  Imposta(QStringLiteral("DATA_F"), QStringLiteral("AAAAMMGG"));
}

// The order matters: the group and the name go in before Azzera, which keeps them, and the
// positions after it, since it would empty them. A position is start and length: "4-16" takes 16
// characters from the 4th.
TracciatoImportazione TracciatoImportazione::TestoPredefinito() {
  TracciatoImportazione t(TipoTracciato::TXT);
  t.Imposta(QStringLiteral("GRUPPO"), QStringLiteral("LISTINI_TXT"));
  t.Imposta(QStringLiteral("DENOMINAZIONE"), QStringLiteral("LISTINI_TXT"));
  t.Azzera();
  for (const auto& [campo, valore] :
       {std::pair{"SIGLA", "1-3"}, {"CODICE", "4-16"}, {"CODICE2", "1-16"}, {"EAN13", "20-13"},
        {"DESCRIZIONE", "33-43"}, {"UM", "129-3"}, {"NPEZZI", "120-6"}, {"PRZPUBBLICO", "109-11"},
        {"DATAULTAGG", "134-8"}})
    t.Imposta(QString::fromLatin1(campo), QString::fromLatin1(valore));
  return t;
}

QString TracciatoImportazione::Avviso() {
  return QStringLiteral(
      "I valori forzati, se non trattasi di num. colonna, devono essere racchiusi tra due soppiu apici (\").");
}

// Returns what the edit should hold and changes nothing itself. In a workbook layout "3" typed for
// CODICE stays a column, while PZ typed for UM gets quotes and a warning; in a text layout "3"
// alone gets them too, not being a position. A workbook's "_V" default is quoted even when it is a
// number, because only a setting can name a column.
TracciatoImportazione::Digitato TracciatoImportazione::Digita(const QString& campo,
                                                              const QString& testo) const {
  Digitato d{testo, false};
  const bool impostazione = Impostazioni(tipo_).contains(campo);
  // The preview's edits and the format boxes take their text as it is.
  const bool predefinito = campo.endsWith(QLatin1String("_V")) && Impostazioni(tipo_).contains(campo.chopped(2));
  if (testo.isEmpty() || virgolettato(testo) || (!impostazione && !predefinito)) return d;
  if (tipo_ == TipoTracciato::XLS) {
    if (impostazione && Colonna(testo)) return d;
  } else if (posizioneDigitata(testo)) {
    return d;
  }
  d.valore = u'"' + testo + u'"';
  d.avviso = true;
  return d;
}

// In a text layout "0-0" stands for no position, and emptying it lets ColoreDi see the field as
// missing. The comparison is exact: "0 - 0" stays.
void TracciatoImportazione::Registra() {
  if (tipo_ != TipoTracciato::TXT) return;
  for (auto it = valori_.begin(); it != valori_.end(); ++it)
    if (it.value() == u"0-0") it.value().clear();
}

// An essential field and its "_V" default share one state: both red while both are empty, both
// white as soon as either is filled. The prices are judged together: all three red while none is
// set, then yellow for those still empty. UM gets no further than yellow, which does not block the
// import.
TracciatoImportazione::Colore TracciatoImportazione::ColoreDi(const QString& campo) const {
  const QString impostazione = campo.endsWith(QLatin1String("_V")) ? campo.chopped(2) : campo;
  const bool predefinito = impostazione != campo;
  if (kEssenziali.contains(impostazione))
    return Valore(impostazione).isEmpty() && Valore(Predefinito(impostazione)).isEmpty() ? Colore::Rosso
                                                                                         : Colore::Bianco;
  if (predefinito) return Colore::Bianco;
  if (impostazione == u"UM") return Valore(campo).isEmpty() ? Colore::Giallo : Colore::Bianco;
  if (kPrezzi.contains(impostazione)) {
    const bool nessuno = std::all_of(kPrezzi.cbegin(), kPrezzi.cend(), [this](const QString& p) { return Valore(p).isEmpty(); });
    if (nessuno) return Colore::Rosso;
    return Valore(campo).isEmpty() ? Colore::Giallo : Colore::Bianco;
  }
  return Colore::Bianco;
}

// Includes the "_V" defaults, so a missing SIGLA gives two entries here and one in Mancanti.
// Preview fields and formats are left out.
QStringList TracciatoImportazione::Rossi() const {
  QStringList r;
  for (const QString& c : Campi(tipo_))
    if (HaCampo(c) && (Impostazioni(tipo_).contains(c) || c.endsWith(QLatin1String("_V"))) &&
        ColoreDi(c) == Colore::Rosso)
      r << c;
  return r;
}

QStringList TracciatoImportazione::Gialli() const {
  QStringList g;
  for (const QString& c : Impostazioni(tipo_))
    if (ColoreDi(c) == Colore::Giallo) g << c;
  return g;
}

QStringList TracciatoImportazione::Mancanti() const {
  QStringList m;
  for (const QString& c : Impostazioni(tipo_))
    if (ColoreDi(c) == Colore::Rosso) m << c;
  return m;
}

// A text layout can be imported whatever its colours; a workbook layout needs every essential
// field, or its default, and at least one price.
bool TracciatoImportazione::ImportaAbilitato() const {
  return tipo_ == TipoTracciato::TXT || Mancanti().isEmpty();
}

// --- stored form ----------------------------------------------------------------------------

QByteArray TracciatoImportazione::Salva() const {
  // Quotes, percent signs and line ends become %hh, so that a quote in the stored text can only
  // open or close a value; commas may stay, being inside quotes. The value "PZ" with its own
  // quotes is written "%22PZ%22".
  auto cifra = [](const QString& v) {
    QString s;
    for (const QChar c : v) {
      if (c == u'"' || c == u'%' || c == u'\r' || c == u'\n') s += esadecimale(char(c.unicode()));
      else s += c;
    }
    return u'"' + s + u'"';
  };
  QStringList intestazione, riga;
  for (const QString& c : Campi(tipo_)) {
    intestazione << cifra(c);
    riga << cifra(Valore(c));
  }
  return (intestazione.join(u',') + QStringLiteral("\r\n") + riga.join(u',') + QStringLiteral("\r\n")).toUtf8();
}

// Reads one character at a time into records of values, then pairs names with values by position.
// On failure it returns nothing and, when `errore` is given, says why.
std::optional<TracciatoImportazione> TracciatoImportazione::Leggi(const QByteArray& testo, TipoTracciato tipo,
                                                                  QString* errore) {
  auto fallisci = [errore](const QString& motivo) {
    if (errore) *errore = QStringLiteral("Configurazione non valida: %1").arg(motivo);
    return std::nullopt;
  };
  const QString s = QString::fromUtf8(testo);
  // Values of one record after another, a record ending at a line end (or, as the memory table
  // writes it, at a comma too: then the header is the first half).
  QList<QStringList> righe(1);
  QString valore;
  // `tra` is true between quotes. `aperto` remembers that the current value had quotes, so that ""
  // counts as an empty value and does not vanish.
  bool tra = false, aperto = false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (tra) {
      if (c == u'"') tra = false;
      else if (c == u'%' && i + 2 < s.size()) {
        bool ok = false;
        const int n = s.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok) return fallisci(QStringLiteral("sequenza %1 non riconosciuta").arg(s.mid(i, 3)));
        valore += QChar(n);
        // Skips the two digits; the loop itself moves past the last of them.
        i += 2;
      } else valore += c;
      continue;
    }
    if (c == u'"') { tra = aperto = true; continue; }
    if (c == u',' || c == u'\r' || c == u'\n') {
      // A comma closes a value even when nothing stands before it; a line end does so only if
      // there is something to close. In CR LF the CR closes the last value and the LF finds
      // nothing more to add.
      if (aperto || !valore.isEmpty() || c == u',') righe.last() << valore;
      valore.clear();
      aperto = false;
      // Only LF starts a new record, and not after an empty one, so blank lines add nothing.
      if (c == u'\n' && !righe.last().isEmpty()) righe << QStringList();
      continue;
    }
    valore += c;
  }
  if (tra) return fallisci(QStringLiteral("virgolette non chiuse"));
  if (aperto || !valore.isEmpty()) righe.last() << valore;
  // The LF at the end of the text leaves an empty record behind; without this the single-record
  // form would look like two.
  righe.removeAll(QStringList());
  QStringList nomi, dati;
  if (righe.size() >= 2) {
    nomi = righe[0];
    dati = righe[1];
  } else if (righe.size() == 1 && righe[0].size() % 2 == 0) {
    // Six values in one record are three names followed by their three values.
    nomi = righe[0].mid(0, righe[0].size() / 2);
    dati = righe[0].mid(righe[0].size() / 2);
  } else {
    return fallisci(QStringLiteral("intestazione o riga mancante"));
  }
  if (nomi.size() != dati.size()) return fallisci(QStringLiteral("campi e valori in numero diverso"));
  TracciatoImportazione t(tipo);
  int noti = 0;
  // Names the layout does not have are skipped, and fields absent from the text stay empty; only a
  // text with no known name at all is refused.
  for (int i = 0; i < nomi.size(); ++i)
    if (t.Imposta(nomi[i].toUpper(), dati[i])) ++noti;
  if (noti == 0) return fallisci(QStringLiteral("nessun campo del tracciato"));
  return t;
}

// --- readings -------------------------------------------------------------------------------

QString TracciatoImportazione::Interno(const QString& valore) {
  return valore.size() >= 2 ? valore.mid(1, valore.size() - 2) : QString();
}

std::optional<qint64> TracciatoImportazione::Intero(const QString& testo) {
  bool ok = false;
  const qint64 n = testo.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Accepts 1 to 16384. An empty setting, a quoted text or a number outside that range gives none,
// which is how Digita tells a column from a fixed text.
std::optional<int> TracciatoImportazione::Colonna(const QString& impostazione) {
  const auto n = Intero(impostazione);
  if (!n || *n <= 0 || *n > 16384) return std::nullopt;
  return int(*n);
}

// "20-13" gives start 20, length 13, valid. "5" gives 5 and 0, "0-4" gives 1 and 4, both not
// valid: the numbers are brought into a usable range, so the caller has to look at `valido` to
// tell a real position from a corrected one. A length of 0 written out, as in "5-0", is valid.
TracciatoImportazione::DalAl TracciatoImportazione::EstraiDalAl(const QString& impostazione) {
  const QStringList parti = impostazione.split(u'-');
  auto numero = [&](int i) {
    if (i >= parti.size()) return -1;
    bool ok = false;
    const int n = parti[i].trimmed().toInt(&ok);
    return ok ? n : -1;
  };
  DalAl d;
  d.valido = parti.size() <= 2;
  d.dal = numero(0);
  d.lunghezza = numero(1);
  if (d.dal <= 0) {
    d.dal = 1;
    d.valido = false;
  }
  if (d.lunghezza < 0) {
    d.lunghezza = 0;
    d.valido = false;
  }
  return d;
}

std::optional<double> TracciatoImportazione::MioStrToFloat(const QString& testo, const QString& formato) {
  QString s = testo.trimmed();
  if (formato.size() == 2 && formato[0] == u'N' && formato[1] >= u'1' && formato[1] <= u'5') {
    const auto n = Intero(s);
    if (!n) return std::nullopt;
    return double(*n) / std::pow(10.0, formato[1].digitValue());
  }
  if (formato == u".," || formato == u",") {
    s.remove(u'.');
  } else if (formato == u",." || formato == u".") {
    // The commas must go before the point becomes one, otherwise the decimal mark would be removed
    // with them: "1,234.50" becomes "1234,50".
    s.remove(u',');
    s.replace(u'.', u',');
  } else {
    return std::nullopt;
  }
  s = s.trimmed();
  const qsizetype virgola = s.indexOf(u',');
  if (virgola < 0) {
    const auto n = Intero(s);
    return n ? std::optional<double>(double(*n)) : std::nullopt;
  }
  QString intera = s.left(virgola).trimmed();
  const QString decimali = s.mid(virgola + 1).trimmed();
  // The sign belongs to the whole value: "-3,25" is -3.25, not -3 + 0.25.
  const bool negativo = intera.startsWith(u'-');
  // The sign is taken off and put back at the end, because the whole part of "-0,5" read as a
  // number would be 0 and lose it.
  if (negativo) intera.remove(0, 1);
  const auto n = Intero(intera);
  // The whole part has to be present: ",50" gives none. A second minus sign is refused here too.
  if (!n || *n < 0) return std::nullopt;
  const auto d = Intero(decimali);
  // The scale comes from the number of characters, not from the value, so "05" is 5 / 100 = 0.05.
  // With no decimals, as in "12,", the fraction is 0.
  const double frazione = d && *d >= 0 ? double(*d) / std::pow(10.0, double(decimali.size())) : 0.0;
  const double v = double(*n) + frazione;
  return negativo ? -v : v;
}

// Works in two passes, and the order counts. First the gaps are filled upwards, from n to b and
// from b to l; then b is computed again from l with s, and n from b with e. With n = 80 and
// nothing else all three end at 80. Once l is above 0 the b and n passed in are replaced, and when
// all three are 0 they stay so.
void TracciatoImportazione::RegolePrezzi(double& l, double& b, double& n, double s, double e) {
  if (n > 0 && b == 0) b = n;
  if (b > 0 && l == 0) l = b;
  if (l > 0) b = s != 0 ? CalcPrezzoVariato(l, QStringLiteral("-"), s, 5, QStringLiteral("v")) : l;
  if (b > 0) n = e != 0 ? CalcPrezzoVariato(b, QStringLiteral("-"), e, 5, QStringLiteral("v")) : b;
}

// Cuts or splits the text into year, month and day according to the format, then completes the
// parts that are 0. "240315" with AAMMGG gives 15 March 2024.
std::optional<QDate> TracciatoImportazione::MioStrToData(const QString& testo, const QString& formato) {
  const QString s = testo.trimmed();
  // `da` counts from 1. A part that is missing or not a number gives 0, which the steps at the end
  // complete.
  auto parte = [&s](int da, int lunghezza) {
    bool ok = false;
    const int n = s.mid(da - 1, lunghezza).toInt(&ok);
    return ok ? n : 0;
  };
  int a = 0, m = 0, g = 0;
  if (formato == u"AAMMGG") { a = parte(1, 2); m = parte(3, 2); g = parte(5, 2); }
  else if (formato == u"AAAAMMGG") { a = parte(1, 4); m = parte(5, 2); g = parte(7, 2); }
  else if (formato == u"GGMMAA") { g = parte(1, 2); m = parte(3, 2); a = parte(5, 2); }
  else if (formato == u"GGMMAAAA") { g = parte(1, 2); m = parte(3, 2); a = parte(5, 4); }
  else if (formato == u"MMGGAA") { m = parte(1, 2); g = parte(3, 2); a = parte(5, 2); }
  else if (formato == u"MMGGAAAA") { m = parte(1, 2); g = parte(3, 2); a = parte(5, 4); }
  else if (formato.size() == 5 && FormatiData().contains(formato)) {
    QString t = s;
    // Both the format's separator and "/" divide the text from here on, so "15/03/2024" is also
    // read with G-M-A.
    t.replace(formato[1], u'/');
    const QStringList p = t.split(u'/');
    auto numero = [&p](int i, bool* ok = nullptr) {
      bool letto = false;
      const int n = i < p.size() ? p[i].trimmed().toInt(&letto) : 0;
      if (ok) *ok = letto;
      return letto ? n : 0;
    };
    if (formato[0] == u'G') {
      // Read as the regional short date: three numbers or nothing.
      bool o1 = false, o2 = false, o3 = false;
      g = numero(0, &o1);
      m = numero(1, &o2);
      a = numero(2, &o3);
      // Day-first dates are strict, while the other two orders let a missing part through as 0:
      // "2024/5" with A/M/G gives 1 May 2024.
      if (p.size() != 3 || !o1 || !o2 || !o3) return std::nullopt;
    } else if (formato[0] == u'M') {
      m = numero(0); g = numero(1); a = numero(2);
    } else {
      a = numero(0); m = numero(1); g = numero(2);
    }
  } else {
    return std::nullopt;
  }
  // Two-digit years fall in this century: 24 becomes 2024, and a missing year 2000. With the month
  // and day completed below, an empty text in a fixed-position format gives 1 January 2000.
  if (a < 2000) a += 2000;
  if (m == 0) m = 1;
  if (g == 0) g = 1;
  const QDate d(a, m, g);
  // A day the calendar does not have, such as 31 February, gives none and is not moved to the next
  // month.
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

}  // namespace orv
