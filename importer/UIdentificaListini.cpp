/*
 * Finds the format code of a price list by going from the cheapest evidence to the dearest: path
 * and extension first, then a little content. Identifica sends text files to processaTesto, .XLSX
 * workbooks to Is_Cambielli2 and archives to identificaZip, and judges folders by the names in
 * them. For an archive, CreaElencoZip lists the entries and Presente searches them; a single entry
 * is unpacked by PreparaFile and probed as text. IdentificaDaImportare adds a last fallback for
 * plain text. No state is kept in memory between calls, but the working folder on disk is emptied
 * and refilled by each PreparaFile.
 */
#include "importer/UIdentificaListini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "core/util/FileCsvExcel.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "platform/Zip.h"

namespace orv {
namespace {

// A 1-based slice of a line; what remains of it past the end (nothing beyond).
QString parte(const QString& riga, int da, int lunghezza = 1) {
  // With "ABCDE", da 4 and lunghezza 3 give "DE", and da 6 gives an empty text, so a probe on a
  // short line simply does not match.
  return da > riga.size() ? QString() : riga.mid(da - 1, lunghezza);
}

QString nomeFileDi(const QString& percorso) {
  QString n = percorso;
  // Either separator may come last; when neither is present both searches give -1 and the whole
  // name is returned.
  const qsizetype barra = std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\'));
  return barra >= 0 ? n.mid(barra + 1) : n;
}

// Makes "txt" and ".TXT" the same; an empty extension stays empty, which Presente reads as no
// extension asked.
QString estensioneConPunto(const QString& estensione) {
  const QString e = estensione.toUpper();
  return e.isEmpty() || e.startsWith(u'.') ? e : u'.' + e;
}

// The text probes, the file opened at `apertura`, the path tests made on `confronto` (the path
// as the caller wrote it, or upper-cased by Identifica).
int processaTesto(const QString& apertura, const QString& confronto) {
  // These tests on the path answer before the file is opened, so they hold even for a file that
  // cannot be read.
  const QString nome = nomeFileDi(confronto).toUpper();
  if (nome == QLatin1String("P_ARTI.TXT")) return formato::CometParti;
  if (nome == QLatin1String("LISELE.TXT")) return formato::Lelettrica;
  if (confronto.contains(QLatin1String(".AN6"))) return formato::Angaisa;
  if (confronto.contains(QLatin1String(".AN7"))) return formato::AngaisaAN7;

  TTextStream testo(apertura);
  if (!testo.isOpen()) return formato::NonIdentificato;
  QString r1, r2;
  if (!testo.Eof()) testo.ReadLn(r1);
  if (!testo.Eof()) testo.ReadLn(r2);

  // Each probe that holds replaces the earlier ones' answer.
  int esito = formato::NonIdentificato;
  if (r1.size() >= 154 && parte(r1, 151, 3).trimmed().toUpper() == QLatin1String("7B"))
    esito = formato::AngaisaAN7;
  // Columns 17, 77 and 140 must each hold a bar; a line shorter than 140 yields fewer characters
  // and cannot match.
  if (parte(r1, 17) + parte(r1, 77) + parte(r1, 140) == QLatin1String("|||"))
    esito = formato::Marchiol;
  // The line must be exactly 247 long, and the fourteen characters picked must be one comma and
  // blanks.
  if (r1.size() == 247 && (parte(r1, 1, 13) + parte(r1, 118)).trimmed() == QLatin1String(","))
    esito = formato::ElettroVeneta;
  if (parte(r1, 4) + parte(r1, 135) + parte(r1, 143) == QLatin1String(" ++"))
    esito = formato::Fabbi;
  const QString ammessi = QStringLiteral("abcdefgABCDEGF1");
  // Only the characters in ammessi count, taken from columns 1 to 15, 63 and 78 to 83 of both
  // lines. The answer "11" means that these hold exactly two digits 1 and none of the listed
  // letters, as when column 63 is 1 on both lines; other characters there are ignored.
  const QString sonda =
      FiltraCaratteri(parte(r1, 1, 15) + parte(r1, 63) + parte(r2, 1, 15) + parte(r2, 63),
                      ammessi) +
      FiltraCaratteri(parte(r1, 78, 6) + parte(r2, 78, 6), ammessi);
  if (sonda.trimmed() == QLatin1String("11")) esito = formato::Sonepar;
  return esito;
}

int identificaZip(const QString& percorso, const QString& maiuscolo, const QString& nome,
                  const QString& cartellaTemporanea, Interazione* interazione) {
  QStringList voci;
  CreaElencoZip(percorso, voci, interazione);
  auto c = [&](const char* n, const char* e = "") {
    return Presente(voci, QString::fromLatin1(n), QString::fromLatin1(e)) >= 0;
  };

  // "CL12.ZIP" has 8 characters, so mid(2, 2) takes "12". More than 6 ensures at least one
  // character between "CL" and ".ZIP"; a name such as "CLIMA.ZIP" fails the conversion and goes on
  // to the other tests.
  if (nome.startsWith(QLatin1String("CL")) && nome.size() > 6) {
    bool ok = false;
    const int n = nome.mid(2, nome.size() - 6).toInt(&ok);
    if (ok && n > 0) return formato::Comet;
  }
  if (maiuscolo.contains(QLatin1String("LISTINOMP")) || (c("LISTINOMP") && c("FORNITORIMP")))
    return formato::CometMP;
  // Presente finds a text anywhere in an entry name, so one archive can satisfy several tests and
  // their order decides: LISTINO.TXT with LISTINO.SCH is CometTxtSch even inside LISTINOCA.ZIP.
  if (c("LISTINO", ".TXT") && c("LISTINO", ".SCH")) return formato::CometTxtSch;
  if (c("P_ARTI", ".TXT")) return formato::CometParti;
  if (c("P_ARTI", ".DBF")) return formato::CometPartiDbf;
  if (maiuscolo.contains(QLatin1String("FINPO"))) return formato::Finpolo;
  if (c("FINPO", ".AGG") && c("FINPO", ".SCO")) return formato::Finpolo;
  if (c("LIST", ".AGG")) return formato::Elfi;
  if (c("LISTINO", ".TXT") && nome == QLatin1String("LISTINOCA.ZIP")) return formato::Cambielli;
  if (voci.size() == 1) {
    QString riga, riga2;
    const QString cartella =
        PreparaFile(cartellaTemporanea, QStringLiteral("TEMP"), percorso, 1, riga, {}, {}, riga2);
    // The archive is unpacked flat, so only the last part of the entry's stored path is joined to
    // the working folder.
    const QString voce = nomeFileDi(voci.first());
    const int esito = ProcessaFileTXT(QDir(cartella).filePath(voce));
    if (esito != formato::NonIdentificato) return esito;
    const QString estensione = EstensioneListino(voce);
    if (estensione == QLatin1String(".XLS")) return formato::ExcelGenerico;
    if (estensione == QLatin1String(".TXT")) return formato::TestoGenerico;
  }
  return formato::NonIdentificato;
}

}  // namespace

QString EstensioneListino(const QString& percorso) {
  const QString nome = nomeFileDi(percorso);
  // The folders are cut off first, so a dot in one of them does not count; of several dots in the
  // name the last one decides.
  const qsizetype punto = nome.lastIndexOf(u'.');
  return punto < 0 ? QString() : nome.mid(punto).toUpper();
}

int Identifica(const QString& percorso, const QString& cartellaTemporanea,
               Interazione* interazione) {
  const QString maiuscolo = percorso.toUpper();
  const QString estensione = EstensioneListino(maiuscolo);
  const QString nome = nomeFileDi(maiuscolo);
  // The file is opened under the path as given, since upper-casing it could miss the file where
  // the disk distinguishes case; only the comparisons use the upper-cased path.
  if (estensione == QLatin1String(".TXT")) return processaTesto(percorso, maiuscolo);
  if (estensione == QLatin1String(".AN6") || maiuscolo.contains(QLatin1String(".AN6")))
    return formato::Angaisa;
  if (estensione == QLatin1String(".AN7") || estensione == QLatin1String(".AN7B") ||
      maiuscolo.contains(QLatin1String(".AN7")))
    return formato::AngaisaAN7;
  if (nome == QLatin1String("P_ARTI.DBF")) return formato::CometPartiDbf;
  // Must come before the general .XLS test, which would answer ExcelGenerico for this name too.
  if (nome == QLatin1String("PREZZIARIO.XLS")) return formato::Prezziario;
  if (estensione == QLatin1String(".XLS")) return formato::ExcelGenerico;
  if (estensione == QLatin1String(".XLSX")) return Is_Cambielli2(percorso);
  if (estensione.isEmpty()) {
    QDir cartella(percorso);
    // A path without extension is tried as a folder; a plain file fails this test and stays
    // unidentified.
    if (!cartella.exists()) return formato::NonIdentificato;
    const QStringList file =
        cartella.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    auto contiene = [&](const char* testo) {
      for (const QString& f : file)
        if (f.toUpper().contains(QLatin1String(testo))) return true;
      return false;
    };
    if (contiene("ANAGA00") && contiene("SCONT00")) return formato::Dravoni;
    if (contiene("MAMG0")) return formato::Mef;
    return formato::NonIdentificato;
  }
  if (estensione != QLatin1String(".ZIP")) return formato::NonIdentificato;
  return identificaZip(percorso, maiuscolo, nome, cartellaTemporanea, interazione);
}

int IdentificaDaImportare(const QString& percorso, const QString& cartellaTemporanea,
                          Interazione* interazione) {
  const int codice = Identifica(percorso, cartellaTemporanea, interazione);
  // Only an unidentified .TXT goes on to have its first line read; an empty or unreadable one
  // keeps the code 0.
  if (codice != formato::NonIdentificato || EstensioneListino(percorso) != QLatin1String(".TXT")) return codice;
  TTextStream testo(percorso);
  if (!testo.isOpen() || testo.Eof()) return codice;
  QString riga;
  testo.ReadLn(riga);
  return riga.trimmed().isEmpty() ? codice : formato::TestoGenerico;
}

int ProcessaFileTXT(const QString& percorso) { return processaTesto(percorso, percorso); }

int Is_Cambielli2(const QString& percorso) {
  if (!QFileInfo(percorso).isFile()) return formato::NonIdentificato;
  bool cdlin = false;
  // Only the first cell is wanted: the reading stops there.
  leggiCelleExcel(percorso, 1, [&](const CellaLetta& cella, const InfoCartellaLetta&) {
    cdlin = cella.riga == 1 && cella.colonna == 1 && cella.tipo == CellaLetta::Tipo::Testo &&
            cella.valore.toString() == QLatin1String("CDLIN");
    return false;
  });
  return cdlin ? formato::Cambielli2 : formato::ExcelGenerico;
}

int Presente(const QStringList& lista, const QString& nome, const QString& estensione) {
  const QString n = nome.toUpper();
  const QString e = estensioneConPunto(estensione);
  for (qsizetype i = 0; i < lista.size(); ++i) {
    const QString voce = nomeFileDi(lista[i]).toUpper();
    // Searching "list" with "txt" finds "dati/Listino.txt", compared as LISTINO.TXT. An empty name
    // with an extension accepts any entry of that extension.
    const bool trovato = e.isEmpty() ? voce.contains(n)
                                     : EstensioneListino(voce) == e && (n.isEmpty() || voce.contains(n));
    if (trovato) return int(i);
  }
  return -1;
}

void CreaElencoZip(const QString& percorso, QStringList& lista, Interazione* interazione) {
  lista.clear();
  // A missing archive gives an empty list without a message; the error box is for one that exists
  // and cannot be read.
  if (EstensioneListino(percorso) != QLatin1String(".ZIP") || !QFileInfo::exists(percorso)) return;
  if (!elencoZip(percorso, lista)) {
    Interazione& i = interazione ? *interazione : InterazioneAttiva();
    i.Messaggio(QStringLiteral("Impossibile aprire il file compresso."), TMErrore,
                QStringLiteral("OK"));
  }
}

QString PreparaFile(const QString& cartellaTemporanea, const QString& c_temp,
                    const QString& nomeFile, int nriga, QString& get_riga, const QString& nnn,
                    const QString& eee, QString& get_riga_2) {
  const QString lavoro = QDir(cartellaTemporanea).filePath(c_temp);
  // Emptied so that files of an earlier list cannot be picked below. The source must lie outside
  // this folder, which is deleted before the source is read.
  if (QFileInfo(lavoro).isDir()) CancellaCartella(lavoro);
  QDir().mkpath(lavoro);

  if (EstensioneListino(nomeFile) == QLatin1String(".ZIP")) {
    if (!QFileInfo(nomeFile).isFile()) return lavoro;
    // A working copy: it goes with the folder, nothing waits for it to reach the disk.
    OpzioniEstrazione opzioni;
    opzioni.piatta = true;
    opzioni.durevole = false;
    estraiZip(nomeFile, lavoro, nullptr, nullptr, opzioni);
  } else {
    // The price file and its companions: the same name with any extension.
    const QFileInfo fi(nomeFile);
    QDir origine = fi.absoluteDir();
    origine.setNameFilters({fi.completeBaseName() + QStringLiteral(".*")});
    origine.setFilter(QDir::Files | QDir::Hidden | QDir::System);  // names compared case-blind
    for (const QString& f : origine.entryList()) {
      const QString destinazione = QDir(lavoro).filePath(f);
      // Neither a link nor QFile::copy replaces an existing file, so the target name must be free.
      QFile::remove(destinazione);
      // The working copy is only read: a second name of the same file where the disk allows
      // one, so that a list of hundreds of megabytes is not written again; a copy otherwise.
      if (::link(QFile::encodeName(origine.filePath(f)).constData(), QFile::encodeName(destinazione).constData()) != 0)
        QFile::copy(origine.filePath(f), destinazione);
    }
  }

  get_riga.clear();
  if (nriga <= 0) return lavoro;
  const QStringList file = QDir(lavoro).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  int scelto = file.isEmpty() ? -1 : 0;
  // A name or extension that matches nothing gives -1; there is no falling back on the first file.
  if (!nnn.isEmpty() || !eee.isEmpty()) scelto = Presente(file, nnn, eee);
  if (scelto < 0) return lavoro;
  const QString percorso = QDir(lavoro).filePath(file[scelto]);
  TTextStream testo(percorso);
  if (!testo.isOpen()) return lavoro;
  QStringList lette;
  // At least two lines are read, so that get_riga_2 can be served when nriga is 1. With nriga 5
  // and a file of three lines, get_riga is empty.
  const int volute = std::max(nriga, 2);
  while (lette.size() < volute && !testo.Eof()) {
    QString r;
    testo.ReadLn(r);
    lette << r;
  }
  get_riga = nriga <= lette.size() ? lette[nriga - 1] : QString();
  // "PRELEVA" is a request passed in through the output parameter; any other content is left
  // untouched.
  if (get_riga_2 == QLatin1String("PRELEVA")) get_riga_2 = lette.value(lette.size() > 1 ? 1 : 0);
  return lavoro;
}

}  // namespace orv
