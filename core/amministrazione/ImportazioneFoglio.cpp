/*
 * Imports the rows of an Excel sheet into a database table, following one rule and one default per
 * field. A configuration is proposed from the table's catalogue and the sheet's headings, or saved
 * to and loaded from an XML text file. The import first checks it against the catalogue and builds
 * one parameterised statement, then prepares each field's rule once and evaluates it on each row
 * through a callback that returns a cell by column number. Special words in the defaults, such as
 * AUTOINC and AUTOMATICO, travel as plain values until the row loop replaces them. Deletion, rows
 * and generator realignment share one transaction, so a failure leaves the table as it was.
 */
#include "core/amministrazione/ImportazioneFoglio.h"

#include <muParser.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamWriter>
#include <cmath>
#include <memory>
#include <vector>

#include "core/bindings/LetturaXML.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/Query.h"
#include "platform/CatalogoFb.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"

namespace orv {
namespace {

// The class names are compared as text by the functions that propose defaults and rule models, and
// they are written to the configuration file as TIPO2.
const QString kIntero = QStringLiteral("intero");
const QString kNumerico = QStringLiteral("numerico");
const QString kData = QStringLiteral("date/time");
const QString kStringa = QStringLiteral("stringa");
const QString kBoolean = QStringLiteral("boolean");
const QString kBlob = QStringLiteral("blob");

// Accepts text made of digits alone whose value fits an int and is above zero: "12" gives 12,
// while "0", "-3", " 4" and "1.5" are refused. On refusal the output is left untouched, and
// CampoRun relies on this to keep its column at 0.
bool interoPositivo(const QString& t, int* valore = nullptr) {
  if (t.isEmpty()) return false;
  for (const QChar c : t)
    if (!c.isDigit()) return false;
  bool ok = false;
  const int n = t.toInt(&ok);
  if (!ok || n <= 0) return false;
  if (valore) *valore = n;
  return true;
}

// Gives a number for numeric cells and readable text, and nothing for empty cells, booleans and
// dates. The point reading is tried first, so the text "1.234" is 1.234 and not 1234; "1.234,5"
// fails there and goes on to leggiNumero.
std::optional<double> numeroDaCella(const QVariant& cella) {
  if (!cella.isValid() || cella.isNull()) return std::nullopt;
  switch (cella.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
      return cella.toDouble();
    case QMetaType::QString: {
      const QString t = cella.toString().trimmed();
      bool ok = false;
      const double d = t.toDouble(&ok);  // a point, as the C locale reads it
      if (ok) return d;
      return leggiNumero(t);  // an Italian "1.234,5" typed as text
    }
    default:
      return std::nullopt;
  }
}

// A numeric rule made once: column numbers become variables, "$" constants stay, any other
// run of digits becomes nothing (and so, usually, a syntax error: the default stays).
class EspressioneNumerica {
 public:
  // Rewrites the rule for the parser, collecting runs of digits, points, commas and "$" as tokens.
  // For "3*$1.22+3" the tokens are 3, $1.22 and 3, the text becomes "_c0*1.22+_c0" and colonne_
  // holds just column 3.
  explicit EspressioneNumerica(const QString& regola) {
    QString testo, token;
    const auto chiudi = [&] {
      if (token.isEmpty()) return;
      int colonna = 0;
      if (token.startsWith(u'$')) {
        testo += token.mid(1);
      } else if (interoPositivo(token, &colonna)) {
        // A column used twice shares one variable, so its index in colonne_ is also its index in
        // valori_.
        qsizetype i = colonne_.indexOf(colonna);
        if (i < 0) {
          colonne_ << colonna;
          i = colonne_.size() - 1;
        }
        testo += QStringLiteral("_c%1").arg(i);
      }
      token.clear();
    };
    for (const QChar c : regola) {
      if (c.isDigit() || c == u'.' || c == u',' || c == u'$')
        token += c;
      else {
        chiudi();
        testo += c;
      }
    }
    // The last token has no following character to close it, so it is closed here.
    chiudi();
    // The parser keeps the addresses of these elements, so the array is sized once, after all the
    // columns are known, and must not be reallocated while the parser is in use.
    valori_ = std::make_unique<double[]>(std::max<qsizetype>(1, colonne_.size()));
    try {
      for (qsizetype i = 0; i < colonne_.size(); ++i)
        parser_.DefineVar(QStringLiteral("_c%1").arg(i).toStdString(), &valori_[i]);
      parser_.SetExpr(testo.toStdString());
    } catch (const mu::Parser::exception_type&) {
      valida_ = false;
    }
  }

  // Loads the row's cells into the variables the parser points to, then evaluates. A single cell
  // that is not a number gives up the whole result, so an empty cell does not count as zero.
  std::optional<double> Valuta(const std::function<QVariant(int)>& cella) {
    if (!valida_) return std::nullopt;
    for (qsizetype i = 0; i < colonne_.size(); ++i) {
      const std::optional<double> n = numeroDaCella(cella(colonne_[i]));
      if (!n) return std::nullopt;
      valori_[i] = *n;
    }
    try {
      const double v = parser_.Eval();
      // An infinite or undefined result, as a division by zero can give, counts as no value for
      // this row, but the rule stays valid for the next ones.
      if (!std::isfinite(v)) return std::nullopt;
      return v;
    } catch (const mu::Parser::exception_type&) {
      // A syntax error shows at the first evaluation: no row will do better.
      valida_ = false;
      return std::nullopt;
    }
  }

 private:
  QList<int> colonne_;
  std::unique_ptr<double[]> valori_;
  mu::Parser parser_;
  bool valida_ = true;
};

// Splits at `separatore` outside parentheses and quotes.
QStringList dividiFuori(const QString& testo, QChar separatore) {
  QStringList parti;
  QString corrente;
  int livello = 0;
  // A null character means that the scan is outside quotes; otherwise it holds the quote that must
  // close the text, so the other kind of quote can appear inside it.
  QChar virgolette;
  for (const QChar c : testo) {
    if (!virgolette.isNull()) {
      if (c == virgolette) virgolette = QChar();
      corrente += c;
      continue;
    }
    if (c == u'\'' || c == u'"') {
      virgolette = c;
    } else if (c == u'(') {
      ++livello;
    } else if (c == u')') {
      // An extra closing parenthesis does not take the level below zero, otherwise the separators
      // after it would no longer split.
      livello = std::max(0, livello - 1);
    } else if (c == separatore && livello == 0) {
      parti << corrente;
      corrente.clear();
      continue;
    }
    corrente += c;
  }
  // The last part is added even when empty, so the result has at least one element. Splitting
  // "1+F(2+3)" at the plus sign gives "1" and "F(2+3)".
  parti << corrente;
  return parti;
}

// Removes a matching pair of quotes together with the spaces around it. Text without quotes comes
// back untrimmed, so the spaces in a rule such as "1 - +2" remain part of the fixed text.
QString senzaVirgolette(const QString& t) {
  const QString s = t.trimmed();
  if (s.size() >= 2 && (s.front() == u'\'' || s.front() == u'"') && s.back() == s.front())
    return s.mid(1, s.size() - 2);
  return t;
}

// Declared ahead because the two functions call each other: an expression is made of parts, and a
// part's function can take an expression as its first argument.
QString parteTesto(const QString& parte, const std::function<QVariant(int)>& cella);

// In a text rule the plus sign joins. With "AB" in column 1 and "CD" in column 2, the rule 1+' '+2
// gives "AB CD".
QString espressioneTesto(const QString& regola, const std::function<QVariant(int)>& cella) {
  QString out;
  for (const QString& p : dividiFuori(regola, u'+')) out += parteTesto(p, cella);
  return out;
}

// A missing or unreadable argument falls back to the given value instead of failing the rule.
int numeroArgomento(const QStringList& a, int i, int altrimenti) {
  if (i >= a.size()) return altrimenti;
  bool ok = false;
  const int n = a[i].trimmed().toInt(&ok);
  return ok ? n : altrimenti;
}

// Resolves one part of a text rule, trying a column number first, then the two extraction
// functions, then fixed text. Bare digits are therefore a column, and a literal digit needs
// quotes: 5 reads column 5, '5' is the character itself.
QString parteTesto(const QString& parte, const std::function<QVariant(int)>& cella) {
  const QString p = parte.trimmed();
  int colonna = 0;
  if (interoPositivo(p, &colonna)) return TestoCellaFoglio(cella(colonna));
  const auto argomenti = [&p](int lunghezzaNome) {
    // Between the opening parenthesis and the last character.
    return dividiFuori(p.mid(lunghezzaNome, p.size() - lunghezzaNome - 1), u',');
  };
  static const QString caratteri = QStringLiteral("ESTRAI_CARATTERI(");
  static const QString separatore = QStringLiteral("ESTRAI_SEPARATOR(");
  if (p.startsWith(caratteri, Qt::CaseInsensitive)) {
    const QStringList a = argomenti(int(caratteri.size()));
    const QString testo = espressioneTesto(a.value(0), cella);
    // The start counts from 1 and the length defaults to 0. On "ABCDEFGH", start 3 and length 4
    // become mid(2, 4), which gives "CDEF".
    const int da = numeroArgomento(a, 1, 1), n = numeroArgomento(a, 2, 0);
    // Needed because mid takes a negative length as "up to the end".
    if (n <= 0) return {};
    return testo.mid(std::max(0, da - 1), n);
  }
  if (p.startsWith(separatore, Qt::CaseInsensitive)) {
    const QStringList a = argomenti(int(separatore.size()));
    const QString testo = espressioneTesto(a.value(0), cella);
    // A comma used as separator must be quoted in the rule, because the arguments themselves are
    // split at commas outside quotes.
    const QString sep = senzaVirgolette(a.value(1));
    const int posizione = numeroArgomento(a, 2, 1);
    // Without a separator the text counts as one single piece, so position 1 returns it whole and
    // other positions return nothing.
    if (sep.isEmpty()) return posizione == 1 ? testo : QString();
    const QStringList pezzi = testo.split(sep);
    // Pieces count from 1: "A-B-C" split at "-" with position 2 gives "B", and position 4 gives
    // empty text rather than an error.
    return posizione >= 1 && posizione <= pezzi.size() ? pezzi[posizione - 1] : QString();
  }
  // A fixed text: between quotes, or as it stands.
  return senzaVirgolette(parte);
}

// Text must match one of the listed spellings exactly, with no trimming. Anything else, including
// a numeric 1 or 0, gives no value, so the field's default applies.
std::optional<bool> booleanoDaCella(const QVariant& cella) {
  if (!cella.isValid() || cella.isNull()) return std::nullopt;
  if (cella.typeId() == QMetaType::Bool) return cella.toBool();
  static const QStringList veri{"True", "TRUE", "true", "Vero", "VERO", "vero", "V", "v",
                                "S",    "Sì",   "sì",   "Si",   "SI",   "si"};
  static const QStringList falsi{"False", "FALSE", "false", "Falso", "FALSO", "falso",
                                 "F",     "f",     "N",     "NO",    "No",    "no"};
  const QString t = cella.toString();
  if (veri.contains(t)) return true;
  if (falsi.contains(t)) return false;
  return std::nullopt;
}

// Builds a null that still carries the type of the field it will be bound to. A negative scale
// means decimals, so a scaled integer code gets a floating-point null.
QVariant nulloDi(int tipo, int scala) {
  switch (tipo) {
    case 7: case 8: case 16:
      return scala < 0 ? QVariant(QMetaType(QMetaType::Double))
                       : QVariant(QMetaType(QMetaType::LongLong));
    case 9: case 10: case 11: case 27:
      return QVariant(QMetaType(QMetaType::Double));
    case 12: return QVariant(QMetaType(QMetaType::QDate));
    case 13: return QVariant(QMetaType(QMetaType::QTime));
    case 35: return QVariant(QMetaType(QMetaType::QDateTime));
    case 17: case 23: return QVariant(QMetaType(QMetaType::Bool));
    default: return QVariant(QMetaType(QMetaType::QString));
  }
}

// An integer code with a negative scale holds decimals and is not an integer here, though numero()
// accepts it. That is why the code that handles numbers has to ask for intero() separately.
bool intero(int tipo, int scala) { return (tipo == 7 || tipo == 8 || tipo == 16) && scala >= 0; }
bool numero(int tipo) {
  return tipo == 7 || tipo == 8 || tipo == 16 || tipo == 9 || tipo == 10 || tipo == 11 ||
         tipo == 27;
}
bool data(int tipo) { return tipo == 12 || tipo == 13 || tipo == 35; }
bool booleano(int tipo) { return tipo == 17 || tipo == 23; }

// Reduces a moment to what the field stores: the date for code 12, the time for code 13, both for
// code 35.
QVariant comeData(const QDateTime& d, int tipo) {
  if (tipo == 12) return d.date();
  if (tipo == 13) return d.time();
  return d;
}

// A configured field of the run, its rule made once.
struct CampoRun {
  QString nome;
  int tipo = 0, scala = 0;
  QString regola, valdef;
  // Filled by Importa under the same numero(tipo) test that valore() makes before using it; for
  // other fields it stays null.
  std::unique_ptr<EspressioneNumerica> espressione;
  int colonna = 0;  // a date or boolean rule's column, 0 when the rule is not one

  // The value used when the rule is empty or gives nothing. An integer field is not left null: an
  // empty or unreadable default becomes 0, and so does AUTOINC, which Importa then recognises as a
  // key to be drawn.
  QVariant predefinito() const {
    if (intero(tipo, scala)) {
      bool ok = false;
      const qlonglong n = valdef.trimmed().toLongLong(&ok);
      return ok ? n : 0LL;
    }
    if (numero(tipo)) {
      const std::optional<double> n = numeroDaCella(valdef);
      return n ? QVariant(arrotonda(*n)) : nulloDi(tipo, scala);
    }
    if (data(tipo)) {
      const QString d = valdef.trimmed().toUpper();
      if (d == QLatin1String("DATE")) return comeData(QDateTime(QDate::currentDate(), QTime(0, 0)), tipo);
      if (d == QLatin1String("NOW")) return comeData(QDateTime::currentDateTime(), tipo);
      return nulloDi(tipo, scala);
    }
    if (booleano(tipo)) {
      const QString b = valdef.trimmed().toUpper();
      if (b == QLatin1String("TRUE") || b == QLatin1String("VERO")) return true;
      if (b == QLatin1String("FALSE")) return false;
      return nulloDi(tipo, scala);
    }
    // BLANK gives an empty but non-null string, whereas an empty default gives a null. SPAZIO
    // exists because a single space would be hard to see in the configuration.
    if (valdef == QLatin1String("BLANK")) return QString(QLatin1String(""));
    if (valdef == QLatin1String("SPAZIO")) return QStringLiteral(" ");
    return valdef.isEmpty() ? nulloDi(tipo, scala) : QVariant(valdef);
  }

  // Rounds to the field's decimals, halves away from zero. With scale -2 the factor is 100, so
  // 12.346 becomes 1235 / 100 = 12.35.
  double arrotonda(double v) const {
    if (scala >= 0) return v;
    const double f = std::pow(10.0, -scala);
    return std::round(v * f) / f;
  }

  // Starts from the default and lets the rule replace it. For numbers, dates and booleans an
  // unusable cell leaves the default in place; for text the rule's result stands even when it is
  // empty, so the default serves only when there is no rule.
  QVariant valore(const std::function<QVariant(int)>& cella) const {
    QVariant v = predefinito();
    if (regola.isEmpty()) return v;
    if (numero(tipo)) {
      const std::optional<double> n = espressione->Valuta(cella);
      if (!n) return v;
      if (intero(tipo, scala)) {
        const double r = std::nearbyint(*n);  // halves to the even neighbour
        // The limit lies just below the largest 64-bit integer, beyond which the conversion would
        // be undefined; larger results leave the default.
        if (std::abs(r) > 9.2e18) return v;
        return static_cast<qlonglong>(r);
      }
      return arrotonda(*n);
    }
    if (data(tipo)) {
      if (colonna < 1) return v;
      const QVariant c = cella(colonna);
      // Real date cells are taken as they are. Any other cell is read as date text, which carries
      // no time, so midnight is used.
      if (c.typeId() == QMetaType::QDateTime) return comeData(c.toDateTime(), tipo);
      if (c.typeId() == QMetaType::QDate) return comeData(QDateTime(c.toDate(), QTime(0, 0)), tipo);
      if (const std::optional<QDate> d = leggiData(TestoCellaFoglio(c)))
        return comeData(QDateTime(*d, QTime(0, 0)), tipo);
      return v;
    }
    if (booleano(tipo)) {
      if (colonna < 1) return v;
      const std::optional<bool> b = booleanoDaCella(cella(colonna));
      return b ? QVariant(*b) : v;
    }
    // A plain column, the common rule, needs no parsing.
    if (colonna > 0) return TestoCellaFoglio(cella(colonna));
    return espressioneTesto(regola, cella);
  }
};

// Does not double quotes inside the name. Callers pass names that were either accepted by
// IdentificatoreValido or found among the table's catalogue fields, and new callers must do the
// same.
QString quotato(const QString& nome) { return u'"' + nome + u'"'; }

struct Preparazione {
  QString tabella;  // as stored
  // Runs parallel to campi: element i tells which row of the configuration the i-th field came
  // from, since rows without a rule or default are skipped.
  QList<int> righeRegole;  // rule row (from 0) of each configured field
  QStringList campi, chiavi;
  QString sql;
};

// Checks table, fields and keys against the catalogue and builds the statement without running it.
// On failure it fills errore and p may be partly filled, so callers must not use it.
bool prepara(const QSqlDatabase& db, const QString& tabella, const ConfigurazioneFoglio& cfg,
             Preparazione& p, QString& errore) {
  const QString nome = tabella.trimmed().toUpper();
  if (!IdentificatoreValido(nome)) {
    errore = QString::fromUtf8(MsgTabellaNonImpostata);
    return false;
  }
  CatalogoFb catalogo(db);
  const QList<CampoTipizzato> campi = catalogo.CampiTipizzati(nome);
  if (campi.isEmpty()) {
    errore = QString::fromUtf8(MsgTabellaNonImpostata);
    return false;
  }
  p.tabella = nome;
  QStringList esistenti;
  for (const CampoTipizzato& c : campi) esistenti << c.nome;
  // Counts active rules, not rows: once CampiMassimiFoglio fields are collected, the remaining
  // rules are neither checked nor imported.
  for (qsizetype i = 0; i < cfg.regole.size() && p.campi.size() < CampiMassimiFoglio; ++i) {
    const RegolaFoglio& r = cfg.regole[i];
    if (r.OK != QLatin1String("S")) continue;
    const QString campo = r.NOMECAMPO.trimmed().toUpper();
    if (!esistenti.contains(campo)) {
      errore = QStringLiteral("Il campo %1 non appartiene alla tabella %2.").arg(campo, nome);
      return false;
    }
    p.campi << campo;
    p.righeRegole << int(i);
  }
  if (p.campi.isEmpty()) {
    errore = QStringLiteral("Nessun campo da importare: impostare almeno una regola o un valore "
                            "di default.");
    return false;
  }
  for (const QString& k : cfg.campiChiave.split(u';', Qt::SkipEmptyParts)) {
    const QString chiave = k.trimmed().toUpper();
    if (chiave.isEmpty()) continue;
    if (!esistenti.contains(chiave)) {
      errore = QStringLiteral("Il campo chiave %1 non appartiene alla tabella %2.").arg(chiave, nome);
      return false;
    }
    p.chiavi << chiave;
  }
  QStringList colonne, parametri;
  for (qsizetype i = 0; i < p.campi.size(); ++i) {
    colonne << quotato(p.campi[i]);
    // The parameter takes its number from the rule's row, so active rows 0 and 2 give :f1 and :f3.
    // Binding goes by position, so the order of campi is what matters.
    parametri << QStringLiteral(":f%1").arg(p.righeRegole[i] + 1);
  }
  QStringList chiavi;
  for (const QString& k : p.chiavi) chiavi << quotato(k);
  // With fields ABI and CAB in the first two rows and key ABI, the result is: Update or Insert
  // into "BAPP" ("ABI", "CAB") values (:f1, :f2) matching ("ABI"). Without configured keys the
  // matching clause is left out and Firebird compares on the primary key.
  p.sql = QStringLiteral("Update or Insert into ") + quotato(nome) + QStringLiteral(" (") +
          colonne.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
          parametri.join(QStringLiteral(", ")) + u')';
  if (!chiavi.isEmpty()) p.sql += QStringLiteral(" matching (") + chiavi.join(u',') + u')';
  return true;
}

QString soloCifreMaiuscole(const QString& t, bool conPunto) {
  QString out;
  for (const QChar c : t)
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
        (conPunto && (c == u'.' || c == u'-')))
      out += c;
  return out;
}

}  // namespace

// A rule counts as active when it has a rule or a default; prepara takes just the rows marked S.
// It must be called again after either text changes.
void RegolaFoglio::AggiornaOk() {
  OK = (REGOLA.trimmed().isEmpty() && VALDEF.trimmed().isEmpty()) ? QStringLiteral("N")
                                                                  : QStringLiteral("S");
}

// Uses the same sign of the scale as the import does to tell integers from decimals. Unlisted
// codes are treated as text.
QString ClasseTipoCampo(int tipo, int scala) {
  switch (tipo) {
    case 7: case 8: case 16: return scala < 0 ? kNumerico : kIntero;
    case 9: case 10: case 11: case 27: return kNumerico;
    case 12: case 13: case 35: return kData;
    case 14: case 37: case 40: return kStringa;
    case 17: case 23: return kBoolean;
    case 261: return kBlob;
    default: return kStringa;
  }
}

// Reduces a catalogue default to digits and capital letters, with point and minus kept for
// numbers. So 'N' in quotes becomes N and -1.5 stays -1.5 for a number. An empty quoted string
// leaves nothing, and for text and blobs it becomes BLANK so as not to be confused with having no
// default.
QString DefaultDaClausola(const QString& clausola, const QString& classe) {
  const bool numeri = classe == kIntero || classe == kNumerico;
  const QString v = soloCifreMaiuscole(clausola.trimmed().toUpper(), numeri);
  if (v.isEmpty() && !clausola.trimmed().isEmpty() && (classe == kStringa || classe == kBlob))
    return QStringLiteral("BLANK");
  return v;
}

QStringList ModelliRegola(const QString& classe) {
  if (classe == kStringa)
    return {QStringLiteral("ESTRAI_CARATTERI(expr,da,ncar)"),
            QStringLiteral("ESTRAI_SEPARATOR(expr,sep,posiz)")};
  return {};
}

// BLANK, SPAZIO, TRUE, FALSE, NOW and DATE are words that CampoRun::predefinito() turns into
// values, so the two lists must agree.
QStringList DefaultProposti(const QString& classe) {
  if (classe == kStringa) return {"BLANK", "SPAZIO", "S", "N"};
  if (classe == kIntero) return {"0", "CALCOLA", "AUTOINC"};
  if (classe == kNumerico) return {"0", "CALCOLA"};
  if (classe == kBoolean) return {"TRUE", "FALSE"};
  if (classe == kData) return {"NOW", "DATE"};
  return {};
}

// Fills the "(col," placeholder when the rule has one, otherwise appends the column. Column 5
// turns "F(col,1,3)" into "F(5,1,3)" and "3" into "3+5", which adds in a numeric field and joins
// in a text one.
QString RegolaConColonna(const QString& regola, int colonna) {
  const QString n = QString::number(colonna);
  if (regola.isEmpty()) return n;
  if (regola.contains(QLatin1String("(col,"))) {
    QString r = regola;
    return r.replace(QLatin1String("(col,"), u'(' + n + u',');
  }
  return regola + u'+' + n;
}

QString AggiungiCampoChiave(const QString& chiavi, const QString& campo) {
  return chiavi.isEmpty() ? campo : chiavi + u';' + campo;
}

// Keeps letters A-Z, digits and underscores, so the name can be used as a file name: "Listino 2-b"
// becomes "LISTINO2B". The result can be empty.
QString NomeConfigurazioneFoglio(const QString& digitato) {
  QString out;
  for (const QChar c : digitato.toUpper())
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_') out += c;
  return out;
}

// Asks for the folder to be created at each call, so building a path for reading also does it.
QString CartellaConfigurazioniFoglio(const QString& cartellaUtente) {
  const QString c = QDir(cartellaUtente).filePath(QStringLiteral("Configurazioni"));
  assicuraCartella(c);
  return c;
}

QString FileConfigurazioneFoglio(const QString& cartellaUtente, const QString& nome) {
  return QDir(CartellaConfigurazioniFoglio(cartellaUtente)).filePath(nome + QStringLiteral(".txt"));
}

QString NomeConfigurazionePredefinita(const QString& tabella) {
  return QStringLiteral("CFG_") + tabella.trimmed().toUpper();
}

// The clear flag and the key list belong to the whole configuration but are repeated in each row,
// so with no rules they are not stored. The scale is not written either; the import takes it from
// the catalogue.
bool SalvaConfigurazioneFoglio(const QString& file, const ConfigurazioneFoglio& cfg,
                               QString* errore) {
  QString xml;
  QXmlStreamWriter w(&xml);
  w.writeStartElement(QString::fromLatin1(RadiceConfigurazioneFoglio));
  w.writeStartElement(QStringLiteral("RIGHE"));
  for (const RegolaFoglio& r : cfg.regole) {
    w.writeStartElement(QStringLiteral("RIGA"));
    w.writeTextElement(QStringLiteral("NOMECAMPO"), r.NOMECAMPO);
    w.writeTextElement(QStringLiteral("TIPO"), QString::number(r.TIPO));
    w.writeTextElement(QStringLiteral("TIPO2"), r.TIPO2);
    w.writeTextElement(QStringLiteral("REGOLA"), r.REGOLA);
    w.writeTextElement(QStringLiteral("VALDEF"), r.VALDEF);
    w.writeTextElement(QStringLiteral("OK"), r.OK);
    w.writeTextElement(QStringLiteral("AZZERA"), cfg.azzera ? QStringLiteral("S") : QStringLiteral("N"));
    w.writeTextElement(QStringLiteral("CAMPICHIAVE"), cfg.campiChiave);
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  // QSaveFile writes aside and replaces the target at commit, so a failed save leaves the previous
  // configuration intact.
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0 || !f.commit()) {
    if (errore) *errore = f.errorString();
    return false;
  }
  return true;
}

// Works on a local copy and assigns letta at the end, so any outcome other than Caricata leaves
// the caller's configuration unchanged.
EsitoCaricamento CaricaConfigurazioneFoglio(const QString& file, ConfigurazioneFoglio& letta) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return EsitoCaricamento::Illeggibile;
  const QString xml = QString::fromUtf8(f.readAll());
  if (xml.trimmed().isEmpty()) return EsitoCaricamento::Vuota;
  const QString radice = QString::fromLatin1(RadiceConfigurazioneFoglio);
  // Returns one element's values over all rows, in file order. The lists are then matched by
  // index, and a list that is too short yields empty texts.
  const auto campo = [&](const char* nome) {
    QStringList valori;
    GetValoreCampiFromXML(radice, QString::fromLatin1(nome), valori, xml);
    return valori;
  };
  const QStringList nomi = campo("NOMECAMPO"), tipi = campo("TIPO"), classi = campo("TIPO2"),
                    regole = campo("REGOLA"), valdef = campo("VALDEF"),
                    azzera = campo("AZZERA"), chiavi = campo("CAMPICHIAVE");
  if (nomi.isEmpty()) return EsitoCaricamento::Illeggibile;
  ConfigurazioneFoglio c;
  for (qsizetype i = 0; i < nomi.size(); ++i) {
    RegolaFoglio r;
    r.NOMECAMPO = nomi[i];
    const int tipo = tipi.value(i).toInt();
    if (tipo > 0) r.TIPO = tipo;
    r.TIPO2 = classi.value(i);
    r.REGOLA = regole.value(i);
    r.VALDEF = valdef.value(i);
    // The active mark is worked out again from the rule and default just read; the one in the file
    // is not consulted.
    r.AggiornaOk();
    c.regole << r;
  }
  c.azzera = azzera.value(0) == QLatin1String("S");
  c.campiChiave = chiavi.value(0);
  letta = c;
  return EsitoCaricamento::Caricata;
}

// Proposes one rule per table field. It gives no result when the name is invalid, the workbook is
// not open or the catalogue knows no fields for the table.
std::optional<QList<RegolaFoglio>> RegoleDaTabella(const QSqlDatabase& db, const QString& tabella,
                                                   const CartellaExcel& foglio) {
  const QString nome = tabella.trimmed().toUpper();
  if (!IdentificatoreValido(nome) || !foglio.aperta()) return std::nullopt;
  CatalogoFb catalogo(db);
  const QList<CampoTipizzato> campi = catalogo.CampiTipizzati(nome);
  if (campi.isEmpty()) return std::nullopt;
  QList<RegolaFoglio> regole;
  for (const CampoTipizzato& c : campi) {
    RegolaFoglio r;
    r.NOMECAMPO = c.nome;
    r.TIPO = c.tipo;
    r.SCALA = c.scala;
    r.TIPO2 = ClasseTipoCampo(c.tipo, c.scala);
    r.VALDEF = DefaultDaClausola(c.predefinito, r.TIPO2);
    // A field whose name is found in the sheet takes that column as its rule. The special defaults
    // below are set just for fields the sheet lacks, so they do not compete with real data.
    const int colonna = TrovaColonnaExcel(foglio, c.nome);
    if (colonna > 0) {
      r.REGOLA = QString::number(colonna);
    } else if (nome == QLatin1String("SOGGETTI")) {
      // AUTOINC and AUTOMATICO are markers, not data: Importa replaces them row by row with a new
      // key and a composed identifier.
      if (c.nome == QLatin1String("PROGRESSIVO")) r.VALDEF = QStringLiteral("AUTOINC");
      if (c.nome == QLatin1String("CANCELLATO")) r.VALDEF = QStringLiteral("N");
      if (c.nome == QLatin1String("IDENTIFICATIVO")) r.VALDEF = QStringLiteral("AUTOMATICO");
    } else if (nome == QLatin1String("BAPP")) {
      if (c.nome == QLatin1String("INTERNO")) r.VALDEF = QStringLiteral("N");
      if (c.nome == QLatin1String("CODICE")) r.VALDEF = QStringLiteral("AUTOMATICO");
    }
    r.AggiornaOk();
    regole << r;
  }
  return regole;
}

// The text form of a cell, used by text rules and for reading dates typed as text. A date and time
// at midnight shows just the date, since a cell holding a plain date can arrive in that form.
QString TestoCellaFoglio(const QVariant& cella) {
  if (!cella.isValid() || cella.isNull()) return {};
  switch (cella.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return numeroSql(cella.toDouble());
    case QMetaType::QDate:
      return formatoData(cella.toDate());
    case QMetaType::QDateTime: {
      const QDateTime d = cella.toDateTime();
      return d.time() == QTime(0, 0) ? formatoData(d.date()) : formatoDataOra(d);
    }
    case QMetaType::Bool:
      return cella.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return cella.toString();
  }
}

// Builds the parser at each call, so it suits single evaluations; the import keeps one prepared
// expression per field instead.
std::optional<double> ValutaRegolaNumerica(const QString& regola,
                                           const std::function<QVariant(int colonna)>& cella) {
  EspressioneNumerica e(regola);
  return e.Valuta(cella);
}

QString ValutaRegolaTesto(const QString& regola,
                          const std::function<QVariant(int colonna)>& cella) {
  return espressioneTesto(regola, cella);
}

ImportazioneFoglio::ImportazioneFoglio(const QSqlDatabase& db, Interazione& interazione)
    : db_(db), interazione_(interazione) {}

// Shows the statement an import would run, after the same checks, without touching the table. An
// empty result means failure, with the reason in errore if given.
QString ImportazioneFoglio::Istruzione(const QString& tabella,
                                       const ConfigurazioneFoglio& configurazione,
                                       QString* errore) const {
  Preparazione p;
  QString e;
  if (!prepara(db_, tabella, configurazione, p, e)) {
    if (errore) *errore = e;
    return {};
  }
  return p.sql;
}

// Imports the whole sheet or nothing. The configuration is checked before the transaction opens,
// and any later failure goes through fallisci, which rolls back and clears the counts.
EsitoImportazioneFoglio ImportazioneFoglio::Importa(const QString& tabella,
                                                    const FoglioExcel& foglio,
                                                    const ConfigurazioneFoglio& cfg) {
  EsitoImportazioneFoglio esito;
  Preparazione p;
  if (!prepara(db_, tabella, cfg, p, esito.errore)) return esito;

  // Types from the catalogue, not from the configuration file, which may be older.
  CatalogoFb catalogo(db_);
  QHash<QString, CampoTipizzato> tipi;
  for (const CampoTipizzato& c : catalogo.CampiTipizzati(p.tabella)) tipi.insert(c.nome, c);
  std::vector<CampoRun> campi(static_cast<size_t>(p.campi.size()));
  for (qsizetype i = 0; i < p.campi.size(); ++i) {
    const RegolaFoglio& r = cfg.regole[p.righeRegole[i]];
    CampoRun& c = campi[static_cast<size_t>(i)];
    c.nome = p.campi[i];
    c.tipo = tipi.value(c.nome).tipo;
    c.scala = tipi.value(c.nome).scala;
    c.regola = r.REGOLA.trimmed();
    c.valdef = r.VALDEF;
    if (numero(c.tipo)) c.espressione = std::make_unique<EspressioneNumerica>(c.regola);
    // Stays 0 when the rule is not a plain column number, which valore() reads as "no column".
    interoPositivo(c.regola, &c.colonna);
  }
  // Gives -1 when the field is not among the imported ones, hence the checks before each use of
  // these positions.
  const auto posizione = [&p](const char* nome) {
    return int(p.campi.indexOf(QString::fromLatin1(nome)));
  };
  const bool soggetti = p.tabella == QLatin1String("SOGGETTI");
  const bool banche = p.tabella == QLatin1String("BAPP");
  const int iChiave = posizione("PROGRESSIVO"), iIdentificativo = posizione("IDENTIFICATIVO"),
            iRagsoc = posizione("RAGSOC"), iCodice = posizione("CODICE"), iAbi = posizione("ABI"),
            iCab = posizione("CAB");

  QSqlDatabase db = db_;
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    esito.errore = QStringLiteral("Impossibile avviare la transazione dell'importazione: ") +
                   transazione.errore();
    return esito;
  }
  // Resets the counts because the rollback also removes the rows already written. It leaves
  // rigaFoglio alone, so the refused row set just before the call still reaches the caller.
  const auto fallisci = [&](const QString& testo) {
    transazione.annulla();
    esito.ok = false;
    esito.righe = 0;
    esito.lotti = 0;
    esito.errore = testo;
    return esito;
  };
  QString errore;
  // Runs inside the import's transaction, so a refusal further on brings the deleted rows back.
  if (cfg.azzera &&
      !EseguiControllato(db, QStringLiteral("DELETE FROM ") + quotato(p.tabella), {}, &errore))
    return fallisci(QStringLiteral("Impossibile svuotare la tabella ") + p.tabella +
                    QStringLiteral(":\r") + errore);

  QSqlQuery scrivi(db);
  if (!scrivi.prepare(p.sql))
    return fallisci(QStringLiteral("Istruzione di importazione rifiutata:\r") +
                    TestoErrore(scrivi.lastError()));
  QSqlQuery chiave(db);
  if (soggetti && iChiave >= 0 &&
      !chiave.prepare(QStringLiteral("SELECT * FROM SP_GEN_SOGGETTI_ID")))
    return fallisci(TestoErrore(chiave.lastError()));

  const int ultima = foglio.ultimaRiga();
  std::unique_ptr<Avanzamento> barra;
  // For short sheets the bar stays null, which is why it is tested before each use.
  if (ultima > 10) {
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Importazione ") + p.tabella + QStringLiteral(" da foglio XLS...");
    r.massimo = ultima;
    barra = interazione_.ApriAvanzamento(r);
  }
  QVariantList valori(p.campi.size());
  int nelLotto = 0;
  // Row 1 is not imported; the data begin at row 2.
  for (int riga = 2; riga <= ultima; ++riga) {
    const auto cella = [&foglio, riga](int colonna) { return foglio.cella(riga, colonna); };
    for (size_t i = 0; i < campi.size(); ++i) valori[qsizetype(i)] = campi[i].valore(cella);
    if (soggetti) {
      // A zero or null key asks for a new one, so a PROGRESSIVO given in the sheet is kept and an
      // AUTOINC default, already turned into 0, is replaced.
      if (iChiave >= 0 && valori[iChiave].toLongLong() == 0) {
        if (!chiave.exec() || !chiave.next())
          return fallisci(QStringLiteral("Riga %1 del foglio: impossibile ottenere una nuova "
                                         "chiave.\r").arg(riga) + TestoErrore(chiave.lastError()));
        valori[iChiave] = chiave.value(0).toLongLong();
        // Releases the result so that the same prepared query can be run again for the next row.
        chiave.finish();
      }
      // Must come after the key is drawn, since the key ends the identifier. With RAGSOC "Alfa &
      // Beta Srl" and key 120, the first ten characters "Alfa & Bet" reduce to "ALFABET", giving
      // "ALFABET_120".
      if (iIdentificativo >= 0 && valori[iIdentificativo].toString() == QLatin1String("AUTOMATICO")) {
        const QString ragsoc = iRagsoc >= 0 ? valori[iRagsoc].toString() : QString();
        QString base;
        for (const QChar c : ragsoc.left(10).trimmed().toUpper())
          if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_') base += c;
        valori[iIdentificativo] =
            base + u'_' + (iChiave >= 0 ? valori[iChiave].toString() : QString());
      }
    }
    if (banche && iCodice >= 0) {
      const QString codice = valori[iCodice].toString().trimmed();
      // An empty code is composed as well as a marked one: ABI "01234" and CAB "05678" give
      // "01234-05678". A field that is not imported contributes empty text.
      if (codice.isEmpty() || codice == QLatin1String("AUTOMATICO"))
        valori[iCodice] = (iAbi >= 0 ? valori[iAbi].toString().trimmed() : QString()) + u'-' +
                          (iCab >= 0 ? valori[iCab].toString().trimmed() : QString());
    }
    // The values follow the order of p.campi, the same order in which prepara listed the columns
    // and parameters.
    for (qsizetype i = 0; i < valori.size(); ++i) scrivi.bindValue(int(i), valori[i]);
    if (!scrivi.exec()) {
      esito.rigaFoglio = riga;
      return fallisci(QStringLiteral("La riga %1 del foglio è stata rifiutata: nessuna riga è "
                                     "stata importata.\r").arg(riga) +
                      TestoErrore(scrivi.lastError()));
    }
    ++esito.righe;
    // A batch here is a unit of progress and counting, not a commit: all the rows stay in the one
    // transaction.
    if (++nelLotto == RigheLottoFoglio) {
      nelLotto = 0;
      ++esito.lotti;
      if (barra) barra->Avanza();
    }
  }
  // Counts the last, incomplete batch, which the loop does not close.
  if (nelLotto > 0) {
    ++esito.lotti;
    if (barra) barra->Avanza();
  }
  // Rows may have brought their own keys, so the generator is realigned to the highest one
  // present. This has to follow the last row, and it reads the maximum inside the transaction so
  // as to see the new rows. An empty table gives a null maximum, taken as 0.
  if (soggetti) {
    QVariant massimo;
    if (!PrimoValore(db, QStringLiteral("SELECT MAX(PROGRESSIVO) FROM SOGGETTI"), {}, &massimo,
                     &errore))
      return fallisci(errore);
    // The engine applies the restart at commit, with the rows.
    if (!EseguiControllato(db, QStringLiteral("ALTER SEQUENCE GEN_SOGGETTI_ID RESTART WITH ") +
                                   QString::number(massimo.toLongLong()),
                           {}, &errore))
      return fallisci(QStringLiteral("Impossibile riallineare il generatore GEN_SOGGETTI_ID:\r") +
                      errore);
  }
  // The import counts as successful only from here: a refused commit also goes through fallisci
  // and reports no rows.
  if (!transazione.conferma(&errore))
    return fallisci(QStringLiteral("Importazione non confermata dall'archivio:\r") + errore);
  if (barra) barra->Chiudi();
  esito.ok = true;
  return esito;
}

}  // namespace orv
