/*
 * Fetches files over HTTP while showing progress, and unpacks zip archives into folders. A
 * download goes through DoDownload, which parks the progress target in _PB and the fields beside
 * it; the IdHTTP1 handlers read them while the transfer runs, and they are reset at its end, so
 * one object serves one transfer at a time. Success is judged by the target file existing
 * afterwards, with "ERR" as the failure text that DoDownload_and_Unzip tests for. The unpacking
 * methods share Estrai, which tells the user about trouble, and FileDellaCartella, which lists the
 * result.
 */
#include "einvoice/ScaricamentiDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QUrl>

#include "core/datamodule/TDM_RK.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Scaricamento.h"
#include "platform/Interazione.h"
#include "platform/Zip.h"

namespace orv {

namespace {

const QString kErroreZip = QStringLiteral("Errore decompressione file zip.");

bool indirizzoLocale(const QString& url) {
  const QString host = QUrl(url).host().toLower();
  return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// The transfer's progress as the downloader reports it, turned into the three handlers.
class AvanzamentoHttp : public Avanzamento {
 public:
  explicit AvanzamentoHttp(ScaricamentiDM& s) : s_(s) {}
  void ImpostaMassimo(int massimo) override {
    // Repeated values stop here, so the handlers run only on a change. Since massimo_ starts at 0,
    // a total reported as 0 is not passed on.
    if (massimo == massimo_) return;
    massimo_ = massimo;
    s_.IdHTTP1WorkBegin(massimo);
  }
  int Massimo() const override { return massimo_; }
  void ImpostaPosizione(int posizione) override {
    if (posizione == posizione_) return;
    posizione_ = posizione;
    s_.IdHTTP1Work(posizione);
  }
  int Posizione() const override { return posizione_; }
  void ImpostaTesto(const QString&) override {}
  // A transfer started here cannot be cancelled through its progress object.
  bool Annullato() const override { return false; }
  void Chiudi() override {}

 private:
  ScaricamentiDM& s_;
  int massimo_ = 0;
  int posizione_ = 0;
};

}  // namespace

QString NomeFileDaUrl(const QString& url) {
  QString percorso = url;
  const int domanda = percorso.indexOf(u'?');
  if (domanda >= 0) percorso.truncate(domanda);
  return percorso.mid(percorso.lastIndexOf(u'/') + 1);
}

ScaricamentiDM::ScaricamentiDM(TDM_RK& dm) : InternetDisponibile(InternetConnesso), dm_(dm) {}

QString ScaricamentiDM::DoDownload(const QString& _url, const QString& _dest,
                                   const BersaglioDownload* PB, int PBType, const QString& PBCapt,
                                   int rec, int col) {
  const QString errore = QStringLiteral("ERR");
  // An empty InternetDisponibile counts as connected; the check is skipped, not failed.
  if (!indirizzoLocale(_url) && InternetDisponibile && !InternetDisponibile()) return errore;
  QString destinazione = _dest;
  if (destinazione.isEmpty()) {
    const QString nome = NomeFileDaUrl(_url);
    // A name that is no plain file name would write elsewhere than the new folder.
    if (nome.isEmpty() || nome == QLatin1String("..") || nome.contains(u'\\')) return errore;
    destinazione = QDir(PercorsoTemporaneoUnivoco(QStringLiteral("OV"))).filePath(nome);
  }
  // An older file must go first: the result is judged by the file's existence, so a leftover would
  // pass for a fresh download after a failed transfer.
  if (QFileInfo::exists(destinazione)) QFile::remove(destinazione);
  if (QFileInfo::exists(destinazione)) return errore;
  if (!QDir().mkpath(QFileInfo(destinazione).absolutePath())) return errore;

  // PB is borrowed from the caller and kept only until the transfer ends. Without a target the
  // kind becomes -1.
  _PB = PB;
  _PBType = PB ? PBType : -1;
  if (PB && PB->avanzamento) {
    if (PBType == 0)
      PB->avanzamento->ImpostaTesto(PBCapt.isEmpty() ? QString()
                                                     : QStringLiteral("Download profilo cliente..."));
    if (PBType == 2) {
      PB->avanzamento->ImpostaTesto(PBCapt);
      PB->avanzamento->ImpostaPosizione(0);
    }
  }
  if (PB && PBType == 1) {
    _record = rec;
    _colonna = col;
  }
  _PBMax = 0;
  // Resets the display even when the server announces no size, as the adapter passes on only
  // totals that differ from 0.
  IdHTTP1WorkBegin(0);
  AvanzamentoHttp avanzamento(*this);
  // A failed request, a reply of 300 or more or a cancelled transfer leaves no file.
  ScaricaFile(_url, destinazione, &avanzamento);
  // Must come before _PB is cleared, or the handler would return at once and the bar would not be
  // filled.
  IdHTTP1WorkEnd();
  _PB = nullptr;
  _PBType = -1;
  return QFileInfo::exists(destinazione) ? destinazione : errore;
}

void ScaricamentiDM::IdHTTP1WorkBegin(qint64 previsti) {
  if (!_PB) return;
  switch (_PBType) {
    case 0:
    case 2:
      if (_PB->avanzamento) {
        _PB->avanzamento->ImpostaPosizione(0);
        _PB->avanzamento->ImpostaMassimo(int(previsti));
      }
      break;
    case 1:
      _PBMax = previsti;
      if (_PB->cella) _PB->cella(_record, _colonna, 0);
      break;
    default:
      break;
  }
}

void ScaricamentiDM::IdHTTP1Work(qint64 letti) {
  if (!_PB) return;
  switch (_PBType) {
    case 0:
    case 2:
      if (_PB->avanzamento) _PB->avanzamento->ImpostaPosizione(int(letti));
      break;
    case 1:
      // The cell shows a percentage: 50 bytes read of 200 give 25. An unknown total stays at 0,
      // which also avoids the division by zero.
      if (_PB->cella)
        _PB->cella(_record, _colonna,
                   _PBMax > 0 ? qRound64(double(letti) * 100.0 / double(_PBMax)) : 0);
      break;
    default:
      break;
  }
}

void ScaricamentiDM::IdHTTP1WorkEnd() {
  if (!_PB) return;
  switch (_PBType) {
    case 0:
    case 2:
      if (_PB->avanzamento) _PB->avanzamento->ImpostaPosizione(_PB->avanzamento->Massimo());
      break;
    case 1:
      if (_PB->cella) _PB->cella(_record, _colonna, _PBMax);
      break;
    default:
      break;
  }
}

bool ScaricamentiDM::Estrai(const QString& archivio, const QString& cartella) {
  QStringList saltate;
  OpzioniEstrazione opzioni;
  opzioni.saltate = &saltate;
  QString motivo;
  const bool ok = estraiZip(archivio, cartella, &motivo, nullptr, opzioni);
  // Skipped entries are told separately from a failure, so both messages can appear for one
  // archive.
  if (!saltate.isEmpty())
    dm_.interazione().Messaggio(
        QStringLiteral("Voci dell'archivio non estratte (il percorso esce dalla cartella):\r") +
            saltate.join(u'\r'),
        TMAvviso, QStringLiteral("Ok"));
  if (!ok) dm_.interazione().Messaggio(kErroreZip, TMErrore, QStringLiteral("Ok"));
  return ok;
}

QStringList ScaricamentiDM::FileDellaCartella(const QString& cartella) {
  QStringList nomi, pieni;
  ElencoFile(QDir(cartella).filePath(QStringLiteral("*")), nomi);
  for (const QString& n : nomi) pieni << QDir(cartella).filePath(n);
  return pieni;
}

bool ScaricamentiDM::DoDownload_and_Unzip(const QString& _url, const QString& _dest,
                                          const BersaglioDownload* PB, int PBType,
                                          const QString& PBCapt, int rec, int col,
                                          QStringList& L) {
  L.clear();
  const QString archivio = DoDownload(_url, _dest, PB, PBType, PBCapt, rec, col);
  if (archivio == QLatin1String("ERR")) return false;
  // The archive is unpacked beside itself, so the caller's choice of _dest also decides the folder
  // that gets listed.
  const QString cartella = QFileInfo(archivio).absolutePath();
  // A damaged archive stays, for whoever wants to look at it; the list stays empty.
  if (!Estrai(archivio, cartella)) return false;
  // Deleted before the listing, so that the archive does not appear among its own files.
  QFile::remove(archivio);
  L = FileDellaCartella(cartella);
  return true;
}

QStringList ScaricamentiDM::DoUnzip(const QString& nf, const QString& dir_dest) {
  const QString cartella =
      dir_dest.isEmpty()
          ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath(QStringLiteral("OV/DDTMEF"))
          : dir_dest;
  // The old content is removed with the folder. If the folder survives, the method gives up, since
  // old files would otherwise be listed as extracted ones.
  if (QFileInfo::exists(cartella)) CancellaCartella(cartella);
  if (QFileInfo::exists(cartella)) return {};
  if (!QDir().mkpath(cartella)) return {};
  if (!Estrai(nf, cartella)) return {};
  return FileDellaCartella(cartella);
}

QStringList ScaricamentiDM::DoUnzip2(const QString& nf, const QString& dir_dest) {
  // One zip reader serves both: the outside worker library of the other is not needed here.
  return DoUnzip(nf, dir_dest);
}

}  // namespace orv
