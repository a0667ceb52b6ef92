#pragma once
// Shared routines of the accounting program: text padding and overlaying for the fixed-column
// prints, SQL literals, the program's own rounding rules and code increments.
// The rounding here is not the main program's RoundMio: mode "E" adds one unit to any value that
// is not whole, and "V" rounds in two steps, so the two rule sets stay apart.
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace orv::contabilita::Util {

bool DataValida(const QDate& data);
bool StrDataValida(const QString& testo);
QString BoolToTesto(bool valore);
double StrToNumero(const QString& testo);
QString NumeroToStr(double valore, bool separatoreLocale);
qint64 ArrotondaIntero(double valore);
// An amount in whole cents, halves to the even cent, as the registration totals count it.
qint64 InCentesimi(double valore);
QString Replica(const QString& testo, int n);
QString Centra(const QString& testo, int n);
QString SovrapponiADestra(const QString& maschera, const QString& testo);
QString SovrapponiASinistra(const QString& maschera, const QString& testo);
QString DataToStr(const QDate& data);
QString Spazi(int n);
double ParteDecimale(int decimali, double valore);
// Modes "D" (down), "E" (up), "V" (nearest, in two steps); any other mode gives 0.
double Arrotonda(double valore, int decimali, const QString& modo, double passo = 0.0);
int Massimo(int a, int b);
double Minimo(double a, double b);
bool AnnoBisestile(int anno);
int GiorniNelMese(int anno, int mese);
QString UnisciPercorso(const QString& cartella, const QString& nome);
QString MaiuscoloAscii(const QString& testo);
QString PadDestra(const QString& testo, int n);
QString PadSinistra(const QString& testo, int n);
QString ZeriSinistra(const QString& testo, int n);
QString SoloAlfanumerici(const QString& testo);
QString TraApici(const QString& testo);
bool SoloCifre(const QString& testo);
QDate FineAnno(const QDate& data);
// The old rule: February has 29 days in every year divisible by 4 (1900 included).
int GiorniMese(int mese, int anno);
// 26 application data, 5 documents, 46 common documents (LUDRAFIN_APPDATA, LUDRAFIN_DOCUMENTS,
// LUDRAFIN_COMMON_DOCUMENTS when set); empty for any other number.
QString GetCartellaSpeciale(int cartella);
QString CarattereSuccessivo(const QString& testo);
// Base-36 counter once a letter appears; `errore` receives "Errore." when no next code exists
// (nothing is shown here: the window that called decides).
QString IncrementaCodice(const QString& codice,
                         const std::function<void(const QString&)>& errore = {});
QString CapitalizzaParole(const QString& testo);
QVariant IIfVariant(bool flag, const QVariant& primo, const QVariant& secondo);

}  // namespace orv::contabilita::Util
