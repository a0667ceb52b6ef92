#pragma once
// The catalogue's data commands, without any window: the lists the host asks for (groups,
// SIGLA values, producers, discount sheets), the basket as article XML and the articles a host
// extracts. The catalogue window's dispatcher and the headless tools call the same routines.
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>

#include "pricelist/data/UDMPexoral.h"

namespace orv {

// The caption of a sheet's basket column (the rule field after "<sheet>_") and whether it is
// shown; empty for a field that is no rule field.
QString TitoloCampoScheda(const QString& campoRegola, bool* mostrato = nullptr);
// Whether a basket cell is painted red: discounts and markups above 0, a sheet's base or net
// price below the list's, a marked-up price other than the sheet's net one. `valore` reads a
// field of the same row.
bool CellaSelezionatiInRosso(const QString& campo,
                             const std::function<QVariant(const QString&)>& valore);

class ComandiListini {
 public:
  explicit ComandiListini(TDMPexoral& dm) : dm_(dm) {}

  // The text a failed list query gives: the word errore between double quotes.
  static QString TestoErroreElenco() { return QStringLiteral("\"errore\""); }

  // The installed groups in name order (empty on failure).
  QStringList Gruppi();
  // Every group of ELENCOLIS, each followed by ";".
  QString GetElencoListini();
  // The SIGLA values of a group, each followed by ";".
  QString GetSigleListino(const QString& gruppo);
  // The producer files: 1 written, -1 on any failure.
  int GetSigleProduttori(const QString& nf);
  int GetSigleProduttoriNoMetel(const QString& nf);
  // SIGLA of the first article the code search finds; empty when none.
  QString Codice2Sigla(const QString& listino, const QString& codice);
  // Every SIGLA of the group's partitions, joined by ";"; empty for a name that is no plain
  // identifier or on the first failure.
  QString Listino2Sigle(const QString& listino);
  // "OK", also when the article is not in the basket; "ERR: " on failure.
  QString DeSelezionaArticolo(const QString& l, const QString& c);
  QString GetSelezionati();
  // Distinct sheet names, each followed by ";"; TestoErroreElenco() on failure.
  QString GetElencoSchedeSco();
  // One sheet name a line: "OK" or "ERRORE".
  QString GetElencoSchedeSco_csv(const QString& nf);
  // "*" stands for LISTINI_METEL when installed, else the first group; others trimmed.
  QString RisolviGruppo(const QString& gruppo);

  // The articles of a group as article XML. Built in a table of the basket's shape of its own
  // ("TempDrag"), so the user's basket is left as it was. A sheet given becomes the only active
  // one (EstraiXML2: unless it is "DEFAULT"). Empty when nothing is found or the search fails.
  QString EstraiXML(const QString& listino, const QString& codice, const QString& scheda);
  QString EstraiXML2(const QString& listino, const QString& sigla, const QString& codice,
                     const QString& dove, const QString& scheda);
  // The XML of one article dragged out of a search, priced by the active sheets, through the
  // same table.
  QString XmlTrascinamento(const QString& gruppo, const QSqlRecord& riga);
  // The same for an article given by its SIGLACODICE; false when it is not in the group.
  bool XmlTrascinamento(const QString& gruppo, const QString& siglacodice, QString& xml);
  // "Esporta/Conferma selezioni": the active sheets recomputed, then "esportati.xml",
  // "esportati.csv" and, last in every case, "esportati_ok.txt" ("OK" or "ERRORE") in the
  // folder. True when the run succeeded.
  bool EsportaSelezionati(const QString& cartella);
  // "Ricalcola": every active sheet recomputed on every basket row.
  void RicalcolaSchede();
  // The article row of a SIGLACODICE in its partition; false when missing.
  bool RigaArticolo(const QString& gruppo, const QString& siglacodice, QSqlRecord& riga);

 private:
  // The XML of rows copied into a table of the basket's shape, the active sheets applied.
  QString XmlDiRighe(const QString& gruppo, const QList<QSqlRecord>& righe);
  void AttivaSoloScheda(const QString& scheda);
  TDMPexoral& dm_;
};

}  // namespace orv
