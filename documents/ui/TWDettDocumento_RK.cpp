/*
 * Shows one row of a document card for editing, in a modal dialog driven by a table of editor
 * descriptions. The constructor builds the widgets from that table, InitDettaglio binds them to a
 * DettaglioRiga for the current row, and Aggiorna copies the row into them. Typing goes the other
 * way when an editor is left: numbers pass through the rules object, other values go straight into
 * the rows dataset, and Aggiorna then shows the result. InitDettaglio has to run before the window
 * is shown, because the flag handlers and Salva use the rules object without testing for it.
 */
#include "documents/ui/TWDettDocumento_RK.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TWRicarichi_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// nome becomes the object name, which Segna and Salva search for; campo is both the dataset field
// and the key in editori_. numero sends the text through DettaglioRiga::Digita instead of a direct
// SetValue, and solaLettura keeps the editor read-only even on an editable row.
struct Editore {
  const char* nome;
  const char* campo;
  const char* titolo;
  bool numero;
  bool solaLettura;
};
// The row's editors in the order of the window.
constexpr Editore kEditori[] = {
    {"EdNRiga", "NRIGA", "NR. RIGA", true, false},
    {"EdRigaPadre", "RIGAPADRE", "RIGA PADRE", true, false},
    {"EdArticolo", "CODCOMPOSTO", "CODICE ARTICOLO", false, true},
    {"EdUM", "UM", "UM", false, false},
    {"EdQta", "QTA", "Q.TA'", true, false},
    {"EdPrezzo", "PREZZO", "PREZZO UNIT.", true, false},
    {"EdSconto1", "SCONTO1", "SCONTI 1,2,3", true, false},
    {"EdSconto2", "SCONTO2", "", true, false},
    {"EdSconto3", "SCONTO3", "", true, false},
    {"EdNetto", "PREZZONETTO", "NETTO UNIT.", true, false},
    {"EdTotale", "TOTPARZ", "TOT. DI RIGA", true, true},
    {"EdIva", "CODIVAART", "IVA", false, false},
    {"EdCosto", "COSTONETTOUNIT", "COSTO UNIT.", true, false},
    {"EdTotCosto", "TOTCOSTO", "TOT. COSTO", true, false},
    {"EdMargine", "_MARGINE", "%", true, true},
    {"EdEvasa", "QTAEVASA", "EVASA", true, false},
    {"EdLotto", "LOTTO", "LOTTO", false, false},
    {"EdSeriale", "NSERIE", "SERIALE", false, false},
    {"EdConsegna", "DATACONSEGNA", "CONSEGNA", false, false},
    {"EdContabilita", "CONTABILITA", "CONTABILITA'", false, true},
    {"EdAgente", "_AGENTE", "AGENTE", false, true},
    {"EdProvv", "PROVV", "PROVV.", true, false},
    {"EdImportoProvv", "IMPORTOPROVV", "", true, false},
    {"EdMovimento", "MOVMAG", "MOVIMENTO", false, false},
    {"EdMag", "MAG", "MAG", false, false},
    {"EdNota", "NOTA", "ANNOTAZIONE", false, false},
    {"EdRifSk", "_RIFSK", "RIF. SCHEDA", false, true},
};
constexpr const char* kFlag[][2] = {{"NASCONDIPREZZI", "NASCONDI PREZZI"},
                                    {"CALCOLALO", "CALCOLA RIGA"},
                                    {"STAMPALO", "STAMPA RIGA"},
                                    {"PRZFISSO", "FISSA I PREZZI/COSTI"},
                                    {"FIXEVASA", "CONSIDERA TOTALMENTE EVASA"}};

bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// The type of the stored value decides the format, not the numero flag: an integer in a numeric
// editor falls through to toString, and an invalid variant gives an empty text.
QString Mostrato(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QDate) return formatoData(v.toDate());
  if (v.metaType().id() == QMetaType::Double) return formatoNumero(v.toDouble(), 5, false);
  return v.toString();
}

}  // namespace

TWDettDocumento_RK::TWDettDocumento_RK(TDM_RK& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setModal(true);
  auto* griglia = new QGridLayout;
  int i = 0;
  for (const Editore& e : kEditori) {
    auto* ed = new QLineEdit;
    ed->setObjectName(e.nome);
    editori_.insert(e.campo, ed);
    auto* titolo = new QLabel(QString::fromUtf8(e.titolo));
    titolo->setObjectName(QStringLiteral("Label") + e.nome);
    // Three editors to a line, each caption one grid row above its editor: the entry with i = 7
    // has its caption at row 4, column 1 and its editor at row 5.
    griglia->addWidget(titolo, (i / 3) * 2, i % 3);
    griglia->addWidget(e.campo == QLatin1String("CONTABILITA") ? PulsantiConto(ed) : ed,
                       (i / 3) * 2 + 1, i % 3);
    ++i;
    // A lone "." is the probe: a field whose TestoDigitato gives it back unchanged gets no
    // handler, so only the others are rewritten while typing. setText does not emit textEdited, so
    // the handler cannot call itself, and the cursor is put back because setText moves it to the
    // end.
    if (DettaglioRiga::TestoDigitato(QLatin1String(e.campo), QStringLiteral(".")) !=
        QLatin1String("."))
      connect(ed, &QLineEdit::textEdited, this, [ed, campo = QString::fromLatin1(e.campo)] {
        const int cursore = ed->cursorPosition();
        ed->setText(DettaglioRiga::TestoDigitato(campo, ed->text()));
        ed->setModified(true);  // setText forgets it was typed
        ed->setCursorPosition(cursore);
      });
    connect(ed, &QLineEdit::editingFinished, this, [this, e, ed] {
      // editingFinished also comes when the focus passes through without typing; the modified flag
      // keeps such a visit from writing to the row. Clearing it at once means that Enter followed
      // by leaving the editor stores the value a single time.
      if (!regole_ || !ed->isModified()) return;
      ed->setModified(false);
      if (e.numero) {
        regole_->Digita(QLatin1String(e.campo), ed->text());
      } else if (regole_->Modificabile()) {
        MemTable& r = regole_->Righe();
        if (!InModifica(r) && !r.Edit()) return;
        const QString campo = QLatin1String(e.campo);
        // Text that leggiData cannot read clears the date instead of leaving the old one.
        if (r.Field(r.FindField(campo)).Tipo == TipoDato::Data)
          r.SetValue(campo, leggiData(ed->text()) ? QVariant(*leggiData(ed->text())) : QVariant());
        else
          r.SetValue(campo, ed->text());
      }
      // A new row number or parent row takes the red mark off its editor; Salva puts it back if
      // the value is refused again.
      if (e.campo == QLatin1String("NRIGA") || e.campo == QLatin1String("RIGAPADRE"))
        Segna(e.nome, false);
      Aggiorna();
    });
  }
  editori_.value("CONTABILITA")->setToolTip(QStringLiteral("CONTROPARTITA CONTABILE IN ACQUISTO"));
  editori_.value("_AGENTE")->installEventFilter(this);
  // The item's history for the holder, made the first time the panel opens.
  PStorico = new QGroupBox(QStringLiteral("APRI STORICO (DOPPIO CLIC PER APPLICARE IL PREZZO)"));
  PStorico->setObjectName("PStorico");
  PStorico->setCheckable(true);
  PStorico->setChecked(false);
  auto* storico = new QVBoxLayout(PStorico);
  storico_ = new QWidget;
  storico_->setObjectName("ContenutoStorico");
  new QVBoxLayout(storico_);
  storico_->hide();
  storico->addWidget(storico_);
  // Later openings only show the frame already made. When the registry gives none, FMovMag stays
  // null and the next opening tries again.
  connect(PStorico, &QGroupBox::toggled, this, [this](bool aperto) {
    storico_->setVisible(aperto);
    if (!aperto || FMovMag || !regole_) return;
    QVariantList parametri{QVariant::fromValue<QObject*>(&regole_->Documento())};
    parametri += regole_->ParametriStorico();
    FMovMag = RegistroFrame::di(dm_).creaPagina(QStringLiteral("FrameMovMag"), *storico_, parametri);
    if (!FMovMag) return;
    FMovMag->setObjectName("FrameMovMag_DettDoc");
    storico_->layout()->addWidget(FMovMag);
  });
  descrizione_ = new QPlainTextEdit;
  descrizione_->setObjectName("EdDescrizione");
  descrizione_->setFixedHeight(60);
  auto* flag = new QHBoxLayout;
  for (const auto& f : kFlag) {
    auto* c = new QCheckBox(QString::fromUtf8(f[1]));
    c->setObjectName(QStringLiteral("CB") + f[0]);
    flag_.insert(f[0], c);
    flag->addWidget(c);
    // clicked comes from the user and not from setChecked, so the refresh in Aggiorna does not
    // write the flag back.
    connect(c, &QCheckBox::clicked, this, [this, f](bool v) {
      MemTable& r = regole_->Righe();
      if (!regole_->Modificabile() || (!InModifica(r) && !r.Edit())) return;
      r.SetValue(QLatin1String(f[0]), v ? "S" : "N");
      Aggiorna();
    });
  }
  BSalva2 = new QPushButton(QStringLiteral("Salva ed esci"));
  BSalva2->setObjectName("BSalva2");
  BSalva2->setProperty("Tag", 10);
  BTraduzione = new QPushButton(QStringLiteral("Traduzione"));
  BTraduzione->setObjectName("BTraduzione");
  connect(BSalva2, &QPushButton::clicked, this, [this] { Salva(); });
  connect(BTraduzione, &QPushButton::clicked, this, [this] {
    if (regole_ && regole_->Traduzione()) Aggiorna();
  });
  auto* barra = new QHBoxLayout;
  barra->addWidget(BTraduzione);
  barra->addStretch();
  barra->addWidget(BSalva2);
  auto* l = new QVBoxLayout(this);
  l->addWidget(new QLabel(QStringLiteral("DESCRIZIONE")));
  l->addWidget(descrizione_);
  l->addLayout(griglia);
  l->addLayout(flag);
  l->addWidget(PStorico);
  l->addLayout(barra);
  resize(640, 560);
}

TWDettDocumento_RK::~TWDettDocumento_RK() = default;

// Binds the window to the row that is current in DBDoc at the call, so the caller positions the
// rows table first. A new DettaglioRiga replaces the former one, and modificabile reaches both the
// rules and the read-only state of the editors.
void TWDettDocumento_RK::InitDettaglio(TDMDocumento_RK& DBDoc, bool modificabile) {
  regole_ = std::make_unique<DettaglioRiga>(dm_, DBDoc, modificabile);
  for (const Editore& e : kEditori)
    editori_.value(e.campo)->setReadOnly(e.solaLettura || !modificabile);
  editori_.value("QTAEVASA")->setVisible(regole_->EvasaVisibile());
  findChild<QLabel*>("LabelEdEvasa")->setVisible(regole_->EvasaVisibile());
  flag_.value("FIXEVASA")->setVisible(regole_->EvasaVisibile());
  editori_.value("NOTA")->setToolTip(
      QStringLiteral("QUI E' POSSIBILE INSERIRE IL TAG <XML> PER F.E.\nNEL FORMATO:\nTIPODATO\n"
                     "RIFERIMENTO TESTO\nRIFERIMENTO NUMERO\nRIFERIMENTO DATA\nSEPARATI DAL "
                     "CARATTERE |"));
  descrizione_->setReadOnly(!modificabile);
  // The description is written at each change, unlike the line editors, which wait for the exit.
  // Text equal to the stored one returns early, so the row is not opened for editing without a
  // change.
  connect(descrizione_, &QPlainTextEdit::textChanged, this, [this] {
    MemTable& r = regole_->Righe();
    if (!regole_->Modificabile() || descrizione_->toPlainText() == r.Value("DESCRIZIONE").toString())
      return;
    if (!InModifica(r) && !r.Edit()) return;
    r.SetValue("DESCRIZIONE", descrizione_->toPlainText());
    BSalva2->setVisible(regole_->SalvaVisibile());
  });
  BTraduzione->setVisible(regole_->TraduzioneVisibile());
  BTraduzione->setEnabled(regole_->TraduzioneAbilitata());
  BTraduzione->setToolTip(regole_->SuggerimentoTraduzione());
  Aggiorna();
}

// The focused editor is left alone so that a refresh does not replace the text under the cursor;
// it takes the formatted value at the next refresh after the focus has moved. The description is
// replaced only when it differs, which keeps its cursor in place, and with signals blocked so that
// the textChanged handler does not write it back.
void TWDettDocumento_RK::Aggiorna() {
  if (!regole_) return;
  MemTable& r = regole_->Righe();
  for (const Editore& e : kEditori) {
    QLineEdit* ed = editori_.value(e.campo);
    if (!ed->hasFocus()) ed->setText(Mostrato(r.Value(QLatin1String(e.campo))));
  }
  if (descrizione_->toPlainText() != r.Value("DESCRIZIONE").toString()) {
    const QSignalBlocker blocco(descrizione_);
    descrizione_->setPlainText(r.Value("DESCRIZIONE").toString());
  }
  for (auto it = flag_.begin(); it != flag_.end(); ++it)
    it.value()->setChecked(r.Value(it.key()).toString().trimmed() == QLatin1String("S"));
  BSalva2->setVisible(regole_->SalvaVisibile());
}

// The editor must already have its object name, because the buttons derive theirs from it:
// EdContabilita_0, _1 and _2. The same number is the argument of ContoPulsante, and the window
// refreshes only when that returns true.
QWidget* TWDettDocumento_RK::PulsantiConto(QLineEdit* editor) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(editor, 1);
  const char* const simboli[] = {"...", "X", "?"};
  for (int b = 0; b < 3; ++b) {
    auto* p = new QToolButton;
    p->setObjectName(editor->objectName() + "_" + QString::number(b));
    p->setText(QLatin1String(simboli[b]));
    connect(p, &QToolButton::clicked, this, [this, b] {
      if (regole_ && regole_->ContoPulsante(b)) Aggiorna();
    });
    l->addWidget(p);
  }
  return w;
}

bool TWDettDocumento_RK::eventFilter(QObject* oggetto, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress && regole_ && oggetto == editori_.value("_AGENTE")) {
    if (regole_->TastoAgente(static_cast<QKeyEvent*>(evento)->key())) {
      Aggiorna();
      return true;
    }
  }
  return QDialog::eventFilter(oggetto, evento);
}

void TWDettDocumento_RK::Segna(const QString& editor, bool errore) {
  if (auto* ed = findChild<QLineEdit*>(editor))
    ed->setStyleSheet(errore ? QStringLiteral("background: red; color: yellow;") : QString());
}

// SalvaEdEsci answers with the object name of the editor it refused, or an empty string when it
// refused none. A refusal keeps the window open, marks that editor and puts the cursor in it.
void TWDettDocumento_RK::Salva() {
  const QString rifiutato = regole_->SalvaEdEsci();
  if (rifiutato.isEmpty()) {
    accept();
    return;
  }
  Segna(rifiutato, true);
  if (auto* ed = findChild<QLineEdit*>(rifiutato)) ed->setFocus();
}

// QDialog::closeEvent calls reject() while the dialog is visible, so closing from the title bar
// can reach the rules' Chiudi twice, and it has to bear the repeated call. Escape goes to reject()
// directly, which is why that path calls it too.
void TWDettDocumento_RK::closeEvent(QCloseEvent* e) {
  if (regole_) regole_->Chiudi();
  QDialog::closeEvent(e);
}

void TWDettDocumento_RK::reject() {
  if (regole_) regole_->Chiudi();
  QDialog::reject();
}

}  // namespace orv
