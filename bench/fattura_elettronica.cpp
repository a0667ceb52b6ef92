// Electronic invoices in bulk on a main database as the program creates it, forced writes off:
// 1,000 stored 10-row invoices written as FatturaPA and checked against the schema, beside
// loading the same documents and validating the same texts; then 1,000 received invoices of 20
// suppliers imported, beside the same documents saved from memory and their texts validated.
// Targets: writing at most 2.5x its baseline (ceiling 60 s), importing at most 2x (ceiling 120 s).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "einvoice/ImportazioneFatturaPA.h"
#include "einvoice/SchemaFatturaPA.h"
#include "einvoice/ScritturaFatturaPA.h"
#include "core/util/ControlliFiscali.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace {

using orv::bench::esegui;

// The stored invoices' ids, from the generators as the program draws them.
bool Prepara(const QSqlDatabase& db, int documenti, QList<qint64>& ids) {
  // Each step runs only if those before it succeeded. The company name and VAT number set here are
  // the ones Ricevuta writes as the buyer, so the two must change together.
  bool ok =
      esegui(db,
             "update PARAMETRI set RAGSOC='ALFA IMPIANTI SRL', INDIRIZZO='VIA ROMA 1', "
             "CAP='38100', CITTA='TRENTO', PROV='TN', NAZIONE='IT', PIVA='01234567890', "
             "CFISC='01234567890', ALBO_REGFISC='RF01', FPA_PROGR=0") &&
      esegui(db, "update TIPODOCEM set TIPODOCPA='TD01' where CODICE in ('FAT', 'RFA')") &&
      esegui(db, "update ALIVA set ESIGIBILITA='I' where CODICE='022'") &&
      esegui(db, "delete from ALIVA where CODICE='02S'") &&
      esegui(db,
             "insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, INDIRIZZO, "
             "CAP, CITTA, PROV, NAZIONE, PIVA, EMAILCERT, IDPADRE, CANCELLATO) values (?, "
             "'ROSSI_5', 'C', 'IDRAULICA ROSSI SRL', 'VIA VERDI 2', '20100', 'MILANO', 'MI', "
             "'IT', '09876543210', 'rossi@pec.it', 0, 'N')",
             {orv::GetNuovoID("SP_GEN_SOGGETTI_ID", db)});
  // One transaction holds all the documents and their rows, which spares a commit for each insert.
  // The bulkload flag below lives in the USER_TRANSACTION context, so it has to be set after this
  // point and lasts only until the transaction ends.
  orv::TransazioneFb t(db);
  ok = ok &&
       esegui(db, "select rdb$set_context('USER_TRANSACTION', 'bulkload', '1') from rdb$database");
  for (int d = 1; ok && d <= documenti; ++d) {
    const qint64 id = orv::GetNuovoID("SP_GEN_DOCT_ID", db);
    // Ids are appended in document order, so document d is at ids.at(d - 1); the loops in main
    // rely on this.
    ids << id;
    // An id of zero or less counts as a failure and stops the fill before the insert is tried.
    ok = id > 0 &&
         esegui(
             db,
             "insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, SUFFISSO, NUMERAZIONE, DATAEMISS, "
             "ID_CLI, CAUSALE, CODIVA1, ALIVA1, IMPO1, IVA1, TOTALEALORDORITENUTA, "
             "RAGSOC1, INDIRIZZO1, CAP1, CITTA1, PROV1, NAZIONE1, PIVA1, TIPODOC_FLAG) values (?, "
             "'FAT', ?, '', ?, '2024-03-05', 'ROSSI_5', 'VEN', '022', 22, 1000, 220, 1220, "
             "'IDRAULICA ROSSI SRL', 'VIA VERDI 2', '20100', 'MILANO', 'MI', 'IT', '09876543210', "
             "'VEN')",
             {id, d, QString::number(d)});
    // Ten rows of 2 x 50 make 1000, and 22 % of that is 220: the amounts already written in the
    // head, with 1220 as the total. Changing a quantity, a price or the number of rows means
    // changing the head too. Row numbers go in tens, from 10 to 100.
    for (int r = 1; ok && r <= 10; ++r)
      ok = esegui(
          db,
          "insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, DESCRIZIONE, "
          "QTA, UM, PREZZO, SCONTO1, SCONTO2, SCONTO3, PREZZONETTO, TOTPARZ, CODIVAART, "
          "CALCOLALO, STAMPALO) values (gen_id(GEN_DOCD_ID, 1), ?, ?, 'G', 0, ?, 2, 'PZ', 50, "
          "0, 0, 0, 50, 100, '022', 'S', 'S')",
          {id, r * 10, QStringLiteral("Voce %1 del documento %2").arg(r).arg(d)});
  }
  return ok && t.conferma();
}

// A received invoice of supplier `s`, number `n`, 10 rows.
QByteArray Ricevuta(int s, int n) {
  // The ten lines of 100.00 add up to the 1000.00 taxable amount and 220.00 tax fixed in the
  // summary below, so the number of lines and those totals go together.
  QString righe;
  for (int r = 1; r <= 10; ++r)
    righe += QStringLiteral("<DettaglioLinee><NumeroLinea>%1</NumeroLinea><Descrizione>Materiale "
                            "%1</Descrizione><Quantita>2.00</Quantita><UnitaMisura>PZ</UnitaMisura>"
                            "<PrezzoUnitario>50.00</PrezzoUnitario><PrezzoTotale>100.00</PrezzoTotale>"
                            "<AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>")
                 .arg(r);
  // All three values are replaced in a single arg call, so a percent sign inside the rows could
  // not be taken for a placeholder. Adding 1000 to the supplier number keeps it at four digits and
  // the VAT number at eleven: supplier 0 gets 05550001000, supplier 19 gets 05550001019.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:FatturaElettronica versione=\"FPR12\" "
             "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">"
             "<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
             "<IdCodice>0555000%1</IdCodice></IdTrasmittente><ProgressivoInvio>%2</ProgressivoInvio>"
             "<FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>0000000"
             "</CodiceDestinatario></DatiTrasmissione><CedentePrestatore><DatiAnagrafici>"
             "<IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>0555000%1</IdCodice></IdFiscaleIVA>"
             "<Anagrafica><Denominazione>Fornitore %1 Srl</Denominazione></Anagrafica>"
             "<RegimeFiscale>RF01</RegimeFiscale></DatiAnagrafici><Sede><Indirizzo>Via %1"
             "</Indirizzo><CAP>38100</CAP><Comune>Trento</Comune><Nazione>IT</Nazione></Sede>"
             "</CedentePrestatore><CessionarioCommittente><DatiAnagrafici><IdFiscaleIVA><IdPaese>"
             "IT</IdPaese><IdCodice>01234567890</IdCodice></IdFiscaleIVA><Anagrafica>"
             "<Denominazione>ALFA IMPIANTI SRL</Denominazione></Anagrafica></DatiAnagrafici><Sede>"
             "<Indirizzo>VIA ROMA 1</Indirizzo><CAP>38100</CAP><Comune>TRENTO</Comune><Nazione>IT"
             "</Nazione></Sede></CessionarioCommittente></FatturaElettronicaHeader>"
             "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01"
             "</TipoDocumento><Divisa>EUR</Divisa><Data>2024-05-10</Data><Numero>R%2</Numero>"
             "</DatiGeneraliDocumento></DatiGenerali><DatiBeniServizi>%3<DatiRiepilogo>"
             "<AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>1000.00</ImponibileImporto>"
             "<Imposta>220.00</Imposta></DatiRiepilogo></DatiBeniServizi></FatturaElettronicaBody>"
             "</p:FatturaElettronica>")
      .arg(QString::number(1000 + s), QString::number(n), righe)
      .toUtf8();
}

double Secondi(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

}  // namespace

// Returns 2 when the database cannot be prepared or opened, and 1 when a document fails or, in a
// full run, when a target is missed.
int main(int argc, char** argv) {
  // This has to come before QApplication is constructed, because the platform plugin is chosen
  // there. A value already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orv::bench::AvvioSenzaFinestre avvio;
  orv::InterazioneRegistrata& silenziosa = avvio.silenziosa;
  const QString archivio = avvio.file("OVRK.FDB");
  const int n = orv::bench::Dimensione(1000, 10);
  QList<qint64> ids;
  // The lambda fills ids by reference while the database is being prepared, so the list is
  // complete before the first timed loop reads it.
  if (!avvio.pronto() ||
      !orv::bench::preparaModello(archivio, avvio.cartella.path(),
                                  [&](QSqlDatabase& db) { return Prepara(db, n, ids); },
                                  {.scrittureForzate = false}))
    return 2;

  orv::TDM_RK dm(nullptr);
  dm.setInterazione(&silenziosa);
  if (!orv::bench::apri(dm.Connessione, archivio)) return 2;
  orv::RegistraServizi(dm);

  // Writing and validating, beside loading and validating the same texts.
  QList<QByteArray> testi;
  QElapsedTimer t;
  t.start();
  // One document module for the run, as a list's bulk send keeps it.
  orv::TDMDocumento_RK doc(dm);
  for (int d = 1; d <= n; ++d) {
    if (!doc.CaricaDocumento(ids.at(d - 1))) return 1;
    QString xml, nome;
    qint64 progressivo = 0;
    QStringList anomalie;
    orv::ScritturaFatturaPA(dm, doc).CreaXMLPA(0, xml, nome, progressivo, anomalie);
    // A single anomaly ends the benchmark, so the time measured covers only invoices that were
    // written without remarks.
    if (!anomalie.isEmpty()) {
      std::fprintf(stderr, "document %d: %s\n", d, qPrintable(anomalie.join(" | ")));
      return 1;
    }
    // The texts are kept in document order, so the baseline loop can pair testi.at(d - 1) with the
    // same stored invoice.
    testi << xml.toUtf8();
  }
  const double scrittura = Secondi(t);
  t.restart();
  for (int d = 1; d <= n; ++d) {
    // The baseline loads each document again through the same module and validates the text made
    // above. What the first loop takes beyond this is mainly the cost of composing the invoice.
    if (!doc.CaricaDocumento(ids.at(d - 1)) || !orv::ValidaFatturaPA(testi.at(d - 1)).isEmpty())
      return 1;
  }
  const double baseScrittura = Secondi(t);

  // Importing, beside saving the same documents from memory and validating their texts.
  QList<QByteArray> ricevute;
  // Suppliers rotate, so in a run of 1,000 each one has 50 invoices and the first 20 bring all the
  // new names. A small run of 10 meets ten suppliers, once each. The texts are built before the
  // timer restarts.
  for (int k = 0; k < n; ++k) ricevute << Ricevuta(k % 20, k + 1);
  const QString file = avvio.file("ricevuta.xml");
  orv::ImportazioneFatturaPA importa(dm);
  t.restart();
  for (int k = 0; k < n; ++k) {
    QFile f(file);
    // The same file is overwritten for each invoice, and the time for writing it counts as part of
    // the import.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ricevute.at(k)) < 0) return 1;
    // Closing flushes the buffered text to disk, so Importa reads the whole invoice when it opens
    // the file by name.
    f.close();
    // Assigned afresh in each round, so every import starts with exactly one answer, whether or
    // not the previous one used its own.
    silenziosa.risposte = {100};  // a new supplier is created from the invoice
    const orv::EsitoImportazione e = importa.Importa(file, QString());
    if (e.documenti.size() != 1) {
      std::fprintf(stderr, "received %d: %s %s\n", k + 1, qPrintable(e.errore),
                   qPrintable(silenziosa.testi().join(" | ")));
      return 1;
    }
  }
  const double importazione = Secondi(t);
  QVariant fornitore;
  // This runs after the imports, which create suppliers. Without an order, the query returns no
  // particular one; the baseline needs just one supplier and uses it for all its documents.
  orv::PrimoValore(dm.Connessione, "select first 1 PROGRESSIVO from SOGGETTI where TIPOSOGG='F'",
                   {}, &fornitore);
  orv::CicloDocumento ciclo(dm);
  t.restart();
  for (int k = 0; k < n; ++k) {
    if (!orv::ValidaFatturaPA(ricevute.at(k)).isEmpty()) return 1;
    // A new module for each document, hiding the outer one that the writing part shares across its
    // loop. The two table references below belong to it and are valid only within this round.
    orv::TDMDocumento_RK doc(dm);
    if (!ciclo.NuovoDocumento(doc, "RFA", QString(), "GEN", fornitore.toString(), QString(),
                              fornitore.toString(), QString(), QString()))
      return 1;
    orv::MemTable& testa = *doc.TMemTesta();
    orv::MemTable& righe = *doc.TMemDett();
    // The M numbers keep these documents apart from the imported ones, which carry R1, R2 and so
    // on.
    testa.SetValue("NUMERAZIONE", QStringLiteral("M%1").arg(k + 1));
    testa.SetValue("CODICE", QStringLiteral("M%1").arg(k + 1));
    // The tag is set only while the ten rows go in and returns to 0 before SalvaDaFinestra, so the
    // save does not run under the bulk tag.
    righe.Tag = orv::TDMDocumento_RK::TagMassivo;
    for (int r = 1; r <= 10; ++r) {
      // The values are read by position, so their order matters. Each row is 2 pieces at 50 with
      // code 022, which gives the same 1000 as a received invoice and keeps the two loops
      // comparable.
      doc.InserisciRigaManuale(testa, righe,
                               QVariantList{r, "G", QStringLiteral("Materiale %1").arg(r), 2.0, "PZ",
                                            50.0, 0.0, 0.0, 50.0, "022", QDate::currentDate(), 50.0,
                                            0, 0, QString(), QString(), QString(), QString(), "N"},
                               true);
    }
    righe.Tag = 0;
    // A result of zero or less means that the document was not saved.
    if (ciclo.SalvaDaFinestra(doc, {}) <= 0) return 1;
  }
  const double baseImportazione = Secondi(t);

  const double r1 = scrittura / baseScrittura, r2 = importazione / baseImportazione;
  std::printf("load average: %s\n", qPrintable(orv::bench::carico()));
  std::printf("%d stored 10-row invoices written and validated: %.2f s (ceiling 60 s)\n", n, scrittura);
  std::printf("  baseline, loaded and their texts validated: %.2f s; ratio %.2fx (target 2.5x)\n",
              baseScrittura, r1);
  std::printf("%d received invoices of 20 suppliers imported: %.2f s (ceiling 120 s)\n", n, importazione);
  std::printf("  baseline, the same documents saved from memory and validated: %.2f s; ratio %.2fx "
              "(target 2x)\n",
              baseImportazione, r2);
  // A small run only shows that every step works; its times cover too few documents to be held to
  // the targets.
  if (orv::bench::Piccolo()) return 0;
  // Ceiling and ratio must both hold: 50 s of writing against a 20 s baseline is 2.5x and passes,
  // while against 15 s it is 3.33x and fails although it is under 60 s.
  return scrittura <= 60 && importazione <= 120 && r1 <= 2.5 && r2 <= 2 ? 0 : 1;
}
