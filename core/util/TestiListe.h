#pragma once
// Text routines: padding codes for fixed-width files, numbers written with a point for SQL and
// files, words and tokens cut from typed or read texts, separated texts split into lists, and
// delimited lines in which a pair of bracket characters protects separators.
// Positions are 1-based, as the callers count them.
#include <QString>
#include <QStringList>

namespace orv {

QString AllineaADestra(const QString& testo, int larghezza);  // blanks in front, or cut
QString RiempiZeri(const QString& testo, int larghezza);      // trimmed, zeros in front, or cut
// Joins two path parts with "/"; one trailing "/" or "\" of the first part and one leading
// of the second are dropped.
QString UnisciPercorso(const QString& primo, const QString& secondo);
double StrToFloatDaPunto(const QString& testo);  // commas ignored; 0 when no number
QString FloatToStrPunto(double numero);          // two decimals, point, no thousands
// Replaces the first occurrence again and again until none is left. A replacement holding the
// searched text would never end: then every occurrence is replaced once.
void SostituisciTutto(QString& testo, const QString& cercato, const QString& sostituto);
int ContaOccorrenze(const QString& cercato, const QString& testo);  // without overlapping

// The word before the first blank, "+" or "|"; the text keeps what follows.
void EstraiParola(QString& testo, QString& parola);
void EstraiToken(QString& testo, const QString& separatore, QString& token);
// Adds the pieces of the text to the list; pieces are not trimmed, empty ones between
// separators are kept, a trailing separator adds nothing. Without `duplicati` a piece equal
// to a line already in the list (compared as `confronto` says) is skipped.
bool DividiStringa(const QString& testo, const QString& separatore, QStringList& lista,
                   bool duplicati, bool pulisci,
                   Qt::CaseSensitivity confronto = Qt::CaseInsensitive);
QString ElementoN(const QString& testo, int n, const QString& separatore);
// The first n pieces joined again, never the last piece.
QString UnisciElementi(const QString& testo, int n, const QString& separatore);
// `delimitatori` is a set of characters. "0" when the text holds none of them.
QString DopoUltimoSeparatore(const QString& testo, const QString& delimitatori);
// Empty when the text holds none of them.
QString PrimaUltimoSeparatore(const QString& testo, const QString& delimitatori);
// Smallest 1-based position above 0 at which any variant occurs; 0 when none occurs, -1 for
// an empty list. An empty variant never occurs.
int PosMinimaVarianti(const QString& variante, const QString& testo);
int PosMinimaVarianti(const QStringList& varianti, const QString& testo);

// Fields of a line split by `separatore`, except where it lies between `apertura` and
// `chiusura` (which stay in the field). Empty fields are skipped; the list is not cleared.
void DividiRigaDelimitata(const QString& riga, const QString& apertura, const QString& chiusura,
                          const QString& separatore, QStringList& lista);
// Reads the next field from `posizione` (0 before the first character); it stops on the
// separator, which the next call steps over.
void EstraiCampoDelimitato(const QString& riga, const QString& apertura, const QString& chiusura,
                           const QString& separatore, int& posizione, int lunghezza,
                           QString& campo);

}  // namespace orv
