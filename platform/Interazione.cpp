/*
 * Routes messages, questions and progress to the interaction installed for the process, or to a
 * screenless one when none is. The screenless one is an InterazioneRegistrata that echoes to the
 * error stream. That class answers from its scripted lists, falls back to the last button or to a
 * cancelled value, and records what it was asked; its progress objects write into records shared
 * with it.
 */
#include "platform/Interazione.h"

#include <algorithm>
#include <cstdio>

namespace orv {

QStringList PulsantiDaLista(const QString& pulsanti) {
  // An empty list is one empty caption, as a text without separators is one caption.
  QStringList pezzi = pulsanti.split(u';');
  // "Ok;" gives one button and "A;;" gives "A" and an empty one, because a single trailing piece
  // is dropped.
  if (pezzi.size() > 1 && pulsanti.endsWith(u';')) pezzi.removeLast();
  return pezzi;
}

int UltimoPulsante(const QString& pulsanti) {
  // "Sì;No" has two captions, so the answer is 100 + 2 - 1 = 101.
  return PrimoPulsante + std::max<int>(0, int(PulsantiDaLista(pulsanti).size()) - 1);
}

// From 9 of 10, a step of 3 lands on 10.
void Avanzamento::Avanza(int passi) { ImpostaPosizione(std::min(Massimo(), Posizione() + passi)); }

// By default a value question counts as cancelled, so an implementation that can ask must override
// this.
bool Interazione::ChiediValore(const DomandaValore&, QVariant&) { return false; }

void Interazione::MostraFile(const QString&) {}

void Interazione::Avviso(const QString& testo) {
  Messaggio(testo, TMAvviso, QStringLiteral("Ok"));
}

QString RigheDaMostrare(QString testo) {
  testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  testo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return testo;
}

void ScriviSuErrori(const QString& testo) {
  std::fprintf(stderr, "%s\n", RigheDaMostrare(testo).toLocal8Bit().constData());
  std::fflush(stderr);
}

namespace {

// What an InterazioneRegistrata's progress reports back to it.
class AvanzamentoRegistrato : public Avanzamento {
 public:
  AvanzamentoRegistrato(std::shared_ptr<InterazioneRegistrata::AvanzamentoVisto> visto,
                        int annullaA)
      : visto_(std::move(visto)), annullaA_(annullaA) {}
  ~AvanzamentoRegistrato() override { Chiudi(); }

  void ImpostaMassimo(int massimo) override { visto_->massimo = massimo; }
  int Massimo() const override { return visto_->massimo; }
  void ImpostaPosizione(int posizione) override {
    visto_->posizione = posizione;
    ++visto_->passi;
  }
  int Posizione() const override { return visto_->posizione; }
  void ImpostaTesto(const QString& testo) override { visto_->testi << testo; }
  // A negative annullaA_ turns cancelling off; otherwise reaching that position is enough.
  bool Annullato() const override { return annullaA_ >= 0 && visto_->posizione >= annullaA_; }
  void Chiudi() override { visto_->chiuso = true; }

 private:
  // Shared with the avanzamenti list, so the record can be read after the progress is destroyed,
  // and clearing the list leaves an open progress with a valid record.
  std::shared_ptr<InterazioneRegistrata::AvanzamentoVisto> visto_;
  int annullaA_;
};

// The process's interaction when nobody installed one: what a headless tool needs.
InterazioneRegistrata& senzaSchermo() {
  static InterazioneRegistrata r = [] {
    InterazioneRegistrata i;
    i.eco = ScriviSuErrori;
    return i;
  }();
  // Nothing is kept: a long headless run must not grow.
  r.messaggi.clear();
  // This runs at every access, so what one call recorded is gone by the next InterazioneAttiva()
  // that falls back here.
  r.avanzamenti.clear();
  r.domande.clear();
  r.fileMostrati.clear();
  return r;
}

Interazione* gAttiva = nullptr;

}  // namespace

Interazione& InterazioneAttiva() { return gAttiva ? *gAttiva : senzaSchermo(); }

void ImpostaInterazione(Interazione* interazione) { gAttiva = interazione; }

InterazioneTemporanea::InterazioneTemporanea(Interazione& interazione) : precedente_(gAttiva) {
  gAttiva = &interazione;
}

// Nested scopes must end in reverse order, as each puts back the pointer it found.
InterazioneTemporanea::~InterazioneTemporanea() { gAttiva = precedente_; }

QStringList InterazioneRegistrata::testi() const {
  QStringList t;
  for (const MessaggioDetto& m : messaggi) t << m.testo;
  return t;
}

int InterazioneRegistrata::Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                                     const QString& titolo) {
  if (eco) eco(testo);
  MessaggioDetto m{testo, tipo, PulsantiDaLista(pulsanti), titolo, NessunPulsante};
  // A scripted answer is used up and returned as it stands, without checking it against the number
  // of buttons.
  m.risposta = risposte.isEmpty() ? UltimoPulsante(pulsanti) : risposte.takeFirst();
  messaggi << m;
  return m.risposta;
}

std::unique_ptr<Avanzamento> InterazioneRegistrata::ApriAvanzamento(
    const RichiestaAvanzamento& richiesta) {
  auto visto = std::make_shared<AvanzamentoVisto>();
  visto->richiesta = richiesta;
  visto->massimo = richiesta.massimo;
  avanzamenti << visto;
  return std::make_unique<AvanzamentoRegistrato>(visto, annullaAllaPosizione);
}

bool InterazioneRegistrata::ChiediValore(const DomandaValore& domanda, QVariant& risultato) {
  domande << domanda;
  if (valori.isEmpty()) return false;
  const QVariant v = valori.takeFirst();
  // An invalid entry is still consumed, so it cancels this question only and the next one gets the
  // following value.
  if (!v.isValid()) return false;
  risultato = v;
  return true;
}

void InterazioneRegistrata::MostraFile(const QString& percorso) { fileMostrati << percorso; }

}  // namespace orv
