/*
 * Works on discount sheets as a whole: checks and renames their codes, combines percentages and
 * turns dropped articles into rules. A sheet has no record of its own here; it exists as long as
 * SCHEDESCONTO rows carry its IDSCHEDA, so a code is taken when one such row is found. New codes
 * are put in upper case before they are compared or stored.
 */
#include "pricelist/data/RegoleSchede.h"

#include <QRegularExpression>

#include "core/util/Arrotondamenti.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv::schede {

// Letters, digits and underscores, not starting with a digit: "_A1" passes, "1A" does not. A
// leading "__" is refused because it marks temporary sheets.
bool CodiceValido(const QString& codice) {
  static const QRegularExpression ammesso(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return ammesso.match(codice).hasMatch() && !codice.startsWith(QLatin1String("__"));
}

// Returns the code to use in upper case, or an empty string if it was refused or could not be
// checked. Nothing is written, so the code is not reserved until a rule is stored under it.
QString NuovoCodice(TDMPexoral& dm, const QString& codice, QString* messaggio) {
  auto rifiuta = [&](const char* testo) {
    if (messaggio) *messaggio = QString::fromUtf8(testo);
    dm.interazione().Messaggio(QString::fromUtf8(testo), TMErrore, QStringLiteral("OK"));
    return QString();
  };
  if (!CodiceValido(codice)) return rifiuta(CodiceNonValido);
  const QString maiuscolo = codice.toUpper();
  QVariant id;
  if (!PrimoValore(dm.Connessione(), QStringLiteral("Select first 1 IDSCHEDA from SCHEDESCONTO where IDSCHEDA=?"),
                   {maiuscolo}, &id))
    return {};
  if (id.isValid()) return rifiuta(SchedaGiaInserita);
  return maiuscolo;
}

// Returns how many rules moved, 0 if the old code had none, or -1 on failure. Check, count and
// update share one transaction.
int RinominaScheda(TDMPexoral& dm, const QString& vecchio, const QString& nuovoDato, QString* errore) {
  if (!CodiceValido(nuovoDato)) {
    if (errore) *errore = QString::fromUtf8(CodiceNonValido);
    return -1;
  }
  const QString nuovo = nuovoDato.toUpper();
  QSqlDatabase db = dm.Connessione();
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    if (errore) *errore = transazione.errore();
    return -1;
  }
  QVariant esiste;
  if (!PrimoValore(db, QStringLiteral("Select first 1 IDSCHEDA from SCHEDESCONTO where IDSCHEDA=?"), {nuovo},
                   &esiste, errore))
    return -1;
  // The same code is allowed: renaming "ABC" to "abc" gives "ABC" again and must not clash with
  // itself.
  if (esiste.isValid() && nuovo != vecchio) {
    if (errore) *errore = QString::fromUtf8(SchedaGiaInserita);
    return -1;
  }
  QVariant quante;
  if (!PrimoValore(db, QStringLiteral("Select count(*) from SCHEDESCONTO where IDSCHEDA=?"), {vecchio}, &quante,
                   errore) ||
      !EseguiControllato(db, QStringLiteral("Update SCHEDESCONTO set IDSCHEDA=? where IDSCHEDA=?"),
                         {nuovo, vecchio}, errore) ||
      !transazione.conferma(errore))
    return -1;
  return quante.toInt();
}

// Positions from `quanti` on count as 0: {10, 5, 2, 8, 1} with 3 passes 10, 5, 2, 0, 0.
double Accorpato(const std::array<double, 5>& v, int quanti) {
  auto c = [&](int i) { return i < quanti ? v[size_t(i)] : 0.0; };
  return ScontoComposto(c(0), c(1), c(2), c(3), c(4), 0);
}

// The three lists are matched by position and the codes set the length. A missing list name
// becomes empty.
QList<RegolaArticolo> RegoleDaXml(TDMPexoral& dm, const QString& xml) {
  QList<RegolaArticolo> regole;
  if (dm.GetProvenienzaFromXML(xml) != QLatin1String("ARTICOLI")) return regole;
  QStringList codici, listini, pezzi;
  dm.GetValoreCampiFromXML(QStringLiteral("ARTICOLI"), QStringLiteral("SIGLACODICE"), codici, xml);
  dm.GetValoreCampiFromXML(QStringLiteral("ARTICOLI"), QStringLiteral("LISTINO_PROVENIENZA"), listini, xml);
  dm.GetValoreCampiFromXML(QStringLiteral("ARTICOLI"), QStringLiteral("NPEZZI"), pezzi, xml);
  for (int i = 0; i < codici.size(); ++i) {
    bool ok = false;
    const int n = i < pezzi.size() ? pezzi[i].trimmed().toInt(&ok) : 0;
    // Missing or unreadable pieces become 1, while a written "0" stays 0.
    regole << RegolaArticolo{i < listini.size() ? listini[i] : QString(), codici[i], ok ? n : 1};
  }
  return regole;
}

}  // namespace orv::schede
