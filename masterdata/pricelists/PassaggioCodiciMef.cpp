/*
 * Moves articles from old MEF codes to the new ones. Esegui reads the articles into memory, looks
 * each old code up in the price-list database and, for a single match with a different code, works
 * in one transaction per article. That transaction either gives the MEF link to another article
 * that already has the new code, or rewrites this article with its document rows and adds its
 * link. Database failures inside it travel as ErroreDati to Esegui, which stops there and shows
 * the error, leaving earlier commits in place.
 */
#include "masterdata/pricelists/PassaggioCodiciMef.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/ServiziDM.h"
#include "core/util/ControlliFiscali.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

// The item and its document rows rewritten in one block: the bulk load mark keeps the tables'
// per-row rules from running, the values are the block's parameters.
const char kSposta[] =
    "EXECUTE BLOCK (ARTICOLO BIGINT = ?, SIGLA VARCHAR(50) = ?, CODICE VARCHAR(100) = ?, "
    "COMPOSTO VARCHAR(250) = ?, VECCHIO VARCHAR(100) = ?) AS DECLARE VARIABLE R INTEGER; BEGIN "
    "R = RDB$SET_CONTEXT('USER_TRANSACTION', 'bulkload', '1'); "
    "UPDATE ARTICOLI SET FAMART = 'ART', CATART = :SIGLA, CODART = :CODICE, CODCOMPOSTO = :COMPOSTO, "
    "CODFORNITORE = :VECCHIO WHERE PROGRESSIVO = :ARTICOLO; "
    "UPDATE DOCD SET CODCOMPOSTO = :COMPOSTO WHERE ARTICOLO = :ARTICOLO; END";

// errore must stay a const reference: callers pass the same string that the call in the first
// argument fills, and a copy could be taken before it is filled.
void Controlla(bool ok, const QString& errore) {
  if (!ok) throw ErroreDati(errore);
}

}  // namespace

// Does not look for an existing link, so both callers count first. The sigla fills both SIGLALIS
// and MARCA, and PROPRIETARIO marks the rows this class created. It runs inside the transaction
// opened by Esegui.
void PassaggioCodiciMef::NuovoCollegamento(const QString& sigla, const QString& codice,
                                           const QString& descrizione, qint64 articolo) {
  const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_CONNESSIONI_ID"), dm_.Connessione);
  Controlla(id > 0, QStringLiteral("Impossibile ottenere un nuovo identificativo di connessione."));
  QString errore;
  Controlla(EseguiControllato(dm_.Connessione,
                              QStringLiteral("insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO, SIGLALIS, "
                                             "CODICELIS, PROPRIETARIO, DESCRLIS, MARCA, ULTDATA) values "
                                             "(?, ?, 'MEF', ?, ?, ?, ?, ?, ?)"),
                              {id, articolo, sigla, codice, QString::fromLatin1(Proprietario), descrizione, sigla,
                               QDateTime::currentDateTime()},
                              &errore),
            errore);
}

bool PassaggioCodiciMef::CollegaMefAdAltroArticolo(const QString& sigla, const QString& codice,
                                                   const QString& descrizione, qint64 articolo, bool& aggiunto) {
  aggiunto = false;
  QSqlQuery q(dm_.Connessione);
  QString errore;
  Controlla(ApriControllato(q,
                            QStringLiteral("select PROGRESSIVOART from CONNESSIONI where CODICELIS = ? and "
                                           "LISTINO <> 'MEF' and PROGRESSIVOART <> ?"),
                            {codice, articolo}, &errore),
            errore);
  QList<qint64> altri;
  while (q.next()) altri << q.value(0).toLongLong();
  q.finish();
  // Links are counted, not articles: one article linked to the code in two other lists gives 2 and
  // so false, just as no link does. Only the code is compared, not the sigla. On false the caller
  // moves the current article instead.
  if (altri.size() != 1) return false;
  QVariant n;
  Controlla(PrimoValore(dm_.Connessione,
                        QStringLiteral("select count(*) from CONNESSIONI where LISTINO = 'MEF' and CODICELIS = ? "
                                       "and PROGRESSIVOART <> ?"),
                        {codice, articolo}, &n, &errore),
            errore);
  // With a MEF link already on some other article nothing is inserted, yet the result is still
  // true; aggiunto tells the two cases apart.
  if (n.toInt() == 0) {
    NuovoCollegamento(sigla, codice, descrizione, altri.first());
    aggiunto = true;
  }
  return true;
}

void PassaggioCodiciMef::CollegaMefNuovo(const QString& sigla, const QString& codice, const QString& descrizione,
                                         qint64 articolo) {
  QVariant n;
  QString errore;
  Controlla(PrimoValore(dm_.Connessione,
                        QStringLiteral("select count(*) from CONNESSIONI where PROGRESSIVOART = ? and "
                                       "LISTINO = 'MEF' and CODICELIS = ?"),
                        {articolo, codice}, &n, &errore),
            errore);
  // The count avoids a second identical link when the article already has this MEF code.
  if (n.toInt() == 0) NuovoCollegamento(sigla, codice, descrizione, articolo);
}

PassaggioCodiciMef::Esito PassaggioCodiciMef::Esegui() {
  Esito esito;
  Interazione& io = dm_.interazione();
  // Checked before anything else because the lookup query below runs on ConneListini, not on the
  // main connection.
  esito.listini = dm_.ConnettiListini();
  if (!esito.listini) {
    io.Messaggio(QStringLiteral("Impossibile connettersi al database dei listini: nessun articolo modificato."),
                 TMErrore, QStringLiteral("Ok"));
    return esito;
  }
  // The new list's 27 tables, each asked for the old code.
  QStringList parti;
  for (const QChar c : QStringLiteral("0ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    parti << QStringLiteral("select SIGLA, SIGLACODICE from MEF_%1 where FILLER = ?").arg(c);
  QSqlQuery nuovo(dm_.ConneListini);
  nuovo.setForwardOnly(true);
  // union all keeps equal rows from different tables, so a code found in two of them counts as 2
  // and is treated as ambiguous; a plain union would merge them into one. The statement is
  // prepared once and run again for each article.
  if (!nuovo.prepare(parti.join(QStringLiteral(" union all ")))) {
    esito.errore = TestoErrore(nuovo.lastError());
    io.Messaggio(esito.errore, TMErrore, QStringLiteral("Ok"));
    return esito;
  }
  struct Voce {
    qint64 id;
    QString famart, codart, descrizione;
  };
  // All articles are read and the query closed before the loop starts, since the loop updates
  // ARTICOLI and commits article by article, which should not happen under an open cursor on that
  // table.
  QList<Voce> voci;
  {
    QSqlQuery a(dm_.Connessione);
    if (!ApriControllato(a, QStringLiteral("Select PROGRESSIVO, FAMART, CODART, DESCRIZIONE from ARTICOLI "
                                           "order by PROGRESSIVO"),
                         {}, &esito.errore)) {
      io.Messaggio(esito.errore, TMErrore, QStringLiteral("Ok"));
      return esito;
    }
    while (a.next())
      voci << Voce{a.value(0).toLongLong(), a.value(1).toString().trimmed(), a.value(2).toString(),
                   a.value(3).toString().left(100)};
  }
  auto barra = io.ApriAvanzamento({QStringLiteral("Elaborazione anagrafica..."), int(voci.size()) - 1, false});
  for (const Voce& v : voci) {
    if (barra) barra->Avanza();
    QCoreApplication::processEvents();
    if (v.famart != QLatin1String("ART") && v.famart != QLatin1String("A")) continue;
    // Each of the 27 selects has its own placeholder, so the same old code is bound 27 times.
    for (int k = 0; k < parti.size(); ++k) nuovo.bindValue(k, v.codart);
    if (!nuovo.exec()) {
      esito.errore = TestoErrore(nuovo.lastError());
      break;
    }
    QString sigla, codice;
    // The rows are counted by reading them; sigla and codice keep the last one read and are used
    // only when it was the sole one.
    int trovati = 0;
    while (nuovo.next()) {
      ++trovati;
      sigla = nuovo.value(0).toString().trimmed();
      codice = nuovo.value(1).toString().trimmed();
    }
    nuovo.finish();
    if (trovati != 1 || codice == v.codart) continue;  // ambiguous, absent or unchanged
    // The item, its document rows and its link together.
    try {
      TransazioneFb transazione(dm_.Connessione);
      Controlla(transazione.aperta(), transazione.errore());
      bool aggiunto = false;
      // When this returns true the current article keeps its code, and the commit stores at most
      // the other article's new link.
      if (CollegaMefAdAltroArticolo(sigla, codice, v.descrizione, v.id, aggiunto)) {
        QString errore;
        Controlla(transazione.conferma(&errore), errore);
        // Adds 1 only if a link was really inserted, and only after the commit succeeded.
        esito.collegatiAltri += aggiunto;
        continue;
      }
      QString errore;
      // Values follow the order of the block's parameters. Old code X1 matched to sigla ABC and
      // code X200 gives CODART X200, CODCOMPOSTO ART.ABC.X200 and CODFORNITORE X1. The bulkload
      // mark is a transaction variable, so it also covers the link inserted next and ends with
      // this article's transaction.
      Controlla(EseguiControllato(dm_.Connessione, QString::fromLatin1(kSposta),
                                  {v.id, sigla, codice, QStringLiteral("ART.") + sigla + QLatin1Char('.') + codice,
                                   v.codart},
                                  &errore),
                errore);
      CollegaMefNuovo(sigla, codice, v.descrizione, v.id);
      Controlla(transazione.conferma(&errore), errore);
      ++esito.spostati;
    } catch (const ErroreDati& e) {
      // The first failure ends the whole run; the text is shown after the progress bar is closed.
      esito.errore = e.testo();
      break;
    }
  }
  if (barra) barra->Chiudi();
  // The items moved so far stay moved; the one that failed is as it was.
  if (!esito.errore.isEmpty()) io.Messaggio(esito.errore, TMErrore, QStringLiteral("Ok"));
  return esito;
}

}  // namespace orv
