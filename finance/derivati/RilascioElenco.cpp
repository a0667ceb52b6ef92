/*
 * Turns text dropped on the document list into changes. The text is either a marker followed by a
 * file path or an XML fragment, and the origin named in the XML picks the branch. A workbook is
 * loaded into a newly allocated window that is shown only once the load has worked. Links are
 * written to the database first and then copied into the in-memory list, while a job sheet is
 * posted on the job record before its file is stored. When a drop does not apply, the returned
 * EsitoRilascio keeps its empty defaults.
 */
#include "finance/derivati/RilascioElenco.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "documents/attachments/DocSuDB.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/lifecycle/CollegamentiDocumenti.h"
#include "documents/output/ImportaXLS.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"

namespace orv {

namespace {

QStringList Campi(const QString& radice, const QString& campo, const QString& testo) {
  QStringList r;
  GetValoreCampiFromXML(radice, campo, r, testo);
  return r;
}

// An absent field gives an empty string, because value(0) tolerates an empty list. A note built
// from an incomplete sheet therefore shows blanks instead of failing.
QString Primo(const QString& radice, const QString& campo, const QString& testo) {
  return Campi(radice, campo, testo).value(0);
}

// The link of `origine` to the document `tipo`_`id` written once, and the list row shown.
bool Collega(ElencoDocumenti& e, qint64 origine, qint64 id, const QString& tipo, QString* errore) {
  // The stored link comes first: when it is refused the list is left alone, so the grid shows no
  // link that the database lacks.
  if (!AggiungiDestinazione(e.dm().Connessione, origine, id, tipo, errore)) return false;
  // The whole destination text is read back instead of appending the new token here, so DOCDEST
  // repeats what DEST_TESTA holds, earlier links included.
  QVariant dest;
  PrimoValore(e.dm().Connessione, QStringLiteral("Select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=?"),
              {origine}, &dest);
  // A document that is not among the list's rows matches nothing here, and its stored link still
  // counts as made.
  EseguiSQLSuDataSet(e.TDoc, QStringLiteral("Update DATASET set DOCDEST=:P0 where PROGRESSIVO=:P1"),
                     QVariantList{dest.toString(), origine}, QVariantList{TipoParametro::Testo, TipoParametro::Intero},
                     false);
  return true;
}

}  // namespace

EsitoRilascio RilasciaSuElenco(ElencoDocumenti& e, const QString& testo, const QString& colonna, int riga,
                               QString* errore) {
  EsitoRilascio esito;
  if (testo.isEmpty()) return esito;
  TDM_RK& dm = e.dm();
  const QString prefisso = QString::fromLatin1(kPrefissoFileRicevuti);
  if (testo.startsWith(prefisso)) {
    const QString file = testo.mid(prefisso.size()).trimmed();
    ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm);
    if (!servizi || file.isEmpty() || !QFileInfo(file).isFile()) return esito;
    const QString nome = servizi->NomeNuovoDocumento();
    bool trovata = false;
    IFinestraDocumento& f = servizi->AllocaFinestraDocumento(nome, 0, trovata);
    CicloDocumento(dm).NuovoDocumento(f.DBDoc(), QStringLiteral("OFF"), QStringLiteral("OFF"), QStringLiteral("OFF"),
                                      QStringLiteral("1"), QString(), QString(), QString(), QString());
    // An unreadable workbook releases the window under the same name it was allocated with, so no
    // empty quote stays open. Mostra comes only after this point.
    if (!XLSToDocumento(f.DBDoc(), file)) {
      servizi->LiberaFinestra(nome);
      return esito;
    }
    f.Mostra();
    esito.fatto = true;
    esito.finestra = &f;
    return esito;
  }
  if (GetProvenienzaFromXML(testo) != QLatin1String("DOCUMENTI") || colonna.toUpper() != QLatin1String("ICONA") ||
      riga < 0 || riga >= e.TDoc.RecordCount())
    return esito;
  const qint64 a = e.TDoc.ValoreRiga(riga, e.TDoc.FindField(QStringLiteral("PROGRESSIVO"))).toLongLong();
  const QString tipoA = e.TDoc.ValoreRiga(riga, e.TDoc.FindField(QStringLiteral("TIPODOC"))).toString().trimmed();
  if (a <= 0 || tipoA.isEmpty()) return esito;
  // The two lists run in parallel, the n-th type belonging to the n-th id. If the second list is
  // shorter, value(i) gives an empty type.
  const QStringList ids = Campi(QStringLiteral("DOCUMENTI"), QStringLiteral("PROGRESSIVO"), testo);
  const QStringList tipi = Campi(QStringLiteral("DOCUMENTI"), QStringLiteral("TIPODOC"), testo);
  QStringList falliti;
  for (int i = 0; i < ids.size(); ++i) {
    const qint64 b = ids.at(i).trimmed().toLongLong();
    const QString tipoB = tipi.value(i).trimmed();
    QString x;
    // A document dropped on itself is skipped. The two directions are then tried independently, so
    // one may succeed while the other adds its error to falliti. Dropping 12 and 15 on row 7 gives
    // collegati 12, 7, 15, 7: the target is repeated for each source.
    if (b > 0 && b != a) {
      if (Collega(e, b, a, tipoA, &x)) esito.collegati << b;
      else falliti << x;
      if (Collega(e, a, b, tipoB, &x)) esito.collegati << a;
      else falliti << x;
    }
  }
  // One written link is enough to report the drop as done. The failures travel separately in
  // errore, joined by carriage returns.
  esito.fatto = !esito.collegati.isEmpty();
  if (errore && !falliti.isEmpty()) *errore = falliti.join(u'\r');
  return esito;
}

QString NotaSchedaMola(const QString& t, const QDate& oggi) {
  const QString r = QStringLiteral("MOLA");
  QString nota = QStringLiteral("Allegata documentazione in data ") + formatoData(oggi) + u'.' + u'\r' +
                 QStringLiteral("Rif.to scheda ") + Primo(r, "CODICECOMMESSA", t) + QStringLiteral(" - ") +
                 Primo(r, "PROGR_ANNUALE_CALC", t) + QStringLiteral(" (") + Primo(r, "IDCOMMESSA", t) + u')' + u'\r' +
                 QStringLiteral("Rif.to ricetta (") + Primo(r, "IDRICETTA", t) + QStringLiteral(") - ") +
                 Primo(r, "CODICE_RICETTA", t) + u'\r' + QStringLiteral("Rif.to stampo (") + Primo(r, "ID_STAMPO", t) +
                 QStringLiteral(") - ") + Primo(r, "CODICE_STAMPO", t) + u'\r';
  const QString note = Primo(r, "NOTE", t).trimmed();
  if (!note.isEmpty()) nota += QStringLiteral("N.B.: Sono presenti NOTE***") + u'\r' + note;
  return nota;
}

EsitoRilascio RilasciaSuCommessa(ElencoDocumenti& e, const QString& testo, DataSet* commessa, QString* errore) {
  EsitoRilascio esito;
  if (testo.isEmpty()) return esito;
  TDM_RK& dm = e.dm();
  const QString tipo = GetProvenienzaFromXML(testo);
  if (tipo == QLatin1String("DOCUMENTI")) {
    const QString codice = e.parametri.commessaCompleta;
    for (const QString& s : Campi(tipo, QStringLiteral("PROGRESSIVO"), testo)) {
      const qint64 id = s.trimmed().toLongLong();
      if (id <= 0) continue;
      // Each document has its own statement, so a failed one is left out of collegati while the
      // rest still move. TDoc is not touched here; the caller learns from collegati which
      // documents changed.
      if (EseguiControllato(dm.Connessione, QStringLiteral("Update DOCT set COMMESSA=? where PROGRESSIVO=?"),
                            {codice, id}, errore))
        esito.collegati << id;
    }
    esito.fatto = !esito.collegati.isEmpty();
    return esito;
  }
  if (tipo != QLatin1String("MOLA") || !commessa || !commessa->Active() || commessa->IsEmpty() ||
      !commessa->Editabile())
    return esito;
  const QString nota = NotaSchedaMola(testo, QDate::currentDate());
  const QString vecchia = commessa->Value("NOTE").toString();
  // A record already being edited is not reopened. Changes pending on it are posted together with
  // the note, and the Cancel below would drop them with it.
  if (commessa->State() != StatoDataSet::Modifica) commessa->Edit();
  commessa->SetValue("NOTE", vecchia.trimmed().isEmpty() ? nota
                                                         : vecchia + u'\r' + QStringLiteral("--------") + u'\r' + nota);
  // A refused note leaves the record as it was: a later drop must not find it half-written.
  if (!commessa->Post()) {
    if (errore) *errore = commessa->UltimoErrore();
    commessa->Cancel();
    return esito;
  }
  esito.fatto = true;
  // The attachment is a courtesy: the note stays whatever happens to it.
  const QString file = Primo(QStringLiteral("MOLA"), QStringLiteral("PERCORSO"), testo);
  // The external document connection is tried last, so it is opened only when there is a real file
  // to store.
  if (!file.isEmpty() && QFileInfo(file).isFile() && dm.ConnettiDocExt()) {
    DocSuDB allegati(dm.ConneDocExt, QStringLiteral("CANTIERI"), dm.Cartella_Temporanea_Locale);
    if (allegati.InitFrameDocSuDBSilenzioso()) {
      // The job's id has to be set before the insertion, as it is what ties the stored file to
      // this job.
      allegati._ID_OBJECT = commessa->Value("ID").toLongLong();
      allegati.InserisciDocumento(file, {});
    }
  }
  return esito;
}

}  // namespace orv
