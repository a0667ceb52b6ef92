/*
 * Creates an archive document from an accounting registration, with one row for each VAT line
 * instead of real items. It reads the registration and its VAT lines through the accounting
 * bridge, finds the document type and the holder in the main database, asks about a possible
 * duplicate, then fills and saves a document through the document window's service. The saved
 * document is finally read back and passed to OperazioneSuPN together with the registration
 * number. Both accounting queries use the same temporary table, so values of the first are copied
 * before the second runs.
 */
#include "finance/contabilita/DocumentoFittizio.h"

#include <QSqlQuery>

#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {
namespace {

// The rows of a query on the accounting database through the bridge: only a number and an ISO
// date reach its text.
bool EstraiSql(TDM_RK& dm, const QString& sql) {
  MemTable* m = dm.TMemLudrafinTemporanea.get();
  // Two conditions for success: the bridge returns 0 and the table is open. A query that finds no
  // rows still succeeds, so callers check for emptiness themselves.
  return dm.Lancia_DLL_Ludrafin(QString(), QStringLiteral("EstraiSql"), QVariantList{sql}, m)
                 .toInt() == 0 &&
         m && m->Active();
}

// Gives the named field of the first row. A failed query and a missing row both give an invalid
// value, which the holder lookup turns into 0 and the duplicate check takes as no duplicate.
QVariant Primo(const QSqlDatabase& db, const QString& sql, const QVariantList& valori,
               const char* campo) {
  QSqlQuery q(db);
  if (!ApriControllato(q, sql, ValoriSql(valori)) || !q.next()) return {};
  return q.value(QLatin1String(campo));
}

}  // namespace

// Returns the PROGRESSIVO of the new document, or 0 when a check fails, the user stops or the
// document is not saved.
qint64 CreaDocumentoFittizioDaKQ(TDM_RK& dm, qint64 nreg, const QDate& datareg) {
  if (nreg <= 0 || !datareg.isValid()) return 0;
  if (!EstraiSql(dm, QStringLiteral("Select * from REGISTRAZIONI where NREG=%1 and DATA='%2' and "
                                    "((RAGSOC<>'') and (RAGSOC is not null))")
                         .arg(nreg)
                         .arg(datareg.toString(QStringLiteral("yyyy-MM-dd")))))
    return 0;
  MemTable& reg = *dm.TMemLudrafinTemporanea;
  if (reg.RecordCount() == 0) return 0;
  reg.First();
  QString tipo, causalePredef;
  qint64 soggetto = 0;
  // Copied now because the query on FATT below loads its rows into this same table; the year and
  // the duplicate check need these values afterwards.
  const QString numero = reg.Value("NFATTTEMP").toString().trimmed();
  const QDate dataReg = reg.Value("DATA").toDate();
  // A registration without an invoice date uses its own date, so the document always has a date
  // and the duplicate check a year.
  const QDate dataFattura = reg.Value("DFATT").toDate().isValid() ? reg.Value("DFATT").toDate() : dataReg;
  {
    QSqlQuery q(dm.Connessione);
    if (ApriControllato(q, QStringLiteral("Select CODICE, CAUSALEPREDEF from TIPODOCEM where "
                                          "CAUSALECONTABILE=?"),
                        {reg.Value("CAUSALE").toInt()}) &&
        q.next()) {
      tipo = q.value(0).toString().trimmed();
      causalePredef = q.value(1).toString().trimmed();
    }
    soggetto = Primo(dm.Connessione, QStringLiteral("Select PROGRESSIVO from SOGGETTI where PARTITARIO=?"),
                     {reg.Value("CONTOSOTTOCONTO").toString().trimmed()}, "PROGRESSIVO")
                   .toLongLong();
  }
  // Both are required: without a type linked to the accounting cause, or a holder with that
  // account, there is nothing to build the document on.
  if (tipo.isEmpty() || soggetto <= 0) return 0;
  if (!EstraiSql(dm, QStringLiteral("Select * from FATT where NREG=%1 and ANNOREG='%2'")
                         .arg(nreg)
                         .arg(datareg.year())))
    return 0;
  // From here reg holds the FATT rows and no longer the registration. They are copied to a list,
  // so that creating the document does not depend on the shared table.
  QList<QPair<QString, double>> righeIva;
  for (bool ok = reg.First(); ok && !reg.Eof(); ok = reg.Next())
    righeIva << qMakePair(reg.Value("CODIVA").toString().trimmed(), reg.Value("IMPONIBILE").toDouble());
  if (righeIva.isEmpty()) return 0;

  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm);
  if (!servizi) return 0;
  // A document of that type, holder and number in the invoice's year may be this one.
  const QVariant doppio = Primo(
      dm.Connessione,
      QStringLiteral("Select PROGRESSIVO from DOCT where TIPODOC=? and FILIDESTDOC=? and "
                     "NUMERAZIONE=? and DATAEMISS>=? and DATAEMISS<=?"),
      {tipo, soggetto, numero, QDate(dataFattura.year(), 1, 1), QDate(dataFattura.year(), 12, 31)},
      "PROGRESSIVO");
  // An invoice dated 15 March 2024 is compared with documents from 1 January to 31 December 2024.
  // The first button goes on; the third opens the document found and, like the second, ends with 0
  // and creates nothing.
  if (doppio.isValid()) {
    const int r = dm.interazione().Messaggio(
        QStringLiteral("Hai già registrato un documento che potrebbe essere un duplicato.\rPremi "
                       "\r[Avanti] per procedere comunque\r[Annulla] per annullare\r[Visualizza] per "
                       "aprire il documento in archivio"),
        TMAvviso, QStringLiteral("Avanti;Annulla;Visualizza"));
    if (r == PrimoPulsante + 2) dm.VisualizzaDocumento(doppio.toLongLong());
    if (r != PrimoPulsante) return 0;
  }
  const QString nome = servizi->NomeNuovoDocumento();
  bool trovata = false;
  // From here the window must be either shown or released, which is why data errors are caught
  // below instead of leaving the function.
  IFinestraDocumento& finestra = servizi->AllocaFinestraDocumento(nome, 0, trovata);
  TDMDocumento_RK& doc = finestra.DBDoc();
  MemTable& testa = *doc.TMemTesta();
  MemTable& righe = *doc.TMemDett();
  qint64 id = 0;
  bool aperta = false;
  try {
    if (!CicloDocumento(dm).NuovoDocumento(doc, tipo, QString(), causalePredef,
                                           QString::number(soggetto), QString(),
                                           QString::number(soggetto), QString(), QString()))
      throw ErroreDati(QStringLiteral("Tipo di documento non impostato."));
    // The header may already be open for editing after NuovoDocumento; Edit is called when it is
    // not, as the values below need it.
    if (testa.State() != StatoDataSet::Modifica && testa.State() != StatoDataSet::Inserimento)
      testa.Edit();
    if (testa.Value("TIPODOC_FLAG").toString().trimmed() == QLatin1String("ACQ")) {
      // Goods received at the firm's own address.
      QSqlQuery p(dm.Connessione);
      if (ApriControllato(p, QStringLiteral("Select RAGSOC, INDIRIZZO, CAP, CITTA, PROV, PIVA, CFISC "
                                            "from PARAMETRI")) &&
          p.next()) {
        testa.SetValue("LISTINO", QStringLiteral("0"));
        testa.SetValue("FILIDESTMERCE", -1);
        testa.SetValue("ID_CLI2", QString());
        // The order must match the columns of the select: RAGSOC goes to RAGSOC2, INDIRIZZO to
        // INDIRIZZO2, and so on to CFISC.
        const char* campi[] = {"RAGSOC2", "INDIRIZZO2", "CAP2", "CITTA2", "PROV2", "PIVA2", "CFISC2"};
        for (int i = 0; i < 7; ++i) testa.SetValue(QLatin1String(campi[i]), p.value(i));
        testa.SetValue("NAZIONE2", QString());
      }
    }
    testa.SetValue("DATAEMISS", dataFattura);
    testa.SetValue("DATACREAZ", dataReg);
    testa.SetValue("NUMERAZIONE", numero);
    testa.SetValue("CODICE", numero);
    // The database makes an issued document's NUMERAZIONE from its number and suffix.
    bool numerico = false;
    const int n = numero.toInt(&numerico);
    // "125" sets NUMERO to 125 with an empty suffix. "125/A" is not a number, so NUMERO and
    // SUFFISSO keep what NuovoDocumento left there.
    if (numerico) {
      testa.SetValue("NUMERO", n);
      testa.SetValue("SUFFISSO", QString());
    }
    testa.Post();
    // A line with CODIVA 22 and a taxable amount of 100 becomes one row "Voci con IVA 22",
    // quantity 1 NR, with 100 passed as both amounts.
    for (const auto& [codiva, imponibile] : righeIva)
      doc.InserisciRigaManuale(
          testa, righe,
          // Row 0: after the last one, so the rows keep the order of the VAT lines (-1 would put
          // each before the first).
          QVariantList{0, QStringLiteral("G"), QStringLiteral("Voci con IVA ") + codiva, 1,
                       QStringLiteral("NR"), imponibile, 0, 0, 0, codiva, 0, imponibile, 0, 0,
                       QString(), QString(), QString(), QString(), QStringLiteral("N")},
          true);
    // The identifier is taken after a successful save; otherwise it stays 0 and the function ends
    // without touching the accounting side.
    if (finestra.Salva()) id = testa.Value("PROGRESSIVO").toLongLong();
    // Deadlines wanted and no payment terms: the window stays for the user to complete.
    aperta = id > 0 && testa.Value("CREASCAD").toString().trimmed() == QLatin1String("S") &&
             testa.Value("PAG").toString().trimmed().isEmpty();
  } catch (const ErroreDati& e) {
    dm.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    id = 0;
  }
  // aperta is the last value set in the try block, so after a data error it is still false and the
  // window is released.
  if (aperta)
    finestra.Mostra();
  else
    servizi->LiberaFinestra(nome);
  if (id <= 0) return 0;

  // Read again from the database because the window and its tables may have been released just
  // above. The join adds the type's description to the row.
  QueryDataSet d(dm.Connessione);
  d.SetSQL(QStringLiteral("Select DOC.*, TIPI.DESCRIZIONE from DOCT DOC left join TIPODOCEM TIPI on "
                          "(TIPI.CODICE=DOC.TIPODOC) where DOC.PROGRESSIVO=:ID"));
  d.SetParametro(QStringLiteral("ID"), id);
  if (d.Open() && d.First()) {
    const QString flag = d.Value("TIPODOC_FLAG").toString().trimmed();
    // Sales flags VEN and RVE give 1, purchase flags ACQ and RAC give 2. Any other flag gives 0
    // and skips the accounting operation, but the document stays and its identifier is returned.
    const int tipoPN = flag == QLatin1String("VEN") || flag == QLatin1String("RVE")   ? 1
                       : flag == QLatin1String("ACQ") || flag == QLatin1String("RAC") ? 2
                                                                                       : 0;
    if (tipoPN > 0) dm.OperazioneSuPN(tipoPN, d, 1, false, nreg);
  }
  return id;
}

}  // namespace orv
