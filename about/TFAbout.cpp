/*
 * Builds the about dialog and fills it in two stages. The constructor lays out the widgets, reads
 * the memory figures and takes the version texts from TEPInfoExe, while showEvent applies Stile
 * and loads the logo and credits from the program folder on each show. Stile set before showing is
 * therefore enough to pick the colours, and IndirizzoProduttore can be set at any time because it
 * is read at the click.
 */
#include "about/TFAbout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "about/TEPInfoExe.h"
#include "platform/FormatoItaliano.h"
#include "platform/Percorsi.h"

namespace orv {
namespace {

constexpr char kCreditsAssente[] = "File CREDITS assente o cancellato dall'utente.";

struct Schema {
  const char* nome;
  const char* pagina;
  const char* pannello;
  QColor sfondo;
};

const Schema kSchemi[] = {
    {"Whidbey", "Whidbey", "Office 2003 Classic", QColor(236, 233, 216)},
    {"Office2003Blue", "Office 2003 Blue", "XP", QColor(196, 218, 250)},
    {"Office2003Olive", "Office 2003 Olive", "TMS", QColor(217, 217, 167)},
    {"Office2003Silver", "Office 2003 Silver", "Flat", QColor(225, 226, 236)},
    {"Office2007Luna", "Office 2007 Luna", "Office 2003 Blue", QColor(191, 219, 255)},
    {"Office2007Obsidian", "Office 2007 Obsidian", "Office 2003 Olive", QColor(83, 83, 83)},
    {"Office2007Silver", "Office 2007 Silver", "Office 2007 Obsidian", QColor(208, 212, 221)},
    {"Office2010Blue", "Office 2010 Blue", "Office 2007 Silver", QColor(207, 221, 238)},
    {"Office2010Black", "Office 2010 Black", "Windows 7", QColor(110, 110, 110)},
    {"Office2010Silver", "Office 2010 Silver", "Windows Vista", QColor(233, 237, 241)},
};

}  // namespace

MemoriaSistema LeggiMemoriaSistema() {
  MemoriaSistema m;
  QFile f(QStringLiteral("/proc/meminfo"));
  if (!f.open(QIODevice::ReadOnly)) return m;
  // -1 means MemAvailable was not found; the load then stays 0 instead of coming out as 100 %.
  qint64 totaleKb = 0, disponibileKb = -1;
  for (const QByteArray& riga : f.readAll().split('\n')) {
    // simplified() collapses the padding between columns, so the name is always item 0 and the
    // number item 1.
    const QList<QByteArray> parti = riga.simplified().split(' ');
    if (parti.size() < 2) continue;
    if (parti[0] == "MemTotal:") totaleKb = parti[1].toLongLong();
    if (parti[0] == "MemAvailable:") disponibileKb = parti[1].toLongLong();
  }
  m.totaleByte = totaleKb * 1024;
  // With 16000 KB in total and 10000 available, 6000 * 100 / 16000 gives 37; the fraction is
  // dropped. The check on the total also prevents a division by zero when the file lacks MemTotal.
  if (totaleKb > 0 && disponibileKb >= 0)
    m.caricoPercento = static_cast<int>((totaleKb - disponibileKb) * 100 / totaleKb);
  return m;
}

QString FormatoMemoriaTotale(qint64 byte) {
  return localeItaliano().toString(byte / 1024) + QStringLiteral(" KB");
}

QString FormatoCaricoMemoria(int percento) { return QStringLiteral("%1 %").arg(percento); }

QString TestoCredits(const QByteArray& contenuto) {
  // No RTF engine here: the text between the control words is what the user reads.
  QString testo = QString::fromLatin1(contenuto);
  // Contents without the RTF signature are taken as plain text and only trimmed.
  if (testo.startsWith(QLatin1String("{\\rtf"))) {
    // Removes a backslash, lower-case letters, an optional signed number and the one space that
    // ends a control word. For example, {\rtf1 \b Ciao} becomes {Ciao}, and the next step drops
    // the braces.
    testo.remove(QRegularExpression(QStringLiteral("\\\\[a-z]+-?\\d* ?")));
    testo.remove('{').remove('}');
  }
  return testo.trimmed();
}

// The match is exact and case-sensitive, and an empty name also gets the fallback pair.
std::pair<QString, QString> TFAbout::StiliDaNome(const QString& nome) {
  for (const Schema& s : kSchemi)
    if (nome == QLatin1String(s.nome)) return {s.pagina, s.pannello};
  // Any other name on a current system: the newest of the system styles.
  return {QStringLiteral("Windows 7"), QStringLiteral("Windows XP")};
}

TFAbout::TFAbout(const QString& eseguibile, QWidget* parent) : TFAbsAbout(parent) {
  setObjectName("FAbout");
  setWindowTitle(QStringLiteral("Circa ..."));
  // CustomizeWindowHint with only the title hint asks for a title bar without a close button,
  // which leaves closing to chiudi_.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(520, 490);
  info_ = new TEPInfoExe(this);
  info_->setObjectName("AppVerInfo1");

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  pagine_ = new QTabWidget(this);
  pagine_->setFixedHeight(440);
  auto* pagina = new QWidget(pagine_);
  pagine_->addTab(pagina, QStringLiteral("Produttore"));
  auto* g = new QGridLayout(pagina);
  logo_ = new QLabel(pagina);
  logo_->setFixedSize(394, 146);
  logo_->setAlignment(Qt::AlignCenter);
  produttore_ = new QLabel(pagina);
  versione_ = new QLabel(pagina);
  versione_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont grassetto = produttore_->font();
  grassetto.setBold(true);
  produttore_->setFont(grassetto);
  versione_->setFont(grassetto);
  // QLabel has no clicked signal, so the hand cursor and the link are handled in eventFilter.
  produttore_->installEventFilter(this);
  memoriaInUso_ = new QLabel(QStringLiteral("0"), pagina);
  memoriaFisica_ = new QLabel(QStringLiteral("0"), pagina);
  credits_ = new QTextEdit(pagina);
  credits_->setReadOnly(true);
  credits_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  credits_->setFixedSize(394, 111);
  // This text stays in the box when showEvent cannot open Credits.rtf.
  credits_->setPlainText(QString::fromUtf8(kCreditsAssente));
  g->addWidget(logo_, 0, 0, 1, 2, Qt::AlignHCenter);
  g->addWidget(produttore_, 1, 0);
  g->addWidget(versione_, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Memoria in uso"), pagina), 2, 0);
  g->addWidget(memoriaInUso_, 2, 1, Qt::AlignRight);
  g->addWidget(new QLabel(QStringLiteral("Memoria fisica disponibile per Windows"), pagina), 3, 0);
  g->addWidget(memoriaFisica_, 3, 1, Qt::AlignRight);
  g->addWidget(credits_, 4, 0, 1, 2, Qt::AlignHCenter);
  lay->addWidget(pagine_);

  auto* barra = new QWidget(this);
  barra->setFixedHeight(50);
  auto* lb = new QHBoxLayout(barra);
  indietro_ = new QPushButton(QStringLiteral("Indietro"), barra);
  avanti_ = new QPushButton(QStringLiteral("Avanti"), barra);
  chiudi_ = new QPushButton(QStringLiteral("Chiudi"), barra);
  avanti_->setEnabled(false);
  lb->addStretch();
  lb->addWidget(indietro_);
  lb->addWidget(avanti_);
  lb->addWidget(chiudi_);
  lay->addWidget(barra);
  connect(chiudi_, &QPushButton::clicked, this, &QDialog::close);

  const MemoriaSistema m = LeggiMemoriaSistema();
  memoriaFisica_->setText(FormatoMemoriaTotale(m.totaleByte));
  memoriaInUso_->setText(FormatoCaricoMemoria(m.caricoPercento));

  info_->ExeName = eseguibile.isEmpty() ? QCoreApplication::applicationFilePath() : eseguibile;
  info_->LangId = QStringLiteral("0410");
  info_->Execute();
  // An empty ProductName is taken to mean that the block has no 0410 entries, so all fields are
  // read again under 0409. Execute must finish before the labels below are set, since they copy
  // the strings once.
  if (info_->ProductName.isEmpty()) {
    info_->LangId = QStringLiteral("0409");
    info_->Execute();
  }
  produttore_->setText(info_->LegalCopyright);
  versione_->setText(QStringLiteral("Versione : ") + info_->FileVersion);
}

void TFAbout::CambiaStile(const QString& lStile) {
  Stile = lStile;
  const auto [pagina, pannello] = StiliDaNome(lStile);
  // The two style names are only stored as dynamic properties here; the visible change is the
  // palette set below.
  pagine_->setProperty("stile", pagina);
  setProperty("stilePannello", pannello);
  // A name that is not in kSchemi keeps the dialog's own window colour.
  QColor sfondo = palette().color(QPalette::Window);
  for (const Schema& s : kSchemi)
    if (lStile == QLatin1String(s.nome)) sfondo = s.sfondo;
  QPalette p = pagine_->palette();
  p.setColor(QPalette::Window, sfondo);
  // Dark backgrounds get white text: lightness is the mean of the largest and smallest channel, so
  // (83, 83, 83) gives 83 and white, while (217, 217, 167) gives 192 and black.
  p.setColor(QPalette::WindowText, sfondo.lightness() < 120 ? Qt::white : Qt::black);
  pagine_->setPalette(p);
}

void TFAbout::showEvent(QShowEvent* e) {
  CambiaStile(Stile);
  const QString cartella = cartellaProgramma();
  const QString logo = trovaFile(cartella, QStringLiteral("About_Logo.bmp"));
  if (QFile::exists(logo)) {
    QPixmap pm(logo);
    // The image is fitted inside the 394 x 146 label without distortion, so a 788 x 146 picture
    // becomes 394 x 73.
    if (!pm.isNull()) logo_->setPixmap(pm.scaled(logo_->size(), Qt::KeepAspectRatio));
  }
  const QString credits = trovaFile(cartella, QStringLiteral("Credits.rtf"));
  QFile f(credits);
  if (f.open(QIODevice::ReadOnly)) credits_->setPlainText(TestoCredits(f.readAll()));
  pagine_->setCurrentIndex(0);
  TFAbsAbout::showEvent(e);
  // rect() is relative to the dialog, so subtracting its centre from the centre of the free screen
  // area gives the top-left corner that centres the window.
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// Reacts to events of the producer label and then returns the base class's answer, so this code
// consumes none of them itself. Any mouse button released on the label opens the address.
bool TFAbout::eventFilter(QObject* o, QEvent* e) {
  if (o == produttore_) {
    if (e->type() == QEvent::Enter) produttore_->setCursor(Qt::PointingHandCursor);
    if (e->type() == QEvent::Leave) produttore_->unsetCursor();
    if (e->type() == QEvent::MouseButtonRelease && !IndirizzoProduttore.isEmpty())
      QDesktopServices::openUrl(QUrl(IndirizzoProduttore));
  }
  return TFAbsAbout::eventFilter(o, e);
}

}  // namespace orv
