// The main program's bindings to the outside libraries and its e-mail sending, without any
// window, for reviewers and scripts:
//
//   orv_integrazioni chiamate [--cartella-programma DIR] [--archivio OVRK.FDB]
//     one JSON array per line of the standard input, all in one process (the libraries stay
//     loaded between lines as in the program):
//       ["listini", NAME, PAR]          -> risultato, caricata, listaGrossisti
//       ["ludrafin", NAME, [...]]       -> risultato, ruoli, righe (the temporary table)
//       ["fe", NAME, [...]]             -> risultato
//       ["contatti", NAME, P1, P2, P3]  -> risultato, nomi, valori
//       ["xmldataset", ELEMENT, XML]    -> risultato, righe or errore
//       ["mastrino", PROGRESSIVO]       -> risultato, newcsp, messaggi (stored into SOGGETTI;
//                                          needs --archivio)
//     one JSON object per line on the standard output; date-times ISO 8601.
//     Exit code 0, or 2 when a line could not be read (the other lines are still answered).
//
//   orv_integrazioni email (--impostazioni FILE | --archivio OVRK.FDB) --oggetto T
//                    --destinatario A [--allegato F] [--corpo T] [--cartella-programma DIR]
//     sends over SMTP only and prints {"inviato": B, "messaggi": [...]}; exit code 0 sent,
//     1 not sent, 2 bad arguments.
//
// The libraries are looked for in DIR (default: this program's folder), whose CFGDB.txt also
// names the accounting database and holds the key of stored passwords.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <iostream>
#include <string>

#include "apps/tools/strumento/ChiamateListini.h"
#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/bindings/InviaEmail.h"
#include "core/bindings/RuoliConti.h"
#include "core/bindings/XMLToDataSet.h"
#include "core/config/Configurazione.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace {

using namespace orv;

namespace st = orv::strumento;
using st::InJson;

QVariant variante(const QJsonValue& v) { return st::VarianteDaJson(v); }

QJsonArray testi(const QStringList& l) {
  QJsonArray a;
  for (const QString& s : l) a.append(s);
  return a;
}

void stampa(const QJsonObject& o) { st::ScriviJson(o); }

QJsonObject chiamata(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonArray& a,
                     bool& leggibile) {
  const QString tipo = a.at(0).toString();
  const QString nome = a.at(1).toString();
  QJsonObject r;
  const qsizetype detti = interazione.messaggi.size();
  if (tipo == QLatin1String("listini")) {
    r = st::ChiamataListini(dm, nome, a.at(2));
  } else if (tipo == QLatin1String("ludrafin")) {
    try {
      r.insert("risultato", InJson(dm.Lancia_DLL_Ludrafin(QString(), nome, variante(a.at(2)),
                                                          dm.TMemLudrafinTemporanea.get())));
    } catch (const ErroreXMLToDataSet& e) {
      r.insert("risultato", QJsonValue::Null);
      r.insert("errore", e.testo());
    }
    QJsonObject ruoli;
    for (const RuoliConti::Ruolo& ruolo : RuoliConti::Ruoli())
      ruoli.insert(QString::fromLatin1(ruolo.elemento), dm.*ruolo.campo);
    ruoli.insert("Protocollo_Automatico", dm.Protocollo_Automatico);
    r.insert("ruoli", ruoli);
    r.insert("righe", st::RigheJson(*dm.TMemLudrafinTemporanea));
  } else if (tipo == QLatin1String("fe")) {
    r.insert("risultato", InJson(dm.Lancia_DLL_FE(QString(), nome, variante(a.at(2)))));
  } else if (tipo == QLatin1String("contatti")) {
    r.insert("risultato",
             InJson(dm.Lancia_DLL_GoogleContacts(QString(), nome, variante(a.at(2)),
                                                 variante(a.at(3)), variante(a.at(4)))));
    r.insert("nomi", InJson(dm.v_fiels_gcontacts));
    r.insert("valori", InJson(dm.v_values_gcontacts));
  } else if (tipo == QLatin1String("xmldataset")) {
    MemTable tabella;
    r.insert("risultato", QJsonValue::Null);
    try {
      XMLToDataSet(a.at(2).toString(), nome, true, tabella);
      r.insert("righe", st::RigheJson(tabella));
    } catch (const ErroreXMLToDataSet& e) {
      r.insert("errore", e.testo());
    }
  } else if (tipo == QLatin1String("mastrino")) {
    r.insert("risultato", QJsonValue::Null);
    QStringList messaggi;
    QString newcsp;
    if (!dm.Connessione.isOpen()) {
      messaggi << QStringLiteral("Archivio non aperto: serve --archivio.");
    } else {
      QueryDataSet soggetto(dm.Connessione);
      soggetto.SetSQL(QStringLiteral("SELECT * FROM SOGGETTI WHERE PROGRESSIVO = :P0"));
      soggetto.SetParametro(QStringLiteral("P0"), a.at(1).toVariant().toLongLong());
      if (!soggetto.Open() || soggetto.IsEmpty())
        messaggi << QStringLiteral("Soggetto non trovato: ") + a.at(1).toVariant().toString();
      else
        dm.DoMastrinoCliFor(&messaggi, soggetto, newcsp, true, false);
    }
    r.insert("newcsp", newcsp);
    r.insert("messaggi", testi(messaggi));
  } else {
    leggibile = false;
    r.insert("errore", QStringLiteral("Tipo di chiamata sconosciuto: ") + tipo);
    return r;
  }
  // What the call said to the user (questions answered by their last button).
  const QJsonArray detto = st::Detti(interazione, detti);
  if (!detto.isEmpty()) r.insert("detti", detto);
  return r;
}

int chiamate(const st::Strumento& s, const QString& cartella, const QString& archivio) {
  InterazioneRegistrata interazione;
  InterazioneTemporanea installata(interazione);
  int esito = 0;
  {
    TDM_RK dm(nullptr, cartella);
    dm.setInterazione(&interazione);
    // The library steps of the module's end run as after a login.
    dm.Logato = true;
    if (!archivio.isEmpty()) {
      QString errore;
      if (!s.ApriArchivio(dm.Connessione, archivio, errore))
        return st::Rifiuta(errore, st::ArgomentiErrati);
    }
    std::string riga;
    while (!ArrestoSuSegnale::Richiesto() && std::getline(std::cin, riga)) {
      const QByteArray testo = QByteArray::fromStdString(riga).trimmed();
      if (testo.isEmpty()) continue;
      QJsonParseError errore;
      const QJsonDocument doc = QJsonDocument::fromJson(testo, &errore);
      bool leggibile = doc.isArray() && doc.array().size() >= 2 && doc.array().at(0).isString();
      QJsonObject risposta;
      if (leggibile)
        risposta = chiamata(dm, interazione, doc.array(), leggibile);
      else
        risposta.insert("errore", QStringLiteral("Riga non leggibile: ") +
                                      (errore.error != QJsonParseError::NoError
                                           ? errore.errorString()
                                           : QStringLiteral("serve un array [tipo, nome, ...]")));
      if (!leggibile) esito = 2;
      stampa(risposta);
    }
  }
  return esito;
}

int email(const st::Strumento& p, const QString& cartella) {
  InterazioneRegistrata interazione;
  const auto fine = [&interazione](bool inviato, int codice, const QString& errore = QString()) {
    QJsonArray messaggi;
    for (const auto& m : interazione.messaggi) messaggi.append(m.testo);
    if (!errore.isEmpty()) messaggi.append(errore);
    stampa(QJsonObject{{"inviato", inviato}, {"messaggi", messaggi}});
    return codice;
  };
  const bool conFile = p.Impostata("impostazioni"), conArchivio = p.Impostata("archivio");
  if (conFile == conArchivio || p.Valore("oggetto").isEmpty() || p.Valore("destinatario").isEmpty())
    return fine(
        false, 2,
        QStringLiteral("Uso: orv_integrazioni email (--impostazioni FILE | --archivio "
                       "OVRK.FDB) --oggetto T --destinatario A [--allegato F] [--corpo T]"));
  const QString configurazione = trovaFile(cartella, QString::fromLatin1(cfg::FileConfigurazione));
  ClientSmtp smtp;
  if (conFile) {
    if (!QFileInfo::exists(p.Valore("impostazioni")))
      return fine(false, 2,
                  QStringLiteral("File di impostazioni non trovato: ") + p.Valore("impostazioni"));
    const bool inviato = InviaEmail(nullptr, p.Valore("impostazioni"), &smtp, p.Valore("oggetto"),
                                    p.Valore("allegato"), p.Valore("destinatario"), false, false,
                                    p.Valore("corpo"), configurazione, interazione);
    return fine(inviato, inviato ? 0 : 1);
  }
  bool inviato = false;
  QString errore;
  {
    st::ConnessioneNominata connessione(QStringLiteral("orv_integrazioni_email"));
    QSqlDatabase& db = connessione.db();
    if (p.ApriArchivio(db, p.Valore("archivio"), errore)) {
      QueryDataSet parametri(db);
      parametri.SetSQL(QStringLiteral("SELECT * FROM PARAMETRI"));
      if (parametri.Open() && !parametri.IsEmpty())
        inviato = InviaEmail(&parametri, QString(), &smtp, p.Valore("oggetto"),
                             p.Valore("allegato"),
                             p.Valore("destinatario"), false, false, p.Valore("corpo"),
                             configurazione, interazione);
      else
        errore = QStringLiteral("Parametri azienda non trovati nell'archivio.");
      parametri.Close();
    }
  }
  if (!errore.isEmpty()) return fine(false, 2, errore);
  return fine(inviato, inviato ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Orvilant_RK"));
  st::Strumento p(
      QStringLiteral("orv_integrazioni"),
      QStringLiteral(
          "uso: orv_integrazioni chiamate [--cartella-programma DIR] [--archivio OVRK.FDB]\n"
          "     orv_integrazioni email (--impostazioni FILE | --archivio OVRK.FDB) --oggetto T "
          "--destinatario A [--allegato F] [--corpo T]"),
      st::TutteLeComuni,
      {{"archivio", "FILE", "main database (OVRK.FDB)"},
       {"impostazioni", "FILE", "mail settings file (section Posta)"},
       {"oggetto", "T", "subject (the document's name)"},
       {"destinatario", "A", "recipient address"},
       {"allegato", "F", "PDF to attach"},
       {"corpo", "T", "message body"}});
  if (const auto fine = p.Leggi(QCoreApplication::arguments().mid(1))) return *fine;
  const QStringList posizionali = p.Posizionali();
  const QString cartella = p.Impostata("cartella-programma")
                               ? p.CartellaProgramma()
                               : QDir(QCoreApplication::applicationDirPath()).absolutePath();
  if (preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD")).isEmpty())
    return st::Rifiuta(QStringLiteral("Impossibile preparare il motore database incorporato."),
                       st::ArgomentiErrati);
  // Waiting on its input, the tool ends on a signal through the watchdog's message and code.
  const ArrestoSuSegnale arresto(QStringLiteral("orv_integrazioni"));
  if (posizionali.size() == 1 && posizionali.first() == QLatin1String("chiamate"))
    return chiamate(p, cartella, p.Valore("archivio"));
  if (posizionali.size() == 1 && posizionali.first() == QLatin1String("email"))
    return email(p, cartella);
  return p.Sbagliato();
}
