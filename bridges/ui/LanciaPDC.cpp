// The accounting bridge's chart of accounts: a modal list of the accounts, titled with the
// caller's label; the account chosen comes back as <PDC><CSP>code</CSP></PDC>, nothing when
// the user cancels or when the host has no windows (a headless tool).
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QListWidget>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

#include "accounting/core/TDM.h"
#include "bridges/DLL_KQ/StatoKQ.h"
#include "platform/PontiAbi.h"

namespace {

// Reads the query to its end in the constructor, so nothing is fetched while the window is open;
// afterwards scelto answers from the list items alone.
class ListaPDC : public QDialog {
 public:
  ListaPDC(const QString& titolo, QSqlQuery& conti) {
    setObjectName(QStringLiteral("ListaPDC"));
    setWindowTitle(titolo.isEmpty() ? QStringLiteral("Piano dei conti") : titolo);
    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("ListaConti"));
    while (conti.next()) {
      auto* voce = new QListWidgetItem(conti.value(0).toString().trimmed() + QStringLiteral("  ") +
                                           conti.value(1).toString().trimmed(),
                                       lista_);
      // The bare code travels beside the visible text, so scelto need not cut it back out of the
      // code and description shown.
      voce->setData(Qt::UserRole, conti.value(0).toString().trimmed());
    }
    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pulsanti->setObjectName(QStringLiteral("Pulsanti"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(lista_);
    l->addWidget(pulsanti);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click closes the window with the same result as choosing the row and pressing OK.
    connect(lista_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(520, 480);
  }
  // Empty when no row is current, for example with no accounts to list; LanciaPDC takes that as a
  // cancel.
  QString scelto() const {
    return lista_->currentItem() ? lista_->currentItem()->data(Qt::UserRole).toString() : QString();
  }

 private:
  QListWidget* lista_;
};

}  // namespace

ORV_ESPORTA void LanciaPDC(const QString* etichetta, QVariant*, QString* xml) {
  orv::dllkq::Registra("LanciaPDC", QJsonArray{*etichetta});
  // Cleared before the first early return, so a cancel never leaves the caller the text of an
  // earlier call.
  xml->clear();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  orv::contabilita::TDM* tdm = orv::dllkq::DatabaseContabile();
  if (!tdm) return;
  QSqlQuery conti = tdm->OpenSql(QStringLiteral("SELECT CSP, DESCR FROM PDC ORDER BY CSP"));
  ListaPDC finestra(*etichetta, conti);
  // OK with no current row ends here too, so an element with an empty CSP is not written.
  if (finestra.exec() != QDialog::Accepted || finestra.scelto().isEmpty()) return;
  QXmlStreamWriter w(xml);
  w.writeStartElement(QStringLiteral("PDC"));
  w.writeTextElement(QStringLiteral("CSP"), finestra.scelto());
  w.writeEndElement();
}
