/*
 * Runs a modal text editor on one UTF-8 file, reading it once before the dialog opens and writing
 * the whole text at each press of Save.
 */
#include "core/ui/DesignerTemplate.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QVBoxLayout>

#include "core/ui/MostraMessaggio.h"
#include "platform/Interazione.h"

namespace orv {

bool DesignerTemplate(QWidget* padre, const QString& file) {
  QDialog d(padre);
  d.setWindowTitle(QStringLiteral("Editor dei template di stampa"));
  auto* l = new QVBoxLayout(&d);
  auto* testo = new QPlainTextEdit(&d);
  QFile f(file);
  if (f.open(QIODevice::ReadOnly)) testo->setPlainText(QString::fromUtf8(f.readAll()));
  f.close();
  l->addWidget(testo);
  auto* b = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, &d);
  l->addWidget(b);
  // Save is not tied to accept(), so the dialog stays open and can save again. QSaveFile writes to
  // a temporary file and replaces the target only at commit(), so a failed write leaves the old
  // template as it was.
  QObject::connect(b, &QDialogButtonBox::accepted, &d, [&] {
    QSaveFile s(file);
    if (!s.open(QIODevice::WriteOnly) || s.write(testo->toPlainText().toUtf8()) < 0 || !s.commit())
      MostraMessaggio(QStringLiteral("Impossibile salvare il template di stampa:\r") + file,
                      TMErrore, QStringLiteral("Ok"), &d);
  });
  QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  d.exec();
  return true;
}

}  // namespace orv
