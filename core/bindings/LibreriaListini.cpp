/*
 * Runs one export of the price-list library, picked by name, and hands back its answer or an
 * integer failure code. The first call loads the library and starts its graphics support; unless
 * CREATELISTINI itself was asked for, it also runs that export and may fill ListaGrossistiLISTINI
 * through nested calls, then goes on to the requested export. The caller's handle decides whether
 * this start happens: DESTROYLISTINI sets it back to 0, so the following call starts again.
 */
#include "core/bindings/LibreriaListini.h"

#include <QFile>

#include "core/bindings/LetturaXML.h"
#include "core/bindings/LibrerieEsterne.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/TestiListe.h"
#include "platform/TarvessaAbi.h"

namespace orv {

bool CodiceErroreListini(const QVariant& risultato) {
  // The type is tested before the value: an int -200 is a code, while a text "-200" or an unsigned
  // number is an answer.
  if (risultato.typeId() != QMetaType::Int) return false;
  switch (risultato.toInt()) {
    case CodiceListini::LibreriaAssente:
    case CodiceListini::SenzaGDIPlus:
    case CodiceListini::SenzaCreateListini:
    case CodiceListini::SenzaDestroyListini:
    case CodiceListini::SenzaEsportazione:
    case CodiceListini::Eccezione:
      return true;
    default:
      return false;
  }
}

QVariant RispostaListini(const QVariant& risultato) {
  return CodiceErroreListini(risultato) ? QVariant() : risultato;
}

QVariant TDM_RK::Lancia_DLL_Listini(const QString& nomedll, const QString& quale,
                                    const QVariant& par, quint32& _HL) {
  namespace t = tarvessa;
  LibrerieEsterne::Modulo& modulo = librerie_->listini;
  QVariant risultato;
  const QString file = FileLibreria(nomedll, Cartella_Programma, t::NomeLibreria);
  if (!QFile::exists(file)) return CodiceListini::LibreriaAssente;
  const QByteArray nome = quale.toUpper().toLatin1();

  // Both tests are needed: after DESTROYLISTINI the handle is 0 though `modulo` still holds the
  // library, and a handle kept by the caller proves nothing when `modulo` is empty.
  if (_HL == 0 || !modulo.libreria) {
    try {
      _HL = librerie_->carica(modulo, file);
      if (_HL == 0) return risultato;  // no module: nothing more, an empty result
      const auto inizializza = reinterpret_cast<t::FnSupportoGrafico>(
          LibrerieEsterne::funzione(modulo, t::dxInitializeGDIPlus));
      if (!inizializza) return CodiceListini::SenzaGDIPlus;
      inizializza();
      // A caller asking for CREATELISTINI brings its own parameters, so the default start is
      // skipped and its call goes straight to the branch below.
      if (nome != t::CREATELISTINI) {
        QVariantList parametri(t::ElementiCreateListini);
        parametri[t::IndiceAmministrazione] = QStringLiteral("XQ5TPG");
        parametri[t::IndiceNavigatoreChiuso] = false;
        parametri[t::IndiceQuantitaMinima] = 1;
        parametri[t::IndiceAltezzaRighe] = 0;
        parametri[t::IndiceDimensioneCarattere] = 0;
        // Both inner calls find the handle set: a failure of theirs stays theirs.
        const QVariant finestra =
            Lancia_DLL_Listini(file, QString::fromLatin1(t::CREATELISTINI), parametri, _HL);
        // A library that did not start (its database did not open) stays stopped: this call
        // fails and the next one loads and starts it again.
        if (CodiceErroreListini(finestra)) {
          _HL = 0;
          return finestra;
        }
        QVariant gruppi;
        // The groups are asked for only after a non-zero unsigned answer; with 0, `gruppi` stays
        // empty and an empty text is split.
        if (finestra.typeId() == QMetaType::UInt && finestra.toUInt() > 0)
          gruppi = Lancia_DLL_Listini(file, QString::fromLatin1(t::GETELENCOLIS), QVariant(), _HL);
        // A failure code is no list of groups: it never becomes an entry.
        if (!CodiceErroreListini(gruppi) && gruppi.toString() != QLatin1String("ERRORE"))
          DividiStringa(gruppi.toString(), QStringLiteral(";"), ListaGrossistiLISTINI, true, false);
      }
    } catch (...) {
      return CodiceListini::LibreriaAssente;
    }
  }
  if (_HL == 0) return risultato;

  try {
    if (nome == t::CREATELISTINI) {
      const auto f = reinterpret_cast<t::FnCreateListini>(LibrerieEsterne::funzione(modulo, nome));
      if (!f) return CodiceListini::SenzaCreateListini;
      // Wrapped as unsigned, not int, so that CodiceErroreListini cannot take the returned number
      // for a failure code.
      return QVariant::fromValue<uint>(f(HandleApplicazione, &par, nullptr));
    }
    if (nome == t::DESTROYLISTINI) {
      const auto f = reinterpret_cast<t::FnSoloRisultato>(LibrerieEsterne::funzione(modulo, nome));
      if (f)
        f(&risultato);
      else
        risultato = CodiceListini::SenzaDestroyListini;
      // Closing goes on even when the destroy export is absent: graphics support is still
      // finalized and the handle reset, and the code in `risultato` is returned afterwards.
      if (const auto fine = reinterpret_cast<t::FnSupportoGrafico>(
              LibrerieEsterne::funzione(modulo, t::dxFinalizeGDIPlus))) {
        try {
          fine();
        } catch (...) {
          // The library is closing anyway.
        }
      }
      // The module stays mapped until the process ends; a later call starts it again.
      _HL = 0;
      return risultato;
    }
    if (nome == t::GETELENCOLIS) {
      const auto f = reinterpret_cast<t::FnSoloRisultato>(LibrerieEsterne::funzione(modulo, nome));
      if (!f) return CodiceListini::SenzaEsportazione;
      f(&risultato);
      return risultato;
    }
    // Any other name is called with this one signature, result first and parameters second; an
    // export that takes different arguments needs its own branch above.
    const auto f = reinterpret_cast<t::FnEsportazione>(LibrerieEsterne::funzione(modulo, nome));
    if (!f) return CodiceListini::SenzaEsportazione;
    f(&risultato, &par);
    return risultato;
  } catch (...) {
    return CodiceListini::Eccezione;
  }
}

QString TDM_RK::LeggiValore(const QString& xmltext, const QString& provenienza,
                            const QString& tag_xml, int indice, const QString& default_value) {
  return orv::LeggiValore(xmltext, provenienza, tag_xml, indice, default_value);
}

void TDM_RK::GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo,
                                   QStringList& risultati, const QVariant& xmlstring) {
  orv::GetValoreCampiFromXML(tabella, nomecampo, risultati, xmlstring);
}

}  // namespace orv
