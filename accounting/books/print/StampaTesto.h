#pragma once
// The page model of the text prints: every print of the program writes its lines here while
// the page and line counters tell it where a page ends; the preview shows the lines and the
// outputs send them to a needle printer (raw bytes), a printer driver, a PDF or a text file.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "accounting/core/IntestazioneDitta.h"

class QPagedPaintDevice;

namespace orv::contabilita {

class TDM;

class StampaTesto {
 public:
  // Page model (print settings).
  int StampaP1 = 0;     // top margin of the first sheet; -n: the paper stands at line n
  int StampaP2 = 5;     // blank lines in place of the header
  int StampaP3 = 72;    // lines per page
  int StampaP4 = 6;     // bottom margin
  int StampaP5 = 0;     // last page of the previous print
  bool StampaP6 = true;   // compressed (needle printers)
  bool StampaP7 = true;   // company header on each page
  bool StampaP8 = false;  // balances of the ledger cards
  bool StampaP9 = false;  // year beside the page number

  // Counters.
  int NumeroRiga = 1;
  int NumeroPagina = 1;
  int NumeroPaginaAssoluto = 1;

  // Excel export of the print (the data module's Stampa and MasterStampa).
  QString Template;
  bool IfMaster = false;
  QString MasterField;

  IntestazioneDitta Intestazione;

  const QStringList& Righe() const { return righe_; }

  void NuovaStampa();
  void StampaIntestazioni();
  void Writeln(const QString& testo = QString());
  void Write(const QString& testo);
  bool ControlloFinePagina() const { return StampaP3 - StampaP4 < NumeroRiga; }
  bool ControlloFinePaginaMeno(int n) const { return StampaP3 - StampaP4 < n + NumeroRiga; }
  void StampaMargineInferiore();
  void ChiudiPaginaVuoto();
  void ChiudiPaginaAsterisco();

  // "Pagina " and the number, with "/" and the year when StampaP9 asks.
  QString TestoPagina(int anno) const;
  int PrimaPagina() const { return StampaP5 + 1; }
  int UltimaPagina() const { return NumeroPagina - 1; }

  // The lines of pages a..b (swapped when a > b, clipped to the print's pages); all lines when
  // a and b are 0.
  QStringList RighePagine(int a, int b) const;
  // Raw bytes for a needle printer: 15 first and 18 after the last copy when compressed,
  // every line in the single-byte code page followed by 10 and 13; no form feed.
  QByteArray BytesAghi(const QStringList& righe, int copie = 1) const;
  // The lines as a text file: each line ended by LF.
  QByteArray BytesTesto() const;
  // The lines through a printer driver or a PDF writer: StampaP3 lines a page.
  bool Dipingi(QPagedPaintDevice& dispositivo, const QStringList& righe, int copie = 1) const;

  // The page model the print settings hold (section "Stampe"), the preview's values as
  // defaults; and back after the user confirmed (memory only).
  void LeggiImpostazioni(const TDM& dm);
  void ScriviImpostazioni(TDM& dm) const;

 private:
  QStringList righe_;
};

// Writes a file whole or not at all.
bool ScriviFileIntero(const QString& percorso, const QByteArray& dati, QString* errore = nullptr);

// Sends a raw job to the CUPS printer of that name (empty: the default one), title "Stampa
// documento". With LUDRAFIN_RAW_PRINT_FILE set, the bytes go to that file instead.
bool InviaStampaRaw(const QString& stampante, const QByteArray& dati, QString* errore = nullptr);

}  // namespace orv::contabilita
