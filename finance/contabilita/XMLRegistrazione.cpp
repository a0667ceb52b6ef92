/*
 * Builds one registration as an XML tree and checks the finished text for balance. The typed
 * writers turn a date, amount, integer or flag into its text form and end in Testo(percorso,
 * valore), which gets its element from Nodo. Lines are counted from the tree itself, so there is
 * no counter to keep in step. ControllaPareggio shares nothing with the class: it parses the text
 * again from the start.
 */
#include "finance/contabilita/XMLRegistrazione.h"

#include <QRegularExpression>
#include <cmath>

#include "core/util/TestiListe.h"

namespace orv {

QString ImportoXML(double valore) { return FloatToStrPunto(valore); }

QString DataXML(const QDate& valore) { return valore.toString(QStringLiteral("yyyy-MM-dd")); }

// Midnight is taken as a date without a time: 5 March 2024 at 00:00 gives 2024-03-05, while 14:30
// gives 2024-03-05T14:30:00.000Z.
QString DataOraXML(const QDateTime& valore) {
  if (valore.time() == QTime(0, 0)) return DataXML(valore.date());
  return DataXML(valore.date()) + u'T' + valore.time().toString(QStringLiteral("HH:mm:ss.zzz")) +
         u'Z';
}

XMLRegistrazione::XMLRegistrazione() {
  doc_.appendChild(
      doc_.createProcessingInstruction("xml", QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
  doc_.appendChild(doc_.createElement(QStringLiteral("root")));
}

QDomElement XMLRegistrazione::Nodo(const QString& percorso) {
  QDomElement e = doc_.documentElement();
  for (const QString& nome : percorso.split(u'/', Qt::SkipEmptyParts)) {
    QDomElement figlio = e.firstChildElement(nome);
    if (figlio.isNull()) figlio = e.appendChild(doc_.createElement(nome)).toElement();
    e = figlio;
  }
  return e;
}

// Removes every child first, elements included, so writing text on a parent such as Registrazione
// drops the lines below it. An empty value leaves the element in place with no text.
void XMLRegistrazione::Testo(const QString& percorso, const QString& valore) {
  QDomElement e = Nodo(percorso);
  while (e.hasChildNodes()) e.removeChild(e.firstChild());
  if (!valore.isEmpty()) e.appendChild(doc_.createTextNode(valore));
}

void XMLRegistrazione::Data(const QString& percorso, const QDate& valore) {
  Testo(percorso, DataXML(valore));
}

void XMLRegistrazione::DataOra(const QString& percorso, const QDateTime& valore) {
  Testo(percorso, DataOraXML(valore));
}

void XMLRegistrazione::Importo(const QString& percorso, double valore) {
  Testo(percorso, ImportoXML(valore));
}

void XMLRegistrazione::Intero(const QString& percorso, qint64 valore) {
  Testo(percorso, QString::number(valore));
}

void XMLRegistrazione::Booleano(const QString& percorso, bool valore) {
  Testo(percorso, valore ? QStringLiteral("true") : QStringLiteral("false"));
}

int XMLRegistrazione::RigheRegistrazione() const {
  const QDomElement r = doc_.documentElement().firstChildElement(QStringLiteral("Registrazione"));
  // Counts up from Riga1 and stops at the first gap: with Riga1, Riga2 and Riga4 the answer is 2.
  // Without Registrazione the null element has no children and the answer is 0.
  int n = 0;
  while (!r.firstChildElement(Riga(n + 1)).isNull()) ++n;
  return n;
}

QString XMLRegistrazione::Testo() const { return doc_.toString(1); }

QString ControllaPareggio(const QString& xml) {
  QDomDocument doc;
  if (!doc.setContent(xml)) return QStringLiteral("Testo della registrazione non leggibile.");
  const QDomElement righe =
      doc.documentElement().firstChildElement(QStringLiteral("Registrazione"));
  qint64 dare = 0, avere = 0;
  int n = 0;
  static const QRegularExpression importo(QStringLiteral("^-?\\d+(\\.\\d{1,2})?$"));
  // Each child element is a line whatever its name, and n is its position, not the number in its
  // tag.
  for (QDomElement r = righe.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
    ++n;
    const QString conto = r.firstChildElement(QStringLiteral("ContoSottoconto")).text().trimmed();
    const QDomElement d = r.firstChildElement(QStringLiteral("Dare")),
                      a = r.firstChildElement(QStringLiteral("Avere"));
    if (conto.isEmpty())
      return QStringLiteral("La riga %1 della registrazione non ha un conto.").arg(n);
    if (d.isNull() == a.isNull())
      return QStringLiteral("La riga %1 della registrazione (conto %2) non ha un importo in dare "
                            "o in avere.")
          .arg(n)
          .arg(conto);
    const QString t = (d.isNull() ? a : d).text().trimmed();
    if (!importo.match(t).hasMatch())
      return QStringLiteral("La riga %1 della registrazione (conto %2) ha un importo non valido: "
                            "\"%3\".")
          .arg(n)
          .arg(conto, t);
    // Totals are kept in whole cents so that they compare exactly. 0.29 * 100 falls just under 29
    // in binary, and rounding gives 29 where a cast would give 28.
    const qint64 centesimi = std::llround(t.toDouble() * 100.0);
    (d.isNull() ? avere : dare) += centesimi;
  }
  if (n == 0) return QStringLiteral("La registrazione non ha righe.");
  if (dare != avere)
    return QStringLiteral("Registrazione non a pareggio: dare %1, avere %2.")
        .arg(FloatToStrPunto(dare / 100.0), FloatToStrPunto(avere / 100.0));
  return {};
}

}  // namespace orv
