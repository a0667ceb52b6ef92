/*
 * Accumulates the values of a column and turns the result into text. Values enter an Accumulatore
 * through aggiungi(), partial results are joined with unisci(), and valore() picks the figure for
 * one kind of summary, which testoRiepilogo() then formats. The same type tests and
 * confrontaValori() serve both accumulation and display or sorting, so a change to them affects
 * minimum, maximum and group order together.
 */
#include "platform/griglia/Riepilogo.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>

#include "platform/FormatoItaliano.h"

namespace orv {

namespace {

struct NomeRiepilogo {
  Riepilogo r;
  const char* nome;
};
// Read in both directions. Layout files hold these names, so renaming one makes stored layouts
// fall back to Nessuno.
constexpr NomeRiepilogo kNomi[] = {
    {Riepilogo::Nessuno, "Nessuno"}, {Riepilogo::Somma, "Somma"},
    {Riepilogo::Conteggio, "Conteggio"}, {Riepilogo::Minimo, "Minimo"},
    {Riepilogo::Massimo, "Massimo"}, {Riepilogo::Media, "Media"},
};

// Goes by the stored type, not the content: a text "12" or a boolean is not a number here and
// stays out of sums.
bool numerico(const QVariant& v) {
  return tipoIntero(v.metaType()) || tipoDecimale(v.metaType());
}

}  // namespace

QString nomeRiepilogo(Riepilogo r) {
  for (const auto& n : kNomi)
    if (n.r == r) return QString::fromLatin1(n.nome);
  return QStringLiteral("Nessuno");
}

Riepilogo riepilogoDaNome(const QString& nome) {
  for (const auto& n : kNomi)
    if (nome.compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0) return n.r;
  return Riepilogo::Nessuno;
}

bool tipoIntero(const QMetaType& t) {
  switch (t.id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

bool tipoDecimale(const QMetaType& t) {
  return t.id() == QMetaType::Double || t.id() == QMetaType::Float;
}

// The model must not be null. The row limit bounds the cost on long columns that start with many
// nulls.
QMetaType tipoColonna(const QAbstractItemModel* modello, int colonna) {
  const int n = qMin(modello->rowCount(), 500);
  for (int r = 0; r < n; ++r) {
    const QVariant v = modello->index(r, colonna).data(Qt::EditRole);
    if (!v.isNull()) return v.metaType();
  }
  return {};
}

// Adding 4, null and "x" gives conteggio 2, numerici 1 and somma 4, so the average is 4 and not 2.
void Accumulatore::aggiungi(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return;
  ++conteggio;
  if (numerico(v)) {
    somma += v.toDouble();
    ++numerici;
  }
  if (!minimo.isValid() || confrontaValori(v, minimo) < 0) minimo = v;
  if (!massimo.isValid() || confrontaValori(v, massimo) > 0) massimo = v;
}

// Averages merge through their sums and counts: 10 over 2 values and 2 over 1 give 12 / 3 = 4,
// whereas averaging the two averages would give 3.5.
void Accumulatore::unisci(const Accumulatore& a) {
  somma += a.somma;
  conteggio += a.conteggio;
  numerici += a.numerici;
  if (a.minimo.isValid() && (!minimo.isValid() || confrontaValori(a.minimo, minimo) < 0))
    minimo = a.minimo;
  if (a.massimo.isValid() && (!massimo.isValid() || confrontaValori(a.massimo, massimo) > 0))
    massimo = a.massimo;
}

QVariant Accumulatore::valore(Riepilogo r) const {
  switch (r) {
    case Riepilogo::Somma:
      // Without any number the result is null and shows as blank rather than as a zero total; a
      // count, instead, is 0.
      return numerici ? QVariant(somma) : QVariant();
    case Riepilogo::Conteggio:
      return QVariant(conteggio);
    case Riepilogo::Minimo:
      return minimo;
    case Riepilogo::Massimo:
      return massimo;
    case Riepilogo::Media:
      return numerici ? QVariant(somma / static_cast<double>(numerici)) : QVariant();
    case Riepilogo::Nessuno:
      break;
  }
  return {};
}

int confrontaValori(const QVariant& a, const QVariant& b) {
  const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  if (numerico(a) && numerico(b)) {
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const auto data = [](const QVariant& v) {
    return v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime;
  };
  // A plain date compares as the start of its day, so it comes before a later time on the same
  // date.
  if (data(a) && data(b)) {
    const QDateTime x = a.toDateTime(), y = b.toDateTime();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Mixed types also end here, such as a number against a text.
  return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

QString testoCella(const QVariant& valore) {
  if (!valore.isValid() || valore.isNull()) return {};
  if (tipoDecimale(valore.metaType()))
    return localeItaliano().toString(valore.toDouble(), 'f', QLocale::FloatingPointShortest);
  if (valore.metaType().id() == QMetaType::QDate) return formatoData(valore.toDate());
  if (valore.metaType().id() == QMetaType::QDateTime) return formatoDataOra(valore.toDateTime());
  return valore.toString();
}

QString testoRiepilogo(Riepilogo r, const QVariant& valore, bool colonnaIntera) {
  if (!valore.isValid() || valore.isNull()) return {};
  // Handled before the numeric case, or a count on a decimal column would be written with two
  // decimals.
  if (r == Riepilogo::Conteggio) return QString::number(valore.toLongLong());
  if (numerico(valore)) {
    // Sums arrive as double even for integer columns, so the value's type cannot decide: 2 + 3
    // arrives as 5.0 and needs colonnaIntera to lose its decimals. An average keeps two, as 2 and
    // 3 give 2.5.
    const bool intero = colonnaIntera && r != Riepilogo::Media;
    return formatoNumero(valore.toDouble(), intero ? 0 : 2, true);
  }
  if (valore.metaType().id() == QMetaType::QDate) return formatoData(valore.toDate());
  if (valore.metaType().id() == QMetaType::QDateTime) return formatoDataOra(valore.toDateTime());
  return valore.toString();
}

}  // namespace orv
