/*
 * Maintains the component rows of a kit in DISTART and rolls their costs and prices up into the
 * kit's own item. Drops, popup captions and the flag write straight to the database; DopoComando
 * then runs the roll-up when flag_ is on, or just re-reads the list. The roll-up writes the kit
 * through a record of its own, so ricarica_ has to bring the card up to date afterwards. InitFrame
 * comes first: it settles the read-only state that SetEditabile consults and loads the rows from
 * which flag_ is read.
 */
#include "masterdata/items/DistintaArticolo.h"

#include <array>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/Comuni.h"
#include "core/util/Arrotondamenti.h"
#include "masterdata/pricelists/ArticoloInModifica.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

double Arrotondato3(double v) {
  RoundMio(v, 3, QStringLiteral("v"));
  return v;
}

// The discount from x to y, as the roll-up records it.
double ScontoDistinta(double x, double y) {
  // A starting value of zero or less gives no discount and spares the division. From 200 to 150:
  // 150 * 100 / 200 = 75, so 25 is recorded; from 100 to 120 the result is -20, an increase.
  if (x <= 0 || x == y) return 0;
  double r = y * 100 / x;
  RoundMio(r, 2, QStringLiteral("v"));
  return Arrotondato3(100 - r);
}

}  // namespace

// The sums go into the kit's record in memory and reach the database only at Scrivi. When Carica
// returns false the function ends without an exception. A bill with no components leaves the sums
// at zero, and those zeros are what gets written.
void AggiornaPrezziCostiDistinta(const QSqlDatabase& db, qint64 articolo, int cosa) {
  ArticoloInModifica kit(db);
  if (!kit.Carica(articolo)) return;
  QueryDataSet comp(db);
  comp.SetSQL(QStringLiteral(
      "Select D.QTA, A.PROGRESSIVO, A.PRZQTA, A.COSTOLORDO, A.COSTONETTO, A.COSTONETTISSIMO, "
      "A.PV1, A.PV2, A.PV3, A.PV4, A.PV5, A.PV6, A.PV7, A.PV8 from DISTART D left join ARTICOLI "
      "A on D.ART2=A.PROGRESSIVO where D.ART1=:A"));
  comp.SetParametro(QStringLiteral("A"), articolo);
  if (!comp.Open()) throw ErroreDati(comp.UltimoErrore());
  DataSet& k = kit.Record();
  if (!k.Edit()) throw ErroreDati(k.UltimoErrore());
  if (cosa == 1) {
    std::array<double, 3> somme{};
    const char* const costi[3] = {"COSTOLORDO", "COSTONETTO", "COSTONETTISSIMO"};
    for (bool ok = comp.First(); ok; ok = comp.Next()) {
      if (comp.Value("PROGRESSIVO").isNull()) continue;  // the item no longer exists
      const double qta = comp.Value("QTA").toDouble();
      const double przqta = comp.Value("PRZQTA").toDouble();
      for (int i = 0; i < 3; ++i) {
        const double c = comp.Value(QLatin1String(costi[i])).toDouble();
        // A cost refers to PRZQTA units: 50 for 100 units with 20 in the kit adds 50 / 100 * 20 =
        // 10. With PRZQTA zero or null the cost counts as the cost of one unit.
        somme[i] += przqta != 0 ? c / przqta * qta : c * qta;
      }
    }
    // Rounding waits until the sums are complete, so the rounding errors of single components do
    // not add up.
    for (double& s : somme) s = Arrotondato3(s);
    for (int i = 0; i < 3; ++i) k.SetValue(QLatin1String(costi[i]), somme[i]);
    // The rolled-up costs are explained by one discount per step, so all ten fields are cleared
    // first; a leftover in levels 2 to 5 would no longer agree with the new costs.
    for (int i = 1; i <= 5; ++i) {
      k.SetValue(QStringLiteral("SCONTOF%1").arg(i), 0);
      k.SetValue(QStringLiteral("SCONTOE%1").arg(i), 0);
    }
    // With sums of 200, 150 and 120 the first step gives SCONTOF1 = 25 and the second SCONTOE1 =
    // 20.
    k.SetValue(QStringLiteral("SCONTOF1"), ScontoDistinta(somme[0], somme[1]));
    k.SetValue(QStringLiteral("SCONTOE1"), ScontoDistinta(somme[1], somme[2]));
    // The sums are the cost of one kit, so the cost's reference quantity becomes 1.
    k.SetValue(QStringLiteral("PRZQTA"), 1);
  } else if (cosa == 2) {
    std::array<double, 8> somme{};
    for (bool ok = comp.First(); ok; ok = comp.Next()) {
      if (comp.Value("PROGRESSIVO").isNull()) continue;
      const double qta = comp.Value("QTA").toDouble();
      // Prices are multiplied by the quantity alone; PRZQTA, which divides the costs above, has no
      // part here.
      for (int n = 0; n < 8; ++n)
        somme[n] += comp.Value(QStringLiteral("PV%1").arg(n + 1)).toDouble() * qta;
    }
    for (int n = 0; n < 8; ++n) k.SetValue(QStringLiteral("PV%1").arg(n + 1), Arrotondato3(somme[n]));
  }
  kit.Scrivi();
}

DistintaArticolo::DistintaArticolo(TDM_RK& dm, DataSet& kit, std::function<void()> ricarica,
                                   QObject* parent)
    : QObject(parent), dm_(dm), kit_(kit), ricarica_(std::move(ricarica)), lista_(dm.Connessione) {}

Interazione& DistintaArticolo::interazione() const { return dm_.interazione(); }

// Read from the card's record at each call, so the class follows the card when it shows another
// item; a null id gives 0.
qint64 DistintaArticolo::Kit() const { return kit_.Value("PROGRESSIVO").toLongLong(); }

// The left join keeps a component whose item is gone, so its row can still be selected and
// deleted. Drop counts on the ORDINAMENTO order to find the last position. The result of Open is
// not tested here; Drop and Comando check Active() before they touch the rows.
void DistintaArticolo::Aggiorna() {
  lista_.Close();
  lista_.SetSQL(QStringLiteral(
      "select D.ART1, D.ART2, D.QTA, D.ORDINAMENTO, D.FORZACOSTI, D.FORZAPREZZI, D.UM as UM_1, "
      "A.CODCOMPOSTO, A.DESCRIZIONE, A.UM, A.PRZQTA, A.COSTONETTISSIMO, A.PV1 from DISTART D "
      "left join ARTICOLI A on D.ART2=A.PROGRESSIVO where D.ART1=:A order by D.ORDINAMENTO"));
  lista_.SetParametro(QStringLiteral("A"), Kit());
  lista_.Open();
}

void DistintaArticolo::InitFrame() {
  solaLettura_ = ArticoliSolaLettura(dm_);
  if (solaLettura_) editabile_ = false;
  Aggiorna();
  // The first row speaks for the whole bill, because ScriviFlag gives the rows of a kit the same
  // value. A kit without rows starts with the flag on.
  flag_ = lista_.RecordCount() == 0 || lista_.Value("FORZACOSTI").toString() == QLatin1String("S");
}

// Both columns take the same value on every row of the kit. With no rows the update changes
// nothing and the flag lives only in flag_ until Drop stores it with the first component.
void DistintaArticolo::ScriviFlag() {
  QString errore;
  if (!EseguiControllato(dm_.Connessione,
                         QStringLiteral("Update DISTART set FORZAPREZZI=?, FORZACOSTI=? where ART1=?"),
                         {flag_ ? "S" : "N", flag_ ? "S" : "N", Kit()}, &errore))
    interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
}

void DistintaArticolo::DopoComando() {
  if (flag_)
    RicalcolaPrezziCosti();
  else
    Aggiorna();
}

void DistintaArticolo::RicalcolaPrezziCosti() {
  // Costs and prices are two separate runs, each loading and writing the kit. If the first throws,
  // the second is skipped, but the list and the card are still refreshed.
  try {
    AggiornaPrezziCostiDistinta(dm_.Connessione, Kit(), 1);
    AggiornaPrezziCostiDistinta(dm_.Connessione, Kit(), 2);
  } catch (const ErroreDati& e) {
    interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  Aggiorna();
  if (ricarica_) ricarica_();
}

bool DistintaArticolo::Drop(const QString& testo) {
  if (!editabile_) {
    // The message is for a card that is merely locked; a read-only user is refused silently.
    if (!solaLettura_)
      interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccataDistinta), TMInformazione,
                              QStringLiteral("Ok"), QStringLiteral("Warning"));
    return false;
  }
  const QString radice = QStringLiteral("ARTICOLI_OV");
  // The three lists run in parallel by index. A quantity that cannot be read counts as 1, and a
  // missing NDISTINTA as 0, which lets the entry through.
  QStringList ids, qta, nd;
  GetValoreCampiFromXML(radice, QStringLiteral("PROGRESSIVO"), ids, testo);
  GetValoreCampiFromXML(radice, QStringLiteral("_QTASEL"), qta, testo);
  GetValoreCampiFromXML(radice, QStringLiteral("NDISTINTA"), nd, testo);
  int posizione = 0;
  // New rows follow the highest position. After position 4, three entries of which the second is
  // skipped take 5 and 7.
  if (lista_.Active() && lista_.Last()) posizione = lista_.Value("ORDINAMENTO").toInt();
  const qint64 kit = Kit();
  const QString f = flag_ ? QStringLiteral("S") : QStringLiteral("N");
  for (int i = 0; i < ids.size(); ++i) {
    bool ok = false;
    const qint64 id = ids.at(i).trimmed().toLongLong(&ok);
    const auto q = leggiNumero(qta.value(i));
    const int n = nd.value(i).trimmed().toInt();
    ++posizione;  // every entry takes its place, also one skipped
    if (!ok || id <= 0 || id == kit || n != 0) continue;
    // One transaction per entry: a failure is reported and the others still go in. A component
    // already in the kit is matched on ART1 and ART2, so its quantity and position are replaced
    // instead of a second row being added.
    TransazioneFb t(dm_.Connessione);
    QString errore;
    if (!EseguiControllato(dm_.Connessione,
                           QStringLiteral("Update or Insert into DISTART (ART1,ART2,UM,QTA,"
                                          "ORDINAMENTO,FORZAPREZZI,FORZACOSTI) values (?, ?, ?, ?, "
                                          "?, ?, ?) matching (ART1,ART2)"),
                           {kit, id, QString(), q ? *q : 1.0, posizione, f, f}, &errore) ||
        !t.conferma(&errore))
      interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  }
  ScriviFlag();
  DopoComando();
  return true;
}

bool DistintaArticolo::ImpostaFlag(bool attivo) {
  if (!editabile_) return false;
  flag_ = attivo;
  ScriviFlag();
  // Switching the flag on applies the roll-up at once; switching it off leaves the kit's costs and
  // prices as they are.
  if (flag_) RicalcolaPrezziCosti();
  return true;
}

bool DistintaArticolo::Comando(const QString& caption, qint64 art2) {
  // Locate also puts the cursor on the component, and the branches below read its old quantity,
  // unit and position from there.
  if (!editabile_ || !lista_.Active() || !lista_.Locate(QStringLiteral("ART2"), art2)) return false;
  const qint64 kit = Kit();
  const double vecchia = lista_.Value("QTA").toDouble();
  QString errore;
  const auto esegui = [&](const QString& sql, const QVariantList& valori) {
    if (EseguiControllato(dm_.Connessione, sql, valori, &errore)) return true;
    interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  };
  const QString scriviQta = QStringLiteral("Update DISTART set QTA=? where ART1=? and ART2=?");
  if (caption == QLatin1String("Incrementa di  1")) {
    esegui(scriviQta, {vecchia + 1, kit, art2});
  } else if (caption == QLatin1String("Decrementa di  1")) {
    // The decrement stops at 1: 2.5 goes to 1.5, then to 1, and from there nothing is written.
    const double nuova = qMax(1.0, vecchia - 1);
    if (nuova != vecchia) esegui(scriviQta, {nuova, kit, art2});
  } else if (caption == QStringLiteral("Modifica quantità")) {
    QVariant r;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::UMQta), QStringLiteral("UM/Quantità"), {}, {},
                      QVariantList{lista_.Value("UM_1"), vecchia}, r, true) != 1)
      return false;
    const double nuova = r.toList().value(1).toDouble();
    // Zero is accepted here, unlike in the decrement; a negative or unchanged quantity is not
    // written.
    if (nuova >= 0 && nuova != vecchia) esegui(scriviQta, {nuova, kit, art2});
  } else if (caption == QLatin1String("Cancella voce")) {
    esegui(QStringLiteral("Delete from DISTART where ART1=? and ART2=?"), {kit, art2});
  } else if (caption == QLatin1String("Cancella distinta")) {
    esegui(QStringLiteral("Delete from DISTART where ART1=?"), {kit});
  } else if (caption == QLatin1String("Posizione...")) {
    const int vecchiaPos = lista_.Value("ORDINAMENTO").toInt();
    QVariant r;
    if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Numero), QStringLiteral("Sposta posizione"),
                      InputNumero(FormatoNumero::Intero), {}, vecchiaPos, r, true) != 1)
      return false;
    const int p = PrimoDellaRisposta(r).toInt();
    if (p == vecchiaPos) return false;
    // The row at p, when there is one, takes the old position: the two swap.
    TransazioneFb t(dm_.Connessione);
    // altro stays invalid when no row holds position p, and then only the chosen row moves. Moving
    // from 2 to an occupied 5 puts that other row at 2.
    QVariant altro;
    PrimoValore(dm_.Connessione,
                QStringLiteral("Select first 1 ART2 from DISTART where ART1=? and ORDINAMENTO=?"),
                {kit, p}, &altro);
    const bool ok =
        (!altro.isValid() ||
         esegui(QStringLiteral("Update DISTART set ORDINAMENTO=? where ART1=? and ART2=?"),
                {vecchiaPos, kit, altro})) &&
        esegui(QStringLiteral("Update DISTART set ORDINAMENTO=? where ART1=? and ART2=?"),
               {p, kit, art2}) &&
        t.conferma(&errore);
    if (!ok && !errore.isEmpty()) interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    // A change of order alters no sum, so the list is re-read without a roll-up.
    Aggiorna();
    return ok;
  } else {
    return false;
  }
  DopoComando();
  return true;
}

}  // namespace orv
