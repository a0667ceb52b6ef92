// The window opener: registered codes, component names carried by the registration, the frame
// host's names, and the gate.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

#include "core/ui/ApriFinestre.h"
#include "core/ui/TWRicarichi_RK.h"

namespace {

using orv::ApriFinestre;
using orv::TWRicarichi_RK;
using orv::VoceFinestra;

struct CasoNome {
  int quale;
  QVariant parametri;
  const char* nome;
};
// Prints the code alone, so the two cases of code 140 look alike in a failure message and are told
// apart by their index.
void PrintTo(const CasoNome& c, std::ostream* os) { *os << c.quale; }

class NomeComponente : public ::testing::TestWithParam<CasoNome> {};

TEST_P(NomeComponente, DelFrameDalCodiceEDaiParametri) {
  EXPECT_EQ(TWRicarichi_RK::NomeComponente(GetParam().quale, GetParam().parametri).toStdString(),
            GetParam().nome);
}

// Each code reads its own place in the list: 45 takes the third item, 7, and 101 the sixth, 12.
// Texts are cleaned for 140: "caldaia a-gas/2" is put in capitals, loses the space and the slash
// but keeps the hyphen, giving "CALDAIAA-GAS2"; "Tè 1" loses the accented letter too and leaves
// "T1". The unknown code 999 gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Codici, NomeComponente,
    ::testing::Values(CasoNome{42, {}, "WScadenzario_Dinamico"},
                      CasoNome{45, QVariantList{0, 0, 7}, "WInventario_Dinamico_7"},
                      CasoNome{101, QVariantList{0, 0, 0, 0, 0, 12}, "W_MOVMAG_PROVENIENZA_12"},
                      CasoNome{140, QVariantList{0, "caldaia a-gas/2"}, "PAGINA_IMPIANTITIPOCALDAIAA-GAS2"},
                      CasoNome{140, QVariantList{0, "Tè 1"}, "PAGINA_IMPIANTITIPOT1"},
                      CasoNome{161, QVariantList{"ab_", "c d"}, "CatFamScontiAB_CD"},
                      CasoNome{171, QVariantList{"X1"}, "PagEtRisc_X1"},
                      CasoNome{999, {}, ""}));

// An entry that makes a plain widget and names it from prefix, code and parameters. Both lambdas
// keep the bare pointers, so the counter and the prefix must outlive the entry; the counter may be
// null when nobody counts.
VoceFinestra voce(int* create, const char* nome) {
  VoceFinestra v;
  v.crea = [create](int, const QVariant&) {
    if (create) ++*create;
    return new QWidget;
  };
  v.nome = [nome](int quale, const QVariant& p) {
    return QString::fromLatin1(nome) + QString::number(quale) + p.toString();
  };
  return v;
}

TEST(ApriFinestre, TrovaLaFinestraApertaInveceDiCrearne) {
  ApriFinestre a;
  int create = 0;
  a.registra(42, voce(&create, "Scadenze_"));
  QWidget* w1 = a.OperazioneSuFinestra(42, "x");
  // The same code and parameters give the same name, "Scadenze_" + "42" + "x", and it is by this
  // name that the open window is found.
  QWidget* w2 = a.OperazioneSuFinestra(42, "x");
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(create, 1);
  // The name the registration gave for the code and its parameters.
  EXPECT_EQ(w1->objectName(), "Scadenze_42x");
  // Asking for a name makes no window: the count is still 1 here and reaches 2 only with the
  // opening below.
  EXPECT_EQ(a.NomeComponente(42, "y"), "Scadenze_42y");
  // Other parameters, another name: another window.
  EXPECT_NE(a.OperazioneSuFinestra(42, "y"), w1);
  EXPECT_EQ(create, 2);
  EXPECT_EQ(a.OperazioneSuFinestra(77), nullptr);  // unknown code: nothing
  EXPECT_EQ(a.NomeComponente(77, {}), "");
  // Deleted behind the opener's back. The next call must notice that the window is gone and not
  // return the old pointer.
  delete w1;  // a window that went away is made anew
  EXPECT_NE(a.OperazioneSuFinestra(42, "x"), nullptr);
  EXPECT_EQ(create, 3);
}

TEST(ApriFinestre, IlCancelloPuoFermare) {
  ApriFinestre a;
  VoceFinestra v = voce(nullptr, "Riordini");
  // A gate that says no ends the call with null.
  v.prima = [](int, const QVariant&) { return false; };
  a.registra(44, v);
  EXPECT_EQ(a.OperazioneSuFinestra(44), nullptr);
}

// A code with steps of its own: after its gate, with the code's parameters; the opener keeps
// nothing.
TEST(ApriFinestre, UnCodiceConPassiPropriDopoIlCancello) {
  ApriFinestre a;
  bool si = false;
  QList<QVariant> visti;
  // Neither crea nor nome is set: for such an entry the opener runs passi and returns null, even
  // when all went well. The caller cannot tell this from a refusal by the result.
  VoceFinestra v;
  v.prima = [&si](int, const QVariant&) { return si; };
  v.passi = [&visti](int quale, const QVariant& p) { visti << quale << p; };
  a.registra(60, v);
  EXPECT_EQ(a.OperazioneSuFinestra(60, "x"), nullptr);
  EXPECT_TRUE(visti.isEmpty());
  si = true;
  EXPECT_EQ(a.OperazioneSuFinestra(60, "x"), nullptr);
  // One code and one parameter in the list: the steps ran once, and only for the call that passed
  // the gate.
  EXPECT_EQ(visti, (QList<QVariant>{60, "x"}));
  EXPECT_EQ(a.trova(QString()), nullptr);
}

// Two codes sharing a name, the second expecting a dialog: the open plain window is refused.
TEST(ApriFinestre, UnaFinestraDiAltraClasseERifiutata) {
  orv::InterazioneRegistrata io;
  // While this object lives, messages go to io, where the test can read them, and not to a real
  // message box.
  orv::InterazioneTemporanea attiva(io);
  ApriFinestre a;
  a.registra(20, voce(nullptr, "Stessa"));
  VoceFinestra d = voce(nullptr, "Stessa");
  // A fixed name, equal to what code 20 builds with the parameter "0": "Stessa" + "20" + "0". The
  // two codes therefore meet on one window.
  d.nome = [](int, const QVariant&) { return QStringLiteral("Stessa200"); };
  // The class the found window must have. The one opened by code 20 is a plain QWidget, so code 21
  // gets null and an error naming both the window and the class.
  d.classe = &QDialog::staticMetaObject;
  a.registra(21, d);
  QWidget* w = a.OperazioneSuFinestra(20, "0");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(a.OperazioneSuFinestra(21), nullptr);
  ASSERT_EQ(io.messaggi.size(), 1);
  EXPECT_EQ(io.messaggi[0].tipo, orv::TMErrore);
  EXPECT_TRUE(io.messaggi[0].testo.contains("Stessa200")) << io.messaggi[0].testo.toStdString();
  EXPECT_TRUE(io.messaggi[0].testo.contains("QDialog"));
  EXPECT_EQ(a.trova("Stessa200"), w);  // left as it was
}

// A window made hidden to run one of its commands: made once, never shown, command each time.
TEST(ApriFinestre, FinestraNascostaConComando) {
  ApriFinestre a;
  int create = 0, comandi = 0;
  VoceFinestra v = voce(&create, "Articoli");
  v.nascosta = true;
  // The command runs at both calls, on the new window and on the one found again, and the widget
  // must be hidden each time.
  v.azione = [&comandi](QWidget* w, int, const QVariant&) {
    EXPECT_FALSE(w->isVisible());
    ++comandi;
  };
  a.registra(21, v);
  QWidget* w = a.OperazioneSuFinestra(21);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(a.OperazioneSuFinestra(21), w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(create, 1);
  EXPECT_EQ(comandi, 2);
}

// The gate is asked also when the window is open: "No" leaves it as it was, not shown.
TEST(ApriFinestre, IlCancelloValeAncheConLaFinestraAperta) {
  ApriFinestre a;
  bool si = true;
  int domande = 0;
  VoceFinestra v = voce(nullptr, "Riordini");
  v.prima = [&](int, const QVariant&) {
    ++domande;
    return si;
  };
  a.registra(44, v);
  QWidget* w = a.OperazioneSuFinestra(44);
  ASSERT_NE(w, nullptr);
  // Hidden by hand, so that a wrong show by the refused call below would be seen.
  w->hide();
  si = false;
  EXPECT_EQ(a.OperazioneSuFinestra(44), nullptr);
  EXPECT_FALSE(w->isVisible());
  // Once for the opening and once for the refused call: finding the window open does not spare the
  // question.
  EXPECT_EQ(domande, 2);
}

// Modal windows are made anew each time and gone when exec returns.
TEST(ApriFinestre, LaModaleGiraConExecEPoiSparisce) {
  ApriFinestre a;
  int create = 0, eseguite = 0;
  VoceFinestra v;
  v.crea = [&create](int, const QVariant&) -> QWidget* {
    ++create;
    return new QDialog;
  };
  v.nome = [](int, const QVariant&) { return QStringLiteral("WParametri"); };
  // Both flags together: the dialog runs its own loop, and no earlier window is looked for by
  // name.
  v.modale = v.sempreNuova = true;
  a.registra(11, v);
  for (int volta = 0; volta < 2; ++volta) {
    // Must be set before the call, which blocks inside exec until the dialog closes. The timer
    // fires within that loop, finds the active dialog and rejects it; without this the call would
    // not return.
    QTimer::singleShot(0, [&eseguite] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        EXPECT_EQ(d->objectName(), "WParametri");
        ++eseguite;
        d->reject();
      }
    });
    // Null also after a normal run, since the dialog no longer exists when the call returns.
    EXPECT_EQ(a.OperazioneSuFinestra(11), nullptr);
  }
  EXPECT_EQ(create, 2);
  EXPECT_EQ(eseguite, 2);
  EXPECT_EQ(a.trova("WParametri"), nullptr);
}

struct CasoParametri {
  int quale;
  QVariant dati;
  QVariant attesi;
};
void PrintTo(const CasoParametri& c, std::ostream* os) { *os << c.quale; }

class ParametriFinestra : public ::testing::TestWithParam<CasoParametri> {};

// Checks the table that puts a code's fixed parameters in place of those the caller passed.
TEST_P(ParametriFinestra, IlCodiceSostituisceIParametri) {
  EXPECT_EQ(orv::TDM_RK::ParametriFinestra(GetParam().quale, GetParam().dati), GetParam().attesi);
}

// One input for all cases, so differences come from the code alone. 80 ignores it and gives 1; 152
// keeps the first item, giving {"IMPIANTO", 55}; 42 and 140 pass the list on unchanged.
const QVariant kDati = QVariantList{55, "x"};
INSTANTIATE_TEST_SUITE_P(
    Tabella, ParametriFinestra,
    ::testing::Values(CasoParametri{80, kDati, 1},
                      CasoParametri{120, kDati, QVariantList{"", "S", "S"}},
                      CasoParametri{141, kDati, QVariantList{"TUTTICLIENTI", ""}},
                      CasoParametri{150, kDati, QVariantList{"TIPICI", 0}},
                      CasoParametri{151, kDati, QVariantList{"TUTTICLIENTI", 0}},
                      CasoParametri{152, kDati, QVariantList{"IMPIANTO", 55}},
                      CasoParametri{180, kDati, QVariantList{0, 0, ""}},
                      CasoParametri{42, kDati, kDati},
                      CasoParametri{140, kDati, kDati}));

struct CasoDecimali {
  double valore;
  const char* formato;
};
void PrintTo(const CasoDecimali& c, std::ostream* os) { *os << c.valore; }

class SettaDecimali : public ::testing::TestWithParam<CasoDecimali> {};

TEST_P(SettaDecimali, IlFormatoMostraLeCifreDecimaliDelValore) {
  EXPECT_EQ(orv::TDM_RK::SettaDecimali(GetParam().valore).toStdString(), GetParam().formato);
}

INSTANTIATE_TEST_SUITE_P(
    Valori, SettaDecimali,
    ::testing::Values(CasoDecimali{12.5, "#,##0.00"}, CasoDecimali{1.2345, "#,##0.0000"},
                      CasoDecimali{0.00001, "#,##0.00000"}, CasoDecimali{1.23045, "#,##0.00000"},
                      CasoDecimali{1.2304, "#,##0.0000"}, CasoDecimali{1.001, "#,##0.000"},
                      CasoDecimali{1.000004, "#,##0.00"}, CasoDecimali{1234567.123, "#,##0.000"},
                      CasoDecimali{-3.14159, "#,##0.00"}, CasoDecimali{0, "#,##0.00"}));

// Text that is no number and an empty variant must still give a usable format, the same as for
// zero.
TEST(SettaDecimali, UnValoreNonNumericoDaDueDecimali) {
  EXPECT_EQ(orv::TDM_RK::SettaDecimali(QStringLiteral("abc")), "#,##0.00");
  EXPECT_EQ(orv::TDM_RK::SettaDecimali(QVariant()), "#,##0.00");
}

}  // namespace
