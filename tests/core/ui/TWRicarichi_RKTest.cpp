/*
 * Checks the host window that carries one frame per window code: its look, its stored position,
 * its reuse and its closing. A test registers a trial frame for a code, then opens the host
 * through the module's opener or calls InitFrameRicarichi on one of its own, and inspects the
 * frame the host created. Open hosts are found among the application's top-level windows, so each
 * test must start with none left over from the one before. Questions are modal, so their answer is
 * set up with a timer before the call that raises them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/ui/MostraMessaggio.h"
#include "platform/IniFile.h"

namespace {

// The host's texts as the user reads them.
constexpr char kCaptionDesign[] = "Impostazione di ricarichi per il calcolo dei prezzi di vendita";
constexpr char kDomandaPendenti[] =
    "Ci sono operazioni non confermate.\nSi desidera salvare inserimenti/modifiche pendenti?";

using orv::RegistroFrame;
using orv::TWRicarichi_RK;

// Built without a connector, since no test here needs a database. The grid folder is placed inside
// the temporary user folder, so stored positions never mix between tests.
struct Ambiente {
  QTemporaryDir programma, utente;
  std::unique_ptr<orv::TDMSkin> skin;
  std::unique_ptr<orv::TDM_RK> dm;

  Ambiente() {
    skin = std::make_unique<orv::TDMSkin>(utente.path());
    dm = std::make_unique<orv::TDM_RK>(skin.get(), programma.path(), utente.path());
    dm->registra<orv::IFinestreDM>(std::make_unique<orv::FinestreDM_RK>(*dm));
    dm->Cartella_Griglie = QDir(utente.path()).filePath("Griglie");
  }
  ~Ambiente() {
    // Several tests end with a host still open, and the next ones count the hosts of the whole
    // process, so the teardown must leave none behind.
    dm.reset();
    QApplication::processEvents();
  }
  // One file per window code: 42 gives _POS_WINQUALE_42.txt.
  QString filePosizione(int quale) const {
    return QDir(dm->Cartella_Griglie).filePath(QStringLiteral("_POS_WINQUALE_%1.txt").arg(quale));
  }
};

// A frame as a later subsystem makes it: parented to the host, initialised with the parameters.
class FrameDiProva : public QLabel, public orv::IFrameModifiche {
 public:
  // The host becomes the Qt parent, so it owns the frame and deletes it. The parameters are kept
  // to be compared later.
  FrameDiProva(QWidget* host, QVariant parametri) : QLabel(host), parametri(std::move(parametri)) {}
  bool ModifichePendenti() const override { return pendenti; }
  // Saving and discarding both clear the pending flag, as a real frame would, and count the calls
  // so a test can tell which of the two was used. Saving always reports success here.
  bool SalvaModifiche() override {
    ++salvataggi;
    pendenti = false;
    return true;
  }
  void AnnullaModifiche() override {
    ++annullamenti;
    pendenti = false;
  }
  QVariant parametri;
  bool pendenti = false;
  int salvataggi = 0, annullamenti = 0;
};

// Makes the code openable with a trial frame. The optional counter is kept as a pointer by the
// registered function, so it has to live as long as the module can create frames.
int registraProva(orv::TDM_RK& dm, int quale, int* creati = nullptr) {
  RegistroFrame::di(dm).registra(quale, [creati](TWRicarichi_RK& host, int, const QVariant& p) {
    if (creati) ++*creati;
    return new FrameDiProva(&host, p);
  });
  return quale;
}

// Hidden hosts are included, because the top-level list does not depend on visibility. Tests use
// this to tell a hidden window from a freed one.
QList<TWRicarichi_RK*> hostAperti() {
  QList<TWRicarichi_RK*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<TWRicarichi_RK*>(w)) out << h;
  return out;
}

// Presses the button of the next message dialog; the caption is kept.
void rispondi(int indice, QString* testo = nullptr) {
  // The message dialog blocks its caller, so this must be called before the action that raises it.
  // The timer then fires inside the dialog's event loop.
  auto* t = new QTimer();
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, [t, indice, testo] {
    orv::TWMessaggio* m = orv::MessaggioAperto();
    // Not open yet: the timer keeps running and tries again after 5 ms.
    if (!m) return;
    t->stop();
    t->deleteLater();
    // The text is copied before the button is pressed, because the press closes the dialog.
    if (testo) *testo = m->testo();
    m->premi(indice);
  });
  t->start();
}

// ---- caption, size and frame name of every code ----------------------------------------------

struct CasoAspetto {
  // The expected look for a code. An empty caption or a zero size means that the code sets none of
  // its own.
  int quale;
  QVariantList parametri;
  const char* caption;
  int larghezza, altezza;
  const char* frame;
};
void PrintTo(const CasoAspetto& c, std::ostream* os) { *os << "codice " << c.quale; }

class Aspetto : public ::testing::TestWithParam<CasoAspetto> {};

TEST_P(Aspetto, CaptionDimensioneENomeDelFrame) {
  const CasoAspetto& c = GetParam();
  // A static function, so the whole table can be checked without making a window. The last
  // argument is the base for the frame name of the discount codes: it comes back as
  // CatFamSconti00.
  const auto a = TWRicarichi_RK::AspettoPerCodice(c.quale, c.parametri, "CatFamSconti");
  EXPECT_EQ(a.caption, QString::fromUtf8(c.caption));
  EXPECT_EQ(a.larghezza, c.larghezza);
  EXPECT_EQ(a.altezza, c.altezza);
  EXPECT_EQ(a.nomeFrame, QString::fromUtf8(c.frame));
}

// An invalid QVariant, for list places without a value.
const QVariant v;
// Several captions are built from the parameters. Code 43 takes its fifth one as it is, 140 turns
// TIPICI and IDRAULICA round into "Settore: IDRAULICA - TIPICI", 161 quotes the first and 162 the
// second. The unknown code 999 gets the design size 664x524 and no frame name.
INSTANTIATE_TEST_SUITE_P(
    Codici, Aspetto,
    ::testing::Values(
        CasoAspetto{41, {}, "", 0, 0, "FrameRicarichi"},
        CasoAspetto{42, {}, "Gestione scadenze", 1024, 500, "FrameScadenze"},
        CasoAspetto{43, {"0", "0", 0, v, "Procedura semiautomatica di evasione ordini"},
                    "Procedura semiautomatica di evasione ordini", 1024, 500,
                    "FrameEvasioneOrdini"},
        CasoAspetto{130, {}, "Rapporti di intervento", 1024, 650, "FrameElencoDocumenti"},
        CasoAspetto{110, {7}, "Seleziona commessa/sottocommessa", 1024, 500,
                    "FrameCommesseSottocommesse"},
        CasoAspetto{140, {"TIPICI", "IDRAULICA"}, "Settore: IDRAULICA - TIPICI", 1024, 600,
                    "FrameImpianti"},
        CasoAspetto{160, {}, "Categorie merc. clienti / Sconti da applicare (generale)", 1024,
                    500, "CatFamSconti00"},
        CasoAspetto{161, {"EDIL", "F01"},
                    "Sconti da applicare a clienti di categ. merceol.:\"EDIL\"", 1024, 500,
                    "CatFamSconti00"},
        CasoAspetto{162, {"", "F01"}, "Sconti relativi alla fam. di sconto: \"F01\"", 1024, 500,
                    "CatFamSconti00"},
        CasoAspetto{171, {"123", "FAT 5/2024"},
                    "Pagamenti e riscossioni su documento: FAT 5/2024", 1024, 500,
                    "FramePagamentiRiscossioni"},
        CasoAspetto{180, {0, 0, v}, "Scadenze su contratti/manutenzioni", 1024, 700,
                    "FrameScadManut00"},
        CasoAspetto{999, {}, "", 664, 524, ""}));

// ---- hosts opened through the window opener ---------------------------------------------------

TEST(TWRicarichi_RK, DueAperturePerLoStessoCodiceDannoUnSoloHost) {
  Ambiente a;
  int creati = 0;
  registraProva(*a.dm, 42, &creati);
  a.dm->OperazioneSuFinestra(42, 1);
  // The second request finds the host by its code and must neither build a second frame nor a
  // second window.
  a.dm->OperazioneSuFinestra(42, 1);
  const auto host = hostAperti();
  ASSERT_EQ(host.size(), 1);
  EXPECT_EQ(creati, 1);
  TWRicarichi_RK* h = host.first();
  EXPECT_EQ(h->objectName(), "WScadenzario_Dinamico");
  EXPECT_EQ(h->windowTitle(), "Gestione scadenze");
  EXPECT_EQ(h->size(), QSize(1024, 500));
  EXPECT_EQ(h->Quale, 42);
  ASSERT_NE(h->frame(), nullptr);
  EXPECT_EQ(h->frame()->objectName(), "FrameScadenze");
  EXPECT_EQ(h->frame()->parentWidget(), h);
  // The cast is valid because registraProva registered the only maker of frames for this code.
  EXPECT_EQ(static_cast<FrameDiProva*>(h->frame())->parametri, QVariant(1));
  EXPECT_TRUE(h->isVisible());
}

// Neither code has a registered frame. That 42 has a known caption and size is not enough to open
// a window.
TEST(TWRicarichi_RK, CodiceSenzaFrameNonApreNulla) {
  Ambiente a;
  a.dm->OperazioneSuFinestra(42, 1);
  a.dm->OperazioneSuFinestra(77, 1);
  EXPECT_TRUE(hostAperti().isEmpty());
}

// Every code with a frame opens through the opener, except the one its caller shows modally.
TEST(TWRicarichi_RK, ApertiDalGestoreFinestre) {
  for (const int quale : {41, 43, 51, 100, 110, 111, 141, 162, 171, 180}) {
    // A new environment for each code, so that no host or registration is carried over to the
    // next.
    Ambiente a;
    registraProva(*a.dm, quale);
    a.dm->OperazioneSuFinestra(quale, 1);
    EXPECT_EQ(hostAperti().size(), quale == 110 ? 0 : 1) << quale;
    for (TWRicarichi_RK* h : hostAperti()) h->close();
    // Closing only schedules the deletion. Deferred deletions wait for a running event loop, which
    // a test does not have, so they are delivered by hand; otherwise the next count would include
    // this host.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(TWRicarichi_RK, MemorizzaPosizioneEIlNuovoHostSiApreLi) {
  Ambiente a;
  registraProva(*a.dm, 42);
  a.dm->OperazioneSuFinestra(42, 1);
  TWRicarichi_RK* h = hostAperti().value(0);
  ASSERT_NE(h, nullptr);
  // The place and the size all differ from the defaults, so each stored key can be traced to its
  // value: T is the y, L the x, H the height and W the width.
  h->move(100, 50);
  h->resize(700, 300);
  EXPECT_EQ(h->azioneMemorizza()->text(), "Memorizza posizione");
  EXPECT_EQ(h->azioneAnnulla()->text(), "Annulla memorizzazione della posizione");
  h->azioneMemorizza()->trigger();
  orv::IniFile ini(a.filePosizione(42));
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("POSIZIONE", "T", ""), "50");
  EXPECT_EQ(ini.valore("POSIZIONE", "L", ""), "100");
  EXPECT_EQ(ini.valore("POSIZIONE", "H", ""), "300");
  EXPECT_EQ(ini.valore("POSIZIONE", "W", ""), "700");

  // Becomes null by itself when the host is destroyed, which a plain pointer would not show.
  const QPointer<TWRicarichi_RK> vecchio(h);
  h->close();  // freed on close
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(hostAperti().isEmpty());
  // The old host is gone, so the next one is a new window (the allocator may well give it the
  // freed address: comparing the two pointers proves nothing).
  ASSERT_TRUE(vecchio.isNull());

  a.dm->OperazioneSuFinestra(42, 1);
  TWRicarichi_RK* nuovo = hostAperti().value(0);
  ASSERT_NE(nuovo, nullptr);
  EXPECT_EQ(nuovo->pos(), QPoint(100, 50));
  EXPECT_EQ(nuovo->size(), QSize(1024, 500));  // the kind's fixed size wins over the stored one

  // True means that the command was handled here; the stored file is then gone.
  EXPECT_TRUE(nuovo->WMSysCommand(1026));  // "Annulla memorizzazione della posizione"
  EXPECT_FALSE(QFile::exists(a.filePosizione(42)));
  EXPECT_FALSE(nuovo->WMSysCommand(61536));  // any other command: default handling
}

// The content is written to the position file as it stands, so a case can hold incomplete or
// unreadable values.
struct CasoPosizione {
  const char* nome;
  const char* contenuto;
  QPoint atteso;
};
void PrintTo(const CasoPosizione& c, std::ostream* os) { *os << c.nome; }

class PosizioneSalvata : public ::testing::TestWithParam<CasoPosizione> {};

TEST_P(PosizioneSalvata, ApplicataAlNuovoHost) {
  const CasoPosizione& c = GetParam();
  Ambiente a;
  QDir().mkpath(a.dm->Cartella_Griglie);
  QFile f(a.filePosizione(41));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(c.contenuto);
  f.close();
  TWRicarichi_RK h(*a.dm);
  // A starting place that no file contains, so a coordinate that was left alone can be told from
  // one that was applied.
  h.move(300, 200);
  registraProva(*a.dm, 41);
  // Called directly, without the opener, so the position is applied by this method alone.
  h.InitFrameRicarichi(41, QVariant());
  EXPECT_EQ(h.pos(), c.atteso);
}

// T and L are handled separately. A left of -30 becomes 0, so the window is not lost beyond the
// edge; a missing L keeps x at 300; and text that is not a number, or an empty value, leaves the
// coordinate as it was.
INSTANTIATE_TEST_SUITE_P(
    File, PosizioneSalvata,
    ::testing::Values(
        CasoPosizione{"completa", "[POSIZIONE]\nT=20\nL=40\nH=300\nW=500\n", QPoint(40, 20)},
        CasoPosizione{"sinistra_negativa", "[POSIZIONE]\nT=20\nL=-30\n", QPoint(0, 20)},
        CasoPosizione{"solo_alto", "[POSIZIONE]\nT=70\n", QPoint(300, 70)},
        CasoPosizione{"illeggibile", "[POSIZIONE]\nT=abc\nL=\n", QPoint(300, 200)}));

// Code 41 sets no size of its own, so the stored 444x333 is kept. This is the opposite of code 42
// above, where the fixed size wins.
TEST(TWRicarichi_RK, DimensioneDiDesignConservaQuellaMemorizzata) {
  Ambiente a;
  QDir().mkpath(a.dm->Cartella_Griglie);
  orv::IniFile ini(a.filePosizione(41));
  ini.impostaValore("POSIZIONE", "T", "10");
  ini.impostaValore("POSIZIONE", "L", "10");
  ini.impostaValore("POSIZIONE", "H", "333");
  ini.impostaValore("POSIZIONE", "W", "444");
  ASSERT_TRUE(ini.salva());
  registraProva(*a.dm, 41);
  TWRicarichi_RK h(*a.dm);
  h.InitFrameRicarichi(41, QVariant());
  EXPECT_EQ(h.size(), QSize(444, 333));
  EXPECT_EQ(h.windowTitle(), QString::fromUtf8(kCaptionDesign));
}

// A host that already has its inventory frame ignores a second initialisation, even with different
// parameters. Otherwise the frame being worked on would be replaced.
TEST(TWRicarichi_RK, InventarioGiaPresenteNonCambiaNulla) {
  Ambiente a;
  int creati = 0;
  registraProva(*a.dm, 45, &creati);
  TWRicarichi_RK h(*a.dm);
  h.InitFrameRicarichi(45, QVariantList{true, false, 2024, QVariant()});
  QWidget* primo = h.frame();
  // Changed by hand, because a second pass through the caption code would overwrite it and so give
  // itself away.
  h.setWindowTitle("Inventario non consolidato anno: 2024");  // as the frame sets it
  h.InitFrameRicarichi(45, QVariantList{false, true, 2025, QVariant()});
  EXPECT_EQ(creati, 1);
  EXPECT_EQ(h.frame(), primo);
  EXPECT_EQ(h.windowTitle(), "Inventario non consolidato anno: 2024");
}

TEST(TWRicarichi_RK, CodiceSconosciutoLasciaIlDesign) {
  Ambiente a;
  TWRicarichi_RK h(*a.dm);
  h.InitFrameRicarichi(999, QVariant());
  EXPECT_EQ(h.frame(), nullptr);
  // The code is recorded even though no frame was made for it.
  EXPECT_EQ(h.Quale, 999);
  EXPECT_EQ(h.windowTitle(), QString::fromUtf8(kCaptionDesign));
  EXPECT_EQ(h.size(), QSize(664, 524));
}

TEST(TWRicarichi_RK, FabbisognoChiedeConfermaPrimaDiAprire) {
  Ambiente a;
  int creati = 0;
  registraProva(*a.dm, 44, &creati);
  QString domanda;
  // Button 0 is yes and button 1 is no. The refusal has to come before the frame is made, hence
  // the count of 0 below.
  rispondi(1, &domanda);  // No
  a.dm->OperazioneSuFinestra(44, 1);
  EXPECT_TRUE(domanda.startsWith("Verrà eseguito il calcolo del fabbisogno articoli."));
  EXPECT_EQ(creati, 0);
  rispondi(0);  // Sì
  a.dm->OperazioneSuFinestra(44, 1);
  EXPECT_EQ(creati, 1);
  ASSERT_EQ(hostAperti().size(), 1);
  TWRicarichi_RK* h = hostAperti().first();
  EXPECT_EQ(h->windowTitle(), "Creazione automatica ordini a fornitore");
  // Open already: the question comes again and "No" does not bring it forward.
  h->hide();
  domanda.clear();
  rispondi(1, &domanda);
  a.dm->OperazioneSuFinestra(44, 1);
  EXPECT_TRUE(domanda.startsWith("Verrà eseguito il calcolo del fabbisogno articoli."));
  EXPECT_FALSE(h->isVisible());
  // A yes shows the existing window again; the counts below prove that nothing new was created.
  rispondi(0);
  a.dm->OperazioneSuFinestra(44, 1);
  EXPECT_TRUE(h->isVisible());
  EXPECT_EQ(hostAperti().size(), 1);
  EXPECT_EQ(creati, 1);
}

// The frame gets the code's own parameters where the code replaces the caller's.
TEST(TWRicarichi_RK, IlFrameRiceveIParametriDelCodice) {
  for (const int quale : {80, 120, 152, 180, 42}) {
    Ambiente a;
    registraProva(*a.dm, quale);
    // The same caller data for each code, so any difference in what arrives comes from the code.
    const QVariant dati = QVariantList{7, "x"};
    a.dm->OperazioneSuFinestra(quale, dati);
    ASSERT_EQ(hostAperti().size(), 1) << quale;
    const auto* f = static_cast<FrameDiProva*>(hostAperti().first()->frame());
    // The expected value is taken from the module's own function, so this checks that the opener
    // passes its result on, not the table itself.
    EXPECT_EQ(f->parametri, orv::TDM_RK::ParametriFinestra(quale, dati)) << quale;
    if (quale == 42) {
      // Code 42 replaces nothing. Comparing with the raw data gives the loop one case that does
      // not rely on that function.
      EXPECT_EQ(f->parametri, dati);
    }
    for (TWRicarichi_RK* h : hostAperti()) h->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A sector with a blank and an accented letter still names the window with allowed characters.
TEST(TWRicarichi_RK, SettoreConAccentiEBlankDaUnNomeValido) {
  Ambiente a;
  registraProva(*a.dm, 140);
  a.dm->OperazioneSuFinestra(140, QVariantList{0, QStringLiteral("Tè 1")});
  ASSERT_EQ(hostAperti().size(), 1);
  const QString nome = hostAperti().first()->objectName();
  // From "Tè 1" only T1 remains: the accented letter and the blank are dropped, not replaced.
  EXPECT_EQ(nome, "PAGINA_IMPIANTITIPOT1");
  for (const QChar c : nome)
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || c.isDigit() || c == '_' || c == '-') << nome.toStdString();
}

// ---- closing a host with pending changes -------------------------------------------------------

struct CasoChiusura {
  const char* nome;
  int quale;
  int risposta;  // -1: nothing pending, no question
  bool restaVisibile;
  int salvataggi, annullamenti;
};
void PrintTo(const CasoChiusura& c, std::ostream* os) { *os << c.nome; }

class Chiusura : public ::testing::TestWithParam<CasoChiusura> {};

TEST_P(Chiusura, DomandaSuModifichePendenti) {
  const CasoChiusura& c = GetParam();
  Ambiente a;
  registraProva(*a.dm, c.quale);
  a.dm->OperazioneSuFinestra(c.quale, 1);
  TWRicarichi_RK* h = hostAperti().value(0);
  ASSERT_NE(h, nullptr);
  auto* f = static_cast<FrameDiProva*>(h->frame());
  // Set on the frame directly, as if the user had changed something.
  f->pendenti = c.risposta >= 0;
  QString domanda;
  // Set up before close, which does not return until the question is answered.
  if (c.risposta >= 0) rispondi(c.risposta, &domanda);
  h->close();
  // Delivers any pending deletion, so that the count below proves the host was really kept and not
  // just waiting to be freed.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (c.risposta >= 0) {
    EXPECT_EQ(domanda, QString::fromUtf8(kDomandaPendenti));
  }
  ASSERT_EQ(hostAperti().size(), 1);  // hidden, never freed
  EXPECT_EQ(h->isVisible(), c.restaVisibile);
  EXPECT_EQ(f->salvataggi, c.salvataggi);
  EXPECT_EQ(f->annullamenti, c.annullamenti);
  // The changes are still pending only when the closing was cancelled, which is also the only case
  // where the window stays visible.
  EXPECT_EQ(f->pendenti, c.restaVisibile);

  // The opener shows the same window again.
  a.dm->OperazioneSuFinestra(c.quale, 1);
  // Comparing addresses is sound here because the host was never freed.
  EXPECT_EQ(hostAperti().value(0), h);
  EXPECT_TRUE(h->isVisible());
}

// Saving and discarding both let the window close, with one call to the matching method and none
// to the other. Cancelling calls neither. With nothing pending, the host closes without a question
// and still is only hidden.
INSTANTIATE_TEST_SUITE_P(
    Host, Chiusura,
    ::testing::Values(CasoChiusura{"primanota_si", 80, 0, false, 1, 0},
                      CasoChiusura{"primanota_no", 80, 1, false, 0, 1},
                      CasoChiusura{"primanota_annulla", 80, 2, true, 0, 0},
                      CasoChiusura{"sconti_annulla", 160, 2, true, 0, 0},
                      CasoChiusura{"sconti_niente_pendente", 161, -1, false, 0, 0}));

}  // namespace
