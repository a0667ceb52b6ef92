// The subject list's bulk commands: zones, discount families and agents on the subjects shown,
// ledger sub-accounts, the VAT/fiscal-code check, the letter, the privacy notices, the address
// book, the value on the fly and the exports.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include "core/bindings/ContattiGoogle.h"
#include "core/bindings/InviaEmail.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/ControlliFiscali.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Query.h"
#include "masterdata/items/Comuni.h"
#include "masterdata/services/XMLRecord.h"
#include "masterdata/subjects/ElencoSoggetti.h"
#include "masterdata/subjects/LetteraSoggetti.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// PRIVACY may stand anywhere in the template name, so names built by CaricaInformativa, such as
// PRIVACY_1.pdf, fall under this filter. Informative is its one user here.
constexpr char kInformative[] = "Select * from MODSTTABELLE where (MODULOSTAMPA like '%PRIVACY%') ";

// The columns "Modifica valore al volo" never offers.
const QStringList& ColonneEscluse() {
  // Entries must be upper case, because ValoreAlVoloOfferto upper-cases the column before looking
  // it up. This list is tested before ColonneSoggetti, so a name present in both would be refused.
  static const QStringList c = {"SELEZIONATO", "INIZIALE",     "TIPOSOGG",      "PROGRESSIVO",
                                "AGENTE",      "CANCELLATO",   "IDPADRE",       "RAGSOCAGENTE",
                                "PARTITARIO",  "TIPOINDIRIZZO", "CONDIZIONI",   "CANTIERE",
                                "PAG",         "IDGOO",        "SYNCGOO"};
  return c;
}

// The columns of the list that are SOGGETTI's own (and so may be written by name).
const QStringList& ColonneSoggetti() {
  // ValoreAlVolo pastes the column name into its Update, since a column cannot be bound as a
  // parameter, and this list decides which names can get that far. Columns that the list statement
  // computes or joins, such as ABICAB or DESCRPAG, must stay out because SOGGETTI is the table
  // written.
  static const QStringList c = {"PRIVACY", "RAGSOC",    "CAP",     "CITTA",  "PROV",      "INDIRIZZO",
                                "PIVA",    "CFISC",     "TELEF",   "TELEF2", "CELLULARE", "FAX",
                                "EMAIL",   "EMAILCERT", "CATMERC", "ZONA",   "LISTINO",   "NAZIONE",
                                "DATAPRIVACY", "IPA"};
  return c;
}

}  // namespace

// Runs the same statement once for every positive id, with `valori` supplying the parameters in
// the order of the question marks. Only the database is written: the rows held in sog_ keep their
// old values, which is why Privacy follows its call with a local update of the list.
bool ElencoSoggetti::PerMostrati(const QList<qint64>& mostrati, const QString& caption, const QString& sql,
                                 const std::function<QVariantList(qint64)>& valori) {
  // The bar pointer may be null, so it is tested before each use.
  auto barra = dm_.interazione().ApriAvanzamento({caption, static_cast<int>(mostrati.size()), false});
  // One unit of work: a refused row leaves every subject as it was.
  TransazioneFb t(dm_.Connessione);
  QString errore;
  // When the transaction did not open, ok starts false and the loop sends no statement at all.
  bool ok = t.aperta();
  for (qint64 id : mostrati) {
    // After the first refusal no further statement is sent, while the bar still runs to its end.
    // Ids of zero or less are skipped without counting as errors.
    if (ok && id > 0) ok = EseguiControllato(dm_.Connessione, sql, ValoriSql(valori(id)), &errore);
    if (barra) barra->Avanza();
  }
  // Reached with ok still true only when every statement went through; otherwise the short circuit
  // skips the commit and the work is not kept.
  ok = ok && t.conferma(&errore);
  // The text is empty when no statement or commit has filled it, as when the transaction failed to
  // open; the transaction's own message is shown then.
  if (!ok) dm_.interazione().Messaggio(errore.isEmpty() ? t.errore() : errore, TMErrore, QStringLiteral("Ok"));
  return ok;
}

// The tag carries two choices: 0 and 1 work on ZONA, 2 and 3 on CATMERC, and the odd ones ask for
// a value while the even ones clear the column. Tag 3, for example, asks for a category and writes
// it to the subjects shown, while tag 0 writes an empty zone without a dialog.
bool ElencoSoggetti::ImpostaZona(int tag, const QList<qint64>& mostrati) {
  if (sog_->RecordCount() == 0 || tag < 0 || tag > 3) return false;
  const bool zona = tag <= 1;
  QString valore;
  if (tag == 1 || tag == 3) {
    QStringList lista;
    QString corrente;
    CaricaListaDaSQL(zona ? QStringLiteral("Select distinct(ZONA) from soggetti order by ZONA")
                          : QStringLiteral("Select distinct(CATMERC) from soggetti order by CATMERC"),
                     dm_.Connessione, lista, true, false, zona ? QStringLiteral("ZONA") : QStringLiteral("CATMERC"),
                     corrente);
    // The dialog is given lista.first() as its proposal, and first() needs at least one element,
    // so an empty table still yields one blank entry.
    if (lista.isEmpty()) lista << QString();
    QVariant r;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::ListaModificabile),
                      zona ? QStringLiteral("Imposta zona:") : QStringLiteral("Imposta categoria merceologica:"),
                      QVariant(lista), {}, lista.first(), r, true) != 1)
      return false;
    valore = PrimoDellaRisposta(r).toString();
    // A blank answer counts as giving up; clearing the column goes through the even tags.
    if (valore.isEmpty()) return false;
  }
  return PerMostrati(mostrati, QStringLiteral("Attendere..."),
                     zona ? QStringLiteral("Update SOGGETTI set ZONA=? where PROGRESSIVO=?")
                          : QStringLiteral("Update SOGGETTI set CATMERC=? where PROGRESSIVO=?"),
                     [&valore](qint64 id) { return QVariantList{valore, id}; });
}

// Returns the subjects of type A as key and name, sorted by name, cancelled ones included because
// CANCELLATO is not tested. A query that fails gives the same empty list as a table without
// agents.
QList<QPair<qint64, QString>> ElencoSoggetti::Agenti() const {
  QList<QPair<qint64, QString>> r;
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (ApriControllato(q, QStringLiteral("Select PROGRESSIVO, RAGSOC from SOGGETTI where TIPOSOGG='A' order by RAGSOC")))
    while (q.next()) r << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
  return r;
}

bool ElencoSoggetti::ImpostaAgente(qint64 agente, const QList<qint64>& mostrati) {
  if (sog_->RecordCount() == 0) return false;
  double provvigione = 0;
  if (agente >= 1) {
    QVariant v;
    PrimoValore(dm_.Connessione, QStringLiteral("Select PROVVBASE from SOGGETTI where PROGRESSIVO=?"), {agente}, &v);
    provvigione = v.toDouble();
  }
  return PerMostrati(mostrati, QStringLiteral("Impostazione agenti..."),
                     QStringLiteral("Update SOGGETTI set AGENTE=?, PROVVBASE=? where PROGRESSIVO=?"),
                     [&](qint64 id) { return QVariantList{agente, provvigione, id}; });
}

// Works on the ticked rows of the list, not on the rows shown, and returns how many subjects
// received a code. Cancelling the bar stops between two subjects: the codes obtained so far are
// still counted and still copied to the list.
int ElencoSoggetti::CreaPartitari() {
  if (sog_->RecordCount() == 0) return 0;
  const int n = NumeroSelezionati();
  Interazione& io = dm_.interazione();
  if (n == 0) {
    io.Messaggio(QStringLiteral("Nessun cliente/fornitore selezionato.\rPer selezionare, fare clic sull'apposita "
                                "casella di spunta."),
                 TMInformazione, QStringLiteral("Ok"));
    return 0;
  }
  if (io.Messaggio(QStringLiteral("Verrà impostato un mastrino per ogni cliente/fornitore selezionato.\rSi "
                                  "desidera procedere?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return 0;
  // The loop below walks the list with its cursor, so the user's row is remembered here and
  // restored at the end.
  const DataSet::Bookmark segno = sog_->GetBookmark();
  auto barra = io.ApriAvanzamento({QStringLiteral("Assegnazione partitari (0/%1) ...").arg(n), n - 1, true});
  QStringList messaggi;
  int fatti = 0, visti = 0;
  QList<QPair<qint64, QString>> codici;
  for (bool r = sog_->First(); r && !sog_->Eof() && !(barra && barra->Annullato()); r = sog_->Next()) {
    if (sog_->Value("SELEZIONATO").toString() != QLatin1String("S")) continue;
    const qint64 id = sog_->Value("PROGRESSIVO").toLongLong();
    // The list holds a selection of the columns, so the whole SOGGETTI record is read again for
    // DoMastrinoCliFor, which works on a dataset. A subject that can no longer be read gets no
    // code, but still counts as visited.
    QueryDataSet q(dm_.Connessione);
    q.SetSQL(QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=:P"));
    q.SetParametro(QStringLiteral("P"), id);
    if (q.Open() && q.RecordCount() > 0) {
      QString codice;
      dm_.DoMastrinoCliFor(&messaggi, q, codice, true, false);
      // An empty code means that no sub-account came out for this subject; the other subjects go
      // on.
      if (!codice.isEmpty()) {
        codici << qMakePair(id, codice);
        ++fatti;
      }
    }
    // visti counts the ticked subjects handled, fatti those with a code. With three ticked and one
    // left without a code, the bar ends at 3/3 and the method returns 2.
    ++visti;
    if (barra) {
      barra->ImpostaTesto(QStringLiteral("Assegnazione partitari (%1/%2) ...").arg(visti).arg(n));
      barra->Avanza();
    }
  }
  // The codes are copied into the list after the walk, so that no row is changed while the cursor
  // is moving over them.
  for (const auto& [id, codice] : codici)
    sog_->EseguiComandoLocale(QStringLiteral("Update DATASET set PARTITARIO=:P0 where PROGRESSIVO=:P1"),
                              {codice, id}, false);
  // The bar is released before any message or folder request opens.
  barra.reset();
  sog_->GotoBookmark(segno);
  if (!messaggi.isEmpty()) {
    io.Messaggio(QStringLiteral("Sono stati rilevati errori.\rVerrà richiesta la cartella per il salvataggio del "
                                "file di log."),
                 TMAvviso, QStringLiteral("Ok"));
    // chiediCartella is an optional callback. Without it, or with an empty answer, no log file is
    // written and the method still returns its count.
    const QString cartella = chiediCartella ? chiediCartella() : QString();
    if (!cartella.isEmpty()) {
      const QString file = QDir(cartella).filePath(QStringLiteral("LogAttribuzioneMastrini.txt"));
      QFile f(file);
      // The name is fixed and the file is truncated, so a log already in that folder is replaced.
      // The messages are written as UTF-8, one to a line.
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(messaggi.join(QStringLiteral("\r\n")).toUtf8()) < 0)
        io.Messaggio(QStringLiteral("Un errore ha impedito il salvataggio del file di log."), TMErrore, QStringLiteral("Ok"));
      f.close();
      if (QFileInfo::exists(file)) io.MostraFile(file);
    }
  }
  return fatti;
}

// Replaces the user's ticks with the outcome of the check: a row ends up ticked when its VAT
// number or its fiscal code is refused. Just the memory tables change, nothing is written to the
// database. The result is false only when the user declines.
bool ElencoSoggetti::ControlloMassivo() {
  Interazione& io = dm_.interazione();
  if (io.Messaggio(QStringLiteral("Questa procedura spunta tutti i clienti e fornitori che presentano anomalie "
                                  "relativamente ai campi PARTITA IVA e CODICE FISCALE.\rUna volta terminato il "
                                  "controllo, sarà possibile filtrare sulla colonna \"Selezione\" per evidenziare "
                                  "i soli clienti/fornitori con anomalie.\rLe eventuali selezioni verranno "
                                  "annullate.\rSi desidera procedere?"),
                   TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  auto barra = io.ApriAvanzamento({QStringLiteral("Controllo in corso..."), sog_->RecordCount(), false});
  // With the tag at 999 PrimaDiPostare and DopoPost do nothing, so the bulk changes do not
  // announce a new selection row by row. It must go back to 0 before normal work resumes, and
  // selezioniCambiate is then called once.
  sog_->Tag = 999;
  sog_->EseguiComandoLocale(QStringLiteral("Update DATASET set SELEZIONATO='N'"), {}, false);
  // Closing and reopening empties sel_, whose records came from the ticks just removed.
  sel_->Close();
  sel_->Open();
  // The checks read the rows without moving the cursor; the invalid ones are selected in one
  // local statement.
  const int fNaz = sog_->FindField(QStringLiteral("NAZIONE"));
  const int fIva = sog_->FindField(QStringLiteral("PIVA"));
  const int fCf = sog_->FindField(QStringLiteral("CFISC"));
  const int fId = sog_->FindField(QStringLiteral("PROGRESSIVO"));
  QStringList errati;
  QString m;
  for (int r = 0; r < sog_->RecordCount(); ++r) {
    // The position is refreshed every 500 rows: a list of 1200 moves the bar at rows 0, 500 and
    // 1000.
    if (barra && r % 500 == 0) barra->ImpostaPosizione(r);
    const QString nazione = sog_->ValoreRiga(r, fNaz).toString().trimmed().toUpper();
    // The checks know Italian codes, so a row is examined when its country is blank or IT, after
    // trimming and upper-casing. A subject with DE is passed over and stays unticked.
    if (!nazione.isEmpty() && nazione != QLatin1String("IT")) continue;
    const QString piva = sog_->ValoreRiga(r, fIva).toString().trimmed().toUpper();
    const QString cf = sog_->ValoreRiga(r, fCf).toString().trimmed().toUpper();
    bool errato = false;
    // The two checks report a problem by leaving text in m, so it has to be empty before each call
    // or an earlier message would condemn this row.
    m.clear();
    // A missing VAT number is not an anomaly, nor is a missing fiscal code below.
    if (!piva.isEmpty()) {
      ControllaPartitaIVA(piva, m);
      errato = !m.isEmpty();
    }
    // One error is enough to tick the row, so the fiscal code is looked at only if the VAT number
    // passed. When the two are equal, as they can be for a company, the value has already been
    // checked as a VAT number and would not fit the personal code format.
    if (!errato && !cf.isEmpty() && cf != piva) {
      m.clear();
      ControllaCodiceFiscale(cf, m);
      errato = !m.isEmpty();
    }
    if (errato) errati << QString::number(sog_->ValoreRiga(r, fId).toLongLong());
  }
  // Without this test an empty list would produce "in ()", which is not valid SQL. The keys were
  // turned into numbers and back, so the joined text holds digits and commas, for example "in
  // (12,57)".
  if (!errati.isEmpty())
    sog_->EseguiComandoLocale(QStringLiteral("Update DATASET set SELEZIONATO='S' where PROGRESSIVO in (") +
                                  errati.join(QLatin1Char(',')) + QLatin1Char(')'),
                              {}, false);
  sog_->Tag = 0;
  sog_->First();
  if (selezioniCambiate) selezioniCambiate();
  return true;
}

// PreparaSelezioni loads the ticked subjects into sel_, in the order given by `ordine` if there is
// one, and LetteraSoggetti works from that table. An empty text comes back when nothing could be
// prepared.
QString ElencoSoggetti::InviaComunicazione(const QList<qint64>* ordine) {
  if (PreparaSelezioni(ordine) == 0) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgNessunSoggettoComando), TMInformazione, QStringLiteral("Ok"));
    return {};
  }
  return LetteraSoggetti(dm_, *sel_);
}

// Names are returned in upper case, the form that the deletion in Privacy compares with. A failed
// query gives an empty list.
QStringList ElencoSoggetti::Informative() const {
  QStringList nomi;
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (ApriControllato(q, QString::fromLatin1(kInformative)))
    while (q.next()) nomi << q.value(QStringLiteral("MODULOSTAMPA")).toString().toUpper();
  return nomi;
}

QString ElencoSoggetti::CaricaInformativa() {
  const QString nome = QStringLiteral("PRIVACY_%1.pdf").arg(Informative().size() + 1);
  const QString file = dm_.Aprifile(QString(), QString(), QStringLiteral("Seleziona file PDF di informativa privacy"),
                                    QStringLiteral(".pdf"), QStringLiteral("File PDF"), true, 0);
  // A cancelled choice and a path that does not exist end the same way, with an empty name and
  // nothing registered.
  if (file.isEmpty() || !QFileInfo::exists(file)) return {};
  if (!dm_.RegistraTemplate(nome, file, true)) return {};
  // Upper case again, so that the caller can find the new name among those Informative returns.
  return nome.toUpper();
}

// The tag picks the command: 1 mails the notice to the ticked subjects, 2 marks them as sent, 3 as
// returned, 4 opens the notice, 5 deletes it. `nome` matters for 1, 4 and 5, and the two column
// flags for 1 alone, where they decide which address is used.
bool ElencoSoggetti::Privacy(int tag, const QString& nome, bool colonnaEmail, bool colonnaPec) {
  Interazione& io = dm_.interazione();
  // Tags 1 to 3 read their subjects from sel_, so it is filled here first and an empty outcome
  // ends the command. Tags 4 and 5 concern the template alone and need no selection.
  if (tag >= 1 && tag <= 3 && PreparaSelezioni() == 0) {
    io.Messaggio(QString::fromUtf8(MsgNessunSoggettoComando), TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  switch (tag) {
    case 1: {
      // The call refills sel_ with the ticked subjects and returns their number. Ten pass
      // silently, eleven bring the warning, and the sending goes on in both cases.
      if (PreparaSelezioni() > 10)
        io.Messaggio(QStringLiteral("Sono stati selezionati più di 10 soggetti.\rQuesta pratica è sconsigliata e "
                                    "potrebbe causare seri problemi nell'invio delle prossime email.\rSi consiglia di "
                                    "selezionare un numero inferiore di destinatari."),
                     TMAvviso, QStringLiteral("Ok"));
      // Exactly one of the two columns must be on, because it tells whether EMAIL or EMAILCERT is
      // read below; both on and both off are refused with their own message.
      if (colonnaEmail && colonnaPec) {
        io.Messaggio(QStringLiteral("E' necessario attivare una soltanto delle colonne EMAIL/EMAIL CERT."), TMAvviso,
                     QStringLiteral("Ok"));
        return false;
      }
      if (!colonnaEmail && !colonnaPec) {
        io.Messaggio(QStringLiteral("E' necessario attivare almeno una delle colonne EMAIL/EMAIL CERT."), TMAvviso,
                     QStringLiteral("Ok"));
        return false;
      }
      // The file is fetched before the addresses are gathered, so a missing template ends the
      // command before any warning about single subjects.
      const QString file = dm_.ScaricaTemplate(nome, false);
      if (file.isEmpty() || !QFileInfo::exists(file)) return false;
      QStringList destinatari;
      for (bool r = sel_->First(); r && !sel_->Eof(); r = sel_->Next()) {
        const QString email = sel_->Value(colonnaPec ? "EMAILCERT" : "EMAIL").toString().trimmed();
        // A coarse test that just looks for an at sign and a dot: "info@posta" is refused for want
        // of a dot. A refused subject is named to the user and left out, while the others stay in
        // the mailing.
        if (email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.')))
          destinatari << email;
        else
          io.Messaggio(QStringLiteral("Attenzione! EMail non valida.\r") + sel_->Value("RAGSOC").toString(),
                       TMInformazione, QStringLiteral("Ok"));
      }
      QVariant mittente, nomeMittente;
      PrimoValore(dm_.Connessione, QStringLiteral("Select EMAIL from PARAMETRI"), {}, &mittente);
      PrimoValore(dm_.Connessione, QStringLiteral("Select RAGSOC from PARAMETRI"), {}, &nomeMittente);
      // The inviaPosta callback, when set, takes the place of MAPI; it must follow the same
      // convention, where 0 means success. All the recipients go into a single call.
      const auto invia = inviaPosta ? inviaPosta : InviaMailMAPI;
      return invia(QStringLiteral("Informativa privacy"), QStringLiteral("In allegato informativa privacy"), {file},
                   nomeMittente.toString(), mittente.toString(), destinatari, true, true) == 0;
    }
    case 2:
    case 3: {
      const bool inviato = tag == 2;
      if (io.Messaggio(inviato ? QStringLiteral("Impostare flag \"Inviato\" sui clienti selezionati?")
                               : QStringLiteral("Impostare flag \"Rientrato\" sui clienti selezionati?"),
                       TMDomanda, QStringLiteral("Sì;No")) != PrimoPulsante)
        return false;
      // The dialog proposes today. Cancelling it, or an answer that is no valid date, leaves both
      // the database and the list untouched.
      QVariant r;
      if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Data),
                        inviato ? QStringLiteral("Data invio: ") : QStringLiteral("Data rientro: "), {}, {},
                        QDate::currentDate(), r, true) != 1)
        return false;
      const QDate data = PrimoDellaRisposta(r).toDate();
      if (!data.isValid()) return false;
      const QString flag = inviato ? QStringLiteral("I") : QStringLiteral("R");
      // The keys are collected first, then PerMostrati updates them as one unit, so a refused row
      // leaves no subject half marked.
      QList<qint64> ids;
      for (bool k = sel_->First(); k && !sel_->Eof(); k = sel_->Next()) ids << sel_->Value("PROGRESSIVO").toLongLong();
      // The date as text in the fixed Italian form, bound like the flag.
      if (!PerMostrati(ids, QStringLiteral("Attendere..."),
                       QStringLiteral("Update SOGGETTI set PRIVACY=?, DATAPRIVACY=? where PROGRESSIVO=?"),
                       [&](qint64 id) { return QVariantList{flag, formatoData(data), id}; }))
        return false;
      // The list is brought into line only after the database has accepted the change, which
      // spares a reload and so keeps the ticks. Here the date is bound as a date, since
      // DATAPRIVACY is a date field in the memory table, while SOGGETTI receives it as text.
      sog_->EseguiComandoLocale(
          QStringLiteral("Update DATASET set PRIVACY=:P0, DATAPRIVACY=:P1 where SELEZIONATO='S'"),
          {flag, data}, false);
      return true;
    }
    case 4: {
      const QString file = dm_.ScaricaTemplate(nome, false);
      if (file.isEmpty() || !QFileInfo::exists(file)) return false;
      io.MostraFile(file);
      return true;
    }
    case 5:
      // Both sides are in upper case, so the spelling in which the name was stored does not
      // matter.
      return EseguiControllato(dm_.Connessione, QStringLiteral("Delete from MODSTTABELLE where upper(MODULOSTAMPA)=?"),
                               {nome.toUpper()});
    default:
      return false;
  }
}

// The order matters: an address book already attached is released, then the new connection is
// asked for, then the labels are read through it. The answer of the connection is kept in
// RubricaGoogleAttiva, and an empty one means that nothing is attached.
bool ElencoSoggetti::AgganciaRubrica() {
  if (!dm_.RubricaGoogleAttiva.isEmpty())
    dm_.Lancia_DLL_GoogleContacts(QString(), QStringLiteral("REMOVEACCESS"), QString(), {}, {});
  dm_.RubricaGoogleAttiva =
      dm_.Lancia_DLL_GoogleContacts(QString(), QStringLiteral("CONNETTIARUBRICA"), QVariantList{QStringLiteral("SELECT")},
                                    {}, {})
          .toString();
  const QString etichette =
      dm_.Lancia_DLL_GoogleContacts(QString(), QStringLiteral("GETETICHETTE"), QVariantList{QStringLiteral("SELECT")},
                                    {}, {})
          .toString();
  // The labels arrive as record XML. A text that does not parse, or has no rows, leaves the label
  // table with its earlier content, and the result of the method depends on the connection alone.
  if (dm_.TMemEtichetteGoogle) FromXMLToTabella(*dm_.TMemEtichetteGoogle, etichette);
  return !dm_.RubricaGoogleAttiva.isEmpty();
}

bool ElencoSoggetti::SincronizzaContatti(const QList<qint64>& mostrati) {
  Interazione& io = dm_.interazione();
  if (io.Messaggio(QStringLiteral("Verranno processati nr. %1 contatti.\rSi desidera procedere?").arg(mostrati.size()),
                   TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante + 1)
    return false;
  // Shortens the calls below: the first argument is always an empty text, and arguments left out
  // travel as invalid variants.
  const auto chiama = [this](const char* f, const QVariant& a = {}, const QVariant& b = {}, const QVariant& c = {}) {
    return dm_.Lancia_DLL_GoogleContacts(QString(), QLatin1String(f), a, b, c);
  };
  // These two requests are made once, ahead of the loop, because the loop adds the labels again
  // subject by subject.
  chiama("GETCONTATTI");
  chiama("DELETEALLETICHETTE");
  auto barra = io.ApriAvanzamento({QStringLiteral("Sicnronizzazione in corso..."), static_cast<int>(mostrati.size()), false});
  const QString oggi = formatoData(QDate::currentDate());
  for (qint64 id : mostrati) {
    if (barra) barra->Avanza();
    if (id <= 0) continue;
    QueryDataSet q(dm_.Connessione);
    // One query brings the subject and its addresses. The first row is taken as the subject, which
    // relies on addresses having a higher PROGRESSIVO than their parent.
    q.SetSQL(QStringLiteral("Select * from SOGGETTI where PROGRESSIVO=:P or IDPADRE=:P order by PROGRESSIVO"));
    q.SetParametro(QStringLiteral("P"), id);
    // The record's slots by name: the data module's name array, values cleared.
    QVariantList valori(dm_.v_fiels_gcontacts.size(), QString());
    // Puts a value, as text, in the slot at the same index as its name. A name that the array does
    // not hold is ignored, so a slot can be missing there without upsetting the others.
    const auto metti = [&](const QString& campo, const QVariant& v) {
      const int i = dm_.v_fiels_gcontacts.indexOf(campo);
      if (i >= 0) valori[i] = v.toString();
    };
    if (!q.Open() || q.RecordCount() == 0) continue;
    q.First();
    QStringList etichette;
    // Category, zone and agent each become a label when filled in; an agent of 0 stands for none.
    // A subject with a category, no zone and agent 0 yields one label.
    for (const char* c : {"CATMERC", "ZONA", "AGENTE"}) {
      const QString v = q.Value(QLatin1String(c)).toString();
      if (v.isEmpty() || (QLatin1String(c) == QLatin1String("AGENTE") && v == QLatin1String("0"))) continue;
      chiama("ADDEDITETICHETTE", QVariantList{QString()}, QVariantList{v}, QVariantList{QString()});
      etichette << v;
    }
    chiama("GETETICHETTE");
    // Slot name on the left, SOGGETTI column on the right. The query selects every column, so a
    // column that the list does not show, such as BANCA, can be used here.
    const std::pair<const char*, const char*> campi[] = {
        {"ID", "IDGOO"},         {"COMPANY", "RAGSOC"},   {"EMAIL1", "EMAIL"},       {"EMAILPEC", "EMAILCERT"},
        {"TEL1", "TELEF"},       {"TEL2", "TELEF2"},      {"FAX", "FAX"},            {"CELL", "CELLULARE"},
        {"INDIRIZZO", "INDIRIZZO"}, {"CAP", "CAP"},       {"CITTA", "CITTA"},        {"PROV", "PROV"},
        {"NAZIONE", "NAZIONE"},  {"ZONA", "ZONA"},        {"CANCELLATO", "CANCELLATO"}, {"PARTITA_IVA", "PIVA"},
        {"CODICE_FISCALE", "CFISC"}, {"BANCA", "BANCA"}, {"CODICE_CONTABILITA", "PROGRESSIVO"},
        {"CAT_MERC", "CATMERC"}};
    for (const auto& [campo, colonna] : campi) metti(QLatin1String(campo), q.Value(QLatin1String(colonna)));
    // Labels are numbered from 1 without gaps: with the zone blank, the agent's label goes into
    // ETICHETTA_2.
    for (int e = 0; e < etichette.size(); ++e) metti(QStringLiteral("ETICHETTA_%1").arg(e + 1), etichette.at(e));
    metti(QString::fromLatin1(NomeInviatoUploadDate), oggi);
    metti(QStringLiteral("LAST_UPD"), oggi);
    // The addresses fill slots 2 to 4; further ones are left out.
    int k = 2;
    // The first Next leaves the subject's own row behind. With four addresses, the first three
    // take slots 2, 3 and 4, and k reaching 5 ends the loop before the fourth.
    for (bool r = q.Next(); r && k <= 4; r = q.Next(), ++k) {
      const QString n = QString::number(k);
      metti(QStringLiteral("DENOMINDI_") + n, q.Value("TIPOINDIRIZZO"));
      metti(QStringLiteral("TEL1_") + n, q.Value("TELEF"));
      metti(QStringLiteral("TEL2_") + n, q.Value("TELEF2"));
      metti(QStringLiteral("FAX_") + n, q.Value("FAX"));
      metti(QStringLiteral("CELL_") + n, q.Value("CELLULARE"));
      metti(QStringLiteral("EMAIL_INDI_") + n, q.Value("EMAIL"));
      for (const char* c : {"INDIRIZZO", "CAP", "CITTA", "PROV", "NAZIONE", "ZONA"})
        metti(QLatin1String(c) + QStringLiteral("_") + n, q.Value(QLatin1String(c)));
    }
    // Names and values are parallel lists, so they must keep the same length and order.
    chiama("DO_POST_CONTACT", dm_.v_fiels_gcontacts, valori);
  }
  return true;
}

// Tells whether the cell can be edited in place: a real row, a column outside the fixed
// exclusions, a user whose INSEMOD_CLI is not N, and a column that both SOGGETTI and the list
// have. ValoreAlVolo asks it again, so the same rules hold when that method is called directly.
bool ElencoSoggetti::ValoreAlVoloOfferto(const QString& colonna, qint64 id) const {
  const QString c = colonna.toUpper();
  if (id <= 0 || c.isEmpty() || ColonneEscluse().contains(c)) return false;
  if (dm_.QUtente.value(QStringLiteral("INSEMOD_CLI")).toString().trimmed() == QLatin1String("N")) return false;
  // Only a column of SOGGETTI may be written by name.
  return ColonneSoggetti().contains(c) && sog_->HasField(c);
}

bool ElencoSoggetti::ValoreAlVolo(const QString& colonna, qint64 id) {
  const QString c = colonna.toUpper();
  // Locate also moves the cursor to the row, and the reading and the Edit further down depend on
  // it being there.
  if (!ValoreAlVoloOfferto(c, id) || !sog_->Locate(QStringLiteral("PROGRESSIVO"), id)) return false;
  const TipoDato tipo = sog_->Field(sog_->FindField(c)).Tipo;
  // The type chooses both the dialog and the conversion. Among the columns offered, DATAPRIVACY is
  // the date and the rest are text in the list's structure; a type outside these groups is
  // refused.
  const bool data = tipo == TipoDato::Data || tipo == TipoDato::DataOra || tipo == TipoDato::Ora;
  const bool testo = tipo == TipoDato::Testo || tipo == TipoDato::Intero || tipo == TipoDato::Intero64;
  if (!data && !testo) return false;
  QVariant r;
  const QVariant corrente = sog_->Value(c);
  // An empty or invalid date makes the dialog start from 1 January 2010.
  const QVariant proposta = data ? (corrente.toDate().isValid() ? corrente : QVariant(QDate(2010, 1, 1)))
                                 : QVariant(corrente.toString());
  if (dm_.DoDialogs(static_cast<int>(data ? TipoDialogs::Data : TipoDialogs::Testo),
                    QStringLiteral("Modifica valore al volo"), {}, {}, proposta, r, true) != 1)
    return false;
  QVariant v = PrimoDellaRisposta(r);
  if (data) {
    // The answer may be a date or a text; a text that leggiData cannot read becomes an invalid
    // date and the edit is dropped.
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : leggiData(v.toString()).value_or(QDate());
    if (!d.isValid()) return false;
    v = d;
  } else if (tipo != TipoDato::Testo) {
    bool ok = false;
    // The whole text must be a number: "12" is accepted, "12a" ends the edit with nothing written.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok) return false;
    v = n;
  } else {
    v = v.toString();
  }
  // The column comes from the fixed list above, so it is a plain identifier; quoted anyway.
  const QVariant scritto = c == QLatin1String("DATAPRIVACY") ? QVariant(formatoData(v.toDate())) : v;
  QString errore;
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update SOGGETTI set \"%1\"=? where PROGRESSIVO=?").arg(c), {scritto, id},
                         &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // The list follows only after the database has accepted the value, so a refused update leaves
  // the cell as it was.
  sog_->Edit();
  // The list takes v and not the text sent to the database: 5 March 2024 is written to SOGGETTI as
  // 05/03/2024, while the memory field needs the date itself.
  sog_->SetValue(c, v);
  // Posting runs PrimaDiPostare, so a new RAGSOC also renews INIZIALE.
  return sog_->Post();
}

// An empty file name means that no destination was chosen and returns false without a message; a
// failed export is told to the user.
bool ElencoSoggetti::EsportaExcel(const QString& file) {
  if (file.isEmpty()) return false;
  QString errore;
  if (!EsportaExcelSuFile(TabellaDaDataSet(*sog_), file, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

// The fields go out in the order of the list's structure. indi_ is passed along with the list, and
// it holds rows only if the last load ran with MasterDetailStyle.
bool ElencoSoggetti::EsportaCSV(const QString& file) {
  if (file.isEmpty()) return false;
  QStringList campi;
  for (int k = 0; k < sog_->FieldCount(); ++k) campi << sog_->Field(k).Nome;
  // The namespace must be written out, because the member of the same name would otherwise hide
  // the free function.
  if (!orv::EsportaCSV(*sog_, indi_.get(), campi, file)) {
    dm_.interazione().Messaggio(QString::fromLatin1(MsgEsportazioneNonRiuscita), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

}  // namespace orv
