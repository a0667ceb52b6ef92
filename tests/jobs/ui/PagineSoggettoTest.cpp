// The subject card's pages that host the job windows' and the finance windows' frames, registered
// as the program registers them: each page made once, named as the card names it, and showing
// only the subject's own jobs, contracts, plants, visits, documents, movements, deadlines and
// orders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTabWidget>
#include <functional>

#include "apps/Orvilant_RK/PagineSoggetto.h"
#include "documents/RegistraDocumenti.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "finance/ui/TFrameEvasioneOrdini_RK.h"
#include "finance/ui/TFrameMovMag_RK.h"
#include "finance/ui/TFrameScadenze_RK.h"
#include "jobs/ui/TFrameAlberoCantieri_RK.h"
#include "jobs/ui/TFrameElencoContratti.h"
#include "jobs/ui/TFrameElencoImpianti.h"
#include "jobs/ui/TFrameScadManut.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "masterdata/ui/TWSoggetto_RK.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "tests/jobs/SupportoCommesse.h"
#include "tests/jobs/SupportoImpianti.h"

namespace {

using namespace orv;
using namespace orv::test;

// The member pointer passed by the caller fixes F and R, so one helper serves each frame that has
// a `Righe()` method. A null widget or one of another class fails the `qobject_cast` and gives an
// empty list, so a wrong frame shows up as a failed comparison, not a crash.
template <class F, class R>
QStringList Valori(QWidget* w, const QString& campo, R (F::*righe)() const) {
  QStringList l;
  if (auto* f = qobject_cast<F*>(w))
    for (const auto& r : (f->*righe)()) l << r.value(campo).toString();
  return l;
}

struct CasoPagina {
  // Also the suffix of the generated test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* nome;
  // Counted from 1: the test reads the expected caption at `tag - 1`, so tag 7 takes element 6 of
  // `CaptionPagine`.
  int tag;
  const char* frame;  // the component name
  // What the frame shows of the subject: ids, or the filter's caption.
  std::function<QStringList(QWidget*)> mostrati;
  // Compared as a whole list, so the order of the values and their number count too.
  QStringList attesi;
};
// GoogleTest finds this overload by its name and prints a failing case by its short name; the
// struct has no stream operator of its own.
void PrintTo(const CasoPagina& c, std::ostream* os) { *os << c.nome; }

class PagineSoggetto : public ::testing::TestWithParam<CasoPagina> {
 protected:
  // Subject 5 is the one whose card is opened. Subject 6 gets a job, a plant, a contract and a
  // document of its own, so a page that forgot to filter by subject would show 60, 40, 101 or 2 as
  // well.
  void SetUp() override {
    ASSERT_TRUE(DoRecordPredefiniti(p.db()));
    GeneratoriOltreLeChiavi(p);
    RegistraServiziAnagrafiche(p.dm());
    RegistraServiziDocumenti(p.dm());
    RegistraPagineSoggetto(p.dm());
    RegistraFinestreElenco(p.dm());  // with the movements and the orders
    RegistraFinestreScadenze(p.dm());
    InserisciSoggetto(p, 5, "ROSSI IMPIANTI");
    InserisciSoggetto(p, 6, "VERDI");
    for (const Commessa& c : {Commessa{50, 0, "50", 5}, Commessa{60, 0, "60", 6}}) InserisciCommessa(p, c);
    InserisciImpianto(p, {.id = 30, .cliente = 5});
    // A child of plant 30: the plants page must list it beside its parent, hence the expected
    // "30", "31".
    InserisciImpianto(p, {.id = 31, .padre = 30, .cliente = 5});
    InserisciImpianto(p, {.id = 40, .cliente = 6});
    InserisciContratto(p, 100, 5);
    InserisciContratto(p, 101, 6);
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, NUMERAZIONE, CANCELLATO) "
          "values ('ZFV', 'Fattura', 'VEN', 'ZFV', 'N')");
    const QDate oggi = QDate::currentDate();
    // The id serves as both PROGRESSIVO and NUMERO, and FILIDESTDOC ties the document to its
    // subject: document 1 to subject 5, document 2 to subject 6.
    for (const auto& [id, cliente] : {std::pair{1, 5}, std::pair{2, 6}})
      p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, DATAEMISS, FILIDESTDOC) "
            "values (?, 'ZFV', 'VEN', ?, ?, ?)",
            {id, id, oggi, cliente});
  }
  // The test leaves its card to this method, which also runs after a failed ASSERT. The fixture's
  // members are destroyed later, so the card goes while `p`, whose `dm()` it was built on, still
  // exists.
  void TearDown() override {
    // The cards are gathered before the first delete. If deleting one window destroys another in
    // the list, its QPointer turns null and the later delete does nothing.
    QList<QPointer<QWidget>> aperte;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TWSoggetto_RK*>(w)) aperte << w;
    for (const QPointer<QWidget>& w : aperte) delete w.data();
  }
  ProgrammaDM p;
};

TEST_P(PagineSoggetto, FrameDelSoggetto) {
  const CasoPagina& c = GetParam();
  auto* w = new TWSoggetto_RK(p.dm(), 5, "CLIENTE");
  w->show();
  // Goes through the card's own page choice, so the page and frame are looked up only after the
  // card has had the chance to make them.
  w->SceltaPaginaClick(c.tag);
  QWidget* pagina = w->Pagina(c.tag);
  ASSERT_TRUE(pagina);
  EXPECT_EQ(w->RaccoglitorePagine()->currentWidget(), pagina);
  EXPECT_EQ(w->RaccoglitorePagine()->tabText(w->RaccoglitorePagine()->currentIndex()),
            TWSoggetto_RK::CaptionPagine.at(c.tag - 1));
  QWidget* f = w->Frame(c.tag);
  // Stops here on a missing frame, because the checks below dereference it.
  ASSERT_TRUE(f) << "the page hosts its frame";
  EXPECT_EQ(f->objectName(), c.frame);
  EXPECT_EQ(f->parentWidget(), pagina);
  // The case's own function reads the frame, so this one line checks ids, a caption or parameters,
  // depending on the page.
  EXPECT_EQ(c.mostrati(f), c.attesi);
  // Chosen again: the same page and frame.
  const int pagine = w->RaccoglitorePagine()->count();
  // The tab count and the frame pointer are both compared: an equal count alone would miss a frame
  // rebuilt inside the same tab.
  w->SceltaPaginaClick(c.tag);
  EXPECT_EQ(w->RaccoglitorePagine()->count(), pagine);
  EXPECT_EQ(w->Frame(c.tag), f);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, PagineSoggetto,
    ::testing::Values(
        CasoPagina{"commesse", 7, "FrameCommesse",
                   [](QWidget* f) { return Valori(f, "ID", &TFrameAlberoCantieri_RK::Righe); }, {"50"}},
        CasoPagina{"contratti", 8, "FrameContratti",
                   [](QWidget* f) { return Valori(f, "PROGRESSIVO", &TFrameElencoContratti::Righe); }, {"100"}},
        CasoPagina{"impianti", 9, "FrameImpianti",
                   [](QWidget* f) { return Valori(f, "ID", &TFrameElencoImpianti::Righe); }, {"30", "31"}},
        CasoPagina{"interventi", 10, "FrameScadManut_Cli_5",
                   [](QWidget* f) {
                     // No visits are inserted in the set-up, so this page is judged by its filter
                     // caption. The caption carries the first ten characters of the name: "ROSSI
                     // IMPIANTI" gives "ROSSI IMPI".
                     auto* s = qobject_cast<TFrameScadManut*>(f);
                     return s ? QStringList{s->Filtro()->text()} : QStringList();
                   },
                   {"FILTRA ELEMENTI DEL CLIENTE: ROSSI IMPI"}},
        CasoPagina{"documenti", 11, "FrameElencoDoc",
                   [](QWidget* f) {
                     QStringList l;
                     // The document list is read row by row from its dataset, since this frame is
                     // not read through `Valori`. A frame of another type leaves the list empty,
                     // which differs from the expected "1".
                     if (auto* d = qobject_cast<TFrameElencoDocumenti_RK*>(f))
                       for (int r = 0; r < d->elenco().TDoc.RecordCount(); ++r)
                         l << d->elenco().TDoc.ValoreRiga(r, d->elenco().TDoc.FindField("PROGRESSIVO")).toString();
                     return l;
                   },
                   {"1"}},
        CasoPagina{"movimenti", 6, "FrameMovMag",
                   [](QWidget* f) {
                     // There are no movements in the set-up, so the check is on the parameters the
                     // card handed over: the subject's id and full name, with the item left at 0.
                     auto* m = qobject_cast<TFrameMovMag_RK*>(f);
                     if (!m) return QStringList();
                     const ParametriMovimenti& p = m->movimenti().parametri;
                     return QStringList{QString::number(p.cliente), QString::number(p.articolo), p.rs_cliente};
                   },
                   {"5", "0", "ROSSI IMPIANTI"}},
        CasoPagina{"scadenze", 12, "FrameScadenzeCli",
                   [](QWidget* f) {
                     auto* s = qobject_cast<TFrameScadenze_RK*>(f);
                     return s ? QStringList{QString::number(s->Soggetto())} : QStringList();
                   },
                   {"5"}},
        CasoPagina{"ordini", 13, "FrameOrdini",
                   [](QWidget* f) {
                     auto* o = qobject_cast<TFrameEvasioneOrdini_RK*>(f);
                     if (!o) return QStringList();
                     // As with the movements, the parameters are checked and not the rows: subject
                     // 5 and item 0.
                     const ParametriEvasione& p = o->evasione().parametri;
                     return QStringList{QString::number(p.soggetto), QString::number(p.articolo)};
                   },
                   {"5", "0"}}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
