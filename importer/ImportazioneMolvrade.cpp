/*
 * Carries an import from the command line to its result. Avvia or IdentificaFile sets NomeFile,
 * Ext and TipoIdentificato, PassoIniziale tells the caller what to show, CompilaAnteprima fills
 * the texts, and BImportaClick wraps Importa with the log. Importa takes group and date from
 * Anteprima, so the texts must be filled before it runs. While the loader works, inCorso_ points
 * to it so that BAnnullaClick can reach it.
 */
#include "importer/ImportazioneMolvrade.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "importer/LettoreListino.h"
#include "importer/MessaggiMolvrade.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

ArgomentiMolvrade ArgomentiMolvrade::Da(const QStringList& argomenti) {
  ArgomentiMolvrade a;
  // Bounded by both lengths: arguments past the sixth are ignored, and with only two given,
  // positions 3 to 6 stay empty.
  for (size_t i = 0; i < a.posizioni.size() && qsizetype(i) < argomenti.size(); ++i)
    a.posizioni[i] = argomenti[qsizetype(i)];
  return a;
}

bool EsisteDaImportare(const QString& nomeFile) {
  if (nomeFile.isEmpty()) return false;
  // A name with a dot is a file (a folder named so is not found), any other a folder.
  return QFileInfo(nomeFile).fileName().contains(u'.') ? QFileInfo(nomeFile).isFile()
                                                       : QFileInfo(nomeFile).isDir();
}

// Builds the path only; BImportaClick creates the folder when a log is wanted.
QString PercorsoLogImportazione() {
  return QDir(QDir(GetSpecialFolder(26)).filePath(QStringLiteral("IMPORTALIS")))
      .filePath(QStringLiteral("Log.txt"));
}

// `marche` is declared before dm_ and so is built first: it must take the parameter, as the member
// is not yet bound.
ImportazioneMolvrade::ImportazioneMolvrade(TDMMolvrade& dm, ArgomentiMolvrade argomenti,
                                           Interazione* interazione)
    : marche(dm),
      inviaAvvio([] { InviaAvvioImportazione(); }),
      inviaAvanzamento([](const QString& testo) { InviaAvanzamento(testo); }),
      dm_(dm), argomenti_(std::move(argomenti)), interazione_(interazione) {}

ImportazioneMolvrade::~ImportazioneMolvrade() = default;

void ImportazioneMolvrade::Avvia() {
  // An empty argument leaves a NomeFile set beforehand by the caller.
  if (!argomenti_.NomeFile().isEmpty()) NomeFile = argomenti_.NomeFile();
  // The image database is opened only when asked for, and the switch stays off if opening fails.
  dm_.ImmaginiArticoli = argomenti_.Immagini() && dm_.ApriDatabaseImmagini();
  dm_.NO_Gauge = argomenti_.NoGauge();
  if (EsisteDaImportare(NomeFile)) {
    Ext = EstensioneListino(NomeFile);
    TipoIdentificato = IdentificaDaImportare(NomeFile, dm_.CartellaTemporanea, interazione_);
  }
}

ImportazioneMolvrade::Passo ImportazioneMolvrade::PassoIniziale(int* tagTimer) {
  *tagTimer = 0;
  switch (TipoIdentificato) {
    case formato::Prezziario:
    case formato::ExcelGenerico:
    case formato::TestoGenerico:
      // A generic code on another extension, such as .ZIP, is dropped here and the tag stays 0;
      // unpacking a zip is done by IdentificaFile alone.
      if (Ext == QLatin1String(".TXT") || Ext == QLatin1String(".XLS") || Ext == QLatin1String(".XLSX"))
        *tagTimer = TipoIdentificato;
      else
        TipoIdentificato = formato::NonIdentificato;
      return Passo::Timer;
    default:
      // Codes 1 to 18 and the four named ones go to the preview; any other is reset so that no
      // later import runs on it.
      if ((TipoIdentificato >= 1 && TipoIdentificato <= 18) || TipoIdentificato == formato::Angaisa ||
          TipoIdentificato == formato::AngaisaAN7 || TipoIdentificato == formato::Cambielli ||
          TipoIdentificato == formato::Cambielli2)
        return Passo::Anteprima;
      TipoIdentificato = formato::NonIdentificato;
      return Passo::Timer;
  }
}

int ImportazioneMolvrade::IdentificaFile(const QString& nome) {
  NomeFile = nome;
  // Cleared so that the group and date of the previous file cannot go with the new one.
  Anteprima = {};
  Ext = EstensioneListino(NomeFile);
  TipoIdentificato = IdentificaDaImportare(NomeFile, dm_.CartellaTemporanea, interazione_);
  if ((TipoIdentificato == formato::ExcelGenerico || TipoIdentificato == formato::TestoGenerico) &&
      Ext == QLatin1String(".ZIP")) {
    QString riga, riga2;
    const QString cartella = PreparaFile(dm_.CartellaTemporanea, QStringLiteral("GENERICO"), NomeFile, -1, riga,
                                         {}, {}, riga2);
    const QStringList voci = QDir(cartella).entryList(QDir::Files, QDir::Name);
    // Only files directly in the folder count. With none or several, NomeFile and Ext remain those
    // of the zip; with one they move to the entry, while TipoIdentificato keeps the code found for
    // the zip.
    if (voci.size() == 1) {
      NomeFile = QDir(cartella).filePath(voci.first());
      Ext = EstensioneListino(NomeFile);
    }
  }
  return TipoIdentificato;
}

void ImportazioneMolvrade::CompilaAnteprima(int cosa) {
  Anteprima = AnteprimaListino(cosa, NomeFile, dm_.CartellaTemporanea, oggi);
}

EsitoImportazione ImportazioneMolvrade::Importa(int cosa) {
  EsitoImportazione esito;
  esito.codice = cosa;
  esito.formato = Anteprima.formato;
  // Leaves before the window changes state or the start message is sent, so a code without a
  // reader has no visible effect.
  if (!HaLettore(cosa)) return esito;
  esito.eseguita = true;
  if (vista) vista->Importazione();
  if (inviaAvvio) inviaAvvio();

  CaricatoreListino caricatore(dm_);
  caricatore.inviaAvanzamento = inviaAvanzamento;
  // Provisional: a refusal below reports the group as typed, in upper case. The normalized name
  // replaces it once the checks have passed.
  caricatore.gruppo = Anteprima.gruppo.trimmed().toUpper();
  caricatore.LogFile = log_ && log_->isOpen() ? log_.get() : nullptr;
  if (vista)
    caricatore.barra = [this](int m, int p, const QString& e) { vista->Avanzamento(m, p, e); };
  esito.gruppo = caricatore.gruppo;
  // A refusal comes after the window has entered its import state, hence the call to the bar.
  // `eseguita` stays true, so the caller learns of the refusal from `messaggio`.
  auto rifiuta = [&](const QString& motivo) {
    caricatore.SetBarra(-1, -1, QString());
    esito.messaggio = motivo;
    return esito;
  };
  // The group becomes table names: the name rule's, and never the Metel tables.
  QString motivo;
  const QString gruppo = listino::NormalizzaGruppo(Anteprima.gruppo.trimmed(), &motivo);
  if (gruppo.isEmpty()) return rifiuta(motivo);
  if (listino::PrefissoGruppo(gruppo) == QLatin1String(listino::PrefissoMetel))
    return rifiuta(QStringLiteral("Il gruppo %1 è riservato ai listini Metel.").arg(gruppo));
  const auto decorrenza = leggiData(Anteprima.decorrenza.trimmed());
  if (!decorrenza || !decorrenza->isValid())
    return rifiuta(QStringLiteral("\"%1\" non è una data valida.").arg(Anteprima.decorrenza));

  ContestoLettore contesto;
  contesto.nomeFile = NomeFile;
  contesto.gruppo = gruppo;
  contesto.sigla = Anteprima.sigla;
  contesto.ragioneSociale = Anteprima.ragioneSociale;
  contesto.decorrenza = *decorrenza;
  contesto.oggi = oggi;
  contesto.cartellaTemporanea = dm_.CartellaTemporanea;
  contesto.dm = &dm_;
  contesto.tracciato = Tracciato;
  contesto.interazione = interazione_;
  // The reader is dereferenced below without a null test, relying on the HaLettore check above:
  // the two functions must agree on the codes.
  const std::unique_ptr<LettoreListino> lettore = CreaLettore(cosa, contesto);

  caricatore.gruppo = gruppo;
  esito.gruppo = gruppo;
  // Passes on a cancel made before the loader was reachable; from the next line on, BAnnullaClick
  // sets the loader's flag directly.
  caricatore.Annulla = Annulla;
  inCorso_ = &caricatore;
  try {
    const EsitoCaricamento caricato = caricatore.Carica(*lettore);
    // Assigns the base part only, so `eseguita`, `codice`, `formato` and `gruppo` set above
    // survive.
    static_cast<EsitoCaricamento&>(esito) = caricato;
    if (!caricatore.GruppoTabelle().isEmpty()) esito.gruppo = caricatore.GruppoTabelle();
  } catch (const std::exception& e) {
    // Whatever a reader could not handle: nothing of the load stays, and the caller shows it.
    caricatore.Interrompi();
    esito.ok = false;
    esito.messaggio =
        QStringLiteral("Errore imprevisto durante l'importazione: %1").arg(QString::fromLocal8Bit(e.what()));
  }
  // The loader is a local of this method: a pointer left behind would make a later BAnnullaClick
  // write to a dead object.
  inCorso_ = nullptr;
  return esito;
}

EsitoImportazione ImportazioneMolvrade::BImportaClick() {
  // Importa copies this flag into the loader, so a cancel left from an earlier run would carry
  // over into this one.
  Annulla = false;
  LogFileName.clear();
  if (argomenti_.DoLog()) {
    LogFileName = PercorsoLogImportazione();
    QDir().mkpath(QFileInfo(LogFileName).absolutePath());
    QFile::remove(LogFileName);
    if (QFileInfo::exists(LogFileName)) {
      LogFileName.clear();  // the old log cannot be replaced: no log
    } else {
      log_ = std::make_unique<QFile>(LogFileName);
      // Failing to open the log does not stop the import: log_ goes back to null, Importa then
      // gives the loader no file, and the empty LogFileName tells the caller there is none.
      if (!log_->open(QIODevice::WriteOnly)) {
        log_.reset();
        LogFileName.clear();
      }
    }
  }
  EsitoImportazione esito = Importa(TipoIdentificato);
  // Closed only after Importa has returned, because the loader holds a plain pointer to this file.
  if (log_) {
    log_->close();
    log_.reset();
  }
  return esito;
}

void ImportazioneMolvrade::BAnnullaClick() {
  Annulla = true;
  if (inCorso_) inCorso_->Annulla = true;
}

}  // namespace orv
