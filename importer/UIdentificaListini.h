#pragma once
// Which reader can load a price file, zip archive or folder: the format code, from names,
// extensions, a few characters of the first two lines of a text file and the first cell of a
// workbook, never the whole file. And the preparation of a price file for reading (unpacked or
// copied into a working folder, one of its lines picked) that the preview and the readers share.
#include <QString>
#include <QStringList>

namespace orv {

class Interazione;

// The format codes identification can answer (0: not identified).
namespace formato {
inline constexpr int NonIdentificato = 0;
inline constexpr int CometMP = 1;
inline constexpr int Finpolo = 2;
inline constexpr int ElettroVeneta = 3;
inline constexpr int Mef = 4;
inline constexpr int Dravoni = 5;
inline constexpr int Elfos = 6;
inline constexpr int CometTxtSch = 10;
inline constexpr int Sonepar = 11;
inline constexpr int CometParti = 12;
inline constexpr int CometPartiDbf = 13;
inline constexpr int Marchiol = 14;
inline constexpr int Elfi = 15;
inline constexpr int Fabbi = 16;
inline constexpr int Comet = 17;
inline constexpr int Lelettrica = 18;
inline constexpr int Angaisa = 100;
inline constexpr int AngaisaAN7 = 101;
inline constexpr int Cambielli = 500;
inline constexpr int Cambielli2 = 501;
inline constexpr int Prezziario = 800;
inline constexpr int ExcelGenerico = 1000;
inline constexpr int TestoGenerico = 2000;
}  // namespace formato

// The format code of a file or folder (existence is not tested). `cartellaTemporanea` holds the
// working folder "TEMP" where a zip of one entry is unpacked to be probed; an archive that
// cannot be read says "Impossibile aprire il file compresso." through `interazione` (the
// process's when none) and identification goes on with the names read.
int Identifica(const QString& percorso, const QString& cartellaTemporanea,
               Interazione* interazione = nullptr);
// What the importer loads a file or folder as: Identifica's code, except that a ".TXT" file no
// probe recognises is a generic text list (2000) when its first line is not blank (the text
// import ends at the first blank line, so such a file has nothing to load).
int IdentificaDaImportare(const QString& percorso, const QString& cartellaTemporanea,
                          Interazione* interazione = nullptr);
// The text probes on the first two lines of a text file (the names P_ARTI.TXT, LISELE.TXT and
// an ANGAISA path first). A file that cannot be read is not identified.
int ProcessaFileTXT(const QString& percorso);
// 0 for a missing file, 501 when the first cell of the first sheet reads "CDLIN", else 1000
// (an unreadable workbook too).
int Is_Cambielli2(const QString& percorso);
// The index of the first entry whose file name (upper-cased) contains `nome` and, when
// `estensione` is given, has that extension ("TXT" or ".TXT"); -1 when none does.
int Presente(const QStringList& lista, const QString& nome, const QString& estensione);
// The stored names of a ".ZIP" archive's entries (any case of the extension), in archive order;
// an empty list for anything else. An unreadable archive: the error box, the names read so far.
void CreaElencoZip(const QString& percorso, QStringList& lista, Interazione* interazione = nullptr);

// Prepares a price file: the working folder `cartellaTemporanea`/`c_temp` emptied, then it
// receives the content of the zip `nomeFile` or the file with its companions (same name, any
// extension). With `nriga` above 0, `get_riga` is that line of the first file of the folder
// (the first matching `nnn`/`eee` when given), empty when it has fewer; when `get_riga_2` held
// "PRELEVA" it receives the file's second line (the first when there is one only). A missing
// archive leaves both as they were. Answers the working folder.
QString PreparaFile(const QString& cartellaTemporanea, const QString& c_temp,
                    const QString& nomeFile, int nriga, QString& get_riga, const QString& nnn,
                    const QString& eee, QString& get_riga_2);

// The extension with its dot, upper-cased (".TXT"), of a file name; empty when it has none.
QString EstensioneListino(const QString& percorso);

}  // namespace orv
