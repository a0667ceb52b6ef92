#pragma once
// The quarterly VAT settlement communication without windows: the first page and up to three VP
// modules as the settlement window holds them (amounts as the texts shown, read-only marks, the
// undetermined three-state boxes), the change rules between the fields (VP6 from VP4 and VP5,
// VP14 and the carry to the next module), the computation of a module from the journal, the
// ten stored settings, and the IVP18 text checked against its schema.
#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "accounting/core/Periodo.h"

namespace orv::contabilita {

class TDM;

// The totals of a period by the settlement communication's rules.
struct TotaliVP {
  double OperazioniAttive = 0, OperazioniPassive = 0, IVAVendite = 0, IVAAcquisti = 0;
  double IVAIndetraibile = 0, IVASospesa = 0, IVASplit = 0;
};
// Every book's invoice registrations dated da..a (one year), in the book's currency of `p`'s
// year. Throws RifiutoStampa on a missing rate, ErroreDatabase.
TotaliVP TotalizzaRegistriIVA(TDM& dm, const PeriodoScelto& p, const QDate& da, const QDate& a);

struct FrontespizioIvp {
  QString AnnoImposta, CodiceFiscale, PartitaIVA;
  QString PIVAControllante, UltimoMese;
  std::optional<bool> LiquidazioneGruppo;  // nullopt: undetermined
  QString CFDichiarante, CodiceCaricaDichiarante, CodiceFiscaleSocieta;
  bool FirmaDichiarazione = true;
  QString Firma1, CFIntermediario;
  QDate DataImpegno;
  bool FirmaIntermediario = false;
  QString Firma2;
  bool ImpegnoPresentazione1 = true;  // "Comunicazione predisposta dal contribuente"
  bool PIVAControllanteSolaLettura = false;
  bool LiquidazioneGruppoAbilitata = true;
};

struct ModuloVP {
  int Mese = 0;       // a monthly module's month, else 0
  int Trimestre = 0;  // a quarterly module's quarter (5 for the fourth), else 0
  int Successivo = -1;  // the next module of a monthly communication
  bool Visibile = true;
  QString Periodo;      // the period's name
  std::optional<bool> Subfornitura, OperazioniStraordinarie;  // nullopt: undetermined
  QString EventiEccezionali, Metodo;  // the chosen items ("", "1", "9"; "1 - storico" ...)
  QMap<QString, QString> Importi;     // by XML element name, as shown ("1500,25")
  QSet<QString> SolaLettura;          // element names, plus "Subfornitura", "EventiEccezionali",
                                      // "OperazioniStraordinarie"
  bool CambioVP7VP8 = false;          // the change of VP7 and VP8 is attached
};

class LiquidazioneTrimestrale {
 public:
  // The amount fields in the order of the module (XML element names).
  static const QStringList& CampiImporto();
  static const QStringList& CaricheDichiarante();
  static const QStringList& MetodiAcconto();
  static const QStringList& Trimestri();

  FrontespizioIvp F;
  std::array<ModuloVP, 3> M;
  bool Mensile = false;
  int Q = 1;          // the quarter of the interval text
  int Posizione = 0;  // of the chosen item in the interval list

  // Steps 5 to 7 of the run and the window's opening: the modules of the interval computed from
  // the journal with the credit of the interval window, the settings and locks of the opening.
  // Throws RifiutoStampa("Tipo intervallo non valido.") for an interval that is not a number,
  // ErroreDatabase.
  void Prepara(TDM& dm, const PeriodoScelto& p, const QString& testoIntervallo, int posizione, bool mensile,
               double credito);

  double Valore(int modulo, const QString& campo) const;
  // A user's entry through the field's rules: false with the reason for a read-only field, an
  // unknown one, or a VP7 above 25,82 (the field refuses it).
  bool Imposta(int modulo, const QString& campo, const QString& testo, QString* errore = nullptr);
  bool ImpostaScelta(int modulo, const QString& campo, const std::optional<bool>& valore,
                     QString* errore = nullptr);
  // The group-settlement switch.
  void ImpostaLiquidazioneGruppo(const std::optional<bool>& valore);
  int Moduli() const { return Mensile ? 3 : 1; }

  void CaricaImpostazioni(TDM& dm);
  void SalvaImpostazioni(TDM& dm) const;

  // The communication's text after the checks of the codes; empty with the reason (a field
  // named, or the schema's first error) when it cannot be sent.
  QByteArray XML(QString* errore) const;
  // "IT" + fiscal code + "_LI_" + (10 × year + Q) + ".xml" in `cartella`; the form's PDF is
  // named with "_IVP18_" and ".pdf".
  QString NomeFile(const QString& cartella) const;
  QString NomeFilePdf(const QString& cartella) const;
  // The printed form: the title page and each module's page filled, renamed and merged into
  // NomeFilePdf(cartella); the working pages made in `lavoro` are removed whatever happens.
  // Its path, or empty with the reason.
  QString StampaModulo(const QString& cartella, const QString& lavoro, QString* errore) const;

 private:
  void scrivi(int m, const QString& campo, double valore);
  void cambiato(int m, const QString& campo);
  void IvaCreditoDebito(int m);
  void ImportaDaVersareCredito(int m);
  void CalcolaQuadroVP(TDM& dm, const PeriodoScelto& p, int MeseInizio, int MeseFine, int m);
  void ImpostaSaldoPrecedente(int m, double Importo);
  void Apertura();
};

// The program's per-user data folder ("Ludrafin RK" in the application data), where the
// form's working pages go.
QString CartellaDatiUtente();

// LudrafinRK --lipe <folder> T|M <n> [--anno AAAA] [<JSON>]: "Modello IVP18" for quarter n;
// prints {"xml","pdf","moduli"}; exit 0, refused 1 ({"errore"}, nothing written), bad
// arguments 2.
int EseguiLipeDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
