/*
 * Carries out the data module's requests for windows and hands back the answers. Login and Dialogs
 * build their own dialogs here and style them with the module's skin when there is one. The other
 * methods pass the request on to the window registry, the free file-picking function, the
 * connection settings or the layout store.
 */
#include "core/ui/FinestreDM_RK.h"

#include <QPointer>
#include <QTime>
#include <memory>

#include "core/ui/ApriFinestre.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/LayoutGriglie.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TFConfigDB.h"
#include "core/ui/TWDialogs_RK.h"
#include "core/ui/TWPwd.h"

namespace orv {

FinestreDM_RK::FinestreDM_RK(TDM_RK& dm) : dm_(dm) {}

bool FinestreDM_RK::Login(const QString& titolo,
                          const std::function<bool(const QString&, const QString&)>& verifica) {
  // Success is read from logato(), which the dialog still holds after exec() returns, and not from
  // its result code.
  TWPwd dlg(titolo, verifica);
  if (dm_.skin()) dm_.skin()->SettaGrafica(&dlg, 0, true);
  dlg.exec();
  return dlg.logato();
}

int FinestreDM_RK::Dialogs(const RichiestaDialogs& r, QVariant& risultato) {
  auto* d = new TWDialogs_RK();
  const QTime ora = QTime::currentTime();
  // Built from the clock without zero padding: 9:05:07.042 gives "WD95742".
  d->setObjectName(QStringLiteral("WD%1%2%3%4")
                       .arg(ora.hour())
                       .arg(ora.minute())
                       .arg(ora.second())
                       .arg(ora.msec()));
  d->IsModale = r.is_modale;
  d->Connessione = r.connessione;
  if (dm_.skin()) dm_.skin()->SettaGrafica(d, 0, true);
  d->lista_input = r.lista_input;
  d->valori_input = r.valori_input;
  d->valore_default = r.valore_default;
  d->SetCaption(r.capt);
  d->SetTipo(r.tipo);
  // This branch must leave before the unique_ptr below takes the window, which would destroy it on
  // return. risultato stays untouched.
  if (!r.is_modale) {
    d->show();  // frees itself when closed; its answer is not used
    return 0;
  }
  // Kinds that keep the answer when nothing was chosen (a file list) keep the caller's.
  d->risultato = risultato;
  const std::unique_ptr<TWDialogs_RK> proprietario(d);
  const int esito = d->exec();
  risultato = d->risultato;
  return esito;
}

void FinestreDM_RK::ImpostazioniConnessione(const QString& file, const QString& sezione,
                                            const QString& fileDefault) {
  MostraImpostazioniConnessione(dm_.Cartella_Programma, file, sezione, fileDefault);
}

void FinestreDM_RK::OperazioneSuFinestra(int quale, const QVariant& parametri) {
  ApriFinestre::di(dm_).OperazioneSuFinestra(quale, parametri);
}

// The call needs its orv:: qualifier: unqualified, the name would find this method, which takes
// five arguments.
QString FinestreDM_RK::ScegliFileOrigine(const QString& cartella, const QString& file,
                                         const QString& titolo, const QString& estensione,
                                         const QString& descrizione) {
  // The must-exist check is the data module's, on whatever name comes back.
  return orv::ScegliFileOrigine(cartella, file, titolo, estensione, descrizione, false);
}

void FinestreDM_RK::SalvaRipristinaPosizione(QObject* Finestra, const QString& NomeFinestra,
                                             int operazione, int& _top, int& _left, int& _width,
                                             int& _height) {
  auto* finestra = qobject_cast<QWidget*>(Finestra);
  // Storing needs the window; reading works without one.
  if ((operazione == LayoutGriglie::ScriviAltoSinistra || operazione == LayoutGriglie::ScriviTutto) &&
      !finestra)
    return;
  // Reset first, so that a read that finds nothing stored does not hand back the caller's old
  // numbers.
  if (operazione == LayoutGriglie::Leggi) _top = _left = _width = _height = LayoutGriglie::Mancante;
  // Relies on the operation codes lying between these two constants; a code outside them is
  // ignored.
  if (operazione < LayoutGriglie::ScriviAltoSinistra || operazione > LayoutGriglie::CancellaPosizione)
    return;
  // The store wants height, width, left, top, the reverse of this method's own parameters.
  LayoutGriglie(dm_.Cartella_Griglie)
      .SalvaRipristinaPosizione(finestra, NomeFinestra, _height, _width, _left, _top, operazione,
                                finestra);
}

QString FinestreDM_RK::SalvaRipristinaGriglia(QObject* Griglia, const QString& NomeGriglia,
                                              int operazione, const QString& ForzataSeEsiste) {
  auto* griglia = qobject_cast<QWidget*>(Griglia);
  QString nome;
  const bool fatto = LayoutGriglie(dm_.Cartella_Griglie)
                         .SalvaRipristinaGriglia(griglia, NomeGriglia, nome, ForzataSeEsiste,
                                                 operazione, griglia);
  // The two named saves answer with the name used, or an empty string on failure. The default save
  // has a fixed name, and the remaining operations return an empty string.
  switch (operazione) {
    case LayoutGriglie::SalvaPredefinita:
      return QStringLiteral("PREDEFINITA");
    case LayoutGriglie::SalvaConNome:
    case LayoutGriglie::SalvaNominata:
      return fatto ? nome : QString();
    default:
      return {};
  }
}

}  // namespace orv
