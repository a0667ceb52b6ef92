/*
 * Builds a text print line by line in memory, counting lines and pages, then turns the lines into
 * printer bytes, UTF-8 text or painted pages. A print calls NuovaStampa first, then writes headers
 * and rows, and closes each page so that the margin is added and the counters move on. Page
 * cutting relies on this count, since no page break is stored among the lines. Two free functions
 * send ready bytes to a file or to CUPS.
 */
#include "accounting/books/print/StampaTesto.h"

#include <QFile>
#include <QSaveFile>
#include <cups/cups.h>

#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/Codifica.h"
#include "platform/report/StampaFissa.h"

namespace orv::contabilita {

// With StampaP1 = 3 three blank lines are written and the counter reaches 4; with -5 nothing is
// written but the counter starts at 5, so the first page takes fewer lines.
void StampaTesto::NuovaStampa() {
  NumeroPaginaAssoluto = 1;
  NumeroPagina = StampaP5 + 1;
  righe_.clear();
  NumeroRiga = 1;
  if (StampaP1 < 0) NumeroRiga = -StampaP1;
  for (int i = 0; i < StampaP1; ++i) Writeln();
}

void StampaTesto::StampaIntestazioni() {
  if (!StampaP7) {
    for (int i = 0; i < StampaP2; ++i) Writeln();
    return;
  }
  // The company header below is exactly five lines tall, and StampaP2 is brought in step with it,
  // replacing any value set before.
  StampaP2 = 5;
  const IntestazioneDitta& d = Intestazione;
  Writeln(d.Ragione);
  Writeln(d.Indirizzo);
  Writeln(Util::PadDestra(d.CAP, 5) + " - " + d.Citta + " (" + Util::PadDestra(d.Provincia, 2) + ")");
  Writeln("Partita IVA : " + d.PartitaIVA);
  Writeln();
}

void StampaTesto::Writeln(const QString& testo) {
  righe_ << testo;
  ++NumeroRiga;
}

// Extends the last line without moving NumeroRiga; on an empty print Writeln opens the first line
// so that it is counted.
void StampaTesto::Write(const QString& testo) {
  if (righe_.isEmpty()) {
    Writeln(testo);
    return;
  }
  righe_.last() += testo;
}

void StampaTesto::StampaMargineInferiore() {
  for (int i = 0; i < StampaP4; ++i) Writeln();
  NumeroRiga = 1;
  ++NumeroPagina;
  ++NumeroPaginaAssoluto;
}

void StampaTesto::ChiudiPaginaVuoto() {
  while (StampaP3 - StampaP4 >= NumeroRiga) Writeln();
  StampaMargineInferiore();
}

void StampaTesto::ChiudiPaginaAsterisco() {
  // A diagonal over the empty remainder, so that nothing can be added to an official book.
  for (int k = 1; StampaP3 - StampaP4 >= NumeroRiga; ++k) Writeln(QString(k, ' ') + "***");
  StampaMargineInferiore();
}

QString StampaTesto::TestoPagina(int anno) const {
  QString t = "Pagina " + QString::number(NumeroPagina);
  if (StampaP9) t += '/' + QString::number(anno);
  return t;
}

QStringList StampaTesto::RighePagine(int a, int b) const {
  if (a == 0 && b == 0) return righe_;
  if (a > b) std::swap(a, b);
  // Pages count from StampaP5 + 1, and one not yet closed is clipped away. With StampaP5 = 10 and
  // 72 lines a page, page 12 is the slice from index 72 up to, not including, 144.
  a = std::max(a, PrimaPagina());
  b = std::min(b, UltimaPagina());
  if (a > b) return {};
  const int da = (a - StampaP5 - 1) * StampaP3;
  const int a_ = std::min<int>((b - StampaP5) * StampaP3, righe_.size());
  return righe_.mid(da, std::max(0, a_ - da));
}

QByteArray StampaTesto::BytesAghi(const QStringList& righe, int copie) const {
  QByteArray b;
  if (StampaP6) b.append(char(15));
  for (int c = 0; c < std::max(1, copie); ++c) {
    for (const QString& r : righe) {
      b += codificaWindows1252(r);
      b.append(char(10)).append(char(13));
    }
  }
  if (StampaP6) b.append(char(18));
  return b;
}

QByteArray StampaTesto::BytesTesto() const {
  QByteArray b;
  for (const QString& r : righe_) b += r.toUtf8() + '\n';
  return b;
}

bool StampaTesto::Dipingi(QPagedPaintDevice& dispositivo, const QStringList& righe,
                          int copie) const {
  return DipingiRighe(dispositivo, righe, StampaP3, copie);
}

void StampaTesto::LeggiImpostazioni(const TDM& dm) {
  auto intero = [&dm](const char* chiave, int predefinito) {
    // Text that is not a number becomes 0, not the default; of these values only StampaP3 is then
    // raised to 1.
    bool ok = false;
    const int v = dm.ReadStringIniFile("Stampe", chiave, QString::number(predefinito)).trimmed().toInt(&ok);
    return ok ? v : 0;
  };
  StampaP1 = intero("StampaP1", StampaP1);
  StampaP2 = intero("StampaP2", StampaP2);
  StampaP3 = std::max(1, intero("StampaP3", StampaP3));
  StampaP4 = intero("StampaP4", StampaP4);
  const QString p9 =
      dm.ReadStringIniFile("Stampe", "StampaP9", StampaP9 ? "True" : "False").trimmed();
  StampaP9 = p9.compare("True", Qt::CaseInsensitive) == 0;
}

void StampaTesto::ScriviImpostazioni(TDM& dm) const {
  dm.WriteStringIniFile("Stampe", "StampaP1", QString::number(StampaP1));
  dm.WriteStringIniFile("Stampe", "StampaP2", QString::number(StampaP2));
  dm.WriteStringIniFile("Stampe", "StampaP3", QString::number(StampaP3));
  dm.WriteStringIniFile("Stampe", "StampaP4", QString::number(StampaP4));
  dm.WriteStringIniFile("Stampe", "StampaP9", StampaP9 ? "True" : "False");
}

bool ScriviFileIntero(const QString& percorso, const QByteArray& dati, QString* errore) {
  QSaveFile f(percorso);
  // QSaveFile replaces the target only at commit, so a failed open or a short write leaves an
  // earlier file as it was.
  if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit()) {
    if (errore) *errore = f.errorString();
    return false;
  }
  return true;
}

bool InviaStampaRaw(const QString& stampante, const QByteArray& dati, QString* errore) {
  const QString deviato = qEnvironmentVariable("LUDRAFIN_RAW_PRINT_FILE");
  if (!deviato.isEmpty()) return ScriviFileIntero(deviato, dati, errore);
  QByteArray nome = stampante.toUtf8();
  if (nome.isEmpty()) {
    const char* predefinita = cupsGetDefault();
    if (!predefinita) {
      if (errore) *errore = QStringLiteral("Nessuna stampante predefinita.");
      return false;
    }
    nome = predefinita;
  }
  const int lavoro = cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), "Stampa documento", 0, nullptr);
  if (lavoro == 0) {
    if (errore) *errore = QString::fromUtf8(cupsLastErrorString());
    return false;
  }
  bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), lavoro, "Stampa documento",
                              CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
  ok = ok && cupsWriteRequestData(CUPS_HTTP_DEFAULT, dati.constData(), dati.size()) ==
                 HTTP_STATUS_CONTINUE;
  // The document is finished even after a failed write, to end the request. The error text is read
  // before cupsCancelJob, whose own outcome would replace it.
  const bool chiuso = cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData()) == IPP_STATUS_OK;
  if (!ok || !chiuso) {
    if (errore) *errore = QString::fromUtf8(cupsLastErrorString());
    cupsCancelJob(nome.constData(), lavoro);
    return false;
  }
  return true;
}

}  // namespace orv::contabilita
