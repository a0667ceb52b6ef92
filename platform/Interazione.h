#pragma once
// How engines talk to the user without building a window: a message or a question answered by
// the index of its button, a progress with cancel, a small value question, a file to show.
// The widget implementation lives with the windows (core/ui); headless tools and tests use the
// recording one below. Engines reach the one installed for the process, or one handed to them.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace orv {

// Message kinds: they select only the icon. Any other value behaves as TMNessuno.
enum TipoMessaggio : int {
  TMAvviso = 0,
  TMErrore = 1,
  TMInformazione = 2,
  TMDomanda = 3,
  TMNessuno = 4,
};

// Answer of the first button; the n-th button (from 0) answers PrimoPulsante + n. Callers compare
// with fixed numbers, so the numbering is part of the contract.
inline constexpr int PrimoPulsante = 100;
// Answer when the question went away without any button being pressed.
inline constexpr int NessunPulsante = -1;

// Captions of a ";" list, in order and untrimmed: repeated and empty captions are buttons of
// their own, a separator at the very end adds none.
QStringList PulsantiDaLista(const QString& pulsanti);
// The answer of the last button of the list (the "No" of "Sì;No"): what nobody's answer means.
int UltimoPulsante(const QString& pulsanti);

// A progress shown while long work runs. Closed when destroyed.
class Avanzamento {
 public:
  virtual ~Avanzamento() = default;
  virtual void ImpostaMassimo(int massimo) = 0;
  virtual int Massimo() const = 0;
  virtual void ImpostaPosizione(int posizione) = 0;
  virtual int Posizione() const = 0;
  virtual void ImpostaTesto(const QString& testo) = 0;
  // Set once the user asked to stop; it stays set.
  virtual bool Annullato() const = 0;
  virtual void Chiudi() = 0;
  // One step forward, never past the maximum.
  void Avanza(int passi = 1);
};

struct RichiestaAvanzamento {
  // Finestra: the progress window of long operations; Avvio: the start-up splash, which the
  // structure upgrade uses as its progress.
  enum Stile { Finestra, Avvio };
  QString titolo;
  int massimo = 0;
  bool annullabile = false;
  Stile stile = Finestra;
};

// A small modal question for one value: a date, a text or one element of a list.
struct DomandaValore {
  enum Tipo { Data = 1, Testo = 2, Scelta = 3 };
  QString contenuto;
  QString istruzione;
  int tipo = Testo;
  // The proposed value; for Scelta the list of choices (the first one preselected).
  QVariant iniziale;
};

class Interazione {
 public:
  virtual ~Interazione() = default;
  // Whether a person sees what is shown here and can answer.
  virtual bool ConSchermo() const = 0;
  // Shows the text with one button per caption of `pulsanti`; PrimoPulsante + the index of the
  // pressed one, NessunPulsante when none was.
  virtual int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                        const QString& titolo = QString()) = 0;
  virtual std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& richiesta) = 0;
  // True with `risultato` set when the user confirmed a value; `risultato` untouched otherwise.
  virtual bool ChiediValore(const DomandaValore& domanda, QVariant& risultato);
  // Opens a file the user should read (a log), with the desktop's handler.
  virtual void MostraFile(const QString& percorso);
  // The busy cursor while a long call runs; the calls nest (see Attesa).
  virtual void IniziaAttesa() {}
  virtual void FineAttesa() {}

  // A warning with the single button "Ok".
  void Avviso(const QString& testo);
};

// The interaction of the process: the one installed, else the headless one, which writes
// messages to the error stream, answers every question with its last button, shows no progress
// and no file.
Interazione& InterazioneAttiva();
// Installs `interazione` for the process (not owned); nullptr goes back to the headless one.
void ImpostaInterazione(Interazione* interazione);

// The busy cursor for a scope: shown on construction, taken back however the scope ends.
class Attesa {
 public:
  explicit Attesa(Interazione& interazione) : interazione_(interazione) {
    interazione_.IniziaAttesa();
  }
  Attesa() : Attesa(InterazioneAttiva()) {}
  ~Attesa() { interazione_.FineAttesa(); }
  Attesa(const Attesa&) = delete;
  Attesa& operator=(const Attesa&) = delete;

 private:
  Interazione& interazione_;
};

// Installs an interaction for a scope and puts the previous one back.
class InterazioneTemporanea {
 public:
  explicit InterazioneTemporanea(Interazione& interazione);
  ~InterazioneTemporanea();
  InterazioneTemporanea(const InterazioneTemporanea&) = delete;
  InterazioneTemporanea& operator=(const InterazioneTemporanea&) = delete;

 private:
  Interazione* precedente_;
};

// Interaction without a screen, for headless tools and tests: answers come from a script, what
// was said is kept.
class InterazioneRegistrata : public Interazione {
 public:
  struct MessaggioDetto {
    QString testo;
    int tipo = TMNessuno;
    QStringList pulsanti;
    QString titolo;
    int risposta = NessunPulsante;
  };
  struct AvanzamentoVisto {
    RichiestaAvanzamento richiesta;
    int massimo = 0;
    int posizione = 0;
    int passi = 0;  // how many times the position was set
    QStringList testi;
    bool chiuso = false;
  };

  // Answers of the next questions, in order, as 100 + index; once used up, each question gets
  // its last button.
  QList<int> risposte;
  // Answers of the next value questions, in order; an invalid QVariant means "Annulla". None
  // left: every value question is cancelled.
  QList<QVariant> valori;
  // Every progress reports itself cancelled once its position reaches this (-1: never).
  int annullaAllaPosizione = -1;
  // Where messages are echoed as they come (the error stream for a headless tool); none: kept
  // only.
  std::function<void(const QString& testo)> eco;

  QList<MessaggioDetto> messaggi;
  QList<std::shared_ptr<AvanzamentoVisto>> avanzamenti;
  QList<DomandaValore> domande;
  QStringList fileMostrati;

  // The texts said, in order.
  QStringList testi() const;

  bool ConSchermo() const override { return false; }
  int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                const QString& titolo = QString()) override;
  std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& richiesta) override;
  bool ChiediValore(const DomandaValore& domanda, QVariant& risultato) override;
  void MostraFile(const QString& percorso) override;
};

// A message's lines are broken by "\r" (sometimes "\r\n"); a terminal or a label wants "\n".
QString RigheDaMostrare(QString testo);
// Writes the text to the error stream, its lines as RigheDaMostrare breaks them.
void ScriviSuErrori(const QString& testo);

}  // namespace orv
