#include "accounting/ui/NavigatoreGiornale.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/StampaComponenti.h"
#include "accounting/ui/TFLudrafin.h"
#include "platform/Interazione.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::contabilita {

namespace {

struct RigaCorrente {
  qint64 nreg = 0;
  QDate data;
};

std::optional<RigaCorrente> rigaCorrente(TFLudrafin& f) {
  QueryDataSet& q = f.DM().TRegistrazioni();
  const int r = f.rigaCorrente();
  if (r < 0 || r >= q.RecordCount()) return std::nullopt;
  return RigaCorrente{q.ValoreRiga(r, q.FindField("NREG")).toLongLong(),
                      q.ValoreRiga(r, q.FindField("DATA")).toDate()};
}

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

void TFPosDay::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Data->setDate(QDate::currentDate());
}

void RicercaData(TFLudrafin& f, const QDate& giorno) {
  const PeriodoScelto p = f.Periodo();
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
  auto azione = [&](const char* nome, const QString& testo) {
    QAction* a = barra->addAction(testo);
    a->setObjectName(QString::fromLatin1(nome));
    return a;
  };
  QAction* cancella = azione("actCancellaRegistrazione", QStringLiteral("Cancella"));
  QAction* stampa = azione("actStampaGriglia", QStringLiteral("Stampa griglia"));
  QAction* azzera = azione("actAzzeraRegistrazione", QStringLiteral("Azzera"));
  QObject::connect(cancella, &QAction::triggered, &f, [&f] {
    const std::optional<RigaCorrente> r = rigaCorrente(f);
    if (!r) return;
    const EsitoAzione e = CancellaRegistrazioneDaGiornale(f.DM(), r->nreg, r->data);
    mostra(e);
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
  if (QAction* ricerca = f.azione("actRicercaData")) {
    ricerca->setEnabled(true);
    QObject::connect(ricerca, &QAction::triggered, &f, [&f] {
      TFPosDay giorno(&f);
      if (giorno.exec() == QDialog::Accepted) RicercaData(f, giorno.Data->date());
    });
  }
}

}  // namespace orv::contabilita
