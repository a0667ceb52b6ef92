#pragma once
// What the tests of documents made from other documents share (derived documents, order
// fulfilment, stock movements): the document types and causal they need, two customers that
// accept merging, the VAT codes, document windows that are the card's rules without a screen
// (their save links the sources), and the choice dialogs answered in order.
#include <QList>
#include <QPair>
#include <QVariant>
#include <memory>

#include "documents/RegistraDocumenti.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "tests/finance/SupportoElenco.h"

namespace orv::test {

// The choice dialogs: each answer [esito, risultato] in order; none left: cancelled.
class DialoghiProva : public IFinestreDM {
 public:
  QList<QPair<int, QVariant>> risposte;
  QStringList chiesti;
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override { return false; }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    chiesti << r.capt;
    if (risposte.isEmpty()) return 2;
    const auto [esito, valore] = risposte.takeFirst();
    risultato = valore;
    return esito;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int, const QVariant&) override {}
};

class SupportoDerivati : public SupportoElenco {
 protected:
  SupportoDerivati() {
    RegistraServiziDocumenti(p.dm());
    ServiziCicloDocumento::di(p.dm())->setFabbricaFinestre([this](const QString& nome, qint64 id) {
      return std::unique_ptr<IFinestraDocumento>(CreaSchedaDocumento(p.dm(), nome, id));
    });
    auto d = std::make_unique<DialoghiProva>();
    dialoghi = d.get();
    p.dm().registra<IFinestreDM>(std::move(d));
    // The ids the new documents get start past those the tests insert.
    p.sql("alter sequence GEN_DOCT_ID restart with 5000");
    p.sql("alter sequence GEN_DOCD_ID restart with 50000");
    soggetto(500, "ROSSI SPA");
    soggetto(501, "BIANCHI SRL");
    // The column's default refuses merging; the subject card stores 'N'.
    p.sql("update SOGGETTI set NOACCORPA='N'");
    for (const auto& [codice, descrizione, flag, disimpegna, categoria] :
         QList<std::tuple<QString, QString, QString, QString, QString>>{
             {"DDT", "DOC. DI TRASPORTO", "VEN", "S", "BOLLETTAZIONE"},
             {"FAT", "FATTURA", "VEN", "", "FATTURAZIONE"},
             {"ODC", "ORDINE DA CLIENTE", "VEN", "C", "ORDINE"},
             {"ODT", "ORDINE TRIANGOLATO", "VEN", "", "ORDINE"},
             {"OAF", "ORDINE A FORNITORE", "ACQ", "F", "ORDINE"},
             {"VER", "VERBALE DI INTERVENTO", "BUO", "", "LAVORO"}}) {
      p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, DISIMPEGNA, CAUSALEPREDEF, TIPOSUCOMMESSA, "
            "NUMERAZIONE, CANCELLATO) values (?, ?, ?, ?, 'VEN', ?, ?, 'N')",
            {codice, descrizione, flag, disimpegna, categoria, codice});
      flag_[codice] = flag;
    }
    p.sql("insert into CAUSDOCEM (CODICE, DESCR, MOVMAG, CANCELLATO) values ('VEN', 'VENDITA', 'scarico', 'N')");
    for (const auto& [codice, aliquota] : QList<QPair<QString, double>>{{"022", 22}, {"010", 10}})
      p.sql("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) values (?, ?, ?)", {codice, codice, aliquota});
  }

  // A row of document `testa`.
  void riga(qint64 id, qint64 testa, int nriga, const QString& tipo, const QString& descr, double qta,
            double prezzo, const CampiDoc& altri = {}) {
    QStringList campi = {"PROGRESSIVO", "RIFTESTA", "NRIGA", "TIPORIGA", "DESCRIZIONE", "QTA", "PREZZO",
                         "PREZZONETTO", "TOTPARZ", "CODIVAART", "UM", "CALCOLALO", "STAMPALO"};
    QVariantList valori = {id, testa, nriga, tipo, descr, qta, prezzo, prezzo, qta * prezzo, "022", "NR", "S", "S"};
    for (const auto& [c, v] : altri) {
      campi << c;
      valori << v;
    }
    p.sql("insert into DOCD (" + campi.join(", ") + ") values (" + QStringList(campi.size(), "?").join(", ") + ")",
          valori);
  }

  DialoghiProva* dialoghi = nullptr;
};

}  // namespace orv::test
