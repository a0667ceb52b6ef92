// orv_messaggio_kq: the registration message between the main program and the accounting
// program, without either.
//
//   orv_messaggio_kq invia '{"nreg":123,"data":"15/03/2024"}'
//     sends it as the main data module does; {"inviato":true|false}
//   orv_messaggio_kq ascolta <secondi>
//     listens as the accounting program's window, prints {"in_ascolto":true}, then one line
//     {"tipo":n,"esadecimale":"…"} per message received, until the seconds are over
//
// Exit 0 done, 1 refused (another window already listens), 2 bad arguments.
#include <QCoreApplication>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <optional>

#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/CanaleProgramma.h"

namespace {

namespace st = orv::strumento;

void Riga(const QJsonObject& o) { st::ScriviJson(o); }


}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orv_messaggio_kq"));
  st::Strumento strumento(
      QStringLiteral("orv_messaggio_kq"),
      QStringLiteral("uso: orv_messaggio_kq invia '{\"nreg\":N,\"data\":\"dd/mm/yyyy\"}'\n"
                     "     orv_messaggio_kq ascolta <secondi>"),
      {});
  if (const auto fine = strumento.Leggi(QCoreApplication::arguments().mid(1))) return *fine;
  const QStringList a = strumento.Posizionali();
  if (a.size() != 2) return strumento.Sbagliato();
  if (a.at(0) == QLatin1String("invia")) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(a.at(1).toUtf8(), &e);
    const QJsonObject o = d.object();
    const QJsonValue nreg = o.value("nreg");
    const std::optional<QDate> data = st::LeggiData(o.value("data").toString());
    if (e.error != QJsonParseError::NoError || !d.isObject() || !nreg.isDouble() ||
        nreg.toDouble() != static_cast<double>(static_cast<qint64>(nreg.toDouble())) || !data)
      return strumento.Sbagliato(
          QStringLiteral("Richiesta non valida: servono \"nreg\" intero e \"data\"."));
    const bool inviato =
        orv::TDM_RK::InviaMessaggio_KQ(static_cast<qint64>(nreg.toDouble()), *data);
    Riga(QJsonObject{{"inviato", inviato}});
    return 0;
  }
  if (a.at(0) == QLatin1String("ascolta")) {
    bool ok = false;
    const int secondi = a.at(1).toInt(&ok);
    if (!ok || secondi <= 0) return strumento.Sbagliato();
    orv::CanaleProgramma canale;
    if (!canale.ascolta(QString::fromLatin1(orv::ClasseFinestraLudrafin)))
      return st::Rifiuta(
          QStringLiteral("Impossibile ascoltare come %1: un'altra finestra è già in ascolto.")
              .arg(QString::fromLatin1(orv::ClasseFinestraLudrafin)));
    QObject::connect(&canale, &orv::CanaleProgramma::messaggioRicevuto,
                     [](quint32 tipo, const QByteArray& dati) {
                       Riga(QJsonObject{{"tipo", static_cast<qint64>(tipo)},
                                        {"esadecimale", QString::fromLatin1(dati.toHex())}});
                     });
    Riga(QJsonObject{{"in_ascolto", true}});
    QTimer::singleShot(secondi * 1000, &app, &QCoreApplication::quit);
    return app.exec();
  }
  return strumento.Sbagliato();
}
