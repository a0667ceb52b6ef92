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
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "core/datamodule/TDM_RK.h"
#include "platform/CanaleProgramma.h"
#include "platform/FormatoItaliano.h"

namespace {

void Riga(const QJsonObject& o) {
  std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

std::optional<QDate> Data(const QString& testo) {
  QDate d = QDate::fromString(testo.trimmed(), Qt::ISODate);
  if (!d.isValid()) {
    const std::optional<QDate> it = orv::leggiData(testo.trimmed());
    if (it) d = *it;
  }
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orv_messaggio_kq"));
  QTextStream err(stderr);
  const char* uso =
      "uso: orv_messaggio_kq invia '{\"nreg\":N,\"data\":\"dd/mm/yyyy\"}'\n"
      "     orv_messaggio_kq ascolta <secondi>\n";
  const QStringList a = QCoreApplication::arguments().mid(1);
  if (a.size() != 2) {
    err << uso;
    return 2;
  }
  if (a.at(0) == QLatin1String("invia")) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(a.at(1).toUtf8(), &e);
    const QJsonObject o = d.object();
    const QJsonValue nreg = o.value("nreg");
    const std::optional<QDate> data = Data(o.value("data").toString());
    if (e.error != QJsonParseError::NoError || !d.isObject() || !nreg.isDouble() ||
        nreg.toDouble() != static_cast<double>(static_cast<qint64>(nreg.toDouble())) || !data) {
      err << "Richiesta non valida: servono \"nreg\" intero e \"data\".\n" << uso;
      return 2;
    }
    const bool inviato =
        orv::TDM_RK::InviaMessaggio_KQ(static_cast<qint64>(nreg.toDouble()), *data);
    Riga(QJsonObject{{"inviato", inviato}});
    return 0;
  }
  if (a.at(0) == QLatin1String("ascolta")) {
    bool ok = false;
    const int secondi = a.at(1).toInt(&ok);
    if (!ok || secondi <= 0) {
      err << uso;
      return 2;
    }
    orv::CanaleProgramma canale;
    if (!canale.ascolta(QString::fromLatin1(orv::ClasseFinestraLudrafin))) {
      err << "Impossibile ascoltare come " << orv::ClasseFinestraLudrafin
          << ": un'altra finestra è già in ascolto.\n";
      return 1;
    }
    QObject::connect(&canale, &orv::CanaleProgramma::messaggioRicevuto,
                     [](quint32 tipo, const QByteArray& dati) {
                       Riga(QJsonObject{{"tipo", static_cast<qint64>(tipo)},
                                        {"esadecimale", QString::fromLatin1(dati.toHex())}});
                     });
    Riga(QJsonObject{{"in_ascolto", true}});
    QTimer::singleShot(secondi * 1000, &app, &QCoreApplication::quit);
    return app.exec();
  }
  err << uso;
  return 2;
}
