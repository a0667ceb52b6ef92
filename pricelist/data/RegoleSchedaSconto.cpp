/*
 * Keeps the discount rules of one sheet in a memory table and mirrors each change to SCHEDESCONTO.
 * Carica fills the table; Nuova opens a blank rule, and posting it, from Salva or
 * AggiungiArticoli, passes through the BeforePost hook, where scrivi does the insert or update. An
 * ID of 0 marks a rule not yet stored and decides between the two. One column list drives the
 * fields, the select and both writes, so its order ties them together. No transaction is opened
 * here, and each write uses the connection of `dm_`.
 */
#include "pricelist/data/RegoleSchedaSconto.h"

#include "platform/IstruzioniFb.h"
#include "pricelist/data/RegoleSchede.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

namespace {

// The order is binding: Carica reads by position and takes the key from places 3 to 6 (SIGLA,
// FAMSCO, FAMSTAT, ARTICOLO, after ID, IDSCHEDA and LISTINO). A column added before those shifts
// the key; one added later also needs a type in the constructor if Reale does not suit it.
const QStringList& colonneScritte() {
  static const QStringList c{"IDSCHEDA", "LISTINO", "SIGLA", "FAMSCO", "FAMSTAT", "ARTICOLO", "SC1", "SC2",
                             "SC3", "SC4", "SC5", "SCACC", "SUBSTBASE", "SCE1", "SCE2", "SCE3", "SCE4", "SCE5",
                             "SCEACC", "SUBSTEXTRA", "RIC1", "RIC2", "RIC3", "RIC4", "RIC5", "RICACC",
                             "NPZBLOCCATO", "PRZBLOCCATO", "COSTOBLOCCATO"};
  return c;
}

// Key into ScontiListino: four trimmed fields joined without a separator, LISTINO left out. SIGLA
// "XYZ", FAMSCO "10 ", no FAMSTAT and ARTICOLO "A1" give "XYZ10A1". Carica builds the same key by
// hand, so the two must change together.
QString chiave(const DataSet& d) {
  return d.Value("SIGLA").toString().trimmed() + d.Value("FAMSCO").toString().trimmed() +
         d.Value("FAMSTAT").toString().trimmed() + d.Value("ARTICOLO").toString().trimmed();
}

}  // namespace

// Declares the fields in the order Carica fills them: ID, the written columns, then KEYSCONTI and
// SCONTILIS, which exist only in memory. In the chain NPZBLOCCATO comes before the "BLOCCATO"
// suffix it also ends with; otherwise the pieces would become a decimal like the blocked price and
// cost.
RegoleSchedaSconto::RegoleSchedaSconto(TDMPexoral& dm, const QString& scheda) : dm_(dm), scheda_(scheda) {
  Regole.AggiungiCampo("ID", TipoDato::Intero64);
  for (const QString& c : colonneScritte()) {
    if (c == QLatin1String("IDSCHEDA")) Regole.AggiungiCampo(c, TipoDato::Testo, 25);
    else if (c == QLatin1String("LISTINO") || c == QLatin1String("ARTICOLO")) Regole.AggiungiCampo(c, TipoDato::Testo, 50);
    else if (c == QLatin1String("SIGLA")) Regole.AggiungiCampo(c, TipoDato::Testo, 5);
    else if (c.startsWith(QLatin1String("FAM"))) Regole.AggiungiCampo(c, TipoDato::Testo, 18);
    else if (c.startsWith(QLatin1String("SUBST"))) Regole.AggiungiCampo(c, TipoDato::Testo, 1);
    else if (c == QLatin1String("NPZBLOCCATO")) Regole.AggiungiCampo(c, TipoDato::Intero);
    else if (c.endsWith(QLatin1String("BLOCCATO"))) Regole.AggiungiCampo(c, TipoDato::Decimale, 18, 5);
    else Regole.AggiungiCampo(c, TipoDato::Reale);
  }
  Regole.AggiungiCampo("KEYSCONTI", TipoDato::Testo, 250);
  Regole.AggiungiCampo("SCONTILIS", TipoDato::Testo, 100);
  // The hook holds the address of this object, so the table must not be used after it is gone.
  Regole.BeforePost = [this](DataSet& d) { return scrivi(d); };
}

QString RegoleSchedaSconto::ScontiListinoDi(const QString& k) const {
  return ScontiListino.value(k, QStringLiteral("(...)"));
}

bool RegoleSchedaSconto::Carica() {
  errore_.clear();
  // Remembered before Close empties the table. It is 0 for a closed or empty table and for a rule
  // not yet stored, and then the cursor stays on the first row.
  const qint64 corrente = Regole.Active() && !Regole.IsEmpty() ? Regole.Value("ID").toLongLong() : 0;
  Regole.Close();
  Regole.Open();
  QSqlQuery q(dm_.Connessione());
  if (!ApriControllato(q,
                       QStringLiteral("Select ID, %1 from SCHEDESCONTO where IDSCHEDA=? order by SIGLA, FAMSCO, "
                                      "FAMSTAT, ARTICOLO")
                           .arg(colonneScritte().join(QStringLiteral(", "))),
                       {scheda_}, &errore_))
    return false;
  QVector<QVector<QVariant>> righe;
  // The 29 written columns plus ID: 30 values read, and the two computed ones appended make the 32
  // fields of a row.
  const int n = int(colonneScritte().size()) + 1;
  while (q.next()) {
    QVector<QVariant> r;
    for (int i = 0; i < n; ++i) r << q.value(i);
    const QString k = r[3].toString().trimmed() + r[4].toString().trimmed() + r[5].toString().trimmed() +
                      r[6].toString().trimmed();
    r << k << ScontiListinoDi(k);
    righe << r;
  }
  Regole.AggiungiRighe(righe);
  Regole.First();
  if (corrente > 0) Regole.Locate(QStringLiteral("ID"), corrente);
  return true;
}

bool RegoleSchedaSconto::Nuova() {
  if (SoloLettura() || !Regole.Active()) return false;
  if (!Regole.Append()) return false;
  // 0 tells scrivi to insert; the real key arrives only once the database has accepted the rule.
  Regole.SetValue("ID", 0);
  Regole.SetValue("IDSCHEDA", scheda_);
  for (const char* c : {"LISTINO", "SIGLA", "FAMSCO", "FAMSTAT", "ARTICOLO"}) Regole.SetValue(c, QString());
  Regole.SetValue("SUBSTBASE", "N");
  Regole.SetValue("SUBSTEXTRA", "N");
  return true;
}

// Runs before each post; false refuses it. The two computed fields are refreshed first, since the
// user may have changed the key fields.
bool RegoleSchedaSconto::scrivi(DataSet& d) {
  errore_.clear();
  if (SoloLettura()) return false;
  d.SetValue("KEYSCONTI", chiave(d));
  d.SetValue("SCONTILIS", ScontiListinoDi(chiave(d)));
  QVariantList valori;
  for (const QString& c : colonneScritte()) {
    QVariant v = d.Value(c);
    // Empty keys are stored empty, not null: the sheet's key compares them.
    if (v.isNull() && (c == QLatin1String("LISTINO") || c == QLatin1String("SIGLA") || c.startsWith(QLatin1String("FAM")) ||
                       c == QLatin1String("ARTICOLO")))
      v = QString();
    valori << v;
  }
  // The key goes last for the update, to match the closing "ID=?", and first for the insert, where
  // ID opens the column list.
  const qint64 id = d.Value("ID").toLongLong();
  if (id > 0) {
    QStringList assegna;
    for (const QString& c : colonneScritte()) assegna << c + QStringLiteral("=?");
    valori << id;
    return EseguiControllato(dm_.Connessione(),
                             QStringLiteral("Update SCHEDESCONTO set %1 where ID=?").arg(assegna.join(", ")), valori,
                             &errore_);
  }
  QVariant nuovo;
  if (!PrimoValore(dm_.Connessione(), QStringLiteral("Select gen_id(GEN_SCHEDESCONTO_ID, 1) from RDB$DATABASE"), {},
                   &nuovo, &errore_))
    return false;
  QStringList segni;
  // One mark more than the written columns, for ID: hence `<=`.
  for (int i = 0; i <= colonneScritte().size(); ++i) segni << QStringLiteral("?");
  valori.prepend(nuovo);
  if (!EseguiControllato(dm_.Connessione(),
                         QStringLiteral("Insert into SCHEDESCONTO (ID, %1) values (%2)")
                             .arg(colonneScritte().join(", "), segni.join(", ")),
                         valori, &errore_))
    return false;
  // Set only after the insert succeeded. A refused rule keeps 0, so posting it again is still an
  // insert, with a fresh number from the generator.
  d.SetValue("ID", nuovo);
  return true;
}

// With nothing in editing there is nothing to store, and that counts as success.
bool RegoleSchedaSconto::Salva() {
  if (Regole.State() != StatoDataSet::Modifica && Regole.State() != StatoDataSet::Inserimento) return true;
  return Regole.Post();
}

void RegoleSchedaSconto::Annulla() {
  if (Regole.State() == StatoDataSet::Modifica || Regole.State() == StatoDataSet::Inserimento) Regole.Cancel();
}

bool RegoleSchedaSconto::CancellaRegola() {
  errore_.clear();
  if (SoloLettura() || !Regole.Active() || Regole.IsEmpty()) return false;
  const qint64 id = Regole.Value("ID").toLongLong();
  // A rule with ID 0 has no row in the database to delete; Annulla is the way to drop it.
  if (id == 0) return false;
  if (!EseguiControllato(dm_.Connessione(), QStringLiteral("Delete from SCHEDESCONTO where ID=?"), {id}, &errore_))
    return false;
  // Only after the database agreed, so a refused delete leaves the rule on screen.
  Regole.Delete();
  return true;
}

bool RegoleSchedaSconto::Azzera() {
  errore_.clear();
  if (SoloLettura()) return false;
  if (!EseguiControllato(dm_.Connessione(), QStringLiteral("Delete from SCHEDESCONTO where IDSCHEDA=?"), {scheda_},
                         &errore_))
    return false;
  return Carica();
}

// Each article becomes a rule posted on its own. One that is refused is cancelled, which frees the
// table for the next, and is not counted; failing to open a new rule ends the loop. Since scrivi
// clears errore_ each time, the text left there does not cover earlier refusals.
int RegoleSchedaSconto::AggiungiArticoli(const QString& xml) {
  int aggiunte = 0;
  for (const schede::RegolaArticolo& a : schede::RegoleDaXml(dm_, xml)) {
    if (!Nuova()) break;
    Regole.SetValue("LISTINO", a.listino);
    Regole.SetValue("ARTICOLO", a.articolo);
    Regole.SetValue("NPZBLOCCATO", a.pezzi);
    if (!Regole.Post()) {
      Regole.Cancel();
      continue;
    }
    ++aggiunte;
  }
  return aggiunte;
}

// Combines the single percentages of a group into its summary field: tag 1 reads SCE1 to SCE5 and
// writes SCEACC. A null percentage counts as 0. For the markups only the first three enter the
// result. The value is set on the rule in editing and reaches the database with the post.
bool RegoleSchedaSconto::Calcola(int tag) {
  if (Regole.State() != StatoDataSet::Modifica && Regole.State() != StatoDataSet::Inserimento) return false;
  static const char* const prefissi[] = {"SC", "SCE", "RIC"};
  static const char* const accorpati[] = {"SCACC", "SCEACC", "RICACC"};
  if (tag < 0 || tag > 2) return false;
  std::array<double, 5> v{};
  for (int i = 0; i < 5; ++i) v[size_t(i)] = Regole.Value(QStringLiteral("%1%2").arg(QLatin1String(prefissi[tag])).arg(i + 1)).toDouble();
  return Regole.SetValue(QLatin1String(accorpati[tag]), schede::Accorpato(v, tag == 2 ? 3 : 5));
}

}  // namespace orv
