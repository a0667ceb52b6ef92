/*
 * Runs a print chosen by name from the command line, with no window, and saves it as text,
 * needle-printer bytes or PDF. EseguiStampaDaRiga checks the arguments, opens the data module,
 * sets up the page model and calls the function found in the StampeNominate map, which fills the
 * StampaTesto. The output goes to a QSaveFile that is committed only after a final print's marks
 * are written. The result goes to stdout as one JSON line and messages go to stderr, so a calling
 * program can read them apart.
 */
#include "accounting/books/print/StampeNominate.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <cstdio>

#include "accounting/books/accounts/PianoDeiConti.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/vat/Bollati.h"
#include "accounting/books/vat/ControlliIva.h"
#include "accounting/core/TDM.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

namespace {

// An empty reason was already told where it arose.
void errore(const QString& testo) {
  if (!testo.isEmpty()) std::fprintf(stderr, "%s\n", testo.toUtf8().constData());
}

// Empty text or trailing characters, as in "12a", give nullopt; spaces around the number are
// accepted.
std::optional<int> intero(const QString& t) {
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> booleano(const QString& t) {
  const QString s = t.trimmed();
  if (s.compare("True", Qt::CaseInsensitive) == 0 || s == "1" || s.compare("S", Qt::CaseInsensitive) == 0)
    return true;
  if (s.compare("False", Qt::CaseInsensitive) == 0 || s == "0" || s.compare("N", Qt::CaseInsensitive) == 0)
    return false;
  return std::nullopt;
}

// The page model from name=value; false on a value that is not of its kind.
bool applicaParametri(StampaTesto& s, const QMap<QString, QString>& p, QString* motivo) {
  // The order of the arrays ties each index to its setting: 0 to 4 are StampaP1 to StampaP5, and
  // in the second loop 0 to 3 are StampaP6 to StampaP9. Reordering them would put values into the
  // wrong fields.
  int* interi[] = {&s.StampaP1, &s.StampaP2, &s.StampaP3, &s.StampaP4, &s.StampaP5};
  bool* booleani[] = {&s.StampaP6, &s.StampaP7, &s.StampaP8, &s.StampaP9};
  for (int i = 0; i < 5; ++i) {
    const QString nome = QStringLiteral("StampaP%1").arg(i + 1);
    if (!p.contains(nome)) continue;
    const auto v = intero(p[nome]);
    // Index 2 is StampaP3, the lines per page: zero or less is refused because pages are cut by
    // that number. The other four take any integer.
    if (!v || (i == 2 && *v < 1)) {
      *motivo = "Valore non valido per " + nome + ": " + p[nome];
      return false;
    }
    *interi[i] = *v;
  }
  for (int i = 0; i < 4; ++i) {
    const QString nome = QStringLiteral("StampaP%1").arg(i + 6);
    if (!p.contains(nome)) continue;
    const auto v = booleano(p[nome]);
    if (!v) {
      *motivo = "Valore non valido per " + nome + ": " + p[nome];
      return false;
    }
    *booleani[i] = *v;
  }
  return true;
}

}  // namespace

// With StampaP3 = 72, StampaP4 = 6, no top margin and the company header, the head takes 6 lines
// and 60 rows fit. So righe=60 gives one page and righe=61 two; righe=0 still gives one page with
// only its head.
bool StampaProva(StampaTesto& s, const ContestoStampa& c, QString* motivo) {
  const auto righe = intero(c.parametri.value("righe", "0"));
  if (!righe || *righe < 0) {
    if (motivo) *motivo = "Valore non valido per righe: " + c.parametri.value("righe");
    return false;
  }
  const int anno = Periodo::Anno(c.periodo);
  auto testa = [&] {
    s.StampaIntestazioni();
    s.Writeln(s.TestoPagina(anno));
  };
  s.NuovaStampa();
  testa();
  for (int i = 1; i <= *righe; ++i) {
    // The test comes before the row is written, so a print ending exactly on the last usable line
    // does not open another page.
    if (s.ControlloFinePagina()) {
      s.StampaMargineInferiore();
      testa();
    }
    s.Writeln(QStringLiteral("Riga %1").arg(i));
  }
  if (c.parametri.value("chiusura") == QLatin1String("asterisco"))
    s.ChiudiPaginaAsterisco();
  else
    s.ChiudiPaginaVuoto();
  return true;
}

// The map is built at the first call and the same one is returned afterwards, which is why
// iterators from two calls can be compared.
const QMap<QString, FunzioneStampa>& StampeNominate() {
  static const QMap<QString, FunzioneStampa> stampe{
      {QStringLiteral("prova"), StampaProva},
      {QStringLiteral("piano-dei-conti"), StampaPianoDeiConti},
      {QStringLiteral("registro-iva"), StampaRegistroIva},
      {QStringLiteral("giornale"), StampaGiornaleBollato},
      {QStringLiteral("resoconto-iva"), StampaResocontoIva},
      {QStringLiteral("mastri"), StampaMastri},
      {QStringLiteral("scheda"), StampaScheda},
      {QStringLiteral("partite-aperte"), StampaPartiteAperteNominata},
      {QStringLiteral("controllo-congruita"), StampaControlloCongruita},
      {QStringLiteral("registrazioni-doppie"), StampaRegistrazioniDoppie},
      {QStringLiteral("registrazioni-non-chiuse"), StampaRegistrazioniNonChiuse},
      {QStringLiteral("bilancio-verifica"), StampaBilancioVerificaNominata},
      {QStringLiteral("bilancio"), StampaBilancioNominata},
      {QStringLiteral("risconti"), StampaRiscontiNominata},
      {QStringLiteral("registro-cespiti"), StampaRegistroCespitiNominata},
      {QStringLiteral("scheda-cespite"), StampaSchedaCespiteNominata},
  };
  return stampe;
}

int EseguiStampaDaRiga(const QStringList& argomenti) {
  QStringList posizionali;
  QMap<QString, QString> parametri;
  QString anno, mesi;
  for (int i = 0; i < argomenti.size(); ++i) {
    const QString& a = argomenti[i];
    if (a == QLatin1String("--anno") || a == QLatin1String("--mesi")) {
      if (i + 1 >= argomenti.size()) {
        errore("Manca il valore di " + a);
        return 2;
      }
      (a == QLatin1String("--anno") ? anno : mesi) = argomenti[++i];
    } else if (posizionali.size() >= 3 && a.contains('=')) {
      // Pairs are recognised only after the third positional argument, so a folder or file name
      // containing "=" stays positional. "conto=A=B" keeps "A=B" as its value, and a repeated name
      // keeps the last one given.
      parametri.insert(a.section('=', 0, 0), a.section('=', 1));
    } else {
      posizionali << a;
    }
  }
  if (posizionali.size() != 3) {
    errore("Uso: LudrafinRK --stampa <cartella> <stampa> <file> [nome=valore ...] "
           "[--anno AAAA] [--mesi M1-M2]");
    return 2;
  }
  PeriodoScelto periodo;
  if (!Periodo::DaArgomenti(anno, mesi, &periodo)) {
    errore("Anno o mesi non validi.");
    return 2;
  }
  const auto stampa = StampeNominate().constFind(posizionali[1]);
  if (stampa == StampeNominate().cend()) {
    errore("Stampa sconosciuta: " + posizionali[1]);
    return 2;
  }
  const QString formato = parametri.value("formato", "testo");
  if (formato != QLatin1String("testo") && formato != QLatin1String("aghi") &&
      formato != QLatin1String("pdf")) {
    errore("Formato sconosciuto: " + formato);
    return 2;
  }
  InterazioneRegistrata io;
  io.eco = [](const QString& t) { errore(t); };
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(posizionali[0]).absolutePath());
    dm.AfterCreate();
    dm.Periodo = periodo;
    StampaTesto s;
    // The stored settings come first and the command line second, so that a parameter wins over
    // the setting of the same name.
    s.LeggiImpostazioni(dm);
    QString motivo;
    if (!applicaParametri(s, parametri, &motivo)) {
      errore(motivo);
      return 2;
    }
    s.Intestazione = IntestazioneDitta::Leggi(dm);
    Bollatura bollatura;
    if (!stampa.value()(s, ContestoStampa{&dm, periodo, parametri, &bollatura}, &motivo)) {
      errore(motivo);
      return 1;
    }
    // A print declares itself final by filling chiavePagina; when it stays empty, no marks are
    // written and the shorter JSON line is printed.
    const bool effettiva = !bollatura.chiavePagina.isEmpty();
    const QString file = posizionali[2];
    QSaveFile uscita(file);
    bool ok = uscita.open(QIODevice::WriteOnly);
    if (ok && formato == QLatin1String("pdf")) {
      // The writer lives only inside this block, so it is gone before uscita is committed.
      QPdfWriter pdf(&uscita);
      pdf.setTitle(QStringLiteral("Stampa documento"));
      pdf.setPageSize(QPageSize(QPageSize::A4));
      ok = s.Dipingi(pdf, s.Righe());
    } else if (ok) {
      const QByteArray dati = formato == QLatin1String("aghi") ? s.BytesAghi(s.Righe()) : s.BytesTesto();
      ok = uscita.write(dati) == dati.size();
    }
    if (!ok) {
      errore("Impossibile scrivere " + file + ": " + uscita.errorString());
      return 1;
    }
    // The marks go on the book only when the print itself is ready to be kept.
    if (effettiva) {
      QString rifiuto;
      if (!bollatura.Scrivi(dm, &rifiuto)) {
        // When the marks are refused the pending output is dropped, and the target path stays as
        // it was.
        uscita.cancelWriting();
        errore(rifiuto);
        return 1;
      }
    }
    if (!uscita.commit()) {
      errore("Impossibile scrivere " + file + ": " + uscita.errorString());
      return 1;
    }
    if (effettiva) {
      std::printf("{\"righe\":%d,\"prima_pagina\":%d,\"ultima_pagina\":%d,\"bollate\":%d,"
                  "\"pagina_successiva\":%d}\n",
                  static_cast<int>(s.Righe().size()), s.PrimaPagina(), s.UltimaPagina(),
                  bollatura.Righe(), bollatura.paginaSuccessiva);
      std::fflush(stdout);
      return 0;
    }
    // With StampaP5 = 10 and three closed pages this reports pages 11 to 13.
    std::printf("{\"righe\":%d,\"prima_pagina\":%d,\"ultima_pagina\":%d}\n",
                static_cast<int>(s.Righe().size()), s.PrimaPagina(), s.UltimaPagina());
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& e) {
    // An exception before the commit also discards the QSaveFile's pending output as it goes out
    // of scope, so no partial print is left at the target.
    errore(QString::fromUtf8(e.what()));
    return 1;
  }
}

}  // namespace orv::contabilita
