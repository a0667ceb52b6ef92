// Protocol renumbering of one year, book by book.
#include <QSqlError>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/IstruzioniFb.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

namespace {

// Clears the protocol number of the year's registrations and assigns it again inside one
// transaction, so that a failure restores the old numbers. In each VAT book, documents that carry
// an IVAREG are numbered first with that same value. Unless SoloIvaReg is set, the others then
// continue from the last one. The sort key NFATTTEMP has to be filled before the books are walked,
// because the second group may be ordered by it.
struct Documento {
  QVariant nreg, data, ivareg;
};

QList<Documento> documenti(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QList<Documento> elenco;
  // The list is filled before it is returned, so the caller's updates on the same table cannot
  // disturb the reading.
  QSqlQuery q = ApriContabile(db, sql, valori);
  while (q.next()) elenco << Documento{q.value(0), q.value(1), q.value(2)};
  return elenco;
}

}  // namespace

bool TDM::Protocolla(bool SoloIvaReg) {
  Interazione& io = InterazioneAttiva();
  if (io.Messaggio(QStringLiteral("Attenzione: la procedura annullerà tutte le protocollazioni "
                                  "precedenti.\rVuoi continuare?"),
                   TMAvviso, QStringLiteral("Sì;No")) != PrimoPulsante)
    return false;
  const int anno = Periodo::Anno(this->Periodo);
  const QDate inizio(anno, 1, 1), fine(anno, 12, 31);
  QSqlDatabase db = Conn();
  RichiestaAvanzamento r;
  r.titolo = QStringLiteral("Protocollazione anno %1").arg(anno);
  r.massimo = 3;
  std::unique_ptr<Avanzamento> barra = io.ApriAvanzamento(r);
  if (barra) barra->ImpostaTesto(QStringLiteral("Libro IVA "));
  // The whole year is renumbered or nothing is: a failure half-way would leave documents
  // without their protocol.
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    io.Messaggio(transazione.errore(), TMErrore, QStringLiteral("OK"));
    return false;
  }
  try {
    // Left-padding to 25 characters makes invoice numbers sort by value although they are text: 9
    // comes before 10.
    EseguiContabile(db,
                    "UPDATE REGISTRAZIONI SET NFATTTEMP = LPAD(NFATT, 25, ' ') "
                    "WHERE DATA BETWEEN ? AND ?",
                    {inizio, fine});
    EseguiContabile(db, "UPDATE REGISTRAZIONI SET NPROT = NULL WHERE DATA BETWEEN ? AND ?",
                    {inizio, fine});
    // Books are collected first, and the inner block ends their query before any document is
    // updated.
    QList<std::pair<int, QString>> libri;
    {
      QSqlQuery q = ApriContabile(db, "SELECT ID, TIPO FROM LIBRIIVA");
      while (q.next()) libri.push_back({q.value(0).toInt(), q.value(1).toString().trimmed()});
    }
    const QString controparti =
        "SELECT NREG, DATA, IVAREG FROM REGISTRAZIONI WHERE LIBROIVA = ? AND DATA BETWEEN ? AND ? "
        "AND FATTURA = 'S' AND TFATT <> 0 ";
    for (const auto& [id, tipo] : libri) {
      if (barra) barra->ImpostaTesto(QStringLiteral("Libro IVA %1").arg(id));
      // Each book counts on its own. With IVAREG 1, 2 and 5 the counter ends at 5 and the next
      // document gets 6; with none, the first gets 1.
      int contatore = 0;
      auto numera = [&](const Documento& d, int numero) {
        EseguiContabile(db, "UPDATE REGISTRAZIONI SET NPROT = ? WHERE NREG = ? AND DATA = ?",
                        {Util::ZeriSinistra(QString::number(numero), 5), d.nreg, d.data});
      };
      for (const Documento& d :
           documenti(db, controparti + "AND IVAREG IS NOT NULL AND IVAREG <> 0 ORDER BY IVAREG",
                     {id, inizio, fine})) {
        // The ascending order leaves the highest IVAREG here for the second group.
        contatore = d.ivareg.toInt();
        numera(d, contatore);
      }
      if (!SoloIvaReg) {
        const QString ordine = tipo == QLatin1String("C") ? "ORDER BY DATA, IVAREG"
                                                          : "ORDER BY DATA, NFATTTEMP, IVAREG";
        for (const Documento& d :
             documenti(db, controparti + "AND (IVAREG IS NULL OR IVAREG = 0) " + ordine,
                       {id, inizio, fine}))
          numera(d, ++contatore);
      }
      if (barra) barra->Avanza();
    }
    // A refused commit is thrown so that it takes the same rollback path as a failed statement.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
  } catch (const ErroreDatabase& e) {
    transazione.annulla();
    if (barra) barra->Chiudi();
    io.Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return false;
  }
  if (barra) barra->Chiudi();
  // Emitted after the commit, so whoever rereads the journal finds the new numbers.
  emit RegistrazioniCambiate();
  return true;
}

}  // namespace orv::contabilita
