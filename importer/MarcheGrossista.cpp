/*
 * Fills a memory table of brand codes and maker's names and answers lookups from it. The table
 * comes either from a downloaded archive holding a workbook, or, when it is still closed at the
 * first lookup, from AZIENDEMETEL in the database. An import opens the table before it downloads
 * anything, so after a failed import the lookups find it open and empty and do not fall back on
 * the database.
 */
#include "importer/MarcheGrossista.h"

#include <QDir>
#include <QFileInfo>

#include "importer/UDMMolvrade.h"

namespace orv {

MarcheGrossista::MarcheGrossista(TDMMolvrade& dm) : dm_(dm) {
  TMemSigle.AggiungiCampo(QStringLiteral("SIGLA"), TipoDato::Testo, 5);
  TMemSigle.AggiungiCampo(QStringLiteral("DENOMINAZIONE"), TipoDato::Testo, 70);
}

void MarcheGrossista::svuota() {
  TMemSigle.Close();
  TMemSigle.Open();
}

bool MarcheGrossista::ImportaMarcheGrossista(int quale) {
  svuota();
  QString parola;
  switch (quale) {
    case 2: parola = QStringLiteral("FINPOLO"); break;
    case 3: parola = QStringLiteral("ELETTROVENETA"); break;
    case 4: parola = QStringLiteral("METEL"); break;
    case 12: parola = QStringLiteral("SONEPAR"); break;
    case 15: parola = QStringLiteral("ELFI"); break;
    default: break;
  }
  // Metel differs in its archive name, its workbook name and its base address; the other
  // wholesalers share one pattern, such as marche_SONEPAR.zip holding marche_SONEPAR.xls.
  const bool metel = quale == 4;
  const QString nomeArchivio =
      metel ? QStringLiteral("aziendemetel.zip") : QStringLiteral("marche_%1.zip").arg(parola);
  const QString archivio = QDir(dm_.CartellaTemporanea).filePath(nomeArchivio);
  const QString indirizzo =
      (metel ? dm_.File_Internet_Con_Marche_Metel : dm_.File_Internet_Con_Marche_Grossisti) +
      nomeArchivio;
  // The download writes into this folder, so it has to exist beforehand.
  QDir().mkpath(dm_.CartellaTemporanea);
  if (!dm_.DoDownload(indirizzo, archivio, nullptr, -1, QStringLiteral("Download sigle...")))
    return false;
  const QString cartella = QFileInfo(archivio).absolutePath();
  const QString cartellaXls = QDir(cartella).filePath(
      metel ? QStringLiteral("aziendemetel.xls") : QStringLiteral("marche_%1.xls").arg(parola));
  if (!dm_.EstraiTutto(archivio, cartella, false) || !QFileInfo(cartellaXls).isFile()) return false;

  std::unique_ptr<CartellaXLS> xls;
  if (!dm_.ApriXLS(cartellaXls, xls)) return false;
  xls->SelezionaFoglio(1);
  // A missing cell, a cell in error and an empty text all become a null value. Other cells give
  // the text as the workbook shows it, through the cell's format.
  auto testo = [&](int riga, int colonna) -> QVariant {
    const CellaLetta* c = xls->Cella(riga, colonna);
    if (!c || c->tipo == CellaLetta::Tipo::Errore) return {};
    const QString t = testoMostrato(*c, xls->Info());
    return t.isEmpty() ? QVariant() : QVariant(t);
  };
  // Reading starts from row 2, so row 1 is not loaded as a brand.
  for (int r = 2; r <= xls->RowCount(); ++r) {
    TMemSigle.Append();
    TMemSigle.SetValue(QStringLiteral("SIGLA"), testo(r, 1));
    TMemSigle.SetValue(QStringLiteral("DENOMINAZIONE"), testo(r, 2));
    TMemSigle.Post();
  }
  TMemSigle.First();
  return true;
}

QString MarcheGrossista::PosizionaMarcheGrossista(const QString& marca) {
  if (!TMemSigle.Active())
    dm_.QueryToMemTable(QStringLiteral("SELECT SIGLA, RAGSOC AS DENOMINAZIONE FROM AZIENDEMETEL"),
                        dm_.Connessione(), TMemSigle, true, false, true, false, false);
  if (!TMemSigle.Active() || TMemSigle.IsEmpty() || marca.isEmpty()) return {};
  QString trovato;
  // The current row is tried first, with the code exactly as given; only then is the table
  // searched, with the code trimmed.
  if (TMemSigle.Value(QStringLiteral("SIGLA")).toString() == marca)
    trovato = TMemSigle.Value(QStringLiteral("DENOMINAZIONE")).toString();
  else if (TMemSigle.Locate(QStringLiteral("SIGLA"), marca.trimmed()))
    trovato = TMemSigle.Value(QStringLiteral("DENOMINAZIONE")).toString();
  // Back to the first row whether or not the code was found, so a lookup leaves no trace in the
  // cursor's position.
  TMemSigle.First();
  return trovato;
}

}  // namespace orv
