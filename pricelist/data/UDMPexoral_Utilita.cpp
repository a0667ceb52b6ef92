// General services of the data module: a table into Excel files in parts, selection marks,
// the upload of a memory table into a database table, one row copied to the server, a string
// list from a query, the print preview and an Excel file opened on a named sheet.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "core/util/CopiaDataSet.h"
#include "core/util/FileCsvExcel.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"
#include "platform/Zip.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// An XLS sheet holds at most 65536 rows, so this leaves room for the headings. A table of 150000
// rows becomes three files, of 64000, 64000 and 22000.
constexpr int kRighePerFile = 64000;

// Names of our own tables and columns only: nothing else reaches the statement text.
bool identificatore(const QString& nome) {
  // One letter or underscore and up to 62 more characters, so 63 in all. Blanks, quotes and
  // punctuation other than _ and $ are refused.
  static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,62}$"));
  return valido.match(nome).hasMatch();
}

// The abbreviation is trimmed and put in upper case: type 1 with "abc " gives ABC_Small_1Y.zip. A
// type outside 0 to 4 gives an empty name, which TableToXLS reports as a failed export.
QString nomeZip(int tipo, const QString& sigla) {
  const QString s = sigla.trimmed().toUpper();
  switch (tipo) {
    case 0: return QStringLiteral("ELENCO.zip");
    case 1: return s + QStringLiteral("_Small_1Y.zip");
    case 2: return s + QStringLiteral("_Full_1Y.zip");
    case 3: return s + QStringLiteral("_LXQ5.zip");
    case 4: return s + QStringLiteral("_SulvaneXQ5.zip");
    default: return {};
  }
}

}  // namespace

// dir_dest and file_dest are also answers: the caller finds in them the folder and the name
// actually used. Giving up the question for the name ends the call with no file and no message.
void TDMPexoral::TableToXLS(DataSet& D, QString& dir_dest, QString& file_dest, bool zippa, int tipo,
                            const QString& sigla) {
  if (dir_dest.trimmed().isEmpty() || !QFileInfo(dir_dest).isDir()) dir_dest = cartellaDesktop();
  if (file_dest.trimmed().isEmpty()) {
    DomandaValore d;
    d.contenuto = QStringLiteral("Seleziona il file XLS di destinazione:");
    d.istruzione = QStringLiteral("File:");
    d.tipo = DomandaValore::Testo;
    d.iniziale = QDir(dir_dest).filePath(QStringLiteral("ESPORTA_IN_.XLS"));
    QVariant scelto;
    if (!interazione().ChiediValore(d, scelto) || scelto.toString().trimmed().isEmpty()) return;
    const QFileInfo f(scelto.toString().trimmed());
    file_dest = f.fileName();
    // A bare or relative name keeps the folder already chosen; only an absolute path replaces it.
    if (f.isAbsolute()) dir_dest = f.absolutePath();
  }
  if (!D.Active() && !D.Open()) return;
  const QString base = QFileInfo(file_dest).completeBaseName();

  // Positions of the fields to export, calculated ones left out. Names, types and row values all
  // follow this list, so they stay aligned.
  QList<int> campi;
  TabellaEsportazione modello;
  for (int i = 0; i < D.FieldCount(); ++i) {
    if (D.Field(i).Calcolato) continue;
    campi << i;
    modello.colonne << D.Field(i).Nome;
    modello.tipi << TipoCampoQt(D.Field(i).Tipo);
  }
  const int totale = D.RecordCount();
  const int campoSigla = D.FindField(QStringLiteral("SIGLA"));
  // The abbreviation in the title is read from the last row, and stays empty when there are no
  // rows or no SIGLA field.
  const QString titolo =
      tipo != 0 ? QStringLiteral("Esportazione sigla: \"%1\"")
                      .arg(totale > 0 && campoSigla >= 0 ? D.ValoreRiga(totale - 1, campoSigla).toString()
                                                         : QString())
                : QStringLiteral("Esportazione sigle...");
  RichiestaAvanzamento richiesta;
  richiesta.titolo = titolo;
  richiesta.massimo = std::max(1, totale);
  richiesta.annullabile = tipo != 0;
  const std::unique_ptr<Avanzamento> gauge = interazione().ApriAvanzamento(richiesta);

  QStringList parti;
  TabellaEsportazione parte = modello;
  // Writes the rows gathered so far as the next part: LISTINO.XLS gives LISTINO_1.XLS, then
  // LISTINO_2.XLS. The name really written may differ from the one asked for, so it is that one
  // that is removed beforehand and kept for the archive. Clearing only the rows leaves the
  // headings ready for the next part.
  auto salva = [&]() {
    const QString nome = QDir(dir_dest).filePath(
        QStringLiteral("%1_%2.XLS").arg(base).arg(parti.size() + 1));
    const QString scritto = NomeFileExcelScritto(nome);
    QFile::remove(scritto);
    if (EsportaExcelSuFile(parte, scritto)) parti << scritto;
    parte.righe.clear();
  };
  for (int r = 0; r < totale; ++r) {
    QVariantList riga;
    riga.reserve(campi.size());
    for (int i : campi) riga << D.ValoreRiga(r, i);
    parte.righe << riga;
    if (parte.righe.size() == kRighePerFile) salva();
    if (gauge) {
      gauge->Avanza();
      if (gauge->Annullato()) break;  // the part written so far is saved
    }
  }
  // Saves the last incomplete part. With no part written yet it also runs without rows, so an
  // empty table still gives a file with its headings, while exactly 128000 rows give two files and
  // no empty third.
  if (!parte.righe.isEmpty() || parti.isEmpty()) salva();
  if (gauge) gauge->Chiudi();

  if (zippa && !parti.isEmpty() && QFileInfo::exists(parti.last())) {
    const QString archivio = QDir(dir_dest).filePath(nomeZip(tipo, sigla));
    QFile::remove(archivio);
    if (nomeZip(tipo, sigla).isEmpty() || !creaZip(archivio, parti))
      interazione().Messaggio(QStringLiteral("Esportazione non riuscita."), TMInformazione,
                              QStringLiteral("Ok"));
  }
}

// 0 turns over the mark of the current row, 1 marks, 2 clears, 3 inverts. Position, filter and the
// two post handlers are put aside first and given back at the end, so no return may be added in
// between.
void TDMPexoral::SelezionaRighe(MemTable& T, int quale, GrigliaSelezione* GrigliaView,
                                const QString& colonna_codice) {
  if (!T.Active() || T.IsEmpty()) return;
  const DataSet::Bookmark segno = T.GetBookmark();
  const bool filtrata = T.Filtered();
  T.DisableControls();
  const auto dopo = T.AfterPost;
  const auto prima = T.BeforePost;
  // Without this the handlers could run for the rows marked here, as if the user had edited them.
  T.AfterPost = nullptr;
  T.BeforePost = nullptr;
  auto aggiorna = [&T](const QString& sql, const QVariantList& valori = {}) {
    QVariant nessuno;
    EseguiQueryLocale(T, sql, valori, QVariant(), nessuno, false);
  };
  switch (quale) {
    case 0:
      if (T.Edit()) {
        T.SetValue(QStringLiteral("SELEZIONATO"),
                   T.Value(QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S")
                       ? QStringLiteral("N")
                       : QStringLiteral("S"));
        T.Post();
      }
      break;
    case 1:
      // With a grid only the values it shows are marked, one update for each; rows sharing a value
      // are marked together. Without a grid the filter is lifted and the whole table is marked.
      if (GrigliaView) {
        const QString campo = GrigliaView->CampoColonna(colonna_codice);
        const int indice = T.FindField(campo);
        if (indice >= 0) {
          const QString nome = '"' + T.Field(indice).Nome + '"';
          for (const QVariant& v : GrigliaView->ValoriMostrati(colonna_codice))
            aggiorna(QStringLiteral("Update DATASET set SELEZIONATO='S' where %1=:P0").arg(nome), QVariantList{v});
        }
      } else {
        T.SetFiltered(false);
        aggiorna(QStringLiteral("Update DATASET set SELEZIONATO='S'"));
      }
      break;
    case 2:
      T.SetFiltered(false);
      aggiorna(QStringLiteral("Update DATASET set SELEZIONATO='N'"));
      break;
    case 3:
      T.SetFiltered(false);
      // The inversion passes through two temporary letters: S becomes A and then N, N becomes B
      // and then S. Turning S into N directly in a first pass would mix those rows with the ones
      // still to be turned. Other values stay as they are.
      aggiorna(QStringLiteral("Update DATASET set SELEZIONATO=case SELEZIONATO when 'S' then 'A' "
                              "when 'N' then 'B' else SELEZIONATO end"));
      aggiorna(QStringLiteral("Update DATASET set SELEZIONATO=case SELEZIONATO when 'A' then 'N' "
                              "when 'B' then 'S' else SELEZIONATO end"));
      break;
    default:
      break;
  }
  if (quale >= 1 && quale <= 3) T.Refresh();
  // The filter comes back only if it still shows something: when the new marks leave it without
  // rows, it is taken off again.
  if (filtrata) {
    T.SetFiltered(true);
    if (T.IsEmpty()) T.SetFiltered(false);
  }
  T.GotoBookmark(segno);
  T.AfterPost = dopo;
  T.BeforePost = prima;
  T.EnableControls();
}

// campi1 names the destination columns and campi2, in the same order, the source fields. `ok`
// means that the transaction was confirmed, not that every row went in: refused rows are counted
// in `scartate`. An empty source answers ok before anything is touched, so the destination is not
// emptied even with empty_precedente.
EsitoUploadTabella TDMPexoral::UploadTabella(DataSet& T, const QString& Tabella_Srv,
                                           const QStringList& campi1, const QStringList& campi2,
                                           const QString& chiavi, bool empty_precedente,
                                           Avanzamento* PB) {
  EsitoUploadTabella e;
  if (!T.Active() || T.IsEmpty()) {
    e.ok = true;
    return e;
  }
  // The statement is made of our names only: the table, the columns and the keys.
  static const QRegularExpression elencoChiavi(
      QStringLiteral("^\\(\\s*[A-Za-z_][A-Za-z0-9_$]*(\\s*,\\s*[A-Za-z_][A-Za-z0-9_$]*)*\\s*\\)$"));
  bool validi = identificatore(Tabella_Srv) && !campi1.isEmpty() && campi1.size() == campi2.size() &&
                (chiavi.trimmed().isEmpty() || elencoChiavi.match(chiavi.trimmed()).hasMatch());
  QList<int> sorgenti;
  for (int i = 0; validi && i < campi1.size(); ++i) {
    validi = identificatore(campi1[i]);
    sorgenti << T.FindField(campi2[i]);
    if (sorgenti.last() < 0) validi = false;
  }
  if (!validi) {
    e.errore = QStringLiteral("Tabella o campi non validi per il caricamento: %1").arg(Tabella_Srv);
    return e;
  }
  QStringList segni;
  // Columns SIGLA and URL with keys "(SIGLA)" give "(SIGLA, URL) values (:f0, :f1) matching
  // (SIGLA)". With no keys Firebird matches on the table's primary key.
  for (int i = 0; i < campi1.size(); ++i) segni << QStringLiteral(":f%1").arg(i);
  QString sql = QStringLiteral("update or insert into %1 (%2) values (%3)")
                    .arg(Tabella_Srv, campi1.join(QStringLiteral(", ")), segni.join(QStringLiteral(", ")));
  if (!chiavi.trimmed().isEmpty()) sql += QStringLiteral(" matching ") + chiavi.trimmed();

  const int righe = T.RecordCount();
  // Batches only pace the bar and the `lotti` count; nothing is confirmed between them. 250 rows
  // make batches of 2, so 125 of them; under 200 rows each batch is a single row.
  const int lotto = std::max(1, righe / 100);
  if (PB) {
    PB->ImpostaPosizione(0);
    PB->ImpostaMassimo(100);
  }
  // Emptying and reloading are one transaction: a failure leaves the table as it was.
  QSqlDatabase db = connessione_;
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    e.errore = transazione.errore();
    return e;
  }
  // Takes back the deletion and all the rows, so `scritte` returns to 0 to agree with the table.
  auto fallito = [&](const QString& testo) {
    transazione.annulla();
    e.ok = false;
    e.scritte = 0;
    e.errore = testo;
    return e;
  };
  QSqlQuery q(db);
  if (empty_precedente && !q.exec(QStringLiteral("Delete from %1").arg(Tabella_Srv)))
    return fallito(TestoErrore(q.lastError()));
  if (!q.prepare(sql)) return fallito(TestoErrore(q.lastError()));
  int nelLotto = 0;
  for (int r = 0; r < righe; ++r) {
    for (int i = 0; i < sorgenti.size(); ++i) q.bindValue(i, T.ValoreRiga(r, sorgenti[i]));
    // A refused row is skipped (the engine undoes that statement alone), the batch goes on.
    if (q.exec())
      ++e.scritte;
    else
      ++e.scartate;
    if (++nelLotto == lotto) {
      nelLotto = 0;
      ++e.lotti;
      if (PB) PB->ImpostaPosizione(PB->Posizione() + 1);
    }
  }
  if (nelLotto > 0) ++e.lotti;
  if (PB) PB->ImpostaPosizione(100);
  if (QString motivo; !transazione.conferma(&motivo)) return fallito(motivo);
  e.ok = true;
  return e;
}

bool TDMPexoral::SpostaRecordSuServer(DataSet& D, const QString& Tabella, const QString& CampoChiave) {
  if (!D.Active() || D.RecNo() < 0) return false;
  return ScriviPerChiave(D, Tabella, connessione_, {CampoChiave}, {D.Value(CampoChiave)}, 0);
}

// The list is emptied at once and filled only after a read that ended without error, so a read cut
// short gives an empty list and not a partial one.
void TDMPexoral::QueryToStringList(QSqlDatabase& C, const QString& sq, const QString& campo,
                                   QStringList& L) {
  L.clear();
  QSqlQuery q(C);
  if (!ApriControllato(q, sq)) return;
  QStringList valori;
  while (q.next()) valori << q.value(campo).toString();
  if (!q.lastError().isValid()) L = valori;
}

// Does nothing when no print function has been set in Finestra.
void TDMPexoral::StampaComponenti(QObject* C, const QString& Titolo, int tipo) {
  Q_UNUSED(tipo);
  if (Finestra.StampaComponenti) Finestra.StampaComponenti(C, Titolo);
}

bool TDMPexoral::ApriXLS(const QString& nf, DataSet& Testa, CartellaExcel& T) {
  if (!ApriFileExcel(nf, T, 1)) return false;
  // Sheets count from 1: a name that is not found falls back to the first sheet.
  const int foglio = T.indiceFoglio(Testa.Value(QStringLiteral("NOME_FG_TAB")).toString());
  T.selezionaFoglio(foglio > 0 ? foglio : 1);
  return true;
}

}  // namespace orv
