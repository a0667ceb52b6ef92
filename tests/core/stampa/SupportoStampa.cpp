/*
 * Implements the recorders that take the place of printing, printers and the choice dialog, and
 * the environment that installs them. AmbienteStampa hands each recorder to the data module, which
 * owns it, and keeps a plain pointer through which a test scripts answers and reads what was
 * recorded. Tests first add types, customers and documents as real rows, then load a document with
 * Carica, which reads those rows. The pointers are good only as long as the recorders stay
 * registered.
 */
#include "tests/core/stampa/SupportoStampa.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSqlField>
#include <QTextDocument>

#include "documents/RegistraDocumenti.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/MemTable.h"

namespace orv::test {

// The options are kept until the next preparation and not cleared by a print, so two prints after
// one preparation both carry them.
void StampaRegistrata::PreparaStampaDocumento(IDocumentoDM&, const OpzioniStampaDocumento& o) {
  ++preparazioni;
  ultime_ = o;
}

// Copies the head's values at the moment of the call, so later changes to the document do not
// alter what was recorded. The empty result stands for a print without error.
QString StampaRegistrata::StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& r) {
  MemTable& t = *DBDoc.TMemTesta();
  StampaVista s;
  s.progressivo = t.Value("PROGRESSIVO").toLongLong();
  s.tipodoc = t.Value("TIPODOC").toString().trimmed();
  s.numerazione = t.Value("NUMERAZIONE").toString().trimmed();
  s.dataemiss = t.Value("DATAEMISS").toDate();
  s.stampante = r.stampante;
  // The folder differs from run to run, so only the file name is kept for comparison.
  s.modello = QFileInfo(r.template_stampa).fileName();
  s.copie = r.copie;
  s.anteprimaMail = r.Do_Anteprima_Mail;
  s.mapi = r.try_mapi_before;
  s.destinatario = r.DestinatariMail;
  // The parameters may be absent or hold no row; both give an empty name instead of a read from
  // nothing.
  s.ragsoc = r.D_Conf && !r.D_Conf->IsEmpty() ? r.D_Conf->Value("RAGSOC").toString().trimmed()
                                              : QString();
  s.opzioni = ultime_;
  stampe << s;
  return {};
}

void StampaRegistrata::CreaXMLPA(IDocumentoDM&, int tipocodici, QString& x, QStringList& a,
                                 QString& nr, QString& nome) {
  codiciXml << tipocodici;
  x = xml;
  // Appended to the caller's list, unlike the XML, number and name, which are overwritten.
  a << anomalie;
  nr = QStringLiteral("00001");
  nome = nomeXml;
}

void DispositiviRegistrati::Anteprima(QTextDocument& documento, const QString&) {
  anteprime << documento.toPlainText();
}

bool DispositiviRegistrati::Stampa(QTextDocument& documento, const QString& stampante, int copie,
                                   QString& errore) {
  // An unknown printer fills the error and records nothing, so stampati holds successful prints
  // only.
  if (!stampanti.contains(stampante)) {
    errore = QStringLiteral("Stampante non trovata.");
    return false;
  }
  // The document's text is put in last, so a "%1" inside it is not taken for a placeholder.
  stampati << QStringLiteral("%1|%2|%3").arg(stampante).arg(copie).arg(documento.toPlainText());
  return true;
}

// Returns 1 with a value, 2 for a cancel. The request is recorded in either case. An invalid
// QVariant in the script is used up and cancels that one call, so a later answer can still follow.
int DialoghiRegistrati::Dialogs(const RichiestaDialogs& r, QVariant& risultato) {
  richieste << r;
  if (risposte.isEmpty()) return 2;
  risultato = risposte.takeFirst();
  return risultato.isValid() ? 1 : 2;
}

AmbienteStampa::AmbienteStampa(bool conStampaRegistrata) {
  RegistraServiziDocumenti(p.dm());
  if (conStampaRegistrata) {
    auto s = std::make_unique<StampaRegistrata>();
    // The pointer is taken before the move, after which s is empty. The same order holds for the
    // other recorders below.
    stampa = s.get();
    p.dm().registra<IStampaDocumenti>(std::move(s));
  }
  auto i = std::make_unique<SdiRegistrato>();
  sdi = i.get();
  p.dm().registra<IInvioSDI>(std::move(i));
  auto d = std::make_unique<DispositiviRegistrati>();
  dispositivi = d.get();
  // "Ufficio" is there twice, so whoever reads the list meets a repeated name.
  d->stampanti = {"Ufficio", "Magazzino", "Ufficio"};
  p.dm().registra<IDispositiviStampa>(std::move(d));
  auto f = std::make_unique<DialoghiRegistrati>();
  dialoghi = f.get();
  p.dm().registra<IFinestreDM>(std::move(f));
  p.sql("insert into PARAMETRI (CODDITTA, RAGSOC) values ('000', 'Impianti Rossi')");
}

void AmbienteStampa::Tipo(const QString& codice, const QString& descrizione, const QString& modulo) {
  // An empty module is stored as NULL, not as an empty string.
  p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, MODULOSTAMPA) values (?, ?, 'VEN', ?)",
        {codice, descrizione, modulo.isEmpty() ? QVariant() : QVariant(modulo)});
}

void AmbienteStampa::Cliente(qint64 id, const QString& email) {
  p.sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, EMAIL) values (?, 'C', 'CLIENTE', ?)",
        {id, email.isEmpty() ? QVariant() : QVariant(email)});
}

void AmbienteStampa::Documento(qint64 id, const QString& tipo, qint64 cliente,
                               const QDate& creazione, int numero) {
  // A number brings an issue date with it, equal to the creation date. With 0 or less both columns
  // are left out, as in a document not yet issued.
  if (numero > 0)
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, FILIDESTDOC, DATACREAZ, "
          "DATAEMISS, NUMERO) values (?, ?, 'VEN', ?, ?, ?, ?)",
          {id, tipo, cliente, creazione, creazione, numero});
  else
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, FILIDESTDOC, DATACREAZ) "
          "values (?, ?, 'VEN', ?, ?)",
          {id, tipo, cliente, creazione});
}

void AmbienteStampa::Template(const QString& nome, const QByteArray& testo) {
  const QString file = p.file("origine_" + nome, testo);
  // A failed ASSERT here returns from this helper only; the calling test is marked failed but goes
  // on.
  ASSERT_TRUE(p.dm().RegistraTemplate(nome, file, false));
}

std::unique_ptr<IDocumentoDM> AmbienteStampa::Carica(qint64 id) {
  std::unique_ptr<IDocumentoDM> doc = p.dm().CreaDocumentoDM();
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
  // caller gets the module even after a failed load.
  EXPECT_TRUE(doc->CaricaDocumento(id)) << doc->UltimoErrore().toStdString();
  EXPECT_EQ(doc->TMemTesta()->Value("PROGRESSIVO").toLongLong(), id);
  return doc;
}

void AmbienteStampa::Diritti(const QString& stampa, const QString& inoltra) {
  QSqlRecord r;
  QSqlField s(QStringLiteral("STAMPA_DOC"), QMetaType(QMetaType::QString));
  s.setValue(stampa);
  QSqlField i(QStringLiteral("INOLTRA_DOC"), QMetaType(QMetaType::QString));
  i.setValue(inoltra);
  r.append(s);
  r.append(i);
  // Replaces the whole user record: afterwards the user has these two fields and no others.
  p.dm().QUtente = r;
}

}  // namespace orv::test
