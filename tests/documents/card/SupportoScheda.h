#pragma once
// What the document card's tests share: the services a card saves through, as the program
// registers them, a customer to hold the documents, and one priced row.
#include "documents/RegistraDocumenti.h"
#include "einvoice/ServiziFatturaElettronica.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "tests/documents/SupportoDocumenti.h"

namespace orv::test {

// The choice dialogs answered in order ([esito, risultato]); none left: cancelled. What each
// asked is kept by caption.
class DialoghiScheda : public IFinestreDM {
 public:
  QList<QPair<int, QVariant>> risposte;
  QStringList chiesti;
  // The windows opened by kind code, with their parameters.
  QList<QPair<int, QVariant>> finestre;
  bool Login(const QString&, const std::function<bool(const QString&, const QString&)>&) override {
    return false;
  }
  int Dialogs(const RichiestaDialogs& r, QVariant& risultato) override {
    chiesti << r.capt;
    if (risposte.isEmpty()) return 2;
    const auto [esito, valore] = risposte.takeFirst();
    risultato = valore;
    return esito;
  }
  void ImpostazioniConnessione(const QString&, const QString&, const QString&) override {}
  void OperazioneSuFinestra(int quale, const QVariant& parametri) override {
    finestre << qMakePair(quale, parametri);
  }
};

// Registers the scripted dialogs on the data module; the module owns them.
inline DialoghiScheda& RegistraDialoghi(Ambiente& a) {
  auto d = std::make_unique<DialoghiScheda>();
  DialoghiScheda& r = *d;
  a.dm().registra<IFinestreDM>(std::move(d));
  return r;
}

inline void PreparaScheda(Ambiente& a) {
  RegistraServiziAnagrafiche(a.dm());
  RegistraServiziFatturaElettronica(a.dm());
  RegistraServiziDocumenti(a.dm());
  RegistraServiziPrezzi(a.dm());
  a.Esegui("insert into SOGGETTI (PROGRESSIVO, RAGSOC) values (70, 'Rossi')");
  a.interazione().messaggi.clear();
}

// A row of one piece at that price, VAT 022, posted.
inline void RigaProva(TDMDocumento_RK& doc, double prezzo = 100) {
  MemTable& r = *doc.TMemDett();
  ASSERT_TRUE(r.Append());
  r.SetValue("DESCRIZIONE", "voce");
  r.SetValue("QTA", 1);
  r.SetValue("PREZZO", prezzo);
  r.SetValue("CODIVAART", "022");
  ASSERT_TRUE(r.Post()) << r.UltimoErrore().toStdString();
}

}  // namespace orv::test
