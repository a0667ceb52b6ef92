#pragma once
// The main data module's downloads with visible progress and its unpacking of zip archives (the
// phases sheet of the quote import, the e-invoice code tables, the MEF e-shop documents).
// Archives are always extracted through the checked extraction: an entry whose path would leave
// the target folder is left out and told, never written.
#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

class Avanzamento;
class TDM_RK;

// Where a download shows its progress. Kind 0 (a bar) and kind 2 (a status bar: its text panel
// is the progress's text, its progress panel the position) use `avanzamento`; kind 1, a cell of
// a grid, gets its values through `cella`.
struct BersaglioDownload {
  Avanzamento* avanzamento = nullptr;
  std::function<void(int record, int colonna, qint64 valore)> cella;
};

class ScaricamentiDM {
 public:
  explicit ScaricamentiDM(TDM_RK& dm);

  // The target file when it exists after the download, else "ERR". Without `_dest` the file
  // goes to a new folder under the per-user Temp folder, named after the address's last part.
  // An address on this computer is fetched whether the system reports a connection or not.
  QString DoDownload(const QString& _url, const QString& _dest,
                     const BersaglioDownload* PB = nullptr, int PBType = -1,
                     const QString& PBCapt = QString(), int rec = 0, int col = 0);
  // Downloads and unpacks into the archive's folder, then deletes the archive; `L` every file
  // of that folder. False when the download failed (L empty) or the archive did not unpack
  // (the archive kept, L empty; "Errore decompressione file zip." told).
  bool DoDownload_and_Unzip(const QString& _url, const QString& _dest, const BersaglioDownload* PB,
                            int PBType, const QString& PBCapt, int rec, int col, QStringList& L);
  // Empties `dir_dest` (default: <application data>/OV/DDTMEF), extracts the archive into it and
  // lists its files. A damaged archive: "Errore decompressione file zip." and an empty list.
  QStringList DoUnzip(const QString& nf, const QString& dir_dest = QString());
  QStringList DoUnzip2(const QString& nf, const QString& dir_dest = QString());

  // The progress handlers of the HTTP client.
  void IdHTTP1WorkBegin(qint64 previsti);
  void IdHTTP1Work(qint64 letti);
  void IdHTTP1WorkEnd();

  // Whether the computer reaches the Internet; InternetConnesso unless replaced.
  std::function<bool()> InternetDisponibile;

 private:
  // Extracts into `cartella` (created when missing): false on a damaged archive, the message
  // told; entries that would leave the folder are told and skipped.
  bool Estrai(const QString& archivio, const QString& cartella);
  static QStringList FileDellaCartella(const QString& cartella);

  TDM_RK& dm_;
  const BersaglioDownload* _PB = nullptr;
  int _PBType = -1;
  qint64 _PBMax = 0;
  int _record = 0, _colonna = 0;
};

// The last part of an address's path ("" for an address that ends with "/").
QString NomeFileDaUrl(const QString& url);

}  // namespace orv
