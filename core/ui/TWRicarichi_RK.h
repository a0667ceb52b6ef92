#pragma once
// The frame host: one generic window that shows exactly one list frame, chosen by the
// window-kind code. The frames belong to later subsystems, which register a factory per code in
// the host registry of the main data module; the registry also tells the window opener how to
// make the host of each code, so a code nobody registered opens nothing.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>

class QAction;

namespace orv {

class TDM_RK;
class TWRicarichi_RK;

// What the host needs of a frame whose pending changes must be confirmed on close (first-note
// journal, discount sheets). Frames implement it beside QWidget.
class IFrameModifiche {
 public:
  virtual ~IFrameModifiche() = default;
  // A row being edited or inserted, or changes not yet saved.
  virtual bool ModifichePendenti() const = 0;
  // Yes: post / save. False keeps the window open (the frame showed why).
  virtual bool SalvaModifiche() = 0;
  // No: cancel / discard.
  virtual void AnnullaModifiche() = 0;
};

// Makes the frame of one code: created with `host` as parent, then initialised with the
// parameters as its own subsystem does. Answers nullptr when it cannot be made.
using CreaFrame = std::function<QWidget*(TWRicarichi_RK& host, int quale, const QVariant& parametri)>;

// The frames per code, kept as a child of the main data module (found again by RegistroFrame::di).
class RegistroFrame : public QObject {
  Q_OBJECT
 public:
  static RegistroFrame& di(TDM_RK& dm);

  // Registers the frame of a code and, with the window opener, the host that shows it.
  void registra(int quale, CreaFrame crea);
  bool registrato(int quale) const { return voci_.count(quale) > 0; }
  QWidget* creaFrame(TWRicarichi_RK& host, int quale, const QVariant& parametri) const;

  // Frames that fill a page of a card (the document card's deadlines, "FrameScadenzeDoc"):
  // made with the page as parent and initialised with the card's parameters. A page whose frame
  // nobody registered stays empty (nullptr).
  using CreaPagina = std::function<QWidget*(QWidget& pagina, const QVariant& parametri)>;
  void registraPagina(const QString& nome, CreaPagina crea);
  QWidget* creaPagina(const QString& nome, QWidget& pagina, const QVariant& parametri) const;

 private:
  explicit RegistroFrame(TDM_RK& dm);
  TDM_RK& dm_;
  std::map<int, CreaFrame> voci_;
  std::map<QString, CreaPagina> pagine_;
};

class TWRicarichi_RK : public QWidget {
  Q_OBJECT
 public:
  static constexpr char CaptionDesign[] =
      "Impostazione di ricarichi per il calcolo dei prezzi di vendita";
  static constexpr int LarghezzaDesign = 664;
  static constexpr int AltezzaDesign = 524;
  static constexpr int MemorizzaPosizione = 1025;
  static constexpr int AnnullaPosizione = 1026;

  // Made on the heap: a host frees itself when closed, except those that keep pending
  // changes (first-note journal, discount sheets), which are only hidden.
  explicit TWRicarichi_RK(TDM_RK& dm, QWidget* parent = nullptr);

  void InitFrameRicarichi(int quale, const QVariant& parametri);
  // The component name under which the window opener finds the host of a code again; empty for
  // a code without a frame.
  static QString NomeComponente(int quale, const QVariant& parametri);
  // The title-bar commands: 1025 stores top, left, height and width, 1026 deletes them.
  // False for any other command (left to the default handling).
  bool WMSysCommand(int comando);

  int Quale = -1;
  QWidget* frame() const { return frame_; }
  // Hosts that keep pending changes are hidden on close, not freed.
  bool siNascondeAllaChiusura() const;

  // Caption, size and component name of the frame of a code (empty caption: the design one;
  // size 0: the design or stored size stays).
  struct Aspetto {
    QString caption;
    int larghezza = LarghezzaDesign;
    int altezza = AltezzaDesign;
    QString nomeFrame;
  };
  static Aspetto AspettoPerCodice(int quale, const QVariant& parametri, const QString& nomeHost);
  static QString NomePosizione(int quale) { return QStringLiteral("WINQUALE_%1").arg(quale); }

  QAction* azioneMemorizza() const { return memorizza_; }
  QAction* azioneAnnulla() const { return annulla_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  TDM_RK& dm_;
  QPointer<QWidget> frame_;
  QAction* memorizza_;
  QAction* annulla_;
};

// Text of the question asked when a host with pending changes closes.
inline constexpr char DomandaOperazioniPendenti[] =
    "Ci sono operazioni non confermate.\rSi desidera salvare inserimenti/modifiche pendenti?";

}  // namespace orv
