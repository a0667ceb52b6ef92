/*
 * Reads the first row of a subject's XML text and writes it into the document head, field by
 * field. Small helpers decide what a missing or empty element does to a column, and a guard keeps
 * the head's controls off during the copy. The order matters: the destination is filled first,
 * then the holder, then purchases replace the destination with the firm's own data, and only then
 * are the price list, the rows' VAT and the special conditions worked out from the finished head.
 * The head is left in edit, so posting or cancelling it is up to the caller.
 */
#include "documents/lifecycle/SoggettoInTesta.h"

#include <QDomDocument>
#include <QSqlQuery>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// The head's controls stay off while it is filled, however the copy ends.
class ControlliSpenti {
 public:
  explicit ControlliSpenti(DataSet& d) : d_(d) { d_.DisableControls(); }
  ~ControlliSpenti() { d_.EnableControls(); }
  // A copy would turn the controls on a second time when it is destroyed, upsetting the pairing
  // with DisableControls.
  ControlliSpenti(const ControlliSpenti&) = delete;
  ControlliSpenti& operator=(const ControlliSpenti&) = delete;

 private:
  DataSet& d_;
};

// One RIGA element, read by the names of the elements inside it.
class Riga {
 public:
  explicit Riga(QDomElement e) : e_(std::move(e)) {}
  // Tells a missing element from an empty one, which Testo cannot: both give an empty text.
  bool Ha(const char* nome) const { return !CercaElementoXML(e_, QString::fromLatin1(nome)).isNull(); }
  QString Testo(const char* nome) const {
    return CercaElementoXML(e_, QString::fromLatin1(nome)).text();
  }
  // An integer element: 0 when missing or not a number.
  qint64 Intero(const char* nome) const {
    bool ok = false;
    const qint64 v = Testo(nome).trimmed().toLongLong(&ok);
    return ok ? v : 0;
  }

 private:
  QDomElement e_;
};

// The subject's own id, or the subject it is an extra address of.
qint64 Soggetto(const Riga& r) {
  // With IDPADRE 40 and PROGRESSIVO 57 the result is 40; with IDPADRE missing or 0 it is 57.
  const qint64 padre = r.Intero("IDPADRE");
  return padre != 0 ? padre : r.Intero("PROGRESSIVO");
}

// Empty both when the subject is not found and when the read fails.
QString RagioneSociale(const QSqlDatabase& db, qint64 id) {
  QSqlQuery q(db);
  if (ApriControllato(q, QStringLiteral("SELECT RAGSOC FROM SOGGETTI WHERE PROGRESSIVO = ?"), {id}) &&
      q.next())
    return q.value(0).toString();
  return {};
}

// A missing element leaves the column as it was, while an empty one clears it.
void CopiaTesto(MemTable& t, const Riga& r, const char* colonna, const char* elemento) {
  if (r.Ha(elemento)) t.SetValue(QString::fromLatin1(colonna), r.Testo(elemento));
}

// A number typed in the regional format (or with a point) into a decimal column.
void CopiaNumero(MemTable& t, const Riga& r, const char* colonna, const char* elemento) {
  // As with texts, a missing element leaves the column alone; an empty or unreadable number writes
  // 0.
  if (!r.Ha(elemento)) return;
  const QString testo = r.Testo(elemento).trimmed();
  t.SetValue(QString::fromLatin1(colonna), testo.isEmpty() ? QVariant(0) : QVariant(leggiNumero(testo).value_or(0)));
}

// Tells whether there are rows that a change of agent or VAT code must reach.
bool HaRighe(TDMDocumento_RK& DBDoc) {
  MemTable* d = DBDoc.TMemDett();
  return d && d->Active() && !d->IsEmpty();
}

}  // namespace

void FromXMLSoggettiToDocumento(TDMDocumento_RK& DBDoc, int quale, const QVariant& xmlstring) {
  MemTable* testaP = DBDoc.TMemTesta();
  if (!testaP || !testaP->Active()) return;
  MemTable& testa = *testaP;
  // Closing and opening empties the table, so the counterpart of the previous subject does not
  // linger beside the new one.
  if (MemTable* contro = DBDoc.Tabella(QStringLiteral("TMemContropartitaCliente"))) {
    contro->Close();
    contro->Open();
  }
  // A head already in edit or insert is used as it is, keeping the values typed so far.
  if (testa.State() != StatoDataSet::Modifica && testa.State() != StatoDataSet::Inserimento &&
      !testa.Edit())
    return;
  if (xmlstring.typeId() != QMetaType::QString) return;
  QDomDocument doc;
  if (!doc.setContent(xmlstring.toString()) || doc.documentElement().tagName() != QLatin1String("SOGGETTI"))
    return;
  const QDomElement righe = CercaElementoXML(doc.documentElement(), QStringLiteral("RIGHE"));
  if (righe.isNull() || !righe.hasChildNodes()) return;
  // Further rows in the text are ignored.
  const QDomElement prima = CercaElementoXML(righe, QStringLiteral("RIGA"));
  if (prima.isNull()) return;
  const Riga r(prima);
  // Placed after the early returns; from here on each way out turns the controls back on.
  ControlliSpenti spenti(testa);
  TDM_RK& dm = DBDoc.dm();
  const QSqlDatabase db = DBDoc.connessione();

  // Goods destination.
  testa.SetValue(QStringLiteral("FILIDESTMERCE"), Soggetto(r));
  CopiaTesto(testa, r, "ID_CLI2", "IDENTIFICATIVO");
  // The head's column is the element's name plus 2 for the destination, so CITTA goes to CITTA2.
  // The holder's block below does the same with 1.
  for (const char* c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV", "NAZIONE", "PIVA", "CFISC"})
    CopiaTesto(testa, r, QByteArray(c).append('2').constData(), c);

  // Only quale 2 leaves the holder alone; other values fill both.
  const bool intestatario = quale != 2;
  if (intestatario) {
    testa.SetValue(QStringLiteral("FILIDESTDOC"), Soggetto(r));
    CopiaTesto(testa, r, "ID_CLI", "IDENTIFICATIVO");
    for (const char* c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV", "NAZIONE", "PIVA", "CFISC"})
      CopiaTesto(testa, r, QByteArray(c).append('1').constData(), c);
    // These names are the same in the text and in the head.
    for (const char* c : {"PAG", "BANCA", "CONS", "RESA", "IMBA", "TRASP", "LISTINO", "SOSPIVA",
                          "BANCA_INTERNA"})
      CopiaTesto(testa, r, c, c);
    CopiaTesto(testa, r, "CONTO", "PARTITARIO");
    CopiaTesto(testa, r, "CONTO_DESCR", "PARTITARIO_DESCR");
    // Written even when it is 0, so a subject without an agent clears the previous code.
    const qint64 age = r.Intero("AGENTE");
    testa.SetValue(QStringLiteral("AGE"), age);
    CopiaNumero(testa, r, "PROVVBASE", "PROVVBASE");
    if (age > 0) testa.SetValue(QStringLiteral("RAGSOCAGENTE"), RagioneSociale(db, age));
    const qint64 liquidatore = r.Intero("IDLIQUIDATORE");
    if (liquidatore > 0) {
      QSqlQuery q(db);
      // Code and name are written only when the subject is really found, so the two stay together.
      if (ApriControllato(q,
                          QStringLiteral("SELECT PROGRESSIVO, RAGSOC FROM SOGGETTI WHERE "
                                         "PROGRESSIVO = ?"),
                          {liquidatore}) &&
          q.next()) {
        testa.SetValue(QStringLiteral("LIQUIDATORE"), q.value(0));
        testa.SetValue(QStringLiteral("RAGSOCLIQ"), q.value(1));
      }
    }
    testa.SetValue(QStringLiteral("CORR"), r.Intero("IDCORRIERE"));
    const QString contropartita = r.Testo("CONTROP_VEND");
    if (!contropartita.isEmpty()) {
      testa.SetValue(QStringLiteral("CONTROPARTITA"), contropartita);
      // The table was emptied at the start, so this is its only row. A refused post is cancelled,
      // so that no half-made row stays pending.
      if (MemTable* contro = DBDoc.Tabella(QStringLiteral("TMemContropartitaCliente"));
          contro && contro->Active() && contro->Append()) {
        contro->SetValue(QStringLiteral("CODICECONTO"), contropartita);
        if (!contro->Post()) contro->Cancel();
      }
    }
    CopiaTesto(testa, r, "DESCRIZIONERITENUTA", "RITENUTA");
    CopiaNumero(testa, r, "PERCENTRITENUTA", "RITENUTA_ALIQ");
    CopiaNumero(testa, r, "IMPOPERCRIT", "RITENUTA_PERC");
    // The one IVA element feeds both the forced code and the code for transport.
    CopiaTesto(testa, r, "FORZAIVA", "IVA");
    CopiaTesto(testa, r, "CODIVATRASP", "IVA");
    // Rows entered before the subject was chosen take the new agent too, with the commission just
    // copied into the head.
    if (HaRighe(DBDoc) && age > 0)
      DBDoc.ReimpostaAgente(age, testa.Value(QStringLiteral("PROVVBASE")).toDouble());
  }

  const QString flag = testa.Value(QStringLiteral("TIPODOC_FLAG")).toString().trimmed();
  const bool ricevuto = flag == QLatin1String("ACQ") || flag == QLatin1String("RAC");
  // Comes after the copy on purpose: it overwrites the destination that was just taken from the
  // supplier.
  if (intestatario &&
      (ricevuto || testa.Value(QStringLiteral("TIPODOC")).toString().trimmed() == QLatin1String("OAF"))) {
    // Goods bought come to the firm itself.
    testa.SetValue(QStringLiteral("FILIDESTMERCE"), -1);
    testa.SetValue(QStringLiteral("ID_CLI2"), QString());
    // The query below has no country, so the supplier's must be cleared by hand.
    testa.SetValue(QStringLiteral("NAZIONE2"), QString());
    QSqlQuery q(db);
    if (ApriControllato(q, QStringLiteral("SELECT FIRST 1 RAGSOC, INDIRIZZO, CAP, CITTA, PROV, "
                                          "PIVA, CFISC FROM PARAMETRI")) &&
        q.next()) {
      // Columns are read by position, so this list and the select must keep the same order.
      int k = 0;
      for (const char* c : {"RAGSOC2", "INDIRIZZO2", "CAP2", "CITTA2", "PROV2", "PIVA2", "CFISC2"})
        testa.SetValue(QString::fromLatin1(c), q.value(k++));
    }
    // With "0" in place the question about a missing price list is not asked for these documents.
    testa.SetValue(QStringLiteral("LISTINO"), QStringLiteral("0"));
  }

  if (testa.Value(QStringLiteral("LISTINO")).toString().trimmed().isEmpty()) {
    // The position in this list is what gets stored: "Costi" gives "0" and the entry "3" gives
    // "3". Entries must not be moved.
    const QStringList listini{QStringLiteral("Costi"), "1", "2", "3", "4", "5", "6", "7", "8"};
    QVariant scelta;
    bool ok = false;
    int indice = -1;
    if (dm.DoDialogs(9, QStringLiteral("Listino assente - Scegli:"), QVariant(listini),
                     QVariant(listini), QVariantList{0}, scelta, true) == 1)
      indice = scelta.toList().value(0).toInt(&ok);
    // With no valid choice, received documents fall back to "0" and the others to "1".
    testa.SetValue(QStringLiteral("LISTINO"),
                   ok && indice >= 0 && indice < listini.size()
                       ? QString::number(indice)
                       : (ricevuto ? QStringLiteral("0") : QStringLiteral("1")));
  }

  const QString forzaIva = testa.Value(QStringLiteral("FORZAIVA")).toString();
  // Applies also when only the destination changed, using the code already in the head. A blank
  // code leaves the rows' VAT as it is.
  if (HaRighe(DBDoc) && !forzaIva.trimmed().isEmpty()) DBDoc.ReimpostaIVA(forzaIva);

  if (intestatario) {
    // Set before the conditions are loaded, so the document already carries this customer's
    // category at that point.
    DBDoc.CATMERC_CLI = r.Testo("CATMERC");
    // The customer's special conditions (the document lifecycle's service).
    dm.CaricaCondizioniParticolari(DBDoc);
  }
}

}  // namespace orv
