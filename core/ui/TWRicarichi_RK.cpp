/*
 * Provides one generic window that hosts a different frame for each numeric window code, plus the
 * registry that says how each frame is built. Registering a frame also gives the window opener a
 * recipe for most codes; when that recipe runs, it creates the host, names it, and has the host
 * look up its caption, size and frame by code. The code kept in the host then decides where its
 * position is stored and whether closing frees it or only hides it. Two switch tables, one for
 * appearance and one for component names, must stay in step when a code is added.
 */
#include "core/ui/TWRicarichi_RK.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/LayoutGriglie.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/MostraMessaggio.h"
#include "core/util/PercorsiProcessi.h"

namespace orv {
namespace {

// Object name under which the registry is found again among the data module's direct children.
constexpr char kNomeRegistro[] = "RegistroFrame";

// Reads one parameter as text; a short list, or a value that is not a list, gives an empty string,
// so callers need no length check. The index must not be negative.
QString elemento(const QVariant& v, int i) {
  const QVariantList l = v.toList();
  return i < l.size() ? l.at(i).toString() : QString();
}

// Codes whose host the window opener makes: every code with a frame, but 110, which its own
// caller shows modally.
bool apertoDalGestoreFinestre(int quale) {
  // Empty parameters are enough here, because only the presence of a frame name matters. Codes 160
  // to 162 pass too: with no host name their frame name is still "00".
  return quale != 110 && !TWRicarichi_RK::AspettoPerCodice(quale, {}, {}).nomeFrame.isEmpty();
}

// Capitals are made first because the list of permitted characters holds no lower-case letters.
QString soloAmmessi(const QString& testo, const QString& ammessiExtra) {
  return FiltraCaratteri(testo.toUpper(),
                         QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ") + ammessiExtra);
}

// The category wins when both values are given; the general caption is used only when both are
// empty.
QString captionSconti(const QString& categoria, const QString& famiglia) {
  if (!categoria.isEmpty())
    return QStringLiteral("Sconti da applicare a clienti di categ. merceol.:\"%1\"").arg(categoria);
  if (!famiglia.isEmpty())
    return QStringLiteral("Sconti relativi alla fam. di sconto: \"%1\"").arg(famiglia);
  return QStringLiteral("Categorie merc. clienti / Sconti da applicare (generale)");
}

}  // namespace

// ---- registry ------------------------------------------------------------------------------

RegistroFrame::RegistroFrame(TDM_RK& dm) : QObject(&dm), dm_(dm) {
  setObjectName(kNomeRegistro);
}

// Creates the registry on first request and returns the same one afterwards. This relies on the
// constructor setting both the parent and the name that the search uses.
RegistroFrame& RegistroFrame::di(TDM_RK& dm) {
  if (auto* r = dm.findChild<RegistroFrame*>(kNomeRegistro, Qt::FindDirectChildrenOnly)) return *r;
  return *new RegistroFrame(dm);  // owned by the data module
}

// Registering a code again replaces its creator. Codes the opener does not handle are stored all
// the same, so creaFrame can still serve them. The recipe holds the data module rather than the
// creator, and the creator is looked up when the window opens.
void RegistroFrame::registra(int quale, CreaFrame crea) {
  voci_[quale] = std::move(crea);
  if (!apertoDalGestoreFinestre(quale)) return;
  VoceFinestra voce;
  TDM_RK* dm = &dm_;
  voce.nome = &TWRicarichi_RK::NomeComponente;
  voce.classe = &TWRicarichi_RK::staticMetaObject;
  voce.crea = [dm](int codice, const QVariant& parametri) -> QWidget* {
    auto* host = new TWRicarichi_RK(*dm);  // the opener owns it
    // The name must be set before the initialisation, which reads it to build the frame name of
    // codes 160 to 162: host "CatFamSconti" gets frame "CatFamSconti00".
    host->setObjectName(TWRicarichi_RK::NomeComponente(codice, parametri));
    if (dm->skin()) dm->skin()->SettaGrafica(host, 0, true);
    host->InitFrameRicarichi(codice, parametri);
    return host;
  };
  // This code alone asks first, and only the first button, "Sì", answers true.
  if (quale == 44)
    voce.prima = [](int, const QVariant&) {
      return MostraMessaggio(QStringLiteral("Verrà eseguito il calcolo del fabbisogno articoli.\r"
                                            "L'operazione potrebbe richiedere alcuni minuti.\r"
                                            "Si è certi di voler procedere?"),
                             TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
    };
  ApriFinestre::di(dm_).registra(quale, voce);
}

// Returns null both for an unknown code and for one registered with an empty function, so the
// caller must check the result.
QWidget* RegistroFrame::creaFrame(TWRicarichi_RK& host, int quale, const QVariant& parametri) const {
  const auto it = voci_.find(quale);
  if (it == voci_.end() || !it->second) return nullptr;
  return it->second(host, quale, parametri);
}

void RegistroFrame::registraPagina(const QString& nome, CreaPagina crea) {
  pagine_[nome] = std::move(crea);
}

// Pages follow the same rule as frames but are keyed by name, and receive the page widget they are
// built for instead of a host.
QWidget* RegistroFrame::creaPagina(const QString& nome, QWidget& pagina,
                                   const QVariant& parametri) const {
  const auto it = pagine_.find(nome);
  if (it == pagine_.end() || !it->second) return nullptr;
  return it->second(pagina, parametri);
}

// ---- host ----------------------------------------------------------------------------------

TWRicarichi_RK::TWRicarichi_RK(TDM_RK& dm, QWidget* parent) : QWidget(parent, Qt::Window), dm_(dm) {
  setWindowTitle(QString::fromUtf8(CaptionDesign));
  setAttribute(Qt::WA_DeleteOnClose);  // hosts with pending changes turn it off (Init)
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  resize(LarghezzaDesign, AltezzaDesign);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  // No title-bar menu here: the two commands are the window's own context menu and shortcuts.
  const AzioniPosizione azioni = CreaAzioniPosizione(this, [this](int comando) { WMSysCommand(comando); });
  memorizza_ = azioni.memorizza;
  annulla_ = azioni.annulla;
  // Centres the window at its design size; a stored position read during initialisation comes
  // later. Without a screen the window is not moved.
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

// A width of 0 means the size is left alone, and an empty frame name means the code has no frame.
// Parameters affect only some captions, while the host name affects only the frame name of codes
// 160 to 162.
TWRicarichi_RK::Aspetto TWRicarichi_RK::AspettoPerCodice(int quale, const QVariant& p,
                                                         const QString& nomeHost) {
  const auto a = [](const QString& c, int w, int h, const char* frame) {
    return Aspetto{c, w, h, QString::fromLatin1(frame)};
  };
  switch (quale) {
    case 41: return a(QString(), 0, 0, "FrameRicarichi");  // keeps the design or stored size
    case 42: return a("Gestione scadenze", 1024, 500, "FrameScadenze");
    case 43: return a(elemento(p, 4), 1024, 500, "FrameEvasioneOrdini");
    case 44: return a("Creazione automatica ordini a fornitore", 1024, 500, "FrameRiordini");
    case 45: return a("Inventario", 1024, 500, "FrameInventario");
    case 50: return a("Gestione documenti", 1024, 650, "FrameElencoDocumenti");
    case 51: return a("Documenti su commesse", 1024, 650, "FrameElencoDocumenti");
    case 130: return a("Rapporti di intervento", 1024, 650, "FrameElencoDocumenti");
    case 80: return a("Brogliaccio Prima Nota", 1024, 500, "FramePN");
    case 100: return a("Movimenti di magazzino", 1024, 500, "FrameMovMag");
    case 101: return a("Movimenti di disimpegno ordine", 1024, 500, "FrameMovMag");
    case 110:
      return a("Seleziona commessa/sottocommessa", 1024, 500, "FrameCommesseSottocommesse");
    case 111: return a("Elenco commesse/sottocommesse", 1024, 500, "FrameCommesseSottocommesse");
    case 120: return a("Calcolo della produzione", 1024, 600, "FrameProduzione");
    case 140:
      return a("Settore: " + elemento(p, 1) + " - TIPICI", 1024, 600, "FrameImpianti");
    case 141:
      return a("Configuratore impianti/apparecchiature/servizi clienti", 1024, 600,
               "FrameImpianti");
    case 150: return a("Contratti tipo", 1024, 600, "FrameContratti");
    case 151: return a("Contratti clienti", 1024, 600, "FrameContratti");
    case 152: return a("Contratti su impianto", 1024, 600, "FrameContratti");
    case 160: case 161: case 162: {
      // The general code ignores its parameters, so it always gets the general caption. The other
      // two read category from element 0 and family from element 1.
      const bool generale = quale == 160;
      Aspetto r = a(captionSconti(generale ? QString() : elemento(p, 0),
                                  generale ? QString() : elemento(p, 1)),
                    1024, 500, "");
      r.nomeFrame = nomeHost + QStringLiteral("00");
      return r;
    }
    case 170: return a("Pagamenti e riscossioni", 1024, 500, "FramePagamentiRiscossioni");
    case 171:
      return a("Pagamenti e riscossioni su documento: " + elemento(p, 1), 1024, 500,
               "FramePagamentiRiscossioni");
    case 180: return a("Scadenze su contratti/manutenzioni", 1024, 700, "FrameScadManut00");
    default: return Aspetto{};
  }
}

// Where a parameter is part of the name, different values can have separate windows: code 45 with
// 7 as element 2 gives "WInventario_Dinamico_7", and a missing or non-numeric value gives 0. Code
// 110 has no name here, as its caller opens it directly.
QString TWRicarichi_RK::NomeComponente(int quale, const QVariant& p) {
  switch (quale) {
    case 41: return QStringLiteral("WRicarichi_Dinamico");
    case 42: return QStringLiteral("WScadenzario_Dinamico");
    case 43: return QStringLiteral("WEvasioneOrdini_Dinamico");
    case 44: return QStringLiteral("WOAFAutomatici_Dinamico");
    case 45: return QStringLiteral("WInventario_Dinamico_%1").arg(elemento(p, 2).toInt());
    case 50: return QStringLiteral("Gestione_Documenti");
    case 51: return QStringLiteral("Gestione_Documenti_Su_Cantieri");
    case 130: return QStringLiteral("Rapporti_di_intervento");
    case 80: return QStringLiteral("PN");
    case 100: return QStringLiteral("W_MOVMAG_TUTTI");
    case 101: return QStringLiteral("W_MOVMAG_PROVENIENZA_%1").arg(elemento(p, 5).toInt());
    case 111: return QStringLiteral("Elenco_commesse_sottocommesse");
    case 120: return QStringLiteral("Calcolo_produzione");
    case 140:
      // The fixed prefix goes through the filter as well and so ends up in capitals, unlike the
      // one for codes 161 and 162.
      return QStringLiteral("PAGINA_") +
             soloAmmessi(QStringLiteral("ImpiantiTipo") + elemento(p, 1), "_-");
    case 141: return QStringLiteral("ImpiantiClienti");
    case 150: return QStringLiteral("ContrattiTipo");
    case 151: return QStringLiteral("ContrattiClienti");
    case 152: return QStringLiteral("ContrattiIMPIANTO");
    case 160: return QStringLiteral("CatFamSconti");
    case 161: case 162:
      return QStringLiteral("CatFamSconti") + soloAmmessi(elemento(p, 0) + elemento(p, 1), "_");
    case 170: return QStringLiteral("PagEtRisc");
    case 171: return QStringLiteral("PagEtRisc_") + elemento(p, 0);
    case 180: return QStringLiteral("ScadenzeManutenzioni");
    default: return QString();
  }
}

void TWRicarichi_RK::InitFrameRicarichi(int quale, const QVariant& parametri) {
  // A second inventory request on a host that has its inventory changes nothing at all.
  if (quale == 45 && frame_ && Quale == 45) return;
  // Must be set before the next line, since siNascondeAllaChiusura decides from this field.
  Quale = quale;
  setAttribute(Qt::WA_DeleteOnClose, !siNascondeAllaChiusura());

  // All four values start as missing, and the stored position is read before any sizing. The fixed
  // size applied further down therefore wins over a stored one, except for code 41, whose width is
  // 0.
  int h = LayoutGriglie::Mancante, w = h, l = h, t = h;
  LayoutGriglie posizioni(dm_.Cartella_Griglie);
  posizioni.SalvaRipristinaPosizione(this, NomePosizione(quale), h, w, l, t, LayoutGriglie::Leggi,
                                     this);

  const bool noto = RegistroFrame::di(dm_).registrato(quale);
  const Aspetto a = AspettoPerCodice(quale, parametri, objectName());
  if (!noto || a.nomeFrame.isEmpty()) return;  // no frame: design caption and size
  setWindowTitle(a.caption.isEmpty() ? QString::fromUtf8(CaptionDesign) : a.caption);
  if (a.larghezza > 0) resize(a.larghezza, a.altezza);

  // One frame at a time: a host initialised again shows only the new one.
  if (frame_) delete frame_.data();
  QWidget* f = RegistroFrame::di(dm_).creaFrame(*this, quale, parametri);
  if (!f) return;
  // A creator may return a frame with another parent or none; the host takes it over so that it is
  // destroyed with the window.
  if (f->parentWidget() != this) f->setParent(this);
  f->setObjectName(a.nomeFrame);
  layout()->addWidget(f);
  frame_ = f;
}

// Stores or deletes the position under the current code, so it is meaningful only after
// initialisation. False tells the caller that the command was not one of these two.
bool TWRicarichi_RK::WMSysCommand(int comando) {
  if (comando != MemorizzaPosizione && comando != AnnullaPosizione) return false;
  int h = 0, w = 0, l = 0, t = 0;
  LayoutGriglie posizioni(dm_.Cartella_Griglie);
  posizioni.SalvaRipristinaPosizione(
      this, NomePosizione(Quale), h, w, l, t,
      comando == MemorizzaPosizione ? LayoutGriglie::ScriviTutto : LayoutGriglie::CancellaPosizione,
      this);
  return true;
}

// Both the delete-on-close attribute and closeEvent rely on this one list, which keeps them in
// agreement: a host listed here must survive its closing.
bool TWRicarichi_RK::siNascondeAllaChiusura() const {
  return Quale == 80 || Quale == 160 || Quale == 161 || Quale == 162;
}

void TWRicarichi_RK::closeEvent(QCloseEvent* e) {
  if (!siNascondeAllaChiusura()) {
    e->accept();  // freed on close
    return;
  }
  // A host with no frame, or whose frame does not implement the interface, closes without a
  // question.
  if (auto* m = dynamic_cast<IFrameModifiche*>(frame_.data()); m && m->ModifichePendenti()) {
    const int r = MostraMessaggio(QString::fromUtf8(DomandaOperazioniPendenti), TMAvviso,
                                  QStringLiteral("Sì;No;Annulla"), this);
    if (r == PrimoPulsante) {
      // A failed save keeps the window open, so the pending changes are not lost from view.
      if (!m->SalvaModifiche()) {
        e->ignore();
        return;
      }
    } else if (r == PrimoPulsante + 1) {
      // "No" is the second button, hence the first button's value plus one; the changes are
      // dropped and the window then hides.
      m->AnnullaModifiche();
    } else {
      // Any other answer, "Annulla" included, leaves both the window and the changes as they are.
      e->ignore();
      return;
    }
  }
  e->accept();  // hidden, kept: the opener shows the same window next time
}

}  // namespace orv
