// Pictures and product sheets of the articles: rows of IMMAGINI in the image database, keyed by
// group + "|" + SIGLACODICE, and the IMMAGINI flag of the article's partition row.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlQuery>

#include "platform/IstruzioniFb.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// These kinds are checked twice, when a file is stored and again when a stored row is copied out,
// so a kind added here is accepted on both paths.
const QStringList& EstensioniImmagine() {
  static const QStringList e{"JPG", "JPEG", "BMP", "TIF", "TIFF", "PNG"};
  return e;
}

// Splits the rows of one LISCOD into sheets and pictures: whatever is stored with an ESTENSIONE
// other than PDF counts as a picture, and a value of quale other than 2 selects pictures. The text
// is constant, so it can be joined to a statement without a bound value.
QString Condizione(int quale) {
  return quale == 2 ? QStringLiteral("ESTENSIONE='PDF'") : QStringLiteral("ESTENSIONE<>'PDF'");
}

// Both parts are trimmed but keep their case, so " AB" and "X12 " give "AB|X12". Writing, deleting
// and copying all build the key here and must go on doing so to meet the same rows.
QString Chiave(const QString& gruppo, const QString& siglacodice) {
  return gruppo.trimmed() + '|' + siglacodice.trimmed();
}

// The last part of a stored name, whichever separator it was written with.
QString NomeSemplice(const QString& nome) {
  QString n = nome;
  // Stored names may carry backslashes, which QFileInfo does not take for separators on Linux:
  // "C:\foto\a1.jpg" becomes "C:/foto/a1.jpg", and the last section "a1.jpg".
  n.replace('\\', '/');
  n = n.section('/', -1);
  QString pulito;
  // Letters, digits, space and three punctuation marks are kept; leading dots then go, so ".."
  // ends up empty and no path step survives.
  for (const QChar c : n)
    if (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u' ') pulito += c;
  while (pulito.startsWith('.')) pulito.remove(0, 1);
  return pulito.trimmed();
}

}  // namespace

// The flag adds up 1 for a picture and 2 for a sheet: an article at 2 that gets a picture goes to
// 3, while one at 1 that gets another picture stays at 1.
int TDMPexoral::FlagDopoCollegamento(int prima, int quale) {
  if (quale == 1) {
    if (prima == 0) return 1;
    if (prima == 2) return 3;
  } else if (quale == 2) {
    if (prima == 0) return 2;
    if (prima == 1) return 3;
  }
  return prima;
}

// The kind just removed is taken as gone and only the other one is looked at: tag 1 with a sheet
// left gives 2, without one 0. Tag 3 gives 0 whatever the two arguments say.
int TDMPexoral::FlagDopoRimozione(int tag, bool restaImmagine, bool restaScheda) {
  if (tag == 1) return restaScheda ? 2 : 0;
  if (tag == 2) return restaImmagine ? 1 : 0;
  return 0;
}

// Only the part after the last dot counts, so "a.b.jpeg" gives "JPEG". The cut to 5 characters
// comes before the comparison, and a longer suffix such as "jpegxx" becomes "JPEGX" and is
// refused.
QString TDMPexoral::EstensioneDocumento(const QString& file, int quale) {
  const QString e = QFileInfo(file).suffix().toUpper().left(5);
  if (quale == 1) return EstensioniImmagine().contains(e) ? e : QString();
  return e == QLatin1String("PDF") ? e : QString();
}

bool TDMPexoral::ScriviFlagDocumenti(const QString& gruppo, const QString& siglacodice, int flag) {
  // A table name cannot be a bound value, so it is derived from the normalised group and the code;
  // a group without a prefix ends here, before any statement is run.
  const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(gruppo));
  const QString tabella = prefisso.isEmpty() ? QString() : GetNomeTabella(prefisso, siglacodice);
  if (tabella.isEmpty()) return false;
  return EseguiControllato(connessione_,
                           QStringLiteral("update %1 set IMMAGINI=? where SIGLACODICE=?").arg(tabella),
                           {flag, siglacodice.trimmed()});
}

int TDMPexoral::FlagDocumenti(const QString& gruppo, const QString& siglacodice) {
  const QString prefisso = listino::PrefissoGruppo(listino::NormalizzaGruppo(gruppo));
  const QString tabella = prefisso.isEmpty() ? QString() : GetNomeTabella(prefisso, siglacodice);
  if (tabella.isEmpty()) return -1;
  QVariant v;
  // A failed read and a missing row both answer -1, which keeps them apart from 0, an article
  // without documents.
  if (!PrimoValore(connessione_,
                   QStringLiteral("select IMMAGINI from %1 where SIGLACODICE=?").arg(tabella),
                   {siglacodice.trimmed()}, &v) ||
      !v.isValid())
    return -1;
  return v.toInt();
}

// The row in the image database is written first and the flag in the price-list database after it.
// They are separate connections with no common transaction, and this order keeps the flag from
// announcing a document whose write failed.
bool TDMPexoral::InserisciDocumento(const QString& gruppo, const QString& siglacodice, int quale,
                                    const QString& nf) {
  const QString estensione = EstensioneDocumento(nf, quale);
  if (estensione.isEmpty() || !connessioneImmagini_.isOpen()) return false;
  QFile file(nf);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray contenuto = file.readAll();
  const QString chiave = Chiave(gruppo, siglacodice);
  QVariant id;
  // A failed lookup must stop here: taken for "no row yet", it would lead to an insert beside a
  // row that may exist. Success with an invalid id is what means there is none.
  if (!PrimoValore(connessioneImmagini_,
                   QStringLiteral("select ID from IMMAGINI where LISCOD=? and ") + Condizione(quale),
                   {chiave}, &id))
    return false;
  // Nine values in the order of the placeholders of both statements below; the ID is appended as
  // the tenth. A column added to one statement has to be added to the other and here, in the same
  // place.
  const QVariantList valori{QStringLiteral("USER"), gruppo.trimmed(), siglacodice.trimmed(), chiave,
                            QFileInfo(nf).fileName(), nf, estensione, QDate::currentDate(), contenuto};
  bool ok;
  if (id.isValid()) {
    // A second file of the same kind replaces the first in its row.
    ok = EseguiControllato(connessioneImmagini_,
                           QStringLiteral("update IMMAGINI set PROPRIETARIO=?, LISTINO=?, CODICE=?, "
                                          "LISCOD=?, DESCRIZIONE=?, NOMEORIGINALE=?, ESTENSIONE=?, "
                                          "DATAINSE=?, DOCUMENTO=? where ID=?"),
                           QVariantList(valori) << id);
  } else {
    QVariant nuovo;
    PrimoValore(connessioneImmagini_, QStringLiteral("select ID from SP_GEN_IMMAGINI_ID"), {}, &nuovo);
    ok = EseguiControllato(connessioneImmagini_,
                           QStringLiteral("insert into IMMAGINI (PROPRIETARIO, LISTINO, CODICE, LISCOD, "
                                          "DESCRIZIONE, NOMEORIGINALE, ESTENSIONE, DATAINSE, DOCUMENTO, "
                                          "ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           QVariantList(valori) << (nuovo.isValid() ? nuovo.toLongLong() : 0));
  }
  if (!ok) return false;
  // The current flag is the starting point, so that linking one kind keeps the other: 2 before a
  // picture becomes 3.
  const int prima = FlagDocumenti(gruppo, siglacodice);
  if (prima < 0) return true;  // no such article: the document is kept all the same
  return ScriviFlagDocumenti(gruppo, siglacodice, FlagDopoCollegamento(prima, quale));
}

bool TDMPexoral::RimuoviDocumenti(const QString& gruppo, const QString& siglacodice, int tag) {
  if (!connessioneImmagini_.isOpen()) return false;
  const QString chiave = Chiave(gruppo, siglacodice);
  // For one kind the tag serves as the quale of Condizione, 1 for pictures and 2 for sheets; 3
  // drops the condition and deletes every row of the key.
  const QString sql = tag == 3 ? QStringLiteral("delete from IMMAGINI where LISCOD=?")
                               : QStringLiteral("delete from IMMAGINI where LISCOD=? and ") +
                                     Condizione(tag);
  if (!EseguiControllato(connessioneImmagini_, sql, {chiave})) return false;
  auto resta = [&](int quale) {
    QVariant v;
    return PrimoValore(connessioneImmagini_,
                       QStringLiteral("select count(*) from IMMAGINI where LISCOD=? and ") +
                           Condizione(quale),
                       {chiave}, &v) &&
           v.toInt() > 0;
  };
  // The flag is worked out from the rows still stored after the delete, not from its previous
  // value, so a flag that had drifted from the rows is put right too.
  return ScriviFlagDocumenti(gruppo, siglacodice, FlagDopoRimozione(tag, resta(1), resta(2)));
}

QString TDMPexoral::CopiaDocumento(const QString& gruppo, const QString& siglacodice, int quale) {
  if (!connessioneImmagini_.isOpen()) return {};
  QSqlQuery q(connessioneImmagini_);
  if (!ApriControllato(q,
                       QStringLiteral("select NOMEORIGINALE, ESTENSIONE, DOCUMENTO from IMMAGINI "
                                      "where LISCOD=? and ") +
                           Condizione(quale),
                       {Chiave(gruppo, siglacodice)}) ||
      !q.next())
    return {};
  const QByteArray documento = q.value(2).toByteArray();
  // Trimmed and upper-cased so that a padded or lower-case stored value still matches the list.
  const QString estensione = q.value(1).toString().trimmed().toUpper();
  if (documento.isEmpty()) return {};
  // Only the kinds a document can be, under a plain name in a folder of the user's alone.
  if (!EstensioniImmagine().contains(estensione) && estensione != QLatin1String("PDF")) return {};
  // Only the last suffix is dropped, then the stored kind is put back in lower case:
  // "Valvola.1.JPG" of kind JPG becomes "Valvola.1.jpg". A name with nothing left becomes
  // "documento".
  QString base = QFileInfo(NomeSemplice(q.value(0).toString())).completeBaseName();
  if (base.isEmpty()) base = QStringLiteral("documento");
  const QString cartella = QDir(CartellaTemporanea.isEmpty() ? QDir::tempPath() : CartellaTemporanea)
                               .filePath(QStringLiteral("documenti"));
  // The permissions are set on each call, also on a folder that was already there, and before the
  // document is written into it.
  if (!QDir().mkpath(cartella) ||
      !QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
    return {};
  const QString percorso = QDir(cartella).filePath(base + '.' + estensione.toLower());
  // Articles whose stored names share base and kind share this path, so a later copy replaces the
  // earlier one.
  if (QFile::exists(percorso) && !QFile::remove(percorso)) return {};
  // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
  // partial document under the returned path.
  QSaveFile f(percorso);
  if (!f.open(QIODevice::WriteOnly) || f.write(documento) != documento.size() || !f.commit())
    return {};
  return percorso;
}

}  // namespace orv

namespace orv {
namespace {

// The folder's files of an extension (any case), by upper-cased name without it. Names are
// compared, never used as a pattern: a code may hold the characters of one.
QMultiHash<QString, QString> FileDellaCartella(const QString& cartella, const QString& estensione) {
  QMultiHash<QString, QString> file;
  // Subfolders are not entered, and a folder that does not exist gives an empty result.
  const QFileInfoList voci = QDir(cartella).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  // Names equal but for case stay as separate entries: "a1.jpg" and "A1.JPG" both go under "A1",
  // whose count is then 2.
  for (const QFileInfo& f : voci)
    if (f.suffix().compare(estensione, Qt::CaseInsensitive) == 0)
      file.insert(f.completeBaseName().toUpper(), f.absoluteFilePath());
  return file;
}

}  // namespace

QStringList TDMPexoral::ArticoliCollegatiDaCartella(const QString& gruppo, const QString& cartella,
                                                    const QStringList& codici,
                                                    const std::function<bool()>& passo) {
  // The folder is read once for each kind, before the loop; files added during the run are not
  // seen.
  const QMultiHash<QString, QString> jpg = FileDellaCartella(cartella, QStringLiteral("jpg"));
  const QMultiHash<QString, QString> pdf = FileDellaCartella(cartella, QStringLiteral("pdf"));
  QStringList collegati;
  for (const QString& codice : codici) {
    bool collegato = false;
    const QString chiave = codice.trimmed().toUpper();
    // Only a name that one file alone carries is linked.
    if (jpg.count(chiave) == 1 && InserisciDocumento(gruppo, codice, 1, jpg.value(chiave)))
      collegato = true;
    // Judged apart from the picture: with two matching pictures and one sheet, the sheet alone is
    // linked. When both are linked the flag goes from 0 to 1 to 3, and the code is listed once.
    if (pdf.count(chiave) == 1 && InserisciDocumento(gruppo, codice, 2, pdf.value(chiave)))
      collegato = true;
    if (collegato) collegati << codice;
    // Asked after the article is finished, so a stopped run still returns the code just linked.
    if (passo && !passo()) break;
  }
  return collegati;
}

QStringList TDMPexoral::DocumentiDellaCartella(const QString& cartella) {
  QStringList file;
  for (const char* estensione : {"jpg", "pdf"}) {
    const QMultiHash<QString, QString> f = FileDellaCartella(cartella, QLatin1String(estensione));
    // The hash gives its values in no set order, hence the sort; sorting each kind apart keeps the
    // pictures ahead of the sheets.
    QStringList percorsi = f.values();
    percorsi.sort(Qt::CaseInsensitive);
    file += percorsi;
  }
  return file;
}

int TDMPexoral::CollegaDocumentiAlListino(const QString& gruppo, const QStringList& file,
                                          const std::function<void()>& passo) {
  int collegati = 0;
  for (const QString& f : file) {
    const QFileInfo info(f);
    const QString codice = info.completeBaseName().toUpper();
    // Whatever is not a PDF is tried as a picture, and InserisciDocumento refuses it if its
    // extension is not one of the picture kinds.
    const int quale = info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? 2 : 1;
    // The code is looked up exactly in its partition; a file of no article is left alone.
    if (FlagDocumenti(gruppo, codice) >= 0 && InserisciDocumento(gruppo, codice, quale, f))
      ++collegati;
    // Runs for skipped files too, so a progress count reaches the length of the list; unlike the
    // step of ArticoliCollegatiDaCartella, it cannot stop the run.
    if (passo) passo();
  }
  return collegati;
}

}  // namespace orv
