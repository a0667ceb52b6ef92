#pragma once
// What the configuration parameters window edits without widgets: the general options of
// CFGDB.txt shown on its second page (loaded when the page is entered, written back, in table
// order, when it is left), and the company's row of PARAMETRI with its two stored secrets.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace orv {

class MemTable;
class TDM_RK;

struct OpzioneConfigurazione {
  enum Tipo { Testo, TestoDigitato, Cartella, CartellaGriglie, Spunta, Numero, Scelta, Gruppo };
  const char* controllo;
  const char* etichetta;
  const char* sezione;
  const char* chiave;
  bool mostrato;
  Tipo tipo;
  const char* predefinito;  // when the key is missing
  const char* vero = "S";   // a check box's stored values
  const char* falso = "N";
};
// Page 1's controls in the order they are saved.
const QList<OpzioneConfigurazione>& OpzioniConfigurazione();
// The choices of CBFiltroPeriodo.
const QStringList& ScelteFiltroPeriodo();

// Page 1's values by control name: texts as QString, check boxes as bool, the period as the
// index of its choice.
class ParametriFunzionamento {
 public:
  ParametriFunzionamento(QString fileConfigurazione, QString cartellaUtente,
                         QString cartellaProgramma);

  void CaricaFileIniDiConfigurazione();
  // Writes every key (a key refused by a read-only file is skipped, the others still go).
  void SalvaFileIniDiConfigurazione();

  QVariant valore(const QString& controllo) const { return valori_.value(controllo); }
  void imposta(const QString& controllo, const QVariant& v) { valori_.insert(controllo, v); }
  // The lines of ASSOCIA_DOCUMENTI, shown read-only: no part of the program writes them.
  const QStringList& Associazioni() const { return associazioni_; }
  QString CartellaGrigliePredefinita() const;

 private:
  QString file_, cartellaUtente_, cartellaProgramma_;
  QHash<QString, QVariant> valori_;
  QStringList associazioni_;
};

// The company row of PARAMETRI, edited in a memory table and written back by CODDITTA in one
// transaction. The SMTP and e-invoicing passwords are never read back in clear: a new one is
// given apart, encrypted with the installation's key (Segreti) and stored.
class ParametriAzienda {
 public:
  static constexpr char CampoPasswordPosta[] = "PWDINVIO";
  static constexpr char CampoPasswordFPA[] = "FPA_PWD";

  explicit ParametriAzienda(TDM_RK& dm);
  ~ParametriAzienda();

  // Closes and reopens the row (an empty table gives an empty row to fill).
  bool Apri();
  MemTable& QParametri() { return *tabella_; }
  bool InModifica() const;
  bool Modifica();
  // Posts the row through QParametriBeforePost and writes it; `nuova*` null: unchanged.
  // False with the Italian reason said.
  bool Salva(const QString* nuovaPasswordPosta = nullptr, const QString* nuovaPasswordFPA = nullptr);
  void Annulla();
  // Whether a password is stored (its value is never shown).
  bool PasswordPresente(const char* campo) const;
  QString UltimoErrore() const { return errore_; }

 private:
  TDM_RK& dm_;
  std::unique_ptr<MemTable> tabella_;
  QString chiaveLetta_;
  QString errore_;
};

}  // namespace orv
