#pragma once
// Print templates of the suite: UTF-8 HTML in three bands. What stands before <!--DETTAGLIO-->
// is the head band, what stands up to <!--/DETTAGLIO--> the band repeated once per detail row,
// the rest the foot. {{FIELD}} stands for the field's value, HTML-escaped: inside the band the
// detail row's (the head's when the detail has no such field), elsewhere the head's; an unknown
// field prints nothing. Numbers are Italian with the field's decimals, dates dd/mm/yyyy.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/dataset/DataSet.h"

namespace orv {

inline constexpr char InizioBandaDettaglio[] = "<!--DETTAGLIO-->";
inline constexpr char FineBandaDettaglio[] = "<!--/DETTAGLIO-->";

struct ModelloReport {
  QString BandaTesta;
  QString BandaDettaglio;
  QString BandaPiede;
  bool ConDettaglio = false;  // the template marks a detail band

  // Splits a template's text into its bands; without the opening mark it is all head.
  static ModelloReport DaTesto(const QString& testo);
  // Reads a template file (UTF-8). Nothing, with the reason, when the file cannot be read.
  static std::optional<ModelloReport> DaFile(const QString& percorso, QString* errore = nullptr);
};

// The printed text of a value of a field of that type and decimals (no escaping).
QString TestoValoreReport(const QVariant& valore, TipoDato tipo, int decimali);

// Every {{NAME}} of the text replaced by what `valore` answers for NAME (as written between
// the braces, trimmed). Text outside the marks is kept as it stands.
QString SostituisciSegnaposti(const QString& testo,
                              const std::function<QString(const QString& campo)>& valore);

}  // namespace orv
