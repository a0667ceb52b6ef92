// The menu's quote import offscreen with the real choice dialogs, answered by keys and clicks as
// a user answers them: the job code typed, the structure and the split picked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/bindings/ComandiIntegrazione.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/TWDialogs_RK.h"
#include "einvoice/PreventivoXQ5.h"
#include "tests/einvoice/FixturePreventivo.h"
#include "tests/einvoice/SupportoFatturaPA.h"

namespace orv::test {
namespace {

// What a dialog showed, and what the user did in it.
struct Dialogo {
  QString titolo;
  QStringList voci;      // the captions of its options
  QString predefinita;   // the option checked when it opened, or the text proposed
};

class ImportazioneConFinestre : public ::testing::Test {
 protected:
  void SetUp() override {
    a.sql("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, NUMERAZIONE) values "
          "('OFF', 'OFFERTA', 'OFF', 'OFF') matching (CODICE)");
    a.p.dm().registra<IFinestreDM>(std::make_unique<FinestreDM_RK>(a.p.dm()));
    // The subject list is a window of the master data: a stand-in picks the customer.
    a.p.dm().registra<ISelezioneSoggetti>(std::make_unique<SoggettoScelto>(a.p.dm(), 5));
    a.p.dm().CreaArticoliAutomatico = false;
    Testa t;
    t.trasporto_costo = "100";
    t.trasporto_prezzo = "150";
    file = ScriviPreventivo(a.p.cartella(), "villa", t,
                            {M("01.02.05"), O("01.02.05", "2"), M("01.03.01"), M("02.01.01")});
  }
  // Runs the menu's command; `azioni[i]` acts on the i-th dialog shown, then it is confirmed
  // (or cancelled when the action answers false).
  void Esegui(const QList<std::function<bool(TWDialogs_RK&)>>& azioni) {
    QTimer guardia;
    // A guarded pointer: the next dialog may be built where the last one was.
    QPointer<QWidget> ultimo;
    guardia.setInterval(20);
    QObject::connect(&guardia, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TWDialogs_RK*>(QApplication::activeModalWidget());
      if (!d || d == ultimo || !d->isVisible()) return;
      ultimo = d;
      Dialogo visto{d->windowTitle(), {}, {}};
      for (QRadioButton* r : d->findChildren<QRadioButton*>()) {
        visto.voci << r->text();
        if (r->isChecked()) visto.predefinita = r->text();
      }
      if (auto* e = d->findChild<QLineEdit*>(); e && e->isVisible()) visto.predefinita = e->text();
      const int i = int(dialoghi.size());
      dialoghi << visto;
      const bool conferma = i < azioni.size() && azioni.at(i)(*d);
      QTest::mouseClick(conferma ? d->BConferma() : d->BAnnulla(), Qt::LeftButton);
    });
    guardia.start();
    a.p.dm().ChiudiTabelleXQ5();
    ComandiIntegrazione(a.p.dm()).ImportazionePreventivoXQ5(file);
    guardia.stop();
  }
  static bool Digita(TWDialogs_RK& d, const QString& testo) {
    auto* e = d.findChild<QLineEdit*>();
    if (!e) return false;
    e->selectAll();
    QTest::keyClicks(e, testo);
    return true;
  }
  static bool Scegli(TWDialogs_RK& d, const QString& voce) {
    for (QRadioButton* r : d.findChildren<QRadioButton*>())
      if (r->text() == voce) {
        // On the round mark: a short caption leaves the button's middle empty.
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
        return r->isChecked();
      }
    return false;
  }
  ImportazionePreventivoXQ5& importazione() {
    return dynamic_cast<ImportazionePreventivoXQ5&>(*a.p.dm().registrato<IImportazionePreventivi>());
  }

  Archivio a{true};
  QString file;
  QList<Dialogo> dialoghi;
};

TEST_F(ImportazioneConFinestre, TreSceltePoiUnDocumentoPerCommessa) {
  Esegui({[](TWDialogs_RK& d) { return Digita(d, "villa"); },
          [](TWDialogs_RK& d) { return Scegli(d, "Commessa / sottocomm. liv. 1 / sottocomm. liv. 2"); },
          [](TWDialogs_RK& d) { return Scegli(d, "In parti uguali "); }});
  ASSERT_EQ(dialoghi.size(), 3);
  EXPECT_EQ(dialoghi.at(0).titolo.toStdString(), "Codice commessa principale");
  EXPECT_EQ(dialoghi.at(0).predefinita.toStdString(), "MAIN");  // the head's job code
  EXPECT_EQ(dialoghi.at(1).titolo.toStdString(), "Seleziona struttura commessa/sottocommesse");
  EXPECT_EQ(dialoghi.at(1).voci, StruttureXQ5());
  EXPECT_EQ(dialoghi.at(1).predefinita.toStdString(), "Commessa unica");
  EXPECT_EQ(dialoghi.at(2).titolo.toStdString(),
            "Imposta modalità di ripartizione spese generali/progettazione/etc...");
  EXPECT_EQ(dialoghi.at(2).voci, RipartizioniXQ5());
  EXPECT_EQ(dialoghi.at(2).predefinita.toStdString(), "In base all'importo dei lavori");
  EXPECT_EQ(importazione().Documenti().size(), 3);
  EXPECT_EQ(a.p.valore("select count(*) from CANTIERI where CODICECOMPLETO starting with 'VILLA'").toInt(), 6);
  // Each save asks, as the window's save does, about the free rows without a VAT code.
  ASSERT_EQ(a.p.interazione.messaggi.size(), 3);
  for (const auto& m : a.p.interazione.messaggi) EXPECT_TRUE(m.testo.contains("aliquota nulla"));
}

TEST_F(ImportazioneConFinestre, AnnullaSullaStrutturaNienteScritto) {
  const int documenti = a.p.valore("select count(*) from DOCT").toInt();
  Esegui({[](TWDialogs_RK& d) { return Digita(d, "villa"); },
          [](TWDialogs_RK&) { return false; }});
  EXPECT_EQ(dialoghi.size(), 2);
  EXPECT_EQ(a.p.valore("select count(*) from CANTIERI").toInt(), 0);
  EXPECT_EQ(a.p.valore("select count(*) from DOCT").toInt(), documenti);
  EXPECT_TRUE(importazione().Documenti().isEmpty());
}

}  // namespace
}  // namespace orv::test
