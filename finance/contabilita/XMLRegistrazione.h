#pragma once
// The posting text handed to the accounting bridge: one registration as an element tree under
// "root". Every writer reaches an element by its path, finding each child by name and making it
// when missing, so writing a name twice overwrites it; the values take one form each.
#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>

namespace orv {

class XMLRegistrazione {
 public:
  XMLRegistrazione();

  // "Global/Data", "Registrazione/Riga2/Dare": the element, made with its parents when missing.
  QDomElement Nodo(const QString& percorso);

  void Testo(const QString& percorso, const QString& valore);
  // yyyy-mm-dd; a date-time adds "T", the time with milliseconds and "Z".
  void Data(const QString& percorso, const QDate& valore);
  void DataOra(const QString& percorso, const QDateTime& valore);
  // Two decimals, "." and no thousands separator.
  void Importo(const QString& percorso, double valore);
  void Intero(const QString& percorso, qint64 valore);
  void Booleano(const QString& percorso, bool valore);

  // "Riga" and the number: the numbered child of a list.
  static QString Riga(int numero) { return QStringLiteral("Riga") + QString::number(numero); }
  // The numbered lines under "Registrazione" so far.
  int RigheRegistrazione() const;

  // UTF-8 XML with its declaration.
  QString Testo() const;

 private:
  QDomDocument doc_;
};

// The value forms, for the writers that compose a value themselves.
QString ImportoXML(double valore);
QString DataXML(const QDate& valore);
QString DataOraXML(const QDateTime& valore);

// Why a posting text must not reach the bridge: a line under "Registrazione" without account or
// without exactly one of Dare and Avere, no line at all, or Dare and Avere totals that differ
// at the cent. Empty when it may go.
QString ControllaPareggio(const QString& xml);

}  // namespace orv
