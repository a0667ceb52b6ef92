// The e-invoicing bridge as the main program sees it: four functions that take the service's
// address and credentials first and answer XML. No service is reached: a sent invoice gets an
// "OK" with a serial made from its content, its states are one "INVIATA", no received invoice
// exists. A parameter that is not an array of at least the three first elements raises.
#include <QCryptographicHash>
#include <QDate>
#include <QString>
#include <QVariant>
#include <stdexcept>

#include "bridges/RegistroSostituti/RegistroSostituti.h"
#include "platform/PontiAbi.h"

ORV_REGISTRA_CARICAMENTO("UFEOV")

namespace {

constexpr char kBase[] = "UFEOV";

QVariantList parametri(const char* funzione, const QVariant* p) {
  orv::sostituti::RegistraChiamata(kBase, funzione, orv::sostituti::JsonDa(*p));
  if (p->typeId() != QMetaType::QVariantList || p->toList().size() < 3)
    throw std::invalid_argument("parametri");
  return p->toList();
}

QString testo(const QVariantList& l, int i) {
  return i < l.size() ? l.at(i).toString() : QString();
}

}  // namespace

ORV_ESPORTA void FTPASENDDOCUMENT(QString* risposta, const QVariant* p) {
  const QVariantList l = parametri("FTPASENDDOCUMENT", p);
  const QString xml = testo(l, 3);
  if (testo(l, 1).isEmpty() || xml.trimmed().isEmpty()) {
    *risposta = QStringLiteral(
        "<risposta><codice>KO</codice><descrizione>Credenziali o documento mancanti"
        "</descrizione></risposta>");
    return;
  }
  const QByteArray impronta =
      QCryptographicHash::hash(xml.toUtf8(), QCryptographicHash::Sha256).toHex().left(7);
  const qulonglong seriale = impronta.toULongLong(nullptr, 16);
  *risposta =
      QStringLiteral("<risposta><codice>OK</codice><seriale>%1</seriale></risposta>").arg(seriale);
}

ORV_ESPORTA void FTPAREADACTIVEDOCUMENT(QString* risposta, const QVariant* p) {
  const QVariantList l = parametri("FTPAREADACTIVEDOCUMENT", p);
  if (testo(l, 3).trimmed().isEmpty()) {
    *risposta = QStringLiteral("<risposta><array_lista></array_lista></risposta>");
    return;
  }
  *risposta = QStringLiteral(
                  "<risposta><array_lista><lista><seriale>%1</seriale><stato>INVIATA</stato>"
                  "<data>%2</data></lista></array_lista></risposta>")
                  .arg(testo(l, 3).toHtmlEscaped(), QDate::currentDate().toString(Qt::ISODate));
}

ORV_ESPORTA void FTPAREADLISTPASSIVEDOCUMENTS(QString* risposta, const QVariant* p) {
  parametri("FTPAREADLISTPASSIVEDOCUMENTS", p);
  *risposta = QStringLiteral("<risposta><array_lista></array_lista></risposta>");
}

ORV_ESPORTA void FTPAREADPASSIVEDOCUMENT(QString* risposta, const QVariant* p) {
  const QVariantList l = parametri("FTPAREADPASSIVEDOCUMENT", p);
  *risposta = QStringLiteral(
                  "<risposta><Codice>KO</Codice><Descrizione>Documento %1 non trovato"
                  "</Descrizione></risposta>")
                  .arg(testo(l, 3).toHtmlEscaped());
}
