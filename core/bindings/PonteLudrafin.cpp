/*
 * Calls the accounting bridge's exports by name, turning a parameter array into the arguments each
 * one takes and its XML answer into account roles, table rows or a single text. The library is
 * loaded on the first call and then shared by the later ones through `modulo` and
 * _Handle_Ludrafin, until "Finalizza" unloads it. Each branch resolves to a result that starts as
 * -1000, and the caller's MemTable receives the rows of "EstraiMastrini" and "EstraiSql".
 */
#include "core/bindings/PonteLudrafin.h"

#include <QDomDocument>
#include <QFile>

#include "core/bindings/LibrerieEsterne.h"
#include "core/bindings/RuoliConti.h"
#include "core/bindings/XMLToDataSet.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/PontiAbi.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

// The first element of that name below `sotto`, depth first.
QDomElement primoSotto(const QDomElement& sotto, const QString& nome) {
  // With no match, item(0) is a null node and the result a null element, whose text() is empty;
  // callers rely on this instead of testing first. The name must match in case.
  return sotto.elementsByTagName(nome).item(0).toElement();
}

QString testo(const QVariant& par, int i) { return ElementoParametri(par, i).toString(); }

std::int32_t intero(const QVariant& par, int i) {
  bool ok = false;
  const int v = ElementoParametri(par, i).toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

QString LetteraleSql(const QString& testo) {
  QString t = testo;
  // Doubling comes before the outer quotes are added, or those would be doubled too: L'Aquila
  // becomes 'L''Aquila'.
  t.replace(u'\'', QStringLiteral("''"));
  return u'\'' + t + u'\'';
}

bool LeggiConfigurazioneConti(const QString& xml, RuoliConti& ruoli) {
  QDomDocument doc;
  const QDomElement conti = doc.setContent(xml)
                                ? primoSotto(doc.documentElement(), QStringLiteral("Conti"))
                                : QDomElement();
  if (conti.isNull()) {
    ruoli.SvuotaRuoli();
    return false;
  }
  // Roles are gathered in a local copy and assigned together at the end, so `ruoli` never holds a
  // mix of old and new values: it is either wholly replaced or emptied.
  RuoliConti letti;
  for (const RuoliConti::Ruolo& r : RuoliConti::Ruoli()) {
    const QDomElement e = primoSotto(conti, QString::fromLatin1(r.elemento));
    // Presence is tested, not content: a required element with no text passes, and an optional one
    // that is absent gives an empty role.
    if (e.isNull() && r.obbligatorio) {
      ruoli.SvuotaRuoli();
      return false;
    }
    letti.*r.campo = e.text();
  }
  const QString protocollo = primoSotto(conti, QStringLiteral("Protocollo_Automatico")).text();
  // Only an exact "S" turns the flag on; "s", an empty text or an absent element gives "N".
  letti.Protocollo_Automatico = protocollo == QLatin1String("S") ? protocollo : QStringLiteral("N");
  ruoli = letti;
  return true;
}

QVariant TDM_RK::Lancia_DLL_Ludrafin(const QString& nomedll, const QString& quale,
                                     const QVariant& par, MemTable* MemTableContabilita) {
  namespace k = dllkq;
  LibrerieEsterne::Modulo& modulo = librerie_->ludrafin;
  // This stays the answer for a `quale` that matches no branch (the comparison minds case) and for
  // exports without a result, such as "IniWriteString", even when they ran well.
  QVariant risultato = EsitoLudrafinFallito;
  const QString file = FileLibreria(nomedll, Cartella_Programma, k::NomeLibreria);
  if (!QFile::exists(file)) return risultato;
  if (_Handle_Ludrafin == 0 || !modulo.libreria) {
    try {
      _Handle_Ludrafin = librerie_->carica(modulo, file);
      if (const auto f = reinterpret_cast<k::FnInizializzaHandle>(
              LibrerieEsterne::funzione(modulo, "InizializzaHandle")))
        f(HandleApplicazione);
    } catch (...) {
      return risultato;
    }
  }
  if (_Handle_Ludrafin == 0) return risultato;
  const QByteArray nome = quale.toLatin1();
  const QFunctionPointer funzione = LibrerieEsterne::funzione(modulo, nome.constData());
  // A failure of the bridge itself is no result; an unreadable "EstraiSql" answer goes on to
  // the caller.
  try {
    if (quale == QLatin1String("ConfigurazioneConti")) {
      if (!funzione) return risultato;
      risultato = 0;
      // The inner handler is there to empty the roles when the export raises; the outer one would
      // return the code and leave the old roles in place.
      try {
        QString xml;
        reinterpret_cast<k::FnConfigurazioneConti>(funzione)(&xml);
        if (!LeggiConfigurazioneConti(xml, *this)) risultato = EsitoLudrafinFallito;
      } catch (...) {
        SvuotaRuoli();
        risultato = EsitoLudrafinFallito;
      }
    } else if (quale == QLatin1String("EstraiMastrini")) {
      if (!funzione) return risultato;
      try {
        risultato = 0;
        const QString mastro = testo(par, 0);
        QString xml;
        reinterpret_cast<k::FnEstraiMastrini>(funzione)(&mastro, 0, &xml);
        // Tested after the export has run, so the call takes place even when there is no table to
        // fill.
        if (!MemTableContabilita) return EsitoLudrafinFallito;
        XMLToDataSet(xml, QStringLiteral("Mastrino"), true, *MemTableContabilita);
      } catch (...) {
        risultato = EsitoLudrafinFallito;
      }
    } else if (quale == QLatin1String("CreaMastrinoEsteso")) {
      if (!funzione) return risultato;
      QString testi[k::TestiCreaMastrino];
      for (int i = 0; i < k::TestiCreaMastrino; ++i) testi[i] = testo(par, i);
      reinterpret_cast<k::FnCreaMastrinoEsteso>(funzione)(&testi);
    } else if (quale == QLatin1String("IniWriteString")) {
      if (!funzione) return risultato;
      const QString sezione = testo(par, 0), chiave = testo(par, 1), valore = testo(par, 2);
      reinterpret_cast<k::FnIniWriteString>(funzione)(&sezione, &chiave, &valore);
    } else if (quale == QLatin1String("RigaIva")) {
      if (!funzione) return risultato;
      QString t[9];
      // Elements 3 and 4 are passed as numbers, so their places in `t` stay unused and the indexes
      // still match those of `par`.
      for (int i : {0, 1, 2, 5, 6, 7, 8}) t[i] = testo(par, i);
      reinterpret_cast<k::FnRigaIva>(funzione)(
          &t[0], &t[1], &t[2], ElementoParametri(par, 3).toDouble(),
          ElementoParametri(par, 4).toDouble(), &t[5], &t[6], &t[7], &t[8]);
    } else if (quale == QLatin1String("EstraiSql")) {
      if (!funzione) return risultato;
      const QString sql = testo(par, 0);
      QString xml;
      reinterpret_cast<k::FnEstraiSql>(funzione)(&sql, &xml);
      if (xml.isEmpty()) return risultato;
      // The rows copied into the table can be edited.
      xml.replace(QStringLiteral("readonly=\"true\""), QStringLiteral("readonly=\"false\""));
      if (!MemTableContabilita) return risultato;
      risultato = 0;
      const QVector<DefinizioneCampoXML> campi =
          XMLToDataSet(xml, QStringLiteral("SQL"), true, *MemTableContabilita);
      QVariantList attributi;
      for (const DefinizioneCampoXML& c : campi)
        attributi << QVariantMap{{"name", c.nome},
                                 {"displaylabel", c.etichetta},
                                 {"editmask", c.maschera},
                                 {"displaywidth", c.larghezza},
                                 {"readonly", c.solaLettura},
                                 {"required", c.richiesto}};
      // What a grid bound to the table shows of each field.
      MemTableContabilita->setProperty("DefinizioniCampi", attributi);
    } else if (quale == QLatin1String("LanciaPDC")) {
      if (!funzione) return risultato;
      const QString etichetta = testo(par, 0);
      QVariant nonLetto;
      QString xml;
      reinterpret_cast<k::FnLanciaPDC>(funzione)(&etichetta, &nonLetto, &xml);
      QDomDocument doc;
      // From here the answer is a text, empty when the XML is empty, does not parse or has no CSP;
      // -1000 is left to calls that failed.
      risultato = QString();
      if (!xml.isEmpty() && doc.setContent(xml))
        risultato = primoSotto(doc.documentElement(), QStringLiteral("CSP")).text();
    } else if (quale == QLatin1String("EseguiRegistrazione")) {
      risultato = 0;
      // A missing export answers 0 here, where the other branches answer -1000.
      if (funzione) {
        const QString xml = testo(par, 0);
        risultato = reinterpret_cast<k::FnEseguiRegistrazione>(funzione)(&xml);
      }
    } else if (quale == QLatin1String("ViewRegistrazione")) {
      if (!funzione) return risultato;
      try {
        risultato = reinterpret_cast<k::FnViewRegistrazione>(funzione)(
            intero(par, 0), DataComeReale(ElementoParametri(par, 1)), intero(par, 2));
      } catch (...) {
        risultato = EsitoLudrafinFallito;
      }
    } else if (quale == QLatin1String("WizardRegistrazione")) {
      if (!funzione) return risultato;
      try {
        risultato = reinterpret_cast<k::FnWizardRegistrazione>(funzione)(
            intero(par, 0), DataComeReale(ElementoParametri(par, 1)));
      } catch (...) {
        risultato = EsitoLudrafinFallito;
      }
    } else if (quale == QLatin1String("Finalizza")) {
      if (!funzione) return risultato;
      reinterpret_cast<k::FnFinalizza>(funzione)(0);
      // Unloading must follow the export, since `funzione` points into the module and is invalid
      // afterwards. Clearing the handle makes the next call load the bridge again.
      LibrerieEsterne::scarica(modulo);
      _Handle_Ludrafin = 0;
    }
  } catch (const ErroreXMLToDataSet&) {
    throw;
  } catch (...) {
    return EsitoLudrafinFallito;
  }
  return risultato;
}

}  // namespace orv
