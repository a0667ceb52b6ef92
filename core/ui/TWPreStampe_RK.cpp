/*
 * Runs the dialog that picks a print template by name, prints a head and a detail data set with
 * it, and registers templates in the database. The type fixed at construction decides the path:
 * RTM goes through the report engine to a printer or a PDF, while RTF is merged into a new file.
 * Editing and printing both start from the name in the combo box and first fetch the file through
 * the data module. An edited RTM file is registered again only when its MD5 hash has changed. The
 * data sets are held as plain pointers, so they must outlive the dialog.
 */
#include "core/ui/TWPreStampe_RK.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/TDM_RK.h"
#include "core/stampa/RegoleStampa.h"
#include "core/ui/DesignerTemplate.h"
#include "core/ui/TDMSkin.h"
#include "core/util/Query.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/MotoreReport.h"
#include "platform/report/UnioneRtf.h"

namespace orv {
namespace {

// Without a template of its own a list prints its fields as a table.
ModelloReport modelloDiServizio(const DataSet* dettaglio) {
  // The header row stays outside the detail band markers and the data row goes between them. With
  // fields CODICE and PREZZO the cells of that row hold {{CODICE}} and {{PREZZO}}. A null data set
  // gives two rows without cells.
  QString t = QStringLiteral("<table border='1' cellspacing='0'><tr>");
  if (dettaglio)
    for (int c = 0; c < dettaglio->FieldCount(); ++c) t += QStringLiteral("<th>%1</th>").arg(dettaglio->Field(c).Nome);
  t += QStringLiteral("</tr>") + QString::fromLatin1(InizioBandaDettaglio) + QStringLiteral("<tr>");
  if (dettaglio)
    for (int c = 0; c < dettaglio->FieldCount(); ++c)
      t += QStringLiteral("<td>{{%1}}</td>").arg(dettaglio->Field(c).Nome);
  t += QStringLiteral("</tr>") + QString::fromLatin1(FineBandaDettaglio) + QStringLiteral("</table>");
  return ModelloReport::DaTesto(t);
}

}  // namespace

TWPreStampe_RK::TWPreStampe_RK(TDM_RK& dm, const DataSet* testa, const DataSet* dettaglio,
                               const QString& tipo, const QString& nome, const QString& caption,
                               QWidget* parent)
    : QDialog(parent), dm_(dm), testa_(testa), dettaglio_(dettaglio) {
  setWindowTitle(caption.isEmpty() ? QStringLiteral("Selezione del template di stampa") : caption);
  const QString t = tipo.toUpper();
  // The comparison ignores case, and anything other than RTF or XLS, an empty type included,
  // becomes RTM. The rest of the class can therefore rely on one of three upper-case values.
  Tipo = (t == QLatin1String("RTF") || t == QLatin1String("XLS")) ? t : QStringLiteral("RTM");
  Nome = nome;
  auto* l = new QVBoxLayout(this);
  FE2 = new QComboBox(this);
  FE2->setObjectName(QStringLiteral("FE2"));
  FE2->setEditable(true);
  QStringList lista;
  QString corrente;
  // Tipo goes into the SQL text as it is, which works because it can only be one of the three
  // values set above. The pattern for RTM is '%.RTM%', so text after the extension still matches.
  CaricaListaDaSQL(QStringLiteral("Select distinct(upper(MODULOSTAMPA)) as FA from MODSTTABELLE "
                                  "where upper(MODULOSTAMPA) like '%.") + Tipo +
                       QStringLiteral("%' order by FA"),
                   dm.Connessione, lista, true, true, QStringLiteral("FA"), corrente);
  FE2->addItems(lista);
  // Must follow addItems: filling an empty combo box selects its first entry, which would replace
  // the proposed name.
  FE2->setEditText(Nome);
  l->addWidget(FE2);
  auto* pulsanti = new QHBoxLayout;
  auto* modifica = new QPushButton(QStringLiteral("&Modifica il report"), this);
  auto* stampa = new QPushButton(QStringLiteral("Stampa"), this);
  auto* esci = new QPushButton(QStringLiteral("Esci"), this);
  stampa->setObjectName(QStringLiteral("BStampa"));
  pulsanti->addWidget(modifica);
  pulsanti->addWidget(stampa);
  pulsanti->addWidget(esci);
  l->addLayout(pulsanti);
  connect(modifica, &QPushButton::clicked, this, &TWPreStampe_RK::ModificaReport);
  connect(stampa, &QPushButton::clicked, this, &TWPreStampe_RK::Stampa);
  connect(esci, &QPushButton::clicked, this, &QDialog::reject);
  // With this policy the actions added to the dialog form its right-click menu, so the load
  // command has no button.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* carica = new QAction(QStringLiteral("Carica un template di stampa"), this);
  addAction(carica);
  connect(carica, &QAction::triggered, this, [this] {
    DomandaValore d;
    d.contenuto = QStringLiteral("Seleziona template di stampa");
    QVariant file;
    if (dm_.interazione().ChiediValore(d, file)) CaricaTemplate(file.toString());
  });
  designer = [this](const QString& file) { return DesignerTemplate(this, file); };
  if (dm.skin()) dm.skin()->SettaGrafica(this, 0, true);
}

QString TWPreStampe_RK::Md5File(const QString& file) { return HashMD5File(file); }

void TWPreStampe_RK::CaricaTemplate(const QString& file) {
  if (!QFileInfo(file).isFile()) return;
  try {
    // The name is passed empty here, while ModificaReport passes the file name in upper case. A
    // data error becomes a message, so it does not escape from the slot.
    dm_.RegistraTemplate(QString(), file, true);
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
}

void TWPreStampe_RK::ModificaReport() {
  const QString nome = FE2->currentText().trimmed();
  // RTF and XLS files are only shown to the user. The method ends here, so no hash is compared and
  // nothing is registered for them.
  if (Tipo != QLatin1String("RTM")) {
    const QString file = dm_.ScaricaTemplate(nome, true);
    if (QFileInfo::exists(file)) dm_.interazione().MostraFile(file);
    return;
  }
  if (nome.isEmpty()) {
    dm_.interazione().Messaggio(QStringLiteral("E' necessario selezionare un file .RTM valido"),
                                TMAvviso, QStringLiteral("Ok"));
    return;
  }
  QString file = dm_.ScaricaTemplate(nome, true);
  // A name that yields no file becomes a path on the desktop, where the designer can create the
  // new template.
  if (!QFileInfo::exists(file)) file = QDir(cartellaDesktop()).filePath(nome);
  // "nuovo" can never equal an MD5 digest, so a file that the designer creates counts as changed
  // and is registered.
  HashMD5Template = QFileInfo::exists(file) ? Md5File(file) : QStringLiteral("nuovo");
  if (!designer || !designer(file)) {
    dm_.interazione().Messaggio(QStringLiteral("Fonte dati non compatibile."), TMErrore, QStringLiteral("Ok"));
    HashMD5Template.clear();
    return;
  }
  FE2->setEditText(QFileInfo(file).fileName());
  if (QFileInfo::exists(file)) {
    const QString dopo = Md5File(file);
    // Equal hashes mean the designer left the content as it was, and the database is not touched.
    if (!HashMD5Template.isEmpty() && HashMD5Template != dopo) {
      try {
        dm_.RegistraTemplate(QFileInfo(file).fileName().toUpper(), file, false);
      } catch (const ErroreDati& e) {
        dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
      }
    }
  }
  HashMD5Template.clear();
}

// Failures that return early leave the dialog open, so another template can be chosen. Reaching
// the end closes it as accepted.
void TWPreStampe_RK::Stampa() {
  const QString file = dm_.ScaricaTemplate(FE2->currentText().trimmed(), true);
  if (Tipo == QLatin1String("RTM")) {
    std::optional<ModelloReport> modello;
    if (QFileInfo::exists(file)) {
      // An existing file that cannot be read as a template stops the print. The plain table
      // replaces only a missing file.
      modello = ModelloReport::DaFile(file);
      if (!modello) {
        dm_.interazione().Messaggio(QStringLiteral("Impossibile caricare dati compatibili con il modulo."),
                                    TMAvviso, QStringLiteral("Ok"));
        return;
      }
    } else {
      modello = modelloDiServizio(dettaglio_);
    }
    const MotoreReport motore(*modello);
    const std::unique_ptr<QTextDocument> doc = motore.Documento(testa_, dettaglio_);
    // The head data set may be null or lack RAGSOC, and the PDF author is then empty.
    const QString autore =
        testa_ && testa_->HasField(QStringLiteral("RAGSOC")) ? testa_->Value(QStringLiteral("RAGSOC")).toString() : QString();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      // No printer: the file the print proposes.
      FileStampato = FileReportPredefinito();
      QString errore;
      if (!ScriviPdfReport(*doc, FileStampato, autore, windowTitle(), nullptr, &errore)) {
        dm_.interazione().Messaggio(QStringLiteral("Impossibile caricare dati compatibili con il modulo."),
                                    TMAvviso, QStringLiteral("Ok"));
        return;
      }
    } else {
      QPrinter stampante(QPrinterInfo::defaultPrinter());
      StampaReport(*doc, stampante);
    }
  } else if (Tipo == QLatin1String("RTF")) {
    const QString uscita =
        dm_.CalcolaNomeFileTemporaneo(QStringLiteral("Report"), QStringLiteral(".rtf"), QStringLiteral("DESKTOP"));
    // The checks run left to right: an output name was obtained, nothing exists there that the
    // merge would overwrite, and the template is present. The result is shown only if the merge
    // succeeds.
    if (!uscita.isEmpty() && !QFileInfo::exists(uscita) && QFileInfo::exists(file) &&
        UnisciRtfSuFile(file, uscita, testa_, dettaglio_))
      dm_.interazione().MostraFile(uscita);
  }
  accept();
}

}  // namespace orv
