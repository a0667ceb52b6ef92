/*
 * Gathers the small lookups and naming rules behind a document print, as free functions that keep
 * no state between calls. The two single-value queries answer with an empty text both when they
 * fail and when no row matches, so a caller cannot tell the cases apart. StampaConImpostazioni
 * ties the pieces together: it has the data module prepare the document, opens the parameters row,
 * fills the request from the window's settings and hands it to the data module's print.
 */
#include "core/stampa/RegoleStampa.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/stampa/ImpostazioniStampa.h"
#include "core/util/Query.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

QString MessaggioTemplateNonTrovato(const QString& percorso) {
  return QString::fromUtf8(TestoTemplateNonTrovato) + QStringLiteral("\rNome del file: \"") +
         percorso + u'"';
}

// A user record without that column gives index -1 and denies nothing; neither does a value other
// than "N", blank included.
bool DirittoNegato(const TDM_RK& dm, const QString& diritto) {
  const int i = dm.QUtente.indexOf(diritto);
  return i >= 0 && dm.QUtente.value(i).toString().trimmed() == QLatin1String("N");
}

QString EmailSoggetto(const QSqlDatabase& db, qint64 progressivo) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("select EMAIL from SOGGETTI where PROGRESSIVO=?"))) return {};
  q.addBindValue(progressivo);
  if (!q.exec() || !q.next()) return {};
  return q.value(0).toString().trimmed();
}

QString ModuloStampaTipo(const QSqlDatabase& db, const QString& tipodoc) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("select MODULOSTAMPA from TIPODOCEM where CODICE=?"))) return {};
  q.addBindValue(tipodoc);
  if (!q.exec() || !q.next()) return {};
  return q.value(0).toString().trimmed();
}

QStringList ListaTemplateStampa(const QSqlDatabase& db, const QString& tipo) {
  // The kind is one of three fixed words, never the user's text.
  const QString t = tipo.toUpper();
  // An unexpected kind falls back to RTM, so it cannot reach the SQL text joined below.
  const QString estensione =
      t == QLatin1String("RTF") || t == QLatin1String("XLS") ? t : QStringLiteral("RTM");
  QStringList lista;
  QString corrente;
  CaricaListaDaSQL(QStringLiteral("Select distinct(upper(MODULOSTAMPA)) as FA from MODSTTABELLE "
                                  "where upper(MODULOSTAMPA) like '%.") +
                       estensione + QStringLiteral("%' order by FA"),
                   db, lista, true, true, QStringLiteral("FA"), corrente);
  // The list is never returned empty: there is at least the blank line to choose.
  if (lista.isEmpty()) lista << QString();
  return lista;
}

std::unique_ptr<QueryDataSet> ApriParametri(const QSqlDatabase& db) {
  auto p = std::make_unique<QueryDataSet>(db);
  p->SetSQL(QStringLiteral("select * from PARAMETRI"));
  // Must be set before Open, which runs the query.
  p->MaxRows = 1;
  p->Open();
  return p;
}

// Type "Fattura", numbering "12/A" and 5 March 2024 give "FATTURA_12-A_20240305.pdf". Without a
// numbering and with id 77 the middle part is "ID77"; with no positive id either it stays empty.
QString NomePdfDocumento(const QString& descrizione, const QString& numerazione,
                         const QDate& dataEmissione, qint64 progressivo) {
  QString numero = numerazione.trimmed();
  if (numero.isEmpty() && progressivo > 0)
    numero = QStringLiteral("ID") + QString::number(progressivo);
  QString n = (descrizione.trimmed() + u'_' + numero + u'_' + dataFile(dataEmissione))
                  .trimmed()
                  .toUpper();
  n.replace(u'/', u'-');
  n.replace(u'\\', u'-');
  n.replace(u'.', u'-');
  // Applied after toUpper, or lower-case letters would be dropped; blanks and accented letters go
  // here. The extension is added last because its dot would have become "-".
  static const QRegularExpression nonAmmessi(QStringLiteral("[^0-9A-Z_-]"));
  n.remove(nonAmmessi);
  return n + QStringLiteral(".pdf");
}

QStringList StampantiUniche(const QStringList& stampanti) {
  QStringList uniche;
  for (const QString& s : stampanti)
    if (!uniche.contains(s)) uniche << s;
  return uniche;
}

QString HashMD5File(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Md5);
  if (!h.addData(&f)) return {};
  return QString::fromLatin1(h.result().toHex());
}

QString StampaConImpostazioni(TDM_RK& dm, IDocumentoDM& doc, const ImpostazioniStampa& impostazioni,
                              const QString& file, const QString& destinazione,
                              bool anteprimaMail, const QString& destinatario) {
  dm.PreparaStampaDocumento(doc, impostazioni.Opzioni());
  // The request holds only a bare pointer to this record, so the owner has to live until
  // StampaDocumento returns.
  const std::unique_ptr<QueryDataSet> parametri = ApriParametri(dm.Connessione);
  RichiestaStampaDocumento r;
  r.D_Conf = parametri.get();
  r.try_mapi_before = true;
  r.stampante = destinazione;
  r.template_stampa = file;
  r.copie = impostazioni.Copie();
  r.Do_Anteprima_Mail = anteprimaMail;
  r.DestinatariMail = destinatario;
  return dm.StampaDocumento(doc, r);
}

}  // namespace orv
