/*
 * Turns each row of the sheet into a RigaListino by following the settings of the user's layout.
 * Apri takes the layout from the context, checks it and opens the workbook; each call to Leggi
 * then moves riga_ on by one and resolves every field through testo, numero, intero and data.
 * Those four read the cell in the current riga_, so they give the right row only after Leggi has
 * advanced it. They also use t_ unchecked, so Apri must have succeeded first.
 */
#include "importer/ImportaXLS.h"

#include "core/util/Arrotondamenti.h"
#include "importer/UDMMolvrade.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {
// Output code for GetValoreCella; the codes for text, real and date stand in
// LettoreCartellaListino.cpp, so a change of numbering concerns both lists.
enum TipoUscita { Intero = 2 };
}

// Empty while no layout is held, which by the base class's rule leaves the window's group in
// force.
QString ImportaXLS::GruppoDelFile() const {
  return t_ ? t_->Valore(QStringLiteral("GRUPPO")).trimmed() : QString();
}

std::optional<QByteArray> ImportaXLS::Configurazione() const {
  if (!t_) return std::nullopt;
  return t_->Salva();
}

bool ImportaXLS::Apri() {
  t_ = contesto_.tracciato;
  // The layout is checked in full before the workbook is opened, so a bad one costs no file
  // access. GruppoDelFile below reads t_, so the assignment must stay first.
  if (!t_ || t_->Tipo() != TipoTracciato::XLS) return Fallisci(QStringLiteral("Manca il tracciato del foglio Excel."));
  if (!t_->ImportaAbilitato())
    return Fallisci(QStringLiteral("Tracciato incompleto: %1").arg(t_->Mancanti().join(QStringLiteral(", "))));
  if (GruppoDelFile().isEmpty()) return Fallisci(QStringLiteral("Indicare il gruppo del listino."));
  if (!ApriCartella()) return false;
  totale_ = xls_->RowCount();
  // Leggi increments before it reads, so starting at 1 makes row 2 the first article.
  riga_ = 1;  // row 1 holds the headings
  return true;
}

// Tries in turn the cell of the column, the text in quotes, then the bare setting unless it is a
// whole number; the first that is not empty wins. The layout's default comes in only when what is
// left after cutting and trimming is empty.
QString ImportaXLS::testo(const QString& campo, int lunghezza) const {
  const QString s = t_->Valore(campo);
  QString v;
  if (!s.isEmpty()) {
    if (const auto c = TracciatoImportazione::Colonna(s)) v = Testo(*c, 0);
    if (v.isEmpty() && s.contains(u'"')) v = TracciatoImportazione::Interno(s);
    if (v.isEmpty() && !TracciatoImportazione::Intero(s)) v = s;
  }
  // Upper case comes before the cut because it can lengthen a text (ß becomes SS). Trimming comes
  // last to drop a blank left at the cut: "AB CD" at length 3 gives "AB ", then "AB".
  v = v.toUpper().left(lunghezza).trimmed();
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  if (v.isEmpty() && !p.isEmpty()) v = TracciatoImportazione::Interno(p).toUpper().left(lunghezza).trimmed();
  return v;
}

// The layout's default, when readable, takes the place of the caller's `predefinito` before the
// field itself is looked at, so every exit below falls back on the right one.
double ImportaXLS::numero(const QString& campo, double predefinito) const {
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  if (!p.isEmpty()) predefinito = leggiNumeroRegionale(TracciatoImportazione::Interno(p)).value_or(predefinito);
  const QString s = t_->Valore(campo);
  if (s.isEmpty()) return predefinito;
  // An absent value is none: a cell holding any number is that number.
  if (const auto c = TracciatoImportazione::Colonna(s)) return Numero(*c).value_or(predefinito);
  std::optional<double> v;
  if (s.contains(u'"')) v = leggiNumeroRegionale(TracciatoImportazione::Interno(s));
  if (!v) v = leggiNumeroRegionale(s);
  return v.value_or(predefinito);
}

qint64 ImportaXLS::intero(const QString& campo, qint64 predefinito) const {
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  if (!p.isEmpty()) predefinito = TracciatoImportazione::Intero(TracciatoImportazione::Interno(p)).value_or(predefinito);
  const QString s = t_->Valore(campo);
  if (s.isEmpty()) return predefinito;
  if (const auto c = TracciatoImportazione::Colonna(s)) {
    // A missing cell takes the default here, before GetValoreCella is asked for an integer.
    if (!xls_->Cella(riga_, *c)) return predefinito;
    const QVariant v = contesto_.dm->GetValoreCella(xls_.get(), riga_, *c, QVariant(), TipoUscita::Intero, 0);
    return v.isValid() ? v.toLongLong() : predefinito;
  }
  std::optional<qint64> v;
  if (s.contains(u'"')) v = TracciatoImportazione::Intero(TracciatoImportazione::Interno(s));
  if (!v) v = TracciatoImportazione::Intero(s);
  return v.value_or(predefinito);
}

// Ends in today's date when nothing else can be read. A default of DATE, in any case, also means
// today, so it is not parsed as a date.
QDate ImportaXLS::data(const QString& campo) const {
  QDate predefinito = contesto_.oggi;
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  if (!p.isEmpty() && p.compare(QLatin1String("DATE"), Qt::CaseInsensitive) != 0)
    predefinito = leggiData(TracciatoImportazione::Interno(p)).value_or(contesto_.oggi);
  const QString s = t_->Valore(campo);
  if (s.isEmpty()) return predefinito;
  if (const auto c = TracciatoImportazione::Colonna(s)) return Data(*c).value_or(predefinito);
  std::optional<QDate> v;
  if (s.contains(u'"')) v = leggiData(TracciatoImportazione::Interno(s));
  if (!v) v = leggiData(s);
  return v.value_or(predefinito);
}

LettoreListino::Esito ImportaXLS::Leggi(RigaListino& r) {
  // Tested before the increment: with totale_ at 3, rows 2 and 3 are read and the third call ends
  // the reading.
  if (riga_ >= totale_) return Esito::Fine;
  ++riga_;
  const QString sigla = testo(QStringLiteral("SIGLA"), 5);
  const QString codice = testo(QStringLiteral("CODICE"), 25);
  // Both parts make up the key SIGLACODICE, so a row lacking either is skipped before `r` is
  // touched.
  if (sigla.isEmpty() || codice.isEmpty()) return Esito::Saltata;

  // Writes its constants only once for a row object that the loader reuses, so each column set
  // below must be assigned on every row, even when empty, or the previous article's value would
  // stay.
  Predefinite(r);
  double l = numero(QStringLiteral("PRZPUBBLICO"), 0);
  double sc[5], sce[5];
  for (int i = 0; i < 5; ++i) {
    sc[i] = numero(QStringLiteral("BASE%1").arg(i + 1), 0);
    sce[i] = numero(QStringLiteral("EXTRA%1").arg(i + 1), 0);
  }
  // Missing prices cascade: with a list price of 100 and no net settings or defaults, `b` and then
  // `n` start at 100; with a net base of 60, `n` starts at 60. This order of reading must be kept.
  double b = numero(QStringLiteral("NETTOBASE"), l);
  double n = numero(QStringLiteral("NETTISSIMO"), b);
  const double s = ScontoComposto(sc[0], sc[1], sc[2], sc[3], sc[4], 0);
  const double e = ScontoComposto(sce[0], sce[1], sce[2], sce[3], sce[4], 0);
  TracciatoImportazione::RegolePrezzi(l, b, n, s, e);
  const qint64 pezzi = intero(QStringLiteral("NPEZZI"), 1);
  const QString valuta = testo(QStringLiteral("VALUTA"), 3);

  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = testo(QStringLiteral("CODICE2"), 50);
  r[col::EAN] = testo(QStringLiteral("EAN13"), 13);
  r[col::DESCRIZIONE] = testo(QStringLiteral("DESCRIZIONE"), 100);
  r[col::UM] = testo(QStringLiteral("UM"), 3);
  // An explicit 0 counts as 1 piece, the same as a field with no value.
  r[col::NPEZZI] = pezzi == 0 ? 1 : pezzi;
  r[col::PRZPUBBLICO] = l;
  const col::Colonna base[] = {col::SC1, col::SC2, col::SC3, col::SC4, col::SC5};
  const col::Colonna extra[] = {col::SCE1, col::SCE2, col::SCE3, col::SCE4, col::SCE5};
  for (int i = 0; i < 5; ++i) {
    r[base[i]] = sc[i];
    r[extra[i]] = sce[i];
  }
  r[col::SCACC] = s;
  r[col::PRZNETTOBASE] = b;
  r[col::SCEACC] = e;
  r[col::PRZNETTISSIMO] = n;
  r[col::ULTAGGIORNAMENTO] = data(QStringLiteral("DATAULTAGG"));
  r[col::COD_FAMSCO] = testo(QStringLiteral("COD_FAMSCO"), 18);
  r[col::FAMSCO] = testo(QStringLiteral("DES_FAMSCO"), 70);
  r[col::COD_FAMSTAT] = testo(QStringLiteral("COD_FAMSTAT"), 18);
  r[col::FAMSTAT] = testo(QStringLiteral("DES_FAMSTAT"), 70);
  r[col::PRODUTTORE] = testo(QStringLiteral("PRODUTTORE"), 70);
  r[col::VALUTA] = valuta.isEmpty() ? QStringLiteral("EUR") : valuta;
  return Esito::Riga;
}

}  // namespace orv
