// The Metel brands not yet dealt in, grouped by initial, and their activation into the catalogue.
#include <QSqlQuery>

#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv::attivazione {

// Letters go in threes: B is 1 and 1/3 gives group 0, "A..C". Y is 24 and 24/3 gives 8, capped to
// 7, so that "V..Z" takes five letters. An accented initial or a sign ends up under "....", like
// an empty name.
QString Iniziale(const QString& ragsoc) {
  const QString t = ragsoc.trimmed().toUpper();
  if (t.isEmpty()) return QStringLiteral("....");
  const QChar c = t.at(0);
  if (c >= '0' && c <= '9') return QStringLiteral("0..9");
  static const char* const gruppi[] = {"A..C", "D..F", "G..I", "J..L", "M..O",
                                       "P..R", "S..U", "V..Z"};
  if (c >= 'A' && c <= 'Z') {
    const int i = c.unicode() - 'A';
    return QString::fromLatin1(gruppi[std::min(i / 3, 7)]);
  }
  return QStringLiteral("....");
}

// The order of the fields matters: Prepara fills rows by position in this same order.
void PreparaTabella(MemTable& T) {
  T.Close();
  T.PulisciCampi();
  T.AggiungiCampo("SIGLA", TipoDato::Testo, 5);
  T.AggiungiCampo("RAGSOC", TipoDato::Testo, 100);
  T.AggiungiCampo("FLGSMF", TipoDato::Intero);
  T.AggiungiCampo("ATTIVATA", TipoDato::Testo, 5);
  T.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  T.AggiungiCampo("INIZIALE", TipoDato::Testo, 5);
  // INIZIALE is derived last, from the name already cleaned, so it follows an edited RAGSOC.
  // Whatever is not exactly "S" counts as not selected.
  T.BeforePost = [](DataSet& d) {
    if (d.Value("SELEZIONATO").toString() != QLatin1String("S")) d.SetValue("SELEZIONATO", "N");
    d.SetValue("SIGLA", d.Value("SIGLA").toString().trimmed().toUpper());
    d.SetValue("RAGSOC", d.Value("RAGSOC").toString().trimmed().toUpper());
    d.SetValue("INIZIALE", Iniziale(d.Value("RAGSOC").toString()));
    return true;
  };
}

// The fields are defined on the first call only; later calls reload the rows and drop the earlier
// selections, since each row starts with "N".
bool Prepara(TDMPexoral& dm, MemTable& T) {
  if (T.FieldCount() == 0) PreparaTabella(T);
  T.Close();
  T.SetIndexFieldNames(QStringLiteral("INIZIALE;SIGLA"));
  T.Open();
  QSqlQuery q(dm.Connessione());
  if (!ApriControllato(q, QStringLiteral("Select SIGLA, RAGSOC, FLGSMF, ATTIVATA from AZIENDEMETEL "
                                         "where coalesce(ATTIVATA,0)=0")))
    return false;
  QVector<QVector<QVariant>> righe;
  while (q.next()) {
    const QString ragsoc = q.value(1).toString().trimmed().toUpper();
    // The values are cleaned here exactly as BeforePost does, so the rows are right whether or not
    // the bulk insert runs that hook.
    righe << QVector<QVariant>{q.value(0).toString().trimmed().toUpper(), ragsoc, q.value(2).toInt(),
                               q.value(3).toString(), QStringLiteral("N"), Iniziale(ragsoc)};
  }
  T.AggiungiRighe(righe);
  T.First();
  return true;
}

// Finds the text anywhere in name or SIGLA, regardless of case; a blank text shows all the rows
// again.
void Filtra(MemTable& T, const QString& testo) {
  QString t = testo.trimmed().toUpper();
  if (t.isEmpty()) {
    T.SetFiltered(false);
    return;
  }
  // The text goes inside a quoted literal of the filter, so each apostrophe is doubled: d'a
  // becomes D''A.
  t.replace('\'', QStringLiteral("''"));
  T.SetFilter(QStringLiteral("(instr(upper(coalesce(RAGSOC,'')), '%1') > 0 or "
                             "instr(upper(coalesce(SIGLA,'')), '%1') > 0)")
                  .arg(t));
  T.SetFiltered(true);
}

// Activates the rows marked "S" and returns how many succeeded. The table is closed at the end, so
// Prepara must run before it is used again.
int Attiva(TDMPexoral& dm, MemTable& T, QString* messaggio) {
  if (!T.Active()) return 0;
  // Without this, a brand selected earlier and then hidden by the search text could be passed
  // over.
  T.SetFiltered(false);
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Attendere...");
  r.massimo = std::max(1, T.RecordCount());
  const std::unique_ptr<Avanzamento> barra = dm.interazione().ApriAvanzamento(r);
  const int cSigla = T.FindField("SIGLA"), cRagsoc = T.FindField("RAGSOC"),
            cSel = T.FindField("SELEZIONATO");
  int attivati = 0;
  for (int i = 0; i < T.RecordCount(); ++i) {
    if (barra) barra->Avanza();
    if (T.ValoreRiga(i, cSel).toString() != QLatin1String("S")) continue;
    const QString sigla = T.ValoreRiga(i, cSigla).toString();
    // One brand's registry row and its flag together; a brand refused leaves the others going.
    QSqlDatabase db = dm.Connessione();
    // Each brand has its own transaction. The && chain reaches the commit only after both
    // statements succeeded, and only then is the brand counted.
    TransazioneFb transazione(db);
    if (transazione.aperta() &&
        EseguiControllato(db,
                          QStringLiteral("Insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, TIPO, "
                                         "ULTIMOAGGIORNAMENTO, ZIPPATO, ESTENSIONEFILE, "
                                         "CONFIGURAZIONE, FILETIPO) values ('LISTINI_METEL', ?, ?, "
                                         "'ONLIN', ?, '.ZIP', '1', '', '')"),
                          {sigla, T.ValoreRiga(i, cRagsoc), QDateTime(QDate(2010, 1, 1), QTime(0, 0))}) &&
        EseguiControllato(db, QStringLiteral("Update AZIENDEMETEL set ATTIVATA=1 where SIGLA=?"),
                          {sigla}) &&
        transazione.conferma())
      ++attivati;
  }
  T.Close();
  if (barra) barra->Chiudi();
  // With nothing activated neither the message box nor the output text is touched; the caller has
  // the returned 0 to go by.
  if (attivati > 0) {
    const QString testo =
        QStringLiteral("Sono stati attivati nr. %1 nuovi listini.\rCliccare su \"Aggiorna elenco\" (tasto "
                       "dx del mouse sull'elenco dei listin installati) per vedere i nuvi marchi "
                       "attivati.")
            .arg(attivati);
    if (messaggio) *messaggio = testo;
    dm.interazione().Messaggio(testo, TMInformazione, QStringLiteral("OK"));
  }
  return attivati;
}

}  // namespace orv::attivazione
