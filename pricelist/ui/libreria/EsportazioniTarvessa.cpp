// The exports of libTarvessa.so: the price-list library's whole face to its host. The library is
// stopped (no data module, no window) or started (both); CREATELISTINI starts it, DESTROYLISTINI
// stops it, and the others reach the window's dispatcher by command name. A failed call ends with
// a C++ exception, which the host's binding catches.
#include <dlfcn.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/ui/InterazioneFinestre.h"
#include "core/ui/TDMSkin.h"
#include "platform/Interazione.h"
#include "platform/TarvessaAbi.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"
#include "pricelist/ui/PaginaSelezionati.h"
#include "pricelist/ui/TFrameRicercaSuListino.h"
#include "pricelist/ui/TWMainListini.h"

namespace {

using namespace orv;

// What one loaded library holds between calls.
struct Libreria {
  std::unique_ptr<TDMSkin> skin;
  std::unique_ptr<TDMPexoral> dm;
  QPointer<TWMainListini> finestra;
  std::unique_ptr<InterazioneFinestre> finestre;
  std::optional<InterazioneTemporanea> conFinestre;
};

Libreria& L() {
  static Libreria l;
  return l;
}

// The folder this library was loaded from: the host's program folder, where CFGDB.txt and
// Archivio/ live beside it.
QString CartellaLibreria() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&CartellaLibreria), &info) && info.dli_fname)
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  return QCoreApplication::applicationDirPath();
}

QVariant Elemento(const QVariant* p, int i) {
  if (!p || p->typeId() != QMetaType::QVariantList) return {};
  const QVariantList l = p->toList();
  return i < l.size() ? l.at(i) : QVariant();
}

// An element that must be there and convert: its absence fails the call. An element left
// empty inside the array reads as the type's empty value, as an unassigned Variant does.
QVariant Richiesto(const QVariant* p, int i, QMetaType tipo) {
  const QVariantList l = p && p->typeId() == QMetaType::QVariantList ? p->toList() : QVariantList();
  if (i >= l.size())
    throw std::runtime_error("CREATELISTINI: elemento " + std::to_string(i) + " mancante");
  QVariant v = l.at(i);
  if (!v.isValid()) return QVariant(tipo);
  if (tipo == QMetaType::fromType<bool>() && v.typeId() == QMetaType::QString) {
    const QString t = v.toString().trimmed().toLower();
    if (t != QLatin1String("true") && t != QLatin1String("false") && t != QLatin1String("0") &&
        t != QLatin1String("1"))
      throw std::runtime_error("CREATELISTINI: elemento " + std::to_string(i) + " non leggibile");
  }
  if (!v.canConvert(tipo) || !v.convert(tipo))
    throw std::runtime_error("CREATELISTINI: elemento " + std::to_string(i) + " non leggibile");
  return v;
}

template <typename T>
T ConDefault(const QVariant* p, int i, T predefinito) {
  QVariant v = Elemento(p, i);
  const QMetaType tipo = QMetaType::fromType<T>();
  if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()) ||
      !v.canConvert(tipo) || !v.convert(tipo))
    return predefinito;
  return v.value<T>();
}

QVariant Comando(const char* nome, const QVariant& params, const QVariant& risultato) {
  if (!L().finestra) return risultato;
  return L().finestra->GoFunction(QString::fromLatin1(nome), params, risultato);
}

void Ferma() {
  Libreria& l = L();
  if (l.finestra) {
    l.finestra->ChiudiComunque();
    delete l.finestra.data();
  }
  if (l.dm) {
    l.dm->Progetto.clear();
    l.dm->Connessione().close();
    l.dm.reset();
  }
  l.conFinestre.reset();
  l.finestre.reset();
}

}  // namespace

ORV_ESPORTA std::uint32_t CREATELISTINI(std::uint32_t, const QVariant* parametri, void* genitore) {
  namespace t = orv::tarvessa;
  Libreria& l = L();
  if (l.dm) return 0;
  // A headless tool has no windows to show: nothing starts.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::runtime_error("CREATELISTINI senza QApplication");
  // Elements 0, 2 and 7 are read before anything starts: without them nothing is made.
  const QString amministrazione = Richiesto(parametri, t::IndiceAmministrazione,
                                            QMetaType::fromType<QString>()).toString();
  const QString cliente = Richiesto(parametri, 2, QMetaType::fromType<QString>()).toString();
  const bool chiuso = Richiesto(parametri, t::IndiceNavigatoreChiuso,
                                QMetaType::fromType<bool>()).toBool();
  if (QGuiApplication::platformName() != QLatin1String("offscreen") && !l.finestre) {
    l.finestre = std::make_unique<InterazioneFinestre>();
    l.conFinestre.emplace(*l.finestre);
  }
  if (!l.skin) {
    l.skin = std::make_unique<TDMSkin>();
    l.skin->LeggiConfigurazione();
  }
  auto dm = std::make_unique<TDMPexoral>(AvvioListini{CartellaLibreria(), QString(), QString()});
  // A database that does not open: its message has been shown; the library stays stopped and a
  // later call tries again.
  if (!dm->DataModuleCreate()) throw std::runtime_error("database dei listini non aperto");
  l.dm = std::move(dm);
  TDMPexoral& d = *l.dm;
  d.ValoriDellaLibreria();
  d.Amministrazione = amministrazione;
  d.CodiceCliente = cliente;
  d.QuantitaMinima = ConDefault<double>(parametri, t::IndiceQuantitaMinima, 1.0);
  d._ARTICOLI_DATAROWHEIGHT = ConDefault<int>(parametri, t::IndiceAltezzaRighe, 0);
  d._ARTICOLI_FONTSIZE = ConDefault<int>(parametri, t::IndiceDimensioneCarattere, 0);
  // From here the data module stays, whatever fails: a second CREATELISTINI answers 0.
  auto* padre = static_cast<QWidget*>(genitore);
  l.finestra = new TWMainListini(d, padre == nullptr, padre);
  l.skin->SettaGrafica(l.finestra.data(), 0, false);
  d.AfterCreate();
  l.finestra->SelezionatiVisualizzabili = true;
  l.finestra->NavigatoreListini()->SetCollapsed(chiuso);
  const std::uint32_t handle = static_cast<std::uint32_t>(l.finestra->winId());
  return handle == 0 ? 1 : handle;
}

ORV_ESPORTA void DESTROYLISTINI(QVariant*) { Ferma(); }

ORV_ESPORTA void HIDESHOW(QVariant*, const QVariant* parametri) {
  try {
    QVariant v = parametri && parametri->typeId() == QMetaType::QVariantList
                     ? (parametri->toList().isEmpty() ? QVariant(true) : parametri->toList().at(0))
                     : (parametri ? *parametri : QVariant(true));
    if (v.typeId() != QMetaType::Bool) v = true;
    if (!L().finestra) return;
    if (v.toBool() && L().finestra->isHidden())
      L().finestra->show();
    else if (!v.toBool() && L().finestra->isVisible())
      L().finestra->hide();
  } catch (...) {
  }
}

ORV_ESPORTA void POSIZIONA(QVariant* risultato, const QVariant* parametri) {
  QVariant r = risultato ? *risultato : QVariant();
  Comando("SETPOSITION", parametri ? *parametri : QVariant(), r);
}

ORV_ESPORTA void COLLAPSENAVIGATORE(QVariant*, const QVariant* parametri) {
  const QVariant v = Elemento(parametri, 0);
  if (!v.isValid() || !v.canConvert<bool>())
    throw std::runtime_error("COLLAPSENAVIGATORE: elemento 0 non leggibile");
  if (L().finestra) L().finestra->NavigatoreListini()->SetCollapsed(v.toBool());
}

ORV_ESPORTA void ESTRAIARTICOLO(QVariant* risultato, const QVariant* parametri) {
  *risultato = Comando("ESTRAI_XML2", *parametri, *risultato);
}

ORV_ESPORTA void ESTRAIARTICOLO2(QVariant* risultato, const QVariant* parametri) {
  *risultato = Comando("ESTRAI_XML", *parametri, *risultato);
}

ORV_ESPORTA void INTERROGA(QVariant* risultato, const QVariant* parametri) {
  Comando("INTERROGA", *parametri, *risultato);
}

ORV_ESPORTA void GETSELEZIONATI(QVariant* risultato, const QVariant*) {
  *risultato = QString();
  *risultato = Comando("GETSELEZIONATI", 0, *risultato);
}

ORV_ESPORTA void DESELEZIONAARTICOLO(QVariant* risultato, const QVariant* parametri) {
  try {
    *risultato = Comando("DESELEZIONAARTICOLO", *parametri, *risultato);
  } catch (...) {
  }
}

ORV_ESPORTA void AZZERASELEZIONI(QVariant*, const QVariant*) {
  try {
    if (L().finestra) L().finestra->Selezionati()->DeselezionaTuttoClick();
  } catch (...) {
  }
}

ORV_ESPORTA void INVIATASTOSPECIALE(QVariant* risultato, const QVariant*) {
  // The window never records an active search frame: only the result is emptied.
  *risultato = QString();
}

ORV_ESPORTA void* GET_DATASET_SELEZIONI() {
  return L().dm ? &L().dm->TMemSelezionati : nullptr;
}

ORV_ESPORTA void GETELENCOLIS(QVariant* risultato) {
  if (L().finestra) *risultato = Comando("GETELENCOLISTINI", QVariant(), *risultato);
}

ORV_ESPORTA void GETSIGLELIS(QVariant* risultato, const QVariant* parametri) {
  if (L().finestra) *risultato = L().finestra->Comandi().GetSigleListino(parametri->toString());
}

ORV_ESPORTA void GETELENCOSCHEDESCO(QVariant* risultato, const QVariant*) {
  *risultato = QString();
  *risultato = Comando("GETELENCOSCHEDESCO", 0, *risultato);
}

ORV_ESPORTA void SETSCHEDASCONTO(QVariant* risultato, const QVariant* parametri) {
  try {
    if (!L().dm) throw std::runtime_error("libreria ferma");
    const QVariant v = Elemento(parametri, 0);
    if (!v.isValid()) throw std::runtime_error("scheda mancante");
    TDMPexoral& d = *L().dm;
    d.Scheda_Sconto_Attiva = v.toString();
    d.TMemSchedeAttive.Close();
    d.TMemSchedeAttive.Open();
    d.TMemSchedeAttive.Append();
    d.TMemSchedeAttive.SetValue(0, d.Scheda_Sconto_Attiva);
    d.TMemSchedeAttive.Post();
    *risultato = d.Scheda_Sconto_Attiva;
  } catch (...) {
    *risultato = QString();
  }
}

// The data-access layer has nothing to shut down here.
ORV_ESPORTA void TERMINAANYDAC() {}

ORV_ESPORTA void dxInitializeGDIPlus() {}

ORV_ESPORTA void dxFinalizeGDIPlus() {}
