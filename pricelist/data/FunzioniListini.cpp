/*
 * Carries rows between database queries, memory tables and Excel files. A query's result is read
 * whole into memory, then appended and posted row by row to the target table, with columns matched
 * by field name. The Excel export writes a dataset to a file and then shows it or reports its
 * name. The remaining functions are thin: local SQL over a memory table, a record copy, a
 * percentage on a price, and the opening of a progress, which the query copy uses too.
 */
#include "pricelist/data/FunzioniListini.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include "core/util/CopiaDataSet.h"
#include "core/util/FileCsvExcel.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

bool QueryToMemTable(const QString& sql, const QSqlDatabase& db, MemTable& tabella,
                     const ValoriSql& valori, Interazione& interazione,
                     const OpzioniQueryToMemTable& opzioni, QString* errore) {
  auto fallito = [errore](const QString& testo) {
    if (errore) *errore = testo;
    return false;
  };
  QSqlQuery q(db);
  QString e;
  if (!ApriControllato(q, sql, valori, &e)) return fallito(e);
  // Taking the query's structure throws away the table's own fields, so it is closed first. A
  // column whose type is not in the switch becomes a text field.
  if (opzioni.copiaStruttura) {
    tabella.Close();
    tabella.PulisciCampi();
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
      const QMetaType t = r.field(i).metaType();
      TipoDato tipo = TipoDato::Testo;
      switch (t.id()) {
        case QMetaType::Int: tipo = TipoDato::Intero; break;
        case QMetaType::LongLong: tipo = TipoDato::Intero64; break;
        case QMetaType::Double: tipo = TipoDato::Reale; break;
        case QMetaType::QDate: tipo = TipoDato::Data; break;
        case QMetaType::QDateTime: tipo = TipoDato::DataOra; break;
        case QMetaType::QByteArray: tipo = TipoDato::Blob; break;
        default: break;
      }
      tabella.AggiungiCampo(r.fieldName(i), tipo, r.field(i).length(), r.field(i).precision());
    }
  }
  // An open table is filled as it stands; a closed one is opened here, once its fields are known.
  if (!tabella.Active() && !tabella.Open()) return fallito(tabella.UltimoErrore());
  if (opzioni.svuota) tabella.EmptyTable();
  // The rows are read first: the progress needs their number.
  QVector<QVector<QVariant>> lette;
  const QSqlRecord record = q.record();
  while (q.next()) {
    QVector<QVariant> v;
    v.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) v << q.value(i);
    lette << v;
  }
  if (q.lastError().isValid()) return fallito(TestoErrore(q.lastError()));
  q.finish();
  std::unique_ptr<Avanzamento> gauge;
  // Decided on the rows already read: 100 rows show nothing, 101 open the progress.
  if (!opzioni.senzaAvanzamento && lette.size() > 100)
    gauge = ApriGauge(interazione, QStringLiteral("Trasferimento in corso..."), int(lette.size()),
                      false);
  // Target field -> source column, by name.
  QVector<int> colonne(tabella.FieldCount(), -1);
  // A field the query lacks keeps -1 and is left unset in the rows below; calculated fields are
  // skipped there even when a column has their name.
  for (int i = 0; i < tabella.FieldCount(); ++i)
    colonne[i] = record.indexOf(tabella.Field(i).Nome);
  tabella.DisableControls();
  bool ok = true;
  for (const QVector<QVariant>& riga : lette) {
    if (!tabella.Append()) {
      ok = false;
      break;
    }
    for (int i = 0; i < colonne.size(); ++i)
      if (colonne[i] >= 0 && !tabella.Field(i).Calcolato) tabella.SetValue(i, riga[colonne[i]]);
    // A refused row is cancelled and ends the loop without returning, so that the controls are
    // enabled again and the progress closed before the reason is given.
    if (!tabella.Post()) {
      tabella.Cancel();
      ok = false;
      break;
    }
    if (gauge) gauge->Avanza();
  }
  if (opzioni.ultimaRiga)
    tabella.Last();
  else
    tabella.First();
  tabella.EnableControls();
  if (gauge) gauge->Chiudi();
  if (!ok) return fallito(tabella.UltimoErrore().isEmpty() ? QStringLiteral("Riga non accettata.")
                                                           : tabella.UltimoErrore());
  return true;
}

QString MemTableToXLS(const DataSet& tabella, const QString& file, const QString& cartella,
                      Interazione& interazione) {
  QString nome = file;
  if (nome.trimmed().isEmpty()) {
    const QString dove = cartella.trimmed().isEmpty() ? cartellaDesktop() : cartella;
    assicuraCartella(dove);
    nome = QDir(dove).filePath(QStringLiteral("Esportazione_") +
                               QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss") +
                               QStringLiteral(".xlsx"));
  }
  const QString scritto = NomeFileExcelScritto(nome);
  {
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Esportazione...");
    r.massimo = 1;
    const std::unique_ptr<Avanzamento> gauge = interazione.ApriAvanzamento(r);
    // The old file goes first: when it cannot be removed, nothing is exported and the answer is
    // empty.
    if (QFileInfo::exists(scritto) && !QFile::remove(scritto)) return {};
    if (!EsportaExcelSuFile(TabellaDaDataSet(tabella), scritto)) return {};
    if (gauge) gauge->Chiudi();
  }
  if (interazione.ConSchermo())
    interazione.MostraFile(scritto);
  else
    interazione.Messaggio(QStringLiteral("File creato: ") + scritto, TMInformazione,
                          QStringLiteral("Ok"));
  return scritto;
}

bool SpostaRecord(DataSet& destinazione, DataSet& origine, bool posta, int numeroRiga,
                  bool cancellaOrigine) {
  return CopiaRecord(destinazione, origine, cancellaOrigine, posta, numeroRiga);
}

QVariantList EseguiQueryLocale(MemTable& tabella, const QString& sql, const QVariantList& parametri,
                               bool esegui, bool* ok) {
  if (ok) *ok = false;
  if (!tabella.Active() && !tabella.Open()) return {};
  if (esegui) {
    // The table binds :P0, :P1 ...: the first element is :P1.
    QVariantList legati{QVariant()};
    // The null takes the place of :P0, so with parameters (a, b) the list is (null, a, b) and :P1
    // finds a.
    legati << parametri;
    const bool riuscito = tabella.EseguiComandoLocale(sql, legati, false);
    if (ok) *ok = riuscito;
    return {};
  }
  QSqlQuery q(tabella.Connessione());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return {};
  // The digits are taken whole, so :P12 is parameter 12 and not :P1 followed by a 2. Numbers
  // outside the list, :P0 among them, are left unbound.
  static const QRegularExpression nome(QStringLiteral(":P(\\d+)\\b"));
  for (auto it = nome.globalMatch(sql); it.hasNext();) {
    const int k = it.next().captured(1).toInt();
    if (k >= 1 && k <= parametri.size()) q.bindValue(QStringLiteral(":P%1").arg(k), parametri[k - 1]);
  }
  if (!q.exec()) return {};
  QVariantList r;
  if (q.next())
    for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
  // Set also when no row came: the empty list is then a true answer.
  if (ok) *ok = true;
  return r;
}

double CalcPrezzoVariato(const QString& segno, int decimali, const QString& modo, double prezzo,
                         double percentuale) {
  // With 200 and 10 percent, "+" gives 220 and any other sign 180, before the rounding.
  double r = segno == QLatin1String("+") ? prezzo + prezzo * percentuale / 100
                                          : prezzo - prezzo * percentuale / 100;
  RoundMioListini(r, decimali, modo);
  return r;
}

std::unique_ptr<Avanzamento> ApriGauge(Interazione& interazione, const QString& titolo,
                                       int massimo, bool annullabile) {
  RichiestaAvanzamento r;
  r.titolo = titolo;
  r.massimo = std::max(1, massimo);
  r.annullabile = annullabile;
  return interazione.ApriAvanzamento(r);
}

}  // namespace orv
