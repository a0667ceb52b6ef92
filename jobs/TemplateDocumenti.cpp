// Print templates kept in MODSTTABELLE, free temporary names, and the attachments of records
// through the external-documents store.
#include "jobs/TemplateDocumenti.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "documents/attachments/DocSuDB.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/Percorsi.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/ValoriLetti.h"

namespace orv {
namespace {

// Versions compared as numbers first: as texts "10.0" would come before "9.0".
bool VersionePrecede(const QString& a, const QString& b) {
  // The text decides only between versions that read as the same number, so the order stays
  // definite for them too.
  const int na = NumeroVersione(a), nb = NumeroVersione(b);
  if (na != nb) return na < nb;
  return a < b;
}

}  // namespace

int CodiceTabellaNumerico(const QString& tabella) {
  static const QRegularExpression escluso(QStringLiteral("[A-Za-z./\"'\u00B0@#-]"));
  const QString t = tabella.trimmed();
  // Excluding "-" keeps negative numbers out, so -1 can only mean "not a plain number". Text
  // without excluded characters that still doesn't fit an int fails in toInt and also gives -1.
  if (t.isEmpty() || escluso.match(t).hasMatch()) return -1;
  bool ok = false;
  const int n = t.toInt(&ok);
  return ok ? n : -1;
}

QString ProssimoCodiceTabella(const QStringList& tabelle) {
  int massimo = -1;
  for (const QString& t : tabelle) massimo = std::max(massimo, CodiceTabellaNumerico(t));
  // For "4", "A12" and "7" the letter code counts as -1, the maximum is 7 and the result is "9".
  // An empty list, or one with no plain number, leaves -1 and gives "2".
  return QString::number(massimo < 0 ? 2 : massimo + 2);
}

TemplateDocumenti::TemplateDocumenti(TDM_RK& dm) : dm_(dm) {}

// Returns a path in one of two places: the "_template_" file found from the program folder, handed
// back where it lies and not copied, or a fresh copy of the stored blob in the local Temp folder.
// An empty string stands for every failure, from a missing row to a file that can't be written.
QString TemplateDocumenti::ScaricaTemplate(const QString& nome, bool search_before_in_root) {
  if (search_before_in_root) {
    const QString semplice = NomeFileSemplice(nome);
    if (!semplice.isEmpty()) {
      const QString accanto =
          trovaFile(dm_.Cartella_Programma, QStringLiteral("_template_") + semplice);
      if (QFileInfo(accanto).isFile()) return accanto;
    }
  }
  QSqlQuery q(dm_.Connessione);
  q.setForwardOnly(true);
  if (!q.prepare("select MODULOSTAMPA, TEMPLATE_BLOB from MODSTTABELLE "
                 "where upper(MODULOSTAMPA) = ?"))
    return {};
  q.addBindValue(nome.trimmed().toUpper());
  // A row whose blob is null counts as no template at all.
  if (!q.exec() || !q.next() || q.value(1).isNull()) return {};
  // The stored name may hold a folder or ".." that would reach outside the temporary folder.
  const QString file = NomeFileSemplice(q.value(0).toString());
  // The content is copied out before finish(), after which the query's row can no longer be read.
  const QByteArray contenuto = q.value(1).toByteArray();
  q.finish();
  if (file.isEmpty()) return {};
  const QString cartella = QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("Temp"));
  if (!assicuraCartella(cartella)) return {};
  const QString destinazione = QDir(cartella).filePath(file);
  if (QFileInfo::exists(destinazione) && !QFile::remove(destinazione)) return {};  // in use
  // QSaveFile puts the content under the final name only at commit(), so a short write never
  // leaves a truncated template there.
  QSaveFile f(destinazione);
  if (!f.open(QIODevice::WriteOnly) || f.write(contenuto) != contenuto.size() || !f.commit())
    return {};
  return QFileInfo::exists(destinazione) ? destinazione : QString();
}

// Returns false only when the user declines the overwrite; unreadable files and database errors
// throw. The file is read in full before the database is touched, so a bad file changes nothing.
bool TemplateDocumenti::RegistraTemplate(const QString& nome_template,
                                         const QString& template_file,
                                         bool conferma_sovrascrittura) {
  // Without a name the file's own is taken, extension included: "modello.txt" is stored as
  // "MODELLO.TXT".
  const QString nome = (nome_template.trimmed().isEmpty() ? QFileInfo(template_file).fileName()
                                                          : nome_template.trimmed())
                           .toUpper();
  QFile file(template_file);
  if (!file.open(QIODevice::ReadOnly))
    throw ErroreDati(QStringLiteral("Impossibile leggere il file: ") + template_file);
  const QByteArray contenuto = file.readAll();
  // readAll() returns what it managed to read without reporting an error, so the size comparison
  // is what catches a partial read.
  if (contenuto.size() != file.size())
    throw ErroreDati(QStringLiteral("Impossibile leggere il file: ") + template_file);
  file.close();

  QSqlDatabase db = dm_.Connessione;
  // Stays empty when no row has this name; both the overwrite question and the choice of a new
  // code depend on that.
  QString tabella;
  {
    // Names are stored upper-cased and looked up so: a lower-case request finds its row
    // instead of adding a second one.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare("select TABELLA from MODSTTABELLE where upper(MODULOSTAMPA) = ?"))
      throw ErroreDati(TestoErrore(q.lastError()));
    q.addBindValue(nome);
    if (!q.exec()) throw ErroreDati(TestoErrore(q.lastError()));
    if (q.next()) tabella = ValoreLetto(q, 0, ColonnaCharFissa(q.record(), 0, db)).toString();
  }
  // Without conferma_sovrascrittura an existing template is replaced without asking.
  if (!tabella.isEmpty() && conferma_sovrascrittura) {
    const int r = dm_.interazione().Messaggio(
        QStringLiteral("E' stato trovato un template con lo stesso nome.\rSovrascrivere il "
                       "template esistente?"),
        TMDomanda, QStringLiteral("Sì;No"));
    if (r != PrimoPulsante) return false;
  }
  if (tabella.isEmpty()) {
    QStringList codici;
    ListaDaSQL(db, QStringLiteral("select TABELLA from MODSTTABELLE"), QStringLiteral("TABELLA"),
               codici);
    tabella = ProssimoCodiceTabella(codici);
  }
  QSqlQuery w(db);
  w.setForwardOnly(true);
  // Matching on TABELLA makes one statement serve both cases: the code found above updates its
  // row, a newly computed one inserts.
  if (!w.prepare("update or insert into MODSTTABELLE (TABELLA, MODULOSTAMPA, TEMPLATE_BLOB) "
                 "values (?, ?, ?) matching (TABELLA)"))
    throw ErroreDati(TestoErrore(w.lastError()));
  w.addBindValue(tabella);
  w.addBindValue(nome);
  w.addBindValue(contenuto);
  if (!w.exec()) throw ErroreDati(TestoErrore(w.lastError()));
  return true;
}

// Returns a name that is free at this moment without creating the file, or an empty string when
// the folder can't be had or all ten candidates are held.
QString TemplateDocumenti::CalcolaNomeFileTemporaneo(const QString& nfile, const QString& ext,
                                                     const QString& cartella_base) {
  QString cartella;
  if (cartella_base.isEmpty())
    cartella = QDir(dm_.Cartella_Temporanea_Locale).filePath(QStringLiteral("TEMP"));
  else if (cartella_base.compare(QLatin1String("DESKTOP"), Qt::CaseInsensitive) == 0)
    cartella = QDir(cartellaDesktop()).filePath(QStringLiteral("TEMP"));
  else
    cartella = cartella_base;
  if (!assicuraCartella(cartella)) return {};
  for (int n = 0; n <= 9; ++n) {
    // For "report" and ".pdf" the names tried are "~Temp~OV~report~0.pdf", then
    // "~Temp~OV~report.pdf", then "~Temp~OV~report~2.pdf" and so on up to "~9".
    const QString suffisso = n == 1 ? QString() : QStringLiteral("~%1").arg(n);
    const QString candidato =
        QDir(cartella).filePath(QStringLiteral("~Temp~OV~") + nfile + suffisso + ext);
    // Leftovers of earlier runs are deleted to reuse their names. A file that survives the
    // removal, for instance because a program holds it open, sends the loop on to the next number.
    if (QFileInfo::exists(candidato)) QFile::remove(candidato);
    if (!QFileInfo::exists(candidato)) return candidato;
  }
  return {};
}

bool TemplateDocumenti::InserisciDocumentoEsternoSuDB(const QString& component_name,
                                                      const QString& tabella, qint64 id,
                                                      const QString& nf) {
  Q_UNUSED(component_name);  // the hidden frame's name: nothing is shown here
  return InserisciDocumentoEsterno(dm_, tabella, id, nf, false, &pronte_);
}

bool InserisciDocumentoEsterno(TDM_RK& dm, const QString& tabella, qint64 id, const QString& nf,
                               bool copertina, StruttureDocExtPronte* pronte) {
  QString errore;
  // Each step below runs only while `ok` holds, so the first failure skips the rest and ends in
  // the rollback.
  bool ok = dm.ConnettiDocExt();
  if (ok) {
    DocSuDB store(dm.ConneDocExt, tabella, dm.Cartella_Temporanea_Locale);
    ok = store.InitFrameDocSuDBSilenzioso(pronte);
    store._ID_OBJECT = id;
    DocSuDB::Inserimento come;
    if (copertina) {
      come.descrizione = QStringLiteral("COPERTINA");
      come.copertina = true;
    }
    // The old covers go in the same transaction as the new one: a failed store keeps them.
    TransazioneFb transazione(dm.ConneDocExt);
    ok = ok && transazione.aperta();
    if (ok && copertina) {
      QSqlQuery q(dm.ConneDocExt);
      // The table name has to go into the text because SQL can't bind identifiers; the id is
      // bound. The comma expression lets addBindValue(), which returns nothing, sit in the &&
      // chain after a successful prepare.
      ok = q.prepare(QStringLiteral("delete from %1 where PROPRIETARIO = ? and IS_COPERTINA = 'S'")
                         .arg(store.tabella())) &&
           (q.addBindValue(id), q.exec());
    }
    ok = ok && store.InserisciDocumento(nf, come, nullptr, &errore);
    // A failed commit counts as a failed store.
    if (ok) ok = transazione.conferma(&errore);
    else transazione.annulla();
  }
  // Shown after the block has closed, so no transaction stays open while the user reads the
  // message.
  if (!ok) dm.interazione().Messaggio(QString::fromUtf8(MsgAllegatoNonMemorizzato), TMErrore,
                                      QStringLiteral("Ok"));
  return ok;
}

// The inner join means that a link whose document is absent from DOCS doesn't count. A failed
// connection or query also answers false.
bool TemplateDocumenti::EsisteDocumentoCollegato(const QString& _NOME_TABELLA,
                                                 qint64 _ID_OBJECT) {
  const QString t = NomeTabellaDocExt(_NOME_TABELLA);
  if (t.isEmpty() || !dm_.ConnettiDocExt()) return false;
  QSqlQuery q(dm_.ConneDocExt);
  q.setForwardOnly(true);
  if (!q.prepare("select first 1 1 from " + t +
                 " T join DOCS D on D.HASH_PK = T.HASH_FK where T.PROPRIETARIO = ?"))
    return false;
  q.addBindValue(_ID_OBJECT);
  return q.exec() && q.next();
}

// A record with a single attachment shows that one, whatever its name. Otherwise the attachment
// must bear the expected PDF name, and the latest version wins.
bool TemplateDocumenti::VisualizzaDocumentoPDF(const DataSet& DOC, const QString& _NOME_TABELLA,
                                               qint64 _ID_OBJECT) {
  qint64 scelto = 0;
  // Declared outside the block because the same frame shows the chosen attachment at the end.
  std::unique_ptr<DocSuDB> frame;
  if (dm_.ConnettiDocExt()) {
    frame = std::make_unique<DocSuDB>(dm_.ConneDocExt, _NOME_TABELLA,
                                      dm_.Cartella_Temporanea_Locale);
    frame->InitFrameDocSuDBSilenzioso();
    frame->_ID_OBJECT = _ID_OBJECT;
    MemTable& mem = frame->TMem();
    if (frame->Carica(0) && mem.RecordCount() == 1) {
      mem.First();
      scelto = mem.Value("ID").toLongLong();
    } else if (mem.Active()) {
      const QString atteso = NomePdfDocumento(DOC.Value("DESCRIZIONE").toString(),
                                              DOC.Value("NUMERAZIONE").toString(),
                                              DOC.Value("DATAEMISS").toDate(), _ID_OBJECT);
      QString versione;
      mem.First();
      while (!mem.Eof()) {
        const QString ver = mem.Value("VER").toString();
        // The first match is taken as it is; later ones must have a strictly later version, so
        // among equal versions the first in table order stays.
        if (mem.Value("NOME_ORIGINALE").toString().compare(atteso, Qt::CaseInsensitive) == 0 &&
            (scelto == 0 || VersionePrecede(versione, ver))) {
          scelto = mem.Value("ID").toLongLong();
          versione = ver;
        }
        mem.Next();
      }
    }
  }
  // This also covers a failed connection, so past this point `frame` is set.
  if (scelto == 0) {
    dm_.interazione().Messaggio(QStringLiteral("Nessun PDF associato al documento."), TMAvviso,
                                QStringLiteral("Ok"));
    return false;
  }
  return !frame->VisualizzaDocumento(scelto, 1, dm_.interazione()).isEmpty();
}

}  // namespace orv
