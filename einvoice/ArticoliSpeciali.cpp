/*
 * Finds or creates the items that imported rows point to. For a price-list code it tries the
 * existing links first and turns to the library when nothing is linked and automatic creation is
 * on. For the special groups, CreaArticoliSpeciali adds the missing tree nodes and has
 * CreaArticoloNeutroGruppo store a neutral item in each node's ACCORPAINTO, where
 * GetArticoloSpeciale later reads it. Ids above 0 are real items; 0 and -1 mean there is none.
 */
#include "einvoice/ArticoliSpeciali.h"

#include <QDate>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include "core/datamodule/ServiziDM.h"
#include "core/util/ControlliFiscali.h"
#include "platform/IstruzioniFb.h"

namespace orv {

namespace {

// Complete codes of the special groups, in order, and the quote row kind each serves.
struct GruppoSpeciale {
  const char* codice;
  // 0 marks a group that GetArticoloSpeciale never returns; "VARIE" is in the table as the parent
  // of the codes that start with it.
  int cosa;
};
// "VARIE" must stay ahead of its children, because CreaArticoliSpeciali walks the table in order
// and looks up that node's ID as their parent.
constexpr GruppoSpeciale kGruppi[] = {
    {"OPERAI/TECNICI", 1},     {"AUTOMEZZI", 2},           {"VARIE", 0},
    {"VARIE.CANTIERE", 3},     {"VARIE.OPERE-MURARIE", 4}, {"VARIE.PROGETTAZIONE", 5},
    {"VARIE.ATTREZZATURE", 6}, {"VARIE.SICUREZZA", 7},     {"VARIE.SPESEGENERALI", 8},
    {"VARIE.TRASFERTE", 9},    {"VARIE.VIAGGI(KM)", 10}};

// Upper case lets the caller compare the root name regardless of case; XML without a root element
// gives an empty string.
QString Radice(const QString& xml) {
  QXmlStreamReader r(xml);
  return r.readNextStartElement() ? r.name().toString().toUpper() : QString();
}

}  // namespace

// The join leaves out links whose item no longer exists. No match gives 0, the number of an empty
// QVariant.
qint64 ArticoliSpeciali::CercaArticoloDaConnessione(const QString& listino, const QString& codice) {
  QVariant v;
  PrimoValore(dm_.Connessione,
              QStringLiteral("select first 1 C.PROGRESSIVOART from CONNESSIONI C join ARTICOLI A "
                             "on A.PROGRESSIVO = C.PROGRESSIVOART where C.LISTINO=? and C.CODICELIS=?"),
              {listino, codice}, &v);
  return v.toLongLong();
}

// Fetches the item's XML by code, inserts it and returns the new id, or -1 when there is no usable
// XML, the insertion throws ErroreDati or it reports no id.
qint64 ArticoliSpeciali::CreaArticoloDaListino(const QString& listino, const QString& codice,
                                               double costo) {
  QString xml;
  dm_.GetArticoloXMLDaTarvessa(xml, listino, QStringLiteral("CODICE"), codice);
  // This list gets a second search by CODICE2, made when the first one brought back nothing.
  if (xml.trimmed().isEmpty() && listino.toUpper() == QLatin1String("LELETTRICA"))
    dm_.GetArticoloXMLDaTarvessa(xml, listino, QStringLiteral("CODICE2"), codice);
  if (xml.trimmed().isEmpty() || Radice(xml) != QLatin1String("ARTICOLI")) return -1;
  try {
    QStringList messaggi;
    dm_.InserisciArticoliDaXML(xml, true, messaggi, costo);
    bool ok = false;
    // The first message is expected to be the new item's number: "4711" gives 4711, while any
    // other text fails the conversion and gives -1.
    const qint64 id = messaggi.value(0).trimmed().toLongLong(&ok);
    return ok ? id : -1;
  } catch (const ErroreDati&) {
    return -1;
  }
}

// Returns 0 at once when the list or the code is empty. Otherwise an id above 0 is the item, and
// -1 says that creation was tried and failed.
qint64 ArticoliSpeciali::FromArticoloListiniToArticoloOV(const QString& listino,
                                                         const QString& codice,
                                                         double imponi_costo_netto,
                                                         const QString& codice2) {
  if (listino.isEmpty() || codice.isEmpty()) return 0;
  // The second code counts when it is filled in and differs, which avoids repeating the same
  // search.
  const bool secondo = !codice2.isEmpty() && codice2 != codice;
  qint64 id = CercaArticoloDaConnessione(listino, codice);
  // Both codes are looked up before anything is created, so an item linked under the second code
  // is not created again under the first.
  if (id <= 0 && secondo) id = CercaArticoloDaConnessione(listino, codice2);
  if (id > 0 || !dm_.CreaArticoliAutomatico) return id;
  id = CreaArticoloDaListino(listino, codice, imponi_costo_netto);
  if (id < 0 && secondo) id = CreaArticoloDaListino(listino, codice2, imponi_costo_netto);
  return id;
}

qint64 ArticoliSpeciali::GetArticoloSpeciale(int cosa) {
  for (const GruppoSpeciale& g : kGruppi) {
    // The test on `cosa` keeps 0 from matching "VARIE". The other kinds occur once each, so the
    // first match decides.
    if (g.cosa != cosa || cosa <= 0) continue;
    QVariant v;
    PrimoValore(dm_.Connessione,
                QStringLiteral("select first 1 ACCORPAINTO from ALBEROARTICOLI where CODICECOMPLETO=?"),
                {QString::fromLatin1(g.codice)}, &v);
    // A new node holds -1 in ACCORPAINTO until its neutral item is linked; a missing node reads as
    // 0 and also gives -1.
    return v.toLongLong() > 0 ? v.toLongLong() : -1;
  }
  return -1;
}

// Builds the item's code from the first two parts of the node's full code: "VARIE.CANTIERE" gives
// "NEUTRI.VARIE.CANTIERE", and "AUTOMEZZI", which has one part, gives "NEUTRI.AUTOMEZZI.ND". An
// unknown node or an empty full code changes nothing.
void ArticoliSpeciali::CreaArticoloNeutroGruppo(qint64 id_albero) {
  QSqlQuery nodo(dm_.Connessione);
  if (!ApriControllato(nodo,
                       QStringLiteral("select CODICECOMPLETO, DESCRIZIONE from ALBEROARTICOLI where ID=?"),
                       {id_albero}) ||
      !nodo.next())
    return;
  const QString completo = nodo.value(0).toString();
  if (completo.isEmpty()) return;
  const QStringList parti = completo.split(u'.');
  const QString catart = parti.value(0);
  const QString codart = parti.size() > 1 ? parti.at(1) : QStringLiteral("ND");
  const QString codice = QStringLiteral("NEUTRI.") + catart + u'.' + codart;
  QVariant trovato;
  // Looks for an item made by an earlier run. The insert below writes the same INVENT and DESCR3
  // values tested here, so the two statements must change together.
  PrimoValore(dm_.Connessione,
              QStringLiteral("select first 1 PROGRESSIVO from ARTICOLI where CODCOMPOSTO=? and "
                             "INVENT='N' and DESCR3=?"),
              {codice, codice}, &trovato);
  qint64 articolo = trovato.toLongLong();
  if (articolo <= 0) {
    articolo = GetNuovoID(QStringLiteral("SP_GEN_ARTICOLI_ID"), dm_.Connessione);
    if (articolo <= 0) return;
    QVariant iva;
    PrimoValore(dm_.Connessione, QStringLiteral("select first 1 CODICE from ALIVA where PREDEF='S'"),
                {}, &iva);
    QString cativa = iva.toString();
    // Without a default VAT code the lowest one is taken; if ALIVA has no rows, CATIVA is stored
    // empty.
    if (cativa.isEmpty()) {
      PrimoValore(dm_.Connessione, QStringLiteral("select first 1 CODICE from ALIVA order by CODICE"),
                  {}, &iva);
      cativa = iva.toString();
    }
    QString sql = QStringLiteral(
        "insert into ARTICOLI (PROGRESSIVO, CODFORNITORE, FAMART, CATART, CODART, DESCRIZIONE, "
        "DESCR3, UM, PRZQTA, PARTIDA, ECCEDILIS, INVENT, AGGDALISTINO, SCOLLEGA, GESTITO, "
        "IS_RISORSA, GRUPPOMERC, DATAULTPREZZO, CATIVA, CODICEEAN13, CONTAB_ACQ, CONTAB_VEND, "
        "FAMSCO, FAMSTAT");
    QString zeri;
    // Numeric columns that start at zero. Each pass adds one column name and one ", 0", which
    // keeps the two lists equally long.
    for (const char* c : {"PESOUNIT", "SCMIN", "GIAC", "QTAODC", "QTAOAF", "COSTOLORDO", "SCONTOF1",
                          "SCONTOF2", "SCONTOF3", "SCONTOF4", "SCONTOF5", "COSTONETTO", "SCONTOE1",
                          "SCONTOE2", "SCONTOE3", "SCONTOE4", "SCONTOE5", "COSTONETTISSIMO",
                          "RICARICO1", "RICARICO2", "RICARICO3", "RICARICO4", "RICARICO5",
                          "RICARICO6", "RICARICO7", "RICARICO8", "PV1", "PV2", "PV3", "PV4", "PV5",
                          "PV6", "PV7", "PV8", "GGRIORD", "LOTTOMIN", "NDISTINTA", "NCONNESSIONI",
                          "NALTERNATIVI", "NCOMPLETAMENTO", "QTARISDISP", "HHGIODISP"}) {
      sql += QStringLiteral(", ") + QLatin1String(c);
      zeri += QStringLiteral(", 0");
    }
    // The nine placeholders take the values bound below in column order, so a new bound column
    // must be added at the same position in the column list, here and in the bindings.
    sql += QStringLiteral(") values (?, ?, 'NEUTRI', ?, ?, ?, ?, 'Pz', 1, 'L', 'S', 'N', 'S', 'N', "
                          "'S', 'N', ?, ?, ?, '', '', '', '', ''") +
           zeri + u')';
    if (!EseguiControllato(dm_.Connessione, sql,
                           {articolo, codice, catart, codart, nodo.value(1), codice, completo,
                            QDate::currentDate(), cativa}))
      return;
  }
  // Reached with an item that was found or has just been inserted; a failed insert returns
  // earlier, so the node is not pointed at a missing item.
  EseguiControllato(dm_.Connessione, QStringLiteral("update ALBEROARTICOLI set ACCORPAINTO=? where ID=?"),
                    {articolo, id_albero});
}

// Completes each group on its own: a failure moves on to the next one, and what is already there
// is kept.
void ArticoliSpeciali::CreaArticoliSpeciali() {
  for (const GruppoSpeciale& g : kGruppi) {
    const QString codice = QString::fromLatin1(g.codice);
    QSqlQuery q(dm_.Connessione);
    qint64 id = 0;
    qint64 neutro = 0;
    if (ApriControllato(q, QStringLiteral("select first 1 ID, ACCORPAINTO from ALBEROARTICOLI "
                                          "where CODICECOMPLETO=?"),
                        {codice}) &&
        q.next()) {
      id = q.value(0).toLongLong();
      neutro = q.value(1).toLongLong();
    }
    // A node that exists without a neutral item skips the insert and goes straight to
    // CreaArticoloNeutroGruppo.
    if (id > 0 && neutro > 0) continue;
    if (id <= 0) {
      const bool radice = !codice.contains(u'.');
      QVariant padre = 0;
      if (!radice)
        PrimoValore(dm_.Connessione,
                    QStringLiteral("select first 1 ID from ALBEROARTICOLI where CODICECOMPLETO='VARIE'"),
                    {}, &padre);
      id = GetNuovoID(QStringLiteral("SP_GEN_ALBEROARTICOLI_ID"), dm_.Connessione);
      if (id <= 0) continue;
      // A missing root group is named by its whole code.
      const QString descrizione = radice ? codice : codice.section(u'.', 1);
      // The full code is not among the inserted columns, yet CreaArticoloNeutroGruppo reads
      // CODICECOMPLETO back from this row and stops if it is empty.
      if (!EseguiControllato(dm_.Connessione,
                             QStringLiteral("insert into ALBEROARTICOLI (ID, PARENTID, LIVELLO, "
                                            "DESCRIZIONE, IMMAGINE, ACCORPAINTO) values (?, ?, 0, ?, -1, -1)"),
                             {id, padre.toLongLong(), descrizione}))
        continue;
    }
    CreaArticoloNeutroGruppo(id);
  }
}

}  // namespace orv
