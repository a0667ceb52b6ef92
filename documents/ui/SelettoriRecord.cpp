/*
 * Opens modal pickers from factories registered by record kind and hands back the dialog's result.
 * Each public selection method packs its arguments into a map and goes through Apri, which refuses
 * a second window, names the new one and runs it. The factories at the end unpack the same map
 * keys, so a key renamed on one side must be renamed on the other. Registration has to come before
 * the first request, because a kind without a factory answers 0.
 */
#include "documents/ui/SelettoriRecord.h"

#include <QApplication>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/ui/TWArticoli_RK.h"
#include "masterdata/ui/TWSoggetti_RK.h"

namespace orv {

namespace {

const QString kNome = QStringLiteral("SelettoriRecord");

// The element `i` of a Variant array read as a Boolean; false when it cannot be read.
bool Flag(const QVariant& quali, int i) { return quali.toList().value(i).toBool(); }

// The data module's subject picker, on the registered picking window.
class SelezioneSoggetti : public ISelezioneSoggetti {
 public:
  explicit SelezioneSoggetti(TDM_RK& dm) : dm_(dm) {}
  int SelezionaSoggetto(const QVariant& flags, const QString& ragsoc, const QString& telefono,
                        const QString& provincia, const QString& citta, const QString& cap,
                        const QString& indirizzo) override {
    // The interface and the registry order these texts differently, and since all are QString a
    // swap would compile unnoticed: address goes second here and telephone last.
    return SelettoriRecord::di(dm_).SelezionaSoggetto(flags, ragsoc, indirizzo, cap, citta,
                                                      provincia, telefono);
  }
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml) override {
    // One slot for each name in Preleva_Campi_Cliente, starting as empty text; whatever valori
    // held before is replaced whole.
    QVariantList campi(dm_.Preleva_Campi_Cliente.size(), QString());
    // The orv:: qualifier is needed: unqualified, the name would find this member and hide the
    // free function.
    orv::GetSoggettoFromXMLSoggetti(campi, dm_.Preleva_Campi_Cliente, xml);
    valori = campi;
  }

 private:
  TDM_RK& dm_;
};

}  // namespace

SelettoriRecord::SelettoriRecord(TDM_RK& dm) : dm_(dm) {}

SelettoriRecord& SelettoriRecord::di(TDM_RK& dm) {
  // Found again by object name among the direct children, so the name set below is what keeps one
  // registry for each data module.
  if (auto* s = dm.findChild<SelettoriRecord*>(kNome, Qt::FindDirectChildrenOnly)) return *s;
  auto* s = new SelettoriRecord(dm);  // owned by the data module
  s->setObjectName(kNome);
  s->setParent(&dm);
  return *s;
}

// Registering a kind again replaces its earlier factory.
void SelettoriRecord::registra(Tipo tipo, Fabbrica fabbrica) { fabbriche_[tipo] = std::move(fabbrica); }

int SelettoriRecord::Apri(Tipo tipo, const QString& nome, const QString& titolo,
                          const QVariantMap& preparazione) {
  const auto f = fabbriche_.find(tipo);
  if (f == fabbriche_.end() || !f->second) return 0;
  // The QPointer turns null when its dialog is destroyed, so the kind becomes available again
  // without any reset here.
  if (aperte_[tipo]) return 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == nome) return 0;
  QDialog* finestra = f->second(preparazione);
  if (!finestra) return 0;
  finestra->setObjectName(nome);
  finestra->setWindowTitle(titolo);
  // With this attribute exec() deletes the dialog before returning its result, so finestra must
  // not be touched after that call.
  finestra->setAttribute(Qt::WA_DeleteOnClose);
  aperte_[tipo] = finestra;
  return finestra->exec();
}

int SelettoriRecord::SelezionaCommessa(int committente, int destinatario) {
  return Apri(Tipo::Commessa, QStringLiteral("Tabella_Commesse_Modale"),
              QStringLiteral("Seleziona commessa/sottocommessa"),
              {{QStringLiteral("codice"), 110},
               {QStringLiteral("parametri"), QVariantList{committente, destinatario}}});
}

int SelettoriRecord::SelezionaSoggetto(const QVariant& quali, const QString& _rs,
                                       const QString& _indi, const QString& _cap,
                                       const QString& _citta, const QString& _prov,
                                       const QString& _telef) {
  QVariantList flag;
  // Always passes on six booleans: a list of [true, false] becomes true followed by five false.
  for (int i = 0; i < 6; ++i) flag << Flag(quali, i);
  return Apri(Tipo::Soggetto, QStringLiteral("Tabella_Soggetti_Modale"),
              QStringLiteral("Seleziona un soggetto"),
              {{QStringLiteral("quali"), flag},
               {QStringLiteral("_rs"), _rs},
               {QStringLiteral("_indi"), _indi},
               {QStringLiteral("_cap"), _cap},
               {QStringLiteral("_citta"), _citta},
               {QStringLiteral("_prov"), _prov},
               {QStringLiteral("_telef"), _telef}});
}

int SelettoriRecord::SelezionaArticolo(const QVariant& quali) {
  const QVariantList l = quali.toList();
  // Only an element that really is a text and is empty asks for the expansion; a number or an
  // invalid value does not.
  const bool espandi = !l.isEmpty() && l.at(0).typeId() == QMetaType::QString && l.at(0).toString().isEmpty();
  const bool omni = l.size() > 1 && l.at(1).toString() == QLatin1String("OMNI");
  return Apri(Tipo::Articolo, QStringLiteral("Tabella_Articoli_Modale"),
              QStringLiteral("Seleziona un articolo"),
              {{QStringLiteral("espandi"), espandi}, {QStringLiteral("Ricerca_Omni"), omni}});
}

void RegistraSelettoriRecord(TDM_RK& dm) {
  dm.registra<ISelezioneSoggetti>(std::make_unique<SelezioneSoggetti>(dm));
  // The subject picker is the subject list shown modally, its kinds and pre-fill texts set.
  SelettoriRecord::di(dm).registra(SelettoriRecord::Tipo::Soggetto, [&dm](const QVariantMap& p) -> QDialog* {
    auto* w = new TWSoggetti_RK(dm, true);
    const QVariantList q = p.value("quali").toList();
    // The last four flags go in reverse: quali [1,0,1,0,0,0] calls SettaChi(true, false, false,
    // false, false, true).
    w->SettaChi(Flag(q, 0), Flag(q, 1), Flag(q, 5), Flag(q, 4), Flag(q, 3), Flag(q, 2));
    ElencoSoggetti& e = w->elenco();
    e.rs = p.value("_rs").toString();
    e.telef = p.value("_telef").toString();
    e.prov = p.value("_prov").toString();
    e.citta = p.value("_citta").toString();
    e.cap = p.value("_cap").toString();
    e.indi = p.value("_indi").toString();
    return w;
  });
  // The item picker is the item list shown modally.
  SelettoriRecord::di(dm).registra(SelettoriRecord::Tipo::Articolo,
                                   [&dm](const QVariantMap& p) -> QDialog* {
                                     auto* w = new TWArticoli_RK(dm, true);
                                     w->elenco().Ricerca_Omni = p.value("Ricerca_Omni").toBool();
                                     if (p.value("espandi").toBool()) w->EspandiNavigatore();
                                     return w;
                                   });
}

}  // namespace orv
