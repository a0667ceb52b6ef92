#pragma once
// Column summaries of the grid (footer and group rows): kinds, accumulation and text.
#include <QMetaType>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

namespace orv {

enum class Riepilogo { Nessuno = 0, Somma, Conteggio, Minimo, Massimo, Media };

// "Somma", "Conteggio"... as stored in layout files; unknown texts give Nessuno.
QString nomeRiepilogo(Riepilogo r);
Riepilogo riepilogoDaNome(const QString& nome);

// Integer and decimal kinds decide how a column's totals are written ("0" or "#,##0.00").
bool tipoIntero(const QMetaType& t);
bool tipoDecimale(const QMetaType& t);
// Type of the column's first non-null value among the model's first 500 rows (the model's own
// type for a database query); invalid when they are all null.
QMetaType tipoColonna(const QAbstractItemModel* modello, int colonna);

// Running summary of one column over a set of rows; two of them merge (group into parent).
struct Accumulatore {
  double somma = 0;
  qint64 conteggio = 0;  // non-null values
  qint64 numerici = 0;   // values that are numbers, for sum and average
  QVariant minimo, massimo;

  void aggiungi(const QVariant& v);
  void unisci(const Accumulatore& a);
  QVariant valore(Riepilogo r) const;
};

// Orders two cell values: nulls first, numbers as numbers, dates as dates, else text without
// regard to case. Negative, zero or positive.
int confrontaValori(const QVariant& a, const QVariant& b);

// A cell's value as the user reads it, for filters and group captions: decimals in the
// Italian format ("9,25"), dates dd/mm/yyyy, integers without separators, the rest as text.
QString testoCella(const QVariant& valore);

// The summary as shown: integers without decimals, decimals with two (Italian format), other
// values as text; empty for a null value.
QString testoRiepilogo(Riepilogo r, const QVariant& valore, bool colonnaIntera);

}  // namespace orv
