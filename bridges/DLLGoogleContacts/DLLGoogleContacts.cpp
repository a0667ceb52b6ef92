// The contacts library as the main program sees it: an address book kept in memory while the
// library is loaded, with its labels and the contacts posted to it. No online service is
// reached. Every function answers an empty text on success.
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QXmlStreamWriter>

#include "bridges/RegistroSostituti/RegistroSostituti.h"
#include "platform/PontiAbi.h"

// Stands in for an online address book with one in-memory state shared by all the exported
// functions. Each call is first recorded with its arguments, then reads or changes that state, and
// leaves its answer in the caller's result variant. Labels and contacts added by one call are
// given back as XML by the later reading calls, until TERMINATE resets everything.
// CONNETTIARUBRICA answers with a fixed address-book name.
ORV_REGISTRA_CARICAMENTO("DLLGoogleContacts")

namespace {

constexpr char kBase[] = "DLLGoogleContacts";
constexpr char kRubrica[] = "Rubrica Orvilant";

struct Stato {
  bool inizializzata = false;
  bool collegata = false;
  // Sorted by ID with one entry per ID, so GETETICHETTE lists labels in ID order and not in the
  // order they were added.
  QMap<QString, QString> etichette;        // ID -> SUMMARY
  // A list, so contacts keep the order of posting and equal ones are not merged.
  QList<QMap<QString, QString>> contatti;  // field -> value
};

// Created at the first call and kept while the library stays loaded. The reference lets TERMINATE
// replace the whole content in place.
Stato& stato() {
  static Stato s;
  return s;
}

// A null pointer means that the function has no such argument and is left out of the record: the
// initialisation records one value, the others pass all three.
void registra(const char* funzione, const QVariant* p1, const QVariant* p2, const QVariant* p3) {
  QJsonArray a;
  for (const QVariant* p : {p1, p2, p3})
    if (p) a.append(orv::sostituti::JsonDa(*p));
  orv::sostituti::RegistraChiamata(kBase, funzione, a);
}

// Reads one item of a list argument. An index past the end gives an empty text, so short lists
// need no check by the caller; p itself must not be null.
QString testo(const QVariant* p, int i) {
  const QVariantList l = p->toList();
  return i < l.size() ? l.at(i).toString() : QString();
}

}  // namespace

ORV_ESPORTA void INIZIALIZZADLLGOOGLECONTACTS(QVariant* risultato, std::uint32_t,
                                              const QVariant* p1) {
  registra("INIZIALIZZADLLGOOGLECONTACTS", p1, nullptr, nullptr);
  stato().inizializzata = true;
  *risultato = QString();
}

ORV_ESPORTA void CONNETTIARUBRICA(QVariant* r, const QVariant* p1, const QVariant* p2,
                                  const QVariant* p3) {
  registra("CONNETTIARUBRICA", p1, p2, p3);
  stato().collegata = true;
  *r = QString::fromLatin1(kRubrica);
}

ORV_ESPORTA void REMOVEACCESS(QVariant* r, const QVariant* p1, const QVariant* p2,
                              const QVariant* p3) {
  registra("REMOVEACCESS", p1, p2, p3);
  stato().collegata = false;
  *r = QString();
}

ORV_ESPORTA void GETETICHETTE(QVariant* r, const QVariant* p1, const QVariant* p2,
                              const QVariant* p3) {
  // Recorded before the work, as in the other functions, so the record follows the order of the
  // calls.
  registra("GETETICHETTE", p1, p2, p3);
  QString xml;
  QXmlStreamWriter w(&xml);
  w.writeStartElement(QStringLiteral("ETICHETTE"));
  for (auto it = stato().etichette.cbegin(); it != stato().etichette.cend(); ++it) {
    w.writeStartElement(QStringLiteral("ETICHETTA"));
    w.writeTextElement(QStringLiteral("ID"), it.key());
    w.writeTextElement(QStringLiteral("SUMMARY"), it.value());
    w.writeEndElement();
  }
  w.writeEndElement();
  *r = xml;
}

ORV_ESPORTA void ADDEDITETICHETTE(QVariant* r, const QVariant* p1, const QVariant* p2,
                                  const QVariant* p3) {
  registra("ADDEDITETICHETTE", p1, p2, p3);
  // Item 0 is the ID and item 1 the label text, which also serves as ID when none is given: an
  // empty ID with Clienti stores Clienti under Clienti. An ID already present has its text
  // replaced, and with both empty nothing is stored.
  const QString id = testo(p1, 0).isEmpty() ? testo(p1, 1) : testo(p1, 0);
  if (!id.isEmpty()) stato().etichette.insert(id, testo(p1, 1));
  *r = QString();
}

ORV_ESPORTA void DELETEALLETICHETTE(QVariant* r, const QVariant* p1, const QVariant* p2,
                                    const QVariant* p3) {
  registra("DELETEALLETICHETTE", p1, p2, p3);
  // Only the labels go; the posted contacts stay.
  stato().etichette.clear();
  *r = QString();
}

ORV_ESPORTA void DO_POST_CONTACT(QVariant* r, const QVariant* p1, const QVariant* p2,
                                 const QVariant* p3) {
  registra("DO_POST_CONTACT", p1, p2, p3);
  // Names and values are parallel lists, paired by position up to the shorter one. Names A, B, C
  // with values 1 and an empty text store only A = 1. For a repeated name the last non-empty value
  // wins.
  const QVariantList nomi = p1->toList();
  const QVariantList valori = p2->toList();
  QMap<QString, QString> contatto;
  for (int i = 0; i < nomi.size() && i < valori.size(); ++i)
    if (!valori.at(i).toString().isEmpty())
      contatto.insert(nomi.at(i).toString(), valori.at(i).toString());
  // Appended even when no field was kept, so each post adds one contact.
  stato().contatti << contatto;
  *r = QString();
}

ORV_ESPORTA void GETCONTATTI(QVariant* r, const QVariant* p1, const QVariant* p2,
                             const QVariant* p3) {
  registra("GETCONTATTI", p1, p2, p3);
  QString xml;
  QXmlStreamWriter w(&xml);
  w.writeStartElement(QStringLiteral("CONTATTI"));
  for (const auto& c : stato().contatti) {
    w.writeStartElement(QStringLiteral("CONTATTO"));
    // The posted field names become the element names, in alphabetical order because the contact
    // is a QMap.
    for (auto it = c.cbegin(); it != c.cend(); ++it) w.writeTextElement(it.key(), it.value());
    w.writeEndElement();
  }
  w.writeEndElement();
  *r = xml;
}

ORV_ESPORTA void TERMINATE(QVariant* r, const QVariant* p1, const QVariant* p2,
                           const QVariant* p3) {
  registra("TERMINATE", p1, p2, p3);
  // A fresh state drops labels, contacts and both flags together, so a later initialisation starts
  // from nothing.
  stato() = Stato{};
  *r = QString();
}
