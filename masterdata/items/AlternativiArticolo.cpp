/*
 * Loads, extends, prunes and reorders the links of one item held in ART_ALT_COMPL, as a list of
 * alternatives and a list of complementary items. InitFrame comes first: it reads the user's
 * permission, on which Drop and Comando depend, and opens both lists, since Comando refuses a
 * closed one. Drop and Comando write straight to the table, not through the datasets, and call
 * Aggiorna after a write to read the list again. The current item is looked up in the shared
 * articolo_ dataset at each use, so the lists must be reloaded when the card moves to another
 * item.
 */
#include "masterdata/items/AlternativiArticolo.h"

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/Comuni.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

// Columns of the linked item beside the link's own; availability as the lists show it.
constexpr char kColonne[] =
    "L.ART1, L.ART2, L.TIPO, L.ORDINAMENTO, A.PROGRESSIVO, A.CODCOMPOSTO, A.DESCRIZIONE, A.UM, "
    "A.PRZQTA, A.COSTONETTISSIMO, A.PV1, coalesce(A.GIAC + A.QTAOAF - A.QTAODC, A.GIAC, 0) as DISPO";

}  // namespace

bool InseArticoloAlternativoComplementare(const QSqlDatabase& db, const QVariantList& parametri,
                                          QString* errore) {
  if (parametri.size() != 4) return false;
  TransazioneFb t(db);
  // The commit is reached only when the statement succeeded. A row with the same ART1 and ART2 is
  // overwritten, so dropping an item again changes its kind and position instead of adding a row.
  return EseguiControllato(db,
                           QStringLiteral("Update or Insert into ART_ALT_COMPL (ART1,ART2,TIPO,"
                                          "ORDINAMENTO) values (?, ?, ?, ?) matching (ART1,ART2)"),
                           parametri, errore) &&
         t.conferma(errore);
}

AlternativiArticolo::AlternativiArticolo(TDM_RK& dm, DataSet& articolo, QObject* parent)
    : QObject(parent), dm_(dm), articolo_(articolo), alternativi_(dm.Connessione),
      complementari_(dm.Connessione) {}

Interazione& AlternativiArticolo::interazione() const { return dm_.interazione(); }

qint64 AlternativiArticolo::Articolo() const { return articolo_.Value("PROGRESSIVO").toLongLong(); }

void AlternativiArticolo::InitFrame() {
  solaLettura_ = ArticoliSolaLettura(dm_);
  Aggiorna(u'A');
  Aggiorna(u'C');
}

void AlternativiArticolo::Aggiorna(QChar tipo) {
  QueryDataSet& q = Lista(tipo);
  q.Close();
  q.PulisciParametri();
  if (tipo == u'C') {
    // The left join keeps a link whose item is gone from ARTICOLI, with null item columns; the
    // inner join of the other kind leaves such a link out.
    q.SetSQL(QStringLiteral("select %1 from ART_ALT_COMPL L left join ARTICOLI A on "
                            "A.PROGRESSIVO=L.ART2 where L.ART1=:I and L.TIPO='C' order by "
                            "L.ORDINAMENTO")
                 .arg(QLatin1String(kColonne)));
    q.SetParametro(QStringLiteral("I"), Articolo());
  } else {
    // An alternative counts from both sides, so the join takes the end that is not the current
    // item: for item 5, the links 5-9 and 9-5 both show item 9. A null TIPO is read as an
    // alternative too.
    q.SetSQL(QStringLiteral("select %1 from ART_ALT_COMPL L join ARTICOLI A on A.PROGRESSIVO = "
                            "(case when L.ART1=:I0 then L.ART2 else L.ART1 end) where "
                            "coalesce(L.TIPO, '')<>'C' and (L.ART1=:I1 or L.ART2=:I2) order by "
                            "L.ORDINAMENTO")
                 .arg(QLatin1String(kColonne)));
    for (const char* p : {"I0", "I1", "I2"}) q.SetParametro(QLatin1String(p), Articolo());
  }
  q.Open();
}

bool AlternativiArticolo::Drop(const QString& testo, QChar tipo) {
  if (solaLettura_ || testo.isEmpty() || Articolo() <= 0) return false;
  QStringList ids;
  GetValoreCampiFromXML(QStringLiteral("ARTICOLI_OV"), QStringLiteral("PROGRESSIVO"), ids, testo);
  if (ids.isEmpty()) return false;
  QueryDataSet& lista = Lista(tipo);
  // The list is sorted by ORDINAMENTO, so its last row holds the highest position and new links go
  // after it. After a last position of 7, three dropped ids count 8, 9 and 10; a skipped id still
  // uses up its number.
  int posizione = lista.Active() && lista.Last() ? lista.Value("ORDINAMENTO").toInt() : 0;
  for (const QString& testoId : ids) {
    const qint64 id = testoId.trimmed().toLongLong();
    ++posizione;
    // No link to nothing or to the item itself.
    if (id <= 0 || id == Articolo()) continue;
    // Each link commits on its own, so a refused one is reported and the others still go in; the
    // result is true even then.
    QString errore;
    if (!InseArticoloAlternativoComplementare(dm_.Connessione,
                                              {Articolo(), id, QString(tipo), posizione}, &errore))
      interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  }
  Aggiorna(tipo);
  return true;
}

bool AlternativiArticolo::Comando(const QString& caption, QChar tipo, qint64 art2) {
  QueryDataSet& lista = Lista(tipo);
  if (solaLettura_ || !lista.Active()) return false;
  // The row shows the other item of the pair: an alternative may be owned by either.
  bool trovata = false;
  for (bool ok = lista.First(); ok && !trovata; ok = lista.Next())
    trovata = lista.Value("PROGRESSIVO").toLongLong() == art2;
  if (!trovata) return false;
  const qint64 a1 = lista.Value("ART1").toLongLong();
  const qint64 a2 = lista.Value("ART2").toLongLong();
  const QString t(tipo);
  QString errore;
  bool ok = true;
  if (caption == QLatin1String("Cancella voce")) {
    ok = EseguiControllato(dm_.Connessione,
                           QStringLiteral("Delete from ART_ALT_COMPL where ART1=? and ART2=? and TIPO=?"),
                           {a1, a2, t}, &errore);
  } else if (caption == QLatin1String("Cancella elenco")) {
    ok = EseguiControllato(dm_.Connessione,
                           QStringLiteral("Delete from ART_ALT_COMPL where ART1=? and TIPO=?"),
                           {a1, t}, &errore);
  } else if (caption == QLatin1String("Posizione...")) {
    const int vecchia = lista.Value("ORDINAMENTO").toInt();
    QVariant r;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Numero), QStringLiteral("Sposta posizione"),
                      InputNumero(FormatoNumero::Intero), {}, vecchia, r, true) != 1)
      return false;
    const int p = PrimoDellaRisposta(r).toInt();
    if (p == vecchia) return false;
    // One transaction holds both updates, so a swap cannot stay half done. Moving from 2 to 5
    // gives 2 to the row found at 5, then 5 to the moved row; with no row at 5 only the second
    // update runs. The lookup must come first, or it could find the moved row itself.
    TransazioneFb tr(dm_.Connessione);
    QVariant altro;
    PrimoValore(dm_.Connessione,
                QStringLiteral("Select first 1 ART2 from ART_ALT_COMPL where ART1=? and "
                               "ORDINAMENTO=? and TIPO=?"),
                {a1, p, t}, &altro);
    ok = (!altro.isValid() ||
          EseguiControllato(dm_.Connessione,
                            QStringLiteral("Update ART_ALT_COMPL set ORDINAMENTO=? where ART1=? "
                                           "and ART2=? and TIPO=?"),
                            {vecchia, a1, altro, t}, &errore)) &&
         EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update ART_ALT_COMPL set ORDINAMENTO=? where ART1=? "
                                          "and ART2=? and TIPO=?"),
                           {p, a1, a2, t}, &errore) &&
         tr.conferma(&errore);
  } else if (caption == QLatin1String("Apri scheda")) {
    if (art2 == 0) return false;
    dm_.VisualizzaSchedaArticolo(art2, 0, false);
    return true;
  } else {
    return false;
  }
  if (!ok) interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  Aggiorna(tipo);
  return ok;
}

}  // namespace orv
