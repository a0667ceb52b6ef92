/*
 * Turns each line of standard input into a call on the price-list library or its window and prints
 * one JSON answer for it. ChiamateListini installs a recording interaction and runs the event
 * loop, while a second thread reads the lines and hands them over one at a time. Sessione parses a
 * line and dispatches on its first element, so widgets and data module are used on the loop's
 * thread. The recorder is shared by the whole run, and each answer carries the messages belonging
 * to its own call.
 */
#include "apps/Orvilant_RK/ChiamateListini.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "apps/tools/strumento/ChiamateListini.h"
#include "apps/tools/strumento/Json.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"

namespace orv {
namespace {

namespace st = orv::strumento;

// Searched again at every call, so no pointer survives from one line to the next. Null when no
// top-level widget has the name, or when the one that has it is not a QMainWindow.
QMainWindow* Finestra() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("TWMainListini")) return qobject_cast<QMainWindow*>(w);
  return nullptr;
}

QJsonArray Rettangolo(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Reduces rich text to what a reader sees: "<b>3</b> righe" becomes "3 righe".
QString Semplice(const QString& html) {
  QTextDocument d;
  d.setHtml(html);
  return d.toPlainText();
}

// Widgets are found by object name: renaming one does not break the build, its values just go
// missing or fall back to false, 0 or empty. Without a window the answer holds `esiste` alone.
QJsonObject StatoFinestra() {
  QJsonObject r;
  QMainWindow* w = Finestra();
  r.insert("esiste", w != nullptr);
  if (!w) return r;
  r.insert("visibile", w->isVisible());
  r.insert("titolo", w->windowTitle());
  r.insert("geometria", Rettangolo(w->geometry()));
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  r.insert("area_lavoro", s ? Rettangolo(s->availableGeometry()) : QJsonArray());
  QJsonArray pagine;
  auto* pager = w->findChild<QTabWidget*>(QStringLiteral("PaginaPrinc"));
  QWidget* attiva = nullptr;
  if (pager) {
    // Hidden tabs are skipped, so a position in `pagine` is not a tab index: with the second of
    // three tabs hidden, the third is at 1 here and at 2 in the pager.
    for (int i = 0; i < pager->count(); ++i)
      if (pager->isTabVisible(i)) pagine.append(pager->tabText(i));
    r.insert("pagina_attiva", pager->currentIndex() >= 0 ? pager->tabText(pager->currentIndex())
                                                         : QString());
    attiva = pager->currentWidget();
  }
  r.insert("pagine", pagine);
  QJsonObject avanzamento;
  const auto* pannello = w->findChild<QWidget*>(QStringLiteral("AdvPanel2"));
  const auto* etichetta = w->findChild<QLabel*>(QStringLiteral("cxLabel1"));
  const auto* barra = w->findChild<QProgressBar*>(QStringLiteral("cxProgressBar1"));
  // isVisibleTo ignores whether the window itself is shown, so progress is reported even while the
  // window is hidden.
  avanzamento.insert("visibile", pannello && pannello->isVisibleTo(w));
  if (etichetta) avanzamento.insert("testo", etichetta->text());
  if (barra) {
    avanzamento.insert("valore", barra->value());
    avanzamento.insert("massimo", barra->maximum());
    avanzamento.insert("formato", barra->isTextVisible() ? barra->format() : QString());
  }
  r.insert("avanzamento", avanzamento);
  QJsonObject ricerca;
  const QWidget* frame = nullptr;
  // Searches the active page at every depth without stopping at the first match, so the last
  // FRAME_ widget found is the one described.
  if (attiva)
    for (const QWidget* f : attiva->findChildren<QWidget*>())
      if (f->objectName().startsWith(QLatin1String("FRAME_"))) frame = f;
  if (frame) {
    const auto* griglia = frame->findChild<QTableView*>(QStringLiteral("GrigliaListino"));
    const auto* stato = frame->findChild<QLabel*>(QStringLiteral("StatusBarra"));
    ricerca.insert("righe", griglia && griglia->model() ? griglia->model()->rowCount() : 0);
    // A frame without this dynamic property gives 0, as an invalid QVariant converts to 0.
    ricerca.insert("totale", frame->property("totale").toInt());
    ricerca.insert("stato", stato ? Semplice(stato->text()) : QString());
  }
  r.insert("ricerca", ricerca);
  return r;
}

// GoFunction is reached by name through the meta-object, so its name and its QVariant result and
// parameter types must match the window's declaration; otherwise invokeMethod returns false and
// `errore` is set. `risultato` is written in either case.
QJsonObject Comando(const QString& nome, const QJsonValue& par) {
  QJsonObject r;
  QMainWindow* w = Finestra();
  if (!w) {
    r.insert("risultato", QJsonValue::Null);
    r.insert("errore", QStringLiteral("La finestra dei listini non esiste."));
    return r;
  }
  QVariant risultato;
  try {
    if (!QMetaObject::invokeMethod(w, "GoFunction", Q_RETURN_ARG(QVariant, risultato),
                                   Q_ARG(QString, nome), Q_ARG(QVariant, st::VarianteDaJson(par)),
                                   Q_ARG(QVariant, QVariant())))
      r.insert("errore", QStringLiteral("GoFunction non raggiungibile."));
  } catch (const std::exception& e) {
    r.insert("errore", QString::fromLocal8Bit(e.what()));
  }
  r.insert("risultato", st::InJson(risultato));
  return r;
}

// Keeps only a reference to the recorder, which must outlive the session, but owns the data
// module, so library state carries over from one line to the next.
class Sessione {
 public:
  Sessione(const QString& cartella, InterazioneRegistrata& interazione)
      : interazione_(interazione), dm_(nullptr, cartella) {
    dm_.setInterazione(&interazione_);
    // The library is closed at the module's end as after a login.
    dm_.Logato = true;
  }

  // One line: its answer, and whether it could be read.
  QJsonObject riga(const QByteArray& testo, bool& leggibile) {
    QJsonParseError errore;
    const QJsonDocument doc = QJsonDocument::fromJson(testo, &errore);
    const QJsonArray a = doc.array();
    leggibile = doc.isArray() && !a.isEmpty() && a.at(0).isString();
    QJsonObject r;
    if (!leggibile) {
      // Valid JSON of the wrong shape leaves no parse error, so `[5]` or `[]` gets the second
      // text.
      r.insert("errore", QStringLiteral("Riga non leggibile: ") +
                             (errore.error != QJsonParseError::NoError
                                  ? errore.errorString()
                                  : QStringLiteral("serve un array [tipo, ...]")));
      return r;
    }
    // Taken before the call, so that the messages of earlier lines are not reported again.
    const qsizetype detti = interazione_.messaggi.size();
    const QString tipo = a.at(0).toString();
    // `["listini"]` without a name falls through to the unknown call; a missing PAR is accepted,
    // since at(2) past the end gives an undefined value.
    if (tipo == QLatin1String("listini") && a.size() >= 2) {
      r = st::ChiamataListini(dm_, a.at(1).toString(), a.at(2));
    } else if (tipo == QLatin1String("comando") && a.size() >= 2) {
      r = Comando(a.at(1).toString(), a.at(2));
    } else if (tipo == QLatin1String("finestra")) {
      r = StatoFinestra();
    } else if (tipo == QLatin1String("menu") && a.size() >= 2) {
      bool eseguito = false;
      if (QMainWindow* w = Finestra())
        QMetaObject::invokeMethod(w, "EseguiMenu", Q_RETURN_ARG(bool, eseguito),
                                  Q_ARG(QString, a.at(1).toString()));
      r.insert("eseguito", eseguito);
    } else if (tipo == QLatin1String("chiudi")) {
      // A window may refuse to close, hence the check on visibility afterwards; no window at all
      // counts as closed. Here `detti` is written even when empty.
      QMainWindow* w = Finestra();
      if (w) w->close();
      r.insert("chiusa", !w || !w->isVisible());
      r.insert("detti", st::Detti(interazione_, detti));
      return r;
    } else {
      // An unknown type counts as an unreadable line and so makes the exit code 2, but later lines
      // are still answered.
      leggibile = false;
      r.insert("errore", QStringLiteral("Chiamata sconosciuta: ") + tipo);
      return r;
    }
    const QJsonArray detto = st::Detti(interazione_, detti);
    if (!detto.isEmpty()) r.insert("detti", detto);
    return r;
  }

 private:
  InterazioneRegistrata& interazione_;
  TDM_RK dm_;
};

}  // namespace

bool ChiesteChiamateListini(const QStringList& argomenti) {
  return argomenti.contains(QStringLiteral("--chiamate-listini"));
}

// Must run on the thread of an existing QApplication, whose loop it starts. Returns 1 when the
// database engine cannot be prepared.
int ChiamateListini(const QStringList& argomenti) {
  QString cartella = cartellaProgramma();
  const qsizetype i = argomenti.indexOf(QStringLiteral("--cartella-programma"));
  if (i >= 0) {
    if (i + 1 >= argomenti.size()) {
      std::fprintf(stderr, "uso: Orvilant_RK --chiamate-listini [--cartella-programma DIR]\n");
      return 2;
    }
    cartella = QFileInfo(argomenti.at(i + 1)).absoluteFilePath();
  }
  // Read after the two-argument form, so this one wins when both are given. section keeps all that
  // follows the first equals sign: `--cartella-programma=/a=b` gives `/a=b`.
  for (const QString& a : argomenti.mid(1))
    if (a.startsWith(QLatin1String("--cartella-programma=")))
      cartella = QFileInfo(a.section('=', 1)).absoluteFilePath();
  if (preparaFirebirdEmbedded().isEmpty()) {
    std::fprintf(stderr, "Impossibile preparare il motore database incorporato.\n");
    return 1;
  }
  InterazioneRegistrata interazione;
  interazione.eco = ScriviSuErrori;
  const InterazioneTemporanea installata(interazione);
  int esito = 0;
  {
    // The inner block destroys the session and its data module while the recorder is still
    // installed.
    Sessione sessione(cartella, interazione);
    const auto gestisci = [&](const QByteArray& testo) {
      if (testo.isEmpty()) return;
      bool leggibile = true;
      const QJsonObject r = sessione.riga(testo, leggibile);
      if (!leggibile) esito = 2;
      std::printf("%s\n", QJsonDocument(r).toJson(QJsonDocument::Compact).constData());
      // Piped output is buffered in blocks: without the flush, a caller waiting for this answer
      // before sending its next line would wait forever.
      std::fflush(stdout);
    };
    // The lines come from a reader of their own; each one is answered on the loop's thread while
    // the reader waits, and between lines the loop handles whatever else arrives.
    std::thread lettore([&gestisci] {
      std::string riga;
      while (std::getline(std::cin, riga)) {
        const QByteArray testo = QByteArray::fromStdString(riga).trimmed();
        // Blocks until gestisci returns, which keeps answers in input order even if a call runs a
        // nested loop. It would deadlock if called from the loop's own thread.
        QMetaObject::invokeMethod(qApp, [&gestisci, testo] { gestisci(testo); },
                                  Qt::BlockingQueuedConnection);
      }
      // Queued after the last answer, at end of input; not blocking, so the reader can finish and
      // be joined.
      QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    // The reader uses gestisci by reference, so it must end before this block does; destroying an
    // unjoined std::thread would terminate the program.
    lettore.join();
  }
  return esito;
}

}  // namespace orv
