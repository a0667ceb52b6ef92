// The e-invoice blocks (purchase order, contract, convention, related invoice, transport
// document) of the reference rows a derivation wrote into a sales invoice.
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Expects upper case, which the caller provides. The first six characters decide, so "RIF. 12"
// does not pass.
bool RigaDiRiferimento(const QString& d) {
  const QString inizio = d.left(6);
  return inizio == QLatin1String("RIF.TO") || inizio == QLatin1String("RIFERI") ||
         inizio == QLatin1String("RIFER.");
}

// The words between `da` (excluded; -1: the start) and the word `a` (excluded), joined.
QString Tra(const QStringList& parole, int da, const QString& a) {
  const int fine = parole.indexOf(a, da + 1);
  if (fine < 0) return {};
  return parole.mid(da + 1, fine - da - 1).join(' ').trimmed();
}

// Empty when the word is missing or stands last; the first occurrence counts.
QString Dopo(const QStringList& parole, const QString& parola) {
  const int i = parole.indexOf(parola);
  return i >= 0 && i + 1 < parole.size() ? parole[i + 1] : QString();
}

// The second form takes dates without leading zeros, as 5/3/2024. Anything else gives an invalid
// date, which makes the caller skip the row.
QDate DataBreve(const QString& testo) {
  for (const char* formato : {"dd/MM/yyyy", "d/M/yyyy"}) {
    const QDate d = QDate::fromString(testo, QLatin1String(formato));
    if (d.isValid()) return d;
  }
  return {};
}

}  // namespace

// Turns the reference rows into rows of the e-invoice table, then saves the document if it added
// some. A document it does not apply to gives true; false comes only from a refused save.
bool CicloDocumento::ControllaSezioneRiferimenti(TDMDocumento_RK& DBDoc, QString* errore) {
  MemTable& testa = *DBDoc.TMemTesta();
  MemTable& righe = *DBDoc.TMemDett();
  MemTable& fpa = *DBDoc.TMemFPA();
  const QSqlDatabase db = dm_.Connessione;
  // 1.
  const QString famiglia = testa.Value("TIPODOC_FLAG").toString().trimmed();
  if (!dm_.Do_RigheRiferimento_Auto || !DBDoc.Has_RigheRiferimento ||
      (famiglia != QLatin1String("VEN") && famiglia != QLatin1String("RVE")))
    return true;
  {
    QueryDataSet t(db);
    t.SetSQL(QStringLiteral("select TIPODOCPA, TIPOSUCOMMESSA from TIPODOCEM where CODICE=:P0"));
    t.SetParametro("P0", testa.Value("TIPODOC").toString());
    if (!t.Open() || t.RecordCount() == 0 || t.Value(0).toString().trimmed().isEmpty() ||
        t.Value(1).toString().trimmed() != QLatin1String("FATTURAZIONE"))
      return true;
  }
  // 2.
  QueryDataSet gruppo(db);
  gruppo.SetSQL(QStringLiteral("select TIPOSUCOMMESSA from TIPODOCEM where "
                               "upper(DESCRIZIONE)=:P0"));
  if (!fpa.Active()) fpa.Open();
  // The current block is remembered because ImpostaTagFPA changes it in the loop; it is set again
  // at the end if nothing was added.
  const int tagPrima = fpa.Tag;
  int ultimoBlocco = tagPrima;
  bool aggiunte = false;
  const int campoDescr = righe.FindField("DESCRIZIONE");
  const int campoId = righe.FindField("PROGRESSIVO");
  for (int r = 0; r < righe.RecordCount(); ++r) {
    const QString d = righe.ValoreRiga(r, campoDescr).toString().toUpper();
    if (!RigaDiRiferimento(d)) continue;
    const QStringList parole = d.split(' ');
    // "RIF.TO ORDINE CLIENTE NR. 15 DEL 01/03/2024" gives the description ORDINE CLIENTE, the
    // number 15 and 1 March 2024. Without NR. the description is empty, without DEL the number,
    // and the row is skipped below.
    const QString descrizione = Tra(parole, 0, QStringLiteral("NR."));
    const int nr = parole.indexOf(QStringLiteral("NR."));
    const QString numero = nr >= 0 ? Tra(parole, nr, QStringLiteral("DEL")) : QString();
    const QDate data = DataBreve(Dopo(parole, QStringLiteral("DEL")));
    gruppo.Close();
    gruppo.SetParametro("P0", descrizione.left(25).trimmed());
    const QString g =
        gruppo.Open() && gruppo.RecordCount() > 0 ? gruppo.Value(0).toString().trimmed() : QString();
    // The description must be that of a document type with a group, for CONTRATTO and CONVENZIONE
    // too. The date 1 January 2000 counts as no date.
    if (descrizione.isEmpty() || g.isEmpty() || !data.isValid() || data == QDate(2000, 1, 1) ||
        numero.isEmpty())
      continue;
    // The group is tried first: a type described as CONTRATTO but with group ORDINE becomes 10,
    // not 11.
    const int blocco = g == QLatin1String("ORDINE")           ? 10
                       : g == QLatin1String("FATTURAZIONE")   ? 14
                       : g == QLatin1String("BOLLETTAZIONE")  ? 15
                       : descrizione == QLatin1String("CONTRATTO")   ? 11
                       : descrizione == QLatin1String("CONVENZIONE") ? 12
                                                                     : 0;
    if (blocco == 0) continue;
    // Indexed by the block less 10: 10 gives 2.1.2, 14 gives 2.1.6. The empty entry keeps the
    // place of 13, which the choice above does not produce.
    const QString sezione = QStringList{"2.1.2", "2.1.3", "2.1.4", "", "2.1.6", "2.1.8"}.value(blocco - 10);
    const QString linea = blocco == 15 ? QStringLiteral("RIFTOLINEA") : QStringLiteral("RIFTOLINEA_DDT");
    const qint64 idRiga = righe.ValoreRiga(r, campoId).toLongLong();
    QVariantList n{QStringLiteral("N")};
    // The section and the id of the reference row tell whether its block is already there, so a
    // second run does not add it again.
    EseguiSQLSuDataSet(fpa,
                       "select count(*) as N from DATASET where SEZIONE=:P0 and " + linea + "=:P1",
                       QVariantList{sezione, idRiga},
                       QVariantList{TipoParametro::Testo, TipoParametro::Intero}, n, false);
    if (n.value(0).toInt() > 0) continue;
    DBDoc.ImpostaTagFPA(blocco);
    ultimoBlocco = blocco;
    if (!fpa.Append()) continue;
    fpa.SetValue("PROGRESSIVO", 0);
    fpa.SetValue("RIFTESTA", testa.Value("PROGRESSIVO"));
    fpa.SetValue("SEZIONE", sezione);
    fpa.SetValue(linea, idRiga);
    if (blocco == 15) {
      fpa.SetValue("NR_DDT", numero);
      fpa.SetValue("DATA_DDT", data);
    } else {
      fpa.SetValue("IDDOCUMENTO", numero);
      fpa.SetValue("DATADOC", data);
      // The code must be a word of its own: "CIG: ABC" gives ABC, while "CIG:ABC" gives an empty
      // text.
      fpa.SetValue("CIG", Dopo(parole, QStringLiteral("CIG:")));
      fpa.SetValue("CUP", Dopo(parole, QStringLiteral("CUP:")));
      if (blocco == 11 || blocco == 12)
        fpa.SetValue(fpa.HasField("CODICECOMMESSACONVENZIONE")
                         ? QStringLiteral("CODICECOMMESSACONVENZIONE")
                         : QStringLiteral("CONVENZIONE"),
                     numero);
    }
    // A refused row is dropped and the others go on; it does not make the function fail.
    if (!fpa.Post()) {
      fpa.Cancel();
      continue;
    }
    aggiunte = true;
  }
  // 3. Every block's rows reach DOCPA, with their keys, so a later save updates them.
  bool ok = true;
  if (aggiunte) {
    DBDoc.ImpostaTagFPA(-1);
    ok = DBDoc.SalvaDocumento() > 0;
    if (!ok && errore) *errore = DBDoc.UltimoErrore();
  }
  // Runs after a refused save too. With additions the table is left on the last block used,
  // otherwise on the one it had.
  DBDoc.ImpostaTagFPA(aggiunte ? ultimoBlocco : tagPrima);
  return ok;
}

}  // namespace orv
