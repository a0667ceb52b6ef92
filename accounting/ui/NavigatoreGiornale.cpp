/*
 * Handles the journal's toolbar: inserting, changing, deleting, zeroing and printing
 * registrations, and jumping to a day. Insertion and change both work on the TDM's local buffer:
 * CopiaALocale loads it, a window or the reversal routine edits it, and a store call writes it
 * back. The route found for the causal decides which windows open, and registraConFinestra is the
 * shared last step for everything but reversals. Functions that store return the saved number and
 * date, and the callers reposition the grid only when that number is above zero. Database
 * exceptions caught here become error messages.
 */
#include "accounting/ui/NavigatoreGiornale.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/StampaComponenti.h"
#include "accounting/ui/TFCausali.h"
#include "accounting/ui/TFFattura.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TFTipoRegistro.h"
#include "accounting/ui/TWSingolaReg.h"
#include "platform/Interazione.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::contabilita {

namespace {

// The number and date are passed together to the delete and zero operations, so both are read from
// the same row.
struct RigaCorrente {
  qint64 nreg = 0;
  QDate data;
};

// Yields nothing when the grid has no current row or its index lies past the loaded records, so
// callers must test the result before using it.
std::optional<RigaCorrente> rigaCorrente(TFLudrafin& f) {
  QueryDataSet& q = f.DM().TRegistrazioni();
  const int r = f.rigaCorrente();
  if (r < 0 || r >= q.RecordCount()) return std::nullopt;
  return RigaCorrente{q.ValoreRiga(r, q.FindField("NREG")).toLongLong(),
                      q.ValoreRiga(r, q.FindField("DATA")).toDate()};
}

// A failure with an empty message stays silent; the caller still has to test ok.
void mostra(const EsitoAzione& e) {
  if (!e.ok && !e.messaggio.isEmpty())
    InterazioneAttiva().Messaggio(e.messaggio, TMErrore, QStringLiteral("OK"));
}

}  // namespace

TFPosDay::TFPosDay(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Vai al giorno"));
  Data = new QDateEdit(this);
  Data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  Data->setCalendarPopup(true);
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Data);
  v->addWidget(ok);
}

// Each showing resets the field to today, so a date set before exec() is overwritten.
void TFPosDay::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Data->setDate(QDate::currentDate());
}

// The main window is the QObject parent and so owns the navigator. Both dialogs are run through
// replaceable functions, which lets a caller supply the answer without a modal loop.
NavigatoreGiornale::NavigatoreGiornale(TFLudrafin& f) : QObject(&f), f_(f) {
  setObjectName("NavigatoreGiornale");
  MostraScelta = [](TFTipoRegistro& s) { return s.exec(); };
  MostraSingola = [](TWSingolaReg& w) { return w.exec(); };
}

namespace {

// The single registration window until the store takes its rows or the user gives up; a
// refused store shows the database's words and reopens the window with the rows.
RegistrazioneSalvata registraConFinestra(TDM& dm, TestaRegistrazione t, bool nuova, QWidget* padre,
                                         const MostraSingolaReg& mostraSingola) {
  // Lives outside the loop so that a store refused after completion does not complete the same
  // registration again on the next confirmation.
  bool completata = false;
  for (;;) {
    TWSingolaReg w(dm, padre);
    w.Testa = t;
    w.ScegliConto = PickerPianoDeiConti(dm, &w);
    if (mostraSingola(w) != QDialog::Accepted) break;
    // The header as edited is carried into the next pass; without this a refused store would
    // reopen the window with the old values.
    t = w.Testa;
    const qint64 nreg = t.Registrazione;
    const QDate data = t.Dataregistrazione;
    // The causal's completion runs once, on the first confirmation of a new registration.
    if (nuova && !completata) {
      if (!dm.CompletaRegistrazione(nreg, data, t.Causale)) break;
      completata = true;
    }
    QString errore;
    // The buffers are left open on a refusal, since the next window shows the same rows. The
    // follow-up step runs only after a successful store, and only for new registrations.
    if (dm.CopiaDaLocale(nreg, data, &errore)) {
      if (nuova) dm.AfterCompletaRegistrazione(nreg, data, t.Causale);
      return {nreg, data};
    }
    InterazioneAttiva().Messaggio(errore, TMErrore, QStringLiteral("OK"));
  }
  // Reached when the user gives up or the completion fails: the local rows are dropped and the
  // empty result tells the caller nothing was stored.
  dm.TUnaReg().Close();
  dm.LocFatt().Close();
  return {};
}

}  // namespace

// Maps a route to the window that prepares its rows. The lambdas hold dm by reference and padre as
// a pointer, so both must outlive the map. Each receives the header by reference, and its changes
// reach the registration window that follows.
QHash<int, FinestraInserimento> FinestreInserimento(TDM& dm, QWidget* padre) {
  QHash<int, FinestraInserimento> finestre;
  finestre.insert(static_cast<int>(Percorso::DocumentoIva), [&dm, padre](TestaRegistrazione& t) {
    TFFattura w(dm, t, padre);
    w.ScegliConto = PickerPianoDeiConti(dm, &w);
    return w.exec() == QDialog::Accepted;
  });
  finestre.insert(static_cast<int>(Percorso::Guidata), [&dm, padre](TestaRegistrazione& t) {
    TFWizard w(dm, t, padre);
    // The wizard is shown only if its preparation succeeds; a failure counts as a cancelled
    // window.
    return w.Prepara() && w.exec() == QDialog::Accepted;
  });
  return finestre;
}

// Takes the header by value, so the changes made along the way do not reach the caller's copy. A
// reversal is stored directly without a window; the other routes end in registraConFinestra.
RegistrazioneSalvata InserisciRegistrazione(TDM& dm, TestaRegistrazione t, Percorso p,
                                            const QHash<int, FinestraInserimento>& finestre,
                                            QWidget* padre, const MostraSingolaReg& mostra) {
  try {
    // Number 0 stands for a registration that does not exist yet; the change path passes the real
    // number here.
    dm.CopiaALocale(0, t.Dataregistrazione);
    if (p == Percorso::Storno) {
      qint64 reg = -1;
      RegistrazioneSalvata salvata;
      // Both conditions are needed: if the reversal routine succeeds but leaves the buffer
      // unmodified, nothing is stored and the empty result is returned.
      if (ScritturaStornoIVASospesa(dm, 0, t.Dataregistrazione, t.DataDoc, t.NDoc, t.NProt, t.Valuta, reg) &&
          dm.TUnaReg().Modificato()) {
        QString errore;
        if (dm.ConfermaRegistrazione(reg, t.Dataregistrazione, t.Causale, &errore))
          salvata = {reg, t.Dataregistrazione};
        else
          InterazioneAttiva().Messaggio(errore, TMErrore, QStringLiteral("OK"));
      }
      dm.TUnaReg().Close();
      return salvata;
    }
    if (p == Percorso::DocumentoIva || p == Percorso::Guidata) {
      const auto finestra = finestre.constFind(static_cast<int>(p));
      // The map comes from the caller and may lack this route; the user is told and the buffer is
      // closed before leaving.
      if (finestra == finestre.cend()) {
        InterazioneAttiva().Messaggio(QStringLiteral("Inserimento non disponibile per questa causale."), TMAvviso,
                                      QStringLiteral("OK"));
        dm.TUnaReg().Close();
        return {};
      }
      if (!finestra.value()(t)) {
        dm.TUnaReg().Close();
        dm.LocFatt().Close();
        return {};
      }
    } else {
      // A free registration carries no causal of its own.
      t.Causale = 0;
      t.CodiceRegistro = 0;
    }
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return {};
  }
  return registraConFinestra(dm, t, true, padre, mostra);
}

// Fields are read by name through a callback, so the function depends on no particular grid or
// dataset.
RegistrazioneSalvata ModificaRegistrazione(TDM& dm, const std::function<QVariant(const char*)>& campo,
                                           QWidget* padre, const MostraSingolaReg& mostra) {
  const qint64 nreg = campo("NREG").toLongLong();
  const QDate data = campo("DATA").toDate();
  try {
    // The check comes before any row is loaded, so a refusal leaves the local buffer untouched.
    if (const std::optional<QString> rifiuto = ModificaRifiutata(dm, nreg, data)) {
      InterazioneAttiva().Messaggio(*rifiuto, TMAvviso, QStringLiteral("OK"));
      return {};
    }
    const int causale = campo("CAUSALE").toInt();
    if (dm.GetIVASospesaStorno(causale)) {
      // The reversal is written again in place of its rows, not beside them.
      dm.CopiaALocale(nreg, data);
      DataSetInCache& u = dm.TUnaReg();
      // Deletes from the top until the buffer is empty. A failed First or Delete also ends the
      // loop, which therefore cannot spin on a row that will not go.
      while (u.RecordCount() > 0 && u.First() && u.Delete()) {
      }
      // Starting from the existing number, where an insertion starts from -1, ties the rewritten
      // rows to the registration being changed.
      qint64 reg = nreg;
      RegistrazioneSalvata salvata;
      // Takes whichever side of the row carries the larger amount: DARE 0 and AVERE 150 propose
      // 150.
      const double proposta = std::max(campo("DARE").toDouble(), campo("AVERE").toDouble());
      if (ScritturaStornoIVASospesa(dm, proposta, data, campo("DFATT").toDate(), campo("NFATT").toString().trimmed(),
                                    campo("NPROT").toString().trimmed(), campo("VALUTA").toString().trimmed(), reg)) {
        QString errore;
        if (dm.CopiaDaLocale(reg, data, &errore))
          salvata = {reg, data};
        else
          InterazioneAttiva().Messaggio(errore, TMErrore, QStringLiteral("OK"));
      }
      dm.TUnaReg().Close();
      return salvata;
    }
    // A row that refers to another registration loads the rows of that one, with its own date;
    // zero or an empty reference loads the row's own registration.
    const qint64 rif = campo("NREG_REF").toLongLong();
    if (rif > 0)
      dm.CopiaALocale(rif, campo("DATA_REF").toDate());
    else
      dm.CopiaALocale(nreg, data);
    TestaRegistrazione t;
    t.Causale = causale;
    t.CodiceRegistro = campo("LIBROIVA").toInt();
    t.Registrazione = nreg;
    t.Dataregistrazione = data;
    t.Anno = Periodo::EstraiAnno(data);
    t.DataDoc = campo("DFATT").toDate();
    t.NDoc = campo("NFATT").toString().trimmed();
    t.NProt = campo("NPROT").toString().trimmed();
    // A blank currency is read as euro, so the window never starts without one.
    t.Valuta = campo("VALUTA").toString().trimmed().isEmpty() ? QStringLiteral("EUR") : campo("VALUTA").toString().trimmed();
    t.IVA_MP = campo("IVA_MP").toString().trimmed() == QLatin1String("S");
    return registraConFinestra(dm, t, false, padre, mostra);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return {};
  }
}

// The chosen causal supplies both the VAT register and the route. Cancelling the choice, or a
// database error while finding the route, ends here before anything is loaded.
void NavigatoreGiornale::NuovaRegistrazione() {
  TDM& dm = f_.DM();
  TFTipoRegistro scelta(dm, &f_);
  scelta.DataRegistrazione = f_.DataSistema->date();
  if (MostraScelta(scelta) != QDialog::Accepted) return;
  TestaRegistrazione t;
  t.Dataregistrazione = scelta.DataRegistrazione;
  t.Anno = Periodo::EstraiAnno(t.Dataregistrazione);
  t.Causale = scelta.Causale;
  t.CodiceRegistro = dm.GetLibroIva(t.Causale);
  t.DataDoc = scelta.DataDocumento();
  t.NDoc = scelta.ENumDoc->text().trimmed();
  t.NProt = scelta.ENumProt->text().trimmed();
  t.Valuta = scelta.Valuta();
  t.IVA_MP = scelta.IvaMesePrecedente->isChecked();
  Percorso p = Percorso::Singola;
  try {
    p = PercorsoPerCausale(dm, t.Causale);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return;
  }
  const RegistrazioneSalvata r = InserisciRegistrazione(dm, t, p, Finestre, &f_, MostraSingola);
  if (r.nreg > 0) f_.PosizionaRegistrazione(r.nreg, r.data);
}

void NavigatoreGiornale::ModificaRegistrazione() {
  TDM& dm = f_.DM();
  QueryDataSet& q = dm.TRegistrazioni();
  const int r = f_.rigaCorrente();
  // The lambda below reads row r by index, so the bounds are checked first.
  if (r < 0 || r >= q.RecordCount()) return;
  // The qualified name selects the free function; unqualified, it would find this method.
  const RegistrazioneSalvata s = contabilita::ModificaRegistrazione(
      dm, [&](const char* nome) { return q.ValoreRiga(r, q.FindField(nome)); }, &f_, MostraSingola);
  if (s.nreg > 0) f_.PosizionaRegistrazione(s.nreg, s.data);
}

void RicercaData(TFLudrafin& f, const QDate& giorno) {
  const PeriodoScelto p = f.Periodo();
  // Both ends are included: with bounds of 1 and 31 March, either day is accepted and 1 April is
  // ignored. The optionals are tested before they are dereferenced.
  const std::optional<QDate> da = Periodo::CalcolaInizioMese(p, 0), a = Periodo::CalcolaFineMese(p, 0);
  // A day outside the chosen period moves nothing.
  if (!da || !a || giorno < *da || giorno > *a) return;
  QVariant id;
  try {
    id = PrimaRigaDalGiorno(f.DM(), giorno, *a);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return;
  }
  f.PosizionaRiga(id);
}

void RegistraNavigatoreGiornale(TFLudrafin& f) {
  auto* barra = f.addToolBar(QStringLiteral("Navigatore"));
  barra->setObjectName("Navigatore");
  // Buttons appear in the order of these calls, which is why some actions are created before the
  // code that connects them. The object names let other code look the actions up.
  auto azione = [&](const char* nome, const QString& testo) {
    QAction* a = barra->addAction(testo);
    a->setObjectName(QString::fromLatin1(nome));
    return a;
  };
  auto* navigatore = new NavigatoreGiornale(f);
  navigatore->Finestre = FinestreInserimento(f.DM(), &f);
  QObject::connect(azione("actNuovaRegistrazione", QStringLiteral("Inserisci")), &QAction::triggered, navigatore,
                   &NavigatoreGiornale::NuovaRegistrazione);
  QAction* cancella = azione("actCancellaRegistrazione", QStringLiteral("Cancella"));
  QObject::connect(azione("actModificaRegistrazione", QStringLiteral("Modifica")), &QAction::triggered, navigatore,
                   &NavigatoreGiornale::ModificaRegistrazione);
  QAction* stampa = azione("actStampaGriglia", QStringLiteral("Stampa griglia"));
  QAction* azzera = azione("actAzzeraRegistrazione", QStringLiteral("Azzera"));
  QObject::connect(cancella, &QAction::triggered, &f, [&f] {
    const std::optional<RigaCorrente> r = rigaCorrente(f);
    if (!r) return;
    const EsitoAzione e = CancellaRegistrazioneDaGiornale(f.DM(), r->nreg, r->data);
    mostra(e);
    // The row is gone, so the view is refreshed as a whole; after zeroing, the registration still
    // has its key and the grid returns to it.
    if (e.ok) f.actAggiornaPD();
  });
  QObject::connect(azzera, &QAction::triggered, &f, [&f] {
    const std::optional<RigaCorrente> r = rigaCorrente(f);
    if (!r) return;
    const EsitoAzione e = AzzeraRegistrazione(f.DM(), r->nreg, r->data);
    mostra(e);
    if (e.ok) f.PosizionaRegistrazione(r->nreg, r->data);
  });
  QObject::connect(stampa, &QAction::triggered, &f,
                   [&f] { StampaComponenti(f.griglia(), QStringLiteral("Registrazioni")); });
  // This action belongs to the main window and may be absent; it is enabled only here, once a
  // handler is about to be connected.
  if (QAction* ricerca = f.azione("actRicercaData")) {
    ricerca->setEnabled(true);
    QObject::connect(ricerca, &QAction::triggered, &f, [&f] {
      TFPosDay giorno(&f);
      if (giorno.exec() == QDialog::Accepted) RicercaData(f, giorno.Data->date());
    });
  }
}

}  // namespace orv::contabilita
