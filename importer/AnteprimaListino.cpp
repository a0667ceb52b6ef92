/*
 * Turns a format code into the texts of a list preview and picks the logo number for a group. Most
 * codes are answered from constants; for a few the file is prepared first, and brand, name or date
 * may then be cut from fixed columns of its lines. LogoAnteprima compares group and format with
 * the same names that AnteprimaListino yields. Neither function keeps state of its own between
 * calls.
 */
#include "importer/AnteprimaListino.h"

#include <utility>

#include "importer/UIdentificaListini.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

// `da` counts from 1: parte("ABCDEFG", 2, 4) is "BCDE". A start past the end gives an empty
// string, and a line that ends inside the field gives what is left of it.
QString parte(const QString& riga, int da, int lunghezza) {
  return da > riga.size() ? QString() : riga.mid(da - 1, lunghezza);
}

// Year, month and day at fixed places of a line, each trimmed; `oggi` when they make no date.
QString dataDaRiga(const QString& riga, int anno, int mese, int giorno, const QDate& oggi) {
  bool a = false, m = false, g = false;
  // Each field has its own flag, because a failed toInt returns 0. With "20240315" the date is
  // 15/03/2024; "20240230" parses but is no valid date, so `oggi` is used.
  const QDate d(parte(riga, anno, 4).trimmed().toInt(&a), parte(riga, mese, 2).trimmed().toInt(&m),
                parte(riga, giorno, 2).trimmed().toInt(&g));
  return formatoData(a && m && g && d.isValid() ? d : oggi);
}

// The values fill TestiAnteprima by position, and all its fields are QString: reordering them
// there would swap the texts without a compile error.
TestiAnteprima fissi(const char* formato, const char* gruppo, const char* sigla, const char* rs,
                     const QDate& oggi) {
  return {QString::fromLatin1(formato), QString::fromLatin1(gruppo), QString::fromLatin1(sigla),
          QString::fromLatin1(rs), formatoData(oggi)};
}

}  // namespace

TestiAnteprima AnteprimaListino(int codice, const QString& nomeFile,
                                const QString& cartellaTemporanea, const QDate& oggi) {
  QString riga, riga2;
  auto prepara = [&](const char* nome, const char* estensione) {
    PreparaFile(cartellaTemporanea, QStringLiteral("TEMP"), nomeFile, 1, riga,
                QString::fromLatin1(nome), QString::fromLatin1(estensione), riga2);
  };
  // The answer for an unknown code, and for a prepared file whose first line is empty: four empty
  // texts and the date.
  TestiAnteprima t{{}, {}, {}, {}, formatoData(oggi)};
  switch (codice) {
    case formato::CometMP:
      prepara("LISTINOMP", "");
      if (riga.isEmpty()) return t;
      t = fissi("COMET_MP", "COMET", "COM", "COMET_MP", oggi);
      t.decorrenza = dataDaRiga(riga, 41, 45, 47, oggi);
      return t;
    case formato::CometTxtSch:
    case formato::CometParti:
    case formato::CometPartiDbf:
      // The texts returned here do not depend on the prepared lines; the date stays `oggi`.
      prepara("LISTINOMP", "");
      return fissi("COMET_MP", "COMET", "COM", "COMET_MP", oggi);
    case formato::Finpolo: return fissi("FINPOLO", "FINPOLO", "FIN", "FINPOLO", oggi);
    case formato::ElettroVeneta:
      return fissi("ELETTROVENETA", "ELETTROVENETA", "ELV", "ELETTROVENETA", oggi);
    case formato::Mef: return fissi("MAMG0", "MEF", "MEF", "MEF SRL", oggi);
    case formato::Dravoni: return fissi("TESSI", "DRAVONI", "DRAVONI", "DRAVONI SPA", oggi);
    case formato::Elfos:
      return fissi("ELFOS", "ELFOS", "ELFOS", "ELETTROFORNITURE SENESI SPA", oggi);
    case formato::Sonepar: return fissi("SONEPAR", "SONEPAR", "SONEPAR", "SONEPAR", oggi);
    case formato::Marchiol: return fissi("MARCHIOL", "MARCHIOL", "MARCHIOL", "MARCHIOL", oggi);
    case formato::Elfi: return fissi("ELFI", "ELFI", "ELFI", "ELFI", oggi);
    case formato::Fabbi: return fissi("FABBI", "FABBI", "FABBI", "FABBI", oggi);
    case formato::Comet: return fissi("COMET", "COMET", "COMET", "COMET", oggi);
    case formato::Lelettrica:
      return fissi("LELETTRICA", "LELETTRICA", "LELETTRICA", "LELETTRICA", oggi);
    case formato::Angaisa:
      prepara("", ".AN6");
      if (riga.isEmpty()) return t;
      t.formato = QStringLiteral("ANGAISA");
      t.gruppo = QStringLiteral("SULVANE_XQ5");
      t.sigla = parte(riga, 2, 4).toUpper();
      t.ragioneSociale = parte(riga, 14, 35).trimmed().toUpper();
      t.decorrenza = dataDaRiga(riga, 106, 110, 112, oggi);
      return t;
    case formato::AngaisaAN7:
      // riga2 takes a word into the preparation and is read again below for the brand, at columns
      // 34 to 36. If it still held only this seven-letter word, the brand would come out empty.
      riga2 = QStringLiteral("PRELEVA");
      prepara("", "");
      if (riga.isEmpty()) return t;
      t.formato = QStringLiteral("ANGAISA");
      t.gruppo = QStringLiteral("SULVANE_XQ5E");
      t.sigla = parte(riga2, 34, 3).toUpper();
      t.ragioneSociale = parte(riga, 34, 35).trimmed().toUpper();
      t.decorrenza = dataDaRiga(riga, 90, 94, 96, oggi);
      return t;
    case formato::Cambielli:
    case formato::Cambielli2:
      return fissi("CAMBIELLI", "CAMBIELLI", "CAMB", "CAMBIELLI EDILFRIULI SPA", oggi);
    case formato::Prezziario:
      return fissi("PREZZIARIO", "PREZZIARIO", "PPP", "PREZZIARIO", oggi);
    case formato::ExcelGenerico: return fissi("XLS", "LISTINI_XLS", "", "", oggi);
    case formato::TestoGenerico: return fissi("TXT", "LISTINI_TXT", "", "", oggi);
    default: return t;
  }
}

int LogoAnteprima(int stato, const QString& gruppo, const QString& formato) {
  using Voce = std::pair<const char*, int>;
  // These groups win over the XLS format in both states: "MEF" with "XLS" gives 3.
  static constexpr Voce prima[] = {{"SULVANE_XQ5", 9}, {"SULVANE_XQ5E", 9}, {"FINPOLO", 0},
                                   {"COMET", 1},       {"ELETTROVENETA", 2}, {"MEF", 3},
                                   {"DRAVONI", 4},     {"ELFOS", 5}};
  // Searched after the start state's XLS test, so "SONEPAR" with "XLS" gives 7 in state 1 and 12
  // in state 2.
  static constexpr Voce dopo[] = {{"MAZZI", 14}, {"SONEPAR", 12}, {"MARCHIOL", 13},
                                  {"ELFI", 15},  {"FABBI", 16},   {"LELETTRICA", 17}};
  const bool xls = formato == QLatin1String("XLS");
  for (const auto& [nome, logo] : prima)
    if (gruppo == QLatin1String(nome)) return logo;
  // In the start state the generic workbook comes before the others; the preview tests it last.
  if (stato == 1 && xls) return 7;
  // In state 1 this group has no logo of its own and ends at -1, or at 7 with the XLS format.
  if (stato == 2 && gruppo == QLatin1String("CAMBIELLI")) return 11;
  for (const auto& [nome, logo] : dopo)
    if (gruppo == QLatin1String(nome)) return logo;
  if (xls) return 7;
  return -1;
}

}  // namespace orv
