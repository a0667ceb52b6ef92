/*
 * Reads and edits the item group tree stored in ALBEROARTICOLI, one level or one node at a time.
 * The readings all go through Leggi(), which also marks the nodes that have children. The writing
 * methods show database errors to the user and return 0 or false, except Pulisci(), which ignores
 * them. In Nuovo() and Modifica() the word "AUTOM." in the merge text asks for a neutral item,
 * created once the node is saved.
 */
#include "masterdata/items/AlberoArticoli.h"

#include <QSet>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/Comuni.h"
#include "core/util/ControlliFiscali.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

constexpr char kDomandaPulizia[] =
    "Questa operazione è irreversibile.\rLa durata del ricalcolo potrebbe essere di alcuni minuti "
    "durante i quali il software potrebbe apparire bloccato.\rSi è certi di voler procedere?";

// Turns the merge text into a node id, with 0 for anything that is not a whole number: " 42 "
// gives 42, while "AUTOM." and an empty text give 0.
qint64 Accorpa(const QString& testo) {
  bool ok = false;
  const qint64 v = testo.trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

}  // namespace

// Outer blanks are ignored but case counts: "SPESE " is a fixed group, "Spese" is not.
bool GruppoFisso(const QString& descrizione) {
  static const QStringList fissi = {"ARTICOLI", "OPERAI/TECNICI", "AUTOMEZZI", "SPESE"};
  return fissi.contains(descrizione.trimmed());
}

AlberoArticoli::AlberoArticoli(TDM_RK& dm, int tipo) : dm_(dm), tipo_(tipo) {}

bool AlberoArticoli::SolaLettura() const {
  return ArticoliSolaLettura(dm_);
}

// condizione is pasted into the SQL, so it must be constant text with a ? for each entry of
// valori. True with an empty list means no match. After false, nodi must not be used: if the
// second reading fails it holds nodes without their children marks.
bool AlberoArticoli::Leggi(const QString& condizione, const QVariantList& valori,
                           QList<NodoAlbero>& nodi) const {
  nodi.clear();
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!ApriControllato(q,
                       QStringLiteral("Select ID, PARENTID, DESCRIZIONE, IMMAGINE, LIVELLO, "
                                      "CODICECOMPLETO, ACCORPAINTO from ALBEROARTICOLI where ") +
                           condizione + QStringLiteral(" order by DESCRIZIONE"),
                       valori))
    return false;
  while (q.next()) {
    NodoAlbero n;
    n.id = q.value(0).toLongLong();
    // A null parent reads as 0, so both ways of storing a root look alike to callers.
    n.parentId = q.value(1).toLongLong();
    n.descrizione = q.value(2).toString();
    // A null image becomes -1, which keeps it apart from image number 0.
    n.immagine = q.value(3).isNull() ? -1 : q.value(3).toInt();
    n.livello = q.value(4).toInt();
    n.codiceCompleto = q.value(5).toString();
    n.accorpaInto = q.value(6).toLongLong();
    nodi << n;
  }
  if (nodi.isEmpty()) return true;
  // The has-children marks of a whole level in one reading of the parents, rather than one
  // question per node: the table has no index on PARENTID.
  QSqlQuery p(dm_.Connessione);
  p.setForwardOnly(true);
  if (!ApriControllato(p, QStringLiteral("Select distinct PARENTID from ALBEROARTICOLI where "
                                         "PARENTID is not null and PARENTID<>0")))
    return false;
  QSet<qint64> genitori;
  while (p.next()) genitori.insert(p.value(0).toLongLong());
  // With parents 5 and 9 in the set, node 5 is marked as having children and node 7 is not.
  for (NodoAlbero& n : nodi) n.haFigli = genitori.contains(n.id);
  return true;
}

// tipo_ splits the roots by TIPO_FAMART: 0 takes those other than 'S', any other value takes 'S'.
// In SQL a null TIPO_FAMART passes neither test.
bool AlberoArticoli::Radici(QList<NodoAlbero>& nodi) const {
  return Leggi(QStringLiteral("((PARENTID=0) or (PARENTID is null)) and (TIPO_FAMART") +
                   (tipo_ == 0 ? QStringLiteral("<>'S')") : QStringLiteral("='S')")),
               {}, nodi);
}

// No test on the type here: children are listed under whichever root was opened.
bool AlberoArticoli::Figli(qint64 id, QList<NodoAlbero>& nodi) const {
  return Leggi(QStringLiteral("PARENTID=?"), {id}, nodi);
}

// False covers both a failed reading and a missing node, and nodo is then left unchanged.
bool AlberoArticoli::Nodo(qint64 id, NodoAlbero& nodo) const {
  QList<NodoAlbero> n;
  if (!Leggi(QStringLiteral("ID=?"), {id}, n) || n.isEmpty()) return false;
  nodo = n.first();
  return true;
}

// Called after the node has been written. Only ErroreDati is turned into a warning; other
// exceptions reach the caller.
void AlberoArticoli::CreaNeutro(qint64 nodo) {
  try {
    dm_.servizio<IArticoloNeutroGruppo>().CreaArticoloNeutroGruppo(nodo);
  } catch (const ErroreDati& e) {
    // The node stays saved; only the neutral item is missing.
    dm_.interazione().Messaggio(e.testo(), TMAvviso, QStringLiteral("Ok"));
  }
}

// Returns the new id, or 0 on failure. A reference node that cannot be read or an id not obtained
// ends quietly, while a failed insert shows its error.
qint64 AlberoArticoli::Nuovo(ComeNuovo come, qint64 nodo, const QString& descrizione,
                             const QString& accorpa, int immagine) {
  NodoAlbero n;
  if (come != ComeNuovo::Radice && !Nodo(nodo, n)) return 0;
  // With node 12 under parent 5, Pari creates the new node under 5, Radice at the top with 0, and
  // the remaining choice under 12 itself.
  const qint64 parent = come == ComeNuovo::Radice ? 0 : come == ComeNuovo::Pari ? n.parentId : n.id;
  // The id is taken before the insert because the caller and CreaNeutro() both need it afterwards.
  const qint64 id = GetNuovoID(QStringLiteral("SP_GEN_ALBEROARTICOLI_ID"), dm_.Connessione);
  if (id <= 0) return 0;
  QString errore;
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Insert into ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, "
                                        "LIVELLO, IMMAGINE, ACCORPAINTO, TIPO_FAMART) values (?, "
                                        "?, ?, 0, ?, ?, 'N')"),
                         {id, parent, descrizione, immagine, Accorpa(accorpa)}, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return 0;
  }
  // The original text is tested because Accorpa() has already reduced "AUTOM." to 0.
  if (accorpa.trimmed() == QLatin1String("AUTOM.")) CreaNeutro(id);
  return id;
}

bool AlberoArticoli::Modifica(qint64 nodo, const QString& descrizione, const QString& accorpa,
                              int immagine) {
  NodoAlbero n;
  if (!Nodo(nodo, n)) return false;
  // A fixed group keeps its stored name whatever was typed: "SPESE" renamed "COSTI" stays "SPESE",
  // though its image and merge target still change.
  const QString nome = GruppoFisso(n.descrizione) ? n.descrizione : descrizione;
  QString errore;
  bool ok = false;
  {
    // The children hold a copy of the parent's name in CODICESTRPARENT2, so both updates share one
    // transaction. The first failure stops the chain before conferma, and the block ends the
    // transaction before the error message waits for the user.
    TransazioneFb t(dm_.Connessione);
    ok = EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update ALBEROARTICOLI set DESCRIZIONE=?, CODICESTR2=?, "
                                          "IMMAGINE=?, ACCORPAINTO=? where ID=?"),
                           {nome, nome, immagine, Accorpa(accorpa), nodo}, &errore) &&
         EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update ALBEROARTICOLI set CODICESTRPARENT2=? where "
                                          "PARENTID=?"),
                           {nome, nodo}, &errore) &&
         t.conferma(&errore);
  }
  if (!ok) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  if (accorpa.trimmed() == QLatin1String("AUTOM.")) CreaNeutro(nodo);
  return true;
}

// A narrower change than Modifica(): it writes the description and image alone, with no fixed
// group test and no update of the children. An id of 0 or less returns false without a message.
bool AlberoArticoli::ModificaDescrizione(qint64 nodo, const QString& descrizione, int immagine) {
  if (nodo <= 0) return false;
  QString errore;
  if (EseguiControllato(dm_.Connessione,
                        QStringLiteral("Update ALBEROARTICOLI set DESCRIZIONE=?, IMMAGINE=? where ID=?"),
                        {descrizione, immagine, nodo}, &errore))
    return true;
  dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  return false;
}

// False means only that the user declined; true means the command was sent, not that it succeeded.
// An empty mantieni runs the recalculation, any other text is passed as the argument of the
// clean-up procedure.
bool AlberoArticoli::Pulisci(const QString& mantieni) {
  if (dm_.interazione().Messaggio(QString::fromUtf8(kDomandaPulizia), TMDomanda,
                                  QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  // Errors of the procedures are ignored, as the command always was.
  if (mantieni.isEmpty())
    EseguiControllato(dm_.Connessione, QStringLiteral("EXECUTE PROCEDURE RICALCOLAALBEROARTICOLI"));
  else
    EseguiControllato(dm_.Connessione, QStringLiteral("EXECUTE PROCEDURE PULISCIALBEROARTICOLI(?)"),
                      {mantieni});
  return true;
}

}  // namespace orv
