#pragma once
// The article exports of the list panel and of the host's commands, without any window: the
// Metel-like file, the delimited and fixed-width layouts (the 2014 one among them), the family
// files, the file of codes, the Excel sheets per SIGLA and the yearly publication packages.
// Text files are written for their peer (Windows-1252, CR LF), whole or not at all: a failed
// export answers "ERRORE" and leaves no half-written file.
#include <QString>
#include <QStringList>

namespace orv {

class MemTable;
class TDMPexoral;

namespace esporta {
// A delimited value between double quotes, inner quotes doubled.
QString Virgolettato(const QString& valore);
// The digits of a number with `decimali` implied decimals, a negative one with a leading "-".
QString SoloCifre(double valore, int decimali);
// A price in cents as the Metel-like record writes it, 11 wide, zero-filled ("-" first when
// negative).
QString Centesimi(double prezzo);
}  // namespace esporta

class EsportaListini {
 public:
  explicit EsportaListini(TDMPexoral& dm) : dm_(dm) {}

  // The ticked rows (SELEZIONATO 'S') of a list panel's table, in its order, into one file.
  QString EsportaFormatoMetel(MemTable& TLis, const QString& nomefile);
  QString EsportaListinoGrossista(MemTable& TLis, const QString& nomefile);
  // One SIGLA of a group: `is_2014` the 602-character layout, else the first (`su` false) or
  // second column list, delimited or fixed width ("TXT"), priced by the sheet when given. "OK"
  // also when the SIGLA has no article (then no file is written).
  QString EstraiConScheda(const QString& listino, const QString& codice, bool is_2014, bool su,
                          const QString& scheda, const QString& nomefile, const QString& tipo);
  // The discount ("FSC") or statistical families of a SIGLA; false when it was not written.
  bool EstraiFSTFSC(const QString& nf, const QString& listino, const QString& suff,
                    const QString& sigla);
  // The Metel articles named by the lines of the source file.
  QString ElaboraFile(const QString& sorgente, const QString& destinazione);

  // The list panel's "Esportazione listini" items on its ticked SIGLE: tag 1 Excel sheets, 2
  // ASCII, 3 extended ASCII (2014) with the family files; 10 the single ASCII file, 11 the
  // Metel-like one. The files written; false with UltimoErrore() when one export failed or none
  // was ticked ("Nessuna sigla selezionata").
  bool Esporta(MemTable& TLis, int tag, const QString& cartella, QStringList* file = nullptr);
  // "Pubblica" item 1 to 4 over every row of the table: the package folder written again; the
  // folder, empty when it could not be made ("Impossibile generare cartella delle
  // pubblicazioni.").
  QString Pubblica(MemTable& TLis, int tag, QStringList* file = nullptr);
  static QString CartellaPubblicazione(const QString& temporanea, int tag);

  QString UltimoErrore() const { return errore_; }

 private:
  TDMPexoral& dm_;
  QString errore_;
};

}  // namespace orv
