#pragma once
// The tax communications' XML text, built in memory one element or tag a line (indented by
// spaces, lines ending CR LF), checked against its official schema before it is written in one
// piece.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orv::contabilita {

class TestoXML {
 public:
  // Rientro spaces, the text and CR LF.
  void AggiungiRigaXML(const QString& Testo, int Rientro);
  // "<Nome>Valore</Nome>" (the value escaped, untrimmed) when Valore is not empty after
  // trimming, else "<Nome/>".
  void AggiungiElementoXML(const QString& Nome, const QString& Valore, int Rientro);
  void Azzera() { testo_.clear(); }
  // UTF-8 without a byte-order mark.
  QByteArray Dati() const { return testo_.toUtf8(); }
  const QString& Testo() const { return testo_; }

 private:
  QString testo_;
};

enum class SchemaComunicazione { IVP18, DatiFattura };

// The first error of `xml` against its schema as "File non conforme allo schema <IVP18|
// DatiFattura>: <error> (riga N)"; empty when the text is valid.
QString ControllaSchema(SchemaComunicazione schema, const QByteArray& xml);

// The whole text as `file` (its folder made when missing), replacing it, or nothing: "Impossibile
// scrivere <file>: <reason>" in `errore`.
bool ScriviComunicazione(const QString& file, const QByteArray& dati, QString* errore);

// The communications' switches: "--anno AAAA" taken out of the arguments (false when its value
// is missing), and one JSON line on the standard output giving back `codice`.
bool SeparaAnno(const QStringList& argomenti, QStringList* posizionali, QString* anno);
int StampaJson(const QJsonObject& o, int codice);

}  // namespace orv::contabilita
