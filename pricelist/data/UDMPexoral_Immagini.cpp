// The image database PEXORAL_I.FDB and the IMMAGINI flags of the list tables.
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/util/AllineaStruttura.h"
#include "core/util/OggettiDB.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// The default is a piece of SQL text: '' in quotes means an empty string as default, whereas an
// empty C string means no default at all.
struct DominioImmagini {
  const char* nome;
  const char* tipo;
  const char* predefinito;  // empty: none
};

// The column types in tabellaImmagini refer to these names, so renaming or dropping an entry
// breaks the columns declared with it.
const DominioImmagini kDomini[] = {
    {"CHIAVE_INT", "BIGINT", "0"},
    {"STRINGA5", "VARCHAR(5)", "''"},
    {"STRINGA10", "VARCHAR(10)", "''"},
    {"CODICE18", "VARCHAR(18)", "''"},
    {"STRINGA18", "VARCHAR(18)", "''"},
    {"STRINGA50", "VARCHAR(50)", "''"},
    {"STRINGA100", "VARCHAR(100)", "''"},
    {"STRINGA250", "VARCHAR(250)", "''"},
    {"DATA_STD", "DATE", ""},
    {"MYBLOB", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", ""},
};

// The description is built at the first call and shared afterwards, so the returned reference
// stays valid.
const QList<Tabella>& tabellaImmagini() {
  static const QList<Tabella> tabella{
      {"IMMAGINI",
       {{"ID", "CHIAVE_INT", true}, {"PROPRIETARIO", "STRINGA5"}, {"LISTINO", "STRINGA50"},
        {"CODICE", "STRINGA50"}, {"LISCOD", "STRINGA100"}, {"DESCRIZIONE", "STRINGA250"},
        {"NOMEORIGINALE", "STRINGA250"}, {"ESTENSIONE", "STRINGA10"}, {"DATAINSE", "DATA_STD"},
        {"DOCUMENTO", "MYBLOB"}},
       // GEN_IMMAGINI_ID, trigger IMMAGINI_BI and procedure SP_GEN_IMMAGINI_ID.
       {{OggettoTabella::ChiavePrimaria, "PK_IMMAGINI", "ID", ""},
        {OggettoTabella::Generatore, "", "ID", ""}}},
  };
  return tabella;
}

}  // namespace

// The domains come first because the columns of IMMAGINI are declared with them: LISTINO, for
// example, is a STRINGA50 and so a VARCHAR(50).
void TDMPexoral::DoTracciatiImmagine() {
  QSqlDatabase& db = connessioneImmagini_;
  for (const DominioImmagini& d : kDomini)
    CreaDominio(db, QString::fromLatin1(d.nome), QString::fromLatin1(d.tipo),
                QString::fromLatin1(d.predefinito));
  allinea(db, tabellaImmagini());
}

// The images are read from one database and the flags written in another, in two separate
// transactions: the reset is committed first, then the new flags. If the second part fails the
// flags stay at 0, and a new run works them all out again from the images.
bool TDMPexoral::AssegnaFlagImmaginiAListino(const QString& gruppoDato,
                                             Avanzamento* barra, bool mostraGauge) {
  QString errore;
  const QString gruppo = listino::NormalizzaGruppo(gruppoDato, &errore);
  if (gruppo.isEmpty()) {
    ultimoErrore_ = errore;
    return false;
  }
  if (!connessioneImmagini_.isOpen()) return false;
  const int conteggio =
      sql::Valore(connessioneImmagini_, "Select count(ID) from IMMAGINI where LISTINO=?", {gruppo})
          .toInt();
  // The caller's bar is used only from 200 images up; the gauge opened further down depends on
  // mostraGauge alone.
  const bool conBarra = barra && conteggio > 199;
  if (conBarra) {
    barra->ImpostaMassimo(conteggio);
    barra->ImpostaPosizione(0);
  }

  // Every flag back to 0, without trigger and index work; they come back on however the
  // reset ends. Only IMMAGINI changes, so the word index stands as it is.
  const QString prefisso = listino::PrefissoGruppo(gruppo);
  CreaTabellaListino(prefisso);
  {
    AttivaDisattivaIndiciTriggerListino(prefisso, false, nullptr, false);
    // The destructor switches triggers and indexes back on at every exit from this block, early
    // returns included. The transaction is declared after it and so destroyed before it, which
    // means the reset is closed by the time the switching starts. The block also ends before the
    // searches below.
    const struct Riattiva {
      TDMPexoral* dm;
      QString prefisso;
      ~Riattiva() { dm->AttivaDisattivaIndiciTriggerListino(prefisso, true, nullptr, false); }
    } riattiva{this, prefisso};
    TransazioneFb azzera(connessione_);
    if (!azzera.aperta()) return false;
    for (const QString& lettera : Lettere) {
      // Only rows that need it are touched. Null needs its own test, because in SQL null<>0 is not
      // true and such rows would be missed.
      if (!sql::Esegui(connessione_,
                       QStringLiteral("Update %1_%2 set IMMAGINI=0 where ((IMMAGINI<>0) "
                                      "or (IMMAGINI is null))")
                           .arg(prefisso, lettera),
                       {}, &errore)) {
        ultimoErrore_ = errore;
        return false;
      }
    }
    if (!azzera.conferma(&ultimoErrore_)) return false;
  }

  std::unique_ptr<Avanzamento> gauge;
  if (mostraGauge) {
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Adeguamento database immagini...");
    r.massimo = conteggio;
    gauge = interazione().ApriAvanzamento(r);
  }

  QSqlQuery immagini(connessioneImmagini_);
  // The images are read once from first to last, so the driver need not keep the rows already
  // passed.
  immagini.setForwardOnly(true);
  immagini.prepare("Select CODICE, ESTENSIONE from IMMAGINI where LISTINO=?");
  immagini.addBindValue(gruppo);
  if (!immagini.exec()) {
    ultimoErrore_ = TestoErrore(immagini.lastError());
    return false;
  }
  // The flags of one run are written together.
  TransazioneFb transazione(connessione_);
  if (!transazione.aperta()) return false;
  bool ok = true;
  while (ok && immagini.next()) {
    const QString codice = immagini.value(0).toString();
    const bool pdf =
        immagini.value(1).toString().trimmed().compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0;
    QueryListino cerca;
    // An image with a blank code, or whose code finds no row in the list, sets no flag but still
    // moves the progress on.
    if (!codice.trimmed().isEmpty() && TestoRicercaEsatta(cerca, gruppo, codice) &&
        cerca.apri(connessione_, &errore) && cerca.query.next()) {
      // The row is read by position: the columns are found once in the statement's record.
      const QSqlRecord campi = cerca.query.record();
      const QString tabella = cerca.query.value(campi.indexOf(QStringLiteral("PARTIZIONE"))).toString().trimmed();
      const QString siglaCodice = cerca.query.value(campi.indexOf(QStringLiteral("SIGLACODICE"))).toString();
      const int prima = cerca.query.value(campi.indexOf(QStringLiteral("IMMAGINI"))).toInt();
      // A PDF contributes 2 and any other extension 1, combined with the flag already in the row.
      // The search uses the connection of the open transaction, so for an item with several images
      // prima already holds what the earlier ones set.
      const int dopo = FlagDopoCollegamento(prima, pdf ? 2 : 1);
      // The search is closed before its row is updated, which is why table, key and flag were
      // copied out first.
      cerca.chiudi();
      // The flag goes to the row found, in the partition that holds it.
      if (dopo != prima &&
          !sql::Esegui(connessione_,
                       QStringLiteral("Update %1 set IMMAGINI=? where SIGLACODICE=?").arg(tabella),
                       {dopo, siglaCodice}, &errore)) {
        ultimoErrore_ = errore;
        ok = false;
      }
    }
    if (conBarra) barra->ImpostaPosizione(barra->Posizione() + 1);
    if (gauge) gauge->Avanza();
  }
  // One failed update or a failed commit undoes all the flags of this part, so a partly marked
  // list is not left behind.
  ok = ok && transazione.conferma(&ultimoErrore_);
  if (!ok) transazione.annulla();
  if (gauge) gauge->Chiudi();
  return ok;
}

}  // namespace orv
