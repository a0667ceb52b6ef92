/*
 * Lets the user mark a field's character positions over the first lines of a text list.
 * AnteprimaTesto draws the lines in a fixed-width font under a ruler and two draggable markers;
 * when one is released, TWtxt snaps it to a character boundary and posts the pair as the selected
 * field's start and length. The way back runs when a field is selected or the scale changes: the
 * stored position moves the markers, with CalcolaCelle off so that they do not write the field
 * again. Resetting or loading a layout replaces it whole and then selects the field again.
 */
#include "importer/ui/TWtxt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

#include "importer/LettoreTestoListino.h"
#include "importer/TracciatiSalvati.h"
#include "importer/UDMMolvrade.h"
#include "platform/Interazione.h"

namespace orv {
namespace {

// A point is 1/72 inch, so 9 points at 96 pixels per inch would give 12 pixels. The size is set in
// pixels because the window's scale may differ from the screen's; setPixelSize needs at least 1.
QFont fissa(qreal ppi) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPixelSize(std::max(1, qRound(AnteprimaTesto::PuntiCarattere * ppi / 72.0)));
  return f;
}

// "|" every ten characters, "'" half-way.
QString righello(int caratteri) {
  // Character i sits at index i - 1, so each mark stands over its own character: 12 characters
  // give "'" at index 4 and "|" at index 9.
  QString r(caratteri, u' ');
  for (int i = 1; i <= caratteri; ++i)
    if (i % 10 == 0) r[i - 1] = u'|';
    else if (i % 5 == 0) r[i - 1] = u'\'';
  return r;
}

}  // namespace

// --- the preview ----------------------------------------------------------------------------

AnteprimaTesto::AnteprimaTesto(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Anteprima_TXTFile"));
  // The widget's own resolution serves until the window passes its scale through AdattaAllaScala.
  ImpostaScala(logicalDpiY());
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

void AnteprimaTesto::ImpostaScala(qreal ppi) {
  setFont(fissa(ppi));
  // The width of one character is measured, not assumed.
  const QFontMetrics m(font());
  // At least 1, because the ruler, the snapping and the conversion to characters divide by it.
  dim_ = std::max(1, m.horizontalAdvance(u'0'));
  altezzaRiga_ = m.height();
  altezzaRighello_ = FinestraTracciato::ScalaPixel(AltezzaRighello, ppi);
  altezzaMargine_ = FinestraTracciato::ScalaPixel(AltezzaMargine, ppi);
  larghezzaMargine_ = std::max(1, FinestraTracciato::ScalaPixel(LarghezzaMargine, ppi));
  updateGeometry();
  // The scroll area does not resize its widget, so the preview has to take its new size itself.
  resize(sizeHint());
  update();
}

void AnteprimaTesto::ImpostaTesto(const QStringList& righe) {
  righe_ = righe;
  updateGeometry();
  resize(sizeHint());
  update();
}

QSize AnteprimaTesto::sizeHint() const {
  // Room for 120 characters, or for the longest line plus 10: a longest line of 150 gives 160
  // characters, which at 8 pixels each is 1290 pixels with the margin.
  qsizetype larga = 120;
  for (const QString& r : righe_) larga = std::max(larga, r.size() + 10);
  return {int(larga) * dim_ + 10, altezzaMargine_ + int(righe_.size()) * altezzaRiga_ + 10};
}

// Stores the marker's left edge in pixels as given; it neither snaps nor signals, so a caller that
// needs whole characters goes through TWtxt::assesta.
void AnteprimaTesto::ImpostaMargine(int quale, int x) {
  margini_[quale] = x;
  update();
}

void AnteprimaTesto::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  const QFontMetrics m(font());
  p.fillRect(0, 0, width(), altezzaRighello_, QColor(236, 236, 236));
  p.setPen(Qt::black);
  // As many ruler characters as fit in the widget's width, in the same font as the lines, so that
  // the marks line up with the text.
  p.drawText(0, m.ascent() + 2, righello(width() / dim_));
  int y = altezzaMargine_;
  for (const QString& r : righe_) {
    p.drawText(0, y + m.ascent(), r);
    y += altezzaRiga_;
  }
  // The markers over the ruler (their top 20 design pixels above it), the guide lines over the text.
  const QColor colori[2] = {QColor(139, 0, 0), Qt::black};
  const int piede = altezzaMargine_ - altezzaRighello_;
  for (int i = 0; i < 2; ++i) {
    p.fillRect(margini_[i], 0, larghezzaMargine_, piede, colori[i]);
    p.setPen(QPen(colori[i], 1));
    p.drawLine(margini_[i] + larghezzaMargine_ / 2, piede, margini_[i] + larghezzaMargine_ / 2, height());
  }
}

void AnteprimaTesto::mousePressEvent(QMouseEvent* e) {
  const int x = int(e->position().x());
  // Cleared first, so that a press off the markers leaves the move and release handlers with
  // nothing to do.
  trascinato_ = -1;
  // Markers can be taken only in the strip above the ruler, with two pixels of tolerance on either
  // side.
  if (e->position().y() > altezzaMargine_ - altezzaRighello_) return;
  // The nearer marker under the pointer; the second wins on a tie, as it lies on top.
  for (int i : {1, 0})
    if (x >= margini_[i] - 2 && x <= margini_[i] + larghezzaMargine_ + 2) {
      trascinato_ = i;
      break;
    }
}

void AnteprimaTesto::mouseMoveEvent(QMouseEvent* e) {
  if (trascinato_ < 0) return;
  // Centres the marker under the pointer and stops it at the left edge. Snapping waits for the
  // release, so the drag is smooth.
  ImpostaMargine(trascinato_, std::max(0, int(e->position().x()) - larghezzaMargine_ / 2));
}

void AnteprimaTesto::mouseReleaseEvent(QMouseEvent* e) {
  if (trascinato_ < 0) return;
  const int quale = trascinato_;
  ImpostaMargine(quale, std::max(0, int(e->position().x()) - larghezzaMargine_ / 2));
  // The drag is over before the signal goes out, since the connected slot moves the marker again
  // and may post a value.
  trascinato_ = -1;
  emit margineRilasciato(quale);
}

// --- the window -----------------------------------------------------------------------------

TWtxt::TWtxt(TDMMolvrade& dm, const QString& nomeFile, QWidget* parent)
    : FinestraTracciato(dm, nomeFile, TipoTracciato::TXT, parent) {
  setObjectName(QStringLiteral("WTxt"));
  setWindowTitle(QStringLiteral("Importazione files di testo"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  auto* alto = new QHBoxLayout;
  alto->addWidget(CreaAnteprima(), 1);
  BConfigurazione = new QPushButton(QStringLiteral("CONFIGURAZIONE"));
  BConfigurazione->setObjectName(QStringLiteral("BConfigurazione"));
  MenuConfigurazione = new QMenu(this);
  MenuConfigurazione->addAction(QStringLiteral("Azzera configurazione"), this, &TWtxt::Azzera1Click);
  MenuConfigurazione->addSeparator();
  MenuConfigurazione->addAction(QStringLiteral("Salva/Esporta configurazione"), this, [this] {
    const QString cartella = QDir(dm_.CartellaTemporanea).filePath(QStringLiteral("CONF_TXT"));
    // Created beforehand so that the dialog has an existing folder to open in.
    QDir().mkpath(cartella);
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Destinazione del file:"), cartella);
    if (!f.isEmpty()) EsportaSuFile(f);
  });
  MenuConfigurazione->addAction(QStringLiteral("Carica configurazione"), this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Seleziona il file da importare:"),
                                                   QDir(dm_.CartellaTemporanea).filePath(QStringLiteral("CONF_TXT")));
    if (!f.isEmpty()) ImportaDaFile(f);
  });
  connect(BConfigurazione, &QPushButton::clicked, this, [this] { MenuConfigurazione->popup(QCursor::pos()); });
  alto->addWidget(BConfigurazione, 0, Qt::AlignTop);
  v->addLayout(alto);
  v->addWidget(CreaTracciato(true));
  // One format box per price row and the date row; BASE_F and EXTRA_F on the first of theirs.
  for (const auto& [riga, formato] :
       {std::pair{"PRZPUBBLICO", "PRZPUBBLICO_F"}, {"BASE1", "BASE_F"}, {"NETTOBASE", "NETTOBASE_F"},
        {"EXTRA1", "EXTRA_F"}, {"NETTISSIMO", "NETTISSIMO_F"}, {"DATAULTAGG", "DATA_F"}}) {
    auto* b = new QComboBox;
    const QString campo = QString::fromLatin1(formato);
    b->setObjectName(QStringLiteral("Cb") + campo);
    b->addItems(campo == u"DATA_F" ? TracciatoImportazione::FormatiData() : TracciatoImportazione::FormatiNumero());
    formati_.insert(campo, b);
    // The box goes three grid columns after the field's own, which is why CreaTracciato must have
    // laid out the rows already.
    righe_->addWidget(b, rigaDi(QString::fromLatin1(riga)), colonnaDi(QString::fromLatin1(riga)) + 3);
    // activated fires only for the user's choice, so DopoRegistrazione can set the box without
    // causing another post.
    connect(b, &QComboBox::activated, this, [this, campo, b] { ImpostaCampo(campo, b->currentText()); });
  }
  for (const QString& c : TracciatoImportazione::Impostazioni(TipoTracciato::TXT)) {
    Etichetta(c)->setCursor(Qt::PointingHandCursor);
    Etichetta(c)->installEventFilter(this);
  }
  Anteprima_TXTFile = new AnteprimaTesto;
  connect(Anteprima_TXTFile, &AnteprimaTesto::margineRilasciato, this, &TWtxt::assesta);
  auto* scorri = new QScrollArea;
  scorri->setObjectName(QStringLiteral("ScrollBox"));
  scorri->setWidget(Anteprima_TXTFile);
  scorri->setWidgetResizable(false);
  v->addWidget(scorri, 1);
  v->addWidget(BImporta, 0, Qt::AlignRight);
  // Comes after the format boxes, the labels and the preview exist, because loading the layout and
  // selecting a field update all of them.
  FormShow();
  ImpostaDimensioniProgetto({944, 588});
}

TWtxt::~TWtxt() = default;

void TWtxt::FormShow() {
  QStringList righe;
  LineeTesto testo(NomeFile);
  QString riga;
  // Stops at RigheAnteprima lines, so a large file is not read whole; a file that does not open
  // gives an empty preview.
  while (testo.isOpen() && !testo.Eof() && righe.size() < RigheAnteprima) {
    testo.ReadLn(riga);
    righe << riga;
  }
  Anteprima_TXTFile->ImpostaTesto(righe);
  TracciatoAperto aperto = ApriTracciato(dm_, NomeFile, TipoTracciato::TXT);
  origine_ = aperto.origine;
  avvisi_ = aperto.avvisi;
  Carica(std::move(aperto.tracciato));
  // After Carica, because the markers are placed from the loaded layout's value for the first
  // field.
  SelezionaCampo(0);
}

void TWtxt::SelezionaCampo(int posizione) {
  const QStringList& impostazioni = TracciatoImportazione::Impostazioni(TipoTracciato::TXT);
  // Also catches the -1 that eventFilter passes when a label matches no setting.
  if (posizione < 0 || posizione >= impostazioni.size()) return;
  for (int i = 0; i < impostazioni.size(); ++i) {
    const QString& c = impostazioni[i];
    const bool scelto = i == posizione;
    QFont f = Etichetta(c)->font();
    f.setBold(scelto);
    f.setUnderline(scelto);
    Etichetta(c)->setFont(f);
    Edit(c)->setEnabled(scelto);
    Edit(TracciatoImportazione::Predefinito(c))->setEnabled(scelto);
    const QString formato = TracciatoImportazione::FormatoDi(c);
    // BASE_F and EXTRA_F serve several rows, so they stay enabled; otherwise a later row that is
    // not selected would switch them off again. A field without a format finds no box.
    if (QComboBox* b = formati_.value(formato); b && formato != u"BASE_F" && formato != u"EXTRA_F")
      b->setEnabled(scelto);
  }
  campo_selezionato = posizione;
  posizionaMargini();
}

void TWtxt::posizionaMargini() {
  if (campo_selezionato < 0) return;
  const QString& c = TracciatoImportazione::Impostazioni(TipoTracciato::TXT)[campo_selezionato];
  // A field without a readable position puts both markers at pixel 0: start 1, length 0.
  const auto p = TracciatoImportazione::PosizioneDigitata(tracciato_.Valore(c));
  FromCelleToMargini(p ? p->first : 1, p ? p->second : 0);
}

void TWtxt::AdattaAllaScala() {
  FinestraTracciato::AdattaAllaScala();
  // A character of another width: the markers go back on the selected field's characters.
  Anteprima_TXTFile->ImpostaScala(PixelPerPollice());
  posizionaMargini();
}

// Rounds to the nearest character boundary, with ties going left. With dim 8, 19 becomes 16, 21
// becomes 24 and 20 becomes 16; zero or less gives 0.
int TWtxt::Aggancia(int x, int dim) {
  if (x <= 0) return 0;
  const int resto = x % dim;
  return resto * 2 > dim ? x - resto + dim : x - resto;
}

// The second marker stands just after the last character: start 5 and length 3 at 8 pixels put the
// markers at 32 and 56. CalcolaCelle is off meanwhile, or the first assesta would post the new
// start paired with the old end.
void TWtxt::FromCelleToMargini(int dal_car, int lungh) {
  CalcolaCelle = false;
  const int dim = Anteprima_TXTFile->dimcarattere();
  Anteprima_TXTFile->ImpostaMargine(0, (dal_car - 1) * dim);
  assesta(0);
  Anteprima_TXTFile->ImpostaMargine(1, (dal_car + lungh - 1) * dim);
  assesta(1);
  CalcolaCelle = true;
}

// The inverse of FromCelleToMargini: 32 and 56 at 8 pixels give start 5, then 7 - 5 + 1 = 3
// characters. Taking the minimum and maximum lets the markers cross; on the same boundary they
// give length 0.
void TWtxt::FromMarginiToCelle(int& dal_car, int& lungh) const {
  const int dim = Anteprima_TXTFile->dimcarattere();
  const int l = std::min(Anteprima_TXTFile->Margine(0), Anteprima_TXTFile->Margine(1));
  const int r = std::max(Anteprima_TXTFile->Margine(0), Anteprima_TXTFile->Margine(1));
  dal_car = l / dim + 1;
  lungh = r / dim - dal_car + 1;
}

// Both markers must be on character boundaries before the conversion, whose divisions drop any
// remainder. The posted text is start and length, so "5-3" means characters 5 to 7.
void TWtxt::assesta(int quale) {
  Anteprima_TXTFile->ImpostaMargine(quale, Aggancia(Anteprima_TXTFile->Margine(quale), Anteprima_TXTFile->dimcarattere()));
  if (!CalcolaCelle || campo_selezionato < 0) return;
  int dal = 0, lungh = 0;
  FromMarginiToCelle(dal, lungh);
  ImpostaCampo(TracciatoImportazione::Impostazioni(TipoTracciato::TXT)[campo_selezionato],
               QStringLiteral("%1-%2").arg(dal).arg(lungh));
}

void TWtxt::Azzera1Click() {
  TracciatoImportazione t = tracciato_;
  t.Azzera();
  Carica(std::move(t));
  // Selecting again moves the markers to the new values; with nothing selected yet, the first
  // field is taken.
  SelezionaCampo(std::max(campo_selezionato, 0));
}

bool TWtxt::EsportaSuFile(const QString& percorso) {
  QSaveFile f(percorso);
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
  // any of the three steps leaves an existing file as it was.
  if (!f.open(QIODevice::WriteOnly) || f.write(tracciato_.Salva()) < 0 || !f.commit()) {
    InterazioneAttiva().Messaggio(QStringLiteral("Impossibile salvare la configurazione in %1: %2")
                                      .arg(percorso, f.errorString()),
                                  TMErrore, QStringLiteral("OK"));
    return false;
  }
  return true;
}

bool TWtxt::ImportaDaFile(const QString& percorso) {
  if (!QFileInfo(percorso).isFile()) {
    const int r = InterazioneAttiva().Messaggio(
        QStringLiteral("Il file selezionato non esiste oppure non è un file valido.\r"
                       "Mantenere comunque il nome di file selezionato?"),
        TMDomanda, QStringLiteral("Sì;No"));
    // Answering yes only carries on with the name: a missing file then fails to open below and is
    // reported there.
    if (r != PrimoPulsante) return false;
  }
  QFile f(percorso);
  QString errore;
  std::optional<TracciatoImportazione> letto;
  if (!f.open(QIODevice::ReadOnly)) errore = QStringLiteral("Impossibile leggere %1: %2").arg(percorso, f.errorString());
  else letto = TracciatoImportazione::Leggi(f.readAll(), TipoTracciato::TXT, &errore);
  // A file that fails leaves the layout as it was.
  if (!letto) {
    InterazioneAttiva().Messaggio(errore, TMErrore, QStringLiteral("OK"));
    return false;
  }
  Carica(std::move(*letto));
  SelezionaCampo(std::max(campo_selezionato, 0));
  return true;
}

bool TWtxt::eventFilter(QObject* oggetto, QEvent* evento) {
  if (evento->type() == QEvent::MouseButtonPress)
    if (auto* l = qobject_cast<QLabel*>(oggetto); l && l->objectName().startsWith(QLatin1String("Et"))) {
      // The label's object name is "Et" followed by its setting, whose place in the list is what
      // SelezionaCampo expects.
      SelezionaCampo(int(TracciatoImportazione::Impostazioni(TipoTracciato::TXT).indexOf(l->objectName().mid(2))));
      return true;
    }
  return FinestraTracciato::eventFilter(oggetto, evento);
}

void TWtxt::DopoRegistrazione() {
  FinestraTracciato::DopoRegistrazione();
  // Brings the format boxes back in line with the layout, whichever way it changed. A value that
  // is not among a box's items leaves its choice as it is.
  for (auto it = formati_.cbegin(); it != formati_.cend(); ++it)
    if (it.value()->currentText() != tracciato_.Valore(it.key())) it.value()->setCurrentText(tracciato_.Valore(it.key()));
}

}  // namespace orv
