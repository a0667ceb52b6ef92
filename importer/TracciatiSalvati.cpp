/*
 * Chooses the layout a generic import starts from and applies the edits typed on it. ApriTracciato
 * looks for a layout stored under the file's name and otherwise builds the default: fixed
 * positions for a text, the headings of row 1 for a workbook. DigitaImpostazioni then changes a
 * layout field by field, through the same checks as typing.
 */
#include "importer/TracciatiSalvati.h"

#include <QFileInfo>
#include <QSqlQuery>

#include "importer/UDMMolvrade.h"
#include "platform/IstruzioniFb.h"

namespace orv {

QStringList IntestazioniXLS(TDMMolvrade& dm, const QString& nomeFile) {
  std::unique_ptr<CartellaXLS> xls;
  if (!dm.ApriXLS(nomeFile, xls, nullptr, true) || !dm.CellData) return {};
  QStringList intestazioni;
  for (int c = 1; c <= dm.CellData->ColCount(); ++c) intestazioni << dm.CellData->GetValue(1, c);
  return intestazioni;
}

TracciatoAperto ApriTracciato(TDMMolvrade& dm, const QString& nomeFile, TipoTracciato tipo) {
  // A function rather than a value, so that the workbook is opened for its headings only when no
  // stored layout can be used.
  auto predefinito = [&](QStringList avvisi) {
    if (tipo == TipoTracciato::TXT)
      return TracciatoAperto{TracciatoImportazione::TestoPredefinito(), QStringLiteral("predefinito"), avvisi};
    return TracciatoAperto{TracciatoImportazione::DaIntestazioni(IntestazioniXLS(dm, nomeFile)),
                           QStringLiteral("intestazioni"), avvisi};
  };
  QSqlQuery q(dm.Connessione());
  QString errore;
  if (!ApriControllato(q,
                       QStringLiteral("SELECT FIRST 1 CONFIGURAZIONE FROM ELENCOLIS WHERE FILETIPO = ? AND "
                                      "CONFIGURAZIONE IS NOT NULL AND CONFIGURAZIONE <> ''"),
                       {QFileInfo(nomeFile).fileName().toUpper()}, &errore))
    return predefinito({QStringLiteral("Tracciato salvato non letto: %1").arg(errore)});
  // No stored layout is a normal case and gives no warning, unlike a failed query or an unreadable
  // layout.
  if (!q.next()) return predefinito({});
  const auto salvato = TracciatoImportazione::Leggi(q.value(0).toString().toUtf8(), tipo, &errore);
  if (!salvato) return predefinito({QStringLiteral("Tracciato salvato non leggibile (%1): si usa quello predefinito.").arg(errore)});
  return {*salvato, QStringLiteral("salvato"), {}};
}

// The edits are applied in order and the first bad one stops the work: those before it stay in
// `t`, so the caller should drop the layout on false if it wants all or nothing.
bool DigitaImpostazioni(TracciatoImportazione& t, const QStringList& modifiche, QStringList& avvisi,
                        QString* errore) {
  for (const QString& m : modifiche) {
    // Only the first "=" divides, so a value may hold others. A position of -1 (no "=") or 0 (no
    // name) is refused below.
    const qsizetype uguale = m.indexOf(u'=');
    const QString campo = m.left(uguale).trimmed().toUpper();
    if (uguale < 1 || !t.HaCampo(campo)) {
      if (errore) *errore = QStringLiteral("Campo del tracciato sconosciuto: %1").arg(m);
      return false;
    }
    const TracciatoImportazione::Digitato d = t.Digita(campo, m.mid(uguale + 1));
    if (d.avviso) avvisi << QStringLiteral("%1: %2").arg(campo, TracciatoImportazione::Avviso());
    t.Imposta(campo, d.valore);
    // Run after each edit, so that a "0-0" typed in a text layout is already empty when the next
    // edit is applied.
    t.Registra();
  }
  return true;
}

}  // namespace orv
